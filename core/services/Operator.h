//===- core/services/Operator.h - Operator base and messages --------------===//
//
// An asynchronous file or metadata operation. A client gets an operator
// from its maker (not started), may give it a callback, calls Start and
// then hears of progress, conflicts, errors and the end through
// OperatorMessageData notices that the operator's thread hands to the
// callback (kind 2, value 0), or polls the getters. It answers a conflict
// with ResolveConflict, stops the operation with Stop and runs a finished
// one backwards with Restart where the subclass defines a reverse run.
//
// The status, count and flag fields are words that one side writes and the
// other reads (atomics here); the texts and the conflict record are
// guarded by a small lock.
//
// WorkerOperator adds the common way of working on a thread of its own:
// the stop flag, the two words of conflict answers, the auto-reset event
// the worker waits on, asking conflicts and reporting errors, and the end
// of the run on every path (an exception that escapes the body ends the run
// in error with a final message).
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_OPERATOR_H
#define CORE_SERVICES_OPERATOR_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "core/nodes/Callback.h"
#include "core/nodes/InfosetValue.h"
#include "core/nodes/MessageData.h"
#include "core/services/SignalEvent.h"
#include "framework/runtime/CThread.h"
#include "framework/text/CString.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraCore {

class KelvraNode;

enum OperationStatus : int32_t {
  kOperationInvalid = 0,
  kOperationIncomplete = 1,
  kOperationInCancellation = 2,
  kOperationInConflict = 3,
  kOperationInError = 4,
  kOperationSucceeded = 5,
  kOperationCancelled = 6,
  kOperationFailed = 7,
};

enum ProcessingStatus : int32_t {
  kProcessingInvalid = 0,
  kProcessingNotStarted = 1,
  kProcessingInProgress = 2,
  kProcessingAwaitingResume = 3,
  kProcessingCompleted = 4,
};

enum OperatorType : int32_t {
  kOperatorTypeInvalid = 0,
  kOperatorTypeModal = 1,
  kOperatorTypeProgress = 2,
  kOperatorTypeBackground = 3,
  kOperatorTypeProgressBackground = 4,
};

enum OperatorPurpose : int32_t {
  kPurposeInvalid = 0,
  kPurposeCopy = 1,
  kPurposeMove = 2,
  kPurposeSetXmp = 3,
  kPurposeOther = 4,
};

enum ConflictType : int32_t {
  kConflictInvalid = 0,
  kConflictNone = 1,
  kConflictMoveReadOnlyFile = 2,
  kConflictTargetFolderExists = 3,
  kConflictReadOnlyFileExists = 4,
  kConflictFileExists = 5,
  kConflictFatalErrorSameFile = 6,
  kConflictFatalErrorSameFolder = 7,
  kConflictFatalErrorMoveToChild = 8,
  kConflictFatalErrorSourceFileNotAvailable = 9,
  kConflictFatalErrorStorageFull = 10,
  kConflictFatalErrorSourceAccessDenied = 11,
  kConflictFatalErrorTargetAccessDenied = 12,
  kConflictFatalErrorUnknown = 13,
  kConflictDeleteFile = 14,
  kConflictDeleteMultipleFiles = 15,
  kConflictDeleteReadOnlyFile = 16,
  kConflictNoXMPSupport = 17,
  kConflictFileIsBusy = 18,
  kConflictUndoDelete = 19,
  kConflictMessageCustom = 20,
  kConflictUnused21 = 21,
  kConflictCustomText = 22,
};

enum ConflictResolution : int32_t {
  kResolutionInvalid = 0,
  kResolutionNoOverride = 1,
  kResolutionAbort = 2,
  kResolutionOverride = 3,
  kResolutionOverrideConditionally = 4,
};

enum ConflictScope : int32_t {
  kScopeInvalid = 0,
  kScopeApplyForOneConflictOnly = 1,
  kScopeApplyToAllConflicts = 2,
};

/// The conflict record; all zero with empty texts when empty.
struct OperatorConflictInfo {
  int32_t conflictType = kConflictInvalid;
  Tarvo::CString customConflictMessage;
  Tarvo::CString originalPath;
  Tarvo::CString currentPath;
  XMP_DateTime originalModDate{};
  XMP_DateTime currentModDate{};
  int64_t originalFileSize = 0;
  int64_t currentFileSize = 0;
};

