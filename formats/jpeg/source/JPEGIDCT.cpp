// JPEGIDCT.cpp - dequantisation folded into a scaled (AAN) integer inverse DCT: plain, SSE2 and AVX2 forms.
//
// Every form computes the same: dequantised inputs and the first pass in
// 32-bit two's-complement arithmetic (16.16 fixed point), its results rounded
// to two fractional bits and saturated to 16 bits, the second pass in 16-bit
// arithmetic. Arithmetic wraps where the lanes do; only data no encoder
// writes comes near that. The plain form does lane by lane what the vector
// forms do, so all give identical samples.
#include "formats/jpeg/source/JPEGIDCT.h"

#include "formats/jpeg/source/JPEGHuffman.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define DEXJPEG_SSE2 1
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DEXJPEG_AVX2_FORM 1
#define DEXJPEG_AVX2 __attribute__((target("avx2")))
#endif

namespace DexJPEG::Impl {

namespace {

// sqrt(2) * cos(k * pi / 16), with 1 for k = 0.
const float kAANScale[8] = {1.0f,        1.3870399f,  1.3065630f, 1.1758755f,
                            1.0f,        0.78569496f, 0.54119611f, 0.27589938f};

// Constants times 512 for the first pass's multiplier.
constexpr int64_t kIDCTSqrt2 = 724;    // sqrt(2)
constexpr int64_t kIDCT1082 = 554;     // 1.082392200
constexpr int64_t kIDCT1847 = 946;     // 1.847759065

// First-pass results keep two fractional bits into the second pass (units of
// 1/32 sample level).
constexpr int kPass1Bits = 2;

inline int64_t Mul(int64_t x, int64_t c9) { return ((x + 256) >> 9) * c9; }

inline int16_t Saturate16(int64_t v) { return int16_t(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }

// ---------------------------------------------------------------------------
// Plain form: one lane at a time, with the lanes' wrapping arithmetic.

inline int32_t Add32(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t Sub32(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
inline int32_t MulC32(int32_t x, int32_t c9) { return int32_t(uint32_t(Add32(x, 256) >> 9) * uint32_t(c9)); }

inline void Butterfly32(int32_t x[8]) {
  const int32_t tmp10 = Add32(x[0], x[4]), tmp11 = Sub32(x[0], x[4]);
  const int32_t tmp13 = Add32(x[2], x[6]);
  const int32_t tmp12 = Sub32(MulC32(Sub32(x[2], x[6]), 724), tmp13);
  const int32_t tmp0 = Add32(tmp10, tmp13), tmp3 = Sub32(tmp10, tmp13);
  const int32_t tmp1 = Add32(tmp11, tmp12), tmp2 = Sub32(tmp11, tmp12);
  const int32_t z13 = Add32(x[5], x[3]), z10 = Sub32(x[5], x[3]);
  const int32_t z11 = Add32(x[1], x[7]), z12 = Sub32(x[1], x[7]);
  const int32_t tmp7 = Add32(z11, z13);
  const int32_t t11 = MulC32(Sub32(z11, z13), 724);
  const int32_t z5 = MulC32(Add32(z10, z12), 946);
  const int32_t t10 = Sub32(MulC32(z12, 554), z5);
  const int32_t t12 = Sub32(z5, MulC32(z10, 1338));
  const int32_t tmp6 = Sub32(t12, tmp7);
  const int32_t tmp5 = Sub32(t11, tmp6);
  const int32_t tmp4 = Add32(t10, tmp5);
  x[0] = Add32(tmp0, tmp7);
  x[7] = Sub32(tmp0, tmp7);
  x[1] = Add32(tmp1, tmp6);
  x[6] = Sub32(tmp1, tmp6);
  x[2] = Add32(tmp2, tmp5);
  x[5] = Sub32(tmp2, tmp5);
  x[4] = Add32(tmp3, tmp4);
  x[3] = Sub32(tmp3, tmp4);
}

inline int16_t Add16(int32_t a, int32_t b) { return int16_t(uint16_t(uint32_t(a) + uint32_t(b))); }
inline int16_t Sub16(int32_t a, int32_t b) { return int16_t(uint16_t(uint32_t(a) - uint32_t(b))); }

// x * (n + f / 65536) on the magnitude, truncated toward zero.
template <int N, int F>
inline int16_t MulC16(int16_t x) {
  const int16_t sign = int16_t(x >> 15);
  const uint16_t magnitude = uint16_t(Sub16(x ^ sign, sign));
  int16_t v = int16_t((uint32_t(magnitude) * uint32_t(F)) >> 16);
  v = Add16(v, int16_t(magnitude));
  if constexpr (N == 2) v = Add16(v, int16_t(magnitude));
  return Sub16(v ^ sign, sign);
}

inline void Butterfly16(int16_t x[8]) {
  const int16_t tmp10 = Add16(x[0], x[4]), tmp11 = Sub16(x[0], x[4]);
  const int16_t tmp13 = Add16(x[2], x[6]);
  const int16_t tmp12 = Sub16(MulC16<1, 27146>(Sub16(x[2], x[6])), tmp13);
  const int16_t tmp0 = Add16(tmp10, tmp13), tmp3 = Sub16(tmp10, tmp13);
  const int16_t tmp1 = Add16(tmp11, tmp12), tmp2 = Sub16(tmp11, tmp12);
  const int16_t z13 = Add16(x[5], x[3]), z10 = Sub16(x[5], x[3]);
  const int16_t z11 = Add16(x[1], x[7]), z12 = Sub16(x[1], x[7]);
  const int16_t tmp7 = Add16(z11, z13);
  const int16_t t11 = MulC16<1, 27146>(Sub16(z11, z13));
  const int16_t z5 = MulC16<1, 55559>(Add16(z10, z12));
  const int16_t t10 = Sub16(MulC16<1, 5400>(z12), z5);
  const int16_t t12 = Sub16(z5, MulC16<2, 40182>(z10));
  const int16_t tmp6 = Sub16(t12, tmp7);
  const int16_t tmp5 = Sub16(t11, tmp6);
  const int16_t tmp4 = Add16(t10, tmp5);
  x[0] = Add16(tmp0, tmp7);
  x[7] = Sub16(tmp0, tmp7);
  x[1] = Add16(tmp1, tmp6);
  x[6] = Sub16(tmp1, tmp6);
  x[2] = Add16(tmp2, tmp5);
  x[5] = Sub16(tmp2, tmp5);
  x[4] = Add16(tmp3, tmp4);
  x[3] = Sub16(tmp3, tmp4);
}

inline int16_t Round16(int32_t w) { return Saturate16(Add32(w, 1 << (15 - kPass1Bits)) >> (16 - kPass1Bits)); }

// Second pass and output: `ws` holds the rounded first-pass results in rows.
void PlainSecondPass(int16_t ws[64], int16_t* out, uint32_t stride) {
  for (int r = 0; r < 8; ++r) {
    int16_t* x = ws + 8 * r;
    Butterfly16(x);
    int16_t* o = out + uint64_t(r) * stride;
    for (int k = 0; k < 8; ++k) {
      const int16_t v = int16_t(Add16(x[k], 1 << (kPass1Bits - 1)) >> kPass1Bits);
      o[k] = v < -1024 ? -1024 : (v > 1023 ? 1023 : v);
    }
  }
}

void IDCT8x8Plain(const int16_t* c, const QuantTable& q, int16_t* out, uint32_t stride) {
  int16_t ws[64];
  for (int col = 0; col < 8; ++col) {
    int32_t x[8];
    for (int r = 0; r < 8; ++r) x[r] = int32_t(uint32_t(int32_t(c[8 * r + col])) * uint32_t(q.factors[8 * r + col]));
    Butterfly32(x);
    for (int r = 0; r < 8; ++r) ws[8 * r + col] = Round16(x[r]);
  }
  PlainSecondPass(ws, out, stride);
}

// The first pass of a block whose inputs lie in rows and columns 0 and 1:
// columns 0 and 1 of the rounded results, eight rows each.
inline void FirstPass2x2(const int16_t* c, const QuantTable& q, int16_t w[2][8]) {
  for (int col = 0; col < 2; ++col) {
    const int64_t x0 = int64_t(c[col]) * q.factors[col];
    const int64_t x1 = int64_t(c[8 + col]) * q.factors[8 + col];
    const int64_t z5 = Mul(x1, kIDCT1847);
    const int64_t tmp6 = z5 - x1;
    const int64_t tmp5 = Mul(x1, kIDCTSqrt2) - tmp6;
    const int64_t tmp4 = Mul(x1, kIDCT1082) - z5 + tmp5;
    const int64_t v[8] = {x0 + x1, x0 + tmp6, x0 + tmp5, x0 - tmp4, x0 + tmp4, x0 - tmp5, x0 - tmp6, x0 - x1};
    for (int r = 0; r < 8; ++r) w[col][r] = Saturate16((v[r] + (1 << (15 - kPass1Bits))) >> (16 - kPass1Bits));
  }
}

void IDCT2x2Plain(const int16_t* c, const QuantTable& q, int16_t* out, uint32_t stride) {
  int16_t w[2][8];
  FirstPass2x2(c, q, w);
  int16_t ws[64] = {};
  for (int r = 0; r < 8; ++r) {
    ws[8 * r] = w[0][r];
    ws[8 * r + 1] = w[1][r];
  }
  PlainSecondPass(ws, out, stride);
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
inline __m128i MulC32x4(__m128i x, int32_t c9) {
  const __m128i y = _mm_srai_epi32(_mm_add_epi32(x, _mm_set1_epi32(256)), 9);
  const __m128i c = _mm_set1_epi16(int16_t(c9));
  return _mm_add_epi32(_mm_mullo_epi16(y, c), _mm_slli_epi32(_mm_mulhi_epu16(y, c), 16));
}

// First pass on four columns, 32-bit lanes.
inline void Butterfly32x4(__m128i x[8]) {
  const __m128i tmp10 = _mm_add_epi32(x[0], x[4]), tmp11 = _mm_sub_epi32(x[0], x[4]);
  const __m128i tmp13 = _mm_add_epi32(x[2], x[6]);
  const __m128i tmp12 = _mm_sub_epi32(MulC32x4(_mm_sub_epi32(x[2], x[6]), 724), tmp13);
  const __m128i tmp0 = _mm_add_epi32(tmp10, tmp13), tmp3 = _mm_sub_epi32(tmp10, tmp13);
  const __m128i tmp1 = _mm_add_epi32(tmp11, tmp12), tmp2 = _mm_sub_epi32(tmp11, tmp12);
  const __m128i z13 = _mm_add_epi32(x[5], x[3]), z10 = _mm_sub_epi32(x[5], x[3]);
  const __m128i z11 = _mm_add_epi32(x[1], x[7]), z12 = _mm_sub_epi32(x[1], x[7]);
  const __m128i tmp7 = _mm_add_epi32(z11, z13);
  const __m128i t11 = MulC32x4(_mm_sub_epi32(z11, z13), 724);
  const __m128i z5 = MulC32x4(_mm_add_epi32(z10, z12), 946);
  const __m128i t10 = _mm_sub_epi32(MulC32x4(z12, 554), z5);
  const __m128i t12 = _mm_sub_epi32(z5, MulC32x4(z10, 1338));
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
inline __m128i MulC16x8(__m128i x) {
  const __m128i sign = _mm_srai_epi16(x, 15);
  const __m128i magnitude = _mm_sub_epi16(_mm_xor_si128(x, sign), sign);
  __m128i v = _mm_mulhi_epu16(magnitude, _mm_set1_epi16(int16_t(F)));
  v = _mm_add_epi16(v, magnitude);
  if constexpr (N == 2) v = _mm_add_epi16(v, magnitude);
  return _mm_sub_epi16(_mm_xor_si128(v, sign), sign);
}

// Second pass on eight rows at once, 16-bit lanes.
inline void Butterfly16x8(__m128i x[8]) {
  const __m128i tmp10 = _mm_add_epi16(x[0], x[4]), tmp11 = _mm_sub_epi16(x[0], x[4]);
  const __m128i tmp13 = _mm_add_epi16(x[2], x[6]);
  const __m128i tmp12 = _mm_sub_epi16(MulC16x8<1, 27146>(_mm_sub_epi16(x[2], x[6])), tmp13);
  const __m128i tmp0 = _mm_add_epi16(tmp10, tmp13), tmp3 = _mm_sub_epi16(tmp10, tmp13);
  const __m128i tmp1 = _mm_add_epi16(tmp11, tmp12), tmp2 = _mm_sub_epi16(tmp11, tmp12);
  const __m128i z13 = _mm_add_epi16(x[5], x[3]), z10 = _mm_sub_epi16(x[5], x[3]);
  const __m128i z11 = _mm_add_epi16(x[1], x[7]), z12 = _mm_sub_epi16(x[1], x[7]);
  const __m128i tmp7 = _mm_add_epi16(z11, z13);
  const __m128i t11 = MulC16x8<1, 27146>(_mm_sub_epi16(z11, z13));
  const __m128i z5 = MulC16x8<1, 55559>(_mm_add_epi16(z10, z12));
  const __m128i t10 = _mm_sub_epi16(MulC16x8<1, 5400>(z12), z5);
  const __m128i t12 = _mm_sub_epi16(z5, MulC16x8<2, 40182>(z10));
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

inline __m128i Round16x4(__m128i w) {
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
  Butterfly16x8(rows);
  StoreColumns(rows, out, stride);
}


#endif  // DEXJPEG_SSE2

}  // namespace

namespace {

// Mean of cos((2x + 1) u pi / 16) over the samples x of output sample i when
// a block side of 8 shrinks to 2: mean2[u] for i = 0 (i = 1 is (-1)^u times
// it). Zero for even u > 0.
struct MeanTables {
  float mean2[8];
  // The mean of cos((2x + 1) u pi / 16) over samples 2k and 2k + 1 is
  // cos(u pi / 16) cos((2k + 1) u pi / 8); for u > 4 the second factor is
  // minus that of 8 - u, and for u = 4 it is zero. fold4[u] is the first
  // factor with that sign.
  float fold4[8];
  // Per coefficient (natural order): 2 C(u) C(v), and the products of the
  // means and of the folds across and down, by which a table value becomes
  // its weights.
  float weight[64], means2[64], folds4[64];
  // How many rows of coefficients (from the top) a block whose last index
  // (one past the zig-zag position of its last coefficient) is k can use.
  uint8_t rowsBelow[65];
  MeanTables() {
    rowsBelow[0] = 1;
    for (int k = 1; k <= 64; ++k) rowsBelow[k] = uint8_t(std::max<int>(rowsBelow[k - 1], kZigZag[k - 1] / 8 + 1));
    const double pi = 3.14159265358979323846;
    for (int u = 0; u < 8; ++u) {
      double sum = 0;
      for (int x = 0; x < 4; ++x) sum += std::cos((2 * x + 1) * u * pi / 16);
      mean2[u] = std::fabs(sum) < 1e-9 ? 0.0f : float(sum / 4);
      fold4[u] = u == 4 ? 0.0f : float((u < 4 ? 1 : -1) * std::cos(u * pi / 16));
    }
    for (int n = 0; n < 64; ++n) {
      weight[n] = 2.0f * (n % 8 == 0 ? 0.70710678f : 1.0f) * (n / 8 == 0 ? 0.70710678f : 1.0f);
      means2[n] = mean2[n % 8] * mean2[n / 8];
      folds4[n] = fold4[n % 8] * fold4[n / 8];
    }
  }
};
const MeanTables kMeans;

// How many rows of coefficients a block whose last index is `lastIndex` uses.
inline int RowsUsed(int lastIndex) { return kMeans.rowsBelow[lastIndex < 0 ? 0 : (lastIndex > 64 ? 64 : lastIndex)]; }

}  // namespace

void ScaleQuantTable(const uint16_t values[64], QuantTable* table, bool scaled) {
  if (scaled) {
    for (int n = 0; n < 64; ++n) {
      const float weight = float(values[n]) * kMeans.weight[n];
      table->weights[n] = weight;
      table->weights2[n] = weight * kMeans.means2[n];
      table->weights4[n] = weight * kMeans.folds4[n];
    }
  }
  // Tables past 16 bits of range cannot come from 8-bit data; their factors
  // are capped so that they stay 32-bit values.
  constexpr float kCapFrom = 2147450880.0f;
  constexpr int32_t kCap = 2147450879;
  int n = 0;
#if DEXJPEG_SSE2
  // Four at a time, in the same order of operations as one at a time.
  for (; n < 64; n += 4) {
    const __m128i v = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(values + n)),
                                         _mm_setzero_si128());
    const __m128 f = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_cvtepi32_ps(v), _mm_set1_ps(kAANScale[n / 8])),
                                                      _mm_loadu_ps(kAANScale + n % 8)),
                                           _mm_set1_ps(65536.0f)),
                                _mm_set1_ps(0.5f));
    const __m128i capped = _mm_castps_si128(_mm_cmpge_ps(f, _mm_set1_ps(kCapFrom)));
    const __m128i factor = _mm_or_si128(_mm_and_si128(capped, _mm_set1_epi32(kCap)),
                                        _mm_andnot_si128(capped, _mm_cvttps_epi32(f)));
    _mm_store_si128(reinterpret_cast<__m128i*>(table->factors + n), factor);
    const __m128i high = _mm_srai_epi32(_mm_add_epi32(factor, _mm_set1_epi32(32768)), 16);
    const __m128i low = _mm_sub_epi32(factor, _mm_slli_epi32(high, 16));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(table->high + n), _mm_packs_epi32(high, high));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(table->low + n), _mm_packs_epi32(low, low));
  }
