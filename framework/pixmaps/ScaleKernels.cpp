//===- framework/pixmaps/ScaleKernels.cpp - Separable scaling kernels ------===//
#include "framework/pixmaps/ScaleKernels.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Tarvo {
namespace {

// Samples convert to double exactly; rounding adds 0.5 and truncates. The
// integer results never exceed the sample range by more than float error,
// which the clamp absorbs.
template <class T> struct Sample;
template <> struct Sample<uint8_t> {
  using Sum = uint64_t;
  static double D(uint8_t s) { return s; }
  static uint8_t Store(double d) {
    const int v = static_cast<int>(d + 0.5);
    return static_cast<uint8_t>(v > 255 ? 255 : v);
  }
};
template <> struct Sample<uint16_t> {
  using Sum = uint64_t;
  static double D(uint16_t s) { return s; }
  static uint16_t Store(double d) {
    const int v = static_cast<int>(d + 0.5);
    return static_cast<uint16_t>(v > 65535 ? 65535 : v);
  }
};
template <> struct Sample<float> {
  using Sum = double;
  static double D(float s) { return s; }
  static float Store(double d) { return static_cast<float>(d); }
};

// A hint with its weights widened and its indices made relative to the
// first hint, prepared once per plane kernel.
struct ScaleKernelsPrepared {
  double firstWeight;
  double lastWeight;
  float firstWeightF;
  float lastWeightF;
  int32_t offset;
  int32_t span;
};

void Prepare(const FScaleHint* h, int32_t n, std::vector<ScaleKernelsPrepared>& out) {
  out.resize(static_cast<std::size_t>(n));
  const int32_t base = n > 0 ? h[0].firstIndex : 0;
  for (int32_t k = 0; k < n; ++k)
    out[k] = {h[k].firstWeight, h[k].lastWeight,        h[k].firstWeight,
              h[k].lastWeight,  h[k].firstIndex - base, h[k].lastIndex - h[k].firstIndex};
}

template <class T> void XGrowP(T* dst, const T* src, const ScaleKernelsPrepared* p, int32_t n) {
  for (int32_t k = 0; k < n; ++k) {
    const ScaleKernelsPrepared& e = p[k];
    const T* s = src + e.offset;
    if (e.span > 0) {
      if constexpr (std::is_same_v<T, float>)
        dst[k] = e.firstWeightF * s[0] + e.lastWeightF * s[1];
      else
        dst[k] = Sample<T>::Store(e.firstWeight * Sample<T>::D(s[0]) +
                                  e.lastWeight * Sample<T>::D(s[1]));
    } else {
      dst[k] = s[0];
    }
  }
}

// The hot row loops are built twice, for AVX2 and for the baseline, and the
// processor picks at load time (not under ThreadSanitizer, whose
// instrumented resolver would run before the sanitizer starts).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define TARVO_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define TARVO_WIDE_VECTORS
#endif

// The weighted sums of a row's destination pixels from their parts.
TARVO_WIDE_VECTORS
void ShrinkSums8(uint8_t* __restrict dst, const double* __restrict fw, const int32_t* __restrict f,
                 const double* __restrict m, const double* __restrict lw,
                 const int32_t* __restrict l, double d, int32_t n) {
  for (int32_t k = 0; k < n; ++k) {
    const double sum = fw[k] * f[k] + (m[k] + lw[k] * l[k]);
    const int v = static_cast<int>(d * sum + 0.5);
    dst[k] = static_cast<uint8_t>(v > 255 ? 255 : v);
  }
}

TARVO_WIDE_VECTORS
void GrowSums8(uint8_t* __restrict dst, const double* __restrict fw, const int32_t* __restrict a,
               const double* __restrict lw, const int32_t* __restrict b, int32_t n) {
  for (int32_t k = 0; k < n; ++k) {
    const int v = static_cast<int>(fw[k] * a[k] + lw[k] * b[k] + 0.5);
    dst[k] = static_cast<uint8_t>(v > 255 ? 255 : v);
  }
}

#if defined(__SSE2__)
// Masks that keep the first n bytes of 16.
struct ByteMasks {
  alignas(16) uint8_t m[17][16];
  ByteMasks() {
    for (int n = 0; n <= 16; ++n)
      for (int i = 0; i < 16; ++i)
        m[n][i] = i < n ? 0xFF : 0;
  }
};
const ByteMasks kByteMasks;
#endif

// The sum of count bytes from p, reading nothing at or beyond end.
inline uint64_t SumBytes(const uint8_t* p, int32_t count, const uint8_t* end) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  __m128i acc = zero;
  while (count >= 16) {
    acc = _mm_add_epi64(acc,
                        _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zero));
    p += 16;
    count -= 16;
  }
  if (count > 0 && end - p >= 16) {
    const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(kByteMasks.m[count]));
    acc = _mm_add_epi64(
        acc, _mm_sad_epu8(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), mask),
                          zero));
    count = 0;
  }
  uint64_t sum = static_cast<uint64_t>(_mm_cvtsi128_si64(acc)) +
                 static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(acc, acc)));
#else
  uint64_t sum = 0;
  (void)end;
#endif
  for (int32_t i = 0; i < count; ++i)
    sum += p[i];
  return sum;
}

