//===- framework/controls/CEditPopupSlider.h - Number field with a drop-down slider
//
// A frameless number field with a drop-down arrow at its right end. A press
// on the arrow opens a slider pop-up right-aligned below the control and
// continues as a drag in it; a press longer than the double-click time
// closes it at the release, a quicker click leaves it open until it closes
// itself or the arrow is pressed again. Field and pop-up show the same
// value, and each of their value messages is sent on under the control's
// identifier. The pop-up is made at the first press and deleted with the
// control.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CEDITPOPUPSLIDER_H
#define FRAMEWORK_CONTROLS_CEDITPOPUPSLIDER_H

#include "framework/controls/CCustomSlider.h"
#include "framework/drawing/CFont.h"

namespace Tarvo {

class CEditNumber;
class CSliderPopup;

class CEditPopupSlider : public CPane, public CSliderControl {
public:
  /// From a layout: the slider's value properties, "control_font",
  /// "slider_positions" (101), the increments, "slider_ticks",
  /// "slider_tick_loc", and the field's format properties.
  CEditPopupSlider(CView& parent, CExpressView& layout);
  ~CEditPopupSlider() override;
  static CViewBuilderBase* GetBuilder();

  CObjID ID() const override { return CMessenger::ID(); }
  void ID(CObjID id) override { CMessenger::ID(id); }
  void SetValueAndLimits(CNumber value, CNumber minimum, CNumber maximum) override;
  virtual void Increment(bool major);
  virtual void Decrement(bool major);
  virtual CRectL GetItemFrame() const;
  virtual CRectL GetItemRect() const;
  virtual CRectL GetPopupRect() const;
  virtual void HandlePopupRollover(const CMouseState& state);
  CMessenger* GetDefaultBullseye() override;
  CMessenger* GetRetireBullseye() override;
  bool HandleCommand(const CCommandMessage& msg) override;
  bool HandleValue(const CValueMessage& msg) override;

  CPointL GetMinSize() const override;
  CPointL GetDefaultSize() const override;
  void Draw(const CRegion& region) override;
  void MouseEnter(const CMouseState& state) override { HandlePopupRollover(state); }
  void MouseMove(const CMouseState& state) override { HandlePopupRollover(state); }
  void MouseMoveContextual(const CMouseState& state) override { HandlePopupRollover(state); }
  void MouseLeave() override;
  void Click(const CMouseClick& click) override;
  bool HandleKeyboard(const CKeyboardMessage& msg) override;
  bool HandleHotKey(const CKeyboardMessage& msg) override;
  bool CanScrub() const override;
  void Scrub(const CMouseState& state, int32_t dx, int32_t dy) override;
  void DestructPane() override;

  /// The framed field's default width plus the arrow's for that height.
  static int32_t DefaultWidth(long height);

  CEditNumber* Edit() const { return fEdit; }
  CSliderPopup* Popup() const { return fPopup; }
  bool IsOpen() const { return fOpen; }

private:
  void RedrawArrow();
  void Close();

  CEditNumber* fEdit = nullptr;
  CSliderPopup* fPopup = nullptr;
  CFont fFont;
  long fSliderLength;
  CNumber fMinorIncrement;
  CNumber fMajorIncrement;
  ESliderTicks fTicks;
  CNumber fTickLocation;
  bool fArrowHighlight = false;
  bool fOpen = false;
};

} // namespace Tarvo

#endif
