// EncoderStreamTest.cpp - the encoder's marker segments, frame layouts, scan script and failures.
#include "EncoderTestSupport.h"

#include "formats/jpeg/DexJPEGObjects.h"
#include "formats/jpeg/source/JPEGEncoder.h"
#include "formats/jpeg/source/JPEGEncoderDCT.h"

#include <cstdlib>
#include <map>
#include <string>
#include <thread>

using namespace enctest;

namespace {

// Checks the encoder's output at byte level: streams are split into marker segments and compared
// with exact expected markers, header fields and Huffman-coded bytes. Layout tests go through the
// Encode helper, while failure tests drive create, metadata, content and release step by step to
// see what reached the sink after each refusal. The memory and task managers belong to the library
// as a whole, not to an encoder. A test that installs its own must therefore terminate the library
// around its use and put the defaults back for the tests that follow.
const std::vector<uint8_t> kPixels = jpegtest::MakeImage(40, 24, 4, 11);

// The four-channel test image cut to `channels`.
std::vector<uint8_t> Pixels(int channels, int width = 40, int height = 24) {
  // The source is made with four channels whatever is asked for, so different channel counts
  // encode the same samples: with `channels` 1 the result is bytes 0, 4, 8 and so on.
  const auto source = jpegtest::MakeImage(width, height, 4, 11);
  std::vector<uint8_t> out;
  for (size_t i = 0; i < source.size(); i += 4) out.insert(out.end(), source.begin() + long(i), source.begin() + long(i) + channels);
  return out;
}

// Returns the first match as a pointer into `segments`, so the vector must be a named local that
// outlives the pointer. A marker that does not occur gives null, which callers assert against
// before reading the payload.
const Segment* Find(const std::vector<Segment>& segments, uint8_t marker) {
  for (const Segment& s : segments)
    if (s.marker == marker) return &s;
  return nullptr;
}

TEST(EncoderStream, MetadataSegmentsComeFirstInTheirOrderWithOneSOI) {
  const uint8_t exif[] = {'E', 'x', 'i', 'f', 0, 0, 1, 2, 3};
  // The payload holds the bytes of an end-of-image marker. Segments skips metadata by its length
  // field, so they must come back as data and not split the stream.
  const uint8_t icc[] = {'I', 'C', 'C', 0xFF, 0xD9};
  const Encoded e = Encode(Options(8), Pixels(3), 40, 24, 3, {{exif, sizeof exif, 1}, {icc, sizeof icc, 2}});
  ASSERT_EQ(e.result, 0);
  const auto segments = Segments(e.bytes);
  // SOI, APP1, APP2, DQT, DRI, APP14, SOF0, DHT, SOS, EOI. The third member of each metadata entry
  // picks the APPn marker: 1 gives 0xE1 and 2 gives 0xE2.
  const std::vector<uint8_t> expected = {0xD8, 0xE1, 0xE2, 0xDB, 0xDD, 0xEE, 0xC0, 0xC4, 0xDA, 0xD9};
  EXPECT_EQ(Markers(segments), expected);
  EXPECT_EQ(segments[1].payload, std::vector<uint8_t>(exif, exif + sizeof exif));
  EXPECT_EQ(segments[2].payload, std::vector<uint8_t>(icc, icc + sizeof icc));
  // A restart interval of 0 means the scan holds no restart markers, which Segments relies on: it
  // ends scan data at the first 0xFF not followed by 0x00.
  EXPECT_EQ(segments[4].payload, (std::vector<uint8_t>{0, 0}));
  const std::vector<uint8_t> transform = {'T', 'o', 'v', 'i', 'k', 0x00, 0x64, 0xC0, 0x00, 0x00, 0x00, 0x01};
  EXPECT_EQ(segments[5].payload, transform);
}

struct LayoutCase {
  int channels;
  int quality;
  std::vector<uint8_t> factors;  // (H << 4) | V per component
};

// Components, factors and tables of the frame header, and the tables of DQT,
// for every level and colour space.
TEST(EncoderStream, QualityLevelsSetSamplingAndTables) {
  std::vector<LayoutCase> cases;
  for (int level = 0; level <= 12; ++level) {
    // Levels 0 to 6 halve the chroma in both directions, 7 to 12 keep it full size. The fourth
    // CMYK component follows luma's factors, and a single grey component stays at 1x1 at every
    // level.
    const uint8_t y = level <= 6 ? 0x22 : 0x11;
    cases.push_back({3, level, {y, 0x11, 0x11}});
    cases.push_back({4, level, {y, 0x11, 0x11, y}});
    cases.push_back({1, level, {0x11}});
  }
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, level " << c.quality);
    const Encoded e = Encode(Options(c.quality), Pixels(c.channels), 40, 24, c.channels);
    ASSERT_EQ(e.result, 0);
    const auto segments = Segments(e.bytes);
    const Segment* sof = Find(segments, 0xC0);
    ASSERT_NE(sof, nullptr);
    // Six fixed bytes (precision, height, width, component count), then three per component: 15
    // bytes for three channels. Height comes before width, both high byte first.
    ASSERT_EQ(sof->payload.size(), 6u + 3u * c.channels);
    EXPECT_EQ(sof->payload[0], 8);
    EXPECT_EQ((sof->payload[1] << 8) | sof->payload[2], 24);
    EXPECT_EQ((sof->payload[3] << 8) | sof->payload[4], 40);
    ASSERT_EQ(sof->payload[5], c.channels);
    for (int i = 0; i < c.channels; ++i) {
      EXPECT_EQ(sof->payload[6 + 3 * i], i);
      EXPECT_EQ(sof->payload[7 + 3 * i], c.factors[size_t(i)]);
      // Component 3 shares quantiser table 1 with the chroma components although its sampling
      // factors follow component 0.
      EXPECT_EQ(sof->payload[8 + 3 * i], i == 0 ? 0 : 1);
    }
    const Segment* dqt = Find(segments, 0xDB);
    ASSERT_NE(dqt, nullptr);
    const int tables = c.channels == 1 ? 1 : 2;
    // Each table takes one byte of precision and number plus 64 one-byte values. The leading byte
    // equals `t`, so its high half is 0, which marks 8-bit entries.
    ASSERT_EQ(dqt->payload.size(), 65u * tables);
    for (int t = 0; t < tables; ++t) {
      EXPECT_EQ(dqt->payload[65 * t], t);
      const uint16_t* table = t == 0 ? DexJPEG::Impl::kQualityLuminance[c.quality]
                                     : DexJPEG::Impl::kQualityChrominance[c.quality];
      // The level tables are in natural order and the stream is in zigzag order, so position k of
      // the segment is looked up through kEncoderZigZag[k].
      for (int k = 0; k < 64; ++k)
        EXPECT_EQ(dqt->payload[65 * t + 1 + k], table[DexJPEG::Impl::kEncoderZigZag[k]]) << "table " << t << " " << k;
    }
  }
}

