// Pixel iteration, scanners and windows over basic and tiled pixmaps.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/pixmaps/CPixIterator.h"
#include "framework/pixmaps/CVirtualHeap.h"
#include "framework/pixmaps/PixelKernels.h"
#include "framework/runtime/CService.h"

using namespace Tarvo;

namespace {

// Virtual pixmaps need the heap; this one keeps its swap in the test's
// temporary folder.
class PixIteration : public ::testing::Test {
protected:
  void SetUp() override {
    CVirtualHeap::SetFactory([]() -> CVirtualHeap* {
      return new CVirtualHeap(uint64_t{1} << 30, {}, ::testing::TempDir());
    });
  }
  // Runs after the test body has returned, so the pixmaps declared there are already destroyed
  // when the services are disposed of. Clearing the factory keeps this fixture's heap setup from
  // reaching tests outside it.
  void TearDown() override {
    CService::DisposeAll();
    CVirtualHeap::SetFactory(nullptr);
  }
};

// The value depends on column, row and plane, so a copy that lands one pixel off shows up: a step
// in x adds 7, a step in y adds 13. The cast keeps the low byte, so x = 19, y = 19 gives 380 and
// is stored as 124. Expects one byte per sample; row padding is not written.
void Pattern(CMemoryPixmap& p) {
  for (int32_t plane = 0; plane < p.GetPlanes(); ++plane)
    for (int32_t y = 0; y < p.GetHeight(); ++y)
      for (int32_t x = 0; x < p.GetWidth(); ++x)
        p.Base()[plane * p.GetPlaneBytes() + y * p.GetRowBytes() + x] =
            static_cast<uint8_t>(x * 7 + y * 13 + plane * 101);
}

} // namespace

TEST_F(PixIteration, BasicPixmapsAreOnePiece) {
  CMemoryPixmap p(8, 20, 10, 1, 4, 0);
  CPixIterator it(p, CRectL(-5, 2, 8, 30), 0, -1);
  EXPECT_TRUE(it.NotEmpty());
  EXPECT_FALSE(it.MultiplePass());
  // The request is clipped to the 20 by 10 pixmap first: left rises from -5 to 0 and bottom drops
  // from 30 to 10.
  EXPECT_EQ(it.ReqBounds(), CRectL(0, 2, 8, 10));
  ASSERT_TRUE(it.Next_LRTB(false));
  EXPECT_EQ(it.PieceRect(), CRectL(0, 2, 8, 10));
  // The pixel pointer addresses the piece's top left corner, here column 0 of row 2, not the start
  // of the pixmap.
  EXPECT_EQ(it.CalcPixels(0, 0, 0, 0)->planes[0], p.Base() + 2 * p.GetRowBytes());
  EXPECT_FALSE(it.Next_LRTB(false));
  // Touching the bounds only: nothing to walk.
  CPixIterator touching(p, CRectL(20, 0, 30, 10), 0, -1);
  // Right edges are exclusive, so a request that starts at x = 20 shares no pixel with a pixmap 20
  // wide.
  EXPECT_FALSE(touching.NotEmpty());
  EXPECT_FALSE(touching.Next_LRTB(false));
}

// Tiles are 256 wide and 16 high. Columns 100 to 600 are cut at 256 and 512, which gives pieces of
// 156, 256 and 88, while rows 0 to 16 stay within one tile row.
TEST_F(PixIteration, TiledRequestsCutAtTileEdges) {
  CVirtualPixmap v(8, 1024, 32, 1, 256, 16);
  CPixIterator it(v, CRectL(100, 0, 600, 16), 0, -1);
  EXPECT_EQ(it.Columns(), 3);
  EXPECT_EQ(it.Rows(), 1);
  const int32_t widths[] = {156, 256, 88};
  for (int32_t w : widths) {
    ASSERT_TRUE(it.Next_LRTB(true));
    EXPECT_EQ(it.PieceRect().Width(), w);
  }
  EXPECT_FALSE(it.Next_LRTB(true));
  CPixIterator grid(v, CRectL(200, 10, 300, 20), 0, -1);
  // This request crosses x = 256 and y = 16, so it falls into two by two pieces; position (5, 5)
  // lies beyond them and is refused.
  EXPECT_EQ(grid.Columns(), 2);
  EXPECT_EQ(grid.Rows(), 2);
  EXPECT_TRUE(grid.SetPosition(1, 1, true));
  EXPECT_TRUE(grid.SetPosition(1, 1, true)); // same place: only touches
  EXPECT_FALSE(grid.SetPosition(5, 5, true));
}

