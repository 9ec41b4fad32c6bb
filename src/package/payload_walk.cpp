/*
 * Hands out file bodies in catalogue order from one zlib stream. NextFile loads left_ with the
 * file's size. WriteBody counts it down, for skips and discards too, so a stopped body can be
 * resumed.
 */
#include "payload_walk.h"

#include "errors.h"

namespace quillspan {

PayloadWalk::PayloadWalk(ByteSource& source, const Catalogue& catalogue)
    : catalogue_(catalogue), stream_(source) {}

void PayloadWalk::SetInputRefillHandler(std::function<void()> handler) {
  stream_.OnInputRefill = std::move(handler);
}

bool PayloadWalk::NextFile() {
  if (started_) {
    ++file_;
  } else {
    started_ = true;
    folder_ = 0;
    file_ = 0;
  }
  // Loops past empty folders: with counts 2, 0, 1, folder 2 follows folder 0.
  while (folder_ < catalogue_.Files.size() && file_ >= catalogue_.Files[folder_].Count()) {
    ++folder_;
    file_ = 0;
  }
  if (folder_ >= catalogue_.Files.size()) {
    left_ = 0;
    return false;
  }
  left_ = File().Size;
  return true;
}

void PayloadWalk::WriteBody(const ChunkSink& sink, const StopQuery& shouldStop) {
  TransferBody(
      stream_, left_,
      [&](const void* chunk, std::size_t size) {
        // Counted before sink runs, so left_ still matches the stream if sink throws.
        left_ -= static_cast<std::int64_t>(size);
        if (sink) sink(chunk, size);
      },
      shouldStop);
}

void PayloadWalk::SkipBody(const StopQuery& shouldStop) { WriteBody({}, shouldStop); }

bool PayloadWalk::DiscardBody(const StopQuery& shouldStop) {
  try {
    SkipBody(shouldStop);
    return true;
  } catch (...) {
    return false;
  }
}

void PayloadWalk::CheckEnd() {
  char extra;
  // This extra read also drives inflate to the stream's end, which the last body may not have
  // reached.
  if (stream_.Read(&extra, 1) != 0) throw PayloadTooLongError();
  if (!stream_.Finished()) throw PayloadCutOffError("the compressed data does not end");
}

}  // namespace quillspan
