// Pixel kernels: copy, fill, invert, dim, edges and display preparation.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/drawing/CImagePort.h"
#include "framework/pixmaps/CBlendTable.h"
#include "framework/pixmaps/PixelKernels.h"
#include "framework/runtime/CService.h"

using namespace Tarvo;

namespace {
// Returns a reference, so tests both read and write through it. Plane and row sizes are in bytes
// while x counts samples, hence the sizeof(T); T must be as wide as the pixmap's samples or the
// address is wrong.
template <class T> T& PixelKernelPx(CMemoryPixmap& p, int32_t plane, int32_t x, int32_t y) {
  return *reinterpret_cast<T*>(p.Base() + plane * p.GetPlaneBytes() +
                               static_cast<int64_t>(y) * p.GetRowBytes() + x * sizeof(T));
}
} // namespace

TEST(PixelKernels, InvertFillAndCopy) {
  CMemoryPixmap p16(16, 4, 2, 1, 4, 0);
  FillPixels<uint16_t>(p16, 0x1234);
  PixelKernelPx<uint16_t>(p16, 0, 3, 1) = 0;
  InvertPixels(p16, p16.Bounds(), 0, -1);
  // Inverting flips each bit: 0x1234 becomes 0xEDCB and the zero set at (3, 1) becomes 0xFFFF.
  EXPECT_EQ(PixelKernelPx<uint16_t>(p16, 0, 0, 0), 0xEDCB);
  EXPECT_EQ(PixelKernelPx<uint16_t>(p16, 0, 3, 1), 0xFFFF);
  CMemoryPixmap p64(64, 2, 2, 1, 8, 0);
  std::memset(p64.Base(), 0x12, p64.HeldBytes());
  InvertPixels(p64, p64.Bounds(), 0, -1);
  // Samples of 64 bits are left as they are; flipped bits would read 0xED.
  EXPECT_EQ(p64.Base()[0], 0x12);

  CMemoryPixmap three(8, 5, 4, 3, 4, 0);
  FillPixels<uint8_t>(three, 7);
  for (int32_t plane = 0; plane < 3; ++plane)
    EXPECT_EQ(PixelKernelPx<uint8_t>(three, plane, 4, 3), 7);
  const uint8_t values[] = {1, 2};
  // Fills two planes starting at plane 1, and the values are counted from that first plane:
  // values[0] goes to plane 1 and values[1] to plane 2, while plane 0 keeps its 7.
  FillPlanes(three, three.Bounds(), values, 1, 2);
  EXPECT_EQ(PixelKernelPx<uint8_t>(three, 0, 2, 2), 7);
  EXPECT_EQ(PixelKernelPx<uint8_t>(three, 1, 2, 2), 1);
  EXPECT_EQ(PixelKernelPx<uint8_t>(three, 2, 2, 2), 2);

  CMemoryPixmap dst(8, 5, 4, 3, 4, 0);
  FillPixels<uint8_t>(dst, 9);
  // The target rectangle lies wholly outside the 5 by 4 destination, so the copy writes nothing
  // and the 9 stays.
  CopyPixels(dst, three, CRectL(10, 10, 15, 14), three.Bounds(), 0, -1, 0, -1);
  EXPECT_EQ(PixelKernelPx<uint8_t>(dst, 1, 0, 0), 9);
  // Copies source plane 2, which holds 2, into destination plane 1, shifted by one pixel each way.
  // The 9s checked afterwards show that neither other pixels nor other planes are touched.
  CopyPixels(dst, three, CRectL(1, 1, 3, 3), CRectL(0, 0, 2, 2), 1, 1, 2, 1);
  EXPECT_EQ(PixelKernelPx<uint8_t>(dst, 1, 1, 1), 2);
  EXPECT_EQ(PixelKernelPx<uint8_t>(dst, 1, 0, 0), 9);
  EXPECT_EQ(PixelKernelPx<uint8_t>(dst, 0, 1, 1), 9);
}

