// DCT decoder output: dequantisation, inverse transform, upsampling and
// colour conversion into interleaved rows.
//
// The transform is the Arai-Agui-Nakajima scaled DCT run backwards, in 32-bit
// integers with 18 fractional bits; its multiplications are shifts and adds,
// so that the output bytes are the same on every machine.
#include <cstring>

#include "fetchora/dct/DCTInternal.h"

// Hot loops are compiled twice on x86-64, with and without AVX2, and the
// loader picks the one the processor runs. Not under ThreadSanitizer, whose
// instrumented load-time resolver would run before the sanitizer starts.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define DCT_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define DCT_VECTOR_CLONES
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define DCT_HAVE_SSSE3 1
#include <immintrin.h>
#else
#define DCT_HAVE_SSSE3 0
#endif

namespace {

inline int32_t DCTOutputMul707(int32_t a) { return (a + (a >> 2) + ((a + (a >> 2) + (a >> 4)) >> 3)) >> 1; }
inline int32_t DCTOutputMul541(int32_t a) { return (a + (a >> 4) + ((a + ((a + (a >> 4)) >> 2)) >> 6)) >> 1; }
inline int32_t DCTOutputMul383(int32_t a) { return ((a - (a >> 2)) >> 1) + ((a - (a >> 6)) >> 7); }
inline int32_t DCTOutputMul1307(int32_t a) { return a + (a >> 2) + (a >> 4) - ((a - (a >> 2)) >> 7); }

// One-dimensional scaled inverse DCT over eight values `stride` apart.
template <int S>
inline void Inverse1D(int32_t* p) {
  const int32_t i0 = p[0], i1 = p[S], i2 = p[2 * S], i3 = p[3 * S];
  const int32_t i4 = p[4 * S], i5 = p[5 * S], i6 = p[6 * S], i7 = p[7 * S];
  // Even part.
  const int32_t t10 = i0 + i4, t11 = i0 - i4;
  const int32_t t12 = DCTOutputMul707(i2 - i6);
  const int32_t t13 = i2 + i6 + t12;
  const int32_t e0 = t10 + t13, e3 = t10 - t13, e1 = t11 + t12, e2 = t11 - t12;
  // Odd part.
  const int32_t z13 = i5 + i3, z2 = i5 - i3, z11 = i1 + i7, z4 = i1 - i7;
  const int32_t z5 = DCTOutputMul383(z2 + z4);
  const int32_t o11 = DCTOutputMul707(z11 - z13);
  const int32_t o10 = DCTOutputMul541(z2) + z5;
  const int32_t o12 = DCTOutputMul1307(z4) - z5;
  const int32_t o4 = o10, o5 = o10 + o11, o6 = o11 + o12, o7 = z11 + z13 + o12;
  p[0] = e0 + o7;
  p[7 * S] = e0 - o7;
  p[S] = e1 + o6;
  p[6 * S] = e1 - o6;
  p[2 * S] = e2 + o5;
  p[5 * S] = e2 - o5;
  p[3 * S] = e3 + o4;
  p[4 * S] = e3 - o4;
}

// The one-dimensional transform down the first index of an 8 x 8 array, for
// all eight values of the second index at once.
inline void ColumnsSideBySide(int32_t (&p)[8][8]) {
  for (int l = 0; l < 8; ++l) {
    const int32_t i0 = p[0][l], i1 = p[1][l], i2 = p[2][l], i3 = p[3][l];
    const int32_t i4 = p[4][l], i5 = p[5][l], i6 = p[6][l], i7 = p[7][l];
    const int32_t t10 = i0 + i4, t11 = i0 - i4;
    const int32_t t12 = DCTOutputMul707(i2 - i6);
    const int32_t t13 = i2 + i6 + t12;
    const int32_t e0 = t10 + t13, e3 = t10 - t13, e1 = t11 + t12, e2 = t11 - t12;
    const int32_t z13 = i5 + i3, z2 = i5 - i3, z11 = i1 + i7, z4 = i1 - i7;
    const int32_t z5 = DCTOutputMul383(z2 + z4);
    const int32_t o11 = DCTOutputMul707(z11 - z13);
    const int32_t o10 = DCTOutputMul541(z2) + z5;
    const int32_t o12 = DCTOutputMul1307(z4) - z5;
    const int32_t o4 = o10, o5 = o10 + o11, o6 = o11 + o12, o7 = z11 + z13 + o12;
    p[0][l] = e0 + o7;
    p[7][l] = e0 - o7;
    p[1][l] = e1 + o6;
    p[6][l] = e1 - o6;
    p[2][l] = e2 + o5;
    p[5][l] = e2 - o5;
    p[3][l] = e3 + o4;
    p[4][l] = e3 - o4;
  }
}

inline uint8_t Descale(int32_t x) {
  if (static_cast<uint32_t>(x) < (1u << 26)) return static_cast<uint8_t>(x >> 18);
  return x < 0 ? 0 : 255;
}

inline uint8_t Clamp255(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Slope-limited offset of chroma mode 1 for sample c between p and n.
inline int SlopeOffset(int p, int c, int n) {
  const int f = c - p, g = n - c;
  const int a = f < 0 ? -f : f, b = g < 0 ? -g : g;
  const int lo = a < b ? a : b, hi = a < b ? b : a;
  const int w = 2 * lo < hi ? 2 * lo : hi;
  const int signedW = f > 0 ? w : -w;
  return (f > 0 && g > 0) || (f < 0 && g < 0) ? (signedW + 2) >> 2 : 0;
}

// Left and right chroma of sample i (of n) under a horizontal mode.
inline void ChromaPair(int mode, const uint8_t* s, uint32_t i, uint32_t n, int* left, int* right) {
  const int c = s[i];
  if (mode == 2) {
    *left = *right = c;
  } else if (mode == 0) {
    *left = c;
    *right = i + 1 < n ? (c + s[i + 1] + 1) >> 1 : c;
  } else {
    const int w = SlopeOffset(i > 0 ? s[i - 1] : c, c, i + 1 < n ? s[i + 1] : c);
    *left = c - w;
    *right = c + w;
  }
}

inline int32_t Low11(int32_t x) { return static_cast<int32_t>(static_cast<uint32_t>(x) << 21) >> 21; }

// `red` is where red goes, 0 or 2; blue goes to the other end.
inline void YccToRgb(const DCTGlobals* g, int y, int cb, int cr, uint8_t* out, int red = 0) {
  const int32_t b = g->cbTab[cb], r = g->crTab[cr];
  out[red] = Clamp255(y + Low11(r));
  out[1] = Clamp255(y - ((b + r) >> 20));
  out[2 - red] = Clamp255(y + Low11(b));
}

inline void YcckToCmyk(const DCTGlobals* g, int y, int cb, int cr, int k, uint8_t* out) {
  YccToRgb(g, y, cb, cr, out);
  out[0] = static_cast<uint8_t>(255 - out[0]);
  out[1] = static_cast<uint8_t>(255 - out[1]);
  out[2] = static_cast<uint8_t>(255 - out[2]);
  out[3] = static_cast<uint8_t>(k);
}

// Strip row of component `c` that serves output row (a, b).
uint32_t StripRow(const DCTGlobals* g, const DCTComponent& c, int a, int b) {
  int k;
  if (c.vs == 1) {
    k = 0;
  } else if (g->maxv == 4) {
    k = c.vs == 2 ? b >> 1 : c.vs == 3 ? (b + 1) >> 1 : b;
  } else {
    k = g->maxv == c.vs + 1 ? b >> 1 : b;
  }
  return static_cast<uint32_t>(a * c.vs + k);
}

const uint8_t* StripRowPtr(const DCTGlobals* g, int comp, int a, int b) {
  const DCTComponent& c = g->jpframe[comp];
  return c.strip + static_cast<uint64_t>(StripRow(g, c, a, b)) * c.bw * 8;
}

// 2:1 horizontal chroma upsampling of `n` samples into `width` pixels.
void UpsampleChroma(int mode, const uint8_t* s, uint32_t n, uint8_t* out, uint32_t width) {
  for (uint32_t i = 0; i < n; ++i) {
    int l, r;
    ChromaPair(mode, s, i, n, &l, &r);
    out[2 * i] = static_cast<uint8_t>(l);
    if (2 * i + 1 < width) out[2 * i + 1] = static_cast<uint8_t>(r);
  }
}

#if DCT_HAVE_SSSE3
const bool kHaveAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

// Sixteen 16-bit lanes of 0..255 stored as sixteen bytes.
__attribute__((target("avx2"))) inline void StoreLowBytes(uint8_t* to, __m256i v) {
  const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(v, v), 0x08);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(bytes));
}

