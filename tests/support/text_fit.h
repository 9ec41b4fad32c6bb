#pragma once
// Does every text of a window fit its control? Measured with a given font, the window's own
// or, for a window of another process, the one its font rule gives at its resolution.
#include <windows.h>

#include <string>
#include <vector>

namespace quillspan::testing {

std::wstring ClassOf(HWND window);
std::vector<HWND> ChildrenOf(HWND window);
// Width of text drawn in font on one line; '&' marks an accelerator unless noPrefix.
int TextWidth(HFONT font, const std::wstring& text, bool noPrefix);

// Every text of window, measured with font, fits its control: a label its client width, a
// button its face within the frame, a check box beside its box, each choice of a list its
// closed box beside the arrow. Every control lies inside the window, and no two controls
// that show text overlap (a label that grew to fit runs into nothing). The caption fits
// beside the title bar's buttons. Works on the windows of another process too.
void ExpectTextsFit(HWND window, HFONT font);

}  // namespace quillspan::testing
