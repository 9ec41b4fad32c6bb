#include "packer/pack/default_folder.h"

#include <string_view>

#include "package/safe_names.h"

namespace quillspan::packer {
namespace {

// Long enough for any product's name and version, short enough to leave room in a path.
constexpr std::size_t kMaxCharacters = 64;

bool RefusedInAName(unsigned char c) {
  return c < 0x20 || c == 0x7F ||
         std::string_view("<>:\"/\\|?*").find(char(c)) != std::string_view::npos;
}

}  // namespace

DefaultFolder DefaultFolderForTitle(const std::string& title, CodePage& codePage) {
  std::string name;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < title.size() && characters < kMaxCharacters;) {
    const auto c = static_cast<unsigned char>(title[i]);
    // One whole UTF-8 character at a time, so that the cut never splits one.
    std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    if (i + length > title.size()) break;
    if (length == 1 && RefusedInAName(c)) {
      i += 1;
      continue;
    }
    if (c == ' ' && (name.empty() || name.back() == ' ')) {
      i += 1;
      continue;
    }
    name.append(title, i, length);
    i += length;
    ++characters;
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  const auto encoded = codePage.Encode(name);
  if (name.empty() || !IsSafeFolderPath<char>(name) || !encoded) {
    return {kFallbackDefaultFolder, DefaultFolderSource::Fallback};
  }
  return {name, DefaultFolderSource::Title};
}

const char* DefaultFolderSourceName(DefaultFolderSource source) {
  switch (source) {
    case DefaultFolderSource::Option:
      return "option";
    case DefaultFolderSource::Title:
      return "title";
    case DefaultFolderSource::Fallback:
      break;
  }
  return "fallback";
}

}  // namespace quillspan::packer
