// JPEGEncoderColor.cpp - RGB, grey, CMYK and native input to level-shifted component blocks.
#include "formats/jpeg/source/JPEGEncoderColor.h"

#include <algorithm>
#include <cmath>
#include <new>

#if defined(__x86_64__)
#include <immintrin.h>
#define DEXJPEG_SSSE3 __attribute__((target("ssse3")))
#endif

namespace DexJPEG::Impl {

namespace {

// Pixels gathered from a source row at a time; a multiple of 16.
constexpr uint32_t kChunk = 128;

// The source planes of one band with its clamping rules: rows at or beyond
// the band's last row read that row, columns at or beyond the width read the
// last column.
struct BandSource {
  const uint8_t* channel[4];
  int64_t pixelStride;
  int64_t rowStride;
  uint32_t rows;
  uint32_t width;

  const uint8_t* Row(int c, uint32_t y) const {
    return channel[c] + int64_t(y < rows ? y : rows - 1) * rowStride;
  }
  uint8_t Pixel(int c, uint32_t x, uint32_t y) const {
    return Row(c, y)[int64_t(x < width ? x : width - 1) * pixelStride];
  }
};

// Copies `count` samples of one source row from column x0, XOR `flip` (255
// inverts), into out.
void Gather(const BandSource& s, int c, uint32_t y, uint32_t x0, uint32_t count, uint8_t flip, int16_t* out) {
  const uint8_t* row = s.Row(c, y);
  const int64_t ps = s.pixelStride;
  const uint32_t inside = x0 < s.width ? std::min(count, s.width - x0) : 0;
  const uint8_t* p = row + int64_t(x0) * ps;
  uint32_t i = 0;
  if (ps == 3) {
    for (; i < inside; ++i) out[i] = int16_t(p[3 * i] ^ flip);
  } else if (ps == 4) {
    for (; i < inside; ++i) out[i] = int16_t(p[4 * i] ^ flip);
  } else if (ps == 1) {
    for (; i < inside; ++i) out[i] = int16_t(p[i] ^ flip);
  } else {
    for (; i < inside; ++i) out[i] = int16_t(p[int64_t(i) * ps] ^ flip);
  }
  const int16_t last = int16_t(row[int64_t(s.width - 1) * ps] ^ flip);
  for (; i < count; ++i) out[i] = last;
}

inline int16_t* BlockRow(const BandPlanes& out, int c, uint32_t bx, uint32_t oy) {
  return out.planes[c] + (uint64_t(oy >> 3) * out.blocksPerRow[c] + bx) * 64 + (oy & 7) * 8;
}

// Eight pixels: Y, Cb and Cr by the integer equations (either output may be null).
inline void ToYCC8(const int16_t* r, const int16_t* g, const int16_t* b, int16_t* y, int16_t* cb, int16_t* cr) {
#if defined(__SSE2__)
  const __m128i R = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
  const __m128i G = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g));
  const __m128i B = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  const __m128i one = _mm_set1_epi16(1);
  const __m128i rgLo = _mm_unpacklo_epi16(R, G), rgHi = _mm_unpackhi_epi16(R, G);
  const __m128i b1Lo = _mm_unpacklo_epi16(B, one), b1Hi = _mm_unpackhi_epi16(B, one);
  auto eq = [&](__m128i kRG, __m128i kB1) {
    const __m128i lo = _mm_add_epi32(_mm_madd_epi16(rgLo, kRG), _mm_madd_epi16(b1Lo, kB1));
    const __m128i hi = _mm_add_epi32(_mm_madd_epi16(rgHi, kRG), _mm_madd_epi16(b1Hi, kB1));
    return _mm_packs_epi32(lo, hi);
  };
  if (y)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(y),
                     eq(_mm_set_epi16(150, 77, 150, 77, 150, 77, 150, 77),
                        _mm_set_epi16(-32768, 29, -32768, 29, -32768, 29, -32768, 29)));
  if (cb)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cb),
                     eq(_mm_set_epi16(-85, -43, -85, -43, -85, -43, -85, -43),
                        _mm_set_epi16(0, 128, 0, 128, 0, 128, 0, 128)));
  if (cr)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cr),
                     eq(_mm_set_epi16(-107, 128, -107, 128, -107, 128, -107, 128),
                        _mm_set_epi16(0, -21, 0, -21, 0, -21, 0, -21)));
