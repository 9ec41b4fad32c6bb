#include "extract/payload_entries.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "extract/kept_files.h"
#include "folder_link.h"
#include "package/byte_source.h"
#include "package/package_writer.h"
#include "scripted_screen.h"
#include "test_folder.h"
#include "test_package.h"
#include "win/file_system.h"
#include "win/handle.h"
#include "win/text.h"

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
  // root: the destination root the targets lie under, without its backslash.
  PayloadFixture(std::string compressed, const std::wstring& root)
      : compressed_(std::move(compressed)),
        source_(compressed_),
        walk_(source_, catalogue_),
        links_(root.size() + 1),
        payload_{walk_, screen, stop, links_, writes} {
    walk_.SetInputRefillHandler([this] { screen.RefreshAndPump(); });
    // The test double's cancel button needs an open progress window.
    screen.OpenProgress(L"", 0, stop);
  }
  // As a run that ends well: the files replaced go.
  ~PayloadFixture() { DiscardKeptFiles(writes); }
  PayloadFixture(const PayloadFixture&) = delete;
  PayloadFixture& operator=(const PayloadFixture&) = delete;
  const RunPayload& Next(const CatalogueEntry& file) {
    catalogue_.Files[0].AddEntry(file.Name, file.Size, file.DosTime);
    EXPECT_TRUE(walk_.NextFile());
    payload_.place = catalogue_.Files[0].Count() - 1;
    return payload_;
  }
  ScriptedScreen screen;
  bool stop = false;
  RunWrites writes;  // the files kept aside for replaced ones

 private:
  // Members are built in the order they are declared. The source needs the compressed bytes, the
  // walk needs the source and the catalogue, and payload_ needs the walk, the guard and the public
  // screen and stop above, so keep this order.
  std::string compressed_;
  MemorySource source_;
  Catalogue catalogue_ = [] {
    Catalogue c;
    c.Reset();
    return c;
  }();
  PayloadWalk walk_;
  // Built with the length of the root plus one for its backslash, the point in a target path after
  // which its levels are checked.
  FolderLinkGuard links_;
  RunPayload payload_;
};

CatalogueEntry File(const char* name, std::size_t size, std::int32_t age = kAge) {
  return CatalogueEntry{name, static_cast<std::int32_t>(size), age};
}

// The marker is looked for rather than just a drive S:, so the disk-full cases run only on a drive
// prepared for them.
bool SmallDriveThere() { return test::Exists(L"S:\\small-drive"); }

// Level 0 stores the bytes uncompressed in blocks, and damage in the second lets reading start
// well and fail partway. The bodies must fill more than one block, which in deflate holds at most
// 65535 bytes; the shortest used here has 150000.
std::string CorruptStored(std::string_view bodies) {
  return test::BreakSecondStoredBlock(Compress(bodies, 0));
}

TEST(PayloadEntries, BodiesAreWrittenWholeWithTheirStoredTimes) {
  TestFolder root;
  // Chunk edges: empty, one chunk exactly, one byte more, several chunks.
  const std::string bodies[] = {"", test::NoiseBytes(4096, 1), test::NoiseBytes(4097, 2),
                                test::NoiseBytes(70000, 3), "last"};
  const std::int32_t ages[] = {0x586568E4, 0x279FBF7D, 0x00210000, 0x50E17A3C, kAge};
  std::string all;
  for (const auto& b : bodies) all += b;
  // All five bodies share one stream, so a body read one byte short or long would also spoil those
  // after it.
  PayloadFixture fixture(Compress(all), root.Path());
  for (std::size_t k = 0; k < std::size(bodies); ++k) {
    const std::wstring target = root / (L"f" + std::to_wstring(k));
    // Every catalogue name is f while the targets are f0 to f4: the file goes where the target
    // says, not where the entry's name does.
    EXPECT_EQ(WriteEntry(fixture.Next(File("f", bodies[k].size(), ages[k])), target),
              EntryOutcome::Written);
    EXPECT_EQ(test::ReadFileBytes(target), bodies[k]) << k;
    EXPECT_EQ(win::LastWriteDosTime(target), ages[k]) << k;
  }
  EXPECT_TRUE(fixture.screen.messages.empty());
}

