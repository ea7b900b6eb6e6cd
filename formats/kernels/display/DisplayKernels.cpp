// DisplayKernels.cpp - screen sampling, zoom, dithers, pixel-map fills, spot previews and mattes.
#include "formats/kernels/display/BNDisplay.h"

#include "formats/kernels/core/BNCore.h"

#include <stdlib.h>
#include <string.h>

namespace {

using BlockMoveProc = decltype(&RefBNBlockMove);
using SetRectProc = decltype(&RefBNSetRect);
using SetBytesProc = decltype(&RefBNSetBytes);

// Each threshold 0..7 appears twice. The 4 x 4 tile is indexed with the low two bits of the phase
// values and added to a channel before Q16 cuts it to 5 bits.
const uint8_t kM16[4][4] = {{0, 4, 1, 5}, {6, 2, 7, 3}, {1, 5, 0, 4}, {7, 3, 6, 2}};

// Entries run 0..50, one less than the step of 51 between the six levels, so a channel that is
// already a multiple of 51 keeps its level at every matrix position: 204 + 50 = 254 still gives 4.
const uint8_t kM666[8][8] = {
    {0, 25, 7, 32, 2, 27, 8, 33},   {38, 13, 44, 19, 40, 14, 46, 21}, {10, 35, 3, 29, 11, 36, 5, 30},
    {47, 22, 41, 16, 49, 24, 43, 18}, {3, 28, 9, 34, 1, 26, 7, 32},   {40, 15, 47, 21, 39, 14, 45, 20},
    {12, 37, 6, 31, 10, 36, 4, 29},  {50, 25, 43, 18, 48, 23, 42, 17}};

// Entries run 3..252. Black therefore always passes the "dark" test of the one-bit dithers (0 +
// 252 is within the limit) and white never does (255 + 3 is above it).
const uint8_t kM1[8][8] = {
    {3, 129, 35, 161, 11, 137, 43, 169},   {192, 66, 224, 98, 200, 74, 232, 106},
    {51, 177, 19, 145, 59, 183, 27, 153},  {240, 114, 208, 82, 248, 122, 216, 90},
    {15, 141, 47, 173, 7, 133, 39, 165},   {204, 78, 236, 110, 196, 80, 228, 102},
    {63, 189, 31, 157, 55, 181, 23, 149},  {252, 126, 220, 94, 244, 118, 212, 86}};

// Entries run 1..83, below the step of 85 between the four gray levels, so 0, 85, 170 and 255 come
// out flat, without a pattern.
const uint8_t kM2[8][8] = {{1, 43, 11, 53, 3, 45, 14, 56},  {64, 22, 74, 32, 66, 24, 77, 35},
                           {17, 58, 6, 48, 19, 61, 9, 51},  {79, 37, 69, 27, 82, 40, 71, 30},
                           {5, 47, 15, 57, 2, 44, 13, 54},  {68, 26, 78, 36, 65, 23, 75, 34},
                           {20, 62, 10, 52, 18, 60, 7, 49}, {83, 41, 73, 31, 81, 39, 70, 28}};

// Entries run 0..16, below the step of 17 between the sixteen gray levels, so exact multiples of
// 17 are not dithered.
const uint8_t kM4[8][8] = {{0, 8, 2, 10, 0, 9, 2, 11},  {12, 4, 14, 6, 13, 4, 15, 7}, {3, 11, 1, 9, 3, 12, 1, 10},
                           {15, 7, 13, 5, 16, 8, 14, 6}, {1, 9, 3, 11, 0, 8, 2, 10},  {13, 5, 15, 7, 13, 4, 15, 6},
                           {4, 12, 2, 10, 3, 12, 1, 9},  {16, 8, 14, 6, 16, 7, 14, 5}};

// The C++ remainder takes the sign of the dividend, so a second modulo brings negative phases into
// 0..7: -3 gives -3, then 5. The results index the 8 x 8 tables directly.
inline int32_t Mod8(int64_t v) { return int32_t(((v % 8) + 8) % 8); }

// Scales 0..255 plus a threshold to 0..31. The bias of 38 keeps both ends clean: black with the
// largest threshold gives (217 + 38) / 256 = 0, and white with threshold 0 gives 7943 / 256 = 31.
inline uint32_t Q16(int32_t k) {
  const int32_t q = (31 * k + 38) / 256;
  return uint32_t(q < 31 ? q : 31);
}
inline int32_t Level666(int32_t k) { return k / 51 < 5 ? k / 51 : 5; }
// The result is inverted: input 0 gives 15 and 255 gives 0. Q2 below is not inverted, so its
// caller flips the value itself.
inline uint8_t Q4(int32_t k) { return uint8_t(15 - (k / 17 < 15 ? k / 17 : 15)); }
inline uint8_t Q2(int32_t k) { return uint8_t(k / 85 < 3 ? k / 85 : 3); }

// Goes through the host's core slot table. The C-prefixed kernels that write pixels call this
// before they touch a buffer.
inline void Wait() { BNSlot<decltype(&CWaitFinished)>(BNCore, kBNWaitFinished)(); }

// Calls fn(outY, outX, sourcePixel, matrixRow, matrixColumn) for every zoomed output pixel.
template <typename Fn>
void ForZoomed(const uint8_t* src, int32_t rows, int32_t columns, int32_t bytesPerPixel, int32_t rowPhase,
               int32_t columnPhase, int16_t zoom, Fn fn) {
  // A zoom below 1 counts as 1, which also keeps the divisions by z valid. The 64-bit type carries
  // over to the size products in the loops.
  const int64_t z = zoom < 1 ? 1 : zoom;
  for (int64_t y = 0; y < rows * z; ++y) {
    // Source rows are taken as tightly packed, with no row padding. At zoom 3, output rows 0..2
    // all read source row 0.
    const uint8_t* s = src + (y / z) * columns * bytesPerPixel;
    // The phase is added to the output coordinate, not the source one, so the dither matrix stays
    // at output resolution and is not magnified with the picture.
    const int32_t my = Mod8(y + rowPhase);
    for (int64_t x = 0; x < columns * z; ++x) fn(y, x, s + (x / z) * bytesPerPixel, my, Mod8(x + columnPhase));
  }
}

// Answers true where colour B belongs. One period holds two squares, and for a power-of-two size
// the bit equal to size tells which half a coordinate is in; the XOR makes the halves alternate.
// With size 8, y = 3 and x = 9 give 3 ^ 9 = 10, whose bit 8 is set, so B.
inline bool CheckerB(int64_t y, int64_t x, int32_t rowPhase, int32_t columnPhase, int32_t size) {
  const int64_t period = 2 * int64_t(size);
  // A size of zero or less gives colour A everywhere and avoids a modulo by zero.
  if (period <= 0) return false;
  const int64_t yy = ((y + rowPhase) % period + period) % period;
  const int64_t xx = ((x + columnPhase) % period + period) % period;
  return ((yy ^ xx) & size) != 0;
}

// Composites one pixel over a solid colour, with byte 0 as alpha and bytes 1..3 as unpremultiplied
// components. The colour is used in its memory byte order, so the caller must lay it out like a
// pixel.
void Matte32(uint8_t* p, uint32_t colour) {
  uint8_t t[4];
  memcpy(t, &colour, 4);
  const int32_t a = p[0];
  if (a == 255) {
    p[0] = 0;
    return;
  }
  // A fully transparent pixel takes all four bytes of the colour, including its byte 0; the other
  // two cases leave byte 0 at zero.
  if (a == 0) {
    memcpy(p, t, 4);
    return;
  }
  const int32_t w = 255 - a;
  for (int i = 1; i < 4; ++i) {
    const int32_t c = p[i], diff = t[i] - c;
    // Rounded division by 255 without dividing by it: add 128, then (d + d / 256) / 256. With c =
    // 100, t = 200 and alpha 127, w is 128, d is 12928 and the step is 50, giving 150. Working on
    // the magnitude makes rounding the same in both directions.
    const int32_t d = (diff < 0 ? -diff : diff) * w + 128;
    const int32_t step = (d + d / 256) / 256;
    p[i] = uint8_t(diff < 0 ? c - step : c + step);
  }
  p[0] = 0;
}

// Moves c towards t by w / 255 of the distance, rounded to nearest. w must lie in 0..255: 0
// returns c and 255 returns exactly t. From 1000 towards 0 with w = 128 the step is 502, giving
// 498.
inline uint16_t Toward(uint16_t c, uint16_t t, int32_t w) {
  const int32_t diff = int32_t(t) - int32_t(c);
  const int32_t step = int32_t(((diff < 0 ? -int64_t(diff) : int64_t(diff)) * w + 127) / 255);
  return uint16_t(diff < 0 ? c - step : c + step);
}

// Unlike Matte32, this keeps the record's alpha for opaque and partly transparent records. Only a
// record with alpha 0 changes it, because the whole of t is copied over.
void MatteXYZ(BNXYZ& p, const BNXYZ& t) {
  if (p.alpha == 255) return;
  if (p.alpha == 0) {
    p = t;
    return;
  }
  const int32_t w = 255 - p.alpha;
  p.x = Toward(p.x, t.x, w);
  p.y = Toward(p.y, t.y, w);
  p.z = Toward(p.z, t.z, w);
}

// Multiplies out a fixed-point scale where 32768 stands for 1.0. Adding half before the shift
// sends ties upward: 16384 gives 1, while -16384 gives 0.
inline int32_t RoundShift15(int64_t v) { return int32_t((v + 16384) >> 15); }

// One channel of the plane spot preview; lookup(table, x) reads a table by channel value.
template <typename Lookup>
int32_t SpotChannel(int32_t x, int32_t b, const uint16_t* input, const uint16_t* ink, const uint16_t* output,
                    Lookup lookup) {
  // Both the input and ink tables are read at the channel's original value; the output table is
  // applied only after the two results are mixed.
  int32_t i = lookup(input, x);
  if (b != 0) {
    const int32_t k = lookup(ink, x);
    // b = 0 keeps the input table's value, and larger b moves it towards the ink table's value.
    // With i = 20000, k = 10000 and b = 8192 the mix is 10000 + 7500 = 17500.
    i = k + RoundShift15(int64_t(32768 - b) * (i - k));
  }
  // The clamp keeps the output table index within 0..4096, whatever the two tables hold.
  if (i < 0) i = 0;
  if (i > 32768) i = 32768;
  // The output table has one entry for every 8 units, so it needs 4097 entries. i = 20003 reads
  // entry 2500 and goes 3/8 of the way to entry 2501.
  const int32_t n = i / 8, r = i % 8;
  int32_t o = output[n];
  // The test for r matters at i = 32768: there n is 4096 and r is 0, so the entry after the last
  // is not read.
  if (r != 0) o += (r * (int32_t(output[n + 1]) - int32_t(output[n])) + 4) >> 3;
  return o;
}

inline int32_t Lookup8(const uint16_t* t, int32_t x) { return t[x]; }

// Reads a 256-entry table at a 0..32768 value, interpolating between neighbours. v = 16384 falls
// at 127.5, halfway between entries 127 and 128. v must not exceed 32768; at exactly 32768 the
// index is 255 with no remainder, so entry 256 is not touched.
inline int32_t LookupDeep(const uint16_t* t, int32_t v) {
  const int64_t f = int64_t(v) * 255;
  const int64_t i = f / 32768, r = f % 32768;
  int32_t out = t[i];
  if (r != 0) out += RoundShift15(r * (int32_t(t[i + 1]) - int32_t(t[i])));
  return out;
}

// Returns from the 0..32768 scale to a byte, rounded to nearest: 32768 gives 255 and 16384 gives
// 128.
inline uint8_t Store8(int32_t o) { return uint8_t((int64_t(o) * 255 + 16384) / 32768); }

}  // namespace

