#include <algorithm>
#include <cstdio>

#include "commands.h"
#include "package/decompression_stream.h"
#include "package/errors.h"
#include "package/format.h"
#include "package/record_reader.h"
#include "package_reading.h"
#include "packer_error.h"
#include "progress_bar.h"
#include "utf8_path.h"

namespace quillspan::packer {
namespace {

std::string Number(std::int64_t value) { return std::to_string(value); }

bool AllZero(ByteSource& source, std::int64_t from, std::int64_t to) {
  char bytes[kPackageAlignment];
  const auto count = static_cast<std::size_t>(to - from);
  source.Seek(from);
  if (RecordReader(source, "enchimento").ReadUpTo(bytes, count) != count) return false;
  return std::all_of(bytes, bytes + count, [](char c) { return c == 0; });
}

// Every body must come out whole, then the zlib stream must end (its Adler-32 checked)
// where the trailer begins, or before it with nothing but the packer's zero padding between.
void CheckPayload(OpenedPackage& package, CodePage& codePage) {
  const PackageHeader& h = package.header;
  const Catalogue& c = package.catalogue;
  std::int64_t total = 0;
  for (const TZDataList& files : c.FileLists) {
    for (std::size_t i = 0; i < files.Count(); ++i) total += files[i].Size;
  }

  package.source.Seek(h.DataStart);
  const std::int64_t trailer = h.TrailerStart;
  LimitedSource payload(package.source, trailer);
  TDecompressionStream stream(payload);
  ProgressBar bar(total, "verificando");
  for (std::size_t folder = 0; folder < c.FileLists.size(); ++folder) {
    const TZDataList& files = c.FileLists[folder];
    for (std::size_t i = 0; i < files.Count(); ++i) {
      const std::string shown = Shown(codePage, c.FolderList[folder] + files[i].Name);
      try {
        CopyBody(stream, files[i].Size,
                 [&](const void*, std::size_t n) { bar.Advance(static_cast<std::int64_t>(n)); });
      } catch (const EOutOfBuffer&) {
        throw EPackerError("os dados comprimidos acabam antes do fim de \"" + shown + "\"");
      } catch (const EDecompression& e) {
        throw EPackerError("dados comprimidos danificados em \"" + shown + "\" (" + e.what() + ")");
      }
    }
  }
  char extra;
  try {
    if (stream.Read(&extra, 1) != 0) {
      throw EPackerError("os dados comprimidos têm mais bytes do que o catálogo diz");
    }
  } catch (const EDecompression& e) {
    throw EPackerError(std::string("dados comprimidos danificados no fim (") + e.what() + ")");
  }
  if (!stream.Finished()) throw EPackerError("os dados comprimidos acabam antes do seu fim");
  const std::int64_t end = h.DataStart + stream.CompressedBytesUsed();
  if (end > trailer || trailer - end >= kPackageAlignment ||
      !AllZero(package.source, end, trailer)) {
    throw EPackerError("os dados comprimidos terminam em " + Number(end) +
                       ", mas o marcador final começa em " + Number(trailer));
  }
  if (total != h.RequiredBytes) {
    throw EPackerError("o espaço necessário diz " + Number(h.RequiredBytes) +
                       " bytes, mas os arquivos somam " + Number(total));
  }
}

}  // namespace

int RunVerify(const VerifyOptions& o) {
  CodePage codePage(o.codePage);
  const auto package = OpenPackage(PathFromUtf8(o.package));
  const PackageHeader& h = package->header;
  if (package->catalogueEnd != h.DataStart) {
    throw EPackerError("o último registro do catálogo termina em " + Number(package->catalogueEnd) +
                       ", mas os dados começam em " + Number(h.DataStart));
  }
  CheckCatalogueIsSafe(package->catalogue, codePage);
  CheckPayload(*package, codePage);

  std::size_t files = 0;
  for (const TZDataList& list : package->catalogue.FileLists) files += list.Count();
  std::printf("%s: ok, %zu arquivos, %zu pastas, %ld bytes\n", o.package.c_str(), files,
              package->catalogue.FolderList.size() - 1, static_cast<long>(h.RequiredBytes));
  return 0;
}

}  // namespace quillspan::packer
