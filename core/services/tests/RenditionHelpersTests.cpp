//===- core/services/tests/RenditionHelpersTests.cpp ----------------------===//
//
// Tests of the rendition helpers (raw sizes, main-thread renditions,
// library starts, out-of-memory) and of the performance statistics.
//
//===----------------------------------------------------------------------===//
#include "core/services/RenditionHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "core/services/CoreSettings.h"
#include "core/services/FormatLibraryCalls.h"
#include "core/services/KelvraController.h"
#include "core/services/tests/ControllerTestSupport.h"
#include "formats/handlers/BuiltInFormats.h"
#include "formats/handlers/FBFileFormat.h"
#include "framework/support/CException.h"

using namespace KelvraCore;
using KelvraTest::WaitUntil;

namespace {

// Fills the buffer with one grey value, since the tests look at sizes and flags and not at picture
// content.
Velmira::PixelsPtr MakePixels(uint32_t width, uint32_t height) {
  auto p = Velmira::Pixels::Make(width, height, false, Velmira::kRGB, Velmira::Pixels::kChunky, false, 0, true);
  std::memset(p->Base(), 0x80, p->ByteCount());
  return p;
}

/// A raw handler that renders at the size it is asked, 3:2.
class TestRawFormat : public Velmira::GloamFormat {
public:
  Velmira::PixelsPtr ReadFile(const ZFileSpec&, long size, Velmira::ThumbnailMetaInfo&) override {
    // Notes the size the helper asked for, which can differ from the size its caller wanted. A
    // size of 512 gives 512 by 341, the height being rounded down.
    rendered.push_back(size);
    return MakePixels(uint32_t(size), uint32_t(size * 2 / 3));
  }
  std::vector<long> rendered;
};

// Proofs come out square at the size asked, while drafts are 400 by 300 whatever the caller wants.
class TestPlainFormat : public Velmira::FBEmptyFormat {
public:
  TestPlainFormat() : FBEmptyFormat("Test") {}
  Velmira::PixelsPtr ReadFile(const ZFileSpec&, long size, Velmira::ThumbnailMetaInfo&) override {
    return MakePixels(uint32_t(size), uint32_t(size));
  }
  Velmira::PixelsPtr ReadDraftThumbnail(const ZFileSpec&, Velmira::ThumbnailMetaInfo&) override {
    return MakePixels(400, 300);
  }
};

// Counts messages by kind. Atomic because worker threads send messages too, and global because the
// callback is a plain function.
std::atomic<int> gMessages[16];
void CountMessages(int32_t kind, const boost::shared_ptr<MessageData>&) {
  // Kinds outside the array are dropped rather than written past its end.
  if (kind >= 0 && kind < 16)
    ++gMessages[kind];
}

class RenditionFixture : public ::testing::Test {
protected:
  void SetUp() override {
    // The counters outlive each test, and the tests compare exact totals.
    for (auto& m : gMessages)
      m = 0;
    CoreInitParams params;
    params.appMessage = CountMessages;
    SetCoreInitParams(params);
  }
  void TearDown() override {
    // Only some tests make a controller. It is shut down while still registered, then
    // unregistered, and destroyed last, so the global pointer never names a destroyed object.
    if (fController) {
      fController->Shutdown();
      SetKelvraController(nullptr);
      fController.reset();
    }
    SetCoreInitParams(CoreInitParams());
    SetFormatLibraryCalls(FormatLibraryCalls());
    // The raw handler is a local of its test, so the global pointer to it must not be left for the
    // next one.
    Velmira::GloamFormat::SetInstance(nullptr);
    DeletePerformanceStatistics();
  }
  std::unique_ptr<KelvraController> fController;
  // The test handlers ignore this path and never open it.
  ZFileSpec fFile{Tarvo::CString("/tmp/IMG_0001.CR2")};
};

} // namespace

