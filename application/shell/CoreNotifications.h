//===- application/shell/CoreNotifications.h - Core notices on the main thread ===//
//
// The core runs on worker threads and reports to the user interface
// through plain callbacks; these bring each report to the main thread as a
// message.
//
//   OnCoreAppNotification   the core's one application-wide callback: the
//                           notice becomes a CoreAppMessage posted to the
//                           application object, at priority 127 for the
//                           urgent kinds 11 to 13 (ahead of waiting system
//                           events), at -50 for the rest (after them).
//                           Without an application object it is dropped.
//   OnCoreNodeNotification  the callback of panes and windows that
//                           subscribe to node changes (MakeCallback with a
//                           NodeSubscriber as its data): a KelvraNodeMessage
//                           for the subscriber's messenger, delivered at
//                           once when kind 2 is reported on the main
//                           thread, else posted at priority 0.
//   main-thread requests    a worker that needs the media library probed
//                           (kind 12) or the support library started (kind
//                           13) marks the request pending before it posts;
//                           main-thread code that waits for a worker passes
//                           PumpMainThreadRequests to WaitAWhile, so the
//                           request is served during the wait and the later
//                           message finds nothing left to do. The marks
//                           are atomic: set by any thread, taken by the
//                           main thread with one exchange.
//
// HandleCoreAppMessage is the application's handling of a CoreAppMessage
// (main thread), kind by kind:
//   1 an alert with the notice's text; 2 the same, then the custom cache
//   location is forgotten; 3 a disk-full alert, none within 30 s of the
//   last one's dismissal; 4 warnings queued and shown one after another,
//   which the user may silence for the run; 5 export failures queued the
//   same way, silenced for good by "DNSAExportCacheError"; 7 the
//   low-memory alert, once per run; 8 the current browser window's status
//   text; 9 the controller's waiting main-thread render; 11 a node
//   refreshed in the Preview panels; 12, 13 the pending requests. Alerts
//   need a text and obey the dialog display mode. Kinds 1 to 5 answer
//   handled.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_CORENOTIFICATIONS_H
#define APPLICATION_SHELL_CORENOTIFICATIONS_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "application/shell/KelvraNodeMessage.h"
#include "core/nodes/Callback.h"
#include "framework/runtime/CMessage.h"
#include "framework/text/CString.h"

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace KelvraUI {

class ApplicationServices;

/// Notice kinds of the application-wide callback.
enum CoreNoticeKind : int32_t {
  kNoticeAlert = 1,
  kNoticeCustomCacheFailed = 2,
  kNoticeDiskFull = 3,
  kNoticeQueuedWarning = 4,
  kNoticeExportFailed = 5,
  kNoticeLowMemory = 7,
  kNoticeStatusText = 8,
  kNoticeMainThreadRender = 9,
  kNoticeRefreshPreview = 11,
  kNoticeProbeMediaLibrary = 12,
  kNoticeStartSupportLibrary = 13,
};

/// An application-wide notice.
class CoreAppMessage : public Tarvo::CMessage {
public:
  CoreAppMessage(int32_t kind, const KelvraCore::NoticeRef& data) : fKind(kind), fData(data) {}
  CoreAppMessage(const CoreAppMessage&) = default;
  Tarvo::CMessage* Clone() const override { return new CoreAppMessage(*this); }
  int32_t Kind() const { return fKind; }
  const KelvraCore::NoticeRef& Data() const { return fData; }

private:
  int32_t fKind;
  KelvraCore::NoticeRef fData;
};

/// A core report with its value and callback.
class CoreMessage : public Tarvo::CMessage {
public:
  CoreMessage(int32_t kind, int32_t value, const KelvraCore::CallbackRef& callback,
              const KelvraCore::NoticeRef& data)
      : fKind(kind), fValue(value), fCallback(callback), fData(data) {}
  CoreMessage(const CoreMessage&) = default;
  Tarvo::CMessage* Clone() const override { return new CoreMessage(*this); }
  int32_t Kind() const { return fKind; }
  int32_t Value() const { return fValue; }
  const KelvraCore::CallbackRef& Callback() const { return fCallback; }
  const KelvraCore::NoticeRef& Data() const { return fData; }

private:
  int32_t fKind;
  int32_t fValue;
  KelvraCore::CallbackRef fCallback;
  KelvraCore::NoticeRef fData;
};

/// A core report about one node.
class CoreNodeEventMessage : public CoreMessage {
public:
  CoreNodeEventMessage(int32_t kind, int32_t value, const boost::shared_ptr<KelvraCore::KelvraNode>& node)
      : CoreMessage(kind, value, KelvraCore::CallbackRef(), KelvraCore::NoticeRef()), fNode(node) {}
  CoreNodeEventMessage(const CoreNodeEventMessage&) = default;
  Tarvo::CMessage* Clone() const override { return new CoreNodeEventMessage(*this); }
  const boost::shared_ptr<KelvraCore::KelvraNode>& Node() const { return fNode; }

private:
  boost::shared_ptr<KelvraCore::KelvraNode> fNode;
};

/// The user data of a node callback: the messenger that receives.
struct NodeSubscriber {
  Tarvo::CMessenger* messenger = nullptr;
};

// Callbacks (any thread) ----------------------------------------------------------------------

void OnCoreAppNotification(int32_t kind, const KelvraCore::NoticeRef& data);
/// subscriber holds a NodeSubscriber.
void OnCoreNodeNotification(int32_t kind, int32_t value, const KelvraCore::NoticeRef& data,
                            const KelvraCore::UserDataRef& subscriber);

// Main-thread requests -----------------------------------------------------------------------

/// Marks kind 13 or 12 pending; other kinds change nothing. Any thread.
void NoteMainThreadRequest(int32_t kind);
/// Serves the pending requests: null both, else only the one of *kind.
/// Main thread.
void RunMainThreadRequests(const int32_t* kind);
/// RunMainThreadRequests(null) on the main thread; nothing elsewhere.
void PumpMainThreadRequests();
/// The same with the node callback's form (arguments not used).
void PumpMainThreadRequestsFromCore(int32_t, int32_t, const KelvraCore::NoticeRef&,
                                    const KelvraCore::UserDataRef&);

// The application's handling ----------------------------------------------------------------

/// Main thread; true for kinds 1 to 5. The status text and the preview
/// refresh go to the services' browser and Preview panels.
bool HandleCoreAppMessage(const CoreAppMessage& message, const ApplicationServices& services);

/// Forgets this run's disk-full time and low-memory alert, and empties the
/// warning queues (tests).
void ResetCoreNoticeState();

} // namespace KelvraUI

#endif
