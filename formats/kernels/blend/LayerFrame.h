// LayerFrame.h - what the layer blend-mode kernels share: entry checks, coverage, the general loop over a
// parameter block with byte steps, the layout test and case number of the dispatchers, and calls through
// the suite tables.
//
// Internal to the kernels library; everything here has internal linkage.
#pragma once

#include "formats/kernels/blend/BNBlendModes.h"
#include "formats/kernels/blend/LayerBlend.h"
#include "formats/kernels/core/BNCore.h"
#include "formats/kernels/memory/BNMemory.h"

#include <stdint.h>
#include <string.h>

namespace BNKernels {
namespace {

/// The float nearest to 1/255.
constexpr float kInv255 = 0.003921569f;

inline int32_t OpacityOf(const LayerBlendParams* p) { return int32_t(p->opacity & 0xFF); }
inline int32_t OpacityOf(const LayerBlendParamsFloat* p) { return int32_t(p->opacity & 0xFF); }
inline int32_t Constant8(const LayerBlendParams* p) { return int32_t(p->srcConstant & 0xFF); }
inline int32_t Constant16(const LayerBlendParams* p) { return int32_t(p->srcConstant & 0xFFFF); }

/// The entry checks: true when the kernel must return without touching anything.
inline bool Rejected(const LayerBlendParams* p) {
  return p->version != 2 || p->dst == nullptr || p->rows == 0 || p->columns == 0 || OpacityOf(p) == 0;
}
inline bool Rejected(const LayerBlendParamsFloat* p) {
  return p->version != 3 || p->dst == nullptr || p->rows == 0 || p->columns == 0 || OpacityOf(p) == 0;
}

/// d moved towards r by the 8-bit weight a, |r - d| * a / 255 rounded, symmetric.
inline int32_t blend16m8(int32_t d, int32_t r, int32_t a) {
  return r > d ? d + int32_t((uint32_t(r - d) * uint32_t(a) + 127u) / 255u)
               : d - int32_t((uint32_t(d - r) * uint32_t(a) + 127u) / 255u);
}
/// A 16-bit value weighted by an 8-bit coverage.
inline int32_t mul16by8(int32_t x, int32_t w) { return int32_t((uint32_t(x) * uint32_t(w) + 127u) / 255u); }
/// (v * a16 + (32768 - a16) * d + 16384) >> 15.
inline int32_t mix16(int32_t d, int32_t v, int32_t a16) { return (v * a16 + (32768 - a16) * d + 16384) >> 15; }

// Coverage of a pixel from the opacity o and the mask value m.
struct Cover8 {
  typedef uint8_t Mask;
  static constexpr Mask kFull = 255;
  static int32_t Of(int32_t o, Mask m) { return mul8(o, m); }
};
struct Cover16 {
  typedef uint16_t Mask;
  static constexpr Mask kFull = 32768;
  static int32_t Of(int32_t o, Mask m) { return int32_t((uint32_t(o) * m + 127u) / 255u); }
};
struct CoverF {
  typedef float Mask;
  static constexpr float kFull = 1.0f;
  static float Of(int32_t o, float m) { return float(o) * m * kInv255; }
};

template <typename T>
inline T LoadAt(const uint8_t* p) {
  T v;
  memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
inline void StoreAt(uint8_t* p, T v) {
  memcpy(p, &v, sizeof v);
}
inline const uint8_t* Advance(const uint8_t* p, int64_t bytes) {
  return reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(p) + static_cast<uintptr_t>(bytes));
}
inline uint8_t* Advance(uint8_t* p, int64_t bytes) {
  return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(p) + static_cast<uintptr_t>(bytes));
}

template <typename T>
struct Value {
  typedef int32_t type;
};
template <>
struct Value<float> {
  typedef float type;
};

inline void WaitFinished() { BNSlot<void (*)(void)>(BNCore, kBNWaitFinished)(); }

/// The general loop: CWaitFinished, then every pixel whose coverage is not 0
/// gets d = op(d, s, coverage). T is the data's element, C the coverage
/// policy; P a version-2 or version-3 block; constant the source value used
/// when src is null.
template <typename T, typename C, typename P, typename Op>
void LayerLoop(const P* p, T constant, Op op) {
  WaitFinished();
  const int32_t rows = p->rows, columns = p->columns, o = OpacityOf(p);
  if (rows < 1 || columns < 1) return;
  const typename C::Mask fullMask = C::kFull;
  const uint8_t* srcRow = p->src ? static_cast<const uint8_t*>(p->src) : reinterpret_cast<const uint8_t*>(&constant);
  const int64_t srcStep = p->src ? p->srcStep : 0, srcRowBytes = p->src ? p->srcRowBytes : 0;
  const uint8_t* maskRow = p->mask ? static_cast<const uint8_t*>(p->mask) : reinterpret_cast<const uint8_t*>(&fullMask);
  const int64_t maskStep = p->mask ? p->maskStep : 0, maskRowBytes = p->mask ? p->maskRowBytes : 0;
  uint8_t* dstRow = static_cast<uint8_t*>(p->dst);
  const int64_t dstStep = p->dstStep, dstRowBytes = p->dstRowBytes;
  typedef typename Value<T>::type V;
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = srcRow;
    const uint8_t* m = maskRow;
    uint8_t* d = dstRow;
    for (int32_t c = 0; c < columns; ++c) {
      const auto a = C::Of(o, LoadAt<typename C::Mask>(m));
      if (a != 0) StoreAt<T>(d, static_cast<T>(op(V(LoadAt<T>(d)), V(LoadAt<T>(s)), a)));
      s = Advance(s, srcStep);
      m = Advance(m, maskStep);
      d = Advance(d, dstStep);
    }
    srcRow = Advance(srcRow, srcRowBytes);
    maskRow = Advance(maskRow, maskRowBytes);
    dstRow = Advance(dstRow, dstRowBytes);
  }
}

