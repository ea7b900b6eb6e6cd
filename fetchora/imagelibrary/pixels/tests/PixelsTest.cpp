// Pixel buffers, byte buffers and the resize engine.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

#include "fetchora/imagelibrary/pixels/PtPixelBuffer.h"
#include "fetchora/imagelibrary/pixels/PtResize.h"
#include "fetchora/ptplatform/public/includes/PtException.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQStartup.h"
#include "fetchora/support/ZQStream.h"

namespace {

TEST(PixelBufferTest, LayoutsAndSharing) {
  PtPixelBuffer planar;
  planar.initPlanar(2, 5, 3, 4, 8);
  ASSERT_FALSE(planar.isEmpty());
  EXPECT_EQ(planar.rowBytes(), 8);
  EXPECT_EQ(planar.channelOffset(), 24);
  EXPECT_EQ(planar.getChannelPtr(3) + 24 - planar.getChannelPtr(0), 96);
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

  PtPixelBuffer copy(planar);
  *copy.getRowPtr(2) = 77;
  EXPECT_EQ(*planar.getRowPtr(2), 77);
  EXPECT_EQ(planar.getData()->getRefCount(), 2);

  // Sizes that overflow or pass the cap leave the handle empty.
  PtPixelBuffer huge;
  huge.initPlanar(2, 0x7FFFFFFF, 0x7FFFFFFF, 4, 16);
  EXPECT_TRUE(huge.isEmpty());
  huge.initChunky(2, 100000, 100000, 4, 8);
  EXPECT_TRUE(huge.isEmpty());
  huge.initChunky(2, 0x7FFFFFFF, 2, 0x7FFFFFFF, 32);
  EXPECT_TRUE(huge.isEmpty());
  huge.initPlanar(2, 1000, 1000, 0x7FFFFFFF, 8);
  EXPECT_TRUE(huge.isEmpty());
  huge.initChunky(2, -1, 3, 4, 8);
  EXPECT_TRUE(huge.isEmpty());
}

TEST(PixelBufferTest, ByteBufferStreamCollectsEveryByte) {
  ZQZoneInitialize(PtZQHeapZone());
  ZQInitialize();
  std::vector<uint8_t> bytes(10000);
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  PtSmartPointer<XqvBuffer> target;
  _t_ZQStmRec* stream = openWrStmOnPtBuffer(&target);
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(stream->procs->fWrite(bytes.data(), 1, 6000, stream), 6000u);
  ASSERT_EQ(stream->procs->fWrite(bytes.data() + 6000, 1, 4000, stream), 4000u);
  EXPECT_FALSE(target);
  stream->procs->fClose(stream);
  ASSERT_TRUE(target);
  ASSERT_EQ(target->count(), 10000);
  EXPECT_EQ(std::memcmp(target->bytes(), bytes.data(), bytes.size()), 0);

  PtSmartPointer<XqvBuffer> empty;
  stream = openWrStmOnPtBuffer(&empty);
  ASSERT_NE(stream, nullptr);
  stream->procs->fClose(stream);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->count(), 0);
  ZQShutdown();

  PtSmartPointer<XqvBuffer> made = XqvBuffer::Create(3, "abc");
  EXPECT_EQ(std::memcmp(made->bytes(), "abc", 3), 0);
  EXPECT_FALSE(XqvBuffer::Create(-1, nullptr));
}

// A planar 1-channel buffer of width × height holding the given samples.
PtPixelBuffer Line(const std::vector<int>& samples, int width, int height, int bits = 8) {
  PtPixelBuffer b;
  b.initPlanar(2, width, height, 1, bits);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int v = samples[static_cast<size_t>(y * width + x)];
      if (bits == 8)
        b.getRowPtr(y)[x] = static_cast<uint8_t>(v);
      else
        reinterpret_cast<uint16_t*>(b.getRowPtr(y))[x] = static_cast<uint16_t>(v);
    }
  return b;
}

int At(const PtPixelBuffer& b, int x, int y) {
  return b.bitsPerChannel() == 8 ? b.getRowPtr(y)[x] : reinterpret_cast<uint16_t*>(b.getRowPtr(y))[x];
}

