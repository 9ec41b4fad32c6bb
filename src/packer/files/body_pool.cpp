/*
 * Writes small bodies on a few threads through one bounded queue. The submitter fills the queue
 * and sleeps while it is full; workers take bodies in batches and write them with the mutex
 * released. The first exception a worker meets is kept, stops further batches from being taken,
 * and is rethrown on the submitter's thread.
 */
#include "packer/files/body_pool.h"

#include <utility>

namespace quillspan::packer {
namespace {

constexpr std::size_t kMostQueuedBytes = 4 << 20;
constexpr std::size_t kMostQueuedFiles = 2048;
constexpr std::size_t kBatch = 64;  // bodies a worker takes at once, and wakes up for

}  // namespace

BodyPool::BodyPool(unsigned workers, Write write) : write_(std::move(write)) {
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this, i] { Work(i); });
}

BodyPool::~BodyPool() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void BodyPool::RethrowFailure() {
  if (failure_) std::rethrow_exception(failure_);
}

void BodyPool::Submit(std::uint32_t file, std::string bytes, std::int64_t modified) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Checked before the body is added, so one of any size gets in, even past 4 MiB. A failure
  // counts as room: no worker takes from the queue after one, and the submitter would sleep
  // forever.
  const auto room = [&] {
    return failure_ || (queuedBytes_ < kMostQueuedBytes && queue_.size() < kMostQueuedFiles);
  };
  if (!room()) {
    submitterWaits_ = true;
    work_.notify_all();
    done_.wait(lock, room);
    submitterWaits_ = false;
  }
  RethrowFailure();
  queuedBytes_ += bytes.size();
  queue_.push_back(Job{file, std::move(bytes), modified});
  // 64 bodies or 1 MiB queued are worth a wake-up; fewer wait for more, or for Finish.
  const bool wake = idle_ > 0 && (queue_.size() >= kBatch || queuedBytes_ >= kMostQueuedBytes / 4);
  lock.unlock();
  if (wake) work_.notify_one();
}

void BodyPool::Finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  finishing_ = true;
  work_.notify_all();
  // An empty queue is not enough: the last batch has left it but may still be being written.
  done_.wait(lock, [&] { return failure_ || (queue_.empty() && busy_ == 0); });
  finishing_ = false;
  RethrowFailure();
}

void BodyPool::Abandon() {
  // Set before the mutex is taken, so that a worker in the middle of a batch stops after its
  // current file.
  abandoned_ = true;
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return busy_ == 0; });
}

void BodyPool::Work(unsigned worker) {
  std::vector<Job> batch;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    work_.wait(lock, [&] {
      return stopping_ || (!failure_ && !queue_.empty() &&
                           (finishing_ || submitterWaits_ || queue_.size() >= kBatch ||
                            queuedBytes_ >= kMostQueuedBytes / 4));
    });
    --idle_;
    if (stopping_ || abandoned_) return;
    while (!queue_.empty() && batch.size() < kBatch) {
      queuedBytes_ -= queue_.front().bytes.size();
      batch.push_back(std::move(queue_.front()));
      queue_.pop_front();
    }
    ++busy_;
    if (submitterWaits_) done_.notify_one();
    // More than one batch waiting: another worker can take the next.
    if (queue_.size() >= kBatch && idle_ > 0) work_.notify_one();
    lock.unlock();
    std::exception_ptr failed;
    try {
      for (const Job& job : batch) {
        if (abandoned_) break;
        write_(worker, job.file, job.bytes, job.modified);
      }
    } catch (...) {
      failed = std::current_exception();
    }
    batch.clear();
    lock.lock();
    --busy_;
    if (failed && !failure_) failure_ = failed;
    if (failed || submitterWaits_ || abandoned_ || (finishing_ && queue_.empty() && busy_ == 0))
      done_.notify_all();
    if (abandoned_) return;
  }
}

}  // namespace quillspan::packer
