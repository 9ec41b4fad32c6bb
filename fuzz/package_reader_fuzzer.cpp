// libFuzzer target: any bytes as a package. Header, catalogue and payload readers must
// end with a package error or normally, never crash, hang or read out of bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "package/catalogue.h"
#include "package/errors.h"
#include "package/format.h"
#include "package/package_recognition.h"
#include "package/payload_walk.h"
#include "package/side_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillspan;
  MemorySource source(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    PackageHeader header;
    ParsePackageHeader(source, header);
    Catalogue catalogue;
    ReadCatalogueRecords(source, header, catalogue, [](const std::string&) { return true; });
    // A package with side files: its table read, and the first part walked with every side
    // file empty, so that the walk runs into their ends.
    SideFileTable table;
    if (HasSideFiles(header.FormatVersion)) table = ReadSideFileTable(source, header);
    MemorySource noSideFile{std::string_view()};
    source.Seek(header.DataStart);
    LimitedSource limited(source, source.Size() - static_cast<std::int64_t>(kTrailerSize));
    SpannedSource spanned(source, table, [&](std::size_t) -> ByteSource& { return noSideFile; });
    ByteSource& payload = HasSideFiles(header.FormatVersion) ? static_cast<ByteSource&>(spanned)
                                                              : limited;
    PayloadWalk walk(payload, catalogue);
    while (walk.NextFile()) {
      // Sizes are taken as read; cap them so a claimed 2 GiB body of zeros stays quick.
      std::int64_t taken = 0;
      walk.WriteBody([&](const void*, std::size_t n) { taken += static_cast<std::int64_t>(n); },
                     [&] { return taken >= (1 << 20); });
    }
    walk.CheckEnd();
  } catch (const PackageError&) {
    // What list, verify and extract then ask, to tell a damaged package from another file.
    try {
      CarriesPackageHeader(source);
    } catch (const ReadError&) {
    }
  } catch (const ReadError&) {
  }
  return 0;
}
