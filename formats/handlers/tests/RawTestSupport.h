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

#include <algorithm>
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


/// A raw as a camera lays it out, whole or with its sensor data cut short
/// (the file ends inside it, or, in a CRW, its record holds less than its
/// size needs): what a reader finds when a card was pulled too early.
namespace camera {

/// One TIFF directory entry: tag, type (1 byte, 2 ASCII, 3 short, 4 long),
/// count and the value's bytes (little-endian).
struct Entry {
  uint16_t tag, type;
  uint32_t count;
  std::string value;
};
inline std::string Shorts(std::initializer_list<uint32_t> v) {
  std::string b;
  for (uint32_t x : v)
    detail::Put16(b, x, false);
  return b;
}
inline std::string Longs(std::initializer_list<uint32_t> v) {
  std::string b;
  for (uint32_t x : v)
    detail::Put32(b, x, false);
  return b;
}
/// A directory at AT: its entries, the next directory's offset, then the
/// values longer than four bytes.
inline std::string Directory(std::vector<Entry> entries, uint32_t at, uint32_t next = 0) {
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
  std::string out, extra;
  detail::Put16(out, uint32_t(entries.size()), false);
  const uint32_t base = at + 2 + 12 * uint32_t(entries.size()) + 4;
  for (const Entry& e : entries) {
    detail::Put16(out, e.tag, false), detail::Put16(out, e.type, false), detail::Put32(out, e.count, false);
    if (e.value.size() <= 4) {
      out += e.value + std::string(4 - e.value.size(), '\0');
    } else {
      detail::Put32(out, base + uint32_t(extra.size()), false);
      extra += e.value;
      if (extra.size() & 1)
        extra += '\0';
    }
  }
  detail::Put32(out, next, false);
  return out + extra;
}

/// A DNG as a DNG writer makes one: the first directory a 160 x 120 RGB
/// thumbnail of (r, g, b), its SubIFDs the CFA sensor data (16-bit,
/// width x height) and the JPEG preview; directories first, then the
/// thumbnail, the preview and last the sensor data, of which only
/// keptSensorBytes are written when given.
inline std::string DNG(const std::string& preview, uint8_t r, uint8_t g, uint8_t b, uint32_t width = 1600,
                       uint32_t height = 1200, std::size_t keptSensorBytes = std::string::npos) {
  const uint32_t tw = 160, th = 120;
  std::string thumb;
  for (uint32_t i = 0; i < tw * th; ++i)
    thumb += char(r), thumb += char(g), thumb += char(b);
  const std::string sensor(std::size_t(width) * height * 2, '\0');
  std::string d0, dr, dp;
  uint32_t rawAt = 0, previewAt = 0, thumbAt = 0, subRaw = 0, subPreview = 0;
  for (int pass = 0; pass < 2; ++pass) {
    d0 = Directory({{254, 4, 1, Longs({1})}, {256, 4, 1, Longs({tw})}, {257, 4, 1, Longs({th})},
                    {258, 3, 3, Shorts({8, 8, 8})}, {259, 3, 1, Shorts({1})}, {262, 3, 1, Shorts({2})},
                    {271, 2, 6, std::string("Tovik", 6)}, {272, 2, 10, std::string("Phone One", 10)},
                    {273, 4, 1, Longs({thumbAt})}, {274, 3, 1, Shorts({1})}, {277, 3, 1, Shorts({3})},
                    {278, 4, 1, Longs({th})}, {279, 4, 1, Longs({uint32_t(thumb.size())})},
                    {284, 3, 1, Shorts({1})}, {330, 4, 2, Longs({subRaw, subPreview})},
                    {50706, 1, 4, std::string("\x01\x04\x00\x00", 4)},
                    {50708, 2, 16, std::string("Tovik Phone One", 16)}},
                   8);
    subRaw = 8 + uint32_t(d0.size());
    dr = Directory({{254, 4, 1, Longs({0})}, {256, 4, 1, Longs({width})}, {257, 4, 1, Longs({height})},
                    {258, 3, 1, Shorts({16})}, {259, 3, 1, Shorts({1})}, {262, 3, 1, Shorts({32803})},
                    {273, 4, 1, Longs({rawAt})}, {277, 3, 1, Shorts({1})}, {278, 4, 1, Longs({height})},
                    {279, 4, 1, Longs({uint32_t(sensor.size())})}, {33421, 3, 2, Shorts({2, 2})},
                    {33422, 1, 4, std::string("\x00\x01\x01\x02", 4)}},
                   subRaw);
    subPreview = subRaw + uint32_t(dr.size());
    dp = Directory({{254, 4, 1, Longs({1})}, {259, 3, 1, Shorts({7})}, {262, 3, 1, Shorts({6})},
                    {273, 4, 1, Longs({previewAt})}, {277, 3, 1, Shorts({3})},
                    {279, 4, 1, Longs({uint32_t(preview.size())})}},
                   subPreview);
    thumbAt = subPreview + uint32_t(dp.size());
    previewAt = thumbAt + uint32_t(thumb.size());
    rawAt = previewAt + uint32_t(preview.size());
  }
  std::string file("II*\0", 4);
  detail::Put32(file, 8, false);
  return file + d0 + dr + dp + thumb + preview + sensor.substr(0, std::min(keptSensorBytes, sensor.size()));
}

/// A CR2-like TIFF raw: its first directory the camera's full JPEG (one
/// strip of compression 6), the next its small thumbnail (by
/// JPEGInterchangeFormat), the last the sensor data as lossless JPEG (a
/// frame header of kind 3, which no picture decoder reads), larger than
/// both; the sensor data last, keptSensorBytes of it when given.
inline std::string CR2(const std::string& large, const std::string& small,
                       std::size_t keptSensorBytes = std::string::npos) {
  std::string sensor("\xFF\xD8\xFF\xC3\x00\x0B\x0E\x00\x30\x00\x40\x01\x01\x11\x00", 15);
  sensor += std::string(large.size() * 2, '\x55');
  std::string d0, d1, d2;
  uint32_t largeAt = 0, smallAt = 0, sensorAt = 0, at1 = 0, at2 = 0;
  for (int pass = 0; pass < 2; ++pass) {
    d0 = Directory({{256, 3, 1, Shorts({1200})}, {257, 3, 1, Shorts({800})}, {259, 3, 1, Shorts({6})},
                    {271, 2, 6, std::string("Canon", 6)}, {272, 2, 10, std::string("EOS Road\0", 10)},
                    {273, 4, 1, Longs({largeAt})}, {279, 4, 1, Longs({uint32_t(large.size())})}},
                   8, at1);
    at1 = 8 + uint32_t(d0.size());
    d1 = Directory({{259, 3, 1, Shorts({6})}, {513, 4, 1, Longs({smallAt})},
                    {514, 4, 1, Longs({uint32_t(small.size())})}},
                   at1, at2);
    at2 = at1 + uint32_t(d1.size());
    d2 = Directory({{259, 3, 1, Shorts({6})}, {273, 4, 1, Longs({sensorAt})},
                    {279, 4, 1, Longs({uint32_t(sensor.size())})}},
                   at2);
    largeAt = at2 + uint32_t(d2.size());
    smallAt = largeAt + uint32_t(large.size());
    sensorAt = smallAt + uint32_t(small.size());
  }
  std::string file("II*\0", 4);
  detail::Put32(file, 8, false);
  return file + d0 + d1 + d2 + large + small + sensor.substr(0, std::min(keptSensorBytes, sensor.size()));
}

/// A CIFF heap: its records' data, then the table of (tag, size, offset)
/// and the table's offset.
inline std::string Heap(const std::vector<std::pair<uint16_t, std::string>>& records) {
  std::string data, table;
  for (const auto& [tag, bytes] : records) {
    detail::Put16(table, tag, false), detail::Put32(table, uint32_t(bytes.size()), false);
    detail::Put32(table, uint32_t(data.size()), false);
    data += bytes;
    if (data.size() & 1)
      data += '\0';
  }
  const uint32_t at = uint32_t(data.size());
  detail::Put16(data, uint32_t(records.size()), false);
  data += table;
  detail::Put32(data, at, false);
  return data;
}

/// A CRW as a PowerShot writes it: the compressed sensor data first (its
/// record of sensorBytes random bytes, short of what width x height
/// needs when fewer are given), the 160 x 120 JPEG thumbnail record
/// (ThumbnailImage), and the camera's properties in sub-heaps (make and
/// model, image and sensor sizes); no JpgFromRaw.
inline std::string CRW(const std::string& thumbnail, uint32_t width = 1600, uint32_t height = 1200,
                       std::size_t sensorBytes = std::string::npos) {
  const std::size_t needed = 514 + std::size_t(width) * height * 10 / 8;
  std::string sensor(std::min(sensorBytes, needed), '\0');
  uint32_t seed = 7;
  for (char& c : sensor)
    c = char((seed = seed * 1103515245u + 12345u) >> 24);
  std::string sensorInfo = Shorts({0, width, height, 0, 0, width - 1, height - 1, 0});
  std::string imageInfo = Longs({width, height, 0x3F800000, 0});
  const std::string exif = Heap({{0x080A, std::string("Canon\0Canon PowerShot G2\0\0\0\0\0\0\0", 32)},
                                 {0x1810, imageInfo}});
  const std::string props = Heap({{0x300B, exif}, {0x1031, sensorInfo}});
  const std::string root = Heap({{0x2005, sensor}, {0x2008, thumbnail}, {0x300A, props}});
  std::string file("II", 2);
  detail::Put32(file, 26, false);
  file += "HEAPCCDR";
  detail::Put32(file, 0x00010002, false);
  file += std::string(8, '\0');
  return file + root;
}

} // namespace camera

} // namespace raw_test

#endif
