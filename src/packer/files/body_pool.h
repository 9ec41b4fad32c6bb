#pragma once
// Small bodies written by a few threads at once. Making a file costs the kernel far more
// than writing a few hundred bytes into it, and that cost is spread over the CPUs when
// several threads make files side by side; one thread alone is bound by it. The queue is
// bounded in bytes and in files, so memory stays flat however many files there are.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillspan::packer {

class BodyPool {
 public:
  // write(worker, file, bytes, modified) runs on worker number worker (0 to workers - 1)
  // and throws on failure.
  using Write = std::function<void(unsigned, std::uint32_t, const std::string&, std::int64_t)>;
  BodyPool(unsigned workers, Write write);
  // Stops the workers; what is still queued is dropped.
  ~BodyPool();
  BodyPool(const BodyPool&) = delete;
  BodyPool& operator=(const BodyPool&) = delete;

  // Waits while the queue is full. Rethrows the first failure of a worker.
  void Submit(std::uint32_t file, std::string bytes, std::int64_t modified);
  // Waits until every body submitted is written; rethrows the first failure.
  void Finish();
  // For an interrupt's undo, on another thread: the workers write no further file, and
  // this returns once none is in the middle of one. The submitter may stay blocked.
  void Abandon();

 private:
  struct Job {
    std::uint32_t file;
    std::string bytes;
    std::int64_t modified;
  };
  void Work(unsigned worker);
  void RethrowFailure();

  Write write_;
  std::mutex mutex_;
  // Workers are woken for a batch, not for each body: a wake-up costs system calls of its
  // own, more than the few a small file needs.
  std::condition_variable work_;
  std::condition_variable done_;  // room in the queue, or all written
  std::deque<Job> queue_;
  std::size_t queuedBytes_ = 0;
  unsigned busy_ = 0;
  unsigned idle_ = 0;
  bool submitterWaits_ = false;
  bool finishing_ = false;
  bool stopping_ = false;
  std::atomic<bool> abandoned_{false};
  std::exception_ptr failure_;
  std::vector<std::thread> workers_;
};

}  // namespace quillspan::packer
