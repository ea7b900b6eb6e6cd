// PixelStreamTest.cpp - format detection, the JPEG and TIFF pixel readers and writers, and the adapter reader.
#include "fetchora/imagelibrary/imaging/PtPixelStream.h"
#include "fetchora/imagelibrary/imaging/tests/ImagingTestSupport.h"
#include "fetchora/imagelibrary/media/VQPluginSupport.h"

#include <tiffio.h>

#include <cstring>

namespace {

// Runs the pixel readers and writers over memory streams and temporary files and compares the
// decoded bytes. Opening a reader fills an ImageInfoRec_t, ReadAll sizes its buffer from that
// record, and ReadTiff and ReadAdapter pack status, record and bytes into a TiffResult for the
// tests. A pixel stream works on top of another stream, so the tests close the pixel stream first
// and the one below it afterwards. This variable exists for its initialiser, which registers the
// shared environment before the tests run; googletest then owns the object.
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ImagingEnvironment);

// Every byte of the stream: width x channels per row, for every row.
Bytes ReadAll(_t_ZQStmRec* stm, const ImageInfoRec_t& info, size_t* got = nullptr)
{
  // One byte per sample is assumed. After a short read the rest of the buffer stays zero, so
  // callers compare the count as well as the bytes.
  Bytes out(size_t(info.width) * info.channels * info.height);
  const size_t n = PixelStreamRead(out.data(), 1, out.size(), stm);
  if (got)
    *got = n;
  return out;
}

// The outcome of one read, also used for the adapter. Status stays -1 if the file could not be
// opened, which keeps that case apart from a successful 0.
struct TiffResult {
  int32_t status = -1;
  ImageInfoRec_t info{};
  Bytes bytes;
  bool complete = false;
};

TiffResult ReadTiff(const QString& path)
{
  TiffResult r;
  FileStream file(path);
  if (!file.get())
    return r;
  _t_ZQStmRec* stm = OpenTIFFPixelRdStm(file.get(), &r.info, 8);
  // Copied whether or not a stream came back, since a refused file gives its reason here.
  r.status = r.info.status;
  if (stm) {
    size_t got = 0;
    r.bytes = ReadAll(stm, r.info, &got);
    // A full count is not enough: the reader may have set the error flag on the way.
    r.complete = got == r.bytes.size() && !(stm->flags & kZQStmError);
    // Has to come before the FileStream goes out of scope and closes the file underneath.
    EXPECT_EQ(ClosePixelStream(stm), 0);
  }
  return r;
}

// Also the base of AdapterTest. googletest makes a new fixture for each test, so files of the same
// name in different tests do not meet.
class PixelStreamTest : public ::testing::Test {
protected:
  QTemporaryDir dir;

  // A TIFF written through libtiff with the given tags and contiguous bytes.
  QString WriteTiff(const char* name, uint32_t w, uint32_t h, uint16_t bits, uint16_t samples, uint16_t photometric,
                    const Bytes& data, const uint16_t* map = nullptr)
  {
    const QString path = dir.filePath(QString::fromLatin1(name));
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 2u);
    // The map is one block of 768 values: 256 reds, then the greens, then the blues. libtiff wants
    // a pointer to each part.
    if (map)
      TIFFSetField(t, TIFFTAG_COLORMAP, map, map + 256, map + 512);
    // Computed by libtiff from the tags above, so it has to follow them. A row of 10 one-bit
    // pixels takes 2 bytes, and data must hold h such rows.
    const tmsize_t row = TIFFScanlineSize(t);
    for (uint32_t y = 0; y < h; ++y)
      TIFFWriteScanline(t, const_cast<uint8_t*>(data.data() + y * row), y, 0);
    // Closing writes out the directory, without which the file could not be read back.
    TIFFClose(t);
    return path;
  }
};

