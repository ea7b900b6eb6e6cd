// BlendArithmeticTests.cpp - add, subtract, exclusive or, divide, threshold, posterize, maximum alpha
// with ratios, step multiply and the XYZ filters.
#include "formats/kernels/blend/BNBlendModes.h"

#include "formats/kernels/core/BNCore.h"

#include "BlendPlanes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace BNKernels;
using namespace BlendTesting;
using u8 = uint8_t;
using u16 = uint16_t;

// The set-up runs once, before the first test of the suite, so each test that needs the divide
// table must use this fixture. The maximum alpha test also reads pDivTable itself to form its
// expected ratios.
class KernelsBlendArithmeticTest : public ::testing::Test {
 protected:
  // The divide table that CDivideRect and CMaxAlphaWithRatios read.
  static void SetUpTestSuite() { InitBottlenecks(); }
};

// Fetches a kernel from the blend table under the pointer type the caller names. The type is not
// checked against the slot, so the two have to be kept in step by hand.
template <typename Fn>
Fn BlendArithmeticSlot(int slot) {
  Fn fn = BNSlot<Fn>(BNBlend, slot);
  EXPECT_NE(fn, nullptr) << slot;
  return fn;
}

// Add and subtract share this type at 8 and 16 bits. The scale is a divisor in thousandths, so
// 1000 leaves the sum as it is and 2000 halves it; the offset is added afterwards.
typedef decltype(&RefBNAddRect) ScaledProc;
typedef decltype(&RefBNThresholdRect) ThresholdProc;

// Runs a scaled kernel on a single pixel. The source comes first, and the result replaces the
// destination.
int Scaled8(int slot, int s, int d, int scale, int offset) {
  u8 sv = u8(s), dv = u8(d);
  BlendArithmeticSlot<ScaledProc>(slot)(&sv, &dv, 1, 1, 1, 1, int16_t(scale), int16_t(offset));
  return dv;
}

