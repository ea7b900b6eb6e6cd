//===- core/startup/tests/MixedFolderRoadTests.cpp - Every kind of picture ===//
//
// A folder of the kinds of file a photographer keeps beside JPEGs, each
// made here with its own library or tool: an 8-bit RGB and a 16-bit grey
// TIFF (libtiff), an RGB and a grey-and-alpha PNG (libpng), a DNG with its
// preview (libtiff), an MP4 (ffmpeg, when the machine has it) and a PDF,
// beside a JPEG. Each picture has two halves of different colours. The
// folder is opened through the node layer of a started core that finds
// its plug-ins where the build stages them; every child lists with stat's
// size and date and its kind, and every one gets a thumbnail whose two
// halves have the picture's colours. A second process on the same cache
// lists them again with every thumbnail from the store.
//
//===----------------------------------------------------------------------===//

#include <png.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/ZFileSpec.h"
#include "core/fs/FileSystemExtension.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/FileSystemCalls.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/services/CoreSettings.h"
#include "core/services/FormatLibraryCalls.h"
#include "core/services/KelvraController.h"
#include "core/startup/CoreStartup.h"
#include "core/startup/tests/RoadSupport.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/pdf/KobrelBinding.h"
#include "formats/handlers/tests/RawTestSupport.h"
#include "formats/pixels/Pixels.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CRect.h"
#include "platform/loop/PlatLoop.h"

namespace KelvraCore {
namespace mixed_road {
namespace {

namespace fs = std::filesystem;
using namespace road;
using Tarvo::CString;

struct Rgb {
  int r, g, b;
};

/// One file of the folder: its two halves' colours as a thumbnail shows
/// them (left and right, or top and bottom), whether it is a movie, and
/// whether the machine could make it.
struct Kind {
  std::string name;
  Rgb first, second;
  bool leftRight = true;
  bool movie = false;
};

constexpr int kWidth = 320, kHeight = 240;
const Rgb kRed = {200, 30, 30}, kBlue = {30, 60, 200};

bool WriteTiff(const std::string& path, bool grey16) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif)
    return false;
  const int samples = grey16 ? 1 : 3, bits = grey16 ? 16 : 8;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, grey16 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, grey16 ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_LZW);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
  std::vector<uint8_t> row(size_t(kWidth) * samples * bits / 8);
  bool ok = true;
  for (int y = 0; y < kHeight && ok; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool left = x < kWidth / 2;
      if (grey16) {
        const uint16_t v = left ? 0xE000 : 0x2000;
        std::memcpy(&row[size_t(x) * 2], &v, 2);
      } else {
        const Rgb c = left ? kRed : kBlue;
        row[size_t(x) * 3] = uint8_t(c.r);
        row[size_t(x) * 3 + 1] = uint8_t(c.g);
        row[size_t(x) * 3 + 2] = uint8_t(c.b);
      }
    }
    ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == 1;
  }
  TIFFClose(tif);
  return ok;
}

/// An RGB PNG (red above blue), or a grey-and-alpha one whose right half
/// is transparent.
bool WritePng(const std::string& path, bool greyAlpha) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = info != nullptr;
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, kWidth, kHeight, 8, greyAlpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(kWidth) * 3);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (greyAlpha) {
          row[size_t(x) * 2] = 40;
          row[size_t(x) * 2 + 1] = x < kWidth / 2 ? 255 : 0;
        } else {
          const Rgb c = y < kHeight / 2 ? kRed : kBlue;
          row[size_t(x) * 3] = png_byte(c.r);
          row[size_t(x) * 3 + 1] = png_byte(c.g);
          row[size_t(x) * 3 + 2] = png_byte(c.b);
        }
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  return std::fclose(file) == 0 && ok;
}

/// A one-page PDF, red on the left and blue on the right.
std::string Pdf() {
  const std::string content = "0.784 0.118 0.118 rg 0 0 160 120 re f 0.118 0.235 0.784 rg 160 0 160 120 re f";
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 320 240] /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
  };
  std::string out = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  return out + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
}

