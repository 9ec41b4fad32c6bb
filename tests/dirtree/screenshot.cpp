// Shows the folder tree in a window as the main window sets it up, with the temporary
// folder selected, for screenshot.sh to photograph. Its argument names a marker file,
// written once the tree is shown; it closes after a few seconds.
#include <windows.h>

#include <memory>
#include <string>

#include "dirtree/folder_tree.h"
#include "temp_folder.h"
#include "win/handle.h"
#include "win/window.h"

namespace {

using quillspan::dirtree::FolderTree;

class ShotWindow : public quillspan::win::Window {
 public:
  ShotWindow() {
    CreateWindowFor({.className = L"QuillspanTreeShot",
                     .title = L"FolderTree",
                     .style = WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE,
                     .x = 40,
                     .y = 16,
                     .width = 420,
                     .height = 736});
    RECT client;
    GetClientRect(Handle(), &client);
    InflateRect(&client, -8, -8);
    tree = std::make_unique<FolderTree>(Handle(), client);
    font_.reset(CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                            L"MS Sans Serif"));
    SendMessageW(tree->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
    tree->SetIndent(19);
    tree->ChoosesFoldersOnly = tree->ChoosesOnSinglePress = true;
  }
  ~ShotWindow() override { tree.reset(); }
  std::unique_ptr<FolderTree> tree;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    LRESULT result;
    if (message == WM_NOTIFY && tree &&
        tree->HandleNotify(reinterpret_cast<NMHDR*>(lParam), result))
      return result;
    return Window::HandleMessage(message, wParam, lParam);
  }

 private:
  quillspan::win::UniqueFont font_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR marker, int) {
  // A fresh Wine prefix leaves c: without a label; screenshot.sh first runs this program
  // with "label" to give it one, as Windows installs do, so that the picture shows how
  // labels look. Wine keeps it in drive_c/.windows-label and shows it once the Wine
  // session that read the old one has ended.
  if (std::wstring(marker) == L"label") {
    if (quillspan::dirtree::ReadVolumeLabel(L'c').empty()) SetVolumeLabelW(L"C:\\", L"SISTEMA");
    return 0;
  }

  // Something to show below the selected folder: folders and files of mixed case.
  quillspan::dirtree::test::TempFolder demo;
  demo.MakeFolder(L"Relat\u00F3rios");
  demo.MakeFolder(L"arquivos");
  demo.MakeFile(L"arquivos\\a.txt");
  demo.MakeFile(L"Leia-me.txt");
  demo.MakeFile(L"dados.csv");
  demo.MakeFile(L"Instalar.exe");

  ShotWindow window;
  window.tree->SelectPath(demo.Path());
  SetForegroundWindow(window.Handle());
  SetFocus(window.tree->Handle());  // the selection shows only while the tree has the focus
  UpdateWindow(window.Handle());
  quillspan::win::UniqueFile ready(CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
  ready.reset();
  const DWORD end = GetTickCount() + 6000;
  while (GetTickCount() < end) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return 0;
}
