// BlendHueSatTests.cpp - hue, saturation, colour and luminosity in RGB and Lab, saturate and desaturate.
#include "formats/kernels/blend/BNBlendModes.h"

#include "BlendPlanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

using namespace BNKernels;
using namespace BlendTesting;
using blendHueSatU8 = uint8_t;
using blendHueSatU16 = uint16_t;
using C3 = std::array<int, 3>;

// These types are shared by the 8-bit, 16-bit and float members of a family, since samples travel
// as untyped pointers. Only the constant forms need a separate type for float, where the colour is
// passed as float.
typedef decltype(&RefBNHueOnly) MaskedProc;
typedef decltype(&RefBNHueOnly3) FullProc;
typedef decltype(&RefBNLabHueOnly) LabMaskedProc;
typedef decltype(&RefBNLabHueOnly3) LabFullProc;
typedef decltype(&RefBNSaturate) AdjustProc;

template <typename Fn>
Fn BlendHueSatSlot(int slot) {
  Fn fn = BNSlot<Fn>(BNBlend, slot);
  EXPECT_NE(fn, nullptr) << slot;
  return fn;
}

// ---- Transcriptions of the integer formulas (F the full value) ----

int Div(int64_t n, int64_t d) { return int(n / d); }  // truncating towards zero
// A full value of 255 selects the 8-bit weighting; anything else is taken as 16-bit.
int Lum(const int* c, int full) { return full == 255 ? Lum8(c[0], c[1], c[2]) : Lum16(c[0], c[1], c[2]); }
// Stretches a colour so that its smallest channel is 0 and its largest is s, with the middle one
// in proportion. For {10, 200, 90} and s = 100 the middle is (80 * 100 + 95) / 190 = 42, giving
// {0, 100, 42}.
void SetSat(int* c, int s) {
  int idx[3] = {0, 1, 2};
  // Sorts indices, not values, so results go back to their own channels. The order among equal
  // channels does not matter: a middle equal to the top comes out as s, and one equal to the
  // bottom as 0.
  std::sort(idx, idx + 3, [&](int a, int b) { return c[a] < c[b]; });
  const int lo = c[idx[0]], mid = c[idx[1]], hi = c[idx[2]];
  // A gray has no hue to keep, and the division below would be by zero, so it turns black. The
  // caller then lifts it to the wanted luminosity.
  if (hi == lo) {
    c[0] = c[1] = c[2] = 0;
    return;
  }
  c[idx[1]] = Div(int64_t(mid - lo) * s + ((hi - lo) >> 1), hi - lo);
  c[idx[2]] = s;
  c[idx[0]] = 0;
}
// Pulls an out-of-range colour towards its luminosity l, all channels by one factor. With l from 0
// to full neither divisor can be zero, as each branch runs only when a channel lies beyond that
// range.
void ClipColor(int* c, int l, int full) {
  const int n = std::min({c[0], c[1], c[2]});
  // The added half is positive while the product may be negative, and division truncates towards
  // zero, so a low channel can stop at 1. With l = 76 and c = -74: (-150 * 76 + 75) / 150 = -75,
  // which gives 1.
  if (n < 0)
    for (int k = 0; k < 3; ++k) c[k] = l + Div(int64_t(c[k] - l) * l + ((l - n) >> 1), l - n);
  // Taken again here because the pass above may have changed all three channels.
  const int x = std::max({c[0], c[1], c[2]});
  if (x > full)
    for (int k = 0; k < 3; ++k) c[k] = l + Div(int64_t(c[k] - l) * (full - l) + ((x - l) >> 1), x - l);
}
int Sat(const int* c) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); }
// The order is fixed: the float test uses these values as indices into its slot tables.
enum Mode { kHue, kSat, kColor, kLum };
// Hue and colour start from the source, saturation and luminosity from the destination. The
// missing property is then borrowed: hue takes the destination's saturation, the saturation mode
// takes the source's, and only the luminosity mode takes its luminosity from the source.
C3 Mode(int mode, const int* s, const int* d, int full) {
  C3 out = {mode == kSat || mode == kLum ? d[0] : s[0], mode == kSat || mode == kLum ? d[1] : s[1],
            mode == kSat || mode == kLum ? d[2] : s[2]};
  if (mode == kHue) SetSat(out.data(), Sat(d));
  if (mode == kSat) SetSat(out.data(), Sat(s));
  const int l = mode == kLum ? Lum(s, full) : Lum(d, full);
  // Adding one amount to all channels shifts the luminosity and keeps their differences, and so
  // the hue. It can leave the range, so clipping has to come last.
  const int delta = l - Lum(out.data(), full);
  for (int& v : out) v += delta;
  ClipColor(out.data(), l, full);
  return out;
}

