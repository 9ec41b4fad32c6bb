#include "packer/read/stream_inflater.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

#ifdef QUILLSPAN_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

#include "package/errors.h"

namespace quillspan::packer {
namespace {

// Both engines count in 32 bits.
std::uint32_t Clamp32(std::size_t size) {
  return static_cast<std::uint32_t>(
      std::min<std::size_t>(size, std::numeric_limits<std::uint32_t>::max()));
}

class ZlibInflater final : public StreamInflater {
 public:
  ZlibInflater() {
    if (inflateInit(&zs_) != Z_OK) throw ZlibError(ZlibError::Stage::StartInflate);
  }
  ~ZlibInflater() override { inflateEnd(&zs_); }

  Step Inflate(const unsigned char* input, std::size_t inputSize, unsigned char* output,
               std::size_t outputSize) override {
    zs_.next_in = const_cast<Bytef*>(input);
    zs_.avail_in = Clamp32(inputSize);
    zs_.next_out = output;
    zs_.avail_out = Clamp32(outputSize);
    const uInt inputOffered = zs_.avail_in;
    const uInt outputOffered = zs_.avail_out;
    const int rc = inflate(&zs_, Z_NO_FLUSH);
    Step step;
    step.used = inputOffered - zs_.avail_in;
    step.produced = outputOffered - zs_.avail_out;
    step.ended = rc == Z_STREAM_END;
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
      step.damaged = true;
      step.fault = zs_.msg ? zs_.msg : "";
    }
    return step;
  }

 private:
  z_stream zs_{};
};

#ifdef QUILLSPAN_HAVE_ISAL
// zlib's own words where there are some, so that a message reads the same with either engine.
const char* IsalFault(int rc) {
  switch (rc) {
    case ISAL_INVALID_BLOCK:
      return "invalid block type";
    case ISAL_INVALID_SYMBOL:
      return "invalid code";
    case ISAL_INVALID_LOOKBACK:
      return "invalid distance too far back";
    case ISAL_INVALID_WRAPPER:
      return "incorrect header check";
    case ISAL_UNSUPPORTED_METHOD:
      return "unknown compression method";
    case ISAL_INCORRECT_CHECKSUM:
      return "incorrect data check";
    case ISAL_NEED_DICT:
      return "need dictionary";
    default:
      return "";
  }
}

class IsalInflater final : public StreamInflater {
 public:
  IsalInflater() : state_(std::make_unique<inflate_state>()) {
    isal_inflate_init(state_.get());
    state_->crc_flag = ISAL_ZLIB;  // parse the zlib header, check the Adler-32 at the end
  }

  Step Inflate(const unsigned char* input, std::size_t inputSize, unsigned char* output,
               std::size_t outputSize) override {
    inflate_state& s = *state_;
    s.next_in = const_cast<std::uint8_t*>(input);
    s.avail_in = Clamp32(inputSize);
    s.next_out = output;
    s.avail_out = Clamp32(outputSize);
    const std::uint32_t inputOffered = s.avail_in;
    const std::uint32_t outputOffered = s.avail_out;
    const int rc = isal_inflate(&s);
    Step step;
    step.used = inputOffered - s.avail_in;
    step.produced = outputOffered - s.avail_out;
    if (rc < 0 || rc == ISAL_NEED_DICT) {
      step.damaged = true;
      step.fault = IsalFault(rc);
    } else {
      step.ended = s.block_state == ISAL_BLOCK_FINISH;
    }
    return step;
  }

 private:
  std::unique_ptr<inflate_state> state_;  // about 40 KB of tables: not on the stack
};
#endif

}  // namespace

bool HasInflateEngine(InflateEngine engine) {
#ifdef QUILLSPAN_HAVE_ISAL
  return engine == InflateEngine::Zlib || engine == InflateEngine::Isal;
#else
  return engine == InflateEngine::Zlib;
#endif
}

InflateEngine FastestInflateEngine() {
  return HasInflateEngine(InflateEngine::Isal) ? InflateEngine::Isal : InflateEngine::Zlib;
}

std::unique_ptr<StreamInflater> MakeStreamInflater(InflateEngine engine) {
  switch (engine) {
    case InflateEngine::Zlib:
      return std::make_unique<ZlibInflater>();
    case InflateEngine::Isal:
#ifdef QUILLSPAN_HAVE_ISAL
      return std::make_unique<IsalInflater>();
#else
      break;
#endif
  }
  throw std::logic_error("this build has no such inflate engine");
}

}  // namespace quillspan::packer
