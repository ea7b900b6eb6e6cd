// 2D drawing contexts on ports and bitmaps: exact pixels where the drawing
// is geometry, the clip and the state stack, shadings that stop at their
// ends, images and layers with their alpha, and text boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/cg/PlatCG.h"
#include "platform/loop/PlatLoop.h"
#include "platform/rgn/PlatRgn.h"

namespace plat::cg {
namespace {

// Draws into small pixel arrays and compares the resulting words, exactly where geometry decides
// them and within a tolerance where rounding or scaling does. Bitmap ties an array to the context
// drawing into it; the port tests set up their own memory and clip. A context is released before
// its pixels are read, so that drawing finished on release is counted. Several tests draw one
// picture by two routes, or the same text repeatedly, and compare the outcomes.
struct Bitmap {
  Bitmap(int32_t w, int32_t h, int32_t kind = kBitmapARGB)
      : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0),
        context(Context::ForBitmap(reinterpret_cast<uint8_t*>(pixels.data()), w, h, w * 4, kind)) {}
  // Rows follow each other without padding, so pixel (x, y) is word y * width + x. The coordinates
  // are not checked. A word reads as 0xAARRGGBB.
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  int32_t width, height;
  // Declared before context because members are built in this order: the context gets a pointer
  // into an array that already exists, and is destroyed before the array. The vector must not be
  // resized while the context lives.
  std::vector<uint32_t> pixels;
  std::unique_ptr<Context> context;
};

TEST(PlatCG, BitmapsRefuseBadLayouts) {
  std::vector<uint8_t> memory(64);
  // Four pixels of 4 bytes need 16 bytes a row, so 15 is one short.
  EXPECT_FALSE(Context::ForBitmap(memory.data(), 4, 4, 15, kBitmapARGB));
  EXPECT_FALSE(Context::ForBitmap(memory.data(), 0, 4, 16, kBitmapARGB));
  EXPECT_FALSE(Context::ForBitmap(memory.data(), 4, 4, 16, 3));
  EXPECT_FALSE(Context::ForBitmap(nullptr, 4, 4, 16, kBitmapARGB));
  // The 24-bit kind takes 3 bytes a pixel, so 12 bytes hold a row of four.
  EXPECT_TRUE(Context::ForBitmap(memory.data(), 4, 4, 12, kBitmapRGB));
  // Images follow the same rule: 8 bytes cannot hold four 4-byte pixels.
  EXPECT_FALSE(Image::Make(kBitmapARGB, 4, 4, 8, memory.data(), true));
}

TEST(PlatCG, IntegerRectanglesFillExactlyTheirPixels) {
  Bitmap b(8, 8);
  b.context->SetRGBFillColor(1, 0, 0, 1);
  // The rectangle is x, y, width, height: columns 2 to 5 and rows 3 to 4. Its edges lie on pixel
  // borders, so no partly covered pixels appear around it.
  b.context->FillRect({2, 3, 4, 2});
  b.context.reset();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(b.At(x, y), (x >= 2 && x < 6 && y >= 3 && y < 5) ? 0xFFFF0000u : 0u) << x << "," << y;
}

TEST(PlatCG, StateStackRestoresTransformAndColour) {
  Bitmap b(8, 8);
  b.context->SetRGBFillColor(0, 0, 1, 1);
  b.context->SaveGState();
  b.context->TranslateCTM(4, 4);
  b.context->SetRGBFillColor(0, 1, 0, 1);
  // The origin has moved to (4, 4), so the unit square lands on that pixel, in green.
  b.context->FillRect({0, 0, 1, 1});
  EXPECT_EQ(b.context->StateDepth(), 1);
  b.context->RestoreGState();
  b.context->RestoreGState(); // unbalanced: nothing happens
  // The same square as before, now at (0, 0) and in blue, which shows that both the transform and
  // the colour came back and that the extra restore did no harm.
  b.context->FillRect({0, 0, 1, 1});
  b.context.reset();
  EXPECT_EQ(b.At(4, 4), 0xFF00FF00u);
  EXPECT_EQ(b.At(0, 0), 0xFF0000FFu);
}

TEST(PlatCG, PortContextDrawsInDrawingCoordinatesWithinTheClip) {
  std::vector<uint32_t> memory(10 * 10, 0xFF000000u);
  CGrafPtr port = CreateNewPort();
  // Rect is top, left, bottom, right, so the port's first pixel is x 50, y 100 in drawing
  // coordinates. A row is 10 pixels of 4 bytes, hence 40.
  SetPortPixels(port, reinterpret_cast<uint8_t*>(memory.data()), 40, 32, Rect{100, 50, 110, 60});
  RgnHandle clip = NewRgn();
  SetRectRgn(clip, 50, 100, 55, 110); // left half
  SetClip(port, clip);
  {
    // The inner block releases the context before the memory is read and the port disposed of.
    auto context = Context::ForPort(port);
    ASSERT_TRUE(context);
    context->SetRGBFillColor(1, 1, 1, 1);
    // One row, ten pixels wide; the clip ends at x 55 and lets the first five through.
    context->FillRect({50, 100, 10, 1});
  }
  // The top byte is masked off, so the comparison is of colour alone.
  for (int x = 0; x < 10; ++x)
    EXPECT_EQ(memory[x] & 0xFFFFFFu, x < 5 ? 0xFFFFFFu : 0u) << x;
  // First pixel of the second row: the fill was one row high and must not reach it.
  EXPECT_EQ(memory[10] & 0xFFFFFFu, 0u);
  DisposeRgn(clip);
  DisposePort(port);
}

TEST(PlatCG, DirectPixelsOnlyWhereWritingThemIsTheSameAsDrawingThem) {
  std::vector<uint32_t> memory(10 * 10, 0xFF000000u);
  CGrafPtr port = CreateNewPort();
  SetPortPixels(port, reinterpret_cast<uint8_t*>(memory.data()), 40, 32, Rect{100, 50, 110, 60});
  RgnHandle clip = NewRgn();
  SetRectRgn(clip, 50, 100, 55, 110); // left half
  SetClip(port, clip);
  auto context = Context::ForPort(port);
  ASSERT_TRUE(context);
  uint8_t* pixels = nullptr;
  std::size_t rowBytes = 0;
  // In drawing coordinates: (51, 102) is the port's pixel (1, 2).
  ASSERT_TRUE(context->DirectPixels({51, 102, 3, 4}, pixels, rowBytes));
  // Row 2 of 10 pixels plus column 1 is word 22, counting from 1, so the pointer is 84 bytes into
  // the memory.
  EXPECT_EQ(pixels, reinterpret_cast<uint8_t*>(memory.data() + 2 * 10 + 1));
  EXPECT_EQ(rowBytes, 40u);
  struct Case {
    const char* what;
    CGRect r;
    // Changes the context before the request; null leaves it as it is.
    void (*set)(Context&);
  };
  // The clip covers columns 50 to 54. 53 plus 3 reaches 56 and passes its right edge, and 49
  // starts left of the port. The last four entries keep the rectangle accepted above, so their
  // refusal comes from the changed state.
  const Case refused[] = {
      {"beyond the clip", {53, 102, 3, 4}, nullptr},
      {"beyond the port", {49, 102, 3, 4}, nullptr},
      {"half a pixel along", {51.5f, 102, 3, 4}, nullptr},
      {"empty", {51, 102, 0, 4}, nullptr},
      {"translucent", {51, 102, 3, 4}, [](Context& c) { c.SetAlpha(0.5f); }},
      {"scaled", {51, 102, 3, 4}, [](Context& c) { c.ScaleCTM(2, 1); }},
      {"turned", {51, 102, 3, 4}, [](Context& c) { c.RotateCTM(0.5f); }},
      {"clipped further", {51, 102, 3, 4}, [](Context& c) { c.ClipToRect({50, 100, 2, 10}); }},
  };
  for (const Case& c : refused) {
    // Saving and restoring around a case keeps its alpha, transform or clip from causing the next
    // refusal.
    context->SaveGState();
    if (c.set != nullptr)
      c.set(*context);
    EXPECT_FALSE(context->DirectPixels(c.r, pixels, rowBytes)) << c.what;
    context->RestoreGState();
  }
  // Moved by whole pixels is still in place.
  context->SaveGState();
  // Moved by (1, 1), the request for (50, 100) means (51, 101), which is the port's pixel (1, 1)
  // and word index 11.
  context->TranslateCTM(1, 1);
  EXPECT_TRUE(context->DirectPixels({50, 100, 3, 4}, pixels, rowBytes));
  EXPECT_EQ(pixels, reinterpret_cast<uint8_t*>(memory.data() + 1 * 10 + 1));
  context->RestoreGState();
  // The context draws through the port, so it goes first.
  context.reset();
  DisposeRgn(clip);
  DisposePort(port);
}

TEST(PlatCG, DirectPixelsAreRefusedWhereTheDrawingIsBlendedInLater) {
  // A port of another depth is drawn into an image blended in at the end.
  std::vector<uint16_t> memory(10 * 10, 0);
  CGrafPtr port = CreateNewPort();
  // Ten 16-bit pixels make a row of 20 bytes.
  SetPortPixels(port, reinterpret_cast<uint8_t*>(memory.data()), 20, 16, Rect{0, 0, 10, 10});
  auto context = Context::ForPort(port);
  ASSERT_TRUE(context);
  uint8_t* pixels = nullptr;
  std::size_t rowBytes = 0;
  // The rectangle is whole, inside the port and under an untouched state, so the depth is what
  // refuses it.
  EXPECT_FALSE(context->DirectPixels({0, 0, 2, 2}, pixels, rowBytes));
  context.reset();
  DisposePort(port);
}

// Shading callback: t runs from 0 at the start to 1 at the end, and out takes red, green, blue and
// alpha. It gives opaque red at 0 and opaque blue at 1.
void RedToBlue(void*, float t, float out[4]) {
  out[0] = 1 - t;
  out[1] = 0;
  out[2] = t;
  out[3] = 1;
}

TEST(PlatCG, AxialShadingStopsAtItsEnds) {
  Bitmap b(4, 20);
  // The axis runs down from y 5 to y 15. The middle of row 5 has t = 0.05, so red is about 242,
  // and row 14 has t = 0.95, so blue is about 242; both clear the 0xE0 (224) limit below.
  b.context->DrawAxialShading({0, 5}, {0, 15}, RedToBlue, nullptr);
  b.context.reset();
  EXPECT_EQ(b.At(1, 2), 0u) << "nothing above the start";
  EXPECT_EQ(b.At(1, 17), 0u) << "nothing below the end";
  EXPECT_GT((b.At(1, 5) >> 16) & 0xFF, 0xE0u);
  EXPECT_GT(b.At(1, 14) & 0xFF, 0xE0u);
}

TEST(PlatCG, ImagesAndLayersCarryTheirAlpha) {
  const std::vector<uint32_t> red(4, 0xFFFF0000u);
  auto image = Image::Make(kBitmapARGB, 2, 2, 8, reinterpret_cast<const uint8_t*>(red.data()), false);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->PixelAt(1, 1), 0xFFFF0000u);
  // Column 2 is outside a 2 by 2 image and reads as 0.
  EXPECT_EQ(image->PixelAt(2, 0), 0u);
  auto layer = Layer::Make(2, 2);
  ASSERT_TRUE(layer);
  layer->DrawImage(*image, 0.5f);
  // Half of 255 is 127.5, so the tolerance of 1 allows rounding either way.
  EXPECT_NEAR(static_cast<int>(layer->PixelAt(0, 0) >> 24), 128, 1);
  Bitmap b(4, 4);
  b.context->SetAlpha(0.5f);
  // The layer already holds half alpha and the context halves it again: 255 * 0.5 * 0.5 is about
  // 64.
  b.context->DrawLayerInRect({0, 0, 2, 2}, *layer);
  b.context.reset();
  EXPECT_NEAR(static_cast<int>(b.At(0, 0) >> 24), 64, 1) << "the layer's alpha counts twice";
  EXPECT_EQ(b.At(3, 3), 0u);
}