#endif
  for (; n < 64; ++n) {
    const float f = float(values[n]) * kAANScale[n / 8] * kAANScale[n % 8] * 65536.0f + 0.5f;
    const int32_t factor = f >= kCapFrom ? kCap : int32_t(f);
    table->factors[n] = factor;
    const int32_t high = (factor + 32768) >> 16;
    table->high[n] = int16_t(high);
    table->low[n] = int16_t(factor - high * 65536);
  }
}

namespace {

#if DEXJPEG_SSE2

void IDCT8x8SSE2(const int16_t* c, const QuantTable& q, int16_t* out, uint32_t stride) {
  // Columns 4..7 are often all zero in photographs; their first pass is then
  // zero too and is skipped.
  __m128i any = _mm_setzero_si128();
  for (int r = 0; r < 8; ++r) any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 8 * r)));
  const bool rightZero = (_mm_movemask_epi8(_mm_cmpeq_epi16(any, _mm_setzero_si128())) & 0xFF00) == 0xFF00;
  __m128i low[8], high[8];
  __m128i rows[8];
  if (rightZero) {
    for (int r = 0; r < 8; ++r) Dequantise(c, q, r, &low[r], &high[r]);
    Butterfly32x4(low);
    for (int r = 0; r < 8; ++r) rows[r] = _mm_packs_epi32(Round16x4(low[r]), _mm_setzero_si128());
  } else {
    for (int r = 0; r < 8; ++r) Dequantise(c, q, r, &low[r], &high[r]);
    Butterfly32x4(low);
    Butterfly32x4(high);
    for (int r = 0; r < 8; ++r) rows[r] = _mm_packs_epi32(Round16x4(low[r]), Round16x4(high[r]));
  }
  SecondPass(rows, out, stride);
}

