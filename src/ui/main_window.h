#pragma once
// MainWindow: the main window. It shows what the package holds and where it will go, runs
// the extract action from its button, and decides at close whether the user is warned
// (message 34, a program is being awaited) or offered the removal of the extracted files
// (message 35, the awaited program has ended).
#include <memory>
#include <string>

#include "extract/run_state.h"
#include "launch/run_and_wait.h"
#include "package/package_header.h"
#include "ui/screen_windows.h"
#include "win/form.h"
#include "win/ui_language.h"

namespace quillspan {

namespace dirtree {
class FolderTree;
}

class MainWindow : public win::Form {
 public:
  enum ControlId {
    kTitleLabel = 101,
    kFolderPrompt,
    kFolderTree,
    kRequiredSpaceLabel,
    kFreeSpaceLabel,
    kSelectionCaption,
    kSelectionEdit,
    kRunProgramCheck,
    kButtonStrip,
    kBrandLabel,
    kExtractButton,
    kCancelButton = IDCANCEL,
  };

  // exePath: the package file, which is the running executable itself. launchServices: the
  // system calls that start the packaged program and wait for it (tests give their
  // results). language: of this window and of every window and message the extract action
  // shows.
  explicit MainWindow(std::wstring exePath, LaunchServices launchServices = SystemLaunchServices(),
                      win::Language language = win::Language::Portuguese);
  ~MainWindow() override;

  dirtree::FolderTree& Tree() { return *folderTree_; }
  const PackageHeader& Header() const { return header_; }
  // The destination proposed at start-up: the temporary folder, and under it the
  // package's default folder when it names a safe one.
  const std::wstring& ProposedDestination() const { return proposed_; }

 protected:
  void OnWindowCreated() override;
  void CreateControls() override;
  bool OnCommand(int id, int code, HWND control) override;
  void OnCloseRequest() override;
  void OnDpiChanged() override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ProposeDestination();
  void OnFolderChosen(const std::wstring& fullPath);
  void ShowFreeSpace(const std::wstring& folder);
  void OnExtractClicked();
  void OnCancelClicked();
  void RunPackagedProgramStep();
  void CloseAfterProgram();
  // Every request to close: the button, the system menu, the keyboard, CloseAfterProgram.
  void RequestClose();
  // Its question: may the window close now (messages 34 and 35)?
  bool CloseAllowed();
  // Closes, or, while the extract action runs, closes as soon as it has returned.
  void CloseNow();
  void OnDestroyed();
  // Keeps a second action and a close out while an action runs; waiting lets the user
  // close again (message 34). Waiting goes on after the action when the program's end
  // cannot be awaited.
  enum class Phase { Idle, Extracting, Waiting };
  void EnterPhase(Phase phase);

  win::Language language_;
  PackageHeader header_;
  bool headerRead_ = false;
  std::wstring proposed_;
  RunState state_;
  ProgramLaunch launch_;
  ScreenWindows screen_;
  std::unique_ptr<dirtree::FolderTree> folderTree_;
  Phase phase_ = Phase::Idle;
  bool closePending_ = false;
  // CloseAfterProgram is closing the window from inside the extract action.
  bool closingAfterProgram_ = false;
};

}  // namespace quillspan
