/*
 * Checks by measurement that a window's texts fit, and reports each misfit as a gtest failure.
 * ExpectTextsFit walks the direct children, reads class, style and text of the visible ones, and
 * sets the width TextWidth gives against the room that kind of control leaves. Controls that
 * passed through a text check are collected and then compared in pairs for overlap; the caption
 * comes last, with a font of its own. Texts are read by message because the window may belong to
 * another process.
 */
#include "support/text_fit.h"

#include <gtest/gtest.h>

#include "support/modal_driver.h"
#include "win/handle.h"
#include "win/text.h"

namespace quillspan::testing {

std::wstring ClassOf(HWND window) {
  wchar_t name[32] = L"";
  GetClassNameW(window, name, 32);
  return name;
}

// Width of text drawn in font on one line; '&' marks an accelerator unless noPrefix.
int TextWidth(HFONT font, const std::wstring& text, bool noPrefix) {
  // One DC serves all calls, so each call must leave it as it found it.
  static const win::UniqueMemoryDC dc(CreateCompatibleDC(nullptr));
  const HGDIOBJ old = SelectObject(dc.get(), font);
  RECT r{0, 0, 0, 0};
  // DT_CALCRECT only sizes r and draws nothing. Without DT_NOPREFIX "&Extract" measures as
  // "Extract".
  DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_SINGLELINE | DT_LEFT | (noPrefix ? DT_NOPREFIX : 0));
  // A font still selected into a DC cannot be deleted properly, and the caller owns this one.
  SelectObject(dc.get(), old);
  return r.right - r.left;
}

namespace {

int ClientWidthOf(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  return r.right;
}

// WM_GETTEXT, which the system carries to another process's window.
std::wstring SentTextOf(HWND window) {
  // The size counts the closing null, so a text over 1023 characters is cut and measures too
  // short.
  wchar_t text[1024] = L"";
  SendMessageW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
  return text;
}

}  // namespace

std::vector<HWND> ChildrenOf(HWND window) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

void ExpectTextsFit(HWND window, HFONT font) {
  const int clientWidth = ClientWidthOf(window);
  RECT client;
  GetClientRect(window, &client);
  std::vector<HWND> shown;
  for (HWND control : ChildrenOf(window)) {
    // The control's own style bit, not IsWindowVisible, which would also want the parent shown.
    if (!(GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE)) continue;
    const std::wstring kind = ClassOf(control);
    const std::wstring text = SentTextOf(control);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    const int room = ClientWidthOf(control);
    SCOPED_TRACE(win::WideToUtf8(kind + L" \"" + text + L"\""));
    const RECT place = PlaceOf(control);
    EXPECT_GE(place.left, 0);
    EXPECT_LE(place.right, clientWidth);
    EXPECT_LE(place.bottom, client.bottom);
    if (lstrcmpiW(kind.c_str(), L"Static") == 0) {
      EXPECT_LE(TextWidth(font, text, style & SS_NOPREFIX), room);
    } else if (lstrcmpiW(kind.c_str(), L"Button") == 0) {
      // The low four bits hold the button's type; the other style bits must be masked off before
      // comparing.
      if ((style & 0x0F) == BS_AUTOCHECKBOX || (style & 0x0F) == BS_CHECKBOX) {
        EXPECT_LE(TextWidth(font, text, false) + GetSystemMetrics(SM_CXMENUCHECK) + 4, room);
      } else {
        // The face inside the raised frame and the focus rectangle.
        EXPECT_LE(TextWidth(font, text, false) + 8, room);
      }
    } else if (lstrcmpiW(kind.c_str(), L"ComboBox") == 0) {
      // A box 200 wide with a 17 pixel arrow leaves 200 - 17 - 4 = 179.
      const int face = room - GetSystemMetrics(SM_CXVSCROLL) - 4;
      const LRESULT count = SendMessageW(control, CB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < count; ++i) {
        // The length leaves out the null, which CB_GETLBTEXT writes over the string's own
        // terminator.
        std::wstring item(static_cast<std::size_t>(SendMessageW(control, CB_GETLBTEXTLEN, i, 0)),
                          L'\0');
        SendMessageW(control, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
        EXPECT_LE(TextWidth(font, item, true), face) << win::WideToUtf8(item);
      }
    } else {
      // Skips the overlap check too; the position checks above have already run.
      continue;  // the bevel line and the picture show no text; the edit box holds data
    }
    shown.push_back(control);
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // Starting at i + 1 takes each pair once. Rectangles that only share an edge do not intersect.
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      const RECT a = PlaceOf(shown[i]), b = PlaceOf(shown[j]);
      RECT both;
      EXPECT_FALSE(IntersectRect(&both, &a, &b)) << win::WideToUtf8(SentTextOf(shown[i])) << " and "
                                                 << win::WideToUtf8(SentTextOf(shown[j]));
    }
  }
  // The caption, in the system's caption font, beside the title bar's buttons.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  const bool tool = GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW;
  const win::UniqueFont captionFont(
      CreateFontIndirectW(tool ? &metrics.lfSmCaptionFont : &metrics.lfCaptionFont));
  RECT frame;
  GetWindowRect(window, &frame);
  // With a system menu, room for three buttons is set aside.
  const int buttons = (GetWindowLongW(window, GWL_STYLE) & WS_SYSMENU) ? 3 : 0;
  const int captionRoom = frame.right - frame.left - buttons * GetSystemMetrics(SM_CXSIZE) -
                          GetSystemMetrics(SM_CXSMICON) - 8;
  EXPECT_LE(TextWidth(captionFont.get(), SentTextOf(window), true), captionRoom)
      << win::WideToUtf8(SentTextOf(window));
}

}  // namespace quillspan::testing