C3 Full8(int slot, C3 s, C3 d) {
  const blendHueSatU8 sv[3] = {blendHueSatU8(s[0]), blendHueSatU8(s[1]), blendHueSatU8(s[2])};
  blendHueSatU8 dv[3] = {blendHueSatU8(d[0]), blendHueSatU8(d[1]), blendHueSatU8(d[2])};
  BlendHueSatSlot<FullProc>(slot)(sv, sv + 1, sv + 2, dv, dv + 1, dv + 2, 1, 1, 1, 1);
  return {dv[0], dv[1], dv[2]};
}

TEST(KernelsBlendHueSatTest, RgbEdgeCases) {
  // A gray destination has saturation 0, so the source hue vanishes and the result is the gray of
  // luminosity 100.
  EXPECT_EQ(Full8(kBNHueOnly3, {10, 200, 90}, {100, 100, 100}), (C3{100, 100, 100}));
  // Green at the luminosity of red, 76, is {-74, 181, -74} before clipping. The clip brings it to
  // {1, 129, 1}, with the low channels at 1 and not 0 because of truncation.
  EXPECT_EQ(Full8(kBNHueOnly3, {0, 255, 0}, {255, 0, 0}), (C3{1, 129, 1}));
  // Red raised to luminosity 128 is {307, 52, 52}. Clipping scales by 127 / 179 around 128, which
  // puts red at 255 and the others at 128 - 53 = 75.
  EXPECT_EQ(Full8(kBNColorOnly3, {255, 0, 0}, {128, 128, 128}), (C3{255, 75, 75}));
  EXPECT_EQ(Full8(kBNLuminosityOnly3, {255, 255, 255}, {255, 0, 0}), (C3{255, 255, 255}));
  EXPECT_EQ(Full8(kBNLuminosityOnly3, {0, 0, 0}, {0, 0, 255}), (C3{0, 0, 0}));
  const blendHueSatU8 gray[3] = {90, 90, 90}, full = 255;
  blendHueSatU8 red[3] = {255, 0, 0};
  // A gray source has saturation 0, so red collapses to a gray of its own luminosity, 76.
  BlendHueSatSlot<MaskedProc>(kBNSatOnly)(gray, gray + 1, gray + 2, red, red + 1, red + 2, &full, 1, 1, 1, 1, 1);
  EXPECT_EQ((C3{red[0], red[1], red[2]}), (C3{76, 76, 76}));
  // Float members do not clip.
  const float s[3] = {0.0f, 1.0f, 0.0f};
  float d[3] = {1.0f, 0.0f, 0.0f};
  BlendHueSatSlot<decltype(&RefBNHueOnly3Float)>(kBNHueOnly3Float)(s, s + 1, s + 2, d, d + 1, d + 2, 1, 1, 4, 4);
  // Here red stays at 0.3 - 0.59 = -0.29, where the integer members would clip.
  EXPECT_LT(d[0], 0.0f);
  EXPECT_GT(d[1], 0.5f);
}

