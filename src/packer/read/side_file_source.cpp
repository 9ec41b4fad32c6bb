#include "packer/read/side_file_source.h"

#include <algorithm>
#include <system_error>

#include "package/format.h"
#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"
#include "packer/platform/sha256.h"
#include "packer/platform/utf8_path.h"

namespace quillspan::packer {
namespace {

Digest Sha256Of(ByteSource& source) {
  Sha256 hash;
  std::vector<char> piece(1 << 16);
  while (const std::size_t n = source.Read(piece.data(), piece.size())) hash.Update(piece.data(), n);
  const auto bytes = hash.Finish();
  Digest digest;
  std::copy(bytes.begin(), bytes.end(), digest.begin());
  return digest;
}

// The package file and its side files, read as one payload.
class SpannedPayload final : public ByteSource {
 public:
  SpannedPayload(const std::filesystem::path& packagePath, std::int64_t dataStart,
                 const SideFileSet& set)
      : package_(packagePath),
        spanned_((package_.Seek(dataStart), package_), set.Table(),
                 [this, &set](std::size_t number) -> ByteSource& {
                   while (sides_.size() < number) {
                     sides_.push_back(std::make_unique<FileSource>(set.PathOf(sides_.size() + 1)));
                   }
                   return *sides_[number - 1];
                 }) {}
  std::int64_t Size() override { return spanned_.Size(); }
  std::int64_t Position() override { return spanned_.Position(); }
  void Seek(std::int64_t offset) override { spanned_.Seek(offset); }
  std::size_t Read(void* buffer, std::size_t count) override {
    return spanned_.Read(buffer, count);
  }

 private:
  FileSource package_;
  std::vector<std::unique_ptr<FileSource>> sides_;
  SpannedSource spanned_;
};

}  // namespace

SideFileSet::SideFileSet(ByteSource& package, const PackageHeader& header,
                         const std::filesystem::path& packagePath)
    : split_(HasSideFiles(header.FormatVersion)),
      dataStart_(header.DataStart),
      packagePath_(packagePath) {
  if (!split_) return;
  table_ = ReadSideFileTable(package, header);
}

std::filesystem::path SideFileSet::PathOf(std::size_t number) const {
  return PathFromUtf8(SideFilePath<char>(Utf8FromPath(packagePath_), number));
}

void SideFileSet::CheckAll() const {
  for (std::size_t number = 1; number <= table_.Files.size(); ++number) {
    const std::filesystem::path path = PathOf(number);
    const std::string shown = Utf8FromPath(path);
    std::unique_ptr<FileSource> file;
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) {
      try {
        file = std::make_unique<FileSource>(path);
      } catch (const PackerError&) {
      }
    }
    try {
      CheckSideFile(file.get(), number, table_.Files[number - 1], Sha256Of);
    } catch (const SideFileError& e) {
      switch (e.What()) {
        case SideFileError::Problem::Missing:
          throw DamagedPackageError(Format(
              Translate("the side file \"%s\" of the package is missing or cannot be read"),
              shown));
        case SideFileError::Problem::WrongSize:
          throw DamagedPackageError(
              Format(Translate("the side file \"%s\" has %s bytes, but the package records %s"),
                     shown, e.ActualSize(), table_.Files[number - 1].Size));
        case SideFileError::Problem::Altered:
          throw DamagedPackageError(Format(
              Translate("the side file \"%s\" does not hold the bytes the package records (its "
                        "SHA-256 differs)"),
              shown));
      }
    }
  }
}

std::unique_ptr<ByteSource> SideFileSet::OpenPayload(
    const std::filesystem::path& packagePath) const {
  return std::make_unique<SpannedPayload>(packagePath, dataStart_, *this);
}

}  // namespace quillspan::packer