// Shrinks a row. The middle runs are summed exactly in integers (8-bit
// samples 16 at a time), so the result is that of adding the samples one
// by one.
template <class T> void XShrinkP(T* dst, const T* src, const ScaleKernelsPrepared* p, float norm, int32_t n) {
  const double d = norm;
  const T* end = n > 0 ? src + p[n - 1].offset + p[n - 1].span + 1 : src;
  for (int32_t k = 0; k < n; ++k) {
    const ScaleKernelsPrepared& e = p[k];
    const T* s = src + e.offset;
    double sum = e.firstWeight * Sample<T>::D(s[0]);
    if (e.span > 0) {
      typename Sample<T>::Sum m = 0;
      if constexpr (std::is_same_v<T, uint8_t>) {
        m = SumBytes(s + 1, e.span - 1, end);
      } else {
        for (int32_t j = 1; j < e.span; ++j)
          m += s[j];
      }
      sum += static_cast<double>(m) + e.lastWeight * Sample<T>::D(s[e.span]);
    }
    dst[k] = Sample<T>::Store(d * sum);
  }
}

template <class T> void XGrow(T* dst, const T* src, const FScaleHint* h, int32_t n) {
  std::vector<ScaleKernelsPrepared> p;
  Prepare(h, n, p);
  XGrowP(dst, src, p.data(), n);
}

template <class T> void XShrink(T* dst, const T* src, const FScaleHint* h, float norm, int32_t n) {
  std::vector<ScaleKernelsPrepared> p;
  Prepare(h, n, p);
  XShrinkP(dst, src, p.data(), norm, n);
}

// The 8-bit blend of two rows, the hottest loop of growing.
TARVO_WIDE_VECTORS
void YGrowRow8(uint8_t* __restrict dst, const uint8_t* __restrict a, const uint8_t* __restrict b,
               double da, double db, int32_t n) {
  for (int32_t x = 0; x < n; ++x) {
    const int v = static_cast<int>(da * a[x] + db * b[x] + 0.5);
    dst[x] = static_cast<uint8_t>(v > 255 ? 255 : v);
  }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TARVO_GROW_WIDE 1
// GCC 12 takes the widening intrinsics' undefined upper halves for
// uninitialised values.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Eight of YGrowRow8's pixels from eight samples of each row, in doubles.
__attribute__((target("avx512f"))) inline __m256i GrowOctet8(__m256i a, __m256i b, __m512d wa,
                                                             __m512d wb) {
  const __m512d sum = _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(wa, _mm512_cvtepi32_pd(a)),
                                                  _mm512_mul_pd(wb, _mm512_cvtepi32_pd(b))),
                                    _mm512_set1_pd(0.5));
  return _mm256_min_epi32(_mm512_cvttpd_epi32(sum), _mm256_set1_epi32(255));
}

// YGrowRow8 sixteen pixels at a time where the processor runs AVX-512: the
// same products, sums and truncation, eight doubles to a vector.
__attribute__((target("avx512f"))) void YGrowRow8Wide(uint8_t* __restrict dst,
                                                      const uint8_t* __restrict a,
                                                      const uint8_t* __restrict b, double da,
                                                      double db, int32_t n) {
  const __m512d wa = _mm512_set1_pd(da), wb = _mm512_set1_pd(db);
  int32_t x = 0;
  for (; x + 16 <= n; x += 16) {
    const __m512i av =
        _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x)));
    const __m512i bv =
        _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x)));
    const __m256i lo = GrowOctet8(_mm512_castsi512_si256(av), _mm512_castsi512_si256(bv), wa, wb);
    const __m256i hi =
        GrowOctet8(_mm512_extracti64x4_epi64(av, 1), _mm512_extracti64x4_epi64(bv, 1), wa, wb);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x),
                     _mm512_cvtepi32_epi8(_mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1)));
  }
  for (; x < n; ++x) {
    const int v = static_cast<int>(da * a[x] + db * b[x] + 0.5);
    dst[x] = static_cast<uint8_t>(v > 255 ? 255 : v);
  }
}

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// YGrowRow8 sixteen pixels at a time with AVX2: the same products, sums,
// truncation and low byte, four doubles to a vector. A weight is a float
// and a sample has 8 bits, so a product needs 32 bits and is exact in a
// double: a fused multiply-add of the second product onto the first
// rounds once where the product and the sum did, and gives the same sum.
__attribute__((target("avx2,fma"))) void YGrowRow8Avx2(uint8_t* __restrict dst,
                                                   const uint8_t* __restrict a,
                                                   const uint8_t* __restrict b, double da,
                                                   double db, int32_t n) {
  const __m256d wa = _mm256_set1_pd(da), wb = _mm256_set1_pd(db), half = _mm256_set1_pd(0.5);
  const __m128i top = _mm_set1_epi32(255);
  int32_t x = 0;
  for (; x + 16 <= n; x += 16) {
    __m128i av = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
    __m128i bv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
    __m128i q[4];
    for (int i = 0; i < 4; ++i) {
      const __m256d sum =
          _mm256_add_pd(_mm256_fmadd_pd(wb, _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(bv)),
                                        _mm256_mul_pd(wa, _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(av)))),
                        half);
      q[i] = _mm_and_si128(_mm_min_epi32(_mm256_cvttpd_epi32(sum), top), top);
      av = _mm_srli_si128(av, 4);
      bv = _mm_srli_si128(bv, 4);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x),
                     _mm_packus_epi16(_mm_packus_epi32(q[0], q[1]), _mm_packus_epi32(q[2], q[3])));
  }
  YGrowRow8(dst + x, a + x, b + x, da, db, n - x);
}

