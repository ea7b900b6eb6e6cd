// BlendWalk.h - row and column walks over the blend kernels' planes, and the per-pixel arithmetic that the
// plain and vector forms of the normal and separable kernels share.
//
// Internal to the kernels library. Everything here has internal linkage, so
// a form compiled for AVX2 keeps its own copy.
#pragma once

#include "formats/kernels/blend/BNBlend.h"
#include "formats/kernels/core/BNCore.h"
#include "formats/kernels/core/BNUnaligned.h"

#include <stddef.h>
#include <stdint.h>

namespace BNKernels {
namespace {

template <typename T>
struct Unaligned {
  typedef T type;
};
template <>
struct Unaligned<uint16_t> {
  typedef U16 type;
};
template <>
struct Unaligned<int16_t> {
  typedef I16 type;
};
template <>
struct Unaligned<float> {
  typedef F32 type;
};

/// Row r of a plane of T: 16-bit planes use rowBytes >> 1 samples per row,
/// float planes rowBytes >> 2 (an arithmetic shift, so odd counts lose their low bits).
template <typename T>
inline typename Unaligned<T>::type* PlaneRow(const void* base, int32_t r, int32_t rowBytes) {
  const ptrdiff_t samples = sizeof(T) == 1 ? rowBytes : sizeof(T) == 2 ? (rowBytes >> 1) : (rowBytes >> 2);
  return reinterpret_cast<typename Unaligned<T>::type*>(
      reinterpret_cast<uintptr_t>(base) + static_cast<uintptr_t>(ptrdiff_t(r) * samples * ptrdiff_t(sizeof(T))));
}

inline void WaitForCore() { BNSlot<void (*)(void)>(BNCore, kBNWaitFinished)(); }

// Walks. op returns the new destination value; T is the data's element, M the mask's.

/// d = op(d, s, m).
template <typename T, typename M, typename Op>
void WalkMasked(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                int32_t dstRowBytes, int32_t maskRowBytes, Op op) {
  if (rows < 1 || columns < 1) return;
  for (int32_t r = 0; r < rows; ++r) {
    const auto* s = PlaneRow<T>(src, r, srcRowBytes);
    auto* d = PlaneRow<T>(dst, r, dstRowBytes);
    const auto* m = PlaneRow<M>(mask, r, maskRowBytes);
    for (int32_t c = 0; c < columns; ++c) d[c] = static_cast<T>(op(d[c], s[c], m[c]));
  }
}

/// d = op(d, m).
template <typename T, typename M, typename Op>
void WalkConst(void* dst, const void* mask, int32_t rows, int32_t columns, int32_t dstRowBytes, int32_t maskRowBytes,
               Op op) {
  if (rows < 1 || columns < 1) return;
  for (int32_t r = 0; r < rows; ++r) {
    auto* d = PlaneRow<T>(dst, r, dstRowBytes);
    const auto* m = PlaneRow<M>(mask, r, maskRowBytes);
    for (int32_t c = 0; c < columns; ++c) d[c] = static_cast<T>(op(d[c], m[c]));
  }
}

/// d = op(d, s).
template <typename T, typename Op>
void WalkRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
              Op op) {
  if (rows < 1 || columns < 1) return;
  for (int32_t r = 0; r < rows; ++r) {
    const auto* s = PlaneRow<T>(src, r, srcRowBytes);
    auto* d = PlaneRow<T>(dst, r, dstRowBytes);
    for (int32_t c = 0; c < columns; ++c) d[c] = static_cast<T>(op(d[c], s[c]));
  }
}

/// p = op(p).
template <typename T, typename Op>
void WalkPlane(void* plane, int32_t rows, int32_t columns, int32_t rowBytes, Op op) {
  if (rows < 1 || columns < 1) return;
  for (int32_t r = 0; r < rows; ++r) {
    auto* p = PlaneRow<T>(plane, r, rowBytes);
    for (int32_t c = 0; c < columns; ++c) p[c] = static_cast<T>(op(p[c]));
  }
}

// Per-pixel arithmetic of the separable modes (8-bit).

inline int32_t Overlay8(int32_t s, int32_t d) {
  if (d < 128) return mul8(2 * d, s);
  const int32_t a = 2 * d - 255;
  return a + s - mul8(a, s);
}
/// The screen half uses 2s - 256: white over black gives 254, 128 leaves d.
inline int32_t HardLight8(int32_t s, int32_t d) {
  if (s < 128) return mul8(2 * s, d);
  const int32_t a = 2 * s - 256;
  return a + d - mul8(a, d);
}
inline int32_t Screen8(int32_t s, int32_t d) { return s + d - mul8(s, d); }
inline int32_t Screen16(int32_t s, int32_t d) { return s + d - mul16(s, d); }

}  // namespace
}  // namespace BNKernels
