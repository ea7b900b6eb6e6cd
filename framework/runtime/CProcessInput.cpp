//===- framework/runtime/CProcessInput.cpp --------------------------------===//
//
// Mouse, keys, gestures and commands.
//
//===----------------------------------------------------------------------===//
#include "framework/runtime/CProcess.h"

#include <cmath>

#include "framework/runtime/CExecutable.h"
#include "framework/runtime/CGesture.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CMouseState.h"
#include "framework/runtime/CTask.h"
#include "framework/runtime/FrameworkIDs.h"
#include "platform/menu/PlatMenu.h"
#include "platform/text/PlatShownText.h"
#include "framework/text/CString.h"
#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWin.h"

namespace Tarvo {

// Input records -------------------------------------------------------------------------

CMouseState::CMouseState(const plat::Event* event) : fModifiers(event), fTime(event) {
  // The pointer's place is asked of the system only for an event that
  // does not carry it.
  plat::HIPoint where;
  // Coordinates are rounded to the nearest whole point, halves away from zero: 99.6 gives 100,
  // where a plain cast would give 99, and -10.5 gives -11. A null event takes the other branch.
  if (event != nullptr && event->GetParameter(plat::kEventParamMouseLocation, where))
    fWhere = CPointL(static_cast<int32_t>(std::lround(where.x)),
                     static_cast<int32_t>(std::lround(where.y)));
  else
    fWhere = CMouse::Location();
}

CMouseClick::CMouseClick(const plat::Event* event, CObjID id) : CMouseState(event), fID(id) {
  // Starts at 1 so that a null event counts as a primary click. Numbers without a case, such as 6,
  // also end up as the primary button.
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


struct SystemCommand {
  uint32_t system;
  const CNamedItemID* command;
};

// Searched from the top by HandleHICommand, so each code should appear once. Codes are exactly
// four characters, hence the trailing space in "cut ".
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

// False both for a null event and for one that carries no command; HandleCommandUpdateStatus then
// falls back to the default handling.
bool ReadCommand(const THandlerInfo& info, plat::HICommand& command) {
  return info.event != nullptr && info.event->GetParameter(plat::kEventParamDirectObject, command);
}

} // namespace

// Mouse -----------------------------------------------------------------------------------

OSStatus CProcess::HandleMouseMoved(THandlerInfo& info) {
  // A move the loop's step has just given to MouseEvent is not walked again.
  if (fTrackMouse && (info.event == nullptr || info.event != fMouseEventDone))
    MouseEvent(CMouseState(info.event));
  // Runs even when MouseEvent was skipped, so the rest of the handler chain still sees the move.
  return HandleDefaultEvent(info);
}

// The call is virtual: a subclass that overrides HandleMouseMoved receives drags and modifier
// changes through it too.
OSStatus CProcess::HandleMouseDragged(THandlerInfo& info) { return HandleMouseMoved(info); }

// A modifier can change what the pointer means while the mouse stands still, so the change is
// treated as a move at the same place.
OSStatus CProcess::HandleRawKeyModifiersChanged(THandlerInfo& info) {
  return HandleMouseMoved(info);
}

// Keyboard ------------------------------------------------------------------------------------

OSStatus CProcess::HandleRawKeyDown(THandlerInfo& info) {
  // Returning 0 ends the handling once the bullseye takes the key. With no bullseye, or one that
  // declines, the event goes on to the next handler.
  CKeyboardMessage msg(info.event);
  if (CMessenger* bullseye = CMessenger::Bullseye())
    if (bullseye->ReceiveKeyboard(msg))
      return 0;
  return HandleDefaultEvent(info);
}

// The qualified name bypasses overrides: a subclass's HandleRawKeyDown sees presses and repeats,
// but not releases or text input, which come straight to this class's version.
OSStatus CProcess::HandleRawKeyUp(THandlerInfo& info) { return CProcess::HandleRawKeyDown(info); }

bool CProcess::InputWaiting() {
  // Class and kind are tested together because kinds are numbered within their class. Key releases
  // and plain mouse moves do not count as waiting input.
  auto steps = [](plat::EventRef e, void*) {
    if (e->Class() == plat::kEventClassKeyboard)
      return e->Kind() == plat::kEventRawKeyDown || e->Kind() == plat::kEventRawKeyRepeat;
    return e->Class() == plat::kEventClassMouse && e->Kind() == plat::kEventMouseWheelMoved;
  };
  return plat::FindSpecificEventInQueue(plat::GetMainEventQueue(), steps, nullptr) != nullptr;
}

OSStatus CProcess::HandleTextInputUnicodeForKeyEvent(THandlerInfo& info) {
  return CProcess::HandleRawKeyDown(info);
}

// Gestures ----------------------------------------------------------------------------------

OSStatus CProcess::HandleGestureSwipe(THandlerInfo& info) {
  plat::HIPoint direction;
  // Without a direction there is no gesture to send, so the error is answered and no window hears
  // of it.
  if (!info.event->GetParameter(plat::kEventParamSwipeDirection, direction))
    return plat::eventParameterNotFoundErr;
  GestureSwipe(CSwipeGesture(direction.x, direction.y, CMouseState(info.event)));
  return 0;
}

OSStatus CProcess::HandleGestureRotate(THandlerInfo& info) {
  plat::Float32 rotation;
  if (!info.event->GetParameter(plat::kEventParamRotationAmount, rotation))
    return plat::eventParameterNotFoundErr;
  // Set only after the amount was read, so an incomplete event does not begin a rotation.
  // HandleGestureEnded relies on this flag to know that a closing gesture is due.
  fRotating = true;
  // The sign is turned round: an event amount of 5 reaches the window as -5. Magnification below
  // is passed on unchanged.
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
  // Rotation and magnification can both be under way, so these are separate tests and one end
  // event can close both with the same mouse state.
  if (fRotating) {
    // Cleared before the call, so code that asks IsRotating during the closing gesture already
    // gets false. Magnification follows the same order.
    fRotating = false;
    GestureRotate(CRotateGesture(state));
  }
  if (fMagnifying) {
    fMagnifying = false;
    GestureMagnify(CMagnifyGesture(state));
  }
  return 0;
}

// Menus and commands -------------------------------------------------------------------------

bool CProcess::HandleHICommand(const plat::HICommand& command) {
  for (const SystemCommand& entry : kSystemCommands)
    if (entry.system == command.commandID) {
      // Only choices made from a menu are noted, and before the command is sent, so the note is
      // made whether or not anything handles it.
      if (command.attributes & plat::kHICommandFromMenu)
        plat::text::NoteChosenCommand(entry.command->ID().GetNameString().UTF8String(), plat::MenuChoiceRoute());
      CCommandMessage msg(this, entry.command->ID());
      CMessenger* bullseye = CMessenger::Bullseye();
      // False can mean that the code is known but no messenger took the command, as well as that
      // the code is not in the table.
      return bullseye != nullptr && bullseye->ReceiveCommand(msg);
    }
  return false;
}

// Answering false makes HandleCommandUpdateStatus leave the item to the default handling; the
// enabled value is then not used. An override must return true for its choice to take effect.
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
  // An item with command ID 0 cannot be found by its ID, so it is addressed by its menu and index.
  // Otherwise the ID is used, with no particular menu named.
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

// The bullseye's answer is dropped and 0 is returned even when there is no bullseye, so the
// default handling does not run for a quit request.
OSStatus CProcess::HandleAppQuit(THandlerInfo&) {
  CCommandMessage quit(this, kCmnd_Quit.ID());
  if (CMessenger* bullseye = CMessenger::Bullseye())
    bullseye->ReceiveCommand(quit);
  return 0;
}

bool CProcess::HandleCommand(const CCommandMessage& msg) {
  const CObjID id = msg.ID();
  // May be null, since MakeTaskStack answers null unless a program overrides it; each branch that
  // uses it checks first.
  CTaskStack* tasks = GetTaskStack();
  if (id == kCmnd_Undo.ID() || id == kCmnd_StepBackward.ID()) {
    // With nothing to undo, control leaves the chain and the command goes to
    // CExecutable::HandleCommand instead of being reported as handled. Redo and the toggle work
    // the same way.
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
    // The running executable may be a modal loop rather than the process, so closing starts from
    // it. The process marks only itself when none is running.
    if (CExecutable* running = CExecutable::GetRunning())
      running->SetAllClosing(true);
    else
      SetClosing(true);
    return true;
  }
  return CExecutable::HandleCommand(msg);
}

void CProcess::Bullseye_Changed() {
  CExecutable::Bullseye_Changed();
  // Comes after the base class has dealt with the change; the second argument asks the menu bar to
  // skip its prepare step.
  UpdateMainMenuBar(false, true);
}

} // namespace Tarvo
