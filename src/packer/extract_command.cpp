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
      throw OutputError("\"" + Utf8FromPath(walked) + "\" é um link; nada é gravado através dele");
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
      if (error) Fail("não foi possível criar a pasta", folders.back());
    }

    std::int64_t total = 0;
    for (const FileList& files : c.Files) {
      for (std::size_t i = 0; i < files.Count(); ++i) total += files[i].Size;
    }
    // The payload begins at DataStart, even after a catalogue record that ran past it.
    PayloadPipe payload(path_, package_.header.DataStart, package_.header.TrailerStart);
    ProgressBar bar(total, "extraindo");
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
  [[noreturn]] static void Fail(const std::string& what, const std::filesystem::path& path) {
    throw OutputError(what + " \"" + Utf8FromPath(path) + "\"");
  }

  void WriteFile(PayloadPipe& payload, const CatalogueEntry& entry,
                 const std::filesystem::path& target, ProgressBar& bar) {
    // Its folders were checked when they were made, and nothing written since is a link.
    if (IsLink(target)) {
      throw OutputError("\"" + Utf8FromPath(target) + "\" é um link; nada é gravado através dele");
    }
    std::error_code error;
    if (std::filesystem::is_directory(target, error))
      Fail("já existe uma pasta com o nome", target);
    {
      std::ofstream out(target, std::ios::binary | std::ios::trunc);
      if (!out) Fail("não foi possível criar o arquivo", target);
      try {
        TakeBody(payload, entry.Size, [&](std::span<const unsigned char> piece) {
          if (!out.write(reinterpret_cast<const char*>(piece.data()),
                         static_cast<std::streamsize>(piece.size()))) {
            Fail("não foi possível gravar o arquivo", target);
          }
          bar.Advance(static_cast<std::int64_t>(piece.size()));
        });
        out.close();
        if (!out) Fail("não foi possível gravar o arquivo", target);
      } catch (const PackageError& e) {
        out.close();
        std::filesystem::remove(target, error);  // a partial body is no use to anyone
        const bool cut = dynamic_cast<const PayloadCutOffError*>(&e) != nullptr;
        throw DamagedPackageError(
            std::string(cut ? "o pacote está truncado" : "o pacote está danificado") + ": \"" +
            Utf8FromPath(target.lexically_relative(root_)) + "\" ficou incompleto (" +
            PackageErrorText(e) + ")");
      }
    }
    if (!SetFileDosTime(target, entry.DosTime)) {
      std::fprintf(stderr, "quillspan: aviso: a data de \"%s\" não pôde ser ajustada\n",
                   Utf8FromPath(target).c_str());
    }
  }

  // The Adler-32 check value comes after the last body: without reading it, a changed
  // byte in the last stored block would go unnoticed.
  static void CheckStreamEnd(PayloadPipe& payload) {
    try {
      if (!payload.Take(1).empty()) throw PayloadTooLongError();
      if (!payload.Ended()) throw PayloadCutOffError("the compressed data does not end");
    } catch (const PayloadTooLongError&) {
      throw DamagedPackageError("o pacote está danificado: há mais dados do que o catálogo diz");
    } catch (const ZlibError& e) {
      throw DamagedPackageError("o pacote está danificado (" + PackageErrorText(e) + ")");
    } catch (const PayloadCutOffError&) {
      throw DamagedPackageError("o pacote está truncado: os dados comprimidos não terminam");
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
    throw OutputError("não foi possível criar a pasta de destino \"" + o.destination + "\"");
  }
  const std::size_t count = Extractor(PathFromUtf8(o.package), *package, codePage, root).Run();
  std::printf("%zu arquivos extraídos em %s\n", count, o.destination.c_str());
  return 0;
}

}  // namespace quillspan::packer
