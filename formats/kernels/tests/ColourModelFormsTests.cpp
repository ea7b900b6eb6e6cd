// ColourModelFormsTests.cpp - the vector forms of the HSB, HSL and colour-matrix kernels give the
// plain forms' samples.
#include "formats/kernels/convert/ColourModelForms.h"

#include "formats/kernels/memory/MemoryForms.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using namespace BNKernels;
using ColourModelFormsBytes = std::vector<uint8_t>;

// Holds the vector forms of the colour-model kernels to the plain forms, byte for byte. Seeded
// random buffers go through a plain form once for the expected result, then fresh copies or
// outputs go through each vector form this CPU can run. Lengths 1 to 67 cover full vectors as well
// as the leftover pixels after them. The last test checks instead which form the dispatch table
// holds.
std::vector<const ColourModelForms*> ColourModelFormsForms() {
  std::vector<const ColourModelForms*> forms = {&kColourModelSse2};
  // AVX2 code would stop on an illegal instruction where the CPU lacks it, so that form joins the
  // list only after the check.
  if (CpuHasAvx2()) forms.push_back(&kColourModelAvx2);
  return forms;
}

// The generator is passed by reference, so successive calls continue one sequence and give
// different buffers that repeat from run to run.
ColourModelFormsBytes Random(std::mt19937& rng, size_t n) {
  ColourModelFormsBytes b(n);
  for (auto& v : b) v = uint8_t(rng());
  return b;
}

// Deep samples: mostly in range, some above 32768.
ColourModelFormsBytes RandomDeep(std::mt19937& rng, size_t samples) {
  ColourModelFormsBytes b(2 * samples);
  for (size_t i = 0; i < samples; ++i) {
    // One draw in eight keeps all 16 bits; the rest fall in 0..32768. Out-of-range words matter
    // because the vector forms must agree with the plain form on them too.
    const uint16_t v = uint16_t(rng() % 8 == 0 ? rng() : rng() % 32769);
    memcpy(&b[2 * i], &v, 2);
  }
  return b;
}

std::vector<int16_t> RandomMatrix(std::mt19937& rng, int rows, bool extreme) {
  std::vector<int16_t> m(size_t(5 * rows));
  // Ordinary coefficients lie in -2048..2048; extreme ones keep the low 16 bits of the draw and so
  // span the whole int16_t range.
  for (auto& v : m) v = int16_t(extreme ? int32_t(rng()) : int32_t(rng() % 4097) - 2048);
  return m;
}

TEST(KernelsColourModelFormsTest, HueKernelsMatchThePlainFormOnEveryLength) {
  std::mt19937 rng(71451);
  for (int n = 1; n <= 67; ++n) {
    const ColourModelFormsBytes chunky = Random(rng, size_t(4 * n));
    ColourModelFormsBytes deep = RandomDeep(rng, size_t(4 * n));
    if (n % 2) {  // hues over the whole turn, saturation and lightness in range
      for (int i = 0; i < n; ++i) {
        // The hue spans 0..24576, where 8192 is a third of the turn. Even lengths keep the
        // unrestricted words, so both kinds of input are covered.
        const uint16_t w[4] = {uint16_t(rng()), uint16_t(rng() % 24577), uint16_t(rng() % 32769),
                               uint16_t(rng() % 32769)};
        memcpy(&deep[size_t(8 * i)], w, 8);
      }
    }
    // These kernels convert in place, so each one needs its own copy of the input.
    ColourModelFormsBytes hsb = chunky, hsl = chunky, hslDeep = deep;
    RefBNHSBtoRGB(hsb.data(), n);
    RefBNHSLtoRGB(hsl.data(), n);
    RefBNDeepHSLtoRGB(hslDeep.data(), n);
    for (const ColourModelForms* f : ColourModelFormsForms()) {
      ColourModelFormsBytes a = chunky, b = chunky, c = deep;
      f->hsbToRGB(a.data(), n);
      f->hslToRGB(b.data(), n);
      f->deepHSLtoRGB(c.data(), n);
      ASSERT_EQ(a, hsb) << f->name << " " << n;
      ASSERT_EQ(b, hsl) << f->name << " " << n;
      ASSERT_EQ(c, hslDeep) << f->name << " " << n;
    }
  }
}

