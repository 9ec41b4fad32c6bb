/*
 * Asks about the path itself, not what it points to, and answers false when the attributes cannot
 * be read, as for a missing path.
 */
#include "packer/platform/link_check.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace quillspan::packer {

#ifdef _WIN32
bool IsLink(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}
#else
bool IsLink(const std::filesystem::path& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}
#endif

}  // namespace quillspan::packer
