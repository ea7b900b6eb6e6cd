//===- framework/runtime/CMessenger.h - Receivers of messages -------------===//
//
// CMessenger is the root of everything that receives messages: the process
// and application, executables, windows, views, controls and the program's
// controllers. Each messenger has
//
//   - a supervisor (not owned), set by subclasses: a message a messenger
//     does not handle travels up the supervisor chain until one handles it;
//   - a target (not owned): the supervised messenger through which
//     keyboard-directed traffic goes on. Following targets down from the
//     process reaches the bullseye, the one messenger that has the keyboard
//     focus. Flags say whether a messenger may be a target and a bullseye;
//   - an identifier by which an owner finds it (Locate).
//
// Every live messenger is in one registry, so that a delayed delivery can
// tell whether its recipient still exists (IsValid). Messages are passed
// as const references and live for the send.
//
// For every message kind K (Command, Value, Keyboard, Menu, Other):
// SendK gives the message to the supervisor's ReceiveK; ReceiveK tries the
// own HandleK and then the supervisor's ReceiveK; HandleK answers false
// here. Apple events have ReceiveApple and HandleApple only. A bool passed
// through the target operations means force: a refusal in ConfirmSurrender
// is overridden.
//
// Main thread only: the registry and the current bullseye carry no lock.
// Executables and views inherit CMessenger as a virtual base.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CMESSENGER_H
#define FRAMEWORK_RUNTIME_CMESSENGER_H

#include <cstdint>

#include "framework/runtime/CObjID.h"

namespace plat {
class Window;
} // namespace plat

namespace Tarvo {

class CAppleEventMessage;
class CCommandMessage;
class CExecutable;
class CKeyboardMessage;
class CMenu;
class CMenuMessage;
class CMessage;
class CValueMessage;

/// A system window reference; null when none.
using WindowRef = plat::Window*;

class CMessenger {
public:
  enum : uint32_t {
    kCanTarget = 1,
    kCanBullseye = 2,
    kIsTarget = 4,
    kIsBullseye = 8,
  };

  CMessenger();
  virtual ~CMessenger();
  CMessenger(const CMessenger&) = delete;
  CMessenger& operator=(const CMessenger&) = delete;

  // Process-wide
  /// The current bullseye; the process's messenger when there is none;
  /// null without a process either.
  static CMessenger* Bullseye();
  /// The current bullseye's ConfirmSurrender(force); true without one.
  static bool ConfirmBullseyeSurrender(bool force);
  /// Whether m is a live messenger.
  static bool IsValid(const CMessenger* m);

  // Links
  CMessenger* Supervisor() const { return fSupervisor; }
  CMessenger* Target() const { return fTarget; }
  uint32_t StateFlags() const { return fState; }
  /// Clears the target link when it points to m (m not null).
  void VoidTarget(CMessenger* m);

  // Identity and lookup, in slot order
  virtual CObjID ID() const { return fID; }
  virtual void ID(CObjID id) { fID = id; }
  /// This messenger when its identifier is id, else SubLocate(id).
  virtual CMessenger* Locate(CObjID id);
  /// Null here; owners search what they own.
  virtual CMessenger* SubLocate(CObjID id);

