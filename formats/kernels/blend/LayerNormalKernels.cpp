// LayerNormalKernels.cpp - the layer blend-mode kernels of the normal, normal-gamma, custom-table and
// test modes at 8-bit, 16-bit and float depth.
#include "formats/kernels/blend/LayerFrame.h"

using namespace BNKernels;

namespace {

/// A to-linear table (256 entries) read at a 16-bit value, interpolated.
inline int32_t Linearise16(const uint16_t* toLinear, int32_t x) {
  // Position x * 255 / 32768 splits into an index and a 15-bit fraction: x = 16384 gives i = 127
  // and f = 16384, halfway between entries 127 and 128.
  const int32_t i = (x * 255) >> 15, f = (x * 255) & 32767;
  int32_t v = toLinear[i];
  // Full scale, x = 32768, lands on i = 255 with f = 0, so this test also keeps the read of entry
  // i + 1 inside the 256 entries.
  if (f != 0) v += (f * (int32_t(toLinear[i + 1]) - v) + 16384) >> 15;
  return v;
}
/// A from-linear table (4097 entries) read at a linear value, interpolated in eighths.
inline int32_t Encode(const uint16_t* fromLinear, int32_t l) {
  // Eight linear steps share one table interval: l = 20 gives k = 2 and f = 4, the midpoint of
  // entries 2 and 3. At l = 32768, k is 4096 and f is 0, so the last entry is read alone.
  const int32_t k = l >> 3, f = l & 7;
  int32_t v = fromLinear[k];
  if (f != 0) v += (f * (int32_t(fromLinear[k + 1]) - v) + 4) >> 3;
  return v;
}

/// The 16-bit custom value: the sum or difference over the scale, plus the offset, clamped.
inline int32_t Custom16(int32_t d, int32_t s, const CustomCalcParams& k, int32_t offset16) {
  // Operation 2 subtracts and any other value adds. The scale is in thousandths: d = 20000, s =
  // 10000 and scale 2000 give 15000 before the offset. Callers must rule out a zero scale first.
  const int32_t v = ((k.operation == 2 ? d - s : d + s) * 1000) / k.scale + offset16;
  // The top of the range is 32768, not 32767, so a result of exactly 32768 or more saturates
  // there.
  return v > 32767 ? 32768 : v <= 0 ? 0 : v;
}

}  // namespace

