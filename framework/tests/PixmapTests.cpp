// Pixmaps: row bytes, planes, memory granularity, descriptors, display
// pixmaps and the blend table.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/drawing/CImagePort.h"
#include "framework/pixmaps/CBlendTable.h"
#include "framework/pixmaps/CPixmap.h"
#include "framework/runtime/CService.h"
#include "framework/support/CException.h"

using namespace Tarvo;

// Checks how pixmaps size, keep and describe their pixel memory, and how the blend table
// multiplies. Small CMemoryPixmap objects are built from depth, width, height, planes, row
// alignment and granularity, and their byte counts and pointers are compared with values worked
// out by hand. Descriptors point into the memory of the pixmap that filled them. The blend table
// is a shared service, so its test disposes all services before and after.
TEST(Pixmap, RowBytesAndPlaneBytes) {
  struct Case {
    int32_t bits, width, alignment, rowBytes;
  } cases[] = {{8, 3, 4, 4}, {1, 9, 1, 2}, {8, 0, 4, 0}, {32, 5, 1, 20}, {8, 10, 4, 12}};
  // Rows round up to whole bytes, then to the alignment: 9 one-bit pixels take 2 bytes, and 10
  // eight-bit pixels are padded to 12.
  for (const Case& c : cases)
    EXPECT_EQ(CBasicPixmap::RowBytesFor(c.bits, c.width, c.alignment), c.rowBytes) << c.width;
  CMemoryPixmap two(8, 10, 5, 2, 4, 0);
  EXPECT_EQ(two.GetRowBytes(), 12);
  EXPECT_EQ(two.GetPlaneBytes(), 60);
  EXPECT_EQ(two.HeldBytes(), 120u);
  CMemoryPixmap one(8, 10, 5, 1, 4, 0);
  // A single-plane pixmap reports no distance between planes; the 0 does not mean that it holds no
  // memory.
  EXPECT_EQ(one.GetPlaneBytes(), 0);
  // A row that cannot be counted in 32 bits is refused, not wrapped.
  EXPECT_THROW(CMemoryPixmap(32, 0x40000000, 1, 1, 1, 0), CSystemError);
}

TEST(Pixmap, GranularityKeepsMemoryUntilEmptied) {
  CMemoryPixmap p(8, 100, 1, 1, 1, 4096);
  EXPECT_EQ(p.HeldBytes(), 4096u);
  p.SetDimensions(5000, 1);
  // 5000 bytes round up to two blocks of 4096, and going back to 100 keeps both until SetEmpty.
  EXPECT_EQ(p.HeldBytes(), 8192u);
  p.SetDimensions(100, 1);
  EXPECT_EQ(p.HeldBytes(), 8192u);
  p.SetEmpty();
  EXPECT_EQ(p.HeldBytes(), 0u);
  // Granularity 0 follows every size; 1 keeps memory at size 0.
  CMemoryPixmap exact(8, 100, 1, 1, 1, 0);
  exact.SetDimensions(10, 1);
  EXPECT_EQ(exact.HeldBytes(), 10u);
  exact.SetDimensions(0, 1);
  EXPECT_EQ(exact.HeldBytes(), 0u);
  CMemoryPixmap kept(8, 100, 1, 1, 1, 1);
  kept.SetDimensions(0, 0);
  EXPECT_EQ(kept.HeldBytes(), 100u);
  // The same size does not reallocate and keeps the pixels.
  exact.SetDimensions(4, 1);
  exact.Base()[3] = 77;
  uint8_t* base = exact.Base();
  exact.SetDimensions(4, 1);
  EXPECT_EQ(exact.Base(), base);
  EXPECT_EQ(exact.Base()[3], 77);
  // A copy has its own bytes.
  CMemoryPixmap copy(exact);
  EXPECT_NE(copy.Base(), exact.Base());
  EXPECT_EQ(copy.Base()[3], 77);
}

