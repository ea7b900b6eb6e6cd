// MatteKernels.cpp - applying and removing black, white and grey mattes, transparent colours, white mattes of pixels.
#include "formats/kernels/blend/BNBlend.h"

#include "formats/kernels/core/BNCore.h"
#include "formats/kernels/core/BNUnaligned.h"

using namespace BNKernels;

namespace {

// Blends colour samples with a black, white or mid-grey backdrop according to alpha, and undoes
// such a blend by dividing the alpha out again. Small formulas per backdrop and sample form do the
// arithmetic; the walkers Matte, StepRemove and MatChannels feed them samples from planes, stepped
// bytes or interleaved pixels. Zap instead overwrites colour where alpha is zero, and the
// WhiteMatte templates flatten runs of pixels onto white in place. Matte, StepRemove and Zap run
// the core's wait slot first, while the kernels that take a pixel count do not. Full alpha is 255,
// 32768 or 1, and the formula, walker and element type must agree on it.
void MatteKernelsWait() { BNSlot<void (*)(void)>(BNCore, kBNWaitFinished)(); }

// Walks a colour plane and its alpha plane: dst = op(src, alpha). Row
// distances are in elements (16-bit and float planes pass row bytes halved or
// quartered).
template <typename T, typename Op>
void Matte(const void* src, void* dst, const void* alpha, int32_t rows, int32_t columns, ptrdiff_t srcRow,
           ptrdiff_t dstRow, ptrdiff_t alphaRow, Op op) {
  // Runs before the size test, so an empty rectangle still waits.
  MatteKernelsWait();
  if (rows < 1 || columns < 1) return;
  typedef T E __attribute__((aligned(1), may_alias));
  const E* s = static_cast<const E*>(src);
  E* d = static_cast<E*>(dst);
  const E* a = static_cast<const E*>(alpha);
  // The pointers move by whole elements, which is why the wrappers convert byte distances first.
  // Each sample is read before its result is stored, so src and dst may be the same plane.
  for (int32_t r = 0; r < rows; ++r, s += srcRow, d += dstRow, a += alphaRow)
    for (int32_t c = 0; c < columns; ++c) d[c] = op(s[c], a[c]);
}

template <typename Op>
void Matte8(const void* src, void* dst, const void* alpha, int32_t rows, int32_t columns, int32_t srcRowBytes,
            int32_t dstRowBytes, int32_t alphaRowBytes, Op op) {
  // Byte samples make row bytes and elements the same number. The formulas return int32_t, and the
  // inner lambda narrows that to the sample type.
  Matte<uint8_t>(src, dst, alpha, rows, columns, srcRowBytes, dstRowBytes, alphaRowBytes,
                 [op](uint8_t c, uint8_t a) { return static_cast<uint8_t>(op(c, a)); });
}

template <typename Op>
void Matte16(const void* src, void* dst, const void* alpha, int32_t rows, int32_t columns, int32_t srcRowBytes,
             int32_t dstRowBytes, int32_t alphaRowBytes, Op op) {
  // Halving turns bytes into 16-bit elements and drops an odd byte, so 101 becomes 50 elements.
  Matte<uint16_t>(src, dst, alpha, rows, columns, srcRowBytes >> 1, dstRowBytes >> 1, alphaRowBytes >> 1,
                  [op](uint16_t c, uint16_t a) { return static_cast<uint16_t>(op(c, a)); });
}

template <typename Op>
void MatteF(const void* src, void* dst, const void* alpha, int32_t rows, int32_t columns, int32_t srcRowBytes,
            int32_t dstRowBytes, int32_t alphaRowBytes, Op op) {
  Matte<float>(src, dst, alpha, rows, columns, srcRowBytes >> 2, dstRowBytes >> 2, alphaRowBytes >> 2, op);
}

// Per-sample formulas, 8-bit.
int32_t ApplyBlack8(int32_t c, int32_t a) { return mul8(c, a); }
// Works on the distance from white, so alpha 0 gives 255 and alpha 255 gives c back. For c 170 and
// alpha 51 the distance 85 shrinks to 17 and the result is 238.
int32_t ApplyWhite8(int32_t c, int32_t a) { return 255 - mul8(255 - c, a); }
// Scales the distance from 128 by alpha, with one form per side so that mul8 never gets a negative
// operand. With alpha 51, c 213 gives 128 + 17 = 145, and c 43 gives 43 + 68 = 111, equally far
// below 128.
int32_t ApplyGray8(int32_t c, int32_t a) { return c >= 128 ? 128 + mul8(a, c - 128) : c + mul8(255 - a, 128 - c); }
// The table is indexed by colour, then alpha. It undoes ApplyBlack8 up to rounding: colour 17 at
// alpha 51 returns to 85.
int32_t RemoveBlack8(int32_t c, int32_t a) { return pDivTable[c][a]; }
// The same division on the distance from white: 238 at alpha 51 has distance 17, which grows to 85
// and gives 170.
int32_t RemoveWhite8(int32_t c, int32_t a) { return 255 - pDivTable[255 - c][a]; }
int32_t RemoveGray8(int32_t c, int32_t a) {
  if (c >= 128) {
    const int32_t v = 128 + pDivTable[c - 128][a];
    // The table can return up to 255, so the sum may reach 383 and needs the cap. The dark side
    // below can likewise go under 0.
    return v > 255 ? 255 : v;
  }
  const int32_t v = 128 - pDivTable[128 - c][a];
  return v < 0 ? 0 : v;
}

// 16-bit.
int32_t ApplyBlack16(int32_t c, int32_t a) { return mul16(c, a); }
int32_t ApplyWhite16(int32_t c, int32_t a) { return 32768 - mul16(32768 - c, a); }
// The 16-bit midpoint is 16384. c 24576 at alpha 16384 halves its distance of 8192 and gives
// 20480.
int32_t ApplyGray16(int32_t c, int32_t a) {
  return c >= 16384 ? 16384 + mul16(a, c - 16384) : c + mul16(32768 - a, 16384 - c);
}
// The division is reached only when 0 < c < a, so the divisor is never 0. A colour at or above its
// alpha, alpha 0 included, becomes full.
int32_t RemoveBlack16(int32_t c, int32_t a) { return c == 0 ? 0 : c < a ? div16(c, a) : 32768; }
int32_t RemoveWhite16(int32_t c, int32_t a) {
  // Pure white has no distance to scale and stays white at any alpha, even 0. Without this line,
  // alpha 0 would fall through to the last return and give 0.
  if (c == 32768) return 32768;
  const int32_t u = 32768 - c;
  return u < a ? 32768 - div16(u, a) : 0;
}
int32_t RemoveGray16(int32_t c, int32_t a) {
  // Mid-grey is returned before alpha is looked at, so it survives alpha 0.
  if (c == 16384) return c;
  if (c > 16384) {
    const int32_t u = c - 16384;
    // Covers alpha 0 and quotients of full or more, which would pass white anyway.
    if (u >= a) return 32768;
    // A distance of 4096 at alpha 16384 doubles to 8192 and gives 24576. A distance of 12288
    // doubles to 24576, for a sum of 40960 that the next line caps at 32768.
    const int32_t v = 16384 + div16(u, a);
    return v > 32768 ? 32768 : v;
  }
  const int32_t u = 16384 - c;
  if (u >= a) return 0;
  const int32_t v = 16384 - div16(u, a);
  return v < 0 ? 0 : v;
}

// Float.
float ApplyBlackF(float c, float a) { return a * c; }
float ApplyWhiteF(float c, float a) { return 1.0f - (1.0f - c) * a; }
// The float forms that apply a matte do not clamp, so colours outside 0..1 stay outside in
// proportion to alpha.
float ApplyGrayF(float c, float a) { return c >= 0.5f ? a * (c - 0.5f) + 0.5f : c + (0.5f - c) * (1.0f - a); }
// Once c is above 0 and below a, the divisor must be positive and the quotient below 1, so no
// clamp is needed.
float RemoveBlackF(float c, float a) { return c <= 0.0f ? 0.0f : a <= c ? 1.0f : c / a; }
float RemoveWhiteF(float c, float a) {
  const float u = 1.0f - c;
  return u <= 0.0f ? 1.0f : a <= u ? 0.0f : 1.0f - u / a;
}
float RemoveGrayF(float c, float a) {
  if (c >= 0.5f) {
    const float u = c - 0.5f;
    if (u <= 0.0f) return 0.5f;
    // The first test guarantees a positive divisor for the second. Written as a negated less-than,
    // the second also sends a NaN quotient to the limit. Colour 0.6 at alpha 0.4 has a quotient of
    // about 0.25 and gives 0.75; a quotient of 0.5 or more gives 1.
    if (a <= u || !(u / a < 0.5f)) return 1.0f;
    return 0.5f + u / a;
  }
  const float u = 0.5f - c;
  if (u <= 0.0f) return 0.5f;
  // A NaN colour fails the comparison with 0.5 at the top, so it lands in this half and comes out
  // as 0.
  if (a <= u || !(u / a < 0.5f)) return 0.0f;
  return 0.5f - u / a;
}

// Removes a matte in place from 8-bit samples that lie a fixed number of bytes apart. The alpha
// pointer comes first in the parameters, but op takes the colour first.
template <typename Op>
void StepRemove(const void* alpha, void* colour, int32_t rows, int32_t columns, int32_t alphaRowBytes,
                int32_t colourRowBytes, int32_t alphaStep, int32_t colourStep, Op op) {
  MatteKernelsWait();
  if (rows < 1 || columns < 1) return;
  for (int32_t r = 0; r < rows; ++r) {
    // Widening r before the multiplication keeps the offset of a far row from overflowing 32 bits
    // on 64-bit targets. Negative row distances work as well.
    const uint8_t* a = static_cast<const uint8_t*>(alpha) + ptrdiff_t(r) * alphaRowBytes;
    uint8_t* c = static_cast<uint8_t*>(colour) + ptrdiff_t(r) * colourRowBytes;
    for (int32_t i = 0; i < columns; ++i, a += alphaStep, c += colourStep) *c = static_cast<uint8_t>(op(*c, *a));
  }
}

// Replaces colour wherever isZero accepts the alpha sample and leaves other pixels as they are.
// Row distances are in elements, as in Matte.
template <typename T, typename Zero>
void Zap(const void* alpha, void* colour, int32_t rows, int32_t columns, ptrdiff_t alphaRow, ptrdiff_t colourRow,
         T value, Zero isZero) {
  MatteKernelsWait();
  if (rows < 1 || columns < 1) return;
  typedef T E __attribute__((aligned(1), may_alias));
  const E* a = static_cast<const E*>(alpha);
  E* c = static_cast<E*>(colour);
  for (int32_t r = 0; r < rows; ++r, a += alphaRow, c += colourRow)
    for (int32_t i = 0; i < columns; ++i)
      if (isZero(a[i])) c[i] = value;
}

// Pixels of channels samples with a separate alpha plane, onto white.
template <typename T, typename Onto>
void WhiteMattePlaneAlpha(void* pixels, const void* alpha, int32_t count, int channels, T full, Onto onto) {
  typedef T E __attribute__((aligned(1), may_alias));
  E* p = static_cast<E*>(pixels);
  const E* a = static_cast<const E*>(alpha);
  for (int32_t i = 0; i < count; ++i, p += channels) {
    const T al = a[i];
    // An opaque pixel already hides the backdrop. Skipping it also saves its samples from a round
    // of arithmetic.
    if (al == full) continue;
    // Zero alpha writes full straight away, whatever colour was stored. The alpha plane itself is
    // not changed, unlike the leading alpha of the next template.
    for (int k = 0; k < channels; ++k) p[k] = al == T(0) ? full : onto(p[k], al);
  }
}

// Pixels of alpha and three samples, onto white; the alpha then 0. Lab
// pixels move a and b towards their neutral value instead.
template <typename T, typename Onto, typename Neutral>
void WhiteMatteLeadingAlpha(void* pixels, int32_t count, T full, T neutral, bool lab, Onto onto,
                            Neutral towardsNeutral) {
  typedef T E __attribute__((aligned(1), may_alias));
  E* p = static_cast<E*>(pixels);
  for (int32_t i = 0; i < count; ++i, p += 4) {
    // Kept in a local because the slot it came from is cleared at the end of the loop body.
    const T al = p[0];
    // The skip also passes over the clearing below, so an opaque pixel keeps its leading sample at
    // full while other pixels end with 0 there.
    if (al == full) continue;
    if (al == T(0)) {
      p[1] = full;
      // With lab set, the last two samples go to the neutral value and only the first becomes
      // full, which is white without a colour cast.
      p[2] = p[3] = lab ? neutral : full;
    } else {
      p[1] = onto(p[1], al);
      for (int k = 2; k < 4; ++k) p[k] = lab ? towardsNeutral(p[k], al) : onto(p[k], al);
    }
    p[0] = T(0);
  }
}

uint8_t Onto8(uint8_t c, uint8_t a) { return static_cast<uint8_t>(ApplyWhite8(c, a)); }
uint16_t Onto16(uint16_t c, uint16_t a) { return static_cast<uint16_t>(32768 - mul16(a, 32768 - c)); }
float OntoF(float c, float a) { return ApplyWhiteF(c, a); }

template <typename Op>
void MatChannels(const void* src, void* dst, const void* alpha, int16_t channels, int32_t count, Op op) {
  // Any other channel count returns with dst untouched and reports nothing.
  if (channels != 1 && channels != 3 && channels != 4) return;
  const uint8_t* s = static_cast<const uint8_t*>(src);
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* a = static_cast<const uint8_t*>(alpha);
  for (int32_t i = 0; i < count; ++i, s += channels, d += channels)
    for (int k = 0; k < channels; ++k) d[k] = static_cast<uint8_t>(op(s[k], a[i]));
}

}  // namespace

