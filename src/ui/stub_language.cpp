#include "ui/stub_language.h"

#include <windows.h>

namespace quillspan {

win::Language LanguageOfMarker(std::string_view marker, win::Language userLanguage) {
  while (!marker.empty() && marker.back() == '\0') marker.remove_suffix(1);
  if (marker == "en") return win::Language::English;
  if (marker == "auto") return userLanguage;
  return win::Language::Portuguese;
}

win::Language PackageLanguage() {
  std::string_view marker;
  // A module's resources stay mapped as long as it is loaded: nothing to free.
  if (HRSRC found =
          FindResourceW(nullptr, kLanguageResourceName, MAKEINTRESOURCEW(10) /* RT_RCDATA */)) {
    if (HGLOBAL loaded = LoadResource(nullptr, found)) {
      if (const void* bytes = LockResource(loaded)) {
        marker = std::string_view(static_cast<const char*>(bytes), SizeofResource(nullptr, found));
      }
    }
  }
  return LanguageOfMarker(marker, win::UserLanguage());
}

}  // namespace quillspan