/// The file-system result code as a conflict type: -34 and -33 (and a
/// quota, -1425) the disk is full, -5000 and the access errors -54, -45 and
/// -44 access denied, anything else unknown.
int32_t ConflictTypeForResult(int32_t result);

class Operator {
public:
  explicit Operator(int32_t optionWord = 0) : fOptionWord(optionWord) {}
  Operator(const Operator&) = delete;
  Operator& operator=(const Operator&) = delete;
  virtual ~Operator() = default;

  virtual int32_t GetOperationStatus() const { return fOperationStatus.load(); }
  virtual double GetPercentageComplete() const;
  virtual int32_t GetProcessingStatus() const { return fProcessingStatus.load(); }
  virtual Tarvo::CString GetProgressMessage() const;
  virtual Tarvo::CString GetProgressDetail() const;
  virtual uint64_t GetTotalBytesTransferred() const { return fBytes.load(); }
  virtual OperatorConflictInfo GetConflictInfo() const;
  /// The localised alert text of the current conflict, its ^0 and ^1 left
  /// in place.
  virtual Tarvo::CString GetConflictMessage() const;
  virtual bool IsUISuppressed() const { return fUISuppressed.load(); }
  virtual uint32_t GetTotalNodeCount() const { return fTotal.load(); }
  virtual uint32_t GetProcessedNodeCount() const { return fProcessed.load(); }
  virtual int32_t GetType() const { return fType.load(); }
  virtual CallbackRef GetCallback() const;
  virtual int32_t GetPurpose() const { return fPurpose; }

  virtual void SetOperationStatus(int32_t status) { fOperationStatus.store(status); }
  virtual void SetPercentageComplete(double value) { fPercentage.store(value); }
  virtual void SetProcessingStatus(int32_t status) { fProcessingStatus.store(status); }
  virtual void SetProgressMessage(const Tarvo::CString& text);
  virtual void SetProgressDetail(const Tarvo::CString& text);
  virtual void SetTotalBytesTransferred(uint64_t bytes) { fBytes.store(bytes); }
  virtual void SetConflictInfo(const OperatorConflictInfo& info);
  virtual void SetTotalNodeCount(uint32_t count) { fTotal.store(count); }
  virtual void SetProcessedNodeCount(uint32_t count) { fProcessed.store(count); }
  virtual void SetCallback(const CallbackRef& callback);
  virtual void SetType(int32_t type) { fType.store(type); }
  virtual void SetUISuppressed(bool suppressed) { fUISuppressed.store(suppressed); }

  virtual void Start() {}
  virtual void Stop() {}
  virtual bool Resume() { return false; }
  virtual void ResolveConflict(int32_t /*type*/, int32_t /*resolution*/, int32_t /*scope*/) {}
  virtual bool Restart() { return false; }

  int32_t GetOptionWord() const { return fOptionWord; }
  const std::vector<Tarvo::CString>& GetNames() const { return fNames; }
  const NodeList& GetNodes() const { return fNodes; }
  const boost::shared_ptr<KelvraNode>& GetTargetNode() const { return fTargetNode; }
  bool IsRestarting() const { return fRestarting.load(); }

protected:
  /// For makers and subclasses, before Start.
  std::vector<Tarvo::CString> fNames;
  NodeList fNodes;
  boost::shared_ptr<KelvraNode> fTargetNode;
  int32_t fOptionWord;
  std::atomic<bool> fRestarting{false};
  int32_t fPurpose = kPurposeInvalid;

private:
  std::atomic<int32_t> fOperationStatus{kOperationIncomplete};
  std::atomic<double> fPercentage{0.0};
  std::atomic<int32_t> fProcessingStatus{kProcessingNotStarted};
  std::atomic<uint64_t> fBytes{0};
  std::atomic<bool> fUISuppressed{false};
  std::atomic<uint32_t> fTotal{0};
  std::atomic<uint32_t> fProcessed{0};
  std::atomic<int32_t> fType{kOperatorTypeInvalid};
  mutable std::mutex fLock; // guards the texts, the record and the callback
  Tarvo::CString fMessage;
  Tarvo::CString fDetail;
  OperatorConflictInfo fConflict;
  CallbackRef fCallback;
};

using OperatorRef = boost::shared_ptr<Operator>;

/// The notice of an operator's progress, conflict, error or end.
class OperatorMessageData : public MessageData {
public:
  static boost::shared_ptr<OperatorMessageData> Create(const OperatorRef& op,
                                                       int32_t operationStatus,
                                                       int32_t processingStatus);