extern "C" {

int32_t CDisplayOverhead(void) { return 4096; }
void RefBNCopyBits(void) {}
void RefBNCopyMask(void) {}
void COldToggleCopyBits(void) {}
void CDrawOutline2(void) {}
void CToggleCopyBits(void) {}
int32_t CNoDrawDirectSupport(void) { return 0; }
int32_t CDummyDrawDirect(void) { return 0; }

// Takes every step-th byte of each row. Rows are not skipped here: a caller that wants to thin
// them passes a multiple of the real row size as srcRowBytes.
void RefBNSubSample11(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                      int32_t step, int32_t dstRowBytes) {
  auto move = BNSlot<BlockMoveProc>(BNMemory, kBNBlockMove);
  if (step == 1) {
    // When neither side has row padding the whole block goes in one move; otherwise each row is
    // moved alone so that destination padding is left untouched.
    if (columns == srcRowBytes && columns == dstRowBytes) {
      move(src, dst, int32_t(int64_t(rows) * columns));
      return;
    }
    for (int32_t r = 0; r < rows; ++r) move(src + int64_t(r) * srcRowBytes, dst + int64_t(r) * dstRowBytes, columns);
    return;
  }
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = src + int64_t(r) * srcRowBytes;
    uint8_t* d = dst + int64_t(r) * dstRowBytes;
    for (int32_t j = 0; j < columns; ++j) d[j] = s[int64_t(step) * j];
  }
}

