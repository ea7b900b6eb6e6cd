// LoadPixelsTest.cpp - reduced loading in strips, fit, orientation and colour of loadPixelsFromImageStm.
#include "fetchora/imagelibrary/imaging/PtImageFile.h"
#include "fetchora/imagelibrary/imaging/tests/ImagingTestSupport.h"
#include "fetchora/imagelibrary/media/PtMediaMetadata.h"
#include "fetchora/imagelibrary/metadata/MDLibrary.h"

namespace {

// Loads images through loadPixelsFromImageStm and checks size, colour and orientation of the
// result. Save puts the bytes into the temporary folder, Load opens that path as a FileStream and
// passes on the box to fit, and At reads one sample of the planar result. A box of 0 by 0 asks for
// the full size. Red, green and blue are planes 1 to 3 of the output, so plane c + 1 answers to
// byte c of a Gradient pixel. The LoadStepsTest cases call the reduction and halving steps
// directly, without a file.
class LoadPixelsTest : public ::testing::Test {
protected:
  QTemporaryDir dir;

  QString Save(const char* name, const QByteArray& bytes)
  {
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(WriteFile(path, bytes));
    return path;
  }

  bool Load(const QString& path, PtPixelBuffer& out, PtMediaMetadata& metadata, int width, int height)
  {
    FileStream file(path);
    return file.get() && loadPixelsFromImageStm(file.get(), path, out, metadata, width, height);
  }

