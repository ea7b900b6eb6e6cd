//===- core/fileops/tests/MoveCopyOperatorTests.cpp ---------------===//
//
// Copies and moves of real files and folders through file-system nodes:
// progress and undo, each answer to an existing target (for one and for
// all), runs without a callback, same-folder and into-itself refusals,
// locked files, the large-operation notice, moves across two file systems,
// copies that fail part-way, replaced folders, new names, labels and
// ratings, companions and collection paths.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iostream>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "common/FileSystemUtilities.h"
#include "core/fs/FileSystemExtension.h"
#include "core/fs/FileSystemModel.h"
#include "core/fs/LabelsAndRatingsFile.h"
#include "core/services/URL.h"
#include "core/nodes/Callback.h"
#include "core/cache/KelvraNode.h"
#include "core/fileops/MoveCopyOperator.h"
#include "core/fileops/tests/FileOperatorTestSupport.h"
#include "core/services/CoreServiceHooks.h"
#include "platform/fs/PlatCopy.h"
#include "platform/fs/PlatCopyTesting.h"

namespace KelvraCore {
namespace {

using namespace fileops_test;
using Tarvo::CString;

using Listener = OperatorListener<MoveCopyOperator>;

// Shared ground for the copy and move tests. Make only builds an operator; a test then passes it
// to Run, and passes the same object again with true as the second argument to undo it. The undo
// works from what the operator recorded during its run, so the object has to be kept between the
// two.
class MoveCopyTest : public FileOperatorTest {
protected:
  // An empty names list leaves the sources their own names; otherwise names[i] is meant for
  // nodes[i]. A null listener stands for a run without a callback, in which conflicts have to be
  // settled without asking.
  boost::shared_ptr<MoveCopyOperator> Make(const std::string& target, const NodeList& nodes,
                                           int32_t purpose, Listener* listener,
                                           const std::vector<std::string>& names = {}) {
    std::vector<CString> newNames;
    for (const std::string& name : names)
      newNames.push_back(C(name));
    // Create starts nothing. That leaves a test free to question the operator before Run, as the
    // first test does.
    auto op = MoveCopyOperator::Create(ZFileSpec(C(target)), nodes, ListenerCallback(listener), 0, false, CString(),
                                       newNames, purpose);
    // Set before the operator is handed out, so the end of even a very short run reaches fEnding.
    op->SetCompletionCallback(MakeCallback(&OnEnd, fEnding));
    return op;
  }
};

// The byte count covers files at every depth while the node count covers just the sources named:
// 3000 + 5000 + 1 = 8001 bytes, but 2 nodes.
TEST_F(MoveCopyTest, ACopyCountsEveryByteAndItsUndoPutsTheCopiesInTheTrash) {
  Write(fSource + "/a.txt", std::string(3000, 'a'));
  Write(fSource + "/F/b.txt", std::string(5000, 'b'));
  Write(fSource + "/F/G/c.txt", "c");
  Listener listener;
  auto op = Make(fTarget, Nodes({fSource + "/a.txt", fSource + "/F"}), kPurposeCopy, &listener);
  // Asked on the same object that runs next, so a refused undo must also leave the operator fit
  // for its first run.
  EXPECT_FALSE(op->Restart()) << "nothing to undo before a run";
  Run(op);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  EXPECT_EQ(op->GetProcessingStatus(), kProcessingCompleted);
  // EXPECT_TRUE over a comparison, not EXPECT_EQ, keeps a failure from printing thousands of
  // bytes.
  EXPECT_TRUE(Read(fTarget + "/a.txt") == std::string(3000, 'a'));
  EXPECT_EQ(Read(fTarget + "/F/G/c.txt"), "c");
  // Names gives relative paths at every depth in byte order, so capitals come before small
  // letters: F/G/c.txt stands before F/b.txt, and a.txt comes last.
  EXPECT_EQ(Names(fTarget), (std::vector<std::string>{"F", "F/G", "F/G/c.txt", "F/b.txt", "a.txt"}));
  EXPECT_TRUE(Read(fSource + "/F/b.txt") == std::string(5000, 'b')) << "a copy leaves its source";
  EXPECT_EQ(op->GetTotalBytes(), 8001u);
  EXPECT_EQ(op->GetTotalBytesTransferred(), 8001u);
  EXPECT_DOUBLE_EQ(op->GetPercentageComplete(), 1.0);
  // The folder F counts as one node however much it holds.
  EXPECT_EQ(op->GetProcessedNodeCount(), 2u);
  EXPECT_TRUE(listener.conflicts.empty());

  // The undo of a copy takes away the two top-level copies; F goes as a whole, so its inner path
  // F/G/c.txt is found again below the trashed folder.
  Run(op, true);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  EXPECT_TRUE(Names(fTarget).empty());
  EXPECT_TRUE(Read(Trashed() + "/a.txt") == std::string(3000, 'a'));
  EXPECT_EQ(Read(Trashed() + "/F/G/c.txt"), "c") << "an undone folder is trashed, not deleted";
  // The undo must touch the copies and not the files they came from.
  EXPECT_TRUE(Read(fSource + "/a.txt") == std::string(3000, 'a'));
}

// Six answers for each of two purposes give twelve runs, each with two sources whose names are
// both taken at the target.
TEST_F(MoveCopyTest, EachAnswerToAnExistingTargetForOneConflictOrForAll) {
  // One answer and what it should lead to; the listener gives the same answer to whatever it is
  // asked during the run.
  struct Case {
    const char* what;
    int32_t resolution;
    int32_t scope;
    std::vector<std::string> names; // at the target afterwards
    std::string beach;              // beach.jpg's bytes at the target
    // How often an existing file is asked about: 2 when the answer holds for one conflict, since
    // both names are taken, and 1 when the first answer settles the second conflict too.
    std::size_t asked;
  };
  const Case cases[] = {
      {"replace one", kResolutionOverride, kScopeApplyForOneConflictOnly,
       {"beach.jpg", "c.txt"}, "new", 2},
      {"replace all", kResolutionOverride, kScopeApplyToAllConflicts, {"beach.jpg", "c.txt"}, "new", 1},
      {"skip one", kResolutionNoOverride, kScopeApplyForOneConflictOnly,
       {"beach.jpg", "c.txt"}, "old", 2},
      {"skip all", kResolutionNoOverride, kScopeApplyToAllConflicts, {"beach.jpg", "c.txt"}, "old", 1},
      {"keep both", kResolutionOverrideConditionally, kScopeApplyForOneConflictOnly,
       {"beach (1).jpg", "beach.jpg", "c (1).txt", "c.txt"}, "old", 2},
      {"keep both for all", kResolutionOverrideConditionally, kScopeApplyToAllConflicts,
       {"beach (1).jpg", "beach.jpg", "c (1).txt", "c.txt"}, "old", 1},
  };
  // A copy and a move on one volume settle their conflicts alike.
  for (const int32_t purpose : {kPurposeCopy, kPurposeMove})
  for (const Case& c : cases) {
    // The case text does not name the purpose, so the trace adds it to a failure.
    SCOPED_TRACE(purpose == kPurposeMove ? "move" : "copy");
    // Both folders start afresh each round: a move takes sources away, and keeping both leaves
    // numbered files that would push the next round on to higher numbers.
    stdfs::remove_all(fSource);
    stdfs::remove_all(fTarget);
    Write(fSource + "/beach.jpg", "new");
    Write(fSource + "/c.txt", "new c");
    Write(fTarget + "/beach.jpg", "old");
    Write(fTarget + "/c.txt", "old c");
    Listener listener;
    // The type is handed back as it was received, so one lambda answers the existing-file question
    // and also the notice that a move may raise.
    listener.answer = [&](MoveCopyOperator& op, int32_t type) {
      op.ResolveConflict(type, c.resolution, c.scope);
    };
    auto op = Make(fTarget, Nodes({fSource + "/beach.jpg", fSource + "/c.txt"}), purpose,
                   &listener);
    Run(op);
    EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded) << c.what;
    EXPECT_EQ(Names(fTarget), c.names) << c.what;
    EXPECT_EQ(Read(fTarget + "/beach.jpg"), c.beach) << c.what;
    // Works on a copy of the list, from which the move notice is taken out, so that one expected
    // count serves both purposes.
    std::vector<int32_t> asked = listener.conflicts;
    std::erase(asked, kConflictMessageCustom); // a move's notice of moved items
    EXPECT_EQ(asked, std::vector<int32_t>(c.asked, kConflictFileExists)) << c.what;
    // A copy leaves its sources; a move leaves only those it skipped.
    const bool kept = purpose == kPurposeCopy || c.resolution == kResolutionNoOverride;
    // For a move, "replace one" gives kept = false, and "skip one" gives kept = true because a
    // skipped file was not moved. For a copy it is true whatever the answer.
    EXPECT_EQ(stdfs::exists(fSource + "/beach.jpg"), kept) << c.what;
    if (c.resolution == kResolutionOverrideConditionally)
      EXPECT_EQ(Read(fTarget + "/beach (1).jpg"), "new") << c.what;
  }
}

// With nobody to ask, nothing at the target is replaced or merged: each clashing source takes the
// first free number.
TEST_F(MoveCopyTest, WithoutACallbackEveryConflictGetsANumberedName) {
  Write(fSource + "/beach.jpg", "new");
  Write(fTarget + "/beach.jpg", "old");
  Write(fTarget + "/beach (1).jpg", "older");
  Write(fSource + "/Shoot.old/x", "x");
  Write(fTarget + "/Shoot.old/y", "y");
  auto op = Make(fTarget, Nodes({fSource + "/beach.jpg", fSource + "/Shoot.old"}), kPurposeCopy,
                 nullptr);
  Run(op);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  // beach.jpg and beach (1).jpg are both taken, so the search goes on to (2).
  EXPECT_EQ(Read(fTarget + "/beach (2).jpg"), "new");
  EXPECT_EQ(Read(fTarget + "/beach.jpg"), "old");
  // A folder's number follows its whole name. The ".old" is not treated as an extension, which
  // would have given "Shoot (1).old".
  EXPECT_EQ(Read(fTarget + "/Shoot.old (1)/x"), "x");
  EXPECT_EQ(Read(fTarget + "/Shoot.old/y"), "y");
  // The run itself records that conflicts are settled without asking, although no listener gave
  // such an answer.
  EXPECT_TRUE(op->GetAnswersForAll() & MoveCopyOperator::kAnswerAutoResolve);
  // Ends the test on a wrong count, because the next line indexes the list.
  ASSERT_EQ(op->GetItems().size(), 2u);
  // The item holds the name really used, not the one first wanted, so whatever reads the items
  // afterwards finds the file.
  EXPECT_EQ(S(ZFileSpec(op->GetItems()[0].destination).GetBaseName(true, true)), "beach (2).jpg");
}

// Two situations that look alike end differently: a move into the folder that already holds the
// item is a success with nothing done, while a move into the item itself is an error.
TEST_F(MoveCopyTest, ItemsAlreadyInTheTargetAndTargetsInsideTheSource) {
  Write(fSource + "/a.txt", "a");
  Write(fSource + "/A/B/x", "x");
  // Into the folder that holds it: dropped without a word.
  Listener listener;
  auto same = Make(fSource, Nodes({fSource + "/a.txt"}), kPurposeMove, &listener);
  Run(same);
  // The item is dropped from the list, so the run has no work left and still counts as succeeded.
  EXPECT_EQ(same->GetOperationStatus(), kOperationSucceeded);
  EXPECT_TRUE(same->GetItems().empty());
  EXPECT_EQ(Read(fSource + "/a.txt"), "a");
  // Into itself or one of its own folders: refused, nothing moves.
  for (const std::string& into : {fSource + "/A", fSource + "/A/B"}) {
    // A new listener for each target, so the list of errors holds just what this round reported.
    Listener refused;
    auto op = Make(into, Nodes({fSource + "/A"}), kPurposeMove, &refused);
    Run(op);
    EXPECT_EQ(op->GetOperationStatus(), kOperationInError) << into;
    // The same code is expected for the folder itself and for a folder deeper inside it, and it is
    // expected exactly once.
    EXPECT_EQ(refused.errors, std::vector<int32_t>{kConflictFatalErrorMoveToChild}) << into;
    EXPECT_EQ(Read(fSource + "/A/B/x"), "x");
  }
}

TEST_F(MoveCopyTest, MovingAFolderOverTheFolderThatHoldsItIsRefused) {
  // /A/B/C/B into /A, where /A/B exists: replacing /A/B would delete what
  // is being moved.
  Write(fSource + "/A/B/C/B/inner.txt", "inner");
  Listener listener;
  // The wanted place is /A/B, an ancestor of the folder being moved, not a folder inside it. The
  // check that refuses a move to a child therefore does not cover this case.
  auto op = Make(fSource + "/A", Nodes({fSource + "/A/B/C/B"}), kPurposeMove, &listener);
  Run(op);
  EXPECT_EQ(op->GetOperationStatus(), kOperationInError);
  // The refusal comes before the question about the existing folder is put. If it were put, an
  // answer to replace would remove the source along with the target.
  EXPECT_TRUE(listener.conflicts.empty());
  // Reported with the same-folder code, unlike the move into a child in the previous test.
  EXPECT_EQ(listener.errors, std::vector<int32_t>{kConflictFatalErrorSameFolder});
  EXPECT_EQ(Read(fSource + "/A/B/C/B/inner.txt"), "inner");
}

// Replacing a folder swaps it whole and does not merge: old.txt must not turn up next to new.txt.
TEST_F(MoveCopyTest, AReplacedFolderGoesToTheTrashOnceItsSuccessorStands) {
  Write(fSource + "/Shots/new.txt", "new");
  Write(fTarget + "/Shots/old.txt", "old");
  // The order matters. The move runs first and leaves its Shots at the target, and the copy then
  // finds that folder in its way.
  for (int32_t purpose : {kPurposeMove, kPurposeCopy}) {
    Listener listener;
    listener.answer = [](MoveCopyOperator& op, int32_t type) {
      op.ResolveConflict(type, kResolutionOverride, kScopeApplyForOneConflictOnly);
    };
    auto op = Make(fTarget, Nodes({fSource + "/Shots"}), purpose, &listener);
    Run(op);
    EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded) << purpose;
    // Just new.txt is left inside Shots in both rounds, which a merge with the earlier folder
    // would break in the first one.
    EXPECT_EQ(Names(fTarget), (std::vector<std::string>{"Shots", "Shots/new.txt"})) << purpose;
    // A move also raises its one move notice.
    const std::vector<int32_t> asked =
        purpose == kPurposeMove
            ? std::vector<int32_t>{kConflictTargetFolderExists, kConflictMessageCustom}
            : std::vector<int32_t>{kConflictFileExists};
    // The two purposes use different codes for the same situation: a move reports an existing
    // target folder, a copy reports an existing file even for a folder.
    EXPECT_EQ(listener.conflicts, asked);
    if (purpose == kPurposeMove) {
      EXPECT_FALSE(stdfs::exists(fSource + "/Shots"));
      // In this round the Trash was empty before, so the replaced folder keeps its plain name
      // there.
      EXPECT_EQ(Read(Trashed() + "/Shots/old.txt"), "old");
      // Back for the copy, which replaces the moved folder.
      Write(fSource + "/Shots/new.txt", "new");
    } else {
      EXPECT_TRUE(stdfs::exists(fSource + "/Shots/new.txt"));
      // The moved folder that the copy replaced is in the Trash beside
      // the first.
      std::size_t trashed = 0;
      // The second Shots cannot take the name of the first in the Trash, so it is looked for by
      // content. The first holds old.txt but no new.txt and adds nothing to the count.
      for (const auto& entry : stdfs::directory_iterator(Trashed()))
        trashed += Read(entry.path().string() + "/new.txt") == "new";
      EXPECT_EQ(trashed, 1u);
    }
  }
}

