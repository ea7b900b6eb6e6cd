//===- messaging/runtime/Sha1.cpp -----------------------------------------===//
#include "messaging/runtime/Sha1.h"

#include <climits>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace NbObjects {

bool Sha1(const void* bytes, std::size_t size, unsigned char out[20]) {
  // Fetched once for the process: looking the algorithm up again on every
  // call costs more than hashing a message.
  static EVP_MD* const sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
  unsigned int written = 0;
  return sha1 != nullptr && EVP_Digest(bytes, size, out, &written, sha1, nullptr) == 1 && written == 20;
}

bool RandomBytes(unsigned char* out, std::size_t count) {
  return count <= INT_MAX && RAND_bytes(out, static_cast<int>(count)) == 1;
}

bool SameBytes(const void* a, const void* b, std::size_t size) { return CRYPTO_memcmp(a, b, size) == 0; }

} // namespace NbObjects
