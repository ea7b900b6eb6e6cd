//===- framework/controls/CPopupSlider.h - A button that drops a slider --===//
//
// A button face with an icon that opens a slider pop-up next to itself when
// pressed; the press continues as a drag in the pop-up's slider. A press
// that outlasts the double-click time closes the pop-up at the release; a
// quicker click leaves it open until it closes itself or the button is
// pressed again. The pop-up's value messages are sent on under the
// button's identifier. The pop-up is made at the first press and deleted
// with the button.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CPOPUPSLIDER_H
#define FRAMEWORK_CONTROLS_CPOPUPSLIDER_H

#include "framework/controls/CCustomSlider.h"
#include "framework/drawing/CIcon.h"

namespace Tarvo {

class CButtonGraphic;
class CSliderPopup;

class CPopupSlider : public CPane, public CSliderControl {
public:
  enum : unsigned long { kState_Open = 2, kState_Rollover = 4 };

  /// From a layout: the slider's value properties, "control_size",
  /// "control_orient", "slider_ticks", "slider_tick_loc", "button_style",
  /// "icon", "icon_offset_x"/"icon_offset_y", the pop-up's place
  /// ("popup_pos_x" 0, "popup_pos_y" 1, "menu_pos_x" 0, "menu_pos_y" 0),
  /// "slider_positions" (101) and the increments.
  CPopupSlider(CView& parent, CExpressView& layout);
  ~CPopupSlider() override;
  static CViewBuilderBase* GetBuilder();

  CObjID ID() const override { return CMessenger::ID(); }
  void ID(CObjID id) override { CMessenger::ID(id); }
  void SetValueAndLimits(CNumber value, CNumber minimum, CNumber maximum) override;
  virtual void SetPosition(double popupX, double popupY, double menuX, double menuY);
  virtual unsigned long GetState() const { return fState; }
  virtual void SetState(unsigned long state, bool redrawNow);
  virtual void DrawInterior(const CRegion& region, const CRectL& interior);
  bool HandleCommand(const CCommandMessage& msg) override;
  bool HandleValue(const CValueMessage& msg) override;
  /// The anchor (the bounds' point at the pop-up fractions) and the
  /// fractions of the pop-up placed on it.
  virtual void CalcPopupLocation(const CRectL& bounds, CPointL& anchor, double& fx,
                                 double& fy) const;

  CPointL GetMinSize() const override;
  CPointL GetDefaultSize() const override { return GetMinSize(); }
  void Draw(const CRegion& region) override;
  void MouseEnter(const CMouseState& state) override { MouseMove(state); }
  void MouseMove(const CMouseState& state) override;
  void MouseMoveContextual(const CMouseState& state) override { MouseMove(state); }
  void MouseLeave() override;
  void Click(const CMouseClick& click) override;
  void DestructPane() override;

  CSliderPopup* Popup() const { return fPopup; }
  CButtonGraphic* Graphic() const { return fGraphic; }
  long SliderLength() const { return fSliderLength; }

private:
  CButtonGraphic* fGraphic = nullptr;
  EControlSize fSize;
  EControlOrient fOrientation;
  ESliderTicks fTicks;
  CNumber fTickLocation;
  int32_t fButtonStyle;
  CIconSet fIcon;
  CPointL fIconOffset;
  unsigned long fState = 0;
  double fPopupPosX, fPopupPosY, fMenuPosX, fMenuPosY;
  CSliderPopup* fPopup = nullptr;
  long fSliderLength;
  CNumber fMinorIncrement;
  CNumber fMajorIncrement;
};

} // namespace Tarvo

#endif
