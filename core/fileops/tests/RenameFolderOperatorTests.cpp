//===- core/fileops/tests/RenameFolderOperatorTests.cpp -----------===//
//
// Renaming real folders through their nodes: refused names, a name already
// taken, undo and redo, a redo whose folder is gone, and the progress timer
// of the main loop driven by the manual clock.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fileops/RenameFolderOperator.h"
#include "core/fileops/tests/FileOperatorTestSupport.h"
#include "framework/runtime/CManualClock.h"

namespace KelvraCore {
namespace {

using namespace fileops_test;
using Tarvo::CString;
using FolderListener = OperatorListener<RenameFolderOperator>;

// Each test makes a real directory under fSource, renames it through a RenameFolderOperator and
// checks the result on disk, the operator's status and what the listener counted. Make builds the
// operator and ties its end to fEnding, whose run counter is how Redo learns that a run is over.
// One operator can therefore be run, undone and started again within a test. The last test needs
// no folder and checks only the table from result codes to conflict types.
class RenameFolderTest : public FileOperatorTest {
protected:
  boost::shared_ptr<RenameFolderOperator> Make(const std::string& folder, const std::string& name,
                                               FolderListener* listener) {
    auto op = RenameFolderOperator::Create(Node(folder), ListenerCallback(listener), 0, false,
                                           CString(), C(name));
    op->SetFinishCallback(MakeCallback(&OnEnd, fEnding));
    return op;
  }
  /// Redoes (Start again) and waits for the end.
  void Redo(const boost::shared_ptr<RenameFolderOperator>& op) {
    // The counter is read before Start: a quick run could otherwise end first, and the wait would
    // then look for one more run that never comes. The predicate also covers a run that ends
    // before the wait begins.
    int before;
    {
      std::lock_guard<std::mutex> hold(fEnding->mutex);
      before = fEnding->runs;
    }
    op->Start();
    std::unique_lock<std::mutex> hold(fEnding->mutex);
    fEnding->ended.wait(hold, [&] { return fEnding->runs > before; });
  }
};

TEST_F(RenameFolderTest, RefusedAndTakenNamesLeaveTheFolderAsItWas) {
  stdfs::create_directories(fSource + "/Shoot/day1");
  stdfs::create_directories(fSource + "/Taken");
  struct Case {
    const char* name;
    int32_t type;
  };
  // The first four names are refused as names, with the custom-text conflict. "Taken" is a valid
  // name and fails only because a sibling folder already has it, hence its different type.
  const Case cases[] = {
      {"a:b", kConflictCustomText},
      {"a/b", kConflictCustomText},
      {"..", kConflictCustomText},
      {"", kConflictCustomText},
      {"Taken", kConflictTargetFolderExists},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FolderListener listener;
    auto op = Make(fSource + "/Shoot", c.name, &listener);
    Run(op);
    // A refusal still completes the run: the status is in error, processing is completed, and
    // exactly one error and one final message arrive. The unchanged tree lets the next case start
    // from the same folder.
    EXPECT_EQ(op->GetOperationStatus(), kOperationInError);
    EXPECT_EQ(op->GetProcessingStatus(), kProcessingCompleted);
    EXPECT_EQ(op->GetConflictInfo().conflictType, c.type);
    EXPECT_EQ(listener.errors, std::vector<int32_t>{c.type});
    EXPECT_EQ(listener.finals, 1);
    EXPECT_EQ(Names(fSource), (std::vector<std::string>{"Shoot", "Shoot/day1", "Taken"}));
  }
}

TEST_F(RenameFolderTest, RenamesUndoesAndRedoesAndARedoOfAGoneFolderIsRefused) {
  stdfs::create_directories(fSource + "/Shoot/day1");
  Write(fSource + "/Shoot/day1/a.txt", "a");
  FolderListener listener;
  auto op = Make(fSource + "/Shoot", "Trip", &listener);
  EXPECT_FALSE(op->Restart()) << "nothing to undo before a run";
  Run(op);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  EXPECT_EQ(Names(fSource), (std::vector<std::string>{"Trip", "Trip/day1", "Trip/day1/a.txt"}));
  EXPECT_EQ(S(op->GetNewURI()), S(MakeFileSystemUri(C(fSource + "/Trip"))));
  EXPECT_EQ(S(op->GetOldURI()), S(MakeFileSystemUri(C(fSource + "/Shoot"))));

  Run(op, true);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  EXPECT_EQ(Names(fSource), (std::vector<std::string>{"Shoot", "Shoot/day1", "Shoot/day1/a.txt"}));
  Redo(op);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  EXPECT_EQ(Names(fSource).front(), "Trip");

  // The undo brings the folder back as "Shoot", which is then deleted, so the redo has nothing to
  // rename.
  Run(op, true);
  stdfs::remove_all(fSource + "/Shoot");
  Redo(op);
  EXPECT_EQ(op->GetOperationStatus(), kOperationInError);
  EXPECT_EQ(op->GetConflictInfo().conflictType, kConflictFatalErrorTargetAccessDenied);
  // Run, undo, redo, undo and the failed redo make five runs, and the failed one sends its final
  // message too.
  EXPECT_EQ(listener.finals, 5) << "one final message a run";
}

TEST_F(RenameFolderTest, AQuickRenameSendsOnlyItsFinalMessage) {
  Tarvo::CManualClock clock;
  stdfs::create_directories(fSource + "/Shoot");
  FolderListener listener;
  auto op = Make(fSource + "/Shoot", "Trip", &listener);
  Run(op);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  // The timer's first firing after the rename sends nothing and ends it.
  clock.Advance(Tarvo::CSystemTime(1.6));
  // The clock now stands 2.1 past its start. One message and one final mean that the final message
  // was the only one sent.
  clock.Advance(Tarvo::CSystemTime(0.5));
  std::lock_guard<std::mutex> hold(listener.mutex);
  EXPECT_EQ(listener.messages, 1);
  EXPECT_EQ(listener.finals, 1);
}

// The mapping is a static function, so no operator runs. Several codes share one type, and the
// last two rows expect the unknown error.
TEST_F(RenameFolderTest, ConflictTypesOfResultCodes) {
  const std::pair<int32_t, int32_t> table[] = {
      {-48, kConflictTargetFolderExists},
      {-1402, kConflictCustomText},
      {-37, kConflictCustomText},
      {-5000, kConflictFatalErrorTargetAccessDenied},
      {-54, kConflictFatalErrorTargetAccessDenied},
      {-44, kConflictFatalErrorTargetAccessDenied},
      {-61, kConflictFatalErrorTargetAccessDenied},
      {-47, kConflictFatalErrorUnknown},
      {-36, kConflictFatalErrorUnknown},
  };
  for (const auto& [result, type] : table)
    EXPECT_EQ(RenameFolderOperator::ConflictTypeForRename(result), type) << result;
}

} // namespace
} // namespace KelvraCore
