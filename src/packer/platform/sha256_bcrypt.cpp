// SHA-256 from Windows' CNG (bcrypt.dll): the streaming BCryptCreateHash / BCryptHashData /
// BCryptFinishHash, which Windows 7 has (the one-call BCryptHash needs Windows 10). With no
// buffer of ours, BCryptCreateHash allocates the hash object itself (Windows 7 and later).
#include <windows.h>
// bcrypt.h needs the types of windows.h.
#include <bcrypt.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

#include "packer/platform/sha256.h"
#include "win/handle.h"

namespace quillspan::packer {
namespace {

struct AlgorithmTraits {
  using Type = BCRYPT_ALG_HANDLE;
  static Type Empty() { return nullptr; }
  static void Close(Type value) { ::BCryptCloseAlgorithmProvider(value, 0); }
};
using UniqueAlgorithm = win::UniqueHandle<AlgorithmTraits>;
using UniqueHash = win::UniqueHandle<win::HandleTraits<BCRYPT_HASH_HANDLE, ::BCryptDestroyHash>>;

void Check(NTSTATUS status, const char* step) {
  if (status < 0) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
    throw std::runtime_error(std::string("Windows' SHA-256 failed in ") + step + " (" + code + ")");
  }
}

}  // namespace

struct Sha256::State {
  UniqueAlgorithm algorithm;
  UniqueHash hash;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  Check(::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0),
        "BCryptOpenAlgorithmProvider");
  state_->algorithm.reset(algorithm);
  BCRYPT_HASH_HANDLE hash = nullptr;
  Check(::BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0), "BCryptCreateHash");
  state_->hash.reset(hash);
}

Sha256::~Sha256() = default;

void Sha256::Update(const void* data, std::size_t size) {
  // BCryptHashData takes a ULONG count: feed larger buffers in pieces.
  auto* bytes = static_cast<unsigned char*>(const_cast<void*>(data));
  while (size > 0) {
    const ULONG piece =
        static_cast<ULONG>(std::min<std::size_t>(size, std::numeric_limits<ULONG>::max()));
    Check(::BCryptHashData(state_->hash.get(), bytes, piece, 0), "BCryptHashData");
    bytes += piece, size -= piece;
  }
}

std::array<unsigned char, 32> Sha256::Finish() {
  std::array<unsigned char, 32> digest;
  Check(::BCryptFinishHash(state_->hash.get(), digest.data(), digest.size(), 0),
        "BCryptFinishHash");
  return digest;
}

}  // namespace quillspan::packer