// Locked sources are asked about in a move alone, and a run without a callback treats the first
// one differently from those after it.
TEST_F(MoveCopyTest, LockedFilesAtTheTopOfAMove) {
  // ASSERT_EQ inside a lambda leaves just the lambda, so a failed lock is reported while the test
  // goes on.
  auto lock = [](const std::string& path) {
    ASSERT_EQ(KelvraCommon::FileSystemUtilities::SetFileLocked(ZFileSpec(C(path)), true, 0644), 0);
  };
  // Without a callback the first locked file stays; answers for all are
  // then set, so the later ones move.
  Write(fSource + "/l1.txt", "1");
  Write(fSource + "/l2.txt", "2");
  lock(fSource + "/l1.txt");
  lock(fSource + "/l2.txt");
  auto quiet = Make(fTarget, Nodes({fSource + "/l1.txt", fSource + "/l2.txt"}), kPurposeMove,
                    nullptr);
  Run(quiet);
  // l1.txt is met before any answer for all is set and stays; by the time l2.txt comes up the
  // answer is there and it moves.
  EXPECT_TRUE(stdfs::exists(fSource + "/l1.txt"));
  EXPECT_FALSE(stdfs::exists(fSource + "/l2.txt"));
  EXPECT_EQ(Read(fTarget + "/l2.txt"), "2");

  // With one: leave, move, and the answer for all.
  struct Case {
    int32_t resolution;
    int32_t scope;
    // Whether m1.txt and m2.txt reach the target. The two are equal in every row because the
    // listener gives both files the same answer.
    bool firstMoves, secondMoves;
    std::size_t asked;
  };
  const Case cases[] = {
      {kResolutionNoOverride, kScopeApplyForOneConflictOnly, false, false, 2},
      {kResolutionOverride, kScopeApplyForOneConflictOnly, true, true, 2},
      {kResolutionOverride, kScopeApplyToAllConflicts, true, true, 1},
      {kResolutionNoOverride, kScopeApplyToAllConflicts, false, false, 1},
  };
  for (const Case& c : cases) {
    stdfs::remove_all(fTarget);
    stdfs::create_directories(fTarget);
    for (const char* name : {"m1.txt", "m2.txt"}) {
      const std::string path = fSource + "/" + name;
      // A file that an earlier case left behind is still locked and has to be unlocked before it
      // is written again. The second case meets this, since the first case leaves both files where
      // they were.
      if (stdfs::exists(path))
        KelvraCommon::FileSystemUtilities::SetFileLocked(ZFileSpec(C(path)), false, 0644);
      Write(path, name);
      lock(path);
    }
    Listener listener;
    listener.answer = [&](MoveCopyOperator& op, int32_t type) {
      op.ResolveConflict(type, c.resolution, c.scope);
    };
    auto op = Make(fTarget, Nodes({fSource + "/m1.txt", fSource + "/m2.txt"}), kPurposeMove,
                   &listener);
    Run(op);
    // The expected list is the lock question c.asked times, then at most one move notice.
    // Replacing one at a time gives two questions and a notice; replacing for all gives one
    // question and a notice.
    std::vector<int32_t> expected(c.asked, kConflictMoveReadOnlyFile);
    // When nothing moves there is nothing to announce, so the two refusing cases end with the
    // questions alone.
    if (c.firstMoves || c.secondMoves)
      expected.push_back(kConflictMessageCustom);
    EXPECT_EQ(listener.conflicts, expected);
    EXPECT_EQ(stdfs::exists(fTarget + "/m1.txt"), c.firstMoves) << c.resolution << c.scope;
    EXPECT_EQ(stdfs::exists(fTarget + "/m2.txt"), c.secondMoves) << c.resolution << c.scope;
    // A file is at the source exactly when it did not move, so it is neither lost nor left in both
    // places.
    EXPECT_NE(stdfs::exists(fSource + "/m1.txt"), c.firstMoves);
  }
  // A copy never asks.
  Listener copying;
  // l1.txt is still locked at the source because the first run left it there, which makes it the
  // right file to show that a copy does not care about the lock.
  auto copy = Make(fRoot + "/home", Nodes({fSource + "/l1.txt"}), kPurposeCopy, &copying);
  Run(copy);
  EXPECT_TRUE(copying.conflicts.empty());
  EXPECT_TRUE(stdfs::exists(fRoot + "/home/l1.txt"));
}

