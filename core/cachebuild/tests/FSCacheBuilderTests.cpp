//===- core/cachebuild/tests/FSCacheBuilderTests.cpp -------------===//
//
// Builds over real folders whose file-system models list into the node
// layer; the tests run the queued builder step by step on their own thread.
//
//===----------------------------------------------------------------------===//
#include "core/cachebuild/FSCacheBuilder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "ListingSupport.h"
#include "core/extensions/CorePreferences.h"
#include "core/extensions/ExtensionHandler.h"
#include "core/extensions/ExtensionModel.h"
#include "core/fs/FileSystemExtension.h"
#include "core/nodes/Infoset.h"
#include "core/cache/BuildCacheOperator.h"
#include "core/cache/CacheElement.h"
#include "core/cache/CacheRelay.h"
#include "core/cache/KelvraNode.h"
#include "core/services/CacheJobAccess.h"

namespace KelvraCore::test {
// Both functions are defined in TestController.cpp and declared again here by hand, so a change to
// their parameters shows up only when the tests are linked.
void InstallTestController();
void RemoveTestController();
} // namespace KelvraCore::test

using namespace KelvraCore;
using Tarvo::CString;

namespace {

CString FSCacheBuilderC(const std::string& s) { return CString::FromUTF8(s); }
std::string S(const CString& s) { return s.UTF8String(); }

/// The progress texts the operator's callback saw.
std::mutex gSeenLock;
std::vector<std::string> gSeen;
// Not owned. Start points it at the newest operator; TearDown clears it before dropping leftover
// jobs, so a late callback records nothing.
BuildCacheOperator* gWatched = nullptr;

// The callback's arguments are ignored: the text is read from gWatched, so it is the operator's
// message at the moment of the call.
void Watch(int32_t, int32_t, const NoticeRef&, const UserDataRef&) {
  std::lock_guard<std::mutex> hold(gSeenLock);
  if (gWatched)
    gSeen.push_back(S(gWatched->GetProgressMessage()));
}

class FSCacheBuilderTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterFileSystemExtension();
    RegisterCacheBuilder();
    test::InstallTestController();
    GetCacheRelay().SetCacheVolumeFull(false);
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char path[] = "/tmp/kelvra-build-XXXXXX";
    ASSERT_NE(::mkdtemp(path), nullptr);
    fBase = path;
    gSeen.clear();
  }
  void TearDown() override {
    gWatched = nullptr;
    // Leftover jobs go first, while the controller is still installed and the nodes are still held
    // by fNodes.
    if (JobManager* manager = GetCacheBuilderJobManager())
      manager->RemoveAllJobs();
    fNodes.clear();
    test::RemoveTestController();
    CacheRelay::SetFreeSpaceProbe(nullptr);
    GetCacheRelay().SetCacheVolumeFull(false);
    SetBuildCacheCalls(BuildCacheCalls());
    UnregisterFileSystemExtension();
    // remove_all deletes symbolic links without following them, so the looping links one test
    // makes do no harm here.
    std::filesystem::remove_all(fBase);
  }

  std::string Make(const std::string& name) {
    std::filesystem::create_directories(fBase + "/" + name);
    return fBase + "/" + name;
  }
  // The parent folder must exist already, as a stream that cannot open its file fails without a
  // word.
  void Touch(const std::string& name) { std::ofstream(fBase + "/" + name) << "x"; }

  // The node is also kept in fNodes, so it lives until TearDown even when the caller drops its
  // reference. Null comes back when no node could be made.
  boost::shared_ptr<KelvraNode> Root(const std::string& name) {
    boost::shared_ptr<KelvraNode> node = test::MakeListedFolder(fBase + "/" + name, fListings);
    if (node)
      fNodes.push_back(node);
    return node;
  }
  boost::shared_ptr<BuildCacheOperator> Start(const boost::shared_ptr<KelvraNode>& root) {
    auto op = BuildCacheOperator::Create(root, false, false, 1, MakeCallback(Watch, UserDataRef()),
                                         0, true, CString());
    // Set before Start, because the "pending" text is reported while Start runs and Watch would
    // otherwise miss it.
    gWatched = op.get();
    op->Start();
    return op;
  }
  /// Runs the queued builders until none is left; the steps run.
  int RunBuild(int limit = 500) {
    JobManager* manager = GetCacheBuilderJobManager();
    int steps = 0;
    // The limit keeps a build that queues itself forever from hanging the test. A return value
    // equal to limit means the queue was not seen empty, which is why callers check for fewer.
    for (; steps < limit; ++steps) {
      ManagedJobRef job = manager->GetNextJob();
      if (!job.get())
        break;
      job->Run();
    }
    return steps;
  }
  std::vector<std::string> Seen() {
    std::lock_guard<std::mutex> hold(gSeenLock);
    return gSeen;
  }
  // Keeps the texts that begin with "Caching " and folds repeats of the last one kept: A, A, B
  // gives A, B, while A, B, A stays three entries.
  std::vector<std::string> Caching() {
    std::vector<std::string> out;
    for (const std::string& text : Seen())
      if (text.rfind("Caching ", 0) == 0 && (out.empty() || out.back() != text))
        out.push_back(text);
    return out;
  }

  std::string fBase;
  // The models behind fNodes refer to this object, so it must outlive them; declared earlier, it
  // is destroyed later.
  test::Listings fListings;
  std::vector<boost::shared_ptr<KelvraNode>> fNodes;
};

