//===- framework/controls/CScrollBar.cpp - System scroll bar and size box -===//
#include "framework/controls/CScrollBar.h"
#include "framework/layout/CExpressView.h"

#include <algorithm>
#include <cmath>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/views/CCursor.h"
#include "framework/windows/CLiveResizer.h"
#include "framework/windows/CWindow.h"
#include "platform/theme/PlatThemeControls.h"

namespace Tarvo {

// Scale mapping ----------------------------------------------------------------

int32_t CScrollBar::ScrollMax(CNumber minimum, CNumber maximum) {
  // The bounds may come in either order. The negated test also turns away a NaN span, which a
  // plain comparison with zero would let through.
  const double span = std::fabs(maximum.Value() - minimum.Value());
  if (!(span > 0))
    return 0;
  // The control works in whole steps from 0 to at most 32767. A span of 0.5 gets one step, 100
  // gets 100, and 100000 is squeezed into 32767.
  return static_cast<int32_t>(std::min(32767.0, std::ceil(span)));
}

int32_t CScrollBar::ValueToScroll(CNumber value, CNumber minimum, CNumber maximum) {
  if (maximum.Value() == minimum.Value())
    return 0;
  const double s = ScrollMax(minimum, maximum);
  // The signed span also serves a range whose minimum is the larger. In 0 to 100000 the value
  // 50000 gives 16383.5, rounded to 16384.
  return static_cast<int32_t>(
      std::lround((value.Value() - minimum.Value()) * s / (maximum.Value() - minimum.Value())));
}

int32_t CScrollBar::ScrollPage(CNumber page, CNumber minimum, CNumber maximum) {
  const double span = std::fabs(maximum.Value() - minimum.Value());
  if (!(span > 0))
    return 0;
  // The page is scaled by the same steps per unit as the values, so the thumb keeps its proportion
  // when a long range is squeezed.
  return static_cast<int32_t>(std::lround(ScrollMax(minimum, maximum) * page.Value() / span));
}

CNumber CScrollBar::ScrollToValue(int32_t scroll, CNumber minimum, CNumber maximum) {
  const int32_t s = ScrollMax(minimum, maximum);
  if (s == 0)
    return minimum;
  // Not an exact inverse once the range is squeezed: step 16384 of 0 to 100000 comes back as about
  // 50001.5, not 50000. This is why fValue holds the real value and is not read back from the
  // control without need.
  return minimum.Value() + (maximum.Value() - minimum.Value()) * scroll / s;
}

int32_t CScrollBar::DefaultThickness() { return ThemeItemSize(plat::kThemeMetricScrollBarWidth); }
int32_t CScrollBar::DefaultOverlap() { return ThemeItemSize(plat::kThemeMetricScrollBarOverlap); }

// CScrollBar ---------------------------------------------------------------------

CScrollBar::CScrollBar(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                       CObjID id, ESliderOrient orientation, CNumber value, CNumber minimum,
                       CNumber maximum, CNumber page)
    : CSystemControl(parent, frame, CRectL(), options, binding, id, parent.ControlFont()),
      CScrollbarControl(value, minimum, maximum, page, 1, 10) {
  // With automatic orientation a square frame counts as horizontal.
  fVertical = orientation == kSlider_Vertical ||
              (orientation == kSlider_AutoOrient && frame.Width() < frame.Height());
  // Without a window no system control is made here; the values are still held, and SetParameters
  // checks for a null control.
  if (GetWindow() == nullptr)
    return;
  CreateControl(CString(), ValueToScroll(fValue, fMinimum, fMaximum), 0,
                ScrollMax(fMinimum, fMaximum), plat::kControlScrollBarLiveProc);
  plat::SetControlViewSize(fControl, ScrollPage(fPage, fMinimum, fMaximum));
}

CScrollBar::CScrollBar(CView& parent, CExpressView& layout)
    : CScrollBar(parent, YvoFrame(layout, &parent), YvoViewOptions(layout), YvoViewBinding(layout),
                 YvoViewID(layout),
                 YvoSliderOrientation(layout, kSlider_AutoOrient),
                 YvoSliderValue(layout, 0),
                 YvoSliderMin(layout, 0),
                 YvoSliderMax(layout, 0),
                 YvoScrollPage(layout, 0)) {
  // The delegated constructor has already set increments of 1 and 10. They are used only by
  // HandleAction and not passed to the system control, so setting them afterwards is enough.
  fButtonInc = YvoScrollButtonInc(layout, 1);
  fPageInc = YvoScrollPageInc(layout, 10);
  YvoViewTips(layout, *this);
}

CPointL CScrollBar::GetMinSize() const {
  const int32_t t = DefaultThickness();
  return fVertical ? CPointL(t, DefaultLength()) : CPointL(DefaultLength(), t);
}

void CScrollBar::SetParameters(CNumber value, CNumber minimum, CNumber maximum, CNumber page) {
  const CNumber v = fValue, lo = fMinimum, hi = fMaximum, p = fPage;
  fValue = value;
  fMinimum = minimum;
  fMaximum = maximum;
  fPage = page;
  // Runs before the comparison, so it is the checked values, not the raw arguments, that decide
  // whether anything changed.
  CheckValues();
  if (fValue.Value() == v.Value() && fMinimum.Value() == lo.Value() &&
      fMaximum.Value() == hi.Value() && fPage.Value() == p.Value())
    return;
  if (fControl == nullptr)
    return;
  Hidden([&] {
    // The maximum goes in before the value, so a value beyond the old range is set only once the
    // new range is in place.
    plat::SetControlMaximum(fControl, ScrollMax(fMinimum, fMaximum));
    plat::SetControlValue(fControl, ValueToScroll(fValue, fMinimum, fMaximum));
    plat::SetControlViewSize(fControl, ScrollPage(fPage, fMinimum, fMaximum));
  });
  if (IsVisible())
    InvalidateContent();
}

void CScrollBar::Send(long kind, CNumber value, CNumber old, CNumber start) {
  SendValue(CValMsg<CNumber>(this, ID(), kind, value, old, start));
}

void CScrollBar::ClickControl(const CMouseClick& click) {
  // Lives on the stack for the length of TrackControl, which hands it to HandleAction as userData;
  // the pointer must not be kept after that.
  TScrollData data{fValue, fValue, fValue};
  TrackControl(click, &data);
}

// Dragging the thumb from 10 over 25 to 40 sends, as new, old and start value, tracking 25, 10, 10
// and 40, 25, 10, then on release changed 40, 10, 10 and track end 40, 40, 10. Buttons and page
// areas instead send a tracking and a changed message for each step that moves the value.
void CScrollBar::HandleAction(ETrackAction action, TTrackData& track, void* userData,
                              int16_t part) {
  auto* data = static_cast<TScrollData*>(userData);
  if (data == nullptr)
    return;
  switch (action) {
  case kTrack_Begin:
    Send(kValue_TrackBegin, data->startValue, data->startValue, data->startValue);
    break;
  case kTrack_Continue: {
    track.part = part;
    if (part == plat::kControlIndicatorPart) {
      track.value = plat::GetControlValue(fControl);
      // Two last values are kept: track holds control steps, data holds real values. Converting
      // only when the step has moved keeps a press on a resting thumb from replacing fValue by its
      // rounded equivalent.
      if (track.value != track.lastValue) {
        const CNumber now = ScrollToValue(track.value, fMinimum, fMaximum);
        fValue = now;
        data->value = now;
        if (now.Value() != data->lastValue.Value()) {
          Send(kValue_Tracking, now, data->lastValue, data->startValue);
          data->lastValue = now;
        }
        track.lastValue = track.value;
      }
    } else {
      const CNumber v = fValue;
      // Steps are taken on the real value, not on the control's position. In 0 to 100000 a step
      // from 0 to 1 counts as a change although the thumb stays at step 0.
      double next = v.Value();
      switch (part) {
      case plat::kControlUpButtonPart: next -= fButtonInc.Value(); break;
      case plat::kControlDownButtonPart: next += fButtonInc.Value(); break;
      case plat::kControlPageUpPart: next -= fPageInc.Value(); break;
      case plat::kControlPageDownPart: next += fPageInc.Value(); break;
      default: break;
      }
      const CNumber now = TPin(next, fMinimum, fMaximum);
      fValue = now;
      data->value = now;
      // At the end of the range the pinned value equals the old one, so holding the button there
      // sends nothing. Otherwise fValue and the control are both updated before the messages go
      // out, so receivers see the new state.
      if (now.Value() != v.Value()) {
        track.value = ValueToScroll(now, fMinimum, fMaximum);
        plat::SetControlValue(fControl, track.value);
        Send(kValue_Tracking, now, data->lastValue, data->startValue);
        Send(kValue_Changed, now, data->lastValue, data->lastValue);
        data->lastValue = now;
        track.lastValue = track.value;
      }
    }
    track.lastPart = part;
    break;
  }
  case kTrack_End:
    // Only a thumb drag still owes its changed message, since the other parts sent theirs at each
    // step. A drag that returns to its start sends none.
    if (track.startPart == plat::kControlIndicatorPart &&
        data->value.Value() != data->startValue.Value())
      Send(kValue_Changed, data->value, data->startValue, data->startValue);
    Send(kValue_TrackEnd, data->value, data->lastValue, data->startValue);
    break;
  }
}

// CSizeBox -----------------------------------------------------------------------

CSizeBox::CSizeBox(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                   CObjID id, bool liveResize, bool filler)
    : CPane(parent, frame, options | kView_InvalidOnActivate, binding, id), fLive(liveResize),
      fFiller(filler) {}

CSizeBox::CSizeBox(CView& parent, CExpressView& layout)
    : CPane(parent, layout), fLive(YvoSizeLive(layout, false)),
      fFiller(YvoSizeFiller(layout, false)) {}

void CSizeBox::SetCursor(const CMouseState&) { ArrowCursor().Set(); }

void CSizeBox::Draw(const CRegion&) {
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  const CRectL b = Bounds();
  port->FillRect(b, CBrush(CColor(0xFFFFFF)));
  port->DefaultDrawState();
  port->FillRect(b, GetEraser(nullptr));
  if (fFiller)
    return;
  const double brightness = CProcess::Get() != nullptr ? CProcess::Get()->GetBrightness() : 1.0;
  double light, dark;
  // The greys follow the screen's brightness. At 1.0 light is 0.83 and dark 0.33, giving levels
  // 211 and 84; at 0.3 light is 0.66 and dark 0.15, giving 168 and 38.
  if (brightness >= 0.47) {
    light = (brightness + 0.66) / 2;
    dark = 0.33;
  } else {
    light = 0.66;
    dark = brightness / 2;
  }
  auto grey = [](double level) {
    const uint32_t g = static_cast<uint32_t>(std::clamp(level, 0.0, 1.0) * 255);
    return CColor((g << 16) | (g << 8) | g);
  };
  const CPen lightPen(grey(light), 1, 1), darkPen(grey(dark), 1, 1);
  const CRectL v = View();
  // Three diagonal ridges 4 pixels apart, each a light line with a dark one a pixel further in. In
  // a 15 by 15 view at the origin the first light line runs from 2, 13 to 13, 2.
  for (int32_t i = 0; i < 3; ++i) {
    port->DrawLine(v.left + 4 * i + 2, v.bottom - 2, v.right - 2, v.top + 4 * i + 2, lightPen);
    port->DrawLine(v.left + 4 * i + 3, v.bottom - 2, v.right - 2, v.top + 4 * i + 3, darkPen);
  }
}

void CSizeBox::Click(const CMouseClick& click) {
  CWindow* window = GetWindow();
  // These exits come before the begin message, so each begin sent below is matched by an end on
  // both paths.
  if (fFiller || window == nullptr || !IsActive() || !IsAble())
    return;
  SendCommand(CCommandMessage(this, kMsg_SizeBoxBegin.ID()));
  if (fLive) {
    CLiveResizer resizer(*window);
    // The resizer gets a copy of the click moved to global coordinates, as the window itself moves
    // its edges during the drag.
    CMouseClick global = click;
    global.SetWhere(click.Where() + LocalToGlobalOffset());
    resizer.Track(global);
    SendCommand(CCommandMessage(this, kMsg_SizeBoxEnd.ID()));
    return;
  }
  const CPointL minSize = window->GetMinSize(), maxSize = window->GetMaxSize();
  auto clampSize = [](int32_t v) { return std::clamp<int32_t>(v, 1, 32767); };
  // Heights come before widths, and the upper limits are one more than the largest size, capped at
  // 32767. A minimum of 200 by 100 and a maximum of 800 by 600 give 100, 200, 601, 801.
  const plat::CtlRect limits{clampSize(minSize.y), clampSize(minSize.x),
                             std::min(32767, clampSize(maxSize.y) + 1),
                             std::min(32767, clampSize(maxSize.x) + 1)};
  window->SetResizing(true);
  CPointL global = click.Where() + LocalToGlobalOffset();
  // Starting at zero means that a GrowWindow reporting no new size leaves the window untouched.
  int32_t width = 0, height = 0;
  plat::GrowWindow(window->GetOSWindow(),
                   plat::Point{static_cast<int16_t>(global.y), static_cast<int16_t>(global.x)},
                   limits, &width, &height);
  if (width != 0 && height != 0) {
    width = std::min(width, 32767);
    height = std::min(height, 32767);
    plat::SizeWindow(window->GetOSWindow(), static_cast<int16_t>(width),
                     static_cast<int16_t>(height), false);
    // Read after SizeWindow, so the difference covers only what the view has yet to follow. A 400
    // by 300 view in a window now 500 by 280 is adjusted by 100 and -20. SizeWindow was told not
    // to update, hence the full invalidation.
    const CRectL view = window->View();
    window->AdjustView(CRectL(0, 0, width - view.Width(), height - view.Height()));
    window->InvalidateAll();
  }
  // Cleared before the end message, so its receiver finds the window no longer marked as resizing.
  window->SetResizing(false);
  SendCommand(CCommandMessage(this, kMsg_SizeBoxEnd.ID()));
}

} // namespace Tarvo
