// LayerClassicKernels.cpp - the layer blend-mode kernels of the classic separable modes: multiply, screen,
// overlay, hard and soft light, difference, exclusion, darken, lighten and threshold.
#include "formats/kernels/blend/LayerFrame.h"

#include <math.h>

using namespace BNKernels;

namespace {

// ---- Per-pixel results ---------------------------------------------------------------

inline int32_t Multiply8(int32_t d, int32_t s, int32_t a) { return d - mul8(mul8(255 - s, d), a); }
// Removes the share of d that the product takes away, d - d*s, scaled by the 8-bit coverage a.
// Samples run 0..32768, so the product never exceeds d and the unsigned cast stays valid; a sample
// above 32768 would wrap it. With d 32768, s 16384, a 128: 16384 * 128 + 127 over 255 is 8224,
// leaving 24544.
inline int32_t Multiply16M8(int32_t d, int32_t s, int32_t a) {
  return d - int32_t((uint32_t(d - mul16(d, s)) * uint32_t(a) + 127u) / 255u);
}
inline int32_t Multiply16M16(int32_t d, int32_t s, int32_t a) { return mix16(d, mul16(d, s), a); }

inline int32_t ClassicScreen8(int32_t d, int32_t s, int32_t a) { return d + mul8(mul8(s, 255 - d), a); }
// The mirror of Multiply16M8: s - d*s is what screening adds to d, and it is non-negative as long
// as d is at most 32768.
inline int32_t Screen16M8(int32_t d, int32_t s, int32_t a) {
  return d + int32_t((uint32_t(s - mul16(d, s)) * uint32_t(a) + 127u) / 255u);
}
inline int32_t Screen16M16(int32_t d, int32_t s, int32_t a) { return mix16(d, d + s - mul16(d, s), a); }

// Dark destinations multiply by 2d and light ones screen, so d picks the branch, not s. The second
// line splits on the direction of the move so that mul8 gets a non-negative difference. With d
// 200, s 255, a 255: r is 255 - 0, and d rises by 55 to 255.
inline int32_t ClassicOverlay8(int32_t d, int32_t s, int32_t a) {
  const int32_t r = d < 128 ? mul8(s, 2 * d) : 255 - mul8(255 - s, 510 - 2 * d);
  return r < d ? d - mul8(a, d - r) : d + mul8(a, r - d);
}
// The full-coverage result; callers mix it with d. A source of 16384 is neutral in both branches:
// for d 24576 the second gives 32768 - mul16(16384, 16384), which is 24576 again.
inline int32_t Overlay16(int32_t d, int32_t s) {
  return d < 16384 ? mul16(s, 2 * d) : 32768 - mul16(32768 - s, 2 * (32768 - d));
}

// Written as a signed move from d, so that coverage scales only the move. At s 128 the factor 2s -
// 256 is 0 and d stays. With s 64, d 200, a 255 the factor is 127 and d drops by about 100, the
// same as multiplying by 2s.
inline int32_t ClassicHardLight8(int32_t d, int32_t s, int32_t a) {
  return s < 128 ? d - mul8(a, mul8(255 - 2 * s, d)) : d + mul8(a, mul8(2 * s - 256, 255 - d));
}
// Multiplies by 2s up to the midpoint, then screens with 2s - 32768. Both formulas give d at s
// 16384, so the switch leaves no step. With s 24576 and d 16384, r is 16384 and the result 32768 -
// 8192 = 24576.
inline int32_t HardLight16(int32_t d, int32_t s) {
  if (s <= 16384) return mul16(2 * s, d);
  const int32_t r = 2 * s - 32768;
  return d + r - mul16(d, r);
}

// The tables hold, for each d, the largest move down or up; the source's distance from 128 sets
// how much of it applies, and coverage scales that. At s 128 the move is 0, which is why
// CBlend8SoftLight skips that constant.
inline int32_t SoftLight8(int32_t d, int32_t s, int32_t a) {
  return s < 128 ? d - mul8(a, mul8(255 - 2 * s, BurnMidtonesDeltas[d]))
                 : d + mul8(a, mul8(2 * s - 256, DodgeMidtonesDeltas[d]));
}
/// The signed move of the 16-bit soft light at full coverage.
inline int32_t SoftLightMove16(int32_t d, int32_t s) {
  // A light source moves d towards a curve c: a square root above a quarter, a cubic below it.
  // Both give 0.5 at h 0.25, so they join without a jump. With d 8192 and s 32768, c - h is 0.25,
  // the move is 8192 and d becomes 16384.
  if (s > 16384) {
    const double h = d * (1.0 / 32768.0);
    const double c = d > 8192 ? sqrt(h) : ((16.0 * h - 12.0) * h + 4.0) * h;
    const int32_t m = int32_t((c - h) * 32768.0 + 0.5);
    return mul16(2 * s - 32768, m);
  }
  // A dark source lowers d by d * (1 - d), weighted by how far s lies below the midpoint. The move
  // is 0 at both ends of d and at s 16384, so the two branches meet there.
  return -mul16(mul16(d, 32768 - d), 32768 - 2 * s);
}

inline int32_t Abs(int32_t x) { return x < 0 ? -x : x; }

/// Exclusion's signed step (s - p) - p.
inline int32_t ExclusionStep(int32_t s, int32_t p) { return (s - p) - p; }

/// The 16-bit and float threshold members without a mask: a copy or fill
/// when the opacity reaches half, else nothing.
bool ThresholdWithoutMask(const LayerBlendParams* p) {
  // False means a mask exists and the caller must run its loop. True means the work is finished,
  // including the case of an opacity below 128 where nothing is written. Callers test Rejected
  // first.
  if (p->mask != nullptr) return false;
  if (OpacityOf(p) >= 128) {
    if (p->src)
      Move16(p);
    else
      Fill16(p, Constant16(p));
  }
  return true;
}

}  // namespace

