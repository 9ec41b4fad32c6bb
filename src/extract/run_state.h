#pragma once
// What one extract action leaves behind for the next steps (launch, removal) and the
// next action. Owned by the main window; touched on the GUI thread only.
#include <cstdint>
#include <string>

#include "package/catalogue.h"

namespace quillspan {

struct RunState {
  Catalogue catalogue;             // rebuilt by every run, kept for the removal
  bool catalogueRead = false;      // a run has filled catalogue at least once
  std::wstring DestinationRoot;    // destination root of the last run, no trailing backslash
  std::int32_t CreatedLevels = 0;  // levels at the end of DestinationRoot that the run created
  bool StopRequested = false;      // cleared when an action begins; set by cancel
  bool ActionInProgress = false;   // an extract action is running (the loop runs inside it)
};

}  // namespace quillspan
