//===- messaging/runtime/Sha1.h - SHA-1 of a byte range -------------------===//
//
// OpenSSL's libcrypto behind one call, so that no header of the messaging
// layer includes OpenSSL.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_RUNTIME_SHA1_H
#define MESSAGING_RUNTIME_SHA1_H

#include <cstddef>
#include <initializer_list>

namespace NbObjects {

/// Bytes that Sha1 takes in turn.
struct Sha1Part {
  const void* bytes;
  std::size_t size;
};

/// The 20-byte SHA-1 of size bytes into out; false when it cannot be made.
bool Sha1(const void* bytes, std::size_t size, unsigned char out[20]);
/// The SHA-1 of the parts one after another, as if they were one range.
bool Sha1(std::initializer_list<Sha1Part> parts, unsigned char out[20]);
/// Fills out with count cryptographically random bytes; false on failure.
bool RandomBytes(unsigned char* out, std::size_t count);
/// Compares two byte ranges of one length in constant time.
bool SameBytes(const void* a, const void* b, std::size_t size);

} // namespace NbObjects

#endif
