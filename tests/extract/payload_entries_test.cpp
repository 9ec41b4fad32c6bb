#include "extract/payload_entries.h"

#include <gtest/gtest.h>

#include "package/byte_source.h"
#include "package/package_writer.h"
#include "scripted_screen.h"
#include "test_folder.h"
#include "test_package.h"
#include "win/file_system.h"
#include "win/handle.h"

namespace quillspan {
namespace {

using test::kAge;
using test::ScriptedScreen;
using test::ShownMessage;
using test::TestFolder;

// A payload of the given bodies, walked as the run walks it. Each test names the files as
// it goes: Next enters one in the catalogue and moves the walk to it.
class PayloadFixture {
 public:
  explicit PayloadFixture(std::string compressed)
      : compressed_(std::move(compressed)), source_(compressed_), walk_(source_, catalogue_) {
    walk_.SetInputRefillHandler([this] { screen.RefreshAndPump(); });
    // The test double's cancel button needs an open progress window.
    screen.OpenProgress(L"", 0, stop);
  }
  const RunPayload& Next(const CatalogueEntry& file) {
    catalogue_.Files[0].AddEntry(file.Name, file.Size, file.DosTime);
    EXPECT_TRUE(walk_.NextFile());
    return payload_;
  }
  ScriptedScreen screen;
  bool stop = false;

