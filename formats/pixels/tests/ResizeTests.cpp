// Tests of the resampling tables and the resize at its qualities.
#include "formats/pixels/Resize.h"
#include "formats/pixels/ResizeTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <thread>
#include <vector>
#include <utility>

using namespace Velmira;

namespace {

// Maps the whole source axis, 0 to from, onto the whole destination axis, 0 to to, with no
// cropping or fractional offset on either side.
std::unique_ptr<TResizeTable> Table(int from, int to, short type) {
  auto t = std::make_unique<TResizeTable>();
  t->IResizeTableUsingInterpolation(0, from, 0, to, 0.0, from, 0.0, to, type);
  return t;
}

// Makes a picture whose sample at (x, y, c) is value(x, y, c). The callback is a plain function
// pointer, so a lambda passed here cannot capture anything.
PixelsPtr ResizeFilled(uint32_t w, uint32_t h, int32_t channels, Pixels::Format format,
                 uint8_t (*value)(uint32_t x, uint32_t y, int32_t c)) {
  PixelsPtr p = Pixels::Make(w, h, false, channels == 1 ? kGrayscale : kRGB, format, false, channels, true);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (int32_t c = 0; c < channels; ++c) {
        // Chunky samples of a pixel lie side by side; planar channels follow one another as planes
        // of h padded rows. In a planar 5 x 3 picture with 8-byte rows, x = 4, y = 2, c = 1 is at
        // (3 + 2) × 8 + 4 = 44.
        const uint64_t at = format == Pixels::kChunky ? uint64_t(y) * p->rowBytes + uint64_t(x) * channels + c
                                                      : (uint64_t(c) * h + y) * p->rowBytes + x;
        p->Base()[at] = value(x, y, c);
      }
  return p;
}

// Reads one sample with the same offsets as ResizeFilled, so results of either layout can be
// compared. Nothing checks the range: x, y and c must lie inside the picture.
uint8_t At(const Pixels& p, uint32_t x, uint32_t y, int32_t c) {
  if (p.format == Pixels::kChunky)
    return p.Base()[uint64_t(y) * p.rowBytes + uint64_t(x) * p.channels + c];
  return p.Base()[(uint64_t(c) * p.height + y) * p.rowBytes + x];
}

// Adds up the weights of one phase. They are stored phase after phase, fTaps to each, as integers
// in which 16384 stands for 1.
int RowSum(const ResampleKernal& k, int phase) {
  int sum = 0;
  for (int j = 0; j < k.fTaps; ++j)
    sum += k.fWeights[size_t(phase) * size_t(k.fTaps) + size_t(j)];
  return sum;
}

} // namespace

TEST(ResizeTable, HalvingWithBicubicTrimsTenTapsToEight) {
  auto t = Table(100, 50, 2);
  EXPECT_FALSE(t->Decimates());
  EXPECT_TRUE(t->Resamples());
  ASSERT_TRUE(t->fKernel);
  EXPECT_EQ(t->fKernel->fTaps, 8);
  EXPECT_DOUBLE_EQ(t->fKernel->fScale, 0.5);
  // Positions follow pixel centres: destination 0 lies at (0 + 0.5) × 2 - 0.5 = 0.5, so it starts
  // at sample 0 with phase 0.5 × 128 = 64. Destination 1 lies at 2.5 and starts at sample 2.
  EXPECT_EQ(t->fStart[0], 0);
  EXPECT_EQ(t->fPhase[0], 64);
  EXPECT_EQ(t->fStart[1], 2);
  // The first, middle and last of the 128 phases. Integer weights need not add up to exactly
  // 16384, hence the tolerance.
  for (int p : {0, 64, 127})
    EXPECT_NEAR(RowSum(*t->fKernel, p), 16384, 8);
}

