//===- application/webpanels/AppHandler.h - One remote client's handler ---===//
//
// An AppHandler serves one client of the remote panel, known by its
// connection name: it takes the client's messages in (sequence check,
// parsing into one request, the few requests answered at once), queues
// the rest for its worker, a RequestProcessingThread that executes them
// one at a time in arrival order, and keeps the listings that still
// follow their containers' changes. On the main thread it re-requests
// infosets that the listings' change callbacks report invalid.
//
// Bounds: at most 1,000 queued requests, 10,000 node URIs per request,
// URIs of 8 KiB and a "limit" of 100,000; a request over any of them is
// dropped whole, and the client's other requests go on.
//
// Threads: the intake runs on the link's thread, the executors on the
// worker, HandleOther on the main thread. mutex guards queue and
// openRequests and is never held while a request executes. Pause and
// Stop may be called from any thread; Pause waits on a condition until the
// request being executed has finished.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_WEBPANELS_APPHANDLER_H
#define APPLICATION_WEBPANELS_APPHANDLER_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>

#include "application/webpanels/AppRequest.h"
#include "core/services/SignalEvent.h"
#include "framework/runtime/CMessenger.h"
#include "framework/runtime/CThread.h"

namespace KelvraUI {

class AppHandler;

/// One message of the link as the intake sees it.
struct RemotePanelMessage {
  Tarvo::CString sender;
  int32_t number = 0;
  bool mkStart = false;    // the header flag "MKStart"
  bool relaunchKV = false; // the header flag "RelaunchKV"
  std::string body;
  /// Whether the header of that name is present.
  bool HasHeader(const char* name) const;
};

inline constexpr size_t kMaxQueuedRequests = 1000;
inline constexpr size_t kMaxRequestNodes = 10000;
inline constexpr size_t kMaxRequestUriBytes = 8192;
inline constexpr uint32_t kMaxRequestLimit = 100000;

class RequestProcessingThread : public Tarvo::CThread {
public:
  explicit RequestProcessingThread(AppHandler* handler) : fHandler(handler) {}
  ~RequestProcessingThread() override;

  long Run() override;
  // In slot order
  virtual void OnThreadStart() {}
  /// The core's per-thread clean-up.
  virtual void OnThreadEnd();
  virtual bool IsRunningNow() const { return IsRunning(); }
  virtual bool IsBusy() const { return fBusy.load(); }

  /// The next request; empty when stopping.
  AppRequestRef WaitForRequest();
  /// Returns once the request being executed, if any, has finished; no
  /// new one starts until Resume.
  void Pause();
  void Resume();
  /// The request being executed runs to its end, then the loop ends.
  void Stop();
  /// Blocks until the body has returned.
  void WaitUntilEnded();
  void Wake() { fWakeEvent.Signal(); }
  bool IsPaused() const;

private:
  AppHandler* fHandler;
  std::atomic<bool> fBusy{false};
  bool fPaused = false;
  std::atomic<bool> fStopping{false};
  bool fEnded = false;
  mutable std::mutex fMutex; // guards fPaused, fEnded
  std::condition_variable fIdle;
  KelvraCore::SignalEvent fWakeEvent;
};

class AppHandler : public Tarvo::CMessenger {
public:
  /// Starts the worker with a 512 KB stack.
  explicit AppHandler(const Tarvo::CString& clientName);
  /// The worker must have ended (Stop, then WaitForWorker).
  ~AppHandler() override;

  // Intake
  void ProcessRequestMessage(const std::string& text, int32_t sequence,
                             const RemotePanelMessage& message);
  void ParseRequest(const std::string& text);
  void OnRequestElement(const char* name, const char** attributes);

  // Queue
  /// Appends under the mutex and records a non-zero id; false when the
  /// queue is full (the request is dropped).
  bool AppendRequest(const AppRequestRef& request);
  AppRequestRef PopRequest();
  size_t QueuedCount();

  // Execution (the worker)
  void ExecuteRequest(const AppRequestRef& request);

  // Replies and listings
  void SendPreferences();
  /// Marks every open listing cancelled and withdraws it; then empties the
  /// map.
  void CancelOpenRequests(bool withMedia);
  /// The open listing of that id, or empty.
  AppRequestRef FindOpenRequest(uint64_t id, bool remove);
  /// Enters a listing unless it is cancelled; an id present keeps its
  /// entry.
  void EnterOpenRequest(const AppRequestRef& request);
  size_t OpenRequestCount();

  /// Cache notifications posted by the listings: re-requests on the main
  /// thread. Always true.
  bool HandleOther(const Tarvo::CMessage& message) override;

  RequestProcessingThread& Worker() { return *fWorker; }
  /// Stops the worker and waits for it to end.
  void StopWorker();

  // Fields
  AppRequestRef currentRequest;
  Tarvo::CString clientName;
  uint64_t lastRequestId = 0;
  bool useExistingWindow = false;
  std::atomic<bool> closing{false};
  Tarvo::CString hostId;
  int32_t nextSequence = 2;

private:
  /// Whether the request in the making went over a bound.
  bool fRefused = false;
  Tarvo::CMutex fMutex;
  std::list<AppRequestRef> fQueue;
  RequestProcessingThread* fWorker = nullptr;
  std::map<uint64_t, AppRequestRef> fOpenRequests;
};

} // namespace KelvraUI

#endif
