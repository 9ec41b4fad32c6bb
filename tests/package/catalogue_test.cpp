#include "package/catalogue.h"

#include <gtest/gtest.h>

#include <vector>

#include "package/errors.h"
#include "package/package_writer.h"
#include "test_support.h"

namespace quillspan {
namespace {

using test::kStub;

// Holds the outcome of one reading, so a test can compare the stored folder texts with the paths
// the handler received.
struct CatalogueRead {
  Catalogue catalogue;
  std::vector<std::string> folderCalls;  // the paths handed to the folder handler
  // False when the folder handler stopped the reading; errors arrive as exceptions instead.
  bool completed = false;
  std::int64_t endPosition = 0;
};

// The step is the most bytes the source hands out per read; 1 forces each field to be put together
// from single bytes. A stopAtFolderCall of 0 never stops.
CatalogueRead Read(const std::string& file, std::size_t step = 1 << 20,
                   std::size_t stopAtFolderCall = 0) {
  test::ChunkedSource source(file, step);
  PackageHeader header;
  ParsePackageHeader(source, header);
  CatalogueRead r;
  r.completed = ReadCatalogueRecords(source, header, r.catalogue, [&](const std::string& path) {
    r.folderCalls.push_back(path);
    // The call is counted before the comparison, so the count is at least 1 here. With
    // stopAtFolderCall 2, the first call gives 1 != 2 and goes on, and the second gives false and
    // stops.
    return r.folderCalls.size() != stopAtFolderCall;
  });
  r.endPosition = source.Position();
  return r;
}

std::string Package(const std::string& catalogue, std::uint8_t version = 2) {
  StoredHeader h;
  h.Title = "t";
  h.FormatVersion = version;
  return AssemblePackage(kStub, h, catalogue, Compress(""));
}

std::vector<std::string> Names(const FileList& list) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < list.Count(); ++i) names.push_back(list.EntryName(i));
  return names;
}

TEST(Catalogue, EmptyCatalogueHasOnlyTheRoot) {
  const CatalogueRead r = Read(Package(""));
  EXPECT_TRUE(r.completed);
  // The root is entry 0 with an empty path and has its own list even when no record exists. It
  // comes from no folder record, so the handler is not called for it.
  EXPECT_EQ(r.catalogue.Folders, std::vector<std::string>{""});
  ASSERT_EQ(r.catalogue.Files.size(), 1u);
  EXPECT_EQ(r.catalogue.Files[0].Count(), 0u);
  EXPECT_TRUE(r.folderCalls.empty());
}

TEST(Catalogue, FilesOnlyAllBelongToTheRoot) {
  const CatalogueRead r =
      Read(Package(EncodeFileRecord("a.txt", 3, 11) + EncodeFileRecord("b.txt", 0, 12)));
  EXPECT_EQ(r.catalogue.Folders, std::vector<std::string>{""});
  ASSERT_EQ(r.catalogue.Files.size(), 1u);
  EXPECT_EQ(Names(r.catalogue.Files[0]), (std::vector<std::string>{"a.txt", "b.txt"}));
  // Selector 0 gives the size and selector 1 the age, in the order EncodeFileRecord takes them.
  EXPECT_EQ(r.catalogue.Files[0].EntryValue(0, 0), 3);
  EXPECT_EQ(r.catalogue.Files[0].EntryValue(1, 1), 12);
}

// Version 3 stores each size in 8 bytes; the sizes may add up past 2 GiB there, and only
// there. Read a byte at a time as well, since the wide field is the only 8-byte read.
TEST(Catalogue, VersionThreeSizesAreSixtyFourBit) {
  const std::string records = EncodeFileRecord("big.bin", 0x180000000LL, 11, 3) +
                              EncodeFolderRecord("d") + EncodeFileRecord("b.txt", 7, 12, 3);
  EXPECT_EQ(EncodeFileRecord("x", 1, 0, 3).size(), EncodeFileRecord("x", 1, 0).size() + 4);
  for (std::size_t step : {std::size_t(1 << 20), std::size_t(1)}) {
    const CatalogueRead r = Read(Package(records, 3), step);
    EXPECT_TRUE(r.completed);
    ASSERT_EQ(r.catalogue.Files.size(), 2u);
    EXPECT_EQ(r.catalogue.Files[0].EntryValue(0, 0), 0x180000000LL);
    EXPECT_EQ(r.catalogue.Files[0].EntryValue(0, 1), 11);
    EXPECT_EQ(r.catalogue.Files[1].EntryValue(0, 0), 7);
    EXPECT_EQ(r.catalogue.Files[1].EntryName(0), "b.txt");
  }
  // The same sizes in version 2's 32-bit fields add up past what it holds.
  const std::string twoBig =
      EncodeFileRecord("a", 0x7FFFFFF0, 0) + EncodeFileRecord("b", 0x7FFFFFF0, 0);
  EXPECT_THROW(Read(Package(twoBig)), PackageError);
  EXPECT_NO_THROW(Read(Package(EncodeFileRecord("a", 0x7FFFFFF0, 0, 3) +
                               EncodeFileRecord("b", 0x7FFFFFF0, 0, 3), 3)));
  // A negative wide size, and a sum past the reader's bound, are refused.
  EXPECT_THROW(Read(Package(EncodeFileRecord("n", -1, 0, 3), 3)), PackageError);
  EXPECT_THROW(Read(Package(EncodeFileRecord("a", 1LL << 62, 0, 3) +
                            EncodeFileRecord("b", 1, 0, 3), 3)), PackageError);
}

