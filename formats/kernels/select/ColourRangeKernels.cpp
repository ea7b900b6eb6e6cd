// ColourRangeKernels.cpp - colour-range selection, background matching, transparency detection, decontamination.
#include "formats/kernels/select/SelectForms.h"

#include "formats/kernels/core/BNGeometry.h"
#include "formats/kernels/memory/BNMemory.h"

#include <math.h>
#include <stdlib.h>

#include <algorithm>

using namespace BNKernels;

namespace {

typedef Unaligned<const uint16_t>::type CU16;
// Deep matching writes its output through this type, because a byte stride or base address need
// not be a multiple of two.
typedef Unaligned<uint16_t>::type U16E;

// ---- Composite and alpha select -------------------------------------------

// The 8-bit value of a channel sample, weighted by k first in the K kernels.
template <typename T>
inline uint32_t SelectValue(const T* p, const T* k, int32_t c) {
  // Both depths must end in an index from 0 to 255, since the result addresses a 256-entry table.
  // 16-bit samples are weighted at full precision first and binned afterwards. The K sample has
  // the same depth as the channel.
  if constexpr (sizeof(*p) == 1)
    return k ? Weight8(p[c], k[c]) : p[c];
  else
    return Bin16(k ? Weight16(p[c], k[c]) : p[c]);
}

// Writes, for each pixel, the smallest of several table lookups, so one table entry of 0 is enough
// to deselect it. N is the number of colour planes, and k may be null. All source planes share
// srcRowBytes, while dst is one byte per pixel at either depth and is overwritten rather than
// merged.
template <int N, typename T>
void CompositeSelect(const void* c1, const void* c2, const void* c3, const void* k, void* dst, int32_t rows,
                     int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, const uint8_t* table) {
  if (rows < 1 || columns < 1) return;
  typedef typename Unaligned<const T>::type E;
  // The caller's table is a run of 256-byte sections. N = 1 reads only the first, N = 3 reads all
  // six (1536 bytes), and N = 2 reads sections 0, 1, 3 and 4, so its table still spans 1280 bytes.
  const uint8_t *t0 = table, *t1 = table + 256, *t2 = table + 512, *t3 = table + 768, *t4 = table + 1024,
                *t5 = table + 1280;
  for (int32_t r = 0; r < rows; ++r) {
    const E* p1 = PlaneRow(static_cast<const E*>(c1), r, srcRowBytes);
    // Planes beyond N are passed as null by the wrappers, so no row address is formed for them.
    const E* p2 = N >= 2 ? PlaneRow(static_cast<const E*>(c2), r, srcRowBytes) : nullptr;
    const E* p3 = N >= 3 ? PlaneRow(static_cast<const E*>(c3), r, srcRowBytes) : nullptr;
    const E* pk = k ? PlaneRow(static_cast<const E*>(k), r, srcRowBytes) : nullptr;
    uint8_t* d = Row(static_cast<uint8_t*>(dst), r, dstRowBytes);
    for (int32_t c = 0; c < columns; ++c) {
      const uint32_t v1 = SelectValue(p1, pk, c);
      uint8_t m = t0[v1];
      if (N == 2) {
        const uint32_t v2 = SelectValue(p2, pk, c);
        // With two channels, section 3 is indexed by their difference and section 4 by their
        // average. The difference is biased by 256 and halved to fit a byte index: equal values
        // give 128, 0 and 255 give 0, and 255 and 0 give 255. The unsigned subtraction may wrap,
        // but adding 256 brings it back, so 10 and 200 give 66 >> 1 = 33.
        m = std::min({m, t1[v2], t3[(v1 - v2 + 256) >> 1], t4[(v1 + v2) >> 1]});
      } else if (N == 3) {
        const uint32_t v2 = SelectValue(p2, pk, c), v3 = SelectValue(p3, pk, c);
        // With three channels, section 4 holds a difference instead of the average. The pairs run
        // cyclically, 1-2, 2-3 and 3-1, and the table must be built in the same order.
        m = std::min({m, t1[v2], t2[v3], t3[(v1 - v2 + 256) >> 1], t4[(v2 - v3 + 256) >> 1],
                      t5[(v3 - v1 + 256) >> 1]});
      }
      d[c] = m;
    }
  }
}

// Lowers dst to the table value of each alpha sample and never raises it. Since dst is read first,
// it must already hold a selection, such as the output of CompositeSelect; on an uninitialised
// buffer the result is meaningless.
template <typename T>
void AlphaSelect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                 int32_t dstRowBytes, const uint8_t* table) {
  if (rows < 1 || columns < 1) return;
  typedef typename Unaligned<const T>::type E;
  for (int32_t r = 0; r < rows; ++r) {
    const E* s = PlaneRow(static_cast<const E*>(src), r, srcRowBytes);
    uint8_t* d = Row(static_cast<uint8_t*>(dst), r, dstRowBytes);
    for (int32_t c = 0; c < columns; ++c) {
      // The element type is spelled out because it cannot be deduced from a nullptr argument.
      const uint8_t v = table[SelectValue<E>(s, nullptr, c)];
      if (v < d[c]) d[c] = v;
    }
  }
}