TEST_F(PixelStreamTest, DetectsFormatsBySignatureAndExtension)
{
  // Content outranks the name: the big-endian TIFF is found without an extension, while GIF bytes
  // called jpg give 0.
  struct Case {
    QByteArray bytes;
    const char* extension;
    uint32_t format;
  } cases[] = {
      {QByteArray("\xFF\xD8\xFF\xE0\0\0\0\0", 8), "jpg", kPixFormatJPEG},
      {QByteArray("\xFF\xD8\xFF\x10\0\0\0\0", 8), "jpg", 0u}, // fourth byte's top bits clear
      {QByteArray("II\x2A\0\x08\0\0\0", 8), "tif", kPixFormatTIFF},
      {QByteArray("MM\0\x2A\0\0\0\x08", 8), "", kPixFormatTIFF},
      {QByteArray("GIF89a\0\0", 8), "jpg", 0u}, // a .jpg that is not a JPEG
      {QByteArray("\xFF\xD8\xFF\xE0\0\0\0", 7), "jpg", 0u}, // shorter than 8 bytes
      {QByteArray("8BPS\0\x01\0\0", 8), "vqd", 0u},
  };
  for (const Case& c : cases) {
    // The stream takes a writable pointer and the case is const, hence the copy, which has to
    // outlive the stream.
    QByteArray copy = c.bytes;
    _t_ZQStmRec* stm = CharVecZQStmOpen(copy.data(), copy.size(), true);
    ImageInfoRec_t info{};
    EXPECT_EQ(GetImageFileFormat(stm, c.extension, &info), c.format) << c.bytes.toHex().constData();
    EXPECT_EQ(info.format, c.format);
    // Detection has to put the position back, because the reader opened next on the same stream
    // starts from there.
    EXPECT_EQ(stm->procs->fTell(stm), 0);
    stm->procs->fClose(stm);
  }
}

TEST(JpegQualityTest, QFactorsAndQualityIndices)
{
  EXPECT_EQ(JPEGQualityIndexForQFactor(1.0f), 5);
  EXPECT_EQ(JPEGQualityIndexForQFactor(3.5f), 1);
  // The two mappings are not inverses: index 7 gives 0.65f below, but 0.65f gives index 8 here.
  EXPECT_EQ(JPEGQualityIndexForQFactor(0.65f), 8); // 0.65f widened is below 0.65
  EXPECT_EQ(JPEGQualityIndexForQFactor(0.01f), 0);
  // Indices 0 and 14 share the factor of index 7, while 1 and 13 have factors of their own.
  EXPECT_FLOAT_EQ(JPEGQFactorForQuality(0), 0.65f);
  EXPECT_FLOAT_EQ(JPEGQFactorForQuality(14), 0.65f);
  EXPECT_FLOAT_EQ(JPEGQFactorForQuality(7), 0.65f);
  EXPECT_FLOAT_EQ(JPEGQFactorForQuality(1), 3.0f);
  EXPECT_FLOAT_EQ(JPEGQFactorForQuality(13), 0.025f);
}

