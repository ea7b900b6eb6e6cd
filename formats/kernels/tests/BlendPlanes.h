// BlendPlanes.h - random test planes for the blend kernels: padded rows, any depth, values read and
// written by row and column.
#pragma once

#include <stdint.h>
#include <string.h>

#include <gtest/gtest.h>

#include <random>
#include <type_traits>
#include <vector>

namespace BlendTesting {

/// A plane of T with rows of columns samples and pad spare bytes per row
/// (16-bit and float kernels round row bytes down to whole samples).
template <typename T>
struct Plane {
  int rows = 0, columns = 0;
  int32_t rowBytes = 0;
  std::vector<uint8_t> bytes;

  Plane(int r, int c, int pad = 0) : rows(r), columns(c), rowBytes(int32_t(c * sizeof(T)) + pad) {
    bytes.assign(size_t(rowBytes) * size_t(r) + 16, 0xA5);
  }
  size_t Offset(int r, int c) const {
    const int32_t samples = sizeof(T) == 1 ? rowBytes : sizeof(T) == 2 ? rowBytes >> 1 : rowBytes >> 2;
    return (size_t(r) * size_t(samples) + size_t(c)) * sizeof(T);
  }
  T Get(int r, int c) const {
    T v;
    memcpy(&v, bytes.data() + Offset(r, c), sizeof(T));
    return v;
  }
  void Set(int r, int c, T v) { memcpy(bytes.data() + Offset(r, c), &v, sizeof(T)); }
  void* Data() { return bytes.data(); }
  /// Samples drawn by draw(rng).
  template <typename Draw>
  Plane& Fill(std::mt19937& rng, Draw draw) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) Set(r, c, T(draw(rng)));
    return *this;
  }
};

/// 8-bit values, often at the ends and the middle.
inline int32_t Draw8(std::mt19937& rng) {
  const uint32_t k = rng() % 16;
  return k == 0 ? 0 : k == 1 ? 255 : k == 2 ? 128 : k == 3 ? 127 : int32_t(rng() % 256);
}
/// 16-bit values in 0..32768, often at the ends and the middle.
inline int32_t Draw16(std::mt19937& rng) {
  const uint32_t k = rng() % 16;
  return k == 0 ? 0 : k == 1 ? 32768 : k == 2 ? 16384 : int32_t(rng() % 32769);
}
inline float DrawF(std::mt19937& rng) {
  const uint32_t k = rng() % 16;
  return k == 0 ? 0.0f : k == 1 ? 1.0f : float(rng() % 100001) / 100000.0f;
}

}  // namespace BlendTesting

namespace BlendTesting {

/// Runs a kernel over random planes (once apart, once with the source as the
/// destination) and compares every byte, padding included, with
/// formula(d, s, m) worked out per pixel. kernel(src, dst, mask, rows,
/// columns, srcRowBytes, dstRowBytes, maskRowBytes).
template <typename T, typename M, typename Kernel, typename Formula, typename DrawT, typename DrawM>
void CheckMasked(Kernel kernel, Formula formula, DrawT drawT, DrawM drawM, uint32_t seed, const char* what) {
  std::mt19937 rng(seed);
  for (const bool inPlace : {false, true}) {
    const int rows = 5, columns = 13;
    Plane<T> s(rows, columns, 3), d(rows, columns, 5);
    Plane<M> m(rows, columns, 1);
    s.Fill(rng, drawT);
    d.Fill(rng, drawT);
    m.Fill(rng, drawM);
    Plane<T> expected = d;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        expected.Set(r, c, T(formula(d.Get(r, c), inPlace ? d.Get(r, c) : s.Get(r, c), m.Get(r, c))));
    Plane<T>& source = inPlace ? d : s;
    kernel(source.Data(), d.Data(), m.Data(), 0, columns, source.rowBytes, d.rowBytes, m.rowBytes);
    kernel(source.Data(), d.Data(), m.Data(), rows, -1, source.rowBytes, d.rowBytes, m.rowBytes);
    kernel(source.Data(), d.Data(), m.Data(), rows, columns, source.rowBytes, d.rowBytes, m.rowBytes);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        if (!(expected.Get(r, c) == d.Get(r, c)))
          ADD_FAILURE() << what << (inPlace ? " in place" : "") << " at " << r << "," << c << ": "
                        << double(expected.Get(r, c)) << " expected, " << double(d.Get(r, c)) << " written";
    EXPECT_EQ(expected.bytes, d.bytes) << what;
  }
}

/// kernel(dst, mask, rows, columns, dstRowBytes, maskRowBytes); formula(d, m).
template <typename T, typename M, typename Kernel, typename Formula, typename DrawT, typename DrawM>
void CheckConst(Kernel kernel, Formula formula, DrawT drawT, DrawM drawM, uint32_t seed, const char* what) {
  CheckMasked<T, M>(
      [&](const void*, void* d, const void* m, int32_t rows, int32_t columns, int32_t, int32_t drb, int32_t mrb) {
        kernel(d, m, rows, columns, drb, mrb);
      },
      [&](T d, T, M m) { return formula(d, m); }, drawT, drawM, seed, what);
}

/// kernel(src, dst, rows, columns, srcRowBytes, dstRowBytes); formula(d, s).
template <typename T, typename Kernel, typename Formula, typename DrawT>
void CheckRect(Kernel kernel, Formula formula, DrawT drawT, uint32_t seed, const char* what) {
  CheckMasked<T, uint8_t>(
      [&](const void* s, void* d, const void*, int32_t rows, int32_t columns, int32_t srb, int32_t drb, int32_t) {
        kernel(s, d, rows, columns, srb, drb);
      },
      [&](T d, T s, uint8_t) { return formula(d, s); }, drawT, Draw8, seed, what);
}

}  // namespace BlendTesting

