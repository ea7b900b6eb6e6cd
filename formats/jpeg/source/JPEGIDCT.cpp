// JPEGIDCT.cpp - dequantisation folded into a scaled (AAN) integer inverse DCT, scalar and SSE2.
//
// The scalar forms compute in 16.16 fixed point; they hold intermediate
// values in 64 bits so that coefficients and tables no real encoder writes
// cannot overflow them (for real data every value fits 32 bits). The vector
// forms keep the first pass in 32-bit lanes and the second in 16-bit lanes,
// where arithmetic wraps (only data no encoder writes comes near that).
#include "formats/jpeg/source/JPEGIDCT.h"

#include <atomic>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define DEXJPEG_SSE2 1
#endif

namespace DexJPEG::Impl {

namespace {

// sqrt(2) * cos(k * pi / 16), with 1 for k = 0.
const float kAANScale[8] = {1.0f,        1.3870399f,  1.3065630f, 1.1758755f,
                            1.0f,        0.78569496f, 0.54119611f, 0.27589938f};

// Constants times 512 for the scalar multiplier.
constexpr int64_t kIDCTSqrt2 = 724;    // sqrt(2)
constexpr int64_t kIDCT1082 = 554;     // 1.082392200
constexpr int64_t kIDCT1847 = 946;     // 1.847759065
constexpr int64_t kIDCT2613 = 1338;    // 2.613125930

#if DEXJPEG_SSE2
std::atomic<bool> gVectorIDCT{true};
#else
std::atomic<bool> gVectorIDCT{false};
#endif

inline int64_t Mul(int64_t x, int64_t c9) { return ((x + 256) >> 9) * c9; }

inline int16_t Clamp(int64_t v) { return int16_t(v < -1024 ? -1024 : (v > 1023 ? 1023 : v)); }

// One 8-point inverse transform, in place.
inline void Butterfly(int64_t x[8]) {
  const int64_t tmp10 = x[0] + x[4], tmp11 = x[0] - x[4];
  const int64_t tmp13 = x[2] + x[6];
  const int64_t tmp12 = Mul(x[2] - x[6], kIDCTSqrt2) - tmp13;
  const int64_t tmp0 = tmp10 + tmp13, tmp3 = tmp10 - tmp13;
  const int64_t tmp1 = tmp11 + tmp12, tmp2 = tmp11 - tmp12;
  const int64_t z13 = x[5] + x[3], z10 = x[5] - x[3];
  const int64_t z11 = x[1] + x[7], z12 = x[1] - x[7];
  const int64_t tmp7 = z11 + z13;
  const int64_t t11 = Mul(z11 - z13, kIDCTSqrt2);
  const int64_t z5 = Mul(z10 + z12, kIDCT1847);
  const int64_t t10 = Mul(z12, kIDCT1082) - z5;
  const int64_t t12 = z5 - Mul(z10, kIDCT2613);
  const int64_t tmp6 = t12 - tmp7;
  const int64_t tmp5 = t11 - tmp6;
  const int64_t tmp4 = t10 + tmp5;
  x[0] = tmp0 + tmp7;
  x[7] = tmp0 - tmp7;
  x[1] = tmp1 + tmp6;
  x[6] = tmp1 - tmp6;
  x[2] = tmp2 + tmp5;
  x[5] = tmp2 - tmp5;
  x[4] = tmp3 + tmp4;
  x[3] = tmp3 - tmp4;
}

// The reference transform with the inputs outside rows and columns
// 0..N-1 known to be zero.
template <int N>
void ScalarIDCT(const int16_t* c, const QuantTable& q, int16_t* out, uint32_t stride) {
  int64_t ws[64];
  for (int col = 0; col < 8; ++col) {
    int64_t x[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    if (col < N) {
      bool acZero = true;
      for (int r = 0; r < N; ++r) {
        x[r] = int64_t(c[8 * r + col]) * q.factors[8 * r + col];
        if (r > 0 && x[r] != 0) acZero = false;
      }
      if (acZero) {
        for (int r = 0; r < 8; ++r) ws[8 * r + col] = x[0];
        continue;
      }
      Butterfly(x);
    }
    for (int r = 0; r < 8; ++r) ws[8 * r + col] = x[r];
  }
  for (int r = 0; r < 8; ++r) {
    int64_t x[8];
    std::memcpy(x, ws + 8 * r, sizeof(x));
    bool acZero = true;
    for (int k = 1; k < 8; ++k) acZero = acZero && x[k] == 0;
    int16_t* o = out + uint64_t(r) * stride;
    if (acZero) {
      const int16_t v = Clamp((x[0] + 0x7FFF) >> 16);
      for (int k = 0; k < 8; ++k) o[k] = v;
      continue;
    }
    Butterfly(x);
    for (int k = 0; k < 8; ++k) o[k] = Clamp((x[k] + 0x7FFF) >> 16);
  }
}

void DCFill(const int16_t* c, const QuantTable& q, int16_t* out, uint32_t stride) {
  const int16_t v = DCSample(c[0], q);
#if DEXJPEG_SSE2
  const __m128i fill = _mm_set1_epi16(v);
  for (int r = 0; r < 8; ++r) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + uint64_t(r) * stride), fill);
#else
  for (int r = 0; r < 8; ++r) {
    for (int k = 0; k < 8; ++k) out[uint64_t(r) * stride + k] = v;
  }
#endif
}

#if DEXJPEG_SSE2

// x * c9 in 32-bit lanes, low 32 bits, for 0 <= c9 < 32768: the 16-bit
// halves of each lane are multiplied apart (the low half unsigned) and the
// partial products summed, which is exact modulo 2^32.
inline __m128i MulC32(__m128i x, int32_t c9) {
  const __m128i y = _mm_srai_epi32(_mm_add_epi32(x, _mm_set1_epi32(256)), 9);
  const __m128i c = _mm_set1_epi16(int16_t(c9));
  return _mm_add_epi32(_mm_mullo_epi16(y, c), _mm_slli_epi32(_mm_mulhi_epu16(y, c), 16));
}

// First pass on four columns, 32-bit lanes.
inline void Butterfly32(__m128i x[8]) {
  const __m128i tmp10 = _mm_add_epi32(x[0], x[4]), tmp11 = _mm_sub_epi32(x[0], x[4]);
  const __m128i tmp13 = _mm_add_epi32(x[2], x[6]);
  const __m128i tmp12 = _mm_sub_epi32(MulC32(_mm_sub_epi32(x[2], x[6]), 724), tmp13);
  const __m128i tmp0 = _mm_add_epi32(tmp10, tmp13), tmp3 = _mm_sub_epi32(tmp10, tmp13);
  const __m128i tmp1 = _mm_add_epi32(tmp11, tmp12), tmp2 = _mm_sub_epi32(tmp11, tmp12);
  const __m128i z13 = _mm_add_epi32(x[5], x[3]), z10 = _mm_sub_epi32(x[5], x[3]);
  const __m128i z11 = _mm_add_epi32(x[1], x[7]), z12 = _mm_sub_epi32(x[1], x[7]);
  const __m128i tmp7 = _mm_add_epi32(z11, z13);
  const __m128i t11 = MulC32(_mm_sub_epi32(z11, z13), 724);
  const __m128i z5 = MulC32(_mm_add_epi32(z10, z12), 946);
  const __m128i t10 = _mm_sub_epi32(MulC32(z12, 554), z5);
  const __m128i t12 = _mm_sub_epi32(z5, MulC32(z10, 1338));
  const __m128i tmp6 = _mm_sub_epi32(t12, tmp7);
  const __m128i tmp5 = _mm_sub_epi32(t11, tmp6);
  const __m128i tmp4 = _mm_add_epi32(t10, tmp5);
  x[0] = _mm_add_epi32(tmp0, tmp7);
  x[7] = _mm_sub_epi32(tmp0, tmp7);
  x[1] = _mm_add_epi32(tmp1, tmp6);
  x[6] = _mm_sub_epi32(tmp1, tmp6);
  x[2] = _mm_add_epi32(tmp2, tmp5);
  x[5] = _mm_sub_epi32(tmp2, tmp5);
  x[4] = _mm_add_epi32(tmp3, tmp4);
  x[3] = _mm_sub_epi32(tmp3, tmp4);
}

// x * (n + f / 65536) on the magnitude, truncated toward zero, 16-bit lanes.
template <int N, int F>
inline __m128i MulC16(__m128i x) {
  const __m128i sign = _mm_srai_epi16(x, 15);
  const __m128i magnitude = _mm_sub_epi16(_mm_xor_si128(x, sign), sign);
  __m128i v = _mm_mulhi_epu16(magnitude, _mm_set1_epi16(int16_t(F)));
  v = _mm_add_epi16(v, magnitude);
  if constexpr (N == 2) v = _mm_add_epi16(v, magnitude);
  return _mm_sub_epi16(_mm_xor_si128(v, sign), sign);
}

// Second pass on eight rows at once, 16-bit lanes.
inline void Butterfly16(__m128i x[8]) {
  const __m128i tmp10 = _mm_add_epi16(x[0], x[4]), tmp11 = _mm_sub_epi16(x[0], x[4]);
  const __m128i tmp13 = _mm_add_epi16(x[2], x[6]);
  const __m128i tmp12 = _mm_sub_epi16(MulC16<1, 27146>(_mm_sub_epi16(x[2], x[6])), tmp13);
  const __m128i tmp0 = _mm_add_epi16(tmp10, tmp13), tmp3 = _mm_sub_epi16(tmp10, tmp13);
  const __m128i tmp1 = _mm_add_epi16(tmp11, tmp12), tmp2 = _mm_sub_epi16(tmp11, tmp12);
  const __m128i z13 = _mm_add_epi16(x[5], x[3]), z10 = _mm_sub_epi16(x[5], x[3]);
  const __m128i z11 = _mm_add_epi16(x[1], x[7]), z12 = _mm_sub_epi16(x[1], x[7]);
  const __m128i tmp7 = _mm_add_epi16(z11, z13);
  const __m128i t11 = MulC16<1, 27146>(_mm_sub_epi16(z11, z13));
  const __m128i z5 = MulC16<1, 55559>(_mm_add_epi16(z10, z12));
  const __m128i t10 = _mm_sub_epi16(MulC16<1, 5400>(z12), z5);
  const __m128i t12 = _mm_sub_epi16(z5, MulC16<2, 40182>(z10));
  const __m128i tmp6 = _mm_sub_epi16(t12, tmp7);
  const __m128i tmp5 = _mm_sub_epi16(t11, tmp6);
  const __m128i tmp4 = _mm_add_epi16(t10, tmp5);
  x[0] = _mm_add_epi16(tmp0, tmp7);
  x[7] = _mm_sub_epi16(tmp0, tmp7);
  x[1] = _mm_add_epi16(tmp1, tmp6);
  x[6] = _mm_sub_epi16(tmp1, tmp6);
  x[2] = _mm_add_epi16(tmp2, tmp5);
  x[5] = _mm_sub_epi16(tmp2, tmp5);
  x[4] = _mm_add_epi16(tmp3, tmp4);
  x[3] = _mm_sub_epi16(tmp3, tmp4);
}

inline void Transpose8x8(__m128i r[8]) {
  const __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpackhi_epi16(r[0], r[1]);
  const __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
  const __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]), a5 = _mm_unpackhi_epi16(r[4], r[5]);
  const __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]), a7 = _mm_unpackhi_epi16(r[6], r[7]);
  const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
  const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
  const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
  const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
  r[0] = _mm_unpacklo_epi64(b0, b4);
  r[1] = _mm_unpackhi_epi64(b0, b4);
  r[2] = _mm_unpacklo_epi64(b1, b5);
  r[3] = _mm_unpackhi_epi64(b1, b5);
  r[4] = _mm_unpacklo_epi64(b2, b6);
  r[5] = _mm_unpackhi_epi64(b2, b6);
  r[6] = _mm_unpacklo_epi64(b3, b7);
  r[7] = _mm_unpackhi_epi64(b3, b7);
}

