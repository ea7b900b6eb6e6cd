//===- framework/runtime/CProcess.cpp - The running program and its loop --===//
#include "framework/runtime/CProcess.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "framework/runtime/CIdler.h"
#include "framework/runtime/CKeyboard.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CMouseState.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CReporter.h"
#include "framework/runtime/CService.h"
#include "framework/runtime/CTask.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/runtime/FrameworkStatics.h"
#include "framework/runtime/ProcessEventQueue.h"
#include "framework/runtime/UnhurriedPosts.h"
#include "platform/appevents/PlatAppEvents.h"
#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWin.h"

namespace Tarvo {

namespace {

using plat::FourCharCode;

constexpr uint32_t kEventClassTarvo = CProcess::kWakeEventClass;
constexpr uint32_t kEventTarvoWake = CProcess::kWakeEventKind;
constexpr uint32_t kGest = FourCharCode("gest");
constexpr uint32_t kMous = FourCharCode("mous");
constexpr uint32_t kKeyb = FourCharCode("keyb");
constexpr uint32_t kText = FourCharCode("text");
constexpr uint32_t kWind = FourCharCode("wind");
constexpr uint32_t kCmds = FourCharCode("cmds");
constexpr uint32_t kAppl = FourCharCode("appl");
constexpr uint32_t kEppc = FourCharCode("eppc");
constexpr uint32_t kVol = FourCharCode("vol ");

/// Has the main loop look at the process's queue: a wake event in the main
/// queue, and the end of the posting thread's innermost wait.
void WakeMainLoop() {
  plat::EventPtr wake;
  if (plat::CreateEvent(kEventClassTarvo, kEventTarvoWake, 0, wake) == plat::noErr)
    plat::PostEventToQueue(plat::GetMainEventQueue(), wake, plat::kEventPriorityLow);
  plat::QuitEventLoop(plat::GetCurrentEventLoop());
}

// Unhurried posts: the scopes open on this thread; under the lock, the
// main loop's due wake-ups held, whether unhurried events wait for one, and
// how many have.
thread_local int32_t tUnhurriedScopes = 0;
std::mutex gDueWakeLock;
int32_t gDueWakes = 0;
bool gUnhurriedWaiting = false;
uint64_t gUnhurriedPosts = 0;

// The system events the process registers for, in this order.
constexpr plat::EventTypeSpec kProcessEventTypes[] = {
    {kEventClassTarvo, kEventTarvoWake},
    // clang-format off
    {kGest, 1}, {kGest, 2}, {kGest, 4}, {kGest, 5}, {kGest, 6},
    {kMous, 1}, {kMous, 2}, {kMous, 5}, {kMous, 6}, {kMous, 10},
    {kKeyb, 1}, {kKeyb, 2}, {kKeyb, 3}, {kKeyb, 4}, {kKeyb, 5}, {kKeyb, 6},
    // clang-format on
    {kText, 2},
    // clang-format off
    {kWind, 1}, {kWind, 5}, {kWind, 6},
    {kCmds, 1}, {kCmds, 2},
    {kAppl, 1}, {kAppl, 2}, {kAppl, 3}, {kAppl, 107}, {kAppl, 108},
    // clang-format on
    {kEppc, 1},
    {kVol, 1},
    {kVol, 2},
};
static_assert(sizeof kProcessEventTypes / sizeof kProcessEventTypes[0] == 31);

} // namespace

// Construction ----------------------------------------------------------------------

CProcess::CProcess()
    : CExecutable(nullptr, kID_NULL, true, true, false, false),
      fQueue(std::make_unique<ProcessEventQueue>()) {
  LinkFrameworkStatics();
  gProcess = this;
  // A program that has just started is the one in front.
  fState = kFront;
  try {
    RSThrow(plat::InstallStandardEventHandler(plat::GetApplicationEventTarget()));
  } catch (...) {
    gProcess = nullptr;
    throw;
  }
  SetBullseye(true);
  InstallTrackerStep();
}

CProcess::~CProcess() {
  {
    // From here Post hands nothing more to this process; what it has handed
    // over so far is in the queue, deleted below.
    std::lock_guard<std::recursive_mutex> hold(PostLock());
    if (gProcess.load() == this)
      gProcess.store(nullptr);
  }
  // Deleted outside the queue lock, as a voided event is; what their
  // destructors post goes the same way.
  for (;;) {
    std::vector<std::unique_ptr<CProcessEvent>> left;
    {
      CMutexLocker lock(fQueueLock);
      left.reserve(fQueue->Count());
      while (CProcessEvent* event = fQueue->Pop())
        left.emplace_back(event);
    }
    if (left.empty())
      break;
  }
  if (fHandler != nullptr)
    plat::RemoveEventHandler(fHandler);
  fHandler = nullptr;
  DeleteMainMenuBar();
  deleteNULL(fTaskStack);
  DeletePixBufPool();
}

void CProcess::InstallEventHooks() {
  if (fHandler != nullptr)
    return;
  RSThrow(plat::InstallEventHandler(plat::GetApplicationEventTarget(), ProcessHandlerProc,
                                    sizeof kProcessEventTypes / sizeof kProcessEventTypes[0],
                                    kProcessEventTypes, this, &fHandler));
}

// The loop ---------------------------------------------------------------------------

void CProcess::MakeFrontProcess(bool allWindows) {
  // No other program is sent away here: on Linux the window manager
  // decides, and activation events report its decision. Asked for all
  // windows, each of the program's windows is raised above the others'.
  if (allWindows)
    plat::BringAllWindowsToFront();
  Resume(false);
}

bool CProcess::Pending() {
  if (NextProcessEvent() != nullptr)
    return true;
  plat::EventPtr event;
  return plat::ReceiveNextEvent(0, nullptr, plat::kEventDurationNoWait, false, event) ==
         plat::noErr;
}

bool CProcess::Execute(CFlags<unsigned long> flags) {
  bool answer = true;
  if (!ErrorBoundary([&] { answer = Step(flags); }))
    answer = true;
  fTrackMouse = true;
  return answer;
}

namespace {

/// Whether the framework's event goes before the system event that waits
/// (none when null).
bool GoesFirst(const CProcessEvent& event, const plat::Event* waiting) {
  const signed char priority = event.Priority();
  return priority > 0 || waiting == nullptr ||
         (priority == 0 && !(event.TimeStamp() > CSystemTime(waiting)));
}

} // namespace

void CProcess::RunQueuedEvents(const plat::Event* pending, bool input) {
  size_t queued = 0;
  {
    CMutexLocker lock(fQueueLock);
    queued = fQueue->Count();
  }
  // After the first, only input holds them back: the framework's own
  // wake-ups, one posted with each event, carry nothing to keep in order.
  const plat::Event* const holds = input ? pending : nullptr;
  for (size_t ran = 0; ran < queued; ++ran) {
    CProcessEvent* next = NextProcessEvent();
    if (next == nullptr || (ran > 0 && !GoesFirst(*next, holds)))
      break;
    DispatchProcessEvent();
  }
}

bool CProcess::Step(CFlags<unsigned long> flags) {
  const bool noWait = flags.Bit(0);
  const bool runIdlers = !flags.Bit(1);
  const bool trackMouse = !flags.Bit(2);
  fTrackMouse = trackMouse;

  CProcessEvent* next = NextProcessEvent();
  plat::EventPtr pending;
  // Right after a step that looked at the system's events and found none
  // or its own wake-up, the toolkit has just delivered what it held: the
  // queue itself tells what waits, without another pass of the toolkit's
  // loop. Input that came in between is delivered by the next look, as if
  // it had come a moment later.
  bool systemPending;
  if (std::exchange(fSystemLooked, false)) {
    pending = plat::FindSpecificEventInQueue(
        plat::GetMainEventQueue(), [](plat::EventRef, void*) { return true; }, nullptr);
    systemPending = pending != nullptr;
  } else {
    systemPending =
        plat::ReceiveNextEvent(0, nullptr, plat::kEventDurationNoWait, false, pending) == plat::noErr;
  }

  // The framework's own wake-up (posted with each of its events) is no
  // input: the pointer stays where it was.
  const bool inputPending = systemPending && !(pending->Class() == kEventClassTarvo &&
                                               pending->Kind() == kEventTarvoWake);
  if (inputPending)
    fQuietMouseKnown = false;
  if (trackMouse) {
    if (inputPending) {
      MouseEvent(CMouseState(pending.get()));
    } else if (next == nullptr) {
      // A pointer that has not moved is walked again only when what lies
      // under it may have changed since its last walk: the cursor and the
      // hover it set then still hold.
      const bool walked = fQuietMouseKnown && fQuietMouseWalked;
      if (!fQuietMouseKnown)
        fQuietMouse = CMouse::Location();
      fQuietMouseKnown = true;
      const uint64_t scene = CMouse::Scene();
      if (!walked || scene != fQuietMouseScene) {
        // Counted before the walk: what the walk itself changes (a view it
        // shows on entering) is walked once more on the next step.
        fQuietMouseScene = scene;
        fQuietMouseWalked = true;
        MouseEvent(CMouseState(fQuietMouse, CKeyboard::Modifiers(false), CSystemTime::Now()));
      }
    }
    // Else an event of the framework's runs first, and the step after it
    // walks the still pointer over what that left.
  }

  // Only the main thread removes events, so next stays alive until then.
  // The events queued when the step began run in this one step (a tick's
  // notices come together), each while it may still go before the system
  // event that waits; those they post wait for the next step.
  if (next != nullptr && GoesFirst(*next, systemPending ? pending.get() : nullptr)) {
    RunQueuedEvents(systemPending ? pending.get() : nullptr, inputPending);
    return true;
  }

  // With nothing to do the loop sleeps until an event comes or something
  // else wakes the main thread (a timer, a watched descriptor): a step with
  // nothing to do at a fixed interval would only wake the program.
  bool sleep = false;
  if (!noWait && !systemPending && next == nullptr) {
    if (!(runIdlers && CIdler::NeedsTime()))
      sleep = true;
    else
      // The loop would sleep now but for an idler that needs every turn:
      // what windows invalidated is drawn as before a sleep.
      plat::ObserveBeforeWaiting();
  }

  plat::EventPtr event;
  bool answer;
  const plat::OSStatus received =
      sleep ? plat::ReceiveNextEventUntilWoken(true, event)
            : plat::ReceiveNextEvent(0, nullptr, plat::kEventDurationNoWait, true, event);
  // What a system event's handlers do may take long, while input comes:
  // the step after one looks at the system again.
  fSystemLooked = received != plat::noErr ||
                  (event->Class() == kEventClassTarvo && event->Kind() == kEventTarvoWake);
  if (received != plat::noErr) {
    HandleNULLEvent();
    answer = false;
  } else {
    plat::ConvertEventRefToEventRecord(event.get(), fLastEvent);
    const uint32_t cls = event->Class();
    const uint32_t kind = event->Kind();
    const bool update = cls == kWind && kind == 1;
    // The framework's own wake-up is no input either: the pointer stays
    // where it was, and the step after the events it brings walks it there
    // when they changed what lies under it.
    const bool wake = cls == kEventClassTarvo && kind == kEventTarvoWake;
    if (!wake)
      fQuietMouseKnown = false;
    // The event looked at above is the one taken now when nothing ran in
    // between: its state has been walked once and would change nothing.
    if (trackMouse && !wake && event.get() != pending.get())
      MouseEvent(CMouseState(event.get()));
    if (PreprocessEvent(event.get(), cls, kind)) {
      const plat::Event* const outer = fMouseEventDone;
      fMouseEventDone = trackMouse ? event.get() : nullptr;
      try {
        plat::SendEventToEventTarget(event.get(), plat::GetEventDispatcherTarget());
      } catch (...) {
        fMouseEventDone = outer;
        throw;
      }
      fMouseEventDone = outer;
    }
    // A wake-up ends a wait for the events it came with: they run in this
    // step, not after another look at the system's queue. It was taken
    // behind every input event, which goes before it.
    if (wake)
      RunQueuedEvents(nullptr, false);
    answer = !update;
  }
  if (!answer && runIdlers)
    CIdler::ProcessNext();
  return answer;
}

CSystemTime CProcess::MaxEventLoopSleep(bool brief) const {
  if (IsFrontProcess())
    return CSystemTime(brief ? 0.0 : 1.0);
  return CSystemTime(brief ? 0.5 : 2.0);
}

// Process events ----------------------------------------------------------------------

std::recursive_mutex& CProcess::PostLock() {
  // Never destroyed: core threads may still post while the program exits.
  static std::recursive_mutex* const lock = new std::recursive_mutex;
  return *lock;
}

bool CProcess::Post(CProcessEvent* event) {
  if (event == nullptr)
    return false;
  std::unique_ptr<CProcessEvent> owner(event);
  {
    std::lock_guard<std::recursive_mutex> hold(PostLock());
    if (CProcess* process = gProcess.load()) {
      process->Enqueue(owner.release());
      return true;
    }
  }
  return false; // deleted here, after the lock
}

void CProcess::PostProcessEvent(CProcessEvent* event) {
  if (event == nullptr)
    return;
  Enqueue(event);
}

void CProcess::Enqueue(CProcessEvent* event) {
  std::unique_ptr<CProcessEvent> owner(event);
  {
    CMutexLocker lock(fQueueLock);
    // Highest priority first, equals in posting order.
    fQueue->Push(event);
  }
  owner.release(); // the queue has it; a failed insert deletes it here, unlocked
  if (tUnhurriedScopes > 0) {
    // Queued before it is counted as waiting: the wake-up that takes the
    // count finds it.
    std::lock_guard<std::mutex> hold(gDueWakeLock);
    if (gDueWakes > 0) {
      gUnhurriedWaiting = true;
      ++gUnhurriedPosts;
      return;
    }
  }
  WakeMainLoop();
}

// Unhurried posts ------------------------------------------------------------------

CUnhurriedPosts::CUnhurriedPosts() { ++tUnhurriedScopes; }
CUnhurriedPosts::~CUnhurriedPosts() { --tUnhurriedScopes; }

void HoldDueWake() {
  std::lock_guard<std::mutex> hold(gDueWakeLock);
  ++gDueWakes;
}

void ReleaseDueWake() {
  {
    std::lock_guard<std::mutex> hold(gDueWakeLock);
    if (gDueWakes > 0)
      --gDueWakes;
    if (gDueWakes > 0)
      return;
  }
  WakeForUnhurried();
}

void WakeForUnhurried() {
  bool waiting = false;
  {
    std::lock_guard<std::mutex> hold(gDueWakeLock);
    waiting = gUnhurriedWaiting;
    gUnhurriedWaiting = false;
  }
  if (waiting)
    WakeMainLoop();
}

uint64_t UnhurriedPostCount() {
  std::lock_guard<std::mutex> hold(gDueWakeLock);
  return gUnhurriedPosts;
}

int32_t DueWakesHeld() {
  std::lock_guard<std::mutex> hold(gDueWakeLock);
  return gDueWakes;
}

CProcessEvent* CProcess::NextProcessEvent() {
  CMutexLocker lock(fQueueLock);
  return fQueue->Front();
}

void CProcess::DispatchProcessEvent() {
  CProcessEvent* event = nullptr;
  {
    CMutexLocker lock(fQueueLock);
    event = fQueue->Pop();
  }
  if (event == nullptr)
    return;
  std::unique_ptr<CProcessEvent> owner(event);
  event->Execute();
}

void CProcess::VoidMessenger(CMessenger* m) {
  // Events left without a receiver are taken out under the queue lock and
  // deleted after it: their messages hold nodes and notices whose
  // destructors take the core's locks, which in turn post here.
  std::vector<std::unique_ptr<CProcessEvent>> voided;
  {
    CMutexLocker lock(fQueueLock);
    fQueue->Void(m, voided);
  }
}

// Owners and commands ---------------------------------------------------------------

void CProcess::ResumeActivate() {
  if (CMessenger* b = CMessenger::Bullseye())
    b->ActivateBullseye();
}

void CProcess::Suspend() {
  if (IsFrontProcess()) {
    CExecutable::Suspend();
    fState &= ~kFront;
  }
}

void CProcess::Resume(bool flag) {
  if (IsFrontProcess())
    return;
  fState |= kFront;
  CExecutable::Resume(flag);
  ResumeActivate();
  UpdateMainMenuBar(false, true);
}

// System events -----------------------------------------------------------------------

OSStatus CProcess::ProcessHandlerProc(plat::EventHandlerCall* call, plat::EventRef event,
                                      void* process) {
  if (process == nullptr)
    return plat::CallNextEventHandler(call, event);
  OSStatus status = 0;
  if (!ErrorBoundary([&] {
        THandlerInfo info{event, call};
        status = static_cast<CProcess*>(process)->HandleProcessEvent(info);
      }))
    status = 0;
  return status;
}

OSStatus CProcess::HandleDefaultEvent(THandlerInfo& info) {
  return plat::CallNextEventHandler(info.call, info.event);
}

OSStatus CProcess::HandleAppActivated(THandlerInfo& info) {
  OSStatus status = HandleDefaultEvent(info);
  Resume(false);
  return status;
}

OSStatus CProcess::HandleAppleEvent(THandlerInfo& info) {
  plat::EventRecord record;
  if (!plat::ConvertEventRefToEventRecord(info.event, record))
    return HandleDefaultEvent(info);
  plat::appevents::AEProcessAppleEvent(record);
  return 0;
}

OSStatus CProcess::HandleProcessEvent(THandlerInfo& info) {
  const uint32_t cls = info.event->Class();
  const uint32_t kind = info.event->Kind();
  if (gEmbeddedVimbleHasFocus && (cls == kKeyb || cls == kText)) {
    OSStatus status = HandleDefaultEvent(info);
    if (status != plat::eventNotHandledErr)
      return status;
  }
  switch (cls) {
  case kAppl:
    switch (kind) {
    case 1: return HandleAppActivated(info);
    case 2: return HandleAppDeactivated(info);
    case 3: return HandleAppQuit(info);
    case 107: return HandleAppHidden(info);
    case 108: return HandleAppShown(info);
    }
    break;
  case kCmds:
    if (kind == 1)
      return HandleCommandProcess(info);
    if (kind == 2)
      return HandleCommandUpdateStatus(info);
    break;
  case kEppc:
    if (kind == 1)
      return HandleAppleEvent(info);
    break;
  case kGest:
    switch (kind) {
    case 2: return HandleGestureEnded(info);
    case 4: return HandleGestureMagnify(info);
    case 5: return HandleGestureSwipe(info);
    case 6: return HandleGestureRotate(info);
    }
    return 0; // the other gesture kinds are consumed
  case kKeyb:
    switch (kind) {
    case 1: return HandleRawKeyDown(info);
    case 2: return HandleRawKeyRepeat(info);
    case 3: return HandleRawKeyUp(info);
    case 4: return HandleRawKeyModifiersChanged(info);
    case 5: return HandleHotKeyPressed(info);
    case 6: return HandleHotKeyReleased(info);
    }
    break;
  case kMous:
    switch (kind) {
    case 1: return HandleMouseDown(info);
    case 2: return HandleMouseUp(info);
    case 5: return HandleMouseMoved(info);
    case 6: return HandleMouseDragged(info);
    case 10: return HandleMouseWheelMoved(info);
    }
    break;
  case kText:
    if (kind == 2)
      return HandleTextInputUnicodeForKeyEvent(info);
    break;
  case kVol:
    if (kind == 1)
      return HandleVolumeMounted(info);
    if (kind == 2)
      return HandleVolumeUnmounted(info);
    break;
  case kWind:
    switch (kind) {
    case 1: return HandleWindowUpdate(info);
    case 5: return HandleWindowActivated(info);
    case 6: return HandleWindowDeactivated(info);
    }
    break;
  }
  // The wake-up event ('Trvo', 1) lands here too: it only ends a wait.
  return HandleDefaultEvent(info);
}

} // namespace Tarvo
