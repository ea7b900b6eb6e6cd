// DecoderBehaviourTests.cpp - the decoder's header facts, result codes, damaged data and output layouts.
#include "JpegTestSupport.h"

#include "formats/jpeg/DexJPEGObjects.h"
#include "formats/jpeg/source/JPEGHuffman.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace jpegtest;

namespace {

// Offset of the first marker `code` (the 0xFF byte), or npos.
size_t FindMarker(const std::vector<uint8_t>& jpeg, uint8_t code) {
  // Raw byte scan: segment lengths are not followed, so a matching pair inside a payload would be
  // found too. The tests add fixed offsets to the answer: 0 and 1 are the marker, 2 and 3 the
  // segment length, 4 the first payload byte. Writing the bound as i + 1 < size keeps an empty
  // vector from wrapping round.
  for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == code) return i;
  }
  return std::string::npos;
}

// With the default 2x2 sampling an MCU covers 16x16 pixels, so 40x24 takes 3 by 2 MCUs and the
// last column and row reach past the picture. Several tests call this again instead of keeping a
// copy, which relies on equal arguments giving equal streams.
std::vector<uint8_t> SmallJpeg(int components = 3, int h = 2, int v = 2, int restart = 0) {
  EncodeSpec spec;
  spec.width = 40;
  spec.height = 24;
  spec.components = components;
  spec.hSampling = h;
  spec.vSampling = v;
  spec.restartMCUs = restart;
  return Encode(spec, MakeImage(spec.width, spec.height, components));
}

struct HeaderResult {
  DexJPEGResult result;
  DexJPEGHeader header;
};

// Creates a decoder, reads the header alone and releases the decoder before `source` goes out of
// scope, since the reader works through that object. A creation failure is recorded by EXPECT and
// does not stop the helper; the header's result code is handed back for the caller to judge.
HeaderResult ReadHeader(const std::vector<uint8_t>& jpeg, DexJPEGDecodeOptions options, uint8_t lenient = 0) {
  DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
  MemorySource source{jpeg.data(), jpeg.size()};
  DexJPEGDecoder* decoder = nullptr;
  EXPECT_EQ(DexJPEGDecoderCreate(source.Reader(), options, lenient, nullptr, &decoder), 0);
  HeaderResult r{};
  r.result = DexJPEGDecoderReadHeader(decoder, nullptr, &r.header);
  DexJPEGDecoderRelease(decoder);
  return r;
}

TEST(DecoderHeader, ReportsFullSizeOrTheBlockGrid) {
  EncodeSpec spec{100, 75, 3, 2, 2, 90};
  const auto jpeg = Encode(spec, MakeImage(100, 75, 3));
  HeaderResult full = ReadHeader(jpeg, {1, 1});
  EXPECT_EQ(full.result, 0);
  EXPECT_EQ(full.header.width, 100);
  EXPECT_EQ(full.header.height, 75);
  EXPECT_EQ(full.header.componentCount, 3);
  EXPECT_EQ(full.header.colorSpace, DexJPEGColorSpaceRGB);
  HeaderResult reduced = ReadHeader(jpeg, {8, 8});
  EXPECT_EQ(reduced.result, 0);
  // The reduced size counts the blocks of whole MCUs, not the picture's size divided by 8. With
  // 2x2 sampling 100 pixels need 7 MCUs of 16, two blocks each, so 14, where rounding 100 / 8 up
  // would give 13. The height takes 5 MCUs, so 10.
  EXPECT_EQ(reduced.header.width, 14);
  EXPECT_EQ(reduced.header.height, 10);
}

TEST(DecoderHeader, DefaultColourSpaceFollowsTheComponentCount) {
  EXPECT_EQ(ReadHeader(SmallJpeg(1), {1, 1}).header.colorSpace, DexJPEGColorSpaceGray);
  EXPECT_EQ(ReadHeader(SmallJpeg(4, 1, 1), {1, 1}).header.colorSpace, DexJPEGColorSpaceCMYK);
}

TEST(DecoderHeader, SkipsBytesBeforeTheStartOfImage) {
  auto jpeg = SmallJpeg();
  // Holds a stuffed FF 00 and an end marker FF D9, so the search has to pass over 0xFF bytes that
  // do not begin FF D8 and must not stop at an end of image that comes before any start.
  std::vector<uint8_t> junk = {0x12, 0xFF, 0x00, 0xFF, 0xD9, 0x55};  // another image's trailer
  jpeg.insert(jpeg.begin(), junk.begin(), junk.end());
  DexJPEGResult result = 1;
  const Image ours = Decode(jpeg, DexJPEGColorSpaceRGB, 3, false, &result);
  EXPECT_EQ(result, 0);
  // The expected picture comes from the stream without the junk. The tolerance of 2 leaves room
  // for two decoders that round differently; tests that compare this decoder with itself ask for
  // equality.
  EXPECT_LE(MaxDifference(ours, ReferenceDecode(SmallJpeg(), 1)), 2);
}

