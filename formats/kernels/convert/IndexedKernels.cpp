// IndexedKernels.cpp - RGB planes to palette indices: nearest colour, error diffusion, threshold
// matrices over uniform cubes or mixed palette colours, and the 6 x 6 x 6 display cube.
#include "formats/kernels/convert/BNPalette.h"

#include "formats/kernels/blend/BNBlend.h"
#include "formats/kernels/core/BNCore.h"
#include "formats/kernels/display/BNDisplay.h"
#include "formats/kernels/memory/BNMemory.h"

#include <algorithm>

using namespace BNKernels;

namespace {

void IndexedKernelsWait() { BNSlot<void (*)(void)>(BNCore, kBNWaitFinished)(); }
// The returned value is not used, so a conversion runs to its last row whatever the call answers.
void IndexedKernelsProgress() { BNSlot<int16_t (*)(void)>(BNCore, kBNMoveHandsAbort)(); }

// The three colour planes and the alpha plane of a call, with the transparency settings.
struct Source {
  // Borrowed pointers, used only for the length of one call. A null alpha plane makes every pixel
  // opaque.
  const uint8_t *red, *green, *blue, *alpha;
  int32_t colourRowBytes, alphaRowBytes;
  const BNColorTable* palette;
  bool composite;
  int32_t matte[3];

