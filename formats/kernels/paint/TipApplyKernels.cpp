// TipApplyKernels.cpp - brush, pencil, airbrush, stamp, blend-tips and cross kernels that put tips
// into pixels.
#include "formats/kernels/paint/PaintForms.h"

#include <string.h>

using namespace bnpaint;

namespace {

// The product is taken in 64 bits, because 70000 rows of 40000 bytes already pass the int32 range.
// The stride is in bytes whatever T is, and a negative one walks towards lower addresses.
template <typename T> T* RowOf(void* base, int32_t rowBytes, int32_t r) {
  return Offset(static_cast<T*>(base), int64_t(r) * rowBytes);
}

/// Row r of a tip's rectangle.
template <typename T>
T* TipRow(const TipSet* record, int32_t tip, int32_t row, int32_t column, int32_t r) {
  // Column counts samples of T while the tip's stride is in bytes, so sizeof(T) has to match the
  // sample format the tip was stored in. A wrong T would land on a wrong column without any error.
  return reinterpret_cast<T*>(TipAt(record, tip, row + r, column, int32_t(sizeof(T))));
}

/// op(c, d) over the rectangle, c from the coverage tip, d in dst.
template <typename T, typename Op>
void EachPixel(const TipSet* record, int32_t tip, int32_t row, int32_t column, int32_t rows,
               int32_t columns, void* dst, int32_t dstRowBytes, Op op) {
  // Tip rows advance by the record's own stride and destination rows by dstRowBytes, so the two
  // may differ. Zero or negative rows or columns leave dst untouched. The op gets d by reference
  // and decides itself whether to write.
  for (int32_t r = 0; r < rows; ++r) {
    const T* c = TipRow<T>(record, tip, row, column, r);
    T* d = RowOf<T>(dst, dstRowBytes, r);
    for (int32_t j = 0; j < columns; ++j)
      op(c[j], d[j]);
  }
}

/// op(c, s, d) over the rectangle, c from the mask tip, s from the source tip.
template <typename T, typename Op>
void EachStampPixel(const TipSet* record, int32_t maskTip, int32_t sourceTip, int32_t row,
                    int32_t column, int32_t rows, int32_t columns, void* dst, int32_t dstRowBytes,
                    Op op) {
  // Mask and source are read at the same row and column of two tips of one record, so they share
  // stride and alignment. Only dst has a stride of its own.
  for (int32_t r = 0; r < rows; ++r) {
    const T* c = TipRow<T>(record, maskTip, row, column, r);
    const T* s = TipRow<T>(record, sourceTip, row, column, r);
    T* d = RowOf<T>(dst, dstRowBytes, r);
    for (int32_t j = 0; j < columns; ++j)
      op(c[j], s[j], d[j]);
  }
}

// 8-bit steps.

/// The airbrush step: the coverage scaled by the rate, each product dithered.
uint8_t Airbrush8(uint32_t d, uint32_t target, uint32_t c, uint32_t rate, uint32_t n, uint32_t m) {
  // With no distance left there is nothing to round. The caller has drawn n and m already, so this
  // early return does not change how far its noise cursor has moved.
  if (target == d)
    return uint8_t(d);
  // The distance is kept as a magnitude and the sign is applied at the end, since Product88 works
  // on unsigned values of 0..255.
  const uint32_t e = target > d ? target - d : d - target;
  // Two roundings with separate noise bytes. For c = 128, e = 100 the first product is 12850,
  // which is 50 * 256 + 50, so k1 is 50 for n up to 205 and 51 from 206 on. A k1 is never larger
  // than e.
  const uint32_t k1 = (n + Product88(c, e)) >> 8;
  // The rate scales the already rounded step, so k2 stays within k1 and the result cannot pass the
  // target. With c and rate both 255 each product is exactly 256 times its input, noise is shifted
  // out and the pixel lands on the target.
  const uint32_t k2 = (m + Product88(k1, rate)) >> 8;
  return target > d ? uint8_t(d + k2) : uint8_t(d - k2);
}

/// Position-keyed noise: op(c, d, n) with byte j of each row start aligned to the key row.
template <typename Op>
void PositionKeyed(NoiseCursor& noise, const uint8_t* keyRow, const uint8_t* c, uint8_t* d,
                   int32_t columns, Op op) {
  // Byte j belongs to column j, whether or not the op changes that pixel. Zero coverage therefore
  // does not shift the noise of the pixels after it, unlike the plane loops that draw with Next().
  const uint8_t* rn = noise.AlignTo(keyRow);
  for (int32_t j = 0; j < columns; ++j)
    op(c, d, j, rn[j]);
  // Advances by columns + 4 from the aligned start, not from the old cursor. AlignTo can step back
  // by up to 3 bytes, so the extra 4 keep the next row from reusing this row's bytes, unless the
  // cursor wraps.
  noise.EndRow(rn, columns);
}

// One plane of the multi-plane brushes. Noise is drawn in sequence and only for covered pixels, so
// the byte a pixel gets depends on how many covered pixels came before it. RefBNBrushTip keys its
// noise by column instead, and the two are not interchangeable byte for byte.
void Brush8Plane(const TipSet* record, int32_t tip, int32_t row, int32_t column, int32_t rows,
                 int32_t columns, void* dst, int32_t dstRowBytes, int32_t target) {
  // Seeding from the plane's address makes a repeated call on the same memory start at the same
  // noise byte, while planes at different addresses usually start elsewhere in the table.
  NoiseCursor noise(dst);
  // Only the low byte of the target is used, which keeps the distance given to Product88 within
  // 0..255.
  const uint32_t v = uint8_t(target);
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* c = TipRow<uint8_t>(record, tip, row, column, r);
    uint8_t* d = RowOf<uint8_t>(dst, dstRowBytes, r);
    for (int32_t j = 0; j < columns; ++j)
      if (c[j] != 0)
        d[j] = DitherStep(d[j], v, c[j], noise.Next());
    // The limit is tested between rows, not per pixel, so a single row may read up to columns
    // bytes in a run. The noise table has to reach that far past the limit.
    noise.Wrap();
  }
}

// Works like Brush8Plane with a second scaling by the rate. Each covered pixel costs two noise
// bytes, so a row can draw up to 2 * columns before the cursor is wrapped.
void Airbrush8Plane(const TipSet* record, int32_t tip, int32_t row, int32_t column, int32_t rows,
                    int32_t columns, void* dst, int32_t dstRowBytes, int32_t target, int32_t rate) {
  NoiseCursor noise(dst);
  const uint32_t v = uint8_t(target), w = uint8_t(rate);
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* c = TipRow<uint8_t>(record, tip, row, column, r);
    uint8_t* d = RowOf<uint8_t>(dst, dstRowBytes, r);
    for (int32_t j = 0; j < columns; ++j) {
      if (c[j] == 0)
        continue;
      // The two bytes are drawn in separate declarators because those run left to right. Written
      // as arguments of the call below, their order would be up to the compiler and results could
      // differ between builds.
      const uint32_t n = noise.Next(), m = noise.Next();
      d[j] = Airbrush8(d[j], v, c[j], w, n, m);
    }
    noise.Wrap();
  }
}

// The airbrush step with the source sample as a per-pixel target and the opacity in place of the
// rate. At opacity 255 the second scaling changes nothing, but its noise byte is still drawn, so
// the cursor moves differently from a plain stamp.
void ScaleStamp8Plane(const TipSet* record, int32_t maskTip, int32_t sourceTip, int32_t row,
                      int32_t column, int32_t rows, int32_t columns, void* dst, int32_t dstRowBytes,
                      int32_t opacity) {
  NoiseCursor noise(dst);
  const uint32_t w = uint8_t(opacity);
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* c = TipRow<uint8_t>(record, maskTip, row, column, r);
    const uint8_t* s = TipRow<uint8_t>(record, sourceTip, row, column, r);
    uint8_t* d = RowOf<uint8_t>(dst, dstRowBytes, r);
    for (int32_t j = 0; j < columns; ++j) {
      if (c[j] == 0)
        continue;
      // Same draw order as in Airbrush8Plane: n rounds the coverage product, m the opacity
      // product.
      const uint32_t n = noise.Next(), m = noise.Next();
      d[j] = Airbrush8(d[j], s[j], c[j], w, n, m);
    }
    noise.Wrap();
  }
}