// Fills only byte 0 of each 4-byte pixel, so the other three bytes keep what an earlier pass
// stored. Output rows are packed at columns * 4.
void RefBNSubSample14(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                      int32_t step) {
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = src + int64_t(r) * srcRowBytes;
    uint8_t* d = dst + int64_t(r) * columns * 4;
    for (int32_t j = 0; j < columns; ++j) d[4 * j] = s[int64_t(step) * j];
  }
}

void RefBNSubSample34(const uint8_t* red, const uint8_t* green, const uint8_t* blue, uint8_t* dst, int32_t rows,
                      int32_t columns, int32_t planeRowBytes, int32_t step) {
  // Without thinning, the work goes to the host's interleave slot. The loop below handles the
  // other steps, writing zero into byte 0.
  if (step == 1) {
    BNSlot<decltype(&RefBNInterleave3to4)>(BNMemory, kBNInterleave3to4)(red, green, blue, dst, rows, columns,
                                                                        planeRowBytes, columns * 4);
    return;
  }
  for (int32_t r = 0; r < rows; ++r) {
    const int64_t o = int64_t(r) * planeRowBytes;
    uint8_t* d = dst + int64_t(r) * columns * 4;
    for (int32_t j = 0; j < columns; ++j) {
      const int64_t k = o + int64_t(step) * j;
      d[4 * j] = 0;
      d[4 * j + 1] = red[k];
      d[4 * j + 2] = green[k];
      d[4 * j + 3] = blue[k];
    }
  }
}

void RefBNSubSample44(const uint8_t* alpha, const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                      uint8_t* dst, int32_t rows, int32_t columns, int32_t planeRowBytes, int32_t step) {
  if (step == 1) {
    BNSlot<decltype(&RefBNInterleave4to4)>(BNMemory, kBNInterleave4to4)(alpha, red, green, blue, dst, rows,
                                                                        columns, planeRowBytes, columns * 4);
    return;
  }
  for (int32_t r = 0; r < rows; ++r) {
    const int64_t o = int64_t(r) * planeRowBytes;
    uint8_t* d = dst + int64_t(r) * columns * 4;
    for (int32_t j = 0; j < columns; ++j) {
      // One offset serves all four planes, so they must share the same row size and sample
      // spacing.
      const int64_t k = o + int64_t(step) * j;
      d[4 * j] = alpha[k];
      d[4 * j + 1] = red[k];
      d[4 * j + 2] = green[k];
      d[4 * j + 3] = blue[k];
    }
  }
}

// Picks single bits, most significant first, starting at firstBit and bitStep bits apart. With
// firstBit 3 and bitStep 2, output bit 4 comes from bit 11, which is byte 1 shifted right by 4.
void RefBNSubSampleBits(const uint8_t* src, uint8_t* dst, int32_t firstBit, int32_t rows, int32_t columns,
                        int32_t srcRowBytes, int32_t bitStep, int32_t dstRowBytes) {
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = src + int64_t(r) * srcRowBytes;
    uint8_t* d = dst + int64_t(r) * dstRowBytes;
    for (int32_t j = 0; j < columns; ++j) {
      const int64_t k = int64_t(firstBit) + int64_t(bitStep) * j;
      // Each destination bit is set or cleared on its own, so the unused bits at the end of the
      // last byte keep their old values.
      const uint8_t bit = uint8_t(0x80 >> (j & 7));
      if ((s[k >> 3] >> (7 - (k & 7))) & 1)
        d[j >> 3] |= bit;
      else
        d[j >> 3] &= uint8_t(~bit);
    }
  }
}

void RefBNDither16(const uint8_t* src, uint16_t* dst, int32_t rows, int32_t columns, int32_t rowPhase,
                   int32_t columnPhase, int32_t dstRowBytes, int16_t zoom) {
  // dstRowBytes counts bytes, not words, so rows are addressed through a byte pointer. The memcpy
  // below then works for any alignment.
  uint8_t* base = reinterpret_cast<uint8_t*>(dst);
  ForZoomed(src, rows, columns, 4, rowPhase, columnPhase, zoom,
            [&](int64_t y, int64_t x, const uint8_t* p, int32_t my, int32_t mx) {
              const int32_t m = kM16[my & 3][mx & 3];
              // Packs 5-5-5 with red highest and the top bit clear, in the machine's own byte
              // order. Byte 0 of the source pixel is ignored.
              const uint16_t w = uint16_t(Q16(p[1] + m) * 1024 + Q16(p[2] + m) * 32 + Q16(p[3] + m));
              memcpy(base + y * dstRowBytes + 2 * x, &w, 2);
            });
}