#else
  for (int i = 0; i < 8; ++i) {
    if (y) y[i] = int16_t(EncoderLuma(r[i], g[i], b[i]));
    if (cb) cb[i] = int16_t(EncoderCb(r[i], g[i], b[i]));
    if (cr) cr[i] = int16_t(EncoderCr(r[i], g[i], b[i]));
  }
#endif
}

// Eight samples of a plain channel: (v - 128) x 256.
inline void Level8(const int16_t* v, int16_t* out) {
#if defined(__SSE2__)
  const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_xor_si128(_mm_slli_epi16(V, 8), _mm_set1_epi16(-32768)));
#else
  for (int i = 0; i < 8; ++i) out[i] = int16_t((v[i] - 128) * 256);
#endif
}

#if defined(__x86_64__)

// Y, Cb and Cr of eight pixels held as 16-bit R, G, B lanes.
inline __m128i Equation(__m128i rg, __m128i rgHi, __m128i b1, __m128i b1Hi, __m128i kRG, __m128i kB1) {
  const __m128i lo = _mm_add_epi32(_mm_madd_epi16(rg, kRG), _mm_madd_epi16(b1, kB1));
  const __m128i hi = _mm_add_epi32(_mm_madd_epi16(rgHi, kRG), _mm_madd_epi16(b1Hi, kB1));
  return _mm_packs_epi32(lo, hi);
}

inline void YCC8(__m128i R, __m128i G, __m128i B, int16_t* y, int16_t* cb, int16_t* cr) {
  const __m128i one = _mm_set1_epi16(1);
  const __m128i rg = _mm_unpacklo_epi16(R, G), rgHi = _mm_unpackhi_epi16(R, G);
  const __m128i b1 = _mm_unpacklo_epi16(B, one), b1Hi = _mm_unpackhi_epi16(B, one);
  if (y)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(y),
                     Equation(rg, rgHi, b1, b1Hi, _mm_set_epi16(150, 77, 150, 77, 150, 77, 150, 77),
                              _mm_set_epi16(-32768, 29, -32768, 29, -32768, 29, -32768, 29)));
  if (cb)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cb),
                     Equation(rg, rgHi, b1, b1Hi, _mm_set_epi16(-85, -43, -85, -43, -85, -43, -85, -43),
                              _mm_set_epi16(0, 128, 0, 128, 0, 128, 0, 128)));
  if (cr)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cr),
                     Equation(rg, rgHi, b1, b1Hi, _mm_set_epi16(-107, 128, -107, 128, -107, 128, -107, 128),
                              _mm_set_epi16(0, -21, 0, -21, 0, -21, 0, -21)));
}

inline void LevelVector(__m128i v, int16_t* out) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_xor_si128(_mm_slli_epi16(v, 8), _mm_set1_epi16(-32768)));
}

// Byte shuffles that pull the channels of 16 interleaved pixels (3 or 4
// bytes each, channels at fixed offsets within a pixel) out of 3 or 4
// consecutive 16-byte loads.
struct PixelShuffle {
  __m128i mask[4][4];
  int chunks = 0;
  int channels = 0;
  int64_t start = 0;     // from channel 0's byte to the lowest channel byte of a pixel
  int64_t overRead = 0;  // bytes the loads of a group read past its last pixel's last channel
};

bool MakePixelShuffle(const uint8_t* const channel[4], int channels, int64_t pixelStride, PixelShuffle* out) {
  if ((pixelStride != 3 && pixelStride != 4) || channels > pixelStride || channel[0] == nullptr) return false;
  int64_t lowest = 0, highest = 0;
  for (int c = 1; c < channels; ++c) {
    lowest = std::min<int64_t>(lowest, channel[c] - channel[0]);
    highest = std::max<int64_t>(highest, channel[c] - channel[0]);
  }
  if (highest - lowest >= pixelStride) return false;
  out->chunks = int(pixelStride);
  out->channels = channels;
  out->start = lowest;
  out->overRead = pixelStride - 1 - (highest - lowest);
  // Byte i of load j takes the pixel byte at stride x i + offset when that
  // lies in the load, and gives zero (0x80) otherwise.
  const __m128i iota = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i scaled = pixelStride == 3 ? _mm_add_epi8(_mm_add_epi8(iota, iota), iota)
                                          : _mm_slli_epi16(iota, 2);  // no byte carries: 4 x 15 < 256
  for (int c = 0; c < channels; ++c) {
    const __m128i at = _mm_add_epi8(scaled, _mm_set1_epi8(char(channel[c] - channel[0] - lowest)));
    for (int j = 0; j < out->chunks; ++j) {
      const __m128i m = _mm_sub_epi8(at, _mm_set1_epi8(char(16 * j)));
      const __m128i inside = _mm_and_si128(_mm_cmpgt_epi8(m, _mm_set1_epi8(-1)), _mm_cmplt_epi8(m, _mm_set1_epi8(16)));
      out->mask[c][j] = _mm_or_si128(_mm_and_si128(inside, m), _mm_andnot_si128(inside, _mm_set1_epi8(char(0x80))));
    }
  }
  return true;
}