// Checks both sides of the limit: 25 sources raise nothing, 26 raise one notice.
TEST_F(MoveCopyTest, MoreThanTwentyFiveSourcesRaiseTheLargeOperationNoticeOnce) {
  for (std::size_t count : {25u, 26u}) {
    stdfs::remove_all(fTarget);
    stdfs::create_directories(fTarget);
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < count; ++i) {
      paths.push_back(fSource + "/f" + std::to_string(i));
      Write(paths.back(), "x");
    }
    Listener listener;
    auto op = Make(fTarget, Nodes(paths), kPurposeCopy, &listener);
    Run(op);
    EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
    // The vector is built from a count and a value, so 25 sources expect an empty list and 26
    // expect a single entry.
    EXPECT_EQ(listener.conflicts, std::vector<int32_t>(count > 25 ? 1 : 0, kConflictCustomText));
    // The listener has no answer set, and the notice still does not hold back a single file.
    EXPECT_EQ(Names(fTarget).size(), count);
  }
}

// The listener stops the run instead of answering, so a wait for an answer must end on a stop as
// well.
TEST_F(MoveCopyTest, AStopWhileAConflictIsAskedEndsTheRunCancelled) {
  Write(fSource + "/a.txt", "new");
  Write(fTarget + "/a.txt", "old");
  Write(fSource + "/b.txt", "b");
  Listener listener;
  listener.answer = [](MoveCopyOperator& op, int32_t) { op.Stop(); };
  auto op = Make(fTarget, Nodes({fSource + "/a.txt", fSource + "/b.txt"}), kPurposeCopy, &listener);
  Run(op);
  EXPECT_EQ(op->GetOperationStatus(), kOperationCancelled);
  // The open conflict must not be settled as a replacement on the way out.
  EXPECT_EQ(Read(fTarget + "/a.txt"), "old");
  // b.txt has no conflict of its own; it is missing because the run does not go on to later items
  // after the stop.
  EXPECT_FALSE(stdfs::exists(fTarget + "/b.txt"));
}