extern "C" {

// ---- 8-bit general loops -------------------------------------------------------------

void CStandardBlend8Multiply(const LayerBlendParams* p) { Loop8(p, &Multiply8); }
void CStandardBlend8Screen(const LayerBlendParams* p) { Loop8(p, &ClassicScreen8); }
void CStandardBlend8Overlay(const LayerBlendParams* p) { Loop8(p, &ClassicOverlay8); }
void CStandardBlend8HardLight(const LayerBlendParams* p) { Loop8(p, &ClassicHardLight8); }
void CStandardBlend8SoftLight(const LayerBlendParams* p) { Loop8(p, &SoftLight8); }
void CStandardBlend8Difference(const LayerBlendParams* p) {
  // Coverage scales the source before the subtraction, unlike the deeper kernels, which take the
  // full difference and then mix. With d 100, s 200, a 128 this gives |100 - 100| = 0, while
  // mixing d with |200 - 100| would leave 100. The two orders can't be swapped without changing
  // pixels.
  Loop8(p, [](int32_t d, int32_t s, int32_t a) { return Abs(d - mul8(a, s)); });
}
void CStandardBlend8Darken(const LayerBlendParams* p) {
  Loop8(p, [](int32_t d, int32_t s, int32_t a) { return s < d ? d - mul8(a, d - s) : d; });
}
void CStandardBlend8Lighten(const LayerBlendParams* p) {
  Loop8(p, [](int32_t d, int32_t s, int32_t a) { return s > d ? d + mul8(a, s - d) : d; });
}
void CStandardBlend8Threshold(const LayerBlendParams* p) {
  Loop8(p, [](int32_t d, int32_t s, int32_t a) { return a >= 128 ? s : d; });
}

// There is no separate general-loop entry for this mode, so the function makes the entry checks
// itself before running Loop8. A constant of 0 makes the step 0 and leaves d as it is.
void CBlend8Exclusion(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  if (p->src == nullptr && Constant8(p) == 0) return;
  Loop8(p, [](int32_t d, int32_t s, int32_t a) { return blend8(d, d + ExclusionStep(s, mul8(s, d)), a); });
}

// ---- 8-bit dispatchers -----------------------------------------------------------------

void CBlend8Multiply(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  const int32_t o = OpacityOf(p);
  int32_t f = 0;
  if (p->src == nullptr) {
    const int32_t c = Constant8(p);
    // Folds constant and opacity into one factor, 255 - o * (255 - c) / 255, so that a plain
    // multiply by f does the whole job. With c 0 and o 128, f is 127. An f of 255 changes nothing;
    // an f of 0 clears the plane, but only without a mask, since a mask may protect pixels.
    f = c + (255 - o) - mul8(c, 255 - o);
    if (f == 255) return;
    if (f == 0 && p->mask == nullptr) {
      Fill8(p, 0);
      return;
    }
  }
  if (PlainLayout(p, 1)) {
    // As the cases are used here, 4 stands for a source plane, 2 for a mask and 1 for an opacity
    // below 255. Cases 0 to 3 can ignore the opacity bit because f already contains it. Case 7,
    // source with mask and partial opacity, has no special kernel and falls through to the general
    // loop.
    switch (CaseOf(p)) {
      case 0:
      case 1:
        Call<decltype(&RefBNAdjustOpacity)>(BNBlend, kBNAdjustOpacity, p->dst, p->rows, p->columns,
                                            p->dstRowBytes, f);
        return;
      case 2:
      case 3:
        CallConst<int32_t>(kBNMultiplyBlend2, f, p);
        return;
      case 4:
        CallRect(kBNMultiplyRect, p);
        return;
      case 5:
        CallMerge(kBNMergeMultiply, p);
        return;
      case 6:
        CallMasked(kBNMultiplyBlend, p);
        return;
      default:
        break;
    }
  }
  CallLayer(kBNStandardBlend8Multiply, p);
}

void CBlend8Screen(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  int32_t f = 0;
  if (p->src == nullptr) {
    // Screen's move is s * (255 - d) * a, so constant and opacity merge by a simple product: c 200
    // at o 128 acts like a constant of 100 at full opacity. Cases 2 and 3 below therefore pass f
    // instead of the constant.
    f = mul8(Constant8(p), OpacityOf(p));
    if (f == 0) return;
    if (f == 255 && p->mask == nullptr) {
      Fill8(p, 255);
      return;
    }
  }
  if (PlainLayout(p, 1)) {
    switch (CaseOf(p)) {
      case 2:
      case 3:
        CallConst<int32_t>(kBNScreenBlend2, f, p);
        return;
      case 4:
        CallRect(kBNScreenRect, p);
        return;
      case 5:
        CallMerge(kBNMergeScreen, p);
        return;
      case 6:
        CallMasked(kBNScreenBlend, p);
        return;
      default:
        break;
    }
  }
  CallLayer(kBNStandardBlend8Screen, p);
}

void CBlend8Overlay(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  if (p->src == nullptr && Constant8(p) == 128) return;
  if (PlainLayout(p, 1)) {
    switch (CaseOf(p)) {
      // Only case 2 is taken, not 3: the raw constant is passed and the opacity is not, so this
      // call is right only at full opacity.
      case 2:
        CallConst<int32_t>(kBNOverlayBlend2, Constant8(p), p);
        return;
      case 4:
        CallRect(kBNOverlayBlend3, p);
        return;
      case 5:
        CallMerge(kBNMergeOverlay, p);
        return;
      case 6:
        CallMasked(kBNOverlayBlend, p);
        return;
      default:
        break;
    }
  }
  CallLayer(kBNStandardBlend8Overlay, p);
}

void CBlend8HardLight(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  if (p->src == nullptr) {
    // A constant source: multiply by 2c, or screen with 2c - 256.
    const int32_t c = Constant8(p);
    // The copy keeps the caller's block unchanged. The call goes to the dispatcher's slot, not the
    // general loop, so multiply and screen apply their own constant shortcuts.
    LayerBlendParams copy = *p;
    // For c from 128 up, 2c is 256..510 and keeping the low byte subtracts the 256. So c 192
    // screens with 128, and c 128 screens with 0, which returns at once.
    copy.srcConstant = uint32_t((2 * c) & 255);
    CallLayer(c >= 128 ? kBNBlend8Screen : kBNBlend8Multiply, &copy);
    return;
  }
  if (PlainLayout(p, 1)) {
    const bool full = OpacityOf(p) == 255;
    if (p->mask == nullptr && !full) {
      CallMerge(kBNMergeHardLight, p);
      return;
    }
    if (p->mask != nullptr && full) {
      CallMasked(kBNHardLightBlend, p);
      return;
    }
    if (p->mask == nullptr && full) {
      CallRect(kBNHardLightBlend3, p);
      return;
    }
  }
  CallLayer(kBNStandardBlend8HardLight, p);
}

void CBlend8SoftLight(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  if (p->src == nullptr && Constant8(p) == 128) return;
  if (PlainLayout(p, 1)) {
    switch (CaseOf(p)) {
      case 2:
        // The constant travels as int16_t here and in darken and lighten, but as int32_t in
        // multiply, screen, overlay and threshold. The template argument has to fit the kernel in
        // the slot.
        CallConst<int16_t>(kBNSoftLightBlend2, int16_t(Constant8(p)), p);
        return;
      case 4:
        CallRect(kBNSoftLightBlend3, p);
        return;
      case 5:
        CallMerge(kBNMergeSoftLight, p);
        return;
      case 6:
        CallMasked(kBNSoftLightBlend, p);
        return;
      default:
        break;
    }
  }
  CallLayer(kBNStandardBlend8SoftLight, p);
}

void CBlend8Difference(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  // This mode subtracts the source already scaled by coverage, so a product that rounds to 0
  // leaves every d unchanged.
  if (p->src == nullptr && mul8(Constant8(p), OpacityOf(p)) == 0) return;
  if (PlainLayout(p, 1) && CaseOf(p) == 4) {
    CallRect(kBNDifferenceRect, p);
    return;
  }
  CallLayer(kBNStandardBlend8Difference, p);
}

void CBlend8Darken(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  if (p->src == nullptr) {
    if (Constant8(p) == 255) return;
    // The fill needs all three conditions: a mask or a partial opacity would keep part of the old
    // destination.
    if (Constant8(p) == 0 && p->mask == nullptr && OpacityOf(p) == 255) {
      Fill8(p, 0);
      return;
    }
  }
  if (PlainLayout(p, 1)) {
    switch (CaseOf(p)) {
      case 2:
        CallConst<int16_t>(kBNDarkenOnly2, int16_t(Constant8(p)), p);
        return;
      case 4:
        CallRect(kBNMinimumRect, p);
        return;
      case 6:
        CallMasked(kBNDarkenOnly, p);
        return;
      default:
        break;
    }
  }
  CallLayer(kBNStandardBlend8Darken, p);
}

void CBlend8Lighten(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  if (p->src == nullptr) {
    if (Constant8(p) == 0) return;
    if (Constant8(p) == 255 && p->mask == nullptr && OpacityOf(p) == 255) {
      Fill8(p, 255);
      return;
    }
  }
  if (PlainLayout(p, 1)) {
    switch (CaseOf(p)) {
      case 2:
        CallConst<int16_t>(kBNLightenOnly2, int16_t(Constant8(p)), p);
        return;
      case 4:
        CallRect(kBNMaximumRect, p);
        return;
      case 6:
        CallMasked(kBNLightenOnly, p);
        return;
      default:
        break;
    }
  }
  CallLayer(kBNStandardBlend8Lighten, p);
}

void CBlend8Threshold(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  // Without a mask the coverage is the same for the whole plane, so the choice between s and d is
  // made once: nothing below 128, a full copy or fill from 128 up.
  if (p->mask == nullptr) {
    if (OpacityOf(p) < 128) return;
    if (p->src)
      Move8(p);
    else
      Fill8(p, Constant8(p));
    return;
  }
  if (PlainLayout(p, 1)) {
    switch (CaseOf(p)) {
      case 2:
        CallConst<int32_t>(kBNThresholdBlend2, Constant8(p), p);
        return;
      case 6:
        CallMasked(kBNThresholdBlend, p);
        return;
      default:
        break;
    }
  }
  CallLayer(kBNStandardBlend8Threshold, p);
}

// ---- 16-bit data, 8-bit mask ---------------------------------------------------------------

void CBlend16M8Multiply(const LayerBlendParams* p) {
  if (!Rejected(p)) Loop16M8(p, &Multiply16M8);
}
void CBlend16M8Screen(const LayerBlendParams* p) {
  if (!Rejected(p)) Loop16M8(p, &Screen16M8);
}
void CBlend16M8Overlay(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  Loop16M8(p, [](int32_t d, int32_t s, int32_t a) { return blend16m8(d, Overlay16(d, s), a); });
}
void CBlend16M8HardLight(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  Loop16M8(p, [](int32_t d, int32_t s, int32_t a) {
    const int32_t m = HardLight16(d, s);
    // Below or at the midpoint the result never exceeds d, above it never falls under d. Choosing
    // the sign by s therefore keeps the argument of mul16by8 non-negative.
    return s <= 16384 ? d - mul16by8(d - m, a) : d + mul16by8(m - d, a);
  });
}
void CBlend16M8SoftLight(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  Loop16M8(p, [](int32_t d, int32_t s, int32_t a) {
    const int32_t t = SoftLightMove16(d, s);
    return t >= 0 ? d + mul16by8(t, a) : d - mul16by8(-t, a);
  });
}
void CBlend16M8Difference(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  Loop16M8(p, [](int32_t d, int32_t s, int32_t a) { return blend16m8(d, Abs(s - d), a); });
}
void CBlend16M8Exclusion(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  if (p->src == nullptr && Constant16(p) == 0) return;
  // The step is negative when d is above the midpoint. Signed division truncates towards zero, so
  // small moves vanish alike in both directions: a step of -1 at coverage 128 gives -128 / 255 =
  // 0, where a right shift would give -1.
  Loop16M8(p, [](int32_t d, int32_t s, int32_t a) { return d + (a * ExclusionStep(s, mul16(s, d))) / 255; });
}
void CBlend16M8Darken(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  Loop16M8(p, [](int32_t d, int32_t s, int32_t a) { return s < d ? d - mul16by8(d - s, a) : d; });
}
void CBlend16M8Lighten(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  Loop16M8(p, [](int32_t d, int32_t s, int32_t a) { return s > d ? d + mul16by8(s - d, a) : d; });
}
void CBlend16M8Threshold(const LayerBlendParams* p) {
  if (Rejected(p) || ThresholdWithoutMask(p)) return;
  Loop16M8(p, [](int32_t d, int32_t s, int32_t a) { return a >= 128 ? s : d; });
}

// ---- 16-bit data and mask -----------------------------------------------------------------

void CBlend16M16Multiply(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  int32_t f = 0;
  if (p->src == nullptr) {
    const int32_t c = Constant16(p), w = 32768 - widen8to16(OpacityOf(p));
    // The same folding as in CBlend8Multiply, on the 0..32768 scale. Only the unmasked constant
    // cases can use f; a masked constant goes to the loop with the original constant and opacity.
    f = w + c - mul16(c, w);
    if (f == 32768) return;
    if (f == 0 && p->mask == nullptr) {
      Fill16(p, 0);
      return;
    }
  }
  if (PlainLayout(p, 2)) {
    switch (CaseOf(p)) {
      case 0:
      case 1:
        Call<decltype(&RefBNAdjustOpacityDeep)>(BNBlend, kBNAdjustOpacityDeep, p->dst, p->rows, p->columns,
                                                p->dstRowBytes, f);
        return;
      case 4:
        CallRect(kBNMultiplyRectDeep, p);
        return;
      case 5:
        CallMerge(kBNMergeMultiplyDeep, p);
        return;
      case 6:
        CallMasked(kBNMultiplyBlendDeep, p);
        return;
      default:
        break;
    }
  }
  Loop16M16(p, &Multiply16M16);
}

void CBlend16M16Screen(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  if (p->src == nullptr) {
    const int32_t f = int32_t((uint32_t(Constant16(p)) * uint32_t(OpacityOf(p)) + 127u) / 255u);
    if (f == 0) return;
    if (f == 32768 && p->mask == nullptr) {
      Fill16(p, 32768);
      return;
    }
  }
  if (PlainLayout(p, 2)) {
    switch (CaseOf(p)) {
      case 5:
        CallMerge(kBNMergeScreenDeep, p);
        return;
      case 6:
        CallMasked(kBNScreenBlendDeep, p);
        return;
      default:
        break;
    }
  }
  Loop16M16(p, &Screen16M16);
}

void CBlend16M16Overlay(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  // Overlay16 returns exactly d for this source, so the skip loses nothing.
  if (p->src == nullptr && Constant16(p) == 16384) return;
  Loop16M16(p, [](int32_t d, int32_t s, int32_t a) { return mix16(d, Overlay16(d, s), a); });
}

void CBlend16M16HardLight(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  if (p->src == nullptr) {
    const int32_t c = Constant16(p);
    LayerBlendParams copy = *p;
    // At c 16384 this screens with 0 while HardLight16 multiplies by full scale; both leave d
    // alone, so the different comparisons agree.
    copy.srcConstant = uint32_t(c < 16384 ? 2 * c : 2 * c - 32768);
    CallLayer(c < 16384 ? kBNBlend16M16Multiply : kBNBlend16M16Screen, &copy);
    return;
  }
  Loop16M16(p, [](int32_t d, int32_t s, int32_t a) { return mix16(d, HardLight16(d, s), a); });
}

void CBlend16M16SoftLight(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  Loop16M16(p, [](int32_t d, int32_t s, int32_t a) {
    const int32_t t = SoftLightMove16(d, s);
    // Rounding is done on the magnitude and the sign applied after, so moves up and down of equal
    // size round alike.
    return t >= 0 ? d + ((a * t + 16384) >> 15) : d - ((a * -t + 16384) >> 15);
  });
}

void CBlend16M16Difference(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  // The mode can move d by no more than the constant times the coverage, so a product that rounds
  // to 0 changes no pixel.
  if (p->src == nullptr && (uint32_t(Constant16(p)) * uint32_t(OpacityOf(p)) + 127u) / 255u == 0) return;
  Loop16M16(p, [](int32_t d, int32_t s, int32_t a) { return mix16(d, Abs(s - d), a); });
}

void CBlend16M16Exclusion(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  if (p->src == nullptr && Constant16(p) == 0) return;
  Loop16M16(p, [](int32_t d, int32_t s, int32_t a) {
    const int32_t step = ExclusionStep(s, mul16(s, d));
    // The extra -1 makes negative halves round away from zero, matching positive ones: a product
    // of -16384 becomes -1 >> 15 = -1, as +16384 becomes 1. The shift must be arithmetic. The
    // product is at most 2^30 in size, so it fits 32 bits.
    return d + ((a * step + (step < 0 ? -1 : 0) + 16384) >> 15);
  });
}

void CBlend16M16Darken(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  if (p->src == nullptr) {
    if (Constant16(p) == 32768) return;
    if (Constant16(p) == 0 && p->mask == nullptr && OpacityOf(p) == 255) {
      Fill16(p, 0);
      return;
    }
  }
  if (PlainLayout(p, 2) && CaseOf(p) == 4) {
    CallRect(kBNMinimumRectDeep, p);
    return;
  }
  Loop16M16(p, [](int32_t d, int32_t s, int32_t a) { return s < d ? mix16(d, s, a) : d; });
}

void CBlend16M16Lighten(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  if (p->src == nullptr) {
    if (Constant16(p) == 0) return;
    if (Constant16(p) == 32768 && p->mask == nullptr && OpacityOf(p) == 255) {
      Fill16(p, 32768);
      return;
    }
  }
  if (PlainLayout(p, 2) && CaseOf(p) == 4) {
    CallRect(kBNMaximumRectDeep, p);
    return;
  }
  Loop16M16(p, [](int32_t d, int32_t s, int32_t a) { return s > d ? mix16(d, s, a) : d; });
}

void CBlend16M16Threshold(const LayerBlendParams* p) {
  if (Rejected(p) || ThresholdWithoutMask(p)) return;
  Loop16M16(p, [](int32_t d, int32_t s, int32_t a) { return a >= 16384 ? s : d; });
}

// ---- Float ------------------------------------------------------------------------------------

void CBlend32M32Multiply(const LayerBlendParamsFloat* p) {
  if (Rejected(p)) return;
  float e = 0.0f;
  if (p->src == nullptr) {
    const float g = 1.0f - float(OpacityOf(p)) * kInv255, c = p->srcConstant;
    // Constant and opacity folded as in the integer kernels: c 0.5 at opacity 51 gives g 0.8 and e
    // 0.9. Nothing is clamped, so a constant above 1 can brighten the plane.
    e = (g + c) - g * c;
    if (e == 1.0f) return;
    if (e == 0.0f && p->mask == nullptr) {
      FillF(p, 0.0f);
      return;
    }
  }
  if (PlainLayout(p, 4)) {
    switch (CaseOf(p)) {
      case 0:
      case 1:
        Call<decltype(&RefBNAdjustOpacity32)>(BNBlend, kBNAdjustOpacity32, p->dst, p->rows, p->columns,
                                              p->dstRowBytes, e);
        return;
      case 4:
        CallRect(kBNMultiplyRect32, p);
        return;
      default:
        break;
    }
  }
  LoopF(p, [](float d, float s, float a) { return d + ((d * s) - d) * a; });
}

void CBlend32M32Overlay(const LayerBlendParamsFloat* p) {
  if (Rejected(p)) return;
  LoopF(p, [](float d, float s, float a) {
    // The second branch is 1 - 2(1 - s)(1 - d) with the factors regrouped; d 0.75 and s 0.5 give
    // 0.75 back. Values outside 0..1 are not clamped.
    const float r = d < 0.5f ? (d * s) * 2.0f : (1.0f - s) * ((1.0f - d) * -2.0f) + 1.0f;
    return d + (r - d) * a;
  });
}

void CBlend32M32Difference(const LayerBlendParamsFloat* p) {
  if (Rejected(p)) return;
  if (p->src == nullptr && p->srcConstant == 0.0f) return;
  LoopF(p, [](float d, float s, float a) { return d + (fabsf(s - d) - d) * a; });
}

void CBlend32M32Darken(const LayerBlendParamsFloat* p) {
  if (Rejected(p)) return;
  if (PlainLayout(p, 4) && CaseOf(p) == 4) {
    CallRect(kBNMinimumRect32, p);
    return;
  }
  // In this loop a NaN source fails the comparison, so d is kept.
  LoopF(p, [](float d, float s, float a) { return s < d ? d + (s - d) * a : d; });
}

void CBlend32M32Lighten(const LayerBlendParamsFloat* p) {
  if (Rejected(p)) return;
  if (PlainLayout(p, 4) && CaseOf(p) == 4) {
    CallRect(kBNMaximumRect32, p);
    return;
  }
  LoopF(p, [](float d, float s, float a) { return s > d ? d + (s - d) * a : d; });
}

void CBlend32M32Threshold(const LayerBlendParamsFloat* p) {
  if (Rejected(p)) return;
  if (p->mask == nullptr) {
    if (OpacityOf(p) >= 128) {
      if (p->src)
        MoveF(p);
      else
        FillF(p, p->srcConstant);
    }
    return;
  }
  // The limit agrees with the opacity test above: 128 / 255 is just over 0.5 and 127 / 255 just
  // under.
  LoopF(p, [](float d, float s, float a) { return a >= 0.5f ? s : d; });
}

}  // extern "C"