TEST(ResizeTable, StrongReductionsBoxAverageFirst) {
  // Type 4: 400 boxes of 2 or 3 samples, edges floor(k × 2.5), then a
  // kernel at 0.25 / 1.05 with a = -2.2.
  auto t = Table(1000, 100, 4);
  EXPECT_TRUE(t->Decimates());
  EXPECT_TRUE(t->Resamples());
  EXPECT_EQ(t->fIntermediateCount, 400);
  int edge = 0;
  // The boxes alternate between 2 and 3 samples: the edges run 0, 2, 5, 7, 10. Taking each count
  // as the difference of two floored edges makes the 400 counts add up to 1000, with no sample
  // skipped or used twice.
  for (int k = 1; k <= 400; ++k) {
    const int next = int(std::floor(k * 2.5));
    EXPECT_EQ(t->fCount[size_t(k - 1)], next - edge) << k;
    edge = next;
  }
  ASSERT_TRUE(t->fKernel);
  EXPECT_EQ(t->fKernel->fType, 4);
  // fScale keeps the ratio of the whole reduction, 100 / 1000, while the weights are made for what
  // is left after the boxes, 100 / 400 = 0.25. That is why the reference kernel is scaled from
  // 0.25.
  EXPECT_DOUBLE_EQ(t->fKernel->fScale, 0.1);
  ResampleKernal reference(4);
  reference.EnsureCapacity();
  reference.ScaleCubicKernal(0.25 / 1.05, -2.2);
  EXPECT_EQ(t->fKernel->fTaps, reference.fTaps);
  EXPECT_LE(t->fKernel->fTaps, 20);
  // The weights of all 128 phases must be identical, not merely close.
  EXPECT_EQ(0, std::memcmp(t->fKernel->fWeights.get(), reference.fWeights.get(),
                           size_t(reference.fTaps) * 128 * sizeof(int16_t)));
  // Start and phase together give the position in 1/128 of a box. The last one may not pass the
  // last box, number 399.
  EXPECT_LE(t->fStart[99] * 128 + t->fPhase[99], (400 - 1) * 128);

  // Type 1: a pure box average of 100 boxes of 10.
  auto box = Table(1000, 100, 1);
  EXPECT_TRUE(box->Decimates());
  EXPECT_FALSE(box->Resamples());
  EXPECT_FALSE(box->fKernel);
  // 1000 / 100 is a whole number, so each box holds 10 samples and box k starts at 10 × k.
  for (int k = 0; k < 100; ++k) {
    EXPECT_EQ(box->fCount[size_t(k)], 10);
    EXPECT_EQ(box->fStart[size_t(k)], 10 * k);
  }
}

TEST(ResizeTable, NearestFormsAndOneSampleDestinations) {
  // Equal lengths drop the requested kernel: the type becomes 0 and each destination sample copies
  // the source sample of the same index.
  auto same = Table(100, 100, 2);
  EXPECT_EQ(same->fKernelType, 0);
  EXPECT_FALSE(same->Resamples());
  for (int n = 0; n < 100; ++n)
    EXPECT_EQ(same->fStart[size_t(n)], n);
  // With one source sample there is nothing to interpolate between, so every destination index
  // reads sample 0.
  auto single = Table(1, 50, 2);
  EXPECT_EQ(single->fKernelType, 0);
  for (int n = 0; n < 50; ++n)
    EXPECT_EQ(single->fStart[size_t(n)], 0);
  // A single destination sample is the average of the whole axis, one box of all 37 samples,
  // whichever type is asked for.
  for (short type : {1, 2, 3, 4}) {
    auto one = Table(37, 1, type);
    EXPECT_TRUE(one->Decimates());
    EXPECT_FALSE(one->Resamples());
    EXPECT_EQ(one->fCount[0], 37);
    EXPECT_EQ(one->fStart[0], 0);
  }
  // Up-sampling: the last position never reads past the last sample.
  auto up = Table(10, 25, 2);
  EXPECT_EQ(up->fKernel->fTaps, 4);
  // By pixel centres destination 24 would lie at 24.5 × 0.4 - 0.5 = 9.3, past the last sample, 9.
  // The table has to hold it back to 9 × 128 at most.
  EXPECT_LE(up->fStart[24] * 128 + up->fPhase[24], 9 * 128);
  // Defaults of each kernel type sum to about one.
  for (int type : {1, 2, 3, 4}) {
    ResampleKernal k(type);
    k.CalculateDefaultKernal();
    for (int p = 0; p < 128; p += 9)
      EXPECT_NEAR(RowSum(k, p), 16384, 8) << type;
  }
  ResampleKernal bad(7);
  // An unknown type passes the constructor and is refused when the weights are calculated, by
  // throwing an int.
  EXPECT_THROW(bad.CalculateDefaultKernal(), int);
}