// Goes pixel by pixel with the planes innermost, so one noise sequence is interleaved across the
// planes. Looping over planes outside would give each sample another noise byte and change the
// output.
void StampPlanes8(const TipSet* record, int32_t maskTip, int32_t sourceTip, int32_t row,
                  int32_t column, int32_t rows, int32_t columns, void* const* dst, int32_t planes,
                  int32_t dstRowBytes) {
  // The mask is one tip, but plane k reads its source from tip sourceTip + k, so the flush has to
  // cover as many consecutive source tips as there are planes.
  Flush(maskTip, 1, record);
  Flush(sourceTip, planes, record);
  // Seeded by the address of the first source sample, not by a destination as in the other stamps.
  // The dither thus stays the same when the same tip area is stamped into different memory.
  NoiseCursor noise(TipAt(record, sourceTip, row, column, 1));
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* c = TipRow<uint8_t>(record, maskTip, row, column, r);
    for (int32_t j = 0; j < columns; ++j) {
      if (c[j] == 0)
        continue;
      for (int32_t k = 0; k < planes; ++k) {
        const uint8_t s = TipRow<uint8_t>(record, sourceTip + k, row, column, r)[j];
        uint8_t& d = RowOf<uint8_t>(dst[k], dstRowBytes, r)[j];
        // Full coverage copies the sample without drawing noise. DitherStep would return the same
        // value for 255, but calling it would move the cursor and change the dither of later
        // pixels.
        d = c[j] == 255 ? s : DitherStep(d, s, c[j], noise.Next());
      }
      // The cursor is wrapped after each partly covered pixel, so at most one pixel's worth of
      // planes is read between two limit tests.
      if (c[j] != 255)
        noise.Wrap();
    }
  }
}

// 16-bit and float steps.

uint16_t Share16(uint32_t u, uint32_t a) {
  // Testing u first covers a == 0 as well: past this point a division only happens when u < a,
  // which makes a positive.
  if (u == 0)
    return 0;
  // Computes u / a rounded, on a scale where 32768 is one. For u = 8192 and a = 16384 the result
  // is 16384, one half. A share of one or more is held at 32768, and since u stays below a 16-bit
  // a, u * 32768 fits in 32 bits.
  return u < a ? uint16_t((u * 32768u + a / 2) / a) : uint16_t(32768);
}

// Stores the bytes of value directly with no arithmetic, so the pencils write exactly the value
// they were given.
void SetFloat(float& d, float value) { memcpy(&d, &value, sizeof d); }

/// Copies each tip's rectangle (full weight of the blend-tips kernels).
void CopyTips(int32_t sourceFirstTip, int32_t destinationFirstTip, int32_t tips, int32_t row,
              int32_t column, int32_t rows, int32_t columns, int32_t sampleBytes,
              const TipSet* record) {
  // Both sides use the record's stride, as source and destination are tips of one record. The
  // rectangle is handed over in bytes, so sampleBytes has to be the width of the stored samples:
  // the callers pass 1, 2 and 4.
  for (int32_t k = 0; k < tips; ++k)
    MoveRect(TipAt(record, sourceFirstTip + k, row, column, sampleBytes),
             TipAt(record, destinationFirstTip + k, row, column, sampleBytes), rows,
             columns * sampleBytes, record->rowBytes, record->rowBytes);
}

// Pairs source tip k with destination tip k and replaces each destination sample by op(source, old
// destination). The op returns the value instead of writing it, so no sample can be left out here.
// Callers deal with zero weight before they get this far.
template <typename T, typename Op>
void BlendTipsEach(int32_t sourceFirstTip, int32_t destinationFirstTip, int32_t tips, int32_t row,
                   int32_t column, int32_t rows, int32_t columns, const TipSet* record, Op op) {
  // Tips are handled in ascending order, so when the two tip ranges overlap, a destination written
  // early can be read later as a source.
  for (int32_t k = 0; k < tips; ++k)
    for (int32_t r = 0; r < rows; ++r) {
      const T* s = TipRow<T>(record, sourceFirstTip + k, row, column, r);
      T* d = TipRow<T>(record, destinationFirstTip + k, row, column, r);
      for (int32_t j = 0; j < columns; ++j)
        d[j] = op(s[j], d[j]);
    }
}

/// op(c, s, a, out) over the rectangle: c from the first tip, s from the
/// source tip (the same as c's tip when there is none), a in accum, out in the output tip.
template <typename T, typename Op>
void EachCross(const TipSet* record, int32_t coverageTip, int32_t sourceTip, int32_t outputTip,
               int32_t row, int32_t column, int32_t rows, int32_t columns, void* accum,
               int32_t accumRowBytes, Op op) {
  // The op is a by-value copy. A noise cursor inside it runs on from row to row during this call,
  // but the caller's object stays as it was.
  for (int32_t r = 0; r < rows; ++r) {
    const T* c = TipRow<T>(record, coverageTip, row, column, r);
    const T* s = TipRow<T>(record, sourceTip, row, column, r);
    T* out = TipRow<T>(record, outputTip, row, column, r);
    T* a = RowOf<T>(accum, accumRowBytes, r);
    // Coverage and source are passed as values, before the op writes out. The output tip may
    // therefore be the coverage or the source tip itself, and its old samples are replaced one at
    // a time.
    for (int32_t j = 0; j < columns; ++j)
      op(c[j], s[j], a[j], out[j]);
    // Gives the dithered ops a place to wrap their noise cursor. The hook runs once per row, after
    // the last column.
    op.EndRow();
  }
}

// Supplies the row hook EachCross calls, for ops that carry no noise. The 16-bit and float ops
// derive from it.
struct NoRowEnd {
  void EndRow() const {}
};

} // namespace

