// Pixel buffers, byte buffers and the resize engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "fetchora/imagelibrary/pixels/PtPixelBuffer.h"
#include "fetchora/imagelibrary/pixels/PtResize.h"
#include "fetchora/ptplatform/public/includes/PtException.h"
#include "fetchora/shellbase/PtImagingStatics.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQStartup.h"
#include "fetchora/support/ZQStream.h"

namespace {

// Rows are padded: 5 one-byte samples take 8 bytes, 5 two-byte samples take 12, and a chunky row
// of 5 × 4 = 20 bytes takes 32. Code that walks pixels therefore has to step by rowBytes, not by
// the width.
TEST(PixelBufferTest, LayoutsAndSharing) {
  PtPixelBuffer planar;
  planar.initPlanar(2, 5, 3, 4, 8);
  ASSERT_FALSE(planar.isEmpty());
  EXPECT_EQ(planar.rowBytes(), 8);
  EXPECT_EQ(planar.channelOffset(), 24);
  // Plane 3 starts 3 × 24 = 72 bytes after plane 0, so its end lies 96 bytes in: the planes stand
  // back to back, each 3 rows × 8 bytes.
  EXPECT_EQ(planar.getChannelPtr(3) + 24 - planar.getChannelPtr(0), 96);
  // The pair is height first, then width.
  EXPECT_EQ(planar.getSize(), std::make_pair(3, 5));

  PtPixelBuffer chunky;
  chunky.initChunky(2, 5, 3, 4, 8);
  EXPECT_EQ(chunky.rowBytes(), 32);
  EXPECT_EQ(chunky.channelOffset(), 1);
  EXPECT_FALSE(chunky.isPlanar());

  PtPixelBuffer deep;
  deep.initPlanar(2, 5, 3, 4, 16);
  EXPECT_EQ(deep.rowBytes(), 12);

  PtPixelBuffer one;
  one.initPlanar(2, 1, 1, 4, 8);
  EXPECT_EQ(one.width(), 1);
  EXPECT_EQ(one.height(), 1);

  // A copied handle shares the samples: a write through one is seen through the other, and the
  // count of 2 covers both handles.
  PtPixelBuffer copy(planar);
  *copy.getRowPtr(2) = 77;
  EXPECT_EQ(*planar.getRowPtr(2), 77);
  EXPECT_EQ(planar.getData()->getRefCount(), 2);

  // Sizes that overflow or pass the cap leave the handle empty.
  PtPixelBuffer huge;
  huge.initPlanar(2, 0x7FFFFFFF, 0x7FFFFFFF, 4, 16);
  EXPECT_TRUE(huge.isEmpty());
  // 100000 × 100000 × 4 is 40 billion bytes, more than a 32-bit count can hold.
  huge.initChunky(2, 100000, 100000, 4, 8);
  EXPECT_TRUE(huge.isEmpty());
  huge.initChunky(2, 0x7FFFFFFF, 2, 0x7FFFFFFF, 32);
  EXPECT_TRUE(huge.isEmpty());
  huge.initPlanar(2, 1000, 1000, 0x7FFFFFFF, 8);
  EXPECT_TRUE(huge.isEmpty());
  // A negative width is turned down the same way, by an empty handle.
  huge.initChunky(2, -1, 3, 4, 8);
  EXPECT_TRUE(huge.isEmpty());
}

// Bytes written in pieces come out as one buffer in their order. Both streams are opened and
// closed between ZQInitialize and ZQShutdown.
TEST(PixelBufferTest, ByteBufferStreamCollectsEveryByte) {
  ZQZoneInitialize(PtZQHeapZone());
  ZQInitialize();
  std::vector<uint8_t> bytes(10000);
  // The pattern repeats after 256 bytes, and 6000 is no multiple of 256. Byte 6000 must be 19, so
  // a second write that started over with the first bytes would put 3 there and be noticed.
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  PtSmartPointer<XqvBuffer> target;
  _t_ZQStmRec* stream = openWrStmOnPtBuffer(&target);
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(stream->procs->fWrite(bytes.data(), 1, 6000, stream), 6000u);
  ASSERT_EQ(stream->procs->fWrite(bytes.data() + 6000, 1, 4000, stream), 4000u);
  // The pointer stays null while data is being written; fClose is what fills it.
  EXPECT_FALSE(target);
  stream->procs->fClose(stream);
  ASSERT_TRUE(target);
  ASSERT_EQ(target->count(), 10000);
  EXPECT_EQ(std::memcmp(target->bytes(), bytes.data(), bytes.size()), 0);

  // Closing a stream that was never written to still gives a buffer, one of count 0, so a null
  // pointer does not stand for empty data.
  PtSmartPointer<XqvBuffer> empty;
  stream = openWrStmOnPtBuffer(&empty);
  ASSERT_NE(stream, nullptr);
  stream->procs->fClose(stream);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->count(), 0);
  ZQShutdown();

