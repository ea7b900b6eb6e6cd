// DecodeCompareTests.cpp - our decodes against the reference library's, across sampling, layouts and roads.
#include "JpegTestSupport.h"

#include <gtest/gtest.h>

using namespace jpegtest;

namespace {

struct CompareCase {
  const char* name;
  EncodeSpec spec;
};

const CompareCase kCases[] = {
    {"420", {67, 45, 3, 2, 2, 90}},
    {"422", {70, 33, 3, 2, 1, 85}},
    {"440", {50, 41, 3, 1, 2, 75}},
    {"444q98", {40, 24, 3, 1, 1, 98}},
    {"grey", {77, 19, 1, 1, 1, 90}},
    {"cmyk", {35, 26, 4, 1, 1, 92}},
    {"ycck", {35, 26, 4, 2, 2, 88, 0, false, true}},
    {"restart420", {100, 75, 3, 2, 2, 80, 3}},
    {"wide420", {1700, 18, 3, 2, 2, 90}},
    {"scans444", {45, 30, 3, 1, 1, 90, 0, true}},
    {"scans420", {61, 37, 3, 2, 2, 90, 2, true}},
    {"h3", {50, 20, 3, 3, 1, 90}},
    {"h4v2", {70, 70, 3, 4, 2, 90}},
    // Frames of 1024 blocks and more with tables made for the image take
    // their AC codes two at a time through entries built for them: at q100
    // many values are too large for those and go one by one.
    {"optimised420", {331, 257, 3, 2, 2, 92, 0, false, false, false, false, true}},
    {"optimised444q100restart", {331, 257, 3, 1, 1, 100, 7, false, false, false, false, true}},
};

class DecodeCompare : public ::testing::TestWithParam<CompareCase> {};

// Full size is held to the reference's accurate transform: its fast one errs
// by up to 5 levels at these qualities, ours by at most 1.
TEST_P(DecodeCompare, MatchesReferenceAtFullSize) {
  const EncodeSpec& spec = GetParam().spec;
  const auto jpeg = Encode(spec, MakeImage(spec.width, spec.height, spec.components));
  ASSERT_FALSE(jpeg.empty());
  const DexJPEGColorSpace space = spec.components == 1 ? DexJPEGColorSpaceGray
                                  : spec.components == 4 ? DexJPEGColorSpaceCMYK
                                                         : DexJPEGColorSpaceRGB;
  DexJPEGResult result = 1;
  const Image ours = Decode(jpeg, space, spec.components, false, &result);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(ours.width, spec.width);
  EXPECT_EQ(ours.height, spec.height);
  EXPECT_LE(MaxDifference(ours, ReferenceDecode(jpeg, 1)), 2);
}

// One pixel per block is each block's DC value. Where the reference library
// works chroma sampled 2x2 at a finer scale (both luma factors even), only
// luma is comparable.
TEST_P(DecodeCompare, MatchesReferenceAtOneEighth) {
  const EncodeSpec& spec = GetParam().spec;
  const auto jpeg = Encode(spec, MakeImage(spec.width, spec.height, spec.components));
  ASSERT_FALSE(jpeg.empty());
  DexJPEGResult result = 1;
  const Image ours = Decode(jpeg, DexJPEGColorSpaceNative, spec.components, true, &result);
  ASSERT_EQ(result, 0);
  const int h = spec.components == 1 ? 1 : spec.hSampling, v = spec.components == 1 ? 1 : spec.vSampling;
  EXPECT_EQ(ours.width, ((spec.width + 8 * h - 1) / (8 * h)) * h);
  EXPECT_EQ(ours.height, ((spec.height + 8 * v - 1) / (8 * v)) * v);
  const bool chromaComparable = h % 2 != 0 || v % 2 != 0;
  EXPECT_LE(MaxDifference(ours, ReferenceDecode(jpeg, 8, true, true), chromaComparable ? 4 : 1), 2);
}

// A half and a quarter against the reference library's reduced decodes. It
// works chroma sampled 2x2 at the output's resolution too, so there every
// channel is comparable; chroma sampled 2x1, 1x2 or 3x1 it repeats at a
// coarser resolution than ours, so there only luma is.
TEST_P(DecodeCompare, MatchesReferenceAtHalfAndQuarter) {
  const EncodeSpec& spec = GetParam().spec;
  const auto jpeg = Encode(spec, MakeImage(spec.width, spec.height, spec.components));
  ASSERT_FALSE(jpeg.empty());
  const bool chromaComparable = spec.components == 1 || (spec.hSampling == spec.vSampling && spec.hSampling <= 2);
  for (int scale : {2, 4}) {
    SCOPED_TRACE(scale);
    DexJPEGResult result = 1;
    const Image ours = DecodeAtScale(jpeg, DexJPEGColorSpaceNative, spec.components, scale, &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(ours.width, (spec.width + scale - 1) / scale);
    EXPECT_EQ(ours.height, (spec.height + scale - 1) / scale);
    EXPECT_LE(MaxDifference(ours, ReferenceDecode(jpeg, scale, true, true), chromaComparable ? 4 : 1), 4);
  }
}

INSTANTIATE_TEST_SUITE_P(Sampling, DecodeCompare, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
