// ProgressiveDecodeTests.cpp - progressive streams against sequential ones of the same image and tables; damaged scans.
#include "EncoderTestSupport.h"
#include "JpegTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/budget/ReadBudget.h"

using namespace jpegtest;

namespace {

std::vector<uint8_t> Join(const std::vector<enctest::Segment>& segments) {
  std::vector<uint8_t> out;
  for (const enctest::Segment& s : segments) {
    out.push_back(0xFF);
    out.push_back(s.marker);
    if (s.marker == 0xD8 || s.marker == 0xD9) continue;
    const size_t length = s.payload.size() + 2;
    out.push_back(uint8_t(length >> 8));
    out.push_back(uint8_t(length));
    out.insert(out.end(), s.payload.begin(), s.payload.end());
    out.insert(out.end(), s.scanData.begin(), s.scanData.end());
  }
  return out;
}

// Index of the n-th segment with `marker`.
size_t Nth(const std::vector<enctest::Segment>& segments, uint8_t marker, int n) {
  for (size_t i = 0; i < segments.size(); ++i) {
    if (segments[i].marker == marker && n-- == 0) return i;
  }
  ADD_FAILURE() << "no segment " << int(marker);
  return 0;
}

DexJPEGColorSpace SpaceOf(int components) {
  return components == 1 ? DexJPEGColorSpaceGray : (components == 4 ? DexJPEGColorSpaceCMYK : DexJPEGColorSpaceRGB);
}

// A script that uses neither interleaved DC nor successive approximation in
// the usual order: DC one component at a time, then bands of several widths.
const std::vector<ScriptScan> kBandsScript = {
    {1, {0}, 0, 0, 0, 0},  {1, {1}, 0, 0, 0, 0},   {1, {2}, 0, 0, 0, 0},   {1, {0}, 1, 1, 0, 0},
    {1, {0}, 2, 9, 0, 0},  {1, {0}, 10, 63, 0, 0}, {1, {1}, 1, 63, 0, 0},  {1, {2}, 1, 20, 0, 0},
    {1, {2}, 21, 63, 0, 0},
};

// Deep successive approximation: DC and AC sent two bits short, then refined twice.
const std::vector<ScriptScan> kRefinementScript = {
    {3, {0, 1, 2}, 0, 0, 0, 2}, {1, {0}, 1, 63, 0, 2}, {1, {1}, 1, 63, 0, 2}, {1, {2}, 1, 63, 0, 2},
    {3, {0, 1, 2}, 0, 0, 2, 1}, {1, {0}, 1, 63, 2, 1}, {1, {1}, 1, 63, 2, 1}, {1, {2}, 1, 63, 2, 1},
    {3, {0, 1, 2}, 0, 0, 1, 0}, {1, {0}, 1, 63, 1, 0}, {1, {1}, 1, 63, 1, 0}, {1, {2}, 1, 63, 1, 0},
};

struct ProgressiveCase {
  const char* name;
  EncodeSpec spec;
};

void PrintTo(const ProgressiveCase& c, std::ostream* os) { *os << c.name; }

EncodeSpec WithScript(EncodeSpec spec, const std::vector<ScriptScan>& script) {
  spec.script = script;
  return spec;
}

EncodeSpec Progressive(EncodeSpec spec) {
  spec.progressive = true;
  return spec;
}

const ProgressiveCase kProgressiveDecodeCases[] = {
    {"420", Progressive({67, 45, 3, 2, 2, 90})},
    {"422", Progressive({70, 33, 3, 2, 1, 85})},
    {"440", Progressive({50, 41, 3, 1, 2, 75})},
    {"444q98", Progressive({40, 24, 3, 1, 1, 98})},
    {"grey", Progressive({77, 19, 1, 1, 1, 90})},
    {"cmyk", Progressive({35, 26, 4, 1, 1, 92})},
    {"ycck", Progressive({35, 26, 4, 2, 2, 88, 0, false, true})},
    {"restart420", Progressive({100, 75, 3, 2, 2, 80, 3})},
    {"restartEveryBlock", Progressive({45, 29, 3, 1, 1, 90, 1})},
    {"wide420", Progressive({1700, 18, 3, 2, 2, 90})},
    {"h4v2", Progressive({70, 70, 3, 4, 2, 90})},
    {"bands420", WithScript({61, 37, 3, 2, 2, 90}, kBandsScript)},
    {"refinement422", WithScript({53, 41, 3, 2, 1, 95}, kRefinementScript)},
    {"refinementRestart", WithScript({53, 41, 3, 2, 2, 95, 2}, kRefinementScript)},
};

class ProgressiveDecode : public ::testing::TestWithParam<ProgressiveCase> {};

// The same coefficients reach the output either way; only the transform form
// (the streaming road picks sparse ones) and rounding may differ.
TEST_P(ProgressiveDecode, MatchesTheSequentialFileOfTheSameImage) {
  const EncodeSpec& spec = GetParam().spec;
  const auto pixels = MakeImage(spec.width, spec.height, spec.components, 3);
  EncodeSpec sequentialSpec = spec;
  sequentialSpec.progressive = false;
  sequentialSpec.script.clear();
  const auto progressive = Encode(spec, pixels);
  const auto sequential = Encode(sequentialSpec, pixels);
  ASSERT_FALSE(progressive.empty());
  const uint8_t sof2[2] = {0xFF, 0xC2};
  ASSERT_NE(std::search(progressive.begin(), progressive.end(), sof2, sof2 + 2), progressive.end());

  DexJPEGResult result = 1;
  const DexJPEGColorSpace space = SpaceOf(spec.components);
  const Image ours = Decode(progressive, space, spec.components, false, &result);
  ASSERT_EQ(result, 0);
  const Image reference = Decode(sequential, space, spec.components, false, &result);
  ASSERT_EQ(result, 0);
  ASSERT_EQ(ours.width, spec.width);
  ASSERT_EQ(ours.height, spec.height);
  EXPECT_LE(MaxDifference(ours, reference), 1);

  // One pixel per block: the DC values alone, exactly as sequential, over the
  // blocks that cover the image (scans of one component leave the padding
  // blocks of partial MCUs uncoded).
  Image oursSmall = Decode(progressive, DexJPEGColorSpaceNative, spec.components, true, &result);
  ASSERT_EQ(result, 0);
  Image referenceSmall = Decode(sequential, DexJPEGColorSpaceNative, spec.components, true, &result);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(oursSmall.width, referenceSmall.width);
  EXPECT_EQ(oursSmall.height, referenceSmall.height);
  const int across = (spec.width + 7) / 8, down = (spec.height + 7) / 8, n = spec.components;
  for (int y = 0; y < down; ++y) {
    const size_t row = size_t(y) * oursSmall.width * n;
    ASSERT_TRUE(std::equal(oursSmall.pixels.begin() + long(row), oursSmall.pixels.begin() + long(row + across * n),
                           referenceSmall.pixels.begin() + long(row)))
        << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, ProgressiveDecode, ::testing::ValuesIn(kProgressiveDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A flat picture with texture only in its last rows: every AC scan opens with
// one end-of-band run over thousands of blocks and many rows.
TEST(ProgressiveRuns, EndOfBandRunsSpanRowsAndEndAtRestarts) {
  const int w = 1024, h = 160;
  std::vector<uint8_t> pixels(size_t(w) * h, 90);
  const auto texture = MakeImage(w, 16, 1, 9);
  std::copy(texture.begin(), texture.end(), pixels.end() - long(texture.size()));
  for (int restart : {0, 700}) {
    SCOPED_TRACE(restart);
    EncodeSpec spec{w, h, 1, 1, 1, 90, restart};
    const auto sequential = Encode(spec, pixels);
    spec.progressive = true;
    const auto progressive = Encode(spec, pixels);
    DexJPEGResult result = 1;
    const Image ours = Decode(progressive, DexJPEGColorSpaceGray, 1, false, &result);
    ASSERT_EQ(result, 0);
    EXPECT_LE(MaxDifference(ours, Decode(sequential, DexJPEGColorSpaceGray, 1, false, &result)), 1);
  }
}

// Our encoder's progressive streams, under a task manager's parallel jobs or
// not, decode like its sequential ones with the same tables.
TEST(ProgressiveRoundTrip, OurEncoderProgressiveMatchesItsSequential) {
  const int w = 83, h = 59;
  for (int channels : {1, 3, 4}) {
    SCOPED_TRACE(channels);
    const auto pixels = MakeImage(w, h, channels, 11);
    const auto progressive = enctest::Encode(enctest::Options(6, 3, 2), pixels, w, h, channels);
    const auto sequential = enctest::Encode(enctest::Options(6, 2, 2), pixels, w, h, channels);
    ASSERT_EQ(progressive.result, 0);
    ASSERT_EQ(sequential.result, 0);
    DexJPEGResult result = 1;
    const Image ours = Decode(progressive.bytes, SpaceOf(channels), channels, false, &result);
    ASSERT_EQ(result, 0);
    EXPECT_LE(MaxDifference(ours, Decode(sequential.bytes, SpaceOf(channels), channels, false, &result)), 1);
    const Image small = Decode(progressive.bytes, SpaceOf(channels), channels, true, &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(small.pixels, Decode(sequential.bytes, SpaceOf(channels), channels, true, &result).pixels);
  }
}

// Cut after the DC scan: each block is flat at its DC value, in strict mode
// too (progressive data is not checked for its end).
TEST(ProgressiveDamage, FileCutAfterTheDCScanIsTheBlockMosaic) {
  const int w = 48, h = 32;
  const std::vector<ScriptScan> script = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}};
  const auto jpeg = Encode(WithScript({w, h, 1, 1, 1, 90}, script), MakeImage(w, h, 1, 4));
  auto segments = enctest::Segments(jpeg);
  segments.erase(segments.begin() + long(Nth(segments, 0xDA, 1)), segments.end());
  const auto cut = Join(segments);
  for (bool lenient : {false, true}) {
    DexJPEGResult result = 1;
    const Image full = Decode(cut, DexJPEGColorSpaceGray, 1, false, &result, lenient);
    ASSERT_EQ(result, 0);
    const Image small = Decode(cut, DexJPEGColorSpaceGray, 1, true, &result, lenient);
    ASSERT_EQ(result, 0);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint8_t v = full.pixels[size_t(y) * w + x];
        ASSERT_EQ(v, full.pixels[size_t(y / 8 * 8) * w + x / 8 * 8]) << x << "," << y;
        ASSERT_LE(std::abs(int(v) - int(small.pixels[size_t(y / 8) * small.width + x / 8])), 1);
      }
    }
  }
}

// Cut inside an AC scan: the blocks before the cut have their detail, the
// ones after it keep what the earlier scans gave them.
TEST(ProgressiveDamage, FileCutInsideAnACScanKeepsEarlierScans) {
  const int w = 64, h = 64;
  const std::vector<ScriptScan> script = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}};
  const auto pixels = MakeImage(w, h, 1, 5);
  const auto jpeg = Encode(WithScript({w, h, 1, 1, 1, 90}, script), pixels);
  auto segments = enctest::Segments(jpeg);
  const size_t ac = Nth(segments, 0xDA, 1);
  auto& data = segments[ac].scanData;
  data.resize(data.size() / 2);
  if (data.back() == 0xFF) data.pop_back();
  segments.erase(segments.begin() + long(ac) + 1, segments.end());
  DexJPEGResult result = 1;
  const Image full = Decode(Join(segments), DexJPEGColorSpaceGray, 1, false, &result);
  ASSERT_EQ(result, 0);
  const Image whole = Decode(jpeg, DexJPEGColorSpaceGray, 1, false, &result);
  // The first rows are whole; the last block row is the flat DC mosaic.
  for (int x = 0; x < w; ++x) ASSERT_EQ(full.pixels[x], whole.pixels[x]);
  for (int y = h - 8; y < h; ++y) {
    for (int x = 0; x < w; ++x) ASSERT_EQ(full.pixels[size_t(y) * w + x], full.pixels[size_t(h - 8) * w + x / 8 * 8]);
  }
}

