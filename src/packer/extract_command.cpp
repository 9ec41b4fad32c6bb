#include <cstdio>
#include <fstream>
#include <system_error>

#include "commands.h"
#include "file_time.h"
#include "link_check.h"
#include "package/errors.h"
#include "package/format.h"
#include "package_error_text.h"
#include "package_reading.h"
#include "packer_error.h"
#include "payload_pipe.h"
#include "progress_bar.h"
#include "text_format.h"
#include "translation.h"
#include "utf8_path.h"

namespace quillspan::packer {
namespace {

// The catalogue's relative text ('\'-separated, already checked safe) under root.
std::filesystem::path Under(const std::filesystem::path& root, const std::string& utf8) {
  std::filesystem::path path = root;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= utf8.size(); ++i) {
    if (i == utf8.size() || utf8[i] == '\\' || utf8[i] == '/') {
      if (i > start) path /= PathFromUtf8(utf8.substr(start, i - start));
      start = i + 1;
    }
  }
  return path;
}

// An existing link anywhere below root on the way to path would carry the write
// elsewhere; the catalogue's own texts were checked before.
void CheckNoLinkOnTheWay(const std::filesystem::path& root, const std::filesystem::path& path) {
  std::filesystem::path walked = root;
  for (const auto& part : path.lexically_relative(root)) {
    walked /= part;
    if (IsLink(walked)) {
      throw OutputError(Format(Translate("\"%s\" is a link; nothing is written through it"),
                               Utf8FromPath(walked)));
    }
  }
}

// The bodies come in catalogue order out of the pipe, which inflates the next ones while
// this thread writes.
class Extractor {
 public:
  Extractor(const std::filesystem::path& path, OpenedPackage& package, CodePage& codePage,
            const std::filesystem::path& root)
      : path_(path), package_(package), codePage_(codePage), root_(root) {}

  std::size_t Run() {
    const Catalogue& c = package_.catalogue;
    std::vector<std::filesystem::path> folders;
    for (const std::string& text : c.Folders) {
      folders.push_back(Under(root_, *codePage_.Decode(text)));
      CheckNoLinkOnTheWay(root_, folders.back());
      std::error_code error;
      std::filesystem::create_directories(folders.back(), error);
      if (error) Fail(N_("the folder \"%s\" cannot be created"), folders.back());
    }

    std::int64_t total = 0;
    for (const FileList& files : c.Files) {
      for (std::size_t i = 0; i < files.Count(); ++i) total += files[i].Size;
    }
    // The payload begins at DataStart, even after a catalogue record that ran past it.
    PayloadPipe payload(path_, package_.header.DataStart, package_.header.TrailerStart);
    ProgressBar bar(total, Translate("extracting"));
    std::size_t count = 0;
    for (std::size_t folder = 0; folder < c.Files.size(); ++folder) {
      const FileList& files = c.Files[folder];
      for (std::size_t i = 0; i < files.Count(); ++i) {
        const auto target = folders[folder] / PathFromUtf8(*codePage_.Decode(files[i].Name));
        WriteFile(payload, files[i], target, bar);
        ++count;
      }
    }
    CheckStreamEnd(payload);
    return count;
  }

 private:
  // sentence: a translatable text with one "%s" for the path.
  [[noreturn]] static void Fail(const char* sentence, const std::filesystem::path& path) {
    throw OutputError(Format(Translate(sentence), Utf8FromPath(path)));
  }

  void WriteFile(PayloadPipe& payload, const CatalogueEntry& entry,
                 const std::filesystem::path& target, ProgressBar& bar) {
    // Its folders were checked when they were made, and nothing written since is a link.
    if (IsLink(target)) {
      throw OutputError(Format(Translate("\"%s\" is a link; nothing is written through it"),
                               Utf8FromPath(target)));
    }
    std::error_code error;
    if (std::filesystem::is_directory(target, error))
      Fail(N_("a folder named \"%s\" is already there"), target);
    {
      std::ofstream out(target, std::ios::binary | std::ios::trunc);
      if (!out) Fail(N_("the file \"%s\" cannot be created"), target);
      try {
        TakeBody(payload, entry.Size, [&](std::span<const unsigned char> piece) {
          if (!out.write(reinterpret_cast<const char*>(piece.data()),
                         static_cast<std::streamsize>(piece.size()))) {
            Fail(N_("the file \"%s\" cannot be written"), target);
          }
          bar.Advance(static_cast<std::int64_t>(piece.size()));
        });
        out.close();
        if (!out) Fail(N_("the file \"%s\" cannot be written"), target);
      } catch (const PackageError& e) {
        out.close();
        std::filesystem::remove(target, error);  // a partial body is no use to anyone
        const bool cut = dynamic_cast<const PayloadCutOffError*>(&e) != nullptr;
        throw DamagedPackageError(
            Format(cut ? Translate("the package is cut off: \"%s\" was left incomplete (%s)")
                       : Translate("the package is damaged: \"%s\" was left incomplete (%s)"),
                   Utf8FromPath(target.lexically_relative(root_)), PackageErrorText(e)));
      }
    }
    if (!SetFileDosTime(target, entry.DosTime)) {
      const std::string warning =
          Format(Translate("warning: the time of \"%s\" could not be set"), Utf8FromPath(target));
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

  std::filesystem::path path_;
  OpenedPackage& package_;
  CodePage& codePage_;
  std::filesystem::path root_;
};

}  // namespace

int RunExtract(const ExtractOptions& o) {
  CodePage codePage(o.codePage);
  const auto package = OpenPackage(PathFromUtf8(o.package));
  // Everything is checked before anything is created.
  CheckCatalogueIsSafe(package->catalogue, codePage);
  const std::filesystem::path root = PathFromUtf8(o.destination);
  std::error_code error;
  std::filesystem::create_directories(root, error);
  if (error || !std::filesystem::is_directory(root, error)) {
    throw OutputError(
        Format(Translate("the destination folder \"%s\" cannot be created"), o.destination));
  }
  const std::size_t count = Extractor(PathFromUtf8(o.package), *package, codePage, root).Run();
  const std::string line =
      Format(TranslatePlural("%s file extracted to %s", "%s files extracted to %s", count), count,
             o.destination);
  std::printf("%s\n", line.c_str());
  return 0;
}

}  // namespace quillspan::packer