TEST(EncoderStream, FrameModeSelectsStartOfFrame) {
  // Modes 0 and 1 both give a baseline frame and 3 a progressive one. Values outside 0 to 3, here
  // 4 and -1, are not refused but fall back to the extended frame of mode 2.
  const std::pair<int, uint8_t> kModes[] = {{0, 0xC0}, {1, 0xC0}, {2, 0xC1}, {3, 0xC2}, {4, 0xC1}, {-1, 0xC1}};
  for (const auto& [mode, marker] : kModes) {
    const Encoded e = Encode(Options(8, mode), Pixels(3), 40, 24, 3);
    ASSERT_EQ(e.result, 0);
    const auto segments = Segments(e.bytes);
    EXPECT_NE(Find(segments, marker), nullptr) << "frame mode " << mode;
  }
}

// Sequential scans name their tables by frame kind: baseline shares table 1
// among the chroma components, extended gives each component its own.
TEST(EncoderStream, SequentialScanTables) {
  for (int mode : {1, 2}) {
    const Encoded e = Encode(Options(9, mode), Pixels(4), 40, 24, 4);
    ASSERT_EQ(e.result, 0);
    const auto segments = Segments(e.bytes);
    const Segment* sos = Find(segments, 0xDA);
    ASSERT_NE(sos, nullptr);
    // Component count, then a pair per component: its number and a byte with the DC table in the
    // high half and the AC table in the low half. The last three bytes are the coefficient range 0
    // to 63 and the successive-approximation byte.
    const std::vector<uint8_t> expected = mode == 1
        ? std::vector<uint8_t>{4, 0, 0x00, 1, 0x11, 2, 0x11, 3, 0x11, 0, 63, 0}
        : std::vector<uint8_t>{4, 0, 0x00, 1, 0x11, 2, 0x22, 3, 0x33, 0, 63, 0};
    EXPECT_EQ(sos->payload, expected);
    // One DHT with the DC tables first, then the AC tables.
    const Segment* dht = Find(segments, 0xC4);
    ASSERT_NE(dht, nullptr);
    std::vector<uint8_t> classes;
    // A table is one class-and-number byte, 16 counts by code length, then as many symbols as the
    // counts add up to. One with 12 symbols therefore takes 17 + 12 = 29 bytes. The high half of
    // the first byte is 0 for DC and 1 for AC.
    for (size_t i = 0; i < dht->payload.size();) {
      classes.push_back(dht->payload[i]);
      size_t count = 0;
      for (int n = 1; n <= 16; ++n) count += dht->payload[i + size_t(n)];
      i += 17 + count;
    }
    EXPECT_EQ(classes, mode == 1 ? (std::vector<uint8_t>{0x00, 0x01, 0x10, 0x11})
                                 : (std::vector<uint8_t>{0x00, 0x01, 0x02, 0x03, 0x10, 0x11, 0x12, 0x13}));
  }
}