// A JPEG written through the pixel writer reads back through the reader with
// its size, channels, model and close pixels.
TEST_F(PixelStreamTest, JpegWriterAndReaderRoundTrip)
{
  for (const int channels : {1, 3, 4}) {
    SCOPED_TRACE(channels);
    // Neither side is a multiple of 8, so the blocks at the right and bottom edges are only partly
    // filled.
    const int w = 37, h = 21;
    Bytes pixels(size_t(w) * h * channels);
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = static_cast<uint8_t>(40 + (i / channels % w) * 4 + (i % channels) * 30);
    std::vector<char> room(1 << 20);
    _t_ZQStmRec* target = CharVecZQStmOpen(room.data(), long(room.size()), false);
    ImageInfoRec_t out{};
    out.format = kPixFormatJPEG;
    out.width = w, out.height = h, out.channels = uint8_t(channels), out.bytesPerChannel = 1;
    out.colorModel = channels == 4 ? kPixModelCMYK : channels == 1 ? kPixModelGrey : kPixModelRGB;
    out.quality = 12;
    _t_ZQStmRec* writer = OpenPixelWrStm(target, &out);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->procs->fWrite(pixels.data(), 1, pixels.size(), writer), pixels.size());
    // Has to precede the fTell below, so that the size covers the finished file.
    ASSERT_EQ(ClosePixelStream(writer), 0);
    const long size = target->procs->fTell(target);
    target->procs->fClose(target);

    // Reads the same memory that was written, cut to the bytes in use, so room must stay alive
    // until source is closed.
    _t_ZQStmRec* source = CharVecZQStmOpen(room.data(), size, true);
    ImageInfoRec_t in{};
    // Detection also stores the format in the record that the reader is opened with; tests that
    // skip this step set info.format by hand.
    ASSERT_EQ(GetImageFileFormat(source, "", &in), kPixFormatJPEG);
    _t_ZQStmRec* reader = OpenPixelRdStm(source, &in, 8);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(in.width, w);
    EXPECT_EQ(in.height, h);
    EXPECT_EQ(in.channels, channels);
    EXPECT_EQ(in.colorModel, out.colorModel);
    // The record started at zero, so the 12 was recovered from the file itself.
    EXPECT_EQ(in.quality, 12);
    size_t got = 0;
    const Bytes back = ReadAll(reader, in, &got);
    EXPECT_EQ(got, pixels.size());
    int worst = 0;
    for (size_t i = 0; i < back.size(); ++i)
      worst = std::max(worst, std::abs(int(back[i]) - int(pixels[i])));
    // JPEG is lossy, so the largest single difference is limited instead of asking for equal
    // bytes.
    EXPECT_LE(worst, 6);
    ClosePixelStream(reader);
    source->procs->fClose(source);
  }
}

TEST_F(PixelStreamTest, ProgressiveJpegDecodesEveryScanFirst)
{
  Bytes rgb(32 * 16 * 3);
  for (size_t i = 0; i < rgb.size(); ++i)
    rgb[i] = static_cast<uint8_t>(i * 7);
  // Needs the cjpeg tool on the path; without it the result is empty and the next line ends the
  // test.
  QByteArray jpeg = MakeJpeg(32, 16, rgb, dir.path(), "-progressive");
  ASSERT_FALSE(jpeg.isEmpty());
  _t_ZQStmRec* source = CharVecZQStmOpen(jpeg.data(), jpeg.size(), true);
  ImageInfoRec_t info{};
  info.format = kPixFormatJPEG;
  _t_ZQStmRec* reader = OpenPixelRdStm(source, &info, 8);
  ASSERT_NE(reader, nullptr);
  size_t got = 0;
  ReadAll(reader, info, &got);
  // The count alone is checked, not the pixel values.
  EXPECT_EQ(got, rgb.size());
  ClosePixelStream(reader);
  source->procs->fClose(source);
}

TEST_F(PixelStreamTest, BrokenJpegGivesStatus2)
{
  QByteArray bytes("\xFF\xD8\xFF\xE0\0\x10JFIF\0garbage-garbage-garbage", 32);
  _t_ZQStmRec* source = CharVecZQStmOpen(bytes.data(), bytes.size(), true);
  ImageInfoRec_t info{};
  info.format = kPixFormatJPEG;
  // The start of the file looks right, so the failure arises in reading the header. No pixel
  // stream exists then, and the source is still the test's to close.
  EXPECT_EQ(OpenPixelRdStm(source, &info, 8), nullptr);
  EXPECT_EQ(info.status, kPixStatusUnsupported);
  source->procs->fClose(source);
}

