// InterpolateSkewTests.cpp - coordinate interpolation, trapezoids, point sampling and skewed rows.
#include "formats/kernels/resample/BNResample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using InterpolateSkewBytes = std::vector<uint8_t>;

template <typename Fn>
Fn InterpolateSkewSlot(int slot) {
  Fn fn = BNSlot<Fn>(BNResample, slot);
  EXPECT_NE(fn, nullptr) << slot;
  return fn;
}

TEST(KernelsInterpolateTest, TableIsFull) {
  for (int i = 0; i < 46; ++i) EXPECT_NE(BNResample[i], nullptr) << i;
}

TEST(KernelsInterpolateTest, OneDimension) {
  const InterpolateSkewBytes src = {10, 100, 200, 250};
  auto pinned = InterpolateSkewSlot<decltype(&RefBNInterpolate1D)>(kBNInterpolate1D);
  auto skipped = InterpolateSkewSlot<decltype(&RefBNInterpolate1DNoPin)>(kBNInterpolate1DNoPin);
  struct Case {
    int32_t coord;
    int16_t blend;
    uint8_t pinnedOut, skippedOut;
  } cases[] = {
      {0, 0, 10, 0xEE},                       // 0 - 32768 is below 0
      {98304, 0, 100, 100},                    // 1.5 -> sample 1
      {65536 + 128 * 256 + 128, 1, 150, 150},  // index 1, fraction 128: blend of 100 and 200
      {65536 + 128, 1, 100, 100},              // fraction 0 takes the sample alone
      {10 * 65536, 0, 250, 0xEE},              // past the last sample
      {10 * 65536, 1, 250, 0xEE},
  };
  for (const Case& c : cases) {
    InterpolateSkewBytes a = {0xEE}, b = {0xEE};
    pinned(&c.coord, src.data(), a.data(), 1, 1, 4, 1, 1, 1, 0, 4, c.blend);
    skipped(&c.coord, src.data(), b.data(), 1, 1, 4, 1, 1, 1, 0, 4, c.blend);
    EXPECT_EQ(a[0], c.pinnedOut) << c.coord;
    EXPECT_EQ(b[0], c.skippedOut) << c.coord;
  }
  // Blends agree with the per-pixel model for every fraction and direction.
  for (int f = 0; f < 256; ++f)
    for (auto [x, y] : {std::pair{100, 200}, std::pair{200, 100}, std::pair{0, 255}}) {
      const InterpolateSkewBytes s2 = {uint8_t(x), uint8_t(y)};
      const int32_t coord = (f << 8) + 128;
      InterpolateSkewBytes out = {0};
      pinned(&coord, s2.data(), out.data(), 1, 1, 2, 1, 1, 1, 0, 2, 1);
      const int d = y - x, t = f * d + (d < 0 ? -1 : 0) + 128;
      EXPECT_EQ(out[0], f == 0 ? x : x + ((t + (t >> 8)) >> 8));
    }
}

TEST(KernelsInterpolateTest, TwoDimensionsAndWideCoordinates) {
  // 2 x 2 source: rows along the first axis (stride 2), columns along the second (stride 1).
  const InterpolateSkewBytes src = {0, 100, 200, 255};
  const int32_t half = 128 * 256 + 128;  // index 0, fraction 128 with blending
  const int32_t coords[2] = {half, half};
  InterpolateSkewBytes out = {0};
  InterpolateSkewSlot<decltype(&RefBNInterpolate2D)>(kBNInterpolate2D)(coords, src.data(), out.data(), 1, 1, 2, 1, 1, 1, 0, 2, 0, 2,
                                                        1);
  // Along the second axis: 0..100 -> 50, 200..255 -> 228; then across: 50..228 -> 139.
  EXPECT_EQ(out[0], 139);

  // Multi32: 64-bit coordinates (low word, then high word), two channels, deep samples.
  const std::vector<uint16_t> deep = {0, 1000, 30000, 3000};
  const int64_t c = 65536 + 32768;  // 1.5 without blending -> pixel 1
  const int32_t wide[2] = {int32_t(uint32_t(c)), int32_t(c >> 32)};
  std::vector<uint16_t> dout(2, 7);
  InterpolateSkewSlot<decltype(&RefBNInterpolate1DMulti32Deep)>(kBNInterpolate1DMulti32Deep)(wide, deep.data(), dout.data(), 1, 1, 2,
                                                                              8, 4, 4, 4, 0, 2, 0);
  EXPECT_EQ(dout, (std::vector<uint16_t>{30000, 3000}));
  // A coordinate far beyond 32 bits is outside and leaves the output alone.
  const int64_t far = int64_t(1) << 40;
  const int32_t farWords[2] = {int32_t(uint32_t(far)), int32_t(far >> 32)};
  InterpolateSkewSlot<decltype(&RefBNInterpolate1DMulti32Deep)>(kBNInterpolate1DMulti32Deep)(farWords, deep.data(), dout.data(), 1, 1,
                                                                              2, 8, 4, 4, 4, 0, 2, 0);
  EXPECT_EQ(dout, (std::vector<uint16_t>{30000, 3000}));
}

