#include "ui/overwrite_prompt.h"

#include <commctrl.h>

#include "win/controls.h"
#include "win/file_system.h"
#include "win/handle.h"
#include "win/locale_format.h"

namespace quillspan {
namespace {

// What the prompt says, in each language. The choices keep their order: the answer is an
// index into them.
struct PromptTexts {
  const wchar_t* caption;
  const wchar_t* confirm;
  const wchar_t* replace;
  const wchar_t* by;
  const wchar_t* choices[OverwritePrompt::kChoiceCount];
};

constexpr PromptTexts kPortuguese{
    L"Sobrescrever?",
    L"&Op\u00E7\u00E3o da caixa ao lado",
    L"Substituir este arquivo:",
    L"Por este?",
    {
        L"Sim",
        L"N\u00E3o",
        L"Sim para todos nesta pasta",
        L"N\u00E3o para todos nesta pasta",
        L"Sim at\u00E9 o fim",
        L"N\u00E3o at\u00E9 o fim",
        L"Cancelar processo",
    },
};

constexpr PromptTexts kEnglish{
    L"Overwrite?",
    L"&Apply selected option",
    L"Replace this file:",
    L"With this one?",
    {
        L"Yes",
        L"No",
        L"Yes to all in this folder",
        L"No to all in this folder",
        L"Yes to all",
        L"No to all",
        L"Cancel extraction",
    },
};

const PromptTexts& TextsIn(win::Language language) {
  return language == win::Language::English ? kEnglish : kPortuguese;
}

using UniquePen = win::UniqueHandle<win::HandleTraits<HPEN, ::DeleteObject>>;
using UniqueBrush = win::UniqueHandle<win::HandleTraits<HBRUSH, ::DeleteObject>>;

// The left edge of the two file lines, and the margin kept right of the longer one.
constexpr int kLineLeft = 60;
constexpr int kLineMargin = 15;

}  // namespace

OverwritePrompt::OverwritePrompt(int& choice, win::Language language)
    : Form({.className = L"TfmToAll",
            .caption = TextsIn(language).caption,
            .clientWidth = 416,
            .clientHeight = 123,
            .border = win::FormBorder::Dialog,
            .systemMenu = false,
            .stayOnTop = true}),
      choice_(choice),
      language_(language) {}

void OverwritePrompt::CreateControls() {
  HWND w = Handle();
  const PromptTexts& texts = TextsIn(language_);
  // Created in tab order: the button first, then the list.
  win::CreatePushButton(w, kConfirmButton, {256, 88, 143, 25}, texts.confirm);
  HWND list = win::CreateDropDownList(w, kChoiceList, {4, 88, 231, 21}, kChoiceCount);
  SetItemHeight();
  SetWindowSubclass(list, ListKeys, 1, reinterpret_cast<DWORD_PTR>(this));
  for (const wchar_t* text : texts.choices) {
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  win::CreateFixedLabel(w, kReplaceCaption, {54, 2, 107, 13}, texts.replace);
  win::CreateFittedLabel(w, kOldFileLine, kLineLeft, 20, L"lbOld");
  win::CreateFixedLabel(w, kByCaption, {54, 38, 45, 13}, texts.by);
  win::CreateFittedLabel(w, kNewFileLine, kLineLeft, 56, L"lbNew");
  win::CreatePicture(w, kPicture, {10, 22, 30, 30}, PaintReplaceFilePicture);
}

void OverwritePrompt::OnShow() {
  SendMessageW(Control(kChoiceList), CB_SETCURSEL, choice_, 0);
  const std::int32_t oldTime = win::LastWriteDosTime(OldPath).value_or(0);
  win::SetLabelText(Control(kOldFileLine), OldPath + L"  " + win::FormatDosDateTime(oldTime));
  win::SetLabelText(Control(kNewFileLine), NewName + L"  " + win::FormatDosDateTime(NewTime));
  // Centring comes after this.
  FitFileLines();
}

void OverwritePrompt::SetItemHeight() {
  SendMessageW(Control(kChoiceList), CB_SETITEMHEIGHT, 0, Scaled(13));
}

void OverwritePrompt::OnDpiChanged() {
  SetItemHeight();
  FitFileLines();
}

void OverwritePrompt::FitFileLines() {
  const int oldWidth =
      win::MeasureText(Control(kOldFileLine), win::ControlText(Control(kOldFileLine))).cx;
  const int newWidth =
      win::MeasureText(Control(kNewFileLine), win::ControlText(Control(kNewFileLine))).cx;
  const int needed =
      (oldWidth > newWidth ? oldWidth : newWidth) + Scaled(kLineLeft) + Scaled(kLineMargin);
  if (needed > OuterWidth()) SetOuterWidth(needed);
}

void OverwritePrompt::OnConfirmClicked() {
  const LRESULT selected = SendMessageW(Control(kChoiceList), CB_GETCURSEL, 0, 0);
  if (selected == CB_ERR) return;
  choice_ = static_cast<int>(selected);
  EndModal(IDOK);
}

void OverwritePrompt::OnChoiceListKey(WPARAM key) {
  if (key == VK_RETURN) OnConfirmClicked();
}

LRESULT CALLBACK OverwritePrompt::ListKeys(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR, DWORD_PTR self) {
  // The list's own handling first: an open list closes on the chosen item.
  const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
  if (message == WM_KEYDOWN) reinterpret_cast<OverwritePrompt*>(self)->OnChoiceListKey(wParam);
  return result;
}

bool OverwritePrompt::OnCommand(int id, int code, HWND) {
  // A closed list does not see Enter: the dialog keys turn it into IDOK, as they do for
  // the button that has the focus.
  if ((id == kConfirmButton && code == BN_CLICKED) || id == IDOK) {
    OnConfirmClicked();
    return true;
  }
  return false;
}

void PaintReplaceFilePicture(HDC dc, const RECT& area) {
  // Colours of the 16-colour palette.
  const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255), grey = RGB(128, 128, 128),
                 red = RGB(255, 0, 0);
  // Drawn in the designed 30 x 30 units, stretched to the picture's size at another
  // resolution.
  constexpr int kDesignedSize = 30;
  const int size = area.right - area.left;
  if (size != kDesignedSize) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, kDesignedSize, kDesignedSize, nullptr);
    SetViewportExtEx(dc, size, area.bottom - area.top, nullptr);
  }
  const int x = area.left, y = area.top;
  const UniqueBrush paper(CreateSolidBrush(white));
  const UniquePen outline(CreatePen(PS_SOLID, 1, black));
  const UniquePen lines(CreatePen(PS_SOLID, 1, grey));
  const UniquePen cross(CreatePen(PS_SOLID, 2, red));
  const UniquePen arrow(CreatePen(PS_SOLID, 1, red));
  const HGDIOBJ oldBrush = SelectObject(dc, paper.get());
  const HGDIOBJ oldPen = SelectObject(dc, outline.get());

  auto sheet = [&](int left, int top) {
    SelectObject(dc, outline.get());
    Rectangle(dc, x + left, y + top, x + left + 12, y + top + 16);
    SelectObject(dc, lines.get());
    for (int row = 3; row <= 12; row += 3) {
      MoveToEx(dc, x + left + 2, y + top + row, nullptr);
      LineTo(dc, x + left + 10, y + top + row);
    }
  };
  sheet(1, 1);    // the rear sheet: the file in place
  sheet(17, 13);  // the front sheet: the packaged file
  SelectObject(dc, cross.get());
  MoveToEx(dc, x + 2, y + 2, nullptr);
  LineTo(dc, x + 12, y + 16);
  MoveToEx(dc, x + 12, y + 2, nullptr);
  LineTo(dc, x + 2, y + 16);

  // Two arrows from the front sheet towards the rear one: along the bottom, then up; and
  // up the right side, then across the top.
  SelectObject(dc, arrow.get());
  auto head = [&](int tipX, int tipY, int dx, int dy) {
    // Two strokes of three pixels behind the tip, at right angles to each other.
    MoveToEx(dc, tipX + dx * 3 + dy * 3, tipY + dy * 3 + dx * 3, nullptr);
    LineTo(dc, tipX, tipY);
    LineTo(dc, tipX + dx * 3 - dy * 3, tipY + dy * 3 - dx * 3);
  };
  MoveToEx(dc, x + 16, y + 24, nullptr);
  LineTo(dc, x + 7, y + 24);
  LineTo(dc, x + 7, y + 19);
  head(x + 7, y + 19, 0, 1);
  MoveToEx(dc, x + 23, y + 12, nullptr);
  LineTo(dc, x + 23, y + 6);
  LineTo(dc, x + 15, y + 6);
  head(x + 15, y + 6, 1, 0);

  // Our pens and brush leave the device context before they are deleted.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  SetMapMode(dc, MM_TEXT);
}

}  // namespace quillspan