TEST(KernelsBlendHueSatTest, LabEdgeCases) {
  auto full = [](int slot, int sa, int sb, int da, int db) {
    const blendHueSatU8 s[2] = {blendHueSatU8(sa), blendHueSatU8(sb)};
    blendHueSatU8 d[2] = {blendHueSatU8(da), blendHueSatU8(db)};
    BlendHueSatSlot<LabFullProc>(slot)(s, s + 1, d, d + 1, 1, 1, 1, 1);
    return std::array<int, 2>{d[0], d[1]};
  };
  auto masked = [](int slot, int sa, int sb, int da, int db, int m) {
    const blendHueSatU8 s[2] = {blendHueSatU8(sa), blendHueSatU8(sb)}, mv = blendHueSatU8(m);
    blendHueSatU8 d[2] = {blendHueSatU8(da), blendHueSatU8(db)};
    BlendHueSatSlot<LabMaskedProc>(slot)(s, s + 1, d, d + 1, &mv, 1, 1, 1, 1, 1);
    return std::array<int, 2>{d[0], d[1]};
  };
  // The distance from neutral is the larger of the two offsets from 128: 72 for the source and 28
  // for the destination. The source direction is kept and scaled, 128 + 72 * 28 / 72 = 156.
  EXPECT_EQ(full(kBNLabHueOnly3, 200, 128, 100, 100), (std::array<int, 2>{156, 128}));
  // A neutral source has no direction to offer, so both channels go to 128.
  EXPECT_EQ(masked(kBNLabHueOnly, 128, 128, 30, 220, 255), (std::array<int, 2>{128, 128}));
  // Saturation keeps the destination's direction: 128 + (-28 * 72 + 14) / 28 = 128 - 71 = 57. The
  // half is added to a negative product, so truncation gives -71.
  EXPECT_EQ(masked(kBNLabSatOnly, 200, 128, 100, 100, 255), (std::array<int, 2>{57, 57}));
  EXPECT_EQ(masked(kBNLabSatOnly, 250, 10, 128, 128, 255), (std::array<int, 2>{128, 128}));
  EXPECT_EQ(masked(kBNLabSatOnly, 250, 10, 60, 70, 0), (std::array<int, 2>{60, 70}));

  blendHueSatU8 a = 255, b = 128, m = 255;
  // Doubling the offset of 127 would reach 382. The pair is scaled back by 127 / 254, so a returns
  // to 255, and b is already neutral and stays.
  BlendHueSatSlot<decltype(&CLabSaturate)>(kBNLabSaturate)(&a, &b, &m, 1, 1, 1, 1);
  EXPECT_EQ(a, 255);
  EXPECT_EQ(b, 128);
}

// Integer RGB members against the transcription: masked, constant and full.
template <typename T>
void CheckRgbModes(int full, uint32_t seed) {
  const bool deep = full != 255;
  auto draw = deep ? Draw16 : Draw8;
  auto blend = [=](int d, int r, int m) { return deep ? blend16(d, r, m) : blend8(d, r, m); };
  // A whole of -1 marks a mode without a full-strength form, which is the case for saturation; the
  // loop below then skips that check.
  struct Members {
    int mode, masked, constant, whole;
  };
  const Members members[] = {
      {kHue, deep ? kBNHueOnlyDeep : kBNHueOnly, deep ? kBNHueOnly2Deep : kBNHueOnly2,
       deep ? kBNHueOnly3Deep : kBNHueOnly3},
      {kSat, deep ? kBNSatOnlyDeep : kBNSatOnly, deep ? kBNSatOnly2Deep : kBNSatOnly2, -1},
      {kColor, deep ? kBNColorOnlyDeep : kBNColorOnly, deep ? kBNColorOnly2Deep : kBNColorOnly2,
       deep ? kBNColorOnly3Deep : kBNColorOnly3},
      {kLum, deep ? kBNLuminosityOnlyDeep : kBNLuminosityOnly, deep ? kBNLuminosityOnly2Deep : kBNLuminosityOnly2,
       deep ? kBNLuminosityOnly3Deep : kBNLuminosityOnly3},
  };
  for (const Members& mb : members) {
    const int mode = mb.mode;
    CheckColour<T, T, 3>(
        [&](const void** s, void** d, const void* m, int32_t r, int32_t c, int32_t srb, int32_t drb, int32_t mrb) {
          BlendHueSatSlot<MaskedProc>(mb.masked)(s[0], s[1], s[2], d[0], d[1], d[2], m, r, c, srb, drb, mrb);
        },
        [&](const int* s, int* d, int m) {
          if (m == 0) return;
          // The expected colour is computed from all three old channels before one is replaced, as
          // each result depends on the whole pixel.
          const C3 res = Mode(mode, s, d, full);
          for (int k = 0; k < 3; ++k) d[k] = blend(d[k], res[k], m);
        },
        draw, draw, seed++, "masked");
    // The three constants all differ, so a mix-up in the order of the colour arguments changes the
    // result.
    const int v[3] = {deep ? 30000 : 230, deep ? 4000 : 40, deep ? 16384 : 128};
    CheckColour<T, T, 3>(
        [&](const void**, void** d, const void* m, int32_t r, int32_t c, int32_t, int32_t drb, int32_t mrb) {
          BlendHueSatSlot<decltype(&RefBNHueOnly2)>(mb.constant)(v[0], v[1], v[2], d[0], d[1], d[2], m, r, c, drb, mrb);
        },
        [&](const int*, int* d, int m) {
          if (m == 0) return;
          const C3 res = Mode(mode, v, d, full);
          for (int k = 0; k < 3; ++k) d[k] = blend(d[k], res[k], m);
        },
        draw, draw, seed++, "constant", false);
    if (mb.whole >= 0)
      CheckColour<T, T, 3>(
          [&](const void** s, void** d, const void*, int32_t r, int32_t c, int32_t srb, int32_t drb, int32_t) {
            BlendHueSatSlot<FullProc>(mb.whole)(s[0], s[1], s[2], d[0], d[1], d[2], r, c, srb, drb);
          },
          [&](const int* s, int* d, int) {
            const C3 res = Mode(mode, s, d, full);
            // The full forms store the result directly, with no blend step.
            for (int k = 0; k < 3; ++k) d[k] = res[k];
          },
          draw, draw, seed++, "full");
  }
}

