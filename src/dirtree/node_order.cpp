#include "dirtree/node_order.h"

#include <windows.h>

namespace quillspan::dirtree {

int CompareNames(std::wstring_view a, std::wstring_view b) {
  // CompareStringW answers 1, 2 or 3 for less, equal, greater.
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                        b.data(), static_cast<int>(b.size())) -
         CSTR_EQUAL;
}

int CompareNodes(TNodeKind kindA, std::wstring_view textA, TNodeKind kindB,
                 std::wstring_view textB) {
  if (kindA != kindB) return static_cast<int>(kindA) - static_cast<int>(kindB);
  if (kindA == nkDrive) return CompareNames(textA.substr(0, 1), textB.substr(0, 1));
  return CompareNames(textA, textB);
}

}  // namespace quillspan::dirtree
