#include "extract/names_beside.h"

#include <windows.h>

namespace quillspan {

std::wstring NameBeside(const std::wstring& target, unsigned attempt, const wchar_t* extension) {
  // Spread over the 32 bits (Knuth's multiplicative hash): neighbouring attempts and
  // processes give names far apart.
  const DWORD seed = GetCurrentProcessId() * 2654435761u ^ GetTickCount();
  wchar_t digits[] = L"00000000";
  for (DWORD n = seed + attempt * 2654435761u, i = 0; i < 8; ++i, n >>= 4) {
    digits[7 - i] = L"0123456789abcdef"[n & 15];
  }
  return target.substr(0, target.rfind(L'\\') + 1) + L"~quillspan-" + digits + extension;
}

}  // namespace quillspan
