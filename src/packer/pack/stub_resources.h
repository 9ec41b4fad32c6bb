#pragma once
// What a publisher sets in the packed executable's own resources: the icon Explorer shows
// and the version resource of its properties (pack --icon, --product-name,
// --product-version, --company). The stub's bytes are rewritten before the package is
// written behind them (src/pe/).
#include <optional>
#include <string>
#include <string_view>

namespace quillspan::packer {

struct PublisherResources {
  std::optional<std::string> icon;  // an .ico file
  std::optional<std::string> productName;
  std::optional<std::string> productVersion;
  std::optional<std::string> company;

  bool Any() const { return icon || productName || productVersion || company; }
};

// The stub with the publisher's icon and version resource, and its header checksum set to
// 0 (a sum over the stub alone would be wrong once the package follows it); a stub that is
// no executable goes in as it is when nothing is set. A signed stub is refused. When the texts are
// set, the version resource describes the publisher's product alone: ProductName and
// FileDescription from --product-name, ProductVersion and FileVersion from --product-version (and
// the numeric versions when it is numeric, like 1.2 or 1.2.3.4), CompanyName from --company;
// nothing of the stub's own. Everything is checked before anything is written: throws UsageError
// for an empty text or a numeric version out of range, InputError for a signed stub, for a text
// that is not UTF-8, holds control characters or is too long, for an icon that is missing,
// unreadable, no icon or damaged, and for a stub that cannot take new resources.
std::string ApplyPublisherResources(std::string stub, const PublisherResources& resources);

// The language of the package's windows and messages, which the stub reads from a marker
// in its own resources (an RT_RCDATA resource QUILLSPAN_LANGUAGE holding the name):
// Brazilian Portuguese, the stub's own without a marker; English; or the user's Windows UI
// language, Portuguese for any Portuguese and English for every other, the built-in
// stubs' marker and pack's default.
enum class StubLanguage { Portuguese, English, Auto };

// "pt-BR", "en", "auto"; nothing for any other name.
std::optional<StubLanguage> StubLanguageNamed(std::string_view name);
const char* StubLanguageName(StubLanguage language);

// The stub with its marker set to language; the stub itself when it already speaks it (a
// stub without a marker, with one it does not know, or one longer than 16 bytes, speaks
// Portuguese), so that the default package is the built stub byte for byte. Throws
// InputError, naming stubName, for an executable whose resources, and so its marker, cannot
// be read, whatever the language; and when the marker must change and the stub cannot take
// new resources.
std::string ApplyStubLanguage(std::string stub, StubLanguage language,
                              const std::string& stubName = {});

// The language an executable's windows speak by its marker, as ApplyStubLanguage counts
// it; nothing when its resources cannot be read.
std::optional<StubLanguage> ReadStubLanguage(std::string image);

}  // namespace quillspan::packer