// ---- Background matching -------------------------------------------------

enum Model { kGray, kRGB, kLab, kCMYK };

// CMYK counts as three channels here because K is folded into the other three before matching.
constexpr int Channels(Model m) { return m == kGray ? 1 : 3; }
// RGB and CMYK are also matched on the differences between channels, which rejects a colour whose
// channels are each near the sample but drift in opposite directions. Gray has no pair to compare,
// and Lab is matched on its channels alone.
constexpr bool HasDifferences(Model m) { return m == kRGB || m == kCMYK; }

inline int32_t Clamp255(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
// Maps a byte onto the deep scale, where 32768 is full: 0 stays 0, 128 becomes 16448 and 255
// becomes exactly 32768.
inline int32_t Widen(int32_t x) { return (x * 257 + 1) >> 1; }

// Builds the limits in ascending order, outer low to outer high; centre 100, tolerance 10 and ramp
// 5 give 85, 90, 100, 110, 115. Limits may fall below 0 or above full scale and must not be
// clamped: Member rejects a value equal to an outer limit, so an outer low clamped to 0 would shut
// out black.
BNMatchRange MakeRange(int32_t centre, int32_t tolerance, int32_t ramp) {
  return {centre - tolerance - ramp, centre - tolerance, centre, centre + tolerance, centre + tolerance + ramp};
}

// The sample colour's channels on the record's scale (CMYK: weighted by K).
template <Model M, bool kDeep>
void SampleChannels(const uint8_t* sample, int32_t out[3]) {
  for (int i = 0; i < Channels(M); ++i) {
    // The sample is given in bytes at either depth. For CMYK a fourth byte is read, and the
    // weighting has to match what PerformMatching does to the pixels.
    if (M == kCMYK)
      out[i] = kDeep ? int32_t(Weight16(Widen(sample[i]), Widen(sample[3]))) : int32_t(Weight8(sample[i], sample[3]));
    else
      out[i] = kDeep ? Widen(sample[i]) : sample[i];
  }
}

// Turns a sample colour into the ranges PerformMatching tests: entries 0 to 2 for channels, 3 to 5
// for channel differences and 6 for the limit plane. An optional second colour then pulls one side
// of one range inwards so that this colour is excluded.
template <Model M, bool kDeep>
void StartMatching(const uint8_t* sample, int32_t limit, int32_t tolerance, int32_t softness, const uint8_t* second,
                   int32_t secondCount, BNMatchRecord* record) {
  // Clamping comes before widening, so both settings stay within full scale at either depth.
  tolerance = Clamp255(tolerance);
  softness = Clamp255(softness);
  // Only the low byte counts, and it is doubled up to full scale: 100 gives 200, while 128 and
  // above give 255, or 32768 when deep.
  const int32_t limitByte = limit & 0xFF;
  int32_t m;
  if (kDeep) {
    m = limitByte < 128 ? 2 * Widen(limitByte) : 32768;
    tolerance = Widen(tolerance);
    softness = Widen(softness);
  } else {
    m = limitByte >= 128 ? 255 : 2 * limitByte;
  }
  // The ramp is at least 1 because the outer limits are exclusive. With tolerance and softness
  // both 0, a ramp of 0 would put both outer limits on the sample itself and reject even an exact
  // match.
  const int32_t ramp = softness == 0 ? 1 : softness;
  constexpr int n = Channels(M);

  int32_t s[3] = {0, 0, 0};
  SampleChannels<M, kDeep>(sample, s);
  *record = BNMatchRecord{};
  // The record was just zeroed, so entries this model does not use are empty ranges that reject
  // every value. A record built for Gray therefore selects nothing if it is performed as RGB.
  for (int i = 0; i < n; ++i) record->range[i] = MakeRange(s[i], tolerance, ramp);
  if (HasDifferences(M))
    for (int i = 0; i < 3; ++i) record->range[3 + i] = MakeRange(s[i] - s[(i + 1) % 3], tolerance, ramp);
  // The outer low limit is 0 and exclusive, so a pixel whose limit sample is 0 is never matched.
  // Softness is used here without the minimum of 1.
  record->range[6] = {0, 0, m, m + tolerance, m + tolerance + softness};

  // secondCount acts as a switch: when it is 0 or less, second is not read and may be null;
  // otherwise one colour is read from it.
  if (secondCount <= 0) return;
  int32_t t[3] = {0, 0, 0};
  SampleChannels<M, kDeep>(second, t);
  int which = 0;
  // Finds the channel or difference in which the two colours lie furthest apart, since narrowing
  // there costs the least of the range. Comparisons are strict, so on a tie the earlier entry wins
  // and channels come before differences.
  int32_t o = abs(t[0] - s[0]), v1 = s[0], v2 = t[0];
  for (int i = 1; i < n; ++i)
    if (abs(t[i] - s[i]) > o) {
      o = abs(t[i] - s[i]);
      which = i, v1 = s[i], v2 = t[i];
    }
  if (HasDifferences(M))
    for (int i = 0; i < 3; ++i) {
      const int32_t ds = s[i] - s[(i + 1) % 3], dt = t[i] - t[(i + 1) % 3];
      if (abs(ds - dt) > o) {
        o = abs(ds - dt);
        which = 3 + i, v1 = ds, v2 = dt;
      }
    }
  // At distance 0 the colours cannot be told apart, and from tolerance + softness upwards the
  // range needs no narrowing. Passing this test also proves the divisor below is positive.
  if (o == 0 || o >= tolerance + softness) return;
  // Splits the distance in the same ratio as tolerance to softness. With sample 100, second colour
  // 115, tolerance 20 and softness 10, the distance is 15 and narrowed is 10, so the high side
  // becomes 110 and 115 in place of 120 and 130.
  const int32_t narrowed = Round32(double(o) * tolerance / (tolerance + softness));
  BNMatchRange& range = record->range[which];
  // Only the side facing the second colour moves. Its value becomes the outer limit, which is
  // exclusive, so that colour itself scores 0.
  if (v2 > v1) {
    range.innerHigh = v1 + narrowed;
    range.outerHigh = v2;
  } else {
    range.innerLow = v1 - narrowed;
    range.outerLow = v2;
  }
}

// Narrows result to x's membership of range; false when it is 0.
template <bool kDeep>
inline bool Member(const BNMatchRange& range, int32_t x, int32_t& result) {
  // Both outer limits are exclusive. This test also guards the divisions below: a value that
  // reaches a ramp lies strictly between its two limits, so b is never 0.
  if (x <= range.outerLow || x >= range.outerHigh) {
    result = 0;
    return false;
  }
  int32_t a, b;
  if (x < range.innerLow) {
    a = x - range.outerLow;
    b = range.innerLow - range.outerLow;
  } else if (x > range.innerHigh) {
    a = range.outerHigh - x;
    b = range.outerHigh - range.innerHigh;
  } else {
    return true;
  }
  const int64_t full = kDeep ? 32768 : 255;
  // Cross-multiplying compares a/b with result/full without dividing, so the division runs only
  // when it lowers the result. Deep, with a = 2 and b = 5, a result of 32768 drops to 13107,
  // whereas a result of 10000 is kept because 65536 is not below 50000.
  if (int64_t(a) * full < int64_t(b) * result)
    result = kDeep ? (a >= b ? 32768 : int32_t((int64_t(a) * 32768 + b / 2) / b)) : DivEntry(a, b);
  // A very small share can round to 0, which ends the pixel just as falling outside the range
  // does.
  return result != 0;
}

// Scores each pixel as the lowest membership over all its ranges, from 0 to 255, or to 32768 when
// deep. M and kDeep must be the ones the record was started with. The planes and the optional
// limit plane share srcRowBytes, and dst has the same depth as the source.
template <Model M, bool kDeep>
void PerformMatching(const void* const* planes, const void* limit, void* dst, int32_t rows, int32_t columns,
                     int32_t srcRowBytes, int32_t dstRowBytes, const BNMatchRecord* record) {
  if (rows < 1 || columns < 1) return;
  typedef typename Unaligned<const uint16_t>::type D;
  constexpr int n = Channels(M);
  constexpr int32_t kFull = kDeep ? 32768 : 255;
  // CMYK needs its fourth plane for weighting even though only three channels are matched.
  const int planeCount = M == kCMYK ? 4 : n;
  for (int32_t r = 0; r < rows; ++r) {
    const void* p[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int i = 0; i < planeCount; ++i)
      p[i] = kDeep ? static_cast<const void*>(PlaneRow(static_cast<const D*>(planes[i]), r, srcRowBytes))
                   : static_cast<const void*>(Row(static_cast<const uint8_t*>(planes[i]), r, srcRowBytes));
    const void* w = limit ? (kDeep ? static_cast<const void*>(PlaneRow(static_cast<const D*>(limit), r, srcRowBytes))
                                   : static_cast<const void*>(Row(static_cast<const uint8_t*>(limit), r, srcRowBytes)))
                          : nullptr;
    uint8_t* d8 = kDeep ? nullptr : Row(static_cast<uint8_t*>(dst), r, dstRowBytes);
    U16E* d16 = kDeep ? PlaneRow(static_cast<U16E*>(dst), r, dstRowBytes) : nullptr;
    auto at = [&](const void* plane, int32_t c) -> int32_t {
      return kDeep ? static_cast<const D*>(plane)[c] : static_cast<const uint8_t*>(plane)[c];
    };
    for (int32_t c = 0; c < columns; ++c) {
      int32_t x[3] = {0, 0, 0};
      for (int i = 0; i < n; ++i) {
        x[i] = at(p[i], c);
        if (M == kCMYK)
          x[i] = kDeep ? int32_t(Weight16(uint32_t(x[i]), uint32_t(at(p[3], c))))
                       : int32_t(Weight8(uint32_t(x[i]), uint32_t(at(p[3], c))));
      }
      // Without a limit plane each pixel counts as full scale, and that value is still tested
      // against range 6.
      const int32_t lw = w ? at(w, c) : kFull;
      int32_t result = kFull;
      bool open = true;
      // result carries the running minimum from one test to the next, and the first test that
      // brings it to 0 skips the rest.
      for (int i = 0; open && i < n; ++i) open = Member<kDeep>(record->range[i], x[i], result);
      if (open) open = Member<kDeep>(record->range[6], lw, result);
      // Differences are signed and use the same cyclic pairs as StartMatching: 0-1, 1-2 and 2-0.
      if (HasDifferences(M))
        for (int i = 0; open && i < 3; ++i) open = Member<kDeep>(record->range[3 + i], x[i] - x[(i + 1) % 3], result);
      if (kDeep)
        d16[c] = uint16_t(result);
      else
        d8[c] = uint8_t(result);
    }
  }
}

// ---- Transparency detection ---------------------------------------------

template <typename T>
void DetectPlane(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                 int32_t dstRowBytes) {
  typedef typename Unaligned<const T>::type E;
  typedef typename Unaligned<T>::type O;
  for (int32_t r = 0; r < rows; ++r) {
    // The rows above and below are read, and so are the columns on either side, even at the edges.
    // src must therefore point inside a larger buffer with at least one valid pixel around the
    // whole rectangle.
    const E* u = PlaneRow(static_cast<const E*>(src), r - 1, srcRowBytes);
    const E* m = PlaneRow(static_cast<const E*>(src), r, srcRowBytes);
    const E* d = PlaneRow(static_cast<const E*>(src), r + 1, srcRowBytes);
    O* out = PlaneRow(static_cast<O*>(dst), r, dstRowBytes);
    for (int32_t c = 0; c < columns; ++c) {
      // Sobel gradients with weights 1, 2, 1. A flat step from 10 in the left column to 60 in the
      // right gives gx = 240 - 40 = 200 and gy = 0.
      const int32_t gx = (int32_t(u[c + 1]) + 2 * m[c + 1] + d[c + 1]) - (int32_t(u[c - 1]) + 2 * m[c - 1] + d[c - 1]);
      const int32_t gy = (int32_t(d[c - 1]) + 2 * d[c] + d[c + 1]) - (int32_t(u[c - 1]) + 2 * u[c] + u[c + 1]);
      uint32_t magnitude;
      if (sizeof(T) == 1) {
        const int32_t ax = abs(gx), ay = abs(gy);
        const int32_t hi = ax > ay ? ax : ay, lo = ax > ay ? ay : ax;
        // Approximates the hypotenuse as the larger gradient times a table factor with 14 fraction
        // bits, chosen by the ratio of smaller to larger. The ratio runs from 0 to 256 inclusive,
        // so the table needs 257 entries; the test for 0 avoids dividing by zero on flat areas.
        magnitude = hi == 0 ? 0 : uint32_t(HypotTable[(lo * 256) / hi] * hi) >> 14;
      } else {
        // Deep gradients can reach 262140, whose square does not fit in 32 bits.
        const uint64_t sq = uint64_t(int64_t(gx) * gx) + uint64_t(int64_t(gy) * gy);
        // The two loops correct any rounding in the floating-point root, leaving the exact integer
        // floor.
        uint64_t root = uint64_t(sqrt(double(sq)));
        while (root * root > sq) --root;
        while ((root + 1) * (root + 1) <= sq) ++root;
        magnitude = root > 255 ? 255 : uint32_t(root);
      }
      if (magnitude > 255) magnitude = 255;
      // Keeps the strongest edge over all planes, which relies on dst having been cleared before
      // the first one. Deep output uses the same range of 0 to 255.
      if (magnitude > out[c]) out[c] = T(magnitude);
    }
  }
}

// Clears dst, then merges the edge strength of each plane into it. The clearing goes through the
// BNMemory table, so that table must be filled before any detection call.
template <typename T>
void Detect(const void* const* planes, int count, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
            int32_t dstRowBytes) {
  // The fill runs before the size check, so the memory kernel also receives empty or negative
  // sizes.
  if (sizeof(T) == 1)
    BNSlot<decltype(&RefBNSetRect)>(BNMemory, kBNSetRect)(dst, rows, columns, dstRowBytes, 0);
  else
    BNSlot<decltype(&RefBNSetRectDeep)>(BNMemory, kBNSetRectDeep)(dst, rows, columns, dstRowBytes, 0);
  if (rows < 1 || columns < 1) return;
  for (int i = 0; i < count; ++i) DetectPlane<T>(planes[i], dst, rows, columns, srcRowBytes, dstRowBytes);
}

// ---- Decontamination ------------------------------------------------------

template <typename T>
void Decontaminate(void* const* planes, int count, const void* alpha, const void* background, int32_t rows,
                   int32_t columns, int32_t planeRowBytes, int32_t alphaRowBytes) {
  if (rows < 1 || columns < 1) return;
  typedef typename Unaligned<T>::type E;
  constexpr int32_t kFull = sizeof(T) == 1 ? 255 : 32768;
  const E* bg = static_cast<const E*>(background);
  for (int i = 0; i < count; ++i) {
    // background holds one value per plane, at the same depth as the planes.
    const int32_t g = bg[i];
    for (int32_t r = 0; r < rows; ++r) {
      E* v = PlaneRow(static_cast<E*>(planes[i]), r, planeRowBytes);
      const E* a = PlaneRow(static_cast<const E*>(alpha), r, alphaRowBytes);
      for (int32_t c = 0; c < columns; ++c) {
        const int32_t al = a[c], x = v[c];
        // Alpha 0 would divide by zero and says nothing about the foreground, full alpha holds no
        // background, and a sample equal to the background would not change.
        if (al == 0 || al == kFull || x == g) continue;
        const int32_t n = x > g ? x - g : g - x;
        int32_t h;
        // Undoes blending by stretching the distance from the background by 1/alpha, in place.
        // Deep, with background 8000, sample 10000 and alpha 16384 (half), the distance of 2000
        // becomes 4000 and the sample 12000. A distance of alpha or more is capped at full scale.
        if (sizeof(T) == 1)
          h = DivEntry(n, al);
        else
          h = n < al ? int32_t((int64_t(n) * 32768 + al / 2) / al) : 32768;
        const int32_t y = x > g ? g + h : g - h;
        // The stretched value can overshoot at either end, so it is clamped before it is narrowed
        // to T.
        v[c] = T(y > kFull ? kFull : y < 0 ? 0 : y);
      }
    }
  }
}

}  // namespace

