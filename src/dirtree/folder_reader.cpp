#include "dirtree/folder_reader.h"

#include <algorithm>
#include <iterator>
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
  // The folder pass lists "*.*" anyway; each "*.*" pattern takes its files from that same
  // pass instead of listing the folder again.
  const auto allEntriesPatterns = std::count(patterns.begin(), patterns.end(), kAllEntries);

  std::vector<ListedEntry> entries;  // the folders, then the files
  std::vector<ListedEntry> files;
  ListFolder(folder + std::wstring(kAllEntries), searchAttr, [&](const WIN32_FIND_DATAW& entry) {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!IsDotEntry(entry.cFileName))
        entries.push_back({entry.cFileName, {}, nkFolder, entry.dwFileAttributes, false});
    } else if (PassesFileTest(entry.dwFileAttributes, settings.FileType)) {
      for (auto i = allEntriesPatterns; i > 0; --i)
        files.push_back({entry.cFileName, {}, nkFile, entry.dwFileAttributes, false});
    }
    return true;
  });
  for (ListedEntry& sub : entries) sub.HasEntries = HasEntries(folder + sub.Name + L'\\', searchAttr);

  for (std::wstring_view pattern : patterns) {
    if (pattern.empty() || pattern == kAllEntries) continue;  // an empty one matches nothing
    ListFolder(folder + std::wstring(pattern), searchAttr, [&](const WIN32_FIND_DATAW& entry) {
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          PassesFileTest(entry.dwFileAttributes, settings.FileType))
        files.push_back({entry.cFileName, {}, nkFile, entry.dwFileAttributes, false});
      return true;
    });
  }
  entries.insert(entries.end(), std::make_move_iterator(files.begin()),
                 std::make_move_iterator(files.end()));

  for (ListedEntry& entry : entries) entry.Key = SortKey(entry.Name);
  std::stable_sort(entries.begin(), entries.end(), [](const ListedEntry& a, const ListedEntry& b) {
    return CompareNodes(a.Kind, a.Key, b.Kind, b.Key) < 0;
  });
  return entries;
}

}  // namespace quillspan::dirtree
