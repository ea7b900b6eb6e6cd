//===- platform/loop/PlatLoop.cpp -----------------------------------------===//
//
// Event queues, targets, loops and timers.
//
//===----------------------------------------------------------------------===//
#include "platform/loop/PlatLoop.h"
#include "platform/text/PlatShownWidgets.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QGuiApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/loop/PlatLoopInternal.h"
#include "platform/sys/PlatSys.h"

namespace plat {

// Queues and loops -----------------------------------------------------------

class EventQueue {
public:
  struct Entry {
    EventPtr event;
    int priority;
  };

  explicit EventQueue(EventLoop* loop) : fLoop(loop) {}

  EventLoop* fLoop;
  std::mutex fLock; // also the condition's lock on threads other than main
  /// Highest priority first, each priority in posting order.
  std::deque<Entry> fEntries;
  /// The events of fEntries: an event is queued once, and a loop busy with
  /// other work may have tens of thousands queued.
  std::unordered_set<const Event*> fQueued;
};

class EventLoop {
public:
  explicit EventLoop(bool main) : fMain(main), fQueue(this) {}

  const bool fMain;
  EventQueue fQueue;
  std::condition_variable fChanged; // threads other than main
  std::atomic<int> fDepth{0};       // waits and runs under way
  std::atomic<bool> fQuit{false};
};

namespace {

using Clock = std::chrono::steady_clock;

EventLoop* MainLoop() {
  static EventLoop* loop = new EventLoop(true); // lives until exit, never torn down
  return loop;
}

EventLoop* ThreadLoop() {
  thread_local std::unique_ptr<EventLoop> loop;
  if (!loop)
    loop = std::make_unique<EventLoop>(false);
  return loop.get();
}

// The Qt side of the main loop -------------------------------------------------

// The main thread's dispatcher, once the Qt application is made. Other
// threads wake it directly: one write to its wake-up descriptor, no event.
std::atomic<QAbstractEventDispatcher*> gDispatcher{nullptr};
std::atomic<bool> gWakePending{false}; // a wake-up is on its way, not yet looked at
bool gGuiChosen = false;
bool gGuiChoice = false;
int gArgc = 0;
std::vector<std::string> gArgStore;
std::vector<char*> gArgv;

// Main thread only: the time-out timer of each depth of nested waits, made
// when that depth first waits with a time-out and kept.
std::vector<QTimer*>& LimitTimers() {
  static std::vector<QTimer*> timers;
  return timers;
}

// Main thread only: what the main loop's waits have done (PlatLoopInternal.h).
loopinternal::MainWaitCounts gCounts;

bool WantsGui() {
  if (gGuiChosen)
    return gGuiChoice;
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v != nullptr && *v != '\0')
      return true;
  }
  return false;
}

/// Makes the Qt application and the waker on the main thread; false
/// elsewhere when they do not exist yet.
bool EnsureQt() {
  if (gDispatcher.load(std::memory_order_acquire) != nullptr)
    return true;
  if (!sys::IsMainThread())
    return false;
  if (QCoreApplication::instance() == nullptr) {
    if (gArgv.empty()) {
      gArgStore.push_back("kelvra");
      gArgv.push_back(gArgStore.back().data());
      gArgc = 1;
    }
    gArgv.push_back(nullptr);
    if (WantsGui()) {
      new QApplication(gArgc, gArgv.data()); // widgets: menus and file dialogs
      text::WatchShownWidgets();
    } else
      new QCoreApplication(gArgc, gArgv.data());
  }
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (dispatcher == nullptr)
    return false;
  gDispatcher.store(dispatcher, std::memory_order_release);
  return true;
}

void WakeLoop(EventLoop* loop) {
  if (!loop->fMain) {
    std::lock_guard<std::mutex> guard(loop->fQueue.fLock);
    loop->fChanged.notify_all();
    return;
  }
  // On the main thread the loop is not asleep: a wait under way looks at
  // the queue again as soon as the dispatcher's pass that ran this ends.
  if (sys::IsMainThread())
    return;
  if (gWakePending.exchange(true))
    return;
  QAbstractEventDispatcher* dispatcher = gDispatcher.load(std::memory_order_acquire);
  if (dispatcher == nullptr) {
    // Nobody waits yet: a wait makes the dispatcher first and looks at the
    // queue afterwards.
    gWakePending.store(false);
    return;
  }
  dispatcher->wakeUp();
}

