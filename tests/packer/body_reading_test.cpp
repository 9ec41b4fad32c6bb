// The bodies come out in catalogue order, byte for byte, however they are batched and however
// many threads read them; a file that is no longer the one the scan saw stops the reading,
// and when several are, the first of them in catalogue order is the one named.
#include "packer/pack/body_reading.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "packer/i18n/code_page.h"
#include "packer/i18n/packer_error.h"
#include "packer_test_support.h"

namespace quillspan::packer {
namespace {

using test::TempFolder;
using test::WriteBytes;

// Bytes that differ from file to file, so that a body out of its place shows.
std::string BodyOf(std::size_t index, std::size_t size) {
  std::string body(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    body[i] = static_cast<char>('a' + (index * 7 + i * 13 + i / 251) % 26);
  }
  return body;
}

std::string ReadAll(const ScannedTree& tree, unsigned threads) {
  BodyReading bodies(tree, threads);
  std::string all;
  for (std::string_view piece = bodies.Next(); !piece.empty(); piece = bodies.Next()) all += piece;
  EXPECT_TRUE(bodies.Next().empty()) << "more after the end";
  return all;
}

// The text of the InputError the reading throws, or "" when it throws none.
std::string Refusal(const ScannedTree& tree, unsigned threads) {
  try {
    ReadAll(tree, threads);
  } catch (const InputError& e) {
    return e.what();
  }
  return "";
}

TEST(BodyReading, GivesEveryBodyInCatalogueOrder) {
  TempFolder temp;
  // Sizes on both sides of where small files are read whole and large ones in pieces, and
  // of where one batch gives way to the next (by bytes and by count of files): empty files
  // among them, one in a folder of its own.
  const std::vector<std::size_t> sizes = {0,     1,     65535, 65536, 65537, 0,
                                          3,     70000, 600000, 0,    262143, 262144};
  std::size_t index = 0;
  for (std::size_t size : sizes) {
    WriteBytes(temp / ("in/mixed/f" + std::to_string(10 + index)), BodyOf(index, size));
    ++index;
  }
  WriteBytes(temp / "in/mixed/sub/only-empty", "");
  for (std::size_t i = 0; i < 5000; ++i) {  // more files than one batch takes
    WriteBytes(temp / ("in/many/n" + std::to_string(10000 + i)), BodyOf(index++, i % 97));
  }
  CodePage codePage(1252);
  const ScannedTree tree = ScanFolder(temp / "in", codePage);

  std::string expected;
  for (const ScannedFolder& folder : tree.folders) {
    for (const ScannedFile& file : folder.files) {
      expected += test::ReadBytes(SourcePath(folder, file));
    }
  }
  ASSERT_EQ(static_cast<std::int64_t>(expected.size()), tree.totalBytes);
  for (unsigned threads : {1u, 2u, 8u}) {
    SCOPED_TRACE(threads);
    EXPECT_TRUE(ReadAll(tree, threads) == expected);
  }
}

TEST(BodyReading, NamesTheFirstChangedFileInCatalogueOrder) {
  TempFolder temp;
  // Three batches of small files and a large file behind them.
  for (std::size_t i = 0; i < 6000; ++i) {
    WriteBytes(temp / ("in/a/n" + std::to_string(10000 + i)), BodyOf(i, 100));
  }
  WriteBytes(temp / "in/b/large", BodyOf(1, 300000));
  CodePage codePage(1252);
  const struct {
    const char* what;
    std::vector<std::string> changed;  // in catalogue order
    std::string named;
  } cases[] = {
      {"one small file, in the last batch", {"a/n15999"}, "a/n15999"},
      {"two small files in different batches", {"a/n10100", "a/n15000"}, "a/n10100"},
      {"the large file", {"b/large"}, "b/large"},
      {"a small file before the large one", {"a/n12000", "b/large"}, "a/n12000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ScannedTree tree = ScanFolder(temp / "in", codePage);
    for (const std::string& name : c.changed) {
      const auto path = temp / ("in/" + name);
      WriteBytes(path, test::ReadBytes(path) + "more");  // the same file, grown
    }
    for (unsigned threads : {1u, 4u}) {
      const std::string refusal = Refusal(tree, threads);
      EXPECT_NE(refusal.find("\"" + c.named + "\" changed"), std::string::npos)
          << threads << " threads: " << refusal;
    }
    for (const std::string& name : c.changed) {  // as it was, for the next case
      const auto path = temp / ("in/" + name);
      std::string bytes = test::ReadBytes(path);
      bytes.resize(bytes.size() - 4);
      WriteBytes(path, bytes);
    }
  }
}

// What the scan saw is what is read: a large file, read in pieces, is held to it as a small
// one is (pack_refusal_test.cpp swaps small ones in a whole pack).
TEST(BodyReading, RefusesALargeFileSwappedSinceTheScan) {
  const struct {
    const char* what;
    // False when this system cannot make the swap (MinGW's links under Wine).
    bool (*swap)(const std::filesystem::path& file, const std::filesystem::path& secret);
  } swaps[] = {
      {"a link to a secret of the same size",
       [](const std::filesystem::path& file, const std::filesystem::path& secret) {
         std::filesystem::remove(file);
         std::error_code error;
         std::filesystem::create_symlink(secret, file, error);
         return !error;
       }},
      {"another file of the same size moved in",
       [](const std::filesystem::path& file, const std::filesystem::path& secret) {
         std::filesystem::copy_file(secret, file.string() + ".new");
         std::filesystem::rename(file.string() + ".new", file);
         return true;
       }},
  };
  for (const auto& swap : swaps) {
    SCOPED_TRACE(swap.what);
    TempFolder temp;
    WriteBytes(temp / "in/small", "s");
    WriteBytes(temp / "in/large", BodyOf(1, 200000));
    WriteBytes(temp / "secret", BodyOf(2, 200000));
    CodePage codePage(1252);
    const ScannedTree tree = ScanFolder(temp / "in", codePage);
    if (!swap.swap(temp / "in/large", temp / "secret")) continue;
    EXPECT_NE(Refusal(tree, 4).find("\"large\" changed"), std::string::npos);
  }
}

}  // namespace
}  // namespace quillspan::packer
