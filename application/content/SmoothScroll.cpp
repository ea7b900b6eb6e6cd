//===- application/content/SmoothScroll.cpp - Eased scrolling of a view ----===//
#include "application/content/SmoothScroll.h"

#include <algorithm>

#include "framework/runtime/CSystemTime.h"
#include "framework/views/CView.h"
#include "framework/drawing/CSystemPort.h"

namespace KelvraUI {

void EasingFunction::Setup(float duration, float total) {
  fDuration = duration;
  fTotal = total;
}

float EasingFunction::GetValue(float t) const {
  if (t >= fDuration)
    return fTotal;
  const float rest = 1.0f - t / fDuration;
  return (1.0f - rest * rest) * fTotal;
}

EasingFunction& SmoothScroll::Setup(Tarvo::CView* view, int32_t dx, int32_t dy) {
  fView = view;
  fVertical = dy != 0;
  fDistance = fVertical ? dy : dx;
  fEasing.Setup(kDuration, static_cast<float>(fDistance));
  return fEasing;
}

void SmoothScroll::Run() {
  if (fView == nullptr)
    return;
  // The clock counts from system start: the difference is taken before it
  // becomes a float, which would lose the milliseconds after a long uptime.
  const double start = Tarvo::CSystemTime::Now().Seconds();
  int32_t position = 0;
  float cap = kStepCap;
  while (position != fDistance) {
    const auto elapsed = static_cast<float>(Tarvo::CSystemTime::Now().Seconds() - start);
    const float t = std::min(elapsed, cap);
    // Truncation toward zero keeps every position between 0 and the distance.
    const auto target = static_cast<int32_t>(fEasing.GetValue(t));
    const int32_t step = target - position;
    fView->ScrollView(fVertical ? 0 : step, fVertical ? step : 0, true, false);
    // The view's port is its window's: the step shows at once.
    if (Tarvo::CSystemPort* port = fView->GetPort())
      port->FlushPortBuffer();
    position = target;
    cap += kStepCap;
  }
}

} // namespace KelvraUI