/// A second file system for moves across volumes: /dev/shm when it is a
/// mount of its own, else the copy fault that makes moves answer as across
/// volumes.
class CrossVolumeTest : public MoveCopyTest {
protected:
  void SetUp() override {
    MoveCopyTest::SetUp();
    struct stat shm, tmp;
    // Differing device numbers show that the two paths lie on separate file systems, where a plain
    // rename cannot work. /dev/shm must also be writable, or the fault below is used instead.
    if (::stat("/dev/shm", &shm) == 0 && ::stat(fRoot.c_str(), &tmp) == 0 &&
        shm.st_dev != tmp.st_dev && ::access("/dev/shm", W_OK) == 0) {
      fFar = MakeTemp("/dev/shm");
      fExtraFolders.push_back(fFar);
    }
    if (fFar.empty()) {
      fFar = fRoot + "/far";
      stdfs::create_directories(fFar);
      plat::fs::CopyFault fault;
      fault.crossDevice = true;
      fault.count = -1;
      plat::fs::SetCopyFaultForTesting(fault);
    }
  }
  // Tests tell the two set-ups apart by this path: if it begins with fRoot, the second file system
  // is simulated and the cross-device fault has to stay on.
  std::string fFar;
};

// Across volumes a move is a copy followed by a deletion, so both the arrival and the removal are
// checked, for a lone file and for a folder.
TEST_F(CrossVolumeTest, AMoveAcrossVolumesDeletesItsSourceOnlyOnceTheCopyIsVerified) {
  Write(fSource + "/a.bin", std::string(200000, 'a'));
  Write(fSource + "/F/b.txt", "b");
  Listener listener;
  auto op = Make(fFar, Nodes({fSource + "/a.bin", fSource + "/F"}), kPurposeMove, &listener);
  Run(op);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  EXPECT_TRUE(Read(fFar + "/a.bin") == std::string(200000, 'a'));
  EXPECT_EQ(Read(fFar + "/F/b.txt"), "b");
  EXPECT_FALSE(stdfs::exists(fSource + "/a.bin"));
  EXPECT_FALSE(stdfs::exists(fSource + "/F"));
  // 200000 + 1 bytes: a move that has to copy counts its bytes as a copy does.
  EXPECT_EQ(op->GetTotalBytesTransferred(), 200001u);
  // One move notice for the run.
  EXPECT_EQ(listener.conflicts, std::vector<int32_t>{kConflictMessageCustom});
}