// Channel bytes of 16 pixels from `p` (the first pixel's lowest channel
// byte). Reads 16 x pixel stride bytes from p, which may pass the last
// pixel's last channel by up to pixel stride - 1 bytes.
template <int kChannels, int kChunks>
DEXJPEG_SSSE3 inline void LoadPixels16(const uint8_t* p, const PixelShuffle& s, __m128i flip, __m128i out[4]) {
  __m128i chunk[kChunks];
  for (int j = 0; j < kChunks; ++j) chunk[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * j));
  for (int c = 0; c < kChannels; ++c) {
    __m128i v = _mm_shuffle_epi8(chunk[0], s.mask[c][0]);
    for (int j = 1; j < kChunks; ++j) v = _mm_or_si128(v, _mm_shuffle_epi8(chunk[j], s.mask[c][j]));
    out[c] = c < 3 ? _mm_xor_si128(v, flip) : v;
  }
}

// Group g's sixteen pixels (v, one vector of bytes per channel), widened
// and converted into the output rows, eight pixels at a time.
template <int kChannels>
inline void ConvertGroup(const __m128i v[4], uint32_t g, __m128i zero, int16_t* const rowOut[4]) {
  for (int half = 0; half < 2; ++half) {
    const uint32_t at = (2 * g + half) * 64;
    __m128i w[4];
    for (int c = 0; c < kChannels; ++c) w[c] = half ? _mm_unpackhi_epi8(v[c], zero) : _mm_unpacklo_epi8(v[c], zero);
    YCC8(w[0], w[1], w[2], rowOut[0] + at, rowOut[1] + at, rowOut[2] + at);
    if (kChannels == 4) LevelVector(w[3], rowOut[3] + at);
  }
}

// Direct path, whole 16-pixel groups of one row: Y, Cb, Cr (and K) blocks.
template <int kChannels, int kChunks>
DEXJPEG_SSSE3 void DirectGroups(const uint8_t* p, uint32_t groups, const PixelShuffle& s, uint8_t flip,
                                int16_t* const rowOut[4]) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i flips = _mm_set1_epi8(char(flip));
  for (uint32_t g = 0; g < groups; ++g, p += 16 * kChunks) {
    __m128i v[4];
    LoadPixels16<kChannels, kChunks>(p, s, flips, v);
    ConvertGroup<kChannels>(v, g, zero, rowOut);
  }
}

// Direct path from separate planes (one byte per sample), whole 16-pixel
// groups of one row: the bytes need no shuffle.
template <int kChannels>
inline void PlaneGroups(const uint8_t* const p[4], uint32_t groups, uint8_t flip, int16_t* const rowOut[4]) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i flips = _mm_set1_epi8(char(flip));
  for (uint32_t g = 0; g < groups; ++g) {
    __m128i v[4];
    for (int c = 0; c < kChannels; ++c) {
      v[c] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p[c] + 16 * g));
      if (c < 3) v[c] = _mm_xor_si128(v[c], flips);
    }
    ConvertGroup<kChannels>(v, g, zero, rowOut);
  }
}

