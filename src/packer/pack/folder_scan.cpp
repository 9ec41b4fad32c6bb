/*
 * Walks the input folder and builds the tree of folders and files that the package is made from.
 * Scanner::Folder lists one folder, checks its names for collisions, records its files and then
 * calls itself for each subfolder, so a folder comes before what lies beneath it. The tree and the
 * refused names are shared by the whole walk. Most faults throw at once, but names that cannot be
 * stored are gathered, and ScanFolder reports them when the walk is over.
 */
#include "packer/pack/folder_scan.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "package/format.h"
#include "package/safe_names.h"
#include "packer/pack/file_time.h"
#include "packer/pack/refused_names.h"
#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"
#include "packer/platform/case_key.h"
#include "packer/platform/entry_facts.h"
#include "packer/platform/utf8_path.h"

namespace quillspan::packer {
namespace {

struct Entry {
  std::string name;  // UTF-8
  std::filesystem::path path;
  EntryFacts facts;
  bool folder = false;
};

class Scanner {
 public:
  Scanner(CodePage& codePage, ScannedTree& tree, const ScanOptions& options, RefusedNames& refused)
      : codePage_(codePage), tree_(tree), options_(options), refused_(refused) {}

  void Folder(const std::filesystem::path& dir, const std::string& shown,
              const std::string& encoded) {
    std::vector<Entry> entries = List(dir, shown);
    CheckCaseCollisions(entries, shown);

    const std::size_t index = tree_.folders.size();
    tree_.folders.push_back(ScannedFolder{encoded, shown, dir, {}});
    // This reference holds only until the recursion below: a subfolder's push_back may move the
    // elements of tree_.folders. The files are therefore filled in completely before the first
    // subfolder is entered.
    std::vector<ScannedFile>& files = tree_.folders[index].files;
    files.reserve(static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.folder; })));
    for (const Entry& e : entries) {
      if (!e.folder) files.push_back(File(e, Join(shown, e.name)));
    }
    for (const Entry& e : entries) {
      if (!e.folder) continue;
      const std::string childShown = Join(shown, e.name);
      const std::string childEncoded =
          (encoded.empty() ? std::string() : encoded + "\\") + Encode(e.name, childShown);
      // Encode limits a single name; this limits the whole path in code page bytes, with the
      // backslashes between the levels counted in.
      if (childEncoded.size() > kMaxTextLength) {
        throw InputError(Format(
            Translate("the path of the folder \"%s\" is longer than 255 bytes in code page %s"),
            childShown, codePage_.Number()));
      }
      Folder(e.path, childShown, childEncoded);
    }
  }

 private:
  static std::string Join(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
  }

  std::vector<Entry> List(const std::filesystem::path& dir, const std::string& shown) {
    std::vector<Entry> entries;
    std::error_code error;
    std::filesystem::directory_iterator it(dir, error);
    // A failed open or increment ends the loop just as the last entry does, so error must be
    // looked at afterwards, or a folder read halfway would pass for complete.
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
      Entry e;
      e.path = it->path();
      e.name = Utf8FromPath(e.path.filename());
      const std::string entryShown = Join(shown, e.name);
      // One look at the entry tells all the scan needs of it.
      e.facts = LookAtEntry(e.path);
      e.folder = e.facts.kind == EntryKind::Folder;
      // Left out before anything else is asked of it: an excluded link or device is no
      // business of the package's.
      if (!options_.exclude.Empty() && options_.exclude.Excludes(entryShown, e.folder)) continue;
      if (e.facts.kind == EntryKind::Link) {
        throw InputError(Format(Translate("symbolic links are not packed: \"%s\""), entryShown));
      }
      if (e.facts.kind == EntryKind::Unreadable) {
        throw InputError(Format(Translate("the file \"%s\" cannot be read"), entryShown));
      }
      if (e.facts.kind == EntryKind::Other) {
        throw InputError(Format(Translate("neither a file nor a folder: \"%s\""), entryShown));
      }
      // The entry is noted and skipped while the listing goes on, so one run can gather several
      // bad names. A folder refused here is not entered.
      if (!IsSafeFileName<char>(e.name)) {
        refused_.Add(entryShown, RefusedNames::Reason::RefusedByWindows);
        continue;
      }
      entries.push_back(std::move(e));
    }
    if (error) {
      throw InputError(Format(Translate("the folder \"%s\" cannot be read: %s"),
                              shown.empty() ? Utf8FromPath(dir) : shown, error.message()));
    }
    // The file system may list entries in any order; sorting by the bytes of the UTF-8 names gives
    // the same catalogue order each time. "B" comes before "a".
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
  }

  // Files and folders share one name space on Windows.
  static void CheckCaseCollisions(const std::vector<Entry>& entries, const std::string& shown) {
    std::map<std::string, const Entry*> seen;
    for (const Entry& e : entries) {
      // emplace keeps the earlier entry when the key is already there, so the message can show
      // both names. Excluded and refused entries were dropped by List and cannot collide.
      auto [it, added] = seen.emplace(CaseKey(e.name), &e);
      if (!added) {
        throw InputError(Format(Translate("the names \"%s\" and \"%s\" differ only in upper and "
                                          "lower case and would collide on Windows"),
                                Join(shown, it->second->name), Join(shown, e.name)));
      }
    }
  }

  std::string Encode(const std::string& name, const std::string& shown) {
    // A name the package cannot store is listed with the others at the end of the scan.
    auto encoded = codePage_.Encode(name);
    if (!encoded) {
      refused_.Add(shown, RefusedNames::Reason::NotInCodePage);
      // The empty name is a placeholder that lets the walk continue.
      return {};
    }
    if (encoded->size() > kMaxTextLength) {
      refused_.Add(shown, RefusedNames::Reason::TooLong);
      return {};
    }
    return *encoded;
  }

  ScannedFile File(const Entry& e, const std::string& shown) {
    ScannedFile f;
    f.name = Encode(e.name, shown);
    // The name in the file system's own form is kept beside the encoded one, because SourcePath
    // needs it to open the file again.
    f.sourceName = e.path.filename().native();
    // What is seen of the file here is what the packing checks again when it opens it.
    f.identity = e.facts.identity;
    f.size = f.identity.size;
    f.age = DosTimeOfModification(e.facts.modified, options_.latestTime, shown);
    tree_.totalBytes += f.size;
    ++tree_.fileCount;
    return f;
  }

  CodePage& codePage_;
  ScannedTree& tree_;
  const ScanOptions& options_;
  RefusedNames& refused_;
};

}  // namespace