bool HasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f") != 0;
  return has;
}
// AVX2 and the fused multiply-add, which the AVX2 forms use together.
bool HasAvx2Fma() {
  static const bool has = __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
  return has;
}
#endif

template <class T>
void YGrow(T* __restrict dst, const T* a, const T* b, float wa, float wb, int32_t n) {
  if (a == b || wa >= 1.0f) {
    std::memmove(dst, a, sizeof(T) * n);
    return;
  }
  const double da = wa, db = wb;
  if constexpr (std::is_same_v<T, uint8_t>) {
#if defined(TARVO_GROW_WIDE)
    if (HasAvx512())
      return YGrowRow8Wide(dst, a, b, da, db, n);
    if (HasAvx2Fma())
      return YGrowRow8Avx2(dst, a, b, da, db, n);
#endif
    YGrowRow8(dst, a, b, da, db, n);
  } else {
    for (int32_t x = 0; x < n; ++x)
      dst[x] = Sample<T>::Store(da * Sample<T>::D(a[x]) + db * Sample<T>::D(b[x]));
  }
}

// The 8-bit steps of YShrink: the same sums, products and rounding.
TARVO_WIDE_VECTORS
void YAddRow8(double* __restrict acc, const uint8_t* __restrict src, int32_t n) {
  for (int32_t x = 0; x < n; ++x)
    acc[x] += src[x];
}
TARVO_WIDE_VECTORS
void YAddWeightedRow8(double* __restrict acc, const uint8_t* __restrict src, double w, int32_t n) {
  for (int32_t x = 0; x < n; ++x)
    acc[x] += w * src[x];
}
TARVO_WIDE_VECTORS
void YEmitRow8(uint8_t* __restrict dst, const double* __restrict acc, double d, int32_t n) {
  for (int32_t x = 0; x < n; ++x) {
    const int v = static_cast<int>(d * acc[x] + 0.5);
    dst[x] = static_cast<uint8_t>(v > 255 ? 255 : v);
  }
}

template <class T>
void YShrink(T* dst, const T* src, double* acc, float weight, float norm, int32_t n, bool reset,
             bool emit) {
  if (reset)
    std::fill_n(acc, n, 0.0);
  if constexpr (std::is_same_v<T, uint8_t>) {
    if (weight > 0) {
      if (weight >= 1.0f)
        YAddRow8(acc, src, n);
      else
        YAddWeightedRow8(acc, src, weight, n);
    }
    if (emit)
      YEmitRow8(dst, acc, norm, n);
    return;
  }
  if (weight > 0) {
    if (weight >= 1.0f) {
      for (int32_t x = 0; x < n; ++x)
        acc[x] += Sample<T>::D(src[x]);
    } else {
      const double w = weight;
      for (int32_t x = 0; x < n; ++x)
        acc[x] += w * Sample<T>::D(src[x]);
    }
  }
  if (emit) {
    const double d = norm;
    for (int32_t x = 0; x < n; ++x)
      dst[x] = Sample<T>::Store(d * acc[x]);
  }
}

// Plane kernels.

// Asks the caches for the bytes from address at on (a row that is read soon).
inline void PrefetchBytes(uintptr_t at, int64_t bytes) {
  for (int64_t b = 0; b < bytes; b += 64)
    __builtin_prefetch(reinterpret_cast<const void*>(at + static_cast<uintptr_t>(b)));
}

template <class T> T* DstRow(const CPixels& p, int32_t i, int32_t r) {
  return reinterpret_cast<T*>(p.planes[i] + static_cast<int64_t>(r) * p.rowBytes);
}
template <class T> const T* SrcRow(const CPixels& p, int32_t i, int32_t r) {
  return reinterpret_cast<const T*>(p.planes[i] + static_cast<int64_t>(r) * p.rowBytes);
}

enum class XMode { kCopy, kGrow, kShrink };

#if defined(TARVO_GROW_WIDE)
// Bytes 0xFF then 0: the 32 bytes from kLowBytes + 32 - c keep the first c.
alignas(64) const uint8_t kLowBytes[64] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The middle run (samples 1 to sp - 1) of the pixel at s with span sp, by
// one 32-byte load and a mask: four partial sums, one per 64-bit lane, each
// below 2^13.
__attribute__((target("avx2"))) inline __m256i MiddleSums8(const uint8_t* s, int32_t sp,
                                                           __m256i notFirst) {
  const __m256i keep = _mm256_and_si256(
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLowBytes + 32 - sp)), notFirst);
  return _mm256_sad_epu8(
      _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)), keep),
      _mm256_setzero_si256());
}

// The integer parts of pixels k0 to n whose first sample and the 31 after it
// lie in the row and whose runs end within them: one 32-byte load each, the
// middle run kept by a mask from its span (empty for a span of 0 or 1).
// Each pixel also asks for its bytes `ahead` further on (the next row), so
// the requests spread over the row instead of queueing at its start.
__attribute__((target("avx2"))) void ShrinkParts8Avx2(const uint8_t* src, const int32_t* offset,
                                                      const int32_t* span, int32_t* f, int32_t* l,
                                                      double* m, int32_t k0, int32_t n,
                                                      int64_t ahead) {
  const __m256i notFirst = _mm256_set_epi64x(-1, -1, -1, ~int64_t{0xFF});
  for (int32_t k = k0; k < n; ++k) {
    const uint8_t* s = src + offset[k];
    const int32_t sp = span[k];
    __builtin_prefetch(s + ahead);
    f[k] = s[0];
    l[k] = s[sp];
    const __m256i sad = MiddleSums8(s, sp, notFirst);
    __m128i h = _mm_add_epi64(_mm256_castsi256_si128(sad), _mm256_extracti128_si256(sad, 1));
    h = _mm_add_epi64(h, _mm_unpackhi_epi64(h, h));
    m[k] = static_cast<double>(_mm_cvtsi128_si32(h));
  }
}

