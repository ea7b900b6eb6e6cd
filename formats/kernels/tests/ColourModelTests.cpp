// ColourModelTests.cpp - HSB, HSL and CMYK conversions, colour matrices, Lab a/b rescaling and
// indexed samples to records.
#include "formats/kernels/convert/BNColourModels.h"

#include "formats/kernels/core/BNCore.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using ColourModelBytes = std::vector<uint8_t>;
using Words = std::vector<uint16_t>;

template <typename Fn>
Fn ColourModelSlot(int slot) {
  Fn fn = BNSlot<Fn>(BNConvert, slot);
  EXPECT_NE(fn, nullptr) << slot;
  return fn;
}

ColourModelBytes Chunky(int slot, ColourModelBytes pixels) {
  ColourModelSlot<decltype(&RefBNHSBtoRGB)>(slot)(pixels.data(), int32_t(pixels.size() / 4));
  return pixels;
}

TEST(KernelsColourModelTest, HueSaturationBrightnessAndLightnessToRGB) {
  // (x, hue, saturation, brightness): byte 0 comes back 0.
  EXPECT_EQ(Chunky(kBNHSBtoRGB, {9, 0, 255, 255, 9, 85, 255, 255, 0, 170, 255, 255, 7, 40, 0, 77}),
            (ColourModelBytes{0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 77, 77, 77}));
  // Half saturation at hue 0: chroma 128 over a base of 127.
  EXPECT_EQ(Chunky(kBNHSBtoRGB, {0, 0, 128, 255}), (ColourModelBytes{0, 255, 127, 127}));
  // Equal pixels in a row all convert the same.
  EXPECT_EQ(Chunky(kBNHSBtoRGB, {1, 30, 200, 100, 1, 30, 200, 100, 1, 30, 200, 100}),
            (ColourModelBytes{0, 100, 76, 22, 0, 100, 76, 22, 0, 100, 76, 22}));

  // (x, hue, saturation, lightness): lightness 128 at full saturation has
  // base 0 and chroma 255; lightness 0 and 255 are black and white.
  EXPECT_EQ(Chunky(kBNHSLtoRGB, {5, 0, 255, 128, 0, 85, 255, 128, 0, 3, 255, 0, 0, 200, 255, 255, 0, 60, 0, 64}),
            (ColourModelBytes{0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 64, 64, 64}));

  // The exact hexcone: hue 43 lies in sector 1 (yellow to green).
  EXPECT_EQ(Chunky(kBNHSBtoRGB2, {3, 43, 255, 255, 0, 0, 255, 255, 0, 128, 0, 90}),
            (ColourModelBytes{0, 252, 255, 0, 0, 255, 0, 0, 0, 90, 90, 90}));
}

TEST(KernelsColourModelTest, DeepLightnessAndBlackFolding) {
  Words deep = {7, 0, 32768, 16384, 0, 8192, 32768, 16384, 0, 16384, 32768, 16384, 0, 4000, 0, 12345,
                0, 0, 32768, 32768};
  ColourModelSlot<decltype(&RefBNDeepHSLtoRGB)>(kBNDeepHSLtoRGB)(deep.data(), 5);
  EXPECT_EQ(deep, (Words{0, 32768, 0, 0, 0, 0, 32768, 0, 0, 0, 0, 32768, 0, 12345, 12345, 12345, 0, 32768, 32768,
                         32768}));

  // K 255 copies C, M and Y; K 0 clears them; K 128 halves them, rounded.
  EXPECT_EQ(Chunky(kBNCMYKtoCMY, {10, 200, 255, 255, 10, 200, 255, 0, 10, 201, 255, 128}),
            (ColourModelBytes{0, 10, 200, 255, 0, 0, 0, 0, 0, 5, 101, 128}));
}

// A matrix of rows (c0, c1, c2, unused, offset).
std::vector<int16_t> Identity(int channels, int16_t offset = 0) {
  std::vector<int16_t> m(size_t(5 * channels), 0);
  for (int j = 0; j < channels; ++j) m[size_t(5 * j + j)] = 1024, m[size_t(5 * j + 4)] = offset;
  return m;
}

TEST(KernelsColourModelTest, RGBMatricesMixClampAndOffset) {
  const ColourModelBytes r = {0, 100, 255}, g = {10, 50, 255}, b = {20, 0, 128};
  ColourModelBytes dr(3), dg(3), db(3);
  auto rgb8 = ColourModelSlot<decltype(&RefBNApplyRGBMatrix)>(kBNApplyRGBMatrix);
  auto m = Identity(3);
  rgb8(r.data(), g.data(), b.data(), dr.data(), dg.data(), db.data(), m.data(), 1, 3, 3, 3);
  EXPECT_EQ(dr, r);
  EXPECT_EQ(dg, g);
  EXPECT_EQ(db, b);
  m = Identity(3, 1024);  // + 255 before the clamp
  rgb8(r.data(), g.data(), b.data(), dr.data(), dg.data(), db.data(), m.data(), 1, 3, 3, 3);
  EXPECT_EQ(dr, (ColourModelBytes{255, 255, 255}));
  // Red from green minus half of blue: negative results clamp to 0.
  m = {0, 1024, -512, 0, 0, 0, 1024, 0, 0, 0, 0, 0, 1024, 0, -512};
  rgb8(r.data(), g.data(), b.data(), dr.data(), dg.data(), db.data(), m.data(), 1, 3, 3, 3);
  EXPECT_EQ(dr, (ColourModelBytes{0, 50, 191}));
  EXPECT_EQ(db, (ColourModelBytes{0, 0, 1}));  // 128 - 127.5 with the +512 of rounding

  const Words wr = {0, 16384, 32768}, wg = {100, 32768, 32768}, wb = {32768, 0, 7};
  Words er(3), eg(3), eb(3);
  auto deep = ColourModelSlot<decltype(&RefBNApplyRGBMatrixDeep)>(kBNApplyRGBMatrixDeep);
  m = Identity(3);
  deep(wr.data(), wg.data(), wb.data(), er.data(), eg.data(), eb.data(), m.data(), 1, 3, 7, 7);  // row bytes 6
  EXPECT_EQ(er, wr);
  EXPECT_EQ(eg, wg);
  EXPECT_EQ(eb, wb);
  m = Identity(3, 512);  // + 16384, clamped at 32768
  deep(wr.data(), wg.data(), wb.data(), er.data(), eg.data(), eb.data(), m.data(), 1, 3, 6, 6);
  EXPECT_EQ(er, (Words{16384, 32768, 32768}));

  const std::vector<float> fr = {0.0f, 0.5f, 1.0f}, fg = {0.25f, 0.0f, 1.0f}, fb = {1.0f, 0.0f, 0.0f};
  std::vector<float> gr(3), gg(3), gb(3);
  m = Identity(3, 1024);  // + 0.5 in the float kernel, not clamped
  ColourModelSlot<decltype(&RefBNApplyRGBMatrixFloat)>(kBNApplyRGBMatrixFloat)(fr.data(), fg.data(), fb.data(), gr.data(),
                                                                   gg.data(), gb.data(), m.data(), 1, 3, 12, 12);
  EXPECT_EQ(gr, (std::vector<float>{0.5f, 1.0f, 1.5f}));
  EXPECT_EQ(gg, (std::vector<float>{0.75f, 0.5f, 1.5f}));
}

