//===- messaging/runtime/Sha1.cpp -----------------------------------------===//
#include "messaging/runtime/Sha1.h"

#include <climits>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace NbObjects {

bool Sha1(const void* bytes, std::size_t size, unsigned char out[20]) {
  unsigned int written = 0;
  return EVP_Digest(bytes, size, out, &written, EVP_sha1(), nullptr) == 1 && written == 20;
}

bool RandomBytes(unsigned char* out, std::size_t count) {
  return count <= INT_MAX && RAND_bytes(out, static_cast<int>(count)) == 1;
}

bool SameBytes(const void* a, const void* b, std::size_t size) { return CRYPTO_memcmp(a, b, size) == 0; }

} // namespace NbObjects
