//===- framework/controls/CCustomSlider.cpp - Self-drawn linear sliders --===//
#include "framework/controls/CCustomSlider.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/layout/YvoViewProperties.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/views/CBuilders.h"
#include "framework/layout/CExpressView.h"

namespace Tarvo {
namespace {

// Converts pixel positions along an axis to slider values and back, paints the control and runs
// the drag. The abstract CCustomSlider holds a value, a pixel position and state flags, and asks
// its subclass for the position range and regions. The tracker saves that state at the press, then
// hands flags, value and position to SetState, which stores them together and redraws what
// changed. CTovikSlider supplies the geometry, whose margins, bands and default lengths share the
// same pixel figures and must change together. Rectangle tests are half-open, so a point on the
// right or bottom edge is outside.
bool In(const CRectL& r, const CPointL& p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool RegionIn(const CRegion& r, const CPointL& p) { return r.Contains(p); }

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
long RoundHalfAway(double v) { return static_cast<long>(std::round(v)); }

} // namespace

// CCustomSlider ----------------------------------------------------------------------

CCustomSlider::CCustomSlider(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                             CObjID id, EControlSize size, EControlOrient orientation,
                             CNumber value, CNumber minimum, CNumber maximum)
    : CPane(parent, frame, options, binding, id), CSliderControl(value, minimum, maximum),
      fSize(size), fOrientation(orientation) {}

CCustomSlider::CCustomSlider(CView& parent, CExpressView& layout)
    : CPane(parent, layout),
      CSliderControl(YvoSliderValue(layout, 0),
                     YvoSliderMin(layout, 0),
                     YvoSliderMax(layout, 0)),
      fSize(YvoControlSize(layout, {})),
      fOrientation(YvoControlOrient(layout, {})) {}

// Left and Right are vertical; Default, Horizontal, Up and Down fall through to horizontal. The
// builder's Measure tests the same three values as the range 2 to 4, so a change here has to be
// made there too.
bool CCustomSlider::IsVertical() const {
  return fOrientation == kControlOrient_Vertical || fOrientation == kControlOrient_Left ||
         fOrientation == kControlOrient_Right;
}

// A flipped slider has its bands measured from the left or top edge instead of the right or bottom
// one, as CTovikSlider::Band shows.
bool CCustomSlider::IsFlipped() const {
  return fOrientation == kControlOrient_Right || fOrientation == kControlOrient_Down;
}

void CCustomSlider::SetMapProc(SliderMapProc proc, void* data) {
  fMapProc = proc;
  fMapData = proc != nullptr ? data : nullptr;
  // The new mapping can put the same value on another pixel, so the stored position is worked out
  // again.
  fPosition = ValueToPosition(fValue);
  if (IsVisible())
    InvalidateContent();
}

void CCustomSlider::SetValueAndLimits(CNumber value, CNumber minimum, CNumber maximum) {
  const CNumber v = fValue, lo = fMinimum, hi = fMaximum;
  fValue = value;
  fMinimum = minimum;
  fMaximum = maximum;
  CheckValues();
  // The comparison comes after CheckValues so that it uses the fields as that call left them. A
  // call that ends with the same three numbers causes no repaint.
  if (fValue.Value() == v.Value() && fMinimum.Value() == lo.Value() &&
      fMaximum.Value() == hi.Value())
    return;
  fPosition = ValueToPosition(fValue);
  if (IsVisible())
    InvalidateContent();
}

bool CCustomSlider::InIndicator(const CPointL& p) const {
  CRegion r;
  GetIndicatorRegion(r, CurrentPosition());
  return RegionIn(r, p);
}

bool CCustomSlider::InTrack(const CPointL& p) const {
  CRegion r;
  GetTrackRegion(r);
  return RegionIn(r, p);
}

bool CCustomSlider::InDrag(const CPointL& p) const {
  CRectL r = Bounds();
  const long along = 100, across = 50;
  if (IsVertical())
    r = CRectL(r.left - across, r.top - along, r.right + across, r.bottom + along);
  else
    r = CRectL(r.left - along, r.top - across, r.right + along, r.bottom + across);
  return In(r, p);
}

long CCustomSlider::CurrentPosition() const {
  // While tracking, the stored pixel wins, so the indicator stays under the pointer even when a
  // map proc rounds the value to coarser steps. Otherwise the position is derived from the value
  // and cannot go stale.
  return (fState & kState_Tracking) ? fPosition : ValueToPosition(fValue);
}

long CCustomSlider::PinPosition(long x) const {
  long start = 0, end = 0;
  GetPositionRange(start, end);
  // std::clamp needs its upper bound at or above the lower one, so a subclass range with end
  // before start collapses to start.
  return std::clamp(x, start, std::max(start, end));
}

long CCustomSlider::ValueToPosition(CNumber v) const {
  long start = 0, end = 0;
  GetPositionRange(start, end);
  const double lo = fMinimum.Value(), hi = fMaximum.Value();
  // Equal limits would divide by zero below. The indicator then sits at the start and the map proc
  // is not called.
  if (hi == lo)
    return start;
  double value = v.Value();
  if (std::isnan(value))
    value = lo;
  // With limits 0 and 100 and positions 6 to 56, value 25 gives 25 * 50 / 100 = 12.5, rounded to
  // 13, so the result is position 19.
  long offset = RoundHalfAway((value - lo) * double(end - start) / (hi - lo));
  if (fMapProc == nullptr)
    return start + offset;
  // The proc takes both arguments by reference. It gets the linear offset to adjust and a copy of
  // the value, and the clamp keeps its answer inside the position range.
  CNumber copy = v;
  fMapProc(offset, copy, false, *this, end - start, fMapData);
  return std::clamp(start + offset, start, std::max(start, end));
}

CNumber CCustomSlider::PositionToValue(long x) const {
  long start = 0, end = 0;
  GetPositionRange(start, end);
  // A control too short to have a range has only one position, which stands for the minimum; this
  // also avoids a division by zero.
  if (end == start)
    return fMinimum;
  // The inverse of ValueToPosition: with limits 0 and 100 and positions 6 to 56, x = 31 gives 0 +
  // 25 * 100 / 50 = 50.
  CNumber value = fMinimum.Value() +
                  double(x - start) * (fMaximum.Value() - fMinimum.Value()) / double(end - start);
  if (fMapProc != nullptr) {
    long offset = x - start;
    fMapProc(offset, value, true, *this, end - start, fMapData);
    // The proc may return a value outside the limits, so it is pinned again. The linear result
    // needs no pin here because the tracker passes an x that PinPosition has already limited.
    value = TPin(value, fMinimum, fMaximum);
  }
  return value;
}

void CCustomSlider::GetState(unsigned long& state, CNumber& value, long& position) const {
  state = fState;
  value = fValue;
  position = CurrentPosition();
}

void CCustomSlider::SetState(unsigned long state, CNumber v, long x, bool redrawNow) {
  const CNumber value = TPin(v, fMinimum, fMaximum);
  const long position = PinPosition(x);
  // The flags can change how the whole control looks, so a change in one of them redraws
  // everything. Bits outside kState_All are kept as they were.
  if ((state & kState_All) != (fState & kState_All)) {
    fValue = value;
    fPosition = position;
    fState = (fState & ~static_cast<unsigned long>(kState_All)) | (state & kState_All);
    RedrawContent(redrawNow);
    return;
  }
  long oldPosition, newPosition;
  // Both flag sets are equal here, so the tracking bit applies to the old and the new position
  // alike. The old one has to be read before fValue and fPosition are overwritten.
  if (state & kState_Tracking) {
    oldPosition = fPosition;
    newPosition = position;
  } else {
    oldPosition = ValueToPosition(fValue);
    newPosition = ValueToPosition(value);
  }
  fValue = value;
  fPosition = position;
  if (oldPosition != newPosition && IsVisible()) {
    // Only the indicator moved, so the union of its old and new regions is enough: the first
    // uncovers the track, the second shows the indicator.
    CRegion a, b;
    GetIndicatorRegion(a, oldPosition);
    GetIndicatorRegion(b, newPosition);
    RedrawContent(CRegion(a, b, CRegion::UnionF), redrawNow);
  }
}

void CCustomSlider::Increment(CNumber step) {
  const CNumber old = fValue;
  const CNumber now = TPin(fValue.Value() + step.Value(), fMinimum, fMaximum);
  // At a limit the pinned sum equals the old value, so further steps in that direction neither
  // redraw nor send a message.
  if (now.Value() == old.Value())
    return;
  SetValue(now);
  if (IsVisible())
    UpdateContent();
  SendValue(CValMsg<CNumber>(this, ID(), kValue_Stepped, now, old, old));
}

void CCustomSlider::DrawBehind(const CRegion& region) {
  if (BufferedDrawing()) {
    if (CSystemPort* port = GetPort())
      port->EraseRegion(region, GetEraser(nullptr));
  } else {
    PaintBehind(region);
  }
}

void CCustomSlider::Draw(const CRegion& region) {
  // Painting runs front to back: each part drawn is taken out of the remaining region, so the
  // track is not asked to paint under the indicator, and the background gets only what is left.
  CRegion rest(region);
  const long position = CurrentPosition();
  CRegion part;
  GetIndicatorRegion(part, position);
  CRegion clip(part, rest, CRegion::IntersectF);
  if (!clip.IsEmpty()) {
    DrawIndicator(clip, part, position);
    rest = CRegion(rest, part, CRegion::DifferenceF);
  }
  GetTrackRegion(part);
  clip = CRegion(part, rest, CRegion::IntersectF);
  if (!clip.IsEmpty()) {
    DrawTrack(clip, part);
    rest = CRegion(rest, part, CRegion::DifferenceF);
  }
  if (!rest.IsEmpty())
    DrawBehind(rest);
}

void CCustomSlider::MouseMove(const CMouseState&) {
  // Further moves over the control pass the same flags, value and position, so SetState finds no
  // difference and does not redraw.
  SetState(fState | kState_Rollover, fValue, fPosition, true);
}

void CCustomSlider::MouseLeave() {
  SetState(fState & ~static_cast<unsigned long>(kState_Rollover), fValue, fPosition, true);
}

void CCustomSlider::Click(const CMouseClick& click) {
  if (!IsActive() || !IsAble())
    return;
  CSliderTracker tracker(*this);
  tracker.Track(click);
}

// CSliderTracker ---------------------------------------------------------------------

void CSliderTracker::Send(long kind, CNumber value, CNumber old, CNumber start,
                          const CMouseState& state) {
  fSlider.SendValue(CValMsg<CNumber>(&fSlider, state.Modifiers(), state.Time(), fSlider.ID(), kind,
                                     value, old, start));
}

bool CSliderTracker::TrackBegin() {
  const CMouseClick& click = StartClick();
  const CPointL p = click.Where();
  // Saved before the first SetState, because TrackChange and TrackEnd go back to these values when
  // the pointer leaves the drag area or the drag is cancelled.
  fSlider.GetState(fSavedState, fSavedValue, fSavedPosition);
  // Keeps the indicator from jumping to the pointer when it is grabbed off its centre. With the
  // indicator at 50 and a press at 53 the offset is -3, and 53 - 3 gives 50 again. A press
  // elsewhere on the track has offset 0 and moves the indicator there.
  fGrabOffset = fSlider.InIndicator(p) ? fSlider.CurrentPosition() - fSlider.Along(p) : 0;
  fInTrack = fSlider.InTrack(p);
  fInDrag = fInTrack && fSlider.InDrag(p);
  unsigned long state = fSavedState & ~static_cast<unsigned long>(CCustomSlider::kState_InTrack |
                                                                  CCustomSlider::kState_InDrag);
  state |= CCustomSlider::kState_Tracking;
  if (fInTrack)
    state |= CCustomSlider::kState_InTrack;
  if (fInDrag)
    state |= CCustomSlider::kState_InDrag;
  long x = fSavedPosition;
  CNumber v = fSavedValue;
  if (fInDrag) {
    x = fSlider.PinPosition(fSlider.Along(p) + fGrabOffset);
    v = fSlider.PositionToValue(x);
  }
  fSlider.SetState(state, v, x, true);
  // A press outside the track still starts tracking but sends nothing; TrackChange sends the begin
  // message if the pointer reaches the track later.
  if (fInTrack) {
    Send(kValue_TrackBegin, fSavedValue, fSavedValue, fSavedValue, click);
    if (fSlider.GetValue().Value() != fSavedValue.Value())
      Send(kValue_Tracking, fSlider.GetValue(), fSavedValue, fSavedValue, click);
  }
  return true;
}

bool CSliderTracker::TrackChange(bool, bool modifiersChanged) {
  const CMouseState& now = CurrentState();
  const CPointL p = now.Where();
  unsigned long state = 0;
  CNumber previous;
  long position = 0;
  fSlider.GetState(state, previous, position);
  bool startedNow = false;
  // fInTrack is set once and stays set for the rest of the drag, so leaving the narrow track does
  // not end it; from then on only the wider drag area counts.
  if (!fInTrack && fSlider.InTrack(p)) {
    fInTrack = true;
    startedNow = true;
  }
  fInDrag = fInTrack && fSlider.InDrag(p);
  state &=
      ~static_cast<unsigned long>(CCustomSlider::kState_InTrack | CCustomSlider::kState_InDrag);
  if (fInTrack)
    state |= CCustomSlider::kState_InTrack;
  if (fInDrag)
    state |= CCustomSlider::kState_InDrag;
  // The saved position and value are the default, which is what snaps the indicator back while the
  // pointer is outside the drag area.
  long x = fSavedPosition;
  CNumber v = fSavedValue;
  if (fInDrag) {
    x = fSlider.PinPosition(fSlider.Along(p) + fGrabOffset);
    v = fSlider.PositionToValue(x);
  }
  fSlider.SetState(state, v, x, true);
  if (fInTrack) {
    // The begin message goes out before any tracking message, also when the drag starts late.
    if (startedNow)
      Send(kValue_TrackBegin, fSavedValue, fSavedValue, fSavedValue, now);
    const CNumber current = fSlider.GetValue();
    if (current.Value() != previous.Value() || modifiersChanged)
      Send(kValue_Tracking, current, previous, fSavedValue, now);
  }
  return true;
}

void CSliderTracker::TrackEnd(bool cancelled) {
  const CMouseState& now = CurrentState();
  unsigned long state = 0;
  CNumber current;
  long position = 0;
  fSlider.GetState(state, current, position);
  // The pointer never reached the track, so no begin message was sent. The old state is restored
  // and no end message follows.
  if (!fInTrack) {
    fSlider.SetState(fSavedState, fSavedValue, fSavedPosition, false);
    return;
  }
  const CNumber final = cancelled ? fSavedValue : current;
  const long finalPosition = cancelled ? fSavedPosition : position;
  // The saved flags lack the tracking bit, so from here CurrentPosition derives the pixel from the
  // value again.
  fSlider.SetState(fSavedState, final, finalPosition, true);
  // A receiver that followed the live values has to hear of a cancel. From 20 dragged to 70 and
  // cancelled, it gets a tracking message for 20 with old value 70, no changed message, then the
  // end. Released at 70, it gets the changed message and the end.
  if (final.Value() != current.Value())
    Send(kValue_Tracking, final, current, fSavedValue, now);
  if (final.Value() != fSavedValue.Value())
    Send(kValue_Changed, final, fSavedValue, fSavedValue, now);
  Send(kValue_TrackEnd, final, fSavedValue, fSavedValue, now);
}

// CTovikSlider -----------------------------------------------------------------------

CTovikSlider::CTovikSlider(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                           CObjID id, EControlSize size, EControlOrient orientation,
                           ESliderTicks ticks, CNumber tickLocation, CNumber value, CNumber minimum,
                           CNumber maximum)
    : CCustomSlider(parent, frame, options, binding, id, size, orientation, value, minimum,
                    maximum),
      fTicks(ticks), fTickLocation(tickLocation) {
  SetDrawBuffer(true);
  CheckValues();
}

CTovikSlider::CTovikSlider(CView& parent, CExpressView& layout)
    : CCustomSlider(parent, layout),
      fTicks(YvoSliderTicks(layout, {})),
      fTickLocation(YvoSliderTickLoc(layout, 0)) {
  SetDrawBuffer(true);
  CheckValues();
}

void CTovikSlider::SetTickMarks(ESliderTicks ticks, CNumber location, bool redrawNow) {
  fTicks = ticks;
  fTickLocation = location;
  RedrawContent(redrawNow);
}

namespace {
// Both limits are rounded first and the sign is dropped, so -2.4 to 2.6 spans 5, as does the
// reverse.
long Span(CNumber lo, CNumber hi) {
  return std::labs(RoundHalfAway(hi.Value()) - RoundHalfAway(lo.Value()));
}
} // namespace

CPointL CTovikSlider::GetMinSize() const {
  const long length = std::min(Span(fMinimum, fMaximum), 100L) + DefaultLength(fSize);
  const long t = DefaultThickness(fSize);
  return IsVertical() ? CPointL(t, length) : CPointL(length, t);
}

CPointL CTovikSlider::GetDefaultSize() const {
  // Gives one pixel per whole value where the clamp allows. A small slider from 0 to 100 has 101
  // positions and is 100 + 13 = 113 long; 0 to 10 is raised to 51 positions, and 0 to 255 is cut
  // to 201.
  const long positions = std::clamp(Span(fMinimum, fMaximum) + 1, 51L, 201L);
  const long length = positions - 1 + DefaultLength(fSize);
  const long t = DefaultThickness(fSize);
  return IsVertical() ? CPointL(t, length) : CPointL(length, t);
}

long CTovikSlider::CalcDefaultLength(CExpressView& layout, EControlSize size) {
  const long span = Span(YvoSliderMin(layout, 0),
                         YvoSliderMax(layout, 0));
  const long positions = YvoSliderPositions(layout, std::clamp(span + 1, 33L, 303L));
  // The length is the number of gaps between positions plus the end margins; a layout asking for
  // zero or fewer positions still gets the margins.
  return std::max(positions - 1, 0L) + DefaultLength(size);
}

CRectL CTovikSlider::Band(long a, long b, long from, long to) const {
  // In a horizontal slider 12 high, the band 2 to 7 covers rows 5 to 10 counted from the bottom
  // edge, or 2 to 7 from the top when flipped.
  const CRectL r = Bounds();
  if (IsVertical()) {
    if (IsFlipped())
      return CRectL(r.left + from, a, r.left + to, b);
    return CRectL(r.right - to, a, r.right - from, b);
  }
  if (IsFlipped())
    return CRectL(a, r.top + from, b, r.top + to);
  return CRectL(a, r.bottom - to, b, r.bottom - from);
}

void CTovikSlider::GetPositionRange(long& start, long& end) const {
  const CRectL r = Bounds();
  // These margins add up to DefaultLength, 6 + 7 = 13 or 8 + 9 = 17. They leave the indicator 2
  // pixels clear of either end: small, it covers x - 4 to x + 5, so at position 6 it starts at 2.
  const long s = Large() ? 8 : 6, e = Large() ? 9 : 7;
  start = (IsVertical() ? r.top : r.left) + s;
  end = (IsVertical() ? r.bottom : r.right) - e;
  // Bounds shorter than the margins give a single position instead of a reversed range.
  if (end < start)
    end = start;
}

void CTovikSlider::GetTrackRegion(CRegion& region) const {
  const CRectL r = Bounds();
  const long d = Large() ? 4 : 2;
  const long a = (IsVertical() ? r.top : r.left) + d, b = (IsVertical() ? r.bottom : r.right) - d;
  region = Band(a, b, d, Large() ? 9 : 7);
}

void CTovikSlider::GetIndicatorRegion(CRegion& region, long x) const {
  region = Large() ? Band(x - 6, x + 7, 1, 15) : Band(x - 4, x + 5, 1, 11);
}

void CTovikSlider::GetTickRegion(CRegion& region, long x) const {
  region = Band(x, x + 1, 0, Large() ? 16 : 12);
}

bool CTovikSlider::InTrack(const CPointL& p) const {
  const CRectL r = Bounds();
  // The clickable band runs the full length and is deeper than the drawn groove. In a control
  // thicker than this the rest does not react; in a thinner one the test against the bounds cuts
  // it off.
  return In(Band(IsVertical() ? r.top : r.left, IsVertical() ? r.bottom : r.right, 0,
                 Large() ? 18 : 14),
            p) &&
         In(r, p);
}

void CTovikSlider::Draw(const CRegion& region) {
  const long position = CurrentPosition();
  // Unlike the base class this paints back to front, so the order matters: the tick crosses the
  // groove, and the indicator has to come last to cover both.
  DrawBehind(region);
  CRegion part;
  GetTrackRegion(part);
  CRegion clip(part, region, CRegion::IntersectF);
  if (!clip.IsEmpty())
    DrawTrack(clip, part);
  if (fTicks != kTicks_None) {
    GetTickRegion(part, ValueToPosition(fTickLocation));
    clip = CRegion(part, region, CRegion::IntersectF);
    if (!clip.IsEmpty())
      DrawTick(clip, part, position);
  }
  GetIndicatorRegion(part, position);
  clip = CRegion(part, region, CRegion::IntersectF);
  if (!clip.IsEmpty())
    DrawIndicator(clip, part, position);
}

void CTovikSlider::DrawBehind(const CRegion& region) { CCustomSlider::DrawBehind(region); }

void CTovikSlider::DrawTrack(const CRegion&, const CRegion& track) {
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  const CRectL t = track.GetBounds();
  // The end pieces reach from d to piece. In a small slider 100 long they cover 2 to 6 and 94 to
  // 98, with the middle stretched over 6 to 94; d must match the inset in GetTrackRegion.
  const long d = Large() ? 4 : 2, piece = Large() ? 8 : 6;
  const CRectL r = Bounds();
  const bool v = IsVertical();
  const long start = v ? r.top : r.left, end = v ? r.bottom : r.right;
  auto along = [&](long a, long b) {
    return v ? CRectL(t.left, a, t.right, b) : CRectL(a, t.top, b, t.bottom);
  };
  const CRectL middle = along(start + piece, end - piece);
  // A slider shorter than both end pieces has no middle left to plot.
  if (!middle.IsEmpty())
    port->Plot(CDrawTools::Icon(v ? Icon_SliderGrooveVMid : Icon_SliderGrooveHMid), middle);
  port->Plot(CDrawTools::Icon(v ? Icon_SliderGrooveTop : Icon_SliderGrooveLeft),
             along(start + d, start + piece));
  port->Plot(CDrawTools::Icon(v ? Icon_SliderGrooveBottom : Icon_SliderGrooveRight),
             along(end - piece, end - d));
}

void CTovikSlider::DrawIndicator(const CRegion&, const CRegion& indicator, long) {
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  EIconSetTool tool;
  if (IsVertical())
    tool = IsFlipped() ? (Large() ? IconSet_SliderRtButtonLg : IconSet_SliderRtButtonSm)
                       : (Large() ? IconSet_SliderLfButtonLg : IconSet_SliderLfButtonSm);
  else
    tool = IsFlipped() ? (Large() ? IconSet_SliderDnButtonLg : IconSet_SliderDnButtonSm)
                       : (Large() ? IconSet_SliderUpButtonLg : IconSet_SliderUpButtonSm);
  port->Plot(CDrawTools::IconSet(tool).State(IsAble(), IsActive(), (fState & kState_InDrag) != 0,
                                             (fState & kState_Rollover) != 0),
             indicator.GetBounds());
}

void CTovikSlider::DrawTick(const CRegion&, const CRegion& tick, long) {
  if (!IsAble() || !IsActive())
    return;
  if (CSystemPort* port = GetPort())
    port->FillRegion(tick, CDrawTools::Brush(Brush_3DShadow));
}

// Builders ---------------------------------------------------------------------------

// Builds nothing: the class is abstract.
template <> class CPaneBuilder<CCustomSlider> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  CPane* Build(CView&, CExpressView&) override { return nullptr; }
};

template <> class CPaneBuilder<CTovikSlider> : public CPaneBuilder<CCustomSlider> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CCustomSlider>(className) {}
  void Measure(CContext& context, CExpressView& view) override {
    const bool unsetW = view.MeasuredWidth() == kUndefinedLong;
    const bool unsetH = view.MeasuredHeight() == kUndefinedLong;
    // Only the dimensions the layout left open are filled in, and this happens before the base
    // Measure runs, so that it finds them set.
    if (unsetW || unsetH) {
      const auto size = YvoControlSize(view, {});
      const long orient = YvoControlOrient(view, {});
      const bool vertical = orient >= 2 && orient <= 4;
      if (unsetW)
        view.MeasuredWidth() = vertical ? CTovikSlider::DefaultThickness(size)
                                        : CTovikSlider::CalcDefaultLength(view, size);
      if (unsetH)
        view.MeasuredHeight() = vertical ? CTovikSlider::CalcDefaultLength(view, size)
                                         : CTovikSlider::DefaultThickness(size);
    }
    CPaneBuilder<CCustomSlider>::Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override {
    return new CTovikSlider(parent, view);
  }
};

CViewBuilderBase* CCustomSlider::GetBuilder() {
  // One builder is made on the first call and shared by later ones; callers get a pointer they do
  // not own.
  static CPaneBuilder<CCustomSlider> builder("CCustomSlider");
  return &builder;
}

CViewBuilderBase* CTovikSlider::GetBuilder() {
  static CPaneBuilder<CTovikSlider> builder("CTovikSlider");
  return &builder;
}

} // namespace Tarvo
