// The PNG file-format plug-in the program ships, started by the host from a
// private plug-ins folder: it registers its format, the check accepts PNG
// files only, and reads deliver each kind of PNG (colour types, depths,
// palettes with transparency, interlacing, an ICC profile) as planar pixels
// or nothing for broken files.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/ZFileSpec.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/PluginFileFormat.h"
#include "formats/pixels/VLMInitParams.h"
#include "formats/pluginhost/PluginHost.h"
#include "ChildPeakMemory.h"
#include "platform/budget/ReadBudgetTesting.h"

using namespace Velmira;
namespace fs = std::filesystem;

namespace {

/// A sample of the image: channel values 0 to 255 or 0 to 65535 by depth.
using SampleFn = std::function<std::vector<int>(uint32_t x, uint32_t y)>;

// The tests fill this aggregate by position, in the order of its fields, so a field moved or
// inserted shifts every brace list below. An empty palette, paletteAlpha or profile makes WritePng
// leave that chunk out.
struct PngSpec {
  uint32_t width = 40, height = 30;
  int colorType = PNG_COLOR_TYPE_RGB;
  int depth = 8;
  bool interlaced = false;
  std::vector<png_color> palette;
  // Entry i belongs to palette entry i. The list may be shorter than the palette, as PNG takes
  // colours without an alpha entry as opaque.
  std::vector<png_byte> paletteAlpha;
  std::vector<uint8_t> profile;
  // Called once for each pixel, so it must be set. It has to return exactly one value per channel
  // of colorType, since WritePng sizes its rows from the header and packs whatever comes back.
  SampleFn sample;
};

// Encodes the spec through libpng and answers true only if the whole image was written and the
// file closed without an error. The rows are all built first and then handed over together, which
// lets libpng make its interlace passes over them.
bool WritePng(const std::string& path, const PngSpec& spec) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  // With no handlers given, libpng uses its default one, which prints the message and jumps to the
  // setjmp point below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<std::vector<png_byte>> rows(spec.height);
  bool ok = false;
  // A libpng error in this block comes back here with a nonzero value and skips the rest. ok is
  // set as the last step, so it is still false then.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, spec.width, spec.height, spec.depth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
      png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
    if (!spec.paletteAlpha.empty())
      png_set_tRNS(png, info, spec.paletteAlpha.data(), int(spec.paletteAlpha.size()), nullptr);
    if (!spec.profile.empty())
      png_set_iCCP(png, info, "profile", 0, spec.profile.data(), png_uint_32(spec.profile.size()));
    // Palette, transparency and profile have to be set before this call, since it writes the
    // chunks that stand ahead of the pixel data.
    png_write_info(png, info);
    // Rounded up to whole bytes: 40 pixels take 120 bytes as 8-bit RGB, 10 at 2 bits and 5 at 1
    // bit.
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> pointers;
    for (uint32_t y = 0; y < spec.height; ++y) {
      // The packing below only sets bits, so the row must start as zeros.
      rows[y].assign(rowBytes, 0);
      // The bit position restarts with each row, as PNG rows begin on a byte boundary. At depth 2
      // the palette pixel x = 20 with value 1 has bits 40 and 41: the high bit is 0, and the low
      // one sets 0x80 >> 1 = 0x40 in byte 5.
      size_t bit = 0;
      for (uint32_t x = 0; x < spec.width; ++x)
        for (int value : spec.sample(x, y)) {
          // Samples packed big-endian at the file's depth.
          for (int b = spec.depth - 1; b >= 0; --b, ++bit)
            if ((value >> b) & 1)
              rows[y][bit / 8] |= png_byte(0x80 >> (bit % 8));
        }
      pointers.push_back(rows[y].data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  // fclose stands first so that the file is closed even when ok is false, and a failed last flush
  // counts as a failure.
  return std::fclose(file) == 0 && ok;
}

// The first save is given no buffer and only reports the size; the second fills a vector of that
// size.
std::vector<uint8_t> SRGBProfile() {
  cmsHPROFILE profile = cmsCreate_sRGBProfile();
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

// Each test gets its own temporary folder with a copy of the plug-in, and its own start and
// shutdown of the host. SetUp ends with a fatal check on fFormat, so the test bodies can use the
// pointer unchecked.
class PNGPluginTest : public testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the name it picked over the X's, so this has to be a writable array.
    char folder[] = "/tmp/kelvra-png-plugin-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    fRoot = folder;
    for (const char* sub : {"bin", "lib/kelvra/plugins", "cache"})
      fs::create_directories(fRoot + "/" + sub);
    fs::copy_file(KELVRA_PNG_PLUGIN, fRoot + "/lib/kelvra/plugins/kelvra-png-format.so");
    VLMInitParams p;
    // Only the bin folder is named here; the plug-in has to be found from it, in
    // lib/kelvra/plugins beside it.
    p.applicationFolder = VLMCopyString((fRoot + "/bin").c_str());
    p.applicationFolder2 = VLMCopyString((fRoot + "/bin").c_str());
    p.usePluginCache = 0;
    p.processName = VLMCopyString("png-plugin-tests");
    // The parameters are handed over first because StartupQZ takes no arguments.
    VLMTakeInitParams(p);
    StartupQZ();
    // The dynamic_cast passes over formats that do not come from plug-ins, so one of those called
    // PNG would not be taken by mistake.
    for (unsigned long i = 0; i < FileFormatManager::GetCount(); ++i)
      if (auto* format = dynamic_cast<PluginFileFormat*>(FileFormatManager::GetNth(i)))
        if (format->GetName() == Tarvo::CString("PNG"))
          fFormat = format;
    ASSERT_NE(fFormat, nullptr) << "the plug-in registered no PNG format";
  }
  void TearDown() override {
    // A failed check in SetUp can bring control here before the host was started. The shutdown
    // goes before the folder's removal, since the plug-in was started from a file inside it.
    if (IsQZStarted()) {
      int createSum = 0, modSum = 0;
      ShutdownQZ(createSum, modSum);
    }
    fs::remove_all(fRoot);
  }
  ZFileSpec Spec(const std::string& name) const {
    return ZFileSpec(Tarvo::CString::FromUTF8(fRoot + "/" + name));
  }
  // The planes lie one after another, each of rowBytes * height bytes. With rowBytes 40 and height
  // 30, plane 1 at (5, 5) is byte 1200 + 200 + 5 = 1405. The 64-bit products keep large pictures
  // from overflowing; the arguments are not range-checked.
  static uint8_t Plane(const PixelsPtr& p, uint32_t plane, uint32_t x, uint32_t y) {
    return p->Base()[uint64_t(plane) * p->rowBytes * p->height + uint64_t(y) * p->rowBytes + x];
  }

  std::string fRoot;
  // Borrowed from the FileFormatManager's list; the fixture does not delete it.
  PluginFileFormat* fFormat = nullptr;
};

} // namespace

