#pragma once
// The two resources a publisher replaces, over the list of an image's resources: the icon
// Explorer shows (the first icon group in the tree's order, with the images it lists) and
// the version resource. And the same two read back.
#include <optional>
#include <string>
#include <vector>

#include "icon_file.h"
#include "resource_tree.h"
#include "version_info.h"

namespace quillspan::pe {

// Replaces the first icon group and the images it lists by images, under the group's own
// name and language (number 1, neutral, when there was none). Other groups stay; the new
// images take RT_ICON numbers after every one still in use.
void ReplaceMainIcon(std::vector<Resource>& resources, const std::vector<IconImage>& images);

// Replaces every version resource by info, under the first one's name and language (number
// 1, neutral, when there was none).
void ReplaceVersion(std::vector<Resource>& resources, const VersionInfo& info);

// The first icon group's images, with their bytes; nothing when there is no group. Throws
// PeError(DamagedResources) when the group names an image the tree lacks,
// SharedResources when it names one twice.
std::optional<std::vector<IconImage>> FindMainIcon(const std::vector<Resource>& resources);

// The first version resource, decoded; nothing when there is none.
std::optional<VersionInfo> FindVersion(const std::vector<Resource>& resources);

}  // namespace quillspan::pe
