//===- framework/controls/CCustomButton.cpp - Self-drawn buttons' base ----===//
#include "framework/controls/CCustomButton.h"
#include "framework/layout/CExpressView.h"

#include "framework/layout/YvoViewProperties.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/CThread.h"

namespace Tarvo {
namespace {
// Turns mouse input and simulated presses into state changes and messages. The mouse handlers,
// SimulatePress and CButtonTracker all pass through SetState, which changes just the three flags
// in this mask and redraws when something differs. A press that ends inside, or a simulated one,
// then calls ButtonClicked, which sends the message. SetState and SetValue send nothing
// themselves.
constexpr unsigned long kOwnFlags = kButtonFlag_Tracking | kButtonFlag_Pressed | kButtonFlag_Rollover;
} // namespace

CCustomButton::CCustomButton(CView& parent, const CRectL& frame, uint32_t options,
                             uint32_t binding, CObjID id, EButtonKind kind, EButtonValue value)
    : CPane(parent, frame, options, binding, id), CButtonControl(kind), fValue(value) {}

CCustomButton::CCustomButton(CView& parent, CExpressView& layout)
    : CPane(parent, layout),
      CButtonControl(YvoButtonKind(layout, kPushButton)),
      fValue(YvoButtonValue(layout, kOff)) {}

void CCustomButton::GetButtonRegion(CRegion& region) const { region = CRegion(Bounds()); }

// Tests the view region, not GetButtonRegion, which only bounds the redraw. A subclass with an odd
// shape may need to override both.
bool CCustomButton::IsPressLocation(const CPointL& point) const {
  CRegion r;
  GetViewRegion(r);
  return r.Contains(point);
}

EButtonState CCustomButton::ButtonState() const {
  return MakeButtonState(IsAble(), IsActive(), fState & kButtonFlag_Pressed,
                         fState & kButtonFlag_Rollover);
}

void CCustomButton::GetState(EButtonValue& value, unsigned long& state) const {
  value = fValue;
  state = fState;
}

void CCustomButton::SetState(EButtonValue value, unsigned long state, bool now) {
  // Mouse moves are forwarded to MouseEnter, so this is called again and again with unchanged
  // flags; the early return spares a redraw each time.
  if (value == fValue && (state & kOwnFlags) == (fState & kOwnFlags))
    return;
  fValue = value;
  fState = (fState & ~kOwnFlags) | (state & kOwnFlags);
  if (IsVisible()) {
    CRegion r;
    GetButtonRegion(r);
    RedrawContent(r, now);
  }
}

void CCustomButton::SetValue(EButtonValue value) {
  if (value == fValue)
    return;
  fValue = value;
  if (IsVisible()) {
    CRegion r;
    GetButtonRegion(r);
    InvalidateContent(r);
  }
}

void CCustomButton::MouseEnter(const CMouseState&) {
  SetState(fValue, fState | kButtonFlag_Rollover, true);
}

void CCustomButton::MouseLeave() { SetState(fValue, fState & ~kButtonFlag_Rollover, true); }

void CCustomButton::Click(const CMouseClick& click) {
  if (!IsActive() || !IsAble())
    return;
  CButtonTracker tracker(*this);
  tracker.Track(click);
}

bool CCustomButton::SimulatePress() {
  if (!IsVisible() || !IsActive() || !IsAble())
    return false;
  const unsigned long before = fState;
  SetState(fValue, fState | kButtonFlag_Pressed, true);
  Wait(CSystemTime(0.2));
  // Puts back the flags from before the press, so an existing rollover survives, and does so
  // before ButtonClicked sends its message.
  SetState(fValue, before, true);
  ButtonClicked();
  return true;
}

void CCustomButton::ButtonClicked() {
  if (Kind() == kCheckButton) {
    const EButtonValue old = GetValue();
    Toggle();
    UpdateContent();
    // Toggle has already changed the value, so the saved old one fills both the previous and the
    // start value.
    SendValue(CValMsg<EButtonValue>(this, ID(), kValue_Changed, GetValue(), old, old));
    return;
  }
  UpdateContent();
  SendCommand(CCommandMessage(this, ID()));
}

// CButtonTracker ------------------------------------------------------------------

bool CButtonTracker::TrackBegin() {
  fButton.GetState(fSavedValue, fSavedFlags);
  // The press starts inside; the mouse's later steps decide where it ends.
  fInside = true;
  fButton.SetState(fSavedValue, fSavedFlags | kButtonFlag_Tracking | kButtonFlag_Pressed, true);
  return true;
}

bool CButtonTracker::TrackChange(bool, bool) {
  fInside = fButton.IsPressLocation(CurrentState().Where());
  EButtonValue value;
  unsigned long flags;
  fButton.GetState(value, flags);
  // Flips only the pressed bit: flags 7 (tracking, pressed, rollover) become 5 when the mouse
  // slides off and 7 again when it returns.
  flags = fInside ? (flags | kButtonFlag_Pressed) : (flags & ~kButtonFlag_Pressed);
  fButton.SetState(value, flags, true);
  return true;
}

// Starts from the button's current value and flags, not those saved in TrackBegin, so changes made
// during the track are kept.
void CButtonTracker::TrackEnd(bool) {
  EButtonValue value;
  unsigned long flags;
  fButton.GetState(value, flags);
  flags &= ~(kButtonFlag_Tracking | kButtonFlag_Pressed);
  if (fInside) {
    // No immediate redraw is asked for here, since ButtonClicked calls UpdateContent before it
    // sends. The other branch has no such call and passes true.
    fButton.SetState(value, flags, false);
    fButton.ButtonClicked();
  } else {
    fButton.SetState(value, flags, true);
  }
}

} // namespace Tarvo
