// ColourModelKernels.cpp - HSB, HSL and CMYK to RGB or CMY, colour matrices, Lab a/b rescaling and
// indexed samples to eight-byte records (the plain forms).
#include "formats/kernels/convert/BNColourModels.h"
#include "formats/kernels/convert/ColourModelPixel.h"

#include "formats/kernels/core/BNUnaligned.h"

#include <string.h>

using namespace BNKernels;

namespace {

// The in-place 8-bit kernels convert a pixel equal to the one before it by
// copying the converted one before it.
template <typename Convert>
void Chunky8(void* pixels, int32_t count, Convert convert) {
  // Pixels are four packed bytes, compared as one 32-bit word. All four bytes count, so a pixel
  // that differs only in byte 0 is converted again. The shortcut requires that convert depends on
  // nothing but those four bytes.
  uint8_t* p = static_cast<uint8_t*>(pixels);
  uint32_t previousIn = 0, previousOut = 0;
  for (int32_t i = 0; i < count; ++i, p += 4) {
    uint32_t in;
    memcpy(&in, p, 4);
    // The i > 0 test keeps a first pixel of four zero bytes from matching the initial previousIn
    // and taking previousOut's initial 0 without being converted.
    if (i > 0 && in == previousIn) {
      memcpy(p, &previousOut, 4);
      continue;
    }
    // This overwrites the pixel in place, which is why the input word was copied out beforehand.
    convert(p);
    previousIn = in;
    memcpy(&previousOut, p, 4);
  }
}

// Clears the low bit so that rows start a whole number of 16-bit samples apart: 2051 becomes 2050.
// Negative row bytes round downwards, so -5 becomes -6.
inline ptrdiff_t Deep(int32_t rowBytes) { return ptrdiff_t(rowBytes) & ~ptrdiff_t(1); }
// The same for four-byte samples: 1027 becomes 1024 and -5 becomes -8.
inline ptrdiff_t Wide(int32_t rowBytes) { return ptrdiff_t(rowBytes) & ~ptrdiff_t(3); }

template <typename T>
inline T ColourModelKernelsGet(const void* plane, ptrdiff_t offset) {
  // Offsets are in bytes. Copying through memcpy keeps the read valid for a plane that is not
  // aligned for T.
  T v;
  memcpy(&v, static_cast<const uint8_t*>(plane) + offset, sizeof v);
  return v;
}
template <typename T>
inline void ColourModelKernelsPut(void* plane, ptrdiff_t offset, T v) {
  memcpy(static_cast<uint8_t*>(plane) + offset, &v, sizeof v);
}

// Rows of RGB matrix samples of type T with full scale `full`.
template <typename T>
void RGBMatrix(const void* const src[3], void* const dst[3], const int16_t* m, int32_t rows, int32_t columns,
               ptrdiff_t srcRow, ptrdiff_t dstRow, int32_t full) {
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < columns; ++x) {
      const ptrdiff_t s = y * srcRow + ptrdiff_t(x) * ptrdiff_t(sizeof(T)), d = y * dstRow + ptrdiff_t(x) * ptrdiff_t(sizeof(T));
      // All three sources are read before any destination is written, so a destination plane may
      // be its source plane when both row strides are equal.
      const int32_t r = ColourModelKernelsGet<T>(src[0], s), g = ColourModelKernelsGet<T>(src[1], s), b = ColourModelKernelsGet<T>(src[2], s);
      // Output plane j uses the five matrix values from m + 5 * j. The cast to T only drops high
      // bits, so keeping the result within full is up to RGBMatrixSample.
      for (int j = 0; j < 3; ++j) ColourModelKernelsPut<T>(dst[j], d, T(RGBMatrixSample(m + 5 * j, r, g, b, full)));
    }
}

template <typename T>
void CMYKMatrix(const void* const src[4], void* const dst[4], const int16_t* m, int32_t rows, int32_t columns,
                ptrdiff_t srcRow, ptrdiff_t dstRow, int32_t full) {
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < columns; ++x) {
      const ptrdiff_t s = y * srcRow + ptrdiff_t(x) * ptrdiff_t(sizeof(T)), d = y * dstRow + ptrdiff_t(x) * ptrdiff_t(sizeof(T));
      int32_t v[4];
      // As in RGBMatrix, the whole pixel is gathered first, so converting planes in place with
      // equal strides does not feed new values into later outputs.
      for (int i = 0; i < 4; ++i) v[i] = ColourModelKernelsGet<T>(src[i], s);
      for (int j = 0; j < 4; ++j) ColourModelKernelsPut<T>(dst[j], d, T(CMYKMatrixSample(m + 5 * j, v, full)));
    }
}