// One interleaved DC scan, then each component's coefficients 1..5, then 6..63.
TEST(EncoderStream, ProgressiveScanScript) {
  for (int channels : {1, 3, 4}) {
    SCOPED_TRACE(channels);
    const Encoded e = Encode(Options(5, 3), Pixels(channels), 40, 24, channels);
    ASSERT_EQ(e.result, 0);
    std::vector<std::vector<uint8_t>> scans;
    for (const Segment& s : Segments(e.bytes))
      if (s.marker == 0xDA) scans.push_back(s.payload);
    // One DC scan plus two AC scans per component: 3, 7 and 9 scans for one, three and four
    // channels.
    ASSERT_EQ(scans.size(), size_t(1 + 2 * channels));
    std::vector<uint8_t> dc = {uint8_t(channels)};
    for (int c = 0; c < channels; ++c) {
      dc.push_back(uint8_t(c));
      dc.push_back(uint8_t((c == 1 || c == 2) ? 0x10 : 0x00));
    }
    dc.insert(dc.end(), {0, 0, 0});
    EXPECT_EQ(scans[0], dc);
    for (int band = 0; band < 2; ++band) {
      for (int c = 0; c < channels; ++c) {
        // The number is 0 or 1 in the low band and 2 or 3 in the high one, odd for chroma.
        // Component 1 in the high band has table 1 + 2 = 3, and its selector byte is 1 << 4 | 3 =
        // 0x13.
        const uint8_t table = uint8_t(((c == 1 || c == 2) ? 1 : 0) + 2 * band);
        const std::vector<uint8_t> expected = {1, uint8_t(c), uint8_t((table & 1) << 4 | table),
                                               uint8_t(band ? 6 : 1), uint8_t(band ? 63 : 5), 0};
        // Scans run through all components of the low band before the high one begins. With three
        // channels, component 2 of the high band is scan 1 + 3 + 2 = 6, the last.
        EXPECT_EQ(scans[size_t(1 + band * channels + c)], expected) << "band " << band << " component " << c;
      }
    }
  }
}

// A flat progressive image of 40,000 blocks: each AC scan is one EOB run of
// 32,767 blocks (EOB14 with fourteen 1-bits) and one of 7,233 (EOB12).
TEST(EncoderStream, LongEndOfBandRunsSplitAt32767) {
  const int w = 1600, h = 1600;
  const std::vector<uint8_t> flat(size_t(w) * h, 90);
  const Encoded e = Encode(Options(8, 3), flat, w, h, 1);
  ASSERT_EQ(e.result, 0);
  const auto segments = Segments(e.bytes);
  int acScans = 0;
  for (const Segment& s : segments) {
    // In a one-component SOS payload, byte 3 is the first coefficient of the band, so 0 marks the
    // DC scan. The index holds only because the image is grey.
    if (s.marker != 0xDA || s.payload[3] == 0) continue;
    // The first run's 16 bits fill 0xBF 0xFF, and the 0xFF needs a stuffed 0x00 behind it. The
    // second run is "0" and 3137 as 110001000001; with three 1-bits of padding that makes 0x62
    // 0x0F.
    ++acScans;
    // Codes: EOB12 "0", EOB14 "10"; "10" + 1x14 + "0" + 7233 - 4096 in 12 bits, padded with 1-bits.
    EXPECT_EQ(s.scanData, (std::vector<uint8_t>{0xBF, 0xFF, 0x00, 0x62, 0x0F}));
  }
  EXPECT_EQ(acScans, 2);
  const jpegtest::Image decoded = TurboDecode(e.bytes);
  ASSERT_EQ(decoded.width, w);
  // A mean absolute difference cannot be negative, so this asks for every sample to be exactly 90.
  // A rejected stream fails too, since MeanDifference gives 1e9 when sizes differ.
  EXPECT_LE(MeanDifference(decoded, flat), 0.0);
}

