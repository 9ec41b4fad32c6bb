#pragma once
// The controls our windows are built from, created with CreateWindowExW at their designed
// pixel positions (client coordinates of the parent, at 96 pixels per inch) times the
// parent's resolution over 96. Each takes the parent's font (WM_GETFONT of the parent) when
// it is made, so text measured later uses that font, and tells the parent its designed
// bounds (kDesignedPlaceMessage), for a later change of resolution.
#include <windows.h>

#include <string>
#include <string_view>

namespace quillspan::win {

struct Bounds {
  int left = 0, top = 0, width = 0, height = 0;
};

// Designed bounds at dpi (win/dpi.h).
Bounds ScaledBounds(Bounds designed, int dpi);

// Sent to the parent by each control made here: wParam the control, lParam its designed
// Bounds (a const Bounds*). Our forms keep them; any other window ignores it.
inline constexpr UINT kDesignedPlaceMessage = WM_APP + 0x60;
// Asked of the parent: the resolution it is laid out at (our forms answer; 0 elsewhere).
inline constexpr UINT kLayoutDpiMessage = WM_APP + 0x61;
// The resolution the controls of parent are laid out at: the form's, else the window's.
int LayoutDpi(HWND parent);

// Static text at its designed place and size, on one line. A left-aligned label grows when
// its text needs more room than designed (a font wider than the designer's), rather than
// cutting the text; a centred one keeps its width. Texts of data (paths, titles) are
// shown as they are: no '&' is taken as an accelerator mark there (plain = true).
HWND CreateFixedLabel(HWND parent, int id, Bounds bounds, std::wstring_view text,
                      bool centred = false, bool plain = false);
// Static text that is sized to its text, now and on every SetLabelText.
HWND CreateFittedLabel(HWND parent, int id, int left, int top, std::wstring_view text,
                       bool plain = true);
// Sets the text; a fitted label takes the size of the new text.
void SetLabelText(HWND label, std::wstring_view text);
// A label of ours takes the size its text needs in its font now (after a new font, a new
// resolution); any other control is left as it is.
void RefitLabel(HWND control);
// Width and height of text drawn in the control's font, as one label shows it.
SIZE MeasureText(HWND control, std::wstring_view text);

HWND CreatePushButton(HWND parent, int id, Bounds bounds, std::wstring_view text,
                      bool isDefault = false);
HWND CreateEditBox(HWND parent, int id, Bounds bounds, std::wstring_view text = {});
HWND CreateCheckBox(HWND parent, int id, Bounds bounds, std::wstring_view text, bool checked);
// A list to choose from without typing; bounds.height is the closed box's height.
HWND CreateDropDownList(HWND parent, int id, Bounds bounds, int visibleItems);
// Range 0 to 100, position 0.
HWND CreateProgressBar(HWND parent, int id, Bounds bounds);
// A raised line along the top of bounds. Only the line is a window, so the strip under it
// stays free for the controls that sit in it.
HWND CreateTopLineBevel(HWND parent, int id, Bounds bounds);
// A picture drawn by paint over the parent's background (transparent where it draws nothing).
using PaintFunction = void (*)(HDC dc, const RECT& area);
HWND CreatePicture(HWND parent, int id, Bounds bounds, PaintFunction paint);
// Multi-line, read-only, wrapping, without scroll bars.
HWND CreateReadOnlyMemo(HWND parent, int id, Bounds bounds);

std::wstring ControlText(HWND control);
void SetControlText(HWND control, std::wstring_view text);
// Places a control at new bounds without changing its z-order.
void MoveControl(HWND control, Bounds bounds);
Bounds ControlBounds(HWND control);

}  // namespace quillspan::win
