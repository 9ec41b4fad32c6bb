#include "dirtree/folder_reader.h"

#include <algorithm>
#include <numeric>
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

bool PassesFileTest(std::uint32_t attributes, AttributeSet listed) {
  return listed.Contains(kNormalAttr) || (attributes & listed.SearchMask()) != 0;
}

// Puts entries in CompareNodes order, equal ones in the order listed.
//
// Besides the locale calls, what a read of a large folder costs is mostly memory: freed
// pages go back to the system, so every expansion faults its buffers in anew (under
// Wine about 5 ms a megabyte). So the keys share one buffer and are dropped after the
// sort, only an index is sorted, and the entries move once, into their places.
void SortEntries(std::vector<ListedEntry>& entries) {
  const size_t count = entries.size();
  std::string keys;
  // Room for the keys as AppendSortKey asks for it: reserved, not touched, so that the
  // buffer does not grow while it fills.
  size_t room = 0;
  for (const ListedEntry& entry : entries) room += SortKeyRoom(entry.Name);
  keys.reserve(room);
  std::vector<std::uint32_t> keyEnds(count);
  for (size_t i = 0; i < count; ++i) {
    AppendSortKey(entries[i].Name, keys);
    keyEnds[i] = static_cast<std::uint32_t>(keys.size());
  }
  const auto keyOf = [&](std::uint32_t i) {
    const std::uint32_t begin = i == 0 ? 0 : keyEnds[i - 1];
    return std::string_view(keys).substr(begin, keyEnds[i] - begin);
  };
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const int compared = CompareNodes(entries[a].Kind, keyOf(a), entries[b].Kind, keyOf(b));
    return compared != 0 ? compared < 0 : a < b;
  });

  // Place entries[order[i]] at i, following each cycle of the permutation.
  for (std::uint32_t start = 0; start < count; ++start) {
    if (order[start] == start) continue;
    ListedEntry held = std::move(entries[start]);
    std::uint32_t at = start;
    for (;;) {
      const std::uint32_t from = order[at];
      order[at] = at;
      if (from == start) {
        entries[at] = std::move(held);
        break;
      }
      entries[at] = std::move(entries[from]);
      at = from;
    }
  }
}

}  // namespace

std::vector<ListedEntry> ReadFolder(const std::wstring& folder, const ListingSettings& settings) {
  const std::uint32_t searchAttr = settings.ListedAttributes.SearchMask();
  const std::vector<std::wstring_view> patterns =
      settings.ReadFiles ? SplitMask(settings.Mask) : std::vector<std::wstring_view>{};
  // The folder pass lists "*.*" anyway; each "*.*" pattern takes its files from that same
  // pass instead of listing the folder again.
  const auto allEntriesPatterns = std::count(patterns.begin(), patterns.end(), kAllEntries);

  // Folders and files together: the sort puts the folders first.
  std::vector<ListedEntry> entries;
  ListFolder(folder + std::wstring(kAllEntries), searchAttr, [&](const WIN32_FIND_DATAW& entry) {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!IsDotEntry(entry.cFileName))
        entries.push_back({entry.cFileName, entry.dwFileAttributes, kFolderNode, false});
    } else if (PassesFileTest(entry.dwFileAttributes, settings.ListedAttributes)) {
      for (auto i = allEntriesPatterns; i > 0; --i)
        entries.push_back({entry.cFileName, entry.dwFileAttributes, kFileNode, false});
    }
    return true;
  });
  for (ListedEntry& entry : entries)
    if (entry.Kind == kFolderNode)
      entry.HasEntries = HasEntries(folder + entry.Name + L'\\', searchAttr);

  for (std::wstring_view pattern : patterns) {
    if (pattern.empty() || pattern == kAllEntries) continue;  // an empty one matches nothing
    ListFolder(folder + std::wstring(pattern), searchAttr, [&](const WIN32_FIND_DATAW& entry) {
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          PassesFileTest(entry.dwFileAttributes, settings.ListedAttributes))
        entries.push_back({entry.cFileName, entry.dwFileAttributes, kFileNode, false});
      return true;
    });
  }
  SortEntries(entries);
  return entries;
}

}  // namespace quillspan::dirtree