  PtSmartPointer<XqvBuffer> made = XqvBuffer::Create(3, "abc");
  EXPECT_EQ(std::memcmp(made->bytes(), "abc", 3), 0);
  // A negative count gives a null pointer.
  EXPECT_FALSE(XqvBuffer::Create(-1, nullptr));
}

// A planar 1-channel buffer of width × height holding the given samples.
PtPixelBuffer Line(const std::vector<int>& samples, int width, int height, int bits = 8) {
  PtPixelBuffer b;
  b.initPlanar(2, width, height, 1, bits);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Samples are listed row by row, so the vector needs at least width × height of them. They
      // are stored through getRowPtr because buffer rows may be padded and the vector's are not.
      const int v = samples[static_cast<size_t>(y * width + x)];
      if (bits == 8)
        b.getRowPtr(y)[x] = static_cast<uint8_t>(v);
      else
        reinterpret_cast<uint16_t*>(b.getRowPtr(y))[x] = static_cast<uint16_t>(v);
    }
  return b;
}

// Here x counts samples, not bytes; depths other than 8 are read as 16-bit samples.
int At(const PtPixelBuffer& b, int x, int y) {
  return b.bitsPerChannel() == 8 ? b.getRowPtr(y)[x] : reinterpret_cast<uint16_t*>(b.getRowPtr(y))[x];
}

// Reducing by 2 (100 to 50) interpolates directly, while reducing by 2.5 (100 to 40) averages runs
// and needs no interpolation afterwards.
TEST(ResizeTest, Tables) {
  std::unique_ptr<TResizeTable> linear(MakeResizeTableUsingInterpolation(0, 100, 0, 50, 1));
  EXPECT_EQ(linear->kind, 1);
  EXPECT_EQ(linear->decimateFirst, 0);
  EXPECT_EQ(linear->interpolate, 1);
  // The centre of destination sample i falls on source position 2i + 0.5: sample 0 lies halfway
  // between 0 and 1, and sample 49 halfway between 98 and 99. A fraction of 16 stands for that
  // half.
  EXPECT_EQ(linear->positions[0], 0);
  EXPECT_EQ(linear->fractions[0], 16);
  EXPECT_EQ(linear->positions[49], 98);

  std::unique_ptr<TResizeTable> box(MakeResizeTableUsingInterpolation(0, 100, 0, 40, 1));
  EXPECT_EQ(box->decimateFirst, 1);
  EXPECT_EQ(box->interpolate, 0);
  // Twenty runs of 2 and twenty of 3 add up to 100, so the runs use up the source line exactly.
  ASSERT_EQ(box->runs.size(), 40u);
  for (size_t k = 0; k < 40; ++k)
    EXPECT_EQ(box->runs[k], k % 2 == 0 ? 2 : 3) << k;

  std::unique_ptr<TResizeTable> grow(MakeResizeTableUsingInterpolation(0, 40, 0, 100, 0));
  EXPECT_EQ(grow->kind, 0);
  // Growing keeps the ends: the first and last destination samples take source samples 0 and 39,
  // and no position passes the line.
  EXPECT_EQ(grow->positions[0], 0);
  EXPECT_EQ(grow->positions[99], 39);

  try {
    std::unique_ptr<TResizeTable> t(MakeResizeTableUsingInterpolation(0, 100, 0, 32768, 1));
    FAIL() << "no exception";
  } catch (const PtExMemory& e) {
    // The message is UTF-16 text, hence the cast before comparing.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(e.what())), u"out of memory");
  }
  EXPECT_EQ(Round32(2.5), 3);
  EXPECT_EQ(Round32(-2.5), -3);
  // The value is the middle argument, between the two bounds.
  EXPECT_EQ(Pin32(0, 300, 255), 255);
}

