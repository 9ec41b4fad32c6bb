// The main window on a screen of the resolution this prefix has: every control at its
// designed place times the resolution over 96, inside the window, its text fitting in the
// font the font rule gives there, and the tree's icons at that resolution's size. Every
// journey run has it at 96 pixels per inch; CTest runs it again at 120, 144 and 192.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include "journey_support.h"
#include "support/text_fit.h"
#include "win/dpi.h"
#include "win/font.h"
#include "win/handle.h"
#include "win/text.h"

namespace quillspan::e2e {
namespace {

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

class DpiJourney : public Journey {};

TEST_F(DpiJourney, TheMainWindowIsLaidOutAtTheScreensResolution) {
  const int dpi = ScreenDpi();
  const auto scaled = [dpi](int designed) { return win::ScaleToDpi(designed, dpi); };
  const win::UniqueFont font(
      win::CreateDesignFont(win::MainWindowFontHeight(win::kDesignedFontHeight, dpi)));
  for (const wchar_t* language : {L"pt-BR", L"en"}) {
    SCOPED_TRACE(win::WideToUtf8(language));
    PackOptions options;
    options.title = L"Pacote de Demonstra\u00E7\u00E3o";
    options.run = L"setup.exe";
    options.language = language;
    StubRun run(PackTree({{L"setup.exe", "programa"}, {L"dados\\leia.txt", "leia"}}, options,
                         std::wstring(L"pacote-") + language));
    HWND main = run.Main();
    ASSERT_TRUE(main);
    RECT client;
    GetClientRect(main, &client);
    EXPECT_EQ(client.right, scaled(412));
    EXPECT_EQ(client.bottom, scaled(409));
    if (dpi == 144) {
      EXPECT_NEAR(client.right, 412 * 1.5, 2);
      EXPECT_NEAR(client.bottom, 409 * 1.5, 2);
    }
    const struct {
      int id, left, top, width, height;  // designed; -1: sized to its text
    } places[] = {
        {MainWindow::kTitleLabel, 8, 4, -1, -1},
        {MainWindow::kFolderPrompt, 8, 24, 105, 13},
        {MainWindow::kFolderTree, 8, 40, 393, 215},
        {MainWindow::kRequiredSpaceLabel, 12, 260, -1, -1},
        {MainWindow::kFreeSpaceLabel, 12, 278, -1, -1},
        {MainWindow::kSelectionCaption, 6, 298, 142, 13},
        {MainWindow::kSelectionEdit, 6, 314, 395, 21},
        {MainWindow::kRunProgramCheck, 6, 342, 347, 17},
        {MainWindow::kButtonStrip, 0, 366, 412, 2},
        {MainWindow::kBrandLabel, 8, 374, 215, 13},
        {MainWindow::kExtractButton, 240, 376, 75, 25},
        {MainWindow::kCancelButton, 328, 376, 75, 25},
    };
    for (const auto& p : places) {
      SCOPED_TRACE(p.id);
      HWND control = Control(run, p.id);
      const RECT r = PlaceOf(control);
      EXPECT_EQ(r.left, scaled(p.left));
      EXPECT_EQ(r.top, scaled(p.top));
      if (p.width < 0) continue;
      // A label is as designed or, when its text needs more room, wider.
      if (testing::ClassOf(control) == L"Static") {
        EXPECT_GE(r.right - r.left, scaled(p.width));
      } else {
        EXPECT_EQ(r.right - r.left, scaled(p.width));
      }
      EXPECT_EQ(r.bottom - r.top, scaled(p.height));
    }
    // Inside the window, and no text cut, in the font of this resolution.
    testing::ExpectTextsFit(main, font.get());
    // The tree's rows make room for icons of this resolution once the icons have come
    // (after the window's first paint).
    HWND tree = Control(run, MainWindow::kFolderTree);
    const int iconHeight = win::SystemMetricForDpi(SM_CYSMICON, dpi);
    EXPECT_TRUE(WaitUntil([&] { return TreeView_GetItemHeight(tree) >= iconHeight; }))
        << TreeView_GetItemHeight(tree) << " < " << iconHeight;
    if (dpi == 144 && language == std::wstring(L"pt-BR")) Shot(main, L"main_window_144dpi");
    Click(main, MainWindow::kCancelButton);
    EXPECT_TRUE(run.WaitForExit());
  }
}

}  // namespace
}  // namespace quillspan::e2e
