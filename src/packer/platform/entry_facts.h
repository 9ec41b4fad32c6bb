#pragma once
// What the folder scan learns of one entry, with one look at it and without following a
// link: what it is and, for a file, which file (input_file.h's identity, compared when
// pack opens it) and when it was last written.
#include <cstdint>
#include <filesystem>

#include "packer/platform/input_file.h"

namespace quillspan::packer {

enum class EntryKind {
  File,
  Folder,
  Link,        // a symbolic link, or on Windows any reparse point (a junction, say)
  Other,       // a device, a pipe, a socket
  Unreadable,  // gone since it was listed, or not to be looked at
};

struct EntryFacts {
  EntryKind kind = EntryKind::Unreadable;
  FileIdentity identity;      // a file's only
  std::int64_t modified = 0;  // a file's only: seconds since 1970-01-01 UTC
};

// On POSIX one lstat; on Windows the attributes, and for a file one open to read its file ID
// (so a file Windows will not open is Unreadable already here).
EntryFacts LookAtEntry(const std::filesystem::path& path);

}  // namespace quillspan::packer
