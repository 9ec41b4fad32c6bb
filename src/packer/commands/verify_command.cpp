#include <algorithm>
#include <cstdio>

#include "package/errors.h"
#include "package/format.h"
#include "package/payload_walk.h"
#include "package/record_reader.h"
#include "packer/commands/commands.h"
#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"
#include "packer/output/package_json.h"
#include "packer/output/progress_bar.h"
#include "packer/platform/utf8_path.h"
#include "packer/read/package_error_text.h"
#include "packer/read/package_reading.h"
#include "packer/read/side_file_source.h"

namespace quillspan::packer {
namespace {

// The walk's current file as the user sees it: its folder and name.
std::string ShownFile(const Catalogue& c, const PayloadWalk& walk, CodePage& codePage) {
  return ShownFolder(codePage, c.Folders[walk.FolderIndex()]) + Shown(codePage, walk.File().Name);
}

bool AllZero(ByteSource& source, std::int64_t from, std::int64_t to) {
  char bytes[kPackageAlignment];
  const auto count = static_cast<std::size_t>(to - from);
  source.Seek(from);
  if (RecordReader(source, TruncatedPackageError::Region::Trailer).ReadUpTo(bytes, count) != count)
    return false;
  return std::all_of(bytes, bytes + count, [](char c) { return c == 0; });
}

// The stream of a package with side files ends where its last side file does (or, with
// none, where the package's first part does); only zero bytes lie before the table.
void CheckSplitEnd(ByteSource& package, const SideFileTable& table, std::int64_t end,
                   std::int64_t spanEnd) {
  if (end != spanEnd) {
    throw DamagedPackageError(Format(
        Translate("the compressed data ends %s bytes before the end of the last side file"),
        spanEnd - end));
  }
  if (!AllZero(package, table.FirstPartEnd, table.TableStart)) {
    throw DamagedPackageError(Translate("bytes other than zeros lie before the side-file table"));
  }
}

// How far the checks got: a failure inside a body belongs to file number filesChecked, in
// catalogue order. The check value at the stream's end covers every body, so a file that
// came out whole is verified only once streamChecked is true.
struct Progress {
  std::size_t filesChecked = 0;
  bool insideBody = false;
  bool streamChecked = false;
  bool quiet = false;  // no progress bar
};

// Every body must come out whole, then the zlib stream must end (its Adler-32 checked)
// where the trailer begins, or before it with nothing but the packer's zero padding between.
void CheckPayload(OpenedPackage& package, CodePage& codePage, Progress& progress) {
  const PackageHeader& h = package.header;
  const Catalogue& c = package.catalogue;
  std::int64_t total = 0;
  for (const FileList& files : c.Files) {
    for (std::size_t i = 0; i < files.Count(); ++i) total += files[i].Size;
  }

  const SideFileSet sideFiles(package.source, h, package.path);
  sideFiles.CheckAll();
  package.source.Seek(h.DataStart);
  const std::int64_t trailer = h.TrailerStart;
  std::unique_ptr<ByteSource> spanned;
  if (sideFiles.Any()) spanned = sideFiles.OpenPayload(package.path);
  LimitedSource limited(package.source, trailer);
  ByteSource& payload = spanned ? *spanned : static_cast<ByteSource&>(limited);
  PayloadWalk walk(payload, c);
  ProgressBar bar(total, Translate("verifying"), !progress.quiet);
  const auto advance = [&](const void*, std::size_t n) {
    bar.Advance(static_cast<std::int64_t>(n));
  };
  while (walk.NextFile()) {
    progress.insideBody = true;
    try {
      walk.WriteBody(advance);
    } catch (const PayloadCutOffError&) {
      throw DamagedPackageError(
          Format(Translate("the compressed data ends before the end of \"%s\""),
                 ShownFile(c, walk, codePage)));
    } catch (const ZlibError& e) {
      throw DamagedPackageError(Format(Translate("damaged compressed data in \"%s\" (%s)"),
                                       ShownFile(c, walk, codePage), PackageErrorText(e)));
    }
    progress.insideBody = false;
    ++progress.filesChecked;
  }
  try {
    walk.CheckEnd();
  } catch (const PayloadTooLongError&) {
    throw DamagedPackageError(
        Translate("the compressed data has more bytes than the catalogue says"));
  } catch (const ZlibError& e) {
    throw DamagedPackageError(
        Format(Translate("damaged compressed data at the end (%s)"), PackageErrorText(e)));
  } catch (const PayloadCutOffError&) {
    throw DamagedPackageError(Translate("the compressed data ends before its end"));
  }
  progress.streamChecked = true;
  const std::int64_t end = h.DataStart + walk.CompressedLength();
  if (sideFiles.Any()) {
    CheckSplitEnd(package.source, sideFiles.Table(), end, spanned->Size());
  } else if (end > trailer || trailer - end >= kPackageAlignment ||
      !AllZero(package.source, end, trailer)) {
    throw DamagedPackageError(Format(
        Translate("the compressed data ends at %s, but the trailer begins at %s"), end, trailer));
  }
  if (total != h.RequiredBytes) {
    throw DamagedPackageError(
        Format(Translate("the space needed says %s bytes, but the files add up to %s"),
               h.RequiredBytes, total));
  }
}

void CheckPackage(OpenedPackage& package, CodePage& codePage, Progress& progress) {
  const PackageHeader& h = package.header;
  if (package.catalogueEnd != h.DataStart) {
    throw DamagedPackageError(
        Format(Translate("the last record of the catalogue ends at %s, but the data begins at %s"),
               package.catalogueEnd, h.DataStart));
  }
  CheckCatalogueIsSafe(package.catalogue, codePage);
  CheckPayload(package, codePage, progress);
}

// error: what ended the checks; nothing when the package is whole.
void VerifyAsJson(const OpenedPackage& package, CodePage& codePage, const std::string& path,
                  const Progress& progress, const std::optional<std::string>& error) {
  const Catalogue& c = package.catalogue;
  JsonWriter json = StdoutJsonWriter();
  BeginPackageDocument(json, path, codePage, package.header, package.catalogueEnd);
  json.Key("folders");
  json.BeginArray();
  for (std::size_t i = 1; i < c.Folders.size(); ++i)
    json.String(ShownFolder(codePage, c.Folders[i]));
  json.EndArray();

  json.Key("files");
  json.BeginArray();
  std::size_t number = 0;
  for (std::size_t folder = 0; folder < c.Files.size(); ++folder) {
    const std::string shownFolder = ShownFolder(codePage, c.Folders[folder]);
    for (std::size_t i = 0; i < c.Files[folder].Count(); ++i, ++number) {
      const CatalogueEntry& file = c.Files[folder][i];
      json.BeginObject();
      WriteFileFields(json, codePage, shownFolder, file.Name, file.Size, file.DosTime);
      // Whole and covered by the check value; whole, but the check value was never
      // right; the one the stream failed in; never reached.
      if (!error || progress.streamChecked) {
        json.Field("result", "ok");
      } else if (number < progress.filesChecked) {
        json.Field("result", "unverified");
      } else if (number == progress.filesChecked && progress.insideBody) {
        json.Field("result", "damaged");
        json.Field("error", *error);
      } else {
        json.Field("result", "not read");
      }
      json.EndObject();
    }
  }
  json.EndArray();
  json.Field("result", error ? "error" : "ok");
  if (error) json.Field("error", *error);
  json.EndObject();
  json.Finish();
}

}  // namespace

int RunVerify(const VerifyOptions& o) {
  CodePage codePage(o.codePage);
  const auto package = OpenPackage(PathFromUtf8(o.package));
  Progress progress;
  progress.quiet = o.quiet || o.json;
  if (o.json) {
    // A damaged package still gets its document, the error in it; the error then goes on to
    // stderr and the exit status like any other.
    try {
      CheckPackage(*package, codePage, progress);
    } catch (const DamagedPackageError& e) {
      VerifyAsJson(*package, codePage, o.package, progress, std::string(e.what()));
      throw;
    } catch (const PackageError& e) {
      VerifyAsJson(*package, codePage, o.package, progress, PackageFailureText(e));
      throw;
    }
    VerifyAsJson(*package, codePage, o.package, progress, std::nullopt);
    return 0;
  }

  CheckPackage(*package, codePage, progress);
  if (o.quiet) return 0;
  std::size_t files = 0;
  for (const FileList& list : package->catalogue.Files) files += list.Count();
  const std::size_t folders = package->catalogue.Folders.size() - 1;
  const auto bytes = static_cast<std::uint64_t>(package->header.RequiredBytes);
  // TRANSLATORS: the package, then "12 files", "3 folders" and "5 bytes".
  const std::string line =
      Format(Translate("%s: ok, %s, %s, %s"), o.package,
             Format(TranslatePlural("%s file", "%s files", files), files),
             Format(TranslatePlural("%s folder", "%s folders", folders), folders),
             Format(TranslatePlural("%s byte", "%s bytes", bytes), bytes));
  std::printf("%s\n", line.c_str());
  return 0;
}

}  // namespace quillspan::packer
