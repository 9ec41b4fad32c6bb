#include "extract/link_guard.h"

#include "win/file_system.h"

namespace quillspan {

bool IsLink(const std::wstring& path) {
  // GetFileAttributesW describes a link itself, not what it points to.
  const auto attributes = win::FileAttributes(path);
  return attributes && (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool GoesThroughLink(const std::wstring& path, std::size_t rootLength) {
  // Windows takes '/' as a separator too, and a catalogue text may hold one.
  for (std::size_t i = rootLength; i <= path.size(); ++i) {
    const bool levelEnds = i == path.size() || path[i] == L'\\' || path[i] == L'/';
    if (!levelEnds || i == rootLength || path[i - 1] == L'\\' || path[i - 1] == L'/') continue;
    if (IsLink(path.substr(0, i))) return true;
  }
  return false;
}

}  // namespace quillspan