// 4:2:0 path, whole 16-pixel groups of two rows: luma (and K) of both rows and
// one row of chroma from the 2x2 averages.
template <int kChannels, int kChunks>
DEXJPEG_SSSE3 void Subsampled420Groups(const uint8_t* p0, const uint8_t* p1, uint32_t groups, const PixelShuffle& s,
                                       uint8_t flip, int16_t* const lumaOut[2][4], int16_t* cb, int16_t* cr) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i ones = _mm_set1_epi16(1);
  const __m128i flips = _mm_set1_epi8(char(flip));
  for (uint32_t g = 0; g < groups; ++g, p0 += 16 * kChunks, p1 += 16 * kChunks) {
    __m128i v[2][4];
    LoadPixels16<kChannels, kChunks>(p0, s, flips, v[0]);
    LoadPixels16<kChannels, kChunks>(p1, s, flips, v[1]);
    __m128i avg[3];
    for (int r = 0; r < 2; ++r) {
      for (int half = 0; half < 2; ++half) {
        const uint32_t at = (2 * g + half) * 64;
        __m128i w[4];
        for (int c = 0; c < kChannels; ++c) w[c] = half ? _mm_unpackhi_epi8(v[r][c], zero) : _mm_unpacklo_epi8(v[r][c], zero);
        YCC8(w[0], w[1], w[2], lumaOut[r][0] + at, nullptr, nullptr);
        if (kChannels == 4) LevelVector(w[3], lumaOut[r][3] + at);
      }
    }
    for (int c = 0; c < 3; ++c) {
      // Sums of the two rows, then of horizontal pairs, then >> 2.
      const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(v[0][c], zero), _mm_unpacklo_epi8(v[1][c], zero));
      const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(v[0][c], zero), _mm_unpackhi_epi8(v[1][c], zero));
      avg[c] = _mm_packs_epi32(_mm_srli_epi32(_mm_madd_epi16(lo, ones), 2), _mm_srli_epi32(_mm_madd_epi16(hi, ones), 2));
    }
    YCC8(avg[0], avg[1], avg[2], nullptr, cb + 64 * g, cr + 64 * g);
  }
}

// Dispatch on the layout: 3 or 4 channels, 3- or 4-byte pixels.
void DirectGroupsAny(const uint8_t* p, uint32_t groups, const PixelShuffle& s, uint8_t flip, int16_t* const rowOut[4]) {
  if (s.channels == 3)
    s.chunks == 3 ? DirectGroups<3, 3>(p, groups, s, flip, rowOut) : DirectGroups<3, 4>(p, groups, s, flip, rowOut);
  else
    DirectGroups<4, 4>(p, groups, s, flip, rowOut);
}

void Subsampled420GroupsAny(const uint8_t* p0, const uint8_t* p1, uint32_t groups, const PixelShuffle& s, uint8_t flip,
                            int16_t* const lumaOut[2][4], int16_t* cb, int16_t* cr) {
  if (s.channels == 3) {
    if (s.chunks == 3)
      Subsampled420Groups<3, 3>(p0, p1, groups, s, flip, lumaOut, cb, cr);
    else
      Subsampled420Groups<3, 4>(p0, p1, groups, s, flip, lumaOut, cb, cr);
  } else {
    Subsampled420Groups<4, 4>(p0, p1, groups, s, flip, lumaOut, cb, cr);
  }
}

bool VectorPixelsAvailable() {
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return available;
}

#endif  // __x86_64__

// Averages of 2x2 windows: 8 outputs from 16 columns of two rows.
inline void Average2x2(const int16_t* a, const int16_t* b, int16_t* out) {
  for (int i = 0; i < 8; ++i) out[i] = int16_t((a[2 * i] + a[2 * i + 1] + b[2 * i] + b[2 * i + 1]) >> 2);
}

enum class Kind { Grey, RGB, CMYK };

// The sample of component c over one averaging window of the general path.
int16_t GeneralSample(Kind kind, int c, const int32_t* avg, bool integerWindow) {
  if (kind == Kind::Grey || c == 3) return int16_t((avg[c == 3 ? 3 : 0] - 128) * 256);
  const int32_t r = avg[0], g = avg[1], b = avg[2];
  if (integerWindow) {
    switch (c) {
      case 0: return int16_t(EncoderLuma(r, g, b));
      case 1: return int16_t(EncoderCb(r, g, b));
      default: return int16_t(EncoderCr(r, g, b));
    }
  }
  const double luma = 0.299 * r + 0.587 * g + 0.114 * b + 0.5;
  switch (c) {
    case 0: {
      const double y = 256.0 * luma - 32768.0;
      return int16_t(kind == Kind::RGB ? std::trunc(y) : std::round(y));
    }
    case 1: return int16_t(std::round((b - luma) / 1.772) * 256.0);
    default: return int16_t(std::round((r - luma) / 1.402) * 256.0);
  }
}

class Converter {
 public:
  Converter(Kind kind, const ConverterLayout& layout, const uint8_t* wh, const uint8_t* wv)
      : fKind(kind), fLayout(layout), fWH(wh), fWV(wv) {}

