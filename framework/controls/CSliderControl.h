//===- framework/controls/CSliderControl.h - The value model of sliders ---===//
//
// CSliderControl: a value between a minimum and a maximum, kept consistent
// (CheckValues), with one abstract entry point through which a control
// applies a new triple, and ChangeValue, which applies a value and
// announces it as a CValMsg<CNumber> of kind 2.
//
// CScrollbarControl adds the page (the visible part of the range) and the
// steps of an arrow and a page area.
//
// The tracker that hands every step of the tracking loop back to the view,
// CViewTracker, lies with the other trackers (framework/views/CTracker.h).
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CSLIDERCONTROL_H
#define FRAMEWORK_CONTROLS_CSLIDERCONTROL_H

#include "framework/runtime/CNumber.h"
#include "framework/runtime/CObjID.h"
#include "framework/views/CTracker.h"

namespace Tarvo {

enum ESliderOrient : int32_t { kSlider_AutoOrient = 0, kSlider_Horizontal = 1, kSlider_Vertical = 2 };

class CSliderControl {
public:
  /// Stores the numbers unchecked; the owner calls CheckValues.
  CSliderControl(CNumber value, CNumber minimum, CNumber maximum)
      : fValue(value), fMinimum(minimum), fMaximum(maximum) {}
  virtual ~CSliderControl() = default;

  virtual CObjID ID() const = 0;
  virtual void ID(CObjID id) = 0;
  virtual CNumber GetValue() const { return fValue; }
  virtual CNumber GetMinimum() const { return fMinimum; }
  virtual CNumber GetMaximum() const { return fMaximum; }
  virtual void SetValue(CNumber v) { SetValueAndLimits(v, fMinimum, fMaximum); }
  virtual void SetMinimum(CNumber m) { SetValueAndLimits(fValue, m, fMaximum); }
  virtual void SetMaximum(CNumber m) { SetValueAndLimits(fValue, fMinimum, m); }
  virtual void SetLimits(CNumber lo, CNumber hi) { SetValueAndLimits(fValue, lo, hi); }
  virtual void SetValueAndLimits(CNumber value, CNumber minimum, CNumber maximum) = 0;
  /// Applies v and, when it changed (or always), sends kind 2 (new, old,
  /// old) from the pane this model belongs to.
  virtual void ChangeValue(CNumber v, bool always);
  /// maximum >= minimum; value pinned into them (NaN to the minimum).
  virtual void CheckValues();

  /// lo when v < lo or v is NaN, hi when v > hi, else v.
  static CNumber TPin(CNumber v, CNumber lo, CNumber hi);

protected:
  CNumber fValue;
  CNumber fMinimum;
  CNumber fMaximum;
};

class CScrollbarControl : public CSliderControl {
public:
  CScrollbarControl(CNumber value, CNumber minimum, CNumber maximum, CNumber page,
                    CNumber buttonInc, CNumber pageInc);

  virtual CNumber GetPage() const { return fPage; }
  virtual CNumber GetButtonInc() const { return fButtonInc; }
  virtual CNumber GetPageInc() const { return fPageInc; }
  virtual void SetPage(CNumber page) { SetParameters(fValue, fMinimum, fMaximum, page); }
  virtual void SetButtonInc(CNumber inc) { fButtonInc = inc; }
  virtual void SetPageInc(CNumber inc) { fPageInc = inc; }
  virtual void SetParameters(CNumber value, CNumber minimum, CNumber maximum, CNumber page) = 0;
  void SetValueAndLimits(CNumber value, CNumber minimum, CNumber maximum) override {
    SetParameters(value, minimum, maximum, fPage);
  }

protected:
  CNumber fPage;
  CNumber fButtonInc;
  CNumber fPageInc;
};

} // namespace Tarvo

#endif
