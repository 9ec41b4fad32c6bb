#include "packer/read/package_reading.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <tuple>
#include <vector>

#include "package/errors.h"
#include "package/package_recognition.h"
#include "package/path_text.h"
#include "package/safe_names.h"
#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"
#include "packer/platform/case_key.h"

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
  // A record of the root again names it twice, whatever the code page: refused as it is
  // read, so that a catalogue of nothing but such records takes no memory.
  ReadCatalogueRecords(
      package->source, package->header, package->catalogue, [](const std::string& path) {
        if (path.find_first_not_of("\\/") != std::string::npos) return true;
        throw DamagedPackageError(Format(Translate("the catalogue names \"%s\" twice"), "\\"));
      });
  package->catalogueEnd = package->source.Position();
  return package;
}

std::string Shown(CodePage& codePage, const std::string& text) {
  return codePage.DecodeForDisplay(text);
}

namespace {

// A name the extraction makes: a folder a record names, a folder above one (made with it),
// or a file; kept as its folder's number and the file's number or the folder's prefix
// length, so that the check costs 12 bytes a name whatever the names' lengths (equal
// hashes are compared by their names, so a short hash only costs a few comparisons).
enum class MadeKind : std::uint8_t { Folder, FolderAbove, File };

struct Made {
  std::uint32_t hash;  // of the name's case key
  std::uint32_t folder;
  std::uint32_t detail : 30;  // file number, or a FolderAbove's length
  std::uint32_t kind : 2;
};

class NameCheck {
 public:
  NameCheck(const Catalogue& catalogue, CodePage& codePage)
      : catalogue_(catalogue), codePage_(codePage) {}

  void Run() {
    std::vector<Made> made;
    made.reserve(Count());
    for (std::size_t folder = 0; folder < catalogue_.Folders.size(); ++folder) {
      const std::string path = FolderPath(folder);
      Add(made, path, folder, MadeKind::Folder, 0);
      for (std::size_t at = path.find('\\'); at != std::string::npos;
           at = path.find('\\', at + 1)) {
        Add(made, path.substr(0, at), folder, MadeKind::FolderAbove, at);
      }
      if (folder >= catalogue_.Files.size()) continue;
      for (std::size_t i = 0; i < catalogue_.Files[folder].Count(); ++i) {
        Add(made, FilePath(folder, i), folder, MadeKind::File, i);
      }
    }
    // In record order among equal hashes, so that the message names the earlier one first.
    std::sort(made.begin(), made.end(), [](const Made& a, const Made& b) {
      const auto key = [](const Made& m) {
        return std::make_tuple(m.hash, m.folder, std::uint32_t{m.detail});
      };
      return key(a) < key(b);
    });
    for (std::size_t i = 0; i < made.size(); ++i) {
      for (std::size_t j = i + 1; j < made.size() && made[j].hash == made[i].hash; ++j) {
        Compare(made[i], made[j]);
      }
    }
  }

 private:
  // At least as many names as the check makes: reserved at once, the list does not grow
  // to twice its size.
  std::size_t Count() const {
    std::size_t count = 0;
    for (const std::string& folder : catalogue_.Folders) {
      count += 1 + static_cast<std::size_t>(std::count(folder.begin(), folder.end(), '\\')) +
               static_cast<std::size_t>(std::count(folder.begin(), folder.end(), '/'));
    }
    for (const FileList& files : catalogue_.Files) count += files.Count();
    return count;
  }

  // Decoded (checked before), '/' taken as '\' as Windows does, without a trailing one.
  std::string FolderPath(std::size_t folder) {
    std::string path = *codePage_.Decode(catalogue_.Folders[folder]);
    std::replace(path.begin(), path.end(), '/', '\\');
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
  }
  std::string FilePath(std::size_t folder, std::size_t file) {
    const std::string name = *codePage_.Decode(catalogue_.Files[folder][file].Name);
    const std::string path = FolderPath(folder);
    return path.empty() ? name : path + "\\" + name;
  }
  std::string PathOf(const Made& m) {
    switch (static_cast<MadeKind>(m.kind)) {
      case MadeKind::Folder:
        return FolderPath(m.folder);
      case MadeKind::FolderAbove:
        return FolderPath(m.folder).substr(0, m.detail);
      case MadeKind::File:
        break;
    }
    return FilePath(m.folder, m.detail);
  }

  static void Add(std::vector<Made>& made, const std::string& path, std::size_t folder,
                  MadeKind kind, std::size_t detail) {
    made.push_back({static_cast<std::uint32_t>(std::hash<std::string>{}(CaseKey(path))),
                    static_cast<std::uint32_t>(folder), static_cast<std::uint32_t>(detail),
                    static_cast<std::uint32_t>(kind)});
  }

  // Two names of one hash: the same name for Windows, or a collision of the hash.
  void Compare(const Made& a, const Made& b) {
    const std::string first = PathOf(a), second = PathOf(b);
    if (CaseKey(first) != CaseKey(second)) return;
    const bool aFile = a.kind == static_cast<std::uint32_t>(MadeKind::File);
    const bool bFile = b.kind == static_cast<std::uint32_t>(MadeKind::File);
    if (aFile != bFile) {
      throw DamagedPackageError(
          Format(Translate("the catalogue has \"%s\" both as a file and as a folder"),
                 aFile ? first : second));
    }
    if (first != second) {
      throw DamagedPackageError(
          Format(Translate("the catalogue has \"%s\" and \"%s\", which differ only in upper and "
                           "lower case and would be one name on Windows"),
                 first, second));
    }
    // One folder above others, or above a folder of its own record, is made once.
    const auto above = static_cast<std::uint32_t>(MadeKind::FolderAbove);
    if (a.kind == above || b.kind == above) return;
    throw DamagedPackageError(
        Format(Translate("the catalogue names \"%s\" twice"), first.empty() ? "\\" : first));
  }

  const Catalogue& catalogue_;
  CodePage& codePage_;
};

}  // namespace

void CheckCatalogueNamesAreDistinct(const Catalogue& catalogue, CodePage& codePage) {
  NameCheck(catalogue, codePage).Run();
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
            JoinPath<char>(path, {}) + name));
      }
    }
  }
  CheckCatalogueNamesAreDistinct(catalogue, codePage);
}

}  // namespace quillspan::packer
