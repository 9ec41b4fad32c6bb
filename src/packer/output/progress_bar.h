#pragma once
// A one-line progress bar on stderr for long jobs. Drawn only when stderr is a terminal
// and the job has taken more than a moment, so short runs and redirected output see
// nothing extra.
#include <chrono>
#include <cstdint>
#include <string>

namespace quillspan::packer {

class ProgressBar {
 public:
  // wanted: false for --quiet and --json, which draw nothing.
  ProgressBar(std::int64_t total, std::string label, bool wanted = true);
  // Clears the line if anything was drawn.
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void Advance(std::int64_t bytes);

  // The line for done of total, without the leading carriage return: for tests too.
  static std::string Line(const std::string& label, std::int64_t done, std::int64_t total);

 private:
  using Clock = std::chrono::steady_clock;
  bool enabled_;
  std::string label_;
  std::int64_t total_;
  std::int64_t done_ = 0;
  Clock::time_point start_;
  Clock::time_point lastDrawn_{};
  std::size_t drawnWidth_ = 0;  // 0: nothing drawn yet
};

}  // namespace quillspan::packer