// A layer left opaque composites as the picture drawn straight would, at
// any alpha and onto any target; one translucent pixel keeps its alpha.
TEST(PlatCG, OpaqueLayersCompositeAsTheirPicturesAndTranslucentOnesKeepTheirAlpha) {
  constexpr int32_t w = 7, h = 5;
  std::vector<uint32_t> words(w * h);
  // The multiplication spreads different colours over the pixels, so a shifted or swapped pixel
  // would show; the mask keeps it out of the alpha byte.
  for (size_t i = 0; i < words.size(); ++i)
    words[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x0B1D37u & 0xFFFFFFu);
  auto picture = Image::Make(kBitmapARGB, w, h, w * 4, reinterpret_cast<const uint8_t*>(words.data()),
                             true);
  ASSERT_TRUE(picture);
  auto layer = Layer::Make(w, h);
  layer->DrawImage(*picture, 1.0f);
  EXPECT_EQ(layer->PixelAt(3, 2), words[2 * w + 3]);
  // Eighteen combinations. The rectangles cover the layer at its own size, stretched to 10 by 9,
  // and moved half a pixel sideways.
  for (const int32_t kind : {kBitmapXRGB, kBitmapARGB})
    for (const float alpha : {1.0f, 0.65f, 0.3f})
      for (const CGRect r : {CGRect{1, 2, w, h}, CGRect{0, 0, 10, 9}, CGRect{1.5f, 0, w, h}}) {
        Bitmap straight(12, 10, kind), layered(12, 10, kind);
        for (Bitmap* b : {&straight, &layered}) {
          // Both targets get the same starting picture, with every third pixel half translucent,
          // so blending onto a partly clear background is compared too.
          for (size_t i = 0; i < b->pixels.size(); ++i)
            b->pixels[i] = (i % 3 == 0 ? 0x80000000u : 0xFF000000u) | static_cast<uint32_t>(i * 0x2F3Bu);
          b->context->SetAlpha(alpha);
        }
        straight.context->DrawImage(r, *picture);
        layered.context->DrawLayerInRect(r, *layer);
        straight.context.reset();
        layered.context.reset();
        // Exact equality: going through an opaque layer may not cost even one level of rounding.
        EXPECT_EQ(layered.pixels, straight.pixels) << kind << " at " << alpha << ", " << r.x;
      }

  // Word 4 is pixel (4, 0); the other words stay opaque.
  words[4] = 0x80FF0000u;
  auto translucent = Image::Make(kBitmapARGB, w, h, w * 4,
                                 reinterpret_cast<const uint8_t*>(words.data()), true);
  auto kept = Layer::Make(w, h);
  kept->DrawImage(*translucent, 1.0f);
  EXPECT_NEAR(static_cast<int>(kept->PixelAt(4, 0) >> 24), 0x80, 1);
  Bitmap b(w, h);
  b.context->DrawLayerInRect({0, 0, w, h}, *kept);
  b.context.reset();
  EXPECT_NEAR(static_cast<int>(b.At(4, 0) >> 24), 0x80, 1) << "not made opaque";
  // The opaque neighbours still come through unchanged, although the layer now has a translucent
  // pixel.
  EXPECT_EQ(b.At(0, 0), words[0]);
}

