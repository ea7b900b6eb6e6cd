// JPEGColor.cpp - colour tables, row expansion and the converters into the caller's colour spaces.
//
// Sources are s16 samples in the inverse DCT's scale, 8 * (sample - 128).
// Each converter has a plain form for every pixel and, where it pays, an
// SSE2 form for runs of 16 pixels and an AVX2 form for runs of 32; the
// pixels a run does not fill take the plain form. Where a converter has
// vector forms its plain form computes what they compute, lane by lane, so
// every form gives identical samples.
#include "formats/jpeg/source/JPEGColor.h"
#include "formats/jpeg/source/JPEGIDCT.h"

#include <cstring>
#include <mutex>
#include <type_traits>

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

ColorTables gTables;
std::once_flag gTablesOnce;

inline int32_t R8(int32_t v) { return (v + 4) >> 3; }

inline uint8_t Level(const ColorTables& t, int16_t v) { return t.Range()[R8(v) + 128]; }

inline uint8_t ColorFill(uint8_t fill) { return fill; }

// YCbCr to RGB, table form, unclamped: callers index the range table.
struct Unclamped {
  int32_t r, g, b;
};

inline Unclamped YCCToRGB(const ColorTables& t, int16_t y, int16_t cb, int16_t cr) {
  const int32_t yy = (int32_t(y) + 1024) * 65536;
  const int o = ColorTables::kChromaOffset;
  return {(yy + t.crToR[cr + o] + 0x40000) >> 19, (yy - t.cbToG[cb + o] - t.crToG[cr + o] + 0x3FD00) >> 19,
          (yy + t.cbToB[cb + o] + 0x40000) >> 19};
}

