// ResampleKernels.cpp - point sampling, box decimation and weighted resampling (plain forms).
#include "formats/kernels/resample/BNResample.h"

#include "formats/kernels/core/BNUnaligned.h"
#include "formats/kernels/memory/BNMemory.h"
#include "formats/kernels/resample/ResampleForms.h"

#include <string.h>

using namespace BNKernels;

namespace {

using BlockMoveProc = decltype(&RefBNBlockMove);

// The templates take T as the value type and reach memory through an
// unaligned alias of it, so callers may pass any address.
template <typename T>
void SampleRect(const void* from, void* to, int32_t rows, int32_t columns, int32_t top, int32_t left,
                const int32_t* rowTable, const int32_t* columnTable, ptrdiff_t srcRow, ptrdiff_t dstRow) {
  // Row steps are in elements of this type and not bytes, which is why the 16-bit and 32-bit
  // callers shift their byte strides down first.
  typedef T E __attribute__((aligned(1), may_alias));
  const E* src = static_cast<const E*>(from);
  E* dst = static_cast<E*>(to);
  if (rows < 1 || columns < 1) return;
  // Stands for "no row written yet". rowTable therefore must not begin with -1, since that would
  // copy from the row ahead of dst.
  int32_t previous = -1;
  for (int32_t i = 0; i < rows; ++i) {
    E* d = dst + i * dstRow;
    const int32_t r = rowTable[i];
    // A source row repeated in succession is copied from the output row just written, without
    // going through columnTable again. A table of 4, 4, 5 samples twice and copies once.
    if (r == previous) {
      memmove(d, d - dstRow, static_cast<size_t>(columns) * sizeof(T));
    } else {
      // Both tables hold absolute positions, so top and left are taken off here. With top = 10,
      // left = 5 and srcRow = 100, row 12 and column 7 read element 2 * 100 + 2 = 202.
      const E* s = src + (ptrdiff_t(r) - top) * srcRow - left;
      for (int32_t j = 0; j < columns; ++j) d[j] = s[columnTable[j]];
    }
    previous = r;
  }
}

// Splits each source row into runs of counts[j] samples and writes one mean per run. Counts of 2
// and 3 average s[0..1] and then s[2..4]. The source row must hold at least the sum of the
// positive counts.
template <typename T, typename Sum, typename Mean>
void DecimateH(const void* from, void* to, int32_t rows, int32_t columns, const int32_t* counts, ptrdiff_t srcRow,
               ptrdiff_t dstRow, Mean mean) {
  typedef T E __attribute__((aligned(1), may_alias));
  const E* src = static_cast<const E*>(from);
  E* dst = static_cast<E*>(to);
  if (rows < 1 || columns < 1) return;
  for (int32_t r = 0; r < rows; ++r) {
    const E* s = src + r * srcRow;
    E* d = dst + r * dstRow;
    for (int32_t j = 0; j < columns; ++j) {
      const int32_t n = counts[j];
      // A count of zero or less uses up no samples and leaves its output as it was; it also keeps
      // mean from dividing by zero.
      if (n <= 0) continue;
      Sum sum = 0;
      for (int32_t k = 0; k < n; ++k) sum += s[k];
      s += n;
      d[j] = mean(sum, n);
    }
  }
}

// The same scheme down the columns: counts[i] source rows make output row i. s moves on only after
// the whole output row is done, since its columns all read the same group of rows.
template <typename T, typename Sum, typename Mean>
void DecimateV(const void* from, void* to, int32_t rows, int32_t columns, const int32_t* counts, ptrdiff_t srcRow,
               ptrdiff_t dstRow, Mean mean) {
  typedef T E __attribute__((aligned(1), may_alias));
  const E* s = static_cast<const E*>(from);
  E* dst = static_cast<E*>(to);
  if (rows < 1 || columns < 1) return;
  for (int32_t i = 0; i < rows; ++i) {
    const int32_t n = counts[i];
    if (n <= 0) continue;
    E* d = dst + i * dstRow;
    for (int32_t c = 0; c < columns; ++c) {
      Sum sum = 0;
      const E* p = s + c;
      for (int32_t k = 0; k < n; ++k, p += srcRow) sum += *p;
      d[c] = mean(sum, n);
    }
    s += n * srcRow;
  }
}

inline uint8_t Clamp8(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }
// The 16-bit scale tops out at 32768, not 65535.
inline uint16_t Clamp16(int64_t v) { return static_cast<uint16_t>(v < 0 ? 0 : v > 32768 ? 32768 : v); }

}  // namespace