// ShrinkParts8Avx2 and ShrinkSums8 together, four pixels a step (k0 to n,
// a multiple of four apart): the four pixels' partial sums share one vector
// in 16-bit fields (a run sums to at most 31 x 255), and the weighted sums
// are ShrinkSums8's products and additions, term for term, four doubles to
// a vector. Each step asks for the bytes `ahead` of its first pixel only:
// more requests measured slower.
__attribute__((target("avx2"))) void ShrinkQuads8Avx2(uint8_t* dst, const uint8_t* src,
                                                      const int32_t* offset, const int32_t* span,
                                                      const double* fw, const double* lw, double d,
                                                      int32_t k0, int32_t n, int64_t ahead) {
  const __m256i notFirst = _mm256_set_epi64x(-1, -1, -1, ~int64_t{0xFF});
  const __m256d dv = _mm256_set1_pd(d), half = _mm256_set1_pd(0.5);
  const __m128i top = _mm_set1_epi32(255);
  for (int32_t k = k0; k < n; k += 4) {
    const uint8_t* s0 = src + offset[k];
    const uint8_t* s1 = src + offset[k + 1];
    const uint8_t* s2 = src + offset[k + 2];
    const uint8_t* s3 = src + offset[k + 3];
    const int32_t p0 = span[k], p1 = span[k + 1], p2 = span[k + 2], p3 = span[k + 3];
    __builtin_prefetch(s0 + ahead);
    __m256i all = MiddleSums8(s0, p0, notFirst);
    all = _mm256_add_epi64(all, _mm256_slli_epi64(MiddleSums8(s1, p1, notFirst), 16));
    all = _mm256_add_epi64(all, _mm256_slli_epi64(MiddleSums8(s2, p2, notFirst), 32));
    all = _mm256_add_epi64(all, _mm256_slli_epi64(MiddleSums8(s3, p3, notFirst), 48));
    __m128i h = _mm_add_epi64(_mm256_castsi256_si128(all), _mm256_extracti128_si256(all, 1));
    h = _mm_add_epi64(h, _mm_unpackhi_epi64(h, h));
    const __m256d m = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(h));
    const __m256d f = _mm256_cvtepi32_pd(_mm_setr_epi32(s0[0], s1[0], s2[0], s3[0]));
    const __m256d l = _mm256_cvtepi32_pd(_mm_setr_epi32(s0[p0], s1[p1], s2[p2], s3[p3]));
    const __m256d sum =
        _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(fw + k), f),
                      _mm256_add_pd(m, _mm256_mul_pd(_mm256_loadu_pd(lw + k), l)));
    const __m128i v =
        _mm_min_epi32(_mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(dv, sum), half)), top);
    const __m128i b = _mm_packus_epi16(_mm_packus_epi32(v, v), v);
    const int32_t word = _mm_cvtsi128_si32(b);
    std::memcpy(dst + k, &word, 4);
  }
}
#endif

// Shrinks an 8-bit row in two passes: first the exact integer parts of
// every destination pixel (end samples and middle sums), then the weighted
// double arithmetic over all of them at once, which vectorises. The
// arithmetic is that of XShrinkP, term for term.
struct ShrinkRow8 {
  std::vector<double> firstWeight, lastWeight;
  std::vector<int32_t> offset, span;
  std::vector<int32_t> first, last;
  std::vector<double> middle; // exact: integer sums below 2^53
#if defined(__SSE2__)
  // Per pixel, the masks of its middle run in the two 16-byte blocks after
  // its first sample (indices into kByteMasks); pixels from `fastEnd` on, or
  // with longer runs, sum with SumBytes.
  std::vector<uint8_t> mask1, mask2;
  int32_t fastEnd = 0;
#endif
#if defined(TARVO_GROW_WIDE)
  // Pixels before `wideEnd` go in ShrinkParts8Avx2.
  int32_t wideEnd = 0;
#endif

  void Prepare(const std::vector<ScaleKernelsPrepared>& p) {
    const std::size_t n = p.size();
    firstWeight.resize(n);
    lastWeight.resize(n);
    offset.resize(n);
    span.resize(n);
    first.resize(n);
    last.resize(n);
    middle.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
      firstWeight[k] = p[k].firstWeight;
      lastWeight[k] = p[k].span > 0 ? p[k].lastWeight : 0.0;
      offset[k] = p[k].offset;
      span[k] = p[k].span;
    }
#if defined(__SSE2__)
    mask1.resize(n);
    mask2.resize(n);
    // Bytes the row holds: those the last pixel reads.
    const int64_t size = n > 0 ? int64_t{offset[n - 1]} + span[n - 1] + 1 : 0;
    fastEnd = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const int32_t count = span[k] > 0 ? span[k] - 1 : 0;
      if (count > 32 || int64_t{offset[k]} + 33 > size)
        break;
      mask1[k] = static_cast<uint8_t>(std::min(count, 16));
      mask2[k] = static_cast<uint8_t>(std::max(count - 16, 0));
      fastEnd = static_cast<int32_t>(k + 1);
    }
