#pragma once
// RemovalSummary: lists, after a removal, the files and folders that could not be deleted.
// Made for one showing, modal, owned by the main window.
#include <string>
#include <vector>

#include "win/form.h"
#include "win/ui_language.h"

namespace quillspan {

class RemovalSummary : public win::Form {
 public:
  enum ControlId { kLinesMemo = 101, kButtonStrip = 102, kOkButton = IDOK };

  explicit RemovalSummary(win::Language language = win::Language::Portuguese);
  // The lines to show; the caller keeps them alive while the window is shown.
  const std::vector<std::wstring>* Lines = nullptr;

 protected:
  void CreateControls() override;
  void OnShow() override;
  bool OnCommand(int id, int code, HWND control) override;

 private:
  bool filled_ = false;
};

}  // namespace quillspan