TEST(Pixmap, DescriptorsClampPlanesAndClip) {
  CMemoryPixmap p(8, 10, 5, 3, 4, 0);
  p.SetOriginXY(100, 200);
  CPixels px;
  // Zero width and height reach to the far edges, giving 10 - 2 = 8 by 5 - 1 = 4. Plane -3 is
  // clamped to 0, and a count of -1 takes the planes that remain.
  p.MakePixels(px, 2, 1, 0, 0, -3, -1);
  EXPECT_EQ(px.firstPlane, 0);
  EXPECT_EQ(px.planeCount, 3);
  EXPECT_EQ(px.left, 102);
  EXPECT_EQ(px.top, 201);
  EXPECT_EQ(px.width, 8);
  EXPECT_EQ(px.height, 4);
  EXPECT_EQ(px.planes[0], p.Base() + 12 + 2);
  EXPECT_EQ(px.planes[2], p.Base() + 2 * 60 + 12 + 2);
  p.MakePixels(px, 0, 0, 1, 1, 7, -1);
  EXPECT_EQ(px.firstPlane, 2);
  EXPECT_EQ(px.planeCount, 1);
  p.MakePixels(px, 0, 0, 1, 1, 1, 1);
  EXPECT_EQ(px.planeCount, 1);
  // A rectangle that only touches the bounds gives an empty descriptor.
  p.MakeSubPixels(px, CRectL(110, 200, 120, 205), 0, -1);
  EXPECT_EQ(px.planeCount, 0);
  EXPECT_EQ(px.planes, nullptr);
  // Only columns 100 to 102 and rows 200 to 201 overlap the pixmap, hence 3 by 2.
  p.MakeSubPixels(px, CRectL(95, 198, 103, 202), 0, -1);
  EXPECT_EQ(px.left, 100);
  EXPECT_EQ(px.width, 3);
  EXPECT_EQ(px.height, 2);
  // Sub-byte pixels keep their bit offset.
  CMemoryPixmap bits(1, 20, 2, 1, 1, 0);
  bits.MakePixels(px, 11, 0, 3, 1, 0, -1);
  EXPECT_EQ(px.bitOffset, 3);
  EXPECT_EQ(px.planes[0], bits.Base() + 1);
  // Copies own their plane arrays.
  CPixels copy(px);
  EXPECT_NE(copy.planes, px.planes);
  EXPECT_EQ(copy.planes[0], px.planes[0]);
}

TEST(Pixmap, ClearZeroesEveryPlane) {
  CMemoryPixmap p(16, 7, 3, 2, 4, 0);
  std::memset(p.Base(), 0xAB, p.HeldBytes());
  p.Clear();
  for (uint64_t i = 0; i < p.HeldBytes(); ++i) {
    // Seven 16-bit pixels fill 14 of the 16 bytes in a row; the two padding bytes are left
    // unchecked.
    if (i % p.GetRowBytes() < 14) {
      EXPECT_EQ(p.Base()[i], 0) << i;
    }
  }
}

TEST(Pixmap, DisplayPixmapsHoldMemoryWhileAttached) {
  CDisplayPixmap d(32, 30, 40);
  EXPECT_EQ(d.GetRowBytes(), 120);
  EXPECT_EQ(d.Base(), nullptr);
  CImagePort port(kRGBImage, 32);
  d.SetPort(&port);
  EXPECT_EQ(port.AttachedPixmap(), &d);
  EXPECT_NE(d.Base(), nullptr);
  d.SetDimensions(10, 10);
  EXPECT_NE(d.Base(), nullptr);
  d.SetPort(nullptr);
  EXPECT_EQ(port.AttachedPixmap(), nullptr);
  EXPECT_EQ(d.Base(), nullptr);
  d.SetPort(&port);
  EXPECT_NE(d.Base(), nullptr);
  d.SetPort(nullptr);
}

TEST(Pixmap, BlendTableMultipliesFractionsOf255) {
  CService::DisposeAll(); // what earlier tests of the process made
  ASSERT_EQ(CBlendTable::Get(false), nullptr);
  const CBlendTable* t = CBlendTable::Get(true);
  for (unsigned a = 0; a < 256; ++a)
    for (unsigned v = 0; v < 256; ++v)
      ASSERT_EQ(t->At(a, v), (a * v + 127) / 255) << a << "," << v;
  EXPECT_EQ(t->At(255, 255), 255);
  EXPECT_EQ(t->At(128, 255), 128);
  // 1 * 127 + 127 = 254 gives 0, while 1 * 128 + 127 = 255 gives 1: products round to the nearest.
  EXPECT_EQ(t->At(1, 127), 0);
  EXPECT_EQ(t->At(1, 128), 1);
  // t must not be read after this call, which disposes the table it points to.
  CService::DisposeAll();
  EXPECT_EQ(CBlendTable::Get(false), nullptr);
}
