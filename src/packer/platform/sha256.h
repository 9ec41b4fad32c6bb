#pragma once
// SHA-256 (FIPS 180-4), for the digest pack --json reports of the package it wrote.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillspan::packer {

class Sha256 {
 public:
  Sha256();
  void Update(const void* data, std::size_t size);
  // The digest as 64 lower-case hexadecimal digits; the object is spent afterwards.
  std::string HexDigest();

 private:
  void Block(const unsigned char* block);
  std::array<std::uint32_t, 8> state_;
  unsigned char buffer_[64];
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;  // bytes
};

std::string Sha256Hex(std::string_view bytes);
// The digest of a file's bytes; nothing when it cannot be read.
std::optional<std::string> FileSha256(const std::filesystem::path& path);

}  // namespace quillspan::packer