// SlopePairs for the sixteen inner samples from `i` on, in 16-bit lanes
// (every value it forms fits in them).
__attribute__((target("avx2"))) inline void SlopeStepAvx2(const uint8_t* s, uint32_t i, uint8_t* left, uint8_t* right) {
  const __m256i zero = _mm256_setzero_si256(), two = _mm256_set1_epi16(2), low = _mm256_set1_epi16(0xFF);
  const __m256i p = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i - 1)));
  const __m256i c = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
  const __m256i nx = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 1)));
  const __m256i f = _mm256_sub_epi16(c, p), g = _mm256_sub_epi16(nx, c);
  const __m256i a = _mm256_abs_epi16(f), b = _mm256_abs_epi16(g);
  const __m256i w0 =
      _mm256_min_epi16(_mm256_add_epi16(_mm256_min_epi16(a, b), _mm256_min_epi16(a, b)), _mm256_max_epi16(a, b));
  const __m256i rising = _mm256_cmpgt_epi16(f, zero);
  const __m256i mono = _mm256_or_si256(_mm256_and_si256(rising, _mm256_cmpgt_epi16(g, zero)),
                                       _mm256_and_si256(_mm256_cmpgt_epi16(zero, f), _mm256_cmpgt_epi16(zero, g)));
  const __m256i signedW = _mm256_blendv_epi8(_mm256_sub_epi16(zero, w0), w0, rising);
  const __m256i w = _mm256_and_si256(mono, _mm256_srai_epi16(_mm256_add_epi16(signedW, two), 2));
  // The low byte of each lane, as the plain form's cast keeps it.
  StoreLowBytes(left + i, _mm256_and_si256(_mm256_sub_epi16(c, w), low));
  StoreLowBytes(right + i, _mm256_and_si256(_mm256_add_epi16(c, w), low));
}

