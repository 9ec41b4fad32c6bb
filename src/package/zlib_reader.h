#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "byte_source.h"

namespace quillspan {

// Inflates the payload (one zlib stream) from source, from the position source has when
// the stream is made. Reads continue where the last one stopped; the source is put back
// there if someone else moved it. Not copyable: it owns zlib's state.
class ZlibReader {
 public:
  // Throws ZlibError when zlib cannot be initialised.
  explicit ZlibReader(ByteSource& source);
  ~ZlibReader();
  ZlibReader(const ZlibReader&) = delete;
  ZlibReader& operator=(const ZlibReader&) = delete;

  // Returns count, or fewer when the compressed stream or the source ended (or past 4 GiB
  // in one call, which zlib cannot count).
  // Throws ZlibError on corrupt data or a wrong check value, and again on every later
  // read: the data after a fault cannot be trusted.
  std::size_t Read(void* buffer, std::size_t count);

  // True once the zlib stream has ended and its check value matched.
  bool Finished() const;

  // Compressed bytes inflate has consumed so far: once Finished(), the stream's length.
  std::int64_t CompressedBytesUsed() const;

  // Raised after each refill of the compressed input (kInputChunk bytes), inside Read.
  std::function<void()> OnInputRefill;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Moves one body of `size` bytes out of the stream in chunks of kTransferChunk, handing
// each chunk to sink (which may be empty, to skip). After each chunk, stops early when
// shouldStop (if given) returns true. Throws PayloadCutOffError when the payload ends first.
void TransferBody(ZlibReader& stream, std::int64_t size,
                  const std::function<void(const void*, std::size_t)>& sink,
                  const std::function<bool()>& shouldStop = {});

}  // namespace quillspan