TEST(PixelKernels, DimAndEdges) {
  const CBlendTable* blend = CBlendTable::Get(true);
  CMemoryPixmap p(8, 3, 1, 1, 1, 0);
  p.Base()[0] = 255;
  p.Base()[1] = 1;
  p.Base()[2] = 0;
  CPixels px;
  p.Pixels(px);
  DimPix_8(px, blend->Table(), 128);
  // The results agree with value * 128 / 255 rounded to nearest: 255 gives 128, and 1 gives 0.502,
  // which rounds up to 1 instead of vanishing.
  EXPECT_EQ(p.Base()[0], 128);
  EXPECT_EQ(p.Base()[1], 1);
  EXPECT_EQ(p.Base()[2], 0);
  CService::DisposeAll();

  CMemoryPixmap e(8, 4, 4, 1, 4, 0);
  FillPixels<uint8_t>(e, 5);
  // The kernels write straight into the memory that px describes, so px must be refilled here;
  // otherwise they would still work on p.
  e.Pixels(px);
  const uint8_t nine = 9;
  // The second rectangle is the part to keep. Here it equals the bounds, so there is no edge to
  // fill.
  EdgeFill_8(px, e.Bounds(), e.Bounds(), &nine);
  EXPECT_EQ(PixelKernelPx<uint8_t>(e, 0, 0, 0), 5);
  EdgeFill_8(px, e.Bounds(), CRectL(1, 1, 3, 3), &nine);
  EXPECT_EQ(PixelKernelPx<uint8_t>(e, 0, 0, 0), 9);
  EXPECT_EQ(PixelKernelPx<uint8_t>(e, 0, 3, 2), 9);
  EXPECT_EQ(PixelKernelPx<uint8_t>(e, 0, 1, 1), 5);
  PixelKernelPx<uint8_t>(e, 0, 1, 1) = 1;
  PixelKernelPx<uint8_t>(e, 0, 2, 2) = 4;
  // The mirror line runs along the outer side of the kept area, so the edge pixel itself is
  // repeated: (0, 0) takes the 1 from (1, 1), not the 4 from (2, 2).
  EdgeMirror_8(px, e.Bounds(), CRectL(1, 1, 3, 3));
  EXPECT_EQ(PixelKernelPx<uint8_t>(e, 0, 0, 0), 1);
  EXPECT_EQ(PixelKernelPx<uint8_t>(e, 0, 3, 3), 4);
  EXPECT_EQ(PixelKernelPx<uint8_t>(e, 0, 1, 0), 1);
}

TEST(PixelKernels, DisplayPreparation) {
  CImagePort port(kRGBImage, 32), maskPort(kGrayImage, 8);
  CMemoryPixmap gray(8, 2, 1, 2, 1, 0);
  gray.Base()[0] = 0;
  gray.Base()[1] = 255;
  // Rows are 2 bytes without padding, so the second plane starts at byte 2.
  gray.Base()[2] = 10; // alpha plane
  gray.Base()[3] = 200;
  CDisplayPixmap g(8, 2, 1);
  g.SetPort(&port);
  PrepareDisplayGray(gray, g, gray.Bounds(), g.Bounds());
  // Gray is inverted on its way to the 8-bit display pixmap: 0 becomes 255 and 255 becomes 0.
  EXPECT_EQ(g.Base()[0], 255);
  EXPECT_EQ(g.Base()[1], 0);
  g.SetPort(nullptr);

  CMemoryPixmap rgba(8, 2, 1, 4, 1, 0);
  const uint8_t planes[4][2] = {{200, 200}, {10, 20}, {30, 40}, {0, 255}};
  for (int i = 0; i < 4; ++i)
    std::memcpy(rgba.Base() + i * rgba.GetPlaneBytes(), planes[i], 2);
  CDisplayPixmap rgb(32, 2, 1), mask(8, 2, 1);
  rgb.SetPort(&port);
  mask.SetPort(&maskPort);
  // Display pixels are words 0xAARRGGBB.
  const auto word = [&](int x) { return reinterpret_cast<const uint32_t*>(rgb.Base())[x]; };
  PrepareDisplayRGBAlpha(rgba, rgb, rgba.Bounds(), rgb.Bounds());
  // With alpha 0 the red value of 200 does not reach the display word; without a mask, alpha is
  // worked into the colours.
  EXPECT_EQ(word(0) & 0xFFFF0000u, 0u);
  // The shift drops blue and leaves opaque alpha, red 200 (0xC8) and green 20 (0x14).
  EXPECT_EQ(word(1) >> 8, 0xFFC814u);
  PrepareDisplayRGBAlpha(rgba, rgb, mask, rgba.Bounds(), rgb.Bounds());
  // With a separate mask the colours stay at full strength, 200, 10 and 30 even where alpha is 0,
  // and the alpha plane goes to the mask.
  EXPECT_EQ(word(0), 0xFFC80A1Eu);
  EXPECT_EQ(mask.Base()[0], 0);
  EXPECT_EQ(mask.Base()[1], 255);
  PrepareDisplayGrayAlpha(gray, rgb, mask, gray.Bounds(), rgb.Bounds());
  // Gray 255 becomes white here, so this path does not invert as PrepareDisplayGray does.
  EXPECT_EQ(word(1), 0xFFFFFFFFu);
  EXPECT_EQ(mask.Base()[1], 200);
  rgb.SetPort(nullptr);
  mask.SetPort(nullptr);
  CService::DisposeAll();
}
