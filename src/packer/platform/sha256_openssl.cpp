// SHA-256 from OpenSSL's libcrypto, through its EVP digest interface.
#include <openssl/evp.h>

#include <new>
#include <stdexcept>
#include <string>

#include "packer/platform/sha256.h"

namespace quillspan::packer {
namespace {

// Lets unique_ptr release the context, also when the Sha256 constructor throws: its destructor
// does not run then, but that of state_ does.
struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// The EVP calls used here return 1 for success; any other result becomes an exception naming the
// step.
void Check(int result, const char* step) {
  if (result != 1) throw std::runtime_error(std::string("OpenSSL's SHA-256 failed in ") + step);
}

}  // namespace

struct Sha256::State {
  std::unique_ptr<EVP_MD_CTX, ContextFree> context{EVP_MD_CTX_new()};
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  if (!state_->context) throw std::bad_alloc();
  Check(EVP_DigestInit_ex(state_->context.get(), EVP_sha256(), nullptr), "EVP_DigestInit_ex");
}

Sha256::~Sha256() = default;

void Sha256::Update(const void* data, std::size_t size) {
  Check(EVP_DigestUpdate(state_->context.get(), data, size), "EVP_DigestUpdate");
}

std::array<unsigned char, 32> Sha256::Finish() {
  std::array<unsigned char, 32> digest;
  unsigned int length = 0;
  Check(EVP_DigestFinal_ex(state_->context.get(), digest.data(), &length), "EVP_DigestFinal_ex");
  // The array is returned whole and starts uninitialised, so a shorter digest would leave
  // indeterminate bytes at its end.
  if (length != digest.size())
    throw std::runtime_error("OpenSSL's SHA-256 gave a digest of another size");
  return digest;
}

}  // namespace quillspan::packer
