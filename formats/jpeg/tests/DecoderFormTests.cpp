// DecoderFormTests.cpp - the decoder's plain, SSE2 and AVX2 forms give identical samples and write only inside the rows.
#include "JpegTestSupport.h"
#include "formats/jpeg/source/JPEGColor.h"
#include "formats/jpeg/source/JPEGIDCT.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace jpegtest;
using DexJPEG::Impl::DecoderForm;

namespace {

// The plain form is in the list as well, so it is also decoded a second time and compared with its
// own first result.
constexpr DecoderForm kForms[] = {DecoderForm::kPlain, DecoderForm::kSSE2, DecoderForm::kAVX2};

// Puts the best form back when a test ends, whatever it set.
class DecoderForms : public ::testing::Test {
 protected:
  // The form is a setting that outlasts the call that made it, and TearDown runs after a failed
  // ASSERT too, so later tests do not inherit a slower form.
  void TearDown() override { DexJPEG::Impl::SetDecoderForm(DexJPEG::Impl::BestDecoderForm()); }
};

// An odd number, so successive rows start at changing alignments: a 67-pixel RGB row takes 201 +
// 19 = 220 bytes.
constexpr int kPadding = 19;  // bytes after each row, which a decode must leave alone
constexpr uint8_t kCanary = 0xA5;

struct Decoded {
  // Starts at a nonzero code so that a result nobody set does not read as success.
  DexJPEGResult result = 1;
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // rows of width * channels + kPadding bytes
};

// Decodes at 1 / scale with the form in force into interleaved `channels`
// per pixel.
Decoded DecodePadded(const std::vector<uint8_t>& jpeg, DexJPEGColorSpace space, int channels, int scale) {
  // The header is read first because the buffer is sized from the reduced dimensions it reports.
  // Later steps run only while the result is 0, and a failure leaves the size at 0 and the pixels
  // empty. The form is chosen by the caller beforehand through SetDecoderForm.
  DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
  MemorySource source{jpeg.data(), jpeg.size()};
  const DexJPEGDecodeOptions options{uint8_t(scale), uint8_t(scale)};
  DexJPEGDecoder* decoder = nullptr;
  Decoded out;
  out.result = DexJPEGDecoderCreate(source.Reader(), options, 0, nullptr, &decoder);
  if (out.result != 0) return out;
  DexJPEGHeader header{};
  out.result = DexJPEGDecoderReadHeader(decoder, nullptr, &header);
  if (out.result == 0) {
    out.width = header.width;
    out.height = header.height;
    const int rowStride = out.width * channels + kPadding;
    // The last row has its padding as well, so a write of up to 19 bytes past the end of the
    // picture stays inside the vector and can be detected.
    out.pixels.assign(size_t(rowStride) * out.height, kCanary);
    DexJPEGImageContent content{};
    for (int i = 0; i < channels; ++i) content.channels[i] = out.pixels.data() + i;
    content.pixelStride = channels;
    content.rowStride = rowStride;
    content.channelCount = uint8_t(channels);
    out.result = DexJPEGDecoderReadContent(decoder, space, content);
  }
  DexJPEGDecoderRelease(decoder);
  return out;
}

bool PaddingIntact(const Decoded& d, int channels) {
  // Has to be the same sum as in DecodePadded. A decode that failed has height 0 and counts as
  // intact here, so callers check the result separately.
  const int rowStride = d.width * channels + kPadding;
  for (int y = 0; y < d.height; ++y) {
    for (int i = d.width * channels; i < rowStride; ++i) {
      if (d.pixels[size_t(y) * rowStride + i] != kCanary) return false;
    }
  }
  return true;
}

struct Layout {
  const char* name;
  // h and v are the sampling factors of the encoded file. The number of components also sets the
  // output channels and the colour space in the test.
  int components, h, v;
  bool ycck;
  bool progressive;
};

const Layout kLayouts[] = {
    {"grey", 1, 1, 1, false, false},      {"h1v1", 3, 1, 1, false, false},
    {"h2v1", 3, 2, 1, false, false},      {"h1v2", 3, 1, 2, false, false},
    {"h2v2", 3, 2, 2, false, false},      {"cmyk", 4, 1, 1, false, false},
    {"ycck", 4, 2, 2, true, false},       {"h2v2_progressive", 3, 2, 2, false, true},
};

class DecoderFormLayouts : public ::testing::TestWithParam<Layout> {
 protected:
  void TearDown() override { DexJPEG::Impl::SetDecoderForm(DexJPEG::Impl::BestDecoderForm()); }
};

// Every size from 1x1 to 67x19, at every scale, through every form: the
// samples are identical and the bytes after each row are never written.
TEST_P(DecoderFormLayouts, IdenticalSamplesAtEverySize) {
  {
    const Layout& layout = GetParam();
    const int channels = layout.components;
    const DexJPEGColorSpace space = channels == 1 ? DexJPEGColorSpaceGray
                                    : channels == 4 ? DexJPEGColorSpaceCMYK
                                                    : DexJPEGColorSpaceRGB;
    // Stops the sweep after a few failures. It is tested only between sizes, so the size that
    // fails is still run at the remaining scales and forms.
    int failures = 0;
    for (int height = 1; height <= 19 && failures < 3; ++height) {
      for (int width = 1; width <= 67 && failures < 3; ++width) {
        EncodeSpec spec;
        spec.width = width;
        spec.height = height;
        spec.components = layout.components;
        spec.hSampling = layout.h;
        spec.vSampling = layout.v;
        // Spreads the quality over 40 to 99, so the sizes also vary in how many coefficients
        // survive; 1x1 gets 40 + 10 = 50.
        spec.quality = 40 + (width * 7 + height * 3) % 60;
        spec.ycck = layout.ycck;
        spec.progressive = layout.progressive;
        // Heights stay below 31, so width * 31 + height is a different seed for each size, and the
        // same one on every run.
        const std::vector<uint8_t> jpeg = Encode(spec, MakeImage(width, height, channels, uint32_t(width * 31 + height)));
        ASSERT_FALSE(jpeg.empty());
        for (int scale : {1, 2, 4, 8}) {
          // At 1/8 the samples are asked for without colour conversion; the other scales go
          // through the converter for the layout's space.
          const DexJPEGColorSpace as = scale == 8 ? DexJPEGColorSpaceNative : space;
          const std::string at = scale == 1 ? "" : " 1/" + std::to_string(scale);
          // The plain decode is the standard for its scale and must come first: the loop below
          // changes the form, and it would otherwise carry over from the previous scale.
          DexJPEG::Impl::SetDecoderForm(DecoderForm::kPlain);
          const Decoded plain = DecodePadded(jpeg, as, channels, scale);
          ASSERT_EQ(plain.result, 0) << layout.name << " " << width << "x" << height;
          for (DecoderForm form : kForms) {
            DexJPEG::Impl::SetDecoderForm(form);
            const Decoded other = DecodePadded(jpeg, as, channels, scale);
            const bool same = other.result == 0 && other.pixels == plain.pixels;
            const bool intact = PaddingIntact(other, channels);
            if (!same || !intact) ++failures;
            EXPECT_TRUE(same) << layout.name << " " << width << "x" << height << at
                              << " form " << int(form);
            EXPECT_TRUE(intact) << layout.name << " " << width << "x" << height << at
                                << " form " << int(form) << " wrote past a row";
          }
        }
      }
    }
  }
}

// The layout's name becomes part of the test name, which may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, DecoderFormLayouts, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// The files of other encoders, in every colour space they can be put out in.
TEST_F(DecoderForms, IdenticalSamplesOnTheTestFiles) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator("tests/data")) {
    if (entry.path().extension() != ".jpg") continue;
    ++files;
    const std::vector<uint8_t> jpeg = ReadFile(entry.path().string());
    const struct {
      DexJPEGColorSpace space;
      // Default is given four channels because the file decides its space, and a CMYK file needs
      // all four.
      int channels;
    } kSpaces[] = {{DexJPEGColorSpaceDefault, 4}, {DexJPEGColorSpaceRGB, 3}, {DexJPEGColorSpaceXRGB, 4}};
    for (const auto& out : kSpaces) {
      DexJPEG::Impl::SetDecoderForm(DecoderForm::kPlain);
      const Decoded plain = DecodePadded(jpeg, out.space, out.channels, 1);
      for (DecoderForm form : kForms) {
        DexJPEG::Impl::SetDecoderForm(form);
        const Decoded other = DecodePadded(jpeg, out.space, out.channels, 1);
        // The codes are compared rather than required to be 0: a file that cannot be put out in a
        // space must be refused alike by every form.
        EXPECT_EQ(other.result, plain.result) << entry.path();
        EXPECT_TRUE(other.pixels == plain.pixels) << entry.path() << " space " << int(out.space) << " form "
                                                  << int(form);
      }
    }
  }
  // A directory without JPEG files would otherwise let the test pass with nothing compared.
  EXPECT_GT(files, 0);
}

