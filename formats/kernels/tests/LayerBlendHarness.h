// LayerBlendHarness.h - test support for the layer blend-mode kernels: planes with any step and row
// direction around a parameter block, a check of a kernel against a per-pixel formula over many layouts,
// and spies that stand in for table slots to see which kernel a dispatcher calls.
#pragma once

#include "formats/kernels/blend/LayerBlend.h"

#include <stdint.h>
#include <string.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <type_traits>
#include <vector>

namespace LayerTesting {

inline int32_t Mul8(int32_t a, int32_t b) {
  const int32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

template <typename T>
inline T Draw(std::mt19937& rng) {
  const uint32_t k = rng() % 16;
  if constexpr (std::is_same_v<T, uint8_t>) {
    return T(k == 0 ? 0 : k == 1 ? 255 : k == 2 ? 128 : k == 3 ? 127 : rng() % 256);
  } else if constexpr (std::is_same_v<T, uint16_t>) {
    return T(k == 0 ? 0 : k == 1 ? 32768 : k == 2 ? 16384 : k == 3 ? 16383 : rng() % 32769);
  } else {
    return k == 0 ? 0.0f : k == 1 ? 1.0f : k == 2 ? 0.5f : float(rng() % 100001) / 100000.0f;
  }
}

/// A constant source that is neutral or saturating in no mode (the kernels'
/// shortcuts for those are tested on their own).
template <typename T>
inline T Constant(std::mt19937& rng) {
  for (;;) {
    const T v = Draw<T>(rng);
    if (v != T(0) && v != T(255) && v != T(128) && v != T(32768) && v != T(16384) && v != T(1) && v != T(0.5f))
      return v;
  }
}

/// A plane of T: rows of columns samples step samples apart, rows padded, the
/// gaps filled with noise. upward starts at the last row with negative row bytes.
template <typename T>
struct StepPlane {
  std::vector<uint8_t> bytes;
  int32_t rowBytes = 0, step = 0;
  uint8_t* base = nullptr;
  StepPlane(int rows, int columns, int stepSamples, bool upward, std::mt19937& rng) {
    step = int32_t(stepSamples * sizeof(T));
    const int32_t rb = step * columns + int32_t(sizeof(T)) * 3;  // whole samples: 16-bit and float copies halve or quarter it
    bytes.resize(size_t(rb) * rows + 8);
    for (auto& b : bytes) b = uint8_t(rng());
    base = bytes.data() + (upward ? size_t(rb) * (rows - 1) : 0);
    rowBytes = upward ? -rb : rb;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) Set(r, c, Draw<T>(rng));
  }
  uint8_t* At(int r, int c) { return base + ptrdiff_t(r) * rowBytes + ptrdiff_t(c) * step; }
  T Get(int r, int c) {
    T v;
    memcpy(&v, At(r, c), sizeof v);
    return v;
  }
  void Set(int r, int c, T v) { memcpy(At(r, c), &v, sizeof v); }
};

/// One layout of a check run.
struct Layout {
  int step;         ///< samples between pixels, 1 to 4, for all three planes
  bool upward;      ///< negative row bytes
  bool constant;    ///< null source
  bool masked;      ///< mask present
  int32_t opacity;  ///< 1..255
  bool Plain() const { return step == 1 && !upward; }
};

inline std::vector<Layout> Layouts(std::mt19937& rng) {
  std::vector<Layout> all;
  for (int step = 1; step <= 4; ++step)
    for (bool upward : {false, true})
      for (bool constant : {false, true})
        for (bool masked : {false, true})
          for (int32_t opacity : {255, 128, int32_t(1 + rng() % 254)})
            all.push_back({step, upward, constant, masked, opacity});
  return all;
}

template <typename P>
struct BlockOf;
template <>
struct BlockOf<LayerBlendParams> {
  static constexpr int32_t kVersion = 2;
};
template <>
struct BlockOf<LayerBlendParamsFloat> {
  static constexpr int32_t kVersion = 3;
};

/// Coverage of a pixel as the kernels define it.
inline int32_t CoverageOf(int32_t o, uint8_t m) { return Mul8(o, m); }
inline int32_t CoverageOf(int32_t o, uint16_t m) { return int32_t((uint32_t(o) * m + 127u) / 255u); }
inline float CoverageOf(int32_t o, float m) { return float(o) * m * 0.003921569f; }

/// Runs kernel over every layout that use() accepts (a random 5 x 7 rectangle
/// each time) and compares every byte of the destination's memory with
/// formula(d, s, coverage) worked out per pixel; pixels of coverage 0 keep d.
template <typename T, typename M, typename P, typename Formula, typename Use>
void CheckLoop(void (*kernel)(const P*), Formula formula, Use use, uint32_t seed, const char* what) {
  std::mt19937 rng(seed);
  for (const Layout& l : Layouts(rng)) {
    if (!use(l)) continue;
    const int rows = 5, columns = 7;
    StepPlane<T> s(rows, columns, l.step, l.upward, rng), d(rows, columns, l.step, l.upward, rng);
    StepPlane<M> m(rows, columns, l.step, l.upward, rng);
    const T constant = Constant<T>(rng);
    P p{};
    p.version = BlockOf<P>::kVersion;
    p.rows = rows;
    p.columns = columns;
    p.src = l.constant ? nullptr : s.base;
    p.srcRowBytes = s.rowBytes;
    p.srcStep = s.step;
    if constexpr (std::is_same_v<P, LayerBlendParams>)
      p.srcConstant = uint32_t(constant) | (std::is_same_v<T, uint8_t> ? 0xABCD00u : 0xAB0000u);
    else
      p.srcConstant = constant;
    p.dst = d.base;
    p.dstRowBytes = d.rowBytes;
    p.dstStep = d.step;
    p.mask = l.masked ? m.base : nullptr;
    p.maskRowBytes = m.rowBytes;
    p.maskStep = m.step;
    p.opacity = uint32_t(l.opacity) | 0x1200u;
    StepPlane<T> expected = d;
    expected.base = expected.bytes.data() + (d.base - d.bytes.data());
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const auto a = CoverageOf(l.opacity, l.masked ? m.Get(r, c) : M(std::is_same_v<M, uint8_t> ? 255
                                                                       : std::is_same_v<M, uint16_t> ? 32768
                                                                                                     : 1));
        if (a == 0) continue;
        typedef std::conditional_t<std::is_same_v<T, float>, float, int32_t> V;
        expected.Set(r, c, T(formula(V(d.Get(r, c)), V(l.constant ? constant : s.Get(r, c)), a)));
      }
    kernel(&p);
    ASSERT_EQ(0, memcmp(expected.bytes.data(), d.bytes.data(), d.bytes.size()))
        << what << ": step " << l.step << (l.upward ? " upward" : "") << (l.constant ? " constant" : "")
        << (l.masked ? " masked" : "") << " opacity " << l.opacity;
  }
}

