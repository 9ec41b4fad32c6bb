#include "packer/read/file_source.h"

#include "package/errors.h"
#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"
#include "packer/platform/system_reason.h"
#include "packer/platform/utf8_path.h"

namespace quillspan::packer {

FileSource::FileSource(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    throw InputError(Format(Translate("\"%s\" is a folder, not a package"), Utf8FromPath(path)));
  }
  file_.open(path, std::ios::binary);
  const std::error_code opening = LastErrnoError();
  const auto size = std::filesystem::file_size(path, error);
  if (!file_ || error) {
    throw InputError(Format(Translate("\"%s\" cannot be opened: %s"), Utf8FromPath(path),
                            ReasonText(error ? error : opening)));
  }
  size_ = static_cast<std::int64_t>(size);
}

void FileSource::Seek(std::int64_t offset) {
  if (offset < 0) throw ReadError(N_("a position before the start of the file"));
  file_.clear();  // a read that met the end leaves eofbit, which would block the seek
  if (!file_.seekg(offset)) throw ReadError(N_("the package cannot be positioned"));
  position_ = offset;
}

std::size_t FileSource::Read(void* buffer, std::size_t count) {
  if (position_ >= size_) return 0;
  file_.read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
  const auto got = static_cast<std::size_t>(file_.gcount());
  if (file_.bad()) throw ReadError(N_("the package cannot be read"));
  position_ += static_cast<std::int64_t>(got);
  return got;
}

}  // namespace quillspan::packer