#endif
#if defined(TARVO_GROW_WIDE)
    wideEnd = 0;
    for (std::size_t k = 0; k < n; ++k) {
      if (span[k] > 32 || int64_t{offset[k]} + 32 > size)
        break;
      wideEnd = static_cast<int32_t>(k + 1);
    }
#endif
  }

  /// Whether Run asks for the row `ahead` bytes on while it works (for all
  /// but at most its last two pixels).
  bool PrefetchesAhead() const {
#if defined(TARVO_GROW_WIDE)
    return HasAvx2Fma() && wideEnd > 0 && std::size_t(wideEnd) + 2 >= offset.size();
#else
    return false;
#endif
  }

  void Run(uint8_t* dst, const uint8_t* src, float norm, int32_t n, int64_t ahead = 0) {
    if (n <= 0)
      return;
    const uint8_t* end = src + offset[n - 1] + span[n - 1] + 1;
    int32_t* f = first.data();
    int32_t* l = last.data();
    double* m = middle.data();
    int32_t k = 0, k0 = 0;
#if defined(TARVO_GROW_WIDE)
    if (HasAvx2Fma()) {
      k = std::min(wideEnd, n) & ~3;
      ShrinkQuads8Avx2(dst, src, offset.data(), span.data(), firstWeight.data(), lastWeight.data(),
                       norm, 0, k, ahead);
      k0 = k;
      k = std::min(wideEnd, n);
      ShrinkParts8Avx2(src, offset.data(), span.data(), f, l, m, k0, k, ahead);
    }
#endif
#if defined(__SSE2__)
    // A pixel's run of at most 32 middle samples: two masked blocks, no
    // branches. A pixel without middle samples has empty masks, and its last
    // weight 0 leaves its last sample out.
    const __m128i zero = _mm_setzero_si128();
    for (const int32_t fast = std::min(fastEnd, n); k < fast; ++k) {
      const uint8_t* s = src + offset[k];
      f[k] = s[0];
      l[k] = s[span[k]];
      const __m128i a =
          _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 1)),
                        _mm_load_si128(reinterpret_cast<const __m128i*>(kByteMasks.m[mask1[k]])));
      const __m128i b =
          _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 17)),
                        _mm_load_si128(reinterpret_cast<const __m128i*>(kByteMasks.m[mask2[k]])));
      const __m128i sums = _mm_add_epi64(_mm_sad_epu8(a, zero), _mm_sad_epu8(b, zero));
      m[k] = static_cast<double>(_mm_cvtsi128_si64(sums) +
                                 _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    for (; k < n; ++k) {
      const uint8_t* s = src + offset[k];
      const int32_t sp = span[k];
      f[k] = s[0];
      l[k] = sp > 0 ? s[sp] : 0;
      m[k] = sp > 0 ? static_cast<double>(SumBytes(s + 1, sp - 1, end)) : 0.0;
    }
    ShrinkSums8(dst + k0, firstWeight.data() + k0, f + k0, m + k0, lastWeight.data() + k0, l + k0,
                norm, n - k0);
  }
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TARVO_GROW_BLOCKS 1
// Four of GrowSums8's pixels from the low four bytes of a and b; the
// second product is fused onto the first, exact as in YGrowRow8Avx2.
__attribute__((target("avx2,fma"))) inline __m128i GrowQuad8(__m128i a, __m128i b, const double* fw,
                                                             const double* lw) {
  const __m256d ad = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(a));
  const __m256d bd = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(b));
  const __m256d sum = _mm256_add_pd(
      _mm256_fmadd_pd(_mm256_loadu_pd(lw), bd, _mm256_mul_pd(_mm256_loadu_pd(fw), ad)),
      _mm256_set1_pd(0.5));
  return _mm_min_epi32(_mm256_cvttpd_epi32(sum), _mm_set1_epi32(255));
}

// Sixteen grown pixels whose two neighbours lie in the sixteen bytes from
// src: both picked by a byte shuffle, then GrowSums8's arithmetic, term for
// term, four doubles at a time.
__attribute__((target("avx2,fma"))) void GrowBlock8(uint8_t* dst, const uint8_t* src,
                                                const uint8_t* pickA, const uint8_t* pickB,
                                                const double* fw, const double* lw) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
  const __m128i a = _mm_shuffle_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pickA)));
  const __m128i b = _mm_shuffle_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pickB)));
  const __m128i q0 = GrowQuad8(a, b, fw, lw);
  const __m128i q1 = GrowQuad8(_mm_srli_si128(a, 4), _mm_srli_si128(b, 4), fw + 4, lw + 4);
  const __m128i q2 = GrowQuad8(_mm_srli_si128(a, 8), _mm_srli_si128(b, 8), fw + 8, lw + 8);
  const __m128i q3 = GrowQuad8(_mm_srli_si128(a, 12), _mm_srli_si128(b, 12), fw + 12, lw + 12);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                   _mm_packus_epi16(_mm_packus_epi32(q0, q1), _mm_packus_epi32(q2, q3)));
}
#endif

