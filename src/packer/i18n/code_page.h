#pragma once
// The package stores names and texts in one Windows ANSI code page; the packer works in
// UTF-8. Conversions are exact: a character without its own code in the target code page
// is refused, never replaced by a look-alike ("best fit") or a question mark.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillspan::packer {

inline constexpr unsigned kDefaultCodePage = 1252;

class CodePage {
 public:
  // Throws PackerError when this system cannot convert to or from the code page.
  explicit CodePage(unsigned number);
  ~CodePage();
  CodePage(const CodePage&) = delete;
  CodePage& operator=(const CodePage&) = delete;

  unsigned Number() const { return number_; }
  // nullopt when the text is not valid UTF-8 or a character has no code in this page.
  std::optional<std::string> Encode(std::string_view utf8);
  // nullopt when a byte (sequence) means nothing in this page.
  std::optional<std::string> Decode(std::string_view bytes);
  // Decode, or the bytes with every non-ASCII byte written as \xNN: for showing.
  std::string DecodeForDisplay(std::string_view bytes);

 private:
  struct Converters;
  unsigned number_;
  std::unique_ptr<Converters> converters_;
};

// The common Windows ANSI code pages, in the order a hint tries them: Western, Central
// European, Cyrillic, Greek, Turkish, Hebrew, Arabic, Baltic, Vietnamese, Thai, Japanese,
// Simplified Chinese, Korean, Traditional Chinese.
inline constexpr unsigned kCommonCodePages[] = {1252, 1250, 1251, 1253, 1254, 1255, 1256,
                                                1257, 1258, 874,  932,  936,  949,  950};

// The first common code page, other than except, that holds every one of the texts; 0 when
// none does. For the hint that follows a refusal: --codepage N.
unsigned CommonCodePageHolding(const std::vector<std::string>& utf8Texts, unsigned except = 0);

}  // namespace quillspan::packer
