//===- framework/controls/CSystemPane.cpp - A pane hosting a system view ---===//
#include "framework/controls/CSystemPane.h"

#include <algorithm>

#include "framework/controls/CSystemControl.h"
#include "framework/controls/ControlEventDispatch.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/runtime/CError.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CReporter.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/support/CException.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CCursor.h"
#include "framework/windows/CWindow.h"

namespace Tarvo {
namespace {

// CSystemControl keeps a property under the same tag and signature, so a lookup by this tag alone
// can't tell which class the stored pointer belongs to. OSToPane tests the control's kind first
// for that reason.
constexpr uint32_t kSystemPaneRefTag = plat::FourCharCode("CRef");
constexpr uint32_t kCodeOptions = kView_Target | kView_Bullseye | kView_InvalidOnActivate |
                                  kView_NoFocusOnClick;
constexpr uint32_t kLayoutOptions = kView_Target | kView_Bullseye | kView_InvalidOnActivate;

// The edit commands the hosted view takes for itself while it has the focus.
bool IsEditCommand(CObjID id) {
  // The ids are read through pointers at each call. A command outside this list keeps its normal
  // route even while the pane has the focus.
  for (const CNamedItemID* c : {&kCmnd_Undo, &kCmnd_Redo, &kCmnd_Cut, &kCmnd_Copy, &kCmnd_Paste,
                                &kCmnd_Clear, &kCmnd_SelectAll, &kCmnd_SelectNone})
    if (id == c->ID())
      return true;
  return false;
}

// Draws the embedded views of a user pane, back to front.
void DrawEmbedded(plat::ControlRef view) {
  // Sub-control indices run from 1 to n. A hidden child is skipped with its whole subtree, and a
  // visible one is drawn before its own children so that they land on top of it.
  const int32_t n = plat::CountSubControls(view);
  for (int32_t i = 1; i <= n; ++i) {
    plat::ControlRef child = plat::GetIndexedSubControl(view, i);
    if (child == nullptr || !plat::IsControlVisible(child))
      continue;
    plat::Draw1Control(child);
    DrawEmbedded(child);
  }
}

} // namespace

template <> class CPaneBuilder<CSystemPane> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  CPane* Build(CView& parent, CExpressView& view) override { return new CSystemPane(parent, view); }
};

// The builder is a function static, made on the first call and shared by all later ones. The
// caller gets a borrowed pointer and must not delete it.
CViewBuilderBase* CSystemPane::GetBuilder() {
  static CPaneBuilder<CSystemPane> builder("CSystemPane");
  return &builder;
}

CSystemPane::CSystemPane(CView& parent, const CRectL& frame, CFlags<unsigned long> viewOptions,
                         CFlags<unsigned long> binding, CObjID id)
    : CPane(parent, frame, static_cast<uint32_t>(viewOptions) | kCodeOptions,
            static_cast<uint32_t>(binding) | kBind_PortCoordinates, id) {}

CSystemPane::CSystemPane(CView& parent, CExpressView& layout)
    : CPane(parent, layout, YvoFrame(layout, &parent), YvoViewOptions(layout) | kLayoutOptions,
            YvoViewBinding(layout) | kBind_PortCoordinates, YvoViewID(layout)) {}

// The qualified call names the version that runs, since overrides in subclasses are out of reach
// once destruction gets here. If DestructPane ran earlier, fView is already null and the view
// isn't disposed of twice.
CSystemPane::~CSystemPane() { CSystemPane::DestructPane(); }

void CSystemPane::DestructPane() {
  if (fView != nullptr) {
    // The property goes first, so OSToPane can no longer find this pane through the view while the
    // view is being disposed of.
    plat::RemoveControlProperty(fView, CSystemControl::Signature(), kSystemPaneRefTag);
    plat::DisposeControl(fView); // takes its target and the installed handler with it
    // With fView null, the overrides below that test it do nothing if the base teardown hides or
    // deactivates the pane.
    fView = nullptr;
    fEventTarget = nullptr;
    fEventHandler = nullptr;
  }
  CPane::DestructPane();
}

// The platform rectangle is ordered top, left, bottom, right. An inverted side collapses to zero
// size: top 10 with bottom 4 gives bottom 10.
plat::CtlRect CSystemPane::ViewBounds() const {
  const CRectL b = Bounds();
  return plat::CtlRect{b.top, b.left, std::max(b.bottom, b.top), std::max(b.right, b.left)};
}