bool Matches(const Event& e, size_t count, const EventTypeSpec* list) {
  if (count == 0)
    return true;
  for (size_t i = 0; i < count; ++i)
    if (list[i].eventClass == e.Class() && list[i].eventKind == e.Kind())
      return true;
  return false;
}

/// The first event of the listed types, removed when pull is set. The
/// caller holds the queue lock.
/// Takes the first entry that matches, in receiving order. With least
/// above low, a match of lower priority is left and only reported (lower).
bool TakeLocked(EventQueue& q, size_t count, const EventTypeSpec* list, bool pull, EventPtr& out,
                EventPriority least = kEventPriorityLow, bool* lower = nullptr) {
  for (auto it = q.fEntries.begin(); it != q.fEntries.end(); ++it) {
    if (Matches(*it->event, count, list)) {
      if (it->priority < least) {
        if (lower != nullptr)
          *lower = true;
        return false;
      }
      out = it->event;
      if (pull) {
        q.fQueued.erase(it->event.get());
        q.fEntries.erase(it);
      }
      return true;
    }
  }
  return false;
}

/// Waits longer than this (about 30 years) count as endless.
constexpr double kLongestWait = 1e9;

int Milliseconds(double seconds) {
  double ms = std::ceil(seconds * 1000.0);
  if (!(ms > 0.0))
    return 0;
  return ms >= double(INT_MAX) ? INT_MAX : static_cast<int>(ms);
}

struct DepthGuard {
  explicit DepthGuard(EventLoop* l) : loop(l) { loop->fDepth.fetch_add(1); }
  ~DepthGuard() {
    if (loop->fDepth.fetch_sub(1) == 1)
      loop->fQuit.store(false);
  }
  EventLoop* loop;
};

// Main thread only.
MainWaitObserverProc gWaitObserver = nullptr;
void* gWaitObserverData = nullptr;

/// The main thread's wait: matching with a list (or never, for a run),
/// dispatching Qt's events meanwhile. Each blocking pass of the dispatcher
/// ends once it has handled what woke it (an event of the toolkit's, a
/// timer, a descriptor, a wake-up from another thread), and the wait looks
/// again; what runs on the main thread meanwhile needs no wake-up of its
/// own. Nested waits work alike, each with its own pass.
OSStatus MainWait(bool receive, size_t count, const EventTypeSpec* list, double timeout, bool pull,
                  EventPtr& out, bool untilWoken = false) {
  EventLoop* loop = MainLoop();
  if (!EnsureQt())
    return paramErr;
  if (gWaitObserver != nullptr)
    gWaitObserver(timeout, gWaitObserverData);
  DepthGuard depth(loop);
  QAbstractEventDispatcher* const dispatcher = gDispatcher.load(std::memory_order_relaxed);
  const int level = loop->fDepth.load();
  if (level == 1 && QThread::currentThread()->loopLevel() == 0) {
    // Objects given up outside any loop (a window disposed between waits)
    // are deleted as a loop of the toolkit's would delete them on starting.
    // Only here, outside every loop: one given up inside a handler may
    // still be on its way out of it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  const bool endless = timeout < 0 || timeout > kLongestWait;
  const Clock::time_point deadline =
      endless
          ? Clock::time_point::max()
          : Clock::now() +
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));
  QTimer* limit = nullptr;
  struct StopLimit {
    QTimer*& timer;
    ~StopLimit() {
      if (timer != nullptr)
        timer->stop();
    }
  } stopLimit{limit};
  bool looked = false;
  bool woken = false;
  bool delivered = false;
  for (;;) {
    // Cleared before looking: a post after the look wakes the dispatcher.
    gWakePending.store(false);
    if (receive) {
      bool lower = false;
      {
        std::lock_guard<std::mutex> guard(loop->fQueue.fLock);
        if (TakeLocked(loop->fQueue, count, list, pull, out,
                       delivered ? kEventPriorityLow : kEventPriorityStandard, &lower))
          return noErr;
      }
      if (lower) {
        // Input and window events come through the toolkit and reach the
        // queue only as it delivers them, at standard priority. An event of
        // low priority (the framework's wake-up for its own events) waits
        // for what the toolkit holds, so that a stream of them, as a
        // message that posts itself again until a mouse tracker ends, never
        // keeps the mouse's release from arriving.
        delivered = true;
        ++gCounts.passes;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        continue;
      }
    }
    if (loop->fQuit.exchange(false))
      return eventLoopQuitErr;
    if (woken)
      return eventLoopTimedOutErr;
    double remaining =
        endless ? -1.0 : std::chrono::duration<double>(deadline - Clock::now()).count();
    if (!endless && remaining <= 0.0) {
      if (looked)
        return eventLoopTimedOutErr;
      // Even a wait of no time lets the dispatcher deliver what is due.
      looked = true;
      ++gCounts.passes;
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      continue;
    }
    looked = true;
    if (!endless) {
      if (limit == nullptr) {
        std::vector<QTimer*>& timers = LimitTimers();
        while (timers.size() < size_t(level)) {
          // Its firing needs no receiver: the pass that delivers it ends.
          auto* timer = new QTimer;
          timer->setSingleShot(true);
          timer->setTimerType(Qt::PreciseTimer);
          timers.push_back(timer);
          ++gCounts.timersMade;
        }
        limit = timers[size_t(level) - 1];
      }
      if (!limit->isActive())
        limit->start(std::max(1, Milliseconds(remaining)));
    }
    ++gCounts.passes;
    // As a pass of the toolkit's own loop: its timers then wait behind
    // the events posted meanwhile (paint requests, input) as they did.
    dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents |
                              QEventLoop::EventLoopExec);
    // The pass handled something that woke the dispatcher: what ran may
    // have left work that the waiter looks for.
    woken = untilWoken;
    // And it delivered what the toolkit held when it woke: an event of low
    // priority that it left (a timer's wake-up for the notices it let in)
    // is taken without another pass first.
    delivered = true;
  }
}