TEST(DecoderHeader, NoUsableFrameAnswersMinus7) {
  auto jpeg = SmallJpeg();
  // Dropping two bytes removes just the FF D8 start marker. The frame header is still in the
  // stream, yet without the start the answer is the same as for empty input.
  EXPECT_EQ(ReadHeader(std::vector<uint8_t>(jpeg.begin() + 2, jpeg.end()), {1, 1}).result, kDexJPEGErrNoFrame);
  EXPECT_EQ(ReadHeader({}, {1, 1}).result, kDexJPEGErrNoFrame);
  // Lossless and arithmetic-coded frames are not decoded.
  for (uint8_t sof : {0xC3, 0xC9}) {
    auto other = jpeg;
    // Changes the marker's code byte alone and leaves the frame header's contents valid, so the
    // refusal can come only from the kind of frame.
    other[FindMarker(other, 0xC0) + 1] = sof;
    EXPECT_EQ(ReadHeader(other, {1, 1}).result, kDexJPEGErrNoFrame) << int(sof);
  }
}

// Patches one byte of a segment: `at` counts from the segment's marker.
struct Patch {
  const char* name;
  uint8_t marker;
  // Offset 4 is the first byte after the marker and the two length bytes; in a frame header 9 is
  // then the component count and 11 the first component's sampling byte.
  size_t at;
  uint8_t value;
  DexJPEGResult expected;
};

// Each row damages one byte of an otherwise good stream. Sampling bytes hold H in the high nibble
// and V in the low one: 0x02 gives H = 0, 0x51 gives H = 5, and 0x31 at offset 14 gives the second
// component H = 3 beside the first one's 2, a ratio that is not whole. At offset 20 of a Huffman
// segment lies the count of 16-bit codes, and 255 of them need more symbols than the segment
// holds.
TEST(DecoderHeader, BadSegmentsGetTheirResultCodes) {
  // Segment layouts: DQT FF DB Lh Ll PqTq q0..; DHT FF C4 Lh Ll TcTh L1..L16
  // V..; SOF FF C0 Lh Ll P Yh Yl Xh Xl Nf (C HV Tq)*; SOS FF DA Lh Ll Ns
  // (Cs TdTa)* Ss Se AhAl.
  const Patch kPatches[] = {
      {"quant table number", 0xDB, 4, 0x04, kDexJPEGErrQuantTableNumber},
      {"quant precision", 0xDB, 4, 0x20, kDexJPEGErrQuantPrecision},
      {"quant 16-bit short", 0xDB, 4, 0x10, kDexJPEGErrQuantTableShort},
      {"huffman table number", 0xC4, 4, 0x04, kDexJPEGErrHuffmanTable},
      {"huffman class", 0xC4, 4, 0x20, kDexJPEGErrHuffmanTable},
      {"huffman counts overrun", 0xC4, 20, 0xFF, kDexJPEGErrHuffmanTable},
      {"component count 0", 0xC0, 9, 0, kDexJPEGErrComponentCount},
      {"component count 5", 0xC0, 9, 5, kDexJPEGErrComponentCount},
      {"sampling factor 0", 0xC0, 11, 0x02, kDexJPEGErrFrameHeader},
      {"sampling factor 5", 0xC0, 11, 0x51, kDexJPEGErrFrameHeader},
      {"ratio that does not divide", 0xC0, 14, 0x31, kDexJPEGErrFrameHeader},
      {"frame quant table 4", 0xC0, 12, 4, kDexJPEGErrFrameHeader},
      {"scan component count 5", 0xDA, 4, 5, kDexJPEGErrScanHeader},
      {"scan component not in frame", 0xDA, 5, 9, kDexJPEGErrScanHeader},
      {"scan table 4", 0xDA, 6, 0x40, kDexJPEGErrScanHeader},
      {"scan component twice", 0xDA, 7, 1, kDexJPEGErrScanHeader},
      {"spectral end 64", 0xDA, 12, 64, kDexJPEGErrScanHeader},
  };
  const auto jpeg = SmallJpeg();
  for (const Patch& p : kPatches) {
    // A fresh copy for each row keeps one patch from hiding behind the result code of an earlier
    // one.
    auto bad = jpeg;
    const size_t at = FindMarker(bad, p.marker);
    // Has to stop the test here: npos plus an offset would wrap and index the wrong byte.
    ASSERT_NE(at, std::string::npos) << p.name;
    bad[at + p.at] = p.value;
    EXPECT_EQ(ReadHeader(bad, {1, 1}).result, p.expected) << p.name;
  }
}

TEST(DecoderHeader, HuffmanSymbolWithSizeAbove11IsDamagedData) {
  auto jpeg = SmallJpeg();
  const size_t dht = FindMarker(jpeg, 0xC4);
  // Offset 4 is the class and number byte, the 16 counts follow, and 4 + 17 is the first symbol.
  // The value asks for 12 extra bits, one above the limit of 11. The table is well formed in its
  // counts and length, hence a different code from the segment errors above.
  jpeg[dht + 4 + 17] = 0x0C;  // the first symbol of the first table
  EXPECT_EQ(ReadHeader(jpeg, {1, 1}).result, kDexJPEGErrDamagedData);
}

TEST(DecoderHeader, StreamEndingInsideTheScanLengthIsPrematureInBothModes) {
  auto jpeg = SmallJpeg();
  // Keeps FF, DA and the high byte of the length, so the stream ends between the two length bytes.
  // Leniency covers missing scan data, not a scan header that cannot be read.
  jpeg.resize(FindMarker(jpeg, 0xDA) + 3);
  EXPECT_EQ(ReadHeader(jpeg, {1, 1}, 0).result, kDexJPEGErrPrematureEnd);
  EXPECT_EQ(ReadHeader(jpeg, {1, 1}, 1).result, kDexJPEGErrPrematureEnd);
}