// Expects that no view is held yet, because the fields are cleared without disposing of anything.
// Returning early without a window leaves fView null, which the other methods accept.
void CSystemPane::ConstructDefault() {
  fView = nullptr;
  fEventTarget = nullptr;
  fEventHandler = nullptr;
  CWindow* window = GetWindow();
  WindowRef os = window != nullptr ? window->GetOSWindow() : nullptr;
  if (os == nullptr || window->GetOSContentView() == nullptr)
    return;
  // Controls made in a window live in its content: no separate embedding.
  fView = plat::NewControl(os, ViewBounds(), std::string(), false, plat::kControlSupportsEmbedding,
                           0, 1, plat::kControlUserPaneProc, CSystemControl::Signature());
  if (fView == nullptr)
    throw CSystemError(-108);
  // The property's data is the pointer value itself, sizeof self bytes taken from this local, and
  // OSToPane reads it back with the same size.
  CSystemPane* self = this;
  RSThrow(plat::SetControlProperty(fView, CSystemControl::Signature(), kSystemPaneRefTag, sizeof self, &self));
  fEventTarget = plat::GetControlEventTarget(fView);
  RSThrow(plat::InstallStandardEventHandler(fEventTarget));
  // The table has 19 entries, kinds 1 to 13 and 51 to 56. The count passed to InstallEventHandler
  // below is written by hand and must change with the table.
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
  // The view is active only while the pane is both active and enabled. DoEnable and DoActivate
  // each check the other condition to keep this rule.
  if (IsActive() && IsAble())
    plat::ActivateControl(fView);
  else
    plat::DeactivateControl(fView);
  plat::SetControlVisibility(fView, IsVisible(), false);
}

CSystemPane* CSystemPane::OSToPane(plat::ControlRef view) {
  // The signature alone would also admit a CSystemControl's control, whose property holds a
  // pointer of another class. Requiring the user pane kind keeps that pointer from being read as a
  // CSystemPane.
  if (view == nullptr || plat::GetControlReference(view) != CSystemControl::Signature() ||
      plat::GetControlProcID(view) != plat::kControlUserPaneProc)
    return nullptr;
  CSystemPane* self = nullptr;
  if (plat::GetControlProperty(view, CSystemControl::Signature(), kSystemPaneRefTag, sizeof self, &self) !=
      plat::noErr)
    return nullptr;
  return self;
}

// Callbacks -----------------------------------------------------------------------------------

void CSystemPane::RegisterActivateCallback(ActivateProc proc, void* data) {
  // A new registration replaces the earlier one, and a null proc removes it, since each callback
  // is tested before use. The data pointer is handed back untouched and stays the owner's, so it
  // must live as long as the registration.
  fActivate = proc;
  fActivateData = data;
}
void CSystemPane::RegisterHasTargetCallback(HasTargetProc proc, void* data) {
  fHasTarget = proc;
  fHasTargetData = data;
}
void CSystemPane::RegisterBecomeTargetCallback(BecomeTargetProc proc, void* data) {
  fBecomeTarget = proc;
  fBecomeTargetData = data;
}
void CSystemPane::RegisterRemoveTargetCallback(RemoveTargetProc proc, void* data) {
  fRemoveTarget = proc;
  fRemoveTargetData = data;
}

WindowRef CSystemPane::OSWindowTarget() { return CMessenger::OSWindowTarget(); }

// Focus ----------------------------------------------------------------------------------------

bool CSystemPane::IsTabStopView() const {
  // The hosted view is asked only when the pane's own options say no, and afresh on each call, so
  // its answer may change over time.
  return CPane::IsTabStopView() || (fHasTarget != nullptr && fHasTarget(fHasTargetData));
}

bool CSystemPane::PassFocusIn(bool forward) {
  if (!BecomeBullseye(false))
    return false;
  // The callback expects "backward", hence the negation: forward tabbing passes false. Without a
  // callback the result is false, though the pane is the bullseye by now.
  return fBecomeTarget != nullptr && fBecomeTarget(!forward, fBecomeTargetData);
}

bool CSystemPane::PassFocusOut(bool forward) {
  CView* next = NextTabStop(this, forward);
  if (next == nullptr)
    return false;
  // While the flag is set, Bullseye_Deactivate skips the remove-target callback, as the hosted
  // view is itself giving up the focus here. The guard clears the flag on each way out, exceptions
  // included.
  struct Passing {
    bool& flag;
    explicit Passing(bool& f) : flag(f) { flag = true; }
    ~Passing() { flag = false; }
  } passing(fPassingFocusOut);
  if (next->IsBullseye()) {
    Target_Activate();
    ActivateBullseye();
    BullseyeSelect();
    return true;
  }
  return next->BecomeBullseyeWithSelect(false);
}

