#include <cstdio>

#include "code_page.h"
#include "commands.h"
#include "package/dos_time.h"
#include "package_reading.h"
#include "utf8_path.h"

namespace quillspan::packer {
namespace {

std::string DateText(std::int32_t age) {
  const DosDateTime t = UnpackDosTime(age);
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour,
                t.minute, t.second);
  return text;
}

}  // namespace

int RunList(const ListOptions& o) {
  CodePage codePage(o.codePage);
  const auto package = OpenPackage(PathFromUtf8(o.package));
  const PackageHeader& h = package->header;
  const std::string program =
      h.ProgramFieldIsNono ? "(nenhum)" : "\"" + Shown(codePage, h.LaunchName) + "\"";

  std::printf("Título: %s\n", Shown(codePage, h.Title).c_str());
  std::printf("Programa: %s\n", program.c_str());
  std::printf("Esperar o programa: %s\n", h.WaitForProgram ? "sim" : "não");
  std::printf("Pasta padrão: %s\n", Shown(codePage, h.DefaultFolder).c_str());
  std::printf("Versão do formato: %d\n", h.FormatVersion);
  std::printf("Espaço necessário: %ld bytes\n", static_cast<long>(h.RequiredBytes));
  std::printf("Catálogo: %ld a %ld; dados desde %ld\n", static_cast<long>(h.CatalogueStart),
              static_cast<long>(package->catalogueEnd), static_cast<long>(h.DataStart));
  std::printf("\n%12s  %-19s  %s\n", "Tamanho", "Data", "Caminho");

  const Catalogue& c = package->catalogue;
  for (std::size_t folder = 0; folder < c.Folders.size(); ++folder) {
    const std::string folderText = Shown(codePage, c.Folders[folder]);
    if (folder > 0) std::printf("%12s  %-19s  %s\n", "<pasta>", "", folderText.c_str());
    if (folder >= c.Files.size()) continue;
    const FileList& files = c.Files[folder];
    for (std::size_t i = 0; i < files.Count(); ++i) {
      std::printf("%12ld  %-19s  %s%s\n", static_cast<long>(files[i].Size),
                  DateText(files[i].DosTime).c_str(), folderText.c_str(),
                  Shown(codePage, files[i].Name).c_str());
    }
  }
  return 0;
}

}  // namespace quillspan::packer
