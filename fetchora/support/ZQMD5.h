// Support layer: the MD5 message digest (RFC 1321).
//
// The buffer's sixteen words always hold little-endian values: input bytes
// go straight in when the context allows it on a little-endian host, and
// through a byte permutation otherwise, so the digest is the same on every
// host and either way.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZQMD5Context {
  uint32_t state[4];
  union {
    uint8_t bytes[64];
    uint32_t words[16];
  } buffer;
  uint32_t count[2];  // message length in bits, low word first
  uint8_t direct;     // input bytes may be copied straight into the buffer
  uint8_t digest[16];  // filled by MD5Final
};

extern uint8_t md5BytePerm[64];
extern bool md5ProcessorIsLittleEndian;

void MD5Init(ZQMD5Context* context, bool allowDirect);
void MD5Update(ZQMD5Context* context, const void* bytes, size_t length);
void MD5Final(ZQMD5Context* context);
