#include "dirtree/node_order.h"

#include <windows.h>

namespace quillspan::dirtree {

int CompareNames(std::wstring_view a, std::wstring_view b) {
  // CompareStringW answers 1, 2 or 3 for less, equal, greater.
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                        b.data(), static_cast<int>(b.size())) -
         CSTR_EQUAL;
}

std::string SortKey(std::wstring_view name) {
  if (name.empty()) return {};
  constexpr DWORD kFlags = LCMAP_SORTKEY | NORM_IGNORECASE;
  const int length = static_cast<int>(name.size());
  // With LCMAP_SORTKEY the output is bytes, counted in bytes, ending in a zero byte. Most
  // names fit the first guess, which saves the call that asks for the size.
  std::string key(static_cast<size_t>(length) * 4 + 16, '\0');
  int size = LCMapStringW(LOCALE_USER_DEFAULT, kFlags, name.data(), length,
                          reinterpret_cast<wchar_t*>(key.data()), static_cast<int>(key.size()));
  if (size <= 0) {
    size = LCMapStringW(LOCALE_USER_DEFAULT, kFlags, name.data(), length, nullptr, 0);
    if (size <= 0) return {};
    key.assign(static_cast<size_t>(size), '\0');
    size = LCMapStringW(LOCALE_USER_DEFAULT, kFlags, name.data(), length,
                        reinterpret_cast<wchar_t*>(key.data()), size);
  }
  key.resize(size > 0 ? static_cast<size_t>(size) - 1 : 0);
  return key;
}

int CompareNodes(TNodeKind kindA, const std::string& keyA, TNodeKind kindB,
                 const std::string& keyB) {
  if (kindA != kindB) return static_cast<int>(kindA) - static_cast<int>(kindB);
  return keyA.compare(keyB);
}

}  // namespace quillspan::dirtree
