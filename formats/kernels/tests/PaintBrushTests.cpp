// PaintBrushTests.cpp - computed elliptical brush tips and brush trapezoids.
#include "formats/kernels/core/BNCore.h"
#include "formats/kernels/paint/BNPaint.h"
#include "formats/kernels/paint/PaintForms.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

namespace {

template <typename Fn> Fn Paint(int slot) { return BNSlot<Fn>(BNPaint, slot); }

class KernelsPaintBrush : public ::testing::Test {
protected:
  static void SetUpTestSuite() { InitBottlenecks(); }
};

TEST_F(KernelsPaintBrush, FalloffTable) {
  const std::pair<int, int> rows[] = {{0, 65280},   {1, 65280},   {2, 65278},  {64, 63709},
                                      {256, 44214}, {512, 13737}, {768, 1958}, {933, 369},
                                      {934, 365},   {1000, 97},   {1023, 4}};
  for (auto [i, v] : rows)
    EXPECT_EQ(bnpaint::kBrushFalloff[i], v) << i;
}

TEST_F(KernelsPaintBrush, CoreCentreAndHardBrushes) {
  // A brush of radius 100 pixels with a wide core covers a 4 x 4 rectangle fully.
  uint8_t b8[4][4];
  uint16_t b16[4][4];
  float bf[4][4];
  Paint<decltype(&RefBNComputeBrush)>(kBNComputeBrush)(b8, 4, 4, 4, 8, 8, 1600, 1600, 65536, 0, 0,
                                                       32768);
  Paint<decltype(&RefBNComputeBrushM16)>(kBNComputeBrushM16)(b16, 4, 4, 8, 8, 8, 1600, 1600, 65536,
                                                             0, 0, 32768);
  Paint<decltype(&RefBNComputeBrushM32)>(kBNComputeBrushM32)(bf, 4, 4, 16, 8, 8, 1600, 1600, 65536,
                                                             0, 0, 32768);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(b8[r][c], 255);
      EXPECT_EQ(b16[r][c], 32768);
      EXPECT_EQ(bf[r][c], 1.0f);
    }
  // The centre pixel (m = 0) is full in every mode, even with the whole radius soft.
  for (int mode : {0, 1, 7}) {
    uint8_t c8 = 1;
    uint16_t c16 = 1;
    float cf = 0.0f;
    RefBNComputeBrush(&c8, 1, 1, 1, 2, 2, 16, 16, 65536, 0, mode, 65535);
    RefBNComputeBrushM16(&c16, 1, 1, 2, 2, 2, 16, 16, 65536, 0, mode, 65535);
    RefBNComputeBrushM32(&cf, 1, 1, 4, 2, 2, 16, 16, 65536, 0, mode, 65535);
    EXPECT_EQ(c8, 255) << mode;
    EXPECT_EQ(c16, 32768) << mode;
    EXPECT_EQ(cf, 1.0f) << mode;
  }
  // h = 1: every pixel inside the edge is full, those beyond it 0. Radius
  // 2 pixels on x and y, centre at (2, 2) pixels: a disc of 12 full pixels.
  uint8_t hard[4][4];
  RefBNComputeBrush(hard, 4, 4, 4, 8, 8, 32, 32, 65536, 0, 0, 1);
  int full = 0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      EXPECT_TRUE(hard[r][c] == 0 || hard[r][c] == 255);
      full += hard[r][c] == 255;
    }
  EXPECT_EQ(full, 12);
  EXPECT_EQ(hard[0][0], 0);
}

// One pixel whose offset along the unrotated axis is 4 sixteenths: s = e * 4 / 4
// = e, t = 0, so u = (65536 - s) * 65536 / 65535 with h = 65535.
TEST_F(KernelsPaintBrush, SoftBandAtBothEnds) {
  struct Case {
    int32_t e, mode;
    int expect8, expect16;
    float expectF;
  };
  const Case cases[] = {
      {65535, 1, 0, 0, 1.0f / 65536},            // u = 1: the outer edge
      {2, 1, 254, 32767, 65534.0f / 65536},      // u = 65534: the inner edge
      {65535, 0, -1, 2, 4 * 1.5318628e-5f},      // fall-off entry 1023
      {2, 0, 255, 32768, 65280 * 1.5318628e-5f}, // fall-off entry 0
      {2, 3, 0, 0, 0.0f},                        // unknown mode
  };
  for (const Case& c : cases) {
    uint8_t v8 = 7;
    uint16_t v16 = 7;
    float vf = 7;
    RefBNComputeBrush(&v8, 1, 1, 1, 2, 1, 4, 4, c.e, 0, c.mode, 65535);
    RefBNComputeBrushM16(&v16, 1, 1, 2, 2, 1, 4, 4, c.e, 0, c.mode, 65535);
    RefBNComputeBrushM32(&vf, 1, 1, 4, 2, 1, 4, 4, c.e, 0, c.mode, 65535);
    if (c.expect8 >= 0)
      EXPECT_EQ(v8, c.expect8) << c.e << " " << c.mode;
    else
      EXPECT_LE(v8, 1); // (4 + noise) >> 8
    EXPECT_EQ(v16, c.expect16) << c.e << " " << c.mode;
    EXPECT_FLOAT_EQ(vf, c.expectF) << c.e << " " << c.mode;
  }
  // Beyond the edge on either axis: 0.
  uint16_t out = 7;
  RefBNComputeBrushM16(&out, 1, 1, 2, 2, 1, 4, 4, 65536, 0, 1, 65535);
  EXPECT_EQ(out, 0);
}

