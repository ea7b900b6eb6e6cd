//===- messaging/runtime/Sha1.cpp -----------------------------------------===//
#include "messaging/runtime/Sha1.h"

#include <climits>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace NbObjects {

namespace {

// Fetched once for the process: looking the algorithm up again on every
// call costs more than hashing a message.
EVP_MD* Sha1Algorithm() {
  static EVP_MD* const sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
  return sha1;
}

struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

} // namespace

bool Sha1(const void* bytes, std::size_t size, unsigned char out[20]) { return Sha1({{bytes, size}}, out); }

bool Sha1(std::initializer_list<Sha1Part> parts, unsigned char out[20]) {
  EVP_MD* const sha1 = Sha1Algorithm();
  // One context per thread, made again for each digest rather than
  // allocated and freed with it.
  thread_local std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
  if (sha1 == nullptr || context == nullptr || EVP_DigestInit_ex2(context.get(), sha1, nullptr) != 1)
    return false;
  for (const Sha1Part& part : parts)
    if (part.size != 0 && EVP_DigestUpdate(context.get(), part.bytes, part.size) != 1)
      return false;
  unsigned int written = 0;
  return EVP_DigestFinal_ex(context.get(), out, &written) == 1 && written == 20;
}

bool RandomBytes(unsigned char* out, std::size_t count) {
  return count <= INT_MAX && RAND_bytes(out, static_cast<int>(count)) == 1;
}

bool SameBytes(const void* a, const void* b, std::size_t size) { return CRYPTO_memcmp(a, b, size) == 0; }

} // namespace NbObjects
