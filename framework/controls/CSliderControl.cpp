//===- framework/controls/CSliderControl.cpp - The value model of sliders -===//
#include "framework/controls/CSliderControl.h"

#include <cmath>

#include "framework/runtime/CValueMessage.h"
#include "framework/views/CPane.h"

namespace Tarvo {

// Keeps a number within its limits and reports changes to it. ChangeValue applies a number through
// the subclass's SetValueAndLimits, reads back what was really stored, and sends a message only if
// that differs or the caller insists.
CNumber CSliderControl::TPin(CNumber v, CNumber lo, CNumber hi) {
  if (std::isnan(v.Value()) || v.Value() < lo.Value())
    return lo;
  if (v.Value() > hi.Value())
    return hi;
  return v;
}

void CSliderControl::CheckValues() {
  // The limits are settled before the value: minimum 10, maximum 5 and value 7 become 10, 10 and
  // 10.
  if (fMaximum.Value() < fMinimum.Value())
    fMaximum = fMinimum;
  fValue = TPin(fValue, fMinimum, fMaximum);
}

void CSliderControl::ChangeValue(CNumber v, bool always) {
  const CNumber old = GetValue();
  SetValueAndLimits(v, fMinimum, fMaximum);
  const CNumber now = GetValue();
  if (!always && now.Value() == old.Value())
    return;
  // The model is no view itself, so a message goes out only when the complete object is also a
  // CPane.
  if (auto* pane = dynamic_cast<CPane*>(this))
    pane->SendValue(CValMsg<CNumber>(pane, ID(), kValue_Changed, now, old, old));
}

CScrollbarControl::CScrollbarControl(CNumber value, CNumber minimum, CNumber maximum,
                                     CNumber page, CNumber buttonInc, CNumber pageInc)
    : CSliderControl(value, minimum, maximum), fPage(page), fButtonInc(buttonInc),
      fPageInc(pageInc) {
  // The base constructor stores its numbers unchecked, so they are put in order here.
  CheckValues();
}

} // namespace Tarvo
