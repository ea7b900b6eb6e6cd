// FileCodecTiffTests.cpp - strips of real TIFF files decoded with the file codec kernels.
//
// The test writes uncompressed images with libtiff, recompresses them with the
// tiffcp tool (PackBits, Deflate with horizontal and floating-point
// prediction), then decodes each raw strip with zlib and the kernels and
// compares it with libtiff's own decoded strip.
#include "formats/kernels/file/BNFile.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using FileCodecTiffBytes = std::vector<uint8_t>;

// Pixels holds packed rows, top row first, with the channels interleaved. Write indexes it without
// a check, so it needs height * width * channels * bits / 8 bytes, with 16- and 32-bit samples in
// host byte order.
struct Image {
  uint32_t width, height;
  uint16_t channels, bits, format;
  FileCodecTiffBytes pixels;
};

// Returns void because ASSERT_* needs that. A fatal failure leaves only this function, so the
// caller still runs on.
void Write(const fs::path& path, const Image& img) {
  TIFF* t = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(t, nullptr);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, img.width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, img.height);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, img.channels);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, img.bits);
  TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, img.format);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, img.channels >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // Min-is-black accounts for a single colour sample, so the second channel has to be declared as
  // an extra one.
  if (img.channels == 2) {
    const uint16_t extra[1] = {EXTRASAMPLE_UNSPECIFIED};
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  // Seven rows do not divide the heights used here, so each image ends in a short strip: 20 rows
  // give 7, 7 and 6, 15 rows give 7, 7 and 1, and 16 rows give 7, 7 and 2. The u suffix matters
  // because the value goes through a variadic call that reads a 32-bit unsigned.
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 7u);
  const size_t rowBytes = size_t(img.width) * img.channels * img.bits / 8;
  for (uint32_t y = 0; y < img.height; ++y)
    ASSERT_EQ(TIFFWriteScanline(t, const_cast<uint8_t*>(img.pixels.data() + y * rowBytes), y, 0), 1);
  TIFFClose(t);
}

// Every strip of the file: (raw strip, libtiff's decoded strip, rows in the strip).
struct Strip {
  FileCodecTiffBytes raw, decoded;
  uint32_t rows;
};

// Uses EXPECT and an early return because a function with a result cannot use ASSERT_*. A file
// that fails to open yields an empty vector.
std::vector<Strip> Strips(const fs::path& path) {
  std::vector<Strip> out;
  TIFF* t = TIFFOpen(path.c_str(), "r");
  EXPECT_NE(t, nullptr);
  if (!t) return out;
  uint32_t height = 0, rps = 0;
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rps);
  for (tstrip_t s = 0; s < TIFFNumberOfStrips(t); ++s) {
    Strip st;
    // The last strip holds only what is left: with 20 rows and 7 per strip, strip 2 gets min(7, 20
    // - 14) = 6. A file without the tag gets libtiff's huge default, and the minimum is then the
    // whole height.
    st.rows = std::min(rps, height - s * rps);
    st.raw.resize(size_t(TIFFRawStripSize(t, s)));
    // The buffer is sized first and then cut to the byte count the read returned, so raw.size()
    // can be handed to the decoders as the exact input length.
    st.raw.resize(size_t(TIFFReadRawStrip(t, s, st.raw.data(), tmsize_t(st.raw.size()))));
    // TIFFStripSize is the size of a full strip. For the 45-byte grey rows that is 315 bytes, and
    // the second resize trims the last strip to 6 * 45 = 270.
    st.decoded.resize(size_t(TIFFStripSize(t)));
    st.decoded.resize(size_t(TIFFReadEncodedStrip(t, s, st.decoded.data(), tmsize_t(st.decoded.size()))));
    out.push_back(std::move(st));
  }
  TIFFClose(t);
  return out;
}

// The unnamed second argument only lets the compiler deduce Fn from the reference function. What
// gets called is the entry found in the BNFile table.
template <typename Fn>
Fn FileCodecTiffSlot(int slot, Fn) {
  Fn fn = BNSlot<Fn>(BNFile, slot);
  EXPECT_NE(fn, nullptr) << slot;
  return fn;
}

// Zlib's uncompress needs the output size in advance. The decoded strip supplies it, because
// prediction changes byte values but not their number. The call overwrites len with the bytes
// produced, so the second check catches a stream that ends early.
FileCodecTiffBytes Inflate(const FileCodecTiffBytes& raw, size_t size) {
  FileCodecTiffBytes out(size);
  uLongf len = uLongf(size);
  EXPECT_EQ(uncompress(out.data(), &len, raw.data(), uLong(raw.size())), Z_OK);
  EXPECT_EQ(size_t(len), size);
  return out;
}

class KernelsFileTiffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tiffcp >/dev/null 2>&1") != 0) GTEST_SKIP() << "tiffcp is not installed";
    // The process id keeps test processes running side by side out of each other's directory.
    dir_ = fs::temp_directory_path() / ("kernels-tiff-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload reports failure without throwing. It also copes with the empty path
    // left when SetUp skipped the test, since TearDown still runs then.
    fs::remove_all(dir_, ec);
  }
  // The method string goes to tiffcp as it is and also becomes part of the output name, so "rgb"
  // with "zip:2" gives rgb-zip:2.tif. The suffix 2 selects horizontal and 3 floating-point
  // prediction.
  fs::path Recompress(const Image& img, const std::string& name, const std::string& method) {
    const fs::path in = dir_ / (name + ".tif"), out = dir_ / (name + "-" + method + ".tif");
    Write(in, img);
    const std::string cmd = "tiffcp -c " + method + " '" + in.string() + "' '" + out.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return out;
  }
  fs::path dir_;
};

// The first 20 columns are constant within a channel and give PackBits runs to repeat. The others
// step by 13 modulo 256 and give it literal bytes.
Image Gradient8(uint16_t channels) {
  Image img{45, 20, channels, 8, SAMPLEFORMAT_UINT, {}};
  for (uint32_t y = 0; y < img.height; ++y)
    for (uint32_t x = 0; x < img.width; ++x)
      for (uint16_t c = 0; c < channels; ++c)
        img.pixels.push_back(uint8_t(x < 20 ? 7 * c : (x * 13 + y * 5 + c * 40) & 0xFF));
  return img;
}

TEST_F(KernelsFileTiffTest, PackBitsStrips) {
  const auto strips = Strips(Recompress(Gradient8(1), "gray", "packbits"));
  ASSERT_EQ(strips.size(), 3u);
  for (const Strip& s : strips) {
    FileCodecTiffBytes out(s.decoded.size(), 0);
    ASSERT_EQ(FileCodecTiffSlot(kBNDecodePackBits, &RefBNDecodePackBits)(s.raw.data(), out.data(), int32_t(s.raw.size()),
                                                            int32_t(out.size())),
              1);
    EXPECT_EQ(out, s.decoded);
  }
}

TEST_F(KernelsFileTiffTest, DeflateWithHorizontalDifferencing) {
  const auto strips = Strips(Recompress(Gradient8(3), "rgb", "zip:2"));
  ASSERT_FALSE(strips.empty());
  for (const Strip& s : strips) {
    FileCodecTiffBytes buf = Inflate(s.raw, s.decoded.size());
    // Undoes the differences in place. The sums restart at each row and run per channel, so the
    // kernel needs the strip's own row count as well as 45 columns and 3 channels.
    FileCodecTiffSlot(kBNDecodeDelta, &RefBNDecodeDelta)(buf.data(), int32_t(s.rows), 45, 3);
    EXPECT_EQ(buf, s.decoded);
  }

  Image deep{33, 15, 2, 16, SAMPLEFORMAT_UINT, {}};
  for (uint32_t i = 0; i < deep.width * deep.height * 2; ++i) {
    // The values wrap at 16 bits, so the differences do too: sample 1 is 30977 and sample 3, the
    // next in its channel, is 92931 - 65536 = 27395. The decoder has to add modulo 65536 to get
    // back.
    const uint16_t v = uint16_t(i * 977u + (i % 7) * 30000u);
    deep.pixels.push_back(uint8_t(v));
    deep.pixels.push_back(uint8_t(v >> 8));
  }
  for (const Strip& s : Strips(Recompress(deep, "deep", "zip:2"))) {
    FileCodecTiffBytes buf = Inflate(s.raw, s.decoded.size());
    FileCodecTiffSlot(kBNDecodeDelta16, &RefBNDecodeDelta16)(reinterpret_cast<uint16_t*>(buf.data()), int32_t(s.rows), 33, 2);
    EXPECT_EQ(buf, s.decoded);
  }
}

TEST_F(KernelsFileTiffTest, DeflateWithFloatingPointDifferencing) {
  Image img{29, 16, 3, 32, SAMPLEFORMAT_IEEEFP, {}};
  for (uint32_t i = 0; i < img.width * img.height * 3; ++i) {
    // The sine term varies sign and exponent. At i = 0 it is 0, which leaves exactly 1e-30f, a
    // value with a very small exponent.
    const float v = std::sin(float(i) * 0.37f) * float(1 + i % 5) + (i % 11 == 0 ? 1e-30f : 0.0f);
    const auto* b = reinterpret_cast<const uint8_t*>(&v);
    img.pixels.insert(img.pixels.end(), b, b + 4);
  }
  const auto strips = Strips(Recompress(img, "float", "zip:3"));
  ASSERT_FALSE(strips.empty());
  // One row of 29 * 3 * 4 = 348 bytes. Floating-point prediction stores a row's bytes grouped by
  // significance, so putting them back in sample order needs a copy of the row.
  FileCodecTiffBytes scratch(29 * 3 * 4);
  for (const Strip& s : strips) {
    FileCodecTiffBytes buf = Inflate(s.raw, s.decoded.size());
    FileCodecTiffSlot(kBNDecodeFPDelta, &RefBNDecodeFPDelta)(buf.data(), int32_t(s.rows), 29, 3, 4, scratch.data());
    EXPECT_EQ(buf, s.decoded);
  }
}

}  // namespace