TEST(PayloadEntries, SkippedBodyLeavesTheNextFileItsOwnBytes) {
  TestFolder root;
  const std::string first = test::NoiseBytes(5000, 4), second = "segundo";
  PayloadFixture fixture(Compress(first + second), root.Path());
  test::WriteFileBytes(root / L"a", "kept");
  // The 5000 bytes must still be read from the stream, or b would begin with bytes of a.
  EXPECT_EQ(SkipEntry(fixture.Next(File("a", first.size())), root / L"a"),
            EntryOutcome::NotWritten);
  WriteEntry(fixture.Next(File("b", second.size())), root / L"b");
  EXPECT_EQ(test::ReadFileBytes(root / L"a"), "kept");
  EXPECT_EQ(test::ReadFileBytes(root / L"b"), second);
  EXPECT_TRUE(fixture.screen.messages.empty());
}

// A target expected absent that is there after all is left alone, and the body waits for
// the write the caller then decides on.
TEST(PayloadEntries, AnExpectedAbsentTargetThatIsThereIsLeftForTheDecision) {
  TestFolder root;
  const std::string body = test::NoiseBytes(5000, 9);
  PayloadFixture fixture(Compress(body), root.Path());
  test::WriteFileBytes(root / L"a", "already here");
  const RunPayload& entry = fixture.Next(File("a", body.size()));
  EXPECT_EQ(WriteEntry(entry, root / L"a", /*expectAbsent=*/true), EntryOutcome::InTheWay);
  EXPECT_EQ(test::ReadFileBytes(root / L"a"), "already here");
  EXPECT_EQ(WriteEntry(entry, root / L"a"), EntryOutcome::Written);
  EXPECT_EQ(test::ReadFileBytes(root / L"a"), body);
  DiscardKeptFiles(fixture.writes);
  EXPECT_EQ(test::FolderNames(root.Path()), std::vector<std::wstring>{L"a"});
  EXPECT_TRUE(fixture.screen.messages.empty());
}

TEST(PayloadEntries, ReadOnlyTargetIsReplacedWithNormalAttributes) {
  TestFolder root;
  const std::wstring target = root / L"ro.txt";
  test::WriteFileBytes(target, "old contents, longer than the new");
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY);
  PayloadFixture fixture(Compress("new"), root.Path());
  EXPECT_EQ(WriteEntry(fixture.Next(File("ro.txt", 3)), target), EntryOutcome::Written);
  EXPECT_EQ(test::ReadFileBytes(target), "new");
  EXPECT_EQ(test::Attributes(target) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(win::LastWriteDosTime(target), kAge);
  DiscardKeptFiles(fixture.writes);
  EXPECT_EQ(test::FolderNames(root.Path()), std::vector<std::wstring>{L"ro.txt"});
  EXPECT_TRUE(fixture.screen.messages.empty());
}