extern "C" {

// Selection keeps no state between calls, so there is nothing to set up or tear down.
void CBeginCompositeSelect(void) {}
void CEndCompositeSelect(void) {}
void CBeginAlphaSelect(void) {}
void CEndAlphaSelect(void) {}

void CCompositeSelect1(const void* c1, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                       int32_t dstRowBytes, const uint8_t* table) {
  CompositeSelect<1, uint8_t>(c1, nullptr, nullptr, nullptr, dst, rows, columns, srcRowBytes, dstRowBytes, table);
}
// In the K variants the K plane follows the colour planes and must not be null in meaning only: a
// null k simply selects the unweighted path.
void CCompositeSelect1K(const void* c1, const void* k, void* dst, int32_t rows, int32_t columns,
                        int32_t srcRowBytes, int32_t dstRowBytes, const uint8_t* table) {
  CompositeSelect<1, uint8_t>(c1, nullptr, nullptr, k, dst, rows, columns, srcRowBytes, dstRowBytes, table);
}
void CCompositeSelect2(const void* c1, const void* c2, void* dst, int32_t rows, int32_t columns,
                       int32_t srcRowBytes, int32_t dstRowBytes, const uint8_t* table) {
  CompositeSelect<2, uint8_t>(c1, c2, nullptr, nullptr, dst, rows, columns, srcRowBytes, dstRowBytes, table);
}
void CCompositeSelect2K(const void* c1, const void* c2, const void* k, void* dst, int32_t rows, int32_t columns,
                        int32_t srcRowBytes, int32_t dstRowBytes, const uint8_t* table) {
  CompositeSelect<2, uint8_t>(c1, c2, nullptr, k, dst, rows, columns, srcRowBytes, dstRowBytes, table);
}
void CCompositeSelect3(const void* c1, const void* c2, const void* c3, void* dst, int32_t rows, int32_t columns,
                       int32_t srcRowBytes, int32_t dstRowBytes, const uint8_t* table) {
  CompositeSelect<3, uint8_t>(c1, c2, c3, nullptr, dst, rows, columns, srcRowBytes, dstRowBytes, table);
}
void CCompositeSelect3K(const void* c1, const void* c2, const void* c3, const void* k, void* dst, int32_t rows,
                        int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, const uint8_t* table) {
  CompositeSelect<3, uint8_t>(c1, c2, c3, k, dst, rows, columns, srcRowBytes, dstRowBytes, table);
}
// The deep variants read 16-bit planes, but the table and dst remain bytes, so the same table
// layout serves both depths.
void CCompositeSelect1Deep(const void* c1, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                           int32_t dstRowBytes, const uint8_t* table) {
  CompositeSelect<1, uint16_t>(c1, nullptr, nullptr, nullptr, dst, rows, columns, srcRowBytes, dstRowBytes, table);
}
void CCompositeSelect1KDeep(const void* c1, const void* k, void* dst, int32_t rows, int32_t columns,
                            int32_t srcRowBytes, int32_t dstRowBytes, const uint8_t* table) {
  CompositeSelect<1, uint16_t>(c1, nullptr, nullptr, k, dst, rows, columns, srcRowBytes, dstRowBytes, table);
}
void CCompositeSelect2Deep(const void* c1, const void* c2, void* dst, int32_t rows, int32_t columns,
                           int32_t srcRowBytes, int32_t dstRowBytes, const uint8_t* table) {
  CompositeSelect<2, uint16_t>(c1, c2, nullptr, nullptr, dst, rows, columns, srcRowBytes, dstRowBytes, table);
}
void CCompositeSelect2KDeep(const void* c1, const void* c2, const void* k, void* dst, int32_t rows,
                            int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, const uint8_t* table) {
  CompositeSelect<2, uint16_t>(c1, c2, nullptr, k, dst, rows, columns, srcRowBytes, dstRowBytes, table);
}
void CCompositeSelect3Deep(const void* c1, const void* c2, const void* c3, void* dst, int32_t rows, int32_t columns,
                           int32_t srcRowBytes, int32_t dstRowBytes, const uint8_t* table) {
  CompositeSelect<3, uint16_t>(c1, c2, c3, nullptr, dst, rows, columns, srcRowBytes, dstRowBytes, table);
}
void CCompositeSelect3KDeep(const void* c1, const void* c2, const void* c3, const void* k, void* dst, int32_t rows,
                            int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, const uint8_t* table) {
  CompositeSelect<3, uint16_t>(c1, c2, c3, k, dst, rows, columns, srcRowBytes, dstRowBytes, table);
}

void CAlphaSelect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                  int32_t dstRowBytes, const uint8_t* table) {
  AlphaSelect<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes, table);
}
void CAlphaSelectDeep(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                      int32_t dstRowBytes, const uint8_t* table) {
  AlphaSelect<uint16_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes, table);
}