// Files go to the folder of the nearest folder record before them; the folder texts are
// kept as stored (a reader decodes them before adding a separator); an empty path is the
// root again, under a new folder number.
// Unknown tag bytes between records are one-byte records. A source handing out one byte
// at a time reads the same.
TEST(Catalogue, FilesBelongToTheLatestFolderRecord) {
  const std::string records = EncodeFileRecord("r1", 1, 101) + EncodeFileRecord("r2", 2, 102) +
                              EncodeFolderRecord("a") + EncodeFileRecord("a1", 3, 103) + "\x02" +
                              EncodeFolderRecord("a\\b\\") + "\xFF\x07" +
                              EncodeFileRecord("b1", 4, 104) + EncodeFolderRecord("c\\") +
                              EncodeFolderRecord("") + EncodeFileRecord("e1", 5, 105) + "\x02";
  for (std::size_t step : {std::size_t(1 << 20), std::size_t(1)}) {
    SCOPED_TRACE(step);
    const CatalogueRead r = Read(Package(records), step);
    EXPECT_TRUE(r.completed);
    EXPECT_EQ(r.catalogue.Folders, (std::vector<std::string>{"", "a", "a\\b\\", "c\\", ""}));
    EXPECT_EQ(r.folderCalls, (std::vector<std::string>{"a", "a\\b\\", "c\\", ""}));
    const auto& lists = r.catalogue.Files;
    ASSERT_EQ(lists.size(), 5u);
    EXPECT_EQ(Names(lists[0]), (std::vector<std::string>{"r1", "r2"}));
    EXPECT_EQ(Names(lists[1]), (std::vector<std::string>{"a1"}));
    EXPECT_EQ(Names(lists[2]), (std::vector<std::string>{"b1"}));
    EXPECT_EQ(lists[3].Count(), 0u);
    EXPECT_EQ(Names(lists[4]), (std::vector<std::string>{"e1"}));
    EXPECT_EQ(lists[2].EntryValue(0, 0), 4);
    EXPECT_EQ(lists[2].EntryValue(0, 1), 104);
  }
}

TEST(Catalogue, RecordBeginningBeforeDataStartIsReadWhole) {
  const std::string records = EncodeFileRecord("long-name.txt", 7, 9) + EncodeFileRecord("x", 1, 1);
  StoredHeader h;
  h.Title = "t";
  // The header is measured before DataStart is set, which works because the field takes the same
  // space whatever its value.
  const std::size_t catalogueStart = kStub.size() + EncodeHeader(h).size();
  // One byte into the first record: that record begins before the limit and is read to its end.
  // The second begins beyond the limit and is left alone.
  h.DataStart = static_cast<std::int32_t>(catalogueStart + 1);
  // RawPackage keeps the DataStart given here, where Package would have the writer replace it.
  const std::string file = test::RawPackage(kStub, h, records, Compress(""));
  const CatalogueRead r = Read(file);
  EXPECT_EQ(Names(r.catalogue.Files[0]), std::vector<std::string>{"long-name.txt"});
  EXPECT_EQ(r.endPosition, static_cast<std::int64_t>(
                               catalogueStart + EncodeFileRecord("long-name.txt", 7, 9).size()));
}

// A last record that begins before DataStart but is cut off by the trailer: the trailer's
// bytes are never read as the record's, and the reading ends with an error instead of
// looping there. A DataStart past the end is refused with the header already.
TEST(Catalogue, CatalogueCutOffByTheTrailerIsTruncated) {
  const std::string records = EncodeFolderRecord("a") + EncodeFileRecord("f", 1, 1);
  StoredHeader h;
  const std::size_t catalogueStart = kStub.size() + EncodeHeader(h).size();
  // Cut by 4, the trailer's 4 bytes would complete the last record exactly.
  for (std::size_t cutBy : {4, 5, 9}) {
    for (std::size_t step : {std::size_t(1 << 20), std::size_t(1)}) {
      SCOPED_TRACE(testing::Message() << "cut by " << cutBy << ", step " << step);
      const std::string kept = records.substr(0, records.size() - cutBy);
      h.DataStart = static_cast<std::int32_t>(catalogueStart + kept.size() - 1);
      EXPECT_THROW(Read(test::RawPackage(kStub, h, kept, ""), step), TruncatedPackageError);
    }
  }
  for (std::int32_t dataStart : {4000, 0x7FFFFFFF}) {
    h.DataStart = dataStart;
    EXPECT_THROW(Read(test::RawPackage(kStub, h, records, "")), PackageError);
  }
}

