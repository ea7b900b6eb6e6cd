//===- framework/controls/CCustomButton.h - Self-drawn buttons' base ------===//
//
// A plain pane with the button interface: it keeps the value and three
// visual state flags (1 tracking, 2 pressed, 4 rollover), follows the mouse
// for rollover, tracks presses with CButtonTracker and reports a click by
// its kind (check: CValMsg<EButtonValue> kind 2; push and radio: a
// command). It draws nothing itself: subclasses draw from ButtonState(),
// GetValue() and the flags.
//
// CButtonTracker shows the button pressed while the mouse is held inside
// its press area; the outcome depends only on where the mouse was at the
// last step (a cancelled track with the mouse inside still clicks).
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CCUSTOMBUTTON_H
#define FRAMEWORK_CONTROLS_CCUSTOMBUTTON_H

#include "framework/controls/CButtonControl.h"
#include "framework/runtime/FrameworkStatics.h"
#include "framework/views/CTracker.h"

namespace Tarvo {

enum : unsigned long {
  kButtonFlag_Tracking = 1,
  kButtonFlag_Pressed = 2,
  kButtonFlag_Rollover = 4,
};

class CCustomButton : public CPane, public CButtonControl {
public:
  CCustomButton(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
                EButtonKind kind, EButtonValue value);
  /// From a layout: "button_kind" (push) and "button_value" (off).
  CCustomButton(CView& parent, CExpressView& layout);
  static CViewBuilderBase* GetBuilder();

  CObjID ID() const override { return CMessenger::ID(); }
  void ID(CObjID id) override { CMessenger::ID(id); }
  void MouseEnter(const CMouseState& state) override;
  void MouseMove(const CMouseState& state) override { MouseEnter(state); }
  void MouseMoveContextual(const CMouseState& state) override { MouseEnter(state); }
  void MouseLeave() override;
  void Click(const CMouseClick& click) override;
  void ClickContextual(const CMouseClick& click) override { Click(click); }

  virtual bool IsPressLocation(const CPointL& point) const;
  virtual void ButtonClicked();
  bool SimulatePress() override;
  virtual EButtonState ButtonState() const;
  virtual void GetState(EButtonValue& value, unsigned long& state) const;
  virtual void SetState(EButtonValue value, unsigned long state, bool now);
  EButtonValue GetValue() const override { return fValue; }
  void SetValue(EButtonValue value) override;
  virtual void GetButtonRegion(CRegion& region) const;

  unsigned long State() const { return fState; }

private:
  EButtonValue fValue;
  unsigned long fState = 0;
};

class CButtonTracker : public CTracker {
public:
  explicit CButtonTracker(CCustomButton& button) : CTracker(&button, 0), fButton(button) {}
  bool TrackBegin() override;
  bool TrackChange(bool moved, bool modifiersChanged) override;
  void TrackEnd(bool cancelled) override;

private:
  CCustomButton& fButton;
  EButtonValue fSavedValue = kOff;
  unsigned long fSavedFlags = 0;
  bool fInside = false;
};

} // namespace Tarvo

#endif
