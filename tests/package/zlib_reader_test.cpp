#include "package/zlib_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "package/catalogue.h"
#include "package/errors.h"
#include "package/format.h"
#include "package/package_writer.h"
#include "test_support.h"

namespace quillspan {
namespace {

using test::RandomBytes;

// Reads one body through TransferBody and remembers the chunks it came in.
struct Body {
  std::string bytes;
  std::vector<std::size_t> chunks;
};

Body TakeBody(ZlibReader& stream, std::int64_t size) {
  Body body;
  TransferBody(stream, size, [&](const void* data, std::size_t n) {
    body.bytes.append(static_cast<const char*>(data), n);
    body.chunks.push_back(n);
  });
  return body;
}

std::string Drain(ZlibReader& stream) {
  std::string out;
  char buffer[1000];
  while (std::size_t n = stream.Read(buffer, sizeof buffer)) out.append(buffer, n);
  return out;
}

TEST(ZlibReader, BodiesComeInTransferChunks) {
  struct Row {
    std::size_t size;
    std::vector<std::size_t> chunks;
  };
  for (const Row& row : {Row{0, {}}, Row{1, {1}}, Row{4096, {4096}}, Row{4097, {4096, 1}},
                         Row{8192, {4096, 4096}}}) {
    SCOPED_TRACE(row.size);
    const std::string data = RandomBytes(row.size);
    const std::string payload = Compress(data);
    MemorySource source(payload);
    ZlibReader stream(source);
    int progress = 0;
    stream.OnInputRefill = [&] { ++progress; };
    const Body body = TakeBody(stream, static_cast<std::int64_t>(row.size));
    EXPECT_EQ(body.bytes, data);
    EXPECT_EQ(body.chunks, row.chunks);
    // An empty body does not touch the payload at all.
    EXPECT_EQ(progress, row.size == 0 ? 0 : 1);
  }
}

// A body that the user keeps is skipped whole: the next one gets its own bytes. Sources
// that hand out a few bytes at a time meet every edge of the input buffer.
TEST(ZlibReader, SkippedBodyIsFollowedByTheNextOne) {
  const std::string first = RandomBytes(5000, 1);
  const std::string second = RandomBytes(4097, 2);
  const std::string third(3000, 'z');
  const std::string payload = Compress(first + second + third);
  for (std::size_t step : {std::size_t(1 << 20), std::size_t(1), std::size_t(7), kInputChunk - 1}) {
    SCOPED_TRACE(step);
    test::ChunkedSource source(payload, step);
    ZlibReader stream(source);
    TransferBody(stream, static_cast<std::int64_t>(first.size()), {});
    EXPECT_EQ(TakeBody(stream, static_cast<std::int64_t>(second.size())).bytes, second);
    EXPECT_EQ(TakeBody(stream, static_cast<std::int64_t>(third.size())).bytes, third);
    EXPECT_EQ(Drain(stream), "");
    EXPECT_TRUE(stream.Finished());
  }
}

TEST(ZlibReader, ProgressOncePerInputChunk) {
  // Small: one refill. Incompressible and stored: one refill per 65,536 compressed bytes,
  // the last one shorter.
  struct Row {
    std::string data;
    int level;
  };
  for (const Row& row :
       {Row{"small body", 9}, Row{RandomBytes(300000), 0}, Row{RandomBytes(3 * kInputChunk), 9}}) {
    const std::string payload = Compress(row.data, row.level);
    SCOPED_TRACE(payload.size());
    MemorySource source(payload);
    ZlibReader stream(source);
    int progress = 0;
    stream.OnInputRefill = [&] { ++progress; };
    EXPECT_EQ(Drain(stream), row.data);
    EXPECT_EQ(progress, static_cast<int>((payload.size() + kInputChunk - 1) / kInputChunk));
  }
}

TEST(ZlibReader, StopCallbackEndsTheBodyAfterTheChunkInHand) {
  const std::string payload = Compress(RandomBytes(10000));
  MemorySource source(payload);
  ZlibReader stream(source);
  std::size_t delivered = 0;
  TransferBody(
      stream, 10000, [&](const void*, std::size_t n) { delivered += n; }, [] { return true; });
  EXPECT_EQ(delivered, kTransferChunk);
}

// The payload ends right before the trailer: reading past the last body yields nothing,
// never the trailer's bytes.
TEST(ZlibReader, TrailerIsNeverData) {
  const std::string body = RandomBytes(4097);
  StoredHeader h;
  h.RequiredBytes = 4097;
  const std::string file =
      AssemblePackage(test::kStub, h, EncodeFileRecord("f", 4097, 0), Compress(body));
  MemorySource source(file);
  PackageHeader header;
  ParsePackageHeader(source, header);
  Catalogue catalogue;
  ASSERT_TRUE(ReadCatalogueRecords(source, header, catalogue, {}));
  ZlibReader stream(source);
  EXPECT_EQ(TakeBody(stream, 4097).bytes, body);
  char extra[16];
  EXPECT_EQ(stream.Read(extra, sizeof extra), 0u);
  EXPECT_TRUE(stream.Finished());
  EXPECT_THROW(TakeBody(stream, 1), PayloadCutOffError);
}

// A payload cut right before its check value, with the trailer behind it: read to the
// end of the file, inflate takes the trailer for the check value; seen through a limit,
// the stream simply does not finish.
TEST(ZlibReader, LimitKeepsTheTrailerOutOfTheStream) {
  const std::string data = RandomBytes(5000);
  const std::string payload = Compress(data);
  const std::string file = payload.substr(0, payload.size() - 4) + test::Int32Bytes(0);
  {
    MemorySource source(file);
    ZlibReader stream(source);
    EXPECT_THROW(Drain(stream), ZlibError);
  }
  MemorySource whole(file);
  LimitedSource source(whole, static_cast<std::int64_t>(file.size() - kTrailerSize));
  ZlibReader stream(source);
  EXPECT_EQ(Drain(stream), data);
  EXPECT_FALSE(stream.Finished());
}

// Someone else (the message loop, another reader of the file) moves the source between
// reads or inside OnInputRefill; the stream goes on from where it had stopped.
TEST(ZlibReader, SourceMovedByOthersIsPutBack) {
  const std::string data = RandomBytes(3 * kInputChunk);
  const std::string payload = "JUNK" + Compress(data, 0);
  MemorySource source(payload);
  source.Seek(4);
  ZlibReader stream(source);
  stream.OnInputRefill = [&] { source.Seek(0); };
  std::string out = TakeBody(stream, 1000).bytes;
  source.Seek(2);
  out += Drain(stream);
  EXPECT_EQ(out, data);
}

// Tiny inputs, one per way a payload can be bad.
TEST(ZlibReader, CorruptPayloadIsAnError) {
  std::string wrongCheck = Compress("hello, hello, hello");
  wrongCheck.back() ^= 1;
  std::string flippedStored = Compress(RandomBytes(100), 0);
  flippedStored[20] ^= 0x40;
  struct Row {
    const char* what;
    std::string payload;
  };
  const Row rows[] = {
      {"header check", std::string("\x78\x9d\x03\x00", 4)},
      {"compression method", std::string("\x79\x9c\x03\x00", 4)},
      {"preset dictionary", std::string("\x78\x20\x00\x00\x00\x01\x03\x00", 8)},
      {"block type", std::string("\x78\x9c\x07\x00", 4)},
      {"stored block lengths", std::string("\x78\x9c\x00\x05\x00\x05\x00", 7)},
      {"wrong Adler-32", wrongCheck},
      {"stored data changed", flippedStored},
  };
  for (const Row& row : rows) {
    for (std::size_t step : {std::size_t(1 << 20), std::size_t(1)}) {
      SCOPED_TRACE(testing::Message() << row.what << ", step " << step);
      test::ChunkedSource source(row.payload, step);
      ZlibReader stream(source);
      EXPECT_THROW(Drain(stream), ZlibError);
      // The next body fails the same way, whether or not input is left.
      EXPECT_THROW(Drain(stream), ZlibError);
    }
  }
}

TEST(ZlibReader, TruncatedPayloadRunsOutOfBuffer) {
  const std::string data = RandomBytes(10000);
  const std::string payload = Compress(data);
  for (std::size_t keep :
       {std::size_t(0), std::size_t(2), std::size_t(100), payload.size() / 2, payload.size() - 5}) {
    SCOPED_TRACE(keep);
    MemorySource source(std::string_view(payload).substr(0, keep));
    ZlibReader stream(source);
    EXPECT_THROW(TakeBody(stream, 10000), PayloadCutOffError);
    EXPECT_FALSE(stream.Finished());
  }
}

}  // namespace
}  // namespace quillspan
