// MaskUtilityKernels.cpp - mask tests, outlines, mask bitmaps, ellipses, replication, defringing and colour extractors.
#include "formats/kernels/select/SelectForms.h"

#include "formats/kernels/memory/BNMemory.h"

#include <algorithm>

using namespace BNKernels;

namespace {

void MaskUtilityKernelsSetBytes(void* dst, int32_t count, int32_t value) {
  BNSlot<decltype(&RefBNSetBytes)>(BNMemory, kBNSetBytes)(dst, count, value);
}

// ---- Mask tests ---------------------------------------------------------------

template <typename T, typename AllEqual>
int32_t TestMask(const void* plane, int32_t rows, int32_t columns, int32_t rowBytes, T half, T full,
                 AllEqual allEqual) {
  // A plane without pixels counts as empty. The uniform cases are settled first, so a result of
  // above half means that at least one pixel is short of full, and below half that at least one is
  // not zero.
  if (rows < 1 || columns < 1) return kBNMaskEmpty;
  if (allEqual(T(0))) return kBNMaskEmpty;
  if (allEqual(full)) return kBNMaskFull;
  typedef typename Unaligned<const T>::type E;
  bool above = false, below = false;
  for (int32_t r = 0; r < rows; ++r) {
    const E* p = PlaneRow(static_cast<const E*>(plane), r, rowBytes);
    for (int32_t c = 0; c < columns; ++c) {
      if (p[c] >= half)
        above = true;
      else
        below = true;
    }
    // Once both kinds have been seen the answer cannot change, so the remaining rows are skipped.
    if (above && below) return kBNMaskMixed;
  }
  return above ? kBNMaskAboveHalf : kBNMaskBelowHalf;
}

// ---- Defringing -------------------------------------------------------------

template <typename V, typename C>
void Defringe(void* values, void* colours, int32_t lineCount, int32_t positions, int32_t lineStep,
              int32_t positionStep, V fall) {
  // Lets a strong value overrun weaker ones further along its line, taking its colour with it and
  // losing fall per position. With a fall of 1, the values 200, 50, 0 become 200, 199, 198, all in
  // the first colour. Both planes are walked with the same line and position steps.
  if (positions < 2) return;
  typedef typename Unaligned<V>::type EV;
  typedef typename Unaligned<C>::type EC;
  for (int32_t line = 0; line < lineCount; ++line) {
    EV* pv = Offset(static_cast<EV*>(values), ptrdiff_t(line) * lineStep);
    EC* pc = Offset(static_cast<EC*>(colours), ptrdiff_t(line) * lineStep);
    V v = *pv;
    C colour = *pc;
    for (int32_t k = 1; k < positions; ++k) {
      pv = Offset(pv, positionStep);
      pc = Offset(pc, positionStep);
      // A value at or below fall is no longer reduced, so it stays above zero and keeps covering
      // zeros until a larger value takes over.
      if (v > fall) v = V(v - fall);
      const V here = *pv;
      // On a tie the carried colour wins. A carried zero never writes, so empty stretches keep
      // their own colours.
      if (v > V(0) && v >= here) {
        *pv = v;
        *pc = colour;
      } else {
        v = here;
        colour = *pc;
      }
    }
  }
}

// ---- Extractors ---------------------------------------------------------------

template <typename T, typename Op>
void Extract(const void* c1, const void* c2, const void* c3, void* dst, int32_t rows, int32_t columns,
             int32_t srcRowBytes, int32_t dstRowBytes, Op op) {
  // The three sources share one row stride. The operation works in 32-bit integers and its result
  // is narrowed to T, so it must already lie in T's range.
  if (rows < 1 || columns < 1) return;
  typedef typename Unaligned<const T>::type E;
  typedef typename Unaligned<T>::type O;
  for (int32_t r = 0; r < rows; ++r) {
    const E* a = PlaneRow(static_cast<const E*>(c1), r, srcRowBytes);
    const E* b = PlaneRow(static_cast<const E*>(c2), r, srcRowBytes);
    const E* c = PlaneRow(static_cast<const E*>(c3), r, srcRowBytes);
    O* d = PlaneRow(static_cast<O*>(dst), r, dstRowBytes);
    for (int32_t x = 0; x < columns; ++x) d[x] = T(op(int32_t(a[x]), int32_t(b[x]), int32_t(c[x])));
  }
}

// Entry for a 16-bit value in a 4097-entry table, interpolated between the
// entries for the multiples of 8 around it. Values above full scale read the
// last entry, so that no table is indexed past its end.
inline uint32_t MaskUtilityKernelsInterpolate(const uint16_t* table, uint32_t v) {
  if (v > 32768) v = 32768;
  const uint32_t k = v >> 3, f = v & 7;
  // Full scale, 32768, gives k = 4096 and returns here, before the read of table[k + 1] that would
  // go past the last entry.
  if (f == 0) return table[k];
  const int32_t lo = table[k], hi = table[k + 1];
  // Adding 4 before the shift rounds to nearest: between entries 100 and 200 with f = 3, (300 + 4)
  // >> 3 is 38 and the result 138.
  return uint16_t(lo + ((int32_t(f) * (hi - lo) + 4) >> 3));
}

}  // namespace