TEST_F(RenditionFixture, RawFilesRenderAtLeast512AndComeBackAtTheSizeAsked) {
  TestRawFormat raw;
  Velmira::GloamFormat::SetInstance(&raw);
  Velmira::ThumbnailMetaInfo info;
  // The request for 256 is raised to 512 for the handler, and the result is scaled back down. The
  // request for 1024 is above the minimum and passes unchanged, which gives the recorded list 512,
  // 1024.
  Velmira::PixelsPtr small = MakeProofPixels(&raw, fFile, 256, info);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width, 256u);
  Velmira::PixelsPtr large = MakeProofPixels(&raw, fFile, 1024, info);
  ASSERT_TRUE(large);
  EXPECT_EQ(large->width, 1024u);
  EXPECT_EQ(raw.rendered, (std::vector<long>{512, 1024}));

  // Other handlers render at the size asked.
  TestPlainFormat plain;
  Velmira::PixelsPtr p = MakeProofPixels(&plain, fFile, 256, info);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 256u);
}

TEST_F(RenditionFixture, DraftRenditionsAreMarkedAsDraftsAndProofsAreNot) {
  TestPlainFormat plain;
  Velmira::ThumbnailMetaInfo info;
  Velmira::PixelsPtr draft = MakeDraftPixels(&plain, fFile, info);
  ASSERT_TRUE(draft);
  // The handler builds drafts and proofs through the same MakePixels call, so the mark can only
  // come from the helper.
  EXPECT_TRUE(draft->draft);
  Velmira::PixelsPtr proof = MakeProofPixels(&plain, fFile, 256, info);
  ASSERT_TRUE(proof);
  EXPECT_FALSE(proof->draft);
}

namespace {
Velmira::PixelsPtr NeedsMovieLibrary(Velmira::FBFileFormat*, const ZFileSpec&, unsigned long,
                                     Velmira::ThumbnailMetaInfo&, bool& needsQuickTime) {
  // An empty result with this flag set sends MakeProofPixels on to makeFromQuickTime.
  needsQuickTime = true;
  return Velmira::PixelsPtr();
}
// Width equals the size asked, so the tests can tell from it at what size a picture ended up: 300
// gives 300 by 150.
Velmira::PixelsPtr MovieAt(const ZFileSpec&, long size) { return MakePixels(uint32_t(size), uint32_t(size / 2)); }
Velmira::PixelsPtr OutOfMemory(Velmira::FBFileFormat*, const ZFileSpec&, unsigned long, Velmira::ThumbnailMetaInfo&,
                               bool&) {
  throw Tarvo::CSystemError(-108);
}
Velmira::PixelsPtr DiskError(Velmira::FBFileFormat*, const ZFileSpec&, unsigned long, Velmira::ThumbnailMetaInfo&,
                             bool&) {
  // Same exception type as in OutOfMemory with another code, so the test shows that the code
  // decides whether a message is sent.
  throw Tarvo::CSystemError(-36);
}
} // namespace

TEST_F(RenditionFixture, AWorkerHasTheMainThreadMakeMoviePixelsAt1024) {
  fController = std::make_unique<KelvraController>(2);
  SetKelvraController(fController.get());
  FormatLibraryCalls calls;
  calls.makeProofFromFile = NeedsMovieLibrary;
  calls.makeFromQuickTime = MovieAt;
  SetFormatLibraryCalls(calls);
  TestPlainFormat handler;

  // On the main thread it is made there, at the size asked.
  Velmira::ThumbnailMetaInfo info;
  Velmira::PixelsPtr direct = MakeProofPixels(&handler, fFile, 300, info);
  ASSERT_TRUE(direct);
  EXPECT_EQ(direct->width, 300u);

  Velmira::PixelsPtr fromWorker;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    Velmira::ThumbnailMetaInfo workerInfo;
    fromWorker = MakeProofPixels(&handler, fFile, 300, workerInfo);
    done = true;
  });
  // The worker waits for this thread to make the pixels, so joining straight away would hang both.
  // The loop serves requests until the worker reports that it is done.
  while (!done.load()) {
    ServeMainThreadRequest();
    std::this_thread::yield();
  }
  worker.join();
  ASSERT_TRUE(fromWorker);
  EXPECT_EQ(fromWorker->width, 300u); // made at 1,024, resized on the worker
  // The total covers both calls, so the direct one on the main thread sent no request.
  EXPECT_EQ(gMessages[kAppMessageMainThreadRequest].load(), 1);
}

