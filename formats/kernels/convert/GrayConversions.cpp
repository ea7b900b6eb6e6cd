// GrayConversions.cpp - depth conversions with optional dither, gray rescaling and clipping, gray from colour.
#include "formats/kernels/convert/BNConvert.h"

#include "formats/kernels/core/BNCore.h"
#include "formats/kernels/core/BNUnaligned.h"

#include <math.h>
#include <string.h>

using namespace BNKernels;

namespace {

// The extern "C" functions whose names start with C call this before they touch pixels, directly
// or by way of Narrow; the RefBN ones do not call it themselves.
void GrayConversionsWait() { BNSlot<void (*)(void)>(BNCore, kBNWaitFinished)(); }

// Per-sample conversions shared by the step, plain and undithered paths.
inline uint16_t To16(uint8_t v) { return static_cast<uint16_t>((uint32_t(v) * 32768u + 127u) / 255u); }
// The product is formed in double and rounded to float once at the end, so 255 gives exactly 1.0f.
inline float ToFloat(uint8_t v) { return static_cast<float>(v * (1.0 / 255.0)); }
// The factor is a power of two and any 16-bit integer fits a float exactly, so nothing is rounded
// here. Full scale is 32768, not 65535: 32768 gives 1.0f.
inline float ToFloat(uint16_t v) { return static_cast<float>(v) * (1.0f / 32768.0f); }
// Adding 16384, half of 32768, rounds to nearest. With v = 16384 the sum is 4177920 + 16384 =
// 4194304, and the shift gives 128; v = 32768 gives 255.
inline uint8_t To8(uint16_t v) { return static_cast<uint8_t>((uint32_t(v) * 255u + 16384u) >> 15); }
// The limits are tested before the cast because converting an out-of-range double to an integer is
// undefined. Infinity takes the first return, and 0.5 becomes 127.5 + 0.5 = 128.
inline uint8_t To8(float x) {
  if (x > 1.0f) return 255;
  if (!(x >= 0.0f)) return 0;  // below 0, or NaN
  return static_cast<uint8_t>(static_cast<double>(x) * 255.0 + 0.5);
}
// Same scheme with full scale 32768: 0.5 gives 16384, and anything above 1 gives 32768 rather than
// 65535.
inline uint16_t To16(float x) {
  if (x > 1.0f) return 32768;
  if (!(x >= 0.0f)) return 0;
  return static_cast<uint16_t>(static_cast<double>(x) * 32768.0 + 0.5);
}

// Dithered forms: n is a noise value 0..32767.
inline uint8_t To8(uint16_t v, uint32_t n) { return static_cast<uint8_t>((uint32_t(v) * 255u + n) >> 15); }
// NaN fails the first test and, through the negated comparison, ends up as 0, so the dithered
// forms treat it as the plain ones do.
inline double Clamp01(float x) { return x > 1.0f ? 1.0 : !(x >= 0.0f) ? 0.0 : static_cast<double>(x); }
// The noise term lies in 0 up to just under 1 and takes the place of the 0.5 used for rounding. An
// input of 1 stays below 256 and truncates to 255, and an input of 0 stays 0, so black and white
// get no speckle.
inline uint8_t To8(float x, uint32_t n) { return static_cast<uint8_t>(Clamp01(x) * 255.0 + n / 32768.0); }
// The largest sum is just under 32769, so the result never passes 32768.
inline uint16_t To16(float x, uint32_t n) { return static_cast<uint16_t>(Clamp01(x) * 32768.0 + n / 32768.0); }

// Samples at any address.
template <typename T>
inline T GrayConversionsLoad(const uint8_t* p) {
  // Copying through memcpy lets callers pass odd addresses and byte steps that are not a multiple
  // of the sample size; a direct typed read would need alignment.
  T v;
  memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
inline void GrayConversionsStore(uint8_t* p, T v) {
  memcpy(p, &v, sizeof v);
}

// Row bytes of a plane of Ts: a whole number of elements, truncated toward zero.
template <typename T>
inline ptrdiff_t GrayConversionsRowBytes(int32_t rowBytes) {
  // With 16-bit samples 7 becomes 6 and -7 becomes -6, so rows may also run upwards in memory.
  return static_cast<ptrdiff_t>(rowBytes / int32_t(sizeof(T))) * ptrdiff_t(sizeof(T));
}

// The general loop over rows and columns with byte steps.
template <typename S, typename D, typename Op>
void Convert(const void* src, void* dst, int32_t rows, int32_t columns, ptrdiff_t srcRow, ptrdiff_t dstRow,
             ptrdiff_t srcStep, ptrdiff_t dstStep, Op op) {
  // Empty or negative sizes write nothing.
  if (rows < 1 || columns < 1) return;
  for (int32_t r = 0; r < rows; ++r) {
    // Each row start is computed afresh from the base pointer, so the column steps of one row
    // never affect the next. The product is of type ptrdiff_t, which keeps tall planes from
    // overflowing 32 bits where pointers are wider.
    const uint8_t* s = static_cast<const uint8_t*>(src) + r * srcRow;
    uint8_t* d = static_cast<uint8_t*>(dst) + r * dstRow;
    for (int32_t c = 0; c < columns; ++c, s += srcStep, d += dstStep) GrayConversionsStore<D>(d, op(GrayConversionsLoad<S>(s)));
  }
}

// The noise cursor of a dithered run: derived from the destination address
// (its low 32 bits), rounded to an even address at each row start, one
// 16-bit word per pixel, moved back by the wrap distance after a row that
// reached the limit.
class GrayConversionsNoiseCursor {
 public:
  explicit GrayConversionsNoiseCursor(const void* dst) {
    const uint32_t d = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dst));
    // The unsigned arithmetic wraps by design and the remainder puts the start 0 to 12280 bytes
    // into the table. Equal low address bits give equal noise, so a repeated conversion into the
    // same buffer gives the same pixels as long as the table is unchanged.
    fCursor = pNoiseData + ((d * 1103515245u + 12345u) >> 3) % 12281u;
  }
  // Rounds up, so an odd cursor moves one byte forward and an even one stays. StartRow, then one
  // Next per pixel, then EndRow is the order DitherRows and CRGB48toRGB24 follow.
  void StartRow() {
    fCursor = reinterpret_cast<const uint8_t*>((reinterpret_cast<uintptr_t>(fCursor) + 1) & ~uintptr_t(1));
  }
  uint32_t Next() {
    // The two bytes are joined low byte first and the top bit is dropped, which keeps n within the
    // 0..32767 that the dithered conversions count on.
    const uint32_t n = (uint32_t(fCursor[0]) | uint32_t(fCursor[1]) << 8) & 0x7FFF;
    fCursor += 2;
    return n;
  }
  void EndRow() {
    // The limit is tested here and not in Next, so a whole row is read without a check. That holds
    // only if the row is short enough for the table, which SplitForNoise sees to.
    if (fCursor >= pNoiseLimit) fCursor -= pNoiseWrap;
  }