extern "C" {

// Defines one exported kernel: form fixes the sample type and row conversion, op the formula. The
// two must be of the same kind, since a 16-bit formula under Matte8 would still compile.
#define BN_MATTE(name, form, op)                                                                                 \
  void name(const void* src, void* dst, const void* alpha, int32_t rows, int32_t columns, int32_t srcRowBytes,   \
            int32_t dstRowBytes, int32_t alphaRowBytes) {                                                        \
    form(src, dst, alpha, rows, columns, srcRowBytes, dstRowBytes, alphaRowBytes, op);                           \
  }

BN_MATTE(CApplyBlackMat, Matte8, ApplyBlack8)
BN_MATTE(CApplyWhiteMat, Matte8, ApplyWhite8)
BN_MATTE(CApplyGrayMat, Matte8, ApplyGray8)
BN_MATTE(CDeBlackMat, Matte8, RemoveBlack8)
BN_MATTE(CDeWhiteMat, Matte8, RemoveWhite8)
BN_MATTE(CDeGrayMat, Matte8, RemoveGray8)
BN_MATTE(CApplyBlackMatDeep, Matte16, ApplyBlack16)
BN_MATTE(CApplyWhiteMatDeep, Matte16, ApplyWhite16)
BN_MATTE(CApplyGrayMatDeep, Matte16, ApplyGray16)
BN_MATTE(CDeBlackMatDeep, Matte16, RemoveBlack16)
BN_MATTE(CDeWhiteMatDeep, Matte16, RemoveWhite16)
BN_MATTE(CDeGrayMatDeep, Matte16, RemoveGray16)
BN_MATTE(CApplyBlackMatFloat, MatteF, ApplyBlackF)
BN_MATTE(CApplyWhiteMatFloat, MatteF, ApplyWhiteF)
BN_MATTE(CApplyGrayMatFloat, MatteF, ApplyGrayF)
BN_MATTE(CDeBlackMatFloat, MatteF, RemoveBlackF)
BN_MATTE(CDeWhiteMatFloat, MatteF, RemoveWhiteF)
BN_MATTE(CDeGrayMatFloat, MatteF, RemoveGrayF)

#undef BN_MATTE

void CStepRemoveBlackMat(const void* alpha, void* colour, int32_t rows, int32_t columns, int32_t alphaRowBytes,
                         int32_t colourRowBytes, int32_t alphaStep, int32_t colourStep) {
  StepRemove(alpha, colour, rows, columns, alphaRowBytes, colourRowBytes, alphaStep, colourStep, RemoveBlack8);
}

void CStepRemoveWhiteMat(const void* alpha, void* colour, int32_t rows, int32_t columns, int32_t alphaRowBytes,
                         int32_t colourRowBytes, int32_t alphaStep, int32_t colourStep) {
  StepRemove(alpha, colour, rows, columns, alphaRowBytes, colourRowBytes, alphaStep, colourStep, RemoveWhite8);
}

void CStepRemoveGrayMat(const void* alpha, void* colour, int32_t rows, int32_t columns, int32_t alphaRowBytes,
                        int32_t colourRowBytes, int32_t alphaStep, int32_t colourStep) {
  StepRemove(alpha, colour, rows, columns, alphaRowBytes, colourRowBytes, alphaStep, colourStep, RemoveGray8);
}

void CZapZeroMatte(const void* alpha, void* colour, int32_t rows, int32_t columns, int32_t alphaRowBytes,
                   int32_t colourRowBytes) {
  Zap<uint8_t>(alpha, colour, rows, columns, alphaRowBytes, colourRowBytes, 255, [](uint8_t a) { return a == 0; });
}

void CZapZeroConstMatte(const void* alpha, void* colour, int32_t rows, int32_t columns, int32_t alphaRowBytes,
                        int32_t colourRowBytes, int32_t value) {
  // Only the low byte of value is stored, so 256 would write 0.
  Zap<uint8_t>(alpha, colour, rows, columns, alphaRowBytes, colourRowBytes, static_cast<uint8_t>(value),
               [](uint8_t a) { return a == 0; });
}

void CZapZeroConstMatteDeep(const void* alpha, void* colour, int32_t rows, int32_t columns, int32_t alphaRowBytes,
                            int32_t colourRowBytes, int32_t value) {
  Zap<uint16_t>(alpha, colour, rows, columns, alphaRowBytes >> 1, colourRowBytes >> 1, static_cast<uint16_t>(value),
                [](uint16_t a) { return a == 0; });
}

void CZapZeroConstMatteFloat(const void* alpha, void* colour, int32_t rows, int32_t columns,
                             int32_t alphaRowBytes, int32_t colourRowBytes, float value) {
  // Negative alpha counts as zero here, while the integer forms test for exactly 0.
  Zap<float>(alpha, colour, rows, columns, alphaRowBytes >> 2, colourRowBytes >> 2, value,
             [](float a) { return a <= 0.0f; });
}

void RefBNWhiteMatteRGB(void* pixels, int32_t count) {
  // With lab off the neutral value and the last function are not used; they merely fill the
  // parameters.
  WhiteMatteLeadingAlpha<uint8_t>(pixels, count, 255, 255, false, Onto8, Onto8);
}

void RefBNWhiteMatteLab(void* pixels, int32_t count) {
  WhiteMatteLeadingAlpha<uint8_t>(pixels, count, 255, 128, true, Onto8, [](uint8_t c, uint8_t a) {
    // Offset from the neutral 128, in the range -128..127, so the arithmetic below is signed.
    const int32_t k = c - 128;
    // Divides a * k by 255 with rounding, using shifts that round down for negative values. The
    // extra 1 taken off for negative k keeps both sides symmetric: at alpha 51, k 85 gives 17 and
    // k -85 gives -17, so the samples become 145 and 111.
    const int32_t t = a * k + 128 - (k < 0 ? 1 : 0);
    return static_cast<uint8_t>(128 + ((t + (t >> 8)) >> 8));
  });
}

void RefBNWhiteMatteRGB16(void* pixels, int32_t count) {
  WhiteMatteLeadingAlpha<uint16_t>(pixels, count, 32768, 32768, false, Onto16, Onto16);
}

void RefBNWhiteMatteLab16(void* pixels, int32_t count) {
  WhiteMatteLeadingAlpha<uint16_t>(pixels, count, 32768, 16384, true, Onto16, [](uint16_t c, uint16_t a) {
    const int32_t k = c - 16384;
    // Adding 16384 rounds the shift by 15 to nearest. The 1 taken off for negative k sends exact
    // halves away from zero on both sides: with alpha 16384, k 1 gives 1 and k -1 gives -1.
    return static_cast<uint16_t>(16384 + ((a * k + 16384 - (k < 0 ? 1 : 0)) >> 15));
  });
}

void RefBNWhiteMatteRGB32(void* pixels, int32_t count) {
  WhiteMatteLeadingAlpha<float>(pixels, count, 1.0f, 1.0f, false, OntoF, OntoF);
}

void RefBNWhiteMatteCMYK(void* pixels, const void* alpha, int32_t count) {
  WhiteMattePlaneAlpha<uint8_t>(pixels, alpha, count, 4, 255, Onto8);
}

void RefBNWhiteMatteGray(void* pixels, const void* alpha, int32_t count) {
  WhiteMattePlaneAlpha<uint8_t>(pixels, alpha, count, 1, 255, Onto8);
}

void RefBNWhiteMatteCMYK16(void* pixels, const void* alpha, int32_t count) {
  WhiteMattePlaneAlpha<uint16_t>(pixels, alpha, count, 4, 32768, Onto16);
}

void RefBNWhiteMatteGray16(void* pixels, const void* alpha, int32_t count) {
  WhiteMattePlaneAlpha<uint16_t>(pixels, alpha, count, 1, 32768, Onto16);
}

void RefBNWhiteMatteGray32(void* pixels, const void* alpha, int32_t count) {
  WhiteMattePlaneAlpha<float>(pixels, alpha, count, 1, 1.0f, OntoF);
}

// Treats count pixels as one unbroken run with one alpha byte per pixel, shared by its channels.
// There are no row distances, so padded images need a call per row.
void RefBNApplyWhiteMatChannels(const void* src, void* dst, const void* alpha, int16_t channels, int32_t count) {
  MatChannels(src, dst, alpha, channels, count, ApplyWhite8);
}

void RefBNApplyBlackMatChannels(const void* src, void* dst, const void* alpha, int16_t channels, int32_t count) {
  MatChannels(src, dst, alpha, channels, count, ApplyBlack8);
}

void RefBNApplyGrayMatChannels(const void* src, void* dst, const void* alpha, int16_t channels, int32_t count) {
  MatChannels(src, dst, alpha, channels, count, ApplyGray8);
}

}  // extern "C"
