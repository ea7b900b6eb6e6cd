//===- framework/controls/CCustomScrollbar.cpp - Self-drawn scroll bar ----===//
#include "framework/controls/CCustomScrollbar.h"
#include "framework/layout/CExpressView.h"

#include <algorithm>
#include <cmath>

#include "framework/controls/CScrollBar.h"
#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/views/CCursor.h"

namespace Tarvo {
namespace {

// Lays out, draws and tracks a scroll bar whose geometry comes from one place, CalcBoxes. Hit
// testing, part bounds, drawing and the conversions between value and pixel position all use its
// boxes, so they agree with each other. SetScrollbarState is where rollover, pressed part and
// value change during mouse handling, with the redraws they need; it sends no messages. Click runs
// a CScrollbarTracker, which moves the bar through that method and reports the result as a
// sequence of value messages.
int32_t Round(double v) { return static_cast<int32_t>(std::lround(v)); }

// Right and bottom edges are excluded, so a point on the edge shared by two boxes belongs to just
// one of them.
bool CustomScrollbarIn(const CRectL& r, const CPointL& p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The draw tools' pieces of the program's two looks.
struct Pieces {
  // In the mini rows of the table, grip merely repeats the middle piece to fill the field; hasGrip
  // is checked before it is drawn.
  EIconSetTool track, back, forward, first, middle, last, grip;
  bool hasGrip;
};

const Pieces& PiecesFor(bool regular, bool vertical) {
  static const Pieces kPieces[4] = {
      // The regular look, vertical and horizontal.
      {IconSet_KSB1V_Track, IconSet_KSB1V_BtnUp, IconSet_KSB1V_BtnDown, IconSet_KSB1V_ThumbTop,
       IconSet_KSB1V_ThumbMid, IconSet_KSB1V_ThumbBottom, IconSet_KSB1V_Grip, true},
      {IconSet_KSB1H_Track, IconSet_KSB1H_BtnLeft, IconSet_KSB1H_BtnRight,
       IconSet_KSB1H_ThumbLeft, IconSet_KSB1H_ThumbMid, IconSet_KSB1H_ThumbRight,
       IconSet_KSB1H_Grip, true},
      // The mini look: no grip.
      {IconSet_SBV_Background, IconSet_SBV_BtnUp, IconSet_SBV_BtnDown, IconSet_SBV_ThumbTop,
       IconSet_SBV_ThumbMid, IconSet_SBV_ThumbBottom, IconSet_SBV_ThumbMid, false},
      {IconSet_SBH_Background, IconSet_SBH_BtnLeft, IconSet_SBH_BtnRight, IconSet_SBH_ThumbLeft,
       IconSet_SBH_ThumbMid, IconSet_SBH_ThumbRight, IconSet_SBH_ThumbMid, false},
  };
  // The rows must stay in this order: regular vertical 0, regular horizontal 1, mini vertical 2,
  // mini horizontal 3.
  return kPieces[(regular ? 0 : 2) + (vertical ? 0 : 1)];
}

} // namespace

int32_t CCustomScrollbar::DefaultThickness(EScrollbarStyle style) {
  switch (style) {
  case kScrollbarStyle_Default: return CScrollBar::DefaultThickness();
  case kScrollbarStyle_KelvraMini: return 11;
  default: return 15;
  }
}

int32_t CCustomScrollbar::DefaultOverlap(EScrollbarStyle style) {
  return style == kScrollbarStyle_Default ? CScrollBar::DefaultOverlap() : 0;
}

CCustomScrollbar::CCustomScrollbar(CView& parent, const CRectL& frame, uint32_t options,
                                   uint32_t binding, CObjID id, EScrollbarStyle style,
                                   ESliderOrient orientation, CNumber value, CNumber minimum,
                                   CNumber maximum, CNumber page, bool roundValues)
    : CPane(parent, frame, options, binding, id),
      CScrollbarControl(value, minimum, maximum, page, 1, 10), fStyle(style),
      fRoundValues(roundValues) {
  SetInvalidOnActivate(true);
  SetDrawBuffer(true);
  // CheckValues runs on the values just handed to the base; the layout constructor calls it again
  // after replacing the two increments.
  CheckValues();
  // Orientation is settled here once; a later resize does not change it. With automatic
  // orientation a square frame counts as horizontal, because the width must be strictly smaller to
  // make the bar vertical.
  fVertical = orientation == kSlider_Vertical ||
              (orientation == kSlider_AutoOrient && frame.Width() < frame.Height());
}

CCustomScrollbar::CCustomScrollbar(CView& parent, CExpressView& layout)
    : CCustomScrollbar(parent, YvoFrame(layout, &parent), YvoViewOptions(layout),
                       YvoViewBinding(layout), YvoViewID(layout),
                       YvoScrollbarStyle(layout, {}),
                       YvoSliderOrientation(layout, {}),
                       YvoSliderValue(layout, 0),
                       YvoSliderMin(layout, 0),
                       YvoSliderMax(layout, 0),
                       YvoScrollPage(layout, 0), true) {
  // The delegated constructor has no parameters for the increments and sets 1 and 10, so the
  // layout's own values are stored afterwards.
  fButtonInc = YvoScrollButtonInc(layout, 1);
  fPageInc = YvoScrollPageInc(layout, 10);
  CheckValues();
  YvoViewTips(layout, *this);
}

CPointL CCustomScrollbar::GetMinSize() const {
  // Thickness goes across the bar and length along it: a vertical mini bar asks for 11 by 64, a
  // horizontal one for 64 by 11.
  const int32_t t = DefaultThickness(fStyle), l = DefaultLength(fStyle);
  return fVertical ? CPointL(t, l) : CPointL(l, t);
}

bool CCustomScrollbar::HasValidRange() const {
  // The absolute difference lets a reversed range, with the minimum above the maximum, count as
  // valid; only equal ends (or a NaN) fail.
  return std::fabs(fMaximum.Value() - fMinimum.Value()) > 0;
}

// Computes the boxes for any given values, not just the current ones, which lets the position
// conversions try other values without changing the bar. Each output pointer may be null.
void CCustomScrollbar::CalcBoxes(CNumber value, CNumber minimum, CNumber maximum, CNumber page,
                                 CRectL* track, CRectL* thumb, CRectL* back,
                                 CRectL* forward) const {
  const CRectL b = Bounds();
  // a is the length of each arrow box and m the smallest thumb length, both in pixels along the
  // bar.
  const int32_t a = fStyle == kScrollbarStyle_Kelvra ? 14 : fStyle == kScrollbarStyle_KelvraMini ? 10 : 18;
  const int32_t m = fStyle == kScrollbarStyle_Kelvra ? 15 : fStyle == kScrollbarStyle_KelvraMini ? 8 : 18;
  double range = maximum.Value() - minimum.Value(), offset = value.Value() - minimum.Value();
  const double pg = std::fabs(page.Value());
  // A reversed range is mirrored so the rest can assume a positive one: from 100 to 0 with value
  // 25, range -100 and offset -75 become 100 and 75, three quarters along.
  if (range < 0) {
    range = -range;
    offset = -offset;
  }
  CRectL tr, th, ab, af;
  // Without a range the track fills the whole bar and the other boxes keep their default. Callers
  // recognise this case by an empty thumb. The negated test also sends a NaN range here, before
  // the divisions.
  if (!(range > 0)) {
    tr = b;
  } else {
    // The thumb takes the page's share of the range plus one page. Example for a vertical regular
    // bar 128 high: the track is 128 - 2 * 14 = 100, and range 300 with page 100 gives 0.25, so
    // the thumb is 25 long. Offset 150 puts its start at Round(75 * 0.5) = 38, hence 52 to 77 in
    // the bar.
    const double fraction = std::min(1.0, pg / (range + pg));
    const double position = std::clamp(offset, 0.0, range) / range;
    if (fVertical) {
      tr = CRectL(b.left, b.top + a, b.right, b.bottom - a);
      ab = CRectL(b.left, b.top, b.right, b.top + a);
      af = CRectL(b.left, b.bottom - a, b.right, b.bottom);
    } else {
      tr = CRectL(b.left + a, b.top, b.right - a, b.bottom);
      ab = CRectL(b.left, b.top, b.left + a, b.bottom);
      af = CRectL(b.right - a, b.top, b.right, b.bottom);
    }
    const int32_t n = fVertical ? tr.Height() : tr.Width();
    int32_t length = Round(fraction * n);
    // A small page would make the thumb too short to grab or draw, so its length is raised to m: a
    // computed 10 becomes 15 in the regular look.
    length = length < m ? m : std::min(n, length);
    const int32_t start = Round((n - length) * position);
    th = fVertical ? CRectL(b.left, tr.top + start, b.right, tr.top + start + length)
                   : CRectL(tr.left + start, b.top, tr.left + start + length, b.bottom);
  }
  if (track)
    *track = tr;
  if (thumb)
    *thumb = th;
  if (back)
    *back = ab;
  if (forward)
    *forward = af;
}

void CCustomScrollbar::GetBoxes(CRectL* track, CRectL* thumb, CRectL* back,
                                CRectL* forward) const {
  CalcBoxes(fValue, fMinimum, fMaximum, fPage, track, thumb, back, forward);
}

// Returns the thumb's distance from the start of the track, not from the edge of the bar, so the
// arrow box is not counted. PositionToValue expects the same measure.
int32_t CCustomScrollbar::ValueToPosition(CNumber value) const {
  CRectL track, thumb;
  CalcBoxes(value, fMinimum, fMaximum, fPage, &track, &thumb, nullptr, nullptr);
  if (thumb.IsEmpty())
    return 0;
  return fVertical ? thumb.top - track.top : thumb.left - track.left;
}

CNumber CCustomScrollbar::PositionToValue(int32_t position) const {
  CRectL track, thumb;
  // Placing the thumb at the maximum gives the full travel in pixels, with the minimum thumb
  // length already taken into account.
  CalcBoxes(fMaximum, fMinimum, fMaximum, fPage, &track, &thumb, nullptr, nullptr);
  const int32_t travel = fVertical ? thumb.top - track.top : thumb.left - track.left;
  if (thumb.IsEmpty() || travel <= 0)
    return fMinimum;
  // Positions beyond either end are clamped. Pixels are coarser than values, so a round trip may
  // not return the same number: with travel 75 and range 300, value 150 lies at position 38, which
  // converts back to 152.
  double v = fMinimum.Value() + std::clamp(position, 0, travel) *
                                    (fMaximum.Value() - fMinimum.Value()) / travel;
  // Rounding applies only to values made from a position; steps by the increments are not rounded.
  if (fRoundValues)
    v = std::round(v);
  return v;
}

EScrollbarPart CCustomScrollbar::PointToPart(const CPointL& p) const {
  CRectL track, thumb, back, forward;
  GetBoxes(&track, &thumb, &back, &forward);
  // The thumb must be tested before the track, which contains it.
  if (CustomScrollbarIn(thumb, p))
    return kScrollbarPart_Thumb;
  if (CustomScrollbarIn(back, p))
    return kScrollbarPart_ArrowBack;
  if (CustomScrollbarIn(forward, p))
    return kScrollbarPart_ArrowForward;
  if (!CustomScrollbarIn(track, p))
    return kScrollbarPart_None;
  if (!thumb.IsEmpty()) {
    if (fVertical ? p.y < thumb.top : p.x < thumb.left)
      return kScrollbarPart_PageBack;
    if (fVertical ? p.y >= thumb.bottom : p.x >= thumb.right)
      return kScrollbarPart_PageForward;
  }
  // Reached when there is no thumb to divide the track into page areas.
  return kScrollbarPart_Track;
}

void CCustomScrollbar::GetPartBounds(EScrollbarPart part, CRectL& rect, bool toMiddle) const {
  CRectL track, thumb, back, forward;
  GetBoxes(&track, &thumb, &back, &forward);
  rect = CRectL();
  switch (part) {
  case kScrollbarPart_Track: rect = track; break;
  case kScrollbarPart_Thumb: rect = thumb; break;
  case kScrollbarPart_ArrowBack: rect = back; break;
  case kScrollbarPart_ArrowForward: rect = forward; break;
  case kScrollbarPart_PageBack:
  case kScrollbarPart_PageForward: {
    if (thumb.IsEmpty())
      break;
    rect = track;
    // With toMiddle the two page areas meet under the thumb's centre. For a thumb from 52 to 77 in
    // a track from 14 to 114, mid is 64, giving 14 to 64 and 64 to 114; without it they stop at 52
    // and start at 77.
    const int32_t mid = fVertical ? thumb.top + (thumb.bottom - thumb.top) / 2
                                  : thumb.left + (thumb.right - thumb.left) / 2;
    if (part == kScrollbarPart_PageBack)
      (fVertical ? rect.bottom : rect.right) =
          toMiddle ? mid : (fVertical ? thumb.top : thumb.left);
    else
      (fVertical ? rect.top : rect.left) = toMiddle ? mid : (fVertical ? thumb.bottom : thumb.right);
    break;
  }
  default: break;
  }
}

void CCustomScrollbar::RedrawPart(EScrollbarPart part, bool now) {
  if (part == kScrollbarPart_None)
    return;
  CRectL r;
  GetPartBounds(part, r, true);
  if (!r.IsEmpty())
    RedrawContent(CRegion(r), now);
}

void CCustomScrollbar::SetRolloverPart(EScrollbarPart part, bool now) {
  SetPartState(part, fPressed, now);
}

void CCustomScrollbar::SetPressedPart(EScrollbarPart part, bool now) {
  SetPartState(fRollover, part, now);
}

void CCustomScrollbar::SetPartState(EScrollbarPart rollover, EScrollbarPart pressed, bool now) {
  SetScrollbarState(fValue, rollover, pressed, now);
}

void CCustomScrollbar::SetScrollbarState(CNumber value, EScrollbarPart rollover,
                                         EScrollbarPart pressed, bool now) {
  const CNumber pinned = TPin(value, fMinimum, fMaximum);
  bool changed = false;
  // Both the part losing the state and the one gaining it need a redraw. The redraws are requested
  // without now, so that the single UpdateContent at the end can show all changes together.
  if (rollover != fRollover) {
    RedrawPart(fRollover, false);
    fRollover = rollover;
    RedrawPart(fRollover, false);
    changed = true;
  }
  if (pressed != fPressed) {
    RedrawPart(fPressed, false);
    fPressed = pressed;
    RedrawPart(fPressed, false);
    changed = true;
  }
  if (pinned.Value() != fValue.Value()) {
    // The value is stored before the track is redrawn; the track's bounds cover the thumb's old
    // and new places alike.
    fValue = pinned;
    RedrawPart(kScrollbarPart_Track, false);
    changed = true;
  }
  if (changed && now && IsVisible())
    UpdateContent();
}

void CCustomScrollbar::SetParameters(CNumber value, CNumber minimum, CNumber maximum,
                                     CNumber page) {
  const CNumber v = fValue, lo = fMinimum, hi = fMaximum, p = fPage;
  fValue = value;
  fMinimum = minimum;
  fMaximum = maximum;
  fPage = page;
  CheckValues();
  // Compares what CheckValues left, not the arguments, so a call that ends with the same four
  // values does not invalidate the bar.
  if (fValue.Value() == v.Value() && fMinimum.Value() == lo.Value() &&
      fMaximum.Value() == hi.Value() && fPage.Value() == p.Value())
    return;
  if (IsVisible())
    InvalidateContent();
}

void CCustomScrollbar::MouseMove(const CMouseState& state) {
  // Without a range no part lights up under the mouse, matching Click, which ignores such a bar.
  SetRolloverPart(HasValidRange() ? PointToPart(state.Where()) : kScrollbarPart_None, true);
}

void CCustomScrollbar::SetCursor(const CMouseState&) { ArrowCursor().Set(); }

void CCustomScrollbar::Click(const CMouseClick& click) {
  if (!HasValidRange() || !IsActive() || !IsAble())
    return;
  CScrollbarTracker tracker(*this);
  tracker.Track(click);
}

void CCustomScrollbar::Draw(const CRegion& region) {
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  CRectL track, thumb, back, forward;
  GetBoxes(&track, &thumb, &back, &forward);
  if (fStyle == kScrollbarStyle_Kelvra || fStyle == kScrollbarStyle_KelvraMini) {
    const double b = CProcess::Get() != nullptr ? CProcess::Get()->GetBrightness() : 1.0;
    // The brightness is squared: 1.0 gives 225, less one is 224, used for all three channels; 0.5
    // gives 56, then 55.
    int32_t g = static_cast<int32_t>((15 * b) * (15 * b));
    if (g != 0)
      g -= 1;
    const uint32_t grey = static_cast<uint32_t>(std::clamp(g, 0, 255));
    port->FillRect(region.GetBounds(), CBrush(CColor((grey << 16) | (grey << 8) | grey)));
    const Pieces& p = PiecesFor(fStyle == kScrollbarStyle_Kelvra, fVertical);
    const bool enabled = IsAble(), active = IsActive();
    auto plot = [&](EIconSetTool tool, const CRectL& r, EScrollbarPart part) {
      if (r.IsEmpty())
        return;
      const bool pressed = part != kScrollbarPart_None && fPressed == part;
      const bool rollover = part != kScrollbarPart_None && fRollover == part;
      port->Plot(CDrawTools::IconSet(tool).State(enabled, active, pressed, rollover), r);
    };
    // Passing no part keeps the track from looking pressed or hovered. Page areas have no piece of
    // their own in these looks, so their state is not drawn.
    plot(p.track, track, kScrollbarPart_None); // by enabled and active only
    plot(p.back, back, kScrollbarPart_ArrowBack);
    plot(p.forward, forward, kScrollbarPart_ArrowForward);
    if (!thumb.IsEmpty()) {
      const CRectL& t = thumb;
      if (fVertical) {
        // The end caps take 3 pixels each. The minimum thumb lengths of 15 and 8 leave at least 9
        // and 2 for the middle piece.
        plot(p.first, CRectL(t.left, t.top, t.right, t.top + 3), kScrollbarPart_Thumb);
        plot(p.middle, CRectL(t.left, t.top + 3, t.right, t.bottom - 3), kScrollbarPart_Thumb);
        plot(p.last, CRectL(t.left, t.bottom - 3, t.right, t.bottom), kScrollbarPart_Thumb);
      } else {
        plot(p.first, CRectL(t.left, t.top, t.left + 3, t.bottom), kScrollbarPart_Thumb);
        plot(p.middle, CRectL(t.left + 3, t.top, t.right - 3, t.bottom), kScrollbarPart_Thumb);
        plot(p.last, CRectL(t.right - 3, t.top, t.right, t.bottom), kScrollbarPart_Thumb);
      }
      if (p.hasGrip && enabled && active) {
        const int32_t mx = t.left + (t.right - t.left) / 2, my = t.top + (t.bottom - t.top) / 2;
        // The grip is 5 by 7 pixels, longer along the bar and centred on the thumb's middle pixel;
        // it fits the 9 pixels left in the shortest regular thumb.
        const CRectL grip = fVertical ? CRectL(mx - 2, my - 3, mx + 3, my + 4)
                                      : CRectL(mx - 3, my - 2, mx + 4, my + 3);
        plot(p.grip, grip, kScrollbarPart_Thumb);
      }
    }
    return;
  }
  // Pressed wins over rollover. A part with always false is painted only in one of those states,
  // so otherwise the track's colour shows through.
  auto flat = [&](EScrollbarPart part, uint32_t own, bool always) {
    CRectL r;
    GetPartBounds(part, r, true);
    if (r.IsEmpty())
      return;
    if (fPressed == part)
      port->FillRect(r, CBrush(CColor(0xFF00FF)));
    else if (fRollover == part)
      port->FillRect(r, CBrush(CColor(0x00FF00)));
    else if (always)
      port->FillRect(r, CBrush(CColor(own)));
  };
  flat(kScrollbarPart_Track, 0xFFFF00, true);
  flat(kScrollbarPart_PageBack, 0, false);
  flat(kScrollbarPart_PageForward, 0, false);
  flat(kScrollbarPart_ArrowBack, 0x0000FF, true);
  flat(kScrollbarPart_ArrowForward, 0x0000FF, true);
  // Painted last, because the page areas reach to the thumb's middle and would otherwise cover
  // half of it.
  flat(kScrollbarPart_Thumb, 0xFF0000, true);
}

// CScrollbarTracker ----------------------------------------------------------------

CScrollbarTracker::CScrollbarTracker(CCustomScrollbar& bar)
    : CTracker(&bar, kTracker_IdleEvents), fBar(bar) {}

void CScrollbarTracker::Send(long kind, CNumber value, CNumber old, CNumber start,
                             const CMouseState& state) {
  fBar.SendValue(CValMsg<CNumber>(&fBar, state.Modifiers(), state.Time(), fBar.ID(), kind, value,
                                  old, start));
}

// Takes the first arrow or page step at once, without waiting for an idle call. A press on no
// part, or on a track without a thumb, returns false before any message is sent.
bool CScrollbarTracker::TrackBegin() {
  const CMouseClick& click = StartClick();
  fDelay = fInitialDelay;
  fLastTime = click.Time();
  fPart = fShownPart = fBar.PointToPart(click.Where());
  fStartValue = fBar.GetValue();
  const CNumber v = fBar.GetValue();
  switch (fPart) {
  case kScrollbarPart_Thumb:
    fStartPosition = fBar.ValueToPosition(fStartValue);
    fBar.SetPartState(kScrollbarPart_None, kScrollbarPart_Thumb, true);
    break;
  case kScrollbarPart_ArrowBack:
  case kScrollbarPart_ArrowForward:
  case kScrollbarPart_PageBack:
  case kScrollbarPart_PageForward: {
    const bool arrow = fPart == kScrollbarPart_ArrowBack || fPart == kScrollbarPart_ArrowForward;
    const double inc = arrow ? fBar.GetButtonInc().Value() : fBar.GetPageInc().Value();
    const bool back = fPart == kScrollbarPart_ArrowBack || fPart == kScrollbarPart_PageBack;
    fStep = back ? -inc : inc;
    fBar.SetScrollbarState(v.Value() + fStep.Value(), kScrollbarPart_None, fPart, true);
    // The step may have moved the thumb under the mouse. With range 300, page 100 and a page
    // increment of 100, a press at 60 moves the thumb from 14-39 to 39-64, so the part is released
    // and repeating stops.
    if (fBar.PointToPart(click.Where()) != fPart) {
      fShownPart = kScrollbarPart_None;
      fBar.SetPartState(kScrollbarPart_None, kScrollbarPart_None, true);
    }
    break;
  }
  default: return false;
  }
  // The begin message carries the start value even though the bar may already have stepped; the
  // tracking message that follows reports the step. At an end of the range the value stays pinned
  // and no tracking message is sent.
  Send(kValue_TrackBegin, fStartValue, fStartValue, fStartValue, click);
  if (fBar.GetValue().Value() != fStartValue.Value())
    Send(kValue_Tracking, fBar.GetValue(), fStartValue, fStartValue, click);
  return true;
}

bool CScrollbarTracker::TrackChange(bool, bool force) {
  const CMouseState& now = CurrentState();
  if (fPart == kScrollbarPart_Thumb) {
    const CPointL d = now.Where() - StartClick().Where();
    const int32_t delta = fBar.IsVertical() ? d.y : d.x;
    // The offset is measured from the initial click, so rounding errors do not add up over the
    // drag. At zero offset the exact start value is used, since converting its position back could
    // shift it, as 150 to 152.
    const CNumber target = delta != 0 ? fBar.PositionToValue(fStartPosition + delta) : fStartValue;
    const CNumber previous = fBar.GetValue();
    fBar.SetScrollbarState(target, kScrollbarPart_None, kScrollbarPart_Thumb, true);
    if (fBar.GetValue().Value() != previous.Value() || force)
      Send(kValue_Tracking, fBar.GetValue(), previous, fStartValue, now);
  } else {
    // Sliding off the part pauses the repeat and sliding back resumes it. Neither the delay nor
    // the last step time is reset, so the next idle call after a return may step at once.
    fShownPart = fBar.PointToPart(now.Where()) == fPart ? fPart : kScrollbarPart_None;
    fBar.SetPartState(kScrollbarPart_None, fShownPart, true);
  }
  return true;
}

bool CScrollbarTracker::TrackIdle(const CSystemTime& now) {
  if (fShownPart == kScrollbarPart_None || fShownPart == kScrollbarPart_Thumb ||
      fShownPart == kScrollbarPart_Track)
    return true;
  if (now.Seconds() - fLastTime.Seconds() < fDelay)
    return true;
  // Time is counted from this call, so a late idle call makes one step and does not catch up on
  // missed ones. The waits run 0.333, 0.1665, 0.08325 and so on, reaching the floor at the ninth
  // halving.
  fLastTime = now;
  fDelay = std::max(fMinimumDelay, fDelay / 2);
  const CNumber previous = fBar.GetValue();
  fBar.SetScrollbarState(previous.Value() + fStep.Value(), kScrollbarPart_None, fShownPart, true);
  if (fBar.PointToPart(CurrentState().Where()) != fPart) {
    fShownPart = kScrollbarPart_None;
    fBar.SetPartState(kScrollbarPart_None, kScrollbarPart_None, true);
  }
  if (fBar.GetValue().Value() != previous.Value())
    Send(kValue_Tracking, fBar.GetValue(), previous, fStartValue, CurrentState());
  return true;
}

// Message order matters to receivers: a tracking message if cancelling moved the value back, a
// changed message if the final value differs from the start, then the end message in every case. A
// drag from 150 to 152 sends changed and end; cancelling it sends tracking with 150, then end.
void CScrollbarTracker::TrackEnd(bool cancelled) {
  const CNumber previous = fBar.GetValue();
  const CNumber target = cancelled ? fStartValue : previous;
  fBar.SetScrollbarState(target, kScrollbarPart_None, kScrollbarPart_None, true);
  const CMouseState& now = CurrentState();
  // Read back from the bar rather than taken from target, because SetScrollbarState pins the value
  // to the range.
  const CNumber value = fBar.GetValue();
  if (value.Value() != previous.Value())
    Send(kValue_Tracking, value, previous, fStartValue, now);
  if (value.Value() != fStartValue.Value())
    Send(kValue_Changed, value, fStartValue, fStartValue, now);
  Send(kValue_TrackEnd, value, fStartValue, fStartValue, now);
}

} // namespace Tarvo
