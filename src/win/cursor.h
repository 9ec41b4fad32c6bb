#pragma once
// The screen cursor of the whole program, as a toolkit's Screen.Cursor: while it is not
// Default, every form of ours shows it over itself and its controls (forms answer
// WM_SETCURSOR with ApplyScreenCursor), whatever the controls' own cursors are.
namespace quillspan::win {

enum class CursorShape { Default, AppStarting, Wait };

void SetScreenCursor(CursorShape shape);
CursorShape ScreenCursor();

// For WM_SETCURSOR: sets the screen cursor and returns true unless it is Default, in
// which case the window's own cursor handling should go on.
bool ApplyScreenCursor();

}  // namespace quillspan::win
