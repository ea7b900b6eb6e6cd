//===- platform/loop/PlatLoop.h - Event queues, targets, loops and timers -===//
//
// The event manager the framework's loop is written against, over Qt's
// event dispatcher. Event records themselves (class, kind, time, typed
// parameters) are plat::Event (PlatEvent.h).
//
//   EventQueue      events waiting for a thread, by posting priority (high,
//                   standard, low), in posting order within one priority.
//                   Any thread may post; posting to a queue wakes its loop
//                   at once.
//   EventLoop       one per thread. The main thread's loop runs Qt's event
//                   dispatcher while it waits, so timers fire and, later,
//                   window events arrive (the windowing layer posts them to
//                   the main queue). Other threads wait on a condition.
//   EventTarget     a chain of handlers, newest first, each for a list of
//                   (class, kind) pairs. A handler answers
//                   eventNotHandledErr (-9874) to let the next handler (and
//                   finally the target's default handling) have the event,
//                   or calls CallNextEventHandler itself. The dispatcher
//                   target's default handling sends the event to the
//                   application target; every other target's answers -9874.
//   EventLoopTimer  a repeating timer of the main loop: the first firing one
//                   delay after it was installed, then one every interval
//                   (an interval of 0 fires once). Timers fire only while
//                   the main loop waits or runs.
//
// Substitutes for what Linux does differently:
//
// - Events are held by shared pointer (EventPtr) instead of being retained
//   and released; a queue keeps its own reference.
// - The Qt application is made on the main thread (plat::sys::IsMainThread)
//   when the loop first needs it, or by InitEventLoop. It is a
//   QGuiApplication when the environment names a display or a Qt platform
//   (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM), else a QCoreApplication,
//   unless InitEventLoop chose. It is never destroyed.
// - QuitEventLoop ends the innermost wait or run that is under way on that
//   loop; asked while the loop does not wait, it does nothing.
// - Time-outs are honoured to the millisecond.
//
// Threads: queues and QuitEventLoop may be used from any thread. Targets,
// handlers and timers belong to the main thread.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_LOOP_PLATLOOP_H
#define PLATFORM_LOOP_PLATLOOP_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/loop/PlatEvent.h"