OSStatus ThreadWait(EventLoop* loop, bool receive, size_t count, const EventTypeSpec* list,
                    double timeout, bool pull, EventPtr& out) {
  DepthGuard depth(loop);
  const bool endless = timeout < 0 || timeout > kLongestWait;
  const Clock::time_point deadline =
      endless
          ? Clock::time_point::max()
          : Clock::now() +
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));
  std::unique_lock<std::mutex> lock(loop->fQueue.fLock);
  for (;;) {
    if (receive && TakeLocked(loop->fQueue, count, list, pull, out))
      return noErr;
    if (loop->fQuit.exchange(false))
      return eventLoopQuitErr;
    if (endless)
      loop->fChanged.wait(lock);
    else if (loop->fChanged.wait_until(lock, deadline) == std::cv_status::timeout) {
      if (receive && TakeLocked(loop->fQueue, count, list, pull, out))
        return noErr;
      return loop->fQuit.exchange(false) ? eventLoopQuitErr : eventLoopTimedOutErr;
    }
  }
}

} // namespace

void InitEventLoop(int argc, char** argv, bool gui) {
  if (!sys::IsMainThread() || gDispatcher.load() != nullptr)
    return;
  gGuiChosen = true;
  gGuiChoice = gui;
  if (QCoreApplication::instance() == nullptr && gArgv.empty()) {
    gArgStore.reserve(argc > 0 ? size_t(argc) : 1);
    for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i)
      gArgStore.emplace_back(argv[i]);
    if (gArgStore.empty())
      gArgStore.emplace_back("kelvra");
    for (std::string& s : gArgStore)
      gArgv.push_back(s.data());
    gArgc = static_cast<int>(gArgv.size());
  }
  EnsureQt();
}

bool HaveGuiApplication() {
  if (QCoreApplication::instance() == nullptr) {
    bool gui = false;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
      const char* v = std::getenv(name);
      gui = gui || (v != nullptr && *v != '\0');
    }
    InitEventLoop(0, nullptr, gui);
  }
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Events -------------------------------------------------------------------------

OSStatus CreateEvent(uint32_t eventClass, uint32_t kind, double when, EventPtr& out) {
  out = std::make_shared<Event>(eventClass, kind, when == 0.0 ? GetCurrentEventTime() : when);
  return noErr;
}

