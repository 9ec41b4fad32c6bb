#pragma once
// The staging folders of extract, and what a run that was killed leaves of them. Each run
// holds a lock on a file in its staging folder for as long as it lives; the system lets go
// of it when the process ends, however it ends, so a folder whose lock is free belongs to
// a run that is gone, whatever process now has the number in its name.
#include <cstddef>
#include <string>

#include "packer/platform/folder_handle.h"

namespace quillspan::packer {

// ".quillspan-extract-PROCESS-ATTEMPT".
std::string StagingFolderName(int attempt);

// Takes the lock of a staging folder just made; lock holds it.
bool LockStagingFolder(const FolderHandle& staging, NewFile& lock);

// Removes the staging folders in folder whose run is gone; returns how many.
std::size_t RemoveStagingLeftovers(const FolderHandle& folder);

}  // namespace quillspan::packer