// The two-byte code of all one bits is never a Huffman code: a DC scan made
// of it is undecodable, and no picture is produced.
TEST(ProgressiveDamage, UndecodableDCCodeFailsWithoutOutput) {
  const auto jpeg = Encode(Progressive({32, 16, 3, 1, 1, 90}), MakeImage(32, 16, 3));
  auto segments = enctest::Segments(jpeg);
  auto& data = segments[Nth(segments, 0xDA, 0)].scanData;
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    data[i] = 0xFF;
    data[i + 1] = 0x00;
  }
  DexJPEGResult result = 1;
  const Image out = Decode(Join(segments), DexJPEGColorSpaceRGB, 3, false, &result);
  EXPECT_EQ(result, kDexJPEGErrHuffmanTable);
  EXPECT_EQ(std::count(out.pixels.begin(), out.pixels.end(), 0xA5), long(out.pixels.size()));
}

// Spectral and successive-approximation fields that would put coefficients
// outside a block or refine bits never sent are refused as bad scan headers.
TEST(ProgressiveScanHeader, BadSpectralAndApproximationFieldsAreRefused) {
  const auto jpeg = Encode(Progressive({32, 16, 1, 1, 1, 90}), MakeImage(32, 16, 1));
  const auto segments = enctest::Segments(jpeg);
  // Scan 0 is the DC scan (Ss 0, Se 0, Ah 0, Al 1); scan 1 an AC first pass.
  struct Patch {
    int scan;
    uint8_t ss, se, ahal;
  };
  const Patch kPatches[] = {
      {0, 0, 5, 0x01},   // DC scan with AC coefficients
      {1, 5, 3, 0x02},   // band that ends before it starts
      {1, 1, 64, 0x02},  // band past the block
      {1, 1, 63, 0x0E},  // point transform of 14 bits
      {1, 1, 63, 0x20},  // refinement of two bits at once
      {1, 1, 63, 0xE0},  // refinement of a 14th bit
  };
  for (const Patch& p : kPatches) {
    SCOPED_TRACE(testing::Message() << p.scan << " " << int(p.ss) << "-" << int(p.se) << " " << int(p.ahal));
    auto patched = segments;
    auto& payload = patched[Nth(patched, 0xDA, p.scan)].payload;
    payload[payload.size() - 3] = p.ss;
    payload[payload.size() - 2] = p.se;
    payload[payload.size() - 1] = p.ahal;
    DexJPEGResult result = 1;
    Decode(Join(patched), DexJPEGColorSpaceGray, 1, false, &result);
    EXPECT_EQ(result, kDexJPEGErrScanHeader);
  }
}

