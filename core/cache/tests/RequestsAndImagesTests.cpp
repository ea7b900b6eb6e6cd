//===- core/cache/tests/RequestsAndImagesTests.cpp ------------------===//
//
// Infoset requests and their absorption, status dispatch and interest,
// cache exports, cached images (image store, load jobs, memory-only full
// size, keyed pixels), direct pixel setters and cache-entry copies.
//
//===----------------------------------------------------------------------===//
#include "NodeModelTestSupport.h"

#include <fstream>

#include "core/cache/CacheJobs.h"
#include "core/services/DateConversions.h"
#include "formats/pixels/Pixels.h"
#include "formats/pixels/PixelsCache.h"
#include "framework/support/CBlock.h"

namespace KelvraCore::test {
namespace {

// Requests in these tests go to one recording model, and the checks match its log by text. In
// "Refresh 7 2 4" the numbers are the infoset kind, the priority and the level, here a thumbnail
// at normal priority and unlimited level.
class RequestTest : public CacheTest {
protected:
  // Counts run over the whole life of the model and do not tell elements apart. Two elements
  // sharing the model add to the same total, so later expectations in a test are running sums.
  int Refreshes(const std::string& call) { return model->Count(call); }
  boost::shared_ptr<TableModel> model = boost::make_shared<TableModel>();
};

TEST_F(RequestTest, RepeatedThumbnailRequestsAreAbsorbedUnlessRaised) {
  CacheElementRef element = MakeElement("kelvra:fs:file:///a.jpg", model);
  element->RequestInfoset(kThumbnailInfoset, {}, {}, kPriorityNormal, kLevelUnlimited, 0, false, 0);
  // Low priority is below the pending normal request, so nothing new reaches the model. The high
  // request further down exceeds it and goes out as its own refresh.
  element->RequestInfoset(kThumbnailInfoset, {}, {}, kPriorityLow, kLevelUnlimited, 0, false, 0);
  EXPECT_EQ(Refreshes("Refresh 7 2 4"), 1);
  EXPECT_EQ(Refreshes("Refresh 7 1 4"), 0);
  element->RequestInfoset(kThumbnailInfoset, {}, {}, kPriorityHigh, kLevelUnlimited, 0, false, 0);
  EXPECT_EQ(Refreshes("Refresh 7 3 4"), 1);

  // Level 4 while level 3 is pending: only the "all" form passes.
  CacheElementRef other = MakeElement("kelvra:fs:file:///b.jpg", model);
  other->RequestInfoset(kThumbnailInfoset, {}, {}, kPriorityNormal, kLevelLowEvenIfLowQuality, 0, false, 0);
  other->RequestInfoset(kThumbnailInfoset, {}, {}, kPriorityNormal, kLevelUnlimited, 0, false, 0);
  // The one match is still the first element's request. This element's level 3 refresh has a
  // different text, and its level 4 request was absorbed at equal priority.
  EXPECT_EQ(Refreshes("Refresh 7 2 4"), 1);
  // A custom request named "all" reaches the thumbnail too, and the pending level 3 request does
  // not hold it back. That takes the shared total from 1 to 2.
  other->RequestInfoset(kCustomInfoset, C("all"), {}, kPriorityNormal, kLevelUnlimited, 0, false, 0);
  EXPECT_EQ(Refreshes("Refresh 7 2 4"), 2);
}

TEST_F(RequestTest, AGoodCurrentThumbnailIsLoadedInsteadOfRequested) {
  CacheElementRef element = MakeElement("kelvra:fs:file:///a.jpg", model);
  // The good status and its cookie "c" are what let the next request skip the refresh: the model
  // is asked whether that cookie is still current.
  element->SetThumbnailStatus(InfosetStatus(C("c"), kStatusGood, 0));
  element->RequestInfoset(kThumbnailInfoset, {}, {}, kPriorityNormal, kLevelUnlimited, 0, true, 0);
  EXPECT_EQ(Refreshes("Refresh 7 2 4"), 0);
  EXPECT_EQ(model->askedCookies[kThumbnailInfoset], "c");
  // The table is keyed by infoset kind and level, so this answer applies to thumbnail requests at
  // level 4. The element still holds its good status, and it is the model's reply that forces the
  // refresh.
  model->answers[{kThumbnailInfoset, 4}] = kStatusBad; // stale now
  element->RequestInfoset(kThumbnailInfoset, {}, {}, kPriorityNormal, kLevelUnlimited, 0, true, 0);
  EXPECT_EQ(Refreshes("Refresh 7 2 4"), 1);
  // The wish to load pixels, passed as true in the request, is kept on the infoset while the
  // refresh is under way, so that it is not lost when there is nothing current to load yet.
  EXPECT_TRUE(element->GetThumbnailInfoset()->GetLoadPixelsWhenGood());
}

TEST_F(RequestTest, CustomInfosetsAndTheWordAll) {
  // This name differs from the special word in case and comes with a second string, "x". It must
  // be handled as one ordinary custom infoset.
  auto prototype = Infoset::CreateCustom(C("ALL"), C("x"), MemberTypeTableRef(new MemberTypeTable()));
  CacheElementRef element = MakeElement("kelvra:fs:file:///a.jpg", model);
  InfosetRef custom = element->AddCustomInfoset(prototype);
  element->RequestInfoset(kCustomInfoset, C("ALL"), C("x"), kPriorityNormal, kLevelUnlimited, 0, false, 0);
  EXPECT_EQ(Refreshes("Refresh 0 2 4"), 1);
  EXPECT_EQ(Refreshes("Refresh 1 2 4"), 0); // not every infoset

  auto log = boost::make_shared<NoticeLog>();
  element->AddListener(ListenerFor(log));
  // A status that arrives while there is interest is stored, ends the pending request and sends a
  // single notice, logged as change 2.
  element->SetInfosetStatus(kCustomInfoset, C("ALL"), C("x"), InfosetStatus(C("k"), kStatusGood, 0));
  EXPECT_EQ(custom->GetStatus(), kStatusGood);
  EXPECT_FALSE(custom->IsRequestPending());
  EXPECT_EQ(log->Changes(), std::vector<int32_t>{2});

  // Nobody listening: the record is dropped, the request forgotten.
  element->RequestInfoset(kCustomInfoset, C("all"), {}, kPriorityNormal, kLevelUnlimited, 0, false, 0);
  element->SetInterest(false);
  // Puts a request in place by hand, so that the later check for no pending request has something
  // to see cleared.
  custom->SetRequest(4, 2);
  // The listener added above is still attached, yet interest is what decides. The bad status with
  // cookie "k2" is not stored, the infoset stays good and the log gains no second entry.
  element->SetInfosetStatus(kCustomInfoset, C("ALL"), C("x"), InfosetStatus(C("k2"), kStatusBad, 0));
  EXPECT_EQ(custom->GetStatus(), kStatusGood);
  EXPECT_FALSE(custom->IsRequestPending());
  EXPECT_EQ(log->Changes(), std::vector<int32_t>{2});
}

TEST_F(RequestTest, InterestHoldsTheElementInTheRelay) {
  CacheElementRef element = CacheElement::Create(handler, C("kelvra:fs:file:///a.jpg"), model);
  CallbackRef first = ListenerFor(boost::make_shared<NoticeLog>());
  CallbackRef second = ListenerFor(boost::make_shared<NoticeLog>());
  element->RegisterInterest(first);
  element->RegisterInterest(second);
  // The second listener joins interest that already exists, so the model hears of it once, not
  // once per listener.
  EXPECT_EQ(model->Count("Register"), 1);
  EXPECT_EQ(GetCacheRelay().FindElement(element->GetPath()), element);
  element->UnregisterInterest(first); // another still listed: interest goes anyway
  EXPECT_FALSE(element->HasInterest());
  EXPECT_FALSE(element->IsRelayHeld());
  EXPECT_FALSE(GetCacheRelay().FindElement(element->GetPath()));
  // Losing interest does not empty the listener list: the second callback stays listed although
  // the relay no longer finds the element.
  EXPECT_EQ(element->GetListeners().size(), 1u);

  // Releasing structural interest queues the trim; a second release drops
  // the earlier entry.
  CallbackRef structural = ListenerFor(boost::make_shared<NoticeLog>());
  element->RegisterStructuralInterest(structural);
  element->UnregisterStructuralInterest(structural);
  element->RegisterStructuralInterest(structural);
  element->UnregisterStructuralInterest(structural);
  // Two releases leave one entry, and the plain interest given up earlier in this test adds none.
  // The count is exact, so anything else queued in the shared relay would break it.
  EXPECT_EQ(GetCacheRelay().GetPendingTrims().size(), 1u);
  EXPECT_NE(element->GetReleaseTime(), 0);
}

TEST_F(RequestTest, AListenerLeavesAnInterestItDidNotBringAsItWas) {
  // A listed child's interest comes from the relay (an empty registration
  // here): listeners coming and going leave it, the model and the relay be.
  CacheElementRef element = CacheElement::Create(handler, C("kelvra:fs:file:///a.jpg"), model);
  // An empty callback registers interest without adding a listener. This is the interest that must
  // outlive the listeners in the loop.
  element->RegisterInterest(CallbackRef());
  auto log = boost::make_shared<NoticeLog>();
  // The second round shows that the first left nothing behind: a listener that wrongly took over
  // the interest could pass once and then fail.
  for (int round = 0; round < 2; ++round) {
    CallbackRef listener = ListenerFor(log);
    element->RegisterInterest(listener);
    element->UnregisterInterest(listener);
    EXPECT_TRUE(element->HasInterest());
    EXPECT_EQ(GetCacheRelay().FindElement(element->GetPath()), element);
    EXPECT_TRUE(element->GetListeners().empty());
  }
  // The single registration is the empty one made before the loop. The listeners in both rounds
  // reached the model neither on arrival nor on leaving.
  EXPECT_EQ(model->Count("Register"), 1);
  EXPECT_EQ(model->Count("Unregister"), 0);
  // Withdrawn outright, then brought by a listener: its leaving takes it.
  element->UnregisterInterest(CallbackRef());
  EXPECT_FALSE(element->HasInterest());
  EXPECT_FALSE(GetCacheRelay().FindElement(element->GetPath()));
  CallbackRef listener = ListenerFor(log);
  element->RegisterInterest(listener);
  EXPECT_TRUE(GetCacheRelay().FindElement(element->GetPath()));
  element->UnregisterInterest(listener);
  EXPECT_FALSE(element->HasInterest());
  EXPECT_FALSE(element->IsRelayHeld());
  // One call comes from withdrawing the empty registration and one from the last listener, which
  // had brought the interest itself.
  EXPECT_EQ(model->Count("Unregister"), 2);
}

TEST_F(RequestTest, ExportsAreQueuedOnceAndRaised) {
  CacheElementRef folder = MakeElement("kelvra:fs:file:///f", model);
  folder->AddDescriptors(kDescContainer);
  folder->AddItemFlags(kItemPhysicalFile);
  // The first call creates the job at priority 1 without force. The second call must find that
  // job, raise it to 3 and switch force on, rather than queue another for the same folder.
  folder->ExportCache(1, nullptr, false);
  ManagedJobRef job = folder->GetCacheExportJob();
  ASSERT_TRUE(job.get());
  EXPECT_EQ(job->GetPriority(), 1);
  // The export asks for the item infoset at normal priority, 2, whatever its own priority is. Here
  // that was 1.
  EXPECT_EQ(Refreshes("Refresh 2 2 4"), 1); // the item infoset was not good
  folder->ExportCache(3, nullptr, true);
  EXPECT_EQ(folder->GetCacheExportJob(), job);
  EXPECT_EQ(job->GetPriority(), 3);
  // The cast relies on this slot holding a CacheExporter, and no check is made at run time.
  EXPECT_TRUE(static_cast<CacheExporter*>(job.get())->GetForce());
  EXPECT_EQ(controller.GetCacheExportManager()->GetJobCount(), 1);
  job->Cancel(); // lets go of the folder
  EXPECT_EQ(controller.GetCacheExportManager()->GetJobCount(), 0);
}

// Cached images --------------------------------------------------------------------------------

class ImagesTest : public CacheTest {
protected:
  // One object serves as both path source and image store, so files written by the helper are the
  // ones elements find. The pixel caches outlive a single test and are emptied here so that no
  // earlier pixels answer a lookup.
  void SetUp() override {
    CacheTest::SetUp();
    paths.reset(new FolderImagePaths(folder.path));
    SetCachedImagePaths(paths.get());
    SetImageStore(paths.get());
    Velmira::ClearPixelsCaches(7);
  }
  // Queued load jobs are cancelled before the base fixture is taken down. The full-volume flag
  // lives in the shared relay and one test leaves it set, so it is reset here for the tests that
  // follow.
  void TearDown() override {
    CancelQueuedJobs(*controller.GetLoadPixelsToMemoryManager());
    GetCacheRelay().SetCacheVolumeFull(false);
    Velmira::ClearPixelsCaches(7);
    CacheTest::TearDown();
  }
  /// A small JPEG file as the element's cached image of that code.
  void WriteCachedImage(const CacheElementRef& element, int32_t code) {
    auto pixels = Velmira::Pixels::Make(8, 8, false, Velmira::kRGB, Velmira::Pixels::kChunky, false, 3, true);
    // Every byte is 0x80, which gives a flat mid-gray image. The tests need a file that decodes,
    // not particular colors.
    std::memset(pixels->Base(), 0x80, pixels->ByteCount());
    Tarvo::CMemoryBlock block;
    // A fatal assertion returns from this helper alone, and the calling test goes on without the
    // file.
    ASSERT_TRUE(pixels->ToJPEGBlock(block));
    Tarvo::CString path;
    paths->GetCachedImagePath(*element, code, path, true);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a caller can read or remove it.
    std::ofstream(S(path), std::ios::binary)
        .write(static_cast<const char*>(block.Data()), static_cast<std::streamsize>(block.Size()));
  }
  /// An element as a row builds it: record identifier, flags, looked-up
  /// flags clear.
  CacheElementRef StoredElement(const std::string& path, uint32_t cached) {
    // The record identifier is set by hand and no row is inserted. Clearing the looked-up flags
    // matters most: the next getter then goes to the image store instead of taking an earlier
    // lookup as final.
    CacheElementRef element = MakeElement(path);
    element->SetRecordId(5);
    element->SetCachedImageFlags(cached);
    // The two getters return different infoset types, so both are cast to the shared base to let
    // the list have one element type.
    for (auto infoset : {boost::static_pointer_cast<PixelsInfoset>(element->GetThumbnailInfoset()),
                         boost::static_pointer_cast<PixelsInfoset>(element->GetPreviewInfoset())})
      infoset->SetLookedUp(false);
    return element;
  }

