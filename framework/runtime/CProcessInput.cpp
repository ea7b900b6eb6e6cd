//===- framework/runtime/CProcessInput.cpp --------------------------------===//
//
// Mouse, keys, gestures and commands.
//
//===----------------------------------------------------------------------===//
#include "framework/runtime/CProcess.h"

#include <cmath>

#include "framework/runtime/CExecutable.h"
#include "framework/runtime/CGesture.h"
#include "framework/menus/CMenu.h"
#include "platform/menu/PlatMenu.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CMouseState.h"
#include "framework/runtime/CTask.h"
#include "framework/runtime/CWindow.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/text/CString.h"
#include "platform/loop/PlatLoop.h"

namespace Tarvo {

// Input records -------------------------------------------------------------------------

CMouseState::CMouseState(const plat::Event* event)
    : fWhere(CMouse::Location()), fModifiers(event), fTime(event) {
  plat::HIPoint where;
  if (event != nullptr && event->GetParameter(plat::kEventParamMouseLocation, where))
    fWhere = CPointL(static_cast<int32_t>(std::lround(where.x)),
                     static_cast<int32_t>(std::lround(where.y)));
}

CMouseClick::CMouseClick(const plat::Event* event, CObjID id) : CMouseState(event), fID(id) {
  uint32_t button = 1;
  if (event != nullptr)
    event->GetParameter(plat::kEventParamMouseButton, button);
  switch (button) {
  case 2: fButton = kID_ContextButton.ID(); break;
  case 3: fButton = kID_TertiaryButton.ID(); break;
  case 4: fButton = kID_BackwardButton.ID(); break;
  case 5: fButton = kID_ForwardButton.ID(); break;
  default: fButton = kID_PrimaryButton.ID(); break;
  }
}

namespace {

constexpr uint32_t kMous = plat::FourCharCode("mous");

struct SystemCommand {
  uint32_t system;
  const CNamedItemID* command;
};

const SystemCommand kSystemCommands[] = {
    {plat::FourCharCode("abou"), &kCmnd_About},
    {plat::FourCharCode("clea"), &kCmnd_Clear},
    {plat::FourCharCode("copy"), &kCmnd_Copy},
    {plat::FourCharCode("cut "), &kCmnd_Cut},
    {plat::FourCharCode("past"), &kCmnd_Paste},
    {plat::FourCharCode("pref"), &kCmnd_Preferences},
    {plat::FourCharCode("quit"), &kCmnd_Quit},
    {plat::FourCharCode("redo"), &kCmnd_Redo},
    {plat::FourCharCode("sall"), &kCmnd_SelectAll},
    {plat::FourCharCode("undo"), &kCmnd_Undo},
};

bool ReadCommand(const THandlerInfo& info, plat::HICommand& command) {
  return info.event != nullptr && info.event->GetParameter(plat::kEventParamDirectObject, command);
}

} // namespace

// Mouse -----------------------------------------------------------------------------------

OSStatus CProcess::HandleMouseDown(THandlerInfo& info) {
  CMouseClick click(info.event, kMsg_MouseDown.ID());
  CDesktop* desktop = CDesktop::Get(true);
  const short part = desktop->FindWindow(click.Where(), nullptr);
  if (part == kPartMenuBar && click.Button() != kID_TertiaryButton.ID()) {
    if (CMessenger* bullseye = CMessenger::Bullseye())
      bullseye->PropagateMenuPrepare(nullptr, false);
    gMenuTracking = true;
    desktop->MenuSelect(click.Where());
    gMenuTracking = false;
    desktop->HiliteMenu(0);
    return 0;
  }
  return HandleDefaultEvent(info);
}

OSStatus CProcess::HandleMouseMoved(THandlerInfo& info) {
  if (fTrackMouse)
    MouseEvent(CMouseState(info.event));
  return HandleDefaultEvent(info);
}

OSStatus CProcess::HandleMouseDragged(THandlerInfo& info) { return HandleMouseMoved(info); }

OSStatus CProcess::HandleRawKeyModifiersChanged(THandlerInfo& info) {
  return HandleMouseMoved(info);
}

void CProcess::MouseEvent(const CMouseState& state) {
  if (!IsFrontProcess()) {
    CView::ClearMouseView();
    return;
  }
  CDesktop* desktop = CDesktop::Get(true);
  CWindow* window = nullptr;
  const short part = desktop->FindWindow(state.Where(), &window);
  if (part == kPartSystemWindow) {
    CView::ClearMouseView();
    return;
  }
  if (part == kPartContent) {
    // Without a framework window there is nothing of ours to follow; the
    // arrow is set below.
    if (window != nullptr && window->IsActive() && window->SupportsMouseEvents()) {
      if (window == desktop->DragWindow())
        return;
      CMouseState local(state);
      CPointL where = state.Where();
      window->GlobalToLocal(where);
      window->MouseInView(CMouseState(where, local.Modifiers(), local.Time()));
      return;
    }
  } else if (window != nullptr && window == desktop->DragWindow()) {
    return;
  }
  ArrowCursor().Set();
  CView::ClearMouseView();
}

bool CProcess::PreprocessEvent(plat::EventRef event, uint32_t eventClass, uint32_t kind) {
  CTip::TipEvent(event, eventClass, kind);
  if (eventClass != kMous || kind != 1 || !CPopup::PopupsAreOpen())
    return true;
  CMouseClick click(event, kMsg_MouseDown.ID());
  CDesktop* desktop = CDesktop::Get(true);
  CWindow* window = nullptr;
  const short part = desktop->FindWindow(click.Where(), &window);
  if (part > kPartSystemWindow) {
    if (!CPopup::PassWindowClick(window, click.Where()))
      return false;
    plat::EventRecord record;
    if (window != nullptr && (window->KindFlags() & CWindow::kKindActiveWhenFront) &&
        desktop->InModalState() && plat::ConvertEventRefToEventRecord(event, record)) {
      window->ClassicMouseDown(record, part);
      return false;
    }
  } else {
    CPopup::CloseAllPopups(true);
  }
  return true;
}

// Keyboard ------------------------------------------------------------------------------------

OSStatus CProcess::HandleRawKeyDown(THandlerInfo& info) {
  CKeyboardMessage msg(info.event);
  if (CMessenger* bullseye = CMessenger::Bullseye())
    if (bullseye->ReceiveKeyboard(msg))
      return 0;
  return HandleDefaultEvent(info);
}

OSStatus CProcess::HandleRawKeyUp(THandlerInfo& info) { return CProcess::HandleRawKeyDown(info); }

OSStatus CProcess::HandleTextInputUnicodeForKeyEvent(THandlerInfo& info) {
  return CProcess::HandleRawKeyDown(info);
}

bool CProcess::HandleKeyboard(const CKeyboardMessage& msg) {
  if (msg.IsOK()) {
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

// Gestures ----------------------------------------------------------------------------------

CWindow* CProcess::GestureWindow(const CPointL& where) const {
  CWindow* window = CWindow::WindowFromPoint(where);
  if (window == nullptr || !window->IsActive() || !window->SupportsMouseEvents())
    return nullptr;
  return window;
}

OSStatus CProcess::HandleGestureSwipe(THandlerInfo& info) {
  plat::HIPoint direction;
  if (!info.event->GetParameter(plat::kEventParamSwipeDirection, direction))
    return plat::eventParameterNotFoundErr;
  GestureSwipe(CSwipeGesture(direction.x, direction.y, CMouseState(info.event)));
  return 0;
}

OSStatus CProcess::HandleGestureRotate(THandlerInfo& info) {
  plat::Float32 rotation;
  if (!info.event->GetParameter(plat::kEventParamRotationAmount, rotation))
    return plat::eventParameterNotFoundErr;
  fRotating = true;
  GestureRotate(CRotateGesture(-rotation.value, CMouseState(info.event)));
  return 0;
}

OSStatus CProcess::HandleGestureMagnify(THandlerInfo& info) {
  plat::Float32 amount;
  if (!info.event->GetParameter(plat::kEventParamMagnificationAmount, amount))
    return plat::eventParameterNotFoundErr;
  fMagnifying = true;
  GestureMagnify(CMagnifyGesture(amount.value, CMouseState(info.event)));
  return 0;
}

OSStatus CProcess::HandleGestureEnded(THandlerInfo& info) {
  const CMouseState state(info.event);
  if (GestureWindow(state.Where()) == nullptr)
    return 0;
  if (fRotating) {
    fRotating = false;
    GestureRotate(CRotateGesture(state));
  }
  if (fMagnifying) {
    fMagnifying = false;
    GestureMagnify(CMagnifyGesture(state));
  }
  return 0;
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

// Menus and commands -------------------------------------------------------------------------

OSStatus CProcess::HandleCommandProcess(THandlerInfo& info) {
  plat::HICommand command;
  if (!ReadCommand(info, command) || command.commandID == 0)
    return HandleDefaultEvent(info);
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

bool CProcess::HandleHICommand(const plat::HICommand& command) {
  for (const SystemCommand& entry : kSystemCommands)
    if (entry.system == command.commandID) {
      CCommandMessage msg(this, entry.command->ID());
      CMessenger* bullseye = CMessenger::Bullseye();
      return bullseye != nullptr && bullseye->ReceiveCommand(msg);
    }
  return false;
}

bool CProcess::UpdateHICommand(const plat::HICommand&, bool& enabled) {
  enabled = false;
  return false;
}

OSStatus CProcess::HandleCommandUpdateStatus(THandlerInfo& info) {
  plat::HICommand command;
  if (!ReadCommand(info, command))
    return HandleDefaultEvent(info);
  bool enabled = false;
  if (!UpdateHICommand(command, enabled))
    return HandleDefaultEvent(info);
  if (command.commandID == 0 && (command.attributes & plat::kHICommandFromMenu) &&
      command.menu != nullptr) {
    auto* menu = static_cast<plat::Menu*>(command.menu);
    if (enabled)
      plat::EnableMenuItem(menu, command.menuItemIndex);
    else
      plat::DisableMenuItem(menu, command.menuItemIndex);
  } else {
    plat::EnableMenuCommand(nullptr, command.commandID, enabled);
  }
  return 0;
}

OSStatus CProcess::HandleAppQuit(THandlerInfo&) {
  CCommandMessage quit(this, kCmnd_Quit.ID());
  if (CMessenger* bullseye = CMessenger::Bullseye())
    bullseye->ReceiveCommand(quit);
  return 0;
}

bool CProcess::HandleCommand(const CCommandMessage& msg) {
  const CObjID id = msg.ID();
  CTaskStack* tasks = GetTaskStack();
  if (id == kCmnd_Undo.ID() || id == kCmnd_StepBackward.ID()) {
    if (tasks != nullptr && tasks->CanUndo()) {
      tasks->Undo();
      return true;
    }
  } else if (id == kCmnd_Redo.ID() || id == kCmnd_StepForward.ID()) {
    if (tasks != nullptr && tasks->CanRedo()) {
      tasks->Redo();
      return true;
    }
  } else if (id == kCmnd_UndoRedo.ID()) {
    if (tasks != nullptr && (tasks->CanUndo() || tasks->CanRedo())) {
      tasks->Toggle();
      return true;
    }
  } else if (id == kCmnd_Quit.ID()) {
    if (CExecutable* running = CExecutable::GetRunning())
      running->SetAllClosing(true);
    else
      SetClosing(true);
    return true;
  }
  return CExecutable::HandleCommand(msg);
}

bool CProcess::HandleMenu(const CMenuMessage& msg) {
  CDesktop* desktop = CDesktop::Get(false);
  if (!IsFrontProcess() || (desktop != nullptr && desktop->InModalState()))
    return CExecutable::HandleMenu(msg);
  const CObjID id = msg.ID();
  CTaskStack* tasks = GetTaskStack();
  bool enabled = false;
  if (tasks != nullptr) {
    CString text;
    if (id == kCmnd_Undo.ID()) {
      if ((enabled = tasks->CanMenuUndo(text)))
        msg.SetText(text);
    } else if (id == kCmnd_Redo.ID()) {
      if ((enabled = tasks->CanMenuRedo(text)))
        msg.SetText(text);
    } else if (id == kCmnd_UndoRedo.ID()) {
      enabled = tasks->ToggleWillUndo() ? tasks->CanMenuUndo(text) : tasks->CanMenuRedo(text);
      if (enabled)
        msg.SetText(text);
    } else if (id == kCmnd_StepBackward.ID()) {
      enabled = tasks->CanUndo();
    } else if (id == kCmnd_StepForward.ID()) {
      enabled = tasks->CanRedo();
    }
  }
  if (!enabled)
    return CExecutable::HandleMenu(msg);
  msg.SetEnabled(true);
  return true;
}

void CProcess::Bullseye_Changed() {
  CExecutable::Bullseye_Changed();
  UpdateMainMenuBar(false, true);
}

} // namespace Tarvo
