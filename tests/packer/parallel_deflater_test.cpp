// The parallel deflater's stream is one plain zlib stream, and its bytes depend on the input,
// the level and the block size alone: not on the threads, nor on how the input was handed in.
#include "packer/pack/parallel_deflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

namespace quillspan::packer {
namespace {

std::string Deflate(const std::string& input, int level, unsigned threads, std::size_t blockSize,
                    std::size_t writeSize = 4093) {
  std::string out;
  ParallelDeflater deflater(
      level, threads, [&](std::string_view piece) { out += piece; }, blockSize);
  for (std::size_t at = 0; at < input.size(); at += writeSize) {
    deflater.Write(input.data() + at, std::min(writeSize, input.size() - at));
  }
  deflater.Finish();
  return out;
}

// Plain zlib, in one go: fails on anything but exactly one complete stream with its check
// value right.
std::string Inflate(const std::string& stream, std::size_t expectedSize) {
  std::string out(expectedSize + 1, '\0');
  z_stream zs{};
  EXPECT_EQ(inflateInit(&zs), Z_OK);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  zs.avail_in = static_cast<uInt>(stream.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&zs, Z_FINISH);
  EXPECT_EQ(rc, Z_STREAM_END) << (zs.msg ? zs.msg : "");
  EXPECT_EQ(zs.avail_in, 0u) << "bytes after the end of the stream";
  out.resize(zs.total_out);
  inflateEnd(&zs);
  return out;
}

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator());
  return bytes;
}

// Text that repeats across block boundaries: deflate finds its matches in the dictionary.
std::string Compressible(std::size_t size) {
  std::string bytes;
  for (int i = 0; bytes.size() < size; ++i) {
    bytes += "line " + std::to_string(i % 97) + " of an installer's log\n";
  }
  bytes.resize(size);
  return bytes;
}

constexpr std::size_t kBlock = 64 * 1024;

TEST(ParallelDeflater, InflatesBackToTheInputAcrossBlockBoundaries) {
  struct Row {
    const char* what;
    std::string input;
    std::size_t blockSize = kBlock;
  };
  const Row rows[] = {
      {"empty", ""},
      {"one byte", "x"},
      {"exactly one block", Compressible(kBlock)},
      {"one block and one byte", Compressible(kBlock + 1)},
      {"many blocks, compressible", Compressible(9 * kBlock + 123)},
      {"many blocks, random", RandomBytes(5 * kBlock + 7, 1)},
      {"random then compressible", RandomBytes(kBlock + 5, 2) + Compressible(3 * kBlock)},
      // Blocks shorter than the dictionary: each one's dictionary spans several blocks.
      {"blocks shorter than the dictionary", Compressible(200 * 1000), 1000},
      {"one-byte blocks", Compressible(300), 1},
  };
  for (const Row& row : rows) {
    for (int level : {0, 1, 6, 9}) {
      SCOPED_TRACE(std::string(row.what) + ", level " + std::to_string(level));
      const std::string stream = Deflate(row.input, level, 2, row.blockSize);
      EXPECT_EQ(Inflate(stream, row.input.size()), row.input);
    }
  }
}

TEST(ParallelDeflater, GivesTheSameBytesForAnyThreadsAndWrites) {
  const std::string input =
      Compressible(3 * kBlock) + RandomBytes(2 * kBlock + 11, 3) + Compressible(4 * kBlock);
  const std::string reference = Deflate(input, 9, 1, kBlock);
  for (unsigned threads : {2u, 7u}) {
    EXPECT_EQ(Deflate(input, 9, threads, kBlock), reference) << threads << " threads";
  }
  EXPECT_EQ(Deflate(input, 9, 2, kBlock, 1), reference) << "written a byte at a time";
  EXPECT_EQ(Deflate(input, 9, 2, kBlock, input.size()), reference) << "written at once";
  EXPECT_EQ(Deflate(input, 9, 0, kBlock), reference) << "one thread per core";
}

// A stream of one block is what zlib itself makes of the same input.
TEST(ParallelDeflater, OneBlockIsZlibsOwnStream) {
  const std::string input = Compressible(10000);
  for (int level : {1, 6, 9}) {
    uLongf size = compressBound(static_cast<uLong>(input.size()));
    std::string expected(size, '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(expected.data()), &size,
                        reinterpret_cast<const Bytef*>(input.data()),
                        static_cast<uLong>(input.size()), level),
              Z_OK);
    expected.resize(size);
    EXPECT_EQ(Deflate(input, level, 2, kBlock), expected) << "level " << level;
  }
}

// Random bytes are stored rather than deflated (which would make them larger); a block of
// text beside them is still deflated.
TEST(ParallelDeflater, StoresBlocksOfRandomBytes) {
  const std::string random = RandomBytes(4 * kBlock, 5);
  const std::string stream = Deflate(random, 9, 2, kBlock);
  EXPECT_EQ((stream[2] >> 1) & 3, 0) << "the first block's type: 0 is stored";
  // Header and check value, and a few 5-byte stored block headers per block: deflated, the
  // random bytes would grow by 0.03%, 80 bytes here.
  EXPECT_LE(stream.size(), random.size() + 6 + 4 * 16);
  EXPECT_EQ(Inflate(stream, random.size()), random);

  const std::string mixed = random + Compressible(kBlock);
  EXPECT_LT(Deflate(mixed, 9, 2, kBlock).size(), stream.size() + kBlock / 4);
}

TEST(ParallelDeflater, WhatTheSinkThrowsComesOutOfTheCall) {
  ParallelDeflater deflater(
      9, 2, [](std::string_view) { throw std::runtime_error("disk full"); }, kBlock);
  EXPECT_THROW(
      {
        const std::string input = RandomBytes(8 * kBlock, 4);
        deflater.Write(input.data(), input.size());
        deflater.Finish();
      },
      std::runtime_error);
}

}  // namespace
}  // namespace quillspan::packer
