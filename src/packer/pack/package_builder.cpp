#include "packer/pack/package_builder.h"

#include <algorithm>

#include "package/format.h"
#include "packer/pack/body_reading.h"
#include "packer/pack/parallel_deflater.h"
#include "packer/pack/size_limits.h"
#include "packer/pack/split_output.h"

namespace quillspan::packer {

std::string EncodeCatalogue(const ScannedTree& tree) {
  return EncodeCatalogue(tree, FormatVersionFor(tree.totalBytes));
}

std::string EncodeCatalogue(const ScannedTree& tree, std::uint8_t version) {
  std::string records;
  for (std::size_t i = 0; i < tree.folders.size(); ++i) {
    const ScannedFolder& folder = tree.folders[i];
    if (i > 0) records += EncodeFolderRecord(folder.path);
    for (const ScannedFile& file : folder.files) {
      records += EncodeFileRecord(file.name, file.size, file.age, version);
    }
  }
  return records;
}

StoredHeader MakeHeader(const ScannedTree& tree, const PackageTexts& texts, std::size_t stubSize,
                        std::size_t catalogueSize) {
  CheckTotalOfBodies(tree.totalBytes);
  StoredHeader header;
  header.FormatVersion = texts.split ? kSplitVersion : FormatVersionFor(tree.totalBytes);
  header.WaitForProgram = texts.wait ? 1 : 0;
  header.RequiredBytes = tree.totalBytes;
  header.Program = texts.program;
  header.DefaultFolder = texts.defaultFolder;
  header.Title = texts.title;
  const std::int64_t dataStart =
      static_cast<std::int64_t>(stubSize + EncodeHeader(header).size() + catalogueSize);
  // DataStart stays an i32 in every version.
  CheckPackageSize(dataStart + static_cast<std::int64_t>(kTrailerSize),
                   std::min(texts.sizeLimit, kMaxPackageSize));
  header.DataStart = static_cast<std::int32_t>(dataStart);
  return header;
}

void WritePackage(const ScannedTree& tree, const PackageTexts& texts, std::string_view stub,
                  int level, unsigned threads, TemporaryOutput& out,
                  const std::function<void(std::int64_t)>& onBodyBytes,
                  std::unique_ptr<SplitOutput>* split) {
  {
    // Let go of before the bodies: with many files it is as large as the tree.
    const std::string catalogue = EncodeCatalogue(
        tree, texts.split ? kSplitVersion : FormatVersionFor(tree.totalBytes));
    const StoredHeader header = MakeHeader(tree, texts, stub.size(), catalogue.size());
    out.Write(stub);
    out.Write(EncodeHeader(header));
    out.Write(catalogue);
  }
  if (texts.split) *split = std::make_unique<SplitOutput>(out, texts.splitTarget, texts.split);
  SplitOutput* const parts = texts.split ? split->get() : nullptr;

  {
    ParallelDeflater deflater(level, threads, [&](std::string_view compressed) {
      if (parts) return parts->Write(compressed);
      out.Write(compressed);
      CheckPackageSize(out.Size() + static_cast<std::int64_t>(kTrailerSize), texts.sizeLimit);
    });
    BodyReading bodies(tree, threads == 0 ? DefaultThreadCount() : threads);
    for (std::string_view piece = bodies.Next(); !piece.empty(); piece = bodies.Next()) {
      deflater.Write(piece.data(), piece.size());
      if (onBodyBytes) onBodyBytes(static_cast<std::int64_t>(piece.size()));
    }
    deflater.Finish();
  }
  std::string tail = parts ? parts->Table() : std::string();
  // Zero bytes between the zlib stream and the trailer make the package a multiple of 8
  // bytes long: a signing tool then adds its certificate table right behind the trailer,
  // with no padding of its own that a reader would have to tell from the trailer's bytes.
  const std::int64_t unpadded =
      out.Size() + static_cast<std::int64_t>(tail.size() + kTrailerSize);
  tail.append(static_cast<std::size_t>((kPackageAlignment - unpadded % kPackageAlignment) %
                                       kPackageAlignment),
              '\0');
  AppendInt32(tail, static_cast<std::int32_t>(stub.size()));
  CheckPackageSize(out.Size() + static_cast<std::int64_t>(tail.size()), texts.sizeLimit);
  out.Write(tail);
}

}  // namespace quillspan::packer