  // Target chain
  virtual bool CanTarget() const { return fState & kCanTarget; }
  virtual bool CanBullseye() const {
    return (fState & (kCanTarget | kCanBullseye)) == (kCanTarget | kCanBullseye);
  }
  virtual bool IsTarget() const { return fState & kIsTarget; }
  virtual bool IsBullseye() const { return fState & kIsBullseye; }
  virtual void SetCanTarget(bool can);
  virtual void SetCanBullseye(bool can);
  /// The deepest messenger down the target links that may be a bullseye;
  /// GetDefaultBullseye when none may.
  virtual CMessenger* GetTargetBullseye();
  /// This messenger when it may be a bullseye, else null.
  virtual CMessenger* GetDefaultBullseye();
  /// This messenger when it may be a bullseye, else the supervisor's answer.
  virtual CMessenger* GetReceiverBullseye();
  virtual CMessenger* GetRetireBullseye();
  virtual bool BecomeTarget(bool force);
  virtual bool BecomeBullseye(bool force);
  /// Hands the focus back up (to the process when nobody above takes it).
  virtual bool RetireTarget(bool force);
  virtual bool RetireBullseye(bool force);
  /// True here; fields that hold an invalid value refuse unless forced.
  virtual bool ConfirmSurrender(bool force);
  virtual void ActivateBullseye();
  virtual void DeactivateBullseye();
  virtual void BullseyeSelect() {}
  virtual bool BecomeBullseyeWithSelect(bool force);

  // Windows
  virtual WindowRef OSWindowTarget();
  virtual WindowRef OSWindowFocus();
  virtual WindowRef OSWindowOwner();
  virtual WindowRef EnclosingOSWindowTarget();
  virtual WindowRef EnclosingOSWindowOwner();
  virtual CExecutable* DefaultWindowOwner();

  // Menus
  /// Own PrepareMenu, then the supervisor's PropagateMenuPrepare. A null
  /// menu stands for the whole menu bar.
  virtual void PropagateMenuPrepare(CMenu* menu, bool flag);

  // Messages
  virtual bool Send(const CMessage& msg);
  /// Dispatches on the message's dynamic type.
  virtual bool Receive(const CMessage& msg);
  virtual bool SendCommand(const CCommandMessage& msg);
  virtual bool ReceiveCommand(const CCommandMessage& msg);
  virtual bool HandleCommand(const CCommandMessage& msg);
  virtual bool SendValue(const CValueMessage& msg);
  virtual bool ReceiveValue(const CValueMessage& msg);
  virtual bool HandleValue(const CValueMessage& msg);
  virtual bool SendKeyboard(const CKeyboardMessage& msg);
  virtual bool ReceiveKeyboard(const CKeyboardMessage& msg);
  virtual bool HandleKeyboard(const CKeyboardMessage& msg);
  virtual bool SendMenu(const CMenuMessage& msg);
  virtual bool ReceiveMenu(const CMenuMessage& msg);
  virtual bool HandleMenu(const CMenuMessage& msg);
  virtual bool SendOther(const CMessage& msg);
  virtual bool ReceiveOther(const CMessage& msg);
  virtual bool HandleOther(const CMessage& msg);
  virtual bool ReceiveApple(const CAppleEventMessage& msg);
  virtual bool HandleApple(const CAppleEventMessage& msg);

  // Flag changes
  virtual void SetTarget(bool on);
  virtual void SetBullseye(bool on);
  virtual bool Surrender(bool force);
  /// The supervisor's side of BecomeBullseye: makes child the target.
  virtual bool DirectTarget(CMessenger* child, bool force);
  /// Keyboard_Activate and Bullseye_Changed here and up the chain.
  virtual void ReportChangedBullseye();

  // Hooks, empty here
  virtual void Target_Enable() {}
  virtual void Target_Disable() {}
  virtual void Bullseye_Enable() {}
  virtual void Bullseye_Disable() {}
  virtual void Target_Activate() {}
  virtual void Target_Deactivate() {}
  virtual void Bullseye_Activate() {}
  virtual void Bullseye_Deactivate() {}
  virtual void Bullseye_Changed() {}
  virtual void Keyboard_Activate() {}
  virtual void PrepareMenu(CMenu*, bool) {}

protected:
  /// Subclasses link the messenger into the supervisor chain.
  void SetSupervisor(CMessenger* supervisor) { fSupervisor = supervisor; }

private:
  CMessenger* fSupervisor = nullptr;
  CMessenger* fTarget = nullptr;
  CObjID fID;
  uint32_t fState = 0;
};

} // namespace Tarvo

#endif