  // Steps y rows of rowBytes, which may exceed the width, then x bytes within the plane. Nothing
  // checks the range, so the tests assert the size first where a wrong one would misplace the
  // read.
  static uint8_t At(const PtPixelBuffer& b, int channel, int x, int y)
  {
    return (b.getChannelPtr(channel) + int64_t(y) * b.rowBytes())[x];
  }
};

TEST(LoadStepsTest, ReductionByHowManyTimesTheBoxFits)
{
  // The result counts eighths of the full size, and the side with the smaller ratio decides: 640 /
  // 161 is just under 4, so the answer rises from 2 to 4.
  EXPECT_EQ(PtLoadReduction(4000, 3000, 400, 300), 1);
  EXPECT_EQ(PtLoadReduction(640, 480, 160, 120), 2); // exactly 4 times
  EXPECT_EQ(PtLoadReduction(640, 480, 161, 120), 4);
  EXPECT_EQ(PtLoadReduction(640, 480, 320, 240), 4);
  EXPECT_EQ(PtLoadReduction(640, 480, 640, 480), 8);
  EXPECT_EQ(PtLoadReduction(640, 480, 100, 479), 8); // both ways count
}

TEST(LoadStepsTest, HalvingKeepsAnUnpairedLastRowAndPixel)
{
  // 35 rows of one byte: row r holds 2r.
  Bytes rows(35);
  for (int r = 0; r < 35; ++r)
    rows[r] = uint8_t(2 * r);
  // Works in place: 17 averaged pairs and the single last row make 18 rows at the front of the
  // buffer.
  ASSERT_EQ(PtHalveRows(rows.data(), 1, 1, 35), 18);
  EXPECT_EQ(rows[0], 1);      // (0 + 2 + 1) / 2
  EXPECT_EQ(rows[16], 65);    // rows 32 and 33
  EXPECT_EQ(rows[17], 68);    // the last row, copied unchanged

  // 5 pixels of two bytes.
  Bytes row = {10, 20, 11, 21, 30, 40, 31, 41, 99, 98};
  // Channels are averaged separately and halves round up: (10 + 11 + 1) / 2 = 11, where plain
  // division would give 10.
  ASSERT_EQ(PtHalveColumns(row.data(), 10, 1, 5, 2), 3);
  EXPECT_EQ(row[0], 11);
  EXPECT_EQ(row[1], 21);
  EXPECT_EQ(row[2], 31);
  EXPECT_EQ(row[4], 99); // the last source pixel
  EXPECT_EQ(row[5], 98);
}

TEST_F(LoadPixelsTest, LargeJpegDecodesReducedThenFits)
{
  const QString path = Save("big.jpg", EncodeJpeg(4000, 3000, 3, Gradient(4000, 3000, 3), 8));
  PtMediaMetadata metadata;
  PtPixelBuffer out;
  // One eighth of 4000 x 3000 is 500 x 375, still larger than the box, so a fit down to 400 x 300
  // has to follow.
  ASSERT_TRUE(Load(path, out, metadata, 400, 300));
  EXPECT_EQ(out.width(), 400);
  EXPECT_EQ(out.height(), 300);
  EXPECT_TRUE(out.isPlanar());
  // Plane 0 is filled with 255 although the JPEG has no such channel.
  EXPECT_EQ(At(out, 0, 0, 0), 255);
  EXPECT_NEAR(At(out, 1, 399, 0), 255, 6); // red grows left to right
  EXPECT_NEAR(At(out, 1, 0, 0), 0, 6);
  EXPECT_NEAR(At(out, 2, 0, 299), 255, 6); // green top to bottom
  // The box the reduced decode gives without a fit.
  PtPixelBuffer exact;
  PtMediaMetadata again;
  ASSERT_TRUE(Load(path, exact, again, 500, 375));
  EXPECT_EQ(exact.width(), 500);
  EXPECT_EQ(exact.height(), 375);
  // After the load the record describes an sRGB image without a profile.
  EXPECT_EQ(metadata.getMDPool()->colorMode, kMDColorSRGB);
  EXPECT_EQ(metadata.getMDPool()->channels, 3);
}

TEST_F(LoadPixelsTest, QuarterSizeNeedsNoFitAndFullSizeKeepsEveryPixel)
{
  const Bytes pixels = Gradient(640, 480, 3);
  const QString path = Save("vga.jpg", EncodeJpeg(640, 480, 3, pixels, 12));
  PtMediaMetadata metadata;
  PtPixelBuffer out;
  // 160 x 120 is exactly two eighths of 640 x 480.
  ASSERT_TRUE(Load(path, out, metadata, 160, 120));
  EXPECT_EQ(out.width(), 160);
  EXPECT_EQ(out.height(), 120);

  PtPixelBuffer full;
  ASSERT_TRUE(Load(path, full, metadata, 0, 0));
  ASSERT_EQ(full.width(), 640);
  ASSERT_EQ(full.height(), 480);
  // At column 320 the source red is 320 * 255 / 639 = 127; the tolerance of 4 allows for JPEG
  // loss.
  EXPECT_NEAR(At(full, 1, 320, 10), pixels[(10 * 640 + 320) * 3], 4);
  EXPECT_NEAR(At(full, 2, 320, 10), pixels[(10 * 640 + 320) * 3 + 1], 4);
}

TEST_F(LoadPixelsTest, OrientationSixTurnsThePixelsAndTheMetadataFollows)
{
  const QString path = Save("turned.jpg", WithExif(EncodeJpeg(64, 48, 3, Gradient(64, 48, 3)), 6));
  PtMediaMetadata metadata;
  PtPixelBuffer out;
  ASSERT_TRUE(Load(path, out, metadata, 0, 0));
  EXPECT_EQ(out.width(), 48);
  EXPECT_EQ(out.height(), 64);
  // A quarter turn clockwise: the stored top-left corner (no red, no green)
  // is now at the top right.
  EXPECT_NEAR(At(out, 1, 47, 0), 0, 8);
  EXPECT_NEAR(At(out, 2, 47, 0), 0, 8);
  // The stored bottom-left corner, where green is full, has moved to the top left.
  EXPECT_NEAR(At(out, 2, 0, 0), 255, 8);
  _t_MetadataItem* orientation = nullptr;
  ASSERT_EQ(GetMDProp(metadata.getMDPool(), "tiff", "Orientation", nullptr, nullptr, &orientation), 0);
  // The tag has to go back to 1 once the pixels are turned, or a later reader would turn them
  // again.
  EXPECT_STREQ(orientation->text, "1");
  EXPECT_EQ(metadata.getWidth(), 48);
  EXPECT_EQ(metadata.getHeight(), 64);
}

TEST_F(LoadPixelsTest, GreyAndCmykJpegs)
{
  {
    const QString path = Save("grey.jpg", EncodeJpeg(30, 20, 1, Gradient(30, 20, 1)));
    PtMediaMetadata metadata;
    PtPixelBuffer out;
    ASSERT_TRUE(Load(path, out, metadata, 0, 0));
    for (int x = 0; x < 30; x += 7) {
      EXPECT_EQ(At(out, 1, x, 5), At(out, 2, x, 5));
      EXPECT_EQ(At(out, 1, x, 5), At(out, 3, x, 5));
    }
  }
  {
    // One CMYK colour (stored inverted) over a width that is not a multiple of 4.
    Bytes cmyk(7 * 3 * 4);
    for (size_t i = 0; i < cmyk.size(); i += 4)
      cmyk[i] = 255, cmyk[i + 1] = 80, cmyk[i + 2] = 255, cmyk[i + 3] = 255; // magenta ink only
    const QString path = Save("cmyk.jpg", EncodeJpeg(7, 3, 4, cmyk));
    PtMediaMetadata metadata;
    PtPixelBuffer out;
    ASSERT_TRUE(Load(path, out, metadata, 0, 0));
    ASSERT_EQ(out.width(), 7);
    EXPECT_GT(At(out, 1, 0, 1), 200); // red stays high, green drops
    EXPECT_LT(At(out, 2, 0, 1), 170);
    // Column 6 lies in the remainder after one group of four pixels, so it shows whether the tail
    // of a row is converted like its start.
    for (int c = 1; c < 4; ++c)
      EXPECT_NEAR(At(out, c, 6, 1), At(out, c, 0, 1), 3);
  }
}

TEST_F(LoadPixelsTest, TiffLoadsAndOtherFilesDoNot)
{
  PtMediaMetadata metadata;
  PtPixelBuffer out;
  ASSERT_TRUE(Load(QStringLiteral(METADATA_TEST_DATA "/strips.tif"), out, metadata, 0, 0));
  EXPECT_EQ(out.width(), 16);
  EXPECT_EQ(out.height(), 12);

  PtPixelBuffer untouched;
  // The explicit length keeps the zero bytes, at which a plain C string would end.
  EXPECT_FALSE(Load(Save("layers.vqd", QByteArray("8BPS\0\x01\0\0\0\0\0\0\0\x03", 14)), untouched, metadata, 0, 0));
  EXPECT_FALSE(Load(Save("notes.txt", QByteArray("hello world, not an image")), untouched, metadata, 0, 0));
  // The first 400 bytes still start like a JPEG, but the image data ends early.
  EXPECT_FALSE(Load(Save("cut.jpg", EncodeJpeg(64, 64, 3, Gradient(64, 64, 3)).left(400)), untouched, metadata, 0, 0));
  // One buffer served the three failed loads, so this shows that none of them left pixels in it.
  EXPECT_TRUE(untouched.isEmpty());
}

} // namespace
