#pragma once
// TfmSumary: lists, after a removal, the files and folders that could not be deleted.
// Made for one showing, modal, owned by the main window.
#include <string>
#include <vector>

#include "win/form.h"

namespace quillspan {

class TfmSumary : public win::Form {
 public:
  enum ControlId { kMmText = 101, kBevel1 = 102, kBtOK = IDOK };

  TfmSumary();
  // The lines to show; the caller keeps them alive while the window is shown.
  const std::vector<std::wstring>* Summary = nullptr;

 protected:
  void CreateControls() override;  // FormCreate
  void OnShow() override;          // FormShow
  bool OnCommand(int id, int code, HWND control) override;

 private:
  bool filled_ = false;
};

}  // namespace quillspan
