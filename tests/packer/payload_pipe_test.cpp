// The pipe that extract reads bodies from: every engine this build has gives zlib's bytes for
// the same package, and meets damage, a cut and the end of the stream as zlib does.
#include "packer/read/payload_pipe.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "package/errors.h"
#include "package/package_writer.h"
#include "packer/pack/parallel_deflater.h"
#include "packer_test_support.h"

namespace quillspan::packer {
namespace {

using test::TempFolder;
using test::WriteBytes;

std::vector<InflateEngine> Engines() {
  std::vector<InflateEngine> engines{InflateEngine::Zlib};
  if (HasInflateEngine(InflateEngine::Isal)) engines.push_back(InflateEngine::Isal);
  return engines;
}

const char* Name(InflateEngine engine) { return engine == InflateEngine::Zlib ? "zlib" : "ISA-L"; }

// Text, structured binary and random stretches, a few megabytes: several of the pipe's
// buffers and several blocks of the parallel deflater.
std::string Bodies() {
  std::mt19937 generator(7);
  std::string bytes;
  for (int part = 0; bytes.size() < 3'500'000; ++part) {
    if (part % 3 == 0) {
      for (int i = 0; i < 4000; ++i) bytes += "item " + std::to_string(i % 211) + " ok\n";
    } else if (part % 3 == 1) {
      for (int i = 0; i < 60000; ++i) bytes += static_cast<char>(i * 7 % 13);
    } else {
      for (int i = 0; i < 90000; ++i) bytes += static_cast<char>(generator());
    }
  }
  return bytes;
}

std::string ParallelCompress(const std::string& bodies, int level) {
  std::string out;
  ParallelDeflater deflater(level, 2, [&](std::string_view piece) { out += piece; });
  deflater.Write(bodies.data(), bodies.size());
  deflater.Finish();
  return out;
}

struct Payload {
  TempFolder temp;
  std::filesystem::path file;
  std::int64_t start = 0;
  std::int64_t end = 0;
  explicit Payload(const std::string& stream) : file(temp / "p.bin") {
    start = 5;  // a few bytes before it, as a package has its stub and catalogue
    end = start + static_cast<std::int64_t>(stream.size());
    WriteBytes(file, "stub!" + stream + "TRLR");
  }
};

// Everything the pipe gives, in pieces of `piece` bytes, and whether it ended.
struct Drained {
  std::string bytes;
  bool ended = false;
  std::string fault;  // the ZlibError's message, when one came
};

Drained Drain(const Payload& p, InflateEngine engine, std::size_t piece = 1 << 30) {
  Drained d;
  PayloadPipe pipe(p.file, p.start, p.end, engine);
  try {
    for (;;) {
      const auto got = pipe.Take(piece);
      if (got.empty()) break;
      d.bytes.append(reinterpret_cast<const char*>(got.data()), got.size());
    }
    d.ended = pipe.Ended();
  } catch (const ZlibError& e) {
    d.fault = *e.ZlibMessage() ? e.ZlibMessage() : "zlib error";
  }
  return d;
}

TEST(PayloadPipe, EveryEngineGivesZlibsBytes) {
  const std::string bodies = Bodies();
  struct Row {
    const char* what;
    std::string stream;
    std::string bodies;
  };
  const Row rows[] = {
      {"zlib, level 9", Compress(bodies, 9), bodies},
      {"zlib, stored", Compress(bodies, 0), bodies},
      {"parallel, level 9", ParallelCompress(bodies, 9), bodies},
      {"parallel, level 1", ParallelCompress(bodies, 1), bodies},
      {"empty", Compress("", 9), ""},
  };
  for (const Row& row : rows) {
    const Payload payload(row.stream);
    for (InflateEngine engine : Engines()) {
      SCOPED_TRACE(std::string(row.what) + ", " + Name(engine));
      const Drained d = Drain(payload, engine, 100'003);
      EXPECT_TRUE(d.bytes == row.bodies) << d.bytes.size() << " bytes of " << row.bodies.size();
      EXPECT_TRUE(d.ended);
      EXPECT_EQ(d.fault, "");
    }
  }
}

TEST(PayloadPipe, DamageAndCutsComeAfterTheBytesBeforeThem) {
  const std::string bodies = Bodies();
  const std::string stored = Compress(bodies, 0);
  std::string wrongCheck = stored;
  wrongCheck.back() ^= 0x01;
  std::string flippedType = Compress(bodies, 9);
  flippedType[2] |= 0x06;  // the first block's type: 3, which does not exist
  struct Row {
    const char* what;
    std::string stream;
    std::size_t bytesBefore;  // inflated bytes handed out before the fault or the cut
    bool damaged;
  };
  const Row rows[] = {
      {"wrong check value", wrongCheck, bodies.size(), true},
      {"check value missing", stored.substr(0, stored.size() - 4), bodies.size(), false},
      {"cut in the middle of a stored block", stored.substr(0, 100'000), 0, false},
      {"bad block type", flippedType, 0, true},
      {"no stream at all", "", 0, false},
  };
  for (const Row& row : rows) {
    const Payload payload(row.stream);
    for (InflateEngine engine : Engines()) {
      SCOPED_TRACE(std::string(row.what) + ", " + Name(engine));
      const Drained d = Drain(payload, engine);
      EXPECT_FALSE(d.ended);
      EXPECT_EQ(d.fault.empty(), !row.damaged) << d.fault;
      if (row.bytesBefore > 0) {
        EXPECT_EQ(d.bytes.size(), row.bytesBefore);
      } else {
        EXPECT_LT(d.bytes.size(), 100'000u);
      }
      EXPECT_TRUE(bodies.starts_with(d.bytes)) << "bytes that are not the bodies' own";
    }
  }
}

// A reader that stops early (a failed write) ends the pipe at once, with buffers waiting.
TEST(PayloadPipe, StopsWhenTheReaderLeaves) {
  const Payload payload(Compress(Bodies(), 1));
  for (InflateEngine engine : Engines()) {
    PayloadPipe pipe(payload.file, payload.start, payload.end, engine);
    EXPECT_EQ(pipe.Take(10).size(), 10u);
  }
}

}  // namespace
}  // namespace quillspan::packer