// Stamps out exported functions with plain signatures, since the table needs ordinary function
// addresses and not templates.
#define KB_START(NAME, MODEL, DEEP)                                                                           \
  void NAME(const uint8_t* sample, int32_t limit, int32_t tolerance, int32_t softness, const uint8_t* second, \
            int32_t secondCount, BNMatchRecord* record) {                                                      \
    StartMatching<MODEL, DEEP>(sample, limit, tolerance, softness, second, secondCount, record);              \
  }
#define KB_PERFORM(NAME, MODEL, DEEP)                                                                             \
  void NAME(const void* const* planes, const void* limit, void* dst, int32_t rows, int32_t columns,              \
            int32_t srcRowBytes, int32_t dstRowBytes, const BNMatchRecord* record) {                              \
    PerformMatching<MODEL, DEEP>(planes, limit, dst, rows, columns, srcRowBytes, dstRowBytes, record);            \
  }

// The model and depth given here must agree between the start and perform lines of the same name,
// because the record does not store either.
KB_START(RefBNStartGrayBackgroundMatching, kGray, false)
KB_START(RefBNStartRGBBackgroundMatching, kRGB, false)
KB_START(RefBNStartLabBackgroundMatching, kLab, false)
KB_START(RefBNStartCMYKBackgroundMatching, kCMYK, false)
KB_START(RefBNStartGrayBackgroundMatchingDeep, kGray, true)
KB_START(RefBNStartRGBBackgroundMatchingDeep, kRGB, true)
KB_START(RefBNStartLabBackgroundMatchingDeep, kLab, true)
KB_START(RefBNStartCMYKBackgroundMatchingDeep, kCMYK, true)
KB_PERFORM(RefBNPerformGrayBackgroundMatching, kGray, false)
KB_PERFORM(RefBNPerformRGBBackgroundMatching, kRGB, false)
KB_PERFORM(RefBNPerformLabBackgroundMatching, kLab, false)
KB_PERFORM(RefBNPerformCMYKBackgroundMatching, kCMYK, false)
KB_PERFORM(RefBNPerformGrayBackgroundMatchingDeep, kGray, true)
KB_PERFORM(RefBNPerformRGBBackgroundMatchingDeep, kRGB, true)
KB_PERFORM(RefBNPerformLabBackgroundMatchingDeep, kLab, true)
KB_PERFORM(RefBNPerformCMYKBackgroundMatchingDeep, kCMYK, true)
#undef KB_START
#undef KB_PERFORM