void CSystemPane::Bullseye_Deactivate() {
  if (!fPassingFocusOut && fRemoveTarget != nullptr)
    fRemoveTarget(fRemoveTargetData);
  CPane::Bullseye_Deactivate();
}

bool CSystemPane::HandleMenu(const CMenuMessage& msg) {
  if (HoldsFocus() && IsEditCommand(msg.ID())) {
    // Disabling the item and returning true ends the query here, so the base class can't enable it
    // again.
    msg.SetEnabled(false);
    return true;
  }
  return CPane::HandleMenu(msg);
}

bool CSystemPane::HandleCommand(const CCommandMessage& msg) {
  // Returning true without acting marks the command as taken, which keeps it from also reaching
  // the framework's own edit handling.
  if (HoldsFocus() && IsEditCommand(msg.ID()))
    return true;
  return CPane::HandleCommand(msg);
}

// Geometry, state and drawing -----------------------------------------------------------------

void CSystemPane::AdjustView(const CRectL& delta) {
  // The base class must move the pane first, because ViewBounds reads the pane's current bounds.
  // SizeControl takes extents, not edges: left 10 and right 110 give a width of 100.
  CPane::AdjustView(delta);
  if (fView == nullptr)
    return;
  const plat::CtlRect r = ViewBounds();
  plat::MoveControl(fView, r.left, r.top);
  plat::SizeControl(fView, r.right - r.left, r.bottom - r.top);
}

void CSystemPane::DoShow() {
  CPane::DoShow();
  // Showing draws at once and follows the base class; hiding comes before it and doesn't draw.
  if (fView != nullptr)
    plat::SetControlVisibility(fView, true, true);
}
void CSystemPane::DoHide() {
  if (fView != nullptr)
    plat::SetControlVisibility(fView, false, false);
  CPane::DoHide();
}
void CSystemPane::DoEnable() {
  CPane::DoEnable();
  if (fView != nullptr && IsActive())
    plat::ActivateControl(fView);
}
void CSystemPane::DoDisable() {
  if (fView != nullptr)
    plat::DeactivateControl(fView);
  CPane::DoDisable();
}
void CSystemPane::DoActivate() {
  CPane::DoActivate();
  if (fView == nullptr)
    return;
  if (IsAble())
    plat::ActivateControl(fView);
  // The callback reports the pane's activation, not the view's, so it runs for a disabled pane
  // too. Without a view it isn't called.
  if (fActivate != nullptr)
    fActivate(true, fActivateData);
}
void CSystemPane::DoDeactivate() {
  if (fView != nullptr) {
    plat::DeactivateControl(fView);
    if (fActivate != nullptr)
      fActivate(false, fActivateData);
  }
  CPane::DoDeactivate();
}

void CSystemPane::SetCursor(const CMouseState&) { ArrowCursor().Set(); }

void CSystemPane::Draw(const CRegion&) {
  if (fView == nullptr)
    return;
  ApplyEraser();
  plat::Draw1Control(fView);
  // Embedded views are drawn by an explicit walk after their parent. The port's default state is
  // restored last, so that later drawing doesn't depend on what the views left set.
  if (GetWindow() != nullptr)
    DrawEmbedded(fView);
  if (CSystemPort* port = GetPort())
    port->DefaultDrawState();
}

plat::OSStatus CSystemPane::HandleControlDraw(THandlerInfo&) {
  ApplyEraser();
  CRegion visible;
  GetVisibleContent(visible);
  if (CSystemPort* port = GetPort()) {
    port->EraseRegion(visible);
    port->DefaultDrawState();
  }
  // The event isn't passed to the next handler; noErr reports it as handled once the visible part
  // is erased.
  return plat::noErr;
}

// Events ----------------------------------------------------------------------------------------

plat::OSStatus CSystemPane::HandleDefaultControlEvent(THandlerInfo& info) {
  // The pass-through handlers of the class all end here, so an override changes every event kind
  // that has no handler of its own.
  return plat::CallNextEventHandler(info.call, info.event);
}

plat::OSStatus CSystemPane::HandleControlEvent(THandlerInfo& info) { return DispatchControlEvent(*this, info); }

plat::OSStatus CSystemPane::ControlHandlerProc(plat::EventHandlerCallRef call, plat::EventRef event,
                                               void* userData) {
  if (userData == nullptr)
    return plat::CallNextEventHandler(call, event);
  // The platform calls this function, so no exception may leave it. A caught one is reported, and
  // the event then counts as handled.
  try {
    THandlerInfo info{event, call};
    return static_cast<CSystemPane*>(userData)->HandleControlEvent(info);
  } catch (...) {
    ReportCaughtException();
    return plat::noErr;
  }
}

} // namespace Tarvo
