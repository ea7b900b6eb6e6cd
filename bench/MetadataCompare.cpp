// MetadataCompare.cpp - the format layer's JPEG facts and XMP beside exiv2's readMetadata.
//
// Once per build tree, 1,000 JPEGs are written to bench/xmp-files: a
// 640 x 480 baseline frame from our encoder behind an EXIF segment (IFD 0
// with orientation, size and resolution, an EXIF directory with pixel
// dimensions and colour space), an ICC profile segment (sRGB) and an XMP
// packet of 1 to 60 KB (a title and a description of varying length),
// written through our XMP file layer. One iteration reads every file: ours
// takes the header facts (size, colour space, profile name, orientation)
// from the JPEG handler and the XMP packet through the XMP extraction;
// exiv2 opens the image, reads its metadata and takes the orientation, the
// size, the colour space and the XMP packet. The first pass checks that
// both read the same title and size.
#include "CompareMain.h"

#include <exiv2/exiv2.hpp>
#include <lcms2.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/ZFileSpec.h"
#include "formats/handlers/FBJPEGFormat.h"
#include "formats/handlers/XMPExtraction.h"
#include "formats/pixels/Pixels.h"
#include "framework/files/CContainer.h"
#include "platform/xmp/TXMPFiles.h"

namespace {

constexpr int kFiles = 1000;

std::string Folder() { return std::string(KELVRA_BENCH_DIR) + "/xmp-files"; }
std::string Path(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "/%04d.jpg", n);
  return Folder() + name;
}

void Put16(std::string& s, uint32_t v) {
  s.push_back(char(v >> 8));
  s.push_back(char(v));
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v >> 16);
  Put16(s, v & 0xFFFF);
}

/// A big-endian TIFF directory entry with an inline value.
void Entry(std::string& s, uint16_t tag, uint16_t type, uint32_t value) {
  Put16(s, tag);
  Put16(s, type);
  Put32(s, 1);
  if (type == 3) {
    Put16(s, value);
    Put16(s, 0);
  } else {
    Put32(s, value);
  }
}

std::string ExifSegment(int orientation) {
  std::string tiff = "MM";
  Put16(tiff, 42);
  Put32(tiff, 8);
  // IFD 0: 4 entries, then the EXIF directory.
  Put16(tiff, 4);
  Entry(tiff, 0x0100, 4, 640);
  Entry(tiff, 0x0101, 4, 480);
  Entry(tiff, 0x0112, 3, uint32_t(orientation));
  Entry(tiff, 0x8769, 4, 8 + 2 + 4 * 12 + 4);
  Put32(tiff, 0);
  Put16(tiff, 3);
  Entry(tiff, 0xA001, 3, 1);
  Entry(tiff, 0xA002, 4, 640);
  Entry(tiff, 0xA003, 4, 480);
  Put32(tiff, 0);
  std::string segment("\xFF\xE1", 2);
  Put16(segment, uint32_t(2 + 6 + tiff.size()));
  return segment + std::string("Exif\0\0", 6) + tiff;
}

std::string ICCSegment() {
  cmsHPROFILE p = cmsCreate_sRGBProfile();
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(p, nullptr, &size);
  std::string icc(size, '\0');
  cmsSaveProfileToMem(p, icc.data(), &size);
  cmsCloseProfile(p);
  std::string segment("\xFF\xE2", 2);
  Put16(segment, uint32_t(2 + 14 + icc.size()));
  return segment + std::string("ICC_PROFILE\0\x01\x01", 14) + icc;
}

std::string Frame() {
  Velmira::PixelsPtr pixels = Velmira::Pixels::Make(640, 480, false, Velmira::kRGB,
                                                    Velmira::Pixels::kChunky, false, 4, true);
  for (uint32_t i = 0; i < 640 * 480; ++i) {
    uint8_t* p = pixels->Base() + i * 4;
    p[0] = 0xFF;
    p[1] = uint8_t(i);
    p[2] = uint8_t(i >> 8);
    p[3] = uint8_t(i >> 3);
  }
  Tarvo::CMemoryContainer container(4096);
  if (!pixels->ToJPEGStream(&container, 8, false))
    std::abort();
  return std::string(static_cast<const char*>(container.Block().Data()), container.GetLength());
}

