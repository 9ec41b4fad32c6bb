/*
 * Names and locks a run's staging folder, and sweeps away those of runs that have ended. The sweep
 * goes by the prefix, then asks the lock file whether the owner lives; only without that file does
 * it fall back on the process number in the name.
 */
#include "packer/files/staging_leftovers.h"

#ifdef _WIN32
#include <windows.h>

#include "win/handle.h"
#else
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <cstdlib>

namespace quillspan::packer {
namespace {

constexpr std::string_view kPrefix = ".quillspan-extract-";
constexpr std::string_view kLock = "lock";

unsigned long ThisProcess() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(getpid());
#endif
}

// Only for a folder without its lock file: one whose run was stopped between making it and
// locking it, or one being made right now by a run that is alive.
bool ProcessIsGone(unsigned long process) {
  // Text without a number parses to 0, which kill would take as the caller's own process group.
  if (process == 0 || process == ThisProcess()) return false;
#ifdef _WIN32
  win::UniqueKernelHandle handle(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(process)));
  // Other errors, such as access denied, leave the process counted as alive.
  if (!handle) return GetLastError() == ERROR_INVALID_PARAMETER;
  return WaitForSingleObject(handle.get(), 0) == WAIT_OBJECT_0;
#else
  // Signal 0 only probes; EPERM means the process exists, so its folder stays.
  return kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
#endif
}

}  // namespace

std::string StagingFolderName(int attempt) {
  return std::string(kPrefix) + std::to_string(ThisProcess()) + "-" + std::to_string(attempt);
}

bool LockStagingFolder(const FolderHandle& staging, NewFile& lock) {
  return staging.TryLock(kLock, /*create=*/true, lock);
}

std::size_t RemoveStagingLeftovers(const FolderHandle& folder) {
  std::size_t removed = 0;
  for (const std::string& name : folder.NamesStartingWith(kPrefix)) {
    FolderHandle staging;
    EntryKind found;
    if (folder.OpenChild(name, staging, found, /*holdAgainstRename=*/false)) continue;
    bool gone = false;
    if (staging.Look(kLock).kind == EntryKind::Missing) {
      // Parsing stops at the dash: ".quillspan-extract-4120-0" gives 4120.
      gone = ProcessIsGone(std::strtoul(name.c_str() + kPrefix.size(), nullptr, 10));
    } else {
      NewFile lock;
      gone = staging.TryLock(kLock, /*create=*/false, lock);
    }
    staging.Close();
    if (!gone) continue;
    folder.RemoveTree(name);
    // Looked up again, so a folder that could not be removed is not counted.
    if (folder.Look(name).kind == EntryKind::Missing) ++removed;
  }
  return removed;
}

}  // namespace quillspan::packer