extern "C" {

// Brush.

void RefBNBrushTip(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                   void* dst, int32_t dstRowBytes, int32_t target, const TipSet* record) {
  // The flush comes before the first coverage sample is read, and the exported brush, pencil,
  // airbrush, stamp and cross kernels keep that order, directly or through their helpers.
  Flush(tip, 1, record);
  // One cursor serves the whole rectangle, with PositionKeyed realigning it to the coverage
  // address at each row.
  NoiseCursor noise(dst);
  const uint32_t v = uint8_t(target);
  for (int32_t r = 0; r < rows; ++r)
    PositionKeyed(noise, TipRow<uint8_t>(record, tip, row, column, r),
                  TipRow<uint8_t>(record, tip, row, column, r), RowOf<uint8_t>(dst, dstRowBytes, r),
                  columns, [v](const uint8_t* c, uint8_t* d, int32_t j, uint32_t n) {
                    // No test for zero coverage is needed: the product is 0 and a noise byte alone
                    // is below 256, so the shift drops it. At coverage 255 the product is 256
                    // times the distance and the pixel becomes exactly v.
                    d[j] = DitherStep(d[j], v, c[j], n);
                  });
}

// The brush restricted to raising pixels: one at or above the target keeps its value. Noise is
// keyed by column, so the pixels left alone do not disturb the dither of their neighbours.
void RefBNMaxBrushTip(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                      void* dst, int32_t dstRowBytes, int32_t target, const TipSet* record) {
  Flush(tip, 1, record);
  NoiseCursor noise(dst);
  const uint32_t v = uint8_t(target);
  for (int32_t r = 0; r < rows; ++r)
    PositionKeyed(noise, TipRow<uint8_t>(record, tip, row, column, r),
                  TipRow<uint8_t>(record, tip, row, column, r), RowOf<uint8_t>(dst, dstRowBytes, r),
                  columns, [v](const uint8_t* c, uint8_t* d, int32_t j, uint32_t n) {
                    // The comparison also keeps v - d[j] from going below zero, which matters
                    // because the subtraction is unsigned.
                    if (v > d[j])
                      d[j] = uint8_t(d[j] + ((Product88(c[j], v - d[j]) + n) >> 8));
                  });
}

void RefBNBrush3Tips(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                     void* dst0, void* dst1, void* dst2, int32_t dstRowBytes, int32_t target0,
                     int32_t target1, int32_t target2, const TipSet* record) {
  // One flush is enough for the three passes, since they read the same coverage tip. Each pass
  // then seeds its own cursor from its own plane, so the planes do not share a noise sequence.
  Flush(tip, 1, record);
  Brush8Plane(record, tip, row, column, rows, columns, dst0, dstRowBytes, target0);
  Brush8Plane(record, tip, row, column, rows, columns, dst1, dstRowBytes, target1);
  Brush8Plane(record, tip, row, column, rows, columns, dst2, dstRowBytes, target2);
}

void RefBNBrush4Tips(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                     void* dst0, void* dst1, void* dst2, void* dst3, int32_t dstRowBytes,
                     int32_t target0, int32_t target1, int32_t target2, int32_t target3,
                     const TipSet* record) {
  // As in the three-plane brush, the coverage is flushed once and then read again for each plane.
  // The planes share one stride, so they need the same row layout.
  Flush(tip, 1, record);
  Brush8Plane(record, tip, row, column, rows, columns, dst0, dstRowBytes, target0);
  Brush8Plane(record, tip, row, column, rows, columns, dst1, dstRowBytes, target1);
  Brush8Plane(record, tip, row, column, rows, columns, dst2, dstRowBytes, target2);
  Brush8Plane(record, tip, row, column, rows, columns, dst3, dstRowBytes, target3);
}

// 16-bit samples are blended with rounding and no noise. Coverage runs 0..32768, with 32768 as
// full weight: coverage 16384 takes a pixel from 0 to 16384 when the target is 32768.
void RefBNBrushTip16M16(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                        void* dst, int32_t dstRowBytes, int32_t target, const TipSet* record) {
  Flush(tip, 1, record);
  const uint32_t v = uint16_t(target);
  // Weight 0 gives back d and weight 32768 gives v exactly, so neither end needs a branch of its
  // own.
  EachPixel<uint16_t>(record, tip, row, column, rows, columns, dst, dstRowBytes,
                      [v](uint16_t c, uint16_t& d) { d = Blend16(d, v, c); });
}

// Raises pixels only. The test is made per pixel against its current value, so repeated passes
// climb towards the target and stop there.
void RefBNMaxBrushTip16M16(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                           void* dst, int32_t dstRowBytes, int32_t target, const TipSet* record) {
  Flush(tip, 1, record);
  const uint32_t v = uint16_t(target);
  EachPixel<uint16_t>(record, tip, row, column, rows, columns, dst, dstRowBytes,
                      [v](uint16_t c, uint16_t& d) {
                        // At or above the target the pixel is not written. Without this test the
                        // blend would pull brighter pixels down to v.
                        if (d < v)
                          d = Blend16(d, v, c);
                      });
}

void RefBNBrush3Tips16M16(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                          void* dst0, void* dst1, void* dst2, int32_t dstRowBytes, int32_t target0,
                          int32_t target1, int32_t target2, const TipSet* record) {
  Flush(tip, 1, record);
  void* dst[] = {dst0, dst1, dst2};
  const int32_t target[] = {target0, target1, target2};
  // Planes are independent and without noise, so their order does not affect the result as long as
  // their memory does not overlap.
  for (int k = 0; k < 3; ++k) {
    const uint32_t v = uint16_t(target[k]);
    EachPixel<uint16_t>(record, tip, row, column, rows, columns, dst[k], dstRowBytes,
                        [v](uint16_t c, uint16_t& d) { d = Blend16(d, v, c); });
  }
}

void RefBNBrush4Tips16M16(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                          void* dst0, void* dst1, void* dst2, void* dst3, int32_t dstRowBytes,
                          int32_t target0, int32_t target1, int32_t target2, int32_t target3,
                          const TipSet* record) {
  // The four planes read one coverage tip, flushed once up front.
  Flush(tip, 1, record);
  void* dst[] = {dst0, dst1, dst2, dst3};
  const int32_t target[] = {target0, target1, target2, target3};
  for (int k = 0; k < 4; ++k) {
    // Cut to 16 bits per plane so that the products in Blend16 fit in 32 bits: 32768 * 65535 +
    // 16384 is still below 2^31.
    const uint32_t v = uint16_t(target[k]);
    EachPixel<uint16_t>(record, tip, row, column, rows, columns, dst[k], dstRowBytes,
                        [v](uint16_t c, uint16_t& d) { d = Blend16(d, v, c); });
  }
}

// Float kernels take dstRowBytes before the destination and put the float arguments after the
// record, unlike the integer ones. The stride is still in bytes, not in floats.
void RefBNBrushTip32M32(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                        int32_t dstRowBytes, float* dst, const TipSet* record, float target) {
  Flush(tip, 1, record);
  EachPixel<float>(record, tip, row, column, rows, columns, dst, dstRowBytes,
                   [target](float c, float& d) {
                     // Skipping zero coverage is more than a shortcut. With an infinite pixel, 0 *
                     // (target - d) would be NaN and would spoil a pixel the brush does not touch.
                     if (c != 0.0f)
                       d = d + c * (target - d);
                   });
}

// The raising brush for float pixels, without clamping to any range: a coverage above 1 would
// carry the pixel past the target.
void RefBNMaxBrushTip32M32(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                           int32_t dstRowBytes, float* dst, const TipSet* record, float target) {
  Flush(tip, 1, record);
  EachPixel<float>(record, tip, row, column, rows, columns, dst, dstRowBytes,
                   [target](float c, float& d) {
                     // Written with ordered comparisons, so a NaN in coverage, target or pixel
                     // leaves the pixel alone, as does negative coverage. The plain float brush
                     // tests c != 0 and lets both through.
                     if (c > 0.0f && target > d)
                       d = d + c * (target - d);
                   });
}

void RefBNBrush3Tips32M32(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                          int32_t dstRowBytes, float* dst0, float* dst1, float* dst2,
                          const TipSet* record, float target0, float target1, float target2) {
  Flush(tip, 1, record);
  float* dst[] = {dst0, dst1, dst2};
  const float target[] = {target0, target1, target2};
  for (int k = 0; k < 3; ++k) {
    const float v = target[k];
    EachPixel<float>(record, tip, row, column, rows, columns, dst[k], dstRowBytes,
                     [v](float c, float& d) {
                       // Same zero-coverage rule as the single-plane brush, applied to each plane
                       // with its own target.
                       if (c != 0.0f)
                         d = d + c * (v - d);
                     });
  }
}

// Pencil.

void RefBNPencilTip(int32_t tip, int32_t threshold, int32_t row, int32_t column, int32_t rows,
                    int32_t columns, void* dst, int32_t dstRowBytes, int32_t value,
                    const TipSet* record) {
  // The pencil has no partial coverage: a pixel is either replaced or kept, so no noise is
  // involved.
  Flush(tip, 1, record);
  EachPixel<uint8_t>(record, tip, row, column, rows, columns, dst, dstRowBytes,
                     [=](uint8_t c, uint8_t& d) {
                       // The threshold is compared as a full int. At 0 or below it selects each
                       // pixel of the rectangle, and at 256 or above none. Coverage equal to the
                       // threshold is written.
                       if (int32_t(c) >= threshold)
                         d = uint8_t(value);
                     });
}

void RefBNMaxPencilTip(int32_t tip, int32_t threshold, int32_t row, int32_t column, int32_t rows,
                       int32_t columns, void* dst, int32_t dstRowBytes, int32_t value,
                       const TipSet* record) {
  Flush(tip, 1, record);
  EachPixel<uint8_t>(record, tip, row, column, rows, columns, dst, dstRowBytes,
                     [=](uint8_t c, uint8_t& d) {
                       // The value is compared as an int but stored as its low byte, so the
                       // raise-only rule holds for values up to 255. A negative value never
                       // writes.
                       if (int32_t(c) >= threshold && int32_t(d) < value)
                         d = uint8_t(value);
                     });
}

// Draws into a one-bit-per-pixel destination. The bit offset applies to each row anew, while rows
// themselves are dstRowBytes apart, so each row starts at the same bit position.
void RefBNPencilBitTip(int32_t tip, int32_t threshold, int32_t row, int32_t column, int32_t rows,
                       int32_t columns, void* dstBits, int32_t dstBitOffset, int32_t dstRowBytes,
                       int32_t bitValue, const TipSet* record) {
  Flush(tip, 1, record);
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* c = TipRow<uint8_t>(record, tip, row, column, r);
    uint8_t* bits = RowOf<uint8_t>(dstBits, dstRowBytes, r);
    for (int32_t j = 0; j < columns; ++j) {
      if (int32_t(c[j]) < threshold)
        continue;
      // The sum is formed in 64 bits so that a large offset plus the column cannot overflow.
      const int64_t bit = int64_t(dstBitOffset) + j;
      // The leftmost pixel is the highest bit of its byte. With offset 5, column 4 is bit 9, which
      // falls in byte 1 with mask 64.
      const uint8_t mask = uint8_t(128u >> (bit & 7));
      // Values above 0 set the bit, 0 and below clear it. Either way the byte is read, changed and
      // written back, so its other seven pixels keep their state.
      if (bitValue > 0)
        bits[bit >> 3] |= mask;
      else
        bits[bit >> 3] &= uint8_t(~mask);
    }
  }
}

