/*
 * Turns the digest bytes from Finish into hexadecimal text, and hashes a whole string or file
 * through one Sha256 object.
 */
#include "packer/platform/sha256.h"

#include <fstream>

namespace quillspan::packer {

std::string Sha256::HexDigest() {
  std::string hex;
  for (unsigned char byte : Finish()) {
    hex += "0123456789abcdef"[byte >> 4];
    hex += "0123456789abcdef"[byte & 15];
  }
  return hex;
}

std::string Sha256Hex(std::string_view bytes) {
  Sha256 hash;
  hash.Update(bytes.data(), bytes.size());
  return hash.HexDigest();
}

std::optional<std::string> FileSha256(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Sha256 hash;
  char chunk[1 << 16];
  // The last read usually falls short and fails, yet gcount still tells its bytes: a 70000-byte
  // file gives 65536, then 4464.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    hash.Update(chunk, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) return std::nullopt;
  return hash.HexDigest();
}

}  // namespace quillspan::packer