 private:
  const uint8_t* fCursor;
};

// Splits a run of columns until the noise table can cover one row of it (4
// bytes of table per column beyond the wrap), converting the first halves
// by nested calls; answers the columns left for the caller.
template <typename Nested>
int32_t SplitForNoise(int32_t columns, Nested nested) {
  // If the table covered 100 columns, a run of 250 would go as a nested 125, then a nested 62,
  // leaving 63 for the caller. The nested 125 splits itself again in the same way. A single column
  // is never split, so the loop ends.
  while (columns > 1 && int64_t(4) * columns > int64_t(pNoiseLength) - pNoiseWrap) {
    const int32_t half = columns / 2;
    // The nested call has to convert the leftmost columns and move the caller's pointers past
    // them, because the count returned describes only what remains on the right.
    nested(half);
    columns -= half;
  }
  return columns;
}

// Expects positive sizes, an installed noise table and a column count that has been through
// SplitForNoise. It checks none of these itself.
template <typename S, typename D, typename Op>
void DitherRows(const void* src, void* dst, int32_t rows, int32_t columns, ptrdiff_t srcRow, ptrdiff_t dstRow,
                Op op) {
  // One cursor serves all rows and runs on from row to row, so neighbouring rows do not repeat the
  // same noise.
  GrayConversionsNoiseCursor noise(dst);
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = static_cast<const uint8_t*>(src) + r * srcRow;
    uint8_t* d = static_cast<uint8_t*>(dst) + r * dstRow;
    noise.StartRow();
    for (int32_t c = 0; c < columns; ++c) GrayConversionsStore<D>(d + c * sizeof(D), op(GrayConversionsLoad<S>(s + c * sizeof(S)), noise.Next()));
    noise.EndRow();
  }
}