  // The colour of pixel x of row y into c; false when the pixel takes the
  // palette's transparent index instead.
  bool Colour(int32_t y, int32_t x, int32_t c[3]) const {
    const ptrdiff_t o = ptrdiff_t(y) * colourRowBytes + x;
    c[0] = red[o];
    c[1] = green[o];
    c[2] = blue[o];
    if (!alpha) return true;
    const int32_t a = alpha[ptrdiff_t(y) * alphaRowBytes + x];
    // When compositing, only alpha 0 counts as transparent; otherwise everything below 128 does.
    // An alpha of 100 is thus mixed with the matte in the first case and fully transparent in the
    // second.
    if (composite ? a == 0 : a < 128) {
      // With a transparent index in the palette the caller must write that index and ignore c;
      // without one the matte colour stands in and is matched like an opaque pixel.
      if (palette->transparentIndex != -1) return false;
      c[0] = matte[0];
      c[1] = matte[1];
      c[2] = matte[2];
    } else if (composite && a != 255) {
      // Only partly covered pixels are mixed; without compositing, an alpha of 128 or more keeps
      // the colour unchanged.
      for (int k = 0; k < 3; ++k) c[k] = blend8(matte[k], c[k], a);
    }
    return true;
  }
};

inline bool Equals(const BNColorTable* p, int32_t k, const int32_t c[3]) {
  return p->red[k] == c[0] && p->green[k] == c[1] && p->blue[k] == c[2];
}

// The floor modulo of a threshold matrix's coordinates.
inline int32_t IndexedKernelsWrap(int64_t v, int32_t n) { return int32_t(((v % n) + n) % n); }

// The uniform cube a palette of N entries (its transparent one aside) stands for.
struct Cube {
  int32_t levels = 0;  // 0: not a cube; 1: black and white
  int32_t top = 0;
  bool remap215 = false;
};
Cube UniformCube(const BNColorTable* p) {
  // The decision rests on the number of entries alone and the colours are not looked at. A palette
  // of 217 with a transparent entry counts as the 216 cube, while 256 with a transparent entry
  // leaves 255 and is no cube.
  const int32_t n = p->count - (p->transparentIndex != -1 ? 1 : 0);
  switch (n) {
    case 2: return {1, 0, false};
    case 8: return {2, 7, false};
    case 27: return {3, 26, false};
    case 64: return {4, 63, false};
    case 125: return {5, 124, false};
    case 216: return {6, 215, false};
    case 256: return {6, 215, true};
    default: return {};
  }
}

// Threshold dithering: threshold(row, column) gives a byte for absolute coordinates.
template <typename Threshold>
void ThresholdDither(const Source& s, uint8_t* dst, int32_t rows, int32_t columns, int32_t firstRow,
                     int32_t firstColumn, int32_t dstRowBytes, bool uniform, const BNInverseTable* table,
                     Threshold threshold) {
  const BNColorTable* p = s.palette;
  int32_t c[3];
  if (uniform) {
    const Cube cube = UniformCube(p);
    // A palette size that is no cube ends the call with the destination untouched.
    if (cube.levels == 0) return;
    const int32_t L = cube.levels;
    for (int32_t y = 0; y < rows; ++y) {
      if (y % 64 == 0) IndexedKernelsProgress();
      uint8_t* d = dst + ptrdiff_t(y) * dstRowBytes;
      for (int32_t x = 0; x < columns; ++x) {
        if (!s.Colour(y, x, c)) {
          d[x] = uint8_t(p->transparentIndex);
          continue;
        }
        int32_t t = threshold(int64_t(firstRow) + y, int64_t(firstColumn) + x) & 0xFF;
        // With t at most 254, a channel of 0 stays at level 0 and one of 255 stays at the top
        // level, so pure colours get no dither.
        if (t > 253) t = 254;
        if (L == 1) {
          // Index 0 is the light entry and 1 the dark one, as in the larger cubes, where indices
          // also count down from white.
          d[x] = uint8_t(1 - (t + Lum8(c[0], c[1], c[2])) / 255);
          continue;
        }
        // Each channel goes to a level 0..L - 1, with the threshold deciding the rounding. For L =
        // 6, t = 100 and (200, 100, 0) the levels are 4, 2 and 0, so the index is 215 - (144 + 12)
        // = 59.
        const int32_t qr = (t + c[0] * (L - 1)) / 255, qg = (t + c[1] * (L - 1)) / 255, qb = (t + c[2] * (L - 1)) / 255;
        const int32_t out = cube.top - (qr * L * L + qg * L + qb);
        // White comes out as 0 and black as 215; in a 256-entry palette black is taken from entry
        // 255 instead.
        d[x] = uint8_t(cube.remap215 && out == 215 ? 255 : out);
      }
    }
    return;
  }
  const int32_t n = p->count;
  // The furthest a target may stray from the source channel: the fewer colours the palette has,
  // the further apart they lie and the wider the limit.
  const int32_t w = n > 215 ? 25 : n >= 125 ? 32 : n >= 64 ? 42 : n >= 27 ? 64 : 127;
  // The candidate list depends on the colour and not on the threshold, so a run of equal pixels
  // reuses it. The flag is needed because last starts as black, which would otherwise match a
  // black first pixel before a list exists.
  bool remembered = false;
  int32_t last[3] = {0, 0, 0};
  int32_t exact = -1;
  uint16_t keys[16];
  for (int32_t y = 0; y < rows; ++y) {
    // Reported more often than in the cube branch, since a new colour here can cost 16 palette
    // searches.
    if (y % 4 == 0) IndexedKernelsProgress();
    uint8_t* d = dst + ptrdiff_t(y) * dstRowBytes;
    for (int32_t x = 0; x < columns; ++x) {
      if (!s.Colour(y, x, c)) {
        d[x] = uint8_t(p->transparentIndex);
        continue;
      }
      const int32_t t = threshold(int64_t(firstRow) + y, int64_t(firstColumn) + x) & 0xFF;
      if (remembered && c[0] == last[0] && c[1] == last[1] && c[2] == last[2]) {
        d[x] = uint8_t(exact >= 0 ? exact : keys[t >> 4]);
        continue;
      }
      remembered = true;
      std::copy(c, c + 3, last);
      int32_t e[3] = {0, 0, 0};
      exact = -1;
      // Builds 16 palette picks whose average approaches the colour. Each round adds the last
      // pick's error to e and aims at the colour plus half of e: for a channel of 100 matched by
      // 80, e is 20 and the next target is 110.
      for (int32_t round = 0; round < 16; ++round) {
        int32_t target[3];
        for (int k = 0; k < 3; ++k)
          target[k] = std::max(std::min(c[k] + (e[k] >> 1), std::min(c[k] + w, 255)), std::max(c[k] - w, 0));
        const int32_t k = NearestColor(target[0], target[1], target[2], p, table);
        e[0] += c[0] - p->red[k];
        e[1] += c[1] - p->green[k];
        e[2] += c[2] - p->blue[k];
        // An exact match on the first search needs no mixing. The loop stops with the keys
        // unfilled, which is why exact is checked before they are used.
        if (round == 0 && e[0] == 0 && e[1] == 0 && e[2] == 0) {
          exact = k;
          break;
        }
        // Luminance in the high byte makes the sort run from dark to light, and the low byte
        // carries the index that is written out.
        keys[round] = uint16_t(Lum8(p->red[k], p->green[k], p->blue[k]) << 8 | k);
      }
      if (exact >= 0) {
        d[x] = uint8_t(exact);
        continue;
      }
      std::sort(keys, keys + 16);
      // The top four bits of the threshold pick one of the 16, so a colour chosen four times gets
      // a quarter of the thresholds, and higher thresholds give lighter picks.
      d[x] = uint8_t(keys[t >> 4]);
    }
  }
}

// The 8 x 8 Bayer matrix: M1 = [0], M2n = [[4 Mn, 4 Mn + 2], [4 Mn + 3, 4 Mn + 1]].
struct Bayer {
  uint8_t m[8][8];
  Bayer() {
    m[0][0] = 0;
    // Three doublings, from 1 x 1 to 8 x 8. The first gives the rows 0 2 and 3 1, and after the
    // last the matrix holds each of 0..63 once.
    for (int n = 1; n < 8; n *= 2)
      for (int i = n - 1; i >= 0; --i)
        for (int j = n - 1; j >= 0; --j) {
          // Taken before the writes, because m[i][j] is itself overwritten and the other three
          // quadrants are built from the same value.
          const int v = 4 * m[i][j];
          m[i][j] = uint8_t(v);
          m[i][j + n] = uint8_t(v + 2);
          m[i + n][j] = uint8_t(v + 3);
          m[i + n][j + n] = uint8_t(v + 1);
        }
  }
};
const Bayer kBayer;

}  // namespace