// An AC scan that names a second component codes the first one only.
TEST(ProgressiveScanHeader, ACScanNamingTwoComponentsDecodesTheFirst) {
  const auto jpeg = Encode(Progressive({40, 24, 3, 1, 1, 90}), MakeImage(40, 24, 3));
  auto segments = enctest::Segments(jpeg);
  bool patched = false;
  for (auto& s : segments) {
    if (s.marker != 0xDA || s.payload[0] != 1 || s.payload[3] == 0) continue;  // one-component AC scans
    s.payload[0] = 2;
    const uint8_t other = s.payload[1] == 1 ? 2 : 1;  // another component's id, its tables 0
    s.payload.insert(s.payload.begin() + 3, {other, 0x00});
    patched = true;
  }
  ASSERT_TRUE(patched);
  DexJPEGResult result = 1;
  const Image ours = Decode(Join(segments), DexJPEGColorSpaceRGB, 3, false, &result);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(ours.pixels, Decode(jpeg, DexJPEGColorSpaceRGB, 3, false, &result).pixels);
}

// Whole-image stores past the decoder's cap are refused before any of them
// is allocated, though each alone would be allowed.
TEST(ProgressiveMemory, StoresPastTheCapAreOutOfMemoryBeforeAllocating) {
  auto jpeg = Encode(Progressive({16, 16, 3, 1, 1, 90}), MakeImage(16, 16, 3));
  auto segments = enctest::Segments(jpeg);
  auto& sof = segments[Nth(segments, 0xC2, 0)].payload;
  // 20000 x 20000 in 4:4:4: three stores of 800 MB.
  sof[1] = sof[3] = uint8_t(20000 >> 8);
  sof[2] = sof[4] = uint8_t(20000 & 0xFF);
  jpeg = Join(segments);
  struct Largest {
    uint64_t largest = 0;
    static void* Allocate(void* context, uint32_t size, uint8_t) {
      auto* self = static_cast<Largest*>(context);
      self->largest = std::max<uint64_t>(self->largest, size);
      return std::malloc(size ? size : 1);
    }
    static void Release(void*, void* pointer, uint8_t) { std::free(pointer); }
  } largest;
  DexJPEGLibTerminate();
  DexJPEGLibInit({&largest, &Largest::Allocate, &Largest::Release}, defaultDexJPEGTaskManager);
  MemorySource source{jpeg.data(), jpeg.size()};
  DexJPEGDecoder* decoder = nullptr;
  ASSERT_EQ(DexJPEGDecoderCreate(source.Reader(), {1, 1}, 0, nullptr, &decoder), 0);
  uint8_t pixel[3];
  const DexJPEGImageContent content{{pixel, pixel + 1, pixel + 2, nullptr}, 3, 0, 3};
  EXPECT_EQ(DexJPEGDecoderReadContent(decoder, DexJPEGColorSpaceRGB, content), kDexJPEGErrOutOfMemory);
  DexJPEGDecoderRelease(decoder);
  DexJPEGLibTerminate();
  DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
  EXPECT_LT(largest.largest, uint64_t(1) << 20);
}

}  // namespace