TEST(KernelsBlendHueSatTest, IntegerRgbMembersMatchTheirFormulas) {
  CheckRgbModes<blendHueSatU8>(255, 400);
  CheckRgbModes<blendHueSatU16>(32768, 500);
}

// ---- Float transcription ----
void SetSatF(float* c, float s, bool byHue) {
  const float r = c[0], g = c[1], b = c[2];
  int o[3];  // max, mid, min
  // Stores the channel indices of the largest, middle and smallest values, in that order.
  auto set = [&](int a, int m, int n) { o[0] = a, o[1] = m, o[2] = n; };
  // The two orders differ only on ties, but that matters here: the middle channel gets a computed
  // quotient and the top gets s itself, and the two may differ in the last bit. With r equal to g
  // and above b, hue calls g the top and saturation calls r the top.
  if (byHue) {
    if (g < r && g > b) set(0, 1, 2);
    else if (g < r && b < r) set(0, 2, 1);
    else if (g < r) set(2, 0, 1);
    else if (b < r) set(1, 0, 2);
    else if (g > b) set(1, 2, 0);
    else set(2, 1, 0);
  } else {
    if (b <= g && r >= g) set(0, 1, 2);
    else if (b <= g && r >= b) set(1, 0, 2);
    else if (b <= g) set(1, 2, 0);
    else if (r < g) set(2, 1, 0);
    else if (r >= b) set(0, 2, 1);
    else set(2, 0, 1);
  }
  if (c[o[0]] - c[o[2]] == 0.0f) {
    c[0] = c[1] = c[2] = 0.0f;
    return;
  }
  // Must be computed before the next line overwrites the channels it reads. Multiplying first and
  // dividing second is part of the expected result, since floats round at each step.
  const float mid = ((c[o[1]] - c[o[2]]) * s) / (c[o[0]] - c[o[2]]);
  c[o[0]] = s, c[o[2]] = 0.0f, c[o[1]] = mid;
}
float LumOf(const float* c) { return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2]; }
float SatOf(const float* c) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); }
// Same steps as Mode but without the clip, so results may fall below 0 or rise above 1.
std::array<float, 3> ModeF(int mode, const float* s, const float* d) {
  const float* base = mode == kSat || mode == kLum ? d : s;
  std::array<float, 3> out = {base[0], base[1], base[2]};
  if (mode == kHue) SetSatF(out.data(), SatOf(d), true);
  if (mode == kSat) SetSatF(out.data(), SatOf(s), false);
  const float delta = LumOf(mode == kLum ? s : d) - LumOf(out.data());
  for (float& v : out) v = v + delta;
  return out;
}

