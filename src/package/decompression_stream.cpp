#include "decompression_stream.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "errors.h"
#include "format.h"

namespace quillspan {

struct TDecompressionStream::State {
  explicit State(ByteSource& s) : source(s), input(kInputChunk) {}
  ByteSource& source;
  std::int64_t startPosition = 0;   // where the compressed data begins
  std::int64_t sourcePosition = 0;  // how far compressed bytes have been taken
  std::vector<unsigned char> input;
  z_stream zs{};
  bool ended = false;   // the zlib stream is complete: never ask for more input
  std::string failure;  // zlib refused the data: every later read fails the same way
};

TDecompressionStream::TDecompressionStream(ByteSource& source)
    : state_(std::make_unique<State>(source)) {
  state_->startPosition = state_->sourcePosition = source.Position();
  if (inflateInit(&state_->zs) != Z_OK) throw EDecompression("o zlib não pôde ser iniciado");
}

TDecompressionStream::~TDecompressionStream() { inflateEnd(&state_->zs); }

std::size_t TDecompressionStream::Read(void* buffer, std::size_t count) {
  State& s = *state_;
  if (!s.failure.empty()) throw EDecompression(s.failure);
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
      if (OnProgress) OnProgress();
      // The handler may run the message loop; whoever moved the file, we own our position.
      if (s.source.Position() != s.sourcePosition) s.source.Seek(s.sourcePosition);
    }
    const int rc = inflate(&s.zs, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      s.ended = true;
    } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
      s.failure =
          std::string("dados comprimidos inválidos: ") + (s.zs.msg ? s.zs.msg : "erro do zlib");
      throw EDecompression(s.failure);
    }
  }
  return count - s.zs.avail_out;
}

bool TDecompressionStream::Finished() const { return state_->ended; }

std::int64_t TDecompressionStream::CompressedBytesUsed() const {
  // Taken from the input position rather than zlib's total_in, which is 32 bits on Windows.
  return state_->sourcePosition - state_->startPosition - state_->zs.avail_in;
}

void CopyBody(TDecompressionStream& stream, std::int64_t size,
              const std::function<void(const void*, std::size_t)>& sink,
              const std::function<bool()>& shouldStop) {
  unsigned char chunk[kTransferChunk];
  std::int64_t remaining = size;
  while (remaining > 0) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::int64_t>(remaining, kTransferChunk));
    const std::size_t got = stream.Read(chunk, want);
    if (got == 0) throw EOutOfBuffer();
    if (sink) sink(chunk, got);
    remaining -= static_cast<std::int64_t>(got);
    if (shouldStop && shouldStop()) return;
  }
}

}  // namespace quillspan
