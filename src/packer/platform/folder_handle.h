#pragma once
// A folder held open, and what is done relative to it: look at a name, make a folder, create
// a file, move, link and remove, one level at a time and never through a link. A path is
// looked up anew by each call that takes one; another program can swap a folder on it for a
// link in between. A folder held open stays the folder it was.
//
// POSIX: a directory descriptor and the *at calls (openat with O_NOFOLLOW, mkdirat,
// renameat2, linkat, unlinkat, futimens). Windows, which has no such calls in Win32: a handle
// opened with FILE_FLAG_OPEN_REPARSE_POINT, checked to be a plain folder and held without
// delete sharing, so nobody can rename or remove it while its path is used.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace quillspan::packer {

enum class EntryKind { Missing, Folder, File, Link, Other };

struct EntryLook {
  EntryKind kind = EntryKind::Missing;
  std::uint64_t device = 0;  // the file system it lives on (0 on Windows)
  std::uint64_t inode = 0;   // with device, which file it is (0 on Windows)
  std::error_code error;     // set when the name could not be looked at
};

// A name is taken (a move that may not replace, a file created anew).
bool IsAlreadyThere(const std::error_code& error);

class NewFile;

class FolderHandle {
 public:
  FolderHandle();
  ~FolderHandle();
  FolderHandle(FolderHandle&&) noexcept;
  FolderHandle& operator=(FolderHandle&&) noexcept;

  // The folder at path, following a link there: the destination as the user named it may
  // be one.
  static std::error_code OpenPath(const std::filesystem::path& path, FolderHandle& out);

  explicit operator bool() const;
  void Close();
  // For an interrupt's undo, on its own thread while the command's may still use it:
  // Windows removes no folder held open. The member stays as it is: the process ends next.
  void CloseForUndo() const;
  std::uint64_t Device() const;
  // Whether name in this folder is still the folder held by level. Always so on Windows,
  // where a level held cannot be renamed.
  bool StillHolds(std::string_view name, const FolderHandle& level) const;

  // Not followed: a link there is reported as one.
  EntryLook Look(std::string_view name) const;
  // The folder name in this one, never through a link. holdAgainstRename: on Windows,
  // nobody may rename or delete it while it is held (our own staged folders, which we
  // move, are opened without).
  std::error_code OpenChild(std::string_view name, FolderHandle& out, EntryKind& found,
                            bool holdAgainstRename = true) const;
  std::error_code MakeFolder(std::string_view name) const;
  std::error_code MakeFile(std::string_view name, NewFile& out) const;
  std::error_code RemoveFile(std::string_view name) const;
  std::error_code RemoveEmptyFolder(std::string_view name) const;
  // Removes name and everything in it, links as links; what cannot be removed stays.
  void RemoveTree(std::string_view name) const;
  // The names in this folder that begin with prefix.
  std::vector<std::string> NamesStartingWith(std::string_view prefix) const;

  // Locks against every other process: true when this process holds the file name's lock,
  // which lasts while out lives. A lock a dead process held is free again.
  bool TryLock(std::string_view name, bool create, NewFile& out) const;

 private:
  friend std::error_code MoveEntry(const FolderHandle&, std::string_view, const FolderHandle&,
                                   std::string_view, bool);
  friend std::error_code LinkFile(const FolderHandle&, std::string_view, const FolderHandle&,
                                  std::string_view);
  struct State;
#ifndef _WIN32
  std::error_code Adopt(int fd);
#endif
  std::unique_ptr<State> state_;
};

// Renames from/fromName to to/toName. replace: an entry there is replaced in the same
// step; otherwise the move fails (IsAlreadyThere) and nothing changes.
std::error_code MoveEntry(const FolderHandle& from, std::string_view fromName,
                          const FolderHandle& to, std::string_view toName, bool replace);
// A second name (hard link) for the file from/fromName; a link there gets a second name
// itself, never what it leads to.
std::error_code LinkFile(const FolderHandle& from, std::string_view fromName,
                         const FolderHandle& to, std::string_view toName);

// A file being written, closed by its destructor.
class NewFile {
 public:
  NewFile();
  ~NewFile();
  NewFile(NewFile&&) noexcept;
  NewFile& operator=(NewFile&&) noexcept;

  explicit operator bool() const;
  std::error_code Write(std::string_view bytes);
  // The modification time, from seconds since 1970 (UTC); the access time stays.
  std::error_code SetModified(std::int64_t unixSeconds);
  std::error_code Close();
  void CloseForUndo() const;  // as FolderHandle's

 private:
  friend class FolderHandle;
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quillspan::packer
