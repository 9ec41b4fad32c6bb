#include "packer/read/payload_pipe.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "package/errors.h"
#include "packer/read/file_source.h"

namespace quillspan::packer {
namespace {

// Large pieces: one read and few inflate calls per megabyte, and a small file's body is
// written with one call.
constexpr std::size_t kInputPiece = 1 << 20;
constexpr std::size_t kOutputBuffer = 1 << 20;
// Inflated buffers waiting for the writer, at most: enough to ride out a slow file.
constexpr std::size_t kBuffersWaiting = 4;

struct Buffer {
  std::vector<unsigned char> bytes;
  std::size_t size = 0;   // filled
  std::size_t taken = 0;  // handed out to the reader
};

enum class End { NotYet, Ended, CutOff, Damaged, Failed };

}  // namespace

class PayloadPipe::Worker {
 public:
  Worker(SourceOpener open, InflateEngine engine)
      : thread_([this, open = std::move(open), engine] { Run(open, engine); }) {}

  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    roomFreed_.notify_all();
    thread_.join();
  }

  std::span<const unsigned char> Take(std::size_t most) {
    std::unique_lock lock(mutex_);
    if (!ready_.empty() && ready_.front().taken == ready_.front().size) {
      spare_.push_back(std::move(ready_.front()));
      ready_.pop_front();
      roomFreed_.notify_one();
    }
    dataReady_.wait(lock, [&] { return !ready_.empty() || end_ != End::NotYet; });
    if (ready_.empty()) {
      if (end_ == End::Damaged) throw ZlibError(ZlibError::Stage::Inflate, fault_);
      if (end_ == End::Failed) std::rethrow_exception(failure_);
      return {};
    }
    Buffer& front = ready_.front();
    const std::size_t n = std::min(most, front.size - front.taken);
    const unsigned char* data = front.bytes.data() + front.taken;
    front.taken += n;
    return {data, n};
  }

  bool Ended() const {
    std::lock_guard lock(mutex_);
    return end_ == End::Ended;
  }

 private:
  void Run(const SourceOpener& open, InflateEngine engine) {
    try {
      Inflate(open, engine);
    } catch (...) {
      Finish(End::Failed, {}, std::current_exception());
    }
  }

  void Inflate(const SourceOpener& open, InflateEngine engine) {
    const std::unique_ptr<ByteSource> opened = open();
    ByteSource& source = *opened;
    const auto inflater = MakeStreamInflater(engine);
    std::vector<unsigned char> input(kInputPiece);
    std::size_t inputAt = 0, inputSize = 0;
    for (;;) {
      Buffer buffer;
      if (!WaitForRoom(buffer)) return;
      StreamInflater::Step step;
      bool cutOff = false;
      while (buffer.size < buffer.bytes.size() && !step.ended && !step.damaged) {
        if (inputAt == inputSize) {
          inputSize = source.Read(input.data(), input.size());
          inputAt = 0;
          if (inputSize == 0) {
            cutOff = true;
            break;
          }
        }
        step =
            inflater->Inflate(input.data() + inputAt, inputSize - inputAt,
                              buffer.bytes.data() + buffer.size, buffer.bytes.size() - buffer.size);
        inputAt += step.used;
        buffer.size += step.produced;
        if (step.used == 0 && step.produced == 0 && !step.ended && !step.damaged) {
          step.damaged = true;  // input and room, yet no progress: never wait on it forever
        }
      }
      const End end = step.damaged ? End::Damaged
                      : step.ended ? End::Ended
                      : cutOff     ? End::CutOff
                                   : End::NotYet;
      {
        std::lock_guard lock(mutex_);
        if (buffer.size > 0) ready_.push_back(std::move(buffer));
      }
      dataReady_.notify_one();
      if (end != End::NotYet) {
        Finish(end, step.fault, nullptr);
        return;
      }
    }
  }

  // A buffer to fill once fewer than kBuffersWaiting wait; false when the reader has gone.
  bool WaitForRoom(Buffer& buffer) {
    std::unique_lock lock(mutex_);
    roomFreed_.wait(lock, [&] { return stopping_ || ready_.size() < kBuffersWaiting; });
    if (stopping_) return false;
    if (spare_.empty()) {
      buffer.bytes.resize(kOutputBuffer);
    } else {
      buffer = std::move(spare_.back());
      spare_.pop_back();
      buffer.size = buffer.taken = 0;
    }
    return true;
  }

  void Finish(End end, std::string fault, std::exception_ptr failure) {
    {
      std::lock_guard lock(mutex_);
      end_ = end;
      fault_ = std::move(fault);
      failure_ = std::move(failure);
    }
    dataReady_.notify_one();
  }

  mutable std::mutex mutex_;
  std::condition_variable dataReady_;
  std::condition_variable roomFreed_;
  std::deque<Buffer> ready_;   // inflated, in stream order
  std::vector<Buffer> spare_;  // emptied by the reader, to be filled again
  End end_ = End::NotYet;
  std::string fault_;
  std::exception_ptr failure_;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once everything above exists
};

PayloadPipe::PayloadPipe(const std::filesystem::path& package, std::int64_t start, std::int64_t end,
                         InflateEngine engine)
    : PayloadPipe(
          [package, start, end]() -> std::unique_ptr<ByteSource> {
            // The file and the view of it up to the trailer, as one source.
            struct Limited final : ByteSource {
              Limited(const std::filesystem::path& path, std::int64_t end)
                  : file(path), limited(file, end) {}
              std::int64_t Size() override { return limited.Size(); }
              std::int64_t Position() override { return limited.Position(); }
              void Seek(std::int64_t offset) override { limited.Seek(offset); }
              std::size_t Read(void* buffer, std::size_t count) override {
                return limited.Read(buffer, count);
              }
              FileSource file;
              LimitedSource limited;
            };
            auto source = std::make_unique<Limited>(package, end);
            source->file.Seek(start);
            return source;
          },
          engine) {}

PayloadPipe::PayloadPipe(SourceOpener open, InflateEngine engine)
    : worker_(std::make_unique<Worker>(std::move(open), engine)) {}

PayloadPipe::~PayloadPipe() = default;

std::span<const unsigned char> PayloadPipe::Take(std::size_t most) { return worker_->Take(most); }

bool PayloadPipe::Ended() const { return worker_->Ended(); }

void TakeBody(PayloadPipe& pipe, std::int64_t size,
              const std::function<void(std::span<const unsigned char>)>& sink) {
  while (size > 0) {
    const auto piece = pipe.Take(static_cast<std::size_t>(
        std::min<std::int64_t>(size, std::numeric_limits<std::int32_t>::max())));
    if (piece.empty()) throw PayloadCutOffError();
    sink(piece);
    size -= static_cast<std::int64_t>(piece.size());
  }
}

}  // namespace quillspan::packer
