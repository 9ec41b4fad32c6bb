#include "packer/pack/parallel_deflater.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "package/errors.h"

namespace quillspan::packer {
namespace {

// Deflate looks back at most this far, so this much input before a block is all it needs.
constexpr std::size_t kDictionarySize = 32 * 1024;

struct Block {
  std::string dictionary;
  std::string input;
  bool last = false;
  // Filled in by the worker that deflates it.
  std::string output;
  uLong adler = 0;
  std::size_t inputSize = 0;
  bool done = false;
  std::exception_ptr error;
};

// Bytes whose values are spread as evenly as random bytes are (already compressed data:
// pictures, sounds, archives) give deflate nothing to gain, yet cost it as much time as text
// at level 9; such a block is stored. Pearson's statistic over the 256 byte values is about
// 255 for random bytes and in the thousands for anything deflate can shrink, so the cut-off
// leaves a wide margin on both sides. Plain IEEE arithmetic on whole numbers: every machine
// decides alike.
bool LooksIncompressible(const std::string& input) {
  constexpr std::size_t kLeastToJudge = 64 * 1024;
  constexpr double kMostSpread = 1024;
  if (input.size() < kLeastToJudge) return false;
  std::size_t counts[256] = {};
  for (unsigned char c : input) ++counts[c];
  const double n = static_cast<double>(input.size());
  double sum = 0;
  for (std::size_t count : counts) {
    const double deviation = 256.0 * static_cast<double>(count) - n;
    sum += deviation * deviation;
  }
  return sum / (256.0 * n) < kMostSpread;
}

// A raw deflate stream (no header, no check value of its own), reset for each block.
class RawDeflateStream {
 public:
  explicit RawDeflateStream(int level) {
    if (deflateInit2(&zs_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw ZlibError(ZlibError::Stage::StartDeflate);
    }
  }
  ~RawDeflateStream() { deflateEnd(&zs_); }
  RawDeflateStream(const RawDeflateStream&) = delete;
  RawDeflateStream& operator=(const RawDeflateStream&) = delete;
  z_stream& get() { return zs_; }

 private:
  z_stream zs_{};
};

class BlockDeflater {
 public:
  explicit BlockDeflater(int level) : deflating_(level) {}

  void Deflate(Block& block) {
    const bool store = LooksIncompressible(block.input);
    // Few packages hold compressed data: the stream that stores is made on the first need.
    if (store && !storing_) storing_ = std::make_unique<RawDeflateStream>(0);
    z_stream& zs = store ? storing_->get() : deflating_.get();
    if (deflateReset(&zs) != Z_OK) throw ZlibError(ZlibError::Stage::Deflate);
    if (!store && !block.dictionary.empty() &&
        deflateSetDictionary(&zs, Bytes(block.dictionary),
                             static_cast<uInt>(block.dictionary.size())) != Z_OK) {
      throw ZlibError(ZlibError::Stage::Deflate);
    }
    block.inputSize = block.input.size();
    block.adler =
        adler32(adler32(0, nullptr, 0), Bytes(block.input), static_cast<uInt>(block.input.size()));
    zs.next_in = Bytes(block.input);
    zs.avail_in = static_cast<uInt>(block.input.size());
    // A block that is not the last ends with an empty stored block (Z_SYNC_FLUSH): the
    // next one then starts on a byte boundary, and none of them is marked final.
    const int flush = block.last ? Z_FINISH : Z_SYNC_FLUSH;
    std::string& out = block.output;
    out.resize(deflateBound(&zs, static_cast<uLong>(block.input.size())) + 16);
    std::size_t used = 0;
    for (;;) {
      zs.next_out = Bytes(out) + used;
      zs.avail_out = static_cast<uInt>(out.size() - used);
      const int rc = deflate(&zs, flush);
      if (rc == Z_STREAM_ERROR) throw ZlibError(ZlibError::Stage::Deflate);
      used = out.size() - zs.avail_out;
      const bool complete = block.last ? rc == Z_STREAM_END : zs.avail_out > 0;
      if (complete) break;
      out.resize(out.size() * 2);
    }
    out.resize(used);
    // A block waiting for its turn then holds its compressed size, not the most deflate
    // could have made of it: text shrinks to a quarter.
    if (used < out.capacity() / 2) out.shrink_to_fit();
    block.input = std::string();  // free it now: only the output waits for its turn
    block.dictionary = std::string();
  }

 private:
  static Bytef* Bytes(std::string& s) { return reinterpret_cast<Bytef*>(s.data()); }
  RawDeflateStream deflating_;
  std::unique_ptr<RawDeflateStream> storing_;  // level 0: stored blocks
};

// The two bytes zlib writes before a stream of this level (RFC 1950): the method, the
// window and zlib's own level class, with the check bits that make it a multiple of 31.
std::string ZlibHeader(int level) {
  const unsigned levelClass = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned header = ((Z_DEFLATED + ((MAX_WBITS - 8) << 4)) << 8) | (levelClass << 6);
  header += 31 - header % 31;
  return {static_cast<char>(header >> 8), static_cast<char>(header & 0xFF)};
}

std::string BigEndian32(uLong value) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
  return out;
}

}  // namespace

class ParallelDeflater::Pipeline {
 public:
  Pipeline(int level, unsigned threads, Sink sink, std::size_t blockSize)
      : level_(level),
        blockSize_(std::max<std::size_t>(blockSize, 1)),
        sink_(std::move(sink)),
        // Four per thread: a slow block of text at the head of the line leaves the other
        // threads enough blocks to go on with.
        maxInFlight_(4 * static_cast<std::size_t>(threads)) {
    helper_ = std::make_unique<BlockDeflater>(level);
    if (threads <= 1) return;
    for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
  }

