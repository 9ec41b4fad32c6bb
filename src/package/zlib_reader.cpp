#include "zlib_reader.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "errors.h"
#include "format.h"

namespace quillspan {

struct ZlibReader::State {
  explicit State(ByteSource& s) : source(s), input(kInputChunk) {}
  ByteSource& source;
  std::int64_t startPosition = 0;   // where the compressed data begins
  std::int64_t sourcePosition = 0;  // how far compressed bytes have been taken
  std::vector<unsigned char> input;
  z_stream zs{};
  bool ended = false;       // the zlib stream is complete: never ask for more input
  bool failed = false;      // zlib refused the data: every later read fails the same way
  std::string zlibMessage;  // zlib's text of that fault
};

ZlibReader::ZlibReader(ByteSource& source) : state_(std::make_unique<State>(source)) {
  state_->startPosition = state_->sourcePosition = source.Position();
  if (inflateInit(&state_->zs) != Z_OK) throw ZlibError(ZlibError::Stage::StartInflate);
}

ZlibReader::~ZlibReader() { inflateEnd(&state_->zs); }

std::size_t ZlibReader::Read(void* buffer, std::size_t count) {
  State& s = *state_;
  if (s.failed) throw ZlibError(ZlibError::Stage::Inflate, s.zlibMessage);
  if (s.source.Position() != s.sourcePosition) s.source.Seek(s.sourcePosition);
  s.zs.next_out = static_cast<Bytef*>(buffer);
  // zlib counts output in 32 bits; a larger request is served in part.
  count = std::min<std::size_t>(count, std::numeric_limits<uInt>::max());
  s.zs.avail_out = static_cast<uInt>(count);
  while (s.zs.avail_out > 0 && !s.ended) {
    if (s.zs.avail_in == 0) {
      const std::size_t got = s.source.Read(s.input.data(), s.input.size());
      if (got == 0) break;
      s.sourcePosition += static_cast<std::int64_t>(got);
      s.zs.next_in = s.input.data();
      s.zs.avail_in = static_cast<uInt>(got);
      if (OnInputRefill) OnInputRefill();
      // The handler may run the message loop; whoever moved the file, we own our position.
      if (s.source.Position() != s.sourcePosition) s.source.Seek(s.sourcePosition);
    }
    const int rc = inflate(&s.zs, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      s.ended = true;
    } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
      s.failed = true;
      s.zlibMessage = s.zs.msg ? s.zs.msg : "";
      throw ZlibError(ZlibError::Stage::Inflate, s.zlibMessage);
    }
  }
  return count - s.zs.avail_out;
}

bool ZlibReader::Finished() const { return state_->ended; }

std::int64_t ZlibReader::CompressedBytesUsed() const {
  // Taken from the input position rather than zlib's total_in, which is 32 bits on Windows.
  return state_->sourcePosition - state_->startPosition - state_->zs.avail_in;
}

void TransferBody(ZlibReader& stream, std::int64_t size,
                  const std::function<void(const void*, std::size_t)>& sink,
                  const std::function<bool()>& shouldStop) {
  unsigned char chunk[kTransferChunk];
  std::int64_t remaining = size;
  while (remaining > 0) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::int64_t>(remaining, kTransferChunk));
    const std::size_t got = stream.Read(chunk, want);
    if (got == 0) throw PayloadCutOffError();
    if (sink) sink(chunk, got);
    remaining -= static_cast<std::int64_t>(got);
    if (shouldStop && shouldStop()) return;
  }
}

}  // namespace quillspan
