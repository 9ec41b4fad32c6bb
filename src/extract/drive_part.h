#pragma once
#include <string>
#include <string_view>

namespace quillspan {

// "C:" for "C:\Temp"; "\\server\share" for "\\server\share\dir" (the whole path when no
// backslash follows the share); empty for anything else.
inline std::wstring DrivePart(std::wstring_view path) {
  if (path.size() >= 2 && path[1] == L':') return std::wstring(path.substr(0, 2));
  if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\') {
    const std::size_t afterServer = path.find(L'\\', 2);
    if (afterServer == std::wstring_view::npos) return std::wstring(path);
    const std::size_t afterShare = path.find(L'\\', afterServer + 1);
    return std::wstring(path.substr(0, afterShare));
  }
  return {};
}

}  // namespace quillspan