TEST(PlatCG, AnImageOverMemoryShowsWhatTheMemoryHoldsAndAMadeOneKeepsItsCopy) {
  std::vector<uint32_t> words(4, 0xFFFF0000u);
  const auto* bytes = reinterpret_cast<const uint8_t*>(words.data());
  auto over = Image::Over(kBitmapARGB, 2, 2, 8, bytes, false);
  auto copied = Image::Make(kBitmapARGB, 2, 2, 8, bytes, false);
  ASSERT_TRUE(over && copied);
  // Assigning the same number of elements reuses the vector's storage, so bytes and the image over
  // it still point at live memory.
  words.assign(4, 0xFF00FF00u);
  EXPECT_EQ(over->PixelAt(1, 1), 0xFF00FF00u);
  EXPECT_EQ(copied->PixelAt(1, 1), 0xFFFF0000u);
  Bitmap b(2, 2);
  b.context->DrawImage({0, 0, 2, 2}, *over);
  b.context.reset();
  EXPECT_EQ(b.At(0, 0), 0xFF00FF00u);
  // Four pixels need 16 bytes a row and 8 are given.
  EXPECT_FALSE(Image::Over(kBitmapARGB, 4, 4, 8, bytes, true)) << "rows too short";
  EXPECT_FALSE(Image::Over(kBitmapARGB, 2, 2, 8, nullptr, true));
}

