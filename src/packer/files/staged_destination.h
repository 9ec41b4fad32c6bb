#pragma once
// The destination of `extract`, changed all at once or not at all. The bodies are written
// into a staging folder inside the destination (so on its file system, where a rename moves
// a file in one step), and moved into place only after the package's end check: a folder of
// the package that the destination lacks goes in whole, with one rename; a file of a folder
// that is there goes in by itself. Each existing file a move replaces is kept under a second
// name in the staging folder until the last move is done, so a failure halfway puts every one
// of them back. A failure or an interrupt before the moves leaves the destination as it was:
// the folders made are removed, the staging folder too; once the moves have begun, they are
// finished (or undone on a failure) before a signal is acted on.
//
// Nothing is written through a link: every level below the destination is opened from the
// one above it without following links and held while it is used (FolderHandle), so a
// folder swapped for a link during the run is never entered; it is refused, naming it.
// A folder inside the destination on another file system (a mount point) gets its own
// staging folder, on that file system.
//
// What the run needs of each name is kept compactly: one arena of names, and records that
// refer to their folder by number, so memory grows with the bytes of the names alone.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "packer/files/body_pool.h"
#include "packer/files/existing_files.h"
#include "packer/platform/folder_handle.h"
#include "packer/platform/interrupt_cleanup.h"

namespace quillspan::packer {

class StagedDestination {
 public:
  // Nothing is done on disk until Open: the names are taken first, so that the package's
  // checks can judge them all before anything is created.
  StagedDestination(const std::filesystem::path& root, ExistingFiles existing);
  // Without Commit: removes the staging folders, and the levels of root it made.
  ~StagedDestination();
  StagedDestination(const StagedDestination&) = delete;
  StagedDestination& operator=(const StagedDestination&) = delete;

  // Room for this many files and bytes of their names, so the records do not grow by steps.
  void Reserve(std::size_t files, std::size_t nameBytes);
  // A catalogue folder, its levels separated by '\' or '/', relative to root (empty: root
  // itself). Returns its number for AddFile.
  std::uint32_t AddFolder(std::string_view relative);
  // A file of a folder added before. Files are numbered in the order they are added, from 0.
  void AddFile(std::uint32_t folder, std::string_view name);

  // Makes the missing levels of root, removes the staging folders that runs which are gone
  // left there (saying so on stderr), then makes its own, named unlike any of topNames (the
  // first names of the catalogue's paths); then looks at each folder and file in the
  // destination and makes the folders in staging. Throws OutputError.
  void Open(const std::vector<std::string>& topNames);
  // After Open: an existing file that is to be kept (--skip-existing), whose body is not
  // written.
  bool IsKept(std::uint32_t file) const { return files_[file].state == kSkip; }

  // The body of file number `file` (one AddFile said true for), into staging.
  void BeginBody(std::uint32_t file);
  void WriteBody(std::string_view bytes);
  // False when the time could not be set (the file is written all the same).
  bool EndBody(std::int64_t modifiedUnixSeconds);
  // A small body whole, written by another thread (see BodyPool); its failure is thrown by
  // a later call or by Commit. modified: nothing when the time is unknown (a warning).
  void WriteWholeBody(std::uint32_t file, std::string bytes,
                      std::optional<std::int64_t> modifiedUnixSeconds);

  // The file's path in the package, and as the user knows it: below root.
  std::filesystem::path InPackage(std::uint32_t file) const;
  std::filesystem::path Shown(std::uint32_t file) const { return root_ / InPackage(file); }

  // Moves every new folder and file into the destination, replacing what is there; when
  // one move fails, undoes the others and throws OutputError.
  void Commit();