// YCbCr to RGB as the vector forms compute it: 16-bit arithmetic that wraps,
// high halves of 16-bit products, a shift by 3 and the byte pack's clamp.
inline int16_t Wrap16(int32_t v) { return int16_t(uint16_t(uint32_t(v))); }
inline int16_t MulHigh(int16_t a, int16_t b) { return int16_t((int32_t(a) * int32_t(b)) >> 16); }
inline int16_t MulHighUnsigned(int16_t a, uint16_t b) { return int16_t((uint32_t(uint16_t(a)) * b) >> 16); }
inline uint8_t PackByte(int16_t v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// The chroma's shares of the three sums, worked out once per chroma sample.
struct ChromaTerms {
  int16_t r, g, b;
};

inline ChromaTerms Chroma(int16_t cb, int16_t cr) {
  const int16_t gCr = MulHighUnsigned(Wrap16(cr + 1345), 46802);
  const int16_t bCb = MulHighUnsigned(Wrap16(cb + 1344), 50594);
  return {Wrap16(cr + MulHigh(cr, 26345)), Wrap16(Wrap16(gCr - 960) + MulHigh(cb, 22554)),
          Wrap16(Wrap16(cb + bCb) - 1038)};
}

// Luma with the level shift (1024) and the rounding of the shift (4) added.
inline void ChromaToRGB(int16_t y, ChromaTerms c, uint8_t* o) {
  const int16_t biased = Wrap16(y + 1024 + 4);
  o[0] = PackByte(int16_t(Wrap16(biased + c.r) >> 3));
  o[1] = PackByte(int16_t(Wrap16(biased - c.g) >> 3));
  o[2] = PackByte(int16_t(Wrap16(biased + c.b) >> 3));
}

// ---------------------------------------------------------------------------
// Pixel operations. Scalar(src, x, fill, out) writes kChannels bytes;
// Vector(src, x, fill, out) 16 pixels of each channel, where kVector.

struct LevelsOp1 {
  static constexpr int kChannels = 1;
  static constexpr bool kVector = true;
  static void Scalar(const int16_t* const s[4], uint32_t x, uint8_t, uint8_t* o) { o[0] = Level(gTables, s[0][x]); }
};

template <int N>
struct LevelsOp {
  static constexpr int kChannels = N;
  static constexpr bool kVector = true;
  static void Scalar(const int16_t* const s[4], uint32_t x, uint8_t, uint8_t* o) {
    for (int c = 0; c < N; ++c) o[c] = Level(gTables, s[c][x]);
  }
};

template <bool kFill>
struct GreyToRGBOp {
  static constexpr int kChannels = kFill ? 4 : 3;
  static constexpr bool kVector = true;
  static void Scalar(const int16_t* const s[4], uint32_t x, uint8_t fill, uint8_t* o) {
    const uint8_t v = Level(gTables, s[0][x]);
    int i = 0;
    if constexpr (kFill) o[i++] = ColorFill(fill);
    o[i] = o[i + 1] = o[i + 2] = v;
  }
};

template <bool kFill>
struct YCCToRGBOp {
  static constexpr int kChannels = kFill ? 4 : 3;
  static constexpr bool kVector = true;
  static void Scalar(const int16_t* const s[4], uint32_t x, uint8_t fill, uint8_t* o) {
    int i = 0;
    if constexpr (kFill) o[i++] = ColorFill(fill);
    ChromaToRGB(s[0][x], Chroma(s[1][x], s[2][x]), o + i);
  }
};

// As YCCToRGBOp, with both chroma rows at half the horizontal resolution:
// each chroma sample serves two pixels, and its share of the sums is worked
// out once for both.
template <bool kFill>
struct YCCHalfToRGBOp {
  static constexpr int kChannels = kFill ? 4 : 3;
  static constexpr bool kVector = true;
  static void Scalar(const int16_t* const s[4], uint32_t x, uint8_t fill, uint8_t* o) {
    int i = 0;
    if constexpr (kFill) o[i++] = ColorFill(fill);
    ChromaToRGB(s[0][x], Chroma(s[1][x / 2], s[2][x / 2]), o + i);
  }
};

struct LabOp {
  static constexpr int kChannels = 3;
  static constexpr bool kVector = true;
  static void Scalar(const int16_t* const s[4], uint32_t x, uint8_t, uint8_t* o) {
    for (int c = 0; c < 3; ++c) o[c] = gTables.Range()[(s[c][x] >> 3) + 128];
  }
};

template <bool kFill>
struct CMYKToRGBOp {
  static constexpr int kChannels = kFill ? 4 : 3;
  static constexpr bool kVector = false;
  static void Scalar(const int16_t* const s[4], uint32_t x, uint8_t fill, uint8_t* o) {
    const uint32_t k = Level(gTables, s[3][x]);
    int i = 0;
    if constexpr (kFill) o[i++] = ColorFill(fill);
    for (int c = 0; c < 3; ++c) o[i + c] = uint8_t(Level(gTables, s[c][x]) * k / 255);
  }
};

// The vector forms compute the same sums in 32-bit lanes: each product
// whose factor exceeds 16 bits is split into a multiple of 65536, added to
// the luma before the shift into the high half, and a 16-bit remainder.
struct YCCKToCMYKOp {
  static constexpr int kChannels = 4;
  static constexpr bool kVector = true;
  static void Scalar(const int16_t* const s[4], uint32_t x, uint8_t, uint8_t* o) {
    const Unclamped u = YCCToRGB(gTables, s[0][x], s[1][x], s[2][x]);
    const uint8_t* range = gTables.Range();
    o[0] = uint8_t(255 - range[u.r]);
    o[1] = uint8_t(255 - range[u.g]);
    o[2] = uint8_t(255 - range[u.b]);
    o[3] = Level(gTables, s[3][x]);
  }
};

template <bool kFill>
struct YCCKToRGBOp {
  static constexpr int kChannels = kFill ? 4 : 3;
  static constexpr bool kVector = false;
  static uint8_t One(int32_t x, int32_t k) {
    int32_t v = (255 - x) * k / 255;  // truncates toward zero
    if (v > k) v = k;
    return gTables.Range()[v];
  }
  static void Scalar(const int16_t* const s[4], uint32_t x, uint8_t fill, uint8_t* o) {
    const Unclamped u = YCCToRGB(gTables, s[0][x], s[1][x], s[2][x]);
    const int32_t k = Level(gTables, s[3][x]);
    int i = 0;
    if constexpr (kFill) o[i++] = ColorFill(fill);
    o[i] = One(u.r, k);
    o[i + 1] = One(u.g, k);
    o[i + 2] = One(u.b, k);
  }
};

#if DEXJPEG_SSE2

inline __m128i Load8(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// (v + 1024 + 4) >> 3, saturated to a byte by the caller's pack: the
// level-shifted sample. Samples are never below -1024, so the sum is never
// negative.
inline __m128i LevelHalf(__m128i v) { return _mm_srli_epi16(_mm_add_epi16(v, _mm_set1_epi16(1024 + 4)), 3); }

inline __m128i Level16(const int16_t* p) { return _mm_packus_epi16(LevelHalf(Load8(p)), LevelHalf(Load8(p + 8))); }

// The sum already holds the rounding 4; the arithmetic shift leaves negative
// values negative and the byte pack that follows takes them to 0.
inline __m128i ColorFinish(__m128i v) { return _mm_srai_epi16(v, 3); }

// Luma with the level shift (1024) and the rounding of Finish (4) added.
inline __m128i BiasedLuma(__m128i y) { return _mm_add_epi16(y, _mm_set1_epi16(1024 + 4)); }

inline void YCCHalf(__m128i y, __m128i cb, __m128i cr, __m128i* r, __m128i* g, __m128i* b) {
  y = BiasedLuma(y);
  *r = ColorFinish(_mm_add_epi16(_mm_add_epi16(y, cr), _mm_mulhi_epi16(cr, _mm_set1_epi16(26345))));
  const __m128i gCr = _mm_mulhi_epu16(_mm_add_epi16(cr, _mm_set1_epi16(1345)), _mm_set1_epi16(int16_t(46802)));
  const __m128i gCb = _mm_mulhi_epi16(cb, _mm_set1_epi16(22554));
  *g = ColorFinish(_mm_sub_epi16(y, _mm_add_epi16(_mm_sub_epi16(gCr, _mm_set1_epi16(960)), gCb)));
  const __m128i bCb = _mm_mulhi_epu16(_mm_add_epi16(cb, _mm_set1_epi16(1344)), _mm_set1_epi16(int16_t(50594)));
  *b = ColorFinish(_mm_sub_epi16(_mm_add_epi16(_mm_add_epi16(y, cb), bCb), _mm_set1_epi16(1038)));
}

inline void YCC16(const int16_t* const s[4], uint32_t x, __m128i* r, __m128i* g, __m128i* b) {
  __m128i r0, g0, b0, r1, g1, b1;
  YCCHalf(Load8(s[0] + x), Load8(s[1] + x), Load8(s[2] + x), &r0, &g0, &b0);
  YCCHalf(Load8(s[0] + x + 8), Load8(s[1] + x + 8), Load8(s[2] + x + 8), &r1, &g1, &b1);
  *r = _mm_packus_epi16(r0, r1);
  *g = _mm_packus_epi16(g0, g1);
  *b = _mm_packus_epi16(b0, b1);
}

template <typename Op>
struct VectorOf;

template <>
struct VectorOf<LevelsOp1> {
  static void Run(const int16_t* const s[4], uint32_t x, uint8_t, __m128i* o) { o[0] = Level16(s[0] + x); }
};
template <int N>
struct VectorOf<LevelsOp<N>> {
  static void Run(const int16_t* const s[4], uint32_t x, uint8_t, __m128i* o) {
    for (int c = 0; c < N; ++c) o[c] = Level16(s[c] + x);
  }
};
template <bool kFill>
struct VectorOf<GreyToRGBOp<kFill>> {
  static void Run(const int16_t* const s[4], uint32_t x, uint8_t fill, __m128i* o) {
    const __m128i v = Level16(s[0] + x);
    int i = 0;
    if constexpr (kFill) o[i++] = _mm_set1_epi8(char(fill));
    o[i] = o[i + 1] = o[i + 2] = v;
  }
};
template <bool kFill>
struct VectorOf<YCCToRGBOp<kFill>> {
  static void Run(const int16_t* const s[4], uint32_t x, uint8_t fill, __m128i* o) {
    int i = 0;
    if constexpr (kFill) o[i++] = _mm_set1_epi8(char(fill));
    YCC16(s, x, &o[i], &o[i + 1], &o[i + 2]);
  }
};
template <bool kFill>
struct VectorOf<YCCHalfToRGBOp<kFill>> {
  static void Run(const int16_t* const s[4], uint32_t x, uint8_t fill, __m128i* o) {
    const __m128i cb = Load8(s[1] + x / 2), cr = Load8(s[2] + x / 2);
    const __m128i rc = _mm_add_epi16(cr, _mm_mulhi_epi16(cr, _mm_set1_epi16(26345)));
    const __m128i gCr = _mm_mulhi_epu16(_mm_add_epi16(cr, _mm_set1_epi16(1345)), _mm_set1_epi16(int16_t(46802)));
    const __m128i gc = _mm_add_epi16(_mm_sub_epi16(gCr, _mm_set1_epi16(960)), _mm_mulhi_epi16(cb, _mm_set1_epi16(22554)));
    const __m128i bCb = _mm_mulhi_epu16(_mm_add_epi16(cb, _mm_set1_epi16(1344)), _mm_set1_epi16(int16_t(50594)));
    const __m128i bc = _mm_sub_epi16(_mm_add_epi16(cb, bCb), _mm_set1_epi16(1038));
    const __m128i y0 = BiasedLuma(Load8(s[0] + x)), y1 = BiasedLuma(Load8(s[0] + x + 8));
    int i = 0;
    if constexpr (kFill) o[i++] = _mm_set1_epi8(char(fill));
    o[i] = _mm_packus_epi16(ColorFinish(_mm_add_epi16(y0, _mm_unpacklo_epi16(rc, rc))),
                            ColorFinish(_mm_add_epi16(y1, _mm_unpackhi_epi16(rc, rc))));
    o[i + 1] = _mm_packus_epi16(ColorFinish(_mm_sub_epi16(y0, _mm_unpacklo_epi16(gc, gc))),
                                ColorFinish(_mm_sub_epi16(y1, _mm_unpackhi_epi16(gc, gc))));
    o[i + 2] = _mm_packus_epi16(ColorFinish(_mm_add_epi16(y0, _mm_unpacklo_epi16(bc, bc))),
                                ColorFinish(_mm_add_epi16(y1, _mm_unpackhi_epi16(bc, bc))));
  }
};
template <>
struct VectorOf<LabOp> {
  static __m128i Half(const int16_t* p) {
    return _mm_add_epi16(_mm_srai_epi16(Load8(p), 3), _mm_set1_epi16(128));
  }
  static void Run(const int16_t* const s[4], uint32_t x, uint8_t, __m128i* o) {
    for (int c = 0; c < 3; ++c) o[c] = _mm_packus_epi16(Half(s[c] + x), Half(s[c] + x + 8));
  }
};

// YCCK to CMYK, exactly as YCCToRGB and the range table give it: 8 pixels
// of one channel, (high << 16) + madd(a, b; factors) + add, shifted by 19.
inline __m128i YCCSum19(__m128i high, __m128i a, __m128i b, __m128i factors, __m128i add) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low4 = _mm_add_epi32(_mm_unpacklo_epi16(zero, high), _mm_madd_epi16(_mm_unpacklo_epi16(a, b), factors));
  const __m128i high4 = _mm_add_epi32(_mm_unpackhi_epi16(zero, high), _mm_madd_epi16(_mm_unpackhi_epi16(a, b), factors));
  return _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(low4, add), 19), _mm_srai_epi32(_mm_add_epi32(high4, add), 19));
}