TEST_F(PNGPluginTest, TheFormatIsFoundForPNGFilesOnly) {
  ASSERT_TRUE(WritePng(fRoot + "/chart.png", {40, 30, PNG_COLOR_TYPE_RGB, 8, false, {}, {}, {},
                                              [](uint32_t, uint32_t) { return std::vector<int>{1, 2, 3}; }}));
  std::ofstream(fRoot + "/fake.png") << "not a picture at all";
  // Both files end in .png, so only their contents can tell them apart.
  EXPECT_TRUE(fFormat->FilterOneFile(Spec("chart.png")));
  EXPECT_FALSE(fFormat->FilterOneFile(Spec("fake.png")));
  EXPECT_EQ(FileFormatManager::GetBestFormatForFile(Spec("chart.png"), false, false, nullptr), fFormat);
  // No format at all or a different one is equally right for the fake.
  EXPECT_NE(FileFormatManager::GetBestFormatForFile(Spec("fake.png"), false, false, nullptr), fFormat);
}

TEST_F(PNGPluginTest, EveryKindOfPNGReadsAsPlanarPixels) {
  struct Case {
    const char* name;
    PngSpec spec;
    // Also the number of entries that left and right must hold, as the checks index them by plane.
    uint32_t channels;
    // Compared with both the pixels' colour space and the colour mode in the meta information: 1
    // for the grey cases, 3 for the colour ones.
    int32_t colorSpace;
    // Expected planes at (5, 5) and (35, 25).
    std::vector<int> left, right;
  };
  // The halves meet at x = 20, well away from the two points checked, x = 5 and x = 35.
  const SampleFn halves = [](uint32_t x, uint32_t) {
    return x < 20 ? std::vector<int>{200, 30, 30} : std::vector<int>{30, 60, 200};
  };
  // Expected values are 8-bit whatever the file's depth: 200 * 257 is 0xC8C8 and comes back as
  // 200, and a 1-bit 1 becomes 255. Alpha adds no channel; fully transparent pixels turn white.
  // The interlaced and the profiled file must give the same pixels as the plain one.
  std::vector<Case> cases = {
      {"rgb8", {40, 30, PNG_COLOR_TYPE_RGB, 8, false, {}, {}, {}, halves}, 3, 3, {200, 30, 30}, {30, 60, 200}},
      {"interlaced", {40, 30, PNG_COLOR_TYPE_RGB, 8, true, {}, {}, {}, halves}, 3, 3, {200, 30, 30}, {30, 60, 200}},
      {"rgba16",
       {40, 30, PNG_COLOR_TYPE_RGB_ALPHA, 16, false, {}, {}, {},
        [](uint32_t x, uint32_t) {
          return std::vector<int>{200 * 257, 30 * 257, 30 * 257, x < 20 ? 0xFFFF : 0};
        }},
       3, 3, {200, 30, 30}, {255, 255, 255}}, // the transparent half on white
      {"grey16",
       {40, 30, PNG_COLOR_TYPE_GRAY, 16, false, {}, {}, {},
        [](uint32_t x, uint32_t) { return std::vector<int>{x < 20 ? 224 * 257 : 32 * 257}; }},
       1, 1, {224}, {32}},
      {"grey1",
       {40, 30, PNG_COLOR_TYPE_GRAY, 1, false, {}, {}, {},
        [](uint32_t x, uint32_t) { return std::vector<int>{x < 20 ? 1 : 0}; }},
       1, 1, {255}, {0}},
      {"grey-alpha",
       {40, 30, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {}, {}, {},
        [](uint32_t x, uint32_t) { return std::vector<int>{40, x < 20 ? 255 : 0}; }},
       1, 1, {40}, {255}},
      {"palette",
       {40, 30, PNG_COLOR_TYPE_PALETTE, 2, false, {{200, 30, 30}, {30, 60, 200}}, {255, 0}, {},
        [](uint32_t x, uint32_t) { return std::vector<int>{x < 20 ? 0 : 1}; }},
       3, 3, {200, 30, 30}, {255, 255, 255}}, // entry 1 is transparent
      {"profiled", {40, 30, PNG_COLOR_TYPE_RGB, 8, false, {}, {}, SRGBProfile(), halves}, 3, 3, {200, 30, 30},
       {30, 60, 200}},
  };
  for (const Case& c : cases) {
    const std::string file = std::string(c.name) + ".png";
    ASSERT_TRUE(WritePng(fRoot + "/" + file, c.spec)) << c.name;
    ThumbnailMetaInfo meta;
    // The limit of 1024 is above both sides, so the picture comes back at its own 40 × 30 and can
    // be checked pixel by pixel.
    PixelsPtr pixels = fFormat->ReadFile(Spec(file), 1024, meta);
    ASSERT_TRUE(pixels) << c.name;
    EXPECT_EQ(pixels->format, Pixels::kPlanar) << c.name;
    EXPECT_EQ(pixels->width, 40u) << c.name;
    EXPECT_EQ(pixels->height, 30u) << c.name;
    EXPECT_EQ(pixels->channels, c.channels) << c.name;
    EXPECT_EQ(pixels->colorSpace, c.colorSpace) << c.name;
    EXPECT_EQ(meta.imageWidth, 40) << c.name;
    EXPECT_EQ(meta.imageHeight, 30) << c.name;
    EXPECT_EQ(meta.colorMode, c.colorSpace) << c.name;
    // This answer is held by the format object and not by the pixels, so it is asked before the
    // next case is read.
    EXPECT_EQ(fFormat->HasColorProfile(), !c.spec.profile.empty()) << c.name;
    for (uint32_t k = 0; k < c.channels; ++k) {
      EXPECT_EQ(Plane(pixels, k, 5, 5), c.left[k]) << c.name << " plane " << k;
      EXPECT_EQ(Plane(pixels, k, 35, 25), c.right[k]) << c.name << " plane " << k;
    }
  }
}

