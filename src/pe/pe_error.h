#pragma once
// What can be wrong with an executable or an icon handed to this module. Each fault has one
// English text, all of them in pe_error.cpp, so that they are translated in one place.
#include <stdexcept>

namespace quillspan::pe {

enum class PeFault {
  // the executable
  NotAnExecutable,         // no MZ and PE headers, or they do not hold together
  DamagedSections,         // the section table, or a section's data, lies outside the file
  SectionInHeaders,        // a section's raw data starts below SizeOfHeaders
  NoResources,             // there is no resource section to rewrite
  ResourcesNotAlone,       // the resource section holds more than the resource tree
  UnmovableSection,        // something other than the relocations lies after the resources
  RelocationsIntoMoved,    // a relocation fixes a word inside the sections to be moved
  RelocationsInResources,  // the relocation directory lies inside the resource section
  DataBehindSections,      // bytes behind the last section (a package, a signature, symbols)
  Signed,                  // a signature that a rewrite would break
  DamagedResources,        // the resource tree reaches outside its section, or nests wrongly
  SharedResources,         // a table or data entry of the tree reached twice (or a loop)
  ResourcesTooMany,        // more entries, or more bytes named, than a real tree could hold
  ImageTooLarge,           // the rewritten image would pass a 32-bit size
  RewriteBroken,           // the rewritten image does not read back (a fault of ours, caught)
  // an icon file
  IconCutOff,               // the file ends inside its header or an image
  NotAnIcon,                // no icon header (reserved 0, type 1)
  IconWithoutImages,        // a count of 0
  IconTooManyImages,        // more images than an icon group holds
  IconImageOutside,         // an image's offset or size leaves the file, or overlaps the header
  IconImageNotPngOrBitmap,  // an image that is neither a PNG nor a device-independent bitmap
  IconImagesShared,         // two entries whose images share bytes
  // a version resource read back
  DamagedVersion,
};

class PeError : public std::runtime_error {
 public:
  explicit PeError(PeFault fault);
  PeFault Fault() const { return fault_; }

 private:
  PeFault fault_;
};

// The fault's text, one English sentence without a full stop.
const char* DescribeFault(PeFault fault);

}  // namespace quillspan::pe
