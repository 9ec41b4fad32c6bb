#include <algorithm>
#include <cstdio>

#include "package/errors.h"
#include "package/format.h"
#include "package/zlib_reader.h"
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
// The catalogue is walked again alongside the payload, which is read through a second
// handle: no record is kept.
void CheckPayload(OpenedPackage& package, const std::filesystem::path& path, CodePage& codePage,
                  Progress& progress) {
  const PackageHeader& h = package.header;
  const std::int64_t total = package.totalSize;
  const SideFileSet sideFiles(package.source, h, path);
  sideFiles.CheckAll();
  FileSource file(path);
  file.Seek(h.DataStart);
  const std::int64_t trailer = h.TrailerStart;
  std::unique_ptr<ByteSource> spanned;
  if (sideFiles.Any()) spanned = sideFiles.OpenPayload(path);
  LimitedSource limited(file, trailer);
  ByteSource& payload = spanned ? *spanned : static_cast<ByteSource&>(limited);
  ZlibReader stream(payload);
  ProgressBar bar(total, Translate("verifying"), !progress.quiet);
  const auto advance = [&](const void*, std::size_t n) {
    bar.Advance(static_cast<std::int64_t>(n));
  };
  std::string folder;  // the current folder record's text, as stored
  WalkCatalogue(package, [&](const CatalogueRecord& record) {
    if (record.tag == kFolderRecord) {
      folder = record.text;
      return true;
    }
    const auto shown = [&] { return ShownFolder(codePage, folder) + Shown(codePage, record.text); };
    progress.insideBody = true;
    try {
      TransferBody(stream, record.size, advance);
    } catch (const PayloadCutOffError&) {
      throw DamagedPackageError(
          Format(Translate("the compressed data ends before the end of \"%s\""), shown()));
    } catch (const ZlibError& e) {
      throw DamagedPackageError(Format(Translate("damaged compressed data in \"%s\" (%s)"),
                                       shown(), PackageErrorText(e)));
    }
    progress.insideBody = false;
    ++progress.filesChecked;
    return true;
  });
  try {
    char extra;
    if (stream.Read(&extra, 1) != 0) throw PayloadTooLongError();
    if (!stream.Finished()) throw PayloadCutOffError("the compressed data does not end");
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
  const std::int64_t end = h.DataStart + stream.CompressedBytesUsed();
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

void CheckPackage(OpenedPackage& package, const std::filesystem::path& path, CodePage& codePage,
                  Progress& progress) {
  const PackageHeader& h = package.header;
  if (package.catalogueEnd != h.DataStart) {
    throw DamagedPackageError(
        Format(Translate("the last record of the catalogue ends at %s, but the data begins at %s"),
               package.catalogueEnd, h.DataStart));
  }
  CheckCatalogueIsSafe(package, codePage);
  CheckPayload(package, path, codePage, progress);
}

// error: what ended the checks; nothing when the package is whole. The catalogue is walked
// once for the folders and once for the files, as list does.
void VerifyAsJson(OpenedPackage& package, CodePage& codePage, const std::string& path,
                  const Progress& progress, const std::optional<std::string>& error) {
  JsonWriter json = StdoutJsonWriter();
  BeginPackageDocument(json, path, codePage, package.header, package.catalogueEnd);
  json.Key("folders");
  json.BeginArray();
  WalkCatalogue(package, [&](const CatalogueRecord& record) {
    if (record.tag == kFolderRecord) json.String(ShownFolder(codePage, record.text));
    return true;
  });
  json.EndArray();

  json.Key("files");
  json.BeginArray();
  std::size_t number = 0;
  std::string shownFolder;  // the root's is empty
  WalkCatalogue(package, [&](const CatalogueRecord& record) {
    if (record.tag == kFolderRecord) {
      shownFolder = ShownFolder(codePage, record.text);
      return true;
    }
    json.BeginObject();
    WriteFileFields(json, codePage, shownFolder, record.text, record.size, record.age);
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
    ++number;
    return true;
  });
  json.EndArray();
  json.Field("result", error ? "error" : "ok");
  if (error) json.Field("error", *error);
  json.EndObject();
  json.Finish();
}

}  // namespace

int RunVerify(const VerifyOptions& o) {
  CodePage codePage(o.codePage);
  const std::filesystem::path path = PathFromUtf8(o.package);
  const auto package = OpenPackage(path);
  Progress progress;
  progress.quiet = o.quiet || o.json;
  if (o.json) {
    // A damaged package still gets its document, the error in it; the error then goes on to
    // stderr and the exit status like any other.
    try {
      CheckPackage(*package, path, codePage, progress);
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

  CheckPackage(*package, path, codePage, progress);
  if (o.quiet) return 0;
  const std::size_t files = package->files;
  const std::size_t folders = package->folders;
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