  void Run(const BandSource& s, uint32_t m0, uint32_t m1, const BandPlanes& out) const {
    bool allOne = true;
    for (int c = 0; c < fLayout.components; ++c) allOne = allOne && fWH[c] == 1 && fWV[c] == 1;
    if (allOne) return Direct(s, m0, m1, out);
    if (fKind != Kind::Grey && fLayout.maxH == 2 && fLayout.maxV == 2 && fWH[0] == 1 && fWV[0] == 1 &&
        fWH[1] == 2 && fWV[1] == 2 && fWH[2] == 2 && fWV[2] == 2 &&
        (fLayout.components == 3 || (fWH[3] == 1 && fWV[3] == 1)))
      return Subsampled420(s, m0, m1, out);
    General(s, m0, m1, out);
  }

 private:
  uint8_t Flip(int c) const { return fKind == Kind::CMYK && c < 3 ? 255 : 0; }

  // Every component at full resolution.
  void Direct(const BandSource& s, uint32_t m0, uint32_t m1, const BandPlanes& out) const {
    const uint32_t unit = 8u * fLayout.maxH;
    const uint32_t x1 = m1 * unit;
    const int channels = fKind == Kind::Grey ? 1 : fLayout.components;
    alignas(16) int16_t in[4][kChunk];
#if defined(__x86_64__)
    PixelShuffle shuffle;
    const bool vector = fKind != Kind::Grey && VectorPixelsAvailable() &&
                        MakePixelShuffle(s.channel, channels, s.pixelStride, &shuffle);
#endif
    for (uint32_t oy = 0; oy < 8u * fLayout.maxV; ++oy) {
      uint32_t start = m0 * unit;
#if defined(__x86_64__)
      if (fKind == Kind::Grey && s.pixelStride == 1) {
        // Plain bytes: two blocks' rows per 16-byte load.
        const uint32_t inside = std::min(x1, s.width);
        const uint8_t* p = s.Row(0, oy) + start;
        int16_t* row = BlockRow(out, 0, start >> 3, oy);
        const __m128i zero = _mm_setzero_si128();
        for (; start + 16 <= inside; start += 16, p += 16, row += 128) {
          const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
          LevelVector(_mm_unpacklo_epi8(v, zero), row);
          LevelVector(_mm_unpackhi_epi8(v, zero), row + 64);
        }
      }
      if (vector) {
        // Whole groups inside the image; where the loads would run past the
        // last pixel's last channel, the last group stops a pixel short of
        // the row's end.
        const uint32_t inside = std::min(x1, shuffle.overRead == 0 ? s.width : s.width > 0 ? s.width - 1 : 0);
        const uint32_t groups = inside > start ? (inside - start) / 16 : 0;
        if (groups > 0) {
          int16_t* rowOut[4];
          for (int c = 0; c < channels; ++c) rowOut[c] = BlockRow(out, c, start >> 3, oy);
          DirectGroupsAny(s.Row(0, oy) + int64_t(start) * s.pixelStride + shuffle.start, groups, shuffle, Flip(0),
                          rowOut);
          start += 16 * groups;
        }
      } else if (fKind != Kind::Grey && s.pixelStride == 1) {
        // Separate planes (a resized picture's): 16 bytes of each at a time.
        const uint32_t inside = std::min(x1, s.width);
        const uint32_t groups = inside > start ? (inside - start) / 16 : 0;
        if (groups > 0) {
          const uint8_t* from[4] = {nullptr, nullptr, nullptr, nullptr};
          int16_t* rowOut[4];
          for (int c = 0; c < channels; ++c) {
            from[c] = s.Row(c, oy) + start;
            rowOut[c] = BlockRow(out, c, start >> 3, oy);
          }
          if (channels == 4)
            PlaneGroups<4>(from, groups, Flip(0), rowOut);
          else
            PlaneGroups<3>(from, groups, Flip(0), rowOut);
          start += 16 * groups;
        }
      }
#endif
      for (uint32_t x0 = start; x0 < x1; x0 += kChunk) {
        const uint32_t n = std::min(kChunk, x1 - x0);
        for (int c = 0; c < channels; ++c) Gather(s, c, oy, x0, n, Flip(c), in[c]);
        for (uint32_t g = 0; g < n; g += 8) {
          const uint32_t bx = (x0 + g) >> 3;
          if (fKind == Kind::Grey) {
            Level8(in[0] + g, BlockRow(out, 0, bx, oy));
            continue;
          }
          ToYCC8(in[0] + g, in[1] + g, in[2] + g, BlockRow(out, 0, bx, oy), BlockRow(out, 1, bx, oy),
                 BlockRow(out, 2, bx, oy));
          if (channels == 4) Level8(in[3] + g, BlockRow(out, 3, bx, oy));
        }
      }
    }
  }

