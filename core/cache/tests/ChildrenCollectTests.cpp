//===- core/cache/tests/ChildrenCollectTests.cpp --------------------===//
//
// Children a listing reports to their container: refused while the list
// is complete, known children kept, dead ones replaced, new ones made
// without the container's lock.
//
//===----------------------------------------------------------------------===//
#include <thread>

#include "NodeModelTestSupport.h"

namespace KelvraCore::test {
namespace {

struct ChangeLog {
  std::mutex mutex;
  std::vector<std::vector<std::pair<int32_t, KelvraNode*>>> changes;

  static void Receive(int32_t, int32_t, const NoticeRef& notice, const UserDataRef& data) {
    auto* log = static_cast<ChangeLog*>(data.get());
    auto cache = boost::dynamic_pointer_cast<CacheMessageData>(notice);
    std::vector<std::pair<int32_t, KelvraNode*>> list;
    if (auto changes = boost::static_pointer_cast<NodeChangeList>(cache->GetData()))
      for (const auto& change : *changes)
        list.emplace_back(change.change, change.node.get());
    std::lock_guard<std::mutex> hold(log->mutex);
    log->changes.push_back(list);
  }
};

class ChildrenCollectTest : public CacheTest {
protected:
  void SetUp() override {
    CacheTest::SetUp();
    Watch("kelvra:fs:file:///f");
  }
  /// A new folder element, its notices logged.
  void Watch(const std::string& path) {
    base = path;
    folder = MakeElement(path);
    log = boost::make_shared<ChangeLog>();
    folder->RegisterStructuralInterest(MakeCallback(&ChangeLog::Receive, log));
  }
  ExtensionModelRef Add(const std::string& name, ExtensionModelRef model = {}) {
    if (!model)
      model = boost::make_shared<RecordingModel>();
    return folder->AddChild(Uri(name), model, 2, 0);
  }
  Tarvo::CString Uri(const std::string& name) const { return C(base + "/" + name); }
  /// The good list turned obsolete: the next listing starts.
  void Relist() {
    folder->SetChildrenStatus(InfosetStatus(C("ObsoleteChildren"), kStatusBad, 0));
    log->changes.clear();
  }
  void Status(InfosetStatusValue status) { folder->SetChildrenStatus(InfosetStatus(C("c"), status, 0)); }
  std::vector<KelvraNodeRef> Children() {
    NodeList list;
    folder->GetChildrenInfoset()->GetChildren(list);
    return {list.begin(), list.end()};
  }