TEST(Resize, TargetsThatAreRefused) {
  PixelsPtr src = ResizeFilled(200, 300, 3, Pixels::kChunky, [](uint32_t, uint32_t, int32_t) -> uint8_t { return 9; });
  for (int quality : {0, 1, 2}) {
    // A side of zero or less is refused whether or not enlarging is allowed. With the last
    // argument false, a side longer than the source's is refused too, even if the other one
    // shrinks.
    EXPECT_FALSE(ResizeWithQuality(src, 0, 100, ScaleQuality(quality), false));
    EXPECT_FALSE(ResizeWithQuality(src, 100, -1, ScaleQuality(quality), true));
    EXPECT_FALSE(ResizeWithQuality(src, 201, 100, ScaleQuality(quality), false));
    EXPECT_FALSE(ResizeWithQuality(src, 100, 301, ScaleQuality(quality), false));
    // A side equal to the source's, 200 here, does not count as enlarging. The sample read below
    // is the last one of the last row and channel, so the picture must be filled to its end.
    PixelsPtr ok = ResizeWithQuality(src, 200, 100, ScaleQuality(quality), false);
    ASSERT_TRUE(ok) << quality;
    EXPECT_EQ(ok->width, 200u);
    EXPECT_EQ(ok->height, 100u);
    EXPECT_EQ(At(*ok, 199, 99, 2), 9);
  }
  // A null source and an error buffer both give null rather than a crash or an exception.
  EXPECT_FALSE(ResizeWithQuality(PixelsPtr(), 10, 10, kBicubic, false));
  EXPECT_FALSE(ResizeWithQuality(Pixels::MakeErrorPixels(2), 1, 1, kBicubic, true));
}

TEST(Resize, QualitiesPickTheirPathAndLayout) {
  // Rises from 0 to 255 over the 1000 columns, 10 higher for each channel. Near the right edge
  // channels 1 and 2 wrap: x = 999, c = 2 gives 275, stored as 19.
  auto ramp = [](uint32_t x, uint32_t, int32_t c) -> uint8_t { return uint8_t((x * 255 / 999 + c * 10) & 255); };
  PixelsPtr src = ResizeFilled(1000, 10, 3, Pixels::kChunky, ramp);
  src->colorManaged = true;
  src->profile = ColorProfile::GetTovikRGBProfile();
  // 5 is not one of the qualities 0 to 2 used elsewhere; it has to take the linear path. That path
  // and the kernel path differ in the layout they return.
  PixelsPtr linear = ResizeWithQuality(src, 100, 10, ScaleQuality(5), false);
  ASSERT_TRUE(linear);
  EXPECT_EQ(linear->format, Pixels::kChunky); // the linear path keeps the layout
  EXPECT_EQ(linear->rowBytes, 300u);
  PixelsPtr cubic = ResizeWithQuality(src, 100, 10, kBicubic, false);
  ASSERT_TRUE(cubic);
  EXPECT_EQ(cubic->format, Pixels::kPlanar);
  EXPECT_EQ(cubic->rowBytes, 100u);
  EXPECT_TRUE(cubic->colorManaged);
  EXPECT_TRUE(cubic->profile == src->profile);
  EXPECT_EQ(cubic->colorSpace, kRGB);
  for (uint32_t x = 0; x < 100; ++x) {
    // The source position of a destination pixel's centre: x = 0 covers columns 0 to 9, whose
    // centre is 4.5. Averaging or interpolating a straight ramp gives its value there.
    const double centre = (x + 0.5) * 10 - 0.5;
    for (int c = 0; c < 3; ++c) {
      const double want = std::min(255.0, centre * 255 / 999) + c * 10;
      // Leaves out the columns at or near the wrap of the ramp, where neighbouring samples jump
      // from 255 to 0 and the straight line no longer predicts the result.
      if (want < 250) {
        EXPECT_NEAR(At(*cubic, x, 5, c), want, 2.0) << x;
        EXPECT_NEAR(At(*linear, x, 5, c), want, 2.0) << x;
      }
    }
  }
  PixelsPtr sharper = ResizeWithQuality(src, 100, 10, kBicubicSharper, false);
  ASSERT_TRUE(sharper);
  // A straight ramp has no edge to sharpen, so the two kernels must nearly agree on it.
  EXPECT_NEAR(At(*sharper, 50, 0, 0), At(*cubic, 50, 0, 0), 2);

  // 3000 × 2000 → 160 × 120: 320,000 against 360,000, so horizontal first.
  EXPECT_FALSE(ResizeVerticalFirst(3000, 2000, 160, 120));
  EXPECT_TRUE(ResizeVerticalFirst(2000, 3000, 120, 160));
}