extern "C" {

int32_t RefBNTestMask(const void* plane, int32_t rows, int32_t columns, int32_t rowBytes) {
  return TestMask<uint8_t>(plane, rows, columns, rowBytes, 128, 255, [&](uint8_t v) {
    return BNSlot<decltype(&RefBNTestRect)>(BNMemory, kBNTestRect)(plane, rows, columns, rowBytes, v) != 0;
  });
}
int32_t RefBNTestMaskDeep(const void* plane, int32_t rows, int32_t columns, int32_t rowBytes) {
  return TestMask<uint16_t>(plane, rows, columns, rowBytes, 16384, 32768, [&](uint16_t v) {
    return BNSlot<decltype(&RefBNTestRectDeep)>(BNMemory, kBNTestRectDeep)(plane, rows, columns, rowBytes, v) != 0;
  });
}
int32_t RefBNTestMaskFloat(const void* plane, int32_t rows, int32_t columns, int32_t rowBytes) {
  return TestMask<float>(plane, rows, columns, rowBytes, 0.5f, 1.0f, [&](float v) {
    return BNSlot<decltype(&RefBNTestRectFloat)>(BNMemory, kBNTestRectFloat)(plane, rows, columns, rowBytes, v) !=
           0;
  });
}

// Marks, one bit per pixel, the selected pixels that have an unselected neighbour above, below,
// left or right. The source must be readable one pixel beyond the area on all four sides, because
// edge pixels are compared with their outer neighbours too.
void RefBNFindOutline(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                      int32_t dstRowBytes, int32_t mode) {
  if (rows < 1) return;
  // Bits are only ever set below, so the output has to start at zero. This comes before the column
  // test, so a plane with no columns is still cleared.
  MaskUtilityKernelsSetBytes(dst, rows * dstRowBytes, 0);
  if (columns < 1) return;
  // Only the low byte of mode counts. Zero treats 128 and up as selected; anything else treats
  // every nonzero pixel as selected.
  const bool half = uint8_t(mode) == 0;
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* u = Row(static_cast<const uint8_t*>(src), r - 1, srcRowBytes);
    const uint8_t* m = Row(static_cast<const uint8_t*>(src), r, srcRowBytes);
    const uint8_t* d = Row(static_cast<const uint8_t*>(src), r + 1, srcRowBytes);
    uint8_t* bits = Row(static_cast<uint8_t*>(dst), r, dstRowBytes);
    for (int32_t c = 0; c < columns; ++c) {
      bool edge;
      if (half)
        edge = m[c] >= 128 && (m[c - 1] < 128 || m[c + 1] < 128 || u[c] < 128 || d[c] < 128);
      else
        edge = m[c] != 0 && (m[c - 1] == 0 || m[c + 1] == 0 || u[c] == 0 || d[c] == 0);
      if (edge) bits[c >> 3] = uint8_t(bits[c >> 3] | (0x80 >> (c & 7)));
    }
  }
}