TEST(DecoderContent, MissingRestartMarkerLeavesFlatGreyMCUsAndNoError) {
  EncodeSpec spec{64, 8, 3, 1, 1, 90, 2};  // eight MCUs in one row, a marker after every two
  const auto good = Encode(spec, MakeImage(64, 8, 3));
  auto bad = good;
  const size_t rst = FindMarker(bad, 0xD0);
  ASSERT_NE(rst, std::string::npos);
  // Takes out both bytes of the first restart marker, so the data of the third MCU follows
  // directly on that of the second. The markers further on stay in the stream.
  bad.erase(bad.begin() + long(rst), bad.begin() + long(rst) + 2);
  DexJPEGResult result = 1;
  const Image ours = Decode(bad, DexJPEGColorSpaceRGB, 3, false, &result);
  EXPECT_EQ(result, 0);
  const Image reference = ReferenceDecode(good, 1);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 64; ++x) {
      for (int c = 0; c < 3; ++c) {
        const size_t i = (size_t(y) * 64 + x) * 3 + c;
        // At 1x1 sampling an MCU is 8 pixels wide, so the two MCUs before the removed marker cover
        // x = 0 to 15.
        if (x < 16) {
          EXPECT_LE(std::abs(int(ours.pixels[i]) - int(reference.pixels[i])), 2) << x << "," << y;
        } else {
          // All 48 remaining columns must be grey: the later restart markers do not bring the
          // picture back. Blocks without coefficients sit at the middle level 128 in all three
          // components, and neutral chroma turns that into R = G = B = 128, so the comparison can
          // be exact.
          EXPECT_EQ(ours.pixels[i], 128) << x << "," << y;
        }
      }
    }
  }
}

TEST(DecoderContent, TruncatedDataFailsWhenStrictAndDecodesWhenLenient) {
  EncodeSpec spec{48, 48, 3, 2, 2, 90};
  const auto whole = Encode(spec, MakeImage(48, 48, 3));
  // Two thirds of the entire stream, headers included, which puts the cut inside the scan data. No
  // end marker is left either.
  const auto cut = std::vector<uint8_t>(whole.begin(), whole.begin() + long(whole.size() * 2 / 3));
  DexJPEGResult strict = 1, lenient = 1;
  Decode(cut, DexJPEGColorSpaceRGB, 3, false, &strict, false);
  EXPECT_EQ(strict, kDexJPEGErrScanData);
  const Image ours = Decode(cut, DexJPEGColorSpaceRGB, 3, false, &lenient, true);
  EXPECT_EQ(lenient, 0);
  const Image reference = ReferenceDecode(whole, 1);
  Image top = ours, topReference = reference;
  // With 2x2 sampling a band of MCUs is 16 rows high, so the 48 rows are three bands and just the
  // first is compared. Where exactly the lower ones break off depends on the data.
  top.height = topReference.height = 16;  // the first band came before the cut
  EXPECT_LE(MaxDifference(top, topReference), 2);
}

// Scan data cut short just before the end marker: the blocks that run into
// the marker read 0 bits from it, as they would read bytes of zeros, however
// near the end of the data they start.
TEST(DecoderContent, BlocksCutShortBeforeTheEndMarkerReadZeroBits) {
  EncodeSpec spec{64, 16, 1, 1, 1, 95};
  const auto whole = Encode(spec, MakeImage(64, 16, 1, 3));
  ASSERT_GT(whole.size(), 20u);
  const std::vector<uint8_t> end(whole.end() - 2, whole.end());
  // The cuts below are counted from the end marker, so it must be the last two bytes; otherwise
  // they would remove something other than scan data.
  ASSERT_EQ(end, (std::vector<uint8_t>{0xFF, 0xD9}));
  for (int cut : {1, 4, 9}) {
    // Removes the end marker and then 1, 4 or 9 bytes of scan data, so the data runs out at
    // different distances from the start of a block.
    std::vector<uint8_t> truncated(whole.begin(), whole.end() - 2 - cut);
    std::vector<uint8_t> zeros = truncated;
    // 600 bytes are 4800 zero bits for a picture of just 16 blocks (8 across, 2 down), ample for
    // the blocks left undecoded at the cut.
    zeros.insert(zeros.end(), 600, 0);
    // Both streams get the end marker back, so they differ in nothing but the zeros before it. The
    // loop goes over pointers because it must change the two vectors themselves.
    for (auto* stream : {&truncated, &zeros}) stream->insert(stream->end(), end.begin(), end.end());
    // The 1/8 decode needs one value per block and still has to pass over the other codes, so the
    // end of the data is checked for it as well.
    for (bool reduced : {false, true}) {
      DexJPEGResult a = 1, b = 1;
      const Image atMarker = Decode(truncated, DexJPEGColorSpaceGray, 1, reduced, &a, true);
      const Image withZeros = Decode(zeros, DexJPEGColorSpaceGray, 1, reduced, &b, true);
      EXPECT_EQ(a, 0) << cut;
      EXPECT_EQ(b, 0) << cut;
      EXPECT_TRUE(atMarker.pixels == withZeros.pixels) << "cut " << cut << (reduced ? " 1/8" : "");
    }
  }
}

