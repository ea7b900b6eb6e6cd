// RasterizerKernels.cpp - block reductions and expansion of 8-bit planes.
#include "formats/kernels/path/BNRasterizer.h"

namespace {

// The unsigned sum of the hf x vf block whose top-left byte is at block.
uint32_t BlockSum(const uint8_t* block, int32_t srcRowBytes, int32_t hf, int32_t vf) {
  // The sum stays 0 when either factor is zero or negative. In 32 bits, full-white blocks of up to
  // about 16.8 million samples fit.
  uint32_t sum = 0;
  for (int32_t y = 0; y < vf; ++y, block += srcRowBytes)
    for (int32_t x = 0; x < hf; ++x) sum += block[x];
  return sum;
}

}  // namespace

extern "C" {

// Stores only the low 8 bits of each block sum, so sums above 255 wrap: a 2 x 2 block of 255s
// totals 1020 and is written as 252.
void CTotalDown(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                int32_t dstRowBytes, int32_t hf, int32_t vf) {
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* block = src + int64_t(r) * vf * srcRowBytes;
    uint8_t* out = dst + int64_t(r) * dstRowBytes;
    for (int32_t c = 0; c < columns; ++c) out[c] = uint8_t(BlockSum(block + int64_t(c) * hf, srcRowBytes, hf, vf));
  }
}

// Works like CTotalDown but sends the full sum through table, which needs an entry for every sum
// that can occur: up to hf * vf * 255 + 1 of them, or 4081 for 4 x 4 blocks of arbitrary bytes.
void CAverageDown(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                  int32_t dstRowBytes, int32_t hf, int32_t vf, const uint8_t* table) {
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* block = src + int64_t(r) * vf * srcRowBytes;
    uint8_t* out = dst + int64_t(r) * dstRowBytes;
    for (int32_t c = 0; c < columns; ++c) out[c] = table[BlockSum(block + int64_t(c) * hf, srcRowBytes, hf, vf)];
  }
}

void CAverageViaMask(const uint8_t* src, uint8_t* dst, const uint8_t* mask, int32_t rows, int32_t columns,
                     int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes, int32_t hf, int32_t vf) {
  const uint32_t n = uint32_t(hf) * uint32_t(vf);
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* block = src + int64_t(r) * vf * srcRowBytes;
    const uint8_t* covered = mask + int64_t(r) * maskRowBytes;
    uint8_t* out = dst + int64_t(r) * dstRowBytes;
    for (int32_t c = 0; c < columns; ++c) {
      const uint32_t m = covered[c];
      // A zero count leaves the destination byte as it was and keeps m from dividing by zero
      // below.
      if (m == 0) continue;
      // The uncovered sub-pixels hold 255: take them out and round the average.
      const uint32_t sum = BlockSum(block + int64_t(c) * hf, srcRowBytes, hf, vf);
      // With n = 4, m = 2 and samples 10, 21, 255, 255, the sum 541 less 510 is 31, and (31 + 1) /
      // 2 gives 16. An uncovered sample below 255 would make the average too low or wrap the
      // unsigned difference.
      out[c] = uint8_t((sum - (n - m) * 255u + m / 2) / m);
    }
  }
}

// Here rows and columns count source samples, so dst must hold rows * vf rows of columns * hf
// bytes. With hf = 3, source column 2 fills bytes 6 to 8.
void CExpandUp(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
               int32_t dstRowBytes, int32_t hf, int32_t vf) {
  if (hf <= 0 || vf <= 0) return;
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* in = src + int64_t(r) * srcRowBytes;
    uint8_t* block = dst + int64_t(r) * vf * dstRowBytes;
    for (int32_t y = 0; y < vf; ++y, block += dstRowBytes)
      for (int32_t c = 0; c < columns; ++c)
        for (int32_t x = 0; x < hf; ++x) block[int64_t(c) * hf + x] = in[c];
  }
}

}  // extern "C"
