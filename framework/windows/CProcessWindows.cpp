//===- framework/windows/CProcessWindows.cpp - The process's windows -----===//
//
// The parts of the process and the application that reach windows, menus
// and trackers: the mouse and keys routed to the window under them, the
// menu bar's tracking and commands, a tracker's wait for its events, the
// main menu bar, pop-ups closed on deactivation, and a document's window.
// They live above the runtime, which declares them.
//
//===----------------------------------------------------------------------===//
#include "framework/runtime/CProcess.h"

#include "framework/menus/CMenu.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CApplication.h"
#include "framework/runtime/CExecutable.h"
#include "framework/runtime/CGesture.h"
#include "framework/runtime/CIdler.h"
#include "framework/runtime/CKeyboard.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CMouseState.h"
#include "framework/runtime/CService.h"
#include "framework/runtime/CTask.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CCursor.h"
#include "framework/views/CTip.h"
#include "framework/views/CTracker.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CPopup.h"
#include "framework/windows/CWindow.h"
#include "platform/loop/PlatLoop.h"

namespace Tarvo {

namespace {

using plat::FourCharCode;

constexpr uint32_t kProcessWindowsMous = FourCharCode("mous");
constexpr uint32_t kProcessWindowsKeyb = FourCharCode("keyb");
constexpr uint32_t kProcessWindowsWind = FourCharCode("wind");

// The events a tracker's step waits for, in this order.
constexpr plat::EventTypeSpec kTrackerEventTypes[] = {
    {CProcess::kWakeEventClass, CProcess::kWakeEventKind},
    // clang-format off
    {kProcessWindowsMous, 1}, {kProcessWindowsMous, 2}, {kProcessWindowsMous, 5}, {kProcessWindowsMous, 6},
    {kProcessWindowsKeyb, 1}, {kProcessWindowsKeyb, 2}, {kProcessWindowsKeyb, 3}, {kProcessWindowsKeyb, 4},
    {kProcessWindowsWind, 1}, {kProcessWindowsWind, 2}, {kProcessWindowsWind, 5}, {kProcessWindowsWind, 6},
    // clang-format on
};

// The pointer is tested first, so a handler called without an event gets false instead of a null
// dereference.
bool ProcessWindowsReadCommand(const THandlerInfo& info, plat::HICommand& command) {
  return info.event != nullptr && info.event->GetParameter(plat::kEventParamDirectObject, command);
}

} // namespace

// Trackers and the menu bar -------------------------------------------------------------

void CProcess::InstallTrackerStep() {
  // Without a process no step could fetch the release, so the tracker is told at once that the
  // mouse is up and its tracking can end.
  CTracker::SetStepFunction([](CTracker& tracker) {
    if (CProcess* process = Get())
      process->ExecuteTracker(tracker);
    else
      tracker.MouseUp();
  });
}

// Runs one step of a track: waits for one of the listed events and hands it to the tracker, or
// does idle work when none came. Returns true when an event was taken off the queue, false when
// not.
bool CProcess::ExecuteTracker(CTracker& tracker) {
  // The wait may block only when nobody needs time between events. A tracker that wants idle
  // events, a mouse placed where the view would scroll, or a waiting idler turns the wait into a
  // poll, since a mouse held still produces no events to wake it.
  const bool noWait = tracker.WantsIdleEvents() || tracker.WouldAutoScroll(CMouse::Location()) ||
                      CIdler::NeedsTime();
  const double timeout = noWait ? plat::kEventDurationNoWait : plat::kEventDurationForever;
  plat::EventPtr event;
  if (plat::ReceiveNextEvent(sizeof kTrackerEventTypes / sizeof kTrackerEventTypes[0],
                             kTrackerEventTypes, timeout, true, event) != plat::noErr) {
    // No event came, so a mouse state is made from the current position, modifiers and time; this
    // keeps automatic scrolling going while the mouse rests. IsTracking is asked after HandleMouse
    // because that call may have ended the track, and an ended track gets no idle call.
    const CMouseState state(CMouse::Location(), CKeyboard::Modifiers(false), CSystemTime::Now());
    if (!tracker.HandleMouse(state) && tracker.WantsIdleEvents() && tracker.IsTracking())
      tracker.HandleIdle(state.Time());
    CIdler::ProcessNext();
    return false;
  }
  // This step takes events off the queue itself, so it also has to keep fLastEvent up to date.
  plat::ConvertEventRefToEventRecord(event.get(), fLastEvent);
  const uint32_t cls = event->Class();
  const uint32_t kind = event->Kind();
  if (cls == kProcessWindowsKeyb && (kind == 1 || kind == 2)) {
    // Each such key event reaches the tracker twice: first under the ID the message was built
    // with, then as kMsg_KeyChar. When the tracker wants no keys, the event is dropped.
    if (tracker.WantsKeyEvents()) {
      CKeyboardMessage msg(event.get());
      tracker.HandleKeyboard(msg);
      msg.SetID(kMsg_KeyChar.ID());
      tracker.HandleKeyboard(msg);
    }
  } else if (cls == kProcessWindowsKeyb && kind == 3) {
    if (tracker.WantsKeyEvents())
      tracker.HandleKeyboard(CKeyboardMessage(event.get()));
  } else if ((cls == kProcessWindowsKeyb && kind == 4) || (cls == kProcessWindowsMous && (kind == 5 || kind == 6))) {
    // A key event of kind 4 is handled like mouse movement, so the tracker looks at its state
    // again even though the mouse itself may not have moved.
    tracker.HandleMouse(CMouseState(event.get()));
  } else if (cls == kProcessWindowsMous && kind == 1) {
    if (tracker.WantsClickEvents())
      tracker.HandleClick(CMouseClick(event.get(), kMsg_MouseDown.ID()));
  } else if (cls == kProcessWindowsMous && kind == 2) {
    const CMouseClick click(event.get(), kMsg_MouseUp.ID());
    // Only the release of the button that began the track ends it. If the left button started it,
    // a release of the right one is taken off the queue and ignored.
    if (click.Button() == tracker.StartClick().Button()) {
      tracker.MouseUp();
      // The ordinary loop sees the release too.
      plat::PostEventToQueue(plat::GetMainEventQueue(), event, plat::kEventPriorityStandard);
    }
  } else if (cls == kWakeEventClass && kind == kWakeEventKind) {
    // Process events are still served during a track, and the wake event also ends a wait that
    // would otherwise block.
    DispatchProcessEvent();
  } else {
    // What is left are the window events. They are already off the queue, so without this dispatch
    // the windows would never get them.
    plat::SendEventToEventTarget(event.get(), plat::GetEventDispatcherTarget());
  }
  return true;
}

OSStatus CProcess::HandleAppDeactivated(THandlerInfo& info) {
  // Pop-ups close, and the windows are redrawn, before the process suspends. The default handler
  // still runs afterwards and supplies the result.
  CPopup::CloseAllPopups(true);
  Suspend();
  return HandleDefaultEvent(info);
}

void CProcess::DeleteMainMenuBar() { deleteNULL(fMainMenuBar); }

void CProcess::ChangeHelpText(const CString& text, CView* view) {
  if (view == nullptr)
    return;
  if (CWindow* window = view->GetWindow())
    window->ChangeHelpText(text, view);
}

// The bar is made on the first request. If MakeMainMenuBar returns null, the next call tries
// again.
CMenuBar* CProcess::GetMainMenuBar() {
  if (fMainMenuBar == nullptr)
    fMainMenuBar = MakeMainMenuBar();
  return fMainMenuBar;
}

// Tests the field instead of calling GetMainMenuBar, so an update never creates the bar.
void CProcess::UpdateMainMenuBar(bool flag, bool skipPrepare) {
  if (fMainMenuBar != nullptr)
    fMainMenuBar->Update(flag, skipPrepare);
}

// Input ------------------------------------------------------------------------------------

OSStatus CProcess::HandleMouseDown(THandlerInfo& info) {
  CMouseClick click(info.event, kMsg_MouseDown.ID());
  CDesktop* desktop = CDesktop::Get(true);
  const short part = desktop->FindWindow(click.Where(), nullptr);
  // A press in the menu bar is handled here from start to end and returns 0, so the default
  // handler does not see it. A tertiary button press, or one elsewhere, takes the default way.
  if (part == kPartMenuBar && click.Button() != kID_TertiaryButton.ID()) {
    // Menu preparation starts at the bullseye and must come before MenuSelect, so that the items
    // are up to date when the menus show.
    if (CMessenger* bullseye = CMessenger::Bullseye())
      bullseye->PropagateMenuPrepare(nullptr, false);
    // The flag is set only around MenuSelect, so other code can tell that a menu is being tracked.
    gMenuTracking = true;
    desktop->MenuSelect(click.Where());
    gMenuTracking = false;
    desktop->HiliteMenu(0);
    return 0;
  }
  return HandleDefaultEvent(info);
}

void CProcess::MouseEvent(const CMouseState& state) {
  // In the background no view of ours follows the mouse, and the cursor is left alone.
  if (!IsFrontProcess()) {
    CView::ClearMouseView();
    return;
  }
  CDesktop* desktop = CDesktop::Get(true);
  CWindow* window = nullptr;
  const short part = desktop->FindWindow(state.Where(), &window);
  // Over a system window the mouse view is cleared, but the cursor is not set, as it belongs to
  // that window.
  if (part == kPartSystemWindow) {
    CView::ClearMouseView();
    return;
  }
  if (part == kPartContent) {
    // Without a framework window there is nothing of ours to follow; the
    // arrow is set below.
    if (window != nullptr && window->IsActive() && window->SupportsMouseEvents()) {
      // While the mouse is over the window being dragged, both the cursor and the mouse view stay
      // as they are; the test for other parts below does the same.
      if (window == desktop->DragWindow())
        return;
      CMouseState local(state);
      CPointL where = state.Where();
      // The state arrives in global coordinates, while MouseInView gets the point in the window's
      // own.
      window->GlobalToLocal(where);
      window->MouseInView(CMouseState(where, local.Modifiers(), local.Time()));
      return;
    }
  } else if (window != nullptr && window == desktop->DragWindow()) {
    return;
  }
  // Reached when no active window that supports mouse events lies under the mouse, or when it is
  // outside any content.
  ArrowCursor().Set();
  CView::ClearMouseView();
}

// Returning false keeps the event from further processing. Tips see every event, so their call
// comes before the early return; the rest concerns only mouse-downs while a pop-up is open.
bool CProcess::PreprocessEvent(plat::EventRef event, uint32_t eventClass, uint32_t kind) {
  CTip::TipEvent(event, eventClass, kind);
  if (eventClass != kProcessWindowsMous || kind != 1 || !CPopup::PopupsAreOpen())
    return true;
  CMouseClick click(event, kMsg_MouseDown.ID());
  CDesktop* desktop = CDesktop::Get(true);
  CWindow* window = nullptr;
  const short part = desktop->FindWindow(click.Where(), &window);
  if (part > kPartSystemWindow) {
    if (!CPopup::PassWindowClick(window, click.Where()))
      return false;
    plat::EventRecord record;
    // In a modal state, a window of this kind gets its click directly through ClassicMouseDown,
    // and false then prevents a second delivery. The conversion stands last in the test because it
    // fills record; if it fails, the event goes the ordinary way.
    if (window != nullptr && (window->KindFlags() & CWindow::kKindActiveWhenFront) &&
        desktop->InModalState() && plat::ConvertEventRefToEventRecord(event, record)) {
      window->ClassicMouseDown(record, part);
      return false;
    }
  } else {
    // A press in the menu bar or another part numbered no higher than kPartSystemWindow closes
    // every pop-up but still goes through.
    CPopup::CloseAllPopups(true);
  }
  return true;
}

bool CProcess::HandleKeyboard(const CKeyboardMessage& msg) {
  if (msg.IsOK()) {
    // The cast gives null both when there is no bullseye and when it is not a view, and the key
    // then goes to CExecutable. In an owned window the key retires the target and selects the
    // owner window instead, and it counts as handled even if no owner is found.
    CView* view = dynamic_cast<CView*>(CMessenger::Bullseye());
    CWindow* window = view != nullptr ? view->GetWindow() : nullptr;
    if (window != nullptr && (window->KindFlags() & CWindow::kKindOwned)) {
      if (CMessenger* messenger = window->WindowMessenger())
        messenger->RetireTarget(false);
      if (CWindow* owner = window->GetOwnerWindow())
        owner->Select();
      return true;
    }
  }
  return CExecutable::HandleKeyboard(msg);
}

// Null means that the gesture is dropped: only an active window that supports mouse events
// receives gestures.
CWindow* CProcess::GestureWindow(const CPointL& where) const {
  CWindow* window = CWindow::WindowFromPoint(where);
  if (window == nullptr || !window->IsActive() || !window->SupportsMouseEvents())
    return nullptr;
  return window;
}

void CProcess::GestureSwipe(const CSwipeGesture& gesture) {
  if (CWindow* window = GestureWindow(gesture.Where()))
    window->GestureSwipe(gesture);
}

void CProcess::GestureRotate(const CRotateGesture& gesture) {
  if (CWindow* window = GestureWindow(gesture.Where()))
    window->GestureRotate(gesture);
}

void CProcess::GestureMagnify(const CMagnifyGesture& gesture) {
  if (CWindow* window = GestureWindow(gesture.Where()))
    window->GestureMagnify(gesture);
}

OSStatus CProcess::HandleCommandProcess(THandlerInfo& info) {
  plat::HICommand command;
  if (!ProcessWindowsReadCommand(info, command) || command.commandID == 0)
    return HandleDefaultEvent(info);
  // The command is looked up first in the pop-up menu, if there is one, then in the installed menu
  // bar. Only when neither has an item for it does HandleHICommand try, and after that the default
  // handler.
  const CItemID id(command.commandID);
  CMenuItem* item = nullptr;
  if (CMenu::gPopup != nullptr)
    item = CMenu::gPopup->LocateItem(id);
  if (item == nullptr)
    if (CDesktop* desktop = CDesktop::Get(false))
      if (CMenuBar* bar = desktop->MenuBar())
        item = bar->LocateItem(id);
  if (item != nullptr) {
    item->DispatchItemSelect(info.event, command);
    return 0;
  }
  return HandleHICommand(command) ? 0 : HandleDefaultEvent(info);
}

bool CProcess::HandleMenu(const CMenuMessage& msg) {
  CDesktop* desktop = CDesktop::Get(false);
  // In the background or during a modal state the undo and redo commands are not enabled here.
  if (!IsFrontProcess() || (desktop != nullptr && desktop->InModalState()))
    return CExecutable::HandleMenu(msg);
  const CObjID id = msg.ID();
  CTaskStack* tasks = GetTaskStack();
  bool enabled = false;
  if (tasks != nullptr) {
    CString text;
    if (id == kCmnd_Undo.ID()) {
      // The assignment inside the test is intended: the text that CanMenuUndo filled in goes to
      // the item only when undo is possible.
      if ((enabled = tasks->CanMenuUndo(text)))
        msg.SetText(text);
    } else if (id == kCmnd_Redo.ID()) {
      if ((enabled = tasks->CanMenuRedo(text)))
        msg.SetText(text);
    } else if (id == kCmnd_UndoRedo.ID()) {
      // One command serves both directions. When ToggleWillUndo is true the undo side is asked for
      // its state and text, otherwise the redo side.
      enabled = tasks->ToggleWillUndo() ? tasks->CanMenuUndo(text) : tasks->CanMenuRedo(text);
      if (enabled)
        msg.SetText(text);
    } else if (id == kCmnd_StepBackward.ID()) {
      // The step commands are only enabled or not; their text is left unchanged.
      enabled = tasks->CanUndo();
    } else if (id == kCmnd_StepForward.ID()) {
      enabled = tasks->CanRedo();
    }
  }
  // A command that cannot run now and an ID not known here end up in the same place: CExecutable
  // decides on them.
  if (!enabled)
    return CExecutable::HandleMenu(msg);
  msg.SetEnabled(true);
  return true;
}

// The application's documents -----------------------------------------------------------------

void CApplication::SelectDocument(CDocument* doc) {
  if (doc == nullptr)
    return;
  if (CWindow* window = doc->GetDocumentWindow())
    window->Select();
}

// The current document's window is preferred; the process's own choice applies when there is no
// current document or it has no window.
WindowRef CApplication::OSWindowOwner() {
  if (fCurrentDocument != nullptr)
    if (CWindow* window = fCurrentDocument->GetDocumentWindow())
      return window->GetOSWindow();
  return CProcess::OSWindowOwner();
}

void CApplication::HandleReopenApplication() {
  if (fCurrentDocument == nullptr)
    return;
  // Only a collapsed document window is restored; one that is already expanded is left as it is.
  CWindow* window = fCurrentDocument->GetDocumentWindow();
  if (window != nullptr && window->IsCollapsed())
    window->Normalize();
}

// Falls back to the executable's owner both when the document has no window and when that window
// has no system window.
WindowRef CDocument::OSWindowOwner() {
  if (CWindow* window = GetDocumentWindow())
    if (WindowRef w = window->GetOSWindow())
      return w;
  return CExecutable::OSWindowOwner();
}

} // namespace Tarvo
