// Format version 3, as docs/format.md's worked example shows it: the writer stores
// RequiredBytes and the sizes in 8 bytes and nothing else differently, and the readers take
// it back, whatever the sizes.
#include <gtest/gtest.h>

#include "package/catalogue.h"
#include "package/errors.h"
#include "package/format.h"
#include "package/package_header.h"
#include "package/package_writer.h"
#include "test_support.h"

namespace quillspan {
namespace {

std::string Hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

// The stand-in stub, the header and the catalogue of the example, with its times.
const char kExampleHex[] =
    "4d5a0000000000000000000000000000"
    "6d0000000776657273696f6e03000c00000000000000046e6f6e6f095c4578656d706c6f5c07"
    "4578656d706c6f"
    "00086c6569612e74787409000000000000006079ca58"
    "01056461646f73"
    "0005612e74787403000000000000006079ca58";

TEST(FormatVersion3, WritesTheDocumentedExample) {
  constexpr std::int32_t kAge = 0x58CA7960;
  StoredHeader header;
  header.FormatVersion = kLargeVersion;
  header.RequiredBytes = 12;
  header.DefaultFolder = "\\Exemplo\\";
  header.Title = "Exemplo";
  const std::string catalogue = EncodeFileRecord("leia.txt", 9, kAge, kLargeVersion) +
                                EncodeFolderRecord("dados") +
                                EncodeFileRecord("a.txt", 3, kAge, kLargeVersion);
  const std::string stub("MZ\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16);
  const std::string package = AssemblePackage(stub, header, catalogue, Compress("Leia-me\r\nok\n"));
  EXPECT_EQ(Hex(package.substr(0, sizeof kExampleHex / 2)), kExampleHex);

  MemorySource source(package);
  PackageHeader read;
  ParsePackageHeader(source, read);
  EXPECT_EQ(read.FormatVersion, 3);
  EXPECT_EQ(read.RequiredBytes, 12);
  EXPECT_EQ(read.DataStart, 0x6d);
  EXPECT_EQ(read.Title, "Exemplo");
  Catalogue lists;
  EXPECT_TRUE(ReadCatalogueRecords(source, read, lists, {}));
  ASSERT_EQ(lists.Files.size(), 2u);
  EXPECT_EQ(lists.Files[0][0].Size, 9);
  EXPECT_EQ(lists.Files[1][0].Size, 3);
  EXPECT_EQ(lists.Files[1][0].DosTime, kAge);
  EXPECT_EQ(source.Position(), read.DataStart);
}

// Only version 3 has wide fields: the same header in version 2 is 4 bytes shorter and its
// records too, and an untagged header stays 32-bit whatever it was asked to be.
TEST(FormatVersion3, OnlyVersionThreeIsWide) {
  StoredHeader header;
  header.RequiredBytes = 5;
  const std::size_t two = EncodeHeader(header).size();
  header.FormatVersion = kLargeVersion;
  EXPECT_EQ(EncodeHeader(header).size(), two + 4);
  header.Tagged = false;
  EXPECT_EQ(EncodeHeader(header).size(), two - 1 - 7 - 1 - 1);
  EXPECT_EQ(Hex(EncodeFileRecord("x", 0x123456789ALL, 0, kLargeVersion).substr(3, 8)),
            "9a78563412000000");
}

}  // namespace
}  // namespace quillspan
