/*
 * Spreads one compressed stream over the package file and numbered side files, filling each before
 * the next is opened. Write takes the stream in pieces of any size; Table then closes the last
 * side file and returns the padding and the encoded table, and Commit comes last. hash_ is set
 * exactly while a side file is open, and records_ grows only when one is closed, so the side-file
 * count and bytes are complete only after Table.
 */
#include "packer/pack/split_output.h"

#include <algorithm>

#include "package/format.h"
#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"
#include "packer/platform/utf8_path.h"

namespace quillspan::packer {

SplitOutput::SplitOutput(TemporaryOutput& package, const std::filesystem::path& target,
                         std::int64_t splitSize)
    : package_(package), target_(target), splitSize_(splitSize) {
  // The table may take room for every side file there could be: the package file stays
  // within splitSize whatever comes.
  firstPartRoom_ = splitSize - package.Size() - kMaxSideTableBytes -
                   static_cast<std::int64_t>(kTrailerSize);
  if (firstPartRoom_ <= 0) {
    throw InputError(Format(
        Translate("--split %s leaves no room for compressed data in \"%s\", whose extractor and "
                  "catalogue take %s bytes; give a larger size"),
        splitSize, Utf8FromPath(target), package.Size()));
  }
}

SplitOutput::~SplitOutput() = default;

void SplitOutput::Write(std::string_view compressed) {
  // With room for 100 more bytes and a piece of 250, 100 go into the package file and the other
  // 150 fall through to the side files.
  if (firstPart_ < firstPartRoom_) {
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(firstPartRoom_ - firstPart_, std::int64_t(compressed.size())));
    package_.Write(compressed.substr(0, n));
    firstPart_ += static_cast<std::int64_t>(n);
    compressed.remove_prefix(n);
  }
  while (!compressed.empty()) {
    // A full side file is closed only when more bytes arrive, so a stream that ends exactly at
    // splitSize_ leaves no empty file after it. Testing hash_ first keeps back() from being called
    // while sideFiles_ is empty.
    if (!hash_ || sideFiles_.back()->Size() == splitSize_) {
      if (hash_) CloseSideFile();
      if (sideFiles_.size() == kMaxSideFiles) {
        throw InputError(Format(
            Translate("the package would need more than %s side files of %s bytes; give "
                      "--split a larger size"),
            kMaxSideFiles, splitSize_));
      }
      const std::filesystem::path path = PathFromUtf8(SideFilePath<char>(
          Utf8FromPath(target_), sideFiles_.size() + 1));
      sideFiles_.push_back(std::make_unique<TemporaryOutput>(path, /*executable=*/false));
      hash_ = std::make_unique<Sha256>();
    }
    TemporaryOutput& side = *sideFiles_.back();
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(splitSize_ - side.Size(), std::int64_t(compressed.size())));
    side.Write(compressed.substr(0, n));
    hash_->Update(compressed.data(), n);
    compressed.remove_prefix(n);
  }
}

void SplitOutput::CloseSideFile() {
  SideFileRecord record;
  record.Size = sideFiles_.back()->Size();
  const auto digest = hash_->Finish();
  std::copy(digest.begin(), digest.end(), record.Sha256.begin());
  records_.push_back(record);
  hash_.reset();
}

std::string SplitOutput::Table() {
  if (hash_) CloseSideFile();
  // Counts the table and trailer still to come, so that the padding placed ahead of them makes the
  // finished file end on a multiple of kPackageAlignment.
  const std::int64_t unpadded = package_.Size() +
                                static_cast<std::int64_t>(records_.size() * kSideRecordSize +
                                                          kSideTableTail + kTrailerSize);
  // Were the alignment 8, an unpadded size of 21 would get 3 zero bytes; for 24 the outer
  // remainder turns 8 into 0.
  std::string out(static_cast<std::size_t>((kPackageAlignment - unpadded % kPackageAlignment) %
                                           kPackageAlignment),
                  '\0');
  return out + EncodeSideFileTable(firstPart_, records_);
}

void SplitOutput::Commit() {
  for (const auto& side : sideFiles_) side->Commit();
}

}  // namespace quillspan::packer