template <typename Op>
void Loop8(const LayerBlendParams* p, Op op) {
  LayerLoop<uint8_t, Cover8>(p, uint8_t(Constant8(p)), op);
}
template <typename Op>
void Loop16M8(const LayerBlendParams* p, Op op) {
  LayerLoop<uint16_t, Cover8>(p, uint16_t(Constant16(p)), op);
}
template <typename Op>
void Loop16M16(const LayerBlendParams* p, Op op) {
  LayerLoop<uint16_t, Cover16>(p, uint16_t(Constant16(p)), op);
}
template <typename Op>
void LoopF(const LayerBlendParamsFloat* p, Op op) {
  LayerLoop<float, CoverF>(p, p->srcConstant, op);
}

/// The general loop of the tool kernels that read only the destination and
/// the mask: CWaitFinished, then d = op(d, coverage) where the coverage is not 0.
template <typename T, typename C, typename Op>
void ToneLoop(const LayerBlendParams* p, Op op) {
  WaitFinished();
  const int32_t rows = p->rows, columns = p->columns, o = OpacityOf(p);
  if (rows < 1 || columns < 1) return;
  const typename C::Mask fullMask = C::kFull;
  const uint8_t* maskRow = p->mask ? static_cast<const uint8_t*>(p->mask) : reinterpret_cast<const uint8_t*>(&fullMask);
  const int64_t maskStep = p->mask ? p->maskStep : 0, maskRowBytes = p->mask ? p->maskRowBytes : 0;
  uint8_t* dstRow = static_cast<uint8_t*>(p->dst);
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* m = maskRow;
    uint8_t* d = dstRow;
    for (int32_t c = 0; c < columns; ++c) {
      const int32_t a = C::Of(o, LoadAt<typename C::Mask>(m));
      if (a != 0) StoreAt<T>(d, static_cast<T>(op(int32_t(LoadAt<T>(d)), a)));
      m = Advance(m, maskStep);
      d = Advance(d, p->dstStep);
    }
    maskRow = Advance(maskRow, maskRowBytes);
    dstRow = Advance(dstRow, p->dstRowBytes);
  }
}

/// The dispatchers' layout test: packed samples of bytes each and rows that
/// walk downwards, for the source and mask where present and the destination.
template <typename P>
inline bool PlainLayout(const P* p, int32_t bytes) {
  return (p->src == nullptr || (p->srcRowBytes >= 0 && p->srcStep == bytes)) && p->dstRowBytes >= 0 &&
         p->dstStep == bytes && (p->mask == nullptr || (p->maskRowBytes >= 0 && p->maskStep == bytes));
}
/// 4 with a source, + 2 with a mask, + 1 below full opacity.
template <typename P>
inline int CaseOf(const P* p) {
  return (p->src ? 4 : 0) + (p->mask ? 2 : 0) + (OpacityOf(p) != 255 ? 1 : 0);
}