TEST(KernelsColourModelTest, CMYKMatricesWorkOnInk) {
  const ColourModelBytes c = {0, 100, 255}, mg = {10, 50, 255}, y = {20, 0, 128}, k = {255, 200, 0};
  ColourModelBytes dc(3), dm(3), dy(3), dk(3);
  auto cmyk = ColourModelSlot<decltype(&RefBNApplyCMYKMatrix)>(kBNApplyCMYKMatrix);
  auto m = Identity(4);
  cmyk(c.data(), mg.data(), y.data(), k.data(), dc.data(), dm.data(), dy.data(), dk.data(), m.data(), 1, 3, 3, 3);
  EXPECT_EQ(dc, c);
  EXPECT_EQ(dk, k);
  // Cyan ink plus all the black ink: stored values fall (more ink), clamped at 0.
  m = Identity(4);
  m[3] = 1024;
  cmyk(c.data(), mg.data(), y.data(), k.data(), dc.data(), dm.data(), dy.data(), dk.data(), m.data(), 1, 3, 3, 3);
  EXPECT_EQ(dc, (ColourModelBytes{0, 45, 0}));  // inks 255 + 0, 155 + 55, 0 + 255
  EXPECT_EQ(dm, mg);

  const Words wc = {0, 16384, 32768}, wk = {32768, 100, 0};
  Words ec(3), em(3), ey(3), ek(3);
  m = Identity(4);
  m[3] = 1024;
  ColourModelSlot<decltype(&RefBNApplyCMYKMatrixDeep)>(kBNApplyCMYKMatrixDeep)(wc.data(), wc.data(), wc.data(), wk.data(),
                                                                   ec.data(), em.data(), ey.data(), ek.data(),
                                                                   m.data(), 1, 3, 6, 6);
  EXPECT_EQ(ec, (Words{0, 0, 0}));  // inks 32768 + 0, 16384 + 32668, 0 + 32768
  EXPECT_EQ(em, wc);
  EXPECT_EQ(ek, wk);
}

TEST(KernelsColourModelTest, LabEncodingsRescaleEveryStepthSample) {
  auto signedWords = [](std::vector<int32_t> v) {
    Words w;
    for (int32_t x : v) w.push_back(uint16_t(x));
    return w;
  };
  Words s = signedWords({-32768, 1, 0, 1, 32767, 1, -1, 1, 3, 1});
  ColourModelSlot<decltype(&RefBNScaleCIEToABDeep)>(kBNScaleCIEToABDeep)(s.data(), 2, 5);
  EXPECT_EQ(s, (Words{0, 1, 16384, 1, 32768, 1, 16384, 1, 16386, 1}));

  Words a = {32768, 0, 16384, 65535, 16385};
  ColourModelSlot<decltype(&RefBNScaleABDeepToCIE)>(kBNScaleABDeepToCIE)(a.data() + 4, -1, 5);  // walking backwards
  EXPECT_EQ(a, signedWords({32767, -32768, 0, 32767, 2}));

  Words i = {65535, 7, 32768};
  ColourModelSlot<decltype(&RefBNScaleICCToABDeep)>(kBNScaleICCToABDeep)(i.data(), 1, 3);
  EXPECT_EQ(i, (Words{32767, 3, 16384}));
}

TEST(KernelsColourModelTest, IndexedSamplesBecomeTheirRecords) {
  std::array<uint8_t, 256 * 8> records;
  for (size_t i = 0; i < records.size(); ++i) records[i] = uint8_t(i * 7 + i / 8);
  const ColourModelBytes indices = {3, 99, 4, 99, 5, 99, 0, 0, 200, 99, 1, 99, 2, 99};  // two rows, every other byte
  ColourModelBytes out(2 * 3 * 8, 0xEE);
  ColourModelSlot<decltype(&RefBNSampleIndexedToXYZ)>(kBNSampleIndexedToXYZ)(indices.data(), out.data(), 2, 3, 8, 2,
                                                                 records.data());
  const int want[6] = {3, 4, 5, 200, 1, 2};
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(0, std::memcmp(out.data() + 8 * k, records.data() + 8 * want[k], 8)) << k;
}

}  // namespace
