#include "ui/stub_language.h"

#include <windows.h>

#include <cstdint>

namespace quillspan {

win::Language LanguageOfMarker(std::string_view marker, win::Language userLanguage) {
  while (!marker.empty() && marker.back() == '\0') marker.remove_suffix(1);
  if (marker == "en") return win::Language::English;
  if (marker == "auto") return userLanguage;
  return win::Language::Portuguese;
}

namespace {

// Every name the packer writes fits, with room for NULs behind it.
constexpr DWORD kLongestMarker = 16;

// True when size bytes from bytes lie in the running image. The loader hands out a
// resource's address as the image's base plus whatever the resource entry says, unchecked:
// a damaged or hostile entry may point anywhere.
bool WithinImage(const void* bytes, DWORD size) {
  const auto* base = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const std::uintptr_t offset =
      reinterpret_cast<std::uintptr_t>(bytes) - reinterpret_cast<std::uintptr_t>(base);
  const std::uintptr_t imageSize = nt->OptionalHeader.SizeOfImage;
  return offset <= imageSize && size <= imageSize - offset;
}

}  // namespace

win::Language PackageLanguage() {
  std::string_view marker;
  // A module's resources stay mapped as long as it is loaded: nothing to free. A marker
  // that is too long, or lies outside the image, is no marker: the built language.
  if (HRSRC found =
          FindResourceW(nullptr, kLanguageResourceName, MAKEINTRESOURCEW(10) /* RT_RCDATA */)) {
    if (HGLOBAL loaded = LoadResource(nullptr, found)) {
      const void* bytes = LockResource(loaded);
      const DWORD size = SizeofResource(nullptr, found);
      if (bytes && size <= kLongestMarker && WithinImage(bytes, size)) {
        marker = std::string_view(static_cast<const char*>(bytes), size);
      }
    }
  }
  return LanguageOfMarker(marker, win::UserLanguage());
}

}  // namespace quillspan
