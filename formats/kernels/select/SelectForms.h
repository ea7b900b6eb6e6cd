// SelectForms.h - helpers shared by the select kernels' sources: bins, mask tests, plane rows.
#pragma once

#include "formats/kernels/select/BNSelect.h"

#include "formats/kernels/core/BNCore.h"
#include "formats/kernels/core/BNUnaligned.h"

namespace BNKernels {

/// One more count (or n more) in a 64-bit bin kept as two 32-bit words.
inline void AddCount(BNHistogramBin& bin, uint32_t n = 1) {
  const uint32_t old = bin.low;
  bin.low = old + n;
  if (bin.low < old) ++bin.high;
}

/// The 8-bit bin of a 16-bit value, 0..32768 onto 0..255. Values above full
/// scale stay in bin 255, so that no table is indexed past its end.
inline uint32_t Bin16(uint32_t v) {
  const uint32_t b = (v * 255u + 16384u) >> 15;
  return b > 255u ? 255u : b;
}

/// The 8-bit bin of a float value; a NaN counts as 0.
inline uint32_t BinF(float v) {
  if (v > 1.0f) return 255;
  if (!(v >= 0.0f)) return 0;
  return static_cast<uint32_t>(static_cast<double>(v) * 255.0 + 0.5);
}

/// c * k / 255 rounded, for the weighting plane of the K kernels.
inline uint32_t Weight8(uint32_t c, uint32_t k) {
  const uint32_t t = c * k + 128u;
  return (t + (t >> 8)) >> 8;
}
/// c * k / 32768 rounded, kept to 16 bits.
inline uint32_t Weight16(uint32_t c, uint32_t k) { return ((c * k + 16384u) >> 15) & 0xFFFFu; }

/// pDivTable[n][q] (n * 255 / q rounded, 255 when n >= q >= 1), computed by
/// the same formula where an index lies outside the table.
inline int32_t DivEntry(int32_t n, int32_t q) {
  if (uint32_t(n) < 256u && uint32_t(q) < 256u) return pDivTable[n][q];
  if (n <= 0) return 0;
  if (q <= n) return 255;
  return int32_t((255 * int64_t(n) + q / 2) / q);
}

/// Row r of a plane of element T: row bytes with the low bits cleared for
/// 16-bit and float elements.
template <typename T>
inline T* PlaneRow(T* base, int32_t r, int32_t rowBytes) {
  return Row(base, r, rowBytes & ~int32_t(sizeof(*base) - 1));
}

/// The element type of a plane of T that may lie at any address.
template <typename T>
struct Unaligned {
  typedef T type __attribute__((aligned(1), may_alias));
};

}  // namespace BNKernels
