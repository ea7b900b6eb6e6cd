//===- framework/controls/CButtonControl.h - What every button answers ---===//
//
// The small interface of the framework's buttons: a kind (push, check,
// radio) and a value (off, on, neutral), a press from the keyboard, and an
// identifier. System buttons and self-drawn buttons implement it; the
// window and the group pane find it by a checked downcast.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CBUTTONCONTROL_H
#define FRAMEWORK_CONTROLS_CBUTTONCONTROL_H

#include <cstdint>

#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/CObjID.h"

namespace Tarvo {

enum EButtonKind : int32_t { kPushButton = 0, kCheckButton = 1, kRadioButton = 2 };

class CButtonControl {
public:
  explicit CButtonControl(EButtonKind kind) : fKind(kind) {}
  virtual ~CButtonControl() = default;

  virtual CObjID ID() const = 0;
  virtual void ID(CObjID id) = 0;
  /// Presses the button as a click would; true when it was pressed.
  virtual bool SimulatePress() = 0;
  virtual bool HasNeutralValue() const { return false; }
  virtual EButtonValue GetValue() const = 0;
  virtual void SetValue(EButtonValue value) = 0;

  EButtonKind Kind() const { return fKind; }
  bool IsRadioKind() const { return fKind == kRadioButton; }
  EButtonValue Value() const { return GetValue(); }
  void Value(EButtonValue value) { SetValue(value); }
  bool IsOn() const { return GetValue() == kOn; }
  bool IsOff() const { return GetValue() == kOff; }
  void Set(bool on) { SetValue(on ? kOn : kOff); }
  void SetOn() { SetValue(kOn); }
  void SetOff() { SetValue(kOff); }
  /// Off and neutral become on, on becomes off.
  void Toggle() { SetValue(GetValue() == kOn ? kOff : kOn); }

private:
  EButtonKind fKind;
};

} // namespace Tarvo

#endif
