/*
 * Finds the translation of an English text and falls back on the English when there is none. The
 * Windows build chooses a language, loads a catalogue file and searches it itself; the other build
 * leaves this to libintl. StartTranslation has to run first, as it sets up what the lookups read;
 * until then the Windows lookups return the English. Their results point into the loaded catalogue
 * or are the caller's own argument, so nobody frees them.
 */
#include "packer/i18n/translation.h"

#include <algorithm>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "packer/i18n/mo_catalogue.h"
#include "packer/i18n/text_format.h"
#include "packer/platform/utf8_path.h"
#else
#include <libintl.h>
#include <unistd.h>

#include <clocale>
#endif

namespace quillspan::packer {
namespace {

constexpr char kDomain[] = "quillspan";

// An executable /opt/tool/bin/app gives /opt/tool/share/locale.
std::filesystem::path LocaleFolder(const std::filesystem::path& executable) {
  return executable.parent_path().parent_path() / "share" / "locale";
}

std::string WithContext(const char* context, const char* english) {
  return std::string(context) + '\4' + english;  // how gettext keys a text with a context
}

#ifdef _WIN32

// Built on the first call, so a Translate that runs before StartTranslation finds it empty.
// Translations already handed out point into its bytes and would dangle if it were replaced.
std::optional<MoCatalogue>& Catalogue() {
  static std::optional<MoCatalogue> catalogue;
  return catalogue;
}

std::filesystem::path Executable() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // A buffer that is too small gives n equal to its size and a cut path. Only a smaller n means
    // that the path is whole, so the buffer doubles until then.
    if (n < path.size()) return path.substr(0, n);
    path.resize(path.size() * 2);
  }
}

// "pt_BR.UTF-8" as a Unix shell sets it, or the user's "pt-BR" from Windows. A variable
// whose value is no plain locale name is passed over: it becomes part of a path.
std::string WantedLanguage() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // LANG=C is a plain name too and ends the search: CatalogueLanguage then refuses it and the
    // texts stay English, whatever language Windows is set to.
    if (value && *value && IsPlainLocaleName(value)) return value;
  }
  wchar_t name[LOCALE_NAME_MAX_LENGTH];
  const int n = GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
  std::string language;
  // n counts the closing NUL, which is left out. On failure n is 0 and the language stays empty,
  // which CatalogueLanguage refuses.
  for (int i = 0; i + 1 < n; ++i) language += static_cast<char>(name[i]);  // ASCII by definition
  return language;
}

#else

std::filesystem::path Executable() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error);
}

#endif

}  // namespace

// Path separators and colons are refused, but dots pass, since "pt_BR.UTF-8" has one.
// CatalogueLanguage cuts the name at the first dot, so ".." becomes empty there and is refused.
bool IsPlainLocaleName(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == '@';
  });
}

// "pt-BR" and "pt_BR.UTF-8" both give "pt_BR"; "C.UTF-8" is cut to "C" and gives nothing, which
// means English.
std::optional<std::string> CatalogueLanguage(std::string_view localeName) {
  if (!IsPlainLocaleName(localeName)) return std::nullopt;
  std::string language(localeName.substr(0, localeName.find_first_of(".@")));
  for (char& c : language) {
    if (c == '-') c = '_';
  }
  if (language.empty() || language == "C" || language == "POSIX") return std::nullopt;
  return language;
}

#ifdef _WIN32

void StartTranslation() {
  const auto language = CatalogueLanguage(WantedLanguage());
  if (!language) return;
  const std::filesystem::path folder = LocaleFolder(Executable());
  // "pt_BR", then "pt": a country's catalogue first, then its language's.
  for (const std::string& name : {*language, language->substr(0, language->find('_'))}) {
    const std::filesystem::path file =
        folder / name / "LC_MESSAGES" / (std::string(kDomain) + ".mo");
    std::error_code error;
    // A missing file only moves the search on to the next name, while a damaged one ends it below.
    if (!std::filesystem::is_regular_file(file, error)) continue;
    auto catalogue = MoCatalogue::Load(file);
    if (!catalogue) {
      // Said once, in English: the catalogue that would translate it is the broken one.
      std::fprintf(stderr, "quillspan: %s\n",
                   Format(Translate("warning: the translations in \"%s\" are damaged and are "
                                    "not used; the texts are shown in English"),
                          Utf8FromPath(file))
                       .c_str());
      return;
    }
    Catalogue() = std::move(catalogue);
    return;
  }
}

const char* Translate(const char* english) {
  const char* found = Catalogue() ? Catalogue()->Find(english) : nullptr;
  return found ? found : english;
}

const char* TranslatePlural(const char* singular, const char* plural, std::uint64_t n) {
  // nullptr also comes back when the entry has fewer forms than the rule asks for; the English
  // pair then goes by n == 1.
  const char* found = Catalogue() ? Catalogue()->FindPlural(singular, n) : nullptr;
  return found ? found : n == 1 ? singular : plural;
}

const char* TranslateInContext(const char* context, const char* english) {
  // The key lasts only for this statement, which is enough: Find returns a pointer into the
  // catalogue, not into the key.
  const char* found = Catalogue() ? Catalogue()->Find(WithContext(context, english)) : nullptr;
  return found ? found : english;
}

#else

void StartTranslation() {
  // Without this the program stays in the "C" locale, where libintl translates nothing.
  std::setlocale(LC_ALL, "");
  const std::filesystem::path executable = Executable();
  // With an empty path LocaleFolder would give a folder relative to the current one, so libintl
  // keeps its default instead.
  if (!executable.empty()) bindtextdomain(kDomain, LocaleFolder(executable).c_str());
  // The packer writes UTF-8 whatever the locale's character set.
  bind_textdomain_codeset(kDomain, "UTF-8");
  textdomain(kDomain);
}

const char* Translate(const char* english) { return dgettext(kDomain, english); }

const char* TranslatePlural(const char* singular, const char* plural, std::uint64_t n) {
  return dngettext(kDomain, singular, plural, static_cast<unsigned long>(n));
}

const char* TranslateInContext(const char* context, const char* english) {
  const std::string key = WithContext(context, english);
  const char* found = dgettext(kDomain, key.c_str());
  // dgettext returns its own argument when it finds nothing, so the addresses tell. Passing that
  // on would show the context and point into key, which ends with this function.
  return found == key.c_str() ? english : found;
}

#endif

}  // namespace quillspan::packer