TEST(KernelsBlendHueSatTest, FloatRgbMembersMatchTheirFormulas) {
  // All three tables are indexed by the mode values, so their order must follow the enum. The -1
  // stands for the missing full form of saturation.
  const int masked[4] = {kBNHueOnlyFloat, kBNSatOnlyFloat, kBNColorOnlyFloat, kBNLuminosityOnlyFloat};
  const int constant[4] = {kBNHueOnly2Float, kBNSatOnly2Float, kBNColorOnly2Float, kBNLuminosityOnly2Float};
  const int whole[4] = {kBNHueOnly3Float, -1, kBNColorOnly3Float, kBNLuminosityOnly3Float};
  uint32_t seed = 600;
  for (int mode = kHue; mode <= kLum; ++mode) {
    CheckColour<float, float, 3>(
        [&](const void** s, void** d, const void* m, int32_t r, int32_t c, int32_t srb, int32_t drb, int32_t mrb) {
          BlendHueSatSlot<MaskedProc>(masked[mode])(s[0], s[1], s[2], d[0], d[1], d[2], m, r, c, srb, drb, mrb);
        },
        [&](const float* s, float* d, float m) {
          if (m == 0.0f) return;
          const auto res = ModeF(mode, s, d);
          for (int k = 0; k < 3; ++k) d[k] = d[k] + (res[k] - d[k]) * m;
        },
        DrawF, DrawF, seed++, "float masked");
    const float v[3] = {0.8f, 0.1f, 0.45f};
    CheckColour<float, float, 3>(
        [&](const void**, void** d, const void* m, int32_t r, int32_t c, int32_t, int32_t drb, int32_t mrb) {
          BlendHueSatSlot<decltype(&RefBNHueOnly2Float)>(constant[mode])(v[0], v[1], v[2], d[0], d[1], d[2], m, r, c, drb, mrb);
        },
        [&](const float*, float* d, float m) {
          if (m == 0.0f) return;
          const auto res = ModeF(mode, v, d);
          for (int k = 0; k < 3; ++k) d[k] = d[k] + (res[k] - d[k]) * m;
        },
        DrawF, DrawF, seed++, "float constant", false);
    if (whole[mode] >= 0)
      CheckColour<float, float, 3>(
          [&](const void** s, void** d, const void*, int32_t r, int32_t c, int32_t srb, int32_t drb, int32_t) {
            BlendHueSatSlot<FullProc>(whole[mode])(s[0], s[1], s[2], d[0], d[1], d[2], r, c, srb, drb);
          },
          [&](const float* s, float* d, float) {
            const auto res = ModeF(mode, s, d);
            // Written as a blend at full strength, not as a plain copy: in float, d + (res - d)
            // can differ from res in the last bit.
            for (int k = 0; k < 3; ++k) d[k] = d[k] + (res[k] - d[k]);
          },
          DrawF, DrawF, seed++, "float full");
  }
}

// ---- Lab ----
int ChromaOf(int a, int b, int n) { return std::max(std::abs(a - n), std::abs(b - n)); }

