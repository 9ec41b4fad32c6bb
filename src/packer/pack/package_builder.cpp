#include "packer/pack/package_builder.h"

#include "package/format.h"
#include "packer/pack/body_reading.h"
#include "packer/pack/parallel_deflater.h"
#include "packer/pack/size_limits.h"

namespace quillspan::packer {

std::string EncodeCatalogue(const ScannedTree& tree) {
  std::string records;
  for (std::size_t i = 0; i < tree.folders.size(); ++i) {
    const ScannedFolder& folder = tree.folders[i];
    if (i > 0) records += EncodeFolderRecord(folder.path);
    for (const ScannedFile& file : folder.files) {
      records += EncodeFileRecord(file.name, static_cast<std::int32_t>(file.size), file.age);
    }
  }
  return records;
}

StoredHeader MakeHeader(const ScannedTree& tree, const PackageTexts& texts, std::size_t stubSize,
                        std::size_t catalogueSize) {
  CheckTotalOfBodies(tree.totalBytes);
  StoredHeader header;
  header.FormatVersion = kVersionWithWait;
  header.WaitForProgram = texts.wait ? 1 : 0;
  header.RequiredBytes = static_cast<std::int32_t>(tree.totalBytes);
  header.Program = texts.program;
  header.DefaultFolder = texts.defaultFolder;
  header.Title = texts.title;
  const std::int64_t dataStart =
      static_cast<std::int64_t>(stubSize + EncodeHeader(header).size() + catalogueSize);
  CheckPackageSize(dataStart + static_cast<std::int64_t>(kTrailerSize));
  header.DataStart = static_cast<std::int32_t>(dataStart);
  return header;
}

void WritePackage(const ScannedTree& tree, const PackageTexts& texts, std::string_view stub,
                  int level, unsigned threads, TemporaryOutput& out,
                  const std::function<void(std::int64_t)>& onBodyBytes) {
  {
    // Let go of before the bodies: with many files it is as large as the tree.
    const std::string catalogue = EncodeCatalogue(tree);
    const StoredHeader header = MakeHeader(tree, texts, stub.size(), catalogue.size());
    out.Write(stub);
    out.Write(EncodeHeader(header));
    out.Write(catalogue);
  }

  {
    ParallelDeflater deflater(level, threads, [&](std::string_view compressed) {
      out.Write(compressed);
      CheckPackageSize(out.Size() + static_cast<std::int64_t>(kTrailerSize));
    });
    BodyReading bodies(tree, threads == 0 ? DefaultThreadCount() : threads);
    for (std::string_view piece = bodies.Next(); !piece.empty(); piece = bodies.Next()) {
      deflater.Write(piece.data(), piece.size());
      if (onBodyBytes) onBodyBytes(static_cast<std::int64_t>(piece.size()));
    }
    deflater.Finish();
  }
  std::string tail;
  // Zero bytes between the zlib stream and the trailer make the package a multiple of 8
  // bytes long: a signing tool then adds its certificate table right behind the trailer,
  // with no padding of its own that a reader would have to tell from the trailer's bytes.
  const std::int64_t unpadded = out.Size() + static_cast<std::int64_t>(kTrailerSize);
  tail.append(static_cast<std::size_t>((kPackageAlignment - unpadded % kPackageAlignment) %
                                       kPackageAlignment),
              '\0');
  AppendInt32(tail, static_cast<std::int32_t>(stub.size()));
  CheckPackageSize(out.Size() + static_cast<std::int64_t>(tail.size()));
  out.Write(tail);
}

}  // namespace quillspan::packer
