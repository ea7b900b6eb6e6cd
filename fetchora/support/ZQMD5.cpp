// Support layer: the MD5 message digest (RFC 1321).
#include "fetchora/support/ZQMD5.h"

#include <bit>
#include <cstring>
#include <mutex>

uint8_t md5BytePerm[64];
bool md5ProcessorIsLittleEndian = false;

namespace {

const uint8_t MD5_PADDING[64] = {0x80};

std::once_flag permOnce;

void BuildPermutation() {
  md5ProcessorIsLittleEndian = std::endian::native == std::endian::little;
  for (int i = 0; i < 64; ++i)
    md5BytePerm[i] = static_cast<uint8_t>(md5ProcessorIsLittleEndian ? i : ((i & ~3) | (3 - (i & 3))));
}

inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

#define MD5_STEP(f, a, b, c, d, k, s, t) a = b + Rotl(a + f(b, c, d) + x[k] + (t), s)

// One 64-byte block whose words hold little-endian values as host integers.
void Transform(uint32_t state[4], const uint32_t x[16]) {
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

  MD5_STEP(F, a, b, c, d, 0, 7, 0xd76aa478);
  MD5_STEP(F, d, a, b, c, 1, 12, 0xe8c7b756);
  MD5_STEP(F, c, d, a, b, 2, 17, 0x242070db);
  MD5_STEP(F, b, c, d, a, 3, 22, 0xc1bdceee);
  MD5_STEP(F, a, b, c, d, 4, 7, 0xf57c0faf);
  MD5_STEP(F, d, a, b, c, 5, 12, 0x4787c62a);
  MD5_STEP(F, c, d, a, b, 6, 17, 0xa8304613);
  MD5_STEP(F, b, c, d, a, 7, 22, 0xfd469501);
  MD5_STEP(F, a, b, c, d, 8, 7, 0x698098d8);
  MD5_STEP(F, d, a, b, c, 9, 12, 0x8b44f7af);
  MD5_STEP(F, c, d, a, b, 10, 17, 0xffff5bb1);
  MD5_STEP(F, b, c, d, a, 11, 22, 0x895cd7be);
  MD5_STEP(F, a, b, c, d, 12, 7, 0x6b901122);
  MD5_STEP(F, d, a, b, c, 13, 12, 0xfd987193);
  MD5_STEP(F, c, d, a, b, 14, 17, 0xa679438e);
  MD5_STEP(F, b, c, d, a, 15, 22, 0x49b40821);

  MD5_STEP(G, a, b, c, d, 1, 5, 0xf61e2562);
  MD5_STEP(G, d, a, b, c, 6, 9, 0xc040b340);
  MD5_STEP(G, c, d, a, b, 11, 14, 0x265e5a51);
  MD5_STEP(G, b, c, d, a, 0, 20, 0xe9b6c7aa);
  MD5_STEP(G, a, b, c, d, 5, 5, 0xd62f105d);
  MD5_STEP(G, d, a, b, c, 10, 9, 0x02441453);
  MD5_STEP(G, c, d, a, b, 15, 14, 0xd8a1e681);
  MD5_STEP(G, b, c, d, a, 4, 20, 0xe7d3fbc8);
  MD5_STEP(G, a, b, c, d, 9, 5, 0x21e1cde6);
  MD5_STEP(G, d, a, b, c, 14, 9, 0xc33707d6);
  MD5_STEP(G, c, d, a, b, 3, 14, 0xf4d50d87);
  MD5_STEP(G, b, c, d, a, 8, 20, 0x455a14ed);
  MD5_STEP(G, a, b, c, d, 13, 5, 0xa9e3e905);
  MD5_STEP(G, d, a, b, c, 2, 9, 0xfcefa3f8);
  MD5_STEP(G, c, d, a, b, 7, 14, 0x676f02d9);
  MD5_STEP(G, b, c, d, a, 12, 20, 0x8d2a4c8a);

  MD5_STEP(H, a, b, c, d, 5, 4, 0xfffa3942);
  MD5_STEP(H, d, a, b, c, 8, 11, 0x8771f681);
  MD5_STEP(H, c, d, a, b, 11, 16, 0x6d9d6122);
  MD5_STEP(H, b, c, d, a, 14, 23, 0xfde5380c);
  MD5_STEP(H, a, b, c, d, 1, 4, 0xa4beea44);
  MD5_STEP(H, d, a, b, c, 4, 11, 0x4bdecfa9);
  MD5_STEP(H, c, d, a, b, 7, 16, 0xf6bb4b60);
  MD5_STEP(H, b, c, d, a, 10, 23, 0xbebfbc70);
  MD5_STEP(H, a, b, c, d, 13, 4, 0x289b7ec6);
  MD5_STEP(H, d, a, b, c, 0, 11, 0xeaa127fa);
  MD5_STEP(H, c, d, a, b, 3, 16, 0xd4ef3085);
  MD5_STEP(H, b, c, d, a, 6, 23, 0x04881d05);
  MD5_STEP(H, a, b, c, d, 9, 4, 0xd9d4d039);
  MD5_STEP(H, d, a, b, c, 12, 11, 0xe6db99e5);
  MD5_STEP(H, c, d, a, b, 15, 16, 0x1fa27cf8);
  MD5_STEP(H, b, c, d, a, 2, 23, 0xc4ac5665);

  MD5_STEP(I, a, b, c, d, 0, 6, 0xf4292244);
  MD5_STEP(I, d, a, b, c, 7, 10, 0x432aff97);
  MD5_STEP(I, c, d, a, b, 14, 15, 0xab9423a7);
  MD5_STEP(I, b, c, d, a, 5, 21, 0xfc93a039);
  MD5_STEP(I, a, b, c, d, 12, 6, 0x655b59c3);
  MD5_STEP(I, d, a, b, c, 3, 10, 0x8f0ccc92);
  MD5_STEP(I, c, d, a, b, 10, 15, 0xffeff47d);
  MD5_STEP(I, b, c, d, a, 1, 21, 0x85845dd1);
  MD5_STEP(I, a, b, c, d, 8, 6, 0x6fa87e4f);
  MD5_STEP(I, d, a, b, c, 15, 10, 0xfe2ce6e0);
  MD5_STEP(I, c, d, a, b, 6, 15, 0xa3014314);
  MD5_STEP(I, b, c, d, a, 13, 21, 0x4e0811a1);
  MD5_STEP(I, a, b, c, d, 4, 6, 0xf7537e82);
  MD5_STEP(I, d, a, b, c, 11, 10, 0xbd3af235);
  MD5_STEP(I, c, d, a, b, 2, 15, 0x2ad7d2bb);
  MD5_STEP(I, b, c, d, a, 9, 21, 0xeb86d391);

  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

#undef MD5_STEP

size_t Fill(const ZQMD5Context* context) { return (context->count[0] >> 3) & 63; }

}  // namespace

void MD5Init(ZQMD5Context* context, bool allowDirect) {
  std::call_once(permOnce, BuildPermutation);
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
  context->count[0] = context->count[1] = 0;
  std::memset(context->buffer.bytes, 0, sizeof context->buffer.bytes);
  context->direct = allowDirect && md5ProcessorIsLittleEndian;
  std::memset(context->digest, 0, sizeof context->digest);
}

void MD5Update(ZQMD5Context* context, const void* bytes, size_t length) {
  const auto* input = static_cast<const uint8_t*>(bytes);
  size_t fill = Fill(context);
  uint64_t bits = (static_cast<uint64_t>(context->count[1]) << 32 | context->count[0]) + (static_cast<uint64_t>(length) << 3);
  context->count[0] = static_cast<uint32_t>(bits);
  context->count[1] = static_cast<uint32_t>(bits >> 32);

  if (context->direct && length % 4 == 0 && fill % 4 == 0 && reinterpret_cast<uintptr_t>(input) % 4 == 0) {
    while (length > 0) {
      if (fill == 0 && length >= 64) {
        uint32_t block[16];
        std::memcpy(block, input, 64);
        Transform(context->state, block);
        input += 64;
        length -= 64;
        continue;
      }
      size_t n = 64 - fill < length ? 64 - fill : length;
      std::memcpy(context->buffer.bytes + fill, input, n);
      fill += n;
      input += n;
      length -= n;
      if (fill == 64) {
        Transform(context->state, context->buffer.words);
        fill = 0;
      }
    }
    return;
  }
  for (size_t i = 0; i < length; ++i) {
    context->buffer.bytes[context->direct ? fill : md5BytePerm[fill]] = input[i];
    if (++fill == 64) {
      Transform(context->state, context->buffer.words);
      fill = 0;
    }
  }
}

void MD5Final(ZQMD5Context* context) {
  uint8_t lengthBytes[8];
  for (int i = 0; i < 4; ++i) {
    lengthBytes[i] = static_cast<uint8_t>(context->count[0] >> (8 * i));
    lengthBytes[4 + i] = static_cast<uint8_t>(context->count[1] >> (8 * i));
  }
  size_t fill = Fill(context);
  size_t padLength = fill < 56 ? 56 - fill : 120 - fill;
  // The padding and the length are not part of the message: keep the count.
  uint32_t count0 = context->count[0], count1 = context->count[1];
  MD5Update(context, MD5_PADDING, padLength);
  MD5Update(context, lengthBytes, 8);
  context->count[0] = count0;
  context->count[1] = count1;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) context->digest[4 * i + j] = static_cast<uint8_t>(context->state[i] >> (8 * j));
}
