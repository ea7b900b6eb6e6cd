// NormalKernels.cpp - normal blends through a mask, a constant, a factor or an opacity, reverse blends,
// opacity scaling, threshold copies and 1-bit copies (the plain forms).
#include "formats/kernels/blend/BNBlendModes.h"
#include "formats/kernels/blend/BlendWalk.h"

using namespace BNKernels;

namespace {

// The float nearest to 1/255, for 8-bit weights on float data.
constexpr float kNormalKernelsInv255 = 0.003921569f;

// 1-bit planes: pixel j of a row lies in byte (offset + j) / 8 at bit 128 >> ((offset + j) % 8).
template <typename Op>
void WalkBits(const void* srcBits, void* dstBits, const void* mask, int32_t rows, int32_t columns,
              int32_t srcBitOffset, int32_t dstBitOffset, int32_t srcRowBytes, int32_t dstRowBytes,
              int32_t maskRowBytes, Op op) {
  // An empty rectangle leaves before any row address is worked out.
  if (rows < 1 || columns < 1) return;
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = PlaneRow<uint8_t>(srcBits, r, srcRowBytes);
    uint8_t* d = PlaneRow<uint8_t>(dstBits, r, dstRowBytes);
    const uint8_t* m = PlaneRow<uint8_t>(mask, r, maskRowBytes);
    for (int32_t c = 0; c < columns; ++c) {
      // The mask has one byte per pixel, not one bit, and acts as a switch at half. Below 128 the
      // destination bit is not touched at all.
      if (m[c] < 128) continue;
      // The sums are made in 64 bits so that a large offset plus the column cannot overflow.
      // Source and destination have separate offsets, so the same pixel may sit at different bit
      // positions. Offset 3 and column 7 give bit 10, which is byte 1 with mask 128 >> 2 = 32.
      const int64_t sj = int64_t(srcBitOffset) + c, dj = int64_t(dstBitOffset) + c;
      const bool bit = (s[sj >> 3] & (128 >> (sj & 7))) != 0;
      uint8_t& out = d[dj >> 3];
      const uint8_t at = uint8_t(128 >> (dj & 7));
      // op receives the whole destination byte and the single bit to change, and must hand back
      // the other seven bits as they were. Neighbouring pixels share this byte, so it is read
      // again for each one.
      out = op(out, at, bit);
    }
  }
}

}  // namespace

