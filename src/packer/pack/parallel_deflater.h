#pragma once
// One zlib stream made on every core, the way pigz makes its gzip streams: the input is cut
// into blocks of a fixed size, each block is deflated on its own with the 32 KiB of input
// before it as its dictionary and ended on a byte boundary, and the pieces are joined behind
// one zlib header, followed by one Adler-32 of the whole input combined from the blocks'.
// Since the cuts depend on the block size alone, the bytes are the same for any number of
// threads and any scheduling. At most four blocks per thread are in flight, so memory does
// not grow with the input. A block of bytes as evenly spread as random ones (data that is
// compressed already) is stored rather than deflated: level 9 would only spend time on it.
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace quillspan::packer {

class ParallelDeflater {
 public:
  // Takes the compressed stream in order, always on the thread that calls Write or Finish;
  // what it throws comes out of that call.
  using Sink = std::function<void(std::string_view)>;

  // Large enough that the cuts cost almost nothing in size, small enough that two cores
  // share a package of a few megabytes, and that a stretch of compressed data inside a
  // larger file is seen as such.
  static constexpr std::size_t kDefaultBlockSize = 1 << 19;

  // threads 0: one per core. Throws ZlibError when zlib cannot start.
  ParallelDeflater(int level, unsigned threads, Sink sink,
                   std::size_t blockSize = kDefaultBlockSize);
  // Stops the workers; a stream not finished is dropped.
  ~ParallelDeflater();
  ParallelDeflater(const ParallelDeflater&) = delete;
  ParallelDeflater& operator=(const ParallelDeflater&) = delete;

  void Write(const void* data, std::size_t size);
  // Deflates what is left and hands the rest of the stream, check value included, to the
  // sink. Throws ZlibError when a block could not be deflated.
  void Finish();

 private:
  class Pipeline;
  std::unique_ptr<Pipeline> pipeline_;
};

// The threads used when none are asked for: one per core, at least one.
unsigned DefaultThreadCount();

}  // namespace quillspan::packer