// The faster scaler draws the picture DrawImage draws: within a few levels
// a channel where it applies (shrunk and grown, moved, clipped, translucent,
// on both targets), exactly the same where it does not and where the
// picture is copied at its own size.
TEST(PlatCG, ScaledImagesDrawAsDrawImageDrawsThem) {
  constexpr int32_t w = 90, h = 60;
  std::vector<uint32_t> words(w * h);
  // A fixed seed gives the same grain in every run, so the tolerances below are tested against one
  // known picture.
  uint32_t noise = 7;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      noise = noise * 1664525u + 1013904223u;
      // The top five bits give 0 to 31, so the grain runs from -16 to 15.
      const auto grain = static_cast<int32_t>(noise >> 27) - 16;
      // Clamping keeps a channel within its byte: blue 0 with grain -16 would otherwise wrap and
      // spill into the channels above it.
      const auto channel = [grain](int32_t v) { return static_cast<uint32_t>(std::clamp(v + grain, 0, 255)); };
      // Red rises across and green falls down the picture, while blue wraps from 255 to 0 and so
      // gives the scaler hard edges as well as smooth slopes.
      words[static_cast<size_t>(y) * w + x] = 0xFF000000u | channel(40 + 2 * x) << 16 |
                                              channel(200 - 3 * y) << 8 | channel((x * 7 + y * 5) % 256);
    }
  auto opaque = Image::Make(kBitmapXRGB, w, h, w * 4, reinterpret_cast<const uint8_t*>(words.data()), true);
  ASSERT_TRUE(opaque);
  struct Case {
    const char* what;
    CGRect r;
    void (*set)(Context&);
    bool same; // not drawn by the faster scaler: exactly DrawImage's pixels
  };
  // Half a pixel of offset, a scaling context, a path clip and the picture's own size have to give
  // DrawImage's exact pixels; the other cases are allowed a small difference.
  const Case cases[] = {
      {"shrunk by two thirds", {5, 7, 60, 40}, nullptr, false},
      {"shrunk to a quarter", {3, 2, 22, 15}, nullptr, false},
      {"grown", {0, 0, 150, 97}, nullptr, false},
      {"beyond the target", {-20, -9, 130, 90}, nullptr, false},
      {"moved", {0, 0, 61, 41}, [](Context& c) { c.TranslateCTM(9, 4); }, false},
      {"clipped", {5, 7, 60, 40}, [](Context& c) { c.ClipToRect({20, 10, 17, 31}); }, false},
      {"translucent", {5, 7, 60, 40}, [](Context& c) { c.SetAlpha(0.4f); }, false},
      {"at its own size", {5, 7, 90, 60}, nullptr, true},
      {"half a pixel along", {5.5f, 7, 60, 40}, nullptr, true},
      {"scaled by the context", {5, 7, 30, 20}, [](Context& c) { c.ScaleCTM(2, 2); }, true},
      {"clipped by a path", {5, 7, 60, 40},
       [](Context& c) {
         // 6.3 is a little more than two pi, so the arc closes into a full circle.
         c.AddArc(40, 30, 20, 0, 6.3f, false);
         c.Clip();
       },
       true},
  };
  for (const int32_t kind : {kBitmapXRGB, kBitmapARGB})
    for (const Case& c : cases) {
      Bitmap before(100, 80, kind), after(100, 80, kind);
      for (Bitmap* b : {&before, &after}) {
        // A plain opaque ground, the same for both, so a difference can come only from the two
        // ways of drawing.
        std::fill(b->pixels.begin(), b->pixels.end(), 0xFF305070u);
        if (c.set != nullptr)
          c.set(*b->context);
      }
      before.context->DrawImage(c.r, *opaque);
      after.context->DrawScaledImage(c.r, *opaque);
      before.context.reset();
      after.context.reset();
      if (c.same) {
        EXPECT_EQ(after.pixels, before.pixels) << c.what << " on " << kind;
        continue;
      }
      int32_t worst = 0;
      int64_t total = 0;
      for (size_t i = 0; i < before.pixels.size(); ++i)
        for (int32_t shift : {0, 8, 16, 24}) {
          // The channels are compared as signed numbers; subtracting the unsigned bytes directly
          // would wrap when the second is larger.
          const int32_t d = std::abs(static_cast<int32_t>((before.pixels[i] >> shift) & 0xFF) -
                                     static_cast<int32_t>((after.pixels[i] >> shift) & 0xFF));
          worst = std::max(worst, d);
          total += d;
        }
      const double mean = static_cast<double>(total) / static_cast<double>(before.pixels.size() * 4);
      // Two limits work together: no channel may be off by more than 4 levels, and the mean
      // catches a small shift spread over the picture. Pixels outside the drawing count in the
      // mean as well: 32000 channels allow a total of 16000 levels.
      EXPECT_LE(worst, 4) << c.what << " on " << kind;
      EXPECT_LE(mean, 0.5) << c.what << " on " << kind;
    }
}

