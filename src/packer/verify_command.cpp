#include <algorithm>
#include <cstdio>

#include "commands.h"
#include "package/errors.h"
#include "package/format.h"
#include "package/payload_walk.h"
#include "package_error_text.h"
#include "package/record_reader.h"
#include "package_reading.h"
#include "packer_error.h"
#include "progress_bar.h"
#include "utf8_path.h"

namespace quillspan::packer {
namespace {

std::string Number(std::int64_t value) { return std::to_string(value); }

// The walk's current file as the user sees it: its folder and name.
std::string ShownFile(const Catalogue& c, const PayloadWalk& walk, CodePage& codePage) {
  return Shown(codePage, c.Folders[walk.FolderIndex()] + walk.File().Name);
}

bool AllZero(ByteSource& source, std::int64_t from, std::int64_t to) {
  char bytes[kPackageAlignment];
  const auto count = static_cast<std::size_t>(to - from);
  source.Seek(from);
  if (RecordReader(source, TruncatedPackageError::Region::Trailer).ReadUpTo(bytes, count) != count) return false;
  return std::all_of(bytes, bytes + count, [](char c) { return c == 0; });
}

// Every body must come out whole, then the zlib stream must end (its Adler-32 checked)
// where the trailer begins, or before it with nothing but the packer's zero padding between.
void CheckPayload(OpenedPackage& package, CodePage& codePage) {
  const PackageHeader& h = package.header;
  const Catalogue& c = package.catalogue;
  std::int64_t total = 0;
  for (const FileList& files : c.Files) {
    for (std::size_t i = 0; i < files.Count(); ++i) total += files[i].Size;
  }

  package.source.Seek(h.DataStart);
  const std::int64_t trailer = h.TrailerStart;
  LimitedSource payload(package.source, trailer);
  PayloadWalk walk(payload, c);
  ProgressBar bar(total, "verificando");
  const auto advance = [&](const void*, std::size_t n) {
    bar.Advance(static_cast<std::int64_t>(n));
  };
  while (walk.NextFile()) {
    try {
      walk.WriteBody(advance);
    } catch (const PayloadCutOffError&) {
      throw DamagedPackageError("os dados comprimidos acabam antes do fim de \"" +
                                ShownFile(c, walk, codePage) + "\"");
    } catch (const ZlibError& e) {
      throw DamagedPackageError("dados comprimidos danificados em \"" +
                                ShownFile(c, walk, codePage) + "\" (" + PackageErrorText(e) + ")");
    }
  }
  try {
    walk.CheckEnd();
  } catch (const PayloadTooLongError&) {
    throw DamagedPackageError("os dados comprimidos têm mais bytes do que o catálogo diz");
  } catch (const ZlibError& e) {
    throw DamagedPackageError("dados comprimidos danificados no fim (" + PackageErrorText(e) + ")");
  } catch (const PayloadCutOffError&) {
    throw DamagedPackageError("os dados comprimidos acabam antes do seu fim");
  }
  const std::int64_t end = h.DataStart + walk.CompressedLength();
  if (end > trailer || trailer - end >= kPackageAlignment ||
      !AllZero(package.source, end, trailer)) {
    throw DamagedPackageError("os dados comprimidos terminam em " + Number(end) +
                              ", mas o marcador final começa em " + Number(trailer));
  }
  if (total != h.RequiredBytes) {
    throw DamagedPackageError("o espaço necessário diz " + Number(h.RequiredBytes) +
                              " bytes, mas os arquivos somam " + Number(total));
  }
}

}  // namespace

int RunVerify(const VerifyOptions& o) {
  CodePage codePage(o.codePage);
  const auto package = OpenPackage(PathFromUtf8(o.package));
  const PackageHeader& h = package->header;
  if (package->catalogueEnd != h.DataStart) {
    throw DamagedPackageError("o último registro do catálogo termina em " +
                              Number(package->catalogueEnd) + ", mas os dados começam em " +
                              Number(h.DataStart));
  }
  CheckCatalogueIsSafe(package->catalogue, codePage);
  CheckPayload(*package, codePage);

  std::size_t files = 0;
  for (const FileList& list : package->catalogue.Files) files += list.Count();
  std::printf("%s: ok, %zu arquivos, %zu pastas, %ld bytes\n", o.package.c_str(), files,
              package->catalogue.Folders.size() - 1, static_cast<long>(h.RequiredBytes));
  return 0;
}

}  // namespace quillspan::packer