void RefBNDropMask(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                   int32_t dstRowBytes, int32_t invert) {
  if (rows < 1 || columns < 1) return;
  const bool inv = uint8_t(invert) != 0;
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = Row(static_cast<const uint8_t*>(src), r, srcRowBytes);
    uint8_t* d = Row(static_cast<uint8_t*>(dst), r, dstRowBytes);
    for (int32_t c = 0; c < columns; ++c) {
      // Subtracts the mask, or its complement, and stops at 0. With 200 in the target and 60 in
      // the source the result is 140, or 200 - 195 = 5 when inverted.
      const int32_t v = int32_t(d[c]) - (inv ? 255 - s[c] : s[c]);
      d[c] = uint8_t(v < 0 ? 0 : v);
    }
  }
}

// Clears the bits of pixels whose value, after the optional inversion, is below the threshold, and
// enlarges each pixel to a square of scale by scale bits. Bits are never set, so the caller must
// prepare the bitmap. A threshold of 0 clears nothing.
void RefBNFindMask2(const void* src, void* dst, int32_t rows, int32_t columns, int32_t firstBit, int32_t srcStep,
                    int32_t srcRowBytes, int32_t dstRowBytes, int32_t threshold, int32_t invert, int32_t scale) {
  if (rows < 1 || columns < 1) return;
  const int32_t n = int16_t(scale), first = int16_t(firstBit), limit = uint8_t(threshold);
  const bool inv = uint8_t(invert) != 0;
  if (n < 1) return;
  for (int32_t i = 0; i < rows; ++i) {
    const uint8_t* s = Row(static_cast<const uint8_t*>(src), i, srcRowBytes);
    uint8_t* bits = Row(static_cast<uint8_t*>(dst), i * n, dstRowBytes);
    for (int32_t j = 0; j < columns; ++j) {
      const int32_t v = s[ptrdiff_t(j) * srcStep];
      if ((inv ? 255 - v : v) >= limit) continue;
      // With firstBit 3 and scale 2, pixel 4 covers bits 11 and 12, counted from the top of each
      // byte.
      for (int32_t b = first + j * n, e = b + n; b < e; ++b) bits[b >> 3] = uint8_t(bits[b >> 3] & ~(0x80 >> (b & 7)));
    }
    if (n >= 2) {
      // Rounds up to whole bytes: 5 columns at scale 2 from bit 3 end after 13 bits, which takes 2
      // bytes. Whole bytes are copied, so the lower rows of the block also receive the first row's
      // bits on either side of the area.
      const int32_t bytes = (columns * n + first + 7) / 8;
      for (int32_t k = 1; k < n; ++k)
        BNSlot<decltype(&RefBNMoveRect)>(BNMemory, kBNMoveRect)(bits, Row(bits, k, dstRowBytes), 1, bytes, 0, 0);
    }
  }
}

// Draws part of an ellipse with soft edges by comparing the squared distances of pixel corners
// with 1. Both ellipse sizes are divisors and must not be zero.
void RefBNEllipseSection(void* dst, int32_t rows, int32_t columns, int32_t rowBytes, int32_t ellipseHeight,
                         int32_t ellipseWidth, int32_t sectionTop, int32_t sectionLeft) {
  if (rows < 1 || columns < 1) return;
  const uint32_t kOne = 1u << 30;
  // Maps a pixel boundary to -32768 at the start of the ellipse, 0 at its centre and 32768 at its
  // end, so the squared radius is kOne. Inside the ellipse's box a sum of two squares is at most
  // 2^31, which fits 32 bits.
  auto edge = [](int64_t at, int64_t size) { return (2 * at - size) * 32768 / size; };
  auto square = [](int64_t v) { return uint32_t(uint64_t(v * v)); };
  for (int32_t y = 0; y < rows; ++y) {
    const uint32_t y0 = square(edge(int64_t(sectionTop) + y, ellipseHeight));
    const uint32_t y1 = square(edge(int64_t(sectionTop) + y + 1, ellipseHeight));
    const uint32_t nearY = std::min(y0, y1), farY = std::max(y0, y1);
    uint8_t* out = Row(static_cast<uint8_t*>(dst), y, rowBytes);
    uint32_t x0 = square(edge(sectionLeft, ellipseWidth));
    for (int32_t x = 0; x < columns; ++x) {
      const uint32_t x1 = square(edge(int64_t(sectionLeft) + x + 1, ellipseWidth));
      const uint32_t nearSum = std::min(x0, x1) + nearY, farSum = std::max(x0, x1) + farY;
      // The right edge of this pixel is the left edge of the next, so each boundary is computed
      // only once.
      x0 = x1;
      if (farSum <= kOne) {
        out[x] = 255;
      } else if (nearSum >= kOne) {
        out[x] = 0;
      } else {
        // Coverage is the share of the range from near to far corner that lies inside, rounded up.
        // In a 4 by 4 ellipse, the pixel at row 1, column 0 gives c / b = 3/4 and so 192. The
        // shifts keep c * 255 within 32 bits, and b is not zero because the corners lie on
        // different sides of kOne.
        uint32_t c = kOne - nearSum, b = farSum - nearSum;
        while (b > 65535) b >>= 1, c >>= 1;
        out[x] = uint8_t((c * 255 + b - 1) / b);
      }
    }
  }
}