TEST(Resize, BothAxesAndEveryChannelCount) {
  std::mt19937 random(7);
  for (int32_t channels : {1, 2, 3, 4, 5}) {
    for (Pixels::Format format : {Pixels::kChunky, Pixels::kPlanar}) {
      // Each channel has its own constant, from 40 up to 160 for the fifth, so mixing up channels
      // shows as well as a rounding error. The result must match exactly, although kernel weights
      // may not add up to exactly 16384.
      PixelsPtr flat = ResizeFilled(333, 211, channels, format, [](uint32_t, uint32_t, int32_t c) -> uint8_t {
        return uint8_t(40 + 30 * c);
      });
      for (int quality : {0, 1, 2}) {
        PixelsPtr r = ResizeWithQuality(flat, 64, 47, ScaleQuality(quality), false);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->channels, channels);
        for (uint32_t y = 0; y < 47; ++y)
          for (uint32_t x = 0; x < 64; ++x)
            for (int32_t c = 0; c < channels; ++c)
              ASSERT_EQ(At(*r, x, y, c), 40 + 30 * c) << channels << " q" << quality << " " << x << "," << y;
      }
    }
  }
  // The same size on the linear path copies exactly.
  PixelsPtr noise = Pixels::Make(37, 19, false, kRGB, Pixels::kChunky, false, -1, true);
  for (uint64_t i = 0; i < noise->ByteCount(); ++i)
    noise->Base()[i] = uint8_t(random());
  PixelsPtr same = ResizeWithQuality(noise, 37, 19, kBilinear, false);
  ASSERT_TRUE(same);
  for (uint32_t y = 0; y < 19; ++y) // the samples, not the row padding
    EXPECT_EQ(0, std::memcmp(same->Base() + y * same->rowBytes, noise->Base() + y * noise->rowBytes, 37 * 3));
}

TEST(Resize, BilinearMatchesAReferenceAndUpSamplingRepeatsASingleRow) {
  std::mt19937 random(11);
  // Splits a source position into two neighbours and a fraction, held inside the picture. For 43
  // rows enlarged to 70, row 0 lies at -0.19 and is moved to 0; row 69 lies at 42.19, so both
  // neighbours are row 42 and the fraction is 0.
  auto clampIndex = [](double v, int n, int& i0, int& i1, double& f) {
    if (v < 0)
      v = 0;
    i0 = std::min(int(std::floor(v)), n - 1);
    f = v - i0;
    i1 = std::min(i0 + 1, n - 1);
    if (i0 == n - 1)
      f = 0;
  };
  // Enlarging one way and reducing the other, and reducing both ways over
  // rows long enough for the vector forms, in every layout they take.
  struct Case {
    int sw, sh, dw, dh, channels;
    Pixels::Format format;
  };
  for (const Case& k : {Case{61, 43, 29, 70, 3, Pixels::kChunky}, Case{203, 41, 37, 19, 3, Pixels::kChunky},
                        Case{203, 41, 37, 19, 3, Pixels::kPlanar}, Case{203, 41, 37, 19, 1, Pixels::kChunky},
                        Case{203, 41, 37, 19, 4, Pixels::kChunky}}) {
    PixelsPtr src = Pixels::Make(k.sw, k.sh, false, k.channels == 1 ? kGrayscale : kRGB, k.format, false,
                                 k.channels, true);
    ASSERT_EQ(src->channels, k.channels);
    for (uint64_t i = 0; i < src->ByteCount(); ++i)
      src->Base()[i] = uint8_t(random());
    PixelsPtr r = ResizeWithQuality(src, k.dw, k.dh, kBilinear, true);
    ASSERT_TRUE(r);
    for (int y = 0; y < k.dh; ++y)
      for (int x = 0; x < k.dw; ++x)
        for (int c = 0; c < k.channels; ++c) {
          int x0, x1, y0, y1;
          double fx, fy;
          clampIndex((x + 0.5) * k.sw / k.dw - 0.5, k.sw, x0, x1, fx);
          clampIndex((y + 0.5) * k.sh / k.dh - 0.5, k.sh, y0, y1, fy);
          const double top = At(*src, x0, y0, c) * (1 - fx) + At(*src, x1, y0, c) * fx;
          const double bottom = At(*src, x0, y1, c) * (1 - fx) + At(*src, x1, y1, c) * fx;
          // The reference uses exact fractions, the resize weights in steps of 1/128. Those are
          // off by up to 1/256, which moves a sample by up to about 1 per axis; with half a level
          // for the final rounding that makes about 2.5.
          ASSERT_NEAR(At(*r, x, y, c), top * (1 - fy) + bottom * fy, 2.6)
              << k.sw << "x" << k.sh << " " << k.channels << " at " << x << "," << y << "," << c;
        }
  }

  // A single row can only be repeated downwards, and the width stays 50, so every sample must come
  // back unchanged. The values stop at 245 and do not wrap.
  PixelsPtr row = ResizeFilled(50, 1, 1, Pixels::kChunky, [](uint32_t x, uint32_t, int32_t) -> uint8_t {
    return uint8_t(x * 5);
  });
  PixelsPtr tall = ResizeWithQuality(row, 50, 30, kBicubic, true);
  ASSERT_TRUE(tall);
  for (uint32_t y = 0; y < 30; ++y)
    for (uint32_t x = 0; x < 50; ++x)
      ASSERT_EQ(At(*tall, x, y, 0), x * 5);
}

