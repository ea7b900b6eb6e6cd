//===- core/cache/tests/CacheRelayTests.cpp -------------------------===//
//
// Tests of the cache relay: elements by path, the pixel list and its
// budget, space checks, trimming, closing everything, foreground actions
// and a stress run of a model thread against readers and an invalidation.
//
//===----------------------------------------------------------------------===//
#include "CacheTestSupport.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "core/cache/KelvraNode.h"
#include "formats/pixels/Pixels.h"
#include "formats/pixels/PixelsCache.h"
#include "framework/runtime/CProcess.h"

namespace KelvraCore::test {
namespace {

// Fixture for tests that go through the shared relay. Tests that need a chosen budget or node
// limit set it themselves, and pixel sizes come from Buffer.
class CacheRelayTest : public CacheTest {
protected:
  // Makes a 1 by 1 buffer and then overwrites its row bytes and height, so a test can pick the
  // size the relay charges for. The storage isn't resized to match, so nothing may walk the pixels
  // by these two fields.
  static Velmira::PixelsPtr Buffer(uint32_t rowBytes, uint32_t height) {
    auto pixels = Velmira::Pixels::Make(1, 1, false, 3, Velmira::Pixels::kChunky, false, 3, false);
    pixels->rowBytes = rowBytes;
    pixels->height = height;
    return pixels;
  }
  CacheRelay& Relay() { return GetCacheRelay(); }
};

TEST_F(CacheRelayTest, BudgetAndChargeAndLowSpace) {
  // The budget isn't a fixed share of memory: 16 GiB gives 1 GiB, a sixteenth, while 4 GiB gives
  // 512 MiB, an eighth.
  EXPECT_EQ(PixelBudgetFor(16ull << 30), 1073741824u);
  EXPECT_EQ(PixelBudgetFor(4ull << 30), 536870912u);
  EXPECT_EQ(PixelBudgetFor(0), 0u);
  // 100 bytes a row times 10 rows is 1000, and the remaining 40 are a charge on top of the pixel
  // data.
  EXPECT_EQ(PixelCharge(*Buffer(100, 10)), 1040u);
  // The limit is 200 MiB (200 * 1024 * 1024) and is itself still enough; one byte less is low.
  // Zero free bytes doesn't count as low, though one byte does.
  EXPECT_FALSE(IsLowSpace(209715200));
  EXPECT_TRUE(IsLowSpace(209715199));
  EXPECT_TRUE(IsLowSpace(1));
  EXPECT_FALSE(IsLowSpace(0));
  EXPECT_EQ(Velmira::gFullsizeCache.GetByteLimit(), Relay().GetPixelBudget());
  EXPECT_EQ(Velmira::gPreviewCache.GetByteLimit(), Relay().GetPixelBudget() / 2);
}

TEST_F(CacheRelayTest, PixelListEvictsLeastRecentlyUsed) {
  // Room for two buffers of 1040 but not three: 2080 fits, 3120 doesn't.
  Relay().SetPixelBudget(3000);
  InMemThumbRef a = Relay().AddPixels(Buffer(100, 10)); // 1040
  InMemThumbRef b = Relay().AddPixels(Buffer(100, 10));
  EXPECT_EQ(Relay().GetPixelBytes(), 2080u);
  EXPECT_TRUE(Relay().FindPixels(a)); // a moves to the front
  // The third buffer forces one out. The lookup just above made b the least recently used; without
  // it a would go instead.
  InMemThumbRef c = Relay().AddPixels(Buffer(100, 10));
  // Eviction empties the entry that b still points to. A holder's reference stays valid, so it
  // must check the pixels before use.
  EXPECT_FALSE(b->pixels);
  EXPECT_FALSE(Relay().FindPixels(b));
  EXPECT_TRUE(Relay().FindPixels(a));
  EXPECT_EQ(Relay().GetPixelCount(), 2u);
  EXPECT_NE(a->id, c->id);

  // Over the whole budget: alone in the list.
  InMemThumbRef big = Relay().AddPixels(Buffer(1000, 10));
  // 1000 * 10 + 40 is 10040, more than three times the budget. Both older entries go, yet the
  // newest one stays, so an added buffer is usable even when it can't fit.
  EXPECT_EQ(Relay().GetPixelCount(), 1u);
  EXPECT_EQ(Relay().GetPixelBytes(), 10040u);
  Relay().ReleasePixels(big);
  EXPECT_EQ(Relay().GetPixelCount(), 0u);
  EXPECT_EQ(Relay().GetPixelBytes(), 0u);

  // The same rule at its extreme: with no budget at all, the second buffer pushes out the first
  // and remains itself.
  Relay().SetPixelBudget(0);
  Relay().AddPixels(Buffer(1, 1));
  Relay().AddPixels(Buffer(1, 1));
  EXPECT_EQ(Relay().GetPixelCount(), 1u);
}

TEST_F(CacheRelayTest, ExportSpaceWarningIsRaisedOnlyWhenLow) {
  // Static, so that the lambda can count without a capture.
  static int calls = 0;
  SetAppMessageCallback([](int, const boost::shared_ptr<MessageData>&) { ++calls; });
  // This machine's temporary folder is not low: no warning.
  EXPECT_FALSE(Relay().CheckExportCacheSpace(C("/tmp")));
  // An empty path gives no answer about space, and that is treated as not low.
  EXPECT_FALSE(Relay().CheckExportCacheSpace(C("")));
  EXPECT_FALSE(Relay().WasExportWarningShown());
  EXPECT_EQ(calls, 0);
  // Cleared so that the callback doesn't stay installed after this test.
  SetAppMessageCallback(nullptr);
}

TEST_F(CacheRelayTest, ElementsAreFoundOrMadeOnce) {
  const std::string path = "kelvra:fs:file:///a/b.jpg";
  // With no model passed in, the handler makes one and keeps it as lastModel, which is how the
  // test gets to see its calls.
  CacheElementRef first = Relay().GetElement(C(path), {}, {});
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->HasInterest());
  EXPECT_TRUE(first->IsRelayHeld());
  EXPECT_EQ(handler->lastModel->Calls(), (std::vector<std::string>{"Initialize", "Register"}));
  // A second request for the same path returns the same element, and the count below shows that
  // its model isn't registered again.
  EXPECT_EQ(Relay().GetElement(C(path), {}, {}), first);
  EXPECT_EQ(handler->lastModel->Count("Register"), 1);
  EXPECT_EQ(Relay().GetElementCount(), 1);

