// The main window in this process, over a package file made here: its start-up texts, its
// fixed size and grey Move and Size, and a mouse choice in the folder tree.
#include "ui/main_window.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include "dirtree/folder_tree.h"
#include "package/package_writer.h"
#include "support/modal_driver.h"
#include "test_folder.h"
#include "win/file_system.h"
#include "win/font.h"
#include "win/locale_format.h"
#include "win/text.h"

namespace quillspan {
namespace {

using testing::TextOf;

// Open writes the package and creates the window over it. Control asks that window for its handle,
// so it can be used only after Open.
class MainWindowTest : public ::testing::Test {
 protected:
  // A package with no files whose header names program and needs requiredBytes.
  std::wstring MakePackage(const std::string& program, std::int32_t requiredBytes) {
    StoredHeader header;
    header.RequiredBytes = requiredBytes;
    header.Program = program;
    // The title label is expected to show this byte as U+00ED.
    header.Title = "Pacote de T\xEDtulo";  // ANSI, code page 1252
    const std::wstring path = folder / L"pacote.exe";
    test::WriteFileBytes(path, AssemblePackage("MZ", header, "", Compress("")));
    return path;
  }
  HWND Control(int id) const { return GetDlgItem(window->Handle(), id); }
  void Open(const std::string& program = "setup.exe", std::int32_t requiredBytes = 39363421) {
    // When a test calls Open twice, the package is rewritten while the earlier MainWindow still
    // exists; the assignment then destroys that one before Create runs on the new one.
    window = std::make_unique<MainWindow>(MakePackage(program, requiredBytes));
    window->Create(nullptr);
  }

