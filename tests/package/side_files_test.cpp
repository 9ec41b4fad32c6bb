// The side-file table of format version 4 and the payload read on through the side files:
// a package assembled here with the format's writer, its stream cut into a first part and
// side files, reads back as the one stream; tables that do not describe the package are
// refused; a side file is checked by its size and digest before use.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "package/byte_source.h"
#include "package/catalogue.h"
#include "package/errors.h"
#include "package/format.h"
#include "package/package_header.h"
#include "package/package_writer.h"
#include "package/payload_walk.h"
#include "package/side_files.h"

namespace quillspan {
namespace {

// A stand-in digest: what the platform's SHA-256 gives, to the reader, is any function of
// the bytes.
Digest SumOf(ByteSource& source) {
  Digest digest{};
  char c;
  std::size_t i = 0;
  while (source.Read(&c, 1) == 1) digest[i++ % digest.size()] += static_cast<std::uint8_t>(c);
  return digest;
}
Digest SumOf(std::string_view bytes) {
  MemorySource source(bytes);
  return SumOf(source);
}

struct SplitPackage {
  std::string package;
  std::vector<std::string> sides;
};

// Two files whose stream is cut after firstPart bytes and then every `piece` bytes.
SplitPackage Make(std::size_t firstPart, std::size_t piece) {
  std::string bodies(5000, '\0');
  for (std::size_t i = 0; i < bodies.size(); ++i) bodies[i] = static_cast<char>(i * 7919 >> 3);
  const std::string stream = Compress(bodies, 0);
  StoredHeader header;
  header.FormatVersion = kSplitVersion;
  header.RequiredBytes = 5000;
  header.Title = "partes";
  const std::string catalogue = EncodeFileRecord("a.bin", 3000, 0, kSplitVersion) +
                                EncodeFileRecord("b.bin", 2000, 0, kSplitVersion);
  SplitPackage out;
  std::vector<SideFileRecord> records;
  for (std::size_t at = firstPart; at < stream.size(); at += piece) {
    out.sides.push_back(stream.substr(at, piece));
    records.push_back({static_cast<std::int64_t>(out.sides.back().size()), SumOf(out.sides.back())});
  }
  const std::string first = stream.substr(0, firstPart);
  out.package = AssemblePackage("MZ", header, catalogue,
                                first + EncodeSideFileTable(std::int64_t(first.size()), records));
  return out;
}

// The bodies read through the walk, each side file given from memory.
std::string ReadAll(const SplitPackage& p, PackageHeader& header, Catalogue& catalogue) {
  MemorySource package(p.package);
  ParsePackageHeader(package, header);
  ReadCatalogueRecords(package, header, catalogue, [](const std::string&) { return true; });
  const SideFileTable table = ReadSideFileTable(package, header);
  package.Seek(header.DataStart);
  std::vector<std::unique_ptr<MemorySource>> sides;
  for (const std::string& side : p.sides) sides.push_back(std::make_unique<MemorySource>(side));
  SpannedSource payload(package, table,
                        [&](std::size_t number) -> ByteSource& { return *sides[number - 1]; });
  PayloadWalk walk(payload, catalogue);
  std::string bodies;
  while (walk.NextFile()) {
    walk.WriteBody([&](const void* data, std::size_t n) {
      bodies.append(static_cast<const char*>(data), n);
    });
  }
  walk.CheckEnd();
  return bodies;
}

TEST(SideFiles, TheStreamReadsOnThroughEverySideFile) {
  // A cut inside the zlib header, inside the bodies, and one side file only.
  for (const auto& [first, piece] : std::vector<std::pair<std::size_t, std::size_t>>{
           {1, 1000}, {700, 333}, {100, 100000}}) {
    SCOPED_TRACE(first);
    const SplitPackage p = Make(first, piece);
    PackageHeader header;
    Catalogue catalogue;
    const std::string bodies = ReadAll(p, header, catalogue);
    EXPECT_EQ(bodies.size(), 5000u);
    EXPECT_EQ(bodies[4999], static_cast<char>(4999 * 7919 >> 3));
    EXPECT_EQ(header.FormatVersion, kSplitVersion);
    EXPECT_EQ(catalogue.Files[0][1].Size, 2000);
  }
}

TEST(SideFiles, APackageWithNoSideFileReadsAsOneFile) {
  const SplitPackage p = Make(100000, 1000);
  ASSERT_TRUE(p.sides.empty());
  PackageHeader header;
  Catalogue catalogue;
  EXPECT_EQ(ReadAll(p, header, catalogue).size(), 5000u);
}

TEST(SideFiles, TablesThatDoNotDescribeThePackageAreRefused) {
  const SplitPackage good = Make(700, 333);
  MemorySource source(good.package);
  PackageHeader header;
  ParsePackageHeader(source, header);
  const std::size_t tail = static_cast<std::size_t>(header.TrailerStart) - 12;
  const auto patched = [&](std::size_t at, std::string bytes) {
    std::string package = good.package;
    package.replace(at, bytes.size(), bytes);
    return package;
  };
  std::string count, length, size;
  AppendInt32(count, 1000);
  AppendInt64(length, std::int64_t(1) << 40);
  AppendInt64(size, 0);
  const std::size_t tableStart = tail - good.sides.size() * kSideRecordSize;
  const struct {
    const char* what;
    std::string package;
  } cases[] = {
      {"more than 999 side files", patched(tail + 8, count)},
      {"a first part past the table", patched(tail, length)},
      {"a side file of no bytes", patched(tableStart, size)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemorySource bad(c.package);
    PackageHeader h;
    ParsePackageHeader(bad, h);
    EXPECT_THROW(ReadSideFileTable(bad, h), PackageError);
  }
}

TEST(SideFiles, ASideFileIsCheckedBySizeAndDigest) {
  const std::string bytes = "the bytes of one side file";
  const SideFileRecord record{static_cast<std::int64_t>(bytes.size()), SumOf(bytes)};
  std::string changed = bytes;
  changed[3] = 'X';
  const std::string shorter = bytes.substr(1);
  using Problem = SideFileError::Problem;
  const struct {
    const char* what;
    const std::string* bytes;  // null: missing
    std::optional<Problem> problem;
  } cases[] = {
      {"whole", &bytes, std::nullopt},
      {"missing", nullptr, Problem::Missing},
      {"short", &shorter, Problem::WrongSize},
      {"changed", &changed, Problem::Altered},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<MemorySource> file;
    if (c.bytes) file.emplace(*c.bytes);
    try {
      CheckSideFile(file ? &*file : nullptr, 2, record, [](ByteSource& s) { return SumOf(s); });
      EXPECT_FALSE(c.problem);
      EXPECT_EQ(file->Position(), 0);  // left at its start, for the reading
    } catch (const SideFileError& e) {
      ASSERT_TRUE(c.problem);
      EXPECT_EQ(e.What(), *c.problem);
      EXPECT_EQ(e.Number(), 2u);
    }
  }
}

TEST(SideFiles, NamesFollowThePackagesName) {
  EXPECT_EQ(SideFilePath<char>("out/pacote.exe", 1), "out/pacote.001");
  EXPECT_EQ(SideFilePath<char>("a.b.exe", 12), "a.b.012");
  EXPECT_EQ(SideFilePath<char>("dir.x/pacote", 999), "dir.x/pacote.999");
  EXPECT_EQ(SideFilePath<wchar_t>(L"C:\\d.v\\Setup.EXE", 3), L"C:\\d.v\\Setup.003");
}

}  // namespace
}  // namespace quillspan