// Grows an 8-bit row in two passes: gather both neighbours, then the
// weighted sums over all destination pixels at once. A pixel made from one
// source pixel gets weights 1 and 0 on that pixel, which copies it exactly,
// as XGrowP does. Where the processor runs AVX2, runs of sixteen pixels whose
// neighbours lie within sixteen source bytes go in one step each.
struct GrowRow8 {
  std::vector<double> firstWeight, lastWeight;
  std::vector<int32_t> offset, next;
  std::vector<int32_t> a, b;
  std::vector<uint8_t> single;
  // Per block of sixteen pixels from the first: where its sixteen source
  // bytes start (at its first pixel, or ending with the row's last byte) and
  // the shuffles that pick each pixel's neighbours from them.
  std::vector<int32_t> blockBase;
  std::vector<uint8_t> pickA, pickB;
  int32_t blocks = 0;

  void Prepare(const std::vector<ScaleKernelsPrepared>& p) {
    const std::size_t n = p.size();
    firstWeight.resize(n);
    lastWeight.resize(n);
    offset.resize(n);
    next.resize(n);
    a.resize(n);
    b.resize(n);
    single.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
      single[k] = p[k].span > 0 ? 0 : 1;
      firstWeight[k] = single[k] ? 1.0 : p[k].firstWeight;
      lastWeight[k] = single[k] ? 0.0 : p[k].lastWeight;
      offset[k] = p[k].offset;
      next[k] = p[k].offset + (single[k] ? 0 : 1);
    }
    blocks = 0;
#if defined(TARVO_GROW_BLOCKS)
    // Bytes the row holds: up to the furthest neighbour.
    int32_t size = 0;
    for (std::size_t k = 0; k < n; ++k)
      size = std::max(size, next[k] + 1);
    blockBase.resize(n / 16);
    pickA.resize(n);
    pickB.resize(n);
    for (std::size_t k0 = 0; k0 + 16 <= n && size >= 16; k0 += 16) {
      const int32_t base = std::min(offset[k0], size - 16);
      bool fits = true;
      for (std::size_t k = k0; fits && k < k0 + 16; ++k)
        fits = offset[k] >= base && next[k] - base < 16;
      if (!fits)
        break;
      blockBase[k0 / 16] = base;
      for (std::size_t k = k0; k < k0 + 16; ++k) {
        pickA[k] = static_cast<uint8_t>(offset[k] - base);
        pickB[k] = static_cast<uint8_t>(next[k] - base);
      }
      ++blocks;
    }
#endif
  }

  void Run(uint8_t* dst, const uint8_t* src, int32_t n) {
    int32_t k = 0;
#if defined(TARVO_GROW_BLOCKS)
    if (HasAvx2Fma())
      for (const int32_t fast = std::min(blocks * 16, n & ~15); k < fast; k += 16)
        GrowBlock8(dst + k, src + blockBase[k / 16], pickA.data() + k, pickB.data() + k,
                   firstWeight.data() + k, lastWeight.data() + k);
#endif
    int32_t* pa = a.data();
    int32_t* pb = b.data();
    for (int32_t j = k; j < n; ++j) {
      pa[j] = src[offset[j]];
      pb[j] = src[next[j]];
    }
    GrowSums8(dst + k, firstWeight.data() + k, pa + k, lastWeight.data() + k, pb + k, n - k);
  }
};

template <class T> struct XPass {
  XPass(XMode m, const FScaleHint* h, float n, int32_t width) : mode(m), norm(n) {
    if (m != XMode::kCopy)
      Prepare(h, width, prepared);
    if constexpr (std::is_same_v<T, uint8_t>) {
      if (m == XMode::kShrink)
        shrink8.Prepare(prepared);
      else if (m == XMode::kGrow)
        grow8.Prepare(prepared);
    }
  }
  /// Bytes of a source row the pass reads.
  int64_t ReadBytes(int32_t width) const {
    if (mode == XMode::kCopy || prepared.empty())
      return int64_t{width} * static_cast<int64_t>(sizeof(T));
    return (int64_t{prepared.back().offset} + prepared.back().span + 1) *
           static_cast<int64_t>(sizeof(T));
  }
  XMode mode;
  float norm;
  std::vector<ScaleKernelsPrepared> prepared;
  mutable ShrinkRow8 shrink8;
  mutable GrowRow8 grow8;
  /// Whether the pass itself asks for the bytes it is given `ahead`.
  bool PrefetchesAhead() const {
    if constexpr (std::is_same_v<T, uint8_t>)
      return mode == XMode::kShrink && shrink8.PrefetchesAhead();
    return false;
  }
  void operator()(T* dst, const T* src, int32_t n, int64_t ahead = 0) const {
    switch (mode) {
    case XMode::kCopy: std::memcpy(dst, src, sizeof(T) * n); break;
    case XMode::kGrow:
      if constexpr (std::is_same_v<T, uint8_t>)
        grow8.Run(dst, src, n);
      else
        XGrowP(dst, src, prepared.data(), n);
      break;
    case XMode::kShrink:
      if constexpr (std::is_same_v<T, uint8_t>)
        shrink8.Run(dst, src, norm, n, ahead);
      else
        XShrinkP(dst, src, prepared.data(), norm, n);
      break;
    }
  }
};

template <class T> void YCopy(CPixels& dst, const CPixels& src, const XPass<T>& x) {
  for (int32_t i = 0; i < dst.planeCount; ++i)
    for (int32_t r = 0; r < dst.height; ++r)
      x(DstRow<T>(dst, i, r), SrcRow<T>(src, i, r), dst.width);
}