void RefBNFinishRGBBackgroundMatching(void) {}
// Matching keeps its whole state in the caller's record, so finishing has nothing to release.
void RefBNFinishLabBackgroundMatching(void) {}
void RefBNFinishCMYKBackgroundMatching(void) {}
void RefBNFinishGrayBackgroundMatching(void) {}

// The address of the parameter serves as a one-element plane array.
void RefBNDetectGrayTransparency(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                                 int32_t dstRowBytes) {
  Detect<uint8_t>(&src, 1, dst, rows, columns, srcRowBytes, dstRowBytes);
}
void RefBNDetectGrayTransparencyDeep(const void* src, void* dst, int32_t rows, int32_t columns,
                                     int32_t srcRowBytes, int32_t dstRowBytes) {
  Detect<uint16_t>(&src, 1, dst, rows, columns, srcRowBytes, dstRowBytes);
}
// The three planes are merged by maximum, so an edge in just one of them is enough to mark a
// pixel.
void RefBNDetectColorTransparency(const void* p1, const void* p2, const void* p3, void* dst, int32_t rows,
                                  int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes) {
  const void* planes[3] = {p1, p2, p3};
  Detect<uint8_t>(planes, 3, dst, rows, columns, srcRowBytes, dstRowBytes);
}
void RefBNDetectColorTransparencyDeep(const void* p1, const void* p2, const void* p3, void* dst, int32_t rows,
                                      int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes) {
  const void* planes[3] = {p1, p2, p3};
  Detect<uint16_t>(planes, 3, dst, rows, columns, srcRowBytes, dstRowBytes);
}

