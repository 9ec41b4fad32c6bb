#pragma once
// The packer keeps every text in UTF-8; paths become native only at the file system.
#include <filesystem>
#include <string>
#include <string_view>

namespace quillspan::packer {

std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace quillspan::packer