// SlopePairs' inner samples from `i` on, sixteen at a time, the last sixteen
// overlapping those before (each pair depends only on its neighbours); the
// index it stopped at.
__attribute__((target("avx2"))) uint32_t SlopePairsAvx2(const uint8_t* s, uint32_t i, uint32_t n, uint8_t* left,
                                                        uint8_t* right) {
  for (; i + 16 < n; i += 16) SlopeStepAvx2(s, i, left, right);
  if (i + 1 < n && n >= 18) {
    SlopeStepAvx2(s, n - 17, left, right);
    i = n - 1;
  }
  return i;
}
#else
constexpr bool kHaveAvx2 = false;
#endif

// Left and right chroma of every sample of a row under mode 1, in two arrays;
// vector: the inner samples in AVX2 registers.
DCT_VECTOR_CLONES
void SlopePairs(const uint8_t* __restrict s, uint32_t n, uint8_t* __restrict left, uint8_t* __restrict right,
                bool vector) {
  if (n == 0) return;
  auto edge = [&](uint32_t i) {
    int l, r;
    ChromaPair(1, s, i, n, &l, &r);
    left[i] = static_cast<uint8_t>(l);
    right[i] = static_cast<uint8_t>(r);
  };
  edge(0);
  uint32_t i = 1;
#if DCT_HAVE_SSSE3
  if (vector) i = SlopePairsAvx2(s, i, n, left, right);
#else
  (void)vector;
#endif
  for (; i + 1 < n; ++i) {
    const int p = s[i - 1], c = s[i], nx = s[i + 1];
    const int f = c - p, g = nx - c;
    const int a = f < 0 ? -f : f, b = g < 0 ? -g : g;
    const int lo = a < b ? a : b, hi = a < b ? b : a;
    const int w0 = 2 * lo < hi ? 2 * lo : hi;
    const int mono = (f > 0 && g > 0) || (f < 0 && g < 0);
    const int w = mono ? ((f > 0 ? w0 : -w0) + 2) >> 2 : 0;
    left[i] = static_cast<uint8_t>(c - w);
    right[i] = static_cast<uint8_t>(c + w);
  }
  if (n > 1) edge(n - 1);
}

// YCbCr to RGB over a row of n pixels, in three planes. The table
// equations, written out: the 11-bit red and blue fields hold the whole
// offset, so they are the shifted sums themselves.
DCT_VECTOR_CLONES
void ConvertPlanar(const uint8_t* __restrict y, const uint8_t* __restrict cb, const uint8_t* __restrict cr, uint32_t n,
                   uint8_t* __restrict r, uint8_t* __restrict g, uint8_t* __restrict b) {
  for (uint32_t x = 0; x < n; ++x) {
    const int32_t Y = y[x], Cb = cb[x], Cr = cr[x];
    const int32_t red = Y + ((Cr * 91881 - 11728000) >> 16);
    const int32_t blue = Y + ((Cb * 116130 - 14831872) >> 16);
    const int32_t green = Y - ((((Cb * 360853 - 45662848) & ~0xFFF) + ((Cr * 748826 - 95847680) & ~0xFFF)) >> 20);
    r[x] = static_cast<uint8_t>(red < 0 ? 0 : red > 255 ? 255 : red);
    g[x] = static_cast<uint8_t>(green < 0 ? 0 : green > 255 ? 255 : green);
    b[x] = static_cast<uint8_t>(blue < 0 ? 0 : blue > 255 ? 255 : blue);
  }
}