namespace BNKernels {

// One 8-bit output of a weighted resampling: taps at p[0], p[step], ...
int32_t WeightedSum8(const uint8_t* p, ptrdiff_t step, const int16_t* w, int taps) {
  // Weights have 14 fraction bits, so 16384 means 1.0 and the starting 8192 is one half, which
  // makes the later shift round to nearest. Two weights of 8192 on samples 10 and 21 give 262144,
  // and shifting by 14 yields 16.
  int32_t v = 8192;
  for (int k = 0; k < taps; ++k) v += w[k] * p[k * step];
  return v;
}

// Negative weights can push the sum below 0 or above 255, hence the clamp after the shift.
uint8_t Resampled8(int32_t v) { return Clamp8(v >> 14); }

// 8-bit horizontal box: exact division up to 8 samples, a 24-bit reciprocal above.
uint8_t BoxMean8(uint32_t s, uint32_t n) {
  if (n <= 8) return static_cast<uint8_t>((s + n / 2) / n);
  // The reciprocal is cut off, so a mean that should just reach a whole number can come out one
  // lower: s = 5, n = 10 gives 0, where exact division gives 1. Other forms must repeat this to
  // match byte for byte. For sums of n 8-bit samples the product stays below 2^32.
  return static_cast<uint8_t>(((0x1000000u / n) * (s + n / 2)) >> 24);
}

}  // namespace BNKernels

extern "C" {

void RefBNSampleRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcTop, int32_t srcLeft,
                     const int32_t* rowTable, const int32_t* columnTable, int32_t srcRowBytes, int32_t dstRowBytes) {
  SampleRect<uint8_t>(src, dst, rows, columns, srcTop, srcLeft, rowTable,
             columnTable, srcRowBytes, dstRowBytes);
}

void RefBNSampleRectDeep(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcTop,
                         int32_t srcLeft, const int32_t* rowTable, const int32_t* columnTable, int32_t srcRowBytes,
                         int32_t dstRowBytes) {
  // Halving turns byte strides into element strides; an odd byte is dropped.
  SampleRect<uint16_t>(src, dst, rows, columns, srcTop, srcLeft, rowTable,
             columnTable, srcRowBytes >> 1, dstRowBytes >> 1);
}

void RefBNSampleRectFloat(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcTop,
                          int32_t srcLeft, const int32_t* rowTable, const int32_t* columnTable, int32_t srcRowBytes,
                          int32_t dstRowBytes) {
  // Moves the samples as 32-bit integers, so float bit patterns, NaNs included, arrive unchanged.
  SampleRect<uint32_t>(src, dst, rows, columns, srcTop, srcLeft, rowTable,
             columnTable, srcRowBytes >> 2, dstRowBytes >> 2);
}

// Copies single bits, with the highest bit of a byte as its leftmost pixel. The first-bit
// arguments let a row begin inside a byte, and columnTable and rowTable hold absolute positions as
// in SampleRect.
void RefBNSampleBitRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcTop, int32_t srcLeft,
                        int32_t srcFirstBit, int32_t dstFirstBit, const int32_t* rowTable,
                        const int32_t* columnTable, int32_t srcRowBytes, int32_t dstRowBytes) {
  if (rows < 1 || columns < 1) return;
  const uint8_t* s0 = static_cast<const uint8_t*>(src);
  uint8_t* d0 = static_cast<uint8_t*>(dst);
  for (int32_t i = 0; i < rows; ++i) {
    const uint8_t* s = s0 + (ptrdiff_t(rowTable[i]) - srcTop) * srcRowBytes;
    uint8_t* d = d0 + ptrdiff_t(i) * dstRowBytes;
    for (int32_t j = 0; j < columns; ++j) {
      const int64_t sb = int64_t(srcFirstBit) + columnTable[j] - srcLeft;
      const int64_t db = int64_t(dstFirstBit) + j;
      // With srcFirstBit = 3, srcLeft = 10 and a table entry of 17, sb is 10, which selects byte 1
      // and shift 5.
      const bool bit = (s[sb >> 3] >> (7 - (sb & 7))) & 1;
      const uint8_t mask = static_cast<uint8_t>(0x80 >> (db & 7));
      // Changes one bit and keeps the rest, so pixels sharing the first and last byte with the
      // written range survive.
      d[db >> 3] = bit ? (d[db >> 3] | mask) : (d[db >> 3] & ~mask);
    }
  }
}

