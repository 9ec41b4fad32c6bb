#pragma once
#include <filesystem>

namespace quillspan::packer {

// A symbolic link (or, on Windows, any reparse point such as a junction). The packer
// refuses to pack one and extract refuses to write through one: either could reach
// outside the folder in hand.
bool IsLink(const std::filesystem::path& path);

}  // namespace quillspan::packer