std::filesystem::path SourcePath(const ScannedFolder& folder, const ScannedFile& file) {
  return folder.source / file.sourceName;
}

// Built from sourceName, as the stored name is in the package's code page and messages are in
// UTF-8.
std::string ShownPath(const ScannedFolder& folder, const ScannedFile& file) {
  const std::string name = Utf8FromPath(std::filesystem::path(file.sourceName));
  return folder.shownPath.empty() ? name : folder.shownPath + "/" + name;
}

ScannedTree ScanFolder(const std::filesystem::path& root, CodePage& codePage,
                       const ScanOptions& options) {
  std::error_code error;
  // An error while looking also gives false here, so a root that cannot be reached is reported as
  // not existing. Both checks follow links: the root may be a link to a folder, though links
  // inside it are refused.
  if (!std::filesystem::exists(root, error)) {
    throw InputError(
        Format(Translate("the input folder \"%s\" does not exist"), Utf8FromPath(root)));
  }
  if (!std::filesystem::is_directory(root, error)) {
    throw InputError(Format(Translate("\"%s\" is not a folder"), Utf8FromPath(root)));
  }
  ScannedTree tree;
  RefusedNames refused(codePage);
  // The root has an empty shown path and an empty encoded path, so names directly in it get no
  // leading separator.
  Scanner(codePage, tree, options, refused).Folder(root, "", "");
  // Must come before the return: after a refusal the tree can hold empty names.
  refused.ThrowIfAny(tree);
  return tree;
}

}  // namespace quillspan::packer
