#pragma once
// The language the windows speak, and the one the user's Windows speaks. The texts of each
// window are kept beside each other, one per language; Portuguese is the system's own.
#include <windows.h>

namespace quillspan::win {

enum class Language { Portuguese, English };

// Portuguese for any Portuguese UI language of the user (pt-BR, pt-PT, ...), English for
// every other: the windows have no third language to offer.
Language LanguageOfUiLanguage(LANGID uiLanguage);
// LanguageOfUiLanguage of GetUserDefaultUILanguage.
Language UserLanguage();

// The text of a pair kept as {Portuguese, English}.
inline const wchar_t* InLanguage(Language language, const wchar_t* portuguese,
                                 const wchar_t* english) {
  return language == Language::English ? english : portuguese;
}

}  // namespace quillspan::win
