// HalftoneKernels.cpp - ordered patterns, halftone screens, error diffusion with a noisy threshold,
// dehalftoning and bit reversal.
#include "formats/kernels/convert/BNHalftone.h"

#include "formats/kernels/core/BNCore.h"
#include "formats/kernels/memory/BNMemory.h"

namespace {

const uint8_t kPattern[8][8] = {
    {4, 130, 36, 161, 12, 138, 44, 169},  {193, 67, 224, 99, 201, 75, 232, 106}, {52, 177, 20, 146, 59, 185, 28, 154},
    {240, 114, 208, 83, 248, 122, 216, 91}, {16, 142, 48, 173, 8, 134, 40, 165},  {205, 79, 236, 110, 197, 71, 228, 103},
    {63, 189, 32, 157, 55, 181, 24, 150},  {252, 126, 220, 95, 244, 118, 212, 87}};

// The remainder operator keeps the sign of v, so -3 with n = 8 gives -3 and is lifted to 5. n must
// be positive.
inline int32_t FloorMod(int32_t v, int32_t n) {
  const int32_t m = v % n;
  return m < 0 ? m + n : m;
}

}  // namespace

extern "C" {

void RefBNPatternGray(const uint8_t* gray, uint8_t* bitmap, int32_t rows, int32_t columns, int32_t rowPhase,
                      int32_t columnPhase, int32_t grayRowBytes, int32_t bitmapRowBytes) {
  for (int32_t y = 0; y < rows; ++y) {
    // Masking with 7 wraps the phase, and it works for negative phases as well: -1 selects row 7.
    const uint8_t* pattern = kPattern[(rowPhase + y) & 7];
    const uint8_t* g = gray + ptrdiff_t(y) * grayRowBytes;
    uint8_t* b = bitmap + ptrdiff_t(y) * bitmapRowBytes;
    for (int32_t x = 0; x < columns; x += 8) {
      // The byte is built from zero and stored whole, so leftover bits in the last byte of a row
      // are cleared. A bit is set when pattern plus gray is at most 255; darker grays set more
      // bits.
      uint8_t byte = 0;
      for (int32_t k = 0; k < 8 && x + k < columns; ++k)
        if (pattern[(columnPhase + x + k) & 7] + g[x + k] <= 255) byte |= uint8_t(0x80 >> k);
      b[x >> 3] = byte;
    }
  }
}

void RefBNHalftoneRect(const uint8_t* gray, const uint8_t* screen, uint8_t* bitmap, int32_t rows, int32_t columns,
                       int32_t screenRowPhase, int32_t screenColumnPhase, int32_t screenHeight, int32_t screenWidth,
                       int32_t bitOffset, int32_t grayRowBytes, int32_t screenRowBytes, int32_t bitmapRowBytes) {
  // FloorMod divides by these sizes, so an empty screen has to return first.
  if (screenHeight < 1 || screenWidth < 1) return;
  int32_t sy = FloorMod(screenRowPhase, screenHeight);
  const int32_t sx0 = FloorMod(screenColumnPhase, screenWidth);
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* g = gray + ptrdiff_t(y) * grayRowBytes;
    const uint8_t* s = screen + ptrdiff_t(sy) * screenRowBytes;
    uint8_t* b = bitmap + ptrdiff_t(y) * bitmapRowBytes;
    int32_t sx = sx0;
    for (int32_t x = 0; x < columns; ++x) {
      // Pixels may start in the middle of a byte. Unlike RefBNPatternGray, this function sets or
      // clears one bit at a time, so bits outside the run keep their values.
      const int64_t bit = int64_t(bitOffset) + x;
      const uint8_t mask = uint8_t(0x80 >> (bit & 7));
      if (g[x] + s[sx] < 256)
        b[bit >> 3] |= mask;
      else
        b[bit >> 3] &= uint8_t(~mask);
      // The screen tiles by resetting the index at its edge, which saves a remainder per pixel.
      if (++sx == screenWidth) sx = 0;
    }
    if (++sy == screenHeight) sy = 0;
  }
}