template <typename T, typename M, typename P, typename Formula>
void CheckLoop(void (*kernel)(const P*), Formula formula, uint32_t seed, const char* what) {
  CheckLoop<T, M>(kernel, formula, [](const Layout&) { return true; }, seed, what);
}

// ---- Spies -----------------------------------------------------------------------

/// Calls recorded by spies: the slot and the arguments as 64-bit integers
/// (pointers by address, floats by value times 2^20).
struct Recorded {
  int slot;
  std::vector<int64_t> args;
};
inline std::vector<Recorded>& Calls() {
  static std::vector<Recorded> calls;
  return calls;
}
template <typename A>
inline int64_t AsInt(A a) {
  if constexpr (std::is_pointer_v<A>)
    return int64_t(reinterpret_cast<uintptr_t>(a));
  else if constexpr (std::is_floating_point_v<A>)
    return int64_t(std::llround(double(a) * 1048576.0));
  else
    return int64_t(a);
}
template <int Slot, typename Fn>
struct Spy;
template <int Slot, typename... A>
struct Spy<Slot, void (*)(A...)> {
  static void Fn(A... a) { Calls().push_back({Slot, {AsInt(a)...}}); }
};

/// Replaces a slot of a table for the life of the object.
class SlotSwap {
 public:
  template <typename Fn>
  SlotSwap(BNProc* table, int slot, Fn fn) : table_(table), slot_(slot), saved_(table[slot]) {
    table[slot] = reinterpret_cast<BNProc>(fn);
  }
  ~SlotSwap() { table_[slot_] = saved_; }
  SlotSwap(const SlotSwap&) = delete;
  SlotSwap& operator=(const SlotSwap&) = delete;

 private:
  BNProc* table_;
  int slot_;
  BNProc saved_;
};

/// Spies on a slot of table whose kernel has the type Fn; the spy records Id.
template <int Id, typename Fn>
struct SlotSpy : SlotSwap {
  SlotSpy(BNProc* table, int slot) : SlotSwap(table, slot, &Spy<Id, Fn>::Fn) {}
};

/// A packed block over caller planes whose rows hold 16 samples (sample and
/// maskSample bytes each).
inline LayerBlendParams Block(const void* src, void* dst, const void* mask, int rows, int columns, int sample,
                              int maskSample, int32_t opacity, uint32_t constant = 0) {
  LayerBlendParams p{};
  p.version = 2;
  p.rows = rows;
  p.columns = columns;
  p.src = src;
  p.srcRowBytes = 16 * sample;
  p.srcStep = sample;
  p.srcConstant = constant;
  p.dst = dst;
  p.dstRowBytes = 16 * sample;
  p.dstStep = sample;
  p.mask = mask;
  p.maskRowBytes = 16 * maskSample;
  p.maskStep = maskSample;
  p.opacity = uint32_t(opacity);
  return p;
}

}  // namespace LayerTesting

namespace LayerTesting {

/// A spy that records only its id.
template <int Id>
void Hit() {
  Calls().push_back({Id, {}});
}
/// Spies on several slots at once: ids below 1000 are BNBlend slots, 1000 +
/// slot BNMemory slots, 2000 + slot BNCore slots.
template <int... Ids>
struct Spies {
  std::vector<std::unique_ptr<SlotSwap>> swaps;
  Spies() { (Add<Ids>(), ...); }
  template <int Id>
  void Add() {
    BNProc* table = Id >= 2000 ? BNCore : Id >= 1000 ? BNMemory : BNBlend;
    swaps.emplace_back(new SlotSwap(table, Id % 1000, &Hit<Id>));
  }
};
enum { kWaitId = 2000 };

}  // namespace LayerTesting