void RefBNPencil3Tips(int32_t tip, int32_t threshold, int32_t row, int32_t column, int32_t rows,
                      int32_t columns, void* dst0, void* dst1, void* dst2, int32_t dstRowBytes,
                      int32_t value0, int32_t value1, int32_t value2, const TipSet* record) {
  Flush(tip, 1, record);
  void* dst[] = {dst0, dst1, dst2};
  const int32_t value[] = {value0, value1, value2};
  // The lambda refers to k and the value table by reference. That holds because EachPixel has
  // finished with it before k moves on.
  for (int k = 0; k < 3; ++k)
    EachPixel<uint8_t>(record, tip, row, column, rows, columns, dst[k], dstRowBytes,
                       [&](uint8_t c, uint8_t& d) {
                         if (int32_t(c) >= threshold)
                           d = uint8_t(value[k]);
                       });
}

void RefBNPencil4Tips(int32_t tip, int32_t threshold, int32_t row, int32_t column, int32_t rows,
                      int32_t columns, void* dst0, void* dst1, void* dst2, void* dst3,
                      int32_t dstRowBytes, int32_t value0, int32_t value1, int32_t value2,
                      int32_t value3, const TipSet* record) {
  Flush(tip, 1, record);
  void* dst[] = {dst0, dst1, dst2, dst3};
  const int32_t value[] = {value0, value1, value2, value3};
  // The threshold is tested afresh for each plane against the same coverage, so the four planes
  // change at the same pixels.
  for (int k = 0; k < 4; ++k)
    EachPixel<uint8_t>(record, tip, row, column, rows, columns, dst[k], dstRowBytes,
                       [&](uint8_t c, uint8_t& d) {
                         if (int32_t(c) >= threshold)
                           d = uint8_t(value[k]);
                       });
}

void RefBNPencilTip16M16(int32_t tip, int32_t threshold, int32_t row, int32_t column, int32_t rows,
                         int32_t columns, void* dst, int32_t dstRowBytes, int32_t value,
                         const TipSet* record) {
  Flush(tip, 1, record);
  // Threshold and value are both cut to 16 bits before use, unlike the threshold of the 8-bit
  // pencil. A threshold of 65536 acts as 0 and selects each pixel.
  const uint16_t t = uint16_t(threshold), v = uint16_t(value);
  EachPixel<uint16_t>(record, tip, row, column, rows, columns, dst, dstRowBytes,
                      [=](uint16_t c, uint16_t& d) {
                        if (c >= t)
                          d = v;
                      });
}

// Needs coverage at the threshold and a pixel below the value. The value is cut to 16 bits before
// the comparison, so what is compared is also what is stored.
void RefBNMaxPencilTip16M16(int32_t tip, int32_t threshold, int32_t row, int32_t column,
                            int32_t rows, int32_t columns, void* dst, int32_t dstRowBytes,
                            int32_t value, const TipSet* record) {
  Flush(tip, 1, record);
  const uint16_t t = uint16_t(threshold), v = uint16_t(value);
  EachPixel<uint16_t>(record, tip, row, column, rows, columns, dst, dstRowBytes,
                      [=](uint16_t c, uint16_t& d) {
                        if (c >= t && d < v)
                          d = v;
                      });
}

void RefBNPencil3Tips16M16(int32_t tip, int32_t threshold, int32_t row, int32_t column,
                           int32_t rows, int32_t columns, void* dst0, void* dst1, void* dst2,
                           int32_t dstRowBytes, int32_t value0, int32_t value1, int32_t value2,
                           const TipSet* record) {
  Flush(tip, 1, record);
  void* dst[] = {dst0, dst1, dst2};
  const int32_t value[] = {value0, value1, value2};
  // One threshold serves the three planes and is converted once, while each plane has its own
  // value.
  const uint16_t t = uint16_t(threshold);
  for (int k = 0; k < 3; ++k) {
    const uint16_t v = uint16_t(value[k]);
    EachPixel<uint16_t>(record, tip, row, column, rows, columns, dst[k], dstRowBytes,
                        [=](uint16_t c, uint16_t& d) {
                          if (c >= t)
                            d = v;
                        });
  }
}

void RefBNPencil4Tips16M16(int32_t tip, int32_t threshold, int32_t row, int32_t column,
                           int32_t rows, int32_t columns, void* dst0, void* dst1, void* dst2,
                           void* dst3, int32_t dstRowBytes, int32_t value0, int32_t value1,
                           int32_t value2, int32_t value3, const TipSet* record) {
  Flush(tip, 1, record);
  void* dst[] = {dst0, dst1, dst2, dst3};
  const int32_t value[] = {value0, value1, value2, value3};
  // Same conversion as in the three-plane form, here for four values sharing one coverage test.
  const uint16_t t = uint16_t(threshold);
  for (int k = 0; k < 4; ++k) {
    const uint16_t v = uint16_t(value[k]);
    EachPixel<uint16_t>(record, tip, row, column, rows, columns, dst[k], dstRowBytes,
                        [=](uint16_t c, uint16_t& d) {
                          if (c >= t)
                            d = v;
                        });
  }
}

// The float threshold comes before the value in this signature. RefBNMaxPencilTip32M32 has them
// the other way round, and as both are floats the compiler accepts a mix-up.
void RefBNPencilTip32M32(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                         int32_t dstRowBytes, float* dst, const TipSet* record, float threshold,
                         float value) {
  Flush(tip, 1, record);
  EachPixel<float>(record, tip, row, column, rows, columns, dst, dstRowBytes,
                   [=](float c, float& d) {
                     // A NaN coverage fails the comparison and leaves the pixel alone. Coverage
                     // equal to the threshold is written, as in the integer pencils.
                     if (threshold <= c)
                       SetFloat(d, value);
                   });
}

void RefBNPencil3Tips32M32(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                           int32_t dstRowBytes, float* dst0, float* dst1, float* dst2,
                           const TipSet* record, float threshold, float value0, float value1,
                           float value2) {
  Flush(tip, 1, record);
  float* dst[] = {dst0, dst1, dst2};
  const float value[] = {value0, value1, value2};
  for (int k = 0; k < 3; ++k) {
    const float v = value[k];
    EachPixel<float>(record, tip, row, column, rows, columns, dst[k], dstRowBytes,
                     [=](float c, float& d) {
                       // The value goes in unchanged rather than being blended, so it is stored
                       // exactly even where d + (v - d) would round.
                       if (threshold <= c)
                         SetFloat(d, v);
                     });
  }
}