// 91881 = 65536 + 26345, 46802 = 65536 - 18734, 116130 = 2 * 65536 - 14942;
// the roundings 0x40000 and 0x3FD00 are 4 * 65536 and 3 * 65536 + 0xFD00.
inline void YCCKHalf(__m128i y, __m128i cb, __m128i cr, __m128i* r, __m128i* g, __m128i* b) {
  const __m128i zero = _mm_setzero_si128();
  *r = YCCSum19(_mm_add_epi16(_mm_add_epi16(y, cr), _mm_set1_epi16(1028)), cr, zero, _mm_set_epi16(0, 26345, 0, 26345, 0, 26345, 0, 26345),
                zero);
  *g = YCCSum19(_mm_add_epi16(_mm_sub_epi16(y, cr), _mm_set1_epi16(1027)), cb, cr,
                _mm_set_epi16(18734, -22554, 18734, -22554, 18734, -22554, 18734, -22554), _mm_set1_epi32(0xFD00));
  *b = YCCSum19(_mm_add_epi16(_mm_add_epi16(y, _mm_add_epi16(cb, cb)), _mm_set1_epi16(1028)), cb, zero,
                _mm_set_epi16(0, -14942, 0, -14942, 0, -14942, 0, -14942), zero);
}

template <>
struct VectorOf<YCCKToCMYKOp> {
  static void Run(const int16_t* const s[4], uint32_t x, uint8_t, __m128i* o) {
    __m128i r0, g0, b0, r1, g1, b1;
    YCCKHalf(Load8(s[0] + x), Load8(s[1] + x), Load8(s[2] + x), &r0, &g0, &b0);
    YCCKHalf(Load8(s[0] + x + 8), Load8(s[1] + x + 8), Load8(s[2] + x + 8), &r1, &g1, &b1);
    // The byte pack clamps as the range table does; 255 - v is v ^ 255.
    const __m128i ones = _mm_set1_epi8(char(0xFF));
    o[0] = _mm_xor_si128(_mm_packus_epi16(r0, r1), ones);
    o[1] = _mm_xor_si128(_mm_packus_epi16(g0, g1), ones);
    o[2] = _mm_xor_si128(_mm_packus_epi16(b0, b1), ones);
    o[3] = Level16(s[3] + x);
  }
};

