#pragma once
// Screen metrics and the one font every window of ours uses. Windows are laid out in fixed
// pixels, so the font is the only thing that follows the screen's resolution: its designed
// height is divided by ScreenFactor when a window is created.
#include <windows.h>

#include "win/handle.h"

namespace quillspan::win {

inline constexpr int kDesignedFontHeight = -11;
inline constexpr wchar_t kDesignFontFace[] = L"MS Sans Serif";

// Logical pixels per inch / 96 (0.1 when that is 0). 1.0 until ReadScreenMetrics has run.
extern double ScreenFactor;
// Horizontal resolution of the screen; 0 until ReadScreenMetrics has run.
extern int ScreenWidth;

// Reads both values from the screen's device context.
void ReadScreenMetrics();

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
int RoundHalfEven(double value);

// The main window always gets a character height (negative): -|round(h / factor)|.
int MainWindowFontHeight(int designedHeight, double factor);
// Dialogs keep the sign the division gives: -11 becomes +11 (a cell height) at 1.0.
int DialogFontHeight(int designedHeight, double factor);

UniqueFont CreateDesignFont(int height);

}  // namespace quillspan::win