// Takes value before threshold, the reverse of RefBNPencilTip32M32. Callers that switch between
// the two have to swap the last two arguments.
void RefBNMaxPencilTip32M32(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                            int32_t dstRowBytes, float* dst, const TipSet* record, float value,
                            float threshold) {
  Flush(tip, 1, record);
  EachPixel<float>(record, tip, row, column, rows, columns, dst, dstRowBytes,
                   [=](float c, float& d) {
                     // The pixel is written only if the value is strictly greater, so a NaN pixel
                     // or a NaN value results in no write.
                     if (threshold <= c && value > d)
                       SetFloat(d, value);
                   });
}

// Airbrush.

void RefBNAirbrushTip(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                      void* dst, int32_t dstRowBytes, int32_t target, int32_t rate,
                      const TipSet* record) {
  // Target and rate both go through Airbrush8Plane, which uses their low bytes: rate 255 is full
  // strength and rate 0 changes nothing.
  Flush(tip, 1, record);
  Airbrush8Plane(record, tip, row, column, rows, columns, dst, dstRowBytes, target, rate);
}

void RefBNAirbrush3Tips(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                        void* dst0, void* dst1, void* dst2, int32_t dstRowBytes, int32_t target0,
                        int32_t target1, int32_t target2, int32_t rate, const TipSet* record) {
  // The planes share the coverage tip and the rate, but each restarts its noise from its own
  // address.
  Flush(tip, 1, record);
  Airbrush8Plane(record, tip, row, column, rows, columns, dst0, dstRowBytes, target0, rate);
  Airbrush8Plane(record, tip, row, column, rows, columns, dst1, dstRowBytes, target1, rate);
  Airbrush8Plane(record, tip, row, column, rows, columns, dst2, dstRowBytes, target2, rate);
}

void RefBNAirbrush4Tips(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                        void* dst0, void* dst1, void* dst2, void* dst3, int32_t dstRowBytes,
                        int32_t target0, int32_t target1, int32_t target2, int32_t target3,
                        int32_t rate, const TipSet* record) {
  // Four separate passes over one coverage tip. Giving them one shared cursor would change the
  // dither of the planes after the first.
  Flush(tip, 1, record);
  Airbrush8Plane(record, tip, row, column, rows, columns, dst0, dstRowBytes, target0, rate);
  Airbrush8Plane(record, tip, row, column, rows, columns, dst1, dstRowBytes, target1, rate);
  Airbrush8Plane(record, tip, row, column, rows, columns, dst2, dstRowBytes, target2, rate);
  Airbrush8Plane(record, tip, row, column, rows, columns, dst3, dstRowBytes, target3, rate);
}

// Coverage and rate are multiplied into one rounded weight, followed by a single blend. With both
// at 16384 the weight is 8192, a quarter of full strength. The 8-bit form scales the step twice
// and dithers each time instead.
void RefBNAirbrushTip16M16(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                           void* dst, int32_t dstRowBytes, int32_t target, int32_t rate,
                           const TipSet* record) {
  Flush(tip, 1, record);
  const uint32_t v = uint16_t(target), q = uint16_t(rate);
  EachPixel<uint16_t>(record, tip, row, column, rows, columns, dst, dstRowBytes,
                      [=](uint16_t c, uint16_t& d) { d = Blend16(d, v, (c * q + 16384u) >> 15); });
}

void RefBNAirbrush3Tips16M16(int32_t tip, int32_t row, int32_t column, int32_t rows,
                             int32_t columns, void* dst0, void* dst1, void* dst2,
                             int32_t dstRowBytes, int32_t target0, int32_t target1, int32_t target2,
                             int32_t rate, const TipSet* record) {
  Flush(tip, 1, record);
  void* dst[] = {dst0, dst1, dst2};
  const int32_t target[] = {target0, target1, target2};
  // The rate is on the same scale as the coverage, with 32768 as one. Cut to 16 bits, its product
  // with a 16-bit coverage plus the rounding term still fits in 32 bits.
  const uint32_t q = uint16_t(rate);
  for (int k = 0; k < 3; ++k) {
    const uint32_t v = uint16_t(target[k]);
    EachPixel<uint16_t>(
        record, tip, row, column, rows, columns, dst[k], dstRowBytes,
        [=](uint16_t c, uint16_t& d) { d = Blend16(d, v, (c * q + 16384u) >> 15); });
  }
}

void RefBNAirbrush4Tips16M16(int32_t tip, int32_t row, int32_t column, int32_t rows,
                             int32_t columns, void* dst0, void* dst1, void* dst2, void* dst3,
                             int32_t dstRowBytes, int32_t target0, int32_t target1, int32_t target2,
                             int32_t target3, int32_t rate, const TipSet* record) {
  Flush(tip, 1, record);
  void* dst[] = {dst0, dst1, dst2, dst3};
  const int32_t target[] = {target0, target1, target2, target3};
  const uint32_t q = uint16_t(rate);
  for (int k = 0; k < 4; ++k) {
    // The target is the only thing that differs between the passes. The weight is recomputed from
    // the same coverage and rate, so the planes move by equal fractions.
    const uint32_t v = uint16_t(target[k]);
    EachPixel<uint16_t>(
        record, tip, row, column, rows, columns, dst[k], dstRowBytes,
        [=](uint16_t c, uint16_t& d) { d = Blend16(d, v, (c * q + 16384u) >> 15); });
  }
}

// Multiplies coverage by rate and moves the pixel by that fraction of its distance: c = 0.5 and
// rate = 0.5 take a pixel from 0 to 0.25 for a target of 1. Neither factor is clamped.
void RefBNAirbrushTip32M32(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                           int32_t dstRowBytes, float* dst, const TipSet* record, float target,
                           float rate) {
  Flush(tip, 1, record);
  EachPixel<float>(record, tip, row, column, rows, columns, dst, dstRowBytes,
                   [=](float c, float& d) {
                     if (c != 0.0f)
                       d = d + (c * rate) * (target - d);
                   });
}

void RefBNAirbrush3Tips32M32(int32_t tip, int32_t row, int32_t column, int32_t rows,
                             int32_t columns, int32_t dstRowBytes, float* dst0, float* dst1,
                             float* dst2, const TipSet* record, float target0, float target1,
                             float target2, float rate) {
  Flush(tip, 1, record);
  float* dst[] = {dst0, dst1, dst2};
  const float target[] = {target0, target1, target2};
  for (int k = 0; k < 3; ++k) {
    const float v = target[k];
    EachPixel<float>(record, tip, row, column, rows, columns, dst[k], dstRowBytes,
                     [=](float c, float& d) {
                       // The test is on coverage alone. A zero rate still runs the arithmetic and
                       // writes the pixel back.
                       if (c != 0.0f)
                         d = d + (c * rate) * (v - d);
                     });
  }
}

// Stamp and scale stamp.

void RefBNStampTip(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column, int32_t rows,
                   int32_t columns, void* dst, int32_t dstRowBytes, const TipSet* record) {
  // Mask and source are flushed separately because they need not be neighbouring tips.
  Flush(maskTip, 1, record);
  Flush(sourceTip, 1, record);
  NoiseCursor noise(dst);
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* c = TipRow<uint8_t>(record, maskTip, row, column, r);
    const uint8_t* s = TipRow<uint8_t>(record, sourceTip, row, column, r);
    // The mask row is both the alignment key and the coverage. The source row is captured by the
    // lambda and read with the same j, so its address has no influence on the noise.
    PositionKeyed(noise, c, c, RowOf<uint8_t>(dst, dstRowBytes, r), columns,
                  [s](const uint8_t* m, uint8_t* d, int32_t j, uint32_t n) {
                    d[j] = DitherStep(d[j], s[j], m[j], n);
                  });
  }
}

void RefBNStamp3Tips(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column, int32_t rows,
                     int32_t columns, void* dst0, void* dst1, void* dst2, int32_t dstRowBytes,
                     const TipSet* record) {
  void* dst[] = {dst0, dst1, dst2};
  // StampPlanes8 does the flushing and reads three consecutive source tips, one for each
  // destination in array order.
  StampPlanes8(record, maskTip, sourceTip, row, column, rows, columns, dst, 3, dstRowBytes);
}

