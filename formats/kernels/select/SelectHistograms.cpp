// SelectHistograms.cpp - composite, alpha, luminosity, masked, stepped and fringe histograms.
#include "formats/kernels/select/SelectForms.h"

#include "formats/kernels/blend/BNBlend.h"
#include "formats/kernels/memory/BNMemory.h"

using namespace BNKernels;

namespace {

// Adds pixel counts from 8-bit, 16-bit and float planes into the caller's histograms, whose bins
// are 64-bit counts. An exported function fixes the element type and the number of channels, then
// passes its planes to Composite, Alpha, Fringe or EachPixel, or runs its own loop; each sample
// becomes a bin index from 0 to 255, and AddCount or a 64-bit sum raises that bin. The counting
// functions only add and never clear, so a caller clears the bins once, through a begin function
// where there is one, and may then count several areas into the same totals. Nothing is kept here
// between calls.
typedef Unaligned<const uint16_t>::type CU16;
typedef Unaligned<const float>::type CF32;

// Zeroes count bytes through the SetBytes entry of the BNMemory slot table. The count is a number
// of bytes, not of bins, so callers multiply by the bin size.
void SelectHistogramsSetBytes(void* dst, int32_t count) { BNSlot<decltype(&RefBNSetBytes)>(BNMemory, kBNSetBytes)(dst, count, 0); }

// Calls count(r, c) for every pixel whose mask byte is above the threshold.
template <typename Count>
void EachPixel(const void* mask, int32_t rows, int32_t columns, int32_t maskRowBytes, int16_t threshold,
               Count count) {
  // Empty or negative sizes count nothing and leave the caller's bins as they were.
  if (rows < 1 || columns < 1) return;
  const uint8_t* m = static_cast<const uint8_t*>(mask);
  for (int32_t r = 0; r < rows; ++r) {
    // A null mask selects the whole area; the test sits outside the column loops, so it is made
    // once per row.
    if (m) {
      const uint8_t* mr = Row(m, r, maskRowBytes);
      // The byte and the threshold are compared as signed ints. A threshold of 127 takes mask
      // bytes 128 to 255, a negative one takes every pixel, and 255 or more takes none.
      for (int32_t c = 0; c < columns; ++c)
        if (mr[c] > threshold) count(r, c);
    } else {
      for (int32_t c = 0; c < columns; ++c) count(r, c);
    }
  }
}

// The 8-bit bin value of a channel sample, weighted by k first in the K kernels.
inline uint32_t Value8(const uint8_t* p, const uint8_t* k, int32_t c) { return k ? Weight8(p[c], k[c]) : p[c]; }
// Weighting happens at 16-bit precision and only the product is reduced to a bin. With p = 16384
// and k = 16384 the product is 8192, which falls in bin 64.
inline uint32_t Value16(const CU16* p, const CU16* k, int32_t c) {
  return Bin16(k ? Weight16(p[c], k[c]) : p[c]);
}

// The composite histograms of one, two or three channels of element T (uint8_t
// or uint16_t), with or without a weighting plane.
template <int N, typename T>
void Composite(const void* c1, const void* c2, const void* c3, const void* k, const void* mask, int32_t rows,
               int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold, BNHistogramBin* hist) {
  // Reading through the unaligned type lets 16-bit planes start at odd addresses.
  typedef typename Unaligned<const T>::type E;
  // Blocks of 256 bins: v1 in block 0, v2 in 1, v3 in 2, and the pair values in blocks 3 to 5. The
  // indices stay inside their blocks only because every v is at most 255.
  EachPixel(mask, rows, columns, maskRowBytes, threshold, [&](int32_t r, int32_t c) {
    const E* p1 = PlaneRow(static_cast<const E*>(c1), r, srcRowBytes);
    // The weighting plane shares the channels' row bytes and scales each channel alike before pair
    // values are formed, so those come from weighted samples.
    const E* pk = k ? PlaneRow(static_cast<const E*>(k), r, srcRowBytes) : nullptr;
    uint32_t v1, v2 = 0, v3 = 0;
    // The choice has to be made at compile time: Value8 takes byte pointers and would not compile
    // for 16-bit planes.
    if constexpr (sizeof(T) == 1) {
      v1 = Value8(p1, pk, c);
      // N guards the unused channels: the one- and two-channel callers pass null for them, and no
      // row is then formed from that null.
      if (N >= 2) v2 = Value8(PlaneRow(static_cast<const E*>(c2), r, srcRowBytes), pk, c);
      if (N >= 3) v3 = Value8(PlaneRow(static_cast<const E*>(c3), r, srcRowBytes), pk, c);
    } else {
      v1 = Value16(p1, pk, c);
      if (N >= 2) v2 = Value16(PlaneRow(static_cast<const E*>(c2), r, srcRowBytes), pk, c);
      if (N >= 3) v3 = Value16(PlaneRow(static_cast<const E*>(c3), r, srcRowBytes), pk, c);
    }
    AddCount(hist[v1]);
    // One channel has no pairs, so only the first 256 bins are touched.
    if (N == 1) return;
    AddCount(hist[256 + v2]);
    // Half the difference, centred on 128. Equal samples give 256 >> 1 = 128, 255 against 0 gives
    // 511 >> 1 = 255, and 0 against 255 gives 1 >> 1 = 0. The unsigned subtraction may wrap below
    // zero, but adding 256 brings it back before the shift.
    AddCount(hist[3 * 256 + ((v1 - v2 + 256) >> 1)]);
    if (N == 2) {
      // With two channels block 4 holds the mean of the pair, (255 + 255) >> 1 = 255 at most. With
      // three it holds the v2 - v3 difference instead, so a reader must know which kernel filled
      // the bins. Blocks 2 and 5 stay untouched here.
      AddCount(hist[4 * 256 + ((v1 + v2) >> 1)]);
      return;
    }
    AddCount(hist[2 * 256 + v3]);
    AddCount(hist[4 * 256 + ((v2 - v3 + 256) >> 1)]);
    // The third difference is v3 - v1, not v1 - v3, so the three pairs run in a cycle. Swapping
    // the operands would mirror the block around 128.
    AddCount(hist[5 * 256 + ((v3 - v1 + 256) >> 1)]);
  });
}

// Alpha histograms: bin(r, c) gives a pixel's bin. Up to 2^32 - 2 pixels count
// into 32-bit counters on the stack, which cannot overflow, and are added into
// the 64-bit bins at the end.
template <typename BinOf>
void Alpha(const void* mask, int32_t rows, int32_t columns, int32_t maskRowBytes, int16_t threshold,
           BNHistogramBin* hist, BinOf bin) {
  if (rows < 1 || columns < 1) return;
  // The product needs 64 bits: 65536 rows of 65536 columns make 2^32 pixels, too many for a 32-bit
  // counter should they all share one bin. Such areas go straight to the 64-bit bins.
  if (int64_t(rows) * int64_t(columns) >= int64_t(4294967295u)) {
    EachPixel(mask, rows, columns, maskRowBytes, threshold, [&](int32_t r, int32_t c) { AddCount(hist[bin(r, c)]); });
    return;
  }
  uint32_t local[256];
  // The stack counters start out undefined, so they must be cleared before the first increment.
  SelectHistogramsSetBytes(local, sizeof local);
  // The index is not checked here; bin has to return a value below 256 or the write leaves the
  // array.
  EachPixel(mask, rows, columns, maskRowBytes, threshold, [&](int32_t r, int32_t c) { ++local[bin(r, c)]; });
  // Merging adds to what the bins already hold, so counts from earlier calls survive.
  for (int i = 0; i < 256; ++i)
    if (local[i]) AddCount(hist[i], local[i]);
}

// Fringe counts along one line of n values, read by at(i): each value below
// the half level counts once for each neighbour at or above it.
template <typename At, typename IsSet, typename BinOf>
void FringeLine(int32_t n, At at, IsSet set, BinOf bin, BNHistogramBin* hist) {
  // A line of one value has no pair and counts nothing. For 200, 50, 200 this pass counts bin 50
  // once for the right neighbour, and the pass below counts it again for the left one, giving 2.
  for (int32_t i = 0; i + 1 < n; ++i) {  // walking forwards: the earlier of each pair
    const uint32_t a = at(i), b = at(i + 1);
    if (set(b) && !set(a)) AddCount(hist[bin(a)]);
  }
  // Needed as well as the forward pass, which sees only low-to-high steps; this one finds the
  // high-to-low steps and counts the later value.
  for (int32_t i = n - 1; i > 0; --i) {  // walking back: the later of each pair
    const uint32_t a = at(i - 1), b = at(i);
    if (set(a) && !set(b)) AddCount(hist[bin(b)]);
  }
}

// Splits a plane into lines for FringeLine, columns when kVertical is true and rows otherwise.
// Values at the border have one neighbour fewer on that axis, and nothing outside the plane is
// read.
template <typename T, bool kVertical>
void Fringe(const void* plane, int32_t rows, int32_t columns, int32_t rowBytes, BNHistogramBin* hist) {
  if (rows < 1 || columns < 1) return;
  typedef typename Unaligned<const T>::type E;
  const E* p = static_cast<const E*>(plane);
  // The half level is 128 for bytes and 16384 for 16-bit values.
  auto set = [](uint32_t v) { return sizeof(T) == 1 ? v >= 128u : v > 16383u; };
  // Only values below the half level are binned, so fringe counts land in bins 0 to 127 at either
  // depth: the largest 16-bit one, 16383, gives (16383 * 255 + 16384) >> 15 = 127.
  auto bin = [](uint32_t v) { return sizeof(T) == 1 ? v : Bin16(v); };
  if (kVertical) {
    // Each sample finds its row afresh from the row bytes, since consecutive values of a column
    // lie in different rows.
    for (int32_t c = 0; c < columns; ++c)
      FringeLine(rows, [&](int32_t i) -> uint32_t { return PlaneRow(p, i, rowBytes)[c]; }, set, bin, hist);
  } else {
    for (int32_t r = 0; r < rows; ++r) {
      const E* line = PlaneRow(p, r, rowBytes);
      FringeLine(columns, [&](int32_t i) -> uint32_t { return line[i]; }, set, bin, hist);
    }
  }
}

}  // namespace