 private:
  std::string compressed_;
  MemorySource source_;
  Catalogue catalogue_ = [] {
    Catalogue c;
    c.Reset();
    return c;
  }();
  PayloadWalk walk_;
  RunPayload payload_{walk_, screen, stop};
};

CatalogueEntry File(const char* name, std::size_t size, std::int32_t age = kAge) {
  return CatalogueEntry{name, static_cast<std::int32_t>(size), age};
}

TEST(PayloadEntries, BodiesAreWrittenWholeWithTheirStoredTimes) {
  TestFolder root;
  // Chunk edges: empty, one chunk exactly, one byte more, several chunks.
  const std::string bodies[] = {"", test::NoiseBytes(4096, 1), test::NoiseBytes(4097, 2),
                                test::NoiseBytes(70000, 3), "last"};
  const std::int32_t ages[] = {0x586568E4, 0x279FBF7D, 0x00210000, 0x50E17A3C, kAge};
  std::string all;
  for (const auto& b : bodies) all += b;
  PayloadFixture fixture(Compress(all));
  for (std::size_t k = 0; k < std::size(bodies); ++k) {
    const std::wstring target = root / (L"f" + std::to_wstring(k));
    WriteEntry(fixture.Next(File("f", bodies[k].size(), ages[k])), target);
    EXPECT_EQ(test::ReadFileBytes(target), bodies[k]) << k;
    EXPECT_EQ(win::LastWriteDosTime(target), ages[k]) << k;
  }
  EXPECT_TRUE(fixture.screen.messages.empty());
}

TEST(PayloadEntries, SkippedBodyLeavesTheNextFileItsOwnBytes) {
  TestFolder root;
  const std::string first = test::NoiseBytes(5000, 4), second = "segundo";
  PayloadFixture fixture(Compress(first + second));
  test::WriteFileBytes(root / L"a", "kept");
  SkipEntry(fixture.Next(File("a", first.size())), root / L"a");
  WriteEntry(fixture.Next(File("b", second.size())), root / L"b");
  EXPECT_EQ(test::ReadFileBytes(root / L"a"), "kept");
  EXPECT_EQ(test::ReadFileBytes(root / L"b"), second);
  EXPECT_TRUE(fixture.screen.messages.empty());
}

TEST(PayloadEntries, ReadOnlyTargetIsReplacedWithNormalAttributes) {
  TestFolder root;
  const std::wstring target = root / L"ro.txt";
  test::WriteFileBytes(target, "old contents, longer than the new");
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY);
  PayloadFixture fixture(Compress("new"));
  WriteEntry(fixture.Next(File("ro.txt", 3)), target);
  EXPECT_EQ(test::ReadFileBytes(target), "new");
  EXPECT_EQ(test::Attributes(target) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_TRUE(fixture.screen.messages.empty());
}

TEST(PayloadEntries, FailedWriteReportsOnceAndKeepsTheStreamInStep) {
  TestFolder root;
  test::MakeFolder(root / L"folder");
  test::WriteFileBytes(root / L"held", "held");
  win::UniqueFile holder(
      CreateFileW((root / L"held").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(holder);
  const struct {
    const wchar_t* target;  // cannot be created
    std::size_t size;
  } cases[] = {{L"folder", 9000}, {L"held", 100}, {L"missing\\x", 4096}, {L"folder", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string failing = test::NoiseBytes(c.size, 5), next = test::NoiseBytes(3000, 6);
    PayloadFixture fixture(Compress(failing + next));
    WriteEntry(fixture.Next(File("x", failing.size())), root / c.target);
    WriteEntry(fixture.Next(File("next", next.size())), root / L"next");
    EXPECT_EQ(fixture.screen.messages, (std::vector<ShownMessage>{{15, root / c.target}}));
    EXPECT_EQ(test::ReadFileBytes(root / L"next"), next);
  }
  holder.reset();
  EXPECT_EQ(test::ReadFileBytes(root / L"held"), "held");
}

// The disk fills up in the middle of a body: the partial file stays, message 15 names it
// once, and the next file still receives exactly its own bytes.
TEST(PayloadEntries, DiskFullMidBodyKeepsTheStreamInStep) {
  if (!test::Exists(L"S:\\small-drive")) GTEST_SKIP() << "no small drive S: (needs root to mount)";
  const std::wstring full = L"S:\\big.bin";
  TestFolder root;
  const std::string big = test::NoiseBytes(300000, 14), next = test::NoiseBytes(9000, 15);
  PayloadFixture fixture(Compress(big + next));
  WriteEntry(fixture.Next(File("big.bin", big.size())), full);
  WriteEntry(fixture.Next(File("next", next.size())), root / L"next");
  const std::string partial = test::ReadFileBytes(full);
  DeleteFileW(full.c_str());
  EXPECT_EQ(fixture.screen.messages, (std::vector<ShownMessage>{{15, full}}));
  EXPECT_GT(partial.size(), 0u);
  EXPECT_LT(partial.size(), big.size());
  EXPECT_EQ(partial, big.substr(0, partial.size()));
  EXPECT_EQ(test::ReadFileBytes(root / L"next"), next);
}

TEST(PayloadEntries, CancelInTheMiddleOfABodyDeletesThePartialFile) {
  TestFolder root;
  const std::string big = test::NoiseBytes(400000, 7);
  PayloadFixture fixture(Compress(big));
  fixture.screen.cancelAtTick = 3;  // a few refills into the body
  WriteEntry(fixture.Next(File("big", big.size())), root / L"big");
  EXPECT_TRUE(fixture.stop);
  EXPECT_FALSE(test::Exists(root / L"big"));
  EXPECT_TRUE(fixture.screen.messages.empty());
  EXPECT_EQ(fixture.screen.ticks, 3);  // nothing read after the chunk in hand
}

TEST(PayloadEntries, CancelWhileSkippingStopsAfterTheChunkInHand) {
  const std::string big = test::NoiseBytes(400000, 8);
  PayloadFixture fixture(Compress(big));
  fixture.screen.cancelAtTick = 2;
  SkipEntry(fixture.Next(File("big", big.size())), L"C:\\unused");
  EXPECT_TRUE(fixture.stop);
  EXPECT_EQ(fixture.screen.ticks, 2);
  EXPECT_TRUE(fixture.screen.messages.empty());
}

TEST(PayloadEntries, PayloadThatEndsTooSoonFailsEachFileThatReachesIt) {
  TestFolder root;
  const std::string body = test::NoiseBytes(10000, 9);
  PayloadFixture fixture(Compress(body));
  // The catalogue claims more than the payload holds.
  WriteEntry(fixture.Next(File("a", body.size() + 500)), root / L"a");
  WriteEntry(fixture.Next(File("b", 10)), root / L"b");
  SkipEntry(fixture.Next(File("c", 10)), root / L"c");
  EXPECT_EQ(fixture.screen.messages,
            (std::vector<ShownMessage>{{15, root / L"a"}, {15, root / L"b"}, {15, root / L"c"}}));
  EXPECT_EQ(test::ReadFileBytes(root / L"a"), body);  // left partly written
}

TEST(PayloadEntries, CorruptPayloadIsReportedPerFile) {
  TestFolder root;
  std::string compressed = Compress(test::NoiseBytes(20000, 10));
  compressed[compressed.size() / 2] ^= 0x55;
  PayloadFixture fixture(compressed);
  WriteEntry(fixture.Next(File("a", 20000)), root / L"a");
  WriteEntry(fixture.Next(File("b", 10)), root / L"b");
  EXPECT_EQ(fixture.screen.MessageNumbers(), (std::vector<int>{15, 15}));
}

}  // namespace
}  // namespace quillspan