namespace BlendTesting {

/// Colour kernels over kChannels planes: invoke(src, dst, mask, rows,
/// columns, srcRowBytes, dstRowBytes, maskRowBytes) with arrays of plane
/// pointers; formula(s, d, m) updates the destination colour d (values as
/// int or float) from the source colour s. Run apart and in place.
template <typename T, typename M, int kChannels, typename Invoke, typename Formula, typename DrawT, typename DrawM>
void CheckColour(Invoke invoke, Formula formula, DrawT drawT, DrawM drawM, uint32_t seed, const char* what,
                 bool inPlaceToo = true) {
  typedef typename std::conditional<std::is_same<T, float>::value, float, int>::type V;
  std::mt19937 rng(seed);
  for (const bool inPlace : {false, true}) {
    if (inPlace && !inPlaceToo) continue;
    const int rows = 4, columns = 11;
    std::vector<Plane<T>> s, d;
    for (int k = 0; k < kChannels; ++k) {
      s.emplace_back(rows, columns, 3);
      d.emplace_back(rows, columns, 2);
      s.back().Fill(rng, drawT);
      d.back().Fill(rng, drawT);
    }
    Plane<M> m(rows, columns, 1);
    m.Fill(rng, drawM);
    std::vector<Plane<T>> expected = d;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        V sv[kChannels], dv[kChannels];
        for (int k = 0; k < kChannels; ++k) {
          dv[k] = V(d[k].Get(r, c));
          sv[k] = inPlace ? dv[k] : V(s[k].Get(r, c));
        }
        formula(sv, dv, V(m.Get(r, c)));
        for (int k = 0; k < kChannels; ++k) expected[k].Set(r, c, T(dv[k]));
      }
    std::vector<Plane<T>>& source = inPlace ? d : s;
    const void* sp[kChannels];
    void* dp[kChannels];
    for (int k = 0; k < kChannels; ++k) {
      sp[k] = source[k].Data();
      dp[k] = d[k].Data();
    }
    invoke(sp, dp, m.Data(), 0, columns, source[0].rowBytes, d[0].rowBytes, m.rowBytes);
    invoke(sp, dp, m.Data(), rows, 0, source[0].rowBytes, d[0].rowBytes, m.rowBytes);
    invoke(sp, dp, m.Data(), rows, columns, source[0].rowBytes, d[0].rowBytes, m.rowBytes);
    for (int k = 0; k < kChannels; ++k)
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
          if (!(expected[k].Get(r, c) == d[k].Get(r, c)))
            ADD_FAILURE() << what << (inPlace ? " in place" : "") << " channel " << k << " at " << r << "," << c
                          << ": " << double(expected[k].Get(r, c)) << " expected, " << double(d[k].Get(r, c))
                          << " written";
    for (int k = 0; k < kChannels; ++k) EXPECT_EQ(expected[k].bytes, d[k].bytes) << what;
  }
}

}  // namespace BlendTesting