bool HasFfmpeg() { return Shell("command -v ffmpeg >/dev/null 2>&1") == 0; }

/// The folder's files and what their thumbnails show.
std::vector<Kind> Kinds() {
  const Rgb grey = {224, 224, 224}, dark = {32, 32, 32}, white = {255, 255, 255}, ink = {40, 40, 40};
  std::vector<Kind> kinds = {
      {"photo.tif", kRed, kBlue},        {"scan16.tif", grey, dark},
      {"chart.png", kRed, kBlue, false}, {"mask.png", ink, white},
      // The mosaic as the raw converter renders it (its colour matrix is
      // the identity), not the file's preview.
      {"shot.dng", {255, 20, 90}, {255, 20, 90}},
      {"page.pdf", kRed, kBlue},         {"photo.jpg", kRed, kBlue},
      {"clip.mp4", kRed, kBlue},
  };
  kinds.back().movie = true;
  return kinds;
}

/// Makes the folder (the MP4 only where ffmpeg is found).
void MakeFolder(const std::string& folder) {
  fs::create_directories(folder);
  EXPECT_TRUE(WriteTiff(folder + "/photo.tif", false));
  EXPECT_TRUE(WriteTiff(folder + "/scan16.tif", true));
  EXPECT_TRUE(WritePng(folder + "/chart.png", false));
  EXPECT_TRUE(WritePng(folder + "/mask.png", true));
  EXPECT_TRUE(raw_test::WriteDNG(folder + "/shot.dng", 320, 240, 320, 240));
  std::ofstream(folder + "/page.pdf", std::ios::binary) << Pdf();
  const std::string ppm = folder + "/photo.ppm";
  {
    std::ofstream out(ppm, std::ios::binary);
    out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const Rgb c = x < kWidth / 2 ? kRed : kBlue;
        out << char(c.r) << char(c.g) << char(c.b);
      }
  }
  EXPECT_EQ(Shell("cjpeg -quality 90 '" + ppm + "' > '" + folder + "/photo.jpg'"), 0) << "cjpeg is needed";
  if (HasFfmpeg()) {
    EXPECT_EQ(Shell("ffmpeg -v error -y -loop 1 -i '" + ppm + "' -t 1 -r 10 -pix_fmt yuv420p '" + folder +
                    "/clip.mp4' </dev/null"),
              0);
  }
  fs::remove(ppm);
}

std::map<std::string, KelvraNodeRef> ListChildren(const std::string& path) {
  const CString uri = MakeFileSystemUri(CString::FromUTF8(path));
  KelvraNodeRef folder;
  EXPECT_TRUE(WaitFor([&] { return bool(folder = KelvraNode::GetNode(uri)); }));
  std::map<std::string, KelvraNodeRef> byName;
  if (!folder)
    return byName;
  NodeList list;
  bool complete = false;
  folder->RequestInfoset(kChildrenInfoset, kPriorityHigh, kLevelUnlimited);
  EXPECT_TRUE(WaitFor([&] {
    if (folder->GetInfosetStatus(kChildrenInfoset) == kStatusBad)
      folder->RequestInfoset(kChildrenInfoset, kPriorityHigh, kLevelUnlimited);
    list.clear();
    folder->GetChildren(&list, &complete, CallbackRef(), kPriorityHigh, kLevelUnlimited);
    return complete;
  }));
  for (const auto& child : list)
    byName[child->GetName().UTF8String()] = child;
  return byName;
}

boost::shared_ptr<Velmira::Pixels> Thumbnail(const KelvraNodeRef& child) {
  auto infoset = boost::dynamic_pointer_cast<PixelsInfoset>(child->GetInfoset(kThumbnailInfoset));
  return infoset ? infoset->GetPixels() : boost::shared_ptr<Velmira::Pixels>();
}