using Gray8Proc = void (*)(const void*, void*, int32_t, int32_t, int32_t, int32_t);
using GrayDitherProc = void (*)(const void*, void*, int32_t, int32_t, int32_t, int32_t, uint8_t);

// A narrowing kernel: undithered, or dithered in runs the noise table covers.
template <typename S, typename D, typename Plain, typename Noisy>
void Narrow(GrayDitherProc self, const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
            int32_t dstRowBytes, uint8_t dither, Plain plain, Noisy noisy) {
  // The wait comes before the size test, so it happens even for an empty rectangle. Nested calls
  // through self wait again.
  GrayConversionsWait();
  if (rows < 1 || columns < 1) return;
  const ptrdiff_t srcRow = GrayConversionsRowBytes<S>(srcRowBytes), dstRow = GrayConversionsRowBytes<D>(dstRowBytes);
  // Without an installed noise table there is nothing to dither with.
  if (!dither || !pNoiseData) {
    // Plain conversion needs no table and therefore no splitting; the whole rectangle goes in one
    // pass.
    Convert<S, D>(src, dst, rows, columns, srcRow, dstRow, sizeof(S), sizeof(D), plain);
    return;
  }
  const uint8_t* s = static_cast<const uint8_t*>(src);
  uint8_t* d = static_cast<uint8_t*>(dst);
  // The lambda captures s and d by reference. After the split they point at the first column not
  // yet converted, which is where DitherRows takes over.
  columns = SplitForNoise(columns, [&](int32_t half) {
    // Gets the untrimmed row bytes, since self trims them again, and all rows, so the rectangle is
    // divided into vertical strips. Each strip derives its own noise start from its own
    // destination address.
    self(s, d, rows, half, srcRowBytes, dstRowBytes, dither);
    s += half * sizeof(S);
    d += half * sizeof(D);
  });
  DitherRows<S, D>(s, d, rows, columns, srcRow, dstRow, noisy);
}

// Here rowElements and step count 16-bit elements, unlike the byte steps of Convert. Each sample
// is read, passed to op and written back before the next one is touched.
template <typename T, typename Op>
void InPlace(void* plane, int32_t rows, int32_t columns, ptrdiff_t rowElements, ptrdiff_t step, Op op) {
  if (rows < 1 || columns < 1) return;
  U16* row = static_cast<U16*>(plane);
  for (int32_t r = 0; r < rows; ++r, row += rowElements) {
    U16* p = row;
    for (int32_t c = 0; c < columns; ++c, p += step) *p = op(*p);
  }
}

// Rescaling a 16-bit range: f > oldMax gives newMax, else f * newMax / oldMax
// rounded half up, all in unsigned 32 bits.
struct Rescale {
  // Both values are held unsigned so that the product and the rounding term in the call operator
  // use unsigned arithmetic.
  uint32_t oldMax, newMax;
  uint16_t operator()(uint16_t f) const {
    // Samples above the old maximum are pinned before any arithmetic, which also keeps the
    // quotient from exceeding newMax.
    if (f > oldMax) return static_cast<uint16_t>(newMax);
    // Only f = 0 can get here with oldMax 0, since anything larger has already returned newMax.
    // The line prevents a division by zero.
    if (oldMax == 0) return 0;
    // With oldMax 100 and newMax 32768, f = 50 gives (1638400 + 50) / 100 = 16384.
    return static_cast<uint16_t>((uint32_t(f) * newMax + oldMax / 2) / oldMax);
  }
};

