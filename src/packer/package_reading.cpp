#include "package_reading.h"

#include "package/errors.h"
#include "package/package_recognition.h"
#include "package/safe_names.h"
#include "packer_error.h"
#include "text_format.h"
#include "translation.h"

namespace quillspan::packer {

std::unique_ptr<OpenedPackage> OpenPackageHeader(const std::filesystem::path& path) {
  auto package = std::make_unique<OpenedPackage>(path);
  try {
    ParsePackageHeader(package->source, package->header);
  } catch (const PackageError&) {
    if (!CarriesPackageHeader(package->source)) throw NotAPackageError();
    throw;
  }
  return package;
}

std::unique_ptr<OpenedPackage> OpenPackage(const std::filesystem::path& path) {
  auto package = OpenPackageHeader(path);
  ReadCatalogueRecords(package->source, package->header, package->catalogue, {});
  package->catalogueEnd = package->source.Position();
  return package;
}

std::string Shown(CodePage& codePage, const std::string& text) {
  return codePage.DecodeForDisplay(text);
}

void CheckCatalogueIsSafe(const Catalogue& catalogue, CodePage& codePage) {
  auto decoded = [&](const std::string& text) {
    auto utf8 = codePage.Decode(text);
    if (!utf8) {
      throw DamagedPackageError(
          Format(Translate("the catalogue has a name that does not exist in code page %s: \"%s\""),
                 codePage.Number(), Shown(codePage, text)));
    }
    return *utf8;
  };
  for (std::size_t folder = 0; folder < catalogue.Folders.size(); ++folder) {
    const std::string path = decoded(catalogue.Folders[folder]);
    if (!IsSafeFolderPath<char>(path)) {
      throw DamagedPackageError(Format(
          Translate("the catalogue has a folder that would leave the destination: \"%s\""), path));
    }
    if (folder >= catalogue.Files.size()) continue;
    const FileList& files = catalogue.Files[folder];
    for (std::size_t i = 0; i < files.Count(); ++i) {
      const std::string name = decoded(files[i].Name);
      if (!IsSafeFileName<char>(name)) {
        throw DamagedPackageError(Format(
            Translate("the catalogue has a file name that would leave the destination: \"%s\""),
            path + name));
      }
    }
  }
}

}  // namespace quillspan::packer
