// The view: tree, geometry, states, targeting, invalidation, painting and
// scrolling.
#include "framework/views/CView.h"

#include <cstdlib>

#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/drawing/CWindowPort.h"
#include "framework/runtime/CExecutable.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/views/CContext.h"
#include "framework/views/CPane.h"
#include "framework/views/CTracker.h"

namespace Tarvo {

namespace {

// Turns creation options into state flags. Shown and enabled are on unless an option turns them
// off, and the three targeting options nest: a tab stop is also a bullseye view, and a bullseye
// view is also a target view. The remaining options go one to one through the table.
uint32_t FlagsFromOptions(uint32_t o) {
  uint32_t f = 0;
  if (!(o & kView_Invisible))
    f |= CView::kShown;
  if (!(o & kView_Disabled))
    f |= CView::kEnabled;
  if (o & (kView_Target | kView_Bullseye | kView_TabStop))
    f |= CView::kTargetView;
  if (o & (kView_Bullseye | kView_TabStop))
    f |= CView::kBullseyeView;
  if (o & kView_TabStop)
    f |= CView::kTabStopView;
  struct Map {
    uint32_t option, bit;
  } static const kMap[] = {
      {kView_TargetRing, CView::kTargetRing},
      {kView_InvalidOnActivate, CView::kInvalidOnActivate},
      {kView_DrawBuffer, CView::kDrawBuffer},
      {kView_DrawParts, CView::kDrawContentParts},
      {kView_ChunkyScroll, CView::kChunkyScroll},
      {kView_EntireScroll, CView::kEntireScroll},
      {kView_BigCoordinates, CView::kBigCoordinates},
      {kView_ContextClick, CView::kContextClick},
      {kView_IgnoreMouseEvents, CView::kIgnoreMouseEvents},
      {kView_MultiOnMouseUp, CView::kMultiOnMouseUp},
      {kView_NoFocusOnClick, CView::kNoFocusOnClick},
      {kView_NoTabNavigate, CView::kNoTabNavigate},
      {kView_SupressSurrenders, CView::kSupressSurrenders},
  };
  for (const Map& m : kMap)
    if (o & m.option)
      f |= m.bit;
  return f;
}

CRectL RectDiff(const CRectL& a, const CRectL& b) {
  return {a.left - b.left, a.top - b.top, a.right - b.right, a.bottom - b.bottom};
}

// Restores a port's origin and clip when it goes.
struct OriginAndClip {
  // Holds the port without owning it; the port must outlive this object. A null port is allowed,
  // and then both constructor and destructor do nothing.
  CSystemPort* port;
  CPointL origin;
  CRegion clip;
  explicit OriginAndClip(CSystemPort* p) : port(p) {
    if (port != nullptr)
      port->GetOriginAndClip(origin, clip);
  }
  ~OriginAndClip() {
    if (port != nullptr)
      port->SetOriginAndClip(origin, clip);
  }
  OriginAndClip(const OriginAndClip&) = delete;
  OriginAndClip& operator=(const OriginAndClip&) = delete;
};

} // namespace

// Construction and tree ------------------------------------------------------------------

CView::CView(CMessenger* supervisor, CContext* context, const CRectL& frame, uint32_t options,
             uint32_t binding, int32_t boundsWidth, int32_t boundsHeight, CObjID id)
    : fContext(context),
      fPort(context != nullptr ? context->GetPort() : nullptr),
      fLocation(frame.left, frame.top),
      fView(0, 0, frame.Width(), frame.Height()),
      fLimit(0, 0, boundsWidth, boundsHeight),
      fBounds(0, 0, boundsWidth, boundsHeight),
      fFlags(FlagsFromOptions(options)),
      fBinding(binding) {
  // By now fLocation holds the frame's corner in the enclosure, while fView starts at local (0, 0)
  // with the frame's size. CalcBounds then fits the bounds, limit and view to each other according
  // to fBinding.
  SetSupervisor(supervisor);
  ID(id);
  CalcBounds();
}

// Pushes the watch onto the front of the view's intrusive list. The view owns no watches; it just
// clears their fView when it is destroyed, which is how a holder learns that the view has gone.
CViewWatch::CViewWatch(const CView& view) : fView(&view), fNext(view.fWatches) {
  view.fWatches = this;
}

CViewWatch::~CViewWatch() {
  // A null fView means the view was destroyed first, and its list must not be touched any more.
  // Otherwise the watch unlinks itself, so that the view's destructor does not write to a dead
  // watch.
  if (fView == nullptr)
    return;
  for (CViewWatch** link = &fView->fWatches; *link != nullptr; link = &(*link)->fNext)
    if (*link == this) {
      *link = fNext;
      return;
    }
}

CView::~CView() {
  // Watches are cleared before the children are deleted, so code that runs while the children go
  // already sees this view as gone. ForgetView does the same for the shared mouse pointers.
  for (CViewWatch* watch = fWatches; watch != nullptr; watch = watch->fNext)
    watch->fView = nullptr;
  fWatches = nullptr;
  ForgetView(this);
  DeleteAllTips();
  DeleteAllChildren();
}

void CView::InitializeHierarchy() {
  // Children are initialized before their parent, last to first. The kInitialized flag makes
  // InitializeView run once per view, even when the hierarchy is walked again after panes were
  // added.
  for (int32_t i = ChildCount() - 1; i >= 0; --i)
    GetChild(i)->InitializeHierarchy();
  if (!IsInitialized()) {
    InitializeView();
    fFlags |= kInitialized;
  }
}

int32_t CView::GetChildIndex(const CPane* pane) const {
  // A pane that is not a child, or a null one, gives ChildCount(), not -1. Compare the result with
  // the count before indexing with it.
  for (size_t i = 0; i < fChildren.size(); ++i)
    if (fChildren[i] == pane && pane != nullptr)
      return static_cast<int32_t>(i);
  return ChildCount();
}

CMessenger* CView::SubLocate(CObjID id) {
  for (CPane* child : fChildren)
    if (CMessenger* m = child->Locate(id))
      return m;
  return nullptr;
}

CView* CView::FindParentView(CObjID id, bool deep) const {
  CView* parent = GetParent();
  if (parent == nullptr)
    return nullptr;
  if (parent->ID() == id)
    return parent;
  return deep ? parent->FindParentView(id, true) : nullptr;
}

CPane* CView::FindChildPane(CObjID id, bool deep) const {
  // All direct children are compared before any of them is searched, so a direct child wins over a
  // deeper pane with the same ID.
  for (CPane* child : fChildren)
    if (child->ID() == id)
      return child;
  if (deep)
    for (CPane* child : fChildren)
      if (CPane* found = child->FindChildPane(id, true))
        return found;
  return nullptr;
}

void CView::InsertChild(int32_t index, CPane* pane) {
  if (pane == nullptr)
    return;
  CMouse::SceneChanged();
  // A negative index inserts at the front and one past the end appends. Position matters: earlier
  // children lie in front of later ones when regions are subtracted and painted.
  size_t at = std::min(static_cast<size_t>(std::max(index, 0)), fChildren.size());
  fChildren.insert(fChildren.begin() + static_cast<std::ptrdiff_t>(at), pane);
  pane->SetParent(this);
}

void CView::RemoveChild(CPane* pane) {
  if (pane == nullptr)
    return;
  CMouse::SceneChanged();
  // Targeting is withdrawn and the pane's area invalidated while the pane is still attached,
  // because turning its area into port coordinates needs the parent. It leaves the list last.
  pane->SetCanTarget(false);
  pane->SetCanBullseye(false);
  if (pane->IsVisible())
    pane->InvalidateAll();
  pane->VoidParent(this);
  std::erase(fChildren, pane);
}

void CView::DeleteAllChildren() {
  while (!fChildren.empty()) {
    // The child's destructor is expected to remove it from fChildren. The check afterwards
    // compares pointer values and pops the entry if it is still there, so the loop ends either
    // way.
    CPane* last = fChildren.back();
    delete last; // detaches itself
    if (!fChildren.empty() && fChildren.back() == last)
      fChildren.pop_back();
  }
}

CExecutable* CView::GetExecutable() const {
  return dynamic_cast<CExecutable*>(static_cast<CView*>(fContext));
}

// Coordinates and regions ----------------------------------------------------------------

CPointL CView::LocalToNormalOffset() const { return CPointL() - fBounds.TopLeft(); }

// Maps local to enclosure coordinates. With fLocation (10, 20) and fView scrolled to top-left (0,
// 100), the offset is (10, -80), so local (0, 100) lands on (10, 20).
CPointL CView::LocalToEnclosureOffset() const { return fLocation - fView.TopLeft(); }

// Adds the port's place on the screen when fPort is a screen port. For other ports, or none, the
// result stays in port coordinates.
CPointL CView::LocalToGlobalOffset() const {
  CPointL off = LocalToPortOffset();
  if (auto* screen = dynamic_cast<CScreenPort*>(fPort))
    off += screen->PortToGlobalOffset();
  return off;
}

void CView::GetViewRegion(CRegion& r) const { r = fView; }

void CView::GetContentRegion(CRegion& r) const {
  GetViewRegion(r);
  SubtractChildRegions(r, nullptr);
}

// Removes the visible children from r, which is in this view's coordinates. With except given, the
// walk stops there, so just the siblings in front of that pane are taken out; null takes out all
// visible children.
void CView::SubtractChildRegions(CRegion& r, const CPane* except) const {
  if (fChildren.empty())
    return;
  CRectL rb = r.GetBounds();
  if (rb.IsEmpty())
    return;
  for (CPane* child : fChildren) {
    if (child == except)
      break;
    if (!child->IsVisible())
      continue;
    CRegion c;
    child->GetPaneRegion(c);
    CRectL cb = c.GetBounds();
    CPointL off = child->LocalToEnclosureOffset();
    cb.Offset(off.x, off.y);
    // The cheap test on bounding boxes skips the region arithmetic for children that cannot touch
    // r. The child's region is in its own coordinates and needs the same offset as its box.
    if (!(cb & rb).IsEmpty()) {
      c.Offset(off.x, off.y);
      RgnDiff(r, c);
      if (r.IsEmpty())
        break;
    }
  }
}

void CView::GetVisibleView(CRegion& r) const { r = fView; }

void CView::GetVisibleContent(CRegion& r) const {
  GetVisibleView(r);
  SubtractChildRegions(r, nullptr);
}

bool CView::BufferedDrawing() const { return (fFlags & kDrawBuffer) && IsMacClassic(); }

// States -----------------------------------------------------------------------------------

void CView::Show() {
  // kShown is this view's own wish, while kSeen carries the state of its ancestors. When the
  // ancestors are not seen, just the flag changes, and the effects follow later through SetSeen.
  if (IsShown())
    return;
  CMouse::SceneChanged();
  fFlags |= kShown;
  if (IsSeen()) {
    UpdateTargeting();
    DoShow();
    InvalidateAll();
    // Loops like this one walk a copy of fChildren, since the hooks they reach may insert or
    // remove children and would invalidate iterators into the list itself.
    for (CPane* child : std::vector<CPane*>(fChildren))
      child->SetSeen(true);
  }
}

void CView::Hide() {
  if (!IsShown())
    return;
  CMouse::SceneChanged();
  // The reverse of Show: children go first, and the area is invalidated while the view still
  // counts as visible, because InvalidateView does nothing for an invisible view. Targeting is
  // updated after kShown is cleared, as it reads the new state.
  if (IsSeen()) {
    for (CPane* child : std::vector<CPane*>(fChildren))
      child->SetSeen(false);
    if (gMouseView == this)
      ClearMouseView();
    InvalidateAll();
    DoHide();
    fFlags &= ~kShown;
    UpdateTargeting();
  } else {
    fFlags &= ~kShown;
  }
}

void CView::SetSeen(bool seen) {
  // Passes an ancestor's visibility down. Hooks run just when the combined state flips, so a view
  // that is hidden itself stays quiet, and its children receive the combined state, not the
  // argument. Nothing is invalidated here; Show and Hide do that for the view they are called on.
  bool was = IsVisible();
  SetBit(kSeen, seen);
  bool now = IsVisible();
  if (now && !was) {
    UpdateTargeting();
    DoShow();
  }
  for (CPane* child : std::vector<CPane*>(fChildren))
    child->SetSeen(now);
  if (was && !now) {
    if (gMouseView == this)
      ClearMouseView();
    DoHide();
    UpdateTargeting();
  }
}

void CView::Enable() {
  if (IsEnabled())
    return;
  CMouse::SceneChanged();
  fFlags |= kEnabled;
  // kEnabled and kCapable work like kShown and kSeen: the view's own setting and the state handed
  // down by its ancestors. The hooks wait until both hold.
  if (IsCapable()) {
    UpdateTargeting();
    DoEnable();
    if (IsVisible())
      InvalidateAll();
    for (CPane* child : std::vector<CPane*>(fChildren))
      child->SetCapable(true);
  }
}

void CView::Disable() {
  if (!IsEnabled())
    return;
  CMouse::SceneChanged();
  fFlags &= ~kEnabled;
  if (IsCapable()) {
    for (CPane* child : std::vector<CPane*>(fChildren))
      child->SetCapable(false);
    if (IsVisible())
      InvalidateAll();
    DoDisable();
    UpdateTargeting();
  }
}

void CView::SetCapable(bool capable) {
  // The enabling counterpart of SetSeen: parents are enabled before their children and disabled
  // after them, and the hooks run just when IsAble changes.
  bool was = IsAble();
  SetBit(kCapable, capable);
  bool now = IsAble();
  if (now && !was) {
    UpdateTargeting();
    DoEnable();
  }
  for (CPane* child : std::vector<CPane*>(fChildren))
    child->SetCapable(now);
  if (was && !now) {
    DoDisable();
    UpdateTargeting();
  }
}

void CView::Activate() {
  if (IsActive())
    return;
  CMouse::SceneChanged();
  fFlags |= kActive;
  // The flag is set before the hooks, so painting and overrides already see the new state.
  // Activation runs from parent to children; Deactivate finishes the children before its own
  // DoDeactivate.
  if ((fFlags & kInvalidOnActivate) && IsVisible())
    InvalidateAll();
  DoActivate();
  if (IsBullseye())
    ActivateBullseye();
  for (CPane* child : std::vector<CPane*>(fChildren))
    child->Activate();
}

void CView::Deactivate() {
  if (!IsActive())
    return;
  CMouse::SceneChanged();
  fFlags &= ~kActive;
  if ((fFlags & kInvalidOnActivate) && IsVisible())
    InvalidateAll();
  for (CPane* child : std::vector<CPane*>(fChildren))
    child->Deactivate();
  if (gMouseView == this)
    ClearMouseView();
  DoDeactivate();
}

void CView::SetNormalized() {
  if (IsNormalized())
    return;
  fFlags &= ~(kMinimized | kMaximized);
  DoNormalize();
  for (CPane* child : std::vector<CPane*>(fChildren))
    child->SetNormalized();
}

void CView::SetMinimized() {
  if (IsMinimized())
    return;
  // Minimized and maximized exclude each other, and normal means neither bit is set. Minimizing
  // runs the children before the view's own hook, whereas normalizing and maximizing run the
  // view's hook first.
  fFlags = (fFlags | kMinimized) & ~kMaximized;
  for (CPane* child : std::vector<CPane*>(fChildren))
    child->SetMinimized();
  DoMinimize();
}

void CView::SetMaximized() {
  if (IsMaximized())
    return;
  fFlags = (fFlags | kMaximized) & ~kMinimized;
  DoMaximize();
  for (CPane* child : std::vector<CPane*>(fChildren))
    child->SetMaximized();
}

// Targeting and tab order ---------------------------------------------------------------------

bool CView::CanTabStop() const { return (fFlags & kTabStopView) && CanBullseye(); }

void CView::SetTargeting(bool target, bool bullseye, bool tabStop) {
  // Stores what the view would accept, widening each level to the ones it needs: a tab stop must
  // be able to be the bullseye, and a bullseye must be able to be a target.
  SetBit(kTargetView, target || bullseye || tabStop);
  SetBit(kBullseyeView, bullseye || tabStop);
  SetBit(kTabStopView, tabStop);
  UpdateTargeting();
}

void CView::UpdateTargeting() {
  // Derives what the view can do now from its wishes and its state. It must run after each change
  // of visibility or ability, or focus could stay with a view that is hidden or disabled.
  bool ok = IsVisible() && IsAble();
  SetCanTarget(ok && (fFlags & kTargetView));
  SetCanBullseye(ok && (fFlags & kBullseyeView));
}

CView* CView::FirstTabStop() {
  // Pre-order search: the view itself comes before its children. A view that cannot be a target
  // closes off its whole subtree, even if a child could be a tab stop.
  if (!CanTarget())
    return nullptr;
  if (CanTabStop())
    return this;
  for (CPane* child : fChildren)
    if (CView* v = child->FirstTabStop())
      return v;
  return nullptr;
}

CView* CView::LastTabStop() {
  if (!CanTarget())
    return nullptr;
  // The exact mirror of FirstTabStop: children from last to first, then the view itself, so that
  // tabbing backward visits the stops in reverse order.
  for (auto it = fChildren.rbegin(); it != fChildren.rend(); ++it)
    if (CView* v = (*it)->LastTabStop())
      return v;
  return CanTabStop() ? this : nullptr;
}

// Finds the stop after or before the child from, within this view. With children A, B, C and from
// B, forward tries C and then wraps to FirstTabStop; backward tries A, then this view, and then
// wraps to LastTabStop. It does not climb to the parent.
CView* CView::NextTabStop(CView* from, bool forward) {
  if (!CanTarget())
    return nullptr;
  auto index = [&]() -> size_t {
    for (size_t i = 0; i < fChildren.size(); ++i)
      if (fChildren[i] == from)
        return i;
    return fChildren.size();
  };
  if (forward) {
    size_t start = 0;
    if (from != nullptr) {
      size_t i = index();
      // A from that is not a child leaves no siblings to search, so the call goes straight to the
      // wrap-around.
      start = i < fChildren.size() ? i + 1 : fChildren.size();
    }
    for (size_t i = start; i < fChildren.size(); ++i)
      if (CView* v = fChildren[i]->FirstTabStop())
        return v;
    return FirstTabStop();
  }
  if (from == nullptr)
    return LastTabStop();
  size_t i = index();
  // The decrement in the condition skips from itself and starts with the sibling before it.
  if (i < fChildren.size())
    while (i-- > 0)
      if (CView* v = fChildren[i]->LastTabStop())
        return v;
  return CanTabStop() ? this : LastTabStop();
}

bool CView::PassFocusIn(bool) { return BecomeBullseyeWithSelect(false); }

bool CView::PassFocusOut(bool forward) {
  CView* next = NextTabStop(nullptr, forward);
  return next != nullptr && next->BecomeBullseyeWithSelect(false);
}

// Geometry -----------------------------------------------------------------------------------

void CView::GetEnclosureView(CRectL& rect) const {
  // Position comes from fLocation and size from fView, so scrolling, which moves fView's corner,
  // does not change the result.
  rect = CRectL(fLocation.x, fLocation.y, fLocation.x + fView.Width(),
                fLocation.y + fView.Height());
}

// The delta holds one change per edge, not a rectangle: (0, 0, 5, 0) widens the view by 5 at the
// right, and (5, 0, 5, 0) moves it by 5.
void CView::ChangeEnclosureView(const CRectL& delta) {
  if (delta == CRectL())
    return;
  bool visible = IsVisible();
  // Invalidated once at the old place and once at the new, so that both what is uncovered and what
  // is newly covered get painted.
  if (visible)
    InvalidateAll();
  fLocation += CPointL(delta.left, delta.top);
  AdjustView(delta);
  if (visible)
    InvalidateAll();
}

void CView::SetEnclosureView(const CRectL& frame) {
  ChangeEnclosureView(RectDiff(frame, EnclosureView()));
}

void CView::SetViewSize(int32_t width, int32_t height) {
  ChangeEnclosureView(CRectL(0, 0, width - fView.Width(), height - fView.Height()));
}

void CView::GetInterior(CRectL& rect, uint32_t) const { rect = fBounds; }

// Restores the relation between three rectangles on each axis: fBounds is the content, fLimit the
// range the view may cover, and fView must lie within fLimit. Call it after changing any of them
// or the view's size.
void CView::CalcBounds() {
  CMouse::SceneChanged();
  auto axis = [&](bool scrollable, bool limitLo, bool limitHi, int32_t& bLo, int32_t& bHi,
                  int32_t& lLo, int32_t& lHi, int32_t& vLo, int32_t& vHi) {
    // An axis that does not scroll has no content extent of its own; bounds and limit simply
    // follow the view.
    if (!scrollable) {
      bLo = lLo = vLo;
      bHi = lHi = vHi;
      return;
    }
    // Content smaller than the view gets a limit as wide as the view. With bounds 0 to 60 and a
    // view of 100, the limit is 0 to 100 when held low, -40 to 60 when held high, and -20 to 80
    // when centered.
    int32_t w = bHi - bLo, v = vHi - vLo;
    if (w >= v) {
      lLo = bLo;
      lHi = bHi;
    } else if (limitLo) {
      lLo = bLo;
      lHi = bLo + v;
    } else if (limitHi) {
      lLo = bHi - v;
      lHi = bHi;
    } else {
      lLo = bLo - (v - w) / 2;
      lHi = lLo + v;
    }
    // With big coordinates the view's local coordinates stay fixed and the content moves instead.
    // For a view 50 to 150 and content 0 to 120, d is 30 and the content becomes 30 to 150;
    // without the flag the view moves by -30 to 20 to 120. The limit is never narrower than the
    // view, so one shift is enough.
    if (fFlags & kBigCoordinates) {
      int32_t d = 0;
      if (vLo < lLo)
        d = vLo - lLo;
      else if (lHi < vHi)
        d = vHi - lHi;
      lLo += d;
      lHi += d;
      bLo += d;
      bHi += d;
    } else {
      int32_t d = 0;
      if (vLo < lLo)
        d = lLo - vLo;
      else if (lHi < vHi)
        d = lHi - vHi;
      vLo += d;
      vHi += d;
    }
  };
  axis(fBinding & kBind_XScrollable, fBinding & kBind_LimitLeft, fBinding & kBind_LimitRight,
       fBounds.left, fBounds.right, fLimit.left, fLimit.right, fView.left, fView.right);
  axis(fBinding & kBind_YScrollable, fBinding & kBind_LimitTop, fBinding & kBind_LimitBottom,
       fBounds.top, fBounds.bottom, fLimit.top, fLimit.bottom, fView.top, fView.bottom);
}

void CView::AdjustEnclosure(const CRectL& delta) {
  // Places this view again after the enclosure's edges moved by delta. The enclosure must already
  // have its new bounds, since the centered cases work out the old edges from the new ones.
  const int32_t L = fLocation.x, T = fLocation.y;
  const int32_t R = L + fView.Width(), B = T + fView.Height();
  CRectL e;
  bool haveE = false;
  auto axis = [&](bool sizeable, bool center, bool lo, bool hi, int32_t dLo, int32_t dHi,
                  int32_t a, int32_t b, bool horizontal, int32_t& na, int32_t& nb) {
    int32_t w = b - a;
    if (!center) {
      na = a;
      nb = b;
      // If the enclosure grows by 30 at its high edge, a child at 10 to 50 bound high moves to 40
      // to 80 when its size is fixed, and stretches to 10 to 80 when it is sizeable. A fixed child
      // bound to neither edge stays put.
      if (!sizeable) {
        if (lo) {
          na += dLo;
          nb += dLo;
        } else if (hi) {
          na += dHi;
          nb += dHi;
        }
      } else if (lo) {
        na += dLo;
      } else if (hi) {
        nb += dHi;
      } else {
        na += dLo;
        nb += dHi;
      }
      return;
    }
    if (!haveE) {
      GetEnclosureBounds(e);
      haveE = true;
    }
    int32_t eLo = horizontal ? e.left : e.top, eHi = horizontal ? e.right : e.bottom;
    int32_t c = (eLo + eHi) / 2;
    // A fixed-size centered child ends at the center when bound low, starts there when bound high,
    // and otherwise straddles it.
    if (!sizeable) {
      if (lo) {
        na = c - w;
        nb = c;
      } else if (hi) {
        na = c;
        nb = c + w;
      } else {
        na = c - w / 2;
        nb = na + w;
      }
      return;
    }
    // gL and gR are the growth of each half of the enclosure. From 0 to 100 growing to 0 to 130,
    // the center goes from 50 to 65 and both are 15; a child 40 wide becomes 10 to 65 bound low,
    // 65 to 120 bound high, or 30 to 100 when centered. Together they equal the full growth, so
    // halving loses no pixel.
    int32_t oLo = eLo - dLo, oHi = eHi - dHi, m0 = (oLo + oHi) / 2;
    int32_t gL = (c - eLo) - (m0 - oLo), gR = (eHi - c) - (oHi - m0);
    if (lo) {
      na = c - (w + gL);
      nb = c;
    } else if (hi) {
      na = c;
      nb = c + w + gR;
    } else {
      int32_t w2 = w + gL + gR;
      na = c - w2 / 2;
      nb = na + w2;
    }
  };
  int32_t nL, nR, nT, nB;
  axis(fBinding & kBind_XSizeable, fBinding & kBind_XCenter, fBinding & kBind_Left,
       fBinding & kBind_Right, delta.left, delta.right, L, R, true, nL, nR);
  axis(fBinding & kBind_YSizeable, fBinding & kBind_YCenter, fBinding & kBind_Top,
       fBinding & kBind_Bottom, delta.top, delta.bottom, T, B, false, nT, nB);
  // The location must be set before AdjustView, which reads it for views in port coordinates. The
  // delta compares with the edges saved at the top.
  fLocation = CPointL(nL, nT);
  AdjustView(CRectL(nL - L, nT - T, nR - R, nB - B));
}

void CView::AdjustView(const CRectL& d) {
  CRectL oldBounds = fBounds;
  // Such a view uses port coordinates as its local ones, so its rectangle is computed afresh from
  // its place in the parent rather than adjusted by the delta.
  if (fBinding & kBind_PortCoordinates) {
    int32_t w = fView.Width() + d.right - d.left, h = fView.Height() + d.bottom - d.top;
    CRectL r(fLocation.x, fLocation.y, fLocation.x + w, fLocation.y + h);
    if (CView* parent = GetParent())
      parent->LocalToPort(r);
    fView = r;
  } else {
    auto axis = [](bool pinLo, bool pinHi, int32_t dLo, int32_t dHi, int32_t& lo, int32_t& hi) {
      // The size changes by dHi - dLo in every case; pinning decides which local edge absorbs it.
      // For dLo 5 and dHi 15, the high edge gains 10 if it is not pinned, the low edge loses 10 if
      // just the high one is pinned, and with both pinned the edges move by 5 and 15.
      if (!pinHi) {
        hi += dHi - dLo;
      } else if (!pinLo) {
        lo += dLo - dHi;
      } else {
        lo += dLo;
        hi += dHi;
      }
    };
    axis(fBinding & kBind_PinLeft, fBinding & kBind_PinRight, d.left, d.right, fView.left,
         fView.right);
    axis(fBinding & kBind_PinTop, fBinding & kBind_PinBottom, d.top, d.bottom, fView.top,
         fView.bottom);
  }
  CalcBounds();
  AdjustNewBounds(oldBounds);
}

void CView::AdjustNewBounds(const CRectL& oldBounds) {
  CMouse::SceneChanged();
  AdjustChildren(RectDiff(fBounds, oldBounds));
}

void CView::AdjustChildren(const CRectL& change) {
  // Runs for a zero change too. A child in port coordinates must recompute its rectangle after the
  // parent scrolls, even though the parent's bounds are the same.
  for (CPane* child : std::vector<CPane*>(fChildren))
    child->AdjustEnclosure(change);
}

void CView::SetViewBounds(const CRectL& bounds, const CPointL& viewPoint, double fx, double fy,
                          RoundFn round, bool invalidate) {
  // v is the view rectangle wanted, expressed in the coordinates of the new bounds. Axes that do
  // not scroll ignore both arguments, because CalcBounds sets their bounds from the view.
  CRectL v;
  v.Set(viewPoint, fView.Width(), fView.Height(), fx, fy, round);
  CRectL oldBounds = fBounds;
  if (invalidate && IsVisible())
    InvalidateView();
  bool big = fFlags & kBigCoordinates;
  if (fBinding & kBind_XScrollable) {
    if (big) {
      // The view stays and the content is placed relative to it. With fView.left 0, new bounds 0
      // to 500 and v.left 120, fBounds becomes -120 to 380, which shows the same part of the
      // content.
      fBounds.left = fView.left + bounds.left - v.left;
      fBounds.right = fBounds.left + bounds.Width();
    } else {
      fBounds.left = bounds.left;
      fBounds.right = bounds.right;
      fView.left = v.left;
      fView.right = v.right;
    }
  }
  if (fBinding & kBind_YScrollable) {
    if (big) {
      fBounds.top = fView.top + bounds.top - v.top;
      fBounds.bottom = fBounds.top + bounds.Height();
    } else {
      fBounds.top = bounds.top;
      fBounds.bottom = bounds.bottom;
      fView.top = v.top;
      fView.bottom = v.bottom;
    }
  }
  CalcBounds();
  AdjustNewBounds(oldBounds);
}

void CView::SetBounds(const CRectL& bounds, bool invalidate) {
  // With big coordinates this view point cancels out in SetViewBounds and leaves the corner of
  // fBounds where it was, so the content changes its size but not its scroll position. Without
  // them the view's own corner is kept.
  if (fFlags & kBigCoordinates)
    SetViewBounds(bounds,
                  CPointL(fView.left + bounds.left - fBounds.left,
                          fView.top + bounds.top - fBounds.top),
                  0, 0, NoRound, invalidate);
  else
    SetViewBounds(bounds, fView.TopLeft(), 0, 0, NoRound, invalidate);
}

// Life cycle -------------------------------------------------------------------------------------

void CView::SetVacant() {
  // Targeting is given up before the state is wiped, while the view's flags are still intact.
  // Children are not touched.
  SetTarget(false);
  if (CMessenger* sup = Supervisor())
    sup->VoidTarget(this);
  fFlags = 0;
  fLocation = CPointL();
  fView = fLimit = fBounds = CRectL();
}

// Port set-up ---------------------------------------------------------------------------------------

CPointL CView::CalcOrigin() const {
  // The origin is the local coordinate that falls on the port's (0, 0). A view whose local (0, 0)
  // lies at port (10, 20) has the origin (-10, -20).
  CPointL p(0, 0);
  PortToLocal(p);
  return p;
}

void CView::Orient() {
  if (fPort != nullptr)
    fPort->SetOrigin(CalcOrigin());
}

void CView::OrientChild(const CView& child) {
  if (fPort == nullptr)
    return;
  // Works from the port's current origin, so the port must already be oriented to this view.
  CPointL o = fPort->GetOrigin();
  child.EnclosureToLocal(o);
  fPort->SetOrigin(o);
}

void CView::ClipView() {
  if (fPort == nullptr)
    return;
  // The clip is given in local coordinates, so the port must be oriented to this view first.
  CRegion r;
  GetVisibleView(r);
  fPort->SetClipRegion(r);
}

void CView::ClipContent() {
  if (fPort == nullptr)
    return;
  CRegion r;
  GetVisibleContent(r);
  fPort->SetClipRegion(r);
}

void CView::ClipBounds() {
  if (fPort == nullptr)
    return;
  CRegion r;
  GetVisibleContent(r);
  RgnSect(r, CRegion(fBounds & fView));
  fPort->SetClipRegion(r);
}

const CBrush& CView::GetEraser(CPointL* alignment) const {
  if (alignment != nullptr)
    *alignment = CPointL(0, 0);
  return CDrawTools::Brush(Brush_White);
}

void CView::ApplyEraser() {
  if (fPort == nullptr)
    return;
  CPointL align;
  const CBrush& eraser = GetEraser(&align);
  fPort->SetAlign(align.x, align.y);
  fPort->SetEraser(eraser);
}

const CFont& CView::LabelFont() const { return *CDrawTools::Get(true)->GetFont(kFont_UI); }
const CFont& CView::BoldLabelFont() const { return *CDrawTools::Get(true)->GetFont(kFont_UIBold); }
const CFont& CView::ControlFont() const { return *CDrawTools::Get(true)->GetFont(kFont_UI); }
const CFont& CView::PushButtonFont() const { return *CDrawTools::Get(true)->GetFont(kFont_UI); }

// Invalidation and update ------------------------------------------------------------------------

void CView::ValidateRegion(const CRegion& region) {
  if (fContext == nullptr)
    return;
  // Works on a copy, since LocalToPort converts in place and the context takes port coordinates.
  // Visibility is not checked here; the InvalidateView and InvalidateContent variants do that.
  CRegion r(region);
  LocalToPort(r);
  fContext->ValidateContext(r);
}

void CView::InvalidateRegion(const CRegion& region) {
  if (fContext == nullptr)
    return;
  CRegion r(region);
  LocalToPort(r);
  fContext->InvalidateContext(r);
}

void CView::InvalidateView() {
  if (fContext == nullptr || !IsVisible())
    return;
  CRegion r;
  GetVisibleView(r);
  InvalidateRegion(r);
}

void CView::InvalidateView(const CRegion& region) {
  if (fContext == nullptr || !IsVisible())
    return;
  CRegion r;
  GetVisibleView(r);
  RgnSect(r, region);
  if (!r.IsEmpty())
    InvalidateRegion(r);
}

void CView::InvalidateContent() {
  if (fContext == nullptr || !IsVisible())
    return;
  CRegion r;
  GetVisibleContent(r);
  InvalidateRegion(r);
}

void CView::InvalidateContent(const CRegion& region) {
  if (fContext == nullptr || !IsVisible())
    return;
  CRegion r;
  GetVisibleContent(r);
  RgnSect(r, region);
  if (!r.IsEmpty())
    InvalidateRegion(r);
}

void CView::UpdateRegion(const CRegion& region) {
  if (fContext == nullptr)
    return;
  CRegion r(region);
  LocalToPort(r);
  fContext->UpdateContext(r);
}

void CView::UpdateView() {
  if (fContext == nullptr || !IsVisible())
    return;
  CRegion r;
  GetVisibleView(r);
  UpdateRegion(r);
}

void CView::UpdateContent() {
  if (fContext == nullptr || !IsVisible())
    return;
  CRegion r;
  GetVisibleContent(r);
  UpdateRegion(r);
}

// Immediate redraw -----------------------------------------------------------------------------------

void CView::PaintNow(CRegion r, bool content) {
  if (r.IsEmpty() || fPort == nullptr)
    return;
  plat::CGrafPtr previous = nullptr;
  plat::GetPort(&previous);
  {
    // The inner block ends before the flush, so the port's origin and clip are back as the caller
    // had them by then. Orient comes before the clip, which is in local coordinates.
    OriginAndClip saved(fPort);
    Orient();
    fPort->SetClipRegion(r);
    if (content)
      PaintContent(r);
    else
      PaintView(r);
  }
  // An immediate redraw shows on the screen at once, not at the next update.
  fPort->DefaultDrawState();
  fPort->FlushPortBuffer();
  plat::SetPort(previous);
}

void CView::RedrawView(bool now) {
  if (!IsVisible())
    return;
  if (!now)
    return InvalidateView();
  CRegion r;
  GetVisibleView(r);
  PaintNow(r, false);
}

void CView::RedrawView(const CRegion& region, bool now) {
  if (!IsVisible())
    return;
  if (!now)
    return InvalidateView(region);
  CRegion r;
  GetVisibleView(r);
  RgnSect(r, region);
  PaintNow(r, false);
}

void CView::RedrawContent(bool now) {
  if (!IsVisible())
    return;
  if (!now)
    return InvalidateContent();
  CRegion r;
  GetVisibleContent(r);
  PaintNow(r, true);
}

void CView::RedrawContent(const CRegion& region, bool now) {
  if (!IsVisible())
    return;
  if (!now)
    return InvalidateContent(region);
  CRegion r;
  GetVisibleContent(r);
  RgnSect(r, region);
  PaintNow(r, true);
}

void CView::RedrawBounds(bool now) { RedrawContent(CRegion(fBounds & fView), now); }

void CView::RedrawBounds(const CRegion& region, bool now) {
  // Goes through RedrawContent, so children are still left out and an invisible view does nothing.
  CRegion r(fBounds & fView);
  RgnSect(r, region);
  if (!r.IsEmpty())
    RedrawContent(r, now);
}

// Paint chain ---------------------------------------------------------------------------------------

void CView::PaintView(const CRegion& region) {
  // Each Paint method gives a running tracker the first chance, and the tracker's default calls
  // the matching Draw method back. An override in a tracker must therefore call Draw, not Paint,
  // on the view, or the two would call each other without end.
  if (CTracker* t = CTracker::TrackerOver(this))
    t->DrawView(region);
  else
    DrawView(region);
}

void CView::DrawView(const CRegion& region) {
  if (fChildren.empty())
    return PaintContent(region);
  CRegion covered;
  // The port must be oriented to this view on entry. Every child origin is derived from this
  // value, and it is put back before the view's own content is drawn.
  CPointL o = fPort != nullptr ? fPort->GetOrigin() : CPointL();
  for (CPane* child : std::vector<CPane*>(fChildren)) {
    if (!child->IsVisible())
      continue;
    CRegion c;
    child->GetPaneRegion(c);
    CPointL off = child->LocalToEnclosureOffset();
    c.Offset(off.x, off.y);
    RgnSect(c, region);
    if (c.IsEmpty())
      continue;
    // Children earlier in the list lie in front: what they cover is taken from the later ones, so
    // no pixel is handed to two children.
    RgnDiff(c, covered);
    if (c.IsEmpty())
      continue;
    RgnUnion(covered, c);
    // Turns the region back into the child's coordinates and moves the origin to match. With o (0,
    // 0) and a child offset of (30, 40), the origin becomes (-30, -40), which puts the child's (0,
    // 0) at port (30, 40).
    c.Offset(-off.x, -off.y);
    if (fPort != nullptr)
      fPort->SetOriginAndClip(o - off, c);
    child->PaintPane(c);
  }
  if (fPort != nullptr)
    fPort->SetOrigin(o);
  // The view's own content gets what no child covered. The clip is left as last set; PaintNow and
  // ScrollView set or restore it themselves.
  CRegion rest(region);
  RgnDiff(rest, covered);
  if (!rest.IsEmpty()) {
    if (fPort != nullptr)
      fPort->SetClipRegion(rest);
    PaintContent(rest);
  }
}

void CView::PaintContent(const CRegion& region) {
  // Buffered drawing exists only on systems this program does not run on;
  // painting is always direct.
  fPort = fContext != nullptr ? fContext->GetPort() : nullptr;
  if (CTracker* t = CTracker::TrackerOver(this))
    t->DrawContent(region);
  else
    DrawContent(region);
}

void CView::DrawContent(const CRegion& region) {
  if (fFlags & kDrawContentParts)
    PaintContentParts(region);
  else
    Paint(region);
}

void CView::PaintContentParts(const CRegion& region) {
  // Splits the region into the visible bounds and the background around them. With a view of 0 to
  // 100 and bounds 0 to 60, 60 to 100 is background. Each part is painted under its own clip, so
  // neither can draw into the other.
  CRectL b = fBounds & fView;
  if (b.IsEmpty())
    return PaintBackground(region);
  CRegion inner(b);
  RgnSect(inner, region);
  if (inner.IsEmpty())
    return PaintBackground(region);
  CRegion outer(region);
  RgnDiff(outer, inner);
  if (!outer.IsEmpty()) {
    if (fPort != nullptr)
      fPort->SetClipRegion(outer);
    PaintBackground(outer);
  }
  if (fPort != nullptr)
    fPort->SetClipRegion(inner);
  PaintBounds(inner);
}

void CView::Paint(const CRegion& region) {
  if (CTracker* t = CTracker::TrackerOver(this))
    t->Draw(region);
  else
    Draw(region);
}

void CView::PaintBounds(const CRegion& region) {
  if (CTracker* t = CTracker::TrackerOver(this))
    t->DrawBounds(region);
  else
    DrawBounds(region);
}

void CView::PaintBackground(const CRegion& region) {
  if (CTracker* t = CTracker::TrackerOver(this))
    t->DrawBackground(region);
  else
    DrawBackground(region);
}

void CView::Draw(const CRegion& region) {
  if (fPort != nullptr)
    fPort->EraseRegion(region, GetEraser(nullptr));
}

// Names CView::Draw explicitly, so a subclass that overrides Draw does not have its whole drawing
// run again for the bounds or the background.
void CView::DrawBounds(const CRegion& region) { CView::Draw(region); }

void CView::DrawBackground(const CRegion& region) { CView::Draw(region); }

// Scrolling ----------------------------------------------------------------------------------------------

CPointL CView::PinScrollPosition(const CPointL& p) const {
  // Scroll positions count from fLimit's corner, so they start at 0 whatever the local coordinates
  // are.
  CPointL max = GetScrollMax();
  return {p.x < 0 ? 0 : std::min(p.x, max.x), p.y < 0 ? 0 : std::min(p.y, max.y)};
}

void CView::SetScrollPosition(const CPointL& position) {
  CPointL p = PinScrollPosition(position);
  if (fView.TopLeft() == fLimit.TopLeft() + p)
    return;
  CRectL oldBounds = fBounds;
  if (fFlags & kBigCoordinates) {
    // Moves the content so that its limit starts p before the view: with view and limit both at 0
    // and p.x 30, the limit goes to -30.
    int32_t dx = fView.left - p.x - fLimit.left, dy = fView.top - p.y - fLimit.top;
    fLimit.Offset(dx, dy);
    fBounds.Offset(dx, dy);
  } else {
    CPointL tl = fLimit.TopLeft() + p;
    fView = CRectL(tl.x, tl.y, tl.x + fView.Width(), tl.y + fView.Height());
  }
  // This path runs no scroll hooks and does not touch the scroll bars; it leaves the painting to
  // the next update.
  AdjustNewBounds(oldBounds);
  if (IsVisible())
    InvalidateView();
}

void CView::PreScrollView(int32_t dx, int32_t dy) {
  PreScroll(dx, dy);
  for (auto it = fChildren.rbegin(); it != fChildren.rend(); ++it)
    (*it)->PreScrollView(dx, dy);
}

bool CView::PostScrollView(int32_t dx, int32_t dy) {
  bool any = PostScroll(dx, dy);
  // The child's call stands on the left of the or, so that it runs even when an earlier hook
  // already answered true.
  for (auto it = fChildren.rbegin(); it != fChildren.rend(); ++it)
    any = (*it)->PostScrollView(dx, dy) || any;
  return any;
}

// Moves the view over its content by (dx, dy). Positive values show content further right and
// down, so pixels already drawn travel the other way. A visible view reuses those pixels and
// paints the exposed rest at once; an invisible one just changes its coordinates.
void CView::ScrollView(int32_t dx, int32_t dy, bool updateBars, bool inPlace) {
  if (dx == 0 && dy == 0)
    return;
  CRectL oldBounds = fBounds;
  const bool big = fFlags & kBigCoordinates;
  const bool visible = IsVisible() && fPort != nullptr && fContext != nullptr;
  // Either the content moves by the opposite amount, or the view and the port origin move
  // together. In both cases the view keeps its place in the port.
  auto move = [&](CPointL* origin) {
    if (big) {
      fLimit.Offset(-dx, -dy);
      fBounds.Offset(-dx, -dy);
    } else {
      fView.Offset(dx, dy);
      if (origin != nullptr)
        *origin += CPointL(dx, dy);
    }
  };
  if (!visible) {
    PreScrollView(dx, dy);
    move(nullptr);
    AdjustNewBounds(oldBounds);
  } else {
    CPointL o;
    CRegion k;
    // In place, the port's current origin and clip are trusted to be the view's and are kept in
    // step; otherwise they are set up here and reset to the defaults at the end.
    if (inPlace) {
      fPort->GetOriginAndClip(o, k);
    } else {
      o = CalcOrigin();
      GetVisibleView(k);
      fPort->SetOriginAndClip(o, k);
    }
    PreScrollView(dx, dy);
    CRegion s(k);
    AdjustScrollRegion(s, dx, dy);
    CRectL S = s.GetBounds();
    // s stays in local coordinates for the port, while e is turned into port coordinates for the
    // context.
    CRegion e(s);
    fPort->DrawToPort(e);
    // What the scroll moves and paints goes to the screen at the end: a
    // jump validates what it paints, and the pixels moved in the port were
    // never invalid, so no later update would send them.
    CRegion shown(e);
    CRegion X, Y;
    bool entire = fFlags & kEntireScroll;
    // All of it waiting for an update (a scroll left to the update, as by
    // ScrollViewLater, went before): there is nothing drawn to move, so it
    // is painted once where it now is, as for a jump.
    CRegion drawn(e);
    CRegion invalid;
    fContext->GetContextInvalid(invalid);
    RgnDiff(drawn, invalid);
    // A scroll by at least the region's size leaves no pixel to reuse. The whole region is
    // validated, as it is painted right below, and e goes back to local coordinates for that.
    if (entire || std::abs(dx) >= S.Width() || std::abs(dy) >= S.Height() || drawn.IsEmpty()) {
      fContext->ValidateContext(e);
      e = s;
    } else {
      // Pending updates are painted before the pixels move; otherwise stale pixels would be
      // carried to a place that is not marked invalid. That painting can change the port's origin
      // and clip, so both are set again before the scroll.
      fContext->UpdateContext(e);
      fPort->SetOriginAndClip(o, s);
      fPort->Scroll(S, -dx, -dy, e);
      if (fFlags & kChunkyScroll) {
        // Paints the exposed area as whole strips. For S of 100 by 80 with dx 10 and dy 20, y is
        // the full-width strip from 60 to 80 and x is 90 to 100 by 0 to 60: the shared corner goes
        // to y alone. What e holds beyond the strips stays in e.
        CRectL x, y;
        if (dx > 0)
          x = CRectL(S.right - dx, S.top, S.right, S.bottom);
        else if (dx < 0)
          x = CRectL(S.left, S.top, S.left - dx, S.bottom);
        if (dy > 0) {
          y = CRectL(S.left, S.bottom - dy, S.right, S.bottom);
          x.bottom -= dy;
        } else if (dy < 0) {
          y = CRectL(S.left, S.top, S.right, S.top - dy);
          x.top -= dy;
        }
        if (!x.IsEmpty()) {
          X = x;
          RgnSect(X, s);
          RgnDiff(e, X);
        }
        if (!y.IsEmpty()) {
          Y = y;
          RgnSect(Y, s);
          RgnDiff(e, Y);
        }
      }
    }
    // The geometry changes after the pixels moved and before anything is painted, since painting
    // needs the new coordinates.
    move(&o);
    AdjustNewBounds(oldBounds);
    auto paint = [&](CRegion& r) {
      if (r.IsEmpty())
        return;
      // The regions were computed before the move. When the view's coordinates shifted, the same
      // pixels now have coordinates larger by (dx, dy).
      if (!big)
        r.Offset(dx, dy);
      fPort->SetOriginAndClip(o, r);
      PaintView(r);
    };
    // The horizontal strip is painted first when it was exposed at the top and last when at the
    // bottom, which keeps the painting running downward.
    if (dy < 0)
      paint(Y);
    paint(X);
    paint(e);
    if (dy > 0)
      paint(Y);
    if (inPlace) {
      if (!big)
        k.Offset(dx, dy);
      fPort->SetOriginAndClip(o, k);
      fPort->DefaultDrawState();
    } else {
      fPort->SetDefaults();
    }
    // shown was kept in port coordinates, which the move does not affect; it is converted with the
    // origin in force now.
    fPort->PortToDraw(shown);
    fPort->FlushPortBuffer(shown);
  }
  if (updateBars)
    SetScrollBars(CPointL(dx, dy), GetScrollPosition(), GetScrollMax(), GetScrollPage());
  // PostScrollView stands first in the condition, so its hooks also run for an invisible view.
  if (PostScrollView(dx, dy) && visible)
    UpdateView();
}

void CView::ScrollViewLater(int32_t dx, int32_t dy, bool updateBars) {
  if (dx == 0 && dy == 0)
    return;
  // Makes the same geometry change as ScrollView but moves no pixels; the whole view waits for the
  // next update. Several such scrolls in a row therefore cost one painting.
  const CRectL oldBounds = fBounds;
  PreScrollView(dx, dy);
  if (fFlags & kBigCoordinates) {
    fLimit.Offset(-dx, -dy);
    fBounds.Offset(-dx, -dy);
  } else {
    fView.Offset(dx, dy);
  }
  AdjustNewBounds(oldBounds);
  if (IsVisible())
    InvalidateView();
  if (updateBars)
    SetScrollBars(CPointL(dx, dy), GetScrollPosition(), GetScrollMax(), GetScrollPage());
  PostScrollView(dx, dy); // what it would redraw is invalid already
}

bool CView::IsAutoScrollLocation(const CPointL& p, const CTracker*) const {
  // The right and bottom edges are exclusive: in a view from 0 to 100, 99 is inside and 100
  // already scrolls.
  return p.x < fView.left || p.y < fView.top || p.x > fView.right - 1 || p.y > fView.bottom - 1;
}

void CView::ScrollTo(const CPointL& position, bool updateBars, bool inPlace) {
  CPointL p = PinScrollPosition(position);
  // Turns a position into a distance from the current one. With the limit at 0, the view at 30 and
  // a target of 50, it scrolls by 20; with big coordinates, a limit of -30 and a view at 0 give
  // the same 20.
  ScrollView(p.x + fLimit.left - fView.left, p.y + fLimit.top - fView.top, updateBars, inPlace);
}

void CView::ScrollToRect(const CRectL& r, bool updateBars, bool inPlace) {
  auto axis = [](int32_t rl, int32_t rr, int32_t vl, int32_t vr) {
    // Acts when the rectangle sticks out on one side. If it is smaller than the view it is
    // centered: 150 to 170 in a view of 0 to 100 gives 160 - 50 = 110. If it is not smaller, the
    // edges that face each other after the scroll are aligned. ScrollTo then pins the result to
    // the scroll range.
    int32_t wr = rr - rl, wv = vr - vl, cr = (rl + rr) / 2, cv = (vl + vr) / 2;
    if (rl < vl && rr < vr)
      return wr >= wv ? rr - vr : cr - cv;
    if (rl >= vl && rr > vr)
      return wr >= wv ? rl - vl : cr - cv;
    return 0;
  };
  int32_t dx = axis(r.left, r.right, fView.left, fView.right);
  int32_t dy = axis(r.top, r.bottom, fView.top, fView.bottom);
  if (dx != 0 || dy != 0)
    ScrollTo(CPointL(fView.left - fLimit.left + dx, fView.top - fLimit.top + dy), updateBars,
             inPlace);
}

void CView::ScrollMinToExpose(const CRectL& r, bool always, bool updateBars, bool inPlace) {
  auto axis = [always](int32_t rl, int32_t rr, int32_t vl, int32_t vr) {
    // Moves just far enough to bring the rectangle's near edge in. For 90 to 120 in a view of 0 to
    // 100, the result is 20 with always set; without it the result is 0, because part of the
    // rectangle already shows.
    int32_t wr = rr - rl, wv = vr - vl;
    if (rl < vl && (always || rr <= vl))
      return wr < wv ? rl - vl : rr - vr;
    if (rr > vr && (always || rl >= vr))
      return wr < wv ? rr - vr : rl - vl;
    return 0;
  };
  int32_t dx = axis(r.left, r.right, fView.left, fView.right);
  int32_t dy = axis(r.top, r.bottom, fView.top, fView.bottom);
  if (dx != 0 || dy != 0)
    ScrollTo(CPointL(fView.left - fLimit.left + dx, fView.top - fLimit.top + dy), updateBars,
             inPlace);
}

// Mouse view ------------------------------------------------------------------------------------------------

void CView::ForgetView(const CView* view) {
  // These shared pointers do not own their views. The destructor calls this, so that later mouse
  // handling does not reach a deleted view. For the multi-click record just the view is cleared;
  // its other data stays.
  if (gMouseView == view)
    gMouseView = nullptr;
  if (gDragView == view)
    gDragView = nullptr;
  if (gMultiClick.view == view)
    gMultiClick.view = nullptr;
}

} // namespace Tarvo
