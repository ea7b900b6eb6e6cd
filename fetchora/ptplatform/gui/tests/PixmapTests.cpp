//===- fetchora/ptplatform/gui/tests/PixmapTests.cpp ----------------------===//
//
// The shared thumbnail buffer, the image atlas, cursors and alpha blending.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/PtPixmap.h"
#include "fetchora/ptplatform/gui/PtPixmaps.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QPixmap>

namespace {

// Two pixels take 6 bytes and are padded to a stride of 8, so the array ends with two bytes that
// are not part of the picture.
PtPixmap RedBlue() {
  // One row, red then blue, top-down RGB with the 24-bit stride.
  unsigned char rgb[8] = {255, 0, 0, 0, 0, 255, 0, 0};
  PtPixmap p;
  p.copyFrom(2, 1, rgb);
  return p;
}

// Uses a format without premultiplied alpha, so the colour given is stored exactly and tests can
// compare it.
QImage Filled(int w, int h, QRgb argb) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(argb);
  return image;
}

} // namespace

TEST(PtPixmap, QuarterTurns) {
  const PtPixmap source = RedBlue();
  // Minus one turns clockwise: the left pixel, red, ends up on top, and a 2 x 1 picture becomes 1
  // x 2.
  const QImage clockwise = source.rotate(-1).convertToImage();
  ASSERT_EQ(clockwise.size(), QSize(1, 2));
  EXPECT_EQ(clockwise.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(clockwise.pixel(0, 1), qRgb(0, 0, 255));
  const QImage counter = source.rotate(1).convertToImage();
  EXPECT_EQ(counter.pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(counter.pixel(0, 1), qRgb(255, 0, 0));
  // Two is not accepted as a half turn; it gives a null picture, as does turning an empty one.
  EXPECT_TRUE(source.rotate(2).isNull());
  EXPECT_TRUE(PtPixmap().rotate(1).isNull());
}

TEST(PtPixmap, LayoutAndRoundTrips) {
  // 3 x 2 picture: the stride pads 9 bytes to 12; rows are stored bottom-up in BGR.
  const unsigned char rgb[24] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  0, 0, 0,
                                 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0};
  PtPixmap p;
  p.copyFrom(3, 2, rgb);
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(p.getStride(), 12);
  EXPECT_EQ(p.getRowPtr(0)[0], 12); // bottom row, first pixel's blue
  EXPECT_EQ(p.getRowPtr(1)[2], 1);  // top row, first pixel's red

  const QImage image = p.convertToImage();
  EXPECT_EQ(image.pixel(0, 0), qRgb(1, 2, 3));
  // The picture's last pixel lies in the first stored row. Reading it back correctly needs both
  // the vertical flip and the swap of red and blue to be undone.
  EXPECT_EQ(image.pixel(2, 1), qRgb(16, 17, 18));

  PtPixmap back;
  back.convertFromImage(image);
  EXPECT_EQ(back.convertToImage(), image);
  // QPixmap needs an application object, while the QImage work above does without one.
  EnsureGuiApp();
  PtPixmap fromPixmap;
  fromPixmap.copyFrom(QPixmap::fromImage(image));
  EXPECT_EQ(fromPixmap.convertToImage(), image);

  PtPixmap empty;
  // A zero width gives a null picture even with data and a height supplied.
  empty.copyFrom(0, 5, rgb);
  EXPECT_TRUE(empty.isNull());
  empty.convertFromImage(QImage());
  EXPECT_TRUE(empty.isNull());
  EXPECT_TRUE(empty.convertToQPixmap().isNull());
}

TEST(PtPixmap, Scaling) {
  const PtPixmap source(400, 300, 24);
  // The two numbers are a box to fit, not the final size. The factor is the smaller of 100/400 and
  // 100/300, so the result is 100 x 75. A taller box changes nothing, since the width is still the
  // limit.
  const PtPixmap small = source.resample(100, 100);
  EXPECT_EQ(small.width(), 100);
  EXPECT_EQ(small.height(), 75);
  EXPECT_EQ(source.resample(100, 400).width(), 100);
  EXPECT_EQ(source.resample(100, 400).height(), 75);
  // At its own size the picture is not copied; the result refers to the same pixel data.
  EXPECT_TRUE(source.resample(400, 300).sharesDataWith(source));
  EXPECT_TRUE(PtPixmap().resample(10, 10).isNull());

  // Nearest neighbour: halving a 4 x 1 strip keeps columns 0 and 2.
  const unsigned char rgb[12] = {10, 0, 0, 20, 0, 0, 30, 0, 0, 40, 0, 0};
  PtPixmap strip;
  strip.copyFrom(4, 1, rgb);
  const QImage half = strip.resample(2, 1).convertToImage();
  EXPECT_EQ(qRed(half.pixel(0, 0)), 10);
  EXPECT_EQ(qRed(half.pixel(1, 0)), 30);

  // A very thin picture keeps at least one pixel.
  EXPECT_EQ(PtPixmap(1000, 1, 24).resample(10, 10).height(), 1);

  // Each pixel is the one at the scaled place, shrunk and enlarged (rows
  // repeated), at 24 and 32 bits.
  struct Case {
    int w, h, bits, tw, th;
  } cases[] = {{160, 120, 24, 100, 100}, {160, 120, 24, 240, 180}, {7, 5, 24, 3, 3},
               {3, 2, 24, 11, 11},       {40, 30, 32, 17, 17},     {30, 40, 32, 61, 61}};
  for (const Case& c : cases) {
    PtPixmap picture(c.w, c.h, c.bits);
    const int bytes = c.bits / 8;
    // Fills the pixel bytes and leaves the padding alone. The pattern differs between neighbouring
    // rows and columns, so choosing the wrong source pixel shows up.
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w * bytes; ++x)
        picture.getRowPtr(y)[x] = static_cast<unsigned char>(x * 7 + y * 13);
    const PtPixmap scaled = picture.resample(c.tw, c.th);
    ASSERT_FALSE(scaled.isNull());
    // The source position is computed from the size actually reached, not from the requested box.
    // From width 7 to 3, column 2 comes from 2 * 7 / 3 = 4. Both pictures are read in stored row
    // order, so no flip is involved.
    for (int y = 0; y < scaled.height(); ++y)
      for (int x = 0; x < scaled.width(); ++x)
        for (int b = 0; b < bytes; ++b)
          ASSERT_EQ(scaled.getRowPtr(y)[x * bytes + b],
                    picture.getRowPtr(y * c.h / scaled.height())[(x * c.w / scaled.width()) * bytes + b])
              << c.w << "x" << c.h << " to " << scaled.width() << "x" << scaled.height() << " at " << x << "," << y;
  }
}