void RefBNDither666(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t rowPhase,
                    int32_t columnPhase, int32_t dstRowBytes, int16_t zoom) {
  ForZoomed(src, rows, columns, 4, rowPhase, columnPhase, zoom,
            [&](int64_t y, int64_t x, const uint8_t* p, int32_t my, int32_t mx) {
              const int32_t m = kM666[my][mx];
              // The index runs backwards through a 6 x 6 x 6 cube: white is 0 and black is 215.
              // Pure red gives 0 + 30 + 5 = 35.
              const int32_t i = 36 * (5 - Level666(p[1] + m)) + 6 * (5 - Level666(p[2] + m)) + (5 - Level666(p[3] + m));
              // Black is stored as 255 instead of 215, so 215 does not appear in the output.
              dst[y * dstRowBytes + x] = uint8_t(i == 215 ? 255 : i);
            });
}

// Error diffusion to the same indices as RefBNDither666. Each component gets its own pass over the
// image, and its share is subtracted from a destination that starts at black. columnPhase matters
// only when the ordered dither takes over; rowPhase chooses the direction of the first row.
void RefBNDitherFS8(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t rowPhase,
                    int32_t columnPhase, int32_t dstRowBytes, int16_t zoom) {
  const int64_t z = zoom < 1 ? 1 : zoom;
  const int64_t width = int64_t(columns) * z, height = int64_t(rows) * z;
  if (width <= 0 || height <= 0) return;
  // The error row is sized in 64 bits; without it the ordered dither runs.
  const uint64_t cells = uint64_t(width) + 2;
  int16_t* err = cells <= SIZE_MAX / sizeof(int16_t) ? static_cast<int16_t*>(malloc(cells * sizeof(int16_t))) : nullptr;
  if (!err) {
    RefBNDither666(src, dst, rows, columns, rowPhase, columnPhase, dstRowBytes, zoom);
    return;
  }
  // 215 is the index with all three levels at zero. The passes turn it into 215 - (36 * r + 6 * g
  // + b), which equals the formula in RefBNDither666.
  BNSlot<SetRectProc>(BNMemory, kBNSetRect)(dst, int32_t(height), int32_t(width), dstRowBytes, 215);
  const int32_t weights[3] = {36, 6, 1};
  for (int comp = 0; comp < 3; ++comp) {
    // Errors of one component must not leak into the next, so the row is cleared before each pass.
    memset(err, 0, cells * sizeof(int16_t));
    for (int64_t n = 0; n < height; ++n) {
      const uint8_t* s = src + (n / z) * int64_t(columns) * 4 + 1 + comp;
      uint8_t* d = dst + n * dstRowBytes;
      // Rows alternate direction so that the diffused error does not drift to one side.
      const bool leftToRight = ((int64_t(rowPhase) + n) & 1) == 0;
      const int64_t dir = leftToRight ? 1 : -1;
      // Pixel x uses cell x + 1. The spare cell at each end lets the code write to both neighbours
      // at the edges without a bounds test.
      int64_t cell = leftToRight ? 1 : width;
      // c holds the error the previous row left for this pixel. The cell is then cleared, because
      // from here on it collects error for the next row.
      int32_t c = err[cell];
      err[cell] = 0;
      int32_t carry = 0;
      for (int64_t k = 0; k < width; ++k, cell += dir) {
        const int64_t x = cell - 1;
        int32_t u = c + s[(x / z) * 4] + carry;
        int32_t level;
        // Outside 0..255 the level is pinned to an end and the excess stays in u, to be spread on.
        // Inside, the nearest level is taken: u = 100 gives level 2 and leaves -2.
        if (u > 255) {
          level = 5;
          u -= 255;
        } else if (u < 0) {
          level = 0;
        } else {
          level = (u + 25) / 51;
          u -= 51 * level;
        }
        // The next pixel's error from the row above must be saved here, before the same cell is
        // overwritten with f1 for the row below.
        c = err[cell + dir];
        // Shares of 7/16 ahead, 5/16 below and 1/16 below ahead are rounded down; the remainder,
        // about 3/16, goes below behind, so nothing is lost. For u = 20 the shares are 8, 6, 1 and
        // 5.
        const int32_t f5 = (5 * u) >> 4, f1 = u >> 4, f7 = (7 * u) >> 4;
        err[cell] = int16_t(err[cell] + f5);
        err[cell + dir] = int16_t(f1);
        carry = f7;
        err[cell - dir] = int16_t(err[cell - dir] + (u - f7 - f5 - f1));
        d[x] = uint8_t(d[x] - weights[comp] * level);
      }
    }
  }
  // Black can move to 255 only after all three passes, since until then 215 may be a partial index
  // that still has levels to be subtracted.
  for (int64_t n = 0; n < height; ++n)
    for (int64_t x = 0; x < width; ++x)
      if (dst[n * dstRowBytes + x] == 215) dst[n * dstRowBytes + x] = 255;
  free(err);
}

void RefBNDither222(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t rowPhase,
                    int32_t columnPhase, int32_t dstRowBytes, int16_t zoom) {
  ForZoomed(src, rows, columns, 4, rowPhase, columnPhase, zoom,
            [&](int64_t y, int64_t x, const uint8_t* p, int32_t my, int32_t mx) {
              const int32_t m = kM1[my][mx];
              // Bits 0, 1 and 2 stand for red, green and blue and are set where the component is
              // dark, so white is 0 and black is 7.
              const uint8_t nib = uint8_t((p[1] + m <= 254 ? 1 : 0) | (p[2] + m <= 254 ? 2 : 0) | (p[3] + m <= 254 ? 4 : 0));
              uint8_t& b = dst[y * dstRowBytes + x / 2];
              // The even pixel goes in the high nibble. The other nibble is preserved, because two
              // pixels share the byte.
              b = (x & 1) ? uint8_t((b & 0xF0) | nib) : uint8_t((b & 0x0F) | nib << 4);
            });
}

// Converts to inverted gray, white 0 and black 255, with neither matrix nor zoom. The weights add
// up to 16384, so equal components keep their value exactly before the inversion.
void RefBNDither8M(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t dstRowBytes) {
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = src + int64_t(r) * columns * 4;
    uint8_t* d = dst + int64_t(r) * dstRowBytes;
    for (int32_t j = 0; j < columns; ++j, s += 4)
      d[j] = uint8_t(255 - ((4915 * s[1] + 9667 * s[2] + 1802 * s[3] + 8192) >> 14));
  }
}

