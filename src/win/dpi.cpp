#include "win/dpi.h"

namespace quillspan::win {
namespace {

// Windows 10 1607 and later: looked up, so that the program still starts where they are
// missing.
struct DpiFunctions {
  UINT(WINAPI* ForWindow)(HWND) = nullptr;
  int(WINAPI* MetricForDpi)(int, UINT) = nullptr;
  BOOL(WINAPI* AdjustForDpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
};

// Looked up once, on the GUI thread (the only one with windows).
DpiFunctions functions;
bool lookedUp = false;

const DpiFunctions& Functions() {
  if (!lookedUp) {
    lookedUp = true;
    if (const HMODULE user = GetModuleHandleW(L"user32.dll")) {
      functions.ForWindow = reinterpret_cast<decltype(functions.ForWindow)>(
          reinterpret_cast<void*>(GetProcAddress(user, "GetDpiForWindow")));
      functions.MetricForDpi = reinterpret_cast<decltype(functions.MetricForDpi)>(
          reinterpret_cast<void*>(GetProcAddress(user, "GetSystemMetricsForDpi")));
      functions.AdjustForDpi = reinterpret_cast<decltype(functions.AdjustForDpi)>(
          reinterpret_cast<void*>(GetProcAddress(user, "AdjustWindowRectExForDpi")));
    }
  }
  return functions;
}

}  // namespace

int WindowDpi(HWND window) {
  if (const auto forWindow = Functions().ForWindow) {
    if (const UINT dpi = forWindow(window)) return static_cast<int>(dpi);
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kDesignDpi;
}

int SystemMetricForDpi(int index, int dpi) {
  if (const auto metricForDpi = Functions().MetricForDpi) {
    return metricForDpi(index, static_cast<UINT>(dpi));
  }
  return GetSystemMetrics(index);
}

void AdjustFrameForDpi(RECT& rect, DWORD style, DWORD exStyle, int dpi) {
  if (const auto adjustForDpi = Functions().AdjustForDpi) {
    adjustForDpi(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi));
  } else {
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
  }
}

}  // namespace quillspan::win
