// ImageFileTest.cpp - quick thumbnails, JPEG files and buffers, fitting, profile names and extension lists.
#include "fetchora/dct/ZQDCT.h"
#include "fetchora/imagelibrary/imaging/PtImageFile.h"
#include "fetchora/imagelibrary/imaging/tests/ImagingTestSupport.h"
#include "fetchora/imagelibrary/media/VQPluginSupport.h"
#include "fetchora/imagelibrary/metadata/MDLibrary.h"
#include "fetchora/ptplatform/gui/PtPixmap.h"

#include <QDir>
#include <QImage>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

class ImageFileTest : public ::testing::Test {
protected:
  QTemporaryDir dir;

  QString Save(const char* name, const QByteArray& bytes)
  {
    const QString path = dir.filePath(QString::fromLatin1(name));
    // An EXPECT and not an ASSERT, since ASSERT can only be used in functions that return nothing.
    EXPECT_TRUE(WriteFile(path, bytes));
    return path;
  }
};

// The decoder's estimate of a JPEG's q-factor.
float QFactorOf(QByteArray jpeg)
{
  // jpeg is taken by value, so data() gives writable bytes that stay valid until both streams are
  // closed.
  _t_ZQStmRec* source = CharVecZQStmOpen(jpeg.data(), jpeg.size(), true);
  DCTDecodeParams params{};
  params.ColorTransform = 1;
  DCTDecodeResults results{};
  _t_ZQStmRec* decoder = ZQDCTDOpen(source, &params, &results, nullptr, nullptr);
  // The decoder reads from source and is closed before it. The results live in this function, so
  // they can be read after the close. When no decoder opens, the answer is -1, far outside what
  // the tests accept.
  if (decoder)
    decoder->procs->fClose(decoder);
  source->procs->fClose(source);
  return decoder ? results.comOpt.QFactor : -1.0f;
}

TEST(FitTest, ComputeNewDimensions)
{
  // The smaller ratio decides: 3000x4000 in 400x300 scales by 300/4000 to 225x300. Small pictures
  // grow, as 160x120 does to 320x240. A side never falls below 1: 10x1000 in 100x5 would be 0.05
  // wide. A box of zero or less keeps the source size.
  struct Case {
    int sw, sh, bw, bh, w, h;
  } cases[] = {
      {4000, 3000, 400, 300, 400, 300}, {3000, 4000, 400, 300, 225, 300}, {160, 120, 320, 320, 320, 240},
      {10, 1000, 100, 5, 1, 5},         {1000, 10, 5, 100, 5, 1},         {640, 480, 0, 0, 640, 480},
      {640, 480, -1, -5, 640, 480},
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    PtImageFile::computeNewDimensions(c.sw, c.sh, c.bw, c.bh, w, h);
    EXPECT_EQ(w, c.w) << c.sw << "x" << c.sh << " in " << c.bw << "x" << c.bh;
    EXPECT_EQ(h, c.h) << c.sw << "x" << c.sh << " in " << c.bw << "x" << c.bh;
  }
}

// Pictures a thread decodes while it takes them from blocks: the same
// pixels as one decoded on its own, many to a block and blocks one after
// another (the first ones small), each kept whole after the thread has
// ended and after its neighbours in the block are gone; large ones are
// their own.
TEST_F(ImageFileTest, PicturesTakenFromBlocksOutliveTheirThreadAndNeighbours)
{
  const QByteArray small = EncodeJpeg(160, 120, 3, Gradient(160, 120, 3));
  const QByteArray large = EncodeJpeg(640, 480, 3, Gradient(640, 480, 3));
  const auto decode = [](const QByteArray& jpeg) {
    PtPixmap p;
    EXPECT_TRUE(PtImageFile::loadJPEGFromBuffer(XqvBuffer::Create(int32_t(jpeg.size()), jpeg.constData()), p));
    return p;
  };
  // Decoded here, outside the thread that switches blocks on, to serve as the reference pixels.
  const PtPixmap own = decode(small), ownLarge = decode(large);
  std::vector<PtPixmap> made;
  // The main thread touches made only after join, so the vector needs no lock.
  std::thread([&] {
    PtImageFile::setPicturesInBlocks(true);
    // Pictures 49, 99, 149 and 199 are the large ones. Their indices are odd, so they survive the
    // release of the even ones below.
    for (int i = 0; i < 200; ++i) // more than the first blocks hold
      made.push_back(decode(i % 50 == 49 ? large : small));
    PtImageFile::setPicturesInBlocks(false);
    // Picture 200 is decoded with blocks switched off again, which brings the count to 201.
    made.push_back(decode(small));
  }).join();
  ASSERT_EQ(made.size(), 201u);
  // Assigning an empty pixmap drops that picture's hold on its block while its odd neighbours
  // still use theirs.
  for (size_t i = 0; i < made.size(); i += 2) // every other one let go of
    made[i] = PtPixmap();
  for (size_t i = 1; i < made.size(); i += 2) {
    const PtPixmap& want = i % 50 == 49 ? ownLarge : own;
    ASSERT_EQ(made[i].width(), want.width()) << i;
    for (int y = 0; y < want.height(); ++y)
      ASSERT_EQ(std::memcmp(made[i].getRowPtr(y), want.getRowPtr(y), size_t(want.width()) * 3), 0)
          << "picture " << i << " row " << y;
  }
  // Neighbours in one block hold distinct pixels.
  EXPECT_NE(made[1].getBuffer(), made[3].getBuffer());
  // Both are small pictures of 160 * 3 * 120 = 57600 bytes; starting at least that far apart, they
  // cannot overlap, whichever comes first.
  EXPECT_GE(std::abs(made[3].getBuffer() - made[1].getBuffer()), int64_t(160 * 3 * 120));
}

