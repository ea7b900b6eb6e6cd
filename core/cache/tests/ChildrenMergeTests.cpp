//===- core/cache/tests/ChildrenMergeTests.cpp ----------------------===//
//
// A container's listing merged into its child list: batches, the commit
// with vanished children, abandoned listings, the obsolete check and
// trimming.
//
//===----------------------------------------------------------------------===//
#include "NodeModelTestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "framework/runtime/CProcess.h"
#include "framework/runtime/CTimer.h"

namespace KelvraCore::test {
namespace {

/// Structural notices with their change lists as (code, node path).
struct ChildrenLog {
  std::vector<int32_t> codes;
  std::vector<std::vector<std::pair<int32_t, std::string>>> changes;

  static void Receive(int32_t, int32_t, const NoticeRef& notice, const UserDataRef& data) {
    auto* log = static_cast<ChildrenLog*>(data.get());
    auto cache = boost::dynamic_pointer_cast<CacheMessageData>(notice);
    log->codes.push_back(cache->GetChangeKind());
    std::vector<std::pair<int32_t, std::string>> list;
    if (auto changes = boost::static_pointer_cast<NodeChangeList>(cache->GetData()))
      for (const auto& change : *changes)
        list.emplace_back(change.change, S(change.node->GetURI()));
    log->changes.push_back(list);
  }
};

class ChildrenMergeTest : public CacheTest {
protected:
  void SetUp() override {
    CacheTest::SetUp();
    folder = MakeElement("kelvra:fs:file:///f");
    log = boost::make_shared<ChildrenLog>();
    folder->RegisterStructuralInterest(MakeCallback(&ChildrenLog::Receive, log));
  }

  /// What a listing does for each child it finds: an unchanged live child
  /// keeps its node, any other gets the given node and is recorded added.
  KelvraNodeRef Find(const std::string& name) {
    const Tarvo::CString uri = C("kelvra:fs:file:///f/" + name);
    auto children = folder->GetChildrenInfoset();
    children->Prepare(ChildrenInfoset::kTrackingMode, folder);
    Tarvo::CMutexLocker hold(folder->GetLock());
    ChildrenInfoset::ChildInfo info;
    if (children->GetCurrentSet() && children->GetCurrentSet()->Take(uri, info) && info.node &&
        info.node->IsLive()) {
      children->AppendIncomingChild(info.node);
      children->GetIncomingSet().Insert(uri, info, true);
      return info.node;
    }
    CacheElementRef element = MakeElement(S(uri));
    KelvraNodeRef node =
        KelvraNode::MakeNodeForElement(uri, element->GetHandler(), 2, element, element->GetModel());
    nodes.push_back(node);
    info = ChildrenInfoset::ChildInfo{uri, element->GetModel(), 2, node};
    children->GetIncomingSet().Insert(uri, info, true);
    children->GetChangeRecords().emplace_back(1, node);
    children->GetWaitingAdditions().push_back(node);
    if (!children->GetParentListener())
      children->SetParentListener(ChildrenInfoset::MakeParentListener(folder));
    element->AddParentCallback(children->GetParentListener());
    return node;
  }
  void Status(InfosetStatusValue status, const std::string& cookie = "c") {
    folder->SetChildrenStatus(InfosetStatus(C(cookie), status, 0));
  }
  std::vector<std::string> Names() {
    NodeList list;
    folder->GetChildrenInfoset()->GetChildren(list);
    std::vector<std::string> names;
    for (const auto& node : list)
      names.push_back(S(node->GetURI()).substr(20));
    return names;
  }
  /// A first complete listing of a and b.
  void ListAB() {
    a = Find("a");
    b = Find("b");
    Status(kStatusInProgress);
    Status(kStatusGood);
    log->codes.clear();
    log->changes.clear();
  }

