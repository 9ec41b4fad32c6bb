// The writing side of the side-file table, apart from its reading: the stub reads tables
// and has no use for the package writer, and its deflate, that this pulls in.
#include "package_writer.h"
#include "side_files.h"

namespace quillspan {

std::string EncodeSideFileTable(std::int64_t firstPartLength,
                                const std::vector<SideFileRecord>& files) {
  std::string out;
  for (const SideFileRecord& file : files) {
    AppendInt64(out, file.Size);
    out.append(reinterpret_cast<const char*>(file.Sha256.data()), file.Sha256.size());
  }
  AppendInt64(out, firstPartLength);
  AppendInt32(out, static_cast<std::int32_t>(files.size()));
  return out;
}

}  // namespace quillspan