// Packs four 32-bit pixels of three bytes each (fourth byte zero) into the
// first 12 bytes of the result.
inline __m128i Pack12(__m128i p) {
  const __m128i lowPixel = _mm_and_si128(p, _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF));
  const __m128i highPixel = _mm_and_si128(_mm_srli_epi64(p, 8), _mm_set_epi32(0x0000FFFF, int(0xFF000000), 0x0000FFFF,
                                                                                  int(0xFF000000)));
  const __m128i six = _mm_or_si128(lowPixel, highPixel);
  return _mm_or_si128(_mm_and_si128(six, _mm_set_epi32(0, 0, -1, -1)),
                      _mm_srli_si128(_mm_and_si128(six, _mm_set_epi32(-1, -1, 0, 0)), 2));
}

// 16 pixels of three channels, interleaved, into 48 bytes at `out`; writes up
// to 4 bytes beyond them.
inline void Store3Wide(uint8_t* out, __m128i c0, __m128i c1, __m128i c2) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = _mm_unpacklo_epi8(c0, c1), b = _mm_unpackhi_epi8(c0, c1);
  const __m128i c = _mm_unpacklo_epi8(c2, zero), d = _mm_unpackhi_epi8(c2, zero);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), Pack12(_mm_unpacklo_epi16(a, c)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), Pack12(_mm_unpackhi_epi16(a, c)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 24), Pack12(_mm_unpacklo_epi16(b, d)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 36), Pack12(_mm_unpackhi_epi16(b, d)));
}

inline void Store4(uint8_t* out, __m128i c0, __m128i c1, __m128i c2, __m128i c3) {
  const __m128i a = _mm_unpacklo_epi8(c0, c1), b = _mm_unpackhi_epi8(c0, c1);
  const __m128i c = _mm_unpacklo_epi8(c2, c3), d = _mm_unpackhi_epi8(c2, c3);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(a, c));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(a, c));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_unpacklo_epi16(b, d));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 48), _mm_unpackhi_epi16(b, d));
}

enum class JPEGColorLayout { Planar, Packed3, Packed4, Scattered };

template <int N>
JPEGColorLayout Classify(uint8_t* const dst[4], int32_t stride) {
  if (stride == 1) return JPEGColorLayout::Planar;
  bool adjacent = true;
  for (int i = 1; i < N; ++i) adjacent = adjacent && dst[i] == dst[0] + i;
  if (adjacent && N == 3 && stride == 3) return JPEGColorLayout::Packed3;
  if (adjacent && N == 4 && stride == 4) return JPEGColorLayout::Packed4;
  return JPEGColorLayout::Scattered;
}

#endif  // DEXJPEG_SSE2

#if DEXJPEG_SSE2

// Writes 16 pixels of N channels (ch[i]: channel i) at pixel x of a row of
// `count` pixels. Three interleaved channels go through `Exact3` where it is
// given (AVX2 form: exactly their 48 bytes); else they are written wide where
// the row has room.
struct NoExact3 {
  static void Store(uint8_t*, __m128i, __m128i, __m128i) {}
};