void RefBNDither4M(const uint8_t* gray, uint8_t* dst, int32_t rows, int32_t columns, int32_t rowPhase,
                   int32_t columnPhase, int32_t dstRowBytes, int16_t zoom) {
  ForZoomed(gray, rows, columns, 1, rowPhase, columnPhase, zoom,
            [&](int64_t y, int64_t x, const uint8_t* p, int32_t my, int32_t mx) {
              const uint8_t q = Q4(*p + kM4[my][mx]);
              uint8_t& b = dst[y * dstRowBytes + x / 2];
              b = (x & 1) ? uint8_t((b & 0xF0) | q) : uint8_t((b & 0x0F) | q << 4);
            });
}

// Same levels as RefBNDither4M, but each 0..15 value takes a whole byte instead of a nibble.
void RefBNDither4M8(const uint8_t* gray, uint8_t* dst, int32_t rows, int32_t columns, int32_t rowPhase,
                    int32_t columnPhase, int32_t dstRowBytes, int16_t zoom) {
  ForZoomed(gray, rows, columns, 1, rowPhase, columnPhase, zoom,
            [&](int64_t y, int64_t x, const uint8_t* p, int32_t my, int32_t mx) {
              dst[y * dstRowBytes + x] = Q4(*p + kM4[my][mx]);
            });
}

void RefBNDither2M(const uint8_t* gray, uint8_t* dst, int32_t rows, int32_t columns, int32_t rowPhase,
                   int32_t columnPhase, int32_t dstRowBytes, int16_t zoom) {
  ForZoomed(gray, rows, columns, 1, rowPhase, columnPhase, zoom,
            [&](int64_t y, int64_t x, const uint8_t* p, int32_t my, int32_t mx) {
              // The XOR with 3 inverts the level, so white is stored as 0 and black as 3, matching
              // the polarity of the 4-bit form.
              const uint8_t q = uint8_t(Q2(*p + kM2[my][mx]) ^ 3);
              // The leftmost of four pixels takes the top two bits: x = 5 lands in byte 1 with a
              // shift of 4.
              const int32_t shift = 6 - 2 * int32_t(x & 3);
              uint8_t& b = dst[y * dstRowBytes + x / 4];
              b = uint8_t((b & ~(3 << shift)) | q << shift);
            });
}

void RefBNDither1M(const uint8_t* gray, uint8_t* dst, int32_t rows, int32_t columns, int32_t rowPhase,
                   int32_t columnPhase, int32_t dstRowBytes, int16_t zoom) {
  ForZoomed(gray, rows, columns, 1, rowPhase, columnPhase, zoom,
            [&](int64_t y, int64_t x, const uint8_t* p, int32_t my, int32_t mx) {
              const uint8_t bit = uint8_t(0x80 >> (x & 7));
              uint8_t& b = dst[y * dstRowBytes + x / 8];
              // A set bit means dark. A gray of 128 sets the bit only where the matrix entry is
              // 127 or less.
              b = (*p + kM1[my][mx] <= 255) ? uint8_t(b | bit) : uint8_t(b & ~bit);
            });
}

void CSolidMatte32(uint8_t* pixels, int32_t count, uint32_t colour) {
  Wait();
  for (int32_t i = 0; i < count; ++i) Matte32(pixels + 4 * int64_t(i), colour);
}

// Blends each pixel over the square it falls on, so opaque pixels keep their colour.
// CCheckerboard0 ignores what is there and writes the bare pattern. Both take packed rows of
// 4-byte pixels.
void CCheckerboard(uint8_t* pixels, int32_t rows, int32_t columns, int32_t rowPhase, int32_t columnPhase,
                   int32_t size, uint32_t colourA, uint32_t colourB) {
  Wait();
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < columns; ++x)
      Matte32(pixels + (int64_t(y) * columns + x) * 4, CheckerB(y, x, rowPhase, columnPhase, size) ? colourB : colourA);
}

void CCheckerboard0(uint8_t* pixels, int32_t rows, int32_t columns, int32_t rowPhase, int32_t columnPhase,
                    int32_t size, uint32_t colourA, uint32_t colourB) {
  Wait();
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < columns; ++x) {
      const uint32_t c = CheckerB(y, x, rowPhase, columnPhase, size) ? colourB : colourA;
      memcpy(pixels + (int64_t(y) * columns + x) * 4, &c, 4);
    }
}

void CReplicate1(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                 int32_t dstRowBytes, int16_t zoom) {
  Wait();
  const int64_t z = zoom < 1 ? 1 : zoom;
  // The loop below only sets bits, so the destination has to start at zero. This clears the row
  // padding too.
  BNSlot<SetBytesProc>(BNMemory, kBNSetBytes)(dst, int32_t(rows * z * dstRowBytes), 0);
  const int32_t rowLen = int32_t((columns * z + 7) / 8);
  auto move = BNSlot<BlockMoveProc>(BNMemory, kBNBlockMove);
  for (int64_t r = 0; r < rows; ++r) {
    const uint8_t* s = src + r * srcRowBytes;
    uint8_t* d = dst + r * z * dstRowBytes;
    for (int64_t j = 0; j < columns; ++j) {
      if (!((s[j >> 3] >> (7 - (j & 7))) & 1)) continue;
      // A set source bit becomes a run of z bits that may cross bytes: at zoom 3, source bit 2
      // fills output bits 6, 7 and 8.
      for (int64_t k = j * z; k < (j + 1) * z; ++k) d[k >> 3] |= uint8_t(0x80 >> (k & 7));
    }
    // Each source row is expanded once and the finished row is copied to the z - 1 rows below it.
    for (int64_t k = 1; k < z; ++k) move(d, d + k * dstRowBytes, rowLen);
  }
}

void CReplicate8(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                 int32_t dstRowBytes, int16_t zoom) {
  Wait();
  const int64_t z = zoom < 1 ? 1 : zoom;
  auto move = BNSlot<BlockMoveProc>(BNMemory, kBNBlockMove);
  for (int64_t r = 0; r < rows; ++r) {
    const uint8_t* s = src + r * srcRowBytes;
    uint8_t* d = dst + r * z * dstRowBytes;
    // Every pixel is written, so no clearing is needed first; bytes past the zoomed width in each
    // row stay as they were.
    for (int64_t j = 0; j < columns; ++j) memset(d + j * z, s[j], size_t(z));
    for (int64_t k = 1; k < z; ++k) move(d, d + k * dstRowBytes, int32_t(columns * z));
  }
}

