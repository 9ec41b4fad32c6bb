// libFuzzer target: any bytes as a package. Header, catalogue and payload readers must
// end with a package error or normally, never crash, hang or read out of bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "package/catalogue.h"
#include "package/decompression_stream.h"
#include "package/errors.h"
#include "package/format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillspan;
  MemorySource source(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    PackageHeader header;
    ParsePackageHeader(source, header);
    Catalogue catalogue;
    ReadCatalogueRecords(source, header, catalogue, [](const std::string&) { return true; });
    source.Seek(header.DataStart);
    LimitedSource payload(source, source.Size() - static_cast<std::int64_t>(kTrailerSize));
    TDecompressionStream stream(payload);
    for (const TZDataList& files : catalogue.FileLists) {
      for (std::size_t i = 0; i < files.Count(); ++i) {
        // Sizes are taken as read; cap them so a claimed 2 GiB body of zeros stays quick.
        CopyBody(stream, std::min<std::int32_t>(files[i].Size, 1 << 20), {});
      }
    }
  } catch (const EPackageError&) {
  } catch (const EReadError&) {
  }
  return 0;
}