TEST(DecoderContent, ExactDCLevels) {
  // A flat image at 148 with every quantiser 16: DC 10, so every sample is
  // (10 * 16 * 65536 + 0x7FFF) >> 16 = 160 units, 128 + 20.
  EncodeSpec spec{16, 16, 1, 1, 1, 50};
  std::vector<uint8_t> flat(256, 148);
  auto jpeg = Encode(spec, flat);
  const size_t dqt = FindMarker(jpeg, 0xDB);
  // The table's 64 steps begin after the marker, the length and the precision and number byte,
  // hence + 5. The DC level in the stream was made with the encoder's own step: (148 - 128) * 8 =
  // 160, and 160 / 16 = 10. Setting the steps to 16 fixes the arithmetic whatever the AC steps
  // were, as a flat block has no AC levels.
  for (int k = 0; k < 64; ++k) jpeg[dqt + 5 + k] = 16;
  DexJPEGResult result = 1;
  const Image ours = Decode(jpeg, DexJPEGColorSpaceGray, 1, false, &result);
  ASSERT_EQ(result, 0);
  // No tolerance here, unlike the comparisons with the reference decoder: the level is worked out
  // by hand and has a single right answer.
  for (uint8_t v : ours.pixels) ASSERT_EQ(v, 148);
}

TEST(DecoderContent, OutOfRangeFramesAreRefusedAsOutOfMemory) {
  // 65535 x 65535 with one scan per component needs whole-image stores far
  // past any sane size.
  auto jpeg = Encode({16, 16, 3, 1, 1, 90, 0, true}, MakeImage(16, 16, 3));
  const size_t sof = FindMarker(jpeg, 0xC0);
  // Offsets 5 and 6 hold the height, 7 and 8 the width. The scan data still belongs to a 16x16
  // picture, so the refusal must follow from the declared size alone.
  jpeg[sof + 5] = jpeg[sof + 6] = jpeg[sof + 7] = jpeg[sof + 8] = 0xFF;
  DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
  MemorySource source{jpeg.data(), jpeg.size()};
  DexJPEGDecoder* decoder = nullptr;
  ASSERT_EQ(DexJPEGDecoderCreate(source.Reader(), {1, 1}, 0, nullptr, &decoder), 0);
  // Four bytes are enough only because the decode must be refused before it writes a sample. The
  // content is read without a header call first, so the size check has to be reached from that
  // call as well.
  uint8_t pixel[4];
  DexJPEGImageContent content{{pixel, pixel + 1, pixel + 2, nullptr}, 3, 0, 3};
  EXPECT_EQ(DexJPEGDecoderReadContent(decoder, DexJPEGColorSpaceRGB, content), kDexJPEGErrOutOfMemory);
  DexJPEGDecoderRelease(decoder);
}

// Decodes `jpeg` into a buffer with the given layout; answers the result.
DexJPEGResult DecodeInto(const std::vector<uint8_t>& jpeg, DexJPEGColorSpace space, DexJPEGImageContent content,
                         DexJPEGDecodeOptions options = {1, 1}) {
  // Reads the header first and then the content, as a client would, and answers the content's
  // result alone. The caller must size the buffers behind `content` beforehand, for the size that
  // `options` gives; nothing here compares them with the header.
  DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
  MemorySource source{jpeg.data(), jpeg.size()};
  DexJPEGDecoder* decoder = nullptr;
  EXPECT_EQ(DexJPEGDecoderCreate(source.Reader(), options, 0, nullptr, &decoder), 0);
  DexJPEGHeader header{};
  DexJPEGDecoderReadHeader(decoder, nullptr, &header);
  const DexJPEGResult r = DexJPEGDecoderReadContent(decoder, space, content);
  DexJPEGDecoderRelease(decoder);
  return r;
}

TEST(DecoderOutput, XRGBWithPaddedRowsMatchesRGB) {
  const auto jpeg = SmallJpeg();
  DexJPEGResult result = 1;
  const Image rgb = Decode(jpeg, DexJPEGColorSpaceRGB, 3, false, &result);
  ASSERT_EQ(result, 0);
  // 160 bytes of pixels and 12 of padding, so a row step of 172 that a decoder working out 40 * 4
  // for itself would miss.
  const int rowStride = 40 * 4 + 12;
  // The fill value 7 marks bytes that were not written and is looked for again in the padding
  // below.
  std::vector<uint8_t> buffer(size_t(rowStride) * 24, 7);
  uint8_t* base = buffer.data();
  // The channel pointers follow the colour space's own order: X is at base, then R, G and B. That
  // is why colour c is compared at px[1 + c] and px[0] must be the opaque 255.
  ASSERT_EQ(DecodeInto(jpeg, DexJPEGColorSpaceXRGB, {{base, base + 1, base + 2, base + 3}, 4, rowStride, 4}), 0);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 40; ++x) {
      const uint8_t* px = base + y * rowStride + x * 4;
      ASSERT_EQ(px[0], 255);
      for (int c = 0; c < 3; ++c) ASSERT_EQ(px[1 + c], rgb.pixels[(size_t(y) * 40 + x) * 3 + c]);
    }
    for (int pad = 160; pad < rowStride; ++pad) ASSERT_EQ(base[y * rowStride + pad], 7);
  }
}

