#pragma once
// The inflate step behind `extract`: zlib, or Intel's ISA-L where the build found it (its
// inflate is several times faster on x86-64). Both take the whole zlib stream, header and
// check value included, and give the same bytes; zlib stays the reference, and the only
// engine of builds without ISA-L.
#include <cstddef>
#include <memory>
#include <string>

namespace quillspan::packer {

enum class InflateEngine { Zlib, Isal };

// Whether this build has the engine: Isal only when ISA-L was found when it was configured.
bool HasInflateEngine(InflateEngine engine);
InflateEngine FastestInflateEngine();

class StreamInflater {
 public:
  struct Step {
    std::size_t used = 0;      // input bytes taken
    std::size_t produced = 0;  // output bytes written
    bool ended = false;        // the stream ended here and its check value was right
    bool damaged = false;      // the data are not a valid stream from here on
    std::string fault;         // the engine's words for the damage
  };

  virtual ~StreamInflater() = default;
  // Inflates as far as the input and the output room allow. The bytes produced before
  // damage was met are counted in `produced`.
  virtual Step Inflate(const unsigned char* input, std::size_t inputSize, unsigned char* output,
                       std::size_t outputSize) = 0;
};

// Throws ZlibError when the engine cannot start, std::logic_error when this build lacks it.
std::unique_ptr<StreamInflater> MakeStreamInflater(InflateEngine engine);

}  // namespace quillspan::packer
