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

namespace quillspan::packer {
namespace {

// Bodies up to this size are taken whole and written by the destination's threads.
constexpr std::int64_t kSmallBody = 64 << 10;

// The bodies come in catalogue order out of the pipe, which inflates the next ones while
// this thread writes them into the staging folder; the destination changes only once the
// whole stream has been checked.
class Extractor {
 public:
  Extractor(const std::filesystem::path& path, OpenedPackage& package, const Catalogue& catalogue,
            CodePage& codePage, const std::filesystem::path& root, ExistingFiles existing,
            bool quiet)
      : path_(path),
        package_(package),
        catalogue_(catalogue),
        codePage_(codePage),
        root_(root),
        existing_(existing),
        quiet_(quiet) {}

  std::size_t Kept() const { return kept_; }

  std::size_t Run() {
    const Catalogue& c = catalogue_;
    // Each name decoded once, and kept by the destination alone.
    std::vector<std::string> folderTexts;
    folderTexts.reserve(c.Folders.size());
    std::vector<std::string> topNames;
    for (const std::string& text : c.Folders) {
      folderTexts.push_back(*codePage_.Decode(text));
      const std::string& folder = folderTexts.back();
      const std::size_t skip = folder.find_first_not_of("\\/");
      if (skip != std::string::npos)
        topNames.push_back(folder.substr(skip, folder.find_first_of("\\/", skip) - skip));
    }
    if (!c.Files.empty()) {
      for (std::size_t i = 0; i < c.Files[0].Count(); ++i)
        topNames.push_back(*codePage_.Decode(c.Files[0][i].Name));
    }

    StagedDestination destination(root_, topNames, existing_);
    std::size_t fileCount = 0, nameBytes = 0;
    for (const std::string& folder : folderTexts) nameBytes += folder.size();
    for (const FileList& files : c.Files) {
      fileCount += files.Count();
      for (std::size_t i = 0; i < files.Count(); ++i) nameBytes += files[i].Name.size();
    }
    // Decoded names can be longer (UTF-8 of a code page's letters): a little room more.
    destination.Reserve(fileCount, nameBytes + nameBytes / 8);
    std::vector<std::uint32_t> folders;
    folders.reserve(folderTexts.size());
    for (const std::string& folder : folderTexts) folders.push_back(destination.AddFolder(folder));
    folderTexts = {};
    // Every name is checked in the destination before the first body is inflated.
    std::vector<bool> written;  // false: an existing file kept
    written.reserve(fileCount);
    std::int64_t total = 0;
    for (std::size_t folder = 0; folder < c.Files.size(); ++folder) {
      const FileList& files = c.Files[folder];
      for (std::size_t i = 0; i < files.Count(); ++i) {
        total += files[i].Size;
        written.push_back(destination.AddFile(folders[folder], *codePage_.Decode(files[i].Name)));
      }
    }

    // The payload begins at DataStart, even after a catalogue record that ran past it.
    PayloadPipe payload(path_, package_.header.DataStart, package_.header.TrailerStart);
    std::uint32_t place = 0;
    std::size_t count = 0;
    {
      ProgressBar bar(total, Translate("extracting"), !quiet_);
      const auto advance = [&](std::int64_t n) { bar.Advance(n); };
      for (std::size_t folder = 0; folder < c.Files.size(); ++folder) {
        const FileList& files = c.Files[folder];
        for (std::size_t i = 0; i < files.Count(); ++i, ++place) {
          if (!written[place]) {
            PassOver(payload, files[i], destination, place, advance);
            ++kept_;
            continue;
          }
          WriteFile(payload, files[i], destination, place, advance);
          ++count;
        }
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
  static void PassOver(PayloadPipe& payload, const CatalogueEntry& entry,
                       const StagedDestination& destination, std::uint32_t file,
                       const Advance& advance) {
    try {
      TakeBody(payload, entry.Size, [&](std::span<const unsigned char> piece) {
        advance(static_cast<std::int64_t>(piece.size()));
      });
    } catch (const PackageError& e) {
      Damaged(e, destination.InPackage(file));
    }
  }

  void WriteFile(PayloadPipe& payload, const CatalogueEntry& entry,
                 StagedDestination& destination, std::uint32_t file, const Advance& advance) {
    if (entry.Size <= kSmallBody) {
      std::string body;
      body.reserve(static_cast<std::size_t>(entry.Size));
      try {
        TakeBody(payload, entry.Size, [&](std::span<const unsigned char> piece) {
          body.append(reinterpret_cast<const char*>(piece.data()), piece.size());
          advance(static_cast<std::int64_t>(piece.size()));
        });
      } catch (const PackageError& e) {
        Damaged(e, destination.InPackage(file));
      }
      destination.WriteWholeBody(file, std::move(body), times_.UnixSeconds(entry.DosTime));
      return;
    }
    destination.BeginBody(file);
    try {
      TakeBody(payload, entry.Size, [&](std::span<const unsigned char> piece) {
        destination.WriteBody(
            std::string_view(reinterpret_cast<const char*>(piece.data()), piece.size()));
        advance(static_cast<std::int64_t>(piece.size()));
      });
    } catch (const PackageError& e) {
      Damaged(e, destination.InPackage(file));
    }
    const std::optional<std::int64_t> modified = times_.UnixSeconds(entry.DosTime);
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
  const Catalogue& catalogue_;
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
  // Everything is checked before anything is created.
  CheckCatalogueIsSafe(*package, codePage);
  Catalogue catalogue;
  ReadCatalogueRecords(package->source, package->header, catalogue, {});
  const std::filesystem::path root = PathFromUtf8(o.destination);
  Extractor extractor(PathFromUtf8(o.package), *package, catalogue, codePage, root, o.existing,
                      o.quiet);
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