TEST_F(FSCacheBuilderTest, WalksTheTreeDepthFirstWithLabelsBelowTheRootsFolder) {
  Make("Trip/Day 1/Morning");
  Make("Trip/Day 2");
  for (const char* file : {"Trip/a.txt", "Trip/Day 1/b.txt", "Trip/Day 1/Morning/c.txt",
                           "Trip/Day 2/d.txt", "Trip/Day 2/e.txt"})
    Touch(file);
  auto root = Root("Trip");
  ASSERT_TRUE(root);
  auto op = Start(root);
  EXPECT_EQ(op->GetType(), kBuildCacheProgress);
  EXPECT_EQ(op->GetOperationStatus(), kOperationIncomplete);
  EXPECT_EQ(op->GetProcessingStatus(), kProcessingInProgress);
  // The threshold is 1 while a builder is at work and is back at 4000 once the build is over, as
  // checked at the end.
  EXPECT_EQ(GetNodeCacheThreshold(), 1u);
  EXPECT_EQ(GetQueuedCacheBuildCount(), 1);
  // An assertion rather than an expectation, since front() on an empty vector is undefined.
  ASSERT_FALSE(Seen().empty());
  EXPECT_EQ(Seen().front(), "Build cache for \"Trip\" pending...");

  RunBuild();
  // The last listed subfolder first, each subtree before the next sibling.
  const std::vector<std::string> expected{"Caching \"Trip\"", "Caching \"Trip/Day 2\"",
                                          "Caching \"Trip/Day 1\"",
                                          "Caching \"Trip/Day 1/Morning\""};
  EXPECT_EQ(Caching(), expected);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  EXPECT_EQ(op->GetProcessingStatus(), kProcessingCompleted);
  // Only the five touched files count; the four folders do not.
  EXPECT_EQ(op->GetProcessedNodeCount(), 5u);
  EXPECT_FALSE(op->GetBuilder().get());
  EXPECT_EQ(GetNodeCacheThreshold(), 4000u);
  EXPECT_EQ(GetQueuedCacheBuildCount(), 0);
}

TEST_F(FSCacheBuilderTest, AFolderReachedAgainThroughALinkIsBuiltOnce) {
  Make("Trip/Day 1");
  Touch("Trip/Day 1/a.txt");
  // "back" leads from Day 1 up to Trip and closes a loop; "again" gives Day 1 a second path beside
  // its own.
  ASSERT_EQ(::symlink((fBase + "/Trip").c_str(), (fBase + "/Trip/Day 1/back").c_str()), 0);
  ASSERT_EQ(::symlink((fBase + "/Trip/Day 1").c_str(), (fBase + "/Trip/again").c_str()), 0);
  auto op = Start(Root("Trip"));
  EXPECT_LT(RunBuild(50), 50);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  std::lock_guard<std::mutex> hold(fListings.lock);
  std::multiset<std::string> listed;
  // Resolving the links turns "Trip/again" and "Trip/Day 1" into one string, so a folder listed
  // under both names counts twice, whichever name the build reached first.
  for (const std::string& path : fListings.listed)
    listed.insert(std::filesystem::canonical(path).string());
  for (const std::string& path : listed)
    EXPECT_EQ(listed.count(path), 1u) << path;
}

TEST_F(FSCacheBuilderTest, AFolderWhoseListingTurnsBadIsSkipped) {
  Make("Trip/Locked");
  Make("Trip/Open");
  Touch("Trip/Open/a.txt");
  Touch("Trip/Locked/b.txt");
  // The path must equal the model's own path character for character, and must be entered before
  // the build lists the folder.
  fListings.bad.insert(fBase + "/Trip/Locked");
  auto op = Start(Root("Trip"));
  // The run itself may take 500 steps, so the bound of 20 exposes a bad folder that is tried over
  // and over.
  EXPECT_LT(RunBuild(), 20);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  EXPECT_EQ(op->GetProcessedNodeCount(), 1u); // a.txt only
  // Locked is still announced although nothing in it is built; Open comes first because the last
  // listed subfolder is taken first.
  const std::vector<std::string> expected{"Caching \"Trip\"", "Caching \"Trip/Open\"",
                                          "Caching \"Trip/Locked\""};
  EXPECT_EQ(Caching(), expected);
}