  // Two ways to get nothing: a path with another prefix, and a handler that declines to make a
  // model. Neither leaves an entry behind, so the count stays at 1.
  EXPECT_FALSE(Relay().GetElement(C("other:x"), {}, {}));
  handler->makesModels = false;
  EXPECT_FALSE(Relay().GetElement(C("kelvra:fs:file:///none"), {}, {}));
  EXPECT_EQ(Relay().GetElementCount(), 1);

  Relay().RemoveElement(C(path));
  // Removal ends the relay's hold, but the reference in first keeps the element alive, so it can
  // still be asked.
  EXPECT_FALSE(first->IsRelayHeld());
  EXPECT_EQ(Relay().GetElementCount(), 0);
}

TEST(CacheRelayTableTest, PathsFindTheirElementsThroughGrowingTakingAndShrinking) {
  // The elements stand for themselves by address alone: the table never
  // reads them.
  const auto element = [](uint32_t i) {
    // The aliasing constructor pairs an empty owner with a made-up address, so nothing is counted
    // or deleted. Addresses are 16, 32, 48 and so on: distinct and never null. They must not be
    // dereferenced.
    return CacheRelayTable::ElementRef(CacheRelayTable::ElementRef(),
                                       reinterpret_cast<CacheElement*>(uintptr_t{16} * (i + 1)));
  };
  constexpr uint32_t kPaths = 3000;
  // The index in the file name makes each path unique, while the folders repeat: 10 gives
  // f3/IMG_10.jpg, since 10 % 7 is 3. Long shared beginnings leave the keys differing mostly near
  // their end.
  std::vector<Tarvo::CString> paths;
  for (uint32_t i = 0; i < kPaths; ++i)
    paths.push_back(Tarvo::CString::FromUTF8("kelvra:fs:file:///f" + std::to_string(i % 7) + "/IMG_" +
                                             std::to_string(i) + ".jpg"));
  CacheRelayTable table;
  for (uint32_t i = 0; i < kPaths; ++i)
    table.InsertAbsent(paths[i], paths[i].HashCode32(), element(i));
  EXPECT_EQ(table.Count(), static_cast<int32_t>(kPaths));
  // The expected contents of the table by index. It has to be updated with each change to the
  // table, as check compares the two.
  std::vector<bool> kept(kPaths, true);
  // Looks up all paths, the removed ones too, so a lost entry and a leftover one both show. A
  // failed ASSERT in here leaves the lambda, not the test.
  const auto check = [&] {
    for (uint32_t i = 0; i < kPaths; ++i) {
      // A key with the same bytes in a record of its own finds the entry too.
      const Tarvo::CString copy = Tarvo::CString::FromUTF8(paths[i].UTF8String());
      CacheRelayTable::ElementRef* found = table.Find(copy, copy.HashCode32());
      ASSERT_EQ(found != nullptr, kept[i]) << i;
      if (found) {
        ASSERT_EQ(*found, element(i)) << i;
      }
    }
  };
  check();
  // All but every 50th go, in an order unlike their insertion's; the index
  // shrinks with them.
  const size_t fullSlots = table.SlotCount();
  // 1237 and 3000 share no factor, so the walk meets each index exactly once in 3000 steps: 11,
  // 1248, 2485, then 722 after wrapping.
  for (uint32_t step = 0, i = 11; step < kPaths; ++step, i = (i + 1237) % kPaths) {
    if (i % 50 == 0)
      continue;
    Tarvo::CString key;
    CacheRelayTable::ElementRef taken;
    // Take hands back the stored key as well as the element, and the repeat below must find
    // nothing.
    ASSERT_TRUE(table.Take(paths[i], paths[i].HashCode32(), key, taken)) << i;
    EXPECT_EQ(taken, element(i));
    EXPECT_EQ(key.UTF8String(), paths[i].UTF8String());
    EXPECT_FALSE(table.Take(paths[i], paths[i].HashCode32(), key, taken)) << "taken once";
    kept[i] = false;
  }
  EXPECT_EQ(table.Count(), static_cast<int32_t>(kPaths / 50));
  // 60 of 3000 entries remain, a fiftieth, so asking for less than an eighth of the slots leaves
  // the table some slack in when it shrinks.
  EXPECT_LT(table.SlotCount() * 8, fullSlots);
  check();
  // Replaced in place, then everything taken at once.
  *table.Find(paths[50], paths[50].HashCode32()) = element(kPaths);
  std::vector<CacheRelayTable::ElementRef> all;
  table.TakeAll(all);
  EXPECT_EQ(all.size(), static_cast<size_t>(kPaths / 50));
  // Index kPaths is one past the last path, so no inserted entry had this address. Finding it once
  // among 60 shows that writing through Find replaced an entry instead of adding one.
  EXPECT_EQ(std::count(all.begin(), all.end(), element(kPaths)), 1);
  EXPECT_EQ(table.Count(), 0);
  std::fill(kept.begin(), kept.end(), false);
  check();
  // A table emptied by TakeAll must still accept entries.
  table.InsertAbsent(paths[3], paths[3].HashCode32(), element(3));
  kept[3] = true;
  check();
}

TEST_F(CacheRelayTest, RecreateAndCloseAll) {
  FolderImagePaths images("/nonexistent");
  SetImageStore(&images);
  const std::string path = "kelvra:fs:file:///a";
  auto model = boost::make_shared<RecordingModel>();
  CacheElementRef old = Relay().GetElement(C(path), model, {});
  auto log = boost::make_shared<NoticeLog>();
  // One listener of each kind, so that the fresh element can be checked for having taken over
  // both.
  old->AddListener(ListenerFor(log));
  old->RegisterStructuralInterest(ListenerFor(log));
  // Gives CloseAll a stored row to delete; the empty rows checked further down would prove nothing
  // without it.
  store.AddRow("fileSystem", path, "");
  auto node = KelvraNode::MakeNodeForElement(C(path), old->GetHandler(), 2, old, old->GetModel());

  std::vector<KelvraNodeRef> closed;
  Relay().CloseAll({node}, closed);
  EXPECT_EQ(closed.size(), 1u);
  // Closing goes beyond dropping the element from the relay: it is suspended, its interest ends,
  // and its model is cancelled and unregistered. The reference in old still keeps it readable,
  // which the next step relies on.
  EXPECT_TRUE(old->IsSuspended());
  EXPECT_FALSE(old->HasInterest());
  EXPECT_EQ(model->Count("Cancel 0 all"), 1);
  EXPECT_EQ(model->Count("Unregister"), 1);
  EXPECT_TRUE(store.rows.empty());
  EXPECT_EQ(images.purges, 1);
  EXPECT_EQ(Relay().GetElementCount(), 0);

  // Leaves just the calls that MakeFreshElement causes in the record.
  model->ClearCalls();
  CacheElementRef fresh = Relay().MakeFreshElement(old);
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh, old);
  EXPECT_EQ(fresh->GetListeners().size(), 1u);
  EXPECT_EQ(fresh->GetStructuralListeners().size(), 1u);
  EXPECT_EQ(fresh->GetImmediateInfoset()->GetStatus(), kStatusUnknown);
  // The closed element's model is used again, so it is registered but not initialized a second
  // time, and registration comes before the refresh.
  EXPECT_EQ(model->Calls(),
            (std::vector<std::string>{"Register", "Refresh 1 2 4", "Structural"}));
  EXPECT_EQ(Relay().FindElement(C(path)), fresh);
}

