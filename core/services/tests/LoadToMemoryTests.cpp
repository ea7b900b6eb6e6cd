//===- core/services/tests/LoadToMemoryTests.cpp --------------------------===//
//
// Tests of loading cached renditions into the pixel caches: one job per
// rendition with its priority raised by a later request, decoded pixels
// entered at once, and a vanished file reported through the rendition.
//
//===----------------------------------------------------------------------===//
#include "core/services/LoadToMemory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include <boost/make_shared.hpp>

#include "core/services/tests/FakeCacheElement.h"
#include "formats/pixels/PixelsCache.h"
#include "framework/files/CContainer.h"

using namespace KelvraCore;

namespace {

/// What the element's LoadPixels does with the cache's answer.
void FakeLoadPixels(const boost::shared_ptr<CacheElement>& e, int32_t kind) {
  // Runs before the lock below, so the element's mutex is not held during the load. The pixels
  // array counts from zero while status, cookie and loadJob are indexed by the kind itself, hence
  // kind - 7: the preview kind reads pixels[1].
  const int32_t result = AddRenditionToPixelsCache(kind, e->pixels[kind - 7]);
  std::lock_guard<std::mutex> lock(e->mutex);
  // Empties the slot whatever the result, so the element does not keep a finished job.
  e->loadJob[kind] = ManagedJobRef();
  // Only this result marks the rendition as bad; after any other, status and cookie stay as they
  // were.
  if (result == -43) {
    e->status[kind] = 2;
    e->cookie[kind] = kUnavailableCacheImage;
  }
}

Velmira::PixelsPtr Decoded() {
  Velmira::PixelsPtr p = Velmira::Pixels::Make(4, 4, false, Velmira::kRGB, Velmira::Pixels::kChunky, false, -1, true);
  for (uint64_t i = 0; i < p->ByteCount(); ++i)
    p->Base()[i] = uint8_t(i);
  return p;
}

class LoadToMemoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    LoadToMemoryCalls calls;
    calls.loadPixels = FakeLoadPixels;
    SetLoadToMemoryCalls(calls);
    char tmpl[] = "/tmp/loadmemXXXXXX";
    // mkdtemp writes the chosen name over the X's, so the template has to be a writable array and
    // not a pointer to a literal.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    fRoot = tmpl;
  }
  void TearDown() override {
    SetLoadToMemoryCalls(LoadToMemoryCalls());
    // The caches are global and outlive the fixture; entries left behind would upset the next
    // test, such as the one that expects no thumbnails at all.
    Velmira::ClearPixelsCaches(Velmira::kThumbnailCacheBit | Velmira::kPreviewCacheBit | Velmira::kFullsizeCacheBit);
    std::system(("rm -rf '" + fRoot + "'").c_str());
  }

  /// A buffer naming a JPEG file written at path.
  Velmira::PixelsPtr FileBacked(const std::string& path) {
    Tarvo::CMemoryContainer jpeg(4096);
    EXPECT_TRUE(Decoded()->ToJPEGStream(&jpeg, 10, false));
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a buffer names it.
    std::ofstream(path, std::ios::binary)
        .write(static_cast<const char*>(jpeg.Block().Data()), std::streamsize(jpeg.Block().Size()));
    return Velmira::Pixels::Make(Decoded(), Tarvo::CString::FromUTF8(path));
  }

  // Schedules under the element's mutex and hands over the loadJob slot, through which later
  // requests and Cancel reach the job. FakeLoadPixels locks the same non-recursive mutex, so a job
  // must be run only after this has returned.
  void Request(const boost::shared_ptr<CacheElement>& e, int32_t kind, int32_t level) {
    std::lock_guard<std::mutex> lock(e->mutex);
    ScheduleLoadToMemory(fManager, e, kind, level, e->pixels[kind - 7], e->loadJob[kind]);
  }

  std::string fRoot;
  LoadPixelsToMemoryManager fManager;
};

