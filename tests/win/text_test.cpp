#include "win/text.h"

#include <gtest/gtest.h>

namespace quillspan::win {
namespace {

// The tests run with a Brazilian locale, whose ANSI code page is 1252.
TEST(Text, AnsiRoundTripsPortugueseLetters) {
  const std::string ansi = "Descompress\xE3o";
  EXPECT_EQ(AnsiToWide(ansi), L"Descompress\u00E3o");
  EXPECT_EQ(WideToAnsi(L"Descompress\u00E3o"), ansi);
}

}  // namespace
}  // namespace quillspan::win