TEST_F(CacheRelayTest, TrimmingDropsUnwatchedChildren) {
  // With a limit of zero, the two nodes made below are enough to be over it.
  SetNodeLimit(0);
  CacheElementRef watched = MakeElement("kelvra:fs:file:///w");
  CacheElementRef idle = MakeElement("kelvra:fs:file:///i");
  auto log = boost::make_shared<NoticeLog>();
  // This is the one difference between the two elements that the trim should act on.
  watched->RegisterStructuralInterest(ListenerFor(log));
  auto a = KelvraNode::MakeNodeForElement(watched->GetPath(), watched->GetHandler(), 2, watched,
                                          watched->GetModel());
  auto b = KelvraNode::MakeNodeForElement(idle->GetPath(), idle->GetHandler(), 2, idle,
                                          idle->GetModel());
  for (auto& element : {watched, idle})
    element->GetChildrenInfoset()->Prepare(ChildrenInfoset::kTrackingMode, element);
  Relay().QueueTrim(idle, false);
  Relay().QueueTrim(watched, false);
  Relay().QueueTrim(idle, true);
  // Three requests but two entries: the second one for idle joins the first, although its flag
  // differs.
  EXPECT_EQ(Relay().GetPendingTrims().size(), 2u);
  Relay().StartTrimTimer();
  EXPECT_TRUE(Relay().IsTrimTimerTicking());
  // Called directly, so the test doesn't wait for real time to pass. The queue empties even though
  // watched keeps its children.
  Relay().OnTrimTimer();
  EXPECT_TRUE(Relay().GetPendingTrims().empty());
  EXPECT_FALSE(idle->GetChildrenInfoset()->IsPrepared());
  EXPECT_TRUE(watched->GetChildrenInfoset()->IsPrepared());
  // Still over the limit: ticking again.
  EXPECT_TRUE(Relay().IsTrimTimerTicking());
  // Back under the limit, the next tick finds no reason to go on and stops the timer.
  ResetNodeLimit();
  Relay().OnTrimTimer();
  EXPECT_FALSE(Relay().IsTrimTimerTicking());
}