bool ConvertEventRefToEventRecord(EventRef event, EventRecord& record) {
  record = EventRecord();
  if (event == nullptr)
    return false;
  double ticks = std::floor(event->Time() * 60.0);
  record.when = ticks <= 0 ? 0 : ticks >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(ticks);
  uint32_t mods = 0;
  if (event->GetParameter(kEventParamKeyModifiers, mods))
    record.modifiers = static_cast<uint16_t>(mods);

  const uint32_t cls = event->Class();
  const uint32_t kind = event->Kind();
  if (cls == kEventClassMouse && (kind == kEventMouseDown || kind == kEventMouseUp)) {
    record.what = kind == kEventMouseDown ? mouseDown : mouseUp;
    return true;
  }
  if (cls == kEventClassKeyboard &&
      (kind == kEventRawKeyDown || kind == kEventRawKeyRepeat || kind == kEventRawKeyUp)) {
    record.what = kind == kEventRawKeyDown ? keyDown : kind == kEventRawKeyUp ? keyUp : autoKey;
    uint32_t code = 0;
    std::string chars;
    event->GetParameter(kEventParamKeyCode, code);
    event->GetParameter(kEventParamKeyMacCharCodes, chars);
    record.message = ((code & 0xFF) << 8) | (chars.empty() ? 0u : uint8_t(chars[0]));
    return true;
  }
  if (cls == kEventClassWindow && kind == kEventWindowUpdate) {
    record.what = updateEvt;
    return true;
  }
  if (cls == kEventClassWindow &&
      (kind == kEventWindowActivated || kind == kEventWindowDeactivated)) {
    record.what = activateEvt;
    if (kind == kEventWindowActivated)
      record.modifiers |= 1; // activeFlag
    return true;
  }
  if (cls == kEventClassAppleEvent && kind == kEventAppleEvent) {
    uint32_t aeClass = 0, aeID = 0;
    event->GetParameter(kEventParamAEEventClass, aeClass);
    event->GetParameter(kEventParamAEEventID, aeID);
    record.what = kHighLevelEvent;
    record.message = aeClass;
    record.where.v = static_cast<int16_t>(aeID >> 16);
    record.where.h = static_cast<int16_t>(aeID & 0xFFFF);
    return true;
  }
  return false;
}

// Queues -------------------------------------------------------------------------

EventQueueRef GetMainEventQueue() { return &MainLoop()->fQueue; }

EventQueueRef GetCurrentEventQueue() { return &GetCurrentEventLoop()->fQueue; }

OSStatus PostEventToQueue(EventQueueRef queue, const EventPtr& event, EventPriority priority) {
  if (queue == nullptr || !event)
    return paramErr;
  {
    std::lock_guard<std::mutex> guard(queue->fLock);
    auto& entries = queue->fEntries;
    if (!queue->fQueued.insert(event.get()).second)
      return eventAlreadyPostedErr;
    try {
      // Behind the last of its priority or above: most often the end.
      if (entries.empty() || entries.back().priority >= priority) {
        entries.push_back(EventQueue::Entry{event, priority});
      } else {
        auto at =
            std::find_if(entries.begin(), entries.end(),
                         [priority](const EventQueue::Entry& e) { return e.priority < priority; });
        entries.insert(at, EventQueue::Entry{event, priority});
      }
    } catch (...) {
      queue->fQueued.erase(event.get());
      throw;
    }
  }
  WakeLoop(queue->fLoop);
  return noErr;
}

OSStatus RemoveEventFromQueue(EventQueueRef queue, EventRef event) {
  if (queue == nullptr || event == nullptr)
    return paramErr;
  std::lock_guard<std::mutex> guard(queue->fLock);
  if (queue->fQueued.count(event) == 0)
    return eventNotInQueueErr;
  auto& entries = queue->fEntries;
  auto it = std::find_if(entries.begin(), entries.end(),
                         [event](const EventQueue::Entry& e) { return e.event.get() == event; });
  if (it == entries.end())
    return eventNotInQueueErr;
  queue->fQueued.erase(it->event.get());
  entries.erase(it);
  return noErr;
}

void FlushEventQueue(EventQueueRef queue) {
  if (queue == nullptr)
    return;
  std::deque<EventQueue::Entry> dropped;
  {
    std::lock_guard<std::mutex> guard(queue->fLock);
    dropped.swap(queue->fEntries);
    queue->fQueued.clear();
  }
}