struct SpanCall {
  intptr_t first;
  int32_t p1, p2, p3, count, y, dy, z, dz, p4, p5;
  void* user;
};
std::vector<SpanCall> gSpans;

int32_t RecordSpan(void* first, int32_t p1, int32_t p2, int32_t p3, int32_t count, int32_t y,
                   int32_t dy, int32_t z, int32_t dz, int32_t p4, int32_t p5, void* user) {
  gSpans.push_back({intptr_t(first), p1, p2, p3, count, y, dy, z, dz, p4, p5, user});
  memset(first, 0x55, size_t(count));
  return 0;
}

TEST_F(KernelsPaintBrush, TrapezoidRowSpanAndClears) {
  gSpans.clear();
  uint8_t row[12];
  memset(row, 0xAA, sizeof row);
  double left[3] = {3.5, 0.0, 1.0}, right[3] = {7.5, 4.0, 1.0};
  const double step[3] = {0, 0, 0};
  int user = 0;
  Paint<decltype(&RefBNRenderBrushTrapezoid)>(kBNRenderBrushTrapezoid)(
      left, right, step, step, row, &RecordSpan, 1, 12, 11, 12, 13, 12, 1, 14, 15, 1, &user);
  ASSERT_EQ(gSpans.size(), 1u);
  const SpanCall& s = gSpans[0];
  EXPECT_EQ(s.first, intptr_t(row + 3));
  EXPECT_EQ(s.count, 6);
  EXPECT_EQ(s.y, -32768); // 0 + (3 - 3.5) * 1.0 per pixel
  EXPECT_EQ(s.dy, 65536);
  EXPECT_EQ(s.z, 65536);
  EXPECT_EQ(s.dz, 0);
  EXPECT_EQ(s.p1 + s.p2 + s.p3 + s.p4 + s.p5, 11 + 12 + 13 + 14 + 15);
  EXPECT_EQ(s.user, &user);
  const uint8_t expect[12] = {0, 0, 0, 0x55, 0x55, 0x55, 0x55, 0x55, 0, 0, 0, 0};
  EXPECT_EQ(memcmp(row, expect, 12), 0);
}

TEST_F(KernelsPaintBrush, TrapezoidEdgesCrossAndDegenerateRows) {
  gSpans.clear();
  std::vector<uint8_t> rows(4 * 16, 0xAA);
  double left[3] = {5.0, 0.0, 0.0}, right[3] = {7.0, 2.0, 0.0};
  const double leftStep[3] = {4.0, 0.0, 0.0}, rightStep[3] = {0.0, 0.0, 0.0};
  RefBNRenderBrushTrapezoid(left, right, leftStep, rightStep, rows.data(), &RecordSpan, 3, 12, 0, 0,
                            0, 16, 1, 0, 0, 0, nullptr);
  ASSERT_EQ(gSpans.size(), 3u);
  EXPECT_EQ(gSpans[0].first - intptr_t(rows.data()), 5);
  EXPECT_EQ(gSpans[0].count, 3);
  EXPECT_EQ(gSpans[1].first - intptr_t(rows.data()), 16 + 7); // swapped: 7 .. 9
  EXPECT_EQ(gSpans[1].count, 3);
  EXPECT_EQ(gSpans[2].first - intptr_t(rows.data()), 32 + 7); // 7 .. 13, clipped to 11
  EXPECT_EQ(gSpans[2].count, 5);
  EXPECT_EQ(rows[0], 0xAA); // no clear flag
  EXPECT_EQ(left[0], 17.0); // the caller's edges moved by their own steps
  EXPECT_EQ(right[0], 7.0);

  gSpans.clear();
  double a[3] = {4.0, 1.0, 2.0}, b[3] = {4.0, 3.0, 2.0};
  const double none[3] = {0, 0, 0};
  RefBNRenderBrushTrapezoid(a, b, none, none, rows.data(), &RecordSpan, 1, 12, 0, 0, 0, 16, 1, 0, 0,
                            0, nullptr);
  ASSERT_EQ(gSpans.size(), 1u);
  EXPECT_EQ(gSpans[0].count, 1);
  EXPECT_EQ(gSpans[0].dy, 2 * 65536); // step factor 1 for a zero width
  EXPECT_EQ(gSpans[0].y, 65536);
}

// A span wholly left or right of the buffer clears the whole row and nothing
// beside it, and calls nothing.
TEST_F(KernelsPaintBrush, TrapezoidClearsStayInsideTheRow) {
  for (const double x : {-6.0, 20.0}) {
    gSpans.clear();
    std::vector<uint8_t> buffer(3 * 8, 0xAA);
    double left[3] = {x, 0, 0}, right[3] = {x + 1.5, 0, 0};
    const double none[3] = {0, 0, 0};
    RefBNRenderBrushTrapezoid(left, right, none, none, buffer.data() + 8, &RecordSpan, 1, 8, 0, 0,
                              0, 8, 1, 0, 0, 1, nullptr);
    EXPECT_TRUE(gSpans.empty());
    for (int i = 0; i < 24; ++i)
      EXPECT_EQ(buffer[i], i >= 8 && i < 16 ? 0 : 0xAA) << x << " " << i;
  }
}

} // namespace
