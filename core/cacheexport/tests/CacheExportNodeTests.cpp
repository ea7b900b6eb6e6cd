//===- core/cacheexport/tests/CacheExportNodeTests.cpp -----------===//
//
// Exports through the node layer: the children's infosets make the
// entries, sub-folders and children without thumbnails get none, and the
// export thread runs one export and goes idle.
//
//===----------------------------------------------------------------------===//
#include "core/cacheexport/CacheExportThread.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "core/fs/FileSystemExtension.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "formats/pixels/Pixels.h"

using namespace KelvraCore;
using Tarvo::CString;

namespace KelvraCore::test {
// Defined in HiddenPairCount.cpp and declared here by hand, so the two signatures must be kept the
// same. It answers -1 when the pair does not load as an enabled cache, which lets a test tell "no
// usable pair" from a pair with 0 entries.
int HiddenPairEntryCount(const std::string& folder);
}

namespace {

CString C(const std::string& s) { return CString::FromUTF8(s); }

class CacheExportNodeTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Comes before any call of Node(), which asks for nodes by file-system URI.
    RegisterFileSystemExtension();
    // A writable array, because mkdtemp replaces the X characters in place.
    char path[] = "/tmp/kelvra-export-nodes-XXXXXX";
    ASSERT_NE(::mkdtemp(path), nullptr);
    fFolder = path;
    ::mkdir((fFolder + "/Sub").c_str(), 0755);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
      std::ofstream(fFolder + "/" + name) << "x";
  }
  void TearDown() override {
    // The fixture's references go first, so that it holds no node once the extension is
    // unregistered.
    fNodes.clear();
    UnregisterFileSystemExtension();
    std::system(("rm -rf '" + fFolder + "'").c_str());
  }
  // Keeps a second reference in fNodes, so a node and what hangs on it live until TearDown even if
  // the test drops its own pointer. A null result is returned but not stored.
  boost::shared_ptr<KelvraNode> Node(const std::string& path) {
    boost::shared_ptr<KelvraNode> node = KelvraNode::GetNode(MakeFileSystemUri(C(path)));
    if (node)
      fNodes.push_back(node);
    return node;
  }
  // A child whose thumbnail is in memory and good.
  boost::shared_ptr<KelvraNode> WithThumbnail(const std::string& name) {
    boost::shared_ptr<KelvraNode> node = Node(fFolder + "/" + name);
    if (!node)
      return node;
    boost::shared_ptr<ThumbnailInfoset> thumb = node->GetCacheElement()->GetThumbnailInfoset();
    boost::shared_ptr<Velmira::Pixels> pixels = Velmira::Pixels::Make(
        16, 12, false, Velmira::kRGB, Velmira::Pixels::kChunky, false, 0, true);
    // The value is arbitrary: the tests here count entries and do not look at pixels.
    std::memset(pixels->Base(), 0x40, pixels->ByteCount());
    thumb->SetPixels(pixels);
    thumb->SetLookedUp(true);
    thumb->SetCookie(C("t-" + name));
    thumb->SetStatus(kStatusGood);
    return node;
  }
  int Entries() { return test::HiddenPairEntryCount(fFolder); }

  std::string fFolder;
  std::vector<boost::shared_ptr<KelvraNode>> fNodes;
};

TEST_F(CacheExportNodeTest, ChildrenWithThumbnailsGetEntries) {
  boost::shared_ptr<KelvraNode> folder = Node(fFolder);
  ASSERT_TRUE(folder);
  boost::shared_ptr<KelvraNode> sub = Node(fFolder + "/Sub");
  ASSERT_TRUE(sub);
  sub->GetCacheElement()->GetImmediateInfoset()->AddDescriptors(kDescContainer);
  // Four children, two entries expected: a.jpg and b.jpg carry thumbnails, sub is marked as a
  // container, and c.jpg comes from plain Node() with no thumbnail set.
  NodeList nodes{WithThumbnail("a.jpg"), sub, Node(fFolder + "/c.jpg"), WithThumbnail("b.jpg")};
  std::atomic<bool> cancel{false};
  ExportFolderCache(folder->GetCacheElement(), nodes, false, cancel);
  EXPECT_EQ(Entries(), 2);

  // A folder that is gone is left alone.
  std::system(("rm -rf '" + fFolder + "'/.K*").c_str());
  // The pair was deleted just above, so a count of -1 afterwards shows that an export with a null
  // folder element creates nothing. Without the deletion the 2 entries of the first export would
  // still be counted.
  ExportFolderCache(boost::shared_ptr<CacheElement>(), nodes, false, cancel);
  EXPECT_EQ(Entries(), -1);
}

TEST_F(CacheExportNodeTest, TheThreadRunsOneExportAndGoesIdle) {
  boost::shared_ptr<KelvraNode> folder = Node(fFolder);
  ASSERT_TRUE(folder);
  NodeList nodes{WithThumbnail("a.jpg")};
  // The handler runs on the thread just after it reports itself idle.
  std::atomic<int> finished{0};
  // Declared after the counter that its handler captures by reference, and so destroyed before it.
  CacheExportThread thread;
  thread.SetFinishedHandler([&finished] { ++finished; });
  thread.StartExport(folder->GetCacheElement(), nodes, false);
  // Waits for both conditions, since the thread can be idle while the handler has yet to count.
  // The bound of 3000 sleeps of 5 ms, about 15 seconds, turns a hang into a failed expectation.
  for (int i = 0; i < 3000 && (thread.IsBusy() || finished.load() == 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(thread.IsBusy());
  EXPECT_FALSE(thread.GetElement());
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(Entries(), 1);
}

TEST(CacheExportThread, AnExportWithoutAFolderEndsAndTheThreadGoesIdle) {
  int finished = 0;
  CacheExportThread thread;
  thread.SetFinishedHandler([&finished] { ++finished; });
  // The second run reuses the same object after its first run has ended, and expects a total of 2:
  // the handler stays set and runs once for each export.
  for (int run = 1; run <= 2; ++run) {
    thread.StartExport(boost::shared_ptr<CacheElement>(), NodeList(), true);
    // Also waits for IsRunning to turn false, because idle is reported before the handler runs and
    // the counter here is a plain int.
    for (int i = 0; i < 3000 && (thread.IsBusy() || thread.IsRunning()); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(thread.IsBusy());
    EXPECT_EQ(finished, run);
  }
}

} // namespace
