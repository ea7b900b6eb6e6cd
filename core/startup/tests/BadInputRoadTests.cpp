//===- core/startup/tests/BadInputRoadTests.cpp - A folder of bad inputs ---===//
//
// What real folders throw at a listing, opened through the node layer of a
// started core whose cache lies in a private folder: two JPEGs whose names
// are not UTF-8 and differ only in their invalid bytes, a 0-byte and a
// truncated JPEG, a PNG whose header says 30000 x 30000 with no pixels
// after it, a symbolic link that leads to itself, a JPEG and a folder of
// mode 000, beside good JPEGs, a PNG, a text file and a subfolder. The
// listing ends without a crash; every item is listed with what stat says;
// every good JPEG gets its thumbnail, every bad item ends with none; the
// unreadable folder reports its permission error. A second process lists
// the same folder from the store with both odd names as two children.
//
// Run as root, the processes that list give up their rights first (to the
// user nobody), so that mode 000 means unreadable for them too.
//
//===----------------------------------------------------------------------===//

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/ZFileSpec.h"
#include "core/fs/FileSystemExtension.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/services/CoreLifecycle.h"
#include "core/startup/CoreStartup.h"
#include "core/startup/tests/RoadSupport.h"
#include "formats/jpeg/DexJPEG.h"
#include "formats/pixels/Pixels.h"
#include "framework/runtime/CProcess.h"
#include "platform/loop/PlatLoop.h"

