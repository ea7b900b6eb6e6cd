// LayerLightKernels.cpp - the layer blend-mode kernels of the dodge, burn, light and mix modes: colour and
// linear dodge and burn, linear, vivid and pin light, linear offset, hard mix and linear height.
//
// None has a fast path: every member is a general loop. A null source whose
// constant is neutral for the mode returns before CWaitFinished.
#include "formats/kernels/blend/LayerFrame.h"

using namespace BNKernels;

namespace {

/// x / 255 rounded to nearest, 0 <= x <= 65025.
inline int32_t round255(int32_t x) {
  // Adding t >> 8 stands in for the division by 255: x = 127 gives 255 >> 8 = 0, while x = 128
  // gives 257 >> 8 = 1.
  const int32_t t = x + 128;
  return (t + (t >> 8)) >> 8;
}
/// 2s rescaled so that 0..127 covers 0..253.
inline int32_t twiceLow8(int32_t s) { return (255 * s + 64) >> 7; }
/// 2s - 256 rescaled so that 129..255 covers 2..255.
inline int32_t twiceHigh8(int32_t s) { return 2 * (s - 128) + ((s - 128) >> 6); }

// Mode cores on the destination d and the faded source e.
inline int32_t Dodge8(int32_t d, int32_t e) { return pDivTable[d][255 - e]; }
// Burn is dodge on complements: the result equals 255 - Dodge8(255 - d, 255 - e).
inline int32_t Burn8(int32_t d, int32_t e) { return 255 - pDivTable[255 - d][e]; }
// The test for d == 0 must come first, or black under a full source (q = 0) would fall through to
// 32768. After it, d < q also keeps a zero q away from div16.
inline int32_t Dodge16(int32_t d, int32_t e) {
  if (d == 0) return 0;
  const uint32_t q = uint16_t(32768 - e);
  return uint32_t(d) < q ? div16(uint32_t(d), q) : 32768;
}
// Mirror of Dodge16: full white returns first, because with e = 0 both u and q are 0 and the last
// line would give 0.
inline int32_t Burn16(int32_t d, int32_t e) {
  if (d == 32768) return 32768;
  const uint32_t u = uint32_t(32768 - d), q = uint16_t(e);
  return u < q ? 32768 - div16(u, q) : 0;
}
// Once d > 0 is known, d >= q also catches a zero or negative q, so ordinary numbers reach the
// division only with 0 < d < q.
inline float DodgeF(float d, float e) {
  if (d <= 0.0f) return 0.0f;
  const float q = 1.0f - e;
  if (d >= q) return 1.0f;
  const float v = d / q;
  return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}
// The two early returns leave 0 < u < e, so e cannot be zero in the division. For d = 0.75 and e =
// 0.5, u is 0.25 and the result 0.5.
inline float BurnF(float d, float e) {
  const float u = 1.0f - d;
  if (u <= 0.0f) return 1.0f;
  if (u >= e) return 0.0f;
  const float v = 1.0f - u / e;
  return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

/// d + k capped at full, d - k floored at 0 (16-bit).
inline int32_t Up16(int32_t d, int32_t k) { return k < 32768 - d ? d + k : 32768; }
// Like Up16, this guards one bound only, so k must not be negative; the two-sided modes choose
// between the helpers by source half first.
inline int32_t Down16(int32_t d, int32_t k) { return k < d ? d - k : 0; }

/// The step of blend8 for weight a and signed difference k.
inline int32_t Step8(int32_t k, int32_t a) {
  // The extra -1 makes rounding symmetric about zero: a * k = 128 gives 1 and -128 gives -1, where
  // without it -128 would give 0. Negative t relies on an arithmetic right shift.
  const int32_t t = a * k + 128 - (k < 0 ? 1 : 0);
  return (t + (t >> 8)) >> 8;
}
inline int32_t Clamp8(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

/// The linear-height target of a 16-bit destination for source s.
inline int32_t HeightTarget16(int32_t d, int32_t s) {
  // lo is the target for s = 0 and hi the one for s = 32768. Their mean is d, so a mid source
  // leaves d alone: d = 8192 gives lo = 16384, hi = 0, and s = 16384 returns 8192.
  const int32_t lo = d < 16384 ? 2 * d : 32768, hi = d <= 16384 ? 0 : 2 * d - 32768;
  if (s == 0) return lo;
  if (s == 32768) return hi;
  // The weights sum to 32768 and neither lo nor hi exceeds it, so the sum stays near 2^30 and fits
  // int32_t.
  return (s * hi + (32768 - s) * lo + 16384) >> 15;
}

// Entry checks and the neutral constant, then the loop.
template <typename Op>
void Run8(const LayerBlendParams* p, int32_t neutral, Op op) {
  // The constant counts only when src is null; with a source image the loop runs whatever
  // srcConstant holds.
  if (Rejected(p) || (p->src == nullptr && Constant8(p) == neutral)) return;
  Loop8(p, op);
}
template <typename Op>
void Run16M8(const LayerBlendParams* p, int32_t neutral, Op op) {
  if (Rejected(p) || (p->src == nullptr && Constant16(p) == neutral)) return;
  Loop16M8(p, op);
}
template <typename Op>
void Run16M16(const LayerBlendParams* p, int32_t neutral, Op op) {
  if (Rejected(p) || (p->src == nullptr && Constant16(p) == neutral)) return;
  Loop16M16(p, op);
}
// Any float could be a real constant, so no reserved value can mean "no neutral"; hasNeutral says
// it instead, and neutral is ignored when it is false.
template <typename Op>
void RunF(const LayerBlendParamsFloat* p, bool hasNeutral, float neutral, Op op) {
  if (Rejected(p) || (hasNeutral && p->src == nullptr && p->srcConstant == neutral)) return;
  LoopF(p, op);
}
// Constant8 and Constant16 mask to non-negative values, so -1 never matches and the loop always
// runs for an accepted block.
constexpr int32_t kNoNeutral = -1;

}  // namespace

extern "C" {

// ---- Colour dodge and burn -----------------------------------------------------------

void CBlend8ColorDodge(const LayerBlendParams* p) {
  // Coverage fades the source towards the neutral 0 before the mode is applied; the result is not
  // mixed with d afterwards.
  Run8(p, 0, [](int32_t d, int32_t s, int32_t a) { return Dodge8(d, mul8(a, s)); });
}
void CBlend16M8ColorDodge(const LayerBlendParams* p) {
  Run16M8(p, 0, [](int32_t d, int32_t s, int32_t a) { return Dodge16(d, mul16by8(s, a)); });
}
void CBlend16M16ColorDodge(const LayerBlendParams* p) {
  // With a 16-bit mask a runs up to 32768, not 255: opacity 255 and mask 32768 give (255 * 32768 +
  // 127) / 255 = 32768.
  Run16M16(p, 0, [](int32_t d, int32_t s, int32_t a) { return Dodge16(d, mul16(a, s)); });
}
void CBlend32M32ColorDodge(const LayerBlendParamsFloat* p) {
  RunF(p, true, 0.0f, [](float d, float s, float a) { return DodgeF(d, a * s); });
}

void CBlend8ColorBurn(const LayerBlendParams* p) {
  Run8(p, 255, [](int32_t d, int32_t s, int32_t a) { return Burn8(d, 255 - mul8(a, 255 - s)); });
}
void CBlend16M8ColorBurn(const LayerBlendParams* p) {
  // Burn's neutral is full white, so the distance from white is what gets weighted: s = 16384 with
  // a = 51 gives 32768 - 3277 = 29491.
  Run16M8(p, 32768, [](int32_t d, int32_t s, int32_t a) { return Burn16(d, 32768 - mul16by8(32768 - s, a)); });
}
void CBlend16M16ColorBurn(const LayerBlendParams* p) {
  Run16M16(p, 32768, [](int32_t d, int32_t s, int32_t a) { return Burn16(d, 32768 - mul16(a, 32768 - s)); });
}
void CBlend32M32ColorBurn(const LayerBlendParamsFloat* p) {
  RunF(p, true, 1.0f, [](float d, float s, float a) { return BurnF(d, 1.0f - (1.0f - s) * a); });
}

// ---- Linear dodge and burn -------------------------------------------------------------

void CBlend8LinearDodge(const LayerBlendParams* p) {
  Run8(p, 0, [](int32_t d, int32_t s, int32_t a) {
    const int32_t v = d + mul8(a, s);
    // The loop stores through a cast to uint8_t, so an uncapped 300 would wrap to 44.
    return v > 255 ? 255 : v;
  });
}
void CBlend16M8LinearDodge(const LayerBlendParams* p) {
  Run16M8(p, 0, [](int32_t d, int32_t s, int32_t a) { return Up16(d, mul16by8(s, a)); });
}
void CBlend16M16LinearDodge(const LayerBlendParams* p) {
  Run16M16(p, 0, [](int32_t d, int32_t s, int32_t a) { return Up16(d, mul16(a, s)); });
}
void CBlend32M32LinearDodge(const LayerBlendParamsFloat* p) {
  // Unlike the integer versions there is no cap, so sums above 1 are stored as they are.
  RunF(p, true, 0.0f, [](float d, float s, float a) { return d + a * s; });
}

void CBlend8LinearBurn(const LayerBlendParams* p) {
  Run8(p, 255, [](int32_t d, int32_t s, int32_t a) {
    const int32_t k = mul8(a, 255 - s);
    return d - (k < d ? k : d);
  });
}
void CBlend16M8LinearBurn(const LayerBlendParams* p) {
  Run16M8(p, 32768, [](int32_t d, int32_t s, int32_t a) { return Down16(d, mul16by8(32768 - s, a)); });
}
void CBlend16M16LinearBurn(const LayerBlendParams* p) {
  Run16M16(p, 32768, [](int32_t d, int32_t s, int32_t a) { return Down16(d, mul16(a, 32768 - s)); });
}
void CBlend32M32LinearBurn(const LayerBlendParamsFloat* p) {
  RunF(p, true, 1.0f, [](float d, float s, float a) {
    const float k = (1.0f - s) * a;
    // Only the lower bound is held; a source above 1 makes k negative and can raise d.
    return d <= k ? 0.0f : d - k;
  });
}

// ---- Linear light and linear offset -----------------------------------------------------

void CBlend8LinearLight(const LayerBlendParams* p) {
  Run8(p, 128, [](int32_t d, int32_t s, int32_t a) {
    // At full coverage the step and the -1 add up to 2s - 256: s = 128 leaves d unchanged and s =
    // 192 adds 128.
    const int32_t r = d + Step8(2 * s - 255, a) - 1;
    return r > 254 ? 255 : r < 0 ? 0 : r;
  });
}
void CBlend16M8LinearLight(const LayerBlendParams* p) {
  Run16M8(p, 16384, [](int32_t d, int32_t s, int32_t a) {
    // Same value as mul16by8(32768 - 2 * s, a): s = 8192 with a = 51 lowers d by 3277.
    if (s <= 16384) return Down16(d, int32_t((2u * uint32_t(a) * uint32_t(16384 - s) + 127u) / 255u));
    return Up16(d, mul16by8(2 * s - 32768, a));
  });
}
void CBlend16M16LinearLight(const LayerBlendParams* p) {
  Run16M16(p, 16384, [](int32_t d, int32_t s, int32_t a) {
    return s <= 16384 ? Down16(d, mul16(a, 32768 - 2 * s)) : Up16(d, mul16(a, 2 * s - 32768));
  });
}

void CBlend8LinearAB(const LayerBlendParams* p) {
  // The offset is s - 128, half the slope of linear light, and is exactly 0 at s = 128 for every
  // coverage. The sum can leave the byte range on either side, hence the clamp.
  Run8(p, 128, [](int32_t d, int32_t s, int32_t a) { return Clamp8(d + Step8(s - 128, a)); });
}
void CBlend16M8LinearAB(const LayerBlendParams* p) {
  Run16M8(p, 16384, [](int32_t d, int32_t s, int32_t a) {
    return s <= 16384 ? Down16(d, mul16by8(16384 - s, a)) : Up16(d, mul16by8(s - 16384, a));
  });
}
void CBlend16M16LinearAB(const LayerBlendParams* p) {
  Run16M16(p, 16384, [](int32_t d, int32_t s, int32_t a) {
    return s <= 16384 ? Down16(d, mul16(a, 16384 - s)) : Up16(d, mul16(a, s - 16384));
  });
}

// ---- Vivid light and pin light ------------------------------------------------------------

void CBlend8VividLight(const LayerBlendParams* p) {
  Run8(p, 128, [](int32_t d, int32_t s, int32_t a) {
    if (s == 128) return d;
    if (a == 255 && s == 0) return 0;
    if (a == 255 && s == 255) return 255;
    // Each half of the source is stretched to nearly the full range: s = 64 burns with 128, s =
    // 192 dodges with 129.
    return s < 128 ? Burn8(d, 255 - mul8(a, 255 - twiceLow8(s))) : Dodge8(d, mul8(a, twiceHigh8(s)));
  });
}
void CBlend16M8VividLight(const LayerBlendParams* p) {
  Run16M8(p, 16384, [](int32_t d, int32_t s, int32_t a) {
    if (s == 16384) return d;
    // At full coverage the extremes override d. Without these two returns Burn16 would keep a
    // white d white at s = 0, and Dodge16 a black d black at s = 32768.
    if (a == 255 && s == 0) return 0;
    if (a == 255 && s == 32768) return 32768;
    return s < 16384 ? Burn16(d, 32768 - mul16by8(32768 - 2 * s, a)) : Dodge16(d, mul16by8(2 * s - 32768, a));
  });
}
void CBlend16M16VividLight(const LayerBlendParams* p) {
  Run16M16(p, 16384, [](int32_t d, int32_t s, int32_t a) {
    if (s == 16384) return d;
    if (a == 32768 && s == 0) return 0;
    if (a == 32768 && s == 32768) return 32768;
    return s < 16384 ? Burn16(d, 32768 - mul16(a, 32768 - 2 * s)) : Dodge16(d, mul16(2 * s - 32768, a));
  });
}

void CBlend8PinLight(const LayerBlendParams* p) {
  Run8(p, 128, [](int32_t d, int32_t s, int32_t a) {
    // The lower half can only darken towards t and the upper half only lighten. At full coverage s
    // = 64 gives t = 128, so d = 200 drops to 128 while d = 100 stays.
    if (s <= 127) {
      const int32_t t = twiceLow8(s);
      return d > t ? d - mul8(a, d - t) : d;
    }
    if (s >= 129) {
      const int32_t t = twiceHigh8(s);
      return d < t ? d + mul8(a, t - d) : d;
    }
    return d;
  });
}
void CBlend16M8PinLight(const LayerBlendParams* p) {
  Run16M8(p, 16384, [](int32_t d, int32_t s, int32_t a) {
    // The neutral 16384 belongs to the lower half, where t = 32768 and no d in range exceeds it,
    // so d is kept.
    const int32_t t = s <= 16384 ? 2 * s : 2 * s - 32768;
    return (s <= 16384 ? d > t : d < t) ? blend16m8(d, t, a) : d;
  });
}
void CBlend16M16PinLight(const LayerBlendParams* p) {
  Run16M16(p, 16384, [](int32_t d, int32_t s, int32_t a) {
    const int32_t t = s <= 16384 ? 2 * s : 2 * s - 32768;
    return (s <= 16384 ? t < d : d < t) ? blend16(d, t, a) : d;
  });
}

// ---- Hard mix ----------------------------------------------------------------------------

void CBlend8HardMix(const LayerBlendParams* p) {
  Run8(p, kNoNeutral, [](int32_t d, int32_t s, int32_t a) {
    const int32_t k = mul8(a, 254), o = mul8(k, 255 - s);
    // The comparison also keeps the table's row index from going negative.
    return d > o ? int32_t(pDivTable[d - o][255 - k]) : 0;
  });
}
void CBlend16M8HardMix(const LayerBlendParams* p) {
  Run16M8(p, kNoNeutral, [](int32_t d, int32_t s, int32_t a) {
    const int32_t k = mul8(a, 254), o = mul16by8(32768 - s, k);
    if (d <= o) return 0;
    // t is the width of the ramp above o. For k = 254 it is 32895 / 255 = 129, an almost hard
    // threshold; for k = 0, o is 0 and t is 32768, which leaves d as it was.
    const uint32_t t = (32768u * uint32_t(255 - k) + 127u) / 255u;
    return uint32_t(d - o) < t ? div16(uint32_t(d - o), t) : 32768;
  });
}
void CBlend16M16HardMix(const LayerBlendParams* p) {
  Run16M16(p, kNoNeutral, [](int32_t d, int32_t s, int32_t a) {
    // Scaling by 32639 rather than 32768 keeps t at 129 or more, so the divisor cannot reach zero
    // at full coverage.
    const int32_t k = (a * 32639 + 16384) >> 15, o = mul16(k, 32768 - s);
    if (d <= o) return 0;
    const uint32_t t = uint32_t(32768 - k);
    return uint32_t(d - o) < t ? div16(uint32_t(d - o), t) : 32768;
  });
}

// ---- Linear height ------------------------------------------------------------------------

void CLinearHeightBlend(const LayerBlendParams* p) {
  Run8(p, kNoNeutral, [](int32_t d, int32_t s, int32_t a) {
    // lo and hi average to d: d = 200 gives 255 and 145, d = 64 gives 128 and 0.
    const int32_t lo = d >= 128 ? 255 : 2 * d, hi = d >= 128 ? 2 * d - 255 : 0;
    const int32_t t = s == 0 ? lo : s == 255 ? hi : round255(hi * s + lo * (255 - s));
    // Both mixes use weights that sum to 255 on values within 0..255, so they stay inside the
    // range round255 accepts.
    return round255(t * a + d * (255 - a));
  });
}
void CBlend16M8LinearHeight(const LayerBlendParams* p) {
  Run16M8(p, kNoNeutral, [](int32_t d, int32_t s, int32_t a) {
    const int32_t w = widen8to16(a);
    // The 8-bit coverage is widened so that the mix can use the 15-bit shift; this is the formula
    // of mix16.
    return (HeightTarget16(d, s) * w + (32768 - w) * d + 16384) >> 15;
  });
}
void CBlend16M16LinearHeight(const LayerBlendParams* p) {
  Run16M16(p, kNoNeutral, [](int32_t d, int32_t s, int32_t a) { return blend16(d, HeightTarget16(d, s), a); });
}
void CBlend32M32LinearHeight(const LayerBlendParamsFloat* p) {
  RunF(p, false, 0.0f, [](float d, float s, float a) {
    const float lo = 2.0f * d < 1.0f ? 2.0f * d : 1.0f, hi = 2.0f * d > 1.0f ? 2.0f * d - 1.0f : 0.0f;
    // s at or below 0 is held at lo, but s above 1 extrapolates beyond hi. At s = 0.5 the target
    // is d itself, even for d outside 0..1.
    const float t = s <= 0.0f ? lo : s == 1.0f ? hi : lo + (hi - lo) * s;
    return d + (t - d) * a;
  });
}

}  // extern "C"