void RefBNDiffuseGray(const uint8_t* gray, uint8_t* dst, int32_t rows, int32_t columns, int32_t rowCounter,
                      int32_t grayRowBytes, int32_t dstRowBytes, int16_t* errors) {
  if (rows < 1 || columns < 1) return;
  // errors must hold two rows of columns + 2 entries. Pixel x lives at index x + 1, so the spare
  // entry at each end takes error pushed past the edge without a test.
  const ptrdiff_t half = ptrdiff_t(columns) + 2;
  auto setBytes = BNSlot<decltype(&RefBNSetBytes)>(BNMemory, kBNSetBytes);
  // The noise cursor starts at a place derived from the destination address.
  const uint32_t d = uint32_t(reinterpret_cast<uintptr_t>(dst));
  const int8_t* noise =
      pNoiseData ? reinterpret_cast<const int8_t*>(pNoiseData + ((d * 1103515245u + 12345u) >> 3) % 12281u) : nullptr;
  for (int32_t y = 0; y < rows; ++y) {
    const int32_t counter = rowCounter + y;
    // The parity of the counter picks the row that holds incoming error. To continue an image in
    // bands, pass the same buffer and advance rowCounter by the rows already done; the first
    // incoming row must be set up by the caller.
    int16_t* current = errors + ((counter & 1) ? half : 0);
    int16_t* next = errors + ((counter & 1) ? 0 : half);
    // The row is cleared before this pass adds to it, because it still holds error used up
    // earlier.
    setBytes(next, int32_t(half * 2), 0);
    // Two rows run left to right, then two right to left: counters 0 and 1 forward, 2 and 3
    // backward.
    const bool forward = (counter & 2) == 0;
    const uint8_t* g = gray + ptrdiff_t(y) * grayRowBytes;
    uint8_t* out = dst + ptrdiff_t(y) * dstRowBytes;
    for (int32_t i = 0; i < columns; ++i) {
      const int32_t x = forward ? i : columns - 1 - i;
      const int32_t v = g[x];
      const int32_t t = int16_t(v + current[x + 1]);
      int32_t o = v;
      // Pure black and pure white are kept as they are and draw no noise, but they still pass on
      // the error that reached them.
      if (v != 0 && v != 255) {
        int32_t n = 0;
        if (noise) {
          n = *noise++;
          if (reinterpret_cast<const uint8_t*>(noise) >= pNoiseLimit) noise -= pNoiseWrap;
        }
        // Noise is signed, -128 to 127, so a quarter of it moves the threshold between 96 and 159.
        // Without a table it is 128.
        o = t < (n >> 2) + 128 ? 0 : 255;
      }
      out[x] = uint8_t(o);
      // The error is split into one part e1 and two parts e2: an error of 100 gives 25, 37 and 37,
      // and the shifts lose 1.
      const int32_t e = t - o, e1 = e >> 2, e2 = (e - e1) >> 1;
      if (forward) {
        current[x + 2] = int16_t(current[x + 2] + e2);
        next[x] = int16_t(next[x] + e1);
        next[x + 1] = int16_t(next[x + 1] + e2);
      } else {
        current[x] = int16_t(current[x] + e2);
        next[x + 1] = int16_t(next[x + 1] + e1);
        next[x] = int16_t(next[x] + e2);
      }
    }
  }
}

void RefBNDehalftone(const uint8_t* bitmap, uint8_t* gray, int32_t rows, int32_t columns, int32_t bitOffset,
                     int32_t bitmapRowBytes, int32_t grayRowBytes, int16_t cellSize) {
  const int32_t k = cellSize;
  if (k < 1) return;
  const uint32_t area = uint32_t(k) * uint32_t(k);
  // n / area by a multiply-high: exact for every n below 2^24 while area < 2^16.
  const uint64_t magic = ((uint64_t(1) << 40) + area - 1) / area;
  // Cells up to 255 wide use the multiplication; from 256 on the area reaches 65536 and plain
  // division takes over.
  const bool exactByMagic = area < 65536;
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* cellRows = bitmap + ptrdiff_t(y) * k * bitmapRowBytes;
    uint8_t* g = gray + ptrdiff_t(y) * grayRowBytes;
    for (int32_t x = 0; x < columns; ++x) {
      uint32_t clear = 0;
      for (int32_t r = 0; r < k; ++r) {
        const uint8_t* row = cellRows + ptrdiff_t(r) * bitmapRowBytes;
        for (int32_t c = 0; c < k; ++c) {
          const int64_t bit = int64_t(bitOffset) + int64_t(x) * k + c;
          clear += ((row[bit >> 3] >> (7 - (bit & 7))) & 1) == 0;
        }
      }
      // Half the area is added to round to nearest. A 4 by 4 cell with 8 clear bits gives (8 +
      // 2040) / 16 = 128.
      const uint64_t n = area / 2 + 255u * uint64_t(clear);
      g[x] = uint8_t(exactByMagic ? (n * magic) >> 40 : n / area);
    }
  }
}

void RefBNReverseBits(int32_t count, uint8_t* bytes) {
  for (int32_t i = 0; i < count; ++i) {
    uint32_t b = bytes[i];
    // Swaps nibbles, then bit pairs, then single bits: 0x01 becomes 0x10, 0x40 and finally 0x80.
    b = ((b & 0xF0) >> 4) | ((b & 0x0F) << 4);
    b = ((b & 0xCC) >> 2) | ((b & 0x33) << 2);
    b = ((b & 0xAA) >> 1) | ((b & 0x55) << 1);
    bytes[i] = uint8_t(b);
  }
}

}  // extern "C"
