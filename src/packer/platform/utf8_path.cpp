#include "packer/platform/utf8_path.h"

namespace quillspan::packer {

#ifdef _WIN32
std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
#else
// Linux names are bytes; they are taken as UTF-8 as they stand.
std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::string(text));
}

std::string Utf8FromPath(const std::filesystem::path& path) { return path.native(); }
#endif

}  // namespace quillspan::packer
