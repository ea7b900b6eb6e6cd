//===- core/cache/tests/KelvraNodeTests.cpp - Registry and waits ----===//

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "NodeTestSupport.h"

#include "core/extensions/CorePreferences.h"

#include "common/ZFileSpec.h"
#include "framework/runtime/SystemProbes.h"
#include "platform/fs/PlatItems.h"
#include "platform/loop/PlatEvent.h"
#include "platform/sys/PlatSys.h"

namespace KelvraCore::test {
namespace {

// Identity --------------------------------------------------------------------------------------

TEST_F(NodeTest, WellKnownNamesAreExactAndThePathAndItsUriGiveOneNode) {
  // The wrong spelling is asked for first, before the computer node is made. Both spellings give
  // the same registry key, so asking later could not tell a refused name from one that found the
  // existing node.
  EXPECT_FALSE(KelvraNode::GetNode(C("kelvra:special:Computer")));
  KelvraNodeRef computer = KelvraNode::GetNode(C("kelvra:special:computer"));
  ASSERT_TRUE(computer);
  EXPECT_EQ(KelvraNode::GetComputerNode(), computer);
  EXPECT_TRUE(computer->IsComputerNode());
  KelvraNodeRef home = KelvraNode::GetHomeNode();
  ASSERT_TRUE(home);
  EXPECT_EQ(KelvraNode::GetHomeNode(), home);
  EXPECT_TRUE(home->IsContainer());

  const std::string path = File("a.jpg");
  KelvraNodeRef byPath = KelvraNode::GetNode(C(path));
  ASSERT_TRUE(byPath);
  // The node was made from a plain path. Asking by the URI of that path must give the same object,
  // or one file would have two nodes with separate listeners.
  EXPECT_EQ(KelvraNode::GetNode(C(Uri(path))), byPath);
  EXPECT_EQ(S(byPath->GetURI()), Uri(path));
  EXPECT_EQ(S(byPath->GetName()), "a.jpg");
  EXPECT_FALSE(computer->IsComputerNode() && byPath->IsComputerNode());
}

TEST_F(NodeTest, AskingWhetherANodeIsTheComputerMakesTheComputerNodeOnlyForItsKey) {
  // The computer node is not made yet. A file's node is not it, and asking
  // makes no node.
  KelvraNodeRef file = KelvraNode::GetNode(C(File("a.jpg")));
  ASSERT_TRUE(file);
  // Taken after the file's node exists, so that any node made by the two questions below would
  // show as a higher count.
  const uint32_t nodes = KelvraNode::GetNodeCount();
  EXPECT_FALSE(file->IsComputerNode());
  EXPECT_FALSE(file->IsDesktopNode());
  EXPECT_EQ(KelvraNode::GetNodeCount(), nodes);
  // A node looked up by the computer's URI before anything asked for the
  // computer node is that node.
  KelvraNodeRef computer = KelvraNode::GetNode(C("kelvra:special:computer"));
  ASSERT_TRUE(computer);
  EXPECT_TRUE(computer->IsComputerNode());
  // The node made through its URI has to be the one the dedicated call returns; a second computer
  // node would make identity checks fail.
  EXPECT_EQ(KelvraNode::GetComputerNode(), computer);
  EXPECT_FALSE(file->IsComputerNode());
}

TEST_F(NodeTest, FilesDifferingInCaseOnACaseKeepingVolumeAreTwoNodes) {
  Tarvo::FSRef ref;
  ZFileSpec spec(C(folder.path));
  ASSERT_EQ(spec.AsFSRef(ref), 0);
  // The question is put to the actual temporary folder and not decided by platform, because letter
  // case depends on the volume. Where case is ignored both names are one file and the test has
  // nothing to show.
  if (plat::fs::IsCaseInsensitiveFolder(ref))
    GTEST_SKIP() << "the temporary folder ignores letter case";
  const std::string upper = File("A.jpg"), lower = File("a.jpg");
  KelvraNodeRef a = KelvraNode::GetNode(C(upper)), b = KelvraNode::GetNode(C(lower));
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(S(a->GetName()), "A.jpg");
  EXPECT_EQ(S(b->GetName()), "a.jpg");
  // Looks the node up without making one, so it passes only if the upper case name has its own
  // entry.
  EXPECT_EQ(KelvraNode::FindNode(C(Uri(upper))), a);
  // Other URIs ignore letter case (A to Z only).
  EXPECT_EQ(S(NodeRegistryKey(C("kelvra:special:Computer"))), "kelvra:special:computer");
  // For a file URI the key keeps the path as written; folding it would make A.jpg and a.jpg share
  // one entry.
  EXPECT_EQ(S(NodeRegistryKey(C("kelvra:fs:file://" + upper))), "kelvra:fs:file://" + upper);
  // An escaped name or a query is read through the URI's parser; the key
  // keeps its case all the same.
  for (const std::string& text : {"kelvra:fs:file://" + folder.path + "/B%20C.jpg",
                                  "kelvra:fs:file://" + upper + "?x=Y"})
    EXPECT_EQ(S(NodeRegistryKey(C(text))), text);
}

// Run by exit after the objects that the keys' answers made since. A worker
// (a folder's listing makes its children's nodes) may still ask for a key
// then: the blocks of the size of a kept answer are taken and marked first,
// so that answers freed by exit would be read as the marks.
void AskForAKeyOnAnotherThread() {
  constexpr std::size_t kAnswer = 4 * sizeof(void*) + sizeof(std::string) + sizeof(void*);
  // The blocks are held until the key has been made, so that the allocator cannot hand one of them
  // out and have its marks overwritten.
  std::vector<void*> taken;
  for (int i = 0; i < 256; ++i) {
    taken.push_back(std::malloc(kAnswer));
    std::memset(taken.back(), 0xA5, kAnswer);
  }
  std::string key;
  // A new thread brings no state of its own from before exit began. The join makes the key
  // complete before it is compared.
  std::thread([&] { key = S(NodeRegistryKey(C("kelvra:fs:file:///etc/passwd"))); }).join();
  for (void* block : taken)
    std::free(block);
  // The process is already inside exit, where calling exit again is undefined, so _Exit ends it at
  // once. The code 3 differs from the 0 the parent expects, which turns a wrong key into a failed
  // test.
  if (key != "kelvra:fs:file:///etc/passwd")
    std::_Exit(3);
}

TEST(NodeRegistryKeys, AFileUriStillHasItsKeyWhileTheProcessExits) {
  // A child process of its own, started afresh: the keys have kept no
  // answer in it before the handler is registered.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The order inside the block matters. Exit runs handlers and destructors of static objects in
  // reverse order, so registering the handler before the first key is asked for makes it run after
  // the objects that the key call created are gone.
  EXPECT_EXIT(
      {
        std::atexit(&AskForAKeyOnAnotherThread);
        EXPECT_EQ(S(NodeRegistryKey(C("kelvra:fs:file:///usr/bin"))),
                  "kelvra:fs:file:///usr/bin");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(NodeTest, ADeletedItemGetsANewNodeAndTheOldOnesDeathLeavesTheNewEntry) {
  const std::string path = File("gone.jpg");
  KelvraNodeRef old = KelvraNode::GetNode(C(path));
  ASSERT_TRUE(old);
  ASSERT_EQ(::unlink(path.c_str()), 0);
  std::ofstream(path) << "again"; // a new item of the same name
  // The file was removed and made again with no request in between, so nothing noticed that it was
  // gone and the element was not purged.
  KelvraNodeRef same = KelvraNode::MakeNode(C(path), Tarvo::CString());
  EXPECT_EQ(same, old) << "the item exists again, so the node stays";

  ASSERT_EQ(::unlink(path.c_str()), 0);
  handler->answerAtOnce = false;
  // Gone: the next request purges the old element; nothing can be made.
  EXPECT_FALSE(KelvraNode::MakeNode(C(path), Tarvo::CString()));
  // The purge ends the old node's life in the cache but not the object, which the reference held
  // here keeps usable.
  EXPECT_FALSE(old->IsLive());
  EXPECT_EQ(S(old->GetName()), "gone.jpg") << "the old node still answers its holders";

  std::ofstream(path) << "third";
  // MakeNode is used because the handler no longer answers at once, and GetNode gives a node only
  // when its immediate infoset is good.
  KelvraNodeRef fresh = KelvraNode::MakeNode(C(path), Tarvo::CString());
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh, old);
  // The old node dies after the new one was registered under the same key. It may take out only an
  // entry that is its own, or the new node could not be found any more.
  old.reset();
  EXPECT_EQ(KelvraNode::FindNode(C(Uri(path))), fresh);
}

TEST_F(NodeTest, ANodeHeldOnlyWeaklyIsGoneAndItsItemGetsANewOne) {
  const std::string path = File("weak.jpg");
  KelvraNodeRef node = KelvraNode::GetNode(C(path));
  ASSERT_TRUE(node);
  EXPECT_EQ(node->GetSharedPtr(), node);
  const boost::weak_ptr<KelvraNode> weak = node;
  // The count is taken while the node lives, so its end must lower it by exactly one.
  const uint32_t count = KelvraNode::GetNodeCount();
  // This was the only strong reference, so the node is destroyed here, and with it has to go its
  // registry entry.
  node.reset();
  // The weak reference keeps neither the node nor its registry entry.
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(KelvraNode::GetNodeCount(), count - 1);
  EXPECT_FALSE(KelvraNode::FindNode(C(Uri(path))));
  KelvraNodeRef fresh = KelvraNode::GetNode(C(path));
  ASSERT_TRUE(fresh);
  EXPECT_EQ(KelvraNode::FindNode(C(Uri(path))), fresh);
  EXPECT_EQ(S(fresh->GetName()), "weak.jpg");
}

TEST_F(NodeTest, EveryNodeLeftIsFoundWhileOthersGoInAnyOrder) {
  // The checks compare against the count at the start, so nodes made earlier do no harm.
  const uint32_t count = KelvraNode::GetNodeCount();
  std::vector<std::string> paths;
  std::vector<KelvraNodeRef> nodes;
  for (int i = 0; i < 200; ++i) {
    paths.push_back(File("many-" + std::to_string(i) + ".jpg"));
    nodes.push_back(KelvraNode::GetNode(C(paths.back())));
    ASSERT_TRUE(nodes.back());
  }
  EXPECT_EQ(KelvraNode::GetNodeCount(), count + 200);
  // Every third goes as its last holder lets go, every seventh of the
  // others is taken out of the registry while it lives on.
  for (size_t i = 0; i < nodes.size(); i += 3)
    nodes[i].reset();
  // Starting at 1 in steps of 7 reaches 29 nodes, 9 of which the loop above has already released.
  // The other 20 leave the registry while they live on, so of the 200 nodes 67 are gone, 20 are
  // taken out and 113 stay.
  for (size_t i = 1; i < nodes.size(); i += 7)
    if (nodes[i])
      KelvraNode::RemoveFromNodeCache(C(Uri(paths[i])));
  std::vector<KelvraNode*> all;
  KelvraNode::GetAllNodes(all);
  uint32_t left = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    // Works out again which nodes the second loop took out, so its start and step have to match
    // that loop. A released node does not count here, and the test for a null reference covers it.
    const bool taken = i % 7 == 1 && nodes[i];
    const KelvraNodeRef found = KelvraNode::FindNode(C(Uri(paths[i])));
    if (!nodes[i] || taken) {
      EXPECT_FALSE(found);
      continue;
    }
    ++left;
    EXPECT_EQ(found, nodes[i]);
    // GetAllNodes gives plain pointers that keep nothing alive; they are valid here because the
    // references are still held.
    EXPECT_NE(std::find(all.begin(), all.end(), nodes[i].get()), all.end());
  }
  EXPECT_EQ(KelvraNode::GetNodeCount(), count + left);
  EXPECT_EQ(all.size(), size_t(count + left));
  // A node taken out is not the one its item gets next; the others are.
  const KelvraNodeRef again = KelvraNode::GetNode(C(paths[1]));
  ASSERT_TRUE(again);
  EXPECT_NE(again, nodes[1]);
  EXPECT_EQ(KelvraNode::GetNode(C(paths[2])), nodes[2]);
  nodes[1].reset(); // its death leaves its item's new entry
  EXPECT_EQ(KelvraNode::FindNode(C(Uri(paths[1]))), again);
  // Clearing drops the entries only. The nodes held by this test live on but can no longer be
  // looked up.
  KelvraNode::ClearNodeCache();
  EXPECT_EQ(KelvraNode::GetNodeCount(), 0u);
  EXPECT_FALSE(KelvraNode::FindNode(C(Uri(paths[2]))));
}

TEST_F(NodeTest, ANodeWithListenersLivesWhileItsElementHoldsItsCallback) {
  const std::string path = File("held.jpg");
  KelvraNodeRef node = KelvraNode::GetNode(C(path));
  ASSERT_TRUE(node);
  // The element is held separately, because the test goes on using it after its own reference to
  // the node is gone.
  auto element = node->GetCacheElement();
  auto log = boost::make_shared<NoticeLog>();
  CallbackRef listener = ListenerFor(log);
  node->AddInfosetCallback(listener);
  node->AddChildrenCallback(listener);
  const boost::weak_ptr<KelvraNode> weak = node;
  node.reset();
  ASSERT_FALSE(weak.expired()) << "held through the callbacks its element holds";
  // No reference to the node is left outside the callbacks, and still the notice has to reach the
  // listener through it.
  element->SetInfosetStatus(kItemInfoset, {}, {}, InfosetStatus(C("x"), kStatusGood, 0));
  // The listener was added for infosets and for children, but a change of an infoset is heard
  // through the first of these only, so there is one entry and not two.
  EXPECT_EQ(log->Changes(), std::vector<int32_t>({kChangeUpdated}));
  KelvraNodeRef found = KelvraNode::FindNode(C(Uri(path)));
  ASSERT_TRUE(found);
  found->RemoveInfosetCallback(listener);
  // The look-up gave a new strong reference; it has to go as well, or it and not the children's
  // callback would keep the node alive.
  found.reset();
  EXPECT_FALSE(weak.expired()) << "its children's callback still holds it";
  // The temporary reference keeps the node alive until the statement ends, so the node is not
  // destroyed in the middle of removing its own last callback.
  weak.lock()->RemoveChildrenCallback(listener);
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(KelvraNode::FindNode(C(Uri(path))));
}

TEST_F(NodeTest, RemovedEntriesClearedCacheAndNoHandler) {
  const std::string path = File("b.jpg");
  KelvraNodeRef node = KelvraNode::GetNode(C(path));
  ASSERT_TRUE(node);
  KelvraNode::RemoveFromNodeCache(C(Uri(path)));
  KelvraNodeRef second = KelvraNode::GetNode(C(path));
  EXPECT_NE(second, node);
  // The first node still lives but has no entry, so only the second is counted.
  EXPECT_EQ(KelvraNode::GetNodeCount(), 1u);
  // The new node shares the live element; the old node's end leaves the
  // element's interest to it.
  auto element = second->GetCacheElement();
  EXPECT_EQ(node->GetCacheElement(), element);
  // Both nodes use one element, so the end of one must not withdraw an interest that the other
  // still needs.
  node.reset();
  EXPECT_TRUE(element->HasInterest());
  EXPECT_TRUE(element->IsRelayHeld());
  EXPECT_EQ(KelvraNode::FindNode(C(Uri(path))), second);
  KelvraNode::ClearNodeCache();
  EXPECT_EQ(KelvraNode::GetNodeCount(), 0u);
  // The node outlives its entry: clearing the registry does not touch what its holders can read.
  EXPECT_EQ(S(second->GetName()), "b.jpg");
  second.reset();
  EXPECT_FALSE(KelvraNode::GetNode(C("")));
  EXPECT_FALSE(KelvraNode::GetNode(C(path), C("noSuchExtension")));
  EXPECT_FALSE(KelvraNode::GetNode(C("relative/path")));
  // The same path with a known extension gives a node, so the refusal two lines up was for the
  // extension's name and not for the file.
  EXPECT_TRUE(KelvraNode::GetNode(C(path), C("fileSystem")));
}

TEST_F(NodeTest, CollectionFileNeedsTheExactEnding) {
  const std::string lower = File("set.collection"), upper = File("set.Collection");
  EXPECT_TRUE(KelvraNode::GetNode(C(lower))->IsCollectionFile());
  // Only the letter case of the ending differs from the line above, and that is enough for the
  // file not to count as a collection.
  EXPECT_FALSE(KelvraNode::GetNode(C(upper))->IsCollectionFile());
}

// The openers' list a caller was handed stays readable when another caller
// asks again: the node keeps one list and refills it in place.
TEST_F(NodeTest, AnOpenersListHandedOutStaysValidWhenAskedAgain) {
  KelvraNodeRef node = KelvraNode::GetNode(C(File("o.txt")));
  ASSERT_TRUE(node);
  // Kept as a reference on purpose: a copy would stay valid whatever the node did with its own
  // list. The separate copy below records the contents for comparison.
  const std::vector<Opener*>& first = node->GetOpeners();
  const std::vector<Opener*> copy = first;
  const std::vector<Opener*>& second = node->GetOpeners();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(first, copy);
}

TEST_F(NodeTest, AfterAFullPurgeNodesKeepTheirListenersOnFreshElements) {
  KelvraNodeRef node = KelvraNode::GetNode(C(File("r.jpg")));
  ASSERT_TRUE(node);
  auto log = boost::make_shared<NoticeLog>();
  CallbackRef listener = ListenerFor(log);
  node->AddInfosetCallback(listener);
  // Holding the old element keeps it from being freed, so the fresh one cannot get the same
  // address and pass for it in the comparison.
  auto old = node->GetCacheElement();
  KelvraNode::ReconnectAllNodes();
  auto fresh = node->GetCacheElement();
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh, old);
  EXPECT_TRUE(old->IsSuspended());
  EXPECT_TRUE(node->IsLive());
  // The registry still leads to the same node: only its element was exchanged, so references held
  // elsewhere stay good.
  EXPECT_EQ(KelvraNode::FindNode(C(Uri(folder.path + "/r.jpg"))), node);
  // Notices sent by the reconnection itself are dropped here, so the next check sees only the
  // change made on the fresh element.
  log->Clear();
  fresh->SetInfosetStatus(kItemInfoset, {}, {}, InfosetStatus(C("n"), kStatusGood, 0));
  EXPECT_EQ(log->Changes(), std::vector<int32_t>({kChangeUpdated}));
  node->RemoveInfosetCallback(listener);
}

// Other threads read a node's element while a full purge gives every node
// a fresh one: each read holds an element whole, old or fresh, and the node
// stays live throughout.
TEST_F(NodeTest, ANodesElementReadOnOtherThreadsStaysWholeWhileItIsReplaced) {
  KelvraNodeRef node = KelvraNode::GetNode(C(File("e.jpg")));
  ASSERT_TRUE(node);
  // The readers only count what goes wrong, and the test's own thread checks the totals after they
  // have ended.
  std::atomic<bool> done{false};
  std::atomic<int> reads{0}, missing{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 2; ++t)
    readers.emplace_back([&] {
      while (!done.load()) {
        // The copy holds the element for the whole round, so it stays usable even if the node is
        // given another one before the next line.
        const auto element = node->GetCacheElement();
        if (!element || !node->IsLive() || element->GetPath().IsEmpty())
          ++missing;
        ++reads;
      }
    });
  // Until both readers have read many times across the purges.
  const auto first = node->GetCacheElement();
  // Runs at least 2,000 purges and goes on until the readers have 20,000 reads between them, but
  // stops at 200,000 rounds, so that readers that never get to run cannot keep the test going for
  // ever.
  for (int round = 0; round < 200'000 && (round < 2'000 || reads.load() < 20'000); ++round)
    KelvraNode::ReconnectAllNodes();
  done = true;
  for (std::thread& reader : readers)
    reader.join();
  EXPECT_GE(reads.load(), 20'000) << "the readers never ran";
  EXPECT_EQ(missing.load(), 0);
  EXPECT_TRUE(node->IsLive());
  EXPECT_NE(node->GetCacheElement(), first);
}

TEST_F(NodeTest, AKeyKeptThroughTheNodeIsAnsweredUntilItsNameInfosetOrElementChanges) {
  KelvraNodeRef node = KelvraNode::GetNode(C(File("k.jpg")));
  KelvraNodeRef other = KelvraNode::GetNode(C(File("o.jpg")));
  ASSERT_TRUE(node && other);
  // Turns "no key kept" into a text of its own, so that it cannot be mistaken for an empty key and
  // failures are easy to read.
  const auto key = [](const KelvraNodeRef& n) {
    const auto kept = n->GetSortNameKey();
    return kept ? std::string(kept.View()) : std::string("(none)");
  };
  // The second node's key is the control: it must outlive the changes made to the first one's
  // names.
  other->KeepSortNameKey(other->GetSortName(), "o1");
  // The name passed with the key is not the node's current one, so the key is dropped without a
  // word and the next question finds none.
  node->KeepSortNameKey(C("not its name"), "stale");
  EXPECT_EQ(key(node), "(none)");
  node->KeepSortNameKey(node->GetSortName(), "k1");
  EXPECT_EQ(key(node), "k1");

  // The changes are made on the infoset directly, past the node, to show that the node keeps no
  // key of its own that could go stale.
  auto immediate = node->GetCacheElement()->GetImmediateInfoset();
  immediate->SetSortName(C("renamed.jpg"));
  EXPECT_EQ(key(node), "(none)") << "the name changed";
  EXPECT_EQ(key(other), "o1") << "another node's key outlives the change";

  node->KeepSortNameKey(C("renamed.jpg"), "k2");
  EXPECT_EQ(key(node), "k2");
  immediate->ResetToNew();
  EXPECT_EQ(key(node), "(none)") << "the infoset was reset";

  immediate->SetSortName(C("k.jpg"));
  node->KeepSortNameKey(C("k.jpg"), "k3");
  // The new infoset carries the same sort name, k.jpg, so a comparison of names would find nothing
  // changed. The key must go all the same, because it belongs to the infoset that was replaced.
  auto fresh = boost::make_shared<ImmediateInfoset>();
  fresh->SetSortName(C("k.jpg"));
  node->GetCacheElement()->InstallInfoset(kImmediateInfoset, fresh, nullptr);
  EXPECT_EQ(key(node), "(none)") << "the element reads its names from another infoset";

  node->KeepSortNameKey(C("k.jpg"), "k4");
  EXPECT_EQ(key(node), "k4");
  // The node stays the same while its element is replaced, so the key kept through the old element
  // is out of reach.
  KelvraNode::ReconnectAllNodes();
  EXPECT_EQ(key(node), "(none)") << "the node has a fresh element";
}

/// A job of the controller's first thread: Run waits for release, or,
/// with stopAtHalt, for the halt it is asked for.
class WorkerJob : public ManagedJob {
public:
  explicit WorkerJob(bool stopAtHalt) : ManagedJob(2, nullptr), fStopAtHalt(stopAtHalt) {}
  // The started flag is set first, so the test can tell when the worker is inside the job. Without
  // stopAtHalt nothing is waited for: the job counts its run and returns.
  void Run() override {
    started = true;
    if (fStopAtHalt)
      while (!IsHaltRequested())
        std::this_thread::yield();
    ++runs;
  }
  void Cancel() override {}
  // Both are atomic because the worker writes them while the test's thread reads them in a loop.
  std::atomic<bool> started{false};
  std::atomic<int> runs{0};

private:
  bool fStopAtHalt;
};

TEST_F(NodeTest, ReconnectingHaltsTheWorkersWithJobsQueuedAndResumesThem) {
  KelvraNodeRef node = KelvraNode::GetNode(C(File("q.jpg")));
  ASSERT_TRUE(node);
  controller.StartThreads();
  // Shuts the controller down on every way out of the test, including the early return of a failed
  // ASSERT, so no worker runs on after the test's objects are gone.
  struct StopAtEnd {
    KelvraController& controller;
    ~StopAtEnd() { controller.Shutdown(); }
  } stop{controller};
  // The worker is busy when the reconnection begins; a search waits behind
  // it, and a store update of the node behind that.
  RCPtr<WorkerJob> busy(new WorkerJob(true)), waiting(new WorkerJob(false));
  controller.GetFSSearchManager()->AddJob(ManagedJobRef(busy.get()), false);
  // Without this wait the second job could be added before the worker has begun the first, and it
  // would not be certain that it queues behind a running one.
  while (!busy->started.load())
    std::this_thread::yield();
  controller.GetFSSearchManager()->AddJob(ManagedJobRef(waiting.get()), false);
  auto old = node->GetCacheElement();
  // Marking the element dirty is what creates the store update job that the next line fetches.
  old->MarkDirty(kDirtyRecord);
  ManagedJobRef update = old->GetStoreUpdateJob();
  ASSERT_TRUE(update.get());
  ASSERT_EQ(controller.GetStoreUpdateManager()->GetJobCount(), 1);

  // The starting values are the failing ones. If the store never calls the hook, the flags stay
  // false and the run count stays -1, and the checks below fail.
  bool haltedWhileClosing = false, idleWhileClosing = false;
  int waitingRunsWhileClosing = -1;
  // The hook runs inside the reconnection, when the store is cleared, and records the controller's
  // state at that moment; after the call the workers are running again and the state can no longer
  // be seen.
  store.onClear = [&] {
    haltedWhileClosing = controller.AreThreadsHalted();
    idleWhileClosing = !controller.IsBusy();
    waitingRunsWhileClosing = waiting->runs.load();
  };
  KelvraNode::ReconnectAllNodes();
  // The hook refers to local variables of this test, so it is taken out of the store, which
  // outlives them.
  store.onClear = nullptr;

  EXPECT_TRUE(haltedWhileClosing);
  EXPECT_TRUE(idleWhileClosing);
  EXPECT_EQ(busy->runs.load(), 1); // the running job saw the halt and ended
  EXPECT_EQ(waitingRunsWhileClosing, 0);
  // The store update went with the old element, and let go of it.
  EXPECT_NE(controller.GetStoreUpdateManager()->PeekNextJob(), update);
  // The test still holds the job, so this looks at a job nobody will run: it must not keep the old
  // element alive.
  EXPECT_FALSE(static_cast<StoreUpdater*>(update.get())->GetElement());
  EXPECT_FALSE(old->GetStoreUpdateJob().get());
  // Resumed: the queued search runs.
  EXPECT_FALSE(controller.AreThreadsHalted());
  // Waits for as long as it takes. If the reconnection left the worker halted, the queued job
  // would never run and the test would hang here.
  while (waiting->runs.load() == 0)
    std::this_thread::yield();
}

TEST(NodeLayerTest, FilterDefinitionsAreKeptAsACopy) {
  std::vector<FilterDescription> filters(2);
  filters[0].name = C("rating");
  filters[1].name = C("label");
  SetFilterDefinitions(filters);
  // Changes the caller's list after it was handed over; the stored name must still be "rating",
  // which shows that the definitions are copied.
  filters[0].name = C("changed");
  std::vector<FilterDescription> kept = GetFilterDefinitions();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(S(kept[0].name), "rating");
  // The definitions are kept outside any fixture, so they are emptied again for the tests that
  // follow.
  SetFilterDefinitions({});
  EXPECT_TRUE(GetFilterDefinitions().empty());
}

// GetNode's short wait
// -----------------------------------------------------------------------------

TEST_F(NodeTest, GetNodeAnswersOnlyOnceTheImmediateInfosetIsGood) {
  // With the handler holding back its answers, the immediate infoset stays unknown until the test
  // sets its status itself.
  handler->answerAtOnce = false;
  const std::string path = File("slow.jpg");
  EXPECT_FALSE(KelvraNode::GetNode(C(path)));
  KelvraNodeRef made = KelvraNode::MakeNode(C(path), Tarvo::CString());
  ASSERT_TRUE(made);
  // MakeNode hands the node out in this state, which is the difference from GetNode just above.
  EXPECT_EQ(made->GetInfosetStatus(kImmediateInfoset), kStatusUnknown);
  // Stands in for the handler's late answer. The next call to GetNode then succeeds and gives the
  // node that was already made.
  made->GetCacheElement()->SetInfosetStatus(kImmediateInfoset, {}, {}, InfosetStatus(C("i"), kStatusGood, 0));
  EXPECT_EQ(KelvraNode::GetNode(C(path)), made);
}

TEST_F(NodeTest, GetNodeOnTheMainThreadAuthenticatesOnce) {
  // Makes the test's thread count as the main thread, on which the authentication is expected to
  // happen.
  plat::sys::RecordMainThread();
  handler->answerAtOnce = false;
  const std::string path = File("locked.jpg");
  // The node is made beforehand so that a model for the file exists and can be told to ask for
  // authentication before GetNode runs.
  KelvraNodeRef made = KelvraNode::MakeNode(C(path), Tarvo::CString());
  auto model = handler->ModelOf(Uri(path));
  ASSERT_TRUE(model);
  model->needAuthentication = true;
  // Authenticating does not bring an answer here, so GetNode still gives nothing, and it must not
  // ask a second time during its wait.
  EXPECT_FALSE(KelvraNode::GetNode(C(path)));
  EXPECT_EQ(model->authentications.load(), 1);
}

// Listeners
// ------------------------------------------------------------------------------------------

TEST_F(NodeTest, ListenersHearChangesOnceEachAndTheInternalCallbackComesAndGoes) {
  KelvraNodeRef node = KelvraNode::GetNode(C(File("c.jpg")));
  ASSERT_TRUE(node);
  auto element = node->GetCacheElement();
  // The element may have listeners already, so the later checks are made relative to this number.
  const size_t before = element->GetListeners().size();
  auto log = boost::make_shared<NoticeLog>();
  CallbackRef listener = ListenerFor(log);
  node->AddInfosetCallback(listener);
  // Adding the same listener again has no effect: the notice below arrives once, and one removal
  // is enough to end the listening.
  node->AddInfosetCallback(listener);
  EXPECT_EQ(element->GetListeners().size(), before + 1) << "one internal callback";

  // The new cookie and status make a change, which goes from the element through the node's
  // internal callback to the listener.
  element->SetInfosetStatus(kItemInfoset, {}, {}, InfosetStatus(C("x"), kStatusGood, 0));
  EXPECT_EQ(log->Changes(), std::vector<int32_t>({kChangeUpdated}));

  node->RemoveInfosetCallback(listener);
  EXPECT_EQ(element->GetListeners().size(), before);
  log->Clear();
  element->SetInfosetStatus(kItemInfoset, {}, {}, InfosetStatus(C("y"), kStatusGood, 0));
  EXPECT_TRUE(log->Changes().empty());

  // An empty registration makes the internal callback; an empty removal
  // takes it away again.
  node->AddInfosetCallback(CallbackRef());
  EXPECT_EQ(element->GetListeners().size(), before + 1);
  node->RemoveInfosetCallback(CallbackRef());
  EXPECT_EQ(element->GetListeners().size(), before);
}

/// Which listeners heard a notice, in the order they heard it.
struct OrderLog {
  std::mutex mutex;
  std::vector<int> heard;
  // The user data of one callback. It shares the log, so the log lives as long as a callback that
  // writes to it.
  struct Tag {
    boost::shared_ptr<OrderLog> log;
    int tag;
  };
  static void Receive(int32_t, int32_t, const NoticeRef&, const UserDataRef& data) {
    auto* tag = static_cast<Tag*>(data.get());
    std::lock_guard<std::mutex> hold(tag->log->mutex);
    tag->log->heard.push_back(tag->tag);
  }
  // Hands over what was heard and leaves the list empty in one step under the lock, so each round
  // starts from nothing.
  std::vector<int> Take() {
    std::lock_guard<std::mutex> hold(mutex);
    return std::exchange(heard, {});
  }
};

TEST_F(NodeTest, ListenersAreCalledInTheOrderTheyCameWhicheverOfThemLeaves) {
  KelvraNodeRef node = KelvraNode::GetNode(C(folder.path));
  ASSERT_TRUE(node);
  auto element = node->GetCacheElement();
  const auto registered = [&](bool children) {
    return children ? element->GetStructuralListeners().size() : element->GetListeners().size();
  };
  // Indexed by the children flag: false, as 0, gives the count of infoset listeners and true, as
  // 1, that of structural ones.
  const size_t before[] = {registered(false), registered(true)};
  auto log = boost::make_shared<OrderLog>();
  std::vector<CallbackRef> listeners;
  for (int tag = 0; tag < 4; ++tag)
    listeners.push_back(
        MakeCallback(&OrderLog::Receive, boost::make_shared<OrderLog::Tag>(OrderLog::Tag{log, tag})));
  // Goes into the cookie of each status, so that no round repeats the status before it.
  int round = 0;
  // Sends one notice of the chosen sort and takes the tags it reached. The log can be read
  // straight away because the listeners are called before the sending call returns.
  const auto heard = [&](bool children) {
    if (children)
      element->NotifyStructuralListeners(
          1, 0, CacheMessageData::Create(kChangeChildrenComplete, kChildrenInfoset, {}));
    else
      element->SetInfosetStatus(kItemInfoset, {}, {},
                                InfosetStatus(C(std::to_string(++round)), kStatusGood, 0));
    return log->Take();
  };
  for (const bool children : {false, true}) {
    SCOPED_TRACE(children ? "children" : "infosets");
    const auto add = [&](int tag) {
      children ? node->AddChildrenCallback(listeners[tag]) : node->AddInfosetCallback(listeners[tag]);
    };
    const auto remove = [&](int tag) {
      children ? node->RemoveChildrenCallback(listeners[tag])
               : node->RemoveInfosetCallback(listeners[tag]);
    };
    add(0);
    add(1);
    add(2);
    // Adding a listener that is there already must neither call it twice nor move it to the end,
    // so the order stays 0, 1, 2.
    add(1);
    EXPECT_EQ(heard(children), std::vector<int>({0, 1, 2}));
    remove(0); // the first: the next one takes its place
    EXPECT_EQ(heard(children), std::vector<int>({1, 2}));
    // A listener that left and comes back goes to the end. With 3 added the order is 1, 2, 0, 3,
    // and taking out 2 leaves 1, 0, 3.
    add(0);
    add(3);
    remove(2); // one in the middle
    EXPECT_EQ(heard(children), std::vector<int>({1, 0, 3}));
    remove(3);
    remove(1);
    EXPECT_EQ(heard(children), std::vector<int>({0}));
    // This count covers children listeners only, so in the round for infosets it is 0 although one
    // listener is registered.
    EXPECT_EQ(node->GetChildrenCallbackCount(), children ? 1 : 0);
    remove(2); // not listening: nothing changes
    EXPECT_EQ(heard(children), std::vector<int>({0}));
    remove(0);
    EXPECT_TRUE(heard(children).empty());
    EXPECT_EQ(registered(children), before[children]) << "the internal callback went with the last";
    EXPECT_EQ(node->GetChildrenCallbackCount(), 0);
  }
}

struct KeptNotices {
  std::mutex mutex;
  std::vector<NoticeRef> notices;
  // Keeps the reference it was given, so the notice can be examined long after it was relayed.
  static void Keep(int32_t, int32_t, const NoticeRef& notice, const UserDataRef& data) {
    auto* log = static_cast<KeptNotices*>(data.get());
    std::lock_guard<std::mutex> hold(log->mutex);
    log->notices.push_back(notice);
  }
};

TEST_F(NodeTest, ChildrenListenersAreCountedAndNoticesNameTheRelayingNode) {
  KelvraNodeRef node = KelvraNode::GetNode(C(folder.path));
  ASSERT_TRUE(node);
  auto log = boost::make_shared<KeptNotices>();
  CallbackRef listener = MakeCallback(&KeptNotices::Keep, log);
  node->AddChildrenCallback(listener);
  EXPECT_EQ(node->GetChildrenCallbackCount(), 1);
  // The notice is sent by the element, which knows nothing of the listener; the node passes it on
  // and puts its own name to it.
  node->GetCacheElement()->NotifyStructuralListeners(
      1, 0, CacheMessageData::Create(kChangeChildrenComplete, kChildrenInfoset, {}));
  ASSERT_EQ(log->notices.size(), 1u);
  EXPECT_EQ(log->notices[0]->GetSourceNode(), node);
  // A node whose element died counts no listeners, and takes no new ones.
  node->GetCacheElement()->Purge();
  EXPECT_EQ(node->GetChildrenCallbackCount(), 0);
  node->AddInfosetCallback(listener);
  node->RemoveChildrenCallback(listener);
  EXPECT_EQ(node->GetChildrenCallbackCount(), 0);
}


// A listener keeps a notice to read later (a window's cell reads it on the
// main thread): the node it names stays the one that relayed it, however
// many other listeners and nodes of the same item heard it after.
TEST_F(NodeTest, AKeptNoticeStillNamesTheNodeThatRelayedIt) {
  const std::string path = File("kept.jpg");
  KelvraNodeRef first = KelvraNode::GetNode(C(path));
  ASSERT_TRUE(first);
  // The item's entry leaves the registry (as a rename or move takes it
  // out) while the node lives on; the next look-up makes a second node.
  KelvraNode::RemoveFromNodeCache(first->GetURI());
  KelvraNodeRef second = KelvraNode::GetNode(C(path));
  ASSERT_TRUE(second);
  ASSERT_NE(second, first);
  // Both nodes listen to one element, so a single notice from it reaches the two of them.
  ASSERT_EQ(second->GetCacheElement(), first->GetCacheElement());
  auto log = boost::make_shared<KeptNotices>();
  auto other = boost::make_shared<KeptNotices>();
  // One log listens through both nodes and the other only through the first. That gives two
  // notices and one, and each has to name the node it came through.
  first->AddInfosetCallback(MakeCallback(&KeptNotices::Keep, log));
  first->AddInfosetCallback(MakeCallback(&KeptNotices::Keep, other));
  second->AddInfosetCallback(MakeCallback(&KeptNotices::Keep, log));
  first->GetCacheElement()->NotifyListeners(
      1, 0, CacheMessageData::Create(kChangeUpdated, kItemInfoset, {}));
  ASSERT_EQ(log->notices.size(), 2u);
  ASSERT_EQ(other->notices.size(), 1u);
  std::vector<KelvraNodeRef> named;
  for (const NoticeRef& notice : log->notices)
    named.push_back(notice->GetSourceNode());
  // The order in which the two nodes hear the element is not laid down, so both are accepted. Were
  // the node's name written into one shared notice, the later node would stand in both entries and
  // neither order would match.
  EXPECT_TRUE((named == std::vector<KelvraNodeRef>{first, second}) ||
              (named == std::vector<KelvraNodeRef>{second, first}));
  EXPECT_EQ(other->notices[0]->GetSourceNode(), first);
  for (const NoticeRef& notice : log->notices) {
    // The cast succeeds only if relaying kept the notice's own type; a plain notice in its place
    // would lose the change and the infoset kind.
    const auto data = boost::dynamic_pointer_cast<CacheMessageData>(notice);
    ASSERT_TRUE(data) << "a relayed notice keeps its kind";
    EXPECT_EQ(data->GetChangeKind(), kChangeUpdated);
    EXPECT_EQ(data->GetInfosetKind(), kItemInfoset);
  }
}

// Waits
// ------------------------------------------------------------------------------------------------

struct Counter {
  // Atomic, because in the last test notices arrive on the producer's thread while clients add and
  // remove listeners.
  std::atomic<int> calls{0};
  static void Count(int32_t, int32_t, const NoticeRef&, const UserDataRef& data) {
    ++static_cast<Counter*>(data.get())->calls;
  }
};

TEST_F(NodeTest, MainThreadWaitEndsAfterOnePassWithEscapeHeldAndCancels) {
  plat::sys::RecordMainThread();
  const std::string path = File("wait.jpg");
  KelvraNodeRef node = KelvraNode::GetNode(C(path));
  ASSERT_TRUE(node);
  // Set only after the node was obtained, since GetNode needs an answer; from here on requests
  // stay open.
  handler->answerAtOnce = false;
  auto counter = boost::make_shared<Counter>();
  CallbackRef pass = MakeCallback(&Counter::Count, counter);
  AddWaitCallback(pass);
  // The second registration of the same callback must be ignored, or the single pass would count
  // 2.
  AddWaitCallback(pass);
  // The key is down before the wait begins, so the first pass already finds it. It is released
  // right after the wait, so that later tests do not see it held.
  plat::SetLiveKeyboard(0, {53});
  node->WaitForInfoset(kItemContentInfoset);
  plat::SetLiveKeyboard(0, {});
  RemoveWaitCallback(pass);

  EXPECT_EQ(counter->calls.load(), 1) << "one pass, one wait callback";
  EXPECT_NE(node->GetInfosetStatus(kItemContentInfoset), kStatusGood);
  auto model = handler->ModelOf(Uri(path));
  ASSERT_TRUE(model);
  // Ending the wait early must also withdraw the request from the model, and only for the kind
  // that was waited for.
  EXPECT_EQ(model->Cancelled(), std::vector<int32_t>({kItemContentInfoset}));
  EXPECT_FALSE(node->GetInfoset(kItemContentInfoset)->IsRequestPending());
}

TEST_F(NodeTest, WorkerWaitEndsWhenGoodOrWhenItTurnsBadAfterBeingPending) {
  handler->answerAtOnce = false;
  const std::string path = File("w.jpg");
  KelvraNodeRef node = KelvraNode::MakeNode(C(path), Tarvo::CString());
  ASSERT_TRUE(node);
  auto element = node->GetCacheElement();
  for (InfosetStatusValue outcome : {kStatusGood, kStatusBad}) {
    // Each outcome uses its own kind, because the first kind is already good after the first round
    // and a second wait on it would return at once.
    const int32_t kind = outcome == kStatusGood ? kItemContentInfoset : kQuickMetadataInfoset;
    std::atomic<bool> done{false};
    std::thread waiter([&] {
      node->WaitForInfoset(kind);
      done = true;
    });
    // Gives the waiter time to send its request. A bad status ends the wait only if the infoset
    // was pending before, so the answer must not come ahead of the request.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_FALSE(done.load());
    element->SetInfosetStatus(kind, {}, {}, InfosetStatus(C("z"), outcome, 0));
    // A wait that missed the answer would never return and the test would hang at this join.
    waiter.join();
    EXPECT_EQ(node->GetInfosetStatus(kind), outcome);
  }
  // Already good: the wait returns after its request.
  node->WaitForInfoset(kItemContentInfoset);
}

// Threads
// ---------------------------------------------------------------------------------------------

TEST_F(NodeTest, ThreadsAskingForTheSameItemsGetOneNodeEach) {
  std::vector<std::string> paths;
  for (int i = 0; i < 8; ++i)
    paths.push_back(File("t" + std::to_string(i) + ".jpg"));
  constexpr int kThreads = 6;
  // Each thread writes to its own list, so no lock is needed; the lists are compared only after
  // all threads have ended.
  std::vector<std::vector<KelvraNodeRef>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 40; ++round) {
        for (const std::string& path : paths) {
          KelvraNodeRef node = KelvraNode::MakeNode(C(path), Tarvo::CString());
          // In the last round the reference is copied before the local one may be reset. In round
          // 39 threads 0 and 3 drop theirs, since 39 % 3 is 0, but the copies keep the nodes
          // alive.
          if (round == 39)
            seen[static_cast<size_t>(t)].push_back(node);
          // Nodes come and go while others ask for them.
          if (round % 3 == t % 3)
            node.reset();
        }
      }
    });
  for (auto& thread : threads)
    thread.join();
  // The references stored in the last round all live until here. A thread that finished late must
  // therefore have found the nodes of one that finished early, and all six lists name the same
  // eight nodes.
  for (int t = 1; t < kThreads; ++t)
    for (size_t i = 0; i < paths.size(); ++i) {
      ASSERT_TRUE(seen[0][i]);
      EXPECT_EQ(seen[static_cast<size_t>(t)][i], seen[0][i]);
    }
}

TEST_F(NodeTest, ListenersComeAndGoWhileNoticesFlow) {
  KelvraNodeRef node = KelvraNode::GetNode(C(File("busy.jpg")));
  ASSERT_TRUE(node);
  auto element = node->GetCacheElement();
  std::atomic<bool> stop{false};
  // Changes the status without pause, in turn good and in progress with a new cookie each time, so
  // that notices keep coming while listeners are added and removed.
  std::thread producer([&] {
    int i = 0;
    while (!stop.load()) {
      ++i;
      element->SetInfosetStatus(kItemInfoset, {}, {},
                                InfosetStatus(C(std::to_string(i)), i % 2 ? kStatusGood : kStatusInProgress, 0));
    }
  });
  std::vector<std::thread> clients;
  for (int t = 0; t < 3; ++t)
    clients.emplace_back([&] {
      auto counter = boost::make_shared<Counter>();
      for (int i = 0; i < 300; ++i) {
        CallbackRef listener = MakeCallback(&Counter::Count, counter);
        // Both registrations are undone in reverse order in the same round, so the node's internal
        // callbacks are set up and taken down again and again while notices pass through them.
        node->AddInfosetCallback(listener);
        node->AddChildrenCallback(listener);
        node->RemoveChildrenCallback(listener);
        node->RemoveInfosetCallback(listener);
      }
    });
  for (auto& client : clients)
    client.join();
  // The producer is stopped only after the clients are done, so notices flow during all of their
  // rounds.
  stop = true;
  producer.join();
  // The 900 additions by three threads are matched by as many removals. A count other than 0 would
  // mean that one was lost between threads.
  EXPECT_EQ(node->GetChildrenCallbackCount(), 0);
}

} // namespace
} // namespace KelvraCore::test
