/*
 * Builds packages for tests, with catalogue and file bodies gathered separately so that a test can
 * make them disagree. Chained calls append in package order; Bytes compresses the bodies, applies
 * the requested damage and assembles the result without changing the builder.
 */
#include "test_package.h"

#include <stdexcept>

#include "extract/package_file.h"
#include "test_folder.h"

namespace quillspan::test {

TestPackage::TestPackage() {
  header.Title = "Pacote de Teste";
  header.Program = "setup.exe";
}

TestPackage& TestPackage::Folder(std::string_view path) {
  catalogue_ += EncodeFolderRecord(path);
  return *this;
}

TestPackage& TestPackage::File(std::string_view name, std::string_view body, std::int32_t age) {
  // The record is encoded at once, so header.FormatVersion must be set before files are added.
  catalogue_ += EncodeFileRecord(name, static_cast<std::int64_t>(body.size()), age,
                                 header.FormatVersion);
  bodies_ += body;
  return *this;
}

TestPackage& TestPackage::Record(std::string_view name, std::int64_t size, std::int32_t age) {
  catalogue_ += EncodeFileRecord(name, size, age, header.FormatVersion);
  return *this;
}

TestPackage& TestPackage::Body(std::string_view body) {
  bodies_ += body;
  return *this;
}

TestPackage& TestPackage::RawCatalogue(std::string_view bytes) {
  catalogue_ += bytes;
  return *this;
}

std::string TestPackage::Bytes() const {
  StoredHeader stored = header;
  // Counts the bodies actually added, replacing any value set in header; sizes claimed through
  // Record have no effect.
  stored.RequiredBytes = static_cast<std::int64_t>(bodies_.size());
  std::string payload = Compress(bodies_, level);
  // Breaking the block comes first because it must walk intact block lengths. corruptAt counts in
  // the uncut payload, and offsets beyond the end do nothing.
  if (breakSecondBlock) payload = BreakSecondStoredBlock(payload);
  if (corruptAt && *corruptAt < payload.size()) payload[*corruptAt] ^= 0x55;
  if (payloadCutTo && *payloadCutTo < payload.size()) payload.resize(*payloadCutTo);
  const std::string stub = "MZ: a stand-in for the stub's image";
  std::string bytes = AssemblePackage(stub, stored, catalogue_, payload);
  if (dataStart) {
    std::string patched;
    AppendInt32(patched, *dataStart);
    bytes.replace(stub.size(), 4, patched);
  }
  return bytes;
}

PackageHeader TestPackage::WriteTo(const std::wstring& path) const {
  WriteFileBytes(path, Bytes());
  PackageHeader read;
  read.ExePath = path;
  PackageFile file(path);
  ParsePackageHeader(file, read);
  return read;
}

std::string BreakSecondStoredBlock(std::string payload) {
  constexpr std::size_t kFirst = 2;  // after the zlib header
  // The first block must be a stored one that is not the last.
  if (payload.size() < kFirst + 5 || (payload[kFirst] & 7) != 0) {
    throw std::logic_error("no stored block followed by another");
  }
  // The length is little-endian: bytes 05 01 give 261, so the second block starts at 2 + 5 + 261 =
  // 268. The uint8_t casts keep bytes from 0x80 up from sign-extending.
  const std::size_t length =
      std::uint8_t(payload[kFirst + 1]) | std::size_t(std::uint8_t(payload[kFirst + 2])) << 8;
  const std::size_t second = kFirst + 5 + length;
  if (payload.size() < second + 5) throw std::logic_error("no second block");
  // Inflate rejects a stored block whose two lengths are not complements, so the failure comes
  // only after the first block.
  payload[second + 3] ^= 0x55;  // its inverted length
  return payload;
}

std::string NoiseBytes(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  std::uint32_t state = seed * 2654435761u + 1;
  for (char& c : bytes) {
    // Unsigned wraparound makes this repeatable for a given seed. The top byte is taken because
    // the low bits repeat quickly; the lowest merely alternates.
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

}  // namespace quillspan::test