TEST_F(KernelsBlendArithmeticTest, EdgeCases) {
  EXPECT_EQ(Scaled8(kBNAddRect, 200, 100, 1000, 0), 255);
  EXPECT_EQ(Scaled8(kBNAddRect, 200, 100, 2000, 0), 150);
  EXPECT_EQ(Scaled8(kBNSubtractRect, 150, 100, 1000, 0), 0);
  // The order is destination minus source: (0 - 255) * 1000 / 2000 is -127.5, truncated to -127,
  // and 128 brings it to 1. The next call shows that subtract ignores the sign of the scale.
  EXPECT_EQ(Scaled8(kBNSubtractRect, 255, 0, 2000, 128), 1);
  EXPECT_EQ(Scaled8(kBNSubtractRect, 255, 0, -2000, 128), 1);

  auto divide = [](int d, int s) {
    u8 sv = u8(s), dv = u8(d);
    BlendArithmeticSlot<BNRectProc>(kBNDivideRect)(&sv, &dv, 1, 1, 1, 1);
    return int(dv);
  };
  // Rounded to nearest: (255 * 100 + 100) / 200 = 128. A source no larger than the destination
  // gives 255, which also covers a zero source, while a zero destination stays 0.
  EXPECT_EQ(divide(100, 200), 128);
  EXPECT_EQ(divide(0, 77), 0);
  EXPECT_EQ(divide(5, 0), 255);
  EXPECT_EQ(divide(200, 100), 255);

  u8 t[2] = {128, 127}, out[2] = {9, 9};
  BlendArithmeticSlot<ThresholdProc>(kBNThresholdRect)(t, out, 1, 2, 2, 2, 128, 0);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[1], 0);

  auto posterize = [](int s, int levels) {
    u16 sv = u16(s), dv = 0;
    BlendArithmeticSlot<decltype(&RefBNPosterizeRectDeep)>(kBNPosterizeRectDeep)(&sv, &dv, 1, 1, 2, 2, u16(levels));
    return int(dv);
  };
  // The sample is first cut to a step and then spread over levels - 1 intervals. With 4 levels,
  // 10000 gives step 40000 / 32768 = 1 and 32768 / 3 = 10922; with 2 levels the change comes
  // exactly at 16384.
  EXPECT_EQ(posterize(16383, 2), 0);
  EXPECT_EQ(posterize(16384, 2), 32768);
  EXPECT_EQ(posterize(10000, 4), 10922);
  EXPECT_EQ(posterize(32767, 4), 32768);

  u8 a = 100, b = 200, ra = 0, rb = 0;
  // The flags start at different values to show that the kernel only raises one when its side was
  // smaller. Here a was smaller, so flagA becomes 1, and the 7 in flagB must survive.
  int32_t flagA = 0, flagB = 7;
  BlendArithmeticSlot<decltype(&CMaxAlphaWithRatios)>(kBNMaxAlphaWithRatios)(&a, &b, &ra, &rb, 1, 1, 1, 1, 1, &flagA, &flagB);
  EXPECT_EQ(a, 200);
  EXPECT_EQ(ra, 128);
  EXPECT_EQ(rb, 255);
  EXPECT_EQ(flagA, 1);
  EXPECT_EQ(flagB, 7);

  u16 step[3] = {1000, 1000, 0};
  const u8 by[3] = {128, 255, 128};
  BlendArithmeticSlot<decltype(&RefBNStepMultiplyRect8By16)>(kBNStepMultiplyRect8By16)(by, step, 1, 3, 3, 3, 1, 1);
  // (1000 * 128 + 127) / 255 = 502. A multiplier of 255 leaves the sample unchanged, and a zero
  // sample stays zero.
  EXPECT_EQ(step[0], 502);
  EXPECT_EQ(step[1], 1000);
  EXPECT_EQ(step[2], 0);

  u16 px[8] = {11, 1001, 1001, 1001, 12, 32768, 3, 7};
  BlendArithmeticSlot<decltype(&RefBNMultiplyXYZFilter)>(kBNMultiplyXYZFilter)(px, 1, 2, 16, BNXYZFactors{32768, 16384, 0});
  // Each pixel is four 16-bit words, and the first is passed over. The factors are fractions of
  // 32768 with rounding: 1001 at one half is 500.5 and becomes 501, 3 becomes 2, and a factor of 0
  // clears the last word.
  EXPECT_EQ((std::vector<u16>(px, px + 8)), (std::vector<u16>{11, 1001, 501, 0, 12, 32768, 2, 0}));
}

