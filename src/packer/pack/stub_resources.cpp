#include "packer/pack/stub_resources.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"
#include "packer/platform/utf8_path.h"
#include "pe/icon_file.h"
#include "pe/pe_error.h"
#include "pe/pe_image.h"
#include "pe/resource_edit.h"
#include "pe/resource_section.h"
#include "pe/utf16.h"
#include "pe/version_info.h"

namespace quillspan::packer {
namespace {

// Every message of this step, in one place: each %s takes the next value.
namespace message {
constexpr const char kIconUnreadable[] = N_("cannot read the icon \"%s\"");
constexpr const char kIconTooLarge[] =
    N_("the icon \"%s\" is larger than 4 MiB, more than any icon needs");
constexpr const char kIconRefused[] = N_("the icon \"%s\" cannot be used: %s");
constexpr const char kStubRefused[] = N_("the stub cannot take another icon or version: %s");
constexpr const char kStubSigned[] =
    N_("the stub is signed, and the package behind it would make the signature invalid: give "
       "the unsigned stub, and sign the package after packing");
constexpr const char kTextEmpty[] = N_("%s needs a text");
constexpr const char kTextNotUtf8[] = N_("the text of %s is not valid UTF-8");
constexpr const char kTextControl[] = N_("the text of %s holds a control character");
constexpr const char kTextTooLong[] = N_("the text of %s is longer than 255 characters");
constexpr const char kVersionOutOfRange[] =
    N_("%s \"%s\": a numeric version has one to four numbers from 0 to 65535");
constexpr const char kLanguageRefused[] = N_("the stub cannot take another language: %s");
constexpr const char kLanguageUnreadable[] =
    N_("the language of the extractor \"%s\" cannot be read: %s; give an extractor whose "
       "resources are intact");
}  // namespace message

// Longer texts only get cut off in Explorer's columns and tooltips.
constexpr std::size_t kMaxTextLength = 255;
// Real icons, with every size up to 256 pixels, take a few hundred KB.
constexpr std::uintmax_t kMaxIconSize = 4 << 20;

std::u16string CheckedText(const char* option, const std::string& text) {
  if (text.empty()) throw UsageError(Format(Translate(message::kTextEmpty), option));
  const auto utf16 = pe::Utf16FromUtf8(text);
  if (!utf16) throw InputError(Format(Translate(message::kTextNotUtf8), option));
  for (char16_t c : *utf16) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      throw InputError(Format(Translate(message::kTextControl), option));
    }
  }
  if (utf16->size() > kMaxTextLength)
    throw InputError(Format(Translate(message::kTextTooLong), option));
  return *utf16;
}

// A version made of digits and dots alone is meant as a numeric one and must be one.
std::optional<pe::VersionNumber> NumericVersion(const std::string& text) {
  const auto number = pe::ParseNumericVersion(text);
  if (!number && text.find_first_not_of("0123456789.") == std::string::npos) {
    throw UsageError(Format(Translate(message::kVersionOutOfRange), "--product-version", text));
  }
  return number;
}

std::vector<pe::IconImage> ReadIcon(const std::string& path) {
  const std::filesystem::path file = PathFromUtf8(path);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) throw InputError(Format(Translate(message::kIconUnreadable), path));
  if (size > kMaxIconSize) throw InputError(Format(Translate(message::kIconTooLarge), path));
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  if (in) bytes << in.rdbuf();
  if (!in) throw InputError(Format(Translate(message::kIconUnreadable), path));
  try {
    return pe::ParseIconFile(bytes.str());
  } catch (const pe::PeError& e) {
    throw InputError(
        Format(Translate(message::kIconRefused), path, Translate(pe::DescribeFault(e.Fault()))));
  }
}

pe::VersionInfo PublisherVersion(const PublisherResources& r) {
  pe::VersionInfo info;
  if (r.company) info.strings.emplace_back(u"CompanyName", CheckedText("--company", *r.company));
  if (r.productName) {
    const std::u16string name = CheckedText("--product-name", *r.productName);
    info.strings.emplace_back(u"FileDescription", name);
    info.strings.emplace_back(u"ProductName", name);
  }
  if (r.productVersion) {
    const std::u16string version = CheckedText("--product-version", *r.productVersion);
    if (const auto number = NumericVersion(*r.productVersion)) {
      info.fileVersion = info.productVersion = *number;
    }
    info.strings.emplace_back(u"FileVersion", version);
    info.strings.emplace_back(u"ProductVersion", version);
  }
  return info;
}

constexpr std::uint16_t kRcDataType = 10;
constexpr char16_t kLanguageMarker[] = u"QUILLSPAN_LANGUAGE";

struct LanguageName {
  StubLanguage language;
  const char* name;
};
constexpr LanguageName kLanguageNames[] = {{StubLanguage::Portuguese, "pt-BR"},
                                           {StubLanguage::English, "en"},
                                           {StubLanguage::Auto, "auto"}};

