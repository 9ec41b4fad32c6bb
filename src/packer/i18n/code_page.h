#pragma once
// The package stores names and texts in one Windows ANSI code page; the packer works in
// UTF-8. Conversions are exact: a character without its own code in the target code page
// is refused, never replaced by a look-alike ("best fit") or a question mark.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace quillspan::packer