extern "C" {

// Clears all six blocks of 256 bins, though the one- and two-channel kernels fill only some of
// them. The caller's array must have room for 1536 bins.
void CBeginCompositeHistogram(BNHistogramBin* hist) { SelectHistogramsSetBytes(hist, 6 * 256 * sizeof(BNHistogramBin)); }
// Does nothing, because the composite kernels have already written their totals into the caller's
// bins.
void CEndCompositeHistogram(void) {}

void CCompositeHistogram3(const void* c1, const void* c2, const void* c3, const void* mask, int32_t rows,
                          int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold,
                          BNHistogramBin* hist) {
  Composite<3, uint8_t>(c1, c2, c3, nullptr, mask, rows, columns, srcRowBytes, maskRowBytes, threshold, hist);
}
void CCompositeHistogram3K(const void* c1, const void* c2, const void* c3, const void* k, const void* mask,
                           int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes,
                           int16_t threshold, BNHistogramBin* hist) {
  Composite<3, uint8_t>(c1, c2, c3, k, mask, rows, columns, srcRowBytes, maskRowBytes, threshold, hist);
}
void CCompositeHistogram2(const void* c1, const void* c2, const void* mask, int32_t rows, int32_t columns,
                          int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold, BNHistogramBin* hist) {
  Composite<2, uint8_t>(c1, c2, nullptr, nullptr, mask, rows, columns, srcRowBytes, maskRowBytes, threshold, hist);
}
void CCompositeHistogram2K(const void* c1, const void* c2, const void* k, const void* mask, int32_t rows,
                           int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold,
                           BNHistogramBin* hist) {
  Composite<2, uint8_t>(c1, c2, nullptr, k, mask, rows, columns, srcRowBytes, maskRowBytes, threshold, hist);
}
void CCompositeHistogram1(const void* c1, const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                          int32_t maskRowBytes, int16_t threshold, BNHistogramBin* hist) {
  Composite<1, uint8_t>(c1, nullptr, nullptr, nullptr, mask, rows, columns, srcRowBytes, maskRowBytes, threshold,
                        hist);
}
void CCompositeHistogram1K(const void* c1, const void* k, const void* mask, int32_t rows, int32_t columns,
                           int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold, BNHistogramBin* hist) {
  Composite<1, uint8_t>(c1, nullptr, nullptr, k, mask, rows, columns, srcRowBytes, maskRowBytes, threshold, hist);
}
void CCompositeHistogram3Deep(const void* c1, const void* c2, const void* c3, const void* mask, int32_t rows,
                              int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold,
                              BNHistogramBin* hist) {
  Composite<3, uint16_t>(c1, c2, c3, nullptr, mask, rows, columns, srcRowBytes, maskRowBytes, threshold, hist);
}
void CCompositeHistogram3KDeep(const void* c1, const void* c2, const void* c3, const void* k, const void* mask,
                               int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes,
                               int16_t threshold, BNHistogramBin* hist) {
  Composite<3, uint16_t>(c1, c2, c3, k, mask, rows, columns, srcRowBytes, maskRowBytes, threshold, hist);
}
void CCompositeHistogram2Deep(const void* c1, const void* c2, const void* mask, int32_t rows, int32_t columns,
                              int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold, BNHistogramBin* hist) {
  Composite<2, uint16_t>(c1, c2, nullptr, nullptr, mask, rows, columns, srcRowBytes, maskRowBytes, threshold, hist);
}
void CCompositeHistogram2KDeep(const void* c1, const void* c2, const void* k, const void* mask, int32_t rows,
                               int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold,
                               BNHistogramBin* hist) {
  Composite<2, uint16_t>(c1, c2, nullptr, k, mask, rows, columns, srcRowBytes, maskRowBytes, threshold, hist);
}
void CCompositeHistogram1Deep(const void* c1, const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                              int32_t maskRowBytes, int16_t threshold, BNHistogramBin* hist) {
  Composite<1, uint16_t>(c1, nullptr, nullptr, nullptr, mask, rows, columns, srcRowBytes, maskRowBytes, threshold,
                         hist);
}
void CCompositeHistogram1KDeep(const void* c1, const void* k, const void* mask, int32_t rows, int32_t columns,
                               int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold, BNHistogramBin* hist) {
  Composite<1, uint16_t>(c1, nullptr, nullptr, k, mask, rows, columns, srcRowBytes, maskRowBytes, threshold, hist);
}

// The first argument is ignored; only the 256 bins are cleared.
void CBeginAlphaHistogram(void*, BNHistogramBin* hist) { SelectHistogramsSetBytes(hist, 256 * sizeof(BNHistogramBin)); }
void CEndAlphaHistogram(void) {}

void CAlphaHistogram(const void* plane, const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                     int32_t maskRowBytes, int16_t threshold, BNHistogramBin* hist) {
  const uint8_t* p = static_cast<const uint8_t*>(plane);
  // The byte itself is the bin, so no scaling is needed.
  Alpha(mask, rows, columns, maskRowBytes, threshold, hist,
        [&](int32_t r, int32_t c) -> uint32_t { return Row(p, r, srcRowBytes)[c]; });
}
void CAlphaHistogramDeep(const void* plane, const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                         int32_t maskRowBytes, int16_t threshold, BNHistogramBin* hist) {
  const CU16* p = static_cast<const CU16*>(plane);
  Alpha(mask, rows, columns, maskRowBytes, threshold, hist,
        [&](int32_t r, int32_t c) { return Bin16(PlaneRow(p, r, srcRowBytes)[c]); });
}
// Full alpha is 1.0. An alpha of 0.5 goes to bin 128, values above 1.0 to bin 255, and negative
// values and NaN to bin 0.
void CAlphaHistogramFloat(const void* plane, const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                          int32_t maskRowBytes, int16_t threshold, BNHistogramBin* hist) {
  const CF32* p = static_cast<const CF32*>(plane);
  Alpha(mask, rows, columns, maskRowBytes, threshold, hist,
        [&](int32_t r, int32_t c) { return BinF(PlaneRow(p, r, srcRowBytes)[c]); });
}

void RefBNBeginLuminosityHistogram(BNHistogramBin* hist) { SelectHistogramsSetBytes(hist, 256 * sizeof(BNHistogramBin)); }
void RefBNEndLuminosityHistogram(void) {}

void RefBNRGBLumHistogram(const void* r, const void* g, const void* b, const void* mask, int32_t rows,
                          int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold,
                          BNHistogramBin* hist) {
  const uint8_t *pr = static_cast<const uint8_t*>(r), *pg = static_cast<const uint8_t*>(g),
                *pb = static_cast<const uint8_t*>(b);
  EachPixel(mask, rows, columns, maskRowBytes, threshold, [&](int32_t y, int32_t c) {
    // The Lum8 result is used as the index directly, so it has to lie in 0 to 255.
    AddCount(hist[Lum8(Row(pr, y, srcRowBytes)[c], Row(pg, y, srcRowBytes)[c], Row(pb, y, srcRowBytes)[c])]);
  });
}
void RefBNRGBLumHistogramDeep(const void* r, const void* g, const void* b, const void* mask, int32_t rows,
                              int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold,
                              BNHistogramBin* hist) {
  const CU16 *pr = static_cast<const CU16*>(r), *pg = static_cast<const CU16*>(g), *pb = static_cast<const CU16*>(b);
  EachPixel(mask, rows, columns, maskRowBytes, threshold, [&](int32_t y, int32_t c) {
    // The luminosity is formed from the full 16-bit samples and binned last, so the channels are
    // not rounded to 8 bits first.
    AddCount(hist[Bin16(Lum16(PlaneRow(pr, y, srcRowBytes)[c], PlaneRow(pg, y, srcRowBytes)[c],
                              PlaneRow(pb, y, srcRowBytes)[c]))]);
  });
}
void RefBNRGBLumHistogramFloat(const void* r, const void* g, const void* b, const void* mask, int32_t rows,
                               int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold,
                               BNHistogramBin* hist) {
  const CF32 *pr = static_cast<const CF32*>(r), *pg = static_cast<const CF32*>(g), *pb = static_cast<const CF32*>(b);
  EachPixel(mask, rows, columns, maskRowBytes, threshold, [&](int32_t y, int32_t c) {
    AddCount(hist[BinF(LumF(PlaneRow(pr, y, srcRowBytes)[c], PlaneRow(pg, y, srcRowBytes)[c],
                            PlaneRow(pb, y, srcRowBytes)[c]))]);
  });
}

// Takes the luminosity of the first three planes and scales it by the fourth. A fourth sample of
// 255 leaves it unchanged and 0 sends the pixel to bin 0; luminosity 200 with 128 gives bin 100.
void RefBNCMYKLumHistogram(const void* c1, const void* c2, const void* c3, const void* c4, const void* mask,
                           int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes,
                           int16_t threshold, BNHistogramBin* hist) {
  const uint8_t *p1 = static_cast<const uint8_t*>(c1), *p2 = static_cast<const uint8_t*>(c2),
                *p3 = static_cast<const uint8_t*>(c3), *p4 = static_cast<const uint8_t*>(c4);
  EachPixel(mask, rows, columns, maskRowBytes, threshold, [&](int32_t y, int32_t c) {
    const uint32_t l = Lum8(Row(p1, y, srcRowBytes)[c], Row(p2, y, srcRowBytes)[c], Row(p3, y, srcRowBytes)[c]);
    AddCount(hist[Weight8(l, Row(p4, y, srcRowBytes)[c])]);
  });
}
void RefBNCMYKLumHistogramDeep(const void* c1, const void* c2, const void* c3, const void* c4, const void* mask,
                               int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes,
                               int16_t threshold, BNHistogramBin* hist) {
  const CU16 *p1 = static_cast<const CU16*>(c1), *p2 = static_cast<const CU16*>(c2),
             *p3 = static_cast<const CU16*>(c3), *p4 = static_cast<const CU16*>(c4);
  EachPixel(mask, rows, columns, maskRowBytes, threshold, [&](int32_t y, int32_t c) {
    const uint32_t l = uint32_t(Lum16(PlaneRow(p1, y, srcRowBytes)[c], PlaneRow(p2, y, srcRowBytes)[c],
                                      PlaneRow(p3, y, srcRowBytes)[c]));
    // A fourth sample of 32768 leaves l unchanged. Because l is unsigned the product is too, and
    // even 65535 * 65535 + 16384 fits in 32 bits. Bin16 caps a result above full scale at bin 255.
    AddCount(hist[Bin16((l * PlaneRow(p4, y, srcRowBytes)[c] + 16384u) >> 15)]);
  });
}

// Turns a histogram of palette indices into one of luminosity without visiting pixels. The colours
// table is planar: 256 bytes of the first component, then 256 of the second and 256 of the third.
void RefBNIndexedLumHistogram(const BNHistogramBin* indexHist, const uint8_t* colours, BNHistogramBin* lumHist) {
  for (int i = 0; i < 256; ++i) {
    BNHistogramBin& to = lumHist[Lum8(colours[i], colours[256 + i], colours[512 + i])];
    // AddCount takes a 32-bit count, but an index bin may hold more, so both bins are joined into
    // 64-bit numbers and the sum is split again. Several indices can share a luminosity, hence the
    // add rather than a copy.
    const uint64_t sum = (uint64_t(to.high) << 32 | to.low) + (uint64_t(indexHist[i].high) << 32 | indexHist[i].low);
    to.low = uint32_t(sum);
    to.high = uint32_t(sum >> 32);
  }
}

// Uses the same bins as CAlphaHistogramDeep, but adds each pixel directly to the 64-bit bins
// instead of going through stack counters.
void RefBNMaskedHistogram16(const void* plane, const void* mask, int32_t rows, int32_t columns,
                            int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold, BNHistogramBin* hist) {
  const CU16* p = static_cast<const CU16*>(plane);
  EachPixel(mask, rows, columns, maskRowBytes, threshold,
            [&](int32_t r, int32_t c) { AddCount(hist[Bin16(PlaneRow(p, r, srcRowBytes)[c])]); });
}

// Counts bytes that lie srcStep apart, such as one channel of interleaved pixels: a step of 4
// reads bytes 0, 4, 8 and so on from plane. The mask has its own step, so it may be packed or
// interleaved independently. EachPixel expects adjacent mask bytes, which is why the loop is
// written out.
void CStepMaskedHistogram(const void* plane, const void* mask, int32_t rows, int32_t columns, int32_t srcStep,
                          int32_t maskStep, int32_t srcRowBytes, int32_t maskRowBytes, int16_t threshold,
                          BNHistogramBin* hist) {
  if (rows < 1 || columns < 1) return;
  const uint8_t* p = static_cast<const uint8_t*>(plane);
  const uint8_t* m = static_cast<const uint8_t*>(mask);
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = Row(p, r, srcRowBytes);
    const uint8_t* mr = m ? Row(m, r, maskRowBytes) : nullptr;
    for (int32_t c = 0; c < columns; ++c) {
      // The offsets are computed as ptrdiff_t, so on 64-bit builds a long row times a large step
      // does not overflow 32 bits. A null mask counts every pixel.
      if (!mr || mr[ptrdiff_t(c) * maskStep] > threshold) AddCount(hist[s[ptrdiff_t(c) * srcStep]]);
    }
  }
}

