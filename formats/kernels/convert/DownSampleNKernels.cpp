// DownSampleNKernels.cpp - N-to-one down-sampling (plain and mask-weighted) and bit-plane coverage.
#include "formats/kernels/convert/BNConvert.h"
#include "formats/kernels/memory/BNMemory.h"

#include <cmath>
#include <cstring>

namespace {

// Shrinks 8-bit pixels by averaging N x N blocks, and one-bit pixels by counting set bits in 4 x 4
// blocks, into 8-bit, 16-bit (full scale 32768) or float samples. The N-to-one entry points return
// at once on N = 0 and hand N = 1 to a routine fetched from a function table. For larger N they
// share Blocks, which forms integer sums and leaves division and rounding to the lambda passed in;
// byte-packed 8-bit output has its own loop. The one-bit entry points share Bits, passing it a
// coverage function and a fill.
template <typename T> inline void DownSampleNKernelsStore(uint8_t* p, T v) { memcpy(p, &v, sizeof v); }

// Rounds a byte step down to a whole number of T samples: a step of 7 counts as 6 for 16-bit
// samples and as 4 for floats.
template <typename T> inline int64_t DownSampleNKernelsUnits(int32_t bytes) {
  if constexpr (sizeof(T) == 1)
    return bytes;
  if constexpr (sizeof(T) == 2)
    return int64_t(bytes >> 1) * 2;
  return int64_t(bytes >> 2) * 4;
}

using StepFn = void (*)(const void*, void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);

// N = 1: the depth move or conversion through its table slot.
void Single(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst, StepFn fn) {
  // The size comes from the source here, so the destination must have room for all its rows and
  // columns.
  fn(src->data, dst->data, src->rows, src->columns, src->rowBytes, dst->rowBytes, src->columnStep,
     dst->columnStep);
}
StepFn MoveSlot() { return BNSlot<StepFn>(BNMemory, kBNStepMoveRect); }
StepFn To16Slot() { return BNSlot<StepFn>(BNConvert, kBNStepComp8to16); }
StepFn To32Slot() { return BNSlot<StepFn>(BNConvert, kBNStepComp8to32); }

// For every destination pixel, the sum S of its N x N source block, or with a
// mask the sums W of the mask values and V of value x mask; then store(dst, S or W, V).
template <typename TD, typename DownSampleNKernelsStore>
void Blocks(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* mask,
            const BNPixelMemoryDesc* dst, int32_t n, DownSampleNKernelsStore store) {
  auto* s = static_cast<const uint8_t*>(src->data);
  auto* m = mask ? static_cast<const uint8_t*>(mask->data) : nullptr;
  auto* d = static_cast<uint8_t*>(dst->data);
  const int64_t dRow = DownSampleNKernelsUnits<TD>(dst->rowBytes), dCol = DownSampleNKernelsUnits<TD>(dst->columnStep);
  // The destination's size drives the walk, so the source, and the mask if given, must cover n
  // times its rows and columns.
  for (int32_t i = 0; i < dst->rows; ++i) {
    for (int32_t j = 0; j < dst->columns; ++j) {
      uint64_t w = 0, v = 0;
      // With n = 3, destination row 2, column 5 starts at source row 6, column 15. Widening before
      // the multiplications keeps large offsets from overflowing 32 bits.
      const uint8_t* block = s + int64_t(i) * n * src->rowBytes + int64_t(j) * n * src->columnStep;
      if (!m) {
        // Unweighted: a 32-bit sum is exact (at most 255 x 255 x 255).
        uint32_t sum = 0;
        const int64_t cs = src->columnStep;
        for (int32_t y = 0; y < n; ++y, block += src->rowBytes) {
          if (cs == 1)
            for (int32_t x = 0; x < n; ++x)
              sum += block[x];
          else
            for (int32_t x = 0; x < n; ++x)
              sum += block[int64_t(x) * cs];
        }
        // Without a mask the sum travels in the first argument and v stays 0.
        w = sum;
      } else {
        const uint8_t* mblock =
            m + int64_t(i) * n * mask->rowBytes + int64_t(j) * n * mask->columnStep;
        for (int32_t y = 0; y < n; ++y, block += src->rowBytes, mblock += mask->rowBytes)
          for (int32_t x = 0; x < n; ++x) {
            const uint32_t value = block[int64_t(x) * src->columnStep];
            const uint32_t weight = mblock[int64_t(x) * mask->columnStep];
            w += weight;
            v += uint64_t(value) * weight;
          }
      }
      store(d + i * dRow + j * dCol, w, v);
    }
  }
}

// Coverage of a block of m bits with k set.
uint8_t Cover8(int m, int k) { return uint8_t((255 * (m - k) * 2 + m) / (2 * m)); }
// Rounds 32768 x (m - k) / m to nearest. Set bits darken: 4 of 16 set gives 24576, none set 32768
// and all set 0.
uint16_t Cover16(int m, int k) { return uint16_t((32768 * (m - k) * 2 + m) / (2 * m)); }
// Keeps six decimals, so 4 of 12 bits set gives 0.666667.
float CoverFloat(int m, int k) { return float(std::floor(double(m - k) / m * 1e6 + 0.5) / 1e6); }

inline bool BitAt(const uint8_t* row, int64_t bit) {
  return (row[bit >> 3] >> (7 - (bit & 7))) & 1;
}

template <typename TD, typename Cover, typename Fill>
void Bits(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst, Cover cover, Fill fill) {
  auto* s = static_cast<const uint8_t*>(src->data);
  // With a column step of 0 one bit stands for the whole source: the top bit of the first byte
  // decides, and the destination is filled by its own size.
  if (src->columnStep == 0) {
    fill(dst, (*s & 0x80) != 0);
    return;
  }
  auto* d = static_cast<uint8_t*>(dst->data);
  const int64_t dRow = DownSampleNKernelsUnits<TD>(dst->rowBytes), dCol = DownSampleNKernelsUnits<TD>(dst->columnStep);
  // The source's size drives this walk, so the destination needs a quarter of its rows and
  // columns, both rounded up.
  for (int32_t r = 0; r < src->rows; r += 4, d += dRow) {
    const int rowsIn = src->rows - r < 4 ? src->rows - r : 4;
    uint8_t* dp = d;
    for (int32_t c = 0; c < src->columns; c += 4, dp += dCol) {
      // Edge blocks may be smaller: 10 columns split into 4, 4 and 2. Coverage is taken over the
      // bits present, so a clear partial block still gives full scale.
      const int colsIn = src->columns - c < 4 ? src->columns - c : 4;
      int k = 0;
      for (int y = 0; y < rowsIn; ++y)
        for (int x = 0; x < colsIn; ++x)
          k += BitAt(s + int64_t(r + y) * src->rowBytes, int64_t(src->bitOffset) + c + x);
      DownSampleNKernelsStore<TD>(dp, cover(rowsIn * colsIn, k));
    }
  }
}

} // namespace

