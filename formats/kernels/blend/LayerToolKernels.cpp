// LayerToolKernels.cpp - the dodge, burn, saturate and desaturate tool kernels: 8-bit entries with their
// reference kernels and general loops, the wrappers that run a classic layer mode on a copy of the block,
// and the 16-bit tone kernels.
#include "formats/kernels/blend/LayerFrame.h"

#include <math.h>

using namespace BNKernels;

namespace {

// ---- 8-bit tones for a destination d and a coverage a --------------------------------

inline int32_t DodgeHighlights8(int32_t d, int32_t a) {
  // The slope is fixed point with 32768 as 1.0. A slope of 49152 turns d = 100 into 150, and d =
  // 200 into 300, which is capped at 255.
  const int32_t v = (int32_t(DBSlope[a]) * d) >> 15;
  return v > 255 ? 255 : v;
}
inline int32_t BurnInShadows8(int32_t d, int32_t a) {
  // The same gain is applied to the distance from white: with a slope of 49152, d = 200 has a
  // distance of 55, which grows to 82 and gives 173. A distance of 255 or more ends at black.
  const int32_t k = (int32_t(DBSlope[a]) * (255 - d)) >> 15;
  return k > 254 ? 0 : 255 - k;
}
// The table holds the full-strength change for each destination value, and the coverage scales it.
inline int32_t DodgeMidtones8(int32_t d, int32_t a) { return d + mul8(a, DodgeMidtonesDeltas[d]); }
inline int32_t BurnInMidtones8(int32_t d, int32_t a) { return d - mul8(a, BurnMidtonesDeltas[d]); }
inline int32_t Desaturate8(int32_t d, int32_t a) {
  // Full coverage moves the value half of the way to 128: 200 becomes 164 and 100 becomes 114.
  // Branching on the side keeps the shifted difference non-negative.
  return d >= 128 ? d - mul8(a, (d - 128) >> 1) : d + mul8(a, (128 - d) >> 1);
}

/// Each pixel with a non-zero mask gets op(d, m); unit steps.
template <typename Op>
void ToneRect(void* dst, const void* mask, int32_t rows, int32_t columns, int32_t dstRowBytes,
              int32_t maskRowBytes, Op op) {
  if (rows < 1 || columns < 1) return;
  for (int32_t r = 0; r < rows; ++r) {
    // Each row is addressed from the base pointer, with the product taken in 64 bits so that a
    // large row index times the stride cannot overflow.
    uint8_t* d = Advance(static_cast<uint8_t*>(dst), int64_t(r) * dstRowBytes);
    const uint8_t* m = Advance(static_cast<const uint8_t*>(mask), int64_t(r) * maskRowBytes);
    // The mask byte itself is the coverage. Where it is zero the destination byte is not written
    // at all.
    for (int32_t c = 0; c < columns; ++c)
      if (m[c] != 0) d[c] = static_cast<uint8_t>(op(d[c], m[c]));
  }
}

/// The 8-bit entries: a masked, fully opaque, packed destination goes to the
/// reference kernel, everything else to the general loop.
void ToneEntry8(const LayerBlendParams* p, int referenceSlot, int loopSlot) {
  if (Rejected(p)) return;
  // The reference kernels have no parameter for opacity or pixel steps, so only full opacity and
  // unit steps may go to them. Negative row strides also take the general loop.
  if (p->mask != nullptr && OpacityOf(p) == 255 && p->dstRowBytes >= 0 && p->dstStep == 1 &&
      p->maskRowBytes >= 0 && p->maskStep == 1) {
    Call<void (*)(void*, const void*, int32_t, int32_t, int32_t, int32_t)>(
        BNBlend, referenceSlot, p->dst, p->mask, p->rows, p->columns, p->dstRowBytes, p->maskRowBytes);
    return;
  }
  CallLayer(loopSlot, p);
}

/// The wrappers: a copy with a constant source, or with the destination as source.
void WithConstant(const LayerBlendParams* p, uint32_t constant, int slot) {
  // The caller's block is const, so the changes go into a local copy. Mask, opacity and
  // destination carry over unchanged, and the null src selects the constant.
  LayerBlendParams copy = *p;
  copy.src = nullptr;
  copy.srcRowBytes = 0;
  copy.srcStep = 0;
  copy.srcConstant = constant;
  CallLayer(slot, &copy);
}
void WithDestinationAsSource(const LayerBlendParams* p, int slot) {
  // Source and destination share pointer, stride and step, so each pixel is blended with its own
  // value.
  LayerBlendParams copy = *p;
  copy.src = p->dst;
  copy.srcRowBytes = p->dstRowBytes;
  copy.srcStep = p->dstStep;
  CallLayer(slot, &copy);
}

// ---- 16-bit tones ---------------------------------------------------------------------

/// DBSlope read at a 16-bit coverage, interpolated between neighbours.
inline uint32_t Gain16(int32_t a16) {
  // Coverage maps to a table position as a16 * 255 / 32768: 16384 falls midway between entries 127
  // and 128. Full coverage gives i = 255 with f = 0, and the test below then avoids reading entry
  // 256.
  const int32_t x = 255 * a16, i = x >> 15, f = x & 32767;
  int32_t g = DBSlope[i];
  if (f != 0) g += (f * (int32_t(DBSlope[i + 1]) - g) + 16384) >> 15;
  return uint32_t(g);
}

template <typename Op>
void Tone16(const LayerBlendParams* p, Op op) {
  // The check sits here for the 16-bit tones. The 8-bit loops do without it because ToneEntry8
  // runs it before dispatching to them.
  if (Rejected(p)) return;
  ToneLoop<uint16_t, Cover16>(p, op);
}

}  // namespace