extern "C" {

int32_t CBlendOverhead(void) { return 1024; }

// Scales a plane in place by an opacity on the 0..255 scale: sample 85 at opacity 51 becomes 17.
void RefBNAdjustOpacity(void* plane, int32_t rows, int32_t columns, int32_t rowBytes, int32_t opacity) {
  WalkPlane<uint8_t>(plane, rows, columns, rowBytes, [=](int32_t p) { return mul8(p, opacity); });
}

// The opacity is on the 0..32768 scale here, unlike RefBNMergeNormalDeep, which takes an 8-bit
// opacity and widens it itself.
void RefBNAdjustOpacityDeep(void* plane, int32_t rows, int32_t columns, int32_t rowBytes, int32_t opacity) {
  WalkPlane<uint16_t>(plane, rows, columns, rowBytes, [=](int32_t p) { return mul16(p, opacity); });
}

// The product is not clamped by the lambda, so an opacity above 1 can lift samples above 1.
void RefBNAdjustOpacity32(void* plane, int32_t rows, int32_t columns, int32_t rowBytes, float opacity) {
  WalkPlane<float>(plane, rows, columns, rowBytes, [=](float p) { return opacity * p; });
}

void RefBNBlendRect(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                    int32_t dstRowBytes, int32_t maskRowBytes) {
  // The lambdas get destination, source and mask in that order, although the parameters list the
  // source plane first. The blend helpers take the same order, and swapping the first two would
  // reverse the meaning of the mask.
  WalkMasked<uint8_t, uint8_t>(src, dst, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes,
                               [](int32_t d, int32_t s, int32_t m) { return blend8(d, s, m); });
}

void RefBNBlendRectDeep(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                        int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {
  WalkMasked<uint16_t, uint16_t>(src, dst, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes,
                                 [](int32_t d, int32_t s, int32_t m) { return blend16(d, s, m); });
}

void RefBNBlendRect32(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                      int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {
  // Mask 0 leaves a finite destination exactly as it was, because the added term is 0. Mask values
  // outside 0..1 extrapolate past the two colours.
  WalkMasked<float, float>(src, dst, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes,
                           [](float d, float s, float m) { return d + (s - d) * m; });
}

void RefBNBlendConst(int16_t value, void* dst, const void* mask, int32_t rows, int32_t columns, int32_t dstRowBytes,
                     int32_t maskRowBytes) {
  // Widened once outside the loop, so the lambda captures an int32_t like the samples it is
  // blended with.
  const int32_t v = value;
  WalkConst<uint8_t, uint8_t>(dst, mask, rows, columns, dstRowBytes, maskRowBytes,
                              [=](int32_t d, int32_t m) { return blend8(d, v, m); });
}

void RefBNBlendConstDeep(int32_t value, void* dst, const void* mask, int32_t rows, int32_t columns,
                         int32_t dstRowBytes, int32_t maskRowBytes) {
  WalkConst<uint16_t, uint16_t>(dst, mask, rows, columns, dstRowBytes, maskRowBytes,
                                [=](int32_t d, int32_t m) { return blend16(d, value, m); });
}

// For 16-bit data under an 8-bit mask. The mask has to be widened to the 0..32768 scale before
// blend16 can use it as a weight, and its row bytes describe a byte plane.
void RefBNBlendConstDeepMask8(int32_t value, void* dst, const void* mask, int32_t rows, int32_t columns,
                              int32_t dstRowBytes, int32_t maskRowBytes) {
  WalkConst<uint16_t, uint8_t>(dst, mask, rows, columns, dstRowBytes, maskRowBytes,
                               [=](int32_t d, int32_t m) { return blend16(d, value, widen8to16(m)); });
}

void RefBNBlendConstFloat(float value, void* dst, const void* mask, int32_t rows, int32_t columns,
                          int32_t dstRowBytes, int32_t maskRowBytes) {
  WalkConst<float, float>(dst, mask, rows, columns, dstRowBytes, maskRowBytes,
                          [=](float d, float m) { return d + (value - d) * m; });
}

void RefBNBlendConstFloatMask8(float value, void* dst, const void* mask, int32_t rows, int32_t columns,
                               int32_t dstRowBytes, int32_t maskRowBytes) {
  // The mask byte is scaled to 0..1 first, so 51 gives a weight of about 0.2 and moves the
  // destination a fifth of the way to value.
  WalkConst<float, uint8_t>(dst, mask, rows, columns, dstRowBytes, maskRowBytes,
                            [=](float d, int32_t m) { return d + (float(m) * kNormalKernelsInv255) * (value - d); });
}

void CBlendConst3(int32_t value0, int32_t value1, int32_t value2, void* plane0, void* plane1, void* plane2,
                  const void* mask, int32_t rows, int32_t columns, int32_t planeRowBytes, int32_t maskRowBytes) {
  // The planes are filled one after another with the same mask and the same row distance, so they
  // must share one layout.
  const int32_t values[3] = {value0, value1, value2};
  void* planes[3] = {plane0, plane1, plane2};
  // Calls through the blend slot instead of naming RefBNBlendConst, so whichever function the slot
  // holds does the work. That function must keep the RefBNBlendConst signature, and the values are
  // narrowed to int16_t to fit it.
  for (int i = 0; i < 3; ++i)
    BNSlot<decltype(&RefBNBlendConst)>(BNBlend, kBNBlendConst)(int16_t(values[i]), planes[i], mask, rows, columns,
                                                                planeRowBytes, maskRowBytes);
}

void CBlendConst4(int32_t value0, int32_t value1, int32_t value2, int32_t value3, void* plane0, void* plane1,
                  void* plane2, void* plane3, const void* mask, int32_t rows, int32_t columns, int32_t planeRowBytes,
                  int32_t maskRowBytes) {
  const int32_t values[4] = {value0, value1, value2, value3};
  void* planes[4] = {plane0, plane1, plane2, plane3};
  // Four planes handled as in CBlendConst3, again through the slot, with values and planes paired
  // by index.
  for (int i = 0; i < 4; ++i)
    BNSlot<decltype(&RefBNBlendConst)>(BNBlend, kBNBlendConst)(int16_t(values[i]), planes[i], mask, rows, columns,
                                                                planeRowBytes, maskRowBytes);
}

void RefBNBlendFactor(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                      int32_t dstRowBytes, int32_t factor) {
  // The first two arguments are swapped compared with RefBNBlendRect, so factor weighs the
  // destination: a larger factor keeps more of it.
  WalkRect<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                    [=](int32_t d, int32_t s) { return blend8(s, d, factor); });
}

void RefBNMergeNormal(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                      int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes, int32_t opacity) {
  WalkMasked<uint8_t, uint8_t>(src, dst, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes,
                               [=](int32_t d, int32_t s, int32_t m) {
                                 // Returns the destination untouched where the mask is empty,
                                 // before the opacity is considered.
                                 if (m == 0) return d;
                                 // Mask and opacity are multiplied into one weight: mask 85 at
                                 // opacity 51 gives 17. Only when both are 255 is the weight full,
                                 // and then the source is taken without any rounding.
                                 const int32_t g = mul8(m, opacity);
                                 return g == 255 ? s : blend8(d, s, g);
                               });
}

void RefBNMergeNormalDeep(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                          int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes, int32_t opacity) {
  // The opacity arrives on the 8-bit scale and must be widened before it can be multiplied with a
  // 16-bit mask.
  const int32_t o = widen8to16(opacity);
  WalkMasked<uint16_t, uint16_t>(src, dst, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes,
                                 [=](int32_t d, int32_t s, int32_t m) {
                                   if (m == 0) return d;
                                   const int32_t f = mul16(m, o);
                                   // A weighted mean with 16384 added so that the shift by 15
                                   // rounds to nearest. For samples up to 32768 the two products
                                   // add up to at most 2^30, which fits int32_t. Weight 16384 with
                                   // s 32768 and d 0 gives 16384.
                                   return f == 32768 ? s : (f * s + (32768 - f) * d + 16384) >> 15;
                                 });
}

// The mask works the other way round from RefBNBlendRect: 0 brings in the source and 255 keeps the
// destination.
void CReverseBlend(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                   int32_t dstRowBytes, int32_t maskRowBytes) {
  WaitForCore();
  WalkMasked<uint8_t, uint8_t>(src, dst, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes,
                               [](int32_t d, int32_t s, int32_t m) {
                                 if (m == 0) return s;
                                 if (m == 255) return d;
                                 // The two cases keep the difference passed to mul8 from going
                                 // negative, starting from the smaller value each time. d 100, s
                                 // 185 and mask 204 give 100 + 85 * 51 / 255 = 117.
                                 if (d < s) return d + mul8(s - d, 255 - m);
                                 if (s < d) return s + mul8(d - s, m);
                                 return d;
                               });
}

void CReverseBlend16Mask8(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                          int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {
  // The samples are taken as unsigned, so a difference must be formed larger minus smaller or it
  // would wrap to a huge number. The comparison below sees to that.
  WalkMasked<uint16_t, uint8_t>(src, dst, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes,
                                [](uint32_t d, uint32_t s, uint32_t m) {
                                  if (m == 0) return s;
                                  if (m == 255) return d;
                                  // Adding 127 before dividing by 255 rounds to nearest. d 1000, s
                                  // 2000 and mask 204 give 1000 * 51 + 127 = 51127, which divides
                                  // to 200, so the result is 1200.
                                  if (d < s) return d + ((s - d) * (255 - m) + 127) / 255;
                                  // Here d is at least s, and equal samples add 127 / 255 = 0 and
                                  // return s.
                                  return s + ((d - s) * m + 127) / 255;
                                });
}

void CReverseBlendFloatMask8(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                             int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {
  WalkMasked<float, uint8_t>(src, dst, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes,
                             [](float d, float s, int32_t m) {
                               if (m == 0) return s;
                               // Returned directly so that a full mask keeps the destination bit
                               // for bit; going through the scaled difference could change it by
                               // rounding.
                               if (m == 255) return d;
                               return s + ((d - s) * float(m)) * kNormalKernelsInv255;
                             });
}

void RefBNThresholdBlend(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                         int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {
  // Testing the top bit is the same as comparing an 8-bit mask with 128: 127 keeps the destination
  // and 128 takes the source, with no mixing between.
  WalkMasked<uint8_t, uint8_t>(src, dst, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes,
                               [](int32_t d, int32_t s, int32_t m) { return m & 128 ? s : d; });
}

void RefBNThresholdBlend2(int32_t value, void* dst, const void* mask, int32_t rows, int32_t columns,
                          int32_t dstRowBytes, int32_t maskRowBytes) {
  // The same switch at 128 with one constant in place of a source plane.
  WalkConst<uint8_t, uint8_t>(dst, mask, rows, columns, dstRowBytes, maskRowBytes,
                              [=](int32_t d, int32_t m) { return m & 128 ? value : d; });
}

void RefBNBlendBitRect(const void* srcBits, void* dstBits, const void* mask, int32_t rows, int32_t columns,
                       int32_t srcBitOffset, int32_t dstBitOffset, int32_t srcRowBytes, int32_t dstRowBytes,
                       int32_t maskRowBytes) {
  // A plain copy of the bit: a set bit is put in with OR, a clear one taken out with AND. The cast
  // is needed because the byte operators work in int.
  WalkBits(srcBits, dstBits, mask, rows, columns, srcBitOffset, dstBitOffset, srcRowBytes, dstRowBytes, maskRowBytes,
           [](uint8_t out, uint8_t at, bool bit) { return uint8_t(bit ? out | at : out & ~at); });
}

void RefBNDarkenBitRect(const void* srcBits, void* dstBits, const void* mask, int32_t rows, int32_t columns,
                        int32_t srcBitOffset, int32_t dstBitOffset, int32_t srcRowBytes, int32_t dstRowBytes,
                        int32_t maskRowBytes) {
  // Clear source bits change nothing, so the result is the OR of both planes where the mask
  // passes. A set bit is what counts as dark.
  WalkBits(srcBits, dstBits, mask, rows, columns, srcBitOffset, dstBitOffset, srcRowBytes, dstRowBytes, maskRowBytes,
           [](uint8_t out, uint8_t at, bool bit) { return uint8_t(bit ? out | at : out); });
}

void RefBNLightenBitRect(const void* srcBits, void* dstBits, const void* mask, int32_t rows, int32_t columns,
                         int32_t srcBitOffset, int32_t dstBitOffset, int32_t srcRowBytes, int32_t dstRowBytes,
                         int32_t maskRowBytes) {
  // The counterpart of the darken form: clear source bits clear the destination and set ones
  // change nothing, which amounts to the AND of both planes under the mask.
  WalkBits(srcBits, dstBits, mask, rows, columns, srcBitOffset, dstBitOffset, srcRowBytes, dstRowBytes, maskRowBytes,
           [](uint8_t out, uint8_t at, bool bit) { return uint8_t(bit ? out : out & ~at); });
}

}  // extern "C"