template <int N, typename Exact3 = NoExact3>
inline __attribute__((always_inline)) void StoreSixteen(JPEGColorLayout layout, const __m128i ch[4], uint8_t* const dst[4],
                                                        int32_t stride, uint32_t x, uint32_t count) {
  switch (layout) {
    case JPEGColorLayout::Planar:
      for (int i = 0; i < N; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst[i] + x), ch[i]);
      break;
    case JPEGColorLayout::Packed3:
      if constexpr (N == 3) {
        uint8_t* out = dst[0] + int64_t(x) * 3;
        if constexpr (!std::is_same_v<Exact3, NoExact3>) {
          Exact3::Store(out, ch[0], ch[1], ch[2]);
        } else if (x + 18 <= count) {
          Store3Wide(out, ch[0], ch[1], ch[2]);
        } else {
          alignas(16) uint8_t bounce[64];
          Store3Wide(bounce, ch[0], ch[1], ch[2]);
          std::memcpy(out, bounce, 48);
        }
      }
      break;
    case JPEGColorLayout::Packed4:
      if constexpr (N == 4) Store4(dst[0] + int64_t(x) * 4, ch[0], ch[1], ch[2], ch[3]);
      break;
    case JPEGColorLayout::Scattered: {
      alignas(16) uint8_t bytes[4][16];
      for (int i = 0; i < N; ++i) _mm_store_si128(reinterpret_cast<__m128i*>(bytes[i]), ch[i]);
      for (int i = 0; i < N; ++i) {
        uint8_t* out = dst[i] + int64_t(x) * stride;
        for (int k = 0; k < 16; ++k) out[int64_t(k) * stride] = bytes[i][k];
      }
      break;
    }
  }
}

#endif  // DEXJPEG_SSE2

// Pixels x..count-1 one at a time.
template <typename Op>
inline void ConvertPixels(const int16_t* const src[4], uint32_t x, uint32_t count, uint8_t* const dst[4],
                          int32_t stride, uint8_t fill) {
  for (; x < count; ++x) {
    uint8_t px[4];
    Op::Scalar(src, x, fill, px);
    for (int i = 0; i < Op::kChannels; ++i) dst[i][int64_t(x) * stride] = px[i];
  }
}

template <typename Op>
void ConvertRowPlain(const int16_t* const src[4], uint32_t count, uint8_t* const dst[4], int32_t stride,
                     uint8_t fill) {
  ConvertPixels<Op>(src, 0, count, dst, stride, fill);
}

#if DEXJPEG_SSE2

template <typename Op>
void ConvertRowSSE2(const int16_t* const src[4], uint32_t count, uint8_t* const dst[4], int32_t stride,
                    uint8_t fill) {
  uint32_t x = 0;
  if constexpr (Op::kVector) {
    if (count >= 16) {
      const JPEGColorLayout layout = Classify<Op::kChannels>(dst, stride);
      for (; x + 16 <= count; x += 16) {
        __m128i ch[4];
        VectorOf<Op>::Run(src, x, fill, ch);
        StoreSixteen<Op::kChannels>(layout, ch, dst, stride, x, count);
      }
    }
  }
  ConvertPixels<Op>(src, x, count, dst, stride, fill);
}

#endif  // DEXJPEG_SSE2

#if DEXJPEG_AVX2_FORM

// ---------------------------------------------------------------------------
// AVX2 form: 32 pixels at a time, the same arithmetic in 256-bit lanes.