extern "C" {

// ---- 8-bit reference kernels -------------------------------------------------------------

void RefBNDodgeHighlights(void* dst, const void* mask, int32_t rows, int32_t columns, int32_t dstRowBytes,
                          int32_t maskRowBytes) {
  // This kernel passes the same tone function as the matching general loop, so both routes of the
  // 8-bit entry share one formula. The other three pairs below follow the same pattern.
  ToneRect(dst, mask, rows, columns, dstRowBytes, maskRowBytes, &DodgeHighlights8);
}
void RefBNDodgeMidtones(void* dst, const void* mask, int32_t rows, int32_t columns, int32_t dstRowBytes,
                        int32_t maskRowBytes) {
  ToneRect(dst, mask, rows, columns, dstRowBytes, maskRowBytes, &DodgeMidtones8);
}
void RefBNBurnInMidtones(void* dst, const void* mask, int32_t rows, int32_t columns, int32_t dstRowBytes,
                         int32_t maskRowBytes) {
  ToneRect(dst, mask, rows, columns, dstRowBytes, maskRowBytes, &BurnInMidtones8);
}
void RefBNBurnInShadows(void* dst, const void* mask, int32_t rows, int32_t columns, int32_t dstRowBytes,
                        int32_t maskRowBytes) {
  ToneRect(dst, mask, rows, columns, dstRowBytes, maskRowBytes, &BurnInShadows8);
}

// ---- 8-bit general loops --------------------------------------------------------------------

void CStandardBlend8DodgeHilights(const LayerBlendParams* p) { ToneLoop<uint8_t, Cover8>(p, &DodgeHighlights8); }
void CStandardBlend8DodgeMidtones(const LayerBlendParams* p) { ToneLoop<uint8_t, Cover8>(p, &DodgeMidtones8); }
void CStandardBlend8BurnInMidtones(const LayerBlendParams* p) { ToneLoop<uint8_t, Cover8>(p, &BurnInMidtones8); }
void CStandardBlend8BurnInShadows(const LayerBlendParams* p) { ToneLoop<uint8_t, Cover8>(p, &BurnInShadows8); }
// This loop is the sole user of Desaturate8; the packed masked route of its entry goes to the
// kBNGrayDesaturate slot instead.
void CStandardBlend8Desaturate(const LayerBlendParams* p) { ToneLoop<uint8_t, Cover8>(p, &Desaturate8); }

// ---- 8-bit entries and wrappers ---------------------------------------------------------------

void CBlend8DodgeHighlights(const LayerBlendParams* p) {
  // The first slot is the packed masked kernel and the second the general loop. Their signatures
  // differ, so the order must not be swapped.
  ToneEntry8(p, kBNDodgeHighlights, kBNStandardBlend8DodgeHilights);
}
void CBlend8DodgeMidtones(const LayerBlendParams* p) {
  ToneEntry8(p, kBNDodgeMidtones, kBNStandardBlend8DodgeMidtones);
}
void CBlend8BurnInMidtones(const LayerBlendParams* p) {
  ToneEntry8(p, kBNBurnInMidtones, kBNStandardBlend8BurnInMidtones);
}
void CBlend8BurnInShadows(const LayerBlendParams* p) {
  ToneEntry8(p, kBNBurnInShadows, kBNStandardBlend8BurnInShadows);
}
void CBlend8Desaturate(const LayerBlendParams* p) { ToneEntry8(p, kBNGrayDesaturate, kBNStandardBlend8Desaturate); }

// By the usual screen formula a source of 128 lifts dark values most: at full coverage 0 becomes
// 128, while 255 stays.
void CBlend8DodgeShadows(const LayerBlendParams* p) { WithConstant(p, 128, kBNBlend8Screen); }
// Multiplying by 127 does the opposite: 255 falls to 127 and 0 stays.
void CBlend8BurnInHighlights(const LayerBlendParams* p) { WithConstant(p, 127, kBNBlend8Multiply); }
// Hard light of a value with itself spreads tones away from the middle: by the usual formula 64
// drops to about 32 and 192 rises to about 224.
void CBlend8Saturate(const LayerBlendParams* p) { WithDestinationAsSource(p, kBNBlend8HardLight); }

// ---- 16-bit ------------------------------------------------------------------------------------

void CBlend16M16DodgeShadows(const LayerBlendParams* p) { WithConstant(p, 16384, kBNBlend16M16Screen); }
// The 16-bit constants 16384 and 16383 sit at half of 32768, as 128 and 127 do in 8 bits.
void CBlend16M16BurnInHighlights(const LayerBlendParams* p) { WithConstant(p, 16383, kBNBlend16M16Multiply); }
void CBlend16M16Saturate(const LayerBlendParams* p) { WithDestinationAsSource(p, kBNBlend16M16HardLight); }

void CBlend16M16DodgeHighlights(const LayerBlendParams* p) {
  Tone16(p, [](int32_t d, int32_t a) {
    const uint32_t v = Gain16(a) * uint32_t(d);
    // The limit 1 << 30 is 32768 << 15, so larger products saturate. With a gain of 49152, d =
    // 20000 gives 30000 and d = 24000 reaches 32768.
    return v < (1u << 30) ? int32_t(v >> 15) : 32768;
  });
}
void CBlend16M16BurnInShadows(const LayerBlendParams* p) {
  Tone16(p, [](int32_t d, int32_t a) {
    // Works on the distance from white: with a gain of 49152, d = 12768 has a distance of 20000,
    // which grows to 30000 and leaves 2768.
    const uint32_t v = Gain16(a) * uint32_t(32768 - d);
    return v < (1u << 30) ? 32768 - int32_t(v >> 15) : 0;
  });
}
void CBlend16M16DodgeMidtones(const LayerBlendParams* p) {
  Tone16(p, [](int32_t d, int32_t a) {
    // The curve is a square root above one quarter and a cubic below it. Both give 0.5 at x =
    // 0.25, so there is no jump at d = 8192.
    const double x = d / 32768.0, lifted = d > 8192 ? sqrt(x) : ((16.0 * x - 12.0) * x + 4.0) * x;
    // The lifted value is never below x in this range, so k is a non-negative rise. For d = 8192
    // it is 8192, and full coverage yields 16384.
    const int32_t k = uint16_t(int32_t((lifted - x) * 32768.0 + 0.5));
    return int32_t(uint16_t(d + ((a * k + 16384) >> 15)));
  });
}
void CBlend16M16BurnInMidtones(const LayerBlendParams* p) {
  // The amount removed is d times (1 - d), so full coverage squares the value: 16384 becomes 8192,
  // while black and white stay put.
  Tone16(p, [](int32_t d, int32_t a) { return d - mul16(a, mul16(d, 32768 - d)); });
}
void CBlend16M16Desaturate(const LayerBlendParams* p) {
  Tone16(p, [](int32_t d, int32_t a) {
    // Full coverage goes half of the way to the middle value 16384: 24576 becomes 20480 and 8192
    // becomes 12288.
    return d >= 16384 ? d - mul16(a, (d - 16384) >> 1) : d + mul16(a, (16384 - d) >> 1);
  });
}

}  // extern "C"