// Two rows of n bytes interleaved: left[0], right[0], left[1], ...; sixteen
// pairs at a time in SSE2 registers, the rest one by one.
void Interleave2(const uint8_t* __restrict left, const uint8_t* __restrict right, uint32_t n,
                 uint8_t* __restrict out) {
  uint32_t i = 0;
#if DCT_HAVE_SSSE3
  for (; i + 16 <= n; i += 16) {
    const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left + i));
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(right + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi8(l, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 16), _mm_unpackhi_epi8(l, r));
  }
#endif
  for (; i < n; ++i) {
    out[2 * i] = left[i];
    out[2 * i + 1] = right[i];
  }
}

// Three planes of n bytes interleaved into n pixels.
void Interleave3Scalar(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint32_t n, uint8_t* out) {
  for (uint32_t x = 0; x < n; ++x) {
    out[3 * x] = a[x];
    out[3 * x + 1] = b[x];
    out[3 * x + 2] = c[x];
  }
}

// Each of the three channels of n pixels moved by the luma difference
// y - yPrev, clamped to 0..255.
void AddLumaDiff3Scalar(uint8_t* out, const uint8_t* y, const uint8_t* yPrev, uint32_t n) {
  for (uint32_t x = 0; x < n; ++x) {
    const int d = y[x] - yPrev[x];
    for (int k = 0; k < 3; ++k) {
      const int v = out[3 * x + k] + d;
      out[3 * x + k] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
  }
}

#if DCT_HAVE_SSSE3
// Byte shuffles that spread 16 pixels of one plane over the three 16-byte
// parts of their interleaved form; -1 leaves a byte zero. kSpread[p][k] puts
// plane p (0..2) into part k, and with p == 3 puts one plane into all three
// channels of part k.
alignas(16) const int8_t kSpread[4][3][16] = {
    {{0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1, 5},
     {-1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10, -1},
     {-1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1, -1}},
    {{-1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1},
     {5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10},
     {-1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1}},
    {{-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1},
     {-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1},
     {10, -1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15}},
    {{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5},
     {5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10},
     {10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15}},
};

inline __m128i Mask(int p, int k) { return _mm_load_si128(reinterpret_cast<const __m128i*>(kSpread[p][k])); }

__attribute__((target("ssse3"))) void Interleave3Ssse3(const uint8_t* a, const uint8_t* b, const uint8_t* c,
                                                        uint32_t n, uint8_t* out) {
  uint32_t x = 0;
  for (; x + 16 <= n; x += 16, out += 48) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
    const __m128i vc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + x));
    for (int k = 0; k < 3; ++k) {
      const __m128i part = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(va, Mask(0, k)), _mm_shuffle_epi8(vb, Mask(1, k))),
                                        _mm_shuffle_epi8(vc, Mask(2, k)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * k), part);
    }
  }
  Interleave3Scalar(a + x, b + x, c + x, n - x, out);
}

// Unsigned saturating steps give the clamp: of the two differences one is 0.
__attribute__((target("ssse3"))) void AddLumaDiff3Ssse3(uint8_t* out, const uint8_t* y, const uint8_t* yPrev,
                                                         uint32_t n) {
  uint32_t x = 0;
  for (; x + 16 <= n; x += 16, out += 48) {
    const __m128i vy = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x));
    const __m128i vp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(yPrev + x));
    const __m128i up = _mm_subs_epu8(vy, vp), down = _mm_subs_epu8(vp, vy);
    for (int k = 0; k < 3; ++k) {
      __m128i* o = reinterpret_cast<__m128i*>(out + 16 * k);
      const __m128i m = Mask(3, k);
      const __m128i v = _mm_adds_epu8(_mm_loadu_si128(o), _mm_shuffle_epi8(up, m));
      _mm_storeu_si128(o, _mm_subs_epu8(v, _mm_shuffle_epi8(down, m)));
    }
  }
  AddLumaDiff3Scalar(out, y + x, yPrev + x, n - x);
}

const bool kHaveSsse3 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") != 0;
}();

void Interleave3(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint32_t n, uint8_t* out) {
  if (kHaveSsse3)
    Interleave3Ssse3(a, b, c, n, out);
  else
    Interleave3Scalar(a, b, c, n, out);
}

