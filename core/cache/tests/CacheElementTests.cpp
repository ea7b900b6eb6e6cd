//===- core/cache/tests/CacheElementTests.cpp -----------------------===//
//
// Tests of the cache element: creation, the record getters, setters,
// infosets, listeners, store work (dirty marks, removal, full size,
// cookies) and the legacy cache files of a folder.
//
//===----------------------------------------------------------------------===//
#include "CacheTestSupport.h"

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include <zlib.h>

namespace KelvraCore::test {
namespace {

namespace fs = std::filesystem;

// Gives each test a directory of its own on disk, for the cached images and legacy cache files, on
// top of the store, handler and controller used from the base fixture.
class CacheElementTest : public CacheTest {
protected:
  void SetUp() override {
    CacheTest::SetUp();
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/kelvra-element-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override {
    // The base is torn down first, while the directory still exists, so whatever it releases can
    // still reach its files.
    CacheTest::TearDown();
    fs::remove_all(root);
  }
  // The temporary stream is closed at the end of the statement, so the one-byte file is complete
  // on disk when this returns.
  void Touch(const std::string& path) { std::ofstream(path) << "x"; }
  StoreUpdateManager& Manager() { return *controller.GetStoreUpdateManager(); }

  std::string root;
};

TEST_F(CacheElementTest, CreationWithAndWithoutModel) {
  // With no model from the handler the element exists but is not live, and its parent path is
  // empty with a hash of 0.
  handler->makesModels = false;
  CacheElementRef none = CacheElement::Create(handler, C("kelvra:fs:file:///Users/a/b.jpg"), {});
  EXPECT_FALSE(none->IsLive());
  EXPECT_EQ(S(none->GetParentPath()), "");
  EXPECT_EQ(none->GetParentPathHash(), 0u);

  handler->makesModels = true;
  CacheElementRef made = CacheElement::Create(handler, C("kelvra:fs:file:///Users/a/b.jpg"), {});
  EXPECT_TRUE(made->IsLive());
  // The whole call log is compared, so creation may make exactly one call on a new model and
  // nothing else.
  EXPECT_EQ(handler->lastModel->Calls(), std::vector<std::string>{"Initialize"});
  EXPECT_EQ(S(made->GetParentPath()), "kelvra:fs:file:///Users/a");
  const std::string parent = "kelvra:fs:file:///Users/a";
  // The parent hash is zlib's CRC-32 over the bytes of the parent path, started from 0 and without
  // a terminating zero. A change to the path's form changes the hash too.
  EXPECT_EQ(made->GetParentPathHash(),
            crc32(0, reinterpret_cast<const Bytef*>(parent.data()), parent.size()));
  EXPECT_EQ(made->GetThumbnailInfoset()->GetOwner(), made);
  EXPECT_TRUE(made->GetThumbnailInfoset()->IsLookedUp());
  EXPECT_TRUE(made->GetMetadataInfoset()->IsLoaded());
  EXPECT_EQ(S(made->GetExtensionName()), "fileSystem");

  // A model that was passed in is not initialised again.
  auto model = boost::make_shared<RecordingModel>();
  CacheElementRef given = CacheElement::Create(handler, C("kelvra:fs:file:///x"), model);
  EXPECT_TRUE(model->Calls().empty());
  // Dropping the last reference to the element ends its model, even one that was passed in. The
  // test keeps its own reference to the model so that the log can still be read.
  given.reset();
  EXPECT_EQ(model->Calls(), std::vector<std::string>{"Terminate"});
}

TEST_F(CacheElementTest, TheParentPathDropsTheLastSegmentAndTrailingSeparator) {
  handler->makesModels = true;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"kelvra:fs:file:///Users/a/b.jpg", "kelvra:fs:file:///Users/a"},
      {"kelvra:fs:file:///a", "kelvra:fs:file:/"},
      {"kelvra:fs:file:///Users/a/", ""},
      {"/a", "/"},
      {"//a", "/"},
      {"a//b", ""},
      {"a/:b", ""},
      {"a:/b", ""},
      {"a/b:c", "a"},
      {"a:b", "a"},
      {"a:b:", ""},
      {"x", "x"},
      {"/", "/"},
      {"ab", "ab"},
      {"\xC3\xA9t\xC3\xA9/\xC3\xBC.jpg", "\xC3\xA9t\xC3\xA9"},
      {"dir/\xC3\xA9", "dir"},
  };
  for (const auto& [path, shown] : cases) {
    // The long way, as the path calls give it.
    Tarvo::CString expected = C(path);
    // These two calls, in this order, define the right answer. The element must give the same text
    // for each path, including those with doubled or mixed separators and with multi-byte letters.
    expected.RemoveFileOrPathSegment();
    expected.RemoveTrailingSeparator();
    CacheElementRef element = CacheElement::Create(handler, C(path), {});
    EXPECT_EQ(S(element->GetParentPath()), S(expected)) << path;
    // The length is compared as well, so a difference that the conversion to a plain string might
    // hide is still caught.
    EXPECT_EQ(element->GetParentPath().Count(), expected.Count()) << path;
    if (!shown.empty())
      EXPECT_EQ(S(element->GetParentPath()), shown) << path;
  }
}

TEST_F(CacheElementTest, SettersAndRecordGetters) {
  CacheElementRef element = MakeElement("kelvra:fs:file:///a/b.jpg");
  element->SetPageCount(5);
  // Page counts of zero or less are ignored, so 5 survives both this call and the next.
  element->SetPageCount(0);
  element->SetPageCount(-3);
  EXPECT_EQ(element->GetPageCount(), 5);
  element->SetHasHighQualityThumbnail(true);
  element->SetHasHighQualityPreview(true);
  element->SetHasSubContainers(true);
  element->SetHasCrop(true);
  // The word gathers bits held by different infosets: thumbnail 0x20000, preview 0x400000,
  // sub-containers 0x20 and crop 0x100000, together 0x520020. TestDescriptor reads these same
  // values one at a time.
  EXPECT_EQ(element->GetContentThumbDescriptors(), 0x20000u | 0x400000u | 0x20u | 0x100000u);
  element->SetName(C("b.jpg"));
  element->AddDescriptors(kDescContainer);
  // A negative rating is a real value and is kept, unlike a negative page count.
  element->SetRating(-1);
  EXPECT_EQ(S(element->GetName()), "b.jpg");
  EXPECT_EQ(element->GetImmediateDescriptors(), kDescContainer);
  EXPECT_EQ(element->GetRating(), -1);
  // Values that were not set have defaults other than 0: -1 for the colour mode and 1 for the
  // rotation.
  EXPECT_EQ(element->GetColorMode(), -1);
  EXPECT_EQ(element->GetRotation(), 1);

  CacheElementRef empty = CacheElement::CreateEmpty();
  EXPECT_FALSE(empty->IsLive());
  // Goes through the getters by member pointer. An element made empty has no infosets, and its
  // cookies must still read as empty texts.
  for (auto cookie : {&CacheElement::GetImmediateCookie, &CacheElement::GetItemCookie,
                      &CacheElement::GetChildrenCookie, &CacheElement::GetFullsizeCookie,
                      &CacheElement::GetQuickMetadataCookie})
    EXPECT_TRUE(((*empty).*cookie)().IsEmpty());
}

TEST_F(CacheElementTest, InfosetsByKindAndCustomInfosets) {
  auto types = boost::make_shared<MemberTypeTable>();
  // The prototype for "zeta" is added before "alpha", so that the order found in the list below
  // cannot simply be the order of the prototypes.
  handler->GetPrototypes().push_back(Infoset::CreateCustom(C("fileSystem"), C("zeta"), types));
  handler->GetPrototypes().push_back(Infoset::CreateCustom(C("fileSystem"), C("alpha"), types));
  CacheElementRef element = MakeElement("kelvra:fs:file:///a");
  for (int32_t kind = 1; kind <= 13; ++kind) {
    InfosetRef infoset = element->GetInfoset(kind, C(""), C(""));
    ASSERT_TRUE(infoset) << kind;
    EXPECT_EQ(infoset->GetKind(), static_cast<uint32_t>(kind));
  }
  // Kinds outside 1 to 13 answer null. Kind 0 means a custom infoset and is found by its names, so
  // an unknown name is null as well.
  EXPECT_FALSE(element->GetInfoset(14, C(""), C("")));
  EXPECT_FALSE(element->GetInfoset(-1, C(""), C("")));
  EXPECT_FALSE(element->GetInfoset(0, C("fileSystem"), C("never")));
  InfosetRef alpha = element->GetInfoset(0, C("fileSystem"), C("alpha"));
  ASSERT_TRUE(alpha);
  auto list = element->GetCustomInfosets();
  // Only "alpha" was asked for, yet both prototypes appear in the list, with "alpha" first.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], alpha);
  // Adding a second infoset under the same names gives back the one already there, so holders of
  // the first keep sharing it with the element.
  EXPECT_EQ(element->AddCustomInfoset(Infoset::CreateCustom(C("fileSystem"), C("alpha"), types)),
            alpha);
}

// Guards the making of infosets on demand: getters that answer without an infoset must give the
// same defaults as a newly made one, or a value would change just because somebody asked for the
// infoset.
TEST_F(CacheElementTest, EveryKindIsThereWhenAskedForAndReadsAsNewBefore) {
  CacheElementRef element = MakeElement("kelvra:fs:file:///a/b.jpg");
  // What the record getters and statuses answer before a kind is asked for
  // is what they answer once it is made.
  auto record = [&] {
    std::vector<std::string> seen;
    auto add = [&](auto value) { seen.push_back(std::to_string(value)); };
    add(element->GetPageCount());
    add(element->GetRotation());
    add(element->GetColorMode());
    add(element->GetWidth());
    add(element->GetMediaType());
    add(element->GetContentThumbDescriptors());
    for (const Tarvo::CString& text :
         {element->GetLinkTargetPath(), element->GetLabel(), element->GetBitDepth(),
          element->GetMimeType(), element->GetPreviewCookie(), element->GetFullsizeCookie(),
          element->GetMetadataCookie(), element->GetChildrenCookie(),
          element->GetQuickMetadataCookie()})
      seen.push_back(S(text));
    // Pointers are reduced to "there or not", since only that can be compared between the two
    // snapshots.
    add(element->GetMetadata() != nullptr);
    add(element->GetPreviewPixels() != nullptr);
    for (int32_t kind = 1; kind <= 13; ++kind)
      add(element->GetInfosetStatus(kind, C(""), C("")));
    return seen;
  };
  // Must be taken before the first GetInfoset below. Afterwards the infosets exist and the
  // comparison would show nothing.
  const std::vector<std::string> before = record();
  for (int32_t kind = 1; kind <= 13; ++kind)
    EXPECT_EQ(element->GetInfosetStatus(kind, C(""), C("")), kStatusUnknown) << kind;

  for (int32_t kind = 1; kind <= 13; ++kind) {
    InfosetRef infoset = element->GetInfoset(kind, C(""), C(""));
    ASSERT_TRUE(infoset) << kind;
    EXPECT_EQ(infoset->GetKind(), static_cast<uint32_t>(kind));
    EXPECT_EQ(infoset->GetStatus(), kStatusUnknown) << kind;
    EXPECT_EQ(infoset, element->GetInfoset(kind, C(""), C(""))) << kind;
    // The standard infosets share the lock of their element instead of having their own, so
    // holding that one lock covers them all.
    EXPECT_EQ(static_cast<ElementInfoset&>(*infoset).GetElementLock(), &element->GetLock()) << kind;
  }
  // The second snapshot is taken with all 13 kinds made. A difference in any getter or status
  // fails here.
  EXPECT_EQ(record(), before);
  for (auto pixels : std::vector<boost::shared_ptr<PixelsInfoset>>{
           element->GetThumbnailInfoset(), element->GetPreviewInfoset(),
           element->GetFullsizeInfoset()}) {
    // Pixel infosets made on demand must be tied to their element and marked as looked up, the
    // same state that creation gives.
    EXPECT_EQ(pixels->GetOwner(), element) << pixels->GetKind();
    EXPECT_TRUE(pixels->IsLookedUp()) << pixels->GetKind();
  }
  EXPECT_TRUE(element->GetMetadataInfoset()->IsLoaded());
  EXPECT_EQ(S(element->GetChildrenInfoset()->GetFolderPath()), "kelvra:fs:file:///a/b.jpg");

  // A setter makes the kind it writes.
  CacheElementRef other = MakeElement("kelvra:fs:file:///a/c.jpg");
  // No getter asked for these kinds before, so the setter itself has to make the infoset, or the
  // value would be lost.
  other->SetLinkTarget(C("/x"));
  other->SetRating(3);
  EXPECT_EQ(S(other->GetLinkTargetInfoset()->GetLinkTarget()), "/x");
  EXPECT_EQ(other->GetQuickMetadataInfoset()->GetRating(), 3);
}

// Several threads race to make the same infosets. Whoever wins, all must end up with the same 13
// objects, since a second copy would split later writes between two infosets.
TEST_F(CacheElementTest, ThreadsAskingForTheSameNewKindShareOneInfoset) {
  constexpr int kThreads = 6;
  for (int round = 0; round < 20; ++round) {
    // A fresh element in each round, because each kind can be made only once per element and the
    // race would otherwise happen in the first round alone.
    CacheElementRef element = MakeElement("kelvra:fs:file:///a/b.jpg");
    // Each thread writes only its own row, so no lock is needed. The raw pointers stay comparable
    // because the element keeps the infosets alive.
    std::vector<std::array<Infoset*, 13>> seen(kThreads);
    RunTogether(kThreads, [&](int t) {
      // Half the threads read the status first, the others ask from the
      // last kind down.
      for (int i = 0; i < 13; ++i) {
        // Even threads go from 1 up and odd ones from 13 down, so they meet in the middle: at i =
        // 6 both ask for kind 7.
        const int32_t kind = t % 2 ? 13 - i : i + 1;
        // With six threads this picks 0 and 3, one going up and one going down, so reading the
        // status first is tried in both directions.
        if (t % 3 == 0)
          EXPECT_EQ(element->GetInfosetStatus(kind, C(""), C("")), kStatusUnknown);
        seen[t][kind - 1] = element->GetInfoset(kind, C(""), C("")).get();
      }
    });
    for (int t = 1; t < kThreads; ++t)
      EXPECT_EQ(seen[t], seen[0]) << round;
  }
}

// The relay's close empties the children's slot while other threads take
// the infoset: each takes the whole infoset or none.
TEST_F(CacheElementTest, ThreadsTakingTheChildrenWhileTheyAreEmptiedGetThemOrNone) {
  for (int round = 0; round < 20; ++round) {
    CacheElementRef element = MakeElement("kelvra:fs:file:///a/b");
    // Made before, or made by the first reader.
    const ChildrenInfoset* made = round % 2 ? element->GetChildrenInfoset().get() : nullptr;
    // The threads spin on this flag until all have been started, which makes their work overlap
    // far more than starting them one by one would.
    std::atomic<bool> go{false};
    // Holds the one infoset that may be seen. In odd rounds it is known from the start; in even
    // rounds it is null until the first reader fills it.
    std::atomic<const ChildrenInfoset*> seen{made};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
      threads.emplace_back([&, t] {
        while (!go.load()) {
        }
        for (int i = 0; i < 50; ++i) {
          if (t == 0) {
            const int32_t status = element->GetInfosetStatus(kChildrenInfoset, C(""), C(""));
            // Unknown is the status before the slot is emptied and Invalid the one after. Any
            // other value would mean a half-changed slot was read.
            EXPECT_TRUE(status == kStatusUnknown || status == kStatusInvalid) << status;
          } else if (boost::shared_ptr<ChildrenInfoset> taken = element->GetChildrenInfoset()) {
            EXPECT_EQ(taken->GetStatus(), kStatusUnknown);
            // The exchange succeeds only while seen is null, which records the first infoset
            // taken. Otherwise it loads the recorded pointer into expected, and the infoset taken
            // now must be that same one.
            const ChildrenInfoset* expected = nullptr;
            if (!seen.compare_exchange_strong(expected, taken.get()))
              EXPECT_EQ(expected, taken.get());
          }
        }
      });
    threads.emplace_back([&] {
      while (!go.load()) {
      }
      // Installing a null pointer is what empties the slot. It runs once per round, while the
      // readers may be in the middle of their loops.
      element->InstallInfoset(kChildrenInfoset, boost::shared_ptr<ElementInfoset>(), nullptr);
    });
    go.store(true);
    for (auto& thread : threads)
      thread.join();
    // Holds whichever thread came last: once emptied, the slot must not be filled again by a late
    // reader.
    EXPECT_FALSE(element->GetChildrenInfoset());
    EXPECT_EQ(element->GetInfosetStatus(kChildrenInfoset, C(""), C("")), kStatusInvalid);
  }
}

TEST_F(CacheElementTest, AnEmptiedSlotIsNotMadeAgain) {
  // Emptied before it was ever asked for, and after.
  CacheElementRef fresh = MakeElement("kelvra:fs:file:///a");
  CacheElementRef used = MakeElement("kelvra:fs:file:///b");
  ASSERT_TRUE(used->GetChildrenInfoset());
  // Both histories must end alike. An emptied slot needs a state of its own, since a plain null
  // would look like "not made yet" and be filled on the next request.
  for (const CacheElementRef& element : {fresh, used}) {
    element->InstallInfoset(kChildrenInfoset, boost::shared_ptr<ElementInfoset>(), nullptr);
    EXPECT_FALSE(element->GetChildrenInfoset());
    EXPECT_EQ(element->GetInfosetStatus(kChildrenInfoset, C(""), C("")), kStatusInvalid);
    // The getters must cope with the emptied slot, and the line below shows that the other kinds
    // can still be made.
    EXPECT_TRUE(element->GetChildrenCookie().IsEmpty());
    EXPECT_TRUE(element->GetPreviewInfoset());
  }
  // An element made empty has none of any kind.
  CacheElementRef empty = CacheElement::CreateEmpty();
  // An element from CreateEmpty behaves as if every slot had been emptied: null infosets with
  // status Invalid, where an ordinary element reports Unknown.
  for (int32_t kind = 1; kind <= 13; ++kind) {
    EXPECT_FALSE(empty->GetInfoset(kind, C(""), C(""))) << kind;
    EXPECT_EQ(empty->GetInfosetStatus(kind, C(""), C("")), kStatusInvalid) << kind;
  }
}

TEST_F(CacheElementTest, FirstStructuralListenerRegistersWithTheModel) {
  auto model = boost::make_shared<RecordingModel>();
  CacheElementRef element = MakeElement("kelvra:fs:file:///a", model);
  auto log = boost::make_shared<NoticeLog>();
  element->RegisterStructuralInterest(ListenerFor(log));
  element->RegisterStructuralInterest(ListenerFor(log));
  // The model is told once, at the first listener. The second registration only lengthens the
  // element's own list.
  EXPECT_EQ(model->Count("Structural"), 1);
  EXPECT_EQ(element->GetStructuralListeners().size(), 2u);
}

TEST_F(CacheElementTest, StructuralListenersHearNoticesAndTheLastLeavingStampsTheReleaseTime) {
  auto model = boost::make_shared<RecordingModel>();
  CacheElementRef element = MakeElement("kelvra:fs:file:///a", model);
  // An element nobody watched has none of these.
  EXPECT_TRUE(element->GetStructuralListeners().empty());
  EXPECT_EQ(element->GetReleaseTime(), 0);
  EXPECT_FALSE(element->GetCacheExportJob().get());
  EXPECT_FALSE(element->GetLegacyEntry().get());
  element->SetReleaseTime(0);
  element->NotifyStructuralListeners(kChangeChildrenBatch, 6, NoticeRef());

  auto log = boost::make_shared<NoticeLog>();
  CallbackRef first = ListenerFor(log), second = ListenerFor(log);
  element->RegisterStructuralInterest(first);
  element->RegisterStructuralInterest(second);
  element->NotifyStructuralListeners(kChangeChildrenBatch, 6, NoticeRef());
  EXPECT_EQ(log->Changes().size(), 2u);
  element->UnregisterStructuralInterest(first);
  // One listener is still there, so no release time is set yet. It is stamped only when the second
  // one leaves.
  EXPECT_EQ(element->GetReleaseTime(), 0);
  element->UnregisterStructuralInterest(second);
  EXPECT_GT(element->GetReleaseTime(), 0);
  EXPECT_TRUE(element->GetStructuralListeners().empty());
  element->NotifyStructuralListeners(kChangeChildrenBatch, 6, NoticeRef());
  // The count stays at the 2 changes heard earlier, one for each listener, so nothing reaches a
  // listener after it has left.
  EXPECT_EQ(log->Changes().size(), 2u);
  element->SetReleaseTime(0);
  EXPECT_EQ(element->GetReleaseTime(), 0);
}

TEST_F(CacheElementTest, ParentCallbacksAndListenersKeepTheirOrderThroughRemovals) {
  CacheElementRef element = MakeElement("kelvra:fs:file:///a", boost::make_shared<RecordingModel>());
  auto heard = std::make_shared<std::string>();
  // Makes a callback that adds its letter to a shared string, so the order of the calls can be
  // read as a word. The letter travels in the user data, because the inner lambda captures
  // nothing.
  const auto tagged = [&heard](char tag) {
    struct Tag {
      std::shared_ptr<std::string> heard;
      char tag;
    };
    return MakeCallback(
        [](int32_t, int32_t, const NoticeRef&, const UserDataRef& data) {
          auto* t = static_cast<Tag*>(data.get());
          t->heard->push_back(t->tag);
        },
        boost::make_shared<Tag>(Tag{heard, tag}));
  };
  const CallbackRef a = tagged('a'), b = tagged('b'), c = tagged('c');
  const auto notifyParents = [&] {
    heard->clear();
    element->NotifyParentListeners(1, 0, NoticeRef());
    return *heard;
  };
  element->AddParentCallback(a);
  element->AddParentCallback(b);
  element->AddParentCallback(a);
  element->AddParentCallback(c);
  element->AddParentCallback(CallbackRef());
  // The same callback added twice is called twice, in the order of adding, and the null one is
  // dropped.
  EXPECT_EQ(notifyParents(), "abac");
  EXPECT_EQ(element->GetParentCallbacks().size(), 4u) << "no null callback is kept";
  element->RemoveParentCallback(a);
  // Removing a callback takes out both of its copies and keeps the order of the rest: "abac"
  // becomes "bc".
  EXPECT_EQ(notifyParents(), "bc") << "every copy goes, the next moves up";
  element->RemoveParentCallback(b);
  element->RemoveParentCallback(c);
  EXPECT_EQ(notifyParents(), "");
  EXPECT_TRUE(element->GetParentCallbacks().empty());
  element->AddParentCallback(c);
  EXPECT_EQ(notifyParents(), "c");

  element->RegisterInterest(b);
  element->RegisterInterest(a);
  heard->clear();
  element->NotifyListeners(1, 0, NoticeRef());
  // Ordinary listeners are kept apart from the parent callbacks: c is still registered as a parent
  // callback but is not heard here.
  EXPECT_EQ(*heard, "ba");
  element->UnregisterInterest(b);
  heard->clear();
  element->NotifyListeners(1, 0, NoticeRef());
  EXPECT_EQ(*heard, "a");
  EXPECT_TRUE(element->HasListeners());
  element->UnregisterInterest(a);
  EXPECT_FALSE(element->HasListeners());
}

TEST_F(CacheElementTest, ForegroundActionsNeedALiveElementAndAction1) {
  auto model = boost::make_shared<RecordingModel>();
  CacheElementRef element = MakeElement("kelvra:fs:file:///a", model);
  // Action 2 does nothing even on a live element, and action 1 does nothing once the element is no
  // longer live, so the count ends at 1.
  element->RunForegroundAction(2, 0);
  EXPECT_EQ(model->Count("Authenticate"), 0);
  element->RunForegroundAction(1, 0);
  EXPECT_EQ(model->Count("Authenticate"), 1);
  element->SetLive(false);
  element->RunForegroundAction(1, 0);
  EXPECT_EQ(model->Count("Authenticate"), 1);
}

// Store work -----------------------------------------------------------------------------

TEST_F(CacheElementTest, DirtyMarksQueueOneJobAndCountPreviewsOnce) {
  CacheElementRef element = MakeElement("kelvra:fs:file:///a/b.jpg");
  element->SetRecordId(static_cast<int32_t>(store.AddRow("fileSystem", "kelvra:fs:file:///a/b.jpg",
                                                         "kelvra:fs:file:///a")));
  element->MarkDirty(kDirtyPreview);
  // The preview is already marked, so it is not counted again and only the record bit is new. The
  // pending count would otherwise run ahead of the work to be done.
  element->MarkDirty(kDirtyPreview | kDirtyRecord);
  element->MarkDirty(kDirtyFullsize);
  EXPECT_EQ(Manager().GetPendingPreviewCount(), 1);
  EXPECT_EQ(Manager().GetPendingFullsizeCount(), 1);
  // Three marks share one job. The flags gather on the element, and the job only refers back to
  // it.
  EXPECT_EQ(Manager().GetJobCount(), 1);
  EXPECT_EQ(element->GetDirtyFlags(), kDirtyPreview | kDirtyRecord | kDirtyFullsize);
  auto job = element->GetStoreUpdateJob();
  ASSERT_TRUE(job.get());
  EXPECT_EQ(static_cast<StoreUpdater*>(job.get())->GetElement(), element);

  // A removal takes effect at once instead of being queued: it withdraws the pending work, takes
  // back both counts, deletes the row and resets the record id to 0.
  element->MarkDirty(kDirtyRemove);
  EXPECT_EQ(Manager().GetPendingPreviewCount(), 0);
  EXPECT_EQ(Manager().GetPendingFullsizeCount(), 0);
  EXPECT_EQ(element->GetDirtyFlags(), 0u);
  EXPECT_EQ(Manager().GetJobCount(), 0);
  // The test still holds the job, but the job has let go of its element, so a late run has nothing
  // to write back into the store.
  EXPECT_FALSE(static_cast<StoreUpdater*>(job.get())->GetElement());
  EXPECT_EQ(element->GetRecordId(), 0);
  EXPECT_TRUE(store.rows.empty());
}

TEST_F(CacheElementTest, NothingIsMarkedForAssortmentsOrWithoutAStore) {
  CacheElementRef element = MakeElement("kelvra:fs:file:///a");
  element->SetRecordId(static_cast<int32_t>(store.AddRow("fileSystem", "kelvra:fs:file:///a", "")));
  element->AddDescriptors(kDescAssortment);
  element->MarkDirty(kDirtyRecord);
  element->MarkDirty(kDirtyRemove);
  EXPECT_EQ(element->GetDirtyFlags(), 0u);
  // The removal mark was ignored for the assortment as well, so its row is still there.
  EXPECT_EQ(store.rows.size(), 1u);

  element->RemoveDescriptors(kDescAssortment);
  // With the descriptor gone, the store setting is the only thing left that can stop the mark,
  // which keeps the two reasons apart.
  SetStoreUse(kStoreUseNever);
  element->MarkDirty(kDirtyRecord);
  EXPECT_EQ(element->GetDirtyFlags(), 0u);
  EXPECT_EQ(Manager().GetJobCount(), 0);
}

TEST_F(CacheElementTest, RemovalDeletesRowAndCachedFilesButAContainerKeepsFiles) {
  FolderImagePaths images(root);
  SetCachedImagePaths(&images);
  SetImageStore(&images);
  for (const char* name : {"0-b.jpg", "1-b.jpg", "3-b.jpg", "0-dir", "1-dir"})
    Touch(root + "/" + name);

  CacheElementRef file = MakeElement("kelvra:fs:file:///a/b.jpg");
  file->SetRecordId(static_cast<int32_t>(store.AddRow("fileSystem", "kelvra:fs:file:///a/b.jpg", "")));
  file->RemoveFromStore();
  EXPECT_TRUE(store.rows.empty());
  for (const char* name : {"0-b.jpg", "1-b.jpg", "3-b.jpg"})
    EXPECT_FALSE(fs::exists(root + "/" + name)) << name;

  CacheElementRef folder = MakeElement("kelvra:fs:file:///a/dir");
  // Set before the removal, because it decides whether the cached files go along with the row.
  folder->AddDescriptors(kDescContainer);
  folder->SetRecordId(static_cast<int32_t>(store.AddRow("fileSystem", "kelvra:fs:file:///a/dir", "")));
  folder->RemoveFromStore();
  EXPECT_TRUE(store.rows.empty());
  EXPECT_TRUE(fs::exists(root + "/0-dir"));

  // Without a row nothing is deleted.
  Touch(root + "/0-c.jpg");
  // Has no record id, so the removal stops before it looks for files, although one with a fitting
  // name exists.
  MakeElement("kelvra:fs:file:///a/c.jpg")->RemoveFromStore();
  EXPECT_TRUE(fs::exists(root + "/0-c.jpg"));
}

TEST_F(CacheElementTest, ForgetFullsizeClearsOnlyTheFullsizeImage) {
  FolderImagePaths images(root);
  SetCachedImagePaths(&images);
  SetImageStore(&images);
  Touch(root + "/3-b.jpg");
  Touch(root + "/0-b.jpg");
  CacheElementRef element = MakeElement("kelvra:fs:file:///a/b.jpg");
  const uint32_t id = store.AddRow("fileSystem", "kelvra:fs:file:///a/b.jpg", "", 7);
  element->SetRecordId(static_cast<int32_t>(id));
  // The flags are kept both in the row and in the element. The test sets both to 7 so that it can
  // check that both are updated.
  element->SetCachedImageFlags(7);
  element->ForgetFullsize();
  // Only the bit of value 4 is cleared: 7 becomes 3, so the other two images stay listed, and the
  // file 0-b.jpg stays on disk.
  EXPECT_EQ(store.rows[id].availableImages, 3u);
  EXPECT_EQ(store.rows[id].fullsizeCookie, "");
  EXPECT_EQ(element->GetAvailableImages(), 3u);
  EXPECT_FALSE(fs::exists(root + "/3-b.jpg"));
  EXPECT_TRUE(fs::exists(root + "/0-b.jpg"));
}

TEST_F(CacheElementTest, CookiesOfStandardKindsMarkTheCookiesDirty) {
  auto types = boost::make_shared<MemberTypeTable>();
  handler->GetPrototypes().push_back(Infoset::CreateCustom(C("fileSystem"), C("extra"), types));
  CacheElementRef element = MakeElement("kelvra:fs:file:///a");
  element->SetInfosetCookie(0, C("fileSystem"), C("extra"), C("c1"));
  EXPECT_EQ(S(element->GetInfoset(0, C("fileSystem"), C("extra"))->GetCookie()), "c1");
  // The cookie of a custom infoset is stored in the infoset without marking the element. Only the
  // thumbnail cookie below leads to store work.
  EXPECT_EQ(element->GetDirtyFlags(), 0u);
  element->SetInfosetCookie(kThumbnailInfoset, C(""), C(""), C("t1"));
  EXPECT_EQ(S(element->GetThumbnailCookie()), "t1");
  EXPECT_EQ(element->GetDirtyFlags(), kDirtyCookies);
}

// Legacy cache files ----------------------------------------------------------------------------

TEST_F(CacheElementTest, LegacyCacheFilesAreFoundAndOnlyTheExportedOnesDeleted) {
  auto model = boost::make_shared<RecordingModel>(root);
  CacheElementRef folder = MakeElement("kelvra:fs:file://" + root, model);
  folder->AddDescriptors(kDescContainer);
  // Needed together with the container descriptor: the last test shows that without this flag the
  // exported files are left alone.
  folder->AddItemFlags(kItemPhysicalFile);

  folder->OpenLegacyFolderCache();
  EXPECT_FALSE(folder->GetFolderCache().get());

  Touch(root + "/Tovik Kelvra Cache.bc");
  Touch(root + "/Tovik Kelvra Cache.zar");
  folder->OpenLegacyFolderCache();
  ASSERT_TRUE(folder->GetFolderCache().get());
  EXPECT_EQ(S(folder->GetFolderCache()->GetIndexPath()), root + "/Tovik Kelvra Cache.bc");

  Touch(root + "/.KelvraCache");
  Touch(root + "/.KelvraCacheT");
  folder->OpenLegacyFolderCache();
  // Both pairs are now in the folder, and the newer names win over the older ones.
  EXPECT_EQ(S(folder->GetFolderCache()->GetDataPath()), root + "/.KelvraCacheT");

  // A link in place of a cache file is never followed or deleted.
  Touch(root + "/target");
  fs::remove(root + "/.KelvraCacheT");
  fs::create_symlink(root + "/target", root + "/.KelvraCacheT");
  // Deletes the plain file but leaves the link and its target, and still marks the exported cache
  // as removed.
  folder->RemoveExportedCache();
  EXPECT_FALSE(fs::exists(root + "/.KelvraCache"));
  EXPECT_TRUE(fs::is_symlink(root + "/.KelvraCacheT"));
  EXPECT_TRUE(fs::exists(root + "/target"));
  EXPECT_TRUE(folder->IsExportedCacheRemoved());

  // The older pair is no longer consulted either.
  CacheElementRef again = MakeElement("kelvra:fs:file://" + root, model);
  again->AddDescriptors(kDescContainer);
  again->AddItemFlags(kItemPhysicalFile);
  // Removing comes first here. The mark it leaves makes the next call open nothing, although the
  // older pair is still on disk.
  again->RemoveExportedCache();
  again->OpenLegacyFolderCache();
  EXPECT_TRUE(fs::exists(root + "/Tovik Kelvra Cache.bc"));
  EXPECT_FALSE(again->GetFolderCache().get());
}

TEST_F(CacheElementTest, ExportedCacheStaysForItemsThatAreNotPhysicalFolders) {
  auto model = boost::make_shared<RecordingModel>(root);
  CacheElementRef folder = MakeElement("kelvra:fs:file://" + root, model);
  folder->AddDescriptors(kDescContainer);
  Touch(root + "/.KelvraCache");
  folder->RemoveExportedCache();
  EXPECT_TRUE(fs::exists(root + "/.KelvraCache"));
  // The refusal leaves no mark either, so the legacy cache is not treated as gone.
  EXPECT_FALSE(folder->IsExportedCacheRemoved());
}

} // namespace
} // namespace KelvraCore::test
