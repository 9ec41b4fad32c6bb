#pragma once
// Which catalogue texts may be used under a destination root. A package is outside
// input: a folder path or file name that could reach outside the destination is refused
// by every reader (the stub and the packer's extract) before anything is created for it.
// Windows takes '/' as a separator too, so both count.
#include <string_view>

namespace quillspan {

template <class Char>
bool IsPathSeparator(Char c) {
  return c == Char('\\') || c == Char('/');
}

// ".", "..", and anything Windows could trim down to them: it drops trailing dots and
// blanks from path components, so ".. " may end up meaning "..". No real name is made of
// dots and blanks alone.
template <class Char>
bool IsDotsAndBlanks(std::basic_string_view<Char> part) {
  for (Char c : part) {
    if (c != Char('.') && c != Char(' ')) return false;
  }
  return !part.empty();
}

// A plain name: not empty, not dots and blanks alone, no separator, colon (drive or stream)
// or NUL.
template <class Char>
bool IsSafeFileName(std::basic_string_view<Char> name) {
  if (name.empty() || IsDotsAndBlanks(name)) return false;
  for (Char c : name) {
    if (IsPathSeparator(c) || c == Char(':') || c == Char(0)) return false;
  }
  return true;
}

// A folder path relative to the root: empty (the root itself), or levels that do not begin
// with a separator, hold no colon or NUL and no level of dots and blanks alone (such as "..").
// One trailing backslash is allowed.
template <class Char>
bool IsSafeFolderPath(std::basic_string_view<Char> path) {
  if (path.empty()) return true;
  if (IsPathSeparator(path.front())) return false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size()) {
      const Char c = path[i];
      if (c == Char(':') || c == Char(0)) return false;
      if (!IsPathSeparator(c)) continue;
    }
    if (IsDotsAndBlanks(path.substr(start, i - start))) return false;
    start = i + 1;
  }
  return true;
}

}  // namespace quillspan
