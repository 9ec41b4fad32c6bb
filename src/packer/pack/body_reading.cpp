#include "packer/pack/body_reading.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"
#include "packer/platform/input_file.h"

namespace quillspan::packer {
namespace {

// Files up to this size are read whole, many to a batch; larger ones piece by piece.
constexpr std::int64_t kWholeFile = 64 * 1024;
constexpr std::size_t kBatchBytes = 256 * 1024;
constexpr std::size_t kBatchFiles = 4096;
constexpr std::size_t kPieceSize = 256 * 1024;
// Readers beyond a few gain little: they wait on the same folders and caches, and each
// holds batches and memory of its own.
constexpr unsigned kMostReaders = 4;

// One body being read: opened once, link not followed, and it must be the very file the
// scan saw, of the size the catalogue already holds. One swapped in since (by a link to
// something else, say) is never packed under its name, and a body of any other length
// would shift every body after it.
class Body {
 public:
  Body(const ScannedFolder& folder, const ScannedFile& file)
      : folder_(folder), file_(file), in_(InputFile::Open(SourcePath(folder, file))) {
    if (!in_ || in_->Identity() != file.identity) Changed();
  }

  // Up to room - 1 bytes of the body into buffer, or all that is left when room has a byte
  // to spare beyond it; 0 once the body is read and its length checked. Asking for one byte
  // more than is left tells in the same read whether the file grew, so a small file takes
  // one read, not a second one that returns nothing.
  std::size_t Read(char* buffer, std::size_t room) {
    if (done_) return 0;
    const std::size_t wanted = static_cast<std::size_t>(
        std::min<std::int64_t>(file_.size - read_ + 1, static_cast<std::int64_t>(room)));
    const auto got = in_->Read(buffer, wanted);
    if (!got) {
      throw InputError(
          Format(Translate("the file \"%s\" cannot be read"), ShownPath(folder_, file_)));
    }
    read_ += static_cast<std::int64_t>(*got);
    if (read_ > file_.size || (*got == 0 && read_ != file_.size)) Changed();
    // A regular file reads short only at its end.
    done_ = *got == 0 || (read_ == file_.size && *got < wanted);
    return *got;
  }

 private:
  [[noreturn]] void Changed() const {
    throw InputError(Format(Translate("the file \"%s\" changed while it was being packed"),
                            ShownPath(folder_, file_)));
  }

  const ScannedFolder& folder_;
  const ScannedFile& file_;
  std::optional<InputFile> in_;
  std::int64_t read_ = 0;
  bool done_ = false;
};

// A batch of small files read whole, one after another, or one large file.
struct Job {
  std::vector<std::pair<const ScannedFolder*, const ScannedFile*>> files;
  bool large = false;
  std::string bytes;  // a batch's, once read
  std::exception_ptr error;
  bool taken = false;  // by a reader, or by the caller
  bool done = false;
};

void ReadBatch(Job& job) {
  try {
    std::size_t total = 0;
    for (const auto& entry : job.files) total += static_cast<std::size_t>(entry.second->size);
    // One byte to spare behind the last body; behind any other, the next one's first.
    job.bytes.resize(total + 1);
    std::size_t at = 0;
    for (const auto& [folder, file] : job.files) {
      Body body(*folder, *file);
      const std::size_t end = at + static_cast<std::size_t>(file->size);
      while (const std::size_t got = body.Read(job.bytes.data() + at, end - at + 1)) at += got;
    }
    job.bytes.resize(total);
  } catch (...) {
    job.bytes = std::string();
    job.error = std::current_exception();
  }
}

}  // namespace

class BodyReading::Readers {
 public:
  Readers(const ScannedTree& tree, unsigned threads)
      : tree_(tree),
        maxAhead_(threads > 1 ? 2 * static_cast<std::size_t>(std::min(threads, kMostReaders)) : 1) {
    threads = std::min(threads, kMostReaders);
    if (threads <= 1) return;
    for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
  }

  ~Readers() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    workReady_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  std::string_view Next() {
    for (;;) {
      TopUp();
      if (ahead_.empty()) return {};
      Job& job = *ahead_.front();
      if (job.large) {
        if (!large_) {
          large_.emplace(*job.files.front().first, *job.files.front().second);
          piece_.resize(kPieceSize);
        }
        if (const std::size_t got = large_->Read(piece_.data(), piece_.size())) {
          return {piece_.data(), got};
        }
        large_.reset();
        ahead_.pop_front();
        continue;
      }
      Finish(job);
      if (job.error) std::rethrow_exception(job.error);
      current_ = std::move(job.bytes);
      ahead_.pop_front();
      if (!current_.empty()) return current_;
    }
  }

 private:
  // Queues the batches that come next in catalogue order, up to the most read ahead.
  void TopUp() {
    while (ahead_.size() < maxAhead_) {
      auto job = std::make_unique<Job>();
      std::size_t bytes = 0;
      while (folder_ < tree_.folders.size()) {
        const ScannedFolder& folder = tree_.folders[folder_];
        if (file_ == folder.files.size()) {
          ++folder_;
          file_ = 0;
          continue;
        }
        const ScannedFile& file = folder.files[file_];
        if (file.size > kWholeFile) {
          if (job->files.empty()) {
            job->large = true;
            job->files.emplace_back(&folder, &file);
            ++file_;
          }
          break;
        }
        if (!job->files.empty() &&
            (bytes + static_cast<std::size_t>(file.size) > kBatchBytes ||
             job->files.size() == kBatchFiles)) {
          break;
        }
        job->files.emplace_back(&folder, &file);
        bytes += static_cast<std::size_t>(file.size);
        ++file_;
      }
      if (job->files.empty()) return;
      if (!job->large && !workers_.empty()) {
        {
          std::lock_guard lock(mutex_);
          waiting_.push_back(job.get());
        }
        workReady_.notify_one();
      }
      ahead_.push_back(std::move(job));
    }
  }

  // Waits for the batch; reads it here when no reader has taken it yet.
  void Finish(Job& job) {
    std::unique_lock lock(mutex_);
    if (!job.taken) {
      job.taken = true;
      if (const auto it = std::find(waiting_.begin(), waiting_.end(), &job); it != waiting_.end()) {
        waiting_.erase(it);
      }
      lock.unlock();
      ReadBatch(job);
      return;
    }
    batchDone_.wait(lock, [&] { return job.done; });
  }

  void Work() {
    for (;;) {
      Job* job;
      {
        std::unique_lock lock(mutex_);
        workReady_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
        if (stopping_) return;
        job = waiting_.front();
        waiting_.pop_front();
        job->taken = true;
      }
      ReadBatch(*job);
      {
        std::lock_guard lock(mutex_);
        job->done = true;
      }
      batchDone_.notify_all();
    }
  }

  const ScannedTree& tree_;
  const std::size_t maxAhead_;
  std::size_t folder_ = 0;  // the next file to queue
  std::size_t file_ = 0;
  // Only the caller's thread: the jobs in catalogue order, the large file being read,
  // and what Next returned last.
  std::deque<std::unique_ptr<Job>> ahead_;
  std::optional<Body> large_;
  std::string piece_;
  std::string current_;

  std::mutex mutex_;
  std::condition_variable workReady_;
  std::condition_variable batchDone_;
  std::deque<Job*> waiting_;  // queued, not taken yet
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

BodyReading::BodyReading(const ScannedTree& tree, unsigned threads)
    : readers_(std::make_unique<Readers>(tree, threads)) {}

BodyReading::~BodyReading() = default;

std::string_view BodyReading::Next() { return readers_->Next(); }

}  // namespace quillspan::packer