// Enlarges each source byte to a square block. A phase says how much of the first block is already
// cut off: with size 4, column phase 1 and 10 columns, the runs are 3, 4 and 3 wide and use three
// source bytes.
void RefBNReplicate(const void* src, void* dst, int32_t rows, int32_t columns, int32_t rowPhase,
                    int32_t columnPhase, int32_t srcRowBytes, int32_t dstRowBytes, int32_t blockSize) {
  const int32_t n = int16_t(blockSize);
  if (rows < 1 || columns < 1 || n < 1) return;
  const int32_t firstRows = rowPhase != 0 ? std::min(n - rowPhase, rows) : 0;
  const int32_t firstColumns = columnPhase != 0 ? std::min(n - columnPhase, columns) : 0;
  auto build = [&](const uint8_t* s, uint8_t* d) {
    int32_t c = 0;
    if (firstColumns > 0) {
      MaskUtilityKernelsSetBytes(d, firstColumns, *s++);
      c = firstColumns;
    }
    for (; c + n <= columns; c += n) MaskUtilityKernelsSetBytes(d + c, n, *s++);
    // The source byte is read only if columns remain, so a row ending on a block boundary does not
    // read past its last block.
    if (c < columns) MaskUtilityKernelsSetBytes(d + c, columns - c, *s);
  };
  const uint8_t* s = static_cast<const uint8_t*>(src);
  for (int32_t r = 0; r < rows;) {
    const int32_t height = r == 0 && firstRows > 0 ? firstRows : std::min(n, rows - r);
    uint8_t* d = Row(static_cast<uint8_t*>(dst), r, dstRowBytes);
    build(s, d);
    // One row is built and then repeated for the rest of the block; the source stride of 0 makes
    // the move read that same row each time.
    BNSlot<decltype(&RefBNMoveRect)>(BNMemory, kBNMoveRect)(d, Row(d, 1, dstRowBytes), height - 1, columns, 0,
                                                            dstRowBytes);
    r += height;
    s = Row(s, 1, srcRowBytes);
  }
}

void RefBNDefringeRect(void* values, void* colours, int32_t lineCount, int32_t positions, int32_t lineStep,
                       int32_t positionStep) {
  Defringe<uint8_t, uint8_t>(values, colours, lineCount, positions, lineStep, positionStep, 1);
}
// A fall of 128 is 1/256 of full scale 32768, the same share the float form uses.
void RefBNDefringeRectDeep(void* values, void* colours, int32_t lineCount, int32_t positions, int32_t lineStep,
                           int32_t positionStep) {
  Defringe<uint16_t, uint16_t>(values, colours, lineCount, positions, lineStep, positionStep, 128);
}
// The colours are moved as 32-bit words, so their bits arrive unchanged whatever they hold.
void RefBNDefringeRectFloat(void* values, void* colours, int32_t lineCount, int32_t positions, int32_t lineStep,
                            int32_t positionStep) {
  Defringe<float, uint32_t>(values, colours, lineCount, positions, lineStep, positionStep, 1.0f / 256.0f);
}

