// CinemaPixelsTests.cpp - Renditions turned the right way up by their EXIF
// orientation.
#include <gtest/gtest.h>

#include <cstdint>

#include "application/preview/CinemaPixels.h"
#include "formats/pixels/Pixels.h"

namespace {

using KelvraUI::cinemapixels::Oriented;
using Velmira::Pixels;

// A 3 x 2 buffer whose pixel (x, y) holds 10 * y + x + 1 in each sample.
boost::shared_ptr<Pixels> Stored() {
  auto p = Pixels::Make(3, 2, false, Velmira::kRGB, Pixels::kChunky, false, 4, true);
  for (uint32_t y = 0; y < 2; ++y)
    for (uint32_t x = 0; x < 3; ++x)
      for (uint32_t c = 0; c < 4; ++c) p->Base()[y * p->rowBytes + x * 4 + c] = uint8_t(10 * y + x + 1);
  return p;
}

uint8_t At(const Pixels& p, uint32_t x, uint32_t y) { return p.Base()[y * p.rowBytes + x * 4 + 1]; }

enum Corner { kTopLeft, kTopRight, kBottomLeft, kBottomRight };

uint8_t AtCorner(const Pixels& p, Corner c) {
  const uint32_t r = p.width - 1, b = p.height - 1;
  switch (c) {
  case kTopLeft: return At(p, 0, 0);
  case kTopRight: return At(p, r, 0);
  case kBottomLeft: return At(p, 0, b);
  default: return At(p, r, b);
  }
}

// Where each orientation shows the stored picture's first pixel, the end of
// its first row and the start of its last row (the EXIF meaning: 6 has the
// first row along the right side, its first pixel at the top).
TEST(OrientedRendition, EachOrientationPlacesTheStoredCornersAsExifSays) {
  const struct {
    int orientation;
    Corner first, firstRowEnd, lastRowStart;
  } cases[] = {
      {1, kTopLeft, kTopRight, kBottomLeft},     {2, kTopRight, kTopLeft, kBottomRight},
      {3, kBottomRight, kBottomLeft, kTopRight}, {4, kBottomLeft, kBottomRight, kTopLeft},
      {5, kTopLeft, kBottomLeft, kTopRight},     {6, kTopRight, kBottomRight, kTopLeft},
      {7, kBottomRight, kTopRight, kBottomLeft}, {8, kBottomLeft, kTopLeft, kBottomRight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    const auto stored = Stored();
    const auto shown = Oriented(stored, c.orientation);
    ASSERT_TRUE(shown && shown->Base());
    EXPECT_EQ(shown->width, c.orientation >= 5 ? 2u : 3u);
    EXPECT_EQ(shown->height, c.orientation >= 5 ? 3u : 2u);
    EXPECT_EQ(AtCorner(*shown, c.first), 1);
    EXPECT_EQ(AtCorner(*shown, c.firstRowEnd), 3);
    EXPECT_EQ(AtCorner(*shown, c.lastRowStart), 11);
    EXPECT_EQ(c.orientation == 1, shown == stored);
  }
}

// Values outside 1 to 8 (none known, a damaged tag) show the stored picture.
TEST(OrientedRendition, UnknownOrientationsLeaveThePicture) {
  const auto stored = Stored();
  for (int orientation : {0, 9, -1})
    EXPECT_EQ(Oriented(stored, orientation), stored) << orientation;
  EXPECT_FALSE(Oriented(boost::shared_ptr<Pixels>(), 6));
}

}  // namespace
