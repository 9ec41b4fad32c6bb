#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <system_error>

#include "package/errors.h"
#include "package/format.h"
#include "packer/files/modified_time.h"
#include "packer/files/staged_destination.h"
#include "packer/commands/commands.h"
#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"
#include "packer/output/progress_bar.h"
#include "packer/platform/interrupt_cleanup.h"
#include "packer/platform/utf8_path.h"
#include "packer/read/package_error_text.h"
#include "packer/read/package_reading.h"
#include "packer/read/payload_pipe.h"
#include "packer/read/side_file_source.h"

namespace quillspan::packer {
namespace {

// Bodies up to this size are taken whole and written by the destination's threads.
constexpr std::int64_t kSmallBody = 64 << 10;

// The bodies come in catalogue order out of the pipe, which inflates the next ones while
// this thread writes them into the staging folder; the destination changes only once the
// whole stream has been checked.
class Extractor {
 public:
  Extractor(const std::filesystem::path& path, OpenedPackage& package, CodePage& codePage,
            const std::filesystem::path& root, ExistingFiles existing, bool quiet)
      : path_(path),
        package_(package),
        codePage_(codePage),
        root_(root),
        existing_(existing),
        quiet_(quiet) {}

  std::size_t Kept() const { return kept_; }

  std::size_t Run() {
    // Side files are checked whole before anything is created.
    const SideFileSet sideFiles(package_.source, package_.header, path_);
    sideFiles.CheckAll();
    // Each name is decoded once, by the check, which hands it to the destination; the
    // destination keeps it (one arena of names, small records) and this keeps 12 bytes a
    // file for the payload. Nothing is done on disk before the whole catalogue is checked.
    StagedDestination destination(root_, existing_);
    // Decoded names can be longer (UTF-8 of a code page's letters): a little room more.
    destination.Reserve(package_.files, package_.nameBytes + package_.nameBytes / 8);
    std::vector<std::int64_t> sizes;
    std::vector<std::int32_t> times;
    sizes.reserve(package_.files);
    times.reserve(package_.files);
    std::int64_t total = 0;
    std::uint32_t folder = destination.AddFolder({});
    const CheckedCatalogue checked = CheckCatalogueIsSafe(
        package_, codePage_, [&](const CatalogueRecord& record, const std::string& decoded) {
          if (record.tag == kFolderRecord) {
            folder = destination.AddFolder(decoded);
            return;
          }
          total += record.size;
          sizes.push_back(record.size);
          times.push_back(record.age);
          destination.AddFile(folder, decoded);
        });
    // Every name is looked at in the destination before the first body is inflated.
    destination.Open(checked.topNames);

    // The payload begins at DataStart, even after a catalogue record that ran past it.
    PayloadPipe payload =
        sideFiles.Any()
            ? PayloadPipe([&] { return sideFiles.OpenPayload(path_); })
            : PayloadPipe(path_, package_.header.DataStart, package_.header.TrailerStart);
    std::size_t count = 0;
    {
      ProgressBar bar(total, Translate("extracting"), !quiet_);
      const auto advance = [&](std::int64_t n) { bar.Advance(n); };
      for (std::uint32_t place = 0; place < sizes.size(); ++place) {
        if (destination.IsKept(place)) {
          PassOver(payload, sizes[place], destination, place, advance);
          ++kept_;
          continue;
        }
        WriteFile(payload, sizes[place], times[place], destination, place, advance);
        ++count;
      }
    }
    CheckStreamEnd(payload);
    destination.Commit();
    return count;
  }

 private:
  using Advance = std::function<void(std::int64_t)>;

  [[noreturn]] static void Damaged(const PackageError& e, const std::filesystem::path& shown) {
    const bool cut = dynamic_cast<const PayloadCutOffError*>(&e) != nullptr;
    throw DamagedPackageError(
        Format(cut ? Translate("the package is cut off in \"%s\" (%s); nothing was extracted")
                   : Translate("the package is damaged in \"%s\" (%s); nothing was extracted"),
               Utf8FromPath(shown), PackageErrorText(e)));
  }