TEST(EncoderStream, MetadataLengthLimitAndBadSegments) {
  DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
  // One byte more than the largest accepted payload, so the call that is refused for its length
  // still describes real memory. The length field counts its own two bytes: 65532 is written as
  // 0xFFFE.
  std::vector<uint8_t> big(65533, 7);
  MemorySink sink;
  DexJPEGEncoder* encoder = nullptr;
  ASSERT_EQ(DexJPEGEncoderCreate(sink.Writer(), Options(8), &encoder), 0);
  EXPECT_EQ(DexJPEGEncoderWriteMetaData(encoder, {big.data(), 65533, 1}), kDexJPEGErrBadArgument);
  EXPECT_EQ(DexJPEGEncoderWriteMetaData(encoder, {nullptr, 4, 1}), kDexJPEGErrBadArgument);
  EXPECT_EQ(DexJPEGEncoderWriteMetaData(encoder, {big.data(), 4, 16}), kDexJPEGErrBadArgument);
  EXPECT_EQ(DexJPEGEncoderWriteMetaData(encoder, {big.data(), 65532, 15}), 0);
  EXPECT_EQ(DexJPEGEncoderWriteMetaData(nullptr, {big.data(), 4, 1}), kDexJPEGErrBadArgument);
  DexJPEGEncoderRelease(encoder);
  // SOI came with the first refused segment; then only the accepted one.
  ASSERT_EQ(sink.bytes.size(), 2u + 4u + 65532u);
  EXPECT_EQ(std::vector<uint8_t>(sink.bytes.begin(), sink.bytes.begin() + 6),
            (std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xEF, 0xFF, 0xFE}));
  EXPECT_EQ(sink.closes, 0);
}

struct RefusedCase {
  const char* name;
  DexJPEGEncodeOptions options;
  DexJPEGHeader header;
};

// Level 101 makes the encoder take tables and factors from the options. Everything is set to valid
// values except entry 5 of table 0 and component 0's factors, so a refusal can be traced to the
// arguments.
DexJPEGEncodeOptions Custom(uint16_t value, uint8_t h0, uint8_t v0) {
  DexJPEGEncodeOptions o = Options(101);
  for (auto& table : o.quantTables)
    for (auto& q : table) q = 10;
  o.quantTables[0][5] = value;
  for (int c = 0; c < 4; ++c) o.hSampling[c] = o.vSampling[c] = 1;
  o.hSampling[0] = h0;
  o.vSampling[0] = v0;
  return o;
}