TEST(ResizeTest, Tables) {
  std::unique_ptr<TResizeTable> linear(MakeResizeTableUsingInterpolation(0, 100, 0, 50, 1));
  EXPECT_EQ(linear->kind, 1);
  EXPECT_EQ(linear->decimateFirst, 0);
  EXPECT_EQ(linear->interpolate, 1);
  EXPECT_EQ(linear->positions[0], 0);
  EXPECT_EQ(linear->fractions[0], 16);
  EXPECT_EQ(linear->positions[49], 98);

  std::unique_ptr<TResizeTable> box(MakeResizeTableUsingInterpolation(0, 100, 0, 40, 1));
  EXPECT_EQ(box->decimateFirst, 1);
  EXPECT_EQ(box->interpolate, 0);
  ASSERT_EQ(box->runs.size(), 40u);
  for (size_t k = 0; k < 40; ++k)
    EXPECT_EQ(box->runs[k], k % 2 == 0 ? 2 : 3) << k;

  std::unique_ptr<TResizeTable> grow(MakeResizeTableUsingInterpolation(0, 40, 0, 100, 0));
  EXPECT_EQ(grow->kind, 0);
  EXPECT_EQ(grow->positions[0], 0);
  EXPECT_EQ(grow->positions[99], 39);

  try {
    std::unique_ptr<TResizeTable> t(MakeResizeTableUsingInterpolation(0, 100, 0, 32768, 1));
    FAIL() << "no exception";
  } catch (const PtExMemory& e) {
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(e.what())), u"out of memory");
  }
  EXPECT_EQ(Round32(2.5), 3);
  EXPECT_EQ(Round32(-2.5), -3);
  EXPECT_EQ(Pin32(0, 300, 255), 255);
}

TEST(ResizeTest, LinearBoxAndSampledLines) {
  std::vector<int> ramp(100);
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
  ResamplePixelBuffer(Line(small, 40, 1), grown, kResizeGrow);
  EXPECT_EQ(At(grown, 0, 0), 100);
  EXPECT_EQ(At(grown, 99, 0), 139);

  // 16-bit runs of large samples average without overflow.
  std::vector<int> bright(100, 32768);
  PtPixelBuffer deep;
  deep.initPlanar(2, 40, 1, 1, 16);
  ResamplePixelBuffer(Line(bright, 100, 1, 16), deep, kResizeShrink);
  for (int i = 0; i < 40; ++i)
    EXPECT_EQ(At(deep, i, 0), 32768) << i;
  PtPixelBuffer deepColumn;
  deepColumn.initPlanar(2, 1, 40, 1, 16);
  ResamplePixelBuffer(Line(bright, 1, 100, 16), deepColumn, kResizeShrink);
  for (int i = 0; i < 40; ++i)
    EXPECT_EQ(At(deepColumn, 0, i), 32768) << i;
}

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
  EXPECT_TRUE(same.sharesWith(source));
}

TEST(ResizeTest, FlipAndInterleave) {
  // 3 wide, 2 high: 1 2 3 / 4 5 6.
  const PtPixelBuffer source = Line({1, 2, 3, 4, 5, 6}, 3, 2);
  PtPixelBuffer out;
  FlipArray(source, out, false, false, true);
  ASSERT_EQ(out.width(), 2);
  ASSERT_EQ(out.height(), 3);
  EXPECT_EQ(At(out, 0, 0), 1);
  EXPECT_EQ(At(out, 1, 0), 4);
  EXPECT_EQ(At(out, 0, 2), 3);
  EXPECT_EQ(At(out, 1, 2), 6);

  FlipArray(source, out, true, true, false);
  EXPECT_EQ(At(out, 0, 0), 6);
  EXPECT_EQ(At(out, 2, 1), 1);

  FlipArray(source, out, false, false, false);
  EXPECT_TRUE(out.sharesWith(source));

  PtPixelBuffer planar;
  planar.initPlanar(2, 2, 1, 4, 8);
  for (int c = 0; c < 4; ++c)
    for (int x = 0; x < 2; ++x)
      planar.getChannelPtr(c)[x] = static_cast<uint8_t>(10 * c + x);
  PtPixelBuffer chunky;
  chunky.initChunky(2, 2, 1, 4, 8);
  Interleave4to4PixelBuffer(planar, chunky);
  const uint8_t expected[8] = {0, 10, 20, 30, 1, 11, 21, 31};
  EXPECT_EQ(std::memcmp(chunky.getRowPtr(0), expected, 8), 0);
}

} // namespace