  std::string base;
  CacheElementRef folder;
  boost::shared_ptr<ChangeLog> log;
};

TEST_F(ChildrenCollectTest, ACompleteListTakesNoChildren) {
  ASSERT_TRUE(Add("a"));
  Status(kStatusGood);
  const auto before = Children();
  ASSERT_EQ(before.size(), 1u);
  EXPECT_FALSE(Add("b"));
  EXPECT_EQ(Children(), before);
  EXPECT_TRUE(folder->GetChildrenInfoset()->GetChangeRecords().empty());
}

TEST_F(ChildrenCollectTest, NewChildrenGetNodesAndTheContainerListensToThem) {
  ExtensionModelRef model = Add("a");
  Status(kStatusInProgress);
  auto list = Children();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(model, list[0]->GetCacheElement()->GetModel()); // the child's own
  EXPECT_EQ(S(list[0]->GetURI()), S(Uri("a")));
  EXPECT_EQ(list[0]->GetCacheElement()->GetParentCallbacks().size(), 1u);
  ASSERT_EQ(log->changes.size(), 1u);
  EXPECT_EQ(log->changes[0], (std::vector<std::pair<int32_t, KelvraNode*>>{{1, list[0].get()}}));
}

TEST_F(ChildrenCollectTest, ALiveChildKeepsItsNodeAndModel) {
  ExtensionModelRef first = Add("a");
  Status(kStatusGood);
  KelvraNodeRef node = Children().at(0);
  Relist();
  EXPECT_EQ(Add("a", boost::make_shared<RecordingModel>()), first);
  Status(kStatusGood);
  EXPECT_EQ(Children(), std::vector<KelvraNodeRef>{node});
  for (const auto& changes : log->changes)
    EXPECT_TRUE(changes.empty());
}

TEST_F(ChildrenCollectTest, ADeadChildGetsANewNodeRecordedRemovedThenAdded) {
  Add("a");
  Status(kStatusGood);
  KelvraNodeRef old = Children().at(0);
  old->GetCacheElement()->Invalidate();
  ASSERT_FALSE(old->IsLive());
  Relist();
  ASSERT_TRUE(Add("a"));
  Status(kStatusInProgress);
  ASSERT_FALSE(log->changes.empty());
  const auto batch = log->changes.back();
  Status(kStatusGood);
  auto now = Children();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_NE(now[0], old);
  EXPECT_TRUE(now[0]->IsLive());
  EXPECT_EQ(batch,
            (std::vector<std::pair<int32_t, KelvraNode*>>{{2, old.get()}, {1, now[0].get()}}));
}

TEST_F(ChildrenCollectTest, AChildReportedTwiceInOneListingIsListedOnce) {
  // In the first listing (a stored row and none), and in a listing after a
  // complete one, where the child is found in the last list.
  store.AddRow("fileSystem", S(Uri("a")), "kelvra:fs:file:///f");
  const ExtensionModelRef first = Add("a");
  ASSERT_TRUE(first);
  EXPECT_EQ(Add("a"), first);
  Add("b");
  Add("b");
  Status(kStatusGood);
  const auto listed = Children();
  ASSERT_EQ(listed.size(), 2u);
  Relist();
  EXPECT_EQ(Add("a"), first);
  EXPECT_EQ(Add("a"), first);
  Add("b");
  Status(kStatusGood);
  EXPECT_EQ(Children(), listed);
}

TEST_F(ChildrenCollectTest, AKnownRowIsTakenByItsChild) {
  store.AddRow("fileSystem", S(Uri("a")), "kelvra:fs:file:///f");
  Add("a");
  int32_t id = 0;
  EXPECT_FALSE(folder->GetChildrenInfoset()->FindKnownRow(Uri("a"), id));
}

// The children the store knows are handed on together: the listing's
// in-progress steps report nothing until it has found every one of them
// (or it ends); children it finds after that are reported as they come.
// The known rows are read by the listing's first child, not by the step
// that starts the listing.
TEST_F(ChildrenCollectTest, TheKnownChildrenAreReportedTogether) {
  struct Case {
    std::vector<std::string> known;
    std::vector<std::string> steps; // names found, "|" an in-progress step, "." the end
    std::vector<std::vector<std::string>> batches;
  };
  const std::vector<Case> cases = {
      {{"a", "b"}, {"|", "a", "|", "b", "|", "c", "|", "."}, {{"a", "b"}, {"c"}, {}}},
      {{"a", "b"}, {"a", "c", "|", "b", "|", "."}, {{"a", "c", "b"}, {}}},
      {{"a", "gone"}, {"a", "|", "b", "|", "."}, {{"a", "b"}, {}}},
      {{}, {"a", "|", "b", "|", "."}, {{"a"}, {"b"}, {}}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    Watch("kelvra:fs:file:///f" + std::to_string(i));
    for (const std::string& name : cases[i].known)
      store.AddRow("fileSystem", S(Uri(name)), base);
    std::vector<std::vector<std::string>> batches;
    auto take = [&] {
      std::lock_guard<std::mutex> hold(log->mutex);
      for (const auto& list : log->changes) {
        batches.emplace_back();
        for (const auto& [kind, node] : list)
          batches.back().push_back(kind == 1 ? S(node->GetURI()).substr(base.size() + 1) : "?");
      }
      log->changes.clear();
    };
    for (const std::string& step : cases[i].steps) {
      if (step == "|" || step == ".") {
        Status(step == "|" ? kStatusInProgress : kStatusGood);
        take();
      } else {
        Add(step);
      }
      if (step == "|" && batches.empty())
        EXPECT_EQ(Children().size(), 0u) << "seen before they are reported";
    }
    EXPECT_EQ(batches, cases[i].batches);
  }
  // Stamped in progress before it finds anything, a listing has read no rows.
  Watch("kelvra:fs:file:///g");
  store.AddRow("fileSystem", S(Uri("a")), base);
  Status(kStatusInProgress);
  EXPECT_FALSE(folder->GetChildrenInfoset()->IsPrepared());
}

TEST_F(ChildrenCollectTest, ChildrenAddedWhileTheContainerIsBusy) {
  // The node factory runs outside the container's lock: another thread
  // using the container meanwhile neither waits for it nor deadlocks.
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done.load())
      (void)folder->GetChildrenInfoset()->GetChildCount();
  });
  for (int i = 0; i < 200; ++i)
    ASSERT_TRUE(Add("f" + std::to_string(i)));
  Status(kStatusGood);
  done = true;
  reader.join();
  EXPECT_EQ(Children().size(), 200u);
}

} // namespace
} // namespace KelvraCore::test