// Refused before anything of the frame is written: only the metadata stays.
TEST(EncoderStream, RefusedHeadersAndOptionsWriteNothingMore) {
  // In the 4x4 case each factor is within 1 to 4 by itself. Only the sum over the components, 16 +
  // 1 + 1 = 18 blocks, exceeds the 10 that JPEG allows in an interleaved MCU.
  const RefusedCase kCases[] = {
      {"colour space 0", Options(8), {40, 24, 3, 0}},
      {"colour space 3", Options(8), {40, 24, 3, 3}},
      {"colour space Lab", Options(8), {40, 24, 3, DexJPEGColorSpaceLab}},
      {"CMYK with 3 components", Options(8), {40, 24, 3, DexJPEGColorSpaceCMYK}},
      {"RGB with 4 components", Options(8), {40, 24, 4, DexJPEGColorSpaceRGB}},
      {"native with 3 components", Options(8), {40, 24, 3, DexJPEGColorSpaceNative}},
      {"zero width", Options(8), {0, 24, 3, DexJPEGColorSpaceRGB}},
      {"level 13", Options(13), {40, 24, 3, DexJPEGColorSpaceRGB}},
      {"level -1", Options(-1), {40, 24, 3, DexJPEGColorSpaceRGB}},
      {"custom table value 0", Custom(0, 1, 1), {40, 24, 3, DexJPEGColorSpaceRGB}},
      {"custom table value 256", Custom(256, 1, 1), {40, 24, 3, DexJPEGColorSpaceRGB}},
      {"custom factor 5", Custom(10, 5, 1), {40, 24, 3, DexJPEGColorSpaceRGB}},
      {"custom factor 0", Custom(10, 1, 0), {40, 24, 3, DexJPEGColorSpaceRGB}},
      {"custom 4x4 luma: 18 blocks per MCU", Custom(10, 4, 4), {40, 24, 3, DexJPEGColorSpaceRGB}},
  };
  const uint8_t app[] = {1, 2, 3};
  for (const RefusedCase& c : kCases) {
    SCOPED_TRACE(c.name);
    DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
    MemorySink sink;
    DexJPEGEncoder* encoder = nullptr;
    // Creation succeeds even with unusable options; they are judged together with the header in
    // WriteContent, which is why metadata can already be in the stream.
    ASSERT_EQ(DexJPEGEncoderCreate(sink.Writer(), c.options, &encoder), 0);
    ASSERT_EQ(DexJPEGEncoderWriteMetaData(encoder, {app, 3, 0}), 0);
    // The content has four valid planes in every case, so a refusal can only come from the header
    // or the options.
    EXPECT_EQ(DexJPEGEncoderWriteContent(encoder, c.header, Content(kPixels, 40, 4)), kDexJPEGErrBadArgument);
    DexJPEGEncoderRelease(encoder);
    EXPECT_EQ(sink.bytes, (std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x05, 1, 2, 3}));
    EXPECT_EQ(sink.closes, 0);
  }
}

TEST(EncoderStream, NullArgumentsAndMissingPlanes) {
  DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
  MemorySink sink;
  EXPECT_EQ(DexJPEGEncoderCreate(sink.Writer(), Options(8), nullptr), kDexJPEGErrBadArgument);
  const DexJPEGHeader header{40, 24, 3, DexJPEGColorSpaceRGB};
  EXPECT_EQ(DexJPEGEncoderWriteContent(nullptr, header, Content(kPixels, 40, 4)), kDexJPEGErrBadArgument);
  DexJPEGEncoderRelease(nullptr);

  DexJPEGEncoder* encoder = nullptr;
  ASSERT_EQ(DexJPEGEncoderCreate(sink.Writer(), Options(8), &encoder), 0);
  DexJPEGImageContent twoPlanes = Content(kPixels, 40, 4);
  twoPlanes.channelCount = 2;
  EXPECT_EQ(DexJPEGEncoderWriteContent(encoder, header, twoPlanes), kDexJPEGErrBadArgument);
  DexJPEGImageContent nullPlane = Content(kPixels, 40, 4);
  nullPlane.channels[2] = nullptr;
  EXPECT_EQ(DexJPEGEncoderWriteContent(encoder, header, nullPlane), kDexJPEGErrBadArgument);
  // Still usable: the refusals wrote nothing.
  EXPECT_EQ(DexJPEGEncoderWriteContent(encoder, header, Content(kPixels, 40, 4)), 0);
  // One image per encoder.
  EXPECT_EQ(DexJPEGEncoderWriteContent(encoder, header, Content(kPixels, 40, 4)), kDexJPEGErrBadArgument);
  DexJPEGEncoderRelease(encoder);
  // The close comes from the one successful write. Neither the refused second image nor the
  // release adds another.
  EXPECT_EQ(sink.closes, 1);
  EXPECT_EQ(TurboDecode(sink.bytes).width, 40);
}

// A writer that refuses makes the call fail with -105 and the stream is
// neither ended nor closed.
TEST(EncoderStream, RefusingWriterFailsWith105) {
  for (int refuseFrom : {0, 1, 3}) {
    SCOPED_TRACE(refuseFrom);
    DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
    const uint8_t app[] = {1, 2, 3};
    MemorySink sink;
    // The sink counts accepted writes only, so once it starts refusing it refuses every later call
    // as well.
    sink.refuseFrom = refuseFrom;
    DexJPEGEncoder* encoder = nullptr;
    ASSERT_EQ(DexJPEGEncoderCreate(sink.Writer(), Options(8), &encoder), 0);
    const DexJPEGResult meta = DexJPEGEncoderWriteMetaData(encoder, {app, 3, 0});
    const DexJPEGResult content =
        DexJPEGEncoderWriteContent(encoder, {40, 24, 3, DexJPEGColorSpaceRGB}, Content(kPixels, 40, 4));
    // With 0 the very first write is refused, and that already happens in the metadata call. For
    // the later starting points the failure is checked on the content call.
    EXPECT_EQ(refuseFrom == 0 ? meta : content, kDexJPEGErrWriteFailed);
    DexJPEGEncoderRelease(encoder);
    EXPECT_EQ(sink.closes, 0);
    EXPECT_TRUE(sink.bytes.size() < 2 || sink.bytes[sink.bytes.size() - 1] != 0xD9);
  }
}

