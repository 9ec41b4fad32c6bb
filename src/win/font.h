#pragma once
// Screen metrics and the one font every window of ours uses. The design font's height is
// given in pixels at 96 per inch and grows with the window's resolution, as every position
// and size does (win/dpi.h).
#include <windows.h>

#include "win/handle.h"

namespace quillspan::win {

inline constexpr int kDesignedFontHeight = -11;
inline constexpr wchar_t kDesignFontFace[] = L"MS Sans Serif";

// Horizontal resolution of the screen; 0 until ReadScreenMetrics has run.
extern int ScreenWidth;

// Reads it from the screen's device context.
void ReadScreenMetrics();

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
int RoundHalfEven(double value);

// The designed height h at dpi. The main window always gets a character height
// (negative): -|round(h * dpi / 96)|.
int MainWindowFontHeight(int designedHeight, int dpi);
// Dialogs take the opposite sign: -11 becomes +11 (a cell height) at 96.
int DialogFontHeight(int designedHeight, int dpi);

UniqueFont CreateDesignFont(int height);

}  // namespace quillspan::win
