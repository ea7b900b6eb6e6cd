//===- framework/runtime/CProcess.h - The running program and its loop ----===//
//
// CProcess is the running program as the framework sees it: the root of
// the executable tree, the owner of the queue of process events that any
// thread may post (CProcessEvent.h), and the place where system events
// enter. One step of the main loop is Execute: it either runs one queued
// process event or waits for one system event, sends it to the event
// dispatcher and gives one idler its turn. Every executable's
// RunExecute repeats this step, so a modal window's loop is the same loop.
//
// Which runs first in a step: the highest-priority process event runs
// when its priority is above 0, when no system event waits, or, at
// priority 0, when it was posted no later than the waiting system event; a
// negative priority waits until the system queue is empty. The wait is 0
// when asked not to wait, when anything is ready or an idler wants time;
// otherwise until an event comes or anything else (a timer, a descriptor)
// wakes the main thread: a program at rest sleeps. Posting ends it too.
//
// The process receives the system events it registers for on the
// application target through ProcessHandlerProc and turns each into a
// virtual call by class and kind (see the .cpp for the table).
//
// Input (CProcessInput.cpp, and framework/windows/CProcessWindows.cpp for
// what reaches windows, menus and trackers, which lie above the runtime):
// keys go to the bullseye as keyboard messages; a click in the menu bar
// starts the system's menu tracking; a chosen item or system command
// reaches the framework's menu item that carries it or becomes a framework
// command; the mouse is followed at every step to keep the view under it
// and the cursor current; gestures go to the window under them. The
// process answers undo, redo and quit itself.
//
// Files (CProcessFiles.cpp): where the executable, resources, bundle and
// preference folder are; whole-file preference data; the menu bar, task
// stack and pixel-buffer pool made on first use; the answers a program's
// process class overrides (name, language, window class names and
// signatures).
//
// Linux: a process starts as the front process; activation and
// deactivation events from the windowing layer change that. The bundle is
// the program's folder layout (platform/app/PlatBundle.h).
//
// Main thread only, except PostProcessEvent (any thread). The queue lock
// is held only while the queue is read or changed; events run without it.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CPROCESS_H
#define FRAMEWORK_RUNTIME_CPROCESS_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "framework/runtime/CExecutable.h"
#include "framework/runtime/CPoint.h"
#include "framework/runtime/CProcessLink.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/support/CArray.h"
#include "framework/support/CMutex.h"
#include "platform/loop/PlatEvent.h"

namespace plat {
struct EventHandler;
struct EventHandlerCall;
namespace app {
struct BundleLayout;
} // namespace app
} // namespace plat

namespace Tarvo {

class CDirectory;
class CFile;
class CFont;
enum EFont : int32_t;
class CMagnifyGesture;
class CMemoryContainer;
class CMenuBar;
class CMouseState;
class CPixBufPool;
class CProcessEvent;
class ProcessEventQueue;
class CRotateGesture;
class CString;
class CSwipeGesture;
class CTracker;
class CTaskStack;
class CView;
class CWindow;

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

  static CProcess* Get() { return gProcess.load(std::memory_order_acquire); }
  /// Hands event to the running process's queue from any thread, and takes
  /// ownership: with no process, or one that has begun to end, it is
  /// deleted, as nothing would run it. False then. A process is not ended
  /// while an event is handed to it this way.
  static bool Post(CProcessEvent* event);

  /// True while the system menu bar is tracked.
  static inline bool gMenuTracking = false;
  /// True while an embedded animation player has the keyboard focus.
  static inline bool gEmbeddedVimbleHasFocus = false;

  // Loop, in slot order
  virtual bool IsFrontProcess() const { return fState & kFront; }
  virtual void MakeFrontProcess(bool allWindows);
  /// A process event queued or a system event waiting.
  virtual bool Pending();
  /// Whether a key press or repeat, or a turn of the wheel, already waits
  /// in the main queue: a step of scrolling that more input follows may
  /// leave its drawing to the update after the input.
  static bool InputWaiting();
  /// One loop step; see the banner. True when a process event ran or a
  /// system event other than a window update was handled.
  bool Execute(CFlags<unsigned long> flags) override;
  /// One step of a running tracker's loop (the process installs it as the
  /// trackers' step function): waits for the next mouse, key, window or
  /// wake-up event, without limit unless the tracker wants idle time, would
  /// auto-scroll at the pointer or an idler needs time, and hands it to the
  /// tracker; the release of the button that started tracking ends it and
  /// goes back to the queue for the ordinary loop. True when an event came.
  /// No error boundary: an exception goes to the tracker.
  virtual bool ExecuteTracker(CTracker& tracker);

  // Process events (Part of the queue's contract: any thread may post)
  /// Takes ownership; null is ignored. Wakes the main thread. A thread
  /// other than the main thread posts with Post, which the process's end
  /// waits for.
  virtual void PostProcessEvent(CProcessEvent* event);
  /// The event that runs next, still queued; null when none.
  virtual CProcessEvent* NextProcessEvent();
  /// Removes the next event, runs it and deletes it.
  virtual void DispatchProcessEvent();
  /// m goes away: queued events forget it; those left invalid are deleted.
  void VoidMessenger(CMessenger* m) override;

