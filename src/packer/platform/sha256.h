#pragma once
// SHA-256, for the digest pack --json reports of the package it wrote. The hashing is the
// system's: OpenSSL's libcrypto on Linux (sha256_openssl.cpp), CNG's bcrypt.dll on Windows
// (sha256_bcrypt.cpp); a digest that publishers compare should not rest on code of ours.
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillspan::packer {

class Sha256 {
 public:
  // Throws std::runtime_error when the system offers no SHA-256 (a crypto library that
  // refuses the algorithm), which nobody expects: an internal failure.
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Update(const void* data, std::size_t size);
  // The digest as 64 lower-case hexadecimal digits; the object is spent afterwards.
  std::string HexDigest();
  // The digest's bytes; the object is spent afterwards.
  std::array<unsigned char, 32> Finish();

 private:

  struct State;  // the system's hash object
  std::unique_ptr<State> state_;
};

std::string Sha256Hex(std::string_view bytes);
// The digest of a file's bytes; nothing when it cannot be read.
std::optional<std::string> FileSha256(const std::filesystem::path& path);

}  // namespace quillspan::packer