extern "C" {

void CRGBtoIndexedNoDither(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const uint8_t* alpha,
                           uint8_t* dst, int32_t rows, int32_t columns, int32_t colourRowBytes,
                           int32_t alphaRowBytes, int32_t dstRowBytes, const BNColorTable* palette,
                           const BNInverseTable* table, uint8_t composite, uint8_t matteRed, uint8_t matteGreen,
                           uint8_t matteBlue) {
  IndexedKernelsWait();
  const Source s{red, green, blue, alpha, colourRowBytes, alphaRowBytes, palette, composite != 0,
                 {matteRed, matteGreen, matteBlue}};
  // The matte's index, worked out once.
  const int32_t matteIndex = palette->transparentIndex != -1 ? palette->transparentIndex
                             : alpha ? NearestColor(matteRed, matteGreen, matteBlue, palette, table)
                                     : 0;
  int32_t c[3];
  for (int32_t y = 0; y < rows; ++y) {
    if (y % 64 == 0) IndexedKernelsProgress();
    uint8_t* d = dst + ptrdiff_t(y) * dstRowBytes;
    for (int32_t x = 0; x < columns; ++x) {
      if (alpha) {
        const int32_t a = alpha[ptrdiff_t(y) * alphaRowBytes + x];
        if (composite ? a == 0 : a < 128) {
          d[x] = uint8_t(matteIndex);
          continue;
        }
      }
      // The result can be ignored: the test above is the same as the one in Colour, so the pixels
      // for which it returns false have already been handled.
      s.Colour(y, x, c);
      d[x] = uint8_t(NearestColor(c[0], c[1], c[2], palette, table));
    }
  }
}

void CRGBtoIndexedDither(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const uint8_t* alpha,
                         uint8_t* dst, int32_t rows, int32_t columns, int32_t rowCounter, int32_t colourRowBytes,
                         int32_t alphaRowBytes, int32_t dstRowBytes, const BNColorTable* palette,
                         const BNInverseTable* table, int16_t* errors, uint8_t exactMatch, int32_t amount,
                         uint8_t composite, uint8_t matteRed, uint8_t matteGreen, uint8_t matteBlue) {
  IndexedKernelsWait();
  if (rows < 1 || columns < 1) return;
  const Source s{red, green, blue, alpha, colourRowBytes, alphaRowBytes, palette, composite != 0,
                 {matteRed, matteGreen, matteBlue}};
  // Each half of errors holds one row of three channels with a spare pixel at both ends, so the
  // neighbours at x - 1 and x + 1 exist at the row's edges too. The caller must supply room for
  // two halves.
  const ptrdiff_t half = (ptrdiff_t(columns) + 2) * 3;
  auto setBytes = BNSlot<decltype(&RefBNSetBytes)>(BNMemory, kBNSetBytes);
  int32_t c[3];
  for (int32_t y = 0; y < rows; ++y) {
    const int32_t counter = rowCounter + y;
    if ((counter & 15) == 0) IndexedKernelsProgress();
    // The parity of the running row number decides which half is read. An image converted in bands
    // therefore continues smoothly if the caller keeps the buffer and passes the right rowCounter.
    int16_t* current = errors + ((counter & 1) ? half : 0);
    int16_t* next = errors + ((counter & 1) ? 0 : half);
    // The next row's errors are added up while this row runs, so its half must be cleared first;
    // it still holds the errors of the row before.
    setBytes(next, int32_t(half * 2), 0);
    // The direction changes every two rows: counters 0 and 1 run to the right, 2 and 3 to the
    // left.
    const int32_t step = (counter & 2) ? -1 : 1;
    uint8_t* d = dst + ptrdiff_t(y) * dstRowBytes;
    for (int32_t i = 0; i < columns; ++i) {
      const int32_t x = step > 0 ? i : columns - 1 - i;
      // A transparent pixel neither uses nor passes on the error waiting for it, so that error
      // ends here.
      if (!s.Colour(y, x, c)) {
        d[x] = uint8_t(palette->transparentIndex);
        continue;
      }
      // Colours the palette holds exactly are written without dither, and the error that had
      // reached them is dropped.
      if (exactMatch) {
        const int32_t k = NearestColor(c[0], c[1], c[2], palette, table);
        if (Equals(palette, k, c)) {
          d[x] = uint8_t(k);
          continue;
        }
      }
      int16_t* here = current + 3 * (x + 1);
      int32_t target[3];
      for (int k = 0; k < 3; ++k) {
        // The amount is a percentage applied when the error is collected: a stored 10 at 75 adds
        // 7.
        const int32_t v = c[k] + here[k] * amount / 100;
        target[k] = v >= 255 ? 255 : v <= 0 ? 0 : v;
      }
      const int32_t k = NearestColor(target[0], target[1], target[2], palette, table);
      d[x] = uint8_t(k);
      const int32_t chosen[3] = {palette->red[k], palette->green[k], palette->blue[k]};
      // Behind and ahead follow the scan direction, so on leftward rows ahead is x - 1. Ahead lies
      // in the current row and is read by the very next pixel.
      int16_t* behind = next + 3 * (x + 1 - step);
      int16_t* below = next + 3 * (x + 1);
      int16_t* ahead = current + 3 * (x + 1 + step);
      for (int ch = 0; ch < 3; ++ch) {
        const int32_t e = target[ch] - chosen[ch];
        // About a quarter goes behind and three eighths each below and ahead: e = 10 splits into
        // 2, 4 and 4. The shifts round down, so the parts can miss e by one, as 6 gives 1, 2 and
        // 2.
        const int32_t quarter = e >> 2, h = (e - quarter) >> 1;
        behind[ch] = int16_t(behind[ch] + quarter);
        below[ch] = int16_t(below[ch] + h);
        ahead[ch] = int16_t(ahead[ch] + h);
      }
    }
  }
}

void CRGBtoIndexedOrdered(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const uint8_t* alpha,
                          uint8_t* dst, int32_t rows, int32_t columns, int32_t firstRow, int32_t firstColumn,
                          int32_t colourRowBytes, int32_t alphaRowBytes, int32_t dstRowBytes, uint8_t uniformCube,
                          const BNColorTable* palette, const BNInverseTable* table, uint8_t composite,
                          uint8_t matteRed, uint8_t matteGreen, uint8_t matteBlue, const uint8_t* matrix,
                          int32_t matrixHeight, int32_t matrixWidth, int32_t matrixRowBytes) {
  IndexedKernelsWait();
  // Without a usable matrix nothing is written; the check also protects the modulo from a zero
  // size.
  if (!matrix || matrixHeight < 1 || matrixWidth < 1) return;
  const Source s{red, green, blue, alpha, colourRowBytes, alphaRowBytes, palette, composite != 0,
                 {matteRed, matteGreen, matteBlue}};
  ThresholdDither(s, dst, rows, columns, firstRow, firstColumn, dstRowBytes, uniformCube != 0, table,
                  [&](int64_t row, int64_t column) {
                    // The coordinates are absolute and may be negative, so tiles converted
                    // separately share one unbroken pattern: row -3 of a matrix 8 high reads row
                    // 5.
                    return int32_t(matrix[ptrdiff_t(IndexedKernelsWrap(row, matrixHeight)) * matrixRowBytes +
                                          IndexedKernelsWrap(column, matrixWidth)]);
                  });
}

void CRGBtoIndexedPattern(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const uint8_t* alpha,
                          uint8_t* dst, int32_t rows, int32_t columns, int32_t firstRow, int32_t firstColumn,
                          int32_t colourRowBytes, int32_t alphaRowBytes, int32_t dstRowBytes, uint8_t uniformCube,
                          const BNColorTable* palette, const BNInverseTable* table, uint8_t composite,
                          uint8_t matteRed, uint8_t matteGreen, uint8_t matteBlue) {
  IndexedKernelsWait();
  const Source s{red, green, blue, alpha, colourRowBytes, alphaRowBytes, palette, composite != 0,
                 {matteRed, matteGreen, matteBlue}};
  // The matrix values 0..63 become thresholds 0..252 in steps of 4. Masking with 7 wraps negative
  // coordinates correctly as well.
  ThresholdDither(s, dst, rows, columns, firstRow, firstColumn, dstRowBytes, uniformCube != 0, table,
                  [](int64_t row, int64_t column) { return 4 * int32_t(kBayer.m[row & 7][column & 7]); });
}

void CRGBtoIndexedWhite(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const uint8_t* alpha,
                        uint8_t* dst, int32_t rows, int32_t columns, int32_t firstRow, int32_t firstColumn,
                        int32_t colourRowBytes, int32_t alphaRowBytes, int32_t dstRowBytes, uint8_t uniformCube,
                        const BNColorTable* palette, const BNInverseTable* table, uint8_t composite,
                        uint8_t matteRed, uint8_t matteGreen, uint8_t matteBlue) {
  IndexedKernelsWait();
  // Goes through the slot table, so whichever ordered kernel is installed there does the work,
  // with the noise as a matrix of 128 x 128 bytes.
  BNSlot<decltype(&CRGBtoIndexedOrdered)>(BNConvert, kBNRGBtoIndexedOrdered)(
      red, green, blue, alpha, dst, rows, columns, firstRow, firstColumn, colourRowBytes, alphaRowBytes, dstRowBytes,
      uniformCube, palette, table, composite, matteRed, matteGreen, matteBlue, pNoiseData, 128, 128, 128);
}

void CConvert666(const uint8_t* red, const uint8_t* green, const uint8_t* blue, uint8_t* dst, uint8_t* scratch,
                 int32_t rows, int32_t columns, int32_t rowPhase, int32_t columnPhase, int32_t colourRowBytes,
                 int32_t dstRowBytes) {
  IndexedKernelsWait();
  // The sizes and phases are passed on as 16-bit values, so rows and columns must fit in that
  // range.
  const int32_t r = int16_t(rows), c = int16_t(columns);
  // The order matters: this step fills scratch from the three planes, and the dither then reads
  // scratch to write the indices.
  BNSlot<decltype(&RefBNSubSample34)>(BNDisplay, kBNSubSample34)(red, green, blue, scratch, r, c, colourRowBytes, 1);
  BNSlot<decltype(&RefBNDither666)>(BNDisplay, kBNDither666)(scratch, dst, r, c, int16_t(rowPhase),
                                                               int16_t(columnPhase), dstRowBytes, 1);
}

}  // extern "C"