// The three source planes share one row stride. All three samples are loaded before the result is
// stored at the same offset, so dst may be one of the source planes if the row bytes agree.
template <typename T, typename Gray>
void ThreePlanes(const void* a, const void* b, const void* c, void* dst, int32_t rows, int32_t columns,
                 int32_t srcRowBytes, int32_t dstRowBytes, Gray gray) {
  if (rows < 1 || columns < 1) return;
  const ptrdiff_t sr = GrayConversionsRowBytes<T>(srcRowBytes), dr = GrayConversionsRowBytes<T>(dstRowBytes);
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t *pa = static_cast<const uint8_t*>(a) + r * sr, *pb = static_cast<const uint8_t*>(b) + r * sr,
                  *pc = static_cast<const uint8_t*>(c) + r * sr;
    uint8_t* d = static_cast<uint8_t*>(dst) + r * dr;
    for (int32_t i = 0; i < columns; ++i) {
      const size_t o = i * sizeof(T);
      GrayConversionsStore<T>(d + o, gray(GrayConversionsLoad<T>(pa + o), GrayConversionsLoad<T>(pb + o), GrayConversionsLoad<T>(pc + o)));
    }
  }
}

// The weights add up to 16384, which is 1 << 14, so equal inputs come back unchanged: 200, 200,
// 200 gives 200. Pure red 255 gives (1253325 + 8192) >> 14 = 76. Even three inputs of 65535 stay
// within 32 bits.
inline uint32_t Lum(uint32_t r, uint32_t g, uint32_t b) { return (4915u * r + 9667u * g + 1802u * b + 8192u) >> 14; }

}  // namespace

