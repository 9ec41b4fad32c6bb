#pragma once
// Pixels per inch of our windows. The windows are designed in pixels at 96 per inch; the
// program declares itself aware of each screen's resolution (per-monitor v2 in its
// manifest), so Windows stretches nothing and each window lays itself out at its own
// screen's resolution.
#include <windows.h>

namespace quillspan::win {

inline constexpr int kDesignDpi = 96;

// The window's pixels per inch: GetDpiForWindow, where the system has it (Windows 10 1607
// on), else the screen's LOGPIXELSY, which a system-aware program gets on older Windows.
int WindowDpi(HWND window);

// A designed length at dpi, rounded to the nearest pixel. Exact at 96.
inline int ScaleToDpi(int designed, int dpi) { return MulDiv(designed, dpi, kDesignDpi); }

// GetSystemMetricsForDpi where the system has it, else GetSystemMetrics (which then
// answers for the system's resolution, the only one the program sees there).
int SystemMetricForDpi(int index, int dpi);

// The outer rectangle for a client rectangle, with the frame of that style at dpi.
void AdjustFrameForDpi(RECT& rect, DWORD style, DWORD exStyle, int dpi);

}  // namespace quillspan::win