  // Components 0 (and 3) whole, 1 and 2 averaged over 2x2.
  void Subsampled420(const BandSource& s, uint32_t m0, uint32_t m1, const BandPlanes& out) const {
    const uint32_t x1 = m1 * 16;
    const int channels = fLayout.components;
    alignas(16) int16_t in[2][4][kChunk];
    alignas(16) int16_t avg[3][8];
#if defined(__x86_64__)
    PixelShuffle shuffle;
    const bool vector = VectorPixelsAvailable() && MakePixelShuffle(s.channel, channels, s.pixelStride, &shuffle);
#endif
    for (uint32_t cy = 0; cy < 8; ++cy) {
      uint32_t start = m0 * 16;
#if defined(__x86_64__)
      if (vector) {
        const uint32_t inside = std::min(x1, shuffle.overRead == 0 ? s.width : s.width > 0 ? s.width - 1 : 0);
        const uint32_t groups = inside > start ? (inside - start) / 16 : 0;
        if (groups > 0) {
          int16_t* luma[2][4];
          for (int r = 0; r < 2; ++r)
            for (int c = 0; c < channels; ++c) luma[r][c] = BlockRow(out, c, start >> 3, 2 * cy + r);
          DirectGroupsRows(s, cy, start, groups, shuffle, luma, BlockRow(out, 1, start >> 4, cy),
                           BlockRow(out, 2, start >> 4, cy));
          start += 16 * groups;
        }
      }
#endif
      for (uint32_t x0 = start; x0 < x1; x0 += kChunk) {
        const uint32_t n = std::min(kChunk, x1 - x0);
        for (int r = 0; r < 2; ++r) {
          const uint32_t oy = 2 * cy + r;
          for (int c = 0; c < channels; ++c) Gather(s, c, oy, x0, n, Flip(c), in[r][c]);
          for (uint32_t g = 0; g < n; g += 8) {
            const uint32_t bx = (x0 + g) >> 3;
            ToYCC8(in[r][0] + g, in[r][1] + g, in[r][2] + g, BlockRow(out, 0, bx, oy), nullptr, nullptr);
            if (channels == 4) Level8(in[r][3] + g, BlockRow(out, 3, bx, oy));
          }
        }
        for (uint32_t g = 0; g < n; g += 16) {
          for (int c = 0; c < 3; ++c) Average2x2(in[0][c] + g, in[1][c] + g, avg[c]);
          const uint32_t bx = (x0 + g) >> 4;
          ToYCC8(avg[0], avg[1], avg[2], nullptr, BlockRow(out, 1, bx, cy), BlockRow(out, 2, bx, cy));
        }
      }
    }
  }

#if defined(__x86_64__)
  void DirectGroupsRows(const BandSource& s, uint32_t cy, uint32_t start, uint32_t groups, const PixelShuffle& shuffle,
                        int16_t* const luma[2][4], int16_t* cb, int16_t* cr) const {
    Subsampled420GroupsAny(s.Row(0, 2 * cy) + int64_t(start) * s.pixelStride + shuffle.start,
                           s.Row(0, 2 * cy + 1) + int64_t(start) * s.pixelStride + shuffle.start, groups, shuffle,
                           Flip(0), luma, cb, cr);
  }
#endif

