#include "packer/output/pack_summary.h"

#include <cstdio>

#include "packer/i18n/amounts_for_people.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"
#include "packer/output/package_json.h"
#include "packer/platform/sha256.h"
#include "packer/platform/utf8_path.h"
#include "packer/read/package_reading.h"

namespace quillspan::packer {
namespace {

std::size_t FolderCount(const ScannedTree& tree) {
  return tree.folders.size() - 1;
}  // not the root

}  // namespace

void PrintPackSummary(const PackSummary& s) {
  const std::size_t files = s.tree.fileCount, folders = FolderCount(s.tree);
  const auto bytesIn = static_cast<std::uint64_t>(s.tree.totalBytes);
  const auto bytesOut = static_cast<std::uint64_t>(s.bytesOut);
  const auto stubBytes = static_cast<std::uint64_t>(s.stubBytes);
  // The extractor is the same few hundred KiB whatever is packed: counted apart, so that the
  // share says how well the folder compressed.
  const std::uint64_t dataBytes = bytesOut > stubBytes ? bytesOut - stubBytes : 0;
  // TRANSLATORS: the package; the counts of files and folders (already worded as "12 files",
  // "3 folders"); the size packed and the size of its compressed data (as "240.5 MiB"),
  // and the second as a share of the first (as "39.8 %"); the size of the extractor
  // program at the start of the package, and the size of the whole package.
  const std::string line = Format(
      Translate("%s: %s and %s, %s compressed to %s (%s); with the extractor (%s), %s in all"),
      s.output, Format(TranslatePlural("%s file", "%s files", files), files),
      Format(TranslatePlural("%s folder", "%s folders", folders), folders), SizeForPeople(bytesIn),
      SizeForPeople(dataBytes), ShareForPeople(dataBytes, bytesIn), SizeForPeople(stubBytes),
      SizeForPeople(bytesOut));
  const char* folderLine = nullptr;
  switch (s.defaultFolder.source) {
    case DefaultFolderSource::Option:
      folderLine = N_("proposed folder: \"%s\", under the user's temporary folder");
      break;
    case DefaultFolderSource::Title:
      folderLine = N_("proposed folder: \"%s\", after the title (--default-folder names another)");
      break;
    case DefaultFolderSource::Fallback:
      folderLine =
          N_("proposed folder: \"%s\", since the title gives no folder name "
             "(--default-folder names one)");
      break;
  }
  std::printf("%s\n%s\n", line.c_str(),
              Format(Translate(folderLine), s.defaultFolder.name).c_str());
  if (s.sideFiles > 0) {
    // TRANSLATORS: the number of side files (2 or more), then the first and the last one.
    const std::string sides =
        s.sideFiles == 1
            ? Format(Translate("one side file beside the package: %s"), s.firstSideFile)
            : Format(Translate("%s side files beside the package: %s to %s"), s.sideFiles,
                     s.firstSideFile, s.lastSideFile);
    std::printf("%s\n", sides.c_str());
  }
}

// Folders and names as list --json shows them, decoded back from the code page.
void PrintPackJson(const PackSummary& s, CodePage& codePage) {
  JsonWriter json = StdoutJsonWriter();
  json.BeginObject();
  json.Field("package", s.output);
  json.Field("codePage", static_cast<std::int64_t>(codePage.Number()));
  json.Key("language");
  if (s.language) {
    json.String(s.language);
  } else {
    json.Null();
  }
  // The folder the package proposes under the user's temporary folder, and whether
  // --default-folder, the title or, when the title gives none, our fixed name chose it.
  json.Field("defaultFolder", s.defaultFolder.name + "\\");  // as list --json shows it
  json.Field("defaultFolderFrom", DefaultFolderSourceName(s.defaultFolder.source));
  json.Field("fileCount", static_cast<std::int64_t>(s.tree.fileCount));
  json.Field("folderCount", static_cast<std::int64_t>(FolderCount(s.tree)));
  json.Key("folders");
  json.BeginArray();
  for (std::size_t i = 1; i < s.tree.folders.size(); ++i)
    json.String(ShownFolder(codePage, s.tree.folders[i].path));
  json.EndArray();
  json.Key("files");
  json.BeginArray();
  for (const ScannedFolder& folder : s.tree.folders) {
    const std::string shownFolder = ShownFolder(codePage, folder.path);
    for (const ScannedFile& file : folder.files) {
      json.BeginObject();
      json.Field("folder", shownFolder);
      json.Field("name", Shown(codePage, file.name));
      json.Field("size", file.size);
      json.EndObject();
    }
  }
  json.EndArray();
  json.Field("bytesIn", s.tree.totalBytes);
  json.Field("bytesOut", s.bytesOut);
  json.Field("stubBytes", s.stubBytes);
  // Only with --split: how many side files the package has (it may have none).
  if (s.split) json.Field("sideFiles", static_cast<std::int64_t>(s.sideFiles));
  // The package's size over the bytes packed, stub and catalogue included; null for an
  // empty folder, which has nothing to compare.
  json.Key("ratio");
  if (s.tree.totalBytes > 0) {
    json.Decimal(static_cast<double>(s.bytesOut) / static_cast<double>(s.tree.totalBytes), 4);
  } else {
    json.Null();
  }
  // What follows the extractor (header, catalogue, compressed data) over the bytes packed:
  // how well the folder compressed; null for an empty folder too.
  json.Key("payloadRatio");
  if (s.tree.totalBytes > 0) {
    json.Decimal(
        static_cast<double>(s.bytesOut - s.stubBytes) / static_cast<double>(s.tree.totalBytes), 4);
  } else {
    json.Null();
  }
  json.Key("seconds");
  json.Decimal(s.seconds, 3);
  // What a download page or a checksum file quotes; read back from the file in place.
  json.Key("sha256");
  if (const auto digest = FileSha256(PathFromUtf8(s.output))) {
    json.String(*digest);
  } else {
    json.Null();
  }
  json.EndObject();
  json.Finish();
}

}  // namespace quillspan::packer
