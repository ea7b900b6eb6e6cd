// MaskKernels.cpp - crossing, clearing, reverting, combining and weighting coverage masks.
#include "formats/kernels/blend/BNBlend.h"

#include "formats/kernels/core/BNCore.h"
#include "formats/kernels/core/BNUnaligned.h"

using namespace BNKernels;

namespace {

// Rewrites coverage masks pixel by pixel in three sample forms: 8-bit with 255 as full, 16-bit
// with 32768 as full, and float with 1 as full. The cross and clear kernels pass a per-pixel
// lambda to Pair, the revert kernels pass one to Triple, and the integer combine kernels go
// through Combine to a loop chosen by their flags. Float combine and the stepped kernel carry
// their own loops. Most kernels overwrite their inputs, so a lambda must take what it needs from a
// sample before storing to it. The kernels whose names start with C run the core's wait slot
// before touching pixels; the RefBN ones do not.
void MaskKernelsWait() { BNSlot<void (*)(void)>(BNCore, kBNWaitFinished)(); }

// Walks two planes of one element type together: op(a, b) may rewrite both.
// Row bytes are in bytes; 16-bit and float planes use them with the low bits
// cleared.
template <typename T, typename Op>
void Pair(void* first, void* second, int32_t rows, int32_t columns, int32_t firstRowBytes, int32_t secondRowBytes,
          Op op) {
  // Leaves before any row address is formed, so an empty rectangle touches neither plane.
  if (rows < 1 || columns < 1) return;
  // A plane may start at an address that is not a multiple of the sample size, and its memory may
  // really hold another type. The two attributes tell the compiler to assume neither alignment nor
  // strict aliasing.
  typedef T E __attribute__((aligned(1), may_alias));
  // The mask is 0 for bytes, 1 for 16-bit samples and 3 for floats. A float row distance of 103
  // bytes is thus used as 100, while byte planes keep theirs unchanged.
  const int32_t clear = int32_t(sizeof(T)) - 1;
  E* a = static_cast<E*>(first);
  E* b = static_cast<E*>(second);
  for (int32_t r = 0; r < rows; ++r) {
    E* ar = Row(a, r, firstRowBytes & ~clear);
    E* br = Row(b, r, secondRowBytes & ~clear);
    for (int32_t c = 0; c < columns; ++c) op(ar[c], br[c]);
  }
}

// Three planes: op(x, y, z) may rewrite any of them.
template <typename T, typename Op>
void Triple(const void* first, void* second, void* third, int32_t rows, int32_t columns, int32_t firstRowBytes,
            int32_t secondRowBytes, int32_t thirdRowBytes, Op op) {
  // Same empty-rectangle rule as Pair. The first plane is read through a const pointer, so op can
  // change the second and third planes but not the first.
  if (rows < 1 || columns < 1) return;
  typedef T E __attribute__((aligned(1), may_alias));
  const int32_t clear = int32_t(sizeof(T)) - 1;
  const E* x = static_cast<const E*>(first);
  E* y = static_cast<E*>(second);
  E* z = static_cast<E*>(third);
  for (int32_t r = 0; r < rows; ++r) {
    const E* xr = Row(x, r, firstRowBytes & ~clear);
    E* yr = Row(y, r, secondRowBytes & ~clear);
    E* zr = Row(z, r, thirdRowBytes & ~clear);
    for (int32_t c = 0; c < columns; ++c) op(xr[c], yr[c], zr[c]);
  }
}

// Share n of the whole u, 16-bit: 0, div16 below the whole, else full.
inline int32_t Share16(int32_t n, int32_t u) { return n == 0 ? 0 : n < u ? div16(n, u) : 32768; }
// NaN fails both comparisons and comes back unchanged; infinities are brought to 0 or 1.
inline float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// Combine masks: the flags pick one of eight loops, so they cost nothing per pixel.
template <typename T, typename Mul, T kFull, bool kInvA, bool kInvB, bool kInvOut>
void CombineLoop(const void* a, const void* b, void* out, int32_t rows, int32_t columns, int32_t aRowBytes,
                 int32_t bRowBytes, int32_t outRowBytes, Mul mul) {
  // Both samples of a pixel are read before the output is stored, so out may be the same plane as
  // a or b when the layouts match.
  typedef T E __attribute__((aligned(1), may_alias));
  const int32_t clear = int32_t(sizeof(T)) - 1;
  for (int32_t r = 0; r < rows; ++r) {
    const E* ar = Row(static_cast<const E*>(a), r, aRowBytes & ~clear);
    const E* br = Row(static_cast<const E*>(b), r, bRowBytes & ~clear);
    E* orow = Row(static_cast<E*>(out), r, outRowBytes & ~clear);
    for (int32_t c = 0; c < columns; ++c) {
      // The subtraction is done in int and cast back to T. It stays in range as long as samples do
      // not exceed kFull, such as 32768 for 16-bit data.
      const T x = kInvA ? T(kFull - ar[c]) : ar[c];
      const T y = kInvB ? T(kFull - br[c]) : br[c];
      const T p = mul(x, y);
      orow[c] = kInvOut ? T(kFull - p) : p;
    }
  }
}

// Turns the three run-time flags into template arguments. kFull is the integer value of full
// coverage and must match the scale that mul works on.
template <typename T, T kFull, typename Mul>
void Combine(const void* a, const void* b, void* out, int32_t rows, int32_t columns, int32_t aRowBytes,
             int32_t bRowBytes, int32_t outRowBytes, int32_t invA, int32_t invB, int32_t invOut, Mul mul) {
  // The wait comes before the size test, so it also runs for an empty rectangle.
  MaskKernelsWait();
  if (rows < 1 || columns < 1) return;
  // Only the low byte of a flag counts: 1 is on, while 256 is off. With invA and invOut on and
  // invB off, the index is 4 + 1 = 5, which selects the true, false, true loop.
  const int which = (uint8_t(invA) ? 4 : 0) | (uint8_t(invB) ? 2 : 0) | (uint8_t(invOut) ? 1 : 0);
// Template arguments must be compile-time constants, so the flags cannot be passed on directly and
// each combination is spelled out as a case.
#define KB_COMBINE(A, B, O) \
  CombineLoop<T, Mul, kFull, A, B, O>(a, b, out, rows, columns, aRowBytes, bRowBytes, outRowBytes, mul)
  switch (which) {
    case 0: KB_COMBINE(false, false, false); break;
    case 1: KB_COMBINE(false, false, true); break;
    case 2: KB_COMBINE(false, true, false); break;
    case 3: KB_COMBINE(false, true, true); break;
    case 4: KB_COMBINE(true, false, false); break;
    case 5: KB_COMBINE(true, false, true); break;
    case 6: KB_COMBINE(true, true, false); break;
    // The index has three bits, so default stands for 7 alone, with all three inversions on.
    default: KB_COMBINE(true, true, true); break;
  }
#undef KB_COMBINE
}

}  // namespace

