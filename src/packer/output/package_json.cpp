#include "packer/output/package_json.h"

#include <cstdio>
#include <fstream>

#include "package/dos_time.h"
#include "package/path_text.h"
#include "packer/pack/stub_resources.h"
#include "packer/platform/utf8_path.h"
#include "packer/read/package_reading.h"

namespace quillspan::packer {
namespace {

// The executable before the package is the stub; a larger one than this is no stub of ours,
// and its language is not looked for.
constexpr std::int64_t kMaxStubSize = 64 << 20;

std::optional<StubLanguage> PackageLanguage(const std::string& path, std::int64_t stubSize) {
  if (stubSize <= 0 || stubSize > kMaxStubSize) return std::nullopt;
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  std::string stub(static_cast<std::size_t>(stubSize), '\0');
  if (!in.read(stub.data(), stubSize)) return std::nullopt;
  return ReadStubLanguage(std::move(stub));
}

}  // namespace

JsonWriter StdoutJsonWriter() {
  return JsonWriter(
      [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); });
}

std::optional<std::string> IsoLocalTime(std::int32_t dosTime) {
  const DosDateTime t = UnpackDosTime(dosTime);
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
      t.second > 59) {
    return std::nullopt;
  }
  char text[64];  // room for any int, which the compiler cannot know the fields stay within
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

std::string ShownFolder(CodePage& codePage, const std::string& folder) {
  // Joined after decoding: in a double-byte code page the stored text's last byte may be
  // the second half of a character that only looks like a backslash.
  return JoinPath<char>(Shown(codePage, folder), {});
}

void BeginPackageDocument(JsonWriter& json, const std::string& packagePath, CodePage& codePage,
                          const PackageHeader& h, std::int64_t catalogueEnd) {
  json.BeginObject();
  json.Field("package", packagePath);
  json.Field("codePage", static_cast<std::int64_t>(codePage.Number()));
  json.Key("language");
  if (const auto language = PackageLanguage(packagePath, h.HeaderOffset)) {
    json.String(StubLanguageName(*language));
  } else {
    json.Null();
  }

  json.Key("header");
  json.BeginObject();
  json.Field("title", Shown(codePage, h.Title));
  json.Field("defaultFolder", Shown(codePage, h.DefaultFolder));
  json.Key("program");
  if (h.ProgramFieldIsNono) {
    json.Null();
  } else {
    json.String(Shown(codePage, h.LaunchName));
  }
  json.Field("waitForProgram", h.WaitForProgram != 0);
  json.Field("requiredBytes", h.RequiredBytes);
  json.Field("formatVersion", h.FormatVersion);
  json.EndObject();

  json.Key("layout");
  json.BeginObject();
  json.Field("headerOffset", h.HeaderOffset);
  json.Field("catalogueStart", h.CatalogueStart);
  json.Field("catalogueEnd", catalogueEnd);
  json.Field("dataStart", h.DataStart);
  json.Field("trailerStart", h.TrailerStart);
  json.EndObject();
}

void WriteFileFields(JsonWriter& json, CodePage& codePage, const std::string& shownFolder,
                     const std::string& name, std::int32_t size, std::int32_t dosTime) {
  json.Field("folder", shownFolder);
  json.Field("name", Shown(codePage, name));
  json.Field("size", size);
  json.Key("time");
  if (const auto time = IsoLocalTime(dosTime)) {
    json.String(*time);
  } else {
    json.Null();
  }
  json.Field("dosTime", static_cast<std::uint32_t>(dosTime));
}

}  // namespace quillspan::packer