TEST_F(KernelsBlendArithmeticTest, MembersMatchTheirFormulas) {
  auto clamp = [](int v, int top) { return v < 0 ? 0 : v > top ? top : v; };
  // 1000 has a branch of its own in the add formula, so 999 tests the division right beside it.
  // The value 3 drives results far past the limits, and -2000 tests how the sign is treated.
  for (const int scale : {1000, 999, 1500, -2000, 3}) {
    for (const int offset : {0, 128, -60}) {
      CheckRect<u8>([&](const void* s, void* d, int32_t r, int32_t c, int32_t srb, int32_t drb) {
        BlendArithmeticSlot<ScaledProc>(kBNAddRect)(s, d, r, c, srb, drb, int16_t(scale), int16_t(offset));
      }, [&](int d, int s) {
        // Add divides as unsigned. A scale of -2000 turns into a number above four billion, the
        // quotient is 0 and only the offset remains, unlike subtract, which uses the absolute
        // value.
        return scale == 1000 ? clamp(s + d + offset, 255)
                             : clamp(int((unsigned(s + d) * 1000u) / unsigned(scale)) + offset, 255);
      }, Draw8, 300, "Add");
      CheckRect<u8>([&](const void* s, void* d, int32_t r, int32_t c, int32_t srb, int32_t drb) {
        BlendArithmeticSlot<ScaledProc>(kBNSubtractRect)(s, d, r, c, srb, drb, int16_t(scale), int16_t(offset));
      }, [&](int d, int s) {
        // The difference may be negative, so the rounding direction matters: trunc goes towards
        // zero, and the offset is added only after that.
        return clamp(int(std::trunc((d - s) * 1000.0 / std::abs(scale))) + offset, 255);
      }, Draw8, 301, "Subtract");
      CheckRect<u16>([&](const void* s, void* d, int32_t r, int32_t c, int32_t srb, int32_t drb) {
        BlendArithmeticSlot<ScaledProc>(kBNSubtractRectDeep)(s, d, r, c, srb, drb, int16_t(scale), int16_t(offset * 100));
      }, [&](int d, int s) {
        return clamp(int(std::trunc((d - s) * 1000.0 / std::abs(scale))) + offset * 100, 32768);
      }, Draw16, 302, "SubtractDeep");
    }
  }
  CheckRect<u8>(BlendArithmeticSlot<BNRectProc>(kBNXorRect), [](int d, int s) { return d ^ s; }, Draw8, 303, "Xor");
  CheckRect<u8>(BlendArithmeticSlot<BNRectProc>(kBNDivideRect), [](int d, int s) {
    return d == 0 ? 0 : s <= d ? 255 : (255 * d + s / 2) / s;
  }, Draw8, 304, "Divide");
  // The inequality with the flag swaps the two outcomes: at s = 100 the result is 255 when plain
  // and 0 when inverted. The limit itself belongs to the upper side.
  for (const int invert : {0, 1}) {
    CheckRect<u8>([&](const void* s, void* d, int32_t r, int32_t c, int32_t srb, int32_t drb) {
      BlendArithmeticSlot<ThresholdProc>(kBNThresholdRect)(s, d, r, c, srb, drb, 100, u8(invert));
    }, [&](int, int s) { return (s >= 100) != bool(invert) ? 255 : 0; }, Draw8, 305, "Threshold");
    CheckRect<u16>([&](const void* s, void* d, int32_t r, int32_t c, int32_t srb, int32_t drb) {
      BlendArithmeticSlot<decltype(&RefBNThresholdRectDeep)>(kBNThresholdRectDeep)(s, d, r, c, srb, drb, 20000, u8(invert));
    }, [&](int, int s) { return (s >= 20000) != bool(invert) ? 32768 : 0; }, Draw16, 306, "ThresholdDeep");
    CheckRect<float>([&](const void* s, void* d, int32_t r, int32_t c, int32_t srb, int32_t drb) {
      BlendArithmeticSlot<decltype(&RefBNThresholdRectFloat)>(kBNThresholdRectFloat)(s, d, r, c, srb, drb, 0.5f, u8(invert));
    }, [&](float, float s) { return (s >= 0.5f) != bool(invert) ? 1.0f : 0.0f; }, DrawF, 307, "ThresholdFloat");
  }
  // A NaN source is full when not inverted.
  float nan = NAN, out = 0.5f;
  // The formula above would give 0 here, as any comparison with NaN is false, so this case is
  // checked by hand.
  BlendArithmeticSlot<decltype(&RefBNThresholdRectFloat)>(kBNThresholdRectFloat)(&nan, &out, 1, 1, 4, 4, 0.5f, 0);
  EXPECT_EQ(out, 1.0f);
  for (const int levels : {2, 3, 4, 17, 256}) {
    CheckRect<u16>([&](const void* s, void* d, int32_t r, int32_t c, int32_t srb, int32_t drb) {
      BlendArithmeticSlot<decltype(&RefBNPosterizeRectDeep)>(kBNPosterizeRectDeep)(s, d, r, c, srb, drb, u16(levels));
    }, [&](int, int s) {
      // Full needs its own case: with 4 levels the general formula would reach step 4 and give 4 *
      // 32768 / 3 = 43690, past the top. The division by 32768 has to come first, because its
      // truncation is what makes the steps.
      return s == 32768 ? 32768 : int(int64_t(levels) * s / 32768 * 32768 / (levels - 1));
    }, Draw16, 308, "Posterize");
  }
}