// A row source whose pointers operation fails in the second band.
TEST(EncoderStream, RefusedBandFailsWith350) {
  using namespace DexJPEG::Impl;
  DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
  for (int entropyMode : {0, 2}) {
    for (int frameMode : {1, 3}) {
      struct Rows {
        DexJPEGImageContent content;
        int calls = 0;
        int ends = 0;
      } rows{Content(kPixels, 40, 4)};
      EncodeContentSource source;
      source.user = &rows;
      source.pointers = [](void* user, uint32_t position, uint32_t, DexJPEGImageContent* out) {
        auto& r = *static_cast<Rows*>(user);
        // At level 8 a band is 8 rows, so the 24-row image needs three. The first is served, and
        // the refusal arrives with part of the image already taken in.
        if (++r.calls == 2) return false;
        *out = r.content;
        // The low 16 bits of `position` are the band's first row; the plane pointers are moved
        // down to it from the top of the image.
        for (int i = 0; i < 3; ++i) out->channels[i] += (position & 0xFFFF) * r.content.rowStride;
        return true;
      };
      source.end = [](void* user) { ++static_cast<Rows*>(user)->ends; };
      MemorySink sink;
      auto* encoder = new JPEGEncoder(sink.Writer(), Options(8, frameMode, entropyMode));
      EXPECT_EQ(encoder->WriteContent({40, 24, 3, DexJPEGColorSpaceRGB}, source), kDexJPEGErrCallbackRefused);
      delete encoder;
      // `end` must not be called for a source that failed.
      EXPECT_EQ(rows.ends, 0);
      EXPECT_EQ(sink.closes, 0);
    }
  }
}

// Jobs of the sampled road split each band's MCU columns in equal runs; run
// on real threads they give the same bytes as on the calling thread.
TEST(EncoderStream, ParallelJobsSplitColumnsAndMatchSerialOutput) {
  using namespace DexJPEG::Impl;
  struct Host {
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    std::vector<std::thread> running;
  };
  // Static because the callbacks must be capture-free lambdas to convert to function pointers, so
  // they can only reach the state this way.
  static Host host;
  DexJPEGTaskManager tasks = defaultDexJPEGTaskManager;
  tasks.threadCount = [](void*) { return 4; };
  tasks.run = [](void*, void* task, DexJPEGTaskEntry entry) {
    auto* job = static_cast<JPEGThreadEncodeParams*>(task);
    // Recorded on the calling thread before the job starts, so the list needs no lock and keeps
    // the order in which jobs were handed out.
    host.ranges.push_back({job->firstMCU, job->mcuCount});
    host.running.emplace_back([task, entry] { entry(task); });
    return 1;
  };
  tasks.wait = [](void*) {
    for (std::thread& t : host.running) t.join();
    // Threads can be joined only once, so the list is emptied before the next band adds its own.
    host.running.clear();
    return 1;
  };
  // 10 MCUs of 16 pixels per row at level 3.
  const int w = 153, h = 40;
  const auto pixels = jpegtest::MakeImage(w, h, 3, 2);
  const Encoded serial = Encode(Options(3), pixels, w, h, 3);
  // Encode calls DexJPEGLibInit with the defaults itself. The test counts on that call leaving
  // already installed managers in place, so the threaded ones have to go in after a terminate.
  DexJPEGLibTerminate();
  DexJPEGLibInit(defaultDexJPEGMemoryManager, tasks);
  const Encoded parallel = Encode(Options(3), pixels, w, h, 3);
  DexJPEGLibTerminate();
  DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
  ASSERT_EQ(parallel.result, 0);
  EXPECT_EQ(parallel.bytes, serial.bytes);
  ASSERT_EQ(host.ranges.size(), 4u * 3u);  // three bands
  const std::vector<std::pair<uint32_t, uint32_t>> first(host.ranges.begin(), host.ranges.begin() + 4);
  // 153 pixels make 10 MCUs, and 10 over 4 jobs rounds up to 3 each, leaving 1 for the last. The
  // 40 rows make three bands of 16, the last one partial.
  EXPECT_EQ(first, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 3}, {3, 3}, {6, 3}, {9, 1}}));
}