namespace KelvraCore {
namespace {

namespace fs = std::filesystem;
using namespace road;
using Tarvo::CString;

/// The user the listing processes run as when the test runs as root.
constexpr uid_t kNobody = 65534;
const std::string kOddA = "bad\xff\xfename.jpg";
const std::string kOddB = "bad\xff\xfdname.jpg";
const std::string kOddShown = "bad\xef\xbf\xbd\xef\xbf\xbdname.jpg";

bool WriteJpeg(const std::string& path, int n) {
  FILE* pipe = ::popen(("cjpeg -quality 85 > '" + path + "'").c_str(), "w");
  if (!pipe)
    return false;
  const int width = 640, height = 480;
  std::string ppm = "P6\n640 480\n255\n";
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      ppm += static_cast<char>((x + n * 40) >> 2);
      ppm += static_cast<char>((y + n * 30) >> 1);
      ppm += static_cast<char>((x ^ y) + n);
    }
  std::fwrite(ppm.data(), 1, ppm.size(), pipe);
  return ::pclose(pipe) == 0;
}

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string BigEndian(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

/// A PNG of the given size with its header and end and no pixel data.
std::string HeaderOnlyPng(uint32_t width, uint32_t height) {
  auto chunk = [](const std::string& type, const std::string& data) {
    return BigEndian(static_cast<uint32_t>(data.size())) + type + data +
           BigEndian(Crc32(type + data));
  };
  std::string header = BigEndian(width) + BigEndian(height);
  header += std::string("\x08\x02\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IEND", "");
}

/// The kinds of item in the folder, by name.
enum class Item { kGoodJpeg, kOtherGood, kNoThumbnail, kAnyThumbnail, kUnreadableFolder };

const std::map<std::string, Item>& Expected() {
  static const std::map<std::string, Item> items = {
      {"good1.jpg", Item::kGoodJpeg},        {"good2.jpg", Item::kGoodJpeg},
      {kOddA, Item::kGoodJpeg},              {kOddB, Item::kGoodJpeg},
      {"chart.png", Item::kOtherGood},       {"notes.txt", Item::kOtherGood},
      {"Sub Folder", Item::kOtherGood},      {"empty.jpg", Item::kNoThumbnail},
      {"truncated.jpg", Item::kAnyThumbnail}, {"huge.png", Item::kNoThumbnail},
      {"loop", Item::kNoThumbnail},          {"locked.jpg", Item::kNoThumbnail},
      {"Locked Folder", Item::kUnreadableFolder},
  };
  return items;
}

void MakeFolder(const std::string& folder) {
  fs::create_directories(folder + "/Sub Folder");
  fs::create_directories(folder + "/Locked Folder");
  ASSERT_TRUE(WriteJpeg(folder + "/good1.jpg", 1)) << "cjpeg is needed";
  ASSERT_TRUE(WriteJpeg(folder + "/good2.jpg", 2));
  ASSERT_TRUE(WriteJpeg(folder + "/" + kOddA, 3));
  ASSERT_TRUE(WriteJpeg(folder + "/" + kOddB, 4));
  ASSERT_TRUE(WriteJpeg(folder + "/locked.jpg", 5));
  ASSERT_TRUE(WriteJpeg(folder + "/Locked Folder/inside.jpg", 6));
  ASSERT_EQ(Shell("convert -size 64x48 gradient:red-blue '" + folder + "/chart.png'"), 0);
  std::ofstream(folder + "/notes.txt") << "notes\n";
  std::ofstream(folder + "/empty.jpg");
  {
    std::ifstream whole(folder + "/good1.jpg", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    std::ofstream(folder + "/truncated.jpg", std::ios::binary) << bytes.substr(0, bytes.size() / 3);
  }
  std::ofstream(folder + "/huge.png", std::ios::binary) << HeaderOnlyPng(30000, 30000);
  fs::create_symlink("loop", folder + "/loop");
  ASSERT_EQ(::chmod((folder + "/locked.jpg").c_str(), 0), 0);
  ASSERT_EQ(::chmod((folder + "/Locked Folder").c_str(), 0), 0);
}

/// The folder's children by their file's name (its bytes), once complete.
std::map<std::string, KelvraNodeRef> ListChildren(const KelvraNodeRef& folder) {
  std::map<std::string, KelvraNodeRef> byName;
  NodeList list;
  bool complete = false;
  folder->RequestInfoset(kChildrenInfoset, kPriorityHigh, kLevelUnlimited);
  const bool listed = WaitFor([&] {
    if (folder->GetInfosetStatus(kChildrenInfoset) == kStatusBad)
      folder->RequestInfoset(kChildrenInfoset, kPriorityHigh, kLevelUnlimited);
    list.clear();
    folder->GetChildren(&list, &complete, CallbackRef(), kPriorityHigh, kLevelUnlimited);
    return complete;
  });
  EXPECT_TRUE(listed) << "children never complete: status "
                      << folder->GetInfosetStatus(kChildrenInfoset) << ", " << list.size() << " listed";
  for (const auto& child : list)
    byName[child->GetFileSpec().GetBaseName(true, false).UTF8String()] = child;
  return byName;
}

/// Every item listed, with stat's kind, size and date, and the odd names
/// shown with the replacement character.
void ExpectListing(const std::string& folder, const std::map<std::string, KelvraNodeRef>& children) {
  std::set<std::string> listed;
  for (const auto& [name, child] : children)
    listed.insert(name);
  std::set<std::string> expected;
  for (const auto& [name, item] : Expected())
    expected.insert(name);
  EXPECT_EQ(listed, expected);
  for (const auto& [name, child] : children) {
    struct stat st {};
    ASSERT_EQ(::lstat((folder + "/" + name).c_str(), &st), 0) << name;
    EXPECT_EQ(child->IsContainer(), S_ISDIR(st.st_mode)) << name;
    if (!S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode)) {
      EXPECT_EQ(child->GetSize(CallbackRef()), uint64_t(st.st_size)) << name;
    }
    XMP_DateTime date;
    if (!S_ISLNK(st.st_mode)) {
      EXPECT_TRUE(child->GetModificationDate(&date, CallbackRef())) << name;
      struct tm local {};
      ::localtime_r(&st.st_mtime, &local);
      EXPECT_EQ(date.year, local.tm_year + 1900) << name;
      EXPECT_EQ(date.minute, local.tm_min) << name;
    }
  }
  for (const std::string& odd : {kOddA, kOddB}) {
    if (children.count(odd)) {
      EXPECT_EQ(children.at(odd)->GetName().UTF8String(), kOddShown);
    }
  }
  if (children.count(kOddA) && children.count(kOddB)) {
    EXPECT_NE(children.at(kOddA)->GetURI().UTF8String(), children.at(kOddB)->GetURI().UTF8String());
  }
}

boost::shared_ptr<Velmira::Pixels> Thumbnail(const KelvraNodeRef& child) {
  auto infoset = boost::dynamic_pointer_cast<PixelsInfoset>(child->GetInfoset(kThumbnailInfoset));
  return infoset ? infoset->GetPixels() : boost::shared_ptr<Velmira::Pixels>();
}

/// Each file's thumbnail settled: pixels for a good JPEG (checked where
/// they are held, withPixels), none for a bad item.
void ExpectThumbnails(const std::map<std::string, KelvraNodeRef>& children, bool withPixels) {
  for (const auto& [name, child] : children)
    if (!child->IsContainer())
      child->RequestInfoset(kThumbnailInfoset, kPriorityNormal, kLevelUnlimited);
  for (const auto& [name, child] : children) {
    const Item item = Expected().at(name);
    if (child->IsContainer() || item == Item::kOtherGood)
      continue;
    const bool settled = WaitFor([&] {
      return child->GetInfosetStatus(kThumbnailInfoset) == kStatusGood &&
             (!withPixels || item != Item::kGoodJpeg || Thumbnail(child));
    });
    EXPECT_TRUE(settled) << name << " status " << child->GetInfosetStatus(kThumbnailInfoset);
    if (!settled)
      continue;
    auto pixels = Thumbnail(child);
    if (item == Item::kGoodJpeg && withPixels) {
      ASSERT_TRUE(pixels) << name;
      EXPECT_EQ(std::max(pixels->width, pixels->height), 256u) << name;
    }
    if (item == Item::kNoThumbnail) {
      EXPECT_FALSE(pixels) << name << " has a thumbnail";
    }
  }
}

/// The unreadable folder's listing: no children, its error reported.
void ExpectUnreadableFolder(const KelvraNodeRef& folder) {
  folder->RequestInfoset(kChildrenInfoset, kPriorityHigh, kLevelUnlimited);
  ASSERT_TRUE(WaitFor([&] { return folder->GetInfosetStatus(kChildrenInfoset) == kStatusGood; }));
  auto children = folder->GetInfoset(kChildrenInfoset);
  ASSERT_TRUE(children);
  EXPECT_EQ(children->GetCookie().UTF8String(), "failed");
  EXPECT_EQ(children->GetStatusCode(), -54) << "the permission error is reported";
  NodeList list;
  bool complete = false;
  folder->GetChildren(&list, &complete, CallbackRef(), kPriorityHigh, kLevelUnlimited);
  EXPECT_TRUE(list.empty());
}

/// The listing process's environment: its folder, its cache and, when
/// asked, the user it runs as.
bool RoadEnvironment(std::string& folder) {
  const char* folderVar = std::getenv("KELVRA_BAD_FOLDER");
  const char* cacheVar = std::getenv("KELVRA_BAD_CACHE");
  if (!folderVar || !cacheVar)
    return false;
  if (std::getenv("KELVRA_BAD_AS_NOBODY")) {
    EXPECT_EQ(::setgroups(0, nullptr), 0);
    EXPECT_EQ(::setresgid(kNobody, kNobody, kNobody), 0);
    EXPECT_EQ(::setresuid(kNobody, kNobody, kNobody), 0);
  }
  folder = folderVar;
  ::setenv("XDG_CACHE_HOME", cacheVar, 1);
  ::setenv("HOME", cacheVar, 1);
  MakeProcess();
  return true;
}

TEST(BadInputRoad, ListsReportsAndReopensFromTheStore) {
  char base[] = "/tmp/kelvra-bad-XXXXXX";
  ASSERT_TRUE(::mkdtemp(base));
  const std::string root = base;
  const std::string folder = root + "/Bad Inputs", cache = root + "/cache";
  MakeFolder(folder);
  fs::create_directories(cache);
  std::string prefix = "KELVRA_BAD_FOLDER='" + folder + "' KELVRA_BAD_CACHE='" + cache + "' ";
  if (::geteuid() == 0) {
    // Root reads mode 000: the listing processes run as nobody instead.
    ::chmod(root.c_str(), 0755);
    ASSERT_EQ(::chown(cache.c_str(), kNobody, kNobody), 0);
    prefix += "KELVRA_BAD_AS_NOBODY=1 ";
  }
  auto run = [&](const std::string& test) {
    return Shell(prefix + "'" + Self() + "' --gtest_filter=BadInputRoad." + test);
  };
  EXPECT_EQ(run("FirstProcess"), 0);
  // Between the runs, with their times kept: good2.jpg replaced by another
  // file (a new inode), good1.jpg rewritten in place.
  const std::string good1 = folder + "/good1.jpg", good2 = folder + "/good2.jpg";
  const auto size1 = fs::file_size(good1), size2 = fs::file_size(good2);
  ASSERT_TRUE(WriteJpeg(folder + "/other.new", 7));
  ASSERT_EQ(Shell("touch -r '" + good2 + "' '" + folder + "/other.new' && mv '" + folder +
                  "/other.new' '" + good2 + "'"),
            0);
  ASSERT_TRUE(WriteJpeg(folder + "/rewrite.jpg", 8));
  ASSERT_EQ(Shell("touch -r '" + good1 + "' '" + folder + "/rewrite.jpg' && cat '" + folder +
                  "/rewrite.jpg' > '" + good1 + "' && touch -r '" + folder + "/rewrite.jpg' '" +
                  good1 + "' && rm '" + folder + "/rewrite.jpg'"),
            0);
  ASSERT_NE(fs::file_size(good1), size1);
  ASSERT_NE(fs::file_size(good2), size2);
  EXPECT_EQ(run("SecondProcess"), 0);
  ::chmod((folder + "/Locked Folder").c_str(), 0755);
  if (!std::getenv("KELVRA_ROAD_KEEP"))
    fs::remove_all(root);
}

void ListFolder(const std::string& folder, bool first) {
  KelvraNodeRef node = OpenFolder(folder);
  ASSERT_TRUE(node);
  std::map<std::string, KelvraNodeRef> children = ListChildren(node);
  ExpectListing(folder, children);
  if (!first) {
    // Both odd names were stored as two records: their thumbnails come
    // from the store without a decode; the two files changed with their
    // times kept are decoded again.
    for (const auto& [name, child] : children)
      if (Expected().at(name) == Item::kGoodJpeg)
        child->RequestInfoset(kThumbnailInfoset, kPriorityNormal, kLevelUnlimited);
    for (const auto& [name, child] : children)
      if (Expected().at(name) == Item::kGoodJpeg) {
        EXPECT_TRUE(WaitFor([&] { return child->GetInfosetStatus(kThumbnailInfoset) == kStatusGood; }))
            << name;
      }
    EXPECT_EQ(DexJPEGDecodeCount(), 2u);
  }
  ExpectThumbnails(children, first);
  if (children.count("Locked Folder"))
    ExpectUnreadableFolder(children.at("Locked Folder"));
  if (first) {
    ASSERT_TRUE(WaitFor([] { return PendingStoreUpdates() == 0; }));
    FlushStoreUpdates();
  }
}

// Run by the test above in a process of its own: the empty cache filled.
TEST(BadInputRoad, FirstProcess) {
  std::string folder;
  if (!RoadEnvironment(folder))
    GTEST_SKIP() << "started by ListsReportsAndReopensFromTheStore";
  ASSERT_TRUE(StartCore());
  ListFolder(folder, true);
  EXPECT_GE(DexJPEGDecodeCount(), 4u);
  StopCore();
  EndProcess();
}

// Run by the test above in a process of its own: the same cache again.
TEST(BadInputRoad, SecondProcess) {
  std::string folder;
  if (!RoadEnvironment(folder))
    GTEST_SKIP() << "started by ListsReportsAndReopensFromTheStore";
  ASSERT_TRUE(StartCore());
  ListFolder(folder, false);
  StopCore();
  EndProcess();
}

} // namespace
} // namespace KelvraCore
