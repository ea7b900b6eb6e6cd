// Tests of lossless conversion and rotation: coefficients against jpegtran's,
// round trips, sampling and geometry.
#include <fstream>
#include <iterator>

#include "DCTTestSupport.h"

namespace {

// The path is relative, so the tests must run from the directory that holds tests/data. A file
// that cannot be opened gives empty Bytes, and the failure shows only where the caller uses them.
Bytes ReadFixture(const std::string& name) {
  std::ifstream in("tests/data/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// When ZQDCTConvert1 returns null, result stays -1 and both rotations and jpeg stay empty. Convert
// frees the Markers list and Caption before it returns, so read only the plain values in params,
// such as Columns or HSamples.
struct Converted {
  int result = -1;
  std::vector<int> rotations;
  Bytes jpeg;
  DCTEncodeParams params{};
};

// Convert1, the rotations in order, Convert2.
Converted Convert(const Bytes& source, std::vector<int> types, int encoding = 0, int option = 1) {
  Converted c;
  c.params.ErrorProc = CapturingErrorProc;
  c.params.comOpt.Encoding = static_cast<uint8_t>(encoding);
  c.params.progressiveScanOption = static_cast<uint16_t>(option);
  // The stream takes a non-const pointer, hence a copy of the const source.
  Bytes copy = source;
  _t_ZQStmRec* src = CharVecZQStmOpen(copy.data(), static_cast<long>(copy.size()), true);
  _t_ZQStmRec* record = ZQDCTConvert1(src, nullptr, kDCTColorTransformByColors, &c.params, nullptr, nullptr);
  src->procs->fClose(src);
  if (record == nullptr) return c;
  // A failed rotation does not stop the sequence: its return value is kept for the test and
  // ZQDCTConvert2 still runs.
  for (int t : types) c.rotations.push_back(ZQDCTRotate(record, &c.params, t, nullptr, nullptr));
  Bytes out(65536 + source.size() * 2);
  _t_ZQStmRec* target = CharVecZQStmOpen(out.data(), static_cast<long>(out.size()), false);
  c.result = ZQDCTConvert2(record, target, &c.params, nullptr, nullptr);
  // cnt is the room left in the target, so size minus cnt is the length written: 70000 bytes with
  // cnt 60000 gives 10000. Read it before the stream is closed.
  c.jpeg.assign(out.begin(), out.begin() + (static_cast<long>(out.size()) - target->cnt));
  target->procs->fClose(target);
  for (DCTRawMarker* m = c.params.comOpt.Markers; m != nullptr;) {
    DCTRawMarker* next = m->next;
    free(m);
    m = next;
  }
  free(c.params.comOpt.Caption);
  return c;
}

// Compares decoded content, not bytes, so entropy coding, scan layout and markers may differ. A
// failed ASSERT leaves only this helper; the calling test goes on.
void ExpectSameCoefficients(const Bytes& ours, const Bytes& expected, const std::string& what) {
  const Coefficients a = RefCoefficients(ours), b = RefCoefficients(expected);
  EXPECT_EQ(a.width, b.width) << what;
  EXPECT_EQ(a.height, b.height) << what;
  EXPECT_EQ(a.h, b.h) << what;
  EXPECT_EQ(a.v, b.v) << what;
  ASSERT_EQ(a.blocks.size(), b.blocks.size()) << what;
  for (size_t c = 0; c < a.blocks.size(); ++c) {
    EXPECT_EQ(a.quant[c], b.quant[c]) << what << " component " << c;
    // Only the blocks that hold image samples: padding blocks may differ.
    ASSERT_EQ(a.blocksWide[c], b.blocksWide[c]) << what;
    // Blocks lie end to end, 64 coefficients each, so index 130 is reported as block 2,
    // coefficient 2.
    size_t firstDiff = 0;
    while (firstDiff < a.blocks[c].size() && firstDiff < b.blocks[c].size() && a.blocks[c][firstDiff] == b.blocks[c][firstDiff])
      ++firstDiff;
    // The vector comparison also catches unequal lengths, and EXPECT_TRUE keeps both whole arrays
    // out of the failure message.
    EXPECT_TRUE(a.blocks[c] == b.blocks[c])
        << what << " component " << c << " block " << firstDiff / 64 << " coefficient " << firstDiff % 64;
  }
}

class DCTRotateTypeTest : public DCTTest, public ::testing::WithParamInterface<int> {};

// On an image of whole MCUs, and with trimmed edges otherwise, each type gives
// the coefficients of jpegtran's transform.
TEST_P(DCTRotateTypeTest, SameCoefficientsAsJpegtran) {
  const int type = GetParam();
  for (const std::string name : {"whole420", "odd420"}) {
    const Converted c = Convert(ReadFixture(name + ".jpg"), {type});
    ASSERT_EQ(c.result, 0) << gReported.text;
    ASSERT_EQ(c.rotations, std::vector<int>{0});
    const Bytes expected = ReadFixture(name + "-t" + std::to_string(type) + ".jpg");
    ExpectSameCoefficients(c.jpeg, expected, name);
    const Coefficients k = RefCoefficients(expected);
    EXPECT_EQ(c.params.comOpt.Columns, k.width);
    EXPECT_EQ(c.params.comOpt.Rows, k.height);
  }
}

// The end of Range is exclusive: types 1 to 7.
INSTANTIATE_TEST_SUITE_P(Types, DCTRotateTypeTest, ::testing::Range(1, 8));

TEST_F(DCTTest, RotationsUndoEachOther) {
  const Bytes source = ReadFixture("whole420.jpg");
  // Types 1 and 3 undo each other, the others undo themselves, and type 1 has a period of four.
  // Each list needs at least two entries because the message below reads types[1].
  const std::vector<std::vector<int>> identities = {{1, 3}, {3, 1}, {2, 2}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {1, 1, 1, 1}};
  for (const auto& types : identities) {
    const Converted c = Convert(source, types);
    ASSERT_EQ(c.result, 0) << gReported.text;
    ExpectSameCoefficients(c.jpeg, source, "types " + std::to_string(types[0]) + "," + std::to_string(types[1]));
  }
}

TEST_F(DCTTest, QuarterTurnSwapsSampling) {
  RefOptions o;
  o.h[0] = 2;
  // With 2x1 luminance an MCU is 16x8, so 32x16 holds whole MCUs and the turn trims nothing.
  const Bytes source = RefEncode(MakeImage(32, 16, 3), o);
  const Converted c = Convert(source, {1});
  ASSERT_EQ(c.result, 0) << gReported.text;
  EXPECT_EQ(c.params.comOpt.Columns, 16);
  EXPECT_EQ(c.params.comOpt.Rows, 32);
  EXPECT_EQ(c.params.comOpt.HSamples[0], 1);
  EXPECT_EQ(c.params.comOpt.VSamples[0], 2);
  const Coefficients k = RefCoefficients(c.jpeg);
  EXPECT_EQ(k.h, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(k.v, (std::vector<int>{2, 1, 1}));
  EXPECT_EQ(k.width, 16);
}

TEST_F(DCTTest, RotationNeedsOneTwoOrFourBlocksPerComponent) {
  RefOptions o;
  o.h[0] = 3;
  // Three luminance blocks make a 24x8 MCU; 48x8 is two whole ones, so partial MCUs cannot cause
  // the refusal.
  const Bytes source = RefEncode(MakeImage(48, 8, 3), o);
  const Converted c = Convert(source, {1});
  EXPECT_EQ(c.rotations, std::vector<int>{-1});
}

// Conversion keeps the coefficients and tables; the caller's Encoding picks the process.
TEST_F(DCTTest, ConversionBetweenProcesses) {
  RefOptions progressive;
  progressive.progressive = true;
  progressive.h[0] = progressive.v[0] = 2;
  const Bytes source = RefEncode(MakeImage(40, 24, 3), progressive);
  const Converted baseline = Convert(source, {}, 0);
  ASSERT_EQ(baseline.result, 0) << gReported.text;
  ExpectSameCoefficients(baseline.jpeg, source, "to baseline");
  EXPECT_FALSE(RefCoefficients(baseline.jpeg).progressive);
  EXPECT_NE(FindSegment(baseline.jpeg, 0xC0), 0u);
  const size_t sos = FindSegment(baseline.jpeg, 0xDA);
  // Searching from sos + 2 steps past the marker already found; 0 means no further one.
  EXPECT_EQ(FindSegment(baseline.jpeg, 0xDA, sos + 2), 0u);  // one interleaved scan

  for (int option = 1; option <= 4; ++option) {
    const Converted back = Convert(baseline.jpeg, {}, 2, option);
    ASSERT_EQ(back.result, 0) << gReported.text;
    // Compared with the first source, not the baseline file, so this covers the round trip for
    // each scan script.
    ExpectSameCoefficients(back.jpeg, source, "to progressive");
    EXPECT_TRUE(RefCoefficients(back.jpeg).progressive);
  }
}

TEST_F(DCTTest, ConversionOfDamagedSource) {
  const Bytes source = ReadFixture("whole420.jpg");
  const Bytes cut(source.begin(), source.begin() + static_cast<long>(source.size() - 200));
  const Converted c = Convert(cut, {});
  EXPECT_EQ(c.result, -1);
  // rfind with position 0 matches only at the start of the text, which leaves the block number
  // after the prefix open.
  EXPECT_EQ(gReported.text.rfind("JPEG convert failed because Source error or end in scan 0 8x8 block ", 0), 0u)
      << gReported.text;
}

}  // namespace
