#include "dirtree/node_order.h"

#include <windows.h>

namespace quillspan::dirtree {

int CompareNames(std::wstring_view a, std::wstring_view b) {
  // CompareStringW answers 1, 2 or 3 for less, equal, greater.
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                        b.data(), static_cast<int>(b.size())) -
         CSTR_EQUAL;
}

size_t AppendSortKey(std::wstring_view name, std::string& keys) {
  if (name.empty()) return 0;
  constexpr DWORD kFlags = LCMAP_SORTKEY | NORM_IGNORECASE;
  const int length = static_cast<int>(name.size());
  const size_t start = keys.size();
  // With LCMAP_SORTKEY the output is bytes, counted in bytes, ending in a zero byte. Most
  // names fit the first guess, which saves the call that asks for the size.
  int room = static_cast<int>(SortKeyRoom(name));
  keys.resize(start + static_cast<size_t>(room));
  int size = LCMapStringW(LOCALE_USER_DEFAULT, kFlags, name.data(), length,
                          reinterpret_cast<wchar_t*>(keys.data() + start), room);
  if (size <= 0) {
    room = LCMapStringW(LOCALE_USER_DEFAULT, kFlags, name.data(), length, nullptr, 0);
    if (room <= 0) {
      keys.resize(start);
      return 0;
    }
    keys.resize(start + static_cast<size_t>(room));
    size = LCMapStringW(LOCALE_USER_DEFAULT, kFlags, name.data(), length,
                        reinterpret_cast<wchar_t*>(keys.data() + start), room);
  }
  const size_t keySize = size > 0 ? static_cast<size_t>(size) - 1 : 0;
  keys.resize(start + keySize);
  return keySize;
}

std::string SortKey(std::wstring_view name) {
  std::string key;
  AppendSortKey(name, key);
  return key;
}

int CompareNodes(NodeKind kindA, std::string_view keyA, NodeKind kindB, std::string_view keyB) {
  if (kindA != kindB) return static_cast<int>(kindA) - static_cast<int>(kindB);
  return keyA.compare(keyB);
}

}  // namespace quillspan::dirtree