size_t GetNumEventsInQueue(EventQueueRef queue) {
  if (queue == nullptr)
    return 0;
  std::lock_guard<std::mutex> guard(queue->fLock);
  return queue->fEntries.size();
}

EventPtr FindSpecificEventInQueue(EventQueueRef queue, EventComparatorProcPtr comparator,
                                  void* compareData) {
  if (queue == nullptr || comparator == nullptr)
    return nullptr;
  std::lock_guard<std::mutex> guard(queue->fLock);
  for (const EventQueue::Entry& e : queue->fEntries)
    if (comparator(e.event.get(), compareData))
      return e.event;
  return nullptr;
}

// Loops --------------------------------------------------------------------------

EventLoopRef GetMainEventLoop() { return MainLoop(); }

EventLoopRef GetCurrentEventLoop() { return sys::IsMainThread() ? MainLoop() : ThreadLoop(); }

OSStatus QuitEventLoop(EventLoopRef loop) {
  if (loop == nullptr)
    return paramErr;
  if (loop->fDepth.load() == 0)
    return noErr;
  loop->fQuit.store(true);
  WakeLoop(loop);
  return noErr;
}

OSStatus ReceiveNextEvent(size_t count, const EventTypeSpec* list, double timeout, bool pull,
                          EventPtr& out) {
  out.reset();
  if (count > 0 && list == nullptr)
    return paramErr;
  EventLoop* loop = GetCurrentEventLoop();
  if (loop->fMain)
    return MainWait(true, count, list, timeout, pull, out);
  return ThreadWait(loop, true, count, list, timeout, pull, out);
}

OSStatus ReceiveNextEventUntilWoken(bool pull, EventPtr& out) {
  out.reset();
  EventLoop* loop = GetCurrentEventLoop();
  if (loop->fMain)
    return MainWait(true, 0, nullptr, kEventDurationForever, pull, out, true);
  return ThreadWait(loop, true, 0, nullptr, kEventDurationForever, pull, out);
}

OSStatus RunCurrentEventLoop(double seconds) {
  EventPtr unused;
  EventLoop* loop = GetCurrentEventLoop();
  if (loop->fMain)
    return MainWait(false, 0, nullptr, seconds, false, unused);
  return ThreadWait(loop, false, 0, nullptr, seconds, false, unused);
}

void SetMainWaitObserver(MainWaitObserverProc proc, void* userData) {
  gWaitObserver = proc;
  gWaitObserverData = proc != nullptr ? userData : nullptr;
}

// Targets and handlers ---------------------------------------------------------

struct EventHandler {
  EventTarget* target;
  EventHandlerProcPtr proc;
  void* userData;
  std::vector<EventTypeSpec> types;
  bool removed = false;
  bool handedOut = false; // its ref was given to the installer

  bool Handles(const Event& e) const { return Matches(e, types.size(), types.data()); }
};

class EventTarget {
public:
  enum Kind { kPlain, kApplication, kDispatcher };
  explicit EventTarget(Kind kind) : fKind(kind) {}

  const Kind fKind;
  bool fStandard = false;
  std::vector<std::shared_ptr<EventHandler>> fHandlers; // oldest first
};

struct EventHandlerCall {
  EventTarget::Kind kind;
  std::vector<std::shared_ptr<EventHandler>> chain; // newest first
  size_t next = 0;
  bool defaultRan = false;
};

EventTargetRef GetApplicationEventTarget() {
  static EventTarget* target = new EventTarget(EventTarget::kApplication);
  return target;
}

EventTargetRef GetEventDispatcherTarget() {
  static EventTarget* target = new EventTarget(EventTarget::kDispatcher);
  return target;
}

EventTargetRef NewEventTarget() { return new EventTarget(EventTarget::kPlain); }

namespace {

// Handlers whose target was disposed while their installer still holds
// their ref: a pane that outlives its window removes its handler later.
// Each is kept until then, so that the late removal finds it.
std::unordered_map<EventHandler*, std::shared_ptr<EventHandler>>& Orphans() {
  static auto* orphans = new std::unordered_map<EventHandler*, std::shared_ptr<EventHandler>>();
  return *orphans;
}

} // namespace