TEST_F(ImageFileTest, QuickThumbnailsComeFromTheEmbeddedPreviewOnly)
{
  const QByteArray thumb = EncodeJpeg(160, 120, 3, Gradient(160, 120, 3));
  const QString withThumb = Save("thumbed.jpg", WithExif(EncodeJpeg(640, 480, 3, Gradient(640, 480, 3)), 1, thumb));
  PtPixmap pixmap;
  // Zero asks for the default size. The call writes back the box it used, 160 by 160, not the
  // picture's own 160 by 120.
  int w = 0, h = 0;
  ASSERT_TRUE(PtImageFile::getThumbnailQuick(withThumb, pixmap, w, h));
  EXPECT_EQ(w, 160);
  EXPECT_EQ(h, 160);
  EXPECT_EQ(pixmap.width(), 160);
  EXPECT_EQ(pixmap.height(), 120);
  // A thumbnail that fits the box at its own size keeps its decoded pixels.
  PtPixmap decoded;
  ASSERT_TRUE(PtImageFile::loadJPEGFromBuffer(XqvBuffer::Create(int32_t(thumb.size()), thumb.constData()), decoded));
  for (int y = 0; y < 120; ++y)
    ASSERT_EQ(std::memcmp(pixmap.getRowPtr(y), decoded.getRowPtr(y), 160 * 3), 0) << "row " << y;

  // A box larger than the preview enlarges it: 160x120 doubles to 320x240, although the file's
  // main picture is larger still.
  w = h = 320;
  ASSERT_TRUE(PtImageFile::getThumbnailQuick(withThumb, pixmap, w, h));
  EXPECT_EQ(pixmap.width(), 320);
  EXPECT_EQ(pixmap.height(), 240);
  // Bottom row first: the top-left pixel (no red, no green) is the last row's first.
  const uint8_t* topLeft = pixmap.getRowPtr(239);
  // Pixels are stored blue, green, red, so index 2 is red and index 1 green. The margin allows for
  // JPEG loss.
  EXPECT_LT(topLeft[2], 12);
  EXPECT_LT(topLeft[1], 12);

  // Starts at -1 so that the 0 for a missing date has to be written by the call; a missing date
  // does not make the call fail.
  long long date = -1;
  w = h = 0;
  EXPECT_TRUE(PtImageFile::getThumbnailQuickAndDateTime(withThumb, pixmap, w, h, date));
  EXPECT_EQ(date, 0); // no capture date
  EXPECT_TRUE(PtImageFile::getThumbnailDateTime(withThumb, date));

  const QString plain = Save("plain.jpg", EncodeJpeg(64, 48, 3, Gradient(64, 48, 3)));
  w = h = 0;
  // The file is a good JPEG without an embedded preview, and the quick calls do not fall back to
  // decoding it.
  EXPECT_FALSE(PtImageFile::getThumbnailQuick(plain, pixmap, w, h));
  EXPECT_FALSE(PtImageFile::getThumbnailQuickAndDateTime(plain, pixmap, w, h, date));
  PtPixmap shown;
  // The full decode does work on the same file: 64x48 fitted into 32x32 gives 32x24.
  ASSERT_TRUE(PtImageFile::loadImageForDisplay(plain, 32, 32, shown));
  EXPECT_EQ(shown.width(), 32);
  EXPECT_EQ(shown.height(), 24);
}

