#include "packer/pack/package_builder.h"

#include <algorithm>
#include <vector>

#include "package/format.h"
#include "packer/pack/parallel_deflater.h"
#include "packer/pack/size_limits.h"
#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"
#include "packer/platform/input_file.h"

namespace quillspan::packer {
namespace {

constexpr std::size_t kReadSize = 1 << 18;

[[noreturn]] void Changed(const ScannedFile& file) {
  throw InputError(
      Format(Translate("the file \"%s\" changed while it was being packed"), file.shownPath));
}

void DeflateFile(const ScannedFile& file, ParallelDeflater& deflater,
                 const std::function<void(std::int64_t)>& onBodyBytes) {
  // Opened once, link not followed, and it must be the very file the scan saw, of the size
  // the catalogue already holds: one swapped in since (by a link to something else, say)
  // is never packed under its name.
  auto in = InputFile::Open(file.source);
  if (!in || in->Identity() != file.identity) Changed(file);
  std::vector<char> buffer(kReadSize);
  std::int64_t total = 0;
  for (;;) {
    const auto got = in->Read(buffer.data(), buffer.size());
    if (!got) {
      throw InputError(Format(Translate("the file \"%s\" cannot be read"), file.shownPath));
    }
    if (*got == 0) break;
    total += static_cast<std::int64_t>(*got);
    // The catalogue already holds the size; a body of any other length would shift
    // every body after it.
    if (total > file.size) break;
    deflater.Write(buffer.data(), *got);
    if (onBodyBytes) onBodyBytes(static_cast<std::int64_t>(*got));
  }
  if (total != file.size) Changed(file);
}

}  // namespace

std::string EncodeCatalogue(const ScannedTree& tree) {
  const std::uint8_t version = FormatVersionFor(tree.totalBytes);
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
  header.FormatVersion = FormatVersionFor(tree.totalBytes);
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
                  const std::function<void(std::int64_t)>& onBodyBytes) {
  const std::string catalogue = EncodeCatalogue(tree);
  const StoredHeader header = MakeHeader(tree, texts, stub.size(), catalogue.size());
  out.Write(stub);
  out.Write(EncodeHeader(header));
  out.Write(catalogue);

  {
    ParallelDeflater deflater(level, threads, [&](std::string_view compressed) {
      out.Write(compressed);
      CheckPackageSize(out.Size() + static_cast<std::int64_t>(kTrailerSize), texts.sizeLimit);
    });
    for (const ScannedFolder& folder : tree.folders) {
      for (const ScannedFile& file : folder.files) DeflateFile(file, deflater, onBodyBytes);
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
  CheckPackageSize(out.Size() + static_cast<std::int64_t>(tail.size()), texts.sizeLimit);
  out.Write(tail);
}

}  // namespace quillspan::packer