void IDCT4x4SSE2(const int16_t* c, const QuantTable& q, int16_t* out, uint32_t stride) {
  __m128i low[8], unused;
  for (int r = 0; r < 4; ++r) Dequantise(c, q, r, &low[r], &unused);
  const __m128i zero = _mm_setzero_si128();
  for (int r = 4; r < 8; ++r) low[r] = zero;
  Butterfly32x4(low);
  __m128i rows[8];
  for (int r = 0; r < 8; ++r) rows[r] = _mm_packs_epi32(Round16x4(low[r]), zero);
  SecondPass(rows, out, stride);
}

// The first pass of one column of a 2x2 block (as FirstPass2x2) in 32-bit
// lanes, for inputs small enough that no step leaves 32 bits: identical
// results then.
inline __m128i Column2x2(int32_t x0, int32_t x1) {
  const int32_t z5 = ((x1 + 256) >> 9) * 946;
  const int32_t tmp6 = z5 - x1;
  const int32_t tmp5 = ((x1 + 256) >> 9) * 724 - tmp6;
  const int32_t tmp4 = ((x1 + 256) >> 9) * 554 - z5 + tmp5;
  const __m128i base = _mm_set1_epi32(x0 + (1 << (15 - kPass1Bits)));
  const __m128i low = _mm_add_epi32(base, _mm_setr_epi32(x1, tmp6, tmp5, -tmp4));
  const __m128i high = _mm_add_epi32(base, _mm_setr_epi32(tmp4, -tmp5, -tmp6, -x1));
  return _mm_packs_epi32(_mm_srai_epi32(low, 16 - kPass1Bits), _mm_srai_epi32(high, 16 - kPass1Bits));
}

void IDCT2x2SSE2(const int16_t* c, const QuantTable& q, int16_t* out, uint32_t stride) {
  // First pass on columns 0 and 1, where only rows 0 and 1 hold inputs;
  // each column's eight results become one vector (lanes = rows).
  __m128i w0, w1;
  const int64_t p[4] = {int64_t(c[0]) * q.factors[0], int64_t(c[8]) * q.factors[8], int64_t(c[1]) * q.factors[1],
                        int64_t(c[9]) * q.factors[9]};
  constexpr int64_t kSmall = int64_t(1) << 26;
  if (p[0] > -kSmall && p[0] < kSmall && p[1] > -kSmall && p[1] < kSmall && p[2] > -kSmall && p[2] < kSmall &&
      p[3] > -kSmall && p[3] < kSmall) {
    w0 = Column2x2(int32_t(p[0]), int32_t(p[1]));
    w1 = Column2x2(int32_t(p[2]), int32_t(p[3]));
  } else {
    alignas(16) int16_t lanes[2][8];
    FirstPass2x2(c, q, lanes);
    w0 = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes[0]));
    w1 = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes[1]));
  }
  __m128i w[8];
  // Second pass with inputs w0 and w1 only.
  const __m128i z5 = MulC16x8<1, 55559>(w1);
  const __m128i tmp6 = _mm_sub_epi16(z5, w1);
  const __m128i tmp5 = _mm_sub_epi16(MulC16x8<1, 27146>(w1), tmp6);
  const __m128i tmp4 = _mm_add_epi16(_mm_sub_epi16(MulC16x8<1, 5400>(w1), z5), tmp5);
  w[0] = _mm_add_epi16(w0, w1);
  w[7] = _mm_sub_epi16(w0, w1);
  w[1] = _mm_add_epi16(w0, tmp6);
  w[6] = _mm_sub_epi16(w0, tmp6);
  w[2] = _mm_add_epi16(w0, tmp5);
  w[5] = _mm_sub_epi16(w0, tmp5);
  w[4] = _mm_add_epi16(w0, tmp4);
  w[3] = _mm_sub_epi16(w0, tmp4);
  StoreColumns(w, out, stride);
}

#endif  // DEXJPEG_SSE2

#if DEXJPEG_AVX2_FORM

// AVX2: the first pass on all eight columns at once, one row of eight 32-bit
// lanes per vector; the exact low 32 bits of each product, as above.
DEXJPEG_AVX2 inline __m256i MulC32x8(__m256i x, int32_t c9) {
  const __m256i y = _mm256_srai_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(256)), 9);
  return _mm256_mullo_epi32(y, _mm256_set1_epi32(c9));
}