TEST(PtPixmaps, Blending) {
  EnsureGuiApp();
  QImage image(3, 1, QImage::Format_ARGB32);
  // Fully transparent, so its colour of 9 must leave no trace in the blended results.
  image.setPixel(0, 0, qRgba(9, 9, 9, 0));
  image.setPixel(1, 0, qRgba(255, 255, 255, 128));
  image.setPixel(2, 0, qRgba(255, 255, 255, 127));
  // The two zeros keep the picture's own size, and the last argument turns tinting off.
  const QImage onBlack = PtPixmaps::createAlphaPixmap(image, Qt::black, 0, 0, false).toImage();
  EXPECT_EQ(onBlack.pixel(0, 0), qRgb(0, 0, 0));
  // White at alpha 128 over black gives 255 * 128 / 255 = 128. The neighbour at 127 guards against
  // a rounding error of one step.
  EXPECT_EQ(onBlack.pixel(1, 0), qRgb(128, 128, 128));
  EXPECT_EQ(onBlack.pixel(2, 0), qRgb(127, 127, 127));
  const QImage onBlue = PtPixmaps::createAlphaPixmap(image, Qt::blue, 0, 0, false).toImage();
  EXPECT_EQ(onBlue.pixel(0, 0), qRgb(0, 0, 255));

  // Tinting changes opaque pixels too; without it they stay.
  const QImage opaque = Filled(1, 1, qRgba(200, 10, 10, 255));
  EXPECT_EQ(PtPixmaps::createAlphaPixmap(opaque, Qt::gray, 0, 0, false).toImage().pixel(0, 0),
            qRgb(200, 10, 10));
  EXPECT_NE(PtPixmaps::createAlphaPixmap(opaque, Qt::gray, 0, 0, true).toImage().pixel(0, 0),
            qRgb(200, 10, 10));

  // A fixed size centres the picture on red.
  const QImage sized =
      PtPixmaps::createAlphaPixmap(Filled(16, 16, qRgba(0, 255, 0, 255)), Qt::white, 32, 32, false)
          .toImage();
  // The margin is (32 - 16) / 2 = 8, so the picture covers 8 to 23 in both directions. The checks
  // sit just inside and outside those edges; the margin is red although the blend colour is white.
  ASSERT_EQ(sized.size(), QSize(32, 32));
  EXPECT_EQ(sized.pixel(7, 7), QColor(Qt::red).rgb());
  EXPECT_EQ(sized.pixel(8, 8), qRgb(0, 255, 0));
  EXPECT_EQ(sized.pixel(23, 23), qRgb(0, 255, 0));
  EXPECT_EQ(sized.pixel(24, 24), QColor(Qt::red).rgb());
}

namespace {

class BitmapFolder : public ::testing::Test {
protected:
  // The application object comes first because the tests create pixmaps and cursors. Clearing the
  // settings makes bitmap paths fall back to shared_assets/bitmaps beside the program folder.
  void SetUp() override {
    EnsureGuiApp();
    QDir(mRoot.path()).mkpath("app");
    AppUtils::setApplicationPath(mRoot.path() + "/app");
    AppUtils::initCommonSettings(nullptr);
  }
  QString Bitmaps() const { return mRoot.path() + "/shared_assets/bitmaps/"; }
  // Creates the subfolder in the name, since saving an image does not. PNG keeps pixels exact, so
  // the tests can compare colours. A failed assertion here leaves this helper, not the calling
  // test.
  void SaveImage(const QString& name, const QImage& image) {
    QDir().mkpath(QFileInfo(Bitmaps() + name).path());
    ASSERT_TRUE(image.save(Bitmaps() + name, "PNG"));
  }

