// The script class "BitmapData": construction, pixels, handles, resizing,
// rotation, comparison and export, through the real engine.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

#include "formats/pixels/Pixels.h"
#include "framework/files/CContainer.h"
#include "scripting/model/tests/ModelTestSupport.h"

namespace KelvraScripting {

using NbCore::Variant;
using testing::Hold;
using testing::Text;

namespace {

// A new folder for each test, removed with everything in it when the fixture goes.
struct TempFolder {
  TempFolder() {
    // mkdtemp writes the chosen name over the six X, so the pattern has to be a writable array and
    // not a literal. The result is copied into path before the array goes out of scope.
    char pattern[] = "/tmp/bitmapdata-XXXXXX";
    path = ::mkdtemp(pattern);
  }
  ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string File(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

// Enough for the shell and for scripts as long as the text itself holds no single quote.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// True only if the command exits with 0. The redirection is appended as text, so in a list such as
// "a || b" it covers the last command alone.
bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A file that is missing gives an empty vector and no error, so a comparison with expected bytes
// fails instead of throwing.
std::vector<uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

class BitmapDataTest : public ::testing::Test {
protected:
  // One engine serves a whole test: variables made in one Eval call are there in the next, and
  // several tests below rely on it.
  testing::ScriptEngine engine;
  TempFolder folder;
};

// Colours come back as unsigned decimals: 4278190080 is 0xFF000000 and 2164195328 is 0x80FF0000.
// Coordinates outside are moved to the nearest edge, so (-5, -5) reads (0, 0) and (9, 9) reads (2,
// 2). setPixel makes its pixel opaque: 0x00102030 reads back as 0xFF102030, or 4279246896. A row
// of four pixels with four bytes each gives the 16 of rowBytes.
TEST_F(BitmapDataTest, SizeFormChecksSidesAndFills) {
  struct Case {
    const char* script;
    const char* expected;
  } cases[] = {
      {"new BitmapData(40000, 10).width", "ERROR 19"},
      {"new BitmapData(-1, 10).width", "ERROR 19"},
      {"new BitmapData(10, 32769).width", "ERROR 19"},
      {"var b = new BitmapData(4, 3); [b.width, b.height, b.rowBytes, b.channelCount, b.colorSpace, b.transparent]",
       "4,3,16,4,1919377952,true"},
      {"new BitmapData(4, 3).rectangle", "0,0,4,3"},
      // Without a colour: opaque black, the Color default.
      {"new BitmapData(2, 2).getPixel32(1, 1)", "4278190080"},
      {"new BitmapData(2, 2, false).getPixel32(1, 1)", "4278190080"},
      // A given colour; an opaque bitmap gets alpha 255.
      {"new BitmapData(2, 2, true, new Color(0x80FF0000)).getPixel32(0, 0)", "2164195328"},
      {"new BitmapData(2, 2, false, new Color(0x80FF0000)).getPixel32(0, 0)", "4294901760"},
      {"new BitmapData(2, 2, true, 0x12345678).getPixel32(1, 0)", "305419896"},
      // Premultiplied read in single precision: 255 * (128 / 255f) is 128.
      {"new BitmapData(2, 2, true, 0x80FF0000).getPixel(0, 0)", "8388608"},
      {"new BitmapData(2, 2, false, 0x80FF0000).getPixel(0, 0)", "16711680"},
      {"var b = new BitmapData(3, 3, true, 0); b.setPixel32(0, 0, 0x01020304); b.getPixel32(-5, -5)", "16909060"},
      {"var b = new BitmapData(3, 3, true, 0); b.setPixel(2, 2, 0x00102030); b.getPixel32(9, 9)", "4279246896"},
      // Both sums of the checksum start at 0.
      {"new BitmapData(5, 5, true, 0).checksum", "0"},
      {"new BitmapData(2, 2, true, 0).draw({}, 0, 0)", "ERROR 19"},
      {"new BitmapData(2, 2).draw(new BitmapData(1, 1), 0, 0)", "undefined"},
      {"new BitmapData(2, 2).fillRect([0, 0, 1, 1], {})", "undefined"},
      {"new BitmapData(2, 2).fillRect([0, 0, 1, 1], 5)", "ERROR 20"},
      {"new BitmapData(2, 2).scroll()", "undefined"},
      {"new BitmapData(2, 2).getPixel(1)", "ERROR 20"},
      {"var b = new BitmapData(2, 2); b.width = 7", "ERROR 3"},
  };
  // The cases share one engine, so each that needs a bitmap makes its own b instead of relying on
  // the one before.
  for (const Case& c : cases) {
    EXPECT_EQ(engine.Eval(c.script), c.expected) << c.script;
  }
}

TEST_F(BitmapDataTest, ABitmapThatCannotBeHadStaysEmpty) {
  // 32768 × 32768 four-byte pixels are above the buffers' cap: no short buffer.
  EXPECT_EQ(engine.Eval("var big = new BitmapData(32768, 32768, false); big.width"), "ERROR 2");
  // The constructor did not throw, so big exists and is empty. 32768 × 32768 × 4 is 4294967296
  // bytes, one more than 32 bits can count. Reading a pixel of an empty bitmap gives undefined,
  // while reading its width is an error.
  EXPECT_EQ(engine.Eval("big.getPixel32(0, 0)"), "undefined");
}

// A disposed bitmap behaves like one that never had a buffer. Properties, clone, resize and
// compareTo fail with 2, and pixel access and export quietly do nothing. As the argument of
// compareTo an empty bitmap is a bad argument instead, error 19, and rotate answers 20.
TEST_F(BitmapDataTest, AnEmptyBitmapTouchesNoBuffer) {
  struct Case {
    const char* script;
    const char* expected;
  } cases[] = {
      {"new BitmapData().width", "ERROR 2"},
      {"var b = new BitmapData(2, 2); b.dispose(); b.width", "ERROR 2"},
      {"var b = new BitmapData(2, 2); b.dispose(); b.getPixel(0, 0)", "undefined"},
      {"new BitmapData().clone()", "ERROR 2"},
      {"new BitmapData().compareTo(new BitmapData(1, 1))", "ERROR 2"},
      {"new BitmapData(1, 1).compareTo(new BitmapData())", "ERROR 19"},
      {"new BitmapData(1, 1).compareTo({})", "ERROR 19"},
      {"new BitmapData().resize(10)", "ERROR 2"},
      {"new BitmapData().rotate(90)", "ERROR 20"},
      {"new BitmapData().exportTo('/nonexistent/x.jpg')", "undefined"},
      {"new BitmapData().setPixel(0, 0, 1)", "undefined"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine.Eval(c.script), c.expected) << c.script;
  }
}

TEST_F(BitmapDataTest, ResizeScalesOnlyDownAndRotateTurnsByQuarters) {
  // The number limits the longer side: 100 × 50 already fits into 200 and gives undefined, while
  // 400 × 100 is halved to 200 × 50. A limit of 0 gives undefined too, but a missing one is error
  // 20.
  EXPECT_EQ(engine.Eval("new BitmapData(100, 50).resize(200)"), "undefined");
  EXPECT_EQ(engine.Eval("var r = new BitmapData(400, 100).resize(200); [r.width, r.height]"), "200,50");
  EXPECT_EQ(engine.Eval("var r = new BitmapData(400, 100).resize(200, 'bicubicSharper'); [r.width, r.height]"),
            "200,50");
  EXPECT_EQ(engine.Eval("new BitmapData(400, 100).resize(0)"), "undefined");
  EXPECT_EQ(engine.Eval("new BitmapData(400, 100).resize()"), "ERROR 20");

  // The top left pixel of a 4 × 2 bitmap: 270 degrees puts it at the bottom left.
  const char* marked = "var b = new BitmapData(4, 2, true, 0); b.setPixel32(0, 0, 0xFF00FF00); ";
  // -90 is the same turn as 270: the sides change places to 2 × 4 and (0, 0) moves to (0, 3).
  // 4278255360 is the marked colour 0xFF00FF00.
  EXPECT_EQ(engine.Eval(std::string(marked) + "var r = b.rotate(-90); [r.width, r.height, r.getPixel32(0, 3)]"),
            "2,4,4278255360");
  EXPECT_EQ(engine.Eval(std::string(marked) + "var r = b.rotate(270); r.getPixel32(0, 3)"), "4278255360");
  // 450 is one full turn and 90 degrees, so the top left pixel lands at the top right, (1, 0).
  EXPECT_EQ(engine.Eval(std::string(marked) + "var r = b.rotate(450); [r.width, r.getPixel32(1, 0)]"),
            "2,4278255360");
  // No quarter turn: the same buffer.
  EXPECT_EQ(engine.Eval(std::string(marked) + "b.rotate(45).pointer === b.pointer"), "true");
  // Unlike the turn by 45 degrees, clone makes a buffer of its own, so drawing on the copy cannot
  // change the original.
  EXPECT_EQ(engine.Eval(std::string(marked) + "b.clone().pointer === b.pointer"), "false");
  EXPECT_EQ(engine.Eval(std::string(marked) + "b.clone().getPixel32(0, 0)"), "4278255360");
}

// The result is an array of the greatest difference, the mean difference and a picture of the
// differences. Equal pixels are opaque black in that picture. In a differing one all four channels
// hold the difference: 40 is 0x28, and 0x28282828 is 673720360. One such pixel among six gives a
// mean of 40 / 6, which times 600 is 4000.
TEST_F(BitmapDataTest, CompareToReportsTheDifferences) {
  EXPECT_EQ(engine.Eval("var a = new BitmapData(3, 2, true, 0x11223344); var c = a.compareTo(a.clone());"
                        "[c.length, c[0], c[1], c[2].width, c[2].height, c[2].getPixel32(2, 1)]"),
            "3,0,0,3,2,4278190080");
  // With true as the second argument the picture is left out, and the array has two entries.
  EXPECT_EQ(engine.Eval("a.compareTo(a, true).length"), "2");
  // One pixel off by 40 in each channel of four: m = 40, mean 40 / 6.
  EXPECT_EQ(engine.Eval("var d = a.clone(); d.setPixel32(0, 0, 0x394A5B6C); var c = a.compareTo(d);"
                        "[c[0], Math.round(c[1] * 600), c[2].getPixel32(0, 0), c[2].getPixel32(1, 0)]"),
            "40,4000,673720360,4278190080");
  // The larger size of the two, each clamped to its own edge.
  EXPECT_EQ(engine.Eval("var c = new BitmapData(1, 1, true, 0).compareTo(new BitmapData(3, 4, true, 0));"
                        "[c[2].width, c[2].height]"),
            "3,4");
}

TEST_F(BitmapDataTest, ChecksumIsAdler32FromZero) {
  const Variant held = Hold(new BitmapData());
  ASSERT_EQ(engine.Call("function (b) { return b.width; }", {held}), "ERROR 2");
  Velmira::PixelsPtr pixels = Velmira::Pixels::Make(3, 2, true, Velmira::kRGB, Velmira::Pixels::kChunky, false, 4, true);
  for (uint32_t i = 0; i < pixels->ByteCount(); ++i) {
    // Rising values make the sum depend on the position of each byte; with equal bytes a wrong
    // order would go unnoticed.
    pixels->Base()[i] = static_cast<uint8_t>(i * 7 + 1);
  }
  // zlib's usual start value for this sum is 1. Starting from 0 gives another result, so the
  // checksum cannot be compared with ordinary Adler-32 values.
  const uLong expected = adler32(0, pixels->Base(), static_cast<uInt>(pixels->ByteCount()));
  EXPECT_EQ(engine.Call("function (b) { return b.checksum; }", {Hold(new BitmapData(pixels))}),
            std::to_string(expected));
}

TEST_F(BitmapDataTest, StreamsAreReadOnlyThroughHandlesOfLiveBuffers) {
  const std::string png = folder.File("rgba.png");
  // The PNG32 prefix makes ImageMagick write red, green, blue and alpha with 8 bits each, which
  // the expected four channels depend on.
  ASSERT_TRUE(Shell("convert -size 5x3 xc:'rgba(255,0,0,0.5)' PNG32:" + Quote(png)));
  const std::vector<uint8_t> bytes = Bytes(png);
  // A program buffer holding the PNG file's bytes, as a native extension would hand it over.
  Velmira::PixelsPtr holder =
      Velmira::Pixels::Make(uint32_t(bytes.size()), 1, false, Velmira::kGrayscale, Velmira::Pixels::kChunky, false, 1,
                            true);
  // The buffer is a single row with one byte per pixel and as wide as the file is long, so it
  // takes the file's bytes unchanged.
  std::copy(bytes.begin(), bytes.end(), holder->Base());
  const Variant source = Hold(new BitmapData(holder));
  const std::string size = std::to_string(bytes.size());

  // The pointer property is a number that stands for the buffer of s, and the size tells how many
  // of its bytes to read.
  EXPECT_EQ(engine.Call("function (s) { var b = new BitmapData(); b.loadFromPngStream(s.pointer, " + size +
                            "); return [b.width, b.height, b.transparent, b.channelCount]; }",
                        {source}),
            "5,3,true,4");
  // The same through the two-entry array form of an address.
  EXPECT_EQ(engine.Call("function (s) { var b = new BitmapData(); b.loadFromPngStream([s.pointer, 0], " + size +
                            "); return b.width; }",
                        {source}),
            "5");
  // Each body runs on a fresh 2 × 2 bitmap. A width of 2 at the end therefore means that the call
  // left it alone, and ERROR 2 that the call emptied it.
  struct Case {
    std::string body;
    const char* expected;
  } cases[] = {
      // More bytes than the buffer holds, a number that is no handle, a gone buffer.
      {"return b.loadFromPngStream(s.pointer, " + std::to_string(holder->ByteCount() + 1) + ");", "ERROR 19"},
      {"return b.loadFromPngStream(s.pointer + 1000, 10);", "ERROR 19"},
      {"return b.loadFromJpegStream(123456789, 10);", "ERROR 19"},
      {"var g = new BitmapData(2, 2); var p = g.pointer; g.dispose(); g = null; Duktape.gc();"
       " return b.loadFromPngStream(p, 4);",
       "ERROR 19"},
      // A zero address or size does nothing.
      {"b.loadFromPngStream(0, 10); return b.width;", "2"},
      {"b.loadFromPngStream(s.pointer, 0); return b.width;", "2"},
      {"return b.loadFromPngStream(s.pointer);", "ERROR 20"},
      // Bytes that decode to nothing empty the bitmap.
      {"b.loadFromJpegStream(s.pointer, 40); return b.width;", "ERROR 2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine.Call("function (s) { var b = new BitmapData(2, 2); " + c.body + " }", {source}), c.expected)
        << c.body;
  }
}

// The form takes width, height, transparency, the bytes per source row and the handle of a live
// buffer. The copy has to match the source exactly: the greatest difference is 0, and 2864434397
// is 0xAABBCCDD.
TEST_F(BitmapDataTest, TheFiveArgumentFormCopiesRowsOfALiveBuffer) {
  EXPECT_EQ(engine.Eval("var s = new BitmapData(3, 2, true, 0x11223344); s.setPixel32(2, 1, 0xAABBCCDD);"
                        "var c = new BitmapData(3, 2, true, s.rowBytes, s.pointer);"
                        "[c.getPixel32(2, 1), c.compareTo(s, true)[0]]"),
            "2864434397,0");
  // Rows wider than the source rows, more rows than the source holds, a number that is no handle.
  EXPECT_EQ(engine.Eval("new BitmapData(4, 2, true, s.rowBytes, s.pointer).width"), "ERROR 19");
  // The source has 2 rows of 12 bytes. Three rows would need 36 bytes, and in the case before a
  // width of 4 would need 16 bytes from a row of 12. Both are refused rather than read past the
  // end.
  EXPECT_EQ(engine.Eval("new BitmapData(3, 3, true, s.rowBytes, s.pointer).width"), "ERROR 19");
  EXPECT_EQ(engine.Eval("new BitmapData(1, 1, true, 4, 987654).width"), "ERROR 19");
  // No address or no row bytes: the fill.
  EXPECT_EQ(engine.Eval("new BitmapData(1, 1, true, 0, s.pointer).getPixel32(0, 0)"), "4278190080");
}

TEST_F(BitmapDataTest, FilesAndStreamsOfRealImages) {
  const std::string png = folder.File("four.png");
  const std::string gray = folder.File("gray.png");
  const std::string ppm = folder.File("photo.ppm");
  const std::string jpeg = folder.File("photo.jpg");
  ASSERT_TRUE(Shell("convert -size 6x4 xc:'rgba(0,128,255,0.25)' PNG32:" + Quote(png)));
  // If the first command fails, the second writes the same picture without the palette prefix, so
  // the test does not depend on that prefix being supported.
  ASSERT_TRUE(Shell("convert -size 6x4 xc:gray50 -depth 8 PNG8:" + Quote(gray) + " || convert -size 6x4 xc:gray50 " +
                  Quote(gray)));
  ASSERT_TRUE(Shell("convert -size 8x5 xc:'rgb(200,10,30)' " + Quote(ppm)));
  // cjpeg reads the PPM file made just before, so these two steps cannot change places.
  ASSERT_TRUE(Shell("cjpeg -quality 95 -outfile " + Quote(jpeg) + " " + Quote(ppm)));

  EXPECT_EQ(engine.Call("function (f) { var b = new BitmapData(f); return [b.transparent, b.channelCount, b.colorSpace,"
                        " b.width, b.height]; }",
                        {Text(png)}),
            "true,4,1919377952,6,4");
  // An alpha of 0.25 is 63.75 of 255 and is stored as 64. The shift by >>> keeps the value
  // unsigned; with >> a colour whose top bit is set would turn negative.
  EXPECT_EQ(engine.Call("function (f) { var b = new BitmapData(f);"
                        " return (b.getPixel32(0, 0) >>> 24) + ',' + ((b.getPixel32(0, 0) >>> 8) & 255); }",
                        {Text(png)}),
            "64,128");
  // JPEG carries no alpha, so the bitmap is not transparent, whereas the PNG read in the next
  // check is.
  EXPECT_EQ(engine.Call("function (f) { var b = new BitmapData(); b.testLoadFromStream(f, 'jpeg');"
                        " return [b.transparent, b.width, b.height]; }",
                        {Text(jpeg)}),
            "false,8,5");
  EXPECT_EQ(engine.Call("function (f) { var b = new BitmapData(); b.testLoadFromStream(f, 'png');"
                        " return [b.transparent, b.width]; }",
                        {Text(png)}),
            "true,6");
  // Only a file that cannot be opened is an error. Content that cannot be decoded gives none, but
  // it empties the bitmap.
  EXPECT_EQ(engine.Call("function (f) { new BitmapData().testLoadFromStream(f + '.missing', 'png'); }", {Text(png)}),
            "ERROR 20");
  // Bytes that are no PNG leave the bitmap empty.
  EXPECT_EQ(engine.Call("function (f) { var b = new BitmapData(2, 2); b.testLoadFromStream(f, 'png'); return b.width; }",
                        {Text(jpeg)}),
            "ERROR 2");
  // A file that is no image gives an empty bitmap and no error.
  std::ofstream(folder.File("junk.bin")) << "not an image";
  // The constructor itself succeeds with such a file; the error comes from reading the width of
  // the empty bitmap.
  EXPECT_EQ(engine.Call("function (f) { return new BitmapData(f).width; }", {Text(folder.File("junk.bin"))}),
            "ERROR 2");
}

TEST_F(BitmapDataTest, ExportWritesTheQualityOfItsOptionsAndKeepsTheOldFileOnFailure) {
  Velmira::PixelsPtr pixels = Velmira::Pixels::Make(16, 12, true, Velmira::kRGB, Velmira::Pixels::kChunky, false, 4, true);
  for (uint32_t i = 0; i < pixels->ByteCount(); ++i) {
    // The first byte of each pixel is its alpha. It is 255 throughout, so flattening over white
    // changes nothing and the buffer can be encoded directly for comparison.
    pixels->Base()[i] = (i % 4 == 0) ? 255 : static_cast<uint8_t>(i * 13);
  }
  const Variant bitmap = Hold(new BitmapData(pixels));
  ASSERT_EQ(engine.Call("function (b) { return b.transparent; }", {bitmap}), "true");
  // Encodes the same pixels without going through the script and returns the bytes that exportTo
  // should have written. Equal bytes prove both the quality and the profile choice.
  auto expected = [&](int32_t quality, bool profile) {
    Tarvo::CMemoryContainer out(4096);
    EXPECT_TRUE(pixels->ToJPEGStream(&out, quality, profile));
    const auto* p = static_cast<const uint8_t*>(out.Block().Data());
    return std::vector<uint8_t>(p, p + out.GetLength());
  };
  // The script's percentage becomes a quality up to 12: 100 gives 12, 50 gives 6 and 5 gives 0,
  // which fits percent × 12 / 100 rounded down. 500 is held at 12, and 0 gives 1. Without a
  // number, or with a text, the quality is 7. The last argument, false, leaves the profile out.
  struct Case {
    const char* options;
    int32_t quality;
    bool profile;
  } cases[] = {{", 100", 12, true}, {", 5", 0, true}, {"", 7, true}, {", 50", 6, true},
               {", 500, false", 12, false}, {", 0", 1, true}, {", 'x'", 7, true}};
  for (const Case& c : cases) {
    const std::string path = folder.File("out.jpg");
    ::unlink(path.c_str());
    ASSERT_EQ(engine.Call("function (b, f) { return b.exportTo(f" + std::string(c.options) + "); }",
                          {bitmap, Text(path)}),
              "undefined");
    // Every alpha here is 255, so the flattened copy equals the buffer.
    EXPECT_EQ(Bytes(path), expected(c.quality, c.profile)) << c.options;
    // Has a separate program read the file, since the byte comparison alone would also pass if the
    // encoder wrote a broken image both times.
    EXPECT_TRUE(Shell("identify " + Quote(path))) << c.options;
  }
  // An existing file is replaced whole; a folder that cannot take the file answers 0 and makes nothing.
  const std::string path = folder.File("old.jpg");
  std::ofstream(path) << "old";
  EXPECT_EQ(engine.Call("function (b, f) { return b.exportTo(f, 100); }", {bitmap, Text(path)}), "undefined");
  EXPECT_EQ(Bytes(path), expected(12, true));
  // The folder "no" does not exist, so nothing can be written. The script gets undefined as after
  // a success and cannot tell the two apart; the count of two files below, out.jpg and old.jpg, is
  // what shows the failure left nothing.
  EXPECT_EQ(engine.Call("function (b, f) { return b.exportTo(f); }", {bitmap, Text(folder.File("no/such.jpg"))}),
            "undefined");
  // No temporary file is left behind.
  EXPECT_TRUE(Shell("test $(ls " + Quote(folder.path) + " | wc -l) -eq 2"));

  // A file that cannot be replaced keeps its bytes: the folder is read-only.
  if (::geteuid() != 0) {
    ::chmod(folder.path.c_str(), 0500);
    // The block is skipped for root, whom the folder's mode would not stop. Mode 0500 forbids new
    // names in the folder, and 0700 is set again straight afterwards, so that the folder can be
    // cleared at the end.
    EXPECT_EQ(engine.Call("function (b, f) { return b.exportTo(f, 5); }", {bitmap, Text(path)}), "undefined");
    ::chmod(folder.path.c_str(), 0700);
    // The bytes are still those of the export with 100. Had the export with 5 gone through, they
    // would be those of quality 0.
    EXPECT_EQ(Bytes(path), expected(12, true));
  }
}

TEST_F(BitmapDataTest, TransparentPixelsAreFlattenedOverWhite) {
  const std::string path = folder.File("flat.jpg");
  // Black with alpha 0 contributes nothing, so white alone remains. The file is read back as JPEG
  // and its channels are compared one by one.
  EXPECT_EQ(engine.Call("function (f) { var b = new BitmapData(8, 8, true, 0x00000000); b.exportTo(f, 100);"
                        " var r = new BitmapData(); r.testLoadFromStream(f, 'jpeg'); var v = r.getPixel32(3, 3);"
                        " return [(v >>> 16) & 255, (v >>> 8) & 255, v & 255].join(); }",
                        {Text(path)}),
            "255,255,255");
  // Half-transparent black over white: 255 - (255 * 128 + 128) / 255 = 127 or so.
  const std::string grey = engine.Call("function (f) { var b = new BitmapData(8, 8, true, 0x80000000); b.exportTo(f, 100);"
                                       " var r = new BitmapData(); r.testLoadFromStream(f, 'jpeg');"
                                       " return (r.getPixel32(3, 3) >>> 8) & 255; }",
                                       {Text(path)});
  // JPEG is lossy and the blending rounds, so a distance of 2 is allowed.
  EXPECT_NEAR(std::stoi(grey), 127, 2);
  // The bitmap itself is not changed by the export.
  EXPECT_EQ(engine.Call("function (f) { var b = new BitmapData(2, 2, true, 0x80000000); b.exportTo(f);"
                        " return b.getPixel32(0, 0); }",
                        {Text(path)}),
            "2147483648");
}

} // namespace KelvraScripting
