// Panes: parent, regions, invalidation and painting through them, borders,
// hot keys, tab order and focus rings.
#include "framework/views/CPane.h"

#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CContext.h"
#include "framework/views/CFrameBorder.h"
#include "framework/views/CTracker.h"
#include "framework/views/PaneHotKeys.h"

namespace Tarvo {

// Gives a view its place under a parent and everything that follows from it: visible regions,
// repainting, borders, hot keys and tab order. Visible regions are found by asking the parent for
// its own visible view, subtracting child regions and cutting the result to this pane's shape, in
// local coordinates. Invalidation and updates convert that to port coordinates for the context,
// while an immediate redraw paints through the port. SetParent sets or clears the parent, context
// and port together, so the three stay in step.
CPane::CPane(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
             int32_t boundsWidth, int32_t boundsHeight, CObjID id)
    : CView(&parent, parent.GetContext(), frame, options, binding, boundsWidth, boundsHeight, id),
      fParent(&parent) {
  parent.AppendChild(this);
}

CPane::CPane(CView& parent, int32_t childIndex, const CRectL& frame, uint32_t options,
             uint32_t binding, int32_t boundsWidth, int32_t boundsHeight, CObjID id)
    : CView(&parent, parent.GetContext(), frame, options, binding, boundsWidth, boundsHeight, id),
      fParent(&parent) {
  parent.InsertChild(childIndex, this);
}

// The bounds take the size of the frame.
CPane::CPane(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id)
    : CPane(parent, frame, options, binding, frame.Width(), frame.Height(), id) {}

CPane::~CPane() {
  // The flag lets teardown happen ahead of the destructor without being repeated here.
  if (!fDestructed)
    DestructPane();
}

void CPane::DestructPane() {
  fDestructed = true;
  // Sent first, while the children, the border and the parent link are still in place.
  if (Supervisor() != nullptr)
    SendCommand(CCommandMessage(this, kMsg_DisposePane));
  DeleteAllChildren();
  if (fBorder != nullptr) {
    // The member is cleared before the delete, so a region query made meanwhile cannot reach a
    // dying border.
    CBorder* border = fBorder;
    fBorder = nullptr;
    border->SetOwner(nullptr);
    delete border;
  }
  // Must come before the pane leaves its parent, because SetHotKey finds the window to unregister
  // from through GetWindow.
  SetHotKey(0);
  if (fParent != nullptr)
    fParent->RemoveChild(this);
  fParent = nullptr;
}

// Parent and tree ----------------------------------------------------------------------------

int32_t CPane::GetPaneIndex() const { return fParent != nullptr ? fParent->GetChildIndex(this) : 0; }

void CPane::SetParent(CView* view) {
  // The old window has to be looked up now, before the links below change.
  CWindow* oldWindow = fHotKey != 0 ? GetWindow() : nullptr;
  if (view == nullptr && oldWindow != nullptr)
    RemoveWindowHotKey(*oldWindow, *this);
  // The old supervisor must drop this pane as its target while it can still be reached.
  if (CMessenger* old = Supervisor())
    old->VoidTarget(this);
  if (view == nullptr) {
    SetSupervisor(nullptr);
    ClearFlags(kSeen | kCapable | kActive | kMinimized | kMaximized);
    fParent = nullptr;
    fContext = nullptr;
    fPort = nullptr;
    return;
  }
  SetSupervisor(view);
  fParent = view;
  fContext = view->GetContext();
  fPort = fContext != nullptr ? fContext->GetPort() : nullptr;
  // State is copied from the new parent before the visibility test below, which decides whether
  // the pane is invalidated.
  SetBit(kSeen, view->IsVisible());
  SetBit(kCapable, view->IsAble());
  SetBit(kActive, view->IsActive());
  SetBit(kMinimized, view->IsMinimized());
  SetBit(kMaximized, view->IsMaximized());
  // A pane moved straight into another window leaves the old one's list.
  if (CWindow* newWindow = fHotKey != 0 ? GetWindow() : nullptr; newWindow != oldWindow) {
    // Without a hot key both pointers are null and this block is not entered. On a first
    // attachment only the old window is null, so the pane is just added.
    if (oldWindow != nullptr)
      RemoveWindowHotKey(*oldWindow, *this);
    if (newWindow != nullptr)
      AddWindowHotKey(*newWindow, *this);
  }
  AdjustEnclosure(CRectL());
  if (IsVisible())
    InvalidateAll();
  UpdateTargeting();
}

CPointL CPane::LocalToPortOffset() const {
  if (fParent == nullptr)
    return {0, 0};
  // Offsets add up along the parent chain: a pane offset by (10, 5) in a parent whose port offset
  // is (20, 30) gets (30, 35).
  return fParent->LocalToPortOffset() + LocalToEnclosureOffset();
}

void CPane::GetEnclosureBounds(CRectL& rect) const {
  if (fParent != nullptr)
    fParent->GetBounds(rect);
  else
    rect = CRectL();
}

void CPane::OrientParent() {
  if (fPort == nullptr)
    return;
  // Converts the origin the port has now instead of working it out afresh, so the port must
  // already be oriented to this pane.
  CPointL o = fPort->GetOrigin();
  LocalToEnclosure(o);
  fPort->SetOrigin(o);
}

// The four fonts are looked up through the parent chain, so a parent that overrides one changes it
// for the panes below. A pane without a parent uses the CView default.
const CFont& CPane::LabelFont() const {
  return fParent != nullptr ? fParent->LabelFont() : CView::LabelFont();
}
const CFont& CPane::BoldLabelFont() const {
  return fParent != nullptr ? fParent->BoldLabelFont() : CView::BoldLabelFont();
}
const CFont& CPane::ControlFont() const {
  return fParent != nullptr ? fParent->ControlFont() : CView::ControlFont();
}
const CFont& CPane::PushButtonFont() const {
  return fParent != nullptr ? fParent->PushButtonFont() : CView::PushButtonFont();
}

const CBrush& CPane::GetEraser(CPointL* alignment) const {
  if (fParent == nullptr)
    return CView::GetEraser(alignment);
  const CBrush& brush = fParent->GetEraser(alignment);
  // The alignment comes back in the parent's coordinates. With a parent alignment of (0, 0) and
  // this pane at (10, 5), it becomes (-10, -5), so a pattern continues unbroken across the pane's
  // edge.
  if (alignment != nullptr)
    *alignment -= LocalToEnclosureOffset();
  return brush;
}

// Regions ----------------------------------------------------------------------------------------

void CPane::GetViewRegion(CRegion& r) const {
  // A border, when present, supplies all three regions from the view rectangle; the Make methods
  // are used only without one.
  if (fBorder != nullptr)
    fBorder->GetViewRegion(r, fView);
  else
    MakeViewRegion(r);
}

void CPane::GetPaneRegion(CRegion& r) const {
  if (fBorder != nullptr)
    fBorder->GetBorderRegion(r, fView);
  else
    MakeBorderRegion(r);
}

void CPane::GetFrameRegion(CRegion& r) const {
  if (fBorder != nullptr)
    fBorder->GetFrameRegion(r, fView);
  else
    MakeFrameRegion(r);
}

void CPane::GetVisiblePlane(CRegion& r) const {
  // Leaves r untouched when there is no parent, which is why callers empty it first.
  if (fParent == nullptr)
    return;
  fParent->GetVisibleView(r);
  fParent->SubtractChildRegions(r, this);
  // Converted last, because both steps above work in the parent's coordinates.
  EnclosureToLocal(r);
}

void CPane::VisibleOf(EVisible which, CRegion& r) const {
  r.SetEmpty();
  GetVisiblePlane(r);
  if (which == EVisible::kPlane)
    return;
  CRegion part;
  if (which == EVisible::kPane)
    GetPaneRegion(part);
  else
    GetFrameRegion(part);
  RgnSect(r, part);
}

void CPane::GetVisiblePane(CRegion& r) const { VisibleOf(EVisible::kPane, r); }

void CPane::GetVisibleFrame(CRegion& r) const { VisibleOf(EVisible::kFrame, r); }

// This pane's own children are not subtracted here; that happens in GetVisiblePlane when a child
// asks.
void CPane::GetVisibleView(CRegion& r) const {
  r.SetEmpty();
  GetVisiblePlane(r);
  CRegion v;
  GetViewRegion(v);
  RgnSect(r, v);
}

// Hot keys and borders -------------------------------------------------------------------------------

void CPane::SetHotKey(uint32_t key) {
  if (key == fHotKey)
    return;
  // The window's list changes only when the key goes from zero to nonzero or back; swapping one
  // key for another keeps the entry. Without a window the key is just stored, and SetParent
  // registers it later.
  if (CWindow* window = GetWindow()) {
    if (fHotKey == 0)
      AddWindowHotKey(*window, *this);
    else if (key == 0)
      RemoveWindowHotKey(*window, *this);
  }
  fHotKey = key;
}

bool CPane::HandleHotKey(const CKeyboardMessage&) {
  if (!IsVisible() || !IsActive() || !IsAble())
    return false;
  // A pane that cannot become the bullseye, or already is, still reports the key as handled.
  if (!CanBullseye() || IsBullseye())
    return true;
  return BecomeBullseyeWithSelect(DoesSupressSurrenders());
}

void CPane::GiveBorder(CBorder* border, bool updateNow) {
  // The pane owns the border it is given, so passing the current one again must stop here, before
  // the old border is deleted.
  if (border == fBorder)
    return;
  // A hidden pane has nothing on screen to repaint, so the swap needs no region work.
  if (!IsVisible()) {
    CBorder* old = fBorder;
    fBorder = border;
    if (border != nullptr)
      border->SetOwner(this);
    delete old;
    return;
  }
  CRegion f0, v0;
  try {
    GetFrameRegion(f0);
    GetViewRegion(v0);
  } catch (...) {
    // Ownership was passed in with the call, so a failure before installation has to free the new
    // border.
    delete border;
    throw;
  }
  CBorder* old = fBorder;
  fBorder = border;
  if (border != nullptr)
    border->SetOwner(this);
  delete old;
  CRegion f1, v1;
  GetFrameRegion(f1);
  GetViewRegion(v1);
  // Covers both the old and the new frame, plus the parts that belong to only one of the two
  // views.
  CRegion changed(f0, f1, CRegion::UnionF);
  RgnUnion(changed, CRegion(v0, v1, CRegion::XOrF));
  CRegion plane;
  // Clipped to the plane and not the pane, since a removed border lay outside the new pane region.
  // Taking a ring 3 wide off a view of (10, 10, 50, 30) leaves pixels to repaint out to (7, 7, 53,
  // 33).
  GetVisiblePlane(plane);
  RgnSect(changed, plane);
  InvalidateRegion(changed);
  if (updateNow)
    UpdatePlane();
}

// Invalidate, update, redraw ---------------------------------------------------------------------------

void CPane::InvalidateOf(EVisible which, const CRegion* region) {
  if (!IsVisible() || fContext == nullptr)
    return;
  CRegion r;
  VisibleOf(which, r);
  if (region != nullptr) {
    // The caller's region is in local coordinates, so it is applied before the shift to port
    // coordinates.
    RgnSect(r, *region);
    if (r.IsEmpty())
      return;
  }
  LocalToPort(r);
  fContext->InvalidateContext(r);
}

void CPane::UpdateOf(EVisible which) {
  if (!IsVisible() || fContext == nullptr)
    return;
  CRegion r;
  VisibleOf(which, r);
  LocalToPort(r);
  fContext->UpdateContext(r);
}

void CPane::InvalidatePlane() { InvalidateOf(EVisible::kPlane, nullptr); }
void CPane::InvalidatePlane(const CRegion& region) { InvalidateOf(EVisible::kPlane, &region); }
void CPane::InvalidatePane() { InvalidateOf(EVisible::kPane, nullptr); }
void CPane::InvalidatePane(const CRegion& region) { InvalidateOf(EVisible::kPane, &region); }
void CPane::InvalidateFrame() { InvalidateOf(EVisible::kFrame, nullptr); }
void CPane::InvalidateFrame(const CRegion& region) { InvalidateOf(EVisible::kFrame, &region); }
void CPane::UpdatePlane() { UpdateOf(EVisible::kPlane); }
void CPane::UpdatePane() { UpdateOf(EVisible::kPane); }
void CPane::UpdateFrame() { UpdateOf(EVisible::kFrame); }

void CPane::RedrawOf(bool frame, const CRegion* region, bool now) {
  if (!IsVisible())
    return;
  // A deferred redraw only marks the area; the rest of this method paints immediately.
  if (!now) {
    InvalidateOf(frame ? EVisible::kFrame : EVisible::kPane, region);
    return;
  }
  CRegion r;
  VisibleOf(frame ? EVisible::kFrame : EVisible::kPane, r);
  if (region != nullptr)
    RgnSect(r, *region);
  if (r.IsEmpty() || fPort == nullptr)
    return;
  CPointL origin;
  CRegion clip;
  // Origin and clip are saved because painting changes both, and they are restored on the
  // exception path as well.
  fPort->GetOriginAndClip(origin, clip);
  try {
    Orient();
    // The clip is in local coordinates, so it can only be set once Orient has moved the origin.
    fPort->SetClipRegion(r);
    frame ? PaintFrame(r) : PaintPane(r);
  } catch (...) {
    fPort->SetOriginAndClip(origin, clip);
    throw;
  }
  fPort->SetOriginAndClip(origin, clip);
  fPort->DefaultDrawState();
  fPort->FlushPortBuffer();
}

void CPane::RedrawPane(bool now) { RedrawOf(false, nullptr, now); }
void CPane::RedrawPane(const CRegion& region, bool now) { RedrawOf(false, &region, now); }
void CPane::RedrawFrame(bool now) { RedrawOf(true, nullptr, now); }
void CPane::RedrawFrame(const CRegion& region, bool now) { RedrawOf(true, &region, now); }

void CPane::ClipPane() {
  if (fPort == nullptr)
    return;
  CRegion r;
  GetVisiblePane(r);
  // The previous clip is not saved, so a caller that needs it must keep it.
  fPort->SetClipRegion(r);
}

void CPane::ClipFrame() {
  if (fPort == nullptr)
    return;
  CRegion r;
  GetVisibleFrame(r);
  fPort->SetClipRegion(r);
}

// Painting -------------------------------------------------------------------------------------------------

void CPane::PaintPane(const CRegion& region) {
  // A tracker over this pane draws in its place; DrawPane and DrawFrame are the way to paint
  // without that detour.
  if (CTracker* t = CTracker::TrackerOver(this))
    t->DrawPane(region);
  else
    DrawPane(region);
}

void CPane::PaintFrame(const CRegion& region) {
  if (CTracker* t = CTracker::TrackerOver(this))
    t->DrawFrame(region);
  else
    DrawFrame(region);
}

void CPane::DrawPane(const CRegion& region) {
  CRegion v;
  GetViewRegion(v);
  CRegion r(region);
  // The region is split in two, content inside the view and frame outside it, and the clip is
  // narrowed for each part so neither spills into the other.
  RgnSect(r, v);
  if (!r.IsEmpty()) {
    if (fPort != nullptr)
      fPort->SetClipRegion(r);
    PaintView(r);
  }
  // Starts again from the full region, since r was cut down to the view above.
  r = region;
  RgnDiff(r, v);
  if (!r.IsEmpty()) {
    if (fPort != nullptr)
      fPort->SetClipRegion(r);
    PaintFrame(r);
  }
}

void CPane::DrawFrame(const CRegion& region) {
  if (fBorder != nullptr)
    fBorder->Draw(region, fView);
  else
    DrawBorder(region);
}

namespace {

void PaintIn(CSystemPort* port, CView& target, const CRegion& region, const CPointL& off) {
  CRegion moved(region);
  // Region and origin move together, so the pixels stay the same: with an offset of (10, 5), (0,
  // 0, 20, 20) becomes (10, 5, 30, 25) in the target's coordinates.
  moved.Offset(off.x, off.y);
  if (port == nullptr) {
    target.PaintContent(moved);
    return;
  }
  CRegion clip;
  // The clip is read before the origin shifts and set again after it is undone, so both happen
  // under the same origin.
  port->GetClipRegion(clip);
  port->AddOrigin(off);
  port->SetClipRegion(moved);
  try {
    target.PaintContent(moved);
  } catch (...) {
    port->SubOrigin(off);
    port->SetClipRegion(clip);
    throw;
  }
  port->SubOrigin(off);
  port->SetClipRegion(clip);
}

} // namespace

void CPane::PaintBehind(const CRegion& region) {
  if (fParent != nullptr)
    PaintIn(fPort, *fParent, region, LocalToEnclosureOffset());
}

void CPane::PaintWindow(const CRegion& region) {
  // The difference between the two port offsets is the pane's position within the context, however
  // deeply it is nested.
  if (fContext != nullptr)
    PaintIn(fPort, *fContext, region, LocalToPortOffset() - fContext->LocalToPortOffset());
}

// Tab order and focus ring ------------------------------------------------------------------------------------

CView* CPane::NextTabStop(CView* from, bool forward) {
  auto index = [&]() -> size_t {
    for (size_t i = 0; i < fChildren.size(); ++i)
      if (fChildren[i] == from)
        return i;
    // Returning the child count means that from is not a child of this pane.
    return fChildren.size();
  };
  if (forward && !fChildren.empty()) {
    // A null from starts at the first child and a known child starts just after itself. One that
    // is not found starts past the end, so the search moves straight on to the parent.
    size_t start = from == nullptr ? 0 : index();
    if (from != nullptr && start < fChildren.size())
      ++start;
    for (size_t i = start; i < fChildren.size(); ++i)
      if (CView* v = fChildren[i]->FirstTabStop())
        return v;
  } else if (!forward && from != nullptr) {
    size_t i = index();
    if (i < fChildren.size()) {
      // The test comes before the decrement, so the unsigned index stops cleanly at zero: from
      // index 2 it visits 1, then 0.
      while (i-- > 0)
        if (CView* v = fChildren[i]->LastTabStop())
          return v;
      // Going backward, the pane itself comes after its earlier children have been tried.
      if (CanTabStop())
        return this;
    }
  }
  // Passing this pane as the starting point makes the parent carry on beyond it and not search it
  // again.
  return fParent != nullptr ? fParent->NextTabStop(this, forward) : nullptr;
}

void CPane::Target_Activate() {
  CView::Target_Activate();
  // The ring needs a pane that is both target and active. The two can come about in either order,
  // so DoActivate makes the matching check.
  if (IsActive() && HasTargetRing())
    TargetRingPane().GiveBorder(new CFrameBorder(kFrameTargetRing), true);
}

void CPane::Target_Deactivate() {
  // No check for an existing ring is needed, as GiveBorder returns at once when there is no border
  // to remove.
  if (HasTargetRing())
    TargetRingPane().GiveBorder(nullptr, true);
  CView::Target_Deactivate();
}

void CPane::DoActivate() {
  CView::DoActivate();
  if (IsTarget() && HasTargetRing())
    TargetRingPane().GiveBorder(new CFrameBorder(kFrameTargetRing), true);
}

void CPane::DoDeactivate() {
  // The pane stays the target while inactive, so DoActivate can bring the ring back.
  if (HasTargetRing())
    TargetRingPane().GiveBorder(nullptr, true);
  CView::DoDeactivate();
}

} // namespace Tarvo
