//===- framework/runtime/CProcess.h - The running program and its loop ----===//
//
// CProcess is the running program as the framework sees it: the root of
// the executable tree, the owner of the queue of process events that any
// thread may post (CProcessEvent.h), and the place where system events
// enter. One step of the main loop is Execute: it either runs one queued
// process event or waits, with a time-out, for one system event, sends it
// to the event dispatcher and gives one idler its turn. Every executable's
// RunExecute repeats this step, so a modal window's loop is the same loop.
//
// Which runs first in a step: the highest-priority process event runs
// when its priority is above 0, when no system event waits, or, at
// priority 0, when it was posted no later than the waiting system event; a
// negative priority waits until the system queue is empty. The wait is 0
// when asked not to wait, when anything is ready or an idler wants time;
// otherwise 0.5 s in front and 1 s in the background. Posting from another
// thread ends the wait at once.
//
// The process receives the system events it registers for on the
// application target through ProcessHandlerProc and turns each into a
// virtual call by class and kind (see the .cpp for the table).
//
// Linux: a process starts as the front process; activation and
// deactivation events from the windowing layer change that.
//
// Main thread only, except PostProcessEvent (any thread). The queue lock
// is held only while the queue is read or changed; events run without it.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CPROCESS_H
#define FRAMEWORK_RUNTIME_CPROCESS_H

#include <cstdint>

#include "framework/runtime/CArray.h"
#include "framework/runtime/CExecutable.h"
#include "framework/runtime/CMutex.h"
#include "framework/runtime/CProcessLink.h"
#include "framework/runtime/CSystemTime.h"
#include "platform/loop/PlatEvent.h"

namespace plat {
struct EventHandler;
struct EventHandlerCall;
} // namespace plat

namespace Tarvo {

class CMouseState;
class CProcessEvent;

/// What every handler is given: the event and the handler call.
struct THandlerInfo {
  plat::EventRef event;
  plat::EventHandlerCall* call;
};

using OSStatus = int32_t;

class CProcess : public CExecutable, public CProcessLink {
public:
  /// Execute flags.
  enum : unsigned long {
    kExecuteNoWait = 1,
    kExecuteNoIdlers = 2,
    kExecuteNoMouse = 4,
  };

  /// Becomes Get(); installs the system's standard application handling;
  /// makes itself the bullseye. Throws CSystemError when that fails.
  CProcess();
  ~CProcess() override;

  static CProcess* Get() { return gProcess; }

  /// True while the system menu bar is tracked.
  static inline bool gMenuTracking = false;
  /// True while an embedded animation player has the keyboard focus.
  static inline bool gEmbeddedVimbleHasFocus = false;

  // Loop, in slot order
  virtual bool IsFrontProcess() const { return fState & kFront; }
  virtual void MakeFrontProcess(bool allWindows);
  /// A process event queued or a system event waiting.
  virtual bool Pending();
  /// One loop step; see the banner. True when a process event ran or a
  /// system event other than a window update was handled.
  bool Execute(CFlags<unsigned long> flags) override;

  // Process events (Part of the queue's contract: any thread may post)
  /// Takes ownership; null is ignored. Wakes the main thread.
  virtual void PostProcessEvent(CProcessEvent* event);
  /// The event that runs next, still queued; null when none.
  virtual CProcessEvent* NextProcessEvent();
  /// Removes the next event, runs it and deletes it.
  virtual void DispatchProcessEvent();
  /// m goes away: queued events forget it; those left invalid are deleted.
  void VoidMessenger(CMessenger* m) override;

  // Owners
  virtual CExecutable* DefaultAppModalOwner() { return this; }
  virtual CExecutable* DefaultDocModalOwner() { return DefaultAppModalOwner(); }
  /// Activates the current bullseye.
  virtual void ResumeActivate();

  /// Quit: ends the running loop. STAND-IN for the command dispatch of
  /// process input, which will handle the rest of the commands here.
  bool HandleCommand(const CCommandMessage& msg) override;