void MakeFiles() {
  static bool made = false;
  if (made)
    return;
  made = true;
  struct stat st;
  if (stat((Folder() + "/done").c_str(), &st) == 0)
    return;
  if (std::system(("mkdir -p '" + Folder() + "'").c_str()) != 0)
    std::abort();
  TXMPFiles<std::string>::Initialize();
  const std::string frame = Frame();
  const std::string icc = ICCSegment();
  for (int n = 0; n < kFiles; ++n) {
    const std::string file = frame.substr(0, 2) + ExifSegment(1 + n % 8) + icc + frame.substr(2);
    std::ofstream(Path(n), std::ios::binary).write(file.data(), std::streamsize(file.size()));
    TXMPMeta<std::string> meta;
    meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default",
                          ("Picture " + std::to_string(n)).c_str());
    const size_t length = 1000 + size_t(n) * 59000 / kFiles;
    meta.SetLocalizedText(kXMP_NS_DC, "description", "", "x-default",
                          std::string(length, 'd').c_str());
    TXMPFiles<std::string> files;
    if (!files.OpenFile(Path(n).c_str(), kXMPFilesUnknownFormat,
                        kXMPFilesOpenForUpdate | kXMPFilesOpenUseHandler))
      std::abort();
    files.PutXMP(meta);
    files.CloseFile();
  }
  std::ofstream(Folder() + "/done") << "1\n";
}

std::vector<std::string> Paths() {
  MakeFiles();
  std::vector<std::string> paths;
  for (int n = 0; n < kFiles; ++n)
    paths.push_back(Path(n));
  return paths;
}

struct Facts {
  unsigned long width = 0;
  std::string title;
};

Facts OursOne(const std::string& path) {
  ZFileSpec spec(Tarvo::CString::FromUTF8(path));
  unsigned long width = 0, height = 0;
  Tarvo::CString profile;
  Velmira::ColorSpace mode;
  long bits = 0, resolution = 0;
  Velmira::FBFileFormatPtr jpeg = Velmira::FBJPEGFormat::Instance();
  jpeg->GetExtraImageInfo(spec, width, height, profile, mode, bits, resolution);
  TXMPMeta<std::string> xmp;
  Velmira::ExtractXMPFromFile(jpeg.get(), spec, xmp, true);
  Facts f;
  f.width = width;
  xmp.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", nullptr, &f.title);
  return f;
}

Facts ReferenceOne(const std::string& path) {
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
  image->readMetadata();
  Facts f;
  Exiv2::ExifData& exif = image->exifData();
  auto width = exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension"));
  if (width != exif.end())
    f.width = width->toLong();
  auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
  auto space = exif.findKey(Exiv2::ExifKey("Exif.Photo.ColorSpace"));
  benchmark::DoNotOptimize(orientation != exif.end() ? orientation->toLong() : 0);
  benchmark::DoNotOptimize(space != exif.end() ? space->toLong() : 0);
  benchmark::DoNotOptimize(image->iccProfileDefined());
  Exiv2::XmpData& xmp = image->xmpData();
  auto title = xmp.findKey(Exiv2::XmpKey("Xmp.dc.title"));
  if (title != xmp.end())
    f.title = title->toString(0);
  benchmark::DoNotOptimize(image->xmpPacket().size());
  return f;
}

void Check() {
  static bool checked = false;
  if (checked)
    return;
  checked = true;
  for (const std::string& path : Paths()) {
    const Facts a = OursOne(path), b = ReferenceOne(path);
    std::string bTitle = b.title;
    const std::string prefix = "lang=\"x-default\" ";
    if (bTitle.compare(0, prefix.size(), prefix) == 0)
      bTitle = bTitle.substr(prefix.size());
    if (a.width != b.width || a.title != bTitle) {
      std::fprintf(stderr, "values differ for %s: %lu/%lu '%s'/'%s'\n", path.c_str(), a.width,
                   b.width, a.title.c_str(), bTitle.c_str());
      std::abort();
    }
  }
}

void Ours(benchmark::State& state) {
  Check();
  const std::vector<std::string> paths = Paths();
  size_t n = 0;
  for (auto _ : state)
    for (const std::string& path : paths)
      n += OursOne(path).width;
  benchmark::DoNotOptimize(n);
  state.SetItemsProcessed(int64_t(state.iterations()) * kFiles);
}

void Reference(benchmark::State& state) {
  Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  Check();
  const std::vector<std::string> paths = Paths();
  size_t n = 0;
  for (auto _ : state)
    for (const std::string& path : paths)
      n += ReferenceOne(path).width;
  benchmark::DoNotOptimize(n);
  state.SetItemsProcessed(int64_t(state.iterations()) * kFiles);
}

} // namespace

KELVRA_BENCH_PAIR(Ours, Reference, "JpegFactsAndXMP");
