#include <cstdio>
#include <string>

#include "package/dos_time.h"
#include "package/format.h"
#include "package/path_text.h"
#include "packer/commands/commands.h"
#include "packer/i18n/amounts_for_people.h"
#include "packer/i18n/code_page.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"
#include "packer/output/package_json.h"
#include "packer/platform/utf8_path.h"
#include "packer/read/package_reading.h"
#include "packer/read/side_file_source.h"

namespace quillspan::packer {
namespace {

void PrintLine(const std::string& line) { std::printf("%s\n", line.c_str()); }

// The catalogue is walked once for the folders and once for the files, so that the
// document, like the text listing, needs memory of one record.
void ListAsJson(OpenedPackage& package, CodePage& codePage, const std::string& path,
                std::int64_t catalogueEnd) {
  const PackageHeader& h = package.header;
  JsonWriter json = StdoutJsonWriter();
  BeginPackageDocument(json, path, codePage, h, catalogueEnd);
  json.Key("folders");
  json.BeginArray();
  WalkCatalogueRecords(package.source, h, [&](const CatalogueRecord& record) {
    if (record.tag == kFolderRecord) json.String(ShownFolder(codePage, record.text));
    return true;
  });
  json.EndArray();

  json.Key("files");
  json.BeginArray();
  std::string folder;  // the root's is empty
  WalkCatalogueRecords(package.source, h, [&](const CatalogueRecord& record) {
    if (record.tag == kFolderRecord) {
      folder = ShownFolder(codePage, record.text);
    } else {
      json.BeginObject();
      WriteFileFields(json, codePage, folder, record.text, record.size, record.age);
      json.EndObject();
    }
    return true;
  });
  json.EndArray();
  json.EndObject();
  json.Finish();
}

}  // namespace

int RunList(const ListOptions& o) {
  CodePage codePage(o.codePage);
  // The catalogue is walked, never held: a catalogue of millions of tiny records costs no
  // more memory than one of a few. The first walk finds its end and any fault before
  // anything is printed.
  const auto package = OpenPackageHeader(PathFromUtf8(o.package));
  const PackageHeader& h = package->header;
  WalkCatalogueRecords(package->source, h, [](const CatalogueRecord&) { return true; });
  const std::int64_t catalogueEnd = package->source.Position();
  if (o.json) {
    ListAsJson(*package, codePage, o.package, catalogueEnd);
    return 0;
  }
  const std::string program = h.ProgramFieldIsNono ? std::string(Translate("(none)"))
                                                   : "\"" + Shown(codePage, h.LaunchName) + "\"";

  PrintLine(Format(Translate("Title: %s"), Shown(codePage, h.Title)));
  PrintLine(Format(Translate("Program: %s"), program));
  PrintLine(Format(Translate("Wait for the program: %s"),
                   h.WaitForProgram ? Translate("yes") : Translate("no")));
  PrintLine(Format(Translate("Default folder: %s"), Shown(codePage, h.DefaultFolder)));
  PrintLine(Format(Translate("Format version: %s"), h.FormatVersion));
  PrintLine(Format(TranslatePlural("Space needed: %s byte", "Space needed: %s bytes",
                                   static_cast<std::uint64_t>(h.RequiredBytes)),
                   h.RequiredBytes));
  PrintLine(Format(Translate("Catalogue: %s to %s; data from %s"), h.CatalogueStart, catalogueEnd,
                   h.DataStart));
  const SideFileSet sideFiles(package->source, h, package->path);
  for (std::size_t number = 1; number <= sideFiles.Table().Files.size(); ++number) {
    PrintLine(Format(Translate("Side file: %s, %s bytes"),
                     Utf8FromPath(sideFiles.PathOf(number)),
                     sideFiles.Table().Files[number - 1].Size));
  }
  // The columns' headings are padded as they are, in whatever language: a script reading
  // the table should use --json.
  std::printf("\n%12s  %-19s  %s\n", Translate("Size"), Translate("Date"), Translate("Path"));

  std::string folderText;  // the root's is empty
  WalkCatalogueRecords(package->source, h, [&](const CatalogueRecord& record) {
    if (record.tag == kFolderRecord) {
      folderText = ShownFolder(codePage, record.text);
      std::printf("%12s  %-19s  %s\n", Translate("<folder>"), "", folderText.c_str());
    } else {
      // As text: long is 32 bits on Windows, and sizes of version 3 are not.
      std::printf("%12s  %-19s  %s%s\n", std::to_string(record.size).c_str(),
                  DateForPeople(record.age).c_str(), folderText.c_str(),
                  Shown(codePage, record.text).c_str());
    }
    return true;
  });
  return 0;
}

}  // namespace quillspan::packer