DEXJPEG_AVX2 inline void Butterfly32x8(__m256i x[8]) {
  const __m256i tmp10 = _mm256_add_epi32(x[0], x[4]), tmp11 = _mm256_sub_epi32(x[0], x[4]);
  const __m256i tmp13 = _mm256_add_epi32(x[2], x[6]);
  const __m256i tmp12 = _mm256_sub_epi32(MulC32x8(_mm256_sub_epi32(x[2], x[6]), 724), tmp13);
  const __m256i tmp0 = _mm256_add_epi32(tmp10, tmp13), tmp3 = _mm256_sub_epi32(tmp10, tmp13);
  const __m256i tmp1 = _mm256_add_epi32(tmp11, tmp12), tmp2 = _mm256_sub_epi32(tmp11, tmp12);
  const __m256i z13 = _mm256_add_epi32(x[5], x[3]), z10 = _mm256_sub_epi32(x[5], x[3]);
  const __m256i z11 = _mm256_add_epi32(x[1], x[7]), z12 = _mm256_sub_epi32(x[1], x[7]);
  const __m256i tmp7 = _mm256_add_epi32(z11, z13);
  const __m256i t11 = MulC32x8(_mm256_sub_epi32(z11, z13), 724);
  const __m256i z5 = MulC32x8(_mm256_add_epi32(z10, z12), 946);
  const __m256i t10 = _mm256_sub_epi32(MulC32x8(z12, 554), z5);
  const __m256i t12 = _mm256_sub_epi32(z5, MulC32x8(z10, 1338));
  const __m256i tmp6 = _mm256_sub_epi32(t12, tmp7);
  const __m256i tmp5 = _mm256_sub_epi32(t11, tmp6);
  const __m256i tmp4 = _mm256_add_epi32(t10, tmp5);
  x[0] = _mm256_add_epi32(tmp0, tmp7);
  x[7] = _mm256_sub_epi32(tmp0, tmp7);
  x[1] = _mm256_add_epi32(tmp1, tmp6);
  x[6] = _mm256_sub_epi32(tmp1, tmp6);
  x[2] = _mm256_add_epi32(tmp2, tmp5);
  x[5] = _mm256_sub_epi32(tmp2, tmp5);
  x[4] = _mm256_add_epi32(tmp3, tmp4);
  x[3] = _mm256_sub_epi32(tmp3, tmp4);
}

// First pass of one block: dequantised rows, transformed down the columns,
// rounded to the second pass's units (not yet saturated).
DEXJPEG_AVX2 inline void FirstPassAVX2(const int16_t* c, const QuantTable& q, __m256i x[8]) {
  for (int r = 0; r < 8; ++r) {
    const __m256i coef = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 8 * r)));
    const __m256i factor = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q.factors + 8 * r));
    x[r] = _mm256_mullo_epi32(coef, factor);
  }
  Butterfly32x8(x);
  const __m256i bias = _mm256_set1_epi32(1 << (15 - kPass1Bits));
  for (int r = 0; r < 8; ++r) x[r] = _mm256_srai_epi32(_mm256_add_epi32(x[r], bias), 16 - kPass1Bits);
}

DEXJPEG_AVX2 void IDCT8x8AVX2(const int16_t* c, const QuantTable& q, int16_t* out, uint32_t stride) {
  __m256i x[8];
  FirstPassAVX2(c, q, x);
  __m128i rows[8];
  for (int r = 0; r < 8; r += 2) {
    // packs works within 128-bit halves: a0-3 b0-3 a4-7 b4-7, put in order.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(x[r], x[r + 1]), 0xD8);
    rows[r] = _mm256_castsi256_si128(packed);
    rows[r + 1] = _mm256_extracti128_si256(packed, 1);
  }
  SecondPass(rows, out, stride);
}

// Second pass on two blocks at once: each vector holds a row of block A in
// its low half and the same row of block B in its high half; the 128-bit
// halves are transformed apart, as the SSE2 form does one block.
template <int N, int F>
DEXJPEG_AVX2 inline __m256i MulC16x16(__m256i x) {
  // Magnitude, product and sign as MulC16x8 works them out.
  const __m256i magnitude = _mm256_abs_epi16(x);
  __m256i v = _mm256_add_epi16(_mm256_mulhi_epu16(magnitude, _mm256_set1_epi16(int16_t(F))), magnitude);
  if constexpr (N == 2) v = _mm256_add_epi16(v, magnitude);
  return _mm256_sign_epi16(v, x);
}

DEXJPEG_AVX2 inline void Butterfly16x16(__m256i x[8]) {
  const __m256i tmp10 = _mm256_add_epi16(x[0], x[4]), tmp11 = _mm256_sub_epi16(x[0], x[4]);
  const __m256i tmp13 = _mm256_add_epi16(x[2], x[6]);
  const __m256i tmp12 = _mm256_sub_epi16(MulC16x16<1, 27146>(_mm256_sub_epi16(x[2], x[6])), tmp13);
  const __m256i tmp0 = _mm256_add_epi16(tmp10, tmp13), tmp3 = _mm256_sub_epi16(tmp10, tmp13);
  const __m256i tmp1 = _mm256_add_epi16(tmp11, tmp12), tmp2 = _mm256_sub_epi16(tmp11, tmp12);
  const __m256i z13 = _mm256_add_epi16(x[5], x[3]), z10 = _mm256_sub_epi16(x[5], x[3]);
  const __m256i z11 = _mm256_add_epi16(x[1], x[7]), z12 = _mm256_sub_epi16(x[1], x[7]);
  const __m256i tmp7 = _mm256_add_epi16(z11, z13);
  const __m256i t11 = MulC16x16<1, 27146>(_mm256_sub_epi16(z11, z13));
  const __m256i z5 = MulC16x16<1, 55559>(_mm256_add_epi16(z10, z12));
  const __m256i t10 = _mm256_sub_epi16(MulC16x16<1, 5400>(z12), z5);
  const __m256i t12 = _mm256_sub_epi16(z5, MulC16x16<2, 40182>(z10));
  const __m256i tmp6 = _mm256_sub_epi16(t12, tmp7);
  const __m256i tmp5 = _mm256_sub_epi16(t11, tmp6);
  const __m256i tmp4 = _mm256_add_epi16(t10, tmp5);
  x[0] = _mm256_add_epi16(tmp0, tmp7);
  x[7] = _mm256_sub_epi16(tmp0, tmp7);
  x[1] = _mm256_add_epi16(tmp1, tmp6);
  x[6] = _mm256_sub_epi16(tmp1, tmp6);
  x[2] = _mm256_add_epi16(tmp2, tmp5);
  x[5] = _mm256_sub_epi16(tmp2, tmp5);
  x[4] = _mm256_add_epi16(tmp3, tmp4);
  x[3] = _mm256_sub_epi16(tmp3, tmp4);
}

// Transposes the 8x8 block in each 128-bit half.
DEXJPEG_AVX2 inline void Transpose8x8x2(__m256i r[8]) {
  const __m256i a0 = _mm256_unpacklo_epi16(r[0], r[1]), a1 = _mm256_unpackhi_epi16(r[0], r[1]);
  const __m256i a2 = _mm256_unpacklo_epi16(r[2], r[3]), a3 = _mm256_unpackhi_epi16(r[2], r[3]);
  const __m256i a4 = _mm256_unpacklo_epi16(r[4], r[5]), a5 = _mm256_unpackhi_epi16(r[4], r[5]);
  const __m256i a6 = _mm256_unpacklo_epi16(r[6], r[7]), a7 = _mm256_unpackhi_epi16(r[6], r[7]);
  const __m256i b0 = _mm256_unpacklo_epi32(a0, a2), b1 = _mm256_unpackhi_epi32(a0, a2);
  const __m256i b2 = _mm256_unpacklo_epi32(a1, a3), b3 = _mm256_unpackhi_epi32(a1, a3);
  const __m256i b4 = _mm256_unpacklo_epi32(a4, a6), b5 = _mm256_unpackhi_epi32(a4, a6);
  const __m256i b6 = _mm256_unpacklo_epi32(a5, a7), b7 = _mm256_unpackhi_epi32(a5, a7);
  r[0] = _mm256_unpacklo_epi64(b0, b4);
  r[1] = _mm256_unpackhi_epi64(b0, b4);
  r[2] = _mm256_unpacklo_epi64(b1, b5);
  r[3] = _mm256_unpackhi_epi64(b1, b5);
  r[4] = _mm256_unpacklo_epi64(b2, b6);
  r[5] = _mm256_unpackhi_epi64(b2, b6);
  r[6] = _mm256_unpacklo_epi64(b3, b7);
  r[7] = _mm256_unpackhi_epi64(b3, b7);
}