template <typename Fn>
void Stepped(void* samples, int16_t step, int32_t count, Fn fn) {
  // The step counts 16-bit samples, hence the doubling: a step of 4 moves 8 bytes and changes one
  // channel of a four-channel interleaved pixel. A negative step walks backwards from samples.
  uint8_t* p = static_cast<uint8_t*>(samples);
  for (int32_t i = 0; i < count; ++i, p += ptrdiff_t(step) * 2) {
    uint16_t v;
    memcpy(&v, p, 2);
    v = fn(v);
    memcpy(p, &v, 2);
  }
}

}  // namespace

extern "C" {

void RefBNHSBtoRGB(void* pixels, int32_t count) { Chunky8(pixels, count, HSBPixel); }

void RefBNHSLtoRGB(void* pixels, int32_t count) { Chunky8(pixels, count, HSLPixel); }

void RefBNHSBtoRGB2(void* pixels, int32_t count) {
  Chunky8(pixels, count, [](uint8_t* p) {
    // Multiplying by 257 spreads 0..255 over 0..65535. Hue 255 gives h6 = 393210, so sector is at
    // most 5 and stays inside the table below. Hue 128 gives 197376, which is sector 3 with f =
    // 768. The 64-bit type is needed because products such as v * 65536 exceed 32 bits.
    const int64_t v = 257 * p[3], s = 257 * p[2], h6 = 257 * p[1] * 6;
    const int64_t sector = h6 >> 16, f = h6 & 0xFFFF;
    int64_t rgb[3] = {v, v, v};
    // With zero saturation the formulas would also give v for all three channels, so skipping them
    // changes no result.
    if (s != 0) {
      // pp is the lowest channel, q falls and u rises as f grows through a sector; adding 32768
      // rounds each shift. For hue 0 with full saturation and brightness, pp and u are 1 and v is
      // 65535, which gives the bytes 255, 0, 0.
      const int64_t pp = (v * (65536 - s) + 32768) >> 16;
      const int64_t q = (v * (65536 - ((s * f + 32768) >> 16)) + 32768) >> 16;
      const int64_t u = (v * (65536 - ((s * (65536 - f) + 32768) >> 16)) + 32768) >> 16;
      // Each row is in red, green, blue order.
      const int64_t bySector[6][3] = {{v, u, pp}, {q, v, pp}, {pp, v, u}, {pp, q, v}, {u, pp, v}, {v, pp, q}};
      memcpy(rgb, bySector[sector], sizeof rgb);
    }
    p[0] = 0;
    // The shift undoes the factor 257 exactly, since 257 * x >> 8 is x for a byte, so the
    // brightest channel equals the brightness byte.
    for (int k = 0; k < 3; ++k) p[k + 1] = uint8_t(rgb[k] >> 8);
  });
}

void RefBNDeepHSLtoRGB(void* pixels, int32_t count) {
  // Pixels are 8 bytes here, and each is converted on its own, without the repeated-pixel shortcut
  // of the 8-bit kernels.
  uint8_t* p = static_cast<uint8_t*>(pixels);
  for (int32_t i = 0; i < count; ++i) DeepHSLPixel(p + ptrdiff_t(i) * 8);
}

void RefBNCMYKtoCMY(void* pixels, int32_t count) {
  uint8_t* p = static_cast<uint8_t*>(pixels);
  for (int32_t i = 0; i < count; ++i, p += 4) {
    const int32_t k = p[3];
    // The inks sit in bytes 0 to 2 and the results go to bytes 1 to 3, so all three must be
    // computed before storing; writing p[1] first would destroy magenta.
    const uint8_t c = uint8_t(Product8(p[0], k)), m = uint8_t(Product8(p[1], k)), y = uint8_t(Product8(p[2], k));
    p[0] = 0;
    p[1] = c;
    p[2] = m;
    p[3] = y;
  }
}

void RefBNApplyRGBMatrix(const void* red, const void* green, const void* blue, void* dstRed, void* dstGreen,
                         void* dstBlue, const int16_t* matrix, int32_t rows, int32_t columns, int32_t srcRowBytes,
                         int32_t dstRowBytes) {
  const void* const src[3] = {red, green, blue};
  void* const dst[3] = {dstRed, dstGreen, dstBlue};
  RGBMatrix<uint8_t>(src, dst, matrix, rows, columns, srcRowBytes, dstRowBytes, 255);
}

void RefBNApplyRGBMatrixDeep(const void* red, const void* green, const void* blue, void* dstRed, void* dstGreen,
                             void* dstBlue, const int16_t* matrix, int32_t rows, int32_t columns, int32_t srcRowBytes,
                             int32_t dstRowBytes) {
  const void* const src[3] = {red, green, blue};
  void* const dst[3] = {dstRed, dstGreen, dstBlue};
  // Deep samples have a full scale of 32768, and the row bytes are made even first.
  RGBMatrix<uint16_t>(src, dst, matrix, rows, columns, Deep(srcRowBytes), Deep(dstRowBytes), 32768);
}

void RefBNApplyRGBMatrixFloat(const void* red, const void* green, const void* blue, void* dstRed, void* dstGreen,
                              void* dstBlue, const int16_t* matrix, int32_t rows, int32_t columns,
                              int32_t srcRowBytes, int32_t dstRowBytes) {
  const void* const src[3] = {red, green, blue};
  void* const dst[3] = {dstRed, dstGreen, dstBlue};
  float a[3][3], o[3];
  for (int j = 0; j < 3; ++j) {
    // A coefficient of 1024 means 1.0 and an offset of 2048 means 1.0; the fourth value of each
    // row is not read. A row 512, 512, 0, 0, 1024 gives 0.5 * r + 0.5 * g + 0.5, so r = 0.2 and g
    // = 0.4 give 0.8.
    for (int i = 0; i < 3; ++i) a[j][i] = float(matrix[5 * j + i]) / 1024.0f;
    o[j] = float(matrix[5 * j + 4]) / 2048.0f;
  }
  const ptrdiff_t srcRow = Wide(srcRowBytes), dstRow = Wide(dstRowBytes);
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < columns; ++x) {
      const ptrdiff_t s = y * srcRow + ptrdiff_t(x) * 4, d = y * dstRow + ptrdiff_t(x) * 4;
      const float r = ColourModelKernelsGet<float>(src[0], s), g = ColourModelKernelsGet<float>(src[1], s), b = ColourModelKernelsGet<float>(src[2], s);
      // Nothing is clamped here: results below 0 or above 1 are stored as they come.
      for (int j = 0; j < 3; ++j) ColourModelKernelsPut<float>(dst[j], d, a[j][0] * r + a[j][1] * g + a[j][2] * b + o[j]);
    }
}

