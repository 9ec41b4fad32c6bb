#pragma once
// The language of the package's windows, chosen by whoever packed it: a marker in the
// stub's own resources ("pt-BR", "en" or "auto"), which `quillspan pack --language` writes.
#include <string_view>

#include "win/ui_language.h"

namespace quillspan {

// The name of the marker, an RT_RCDATA resource holding its text (NULs after it ignored).
inline constexpr wchar_t kLanguageResourceName[] = L"QUILLSPAN_LANGUAGE";

// "en" is English; "auto" follows the user's language; "pt-BR", anything else and no
// marker at all are Portuguese, the windows' own language.
win::Language LanguageOfMarker(std::string_view marker, win::Language userLanguage);

// LanguageOfMarker of the running executable's marker and of the user's UI language; a
// marker longer than 16 bytes, or one whose bytes lie outside the image, counts as none.
win::Language PackageLanguage();

}  // namespace quillspan