// Both directions add to the same kind of 256-bin histogram, so clearing between a vertical and a
// horizontal call keeps their counts apart, and not clearing sums them.
void CBeginFringeHistogram(BNHistogramBin* hist) { SelectHistogramsSetBytes(hist, 256 * sizeof(BNHistogramBin)); }
void CEndFringeHistogram(void) {}

void CVerticalFringeHistogram(const void* plane, int32_t rows, int32_t columns, int32_t rowBytes,
                              BNHistogramBin* hist) {
  Fringe<uint8_t, true>(plane, rows, columns, rowBytes, hist);
}
void CHorizontalFringeHistogram(const void* plane, int32_t rows, int32_t columns, int32_t rowBytes,
                                BNHistogramBin* hist) {
  Fringe<uint8_t, false>(plane, rows, columns, rowBytes, hist);
}
void CVerticalFringeHistogramDeep(const void* plane, int32_t rows, int32_t columns, int32_t rowBytes,
                                  BNHistogramBin* hist) {
  Fringe<uint16_t, true>(plane, rows, columns, rowBytes, hist);
}
void CHorizontalFringeHistogramDeep(const void* plane, int32_t rows, int32_t columns, int32_t rowBytes,
                                    BNHistogramBin* hist) {
  Fringe<uint16_t, false>(plane, rows, columns, rowBytes, hist);
}

}  // extern "C"