TEST_F(FSCacheBuilderTest, AFolderWhoseChildrenNeverComeIsSkippedAfterItsWait) {
  Make("Trip/Stuck");
  Touch("Trip/z.txt");
  fListings.never.insert(fBase + "/Trip/Stuck");
  SetBuildChildrenWaitLimit(0.1);
  auto op = Start(Root("Trip"));
  RunBuild();
  // The limit is shared by the whole process and TearDown does not reset it, so it is restored
  // before anything is checked.
  SetBuildChildrenWaitLimit(kBuildChildrenWaitSeconds);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  EXPECT_EQ(op->GetProcessedNodeCount(), 1u);
}

// Gives the same figure for whatever volume is asked about; the refused build below depends on it
// counting as too little.
bool LowSpace(const CString&, uint64_t& freeBytes) {
  freeBytes = 209715199;
  return true;
}

TEST_F(FSCacheBuilderTest, ALowCacheVolumeCancelsAtStartAndFailsARunningBuild) {
  Make("Trip/Day 1");
  Touch("Trip/a.txt");
  auto root = Root("Trip");

  CacheRelay::SetFreeSpaceProbe(LowSpace);
  auto refused = Start(root);
  EXPECT_EQ(refused->GetOperationStatus(), kOperationCancelled);
  EXPECT_EQ(refused->GetProcessingStatus(), kProcessingCompleted);
  EXPECT_EQ(GetQueuedCacheBuildCount(), 0);
  CacheRelay::SetFreeSpaceProbe(nullptr);
  GetCacheRelay().SetCacheVolumeFull(false);

  auto op = Start(root);
  // The builder is taken off the queue before the volume is marked full, so the shortage is met
  // inside Run and not at Start. That is the difference between a failed and a cancelled build.
  ManagedJobRef builder = GetCacheBuilderJobManager()->GetNextJob();
  ASSERT_TRUE(builder.get());
  GetCacheRelay().SetCacheVolumeFull(true); // the disk fills during the build
  builder->Run();
  EXPECT_EQ(op->GetOperationStatus(), kOperationFailed);
  EXPECT_EQ(op->GetProcessingStatus(), kProcessingCompleted);
  EXPECT_EQ(GetQueuedCacheBuildCount(), 0);
  builder = ManagedJobRef();
  EXPECT_EQ(GetNodeCacheThreshold(), 4000u);
}

TEST_F(FSCacheBuilderTest, StopCancelsTheBuilderAndNotifiesEveryTime) {
  Make("Trip/Day 1");
  auto op = Start(Root("Trip"));
  // Held across Stop, so the cancelled builder can still be questioned and run afterwards.
  ManagedJobRef builder = op->GetBuilder();
  ASSERT_TRUE(builder.get());
  const size_t before = Seen().size();
  op->Stop();
  EXPECT_EQ(op->GetOperationStatus(), kOperationCancelled);
  EXPECT_TRUE(static_cast<FSCacheBuilder*>(builder.get())->IsCancelled());
  EXPECT_EQ(GetQueuedCacheBuildCount(), 0);
  EXPECT_EQ(GetNodeCacheThreshold(), 4000u);
  op->Stop();
  // One notice for each Stop, the second included, though the operation was already cancelled.
  EXPECT_EQ(Seen().size(), before + 2);
  builder->Run(); // a step already taken does nothing more
  EXPECT_EQ(op->GetOperationStatus(), kOperationCancelled);
}

// A folder of another extension ----------------------------------------------------------------

class OtherModel : public ExtensionModel {
public:
  ExtensionHandlerRef GetHandler() override { return handler.lock(); }
  // Weak, so a model does not keep its handler alive; GetHandler gives null once the handler is
  // gone.
  boost::weak_ptr<ExtensionHandler> handler;
};
class OtherHandler : public ExtensionHandler {
public:
  OtherHandler() { SetName(FSCacheBuilderC("otherPlace")); }
  ExtensionModelRef MakeModel(const CString&) override {
    auto model = boost::make_shared<OtherModel>();
    // Works only for a handler owned by a shared pointer, as the one the test makes with
    // make_shared is.
    model->handler = weak_from_this();
    return model;
  }
};

TEST_F(FSCacheBuilderTest, AFolderOutsideTheFileSystemQueuesNothing) {
  auto handler = boost::make_shared<OtherHandler>();
  auto node = KelvraNode::MakeNodeForElement(FSCacheBuilderC("kelvra:other:/box"), handler, 1, CacheElementRef(),
                                             handler->MakeModel(CString()));
  ASSERT_TRUE(node);
  auto op = BuildCacheOperator::Create(node, true, false, 2, CallbackRef(), 0, true, CString());
  EXPECT_EQ(op->GetType(), kBuildCacheModal);
  op->Start();
  // With no builder queued nothing finishes the operation, so it stays in progress until Stop
  // cancels it.
  EXPECT_EQ(op->GetOperationStatus(), kOperationIncomplete);
  EXPECT_EQ(op->GetProcessingStatus(), kProcessingInProgress);
  EXPECT_EQ(GetQueuedCacheBuildCount(), 0);
  EXPECT_FALSE(op->GetBuilder().get());
  op->Stop();
  EXPECT_EQ(op->GetOperationStatus(), kOperationCancelled);
}

} // namespace