// Files made with ImageMagick and tiffcp.
TEST_F(PixelStreamTest, TiffLayoutsFromOtherTools)
{
  {
    const TiffResult r = ReadTiff(TestData("rgb16.tif"));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.info.channels, 3);
    ASSERT_TRUE(r.complete);
    // The low byte is cut off, not rounded: the three samples become 25, 128 and 230.
    EXPECT_EQ(r.bytes[0], 6554 >> 8); // the samples' top bytes
    EXPECT_EQ(r.bytes[1], 32768 >> 8);
    EXPECT_EQ(r.bytes[2], 58982 >> 8);
  }
  {
    const TiffResult r = ReadTiff(TestData("cmyka5.tif"));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.info.colorModel, kPixModelCMYK);
    EXPECT_EQ(r.info.channels, 4);
    ASSERT_TRUE(r.complete);
    // Stored 25, 51, 76, 102 and alpha 128.
    EXPECT_EQ(r.bytes[0], 255 - 25);
    EXPECT_EQ(r.bytes[1], 255 - 51);
    EXPECT_EQ(r.bytes[2], 255 - 76);
    EXPECT_EQ(r.bytes[3], 255 - 102);
    EXPECT_EQ(r.bytes[4], 255 - 25); // the next pixel, the alpha sample dropped
  }
  {
    const TiffResult r = ReadTiff(TestData("rgba-assoc.tif"));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.info.colorModel, kPixModelARGB);
    ASSERT_TRUE(r.complete);
    EXPECT_NEAR(r.bytes[0], 128, 1); // A first, then premultiplied R, G, B
    // The colours stay scaled by alpha: 100, 50 and 25 are 200, 100 and 50 times 128 / 255.
    EXPECT_NEAR(r.bytes[1], 100, 1);
    EXPECT_NEAR(r.bytes[2], 50, 1);
    EXPECT_NEAR(r.bytes[3], 25, 1);
  }
  {
    const TiffResult r = ReadTiff(TestData("rgba-unassoc.tif"));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.info.colorModel, kPixModelRGB);
    // Alpha that is not multiplied in is dropped and the colours are left as stored, so the pixel
    // shrinks from four bytes to three.
    EXPECT_EQ(r.info.channels, 3);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.bytes[0], 200);
    EXPECT_EQ(r.bytes[1], 100);
    EXPECT_EQ(r.bytes[2], 50);
    EXPECT_EQ(r.bytes[3], 200); // the next pixel
  }
  {
    const TiffResult r = ReadTiff(TestData("bilevel-minwhite.tif")); // stored min-is-black by the tool
    ASSERT_EQ(r.status, 0);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.bytes[0], 0);
    EXPECT_EQ(r.bytes[1], 255);
    EXPECT_EQ(r.bytes[9 * 3 - 1], 0); // the last pixel of the last row, past the row's padding bits
  }
  {
    const TiffResult r = ReadTiff(TestData("tiled-narrow.tif"));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.info.width, 5);
    ASSERT_TRUE(r.complete);
    // TIFF tile sides are multiples of 16, so a 5-pixel row ends inside its tile. Tile padding let
    // through would break the 1, 2, 3 sequence.
    for (size_t i = 0; i < r.bytes.size(); ++i)
      ASSERT_EQ(r.bytes[i], i % 3 + 1) << i;
  }
  EXPECT_EQ(ReadTiff(TestData("planar-separate.tif")).status, kPixStatusUnsupported);
  EXPECT_EQ(ReadTiff(TestData("grey4.tif")).status, kPixStatusUnsupported);
  // An unusable photometric tag has a status of its own, apart from the unsupported layouts above.
  EXPECT_EQ(ReadTiff(TestData("ycbcr.tif")).status, kPixStatusPhotometric);
}

TEST_F(PixelStreamTest, TiffMinIsWhiteAndPalette)
{
  // 1-bit, 10 pixels wide: two bytes per row, the second with padding bits.
  const Bytes bits = {0x80, 0x40, 0x00, 0xFF};
  TiffResult r = ReadTiff(WriteTiff("mw.tif", 10, 2, 1, 1, PHOTOMETRIC_MINISWHITE, bits));
  ASSERT_EQ(r.status, 0);
  ASSERT_TRUE(r.complete);
  // 0x80 0x40 sets columns 0 and 9, which are black here because 1 means black; in the second row
  // 0x00 0xFF gives eight white pixels and two black, and the last six bits are padding.
  const Bytes expected = {0, 255, 255, 255, 255, 255, 255, 255, 255, 0, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0};
  EXPECT_EQ(r.bytes, expected);
  r = ReadTiff(WriteTiff("mb.tif", 10, 2, 1, 1, PHOTOMETRIC_MINISBLACK, bits));
  ASSERT_TRUE(r.complete);
  EXPECT_EQ(r.bytes[0], 255);
  EXPECT_EQ(r.bytes[1], 0);

  std::vector<uint16_t> map(768, 0);
  // The three values differ in their high bytes, which are the ones kept: 0xFF00 gives 255, 0x1234
  // gives 0x12 and 0x00FF gives 0.
  map[2] = 0xFF00;        // red of index 2
  map[256 + 2] = 0x1234;  // green
  map[512 + 2] = 0x00FF;  // blue
  r = ReadTiff(WriteTiff("pal.tif", 3, 1, 8, 1, PHOTOMETRIC_PALETTE, Bytes{2, 0, 2}, map.data()));
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.info.channels, 3);
  ASSERT_TRUE(r.complete);
  EXPECT_EQ(r.bytes, (Bytes{255, 0x12, 0, 0, 0, 0, 255, 0x12, 0}));
}