TEST_F(RenditionFixture, OutOfMemoryBecomesMessage7AndOtherSystemErrorsNothing) {
  TestPlainFormat handler;
  Velmira::ThumbnailMetaInfo info;
  FormatLibraryCalls calls;
  calls.makeProofFromFile = OutOfMemory;
  SetFormatLibraryCalls(calls);
  EXPECT_FALSE(MakeProofPixels(&handler, fFile, 256, info));
  EXPECT_EQ(gMessages[kAppMessageOutOfMemory].load(), 1);
  calls.makeProofFromFile = DiskError;
  SetFormatLibraryCalls(calls);
  EXPECT_FALSE(MakeProofPixels(&handler, fFile, 256, info));
  // Still 1 from the first call: the second error also gives an empty result but adds no message.
  EXPECT_EQ(gMessages[kAppMessageOutOfMemory].load(), 1);
}

namespace {
// Stands for the support library in one test and the media library in another. It keeps its value
// between tests, so each sets it to false first.
std::atomic<bool> gLibraryStarted{false};
bool LibraryStarted() { return gLibraryStarted.load(); }
void StartLibrary() { gLibraryStarted = true; }
} // namespace

TEST_F(RenditionFixture, SupportLibraryStartsOnTheMainThreadAndAWorkerGivesUp) {
  FormatLibraryCalls calls;
  calls.isSupportLibraryStarted = LibraryStarted;
  calls.initializeSupportLibrary = StartLibrary;
  SetFormatLibraryCalls(calls);
  gLibraryStarted = false;

  bool aborted = false;
  std::thread worker([&] {
    try {
      EnsureSupportLibraryStarted();
    } catch (const Tarvo::CAbort&) {
      // A plain bool is enough, as it is read only after the join.
      aborted = true;
    }
  });
  worker.join();
  EXPECT_TRUE(aborted);
  EXPECT_EQ(gMessages[kAppMessageStartSupportLibrary].load(), 1);

  // Without a callback nothing is asked and nothing thrown.
  SetCoreInitParams(CoreInitParams());
  // An exception leaving a thread function would end the process, so the plain return of this
  // thread is the check that nothing was thrown.
  std::thread quiet([] { EnsureSupportLibraryStarted(); });
  quiet.join();

  EnsureSupportLibraryStarted(); // main thread: starts it
  EXPECT_TRUE(gLibraryStarted.load());
}

TEST_F(RenditionFixture, MediaLibraryWaitEndsWhenStartedOrOnAHalt) {
  fController = std::make_unique<KelvraController>(2);
  SetKelvraController(fController.get());
  FormatLibraryCalls calls;
  calls.hasQuickTimeInitBeenAttempted = LibraryStarted;
  SetFormatLibraryCalls(calls);
  gLibraryStarted = false;

  std::atomic<bool> returned{false};
  std::thread waiter([&] {
    EnsureQuickTimeInitialised();
    returned = true;
  });
  // Waits for the message before setting the flag; set earlier, the flag could let the waiter
  // return without having asked.
  ASSERT_TRUE(WaitUntil([] { return gMessages[kAppMessageStartMediaLibrary].load() == 1; }));
  gLibraryStarted = true; // what the main thread does on message 12
  waiter.join();
  EXPECT_TRUE(returned.load());

  // The main thread halts the workers instead of serving: the wait ends.
  gLibraryStarted = false;
  std::atomic<bool> aborted{false};
  std::thread halted([&] {
    try {
      EnsureQuickTimeInitialised();
    } catch (const Tarvo::CAbort&) {
      aborted = true;
    }
  });
  // The count runs on from the first waiter, so the second one's message makes it 2.
  ASSERT_TRUE(WaitUntil([] { return gMessages[kAppMessageStartMediaLibrary].load() == 2; }));
  {
    // The flag stays false here, so only the halt can end the wait. The join is inside the block
    // to keep the halt object alive until the waiter has left.
    CHaltWorkerThreads halt;
    halted.join();
  }
  EXPECT_TRUE(aborted.load());
}

