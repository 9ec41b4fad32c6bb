// Version resources written and read back, and the versions that count as numeric.
#include "pe/version_info.h"

#include <gtest/gtest.h>

#include "pe/byte_io.h"
#include "pe/pe_error.h"
#include "pe/utf16.h"

namespace quillspan::pe {
namespace {

TEST(VersionInfo, WhatIsWrittenReadsBackWithItsLayout) {
  VersionInfo info;
  info.fileVersion = {1, 2, 3, 4};
  info.productVersion = {1, 2, 0, 0};
  info.language = 0x0416;
  info.strings = {{u"CompanyName", u"Companhia \u00C1gil \U0001F600"},
                  {u"ProductName", u"X"},  // an odd length: the next block needs padding
                  {u"ProductVersion", u"1.2 beta"}};
  const std::string bytes = EncodeVersionInfo(info);
  // The root's length covers all of it; the fixed part follows the key at offset 40.
  EXPECT_EQ(ByteReader(bytes, PeFault::DamagedVersion).U16(0), bytes.size());
  // Three 16-bit fields and the key VS_VERSION_INFO with its terminator take 6 + 32 = 38 bytes,
  // which padding brings to 40.
  EXPECT_EQ(ByteReader(bytes, PeFault::DamagedVersion).U32(40), 0xFEEF04BDu);

  const VersionInfo read = DecodeVersionInfo(bytes);
  EXPECT_EQ(read.fileVersion, info.fileVersion);
  EXPECT_EQ(read.productVersion, info.productVersion);
  EXPECT_EQ(read.language, 0x0416);
  // The test sets no code page, so 1200, which is UTF-16, has to come out by default.
  EXPECT_EQ(read.codePage, 1200);
  EXPECT_EQ(read.strings, info.strings);
  EXPECT_EQ(read.Find(u"FileDescription"), std::nullopt);
}

TEST(VersionInfo, ACutOrForeignResourceIsDamaged) {
  const std::string good = EncodeVersionInfo(VersionInfo{.strings = {{u"ProductName", u"X"}}});
  std::string longer = good;
  // The root now claims 8 bytes more than the string holds.
  PutU16(longer, 0, static_cast<std::uint16_t>(good.size() + 8));
  // Cut at 50 bytes, the root's key is whole but the fixed part, which starts at 40, has only 10
  // of its 52 bytes.
  const std::string cases[] = {"", good.substr(0, 50), longer,
                               std::string(good).replace(6, 2, "W\0")};
  for (const std::string& bytes : cases) {
    EXPECT_THROW(DecodeVersionInfo(bytes), PeError) << bytes.size();
  }
}

// Missing numbers count as 0, and the whole text has to be digits and single dots: an empty part,
// a sign, a prefix or a suffix gives no version at all. 65535 is the most a 16-bit part can hold.
TEST(NumericVersion, OneToFourNumbersUpTo65535) {
  const struct {
    const char* text;
    std::optional<VersionNumber> number;
  } cases[] = {
      {"1", VersionNumber{1, 0, 0, 0}},
      {"1.2", VersionNumber{1, 2, 0, 0}},
      {"10.0.19041.65535", VersionNumber{10, 0, 19041, 65535}},
      {"1.2.3.4.5", std::nullopt},
      {"1.65536", std::nullopt},
      {"1..2", std::nullopt},
      {"1.2.", std::nullopt},
      {".1", std::nullopt},
      {"", std::nullopt},
      {"1.2 beta", std::nullopt},
      {"v1.2", std::nullopt},
      {"-1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseNumericVersion(c.text), c.number) << c.text;
}

TEST(Utf16, WellFormedUtf8OnlyAndBack) {
  // One character each of one, two, three and four UTF-8 bytes; the last becomes a surrogate pair
  // in UTF-16.
  EXPECT_EQ(Utf16FromUtf8("A\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80"), u"A\u00E7\u20AC\U0001F600");
  EXPECT_EQ(Utf8FromUtf16(u"A\u00E7\u20AC\U0001F600"), "A\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80");
  // In order: a sequence cut short, an overlong slash, the surrogate U+D800, U+110000 just past
  // the last code point, a byte that UTF-8 never uses, and a continuation byte with no lead.
  for (const char* bad :
       {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF", "a\x80"}) {
    EXPECT_EQ(Utf16FromUtf8(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace quillspan::pe