TEST_F(CacheRelayTest, TheHeapIsGivenBackOnceItsUseHoldsStillForATick) {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
  // The sanitizer's allocator makes the blocks; the library's heap count
  // never sees them.
  GTEST_SKIP() << "the heap in use is not counted in sanitizer builds";
#endif
  Relay().GiveBackHeapAtRest();
  ASSERT_TRUE(Relay().IsHeapRestTimerTicking());
  {
    // The program is still making things: the wait goes on.
    std::vector<std::unique_ptr<char[]>> made;
    // Holds about 4 MiB more than at the first reading. The first tick sees growth and waits on;
    // the second sees no change and ends the wait. The blocks must live through both ticks, since
    // freeing them in between would change the count again.
    for (int i = 0; i < 4096; ++i)
      made.emplace_back(new char[1024]);
    Relay().OnHeapRestTick();
    EXPECT_TRUE(Relay().IsHeapRestTimerTicking());
    Relay().OnHeapRestTick();
    EXPECT_FALSE(Relay().IsHeapRestTimerTicking());
  }
  // Another listing's end starts the wait again.
  Relay().GiveBackHeapAtRest();
  EXPECT_TRUE(Relay().IsHeapRestTimerTicking());
  Relay().OnHeapRestTick();
  EXPECT_FALSE(Relay().IsHeapRestTimerTicking());
}