extern "C" {

// Cross masks: the second plane becomes the union, the first its share of it.

void RefBNCrossMasks(void* a, void* b, int32_t rows, int32_t columns, int32_t aRowBytes, int32_t bRowBytes) {
  Pair<uint8_t>(a, b, rows, columns, aRowBytes, bRowBytes, [](uint8_t& x, uint8_t& y) {
    // The union is the sum less the overlap. For x 85 and y 51 the overlap is 85 * 51 / 255 = 17,
    // so u is 119.
    const int32_t u = x + y - mul8(x, y);
    y = uint8_t(u);
    // The table takes the part first and the whole second. With x 85 and u 119 the share is about
    // 182 of 255. x is still the old value here because only y has been stored so far.
    x = pDivTable[x][u];
  });
}

void RefBNCrossMasksDeep(void* a, void* b, int32_t rows, int32_t columns, int32_t aRowBytes, int32_t bRowBytes) {
  Pair<uint16_t>(a, b, rows, columns, aRowBytes, bRowBytes, [](uint16_t& x, uint16_t& y) {
    // Half coverage in both planes, 16384 each, overlaps by 8192 and gives a union of 24576.
    // Share16 then yields two thirds of 32768, about 21845, and returns 0 without dividing when x
    // is 0.
    const int32_t u = y + x - mul16(y, x);
    y = uint16_t(u);
    x = uint16_t(Share16(x, u));
  });
}

void RefBNCrossMasks32(void* a, void* b, int32_t rows, int32_t columns, int32_t aRowBytes, int32_t bRowBytes) {
  Pair<float>(a, b, rows, columns, aRowBytes, bRowBytes, [](float& x, float& y) {
    const float u = y + x - y * x;
    y = u;
    // The first test keeps an empty pixel from dividing 0 by 0. The second gives a full share
    // without dividing when y added nothing, since u then equals x.
    x = x <= 0.0f ? 0.0f : u <= x ? 1.0f : Clamp01(x / u);
  });
}

// Clear masks: the first plane erases the second, then records whether the
// second was erased completely.

void RefBNClearMasks(void* a, void* b, int32_t rows, int32_t columns, int32_t aRowBytes, int32_t bRowBytes) {
  Pair<uint8_t>(a, b, rows, columns, aRowBytes, bRowBytes, [](uint8_t& x, uint8_t& y) {
    // A full eraser keeps its 255 even if y was already 0. That differs from a partial eraser,
    // which drops to 0 when it finds nothing to erase.
    if (x == 255) {
      y = 0;
    } else if (x != 0) {
      if (y == 0) {
        x = 0;
      } else {
        // y has to be updated first, because the next line tests what is left. For x 204 and y 85
        // the rest is 51 * 85 / 255 = 17, so x becomes 0; if the rest rounds to 0, x becomes 255.
        y = uint8_t(mul8(255 - x, y));
        x = y == 0 ? 255 : 0;
      }
    }
  });
}

void RefBNClearMasksDeep(void* a, void* b, int32_t rows, int32_t columns, int32_t aRowBytes, int32_t bRowBytes) {
  Pair<uint16_t>(a, b, rows, columns, aRowBytes, bRowBytes, [](uint16_t& x, uint16_t& y) {
    if (x == 32768) {
      y = 0;
    } else if (x != 0) {
      if (y == 0) {
        x = 0;
      } else {
        // Same steps on the 32768 scale: x 16384 against y 20000 leaves 10000, so x is recorded as
        // 0.
        y = uint16_t(mul16(y, 32768 - x));
        x = y == 0 ? 32768 : 0;
      }
    }
  });
}

void RefBNClearMasks32(void* a, void* b, int32_t rows, int32_t columns, int32_t aRowBytes, int32_t bRowBytes) {
  Pair<float>(a, b, rows, columns, aRowBytes, bRowBytes, [](float& x, float& y) {
    // Values above 1 count as full and are not pulled back to 1. Zero, negative and NaN values of
    // x match neither branch and leave both planes as they are.
    if (x >= 1.0f) {
      y = 0.0f;
    } else if (x > 0.0f) {
      if (y <= 0.0f) {
        x = 0.0f;
      } else {
        // Both factors are above 0 here, so the product reaches 0 only by underflow. A partial
        // float eraser therefore nearly always ends as 0.
        y = (1.0f - x) * y;
        x = y <= 0.0f ? 1.0f : 0.0f;
      }
    }
  });
}

// Revert masks: the destination moves towards the source by the weight, and
// the weight becomes the source's share of the new destination.

void CRevertMasks(const void* src, void* dst, void* weight, int32_t rows, int32_t columns, int32_t srcRowBytes,
                  int32_t dstRowBytes, int32_t weightRowBytes) {
  MaskKernelsWait();
  Triple<uint8_t>(src, dst, weight, rows, columns, srcRowBytes, dstRowBytes, weightRowBytes,
                  [](uint8_t s, uint8_t& d, uint8_t& w) {
                    if (w == 0) return;
                    // At full weight the source is copied and the weight stays 255, even where the
                    // source is 0.
                    if (w == 255) {
                      d = s;
                      return;
                    }
                    // f is the source's part of the result. f is at most w and the other term at
                    // most 255 - w, so u fits a byte and can index the table. With w 51, s 85 and
                    // d 170, f is 17, u is 17 + 136 = 153, and the new weight is about 28.
                    const int32_t f = mul8(w, s);
                    const int32_t u = f + mul8(255 - w, d);
                    d = uint8_t(u);
                    w = pDivTable[f][u];
                  });
}

void CRevertMasksDeep(const void* src, void* dst, void* weight, int32_t rows, int32_t columns, int32_t srcRowBytes,
                      int32_t dstRowBytes, int32_t weightRowBytes) {
  MaskKernelsWait();
  Triple<uint16_t>(src, dst, weight, rows, columns, srcRowBytes, dstRowBytes, weightRowBytes,
                   [](uint16_t s, uint16_t& d, uint16_t& w) {
                     if (w == 0) return;
                     if (w == 32768) {
                       d = s;
                       return;
                     }
                     // With w 8192, s 16384 and d 32768, f is 4096 and u is 4096 + 24576 = 28672,
                     // so the weight becomes about a seventh of full, 4681.
                     const int32_t f = mul16(w, s);
                     const int32_t u = f + mul16(32768 - w, d);
                     d = uint16_t(u);
                     w = uint16_t(Share16(f, u));
                   });
}

void CRevertMasks32(const void* src, void* dst, void* weight, int32_t rows, int32_t columns, int32_t srcRowBytes,
                    int32_t dstRowBytes, int32_t weightRowBytes) {
  MaskKernelsWait();
  Triple<float>(src, dst, weight, rows, columns, srcRowBytes, dstRowBytes, weightRowBytes,
                [](float s, float& d, float& w) {
                  if (w == 0.0f) return;
                  if (w >= 1.0f) {
                    d = s;
                    return;
                  }
                  const float f = w * s;
                  const float u = (1.0f - w) * d + f;
                  d = u;
                  // No source part gives weight 0, and a source part that makes up the whole
                  // result gives 1. Both are settled before the division, so u is above 0 when it
                  // is used as divisor.
                  w = f <= 0.0f ? 0.0f : f >= u ? 1.0f : Clamp01(f / u);
                });
}

// Cross masks behind: the second plane becomes the union, the first the
// share that it adds to what the second already covered.

void CCrossMasksBehind(void* a, void* b, int32_t rows, int32_t columns, int32_t aRowBytes, int32_t bRowBytes) {
  MaskKernelsWait();
  Pair<uint8_t>(a, b, rows, columns, aRowBytes, bRowBytes, [](uint8_t& x, uint8_t& y) {
    const int32_t u = x + y - mul8(x, y);
    // The old y is needed for the added part, so x is stored before y. For x 85 and y 51 the union
    // is 119 and x adds 68, a share of about 146.
    x = pDivTable[u - y][u];
    y = uint8_t(u);
  });
}

void CCrossMasksBehindDeep(void* a, void* b, int32_t rows, int32_t columns, int32_t aRowBytes,
                           int32_t bRowBytes) {
  MaskKernelsWait();
  Pair<uint16_t>(a, b, rows, columns, aRowBytes, bRowBytes, [](uint16_t& x, uint16_t& y) {
    const int32_t e = mul16(y, x);
    const int32_t u = y + x - e;
    // x equals the overlap when x is 0 or y already covers everything, so it adds nothing. This
    // test also catches the case where both are 0, ahead of the division. If y is 0, the added
    // part equals u and the share is full.
    x = x == e ? 0 : uint16_t(u - y < u ? div16(u - y, u) : 32768);
    y = uint16_t(u);
  });
}

void CCrossMasksBehind32(void* a, void* b, int32_t rows, int32_t columns, int32_t aRowBytes, int32_t bRowBytes) {
  MaskKernelsWait();
  Pair<float>(a, b, rows, columns, aRowBytes, bRowBytes, [](float& x, float& y) {
    const float u = x + y - x * y;
    // Rounding can leave this slightly off zero, so the next line treats zero and below as no
    // share and limits the quotient to 0..1.
    const float added = u - y;
    x = added <= 0.0f ? 0.0f : u <= added ? 1.0f : Clamp01(added / u);
    y = u;
  });
}

// Combine masks: the product of the two masks, each inverted as flagged, and
// the product inverted when the output flag is set.

void CCombineMasks(const void* a, const void* b, void* out, int32_t rows, int32_t columns, int32_t aRowBytes,
                   int32_t bRowBytes, int32_t outRowBytes, int32_t invertA, int32_t invertB, int32_t invertOut) {
  Combine<uint8_t, 255>(a, b, out, rows, columns, aRowBytes, bRowBytes, outRowBytes, invertA, invertB, invertOut,
                        [](uint8_t x, uint8_t y) { return uint8_t(mul8(x, y)); });
}

void CCombineMasksDeep(const void* a, const void* b, void* out, int32_t rows, int32_t columns, int32_t aRowBytes,
                       int32_t bRowBytes, int32_t outRowBytes, int32_t invertA, int32_t invertB,
                       int32_t invertOut) {
  Combine<uint16_t, 32768>(a, b, out, rows, columns, aRowBytes, bRowBytes, outRowBytes, invertA, invertB,
                           invertOut, [](uint16_t x, uint16_t y) { return uint16_t(mul16(x, y)); });
}

void CCombineMasksFloat(const void* a, const void* b, void* out, int32_t rows, int32_t columns, int32_t aRowBytes,
                        int32_t bRowBytes, int32_t outRowBytes, int32_t invertA, int32_t invertB,
                        int32_t invertOut) {
  // Float samples are clamped before they are inverted, so the flags see 0..1.
  MaskKernelsWait();
  if (rows < 1 || columns < 1) return;
  // As in Combine, just the low byte of each flag is looked at.
  const bool ia = uint8_t(invertA) != 0, ib = uint8_t(invertB) != 0, io = uint8_t(invertOut) != 0;
  for (int32_t r = 0; r < rows; ++r) {
    const F32* ar = Row(static_cast<const F32*>(a), r, aRowBytes & ~3);
    const F32* br = Row(static_cast<const F32*>(b), r, bRowBytes & ~3);
    F32* orow = Row(static_cast<F32*>(out), r, outRowBytes & ~3);
    for (int32_t c = 0; c < columns; ++c) {
      // A sample of 1.5 counts as 1 and one of -0.2 as 0, which keeps the product and its inverse
      // within 0..1.
      float x = Clamp01(ar[c]), y = Clamp01(br[c]);
      if (ia) x = 1.0f - x;
      if (ib) y = 1.0f - y;
      const float p = x * y;
      orow[c] = io ? 1.0f - p : p;
    }
  }
}

// Multiplies destination bytes by the source mask, or by its inverse, in place. Steps are in
// bytes, so one channel of interleaved pixels can act as the mask: a step of 4 visits one byte in
// four and leaves the three between untouched.
void CStepBlendMask(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                    int32_t dstRowBytes, int32_t srcStep, int32_t dstStep, int32_t invert) {
  MaskKernelsWait();
  if (rows < 1 || columns < 1) return;
  const bool inv = uint8_t(invert) != 0;
  for (int32_t r = 0; r < rows; ++r) {
    // Row starts are worked out afresh from r, so the steps taken within a row do not carry over
    // to the next one.
    const uint8_t* s = Row(static_cast<const uint8_t*>(src), r, srcRowBytes);
    uint8_t* d = Row(static_cast<uint8_t*>(dst), r, dstRowBytes);
    for (int32_t c = 0; c < columns; ++c, s += srcStep, d += dstStep) *d = uint8_t(mul8(*d, inv ? 255 - *s : *s));
  }
}

}  // extern "C"
