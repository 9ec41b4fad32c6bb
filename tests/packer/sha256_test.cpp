#include "packer/platform/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "packer_test_support.h"

namespace quillspan::packer {
namespace {

// The examples of the Secure Hash Standard (FIPS 180-4), with the empty message and the
// million 'a's of NIST's test vectors.
const struct {
  const char* name;
  std::string message;
  const char* digest;
} kStandardExamples[] = {
    {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    // 448 bits: the padding needs a block of its own.
    {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"896 bits",
     "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnop"
     "qrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {"a million a", std::string(1000000, 'a'),
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(Sha256, StandardExamplesInOneUpdate) {
  for (const auto& example : kStandardExamples) {
    EXPECT_EQ(Sha256Hex(example.message), example.digest) << example.name;
  }
}

// The digest is the same however the bytes are split: around a block of 64 bytes, one
// byte at a time, with empty updates between.
TEST(Sha256, StandardExamplesStreamedInPieces) {
  for (const auto& example : kStandardExamples) {
    for (std::size_t piece : {1, 3, 63, 64, 65, 4096}) {
      Sha256 hash;
      for (std::size_t at = 0; at < example.message.size(); at += piece) {
        hash.Update(example.message.data() + at, std::min(piece, example.message.size() - at));
        hash.Update("", 0);
      }
      EXPECT_EQ(hash.HexDigest(), example.digest) << example.name << " in pieces of " << piece;
    }
  }
}

TEST(Sha256, FileDigestReadsTheWholeFileAndNothingOfAMissingOne) {
  test::TempFolder temp;
  // Larger than the 64 KiB the file is read in, and not a multiple of it.
  test::WriteBytes(temp / "million.bin", std::string(1000000, 'a'));
  EXPECT_EQ(FileSha256(temp / "million.bin"),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  test::WriteBytes(temp / "empty.bin", "");
  EXPECT_EQ(FileSha256(temp / "empty.bin"),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(FileSha256(temp / "missing.bin"), std::nullopt);
}

}  // namespace
}  // namespace quillspan::packer
