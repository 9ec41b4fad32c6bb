#pragma once
#include "package/package_header.h"

namespace quillspan {

class Screen;

// Fills header from the package file header.ExePath (set by the caller). False after
// message 6 naming that file when it cannot be opened or read, or its trailer or header
// is cut off; fields read before the failure keep their values.
bool ReadPackageHeader(Screen& screen, PackageHeader& header);

}  // namespace quillspan
