//===- framework/controls/CAngleSlider.cpp - A dial for angles -----------===//
#include "framework/controls/CAngleSlider.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/layout/YvoViewProperties.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/views/CBuilders.h"
#include "framework/layout/CExpressView.h"

namespace Tarvo {
namespace {

// Implements a round dial that maps a value between two limits to a pointer angle and back.
// Positions run from 0 to fAngleRange degrees, and ValueToPosition and PositionToValue convert
// between them and values. Input from the mouse and the tracker goes through SetState, which pins
// value and position, stores them and decides whether to redraw. A drag runs TrackBegin,
// TrackChange and TrackEnd in that order; they share the fSaved fields, which hold what the dial
// showed before the press and what a cancel restores.
enum : unsigned long { kInTrack = 1, kInDrag = 2, kRollover = 4, kTracking = 8, kAll = 15 };

// fmod keeps the sign of its first argument, so a negative remainder is lifted by one turn: -90
// gives 270, and 360 gives 0.
double Mod360(double a) {
  double m = std::fmod(a, 360.0);
  if (m < 0)
    m += 360.0;
  return m;
}

unsigned long LayoutOptions(const CExpressView& v) { return YvoAngleSliderOptions(v, 0).Get(); }

} // namespace

// The offset keeps its sign after fmod, which is why its users pass it through Mod360. NaN needs
// its own test for the range, since std::clamp would hand it back unchanged.
CAngleSlider::CAngleSlider(CView& parent, const CRectL& frame, uint32_t viewOptions,
                           uint32_t binding, CObjID id, unsigned long options, double angleOffset,
                           double angleRange, CNumber value, CNumber minimum, CNumber maximum)
    : CPane(parent, frame, viewOptions, binding, id), CSliderControl(value, minimum, maximum),
      fOptions(options), fAngleOffset(std::fmod(angleOffset, 360.0)),
      fAngleRange(std::isnan(angleRange) ? 0 : std::clamp(angleRange, 0.0, 360.0)) {
  SetDrawBuffer(true);
  // Must run after the limits and fOptions are set, because PinValue reads both. During
  // construction this class's own versions run, not a subclass's overrides.
  CheckValues();
}

CAngleSlider::CAngleSlider(CView& parent, CExpressView& layout)
    : CPane(parent, layout),
      CSliderControl(YvoSliderValue(layout, 0),
                     YvoSliderMin(layout, 0),
                     YvoSliderMax(layout, 0)),
      fOptions(LayoutOptions(layout)),
      fAngleOffset(std::fmod(YvoAngleOffset(layout, 0), 360.0)),
      fAngleRange(std::clamp<double>(YvoAngleRange(layout, 360), 0.0, 360.0)) {
  SetDrawBuffer(true);
  CheckValues();
}

void CAngleSlider::GetPositionRange(double& start, double& end) const {
  start = 0;
  end = fAngleRange;
}

// Linear map from limits to degrees: with limits 0 to 100 and a range of 270, value 50 gives 135.
// Reversed limits work too, because both differences change sign. Equal limits would divide by
// zero, so they give the start.
double CAngleSlider::ValueToPosition(CNumber v) const {
  double start, end;
  GetPositionRange(start, end);
  const double lo = fMinimum.Value(), hi = fMaximum.Value();
  if (hi == lo || std::isnan(v.Value()))
    return start;
  return (v.Value() - lo) * (end - start) / (hi - lo) + start;
}

// Inverse of ValueToPosition: 135 of 270 degrees with limits 0 to 100 gives 50. A zero range has
// no slope to invert and yields the minimum.
CNumber CAngleSlider::PositionToValue(double x) const {
  double start, end;
  GetPositionRange(start, end);
  if (end == start)
    return fMinimum;
  return fMinimum.Value() + (x - start) * (fMaximum.Value() - fMinimum.Value()) / (end - start);
}

// Both limits are themselves valid results. With limits 0 to 360, 370 wraps to 10 and -10 to 350,
// while 360 stays 360; with kPinValue 370 becomes 360. The limits are ordered first because they
// may be reversed, and NaN falls back to the minimum.
CNumber CAngleSlider::PinValue(CNumber v) const {
  const double lower = std::min(fMinimum.Value(), fMaximum.Value());
  const double upper = std::max(fMinimum.Value(), fMaximum.Value());
  const double x = v.Value();
  if (std::isnan(x))
    return fMinimum;
  if (fOptions & kPinValue)
    return std::clamp(x, lower, upper);
  if (!(lower < upper))
    return fMinimum;
  if (x >= lower && x <= upper)
    return x;
  const double span = upper - lower;
  double f = std::fmod(x - lower, span);
  if (f < 0)
    f += span;
  return lower + f;
}

void CAngleSlider::CheckValues() { fValue = PinValue(fValue); }

double CAngleSlider::PinPosition(double x) const {
  double start, end;
  GetPositionRange(start, end);
  double a = std::isnan(x) ? start : Mod360(x);
  // The gap past the range is split in half. With a range of 270 the gap is 90 degrees, so 300
  // lies 30 past the end and snaps to 270, while 330 lies 60 past it and snaps to 0.
  if (a > end)
    a = a - end <= (360.0 - end) / 2 ? end : start;
  return a;
}

// Tests the whole bounding rectangle, corners included, with the right and bottom edges excluded.
bool CAngleSlider::InTrack(const CPointL& p) const {
  const CRectL b = Bounds();
  return p.x >= b.left && p.x < b.right && p.y >= b.top && p.y < b.bottom;
}

double CAngleSlider::CurrentPosition() const {
  // While tracking, the pointer follows the mouse angle itself. With equal limits, for example,
  // the value cannot move but the pointer still does.
  return (fState & kTracking) ? fPosition : ValueToPosition(fValue);
}

void CAngleSlider::GetState(unsigned long& state, CNumber& value, double& position) const {
  state = fState;
  value = fValue;
  position = CurrentPosition();
}

void CAngleSlider::SetState(unsigned long state, CNumber v, double x, bool redrawNow) {
  const CNumber value = PinValue(v);
  const double position = PinPosition(x);
  // A change of state flags redraws even if the pointer stays put, as the dial's icon depends on
  // them. Bits outside kAll are kept.
  if ((state & kAll) != (fState & kAll)) {
    fValue = value;
    fPosition = position;
    fState = (fState & ~static_cast<unsigned long>(kAll)) | (state & kAll);
    RedrawContent(redrawNow);
    return;
  }
  const bool tracking = state & kTracking;
  // Taken before fValue and fPosition are overwritten, so that an unchanged pointer costs no
  // redraw.
  const double before = tracking ? fPosition : ValueToPosition(fValue);
  const double after = tracking ? position : ValueToPosition(value);
  fValue = value;
  fPosition = position;
  if (before != after)
    RedrawContent(redrawNow);
}

void CAngleSlider::SetValueAndLimits(CNumber value, CNumber minimum, CNumber maximum) {
  const CNumber v = fValue, lo = fMinimum, hi = fMaximum;
  fValue = value;
  fMinimum = minimum;
  fMaximum = maximum;
  // Pinning needs the new limits in place, and the comparison below needs the pinned value: 150
  // with limits 0 to 100 wraps to 50, which is no change if the dial already held 50.
  CheckValues();
  if (fValue.Value() == v.Value() && fMinimum.Value() == lo.Value() &&
      fMaximum.Value() == hi.Value())
    return;
  fPosition = ValueToPosition(fValue);
  if (IsVisible())
    InvalidateContent();
}

void CAngleSlider::Increment(CNumber step) {
  const CNumber old = fValue;
  // Compared after pinning, so a step against a pinned limit sends no message.
  const CNumber now = PinValue(fValue.Value() + step.Value());
  if (now.Value() == old.Value())
    return;
  SetValue(now);
  if (IsVisible())
    UpdateContent();
  SendValue(CValMsg<CNumber>(this, ID(), kValue_Stepped, now, old, old));
}

double CAngleSlider::PointToPosition(const CPointL& p) const {
  const CRectL b = Bounds();
  const CPointL c((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  // Counter-clockwise from three o'clock, with the screen's y reversed.
  double e = Mod360(std::atan2(-double(p.y - c.y), double(p.x - c.x)) * 180.0 / std::numbers::pi);
  if (fOptions & kCW)
    e = 360.0 - e;
  // The difference may be negative and PinPosition folds it: with an offset of 90, a point at
  // three o'clock gives 0 - 90, thus 270.
  return PinPosition(e - Mod360(fAngleOffset));
}

// Reverses PointToPosition: the offset is added back and the sum negated for kCW. The radius comes
// from the width alone, 17 for a dial 36 wide.
void CAngleSlider::GetPointer(CPointL& tail, CPointL& tip) const {
  const CRectL b = Bounds();
  const CPointL c((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  double a = Mod360(fAngleOffset) + CurrentPosition();
  if (fOptions & kCW)
    a = -a;
  const int32_t r = b.Width() / 2 - 1;
  auto radial = [&](double degrees) {
    const double rad = Mod360(degrees) * std::numbers::pi / 180.0;
    return CPointL(c.x + static_cast<int32_t>(std::lround(std::cos(rad) * r)),
                   c.y + static_cast<int32_t>(std::lround(-std::sin(rad) * r)));
  };
  tip = radial(a);
  tail = (fOptions & kBiDirectional) ? radial(a + 180.0) : c;
}

void CAngleSlider::Draw(const CRegion& region) {
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  if (BufferedDrawing())
    port->EraseRegion(region, GetEraser(nullptr));
  else
    PaintBehind(region);
  const bool enabled = IsAble(), active = IsActive();
  const bool pressed = fState & kInDrag, rollover = fState & kRollover;
  const CRectL b = Bounds();
  const CPointL c((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  port->Plot(CDrawTools::IconSet(IconSet_Dial).State(enabled, active, pressed, rollover), b);
  port->Plot(CDrawTools::IconSet(IconSet_DialHub).State(enabled, active, pressed, rollover),
             CRectL(c.x - 1, c.y - 1, c.x + 2, c.y + 2));
  CPointL tail, tip;
  GetPointer(tail, tip);
  port->DrawLine(tail.x, tail.y, tip.x, tip.y,
                 CPen(CColor(enabled && active ? 0x555555 : 0xBBBBBB), 1, -1, kDrawMode_Copy));
}

void CAngleSlider::MouseMove(const CMouseState&) {
  // Value and position are passed back as they are, so repeated moves leave the flags equal and
  // draw nothing.
  SetState(fState | kRollover, fValue, CurrentPosition(), true);
}

void CAngleSlider::MouseLeave() {
  SetState(fState & ~static_cast<unsigned long>(kRollover), fValue, CurrentPosition(), true);
}

void CAngleSlider::Click(const CMouseClick& click) {
  if (!IsActive() || !IsAble())
    return;
  CViewTracker tracker(*this, 0, nullptr);
  tracker.TrackView(click, nullptr);
}

void CAngleSlider::Send(long kind, CNumber value, CNumber old, CNumber start,
                        const CMouseState& state) {
  SendValue(CValMsg<CNumber>(this, state.Modifiers(), state.Time(), ID(), kind, value, old, start));
}

void CAngleSlider::SetDragState(unsigned long state, const CPointL& p) {
  state &= ~static_cast<unsigned long>(kInTrack | kInDrag);
  state |= kTracking;
  if (fInTrack)
    state |= kInTrack;
  if (fInDrag)
    state |= kInDrag;
  double x = fSavedPosition;
  CNumber v = fSavedValue;
  // Outside a drag the saved value and position are put back. InDrag returns true here, so that
  // takes an override once the track has been entered.
  if (fInDrag) {
    x = PointToPosition(p);
    v = PositionToValue(x);
  }
  SetState(state, v, x, true);
}

bool CAngleSlider::TrackBegin(CViewTracker& tracker) {
  const CMouseClick& click = tracker.StartClick();
  // Must come before SetDragState, which moves the value to the pressed point at once.
  GetState(fSavedState, fSavedValue, fSavedPosition);
  fInTrack = InTrack(click.Where());
  fInDrag = fInTrack;
  SetDragState(fSavedState, click.Where());
  if (fInTrack) {
    Send(kValue_TrackBegin, fSavedValue, fSavedValue, fSavedValue, click);
    if (fValue.Value() != fSavedValue.Value())
      Send(kValue_Tracking, fValue, fSavedValue, fSavedValue, click);
  }
  // Tracking goes on even when the press missed the track; TrackChange starts the drag if the
  // mouse enters later.
  return true;
}

bool CAngleSlider::TrackChange(CViewTracker& tracker, bool, bool modifiersChanged) {
  const CMouseState& now = tracker.CurrentState();
  const CPointL p = now.Where();
  const CNumber previous = fValue;
  bool startedNow = false;
  if (!fInTrack && InTrack(p)) {
    fInTrack = true;
    startedNow = true;
  }
  fInDrag = fInTrack && InDrag(p);
  // The previous value was copied above because this call replaces fValue.
  SetDragState(fState, p);
  if (fInTrack) {
    if (startedNow)
      Send(kValue_TrackBegin, fSavedValue, fSavedValue, fSavedValue, now);
    // A modifier change repeats the message even when the value stands still.
    if (fValue.Value() != previous.Value() || modifiersChanged)
      Send(kValue_Tracking, fValue, previous, fSavedValue, now);
  }
  return true;
}

void CAngleSlider::TrackEnd(CViewTracker& tracker, bool cancelled) {
  const CMouseState& now = tracker.CurrentState();
  if (!fInTrack) {
    // The track was never entered, so no begin message went out and none is sent here.
    SetState(fSavedState, fSavedValue, fSavedPosition, false);
    return;
  }
  const CNumber current = fValue;
  const CNumber final = cancelled ? fSavedValue : current;
  const double position = cancelled ? fSavedPosition : fPosition;
  SetState(fSavedState, final, position, true);
  // Reports the jump back after a cancel. Dragging from 10 to 40 and cancelling sends Tracking
  // with 10 (old 40) and then TrackEnd, without Changed; releasing at 40 sends Changed and then
  // TrackEnd.
  if (final.Value() != current.Value())
    Send(kValue_Tracking, final, current, fSavedValue, now);
  if (final.Value() != fSavedValue.Value())
    Send(kValue_Changed, final, fSavedValue, fSavedValue, now);
  Send(kValue_TrackEnd, final, fSavedValue, fSavedValue, now);
}

// Builder ----------------------------------------------------------------------------

template <> class CPaneBuilder<CAngleSlider> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  void Measure(CContext& context, CExpressView& view) override {
    // Fills in a size the layout left undefined, and does so before the base class measures.
    if (view.MeasuredWidth() == kUndefinedLong)
      view.MeasuredWidth() = 36;
    if (view.MeasuredHeight() == kUndefinedLong)
      view.MeasuredHeight() = 36;
    CPaneBuilder<CPane>::Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override {
    return new CAngleSlider(parent, view);
  }
};

CViewBuilderBase* CAngleSlider::GetBuilder() {
  static CPaneBuilder<CAngleSlider> builder("CAngleSlider");
  return &builder;
}

} // namespace Tarvo
