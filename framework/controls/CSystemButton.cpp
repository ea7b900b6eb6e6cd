//===- framework/controls/CSystemButton.cpp - Push, check and radio buttons -===//
#include "framework/controls/CSystemButton.h"

#include <algorithm>

#include "framework/drawing/CSystemPort.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/runtime/CThread.h"
#include "framework/runtime/FrameworkStatics.h"
#include "framework/layout/CExpressView.h"
#include "framework/windows/CWindow.h"
#include "platform/theme/PlatThemeControls.h"

namespace Tarvo {
namespace {

CRectL AsRect(const ThemeMargins& m) { return CRectL(m.left, m.top, m.right, m.bottom); }

CRectL SystemButtonOutset(unsigned short kind, bool isDefault) {
  ThemeButtonDrawInfo info;
  info.state = 1;
  info.value = 1;
  info.adornment = isDefault ? 1 : 0;
  return AsRect(ThemeButtonOutset(kind, info));
}

int32_t InsetWidth(unsigned short kind, bool isDefault) {
  ThemeButtonDrawInfo info;
  info.state = 1;
  info.value = 1;
  info.adornment = isDefault ? 1 : 0;
  const ThemeMargins m = ThemeButtonInset(kind, info);
  return m.left + m.right;
}

int32_t TitleWidth(const CView& view, const CString& title, const CFont& font) {
  CSystemPort* port = view.GetPort();
  return port != nullptr && !title.IsEmpty() ? port->StringWidth(title, font, CTextFlags(0x21))
                                             : 0;
}

CString LayoutLabel(const CExpressView& layout) {
  return YvoButtonLabel(layout, CString());
}

int32_t ToControl(EButtonValue v) { return v == kOn ? 1 : v == kNeutral ? 2 : 0; }

} // namespace

// CSystemButton ---------------------------------------------------------------

CSystemButton::CSystemButton(CView& parent, const CRectL& frame, const CRectL& inset,
                             uint32_t options, uint32_t binding, CObjID id, const CFont& font,
                             EButtonKind kind)
    : CSystemControl(parent, frame, inset, options, binding, id, font), CButtonControl(kind) {}

void CSystemButton::SetTitle(const CString& title) {
  CString text(title);
  text.ConvertZString();
  text.RemoveAccelerator();
  CSystemControl::SetTitle(text);
}

void CSystemButton::HandleAction(ETrackAction action, TTrackData&, void*, int16_t part) {
  if (action == kTrack_End && part != 0)
    ButtonClicked();
}

bool CSystemButton::SimulatePress() {
  if (!IsVisible() || !IsActive() || !IsAble())
    return false;
  if (IsBullseyeView() && !IsBullseye() && !BecomeBullseye(DoesSupressSurrenders()))
    return false;
  if (fControl != nullptr) {
    Orient();
    ClipContent();
    ApplyEraser();
    plat::HiliteControl(fControl, plat::kControlButtonPart);
    Wait(CSystemTime(0.2));
    plat::HiliteControl(fControl, plat::kControlNoPart);
    if (CSystemPort* port = GetPort())
      port->SetDefaults();
  }
  ButtonClicked();
  return true;
}

bool CSystemButton::HandleHotKey(const CKeyboardMessage&) { return SimulatePress(); }

bool CSystemButton::CanTabStop() const {
  if (IsRadioKind())
    return GetValue() == kOn;
  return CSystemControl::CanTabStop();
}

void CSystemButton::Draw(const CRegion& region) {
  PaintBehind(region);
  CSystemControl::Draw(region);
}

// CPushButton -----------------------------------------------------------------

CPushButton::CPushButton(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                         CObjID id, const CFont& font, const CString& title, bool ok, bool cancel)
    : CSystemButton(parent, frame, SystemButtonOutset(plat::kThemePushButton, ok), options, binding, id, font,
                    kPushButton),
      fOK(ok), fCancel(cancel) {
  Construct(title);
}

CPushButton::CPushButton(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                         CObjID id, bool ok, bool cancel)
    : CPushButton(parent, frame, options, binding, id, parent.PushButtonFont(), CString(), ok,
                  cancel) {}

CPushButton::CPushButton(CView& parent, CExpressView& layout)
    : CPushButton(parent, YvoFrame(layout, &parent), YvoViewOptions(layout), YvoViewBinding(layout),
                  YvoViewID(layout), parent.PushButtonFont(), LayoutLabel(layout),
                  YvoDefaultButton(layout, false),
                  YvoCancelButton(layout, false)) {
  YvoViewTips(layout, *this);
}

CPushButton::~CPushButton() { CPushButton::DestructPane(); }

void CPushButton::Construct(const CString& title) {
  CWindow* window = GetWindow();
  if (window == nullptr)
    return;
  CreateControl(CString(), 0, 0, 1, plat::kControlPushButtonProc);
  if (!title.IsEmpty())
    SetTitle(title);
  if (fOK) {
    fDefault = true;
    const uint8_t on = 1;
    plat::SetControlData(fControl, plat::kControlEntireControl, plat::kControlPushButtonDefaultTag,
                         1, &on);
  }
  window->AddPushButton(this);
}

void CPushButton::DestructPane() {
  if (CWindow* window = GetWindow())
    window->RemovePushButton(this);
  CSystemButton::DestructPane();
}

int32_t CPushButton::DefaultWidth(bool isDefault) {
  return std::max(14, InsetWidth(plat::kThemePushButton, isDefault));
}

int32_t CPushButton::DefaultHeight(const CFontMetrics& m) {
  return m.ascent + m.descent + m.leading + 4;
}

CPointL CPushButton::GetMinSize() const {
  CSystemPort* port = GetPort();
  if (GetWindow() == nullptr || port == nullptr)
    return CSystemButton::GetMinSize();
  CFontMetrics metrics;
  port->FontMetrics(Font(), metrics);
  return {DefaultWidth(fOK) + TitleWidth(*this, Title(), Font()), DefaultHeight(metrics)};
}

CPointL CPushButton::GetDefaultSize() const {
  CPointL size = GetMinSize();
  size.x = std::max<int32_t>(size.x, 80);
  return size;
}

void CPushButton::MakeOKButton() {
  if (CWindow* window = GetWindow())
    window->SetDefaultOKButton(this);
}

void CPushButton::MakeCancelButton() {
  if (CWindow* window = GetWindow())
    window->SetDefaultCancelButton(this);
}

void CPushButton::SetDefaultState(bool on) {
  if (on == fDefault || fControl == nullptr)
    return;
  fDefault = on;
  const uint8_t flag = on ? 1 : 0;
  plat::SetControlData(fControl, plat::kControlEntireControl, plat::kControlPushButtonDefaultTag, 1,
                       &flag);
  RedrawContent(true);
}

void CPushButton::ClickControl(const CMouseClick& click) {
  CWindow* window = GetWindow();
  if (fDefault || window == nullptr) {
    CSystemButton::ClickControl(click);
    return;
  }
  CSystemPort* port = GetPort();
  CPointL origin;
  CRegion clip;
  if (port != nullptr)
    port->GetOriginAndClip(origin, clip);
  auto restore = [&] {
    if (port != nullptr)
      port->SetOriginAndClip(origin, clip);
  };
  window->HighlightDefaultButton(this);
  restore();
  const CViewWatch watch(*this);
  CSystemButton::ClickControl(click);
  if (watch.Gone())
    return; // the command closed the window, and its default button went with it
  restore();
  window->UpdateDefaultButton();
}

void CPushButton::ButtonClicked() { SendCommand(CCommandMessage(this, ID())); }

// Check and radio buttons ------------------------------------------------------

CMarkButton::CMarkButton(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                         CObjID id, const CFont& font, const CString& title, EButtonValue value,
                         bool triState, EButtonKind kind)
    : CSystemButton(parent, frame,
                    SystemButtonOutset(kind == kRadioButton ? plat::kThemeRadioButton : plat::kThemeCheckBox,
                           false),
                    options, binding, id, font, kind),
      fTriState(triState) {
  if (GetWindow() != nullptr) {
    CreateControl(CString(), 0, 0, triState ? 2 : 1,
                  kind == kRadioButton ? plat::kControlRadioButtonProc
                                       : plat::kControlCheckBoxProc);
    if (!title.IsEmpty())
      SetTitle(title);
    plat::SetControlValue(fControl, ToControl(value));
  }
  SetTargeting(IsTargetView(), IsBullseyeView(), false);
  SetNoFocusOnClick(true);
}

CMarkButton::CMarkButton(CView& parent, CExpressView& layout, EButtonKind kind)
    : CMarkButton(parent, YvoFrame(layout, &parent), YvoViewOptions(layout), YvoViewBinding(layout),
                  YvoViewID(layout), parent.ControlFont(), LayoutLabel(layout),
                  YvoButtonValue(layout, kOff),
                  YvoTriState(layout, false), kind) {
  YvoViewTips(layout, *this);
}

CCheckButton::CCheckButton(CView& parent, CExpressView& layout)
    : CMarkButton(parent, layout, kCheckButton) {}

CRadioButton::CRadioButton(CView& parent, CExpressView& layout)
    : CMarkButton(parent, layout, kRadioButton) {}

EButtonValue CMarkButton::GetValue() const {
  if (fControl == nullptr)
    return kOff;
  switch (plat::GetControlValue(fControl)) {
  case 1: return kOn;
  case 2: return kNeutral;
  default: return kOff;
  }
}

void CMarkButton::SetValue(EButtonValue value) {
  if (fControl == nullptr || value == GetValue())
    return;
  Hidden([&] { plat::SetControlValue(fControl, ToControl(value)); });
  if (IsVisible())
    InvalidateContent();
}

int32_t CMarkButton::DefaultWidthFor(EButtonKind kind) {
  return InsetWidth(kind == kRadioButton ? plat::kThemeRadioButton : plat::kThemeCheckBox, false);
}

int32_t CMarkButton::DefaultHeightFor(EButtonKind kind) {
  return std::max(15, ThemeItemSize(kind == kRadioButton ? plat::kThemeMetricRadioButtonHeight
                                                         : plat::kThemeMetricCheckBoxHeight));
}

CPointL CMarkButton::GetMinSize() const {
  if (GetWindow() == nullptr)
    return CSystemButton::GetMinSize();
  return {DefaultWidth() + TitleWidth(*this, Title(), Font()), DefaultHeight()};
}

CCheckButton::CCheckButton(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                           CObjID id, const CFont& font, const CString& title, EButtonValue value,
                           bool triState)
    : CMarkButton(parent, frame, options, binding, id, font, title, value, triState,
                  kCheckButton) {}

void CCheckButton::ButtonClicked() {
  const EButtonValue old = GetValue();
  Toggle();
  UpdateContent();
  SendValue(CValMsg<EButtonValue>(this, ID(), kValue_Changed, GetValue(), old, old));
}

CRadioButton::CRadioButton(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                           CObjID id, const CFont& font, const CString& title, EButtonValue value,
                           bool triState)
    : CMarkButton(parent, frame, options, binding, id, font, title, value, triState,
                  kRadioButton) {}

void CRadioButton::ButtonClicked() { SendCommand(CCommandMessage(this, ID())); }

} // namespace Tarvo