extern "C" {

void RefBNDownSampleNTo1(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst, int32_t n) {
  // Only the low byte of n counts: 256 acts as 0 and writes nothing, 257 acts as 1.
  const uint32_t N = uint8_t(n), nn = N * N;
  if (N == 0)
    return;
  if (N == 1)
    return Single(src, dst, MoveSlot());
  // (s + nn / 2) / nn by a multiply: exact while s + nn / 2 < 2^24 and nn < 2^16, which N <= 255
  // keeps.
  const uint64_t reciprocal = ((uint64_t(1) << 40) + nn - 1) / nn;
  if (src->columnStep == 1) {
    // Neighbouring source bytes: sum each column of the N rows (at most
    // 255 x 255, a 16-bit value), then each run of N column sums.
    constexpr int32_t kChunk = 2040;
    uint16_t sums[kChunk];
    // A chunk holds whole blocks only, so none is split: N = 7 gives 291 blocks, or 2037 columns.
    const int32_t perChunk = kChunk / int32_t(N);
    auto* d = static_cast<uint8_t*>(dst->data);
    for (int32_t i = 0; i < dst->rows; ++i) {
      const uint8_t* top = static_cast<const uint8_t*>(src->data) + int64_t(i) * N * src->rowBytes;
      for (int32_t j0 = 0; j0 < dst->columns; j0 += perChunk) {
        const int32_t count = dst->columns - j0 < perChunk ? dst->columns - j0 : perChunk;
        const int32_t width = count * int32_t(N);
        const uint8_t* row = top + int64_t(j0) * N;
        // The first row overwrites what the previous chunk left, so the sums need no clearing and
        // the loop below starts at row 1.
        for (int32_t x = 0; x < width; ++x)
          sums[x] = row[x];
        for (uint32_t y = 1; y < N; ++y) {
          row += src->rowBytes;
          for (int32_t x = 0; x < width; ++x)
            sums[x] = uint16_t(sums[x] + row[x]);
        }
        uint8_t* out = d + int64_t(i) * dst->rowBytes + int64_t(j0) * dst->columnStep;
        for (int32_t j = 0; j < count; ++j) {
          uint32_t sum = 0;
          for (uint32_t x = 0; x < N; ++x)
            sum += sums[j * N + x];
          // Adding nn / 2 rounds halves up: for N = 2 a sum of 10 becomes 12 x 2^38 >> 40 = 3.
          out[int64_t(j) * dst->columnStep] = uint8_t(((sum + nn / 2) * reciprocal) >> 40);
        }
      }
    }
    return;
  }
  Blocks<uint8_t>(src, nullptr, dst, int32_t(N),
                  [nn, reciprocal](uint8_t* p, uint64_t s, uint64_t) {
                    *p = uint8_t(((s + nn / 2) * reciprocal) >> 40);
                  });
}

void RefBNDownSampleNTo16(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst, int32_t n) {
  const uint32_t N = uint8_t(n);
  if (N == 0)
    return;
  if (N == 1)
    return Single(src, dst, To16Slot());
  const uint64_t D = uint64_t(N) * N * 255;
  Blocks<uint16_t>(src, nullptr, dst, int32_t(N), [N, D](uint8_t* p, uint64_t s, uint64_t) {
    // For N = 4 the fraction is reduced by 16. The rounding term becomes 127 instead of 127.5,
    // which cannot change the whole quotient, and a block of 255s gives 32768 either way.
    DownSampleNKernelsStore<uint16_t>(p, uint16_t(N == 4 ? (s * 2048 + 127) / 255 : (s * 32768 + D / 2) / D));
  });
}

void RefBNDownSampleNTo32(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst, int32_t n) {
  const uint32_t N = uint8_t(n);
  if (N == 0)
    return;
  if (N == 1)
    return Single(src, dst, To32Slot());
  // Divisor and sum are at most 255 x 255 x 255, below 2^24, so both are exact as floats and the
  // division is the only rounding.
  const float D = float(N * N * 255);
  Blocks<float>(src, nullptr, dst, int32_t(N),
                [D](uint8_t* p, uint64_t s, uint64_t) { DownSampleNKernelsStore<float>(p, float(s) / D); });
}

void RefBNDownSampleNTo1WithMask(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* mask,
                                 const BNPixelMemoryDesc* dst, int32_t n) {
  const uint32_t N = uint8_t(n);
  if (N == 0)
    return;
  if (N == 1)
    return Single(src, dst, MoveSlot());
  // The weighted mean, rounded: values 100 and 200 with weights 255 and 85 give 42500 / 340 = 125.
  // A block with no weight has no mean and is written as 0.
  Blocks<uint8_t>(src, mask, dst, int32_t(N), [](uint8_t* p, uint64_t w, uint64_t v) {
    *p = w ? uint8_t((w / 2 + v) / w) : 0;
  });
}

void RefBNDownSampleNTo16WithMask(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* mask,
                                  const BNPixelMemoryDesc* dst, int32_t n) {
  const uint32_t N = uint8_t(n);
  if (N == 0)
    return;
  if (N == 1)
    return Single(src, dst, To16Slot());
  // Rounds in two steps: first the weighted mean, with 8 fraction bits for N = 4 and 4 otherwise,
  // then its scaling from 255 to 32768. The two forms can differ in the low bits, so merging them
  // would change results.
  Blocks<uint16_t>(src, mask, dst, int32_t(N), [N](uint8_t* p, uint64_t w, uint64_t v) {
    uint64_t out = 0;
    if (w)
      out = N == 4 ? ((w / 2 + v * 256) / w * 128 + 127) / 255
                   : ((w / 2 + v * 16) / w * 2048 + 127) / 255;
    DownSampleNKernelsStore<uint16_t>(p, uint16_t(out));
  });
}

void RefBNDownSampleNTo32WithMask(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* mask,
                                  const BNPixelMemoryDesc* dst, int32_t n) {
  const uint32_t N = uint8_t(n);
  if (N == 0)
    return;
  if (N == 1)
    return Single(src, dst, To32Slot());
  Blocks<float>(src, mask, dst, int32_t(N), [](uint8_t* p, uint64_t w, uint64_t v) {
    DownSampleNKernelsStore<float>(p, w ? float(double(v) / (double(w) * 255.0)) : 0.0f);
  });
}

void RefBNDownSample1to8(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst) {
  // The fill values match what Cover8 gives for a fully set and a fully clear block.
  Bits<uint8_t>(src, dst, Cover8, [](const BNPixelMemoryDesc* d, bool set) {
    BNSlot<decltype(&RefBNStepSetRect)>(BNMemory, kBNStepSetRect)(
        d->data, d->rows, d->columns, d->rowBytes, d->columnStep, set ? 0 : 255);
  });
}

void RefBNDownSample1to16(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst) {
  // The fill gets its column step in 16-bit units, hence the shift, but its row step in bytes.
  Bits<uint16_t>(src, dst, Cover16, [](const BNPixelMemoryDesc* d, bool set) {
    BNSlot<decltype(&RefBNStepSetRectDeep)>(BNMemory, kBNStepSetRectDeep)(
        d->data, d->rows, d->columns, d->rowBytes, d->columnStep >> 1, set ? 0 : 32768);
  });
}

void RefBNDownSample1to32(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst) {
  Bits<float>(src, dst, CoverFloat, [](const BNPixelMemoryDesc* d, bool set) {
    BNSlot<decltype(&RefBNStepSetRectFloat)>(BNMemory, kBNStepSetRectFloat)(
        d->data, d->rows, d->columns, d->rowBytes, d->columnStep >> 2, set ? 0.0f : 1.0f);
  });
}

} // extern "C"