void RefBNDecimateH(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* counts,
                    int32_t srcRowBytes, int32_t dstRowBytes) {
  DecimateH<uint8_t, uint32_t>(src, dst, rows, columns, counts,
                               srcRowBytes, dstRowBytes, [](uint32_t s, int32_t n) { return BoxMean8(s, n); });
}

void RefBNDecimateV(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* counts,
                    int32_t srcRowBytes, int32_t dstRowBytes) {
  DecimateV<uint8_t, uint32_t>(src, dst, rows, columns, counts,
                               srcRowBytes, dstRowBytes, [](uint32_t s, int32_t n) {
                                 // Uses the reciprocal for small counts too, unlike BoxMean8, so
                                 // the two directions can differ: a sum of 2 over 3 samples gives
                                 // 0 here and 1 horizontally.
                                 const uint32_t un = static_cast<uint32_t>(n);
                                 return static_cast<uint8_t>(((0x1000000u / un) * (s + un / 2)) >> 24);
                               });
}

void RefBNDecimateHDeep(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* counts,
                        int32_t srcRowBytes, int32_t dstRowBytes) {
  DecimateH<uint16_t, uint64_t>(src, dst, rows, columns, counts,
                                srcRowBytes >> 1, dstRowBytes >> 1, [](uint64_t s, int32_t n) {
                                  // Exact division with halves rounded up, whatever the count: a
                                  // sum of 5 over 2 samples gives 3.
                                  return static_cast<uint16_t>((s + uint64_t(n) / 2) / uint64_t(n));
                                });
}

void RefBNDecimateVDeep(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* counts,
                        int32_t srcRowBytes, int32_t dstRowBytes) {
  DecimateV<uint16_t, uint64_t>(src, dst, rows, columns, counts,
                                srcRowBytes >> 1, dstRowBytes >> 1, [](uint64_t s, int32_t n) {
                                  return static_cast<uint16_t>((s + uint64_t(n) / 2) / uint64_t(n));
                                });
}

void RefBNDecimateHFloat(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* counts,
                         int32_t srcRowBytes, int32_t dstRowBytes) {
  DecimateH<float, float>(src, dst, rows, columns, counts,
                          srcRowBytes >> 2, dstRowBytes >> 2,
                          [](float s, int32_t n) { return s * (1.0f / static_cast<float>(n)); });
}

void RefBNDecimateVFloat(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* counts,
                         int32_t srcRowBytes, int32_t dstRowBytes) {
  DecimateV<float, float>(src, dst, rows, columns, counts,
                          srcRowBytes >> 2, dstRowBytes >> 2,
                          [](float s, int32_t n) { return s * (1.0f / static_cast<float>(n)); });
}