TEST_F(CacheRelayTest, ListingsEndingDuringAWaitReadTheHeapNoMore) {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the heap in use is not counted in sanitizer builds";
#endif
  // Readings are compared with this starting count, so those made earlier don't matter.
  const uint64_t before = Relay().GetHeapReadingCount();
  Relay().GiveBackHeapAtRest();
  EXPECT_EQ(Relay().GetHeapReadingCount(), before + 1) << "a wait begins with a reading";
  // Many listings end one after another: the wait starts again each time,
  // from the reading it has.
  for (int i = 0; i < 500; ++i)
    Relay().GiveBackHeapAtRest();
  EXPECT_EQ(Relay().GetHeapReadingCount(), before + 1);
  ASSERT_TRUE(Relay().IsHeapRestTimerTicking());
  // A still heap at the next tick ends the wait, as after a single listing.
  Relay().OnHeapRestTick();
  // One reading at the start and one at the tick; the 500 restarts added none.
  EXPECT_EQ(Relay().GetHeapReadingCount(), before + 2);
  EXPECT_FALSE(Relay().IsHeapRestTimerTicking());
}

TEST_F(CacheRelayTest, TheTimersTicksReadTheHeapOffTheMainThread) {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the heap in use is not counted in sanitizer builds";
#endif
  Relay().GiveBackHeapAtRest();
  ASSERT_TRUE(Relay().IsHeapRestTimerTicking());
  // Taken after the wait has begun, so its opening reading is already included.
  const uint64_t before = Relay().GetHeapReadingCount();
  // Unlike OnHeapRestTick, which reads within the call, this one starts the reading on another
  // thread and returns. The count goes up when a later tick takes the result.
  Relay().OnHeapRestTimerTick();
  // A second tick while the reading is under way starts no other one; once
  // the reading is ready, a tick takes it. Which of the two the reader's
  // speed gives here is not the test's to choose: the count says which.
  Relay().OnHeapRestTimerTick();
  // Ends once the reading is done, even if no tick has taken it yet, so both outcomes remain
  // possible below.
  while (Relay().IsHeapReadingUnderWay())
    std::this_thread::yield();
  EXPECT_NE(Relay().GetLastHeapReader(), std::this_thread::get_id());
  if (Relay().GetHeapReadingCount() == before + 1) {
    // The reading was ready at the second tick: taken, the heap held still.
    EXPECT_FALSE(Relay().IsHeapRestTimerTicking());
    return;
  }
  // Without a process to hand it over, the next tick takes the reading:
  // the heap held still, and the wait ends.
  EXPECT_EQ(Relay().GetHeapReadingCount(), before);
  Relay().OnHeapRestTimerTick();
  EXPECT_EQ(Relay().GetHeapReadingCount(), before + 1);
  EXPECT_FALSE(Relay().IsHeapRestTimerTicking());
  EXPECT_FALSE(Relay().IsHeapReadingUnderWay());
}

// Foreground actions -------------------------------------------------------------------------

class ForegroundTest : public CacheRelayTest {
protected:
  // The process has to exist before actions are posted, and the relay is made here so that a
  // worker thread isn't the first to ask for it.
  void SetUp() override {
    CacheRelayTest::SetUp();
    process = std::make_unique<Tarvo::CProcess>();
    GetCacheRelay(); // made on the main thread
  }
  void TearDown() override {
    process.reset();
    CacheRelayTest::TearDown();
  }
  // Runs posted messages without blocking when there are none. The cap of 100 rounds keeps a
  // message that posts itself again from hanging the test.
  void Drain() {
    for (int i = 0; i < 100 && process->Pending(); ++i)
      process->Execute(Tarvo::CProcess::kExecuteNoWait | Tarvo::CProcess::kExecuteNoIdlers);
  }
  std::unique_ptr<Tarvo::CProcess> process;
};

