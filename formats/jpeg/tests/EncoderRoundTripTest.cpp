// EncoderRoundTripTest.cpp - encoded streams decode in the reference library and in ours, close to the source.
#include "EncoderTestSupport.h"

#include "formats/jpeg/source/JPEGEncoderDCT.h"

#include <string>

using namespace enctest;

namespace {

struct RoundTripCase {
  const char* name;
  int width, height, channels;
  int quality, frameMode, entropyMode;
};

// The reference library's encode of the same image with a level's tables and
// sampling, decoded by the reference library.
double ReferenceError(const std::vector<uint8_t>& pixels, int width, int height, int channels, int level) {
  using namespace DexJPEG::Impl;
  ReferenceSpec spec;
  spec.tables[0] = kQualityLuminance[level];
  spec.tables[1] = kQualityChrominance[level];
  for (int c = 1; c < channels; ++c) spec.tq[c] = 1;
  if (channels > 1 && QualitySubsampled(level)) spec.h[0] = spec.v[0] = spec.h[3] = spec.v[3] = 2;
  return MeanDifference(TurboDecode(TurboEncode(pixels, width, height, channels, spec)), pixels);
}

// Levels 3 (4:2:0) and 10 (4:4:4) over every frame kind and Huffman choice,
// in sizes that leave partial MCUs on both edges.
const RoundTripCase kEncoderRoundTripCases[] = {
    {"rgb_l3_baseline_sampled", 67, 45, 3, 3, 1, 0},
    {"rgb_l3_baseline_exact", 67, 45, 3, 3, 0, 2},
    {"rgb_l3_baseline_prebuilt", 67, 45, 3, 3, 1, 3},
    {"rgb_l10_extended_sampled", 70, 33, 3, 10, 2, 0},
    {"rgb_l10_extended_exact", 70, 33, 3, 10, 2, 2},
    {"rgb_l10_extended_prebuilt", 70, 33, 3, 10, 2, 3},
    {"rgb_l3_progressive", 61, 37, 3, 3, 3, 0},
    {"rgb_l10_progressive", 61, 37, 3, 10, 3, 2},
    {"rgb_l12_progressive_prebuilt_asked", 40, 24, 3, 12, 3, 3},
    {"grey_l8_baseline", 77, 19, 1, 8, 1, 0},
    {"grey_l8_progressive", 77, 19, 1, 8, 3, 0},
    {"grey_l12_extended_exact", 33, 9, 1, 12, 2, 2},
    {"cmyk_l0_baseline", 35, 26, 4, 0, 1, 0},
    {"cmyk_l9_extended_exact", 35, 26, 4, 9, 2, 2},
    {"cmyk_l5_progressive", 35, 26, 4, 5, 3, 0},
    {"rgb_one_pixel", 1, 1, 3, 8, 1, 0},
    {"rgb_wide_strip", 1000, 3, 3, 6, 1, 0},
    // Coded data of about 100 KB: the 64 KB output buffer fills in mid-row.
    {"rgb_l12_past_output_buffer", 411, 201, 3, 12, 1, 3},
    {"rgb_unknown_frame_mode", 20, 20, 3, 7, 9, 7},
};

class EncoderRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(EncoderRoundTrip, DecodesCloseToSourceInReferenceAndOurDecoder) {
  const RoundTripCase& c = GetParam();
  const auto pixels = jpegtest::MakeImage(c.width, c.height, c.channels, 7);
  const Encoded e = Encode(Options(c.quality, c.frameMode, c.entropyMode), pixels, c.width, c.height, c.channels);
  ASSERT_EQ(e.result, 0);
  EXPECT_EQ(e.closes, 1);

  const jpegtest::Image reference = TurboDecode(e.bytes);
  ASSERT_EQ(reference.width, c.width);
  ASSERT_EQ(reference.height, c.height);
  ASSERT_EQ(reference.channels, c.channels);
  // As faithful as the reference library's own encoder with the same tables.
  EXPECT_LE(MeanDifference(reference, pixels),
            1.05 * ReferenceError(pixels, c.width, c.height, c.channels, c.quality) + 0.05);

