// The raw reader: extensions, sidecars, preview decoding and a real DNG read.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <stdlib.h>
#include <tiffio.h>
#include <unistd.h>

#include "fetchora/plugins/vqpluginsupport/VQRawReader.h"

namespace {

// Gives each test a fresh folder of its own and removes it afterwards. The clean-up unlinks plain
// entries and does not descend, so a test should put files, not folders, in it.
class VQRawReaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A writable array, since mkdtemp replaces the X characters in place with the name it made.
    char pattern[] = "/tmp/vqrawXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
          unlink((dir + "/" + name).c_str());
      }
      closedir(d);
    }
    // Succeeds only on an empty folder, hence the unlinking before it.
    rmdir(dir.c_str());
  }
  // The names come in whatever order the folder yields them, so comparing with a longer list would
  // need sorting first.
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..")
        names.push_back(name);
    }
    closedir(d);
    return names;
  }
  std::string dir;
};

TEST_F(VQRawReaderTest, ExtensionsAreRawOnly) {
  const std::string& list = vqps::RawExtensions();
  EXPECT_NE(list.find("dcr"), std::string::npos);
  EXPECT_TRUE(vqps::IsRawExtension("dcr"));
  EXPECT_TRUE(vqps::IsRawExtension("dng"));
  // The empty string and the upper-case "DCR" pin down that the match is exact; callers have to
  // lower the case themselves.
  for (const char* other : {"jpg", "jpeg", "tif", "tiff", "vqd", "vuv", "pdf", "", "DCR"})
    EXPECT_FALSE(vqps::IsRawExtension(other)) << other;
  EXPECT_FALSE(vqps::IsRawExtension(nullptr));
}

TEST_F(VQRawReaderTest, SidecarIsReplacedByRename) {
  // No such raw file is created: the sidecar functions work from the name alone.
  const std::string raw = dir + "/IMG_0001.CR2";
  EXPECT_EQ(vqps::SidecarPath(raw), dir + "/IMG_0001.xmp");
  // The dot belongs to the folder, so it must not be taken for an extension.
  EXPECT_EQ(vqps::SidecarPath("/a.b/name"), "/a.b/name.xmp");
  std::string packet;
  EXPECT_FALSE(vqps::ReadSidecar(raw, packet));
  ASSERT_TRUE(vqps::WriteSidecar(raw, "<x:xmpmeta/>"));
  ASSERT_TRUE(vqps::ReadSidecar(raw, packet));
  EXPECT_EQ(packet, "<x:xmpmeta/>");
  // The second write goes over an existing sidecar, and the shorter text must replace the first
  // completely, with no tail left behind.
  ASSERT_TRUE(vqps::WriteSidecar(raw, "second"));
  ASSERT_TRUE(vqps::ReadSidecar(raw, packet));
  EXPECT_EQ(packet, "second");
  EXPECT_EQ(Files(), std::vector<std::string>{"IMG_0001.xmp"}); // no temporary left
  // The folder does not exist, so the temporary cannot be created and the write fails at its first
  // step.
  EXPECT_FALSE(vqps::WriteSidecar(dir + "/missing/x.dng", "p"));
}