TEST_F(ForegroundTest, AuthenticationRunsOnTheMainThreadInPostingOrder) {
  auto first = boost::make_shared<RecordingModel>();
  auto second = boost::make_shared<RecordingModel>();
  CacheElementRef a = MakeElement("kelvra:fs:file:///a", first);
  CacheElementRef b = MakeElement("kelvra:fs:file:///b", second);
  CacheElementRef dropped = MakeElement("kelvra:fs:file:///c", boost::make_shared<RecordingModel>());

  a->RequestAuthentication(); // main thread: at once
  EXPECT_EQ(first->Count("Authenticate"), 1);

  std::vector<std::string> order;
  std::mutex orderMutex;
  // Drops the direct call made above, so the counts that follow belong to the worker's requests.
  first->ClearCalls();
  std::thread worker([&] {
    a->RequestAuthentication();
    b->RequestAuthentication();
    dropped->RequestAuthentication();
  });
  worker.join();
  // The worker has finished, yet nothing has run: requests from another thread wait until the main
  // thread executes its messages.
  EXPECT_EQ(first->Count("Authenticate"), 0);
  // Invalidated after its request was posted but before it runs, so the pending action has to
  // notice this and leave the model alone.
  dropped->Invalidate();
  auto droppedModel = boost::static_pointer_cast<RecordingModel>(dropped->GetModel());
  Drain();
  EXPECT_EQ(first->Count("Authenticate"), 1);
  EXPECT_EQ(second->Count("Authenticate"), 1);
  EXPECT_EQ(droppedModel->Count("Authenticate"), 0);

  // Any other message is swallowed.
  Tarvo::CCommandMessage other{Tarvo::CObjID(7)};
  EXPECT_TRUE(GetCacheRelay().GetMessenger().HandleOther(other));
}

// Stress ------------------------------------------------------------------------------------------

TEST_F(CacheRelayTest, ModelThreadReadersAndInvalidationShareAnElement) {
  const std::string path = "kelvra:fs:file:///a/b.jpg";
  CacheElementRef element = Relay().GetElement(C(path), boost::make_shared<RecordingModel>(), {});
  ASSERT_TRUE(element);
  auto log = boost::make_shared<NoticeLog>();
  element->AddListener(ListenerFor(log));
  std::atomic<bool> stop{false};

  std::thread model([&] {
    // Each round changes several fields: round 3 sets name3, label3, rating 3 and a good status
    // with cookie 3, and round 4 goes back to in progress.
    for (int i = 0; i < 2000 && !stop.load(); ++i) {
      element->SetName(C("name" + std::to_string(i)));
      element->SetLabel(C("label" + std::to_string(i % 7)));
      element->SetRating(i % 5);
      element->SetItemContentStatus(InfosetStatus(C(std::to_string(i)), i & 1 ? kStatusGood : kStatusInProgress, 0));
      element->SetQuickMetadataStatus(InfosetStatus(C("q"), kStatusGood, 0));
      element->MarkDirty(kDirtyPreview);
    }
  });
  std::vector<std::thread> readers;
  for (int r = 0; r < 2; ++r) {
    readers.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        std::string name = S(element->GetName());
        std::string cookie = S(element->GetItemContentCookie());
        (void)element->GetItemContentInfoset()->GetStatus();
        (void)element->GetQuickMetadataInfoset()->GetPropertyValue(C("label"));
        (void)element->GetContentThumbDescriptors();
        // The name is empty until the first write and starts with "name" from then on, so anything
        // else would be a torn read.
        EXPECT_TRUE(name.empty() || name.rfind("name", 0) == 0);
        (void)cookie;
      }
    });
  }
  // The yield promises no particular moment: invalidation may come before the first write or amid
  // the others. Writers and readers don't stop for it, so setters and getters must cope with an
  // element that is no longer live.
  std::thread invalidator([&] {
    std::this_thread::yield();
    element->Invalidate();
  });
  // All threads hold references to this function's locals and must be joined before it returns;
  // the checks below also need them finished.
  invalidator.join();
  model.join();
  for (auto& reader : readers)
    reader.join();
  stop.store(true);
  EXPECT_FALSE(element->IsLive());
  const auto changes = log->Changes();
  // However the writes and the invalidation interleave, this change must reach the listener
  // exactly once.
  EXPECT_EQ(std::count(changes.begin(), changes.end(), 6), 1);
  EXPECT_FALSE(Relay().FindElement(C(path)));
}

} // namespace
} // namespace KelvraCore::test