// Dequantised inputs of one row: columns 0..3 in `low`, 4..7 in `high`, as
// exact 32-bit products of coefficient and factor.
inline void Dequantise(const int16_t* c, const QuantTable& q, int row, __m128i* low, __m128i* high) {
  const __m128i coef = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 8 * row));
  const __m128i fl = _mm_load_si128(reinterpret_cast<const __m128i*>(q.low + 8 * row));
  const __m128i fh = _mm_load_si128(reinterpret_cast<const __m128i*>(q.high + 8 * row));
  const __m128i pl = _mm_mullo_epi16(coef, fl), ph = _mm_mulhi_epi16(coef, fl);
  const __m128i hh = _mm_mullo_epi16(coef, fh);
  const __m128i zero = _mm_setzero_si128();
  *low = _mm_add_epi32(_mm_unpacklo_epi16(pl, ph), _mm_unpacklo_epi16(zero, hh));
  *high = _mm_add_epi32(_mm_unpackhi_epi16(pl, ph), _mm_unpackhi_epi16(zero, hh));
}

// First-pass results keep two fractional bits into the second pass (units of
// 1/32 sample level), which holds the vector form within one unit of the
// reference.
constexpr int kPass1Bits = 2;

inline __m128i Round16(__m128i w) {
  return _mm_srai_epi32(_mm_add_epi32(w, _mm_set1_epi32(1 << (15 - kPass1Bits))), 16 - kPass1Bits);
}