 private:
  enum class Place : std::uint8_t { Existing, New, TopNew };
  struct Node {  // a folder level
    std::uint32_t parent;
    std::uint32_t name;  // offset in names_
    std::uint16_t nameLength;
    Place place;
    bool moved = false;  // a TopNew folder, in the destination
    std::uint32_t area = 0;
    std::uint64_t device = 0;  // Existing ones
  };
  enum FileState : std::uint8_t {
    kInNewFolder,  // goes in with its folder
    kNew,          // nothing was there when looked at
    kReplace,      // an existing file to replace
    kSkip,         // an existing file kept
  };
  enum FileFlag : std::uint8_t { kKeptAsLink = 1, kKeptByMove = 2, kMoved = 4 };
  struct File {
    std::uint32_t node;
    std::uint32_t name;
    std::uint16_t nameLength;
    FileState state;
    std::uint8_t flags = 0;
  };
  // The levels open along one path from a base folder: the path to the next folder asked
  // for shares its start with the last, so each level is opened once per visit.
  class LevelChain {
   public:
    LevelChain(const StagedDestination& owner, std::uint32_t base, FolderHandle* baseHandle,
               bool destination);
    // nullptr with found/error set when a level cannot be opened.
    const FolderHandle* Get(std::uint32_t node, std::uint32_t& failedAt, EntryKind& found,
                            std::error_code& error);
    void Clear();
    // Whether each level held is still at its name; otherwise the first that is not.
    bool StillInPlace(std::uint32_t& moved) const;

   private:
    const StagedDestination& owner_;
    std::uint32_t base_;
    FolderHandle* baseHandle_;
    bool destination_;
    std::vector<std::pair<std::uint32_t, FolderHandle>> open_;
    std::vector<std::uint32_t> path_;
  };
  // A staging folder, in the destination's root or in a folder on another file system.
  struct Area {
    std::uint32_t anchor;  // the destination's folder it lies in
    FolderHandle anchorHandle;
    std::string name;
    FolderHandle files, kept;
    NewFile lock;
    std::unique_ptr<LevelChain> staged;
  };

  std::string_view NameOf(std::uint32_t offset, std::uint16_t length) const {
    return std::string_view(names_).substr(offset, length);
  }
  std::string_view NodeName(const Node& n) const { return NameOf(n.name, n.nameLength); }
  std::filesystem::path ShownFolder(std::uint32_t node) const;  // relative to root
  std::filesystem::path Below(std::uint32_t node) const;        // the user's path of it
  std::uint32_t AddLevel(std::uint32_t parent, std::string_view name);
  void PlaceLevel(std::uint32_t node);
  void LookAtFile(std::uint32_t file);
  void MakeArea(std::uint32_t anchor, const std::vector<std::string>& avoid);
  void RemoveLeftovers(const FolderHandle& folder, std::uint32_t node);
  const FolderHandle& Destination(std::uint32_t node);
  const FolderHandle& Staged(std::uint32_t node) { return StagedIn(nullptr, node); }
  // chains: one per area, of the thread asking; nullptr: the command's own.
  const FolderHandle& StagedIn(std::vector<std::unique_ptr<LevelChain>>* chains,
                               std::uint32_t node);
  void WriteInWorker(unsigned worker, std::uint32_t file, const std::string& bytes,
                     std::int64_t modified);
  void FlushBody();
  void PlaceFile(std::uint32_t index);
  void PlaceFolder(std::uint32_t index);
  void CheckLevelsStayed();
  void UndoMoves();
  // byOwner: on the command's own thread, which may close what it holds (an interrupt's
  // undo runs on another and touches only what it alone uses).
  void RemoveStaging(bool byOwner);
  void CloseLevels();

  std::filesystem::path root_;
  ExistingFiles existing_;
  FolderHandle rootHandle_;
  std::vector<std::filesystem::path> rootLevelsMade_;  // outermost first
  std::string names_;
  std::vector<Node> nodes_;
  std::unordered_map<std::string, std::uint32_t> nodeKeys_;
  std::vector<File> files_;
  std::deque<Area> areas_;  // LevelChain holds their handles by address
  std::unique_ptr<LevelChain> destination_;
  NewFile body_;
  std::uint32_t bodyFile_ = 0;
  std::string bodyBuffer_;
  std::size_t leftoversRemoved_ = 0;
  std::vector<std::vector<std::unique_ptr<LevelChain>>> workerChains_;  // [worker][area]
  std::unique_ptr<BodyPool> pool_;
  // Declared last, run first: the moves are undone while the kept files are still there.
  PendingUndo removeRootLevels_;
  PendingUndo removeStaging_;
  PendingUndo undoMoves_;
};

}  // namespace quillspan::packer