  OperatorMessageData(const OperatorRef& op, int32_t operationStatus, int32_t processingStatus)
      : MessageData(Tarvo::CString(), boost::shared_ptr<void>()), fOperator(op),
        fOperationStatus(operationStatus), fProcessingStatus(processingStatus) {}

  OperatorRef GetOperator() const { return fOperator; }
  int32_t GetOperationStatus() const { return fOperationStatus; }
  int32_t GetProcessingStatus() const { return fProcessingStatus; }

private:
  OperatorRef fOperator;
  int32_t fOperationStatus;
  int32_t fProcessingStatus;
};

/// Sends op's current statuses to its callback (nothing without one).
void SendOperatorMessage(const OperatorRef& op);

/// An operator whose work runs on a thread of its own. The maker makes it
/// inside a shared pointer and calls BindSelf.
class WorkerOperator : public Operator {
public:
  /// Answer bits; a subclass may use further bits of its own.
  enum : uint32_t {
    kAnswerSkip = 1u << 0,
    kAnswerAbort = 1u << 1,
    kAnswerReplace = 1u << 2,
    kAnswerConditional = 1u << 3,
  };

  explicit WorkerOperator(int32_t optionWord = 0);
  ~WorkerOperator() override;

  /// Processing in progress, operation incomplete, the restarting flag
  /// cleared; Prepare, then the worker on a 512 KB stack.
  void Start() override;
  /// Sets the stop flag and wakes a worker that waits for an answer.
  void Stop() override;
  bool Resume() override;
  void ResolveConflict(int32_t type, int32_t resolution, int32_t scope) override;
  /// Only when completed (and not from the worker's own thread): not
  /// started, invalid, restarting, and the worker again on the default
  /// stack.
  bool Restart() override;

  bool IsStopped() const { return fStop.load(); }
  /// The answer kept for the rest of the run for conflicts of that type.
  uint32_t AnswersForAll(int32_t type) const;
  void BindSelf(const boost::shared_ptr<WorkerOperator>& self) { fSelf = self; }
  boost::shared_ptr<Operator> Self() const { return fSelf.lock(); }

protected:
  /// The work (forwards, or backwards when IsRestarting()).
  virtual void Work() = 0;
  /// On the client's thread before the worker runs (Start and Restart).
  virtual void Prepare() {}
  /// Whether Restart has a reverse run to make.
  virtual bool CanRestart() const { return false; }
  /// The answer bits for a resolution; the defaults map noOverride to
  /// skip, abort to abort, override to replace, overrideConditionally to
  /// conditional.
  virtual uint32_t AnswerBits(int32_t type, int32_t resolution) const;

  /// Sends the current statuses.
  void Send();
  /// Asks a conflict and answers the current answer bits once the client
  /// has answered; without a callback answers fallback at once. An answer
  /// kept for all conflicts of its kind is taken without asking.
  uint32_t AskConflict(const OperatorConflictInfo& info, uint32_t fallback);
  /// Reports an error: in error, the record, a message; no wait.
  void ReportError(const OperatorConflictInfo& info);
  void ReportError(int32_t type, const Tarvo::CString& path);
  /// For a subclass's own ResolveConflict: hands the asking worker its
  /// answer bits (0 is an answer too), operation incomplete, processing in
  /// progress, and wakes the worker.
  void Answer(uint32_t bits);
  /// After the final message of every run, on the worker's thread.
  virtual void AfterRun() {}
  /// The body has given the run its final operation status (a declined
  /// confirmation ends incomplete): the end of the run keeps it, unless the
  /// run was stopped or broke off.
  void KeepOperationStatus() { fKeepStatus.store(true); }
  /// A stop asked before the body began counts for nothing.
  void ClearStop() { fStop.store(false); }

private:
  class WorkerThread;
  friend class WorkerThread;
  void RunWorker();
  void Launch(unsigned long stackSize);

  boost::weak_ptr<WorkerOperator> fSelf;
  std::unique_ptr<WorkerThread> fThread;
  SignalEvent fEvent;
  std::atomic<bool> fStop{false};
  std::atomic<std::thread::id> fWorkerId{};
  std::atomic<uint32_t> fCurrentAnswer{0};
  std::atomic<bool> fAnswered{false};
  std::atomic<bool> fKeepStatus{false};
  std::atomic<uint32_t> fAnswersForAll[kConflictCustomText + 1] = {};
};

} // namespace KelvraCore

#endif