void DisposeEventTarget(EventTargetRef target) {
  if (target == nullptr || target == GetApplicationEventTarget() ||
      target == GetEventDispatcherTarget())
    return;
  for (auto& h : target->fHandlers) {
    h->removed = true;
    h->target = nullptr;
    if (h->handedOut)
      Orphans().emplace(h.get(), h);
  }
  delete target;
}

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerProcPtr proc, size_t count,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* out) {
  if (target == nullptr || proc == nullptr || (count > 0 && list == nullptr))
    return paramErr;
  auto h = std::make_shared<EventHandler>();
  h->target = target;
  h->proc = proc;
  h->userData = userData;
  h->types.assign(list, list + count);
  target->fHandlers.push_back(h);
  if (out != nullptr) {
    h->handedOut = true;
    *out = h.get();
  }
  return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef handler) {
  if (handler == nullptr)
    return paramErr;
  if (handler->target == nullptr) {
    // Its target is gone, and the handler with it; now its ref is too.
    Orphans().erase(handler);
    return noErr;
  }
  if (handler->removed)
    return paramErr;
  handler->removed = true;
  auto& list = handler->target->fHandlers;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [handler](const auto& h) { return h.get() == handler; }),
             list.end());
  return noErr;
}

OSStatus InstallStandardEventHandler(EventTargetRef target) {
  if (target == nullptr)
    return paramErr;
  target->fStandard = true;
  return noErr;
}

OSStatus CallNextEventHandler(EventHandlerCallRef call, EventRef event) {
  if (call == nullptr || event == nullptr)
    return paramErr;
  while (call->next < call->chain.size()) {
    std::shared_ptr<EventHandler> h = call->chain[call->next++];
    if (h->removed)
      continue;
    OSStatus status = h->proc(call, event, h->userData);
    if (status != eventNotHandledErr)
      return status;
  }
  if (call->defaultRan)
    return eventNotHandledErr;
  call->defaultRan = true;
  if (call->kind == EventTarget::kDispatcher)
    return SendEventToEventTarget(event, GetApplicationEventTarget());
  return eventNotHandledErr;
}

OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target) {
  if (event == nullptr || target == nullptr)
    return paramErr;
  EventHandlerCall call;
  call.kind = target->fKind;
  for (auto it = target->fHandlers.rbegin(); it != target->fHandlers.rend(); ++it)
    if ((*it)->Handles(*event))
      call.chain.push_back(*it);
  return CallNextEventHandler(&call, event);
}

// Timers -------------------------------------------------------------------------

struct EventLoopTimer {
  QTimer* qt = nullptr; // wall-clock scheduling; null until first needed
  EventLoopTimerProcPtr proc = nullptr;
  void* userData = nullptr;
  int intervalMs = 0;
  bool firing = false;
  bool removed = false;
  // Manual-clock scheduling, in nanoseconds: whether the timer waits on the
  // manual clock, and when it is due (kNever: not before it is rescheduled).
  bool manual = false;
  int64_t due = 0;
  int64_t period = 0;
  uint64_t order = 0; // installation order, for timers due together
};

namespace {

constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

/// The timers waiting on the manual clock, main thread only.
std::vector<EventLoopTimer*>& ManualTimers() {
  static std::vector<EventLoopTimer*> timers;
  return timers;
}

void Unlist(EventLoopTimer* t) {
  auto& list = ManualTimers();
  list.erase(std::remove(list.begin(), list.end(), t), list.end());
  t->manual = false;
}

void FireTimer(EventLoopTimer* t) {
  if (t->removed)
    return;
  // A first or reset firing was single-shot; the period takes over again.
  if (t->intervalMs > 0 && !t->qt->isActive()) {
    t->qt->setSingleShot(false);
    t->qt->start(t->intervalMs);
  }
  t->firing = true;
  t->proc(t, t->userData);
  t->firing = false;
  if (t->removed) {
    t->qt->deleteLater(); // we are inside its own signal
    delete t;
  }
}

// Timers installed or restarted so far: the order of ties on the manual clock.
uint64_t gTimersStarted = 0;

/// Schedules the timer delay seconds from now on whichever clock is in use;
/// a negative delay stops it until it is rescheduled.
void Schedule(EventLoopTimer* t, double delay) {
  if (HasManualClock()) {
    if (t->qt != nullptr)
      t->qt->stop();
    if (!t->manual) {
      t->manual = true;
      ManualTimers().push_back(t);
    }
    t->due = delay >= 0 ? loopinternal::ManualNow() + loopinternal::ManualNanos(delay) : kNever;
    return;
  }
  if (t->manual)
    Unlist(t);
  if (t->qt == nullptr) {
    t->qt = new QTimer;
    t->qt->setTimerType(Qt::PreciseTimer);
    QObject::connect(t->qt, &QTimer::timeout, [t] { FireTimer(t); });
  }
  t->qt->stop();
  if (delay < 0)
    return;
  t->qt->setSingleShot(true);
  t->qt->start(Milliseconds(delay));
}

void Destroy(EventLoopTimer* t) {
  if (t->manual)
    Unlist(t);
  delete t->qt;
  delete t;
}

} // namespace

