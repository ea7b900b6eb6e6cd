//===- core/cachebuild/tests/ExportHandOverTests.cpp -------------===//
//
// A folder's queued export runs on the controller's export thread: the job
// hands the folder over and returns, the thread writes the hidden pair and
// frees the folder for a later export.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "ListingSupport.h"
#include "core/fs/FileSystemExtension.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/KelvraNode.h"
#include "core/services/CacheJobAccess.h"
#include "core/services/KelvraController.h"
#include "core/cacheexport/CacheExportRegistration.h"
#include "formats/pixels/Pixels.h"

namespace KelvraCore::test {
// Both tests install the controller before they ask GetKelvraController for the export manager,
// and remove it once their nodes are gone.
void InstallTestController();
void RemoveTestController();
} // namespace KelvraCore::test

using namespace KelvraCore;

namespace {

Tarvo::CString C(const std::string& s) { return Tarvo::CString::FromUTF8(s); }

/// A good thumbnail in memory, as a listing leaves it for export.
void GiveThumbnail(const boost::shared_ptr<KelvraNode>& child) {
  boost::shared_ptr<ThumbnailInfoset> thumb = child->GetCacheElement()->GetThumbnailInfoset();
  // A small 16 by 12 image is enough, since the tests check that the cache files exist and not
  // what they hold.
  boost::shared_ptr<Velmira::Pixels> pixels = Velmira::Pixels::Make(
      16, 12, false, Velmira::kRGB, Velmira::Pixels::kChunky, false, 0, true);
  // Fills the whole buffer so that the pixels have a defined value.
  std::memset(pixels->Base(), 0x40, pixels->ByteCount());
  thumb->SetPixels(pixels);
  thumb->SetLookedUp(true);
  thumb->SetCookie(C("t-a"));
  thumb->SetStatus(kStatusGood);
}

TEST(ExportHandOver, AQueuedExportIsWrittenByTheExportThread) {
  RegisterFileSystemExtension();
  RegisterCacheExportWorker();
  test::InstallTestController();
  // mkdtemp writes the unique name over the X characters, so this must be a writable array and not
  // a string literal.
  char path[] = "/tmp/kelvra-export-handover-XXXXXX";
  ASSERT_NE(::mkdtemp(path), nullptr);
  const std::string folderPath = path;
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the folder is listed.
  std::ofstream(folderPath + "/a.jpg") << "x";
  {
    // The inner block destroys the listings, nodes and element before the controller and the
    // extension are taken down.
    test::Listings listings;
    boost::shared_ptr<KelvraNode> folder = test::MakeListedFolder(folderPath, listings);
    ASSERT_TRUE(folder);
    boost::shared_ptr<KelvraNode> child =
        KelvraNode::GetNode(MakeFileSystemUri(C(folderPath + "/a.jpg")));
    ASSERT_TRUE(child);
    GiveThumbnail(child);

    boost::shared_ptr<CacheElement> element = folder->GetCacheElement();
    const std::vector<boost::shared_ptr<KelvraNode>> nodes{child};
    element->ExportCache(2, &nodes, false);
    // The test takes the job from the manager and runs it itself, so the hand-over happens at a
    // known point.
    ManagedJobRef job = GetKelvraController()->GetCacheExportManager()->GetNextJob();
    ASSERT_TRUE(job.get());
    job->Run(); // returns at once
    CacheExportWorker* worker = GetCacheExportWorker(false);
    ASSERT_NE(worker, nullptr);
    // The export finishes on another thread, so the test polls for at most 2000 times 5 ms, about
    // ten seconds. Both states must clear before the files are looked at.
    for (int i = 0; i < 2000 && (worker->IsBusy() || worker->IsRunning()); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(worker->IsBusy());
    EXPECT_TRUE(std::filesystem::exists(folderPath + "/.KelvraCache"));
    EXPECT_TRUE(std::filesystem::exists(folderPath + "/.KelvraCacheT"));
    // An empty job reference shows that the element no longer holds the finished export.
    EXPECT_FALSE(element->GetCacheExportJob().get()); // free for the next export
  }
  test::RemoveTestController();
  // Replaces the registered export calls with empty ones, so that nothing from this test carries
  // over into the next.
  SetCacheExportCalls(CacheExportCalls());
  UnregisterFileSystemExtension();
  std::filesystem::remove_all(folderPath);
}

TEST(ExportHandOver, AnExportThatThrowsEndsOnlyItselfAndFreesTheFolder) {
  RegisterFileSystemExtension();
  RegisterCacheExportWorker();
  test::InstallTestController();
  char path[] = "/tmp/kelvra-export-throws-XXXXXX";
  ASSERT_NE(::mkdtemp(path), nullptr);
  const std::string folderPath = path;
  std::ofstream(folderPath + "/a.jpg") << "x";
  {
    test::Listings listings;
    boost::shared_ptr<KelvraNode> folder = test::MakeListedFolder(folderPath, listings);
    ASSERT_TRUE(folder);
    boost::shared_ptr<KelvraNode> child =
        KelvraNode::GetNode(MakeFileSystemUri(C(folderPath + "/a.jpg")));
    ASSERT_TRUE(child);
    GiveThumbnail(child);
    boost::shared_ptr<CacheElement> element = folder->GetCacheElement();
    const std::vector<boost::shared_ptr<KelvraNode>> nodes{child};
    // Used for the failing and the working export alike, so the two runs differ only in what the
    // listings throw. An ASSERT in here leaves the lambda, not the test.
    auto exportOnce = [&] {
      element->ExportCache(2, &nodes, false);
      ManagedJobRef job = GetKelvraController()->GetCacheExportManager()->GetNextJob();
      ASSERT_TRUE(job.get());
      job->Run();
      CacheExportWorker* worker = GetCacheExportWorker(false);
      ASSERT_NE(worker, nullptr);
      // Waiting for the worker to go idle makes the checks after each call see a finished export.
      while (worker->IsBusy() || worker->IsRunning())
        std::this_thread::yield();
    };
    {
      // The set is also used from the export thread, so it is changed under its lock. The block
      // ends the lock before the export starts.
      std::lock_guard<std::mutex> hold(listings.lock);
      listings.throwing.insert(folderPath);
    }
    exportOnce(); // the folder's model throws on the export thread
    EXPECT_FALSE(std::filesystem::exists(folderPath + "/.KelvraCache"));
    // The failed export must let go of the folder too, or the second export could not be shown to
    // work.
    EXPECT_FALSE(element->GetCacheExportJob().get());
    {
      std::lock_guard<std::mutex> hold(listings.lock);
      // With the set empty the folder's model answers normally again, while the element and its
      // nodes stay the same.
      listings.throwing.clear();
    }
    exportOnce(); // the same thread takes the next export of the folder
    // The file was absent after the first run, so its presence now can only come from the second.
    EXPECT_TRUE(std::filesystem::exists(folderPath + "/.KelvraCache"));
    EXPECT_FALSE(element->GetCacheExportJob().get());
  }
  test::RemoveTestController();
  SetCacheExportCalls(CacheExportCalls());
  UnregisterFileSystemExtension();
  std::filesystem::remove_all(folderPath);
}

} // namespace