TEST_F(PixelStreamTest, TiffWriterRoundTripsCMYKInverted)
{
  const QString path = dir.filePath(QStringLiteral("w.tif"));
  int32_t word = 0;
  _t_ZQStmRec* file = nullptr;
  ASSERT_EQ(MDOpenStreamToFilePath(QFile::encodeName(path).constData(), &word, &file), 0);
  ImageInfoRec_t out{};
  out.format = kPixFormatTIFF;
  out.width = 3, out.height = 2, out.channels = 4, out.bytesPerChannel = 1, out.colorModel = kPixModelCMYK;
  _t_ZQStmRec* writer = OpenPixelWrStm(file, &out);
  ASSERT_NE(writer, nullptr);
  Bytes pixels(24);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<uint8_t>(i * 10);
  EXPECT_EQ(writer->procs->fWrite(pixels.data(), 1, pixels.size(), writer), pixels.size());
  EXPECT_EQ(ClosePixelStream(writer), 0);
  // The file must be closed before ReadTiff opens the same path.
  MDCloseStream(0, file);
  const TiffResult r = ReadTiff(path);
  ASSERT_EQ(r.status, 0);
  ASSERT_TRUE(r.complete);
  // The reader inverts CMYK, as cmyka5.tif shows, so equal bytes mean that the writer inverted
  // them too.
  EXPECT_EQ(r.bytes, pixels);
}

TEST_F(PixelStreamTest, UnpositionableOrUnreadableTiff)
{
  // A valid little-endian header whose directory offset, 0x7FFFFFFF, lies far beyond the 8 bytes.
  QByteArray junk("II\x2A\0\xFF\xFF\xFF\x7F", 8);
  _t_ZQStmRec* stm = CharVecZQStmOpen(junk.data(), junk.size(), true);
  ImageInfoRec_t info{};
  EXPECT_EQ(OpenTIFFPixelRdStm(stm, &info, 8), nullptr);
  EXPECT_EQ(info.status, kPixStatusTiffOpen);
  // The record was zeroed, so the opener sets the format even when it fails.
  EXPECT_EQ(info.format, kPixFormatTIFF);
  stm->procs->fClose(stm);
}

// The adapter module of the tests: extension "pix" reads "W H C [rowBytes]"
// and makes pixels (x + y) * C + channel.
class AdapterTest : public PixelStreamTest {
protected:
  void SetUp() override { VQPluginSupport::setModulePath(QStringLiteral(IMAGING_TEST_ADAPTER)); }
  // The path is set through a static call and would otherwise outlast the fixture and reach later
  // tests.
  void TearDown() override { VQPluginSupport::setModulePath(QString()); }

  TiffResult ReadAdapter(const char* text)
  {
    const QString path = dir.filePath(QStringLiteral("image.pix"));
    WriteFile(path, QByteArray(text));
    TiffResult r;
    r.info.format = kPixFormatVQA;
    // Detection is skipped here, so format and extension are filled in by hand; the extension
    // selects the reader in the module.
    std::strcpy(r.info.extension, "pix");
    // Kept in a variable so that the pointer passed below stays valid during the call.
    const QByteArray path8 = QFile::encodeName(path);
    _t_ZQStmRec* stm = OpenVQAPixelRdStm(path8.constData(), reinterpret_cast<const char16_t*>(path.utf16()), nullptr,
                                         &r.info, 8);
    r.status = r.info.status;
    if (stm) {
      size_t got = 0;
      r.bytes = ReadAll(stm, r.info, &got);
      r.complete = got == r.bytes.size();
      // Nothing more after the last row.
      uint8_t extra = 0;
      EXPECT_EQ(PixelStreamRead(&extra, 1, 1, stm), 0u);
      ClosePixelStream(stm);
    }
    return r;
  }
};