// Each fault runs with and without a callback, four runs in all. In each the first file fails and
// must stay at the source; what happens to the second depends on whether there is someone to tell.
TEST_F(CrossVolumeTest, ACopyThatFailsPartWayLeavesItsSourceAndNoPartialItem) {
  struct Case {
    const char* what;
    plat::fs::CopyFault fault;
    // The error code expected at the listener; the runs without a callback do not use it.
    int32_t reported;
  };
  plat::fs::CopyFault full;
  full.afterBytes = true;
  // Less than the 100000 bytes of a file, so the copy breaks off when part of it has already been
  // written.
  full.bytes = 4096;
  plat::fs::CopyFault rename;
  // Here the data is written in full and the failure comes when the copy is to take its final
  // name, the last point at which a temporary could be left behind.
  rename.atRename = true;
  rename.error = 5; // EIO
  const Case cases[] = {
      {"disk full part-way", full, kConflictFatalErrorStorageFull},
      {"failing rename", rename, kConflictFatalErrorUnknown},
  };
  for (const Case& c : cases) {
    for (bool withCallback : {true, false}) {
      stdfs::remove_all(fFar);
      stdfs::create_directories(fFar);
      // Both sources are written again each round, because a run without a callback moves two.bin
      // away.
      Write(fSource + "/one.bin", std::string(100000, '1'));
      Write(fSource + "/two.bin", std::string(100000, '2'));
      plat::fs::CopyFault fault = c.fault;
      // Setting a new fault must not lose the cross-device part that SetUp put in. A fFar of fRoot
      // + "/far" starts with fRoot, so compare gives 0 and the flag is true; under /dev/shm it is
      // false and the real boundary does the work.
      fault.crossDevice = fFar.compare(0, fRoot.size(), fRoot) == 0;
      plat::fs::SetCopyFaultForTesting(fault);
      Listener listener;
      auto op = Make(fFar, Nodes({fSource + "/one.bin", fSource + "/two.bin"}), kPurposeMove,
                     withCallback ? &listener : nullptr);
      Run(op);
      EXPECT_TRUE(Read(fSource + "/one.bin") == std::string(100000, '1')) << c.what;
      EXPECT_FALSE(stdfs::exists(fFar + "/one.bin")) << c.what;
      // A leading dot marks the temporary names of unfinished copies, so none may remain at the
      // target.
      for (const std::string& name : Names(fFar))
        EXPECT_NE(name[0], '.') << c.what << ": a temporary name is left: " << name;
      if (withCallback) {
        // Reported; the run ends in error before the next item.
        EXPECT_EQ(op->GetOperationStatus(), kOperationInError) << c.what;
        // Just one error is expected: two.bin was not tried after the first failure, or it would
        // have left the source.
        EXPECT_EQ(listener.errors, std::vector<int32_t>{c.reported}) << c.what;
        EXPECT_TRUE(Read(fSource + "/two.bin") == std::string(100000, '2')) << c.what;
      } else {
        // Nobody to tell: the later item goes on.
        EXPECT_TRUE(Read(fFar + "/two.bin") == std::string(100000, '2')) << c.what;
        EXPECT_FALSE(stdfs::exists(fSource + "/two.bin")) << c.what;
      }
    }
  }
}