DEXJPEG_AVX2 void IDCT8x8PairAVX2(const int16_t* a, const int16_t* b, const QuantTable& q, int16_t* outA,
                                  int16_t* outB, uint32_t stride) {
  __m256i x[8], y[8], rows[8];
  FirstPassAVX2(a, q, x);
  FirstPassAVX2(b, q, y);
  // Saturated to 16 bits; packs gives a0-3 b0-3 a4-7 b4-7, put in order.
  for (int r = 0; r < 8; ++r) rows[r] = _mm256_permute4x64_epi64(_mm256_packs_epi32(x[r], y[r]), 0xD8);
  Transpose8x8x2(rows);
  Butterfly16x16(rows);
  Transpose8x8x2(rows);
  const __m256i lo = _mm256_set1_epi16(-1024), hi = _mm256_set1_epi16(1023);
  const __m256i half = _mm256_set1_epi16(1 << (kPass1Bits - 1));
  for (int r = 0; r < 8; ++r) {
    const __m256i v = _mm256_min_epi16(
        _mm256_max_epi16(_mm256_srai_epi16(_mm256_add_epi16(rows[r], half), kPass1Bits), lo), hi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(outA + uint64_t(r) * stride), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(outB + uint64_t(r) * stride), _mm256_extracti128_si256(v, 1));
  }
}

#endif  // DEXJPEG_AVX2_FORM

// Side 4: coefficient (v, u) is weighed by weights4 and added to (v', u'),
// where v' is v or 8 - v and u' is u or 8 - u (row and column 4 drop out);
// a 4-point inverse transform then runs down and across:
//   x(k) = X0 + c2 X2 +- (c1 X1 + c3 X3) for k = 0, 3;
//   x(k) = X0 - c2 X2 +- (c3 X1 - c1 X3) for k = 1, 2,
// with cn = cos(n pi / 8). Rows 5..7 are read only when the block has
// coefficients below row 3. Every form does the same float operations in the
// same order, so all give identical samples.
constexpr float kC1 = 0.92387953f, kC2 = 0.70710678f, kC3 = 0.38268343f;

void ScaledIDCT4Plain(const int16_t* c, int rows, const QuantTable& q, int16_t* out, uint32_t stride, int across,
                      int down) {
  float x[4][4];
  for (int v = 0; v < 4; ++v) {
    float p[8];
    for (int u = 0; u < 8; ++u) p[u] = float(c[8 * v + u]) * q.weights4[8 * v + u];
    if (v > 0 && rows > 4) {
      for (int u = 0; u < 8; ++u) p[u] = p[u] + float(c[8 * (8 - v) + u]) * q.weights4[8 * (8 - v) + u];
    }
    x[v][0] = p[0] + p[4];
    for (int u = 1; u < 4; ++u) x[v][u] = p[u] + p[8 - u];
  }
  // Down (x[l][u'] becomes row l), then across (t[k][l], column k).
  const auto inverse = [](float a, float b, float c2, float d, float y[4]) {
    const float e0 = a + kC2 * c2, e1 = a - kC2 * c2;
    const float o0 = kC1 * b + kC3 * d, o1 = kC3 * b - kC1 * d;
    y[0] = e0 + o0;
    y[1] = e1 + o1;
    y[2] = e1 - o1;
    y[3] = e0 - o0;
  };
  float t[4][4];
  for (int u = 0; u < 4; ++u) {
    float y[4];
    inverse(x[0][u], x[1][u], x[2][u], x[3][u], y);
    for (int l = 0; l < 4; ++l) t[u][l] = y[l];
  }
  float m[4][4];
  for (int l = 0; l < 4; ++l) inverse(t[0][l], t[1][l], t[2][l], t[3][l], m[l]);
  // Two rows or two columns: the means of pairs, before rounding.
  for (int l = 0; l < down; ++l) {
    for (int k = 0; k < across; ++k) {
      float v = down == 2 ? (m[2 * l][k] + m[2 * l + 1][k]) * 0.5f
                : across == 2 ? (m[l][2 * k] + m[l][2 * k + 1]) * 0.5f
                              : m[l][k];
      v = v < -1024.0f ? -1024.0f : (v > 1023.0f ? 1023.0f : v);
      out[uint64_t(l) * stride + k] = int16_t(int32_t(v + (v >= 0 ? 0.5f : -0.5f)));
    }
  }
}

#if DEXJPEG_SSE2
// The 4-point transform of the lanes of x[0..3] (one vector per input).
inline void Inverse4x4(__m128 x[4]) {
  const __m128 c1 = _mm_set1_ps(kC1), c2 = _mm_set1_ps(kC2), c3 = _mm_set1_ps(kC3);
  const __m128 e0 = _mm_add_ps(x[0], _mm_mul_ps(c2, x[2])), e1 = _mm_sub_ps(x[0], _mm_mul_ps(c2, x[2]));
  const __m128 o0 = _mm_add_ps(_mm_mul_ps(c1, x[1]), _mm_mul_ps(c3, x[3]));
  const __m128 o1 = _mm_sub_ps(_mm_mul_ps(c3, x[1]), _mm_mul_ps(c1, x[3]));
  x[0] = _mm_add_ps(e0, o0);
  x[1] = _mm_add_ps(e1, o1);
  x[2] = _mm_sub_ps(e1, o1);
  x[3] = _mm_sub_ps(e0, o0);
}

// The folded rows x[v'] (lanes u') to 4 rows of 4 samples, or to the means
// of their pairs of rows (`down` 2) or of columns (`across` 2).
inline void Finish4x4(__m128 x[4], int16_t* out, uint32_t stride, int across, int down) {
  Inverse4x4(x);
  _MM_TRANSPOSE4_PS(x[0], x[1], x[2], x[3]);
  Inverse4x4(x);
  _MM_TRANSPOSE4_PS(x[0], x[1], x[2], x[3]);
  const __m128 half = _mm_set1_ps(0.5f);
  if (down == 2) {
    x[0] = _mm_mul_ps(_mm_add_ps(x[0], x[1]), half);
    x[1] = _mm_mul_ps(_mm_add_ps(x[2], x[3]), half);
  } else if (across == 2) {
    for (int l = 0; l < 4; ++l) {
      x[l] = _mm_mul_ps(_mm_add_ps(x[l], _mm_shuffle_ps(x[l], x[l], _MM_SHUFFLE(2, 3, 0, 1))), half);
    }
  }
  const __m128 lowest = _mm_set1_ps(-1024.0f), highest = _mm_set1_ps(1023.0f), sign = _mm_set1_ps(-0.0f);
  for (int l = 0; l < down; ++l) {
    const __m128 v = _mm_min_ps(_mm_max_ps(x[l], lowest), highest);
    __m128i r = _mm_cvttps_epi32(_mm_add_ps(v, _mm_or_ps(_mm_and_ps(v, sign), half)));
    int16_t* target = out + uint64_t(l) * stride;
    if (across == 2) {
      // The means are in lanes 0 and 2.
      r = _mm_shuffle_epi32(r, _MM_SHUFFLE(3, 1, 2, 0));
      const int32_t two = _mm_cvtsi128_si32(_mm_packs_epi32(r, r));
      std::memcpy(target, &two, sizeof two);
    } else {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(target), _mm_packs_epi32(r, r));
    }
  }
}

// Lanes 1..3 of the folded row take u = 7, 6, 5 from `high` (u = 4..7).
inline __m128 FoldRow(__m128 low, __m128 high) {
  return _mm_add_ps(low, _mm_shuffle_ps(high, high, _MM_SHUFFLE(1, 2, 3, 0)));
}

inline void WeighRow(const int16_t* c, const QuantTable& q, int r, __m128* low, __m128* high) {
  const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 8 * r));
  *low = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(row, row), 16)), _mm_load_ps(q.weights4 + 8 * r));
  *high = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(row, row), 16)),
                     _mm_load_ps(q.weights4 + 8 * r + 4));
}

void ScaledIDCT4SSE2(const int16_t* c, int rows, const QuantTable& q, int16_t* out, uint32_t stride, int across,
                     int down) {
  __m128 x[4];
  for (int v = 0; v < 4; ++v) {
    __m128 low, high;
    WeighRow(c, q, v, &low, &high);
    if (v > 0 && rows > 4) {
      __m128 low2, high2;
      WeighRow(c, q, 8 - v, &low2, &high2);
      low = _mm_add_ps(low, low2);
      high = _mm_add_ps(high, high2);
    }
    x[v] = FoldRow(low, high);
  }
  Finish4x4(x, out, stride, across, down);
}
#endif  // DEXJPEG_SSE2

