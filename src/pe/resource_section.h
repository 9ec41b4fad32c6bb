#pragma once
// Writing a new resource tree into an image. The tree is rebuilt in place of the old one,
// in the section that holds it, and the sections behind it move to make room: linkers put
// the base relocations there, and nothing in an image points at them but their data
// directory. Anything else behind the resources, or anything that would have to move
// along with them, is refused rather than guessed at.
#include <string>
#include <vector>

#include "pe_image.h"
#include "resource_tree.h"

namespace quillspan::pe {

// The image with its resource tree replaced by resources; its section sizes, SizeOfImage,
// SizeOfInitializedData, the relocations' directory and the checksum follow. Throws
// PeError when the image cannot take it: no resource section, one that holds more than the
// tree, a section behind it other than the relocations, relocations into what moves,
// bytes behind the last section, a signature.
std::string ReplaceResources(const PeImage& image, const std::vector<Resource>& resources);

}  // namespace quillspan::pe
