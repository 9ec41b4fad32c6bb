#pragma once
// What one extract action leaves behind for the next steps (launch, removal) and the
// next action. Owned by the main window; touched on the GUI thread only.
#include <cstdint>
#include <string>

#include "package/catalogue.h"

namespace quillspan {

// What one run itself put under the destination: the catalogue folders it made (by folder
// number) and the files it wrote, created or replaced (by their place in catalogue order,
// counted over all folders from 0, the order the payload walk follows). Only these are the
// run's to remove; a file the user chose to keep, or one the run never reached, is not.
class RunWrites {
 public:
  void Clear() {
    folders_.clear();
    files_.clear();
  }
  void FolderCreated(std::size_t folder) { Mark(folders_, folder); }
  void FileWritten(std::size_t place) { Mark(files_, place); }
  bool IsFolderCreated(std::size_t folder) const { return Marked(folders_, folder); }
  bool IsFileWritten(std::size_t place) const { return Marked(files_, place); }

 private:
  // One byte a flag: std::string is in the stub anyway, where vector<bool> would bring
  // its own code.
  static void Mark(std::string& flags, std::size_t i) {
    if (flags.size() <= i) flags.resize(i + 1, '\0');
    flags[i] = 1;
  }
  static bool Marked(const std::string& flags, std::size_t i) {
    return i < flags.size() && flags[i] != 0;
  }
  std::string folders_;
  std::string files_;
};

struct RunState {
  Catalogue catalogue;             // rebuilt by every run, kept for the removal
  RunWrites writes;                // what the last run made of the catalogue, for the removal
  bool catalogueRead = false;      // a run has filled catalogue at least once
  std::wstring DestinationRoot;    // destination root of the last run, no trailing backslash
  std::int32_t CreatedLevels = 0;  // levels at the end of DestinationRoot that the run created
  bool StopRequested = false;      // cleared when an action begins; set by cancel
  bool ActionInProgress = false;   // an extract action is running (the loop runs inside it)
};

}  // namespace quillspan