  // The body of a file whose existing copy is kept: read through, so that the stream is
  // checked whole all the same.
  static void PassOver(PayloadPipe& payload, std::int64_t size,
                       const StagedDestination& destination, std::uint32_t file,
                       const Advance& advance) {
    try {
      TakeBody(payload, size, [&](std::span<const unsigned char> piece) {
        advance(static_cast<std::int64_t>(piece.size()));
      });
    } catch (const PackageError& e) {
      Damaged(e, destination.InPackage(file));
    }
  }

  void WriteFile(PayloadPipe& payload, std::int64_t size, std::int32_t dosTime,
                 StagedDestination& destination, std::uint32_t file, const Advance& advance) {
    if (size <= kSmallBody) {
      std::string body;
      body.reserve(static_cast<std::size_t>(size));
      try {
        TakeBody(payload, size, [&](std::span<const unsigned char> piece) {
          body.append(reinterpret_cast<const char*>(piece.data()), piece.size());
          advance(static_cast<std::int64_t>(piece.size()));
        });
      } catch (const PackageError& e) {
        Damaged(e, destination.InPackage(file));
      }
      destination.WriteWholeBody(file, std::move(body), times_.UnixSeconds(dosTime));
      return;
    }
    destination.BeginBody(file);
    try {
      TakeBody(payload, size, [&](std::span<const unsigned char> piece) {
        destination.WriteBody(
            std::string_view(reinterpret_cast<const char*>(piece.data()), piece.size()));
        advance(static_cast<std::int64_t>(piece.size()));
      });
    } catch (const PackageError& e) {
      Damaged(e, destination.InPackage(file));
    }
    const std::optional<std::int64_t> modified = times_.UnixSeconds(dosTime);
    if (!destination.EndBody(modified.value_or(0)) || !modified) {
      const std::string warning = Format(Translate("warning: the time of \"%s\" could not be set"),
                                         Utf8FromPath(destination.Shown(file)));
      std::fprintf(stderr, "quillspan: %s\n", warning.c_str());
    }
  }

  // The Adler-32 check value comes after the last body: without reading it, a changed
  // byte in the last stored block would go unnoticed.
  static void CheckStreamEnd(PayloadPipe& payload) {
    try {
      if (!payload.Take(1).empty()) throw PayloadTooLongError();
      if (!payload.Ended()) throw PayloadCutOffError("the compressed data does not end");
    } catch (const PayloadTooLongError&) {
      throw DamagedPackageError(
          Translate("the package is damaged: there is more data than the catalogue says"));
    } catch (const ZlibError& e) {
      throw DamagedPackageError(
          Format(Translate("the package is damaged (%s)"), PackageErrorText(e)));
    } catch (const PayloadCutOffError&) {
      throw DamagedPackageError(
          Translate("the package is cut off: the compressed data does not end"));
    }
  }

  std::size_t kept_ = 0;  // existing files left as they were (--skip-existing)
  std::filesystem::path path_;
  OpenedPackage& package_;
  CodePage& codePage_;
  std::filesystem::path root_;
  ExistingFiles existing_;
  bool quiet_;
  ModifiedTimes times_;
};

}  // namespace

int RunExtract(const ExtractOptions& o) {
  // Before the inflating thread starts: it must inherit the blocked signals.
  const InterruptWatch watch;
  CodePage codePage(o.codePage);
  const auto package = OpenPackage(PathFromUtf8(o.package));
  const std::filesystem::path root = PathFromUtf8(o.destination);
  Extractor extractor(PathFromUtf8(o.package), *package, codePage, root, o.existing, o.quiet);
  const std::size_t count = extractor.Run();
  if (o.quiet) return 0;
  std::string line =
      Format(TranslatePlural("%s file extracted to %s", "%s files extracted to %s", count), count,
             o.destination);
  if (o.existing == ExistingFiles::Keep) {
    // TRANSLATORS: follows "N files extracted to FOLDER".
    line += Format(
        TranslatePlural(", %s existing file kept", ", %s existing files kept", extractor.Kept()),
        extractor.Kept());
  }
  std::printf("%s\n", line.c_str());
  return 0;
}

}  // namespace quillspan::packer
