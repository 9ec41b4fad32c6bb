#pragma once
// Reading the catalogue at the start of a run, making each catalogue folder under the
// destination as its record is met, so that every folder exists before any body is read.
#include <string>

#include "package/byte_source.h"
#include "package/package_header.h"

namespace quillspan {

class Screen;
struct RunState;

// Makes sure the folder path (one level below an existing one) exists. An entry of that
// name that is hidden or system does not count, and its creation then fails. False after
// message 13 naming the path.
bool CreateCatalogueFolder(Screen& screen, const std::wstring& path);

// Fills state.catalogue from source (the package file) and creates its folders under
// state.DestinationRoot. A folder path that would leave the destination (absolute, with a
// drive or colon, or a ".." level) is refused with message 13 before anything is made for
// it. False when a folder was refused or could not be made; source is then left where
// that record ended. Throws when the package cannot be read (also when the catalogue is
// cut off by the end of the file); otherwise leaves source where the catalogue ends.
bool ReadCatalogue(ByteSource& source, const PackageHeader& header, RunState& state,
                   Screen& screen);

}  // namespace quillspan