// Stretches alpha so that low maps to 0 and high to 255, in place, wherever the mask is below 128.
// If low is not below high nothing is changed, which also keeps the divisor positive.
void RefBNApplyDetectedTransparency(const void* mask, void* alpha, int32_t rows, int32_t columns,
                                    int32_t maskRowBytes, int32_t alphaRowBytes, int32_t low, int32_t high) {
  if (!(low < high) || rows < 1 || columns < 1) return;
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* m = Row(static_cast<const uint8_t*>(mask), r, maskRowBytes);
    uint8_t* a = Row(static_cast<uint8_t*>(alpha), r, alphaRowBytes);
    for (int32_t c = 0; c < columns; ++c) {
      if (m[c] >= 128) continue;
      const int32_t v = a[c];
      // With low 50 and high 200, an alpha of 125 is rescaled as 75 out of 150, while 50 and below
      // become 0 and 200 and above become 255.
      a[c] = v >= high ? 255 : v <= low ? 0 : uint8_t(DivEntry(v - low, high - low));
    }
  }
}

void RefBNDecontaminateGray(void* const* planes, const void* alpha, const void* background, int32_t rows,
                            int32_t columns, int32_t planeRowBytes, int32_t alphaRowBytes) {
  Decontaminate<uint8_t>(planes, 1, alpha, background, rows, columns, planeRowBytes, alphaRowBytes);
}
void RefBNDecontaminateRGB(void* const* planes, const void* alpha, const void* background, int32_t rows,
                           int32_t columns, int32_t planeRowBytes, int32_t alphaRowBytes) {
  Decontaminate<uint8_t>(planes, 3, alpha, background, rows, columns, planeRowBytes, alphaRowBytes);
}
void RefBNDecontaminateLab(void* const* planes, const void* alpha, const void* background, int32_t rows,
                           int32_t columns, int32_t planeRowBytes, int32_t alphaRowBytes) {
  Decontaminate<uint8_t>(planes, 3, alpha, background, rows, columns, planeRowBytes, alphaRowBytes);
}
// Unlike matching, this treats K as an independent fourth plane, so planes and background both
// need four entries.
void RefBNDecontaminateCMYK(void* const* planes, const void* alpha, const void* background, int32_t rows,
                            int32_t columns, int32_t planeRowBytes, int32_t alphaRowBytes) {
  Decontaminate<uint8_t>(planes, 4, alpha, background, rows, columns, planeRowBytes, alphaRowBytes);
}
// In the deep variants planes, alpha and background are all 16-bit, with 32768 as full alpha.
void RefBNDecontaminateGrayDeep(void* const* planes, const void* alpha, const void* background, int32_t rows,
                                int32_t columns, int32_t planeRowBytes, int32_t alphaRowBytes) {
  Decontaminate<uint16_t>(planes, 1, alpha, background, rows, columns, planeRowBytes, alphaRowBytes);
}
void RefBNDecontaminateRGBDeep(void* const* planes, const void* alpha, const void* background, int32_t rows,
                               int32_t columns, int32_t planeRowBytes, int32_t alphaRowBytes) {
  Decontaminate<uint16_t>(planes, 3, alpha, background, rows, columns, planeRowBytes, alphaRowBytes);
}
void RefBNDecontaminateLabDeep(void* const* planes, const void* alpha, const void* background, int32_t rows,
                               int32_t columns, int32_t planeRowBytes, int32_t alphaRowBytes) {
  Decontaminate<uint16_t>(planes, 3, alpha, background, rows, columns, planeRowBytes, alphaRowBytes);
}
void RefBNDecontaminateCMYKDeep(void* const* planes, const void* alpha, const void* background, int32_t rows,
                                int32_t columns, int32_t planeRowBytes, int32_t alphaRowBytes) {
  Decontaminate<uint16_t>(planes, 4, alpha, background, rows, columns, planeRowBytes, alphaRowBytes);
}

}  // extern "C"