TEST(KernelsBlendHueSatTest, LabMembersMatchTheirFormulas) {
  uint32_t seed = 700;
  for (const bool deep : {false, true}) {
    // Neutral lies at 128 or 16384. At 8 bits there is less room above it, 127 steps, than below
    // it, 128; at 16 bits both sides have 16384.
    const int n = deep ? 16384 : 128, full = deep ? 32768 : 255;
    auto draw = deep ? Draw16 : Draw8;
    // The two weights add up to 32768, so the sum stays near 2^30 and fits an int. The added 16384
    // rounds to nearest.
    auto blend = [=](int d, int r, int m) { return deep ? (d * (32768 - m) + r * m + 16384) >> 15 : blend8(d, r, m); };
    // The quotient is truncated without rounding. At 8 bits it can pass the top: a source at 255
    // and a destination at distance 128 give 128 + 127 * 128 / 127 = 256, which is held to 255.
    auto hue = [=](const int* s, const int* d, int* out) {
      const int cs = ChromaOf(s[0], s[1], n), cd = ChromaOf(d[0], d[1], n);
      for (int k = 0; k < 2; ++k)
        out[k] = cs == 0 ? n : std::clamp(n + Div(int64_t(s[k] - n) * cd, cs), 0, full);
    };
    // Unlike hue, this adds half the divisor first. Only the top needs a limit, since neither
    // distance can exceed the neutral value, so the result cannot go below 0.
    auto sat = [=](const int* s, const int* d, int* out) {
      const int cs = ChromaOf(s[0], s[1], n), cd = ChromaOf(d[0], d[1], n);
      for (int k = 0; k < 2; ++k)
        out[k] = cd == 0 ? n : std::min(full, n + Div(int64_t(d[k] - n) * cs + (cd >> 1), cd));
    };
    for (const bool isHue : {true, false}) {
      const int masked = isHue ? (deep ? kBNLabHueOnlyDeep : kBNLabHueOnly) : (deep ? kBNLabSatOnlyDeep : kBNLabSatOnly);
      const int constant =
          isHue ? (deep ? kBNLabHueOnly2Deep : kBNLabHueOnly2) : (deep ? kBNLabSatOnly2Deep : kBNLabSatOnly2);
      auto formula = [=](const int* s, int* d, int m) {
        if (m == 0) return;
        int out[2];
        isHue ? hue(s, d, out) : sat(s, d, out);
        for (int k = 0; k < 2; ++k) d[k] = blend(d[k], out[k], m);
      };
      auto run = [&](auto tag) {
        using T = decltype(tag);
        CheckColour<T, T, 2>(
            [&](const void** s, void** d, const void* m, int32_t r, int32_t c, int32_t srb, int32_t drb, int32_t mrb) {
              BlendHueSatSlot<LabMaskedProc>(masked)(s[0], s[1], d[0], d[1], m, r, c, srb, drb, mrb);
            },
            formula, draw, draw, seed++, "lab masked");
        const int v[2] = {deep ? 3000 : 20, deep ? 20000 : 150};
        CheckColour<T, T, 2>(
            [&](const void**, void** d, const void* m, int32_t r, int32_t c, int32_t, int32_t drb, int32_t mrb) {
              BlendHueSatSlot<decltype(&RefBNLabHueOnly2)>(constant)(v[0], v[1], d[0], d[1], m, r, c, drb, mrb);
            },
            [&](const int*, int* d, int m) { formula(v, d, m); }, draw, draw, seed++, "lab constant", false);
        // Only hue has a full-strength form. It is checked with the masked formula at full mask,
        // where the blend returns the new value alone.
        if (isHue)
          CheckColour<T, T, 2>(
              [&](const void** s, void** d, const void*, int32_t r, int32_t c, int32_t srb, int32_t drb, int32_t) {
                BlendHueSatSlot<LabFullProc>(deep ? kBNLabHueOnly3Deep : kBNLabHueOnly3)(s[0], s[1], d[0], d[1], r, c, srb, drb);
              },
              [&](const int* s, int* d, int) { formula(s, d, full); }, draw, draw, seed++, "lab full");
      };
      // The argument's value is unused; its type picks the sample type for the whole run.
      if (deep) run(blendHueSatU16());
      else run(blendHueSatU8());
    }
  }
}

