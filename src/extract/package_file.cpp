/*
 * Reads the package through one Windows file handle and turns failed calls into exceptions. The
 * kept position changes only after a seek or read has succeeded, so a throw leaves it as it was.
 */
#include "extract/package_file.h"

#include "package/errors.h"
#include "win/win_error.h"

namespace quillspan {

PackageFile::PackageFile(const std::wstring& path)
    : file_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr)) {
  if (!file_) win::ThrowLastError("CreateFileW");
}

std::int64_t PackageFile::Size() {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file_.get(), &size)) throw ReadError("the package size cannot be read");
  return size.QuadPart;
}

std::int64_t PackageFile::Position() { return position_; }

void PackageFile::Seek(std::int64_t offset) {
  LARGE_INTEGER target;
  target.QuadPart = offset;
  if (offset < 0 || !SetFilePointerEx(file_.get(), target, nullptr, FILE_BEGIN)) {
    throw ReadError("the package cannot be positioned");
  }
  position_ = offset;
}

std::size_t PackageFile::Read(void* buffer, std::size_t count) {
  DWORD got = 0;
  if (!ReadFile(file_.get(), buffer, static_cast<DWORD>(count), &got, nullptr)) {
    throw ReadError("the package cannot be read");
  }
  // Advances by what arrived, not by what was asked: at the end of the file ReadFile succeeds with
  // fewer bytes or 0.
  position_ += got;
  return got;
}

}  // namespace quillspan
