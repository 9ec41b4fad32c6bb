#pragma once
// The system's own words for why a file operation failed ("No such file or directory",
// "Permission denied"), in the user's language where the system has them: strerror on
// Linux, FormatMessageW on Windows. Messages add them after the user's own path.
#include <string>
#include <system_error>

namespace quillspan::packer {

// The error the last failed call left: errno, or GetLastError on Windows for the Win32
// calls. Read it at once, before any other call can change it.
std::error_code LastSystemError();
std::error_code LastErrnoError();  // errno, on Windows too (the C runtime's calls)

// The text of an error, UTF-8, without a final full stop or line break.
std::string ReasonText(const std::error_code& error);

}  // namespace quillspan::packer