TEST_F(KernelsBlendArithmeticTest, MaxAlphaWithRatiosAtEveryDepth) {
  std::mt19937 rng(320);
  const int rows = 3, columns = 10;
  // One body serves three sample types: the tag's type sets T, full is the value of an
  // undiminished ratio, and ratio takes the smaller sample first.
  auto run = [&](auto tag, auto draw, int slot, auto full, auto ratio) {
    using T = decltype(tag);
    // The kernel takes a single row bytes value for both ratio planes, so ra and rb have to be
    // built alike. The two alpha planes have row bytes of their own.
    Plane<T> a(rows, columns, 2), b(rows, columns, 4), ra(rows, columns, 1), rb(rows, columns, 1);
    a.Fill(rng, draw);
    b.Fill(rng, draw);
    // Plants at least one equal pair. On a tie both ratios must be full and neither flag may be
    // raised by that pixel.
    b.Set(0, 0, a.Get(0, 0));
    // The kernel writes the larger alpha back into a, so the expected values need the plane as it
    // was before the call.
    const Plane<T> a0 = a;
    int32_t flagA = 0, flagB = 0;
    BlendArithmeticSlot<decltype(&CMaxAlphaWithRatios)>(slot)(a.Data(), b.Data(), ra.Data(), rb.Data(), rows, columns, a.rowBytes,
                                                b.rowBytes, ra.rowBytes, &flagA, &flagB);
    bool anyA = false, anyB = false;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const T x = a0.Get(r, c), y = b.Get(r, c);
        EXPECT_EQ(a.Get(r, c), x < y ? y : x);
        EXPECT_EQ(ra.Get(r, c), x < y ? ratio(x, y) : full);
        EXPECT_EQ(rb.Get(r, c), y < x ? ratio(y, x) : full);
        anyA |= x < y;
        anyB |= y < x;
      }
    EXPECT_EQ(flagA, anyA ? 1 : 0);
    EXPECT_EQ(flagB, anyB ? 1 : 0);
  };
  run(u8(), Draw8, kBNMaxAlphaWithRatios, u8(255), [](int x, int y) { return u8(pDivTable[x][y]); });
  run(u16(), Draw16, kBNMaxAlphaWithRatiosDeep, u16(32768),
      [](int x, int y) { return u16(x == 0 ? 0 : (x * 32768 + y / 2) / y); });
  run(float(), DrawF, kBNMaxAlphaWithRatiosFloat, 1.0f,
      [](float x, float y) { return x <= 0 ? 0.0f : x >= y ? 1.0f : x / y; });
  // A NaN on either side leaves both ratios full.
  float a = NAN, b = 0.5f, ra = 0, rb = 0;
  int32_t flagA = 0, flagB = 0;
  // Neither side counts as smaller when one is NaN. The ratios start at 0, so reading 1 proves
  // that the kernel wrote them.
  BlendArithmeticSlot<decltype(&CMaxAlphaWithRatios)>(kBNMaxAlphaWithRatiosFloat)(&a, &b, &ra, &rb, 1, 1, 4, 4, 4, &flagA, &flagB);
  EXPECT_EQ(ra, 1.0f);
  EXPECT_EQ(rb, 1.0f);
}

