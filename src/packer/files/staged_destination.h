#pragma once
// The destination of `extract`, changed all at once or not at all. The bodies are written
// into a staging folder inside the destination (so on its file system, where a rename
// moves a file in one step), and moved into place only after the package's end check.
// Each existing file a move replaces is kept under a second name in the staging folder
// until the last move is done, so a failure halfway puts every one of them back. A
// failure or an interrupt at any point leaves the destination as it was: the folders made
// are removed, the staging folder too. Nothing is written through a link: the final names
// are only ever renamed over, and a link on the way is refused.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "packer/files/existing_files.h"
#include "packer/platform/interrupt_cleanup.h"

namespace quillspan::packer {

class StagedDestination {
 public:
  // Makes the missing levels of root, then the staging folder in it, named unlike any of
  // topNames (the first names of the catalogue's paths). Throws OutputError.
  StagedDestination(const std::filesystem::path& root, const std::vector<std::string>& topNames,
                    ExistingFiles existing);
  // Without Commit: removes the staging folder, and the levels of root it made.
  ~StagedDestination();
  StagedDestination(const StagedDestination&) = delete;
  StagedDestination& operator=(const StagedDestination&) = delete;

  // A catalogue folder, relative to root: checked in the destination, made in staging.
  void AddFolder(const std::filesystem::path& relative);
  // A file, relative to root, in a folder added before: checked in the destination;
  // returns where its body goes in staging, or nothing when an existing file there is
  // kept. The same path twice: the later body wins.
  std::optional<std::filesystem::path> AddFile(const std::filesystem::path& relative);
  // Moves every folder and file into the destination, replacing what is there; when one
  // move fails, undoes the others and throws OutputError.
  void Commit();

 private:
  // Where a replaced file is kept until the end: a second name or (where the file system
  // has no hard links) its only one.
  struct Placed {
    std::filesystem::path target;
    std::filesystem::path kept;  // empty: nothing was there
    bool keptAsLink = false;
    bool moved = false;  // the new file is at target
  };

  void CheckFolderPath(const std::filesystem::path& relative) const;
  // False when an existing file at relative is to be kept.
  bool CheckFileTarget(const std::filesystem::path& relative) const;
  void MakeFolderLevels(const std::filesystem::path& relative);
  void PlaceFile(const std::filesystem::path& relative);
  void UndoMoves();

  std::filesystem::path root_;
  ExistingFiles existing_;
  std::filesystem::path staging_;
  std::vector<std::filesystem::path> rootLevelsMade_;  // outermost first
  std::vector<std::filesystem::path> folders_;
  std::vector<std::filesystem::path> files_;
  std::set<std::filesystem::path> fileSet_;
  std::vector<std::filesystem::path> foldersMade_;  // in the destination, by Commit
  std::vector<Placed> placed_;
  // Declared last, run first: the moves are undone while the kept files are still there.
  PendingUndo removeRootLevels_;
  PendingUndo removeStaging_;
  PendingUndo undoMoves_;
};

}  // namespace quillspan::packer