  // System events
  virtual void GetLastOSEvent(plat::EventRecord& record) const { record = fLastEvent; }
  virtual CSystemTime LastOSEventTime() const { return CSystemTime(fLastEvent); }
  /// The mouse at a step. STAND-IN: empty until process input dispatch.
  virtual void MouseEvent(const CMouseState&) {}
  /// Seconds a program's own loop may sleep (Execute does not ask).
  virtual CSystemTime MaxEventLoopSleep(bool brief) const;
  /// Whether the event goes on to the dispatcher. STAND-IN: true until
  /// process input dispatch.
  virtual bool PreprocessEvent(plat::EventRef, uint32_t eventClass, uint32_t kind);

  // Handlers by class and kind. Those of input (mouse, keyboard, text,
  // commands, gestures) answer the default handling here until the input
  // dispatch overrides them.
  virtual OSStatus HandleGestureSwipe(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleGestureRotate(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleGestureMagnify(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleGestureEnded(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleMouseDown(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleMouseUp(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleMouseMoved(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleMouseDragged(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleMouseWheelMoved(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleTextInputUnicodeForKeyEvent(THandlerInfo& info) {
    return HandleDefaultEvent(info);
  }
  virtual OSStatus HandleRawKeyDown(THandlerInfo& info) { return HandleDefaultEvent(info); }
  /// A repeat is handled as a key press.
  virtual OSStatus HandleRawKeyRepeat(THandlerInfo& info) { return HandleRawKeyDown(info); }
  virtual OSStatus HandleRawKeyUp(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleRawKeyModifiersChanged(THandlerInfo& info) {
    return HandleDefaultEvent(info);
  }
  virtual OSStatus HandleHotKeyPressed(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleHotKeyReleased(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleWindowUpdate(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleWindowActivated(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleWindowDeactivated(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleCommandProcess(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleCommandUpdateStatus(THandlerInfo& info) { return HandleDefaultEvent(info); }
  /// The default handling, then Resume(false).
  virtual OSStatus HandleAppActivated(THandlerInfo& info);
  /// Suspend(), then the default handling.
  virtual OSStatus HandleAppDeactivated(THandlerInfo& info);
  virtual OSStatus HandleAppHidden(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleAppShown(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleAppQuit(THandlerInfo& info) { return HandleDefaultEvent(info); }
  /// Hands the Apple event to the installed Apple-event handlers; 0.
  virtual OSStatus HandleAppleEvent(THandlerInfo& info);
  virtual OSStatus HandleVolumeMounted(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleVolumeUnmounted(THandlerInfo& info) { return HandleDefaultEvent(info); }
  /// The next handler in the chain (finally the system's handling).
  virtual OSStatus HandleDefaultEvent(THandlerInfo& info);
  /// Chooses the handler by class and kind.
  virtual OSStatus HandleProcessEvent(THandlerInfo& info);
  /// Called when a step's wait timed out.
  virtual void HandleNULLEvent() {}

  // Executable
  /// When in front: children first, then this; leaves the front.
  void Suspend() override;
  /// Nothing when in front; otherwise comes to the front, resumes and
  /// activates the bullseye.
  void Resume(bool flag) override;

  CMessenger* ProcessMessenger() override { return this; }

  /// Installs the process's handler on the application target once.
  /// Throws CSystemError when that fails.
  void InstallEventHooks();
  static OSStatus ProcessHandlerProc(plat::EventHandlerCall* call, plat::EventRef event,
                                     void* process);

  /// True while moves and modifier changes become MouseEvent calls.
  bool IsTrackingMouse() const { return fTrackMouse; }
  bool IsRotating() const { return fRotating; }
  bool IsMagnifying() const { return fMagnifying; }
  void SetRotating(bool on) { fRotating = on; }
  void SetMagnifying(bool on) { fMagnifying = on; }

private:
  static constexpr uint32_t kFront = 1;

  bool Step(CFlags<unsigned long> flags);

  uint32_t fState = 0;
  CList<CProcessEvent, CMemoryBlock> fQueue;
  CMutex fQueueLock;
  plat::EventRecord fLastEvent;
  plat::EventHandler* fHandler = nullptr;
  bool fTrackMouse = true;
  bool fRotating = false;
  bool fMagnifying = false;

  static inline CProcess* gProcess = nullptr;
};

} // namespace Tarvo

#endif