// Averages fixed blocks that lie side by side with no gaps, so the source needs rows * blockHeight
// rows and columns * blockWidth columns. A column step above 1 picks one channel out of
// interleaved data.
void RefBNDecimateRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                       int32_t srcColumnStep, int32_t dstRowBytes, int32_t dstColumnStep, int32_t blockWidth,
                       int32_t blockHeight) {
  if (rows < 1 || columns < 1 || blockWidth < 1 || blockHeight < 1) return;
  const uint8_t* s0 = static_cast<const uint8_t*>(src);
  uint8_t* d0 = static_cast<uint8_t*>(dst);
  const uint64_t area = uint64_t(blockWidth) * uint64_t(blockHeight);
  for (int32_t i = 0; i < rows; ++i) {
    const uint8_t* blockRow = s0 + ptrdiff_t(i) * blockHeight * srcRowBytes;
    uint8_t* d = d0 + ptrdiff_t(i) * dstRowBytes;
    for (int32_t j = 0; j < columns; ++j) {
      const uint8_t* b = blockRow + ptrdiff_t(j) * blockWidth * srcColumnStep;
      uint64_t sum = 0;
      for (int32_t y = 0; y < blockHeight; ++y)
        for (int32_t x = 0; x < blockWidth; ++x) sum += b[ptrdiff_t(y) * srcRowBytes + ptrdiff_t(x) * srcColumnStep];
      // Adding half the area rounds to nearest: 1, 2, 3, 4 in a 2 by 2 block give (10 + 2) / 4 =
      // 3.
      d[ptrdiff_t(j) * dstColumnStep] = static_cast<uint8_t>((sum + area / 2) / area);
    }
  }
}

void RefBNSetResample(void) {}

// Makes output j from taps neighbouring samples placed around starts[j]. phases[j] chooses a row
// of taps entries in weights. Nothing is clamped at the borders, so the source must be readable
// across the whole reach of the taps.
void RefBNResampleH(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* starts,
                    const uint8_t* phases, int32_t srcRowBytes, int32_t dstRowBytes, int16_t taps,
                    const int16_t* weights) {
  if (rows < 1 || columns < 1) return;
  // Centres the window: 4 taps cover starts - 1 to starts + 2, and 2 taps cover starts and starts
  // + 1.
  const int32_t first = 1 - taps / 2;
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = static_cast<const uint8_t*>(src) + ptrdiff_t(r) * srcRowBytes;
    uint8_t* d = static_cast<uint8_t*>(dst) + ptrdiff_t(r) * dstRowBytes;
    for (int32_t j = 0; j < columns; ++j) {
      // Zero taps means plain sampling: the sample after starts[j] is copied, and neither phases
      // nor weights is read.
      if (taps == 0) {
        d[j] = s[starts[j] + 1];
        continue;
      }
      d[j] = Resampled8(WeightedSum8(s + starts[j] + first, 1, weights + phases[j] * taps, taps));
    }
  }
}

void RefBNResampleV(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* starts,
                    const uint8_t* phases, int32_t srcRowBytes, int32_t dstRowBytes, int16_t taps,
                    const int16_t* weights) {
  if (rows < 1 || columns < 1) return;
  const int32_t first = 1 - taps / 2;
  for (int32_t i = 0; i < rows; ++i) {
    uint8_t* d = static_cast<uint8_t*>(dst) + ptrdiff_t(i) * dstRowBytes;
    // With zero taps first is 1, so s already points at row starts[i] + 1 and the copy below
    // matches the horizontal form.
    const uint8_t* s = static_cast<const uint8_t*>(src) + (ptrdiff_t(starts[i]) + first) * srcRowBytes;
    if (taps == 0) {
      // This mover takes the source first, the reverse of memmove's argument order.
      BNSlot<BlockMoveProc>(BNMemory, kBNBlockMove)(s, d, columns);
      continue;
    }
    const int16_t* w = weights + phases[i] * taps;
    for (int32_t c = 0; c < columns; ++c) d[c] = Resampled8(WeightedSum8(s + c, srcRowBytes, w, taps));
  }
}

void RefBNResampleHDeep(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* starts,
                        const uint8_t* phases, int32_t srcRowBytes, int32_t dstRowBytes, int16_t taps,
                        const int16_t* weights) {
  if (rows < 1 || columns < 1) return;
  const int32_t first = 1 - taps / 2;
  for (int32_t r = 0; r < rows; ++r) {
    const U16* s = static_cast<const U16*>(src) + ptrdiff_t(r) * (srcRowBytes >> 1);
    U16* d = static_cast<U16*>(dst) + ptrdiff_t(r) * (dstRowBytes >> 1);
    for (int32_t j = 0; j < columns; ++j) {
      const int16_t* w = weights + phases[j] * taps;
      const U16* p = s + starts[j] + first;
      // Needs 64 bits: a single 16-bit weight times a 16-bit sample can nearly fill int32_t, so
      // adding a second product could overflow.
      int64_t v = 8192;
      for (int k = 0; k < taps; ++k) v += int64_t(w[k]) * p[k];
      // Zero taps writes 0 in the 16-bit forms, where the 8-bit and float forms copy a sample.
      d[j] = taps == 0 ? 0 : Clamp16(v >> 14);
    }
  }
}

