/*
 * Captures the last error as an error_code whose category records where the number came from, and
 * later turns it into text. ReasonText relies on that category to choose the lookup, since on
 * Windows the same number can mean different things as errno and as a Win32 error. Elsewhere both
 * captures read errno.
 */
#include "packer/platform/system_reason.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <cstring>

namespace quillspan::packer {

std::error_code LastErrnoError() { return {errno, std::generic_category()}; }

#ifdef _WIN32

std::error_code LastSystemError() {
  return {static_cast<int>(GetLastError()), std::system_category()};
}

namespace {

std::string Utf8(const wchar_t* text, int length) {
  // This first call only measures; with an explicit length no terminating null is counted, so out
  // holds exactly the text's bytes.
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

std::string ReasonText(const std::error_code& error) {
  if (error.category() != std::system_category()) return error.message();
  // In the user's own language, as Explorer would say it.
  wchar_t* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function stores the address of its own buffer in text,
  // hence the cast and the LocalFree below.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error.value()), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason = length ? Utf8(text, static_cast<int>(length)) : error.message();
  if (text) LocalFree(text);
  // System messages usually end in a full stop and a line break: "Access is denied.\r\n" becomes
  // "Access is denied".
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  return reason;
}

#else

std::error_code LastSystemError() { return LastErrnoError(); }

std::string ReasonText(const std::error_code& error) {
  // strerror speaks the locale's language where the C library has the translation.
  std::string reason =
      error.category() == std::generic_category() || error.category() == std::system_category()
          ? std::string(std::strerror(error.value()))
          : error.message();
  while (!reason.empty() && (reason.back() == '.' || reason.back() == '\n')) reason.pop_back();
  return reason;
}

#endif

}  // namespace quillspan::packer