// Sizes the packer never writes and no reader can honour.
TEST(Catalogue, NegativeSizesAndSizesPastTwoGigabytesAreRefused) {
  const std::string rows[] = {
      EncodeFileRecord("n", -1, 0),
      EncodeFileRecord("a", 5, 0) + EncodeFolderRecord("x") + EncodeFileRecord("n", INT32_MIN, 0),
      EncodeFileRecord("a", 0x7FFFFFFF, 0) + EncodeFileRecord("b", 1, 0),
      EncodeFileRecord("a", 0x40000000, 0) + EncodeFileRecord("b", 0x40000000, 0),
  };
  for (const std::string& records : rows) {
    EXPECT_THROW(Read(Package(records)), PackageError);
  }
  const CatalogueRead r = Read(Package(EncodeFileRecord("a", 0x7FFFFFFE, 0) +
                                       EncodeFileRecord("b", 1, 0) + EncodeFileRecord("c", 0, 0)));
  EXPECT_EQ(Names(r.catalogue.Files[0]), (std::vector<std::string>{"a", "b", "c"}));
}

// In code page 932 0x81 is a lead byte and 0x815C one character: a backslash put on the
// stored bytes would turn a lone lead byte into that character. The text stays as stored.
TEST(Catalogue, AFolderEndingInALeadByteIsKeptAsStored) {
  const CatalogueRead r = Read(Package(EncodeFolderRecord("pasta\x81")), 1 << 20);
  EXPECT_EQ(r.catalogue.Folders, (std::vector<std::string>{"", "pasta\x81"}));
}

TEST(Catalogue, FolderHandlerCanStopTheReading) {
  const std::string records = EncodeFolderRecord("a") + EncodeFileRecord("a1", 1, 1) +
                              EncodeFolderRecord("b") + EncodeFileRecord("b1", 1, 1) +
                              EncodeFolderRecord("c");
  const CatalogueRead r = Read(Package(records), 1 << 20, /*stopAtFolderCall=*/2);
  EXPECT_FALSE(r.completed);
  EXPECT_EQ(r.folderCalls, (std::vector<std::string>{"a", "b"}));
  // The stopped folder got its Folders text but no file list.
  EXPECT_EQ(r.catalogue.Folders, (std::vector<std::string>{"", "a", "b"}));
  EXPECT_EQ(r.catalogue.Files.size(), 2u);
}

TEST(Catalogue, SecondReadStartsFromEmptyLists) {
  const std::string file =
      Package(EncodeFileRecord("r", 1, 1) + EncodeFolderRecord("a") + EncodeFileRecord("a1", 2, 2));
  MemorySource source(file);
  PackageHeader header;
  ParsePackageHeader(source, header);
  Catalogue catalogue;
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(ReadCatalogueRecords(source, header, catalogue, {}));
    EXPECT_EQ(catalogue.Folders, (std::vector<std::string>{"", "a"}));
    ASSERT_EQ(catalogue.Files.size(), 2u);
    EXPECT_EQ(Names(catalogue.Files[0]), std::vector<std::string>{"r"});
    EXPECT_EQ(Names(catalogue.Files[1]), std::vector<std::string>{"a1"});
  }
}

TEST(FileList, OperationsToleratePastTheEndIndexes) {
  FileList list;
  list.AddEntry("um", 10, 100);
  list.AddEntry("dois", 20, 200);
  list.AddEntry("tres", 30, 300);

  struct Row {
    std::size_t index;
    int selector;
    std::int32_t value;
  };
  // Indexes 0 to 2 exist. A selector other than 0 or 1, or index 3, gives -1, which a caller
  // cannot tell from a stored value of -1.
  for (const Row& row : {Row{0, 0, 10}, Row{0, 1, 100}, Row{2, 0, 30}, Row{1, 2, -1},
                         Row{1, -1, -1}, Row{3, 0, -1}, Row{3, 1, -1}}) {
    SCOPED_TRACE(testing::Message() << row.index << "/" << row.selector);
    EXPECT_EQ(list.EntryValue(row.index, row.selector), row.value);
  }
  EXPECT_EQ(list.EntryName(3), "");

  list.DeleteEntry(3);  // one past the last: nothing
  EXPECT_EQ(list.Count(), 3u);
  list.DeleteEntry(0);  // later entries move down
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.EntryName(0), "dois");
  // After the deletion "tres" has moved from index 2 to 1, so a loop that deletes while counting
  // upwards would skip an entry.
  EXPECT_EQ(list.EntryValue(1, 1), 300);
}

}  // namespace
}  // namespace quillspan