TEST_F(ImageFileTest, SaveToJpegWritesAtTheQualityAndDjpegAgrees)
{
  // The colour formulas stay within a byte: x * 5 reaches 235 and y * 7 reaches 217.
  QImage image(48, 32, QImage::Format_ARGB32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x)
      image.setPixel(x, y, qRgb(x * 5, y * 7, 90));
  const QString path = dir.filePath(QStringLiteral("sink.jpg"));
  ASSERT_TRUE(PtImageFile::saveToJpeg(image, path, 6));
  const QByteArray bytes = ReadFile(path);
  // Quality 6 corresponds to a q-factor of about 0.65, estimated from the written file itself.
  EXPECT_NEAR(QFactorOf(bytes), 0.65f, 0.02f);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("sink.jpg")}); // no temporary left

  // Our decode against djpeg's.
  PtPixmap ours;
  ASSERT_TRUE(PtImageFile::loadJPEGFromBuffer(XqvBuffer::Create(int32_t(bytes.size()), bytes.constData()), ours));
  const QString ppm = dir.filePath(QStringLiteral("sink.ppm"));
  // Needs the djpeg tool on the machine. The quotes keep paths with blanks in one piece for the
  // shell.
  ASSERT_EQ(std::system(("djpeg -outfile '" + ppm + "' '" + path + "'").toUtf8().constData()), 0);
  const QImage theirs(ppm);
  ASSERT_EQ(theirs.size(), QSize(48, 32));
  int worst = 0;
  for (int y = 0; y < 32; ++y) {
    // Our rows run bottom to top and QImage's top to bottom, so picture row y is our row 31 - y.
    const uint8_t* row = ours.getRowPtr(31 - y);
    for (int x = 0; x < 48; ++x) {
      const QRgb p = theirs.pixel(x, y);
      worst = std::max({worst, std::abs(row[3 * x + 2] - qRed(p)), std::abs(row[3 * x + 1] - qGreen(p)),
                        std::abs(row[3 * x] - qBlue(p))});
    }
  }
  // Decoders may round differently, so each channel may be off by 2, but no more.
  EXPECT_LE(worst, 2);
}

TEST_F(ImageFileTest, SaveToJpegNeverLeavesAPartialFile)
{
  const QString path = dir.filePath(QStringLiteral("keep.jpg"));
  ASSERT_TRUE(WriteFile(path, QByteArray("original")));
  // A null image is refused with the existing file left untouched.
  EXPECT_FALSE(PtImageFile::saveToJpeg(QImage(), path, 6));
  EXPECT_EQ(ReadFile(path), QByteArray("original"));
  // A target that cannot be replaced: a folder of that name.
  const QString folder = dir.filePath(QStringLiteral("folder.jpg"));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.jpg")));
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  EXPECT_FALSE(PtImageFile::saveToJpeg(image, folder, 6));
  // Only files are listed, so the folder does not appear, but a temporary left by the failed save
  // would.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.jpg")});
  // A missing parent folder is a plain failure; it is not created.
  EXPECT_FALSE(PtImageFile::saveToJpeg(image, dir.filePath(QStringLiteral("missing/x.jpg")), 6));
}

TEST_F(ImageFileTest, JpegBuffersRoundTrip)
{
  PtPixmap pixmap(30, 20, 24);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      uint8_t* p = pixmap.getRowPtr(y) + 3 * x;
      // The largest values are 29 * 8 = 232 and 19 * 12 = 228, so nothing wraps in the byte.
      p[0] = uint8_t(x * 8), p[1] = uint8_t(y * 12), p[2] = 200;
    }
  PtSmartPointer<XqvBuffer> buffer;
  ASSERT_TRUE(PtImageFile::saveJPEGToBuffer(pixmap, buffer));
  ASSERT_TRUE(buffer);
  // This call takes no quality; its q-factor is the one saveToJpeg reaches with 6.
  EXPECT_NEAR(QFactorOf(QByteArray(reinterpret_cast<const char*>(buffer->bytes()), buffer->count())), 0.65f, 0.02f);
  PtPixmap back;
  ASSERT_TRUE(PtImageFile::loadJPEGFromBuffer(buffer, back));
  ASSERT_EQ(back.width(), 30);
  ASSERT_EQ(back.height(), 20);
  // Compares the pixel at x 15 in row 10, whose blue is 120, under the same row number on both
  // sides, so a round trip that flipped the rows would show. JPEG loss may cost up to 8.
  EXPECT_NEAR(back.getRowPtr(10)[3 * 15], pixmap.getRowPtr(10)[3 * 15], 8);
  EXPECT_NEAR(back.getRowPtr(10)[3 * 15 + 2], 200, 8);

  // Both directions refuse bad input by answering false: an empty pixmap, then five bytes that are
  // no JPEG.
  EXPECT_FALSE(PtImageFile::saveJPEGToBuffer(PtPixmap(), buffer));
  EXPECT_FALSE(PtImageFile::loadJPEGFromBuffer(XqvBuffer::Create(5, "abcde"), back));
}

