#pragma once
// The one walk over the payload, shared by the stub's run and the packer's extract and
// verify: every file of the catalogue in record order, each body taken out of the one
// zlib stream in turn, and at the end the stream's own end. The walk says which file comes
// next; its caller decides what becomes of each body (written, skipped, or discarded) and
// whether to check the end.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "byte_source.h"
#include "catalogue.h"
#include "zlib_reader.h"

namespace quillspan {

class PayloadWalk {
 public:
  using ChunkSink = std::function<void(const void*, std::size_t)>;
  using StopQuery = std::function<bool()>;

  // The payload begins at source's current position. catalogue must outlive the walk.
  PayloadWalk(ByteSource& source, const Catalogue& catalogue);

  // Raised after each refill of the compressed input, inside the body reads.
  void SetInputRefillHandler(std::function<void()> handler);

  // Moves to the next file in catalogue order; false after the last one. Reads nothing:
  // a body left unfinished (a stop, a failure) stays where it was left, and the next body
  // would begin there.
  bool NextFile();
  std::size_t FolderIndex() const { return folder_; }
  std::size_t FileIndex() const { return file_; }
  const CatalogueEntry& File() const { return catalogue_.Files[folder_][file_]; }
  // Bytes of the current body not taken yet.
  std::int64_t BodyLeft() const { return left_; }

  // Takes what is left of the current body, handing each chunk to sink; after each chunk,
  // stops early when shouldStop answers true. Throws PayloadCutOffError when the stream
  // ends first and ZlibError on corrupt data. What sink throws passes through, its chunk
  // counted as taken.
  void WriteBody(const ChunkSink& sink, const StopQuery& shouldStop = {});
  // The same, the bytes thrown away.
  void SkipBody(const StopQuery& shouldStop = {});
  // Skips what is left without raising, for a body already reported or passed over. False
  // when the payload itself is broken, which every later body then meets again.
  bool DiscardBody(const StopQuery& shouldStop = {});

  // After the last body: the zlib stream must end exactly here, with its check value
  // right. The check value follows the last body, so only this catches a changed byte in
  // the last stored block. Throws PayloadTooLongError when more data follows,
  // PayloadCutOffError when the stream does not end, ZlibError when the check value is
  // wrong.
  void CheckEnd();
  // Compressed bytes taken from the source so far: after CheckEnd, the payload's length.
  std::int64_t CompressedLength() const { return stream_.CompressedBytesUsed(); }

 private:
  const Catalogue& catalogue_;
  ZlibReader stream_;
  bool started_ = false;
  std::size_t folder_ = 0;
  std::size_t file_ = 0;
  std::int64_t left_ = 0;
};

}  // namespace quillspan