namespace plat {

using OSStatus = int32_t;

// Result codes ---------------------------------------------------------------

constexpr OSStatus noErr = 0;
constexpr OSStatus paramErr = -50;
constexpr OSStatus eventAlreadyPostedErr = -9860;
constexpr OSStatus eventNotHandledErr = -9874;
constexpr OSStatus eventLoopTimedOutErr = -9875;
constexpr OSStatus eventLoopQuitErr = -9876;
constexpr OSStatus eventNotInQueueErr = -9877;

// Durations in seconds.
constexpr double kEventDurationNoWait = 0.0;
constexpr double kEventDurationForever = -1.0;

// Event classes and kinds the loop itself knows.
constexpr uint32_t kEventClassMouse = FourCharCode("mous");
constexpr uint32_t kEventClassWindow = FourCharCode("wind");
constexpr uint32_t kEventClassApplication = FourCharCode("appl");
constexpr uint32_t kEventClassAppleEvent = FourCharCode("eppc");
constexpr uint32_t kEventClassCommand = FourCharCode("cmds");
constexpr uint32_t kEventAppleEvent = 1;
constexpr uint32_t kEventAppActivated = 1;   // ('appl'): the application came to the front
constexpr uint32_t kEventAppDeactivated = 2; // ('appl'): another application did
constexpr uint32_t kEventWindowUpdate = 1;
constexpr uint32_t kEventWindowActivated = 5;
constexpr uint32_t kEventWindowDeactivated = 6;
constexpr uint32_t kEventMouseDown = 1;
constexpr uint32_t kEventMouseUp = 2;

// Parameters of ('eppc', 1): which Apple event waits (uint32 each).
constexpr uint32_t kEventParamAEEventClass = FourCharCode("evcl");
constexpr uint32_t kEventParamAEEventID = FourCharCode("evti");

// Classic event record kinds.
constexpr uint16_t nullEvent = 0;
constexpr uint16_t mouseDown = 1;
constexpr uint16_t mouseUp = 2;
constexpr uint16_t keyDown = 3;
constexpr uint16_t keyUp = 4;
constexpr uint16_t autoKey = 5;
constexpr uint16_t updateEvt = 6;
constexpr uint16_t activateEvt = 8;
constexpr uint16_t kHighLevelEvent = 23;

struct EventTypeSpec {
  uint32_t eventClass;
  uint32_t eventKind;
};

using EventPtr = std::shared_ptr<Event>;

enum EventPriority : int {
  kEventPriorityLow = 0,
  kEventPriorityStandard = 1,
  kEventPriorityHigh = 2
};

class EventQueue;
class EventLoop;
class EventTarget;
struct EventHandler;
struct EventHandlerCall;
struct EventLoopTimer;

using EventQueueRef = EventQueue*;
using EventLoopRef = EventLoop*;
using EventTargetRef = EventTarget*;
using EventHandlerRef = EventHandler*;
using EventHandlerCallRef = EventHandlerCall*;
using EventLoopTimerRef = EventLoopTimer*;

using EventHandlerProcPtr = OSStatus (*)(EventHandlerCallRef call, EventRef event, void* userData);
using EventLoopTimerProcPtr = void (*)(EventLoopTimerRef timer, void* userData);
/// Answers whether the event is the one looked for. Called with the
/// queue's lock held: it must not post to, or take from, any queue.
using EventComparatorProcPtr = bool (*)(EventRef event, void* compareData);

// Start-up -------------------------------------------------------------------

/// Makes the Qt application on the calling (main) thread when none exists
/// yet: a QGuiApplication when gui is set. Later calls do nothing. argv is
/// copied.
void InitEventLoop(int argc, char** argv, bool gui);
/// Whether a GUI application runs; when no Qt application exists yet, one
/// is made first (InitEventLoop), a GUI one when the environment names a
/// Qt platform or a display.
bool HaveGuiApplication();

// Events ---------------------------------------------------------------------

/// A new event without parameters; a time of 0 means now.
OSStatus CreateEvent(uint32_t eventClass, uint32_t kind, double when, EventPtr& out);
/// The classic record of a mouse, key, window or high-level event; false
/// (with a null record stamped with the event's time and modifiers) for
/// any other.
bool ConvertEventRefToEventRecord(EventRef event, EventRecord& record);

// Queues ---------------------------------------------------------------------

EventQueueRef GetMainEventQueue();
EventQueueRef GetCurrentEventQueue();
/// Queues the event; eventAlreadyPostedErr when this queue holds it already.
OSStatus PostEventToQueue(EventQueueRef queue, const EventPtr& event, EventPriority priority);
OSStatus RemoveEventFromQueue(EventQueueRef queue, EventRef event);
void FlushEventQueue(EventQueueRef queue);
size_t GetNumEventsInQueue(EventQueueRef queue);
/// The first queued event, in the order they would be received, that the
/// comparator accepts; null when there is none. The queue is left as it is.
EventPtr FindSpecificEventInQueue(EventQueueRef queue, EventComparatorProcPtr comparator,
                                  void* compareData);

// Loops ----------------------------------------------------------------------

EventLoopRef GetMainEventLoop();
EventLoopRef GetCurrentEventLoop();
/// Ends the innermost wait or run under way on the loop (any thread).
OSStatus QuitEventLoop(EventLoopRef loop);
/// Waits on the calling thread's queue for an event of one of the listed
/// types (any event when count is 0), at most timeout seconds (forever
/// when negative). With pull the event leaves the queue. Answers noErr,
/// eventLoopTimedOutErr or eventLoopQuitErr.
OSStatus ReceiveNextEvent(size_t count, const EventTypeSpec* list, double timeout, bool pull,
                          EventPtr& out);
/// Waits on the calling thread's queue for any event, without a time-out,
/// as ReceiveNextEvent does; on the main thread the wait also ends,
/// answering eventLoopTimedOutErr, once the dispatcher has been woken by
/// anything else (a timer that fired, a descriptor that was read, a
/// window-system message handled in place): what ran may have left work
/// that the waiter looks for after a wait, as it would after a time-out.
/// An idle loop thus sleeps until something happens instead of waking at
/// fixed intervals.
OSStatus ReceiveNextEventUntilWoken(bool pull, EventPtr& out);
/// Runs the calling thread's loop (timers, the dispatcher) for seconds, or
/// until QuitEventLoop; leaves the queue alone. Answers
/// eventLoopTimedOutErr or eventLoopQuitErr.
OSStatus RunCurrentEventLoop(double seconds);

// Targets and handlers (main thread) -----------------------------------------

EventTargetRef GetApplicationEventTarget();
EventTargetRef GetEventDispatcherTarget();
/// A target of one's own (windows make theirs); dispose it with
/// DisposeEventTarget, which removes its handlers.
EventTargetRef NewEventTarget();
void DisposeEventTarget(EventTargetRef target);
OSStatus InstallEventHandler(EventTargetRef target, EventHandlerProcPtr proc, size_t count,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* out);
/// Also safe while the handler runs, and after the handler's target was
/// disposed (a pane may outlive its window).
OSStatus RemoveEventHandler(EventHandlerRef handler);
/// Marks the target as having the system's standard handling; the
/// default answers stay as the banner says.
OSStatus InstallStandardEventHandler(EventTargetRef target);
OSStatus CallNextEventHandler(EventHandlerCallRef call, EventRef event);
OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target);