// A folder moves as a unit: one bad file among three keeps the whole source, even when the other
// two were copied well.
TEST_F(CrossVolumeTest, AFolderWhoseEarlyFileFailsItsFlushOrReadBackStaysWhereItWas) {
  // The first file is flushed and read back while the next are copied.
  struct Case {
    const char* what;
    // The number of the file to fail, counted from 1, with 0 for no fault of that kind. The value
    // 3 picks the last of the three files, whose result comes in when no further copy is left to
    // start.
    int flushFile, readBackFile;
    bool copyStays; // a copy that reads back otherwise is kept to be looked at
  };
  const Case cases[] = {
      {"flush fails", 1, 0, false},
      {"read-back differs", 0, 1, true},
      {"the last file's read-back differs while the others are settled", 0, 3, true},
  };
  for (const Case& c : cases) {
    stdfs::remove_all(fFar);
    stdfs::create_directories(fFar);
    // The second letter of the name fills the file, giving 'n', 'w' and 'h', so files mixed up
    // with one another would show.
    for (const char* name : {"one.bin", "two.bin", "three.bin"})
      Write(fSource + "/F/" + name, std::string(150000, name[1]));
    plat::fs::CopyFault fault;
    fault.flushFile = c.flushFile;
    fault.readBackFile = c.readBackFile;
    fault.error = 5; // EIO
    fault.crossDevice = fFar.compare(0, fRoot.size(), fRoot) == 0;
    plat::fs::SetCopyFaultForTesting(fault);
    Listener listener;
    auto op = Make(fFar, Nodes({fSource + "/F"}), kPurposeMove, &listener);
    Run(op);
    EXPECT_EQ(op->GetOperationStatus(), kOperationInError) << c.what;
    EXPECT_EQ(listener.errors, std::vector<int32_t>{kConflictFatalErrorUnknown}) << c.what;
    // Also checks the files that had no fault: none of them may be deleted ahead of the verdict on
    // the whole folder.
    for (const char* name : {"one.bin", "two.bin", "three.bin"})
      EXPECT_TRUE(Read(fSource + "/F/" + name) == std::string(150000, name[1])) << c.what;
    // A failed flush removes the copy, whereas one that reads back differently stays at its final
    // name beside the untouched source.
    EXPECT_EQ(stdfs::exists(fFar + "/F"), c.copyStays) << c.what;
    for (const std::string& name : Names(fFar))
      EXPECT_NE(name[0], '.') << c.what << ": a temporary name is left: " << name;
  }
}

TEST_F(MoveCopyTest, NewNamesThatAreNotLeafNamesAreRefused) {
  Write(fSource + "/a.txt", "a");
  // One name climbs out, one is the parent itself, one names a subfolder and one is empty. Each
  // would lead somewhere other than a direct child of the target.
  for (const std::string& bad : {std::string("../escape.txt"), std::string(".."),
                                 std::string("sub/x.txt"), std::string()}) {
    Listener listener;
    auto op = Make(fTarget, Nodes({fSource + "/a.txt"}), kPurposeCopy, &listener, {bad});
    Run(op);
    EXPECT_EQ(op->GetOperationStatus(), kOperationInError) << bad;
    EXPECT_TRUE(Names(fTarget).empty()) << bad;
    // The place the first name points to; an empty target alone would not show a file written
    // outside it.
    EXPECT_FALSE(stdfs::exists(fRoot + "/escape.txt"));
  }
  // A plain new name, also into the folder that holds the item.
  auto op = Make(fSource, Nodes({fSource + "/a.txt"}), kPurposeCopy, nullptr, {"a copy.txt"});
  Run(op);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  // Going into its own folder is allowed here because the new name differs. Without one the item
  // would already be in place.
  EXPECT_EQ(Read(fSource + "/a copy.txt"), "a");
}