TEST(DecoderOutput, PlanarRGBMatchesInterleaved) {
  const auto jpeg = SmallJpeg();
  DexJPEGResult result = 1;
  const Image rgb = Decode(jpeg, DexJPEGColorSpaceRGB, 3, false, &result);
  std::vector<uint8_t> planes(40 * 24 * 3);
  uint8_t* p = planes.data();
  // The same content structure describes planes: 40 * 24 = 960 bytes lie between the channel
  // pointers, and a pixel step of 1 with a row step of 40 makes each plane contiguous. Pixel i of
  // colour c is then at c * 960 + i, against i * 3 + c when interleaved.
  ASSERT_EQ(DecodeInto(jpeg, DexJPEGColorSpaceRGB, {{p, p + 960, p + 1920, nullptr}, 1, 40, 3}), 0);
  for (size_t i = 0; i < 960; ++i) {
    for (int c = 0; c < 3; ++c) ASSERT_EQ(planes[c * 960 + i], rgb.pixels[i * 3 + c]);
  }
}

TEST(DecoderOutput, ColourSpacesThatWriteNothingOrAreRefused) {
  const auto jpeg = SmallJpeg();
  std::vector<uint8_t> buffer(40 * 24 * 4, 7);
  uint8_t* b = buffer.data();
  const DexJPEGImageContent content{{b, b + 1, b + 2, b + 3}, 4, 160, 4};
  // These two calls name the colour space by number and must be refused, whereas CMYK below is a
  // known space that three components cannot supply and answers 0.
  EXPECT_EQ(DecodeInto(jpeg, 3, content), kDexJPEGErrBadArgument);
  EXPECT_EQ(DecodeInto(jpeg, 8, content), kDexJPEGErrBadArgument);
  // CMYK from three components writes nothing and succeeds.
  EXPECT_EQ(DecodeInto(jpeg, DexJPEGColorSpaceCMYK, content), 0);
  // Counted after all three calls, so it shows that the two refused ones left the buffer alone
  // too. The one-channel call below comes after the count and is judged by its result code only.
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 7), long(buffer.size()));
  // Too few channels for the colour space.
  const DexJPEGImageContent one{{b, nullptr, nullptr, nullptr}, 1, 40, 1};
  EXPECT_EQ(DecodeInto(jpeg, DexJPEGColorSpaceRGB, one), kDexJPEGErrBadArgument);
}

// The same picture is encoded once with its components together in one scan and once with a scan
// for each component. Asked for grey, the first gives its luma and the second succeeds without
// writing, so a caller cannot tell from result 0 that pixels were put out.
TEST(DecoderOutput, GreyOfThreeComponentsOnlyOnTheStreamingRoad) {
  const auto streaming = SmallJpeg(3, 1, 1);
  const auto buffered = Encode({40, 24, 3, 1, 1, 90, 0, true}, MakeImage(40, 24, 3));
  std::vector<uint8_t> grey(40 * 24, 7);
  const DexJPEGImageContent content{{grey.data(), nullptr, nullptr, nullptr}, 1, 40, 1};
  EXPECT_EQ(DecodeInto(streaming, DexJPEGColorSpaceGray, content), 0);
  const Image luma = ReferenceDecode(streaming, 1, true, true);
  // The reference decode keeps three samples per pixel with luma first, hence the step of 3 on its
  // side and 1 on ours.
  for (size_t i = 0; i < grey.size(); ++i) ASSERT_LE(std::abs(int(grey[i]) - int(luma.pixels[i * 3])), 2);
  // Wipes the luma of the first decode; without it the count below could not tell old samples from
  // new ones.
  std::fill(grey.begin(), grey.end(), 7);
  EXPECT_EQ(DecodeInto(buffered, DexJPEGColorSpaceGray, content), 0);
  EXPECT_EQ(std::count(grey.begin(), grey.end(), 7), long(grey.size()));
}

TEST(DecoderOutput, FourComponentsWithoutTheTransformSegmentAreYCCK) {
  EncodeSpec spec{32, 16, 4, 1, 1, 95, 0, false, true, true};  // YCCK, segment left out
  const auto jpeg = Encode(spec, MakeImage(32, 16, 4));
  EncodeSpec withSegment = spec;
  // The reference gets the same image with the segment present, so its colour transform is stated
  // in the stream. Our decoder must reach the same CMYK from the stream that lacks the segment.
  withSegment.noTransformSegment = false;
  DexJPEGResult result = 1;
  const Image ours = Decode(jpeg, DexJPEGColorSpaceCMYK, 4, false, &result);
  ASSERT_EQ(result, 0);
  EXPECT_LE(MaxDifference(ours, ReferenceDecode(Encode(withSegment, MakeImage(32, 16, 4)), 1)), 2);
}