  // Declared before window, so it is destroyed after it: the package is no longer used by the
  // window when its folder is removed.
  test::TestFolder folder;
  std::unique_ptr<MainWindow> window;
};

// The control's own visibility; the window is not shown in most of these tests.
bool Shown(HWND control) { return (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0; }

std::wstring FreeSpaceLabel(int driveNumber) {
  // No answer for the drive and a count of zero or less both show as 0.0.
  const auto free = win::DriveFreeBytes(driveNumber);
  return L"Espa\u00E7o dispon\u00EDvel no HD selecionado: " +
         win::FormatNumber(free && *free > 0 ? *free / 1048576.0 : 0.0, 1) + L" MB";
}

TEST_F(MainWindowTest, StartUpShowsTheHeaderAndProposesTheTemporaryFolder) {
  Open();
  EXPECT_EQ(TextOf(window->Handle()), L"Auto-Descompressor - Velmorand");
  // A negative height in a LOGFONT measures the characters, here 11 pixels, without the internal
  // leading.
  EXPECT_EQ(testing::FontHeightOf(window->Handle()), -11);
  // The space after the opening quote is part of the expected text.
  EXPECT_EQ(TextOf(Control(MainWindow::kTitleLabel)), L"Quero extrair \" Pacote de T\u00EDtulo\"");
  // 39363421 / 1048576 is 37.54, shown with one decimal and a decimal comma.
  EXPECT_EQ(TextOf(Control(MainWindow::kRequiredSpaceLabel)),
            L"Espa\u00E7o m\u00EDnimo requerido: 37,5 MB");
  std::wstring temp = win::TempFolder();
  temp[0] = towlower(temp[0]);  // drives as the tree spells them
  EXPECT_EQ(TextOf(Control(MainWindow::kSelectionEdit)), temp);
  // Compared with drive number 3, so the temporary folder has to be on that drive for this to
  // hold.
  EXPECT_EQ(TextOf(Control(MainWindow::kFreeSpaceLabel)), FreeSpaceLabel(3));
  EXPECT_TRUE(Shown(Control(MainWindow::kRunProgramCheck)));
  EXPECT_TRUE(IsWindowEnabled(Control(MainWindow::kExtractButton)));
}

TEST_F(MainWindowTest, NoProgramHidesTheCheckBoxAndAnEmptyNameKeepsIt) {
  // The program name "nono" hides the box; an empty name does not count as having no program.
  Open("nono");
  EXPECT_FALSE(Shown(Control(MainWindow::kRunProgramCheck)));
  Open("");
  EXPECT_TRUE(Shown(Control(MainWindow::kRunProgramCheck)));
}

TEST_F(MainWindowTest, CannotBeResizedAndMoveAndSizeAreGrey) {
  Open();
  RECT r;
  GetWindowRect(window->Handle(), &r);
  // Zeroed, so the sizes checked below have to come from the window's own answer. With the least
  // and greatest size both equal to the present one, no resizing is left.
  MINMAXINFO info{};
  SendMessageW(window->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, r.right - r.left);
  EXPECT_EQ(info.ptMinTrackSize.y, r.bottom - r.top);
  EXPECT_EQ(info.ptMaxTrackSize.x, r.right - r.left);
  EXPECT_EQ(info.ptMaxTrackSize.y, r.bottom - r.top);

  // FALSE asks for the window's current menu; TRUE would put the default one back.
  HMENU menu = GetSystemMenu(window->Handle(), FALSE);
  ASSERT_TRUE(menu);
  // Tells the window that its system menu is about to open, without opening it. The items' states
  // are read only after this, and TRUE in the high word marks the menu as the system menu.
  SendMessageW(window->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
               MAKELPARAM(0, TRUE));
  EXPECT_TRUE(GetMenuState(menu, SC_MOVE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(menu, SC_SIZE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(MainWindowTest, AMouseChoiceInTheTreeRewritesTheBoxAndTheFreeSpace) {
  Open();
  window->Show();
  // Clear of the windows other tests may put in the middle of the screen.
  SetWindowPos(window->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE);
  HWND tree = Control(MainWindow::kFolderTree);
  // Typing changes neither the tree's selection nor the free space.
  const std::wstring selected = window->Tree().SelectedPath();
  // Kept so that the text typed next can be shown to leave it alone.
  const std::wstring freeSpace = TextOf(Control(MainWindow::kFreeSpaceLabel));
  SetWindowTextW(Control(MainWindow::kSelectionEdit), L"Z:\\digitado");
  EXPECT_EQ(window->Tree().SelectedPath(), selected);
  EXPECT_EQ(TextOf(Control(MainWindow::kFreeSpaceLabel)), freeSpace);

  // The parent of the selected folder is sure to be another item, so clicking it has to change the
  // selection.
  HTREEITEM parent = TreeView_GetParent(tree, TreeView_GetSelection(tree));
  ASSERT_TRUE(parent);
  TreeView_EnsureVisible(tree, parent);
  // The condition is never met, so this just handles messages for 100 ms and lets scrolling and
  // painting settle before the item is measured.
  testing::PumpUntil([] { return false; }, 100);
  RECT label;
  // TRUE asks for the rectangle of the text alone, so its centre is on the label and not on the
  // indent or the expand button.
  ASSERT_TRUE(TreeView_GetItemRect(tree, parent, &label, TRUE));
  POINT at{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
  ClientToScreen(tree, &at);
  SetCursorPos(at.x, at.y);
  INPUT presses[2]{};
  presses[0].type = presses[1].type = INPUT_MOUSE;
  presses[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  presses[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  // These presses go through the system's input like a real click and reach whatever window is
  // under the cursor, which is why the window was made topmost.
  SendInput(2, presses, sizeof(INPUT));

  std::wstring expected = win::TempFolder();
  expected[0] = towlower(expected[0]);
  expected.resize(expected.rfind(L'\\', expected.size() - 2) + 1);  // the temporary folder's parent
  // The click is handled only while messages are pumped, so the box is polled instead of read at
  // once.
  EXPECT_TRUE(testing::PumpUntil([&] {
    return TextOf(Control(MainWindow::kSelectionEdit)) == expected;
  })) << win::WideToUtf8(TextOf(Control(MainWindow::kSelectionEdit)));
  // The parent folder is on the same drive, so the label names the same free space.
  EXPECT_EQ(TextOf(Control(MainWindow::kFreeSpaceLabel)), FreeSpaceLabel(3));
}

}  // namespace
}  // namespace quillspan
