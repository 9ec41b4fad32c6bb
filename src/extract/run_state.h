#pragma once
// What one extract action leaves behind for the next steps (launch, removal) and the
// next action. Owned by the main window; touched on the GUI thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "package/catalogue.h"
#include "win/file_system.h"
#include "win/ui_language.h"

namespace quillspan {

// What one run itself put under the destination: the catalogue folders it made (by folder
// number) and the files it wrote, created or replaced (by their place in catalogue order,
// counted over all folders from 0, the order the payload walk follows). Only these are the
// run's to remove; a file the user chose to keep, or one the run never reached, is not.
//
// A file is the run's by identity, not by name: one the run wrote earlier that a name given
// twice replaces again is still the run's, and goes rather than being kept for the user.
//
// A file that was there before and that the run replaced is not deleted: it is kept aside,
// renamed beside its target to a name that says what it is, until the run has succeeded
// (and the kept file goes) or has been undone (and it comes back).
struct KeptFile {
  std::wstring target;       // its own name, which the run's file took
  std::wstring keptPath;     // where it waits meanwhile
  std::uint32_t attributes;  // its attributes before the run, read-only included
};

class RunWrites {
 public:
  // Kept files must have been discarded or put back before.
  void Clear() {
    folders_.clear();
    files_.clear();
    identities_.clear();
    kept_.clear();
  }
  void FolderCreated(std::size_t folder) { Mark(folders_, folder); }
  void FileWritten(std::size_t place, win::FileIdentity identity = {}) {
    Mark(files_, place);
    if (identity.Known()) identities_.push_back({place, identity});
  }
  // The place of the file of this identity, when the run wrote it and it is still there.
  std::optional<std::size_t> PlaceWrittenAs(const win::FileIdentity& identity) const;
  // The file the run wrote at place is gone: another of the run's took its name.
  void FileGone(std::size_t place);
  bool IsFolderCreated(std::size_t folder) const { return Marked(folders_, folder); }
  bool IsFileWritten(std::size_t place) const { return Marked(files_, place); }

  // Records a file set aside for the run's file at its target. False when a file kept
  // earlier already waits for that target: what was there now was the run's own (a name
  // given twice), is not the user's, and need not be kept.
  bool KeepAside(KeptFile kept);
  // In the order they were set aside.
  const std::vector<KeptFile>& KeptFiles() const { return kept_; }
  void ForgetKeptFiles() { kept_.clear(); }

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
  struct WrittenFile {
    std::size_t place;
    win::FileIdentity identity;
  };
  std::vector<WrittenFile> identities_;
  std::vector<KeptFile> kept_;
};

struct RunState {
  Catalogue catalogue;           // rebuilt by every run, kept for the removal
  RunWrites writes;              // what the last run made of the catalogue, for the removal
  bool catalogueRead = false;    // a run has filled catalogue at least once
  std::wstring DestinationRoot;  // destination root of the last run, no trailing backslash
  // The levels of DestinationRoot that the run created, outermost first, each by its full
  // normalised path: whatever ".." or "." the typed text held, these are the folders made.
  std::vector<std::wstring> CreatedLevels;
  bool StopRequested = false;     // cleared when an action begins; set by cancel
  bool ActionInProgress = false;  // an extract action is running (the loop runs inside it)
  // Of the texts the action puts on the screen (the progress caption, the summary's
  // headings); the screen's own windows and messages are in the same one.
  win::Language language = win::Language::Portuguese;
};

}  // namespace quillspan