TEST_F(VQRawReaderTest, PreviewDecodeAndBadInput) {
  std::ifstream in(VQRAW_TEST_DATA "/camera.jpg", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string jpeg = bytes.str();
  vqps::RawImage image;
  ASSERT_TRUE(vqps::DecodeJpeg(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size(), image));
  EXPECT_EQ(image.width(), 64);
  EXPECT_EQ(image.height(), 48);
  // Three bytes a pixel without row padding: 9,216 in all.
  EXPECT_EQ(image.mPixels.size(), 64u * 48u * 3u);

  vqps::RawImage broken;
  // The pixels are handed over only at the end of a successful decode, so a file cut to a third
  // must leave none.
  EXPECT_FALSE(vqps::DecodeJpeg(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size() / 3, broken) &&
               broken.mPixels.empty());
  const std::string garbage(1000, 'x');
  EXPECT_FALSE(vqps::DecodeJpeg(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size(), broken));
  EXPECT_EQ(vqps::ReadRawMemory(garbage.data(), garbage.size()), nullptr);
  EXPECT_EQ(vqps::ReadRawFile((dir + "/none.dng").c_str()), nullptr);
}

// A 64 × 48 CFA DNG written with libtiff (the raw library wants 22 or more
// each way); with a preview, the main directory holds a 160 × 120 JPEG-
// compressed picture of red 200, green x and blue y, and the raw data is its
// sub-directory. A preview that cannot be decoded gives way to the
// development.
bool WriteDng(const std::string& path, bool preview, bool wholeJpeg = true) {
  // Every step's result is gathered in one flag instead of returning early, so the file is closed
  // on each path once it has opened.
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (tif == nullptr)
    return false;
  static const uint8_t version[4] = {1, 4, 0, 0};
  static const uint16_t dim[2] = {2, 2};
  // The 2 x 2 colour pattern, row by row: red, green, then green, blue.
  static const uint8_t cfa[4] = {0, 1, 1, 2};
  static const float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  TIFFSetField(tif, TIFFTAG_MAKE, "Test");
  TIFFSetField(tif, TIFFTAG_MODEL, "Sensor");
  TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
  TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Test Sensor");
  TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, matrix);
  bool ok = true;
  if (preview) {
    const uint32_t pw = 160, ph = 120;
    // A placeholder offset. Declaring one sub-directory makes libtiff attach the next directory
    // written to this one and fill in the offset itself.
    uint64_t sub[1] = {0};
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, pw);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, ph);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    // Lets the loop below hand over RGB rows while the codec stores YCbCr. The tag belongs to the
    // JPEG codec, so the compression has to be set before it.
    TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    // Each strip a whole JPEG, as cameras write them, or tables apart.
    if (wholeJpeg)
      TIFFSetField(tif, TIFFTAG_JPEGTABLESMODE, 0);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // One strip for the full height makes the preview a single JPEG stream.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, ph);
    TIFFSetField(tif, TIFFTAG_SUBIFD, 1, sub);
    std::vector<uint8_t> rgb(pw * 3);
    for (uint32_t y = 0; y < ph; ++y) {
      for (uint32_t x = 0; x < pw; ++x) {
        // The largest x is 159 and the largest y 119, so both fit a byte and each pixel's colour
        // tells its position.
        rgb[3 * x] = 200;
        rgb[3 * x + 1] = static_cast<uint8_t>(x);
        rgb[3 * x + 2] = static_cast<uint8_t>(y);
      }
      ok = ok && TIFFWriteScanline(tif, rgb.data(), y, 0) == 1;
    }
    // Ends the preview's directory; the fields set from here on describe the sensor data. Without
    // a preview they join the camera tags in the one directory.
    ok = ok && TIFFWriteDirectory(tif) == 1;
  }
  const uint32_t w = 64, h = 48;
  TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, 32803);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
  TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, dim);
  TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, cfa);
  std::vector<uint16_t> row(w);
  for (uint32_t y = 0; y < h; ++y) {
    // A ramp in both directions, from 1000 to 1000 + 6300 + 470 = 7770, well inside 16 bits.
    for (uint32_t x = 0; x < w; ++x)
      row[x] = static_cast<uint16_t>(1000 + 100 * x + 10 * y);
    ok = ok && TIFFWriteScanline(tif, row.data(), y, 0) == 1;
  }
  // Closing also writes out the last directory, so the file is not complete before this.
  TIFFClose(tif);
  return ok;
}

TEST_F(VQRawReaderTest, SmallDngDevelopsAtHalfSize) {
  const std::string path = dir + "/small.dng";
  ASSERT_TRUE(WriteDng(path, false));
  // ReadRawFile passes ownership to its caller, here taken up by the smart pointer.
  std::unique_ptr<vqps::RawImage> image(vqps::ReadRawFile(path.c_str()));
  ASSERT_NE(image, nullptr);
  // Without a preview the sensor is developed, each 2 x 2 block giving one pixel: 64 x 48 becomes
  // 32 x 24.
  EXPECT_EQ(image->width(), 32);
  EXPECT_EQ(image->height(), 24);
  EXPECT_EQ(image->channels(), 3);
  EXPECT_EQ(image->mPixels.size(), size_t(image->rowBytes()) * image->height());
  EXPECT_EQ(image->horizontalResolution(), 0.0f);
}

TEST_F(VQRawReaderTest, EmbeddedPreviewIsDecoded) {
  const std::string path = dir + "/preview.dng";
  ASSERT_TRUE(WriteDng(path, true));
  std::unique_ptr<vqps::RawImage> image(vqps::ReadRawFile(path.c_str()));
  ASSERT_NE(image, nullptr);
  // 160 x 120 can come only from the preview; a development would be 32 x 24.
  ASSERT_EQ(image->width(), 160);
  ASSERT_EQ(image->height(), 120);
  ASSERT_EQ(image->mPixels.size(), 160u * 120u * 3u);
  // Unpadded RGB rows: pixel (100, 50) is red 200, green 100, blue 50, give
  // or take the JPEG's loss.
  const uint8_t* p = image->data() + 50 * image->rowBytes() + 100 * 3;
  // The tolerance of 8 is narrow enough to catch swapped channels or a wrong row length.
  EXPECT_NEAR(p[0], 200, 8);
  EXPECT_NEAR(p[1], 100, 8);
  EXPECT_NEAR(p[2], 50, 8);

  // The same bytes from memory.
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string file = bytes.str();
  std::unique_ptr<vqps::RawImage> fromMemory(vqps::ReadRawMemory(file.data(), file.size()));
  ASSERT_NE(fromMemory, nullptr);
  // Both ways in share the same development step, so the pixels must agree byte for byte.
  EXPECT_EQ(fromMemory->mPixels, image->mPixels);

  // A preview whose tables live in its directory does not decode alone.
  ASSERT_TRUE(WriteDng(path, true, false));
  image.reset(vqps::ReadRawFile(path.c_str()));
  ASSERT_NE(image, nullptr);
  // The width tells which path was taken: 32 is the developed sensor, where 160 would be the
  // preview.
  EXPECT_EQ(image->width(), 32);
}

} // namespace
