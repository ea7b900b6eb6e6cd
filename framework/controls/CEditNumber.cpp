//===- framework/controls/CEditNumber.cpp - The number field ---------------===//
#include "framework/controls/CEditNumber.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "framework/layout/YvoViewProperties.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/text/NumberConversion.h"
#include "framework/windows/CWindow.h"

namespace Tarvo {
namespace {

// Integer text of a rounded value: 32-bit values as they are, others in
// full (never truncated to 32 bits).
CString EditNumberIntegerText(double r) {
  // The cast is only defined inside the 32-bit range. NaN fails both comparisons and goes on to
  // the next test.
  if (r >= INT32_MIN && r <= INT32_MAX)
    return Int32ToString(static_cast<int32_t>(r));
  if (!std::isfinite(r))
    return FloatToString(r);
  // The largest double has 309 digits before the point, so 400 characters hold it with its sign
  // and terminator.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", r);
  return CString(buffer);
}

} // namespace

// Builder ------------------------------------------------------------------------------------

CPane* CPaneBuilder<CEditNumber>::Build(CView& parent, CExpressView& view) {
  return new CEditNumber(parent, view);
}

CViewBuilderBase* CEditNumber::GetBuilder() {
  static CPaneBuilder<CEditNumber> builder("CEditNumber");
  return &builder;
}

// Construction -------------------------------------------------------------------------------

CEditNumber::CEditNumber(CView& parent, const CRectL& frame, const CRectL& whiteSpace,
                         CFlags<unsigned long> viewOptions, CFlags<unsigned long> binding, CObjID id,
                         CFlags<unsigned long> textOptions, const CFont& font, ETextAlign align,
                         long maxCharacters, CFlags<unsigned long> numberFormat,
                         long decimalDigits, CNumber value, CNumber minimum, CNumber maximum,
                         CNumber minorIncrement, CNumber majorIncrement)
    : CEditString(parent, frame, whiteSpace, viewOptions, binding, id,
                  textOptions.Get() & ~static_cast<unsigned long>(kEdit_MultiLine), font, align,
                  maxCharacters),
      fValue(value), fMinimum(minimum), fMaximum(maximum), fMinorIncrement(minorIncrement),
      fMajorIncrement(majorIncrement), fFormat(numberFormat), fDigits(decimalDigits) {
  SetIgnoreInvalid(true);
  // The fields start with the numbers as given; this call pins the value to the limits and writes
  // the first text.
  SetValue(value);
}

CEditNumber::CEditNumber(CView& parent, CExpressView& layout)
    : CEditString(parent, layout, YvoFrame(layout, &parent),
                  YvoWhiteSpace(layout, CEditString::DefaultWhiteSpace()), YvoViewOptions(layout),
                  YvoViewBinding(layout), YvoViewID(layout),
                  YvoTextOptions(layout, 0, 0, kEdit_MultiLine), YvoTextFont(layout),
                  YvoTextAlignX(layout, kAlign_Default), YvoMaxCharacters(layout, 0)),
      fValue(YvoNumberValue(layout, 0)), fMinimum(YvoNumberMin(layout, INT32_MIN)),
      fMaximum(YvoNumberMax(layout, INT32_MAX)),
      fMinorIncrement(YvoMinorIncrement(layout, 1.0)),
      fMajorIncrement(YvoMajorIncrement(layout)), fFormat(YvoNumberFormat(layout, 0)),
      fDigits(YvoDecimalDigits(layout, 2)) {
  SetIgnoreInvalid(true);
  // As in the other constructor, the layout's value is pinned and turned into text only here,
  // after the limits and format are set.
  SetValue(fValue);
}

CEditNumber::~CEditNumber() = default;

// Value ----------------------------------------------------------------------------------------

CNumber CEditNumber::Pinned(CNumber value) const {
  // NaN has no place in the range, so it becomes the minimum.
  if (std::isnan(value.Value()))
    return fMinimum;
  return value.Pin(fMinimum, fMaximum);
}

CNumber CEditNumber::RawValue() {
  // A mixed field shows empty text, so reading it back would lose the value that is still stored.
  if (fMixed)
    return fValue;
  return LocalizedStringToFloat(GetString());
}

CNumber CEditNumber::GetValue() {
  // The text is the source of the value: each call reads it again and stores the pinned result in
  // fValue. The text itself stays as typed, even when the number in it was pinned.
  fValue = Pinned(RawValue());
  return fValue;
}

CString CEditNumber::FormatValue(double value, CFlags<unsigned long> format, long digits) {
  CString text;
  if (format.Any(kNumber_Decimal)) {
    text = FloatToLocalizedString(value, static_cast<int>(digits), format.Any(kNumber_FixedDecimal));
  } else {
    std::string s = EditNumberIntegerText(RoundF(value)).UTF8String();
    if (format.Any(kNumber_PadInteger) && digits > 0) {
      // The zeros go after a sign, so that the text reads back as the value.
      const size_t sign = !s.empty() && s[0] == '-' ? 1 : 0;
      // The width counts the sign. With three digits, 7 becomes 007 and -7 becomes -07.
      if (s.size() < static_cast<size_t>(digits))
        s.insert(sign, static_cast<size_t>(digits) - s.size(), '0');
    }
    text = CString::FromUTF8(s);
  }
  if (format.Any(kNumber_ShowPlus) && value > 0)
    text = CString(CString("+"), text);
  return text;
}

void CEditNumber::SetValue(CNumber value) {
  fValue = Pinned(value);
  // A mixed field gets empty text while fValue keeps the number for when the mixed state ends.
  SetString(fMixed ? CString() : FormatValue(fValue, fFormat, fDigits), false, false);
}

void CEditNumber::SetMinimum(CNumber minimum) {
  if (minimum.Value() == fMinimum.Value())
    return;
  fMinimum = minimum;
  // Pins the stored value to the new limit and rewrites the text, so the two agree again.
  SetValue(fValue);
}

void CEditNumber::SetMaximum(CNumber maximum) {
  if (maximum.Value() == fMaximum.Value())
    return;
  fMaximum = maximum;
  SetValue(fValue);
}

void CEditNumber::SetLimits(CNumber minimum, CNumber maximum) {
  if (minimum.Value() == fMinimum.Value() && maximum.Value() == fMaximum.Value())
    return;
  fMinimum = minimum;
  fMaximum = maximum;
  SetValue(fValue);
}

void CEditNumber::SetValueAndLimits(CNumber value, CNumber minimum, CNumber maximum) {
  fMinimum = minimum;
  fMaximum = maximum;
  // The limits are stored first because SetValue pins to them. Going from 0...10 to 0...100 with
  // value 50 would otherwise end at 10.
  SetValue(value);
}

void CEditNumber::SetFormatFlag(unsigned long flag, bool on) {
  if (fFormat.Any(flag) == on)
    return;
  fFormat.Set(flag, on);
  // Goes through the text, so a number typed but not yet committed survives the change of format.
  SetValue(GetValue());
}

void CEditNumber::SetFormatDigits(long digits) {
  if (digits == fDigits)
    return;
  fDigits = digits;
  SetValue(GetValue());
}

void CEditNumber::SetMixed(bool mixed) {
  if (mixed == fMixed)
    return;
  // Set before the focus is given up, so that a read of the value during that change returns
  // fValue and not what the text says.
  fMixed = mixed;
  if (mixed && IsBullseye())
    if (CWindow* window = GetWindow())
      window->WindowMessenger()->BecomeBullseye(false);
  SetTargeting(IsTargetView(), IsBullseyeView(), !mixed);
  SetValue(fValue);
}

// Steps ----------------------------------------------------------------------------------------

CNumber CEditNumber::IncrementValue(CNumber value, CNumber step) {
  // Without wrapping, a step past a limit stops at the limit.
  if (!fFormat.Any(kNumber_WrapAround))
    return Pinned(value + step);
  const double lo = std::min(fMinimum.Value(), fMaximum.Value());
  const double hi = std::max(fMinimum.Value(), fMaximum.Value());
  // Equal limits leave nothing to wrap in, and fmod by zero would give NaN.
  if (!(hi > lo))
    return fMinimum;
  const double range = hi - lo;
  // The remainder directly: adding the range until the offset is positive
  // would take forever for offsets like -1e300.
  double r = std::fmod(value.Value() + step.Value() - lo, range);
  // fmod keeps the sign of its first argument. With limits 0 and 360, stepping 0 by -10 gives -10,
  // then 350; stepping 350 by 20 gives 10.
  if (r < 0)
    r += range;
  // Adding the range to a tiny negative remainder can round up to the range itself. The upper
  // limit counts as the lower one, so the result is lo.
  if (r >= range)
    r = 0;
  // An infinite sum makes fmod return NaN, which passes both tests above unchanged.
  if (std::isnan(r))
    return fMinimum;
  return lo + r;
}

void CEditNumber::Increment(CNumber step) {
  const CNumber next = IncrementValue(fValue, step);
  if (next.Value() == fValue.Value())
    return;
  const CNumber old = fValue;
  SetValue(next);
  if (IsVisible())
    UpdateContent();
  SendNumber(kValue_Stepped, fValue, old, old);
}

void CEditNumber::ScrubEdit(const CMouseState& state, long units, long kind, bool takeFocus) {
  // Kinds other than tracking and end open a new scrub, so the start value is taken here and kept
  // for the messages that follow.
  if (kind != kValue_Tracking && kind != kValue_TrackEnd)
    fScrubStart = fValue;
  if (takeFocus && CanBullseye() && IsBullseyeView() && !IsBullseye())
    if (!BecomeBullseyeWithSelect(DoesSupressSurrenders()))
      return;
  if (kind == kValue_TrackBegin) {
    SendNumber(state, kind, fValue, fValue, fValue);
    return;
  }
  if (kind == kValue_TrackEnd) {
    SendNumber(state, kind, fValue, fScrubStart, fScrubStart);
    // The changed message compares the whole scrub, so going from 5 to 9 and back to 5 sends only
    // the end message.
    if (fValue.Value() != fScrubStart.Value())
      SendNumber(state, kValue_Changed, fValue, fScrubStart, fScrubStart);
    return;
  }
  // Three units with a minor increment of 0.5 step by 1.5; with Shift held the major increment is
  // used instead.
  const CNumber step =
      CNumber(static_cast<double>(units)) *
      (state.Modifiers().Shift() ? fMajorIncrement : fMinorIncrement);
  const CNumber next = IncrementValue(fValue, step);
  if (next.Value() == fValue.Value())
    return;
  const CNumber previous = fValue;
  SetValue(next);
  if (IsVisible())
    UpdateContent();
  SendNumber(state, kind, fValue, previous, fScrubStart);
}

// Keys, typing and commits ----------------------------------------------------------------------

void CEditNumber::Keyboard_Activate() { plat::TXNSetInlineInputEnabled(fObject, false); }

bool CEditNumber::IsValidKey(const CKeyboardMessage& message) {
  // The base class can refuse a key first; the tests below only narrow down what it lets through.
  if (!CEditString::IsValidKey(message))
    return false;
  const CKeyboardKey& key = message.Key();
  const uint32_t c = key.Character();
  if (key.IsControlChar() || key.IsDigit())
    return true;
  if (fFormat.Any(kNumber_Decimal) && (c == '.' || key.IsDecimal()))
    return true;
  if (fFormat.Any(kNumber_ShowPlus) && fMaximum.Value() >= 0 && c == '+')
    return true;
  // A minus sign is of use only when the minimum is negative, so a field from 0 to 100 does not
  // take it.
  return fMinimum.Value() < 0 && c == '-';
}

bool CEditNumber::PreprocessKey(const CKeyboardMessage& message, bool& passOn) {
  if (message.ID() == kMsg_KeyDown) {
    const uint32_t code = message.Key().KeyCode();
    // 126 steps up and 125 steps down. Both are consumed here, with passOn cleared, and do not
    // reach the text.
    if (code == 126 || code == 125) {
      passOn = false;
      const CNumber step = message.Modifiers().Shift() ? fMajorIncrement : fMinorIncrement;
      if (code == 126)
        Increment(step);
      else
        Decrement(step);
      return true;
    }
  }
  return CEditString::PreprocessKey(message, passOn);
}

void CEditNumber::Changed() {
  // The mute bit is set while the range alert is up, so focus changes it causes are not reported.
  if ((fEditFlags & kChangesMuted) || ID() == kID_NULL)
    return;
  // The old value has to be copied first because GetValue overwrites fValue.
  const CNumber old = fValue;
  const CNumber now = GetValue();
  if (now.Value() != old.Value())
    SendNumber(kValue_Changed, now, old, old);
}

bool CEditNumber::Entered() {
  // The text is read before SetValue replaces it with the pinned number; afterwards it would no
  // longer show that the entry was out of range.
  const CNumber raw = RawValue();
  const bool outOfRange = std::isnan(raw.Value()) || raw.Value() < fMinimum.Value() ||
                          raw.Value() > fMaximum.Value();
  SetValue(raw);
  // During the alert a nested commit only tidies the text; a second alert and the entered message
  // are left out.
  if (fEditFlags & kCommitting)
    return true;
  bool result = true;
  // A shown alert makes the result false, but the entered message still goes out with the
  // corrected value.
  if (outOfRange)
    result = !AlertOutOfRange();
  SendNumber(kValue_Entered, fValue, fValue, fValue);
  return result;
}

bool CEditNumber::ConfirmSurrender(bool force) {
  const CNumber raw = RawValue();
  // A number within the limits leaves the text untouched and lets the focus go.
  if (!std::isnan(raw.Value()) && raw.Value() >= fMinimum.Value() && raw.Value() <= fMaximum.Value())
    return true;
  SetValue(raw);
  // A forced surrender succeeds without asking. Otherwise a shown alert keeps the focus here, and
  // when no alert can be shown the corrected value is accepted.
  return force || !AlertOutOfRange();
}

bool CEditNumber::AlertOutOfRange() {
  CProcess* process = CProcess::Get();
  if (process == nullptr || !process->IsFrontProcess() || !IsVisible() || !IsAble() || !IsActive())
    return false;
  CString message(
      "$$$/Tarvo/Alert/OutOfRange/Message=A value between ^0 and ^1 is^rrequired. Closest value "
      "inserted.");
  message.ConvertZString();
  message.ReplaceHatParam(0, FloatToLocalizedString(fMinimum.Value()));
  message.ReplaceHatParam(1, FloatToLocalizedString(fMaximum.Value()));
  message.ConvertEscapeSequences();
  CString title;
  process->GetProcessName(title);
  if (title.IsEmpty()) {
    title = CString("$$$/Tarvo/Alert/OutOfRange/Title=Out of Range");
    title.ConvertZString();
  }
  // The parent: up from pop-up and floating windows to one that can hold
  // a modal alert.
  CWindow* window = GetWindow();
  WindowRef parent = window != nullptr ? window->GetOSWindow() : nullptr;
  // The loop also ends when the owner is not a framework window; its handle is then used as the
  // parent.
  while (window != nullptr && (window->State() & (CWindow::kStatePopup | CWindow::kStateFloating))) {
    parent = window->GetOSOwner();
    window = CWindow::OSWinToWindow(parent);
  }
  // Focus changes the modal alert causes neither commit nor report.
  struct Mute {
    uint32_t& flags;
    uint32_t kept;
    explicit Mute(uint32_t& f) : flags(f), kept(f & (kChangesMuted | kCommitting)) {
      flags |= kChangesMuted | kCommitting;
    }
    // Puts back just the two bits as they were, so other flags changed during the alert are kept
    // and a nested use does not clear the outer one.
    ~Mute() { flags = (flags & ~(kChangesMuted | kCommitting)) | kept; }
  } mute(fEditFlags);
  CSystemAlert::Run(kAlertStyle_OK, kAlertIcon_Stop, EAlertMode(0), message, CString(), title,
                    kAlert_OK.ID(), parent);
  return true;
}

// Mouse ------------------------------------------------------------------------------------------

void CEditNumber::Click(const CMouseClick& click) {
  if (!fMixed) {
    CEditString::Click(click);
    return;
  }
  // The first click on a mixed field only brings back the stored number; it does not reach the
  // text.
  SetMixed(false);
  if (CWindow* window = GetWindow())
    window->UpdateAll();
  // The old and new values are equal here: the message reports that the field is no longer mixed,
  // not a different number.
  SendNumber(kValue_Changed, fValue, fValue, fValue);
}

bool CEditNumber::MultiClick(const CMouseClick& click, uint32_t count) {
  if (!fMixed)
    return CEditString::MultiClick(click, count);
  // A multiple click on a mixed field counts as a single one, so it shows the number and selects
  // nothing.
  Click(click);
  return true;
}

// Messages ----------------------------------------------------------------------------------------

void CEditNumber::SendNumber(long kind, CNumber value, CNumber oldValue, CNumber startValue) {
  // A field without an ID sends nothing.
  if (ID() == kID_NULL)
    return;
  SendValue(CValMsg<CNumber>(this, ID(), kind, value, oldValue, startValue));
}

void CEditNumber::SendNumber(const CMouseState& state, long kind, CNumber value, CNumber oldValue,
                             CNumber startValue) {
  if (ID() == kID_NULL)
    return;
  SendValue(CValMsg<CNumber>(this, state.Modifiers(), state.Time(), ID(), kind, value, oldValue,
                             startValue));
}

} // namespace Tarvo