// Output: `columns` holds the eight output columns (lanes = rows).
inline void StoreColumns(__m128i rows[8], int16_t* out, uint32_t stride) {
  Transpose8x8(rows);
  const __m128i lo = _mm_set1_epi16(-1024), hi = _mm_set1_epi16(1023);
  const __m128i half = _mm_set1_epi16(1 << (kPass1Bits - 1));
  for (int r = 0; r < 8; ++r) {
    const __m128i v = _mm_srai_epi16(_mm_add_epi16(rows[r], half), kPass1Bits);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + uint64_t(r) * stride), _mm_min_epi16(_mm_max_epi16(v, lo), hi));
  }
}

// Second pass and output: `rows` holds the rounded first-pass results, one
// row per vector.
inline void SecondPass(__m128i rows[8], int16_t* out, uint32_t stride) {
  Transpose8x8(rows);
  Butterfly16(rows);
  StoreColumns(rows, out, stride);
}

inline int16_t Saturate16(int64_t v) { return int16_t(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }

#endif  // DEXJPEG_SSE2

}  // namespace

void ScaleQuantTable(const uint16_t values[64], QuantTable* table) {
  for (int n = 0; n < 64; ++n) {
    const float f = float(values[n]) * kAANScale[n / 8] * kAANScale[n % 8] * 65536.0f + 0.5f;
    // Tables past 16 bits of range cannot come from 8-bit data; cap them so
    // the factor stays a 32-bit value.
    const int32_t factor = f >= 2147450880.0f ? 2147450879 : int32_t(f);
    table->factors[n] = factor;
    const int32_t high = (factor + 32768) >> 16;
    table->high[n] = int16_t(high);
    table->low[n] = int16_t(factor - high * 65536);
  }
}