TEST_F(RenditionFixture, TimingsAreCountedByKindAndReset) {
  AddTiming(kTimingMetadata, 1.0, 0); // tracking off: nothing
  SetTrackingPerformance(true);
  for (int kind = 0; kind <= 7; ++kind)
    AddTiming(kind, 0.5, 1000);
  PerformanceStatistics s;
  // Fills the struct with a pattern that is not zero, so a field GetPerformanceData failed to
  // write would not pass for an empty count.
  std::memset(&s, 0xFF, sizeof s);
  GetPerformanceData(s);
  EXPECT_EQ(s.metadataCount, 1);
  EXPECT_EQ(s.metadataSeconds, 0.5);
  // Each of the six counters got one entry from the loop. Four of the kinds also add their 1000
  // bytes to the totals checked next, which makes 4000.
  EXPECT_EQ(s.dbInserts + s.dbUpdates + s.blobsWritten + s.blobsRead + s.thumbsCompressed + s.thumbsDecompressed, 6);
  EXPECT_EQ(s.blobBytesWritten + s.blobBytesRead + s.compressedBytes + s.decompressedBytes, 4000u);
  EXPECT_EQ(s.draftCount + s.proofCount, 0);

  // Off and on again keeps the figures.
  SetTrackingPerformance(false);
  // Ignored while tracking is off, so dbInserts stays at the 1 from the loop; a 2 would mean it
  // was counted, a 0 that switching cleared the figures.
  AddTiming(kTimingDbInsert, 1.0, 0);
  SetTrackingPerformance(true);
  GetPerformanceData(s);
  EXPECT_EQ(s.dbInserts, 1);

  TestPlainFormat handler;
  Velmira::ThumbnailMetaInfo info;
  // MakeDraftPixels records its own timing, which gives the resets below a draft figure to keep or
  // clear.
  MakeDraftPixels(&handler, ZFileSpec(Tarvo::CString("/tmp/x.jpg")), info);
  // The argument selects what is cleared: 4 empties the database and blob figures but keeps
  // metadata and drafts, and 7 clears those as well.
  ResetPerformanceStatistics(4);
  GetPerformanceData(s);
  EXPECT_EQ(s.dbInserts, 0);
  EXPECT_EQ(s.blobBytesRead, 0u);
  EXPECT_EQ(s.metadataCount, 1);
  EXPECT_EQ(s.draftCount, 1);
  ResetPerformanceStatistics(7);
  GetPerformanceData(s);
  EXPECT_EQ(s.metadataCount + s.draftCount, 0);
  EXPECT_EQ(s.draftSeconds, 0.0);
}

namespace {
Velmira::PixelsPtr AnyDraft(Velmira::FBFileFormat*, const ZFileSpec&, Velmira::ThumbnailMetaInfo&) {
  return MakePixels(600, 400);
}
// Leaves the bool argument untouched, so no movie library is asked for and these pixels are the
// result.
Velmira::PixelsPtr AnyProof(Velmira::FBFileFormat*, const ZFileSpec&, unsigned long size, Velmira::ThumbnailMetaInfo&,
                            bool&) {
  return MakePixels(uint32_t(size), uint32_t(size));
}
} // namespace

TEST_F(RenditionFixture, TimeRenditionCountsADraftTwiceAndOtherModesOnlyOnce) {
  FormatLibraryCalls calls;
  calls.makeDraftFromFile = AnyDraft;
  calls.makeProofFromFile = AnyProof;
  SetFormatLibraryCalls(calls);
  SetTrackingPerformance(true);
  // Starts negative, so the check for zero or more also shows that TimeRendition wrote a value.
  double seconds = -1;
  EXPECT_TRUE(TimeRendition(Tarvo::CString("/tmp/some.jpg"), 0, 0, seconds));
  EXPECT_GE(seconds, 0.0);
  EXPECT_TRUE(TimeRendition(Tarvo::CString("/tmp/some.jpg"), 2, 128, seconds));
  EXPECT_TRUE(TimeRendition(Tarvo::CString("/tmp/some.jpg"), 1, 128, seconds));
  PerformanceStatistics s;
  std::memset(&s, 0, sizeof s);
  GetPerformanceData(s);
  // Mode 0 accounts for both drafts. The two proof modes add none here, and their 1 and 2 make up
  // the 3 below.
  EXPECT_EQ(s.draftCount, 2);
  EXPECT_EQ(s.proofCount, 3); // mode 2 once, mode 1 twice
}
