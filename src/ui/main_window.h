#pragma once
// TfmSelf: the main window. It shows what the package holds and where it will go, runs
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

namespace quillspan {

namespace dirtree {
class TFullTree;
}

class TfmSelf : public win::Form {
 public:
  enum ControlId {
    kLbDemoName = 101,
    kLabel2,
    kFullTree,
    kLbReqSpace,
    kLbDriveSpace,
    kLabel1,
    kEdSel,
    kCkExecute,
    kBevel1,
    kLabel3,
    kBtExtract,
    kBtForgetIt = IDCANCEL,
  };

  // exePath: the package file, which is the running executable itself.
  explicit TfmSelf(std::wstring exePath);
  ~TfmSelf() override;

  dirtree::TFullTree& FullTree() { return *fullTree_; }
  const PackageHeader& Header() const { return header_; }

 protected:
  void OnWindowCreated() override;
  void CreateControls() override;  // FormCreate
  bool OnCommand(int id, int code, HWND control) override;
  void OnCloseRequest() override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void FullTreeSelectItem(const std::wstring& fullPath);
  void ShowDriveSpace(int driveNumber);
  void btExtractClick();
  void btForgetItClick();
  void RunPackagedProgramStep();
  void CloseAfterProgram();
  // Every request to close: the button, the system menu, the keyboard, CloseAfterProgram.
  void FormClose();
  // Its question: may the window close now (messages 34 and 35)?
  bool CloseAllowed();
  // Closes, or, while the extract action runs, closes as soon as it has returned.
  void CloseNow();
  void FormDestroy();
  // Keeps a second action and a close out while an action runs; waiting lets the user
  // close again (message 34).
  enum class Phase { Idle, Extracting, Waiting };
  void EnterPhase(Phase phase);

  PackageHeader header_;
  bool headerRead_ = false;
  RunState state_;
  ProgramLaunch launch_;
  ScreenWindows screen_;
  std::unique_ptr<dirtree::TFullTree> fullTree_;
  Phase phase_ = Phase::Idle;
  bool closePending_ = false;
  // CloseAfterProgram is closing the window from inside the extract action.
  bool closingAfterProgram_ = false;
};

}  // namespace quillspan
