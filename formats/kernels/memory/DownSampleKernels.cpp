// DownSampleKernels.cpp - two-to-one down-sampling with rounded averages, depth conversions and
// masks.
#include "formats/kernels/memory/BNMemory.h"

#include <cstring>

namespace {

// Copies the bytes instead of dereferencing a cast pointer, because src->data and the mask data
// carry no alignment guarantee for T.
template <typename T> inline T DownSampleKernelsLoad(const uint8_t* p) {
  T v;
  memcpy(&v, p, sizeof v);
  return v;
}
template <typename T> inline void DownSampleKernelsStore(uint8_t* p, T v) { memcpy(p, &v, sizeof v); }

// Byte distances with the low bits cleared for the value size.
template <typename T> inline int64_t DownSampleKernelsUnits(int32_t bytes) {
  // The shift rounds toward minus infinity, so for 16-bit values a step of 5 becomes 4 and a step
  // of -3 becomes -4. The 64-bit result keeps later row and column products from overflowing 32
  // bits.
  if constexpr (sizeof(T) == 1)
    return bytes;
  if constexpr (sizeof(T) == 2)
    return int64_t(bytes >> 1) * 2;
  return int64_t(bytes >> 2) * 4;
}

// Values of a block: upper and lower rows, left and right columns (the same
// column twice for a one-column block, the same row twice for a one-row block).
template <typename T> struct Block {
  // A one-row block holds ul == ll and ur == lr, so the four-value divisor still fits: a row of 10
  // and 20 gives (10 + 20 + 10 + 20 + 2) >> 2 = 15. A one-column block is told apart by twoColumns
  // and averages ul and ll alone.
  T ul, ur, ll, lr;
  bool twoColumns;
};

// Walks the source in blocks of up to two by two and stores pixel(block, maskBlock) per destination
// pixel.
template <typename TS, typename TD, typename TM, typename Pixel>
void Walk(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* mask, const BNPixelMemoryDesc* dst,
          int32_t rowPhase, int32_t columnPhase, Pixel pixel) {
  const int64_t sRow = DownSampleKernelsUnits<TS>(src->rowBytes), sCol = DownSampleKernelsUnits<TS>(src->columnStep);
  const int64_t dRow = DownSampleKernelsUnits<TD>(dst->rowBytes), dCol = DownSampleKernelsUnits<TD>(dst->columnStep);
  // The mask has its own steps, rounded for TM. Without a mask they stay 0 and are not used for
  // reading.
  const int64_t mRow = mask ? DownSampleKernelsUnits<TM>(mask->rowBytes) : 0,
                mCol = mask ? DownSampleKernelsUnits<TM>(mask->columnStep) : 0;
  auto* s = static_cast<const uint8_t*>(src->data);
  auto* m = mask ? static_cast<const uint8_t*>(mask->data) : nullptr;
  auto* d = static_cast<uint8_t*>(dst->data);
  // The source size alone sets how many pixels are written; dst->rows and dst->columns are not
  // read here. The destination must therefore have room for the partial blocks at both ends.
  const int32_t columns = src->columns;
  bool firstRow = true;
  for (int32_t r = src->rows; r > 0;) {
    // A nonzero rowPhase makes the first row a block of its own, and a last row without a partner
    // is one too. Five rows split as 2, 2, 1 with phase 0 and as 1, 2, 2 with phase 1.
    const bool twoRows = r > 1 && !(firstRow && rowPhase != 0);
    // Pointing the lower row at the upper one keeps a single row from reading past the end of the
    // source.
    const uint8_t* sb = twoRows ? s + sRow : s;
    const uint8_t* mb = m ? (twoRows ? m + mRow : m) : nullptr;
    uint8_t* dp = d;
    int32_t c = 0;
    auto emit = [&](int32_t c0, bool two) {
      // For a single column b equals a, so the right-hand loads repeat the left column and stay
      // inside the row.
      const int64_t a = c0 * sCol, b = two ? (c0 + 1) * sCol : a;
      Block<TS> v{DownSampleKernelsLoad<TS>(s + a), DownSampleKernelsLoad<TS>(s + b), DownSampleKernelsLoad<TS>(sb + a), DownSampleKernelsLoad<TS>(sb + b), two};
      // Stays zero without a mask; the unmasked pixel functions ignore it.
      Block<TM> k{};
      if (m) {
        const int64_t ma = c0 * mCol, mbo = two ? (c0 + 1) * mCol : ma;
        k = {DownSampleKernelsLoad<TM>(m + ma), DownSampleKernelsLoad<TM>(m + mbo), DownSampleKernelsLoad<TM>(mb + ma), DownSampleKernelsLoad<TM>(mb + mbo), two};
      }
      DownSampleKernelsStore<TD>(dp, pixel(v, k));
      dp += dCol;
    };
    // The column phase works like the row phase, but is applied again on each block row so that
    // the columns line up downwards.
    if (columnPhase != 0 && columns > 0)
      emit(c++, false);
    for (; c + 1 < columns; c += 2)
      emit(c, true);
    // A column left without a partner still gives an output pixel, averaged over its rows alone.
    if (c < columns)
      emit(c, false);
    const int32_t used = twoRows ? 2 : 1;
    s += used * sRow;
    if (m)
      m += used * mRow;
    // Rows are counted down by what the block consumed, so a single first row shifts the pairing
    // of those below it.
    r -= used;
    d += dRow;
    firstRow = false;
  }
}

// One source value (row bytes and column step both 0): fills the destination through the table.
bool OneValue(const BNPixelMemoryDesc* src) { return src->rowBytes == 0 && src->columnStep == 0; }

void Fill8(const BNPixelMemoryDesc* dst, uint8_t v) {
  // Called through the table slot, so the fill form installed there does the work. The fill takes
  // its size from dst, unlike Walk, so dst->rows and dst->columns must be right for a one-value
  // source.
  BNSlot<decltype(&RefBNStepSetRect)>(BNMemory, kBNStepSetRect)(dst->data, dst->rows, dst->columns,
                                                                dst->rowBytes, dst->columnStep, v);
}
void Fill16(const BNPixelMemoryDesc* dst, uint16_t v) {
  // This slot takes the column step in 16-bit values but the row step in bytes, hence the shift on
  // one of them.
  BNSlot<decltype(&RefBNStepSetRectDeep)>(BNMemory, kBNStepSetRectDeep)(
      dst->data, dst->rows, dst->columns, dst->rowBytes, dst->columnStep >> 1, v);
}
void FillFloat(const BNPixelMemoryDesc* dst, float v) {
  // Here the column step is counted in floats, so it is divided by 4 while the row step stays in
  // bytes.
  BNSlot<decltype(&RefBNStepSetRectFloat)>(BNMemory, kBNStepSetRectFloat)(
      dst->data, dst->rows, dst->columns, dst->rowBytes, dst->columnStep >> 2, v);
}

// Four 16-bit values add up to at most 262140, so the 32-bit sum cannot overflow.
template <typename T> uint32_t Sum(const Block<T>& b) {
  return b.twoColumns ? uint32_t(b.ul) + b.ur + b.ll + b.lr : uint32_t(b.ul) + b.ll;
}

// Average of a block with a mask: unselected pixels take the value of the
// other pixel of their row when that is selected, else of their column, else
// the diagonal one; none or all selected is the plain average.
template <typename T, typename TM> uint32_t MaskedAverage(const Block<T>& v, const Block<TM>& k) {
  // With one column the lone selected value wins outright. A single row has equal flags above and
  // below and falls through to the average of a value with itself.
  if (!v.twoColumns) {
    const bool t = k.ul != 0, b = k.ll != 0;
    if (t && !b)
      return v.ul;
    if (b && !t)
      return v.ll;
    return (uint32_t(v.ul) + v.ll + 1) >> 1;
  }
  const bool sel[4] = {k.ul != 0, k.ur != 0, k.ll != 0, k.lr != 0};
  const uint32_t val[4] = {v.ul, v.ur, v.ll, v.lr};
  // Index of the other pixel in the row, in the column, and on the diagonal.
  static constexpr int kRow[4] = {1, 0, 3, 2}, kCol[4] = {2, 3, 0, 1}, kDiag[4] = {3, 2, 1, 0};
  // When nothing is selected the loop takes the plain values. Otherwise a pixel whose row and
  // column neighbours are both unselected must have a selected diagonal, so the last branch needs
  // no test.
  const bool any = sel[0] || sel[1] || sel[2] || sel[3];
  uint32_t sum = 0;
  // With values 10, 20, 30, 40 and just ul and lr selected, ur takes 10 and ll takes 40 from their
  // rows, giving (10 + 10 + 40 + 40 + 2) >> 2 = 25.
  for (int i = 0; i < 4; ++i) {
    if (!any || sel[i])
      sum += val[i];
    else if (sel[kRow[i]])
      sum += val[kRow[i]];
    else if (sel[kCol[i]])
      sum += val[kCol[i]];
    else
      sum += val[kDiag[i]];
  }
  return (sum + 2) >> 2;
}

} // namespace