// The bilinear resize is exact integer arithmetic: 7-bit weights per axis
// from pixel centres, (sum of the four weighted samples + 8192) >> 14. Its
// vector forms must give that to the bit, at every width (vector bodies,
// tails, windows near the right edge), channel count and layout, with rows
// summed one at a time or, in reductions, two side by side (dense and
// sparse reads along the row).
TEST(Resize, BilinearIsExactlyItsIntegerFormula) {
  std::mt19937 random(31);
  // Gives the two neighbours and the weight of the second one in 1/128. A weight that rounds up to
  // 128 moves on to the next index with weight 0. For 255 samples onto 256, index 0 lies at
  // -0.002: floor gives -1, the weight rounds to 128, and the result is sample 0 with weight 0.
  auto axis = [](int src, int dst, int i, int& i0, int& i1, int& w) {
    const double x = (i + 0.5) * (double(src) / dst) - 0.5;
    i0 = int(std::floor(x));
    w = int(std::lround((x - i0) * 128));
    if (w == 128)
      ++i0, w = 0;
    if (i0 < 0)
      i0 = 0, w = 0;
    // At the last sample there is no right neighbour, so the weight goes to 0. A source one sample
    // long ends here too, at index 0.
    if (i0 >= src - 1)
      i0 = src - 1, w = 0;
    i1 = std::min(i0 + 1, src - 1);
  };
  struct Size {
    int sw, sh, dw, dh;
  };
  // Among the sizes are sources of one and two columns, a result of a single pixel, sides that
  // change by just one, and rows of 6000 pixels.
  for (const Size& k : {Size{6000, 9, 1024, 3}, Size{600, 40, 97, 7}, Size{255, 31, 256, 17}, Size{17, 5, 16, 5},
                        Size{1, 3, 9, 2}, Size{2, 2, 33, 5}, Size{3, 4, 1, 1}, Size{100, 20, 99, 21},
                        Size{41, 13, 120, 29}, Size{131, 11, 18, 4}, Size{9, 9, 8, 8},
                        Size{700, 50, 24, 6}, Size{90, 31, 40, 15}}) {
    for (int32_t channels : {1, 2, 3, 4, 5}) {
      for (Pixels::Format format : {Pixels::kChunky, Pixels::kPlanar}) {
        PixelsPtr src = Pixels::Make(k.sw, k.sh, false, channels == 1 ? kGrayscale : kRGB, format, false,
                                     channels, true);
        for (uint64_t i = 0; i < src->ByteCount(); ++i)
          src->Base()[i] = uint8_t(random());
        PixelsPtr r = ResizeWithQuality(src, k.dw, k.dh, kBilinear, true);
        ASSERT_TRUE(r);
        for (int y = 0; y < k.dh; ++y) {
          int y0, y1, wy;
          axis(k.sh, k.dh, y, y0, y1, wy);
          for (int x = 0; x < k.dw; ++x) {
            int x0, x1, wx;
            axis(k.sw, k.dw, x, x0, x1, wx);
            for (int c = 0; c < channels; ++c) {
              const int top = At(*src, x0, y0, c) * (128 - wx) + At(*src, x1, y0, c) * wx;
              const int bottom = At(*src, x0, y1, c) * (128 - wx) + At(*src, x1, y1, c) * wx;
              // The weights of the four samples add up to 128 × 128 = 16384, hence the shift by
              // 14, and 8192 is half of that, for rounding. The largest sum, 255 × 16384 + 8192,
              // fits easily in an int and still gives 255.
              ASSERT_EQ(At(*r, x, y, c), (top * (128 - wy) + bottom * wy + 8192) >> 14)
                  << k.sw << "x" << k.sh << "->" << k.dw << "x" << k.dh << " channels " << channels
                  << (format == Pixels::kChunky ? " chunky" : " planar") << " at " << x << "," << y << "," << c;
            }
          }
        }
      }
    }
  }
}