TEST(KernelsInterpolateTest, TrapezoidFills) {
  auto fill = InterpolateSkewSlot<decltype(&RefBNSetTrapezoid8)>(kBNSetTrapezoid8);
  const BNClipRect clip = {0, 0, 4, 9};
  InterpolateSkewBytes row(10, 0);
  fill(2.5, 0, 5.5, 0, row.data(), &clip, 0x107, 1, 10, 0);
  EXPECT_EQ(row, (InterpolateSkewBytes{0, 0, 7, 7, 7, 7, 0, 0, 0, 0}));
  row.assign(10, 0);
  fill(5.5, 0, 2.6, 0, row.data(), &clip, 7, 1, 10, 0);  // swapped edges
  EXPECT_EQ(row, (InterpolateSkewBytes{0, 0, 0, 7, 7, 7, 0, 0, 0, 0}));

  // Two rows with growing edges, clipped on the left, starting at row 1 of a clip whose left is 1.
  const BNClipRect clip2 = {0, 1, 4, 20};
  InterpolateSkewBytes rows(3 * 6, 0);
  fill(0.5, 1.0, 2.5, 1.0, rows.data(), &clip2, 9, 2, 6, 1);
  EXPECT_EQ(rows, (InterpolateSkewBytes{0, 0, 0, 0, 0, 0, 9, 9, 0, 0, 0, 0, 9, 9, 9, 0, 0, 0}));

  std::vector<float> frow(6, 0);
  InterpolateSkewSlot<decltype(&RefBNSetTrapezoidFloat)>(kBNSetTrapezoidFloat)(1.5, 0, 3.5, 0, frow.data(), &clip, 0.5f, 1, 24, 0);
  EXPECT_EQ(frow, (std::vector<float>{0, 0.5f, 0.5f, 0.5f, 0, 0}));
}

struct SpanLog {
  std::vector<std::vector<float>> calls;
  std::vector<int> which;
};

void LogSpan(float u, float v, float du, float dv, intptr_t, void* dst, intptr_t, int32_t count, void* user) {
  auto* log = static_cast<SpanLog*>(user);
  log->calls.push_back({u, v, du, dv, float(reinterpret_cast<uintptr_t>(dst) & 0xFFFF), float(count)});
  log->which.push_back(0);
}
void LogClipped(float u, float v, float du, float dv, intptr_t p, void* dst, intptr_t t, int32_t count, void* user) {
  LogSpan(u, v, du, dv, p, dst, t, count, user);
  static_cast<SpanLog*>(user)->which.back() = 1;
}