extern "C" {

void RefBNDownSample8(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst, int32_t rowPhase,
                      int32_t columnPhase) {
  // Averaging one repeated value returns that value whatever the phases, so the walk can be
  // skipped.
  if (OneValue(src))
    return Fill8(dst, *static_cast<const uint8_t*>(src->data));
  Walk<uint8_t, uint8_t, uint8_t>(
      src, nullptr, dst, rowPhase, columnPhase, [](const Block<uint8_t>& b, auto) {
        // Halves round up: 10, 10, 11, 11 sum to 42 and give 44 >> 2 = 11.
        return uint8_t(b.twoColumns ? (Sum(b) + 2) >> 2 : (Sum(b) + 1) >> 1);
      });
}

void RefBNDownSample16(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst, int32_t rowPhase,
                       int32_t columnPhase) {
  if (OneValue(src))
    return Fill16(dst, DownSampleKernelsLoad<uint16_t>(static_cast<const uint8_t*>(src->data)));
  Walk<uint16_t, uint16_t, uint16_t>(
      src, nullptr, dst, rowPhase, columnPhase, [](const Block<uint16_t>& b, auto) {
        return uint16_t(b.twoColumns ? (Sum(b) + 2) >> 2 : (Sum(b) + 1) >> 1);
      });
}

void RefBNDownSample32(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst, int32_t rowPhase,
                       int32_t columnPhase) {
  // There is no one-value shortcut here; zero steps simply make the walk read the same float
  // again.
  Walk<float, float, float>(
      src, nullptr, dst, rowPhase, columnPhase, [](const Block<float>& b, auto) {
        return b.twoColumns ? (b.ul + b.ur + b.ll + b.lr) * 0.25f : (b.ul + b.ll) * 0.5f;
      });
}

void RefBNDownSample8to16(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                          int32_t rowPhase, int32_t columnPhase) {
  // Maps 0..255 onto 0..32768 with rounding: 255 gives 32768 and 128 gives 16448.
  if (OneValue(src))
    return Fill16(
        dst, uint16_t((uint32_t(*static_cast<const uint8_t*>(src->data)) * 32768 + 127) / 255));
  Walk<uint8_t, uint16_t, uint8_t>(
      src, nullptr, dst, rowPhase, columnPhase, [](const Block<uint8_t>& b, auto) {
        // Scaling the sum instead of a finished average means a single rounding. Both factors
        // reach the same top: 1020 * 8192 and 510 * 16384 are each 255 * 32768.
        return uint16_t(b.twoColumns ? (Sum(b) * 8192 + 127) / 255 : (Sum(b) * 16384 + 127) / 255);
      });
}

void RefBNDownSample8to32(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                          int32_t rowPhase, int32_t columnPhase) {
  if (OneValue(src))
    return FillFloat(dst, float(*static_cast<const uint8_t*>(src->data)) / 255.0f);
  Walk<uint8_t, float, uint8_t>(
      src, nullptr, dst, rowPhase, columnPhase, [](const Block<uint8_t>& b, auto) {
        // The divisors are 4 * 255 and 2 * 255, so average and scaling to 0..1 are one division.
        return b.twoColumns ? float(Sum(b)) / 1020.0f : float(Sum(b)) / 510.0f;
      });
}

void RefBNDownSample16to8(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                          int32_t rowPhase, int32_t columnPhase) {
  Walk<uint16_t, uint8_t, uint16_t>(
      src, nullptr, dst, rowPhase, columnPhase, [](const Block<uint16_t>& b, auto) {
        // Four values of 32768 sum to 131072, and (131072 * 255 + 65536) >> 17 = 255. Inputs need
        // to stay within 0..32768 for the result to fit the byte.
        return uint8_t(b.twoColumns ? (Sum(b) * 255 + 65536) >> 17 : (Sum(b) * 255 + 32768) >> 16);
      });
}

void RefBNDownSample8Masked(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* mask,
                            const BNPixelMemoryDesc* dst, int32_t rowPhase, int32_t columnPhase) {
  // The mask can be ignored here, since each pixel it might substitute has the same value.
  if (OneValue(src))
    return Fill8(dst, *static_cast<const uint8_t*>(src->data));
  Walk<uint8_t, uint8_t, uint8_t>(src, mask, dst, rowPhase, columnPhase,
                                  [](const Block<uint8_t>& v, const Block<uint8_t>& k) {
                                    return uint8_t(MaskedAverage(v, k));
                                  });
}

void RefBNDownSample16to8Masked(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* mask,
                                const BNPixelMemoryDesc* dst, int32_t rowPhase,
                                int32_t columnPhase) {
  // Takes an already rounded average, so the masked form rounds twice, unlike the unmasked one
  // that scales the sum. 32768 gives 255 and 16384 gives 128.
  auto to8 = [](uint32_t a) { return uint8_t((a * 255 + 16384) >> 15); };
  if (OneValue(src))
    return Fill8(dst, to8(DownSampleKernelsLoad<uint16_t>(static_cast<const uint8_t*>(src->data))));
  // The mask is read as 16-bit values too, and a nonzero value selects the pixel.
  Walk<uint16_t, uint8_t, uint16_t>(src, mask, dst, rowPhase, columnPhase,
                                    [to8](const Block<uint16_t>& v, const Block<uint16_t>& k) {
                                      return to8(MaskedAverage(v, k));
                                    });
}

} // extern "C"
