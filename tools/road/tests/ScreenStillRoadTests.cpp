// ScreenStillRoadTests.cpp - what the harness counts as a still screen: a
// text cursor blinking in a field is no change; any other change is one.
#include <gtest/gtest.h>

#include "tools/road/RoadScreen.h"

using namespace road;

namespace {

// A field's picture: grey ground, a darker box of text, and, when CARET,
// a one-pixel cursor 14 pixels high at X.
Image Field(bool caret, int x = 60, int width = 1, int height = 14) {
  Image img(120, 60);
  for (int y = 0; y < img.Height(); ++y)
    for (int i = 0; i < img.Width(); ++i)
      img.Set(i, y, i > 10 && i < 50 && y > 12 && y < 26 ? Rgb{40, 40, 40} : Rgb{230, 230, 230});
  if (caret)
    for (int y = 12; y < 12 + height; ++y)
      for (int i = x; i < x + width; ++i) img.Set(i, y, Rgb{0, 0, 0});
  return img;
}

TEST(ScreenStill, OnlyACaretBlinkingBackAndForthIsNoChange) {
  const Image off = Field(false), on = Field(true);
  const struct {
    const char* what;
    Image before, last, now;
    bool blink;
  } cases[] = {
      {"the cursor goes off again", off, on, off, true},
      {"the cursor comes on again", on, off, on, true},
      {"the first blink: nothing was seen before", Image(), off, on, false},
      {"a thin line moves on, not back", Field(true, 60), Field(true, 61), Field(true, 62), false},
      {"a box four pixels wide comes and goes", off, Field(true, 60, 4), off, false},
      {"a line taller than a line of text comes and goes", off, Field(true, 60, 1, 44), off, false},
      {"the area changes size", off, on, Image(60, 60), false},
  };
  for (const auto& c : cases) EXPECT_EQ(CaretBlink(c.before, c.last, c.now), c.blink) << c.what;
}

}  // namespace