TEST(DecoderOutput, NativeOfTwoComponentsWritesBothRGBWritesNothing) {
  // A two-component frame: a three-component image with one scan per
  // component, its frame cut to two components and its third scan removed.
  const auto three = Encode({16, 8, 3, 1, 1, 90, 0, true}, MakeImage(16, 8, 3));
  auto two = three;
  // The component count is at offset 9. The segment length is not touched, so the third
  // component's three bytes stay in the segment as a surplus the decoder has to step over.
  two[FindMarker(two, 0xC0) + 9] = 2;
  size_t third = FindMarker(two, 0xDA);
  // Each search runs on a copy that starts two bytes past the scan marker just found, and its
  // answer is relative to that copy; adding third + 2 turns it back into an offset in `two`. After
  // two rounds `third` has moved from the first scan to the third.
  third = FindMarker(std::vector<uint8_t>(two.begin() + long(third) + 2, two.end()), 0xDA) + third + 2;
  third = FindMarker(std::vector<uint8_t>(two.begin() + long(third) + 2, two.end()), 0xDA) + third + 2;
  // Erases from the third scan's marker up to the end marker, which stays in place to close the
  // stream.
  two.erase(two.begin() + long(third), two.begin() + long(FindMarker(two, 0xD9)));
  DexJPEGResult result = 1;
  const Image native = Decode(two, DexJPEGColorSpaceNative, 2, false, &result);
  ASSERT_EQ(result, 0);
  const Image reference = Decode(three, DexJPEGColorSpaceNative, 3, false, &result);
  for (size_t i = 0; i < 16 * 8; ++i) {
    // The native samples are the components without colour conversion, so cutting the third one
    // off must leave the first two exactly as they were. Pixels are 2 samples apart here and 3 in
    // the reference.
    ASSERT_EQ(native.pixels[i * 2], reference.pixels[i * 3]);
    ASSERT_EQ(native.pixels[i * 2 + 1], reference.pixels[i * 3 + 1]);
  }
  const Image rgb = Decode(two, DexJPEGColorSpaceRGB, 3, false, &result);
  EXPECT_EQ(result, 0);
  // The buffer must still hold 0xA5 everywhere: RGB needs three components, so the decode answers
  // 0 and puts out nothing, as CMYK from three components does.
  EXPECT_EQ(std::count(rgb.pixels.begin(), rgb.pixels.end(), 0xA5), long(rgb.pixels.size()));
}

TEST(DecoderInput, ShortReadsAndAppSegmentsOfAnyLength) {
  auto jpeg = SmallJpeg();
  // A 60,000-byte APP9 segment after SOI.
  std::vector<uint8_t> app = {0xFF, 0xE9, uint8_t((60002) >> 8), uint8_t(60002 & 0xFF)};
  // The segment's length field says 60002 (0xEA62), as it counts its own two bytes besides the
  // 60,000 of payload. The pattern changes from byte to byte, so a piece that is lost, repeated or
  // put in the wrong place shows up in the comparison.
  for (int i = 0; i < 60000; ++i) app.push_back(uint8_t(i * 7));
  jpeg.insert(jpeg.begin() + 2, app.begin(), app.end());

  // Init is asked for a buffer when a segment begins, and Process reports its bytes and whether it
  // is complete. Only index 9 is given storage; for the others `*buffer` is left as it came.
  // Storage is sized once here because the decoder writes through the pointer afterwards, and a
  // later resize could move it.
  struct Collector : DexJPEG::MetaDataHandler {
    std::vector<uint8_t> storage;
    std::vector<int> indexes;
    int completeLength = -1;
    void InitMetaData(unsigned char index, unsigned short length, unsigned char** buffer) override {
      indexes.push_back(index);
      if (index == 9) {
        storage.resize(length);
        *buffer = storage.data();
      }
    }
    void ProcessMetaData(unsigned char, unsigned short length, unsigned char*, unsigned char complete) override {
      // A later completion of another segment would replace this value, so the 60,000 expected
      // below must be the last one reported, and it must be the full length rather than that of a
      // final piece.
      if (complete) completeLength = length;
    }
  } collector;
  struct ChunkReader : DexJPEG::Reader {
    MemorySource source;
    // Passes the calls on to a MemorySource limited to 7 bytes a read, so headers, payload and
    // scan data all arrive in pieces; the APP9 payload alone takes at least 8572 of them. The
    // source points into the caller's vector, which must therefore stay unchanged while the reader
    // is in use.
    explicit ChunkReader(const std::vector<uint8_t>& j) : source{j.data(), j.size()} { source.maxChunk = 7; }
    bool Skip(unsigned int n) override { return source.Reader().skip(&source, n); }
    bool Read(unsigned char* b, unsigned int n, unsigned int* got) override {
      return source.Reader().read(&source, b, n, got);
    }
    void Close() override {}
  } reader(jpeg);
  DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
  DexJPEG::Decoder decoder(reader, {1, 1}, 0, nullptr);
  const DexJPEGHeader header = decoder.ReadHeader(&collector);
  EXPECT_EQ(header.width, 40);
  EXPECT_EQ(collector.completeLength, 60000);
  // Skips the marker and the length, four bytes in all: the handler is given the payload only.
  EXPECT_EQ(collector.storage, std::vector<uint8_t>(app.begin() + 4, app.end()));
  EXPECT_EQ(collector.indexes.front(), 9);
  std::vector<uint8_t> out(40 * 24 * 3);
  uint8_t* o = out.data();
  decoder.ReadContent(DexJPEGColorSpaceRGB, {{o, o + 1, o + 2, nullptr}, 3, 120, 3});
  DexJPEGResult result = 1;
  // Compared with an ordinary decode of the stream without the segment, and exactly: neither short
  // reads nor the extra segment may alter a sample.
  EXPECT_EQ(out, Decode(SmallJpeg(), DexJPEGColorSpaceRGB, 3, false, &result).pixels);
}

