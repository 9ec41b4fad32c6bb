#pragma once
// UTF-8 and UTF-16, the texts of version resources: portable, without the platform's
// converters.
#include <optional>
#include <string>
#include <string_view>

namespace quillspan::pe {

// Nothing when text is not well-formed UTF-8 (a stray byte, an overlong form, a surrogate).
std::optional<std::u16string> Utf16FromUtf8(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

}  // namespace quillspan::pe
