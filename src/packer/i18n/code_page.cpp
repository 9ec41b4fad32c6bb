/*
 * Converts text between UTF-8 and one code page, refusing what has no exact counterpart. Two
 * builds sit behind the same class: on Windows a conversion goes through UTF-16 in Widen and
 * Narrow, elsewhere through a pair of iconv descriptors kept in Converters. In both, the
 * constructor tries the page and throws UsageError if it cannot be used, so Encode and Decode need
 * only nullopt to report a text that does not convert. The display and hint functions at the end
 * are built on these and shared by both builds.
 */
#include "packer/i18n/code_page.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#endif

#include <cstdio>

#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"

namespace quillspan::packer {

#ifdef _WIN32

// Windows converts through UTF-16. WC_NO_BEST_FIT_CHARS alone is not enough: a character
// the page lacks still becomes the default character, which lpUsedDefaultChar reports.
// UTF-8 (65001) takes neither the flag nor the report.
struct CodePage::Converters {};

namespace {
std::optional<std::wstring> Widen(UINT page, std::string_view text) {
  // The API call fails on a length of 0, so an empty text, which is a valid one, is answered
  // before it.
  if (text.empty()) return std::wstring();
  // The first call only measures: it returns the length in UTF-16 units, or 0 when a byte sequence
  // is invalid in the page. The second fills a string of exactly that size. As the length is
  // passed explicitly, no closing NUL is counted.
  const int n = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, text.data(),
                                    static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                      out.data(), n);
  return out;
}

std::optional<std::string> Narrow(UINT page, const std::wstring& text) {
  if (text.empty()) return std::string();
  const bool utf8 = page == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  // Stays FALSE for UTF-8, which gets no report pointer; there WC_ERR_INVALID_CHARS makes a lone
  // surrogate fail with n == 0 instead.
  BOOL usedDefault = FALSE;
  BOOL* report = utf8 ? nullptr : &usedDefault;
  const int n = WideCharToMultiByte(page, flags, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, report);
  if (n <= 0 || usedDefault) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(page, flags, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, report);
  if (usedDefault) return std::nullopt;
  return out;
}
}  // namespace

CodePage::CodePage(unsigned number) : number_(number), converters_(std::make_unique<Converters>()) {
  // Narrowing one letter also turns away a page that is installed but does not accept the flags
  // Narrow passes.
  if (!IsValidCodePage(number) || !Narrow(number, L"a")) {
    throw UsageError(Format(Translate("code page %s is not known to this system"), number));
  }
}

CodePage::~CodePage() = default;

std::optional<std::string> CodePage::Encode(std::string_view utf8) {
  const auto wide = Widen(CP_UTF8, utf8);
  if (!wide) return std::nullopt;
  return Narrow(number_, *wide);
}

std::optional<std::string> CodePage::Decode(std::string_view bytes) {
  const auto wide = Widen(number_, bytes);
  if (!wide) return std::nullopt;
  return Narrow(CP_UTF8, *wide);
}

#else

// iconv without //TRANSLIT refuses what the target lacks (EILSEQ) instead of
// approximating it.
namespace {
std::string IconvName(unsigned number) {
  return number == 65001 ? std::string("UTF-8") : "CP" + std::to_string(number);
}

class Iconv {
 public:
  Iconv(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  // A copy would close the same descriptor a second time.
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  // iconv_open reports failure as -1, not as a null pointer. The destructor asks too, since that
  // value must not be closed.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  std::optional<std::string> Convert(std::string_view text) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    std::string out;
    char buffer[1024];
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    for (;;) {
      char* next = buffer;
      std::size_t outLeft = sizeof buffer;
      const std::size_t rc = inLeft > 0 ? iconv(cd_, &in, &inLeft, &next, &outLeft)
                                        : iconv(cd_, nullptr, nullptr, &next, &outLeft);
      out.append(buffer, static_cast<std::size_t>(next - buffer));
      if (rc != static_cast<std::size_t>(-1)) {
        if (inLeft == 0 && next == buffer) return out;
        continue;
      }
      // E2BIG only means that the buffer is full. iconv has moved in and inLeft past what it
      // converted, and next goes back to the start of buffer, so the next turn carries on from
      // there.
      if (errno != E2BIG) return std::nullopt;  // EILSEQ or EINVAL: no exact conversion
    }
  }

 private:
  iconv_t cd_;
};
}  // namespace

struct CodePage::Converters {
  Converters(unsigned number)
      : encode(IconvName(number), "UTF-8"), decode("UTF-8", IconvName(number)) {}
  Iconv encode;
  Iconv decode;
};

CodePage::CodePage(unsigned number)
    : number_(number), converters_(std::make_unique<Converters>(number)) {
  // converters_ is already built here, so the throw destroys it and closes a descriptor that did
  // open, although ~CodePage does not run.
  if (!converters_->encode.ok() || !converters_->decode.ok()) {
    throw UsageError(Format(Translate("code page %s is not known to this system"), number));
  }
}

CodePage::~CodePage() = default;

std::optional<std::string> CodePage::Encode(std::string_view utf8) {
  return converters_->encode.Convert(utf8);
}

std::optional<std::string> CodePage::Decode(std::string_view bytes) {
  return converters_->decode.Convert(bytes);
}

#endif

std::string CodePage::DecodeForDisplay(std::string_view bytes) {
  if (auto text = Decode(bytes)) return *text;
  std::string shown;
  // Unsigned, because a plain char may be negative for bytes from 0x80 up and would pass the ASCII
  // test. The bytes 0x61 0xE9, if they do not decode, are shown as a\xE9.
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      shown += static_cast<char>(c);
    } else {
      // Backslash, x, two hex digits and the NUL make 5.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    }
  }
  return shown;
}

// The order of kCommonCodePages decides: for texts with é and ł, 1252 is passed over for lack of ł
// and 1250 is returned. An empty list fits the first page that can be opened.
unsigned CommonCodePageHolding(const std::vector<std::string>& utf8Texts, unsigned except) {
  for (const unsigned number : kCommonCodePages) {
    if (number == except) continue;
    try {
      CodePage page(number);
      bool holdsAll = true;
      // After the first text that does not fit, && keeps Encode from running on the rest.
      for (const std::string& text : utf8Texts) holdsAll = holdsAll && page.Encode(text);
      if (holdsAll) return number;
    } catch (const PackerError&) {
      // A page this system cannot convert is no hint to give.
    }
  }
  return 0;
}

}  // namespace quillspan::packer