// ResamplePixelBuffer passes its mode on as the interpolation, so kResizeShrink (1) asks for
// linear and kResizeGrow (0) for sampling. The wanted size is read from the destination, which has
// to be allocated first.
TEST(ResizeTest, LinearBoxAndSampledLines) {
  std::vector<int> ramp(100);
  // The largest value is 198, so the ramp fits 8 bits without wrapping.
  for (int i = 0; i < 100; ++i)
    ramp[i] = i * 2;
  const PtPixelBuffer source = Line(ramp, 100, 1);

  PtPixelBuffer half;
  half.initPlanar(2, 50, 1, 1, 8);
  ResamplePixelBuffer(source, half, kResizeShrink);
  for (int i = 0; i < 50; ++i) // the mean of samples 2i and 2i + 1, rounded
    EXPECT_EQ(At(half, i, 0), (4 * i + 4 * i + 2 + 1) / 2) << i;

  // The same along a column runs through the row-wise vertical pass.
  PtPixelBuffer column;
  column.initPlanar(2, 1, 50, 1, 8);
  ResamplePixelBuffer(Line(ramp, 1, 100), column, kResizeShrink);
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(At(column, 0, i), 4 * i + 1) << i;
  PtPixelBuffer columnBox;
  columnBox.initPlanar(2, 1, 40, 1, 8);
  ResamplePixelBuffer(Line(ramp, 1, 100), columnBox, kResizeShrink);
  // The first run takes samples 0 and 1, the second samples 2 to 4: (4 + 6 + 8) / 3 = 6, as along
  // a row.
  EXPECT_EQ(At(columnBox, 0, 1), 6);

  PtPixelBuffer box;
  box.initPlanar(2, 40, 1, 1, 8);
  ResamplePixelBuffer(source, box, kResizeShrink);
  EXPECT_EQ(At(box, 0, 0), 1);  // (0 + 2) / 2
  EXPECT_EQ(At(box, 1, 0), 6);  // (4 + 6 + 8) / 3
  EXPECT_EQ(At(box, 2, 0), 11); // (10 + 12) / 2

  std::vector<int> small(40);
  std::iota(small.begin(), small.end(), 100);
  PtPixelBuffer grown;
  grown.initPlanar(2, 100, 1, 1, 8);
  // The small line runs from 100 to 139, so the end values show that sampling neither blends nor
  // shifts the ends.
  ResamplePixelBuffer(Line(small, 40, 1), grown, kResizeGrow);
  EXPECT_EQ(At(grown, 0, 0), 100);
  EXPECT_EQ(At(grown, 99, 0), 139);

  // 16-bit runs of large samples average without overflow.
  std::vector<int> bright(100, 32768);
  PtPixelBuffer deep;
  deep.initPlanar(2, 40, 1, 1, 16);
  // Even a run of two sums to 65536, one more than 16 bits hold, and a run of three to 98304. A
  // sum kept in 16 bits would not give 32768 back.
  ResamplePixelBuffer(Line(bright, 100, 1, 16), deep, kResizeShrink);
  for (int i = 0; i < 40; ++i)
    EXPECT_EQ(At(deep, i, 0), 32768) << i;
  PtPixelBuffer deepColumn;
  deepColumn.initPlanar(2, 1, 40, 1, 16);
  ResamplePixelBuffer(Line(bright, 1, 100, 16), deepColumn, kResizeShrink);
  for (int i = 0; i < 40; ++i)
    EXPECT_EQ(At(deepColumn, 0, i), 32768) << i;
}

// A flat image has to stay flat through both passes: box means and kernel weights that add up to
// one both give 90 again, so another value points to a lost or doubled weight or a wrong border.
TEST(ResizeTest, BothAxesAndSameSize) {
  std::vector<int> flat(60 * 40, 90);
  const PtPixelBuffer source = Line(flat, 60, 40);
  PtPixelBuffer smaller;
  smaller.initPlanar(2, 25, 17, 1, 8);
  ResamplePixelBuffer(source, smaller, kResizeShrink);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 25; ++x)
      ASSERT_EQ(At(smaller, x, y), 90);

  PtPixelBuffer same;
  same.initPlanar(2, 60, 40, 1, 8);
  ResamplePixelBuffer(source, same, kResizeShrink);
  // With equal sizes the destination gives up its own block and shares the source's, so a later
  // write to one shows in the other.
  EXPECT_TRUE(same.sharesWith(source));
}

