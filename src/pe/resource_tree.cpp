#include "resource_tree.h"

#include <algorithm>
#include <map>
#include <set>

#include "byte_io.h"
#include "pe_error.h"

namespace quillspan::pe {
namespace {

constexpr std::uint32_t kHighBit = 0x80000000;
constexpr std::uint32_t kDirectoryHeaderSize = 16;
constexpr std::uint32_t kEntrySize = 8;
constexpr std::uint32_t kDataEntrySize = 16;
constexpr int kLevels = 3;  // type, name, language
// Far more than any program carries. Every entry of every table visited counts, so that a
// tree cannot make the walk long, whatever its tables point at.
constexpr std::size_t kMaxResources = 4096;
constexpr std::size_t kMaxEntriesVisited = 4 * kMaxResources;

// Reads the tree once over: a table or a data entry that two entries point at (a
// loop is one such case) is refused, and the bytes copied out, names and data, may not add
// up to more than the section holds. A real tree shares nothing; one that shares could
// otherwise make a small file name millions of resources, or one blob thousands of times.
class TreeReader {
 public:
  TreeReader(const PeImage& image, std::string_view tree, std::uint64_t byteBudget)
      : image_(image), tree_(tree, PeFault::DamagedResources), bytesLeft_(byteBudget) {}

  void ReadDirectory(std::uint32_t offset, int level, Resource& path, std::vector<Resource>& out) {
    Claim(offset);
    const std::uint32_t named = tree_.U16(offset + 12);
    const std::uint32_t numbered = tree_.U16(offset + 14);
    for (std::uint32_t i = 0; i < named + numbered; ++i) {
      if (++entriesVisited_ > kMaxEntriesVisited) throw PeError(PeFault::ResourcesTooMany);
      const std::uint64_t entry = offset + kDirectoryHeaderSize + std::uint64_t(i) * kEntrySize;
      const std::uint32_t nameField = tree_.U32(entry);
      const std::uint32_t target = tree_.U32(entry + 4);
      ResourceId id;
      if (nameField & kHighBit) {
        id.name = ReadName(nameField & ~kHighBit);
      } else {
        if (nameField > 0xFFFF) tree_.Fail();
        id.number = static_cast<std::uint16_t>(nameField);
      }
      const bool isDirectory = (target & kHighBit) != 0;
      if (isDirectory != (level < kLevels - 1)) tree_.Fail();
      if (level == 0) path.type = id;
      if (level == 1) path.name = id;
      if (isDirectory) {
        ReadDirectory(target & ~kHighBit, level + 1, path, out);
        continue;
      }
      if (!id.IsNumber()) tree_.Fail();  // a language is a number
      Claim(target);
      path.language = id.number;
      const std::uint32_t rva = tree_.U32(target);
      const std::uint32_t size = tree_.U32(target + 4);
      path.codePage = tree_.U32(target + 8);
      const auto data = image_.At(rva, size);
      if (!data) tree_.Fail();
      if (out.size() == kMaxResources) throw PeError(PeFault::ResourcesTooMany);
      Spend(size);
      path.data = std::string(*data);
      out.push_back(path);
    }
  }

 private:
  // A table, name or data entry at offset: the first time it is reached.
  void Claim(std::uint32_t offset) {
    if (!reached_.insert(offset).second) throw PeError(PeFault::SharedResources);
  }
  void Spend(std::uint64_t bytes) {
    if (bytes > bytesLeft_) throw PeError(PeFault::ResourcesTooMany);
    bytesLeft_ -= bytes;
  }

  std::u16string ReadName(std::uint32_t offset) {
    const std::uint32_t length = tree_.U16(offset);
    if (length == 0) tree_.Fail();
    if (!tree_.Holds(std::uint64_t(offset) + 2, 2 * std::uint64_t(length))) tree_.Fail();
    Spend(2 * std::uint64_t(length));
    std::u16string name;
    name.reserve(length);
    for (std::uint32_t i = 0; i < length; ++i) {
      name += static_cast<char16_t>(tree_.U16(offset + 2 + 2 * std::uint64_t(i)));
    }
    return name;
  }