TEST(KernelsInterpolateTest, TextureSpans) {
  // Edge A at x = 2 (u 0), edge B at x = 6 (u 8): pixels 2..5, du = 2, u at pixel 2's centre = 1.
  BNTrapezoidEdge a = {6, 8, 0, 0, 0, 0}, b = {2, 0, 0, 0, 0, 0};
  SpanLog log;
  alignas(16) static uint8_t buffer[64];
  InterpolateSkewSlot<decltype(&RefBNTextureMapTrapezoid)>(kBNTextureMapTrapezoid)(LogSpan, 0, buffer, 0, &a, &b, 100, 1, &log, 0, 2);
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_FLOAT_EQ(log.calls[0][0], 1.0f);
  EXPECT_FLOAT_EQ(log.calls[0][2], 2.0f);
  EXPECT_EQ(log.calls[0][5], 4.0f);
  EXPECT_EQ(int(log.calls[0][4]) - int(reinterpret_cast<uintptr_t>(buffer) & 0xFFFF), 8);

  // Clipped form: texture 4 x 10 (v < 4, u < 10).
  const int32_t size[2] = {4, 10};
  auto clipped = InterpolateSkewSlot<decltype(&RefBNSrcClippedTextureMapTrapezoid)>(kBNSrcClippedTextureMapTrapezoid);
  struct Case {
    float u0, u1, v;
    int expect;  // -1 skipped, 0 inside, 1 clipped
  } cases[] = {{2, 6, 2, 0}, {-4, 6, 2, 1}, {-9, -1, 2, -1}, {2, 6, 0.5f, 1}, {12, 20, 2, -1}};
  for (const Case& c : cases) {
    BNTrapezoidEdge l = {0.5f, c.u0, c.v, 0, 0, 0}, r = {4.5f, c.u1, c.v, 0, 0, 0};
    SpanLog spans;
    clipped(LogSpan, LogClipped, 0, buffer, size, &l, &r, 100, 1, &spans, 0, 0);
    if (c.expect < 0) {
      EXPECT_TRUE(spans.which.empty()) << c.u0;
    } else {
      ASSERT_EQ(spans.which.size(), 1u) << c.u0;
      EXPECT_EQ(spans.which[0], c.expect) << c.u0;
    }
  }
}

TEST(KernelsInterpolateTest, PointSampling) {
  // A 20 x 20 source whose sample is 10 * row + column (mod 256).
  InterpolateSkewBytes src(400);
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 20; ++c) src[size_t(r * 20 + c)] = uint8_t(r * 10 + c);
  auto sample = InterpolateSkewSlot<decltype(&RefBNPointSampledPixels8)>(kBNPointSampledPixels8);
  const float du = 19.0f / 300.0f, dv = 0.05f;
  InterpolateSkewBytes long300(300), short150(150);
  sample(0.0f, 0.0f, du, dv, src.data(), long300.data(), 0, 300, 20);
  sample(0.0f, 0.0f, du, dv, src.data(), short150.data(), 0, 150, 20);
  EXPECT_EQ(InterpolateSkewBytes(long300.begin(), long300.begin() + 150), short150);
  // The second half restarts from start + 150 * (du, dv).
  InterpolateSkewBytes rest(150);
  sample(150 * du, 150 * dv, du, dv, src.data(), rest.data(), 0, 150, 20);
  EXPECT_EQ(InterpolateSkewBytes(long300.begin() + 150, long300.end()), rest);

  // Clipped: a line starting left of the source, crossing it and leaving on the right.
  const int32_t size[2] = {20, 20};
  InterpolateSkewBytes out(30, 0xEE);
  InterpolateSkewSlot<decltype(&RefBNClippedPointSampledPixels8)>(kBNClippedPointSampledPixels8)(-5.0f, 3.0f, 1.0f, 0.0f, src.data(),
                                                                                  out.data(), size, 30, 20);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(out[size_t(i)], (i >= 5 && i < 25) ? uint8_t(30 + i - 5) : 0xEE) << i;

  // Depth conversions: 255 -> 32768 and 32768 -> 255.
  std::vector<uint16_t> wide(1);
  const InterpolateSkewBytes white = {255};
  InterpolateSkewSlot<decltype(&RefBNPointSamplePixels8To16)>(kBNPointSamplePixels8To16)(0, 0, 0, 0, white.data(), wide.data(), 0, 1, 1);
  EXPECT_EQ(wide[0], 32768);
  InterpolateSkewBytes narrow(1);
  InterpolateSkewSlot<decltype(&RefBNPointSamplePixels16To8)>(kBNPointSamplePixels16To8)(0, 0, 0, 0, wide.data(), narrow.data(), 0, 1,
                                                                          2);
  EXPECT_EQ(narrow[0], 255);
}

// Padded row: index -3 left background 1, -2 and -1 padding 2 and 3, samples 10.., then W..W+1 padding, W+2 right 99.
InterpolateSkewBytes PaddedRow(int width) {
  InterpolateSkewBytes row = {1, 2, 3};
  for (int i = 0; i < width; ++i) row.push_back(uint8_t(10 + i));
  row.insert(row.end(), {4, 5, 99, 98, 97});
  return row;
}