TEST(PlatCG, TextMeasuresTheSameWhicheverFontCameBeforeAndOnAnyThread) {
  plat::InitEventLoop(0, nullptr, true);
  // Neighbouring entries differ in size, style or name, so a measurement that kept the previous
  // font would give a wrong size.
  const Font fonts[] = {{"", 13, 0}, {"", 13, 1}, {"", 20, 0}, {"DejaVu Sans", 13, 2}};
  struct Size {
    int32_t w = 0, h = 0;
    bool operator==(const Size&) const = default;
  };
  auto measure = [](const Font& f) {
    Size s;
    TextDimensions(f, "Wavy Row 1234", -1, &s.w, &s.h);
    return s;
  };
  std::vector<Size> first;
  for (const Font& f : fonts)
    first.push_back(measure(f));
  EXPECT_NE(first[0], first[2]) << "the size counts";
  EXPECT_NE(first[0].w, first[1].w) << "bold counts";
  // Again in another order, and on a thread of its own.
  for (int i = 3; i >= 0; --i)
    EXPECT_EQ(measure(fonts[i]), first[i]) << i;
  // Sized before the thread starts, so the worker fills existing elements and never makes the
  // vector grow.
  std::vector<Size> other(4);
  std::thread worker([&] {
    for (int i = 0; i < 4; ++i)
      other[i] = measure(fonts[i]);
  });
  // The join has to come before the comparison, which reads what the worker wrote.
  worker.join();
  EXPECT_EQ(other, first);
}

