#pragma once
// The packer's texts are written in English and translated by a gettext catalogue: po/*.po,
// compiled into <prefix>/share/locale/LANG/LC_MESSAGES/quillspan.mo, found from the
// executable's own folder (<prefix>/bin), so that the installed command and a build tree both
// find theirs. On Linux glibc's gettext reads it, in the language the locale of the
// environment names; the Windows build has no libintl and reads the catalogue itself
// (mo_catalogue.h), in the language of LC_ALL, LC_MESSAGES or LANG, else the user's.
// Until StartTranslation runs (the tests drive the commands in-process without it) every text
// comes out in English.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Marks a text for xgettext where it is defined; it is translated where it is used.
#define N_(text) text

namespace quillspan::packer {

void StartTranslation();

// Letters, digits, '_', '-', '.' and '@' only: what a locale name is made of.
bool IsPlainLocaleName(std::string_view name);
// The language a locale name asks for, as the catalogues' folders are named ("pt_BR.UTF-8"
// and "pt-BR" give "pt_BR"); nothing for C, POSIX, an empty name, and any name that is not
// plain, which could lead the Windows build's catalogue path out of share/locale.
std::optional<std::string> CatalogueLanguage(std::string_view localeName);

// The translation of english, or english itself.
const char* Translate(const char* english);
// The form for n: one of the two English forms, or the catalogue's form for n.
const char* TranslatePlural(const char* singular, const char* plural, std::uint64_t n);
// For a short text whose translation depends on where it is used.
const char* TranslateInContext(const char* context, const char* english);

}  // namespace quillspan::packer
