//===- core/startup/tests/ReplacedFileRoadTests.cpp - Files changed between runs ===//
//
// A file changed while the program was not running, in ways that keep its
// size and its modification time to the second: replaced under a new inode
// with its time copied to the nanosecond (cp other x.new; touch -r x
// x.new; mv x.new x), and rewritten in place with a time in the same
// second. A first process lists a folder of such pictures and stores
// their thumbnails; the files are changed; a second process on the same
// cache makes the changed ones' thumbnails again, with the new pictures'
// colours, and reads the untouched one's from the store.
//
//===----------------------------------------------------------------------===//

#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/extensions/fs/FileSystemExtension.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/cache/CacheElement.h"
#include "core/nodes/cache/InfosetKinds.h"
#include "core/nodes/cache/KelvraNode.h"
#include "core/services/CoreSettings.h"
#include "core/startup/CoreStartup.h"
#include "core/startup/tests/RoadSupport.h"
#include "formats/pixels/Pixels.h"
#include "framework/drawing/CRect.h"

namespace KelvraCore {
namespace replaced_road {
namespace {

namespace fs = std::filesystem;
using namespace road;
using Tarvo::CString;

constexpr int kWidth = 320, kHeight = 240;

struct Rgb {
  int r, g, b;
};
const Rgb kRed = {200, 30, 30}, kBlue = {30, 60, 200};

/// An uncompressed RGB TIFF, left half one colour, right half the other:
/// every such picture has the same size in bytes.
bool WriteTiff(const std::string& path, Rgb left, Rgb right) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif)
    return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
  std::vector<uint8_t> row(size_t(kWidth) * 3);
  bool ok = true;
  for (int x = 0; x < kWidth; ++x) {
    const Rgb c = x < kWidth / 2 ? left : right;
    row[size_t(x) * 3] = uint8_t(c.r);
    row[size_t(x) * 3 + 1] = uint8_t(c.g);
    row[size_t(x) * 3 + 2] = uint8_t(c.b);
  }
  for (int y = 0; y < kHeight && ok; ++y)
    ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == 1;
  TIFFClose(tif);
  return ok;
}

struct Case {
  std::string name;
  bool changed; // what the second process must find
};

const std::vector<Case> kCases = {
    {"replaced.tif", true},  // a new inode, the time copied to the nanosecond
    {"rewritten.tif", true}, // the same inode, another nanosecond of the same second
    {"kept.tif", false},
};

std::map<std::string, KelvraNodeRef> ListChildren(const std::string& path) {
  KelvraNodeRef folder;
  EXPECT_TRUE(WaitFor([&] { return bool(folder = KelvraNode::GetNode(MakeFileSystemUri(CString::FromUTF8(path)))); }));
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

bool Near(const Rgb& a, const Rgb& b) {
  return std::abs(a.r - b.r) <= 24 && std::abs(a.g - b.g) <= 24 && std::abs(a.b - b.b) <= 24;
}

/// Every case's thumbnail, with its left half's colour (the new picture's
/// is the old one's mirrored); in the second process the untouched one's
/// is read from the store (pixels of a cached file, loaded on request).
void ListAndExpect(const std::string& folder, bool second) {
  std::map<std::string, KelvraNodeRef> children = ListChildren(folder);
  ASSERT_EQ(children.size(), kCases.size());
  for (const Case& c : kCases) {
    ASSERT_TRUE(children.count(c.name)) << c.name;
    children.at(c.name)->RequestInfoset(kThumbnailInfoset, kPriorityNormal, kLevelUnlimited);
  }
  for (const Case& c : kCases) {
    const KelvraNodeRef& child = children.at(c.name);
    boost::shared_ptr<Velmira::Pixels> pixels;
    bool loading = false;
    ASSERT_TRUE(WaitFor([&] {
      if (child->GetInfosetStatus(kThumbnailInfoset) != kStatusGood)
        return false;
      auto infoset = boost::dynamic_pointer_cast<PixelsInfoset>(child->GetInfoset(kThumbnailInfoset));
      if (infoset && !infoset->GetPixels() && !loading) {
        child->GetCacheElement()->LoadPixelsToMemory(kThumbnailInfoset, kPriorityNormal);
        loading = true;
      }
      return bool(infoset && (pixels = infoset->GetPixels()));
    })) << c.name;
    const Rgb left = ColourAt(pixels, int32_t(pixels->width) / 4, int32_t(pixels->height) / 2);
    const Rgb expected = second && c.changed ? kBlue : kRed;
    EXPECT_TRUE(Near(left, expected)) << c.name << (second ? " in the second process" : "") << ": " << left.r
                                      << "," << left.g << "," << left.b;
    if (second && !c.changed)
      EXPECT_FALSE(pixels->Base()) << c.name << ": made again, not read from the store";
  }
}

bool RoadEnvironment(std::string& folder) {
  const char* root = std::getenv("KELVRA_REPLACED_ROOT");
  if (!root)
    return false;
  folder = std::string(root) + "/Pictures";
  ::setenv("XDG_CACHE_HOME", (std::string(root) + "/cache").c_str(), 1);
  SetApplicationFolder(std::string(root) + "/bin");
  SetApplicationMessageCallback(ReceiveMessage);
  MakeProcess();
  return true;
}

void RunProcess(bool second) {
  std::string folder;
  if (!RoadEnvironment(folder))
    GTEST_SKIP() << "started by ASameSizedFileWithItsTimeKeptGetsANewThumbnailInTheNextRun";
  ASSERT_TRUE(StartCore());
  ListAndExpect(folder, second);
  ASSERT_TRUE(WaitFor([] { return PendingStoreUpdates() == 0; }));
  FlushStoreUpdates();
  StopCore();
  EndProcess();
}

TEST(ReplacedFileRoad, ASameSizedFileWithItsTimeKeptGetsANewThumbnailInTheNextRun) {
  char base[] = "/tmp/kelvra-replaced-XXXXXX";
  ASSERT_TRUE(::mkdtemp(base));
  const std::string root = base, folder = root + "/Pictures";
  fs::create_directories(root + "/bin");
  fs::create_directories(root + "/lib/kelvra");
  fs::create_directory_symlink(KELVRA_STAGED_PLUGINS, root + "/lib/kelvra/plugins");
  fs::create_directories(folder);
  for (const Case& c : kCases)
    ASSERT_TRUE(WriteTiff(folder + "/" + c.name, kRed, kBlue));
  ASSERT_TRUE(WriteTiff(root + "/other.tif", kBlue, kRed));
  ASSERT_EQ(fs::file_size(root + "/other.tif"), fs::file_size(folder + "/kept.tif"));
  // A time with nanoseconds of its own, so that both changes below keep
  // the second.
  ASSERT_EQ(Shell("cd '" + folder + "' && touch -d '2024-05-06 07:08:09.123456789' *.tif"), 0);

  auto run = [&](const std::string& test) {
    return Shell("KELVRA_REPLACED_ROOT='" + root + "' '" + Self() + "' --gtest_filter=ReplacedFileRoad." + test);
  };
  ASSERT_EQ(run("FirstProcess"), 0);

  struct stat before {};
  ASSERT_EQ(::stat((folder + "/replaced.tif").c_str(), &before), 0);
  ASSERT_EQ(Shell("cd '" + folder + "' && cp ../other.tif replaced.tif.new && touch -r replaced.tif replaced.tif.new "
                  "&& mv replaced.tif.new replaced.tif"),
            0);
  ASSERT_EQ(Shell("cd '" + folder + "' && cat ../other.tif > rewritten.tif && "
                  "touch -d '2024-05-06 07:08:09.987654321' rewritten.tif"),
            0);
  struct stat after {};
  ASSERT_EQ(::stat((folder + "/replaced.tif").c_str(), &after), 0);
  ASSERT_NE(after.st_ino, before.st_ino);
  ASSERT_EQ(after.st_size, before.st_size);
  ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

  EXPECT_EQ(run("SecondProcess"), 0);
  if (!std::getenv("KELVRA_ROAD_KEEP"))
    fs::remove_all(root);
}

// Run by the test above in a process of its own: the empty cache filled.
TEST(ReplacedFileRoad, FirstProcess) { RunProcess(false); }

// Run by the test above in a process of its own, after the changes.
TEST(ReplacedFileRoad, SecondProcess) { RunProcess(true); }

} // namespace
} // namespace replaced_road
} // namespace KelvraCore
