// Tests of the decoding filter: layouts against libjpeg, exact output rules,
// markers, and the messages of damaged input.
#include <algorithm>
#include <cmath>
#include <random>

#include "DCTTestSupport.h"
#include "fetchora/dct/DCTInternal.h"

namespace {

struct LayoutCase {
  const char* name;
  int width, height, colors;
  RefOptions options;
};

RefOptions Sampling(int h0, int v0, bool progressive = false, int restartRows = 0, int restartBlocks = 0) {
  RefOptions o;
  o.h[0] = h0;
  o.v[0] = v0;
  o.progressive = progressive;
  o.restartRows = restartRows;
  o.restartBlocks = restartBlocks;
  return o;
}

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class DCTLayoutTest : public DCTTest, public ::testing::WithParamInterface<LayoutCase> {};

// Files written by libjpeg (as cjpeg writes them) decode, with replicated
// chroma, to within 2 of libjpeg's own output.
TEST_P(DCTLayoutTest, MatchesReferenceDecoder) {
  const LayoutCase& c = GetParam();
  const Image im = MakeImage(c.width, c.height, c.colors);
  const Bytes jpeg = RefEncode(im, c.options);
  const Decoded ours = Decode(jpeg, DecodeParams(1, -3));
  ASSERT_TRUE(ours.opened) << gReported.text;
  EXPECT_FALSE(ours.failed) << gReported.text;
  EXPECT_EQ(ours.rows, c.height);
  const Image ref = RefDecode(jpeg);
  ASSERT_EQ(ours.image.pixels.size(), ref.pixels.size());
  EXPECT_LE(MaxDifference(ours.image, ref), 2);
  EXPECT_EQ(ours.results.comOpt.Encoding, c.options.progressive ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, DCTLayoutTest,
    ::testing::Values(LayoutCase{"s420", 64, 48, 3, Sampling(2, 2)}, LayoutCase{"s422", 64, 48, 3, Sampling(2, 1)},
                      LayoutCase{"s444", 64, 48, 3, Sampling(1, 1)}, LayoutCase{"s440", 64, 48, 3, Sampling(1, 2)},
                      LayoutCase{"progressive420", 64, 48, 3, Sampling(2, 2, true)},
                      LayoutCase{"progressive444", 40, 24, 3, Sampling(1, 1, true)},
                      LayoutCase{"restartRows420", 64, 48, 3, Sampling(2, 2, false, 1)},
                      LayoutCase{"restartBlocks422", 64, 48, 3, Sampling(2, 1, false, 0, 3)},
                      LayoutCase{"progressiveRestart", 64, 48, 3, Sampling(2, 2, true, 0, 2)},
                      LayoutCase{"odd420", 37, 29, 3, Sampling(2, 2)}, LayoutCase{"odd422", 37, 29, 3, Sampling(2, 1)},
                      LayoutCase{"grey", 37, 29, 1, Sampling(1, 1)},
                      LayoutCase{"greyProgressive", 37, 29, 1, Sampling(1, 1, true)},
                      LayoutCase{"tiny", 1, 1, 3, Sampling(2, 2)}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST_F(DCTTest, FourColourImages) {
  const Image im = MakeImage(24, 16, 4);
  RefOptions o;
  o.ycck = true;
  const Bytes ycck = RefEncode(im, o);
  // YCCK comes back as CMYK.
  const Decoded ours = Decode(ycck);
  ASSERT_TRUE(ours.opened) << gReported.text;
  EXPECT_EQ(ours.results.comOpt.ColorTransform, 2);
  EXPECT_LE(MaxDifference(ours.image, RefDecode(ycck)), 2);
  // Without a transform the four components are returned as decoded.
  const Bytes cmyk = RefEncode(im);
  const Decoded raw = Decode(cmyk, DecodeParams(0));
  ASSERT_TRUE(raw.opened);
  EXPECT_LE(MaxDifference(raw.image, RefDecode(cmyk)), 1);
}

// Colour conversion follows the fixed-point equations exactly: the RGB of a
// 4:4:4 image equals the conversion of its own YCbCr samples. Red and blue
// are the rounded JFIF equations; green is the packed-table sum, which can
// sit one below them.
TEST_F(DCTTest, ColourConversionIsExact) {
  // Full chroma, and 4:2:2 in each chroma mode at a width whose chroma rows
  // fill a vector and leave some over: the converted rows' chroma is
  // upsampled apart from the unconverted rows', sample by sample.
  struct Case {
    int h0;
    int16_t upsampling;
  };
  for (const Case c : {Case{1, 0}, Case{2, -3}, Case{2, -2}, Case{2, -1}}) {
    SCOPED_TRACE(std::to_string(c.h0) + " " + std::to_string(c.upsampling));
    const Bytes jpeg = RefEncode(MakeImage(c.h0 == 1 ? 32 : 53, 16, 3), Sampling(c.h0, 1));
    const Decoded ycc = Decode(jpeg, DecodeParams(0, c.upsampling));
    const Decoded rgb = Decode(jpeg, DecodeParams(1, c.upsampling));
    ASSERT_EQ(ycc.image.pixels.size(), rgb.image.pixels.size());
    auto clamp = [](double v) { return v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(v); };
    for (size_t i = 0; i < ycc.image.pixels.size(); i += 3) {
      const int y = ycc.image.pixels[i], cb = ycc.image.pixels[i + 1] - 128, cr = ycc.image.pixels[i + 2] - 128;
      ASSERT_EQ(rgb.image.pixels[i], clamp(y + std::floor(1.402 * cr + 0.5))) << i;
      const int32_t cbHigh = ((cb + 128) * 360853 - 45662848) & ~0xFFF;
      const int32_t crHigh = ((cr + 128) * 748826 - 95847680) & ~0xFFF;
      const int g = rgb.image.pixels[i + 1];
      ASSERT_EQ(g, clamp(y - ((cbHigh + crHigh) >> 20))) << i;
      EXPECT_LE(std::abs(g - clamp(y - std::floor(0.344136 * cb + 0.714136 * cr + 0.5))), 1);
      ASSERT_EQ(rgb.image.pixels[i + 2], clamp(y + std::floor(1.772 * cb + 0.5))) << i;
    }
  }
}

// A flat block carries only a DC value d; every sample is floor(d q / 8 + 128.5).
TEST_F(DCTTest, DCOnlyBlocksGiveExactSamples) {
  Image flat{16, 8, 1, Bytes(16 * 8)};
  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 8; ++y) flat.pixels[y * 16 + x] = x < 8 ? 37 : 201;
  const Bytes jpeg = RefEncode(flat, RefOptions{.quality = 20, .markers = {}});
  const Coefficients c = RefCoefficients(jpeg);
  const Decoded ours = Decode(jpeg);
  for (int b = 0; b < 2; ++b) {
    const int d = c.blocks[0][b * 64];
    const int q = c.quant[0][0];
    const int expected = static_cast<int>(std::floor(d * q / 8.0 + 128.5));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) EXPECT_EQ(ours.image.At(b * 8 + x, y, 0), expected);
  }
}

// The transform's vector form gives the plain form's bytes, and leaves the
// block cleared as it does, whichever coefficient is a block's last: from
// small values to ones that clamp both ways.
TEST(DCTVectorForms, TheVectorFormGivesThePlainFormsBytes) {
  std::mt19937 random(7);
  for (int last = 0; last < 64; ++last)
    for (const int range : {64, 4096, 1 << 20, 1 << 24}) {
      std::uniform_int_distribution<int32_t> value(-range, range);
      alignas(32) int32_t a[64] = {}, b[64] = {};
      for (int k = 0; k <= last; ++k) a[kDCTNaturalOrder[k]] = b[kDCTNaturalOrder[k]] = value(random);
      uint8_t vector[8 * 16], plain[8 * 16];
      std::memset(vector, 0xA5, sizeof vector);
      std::memset(plain, 0xA5, sizeof plain);
      DCTInverseTransform(a, kDCTRowBound[last], kDCTColBound[last], vector + 3, 16);
      DCTInverseTransformPlain(b, kDCTRowBound[last], kDCTColBound[last], plain + 3, 16);
      ASSERT_EQ(0, std::memcmp(vector, plain, sizeof plain)) << "last " << last << ", values up to " << range;
      for (int k = 0; k < 64; ++k) ASSERT_EQ(a[k], 0) << "last " << last;
    }
}

// Mode 1's chroma pairs in the vector form are the plain form's, over rows
// of every length up to three vectors' worth: random samples, and steep
// and shallow runs up and down, whose offsets are the largest.
TEST(DCTVectorForms, TheVectorSlopesGiveThePlainFormsPairs) {
  std::mt19937 random(11);
  std::vector<std::vector<uint8_t>> rows;
  for (int k = 0; k < 40; ++k) {
    std::vector<uint8_t> row(53);
    for (auto& v : row) v = static_cast<uint8_t>(random());
    rows.push_back(row);
  }
  for (const int step : {1, 3, 40, 127}) {
    std::vector<uint8_t> up(53), down(53);
    for (size_t i = 0; i < up.size(); ++i) {
      up[i] = static_cast<uint8_t>(std::min<size_t>(255, i * step + (i % 3)));
      down[i] = static_cast<uint8_t>(255 - up[i]);
    }
    rows.push_back(up);
    rows.push_back(down);
  }
  for (const auto& row : rows)
    for (uint32_t n = 1; n <= row.size(); ++n) {
      uint8_t vl[64], vr[64], pl[64], pr[64]; // filled apart, so that a sample left unwritten shows
      std::memset(vl, 0xA5, sizeof vl);
      std::memset(vr, 0xA5, sizeof vr);
      std::memset(pl, 0x5A, sizeof pl);
      std::memset(pr, 0x5A, sizeof pr);
      DCTSlopePairs(row.data(), n, vl, vr, false);
      DCTSlopePairs(row.data(), n, pl, pr, true);
      ASSERT_EQ(0, std::memcmp(vl, pl, n)) << "n " << n;
      ASSERT_EQ(0, std::memcmp(vr, pr, n)) << "n " << n;
    }
}

// Rows asked for blue first are the same rows with their first and third
// channels swapped, byte for byte: in every layout and chroma mode, with and
// without the colour transform, progressive, and with repeated chroma rows.
// One and four channels come as they are.
TEST_F(DCTTest, BlueFirstRowsAreTheRowsReversed) {
  struct Layout {
    const char* name;
    int colors, h0, v0, h1 = 1;
    bool progressive = false;
  };
  const Layout layouts[] = {{"s420", 3, 2, 2},        {"s422", 3, 2, 1},   {"s444", 3, 1, 1},
                            {"s440", 3, 1, 2},        {"s411", 3, 4, 1},   {"s221", 3, 2, 1, 2},
                            {"progressive420", 3, 2, 2, 1, true},          {"grey", 1, 1, 1},
                            {"cmyk", 4, 1, 1}};
  for (const Layout& l : layouts)
    for (const uint16_t transform : {0, 1})
      for (const int16_t upsampling : {-3, -2, -1}) {
        SCOPED_TRACE(std::string(l.name) + " transform " + std::to_string(transform) + " upsampling " +
                     std::to_string(upsampling));
        RefOptions o = Sampling(l.h0, l.v0, l.progressive);
        o.h[1] = l.h1;
        const Bytes jpeg = RefEncode(MakeImage(53, 21, l.colors), o);
        const Decoded plain = Decode(jpeg, DecodeParams(transform, upsampling));
        DCTDecodeParams params = DecodeParams(transform, upsampling);
        params.BlueFirst = 1;
        const Decoded reversed = Decode(jpeg, params);
        ASSERT_TRUE(plain.opened && reversed.opened) << gReported.text;
        ASSERT_EQ(plain.rows, 21);
        ASSERT_EQ(reversed.image.pixels.size(), plain.image.pixels.size());
        Bytes expected = plain.image.pixels;
        if (l.colors == 3)
          for (size_t i = 0; i < expected.size(); i += 3) std::swap(expected[i], expected[i + 2]);
        ASSERT_EQ(reversed.image.pixels, expected);
      }
}

// Horizontal chroma modes on a 4:2:2 image, checked against the chroma
// samples themselves (read with replication and no transform).
TEST_F(DCTTest, ChromaUpsamplingModes) {
  RefOptions o = Sampling(2, 1);
  const Bytes jpeg = RefEncode(MakeImage(37, 8, 3), o);
  const Decoded rep = Decode(jpeg, DecodeParams(0, -3));
  const Decoded avg = Decode(jpeg, DecodeParams(0, -2));
  const Decoded slope = Decode(jpeg, DecodeParams(0, -1));
  const Decoded byDefault = Decode(jpeg, DecodeParams(0, 0));
  const int w = 37, n = 19;
  for (int y = 0; y < 8; ++y)
    for (int ch = 1; ch <= 2; ++ch) {
      auto s = [&](int i) { return static_cast<int>(rep.image.At(2 * i, y, ch)); };
      for (int i = 0; i < n; ++i) {
        if (2 * i + 1 < w) {
          EXPECT_EQ(rep.image.At(2 * i + 1, y, ch), s(i));
        }
        EXPECT_EQ(avg.image.At(2 * i, y, ch), s(i));
        if (2 * i + 1 < w) {
          EXPECT_EQ(avg.image.At(2 * i + 1, y, ch), i + 1 < n ? (s(i) + s(i + 1) + 1) >> 1 : s(i));
        }
        const int c = s(i), p = i > 0 ? s(i - 1) : c, nx = i + 1 < n ? s(i + 1) : c;
        const int f = c - p, g = nx - c;
        int wv = 0;
        if (p < c && c < nx) wv = ((f < g ? std::min(2 * f, g) : std::min(2 * g, f)) + 2) >> 2;
        if (p > c && c > nx) wv = ((g < f ? std::max(g, 2 * f) : std::max(f, 2 * g)) + 2) >> 2;
        EXPECT_EQ(slope.image.At(2 * i, y, ch), c - wv);
        if (2 * i + 1 < w) {
          EXPECT_EQ(slope.image.At(2 * i + 1, y, ch), c + wv);
        }
      }
    }
  EXPECT_EQ(byDefault.image.pixels, slope.image.pixels);  // no APP14: mode 1
}

// With 4:2:0 chroma the second row of each pair is the first plus the change
// in Y, even where that differs from a fresh conversion.
TEST_F(DCTTest, RowDifferenceForRepeatedChroma) {
  const Bytes jpeg = RefEncode(MakeImage(32, 16, 3), Sampling(2, 2));
  const Decoded ycc = Decode(jpeg, DecodeParams(0, -3));
  const Decoded rgb = Decode(jpeg, DecodeParams(1, -3));
  for (int y = 1; y < 16; y += 2)
    for (int x = 0; x < 32; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        int v = rgb.image.At(x, y - 1, ch) + ycc.image.At(x, y, 0) - ycc.image.At(x, y - 1, 0);
        EXPECT_EQ(rgb.image.At(x, y, ch), v < 0 ? 0 : v > 255 ? 255 : v);
      }
}

// Damaged input -----------------------------------------------------------------------------------

TEST_F(DCTTest, MissingHuffmanTable) {
  Bytes jpeg = RefEncode(MakeImage(16, 16, 1));
  for (Bytes less = WithoutSegment(jpeg, 0xC4); less != jpeg; less = WithoutSegment(jpeg, 0xC4)) jpeg = less;
  const Decoded d = Decode(jpeg);
  EXPECT_FALSE(d.opened);
  EXPECT_EQ(gReported.text, "JPEG open failed because JPEG SOFn DQT or DHT marker missing before SOS marker");
  EXPECT_EQ(gReported.errorClass, 12);
}

// A cut inside the scan delivers every complete MCU row, then fails.
TEST_F(DCTTest, TruncatedScanDeliversCompleteRows) {
  const Image im = MakeImage(64, 64, 3);
  const Bytes full = RefEncode(im, Sampling(2, 2));
  const size_t sos = FindSegment(full, 0xDA);
  const Bytes cut(full.begin(), full.begin() + static_cast<long>(sos + (full.size() - sos) / 2));
  const Decoded d = Decode(cut, DecodeParams(1, -3));
  ASSERT_TRUE(d.opened);
  EXPECT_TRUE(d.failed);
  EXPECT_GT(d.rows, 0);
  EXPECT_EQ(d.rows % 16, 0);
  EXPECT_LT(d.rows, 64);
  EXPECT_EQ(gReported.errorClass, 10);
  EXPECT_EQ(gReported.text.rfind("JPEG open failed because Source error or end in scan 0 8x8 block ", 0), 0u)
      << gReported.text;
  const Image ref = RefDecode(full);
  Image head = ref;
  head.pixels.resize(d.image.pixels.size());
  EXPECT_LE(MaxDifference(d.image, head), 2);
}

TEST_F(DCTTest, FileCutAfterLastScanDecodesCompletely) {
  const Bytes full = RefEncode(MakeImage(40, 24, 3), Sampling(2, 2, true));
  const Bytes noEOI(full.begin(), full.end() - 2);
  const Decoded d = Decode(noEOI, DecodeParams(1, -3));
  ASSERT_TRUE(d.opened);
  EXPECT_FALSE(d.failed);
  EXPECT_EQ(d.image.pixels, Decode(full, DecodeParams(1, -3)).image.pixels);
}

TEST_F(DCTTest, InputWithoutMarkers) {
  struct Case {
    size_t length;
    const char* message;
  };
  for (const Case& c : {Case{200, "JPEG open failed because Input did not begin with a JPEG SOI marker"},
                        Case{20000, "JPEG open failed because Missing marker before compressed image data"}}) {
    gReported = Reported{};
    Bytes text(c.length, 'a');
    DCTDecodeParams p = DecodeParams();
    p.ErrorProc = nullptr;  // the default procedure: nothing reaches the caller
    EXPECT_FALSE(Decode(text, p).opened);
    p.ErrorProc = CapturingErrorProc;
    EXPECT_FALSE(Decode(text, p).opened);
    EXPECT_EQ(gReported.text, c.message);
  }
}

TEST_F(DCTTest, ProgressiveRefinementWithAlTwelveIsRefused) {
  Bytes jpeg = RefEncode(MakeImage(16, 16, 1), Sampling(1, 1, true));
  // The last scan is a refinement (Ah 1, Al 0); make its Al 12.
  size_t sos = 0;
  for (size_t at = FindSegment(jpeg, 0xDA); at != 0; at = FindSegment(jpeg, 0xDA, at + 2)) sos = at;
  ASSERT_NE(sos, 0u);
  const size_t len = (static_cast<size_t>(jpeg[sos + 2]) << 8) | jpeg[sos + 3];
  uint8_t& ahal = jpeg[sos + 2 + len - 1];
  ASSERT_NE(ahal >> 4, 0);
  ahal = static_cast<uint8_t>((ahal & 0xF0) | 12);
  DCTDecodeParams p = DecodeParams();
  p.ScanByScan = 0;
  const Decoded d = Decode(jpeg, p);
  EXPECT_TRUE(!d.opened || d.failed);
  EXPECT_EQ(gReported.text, "JPEG open failed because JPEG SOS marker invalid Ss Se Ah or Al field");
}

TEST_F(DCTTest, ImageWithoutScans) {
  const Bytes jpeg = RefEncode(MakeImage(16, 16, 1));
  Bytes headersOnly(jpeg.begin(), jpeg.begin() + static_cast<long>(FindSegment(jpeg, 0xDA)));
  headersOnly.push_back(0xFF);
  headersOnly.push_back(0xD9);
  EXPECT_FALSE(Decode(headersOnly).opened);
  EXPECT_EQ(gReported.count, 0);
  const Decoded streamed = Decode(headersOnly, DecodeParams(), false);
  EXPECT_TRUE(streamed.opened);
  EXPECT_FALSE(streamed.failed);
  EXPECT_EQ(gReported.count, 0);
}

TEST_F(DCTTest, ExtraSequentialScanIsRefusedAfterTheRows) {
  const Bytes one = RefEncode(MakeImage(16, 16, 1));
  // The scan repeated: every row comes out, then the second scan is refused.
  const size_t sos = FindSegment(one, 0xDA);
  Bytes two(one.begin(), one.end() - 2);
  two.insert(two.end(), one.begin() + static_cast<long>(sos), one.end());
  const Decoded d = Decode(two);
  EXPECT_EQ(d.rows, 16);
  EXPECT_TRUE(d.failed);
  EXPECT_EQ(gReported.text, "JPEG open failed because JPEG extra sequential scans disallowed");
}

// Markers ----------------------------------------------------------------------------------------------

int gKeepCalls = 0;
int KeepEverything(const uint8_t*, int, long) {
  ++gKeepCalls;
  return 1;
}

TEST_F(DCTTest, OtherMakersAPP14IsKeptByteForByte) {
  const Bytes payload = {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 1, 42};
  RefOptions o;
  o.markers.push_back({JPEG_APP0 + 14, payload});
  o.markers.push_back({JPEG_COM, Bytes{'h', 'i'}});
  const Bytes jpeg = RefEncode(MakeImage(16, 16, 3), o);
  DCTDecodeParams p = DecodeParams();
  p.KeepMarkerProc = KeepEverything;
  Bytes copy = jpeg;
  _t_ZQStmRec* src = CharVecZQStmOpen(copy.data(), static_cast<long>(copy.size()), true);
  DCTDecodeResults r;
  _t_ZQStmRec* f = ZQDCTDOpen(src, &p, &r, nullptr, nullptr);
  ASSERT_NE(f, nullptr) << gReported.text;
  f->procs->fClose(f);  // the list stays the caller's
  src->procs->fClose(src);
  std::vector<Bytes> kept;
  for (DCTRawMarker* m = r.comOpt.Markers; m != nullptr;) {
    const uint8_t* b = DCTRawMarkerBytes(m);
    kept.emplace_back(b, b + m->byteCount);
    DCTRawMarker* next = m->next;
    free(m);
    m = next;
  }
  ASSERT_GE(kept.size(), 2u);
  Bytes expected = {0xFF, 0xEE, 0, static_cast<uint8_t>(payload.size() + 2)};
  expected.insert(expected.end(), payload.begin(), payload.end());
  bool found = false;
  for (const Bytes& k : kept) found |= k == expected;
  EXPECT_TRUE(found);
  EXPECT_EQ(kept.back(), (Bytes{0xFF, 0xFE, 0, 4, 'h', 'i'}));
}

Bytes MakerAPP14(uint32_t flags, uint8_t transform, const Bytes& blocks) {
  Bytes b = {'T', 'o', 'v', 'i', 'k', 0, 100};
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(flags >> s));
  b.push_back(transform);
  b.insert(b.end(), blocks.begin(), blocks.end());
  return b;
}

TEST_F(DCTTest, MakersAPP14Fields) {
  const Bytes jpeg = RefEncode(MakeImage(16, 16, 3));
  // Caption limit: 32767 accepted, 32768 refused.
  for (size_t length : {size_t{32767}, size_t{32768}}) {
    gReported = Reported{};
    Bytes block = {4, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    block.insert(block.end(), length, 'c');
    const Decoded d = Decode(WithSegment(jpeg, 0xEE, MakerAPP14(0x40000000, 1, block)));
    if (length == 32767) {
      ASSERT_TRUE(d.opened) << gReported.text;
      EXPECT_EQ(d.results.comOpt.CaptionLen, 32767);
      EXPECT_EQ(d.results.comOpt.TovikAPPEVersion, 100);
      EXPECT_EQ(d.results.comOpt.APPEFlag30, 1);
    } else {
      EXPECT_FALSE(d.opened);
      EXPECT_EQ(gReported.text, "JPEG open failed because Caption > 32767-byte limit");
      EXPECT_EQ(gReported.errorClass, 13);
    }
  }
  // Creator identifier and the scan directory.
  const Bytes blocks = {5, 0, 2, 0x12, 0x34, 3, 0, 11, 2, 7, 9, 0, 0, 0, 5, 0, 0, 1, 0};
  const Decoded d = Decode(WithSegment(jpeg, 0xEE, MakerAPP14(0, 1, blocks)));
  ASSERT_TRUE(d.opened) << gReported.text;
  EXPECT_EQ(d.results.comOpt.CreatorAppID, 0x1234);
  EXPECT_EQ(d.results.numLoggedScans, 2u);
  EXPECT_EQ(d.results.scanNumbers[1], 9);
  EXPECT_EQ(d.results.scanOffsets[1], 256u);
  // A creator block of the wrong length and a block past the segment end.
  EXPECT_FALSE(Decode(WithSegment(jpeg, 0xEE, MakerAPP14(0, 1, {5, 0, 3, 1, 2, 3}))).opened);
  EXPECT_EQ(gReported.text, "JPEG open failed because JPEG Tovik APPE marker creat. appl. ID field not 2 long");
  EXPECT_FALSE(Decode(WithSegment(jpeg, 0xEE, MakerAPP14(0, 1, {9, 0, 40, 1, 2, 3}))).opened);
  EXPECT_EQ(gReported.text, "JPEG open failed because JPEG Tovik APPE marker invalid");
}

// The APP14 flags choose the default chroma mode: bit 31 set gives mode 1, clear mode 0.
TEST_F(DCTTest, MakersAPP14ChoosesChromaMode) {
  const Bytes jpeg = RefEncode(MakeImage(37, 8, 3), Sampling(2, 1));
  const Bytes blended = WithSegment(jpeg, 0xEE, MakerAPP14(0x84000000u, 1, {}));
  const Bytes plain = WithSegment(jpeg, 0xEE, MakerAPP14(0x04000000u, 1, {}));
  EXPECT_EQ(Decode(blended).image.pixels, Decode(jpeg, DecodeParams(1, -1)).image.pixels);
  EXPECT_EQ(Decode(plain).image.pixels, Decode(jpeg, DecodeParams(1, -2)).image.pixels);
  EXPECT_EQ(Decode(blended).results.comOpt.BlendOption, 1);
  // A forced mode wins over the marker.
  EXPECT_EQ(Decode(plain, DecodeParams(1, -3)).image.pixels, Decode(jpeg, DecodeParams(1, -3)).image.pixels);
}

TEST_F(DCTTest, QFactorEstimate) {
  struct Case {
    int quality;
    float expected;
  };
  // libjpeg's tables at these qualities end in 99*scale/100 and start with 16*scale/100.
  for (const Case& c : {Case{50, 1.0f}, Case{100, 0.0f}}) {
    const Decoded d = Decode(RefEncode(MakeImage(8, 8, 1), RefOptions{.quality = c.quality, .markers = {}}));
    EXPECT_FLOAT_EQ(d.results.comOpt.QFactor, c.expected) << c.quality;
  }
}

}  // namespace

namespace {

// Scan by scan: each call decodes one scan of a progressive file, -1 after
// the last; a streamed baseline file answers 0 (headers) and then -1.
TEST_F(DCTTest, ScanByScan) {
  struct Case {
    bool progressive;
    int calls;  // ZQDCTDScan calls answering 0
  };
  for (const Case& c : {Case{true, 10}, Case{false, 1}}) {
    RefOptions o = Sampling(2, 2, c.progressive);
    const Bytes jpeg = RefEncode(MakeImage(40, 24, 3), o);
    Bytes copy = jpeg;
    _t_ZQStmRec* src = CharVecZQStmOpen(copy.data(), static_cast<long>(copy.size()), true);
    DCTDecodeParams p = DecodeParams(1, -3);
    p.ScanByScan = 1;
    _t_ZQStmRec* f = ZQDCTDOpen(src, &p, nullptr, nullptr, nullptr);
    int zeros = 0;
    while (ZQDCTDScan(f) == 0) ++zeros;
    EXPECT_EQ(zeros, c.calls);
    EXPECT_EQ(ZQDCTDScan(f), -1);
    Bytes rows(40 * 24 * 3);
    EXPECT_EQ(f->procs->fRead(rows.data(), 1, rows.size(), f), rows.size());
    EXPECT_EQ(rows, Decode(jpeg, DecodeParams(1, -3)).image.pixels);
    f->procs->fClose(f);
    src->procs->fClose(src);
  }
}

}  // namespace
