#pragma once
// What goes into a package: the folder's tree, checked and put in record order.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "packer/pack/exclude_patterns.h"
#include "packer/i18n/code_page.h"
#include "packer/platform/input_file.h"

namespace quillspan::packer {

// One of these a file, so it holds no more than the names: the paths are its folder's.
struct ScannedFile {
  std::string name;  // in the package's code page
  std::filesystem::path::string_type sourceName;  // as the system spells it
  FileIdentity identity;  // as the scan saw it
  std::int64_t size = 0;
  std::int32_t age = 0;  // local MS-DOS time
};

struct ScannedFolder {
  std::string path;  // relative, '\'-separated, code page; the root's is empty
  std::string shownPath;  // relative, UTF-8, '/'-separated: for messages
  std::filesystem::path source;
  std::vector<ScannedFile> files;  // by name
};

// Where the file is read from, and its relative path for messages.
std::filesystem::path SourcePath(const ScannedFolder& folder, const ScannedFile& file);
std::string ShownPath(const ScannedFolder& folder, const ScannedFile& file);

struct ScannedTree {
  // The root first, then every folder depth first, each before its sub-folders, siblings
  // by name: the order of the records and of the bodies. Names are ordered by their UTF-8
  // bytes (code point order), whatever the code page, so the order does not depend on
  // the machine's locale.
  std::vector<ScannedFolder> folders;
  std::int64_t totalBytes = 0;
  std::size_t fileCount = 0;
};

struct ScanOptions {
  ExcludePatterns exclude;                 // left out, with everything under a folder
  std::optional<std::int64_t> latestTime;  // later file times are stored as this one
};

// Looks at each entry once; on POSIX without opening it, as pack opens each file once to
// read it. Refuses, with PackerError naming the culprit: an unreadable folder or entry, a link,
// anything but files and folders, a name Windows does not accept, a name or folder path
// the code page cannot encode or that takes more than 255 bytes in it, two names of one
// folder that differ only in case.
ScannedTree ScanFolder(const std::filesystem::path& root, CodePage& codePage,
                       const ScanOptions& options = {});

}  // namespace quillspan::packer