// Resource names are matched without regard to ASCII case, as FindResource matches them.
bool IsLanguageMarker(const pe::Resource& resource) {
  if (resource.type != pe::ResourceId::Number(kRcDataType)) return false;
  const std::u16string_view name = resource.name.name, marker = kLanguageMarker;
  if (name.size() != marker.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i] >= u'a' && name[i] <= u'z' ? name[i] - u'a' + u'A' : name[i];
    if (c != marker[i]) return false;
  }
  return true;
}

// The longest marker the stub reads (src/ui/stub_language.cpp): a longer one is none.
constexpr std::size_t kLongestMarker = 16;

// As the stub reads it: the text before any NULs; Portuguese without a known one.
StubLanguage MarkedLanguage(const std::vector<pe::Resource>& resources) {
  for (const pe::Resource& resource : resources) {
    if (!IsLanguageMarker(resource)) continue;
    if (resource.data.size() > kLongestMarker) return StubLanguage::Portuguese;
    std::string_view text = resource.data;
    while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    return StubLanguageNamed(text).value_or(StubLanguage::Portuguese);
  }
  return StubLanguage::Portuguese;
}

}  // namespace

std::optional<StubLanguage> StubLanguageNamed(std::string_view name) {
  for (const LanguageName& entry : kLanguageNames) {
    if (name == entry.name) return entry.language;
  }
  return std::nullopt;
}

const char* StubLanguageName(StubLanguage language) {
  for (const LanguageName& entry : kLanguageNames) {
    if (entry.language == language) return entry.name;
  }
  return kLanguageNames[0].name;
}

std::string ApplyStubLanguage(std::string stub, StubLanguage language,
                              const std::string& stubName) {
  try {
    const pe::PeImage image(stub);
    std::vector<pe::Resource> resources;
    try {
      resources = pe::ReadResources(image);
    } catch (const pe::PeError& e) {
      // An executable whose marker cannot be read would speak a language nobody chose.
      throw InputError(Format(Translate(message::kLanguageUnreadable), stubName,
                              Translate(pe::DescribeFault(e.Fault()))));
    }
    if (MarkedLanguage(resources) == language) return stub;
    // In the place and under the language of the marker it replaces; neutral when new.
    pe::Resource marker{pe::ResourceId::Number(kRcDataType), {kLanguageMarker, 0}, 0, 0, {}};
    for (auto it = resources.begin(); it != resources.end();) {
      if (IsLanguageMarker(*it)) {
        marker.language = it->language;
        it = resources.erase(it);
      } else {
        ++it;
      }
    }
    marker.data = StubLanguageName(language);
    resources.push_back(std::move(marker));
    return pe::ReplaceResources(image, resources);
  } catch (const pe::PeError& e) {
    // A stub whose resources cannot be read speaks Portuguese to the stub's own reading.
    if (language == StubLanguage::Portuguese) return stub;
    throw InputError(
        Format(Translate(message::kLanguageRefused), Translate(pe::DescribeFault(e.Fault()))));
  }
}

std::optional<StubLanguage> ReadStubLanguage(std::string image) {
  try {
    return MarkedLanguage(pe::ReadResources(pe::PeImage(std::move(image))));
  } catch (const pe::PeError&) {
    return std::nullopt;
  }
}

std::string ApplyPublisherResources(std::string stub, const PublisherResources& r) {
  const bool setsVersion = r.productName || r.productVersion || r.company;
  const pe::VersionInfo version = setsVersion ? PublisherVersion(r) : pe::VersionInfo{};
  const std::vector<pe::IconImage> icon = r.icon ? ReadIcon(*r.icon) : std::vector<pe::IconImage>{};
  std::optional<pe::PeImage> image;
  try {
    image.emplace(stub);
  } catch (const pe::PeError& e) {
    // Taken as it is when nothing in it is to be changed: the publisher's own business.
    if (!r.Any()) return stub;
    throw InputError(
        Format(Translate(message::kStubRefused), Translate(pe::DescribeFault(e.Fault()))));
  }
  // Readers look for the package behind the certificate table, which a signing tool puts
  // at the end of the file; a package behind it would be no part of any signed file.
  if (image->Directory(pe::kSecurityDirectory).size != 0) {
    throw InputError(Translate(message::kStubSigned));
  }
  try {
    if (r.Any()) {
      std::vector<pe::Resource> resources = pe::ReadResources(*image);
      if (r.icon) pe::ReplaceMainIcon(resources, icon);
      if (setsVersion) pe::ReplaceVersion(resources, version);
      image.emplace(pe::ReplaceResources(*image, resources));
    }
    // The checksum would have to cover the package too, which is not written yet. A
    // program's checksum is not checked by the loader, and the signing tool computes it
    // when the package is signed; 0 says "not computed" rather than a wrong sum.
    image->ClearChecksum();
  } catch (const pe::PeError& e) {
    throw InputError(
        Format(Translate(message::kStubRefused), Translate(pe::DescribeFault(e.Fault()))));
  }
  return image->Bytes();
}

}  // namespace quillspan::packer