TEST_F(ImageFileTest, GreyAndCmykBuffersDecodeToTheirColours)
{
  // One sample per pixel: 9 * 4 = 36 bytes of 77. The value may shift slightly in coding, but the
  // three output channels must be exactly equal.
  const QByteArray grey = EncodeJpeg(9, 4, 1, Bytes(36, 77));
  PtPixmap pixmap;
  ASSERT_TRUE(PtImageFile::loadJPEGFromBuffer(XqvBuffer::Create(int32_t(grey.size()), grey.constData()), pixmap));
  ASSERT_EQ(pixmap.width(), 9);
  for (int x = 0; x < 9; ++x) {
    const uint8_t* p = pixmap.getRowPtr(2) + 3 * x;
    EXPECT_NEAR(p[0], 77, 2);
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);
  }
  // Inverted CMYK without ink is white.
  const QByteArray cmyk = EncodeJpeg(5, 3, 4, Bytes(60, 255));
  ASSERT_TRUE(PtImageFile::loadJPEGFromBuffer(XqvBuffer::Create(int32_t(cmyk.size()), cmyk.constData()), pixmap));
  ASSERT_EQ(pixmap.width(), 5);
  // Offset 3 * 4 is the last of the five pixels in the middle row.
  for (int c = 0; c < 3; ++c)
    EXPECT_GT(pixmap.getRowPtr(1)[3 * 4 + c], 240);
}

TEST(ProfileNameTest, UntaggedNamesAndTheSRGBDescription)
{
  _t_MetadataPool pool{};
  InitMDPool(&pool);
  // Indexed colour counts as RGB, and 8 is named like CMYK. Lab gets an empty name, and the sRGB
  // mode takes the engine's own description instead of an "Untagged" text.
  struct Case {
    int32_t format;
    const char* name;
  } cases[] = {
      {kMDColorRGB, "Untagged RGB"},   {kMDColorIndexed, "Untagged RGB"},  {kMDColorGray, "Untagged Gray"},
      {kMDColorBlackIsZero, "Untagged Gray"}, {kMDColorCMYK, "Untagged CMYK"}, {8, "Untagged CMYK"},
      {kMDColorLab, ""},               {kMDColorSRGB, "sRGB built-in"},
  };
  for (const Case& c : cases) {
    // Only the colour mode changes between cases; the pool is otherwise as InitMDPool left it, so
    // the name depends on the mode alone.
    pool.colorMode = c.format;
    EXPECT_EQ(PtImageFile::getProfileName(&pool), QString::fromLatin1(c.name)) << c.format;
  }
  MDDestroyMetadata(&pool);
}

TEST(ExtensionListTest, FromThePluginLibrary)
{
  VQPluginSupport::setModulePath(QStringLiteral("/nonexistent/module.so"));
  // Without the library the dynamic list is a null string, which is stricter than the emptiness
  // asked of the other list.
  EXPECT_TRUE(PtImageFile::getDynamicExtensions().isNull());
  EXPECT_TRUE(PtImageFile::getTGLSupportedExtensions().isEmpty());
  VQPluginSupport::setModulePath(QStringLiteral(IMAGING_TEST_ADAPTER));
  // The lists now come from the adapter, so the earlier miss was not remembered. The two calls
  // answer different lists.
  EXPECT_EQ(PtImageFile::getDynamicExtensions(), QStringLiteral("pix,jpg"));
  EXPECT_EQ(PtImageFile::getTGLSupportedExtensions(), QStringLiteral("dcr,pix"));
  // The module path is shared by the whole program, so it is reset for the tests that follow.
  VQPluginSupport::setModulePath(QString());
}

} // namespace
