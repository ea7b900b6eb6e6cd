//===- core/startup/tests/ReplacedFileRoadTests.cpp - Files changed between runs ===//
//
// A file changed while the program was not running, in ways that keep its
// size and its modification time to the second: replaced under a new inode
// with its time copied to the nanosecond (cp other x.new; touch -r x
// x.new; mv x.new x), rewritten in place with a time in the same
// second, and rewritten in place with its time set back to the nanosecond
// (only its change time tells). A first process lists a folder of such pictures and stores
// their thumbnails; the files are changed; a second process on the same
// cache makes the changed ones' thumbnails again, with the new pictures'
// colours, and reads the untouched one's from the store. A cache left by a
// build that kept no inodes (or no change times) opens with its
// thumbnails, and its next run records them, so that a later replacement
// or rewrite is found too.
//
//===----------------------------------------------------------------------===//

#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/cachedb/SqlStore.h"
#include "core/cachedb/StoreServices.h"
#include "core/fs/FileSystemExtension.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/services/CoreSettings.h"
#include "core/startup/CoreStartup.h"
#include "core/startup/tests/RoadSupport.h"
#include "formats/pixels/Pixels.h"
#include "framework/runtime/CRect.h"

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

const std::vector<std::string> kNames = {"replaced.tif", "rewritten.tif", "restored.tif", "kept.tif"};