void IDCT8x8(const int16_t* c, const QuantTable& q, int16_t* out, uint32_t stride) { ScalarIDCT<8>(c, q, out, stride); }
void IDCT4x4(const int16_t* c, const QuantTable& q, int16_t* out, uint32_t stride) { ScalarIDCT<4>(c, q, out, stride); }
void IDCT2x2(const int16_t* c, const QuantTable& q, int16_t* out, uint32_t stride) { ScalarIDCT<2>(c, q, out, stride); }

void IDCT8x8Vector(const int16_t* c, const QuantTable& q, int16_t* out, uint32_t stride) {
#if DEXJPEG_SSE2
  // Columns 4..7 are often all zero in photographs; their first pass is then
  // zero too and is skipped.
  __m128i any = _mm_setzero_si128();
  for (int r = 0; r < 8; ++r) any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 8 * r)));
  const bool rightZero = (_mm_movemask_epi8(_mm_cmpeq_epi16(any, _mm_setzero_si128())) & 0xFF00) == 0xFF00;
  __m128i low[8], high[8];
  __m128i rows[8];
  if (rightZero) {
    for (int r = 0; r < 8; ++r) Dequantise(c, q, r, &low[r], &high[r]);
    Butterfly32(low);
    for (int r = 0; r < 8; ++r) rows[r] = _mm_packs_epi32(Round16(low[r]), _mm_setzero_si128());
  } else {
    for (int r = 0; r < 8; ++r) Dequantise(c, q, r, &low[r], &high[r]);
    Butterfly32(low);
    Butterfly32(high);
    for (int r = 0; r < 8; ++r) rows[r] = _mm_packs_epi32(Round16(low[r]), Round16(high[r]));
  }
  SecondPass(rows, out, stride);
