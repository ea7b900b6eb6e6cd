//===- core/fs/tests/NodeEndingTests.cpp -----------------------===//
//
// A node's end meeting a model that calls out under its mutex. A change
// check notifies the element's listeners under the model's mutex, and the
// copy of the listener list it walks may hold the last reference to a
// node; meanwhile another node of the item ends, holding the registry's
// mutex while it lets the model go of the element. The two threads are
// made to meet at that point: the check is paused in the element's
// listener until the other node's end holds the registry.
//
//===----------------------------------------------------------------------===//

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "FileSystemTestSupport.h"
#include "core/fs/FileSystemExtension.h"
#include "core/fs/FileSystemModel.h"
#include "core/nodes/Callback.h"
#include "core/nodes/InfosetDescriptions.h"
#include "core/cache/CacheElement.h"
#include "core/cache/KelvraNode.h"
#include "framework/support/CMutex.h"

namespace KelvraCore {
namespace {

using namespace KelvraCore::testing;
using Tarvo::CString;
using namespace std::chrono_literals;

constexpr auto kLongestWait = 60s;

/// A flag one thread raises and another waits for, within a bound.
class Signal {
public:
  void Raise() {
    std::lock_guard<std::mutex> hold(fMutex);
    fRaised = true;
    fChanged.notify_all();
  }
  bool WaitFor(std::chrono::seconds limit) {
    std::unique_lock<std::mutex> hold(fMutex);
    return fChanged.wait_for(hold, limit, [this] { return fRaised; });
  }

private:
  std::mutex fMutex;
  std::condition_variable fChanged;
  bool fRaised = false;
};

/// The element's listener that holds the first notice it hears on another
/// thread than the test's until it is let go.
class PauseOnce final : public Callback {
public:
  explicit PauseOnce(std::thread::id test) : fTest(test) {}
  void Invoke(int32_t, int32_t, const NoticeRef&) override {
    if (std::this_thread::get_id() == fTest || fHeld.exchange(true))
      return;
    paused.Raise();
    resumed = go.WaitFor(kLongestWait);
  }
  Signal paused, go;
  bool resumed = false;

private:
  std::thread::id fTest;
  std::atomic<bool> fHeld{false};
};

void NoNotice(int32_t, int32_t, const NoticeRef&, const UserDataRef&) {}

/// Runs work on a thread of its own; the future says when it is done.
std::future<void> RunApart(std::function<void()> work, std::thread& thread) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  thread = std::thread([work = std::move(work), done] {
    work();
    done->set_value();
  });
  return finished;
}

class NodeEndingTest : public ::testing::Test {
protected:
  void SetUp() override {
    MakeInfosetDescriptions();
    RegisterFileSystemExtension();
  }
  void TearDown() override { UnregisterFileSystemExtension(); }
  TempFolder folder;
};

TEST_F(NodeEndingTest, ANodeLetGoOfInAChangeCheckEndsAfterTheModelHasLetGoOfItsMutex) {
  const std::string path = folder.Touch("notes.txt");

  // The older node of the item leaves the registry; the newer one, made
  // after it, has the same element.
  KelvraNodeRef older = KelvraNode::MakeNode(C(path), CString());
  ASSERT_TRUE(older && older->IsLive());
  CacheElementRef element = older->GetCacheElement();
  ASSERT_TRUE(element);
  auto model = boost::dynamic_pointer_cast<FileSystemModel>(element->GetModel());
  ASSERT_TRUE(model);
  // Interest that no listener brought: the listeners below come and go
  // without the model being asked.
  element->RegisterInterest(CallbackRef());
  auto pause = boost::make_shared<PauseOnce>(std::this_thread::get_id());
  element->RegisterInterest(pause);
  const CallbackRef watcher = MakeCallback(&NoNotice, UserDataRef());
  older->AddInfosetCallback(watcher);
  KelvraNode::RemoveFromNodeCache(older->GetURI());
  KelvraNodeRef newer = KelvraNode::MakeNode(C(path), CString());
  ASSERT_TRUE(newer);
  ASSERT_NE(newer, older);
  ASSERT_EQ(newer->GetCacheElement(), element);
  { std::ofstream(path, std::ios::app) << "a longer text"; }

  std::thread checking, ending;
  std::future<void> checked = RunApart([model] { model->CheckForChanges(nullptr); }, checking);
  if (!pause->paused.WaitFor(kLongestWait)) {
    pause->go.Raise();
    checking.join();
    FAIL() << "the change check never notified the element's listeners";
  }
  // The older node's last reference is now the listener list's copy the
  // check walks.
  std::future<void> ended = RunApart(
      [&] {
        older->RemoveInfosetCallback(watcher);
        older.reset();
        Tarvo::CMutexLocker registry(KelvraNode::LockRegistry());
        pause->go.Raise();
        newer.reset();
      },
      ending);

  const bool checkDone = checked.wait_for(kLongestWait) == std::future_status::ready;
  const bool endDone = ended.wait_for(kLongestWait) == std::future_status::ready;
  if (!checkDone || !endDone) {
    ADD_FAILURE() << "waited " << kLongestWait.count() << " s for "
                  << (checkDone ? "" : "the change check under the model's mutex")
                  << (!checkDone && !endDone ? " and " : "")
                  << (endDone ? "" : "the newer node's end under the registry's mutex")
                  << " to finish: they wait for each other";
    // The two threads hold the registry's and the model's mutexes for
    // ever: no later test could run.
    checking.detach();
    ending.detach();
    std::fflush(nullptr);
    std::_Exit(1);
  }
  checking.join();
  ending.join();
  EXPECT_TRUE(pause->resumed);
  EXPECT_FALSE(KelvraNode::FindNode(C(path)));
  model->Terminate();
}

} // namespace
} // namespace KelvraCore