TEST_F(KernelsBlendArithmeticTest, StepMultiplyAndXYZ) {
  // Every other destination sample, every third source byte; strides as each member counts them.
  std::mt19937 rng(330);
  const int rows = 3, columns = 7;
  std::vector<u8> src(size_t(rows) * 24);
  for (auto& v : src) v = u8(Draw8(rng));
  std::vector<u8> d8(size_t(rows) * 16);
  std::vector<u16> d16(size_t(rows) * 16);
  std::vector<float> dF(size_t(rows) * 16);
  for (size_t i = 0; i < d8.size(); ++i) {
    d8[i] = u8(Draw8(rng));
    d16[i] = u16(Draw16(rng));
    // Every fifth sample is exactly zero, so that the branch for a zero destination is certain to
    // run.
    dF[i] = i % 5 == 0 ? 0.0f : DrawF(rng);
  }
  const auto e8 = d8;
  const auto e16 = d16;
  const auto eF = dF;
  BlendArithmeticSlot<decltype(&RefBNStepMultiplyRect)>(kBNStepMultiplyRect)(src.data(), d8.data(), rows, columns, 24, 16, 3, 2);
  // The destination stride is 16 samples in all three calls, not 16 bytes, and the source stride
  // is 24 bytes. Seven columns need 7 * 3 = 21 source bytes and 7 * 2 = 14 destination samples, so
  // both rows have slack.
  BlendArithmeticSlot<decltype(&RefBNStepMultiplyRect8By16)>(kBNStepMultiplyRect8By16)(src.data(), d16.data(), rows, columns, 24,
                                                                        16, 3, 2);
  BlendArithmeticSlot<decltype(&RefBNStepMultiplyRect8By32)>(kBNStepMultiplyRect8By32)(src.data(), dF.data(), rows, columns, 24, 16,
                                                                        3, 2);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 16; ++c) {
      const size_t i = size_t(r) * 16 + size_t(c);
      const bool at = c % 2 == 0 && c / 2 < columns;
      // Positions off the step get a multiplier of 255, which the checks below treat as no change.
      // Samples between the steps and in the slack at the row end are thus verified too.
      const int s = at ? src[size_t(r) * 24 + size_t(c / 2) * 3] : 255;
      const bool acts = at && s != 255;
      EXPECT_EQ(d8[i], acts && e8[i] ? mul8(e8[i], s) : e8[i]);
      EXPECT_EQ(d16[i], acts && e16[i] ? (e16[i] * s + 127) / 255 : e16[i]);
      // The parentheses matter: floats are compared exactly, and another order of multiplication
      // could differ in the last bit.
      EXPECT_EQ(dF[i], acts && eF[i] != 0.0f ? (eF[i] * float(s)) * 0.003921569f : eF[i]);
    }

  // The float transform through a matrix, in place on its input planes.
  Plane<float> x(2, 5, 4), y(2, 5, 4), z(2, 5, 4);
  x.Fill(rng, DrawF);
  y.Fill(rng, DrawF);
  z.Fill(rng, DrawF);
  const Plane<float> x0 = x, y0 = y, z0 = z;
  const float m[9] = {0.4f, 0.3f, 0.2f, -0.1f, 1.0f, 0.05f, 0.0f, 0.25f, 0.9f};
  // Input and output are the same planes, so the kernel must read all three samples of a pixel
  // before it writes one. The matrix is stored by rows: m[0] to m[2] weigh x, y and z for the new
  // x.
  BlendArithmeticSlot<decltype(&RefBNMultiplyXYZFilterFloat)>(kBNMultiplyXYZFilterFloat)(
      x.Data(), y.Data(), z.Data(), x.Data(), y.Data(), z.Data(), 2, 5, x.rowBytes, x.rowBytes, m);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 5; ++c) {
      const float a = x0.Get(r, c), b = y0.Get(r, c), e = z0.Get(r, c);
      EXPECT_EQ(x.Get(r, c), a * m[0] + b * m[1] + e * m[2]);
      EXPECT_EQ(y.Get(r, c), a * m[3] + b * m[4] + e * m[5]);
      EXPECT_EQ(z.Get(r, c), a * m[6] + b * m[7] + e * m[8]);
    }
}

}  // namespace