TEST_F(AdapterTest, ReadsRowsWithoutTheirPadding)
{
  // 700 pixels of 3 bytes fill 2100 of the 2112 bytes in a row. If the 12 padding bytes came
  // through, the second row would start four pixels late.
  const TiffResult r = ReadAdapter("700 9 3 2112");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.info.width, 700);
  EXPECT_EQ(r.info.channels, 3);
  EXPECT_EQ(r.info.bytesPerChannel, 1);
  ASSERT_TRUE(r.complete);
  // Checks the third channel at every 99th column; the pattern wraps at 256, so x = 99, y = 1
  // gives 302 - 256 = 46.
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 700; x += 99)
      ASSERT_EQ(r.bytes[(size_t(y) * 700 + x) * 3 + 2], uint8_t((x + y) * 3 + 2));
}

TEST_F(AdapterTest, RefusesWhatWouldMisread)
{
  // Cut to 16 bits, 70000 would turn into 4464 and pass as a plausible size.
  EXPECT_EQ(ReadAdapter("70000 2 3").status, kPixStatusUnsupported); // wider than 16 bits
  EXPECT_EQ(ReadAdapter("2 70000 3").status, kPixStatusUnsupported);
  EXPECT_EQ(ReadAdapter("4 4 2").status, kPixStatusUnsupported);     // two channels
  EXPECT_EQ(ReadAdapter("4 4 0").status, kPixStatusUnsupported);
  // Four pixels of three channels need 12 bytes, more than the 5 stated.
  EXPECT_EQ(ReadAdapter("4 4 3 5").status, kPixStatusUnsupported);   // rows shorter than their pixels
  EXPECT_EQ(ReadAdapter("not an image").status, kPixStatusUnsupported);
}

TEST_F(AdapterTest, WithoutReaderOrLibraryStatus3)
{
  ImageInfoRec_t info{};
  std::strcpy(info.extension, "zzz");
  EXPECT_EQ(OpenVQAPixelRdStm("/x.zzz", u"/x.zzz", nullptr, &info, 8), nullptr);
  EXPECT_EQ(info.status, kPixStatusNoPlugin);
  // The module was already consulted for zzz above, so the new path has to take effect at once:
  // pix, which it reads in the other tests, now finds no reader.
  VQPluginSupport::setModulePath(QStringLiteral("/nonexistent/module.so"));
  std::strcpy(info.extension, "pix");
  EXPECT_EQ(OpenVQAPixelRdStm("/x.pix", u"/x.pix", nullptr, &info, 8), nullptr);
  EXPECT_EQ(info.status, kPixStatusNoPlugin);
  EXPECT_FALSE(VQASupportsExtension("pix"));
  EXPECT_EQ(getVQADImageChannels(nullptr), 0);
}

TEST_F(AdapterTest, PluginExtensionsDetectAsVQA)
{
  QByteArray bytes("12 3 3\n\0\0", 8);
  _t_ZQStmRec* stm = CharVecZQStmOpen(bytes.data(), bytes.size(), true);
  ImageInfoRec_t info{};
  EXPECT_EQ(GetImageFileFormat(stm, "pix", &info), kPixFormatVQA);
  // The extension is kept in the record because the opener later picks its reader by it.
  EXPECT_STREQ(info.extension, "pix");
  // Works on the same stream because detection returns to the start.
  EXPECT_EQ(GetImageFileFormat(stm, "jpg", &info), 0u); // the plug-in path never takes JPEG
  stm->procs->fClose(stm);
}

} // namespace