void AddLumaDiff3(uint8_t* out, const uint8_t* y, const uint8_t* yPrev, uint32_t n) {
  if (kHaveSsse3)
    AddLumaDiff3Ssse3(out, y, yPrev, n);
  else
    AddLumaDiff3Scalar(out, y, yPrev, n);
}
#else
inline void Interleave3(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint32_t n, uint8_t* out) {
  Interleave3Scalar(a, b, c, n, out);
}
inline void AddLumaDiff3(uint8_t* out, const uint8_t* y, const uint8_t* yPrev, uint32_t n) {
  AddLumaDiff3Scalar(out, y, yPrev, n);
}
#endif

// 2:1 chroma upsampled and converted to RGB.
void ConvertChroma21(const DCTGlobals* g, const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint32_t n,
                     uint32_t width, uint8_t* out) {
  uint8_t* ucb = g->chromaBuf;
  uint8_t* ucr = ucb + width + 16;
  if (g->chromaMode == 1) {
    uint8_t* left = ucr + width + 16;
    uint8_t* right = left + n + 8;
    SlopePairs(cb, n, left, right, kHaveAvx2);
    Interleave2(left, right, n, ucb);
    SlopePairs(cr, n, left, right, kHaveAvx2);
    Interleave2(left, right, n, ucr);
  } else {
    UpsampleChroma(g->chromaMode, cb, n, ucb, 2 * n);
    UpsampleChroma(g->chromaMode, cr, n, ucr, 2 * n);
  }
  uint8_t* planes = ucr + width + 16;
  uint8_t* red = planes + (g->blueFirst ? 2 * width : 0);
  uint8_t* blue = planes + (g->blueFirst ? 0 : 2 * width);
  ConvertPlanar(y, ucb, ucr, width, red, planes + width, blue);
  Interleave3(planes, planes + width, planes + 2 * width, width, out);
}

// One sample of component `comp` for pixel x under the general layout.
inline uint8_t GeneralSample(const uint8_t* s, int hs, int maxh, uint32_t x) {
  if (hs == maxh) return s[x];
  switch (maxh) {
    case 2: return s[x >> 1];
    case 3: {
      if (hs == 1) return s[x / 3];
      uint32_t j = x / 3, r = x % 3;
      if (r == 0) return s[2 * j];
      if (r == 2) return s[2 * j + 1];
      return static_cast<uint8_t>((s[2 * j] + s[2 * j + 1] + 1) >> 1);
    }
    default: {  // maxh 4
      if (hs == 1) return s[x >> 2];
      uint32_t j = x >> 2, r = x & 3;
      if (hs == 2) return s[2 * j + (r >> 1)];
      return s[3 * j + (r == 0 ? 0 : r == 3 ? 2 : 1)];
    }
  }
}

void ApplyTransform(const DCTGlobals* g, uint8_t* row) {
  const uint32_t n = g->lx;
  if (g->framecn == 3) {
    const int red = g->blueFirst ? 2 : 0;
    for (uint32_t x = 0; x < n; ++x, row += 3) YccToRgb(g, row[0], row[1], row[2], row, red);
  } else {
    for (uint32_t x = 0; x < n; ++x, row += 4) YcckToCmyk(g, row[0], row[1], row[2], row[3], row);
  }
}

#if DCT_HAVE_SSSE3
// The transform with each row of the block in one AVX2 register: the same
// additions and arithmetic shifts as Inverse1D, eight lanes at a time, so its
// bytes are those of the plain form.
__attribute__((target("avx2"))) inline __m256i Mul707Avx2(__m256i a) {
  const __m256i s = _mm256_add_epi32(a, _mm256_srai_epi32(a, 2));
  return _mm256_srai_epi32(_mm256_add_epi32(s, _mm256_srai_epi32(_mm256_add_epi32(s, _mm256_srai_epi32(a, 4)), 3)), 1);
}
__attribute__((target("avx2"))) inline __m256i Mul541Avx2(__m256i a) {
  const __m256i s = _mm256_add_epi32(a, _mm256_srai_epi32(a, 4));
  const __m256i t = _mm256_srai_epi32(_mm256_add_epi32(a, _mm256_srai_epi32(s, 2)), 6);
  return _mm256_srai_epi32(_mm256_add_epi32(s, t), 1);
}
__attribute__((target("avx2"))) inline __m256i Mul383Avx2(__m256i a) {
  return _mm256_add_epi32(_mm256_srai_epi32(_mm256_sub_epi32(a, _mm256_srai_epi32(a, 2)), 1),
                          _mm256_srai_epi32(_mm256_sub_epi32(a, _mm256_srai_epi32(a, 6)), 7));
}
__attribute__((target("avx2"))) inline __m256i Mul1307Avx2(__m256i a) {
  const __m256i q = _mm256_srai_epi32(a, 2);
  return _mm256_sub_epi32(_mm256_add_epi32(_mm256_add_epi32(a, q), _mm256_srai_epi32(a, 4)),
                          _mm256_srai_epi32(_mm256_sub_epi32(a, q), 7));
}