// Drawn after many other fonts, a text box shows the same pixels as when
// its font came first.
TEST(PlatCG, TextBoxesDrawTheSameWhicheverFontsCameBefore) {
  plat::InitEventLoop(0, nullptr, true);
  auto draw = [](const Font& f) {
    Bitmap b(90, 24);
    b.context->SetRGBFillColor(0, 0, 0, 1);
    b.context->DrawTextBox("Row 12 WWW", {2, 2, 86, 20}, f, Context::kAlignCenter,
                           Context::kAlignCenter, Context::kTruncateMiddle);
    b.context.reset();
    return b.pixels;
  };
  const Font first{"", 13, 0};
  const std::vector<uint32_t> alone = draw(first);
  std::vector<std::vector<uint32_t>> others;
  // Twelve fonts: sizes 9 to 20, the odd ones with style 1 and the even ones with style 0.
  for (int32_t size = 9; size <= 20; ++size)
    others.push_back(draw(Font{"", size, static_cast<int16_t>(size % 2)}));
  // Guards the comparisons below, which would also pass if every font drew the same picture.
  EXPECT_NE(others.front(), others.back());
  EXPECT_EQ(draw(first), alone);
  // Drawn in the opposite order, so most fonts now follow a different one; size 20 is matched with
  // entry 11 and size 9 with entry 0.
  for (int32_t size = 20; size >= 9; --size)
    EXPECT_EQ(draw(Font{"", size, static_cast<int16_t>(size % 2)}), others[size - 9]) << size;
}