OSStatus InstallEventLoopTimer(EventLoopRef loop, double delay, double interval,
                               EventLoopTimerProcPtr proc, void* userData, EventLoopTimerRef* out) {
  if (loop != MainLoop() || proc == nullptr || out == nullptr || !EnsureQt())
    return paramErr;
  auto* t = new EventLoopTimer;
  t->proc = proc;
  t->userData = userData;
  t->intervalMs = interval > 0 ? std::max(1, Milliseconds(interval)) : 0;
  t->period = interval > 0 ? std::max<int64_t>(1, loopinternal::ManualNanos(interval)) : 0;
  t->order = ++gTimersStarted;
  Schedule(t, delay);
  *out = t;
  return noErr;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer) {
  if (timer == nullptr || timer->removed)
    return paramErr;
  timer->removed = true;
  if (timer->qt != nullptr)
    timer->qt->stop();
  if (timer->manual)
    Unlist(timer);
  if (timer->firing)
    return noErr; // the firing finishes the removal
  Destroy(timer);
  return noErr;
}

OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, double delay) {
  if (timer == nullptr || timer->removed)
    return paramErr;
  Schedule(timer, delay);
  return noErr;
}

OSStatus RestartEventLoopTimer(EventLoopTimerRef timer, double delay) {
  if (timer == nullptr || timer->removed)
    return paramErr;
  timer->order = ++gTimersStarted;
  Schedule(timer, delay);
  return noErr;
}

int AdvanceManualClock(double seconds) {
  if (!HasManualClock() || !(seconds >= 0))
    return 0;
  const int64_t target = loopinternal::ManualNow() + loopinternal::ManualNanos(seconds);
  int firings = 0;
  for (;;) {
    EventLoopTimer* next = nullptr;
    for (EventLoopTimer* t : ManualTimers())
      if (!t->removed && t->due <= target &&
          (next == nullptr || t->due < next->due ||
           (t->due == next->due && t->order < next->order)))
        next = t;
    if (next == nullptr)
      break;
    loopinternal::SetManualNow(next->due);
    // The period counts from the due time; the procedure may reschedule.
    next->due = next->period > 0 ? next->due + next->period : kNever;
    next->firing = true;
    next->proc(next, next->userData);
    next->firing = false;
    ++firings;
    if (next->removed)
      Destroy(next);
    if (!HasManualClock())
      return firings;
  }
  loopinternal::SetManualNow(target);
  return firings;
}

// Internal hooks -----------------------------------------------------------------

namespace loopinternal {

namespace {
std::map<int, QSocketNotifier*>& Watches() {
  static std::map<int, QSocketNotifier*> watches;
  return watches;
}
} // namespace

MainWaitCounts GetMainWaitCounts() { return gCounts; }

bool WatchReadable(int fd, ReadableProc proc, void* data) {
  if (!EnsureQt() || proc == nullptr)
    return false;
  UnwatchReadable(fd);
  auto* n = new QSocketNotifier(fd, QSocketNotifier::Read);
  QObject::connect(n, &QSocketNotifier::activated, [fd, proc, data] { proc(fd, data); });
  Watches()[fd] = n;
  return true;
}

void UnwatchReadable(int fd) {
  auto it = Watches().find(fd);
  if (it == Watches().end())
    return;
  it->second->setEnabled(false);
  it->second->deleteLater();
  Watches().erase(it);
}

} // namespace loopinternal

} // namespace plat