TEST_F(LoadToMemoryTest, OneJobPerRenditionRaisedByALaterLevel) {
  auto e = boost::make_shared<CacheElement>("kelvra:fs:file:///a", "a.jpg");
  e->pixels[1] = FileBacked(fRoot + "/a.jpg");
  Request(e, kPreviewRendition, 1);
  Request(e, kPreviewRendition, 1);
  ASSERT_EQ(fManager.GetJobCount(), 1);
  EXPECT_EQ(fManager.PeekNextJob()->GetPriority(), 1);
  // The third request makes no second job: it lifts the queued one from priority 1 to 3.
  Request(e, kPreviewRendition, 3);
  ASSERT_EQ(fManager.GetJobCount(), 1);
  EXPECT_EQ(fManager.PeekNextJob()->GetPriority(), 3);

  ManagedJobRef job = fManager.GetNextJob();
  job->Run();
  EXPECT_TRUE(Velmira::gPreviewCache.Exists(e->pixels[1], nullptr));
  EXPECT_EQ(e->status[kPreviewRendition], 0);
  // Emptied by FakeLoadPixels while the job ran.
  EXPECT_FALSE(e->loadJob[kPreviewRendition]);
  // Cached now: a new request queues nothing.
  Request(e, kPreviewRendition, 2);
  EXPECT_EQ(fManager.GetJobCount(), 0);
}

TEST_F(LoadToMemoryTest, DecodedPixelsNeverMakeAJob) {
  auto e = boost::make_shared<CacheElement>("kelvra:fs:file:///a", "a.jpg");
  // These pixels name no file, so there is nothing to read later and the request itself enters
  // them in the cache.
  e->pixels[0] = Decoded();
  Request(e, kThumbnailRendition, 2);
  EXPECT_EQ(fManager.GetJobCount(), 0);
  EXPECT_TRUE(Velmira::gThumbnailCache.Exists(e->pixels[0], nullptr));
}

TEST_F(LoadToMemoryTest, VanishedFileLeavesTheRenditionBad) {
  auto e = boost::make_shared<CacheElement>("kelvra:fs:file:///a", "a.jpg");
  const std::string path = fRoot + "/gone.jpg";
  e->pixels[2] = FileBacked(path);
  Request(e, kFullsizeRendition, 2);
  // Removed after the request but before the run, so the job is already queued and the failure
  // comes up inside Run.
  ASSERT_EQ(::unlink(path.c_str()), 0);
  fManager.GetNextJob()->Run();
  EXPECT_EQ(e->status[kFullsizeRendition], 2);
  EXPECT_EQ(e->cookie[kFullsizeRendition], "Unavailable cache image");
}

TEST_F(LoadToMemoryTest, CancelAndRemoveAll) {
  auto a = boost::make_shared<CacheElement>("kelvra:fs:file:///a", "a.jpg");
  auto b = boost::make_shared<CacheElement>("kelvra:fs:file:///a", "b.jpg");
  a->pixels[0] = FileBacked(fRoot + "/a.jpg");
  b->pixels[0] = FileBacked(fRoot + "/b.jpg");
  Request(a, kThumbnailRendition, 1);
  Request(b, kThumbnailRendition, 1);
  // Both jobs have priority 1, and the test does not depend on which comes out. Cancelling both
  // then covers a job still queued and one already taken.
  ManagedJobRef taken = fManager.GetNextJob();
  a->loadJob[kThumbnailRendition]->Cancel(); // whichever is a's
  b->loadJob[kThumbnailRendition]->Cancel();
  EXPECT_EQ(fManager.GetJobCount(), 0);
  taken->Run(); // cancelled: nothing loaded
  EXPECT_EQ(Velmira::gThumbnailCache.GetNumItems(), 0);

  auto c = boost::make_shared<CacheElement>("kelvra:fs:file:///a", "c.jpg");
  c->pixels[0] = FileBacked(fRoot + "/c.jpg");
  Request(c, kThumbnailRendition, 1);
  // Taken before RemoveAllJobs, which reaches only the jobs still in the queue.
  ManagedJobRef running = fManager.GetNextJob();
  Request(b, kThumbnailRendition, 1);
  fManager.RemoveAllJobs();
  EXPECT_EQ(fManager.GetJobCount(), 0);
  running->Run(); // taken before: still runs
  EXPECT_TRUE(Velmira::gThumbnailCache.Exists(c->pixels[0], nullptr));
}

} // namespace