  // Answers for the program to override
  /// Empty.
  virtual void GetProcessName(CString& name) const;
  /// "Tarvo_WindowClass", or the class of kinds 2 to 7 (modal, floating,
  /// pop-up, layered, MDI frame, MDI child).
  virtual const char* GetWindowClassName(int kind) const;
  /// 'Tmvw' 1, 'Tctl' 2, 'Tpop' 3, 'Tcbx' 4, else 'Twin'.
  virtual uint32_t GetWindowSignature(int kind) const;
  /// SelfLocalize(), asked once and kept.
  virtual bool IsSelfLocalized();
  /// False: no translation of the process's own.
  virtual bool TranslateZString(CString&) { return false; }
  virtual double GetBrightness() const { return 1.0; }
  /// The process's last word on a standard font of the drawing tools: true
  /// when it set font, false to keep the framework's.
  virtual bool MakeFont(EFont /*kind*/, CFont& /*font*/) { return false; }
  /// The window's ChangeHelpText when view lies in a window.
  virtual void ChangeHelpText(const CString& text, CView* view);

  // Preference data: the whole file, named by name (a localised key is
  // looked up); the other arguments are not used. Never throw.
  virtual void GetPreferencesDirectory(CDirectory& dir) const;
  /// False, with an empty container, when the file is missing, unreadable
  /// or empty. The read position ends at 0.
  virtual bool LoadPrefsData(const CString&, const CString&, const CString& name,
                             CMemoryContainer& data, bool);
  /// Replaces the file with the container's bytes; false on failure, with
  /// the old file left as it was.
  virtual bool SavePrefsData(const CString&, const CString&, const CString& name,
                             CMemoryContainer& data, bool);

  // Objects made on first use (owned; a null answer is asked again)
  virtual CMenuBar* GetMainMenuBar();
  /// The menu bar's Update when there is one.
  virtual void UpdateMainMenuBar(bool flag, bool skipPrepare);
  /// The system's language code.
  virtual CString GetLanguageCode() const;
  virtual int GetFontTheme() const { return 0; }
  virtual CTaskStack* GetTaskStack();
  virtual CPixBufPool* GetPixBufPool();

  // Files and folders. The executable and resources file is the running
  // executable; the folders hold it. Throw CSystemError.
  virtual void GetExecutableFile(CFile& file) const;
  virtual void GetExecutableDirectory(CDirectory& dir) const;
  virtual void GetResourcesFile(CFile& file) const;
  virtual void GetResourcesDirectory(CDirectory& dir) const;

  // Owners
  virtual CExecutable* DefaultAppModalOwner() { return this; }
  virtual CExecutable* DefaultDocModalOwner() { return DefaultAppModalOwner(); }
  /// Activates the current bullseye.
  virtual void ResumeActivate();

  // Messages the process answers itself
  /// Undo, redo and their menu texts, while in front and not modal.
  bool HandleMenu(const CMenuMessage& msg) override;
  /// Undo, redo, undo-or-redo, step backward and forward, quit.
  bool HandleCommand(const CCommandMessage& msg) override;
  /// The OK key in a view of an owned window retires the window's target
  /// and selects its owner.
  bool HandleKeyboard(const CKeyboardMessage& msg) override;

  // Gestures: to the window under them when it is active and takes mouse
  // events.
  virtual void GestureSwipe(const CSwipeGesture& gesture);
  virtual void GestureRotate(const CRotateGesture& gesture);
  virtual void GestureMagnify(const CMagnifyGesture& gesture);

  // System events
  virtual void GetLastOSEvent(plat::EventRecord& record) const { record = fLastEvent; }
  virtual CSystemTime LastOSEventTime() const { return CSystemTime(fLastEvent); }
  /// The bundle's layout, made on first call.
  virtual const plat::app::BundleLayout* GetBundleRef();
  /// Keeps the view under the mouse and the cursor current.
  virtual void MouseEvent(const CMouseState& state);
  /// Seconds a program's own loop may sleep (Execute does not ask).
  virtual CSystemTime MaxEventLoopSleep(bool brief) const;
  /// Null here; the program makes its menu bar and task stack.
  virtual CMenuBar* MakeMainMenuBar() { return nullptr; }
  virtual CTaskStack* MakeTaskStack() { return nullptr; }
  /// CPixBufPool(4, 4096).
  virtual CPixBufPool* MakePixBufPool();
  virtual bool SelfLocalize() { return false; }
  /// The menus follow the focus.
  void Bullseye_Changed() override;
  /// Whether the event goes on to the dispatcher: tooltips see every
  /// event; a click while pop-ups are open may close them or be swallowed.
  virtual bool PreprocessEvent(plat::EventRef event, uint32_t eventClass, uint32_t kind);

