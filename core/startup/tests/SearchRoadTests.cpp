//===- core/startup/tests/SearchRoadTests.cpp - Searching uncached folders ===//
//
// A search that includes folders the cache does not know, run by a started
// core in a process of its own: its cache search finds nothing in a fresh
// cache, the synchronisation then walks the target (and, when recursive,
// its subfolders depth first), naming each folder on the status line, and
// the files that match become the search node's children. A search on file
// names alone reads no file's metadata.
//
//===----------------------------------------------------------------------===//

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/ZFileSpec.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/cache/CacheElement.h"
#include "core/cache/ChildrenInfoset.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "core/search/FolderSync.h"
#include "core/search/FolderSyncTesting.h"
#include "core/query/SearchSpecification.h"
#include "core/services/CoreSettings.h"
#include "core/startup/CoreStartup.h"
#include "core/startup/tests/RoadSupport.h"

namespace KelvraCore {
namespace search_road {
namespace {

namespace fs = std::filesystem;
using namespace road;
using Tarvo::CString;

std::mutex gTextsLock;
std::vector<std::string> gTexts;

void Receive(int32_t kind, const boost::shared_ptr<MessageData>& data) {
  if (kind == kAppMessageStatusText && data) {
    std::lock_guard<std::mutex> hold(gTextsLock);
    gTexts.push_back(data->GetName().UTF8String());
  }
  ReceiveMessage(kind, data);
}

/// The folders the status line named "Indexing" in order.
std::vector<std::string> Indexed() {
  std::lock_guard<std::mutex> hold(gTextsLock);
  std::vector<std::string> folders;
  const std::string prefix = "Indexing \"";
  for (const std::string& text : gTexts)
    if (text.compare(0, prefix.size(), prefix) == 0 && text.back() == '"')
      folders.push_back(text.substr(prefix.size(), text.size() - prefix.size() - 1));
  return folders;
}

void Touch(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << "x";
}

/// The folder this process searches. The test's first run (no
/// KELVRA_ROAD_FOLDER) makes a folder holding the files, runs the test
/// named again in a child process over it, removes it and answers empty.
std::string FolderOrRunChild(std::initializer_list<const char*> files, const std::string& test) {
  if (const char* folder = std::getenv("KELVRA_ROAD_FOLDER"))
    return folder;
  char base[] = "/tmp/kelvra-search-road-XXXXXX";
  if (!::mkdtemp(base)) {
    ADD_FAILURE() << "no folder for the child run";
    return {};
  }
  const std::string root = base;
  for (const char* file : files)
    Touch(root + "/" + file);
  EXPECT_EQ(Shell("KELVRA_ROAD_FOLDER='" + root + "' '" + Self() + "' --gtest_filter=" + test), 0);
  if (!std::getenv("KELVRA_ROAD_KEEP"))
    fs::remove_all(root);
  return {};
}

/// Runs a search for names holding text to its end: the cache search, then
/// the synchronisation it asks for; the full paths of the children found,
/// sorted. A search that includes folders the cache does not know ends its
/// cache search good and at once asks for the synchronisation: the good
/// between the two is no end.
std::vector<std::string> RunSearchPaths(const KelvraNodeRef& target, const char* text, bool recursive) {
  SearchSpecification search;
  search.conditionList.push_back({CString("filename"), 8, CString(text), CString()});
  if (recursive)
    search.scopeSpecifiers.push_back(CString("recursive"));
  search.scopeSpecifiers.push_back(CString("includeNonIndexed"));
  KelvraNodeRef node = target->GetSearchNode(search);
  EXPECT_TRUE(node);
  if (!node)
    return {};
  // Through the element, under its lock: the search's thread sets it.
  auto cookie = [&] { return node->GetCacheElement()->GetChildrenCookie().UTF8String(); };
  node->RequestInfoset(kChildrenInfoset, kPriorityHigh, kLevelUnlimited);
  EXPECT_TRUE(WaitFor([&] { return cookie() == "sync-cache-and-search"; }))
      << "the cache search did not ask for the synchronisation: " << cookie();
  node->RequestInfoset(kChildrenInfoset, kPriorityHigh, kLevelUnlimited);
  EXPECT_TRUE(WaitFor([&] {
    const std::string now = cookie();
    return node->GetInfosetStatus(kChildrenInfoset) == kStatusGood && now != "sync-cache-and-search" &&
           now != "search-in-progress";
  })) << "the synchronisation did not end: " << cookie();
  NodeList children;
  node->GetCacheElement()->GetChildrenInfoset()->GetChildren(children);
  std::vector<std::string> paths;
  for (const KelvraNodeRef& child : children) {
    paths.push_back(child->GetFilePath().UTF8String());
    // The item is on the disk at its node's path, whatever its bytes.
    EXPECT_TRUE(child->GetFileSpec().IsValid()) << paths.back();
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

/// Starts the core of a fresh process with its cache in the test folder.
bool StartCoreWithCacheIn(const std::string& root) {
  ::setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
  MakeProcess();
  SetApplicationMessageCallback(Receive);
  return StartCore();
}

/// A search for ".jpg": the names found, sorted.
std::vector<std::string> RunSearch(const KelvraNodeRef& target, bool recursive) {
  std::vector<std::string> names;
  for (const std::string& path : RunSearchPaths(target, ".jpg", recursive))
    names.push_back(fs::path(path).filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace

TEST(SearchRoad, SynchronisesUncachedFoldersDepthFirst) {
  const std::string root =
      FolderOrRunChild({"Target/a.jpg", "Target/notes.txt", "Target/Sub1/c.jpg",
                        "Target/Sub1/Deep/d.jpg", "Target/Sub2/e.jpg", "Outside/f.jpg"},
                       "SearchRoad.SynchronisesUncachedFoldersDepthFirst");
  if (root.empty())
    return;
  ASSERT_TRUE(StartCoreWithCacheIn(root));
  {
    KelvraNodeRef target = KelvraNode::GetNode(CString::FromUTF8(root + "/Target"));
    ASSERT_TRUE(target);
    const uint32_t extractions = GetSyncExtractionCount();

    EXPECT_EQ(RunSearch(target, false), std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(Indexed(), std::vector<std::string>{"Target"});
    {
      std::lock_guard<std::mutex> hold(gTextsLock);
      gTexts.clear();
    }
    EXPECT_EQ(RunSearch(target, true),
              (std::vector<std::string>{"a.jpg", "c.jpg", "d.jpg", "e.jpg"}));
    // Siblings come in the folder's listing order; a subfolder's own
    // subfolders before its later siblings.
    const std::vector<std::string> walked = Indexed();
    ASSERT_EQ(walked.size(), 4u);
    EXPECT_EQ(walked[0], "Target");
    const auto sub1 = std::find(walked.begin(), walked.end(), "Target/Sub1");
    ASSERT_NE(sub1, walked.end());
    ASSERT_NE(sub1 + 1, walked.end());
    EXPECT_EQ(*(sub1 + 1), "Target/Sub1/Deep");
    EXPECT_NE(std::find(walked.begin(), walked.end(), "Target/Sub2"), walked.end());
    EXPECT_EQ(GetSyncExtractionCount(), extractions);
  }
  StopCore();
  EndProcess();
}

// Items reached through symbolic links and names whose bytes are not
// UTF-8 are found at the paths their folder's listing gives them: a link
// to a file is found as itself, a linked folder is not walked into (its
// files are found where they are); a second search, which finds their
// records in the cache, finds the same.
TEST(SearchRoad, LinkedItemsAndOddNamesAreFoundWhereTheListingHasThem) {
  const std::string root = FolderOrRunChild({"Target/a.jpg", "Target/odd\xff\xfe.jpg", "Real/r.jpg",
                                             "Real/Sub/s.jpg"},
                                            "SearchRoad.LinkedItemsAndOddNamesAreFoundWhereTheListingHasThem");
  if (root.empty())
    return;
  if (!fs::exists(root + "/Target/link.jpg")) {
    fs::create_symlink(root + "/Real/r.jpg", root + "/Target/link.jpg");
    fs::create_directory_symlink(root + "/Real", root + "/Target/LinkedFolder");
  }
  ASSERT_TRUE(StartCoreWithCacheIn(root));
  {
    KelvraNodeRef target = KelvraNode::GetNode(CString::FromUTF8(root + "/Target"));
    ASSERT_TRUE(target);
    const auto paths = [&](const char* text) {
      std::vector<std::string> found;
      for (const std::string& path : RunSearchPaths(target, text, true))
        found.push_back(path.compare(0, root.size(), root) == 0 ? path.substr(root.size()) : path);
      return found;
    };
    // A text shows each byte that is not UTF-8 as U+FFFD.
    const std::vector<std::string> expected{"/Target/a.jpg", "/Target/link.jpg",
                                            "/Target/odd\xEF\xBF\xBD\xEF\xBF\xBD.jpg"};
    EXPECT_EQ(paths(".jpg"), expected);
    // Another search, which finds the records the first one wrote.
    EXPECT_EQ(paths("jpg"), expected);
  }
  StopCore();
  EndProcess();
}

// A folder listed before the search: the walk takes its items as they are
// on the disk now, so a file rewritten since the listing is found with its
// new size rather than left out as a changed file.
TEST(SearchRoad, AWalkChecksTheItemsOfAFolderListedBeforeIt) {
  const std::string root = FolderOrRunChild({"Target/a.jpg", "Target/b.jpg"},
                                            "SearchRoad.AWalkChecksTheItemsOfAFolderListedBeforeIt");
  if (root.empty())
    return;
  ASSERT_TRUE(StartCoreWithCacheIn(root));
  {
    KelvraNodeRef target = KelvraNode::GetNode(CString::FromUTF8(root + "/Target"));
    ASSERT_TRUE(target);
    target->RequestInfoset(kChildrenInfoset, kPriorityHigh, kLevelUnlimited);
    ASSERT_TRUE(WaitFor([&] { return target->GetInfosetStatus(kChildrenInfoset) == kStatusGood; }));
    const std::string rewritten = root + "/Target/a.jpg";
    std::ofstream(rewritten, std::ios::trunc) << "a longer picture";
    fs::last_write_time(rewritten, fs::last_write_time(rewritten) + std::chrono::seconds(5));

    const std::vector<std::string> found = RunSearchPaths(target, ".jpg", false);
    EXPECT_EQ(found, (std::vector<std::string>{rewritten, root + "/Target/b.jpg"}));
    KelvraNodeRef item = KelvraNode::GetNode(CString::FromUTF8(rewritten));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetCacheElement()->GetSize(), fs::file_size(rewritten));
  }
  StopCore();
  EndProcess();
}

// The folder the walk takes for a volume's root stands in for "/": its
// "Volumes" folder, where every other volume is mounted, is never walked.
TEST(SearchRoad, AWalkFromAVolumeRootNeverEntersVolumes) {
  const std::string root =
      FolderOrRunChild({"Disk/a.jpg", "Disk/Volumes/Other/b.jpg", "Disk/Volumes/c.jpg",
                        "Disk/Users/d.jpg", "Disk/Users/Volumes/e.jpg"},
                       "SearchRoad.AWalkFromAVolumeRootNeverEntersVolumes");
  if (root.empty())
    return;
  SetSyncVolumeRootForTesting(root + "/Disk");
  ASSERT_TRUE(StartCoreWithCacheIn(root));
  {
    KelvraNodeRef target = KelvraNode::GetNode(CString::FromUTF8(root + "/Disk"));
    ASSERT_TRUE(target);
    // Only the root's own "Volumes" is left out; one deeper is walked.
    EXPECT_EQ(RunSearch(target, true), (std::vector<std::string>{"a.jpg", "d.jpg", "e.jpg"}));
    for (const std::string& folder : Indexed())
      EXPECT_EQ(folder.find("Disk/Volumes"), std::string::npos) << folder;
  }
  StopCore();
  SetSyncVolumeRootForTesting(std::string());
  EndProcess();
}

} // namespace search_road
} // namespace KelvraCore