extern "C" {

void CStandardBlend8Normal(const LayerBlendParams* p) {
  Loop8(p, [](int32_t d, int32_t s, int32_t a) { return blend8(d, s, a); });
}

void CBlend8Normal(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  // With no mask and full opacity the result is the source itself, so a move or a fill replaces
  // the blend. A null src means the source is the constant.
  if (p->mask == nullptr && OpacityOf(p) == 255) {
    if (p->src)
      Move8(p);
    else
      Fill8(p, Constant8(p));
    return;
  }
  // The second argument follows the sample size of the entry: 1 here, 2 for 16-bit and 4 for float
  // data. Other layouts skip the specialised kernels.
  if (PlainLayout(p, 1)) {
    switch (CaseOf(p)) {
      case 2:
        CallConst<int16_t>(kBNBlendConst, int16_t(Constant8(p)), p);
        return;
      case 5:
        // This kernel takes the complement of the opacity, so opacity 200 is passed as 55. Case 7
        // below passes the opacity as it is.
        Call<decltype(&RefBNBlendFactor)>(BNBlend, kBNBlendFactor, p->src, p->dst, p->rows, p->columns,
                                          p->srcRowBytes, p->dstRowBytes, 255 - OpacityOf(p));
        return;
      case 6:
        CallMasked(kBNBlendRect, p);
        return;
      case 7:
        Call<decltype(&RefBNMergeNormal)>(BNBlend, kBNMergeNormal, p->src, p->dst, p->mask, p->rows, p->columns,
                                          p->srcRowBytes, p->dstRowBytes, p->maskRowBytes, OpacityOf(p));
        return;
      // Cases with no kernel of their own leave the switch and reach the general loop below.
      default:
        break;
    }
  }
  CallLayer(kBNStandardBlend8Normal, p);
}

// 16-bit data with 8-bit coverage has no fast path here; every accepted block goes through the
// loop.
void CBlend16M8Normal(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  Loop16M8(p, [](int32_t d, int32_t s, int32_t a) { return blend16m8(d, s, a); });
}

void CBlend16M16Normal(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  if (p->mask == nullptr && OpacityOf(p) == 255) {
    if (p->src)
      Move16(p);
    else
      Fill16(p, Constant16(p));
    return;
  }
  // Case 5 has no kernel at this depth, unlike the 8-bit entry, and ends in the loop at the
  // bottom.
  if (PlainLayout(p, 2)) {
    switch (CaseOf(p)) {
      case 2:
        CallConst<int32_t>(kBNBlendConstDeep, Constant16(p), p);
        return;
      case 6:
        CallMasked(kBNBlendRectDeep, p);
        return;
      case 7:
        Call<decltype(&RefBNMergeNormalDeep)>(BNBlend, kBNMergeNormalDeep, p->src, p->dst, p->mask, p->rows,
                                              p->columns, p->srcRowBytes, p->dstRowBytes, p->maskRowBytes,
                                              OpacityOf(p));
        return;
      default:
        break;
    }
  }
  Loop16M16(p, [](int32_t d, int32_t s, int32_t a) { return mix16(d, s, a); });
}

void CBlend32M32Normal(const LayerBlendParamsFloat* p) {
  if (Rejected(p)) return;
  // Opacity stays on the 0 to 255 scale even for float data, so full opacity is 255 here too.
  if (p->mask == nullptr && OpacityOf(p) == 255) {
    if (p->src)
      MoveF(p);
    else
      FillF(p, p->srcConstant);
    return;
  }
  if (PlainLayout(p, 4)) {
    switch (CaseOf(p)) {
      case 2:
        CallConst<float>(kBNBlendConstFloat, p->srcConstant, p);
        return;
      case 6:
        CallMasked(kBNBlendRect32, p);
        return;
      default:
        break;
    }
  }
  // Coverage is a fraction in this loop: d = 0.2, s = 0.6 and a = 0.25 give 0.3.
  LoopF(p, [](float d, float s, float a) { return d + (s - d) * a; });
}

void CBlend8NormalGamma(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  // The 8-bit entry finds its tables in slots B and C, while both 16-bit entries use A and B.
  // Swapping them would feed the blend with the wrong curve.
  const uint16_t* toLinear = p->gammaTableB;
  const uint16_t* fromLinear = p->gammaTableC;
  // Both tables are needed for the round trip; if either is absent the plain normal blend runs
  // instead.
  if (toLinear == nullptr || fromLinear == nullptr) {
    CallLayer(kBNBlend8Normal, p);
    return;
  }
  Loop8(p, [=](int32_t d, int32_t s, int32_t a) {
    // Full coverage returns the source directly, so rounding in the two tables cannot shift it.
    if (a == 255) return s;
    const int32_t l = blend16m8(toLinear[d], toLinear[s], a);
    // The encoded value runs to 32768 and is rounded back to 8 bits: 16384 becomes 128.
    return (Encode(fromLinear, l) * 255 + 16384) >> 15;
  });
}

void CBlend16M8NormalGamma(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  const uint16_t* toLinear = p->gammaTableA;
  const uint16_t* fromLinear = p->gammaTableB;
  if (toLinear == nullptr || fromLinear == nullptr) {
    CallLayer(kBNBlend16M8Normal, p);
    return;
  }
  Loop16M8(p, [=](int32_t d, int32_t s, int32_t a) {
    if (a == 255) return s;
    // Both inputs are made linear, mixed there and encoded again. Encode already returns the
    // 16-bit scale, so no rescaling follows.
    return Encode(fromLinear, blend16m8(Linearise16(toLinear, d), Linearise16(toLinear, s), a));
  });
}

void CBlend16M16NormalGamma(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  const uint16_t* toLinear = p->gammaTableA;
  const uint16_t* fromLinear = p->gammaTableB;
  if (toLinear == nullptr || fromLinear == nullptr) {
    CallLayer(kBNBlend16M16Normal, p);
    return;
  }
  Loop16M16(p, [=](int32_t d, int32_t s, int32_t a) {
    // Coverage is 16-bit here, so full coverage is 32768 rather than 255.
    if (a == 32768) return s;
    return Encode(fromLinear, mix16(Linearise16(toLinear, d), Linearise16(toLinear, s), a));
  });
}

void CBlend8CustomTable(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  const uint8_t* table = static_cast<const uint8_t*>(p->modeData);
  // The table holds 256 rows of 256 bytes, the row chosen by the source and the column by the
  // destination: s = 2, d = 5 reads entry 517.
  Loop8(p, [=](int32_t d, int32_t s, int32_t a) { return blend8(d, table[s * 256 + d], a); });
}

// A zero scale would divide by zero at every pixel: such a block is refused
// like one with a wrong version.
void CBlend16M8CustomTable(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  const CustomCalcParams k = *static_cast<const CustomCalcParams*>(p->modeData);
  if (k.scale == 0) return;
  // Widens an 8-bit offset to the 16-bit scale: 255 becomes 32768 and 100 becomes 12850.
  const int32_t offset16 = (k.offset * 257 + 1) >> 1;
  // The division truncates toward zero, so a partial step rounds toward the destination: d = 1000,
  // value 1100 and a = 128 give 1050. At a = 255 the custom value is reached exactly.
  Loop16M8(p, [=](int32_t d, int32_t s, int32_t a) { return d + ((Custom16(d, s, k, offset16) - d) * a) / 255; });
}

void CBlend16M16CustomTable(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  const CustomCalcParams k = *static_cast<const CustomCalcParams*>(p->modeData);
  if (k.scale == 0) return;
  const int32_t offset16 = (k.offset * 257 + 1) >> 1;
  Loop16M16(p, [=](int32_t d, int32_t s, int32_t a) { return mix16(d, Custom16(d, s, k, offset16), a); });
}

void CBlend32M32CustomTable(const LayerBlendParamsFloat* p) {
  if (Rejected(p)) return;
  const CustomCalcParams k = *static_cast<const CustomCalcParams*>(p->modeData);
  // Only the low byte of the offset counts, so 256 acts as 0.
  const float scale = 1000.0f / float(k.scale), offset = float(k.offset & 0xFF) * kInv255;
  const bool subtract = k.operation == 2;
  LoopF(p, [=](float d, float s, float a) {
    float v = (subtract ? d - s : d + s) * scale + offset;
    // The custom value is clamped to 0..1 before the mix, not after it. With scale 2000 and no
    // offset, d = 0.5 and s = 0.7 make 0.6, and a = 0.5 then gives 0.55.
    if (v < 0.0f) v = 0.0f;
    if (v > 1.0f) v = 1.0f;
    return d + (v - d) * a;
  });
}

void CBlend8TestHook(const LayerBlendParams* p) {
  if (Rejected(p)) return;
  // A constant source of 255 leaves the destination untouched, whereas a 255 read from a source
  // plane still goes through the loop.
  if (p->src == nullptr && Constant8(p) == 255) return;
  Loop8(p, [](int32_t d, int32_t s, int32_t a) {
    // The destination is pushed away from the inverted source by their distance times the
    // coverage. With s = 100 the inverse is 155, so at full coverage d = 200 moves to 245 and d =
    // 100 to 45; d = 155 stays.
    const int32_t inv = 255 - s;
    if (inv < d) {
      const int32_t v = d + mul8(d - inv, a);
      return v > 255 ? 255 : v;
    }
    const int32_t v = d - mul8(inv - d, a);
    return v < 0 ? 0 : v;
  });
}

}  // extern "C"