void RefBNApplyCMYKMatrix(const void* cyan, const void* magenta, const void* yellow, const void* black,
                          void* dstCyan, void* dstMagenta, void* dstYellow, void* dstBlack, const int16_t* matrix,
                          int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes) {
  const void* const src[4] = {cyan, magenta, yellow, black};
  void* const dst[4] = {dstCyan, dstMagenta, dstYellow, dstBlack};
  CMYKMatrix<uint8_t>(src, dst, matrix, rows, columns, srcRowBytes, dstRowBytes, 255);
}

void RefBNApplyCMYKMatrixDeep(const void* cyan, const void* magenta, const void* yellow, const void* black,
                              void* dstCyan, void* dstMagenta, void* dstYellow, void* dstBlack, const int16_t* matrix,
                              int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes) {
  const void* const src[4] = {cyan, magenta, yellow, black};
  void* const dst[4] = {dstCyan, dstMagenta, dstYellow, dstBlack};
  CMYKMatrix<uint16_t>(src, dst, matrix, rows, columns, Deep(srcRowBytes), Deep(dstRowBytes), 32768);
}

void RefBNScaleCIEToABDeep(void* samples, int16_t step, int32_t count) {
  Stepped(samples, step, count, [](uint16_t v) {
    // Maps signed -32768..32767 onto 0..32768 with zero at 16384, halves rounding up: 1 gives
    // 16385 and -1 gives 16384. The extremes give exactly 0 and 32768, so the limits on the next
    // line change no value.
    const int32_t s = int16_t(v), out = ((s + 1) >> 1) + 16384;
    return uint16_t(out < 0 ? 0 : out > 32768 ? 32768 : out);
  });
}

void RefBNScaleABDeepToCIE(void* samples, int16_t step, int32_t count) {
  Stepped(samples, step, count, [](uint16_t v) {
    // Zero is at 16384 again. An input of 32768 would give 32768, one more than a signed 16-bit
    // value holds, so it becomes 32767. Odd values do not survive a round trip: 1 goes to 16385
    // and returns as 2.
    const int32_t out = 2 * int32_t(v) - 32768;
    return uint16_t(int16_t(out < -32768 ? -32768 : out > 32767 ? 32767 : out));
  });
}

void RefBNScaleICCToABDeep(void* samples, int16_t step, int32_t count) {
  // Halving truncates: 32768 becomes 16384, while 65535 becomes 32767, so 32768 is never produced.
  Stepped(samples, step, count, [](uint16_t v) { return uint16_t(v >> 1); });
}

void RefBNSampleIndexedToXYZ(const uint8_t* indices, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                             int32_t srcColumnStep, const void* records) {
  // Records are 8 bytes each and are not range-checked, so the table must reach the largest index
  // in the image. The source has a row stride and a column step in bytes, but the output is packed
  // without row padding and needs rows * columns * 8 bytes.
  const uint8_t* table = static_cast<const uint8_t*>(records);
  uint8_t* d = static_cast<uint8_t*>(dst);
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < columns; ++x, d += 8)
      memcpy(d, table + 8 * size_t(indices[ptrdiff_t(y) * srcRowBytes + ptrdiff_t(x) * srcColumnStep]), 8);
}

}  // extern "C"