TEST_F(PixIteration, CopiesThroughTiledPixmapsRoundTrip) {
  CMemoryPixmap src(8, 300, 70, 2, 4, 0);
  Pattern(src);
  {
    // Two tilings that do not align: the scanner walks a follower inside
    // each leader piece.
    CVirtualPixmap a(8, 300, 70, 2, 64, 32);
    CVirtualPixmap b(8, 300, 70, 2, 100, 20);
    // The number pairs at the end are first plane and plane count for each side. A count of -1
    // takes the planes from the first one on, which is why the comparison below can cover both
    // planes.
    CopyPixels(a, src, a.Bounds(), src.Bounds(), 0, -1, 0, -1);
    CopyPixels(b, a, CRectL(0, 0, 300, 70), CRectL(0, 0, 300, 70), 0, -1, 0, -1);
    CMemoryPixmap back(8, 300, 70, 2, 4, 0);
    std::memset(back.Base(), 0, back.HeldBytes());
    CopyPixels(back, b, back.Bounds(), b.Bounds(), 0, -1, 0, -1);
    EXPECT_EQ(std::memcmp(back.Base(), src.Base(), src.HeldBytes()), 0);
    // Evict everything that is not checked out: the data comes back from
    // the swap file.
    CVirtualHeap::Get(false)->MemoryNeeded(uint64_t{1} << 40);
    EXPECT_EQ(CVirtualHeap::Get(false)->BlockBytes(), 0u);
    // Zeroed again, because the earlier copy left the right bytes here and the comparison would
    // pass without a new read.
    std::memset(back.Base(), 0, back.HeldBytes());
    CopyPixels(back, b, back.Bounds(), b.Bounds(), 0, -1, 0, -1);
    EXPECT_EQ(std::memcmp(back.Base(), src.Base(), src.HeldBytes()), 0);
  }
}

TEST_F(PixIteration, ScannersAcceptOnlyMatchingRectangles) {
  CMemoryPixmap a(8, 10, 10, 1, 1, 0), b(8, 10, 10, 1, 1, 0);
  CPixScanner s(a, b, CRectL(0, 0, 5, 5), CRectL(0, 0, 6, 5), 0, -1, 0, -1);
  EXPECT_EQ(s.Count(), 1u);
  // The first rectangle misses its 10 by 10 pixmap, so only b is taken in. Iterator numbers count
  // the accepted pixmaps, which puts b at index 0 although it was passed second.
  CPixScanner missing(a, b, CRectL(20, 20, 25, 25), CRectL(0, 0, 5, 5), 0, -1, 0, -1);
  ASSERT_EQ(missing.Count(), 1u);
  EXPECT_EQ(missing.Iterator(0).Pixmap(), &b);
}

TEST_F(PixIteration, WindowsGoDirectOrThroughACopy) {
  CMemoryPixmap p(8, 20, 20, 1, 4, 0);
  Pattern(p);
  // With the last argument false, a rectangle inside the pixmap is reached in place; passing true
  // below forces a copy even for the same rectangle.
  CPixWindow direct(p, CRectL(2, 3, 12, 13), 0, -1, kEdgeFill, false);
  EXPECT_FALSE(direct.InCopyMode());
  EXPECT_EQ(direct.fPixels.planes[0], p.Base() + 3 * p.GetRowBytes() + 2);
  {
    CPixWindow copy(p, CRectL(2, 3, 12, 13), 0, -1, kEdgeFill, true);
    EXPECT_TRUE(copy.InCopyMode());
    EXPECT_NE(copy.fPixels.planes[0], p.Base() + 3 * p.GetRowBytes() + 2);
    EXPECT_EQ(copy.fPixels.planes[0][0], p.Base()[3 * p.GetRowBytes() + 2]);
    // The pattern holds 2 * 7 + 3 * 13 = 53 here, so reading 250 after Flush proves that the
    // change went from the copy back into the pixmap.
    copy.fPixels.planes[0][0] = 250;
    copy.Changed();
    copy.Flush();
    EXPECT_EQ(p.Base()[3 * p.GetRowBytes() + 2], 250);
  }
  // Wholly outside: edge values (zero) and nothing written back.
  CMemoryPixmap before(p);
  {
    CPixWindow outside(p, CRectL(40, 40, 44, 44), 0, -1, kEdgeFill, false);
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(outside.fPixels.planes[0][y * outside.fPixels.rowBytes + x], 0);
    // Marks the window as changed although none of its pixels exist in the pixmap. The comparison
    // follows the end of the scope, so it also covers whatever the window's destruction does.
    outside.Changed();
  }
  EXPECT_EQ(std::memcmp(before.Base(), p.Base(), p.HeldBytes()), 0);
  // Repeated edges: rows and columns before 0 repeat row 0 and column 0.
  CPixWindow edge(p, CRectL(-2, -2, 8, 8), 0, -1, kEdgeRepeat, false);
  // The window starts at (-2, -2), so adding 2 turns pixmap coordinates into offsets inside the
  // window.
  auto at = [&](int32_t x, int32_t y) {
    return edge.fPixels.planes[0][(y + 2) * edge.fPixels.rowBytes + (x + 2)];
  };
  auto src = [&](int32_t x, int32_t y) { return p.Base()[y * p.GetRowBytes() + x]; };
  // Row 0 holds 7 * k and column 0 holds 13 * k, so a mix-up of the two axes fails from k = 1 on.
  for (int32_t k = 0; k < 8; ++k) {
    EXPECT_EQ(at(k, -1), src(k, 0));
    EXPECT_EQ(at(k, -2), src(k, 0));
    EXPECT_EQ(at(-1, k), src(0, k));
    EXPECT_EQ(at(-2, k), src(0, k));
  }
  EXPECT_EQ(at(-2, -2), src(0, 0));
  EXPECT_EQ(at(-1, -2), src(0, 0));
  EXPECT_EQ(at(5, 5), src(5, 5));
}