DEXJPEG_AVX2 inline __m256i Load16(const int16_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Packs two vectors of 16 words to 32 bytes in order (the pack works within
// 128-bit halves).
DEXJPEG_AVX2 inline __m256i PackBytes(__m256i a, __m256i b) {
  return _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
}

DEXJPEG_AVX2 inline __m256i LevelWide(const int16_t* p) {
  const __m256i bias = _mm256_set1_epi16(1024 + 4);
  return PackBytes(_mm256_srli_epi16(_mm256_add_epi16(Load16(p), bias), 3),
                   _mm256_srli_epi16(_mm256_add_epi16(Load16(p + 16), bias), 3));
}

// The chroma's shares of the sums, as Chroma() computes them.
DEXJPEG_AVX2 inline void ChromaWide(__m256i cb, __m256i cr, __m256i* rc, __m256i* gc, __m256i* bc) {
  *rc = _mm256_add_epi16(cr, _mm256_mulhi_epi16(cr, _mm256_set1_epi16(26345)));
  const __m256i gCr =
      _mm256_mulhi_epu16(_mm256_add_epi16(cr, _mm256_set1_epi16(1345)), _mm256_set1_epi16(int16_t(46802)));
  *gc = _mm256_add_epi16(_mm256_sub_epi16(gCr, _mm256_set1_epi16(960)),
                         _mm256_mulhi_epi16(cb, _mm256_set1_epi16(22554)));
  const __m256i bCb =
      _mm256_mulhi_epu16(_mm256_add_epi16(cb, _mm256_set1_epi16(1344)), _mm256_set1_epi16(int16_t(50594)));
  *bc = _mm256_sub_epi16(_mm256_add_epi16(cb, bCb), _mm256_set1_epi16(1038));
}

// 32 pixels from luma halves y0, y1 (pixels 0-15, 16-31) and the chroma
// shares of those same pixels.
DEXJPEG_AVX2 inline void RGBWide(__m256i y0, __m256i y1, const __m256i rc[2], const __m256i gc[2],
                                 const __m256i bc[2], __m256i* o) {
  const __m256i bias = _mm256_set1_epi16(1024 + 4);
  y0 = _mm256_add_epi16(y0, bias);
  y1 = _mm256_add_epi16(y1, bias);
  o[0] = PackBytes(_mm256_srai_epi16(_mm256_add_epi16(y0, rc[0]), 3), _mm256_srai_epi16(_mm256_add_epi16(y1, rc[1]), 3));
  o[1] = PackBytes(_mm256_srai_epi16(_mm256_sub_epi16(y0, gc[0]), 3), _mm256_srai_epi16(_mm256_sub_epi16(y1, gc[1]), 3));
  o[2] = PackBytes(_mm256_srai_epi16(_mm256_add_epi16(y0, bc[0]), 3), _mm256_srai_epi16(_mm256_add_epi16(y1, bc[1]), 3));
}

// Runs of 32 pixels: Run(src, x, fill, out) gives 32 bytes of each channel.
// Operations without their own run take two SSE2 runs.
template <typename Op>
struct WideOf {
  static DEXJPEG_AVX2 void Run(const int16_t* const s[4], uint32_t x, uint8_t fill, __m256i* o) {
    __m128i a[4], b[4];
    VectorOf<Op>::Run(s, x, fill, a);
    VectorOf<Op>::Run(s, x + 16, fill, b);
    for (int i = 0; i < Op::kChannels; ++i) o[i] = _mm256_inserti128_si256(_mm256_castsi128_si256(a[i]), b[i], 1);
  }
};
template <>
struct WideOf<LevelsOp1> {
  static DEXJPEG_AVX2 void Run(const int16_t* const s[4], uint32_t x, uint8_t, __m256i* o) { o[0] = LevelWide(s[0] + x); }
};
template <int N>
struct WideOf<LevelsOp<N>> {
  static DEXJPEG_AVX2 void Run(const int16_t* const s[4], uint32_t x, uint8_t, __m256i* o) {
    for (int c = 0; c < N; ++c) o[c] = LevelWide(s[c] + x);
  }
};
template <bool kFill>
struct WideOf<YCCToRGBOp<kFill>> {
  static DEXJPEG_AVX2 void Run(const int16_t* const s[4], uint32_t x, uint8_t fill, __m256i* o) {
    __m256i rc[2], gc[2], bc[2];
    ChromaWide(Load16(s[1] + x), Load16(s[2] + x), &rc[0], &gc[0], &bc[0]);
    ChromaWide(Load16(s[1] + x + 16), Load16(s[2] + x + 16), &rc[1], &gc[1], &bc[1]);
    int i = 0;
    if constexpr (kFill) o[i++] = _mm256_set1_epi8(char(fill));
    RGBWide(Load16(s[0] + x), Load16(s[0] + x + 16), rc, gc, bc, o + i);
  }
};
template <bool kFill>
struct WideOf<YCCHalfToRGBOp<kFill>> {
  // Each chroma share serves two neighbouring pixels.
  static DEXJPEG_AVX2 void Twice(__m256i v, __m256i out[2]) {
    const __m256i ordered = _mm256_permute4x64_epi64(v, 0xD8);
    out[0] = _mm256_unpacklo_epi16(ordered, ordered);
    out[1] = _mm256_unpackhi_epi16(ordered, ordered);
  }
  static DEXJPEG_AVX2 void Run(const int16_t* const s[4], uint32_t x, uint8_t fill, __m256i* o) {
    __m256i r, g, b, rc[2], gc[2], bc[2];
    ChromaWide(Load16(s[1] + x / 2), Load16(s[2] + x / 2), &r, &g, &b);
    Twice(r, rc);
    Twice(g, gc);
    Twice(b, bc);
    int i = 0;
    if constexpr (kFill) o[i++] = _mm256_set1_epi8(char(fill));
    RGBWide(Load16(s[0] + x), Load16(s[0] + x + 16), rc, gc, bc, o + i);
  }
};

template <>
struct WideOf<YCCKToCMYKOp> {
  // As YCCSum19, 16 pixels; the unpacks and packs stay within 128-bit
  // halves, so the pixels come out in order.
  static DEXJPEG_AVX2 __m256i Sum19(__m256i high, __m256i a, __m256i b, __m256i factors, __m256i add) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = _mm256_add_epi32(_mm256_unpacklo_epi16(zero, high),
                                         _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), factors));
    const __m256i hi = _mm256_add_epi32(_mm256_unpackhi_epi16(zero, high),
                                        _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), factors));
    return _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(low, add), 19),
                              _mm256_srai_epi32(_mm256_add_epi32(hi, add), 19));
  }
  static DEXJPEG_AVX2 void Sixteen(const int16_t* const s[4], uint32_t x, __m256i* r, __m256i* g, __m256i* b) {
    const __m256i y = Load16(s[0] + x), cb = Load16(s[1] + x), cr = Load16(s[2] + x);
    const __m256i zero = _mm256_setzero_si256();
    *r = Sum19(_mm256_add_epi16(_mm256_add_epi16(y, cr), _mm256_set1_epi16(1028)), cr, zero,
               _mm256_set1_epi32(26345), zero);
    *g = Sum19(_mm256_add_epi16(_mm256_sub_epi16(y, cr), _mm256_set1_epi16(1027)), cb, cr,
               _mm256_set1_epi32(int32_t((uint32_t(18734) << 16) | uint16_t(-22554))), _mm256_set1_epi32(0xFD00));
    *b = Sum19(_mm256_add_epi16(_mm256_add_epi16(y, _mm256_add_epi16(cb, cb)), _mm256_set1_epi16(1028)), cb, zero,
               _mm256_set1_epi32(uint16_t(-14942)), zero);
  }
  static DEXJPEG_AVX2 void Run(const int16_t* const s[4], uint32_t x, uint8_t, __m256i* o) {
    __m256i r0, g0, b0, r1, g1, b1;
    Sixteen(s, x, &r0, &g0, &b0);
    Sixteen(s, x + 16, &r1, &g1, &b1);
    const __m256i ones = _mm256_set1_epi8(char(0xFF));
    o[0] = _mm256_xor_si256(PackBytes(r0, r1), ones);
    o[1] = _mm256_xor_si256(PackBytes(g0, g1), ones);
    o[2] = _mm256_xor_si256(PackBytes(b0, b1), ones);
    o[3] = LevelWide(s[3] + x);
  }
};

