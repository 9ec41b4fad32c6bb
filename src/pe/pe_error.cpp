#include "pe_error.h"

namespace quillspan::pe {

const char* DescribeFault(PeFault fault) {
  switch (fault) {
    case PeFault::NotAnExecutable:
      return "it is not a Windows executable (its MZ and PE headers do not hold together)";
    case PeFault::DamagedSections:
      return "its section table, or the data of a section, lies outside the file";
    case PeFault::SectionInHeaders:
      return "the data of a section starts inside its headers";
    case PeFault::NoResources:
      return "it has no resource section";
    case PeFault::ResourcesNotAlone:
      return "its resource section holds more than the resources, so it cannot be rebuilt";
    case PeFault::UnmovableSection:
      return "something other than the relocations follows its resources, and cannot be moved";
    case PeFault::RelocationsIntoMoved:
      return "its relocations fix words inside the sections that would have to move";
    case PeFault::RelocationsInResources:
      return "its relocations lie inside its resource section";
    case PeFault::DataBehindSections:
      return "it carries data behind its last section (a package, a signature or symbols)";
    case PeFault::Signed:
      return "it is signed, and rewriting its resources would break the signature";
    case PeFault::DamagedResources:
      return "its resource tree is damaged";
    case PeFault::SharedResources:
      return "its resource tree reaches one of its tables or resources from two places";
    case PeFault::ResourcesTooMany:
      return "its resource tree names more resources or bytes than its section holds";
    case PeFault::ImageTooLarge:
      return "the rewritten image would be larger than 4 GiB";
    case PeFault::RewriteBroken:
      return "the rewritten image would not be a valid executable";
    case PeFault::IconCutOff:
      return "the file ends inside its header or one of its images";
    case PeFault::NotAnIcon:
      return "it is not an icon (.ico) file";
    case PeFault::IconWithoutImages:
      return "the icon holds no images";
    case PeFault::IconTooManyImages:
      return "the icon holds more images than an executable's icon can (at most 64)";
    case PeFault::IconImageOutside:
      return "an image of the icon lies outside the file or over its header";
    case PeFault::IconImageNotPngOrBitmap:
      return "an image of the icon is neither a PNG nor a bitmap";
    case PeFault::IconImagesShared:
      return "two images of the icon share the same bytes";
    case PeFault::DamagedVersion:
      return "its version resource is damaged";
  }
  return "unknown fault";
}

PeError::PeError(PeFault fault) : std::runtime_error(DescribeFault(fault)), fault_(fault) {}

}  // namespace quillspan::pe
