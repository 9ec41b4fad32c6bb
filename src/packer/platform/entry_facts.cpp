#include "packer/platform/entry_facts.h"

#ifdef _WIN32
#include <windows.h>

#include "win/handle.h"
#else
#include <sys/stat.h>
#endif

namespace quillspan::packer {

#ifdef _WIN32

EntryFacts LookAtEntry(const std::filesystem::path& path) {
  EntryFacts facts;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return facts;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    facts.kind = EntryKind::Link;
    return facts;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    facts.kind = EntryKind::Folder;
    return facts;
  }
  // The file ID needs an open handle; the same open as InputFile's, so that what is seen
  // here is what pack compares.
  win::UniqueFile file(CreateFileW(
      path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!file || !GetFileInformationByHandle(file.get(), &info)) return facts;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    facts.kind = EntryKind::Link;
    return facts;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      GetFileType(file.get()) != FILE_TYPE_DISK) {
    facts.kind = EntryKind::Other;
    return facts;
  }
  facts.kind = EntryKind::File;
  facts.identity.volume = info.dwVolumeSerialNumber;
  facts.identity.file = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  facts.identity.size =
      static_cast<std::int64_t>((std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  // FILETIME counts 100 ns from 1601; whole seconds from 1970, rounded down.
  constexpr std::int64_t kUnixEpoch = 116444736000000000;
  constexpr std::int64_t kTicksPerSecond = 10000000;
  const auto ticks = static_cast<std::int64_t>(
      (std::uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) |
      info.ftLastWriteTime.dwLowDateTime);
  const std::int64_t since = ticks - kUnixEpoch;
  facts.modified = since >= 0 ? since / kTicksPerSecond : -((-since - 1) / kTicksPerSecond) - 1;
  return facts;
}

#else

EntryFacts LookAtEntry(const std::filesystem::path& path) {
  EntryFacts facts;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return facts;
  if (S_ISLNK(st.st_mode)) {
    facts.kind = EntryKind::Link;
  } else if (S_ISDIR(st.st_mode)) {
    facts.kind = EntryKind::Folder;
  } else if (!S_ISREG(st.st_mode)) {
    facts.kind = EntryKind::Other;
  } else {
    facts.kind = EntryKind::File;
    facts.identity.volume = static_cast<std::uint64_t>(st.st_dev);
    facts.identity.file = static_cast<std::uint64_t>(st.st_ino);
    facts.identity.size = static_cast<std::int64_t>(st.st_size);
    facts.modified = static_cast<std::int64_t>(st.st_mtime);
  }
  return facts;
}

#endif

}  // namespace quillspan::packer