namespace {

// PNG stores its integers with the highest byte first: 30000, or 0x7530, becomes 00 00 75 30.
std::string BigEndian(uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// Builds one PNG chunk. The length counts the data alone, while the CRC covers type and data: an
// IHDR states 13, has its CRC taken over 17 bytes and fills 25 in the file.
std::string Chunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  return BigEndian(uint32_t(data.size())) + body +
         BigEndian(uint32_t(crc32(0, reinterpret_cast<const png_byte*>(body.data()), uInt(body.size()))));
}

// Read in binary mode up to the end; a file that cannot be opened gives an empty string.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST_F(PNGPluginTest, BrokenFilesGiveNoPixels) {
  // The length 13 passed with the header data keeps its zero bytes, at which a plain literal would
  // end. At three bytes a pixel the stated picture would need 2.7 billion bytes.
  const auto chunk = Chunk;
  // A header that says 30000 x 30000 and no pixel data after it.
  std::ofstream(fRoot + "/huge.png", std::ios::binary)
      << std::string("\x89PNG\r\n\x1a\n", 8)
      << chunk("IHDR", std::string("\x00\x00\x75\x30\x00\x00\x75\x30\x08\x02\x00\x00\x00", 13)) << chunk("IEND", "");
  ASSERT_TRUE(WritePng(fRoot + "/whole.png", {400, 300, PNG_COLOR_TYPE_RGB, 8, false, {}, {}, {},
                                              [](uint32_t x, uint32_t y) {
                                                return std::vector<int>{int(x & 255), int(y & 255), 7};
                                              }}));
  std::ifstream whole(fRoot + "/whole.png", std::ios::binary);
  // The extra parentheses round the first iterator keep this from being parsed as a function
  // declaration.
  const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
  std::ofstream(fRoot + "/cut.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  std::ofstream(fRoot + "/empty.png");
  // The last name is not written anywhere, so it stands for a file that cannot be opened.
  for (const char* name : {"huge.png", "cut.png", "empty.png", "missing.png"}) {
    ThumbnailMetaInfo meta;
    EXPECT_FALSE(fFormat->ReadFile(Spec(name), 256, meta)) << name;
  }
  // The plug-in goes on reading good files.
  ThumbnailMetaInfo meta;
  // The same format object is used after four failed reads. The meta information gives the file's
  // width of 400 although the read was limited to 256.
  PixelsPtr pixels = fFormat->ReadFile(Spec("whole.png"), 256, meta);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(meta.imageWidth, 400);
}

TEST_F(PNGPluginTest, AChunkDeclaringGigabytesTakesNoMemoryAndTextChunksStillRead) {
  // A picture of one pixel whose ancillary chunk declares 1.86 GB, of which
  // the file holds 16 bytes: libpng counts the length as a mere warning.
  const std::string head = std::string("\x89PNG\r\n\x1a\n", 8) +
                           Chunk("IHDR", std::string("\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00\x00\x00", 13));
  for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT"}) {
    const std::string name = std::string("bomb-") + type + ".png";
    std::ofstream(fRoot + "/" + name, std::ios::binary)
        << head << BigEndian(1862271013u) << type << std::string("Comment\0abcdefgh", 16);
    // A process's peak memory does not go down again, so every read gets a child of its own and
    // one chunk type cannot hide behind another.
    const kelvra_testing::ChildRun run = kelvra_testing::RunInChild([&] {
      ThumbnailMetaInfo meta;
      return fFormat->ReadFile(Spec(name), 256, meta) ? 1 : 0;
    });
    ASSERT_TRUE(run.ran) << type;
    EXPECT_EQ(run.answer, 0) << type;
    // The limit is 209,715,200 bytes, about a ninth of what the chunk declares, so a buffer of the
    // declared length that is really filled would show.
    EXPECT_LT(run.peakGrowth, int64_t(200) << 20) << type;
  }