/// The colour at a point of a thumbnail (a file-backed one decoded).
Rgb ColourAt(const boost::shared_ptr<Velmira::Pixels>& pixels, int32_t x, int32_t y) {
  boost::shared_ptr<Velmira::Pixels> held = pixels;
  if (!held->Base()) {
    int32_t error = 0;
    held = pixels->CreateInMemoryPixels(false, &error);
    if (!held)
      return {-1, -1, -1};
  }
  uint8_t argb[4] = {};
  held->GetUnmanagedPixels(reinterpret_cast<uint32_t*>(argb), 4, Tarvo::CRectL(x, y, x + 1, y + 1));
  return {argb[1], argb[2], argb[3]};
}

std::string Text(const Rgb& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

bool Near(const Rgb& a, const Rgb& b) {
  constexpr int kTolerance = 24; // JPEG thumbnails, colour conversion
  return std::abs(a.r - b.r) <= kTolerance && std::abs(a.g - b.g) <= kTolerance &&
         std::abs(a.b - b.b) <= kTolerance;
}

void ExpectKindSizeAndDate(const std::string& folder, const std::string& name, const KelvraNodeRef& child,
                           const Kind& kind) {
  struct stat st {};
  ASSERT_EQ(::stat((folder + "/" + name).c_str(), &st), 0) << name;
  EXPECT_FALSE(child->IsContainer()) << name;
  EXPECT_EQ(child->GetSize(CallbackRef()), uint64_t(st.st_size)) << name;
  XMP_DateTime date;
  ASSERT_TRUE(child->GetModificationDate(&date, CallbackRef())) << name;
  struct tm local {};
  ::localtime_r(&st.st_mtime, &local);
  EXPECT_EQ(date.year, local.tm_year + 1900) << name;
  EXPECT_EQ(date.day, local.tm_mday) << name;
  EXPECT_EQ(date.minute, local.tm_min) << name;
  EXPECT_EQ(date.second, local.tm_sec) << name;
  const ZFileSpec spec = child->GetFileSpec();
  const uint32_t movieType =
      DynamicMediaTypeOfFile(spec, Velmira::FileFormatManager::GetBestFormatForFile(spec, false, false, nullptr),
                             nullptr);
  EXPECT_EQ(movieType == 2, kind.movie) << name << " media type " << movieType;
}

/// Every kind listed with stat's answers and its thumbnail; in a process
/// that lists from the store (fromStore), the thumbnails are the cached
/// files loaded into memory as a view has them loaded.
void ListAndExpect(const std::string& folder, const std::vector<Kind>& kinds, bool fromStore) {
  std::map<std::string, KelvraNodeRef> children = ListChildren(folder);
  ASSERT_EQ(children.size(), kinds.size());
  for (const Kind& kind : kinds) {
    ASSERT_TRUE(children.count(kind.name)) << kind.name;
    children.at(kind.name)->RequestInfoset(kThumbnailInfoset, kPriorityNormal, kLevelUnlimited);
  }
  for (const Kind& kind : kinds) {
    const KelvraNodeRef& child = children.at(kind.name);
    ExpectKindSizeAndDate(folder, kind.name, child, kind);
    boost::shared_ptr<Velmira::Pixels> pixels;
    bool loading = false;
    const bool settled = WaitFor([&] {
      if (child->GetInfosetStatus(kThumbnailInfoset) != kStatusGood)
        return false;
      if (fromStore && !loading) {
        child->GetCacheElement()->LoadPixelsToMemory(kThumbnailInfoset, kPriorityNormal);
        loading = true;
      }
      return bool(pixels = Thumbnail(child));
    });
    EXPECT_TRUE(settled) << kind.name << " status " << child->GetInfosetStatus(kThumbnailInfoset)
                         << (child->GetInfosetStatus(kThumbnailInfoset) == kStatusGood ? ", no pixels" : "");
    if (!settled)
      continue;
    if (fromStore) {
      EXPECT_FALSE(pixels->Base()) << kind.name << ": made again, not read from the store";
    }
    const int32_t w = int32_t(pixels->width), h = int32_t(pixels->height);
    EXPECT_EQ(std::max(w, h), 256) << kind.name << " " << w << " x " << h;
    EXPECT_EQ(w * 3, h * 4) << kind.name << " " << w << " x " << h;
    const Rgb first = kind.leftRight ? ColourAt(pixels, w / 4, h / 2) : ColourAt(pixels, w / 2, h / 4);
    const Rgb second = kind.leftRight ? ColourAt(pixels, w * 3 / 4, h / 2) : ColourAt(pixels, w / 2, h * 3 / 4);
    EXPECT_TRUE(Near(first, kind.first)) << kind.name << " " << Text(first) << " for " << Text(kind.first);
    EXPECT_TRUE(Near(second, kind.second)) << kind.name << " " << Text(second) << " for " << Text(kind.second);
  }
}

/// The listing process's folder and cache, and where its plug-ins lie.
bool RoadEnvironment(std::string& folder, std::string& root) {
  const char* rootVar = std::getenv("KELVRA_MIXED_ROOT");
  if (!rootVar)
    return false;
  root = rootVar;
  folder = root + "/Mixed";
  ::setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
  SetApplicationFolder(root + "/bin");
  SetApplicationMessageCallback(ReceiveMessage);
  Velmira::SetKobrelLibraryPath(KOBREL_TEST_LIBRARY);
  MakeProcess();
  return true;
}

TEST(MixedFolderRoad, EveryKindListsWithItsThumbnailAndReopensFromTheStore) {
  char base[] = "/tmp/kelvra-mixed-XXXXXX";
  ASSERT_TRUE(::mkdtemp(base));
  const std::string root = base;
  // The program's layout: a bin folder beside lib/kelvra/plugins, which is
  // the build's staged plug-ins.
  fs::create_directories(root + "/bin");
  fs::create_directories(root + "/lib/kelvra");
  fs::create_directory_symlink(KELVRA_STAGED_PLUGINS, root + "/lib/kelvra/plugins");
  MakeFolder(root + "/Mixed");
  if (HasFailure())
    return;
  if (!HasFfmpeg())
    std::printf("ffmpeg is missing: no MP4 in the folder\n");
  auto run = [&](const std::string& test) {
    return Shell("KELVRA_MIXED_ROOT='" + root + "' '" + Self() + "' --gtest_filter=MixedFolderRoad." + test);
  };
  EXPECT_EQ(run("FirstProcess"), 0);
  EXPECT_EQ(run("SecondProcess"), 0);
  if (!std::getenv("KELVRA_ROAD_KEEP"))
    fs::remove_all(root);
}

std::vector<Kind> KindsIn(const std::string& folder) {
  std::vector<Kind> present;
  for (const Kind& kind : Kinds())
    if (fs::exists(folder + "/" + kind.name))
      present.push_back(kind);
  return present;
}

// Run by the test above in a process of its own: the empty cache filled.
TEST(MixedFolderRoad, FirstProcess) {
  std::string folder, root;
  if (!RoadEnvironment(folder, root))
    GTEST_SKIP() << "started by EveryKindListsWithItsThumbnailAndReopensFromTheStore";
  ASSERT_TRUE(StartCore());
  ListAndExpect(folder, KindsIn(folder), false);
  ASSERT_TRUE(WaitFor([] { return PendingStoreUpdates() == 0; }));
  FlushStoreUpdates();
  StopCore();
  EndProcess();
}

// Run by the test above in a process of its own: the same cache again.
TEST(MixedFolderRoad, SecondProcess) {
  std::string folder, root;
  if (!RoadEnvironment(folder, root))
    GTEST_SKIP() << "started by EveryKindListsWithItsThumbnailAndReopensFromTheStore";
  ASSERT_TRUE(StartCore());
  ListAndExpect(folder, KindsIn(folder), true);
  StopCore();
  EndProcess();
}

} // namespace
} // namespace mixed_road
} // namespace KelvraCore