void RefBNResampleVDeep(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* starts,
                        const uint8_t* phases, int32_t srcRowBytes, int32_t dstRowBytes, int16_t taps,
                        const int16_t* weights) {
  if (rows < 1 || columns < 1) return;
  const int32_t first = 1 - taps / 2;
  const ptrdiff_t srcRow = srcRowBytes >> 1;
  for (int32_t i = 0; i < rows; ++i) {
    U16* d = static_cast<U16*>(dst) + ptrdiff_t(i) * (dstRowBytes >> 1);
    const U16* s = static_cast<const U16*>(src) + (ptrdiff_t(starts[i]) + first) * srcRow;
    const int16_t* w = weights + phases[i] * taps;
    for (int32_t c = 0; c < columns; ++c) {
      int64_t v = 8192;
      // Steps down the column by srcRow, which is in 16-bit elements because the byte stride was
      // halved above.
      for (int k = 0; k < taps; ++k) v += int64_t(w[k]) * s[k * srcRow + c];
      d[c] = taps == 0 ? 0 : Clamp16(v >> 14);
    }
  }
}

void RefBNResampleHFloat(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* starts,
                         const uint8_t* phases, int32_t srcRowBytes, int32_t dstRowBytes, int16_t taps,
                         const int16_t* weights) {
  if (rows < 1 || columns < 1) return;
  const int32_t first = 1 - taps / 2;
  for (int32_t r = 0; r < rows; ++r) {
    const F32* s = static_cast<const F32*>(src) + ptrdiff_t(r) * (srcRowBytes >> 2);
    F32* d = static_cast<F32*>(dst) + ptrdiff_t(r) * (dstRowBytes >> 2);
    for (int32_t j = 0; j < columns; ++j) {
      if (taps == 0) {
        d[j] = s[starts[j] + 1];
        continue;
      }
      const int16_t* w = weights + phases[j] * taps;
      const F32* p = s + starts[j] + first;
      float sum = 0.0f;
      for (int k = 0; k < taps; ++k) sum += static_cast<float>(w[k]) * p[k];
      // Removes the 14 fraction bits of the weights. There is no rounding term and no clamp, so
      // results may go beyond the range of the input samples.
      d[j] = sum * (1.0f / 16384.0f);
    }
  }
}

void RefBNResampleVFloat(const void* src, void* dst, int32_t rows, int32_t columns, const int32_t* starts,
                         const uint8_t* phases, int32_t srcRowBytes, int32_t dstRowBytes, int16_t taps,
                         const int16_t* weights) {
  if (rows < 1 || columns < 1) return;
  const int32_t first = 1 - taps / 2;
  const ptrdiff_t srcRow = srcRowBytes >> 2;
  for (int32_t i = 0; i < rows; ++i) {
    F32* d = static_cast<F32*>(dst) + ptrdiff_t(i) * (dstRowBytes >> 2);
    const F32* s = static_cast<const F32*>(src) + (ptrdiff_t(starts[i]) + first) * srcRow;
    if (taps == 0) {
      // With zero taps the whole row is moved at once, four bytes per sample, leaving the float
      // bits as they are.
      memmove(d, s, static_cast<size_t>(columns) * 4);
      continue;
    }
    const int16_t* w = weights + phases[i] * taps;
    for (int32_t c = 0; c < columns; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < taps; ++k) sum += static_cast<float>(w[k]) * s[k * srcRow + c];
      d[c] = sum * (1.0f / 16384.0f);
    }
  }
}

}  // extern "C"