  // Text chunks of a whole picture are passed over as before.
  ASSERT_TRUE(WritePng(fRoot + "/plain.png", {40, 30, PNG_COLOR_TYPE_RGB, 8, false, {}, {}, {},
                                              [](uint32_t, uint32_t) { return std::vector<int>{9, 8, 7}; }}));
  // The first 33 bytes are the signature (8) and the IHDR chunk (25), so the text chunks go in
  // directly after the header and before the pixel data. The five zeros after "Title" end the
  // keyword, give the compression flag and method, and end an empty language tag and an empty
  // translated keyword.
  const std::string plain = FileBytes(fRoot + "/plain.png");
  std::ofstream(fRoot + "/texts.png", std::ios::binary)
      << plain.substr(0, 33) << Chunk("tEXt", std::string("Comment\0a picture", 17))
      << Chunk("iTXt", std::string("Title\0\0\0\0\0Bild", 14)) << plain.substr(33);
  ThumbnailMetaInfo meta;
  PixelsPtr pixels = fFormat->ReadFile(Spec("texts.png"), 256, meta);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(meta.imageWidth, 40);
  EXPECT_EQ(Plane(pixels, 0, 5, 5), 9);
}

namespace {

/// A bilevel interlaced PNG of side × side: black above the middle, white
/// below, written row by row (a few kilobytes for a huge picture).
bool WriteBilevelInterlaced(const std::string& path, uint32_t side) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // One packed row of each colour serves the whole picture; a side of 11000 needs only 1375 bytes
  // a row. In 1-bit grey a set bit is white.
  std::vector<png_byte> black((side + 7) / 8, 0), white((side + 7) / 8, 0xFF);
  bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, side, side, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Seven for Adam7. With this handling on, libpng wants the complete picture, top to bottom,
    // once for each pass and picks out the pixels of that pass itself.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
      for (uint32_t y = 0; y < side; ++y)
        png_write_row(png, y < side / 2 ? black.data() : white.data());
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
}

} // namespace