/// A kernel of a suite table, called through its slot.
template <typename Fn, typename... A>
inline void Call(BNProc const* table, int slot, A... args) {
  BNSlot<Fn>(table, slot)(args...);
}
inline void CallLayer(int slot, const LayerBlendParams* p) {
  BNSlot<BNLayerProc>(BNBlend, slot)(p);
}

// The memory suite's copies and fills, through their slots.
inline void Move8(const LayerBlendParams* p) {
  Call<decltype(&RefBNStepMoveRect)>(BNMemory, kBNStepMoveRect, p->src, p->dst, p->rows, p->columns, p->srcRowBytes,
                                     p->dstRowBytes, p->srcStep, p->dstStep);
}
inline void Fill8(const LayerBlendParams* p, int32_t value) {
  Call<decltype(&RefBNStepSetRect)>(BNMemory, kBNStepSetRect, p->dst, p->rows, p->columns, p->dstRowBytes,
                                    p->dstStep, value);
}
inline void Move16(const LayerBlendParams* p) {
  Call<decltype(&RefBNStepMoveRectDeep)>(BNMemory, kBNStepMoveRectDeep, p->src, p->dst, p->rows, p->columns,
                                         p->srcRowBytes >> 1, p->dstRowBytes >> 1, p->srcStep >> 1,
                                         p->dstStep >> 1);
}
inline void Fill16(const LayerBlendParams* p, int32_t value) {
  Call<decltype(&RefBNStepSetRectDeep)>(BNMemory, kBNStepSetRectDeep, p->dst, p->rows, p->columns, p->dstRowBytes,
                                        p->dstStep >> 1, value);
}
inline void MoveF(const LayerBlendParamsFloat* p) {
  Call<decltype(&RefBNStepMoveRectFloat)>(BNMemory, kBNStepMoveRectFloat, p->src, p->dst, p->rows, p->columns,
                                          p->srcRowBytes >> 2, p->dstRowBytes >> 2, p->srcStep >> 2,
                                          p->dstStep >> 2);
}
inline void FillF(const LayerBlendParamsFloat* p, float value) {
  Call<decltype(&RefBNStepSetRectFloat)>(BNMemory, kBNStepSetRectFloat, p->dst, p->rows, p->columns,
                                         p->dstRowBytes, p->dstStep >> 2, value);
}

// Reference kernel patterns of the blend suite, called with the block's fields.
inline void CallMasked(int slot, const LayerBlendParams* p) {
  Call<BNMaskedProc>(BNBlend, slot, p->src, p->dst, p->mask, p->rows, p->columns, p->srcRowBytes, p->dstRowBytes,
                     p->maskRowBytes);
}
inline void CallMasked(int slot, const LayerBlendParamsFloat* p) {
  Call<BNMaskedProc>(BNBlend, slot, p->src, p->dst, p->mask, p->rows, p->columns, p->srcRowBytes, p->dstRowBytes,
                     p->maskRowBytes);
}
template <typename P>
inline void CallRect(int slot, const P* p) {
  Call<BNRectProc>(BNBlend, slot, p->src, p->dst, p->rows, p->columns, p->srcRowBytes, p->dstRowBytes);
}
template <typename P>
inline void CallMerge(int slot, const P* p) {
  Call<BNMergeProc>(BNBlend, slot, p->src, p->dst, p->rows, p->columns, p->srcRowBytes, p->dstRowBytes,
                    OpacityOf(p));
}
/// (value, dst, mask, rows, columns, dstRowBytes, maskRowBytes) with the value type V of the kernel.
template <typename V, typename P>
inline void CallConst(int slot, V value, const P* p) {
  Call<void (*)(V, void*, const void*, int32_t, int32_t, int32_t, int32_t)>(
      BNBlend, slot, value, p->dst, p->mask, p->rows, p->columns, p->dstRowBytes, p->maskRowBytes);
}

}  // namespace
}  // namespace BNKernels