// Zooms byte 0 of each 4-byte pixel and leaves bytes 1..3 of the destination alone. That is why
// the repeated rows are written byte by byte: a block move would overwrite the colour bytes.
void CReplicateA(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int16_t zoom) {
  Wait();
  const int64_t z = zoom < 1 ? 1 : zoom;
  const int64_t outRow = columns * z * 4;
  for (int64_t r = 0; r < rows; ++r) {
    const uint8_t* s = src + r * columns * 4;
    uint8_t* d = dst + r * z * outRow;
    for (int64_t x = 0; x < columns * z; ++x) d[4 * x] = s[4 * (x / z)];
    for (int64_t k = 1; k < z; ++k)
      for (int64_t x = 0; x < columns * z; ++x) d[k * outRow + 4 * x] = d[4 * x];
  }
}

void CReplicate32(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int16_t zoom) {
  Wait();
  const int64_t z = zoom < 1 ? 1 : zoom;
  // Output rows are packed, so one zoomed row is also the distance to the next, and whole pixels
  // can be copied with block moves.
  const int64_t outRow = columns * z * 4;
  auto move = BNSlot<BlockMoveProc>(BNMemory, kBNBlockMove);
  for (int64_t r = 0; r < rows; ++r) {
    const uint8_t* s = src + r * columns * 4;
    uint8_t* d = dst + r * z * outRow;
    for (int64_t x = 0; x < columns * z; ++x) memcpy(d + 4 * x, s + 4 * (x / z), 4);
    for (int64_t k = 1; k < z; ++k) move(d, d + k * outRow, int32_t(outRow));
  }
}

void RefBNSubSample1C1T(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                        int32_t step, int32_t dstRowBytes, const uint8_t* table) {
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = src + int64_t(r) * srcRowBytes;
    uint8_t* d = dst + int64_t(r) * dstRowBytes;
    for (int32_t j = 0; j < columns; ++j) d[j] = table[s[int64_t(step) * j]];
  }
}

void RefBNSubSample1C4T(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                        int32_t step, const uint8_t* table) {
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = src + int64_t(r) * srcRowBytes;
    uint8_t* d = dst + int64_t(r) * columns * 4;
    for (int32_t j = 0; j < columns; ++j) {
      // The table is three 256-byte tables end to end, for bytes 1, 2 and 3 of the pixel. It must
      // hold 768 bytes.
      const uint8_t v = s[int64_t(step) * j];
      d[4 * j] = 0;
      d[4 * j + 1] = table[v];
      d[4 * j + 2] = table[256 + v];
      d[4 * j + 3] = table[512 + v];
    }
  }
}

// ANDs a bitmap with a repeating 8 x 8 pattern. Row sizes are rounded down to a multiple of 4
// while the width is rounded up to whole 32-bit words, so a width of 33 bits handles 8 bytes per
// row and both buffers must have room for that.
void RefBNCopyPatterned2(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t widthBits, int32_t srcRowBytes,
                         int32_t dstRowBytes, int32_t patternRow, int32_t shift, const uint8_t* pattern) {
  const int64_t srb = srcRowBytes & ~3, drb = dstRowBytes & ~3;
  const int32_t words = (widthBits + 31) / 32;
  const int32_t sh = Mod8(shift);
  for (int32_t i = 0; i < rows; ++i) {
    const uint8_t p = pattern[Mod8(int64_t(patternRow) + i)];
    // Rotates the pattern byte left. The & 7 turns a shift of 8 into 0 when sh is 0, giving p
    // unchanged. 0x81 rotated by 3 becomes 0x0C.
    const uint8_t rot = uint8_t((p << sh) | (p >> ((8 - sh) & 7)));
    const uint8_t* s = src + i * srb;
    uint8_t* d = dst + i * drb;
    for (int64_t k = 0; k < int64_t(words) * 4; ++k) d[k] = s[k] & rot;
  }
}

void RefBNPixMapPatRect(const BNPixMap* map, const uint8_t* pattern, const Rect* rect) {
  RefBNPixMapPatMask(map, pattern, rect, nullptr);
}

// Fills rect with the pattern wherever the mask bit is set, or everywhere when mask is null.
// Nothing is clipped: rect must lie inside the bounds of the map, and of the mask if there is one.
void RefBNPixMapPatMask(const BNPixMap* map, const uint8_t* pattern, const Rect* rect, const BNBitMap* mask) {
  const int32_t bytesPerPixel = map->pixelSize / 8;
  // Depths below 8 bits have no whole-byte pixels and are left undrawn.
  if (bytesPerPixel <= 0) return;
  // QuickDraw uses the top bit of rowBytes as the pixel map flag, so it is removed before the
  // value is used as a distance.
  const int64_t rowBytes = map->rowBytes & 0x7FFF;
  for (int32_t y = rect->top; y < rect->bottom; ++y) {
    uint8_t* row = map->baseAddr + int64_t(y - map->bounds.top) * rowBytes;
    const uint8_t* mrow = mask ? mask->baseAddr + int64_t(y - mask->bounds.top) * mask->rowBytes : nullptr;
    for (int32_t x = rect->left; x < rect->right; ++x) {
      if (mrow) {
        const int32_t mx = x - mask->bounds.left;
        const uint8_t mb = mrow[mx >> 3];
        if (mb == 0) {  // eight clear pixels at once
          // Moves to the last pixel of this mask byte; the loop's own increment then reaches the
          // next byte. From bit 3 the jump is 4 plus 1.
          x += 7 - (mx & 7);
          continue;
        }
        if (!((mb >> (7 - (mx & 7))) & 1)) continue;
      }
      // The pattern is anchored to the coordinate origin, not to rect, so fills of neighbouring
      // rectangles join without a seam.
      const bool set = (pattern[Mod8(y)] >> (7 - Mod8(x))) & 1;
      uint8_t* p = row + int64_t(x - map->bounds.left) * bytesPerPixel;
      if (bytesPerPixel == 4) {
        // In 32-bit pixels a set pattern bit gives black and a clear one white, both with byte 0
        // at zero. In the other depths set is 255 and clear is 0.
        const uint8_t white[4] = {0, 255, 255, 255};
        if (set)
          memset(p, 0, 4);
        else
          memcpy(p, white, 4);
      } else {
        memset(p, set ? 255 : 0, size_t(bytesPerPixel));
      }
    }
  }
}

