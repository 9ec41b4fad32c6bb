#include "packer/read/package_reading.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "package/errors.h"
#include "package/format.h"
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
  OpenedPackage& p = *package;
  WalkCatalogue(p, [&](const CatalogueRecord& record) {
    p.nameBytes += record.text.size();
    if (record.tag == kFileRecord) {
      ++p.files;
      p.totalSize += record.size;
      return true;
    }
    // A record of the root again names it twice, whatever the code page.
    if (record.text.find_first_not_of("\\/") == std::string::npos)
      throw DamagedPackageError(Format(Translate("the catalogue names \"%s\" twice"), "\\"));
    ++p.folders;
    return true;
  });
  p.catalogueEnd = p.source.Position();
  return package;
}

bool WalkCatalogue(OpenedPackage& package, const CatalogueRecordVisitor& visit) {
  return WalkCatalogueRecords(package.source, package.header, visit);
}

std::string Shown(CodePage& codePage, const std::string& text) {
  return codePage.DecodeForDisplay(text);
}

namespace {

std::string Decoded(CodePage& codePage, const std::string& raw) {
  auto utf8 = codePage.Decode(raw);
  if (!utf8) {
    throw DamagedPackageError(
        Format(Translate("the catalogue has a name that does not exist in code page %s: \"%s\""),
               codePage.Number(), Shown(codePage, raw)));
  }
  return std::move(*utf8);
}

}  // namespace

std::string DecodedSafeFolder(CodePage& codePage, const std::string& raw) {
  std::string path = Decoded(codePage, raw);
  if (!IsSafeFolderPath<char>(path)) {
    throw DamagedPackageError(Format(
        Translate("the catalogue has a folder that would leave the destination: \"%s\""), path));
  }
  return path;
}

std::string DecodedSafeFile(CodePage& codePage, const std::string& folderPath,
                            const std::string& raw) {
  std::string name = Decoded(codePage, raw);
  if (!IsSafeFileName<char>(name)) {
    throw DamagedPackageError(Format(
        Translate("the catalogue has a file name that would leave the destination: \"%s\""),
        JoinPath<char>(folderPath, {}) + name));
  }
  return name;
}

namespace {

// The names a catalogue makes, checked as its records go by. The folders are kept as a tree
// of levels (a folder record, or one above it, made with it), each by its parent's number
// and its case key; the files of the current folder record alone, since all the files of
// one folder follow its one record (a second record of it is refused). A file against the
// folders needs every folder known: that is a second walk.
class NameCheck {
 public:
  // keepTopNames: the root's files and top folders are kept for TakeTopNames.
  NameCheck(CodePage& codePage, bool keepTopNames)
      : codePage_(codePage), keepTopNames_(keepTopNames) {
    levels_.push_back(Level{0, 0, 0, 0, true});
  }

  // Returns the decoded path.
  const std::string& Folder(const std::string& raw) {
    EndRun();
    folderPath_ = DecodedSafeFolder(codePage_, raw);
    const std::string& path = folderPath_;
    current_ = Levels(path);
    recordLevels_.push_back(current_);
    if (levels_[current_].named) {
      Conflict(Format(Translate("the catalogue names \"%s\" twice"), PathOf(current_)));
    }
    levels_[current_].named = true;
    return folderPath_;
  }

  // Returns the decoded name.
  const std::string& File(const std::string& raw) {
    fileName_ = DecodedSafeFile(codePage_, folderPath_, raw);
    const std::string& name = fileName_;
    if (current_ == 0 && keepTopNames_) topNames_.push_back(name);
    if (conflict_) return name;
    run_.push_back(RunName{std::hash<std::string>{}(CaseKey(name)),
                           static_cast<std::uint32_t>(runNames_.size()),
                           static_cast<std::uint16_t>(name.size())});
    runNames_.append(name);
    return name;
  }

  // After the first walk: the first conflict among the folders, or of files in one folder.
  void ThrowConflict() {
    EndRun();
    if (conflict_) throw DamagedPackageError(*conflict_);
  }

  // The second walk, from the root's files on, record by record: a file named like a folder
  // of its own folder. Needed only where there are folders.
  bool BeginSecondWalk() {
    current_ = 0;
    secondFolder_ = 0;
    return levels_.size() > 1;
  }
  void SecondFolder() { current_ = recordLevels_[secondFolder_++]; }
  void SecondFile(const std::string& raw) {
    if (levels_[current_].children == 0) return;  // most files: no folder below theirs
    const std::string name = *codePage_.Decode(raw);
    if (levelKeys_.count(Key(current_, CaseKey(name))) == 0) return;
    throw DamagedPackageError(
        Format(Translate("the catalogue has \"%s\" both as a file and as a folder"),
               FilePath(current_, name)));
  }

  std::vector<std::string> TakeTopNames() {
    if (!keepTopNames_) return {};
    for (const Level& level : levels_) {
      if (&level != &levels_[0] && level.parent == 0) topNames_.emplace_back(NameOf(level));
    }
    return std::move(topNames_);
  }

 private:
  struct Level {
    std::uint32_t parent;
    std::uint32_t name;  // offset in names_ of the decoded name
    std::uint16_t length;
    std::uint32_t children;
    bool named;  // by a folder record (the root: by the package itself)
  };