// YCCK to CMYK over the corners and a grid of the whole sample range: every
// form gives what the plain form's tables give, into interleaved and planar
// rows alike.
TEST_F(DecoderForms, YCCKToCMYKRowsMatchThePlainFormOverTheSampleRange) {
  std::vector<int16_t> levels;
  for (int v = -1024; v < 1024; v += 37) levels.push_back(int16_t(v));
  // Steps of 37 from -1024 end at 1011, so the upper limit is added by hand. That makes 57 levels
  // and 57 * 57 * 57 = 185193 combinations.
  levels.push_back(1023);
  std::vector<int16_t> planes[4];
  for (int16_t y : levels) {
    for (int16_t cb : levels) {
      for (int16_t cr : levels) {
        planes[0].push_back(y);
        planes[1].push_back(cb);
        planes[2].push_back(cr);
        // Gives the fourth channel values that change along the row without a fourth loop. The
        // exclusive or of two values from -1024 to 1023 stays in that range.
        planes[3].push_back(int16_t(cr ^ y));
      }
    }
  }
  // An odd count, so every form's last pixels go one at a time.
  const uint32_t count = uint32_t(planes[0].size()) | 1u;
  for (auto& plane : planes) plane.resize(count, -1024);
  // Taken after the resize, which may move the vectors' storage.
  const int16_t* const src[4] = {planes[0].data(), planes[1].data(), planes[2].data(), planes[3].data()};

  auto convert = [&](DecoderForm form, bool planar) {
    // Must come before SelectConverter, whose choice of row function depends on the form in force.
    DexJPEG::Impl::SetDecoderForm(form);
    const auto row = DexJPEG::Impl::SelectConverter(4, DexJPEGColorSpaceCMYK, false, DexJPEG::Impl::OutputDriver::Chunk);
    std::vector<uint8_t> out(size_t(count) * 4, kCanary);
    uint8_t* dst[4];
    // Planar channels start `count` bytes apart and step by 1; interleaved ones start one byte
    // apart and step by 4. Both fill the same count * 4 bytes.
    for (int i = 0; i < 4; ++i) dst[i] = planar ? out.data() + size_t(i) * count : out.data() + i;
    row(src, count, dst, planar ? 1 : 4, 0);
    return out;
  };
  for (bool planar : {false, true}) {
    const std::vector<uint8_t> plain = convert(DecoderForm::kPlain, planar);
    // The first pixel has Y, Cb and Cr all at -1024. Checking one known value keeps the test from
    // passing when all forms agree on an output that was not converted.
    EXPECT_EQ(plain[0], 255) << "a red sum below 0 clamps to 0, cyan 255";
    for (DecoderForm form : kForms) {
      EXPECT_TRUE(convert(form, planar) == plain) << "form " << int(form) << (planar ? " planar" : " interleaved");
    }
  }
}

}  // namespace