std::map<std::string, KelvraNodeRef> ListChildren(const std::string& path) {
  KelvraNodeRef folder;
  EXPECT_TRUE(WaitFor([&] {
    return bool(folder = KelvraNode::GetNode(MakeFileSystemUri(CString::FromUTF8(path))));
  }));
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

/// Every file's thumbnail, with its left half's colour: the mirrored
/// picture's for the changed ones, which are made again, the first
/// picture's for the others, which (fromStore) are read from the store
/// (pixels of a cached file, loaded on request).
void ListAndExpect(const std::string& folder, const std::set<std::string>& changed,
                   bool fromStore) {
  std::map<std::string, KelvraNodeRef> children = ListChildren(folder);
  ASSERT_EQ(children.size(), kNames.size());
  for (const std::string& name : kNames) {
    ASSERT_TRUE(children.count(name)) << name;
    children.at(name)->RequestInfoset(kThumbnailInfoset, kPriorityNormal, kLevelUnlimited);
  }
  for (const std::string& name : kNames) {
    const KelvraNodeRef& child = children.at(name);
    boost::shared_ptr<Velmira::Pixels> pixels;
    bool loading = false;
    ASSERT_TRUE(WaitFor([&] {
      if (child->GetInfosetStatus(kThumbnailInfoset) != kStatusGood)
        return false;
      auto infoset =
          boost::dynamic_pointer_cast<PixelsInfoset>(child->GetInfoset(kThumbnailInfoset));
      if (infoset && !infoset->GetPixels() && !loading) {
        child->GetCacheElement()->LoadPixelsToMemory(kThumbnailInfoset, kPriorityNormal);
        loading = true;
      }
      return bool(infoset && (pixels = infoset->GetPixels()));
    })) << name;
    const bool isChanged = changed.count(name) != 0;
    const Rgb left = ColourAt(pixels, int32_t(pixels->width) / 4, int32_t(pixels->height) / 2);
    EXPECT_TRUE(Near(left, isChanged ? kBlue : kRed))
        << name << (isChanged ? " changed" : " untouched") << ": " << left.r << "," << left.g << ","
        << left.b;
    if (fromStore && !isChanged)
      EXPECT_FALSE(pixels->Base()) << name << ": made again, not read from the store";
  }
}

std::vector<std::string> Split(const char* list) {
  std::vector<std::string> out;
  std::string rest = list ? list : "";
  for (size_t at = 0; at < rest.size();) {
    size_t comma = rest.find(',', at);
    if (comma == std::string::npos)
      comma = rest.size();
    if (comma > at)
      out.push_back(rest.substr(at, comma - at));
    at = comma + 1;
  }
  return out;
}

// Run by the tests below in a process of their own: lists the folder of
// KELVRA_REPLACED_ROOT, expecting the files of KELVRA_REPLACED_CHANGED to
// show the new picture and (with KELVRA_REPLACED_FROM_STORE) the others to
// come from the store; with KELVRA_REPLACED_OLD_STORE it leaves the store
// as a build that kept no inodes (1) or no change times (2) left it.
TEST(ReplacedFileRoad, Process) {
  const char* root = std::getenv("KELVRA_REPLACED_ROOT");
  if (!root)
    GTEST_SKIP() << "started by the tests below";
  const std::string folder = std::string(root) + "/Pictures";
  ::setenv("XDG_CACHE_HOME", (std::string(root) + "/cache").c_str(), 1);
  SetApplicationFolder(std::string(root) + "/bin");
  SetApplicationMessageCallback(ReceiveMessage);
  MakeProcess();
  ASSERT_TRUE(StartCore());
  const std::vector<std::string> changed = Split(std::getenv("KELVRA_REPLACED_CHANGED"));
  ListAndExpect(folder, std::set<std::string>(changed.begin(), changed.end()),
                std::getenv("KELVRA_REPLACED_FROM_STORE") != nullptr);
  ASSERT_TRUE(WaitFor([] { return PendingStoreUpdates() == 0; }));
  FlushStoreUpdates();
  if (const char* old = std::getenv("KELVRA_REPLACED_OLD_STORE")) {
    SqlStore* store = GetSqlStore(false);
    ASSERT_NE(store, nullptr);
    const std::string drop = std::string(old) == "2"
                                 ? " DROP COLUMN changeTime"
                                 : " DROP COLUMN inode, DROP COLUMN modifiedNanoseconds, DROP COLUMN changeTime";
    for (const char* table : {"FileSystem_Nodes", "Ext_Nodes"})
      store->ExecuteQuery((std::string("ALTER TABLE ") + table + drop).c_str());
  }
  StopCore();
  EndProcess();
}

/// A root with the program's layout (a bin folder beside the staged
/// plug-ins) and a folder of three same-sized pictures with one time, and
/// the mirrored picture beside the folder.
std::string MakeRoot() {
  char base[] = "/tmp/kelvra-replaced-XXXXXX";
  EXPECT_TRUE(::mkdtemp(base));
  const std::string root = base, folder = root + "/Pictures";
  fs::create_directories(root + "/bin");
  fs::create_directories(root + "/lib/kelvra");
  fs::create_directory_symlink(KELVRA_STAGED_PLUGINS, root + "/lib/kelvra/plugins");
  fs::create_directories(folder);
  for (const std::string& name : kNames)
    EXPECT_TRUE(WriteTiff(folder + "/" + name, kRed, kBlue));
  EXPECT_TRUE(WriteTiff(root + "/other.tif", kBlue, kRed));
  EXPECT_EQ(fs::file_size(root + "/other.tif"), fs::file_size(folder + "/kept.tif"));
  // A time with nanoseconds of its own, so that the changes below keep
  // the second.
  EXPECT_EQ(Shell("cd '" + folder + "' && touch -d '2024-05-06 07:08:09.123456789' *.tif"), 0);
  return root;
}

int RunProcess(const std::string& root, const std::string& changed, bool fromStore,
               int oldStore = 0) {
  std::string env =
      "KELVRA_REPLACED_ROOT='" + root + "' KELVRA_REPLACED_CHANGED='" + changed + "' ";
  if (fromStore)
    env += "KELVRA_REPLACED_FROM_STORE=1 ";
  if (oldStore)
    env += "KELVRA_REPLACED_OLD_STORE=" + std::to_string(oldStore) + " ";
  return Shell(env + "'" + Self() + "' --gtest_filter=ReplacedFileRoad.Process");
}

/// cp other x.new; touch -r x x.new; mv x.new x: a new inode, the same
/// size and the time to the nanosecond.
void Replace(const std::string& root, const std::string& name) {
  const std::string path = root + "/Pictures/" + name;
  struct stat before {
  }, after{};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  ASSERT_EQ(Shell("cd '" + root + "/Pictures' && cp ../other.tif '" + name + ".new' && touch -r '" +
                  name + "' '" + name + ".new' && mv '" + name + ".new' '" + name + "'"),
            0);
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  ASSERT_NE(after.st_ino, before.st_ino);
  ASSERT_EQ(after.st_size, before.st_size);
  ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

/// cat other > x; touch -d <its old time> x: the same inode, size and time
/// to the nanosecond; only the change time moved.
void RewriteAndSetBack(const std::string& root, const std::string& name) {
  const std::string path = root + "/Pictures/" + name;
  struct stat before {
  }, after{};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  ASSERT_EQ(Shell("cd '" + root + "/Pictures' && cat ../other.tif > '" + name +
                  "' && touch -d '2024-05-06 07:08:09.123456789' '" + name + "'"),
            0);
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  ASSERT_EQ(after.st_ino, before.st_ino);
  ASSERT_EQ(after.st_size, before.st_size);
  ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

void Finish(const std::string& root) {
  if (!std::getenv("KELVRA_ROAD_KEEP"))
    fs::remove_all(root);
}

TEST(ReplacedFileRoad, ASameSizedFileWithItsTimeKeptGetsANewThumbnailInTheNextRun) {
  const std::string root = MakeRoot();
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(RunProcess(root, "", false), 0);
  Replace(root, "replaced.tif");
  // The same inode, rewritten, with another nanosecond of the same second.
  ASSERT_EQ(Shell("cd '" + root +
                  "/Pictures' && cat ../other.tif > rewritten.tif && "
                  "touch -d '2024-05-06 07:08:09.987654321' rewritten.tif"),
            0);
  RewriteAndSetBack(root, "restored.tif");
  EXPECT_EQ(RunProcess(root, "replaced.tif,rewritten.tif,restored.tif", true), 0);
  Finish(root);
}

TEST(ReplacedFileRoad, ACacheThatKeptNoInodesOpensWithItsThumbnailsAndLearnsTheInodes) {
  const std::string root = MakeRoot();
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(RunProcess(root, "", false, 1), 0);
  // Its records are judged as before: all current.
  ASSERT_EQ(RunProcess(root, "", true), 0);
  // That run wrote the inodes it judged them by.
  Replace(root, "kept.tif");
  EXPECT_EQ(RunProcess(root, "kept.tif", true), 0);
  Finish(root);
}

TEST(ReplacedFileRoad, ACacheThatKeptNoChangeTimesOpensWithItsThumbnailsAndLearnsThem) {
  const std::string root = MakeRoot();
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(RunProcess(root, "", false, 2), 0);
  ASSERT_EQ(RunProcess(root, "", true), 0);
  RewriteAndSetBack(root, "kept.tif");
  EXPECT_EQ(RunProcess(root, "kept.tif", true), 0);
  Finish(root);
}

} // namespace
} // namespace replaced_road
} // namespace KelvraCore