  // A file of the current folder record: its case key's hash and its name in runNames_.
  struct RunName {
    std::size_t hash;
    std::uint32_t name;
    std::uint16_t length;
  };

  // The files of one folder record, all there: two of one case key are a conflict. Equal
  // hashes are compared by their names, in record order, so the earlier one is named first.
  void EndRun() {
    std::sort(run_.begin(), run_.end(), [](const RunName& a, const RunName& b) {
      return a.hash != b.hash ? a.hash < b.hash : a.name < b.name;
    });
    for (std::size_t i = 0; i < run_.size() && !conflict_; ++i) {
      for (std::size_t j = i + 1; j < run_.size() && run_[j].hash == run_[i].hash; ++j) {
        const std::string earlier(RunNameOf(run_[i])), later(RunNameOf(run_[j]));
        if (CaseKey(earlier) != CaseKey(later)) continue;
        if (earlier == later) {
          Conflict(Format(Translate("the catalogue names \"%s\" twice"),
                          FilePath(current_, later)));
        } else {
          Conflict(DifferInCase(FilePath(current_, earlier), FilePath(current_, later)));
        }
        break;
      }
    }
    run_.clear();
    runNames_.clear();
  }

  std::string_view RunNameOf(const RunName& n) const {
    return std::string_view(runNames_).substr(n.name, n.length);
  }

  static std::string Key(std::uint32_t parent, std::string caseKey) {
    return caseKey.append(1, '\0').append(std::to_string(parent));
  }

  // The levels of a safe folder path, made where missing; returns the last one's number.
  std::uint32_t Levels(std::string_view path) {
    std::uint32_t level = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
      if (i < path.size() && path[i] != '\\' && path[i] != '/') continue;
      if (i > start) level = Child(level, path.substr(start, i - start));
      start = i + 1;
    }
    return level;
  }

  std::uint32_t Child(std::uint32_t parent, std::string_view name) {
    const auto index = static_cast<std::uint32_t>(levels_.size());
    const auto [at, added] = levelKeys_.try_emplace(Key(parent, CaseKey(name)), index);
    if (!added) {
      const Level& found = levels_[at->second];
      if (NameOf(found) != name) {
        const std::string above = PathOf(parent);
        Conflict(DifferInCase(PathOf(at->second),
                              above.empty() ? std::string(name) : above + "\\" + std::string(name)));
      }
      return at->second;
    }
    levels_.push_back(Level{parent, static_cast<std::uint32_t>(names_.size()),
                            static_cast<std::uint16_t>(name.size()), 0, false});
    names_.append(name);
    ++levels_[parent].children;
    return index;
  }

  std::string_view NameOf(const Level& level) const {
    return std::string_view(names_).substr(level.name, level.length);
  }

  // '\'-separated, without a trailing one; the root's is empty.
  std::string PathOf(std::uint32_t level) const {
    std::string path;
    for (std::uint32_t l = level; l != 0; l = levels_[l].parent) {
      std::string part(NameOf(levels_[l]));
      path = path.empty() ? part : part + "\\" + path;
    }
    return path;
  }

  std::string FilePath(std::uint32_t level, const std::string& name) const {
    const std::string folder = PathOf(level);
    return folder.empty() ? name : folder + "\\" + name;
  }

  static std::string DifferInCase(const std::string& first, const std::string& second) {
    return Format(Translate("the catalogue has \"%s\" and \"%s\", which differ only in upper and "
                            "lower case and would be one name on Windows"),
                  first, second);
  }

  // Kept for after the walk: an unsafe name later on is reported first.
  void Conflict(std::string message) {
    if (!conflict_) conflict_ = std::move(message);
  }

  CodePage& codePage_;
  std::string names_;
  std::vector<Level> levels_;
  std::unordered_map<std::string, std::uint32_t> levelKeys_;
  std::vector<std::uint32_t> recordLevels_;  // each folder record's level
  std::size_t secondFolder_ = 0;
  std::uint32_t current_ = 0;
  std::string folderPath_;  // the current record's, decoded
  std::string fileName_;    // the last file's, decoded
  // The current folder record's files, 16 bytes and the name's bytes each.
  std::vector<RunName> run_;
  std::string runNames_;
  bool keepTopNames_;
  std::vector<std::string> topNames_;
  std::optional<std::string> conflict_;
};

}  // namespace

CheckedCatalogue CheckCatalogueIsSafe(OpenedPackage& package, CodePage& codePage,
                                      const CheckedRecordVisitor& take) {
  NameCheck check(codePage, /*keepTopNames=*/static_cast<bool>(take));
  WalkCatalogue(package, [&](const CatalogueRecord& record) {
    const std::string& decoded =
        record.tag == kFolderRecord ? check.Folder(record.text) : check.File(record.text);
    if (take) take(record, decoded);
    return true;
  });
  check.ThrowConflict();
  if (check.BeginSecondWalk()) {
    WalkCatalogue(package, [&](const CatalogueRecord& record) {
      if (record.tag == kFolderRecord) {
        check.SecondFolder();
      } else {
        check.SecondFile(record.text);
      }
      return true;
    });
  }
  return CheckedCatalogue{check.TakeTopNames()};
}

}  // namespace quillspan::packer
