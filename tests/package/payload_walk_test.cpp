// The one walk over the payload: the catalogue's files in order, each body taken as its
// caller chooses, and the stream's end checked.
#include "package/payload_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/errors.h"
#include "package/package_writer.h"
#include "test_support.h"

namespace quillspan {
namespace {

using test::ChunkedSource;
using test::RandomBytes;

// Root: a (3 bytes), b (5000, incompressible); folder "vazia\" with no files; folder
// "sub\": c (0 bytes), d (9000).
struct Sample {
  Catalogue catalogue;
  std::vector<std::string> bodies;
  std::string all;
};

Sample MakeSample() {
  Sample s;
  s.catalogue.Reset();
  s.bodies = {"abc", RandomBytes(5000, 7), "", RandomBytes(9000, 8)};
  s.catalogue.Files[0].AddEntry("a", 3, 1);
  s.catalogue.Files[0].AddEntry("b", 5000, 2);
  s.catalogue.Folders.push_back("vazia\\");
  s.catalogue.Files.emplace_back();
  s.catalogue.Folders.push_back("sub\\");
  s.catalogue.Files.emplace_back();
  s.catalogue.Files[2].AddEntry("c", 0, 3);
  s.catalogue.Files[2].AddEntry("d", 9000, 4);
  for (const std::string& body : s.bodies) s.all += body;
  return s;
}

std::string TakeWhole(PayloadWalk& walk) {
  std::string out;
  walk.WriteBody(
      [&](const void* data, std::size_t n) { out.append(static_cast<const char*>(data), n); });
  return out;
}

TEST(PayloadWalk, VisitsEveryFileInCatalogueOrderAndEndsWhereTheStreamEnds) {
  const Sample s = MakeSample();
  const std::string payload = Compress(s.all, 6);
  // Small steps meet every buffer edge of the reader under the walk.
  for (std::size_t step : {std::size_t(1), std::size_t(7), std::size_t(65536)}) {
    SCOPED_TRACE(step);
    ChunkedSource source(payload, step);
    PayloadWalk walk(source, s.catalogue);
    std::vector<std::pair<std::size_t, std::size_t>> seen;
    std::vector<std::string> bodies;
    while (walk.NextFile()) {
      seen.emplace_back(walk.FolderIndex(), walk.FileIndex());
      EXPECT_EQ(walk.BodyLeft(), walk.File().Size);
      bodies.push_back(TakeWhole(walk));
      EXPECT_EQ(walk.BodyLeft(), 0);
    }
    EXPECT_EQ(seen,
              (std::vector<std::pair<std::size_t, std::size_t>>{{0, 0}, {0, 1}, {2, 0}, {2, 1}}));
    EXPECT_EQ(bodies, s.bodies);
    EXPECT_FALSE(walk.NextFile());
    walk.CheckEnd();
    EXPECT_EQ(walk.CompressedLength(), static_cast<std::int64_t>(payload.size()));
  }
}

TEST(PayloadWalk, CallerChoosesPerBodyAndANextBodyStartsAtItsOwnBytes) {
  const Sample s = MakeSample();
  const std::string payload = Compress(s.all);
  MemorySource source(payload);
  PayloadWalk walk(source, s.catalogue);
  ASSERT_TRUE(walk.NextFile());
  walk.SkipBody();
  ASSERT_TRUE(walk.NextFile());
  // A sink that fails on its first chunk: that chunk counts as taken, the rest is discarded.
  EXPECT_THROW(walk.WriteBody([](const void*, std::size_t) { throw Error("disk full"); }), Error);
  EXPECT_EQ(walk.BodyLeft(), 5000 - 4096);
  EXPECT_TRUE(walk.DiscardBody());
  ASSERT_TRUE(walk.NextFile());
  EXPECT_EQ(TakeWhole(walk), "");
  ASSERT_TRUE(walk.NextFile());
  EXPECT_EQ(TakeWhole(walk), s.bodies[3]);
  walk.CheckEnd();
}

TEST(PayloadWalk, AStopLeavesTheBodyWhereItWasLeft) {
  const Sample s = MakeSample();
  const std::string payload = Compress(s.all);
  MemorySource source(payload);
  PayloadWalk walk(source, s.catalogue);
  walk.NextFile();
  walk.SkipBody();
  walk.NextFile();
  int chunks = 0;
  walk.WriteBody([&](const void*, std::size_t) { ++chunks; }, [&] { return chunks == 1; });
  EXPECT_EQ(chunks, 1);
  EXPECT_EQ(walk.BodyLeft(), 5000 - 4096);
}

TEST(PayloadWalk, EveryFaultOfTheStreamIsCaughtWhereItShows) {
  const Sample s = MakeSample();
  const std::string good = Compress(s.all, 0);  // stored blocks: bytes map one to one
  std::string flippedCheck = good;
  flippedCheck[good.size() - 2] ^= 0x20;
  std::string flippedLast = good;
  flippedLast[good.size() - 10] ^= 0x20;  // inside the last body's stored bytes
  // The first fault met, in the bodies or at the end.
  enum class Fault { None, CutOff, TooLong, Corrupt };
  const struct {
    const char* what;
    std::string payload;
    Fault fault;
  } rows[] = {
      {"well-formed", good, Fault::None},
      {"body cut off", good.substr(0, good.size() / 2), Fault::CutOff},
      {"check value cut off", good.substr(0, good.size() - 4), Fault::CutOff},
      {"check value changed", flippedCheck, Fault::Corrupt},
      // Stored data decodes either way: only the check value after the last body tells.
      {"stored byte changed", flippedLast, Fault::Corrupt},
      {"more data than the catalogue", Compress(s.all + "extra"), Fault::TooLong},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    MemorySource source(row.payload);
    PayloadWalk walk(source, s.catalogue);
    Fault seen = Fault::None;
    try {
      while (walk.NextFile()) walk.SkipBody();
      walk.CheckEnd();
    } catch (const PayloadTooLongError&) {
      seen = Fault::TooLong;
    } catch (const PayloadCutOffError&) {
      seen = Fault::CutOff;
    } catch (const ZlibError&) {
      seen = Fault::Corrupt;
    }
    EXPECT_EQ(seen, row.fault);
  }
}

TEST(PayloadWalk, DiscardingABrokenPayloadNeverThrows) {
  const Sample s = MakeSample();
  const std::string payload = Compress(s.all).substr(0, 20);
  MemorySource source(payload);
  PayloadWalk walk(source, s.catalogue);
  int broken = 0;
  while (walk.NextFile()) {
    if (!walk.DiscardBody()) ++broken;
  }
  // a may come out of the first bytes; b and d cannot; c is empty and always whole.
  EXPECT_GE(broken, 2);
}

}  // namespace
}  // namespace quillspan