// Byte shuffles that interleave three channels of 16 pixels into three
// vectors: kInterleave3[k][c][i] is the pixel whose channel c lands at byte i
// of vector k, or 0x80 (a zero) where another channel's byte goes.
struct Interleave3Masks {
  uint8_t m[3][3][16];
};
constexpr Interleave3Masks MakeInterleave3() {
  Interleave3Masks t{};
  for (int k = 0; k < 3; ++k) {
    for (int c = 0; c < 3; ++c) {
      for (int i = 0; i < 16; ++i) {
        const int j = 16 * k + i;
        t.m[k][c][i] = uint8_t(j % 3 == c ? j / 3 : 0x80);
      }
    }
  }
  return t;
}
alignas(16) constexpr Interleave3Masks kInterleave3 = MakeInterleave3();

// 16 pixels of three channels into exactly 48 bytes at `out`.
struct Store3Exact {
  static DEXJPEG_AVX2 inline void Store(uint8_t* out, __m128i c0, __m128i c1, __m128i c2) {
    for (int k = 0; k < 3; ++k) {
      const __m128i* m = reinterpret_cast<const __m128i*>(kInterleave3.m[k]);
      const __m128i v = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(c0, _mm_load_si128(m)),
                                                  _mm_shuffle_epi8(c1, _mm_load_si128(m + 1))),
                                     _mm_shuffle_epi8(c2, _mm_load_si128(m + 2)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * k), v);
    }
  }
};

// 32 pixels of three channels into exactly 96 bytes at `out`; each channel's
// vector holds pixels 0-15 in its low half and 16-31 in its high half. The
// shuffles work within halves, so each of the three gives two 16-byte pieces
// at once, which then go out in order.
// The masks of kInterleave3, each twice, for both halves.
struct Interleave3WideMasks {
  uint8_t m[3][3][32];
};
constexpr Interleave3WideMasks MakeInterleave3Wide() {
  Interleave3WideMasks t{};
  for (int k = 0; k < 3; ++k) {
    for (int c = 0; c < 3; ++c) {
      for (int i = 0; i < 32; ++i) t.m[k][c][i] = kInterleave3.m[k][c][i % 16];
    }
  }
  return t;
}
alignas(32) constexpr Interleave3WideMasks kInterleave3Wide = MakeInterleave3Wide();

DEXJPEG_AVX2 inline void Store3Exact32(uint8_t* out, __m256i c0, __m256i c1, __m256i c2) {
  __m256i v[3];
  for (int k = 0; k < 3; ++k) {
    const __m256i* m = reinterpret_cast<const __m256i*>(kInterleave3Wide.m[k]);
    v[k] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(c0, _mm256_load_si256(m)),
                                           _mm256_shuffle_epi8(c1, _mm256_load_si256(m + 1))),
                           _mm256_shuffle_epi8(c2, _mm256_load_si256(m + 2)));
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(v[0], v[1], 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), _mm256_permute2x128_si256(v[2], v[0], 0x30));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 64), _mm256_permute2x128_si256(v[1], v[2], 0x31));
}

template <typename Op>
DEXJPEG_AVX2 void ConvertRowAVX2(const int16_t* const src[4], uint32_t count, uint8_t* const dst[4], int32_t stride,
                                 uint8_t fill) {
  constexpr int N = Op::kChannels;
  uint32_t x = 0;
  if constexpr (Op::kVector) {
    if (count >= 16) {
      const JPEGColorLayout layout = Classify<N>(dst, stride);
      for (; x + 32 <= count; x += 32) {
        __m256i wide[4];
        WideOf<Op>::Run(src, x, fill, wide);
        if (layout == JPEGColorLayout::Planar) {
          for (int i = 0; i < N; ++i) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst[i] + x), wide[i]);
          continue;
        }
        if constexpr (N == 3) {
          if (layout == JPEGColorLayout::Packed3) {
            Store3Exact32(dst[0] + int64_t(x) * 3, wide[0], wide[1], wide[2]);
            continue;
          }
        }
        __m128i low[4], high[4];
        for (int i = 0; i < N; ++i) {
          low[i] = _mm256_castsi256_si128(wide[i]);
          high[i] = _mm256_extracti128_si256(wide[i], 1);
        }
        StoreSixteen<N, Store3Exact>(layout, low, dst, stride, x, count);
        StoreSixteen<N, Store3Exact>(layout, high, dst, stride, x + 16, count);
      }
      for (; x + 16 <= count; x += 16) {
        __m128i ch[4];
        VectorOf<Op>::Run(src, x, fill, ch);
        StoreSixteen<N, Store3Exact>(layout, ch, dst, stride, x, count);
      }
    }
  }
  ConvertPixels<Op>(src, x, count, dst, stride, fill);
}