// A stopped move is not rolled back, so the items that did move have to be reported with their new
// places.
TEST_F(MoveCopyTest, MovedItemsGiveCollectionsTheirNewPlacesAlsoWhenStopped) {
  Write(fSource + "/1.txt", "1");
  Write(fSource + "/2.txt", "2");
  Write(fSource + "/3.txt", "3");
  // Taken while the file is still at its old place, to compare with the first half of the reported
  // pair.
  const std::string oldUri = S(MakeFileSystemUri(C(fSource + "/1.txt")));
  // Stopped at the move notice, after the first item.
  Listener listener;
  listener.answer = [](MoveCopyOperator& op, int32_t type) {
    // The files have no conflicts, so the first thing asked is the move notice, and the abort
    // falls between the first and the second item.
    op.ResolveConflict(type, kResolutionAbort, kScopeApplyForOneConflictOnly);
  };
  auto op = Make(fTarget, Nodes({fSource + "/1.txt", fSource + "/2.txt", fSource + "/3.txt"}),
                 kPurposeMove, &listener);
  Run(op);
  EXPECT_EQ(op->GetOperationStatus(), kOperationCancelled);
  EXPECT_EQ(Names(fTarget), std::vector<std::string>{"1.txt"});
  // One pair of old and new URI for the one file moved; 2.txt and 3.txt stayed and must not be
  // reported.
  ASSERT_EQ(Renamed().size(), 1u);
  EXPECT_EQ(Renamed()[0].first, oldUri);
  EXPECT_EQ(Renamed()[0].second, S(MakeFileSystemUri(C(fTarget + "/1.txt"))));
  // A copy changes no collection.
  Renamed().clear();
  // 2.txt is still at the source because the abort came before it.
  auto copy = Make(fTarget, Nodes({fSource + "/2.txt"}), kPurposeCopy, nullptr);
  Run(copy);
  EXPECT_TRUE(Renamed().empty());
}