#else
  IDCT8x8(c, q, out, stride);
#endif
}

void IDCT4x4Vector(const int16_t* c, const QuantTable& q, int16_t* out, uint32_t stride) {
#if DEXJPEG_SSE2
  __m128i low[8], unused;
  for (int r = 0; r < 4; ++r) Dequantise(c, q, r, &low[r], &unused);
  const __m128i zero = _mm_setzero_si128();
  for (int r = 4; r < 8; ++r) low[r] = zero;
  Butterfly32(low);
  __m128i rows[8];
  for (int r = 0; r < 8; ++r) rows[r] = _mm_packs_epi32(Round16(low[r]), zero);
  SecondPass(rows, out, stride);
#else
  IDCT4x4(c, q, out, stride);
#endif
}

void IDCT2x2Vector(const int16_t* c, const QuantTable& q, int16_t* out, uint32_t stride) {
#if DEXJPEG_SSE2
  // First pass on columns 0 and 1, where only rows 0 and 1 hold inputs;
  // each column's eight results become one vector (lanes = rows).
  __m128i w[8];
  for (int col = 0; col < 2; ++col) {
    const int64_t x0 = int64_t(c[col]) * q.factors[col];
    const int64_t x1 = int64_t(c[8 + col]) * q.factors[8 + col];
    const int64_t z5 = Mul(x1, kIDCT1847);
    const int64_t tmp6 = z5 - x1;
    const int64_t tmp5 = Mul(x1, kIDCTSqrt2) - tmp6;
    const int64_t tmp4 = Mul(x1, kIDCT1082) - z5 + tmp5;
    const int64_t v[8] = {x0 + x1, x0 + tmp6, x0 + tmp5, x0 - tmp4, x0 + tmp4, x0 - tmp5, x0 - tmp6, x0 - x1};
    int16_t lanes[8];
    for (int r = 0; r < 8; ++r) lanes[r] = Saturate16((v[r] + (1 << (15 - kPass1Bits))) >> (16 - kPass1Bits));
    w[col] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes));
  }
  // Second pass with inputs w0 and w1 only.
  const __m128i w0 = w[0], w1 = w[1];
  const __m128i z5 = MulC16<1, 55559>(w1);
  const __m128i tmp6 = _mm_sub_epi16(z5, w1);
  const __m128i tmp5 = _mm_sub_epi16(MulC16<1, 27146>(w1), tmp6);
  const __m128i tmp4 = _mm_add_epi16(_mm_sub_epi16(MulC16<1, 5400>(w1), z5), tmp5);
  w[0] = _mm_add_epi16(w0, w1);
  w[7] = _mm_sub_epi16(w0, w1);
  w[1] = _mm_add_epi16(w0, tmp6);
  w[6] = _mm_sub_epi16(w0, tmp6);
  w[2] = _mm_add_epi16(w0, tmp5);
  w[5] = _mm_sub_epi16(w0, tmp5);
  w[4] = _mm_add_epi16(w0, tmp4);
  w[3] = _mm_sub_epi16(w0, tmp4);
  StoreColumns(w, out, stride);
#else
  IDCT2x2(c, q, out, stride);
#endif
}

void InverseDCTBlock(const int16_t* c, int lastIndex, const QuantTable& q, int16_t* out, uint32_t stride) {
  const bool vector = gVectorIDCT.load(std::memory_order_relaxed);
  if (lastIndex <= 1) {
    DCFill(c, q, out, stride);
  } else if (lastIndex <= 3) {
    if (vector) {
      IDCT2x2Vector(c, q, out, stride);
    } else {
      IDCT2x2(c, q, out, stride);
    }
  } else if (lastIndex <= 10) {
    if (vector) {
      IDCT4x4Vector(c, q, out, stride);
    } else {
      IDCT4x4(c, q, out, stride);
    }
  } else if (vector) {
    IDCT8x8Vector(c, q, out, stride);
  } else {
    IDCT8x8(c, q, out, stride);
  }
}

bool VectorIDCTAvailable() {
#if DEXJPEG_SSE2
  return true;
#else
  return false;
#endif
}

void SetVectorIDCT(bool on) { gVectorIDCT.store(on && VectorIDCTAvailable(), std::memory_order_relaxed); }

}  // namespace DexJPEG::Impl