TEST(DecoderInput, TransformSegmentChoosesPlainCMYK) {
  // The reference encoder marks CMYK with transform 0; flipping the byte to 1
  // makes the same data YCCK, which changes the output.
  const auto plain = SmallJpeg(4, 1, 1);
  auto ycck = plain;
  const size_t app14 = FindMarker(ycck, 0xEE);
  ASSERT_NE(app14, std::string::npos);
  // Payload offset 11 of the APP14 segment: five letters of identifier, then three 2-byte fields,
  // then the transform byte. The scan data is the same in both streams, so a difference in the
  // output can come from the colour transform alone.
  ycck[app14 + 4 + 11] = 1;
  DexJPEGResult r1 = 1, r2 = 1;
  const Image a = Decode(plain, DexJPEGColorSpaceCMYK, 4, false, &r1);
  const Image b = Decode(ycck, DexJPEGColorSpaceCMYK, 4, false, &r2);
  EXPECT_EQ(r1, 0);
  EXPECT_EQ(r2, 0);
  EXPECT_LE(MaxDifference(a, ReferenceDecode(plain, 1)), 2);
  // A lower bound well above the tolerance of 2, so rounding cannot pass for a changed transform.
  EXPECT_GT(MaxDifference(a, b), 20);
}

// A thread keeps the Huffman tables it built for its later decodes. Files
// with tables of their own and the common ones, more of them than it keeps,
// decoded one after another and again on one thread, give what each gives
// on a thread of its own, where nothing was built before. The large frame's
// one pixel per block passes over its codes with windows built for that;
// the small frames after it take theirs one by one with the same tables.
TEST(DecoderTables, DecodesOnOneThreadGiveWhatFreshThreadsGive) {
  std::vector<std::string> names = {"cjpeg-420-optimized.jpg", "ffmpeg-420.jpg",         "cjpeg-444.jpg",
                                    "imagemagick-cmyk.jpg",    "cjpeg-420-progressive.jpg", "ffmpeg-422.jpg",
                                    "cjpeg-grey.jpg",          "cjpeg-refinement-script.jpg"};
  struct Output {
    DexJPEGResult result = 1;
    Image image;
  };
  auto decode = [](const std::vector<uint8_t>& jpeg, bool reduced) {
    Output out;
    out.image = Decode(jpeg, DexJPEGColorSpaceRGB, 3, reduced, &out.result);
    return out;
  };
  std::vector<std::vector<uint8_t>> files;
  for (const std::string& name : names) {
    files.push_back(ReadFile("tests/data/" + name));
    ASSERT_FALSE(files.back().empty()) << name;
  }
  EncodeSpec large;
  large.width = 400;
  large.height = 320;
  large.quality = 75;
  // Files and names get their entry at the same index, since messages look up the name by the
  // file's position. The large frame goes in the middle so that smaller frames are decoded after
  // it on the shared thread.
  files.insert(files.begin() + 3, Encode(large, MakeImage(400, 320, 3, 11)));
  names.insert(names.begin() + 3, "400x320 4:2:0");
  std::vector<Output> fresh;
  for (size_t i = 0; i < files.size(); ++i) {
    for (bool reduced : {false, true}) {
      // Joined at once: each decode gets a thread with nothing kept from before, and only one
      // thread at a time touches `fresh`. The results are stored in pairs, full size and then 1/8.
      std::thread([&] { fresh.push_back(decode(files[i], reduced)); }).join();
      ASSERT_EQ(fresh.back().result, 0) << names[i];
    }
  }
  std::thread([&] {
    // The first round meets the tables in file order; the second comes back to each file after all
    // the others have been through. With nine files at two scales that makes 36 decodes on this
    // thread.
    for (int round = 0; round < 2; ++round) {
      for (size_t i = 0; i < files.size(); ++i) {
        for (bool reduced : {false, true}) {
          const Output again = decode(files[i], reduced);
          // Follows the order in which the pairs were stored: for i = 3 the full decode is entry 6
          // and the 1/8 decode entry 7.
          const Output& first = fresh[2 * i + (reduced ? 1 : 0)];
          EXPECT_EQ(again.result, first.result) << names[i];
          EXPECT_TRUE(again.image.pixels == first.image.pixels) << names[i] << (reduced ? " 1/8" : "") << " round " << round;
        }
      }
    }
  }).join();
}