#if DEXJPEG_AVX2_FORM
DEXJPEG_AVX2 inline __m256 WeighRowAVX2(const int16_t* c, const QuantTable& q, int r) {
  const __m256i row = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 8 * r)));
  return _mm256_mul_ps(_mm256_cvtepi32_ps(row), _mm256_loadu_ps(q.weights4 + 8 * r));
}

DEXJPEG_AVX2 void ScaledIDCT4AVX2(const int16_t* c, int rows, const QuantTable& q, int16_t* out, uint32_t stride,
                                  int across, int down) {
  __m128 x[4];
  for (int v = 0; v < 4; ++v) {
    __m256 p = WeighRowAVX2(c, q, v);
    if (v > 0 && rows > 4) p = _mm256_add_ps(p, WeighRowAVX2(c, q, 8 - v));
    x[v] = FoldRow(_mm256_castps256_ps128(p), _mm256_extractf128_ps(p, 1));
  }
  Finish4x4(x, out, stride, across, down);
}

// The 4 x 4 transform of two blocks at once, one in each half of the
// vectors: the same operations lane by lane as ScaledIDCT4AVX2's.
DEXJPEG_AVX2 inline void Inverse4x4x2(__m256 x[4]) {
  const __m256 c1 = _mm256_set1_ps(kC1), c2 = _mm256_set1_ps(kC2), c3 = _mm256_set1_ps(kC3);
  const __m256 e0 = _mm256_add_ps(x[0], _mm256_mul_ps(c2, x[2])), e1 = _mm256_sub_ps(x[0], _mm256_mul_ps(c2, x[2]));
  const __m256 o0 = _mm256_add_ps(_mm256_mul_ps(c1, x[1]), _mm256_mul_ps(c3, x[3]));
  const __m256 o1 = _mm256_sub_ps(_mm256_mul_ps(c3, x[1]), _mm256_mul_ps(c1, x[3]));
  x[0] = _mm256_add_ps(e0, o0);
  x[1] = _mm256_add_ps(e1, o1);
  x[2] = _mm256_sub_ps(e1, o1);
  x[3] = _mm256_sub_ps(e0, o0);
}

// _MM_TRANSPOSE4_PS in each half.
DEXJPEG_AVX2 inline void Transpose4x4x2(__m256 x[4]) {
  const __m256 t0 = _mm256_unpacklo_ps(x[0], x[1]), t2 = _mm256_unpacklo_ps(x[2], x[3]);
  const __m256 t1 = _mm256_unpackhi_ps(x[0], x[1]), t3 = _mm256_unpackhi_ps(x[2], x[3]);
  x[0] = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
  x[1] = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
  x[2] = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
  x[3] = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
}

DEXJPEG_AVX2 inline __m128 FoldedRowAVX2(const int16_t* c, int rows, const QuantTable& q, int v) {
  __m256 p = WeighRowAVX2(c, q, v);
  if (v > 0 && rows > 4) p = _mm256_add_ps(p, WeighRowAVX2(c, q, 8 - v));
  return FoldRow(_mm256_castps256_ps128(p), _mm256_extractf128_ps(p, 1));
}

DEXJPEG_AVX2 void ScaledIDCT4PairAVX2(const int16_t* a, int lastA, const int16_t* b, int lastB, const QuantTable& q,
                                      int16_t* outA, int16_t* outB, uint32_t stride) {
  const int rowsA = RowsUsed(lastA), rowsB = RowsUsed(lastB);
  __m256 x[4];
  for (int v = 0; v < 4; ++v) {
    x[v] = _mm256_insertf128_ps(_mm256_castps128_ps256(FoldedRowAVX2(a, rowsA, q, v)), FoldedRowAVX2(b, rowsB, q, v), 1);
  }
  Inverse4x4x2(x);
  Transpose4x4x2(x);
  Inverse4x4x2(x);
  Transpose4x4x2(x);
  const __m256 lowest = _mm256_set1_ps(-1024.0f), highest = _mm256_set1_ps(1023.0f);
  const __m256 sign = _mm256_set1_ps(-0.0f), half = _mm256_set1_ps(0.5f);
  for (int l = 0; l < 4; ++l) {
    const __m256 v = _mm256_min_ps(_mm256_max_ps(x[l], lowest), highest);
    const __m256i r = _mm256_cvttps_epi32(_mm256_add_ps(v, _mm256_or_ps(_mm256_and_ps(v, sign), half)));
    const __m128i packed = _mm_packs_epi32(_mm256_castsi256_si128(r), _mm256_extracti128_si256(r, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(outA + uint64_t(l) * stride), packed);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(outB + uint64_t(l) * stride), _mm_unpackhi_epi64(packed, packed));
  }
}
#endif  // DEXJPEG_AVX2_FORM

// The transforms of one form, by how much of the block is used.
#if DEXJPEG_AVX2_FORM
DEXJPEG_AVX2 void ScaledIDCT2PairAVX2(const int16_t* a, int lastA, const int16_t* b, int lastB, const QuantTable& q,
                                      int16_t* outA, int16_t* outB, uint32_t stride);
#endif

struct IDCTForm {
  using Transform = void (*)(const int16_t*, const QuantTable&, int16_t*, uint32_t);
  Transform full;     // the 8x8 transform
  Transform quarter;  // inputs in rows and columns 0..3
  Transform corner;   // inputs in rows and columns 0..1
  BlockTransformer::Pair pair;  // two 8x8 transforms at once, or null
  // To 4 x 4, 4 x 2 or 2 x 4 means; `rows` as ScaledIDCT2 takes it.
  void (*scaled4)(const int16_t*, int rows, const QuantTable&, int16_t*, uint32_t, int across, int down);
  BlockTransformer::Pair4 pair4;  // two blocks to 4 x 4 means at once, or null
  BlockTransformer::Pair4 pair2;  // two blocks to 2 x 2 means at once, or null
};

const IDCTForm kPlainIDCT = {IDCT8x8Plain, IDCT8x8Plain, IDCT2x2Plain, nullptr, ScaledIDCT4Plain, nullptr, nullptr};
#if DEXJPEG_SSE2
const IDCTForm kSSE2IDCT = {IDCT8x8SSE2, IDCT4x4SSE2, IDCT2x2SSE2, nullptr, ScaledIDCT4SSE2, nullptr, nullptr};
#endif
#if DEXJPEG_AVX2_FORM
const IDCTForm kAVX2IDCT = {IDCT8x8AVX2,     IDCT4x4SSE2,         IDCT2x2SSE2,        IDCT8x8PairAVX2,
                            ScaledIDCT4AVX2, ScaledIDCT4PairAVX2, ScaledIDCT2PairAVX2};
#endif

const IDCTForm* FormTransforms(DecoderForm form) {
  switch (form) {
#if DEXJPEG_AVX2_FORM
    case DecoderForm::kAVX2: return &kAVX2IDCT;
#endif
#if DEXJPEG_SSE2
    case DecoderForm::kSSE2: return &kSSE2IDCT;
#endif
    default: return &kPlainIDCT;
  }
}

std::atomic<int> gIDCTForm{-1};
std::atomic<const IDCTForm*> gIDCT{nullptr};

const IDCTForm& CurrentIDCT() {
  const IDCTForm* form = gIDCT.load(std::memory_order_relaxed);
  if (form) return *form;
  form = FormTransforms(CurrentDecoderForm());
  gIDCT.store(form, std::memory_order_relaxed);
  return *form;
}

}  // namespace

DecoderForm BestDecoderForm() {
#if DEXJPEG_AVX2_FORM
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return DecoderForm::kAVX2;
#endif
#if DEXJPEG_SSE2
  return DecoderForm::kSSE2;
#else
  return DecoderForm::kPlain;
#endif
}

DecoderForm CurrentDecoderForm() {
  int form = gIDCTForm.load(std::memory_order_relaxed);
  if (form < 0) {
    form = int(BestDecoderForm());
    gIDCTForm.store(form, std::memory_order_relaxed);
  }
  return DecoderForm(form);
}

void SetDecoderForm(DecoderForm form) {
  const DecoderForm best = BestDecoderForm();
  if (int(form) > int(best)) form = best;
  gIDCTForm.store(int(form), std::memory_order_relaxed);
  gIDCT.store(FormTransforms(form), std::memory_order_relaxed);
}

