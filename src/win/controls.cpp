#include "win/controls.h"

#include <commctrl.h>

#include "win/dpi.h"
#include "win/handle.h"
#include "win/win_error.h"

namespace quillspan::win {
namespace {

// GWLP_USERDATA of a label: how it is sized. Labels made at a designed size keep that
// size as a minimum; 0 marks a label that keeps its bounds whatever its text.
constexpr LONG_PTR kFitsText = -1;

// Width goes above bit 16 and height in the low 16 bits, so height must stay below 65536: 102 x 13
// packs to 102 * 65536 + 13 = 6684685. A size of 0 x 0 would pack to 0, the mark for fixed bounds.
LONG_PTR PackMinimum(Bounds b) { return (LONG_PTR(b.width) << 16) | LONG_PTR(b.height); }

HWND MakeControl(HWND parent, int id, const wchar_t* className, DWORD style, DWORD exStyle,
                 Bounds designed, std::wstring_view text) {
  const std::wstring title(text);
  const Bounds b = ScaledBounds(designed, LayoutDpi(parent));
  HWND control = CreateWindowExW(exStyle, className, title.c_str(), WS_CHILD | WS_VISIBLE | style,
                                 b.left, b.top, b.width, b.height, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
  if (!control) ThrowLastError("CreateWindowExW");
  SendMessageW(control, WM_SETFONT, SendMessageW(parent, WM_GETFONT, 0, 0), FALSE);
  SendMessageW(parent, kDesignedPlaceMessage, reinterpret_cast<WPARAM>(control),
               reinterpret_cast<LPARAM>(&designed));
  return control;
}

void FitLabel(HWND label) {
  const LONG_PTR sizing = GetWindowLongPtrW(label, GWLP_USERDATA);
  if (sizing == 0) return;
  SIZE size = MeasureText(label, ControlText(label));
  if (sizing != kFitsText) {
    // The designed minimum, at the window's resolution.
    const int dpi = LayoutDpi(GetParent(label));
    const LONG minimumWidth = ScaleToDpi(int(sizing >> 16), dpi),
               minimumHeight = ScaleToDpi(int(sizing & 0xFFFF), dpi);
    if (size.cx < minimumWidth) size.cx = minimumWidth;
    if (size.cy < minimumHeight) size.cy = minimumHeight;
  }
  // A text as large as the last leaves the label alone: resizing a shown window costs more
  // than asking its size.
  RECT now;
  GetWindowRect(label, &now);
  if (now.right - now.left == size.cx && now.bottom - now.top == size.cy) return;
  SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Custom classes: the bevel line and the picture.
LRESULT CALLBACK BevelProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    // Raised: the light line above the dark one, each half of the bevel's height (one pixel
    // at 96 per inch).
    RECT light{r.left, 0, r.right, r.bottom / 2}, dark{r.left, r.bottom / 2, r.right, r.bottom};
    FillRect(dc, &light, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    FillRect(dc, &dark, GetSysColorBrush(COLOR_BTNSHADOW));
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK PictureProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    // Null until CreatePicture has stored the function, so a paint that comes earlier draws just
    // the background.
    if (auto paint = reinterpret_cast<PaintFunction>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
      paint(dc, r);
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  // Mouse messages pass through the picture to the parent beneath it.
  if (message == WM_NCHITTEST) return HTTRANSPARENT;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Registers the class unless this module already has it, and returns the name so that the call can
// stand as an argument of MakeControl. No background brush is set, because both procedures paint
// their own area.
const wchar_t* EnsureClass(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!GetClassInfoExW(instance, name, &existing)) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    if (!RegisterClassExW(&wc)) ThrowLastError("RegisterClassExW");
  }
  return name;
}

// Must run before a progress bar is created, or its window class may not exist yet. The flag
// limits the work to the first call.
void EnsureCommonControls() {
  static bool done = false;
  if (done) return;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS | ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&icc);
  done = true;
}

}  // namespace

int LayoutDpi(HWND parent) {
  const LRESULT dpi = SendMessageW(parent, kLayoutDpiMessage, 0, 0);
  return dpi > 0 ? static_cast<int>(dpi) : WindowDpi(parent);
}

Bounds ScaledBounds(Bounds d, int dpi) {
  return {ScaleToDpi(d.left, dpi), ScaleToDpi(d.top, dpi), ScaleToDpi(d.width, dpi),
          ScaleToDpi(d.height, dpi)};
}

HWND CreateFixedLabel(HWND parent, int id, Bounds bounds, std::wstring_view text, bool centred,
                      bool plain) {
  HWND label = MakeControl(parent, id, L"STATIC",
                           (centred ? SS_CENTER : SS_LEFTNOWORDWRAP) | (plain ? SS_NOPREFIX : 0), 0,
                           bounds, text);
  // A centred label keeps user data 0, so FitLabel leaves it alone even when its text changes.
  if (!centred) {
    SetWindowLongPtrW(label, GWLP_USERDATA, PackMinimum(bounds));
    FitLabel(label);
  }
  return label;
}

HWND CreateFittedLabel(HWND parent, int id, int left, int top, std::wstring_view text, bool plain) {
  // Starts at 0 x 0; FitLabel gives it its first real size once the rule is stored.
  HWND label = MakeControl(parent, id, L"STATIC", SS_LEFTNOWORDWRAP | (plain ? SS_NOPREFIX : 0), 0,
                           {left, top, 0, 0}, text);
  SetWindowLongPtrW(label, GWLP_USERDATA, kFitsText);
  FitLabel(label);
  return label;
}

void SetLabelText(HWND label, std::wstring_view text) {
  // The text goes first, because FitLabel measures what the control holds.
  SetControlText(label, text);
  FitLabel(label);
}

void RefitLabel(HWND control) {
  // Pictures and others keep other things in GWLP_USERDATA.
  wchar_t kind[8];
  if (GetClassNameW(control, kind, 8) && lstrcmpiW(kind, L"Static") == 0) FitLabel(control);
}

SIZE MeasureText(HWND control, std::wstring_view text) {
  // An empty text is measured as one blank, so an empty label keeps a line's height.
  std::wstring measured = text.empty() ? std::wstring(L" ") : std::wstring(text);
  // A memory DC of the screen's kind, made once, measures as the window's own DC would;
  // under Wine, getting a shown window's DC costs a round trip to the server each time,
  // and a progress window measures its file line many times a second.
  static const UniqueMemoryDC measuring(CreateCompatibleDC(nullptr));
  // If the memory DC could not be made, the control's own DC is used, and that one must be
  // released below.
  const bool windowDC = !measuring;
  HDC dc = windowDC ? GetDC(control) : measuring.get();
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  RECT r{0, 0, 0, 0};
  // DT_CALCRECT draws nothing and only enlarges r to the text's extent.
  UINT flags = DT_CALCRECT | DT_EXPANDTABS | DT_LEFT;
  // Follows the label's own style: without SS_NOPREFIX, "&Pasta" is measured as "Pasta", since the
  // mark takes no room.
  if (GetWindowLongW(control, GWL_STYLE) & SS_NOPREFIX) flags |= DT_NOPREFIX;
  DrawTextW(dc, measured.c_str(), static_cast<int>(measured.size()), &r, flags);
  // The DC is shared by later calls, so the control's font must not stay selected in it.
  SelectObject(dc, old);
  if (windowDC) ReleaseDC(control, dc);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

HWND CreatePushButton(HWND parent, int id, Bounds bounds, std::wstring_view text, bool isDefault) {
  return MakeControl(parent, id, L"BUTTON",
                     WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0, bounds, text);
}

HWND CreateEditBox(HWND parent, int id, Bounds bounds, std::wstring_view text) {
  return MakeControl(parent, id, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, bounds,
                     text);
}

HWND CreateCheckBox(HWND parent, int id, Bounds bounds, std::wstring_view text, bool checked) {
  HWND box = MakeControl(parent, id, L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX, 0, bounds, text);
  SendMessageW(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  return box;
}

HWND CreateDropDownList(HWND parent, int id, Bounds bounds, int visibleItems) {
  // The window's height covers the dropped list too; the closed box takes the font's height.
  Bounds withList = bounds;
  // A closed height of 21 with 8 items gives 21 + 8 * 21 = 189.
  withList.height = bounds.height + visibleItems * bounds.height;
  return MakeControl(parent, id, L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0,
                     withList, {});
}

HWND CreateProgressBar(HWND parent, int id, Bounds bounds) {
  EnsureCommonControls();
  HWND bar = MakeControl(parent, id, PROGRESS_CLASSW, 0, 0, bounds, {});
  SendMessageW(bar, PBM_SETRANGE32, 0, 100);
  SendMessageW(bar, PBM_SETPOS, 0, 0);
  return bar;
}

HWND CreateTopLineBevel(HWND parent, int id, Bounds bounds) {
  // Exactly the two rows BevelProcedure paints; a strip 30 high thus gets a window of 2.
  bounds.height = 2;
  return MakeControl(parent, id, EnsureClass(L"QuillspanBevel", BevelProcedure), 0, 0, bounds, {});
}

HWND CreatePicture(HWND parent, int id, Bounds bounds, PaintFunction paint) {
  HWND picture =
      MakeControl(parent, id, EnsureClass(L"QuillspanPicture", PictureProcedure), 0, 0, bounds, {});
  SetWindowLongPtrW(picture, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(paint));
  // The control is visible from creation and may have painted without its function, so it is drawn
  // again.
  InvalidateRect(picture, nullptr, TRUE);
  return picture;
}

// It wraps because ES_AUTOHSCROLL is absent.
HWND CreateReadOnlyMemo(HWND parent, int id, Bounds bounds) {
  return MakeControl(parent, id, L"EDIT",
                     WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_LEFT,
                     WS_EX_CLIENTEDGE, bounds, {});
}

std::wstring ControlText(HWND control) {
  const int length = GetWindowTextLengthW(control);
  // One more character for the terminating null that GetWindowTextW writes; the resize below drops
  // it. An empty text or a failed read gives an empty string.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(control, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return text;
}

void SetControlText(HWND control, std::wstring_view text) {
  const std::wstring value(text);
  SetWindowTextW(control, value.c_str());
}

void MoveControl(HWND control, Bounds b) {
  SetWindowPos(control, nullptr, b.left, b.top, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

Bounds ControlBounds(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  // Turns both corners of the rectangle from screen to parent client coordinates, the kind
  // MoveControl takes.
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

}  // namespace quillspan::win