// A kept file's name is its own with a suffix that says what it is; one left by an earlier
// run that never ended is not taken over, and a name with no room for the suffix gets a
// short name of ours.
TEST(PayloadEntries, AKeptFileIsNamedForWhatItIs) {
  const std::wstring longName(240, L'n');
  const struct {
    std::wstring name;
    std::vector<std::wstring> taken;  // already there beside it
    std::wstring kept;                // empty: a short name of ours
  } cases[] = {
      {L"config.ini", {}, L"config.ini.quillspan-original"},
      {L"config.ini", {L"config.ini.quillspan-original"}, L"config.ini.quillspan-original-2"},
      {L"config.ini",
       {L"config.ini.quillspan-original", L"config.ini.quillspan-original-2"},
       L"config.ini.quillspan-original-3"},
      {longName, {}, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    TestFolder root;
    test::WriteFileBytes(root / c.name, "the user's");
    for (const std::wstring& taken : c.taken) test::WriteFileBytes(root / taken, "earlier");
    const auto kept = SetAside(root / c.name, FILE_ATTRIBUTE_ARCHIVE);
    ASSERT_TRUE(kept);
    if (c.kept.empty()) {
      EXPECT_TRUE(kept->starts_with(root / L"~quillspan-")) << win::WideToUtf8(*kept);
      EXPECT_TRUE(kept->ends_with(L".old"));
    } else {
      EXPECT_EQ(*kept, root / c.kept);
    }
    EXPECT_EQ(test::ReadFileBytes(*kept), "the user's");
    for (const std::wstring& taken : c.taken) EXPECT_EQ(test::ReadFileBytes(root / taken), "earlier");
  }
}

// A replaced file is not deleted: it waits beside its target, visible, until the run ends,
// and can be put back whole, with its time and attributes. A name given twice keeps the
// user's file, not the run's first body.
TEST(PayloadEntries, AReplacedFileIsKeptAsideUntilPutBack) {
  TestFolder root;
  const std::wstring target = root / L"config.ini";
  test::WriteFileBytes(target, "the user's settings");
  {
    win::UniqueFile file(
        CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(win::SetLastWriteFromDosTime(file.get(), 0x279FBF7D));
  }
  ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM));
  const DWORD attributes = test::Attributes(target);  // the archive bit comes along
  PayloadFixture fixture(Compress("first body" + std::string("second")), root.Path());
  EXPECT_EQ(WriteEntry(fixture.Next(File("config.ini", 10)), target), EntryOutcome::Written);
  EXPECT_EQ(WriteEntry(fixture.Next(File("config.ini", 6)), target), EntryOutcome::Written);
  EXPECT_EQ(test::ReadFileBytes(target), "second");

  ASSERT_EQ(fixture.writes.KeptFiles().size(), 1u);
  const KeptFile kept = fixture.writes.KeptFiles()[0];
  EXPECT_EQ(kept.target, target);
  EXPECT_EQ(kept.attributes, attributes);
  EXPECT_EQ(test::ReadFileBytes(kept.keptPath), "the user's settings");
  // Beside it, and found by whoever looks, should the run never end.
  EXPECT_EQ(kept.keptPath, target + L".quillspan-original");
  EXPECT_EQ(test::Attributes(kept.keptPath) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(test::FolderNames(root.Path()).size(), 2u);  // the run's body and the kept file

  EXPECT_FALSE(PutBack(kept));  // the run's file is still in its place
  ASSERT_TRUE(DeleteFileW(target.c_str()));
  EXPECT_TRUE(PutBack(kept));
  fixture.writes.ForgetKeptFiles();
  EXPECT_EQ(test::ReadFileBytes(target), "the user's settings");
  EXPECT_EQ(win::LastWriteDosTime(target), 0x279FBF7D);
  EXPECT_EQ(test::Attributes(target), attributes);
  EXPECT_EQ(test::FolderNames(root.Path()), std::vector<std::wstring>{L"config.ini"});
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(PayloadEntries, FailedWriteReportsOnceAndKeepsTheStreamInStep) {
  TestFolder root;
  test::MakeFolder(root / L"folder");
  test::WriteFileBytes(root / L"held", "held");
  // Share mode 0 keeps everyone else from opening the file while the holder lives, so it cannot be
  // replaced.
  win::UniqueFile holder(
      CreateFileW((root / L"held").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(holder);
  const struct {
    const wchar_t* target;  // cannot be created
    // The size 0 case matters because there is no body to write, yet the failure to create the
    // file must still be reported.
    std::size_t size;
  } cases[] = {{L"folder", 9000}, {L"held", 100}, {L"missing\\x", 4096}, {L"folder", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string failing = test::NoiseBytes(c.size, 5), next = test::NoiseBytes(3000, 6);
    PayloadFixture fixture(Compress(failing + next), root.Path());
    EXPECT_EQ(WriteEntry(fixture.Next(File("x", failing.size())), root / c.target),
              EntryOutcome::Failed);
    // The failed file's bytes must have been read past by now. With a 9000-byte body, the next
    // file starts at byte 9000 of the unpacked stream.
    EXPECT_EQ(WriteEntry(fixture.Next(File("next", next.size())), root / L"next"),
              EntryOutcome::Written);
    EXPECT_EQ(fixture.screen.messages, (std::vector<ShownMessage>{{15, root / c.target}}));
    EXPECT_EQ(test::ReadFileBytes(root / L"next"), next);
  }
  // The file can be read back only once the holder has let it go.
  holder.reset();
  EXPECT_EQ(test::ReadFileBytes(root / L"held"), "held");
  EXPECT_EQ(test::FolderNames(root.Path()),
            (std::vector<std::wstring>{L"folder", L"held", L"next"}));
}

// An existing file the user agreed to replace stays as it was until the new body is whole:
// whatever cuts the body short leaves its bytes and time, and nothing of ours beside it.
TEST(PayloadEntries, ReplacingKeepsTheOldFileUntilTheNewOneIsWhole) {
  const std::string big = test::NoiseBytes(300000, 14), next = test::NoiseBytes(9000, 15);
  const std::string compressed = Compress(big + next);
  const std::string corrupt = CorruptStored(big + next);
  bool skipped = false;
  const struct {
    const char* name;
    std::string payload;
    bool onSmallDrive;  // the 64 KiB drive S:, which the body overfills
    bool lockTarget;    // another program holds the old file open
    int cancelAtTick;
    EntryOutcome outcome;
    bool nextWritten;  // the stream is still in step for the next file
  } cases[] = {
      {"cancel", compressed, false, false, 3, EntryOutcome::NotWritten, false},
      {"locked target", compressed, false, true, 0, EntryOutcome::Failed, true},
      {"payload cut off", compressed.substr(0, compressed.size() / 3), false, false, 0,
       EntryOutcome::RunEnds, false},
      {"corrupt payload", corrupt, false, false, 0, EntryOutcome::RunEnds, false},
      {"disk full", compressed, true, false, 0, EntryOutcome::RunEnds, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.onSmallDrive && !SmallDriveThere()) {
      skipped = true;
      continue;
    }
    TestFolder elsewhere;
    const std::wstring folder = c.onSmallDrive ? L"S:\\replace" : elsewhere / L"replace";
    test::MakeFolder(folder);
    const std::wstring target = folder + L"\\old.bin";
    test::WriteFileBytes(target, "the user's old file");
    {
      win::UniqueFile file(
          CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(win::SetLastWriteFromDosTime(file.get(), 0x279FBF7D));
    }
    // Cleared for the replacement, and given back when the old file stays.
    const DWORD attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE;
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), attributes));
    win::UniqueFile holder;
    if (c.lockTarget) {
      holder.reset(CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(holder);
    }
    PayloadFixture fixture(c.payload, folder);
    fixture.screen.cancelAtTick = c.cancelAtTick;
    EXPECT_EQ(WriteEntry(fixture.Next(File("old.bin", big.size())), target), c.outcome);
    const bool failed = c.outcome != EntryOutcome::NotWritten;
    const std::vector<ShownMessage> told =
        failed ? std::vector<ShownMessage>{{15, target}} : std::vector<ShownMessage>{};
    EXPECT_EQ(fixture.screen.messages, told);
    if (c.nextWritten) {
      EXPECT_EQ(WriteEntry(fixture.Next(File("next", next.size())), folder + L"\\next"),
                EntryOutcome::Written);
      EXPECT_EQ(test::ReadFileBytes(folder + L"\\next"), next);
      DeleteFileW((folder + L"\\next").c_str());
    }
    holder.reset();
    EXPECT_EQ(test::ReadFileBytes(target), "the user's old file");
    EXPECT_EQ(win::LastWriteDosTime(target), 0x279FBF7D);
    EXPECT_EQ(test::Attributes(target), attributes);
    EXPECT_EQ(fixture.writes.KeptFiles().size(), 0u);
    EXPECT_EQ(test::FolderNames(folder), std::vector<std::wstring>{L"old.bin"});
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (c.onSmallDrive) test::RemoveTree(folder);
  }
  if (skipped) GTEST_SKIP() << "no small drive S: for the disk-full case (needs root to mount)";
}

// Without a file in the way the body is written under its own name, and a body cut short
// leaves nothing there.
TEST(PayloadEntries, AFreshFileCutShortLeavesNothing) {
  const std::string big = test::NoiseBytes(300000, 16);
  const std::string compressed = Compress(big);
  const std::string corrupt = CorruptStored(big);
  bool skipped = false;
  const struct {
    const char* name;
    std::string payload;
    // Kept apart from the payload because one case claims too much: the stream ends after 300000
    // bytes while the entry asks for 300500, so the file is incomplete and must go.
    std::int32_t size;
    bool onSmallDrive;
    int cancelAtTick;
    EntryOutcome outcome;
  } cases[] = {
      {"cancel", compressed, std::int32_t(big.size()), false, 3, EntryOutcome::NotWritten},
      {"payload cut off", compressed.substr(0, compressed.size() / 3), std::int32_t(big.size()),
       false, 0, EntryOutcome::RunEnds},
      {"catalogue claims more than the payload", compressed, std::int32_t(big.size() + 500), false,
       0, EntryOutcome::RunEnds},
      {"corrupt payload", corrupt, std::int32_t(big.size()), false, 0, EntryOutcome::RunEnds},
      {"disk full", compressed, std::int32_t(big.size()), true, 0, EntryOutcome::RunEnds},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.onSmallDrive && !SmallDriveThere()) {
      skipped = true;
      continue;
    }
    TestFolder elsewhere;
    const std::wstring folder = c.onSmallDrive ? L"S:\\fresh" : elsewhere / L"fresh";
    test::MakeFolder(folder);
    PayloadFixture fixture(c.payload, folder);
    fixture.screen.cancelAtTick = c.cancelAtTick;
    CatalogueEntry entry = File("big", 0);
    entry.Size = c.size;
    EXPECT_EQ(WriteEntry(fixture.Next(entry), folder + L"\\big"), c.outcome);
    EXPECT_EQ(fixture.screen.MessageNumbers(),
              c.outcome == EntryOutcome::RunEnds ? std::vector<int>{15} : std::vector<int>{});
    EXPECT_EQ(test::FolderNames(folder), std::vector<std::wstring>{});
    if (c.onSmallDrive) test::RemoveTree(folder);
  }
  if (skipped) GTEST_SKIP() << "no small drive S: for the disk-full case (needs root to mount)";
}

TEST(PayloadEntries, CancelInTheMiddleOfABodyStopsAfterTheChunkInHand) {
  TestFolder root;
  // The body must take more than three refills, or the cancel would come after it had been
  // written.
  const std::string big = test::NoiseBytes(400000, 7);
  PayloadFixture fixture(Compress(big), root.Path());
  fixture.screen.cancelAtTick = 3;  // a few refills into the body
  EXPECT_EQ(WriteEntry(fixture.Next(File("big", big.size())), root / L"big"),
            EntryOutcome::NotWritten);
  EXPECT_TRUE(fixture.stop);
  EXPECT_FALSE(test::Exists(root / L"big"));
  EXPECT_TRUE(fixture.screen.messages.empty());
  EXPECT_EQ(fixture.screen.ticks, 3);  // nothing read after the chunk in hand
}

TEST(PayloadEntries, CancelWhileSkippingStopsAfterTheChunkInHand) {
  TestFolder root;
  const std::string big = test::NoiseBytes(400000, 8);
  PayloadFixture fixture(Compress(big), root.Path());
  fixture.screen.cancelAtTick = 2;
  // The path passed to SkipEntry is not written; it is there to be named in a message if the
  // payload turns out damaged.
  EXPECT_EQ(SkipEntry(fixture.Next(File("big", big.size())), root / L"unused"),
            EntryOutcome::NotWritten);
  EXPECT_TRUE(fixture.stop);
  EXPECT_EQ(fixture.screen.ticks, 2);
  EXPECT_TRUE(fixture.screen.messages.empty());
}

// A damaged payload is told once, by the file it hit, whether that file was being
// written, skipped or passed over; nothing more is read.
TEST(PayloadEntries, ADamagedPayloadEndsTheRunAtTheFileItHits) {
  TestFolder root;
  const std::string body = test::NoiseBytes(150000, 9);
  const std::string compressed = Compress(body);
  for (const std::string& payload :
       {compressed.substr(0, compressed.size() / 2), CorruptStored(body)}) {
    // The three ways are 0 for writing, 1 for skipping and 2 for discarding. Each gets a new
    // fixture, because a damaged stream cannot be used again.
    for (int how = 0; how < 3; ++how) {
      SCOPED_TRACE(testing::Message() << "how " << how << ", payload " << payload.size());
      PayloadFixture fixture(payload, root.Path());
      const RunPayload& entry = fixture.Next(File("a", body.size()));
      const EntryOutcome outcome = how == 0   ? WriteEntry(entry, root / L"a")
                                   : how == 1 ? SkipEntry(entry, root / L"a")
                                              : DiscardEntry(entry);
      EXPECT_EQ(outcome, EntryOutcome::RunEnds);
      // DiscardEntry is given no target to name, so it ends the run without a message, while the
      // other two show message 15 once.
      const std::vector<ShownMessage> told =
          how == 2 ? std::vector<ShownMessage>{} : std::vector<ShownMessage>{{15, root / L"a"}};
      EXPECT_EQ(fixture.screen.messages, told);
      EXPECT_FALSE(test::Exists(root / L"a"));
    }
  }
}

// The check value comes after the last body: a wrong one is no fault of that body, which
// is written whole; only the end of the stream tells.
TEST(PayloadEntries, AWrongCheckValueLeavesTheLastBodyToTheEndCheck) {
  TestFolder root;
  const std::string body = test::NoiseBytes(5000, 17);
  std::string compressed = Compress(body, 0);
  // The second byte from the end belongs to the check value, not to the body. Flipping one bit is
  // sure to change it.
  compressed[compressed.size() - 2] ^= 0x20;
  PayloadFixture fixture(compressed, root.Path());
  EXPECT_EQ(WriteEntry(fixture.Next(File("last", body.size())), root / L"last"),
            EntryOutcome::Written);
  EXPECT_TRUE(fixture.screen.messages.empty());
}

// A folder on the target's way, or the target itself, that is a link is not written
// through: message 15, and the file it points to is untouched.
TEST(PayloadEntries, NoWriteThroughALink) {
  TestFolder root;
  test::MakeFolder(root / L"elsewhere");
  test::WriteFileBytes(root / L"elsewhere\\f.txt", "not the package's");
  test::MakeFolder(root / L"dest");
  // Declared after root, so it is destroyed first and the link is gone before the folder around it
  // is cleaned up.
  test::FolderLink link(root / L"dest\\linked", root / L"elsewhere");
  if (!link.Made()) GTEST_SKIP() << "no folder link can be made here";
  const std::string body = "from the package", next = "next";
  // The root is dest, so the link lies below it and is checked. The body is there twice because
  // each of the two refused writes must use up its own copy before next is reached.
  PayloadFixture fixture(Compress(body + body + next), root / L"dest");
  // One name exists behind the link and the other does not, so both replacing and creating through
  // it are tried.
  for (const wchar_t* target : {L"dest\\linked\\f.txt", L"dest\\linked\\new.txt"}) {
    EXPECT_EQ(WriteEntry(fixture.Next(File("f.txt", body.size())), root / target),
              EntryOutcome::Failed);
  }
  EXPECT_EQ(WriteEntry(fixture.Next(File("next", next.size())), root / L"dest\\next"),
            EntryOutcome::Written);
  EXPECT_EQ(fixture.screen.messages,
            (std::vector<ShownMessage>{{15, root / L"dest\\linked\\f.txt"},
                                       {15, root / L"dest\\linked\\new.txt"}}));
  EXPECT_EQ(test::ReadFileBytes(root / L"dest\\next"), next);
  // A new.txt in this listing would mean that the second write had gone through the link.
  EXPECT_EQ(test::FolderNames(root / L"elsewhere"), std::vector<std::wstring>{L"f.txt"});
  EXPECT_EQ(test::ReadFileBytes(root / L"elsewhere\\f.txt"), "not the package's");
}

}  // namespace
}  // namespace quillspan
