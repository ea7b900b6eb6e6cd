//===- core/services/foldercache/OperatorStandIn.h - Operator base ---------===//
//
// STAND-IN until the operator base of the file and metadata operators
// lands: the least of KelvraCore::Operator and OperatorMessageData that
// the cache-optimising operator uses. An operator reports progress to its
// callback with message kind 2 and an OperatorMessageData that names it
// and carries its operation status (0 running, 1 not started, 5
// succeeded, 6 cancelled, 7 failed) and processing status (1 not started,
// 2 in progress, 4 completed).
//
// The status, count and text fields are written by the operator's thread
// and read by the user interface: the numbers are atomics, the texts are
// guarded by a small lock. The class takes the name the extension layer
// already declares (core/extensions/ExtensionTypes.h); the real base
// replaces this file.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_FOLDERCACHE_OPERATORSTANDIN_H
#define CORE_SERVICES_FOLDERCACHE_OPERATORSTANDIN_H

#include <atomic>
#include <cstdint>
#include <mutex>

#include <boost/shared_ptr.hpp>

#include "core/nodes/Callback.h"
#include "core/nodes/MessageData.h"
#include "framework/text/CString.h"

namespace KelvraCore {

enum OperationStatus : int32_t {
  kOperationRunning = 0,
  kOperationNotStarted = 1,
  kOperationSucceeded = 5,
  kOperationCancelled = 6,
  kOperationFailed = 7,
};

enum ProcessingStatus : int32_t {
  kProcessingNotStarted = 1,
  kProcessingInProgress = 2,
  kProcessingCompleted = 4,
};

class Operator {
public:
  explicit Operator(int32_t baseValue) : fBaseValue(baseValue) {}
  Operator(const Operator&) = delete;
  Operator& operator=(const Operator&) = delete;

  // In slot order
  /// processed / total.
  virtual double GetPercentageComplete() const;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual int32_t Resume() = 0;
  virtual int32_t Restart() = 0;
  virtual ~Operator() = default;

  void SetCallback(const CallbackRef& callback) { fCallback = callback; }
  const CallbackRef& GetCallback() const { return fCallback; }
  int32_t GetBaseValue() const { return fBaseValue; }
  bool IsUISuppressed() const { return fUISuppressed; }
  void SetUISuppressed(bool suppressed) { fUISuppressed = suppressed; }
  int32_t GetType() const { return fType; }
  void SetType(int32_t type) { fType = type; }

  int32_t GetOperationStatus() const { return fOperationStatus.load(); }
  void SetOperationStatus(int32_t status) { fOperationStatus.store(status); }
  int32_t GetProcessingStatus() const { return fProcessingStatus.load(); }
  void SetProcessingStatus(int32_t status) { fProcessingStatus.store(status); }
  uint32_t GetProcessedNodeCount() const { return fProcessed.load(); }
  void SetProcessedNodeCount(uint32_t count) { fProcessed.store(count); }
  uint32_t GetTotalNodeCount() const { return fTotal.load(); }
  void SetTotalNodeCount(uint32_t count) { fTotal.store(count); }

  Tarvo::CString GetProgressMessage() const;
  void SetProgressMessage(const Tarvo::CString& text);
  Tarvo::CString GetProgressDetail() const;
  void SetProgressDetail(const Tarvo::CString& text);

private:
  CallbackRef fCallback;
  int32_t fBaseValue;
  bool fUISuppressed = false;
  int32_t fType = 0;
  std::atomic<int32_t> fOperationStatus{kOperationNotStarted};
  std::atomic<int32_t> fProcessingStatus{kProcessingNotStarted};
  std::atomic<uint32_t> fProcessed{0};
  std::atomic<uint32_t> fTotal{0};
  mutable std::mutex fTextMutex;
  Tarvo::CString fMessage;
  Tarvo::CString fDetail;
};

using OperatorRef = boost::shared_ptr<Operator>;

/// The notice of an operator's progress.
class OperatorMessageData : public MessageData {
public:
  OperatorMessageData(const OperatorRef& op, int32_t operationStatus, int32_t processingStatus)
      : MessageData(Tarvo::CString(), boost::shared_ptr<void>()), fOperator(op),
        fOperationStatus(operationStatus), fProcessingStatus(processingStatus) {}

  const OperatorRef& GetOperator() const { return fOperator; }
  int32_t GetOperationStatus() const { return fOperationStatus; }
  int32_t GetProcessingStatus() const { return fProcessingStatus; }

private:
  OperatorRef fOperator;
  int32_t fOperationStatus;
  int32_t fProcessingStatus;
};

} // namespace KelvraCore

#endif