void RefBNStamp4Tips(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column, int32_t rows,
                     int32_t columns, void* dst0, void* dst1, void* dst2, void* dst3,
                     int32_t dstRowBytes, const TipSet* record) {
  void* dst[] = {dst0, dst1, dst2, dst3};
  // Same path with four planes. The plane count also sets how many noise bytes a partly covered
  // pixel uses, so the dither differs from a three-plane stamp of the same tips.
  StampPlanes8(record, maskTip, sourceTip, row, column, rows, columns, dst, 4, dstRowBytes);
}

void RefBNScaleStampTip(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column,
                        int32_t rows, int32_t columns, void* dst, int32_t dstRowBytes,
                        int32_t opacity, const TipSet* record) {
  Flush(maskTip, 1, record);
  Flush(sourceTip, 1, record);
  // An opacity is used by its low byte, so 256 would act as 0. The noise is seeded by the
  // destination address.
  ScaleStamp8Plane(record, maskTip, sourceTip, row, column, rows, columns, dst, dstRowBytes,
                   opacity);
}

void RefBNScaleStamp3Tips(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column,
                          int32_t rows, int32_t columns, void* dst0, void* dst1, void* dst2,
                          int32_t dstRowBytes, int32_t opacity, const TipSet* record) {
  // The flush counts follow the layout: one mask tip for the three planes, three source tips in a
  // row.
  Flush(maskTip, 1, record);
  Flush(sourceTip, 3, record);
  void* dst[] = {dst0, dst1, dst2};
  // Each plane is a full pass with its own cursor seeded by dst[k]. The unscaled three-plane stamp
  // shares one cursor seeded by the source tip instead.
  for (int k = 0; k < 3; ++k)
    ScaleStamp8Plane(record, maskTip, sourceTip + k, row, column, rows, columns, dst[k],
                     dstRowBytes, opacity);
}

void RefBNScaleStamp4Tips(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column,
                          int32_t rows, int32_t columns, void* dst0, void* dst1, void* dst2,
                          void* dst3, int32_t dstRowBytes, int32_t opacity, const TipSet* record) {
  Flush(maskTip, 1, record);
  // Source tips sourceTip to sourceTip + 3 are read below, so the count here has to stay in step
  // with the loop.
  Flush(sourceTip, 4, record);
  void* dst[] = {dst0, dst1, dst2, dst3};
  for (int k = 0; k < 4; ++k)
    ScaleStamp8Plane(record, maskTip, sourceTip + k, row, column, rows, columns, dst[k],
                     dstRowBytes, opacity);
}

} // extern "C"

namespace {

// Common body of the 16-bit stamps. Being free of noise it can go plane by plane, and the mask
// sample serves directly as blend weight, with 32768 copying the source exactly.
void Stamp16(const TipSet* record, int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column,
             int32_t rows, int32_t columns, void* const* dst, int32_t planes, int32_t dstRowBytes) {
  Flush(maskTip, 1, record);
  Flush(sourceTip, planes, record);
  for (int32_t k = 0; k < planes; ++k)
    EachStampPixel<uint16_t>(record, maskTip, sourceTip + k, row, column, rows, columns, dst[k],
                             dstRowBytes,
                             [](uint16_t c, uint16_t s, uint16_t& d) { d = Blend16(d, s, c); });
}

// As Stamp16, with the weight first scaled by the opacity on the 0..32768 scale. Mask 32768 with
// opacity 16384 gives weight 16384, an even mix of source and destination.
void ScaleStamp16(const TipSet* record, int32_t maskTip, int32_t sourceTip, int32_t row,
                  int32_t column, int32_t rows, int32_t columns, void* const* dst, int32_t planes,
                  int32_t dstRowBytes, int32_t opacity) {
  Flush(maskTip, 1, record);
  Flush(sourceTip, planes, record);
  const uint32_t o = uint16_t(opacity);
  for (int32_t k = 0; k < planes; ++k)
    EachStampPixel<uint16_t>(
        record, maskTip, sourceTip + k, row, column, rows, columns, dst[k], dstRowBytes,
        [o](uint16_t c, uint16_t s, uint16_t& d) { d = Blend16(d, s, (c * o + 16384u) >> 15); });
}

// Serves the plain and the scaled float stamps. With scaled false the opacity is ignored and the
// mask is the weight. Pixels with zero mask are not written, which keeps infinite destination or
// source samples from turning into NaN there.
void StampF(const TipSet* record, int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column,
            int32_t rows, int32_t columns, float* const* dst, int32_t planes, int32_t dstRowBytes,
            float opacity, bool scaled) {
  Flush(maskTip, 1, record);
  Flush(sourceTip, planes, record);
  for (int32_t k = 0; k < planes; ++k)
    EachStampPixel<float>(record, maskTip, sourceTip + k, row, column, rows, columns, dst[k],
                          dstRowBytes, [=](float c, float s, float& d) {
                            if (c != 0.0f)
                              d = d + (scaled ? c * opacity : c) * (s - d);
                          });
}

} // namespace