TEST(KernelsSkewTest, NearestAndBackgrounds) {
  const int W = 6;
  InterpolateSkewBytes row = PaddedRow(W);
  auto skew = InterpolateSkewSlot<decltype(&RefBNSkewRect)>(kBNSkewRect);
  const int32_t D = 256 * W;
  {
    const int32_t q = 0;
    InterpolateSkewBytes out(12, 0xEE);
    skew(row.data() + 3, out.data(), 1, W, 12, &q, &D, 0, 12, 1, 2, nullptr);
    EXPECT_EQ(out, (InterpolateSkewBytes{10, 11, 12, 13, 14, 15, 4, 5, 99, 99, 99, 99}));
  }
  {
    const int32_t q = 2560;
    InterpolateSkewBytes out(14, 0xEE);
    skew(row.data() + 3, out.data(), 1, W, 14, &q, &D, 0, 14, 1, 2, nullptr);
    EXPECT_EQ(out, (InterpolateSkewBytes{1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 10, 11, 12, 13}));
  }
  {
    const int32_t q = 0, zero = 0;
    InterpolateSkewBytes out(5, 0xEE);
    skew(row.data() + 3, out.data(), 1, W, 5, &q, &zero, 0, 5, 1, 2, nullptr);
    EXPECT_EQ(out, InterpolateSkewBytes(5, 1));
  }
  {
    // Mirrored: D = -256 W, Q = 256 * (W - 1): pixel x samples W - 1 - x.
    const int32_t q = 256 * (W - 1), neg = -D;
    InterpolateSkewBytes out(6, 0xEE);
    skew(row.data() + 3, out.data(), 1, W, 6, &q, &neg, 0, 6, 1, 2, nullptr);
    EXPECT_EQ(out, (InterpolateSkewBytes{15, 14, 13, 12, 11, 10}));
  }
}

TEST(KernelsSkewTest, WeightedMatchesFloorSampling) {
  const int W = 6;
  InterpolateSkewBytes row = PaddedRow(W);
  std::vector<int16_t> weights(128 * 2);
  for (int i = 0; i < 128; ++i) weights[size_t(2 * i)] = 16384;
  // Half-scale: D = 512 W, so the position steps by one half; the weighted path takes the floor sample.
  const int32_t q = 0, D = 512 * W;
  InterpolateSkewBytes out(12, 0xEE);
  InterpolateSkewSlot<decltype(&RefBNSkewRect)>(kBNSkewRect)(row.data() + 3, out.data(), 1, W, 12, &q, &D, 0, 12, 0, 2,
                                              weights.data());
  EXPECT_EQ(out, (InterpolateSkewBytes{10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15}));

  // 16-bit and float forms with a linear two-tap row (weights 16384 - f, f).
  for (int i = 0; i < 128; ++i) {
    weights[size_t(2 * i)] = int16_t(16384 - i * 128);
    weights[size_t(2 * i + 1)] = int16_t(i * 128);
  }
  std::vector<float> frow = {0, 0, 0, 1.0f, 2.0f, 3.0f, 0, 0, 0, 0, 0};
  std::vector<float> fout(4);
  const int32_t q2 = 0, D3 = 512 * 3;
  InterpolateSkewSlot<decltype(&RefBNSkewRectFloat)>(kBNSkewRectFloat)(frow.data() + 3, fout.data(), 1, 3, 4, &q2, &D3, 0, 16, 0, 2,
                                                        weights.data());
  EXPECT_EQ(fout, (std::vector<float>{1.0f, 1.5f, 2.0f, 2.5f}));
  std::vector<uint16_t> drow = {7, 0, 0, 32768, 32768, 0, 0, 0, 0, 0, 0};
  std::vector<uint16_t> dout(2);
  const int32_t D2 = 512 * 2;
  InterpolateSkewSlot<decltype(&RefBNSkewRectDeep)>(kBNSkewRectDeep)(drow.data() + 3, dout.data(), 1, 2, 2, &q2, &D2, 0, 4, 0, 2,
                                                      weights.data());
  EXPECT_EQ(dout, (std::vector<uint16_t>{32768, 32768}));
}

}  // namespace