// A constant channel (opaque padding, or any value) comes out exactly as
// resizing that channel alone, beside random channels, on both kernel
// qualities, over one axis, both axes in either order, strong reductions
// and enlargements, in chunky layouts of 3 to 5 channels and planar.
TEST(Resize, ConstantChannelsMatchResizingEachChannelAlone) {
  std::mt19937 random(23);
  struct Case {
    int sw, sh, dw, dh;
  };
  for (const Case& k : {Case{401, 287, 256, 183}, Case{287, 401, 40, 256}, Case{500, 90, 500, 21},
                        Case{130, 300, 17, 300}, Case{97, 61, 200, 122}, Case{1201, 37, 9, 5}}) {
    for (auto [format, n] : {std::pair{Pixels::kChunky, 4}, std::pair{Pixels::kPlanar, 4},
                             std::pair{Pixels::kChunky, 3}, std::pair{Pixels::kChunky, 5}}) {
      for (auto [fill, constantChannel] : {std::pair{uint8_t(255), 0}, std::pair{uint8_t(0), 3},
                                           std::pair{uint8_t(131), 1}}) {
        // Brings channel 3 back to 0 in layouts of three channels. With the values used here kc is
        // 0, 1 or 3, so it does not collide with channel 2, which is written separately below.
        const int32_t kc = constantChannel % n;
        PixelsPtr src = Pixels::Make(k.sw, k.sh, false, kRGB, format, false, n, true);
        for (uint64_t i = 0; i < src->ByteCount(); ++i)
          src->Base()[i] = uint8_t(random());
        for (uint32_t y = 0; y < uint32_t(k.sh); ++y)
          for (uint32_t x = 0; x < uint32_t(k.sw); ++x) {
            const uint64_t at = format == Pixels::kChunky ? uint64_t(y) * src->rowBytes + uint64_t(x) * n
                                                          : uint64_t(y) * src->rowBytes + x;
            src->Base()[format == Pixels::kChunky ? at + kc : at + uint64_t(kc) * k.sh * src->rowBytes] =
                fill; // channel kc constant
            // Writes channel 2 of the next pixel, so column 0 keeps its random bytes while the
            // rest of the row holds fill ^ 1, for example 130 beside a fill of 131. Taking this
            // channel for constant would lose column 0 and fail the comparison below.
            if (format == Pixels::kChunky && x + 1 < uint32_t(k.sw))
              src->Base()[at + n + 2] = uint8_t(fill ^ 1); // channel 2 one value but in column 0
          }
        for (ScaleQuality quality : {kBicubic, kBicubicSharper}) {
          PixelsPtr all = ResizeWithQuality(src, k.dw, k.dh, quality, true);
          ASSERT_TRUE(all);
          for (int32_t c = 0; c < n; ++c) {
            // The zeros are placeholders; the loop below overwrites them with channel c. The copy
            // has one planar channel whatever the layout of src, so nothing from the other
            // channels can reach its result.
            PixelsPtr alone = ResizeFilled(k.sw, k.sh, 1, Pixels::kPlanar, [](uint32_t, uint32_t, int32_t) -> uint8_t {
              return 0;
            });
            for (uint32_t y = 0; y < uint32_t(k.sh); ++y)
              for (uint32_t x = 0; x < uint32_t(k.sw); ++x)
                alone->Base()[uint64_t(y) * alone->rowBytes + x] = At(*src, x, y, c);
            PixelsPtr one = ResizeWithQuality(alone, k.dw, k.dh, quality, true);
            ASSERT_TRUE(one);
            for (uint32_t y = 0; y < uint32_t(k.dh); ++y)
              for (uint32_t x = 0; x < uint32_t(k.dw); ++x)
                ASSERT_EQ(At(*all, x, y, c), At(*one, x, y, 0))
                    << k.sw << "x" << k.sh << "->" << k.dw << "x" << k.dh << " fill " << int(fill) << " q"
                    << quality << " channel " << c << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

// One row of two pixels: 3 bytes are read and 4 written for each. The two zeros at the end of the
// source are row padding and must not turn up in the result.
TEST(Resize, InterleaveChunky3to4PutsOpaqueAlphaFirst) {
  const uint8_t src[8] = {1, 2, 3, 4, 5, 6, 0, 0};
  uint8_t dst[8] = {};
  InterleaveChunky3to4(src, dst, 1, 2, 8, 8);
  const uint8_t want[8] = {255, 1, 2, 3, 255, 4, 5, 6};
  EXPECT_EQ(0, std::memcmp(dst, want, 8));
}

namespace {

// Lists the samples channel by channel and row by row, leaving out the padding, so two pictures
// can be compared whatever their layout or row length.
std::vector<uint8_t> SamplesOf(const Pixels& p) {
  std::vector<uint8_t> out;
  for (int32_t c = 0; c < p.channels; ++c)
    for (uint32_t y = 0; y < p.height; ++y)
      for (uint32_t x = 0; x < p.width; ++x)
        out.push_back(At(p, x, y, c));
  return out;
}

} // namespace

// Pictures of one size resized to one size share their two tables: a grid
// of thumbnails redrawn at a new size makes the tables once, not once a
// cell. What a reused table resizes matches what a fresh one does.
TEST(Resize, TablesAreMadeOncePerSizeAndResizeAsFreshOnes) {
  std::mt19937 random(11);
  std::vector<PixelsPtr> sources;
  for (int i = 0; i < 3; ++i) {
    PixelsPtr p = Pixels::Make(160, 120, false, kRGB, Pixels::kChunky, false, -1, true);
    for (uint64_t k = 0; k < p->ByteCount(); ++k)
      p->Base()[k] = uint8_t(random());
    sources.push_back(p);
  }
  // Each resize on a thread of its own, whose tables are all fresh.
  const auto fresh = [](const PixelsPtr& source, long w, long h) {
    std::vector<uint8_t> samples;
    uint64_t made = 0;
    std::thread([&] {
      if (PixelsPtr r = ResizeThumbImageVQ(source, w, h, 2, false))
        samples = SamplesOf(*r);
      made = ResizeTablesMadeOnThisThread();
    }).join();
    EXPECT_EQ(made, 2u);
    return samples;
  };
  struct Step {
    long w, h;
    uint64_t tablesMade; // for the first source at this size
  };
  // A size series down and back again, as a window resize gives, on a
  // thread that has made no tables before.
  std::thread([&] {
    // Tables are reused per axis: 78 x 59 keeps the one for the height from 79 x 59 and makes just
    // the one for the width. Coming back to 80 x 60 makes none, so the tables of earlier sizes
    // must have been kept.
    for (const Step step : {Step{80, 60, 2}, Step{79, 59, 2}, Step{78, 59, 1}, Step{80, 60, 0}}) {
      for (size_t i = 0; i < sources.size(); ++i) {
        // The counter runs on over the life of the thread, so each resize is judged by the
        // difference. The calls to fresh count on their own threads and leave this one unchanged.
        const uint64_t before = ResizeTablesMadeOnThisThread();
        PixelsPtr r = ResizeThumbImageVQ(sources[i], step.w, step.h, 2, false);
        ASSERT_TRUE(r);
        EXPECT_EQ(ResizeTablesMadeOnThisThread() - before, i == 0 ? step.tablesMade : 0u)
            << step.w << "x" << step.h << " source " << i;
        EXPECT_EQ(SamplesOf(*r), fresh(sources[i], step.w, step.h)) << step.w << "x" << step.h << " source " << i;
      }
    }
  }).join();
}