  // Declared before the paths object because members are destroyed in reverse order, so the folder
  // outlives the object that refers to it.
  TempFolder folder;
  std::unique_ptr<FolderImagePaths> paths;
};

TEST_F(ImagesTest, APromisedPreviewThatIsGoneTurnsBad) {
  CacheElementRef element = StoredElement("kelvra:fs:file:///a.jpg", kHasCachedPreview);
  element->SetPreviewStatus(InfosetStatus(C("p"), kStatusGood, 0));
  // The flags promise a preview but no file was written. This call does the lookup, and the bad
  // status, the new cookie and the code checked below are its side effects, so it has to come
  // first.
  EXPECT_FALSE(element->GetPreviewInfoset()->GetPreview());
  EXPECT_EQ(element->GetPreviewInfoset()->GetStatus(), kStatusBad);
  EXPECT_EQ(S(element->GetPreviewCookie()), "Missing cache preview");
  EXPECT_EQ(element->GetPreviewInfoset()->GetStatusCode(), 2);

  // A container never takes pixels from the image store.
  CacheElementRef folderElement = StoredElement("kelvra:fs:file:///f", kHasCachedThumbnail);
  folderElement->AddDescriptors(kDescContainer);
  WriteCachedImage(folderElement, kCachedThumbnail);
  EXPECT_FALSE(folderElement->GetThumbnailInfoset()->GetThumbnail());
  // The file exists this time, yet it is not used. The status stays unknown rather than turning
  // bad, since for a container nothing was looked for and missed.
  EXPECT_EQ(folderElement->GetThumbnailInfoset()->GetStatus(), kStatusUnknown);
}

namespace {
// Stands in for a load job and counts cancellations. Its Cancel does not call the base, so
// emptying a slot is the element's own doing.
class IdleJob : public ManagedJob {
public:
  IdleJob() : ManagedJob(2, nullptr) {}
  void Run() override {}
  void Cancel() override { ++cancels; }
  int cancels = 0;
};
} // namespace

TEST_F(ImagesTest, EachImageKindKeepsItsOwnLoadJob) {
  CacheElementRef element = StoredElement("kelvra:fs:file:///a.jpg", kHasCachedThumbnail);
  auto* thumbnail = new IdleJob();
  auto* preview = new IdleJob();
  // The references own the jobs. The raw pointers stay valid for reading the counters until these
  // go out of scope at the end of the test.
  ManagedJobRef thumbnailJob(thumbnail), previewJob(preview);
  element->SetLoadJob(kThumbnailInfoset, thumbnailJob);
  element->SetLoadJob(kPreviewInfoset, previewJob);
  element->SetLoadJob(kMetadataInfoset, thumbnailJob); // no such slot
  EXPECT_EQ(element->GetLoadJob(kThumbnailInfoset), thumbnailJob);
  EXPECT_EQ(element->GetLoadJob(kPreviewInfoset), previewJob);
  EXPECT_FALSE(element->GetLoadJob(kFullsizeInfoset).get());
  EXPECT_FALSE(element->GetLoadJob(kMetadataInfoset).get());

  element->SetLoadJob(kThumbnailInfoset, ManagedJobRef());
  EXPECT_FALSE(element->GetLoadJob(kThumbnailInfoset).get());
  EXPECT_EQ(element->GetLoadJob(kPreviewInfoset), previewJob);
  // Once every slot is empty they are empty still, and fill again.
  element->SetLoadJob(kPreviewInfoset, ManagedJobRef());
  EXPECT_FALSE(element->GetLoadJob(kPreviewInfoset).get());
  element->SetLoadJob(kFullsizeInfoset, thumbnailJob);
  EXPECT_EQ(element->GetLoadJob(kFullsizeInfoset), thumbnailJob);
  // A cancelled refresh cancels its kind's job and only that one.
  element->SetLoadJob(kPreviewInfoset, previewJob);
  element->CancelRefresh(kPreviewInfoset, C(""), C(""));
  EXPECT_EQ(preview->cancels, 1);
  EXPECT_FALSE(element->GetLoadJob(kPreviewInfoset).get());
  EXPECT_EQ(element->GetLoadJob(kFullsizeInfoset), thumbnailJob);
  // The thumbnail slot is empty by now, and the job named for it sits in the full-size slot.
  // Cancelling goes by slot, so its counter stays at 0.
  element->CancelRefresh(kThumbnailInfoset, C(""), C(""));
  EXPECT_EQ(thumbnail->cancels, 0);
  element->ClearJobSlots();
  for (int32_t kind : {kThumbnailInfoset, kPreviewInfoset, kFullsizeInfoset})
    EXPECT_FALSE(element->GetLoadJob(kind).get()) << kind;
  // Clearing the slots lets go of the jobs without cancelling them: the total is still the one
  // cancelled preview.
  EXPECT_EQ(thumbnail->cancels + preview->cancels, 1);
}

TEST_F(ImagesTest, CachedThumbnailsLoadOnceInTheBackground) {
  CacheElementRef element = StoredElement("kelvra:fs:file:///a.jpg", kHasCachedThumbnail);
  WriteCachedImage(element, kCachedThumbnail);
  element->SetThumbnailStatus(InfosetStatus(C("t"), kStatusGood, 0));
  auto log = boost::make_shared<NoticeLog>();
  // Attached after the status is set, so the log holds what the load itself reports and nothing
  // from the setup.
  element->AddListener(ListenerFor(log));

  element->LoadPixelsToMemory(kThumbnailInfoset, 4);
  ManagedJobRef job = element->GetLoadJob(kThumbnailInfoset);
  ASSERT_TRUE(job.get());
  // The argument is not simply copied to the job: 4 gives priority 0, a later 1 leaves it at 0,
  // and 3 raises it to 3. All three calls share one job.
  EXPECT_EQ(job->GetPriority(), 0);
  element->LoadPixelsToMemory(kThumbnailInfoset, 1);
  EXPECT_EQ(job->GetPriority(), 0);
  element->LoadPixelsToMemory(kThumbnailInfoset, 3);
  EXPECT_EQ(job->GetPriority(), 3);
  EXPECT_EQ(controller.GetLoadPixelsToMemoryManager()->GetJobCount(), 1);

  ManagedJobRef next = controller.GetLoadPixelsToMemoryManager()->GetNextJob();
  ASSERT_EQ(next, job);
  // The job is run by hand on the test's own thread, so its results can be checked right away
  // without waiting.
  next->Run();
  EXPECT_FALSE(element->GetLoadJob(kThumbnailInfoset).get());
  EXPECT_EQ(log->Changes(), std::vector<int32_t>{2});
  EXPECT_TRUE(Velmira::gThumbnailCache.Exists(element->GetThumbnailPixels(), nullptr));
  element->LoadPixelsToMemory(kThumbnailInfoset, 2); // resident: no job
  EXPECT_FALSE(element->GetLoadJob(kThumbnailInfoset).get());

  // The file goes before the next decode: bad, never stale pixels.
  Velmira::ClearPixelsCaches(7);
  // With the cache emptied the pixels are no longer resident, so a new job is queued. The file is
  // removed between queueing and running, which makes the decode fail and not the request.
  element->LoadPixelsToMemory(kThumbnailInfoset, 2);
  Tarvo::CString path;
  paths->GetCachedImagePath(*element, kCachedThumbnail, path, false);
  std::filesystem::remove(S(path));
  controller.GetLoadPixelsToMemoryManager()->GetNextJob()->Run();
  EXPECT_EQ(S(element->GetThumbnailCookie()), "Unavailable cache image");
  EXPECT_EQ(element->GetThumbnailInfoset()->GetStatus(), kStatusBad);
}

TEST_F(ImagesTest, GoodImagesAreMarkedForTheStoreUnlessImported) {
  CacheElementRef element = MakeElement("kelvra:fs:file:///a.jpg");
  element->SetPreviewStatus(InfosetStatus(C("Imported"), kStatusBad, 0));
  element->SetPreviewStatus(InfosetStatus(C("p"), kStatusGood, 0));
  // The order of the two statuses matters: the earlier "Imported" cookie keeps the preview from
  // being marked when it turns good. The same sequence on the thumbnail does mark it, so the
  // exemption does not cover thumbnails.
  EXPECT_FALSE(element->GetDirtyFlags() & kDirtyPreview);
  element->SetThumbnailStatus(InfosetStatus(C("Imported"), kStatusBad, 0));
  element->SetThumbnailStatus(InfosetStatus(C("t"), kStatusGood, 0));
  EXPECT_TRUE(element->GetDirtyFlags() & kDirtyThumbnail);
}

TEST_F(ImagesTest, DirectSettersKeysAndAFullVolume) {
  CacheElementRef element = MakeElement("kelvra:fs:file:///a.jpg");
  auto pixels = Velmira::Pixels::Make(4, 4, false, Velmira::kRGB, Velmira::Pixels::kChunky, false, 3, true);
  KelvraNodeRef key = KelvraNode::MakeNodeForElement(
      C("kelvra:fs:file:///page"), element->GetHandler(), 2, element, element->GetModel());
  // The relay is shared, so the count is compared with its value beforehand. Setting the same key
  // twice must replace the entry and add 1, not 2.
  const size_t before = GetCacheRelay().GetPixelCount();
  element->SetPreview(key.get(), pixels);
  element->SetPreview(key.get(), pixels);
  EXPECT_EQ(GetCacheRelay().GetPixelCount(), before + 1);
  EXPECT_EQ(element->GetPreviewInfoset()->GetPreview(key.get()), pixels);
  // Another node never sees the key's pixels.
  KelvraNodeRef stranger = KelvraNode::MakeNodeForElement(
      C("kelvra:fs:file:///other"), element->GetHandler(), 2, element, element->GetModel());
  // The failed lookup also changes state: the preview turns bad, even though pixels are still held
  // for the first key.
  EXPECT_FALSE(element->GetPreviewInfoset()->GetPreview(stranger.get()));
  EXPECT_EQ(element->GetPreviewInfoset()->GetStatus(), kStatusBad);

  // Full size kept only in memory: there while the pixel cache holds it.
  SetPersistFullsize(false);
  element->SetFullsize(pixels, nullptr);
  EXPECT_EQ(element->GetFullsizeInfoset()->GetFullsize(), pixels);
  EXPECT_EQ(S(element->GetFullsizePixels()->path), "d");
  Velmira::ClearPixelsCaches(Velmira::kFullsizeCacheBit);
  // Makes the status good again after the cache was emptied, so that the getter has a promise to
  // find broken. It then turns the status bad and clears the cookie, where a missing preview gets
  // a cookie naming the reason.
  element->SetFullsizeStatus(InfosetStatus(C("f"), kStatusGood, 0));
  EXPECT_FALSE(element->GetFullsizeInfoset()->GetFullsize());
  EXPECT_EQ(element->GetFullsizeInfoset()->GetStatus(), kStatusBad);
  EXPECT_TRUE(element->GetFullsizeCookie().IsEmpty());
  // Put back by hand because the fixture's teardown does not do it. The checks in between have to
  // stay non-fatal, or this line would be skipped.
  SetPersistFullsize(true);

  GetCacheRelay().SetCacheVolumeFull(true);
  // The setter empties the variable it is given, so it gets a copy of the reference. With the
  // volume full the element keeps no pixels, yet the infoset counts as looked up, which is why
  // that flag is cleared first.
  auto given = pixels;
  element->GetThumbnailInfoset()->SetLookedUp(false);
  element->SetThumbnail(given);
  EXPECT_FALSE(given);
  EXPECT_FALSE(element->GetThumbnailPixels());
  EXPECT_TRUE(element->GetThumbnailInfoset()->IsLookedUp());
}

// Cache-entry copies on the node store --------------------------------------------------------------

class CopyTest : public ImagesTest {
protected:
  // The real store replaces the fixture's own after the base setup has run. It is cleared first,
  // as rows from an earlier test would disturb the inserts. A fatal failure here keeps the test
  // body from running.
  void SetUp() override {
    ImagesTest::SetUp();
    store = RealStore();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->Clear());
    SetNodeStore(store);
  }
  void TearDown() override {
    // The base member has to be named in full because this class declares a member of the same
    // name. It is put back before the base teardown runs.
    SetNodeStore(&this->CacheTest::store);
    ImagesTest::TearDown();
  }
  /// A stored image file with a quick-metadata cookie.
  CacheElementRef Source(int64_t created, const XMP_DateTime& best) {
    CacheElementRef source = MakeElement("kelvra:fs:file:///s/a.jpg");
    source->SetName(C("a.jpg"));
    source->SetCreationDate(created);
    source->SetBestCreationDate(best);
    source->AddContentCapabilities(0x400);
    source->SetInfosetCookie(kQuickMetadataInfoset, {}, {}, C("q"));
    source->SetInfosetCookie(kThumbnailInfoset, {}, {}, C("t"));
    uint32_t id = 0;
    // A non-fatal check, since fatal assertions cannot be used in a function that returns a value.
    EXPECT_TRUE(store->InsertRecord(*source, id));
    // The updates below are given nothing but the element, so it must carry the new row's
    // identifier before they run.
    source->SetRecordId(static_cast<int32_t>(id));
    store->UpdateItemContent(*source);
    store->UpdateQuickMetadata(*source);
    store->UpdateCookies(*source);
    return source;
  }
  /// The copy's model gives the copy its own creation date.
  boost::shared_ptr<RecordingModel> CopyModel(int64_t created) {
    struct Model : RecordingModel {
      int64_t date;
      void RefreshInfoset(const CacheElementRef& element, int32_t kind, const Tarvo::CString&,
                          const Tarvo::CString&, int32_t, int32_t, int32_t, int32_t) override {
        // The date is filled in on an immediate refresh alone. Other kinds are ignored, so a copy
        // that never asked for that infoset would not get the model's date.
        if (kind == kImmediateInfoset)
          element->SetCreationDate(date);
      }
    };
    auto model = boost::make_shared<Model>();
    model->date = created;
    return model;
  }
  // Reads back the creation date held in the row for a path. With no such row the default date is
  // returned, so a copy that was never stored shows up as a wrong date in the comparison.
  XMP_DateTime Stored(const std::string& path) {
    BasicResultSetRef row = store->LoadRecord(C("fileSystem"), 0, C(path));
    XMP_DateTime created;
    if (row && row->Next())
      row->GetCreated(created);
    return created;
  }
  // Hides the base fixture's member of the same name. The pointer is borrowed and not freed here.
  SqlStore* store = nullptr;
};

TEST_F(CopyTest, TheCopyKeepsACaptureDateOrTakesItsOwnCreationDate) {
  const int64_t day = 86400;
  // The last factor makes the final step 64-bit. 3600 * 24 * 365 is 31,536,000 and fits an int,
  // but times 110 it is 3,468,960,000, beyond the 32-bit signed limit.
  const int64_t sourceCreated = 3600 * 24 * 365 * 110LL; // some date in 2014
  const int64_t copyCreated = sourceCreated + 30 * day;

  XMP_DateTime same;
  LongDateTimeToXMPDateTime(sourceCreated, same);
  // The best date equals the file's creation date, so it does not count as a capture date. The
  // copy's row must then hold the copy's own date, 30 days later.
  CacheElementRef source = Source(sourceCreated, same);
  WriteCachedImage(source, kCachedThumbnail);
  source->CopyCacheEntry(C("kelvra:fs:file:///t/a.jpg"), CopyModel(copyCreated));
  XMP_DateTime expected;
  LongDateTimeToXMPDateTime(copyCreated, expected);
  EXPECT_EQ(XMPDateTimeToSeconds(Stored("kelvra:fs:file:///t/a.jpg")), XMPDateTimeToSeconds(expected));
  EXPECT_TRUE(std::filesystem::exists(folder.path + "/0-a.jpg"));

  XMP_DateTime capture;
  // 400 days before creation, so the best date differs from the creation date and counts as a
  // capture date. The copy must keep it and ignore its own later creation date.
  LongDateTimeToXMPDateTime(sourceCreated - 400 * day, capture);
  // The second half stores a source under the same path again, so the first source and its copy
  // are removed beforehand.
  ASSERT_TRUE(store->Clear());
  source = Source(sourceCreated, capture);
  source->CopyCacheEntry(C("kelvra:fs:file:///u/a.jpg"), CopyModel(copyCreated));
  EXPECT_EQ(XMPDateTimeToSeconds(Stored("kelvra:fs:file:///u/a.jpg")), XMPDateTimeToSeconds(capture));
}

TEST_F(CopyTest, AStaleRowAtTheTargetIsReplaced) {
  XMP_DateTime none;
  CacheElementRef source = Source(1000, none);
  CacheElementRef stale = MakeElement("kelvra:fs:file:///t/a.jpg");
  uint32_t staleId = 0;
  // Puts a row at the target path before the copy is made, from a separate element that has no
  // quick-metadata cookie set here.
  ASSERT_TRUE(store->InsertRecord(*stale, staleId));
  source->CopyCacheEntry(C("kelvra:fs:file:///t/a.jpg"), CopyModel(2000));
  BasicResultSetRef row = store->LoadRecord(C("fileSystem"), 0, C("kelvra:fs:file:///t/a.jpg"));
  ASSERT_TRUE(row && row->Next());
  uint32_t id = 0;
  row->GetId(id);
  // A new identifier shows that the old row was replaced and not updated in place. The cookie "q"
  // below then shows that the new row carries the source's data.
  EXPECT_NE(id, staleId);
  Tarvo::CString cookie;
  row->GetQuickMetadataCookie(cookie);
  EXPECT_EQ(S(cookie), "q");
}

} // namespace
} // namespace KelvraCore::test