// Every progressive scan goes over the whole image, so the scans a file may
// make the decoder run are held to the read budget's limit: a file of a few
// kilobytes could otherwise repeat a scan of some bytes thousands of times.
// Up to the limit every scan counts; past it the picture is what the scans
// so far made (here, the DC mosaic).
TEST(ProgressiveScans, ScansPastTheBudgetsLimitArePassedOver) {
  const int w = 64, h = 48;
  const std::vector<ScriptScan> script = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 1}, {1, {0}, 1, 63, 1, 0}};
  const auto jpeg = Encode(WithScript({w, h, 1, 1, 1, 90}, script), MakeImage(w, h, 1, 6));
  DexJPEGResult result = 1;
  const Image whole = Decode(jpeg, DexJPEGColorSpaceGray, 1, false, &result);
  ASSERT_EQ(result, 0);
  const auto segments = enctest::Segments(jpeg);
  const size_t dc = Nth(segments, 0xDA, 0);
  for (uint32_t scans : {plat::budget::kMaxScans, plat::budget::kMaxScans + 2, 1500u}) {
    SCOPED_TRACE(scans);
    // The DC scan repeated (each copy sets the same values), then the two AC scans.
    auto many = segments;
    many.insert(many.begin() + long(dc), size_t(scans - 3), segments[dc]);
    const Image full = Decode(Join(many), DexJPEGColorSpaceGray, 1, false, &result);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(full.width, w);
    if (scans <= plat::budget::kMaxScans) {
      EXPECT_EQ(full.pixels, whole.pixels);
    } else {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(full.pixels[size_t(y) * w + x], full.pixels[size_t(y / 8 * 8) * w + x / 8 * 8]) << x << "," << y;
    }
  }
}
