#include "win/font.h"

#include <cmath>

#include "win/win_error.h"

namespace quillspan::win {

int ScreenWidth = 0;

void ReadScreenMetrics() {
  HDC screen = GetDC(nullptr);
  ScreenWidth = GetDeviceCaps(screen, HORZRES);
  ReleaseDC(nullptr, screen);
}

int RoundHalfEven(double value) {
  const double lower = std::floor(value);
  const double fraction = value - lower;
  long long result = static_cast<long long>(lower);
  // Floor keeps the fraction non-negative below zero too: -2.5 gives -3 and 0.5, and the odd -3
  // moves up to -2.
  if (fraction > 0.5 || (fraction == 0.5 && (result % 2 != 0))) ++result;
  return static_cast<int>(result);
}

int MainWindowFontHeight(int designedHeight, int dpi) {
  const int rounded = RoundHalfEven(designedHeight * dpi / 96.0);
  return rounded < 0 ? rounded : -rounded;
}

int DialogFontHeight(int designedHeight, int dpi) {
  return -RoundHalfEven(designedHeight * dpi / 96.0);
}

UniqueFont CreateDesignFont(int height) {
  UniqueFont font(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH | FF_DONTCARE, kDesignFontFace));
  if (!font) ThrowLastError("CreateFontW");
  return font;
}

}  // namespace quillspan::win
