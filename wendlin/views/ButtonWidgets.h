//===- wendlin/views/ButtonWidgets.h - Buttons, check boxes, value bases --===//
//
// The push button (which a window can mark as its default or cancel
// button through the button interface), the two-state check box, and the
// base of the value controls whose value slides between a minimum and a
// maximum (scroll bars, sliders and progress bars): the script's doubles
// against the control's 32-bit integers, scaled so that the control keeps
// at least two decimal digits.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_VIEWS_BUTTONWIDGETS_H
#define WENDLIN_VIEWS_BUTTONWIDGETS_H

#include "wendlin/views/HIViewWidget.h"

namespace Wendlin {

/// The default and cancel marks of a push button (interface kind 4).
class UIWidgetButtonInterface : public UIWidgetInterface {
public:
  virtual bool hasCancelMark() = 0;
  virtual void setCancelMark(bool on) = 0;
  virtual bool hasDefaultMark() = 0;
  virtual void setDefaultMark(bool on) = 0;
};

class MacOS_ButtonWidget : public MacOS_HIViewWidget {
public:
  /// -33 when the "style" list holds "TovikProfessional".
  explicit MacOS_ButtonWidget(ElementBase* element);
  ~MacOS_ButtonWidget() override;

  UIWidgetInterface* getInterface(int32_t kind) override;
  void getMinimumSize(uint32_t& width, uint32_t& height) override;
  /// At least 80 wide.
  void getPreferredSize(uint32_t& width, uint32_t& height) override;
  void getBorderInsets(NbCore::Rect& out) override;
  /// "onClick"; a handler that takes the click ends the hit, else the
  /// window's default and cancel handling follows.
  int32_t handleHit(CarbonUIEvent& event, int32_t part) override;

  virtual bool hasCancelMark() { return fCancel; }
  virtual void setCancelMark(bool on);
  virtual bool hasDefaultMark() { return fDefault; }
  virtual void setDefaultMark(bool on);

private:
  class Marks : public UIWidgetButtonInterface {
  public:
    explicit Marks(MacOS_ButtonWidget& button) : fButton(button) {}
    bool hasCancelMark() override { return fButton.hasCancelMark(); }
    void setCancelMark(bool on) override { fButton.setCancelMark(on); }
    bool hasDefaultMark() override { return fButton.hasDefaultMark(); }
    void setDefaultMark(bool on) override { fButton.setDefaultMark(on); }

  private:
    MacOS_ButtonWidget& fButton;
  };
  Marks fMarks{*this};
  bool fCancel = false;
  bool fDefault = false;
};

class MacOS_CheckboxWidget : public MacOS_HIViewWidget {
public:
  explicit MacOS_CheckboxWidget(ElementBase* element);
  void getBorderInsets(NbCore::Rect& out) override;
  /// The control toggled itself: the value is read, then "onClick".
  int32_t handleHit(CarbonUIEvent& event, int32_t part) override;
  /// "onClick" flips the value before the handlers hear of it.
  void notify(const NbCore::String& eventName, const NbCore::Array& arguments) override;
};

/// A radio button; its group is its run of adjacent radio-button siblings,
/// of which one at most is on.
class MacOS_RadioButtonWidget : public MacOS_HIViewWidget {
public:
  explicit MacOS_RadioButtonWidget(ElementBase* element);
  void getBorderInsets(NbCore::Rect& out) override;
  /// A click turns the button on; when that changed its value, the others
  /// of its group go off, last first; then "onClick".
  int32_t handleHit(CarbonUIEvent& event, int32_t part) override;
  /// "onClick" turns it on and the others of its group off, then sends one
  /// hit.
  void notify(const NbCore::String& eventName, const NbCore::Array& arguments) override;
};

class MacOS_HIViewSlidingValueWidget : public MacOS_HIViewWidget {
public:
  enum Kind : uint32_t { kProgressBar = 0, kScrollBar = 1, kSlider = 2 };
  MacOS_HIViewSlidingValueWidget(ElementBase* element, uint32_t kind);

  void getStepSizes(double& small, double& large) override {
    small = fSmallStep;
    large = fLargeStep;
  }
  void setStepSizes(double small, double large) override {
    fSmallStep = small;
    fLargeStep = large;
  }
  /// The control's values divided by the scale.
  void getRange(double& value, double& minimum, double& maximum) override;
  void setRange(double value, double minimum, double maximum) override;

  virtual void beginValueTracking();
  /// Whether the control's value moved since tracking began; false when
  /// no tracking ran.
  virtual bool endValueTracking();
  virtual bool isValueTracking() const { return fTracking; }
  /// True while setRange writes the control (its changes are no user's).
  virtual bool isSettingRange() const { return fSettingRange; }
  virtual void updateScale();

  uint32_t kind() const { return fKind; }
  double scale() const { return fScale; }

private:
  uint32_t fKind;
  double fValue = 0;
  double fMinimum = 0;
  double fMaximum = 0;
  double fScale = 1.0;
  double fSmallStep = 0;
  double fLargeStep = 0;
  bool fSettingRange = false;
  bool fTracking = false;
  int32_t fValueAtTrackingStart = 0;
};

/// A scroll bar: arrows step by the small step at most once every 2 ticks,
/// the page areas by the large step, the thumb follows the mouse; each step
/// sends "onChanging", the end of a press "onChange" once when the value
/// moved.
class MacOS_ScrollbarWidget : public MacOS_HIViewSlidingValueWidget {
public:
  explicit MacOS_ScrollbarWidget(ElementBase* element);
  bool isKeyboardFocusable() override { return false; }
  int32_t handleHit(CarbonUIEvent& event, int32_t part) override;
  /// The element's value plus the delta.
  int32_t handleScrollWheel(CarbonUIEvent& event, bool horizontal, int32_t delta) override;
  void beginValueTracking() override;
  plat::ControlActionProcPtr liveTrackingAction() override;
  void trackingEndedWithoutHit() override;
  /// One call of the action routine for part.
  void trackAction(int16_t part);

private:
  /// The end of a press: "onChange" when the value moved.
  void endTracking();

  uint32_t fLastActionTick = 0;
};

/// A progress bar; indeterminate when its element's maximum ('mxvl') is
/// not a finite number.
class MacOS_ProgressbarWidget : public MacOS_HIViewSlidingValueWidget {
public:
  explicit MacOS_ProgressbarWidget(ElementBase* element);
  bool isIndeterminate() const { return fIndeterminate; }

private:
  bool fIndeterminate = false;
};

/// A slider (plain style only): dragging the thumb, or pressing the track,
/// sends "onChanging" per move and "onChange" once at the end when the
/// value moved; the wheel adds its delta.
class MacOS_SliderWidget : public MacOS_HIViewSlidingValueWidget {
public:
  explicit MacOS_SliderWidget(ElementBase* element);
  /// A press starts the tracking before the control moves the thumb.
  int32_t handleControlEvent(CarbonUIEvent& event) override;
  int32_t handleHit(CarbonUIEvent& event, int32_t part) override;
  int32_t handleScrollWheel(CarbonUIEvent& event, bool horizontal, int32_t delta) override;
  plat::ControlActionProcPtr liveTrackingAction() override;
  void trackingEndedWithoutHit() override;
  /// One call of the action routine for part.
  void trackAction(int16_t part);

private:
  void endTracking();
};

} // namespace Wendlin

#endif
