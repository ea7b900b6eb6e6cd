//===- core/cache/BuildCacheOperator.cpp - Building a folder's cache -===//

#include "core/cache/BuildCacheOperator.h"

#include "core/extensions/CorePreferences.h"
#include "core/cache/CacheRelay.h"
#include "core/cache/KelvraNode.h"
#include "core/services/CacheJobAccess.h"

namespace KelvraCore {

using Tarvo::CMutexLocker;
using Tarvo::CString;

namespace {
// Holds no functions until SetBuildCacheCalls copies a table in. It is read and written without a
// lock, so the layer above has to install its table before builds start.
BuildCacheCalls gCalls;
constexpr int32_t kBuilderPriority = 2;
} // namespace

const BuildCacheCalls& GetBuildCacheCalls() { return gCalls; }
void SetBuildCacheCalls(const BuildCacheCalls& calls) { gCalls = calls; }

boost::shared_ptr<BuildCacheOperator>
BuildCacheOperator::Create(const boost::shared_ptr<KelvraNode>& folder, bool exportCache,
                           bool fullsize, int32_t quality, const CallbackRef& callback,
                           int32_t base, bool suppressUi, const CString& message) {
  // The constructor is private, so each operator comes from here owned by a shared pointer. Start
  // and Stop depend on that when they take a shared pointer to the operator itself.
  return boost::shared_ptr<BuildCacheOperator>(new BuildCacheOperator(
      folder, exportCache, fullsize, quality, callback, base, suppressUi, message));
}

BuildCacheOperator::BuildCacheOperator(const boost::shared_ptr<KelvraNode>& folder,
                                       bool exportCache, bool fullsize, int32_t quality,
                                       const CallbackRef& callback, int32_t base, bool suppressUi,
                                       const CString& message)
    : Operator(base), fFolder(folder), fExport(exportCache), fQuality(quality),
      fFullsize(fullsize) {
  SetCallback(callback);
  SetUISuppressed(suppressUi);
  SetProgressMessage(message);
  SetProcessedNodeCount(0);
  SetTotalNodeCount(0);
  // A null folder counts as not file-system, so its operator is modal and Start queues nothing for
  // it.
  const bool fileSystem = folder && folder->GetExtensionName() == CString("fileSystem");
  SetType(fileSystem ? kBuildCacheProgress : kBuildCacheModal);
}

BuildCacheOperator::~BuildCacheOperator() = default;

ManagedJobRef BuildCacheOperator::GetBuilder() const {
  CMutexLocker hold(fLock);
  return fBuilder;
}

// Empties the field under the lock but hands the reference out, so the last release of a builder
// happens in the caller, after the lock is let go.
ManagedJobRef BuildCacheOperator::TakeBuilder() {
  CMutexLocker hold(fLock);
  ManagedJobRef builder = fBuilder;
  fBuilder = ManagedJobRef();
  return builder;
}

void BuildCacheOperator::Start() {
  CacheRelay& relay = GetCacheRelay();
  relay.CheckCacheVolumeSpace();
  // On a full volume nothing is queued and the callback is not invoked; the caller reads the
  // outcome from the statuses once Start returns.
  if (relay.IsCacheVolumeFull()) {
    SetOperationStatus(kOperationCancelled);
    SetProcessingStatus(kProcessingCompleted);
    return;
  }
  SetOperationStatus(kOperationIncomplete);
  SetProcessingStatus(kProcessingInProgress);
  SetNodeCacheThreshold(1);
  if (GetType() != kBuildCacheProgress)
    return;

  boost::shared_ptr<BuildCacheOperator> self(weak_from_this()); // throws when expired
  // Without an installed maker the build fails at once, and the callback hears of it before Start
  // returns.
  if (!gCalls.makeBuilder) {
    ReportFailure(0);
    return;
  }
  ManagedJobRef builder =
      gCalls.makeBuilder(fFolder, self, fExport, fFullsize, fQuality, kBuilderPriority);
  {
    // Stored before the builder is queued, because a queued builder may report from the controller
    // thread at any moment and TakeBuilder must find it then.
    CMutexLocker hold(fLock);
    fBuilder = builder;
  }
  QueueCacheBuilder(builder, false);

  CString text("$$$/Kelvra/Core/Cache/BuildCachePending=Build cache for ^U^1^U pending...");
  text.ConvertZString();
  text.ReplaceHatParam(1, fFolder ? fFolder->GetName() : CString());
  ReportProgress(text, 0, false);
}

void BuildCacheOperator::Stop() {
  SetOperationStatus(kOperationCancelled);
  ResetNodeCacheThreshold();
  if (GetType() != kBuildCacheProgress)
    return;
  // Taking the builder first makes a second Stop, or a Stop after the end, find nothing to cancel.
  if (ManagedJobRef builder = TakeBuilder(); builder.get()) {
    builder->Cancel();
    RemoveCacheBuilder(builder);
  }
  // Unlike the reports, which send no notice, this call carries the operator and its two statuses.
  if (const CallbackRef& callback = GetCallback()) {
    boost::shared_ptr<BuildCacheOperator> self(weak_from_this());
    callback->Invoke(
        2, 0,
        NoticeRef(new OperatorMessageData(self, GetOperationStatus(), GetProcessingStatus())));
  }
}

void BuildCacheOperator::ReportProgress(const CString& text, uint32_t count, bool finished) {
  SetProgressMessage(text);
  SetProcessedNodeCount(count);
  // The final statuses are set before the callback runs, so a listener that reads them sees the
  // finished state.
  if (finished) {
    SetOperationStatus(kOperationSucceeded);
    SetProcessingStatus(kProcessingCompleted);
    TakeBuilder();
  }
  if (const CallbackRef& callback = GetCallback())
    callback->Invoke(2, 0, NoticeRef());
}

void BuildCacheOperator::ReportFailure(uint32_t count) {
  SetProgressMessage(CString());
  SetProcessedNodeCount(count);
  SetOperationStatus(kOperationFailed);
  SetProcessingStatus(kProcessingCompleted);
  // The result is dropped on purpose: the call only releases the operator's hold on the builder.
  TakeBuilder();
  if (const CallbackRef& callback = GetCallback())
    callback->Invoke(2, 0, NoticeRef());
}

} // namespace KelvraCore
