#include "packer/output/progress_bar.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"
#include "packer/platform/console.h"

namespace quillspan::packer {
namespace {
constexpr auto kQuietStart = std::chrono::milliseconds(500);
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr int kBarWidth = 30;

// With the decimal point of the user's language, which the C library's locale may not know
// (on Windows the packer sets none).
std::string Megabytes(std::int64_t bytes) {
  char text[32];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, static_cast<double>(bytes) / (1024.0 * 1024.0),
                    std::chars_format::fixed, 1);
  std::string shown(text, error == std::errc() ? end : text);
  const char* point = TranslateInContext("decimal point", ".");
  if (const auto at = shown.find('.'); at != std::string::npos) shown.replace(at, 1, point);
  return shown;
}
}  // namespace

ProgressBar::ProgressBar(std::int64_t total, std::string label, bool wanted)
    : enabled_(wanted && StderrIsTerminal()),
      label_(std::move(label)),
      total_(total),
      start_(Clock::now()) {}

ProgressBar::~ProgressBar() {
  if (drawnWidth_ > 0) {
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(drawnWidth_), "");
    std::fflush(stderr);
  }
}

std::string ProgressBar::Line(const std::string& label, std::int64_t done, std::int64_t total) {
  const double fraction = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
  const int filled = static_cast<int>(fraction * kBarWidth);
  std::string line = label + " [" + std::string(static_cast<std::size_t>(filled), '#') +
                     std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') + "] ";
  char percent[8];
  std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(fraction * 100));
  // TRANSLATORS: mebibytes (units of 1,048,576 bytes) done and in all, as in
  // "1.5 of 3.0 MiB".
  return line + percent + "  " +
         Format(Translate("%s of %s MiB"), Megabytes(done), Megabytes(total));
}

void ProgressBar::Advance(std::int64_t bytes) {
  done_ += bytes;
  if (!enabled_) return;
  const auto now = Clock::now();
  if (now - start_ < kQuietStart || (drawnWidth_ > 0 && now - lastDrawn_ < kRedrawEvery)) return;
  const std::string line = Line(label_, done_, total_);
  std::fprintf(stderr, "\r%s", line.c_str());
  std::fflush(stderr);
  lastDrawn_ = now;
  drawnWidth_ = std::max(drawnWidth_, line.size());
}

}  // namespace quillspan::packer