// The encoder's tables are aligned for the vector forms past the 16 bytes a
// host's blocks promise: its object lies at its own alignment whatever the
// host answers, and the host gets back the very blocks it gave.
TEST(EncoderStream, ObjectsKeepTheirAlignmentOnAHostsBlocks) {
  static std::map<void*, void*> given;  // what the host answered -> what it allocated
  DexJPEGMemoryManager memory{};
  memory.allocate = [](void*, uint32_t size, uint8_t) -> void* {
    // Rounding up skips at most 31 bytes and the offset adds 16, so 47 spare bytes are the most
    // that is used. A raw address of 0x1010 rounds to 0x1020 and the block starts at 0x1030.
    auto* raw = static_cast<uint8_t*>(std::malloc(size + 48));
    // 16 bytes past a 32-byte boundary: aligned for the host's promise only.
    uint8_t* block = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(raw) + 31) & ~uintptr_t(31)) + 16;
    given[block] = raw;
    return block;
  };
  memory.release = [](void*, void* block, uint8_t) {
    ASSERT_EQ(given.count(block), 1u);
    std::free(given[block]);
    given.erase(block);
  };
  DexJPEGLibTerminate();
  DexJPEGLibInit(memory, defaultDexJPEGTaskManager);
  DexJPEGEncodeOptions options;
  DexJPEGEncodeOptionsInitDefault(&options);
  // The writer is empty because the encoder is only constructed and destroyed, never asked to
  // write.
  auto* encoder = new DexJPEG::Impl::JPEGEncoder(DexJPEGWriter{}, options);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(encoder) % alignof(DexJPEG::Impl::JPEGEncoder), 0u);
  delete encoder;
  DexJPEGLibTerminate();
  DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
  // Checked after the terminate, so it covers whatever the library itself took from the host as
  // well as the encoder.
  EXPECT_TRUE(given.empty());
}

// The object layer: a Writer subclass receives the stream and its close; every
// failure arrives as DexJPEG::Exception with the flat interface's code.
TEST(EncoderObjects, WriterAndEncoder) {
  class VectorWriter : public DexJPEG::Writer {
   public:
    bool Write(unsigned char* buffer, unsigned int size, unsigned int*) override {
      if (refuse) return false;
      bytes.insert(bytes.end(), buffer, buffer + size);
      return true;
    }
    void Close() override { ++closes; }
    std::vector<uint8_t> bytes;
    int closes = 0;
    bool refuse = false;
  };
  DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
  const uint8_t app[] = {'x'};
  VectorWriter writer;
  {
    DexJPEG::Encoder encoder(writer, Options(8));
    encoder.WriteMetaData({app, 1, 13});
    // The failure is caught and the same encoder then writes its image, so a refused segment must
    // leave it usable.
    try {
      encoder.WriteMetaData({nullptr, 1, 13});
      ADD_FAILURE() << "no exception";
    } catch (const DexJPEG::Exception& e) {
      EXPECT_EQ(e.Code(), kDexJPEGErrBadArgument);
    }
    encoder.WriteContent({40, 24, 3, DexJPEGColorSpaceRGB}, Content(kPixels, 40, 4));
  }
  EXPECT_EQ(writer.closes, 1);
  EXPECT_EQ(Markers(Segments(writer.bytes))[1], 0xED);
  EXPECT_EQ(TurboDecode(writer.bytes).width, 40);

  VectorWriter refusing;
  refusing.refuse = true;
  DexJPEG::Encoder encoder(refusing, Options(8));
  try {
    encoder.WriteContent({40, 24, 3, DexJPEGColorSpaceRGB}, Content(kPixels, 40, 4));
    ADD_FAILURE() << "no exception";
  } catch (const DexJPEG::Exception& e) {
    EXPECT_EQ(e.Code(), kDexJPEGErrWriteFailed);
  }
  // Read while the encoder is still alive: the failed write itself must not have closed the
  // writer.
  EXPECT_EQ(refusing.closes, 0);
}

}  // namespace
