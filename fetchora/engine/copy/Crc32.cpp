// Crc32.cpp - zlib's CRC-32 at the speed of the processor's carry-less multiplication.
#include "fetchora/engine/copy/Crc32.h"

#include <zlib.h>

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace VerifiedCopy {

namespace {

#if defined(__x86_64__)
__attribute__((target("pclmul,sse4.1"))) inline __m128i Load16(const unsigned char* at)
{
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// x's two halves multiplied by k's, added to next.
__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold16(__m128i x, __m128i k, __m128i next)
{
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)),
                       next);
}

// The register after data, folded 64 bytes at a time (four lanes of 16
// bytes); size is a multiple of 16 and at least 64. state is the register
// before (the complement of the CRC so far), as it is returned.
__attribute__((target("pclmul,sse4.1"))) uint32_t Fold(uint32_t state, const unsigned char* data,
                                                       std::size_t size)
{
  // x^n mod P for the distances folded over (bit-reflected, shifted by
  // one), the reduction's x^64 mod P, and Barrett's P and x^64 / P.
  const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
  const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
  const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124);
  const __m128i poly = _mm_set_epi64x(0x1f7011641, 0x1db710641);
  const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
  __m128i x0 = _mm_xor_si128(Load16(data), _mm_cvtsi32_si128(static_cast<int>(state)));
  __m128i x1 = Load16(data + 16), x2 = Load16(data + 32), x3 = Load16(data + 48);
  data += 64;
  size -= 64;
  for (; size >= 64; data += 64, size -= 64) {
    x0 = Fold16(x0, k1k2, Load16(data));
    x1 = Fold16(x1, k1k2, Load16(data + 16));
    x2 = Fold16(x2, k1k2, Load16(data + 32));
    x3 = Fold16(x3, k1k2, Load16(data + 48));
  }
  x0 = Fold16(x0, k3k4, x1);
  x0 = Fold16(x0, k3k4, x2);
  x0 = Fold16(x0, k3k4, x3);
  for (; size >= 16; data += 16, size -= 16)
    x0 = Fold16(x0, k3k4, Load16(data));
  // 128 bits to 64, 64 to 32, then Barrett's reduction to the remainder.
  x0 = _mm_xor_si128(_mm_clmulepi64_si128(x0, k3k4, 0x10), _mm_srli_si128(x0, 8));
  x0 = _mm_xor_si128(_mm_srli_si128(x0, 4), _mm_clmulepi64_si128(_mm_and_si128(x0, mask32), k5, 0x00));
  const __m128i t = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x0, mask32), poly, 0x10), mask32);
  x0 = _mm_xor_si128(x0, _mm_clmulepi64_si128(t, poly, 0x00));
  return static_cast<uint32_t>(_mm_extract_epi32(x0, 1));
}

bool CanFold()
{
  static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return can;
}
#endif

} // namespace

uint32_t Crc32(uint32_t crc, const void* data, std::size_t size)
{
  const auto* bytes = static_cast<const unsigned char*>(data);
#if defined(__x86_64__)
  if (size >= 64 && CanFold()) {
    const std::size_t folded = size & ~std::size_t(15);
    crc = ~Fold(~crc, bytes, folded);
    bytes += folded;
    size -= folded;
  }
#endif
  // zlib takes at most 4 GB at once.
  for (std::size_t step; size > 0; bytes += step, size -= step) {
    step = std::min<std::size_t>(size, std::size_t(1) << 30);
    crc = static_cast<uint32_t>(::crc32(crc, bytes, static_cast<uInt>(step)));
  }
  return crc;
}

} // namespace VerifiedCopy
