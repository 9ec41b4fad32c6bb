#pragma once
// The payload of a package made with --split: the first part of the zlib stream goes into
// the package file, the rest into side files NAME.001, NAME.002 ... (package/side_files.h),
// each of at most splitSize bytes. Every side file is written under a temporary name and
// takes its own only in Commit, once the whole set is written.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "package/side_files.h"
#include "packer/files/temporary_output.h"
#include "packer/platform/sha256.h"

namespace quillspan::packer {

class SplitOutput {
 public:
  // package: the package file, written up to DataStart; target: its final path, beside
  // which the side files go. Throws PackerError when splitSize leaves no room for the
  // payload in the package file.
  SplitOutput(TemporaryOutput& package, const std::filesystem::path& target,
              std::int64_t splitSize);
  ~SplitOutput();
  SplitOutput(const SplitOutput&) = delete;
  SplitOutput& operator=(const SplitOutput&) = delete;

  // The next bytes of the zlib stream. Throws PackerError past kMaxSideFiles.
  void Write(std::string_view compressed);
  // After the stream: the padding and the side-file table, up to the trailer.
  std::string Table();
  // Puts every side file in its place. The package file is committed after it.
  void Commit();
  std::size_t SideFileCount() const { return records_.size(); }
  std::int64_t SideFileBytes() const {
    std::int64_t total = 0;
    for (const SideFileRecord& record : records_) total += record.Size;
    return total;
  }

 private:
  void CloseSideFile();

  TemporaryOutput& package_;
  std::filesystem::path target_;
  std::int64_t splitSize_;
  std::int64_t firstPartRoom_;  // stream bytes the package file takes
  std::int64_t firstPart_ = 0;
  std::vector<std::unique_ptr<TemporaryOutput>> sideFiles_;
  std::vector<SideFileRecord> records_;
  std::unique_ptr<Sha256> hash_;  // of the side file being written
};

}  // namespace quillspan::packer