  CacheElementRef folder;
  boost::shared_ptr<ChildrenLog> log;
  std::vector<KelvraNodeRef> nodes;
  KelvraNodeRef a, b;
};

TEST_F(ChildrenMergeTest, BatchesThenACommittedList) {
  a = Find("a");
  Status(kStatusInProgress);
  EXPECT_EQ(Names(), std::vector<std::string>{"a"}); // seen before the end
  b = Find("b");
  Status(kStatusGood);
  EXPECT_EQ(log->codes, (std::vector<int32_t>{3, 3, 4}));
  EXPECT_EQ(log->changes[0], (std::vector<std::pair<int32_t, std::string>>{{1, S(a->GetURI())}}));
  EXPECT_EQ(log->changes[1], (std::vector<std::pair<int32_t, std::string>>{{1, S(b->GetURI())}}));
  EXPECT_TRUE(log->changes[2].empty());
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(folder->GetChildrenInfoset()->GetStatus(), kStatusGood);
}

// A thread waiting for some listing to end (a walk waiting for a folder's
// children) is woken by the good record that ends one, and only by that.
TEST_F(ChildrenMergeTest, AListingsEndWakesTheThreadsWaitingForOne) {
  a = Find("a");
  const uint64_t before = CountEndedListings();
  Status(kStatusInProgress);
  Status(kStatusBad);
  EXPECT_EQ(CountEndedListings(), before) << "a record that ends no listing counted";
  EXPECT_FALSE(WaitForListingEnd(before, std::chrono::microseconds(0)));

  b = Find("b");
  Status(kStatusInProgress);
  std::atomic<bool> woken{false};
  std::thread waiter([&] { woken = WaitForListingEnd(before, std::chrono::seconds(60)); });
  Status(kStatusGood);
  waiter.join();
  EXPECT_TRUE(woken.load()) << "the waiter was not woken by the listing's end";
  EXPECT_EQ(CountEndedListings(), before + 1);
  // A count passed already ends a wait at once.
  EXPECT_TRUE(WaitForListingEnd(before, std::chrono::seconds(60)));
}

TEST_F(ChildrenMergeTest, ARelistingThatFindsTheSameChildrenChangesNothing) {
  ListAB();
  EXPECT_EQ(Find("a"), a);
  EXPECT_EQ(Find("b"), b);
  Status(kStatusInProgress);
  Status(kStatusGood, "d");
  EXPECT_EQ(log->codes, std::vector<int32_t>{4});
  EXPECT_TRUE(log->changes[0].empty());
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ChildrenMergeTest, RelistingsKeepTheOrderTheyFindChildrenIn) {
  // Each listing after a listing of a b c d: the names found ("|" a
  // batch: new children join the list there), the list seen after the
  // last batch, and the committed list.
  struct Case {
    std::vector<std::string> steps;
    std::vector<std::string> seen, committed;
  };
  const std::vector<Case> cases = {
      {{"a", "b", "c", "d"}, {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
      {{"a", "c", "d"}, {"a", "b", "c", "d"}, {"a", "c", "d"}},
      {{"a", "b", "|", "c"}, {"a", "b", "c", "d"}, {"a", "b", "c"}},
      {{"a", "b", "c", "d", "e", "|"}, {"a", "b", "c", "d", "e"}, {"a", "b", "c", "d", "e"}},
      {{"e", "|", "a", "b", "c", "d"}, {"a", "b", "c", "d", "e"}, {"e", "a", "b", "c", "d"}},
      {{"a", "b", "e", "|", "c", "d"}, {"a", "b", "c", "d", "e"}, {"a", "b", "e", "c", "d"}},
      {{"a", "b", "c", "d", "e", "|", "f", "|"},
       {"a", "b", "c", "d", "e", "f"},
       {"a", "b", "c", "d", "e", "f"}},
      {{"b", "a", "d", "c"}, {"a", "b", "c", "d"}, {"b", "a", "d", "c"}},
      {{}, {"a", "b", "c", "d"}, {}},
  };
  const std::vector<std::string> abcd = {"a", "b", "c", "d"};
  for (const std::string& name : abcd) {
    Find(name);
    Status(kStatusInProgress);
  }
  Status(kStatusGood);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.steps));
    Status(kStatusBad, "ObsoleteChildren");
    for (const std::string& step : c.steps) {
      if (step == "|")
        Status(kStatusInProgress);
      else
        Find(step);
    }
    EXPECT_EQ(Names(), c.seen);
    Status(kStatusGood);
    EXPECT_EQ(Names(), c.committed);
    EXPECT_EQ(folder->GetChildrenInfoset()->GetChildCount(), static_cast<int32_t>(c.committed.size()));
    // Back to a b c d, each child once, new ones published as found.
    Status(kStatusBad, "ObsoleteChildren");
    for (const std::string& name : abcd) {
      Find(name);
      Status(kStatusInProgress);
    }
    Status(kStatusGood);
    EXPECT_EQ(Names(), abcd);
  }
}

TEST_F(ChildrenMergeTest, AVanishedFileIsReportedAndPurgedOnlyOnTheFileSystem) {
  for (bool fileSystem : {true, false}) {
    SCOPED_TRACE(fileSystem);
    if (!fileSystem) {
      auto other = boost::make_shared<TestHandler>("collections", "kelvra:coll:");
      folder = CacheElement::Create(other, C("kelvra:fs:file:///f"), boost::make_shared<RecordingModel>());
      folder->SetInterest(true);
      folder->RegisterStructuralInterest(MakeCallback(&ChildrenLog::Receive, log));
    }
    ListAB();
    CacheElementRef gone = b->GetCacheElement();
    auto childLog = boost::make_shared<NoticeLog>();
    gone->AddListener(ListenerFor(childLog));
    EXPECT_EQ(Find("a"), a);
    Status(kStatusGood);
    EXPECT_EQ(log->codes, (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(log->changes[0], (std::vector<std::pair<int32_t, std::string>>{{2, S(b->GetURI())}}));
    EXPECT_EQ(Names(), std::vector<std::string>{"a"});
    EXPECT_TRUE(gone->GetParentCallbacks().empty());
    EXPECT_EQ(gone->IsLive(), !fileSystem);
    EXPECT_FALSE(gone->IsSuspended());
    EXPECT_EQ(childLog->Changes(), fileSystem ? std::vector<int32_t>{6} : std::vector<int32_t>{});
  }
}

TEST_F(ChildrenMergeTest, AScopeKeepsTheAftermathOfAListingUntilItsOutermostEnd) {
  // A model stamps its listing's end under its own lock, inside a scope:
  // the vanished child is purged and let go, and the notices are sent, in
  // their order, once the outermost scope ends.
  ListAB();
  CacheElementRef gone = b->GetCacheElement();
  boost::weak_ptr<KelvraNode> goneNode = b;
  nodes.clear();
  b.reset();
  {
    ListingAftermathScope outer;
    {
      ListingAftermathScope inner;
      EXPECT_EQ(Find("a"), a);
      Status(kStatusGood);
      Status(kStatusBad, "ObsoleteChildren");
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"a"});
    EXPECT_TRUE(log->codes.empty());
    EXPECT_TRUE(gone->IsLive());
    EXPECT_FALSE(goneNode.expired()) << "the vanished child was let go inside the scope";
  }
  EXPECT_EQ(log->codes, (std::vector<int32_t>{kChangeChildrenBatch, kChangeChildrenComplete, kChangeBecameBad}));
  EXPECT_FALSE(gone->IsLive());
  EXPECT_TRUE(goneNode.expired());

  // Without a scope it all happens at once.
  const size_t before = log->codes.size();
  Find("a");
  Status(kStatusGood);
  EXPECT_GT(log->codes.size(), before);
  EXPECT_EQ(log->codes.back(), kChangeChildrenComplete);
}

TEST_F(ChildrenMergeTest, ABadRecordAbandonsTheListingAndKeepsTheLastList) {
  ListAB();
  Find("a");
  Find("c");
  Status(kStatusInProgress);
  Status(kStatusBad);
  Status(kStatusBad); // repeated: ignored
  EXPECT_EQ(log->codes, (std::vector<int32_t>{3, 1}));
  EXPECT_EQ(folder->GetChildrenInfoset()->GetStatus(), kStatusBad);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
  // The next listing commits each child once.
  log->codes.clear();
  Find("a");
  Find("b");
  Status(kStatusGood);
  auto names = Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
}

TEST_F(ChildrenMergeTest, RecordsWithoutInterestOnlyDropTheWorkingData) {
  ListAB();
  folder->SetInterest(false);
  Status(kStatusGood);
  EXPECT_TRUE(log->codes.empty());
  EXPECT_FALSE(folder->GetChildrenInfoset()->IsPrepared());
  Status(kStatusUnknown);
  EXPECT_TRUE(log->codes.empty());
}

TEST_F(ChildrenMergeTest, AContainerNoOneWantsLetsItsListingsChildrenGoAfterTheScope) {
  // A child found by a listing of a container no one wants any more is
  // held only by the listing's working data. The record that drops that
  // data comes under the model's lock, inside a scope: the child's node,
  // which takes the node registry as it goes, goes when the scope ends,
  // not under the locks (a node dying on another thread holds the registry
  // and waits for the model's lock).
  ListAB();
  Find("c");
  boost::weak_ptr<KelvraNode> found = nodes.back();
  nodes.clear();
  folder->SetInterest(false);
  {
    ListingAftermathScope scope;
    Status(kStatusGood);
    EXPECT_FALSE(folder->GetChildrenInfoset()->IsPrepared());
    EXPECT_FALSE(found.expired()) << "the child went inside the scope";
  }
  EXPECT_TRUE(found.expired());
  EXPECT_TRUE(log->codes.empty());

  // Without a scope it goes at once.
  folder->SetInterest(true);
  Find("d");
  found = nodes.back();
  nodes.clear();
  folder->SetInterest(false);
  Status(kStatusGood);
  EXPECT_TRUE(found.expired());
}

TEST_F(ChildrenMergeTest, InvalidatedChildrenMarkAGoodListObsoleteOnce) {
  ListAB();
  auto children = folder->GetChildrenInfoset();
  a->GetCacheElement()->Invalidate();
  b->GetCacheElement()->Invalidate();
  EXPECT_TRUE(children->HasObsoleteCheckPending());
  EXPECT_TRUE(children->HasObsoleteCheckTimer());
  children->OnObsoleteCheck(folder);
  EXPECT_FALSE(children->HasObsoleteCheckPending());
  EXPECT_EQ(log->codes, std::vector<int32_t>{1});
  EXPECT_EQ(S(children->GetCookie()), "ObsoleteChildren");
  EXPECT_EQ(children->GetStatus(), kStatusBad);
  // A list that is not good is left alone.
  children->OnObsoleteCheck(folder);
  EXPECT_EQ(log->codes, std::vector<int32_t>{1});
}

TEST_F(ChildrenMergeTest, AListClearedOnAWorkerThreadLeavesItsTimerToTheMainThread) {
  // A worker dropping a folder's last reference clears its child list there,
  // while the obsolete check's timer ticks on the main loop.
  auto process = std::make_unique<Tarvo::CProcess>();
  ListAB();
  // The listing's end started the wait for the heap to hold still, which
  // a tick of a still heap ends.
  ASSERT_TRUE(GetCacheRelay().IsHeapRestTimerTicking());
  GetCacheRelay().OnHeapRestTick();
  ASSERT_FALSE(GetCacheRelay().IsHeapRestTimerTicking());
  auto children = folder->GetChildrenInfoset();
  a->GetCacheElement()->Invalidate();
  ASSERT_TRUE(children->HasObsoleteCheckTimer());
  ASSERT_NE(Tarvo::CTimer::FirstTicking(), nullptr);
  std::thread worker([&] { children->Clear(); });
  worker.join();
  EXPECT_FALSE(children->HasObsoleteCheckTimer());
  EXPECT_NE(Tarvo::CTimer::FirstTicking(), nullptr) << "the timer was stopped off the main thread";
  for (int i = 0; i < 100 && process->Pending(); ++i)
    process->Execute(Tarvo::CProcess::kExecuteNoWait | Tarvo::CProcess::kExecuteNoIdlers);
  EXPECT_EQ(Tarvo::CTimer::FirstTicking(), nullptr) << "the main thread stopped it";
}

TEST_F(ChildrenMergeTest, TrimmingDropsOnlyUnwatchedLists) {
  ListAB();
  folder->SetReleaseTime(5);
  folder->TrimChildren(); // watched: only the release time goes
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(folder->GetReleaseTime(), 0);
  CacheElementRef idle = MakeElement("kelvra:fs:file:///i");
  idle->GetChildrenInfoset()->Prepare(ChildrenInfoset::kTrackingMode, idle);
  idle->SetChildrenStatus(InfosetStatus(C("c"), kStatusGood, 0));
  idle->TrimChildren();
  EXPECT_FALSE(idle->GetChildrenInfoset()->IsPrepared());
  EXPECT_EQ(idle->GetChildrenInfoset()->GetStatus(), kStatusUnknown);
}

} // namespace
} // namespace KelvraCore::test