  DexJPEGResult result = 1;
  const jpegtest::Image ours = jpegtest::Decode(e.bytes, SpaceFor(c.channels), c.channels, false, &result);
  ASSERT_EQ(result, 0);
  EXPECT_LE(jpegtest::MaxDifference(ours, reference), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, EncoderRoundTrip, ::testing::ValuesIn(kEncoderRoundTripCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every quality level, as the cache writes thumbnails (extended frame, sampled
// tables): the error falls as the level rises.
TEST(EncoderRoundTripLevels, ErrorFallsWithLevel) {
  const int w = 96, h = 64;
  const auto pixels = jpegtest::MakeImage(w, h, 3, 3);
  double previous = 1e9;
  size_t previousSize = 0;
  for (int level = 0; level <= 12; ++level) {
    SCOPED_TRACE(level);
    const Encoded e = Encode(Options(level, 1, 0), pixels, w, h, 3);
    ASSERT_EQ(e.result, 0);
    const jpegtest::Image reference = TurboDecode(e.bytes);
    ASSERT_EQ(reference.width, w);
    const double error = MeanDifference(reference, pixels);
    // Levels 6 and 7 trade sub-sampling for coarser tables; compare within each group.
    if (level != 7) {
      EXPECT_LT(error, previous);
      EXPECT_GT(e.bytes.size(), previousSize);
    }
    previous = error;
    previousSize = e.bytes.size();
  }
  EXPECT_LT(previous, 1.0);
}

// Custom tables and sampling factors, including windows that take the
// general conversion path (3x1, 4x2, 1x2).
TEST(EncoderRoundTripCustom, CustomTablesAndSampling) {
  struct Sampling {
    uint8_t h[3], v[3];
  };
  const Sampling kSamplings[] = {
      {{2, 1, 1}, {1, 1, 1}}, {{1, 1, 1}, {2, 1, 1}}, {{3, 1, 1}, {1, 1, 1}},
      {{4, 2, 1}, {1, 1, 1}}, {{1, 2, 1}, {1, 1, 1}}, {{1, 1, 1}, {2, 2, 1}},
  };
  const int w = 53, h = 41;
  const auto pixels = jpegtest::MakeImage(w, h, 3, 5);
  for (const Sampling& s : kSamplings) {
    SCOPED_TRACE(testing::Message() << int(s.h[0]) << int(s.v[0]) << "-" << int(s.h[1]) << int(s.v[1]) << "-"
                                    << int(s.h[2]) << int(s.v[2]));
    for (int frameMode : {1, 3}) {
      DexJPEGEncodeOptions o = Options(101, frameMode, 0);
      for (int t = 0; t < 4; ++t)
        for (int j = 0; j < 64; ++j) o.quantTables[t][j] = uint16_t(2 + (j % 8) + (j / 8) + t);
      for (int c = 0; c < 3; ++c) {
        o.hSampling[c] = s.h[c];
        o.vSampling[c] = s.v[c];
      }
      const Encoded e = Encode(o, pixels, w, h, 3);
      ASSERT_EQ(e.result, 0);
      const jpegtest::Image reference = TurboDecode(e.bytes);
      ASSERT_EQ(reference.width, w);
      EXPECT_LE(MeanDifference(reference, pixels), 6.0);
      DexJPEGResult result = 1;
      const jpegtest::Image ours = jpegtest::Decode(e.bytes, DexJPEGColorSpaceRGB, 3, false, &result);
      ASSERT_EQ(result, 0);
      EXPECT_LE(jpegtest::MaxDifference(ours, reference), 2);
    }
  }
}

}  // namespace

namespace {

// Our encoder stores CMYK as YCCK and says so in its own colour-transform
// segment; our decoder reads that segment back and undoes the transform. A
// transform byte of 0 in the same segment means plain CMYK; an identifier it
// does not know leaves the default, YCCK.
TEST(EncoderRoundTripCMYK, OwnTransformSegmentIsReadBack) {
  const int w = 45, h = 31;
  const auto pixels = jpegtest::MakeImage(w, h, 4, 13);
  for (int frameMode : {1, 3}) {
    SCOPED_TRACE(frameMode);
    const Encoded e = Encode(Options(10, frameMode, 0), pixels, w, h, 4);
    ASSERT_EQ(e.result, 0);
    size_t app14 = 0;
    while (app14 < e.bytes.size() && !(e.bytes[app14] == 0xFF && e.bytes[app14 + 1] == 0xEE)) ++app14;
    ASSERT_LT(app14, e.bytes.size());
    ASSERT_EQ(std::string(e.bytes.begin() + long(app14) + 4, e.bytes.begin() + long(app14) + 9), "Tovik");
    ASSERT_EQ(e.bytes[app14 + 4 + 11], 1);

    DexJPEGResult result = 1;
    const jpegtest::Image ours = jpegtest::Decode(e.bytes, DexJPEGColorSpaceCMYK, 4, false, &result);
    ASSERT_EQ(result, 0);
    EXPECT_LE(jpegtest::MaxDifference(ours, TurboDecode(e.bytes)), 2);
    EXPECT_LT(MeanDifference(ours, pixels), 3.0);

    auto plain = e.bytes;
    plain[app14 + 4 + 11] = 0;
    EXPECT_GT(jpegtest::MaxDifference(jpegtest::Decode(plain, DexJPEGColorSpaceCMYK, 4, false, &result), ours), 20);
    auto unknown = plain;
    unknown[app14 + 4] = 'X';
    EXPECT_EQ(jpegtest::Decode(unknown, DexJPEGColorSpaceCMYK, 4, false, &result).pixels, ours.pixels);
  }
}

}  // namespace
