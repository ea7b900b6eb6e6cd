//===- formats/handlers/tests/RawTestSupport.h - Small raw files for tests ===//
//
// Writes minimal raws: DNG files with libtiff (a 16-bit RGGB mosaic in the first
// directory and, when asked, a JPEG preview in a sub-directory. Enough for
// LibRaw to open, identify, decode at half size and hand back the preview.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_TESTS_RAWTESTSUPPORT_H
#define FORMATS_HANDLERS_TESTS_RAWTESTSUPPORT_H

#include <tiffio.h>

#include <cstdint>
#include <cstdio>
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

namespace detail {
inline void Put16(std::string& b, uint32_t v, bool big) {
  b += big ? char(v >> 8) : char(v);
  b += big ? char(v) : char(v >> 8);
}
inline void Put32(std::string& b, uint32_t v, bool big) {
  Put16(b, big ? v >> 16 : v & 0xFFFF, big);
  Put16(b, big ? v & 0xFFFF : v >> 16, big);
}
inline bool WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}
} // namespace detail

/// A Canon CRW (a CIFF heap): make and model, a 64 × 48 sensor of zeros,
/// and the camera's JPEG.
inline bool WriteCRW(const std::string& path, const std::string& jpeg) {
  using detail::Put16, detail::Put32;
  std::string heap, table;
  int records = 0;
  auto add = [&](uint16_t tag, const std::string& data) {
    Put16(table, tag, false), Put32(table, uint32_t(data.size()), false), Put32(table, uint32_t(heap.size()), false);
    ++records;
    heap += data;
    if (heap.size() & 1)
      heap += '\0';
  };
  add(0x2007, jpeg);
  add(0x080A, std::string("Canon\0Canon PowerShot G2\0\0\0\0\0\0\0", 32));
  std::string sensor;
  for (uint32_t v : {0u, 64u, 48u, 0u, 0u, 0u, 0u, 0u})
    Put16(sensor, v, false);
  add(0x1031, sensor);
  heap += std::string(64 * 48 * 10 / 8 + 514, '\0');
  const uint32_t tableAt = uint32_t(heap.size());
  Put16(heap, uint32_t(records), false);
  heap += table;
  Put32(heap, tableAt, false);
  std::string file("II", 2);
  Put32(file, 26, false);
  file += "HEAPCCDR";
  Put32(file, 0x00010002, false);
  file += std::string(8, '\0');
  return detail::WriteBytes(path, file + heap);
}

/// A Fujifilm RAF: its header, the camera's JPEG (given an EXIF segment
/// naming the maker, which is where a reader finds it), the sensor's size
/// record and 64 × 48 zeros.
inline bool WriteRAF(const std::string& path, const std::string& jpeg) {
  using detail::Put16, detail::Put32;
  std::string tiff("MM\0\x2A", 4);
  Put32(tiff, 8, true);
  Put16(tiff, 1, true);
  Put16(tiff, 0x010F, true), Put16(tiff, 2, true), Put32(tiff, 9, true), Put32(tiff, 26, true);
  Put32(tiff, 0, true);
  tiff += std::string("FUJIFILM\0", 9);
  std::string exif = std::string("Exif\0\0", 6) + tiff;
  std::string camera = std::string("\xFF\xD8\xFF\xE1", 4);
  Put16(camera, uint32_t(exif.size() + 2), true);
  camera += exif + jpeg.substr(2);
  std::string file = "FUJIFILMCCD-RAW 0201FF383501";
  file += std::string("X-T1", 4) + std::string(28, '\0');
  file.resize(84, '\0');
  std::string sizes;
  Put32(sizes, 2, true);
  for (uint16_t tag : {0x100, 0x121})
    Put16(sizes, tag, true), Put16(sizes, 4, true), Put16(sizes, 48, true), Put16(sizes, 64, true);
  const uint32_t sizesAt = 160 + uint32_t(camera.size()), rawAt = sizesAt + uint32_t(sizes.size());
  Put32(file, 160, true), Put32(file, uint32_t(camera.size()), true);
  Put32(file, sizesAt, true), Put32(file, uint32_t(sizes.size()), true);
  Put32(file, rawAt, true), Put32(file, 64 * 48 * 2, true);
  file.resize(160, '\0');
  return detail::WriteBytes(path, file + camera + sizes + std::string(64 * 48 * 2, '\0'));
}

} // namespace raw_test

#endif