void RefBNPixMapRect(const BNPixMap* map, const BNRGBColor* colour, const Rect* rect) {
  if (map->pixelSize != 32) return;
  // The 16-bit components are cut to their high byte, not rounded, and byte 0 is written as zero.
  const uint8_t px[4] = {0, uint8_t(colour->red >> 8), uint8_t(colour->green >> 8), uint8_t(colour->blue >> 8)};
  const int64_t rowBytes = map->rowBytes & 0x7FFF;
  for (int32_t y = rect->top; y < rect->bottom; ++y) {
    uint8_t* row = map->baseAddr + int64_t(y - map->bounds.top) * rowBytes;
    for (int32_t x = rect->left; x < rect->right; ++x) memcpy(row + int64_t(x - map->bounds.left) * 4, px, 4);
  }
}

void RefBNDither16W(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t rowPhase,
                    int32_t columnPhase) {
  ForZoomed(src, rows, columns, 4, rowPhase, columnPhase, 1,
            [&](int64_t y, int64_t x, const uint8_t* p, int32_t my, int32_t mx) {
              const int32_t m = kM16[my & 3][mx & 3];
              uint8_t* d = dst + (y * columns + x) * 4;
              d[0] = p[0];
              for (int i = 1; i < 4; ++i) {
                const uint32_t q = Q16(p[i] + m);
                // Widens 5 bits to 8 by repeating the top bits at the bottom, so the ends stay
                // exact: 31 gives 248 + 7 = 255 and 16 gives 132. The result shows the 5-5-5
                // dither in ordinary 32-bit pixels.
                d[i] = uint8_t(q * 8 + q / 4);
              }
            });
}

void RefBNApplySpotRGBPlanar(const uint8_t* spot, uint8_t* red, uint8_t* green, uint8_t* blue, int32_t rows,
                             int32_t columns, int32_t spotRowBytes, int32_t planeRowBytes, const BNSpotRGB* desc) {
  // A null descriptor or one of another kind leaves the planes unchanged.
  if (!desc || desc->kind != 2) return;
  uint8_t* planes[3] = {red, green, blue};
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c) {
      const int32_t b = desc->opacity[spot[int64_t(r) * spotRowBytes + c]];
      // 32768 means the spot channel leaves this pixel alone. Skipping it keeps the exact bytes,
      // which a trip through the tables could alter by rounding.
      if (b == 32768) continue;
      for (int k = 0; k < 3; ++k) {
        uint8_t& v = planes[k][int64_t(r) * planeRowBytes + c];
        // The three channels have their own input tables but share one ink and one output table;
        // the CMYK form has a separate set for each plane.
        v = Store8(SpotChannel(v, b, desc->input[k], desc->ink, desc->output, Lookup8));
      }
    }
}

void RefBNApplySpotCMYKPlanar(const uint8_t* spot, uint8_t* cyan, uint8_t* magenta, uint8_t* yellow,
                              uint8_t* black, int32_t rows, int32_t columns, int32_t spotRowBytes,
                              int32_t planeRowBytes, const BNSpotCMYK* desc) {
  if (!desc || desc->kind != 2) return;
  uint8_t* planes[4] = {cyan, magenta, yellow, black};
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c) {
      const int32_t b = desc->opacity[spot[int64_t(r) * spotRowBytes + c]];
      if (b == 32768) continue;
      for (int k = 0; k < 4; ++k) {
        uint8_t& v = planes[k][int64_t(r) * planeRowBytes + c];
        v = Store8(SpotChannel(v, b, desc->input[k], desc->ink[k], desc->output[k], Lookup8));
      }
    }
}

void RefBNApplySpotRGBPlanarDeep(const uint16_t* spot, uint16_t* red, uint16_t* green, uint16_t* blue,
                                 int32_t rows, int32_t columns, int32_t spotRowBytes, int32_t planeRowBytes,
                                 const BNSpotRGB* desc) {
  if (!desc || desc->kind != 2) return;
  // Row sizes come in bytes but the pointers are to 16-bit words, so they are halved before
  // indexing.
  const int64_t srb = spotRowBytes / 2, prb = planeRowBytes / 2;
  uint16_t* planes[3] = {red, green, blue};
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c) {
      const int32_t b = LookupDeep(desc->opacity, spot[r * srb + c]);
      if (b == 32768) continue;
      for (int k = 0; k < 3; ++k) {
        uint16_t& v = planes[k][r * prb + c];
        // Deep samples are already on the 0..32768 scale of the tables, so the result is stored as
        // it is, without Store8.
        v = uint16_t(SpotChannel(v, b, desc->input[k], desc->ink, desc->output, LookupDeep));
      }
    }
}

void RefBNApplySpotCMYKPlanarDeep(const uint16_t* spot, uint16_t* cyan, uint16_t* magenta, uint16_t* yellow,
                                  uint16_t* black, int32_t rows, int32_t columns, int32_t spotRowBytes,
                                  int32_t planeRowBytes, const BNSpotCMYK* desc) {
  if (!desc || desc->kind != 2) return;
  const int64_t srb = spotRowBytes / 2, prb = planeRowBytes / 2;
  uint16_t* planes[4] = {cyan, magenta, yellow, black};
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c) {
      // The opacity table has 256 entries for deep data too, so it is interpolated like the colour
      // tables.
      const int32_t b = LookupDeep(desc->opacity, spot[r * srb + c]);
      if (b == 32768) continue;
      for (int k = 0; k < 4; ++k) {
        uint16_t& v = planes[k][r * prb + c];
        v = uint16_t(SpotChannel(v, b, desc->input[k], desc->ink[k], desc->output[k], LookupDeep));
      }
    }
}