// The passes against a direct evaluation of the tables, line by line: one
// line of `in` resized along the table with borders of edge (-1 repeats the
// end samples). Decimated samples are the rounded means of their runs.
std::vector<int> ModelLine(const std::vector<int>& in, const TResizeTable& t, int edge, int maxValue) {
  std::vector<int> out(static_cast<size_t>(t.destCount));
  // Sampling tables hold a source index for each destination sample; fractions, runs and borders
  // play no part.
  if (t.kind == 0) {
    for (int i = 0; i < t.destCount; ++i)
      out[i] = in[static_cast<size_t>(t.positions[i])];
    return out;
  }
  std::vector<int> work = in;
  if (t.decimateFirst != 0) {
    work.assign(static_cast<size_t>(t.intermediateCount), 0);
    // The index runs on from one run to the next, so the runs may not add up to more than the
    // input holds.
    size_t at = 0;
    for (int k = 0; k < t.intermediateCount; ++k) {
      const int run = t.runs[k];
      int64_t sum = 0;
      for (int j = 0; j < run; ++j)
        sum += in[at++];
      // Adding half the run rounds to nearest: 4, 6 and 8 give (18 + 1) / 3 = 6.
      work[k] = static_cast<int>((sum + run / 2) / run);
    }
    // Without interpolation the means are the result, one for each destination sample.
    if (t.interpolate == 0)
      return work;
  }
  // After decimation the positions refer to the shortened line, so the borders start at its ends
  // and not at those of the input.
  const int n = static_cast<int>(work.size());
  auto get = [&](int i) {
    if (i >= 0 && i < n)
      return work[i];
    return edge >= 0 ? edge : work[i < 0 ? 0 : n - 1];
  };
  const int taps = t.kernel->taps;
  for (int i = 0; i < t.destCount; ++i) {
    // Weights are scaled by 16384, and 8192 is the half that rounds the shift. Two weights of 8192
    // on samples 0 and 2 give (16384 + 8192) >> 14 = 1.
    int64_t acc = 8192;
    // Each fraction has its own group of taps weights. With 4 taps the samples run from position -
    // 1 to position + 2, which is where the borders come into use.
    for (int k = 0; k < taps; ++k)
      acc += int64_t(t.kernel->weights[t.fractions[i] * taps + k]) * get(t.positions[i] - taps / 2 + 1 + k);
    // Kernels with negative weights can pass either end of the range, so the result is clamped.
    out[i] = static_cast<int>(std::clamp<int64_t>(acc >> 14, 0, maxValue));
  }
  return out;
}

// A linear congruential generator: a seed repeats its samples exactly, so a failure can be
// reproduced. The low 8 bits are dropped because they repeat after short periods.
std::vector<int> Noise(int count, uint32_t seed, int maxValue) {
  std::vector<int> v(static_cast<size_t>(count));
  for (int& x : v) {
    seed = seed * 1664525u + 1013904223u;
    x = static_cast<int>((seed >> 8) % static_cast<uint32_t>(maxValue + 1));
  }
  return v;
}