// Observing the main loop (main thread) -----------------------------------------

using MainWaitObserverProc = void (*)(double timeout, void* userData);
/// proc is called on the main thread as each wait (ReceiveNextEvent) or run
/// (RunCurrentEventLoop) of the main loop begins, with its time-out in
/// seconds as asked (negative: without limit). One observer at a time; a
/// null proc removes it. Lets a caller see how long its loop was asked to
/// sleep without timing it.
void SetMainWaitObserver(MainWaitObserverProc proc, void* userData);

// Timers (main loop) ---------------------------------------------------------

/// paramErr for another loop than the main one or off the main thread.
OSStatus InstallEventLoopTimer(EventLoopRef loop, double delay, double interval,
                               EventLoopTimerProcPtr proc, void* userData, EventLoopTimerRef* out);
/// Also safe while the timer's procedure runs.
OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer);
/// The next firing comes delay seconds from now, then one every interval;
/// kEventDurationForever disarms the timer until its next firing is set.
OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, double delay);
/// As SetEventLoopTimerNextFireTime, the timer then counting as started
/// last: a disarmed timer used again fires after those started before it
/// when both come due at once, as a newly installed one would.
OSStatus RestartEventLoopTimer(EventLoopTimerRef timer, double delay);

// The clock seam ---------------------------------------------------------------
//
// Tests run on a manual clock instead of the wall clock. While one is set,
// GetCurrentEventTime (and so the framework's CSystemTime::Now) answers its
// time, and every timer installed or rescheduled meanwhile is due at a
// moment of that clock instead of a Qt timer: it fires only inside
// AdvanceManualClock. Loop waits and time-outs keep real time, so a test
// that needs a timer to fire advances the clock rather than waiting.
// Main thread only, except GetCurrentEventTime.

/// Sets the manual clock to now (seconds); a clock already set jumps there
/// without firing anything.
void SetManualClock(double now);
/// Back to the wall clock. Timers that were due on the manual clock stay
/// dormant until rescheduled or removed.
void ClearManualClock();
bool HasManualClock();
/// Moves the manual clock seconds forward, firing each timer that comes due
/// on the way, earliest first (timers due at the same moment in the order
/// they were installed), with the clock at its due time while it fires; a
/// repeating timer fires once per interval passed. Ends with the clock at
/// the target. Nothing happens without a manual clock or for a negative
/// step. Answers the number of firings.
int AdvanceManualClock(double seconds);

} // namespace plat

#endif
