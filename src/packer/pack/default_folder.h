#pragma once
// The folder a package proposes to its user, under the user's temporary folder: the one
// --default-folder names, or else one named after the title, so that the files do not land
// loose in the temporary folder itself.
#include <string>

#include "packer/i18n/code_page.h"

namespace quillspan::packer {

// Where the proposed folder's name came from, as pack --json says it.
enum class DefaultFolderSource { Option, Title, Fallback };

// The name given to a package whose title gives none.
inline constexpr char kFallbackDefaultFolder[] = "Package";

struct DefaultFolder {
  std::string name;  // UTF-8, relative, without the backslashes it is stored between
  DefaultFolderSource source = DefaultFolderSource::Title;
};

// The title made a folder name by the rule the stub itself applies to the package's folder
// paths (package/safe_names.h): the characters Windows refuses in a name (< > : " / \ | ?
// * and control characters) dropped, runs of blanks made one, leading blanks and trailing
// dots and blanks dropped, at most 64 characters. A title that leaves nothing, a device
// name, or a name the code page cannot hold gives kFallbackDefaultFolder.
DefaultFolder DefaultFolderForTitle(const std::string& title, CodePage& codePage);

// "option", "title", "fallback".
const char* DefaultFolderSourceName(DefaultFolderSource source);

}  // namespace quillspan::packer
