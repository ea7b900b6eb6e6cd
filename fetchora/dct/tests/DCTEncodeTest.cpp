// Tests of the encoding filter: output that libjpeg reads back, the chosen
// tables, the marker stream and the encoder's messages.
#include <cmath>

#include "DCTTestSupport.h"

namespace {

struct EncodeCase {
  const char* name;
  int width, height, colors;
  int encoding;  // 0, 1, 2
  int option;    // progressive script
  int optimized;
  uint8_t h0, v0;
  uint8_t blend;
  double maxMean;  // mean difference to the source allowed
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class DCTEncodeLayoutTest : public DCTTest, public ::testing::WithParamInterface<EncodeCase> {};

// What the encoder writes decodes in libjpeg close to the source, and our
// decoder agrees with libjpeg on it.
TEST_P(DCTEncodeLayoutTest, DecodesInReferenceDecoder) {
  const EncodeCase& c = GetParam();
  const Image im = MakeImage(c.width, c.height, c.colors);
  DCTEncodeParams p = EncodeParams(im, 1.0f);
  p.comOpt.Encoding = static_cast<uint8_t>(c.encoding);
  p.progressiveScanOption = static_cast<uint16_t>(c.option);
  p.Optimized = static_cast<uint16_t>(c.optimized);
  p.comOpt.BlendOption = c.blend;
  if (c.colors == 4) p.comOpt.ColorTransform = 2;
  if (c.h0 != 0) {
    p.comOpt.HSamples[0] = c.h0;
    p.comOpt.VSamples[0] = c.v0;
    for (int i = 1; i < 4; ++i) p.comOpt.HSamples[i] = p.comOpt.VSamples[i] = 1;
    if (c.colors == 4) p.comOpt.HSamples[3] = c.h0, p.comOpt.VSamples[3] = c.v0;
  }
  const Encoded e = Encode(im, p);
  ASSERT_TRUE(e.opened) << gReported.text;
  ASSERT_EQ(e.closeResult, 0) << gReported.text;
  const Image ref = RefDecode(e.jpeg, c.colors == 4 ? JCS_YCCK : JCS_UNKNOWN);
  ASSERT_EQ(ref.pixels.size(), im.pixels.size());
  EXPECT_LT(MeanDifference(ref, im), c.maxMean);
  const Decoded ours = Decode(e.jpeg, DecodeParams(1, -3));
  ASSERT_TRUE(ours.opened) << gReported.text;
  EXPECT_LE(MaxDifference(ours.image, ref), 2);
  EXPECT_EQ(RefCoefficients(e.jpeg).progressive, c.encoding == 2);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, DCTEncodeLayoutTest,
    ::testing::Values(EncodeCase{"baseline444", 64, 48, 3, 0, 1, 0, 0, 0, 0, 3.0},
                      EncodeCase{"baseline420", 64, 48, 3, 0, 1, 0, 2, 2, 0, 3.5},
                      EncodeCase{"baseline422Plain", 37, 29, 3, 0, 1, 0, 2, 1, 2, 3.5},
                      EncodeCase{"baseline420Odd", 37, 29, 3, 0, 1, 0, 2, 2, 1, 3.5},
                      EncodeCase{"grey", 37, 29, 1, 0, 1, 0, 0, 0, 0, 3.0},
                      EncodeCase{"tiny", 1, 1, 3, 0, 1, 0, 2, 2, 0, 3.0},
                      EncodeCase{"optimized", 64, 48, 3, 0, 1, 1, 2, 2, 0, 3.5},
                      EncodeCase{"optimizedPerComponent", 64, 48, 3, 1, 1, 2, 2, 2, 0, 3.5},
                      EncodeCase{"cmyk", 32, 24, 4, 0, 1, 0, 0, 0, 0, 3.0},
                      EncodeCase{"cmyk420", 32, 24, 4, 0, 1, 0, 2, 2, 0, 3.5},
                      EncodeCase{"progressive1Grey", 37, 29, 1, 2, 1, 0, 0, 0, 0, 3.0},
                      EncodeCase{"progressive1", 64, 48, 3, 2, 1, 0, 2, 2, 0, 3.5},
                      EncodeCase{"progressive2", 64, 48, 3, 2, 2, 0, 2, 2, 0, 3.5},
                      EncodeCase{"progressive3", 64, 48, 3, 2, 3, 0, 2, 2, 0, 3.5},
                      EncodeCase{"progressive3Grey", 37, 29, 1, 2, 3, 0, 0, 0, 0, 3.0},
                      EncodeCase{"progressive4Cmyk", 32, 24, 4, 2, 4, 0, 0, 0, 0, 3.0},
                      EncodeCase{"progressive2Cmyk", 32, 24, 4, 2, 2, 0, 0, 0, 0, 3.0}),
    [](const ::testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

// Quantisation tables by size class and QFactor.
TEST_F(DCTTest, QuantisationTables) {
  struct Case {
    float qfactor;
    bool subsampled;
    int luma0, luma63, kroma1;
    int maxQ;
  };
  // 800 x 600: qluma1 for luminance, qkroma4 for chroma (qkroma1 subsampled).
  // Position 63 of qluma1 is 103, capped at 85 and reduced to 64 by the dead zone.
  // QFactor 3.0 raises both size classes (qluma2, qkroma5: 27 scales to 81, reduced to 61) and the cap to 121.
  for (const Case& c : {Case{1.0f, false, 16, 64, 22, 85}, Case{1.0f, true, 16, 64, 14, 85},
                        Case{3.0f, false, 32, 91, 61, 121}}) {
    Image im = MakeImage(800, 600, 3);
    DCTEncodeParams p = EncodeParams(im, c.qfactor);
    if (c.subsampled) {
      p.comOpt.HSamples[0] = p.comOpt.VSamples[0] = 2;
      p.comOpt.HSamples[1] = p.comOpt.VSamples[1] = p.comOpt.HSamples[2] = p.comOpt.VSamples[2] = 1;
    }
    const Encoded e = Encode(im, p);
    ASSERT_EQ(e.closeResult, 0) << gReported.text;
    const Coefficients k = RefCoefficients(e.jpeg);
    EXPECT_EQ(k.quant[0][0], c.luma0);
    EXPECT_EQ(k.quant[0][63], c.luma63);
    EXPECT_EQ(k.quant[1][1], c.kroma1);
    for (int comp = 0; comp < 3; ++comp)
      for (uint16_t q : k.quant[comp]) EXPECT_LE(q, c.maxQ);
  }
}

// The dead zone: an AC coefficient below half the unreduced quantiser c
// becomes 0 even where the written quantiser would round it to 1.
TEST_F(DCTTest, DeadZoneZeroesSmallCoefficients) {
  // Position 63 (frequency 7,7): c = 85, written quantiser 64.
  for (double amplitude : {40.0, 48.0}) {
    Image im{8, 8, 1, Bytes(64)};
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        im.pixels[y * 8 + x] = static_cast<uint8_t>(std::lround(
            128 + amplitude / 4 * std::cos((2 * x + 1) * 7 * M_PI / 16) * std::cos((2 * y + 1) * 7 * M_PI / 16)));
    const Encoded e = Encode(im, EncodeParams(im));
    const Coefficients k = RefCoefficients(e.jpeg);
    ASSERT_EQ(k.quant[0][63], 64);
    EXPECT_EQ(k.blocks[0][63], amplitude < 42.5 ? 0 : 1) << amplitude;
  }
}

TEST_F(DCTTest, ParameterMessages) {
  const Image im = MakeImage(8, 8, 3);
  struct Case {
    const char* name;
    void (*change)(DCTEncodeParams&);
    const char* message;
    int errorClass;
  };
  static const std::string comment(65534, 'x');
  const Case cases[] = {
      {"units", [](DCTEncodeParams& p) { p.WriteJFIF = 1, p.JFIFUnits = 3; }, "Bad JFIF Units specification", 1},
      {"comment", [](DCTEncodeParams& p) { p.Comment = comment.data(), p.CommentLen = 65534; }, "JPEG Comment > 65533 bytes", 2},
      {"caption", [](DCTEncodeParams& p) { p.comOpt.Caption = const_cast<char*>("c"), p.comOpt.CaptionLen = 1; },
       "Caption is illegal without Tovik APPE marker", 3},
      {"captionLength",
       [](DCTEncodeParams& p) {
         p.comOpt.Caption = const_cast<char*>(comment.data()), p.comOpt.CaptionLen = 32768, p.comOpt.TovikAPPEVersion = 100;
       },
       "Caption > 32767-byte limit", 17},
      {"qfactor", [](DCTEncodeParams& p) { p.comOpt.QFactor = -0.5f; }, "QFactor < 0.0", 1},
      {"encoding", [](DCTEncodeParams& p) { p.comOpt.Encoding = 3; }, "Invalid JPEG Encoding method", 1},
      {"sampling", [](DCTEncodeParams& p) { p.comOpt.HSamples[0] = 5, p.comOpt.VSamples[0] = 1; }, "Invalid sampling", 1},
      {"samplingSum",
       [](DCTEncodeParams& p) {
         for (int i = 0; i < 3; ++i) p.comOpt.HSamples[i] = p.comOpt.VSamples[i] = 2;
       },
       "Sum(HSamples * VSamples) > 10 limit", 1},
      {"optimized2",
       [](DCTEncodeParams& p) { p.Optimized = 2; }, "Optimized == 2 incompatible with Baseline JPEG", 3},
  };
  for (const Case& c : cases) {
    gReported = Reported{};
    DCTEncodeParams p = EncodeParams(im);
    c.change(p);
    EXPECT_FALSE(Encode(im, p).opened) << c.name;
    EXPECT_EQ(gReported.text, std::string("JPEG open failed because ") + c.message) << c.name;
    EXPECT_EQ(gReported.errorClass, c.errorClass) << c.name;
  }
}

TEST_F(DCTTest, CommentAndJFIFMarkers) {
  const Image im = MakeImage(8, 8, 3);
  const std::string comment(65533, 'x');
  DCTEncodeParams p = EncodeParams(im);
  p.Comment = comment.data();
  p.CommentLen = 65533;
  p.WriteJFIF = 1;
  p.JFIFUnits = 1;
  p.JFIFXDensity = 300;
  p.JFIFYDensity = 0;  // either density 0: units 0, densities 100
  Encoded e = Encode(im, p);
  ASSERT_EQ(e.closeResult, 0) << gReported.text;
  const size_t app0 = FindSegment(e.jpeg, 0xE0);
  ASSERT_EQ(app0, 2u);
  EXPECT_EQ(Bytes(e.jpeg.begin() + 4, e.jpeg.begin() + 20),
            (Bytes{0, 16, 'J', 'F', 'I', 'F', 0, 1, 2, 0, 0, 100, 0, 100, 0, 0}));
  const size_t com = FindSegment(e.jpeg, 0xFE);
  ASSERT_NE(com, 0u);
  EXPECT_EQ((e.jpeg[com + 2] << 8) | e.jpeg[com + 3], 65535);

  // Extended sequential: no JFIF marker.
  p.comOpt.Encoding = 1;
  EXPECT_EQ(FindSegment(Encode(im, p).jpeg, 0xE0), 0u);

  // A JFIF record in the list is the only one written.
  p.comOpt.Encoding = 0;
  p.CommentLen = 0;
  Bytes record(sizeof(DCTRawMarker) + 18);
  auto* m = reinterpret_cast<DCTRawMarker*>(record.data());
  m->next = nullptr;
  m->byteCount = 18;
  const Bytes jfif = {0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 1, 0, 72, 0, 72, 0, 0};
  std::memcpy(DCTRawMarkerBytes(m), jfif.data(), jfif.size());
  p.comOpt.Markers = m;
  e = Encode(im, p);
  EXPECT_EQ(Bytes(e.jpeg.begin() + 2, e.jpeg.begin() + 20), jfif);
  EXPECT_EQ(FindSegment(e.jpeg, 0xE0, 4), 0u);
}

// The maker's APP14 marker with the scan directory, patched at the end with
// the offset at which each logged scan ended.
TEST_F(DCTTest, ProgressiveScanDirectory) {
  const Image im = MakeImage(40, 24, 1);
  DCTEncodeParams p = EncodeParams(im);
  p.comOpt.Encoding = 2;
  p.progressiveScanOption = 1;
  p.comOpt.TovikAPPEVersion = 100;
  const Encoded e = Encode(im, p);
  ASSERT_EQ(e.closeResult, 0) << gReported.text;
  const size_t app14 = FindSegment(e.jpeg, 0xEE);
  ASSERT_NE(app14, 0u);
  EXPECT_EQ((e.jpeg[app14 + 2] << 8) | e.jpeg[app14 + 3], 33);
  const Decoded d = Decode(e.jpeg);
  ASSERT_EQ(d.results.numLoggedScans, 3u);
  uint32_t previous = 0;
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(d.results.scanNumbers[i], i);
    const uint32_t end = d.results.scanOffsets[i];
    EXPECT_GT(end, previous);
    ASSERT_LT(end + 1, e.jpeg.size());
    EXPECT_EQ(e.jpeg[end], 0xFF);  // the next marker begins there
    previous = end;
  }
  EXPECT_EQ(previous + 2, e.jpeg.size());  // the last scan ends before EOI
}

TEST_F(DCTTest, EncoderRowAccounting) {
  const Image im = MakeImage(16, 16, 3);
  // Closing before the last row.
  const Encoded early = Encode(im, EncodeParams(im), 10);
  EXPECT_EQ(early.closeResult, -1);
  EXPECT_EQ(gReported.text, "JPEG write failed because JPEG encode close before image raster fully coded");
  EXPECT_EQ(gReported.errorClass, 14);
  // Writing past the last row sets the error flag.
  Bytes out(100000);
  _t_ZQStmRec* target = CharVecZQStmOpen(out.data(), static_cast<long>(out.size()), false);
  DCTEncodeParams p = EncodeParams(im);
  _t_ZQStmRec* f = ZQDCTEOpen(target, &p, nullptr, nullptr);
  ASSERT_NE(f, nullptr);
  for (int y = 0; y < 17; ++y) f->procs->fWrite(im.pixels.data(), 1, 48, f);
  EXPECT_TRUE(f->flags & kZQStmError);
  EXPECT_EQ(f->procs->fClose(f), -1);
  target->procs->fClose(target);
}

// A progressive scan of more than 32767 empty blocks writes an EOB run of
// 32767 and continues.
TEST_F(DCTTest, LongEndOfBandRuns) {
  Image flat{1600, 1312, 1, Bytes(1600 * 1312, 90)};
  DCTEncodeParams p = EncodeParams(flat);
  p.comOpt.Encoding = 2;
  const Encoded e = Encode(flat, p);
  ASSERT_EQ(e.closeResult, 0) << gReported.text;
  const Image ref = RefDecode(e.jpeg);
  EXPECT_EQ(MaxDifference(ref, flat), 0);
}

// Sampling sums above 10 are promoted to extended sequential, which the
// decoder reads back as Encoding 1.
TEST_F(DCTTest, BigSamplingPromotesToExtendedSequential) {
  const Image im = MakeImage(40, 40, 3);
  DCTEncodeParams p = EncodeParams(im);
  p.comOpt.Encoding = 1;
  for (int i = 0; i < 3; ++i) p.comOpt.HSamples[i] = p.comOpt.VSamples[i] = 2;
  const Encoded e = Encode(im, p);
  ASSERT_EQ(e.closeResult, 0) << gReported.text;
  EXPECT_EQ(e.jpeg[FindSegment(e.jpeg, 0xC1) + 1], 0xC1);
  const Decoded d = Decode(e.jpeg);
  EXPECT_EQ(d.results.comOpt.Encoding, 1);
  EXPECT_LT(MeanDifference(d.image, im), 3.0);
}

}  // namespace

namespace {

// Sequential images restart every MCU row unless NoRestart is set.
TEST_F(DCTTest, SequentialRestartInterval) {
  const Image im = MakeImage(70, 40, 3);
  DCTEncodeParams p = EncodeParams(im);
  p.comOpt.HSamples[0] = p.comOpt.VSamples[0] = 2;
  p.comOpt.HSamples[1] = p.comOpt.VSamples[1] = p.comOpt.HSamples[2] = p.comOpt.VSamples[2] = 1;
  Encoded e = Encode(im, p);
  const size_t dri = FindSegment(e.jpeg, 0xDD);
  ASSERT_NE(dri, 0u);
  EXPECT_EQ((e.jpeg[dri + 4] << 8) | e.jpeg[dri + 5], 5);  // ceil(70 / 16)
  EXPECT_LT(MeanDifference(RefDecode(e.jpeg), im), 3.5);
  p.NoRestart = 1;
  e = Encode(im, p);
  EXPECT_EQ(FindSegment(e.jpeg, 0xDD), 0u);
}

}  // namespace
