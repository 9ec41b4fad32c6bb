#include "win/ui_language.h"

namespace quillspan::win {

Language LanguageOfUiLanguage(LANGID uiLanguage) {
  return PRIMARYLANGID(uiLanguage) == LANG_PORTUGUESE ? Language::Portuguese : Language::English;
}

Language UserLanguage() { return LanguageOfUiLanguage(GetUserDefaultUILanguage()); }

}  // namespace quillspan::win