// Files with the same base name travel with the raw file although just the raw file was selected.
TEST_F(MoveCopyTest, ARawFileTakesItsCompanionsAndItsUndoTrashesThemAll) {
  Write(fSource + "/IMG_1.CR2", std::string(4000, 'r'));
  Write(fSource + "/IMG_1.xmp", "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
  Write(fSource + "/IMG_1.jpg", std::string(300, 'j'));
  Listener listener;
  auto op = Make(fTarget, Nodes({fSource + "/IMG_1.CR2"}), kPurposeCopy, &listener);
  Run(op);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  EXPECT_EQ(Names(fTarget), (std::vector<std::string>{"IMG_1.CR2", "IMG_1.jpg", "IMG_1.xmp"}));
  // Companions are no items of their own: the one item lists their extensions, which tells the
  // undo what else to take along.
  ASSERT_EQ(op->GetItems().size(), 1u);
  std::vector<std::string> extensions;
  for (const CString& extension : op->GetItems()[0].sidecarExtensions)
    extensions.push_back(S(extension));
  // The order in which companions are found is not part of what is tested.
  std::sort(extensions.begin(), extensions.end());
  EXPECT_EQ(extensions, (std::vector<std::string>{"jpg", "xmp"}));
  Run(op, true);
  EXPECT_TRUE(Names(fTarget).empty());
  // All three files are in the Trash under their own names, so the undo followed the recorded
  // extensions and not just the raw file.
  EXPECT_EQ(Names(Trashed()), (std::vector<std::string>{"IMG_1.CR2", "IMG_1.jpg", "IMG_1.xmp"}));
  EXPECT_EQ(Names(fSource), (std::vector<std::string>{"IMG_1.CR2", "IMG_1.jpg", "IMG_1.xmp"}));

  // Duplicated under a new name, the companions take its base name; a
  // companion that is a source of its own goes once, as an item.
  auto named = Make(fSource, Nodes({fSource + "/IMG_1.CR2", fSource + "/IMG_1.xmp"}), kPurposeCopy,
                    nullptr, {"IMG_1 copy.CR2", "IMG_1 copy.xmp"});
  Run(named);
  EXPECT_EQ(named->GetOperationStatus(), kOperationSucceeded);
  // Three originals and three copies. The jpg was not selected and still follows as "IMG_1
  // copy.jpg", while the xmp, both companion and source, appears once. A space sorts before a dot,
  // so the copies come first.
  EXPECT_EQ(Names(fSource), (std::vector<std::string>{"IMG_1 copy.CR2", "IMG_1 copy.jpg",
                                                      "IMG_1 copy.xmp", "IMG_1.CR2", "IMG_1.jpg",
                                                      "IMG_1.xmp"}));
}

// For these files the label and rating are kept in a separate file, so moving the file alone would
// lose them.
TEST_F(MoveCopyTest, LabelsAndRatingsOfTheSideFileGoWithAMovedFile) {
  Write(fSource + "/a.psd", "a");
  Write(fSource + "/b.psd", "b");
  // A single instance shared with the operators, so the test sees what the runs change.
  LabelsAndRatingsFile& labels = LabelsAndRatingsFile::GetInstance();
  KelvraNodeRef a = Node(fSource + "/a.psd");
  ASSERT_TRUE(labels.SetLabel(a, C("Red")));
  ASSERT_TRUE(labels.SetRating(Node(fSource + "/b.psd"), 3));
  ASSERT_TRUE(labels.Save());
  auto move = Make(fTarget, Nodes({fSource + "/a.psd"}), kPurposeMove, nullptr);
  Run(move);
  auto copy = Make(fTarget, Nodes({fSource + "/b.psd"}), kPurposeCopy, nullptr);
  Run(copy);
  auto labelOf = [&](const std::string& path) {
    CString label;
    // Starts at -1, so a rating that was not filled in shows as "/-1" and cannot pass for the
    // unrated "/0".
    int32_t rating = -1;
    auto model = boost::make_shared<FileSystemModel>(ZFileSpec(C(path)), URL(), 0);
    EXPECT_TRUE(labels.GetLabelAndRating(model, label, rating)) << path;
    return S(label) + "/" + std::to_string(rating);
  };
  EXPECT_EQ(labelOf(fTarget + "/a.psd"), "Red/0");
  // The copy has the rating as well, so both files carry 3 afterwards.
  EXPECT_EQ(labelOf(fTarget + "/b.psd"), "/3");
  EXPECT_EQ(labelOf(fSource + "/a.psd"), "/0") << "moved away";
  EXPECT_EQ(labelOf(fSource + "/b.psd"), "/3") << "a copy leaves the source's";
}

// An undone move has to reverse everything the move carried: the raw file with its companions, the
// label in the side file and the paths in collections.
TEST_F(MoveCopyTest, AnUndoneMoveBringsBackCompanionsLabelsAndCollectionPaths) {
  Write(fSource + "/IMG_1.CR2", std::string(4000, 'r'));
  Write(fSource + "/IMG_1.xmp", "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
  Write(fSource + "/IMG_1.jpg", std::string(300, 'j'));
  Write(fSource + "/a.psd", "a");
  LabelsAndRatingsFile& labels = LabelsAndRatingsFile::GetInstance();
  ASSERT_TRUE(labels.SetLabel(Node(fSource + "/a.psd"), C("Red")));
  ASSERT_TRUE(labels.Save());
  const std::string sourceUri = S(MakeFileSystemUri(C(fSource + "/IMG_1.CR2")));
  const std::string targetUri = S(MakeFileSystemUri(C(fTarget + "/IMG_1.CR2")));
  Listener listener;
  auto op =
      Make(fTarget, Nodes({fSource + "/IMG_1.CR2", fSource + "/a.psd"}), kPurposeMove, &listener);
  Run(op);
  ASSERT_EQ(Names(fTarget),
            (std::vector<std::string>{"IMG_1.CR2", "IMG_1.jpg", "IMG_1.xmp", "a.psd"}));
  // Drops the pairs of the first move, so that the front entry below belongs to the undo.
  Renamed().clear();
  Run(op, true);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  EXPECT_TRUE(Names(fTarget).empty());
  EXPECT_EQ(Names(fSource),
            (std::vector<std::string>{"IMG_1.CR2", "IMG_1.jpg", "IMG_1.xmp", "a.psd"}));
  ASSERT_FALSE(Renamed().empty());
  // The pair runs the other way round from the move: the target is the old place and the source
  // the new one.
  EXPECT_EQ(Renamed().front(), std::make_pair(targetUri, sourceUri));
  // Two again, not four: the count starts afresh for the undo, and companions are not counted.
  EXPECT_EQ(op->GetProcessedNodeCount(), 2u);
  auto labelOf = [&](const std::string& path) {
    CString label;
    int32_t rating = -1;
    auto model = boost::make_shared<FileSystemModel>(ZFileSpec(C(path)), URL(), 0);
    labels.GetLabelAndRating(model, label, rating);
    return S(label);
  };
  EXPECT_EQ(labelOf(fSource + "/a.psd"), "Red") << "the label comes back";
  // The label must leave the abandoned path, or a later file of that name would inherit it.
  EXPECT_EQ(labelOf(fTarget + "/a.psd"), "");

  // A second undo finds nothing left to move.
  Renamed().clear();
  // The files are already back, so the run succeeds with no work and the four source files stay as
  // they are.
  Run(op, true);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  EXPECT_TRUE(Renamed().empty());
  EXPECT_EQ(Names(fSource).size(), 4u);
}

TEST_F(MoveCopyTest, AnUndoneMoveAsksWhenTheSourcePlaceIsTakenAgain) {
  Write(fSource + "/a.txt", "moved");
  Write(fSource + "/b.txt", "b");
  Listener listener;
  listener.answer = [](MoveCopyOperator& op, int32_t type) {
    op.ResolveConflict(type,
                       type == kConflictFileExists ? kResolutionNoOverride : kResolutionOverride,
                       kScopeApplyForOneConflictOnly);
  };
  auto op = Make(fTarget, Nodes({fSource + "/a.txt", fSource + "/b.txt"}), kPurposeMove, &listener);
  Run(op);
  // A new file takes the place a.txt had before the move, which makes the undo meet a conflict.
  Write(fSource + "/a.txt", "new");
  // Cleared so that the search below sees the questions of the undo alone.
  listener.conflicts.clear();
  Run(op, true);
  // Looks for the one question instead of comparing the whole list, because the undo may raise the
  // move notice too.
  EXPECT_NE(std::find(listener.conflicts.begin(), listener.conflicts.end(), kConflictFileExists),
            listener.conflicts.end());
  EXPECT_EQ(Read(fSource + "/a.txt"), "new") << "what took the place stays";
  // A skipped item stays where the move had put it, so neither version is lost.
  EXPECT_EQ(Read(fTarget + "/a.txt"), "moved");
  // The conflict on a.txt does not keep the second item from coming back.
  EXPECT_EQ(Read(fSource + "/b.txt"), "b");
}

} // namespace
} // namespace KelvraCore
