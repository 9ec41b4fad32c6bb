#pragma once
// Backslash-separated path texts as the package and Windows spell them. Work on any
// character type; the stub uses them on UTF-16, where no second byte of a character can
// pass for a backslash (as it could in a double-byte ANSI code page).
#include <string>
#include <string_view>

namespace quillspan {

// Empty folder: empty result. Otherwise folder + name, with one backslash between them
// unless folder already ends in one. JoinPath(path, {}) gives path one trailing backslash.
template <class Char>
std::basic_string<Char> JoinPath(std::basic_string_view<Char> folder,
                                 std::basic_string_view<Char> name) {
  if (folder.empty()) return {};
  std::basic_string<Char> result(folder);
  if (result.back() != Char('\\')) result += Char('\\');
  result += name;
  return result;
}

// For strings, with the character type deduced. Traits and allocator are deduced too, so
// that JoinPath<wchar_t>(L"a", L"b") on literals is not ambiguous with the overload above.
template <class Char, class Traits, class Alloc>
std::basic_string<Char> JoinPath(const std::basic_string<Char, Traits, Alloc>& folder,
                                 const std::basic_string<Char, Traits, Alloc>& name) {
  return JoinPath<Char>(std::basic_string_view<Char>(folder), std::basic_string_view<Char>(name));
}

// Removes one trailing backslash, if there is one.
template <class Char>
std::basic_string<Char> StripSlash(std::basic_string_view<Char> path) {
  if (!path.empty() && path.back() == Char('\\')) path.remove_suffix(1);
  return std::basic_string<Char>(path);
}

template <class Char, class Traits, class Alloc>
std::basic_string<Char> StripSlash(const std::basic_string<Char, Traits, Alloc>& path) {
  return StripSlash<Char>(std::basic_string_view<Char>(path));
}

}  // namespace quillspan
