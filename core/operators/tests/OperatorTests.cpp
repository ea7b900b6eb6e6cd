/*
 * Runs operators from start to finish and checks the statuses, conflict answers and messages that
 * come out. A scripted worker asks a fixed number of conflicts on its own thread, and a listener
 * records each message under a mutex so that a test can block until a conflict or the end is
 * reported. Tests attach the listener and set its handler or the throw flag before Start, and read
 * the worker's results once the run has completed. Other tests check a fresh operator, the
 * conflict texts and the result-code mapping without starting a run.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <thread>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/services/Operator.h"

using namespace KelvraCore;

namespace {

/// What a listener heard, and a wait for the final message that needs no
/// clock.
struct Heard {
  // Guards messages, which the callback fills while a test thread waits on it.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<int32_t, int32_t>> messages; // operation, processing
  // Called by Listen without the mutex held. Set it before Start, since nothing guards it; when
  // empty, a conflict stays unanswered.
  std::function<void(Operator&)> onConflict;

  // Looks at the newest message before sleeping, so an end that came earlier is still seen. For
  // the same reason the messages of a first run must be cleared before waiting for a second.
  void WaitForEnd() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] {
      return !messages.empty() && messages.back().second == kProcessingCompleted;
    });
  }
  // Holds only while the conflict is the newest message, so it suits a test that leaves the
  // conflict unanswered.
  void WaitForConflict() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] {
      return !messages.empty() && messages.back().first == kOperationInConflict;
    });
  }
};

// Relies on Attach having passed a Heard as the user data, because the static cast does not check
// it.
void Listen(int32_t kind, int32_t, const NoticeRef& notice, const UserDataRef& data) {
  auto* heard = static_cast<Heard*>(data.get());
  auto message = boost::static_pointer_cast<OperatorMessageData>(notice);
  ASSERT_EQ(kind, 2);
  // The handler runs before the mutex is taken and before the conflict is recorded, so its answer
  // is given while the message is still being delivered.
  if (message->GetOperationStatus() == kOperationInConflict && heard->onConflict)
    heard->onConflict(*message->GetOperator());
  std::lock_guard<std::mutex> lock(heard->mutex);
  heard->messages.emplace_back(message->GetOperationStatus(), message->GetProcessingStatus());
  heard->changed.notify_all();
}

/// A worker that asks one file-exists conflict per item and records the
/// answers it got.
class ScriptedOperator final : public WorkerOperator {
public:
  static boost::shared_ptr<ScriptedOperator> Create(int items, int32_t purpose = kPurposeCopy) {
    boost::shared_ptr<ScriptedOperator> op(new ScriptedOperator(items, purpose));
    // The shared pointer must exist before the operator can be given it, so creation takes two
    // steps; the private constructor keeps callers from leaving out the second.
    op->BindSelf(op);
    return op;
  }
  // Filled by Work without a lock, so read it only after the run has completed.
  std::vector<uint32_t> answers;
  bool throwInWork = false;
  bool reverseRan = false;

private:
  // fPurpose is inherited and so cannot stand in the initializer list.
  ScriptedOperator(int items, int32_t purpose) : fItems(items) { fPurpose = purpose; }
  bool CanRestart() const override { return true; }
  void Work() override {
    // A second run takes this branch and asks nothing, so answers keeps what the first run
    // recorded.
    if (IsRestarting()) {
      reverseRan = true;
      return;
    }
    if (throwInWork)
      throw std::runtime_error("the body broke");
    // The stop is tested before each item, so the answer that came with an abort is the last one
    // recorded.
    for (int i = 0; i < fItems && !IsStopped(); ++i) {
      OperatorConflictInfo info;
      info.conflictType = kConflictFileExists;
      info.originalPath = Tarvo::CString(("/t/item" + std::to_string(i)).c_str());
      // The second argument is the operator's own answer, used when there is nobody to ask.
      answers.push_back(AskConflict(info, kAnswerSkip));
    }
  }
  int fItems;
};

// The callback and the test share one Heard. Attach before Start, or the first messages may be
// missed.
boost::shared_ptr<Heard> Attach(Operator& op) {
  auto heard = boost::make_shared<Heard>();
  op.SetCallback(MakeCallback(&Listen, heard));
  return heard;
}

} // namespace

TEST(OperatorTest, AFreshOperatorIsIncompleteNotStartedAndEmpty) {
  Operator op;
  EXPECT_EQ(op.GetOperationStatus(), kOperationIncomplete);
  EXPECT_EQ(op.GetProcessingStatus(), kProcessingNotStarted);
  EXPECT_EQ(op.GetTotalNodeCount(), 0u);
  EXPECT_EQ(op.GetProcessedNodeCount(), 0u);
  EXPECT_EQ(op.GetConflictInfo().conflictType, kConflictInvalid);
  EXPECT_TRUE(op.GetConflictMessage().IsEmpty());
  EXPECT_FALSE(op.Resume());
  EXPECT_FALSE(op.Restart());
}

TEST(OperatorTest, ConflictMessagesDependOnTypeAndPurpose) {
  struct Case {
    int32_t type;
    int32_t purpose;
    const char* key; // nullptr: the empty text
  };
  const Case cases[] = {
      {kConflictFatalErrorSameFile, kPurposeCopy,
       "$$$/Kelvra/AlertText/FatalErrorCopySameFile=Cannot copy ^U^0^U. A file with the same name "
       "already exists in that location."},
      {kConflictFatalErrorSameFile, kPurposeMove,
       "$$$/Kelvra/AlertText/FatalErrorMoveSameFile=Cannot move ^U^0^U. A file with the same name "
       "already exists in that location."},
      {kConflictFatalErrorSameFile, kPurposeSetXmp, nullptr},
      {kConflictFatalErrorSourceFileNotAvailable, kPurposeOther,
       "$$$/Kelvra/Core/FileDoesNotExist=The file ^U^0^U could not be found."},
      {kConflictFatalErrorTargetAccessDenied, kPurposeSetXmp,
       "$$$/Kelvra/Core/metadataWriteError=There was an error writing metadata to ^U^0^U "},
      {kConflictFileIsBusy, kPurposeCopy, nullptr},
      {kConflictUnused21, kPurposeCopy, nullptr},
      {23, kPurposeCopy, nullptr},
  };
  for (const Case& c : cases) {
    // The operator has no items and is never started; only its conflict record matters here.
    auto op = ScriptedOperator::Create(0, c.purpose);
    OperatorConflictInfo info;
    info.conflictType = c.type;
    op->SetConflictInfo(info);
    Tarvo::CString expected;
    if (c.key) {
      expected = Tarvo::CString(c.key);
      expected.ConvertZString();
      // Without this check a conversion that gave nothing would match an empty message, and the
      // row would prove nothing.
      EXPECT_FALSE(expected.IsEmpty());
    }
    EXPECT_EQ(op->GetConflictMessage().UTF8String(), expected.UTF8String())
        << "type " << c.type << " purpose " << c.purpose;
  }
  // The custom types show the record's own text.
  auto op = ScriptedOperator::Create(0);
  OperatorConflictInfo info;
  info.conflictType = kConflictCustomText;
  info.customConflictMessage = Tarvo::CString("Mine");
  op->SetConflictInfo(info);
  EXPECT_EQ(op->GetConflictMessage().UTF8String(), "Mine");
}

TEST(OperatorTest, ResultCodesMapToConflictTypes) {
  EXPECT_EQ(ConflictTypeForResult(-34), kConflictFatalErrorStorageFull);
  EXPECT_EQ(ConflictTypeForResult(-1425), kConflictFatalErrorStorageFull);
  EXPECT_EQ(ConflictTypeForResult(-54), kConflictFatalErrorTargetAccessDenied);
  EXPECT_EQ(ConflictTypeForResult(-5000), kConflictFatalErrorTargetAccessDenied);
  EXPECT_EQ(ConflictTypeForResult(-36), kConflictFatalErrorUnknown);
}

TEST(OperatorTest, WithoutACallbackTheWorkerNeverWaits) {
  auto op = ScriptedOperator::Create(3);
  op->Start();
  // Nobody can answer: the run ends by itself, each conflict taking the
  // operator's own answer.
  while (op->GetProcessingStatus() != kProcessingCompleted)
    std::this_thread::yield();
  // Skipped items do not count as a failure of the run.
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  EXPECT_EQ(op->answers, (std::vector<uint32_t>{1, 1, 1}));
}

TEST(OperatorTest, AnAnswerGivenBeforeTheWaitIsNotLost) {
  auto op = ScriptedOperator::Create(2);
  auto heard = Attach(*op);
  // The client answers inside the conflict message, before the worker
  // begins to wait.
  heard->onConflict = [](Operator& o) {
    o.ResolveConflict(kConflictFileExists, kResolutionOverride, kScopeApplyForOneConflictOnly);
  };
  op->Start();
  // This would block forever if an early answer were only signalled and not stored, because the
  // worker would then go to sleep after the signal.
  heard->WaitForEnd();
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  EXPECT_EQ(op->answers, (std::vector<uint32_t>{WorkerOperator::kAnswerReplace,
                                                WorkerOperator::kAnswerReplace}));
}

TEST(OperatorTest, AnAnswerForAllIsKeptForLaterConflictsOfItsKind) {
  auto op = ScriptedOperator::Create(3);
  auto heard = Attach(*op);
  int asked = 0;
  heard->onConflict = [&](Operator& o) {
    ++asked;
    o.ResolveConflict(kConflictFileExists, kResolutionNoOverride, kScopeApplyToAllConflicts);
  };
  op->Start();
  heard->WaitForEnd();
  // The first answer also serves item1 and item2, so three conflicts reach the handler once but
  // still give three recorded answers.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(op->answers.size(), 3u);
  for (uint32_t a : op->answers)
    EXPECT_EQ(a, WorkerOperator::kAnswerSkip);
}

TEST(OperatorTest, StopDuringAWaitEndsTheRunCancelled) {
  auto op = ScriptedOperator::Create(5);
  auto heard = Attach(*op);
  op->Start();
  // No handler is set, so the worker is held at its first conflict. Waiting for that message makes
  // sure that the calls below meet a run in progress.
  heard->WaitForConflict();
  EXPECT_FALSE(op->Restart()); // still running
  op->Stop();
  heard->WaitForEnd();
  EXPECT_EQ(op->GetOperationStatus(), kOperationCancelled);
  // The stop turns the pending question into an abort answer, and the loop then ends before the
  // other four items.
  EXPECT_EQ(op->answers, (std::vector<uint32_t>{WorkerOperator::kAnswerAbort}));
}

TEST(OperatorTest, AnAbortAnswerStopsTheRest) {
  auto op = ScriptedOperator::Create(5);
  auto heard = Attach(*op);
  heard->onConflict = [](Operator& o) {
    o.ResolveConflict(kConflictFileExists, kResolutionAbort, kScopeApplyForOneConflictOnly);
  };
  op->Start();
  heard->WaitForEnd();
  EXPECT_EQ(op->GetOperationStatus(), kOperationCancelled);
  // The abort is both handed back as an answer and taken as a stop, so items 1 to 4 are never
  // asked.
  EXPECT_EQ(op->answers.size(), 1u);
}

TEST(OperatorTest, AnExceptionInTheBodyStillEndsTheRunWithAFinalMessage) {
  auto op = ScriptedOperator::Create(1);
  op->throwInWork = true;
  auto heard = Attach(*op);
  op->Start();
  // The wait depends on the final message being sent even though Work never returned normally.
  heard->WaitForEnd();
  EXPECT_EQ(op->GetOperationStatus(), kOperationInError);
  EXPECT_EQ(op->GetConflictInfo().conflictType, kConflictFatalErrorUnknown);
  EXPECT_EQ(heard->messages.back(), std::make_pair(int32_t(kOperationInError),
                                                   int32_t(kProcessingCompleted)));
}

TEST(OperatorTest, RestartAfterTheEndRunsTheReversePath) {
  auto op = ScriptedOperator::Create(0);
  auto heard = Attach(*op);
  op->Start();
  heard->WaitForEnd();
  {
    // Clear before Restart: otherwise the old final message would end the next wait at once, and
    // clearing later could drop messages of the second run.
    std::lock_guard<std::mutex> lock(heard->mutex);
    heard->messages.clear();
  }
  ASSERT_TRUE(op->Restart());
  heard->WaitForEnd();
  // The status alone could not show that the restart took the other branch of Work.
  EXPECT_TRUE(op->reverseRan);
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
}
