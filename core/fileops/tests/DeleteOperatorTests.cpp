//===- core/fileops/tests/DeleteOperatorTests.cpp -----------------===//
//
// Moving real files to the Trash through file-system nodes and putting them
// back: the confirmation and its answers, companions, locked and busy
// items, labels of the side file, collections, a stop while asking, and
// a run that breaks off.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/FileSystemUtilities.h"
#include "core/fs/FileSystemModel.h"
#include "core/fileops/DeleteOperator.h"
#include "core/fileops/tests/FileOperatorTestSupport.h"
#include "core/services/FoldersMonitor.h"
#include "platform/fs/PlatCopyTesting.h"

namespace KelvraCore {
namespace {

using namespace fileops_test;
using Tarvo::CString;

using DeleteListener = OperatorListener<DeleteOperator>;

// Fixture for runs over real files: a test writes files below fSource, makes an operator over
// their nodes and compares the folder with the Trash afterwards. Run(op) moves the items to the
// Trash, Run(op, true) undoes that run on the same operator, so one operator carries its record of
// trashed items from one call to the next.
class DeleteTest : public FileOperatorTest {
protected:
  // Gives back an operator that is not started. A null listener stands for a client without a
  // callback, where nobody can be asked. The listener is passed as a plain pointer, so the tests
  // declare it before the operator and it is destroyed after it. The completion callback reports
  // to fEnding, which all operators of one test share.
  boost::shared_ptr<DeleteOperator> Make(const NodeList& nodes, DeleteListener* listener,
                                         bool noDialog = false) {
    auto op = DeleteOperator::Create(nodes, ListenerCallback(listener), 0, noDialog,
                                     C("Moving to the Trash"));
    op->SetCompletionCallback(MakeCallback(&OnEnd, fEnding));
    return op;
  }
  // The assertion is fatal for this helper only: when locking fails, the failure is recorded but
  // the calling test goes on with an unlocked file.
  void Lock(const std::string& path) {
    ASSERT_EQ(KelvraCommon::FileSystemUtilities::SetFileLocked(ZFileSpec(C(path)), true, 0644), 0);
  }
};

// A refused confirmation still ends as a completed run with one final message; just the operation
// status tells No (incomplete) from Abort (cancelled).
TEST_F(DeleteTest, AnsweringTheConfirmationNoOrAbortMovesNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    int32_t resolution;
    int32_t asked;
    int32_t status;
  };
  // The order matters because all cases share one source folder that is not emptied in between.
  // The one-file case comes first: after a case with two files, b.txt would still be there and the
  // folder would no longer equal {"a.txt"}.
  const Case cases[] = {
      {"one item, no", {"a.txt"}, kResolutionNoOverride, kConflictDeleteFile, kOperationIncomplete},
      {"several, no",
       {"a.txt", "b.txt"},
       kResolutionNoOverride,
       kConflictDeleteMultipleFiles,
       kOperationIncomplete},
      {"several, abort",
       {"a.txt", "b.txt"},
       kResolutionAbort,
       kConflictDeleteMultipleFiles,
       kOperationCancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> paths;
    for (const std::string& file : c.files) {
      Write(fSource + "/" + file, file);
      paths.push_back(fSource + "/" + file);
    }
    DeleteListener listener;
    // Answers inside the callback, for whatever type is asked, so the run never has to wait for a
    // later answer.
    listener.answer = [&](DeleteOperator& op, int32_t type) {
      op.ResolveConflict(type, c.resolution, kScopeApplyForOneConflictOnly);
    };
    auto op = Make(Nodes(paths), &listener);
    Run(op);
    EXPECT_EQ(op->GetProcessingStatus(), kProcessingCompleted);
    EXPECT_EQ(op->GetOperationStatus(), c.status);
    // The confirmation is the sole message of this kind: after a refusal the custom message that
    // precedes the moves is not sent.
    EXPECT_EQ(listener.conflicts, std::vector<int32_t>{c.asked});
    EXPECT_EQ(listener.finals, 1);
    EXPECT_EQ(Names(fSource), c.files);
    EXPECT_TRUE(Names(Trashed()).empty());
    // The conflict record names a path when the question is about a single item; for several items
    // it stays empty.
    EXPECT_EQ(op->GetConflictInfo().originalPath,
              c.files.size() == 1 ? C(fSource + "/a.txt") : CString());
  }
}

// Companions follow the item, not the stem: the .xmp goes with the raw although it is not in the
// node list, while the .jpg with the same stem stays behind.
TEST_F(DeleteTest, ARawFileGoesWithItsSidecarAndComesBackOnUndoTwice) {
  Write(fSource + "/IMG_1.CR2", std::string(4000, 'r'));
  Write(fSource + "/IMG_1.xmp", "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
  Write(fSource + "/IMG_1.jpg", std::string(300, 'j'));
  Write(fSource + "/note.txt", "n");
  const std::string rawUri = S(MakeFileSystemUri(C(fSource + "/IMG_1.CR2")));
  DeleteListener listener;
  auto op = Make(Nodes({fSource + "/IMG_1.CR2", fSource + "/note.txt"}), &listener);
  EXPECT_EQ(op->GetType(), kOperatorTypeProgressBackground);
  EXPECT_FALSE(op->Restart()) << "nothing to put back before a run";
  Run(op);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  EXPECT_EQ(listener.conflicts,
            (std::vector<int32_t>{kConflictDeleteMultipleFiles, kConflictMessageCustom}));
  EXPECT_EQ(Names(fSource), std::vector<std::string>{"IMG_1.jpg"}) << "the JPEG stays";
  EXPECT_EQ(Names(Trashed()), (std::vector<std::string>{"IMG_1.CR2", "IMG_1.xmp", "note.txt"}));
  // Three files moved but there are two items, since the sidecar is recorded as a companion
  // extension of the first. Progress counts nodes too, 2 of 2, hence 1.0 below.
  ASSERT_EQ(op->GetItems().size(), 2u);
  EXPECT_EQ(op->GetItems()[0].companionExtensions, std::vector<CString>{C("xmp")});
  EXPECT_EQ(op->GetItems()[0].trashPath, C(Trashed() + "/IMG_1.CR2"));
  EXPECT_EQ(op->GetProcessedNodeCount(), 2u);
  EXPECT_DOUBLE_EQ(op->GetPercentageComplete(), 1.0);
  // A pair holds the old and the new URI. An empty new one means the file left its place; after
  // the undo the empty half is the old one.
  EXPECT_EQ(Renamed().front(), std::make_pair(rawUri, std::string()));

  // Emptied so that front() below is the first entry of the undo and not the one left from the
  // move to the Trash.
  Renamed().clear();
  Run(op, true);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  EXPECT_EQ(Names(fSource),
            (std::vector<std::string>{"IMG_1.CR2", "IMG_1.jpg", "IMG_1.xmp", "note.txt"}));
  EXPECT_EQ(Read(fSource + "/IMG_1.CR2"), std::string(4000, 'r'));
  EXPECT_TRUE(Names(Trashed()).empty());
  EXPECT_TRUE(Names(Trash() + "/info").empty()) << "no .trashinfo is left";
  // The path in the Trash is cleared once an item is back, and stays set while the item is still
  // there, as the next test checks.
  EXPECT_TRUE(op->GetItems()[0].trashPath.IsEmpty());
  EXPECT_EQ(Renamed().front(), std::make_pair(std::string(), rawUri));

  // Nothing is left to put back: the second undo moves nothing.
  Write(fTarget + "/marker", "m");
  Run(op, true);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  EXPECT_EQ(Names(fSource).size(), 4u);
}

// An occupied place does not lose the item: the undo leaves both files as they are and keeps the
// Trash path, so the same operator can be asked again once the place is free.
TEST_F(DeleteTest, APutBackNeverReplacesWhatTookTheItemsPlace) {
  Write(fSource + "/a.txt", "old");
  auto op = Make(Nodes({fSource + "/a.txt"}), nullptr);
  Run(op);
  ASSERT_EQ(Names(Trashed()), std::vector<std::string>{"a.txt"});
  Write(fSource + "/a.txt", "new");
  Run(op, true);
  EXPECT_EQ(Read(fSource + "/a.txt"), "new");
  EXPECT_EQ(Read(Trashed() + "/a.txt"), "old") << "it stays in the Trash";
  EXPECT_FALSE(op->GetItems()[0].trashPath.IsEmpty());
  std::filesystem::remove(fSource + "/a.txt");
  Run(op, true);
  EXPECT_EQ(Read(fSource + "/a.txt"), "old") << "a later undo brings it back";
}

TEST_F(DeleteTest, LockedItemsAreAskedAboutUnlessTheAnswerWasForAll) {
  for (const std::string name : {"1.txt", "2.txt", "3.txt", "4.txt"})
    Write(fSource + "/" + name, name);
  Lock(fSource + "/1.txt");
  Lock(fSource + "/2.txt");
  Lock(fSource + "/3.txt");
  // The first locked item is kept, the second trashed for all that follow.
  DeleteListener listener;
  int lockedAsked = 0;
  // Traced: 1.txt is asked about and kept, for this one conflict. 2.txt is asked about and trashed
  // with an answer for all, so 3.txt goes without a question, and 4.txt is not locked. That makes
  // two questions, followed by the custom message, which reaches this function as well and is
  // answered by the first branch.
  listener.answer = [&](DeleteOperator& op, int32_t type) {
    if (type != kConflictDeleteReadOnlyFile)
      return op.ResolveConflict(type, kResolutionOverride, kScopeApplyForOneConflictOnly);
    if (lockedAsked++ == 0)
      op.ResolveConflict(type, kResolutionNoOverride, kScopeApplyForOneConflictOnly);
    else
      op.ResolveConflict(type, kResolutionOverride, kScopeApplyToAllConflicts);
  };
  auto op =
      Make(Nodes({fSource + "/1.txt", fSource + "/2.txt", fSource + "/3.txt", fSource + "/4.txt"}),
           &listener, true);
  Run(op);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  EXPECT_EQ(listener.conflicts,
            (std::vector<int32_t>{kConflictDeleteReadOnlyFile, kConflictDeleteReadOnlyFile,
                                  kConflictMessageCustom}))
      << "no confirmation without dialogs; one question for the rest";
  EXPECT_EQ(Names(fSource), std::vector<std::string>{"1.txt"});
  EXPECT_EQ(Names(Trashed()), (std::vector<std::string>{"2.txt", "3.txt", "4.txt"}));
  // A kept item does not count as processed, so progress ends at 3 of 4, or 0.75, although the run
  // counts as succeeded.
  EXPECT_EQ(op->GetProcessedNodeCount(), 3u);
  EXPECT_DOUBLE_EQ(op->GetPercentageComplete(), 0.75);

  Run(op, true);
  EXPECT_EQ(Names(fSource), (std::vector<std::string>{"1.txt", "2.txt", "3.txt", "4.txt"}));

  // Without a callback every locked item goes.
  auto quiet = Make(Nodes({fSource + "/1.txt", fSource + "/4.txt"}), nullptr);
  Run(quiet);
  EXPECT_EQ(quiet->GetOperationStatus(), kOperationSucceeded);
  EXPECT_EQ(Names(fSource), (std::vector<std::string>{"2.txt", "3.txt"}));
}

TEST_F(DeleteTest, ABusyFileIsAskedAboutAndTriedAgainOrGivenUpWithoutACallback) {
  Write(fSource + "/clip.mov", "movie");
  plat::fs::CopyFault fault;
  fault.moveErrno = EBUSY;
  // The first two moves fail as busy and each failure brings one question; the third try succeeds.
  // So the list below holds the custom message and then two busy conflicts.
  fault.moveCount = 2;
  plat::fs::SetCopyFaultForTesting(fault);
  DeleteListener listener;
  auto op = Make(Nodes({fSource + "/clip.mov"}), &listener, true);
  Run(op);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  EXPECT_EQ(listener.conflicts, (std::vector<int32_t>{kConflictMessageCustom, kConflictFileIsBusy,
                                                      kConflictFileIsBusy}));
  EXPECT_EQ(Names(Trashed()), std::vector<std::string>{"clip.mov"});

  // With no one to ask it is given up after a bound, and the run says so.
  Run(op, true);
  // Set after the undo above, which has to bring clip.mov back first. The fault now outlasts the
  // tries, so it is the operator's own bound that ends them.
  fault.moveCount = -1;
  plat::fs::SetCopyFaultForTesting(fault);
  auto quiet = Make(Nodes({fSource + "/clip.mov"}), nullptr);
  Run(quiet);
  EXPECT_EQ(quiet->GetOperationStatus(), kOperationInError);
  EXPECT_EQ(quiet->GetConflictInfo().conflictType, kConflictFatalErrorTargetAccessDenied);
  EXPECT_EQ(Names(fSource), std::vector<std::string>{"clip.mov"});

  // Permission failures are reported and the next item follows.
  for (int error : {EACCES, EPERM, EROFS}) {
    SCOPED_TRACE(error);
    fault.moveErrno = error;
    // One failure per round: it hits clip.mov, the first item, and is used up when b.txt is moved.
    // The run ends in error even though b.txt went to the Trash.
    fault.moveCount = 1;
    plat::fs::SetCopyFaultForTesting(fault);
    Write(fSource + "/b.txt", "b");
    DeleteListener denied;
    auto next = Make(Nodes({fSource + "/clip.mov", fSource + "/b.txt"}), &denied, true);
    Run(next);
    // These failures arrive as errors, not as questions, and the three error numbers all map to
    // the same type.
    EXPECT_EQ(denied.errors, std::vector<int32_t>{kConflictFatalErrorTargetAccessDenied});
    EXPECT_EQ(next->GetOperationStatus(), kOperationInError);
    EXPECT_EQ(Names(fSource), std::vector<std::string>{"clip.mov"});
    // Brings b.txt back out of the Trash, so that the next error number starts from the same
    // state.
    Run(next, true);
  }
}

TEST_F(DeleteTest, TheSideFilesLabelLeavesWithTheItemAndComesBack) {
  Write(fSource + "/a.psd", "a");
  LabelsAndRatingsFile& labels = LabelsAndRatingsFile::GetInstance();
  ASSERT_TRUE(labels.SetLabel(Node(fSource + "/a.psd"), C("Red")));
  ASSERT_TRUE(labels.SetRating(Node(fSource + "/a.psd"), 4));
  ASSERT_TRUE(labels.Save());
  // Looks the label up through a new model for the path, so it can be asked while the file is in
  // the Trash. The rating starts at -1 to show that the lookup really set it: "/0" is an answer of
  // no label and no rating, an untouched value would read "/-1".
  auto labelOf = [&] {
    CString label;
    int32_t rating = -1;
    auto model = boost::make_shared<FileSystemModel>(ZFileSpec(C(fSource + "/a.psd")), URL(), 0);
    labels.GetLabelAndRating(model, label, rating);
    return S(label) + "/" + std::to_string(rating);
  };
  auto op = Make(Nodes({fSource + "/a.psd"}), nullptr);
  Run(op);
  EXPECT_EQ(labelOf(), "/0");
  Run(op, true);
  EXPECT_EQ(labelOf(), "Red/4");

  // A failed move keeps the label.
  plat::fs::CopyFault fault;
  // An I/O error is neither busy nor a denied permission: it is reported as the unknown fatal
  // error.
  fault.moveErrno = EIO;
  plat::fs::SetCopyFaultForTesting(fault);
  auto failed = Make(Nodes({fSource + "/a.psd"}), nullptr);
  Run(failed);
  EXPECT_EQ(failed->GetOperationStatus(), kOperationInError);
  EXPECT_EQ(failed->GetConflictInfo().conflictType, kConflictFatalErrorUnknown);
  EXPECT_EQ(labelOf(), "Red/4");
}

TEST_F(DeleteTest, AStopWhileAskingEndsCancelledAndABrokenRunStillEnds) {
  Write(fSource + "/a.txt", "a");
  Write(fSource + "/b.txt", "b");
  // Held through both runs to check that the folder's watcher is not left paused, whether a run is
  // stopped or breaks off.
  FolderWatcherRef watcher = GetFolderWatcher(ZFileSpec(C(fSource)));
  ASSERT_TRUE(watcher);
  {
    DeleteListener listener;
    std::atomic<bool> asked{false};
    // Notes the question but gives no answer, so the conflict stays open and the run can end only
    // through Stop.
    listener.answer = [&](DeleteOperator&, int32_t) { asked = true; };
    auto op = Make(Nodes({fSource + "/a.txt", fSource + "/b.txt"}), &listener);
    op->Start();
    // Stop must come while the question is open; called earlier, it would test a stop before
    // asking instead.
    while (!asked.load())
      std::this_thread::yield();
    op->Stop();
    std::unique_lock<std::mutex> hold(fEnding->mutex);
    // The predicate covers a run that ended before this wait began. The lock is held to the end of
    // the block and is released before the second operator, which reports to the same fEnding,
    // runs.
    fEnding->ended.wait(hold, [&] { return fEnding->runs > 0; });
    EXPECT_EQ(op->GetOperationStatus(), kOperationCancelled);
    EXPECT_EQ(op->GetProcessingStatus(), kProcessingCompleted);
    EXPECT_EQ(listener.finals, 1);
    EXPECT_EQ(Names(fSource).size(), 2u);
  }
  EXPECT_FALSE(watcher->IsPaused());

  // The client throws while it hears that files are about to go.
  DeleteListener listener;
  // The confirmation is accepted, so the run gets as far as the custom message, where the
  // exception strikes before the first move. Both files therefore remain, and the run still has to
  // send its final message and resume the watcher.
  listener.answer = [](DeleteOperator& op, int32_t type) {
    if (type == kConflictMessageCustom)
      throw std::runtime_error("unexpected");
    op.ResolveConflict(type, kResolutionOverride, kScopeApplyForOneConflictOnly);
  };
  auto op = Make(Nodes({fSource + "/a.txt", fSource + "/b.txt"}), &listener);
  Run(op);
  EXPECT_EQ(op->GetOperationStatus(), kOperationInError);
  EXPECT_EQ(op->GetProcessingStatus(), kProcessingCompleted);
  EXPECT_EQ(op->GetConflictInfo().conflictType, kConflictFatalErrorUnknown);
  EXPECT_EQ(listener.finals, 1);
  EXPECT_FALSE(watcher->IsPaused()) << "the folder's watcher is resumed";
  EXPECT_EQ(Names(fSource).size(), 2u);
  // Gives up the test's own reference before the monitor is shut down.
  watcher.reset();
  FoldersMonitor::Shutdown();
}

} // namespace
} // namespace KelvraCore