void InverseDCTBlock(const int16_t* c, int lastIndex, const QuantTable& q, int16_t* out, uint32_t stride) {
  if (lastIndex <= 1) {
    DCFill(c, q, out, stride);
    return;
  }
  const IDCTForm& form = CurrentIDCT();
  if (lastIndex <= 3) {
    form.corner(c, q, out, stride);
  } else if (lastIndex <= 10) {
    form.quarter(c, q, out, stride);
  } else {
    form.full(c, q, out, stride);
  }
}

namespace {


inline int16_t ScaledSample(float v) {
  const int32_t r = int32_t(v + (v >= 0 ? 0.5f : -0.5f));
  return int16_t(r < -1024 ? -1024 : (r > 1023 ? 1023 : r));
}

// Side 2: only u and v of 0 and the odd ones contribute, so with
// p(v, u) = c(v, u) * weights2(v, u), A(u) = the sum of p over v and
// B(u) = p(0, u) minus the sum of p over the odd v,
//   out(0, 0) = sum A,  out(0, 1) = A(0) - sum of A over odd u = 2 A(0) - sum A,
//   out(1, 0) = sum B,  out(1, 1) = 2 B(0) - sum B.
// Rows 2, 4 and 6 carry only zero factors and are passed over.
#if DEXJPEG_SSE2
// The four samples from the row sums: `low` and `high` over every row used,
// `firstLow` and `firstHigh` over row 0 (lanes u and u + 4).
inline void Finish2x2(__m128 low, __m128 high, __m128 firstLow, __m128 firstHigh, int16_t* out, uint32_t stride) {
  // Both sums at once: lanes 0, 1 of `pairs` hold A's halves, lanes 2, 3 p(0)'s.
  const __m128 a = _mm_add_ps(low, high), p = _mm_add_ps(firstLow, firstHigh);
  const __m128 pairs = _mm_add_ps(_mm_movelh_ps(a, p), _mm_movehl_ps(p, a));
  // sumA in lane 0, sumP in lane 2.
  const __m128 sums = _mm_add_ps(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(3, 3, 1, 1)));
  const __m128 sumA = _mm_shuffle_ps(sums, sums, 0), sumP = _mm_shuffle_ps(sums, sums, _MM_SHUFFLE(2, 2, 2, 2));
  const __m128 a0 = _mm_shuffle_ps(low, low, 0), p0 = _mm_shuffle_ps(firstLow, firstLow, 0);
  const __m128 two = _mm_set1_ps(2.0f);
  const __m128 sumB = _mm_sub_ps(_mm_mul_ps(two, sumP), sumA), b0 = _mm_sub_ps(_mm_mul_ps(two, p0), a0);
  // [sumA, 2 a0 - sumA, sumB, 2 b0 - sumB]
  const __m128 firsts = _mm_unpacklo_ps(sumA, sumB);                                   // sumA sumB . .
  const __m128 seconds = _mm_sub_ps(_mm_mul_ps(two, _mm_unpacklo_ps(a0, b0)), firsts);  // 2a0-sumA 2b0-sumB
  __m128 v = _mm_unpacklo_ps(firsts, seconds);  // sumA, 2a0 - sumA, sumB, 2b0 - sumB
  v = _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(-1024.0f)), _mm_set1_ps(1023.0f));
  const __m128 half = _mm_or_ps(_mm_and_ps(v, _mm_set1_ps(-0.0f)), _mm_set1_ps(0.5f));
  const __m128i r = _mm_cvttps_epi32(_mm_add_ps(v, half));
  const __m128i packed = _mm_packs_epi32(r, r);
  const int32_t top = _mm_cvtsi128_si32(packed), bottom = _mm_cvtsi128_si32(_mm_srli_si128(packed, 4));
  std::memcpy(out, &top, sizeof top);
  std::memcpy(out + stride, &bottom, sizeof bottom);
}
#endif

#if DEXJPEG_AVX2_FORM
DEXJPEG_AVX2 void ScaledIDCT2AVX2(const int16_t* c, int rows, const QuantTable& q, int16_t* out, uint32_t stride) {
  const auto weigh = [&](int v) DEXJPEG_AVX2 {
    const __m256i row = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 8 * v)));
    return _mm256_mul_ps(_mm256_cvtepi32_ps(row), _mm256_loadu_ps(q.weights2 + 8 * v));
  };
  const __m256 first = _mm256_add_ps(_mm256_setzero_ps(), weigh(0));
  __m256 sum = first;
  for (int v = 1; v < rows; v += 2) sum = _mm256_add_ps(sum, weigh(v));
  Finish2x2(_mm256_castps256_ps128(sum), _mm256_extractf128_ps(sum, 1), _mm256_castps256_ps128(first),
            _mm256_extractf128_ps(first, 1), out, stride);
}

// Two blocks at once: Finish2x2's steps on both, block a's in the low half of
// each register and block b's in the high half.
DEXJPEG_AVX2 void ScaledIDCT2PairAVX2(const int16_t* a, int lastA, const int16_t* b, int lastB, const QuantTable& q,
                                      int16_t* outA, int16_t* outB, uint32_t stride) {
  const auto sums = [&](const int16_t* c, int rows, __m256* sum, __m256* first) DEXJPEG_AVX2 {
    const auto weigh = [&](int v) DEXJPEG_AVX2 {
      const __m256i row = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 8 * v)));
      return _mm256_mul_ps(_mm256_cvtepi32_ps(row), _mm256_loadu_ps(q.weights2 + 8 * v));
    };
    *first = _mm256_add_ps(_mm256_setzero_ps(), weigh(0));
    *sum = *first;
    for (int v = 1; v < rows; v += 2) *sum = _mm256_add_ps(*sum, weigh(v));
  };
  __m256 sumA, firstA, sumB, firstB;
  sums(a, RowsUsed(lastA), &sumA, &firstA);
  sums(b, RowsUsed(lastB), &sumB, &firstB);
  const __m256 low = _mm256_permute2f128_ps(sumA, sumB, 0x20), high = _mm256_permute2f128_ps(sumA, sumB, 0x31);
  const __m256 firstLow = _mm256_permute2f128_ps(firstA, firstB, 0x20);
  const __m256 firstHigh = _mm256_permute2f128_ps(firstA, firstB, 0x31);
  // As _mm_movelh_ps(s, p) and _mm_movehl_ps(p, s) in each half.
  const __m256 s = _mm256_add_ps(low, high), p = _mm256_add_ps(firstLow, firstHigh);
  const __m256d sd = _mm256_castps_pd(s), pd = _mm256_castps_pd(p);
  const __m256 pairs = _mm256_add_ps(_mm256_castpd_ps(_mm256_unpacklo_pd(sd, pd)),
                                     _mm256_castpd_ps(_mm256_unpackhi_pd(sd, pd)));
  const __m256 totals = _mm256_add_ps(pairs, _mm256_shuffle_ps(pairs, pairs, _MM_SHUFFLE(3, 3, 1, 1)));
  const __m256 sumS = _mm256_shuffle_ps(totals, totals, 0);
  const __m256 sumP = _mm256_shuffle_ps(totals, totals, _MM_SHUFFLE(2, 2, 2, 2));
  const __m256 s0 = _mm256_shuffle_ps(low, low, 0), p0 = _mm256_shuffle_ps(firstLow, firstLow, 0);
  const __m256 two = _mm256_set1_ps(2.0f);
  const __m256 sumT = _mm256_sub_ps(_mm256_mul_ps(two, sumP), sumS), t0 = _mm256_sub_ps(_mm256_mul_ps(two, p0), s0);
  const __m256 firsts = _mm256_unpacklo_ps(sumS, sumT);
  const __m256 seconds = _mm256_sub_ps(_mm256_mul_ps(two, _mm256_unpacklo_ps(s0, t0)), firsts);
  __m256 v = _mm256_unpacklo_ps(firsts, seconds);
  v = _mm256_min_ps(_mm256_max_ps(v, _mm256_set1_ps(-1024.0f)), _mm256_set1_ps(1023.0f));
  const __m256 half = _mm256_or_ps(_mm256_and_ps(v, _mm256_set1_ps(-0.0f)), _mm256_set1_ps(0.5f));
  const __m256i r = _mm256_cvttps_epi32(_mm256_add_ps(v, half));
  const __m128i packed = _mm_packs_epi32(_mm256_castsi256_si128(r), _mm256_extracti128_si256(r, 1));
  const int32_t topA = _mm_cvtsi128_si32(packed), bottomA = _mm_cvtsi128_si32(_mm_srli_si128(packed, 4));
  const int32_t topB = _mm_cvtsi128_si32(_mm_srli_si128(packed, 8));
  const int32_t bottomB = _mm_cvtsi128_si32(_mm_srli_si128(packed, 12));
  std::memcpy(outA, &topA, sizeof topA);
  std::memcpy(outA + stride, &bottomA, sizeof bottomA);
  std::memcpy(outB, &topB, sizeof topB);
  std::memcpy(outB + stride, &bottomB, sizeof bottomB);
}
#endif