  ~Pipeline() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    workReady_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  void Write(const char* data, std::size_t size) {
    while (size > 0) {
      if (current_.capacity() < blockSize_) current_.reserve(blockSize_);
      const std::size_t piece = std::min(size, blockSize_ - current_.size());
      current_.append(data, piece);
      data += piece;
      size -= piece;
      if (current_.size() == blockSize_) Submit(false);
    }
  }

  void Finish() {
    Submit(true);
    while (!inFlight_.empty()) EmitOldest();
    sink_(BigEndian32(adler_));
  }

 private:
  void Submit(bool last) {
    auto block = std::make_unique<Block>();
    block->dictionary = history_;
    block->input = std::move(current_);
    block->last = last;
    current_ = std::string();
    const std::string& input = block->input;
    if (input.size() >= kDictionarySize) {
      history_.assign(input, input.size() - kDictionarySize);
    } else {
      history_ += input;
      if (history_.size() > kDictionarySize) history_.erase(0, history_.size() - kDictionarySize);
    }
    if (workers_.empty()) {
      helper_->Deflate(*block);
      Emit(*block);
      return;
    }
    while (inFlight_.size() >= maxInFlight_) EmitOldest();
    {
      std::lock_guard lock(mutex_);
      waiting_.push_back(block.get());
      inFlight_.push_back(std::move(block));
    }
    workReady_.notify_one();
    // Whatever is already deflated goes out now, so writing overlaps with deflating.
    while (!inFlight_.empty() && IsDone(*inFlight_.front())) EmitOldest();
  }

  bool IsDone(const Block& block) {
    std::lock_guard lock(mutex_);
    return block.done;
  }

  void EmitOldest() {
    std::unique_ptr<Block> block = std::move(inFlight_.front());
    inFlight_.pop_front();
    std::unique_lock lock(mutex_);
    // Rather than sleep while the oldest block is being deflated, this thread deflates
    // one that no worker has taken yet.
    while (!block->done && !waiting_.empty()) {
      Block* spare = waiting_.front();
      waiting_.pop_front();
      lock.unlock();
      DeflateAndMark(*helper_, *spare);
      lock.lock();
    }
    blockDone_.wait(lock, [&] { return block->done; });
    lock.unlock();
    if (block->error) std::rethrow_exception(block->error);
    Emit(*block);
  }

  // Deflates the block, keeping what it throws for the thread that emits it.
  void DeflateAndMark(BlockDeflater& deflater, Block& block) {
    try {
      deflater.Deflate(block);
    } catch (...) {
      block.error = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      block.done = true;
    }
    blockDone_.notify_all();
  }

  void Emit(const Block& block) {
    if (!headerWritten_) {
      sink_(ZlibHeader(level_));
      headerWritten_ = true;
    }
    adler_ = adler32_combine(adler_, block.adler, static_cast<z_off_t>(block.inputSize));
    sink_(block.output);
  }

  void Work() {
    std::unique_ptr<BlockDeflater> deflater;
    std::exception_ptr startError;
    try {
      deflater = std::make_unique<BlockDeflater>(level_);
    } catch (...) {
      startError = std::current_exception();  // every block this thread takes reports it
    }
    for (;;) {
      Block* block;
      {
        std::unique_lock lock(mutex_);
        workReady_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
        if (stopping_) return;
        block = waiting_.front();
        waiting_.pop_front();
      }
      if (deflater) {
        DeflateAndMark(*deflater, *block);
      } else {
        {
          std::lock_guard lock(mutex_);
          block->error = startError;
          block->done = true;
        }
        blockDone_.notify_all();
      }
    }
  }

  const int level_;
  const std::size_t blockSize_;
  const Sink sink_;
  const std::size_t maxInFlight_;
  // The caller's own: all the deflating with one thread, a hand while waiting with more.
  std::unique_ptr<BlockDeflater> helper_;

  std::string current_;  // the block being filled
  std::string history_;  // the last 32 KiB of input before it
  uLong adler_ = adler32(0, nullptr, 0);
  bool headerWritten_ = false;
  std::deque<std::unique_ptr<Block>> inFlight_;  // in stream order; only the caller's thread

  std::mutex mutex_;
  std::condition_variable workReady_;
  std::condition_variable blockDone_;
  std::deque<Block*> waiting_;  // submitted, not taken by a worker yet
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

ParallelDeflater::ParallelDeflater(int level, unsigned threads, Sink sink, std::size_t blockSize)
    : pipeline_(std::make_unique<Pipeline>(level, threads == 0 ? DefaultThreadCount() : threads,
                                           std::move(sink), blockSize)) {}

ParallelDeflater::~ParallelDeflater() = default;

void ParallelDeflater::Write(const void* data, std::size_t size) {
  pipeline_->Write(static_cast<const char*>(data), size);
}

void ParallelDeflater::Finish() { pipeline_->Finish(); }

unsigned DefaultThreadCount() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace quillspan::packer