void RefBNSubSample1G4Lut(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                          int32_t step, const uint8_t* table) {
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = src + int64_t(r) * srcRowBytes;
    uint8_t* d = dst + int64_t(r) * columns * 4;
    for (int32_t j = 0; j < columns; ++j) {
      const uint8_t t = table[s[int64_t(step) * j]];
      d[4 * j] = 0;
      d[4 * j + 1] = d[4 * j + 2] = d[4 * j + 3] = t;
    }
  }
}

// Writes only the looked-up alpha into byte 0; the colour bytes must be filled by another call, in
// either order.
void RefBNSubSample1A4Lut(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                          int32_t step, const uint8_t* table) {
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = src + int64_t(r) * srcRowBytes;
    uint8_t* d = dst + int64_t(r) * columns * 4;
    for (int32_t j = 0; j < columns; ++j) d[4 * j] = table[s[int64_t(step) * j]];
  }
}

void RefBNSubSample1C4TT(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                         int32_t step, const uint8_t* table, int32_t transparentIndex) {
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = src + int64_t(r) * srcRowBytes;
    uint8_t* d = dst + int64_t(r) * columns * 4;
    for (int32_t j = 0; j < columns; ++j) {
      const uint8_t v = s[int64_t(step) * j];
      // The transparent index becomes white with alpha 0 and every other index is opaque. Passing
      // a value outside 0..255, such as -1, matches no pixel and makes the whole image opaque.
      if (v == transparentIndex) {
        d[4 * j] = 0;
        d[4 * j + 1] = d[4 * j + 2] = d[4 * j + 3] = 255;
      } else {
        d[4 * j] = 255;
        d[4 * j + 1] = table[v];
        d[4 * j + 2] = table[256 + v];
        d[4 * j + 3] = table[512 + v];
      }
    }
  }
}

void RefBNInvertAlphasXYZ(BNXYZ* records, int32_t count) {
  for (int32_t i = 0; i < count; ++i) records[i].alpha = uint8_t(255 - records[i].alpha);
}

// Gives invisible records a known colour and leaves their alpha at 0. Records with any other alpha
// are not touched.
void RefBNZapZeroAlphaXYZ(BNXYZ* records, int32_t count, uint16_t x, uint16_t y, uint16_t z) {
  for (int32_t i = 0; i < count; ++i)
    if (records[i].alpha == 0) {
      records[i].x = x;
      records[i].y = y;
      records[i].z = z;
    }
}

void RefBNCheckerboardXYZ(BNXYZ* records, int32_t rows, int32_t columns, int32_t rowPhase, int32_t columnPhase,
                          int32_t size, const BNXYZ* colourA, const BNXYZ* colourB) {
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < columns; ++x)
      MatteXYZ(records[int64_t(y) * columns + x], CheckerB(y, x, rowPhase, columnPhase, size) ? *colourB : *colourA);
}

// Replaces whole records, alpha included, without looking at what they held; RefBNCheckerboardXYZ
// blends by alpha instead.
void RefBNCheckerboardXYZ0(BNXYZ* records, int32_t rows, int32_t columns, int32_t rowPhase, int32_t columnPhase,
                           int32_t size, const BNXYZ* colourA, const BNXYZ* colourB) {
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < columns; ++x)
      records[int64_t(y) * columns + x] = CheckerB(y, x, rowPhase, columnPhase, size) ? *colourB : *colourA;
}

void RefBNSolidMatteXYZ(BNXYZ* records, int32_t count, const BNXYZ* colour) {
  for (int32_t i = 0; i < count; ++i) MatteXYZ(records[i], *colour);
}

void RefBNColorWithAlphaXYZ(BNXYZ* records, int32_t count, uint16_t x, uint16_t y, uint16_t z, uint8_t opacity) {
  for (int32_t i = 0; i < count; ++i) {
    BNXYZ& p = records[i];
    const int32_t k = p.alpha * opacity + 128;
    // The weight is opacity times the uncovered part of the record, so opaque records do not
    // change. Alpha 128 with opacity 200 gives 200 - 100 = 100. It cannot go below zero, and alpha
    // itself is not altered.
    const int32_t w = opacity - ((k + k / 256) / 256);
    p.x = Toward(p.x, x, w);
    p.y = Toward(p.y, y, w);
    p.z = Toward(p.z, z, w);
  }
}

void RefBNApplySpotXYZ(BNXYZ* records, int32_t count, const BNSpotInk* ink) {
  const int64_t s = ink->solidity;
  for (int32_t i = 0; i < count; ++i) {
    BNXYZ& px = records[i];
    const int64_t e = ink->weights[px.alpha];
    // The weight is looked up by the record's alpha, and 32768 means no ink here, so the record is
    // skipped.
    if (e == 32768) continue;
    uint16_t* comps[3] = {&px.x, &px.y, &px.z};
    for (int j = 0; j < 3; ++j) {
      const int64_t k = ink->ink[j] > 32767 ? 32768 : ink->ink[j];
      const int64_t c = *comps[j];
      // p is the ink multiplied with the colour below, as a transparent ink would print. Solidity
      // then moves it towards the plain ink colour: 0 keeps p and 32768 gives k.
      const int64_t p = (k * c + 16384) >> 15;
      // The line after this mixes the original back in by e. With c, k, s and e all 16384, p is
      // 8192, q is 12288 and the stored value is 14336.
      const int64_t q = p + (((k - p) * s + 16384) >> 15);
      *comps[j] = uint16_t(q + ((e * (c - q) + 16384) >> 15));
    }
  }
}

// Spreads one byte of each 4-byte pixel over x, y and z as a neutral value. channel is a byte
// offset and must be 0..3; the alpha of the records is not written.
void RefBNChannelToXYZ(const uint8_t* src, BNXYZ* dst, int32_t count, int16_t channel, const uint16_t* table) {
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t v = table[src[4 * int64_t(i) + channel]];
    dst[i].x = dst[i].y = dst[i].z = v;
  }
}

}  // extern "C"