// The standard tables the reference encoder writes by default are the
// decoder's built-in ones, each the very table a decode would build from the
// segment (AC ones with their skip entries, with their pair entries and with
// neither); a table that differs in one symbol is not taken for one of them.
TEST(DecoderTables, TheStandardTablesAreBuiltAsADecodeBuildsThem) {
  using DexJPEG::Impl::SkipEntries;
  const std::vector<uint8_t> jpeg = SmallJpeg();
  int found = 0;
  for (size_t at = FindMarker(jpeg, 0xC4); at != std::string::npos && at + 4 < jpeg.size();) {
    // The length is big-endian and counts its own two bytes but not the marker, hence at + 2 +
    // length for the first byte after the segment.
    const size_t end = at + 2 + ((size_t(jpeg[at + 2]) << 8) | jpeg[at + 3]);
    // One segment may hold several tables, so the walk goes on to the segment's end. A table needs
    // at least 17 bytes, the class and number byte and 16 counts, before its symbols.
    for (size_t p = at + 4; p + 17 <= end;) {
      const uint8_t tc = jpeg[p] >> 4;
      const uint8_t* counts = jpeg.data() + p + 1;
      uint32_t total = 0;
      for (int i = 0; i < 16; ++i) total += counts[i];
      // DC tables (class 0) have no skip or pair entries, so the build below always uses kUnread
      // for them. All three requests must then return the same contents, with both flags off.
      for (SkipEntries skip : {SkipEntries::kUnread, SkipEntries::kBuilt, SkipEntries::kPairs}) {
        const DexJPEG::Impl::HuffmanTable* standard = DexJPEG::Impl::StandardHuffmanTable(tc, counts, skip);
        ASSERT_NE(standard, nullptr) << "class " << int(tc) << " table " << (jpeg[p] & 15);
        auto built = std::make_unique<DexJPEG::Impl::HuffmanTable>();
        ASSERT_EQ(DexJPEG::Impl::BuildHuffmanTable(tc, counts, counts + 16, tc == 1 ? skip : SkipEntries::kUnread,
                                                   *built),
                  0);
        // Compares the whole object, not just the entries a lookup would reach, so the built-in
        // table has to match in its flags and unused entries too.
        EXPECT_EQ(std::memcmp(built.get(), standard, sizeof(*built)), 0) << "class " << int(tc);
        EXPECT_EQ(standard->windows, tc == 1 && skip == SkipEntries::kBuilt);
        EXPECT_EQ(standard->paired, tc == 1 && skip == SkipEntries::kPairs);
      }
      std::vector<uint8_t> other(counts, counts + 16 + total);
      // Swaps the first two symbols and leaves the counts alone. The table is still a valid one
      // with the same code lengths, so a match judged by the counts only would wrongly accept it.
      std::swap(other[16], other[17]);
      EXPECT_EQ(DexJPEG::Impl::StandardHuffmanTable(tc, other.data(), SkipEntries::kUnread), nullptr);
      ++found;
      // Steps over the class byte, the counts and the symbols: a standard DC table with 12 symbols
      // takes 29 bytes, an AC table with 162 takes 179.
      p += 17 + total;
    }
    const size_t next = FindMarker(std::vector<uint8_t>(jpeg.begin() + long(end), jpeg.end()), 0xC4);
    // The search ran on a copy starting at `end`, so a hit is moved back to an offset in the
    // stream, while npos is kept as it is to end the loop.
    at = next == std::string::npos ? next : end + next;
  }
  // A DC and an AC table each for luma and chroma. The count also guards against a walk that found
  // no table and so checked nothing.
  EXPECT_EQ(found, 4);
}

// A decoder may outlive the thread whose kept tables it uses: it reads its
// header there, the thread ends, and it decodes on another, where other
// decodes build tables of their own meanwhile.
TEST(DecoderTables, ADecoderOutlivesTheThreadWhoseTablesItUses) {
  DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
  for (const char* name : {"ffmpeg-420.jpg", "cjpeg-refinement-script.jpg"}) {
    const std::vector<uint8_t> jpeg = ReadFile(std::string("tests/data/") + name);
    ASSERT_FALSE(jpeg.empty()) << name;
    DexJPEGResult result = 1;
    Image expected;
    // The expected picture is decoded on a thread of its own, so it owes nothing to tables kept by
    // the threads below.
    std::thread([&] { expected = Decode(jpeg, DexJPEGColorSpaceRGB, 3, false, &result); }).join();
    ASSERT_EQ(result, 0) << name;

    // Source, decoder and header are declared outside the threads because the decoder is created
    // on one and used and released on another. Each thread is joined before the next step, so they
    // are never used from two at once.
    MemorySource source{jpeg.data(), jpeg.size()};
    DexJPEGDecoder* decoder = nullptr;
    DexJPEGHeader header{};
    std::thread([&] {
      // The thread's second decode on keeps its tables.
      for (int i = 0; i < 2; ++i) Decode(jpeg, DexJPEGColorSpaceRGB, 3, false, &result);
      // A failing ASSERT inside the lambda leaves only the lambda, not the test, which is why the
      // decoder is checked again after the join.
      ASSERT_EQ(DexJPEGDecoderCreate(source.Reader(), {1, 1}, 0, nullptr, &decoder), 0);
      ASSERT_EQ(DexJPEGDecoderReadHeader(decoder, nullptr, &header), 0);
    }).join();
    ASSERT_NE(decoder, nullptr) << name;
    std::thread([&] {
      for (const char* other : {"cjpeg-444.jpg", "ffmpeg-422.jpg", "cjpeg-420-progressive.jpg", "cjpeg-grey.jpg"}) {
        const std::vector<uint8_t> o = ReadFile(std::string("tests/data/") + other);
        // Several decodes of each file, because a thread begins to keep tables with its second
        // one. By the time the waiting decoder resumes, the thread that read its header is gone
        // and other tables have been built and dropped.
        for (int i = 0; i < 3; ++i) Decode(o, DexJPEGColorSpaceRGB, 3, false, &result);
      }
    }).join();
    Image out;
    out.width = header.width;
    out.height = header.height;
    out.channels = 3;
    out.pixels.assign(size_t(out.width) * out.height * 3, 0);
    DexJPEGImageContent content{};
    for (int i = 0; i < 3; ++i) content.channels[i] = out.pixels.data() + i;
    content.pixelStride = 3;
    content.rowStride = out.width * 3;
    content.channelCount = 3;
    // The content is read on the main thread with the state left by the header call. Tables freed
    // or reused when their thread ended would show up here as wrong samples or a failure.
    EXPECT_EQ(DexJPEGDecoderReadContent(decoder, DexJPEGColorSpaceRGB, content), 0) << name;
    DexJPEGDecoderRelease(decoder);
    EXPECT_TRUE(out.pixels == expected.pixels) << name;
  }
}

}  // namespace
