/*
 * Converts between a stub's processor and its name; names match exactly, so "X64" or an empty name
 * gives nullopt.
 */
#include "packer/pack/stub_architecture.h"

namespace quillspan::packer {

std::string_view ArchitectureName(StubArchitecture architecture) {
  return architecture == StubArchitecture::X86 ? "x86" : "x64";
}

std::optional<StubArchitecture> ArchitectureNamed(std::string_view name) {
  if (name == "x86") return StubArchitecture::X86;
  if (name == "x64") return StubArchitecture::X64;
  return std::nullopt;
}

}  // namespace quillspan::packer