// Measures how far the first channel exceeds the larger of the others, then adds that excess
// scaled by the channel's distance from full. For 200, 100, 50 the excess is 100, the addition 55
// * 100 / 255 rounds to 22 and the result is 122.
void CPrimaryRGBExtractor(const void* c1, const void* c2, const void* c3, void* dst, int32_t rows, int32_t columns,
                          int32_t srcRowBytes, int32_t dstRowBytes) {
  Extract<uint8_t>(c1, c2, c3, dst, rows, columns, srcRowBytes, dstRowBytes, [](int32_t a, int32_t b, int32_t c) {
    const int32_t m = std::max(b, c);
    if (a <= m) return 0;
    // Adding 128 and folding t >> 8 back in gives a rounded division by 255 without a divide.
    const int32_t t = (255 - a) * (a - m) + 128;
    return (a - m) + ((t + (t >> 8)) >> 8);
  });
}
// The counterpart for a channel below both others: 50, 100, 200 falls short by 50, gains 55 * 50 /
// 255 = 11 and gives 61. The result fits a byte because the shortfall is never larger than hi.
void CSecondaryRGBExtractor(const void* c1, const void* c2, const void* c3, void* dst, int32_t rows,
                            int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes) {
  Extract<uint8_t>(c1, c2, c3, dst, rows, columns, srcRowBytes, dstRowBytes, [](int32_t a, int32_t b, int32_t c) {
    const int32_t lo = std::min(b, c), hi = std::max(b, c);
    if (a >= lo) return 0;
    const int32_t t = (255 - hi) * (lo - a) + 128;
    return (lo - a) + ((t + (t >> 8)) >> 8);
  });
}
void CPrimaryRGBExtractorDeep(const void* c1, const void* c2, const void* c3, void* dst, int32_t rows,
                              int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes) {
  Extract<uint16_t>(c1, c2, c3, dst, rows, columns, srcRowBytes, dstRowBytes, [](int32_t a, int32_t b, int32_t c) {
    const int32_t m = std::max(b, c);
    if (a <= m) return 0;
    // Here full scale is 32768, so a rounded shift by 15 does the division. For values up to that
    // scale the product is at most 2^28 and fits 32 bits.
    return (a - m) + (((a - m) * (32768 - a) + 16384) >> 15);
  });
}
void CSecondaryRGBExtractorDeep(const void* c1, const void* c2, const void* c3, void* dst, int32_t rows,
                                int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes) {
  Extract<uint16_t>(c1, c2, c3, dst, rows, columns, srcRowBytes, dstRowBytes, [](int32_t a, int32_t b, int32_t c) {
    const int32_t lo = std::min(b, c), hi = std::max(b, c);
    if (a >= lo) return 0;
    return (lo - a) + (((lo - a) * (32768 - hi) + 16384) >> 15);
  });
}

// The lowest of the three table entries wins, so one channel that maps to 0 is enough to leave a
// pixel out. Each table is indexed directly by a byte and needs 256 entries.
void CExtractMask(const void* c1, const void* c2, const void* c3, void* dst, const uint8_t* t1, const uint8_t* t2,
                  const uint8_t* t3, int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes) {
  Extract<uint8_t>(c1, c2, c3, dst, rows, columns, srcRowBytes, dstRowBytes,
                   [=](int32_t a, int32_t b, int32_t c) { return std::min({t1[a], t2[b], t3[c]}); });
}
void CExtractMaskDeep(const void* c1, const void* c2, const void* c3, void* dst, const uint16_t* t1,
                      const uint16_t* t2, const uint16_t* t3, int32_t rows, int32_t columns, int32_t srcRowBytes,
                      int32_t dstRowBytes) {
  Extract<uint16_t>(c1, c2, c3, dst, rows, columns, srcRowBytes, dstRowBytes, [=](int32_t a, int32_t b, int32_t c) {
    return std::min({MaskUtilityKernelsInterpolate(t1, uint32_t(a)), MaskUtilityKernelsInterpolate(t2, uint32_t(b)), MaskUtilityKernelsInterpolate(t3, uint32_t(c))});
  });
}

}  // extern "C"