void ScaledIDCT2(const int16_t* c, int rows, const QuantTable& q, int16_t* out, uint32_t stride) {
#if DEXJPEG_AVX2_FORM
  if (CurrentDecoderForm() == DecoderForm::kAVX2) {
    ScaledIDCT2AVX2(c, rows, q, out, stride);
    return;
  }
#endif
#if DEXJPEG_SSE2
  __m128 low = _mm_setzero_ps(), high = _mm_setzero_ps(), firstLow = low, firstHigh = high;
  for (int v = 0; v < rows; v += v == 0 ? 1 : 2) {
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 8 * v));
    const __m128 lo = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(r, r), 16));
    const __m128 hi = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(r, r), 16));
    low = _mm_add_ps(low, _mm_mul_ps(lo, _mm_load_ps(q.weights2 + 8 * v)));
    high = _mm_add_ps(high, _mm_mul_ps(hi, _mm_load_ps(q.weights2 + 8 * v + 4)));
    if (v == 0) {
      firstLow = low;
      firstHigh = high;
    }
  }
  Finish2x2(low, high, firstLow, firstHigh, out, stride);
#else
  float a[8] = {}, first[8] = {};
  for (int v = 0; v < rows; v += v == 0 ? 1 : 2) {
    for (int u = 0; u < 8; ++u) a[u] += float(c[8 * v + u]) * q.weights2[8 * v + u];
    if (v == 0) std::memcpy(first, a, sizeof a);
  }
  const float sumA = ((a[0] + a[4]) + (a[1] + a[5])) + ((a[2] + a[6]) + (a[3] + a[7]));
  const float sumP = ((first[0] + first[4]) + (first[1] + first[5])) + ((first[2] + first[6]) + (first[3] + first[7]));
  const float a0 = a[0], p0 = first[0];
  const float sumB = 2 * sumP - sumA, b0 = 2 * p0 - a0;
  out[0] = ScaledSample(sumA);
  out[1] = ScaledSample(2 * a0 - sumA);
  out[stride] = ScaledSample(sumB);
  out[stride + 1] = ScaledSample(2 * b0 - sumB);
#endif
}

// Writes the means of `full` (8 rows of 8) over groups of (8 / across) x
// (8 / down) samples, rounded to nearest.
void AverageBlock(const int16_t* full, int16_t* out, uint32_t stride, int across, int down) {
  const int groupX = 8 / across, groupY = 8 / down;
  const int shift = (groupX == 1 ? 0 : groupX == 2 ? 1 : groupX == 4 ? 2 : 3) +
                    (groupY == 1 ? 0 : groupY == 2 ? 1 : groupY == 4 ? 2 : 3);
#if DEXJPEG_SSE2
  // Rows added in groups (16 bits hold four samples' sum), then columns in
  // pairs by a multiply-add with ones and, for groups of four, once more.
  if (groupX <= 4 && groupY <= 4) {
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i half32 = _mm_set1_epi32((1 << shift) >> 1), half16 = _mm_set1_epi16(int16_t((1 << shift) >> 1));
    for (int y = 0; y < down; ++y) {
      const int16_t* rows = full + 8 * groupY * y;
      __m128i sum = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows));
      for (int j = 1; j < groupY; ++j) {
        sum = _mm_add_epi16(sum, _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + 8 * j)));
      }
      int16_t* target = out + uint64_t(y) * stride;
      if (groupX == 1) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm_srai_epi16(_mm_add_epi16(sum, half16), shift));
        continue;
      }
      __m128i pairs = _mm_madd_epi16(sum, ones);  // four sums of column pairs
      if (groupX == 4) pairs = _mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, _MM_SHUFFLE(3, 3, 1, 1)));
      const __m128i means = _mm_srai_epi32(_mm_add_epi32(pairs, half32), shift);
      if (groupX == 2) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(target), _mm_packs_epi32(means, means));
      } else {
        // Lanes 0 and 2 hold the two means.
        const __m128i packed = _mm_packs_epi32(_mm_shuffle_epi32(means, _MM_SHUFFLE(2, 0, 2, 0)), means);
        const int32_t two = _mm_cvtsi128_si32(packed);
        std::memcpy(target, &two, sizeof two);
      }
    }
    return;
  }
#endif
  const int half = (1 << shift) >> 1;
  for (int y = 0; y < down; ++y) {
    for (int x = 0; x < across; ++x) {
      int sum = 0;
      for (int j = 0; j < groupY; ++j) {
        const int16_t* row = full + 8 * (y * groupY + j) + x * groupX;
        for (int i = 0; i < groupX; ++i) sum += row[i];
      }
      out[uint64_t(y) * stride + x] = int16_t((sum + half) >> shift);
    }
  }
}

// Every shape but 2 x 2: the full transform, averaged. Out of line, so that
// its aligned buffer does not cost the common shapes a stack frame.
__attribute__((noinline)) void AveragedInverseDCTBlock(const int16_t* c, int lastIndex, const QuantTable& q, int16_t* out, uint32_t stride,
                             int across, int down) {
  alignas(32) int16_t full[64];
  InverseDCTBlock(c, lastIndex, q, full, 8);
  AverageBlock(full, out, stride, across, down);
}

}  // namespace

void ScaledInverseDCTBlock(const int16_t* c, int lastIndex, const QuantTable& q, int16_t* out, uint32_t stride,
                           int across, int down) {
  if (lastIndex <= 1) {
    FillDCBlock(c[0], q, out, stride, across, down);
    return;
  }
  const int rows = RowsUsed(lastIndex);
  if (across == 2 && down == 2) {
    ScaledIDCT2(c, rows, q, out, stride);
    return;
  }
  if (across <= 4 && down <= 4) {
    CurrentIDCT().scaled4(c, rows, q, out, stride, across, down);
    return;
  }
  AveragedInverseDCTBlock(c, lastIndex, q, out, stride, across, down);
}

BlockTransformer::BlockTransformer(const QuantTable& q, uint32_t stride, int side)
    : fQuant(q),
      fStride(stride),
      fSide(side),
      fPair(CurrentIDCT().pair),
      fPair4(side == 2 ? CurrentIDCT().pair2 : CurrentIDCT().pair4) {}

void BlockTransformer::Add(const int16_t* coefficients, int lastIndex, int16_t* out) {
  if (fSide != 8) {
    if (lastIndex <= 1 || !fPair4) {
      ScaledInverseDCTBlock(coefficients, lastIndex, fQuant, out, fStride, fSide, fSide);
    } else if (fPending) {
      fPair4(fPending, fPendingLast, coefficients, lastIndex, fQuant, fPendingOut, out, fStride);
      fPending = nullptr;
    } else {
      fPending = coefficients;
      fPendingOut = out;
      fPendingLast = lastIndex;
    }
  } else if (lastIndex <= 3 || !fPair) {
    InverseDCTBlock(coefficients, lastIndex, fQuant, out, fStride);
  } else if (fPending) {
    fPair(fPending, coefficients, fQuant, fPendingOut, out, fStride);
    fPending = nullptr;
  } else {
    fPending = coefficients;
    fPendingOut = out;
  }
}

void BlockTransformer::Flush() {
  if (!fPending) return;
  if (fSide != 8) {
    ScaledInverseDCTBlock(fPending, fPendingLast, fQuant, fPendingOut, fStride, fSide, fSide);
  } else {
    InverseDCTBlock(fPending, 64, fQuant, fPendingOut, fStride);
  }
  fPending = nullptr;
}

}  // namespace DexJPEG::Impl