#endif  // DEXJPEG_AVX2_FORM

// The converter of `Op` in the current form.
template <typename Op>
RowConverter RowConverterFor() {
  switch (CurrentDecoderForm()) {
#if DEXJPEG_AVX2_FORM
    case DecoderForm::kAVX2: return &ConvertRowAVX2<Op>;
#endif
#if DEXJPEG_SSE2
    case DecoderForm::kSSE2: return &ConvertRowSSE2<Op>;
#endif
    default: return &ConvertRowPlain<Op>;
  }
}

}  // namespace

void BuildColorTables() {
  std::call_once(gTablesOnce, [] {
    ColorTables& t = gTables;
    for (int i = -256; i < 512; ++i) t.rangeStorage[i + 256] = uint8_t(i < 0 ? 0 : (i > 255 ? 255 : i));
    for (int i = -ColorTables::kChromaOffset; i <= 1336; ++i) {
      const int j = i + ColorTables::kChromaOffset;
      t.crToR[j] = 91881 * i;
      t.cbToB[j] = 116130 * i;
      t.crToG[j] = 46802 * i;
      t.cbToG[j] = 22554 * i;
    }
    for (int v = 0; v < 256; ++v) {
      t.encoder[0][v] = 77 * v - 32768;
      t.encoder[1][v] = 150 * v;
      t.encoder[2][v] = 29 * v;
      t.encoder[3][v] = -43 * v;
      t.encoder[4][v] = -85 * v;
      t.encoder[5][v] = -107 * v;
      t.encoder[6][v] = -21 * v;
      t.encoder[7][v] = int32_t(uint32_t(43 * v) << 16) - 77 * v + 32768;
      t.encoder[8][v] = int32_t(uint32_t(107 * v) << 16) + 150 * v;
      t.encoder[9][v] = int32_t(uint32_t(21 * v) << 16) + 29 * v;
    }
  });
}

const ColorTables& Tables() {
  BuildColorTables();
  return gTables;
}

RowConverter SelectConverter(int components, DexJPEGColorSpace space, bool noColorTransform, OutputDriver driver) {
  BuildColorTables();
  if (space == DexJPEGColorSpaceNative) {
    switch (components) {
      case 1: return RowConverterFor<LevelsOp1>();
      case 2: return RowConverterFor<LevelsOp<2>>();
      case 3: return RowConverterFor<LevelsOp<3>>();
      case 4: return RowConverterFor<LevelsOp<4>>();
      default: return nullptr;
    }
  }
  switch (components) {
    case 1:
      if (space == DexJPEGColorSpaceGray) return RowConverterFor<LevelsOp1>();
      if (space == DexJPEGColorSpaceRGB) return RowConverterFor<GreyToRGBOp<false>>();
      if (space == DexJPEGColorSpaceXRGB) return RowConverterFor<GreyToRGBOp<true>>();
      return nullptr;
    case 3:
      if (space == DexJPEGColorSpaceRGB) return RowConverterFor<YCCToRGBOp<false>>();
      if (space == DexJPEGColorSpaceXRGB) return RowConverterFor<YCCToRGBOp<true>>();
      if (space == DexJPEGColorSpaceLab) return RowConverterFor<LabOp>();
      if (space == DexJPEGColorSpaceGray && driver == OutputDriver::Chunk) return RowConverterFor<LevelsOp1>();
      return nullptr;
    case 4:
      if (noColorTransform) {
        if (space == DexJPEGColorSpaceCMYK) return RowConverterFor<LevelsOp<4>>();
        if (space == DexJPEGColorSpaceRGB) return RowConverterFor<CMYKToRGBOp<false>>();
        if (space == DexJPEGColorSpaceXRGB) return RowConverterFor<CMYKToRGBOp<true>>();
      } else {
        if (space == DexJPEGColorSpaceCMYK) return RowConverterFor<YCCKToCMYKOp>();
        if (space == DexJPEGColorSpaceRGB) return RowConverterFor<YCCKToRGBOp<false>>();
        if (space == DexJPEGColorSpaceXRGB) return RowConverterFor<YCCKToRGBOp<true>>();
      }
      return nullptr;
    default:
      return nullptr;
  }
}

RowConverter SelectHalfChromaConverter(DexJPEGColorSpace space) {
  BuildColorTables();
  if (space == DexJPEGColorSpaceRGB) return RowConverterFor<YCCHalfToRGBOp<false>>();
  if (space == DexJPEGColorSpaceXRGB) return RowConverterFor<YCCHalfToRGBOp<true>>();
  return nullptr;
}

void ExpandRow(int16_t* destination, const int16_t* source, uint32_t count, int factor) {
  if (factor == 1) {
    if (destination != source) std::memmove(destination, source, count * sizeof(int16_t));
    return;
  }
  uint32_t i = count;
#if DEXJPEG_SSE2
  if (factor == 2) {
    // Whole groups of 8 from the end; each writes 16 samples at or after
    // where it read, so nothing is overwritten before it is read.
    while (i >= 8) {
      i -= 8;
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + 2 * i + 8), _mm_unpackhi_epi16(v, v));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + 2 * i), _mm_unpacklo_epi16(v, v));
    }
  }
#endif
  while (i > 0) {
    --i;
    const int16_t v = source[i];
    for (int k = factor - 1; k >= 0; --k) destination[uint64_t(i) * factor + k] = v;
  }
}

}  // namespace DexJPEG::Impl