// Both passes are held against the same model: the samples go through ResizeHorizontal as rows and
// through ResizeVertical as columns, so the two also have to agree with each other.
TEST(ResizeTest, PassesFollowTheirTables) {
  struct Case {
    int from, to, interpolation, edge, bits;
  };
  // The list mixes sampling, linear and cubic, both depths, repeated and filled borders, lines of
  // 2 or 3 samples and reductions to a single one.
  const Case cases[] = {
      {100, 50, 1, -1, 8},  {100, 40, 1, -1, 8},  {40, 100, 1, -1, 8},   {40, 100, 0, -1, 8},
      {7, 23, 1, 200, 8},   {3, 2, 1, -1, 8},     {2, 1, 1, -1, 8},      {160, 320, 0, -1, 8},
      {50, 37, 2, -1, 8},   {50, 37, 2, 9, 8},    {300, 40, 2, -1, 8},   {300, 299, 2, -1, 8},
      {37, 50, 2, 0, 16},   {100, 40, 1, -1, 16}, {100, 50, 1, 30000, 16}, {9, 1, 1, -1, 8},
  };
  for (const Case& c : cases) {
    // Full scale of a 16-bit sample is 32768, not 65535.
    const int maxValue = c.bits == 8 ? 255 : 32768;
    std::unique_ptr<TResizeTable> t(MakeResizeTableUsingInterpolation(0, c.from, 0, c.to, c.interpolation));
    // 19 is no multiple of 4, 8 or 16, so a kernel that takes lines in such blocks also has a
    // remainder to handle.
    const int lines = 19;
    // Rows of c.from samples resized along the rows ...
    const std::vector<int> samples = Noise(c.from * lines, static_cast<uint32_t>(c.from * 31 + c.to), maxValue);
    PtPixelBuffer wide = Line(samples, c.from, lines, c.bits);
    PtPixelBuffer narrow;
    narrow.initPlanar(2, c.to, lines, 1, c.bits);
    ResizeHorizontal(wide, narrow, *t, c.edge);
    // ... and the same samples as columns, down the columns.
    std::vector<int> transposed(samples.size());
    // Sample x of row y becomes row x of column y, which is why tall is lines wide and c.from
    // high.
    for (int y = 0; y < lines; ++y)
      for (int x = 0; x < c.from; ++x)
        transposed[static_cast<size_t>(x * lines + y)] = samples[static_cast<size_t>(y * c.from + x)];
    PtPixelBuffer tall = Line(transposed, lines, c.from, c.bits);
    PtPixelBuffer shortened;
    shortened.initPlanar(2, lines, c.to, 1, c.bits);
    ResizeVertical(tall, shortened, *t, c.edge);
    // Box means may round either way: the kernels divide exactly or by a
    // 24-bit reciprocal.
    const int slack = t->decimateFirst != 0 ? 1 : 0;
    for (int y = 0; y < lines; ++y) {
      const std::vector<int> line(samples.begin() + y * c.from, samples.begin() + (y + 1) * c.from);
      const std::vector<int> expected = ModelLine(line, *t, c.edge, maxValue);
      for (int x = 0; x < c.to; ++x) {
        ASSERT_NEAR(At(narrow, x, y), expected[x], slack) << c.from << " -> " << c.to << " row " << y << " x " << x;
        ASSERT_NEAR(At(shortened, y, x), expected[x], slack) << c.from << " -> " << c.to << " column " << y;
      }
    }
  }
}

TEST(ResizeTest, SamplingBothAxesRepeatsRowsAndColumns) {
  // Enlargements sample every source row in long batches; the odd sizes in
  // short ones; a reduction skips rows.
  const std::pair<std::pair<int, int>, std::pair<int, int>> sizes[] = {
      {{160, 120}, {320, 240}}, {{7, 5}, {23, 17}}, {{64, 50}, {100, 150}}, {{100, 90}, {37, 30}}};
  for (const auto& [from, to] : sizes) {
    const std::vector<int> samples = Noise(from.first * from.second, 5, 255);
    const PtPixelBuffer source = Line(samples, from.first, from.second);
    PtPixelBuffer out;
    out.initPlanar(2, to.first, to.second, 1, 8);
    // One call samples both axes; the two tables built below predict it independently, the column
    // from h and the row from v.
    VQResizeArray(source, out, 0, -1);
    std::unique_ptr<TResizeTable> h(MakeResizeTableUsingInterpolation(0, from.first, 0, to.first, 0));
    std::unique_ptr<TResizeTable> v(MakeResizeTableUsingInterpolation(0, from.second, 0, to.second, 0));
    for (int y = 0; y < to.second; ++y)
      for (int x = 0; x < to.first; ++x)
        ASSERT_EQ(At(out, x, y), At(source, h->positions[x], v->positions[y])) << to.first << " x " << y;
  }

  // Random sizes, growing and shrinking on either axis, narrow lines and
  // lines of exactly one gather block among them: every sample is the
  // source sample the tables name.
  std::mt19937 random(1234);
  std::uniform_int_distribution<int> side(1, 90);
  for (int trial = 0; trial < 300; ++trial) {
    const int sw = side(random), sh = side(random) % 20 + 1;
    // Every third trial keeps the width, so only the rows change; other multiples of 7 use a width
    // of 16; the rest take even widths from 2 to 180. Heights go from 1 to 20 into 1 to 25.
    const int dw = trial % 3 == 0 ? sw : (trial % 7 == 0 ? 16 : side(random) * 2), dh = side(random) % 25 + 1;
    const std::vector<int> samples = Noise(sw * sh, trial, 255);
    const PtPixelBuffer source = Line(samples, sw, sh);
    PtPixelBuffer out;
    out.initPlanar(2, dw, dh, 1, 8);
    VQResizeArray(source, out, 0, -1);
    std::unique_ptr<TResizeTable> h(MakeResizeTableUsingInterpolation(0, sw, 0, dw, 0));
    std::unique_ptr<TResizeTable> v(MakeResizeTableUsingInterpolation(0, sh, 0, dh, 0));
    for (int y = 0; y < dh; ++y)
      for (int x = 0; x < dw; ++x)
        ASSERT_EQ(At(out, x, y), At(source, h->positions[x], v->positions[y]))
            << sw << "x" << sh << " -> " << dw << "x" << dh << " at " << x << "," << y;
  }

  // A 1-bit source samples whatever the interpolation asked for.
  PtPixelBuffer bits;
  bits.initPlanar(2, 8, 2, 1, 1);
  bits.getRowPtr(0)[0] = 0xA5;
  bits.getRowPtr(1)[0] = 0x0F;
  PtPixelBuffer wider;
  wider.initPlanar(2, 16, 4, 1, 1);
  VQResizeArray(bits, wider, 1, -1);
  // Bits are read from the highest down and each is doubled: 0xA5 is 1010 0101, which becomes
  // 11001100 00110011. Row 3 comes from source row 1, whose low four ones fill the second byte.
  EXPECT_EQ(wider.getRowPtr(0)[0], 0xCC);
  EXPECT_EQ(wider.getRowPtr(0)[1], 0x33);
  EXPECT_EQ(wider.getRowPtr(3)[1], 0xFF);
}

