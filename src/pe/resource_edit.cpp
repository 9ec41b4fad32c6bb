#include "resource_edit.h"

#include <algorithm>

#include "pe_error.h"

namespace quillspan::pe {
namespace {

bool IsType(const Resource& r, std::uint16_t type) { return r.type == ResourceId::Number(type); }

// The first resource of type in the tree's order (name, then language).
const Resource* First(const std::vector<Resource>& resources, std::uint16_t type) {
  const Resource* first = nullptr;
  for (const Resource& r : resources) {
    if (!IsType(r, type)) continue;
    // Compares all candidates, because the vector may be in any order. Returns null when the type
    // does not occur.
    if (!first || r.name < first->name || (r.name == first->name && r.language < first->language)) {
      first = &r;
    }
  }
  return first;
}

const Resource* FindIcon(const std::vector<Resource>& resources, std::uint16_t number,
                         std::uint16_t language) {
  const Resource* any = nullptr;
  for (const Resource& r : resources) {
    if (!IsType(r, kIconType) || r.name != ResourceId::Number(number)) continue;
    if (r.language == language) return &r;
    // Remembered in case no entry has the wanted language; null comes back only when the number is
    // missing altogether.
    any = &r;
  }
  return any;  // the loader falls back to another language too
}

}  // namespace

void ReplaceMainIcon(std::vector<Resource>& resources, const std::vector<IconImage>& images) {
  Resource group;
  group.type = ResourceId::Number(kGroupIconType);
  group.name = ResourceId::Number(1);
  if (const Resource* old = First(resources, kGroupIconType)) {
    group.name = old->name;
    group.language = old->language;
    std::vector<std::uint16_t> listed;
    // Parsed before anything is erased, so a damaged group throws while the list is still
    // untouched.
    for (const IconGroupEntry& e : ParseIconGroup(old->data)) listed.push_back(e.number);
    // Copies, because old points into the vector whose elements erase_if is about to move.
    const ResourceId oldName = old->name;
    const std::uint16_t oldLanguage = old->language;
    std::erase_if(resources, [&](const Resource& r) {
      if (IsType(r, kGroupIconType)) return r.name == oldName && r.language == oldLanguage;
      return IsType(r, kIconType) && r.name.IsNumber() &&
             std::find(listed.begin(), listed.end(), r.name.number) != listed.end();
    });
  }
  // Starts above the highest number still in use and fills no gaps: if icons 3 and 7 remain, three
  // new images get 8, 9 and 10. It is 32 bits wide so that 65535 + 1 does not wrap to 0.
  std::uint32_t next = 1;
  for (const Resource& r : resources) {
    if (IsType(r, kIconType) && r.name.IsNumber())
      next = std::max<std::uint32_t>(next, r.name.number + 1u);
  }
  if (next + images.size() > 0xFFFF) throw PeError(PeFault::IconTooManyImages);
  // Has to come before the loop, which advances next; group and loop then hand out the same
  // numbers in the same order.
  group.data = EncodeIconGroup(images, static_cast<std::uint16_t>(next));
  for (const IconImage& image : images) {
    Resource icon;
    icon.type = ResourceId::Number(kIconType);
    icon.name = ResourceId::Number(static_cast<std::uint16_t>(next++));
    icon.language = group.language;
    icon.data = image.data;
    resources.push_back(std::move(icon));
  }
  resources.push_back(std::move(group));
}

void ReplaceVersion(std::vector<Resource>& resources, const VersionInfo& info) {
  Resource version;
  version.type = ResourceId::Number(kVersionType);
  version.name = ResourceId::Number(1);
  if (const Resource* old = First(resources, kVersionType)) {
    // Taken before the erase, which leaves old dangling.
    version.name = old->name;
    version.language = old->language;
  }
  // Removes the version resources of every name and language, so exactly one remains afterwards.
  // Its data comes from info alone; nothing of the old text is merged in.
  std::erase_if(resources, [](const Resource& r) { return IsType(r, kVersionType); });
  version.data = EncodeVersionInfo(info);
  resources.push_back(std::move(version));
}

std::optional<std::vector<IconImage>> FindMainIcon(const std::vector<Resource>& resources) {
  const Resource* group = First(resources, kGroupIconType);
  if (!group) return std::nullopt;
  std::vector<IconImage> images;
  std::vector<std::uint16_t> listed;
  for (const IconGroupEntry& entry : ParseIconGroup(group->data)) {
    // One image listed many times would be copied as many times.
    if (std::find(listed.begin(), listed.end(), entry.number) != listed.end()) {
      throw PeError(PeFault::SharedResources);
    }
    listed.push_back(entry.number);
    const Resource* icon = FindIcon(resources, entry.number, group->language);
    if (!icon) throw PeError(PeFault::DamagedResources);
    IconImage image = entry.image;
    image.data = icon->data;
    images.push_back(std::move(image));
  }
  return images;
}

std::optional<VersionInfo> FindVersion(const std::vector<Resource>& resources) {
  const Resource* version = First(resources, kVersionType);
  if (!version) return std::nullopt;
  return DecodeVersionInfo(version->data);
}

}  // namespace quillspan::pe
