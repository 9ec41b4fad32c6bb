#pragma once
// The one place where package texts (ANSI bytes of the system's code page) meet the
// UTF-16 of the Win32 wide functions.
#include <string>
#include <string_view>

namespace quillspan::win {

std::wstring AnsiToWide(std::string_view ansi);
// Characters the code page cannot hold become its default character.
std::string WideToAnsi(std::wstring_view wide);
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

}  // namespace quillspan::win