TEST_F(PNGPluginTest, InterlacedImagesAreReducedWhileTheyAreRead) {
  // Bilevel interlaced pictures of a few kilobytes that are large to hold
  // whole: each read keeps well under the budget, and still shows black
  // above and white below, at the size asked for.
  for (uint32_t side : {8000u, 11000u}) {
    const std::string name = "interlaced-" + std::to_string(side) + ".png";
    ASSERT_TRUE(WriteBilevelInterlaced(fRoot + "/" + name, side));
    for (long size : {256L, 1024L}) {
      SCOPED_TRACE(name + " at " + std::to_string(size));
      const kelvra_testing::ChildRun run = kelvra_testing::RunInChild([&] {
        ThumbnailMetaInfo meta;
        const double cpu = plat::budget::testing::CPUSeconds();
        PixelsPtr p = fFormat->ReadFile(Spec(name), size, meta);
        std::printf("%s at %ld: %.2f s CPU\n", name.c_str(), size, plat::budget::testing::CPUSeconds() - cpu);
        std::fflush(stdout);
        // The child can only hand back a number: 0 for no pixels, a wrong reported width or a
        // result larger than asked, 1 for the right picture and 2 for wrong tones.
        if (!p || meta.imageWidth != int32_t(side) || std::max(p->width, p->height) > uint32_t(size))
          return 0;
        // Sampled at a quarter and at three quarters of the height, far from the edge in the
        // middle where a reduction mixes black and white. The margins of 20 leave room for
        // rounding.
        const int above = Plane(p, 0, p->width / 2, p->height / 4);
        const int below = Plane(p, 0, p->width / 2, p->height * 3 / 4);
        return above < 20 && below > 235 ? 1 : 2;
      });
      std::printf("%s (%llu bytes) at %ld: peak +%lld MB\n", name.c_str(),
                  (unsigned long long)fs::file_size(fRoot + "/" + name), size, (long long)(run.peakGrowth >> 20));
      std::fflush(stdout);
      ASSERT_TRUE(run.ran);
      EXPECT_EQ(run.answer, 1);
      // At one byte a pixel the 11000 picture would take 121 million bytes, while the limit is
      // 67,108,864, so it cannot be expanded whole.
      EXPECT_LT(run.peakGrowth, int64_t(64) << 20);
    }
  }
  // A small interlaced picture read whole, exact to the pixel.
  ASSERT_TRUE(WritePng(fRoot + "/small.png", {64, 48, PNG_COLOR_TYPE_RGB, 8, true, {}, {}, {},
                                              [](uint32_t x, uint32_t y) {
                                                // The products stay within a byte: at most 63 * 3 =
                                                // 189 and 47 * 5 = 235. Pixel (13, 7) therefore has
                                                // to read 39 and 35.
                                                return std::vector<int>{int(x * 3), int(y * 5), 9};
                                              }}));
  ThumbnailMetaInfo meta;
  PixelsPtr p = fFormat->ReadFile(Spec("small.png"), 256, meta);
  ASSERT_TRUE(p);
  EXPECT_EQ(Plane(p, 0, 13, 7), 39);
  EXPECT_EQ(Plane(p, 1, 13, 7), 35);
}
