// ScaledDecodeTests.cpp - decodes at 1/2 and 1/4 scale: each sample is the mean of the full decode's samples it
// covers, on every road (streaming, buffered, progressive) and sampling, and nothing is written outside the rows.
#include "JpegTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace jpegtest;

namespace {

constexpr int kScaledDecodePadding = 13;  // bytes after each row, which a decode must leave alone
constexpr uint8_t kScaledDecodeCanary = 0x5A;

struct ScaledDecodeDecoded {
  DexJPEGResult result = 1;
  int width = 0, height = 0, channels = 0;
  std::vector<uint8_t> pixels;  // rows of width * channels + kPadding bytes

  int RowStride() const { return width * channels + kScaledDecodePadding; }
  int At(int x, int y, int c) const { return pixels[size_t(y) * RowStride() + size_t(x) * channels + c]; }
};

// Decodes at 1 / scale into interleaved `space`, `channels` bytes a pixel.
ScaledDecodeDecoded DecodeScaled(const std::vector<uint8_t>& jpeg, int scale, DexJPEGColorSpace space, int channels) {
  DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
  MemorySource source{jpeg.data(), jpeg.size()};
  DexJPEGDecoder* decoder = nullptr;
  ScaledDecodeDecoded out;
  out.channels = channels;
  const DexJPEGDecodeOptions options{uint8_t(scale), uint8_t(scale)};
  out.result = DexJPEGDecoderCreate(source.Reader(), options, 0, nullptr, &decoder);
  if (out.result != 0) return out;
  DexJPEGHeader header{};
  out.result = DexJPEGDecoderReadHeader(decoder, nullptr, &header);
  if (out.result == 0) {
    out.width = header.width;
    out.height = header.height;
    out.pixels.assign(size_t(out.RowStride()) * out.height, kScaledDecodeCanary);
    DexJPEGImageContent content{};
    for (int i = 0; i < channels; ++i) content.channels[i] = out.pixels.data() + i;
    content.pixelStride = channels;
    content.rowStride = out.RowStride();
    content.channelCount = uint8_t(channels);
    out.result = DexJPEGDecoderReadContent(decoder, space, content);
  }
  DexJPEGDecoderRelease(decoder);
  return out;
}

bool ScaledDecodePaddingIntact(const ScaledDecodeDecoded& d) {
  for (int y = 0; y < d.height; ++y) {
    for (int i = d.width * d.channels; i < d.RowStride(); ++i) {
      if (d.pixels[size_t(y) * d.RowStride() + i] != kScaledDecodeCanary) return false;
    }
  }
  return true;
}

struct ScaledDecodeLayout {
  const char* name;
  int components, h, v;
  bool progressive;
  bool oneScanPerComponent;  // the buffered road
  int restartMCUs;
};

const ScaledDecodeLayout kScaledDecodeLayouts[] = {
    {"grey", 1, 1, 1, false, false, 0},        {"h1v1", 3, 1, 1, false, false, 0},
    {"h2v1", 3, 2, 1, false, false, 0},        {"h1v2", 3, 1, 2, false, false, 0},
    {"h2v2", 3, 2, 2, false, false, 0},        {"cmyk", 4, 1, 1, false, false, 0},
    {"h2v2-restart", 3, 2, 2, false, false, 3}, {"h2v2-buffered", 3, 2, 2, false, true, 0},
    {"h2v2-progressive", 3, 2, 2, true, false, 0}, {"grey-progressive", 1, 1, 1, true, false, 0},
    {"h2v1-buffered", 3, 2, 1, false, true, 0}, {"h1v2-progressive", 3, 1, 2, true, false, 0},
    {"h4v2", 3, 4, 2, false, false, 0},
};

class ScaledDecode : public ::testing::TestWithParam<ScaledDecodeLayout> {};

// In native samples (no colour conversion), every channel of a scaled pixel
// is the mean of the full decode over the scale x scale pixels it stands for,
// sub-sampled channels too: their colour keeps the output's resolution. Only
// squares wholly inside the image count; the decoder's samples beyond the
// edge are not in the full image.
TEST_P(ScaledDecode, SamplesAreMeansOfTheFullDecode) {
  const ScaledDecodeLayout& layout = GetParam();
  for (const auto& [width, height] : {std::pair{96, 64}, std::pair{101, 67}}) {
    EncodeSpec spec;
    spec.width = width;
    spec.height = height;
    spec.components = layout.components;
    spec.hSampling = layout.h;
    spec.vSampling = layout.v;
    spec.progressive = layout.progressive;
    spec.oneScanPerComponent = layout.oneScanPerComponent;
    spec.restartMCUs = layout.restartMCUs;
    const int channels = layout.components;
    const std::vector<uint8_t> jpeg = Encode(spec, MakeImage(width, height, channels == 4 ? 4 : channels, 7));
    const ScaledDecodeDecoded full = DecodeScaled(jpeg, 1, DexJPEGColorSpaceNative, channels);
    ASSERT_EQ(full.result, 0);
    for (int scale : {2, 4}) {
      SCOPED_TRACE(std::string(layout.name) + " " + std::to_string(width) + "x" + std::to_string(height) + " 1/" +
                   std::to_string(scale));
      const ScaledDecodeDecoded scaled = DecodeScaled(jpeg, scale, DexJPEGColorSpaceNative, channels);
      ASSERT_EQ(scaled.result, 0);
      EXPECT_EQ(scaled.width, (width + scale - 1) / scale);
      EXPECT_EQ(scaled.height, (height + scale - 1) / scale);
      EXPECT_TRUE(ScaledDecodePaddingIntact(scaled));
      int worst = 0;
      double total = 0;
      int compared = 0;
      int worstChannel = -1;
      for (int c = 0; c < channels; ++c) {
        const int across = scale, down = scale;
        for (int y = 0; y < scaled.height; ++y) {
          const int y0 = y * down;
          if (y0 + down > height) continue;
          for (int x = 0; x < scaled.width; ++x) {
            const int x0 = x * across;
            if (x0 + across > width) continue;
            int sum = 0;
            for (int j = 0; j < down; ++j) {
              for (int i = 0; i < across; ++i) sum += full.At(x0 + i, y0 + j, c);
            }
            const double mean = double(sum) / (across * down);
            const double difference = std::fabs(scaled.At(x, y, c) - mean);
            if (int(std::lround(difference)) > worst) {
              worst = int(std::lround(difference));
              worstChannel = c;
            }
            total += difference;
            ++compared;
          }
        }
      }
      ASSERT_GT(compared, 0);
      EXPECT_LE(worst, 2) << "in channel " << worstChannel;
      EXPECT_LT(total / compared, 0.35);  // 0.25 is the rounding to whole levels alone
    }
  }
}

// Converted output takes the same scaled samples: RGB from a scaled decode
// matches RGB from the full decode averaged, within colour rounding, in every
// channel and for every sub-sampling.
TEST(ScaledDecodeColour, ConvertedOutputFollowsTheSamples) {
  const struct {
    int h, v;
  } kSamplings[] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
  for (const auto& sampling : kSamplings) {
    EncodeSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.hSampling = sampling.h;
    spec.vSampling = sampling.v;
    const std::vector<uint8_t> jpeg = Encode(spec, MakeImage(64, 48, 3, 3));
    const ScaledDecodeDecoded full = DecodeScaled(jpeg, 1, DexJPEGColorSpaceRGB, 3);
    ASSERT_EQ(full.result, 0);
    for (int scale : {2, 4}) {
      SCOPED_TRACE("h" + std::to_string(sampling.h) + "v" + std::to_string(sampling.v) + " 1/" +
                   std::to_string(scale));
      const ScaledDecodeDecoded scaled = DecodeScaled(jpeg, scale, DexJPEGColorSpaceXRGB, 4);
      ASSERT_EQ(scaled.result, 0);
      ASSERT_EQ(scaled.width, 64 / scale);
      ASSERT_EQ(scaled.height, 48 / scale);
      EXPECT_TRUE(ScaledDecodePaddingIntact(scaled));
      int worst = 0;
      double total = 0;
      for (int y = 0; y < scaled.height; ++y) {
        for (int x = 0; x < scaled.width; ++x) {
          for (int c = 0; c < 3; ++c) {
            int sum = 0;
            for (int j = 0; j < scale; ++j) {
              for (int i = 0; i < scale; ++i) sum += full.At(scale * x + i, scale * y + j, c);
            }
            const double mean = double(sum) / (scale * scale);
            const double difference = std::fabs(scaled.At(x, y, c + 1) - mean);
            worst = std::max(worst, int(std::lround(difference)));
            total += difference;
          }
        }
      }
      // Where a square straddles a clipped level, the mean of clipped pixels
      // and the clipped mean part by a few levels; elsewhere only rounding.
      EXPECT_LE(worst, 12);
      EXPECT_LT(total / (3 * scaled.width * scaled.height), 0.6);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ScaledDecode, ::testing::ValuesIn(kScaledDecodeLayouts),
                         [](const ::testing::TestParamInfo<ScaledDecodeLayout>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

// Options other than {1, 1}, {2, 2} and {4, 4} keep their meaning: one pixel
// per block, the block grid padded to whole MCUs.
TEST(ScaledDecodeOptions, OtherScalesGiveTheBlockGrid) {
  EncodeSpec spec;
  spec.width = 101;
  spec.height = 67;
  const std::vector<uint8_t> jpeg = Encode(spec, MakeImage(101, 67, 3, 5));
  for (int scale : {8, 3}) {
    const ScaledDecodeDecoded grid = DecodeScaled(jpeg, scale, DexJPEGColorSpaceRGB, 3);
    ASSERT_EQ(grid.result, 0);
    EXPECT_EQ(grid.width, 14);   // seven 16-pixel MCUs
    EXPECT_EQ(grid.height, 10);  // five
  }
}

// One pixel per block passes over the AC codes, several at a time where it
// can: every block's DC must still come out as the reference's, at qualities
// that give mostly ends of block (5), long codes and long runs (100), and
// files with the tables cjpeg optimises for them. Frames of 1024 blocks and
// more pass over them through windows, whose last code's extra bits may lie
// past the window: the large cases, with the standard tables and with
// tables made for the image.
TEST(ScaledDecodeOptions, BlockGridLumaIsTheReferencesDCAtEveryQuality) {
  const struct {
    const char* name;
    int components, h, v, quality, width, height;
    bool optimize;
  } kCases[] = {{"grey q5", 1, 1, 1, 5, 203, 77, false},
                {"grey q100", 1, 1, 1, 100, 203, 77, false},
                {"h1v1 q50", 3, 1, 1, 50, 203, 77, false},
                {"h2v2 q75", 3, 2, 2, 75, 203, 77, false},
                {"h2v1 q100", 3, 2, 1, 100, 203, 77, false},
                {"h2v2 q20", 3, 2, 2, 20, 203, 77, false},
                {"large grey q100", 1, 1, 1, 100, 331, 257, false},
                {"large h2v2 q95", 3, 2, 2, 95, 331, 257, false},
                {"large h2v2 q100 optimised", 3, 2, 2, 100, 331, 257, true},
                {"large h1v1 q60 optimised", 3, 1, 1, 60, 331, 257, true}};
  for (const auto& c : kCases) {
    EncodeSpec spec;
    spec.width = c.width;
    spec.height = c.height;
    spec.components = c.components;
    spec.hSampling = c.h;
    spec.vSampling = c.v;
    spec.quality = c.quality;
    spec.optimizeTables = c.optimize;
    const std::vector<uint8_t> jpeg = Encode(spec, MakeImage(c.width, c.height, c.components, uint32_t(c.quality)));
    DexJPEGResult result = 1;
    const Image grid = Decode(jpeg, DexJPEGColorSpaceNative, c.components, true, &result);
    ASSERT_EQ(result, 0) << c.name;
    EXPECT_EQ(MaxDifference(grid, ReferenceDecode(jpeg, 8, true, true), 1), 0) << c.name;
  }
  for (const char* file : {"cjpeg-420-optimized.jpg", "cjpeg-444.jpg", "ffmpeg-422.jpg"}) {
    const std::vector<uint8_t> jpeg = ReadFile(std::string("tests/data/") + file);
    const Image reference = ReferenceDecode(jpeg, 8, true, true);
    DexJPEGResult result = 1;
    const Image grid = Decode(jpeg, DexJPEGColorSpaceNative, reference.channels, true, &result);
    ASSERT_EQ(result, 0) << file;
    EXPECT_EQ(MaxDifference(grid, reference, 1), 0) << file;
  }
}

}  // namespace