TEST(KernelsColourModelFormsTest, MatricesMatchThePlainFormOnEveryLength) {
  std::mt19937 rng(71452);
  for (int n = 1; n <= 67; ++n) {
    const int rows = 3, pad = int(rng() % 5);
    const bool extreme = n % 5 == 0;  // coefficients too large for 32-bit sums: the plain path
    // 8-bit planes with row bytes n + pad, Deep planes with 2n + 2 pad.
    std::vector<ColourModelFormsBytes> src8, srcDeep;
    for (int c = 0; c < 4; ++c) {
      src8.push_back(Random(rng, size_t(rows * (n + pad))));
      srcDeep.push_back(RandomDeep(rng, size_t(rows * (n + pad))));
    }
    // The buffers hold exactly 2 * (n + pad) bytes per row. Were the odd byte not dropped, the
    // third row would start two bytes late and, with no padding, run past the end.
    const int rb8 = n + pad, rbDeep = 2 * (n + pad) + (n % 2);  // an odd byte count rounds down
    const auto rgbM = RandomMatrix(rng, 3, extreme), cmykM = RandomMatrix(rng, 4, extreme);
    auto run = [&](const ColourModelForms* f, std::vector<ColourModelFormsBytes>& out8, std::vector<ColourModelFormsBytes>& outDeep,
                   std::vector<ColourModelFormsBytes>& outCmyk8, std::vector<ColourModelFormsBytes>& outCmykDeep) {
      // Outputs are refilled with 0xEE on every run and compared in full, padding included, so a
      // vector store that spills beyond n samples shows up as a difference.
      out8.assign(3, ColourModelFormsBytes(src8[0].size(), 0xEE));
      outDeep.assign(3, ColourModelFormsBytes(srcDeep[0].size(), 0xEE));
      outCmyk8.assign(4, ColourModelFormsBytes(src8[0].size(), 0xEE));
      outCmykDeep.assign(4, ColourModelFormsBytes(srcDeep[0].size(), 0xEE));
      f->rgbMatrix(src8[0].data(), src8[1].data(), src8[2].data(), out8[0].data(), out8[1].data(), out8[2].data(),
                   rgbM.data(), rows, n, rb8, rb8);
      f->rgbMatrixDeep(srcDeep[0].data(), srcDeep[1].data(), srcDeep[2].data(), outDeep[0].data(),
                       outDeep[1].data(), outDeep[2].data(), rgbM.data(), rows, n, rbDeep, rbDeep);
      f->cmykMatrix(src8[0].data(), src8[1].data(), src8[2].data(), src8[3].data(), outCmyk8[0].data(),
                    outCmyk8[1].data(), outCmyk8[2].data(), outCmyk8[3].data(), cmykM.data(), rows, n, rb8, rb8);
      f->cmykMatrixDeep(srcDeep[0].data(), srcDeep[1].data(), srcDeep[2].data(), srcDeep[3].data(),
                        outCmykDeep[0].data(), outCmykDeep[1].data(), outCmykDeep[2].data(), outCmykDeep[3].data(),
                        cmykM.data(), rows, n, rbDeep, rbDeep);
    };
    std::vector<ColourModelFormsBytes> want8, wantDeep, wantCmyk8, wantCmykDeep;
    // The plain form runs through the same lambda, so its strides, matrices and fill match those
    // of the vector runs.
    run(&kColourModelPlain, want8, wantDeep, wantCmyk8, wantCmykDeep);
    for (const ColourModelForms* f : ColourModelFormsForms()) {
      std::vector<ColourModelFormsBytes> got8, gotDeep, gotCmyk8, gotCmykDeep;
      run(f, got8, gotDeep, gotCmyk8, gotCmykDeep);
      ASSERT_EQ(got8, want8) << f->name << " " << n;
      ASSERT_EQ(gotDeep, wantDeep) << f->name << " " << n;
      ASSERT_EQ(gotCmyk8, wantCmyk8) << f->name << " " << n;
      ASSERT_EQ(gotCmykDeep, wantCmykDeep) << f->name << " " << n;
    }
  }
}

TEST(KernelsColourModelFormsTest, TableHoldsAVectorForm) {
  // The table should hold the widest form the CPU supports. The slots are untyped, so each kernel
  // pointer is cast to BNProc before the addresses are compared; nothing is called.
  const ColourModelForms& f = CpuHasAvx2() ? kColourModelAvx2 : kColourModelSse2;
  EXPECT_EQ(BNConvert[kBNHSBtoRGB], reinterpret_cast<BNProc>(f.hsbToRGB));
  EXPECT_EQ(BNConvert[kBNHSLtoRGB], reinterpret_cast<BNProc>(f.hslToRGB));
  EXPECT_EQ(BNConvert[kBNDeepHSLtoRGB], reinterpret_cast<BNProc>(f.deepHSLtoRGB));
  EXPECT_EQ(BNConvert[kBNApplyRGBMatrix], reinterpret_cast<BNProc>(f.rgbMatrix));
  EXPECT_EQ(BNConvert[kBNApplyRGBMatrixDeep], reinterpret_cast<BNProc>(f.rgbMatrixDeep));
  EXPECT_EQ(BNConvert[kBNApplyCMYKMatrix], reinterpret_cast<BNProc>(f.cmykMatrix));
  EXPECT_EQ(BNConvert[kBNApplyCMYKMatrixDeep], reinterpret_cast<BNProc>(f.cmykMatrixDeep));
}

}  // namespace