template <class T>
void YGrowPlanes(CPixels& dst, const CPixels& src, T* row1, T* row2, const FScaleHint* yh,
                 const XPass<T>& x) {
  const int32_t base = yh[0].firstIndex;
  const int32_t w = dst.width;
  for (int32_t i = 0; i < dst.planeCount; ++i) {
    if (x.mode == XMode::kCopy) {
      for (int32_t r = 0; r < dst.height; ++r) {
        const FScaleHint& h = yh[r];
        const T* a = SrcRow<T>(src, i, h.firstIndex - base);
        const T* b = h.firstIndex < h.lastIndex ? SrcRow<T>(src, i, h.lastIndex - base) : a;
        YGrow(DstRow<T>(dst, i, r), a, b, h.firstWeight, h.lastWeight, w);
      }
      continue;
    }
    T* rows[2] = {row1, row2};
    int32_t held[2] = {INT_MIN, INT_MIN};
    auto get = [&](int32_t y, int32_t keep) -> const T* {
      for (int j = 0; j < 2; ++j)
        if (held[j] == y)
          return rows[j];
      const int j = held[0] == keep ? 1 : 0;
      x(rows[j], SrcRow<T>(src, i, y - base), w);
      held[j] = y;
      return rows[j];
    };
    for (int32_t r = 0; r < dst.height; ++r) {
      const FScaleHint& h = yh[r];
      const T* a = get(h.firstIndex, INT_MIN);
      const T* b = h.firstIndex < h.lastIndex ? get(h.lastIndex, h.firstIndex) : a;
      YGrow(DstRow<T>(dst, i, r), a, b, h.firstWeight, h.lastWeight, w);
    }
  }
}

template <class T>
void YShrinkPlanes(CPixels& dst, const CPixels& src, T* row, double* acc, const FScaleHint* yh,
                   float ynorm, const XPass<T>& x) {
  const int32_t base = yh[0].firstIndex;
  const int32_t w = dst.width;
  const int64_t readBytes = x.ReadBytes(w);
  const bool spread = x.PrefetchesAhead();
  for (int32_t i = 0; i < dst.planeCount; ++i) {
    const int32_t lastRow = yh[dst.height - 1].lastIndex;
    // A source row split between two destination rows ends the one and
    // starts the next: its shrunk row is kept for the second.
    int32_t shrunk = INT_MIN;
    auto source = [&](int32_t y) -> const T* {
      if (x.mode != XMode::kCopy && y == shrunk)
        return row;
      const T* s = SrcRow<T>(src, i, y - base);
      // The next row's part is asked for while this one is worked on: the
      // parts are narrower than the rows, too short for the hardware alone.
      // A pass that asks for it pixel by pixel is told where it lies.
      const int64_t ahead = y < lastRow ? src.rowBytes : 0;
      if (ahead != 0 && !spread)
        PrefetchBytes(reinterpret_cast<uintptr_t>(s) + static_cast<uintptr_t>(ahead), readBytes);
      if (x.mode == XMode::kCopy)
        return s;
      x(row, s, w, ahead);
      shrunk = y;
      return row;
    };
    for (int32_t r = 0; r < dst.height; ++r) {
      const FScaleHint& h = yh[r];
      T* d = DstRow<T>(dst, i, r);
      if (h.firstIndex >= h.lastIndex) {
        YShrink(d, source(h.firstIndex), acc, h.firstWeight, ynorm, w, true, true);
        continue;
      }
      YShrink(d, source(h.firstIndex), acc, h.firstWeight, ynorm, w, true, false);
      for (int32_t y = h.firstIndex + 1; y < h.lastIndex; ++y)
        YShrink(d, source(y), acc, 1.0f, ynorm, w, false, false);
      YShrink(d, source(h.lastIndex), acc, h.lastWeight, ynorm, w, false, true);
    }
  }
}

} // namespace

void FCalcIntScaleHints(FScaleHints& hints, int32_t count, int32_t size, int32_t start) {
  hints.Allocate(count > 0 ? static_cast<unsigned long>(count) : 0);
  for (int32_t i = 0; i < count; ++i) {
    const double pos =
        count > 1 ? static_cast<double>(i) * (size - 1) / static_cast<double>(count - 1) : 0.0;
    const int32_t j = static_cast<int32_t>(pos);
    const float f = static_cast<float>(pos - j);
    FScaleHint& h = hints[i];
    if (f > 0 && f < 1) {
      h = {1 - f, f, start + j, start + j + 1};
    } else if (f >= 1) {
      h = {1, 0, start + j + 1, start + j + 1};
    } else {
      h = {1, 0, start + j, start + j};
    }
  }
}

float FCalcAveScaleHints(FScaleHints& hints, int32_t count, int32_t size, int32_t start) {
  hints.Allocate(count > 0 ? static_cast<unsigned long>(count) : 0);
  const double norm = static_cast<double>(count) / size;
  int32_t k = start;
  double carry = 0, previous = 0;
  float rest = 0;
  for (int32_t i = 1; i <= count; ++i) {
    FScaleHint& h = hints[i - 1];
    if (rest > 0) {
      h.firstIndex = k - 1;
      h.firstWeight = rest;
    } else {
      h.firstIndex = k;
      h.firstWeight = 1;
    }
    const double pos = static_cast<double>(i) * size / count;
    double span = pos - previous - carry;
    while (span > 1) {
      ++k;
      span -= 1;
    }
    carry = 1 - span;
    const float l = static_cast<float>(span);
    if (l > 0) {
      h.lastIndex = k;
      h.lastWeight = l;
    } else {
      h.lastIndex = k - 1;
      h.lastWeight = 1;
    }
    rest = 1 - l;
    ++k;
    previous = pos;
  }
  return static_cast<float>(norm);
}

