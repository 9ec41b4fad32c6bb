#pragma once
// The processors the packer carries a stub for, by the names `pack --arch` takes.
#include <optional>
#include <string_view>

namespace quillspan::packer {

// x86 runs on every Windows (64-bit Windows runs it under WoW64); x64 only on 64-bit Windows.
enum class StubArchitecture { X86, X64 };

std::string_view ArchitectureName(StubArchitecture architecture);
std::optional<StubArchitecture> ArchitectureNamed(std::string_view name);

}  // namespace quillspan::packer