  QTemporaryDir mRoot;
};

} // namespace

TEST_F(BitmapFolder, AtlasCutsByName) {
  // Holds two pieces side by side: columns 0 and 1 are red, columns 2 to 4 green.
  QImage atlas(5, 2, QImage::Format_RGB32);
  atlas.fill(qRgb(255, 0, 0));
  for (int y = 0; y < 2; ++y)
    for (int x = 2; x < 5; ++x)
      atlas.setPixel(x, y, qRgb(0, 255, 0));
  SaveImage("combined.png", atlas);
  // A line gives name, width and height but no position. A piece starts where the widths before it
  // end, so the order of lines must match the picture and the second piece begins at column 2.
  WriteFile(Bitmaps() + "bitmap_map.txt",
            "main_window\\C_AudioBkgd.png=2=2\r\nWidgets\\E_Thing.png=3=2\nbroken line\n");

  PtPixmaps pixmaps;
  // The map spells this name with other capitals and a backslash; both differences are ignored in
  // the lookup.
  const QImage thing = pixmaps.getPixmapFromCombinedIM("widgets/e_THING.png");
  ASSERT_EQ(thing.size(), QSize(3, 2));
  EXPECT_EQ(thing.pixel(0, 0), qRgb(0, 255, 0));
  EXPECT_TRUE(pixmaps.getPixmapFromCombinedIM("broken line").isNull());
  EXPECT_TRUE(pixmaps.getPixmapFromCombinedIM("unknown.png").isNull());

  // Index 256 is the audio background, made at once from the atlas.
  const QImage audio = pixmaps.getImage(256);
  ASSERT_EQ(audio.size(), QSize(2, 2));
  EXPECT_EQ(audio.pixel(1, 1), qRgb(255, 0, 0));
  EXPECT_TRUE(pixmaps.getImage(0).isNull());
  // The count is one past the last index and gives a null image instead of reading beyond the
  // table.
  EXPECT_TRUE(pixmaps.getImage(PtPixmaps::kImageCount).isNull());
}

TEST_F(BitmapFolder, FilesWithoutAtlasAndSlotLifetime) {
  SaveImage("main_window/C_LoadError.png", Filled(4, 3, qRgba(0, 0, 255, 255)));
  SaveImage("main_window/C_Burn_Lg_N.png", Filled(1, 1, qRgba(1, 2, 3, 255)));

  PtPixmaps pixmaps;
  // Without an atlas the image comes from its own file.
  EXPECT_EQ(pixmaps.getImage(259).size(), QSize(4, 3));
  EXPECT_EQ(pixmaps.getPixmap(259).size(), QSize(4, 3));
  // Index 53 is written with a backslash.
  EXPECT_EQ(pixmaps.getImage(53).pixel(0, 0), qRgb(1, 2, 3));

  // The slot keeps its image until it is freed; blending by index frees it.
  SaveImage("main_window/C_LoadError.png", Filled(2, 2, qRgba(0, 0, 255, 255)));
  // The file on disk is now 2 x 2, but the slot still holds the 4 x 3 picture loaded earlier.
  EXPECT_EQ(pixmaps.getImage(259).size(), QSize(4, 3));
  // Blends the held picture and then frees the slot, which is why the next request reads the new
  // file. Code that needs the image afterwards has to fetch it again.
  EXPECT_EQ(pixmaps.createAlphaPixmap(259, Qt::white, 0, Qt::white, false).size(), QSize(4, 3));
  EXPECT_EQ(pixmaps.getImage(259).size(), QSize(2, 2));
  EXPECT_EQ(pixmaps.createFixedSizeAlphaPixmap(259, Qt::white, 6, 6, false).size(), QSize(6, 6));
}

TEST_F(BitmapFolder, Cursors) {
  QImage image(32, 32, QImage::Format_Mono);
  image.fill(0);
  // Saving does not create folders, and this test does not go through SaveImage.
  QDir().mkpath(Bitmaps());
  ASSERT_TRUE(image.save(Bitmaps() + "Cursor_Select.bmp", "BMP"));
  ASSERT_TRUE(image.save(Bitmaps() + "Cursor_SelectMask.bmp", "BMP"));

  PtPixmaps pixmaps;
  QCursor* select = pixmaps.getCursor(0);
  ASSERT_NE(select, nullptr);
  // The cursor is made once and handed out again as the same object, so a caller must not delete
  // it.
  EXPECT_EQ(select, pixmaps.getCursor(0));
  // The hot spot comes from the program, as a BMP file has no place for one.
  EXPECT_EQ(select->hotSpot(), QPoint(15, 8));
  ASSERT_NE(pixmaps.getCursor(5), nullptr); // no files: a plain cursor
  // An index past the last cursor gives null, while a known cursor with missing files still gives
  // a usable object.
  EXPECT_EQ(pixmaps.getCursor(6), nullptr);
}
