#pragma once
// The payload inflated on a thread of its own, so that `extract` writes one body while the
// next is being inflated. The thread reads the compressed data in large pieces and fills
// large buffers; a few buffers wait at most, so memory does not grow with the package.
// The reading side sees the same stream as a ZlibReader would: the bytes produced before
// any damage first, then the fault.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>

#include "package/byte_source.h"
#include "packer/read/stream_inflater.h"

namespace quillspan::packer {

class PayloadPipe {
 public:
  // Starts inflating the zlib stream at `start` in the package, seen only up to `end` (the
  // trailer's place).
  PayloadPipe(const std::filesystem::path& package, std::int64_t start, std::int64_t end,
              InflateEngine engine = FastestInflateEngine());
  // Inflates the stream from the source open() gives, at its position; open is called on
  // the pipe's thread (a package with side files: side_file_source.h).
  using SourceOpener = std::function<std::unique_ptr<ByteSource>()>;
  explicit PayloadPipe(SourceOpener open, InflateEngine engine = FastestInflateEngine());
  // Stops the thread wherever it is.
  ~PayloadPipe();
  PayloadPipe(const PayloadPipe&) = delete;
  PayloadPipe& operator=(const PayloadPipe&) = delete;

  // The next inflated bytes, at most `most`, valid until the next call. Empty only when no
  // more will come: see Ended(). Throws ZlibError on damaged data, once every byte before
  // the damage has been taken, and on every call after; ReadError or PackerError when the
  // package cannot be read.
  std::span<const unsigned char> Take(std::size_t most);

  // After an empty Take: true when the stream ended with its check value right, false when
  // the compressed data ran out first.
  bool Ended() const;

 private:
  class Worker;
  std::unique_ptr<Worker> worker_;
};

// Takes one body of `size` bytes out of the pipe, handing each piece to sink. Throws
// PayloadCutOffError when the payload ends first.
void TakeBody(PayloadPipe& pipe, std::int64_t size,
              const std::function<void(std::span<const unsigned char>)>& sink);

}  // namespace quillspan::packer
