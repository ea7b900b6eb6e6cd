//===- framework/controls/CSystemControl.cpp - A pane around a system control -===//
#include "framework/controls/CSystemControl.h"

#include <algorithm>
#include <exception>

#include "framework/controls/ControlEventDispatch.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/CExpressView.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/runtime/CError.h"
#include "framework/runtime/CReporter.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/support/CException.h"
#include "framework/views/CCursor.h"
#include "framework/windows/CWindow.h"
#include "platform/win/PlatCursor.h"

namespace Tarvo {
namespace {

constexpr uint32_t kRefTag = plat::FourCharCode("CRef");

CRectL SystemControlGrown(const CRectL& frame, const CRectL& inset) {
  return CRectL(frame.left - inset.left, frame.top - inset.top, frame.right + inset.right,
                frame.bottom + inset.bottom);
}

std::string UTF8(const CString& s) {
  return std::string(reinterpret_cast<const char*>(s.UTF8Bytes()), s.Bytes());
}

} // namespace

uint32_t CSystemControl::Signature() { return WindowSignature(0); }

CSystemControl::CSystemControl(CView& parent, const CRectL& frame, const CRectL& inset,
                               uint32_t options, uint32_t binding, CObjID id, const CFont& font)
    : CPane(parent, SystemControlGrown(frame, inset), options | kView_InvalidOnActivate,
            binding | kBind_PortCoordinates, id),
      fInset(inset), fFont(font) {}

CSystemControl::CSystemControl(CView& parent, CExpressView& layout, const CRectL& inset)
    : CPane(parent, layout, SystemControlGrown(YvoFrame(layout, &parent), inset),
            YvoViewOptions(layout) | kView_InvalidOnActivate,
            YvoViewBinding(layout) | kBind_PortCoordinates, YvoViewID(layout)),
      fInset(inset), fFont(parent.ControlFont()) {}

CSystemControl::~CSystemControl() { CSystemControl::DestructPane(); }

void CSystemControl::DestructPane() {
  if (fControl != nullptr) {
    plat::RemoveControlProperty(fControl, Signature(), kRefTag);
    plat::DisposeControl(fControl); // takes the installed handler with it
    fControl = nullptr;
    fEventTarget = nullptr;
    fEventHandler = nullptr;
  }
  CPane::DestructPane();
}

plat::CtlRect CSystemControl::ControlBounds() const {
  const CRectL b = Bounds();
  const int32_t left = b.left + fInset.left, top = b.top + fInset.top;
  return plat::CtlRect{top, left, std::max(b.bottom - fInset.bottom, top),
                       std::max(b.right - fInset.right, left)};
}

void CSystemControl::CreateControl(const CString& title, int32_t value, int32_t minimum,
                                   int32_t maximum, int16_t procID) {
  CWindow* window = GetWindow();
  fControl = plat::NewControl(window != nullptr ? window->GetOSWindow() : nullptr, ControlBounds(),
                              std::string(), false, value, minimum, maximum, procID, Signature());
  if (fControl == nullptr)
    throw CSystemError(-108);
  InitializeControl();
  if (!title.IsEmpty())
    SetTitle(title);
  SyncActive();
  plat::SetControlVisibility(fControl, IsVisible(), false);
}

void CSystemControl::InitializeControl() {
  if (fControl == nullptr)
    return;
  CSystemControl* self = this;
  RSThrow(plat::SetControlProperty(fControl, Signature(), kRefTag, sizeof self, &self));
  fEventTarget = plat::GetControlEventTarget(fControl);
  RSThrow(plat::InstallStandardEventHandler(fEventTarget));
  static const plat::EventTypeSpec kTypes[] = {
      {plat::kEventClassControl, 1},  {plat::kEventClassControl, 2},
      {plat::kEventClassControl, 3},  {plat::kEventClassControl, 4},
      {plat::kEventClassControl, 5},  {plat::kEventClassControl, 6},
      {plat::kEventClassControl, 7},  {plat::kEventClassControl, 8},
      {plat::kEventClassControl, 9},  {plat::kEventClassControl, 10},
      {plat::kEventClassControl, 11}, {plat::kEventClassControl, 12},
      {plat::kEventClassControl, 13}, {plat::kEventClassControl, 51},
      {plat::kEventClassControl, 52}, {plat::kEventClassControl, 53},
      {plat::kEventClassControl, 54}, {plat::kEventClassControl, 55},
      {plat::kEventClassControl, 56}};
  RSThrow(plat::InstallEventHandler(fEventTarget, ControlHandlerProc, 19, kTypes, this,
                                    &fEventHandler));
  ApplyFont();
}

void CSystemControl::ApplyFont() {
  plat::ControlFontStyleRec style;
  style.flags = 7;
  style.font = fFont.Family();
  style.size = static_cast<int16_t>(fFont.GetSize());
  style.style = fFont.Data().style;
  RSThrow(plat::SetControlFontStyle(fControl, style));
}

void CSystemControl::SyncActive() {
  if (fControl == nullptr)
    return;
  if (IsActive() && IsAble())
    plat::ActivateControl(fControl);
  else
    plat::DeactivateControl(fControl);
}

void CSystemControl::DoShow() {
  CPane::DoShow();
  if (fControl != nullptr)
    plat::SetControlVisibility(fControl, true, false);
}
void CSystemControl::DoHide() {
  if (fControl != nullptr)
    plat::SetControlVisibility(fControl, false, false);
  CPane::DoHide();
}
void CSystemControl::DoEnable() {
  CPane::DoEnable();
  if (fControl != nullptr && IsActive())
    Hidden([&] { plat::ActivateControl(fControl); });
}
void CSystemControl::DoDisable() {
  if (fControl != nullptr)
    Hidden([&] { plat::DeactivateControl(fControl); });
  CPane::DoDisable();
}
void CSystemControl::DoActivate() {
  CPane::DoActivate();
  if (fControl != nullptr && IsAble())
    Hidden([&] { plat::ActivateControl(fControl); });
}
void CSystemControl::DoDeactivate() {
  if (fControl != nullptr)
    Hidden([&] { plat::DeactivateControl(fControl); });
  CPane::DoDeactivate();
}

void CSystemControl::AdjustView(const CRectL& delta) {
  CPane::AdjustView(delta);
  if (fControl == nullptr)
    return;
  const plat::CtlRect r = ControlBounds();
  Hidden([&] {
    plat::MoveControl(fControl, r.left, r.top);
    plat::SizeControl(fControl, r.right - r.left, r.bottom - r.top);
  });
}

void CSystemControl::GetEnclosureView(CRectL& rect) const {
  CPane::GetEnclosureView(rect);
  rect = CRectL(rect.left + fInset.left, rect.top + fInset.top, rect.right - fInset.right,
                rect.bottom - fInset.bottom);
}

void CSystemControl::SetFont(const CFont& font) {
  fFont = font;
  if (fControl == nullptr)
    return;
  Hidden([&] { ApplyFont(); });
  if (IsVisible())
    InvalidateContent();
}

void CSystemControl::GetTitle(CString& title) const {
  title = fControl != nullptr ? CString::FromUTF8(plat::CopyControlTitle(fControl)) : CString();
}

void CSystemControl::SetTitle(const CString& title) {
  if (fControl == nullptr)
    return;
  CString text(title);
  text.ConvertZString();
  Hidden([&] { plat::SetControlTitleWithCFString(fControl, UTF8(text)); });
  if (IsVisible())
    InvalidateContent();
}

void CSystemControl::SetCursor(const CMouseState&) { ArrowCursor().Set(); }

void CSystemControl::Draw(const CRegion&) {
  if (fControl == nullptr)
    return;
  ApplyEraser();
  plat::Draw1Control(fControl);
  if (CSystemPort* port = GetPort())
    port->DefaultDrawState();
}

plat::OSStatus CSystemControl::HandleControlDraw(THandlerInfo& info) {
  ApplyEraser();
  const plat::OSStatus result = HandleDefaultControlEvent(info);
  if (CSystemPort* port = GetPort())
    port->DefaultDrawState();
  return result;
}

plat::OSStatus CSystemControl::HandleControlClick(THandlerInfo& info) {
  if (IsVisible() && SupportsMouseEvents()) {
    CMouseClick click(info.event, kMsg_MouseDown.ID());
    CPointL where = click.Where();
    // Global to the pane's local coordinates.
    where = where - LocalToGlobalOffset();
    click.SetWhere(where);
    Orient();
    ClipView();
    const CViewWatch watch(*this);
    ClickView(click);
    if (watch.Gone())
      return plat::noErr;
    if (CSystemPort* port = GetPort())
      port->SetDefaults();
  }
  return plat::noErr;
}

void CSystemControl::Click(const CMouseClick& click) {
  if (!IsAble() || !IsActive())
    return;
  ApplyEraser();
  const CViewWatch watch(*this);
  ClickControl(click);
  if (watch.Gone())
    return;
  if (CSystemPort* port = GetPort())
    port->DefaultDrawState();
}

void CSystemControl::ClickControl(const CMouseClick& click) { TrackControl(click, nullptr); }

void CSystemControl::TrackControl(const CMouseClick& click, void* userData) {
  CSystemPort* port = GetPort();
  CPointL origin;
  CRegion clip;
  if (port != nullptr)
    port->GetOriginAndClip(origin, clip);
  auto restore = [&] {
    if (port != nullptr)
      port->SetOriginAndClip(origin, clip);
    ApplyEraser();
  };
  // The click is local; the control lives in port coordinates.
  const CPointL at = click.Where() + LocalToPortOffset();
  const plat::Point point{static_cast<int16_t>(at.y), static_cast<int16_t>(at.x)};
  CWindow* window = GetWindow();
  int16_t part = 0;
  plat::ControlRef hit = plat::FindControlUnderMouse(
      point, window != nullptr ? window->GetOSWindow() : nullptr, &part);
  if (hit == nullptr || hit != fControl || part == 0)
    return;
  TTrackData data;
  data.origin = &origin;
  data.clip = &clip;
  data.userData = userData;
  data.startValue = data.lastValue = data.value = plat::GetControlValue(fControl);
  data.startPart = data.lastPart = data.part = part;
  // The end of the track runs the control's action, which may close its
  // window: the control, its port and this track's record then are gone.
  const CViewWatch watch(*this);
  fTrackData = &data;
  struct Reset {
    const CViewWatch& watch;
    TTrackData*& p;
    ~Reset() {
      if (!watch.Gone())
        p = nullptr;
    }
  } reset{watch, fTrackData};
  HandleAction(kTrack_Begin, data, userData, part);
  if (watch.Gone())
    return;
  restore();
  plat::ControlActionProcPtr action = nullptr;
  uint32_t features = 0;
  if (part <= 128)
    action = ActionProc;
  else if (plat::GetControlFeatures(fControl, &features) == plat::noErr &&
           (features & plat::kControlSupportsLiveFeedback))
    action = ActionProc;
  const int16_t released = plat::HandleControlClick(fControl, point, 0, action);
  if (watch.Gone())
    return;
  HandleAction(kTrack_End, data, userData, released);
  if (watch.Gone())
    return;
  restore();
}

void CSystemControl::HandleAction(ETrackAction, TTrackData&, void*, int16_t) {}

void CSystemControl::ActionProc(plat::ControlRef control, int16_t part) {
  try {
    CSystemControl* self = OSToControl(control);
    if (self == nullptr || self->fTrackData == nullptr)
      return;
    TTrackData& data = *self->fTrackData;
    self->HandleAction(kTrack_Continue, data, data.userData, part);
    if (CSystemPort* port = self->GetPort(); port != nullptr && data.origin && data.clip)
      port->SetOriginAndClip(*data.origin, *data.clip);
    self->ApplyEraser();
  } catch (...) {
    plat::SysBeep(10);
  }
}

plat::OSStatus CSystemControl::HandleDefaultControlEvent(THandlerInfo& info) {
  return plat::CallNextEventHandler(info.call, info.event);
}

plat::OSStatus CSystemControl::HandleControlEvent(THandlerInfo& info) { return DispatchControlEvent(*this, info); }

plat::OSStatus CSystemControl::ControlHandlerProc(plat::EventHandlerCallRef call,
                                                  plat::EventRef event, void* userData) {
  if (userData == nullptr)
    return plat::CallNextEventHandler(call, event);
  try {
    THandlerInfo info{event, call};
    return static_cast<CSystemControl*>(userData)->HandleControlEvent(info);
  } catch (...) {
    ReportCaughtException();
    return plat::noErr;
  }
}

bool CSystemControl::OSIsControl(plat::ControlRef control) {
  return control != nullptr && plat::GetControlReference(control) == Signature();
}

CSystemControl* CSystemControl::OSToControl(plat::ControlRef control) {
  if (!OSIsControl(control))
    return nullptr;
  CSystemControl* self = nullptr;
  if (plat::GetControlProperty(control, Signature(), kRefTag, sizeof self, &self) != plat::noErr)
    return nullptr;
  return self;
}

} // namespace Tarvo
