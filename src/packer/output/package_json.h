#pragma once
// The JSON document that list --json and verify --json print: the package's header and
// layout, its folders and its files; verify adds each file's result and the package's.
// Texts are decoded from the package's code page as the text listing shows them.
#include <cstdint>
#include <optional>
#include <string>

#include "package/package_header.h"
#include "packer/i18n/code_page.h"
#include "packer/output/json_writer.h"

namespace quillspan::packer {

// A writer that prints on stdout.
JsonWriter StdoutJsonWriter();

// "2016-02-29T13:45:58": the MS-DOS local time in ISO 8601, with no zone since the package
// records none. Nothing when the fields are no real date and time.
std::optional<std::string> IsoLocalTime(std::int32_t dosTime);

// A catalogue folder text as shown: decoded, with one trailing backslash (the root's empty),
// so that a file's path is its folder followed by its name.
std::string ShownFolder(CodePage& codePage, const std::string& folder);

// Opens the document and writes "package", "codePage", "language" (of the windows, read
// from the executable's resources; null when they cannot be), "header" and "layout".
void BeginPackageDocument(JsonWriter& json, const std::string& packagePath, CodePage& codePage,
                          const PackageHeader& header, std::int64_t catalogueEnd);

// Inside a file's object: "folder" (as ShownFolder gives it), "name", "size", "time" and
// "dosTime", the raw 32-bit value.
void WriteFileFields(JsonWriter& json, CodePage& codePage, const std::string& shownFolder,
                     const std::string& name, std::int32_t size, std::int32_t dosTime);

}  // namespace quillspan::packer