  const PeImage& image_;
  ByteReader tree_;
  std::set<std::uint32_t> reached_;
  std::size_t entriesVisited_ = 0;
  std::uint64_t bytesLeft_;
};

using LanguageLevel = std::map<std::uint16_t, const Resource*>;
using NameLevel = std::map<ResourceId, LanguageLevel>;
using TypeLevel = std::map<ResourceId, NameLevel>;

// Appends a directory table for ids (names first, as the map orders them); each entry's
// target is filled in later at the returned offset + 16 + 8 * i + 4.
template <class Level>
std::uint32_t AppendDirectory(std::string& out, const Level& level) {
  const auto at = static_cast<std::uint32_t>(out.size());
  std::uint16_t named = 0;
  for (const auto& [id, unused] : level) {
    if constexpr (std::is_same_v<typename Level::key_type, ResourceId>) {
      if (!id.IsNumber()) ++named;
    }
  }
  out.append(12, '\0');  // characteristics, time stamp, version: 0, for the same bytes always
  AppendU16(out, named);
  AppendU16(out, static_cast<std::uint16_t>(level.size() - named));
  out.append(level.size() * kEntrySize, '\0');
  return at;
}

}  // namespace

std::strong_ordering ResourceId::operator<=>(const ResourceId& other) const {
  if (IsNumber() != other.IsNumber()) {
    return IsNumber() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  if (IsNumber()) return number <=> other.number;
  return name.compare(other.name) <=> 0;
}

std::vector<Resource> ReadResources(const PeImage& image) {
  const DataDirectory directory = image.Directory(kResourceDirectory);
  std::vector<Resource> resources;
  if (directory.rva == 0 || directory.size == 0) return resources;
  const auto tree = image.At(directory.rva, directory.size);
  if (!tree) throw PeError(PeFault::DamagedResources);
  // The data entries hold RVAs of their own; the tree's offsets are relative to its start.
  // What can be copied out is what the section holds: the names and data of a tree that
  // shares nothing fit in it.
  const auto section = image.SectionOf(directory.rva);
  const std::uint64_t budget = section ? image.Sections()[*section].rawSize : 0;
  Resource path;
  TreeReader(image, *tree, budget).ReadDirectory(0, 0, path, resources);
  return resources;
}

std::string LayOutResources(std::vector<Resource> resources, std::uint32_t sectionRva) {
  TypeLevel types;
  for (const Resource& r : resources) types[r.type][r.name][r.language] = &r;

  // Directory tables first, breadth first, as linkers lay them out; each entry's target is
  // patched once the table it points to is placed.
  std::string out;
  auto fillEntry = [&](std::uint32_t table, std::size_t i, const ResourceId& id) {
    const std::uint32_t at =
        table + kDirectoryHeaderSize + static_cast<std::uint32_t>(i) * kEntrySize;
    if (id.IsNumber()) PutU32(out, at, id.number);
    return at;
  };
  std::vector<std::pair<std::uint32_t, const ResourceId*>> namedEntries;  // name fields to fill
  std::vector<std::pair<std::uint32_t, const NameLevel*>> nameTables;
  std::vector<std::pair<std::uint32_t, const LanguageLevel*>> languageTables;
  std::vector<std::pair<std::uint32_t, const Resource*>> dataEntries;

  const std::uint32_t root = AppendDirectory(out, types);
  std::size_t i = 0;
  for (const auto& [type, names] : types) {
    const std::uint32_t entry = fillEntry(root, i++, type);
    if (!type.IsNumber()) namedEntries.emplace_back(entry, &type);
    nameTables.emplace_back(entry + 4, &names);
  }
  for (const auto& [targetField, names] : nameTables) {
    const std::uint32_t table = AppendDirectory(out, *names);
    PutU32(out, targetField, table | kHighBit);
    std::size_t j = 0;
    for (const auto& [name, languages] : *names) {
      const std::uint32_t entry = fillEntry(table, j++, name);
      if (!name.IsNumber()) namedEntries.emplace_back(entry, &name);
      languageTables.emplace_back(entry + 4, &languages);
    }
  }
  for (const auto& [targetField, languages] : languageTables) {
    const std::uint32_t table = AppendDirectory(out, *languages);
    PutU32(out, targetField, table | kHighBit);
    std::size_t j = 0;
    for (const auto& [language, resource] : *languages) {
      const std::uint32_t entry = fillEntry(table, j++, ResourceId::Number(language));
      dataEntries.emplace_back(entry + 4, resource);
    }
  }
  std::vector<std::pair<std::uint32_t, const Resource*>> dataFields;
  for (const auto& [targetField, resource] : dataEntries) {
    PutU32(out, targetField, static_cast<std::uint32_t>(out.size()));
    dataFields.emplace_back(static_cast<std::uint32_t>(out.size()), resource);
    out.append(kDataEntrySize, '\0');
  }
  for (const auto& [entry, id] : namedEntries) {
    PutU32(out, entry, static_cast<std::uint32_t>(out.size()) | kHighBit);
    AppendU16(out, static_cast<std::uint16_t>(id->name.size()));
    for (char16_t c : id->name) AppendU16(out, static_cast<std::uint16_t>(c));
  }
  for (const auto& [field, resource] : dataFields) {
    PadTo(out, 8);
    PutU32(out, field, sectionRva + static_cast<std::uint32_t>(out.size()));
    PutU32(out, field + 4, static_cast<std::uint32_t>(resource->data.size()));
    PutU32(out, field + 8, resource->codePage);
    out += resource->data;
  }
  return out;
}

}  // namespace quillspan::pe