  // Handlers by class and kind.
  virtual OSStatus HandleGestureSwipe(THandlerInfo& info);
  virtual OSStatus HandleGestureRotate(THandlerInfo& info);
  virtual OSStatus HandleGestureMagnify(THandlerInfo& info);
  virtual OSStatus HandleGestureEnded(THandlerInfo& info);
  virtual OSStatus HandleMouseDown(THandlerInfo& info);
  virtual OSStatus HandleMouseUp(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleMouseMoved(THandlerInfo& info);
  virtual OSStatus HandleMouseDragged(THandlerInfo& info);
  virtual OSStatus HandleMouseWheelMoved(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleTextInputUnicodeForKeyEvent(THandlerInfo& info);
  virtual OSStatus HandleRawKeyDown(THandlerInfo& info);
  /// A repeat is handled as a key press.
  virtual OSStatus HandleRawKeyRepeat(THandlerInfo& info) { return HandleRawKeyDown(info); }
  virtual OSStatus HandleRawKeyUp(THandlerInfo& info);
  virtual OSStatus HandleRawKeyModifiersChanged(THandlerInfo& info);
  virtual OSStatus HandleHotKeyPressed(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleHotKeyReleased(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleWindowUpdate(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleWindowActivated(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleWindowDeactivated(THandlerInfo& info) { return HandleDefaultEvent(info); }
  /// False, with enabled false; a program enables the commands it knows.
  virtual bool UpdateHICommand(const plat::HICommand& command, bool& enabled);
  /// A system command of the standard table becomes the framework command
  /// sent to the bullseye; others answer false.
  virtual bool HandleHICommand(const plat::HICommand& command);
  virtual OSStatus HandleCommandProcess(THandlerInfo& info);
  virtual OSStatus HandleCommandUpdateStatus(THandlerInfo& info);
  /// The default handling, then Resume(false).
  virtual OSStatus HandleAppActivated(THandlerInfo& info);
  /// Suspend(), then the default handling.
  virtual OSStatus HandleAppDeactivated(THandlerInfo& info);
  virtual OSStatus HandleAppHidden(THandlerInfo& info) { return HandleDefaultEvent(info); }
  virtual OSStatus HandleAppShown(THandlerInfo& info) { return HandleDefaultEvent(info); }
  /// The quit command to the bullseye; 0.
  virtual OSStatus HandleAppQuit(THandlerInfo& info);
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

  /// The process's own event, which wakes its loop from a wait.
  static constexpr uint32_t kWakeEventClass = plat::FourCharCode("Trvo");
  static constexpr uint32_t kWakeEventKind = 1;

private:
  static constexpr uint32_t kFront = 1;

  // With the windows, menus and trackers they reach
  // (framework/windows/CProcessWindows.cpp).
  /// Every tracker of the program waits for its events through the process.
  static void InstallTrackerStep();
  void DeleteMainMenuBar();
  // With the files and the pixel buffers (framework/files/CProcessFiles.cpp).
  void DeletePixBufPool();

  bool Step(CFlags<unsigned long> flags);
  /// Runs the events queued now, the first of them next, each while it may
  /// still go before the system event pending (null: none waits), which is
  /// input when input says so; what they post waits.
  void RunQueuedEvents(const plat::Event* pending, bool input);
  /// The window under the gesture when it is active and takes the mouse.
  CWindow* GestureWindow(const CPointL& where) const;

  uint32_t fState = 0;
  std::unique_ptr<ProcessEventQueue> fQueue; // guarded by fQueueLock
  CMutex fQueueLock;
  plat::EventRecord fLastEvent;
  plat::EventHandler* fHandler = nullptr;
  bool fTrackMouse = true;
  /// The pointer's place as last asked of the system; asked again only
  /// after an event has come, since the pointer cannot move over the
  /// program's windows without one.
  CPointL fQuietMouse;
  bool fQuietMouseKnown = false;
  /// Whether that place has been walked through the views, and the scene
  /// count (CMouse::Scene) when it was.
  bool fQuietMouseWalked = false;
  /// The last step ended with a look at the system's events (the toolkit's
  /// loop run) that found none or the framework's wake-up: the next one
  /// looks at the main queue alone.
  bool fSystemLooked = false;
  uint64_t fQuietMouseScene = 0;
  // The system event whose mouse state the current step has already given
  // to MouseEvent, while that step dispatches it; its own handlers do not
  // walk the views a second time for it.
  const plat::Event* fMouseEventDone = nullptr;
  bool fRotating = false;
  bool fMagnifying = false;
  CMenuBar* fMainMenuBar = nullptr;
  CTaskStack* fTaskStack = nullptr;
  CPixBufPool* fPixBufPool = nullptr;
  int8_t fSelfLocalized = -1; // unknown until first asked
  const plat::app::BundleLayout* fBundle = nullptr;

  /// Queues event (owned) and wakes the main thread.
  void Enqueue(CProcessEvent* event);

  static inline std::atomic<CProcess*> gProcess{nullptr};
  /// Held while an event is handed over by Post and while the ending
  /// process takes itself away; recursive, as an event deleted there may
  /// post.
  static std::recursive_mutex& PostLock();
};

} // namespace Tarvo

#endif