extern "C" {

void RefBNStampTip16(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column, int32_t rows,
                     int32_t columns, void* dst, int32_t dstRowBytes, const TipSet* record) {
  // The address of the parameter serves as a one-element plane array, which is enough because
  // Stamp16 reads only dst[0] for one plane.
  Stamp16(record, maskTip, sourceTip, row, column, rows, columns, &dst, 1, dstRowBytes);
}

void RefBNStamp3Tips16(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column,
                       int32_t rows, int32_t columns, void* dst0, void* dst1, void* dst2,
                       int32_t dstRowBytes, const TipSet* record) {
  void* dst[] = {dst0, dst1, dst2};
  // The array order ties dst0 to sourceTip, dst1 to the tip after it and dst2 to the one after
  // that.
  Stamp16(record, maskTip, sourceTip, row, column, rows, columns, dst, 3, dstRowBytes);
}

void RefBNStamp4Tips16(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column,
                       int32_t rows, int32_t columns, void* dst0, void* dst1, void* dst2,
                       void* dst3, int32_t dstRowBytes, const TipSet* record) {
  void* dst[] = {dst0, dst1, dst2, dst3};
  // The plane count must match the array length, as Stamp16 uses it both for the flush and to
  // index dst.
  Stamp16(record, maskTip, sourceTip, row, column, rows, columns, dst, 4, dstRowBytes);
}

void RefBNScaleStampTip16(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column,
                          int32_t rows, int32_t columns, void* dst, int32_t dstRowBytes,
                          int32_t opacity, const TipSet* record) {
  // Opacity is on the 0..32768 scale here, not 0..255 as in RefBNScaleStampTip. Passing 255 would
  // give less than one percent strength.
  ScaleStamp16(record, maskTip, sourceTip, row, column, rows, columns, &dst, 1, dstRowBytes,
               opacity);
}

void RefBNScaleStamp3Tips16(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column,
                            int32_t rows, int32_t columns, void* dst0, void* dst1, void* dst2,
                            int32_t dstRowBytes, int32_t opacity, const TipSet* record) {
  void* dst[] = {dst0, dst1, dst2};
  // The same opacity applies to the three planes, and the mask tip is read again for each.
  ScaleStamp16(record, maskTip, sourceTip, row, column, rows, columns, dst, 3, dstRowBytes,
               opacity);
}

void RefBNScaleStamp4Tips16(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column,
                            int32_t rows, int32_t columns, void* dst0, void* dst1, void* dst2,
                            void* dst3, int32_t dstRowBytes, int32_t opacity,
                            const TipSet* record) {
  void* dst[] = {dst0, dst1, dst2, dst3};
  // Four consecutive source tips are flushed and read inside the helper, starting at sourceTip.
  ScaleStamp16(record, maskTip, sourceTip, row, column, rows, columns, dst, 4, dstRowBytes,
               opacity);
}

void RefBNStampTip32(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column, int32_t rows,
                     int32_t columns, int32_t dstRowBytes, float* dst, const TipSet* record) {
  // The opacity of 1 is only a filler, since scaled is false.
  StampF(record, maskTip, sourceTip, row, column, rows, columns, &dst, 1, dstRowBytes, 1.0f, false);
}

void RefBNStamp3Tips32(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column,
                       int32_t rows, int32_t columns, int32_t dstRowBytes, float* dst0, float* dst1,
                       float* dst2, const TipSet* record) {
  float* dst[] = {dst0, dst1, dst2};
  // Goes through the same unscaled path as the single-plane form, once for each of three
  // consecutive source tips.
  StampF(record, maskTip, sourceTip, row, column, rows, columns, dst, 3, dstRowBytes, 1.0f, false);
}

void RefBNScaleStampTip32(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column,
                          int32_t rows, int32_t columns, int32_t dstRowBytes, float* dst,
                          const TipSet* record, float opacity) {
  // Scaled is true even for an opacity of 1, where the product leaves the mask as it is.
  StampF(record, maskTip, sourceTip, row, column, rows, columns, &dst, 1, dstRowBytes, opacity,
         true);
}

void RefBNScaleStamp3Tips32(int32_t maskTip, int32_t sourceTip, int32_t row, int32_t column,
                            int32_t rows, int32_t columns, int32_t dstRowBytes, float* dst0,
                            float* dst1, float* dst2, const TipSet* record, float opacity) {
  float* dst[] = {dst0, dst1, dst2};
  // Opacity is the last argument of the exported function but comes before the flag in the helper.
  // It is not clamped, so values above 1 overshoot the source.
  StampF(record, maskTip, sourceTip, row, column, rows, columns, dst, 3, dstRowBytes, opacity,
         true);
}

// Blend tips.

void RefBNBlendTips(int32_t sourceFirstTip, int32_t destinationFirstTip, int32_t tips, int32_t row,
                    int32_t column, int32_t rows, int32_t columns, int32_t weight,
                    const TipSet* record) {
  // The weight is its low byte, so 256 counts as 0 and returns before any tip is flushed.
  const uint32_t w = uint8_t(weight);
  if (w == 0)
    return;
  Flush(sourceFirstTip, tips, record);
  Flush(destinationFirstTip, tips, record);
  // At full weight the blend would return the source sample anyway, so the rectangle copy gives
  // the same bytes without using noise.
  if (w == 255)
    return CopyTips(sourceFirstTip, destinationFirstTip, tips, row, column, rows, columns, 1,
                    record);
  // A single cursor runs through the whole set of tips, so the noise of a later tip depends on how
  // many rows and columns came before it.
  NoiseCursor noise(TipAt(record, destinationFirstTip, row, column, 1));
  for (int32_t k = 0; k < tips; ++k)
    for (int32_t r = 0; r < rows; ++r) {
      const uint8_t* s = TipRow<uint8_t>(record, sourceFirstTip + k, row, column, r);
      uint8_t* d = TipRow<uint8_t>(record, destinationFirstTip + k, row, column, r);
      // The key row is the destination, not the row passed as coverage: the fourth argument's
      // memory decides the alignment. The weight is constant, so the c slot carries the source
      // samples.
      PositionKeyed(noise, d, s, d, columns,
                    [w](const uint8_t* src, uint8_t* o, int32_t j, uint32_t n) {
                      o[j] = DitherStep(o[j], src[j], w, n);
                    });
    }
}

// The samples are 16 bits wide but the weight is on the 0..255 scale, as the division by 255
// shows. It is neither a 0..32768 weight like the 16-bit coverage nor clamped, so weights above
// 255 would overshoot.
void RefBNBlendTips16(int32_t sourceFirstTip, int32_t destinationFirstTip, int32_t tips,
                      int32_t row, int32_t column, int32_t rows, int32_t columns, int32_t weight,
                      const TipSet* record) {
  const uint32_t w = uint16_t(weight);
  if (w == 0)
    return;
  Flush(sourceFirstTip, tips, record);
  Flush(destinationFirstTip, tips, record);
  if (w == 255)
    return CopyTips(sourceFirstTip, destinationFirstTip, tips, row, column, rows, columns, 2,
                    record);
  BlendTipsEach<uint16_t>(sourceFirstTip, destinationFirstTip, tips, row, column, rows, columns,
                          record, [w](uint32_t t, uint32_t o) {
                            // The larger value comes first in each branch because the arithmetic
                            // is unsigned. Adding 127 rounds to nearest: w = 128 from 0 towards
                            // 1000 gives 128127 / 255 = 502. No noise is used.
                            return t < o ? uint16_t(o - (w * (o - t) + 127) / 255)
                                         : uint16_t(o + (w * (t - o) + 127) / 255);
                          });
}

void RefBNBlendTips32(int32_t sourceFirstTip, int32_t destinationFirstTip, int32_t tips,
                      int32_t row, int32_t column, int32_t rows, int32_t columns,
                      const TipSet* record, float weight) {
  if (weight == 0.0f)
    return;
  Flush(sourceFirstTip, tips, record);
  Flush(destinationFirstTip, tips, record);
  // The copy is needed for exactness. In single precision d + (s - d) need not return s: with d =
  // 1e8 and s = 1 the difference rounds to -1e8 and the sum is 0.
  if (weight == 1.0f)
    return CopyTips(sourceFirstTip, destinationFirstTip, tips, row, column, rows, columns, 4,
                    record);
  // Weights other than 0 and 1 are used as given. Outside 0..1 they extrapolate beyond the two
  // samples.
  BlendTipsEach<float>(sourceFirstTip, destinationFirstTip, tips, row, column, rows, columns,
                       record, [weight](float s, float d) { return d + (s - d) * weight; });
}

// Cross kernels.

void RefBNCrossBrush(int32_t sourceTip, int32_t outputTip, int32_t row, int32_t column,
                     int32_t rows, int32_t columns, void* accum, int32_t accumRowBytes,
                     const TipSet* record) {
  Flush(sourceTip, 1, record);
  Flush(outputTip, 1, record);
  // A struct rather than a lambda, because EachCross needs the EndRow hook and the cursor has to
  // change between calls.
  struct Op {
    NoiseCursor noise;
    void operator()(uint8_t c, uint8_t, uint8_t& a, uint8_t& out) {
      // Uncovered pixels clear the output, keep the accumulator and draw no noise, so they do not
      // advance the dither.
      if (c == 0) {
        out = 0;
        return;
      }
      // The remaining gaps to 255 are multiplied, so coverage accumulates without passing 255. For
      // c = 128 and a = 128 the product is 16192, which makes the new value 192 for noise below
      // 192 and 191 otherwise.
      const uint32_t x = Product88(255u - c, 255u - a);
      a = uint8_t(255u - ((x + noise.Next()) >> 8));
      // Looked up with the updated accumulator, so the order of these two statements matters. The
      // new value is at least c, hence above 0, so the second index never falls below the first.
      out = pDivTable[c][a];
    }
    void EndRow() { noise.Wrap(); }
  } op{NoiseCursor(accum)};
  EachCross<uint8_t>(record, sourceTip, sourceTip, outputTip, row, column, rows, columns, accum,
                     accumRowBytes, op);
}

// Accumulates towards a limit instead of 255. The accumulator approaches the limit and is left
// alone once there, while the output is still computed.
void RefBNMaxCrossBrush(int32_t sourceTip, int32_t outputTip, int32_t row, int32_t column,
                        int32_t rows, int32_t columns, void* accum, int32_t accumRowBytes,
                        int32_t limit, const TipSet* record) {
  Flush(sourceTip, 1, record);
  Flush(outputTip, 1, record);
  struct Op {
    NoiseCursor noise;
    uint32_t L;
    void operator()(uint8_t c, uint8_t, uint8_t& a, uint8_t& out) {
      if (c == 0) {
        out = 0;
        return;
      }
      // Drawn before the limit test because the output needs it even when the accumulator does not
      // move. One byte rounds both products.
      const uint32_t n = noise.Next();
      if (a < L)
        a = uint8_t(a + ((Product88(c, L - a) + n) >> 8));
      // The numerator is the coverage scaled by the limit. Starting from an accumulator of 0 it
      // equals the new accumulator, as both come from the same product and noise byte. Both can
      // round down to 0, so entry [0][0] of the table can be read.
      out = pDivTable[(n + Product88(c, L)) >> 8][a];
    }
    void EndRow() { noise.Wrap(); }
  } op{NoiseCursor(accum), uint8_t(limit)};
  EachCross<uint8_t>(record, sourceTip, sourceTip, outputTip, row, column, rows, columns, accum,
                     accumRowBytes, op);
}

// Takes the output tip before the source tip, while EachCross wants source before output. The
// order is swapped in the call at the end.
void RefBNCrossStamp(int32_t maskTip, int32_t outputTip, int32_t sourceTip, int32_t row,
                     int32_t column, int32_t rows, int32_t columns, void* accum,
                     int32_t accumRowBytes, const TipSet* record) {
  Flush(maskTip, 1, record);
  Flush(outputTip, 1, record);
  Flush(sourceTip, 1, record);
  struct Op {
    NoiseCursor noise;
    void operator()(uint8_t c, uint8_t s, uint8_t& a, uint8_t& out) {
      if (c == 0) {
        out = 0;
        return;
      }
      const uint32_t n = noise.Next();
      // The source sample acts as a limit for this pixel alone, in the way the fixed limit does in
      // RefBNMaxCrossBrush. The test keeps s - a positive before it is made unsigned.
      if (a < s)
        a = uint8_t(a + ((Product88(c, uint32_t(s - a)) + n) >> 8));
      // Uses the accumulator after its update and the same noise byte as the step above, so
      // numerator and denominator are rounded together.
      out = pDivTable[(n + Product88(c, s)) >> 8][a];
    }
    void EndRow() { noise.Wrap(); }
  } op{NoiseCursor(accum)};
  EachCross<uint8_t>(record, maskTip, sourceTip, outputTip, row, column, rows, columns, accum,
                     accumRowBytes, op);
}

void RefBNCrossBrush16(int32_t sourceTip, int32_t outputTip, int32_t row, int32_t column,
                       int32_t rows, int32_t columns, void* accum, int32_t accumRowBytes,
                       const TipSet* record) {
  Flush(sourceTip, 1, record);
  Flush(outputTip, 1, record);
  struct Op : NoRowEnd {
    void operator()(uint16_t c, uint16_t, uint16_t& a, uint16_t& out) const {
      if (c == 0) {
        out = 0;
        return;
      }
      // The union of two coverages, c + a - c * a, with 32768 as one. For c = a = 16384 the
      // product term is 8192 and next is 24576. Full coverage gives 32768 whatever a was.
      const uint32_t next = uint32_t(c) + a - ((uint32_t(c) * a + 16384u) >> 15);
      a = uint16_t(next);
      // The share of this dab in the new total, 21845 for the example above. On an empty
      // accumulator next equals c and the share is a full 32768. The branch also keeps the
      // quotient from exceeding that.
      out = c < next ? uint16_t((uint32_t(c) * 32768u + next / 2) / next) : uint16_t(32768);
    }
  } op;
  EachCross<uint16_t>(record, sourceTip, sourceTip, outputTip, row, column, rows, columns, accum,
                      accumRowBytes, op);
}

void RefBNMaxCrossBrush16(int32_t sourceTip, int32_t outputTip, int32_t row, int32_t column,
                          int32_t rows, int32_t columns, void* accum, int32_t accumRowBytes,
                          int32_t limit, const TipSet* record) {
  Flush(sourceTip, 1, record);
  Flush(outputTip, 1, record);
  // The first, empty brace in the initializer is for the NoRowEnd base and the second value fills
  // L, so adding members or another base changes what the braces mean.
  struct Op : NoRowEnd {
    uint32_t L;
    void operator()(uint16_t c, uint16_t, uint16_t& a, uint16_t& out) const {
      if (c == 0) {
        out = 0;
        return;
      }
      if (a < L)
        a = Blend16(a, L, c);
      // With a limit of 0 the numerator is 0 and Share16 returns before it divides, so an
      // accumulator of 0 does no harm.
      out = Share16((L * c + 16384u) >> 15, a);
    }
  } op{{}, uint16_t(limit)};
  EachCross<uint16_t>(record, sourceTip, sourceTip, outputTip, row, column, rows, columns, accum,
                      accumRowBytes, op);
}

void RefBNCrossStamp16(int32_t maskTip, int32_t outputTip, int32_t sourceTip, int32_t row,
                       int32_t column, int32_t rows, int32_t columns, void* accum,
                       int32_t accumRowBytes, const TipSet* record) {
  Flush(maskTip, 1, record);
  Flush(outputTip, 1, record);
  Flush(sourceTip, 1, record);
  struct Op : NoRowEnd {
    void operator()(uint16_t c, uint16_t s, uint16_t& a, uint16_t& out) const {
      if (c == 0) {
        out = 0;
        return;
      }
      // The accumulator only ever rises towards the source sample. When it is already higher, the
      // output below becomes a smaller share of it.
      if (a < s)
        a = Blend16(a, s, c);
      // Works out mask times source over the updated accumulator. With an empty accumulator both
      // sides round the same product, so a nonzero numerator yields the full 32768.
      out = Share16((uint32_t(c) * s + 16384u) >> 15, a);
    }
  } op;
  EachCross<uint16_t>(record, maskTip, sourceTip, outputTip, row, column, rows, columns, accum,
                      accumRowBytes, op);
}

void RefBNCrossBrush32(int32_t sourceTip, int32_t outputTip, int32_t row, int32_t column,
                       int32_t rows, int32_t columns, int32_t accumRowBytes, float* accum,
                       const TipSet* record) {
  Flush(sourceTip, 1, record);
  Flush(outputTip, 1, record);
  struct Op : NoRowEnd {
    void operator()(float c, float, float& a, float& out) const {
      if (c == 0.0f) {
        out = 0.0f;
        return;
      }
      // Same union as the 16-bit form, without rounding steps: c = 0.5 on a = 0.5 gives 0.75 and
      // an output of about 0.667. For c above 0 and a within 0..1 the new value is positive, so
      // the division below is defined.
      a = c + a - c * a;
      out = c / a;
    }
  } op;
  EachCross<float>(record, sourceTip, sourceTip, outputTip, row, column, rows, columns, accum,
                   accumRowBytes, op);
}

void RefBNMaxCrossBrush32(int32_t sourceTip, int32_t outputTip, int32_t row, int32_t column,
                          int32_t rows, int32_t columns, int32_t accumRowBytes, float* accum,
                          const TipSet* record, float limit) {
  Flush(sourceTip, 1, record);
  Flush(outputTip, 1, record);
  struct Op : NoRowEnd {
    float L;
    void operator()(float c, float, float& a, float& out) const {
      if (c == 0.0f) {
        out = 0.0f;
        return;
      }
      // For c = 0.5 and L = 0.8 a first pass takes a from 0 to 0.4 and outputs 1. A second pass
      // takes it to 0.6 and outputs 0.4 / 0.6, about 0.667.
      if (L > a)
        a = a + (L - a) * c;
      out = c * L / a;
    }
  } op{{}, limit};
  EachCross<float>(record, sourceTip, sourceTip, outputTip, row, column, rows, columns, accum,
                   accumRowBytes, op);
}

// As in the integer cross stamps, the output tip precedes the source tip in the signature, and
// accumRowBytes precedes the float accumulator.
void RefBNCrossStamp32(int32_t maskTip, int32_t outputTip, int32_t sourceTip, int32_t row,
                       int32_t column, int32_t rows, int32_t columns, int32_t accumRowBytes,
                       float* accum, const TipSet* record) {
  Flush(maskTip, 1, record);
  Flush(outputTip, 1, record);
  Flush(sourceTip, 1, record);
  struct Op : NoRowEnd {
    void operator()(float c, float s, float& a, float& out) const {
      if (c == 0.0f) {
        out = 0.0f;
        return;
      }
      // Moves by the mask fraction of the remaining distance, so for masks within 0..1 the
      // accumulator does not pass the source sample beyond rounding.
      if (a < s)
        a = a + c * (s - a);
      out = c * s / a;
    }
  } op;
  EachCross<float>(record, maskTip, sourceTip, outputTip, row, column, rows, columns, accum,
                   accumRowBytes, op);
}

} // extern "C"