// A line drawn again in the same font and box is not laid out again to
// place it, and draws the same pixels; another font is measured anew.
TEST(PlatCG, TextBoxesDrawnAgainAreNotMeasuredAgain) {
  plat::InitEventLoop(0, nullptr, true);
  auto draw = [](const Font& f, double width) {
    Bitmap b(120, 24);
    b.context->SetRGBFillColor(0, 0, 0, 1);
    b.context->DrawTextBox("IMG_04217 again.jpg", {2, 2, width, 20}, f, Context::kAlignCenter,
                           Context::kAlignCenter, Context::kTruncateMiddle);
    b.context.reset();
    return b.pixels;
  };
  for (const double width : {116.0, 40.0}) {
    const Font font{"", 12, 0};
    // The counter is a running total that other tests add to, so only differences from this point
    // are meaningful.
    const int64_t before = TextAdvancesMeasured();
    const std::vector<uint32_t> first = draw(font, width);
    const int64_t measured = TextAdvancesMeasured() - before;
    // This holds in the second pass too, although the same text and font were drawn at width 116:
    // a new box width is measured anew.
    EXPECT_GE(measured, 1) << width;
    EXPECT_EQ(draw(font, width), first) << width;
    // The second drawing added nothing to the count, and the line above showed its pixels to be
    // the same.
    EXPECT_EQ(TextAdvancesMeasured() - before, measured) << width;
    draw(Font{"", 15, 0}, width);
    EXPECT_GT(TextAdvancesMeasured() - before, measured) << width;
  }
}

TEST(PlatCG, TextBoxesClipAndMeasure) {
  plat::InitEventLoop(0, nullptr, true);
  const Font font{"", 13, 0};
  int32_t w = 0, h = 0;
  // A width of -1 sets no limit, so this is the size of a single line.
  ASSERT_TRUE(TextDimensions(font, "hello world", -1, &w, &h));
  EXPECT_GT(w, 30);
  EXPECT_GT(h, 8);
  int32_t ww = 0, wh = 0;
  // There is no space to break at, so staying within 30 forces breaks inside the word, and the
  // extra lines make it taller than one line.
  TextDimensions(font, "abcdefghijklmnopqrstuvwxyz", 30, &ww, &wh);
  EXPECT_LE(ww, 30) << "a long word breaks inside";
  EXPECT_GT(wh, h);
  Bitmap b(60, 30);
  b.context->SetRGBFillColor(0, 0, 0, 1);
  // Sixteen wide letters overflow the box, which covers columns 10 to 49 and rows 5 to 24; no
  // pixel outside may be touched.
  b.context->DrawTextBox("WWWWWWWWWWWWWWWW", {10, 5, 40, 20}, font, Context::kAlignStart,
                         Context::kAlignStart, Context::kTruncateEnd);
  b.context.reset();
  // Without this the test would pass even if nothing were drawn.
  bool inked = false;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) {
      const bool inside = x >= 10 && x < 50 && y >= 5 && y < 25;
      if (!inside)
        EXPECT_EQ(b.At(x, y), 0u) << x << "," << y;
      inked = inked || (inside && b.At(x, y) != 0);
    }
  EXPECT_TRUE(inked);
}

} // namespace
} // namespace plat::cg
