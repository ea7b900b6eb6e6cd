// PaintForms.h - arithmetic, noise cursors and tip addressing shared by the paint kernels.
#pragma once

#include "formats/kernels/core/BNCore.h"
#include "formats/kernels/memory/BNMemory.h"
#include "formats/kernels/paint/BNPaint.h"

#include <stdint.h>

namespace bnpaint {

/// w * e / 255 in 8.8 fixed point (w, e 0..255).
inline uint32_t Product88(uint32_t w, uint32_t e) {
  const uint32_t t = w * e * 257u;
  return (t + (t >> 16) + 128u) >> 8;
}

/// Moves d towards v by w / 255 with the noise byte n.
inline uint8_t DitherStep(uint32_t d, uint32_t v, uint32_t w, uint32_t n) {
  if (v >= d)
    return uint8_t(d + ((Product88(w, v - d) + n) >> 8));
  return uint8_t(d - ((Product88(w, d - v) + n) >> 8));
}

/// (a * b + 16384) >> 15 style blend at 16-bit scale.
inline uint16_t Blend16(uint32_t d, uint32_t v, uint32_t w) {
  return uint16_t((w * v + (32768u - w) * d + 16384u) >> 15);
}

/// A cursor into the shared noise table, seeded by the low 32 bits of an address.
class NoiseCursor {
public:
  explicit NoiseCursor(const void* seed) {
    const uint32_t s = uint32_t(reinterpret_cast<uintptr_t>(seed));
    fCursor = pNoiseData + (((s * 1103515245u + 12345u) >> 3) % 12281u);
  }
  uint8_t Next() { return *fCursor++; }
  /// Steps back by the wrap amount once the limit is reached.
  void Wrap() {
    if (fCursor >= pNoiseLimit)
      fCursor -= pNoiseWrap;
  }
  /// The row start of position-keyed noise: the cursor with its two lowest
  /// address bits replaced by those of the row's first coverage sample.
  const uint8_t* AlignTo(const void* rowStart) const {
    const uintptr_t c = reinterpret_cast<uintptr_t>(fCursor);
    return reinterpret_cast<const uint8_t*>((c & ~uintptr_t(3)) |
                                            (reinterpret_cast<uintptr_t>(rowStart) & 3));
  }
  /// Continues after a position-keyed row of columns samples, then wraps.
  void EndRow(const uint8_t* rowNoise, int32_t columns) {
    fCursor = rowNoise + columns + 4;
    Wrap();
  }

private:
  const uint8_t* fCursor;
};

inline void Flush(int32_t first, int32_t tips, const TipSet* record) {
  BNSlot<decltype(&RefBNFlushTips)>(BNPaint, kBNFlushTips)(first, tips, record);
}

/// Sample (tip, row, column) at the given bytes per sample.
inline uint8_t* TipAt(const TipSet* record, int32_t tip, int32_t row, int32_t column,
                      int32_t sampleBytes) {
  return record->base + int64_t(tip) * record->tipBytes + int64_t(row) * record->rowBytes +
         int64_t(column) * sampleBytes;
}

template <typename T> inline T* Offset(T* p, int64_t bytes) {
  return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(p) + bytes);
}

inline void MoveRect(const void* src, void* dst, int32_t rows, int32_t bytesPerRow,
                     int32_t srcRowBytes, int32_t dstRowBytes) {
  BNSlot<decltype(&RefBNMoveRect)>(BNMemory, kBNMoveRect)(src, dst, rows, bytesPerRow, srcRowBytes,
                                                          dstRowBytes);
}

inline void SetRect(void* dst, int32_t rows, int32_t columns, int32_t rowBytes, int32_t value) {
  BNSlot<decltype(&RefBNSetRect)>(BNMemory, kBNSetRect)(dst, rows, columns, rowBytes, value);
}

inline void SetBytes(void* dst, int32_t count, int32_t value) {
  BNSlot<decltype(&RefBNSetBytes)>(BNMemory, kBNSetBytes)(dst, count, value);
}

constexpr float kInv255 = 0.003921569f;

/// The brush fall-off: entry i is 65280 F(i / 1024) rounded, F a Gaussian
/// exp(-ln 510 x^2) continued past x0 ~ 0.91207 by its tangent, which ends at 1.
extern const uint16_t kBrushFalloff[1024];

} // namespace bnpaint