extern "C" {

void CGray8toGray16(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                    int32_t dstRowBytes) {
  GrayConversionsWait();
  // Source samples are single bytes, so only the destination stride needs trimming. A value of 128
  // becomes 4194431 / 255 = 16448, and To8 takes that back to 128.
  Convert<uint8_t, uint16_t>(src, dst, rows, columns, srcRowBytes, GrayConversionsRowBytes<uint16_t>(dstRowBytes), 1, 2,
                             [](uint8_t v) { return To16(v); });
}

void CGray8toGray32(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                    int32_t dstRowBytes) {
  GrayConversionsWait();
  // Steps of 1 and 4 bytes mean packed samples on both sides.
  Convert<uint8_t, float>(src, dst, rows, columns, srcRowBytes, GrayConversionsRowBytes<float>(dstRowBytes), 1, 4,
                          [](uint8_t v) { return ToFloat(v); });
}

void CGray16toGray32(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                     int32_t dstRowBytes) {
  GrayConversionsWait();
  Convert<uint16_t, float>(src, dst, rows, columns, GrayConversionsRowBytes<uint16_t>(srcRowBytes), GrayConversionsRowBytes<float>(dstRowBytes), 2,
                           4, [](uint16_t v) { return ToFloat(v); });
}

void CGray16toGray8(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                    int32_t dstRowBytes, uint8_t dither) {
  // The function hands its own address to Narrow, which calls it back for the left parts of a run
  // too wide for the noise table.
  Narrow<uint16_t, uint8_t>(&CGray16toGray8, src, dst, rows, columns, srcRowBytes, dstRowBytes, dither,
                            [](uint16_t v) { return To8(v); }, [](uint16_t v, uint32_t n) { return To8(v, n); });
}

void CGray32toGray8(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                    int32_t dstRowBytes, uint8_t dither) {
  Narrow<float, uint8_t>(&CGray32toGray8, src, dst, rows, columns, srcRowBytes, dstRowBytes, dither,
                         [](float x) { return To8(x); }, [](float x, uint32_t n) { return To8(x, n); });
}

void CGray32toGray16(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                     int32_t dstRowBytes, uint8_t dither) {
  // Dithering pays off here too, since a float holds finer levels than the 32769 steps of the
  // destination.
  Narrow<float, uint16_t>(&CGray32toGray16, src, dst, rows, columns, srcRowBytes, dstRowBytes, dither,
                          [](float x) { return To16(x); }, [](float x, uint32_t n) { return To16(x, n); });
}

// Steps are in bytes and may skip over other components: srcStep 4 with dstStep 2 pulls one
// channel out of four-byte pixels into a packed 16-bit plane.
void CStepComp8to16(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                    int32_t dstRowBytes, int32_t srcStep, int32_t dstStep) {
  GrayConversionsWait();
  // Packed data goes to the kernel in the BNConvert slot, not directly to CGray8toGray16, so what
  // runs is whatever the slot holds.
  if (srcStep == 1 && dstStep == 2)
    return BNSlot<Gray8Proc>(BNConvert, kBNGray8toGray16)(src, dst, rows, columns, srcRowBytes, dstRowBytes);
  Convert<uint8_t, uint16_t>(src, dst, rows, columns, srcRowBytes, GrayConversionsRowBytes<uint16_t>(dstRowBytes), srcStep, dstStep,
                             [](uint8_t v) { return To16(v); });
}

void CStepComp8to32(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                    int32_t dstRowBytes, int32_t srcStep, int32_t dstStep) {
  GrayConversionsWait();
  if (srcStep == 1 && dstStep == 4)
    return BNSlot<Gray8Proc>(BNConvert, kBNGray8toGray32)(src, dst, rows, columns, srcRowBytes, dstRowBytes);
  Convert<uint8_t, float>(src, dst, rows, columns, srcRowBytes, GrayConversionsRowBytes<float>(dstRowBytes), srcStep, dstStep,
                          [](uint8_t v) { return ToFloat(v); });
}

void CStepComp16to8(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                    int32_t dstRowBytes, int32_t srcStep, int32_t dstStep) {
  GrayConversionsWait();
  // The last argument of 0 turns dithering off, so the packed route asks for the same plain
  // rounding as the stepped loop below.
  if (srcStep == 2 && dstStep == 1)
    return BNSlot<GrayDitherProc>(BNConvert, kBNGray16toGray8)(src, dst, rows, columns, srcRowBytes, dstRowBytes, 0);
  Convert<uint16_t, uint8_t>(src, dst, rows, columns, GrayConversionsRowBytes<uint16_t>(srcRowBytes), dstRowBytes, srcStep, dstStep,
                             [](uint16_t v) { return To8(v); });
}

void CStepComp16to32(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                     int32_t dstRowBytes, int32_t srcStep, int32_t dstStep) {
  GrayConversionsWait();
  if (srcStep == 2 && dstStep == 4)
    return BNSlot<Gray8Proc>(BNConvert, kBNGray16toGray32)(src, dst, rows, columns, srcRowBytes, dstRowBytes);
  Convert<uint16_t, float>(src, dst, rows, columns, GrayConversionsRowBytes<uint16_t>(srcRowBytes), GrayConversionsRowBytes<float>(dstRowBytes),
                           srcStep, dstStep, [](uint16_t v) { return ToFloat(v); });
}

void CStepComp32to8(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                    int32_t dstRowBytes, int32_t srcStep, int32_t dstStep) {
  GrayConversionsWait();
  // The packed case is tested in bytes: 4 for a float source and 1 for the destination.
  if (srcStep == 4 && dstStep == 1)
    return BNSlot<GrayDitherProc>(BNConvert, kBNGray32toGray8)(src, dst, rows, columns, srcRowBytes, dstRowBytes, 0);
  Convert<float, uint8_t>(src, dst, rows, columns, GrayConversionsRowBytes<float>(srcRowBytes), dstRowBytes, srcStep, dstStep,
                          [](float x) { return To8(x); });
}

void CStepComp32to16(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                     int32_t dstRowBytes, int32_t srcStep, int32_t dstStep) {
  GrayConversionsWait();
  if (srcStep == 4 && dstStep == 2)
    return BNSlot<GrayDitherProc>(BNConvert, kBNGray32toGray16)(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                                                                0);
  // Only the strides are trimmed to whole elements. The steps are used as given, and the unaligned
  // load and store accept any value.
  Convert<float, uint16_t>(src, dst, rows, columns, GrayConversionsRowBytes<float>(srcRowBytes), GrayConversionsRowBytes<uint16_t>(dstRowBytes),
                           srcStep, dstStep, [](float x) { return To16(x); });
}

void CScaledGray16toGray16(void* plane, int32_t oldMax, int32_t newMax, int32_t rows, int32_t columns,
                           int32_t rowBytes) {
  GrayConversionsWait();
  // Row bytes are halved because InPlace moves in 16-bit elements.
  InPlace<uint16_t>(plane, rows, columns, rowBytes / 2, 1, Rescale{uint32_t(oldMax), uint32_t(newMax)});
}

// columnStep counts 16-bit samples, not bytes as in the CStepComp functions: a step of 4 rescales
// one channel of four-channel 16-bit pixels and leaves the other three alone.
void RefBNScaledStepGray16toGray16(void* plane, int32_t oldMax, int32_t newMax, int32_t rows, int32_t columns,
                                   int32_t columnStep, int32_t rowBytes) {
  if (columnStep == 1) {
    BNSlot<decltype(&CScaledGray16toGray16)>(BNConvert, kBNScaledGray16toGray16)(plane, oldMax, newMax, rows, columns,
                                                                                 rowBytes);
    return;
  }
  InPlace<uint16_t>(plane, rows, columns, rowBytes / 2, columnStep, Rescale{uint32_t(oldMax), uint32_t(newMax)});
}

void CRGB48toRGB24(const void* red16, const void* green16, const void* blue16, void* red8, void* green8,
                   void* blue8, int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                   uint8_t dither) {
  GrayConversionsWait();
  // Checked before the split, since DitherRows and its size rules are not involved here.
  if (rows < 1 || columns < 1) return;
  const ptrdiff_t sr = GrayConversionsRowBytes<uint16_t>(srcRowBytes), dr = dstRowBytes;
  const uint8_t* s[3] = {static_cast<const uint8_t*>(red16), static_cast<const uint8_t*>(green16),
                         static_cast<const uint8_t*>(blue16)};
  uint8_t* d[3] = {static_cast<uint8_t*>(red8), static_cast<uint8_t*>(green8), static_cast<uint8_t*>(blue8)};
  // Without dither the planes are independent and are converted one after another.
  if (!dither || !pNoiseData) {
    for (int k = 0; k < 3; ++k)
      Convert<uint16_t, uint8_t>(s[k], d[k], rows, columns, sr, dr, 2, 1, [](uint16_t v) { return To8(v); });
    return;
  }
  columns = SplitForNoise(columns, [&](int32_t half) {
    // Calls the whole function again for the left part, with all three planes, so the strips keep
    // their channels together.
    CRGB48toRGB24(s[0], s[1], s[2], d[0], d[1], d[2], rows, half, srcRowBytes, dstRowBytes, dither);
    for (int k = 0; k < 3; ++k) {
      // Source pointers advance by two bytes per column and destination pointers by one.
      s[k] += half * 2;
      d[k] += half;
    }
  });
  // The start depends on the red destination alone, because the three channels share one cursor.
  GrayConversionsNoiseCursor noise(d[0]);
  for (int32_t r = 0; r < rows; ++r) {
    noise.StartRow();
    for (int32_t c = 0; c < columns; ++c) {
      // One noise value serves all three channels of a pixel. Equal red, green and blue therefore
      // stay equal, and neutral grays pick up no colour from the dither; a draw per channel would
      // tint them.
      const uint32_t n = noise.Next();
      for (int k = 0; k < 3; ++k) d[k][r * dr + c] = To8(GrayConversionsLoad<uint16_t>(s[k] + r * sr + c * 2), n);
    }
    noise.EndRow();
  }
}

// Works in place and brings samples into the 0..32768 range that the 16-bit conversions here use
// as full scale.
void CClipDeepRect(void* plane, int32_t rows, int32_t columns, int32_t rowBytes) {
  GrayConversionsWait();
  // A set top bit reads as negative, so 32768 and above all become 32768: 40000 is cut to 32768,
  // while 32767 is kept.
  InPlace<uint16_t>(plane, rows, columns, rowBytes / 2, 1,
                    [](uint16_t v) { return static_cast<uint16_t>(int16_t(v) < 0 ? 32768 : v); });
}

void RefBNRGBtoGray(const void* src, void* dst, int32_t count) {
  const uint8_t* s = static_cast<const uint8_t*>(src);
  uint8_t* d = static_cast<uint8_t*>(dst);
  // Pixels are four bytes wide and the first byte is ignored. The write position never overtakes
  // the read position, so dst may start at src.
  for (int32_t i = 0; i < count; ++i, s += 4) d[i] = static_cast<uint8_t>(Lum(s[1], s[2], s[3]));
}

void RefBNRGBtoGray3(const void* red, const void* green, const void* blue, void* dst, int32_t rows, int32_t columns,
                     int32_t srcRowBytes, int32_t dstRowBytes) {
  ThreePlanes<uint8_t>(red, green, blue, dst, rows, columns, srcRowBytes, dstRowBytes,
                       [](uint8_t r, uint8_t g, uint8_t b) { return static_cast<uint8_t>(Lum(r, g, b)); });
}

void RefBNRGBtoGray3Deep(const void* red, const void* green, const void* blue, void* dst, int32_t rows,
                         int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes) {
  // Full scale 32768 in all three channels gives 32768, so the result needs no clipping as long as
  // the inputs are within range.
  ThreePlanes<uint16_t>(red, green, blue, dst, rows, columns, srcRowBytes, dstRowBytes,
                        [](uint16_t r, uint16_t g, uint16_t b) { return static_cast<uint16_t>(Lum(r, g, b)); });
}

void RefBNRGBtoGray3Float(const void* red, const void* green, const void* blue, void* dst, int32_t rows,
                          int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes) {
  // Nothing is clamped, so values below 0 or above 1 carry through to the gray plane.
  ThreePlanes<float>(red, green, blue, dst, rows, columns, srcRowBytes, dstRowBytes,
                     [](float r, float g, float b) { return r * 0.3f + g * 0.59f + b * 0.11f; });
}

void RefBNCMYKtoGray3(const void* cyan, const void* magenta, const void* yellow, const void* black, void* dst,
                      int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes) {
  if (rows < 1 || columns < 1) return;
  for (int32_t r = 0; r < rows; ++r) {
    // Widened before the multiplication, so the offset of a late row cannot overflow 32 bits where
    // pointers are wider.
    const ptrdiff_t o = ptrdiff_t(r) * srcRowBytes;
    const uint8_t *c = static_cast<const uint8_t*>(cyan) + o, *m = static_cast<const uint8_t*>(magenta) + o,
                  *y = static_cast<const uint8_t*>(yellow) + o, *k = static_cast<const uint8_t*>(black) + o;
    uint8_t* d = static_cast<uint8_t*>(dst) + ptrdiff_t(r) * dstRowBytes;
    for (int32_t i = 0; i < columns; ++i) {
      // Black scales the luminance of the other three: 255 leaves it unchanged and 0 gives 0, so
      // high sample values mean light.
      const uint32_t t = k[i] * Lum(c[i], m[i], y[i]) + 128;
      // Divides by 255 with rounding, without a division. For black 128 and luminance 200, t is
      // 25728, t >> 8 is 100, and 25828 >> 8 gives 100.
      d[i] = static_cast<uint8_t>((t + (t >> 8)) >> 8);
    }
  }
}

void RefBNCMYKtoGray3Deep(const void* cyan, const void* magenta, const void* yellow, const void* black, void* dst,
                          int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes) {
  if (rows < 1 || columns < 1) return;
  // Strides are turned into 16-bit elements because the row pointers below are typed.
  const ptrdiff_t sr = srcRowBytes / 2, dr = dstRowBytes / 2;
  for (int32_t r = 0; r < rows; ++r) {
    const U16 *c = static_cast<const U16*>(cyan) + r * sr, *m = static_cast<const U16*>(magenta) + r * sr,
              *y = static_cast<const U16*>(yellow) + r * sr, *k = static_cast<const U16*>(black) + r * sr;
    U16* d = static_cast<U16*>(dst) + r * dr;
    // Full scale is 32768, so a shift by 15 replaces the division by 255. The largest in-range
    // product, 32768 * 32768, fits in 32 unsigned bits.
    for (int32_t i = 0; i < columns; ++i)
      d[i] = static_cast<uint16_t>((k[i] * Lum(c[i], m[i], y[i]) + 16384u) >> 15);
  }
}

}  // extern "C"
