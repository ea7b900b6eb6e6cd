//===- core/services/Operator.cpp - Operator base and messages ------------===//
#include "core/services/Operator.h"

#include <thread>

#include "core/services/CoreLifecycle.h"

namespace KelvraCore {

// An operator's work runs on its own thread and reports to a client through statuses, messages and
// a callback. Start or Restart resets the state, calls Prepare and launches the thread, where
// RunWorker calls Work, settles the final status, sends the last message and calls AfterRun.
// AskConflict publishes a conflict and blocks its caller on fEvent until ResolveConflict delivers
// an answer or Stop ends the wait. Texts, conflict and callback are copied in and out under fLock,
// so client and worker can use them at the same time.
int32_t ConflictTypeForResult(int32_t result) {
  switch (result) {
  case -34:
  case -33:
  case -1425:
    return kConflictFatalErrorStorageFull;
  case -5000:
  case -54:
  case -45:
  case -44:
    return kConflictFatalErrorTargetAccessDenied;
  default:
    return kConflictFatalErrorUnknown;
  }
}

// Operator ------------------------------------------------------------------

double Operator::GetPercentageComplete() const { return fPercentage.load(); }

Tarvo::CString Operator::GetProgressMessage() const {
  std::lock_guard<std::mutex> lock(fLock);
  return fMessage;
}

Tarvo::CString Operator::GetProgressDetail() const {
  std::lock_guard<std::mutex> lock(fLock);
  return fDetail;
}

OperatorConflictInfo Operator::GetConflictInfo() const {
  std::lock_guard<std::mutex> lock(fLock);
  return fConflict;
}

// Handing out a copied reference lets SendOperatorMessage invoke the callback with fLock released.
// The callback can therefore read the texts and the conflict, which take the same non-recursive
// mutex.
CallbackRef Operator::GetCallback() const {
  std::lock_guard<std::mutex> lock(fLock);
  return fCallback;
}

void Operator::SetProgressMessage(const Tarvo::CString& text) {
  std::lock_guard<std::mutex> lock(fLock);
  fMessage = text;
}

void Operator::SetProgressDetail(const Tarvo::CString& text) {
  std::lock_guard<std::mutex> lock(fLock);
  fDetail = text;
}

void Operator::SetConflictInfo(const OperatorConflictInfo& info) {
  std::lock_guard<std::mutex> lock(fLock);
  fConflict = info;
}

void Operator::SetCallback(const CallbackRef& callback) {
  std::lock_guard<std::mutex> lock(fLock);
  fCallback = callback;
}

namespace {

// Answers null when there is no text for the type, or none for the type with this purpose;
// GetConflictMessage turns that into an empty text. The same-file, same-folder and move-to-child
// errors have wording for copy and move only.
const char* ConflictKey(int32_t type, int32_t purpose) {
  const bool copy = purpose == kPurposeCopy;
  const bool move = purpose == kPurposeMove;
  switch (type) {
  case kConflictMoveReadOnlyFile:
    return "$$$/Kelvra/AlertText/MoveReadOnlyFileConflict/Win=Are you sure you want to move the "
           "read-only item ^U^0^U?";
  case kConflictTargetFolderExists:
    return "$$$/Kelvra/AlertText/FolderExistsConflict=The folder ^U^0^U already exists.";
  case kConflictReadOnlyFileExists:
    return "$$$/Kelvra/Core/FileIsReadOnly=The file ^U^0^U is read-only.";
  case kConflictFileExists:
    return "$$$/Kelvra/AlertText/ReplaceFileExistsConflict=An item with the name ^U^0^U already "
           "exists in ^U^1^U.";
  case kConflictFatalErrorSameFile:
    if (copy)
      return "$$$/Kelvra/AlertText/FatalErrorCopySameFile=Cannot copy ^U^0^U. A file with the "
             "same name already exists in that location.";
    if (move)
      return "$$$/Kelvra/AlertText/FatalErrorMoveSameFile=Cannot move ^U^0^U. A file with the "
             "same name already exists in that location.";
    return nullptr;
  case kConflictFatalErrorSameFolder:
    if (copy)
      return "$$$/Kelvra/AlertText/FatalErrorCopySameFolder=Cannot copy ^U^0^U. A folder with "
             "the same name already exists in that location.";
    if (move)
      return "$$$/Kelvra/AlertText/FatalErrorMoveSameFolder=Cannot move ^U^0^U. A folder with "
             "the same name already exists in that location.";
    return nullptr;
  case kConflictFatalErrorMoveToChild:
    if (copy)
      return "$$$/Kelvra/AlertText/FatalErrorCopyToChild=Cannot copy ^U^0^U. The item cannot be "
             "copied into itself.";
    if (move)
      return "$$$/Kelvra/AlertText/FatalErrorMoveToChild=Cannot move ^U^0^U. The item cannot be "
             "moved into itself.";
    return nullptr;
  case kConflictFatalErrorSourceFileNotAvailable:
    if (copy)
      return "$$$/Kelvra/AlertText/FatalErrorFileNotAvailabler=Cannot copy ^U^0^U. The item is "
             "no longer available.";
    if (move)
      return "$$$/Kelvra/AlertText/FatalErrorFileNotAvailable=Cannot move ^U^0^U. The item is "
             "no longer available.";
    // Unlike the cases above, a missing source has wording for every other purpose too.
    return "$$$/Kelvra/Core/FileDoesNotExist=The file ^U^0^U could not be found.";
  case kConflictFatalErrorStorageFull:
    return "$$$/Kelvra/AlertText/kConflictFatalErrorDiskFull=The operation cannot be completed "
           "because the disk is full. Some files may not have been processed.";
  case kConflictFatalErrorTargetAccessDenied:
    if (purpose == kPurposeSetXmp)
      return "$$$/Kelvra/Core/metadataWriteError=There was an error writing metadata to ^U^0^U ";
    return "$$$/Kelvra/AlertText/kConflictFatalErrorAccessDenied=The operation cannot be "
           "completed because you do not have sufficient permissions.";
  case kConflictFatalErrorUnknown:
    return "$$$/Kelvra/AlertText/kConflictFatalErrorUnknown=An error has occurred during the "
           "operation. Some files may not have been processed.";
  case kConflictDeleteFile:
    return "$$$/Kelvra/AlertText/DeleteSingleNode/Mac=Are you sure you want to move ^U^0^U to "
           "the Trash?";
  case kConflictDeleteMultipleFiles:
    return "$$$/Kelvra/AlertText/DeleteMultipleNode/Mac=Are you sure you want to move these ^0 "
           "items to the Trash?";
  case kConflictDeleteReadOnlyFile:
    return "$$$/Kelvra/AlertText/DeleteReadOnlyFile/Mac=Are you sure you want to delete the "
           "locked item ^U^0^U?";
  case kConflictNoXMPSupport:
    return "$$$/Kelvra/Core/FileDoesNotSupportXMP=The file ^U^0^U does not support XMP metadata.";
  default:
    return nullptr;
  }
}

} // namespace

Tarvo::CString Operator::GetConflictMessage() const {
  // One copy is taken, so the type and the custom text belong to the same conflict even if the
  // worker publishes another meanwhile.
  const OperatorConflictInfo info = GetConflictInfo();
  if (info.conflictType == kConflictInvalid || info.conflictType == kConflictCustomText)
    return info.customConflictMessage;
  const char* key = ConflictKey(info.conflictType, GetPurpose());
  if (key == nullptr)
    return Tarvo::CString();
  Tarvo::CString text(key);
  text.ConvertZString();
  return text;
}

// OperatorMessageData -------------------------------------------------------

boost::shared_ptr<OperatorMessageData> OperatorMessageData::Create(const OperatorRef& op,
                                                                   int32_t operationStatus,
                                                                   int32_t processingStatus) {
  return boost::shared_ptr<OperatorMessageData>(
      new OperatorMessageData(op, operationStatus, processingStatus));
}

void SendOperatorMessage(const OperatorRef& op) {
  if (!op)
    return;
  // Both statuses are read before the callback runs, so the message keeps the values at the time
  // of sending while the operator moves on.
  const int32_t processing = op->GetProcessingStatus();
  const int32_t operation = op->GetOperationStatus();
  if (CallbackRef callback = op->GetCallback())
    callback->Invoke(2, 0, OperatorMessageData::Create(op, operation, processing));
}

// WorkerOperator ------------------------------------------------------------

class WorkerOperator::WorkerThread final : public Tarvo::CThread {
public:
  ~WorkerThread() override = default;
  // The thread holds a strong reference for the whole run, so the operator outlives a client that
  // lets go of it early. It is stored before Start because Run reads it first thing.
  void StartWithOperator(const boost::shared_ptr<WorkerOperator>& op, unsigned long stackSize) {
    {
      std::lock_guard<std::mutex> lock(fMutex);
      fOperator = op;
    }
    Start(stackSize);
  }
  long Run() override {
    boost::shared_ptr<WorkerOperator> op;
    {
      std::lock_guard<std::mutex> lock(fMutex);
      op = fOperator;
    }
    if (op)
      op->RunWorker();
    // This has to come before the references go, because the operator owns this thread object and
    // no member may be touched once it is destroyed.
    CleanupThreadResources();
    op.reset();
    boost::shared_ptr<WorkerOperator> last;
    {
      std::lock_guard<std::mutex> lock(fMutex);
      // The reference is moved out under the lock but released after it; released inside, it could
      // destroy fMutex while it is held.
      last.swap(fOperator);
    }
    return 0; // `last` may destroy the operator, and this thread with it
  }

private:
  std::mutex fMutex;
  boost::shared_ptr<WorkerOperator> fOperator;
};

WorkerOperator::WorkerOperator(int32_t optionWord)
    : Operator(optionWord), fThread(std::make_unique<WorkerThread>()) {}

// Defined here, where WorkerThread is complete, because the unique_ptr needs the full type to
// delete it.
WorkerOperator::~WorkerOperator() = default;

// An answer of 0 means that nothing was kept for the type; a type outside 0 to kConflictCustomText
// gives the same and never indexes the array.
uint32_t WorkerOperator::AnswersForAll(int32_t type) const {
  if (type < 0 || type > kConflictCustomText)
    return 0;
  return fAnswersForAll[type].load();
}

void WorkerOperator::Launch(unsigned long stackSize) {
  // Turns the weak self reference into the strong one that the thread keeps; without a living
  // shared owner no thread is started.
  boost::shared_ptr<WorkerOperator> self = fSelf.lock();
  if (!self)
    return;
  fThread->StartWithOperator(self, stackSize);
}

void WorkerOperator::Start() {
  // A redo can come while the worker of the last run, which has already
  // sent its final message, is still on its way out; its thread would not
  // start again, and the run would never begin. From that worker's own
  // thread it cannot be waited for.
  if (fWorkerId.load() != std::this_thread::get_id())
    while (fThread->HasTask())
      std::this_thread::yield();
  // All of this precedes Launch because the new worker reads it at once. A stop flag left from the
  // last run, for one, would make this run end as cancelled.
  SetProcessingStatus(kProcessingInProgress);
  SetOperationStatus(kOperationIncomplete);
  fRestarting = false;
  fStop = false;
  Prepare();
  Launch(0x80000);
}

void WorkerOperator::Stop() {
  // The flag goes up before the signal: AskConflict tests it after each wake-up and would go back
  // to waiting if it were still clear.
  fStop = true;
  fEvent.Signal(); // a worker that waits for an answer ends its wait
}

bool WorkerOperator::Resume() {
  // During AskConflict's wait the status is normally kProcessingAwaitingResume, so a bare Resume
  // answers false there. Answer sets the in-progress status first, which lets its own call
  // through.
  if (GetProcessingStatus() != kProcessingInProgress)
    return false;
  fEvent.Signal();
  return true;
}

uint32_t WorkerOperator::AnswerBits(int32_t /*type*/, int32_t resolution) const {
  switch (resolution) {
  case kResolutionNoOverride:
    return kAnswerSkip;
  case kResolutionAbort:
    return kAnswerAbort;
  case kResolutionOverride:
    return kAnswerReplace;
  case kResolutionOverrideConditionally:
    return kAnswerConditional;
  default:
    return 0;
  }
}

void WorkerOperator::ResolveConflict(int32_t type, int32_t resolution, int32_t scope) {
  const uint32_t bits = AnswerBits(type, resolution);
  // Overriding one conflict for all ORs kAnswerReplace into the slot of its type, and the next
  // AskConflict of that type returns it without asking. An unknown resolution adds no bits, so
  // later conflicts are still put to the client.
  if (scope == kScopeApplyToAllConflicts && type >= 0 && type <= kConflictCustomText)
    fAnswersForAll[type].fetch_or(bits);
  if (resolution == kResolutionAbort)
    fStop = true;
  // An unknown resolution counts as a skip, so the waiting worker still gets a usable answer.
  Answer(bits == 0 ? kAnswerSkip : bits);
}

void WorkerOperator::Answer(uint32_t bits) {
  // The bits are stored before the flag, because the worker reads them as soon as it sees
  // fAnswered set. The signal in Resume comes last.
  fCurrentAnswer.store(bits);
  fAnswered.store(true);
  SetOperationStatus(kOperationIncomplete);
  SetProcessingStatus(kProcessingInProgress);
  Resume();
}

bool WorkerOperator::Restart() {
  if (GetProcessingStatus() != kProcessingCompleted || !CanRestart())
    return false;
  // The worker that sent the final message may still be on its way out;
  // from its own thread (a callback of that message) it cannot be waited
  // for.
  if (fWorkerId.load() == std::this_thread::get_id())
    return false;
  while (fThread->HasTask())
    std::this_thread::yield();
  // Unlike Start, a restart shows the run as not started until RunWorker sets it in progress.
  SetProcessingStatus(kProcessingNotStarted);
  SetOperationStatus(kOperationInvalid);
  fRestarting = true;
  fStop = false;
  Prepare();
  Launch(0);
  return true;
}

// If the shared owner is already gone, the lock gives null and no message is sent.
void WorkerOperator::Send() { SendOperatorMessage(fSelf.lock()); }

// Returns the answer bits for one conflict: those kept for its type if there are any, fallback
// when no callback could answer, kAnswerAbort when stopped while asking, else what the client
// chose. It blocks its caller, so it belongs on the worker thread.
uint32_t WorkerOperator::AskConflict(const OperatorConflictInfo& info, uint32_t fallback) {
  const uint32_t kept = AnswersForAll(info.conflictType);
  if (kept != 0)
    return kept;
  if (!GetCallback())
    return fallback;
  // Cleared before Send, because the callback may answer from within it and a later reset would
  // lose that answer.
  fCurrentAnswer = 0;
  fAnswered = false;
  SetConflictInfo(info);
  SetOperationStatus(kOperationInConflict);
  Send();
  // The event keeps an answer given before the wait; Stop wakes it too.
  if (!fAnswered.load() && !fStop.load())
    SetProcessingStatus(kProcessingAwaitingResume);
  // The loop tests the flags again after each wake-up, since a signal can be left over from an
  // earlier Resume.
  while (!fAnswered.load() && !fStop.load())
    fEvent.Wait(-1);
  // Set again even after an answer: one that arrives between the test above and the awaiting
  // status would otherwise leave the run shown as waiting.
  SetProcessingStatus(kProcessingInProgress);
  if (!fAnswered.load()) { // stopped while asking
    SetOperationStatus(kOperationIncomplete);
    return kAnswerAbort;
  }
  return fCurrentAnswer.load();
}

// Does not wait for the client or end the run. The error status lasts to the end unless the body
// changes it, the run is stopped or an exception replaces it.
void WorkerOperator::ReportError(const OperatorConflictInfo& info) {
  SetConflictInfo(info);
  SetOperationStatus(kOperationInError);
  Send();
}

void WorkerOperator::ReportError(int32_t type, const Tarvo::CString& path) {
  OperatorConflictInfo info;
  info.conflictType = type;
  info.originalPath = path;
  ReportError(info);
}

void WorkerOperator::RunWorker() {
  // Lets Start and Restart recognise a call from this very thread, which would otherwise wait for
  // itself.
  fWorkerId = std::this_thread::get_id();
  SetProcessingStatus(kProcessingInProgress);
  // Cleared for each run; when it is set by the end, the operation status is left as it stands
  // instead of becoming a success.
  fKeepStatus = false;
  bool broke = false;
  try {
    Work();
  } catch (...) {
    // The outcome is chosen in order: an exception gives an error, then a stop gives cancelled,
    // then a reported error or kept status stays, and anything else is a success. A body that
    // reports an error and is then stopped ends as cancelled.
    broke = true;
  }
  if (broke) {
    // Whatever the body did before, its end is an error, and the client
    // that polls or listens still hears that the run is over.
    OperatorConflictInfo info;
    info.conflictType = kConflictFatalErrorUnknown;
    try {
      // Copying the conflict may itself throw; swallowing that keeps the final status and message
      // coming.
      SetConflictInfo(info);
    } catch (...) {
    }
    SetOperationStatus(kOperationInError);
  } else if (fStop.load()) {
    SetOperationStatus(kOperationCancelled);
  } else if (!fKeepStatus.load() && GetOperationStatus() != kOperationInError) {
    SetOperationStatus(kOperationSucceeded);
  }
  // Set after the operation status, so a client that polls for completion finds the outcome
  // already settled.
  SetProcessingStatus(kProcessingCompleted);
  try {
    // A callback that throws neither ends the thread's function early nor keeps AfterRun from
    // being called.
    Send();
  } catch (...) {
  }
  try {
    AfterRun();
  } catch (...) {
  }
}

} // namespace KelvraCore