// ---- Saturate and desaturate ----
TEST(KernelsBlendHueSatTest, AdjustmentsMatchTheirFormulas) {
  uint32_t seed = 800;
  for (const bool deep : {false, true}) {
    const int n = deep ? 16384 : 128, full = deep ? 32768 : 255;
    auto draw = deep ? Draw16 : Draw8;
    auto scale = [=](int x, int m) { return deep ? (m * x + 16384) >> 15 : mul8(x, m); };
    auto lum = [=](const int* c) { return Lum(c, full); };
    // Adds to each channel its distance above the lowest one, scaled by the mask, and takes off
    // the luminosity of those additions so that the brightness holds. A gray has no distances and
    // stays as it is. The luminosity for the clip is read before the channels change.
    auto saturate = [=](const int*, int* c, int m) {
      if (m == 0) return;
      const int l = lum(c), lo = std::min({c[0], c[1], c[2]});
      int k[3];
      for (int i = 0; i < 3; ++i) k[i] = scale(c[i] - lo, m);
      const int lk = lum(k);
      for (int i = 0; i < 3; ++i) c[i] += k[i] - lk;
      ClipColor(c, l, full);
    };
    // Moves each channel up to halfway towards the largest, then removes the luminosity gained. At
    // full mask a gap of 100 gives 50. The 16-bit form scales and halves in one shift by 16, while
    // the 8-bit form rounds the product first and then halves it.
    auto desaturate = [=](const int*, int* c, int m) {
      if (m == 0) return;
      const int hi = std::max({c[0], c[1], c[2]});
      int k[3];
      for (int i = 0; i < 3; ++i) k[i] = deep ? (m * (hi - c[i]) + 16384) >> 16 : mul8(hi - c[i], m) >> 1;
      const int lk = lum(k);
      for (int i = 0; i < 3; ++i) c[i] += k[i] - lk;
    };
    // Pushes both channels away from neutral by up to their own distance again. If either leaves
    // the range, both are scaled back by the same factor, so the direction from neutral, and with
    // it the hue, is kept.
    auto labSaturate = [=](const int*, int* c, int m) {
      if (m == 0) return;
      int v[2], dist[2], room[2];
      bool inside = true;
      for (int i = 0; i < 2; ++i) {
        v[i] = c[i] >= n ? c[i] + scale(c[i] - n, m) : c[i] - scale(n - c[i], m);
        // A channel within range gets the ratio 1 / 1, so it never sets the limit. An overflowing
        // one gets room / dist, which is below 1.
        dist[i] = 1, room[i] = 1;
        // At 16 bits the upper room is 16383, so a channel that sets the limit at the top ends at
        // 16384 + 16383 = 32767.
        if (v[i] > full) dist[i] = v[i] - n, room[i] = deep ? 16383 : 127, inside = false;
        if (v[i] < 0) dist[i] = n - v[i], room[i] = n, inside = false;
      }
      if (!inside) {
        // Finds the smaller of the two ratios by cross-multiplying, which avoids fractions. With v
        // at 272 and 352 the distances are 144 and 224 and the room is 127 for both, so the second
        // channel sets the factor and the pair becomes 210 and 255.
        const int j = int64_t(room[0]) * dist[1] < int64_t(room[1]) * dist[0] ? 0 : 1;
        for (int i = 0; i < 2; ++i)
          v[i] = v[i] <= n ? n - Div((dist[j] >> 1) + int64_t(room[j]) * (n - v[i]), dist[j])
                           : n + Div(int64_t(room[j]) * (v[i] - n) + (dist[j] >> 1), dist[j]);
      }
      c[0] = v[0], c[1] = v[1];
    };
    // Halves the distance to neutral at full mask: at 16 bits, 20000 lies 3616 above, so it drops
    // by 1808 to 18192. Both branches work on a distance that is not negative, so the shift rounds
    // alike on either side.
    auto grayDesaturate = [=](const int*, int* c, int m) {
      if (m == 0) return;
      c[0] = c[0] >= n ? c[0] - scale((c[0] - n) >> 1, m) : c[0] + scale((n - c[0]) >> 1, m);
    };
    auto run = [&](auto tag) {
      using T = decltype(tag);
      // Makes a call adapter for one slot. The inner lambda copies the slot number, because it is
      // used after this function has returned.
      auto rgb = [&](int slot) {
        return [=](const void**, void** d, const void* m, int32_t r, int32_t c, int32_t, int32_t drb, int32_t mrb) {
          BlendHueSatSlot<AdjustProc>(slot)(d[0], d[1], d[2], m, r, c, drb, mrb);
        };
      };
      CheckColour<T, T, 3>(rgb(deep ? kBNSaturateDeep : kBNSaturate), saturate, draw, draw, seed++, "saturate", false);
      CheckColour<T, T, 3>(rgb(deep ? kBNDesaturateDeep : kBNDesaturate), desaturate, draw, draw, seed++,
                           "desaturate", false);
      CheckColour<T, T, 2>(
          [&](const void**, void** d, const void* m, int32_t r, int32_t c, int32_t, int32_t drb, int32_t mrb) {
            BlendHueSatSlot<decltype(&CLabSaturate)>(deep ? kBNLabSaturateDeep : kBNLabSaturate)(d[0], d[1], m, r, c, drb, mrb);
          },
          labSaturate, draw, draw, seed++, "lab saturate", false);
      // Only one channel is passed: the gray form needs no partner, as it moves a single sample
      // towards the middle value.
      CheckColour<T, T, 1>(
          [&](const void**, void** d, const void* m, int32_t r, int32_t c, int32_t, int32_t drb, int32_t mrb) {
            BlendHueSatSlot<decltype(&CGrayDesaturate)>(deep ? kBNGrayDesaturateDeep : kBNGrayDesaturate)(d[0], m, r, c, drb,
                                                                                              mrb);
          },
          grayDesaturate, draw, draw, seed++, "gray desaturate", false);
    };
    if (deep) run(blendHueSatU16());
    else run(blendHueSatU8());
  }
}

}  // namespace
