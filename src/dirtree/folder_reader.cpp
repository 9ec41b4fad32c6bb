#include "dirtree/folder_reader.h"

#include <algorithm>
#include <string_view>

#include "dirtree/folder_listing.h"
#include "dirtree/node_order.h"

namespace quillspan::dirtree {
namespace {

constexpr std::wstring_view kAllEntries = L"*.*";

std::vector<std::wstring_view> SplitMask(std::wstring_view mask) {
  std::vector<std::wstring_view> patterns;
  for (;;) {
    const size_t end = mask.find(L';');
    patterns.push_back(mask.substr(0, end));
    if (end == std::wstring_view::npos) return patterns;
    mask.remove_prefix(end + 1);
  }
}

bool PassesFileTest(std::uint32_t attributes, TFileType fileType) {
  return fileType.Contains(ftNormal) || (attributes & fileType.SearchAttr()) != 0;
}

}  // namespace

std::vector<ListedEntry> ReadFolder(const std::wstring& folder, const ListingSettings& settings) {
  const std::uint32_t searchAttr = settings.FileType.SearchAttr();
  const std::vector<std::wstring_view> patterns =
      settings.ReadFiles ? SplitMask(settings.Mask) : std::vector<std::wstring_view>{};
  // The folder pass lists "*.*" anyway; a "*.*" pattern takes its files from that same
  // pass instead of listing the folder a second time.
  const bool filesFromFolderPass =
      std::find(patterns.begin(), patterns.end(), kAllEntries) != patterns.end();

  std::vector<ListedEntry> folders;
  std::vector<ListedEntry> allFiles;
  ListFolder(folder + std::wstring(kAllEntries), searchAttr, [&](const WIN32_FIND_DATAW& entry) {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!IsDotEntry(entry.cFileName))
        folders.push_back({entry.cFileName, nkFolder, entry.dwFileAttributes, false});
    } else if (filesFromFolderPass && PassesFileTest(entry.dwFileAttributes, settings.FileType)) {
      allFiles.push_back({entry.cFileName, nkFile, entry.dwFileAttributes, false});
    }
    return true;
  });
  for (ListedEntry& sub : folders) sub.HasEntries = HasEntries(folder + sub.Name + L'\\', searchAttr);

  std::vector<ListedEntry> entries = std::move(folders);
  for (std::wstring_view pattern : patterns) {
    if (pattern.empty()) continue;  // matches nothing
    if (pattern == kAllEntries) {
      entries.insert(entries.end(), allFiles.begin(), allFiles.end());
      continue;
    }
    ListFolder(folder + std::wstring(pattern), searchAttr, [&](const WIN32_FIND_DATAW& entry) {
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          PassesFileTest(entry.dwFileAttributes, settings.FileType))
        entries.push_back({entry.cFileName, nkFile, entry.dwFileAttributes, false});
      return true;
    });
  }

  std::stable_sort(entries.begin(), entries.end(), [](const ListedEntry& a, const ListedEntry& b) {
    return CompareNodes(a.Kind, a.Name, b.Kind, b.Name) < 0;
  });
  return entries;
}

}  // namespace quillspan::dirtree