// One-dimensional transform down the eight registers, lane by lane.
__attribute__((target("avx2"))) inline void Inverse1DAvx2(__m256i (&p)[8]) {
  const __m256i t10 = _mm256_add_epi32(p[0], p[4]), t11 = _mm256_sub_epi32(p[0], p[4]);
  const __m256i t12 = Mul707Avx2(_mm256_sub_epi32(p[2], p[6]));
  const __m256i t13 = _mm256_add_epi32(_mm256_add_epi32(p[2], p[6]), t12);
  const __m256i e0 = _mm256_add_epi32(t10, t13), e3 = _mm256_sub_epi32(t10, t13);
  const __m256i e1 = _mm256_add_epi32(t11, t12), e2 = _mm256_sub_epi32(t11, t12);
  const __m256i z13 = _mm256_add_epi32(p[5], p[3]), z2 = _mm256_sub_epi32(p[5], p[3]);
  const __m256i z11 = _mm256_add_epi32(p[1], p[7]), z4 = _mm256_sub_epi32(p[1], p[7]);
  const __m256i z5 = Mul383Avx2(_mm256_add_epi32(z2, z4));
  const __m256i o11 = Mul707Avx2(_mm256_sub_epi32(z11, z13));
  const __m256i o10 = _mm256_add_epi32(Mul541Avx2(z2), z5);
  const __m256i o12 = _mm256_sub_epi32(Mul1307Avx2(z4), z5);
  const __m256i o5 = _mm256_add_epi32(o10, o11), o6 = _mm256_add_epi32(o11, o12);
  const __m256i o7 = _mm256_add_epi32(_mm256_add_epi32(z11, z13), o12);
  p[0] = _mm256_add_epi32(e0, o7);
  p[7] = _mm256_sub_epi32(e0, o7);
  p[1] = _mm256_add_epi32(e1, o6);
  p[6] = _mm256_sub_epi32(e1, o6);
  p[2] = _mm256_add_epi32(e2, o5);
  p[5] = _mm256_sub_epi32(e2, o5);
  p[3] = _mm256_add_epi32(e3, o10);
  p[4] = _mm256_sub_epi32(e3, o10);
}

__attribute__((target("avx2"))) inline void Transpose8x8Avx2(__m256i (&r)[8]) {
  __m256i t[8], u[8];
  for (int i = 0; i < 8; i += 2) {
    t[i] = _mm256_unpacklo_epi32(r[i], r[i + 1]);
    t[i + 1] = _mm256_unpackhi_epi32(r[i], r[i + 1]);
  }
  for (int i = 0; i < 8; i += 4) {
    u[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
    u[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
    u[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
    u[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
  }
  for (int i = 0; i < 4; ++i) {
    r[i] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x20);
    r[i + 4] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x31);
  }
}

// The block's columns, then its rows; rows below maxRow are zero already,
// so only those above it are read and cleared.
__attribute__((target("avx2"))) void InverseTransformAvx2(int32_t* blk, int maxRow, uint8_t* out, uint32_t stride) {
  __m256i r[8];
  const __m256i zero = _mm256_setzero_si256();
  for (int y = 0; y < 8; ++y) {
    if (y <= maxRow) {
      __m256i* row = reinterpret_cast<__m256i*>(blk + 8 * y);
      r[y] = _mm256_loadu_si256(row);
      _mm256_storeu_si256(row, zero);
    } else {
      r[y] = zero;
    }
  }
  Inverse1DAvx2(r);
  Transpose8x8Avx2(r);
  Inverse1DAvx2(r);
  Transpose8x8Avx2(r);
  // Descaled, clamped to 0..255 by the two saturating packs, one row of
  // eight bytes each.
  for (int y = 0; y < 8; y += 4) {
    const __m256i a = _mm256_permute4x64_epi64(
        _mm256_packs_epi32(_mm256_srai_epi32(r[y], 18), _mm256_srai_epi32(r[y + 1], 18)), 0xD8);
    const __m256i b = _mm256_permute4x64_epi64(
        _mm256_packs_epi32(_mm256_srai_epi32(r[y + 2], 18), _mm256_srai_epi32(r[y + 3], 18)), 0xD8);
    const __m256i bytes = _mm256_packus_epi16(a, b); // rows y, y + 2 | y + 1, y + 3
    const __m128i low = _mm256_castsi256_si128(bytes), high = _mm256_extracti128_si256(bytes, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (y + 0) * stride), low);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (y + 1) * stride), high);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (y + 2) * stride), _mm_unpackhi_epi64(low, low));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (y + 3) * stride), _mm_unpackhi_epi64(high, high));
  }
}

