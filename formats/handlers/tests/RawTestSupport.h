//===- formats/handlers/tests/RawTestSupport.h - Small raw files for tests ===//
//
// Writes minimal DNG files with libtiff: a 16-bit RGGB mosaic in the first
// directory and, when asked, a JPEG preview in a sub-directory. Enough for
// LibRaw to open, identify, decode at half size and hand back the preview.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_TESTS_RAWTESTSUPPORT_H
#define FORMATS_HANDLERS_TESTS_RAWTESTSUPPORT_H

#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/pixels/Pixels.h"
#include "framework/files/CContainer.h"

namespace raw_test {

/// A baseline JPEG of width × height in one colour.
inline std::string SolidJPEG(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b) {
  Velmira::PixelsPtr pixels = Velmira::Pixels::Make(width, height, false, Velmira::kRGB,
                                                    Velmira::Pixels::kChunky, false, 4, true);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = pixels->Base() + y * pixels->rowBytes + x * 4;
      p[0] = 0xFF;
      p[1] = r;
      p[2] = g;
      p[3] = b;
    }
  Tarvo::CMemoryContainer container(4096);
  if (!pixels->ToJPEGStream(&container, 10, false))
    return std::string();
  return std::string(static_cast<const char*>(container.Block().Data()), container.GetLength());
}

/// A DNG of a width × height mosaic (even sizes); with a preview of
/// previewWidth × previewHeight pixels (red) unless previewWidth is 0.
inline bool WriteDNG(const std::string& path, uint32_t width, uint32_t height,
                     uint32_t previewWidth, uint32_t previewHeight, uint16_t orientation = 1) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif)
    return false;
  const bool preview = previewWidth > 0;
  TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, 32803); // colour filter array
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
  TIFFSetField(tif, TIFFTAG_MAKE, "Tovik");
  TIFFSetField(tif, TIFFTAG_MODEL, "Testcam 1");
  const uint16_t repeat[2] = {2, 2};
  TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, repeat);
  const uint8_t pattern[4] = {0, 1, 1, 2};
  TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, pattern);
  const uint8_t version[4] = {1, 4, 0, 0};
  TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
  TIFFSetField(tif, TIFFTAG_DNGBACKWARDVERSION, version);
  TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Tovik Testcam 1");
  const float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, matrix);
  TIFFSetField(tif, TIFFTAG_CALIBRATIONILLUMINANT1, 21);
  const float neutral[3] = {1, 1, 1};
  TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
  const uint32_t white = 4095;
  TIFFSetField(tif, TIFFTAG_WHITELEVEL, 1, &white);
  if (preview) {
    toff_t offsets[1] = {0};
    TIFFSetField(tif, TIFFTAG_SUBIFD, 1, offsets);
  }
  std::vector<uint16_t> mosaic(std::size_t(width) * height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      mosaic[std::size_t(y) * width + x] = uint16_t(((x + y) & 1) ? 1500 : (y & 1 ? 600 : 3000));
  bool ok = TIFFWriteEncodedStrip(tif, 0, mosaic.data(), tmsize_t(mosaic.size() * 2)) >= 0 &&
            TIFFWriteDirectory(tif);
  if (ok && preview) {
    const std::string jpeg = SolidJPEG(previewWidth, previewHeight, 220, 20, 20);
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, previewWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, previewHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, 7);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, previewHeight);
    ok = !jpeg.empty() &&
         TIFFWriteRawStrip(tif, 0, const_cast<char*>(jpeg.data()), tmsize_t(jpeg.size())) >= 0 &&
         TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
  return ok;
}

} // namespace raw_test

#endif