void Scale_XGrow_8(uint8_t* d, const uint8_t* s, const FScaleHint* h, int32_t n) {
  XGrow(d, s, h, n);
}
void Scale_XGrow_16(uint16_t* d, const uint16_t* s, const FScaleHint* h, int32_t n) {
  XGrow(d, s, h, n);
}
void Scale_XShrink_8(uint8_t* d, const uint8_t* s, const FScaleHint* h, float norm, int32_t n) {
  XShrink(d, s, h, norm, n);
}
void Scale_XShrink_16(uint16_t* d, const uint16_t* s, const FScaleHint* h, float norm, int32_t n) {
  XShrink(d, s, h, norm, n);
}
void Scale_YGrow_8(uint8_t* d, const uint8_t* a, const uint8_t* b, float wa, float wb, int32_t n) {
  YGrow(d, a, b, wa, wb, n);
}
void Scale_YGrow_16(uint16_t* d, const uint16_t* a, const uint16_t* b, float wa, float wb,
                    int32_t n) {
  YGrow(d, a, b, wa, wb, n);
}
void Scale_YShrink_8(uint8_t* d, const uint8_t* s, double* acc, float w, float norm, int32_t n,
                     bool reset, bool emit) {
  YShrink(d, s, acc, w, norm, n, reset, emit);
}
void Scale_YShrink_16(uint16_t* d, const uint16_t* s, double* acc, float w, float norm, int32_t n,
                      bool reset, bool emit) {
  YShrink(d, s, acc, w, norm, n, reset, emit);
}
void Scale_YShrink_F32(float* d, const float* s, double* acc, float w, float norm, int32_t n,
                       bool reset, bool emit) {
  YShrink(d, s, acc, w, norm, n, reset, emit);
}

#define TARVO_SCALE_PLANE_KERNELS(S, T)                                                            \
  void Scale_YCopy_XCopy##S(CPixels& dst, const CPixels& src) {                                    \
    YCopy<T>(dst, src, XPass<T>(XMode::kCopy, nullptr, 1, dst.width));                             \
  }                                                                                                \
  void Scale_YCopy_XGrow##S(CPixels& dst, const CPixels& src, const FScaleHint* xh) {              \
    YCopy<T>(dst, src, XPass<T>(XMode::kGrow, xh, 1, dst.width));                                  \
  }                                                                                                \
  void Scale_YCopy_XShrink##S(CPixels& dst, const CPixels& src, const FScaleHint* xh,              \
                              float xnorm) {                                                       \
    YCopy<T>(dst, src, XPass<T>(XMode::kShrink, xh, xnorm, dst.width));                            \
  }                                                                                                \
  void Scale_YGrow_XCopy##S(CPixels& dst, const CPixels& src, const FScaleHint* yh) {              \
    YGrowPlanes<T>(dst, src, nullptr, nullptr, yh, XPass<T>(XMode::kCopy, nullptr, 1, dst.width)); \
  }                                                                                                \
  void Scale_YGrow_XGrow##S(CPixels& dst, const CPixels& src, T* row1, T* row2,                    \
                            const FScaleHint* xh, const FScaleHint* yh) {                          \
    YGrowPlanes<T>(dst, src, row1, row2, yh, XPass<T>(XMode::kGrow, xh, 1, dst.width));            \
  }                                                                                                \
  void Scale_YGrow_XShrink##S(CPixels& dst, const CPixels& src, T* row1, T* row2,                  \
                              const FScaleHint* xh, const FScaleHint* yh, float xnorm) {           \
    YGrowPlanes<T>(dst, src, row1, row2, yh, XPass<T>(XMode::kShrink, xh, xnorm, dst.width));      \
  }                                                                                                \
  void Scale_YShrink_XCopy##S(CPixels& dst, const CPixels& src, double* acc, const FScaleHint* yh, \
                              float ynorm) {                                                       \
    YShrinkPlanes<T>(dst, src, nullptr, acc, yh, ynorm,                                            \
                     XPass<T>(XMode::kCopy, nullptr, 1, dst.width));                               \
  }                                                                                                \
  void Scale_YShrink_XGrow##S(CPixels& dst, const CPixels& src, T* row, double* acc,               \
                              const FScaleHint* xh, const FScaleHint* yh, float ynorm) {           \
    YShrinkPlanes<T>(dst, src, row, acc, yh, ynorm, XPass<T>(XMode::kGrow, xh, 1, dst.width));     \
  }                                                                                                \
  void Scale_YShrink_XShrink##S(CPixels& dst, const CPixels& src, T* row, double* acc,             \
                                const FScaleHint* xh, const FScaleHint* yh, float xnorm,           \
                                float ynorm) {                                                     \
    YShrinkPlanes<T>(dst, src, row, acc, yh, ynorm,                                                \
                     XPass<T>(XMode::kShrink, xh, xnorm, dst.width));                              \
  }
TARVO_SCALE_PLANE_KERNELS(_8, uint8_t)
TARVO_SCALE_PLANE_KERNELS(_16, uint16_t)
TARVO_SCALE_PLANE_KERNELS(_F32, float)
#undef TARVO_SCALE_PLANE_KERNELS

} // namespace Tarvo