  // Any sampling: one window average per output sample.
  void General(const BandSource& s, uint32_t m0, uint32_t m1, const BandPlanes& out) const {
    const int channels = fKind == Kind::Grey ? 1 : fLayout.components;
    for (int c = 0; c < fLayout.components; ++c) {
      const uint32_t wh = fWH[c], wv = fWV[c];
      const uint32_t area = wh * wv;
      const bool integerWindow = wh <= 2 && wv <= 2;
      const uint32_t unit = 8u * fLayout.h[c];
      // The averages that this component needs: R, G, B for colour, its own
      // channel for grey and K.
      const int first = (fKind == Kind::Grey) ? 0 : (c == 3 ? 3 : 0);
      const int last = (fKind == Kind::Grey) ? 0 : (c == 3 ? 3 : std::min(2, channels - 1));
      for (uint32_t oy = 0; oy < 8u * fLayout.v[c]; ++oy) {
        for (uint32_t ox = m0 * unit; ox < m1 * unit; ++ox) {
          int32_t avg[4] = {0, 0, 0, 0};
          for (int ch = first; ch <= last; ++ch) {
            int32_t sum = 0;
            for (uint32_t j = 0; j < wv; ++j)
              for (uint32_t i = 0; i < wh; ++i) sum += s.Pixel(ch, ox * wh + i, oy * wv + j) ^ Flip(ch);
            avg[ch] = int32_t(sum / area);
          }
          const uint32_t bx = ox >> 3;
          out.planes[c][(uint64_t(oy >> 3) * out.blocksPerRow[c] + bx) * 64 + (oy & 7) * 8 + (ox & 7)] =
              GeneralSample(fKind, c, avg, integerWindow);
        }
      }
    }
  }

  Kind fKind;
  const ConverterLayout& fLayout;
  const uint8_t* fWH;
  const uint8_t* fWV;
};

BandSource MakeSource(const DexJPEGImageContent& band, uint32_t rows, uint32_t width) {
  BandSource s{};
  for (int c = 0; c < 4; ++c) s.channel[c] = band.channels[c];
  s.pixelStride = band.pixelStride;
  s.rowStride = band.rowStride;
  s.rows = rows == 0 ? 1 : rows;
  s.width = width == 0 ? 1 : width;
  return s;
}

class ColorConverterGrey final : public ColorConverter {
 public:
  using ColorConverter::ColorConverter;
  void ConvertBand(const DexJPEGImageContent& band, uint32_t rows, uint32_t firstMCU, uint32_t endMCU,
                   const BandPlanes& out) const override {
    Converter(Kind::Grey, fLayout, fWindowH, fWindowV)
        .Run(MakeSource(band, rows, fLayout.width), firstMCU, endMCU ? endMCU : fLayout.mcusPerRow, out);
  }
};

class ColorConverterRGB final : public ColorConverter {
 public:
  using ColorConverter::ColorConverter;
  void ConvertBand(const DexJPEGImageContent& band, uint32_t rows, uint32_t firstMCU, uint32_t endMCU,
                   const BandPlanes& out) const override {
    Converter(Kind::RGB, fLayout, fWindowH, fWindowV)
        .Run(MakeSource(band, rows, fLayout.width), firstMCU, endMCU ? endMCU : fLayout.mcusPerRow, out);
  }
};

// CMYK is stored as YCCK: C, M, Y inverted to R, G, B and converted, K kept.
class ColorConverterCMYK : public ColorConverter {
 public:
  using ColorConverter::ColorConverter;
  void ConvertBand(const DexJPEGImageContent& band, uint32_t rows, uint32_t firstMCU, uint32_t endMCU,
                   const BandPlanes& out) const override {
    Converter(Kind::CMYK, fLayout, fWindowH, fWindowV)
        .Run(MakeSource(band, rows, fLayout.width), firstMCU, endMCU ? endMCU : fLayout.mcusPerRow, out);
  }
};

// Native four-channel input takes the CMYK conversion.
class ColorConverterNative final : public ColorConverterCMYK {
 public:
  using ColorConverterCMYK::ColorConverterCMYK;
};

}  // namespace

ColorConverter::ColorConverter(const ConverterLayout& layout) : fLayout(layout) {
  for (int c = 0; c < layout.components; ++c) {
    fWindowH[c] = uint8_t(layout.maxH / layout.h[c]);
    fWindowV[c] = uint8_t(layout.maxV / layout.v[c]);
  }
}

ColorConverter::~ColorConverter() = default;

void ColorConverter::ConvertBand(const DexJPEGImageContent&, uint32_t, uint32_t, uint32_t, const BandPlanes&) const {}

ColorConverter* ColorConverter::Create(EncoderColorModel model, const ConverterLayout& layout) {
  switch (model) {
    case EncoderColorModel::Grey: return new ColorConverterGrey(layout);
    case EncoderColorModel::RGB: return new ColorConverterRGB(layout);
    case EncoderColorModel::CMYK: return new ColorConverterCMYK(layout);
    case EncoderColorModel::Native: return new ColorConverterNative(layout);
  }
  return nullptr;
}

}  // namespace DexJPEG::Impl