TEST(ResizeTest, FlipAndInterleave) {
  // 3 wide, 2 high: 1 2 3 / 4 5 6.
  const PtPixelBuffer source = Line({1, 2, 3, 4, 5, 6}, 3, 2);
  PtPixelBuffer out;
  // Transposing gives 1 4 / 2 5 / 3 6, so width and height change places. FlipArray replaces the
  // buffer in out, which is why one handle serves the calls below.
  FlipArray(source, out, false, false, true);
  ASSERT_EQ(out.width(), 2);
  ASSERT_EQ(out.height(), 3);
  EXPECT_EQ(At(out, 0, 0), 1);
  EXPECT_EQ(At(out, 1, 0), 4);
  EXPECT_EQ(At(out, 0, 2), 3);
  EXPECT_EQ(At(out, 1, 2), 6);

  // Both mirrors together turn the image by 180 degrees: 6 5 4 / 3 2 1.
  FlipArray(source, out, true, true, false);
  EXPECT_EQ(At(out, 0, 0), 6);
  EXPECT_EQ(At(out, 2, 1), 1);

  FlipArray(source, out, false, false, false);
  EXPECT_TRUE(out.sharesWith(source));

  // 16-bit samples, mirrored both ways and transposed: 6 3 / 5 2 / 4 1.
  const PtPixelBuffer deep = Line({1000, 2000, 3000, 4000, 5000, 32768}, 3, 2, 16);
  FlipArray(deep, out, true, true, true);
  ASSERT_EQ(out.width(), 2);
  ASSERT_EQ(out.bitsPerChannel(), 16);
  EXPECT_EQ(At(out, 0, 0), 32768);
  EXPECT_EQ(At(out, 1, 0), 3000);
  EXPECT_EQ(At(out, 0, 2), 4000);
  EXPECT_EQ(At(out, 1, 2), 1000);

  PtPixelBuffer planar;
  planar.initPlanar(2, 2, 1, 4, 8);
  // The tens name the channel and the units the pixel, so a swapped channel or pixel can be read
  // from the result.
  for (int c = 0; c < 4; ++c)
    for (int x = 0; x < 2; ++x)
      planar.getChannelPtr(c)[x] = static_cast<uint8_t>(10 * c + x);
  PtPixelBuffer chunky;
  chunky.initChunky(2, 2, 1, 4, 8);
  Interleave4to4PixelBuffer(planar, chunky);
  const uint8_t expected[8] = {0, 10, 20, 30, 1, 11, 21, 31};
  // The 8 bytes of the two pixels are compared and any padding after them is left out.
  EXPECT_EQ(std::memcmp(chunky.getRowPtr(0), expected, 8), 0);
}

} // namespace