#endif

}  // namespace

void DCTSlopePairs(const uint8_t* s, uint32_t n, uint8_t* left, uint8_t* right, bool plain) {
  SlopePairs(s, n, left, right, kHaveAvx2 && !plain);
}

void DCTInverseTransform(int32_t* blk, int maxRow, int maxCol, uint8_t* out, uint32_t stride) {
#if DCT_HAVE_SSSE3
  if (maxRow != 0 && maxCol != 0 && kHaveAvx2) {
    blk[0] += 0x2020000; // as the plain form's level shift
    InverseTransformAvx2(blk, maxRow, out, stride);
    return;
  }
#endif
  DCTInverseTransformPlain(blk, maxRow, maxCol, out, stride);
}

DCT_VECTOR_CLONES
void DCTInverseTransformPlain(int32_t* blk, int maxRow, int maxCol, uint8_t* out, uint32_t stride) {
  blk[0] += 0x2020000;  // level shift and rounding: 128.5 in 18 fractional bits
  if (maxRow == 0) {
    // Every column is its first row repeated, so every row is the same.
    int32_t r[8];
    std::memcpy(r, blk, sizeof r);
    std::memset(blk, 0, sizeof r);
    uint8_t line[8];
    if (maxCol == 0) {
      std::memset(line, Descale(r[0]), 8);
    } else {
      Inverse1D<1>(r);
      for (int c = 0; c < 8; ++c) line[c] = Descale(r[c]);
    }
    for (int y = 0; y < 8; ++y, out += stride) std::memcpy(out, line, 8);
    return;
  }
  if (maxCol == 0) {
    // Only the first column: every row is constant.
    int32_t c[8];
    for (int y = 0; y < 8; ++y) c[y] = blk[8 * y];
    for (int y = 0; y <= maxRow; ++y) blk[8 * y] = 0;
    Inverse1D<1>(c);
    for (int y = 0; y < 8; ++y, out += stride) std::memset(out, Descale(c[y]), 8);
    return;
  }
  // Column pass with the eight columns side by side, then the row pass on
  // the transposed block, again eight lanes wide.
  alignas(32) int32_t w[8][8];
  std::memcpy(w, blk, sizeof w);
  std::memset(blk, 0, sizeof w);
  ColumnsSideBySide(w);
  alignas(32) int32_t t[8][8];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) t[x][y] = w[y][x];
  ColumnsSideBySide(t);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) w[y][x] = t[x][y];
  for (int y = 0; y < 8; ++y, out += stride)
    for (int x = 0; x < 8; ++x) {
      const int32_t v = w[y][x] >> 18;
      out[x] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

void DCTBuildColorTables(int32_t* cbTab, int32_t* crTab) {
  const int32_t k = static_cast<int32_t>(0xFF1DAF00u);
  for (int32_t i = 0; i < 256; ++i) {
    cbTab[i] = ((i * 360853 - 45662848) & ~0xFFF) | (((k + i * 116130) >> 16) & 0x7FF);
    crTab[i] = ((i * 748826 - 95847680) & ~0xFFF) | (((k + i * 91881 + 3103872) >> 16) & 0x7FF);
  }
}

void DCTBuildDequant(DCTGlobals* g) {
  for (int t = 0; t < 4; ++t)
    for (int k = 0; k < 64; ++k) g->dequant[t][k] = static_cast<int32_t>(g->qtab[t][k]) * DCTDQScale[k];
}

void DCTPrepareOutput(DCTGlobals* g) {
  const DCTComponent* c = g->jpframe;
  const int n = g->framecn;
  g->layout = kLayoutGeneral;
  if ((n == 3 || (n == 4 && g->ColorTransform != 0)) && c[1].hs == 1 && c[2].hs == 1) {
    if (g->maxh == 1 && g->ColorTransform != 0)
      g->layout = kLayoutFullConvert;
    else if (g->maxh == 2 && c[0].hs == 2 && (n == 3 || c[3].hs == 2))
      g->layout = kLayoutChroma21;
  }
  g->rowDiff = g->maxv > 1 && c[0].hs == g->maxh && c[0].vs == g->maxv && (n < 2 || c[1].vs == 1) &&
               (n < 3 || c[2].vs == 1) &&
               (n != 4 || (g->ColorTransform != 0 && c[3].hs == g->maxh && c[3].vs == g->maxv));
  if (g->ColorTransform != 0) DCTBuildColorTables(g->cbTab, g->crTab);
}

void DCTStripFromRaster(DCTGlobals* g, uint32_t strip) {
  alignas(32) int32_t coef[64] = {};
  for (int i = 0; i < g->framecn; ++i) {
    DCTComponent& c = g->jpframe[i];
    const int32_t* dq = g->dequant[c.tq & 3];
    const uint32_t stride = c.bw * 8;
    for (int v = 0; v < c.vs; ++v) {
      const DCTBlock* row = c.raster + (static_cast<uint64_t>(strip) * c.vs + v) * c.bw;
      uint8_t* out = c.strip + static_cast<uint64_t>(v) * 8 * stride;
      for (uint32_t bx = 0; bx < c.bw; ++bx) {
        const DCTBlock& b = row[bx];
        const int last = b.last > 63 ? 63 : b.last;
        for (int k = 0; k <= last; ++k)
          if (b.c[k] != 0) coef[kDCTNaturalOrder[k]] = b.c[k] * dq[k];
        DCTInverseTransform(coef, kDCTRowBound[last], kDCTColBound[last], out + bx * 8, stride);
      }
    }
  }
}

void DCTProduceRow(DCTGlobals* g, int a, int b) {
  uint8_t* out = g->rowBuf;
  const uint32_t width = g->lx;
  const int n = g->framecn;
  // Where a three-channel row puts its first channel: the other end when
  // it comes blue first.
  const int first = n == 3 && g->blueFirst ? 2 : 0;

  if (g->rowDiff && b > 0) {
    const uint8_t* y = StripRowPtr(g, 0, a, b);
    const uint8_t* yPrev = StripRowPtr(g, 0, a, b - 1);
    if (g->ColorTransform != 0 && n == 3) {
      AddLumaDiff3(out, y, yPrev, width);
    } else if (g->ColorTransform != 0 && n == 4) {
      const uint8_t* k = StripRowPtr(g, 3, a, b);
      for (uint32_t x = 0; x < width; ++x, out += 4) {
        const int d = y[x] - yPrev[x];
        out[0] = Clamp255(out[0] - d);
        out[1] = Clamp255(out[1] - d);
        out[2] = Clamp255(out[2] - d);
        out[3] = k[x];
      }
    } else {
      for (uint32_t x = 0; x < width; ++x) out[x * n + first] = y[x];
    }
    return;
  }

  const uint8_t* s[4] = {};
  for (int i = 0; i < n; ++i) s[i] = StripRowPtr(g, i, a, b);

  if (g->layout == kLayoutChroma21 && n == 3 && g->ColorTransform != 0) {
    ConvertChroma21(g, s[0], s[1], s[2], g->jpframe[1].sw, width, out);
    return;
  }
  if (g->layout == kLayoutFullConvert || g->layout == kLayoutChroma21) {
    const uint8_t* cb = s[1];
    const uint8_t* cr = s[2];
    if (g->layout == kLayoutChroma21) {
      uint8_t* up = g->chromaBuf;
      UpsampleChroma(g->chromaMode, s[1], g->jpframe[1].sw, up, width);
      UpsampleChroma(g->chromaMode, s[2], g->jpframe[2].sw, up + width + 16, width);
      cb = up;
      cr = up + width + 16;
    }
    const uint8_t* y = s[0];
    if (n == 4) {
      for (uint32_t x = 0; x < width; ++x, out += 4) YcckToCmyk(g, y[x], cb[x], cr[x], s[3][x], out);
    } else if (g->ColorTransform != 0) {
      for (uint32_t x = 0; x < width; ++x, out += 3) YccToRgb(g, y[x], cb[x], cr[x], out, first);
    } else {
      for (uint32_t x = 0; x < width; ++x, out += 3) {
        out[first] = y[x];
        out[1] = cb[x];
        out[2 - first] = cr[x];
      }
    }
    return;
  }

  if (n == 1) {
    const uint8_t* y = s[0];
    if (g->jpframe[0].hs == g->maxh) {
      std::memcpy(out, y, width);
    } else {
      for (uint32_t x = 0; x < width; ++x) out[x] = GeneralSample(y, g->jpframe[0].hs, g->maxh, x);
    }
    return;
  }
  // The transform reads its samples in their own order and writes each
  // pixel in the row's.
  const bool reversed = first != 0 && g->ColorTransform == 0;
  for (int i = 0; i < n; ++i) {
    const int hs = g->jpframe[i].hs;
    const int at = reversed ? 2 - i : i;
    for (uint32_t x = 0; x < width; ++x) out[x * n + at] = GeneralSample(s[i], hs, g->maxh, x);
  }
  if (g->ColorTransform != 0) ApplyTransform(g, out);
}
