// Mouse, keyboard and focus in views: routing to the front-most view under
// the pointer, the view under the pointer, focus on a press, multiple
// clicks, Tab navigation, the scroll wheel and help tips.
#include <cmath>

#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CContext.h"
#include "framework/views/CCursor.h"
#include "framework/views/CMouseWait.h"
#include "framework/views/CPane.h"
#include "framework/views/CTip.h"
#include "platform/win/PlatWin.h"

namespace Tarvo {

namespace {

// Holds the port's origin and clip for the length of a scope and puts them back at its end. Focus
// changes run inside such a scope, since the views they call may move both. A null port makes both
// ends do nothing.
struct SavedOriginAndClip {
  CSystemPort* port;
  CPointL origin;
  CRegion clip;
  explicit SavedOriginAndClip(CSystemPort* p) : port(p) {
    if (port != nullptr)
      port->GetOriginAndClip(origin, clip);
  }
  ~SavedOriginAndClip() {
    if (port != nullptr)
      port->SetOriginAndClip(origin, clip);
  }
  SavedOriginAndClip(const SavedOriginAndClip&) = delete;
  SavedOriginAndClip& operator=(const SavedOriginAndClip&) = delete;
};

enum class EHandler { kPress, kRelease };

// The button comes apart from the click because CountedButton may have turned a primary press into
// a context one while click.Button() still says primary. A button that matches none of the five
// calls nothing.
void RunHandler(CView& v, CObjID button, const CMouseClick& click, EHandler which) {
  bool press = which == EHandler::kPress;
  if (button == kID_PrimaryButton.ID())
    press ? v.Click(click) : v.MouseUp(click);
  else if (button == kID_ContextButton.ID())
    press ? v.ClickContextual(click) : v.MouseUpContextual(click);
  else if (button == kID_TertiaryButton.ID())
    press ? v.ClickTertiary(click) : v.MouseUpTertiary(click);
  else if (button == kID_BackwardButton.ID())
    press ? v.ClickBackward(click) : v.MouseUpBackward(click);
  else if (button == kID_ForwardButton.ID())
    press ? v.ClickForward(click) : v.MouseUpForward(click);
}

/// The multi-click handler of the button; false when it did not handle
/// the click (or the button has none).
bool RunMulti(CView& v, CObjID button, const CMouseClick& click, uint32_t count) {
  if (button == kID_PrimaryButton.ID())
    return v.MultiClick(click, count);
  if (button == kID_ContextButton.ID())
    return v.MultiClickContextual(click, count);
  if (button == kID_TertiaryButton.ID())
    return v.MultiClickTertiary(click, count);
  if (button == kID_BackwardButton.ID())
    return v.MultiClickBackward(click, count);
  if (button == kID_ForwardButton.ID())
    return v.MultiClickForward(click, count);
  return false;
}

/// The region a hit test of the pointer's walk fills and reads before it
/// calls on, reused so that a walk allocates nothing once a region has held
/// a rectangle. Every region the views give replaces its contents.
CRegion& HitRegion() {
  // One region per thread serves nested walks too: MouseInPane refills the region that MouseInView
  // has just tested, so a reference must not be read again after calling into a child.
  thread_local CRegion region;
  return region;
}

} // namespace

// One record shared by all views. It holds the view, so a press in another view fails the
// comparison in ContinuesSequence and starts a new count.
CView::MultiClickRecord CView::gMultiClick;

// Locating and the pointer ------------------------------------------------------------------

CView* CView::FindViewByLocation(const CPointL& point) {
  // The first visible child that contains the point wins, so fChildren runs from front to back.
  // Panes that refuse mouse events are found here too, unlike in MouseInView and ClickView.
  for (CPane* child : fChildren) {
    if (!child->IsVisible())
      continue;
    CPointL p = point;
    child->EnclosureToLocal(p);
    CRegion r;
    child->GetPaneRegion(r);
    if (r.Contains(p))
      return child->FindViewByLocation(p);
  }
  return this;
}

void CView::MouseInView(const CMouseState& state) {
  // This runs on every turn of the loop: no copy of the list and no region
  // of its own per child. The index is checked afresh on each pass, so a
  // child that changes the list before the hit leaves it safe.
  for (std::size_t i = 0; i < fChildren.size(); ++i) {
    CPane* child = fChildren[i];
    // A child that takes no mouse events is transparent to the pointer: the walk goes on to the
    // siblings behind it.
    if (!child->SupportsMouseEvents() || !child->IsVisible())
      continue;
    CPointL p = state.Where();
    child->EnclosureToLocal(p);
    CRegion& r = HitRegion();
    child->GetPaneRegion(r);
    if (r.Contains(p)) {
      child->MouseInPane(CMouseState(p, state.Modifiers(), state.Time()));
      return;
    }
  }
  // The switch comes first, so MouseLeave and MouseEnter have run before the cursor, the tips and
  // the move handler see this state.
  SetMouseView(this, state);
  MouseInContent(state);
}

void CView::MouseInContent(const CMouseState& state) {
  // The same flag and modifier test as in CountedButton, so the contextual cursor shows when a
  // primary press would go to ClickContextual.
  if ((fFlags & kContextClick) && state.Modifiers().Contextual()) {
    SetContextualCursor(state);
    SetHelpText(state);
    SetTip(state);
    MouseMoveContextual(state);
  } else {
    SetCursor(state);
    SetHelpText(state);
    SetTip(state);
    MouseMove(state);
  }
}

void CView::SetCursor(const CMouseState&) { ArrowCursor().Set(); }

void CView::SetContextualCursor(const CMouseState&) { ContextualCursor().Set(); }

void CView::SetMouseView(CView* view, const CMouseState& state) {
  if (view == gMouseView)
    return;
  CTip::ClearCurrentTip();
  CTip::ClearCurrentHelpText();
  CView* old = gMouseView;
  // Set before MouseLeave, so that code called from the old view already finds the new one
  // recorded.
  gMouseView = view;
  if (old != nullptr)
    old->MouseLeave();
  // MouseLeave may itself change the mouse view. The second test keeps MouseEnter from reaching a
  // view that is no longer the current one.
  if (view != nullptr && gMouseView == view)
    view->MouseEnter(state);
}

void CView::ClearMouseView() {
  CView* view = gMouseView;
  if (view == nullptr)
    return;
  CTip::ClearCurrentTip();
  CTip::ClearCurrentHelpText();
  gMouseView = nullptr;
  view->MouseLeave();
}

// Tips and help texts -----------------------------------------------------------------------------

void CView::AddTip(const CString& text, uint32_t kind) { PrependTip(new CTip(*this, text, kind)); }

void CView::AddTipRect(const CString& text, const CRectL& rect, uint32_t kind) {
  PrependTip(new CTip(*this, text, rect, kind));
}

void CView::PrependTip(CTip* tip) {
  if (tip == nullptr)
    return;
  CMouse::SceneChanged();
  // New tips go to the front of the list, so among tips of the same exact kind FindTip returns the
  // latest added. The view owns the tips; DeleteAllTips deletes them.
  tip->SetNext(fTips);
  fTips = tip;
}

// An exact kind beats the fallback wherever it stands in the list. Among fallbacks the last in the
// list, the earliest added, is returned: with kinds 0 (A), 1 (B), 0 (C) from the front, asking for
// 1 gives B and asking for 2 with fallback 0 gives C.
CTip* CView::FindTip(uint32_t kind, uint32_t fallback) const {
  CTip* older = nullptr;
  for (CTip* tip = fTips; tip != nullptr; tip = tip->Next()) {
    if (tip->Kind() == kind)
      return tip;
    if (tip->Kind() == fallback)
      older = tip;
  }
  return older;
}

void CView::DeleteAllTips() {
  CTip* tip = fTips;
  if (tip != nullptr)
    CMouse::SceneChanged();
  fTips = nullptr;
  while (tip != nullptr) {
    CTip* next = tip->Next();
    delete tip;
    tip = next;
  }
}

// Looks for kind 1 when the view is able, 2 when it is not, and 0 for either. Without a match the
// question climbs to the parent, with the point converted and the parent's own IsAble deciding
// there; a view with no parent clears the tip.
void CView::SetTip(const CMouseState& state) {
  if (CTip* tip = FindTip(IsAble() ? 1 : 2, 0)) {
    CTip::SetCurrentTip(tip);
  } else if (CView* parent = GetParent()) {
    CPointL p = state.Where();
    LocalToEnclosure(p);
    parent->SetTip(CMouseState(p, state.Modifiers(), state.Time()));
  } else {
    CTip::ClearCurrentTip();
  }
}

// Climbs as SetTip does, but with kinds 11, 12 and 10. Help texts share the fTips list with the
// tips, and the kind alone keeps them apart.
void CView::SetHelpText(const CMouseState& state) {
  if (CTip* tip = FindTip(IsAble() ? 11 : 12, 10)) {
    CTip::SetCurrentHelpText(tip);
  } else if (CView* parent = GetParent()) {
    CPointL p = state.Where();
    LocalToEnclosure(p);
    parent->SetHelpText(CMouseState(p, state.Modifiers(), state.Time()));
  } else {
    CTip::ClearCurrentHelpText();
  }
}

void CView::CalcTipRect(CTip&, CRectL& rect) { rect = fView; }

void CView::SetViewTip(CTip* tip) { CTip::SetCurrentTip(tip); }

void CView::ClearViewTip() { CTip::ClearCurrentTip(); }

// Presses and releases ---------------------------------------------------------------------------

void CView::ClickView(const CMouseClick& click) {
  if (fChildren.empty())
    return ClickContent(click);
  // k is the part of the view that nothing in front covers so far. It starts as the port's clip,
  // or as fView without a port, and loses the region of each visible child the loop passes.
  CPointL o;
  CRegion k;
  if (fPort != nullptr)
    fPort->GetOriginAndClip(o, k);
  else
    k = fView;
  for (CPane* child : std::vector<CPane*>(fChildren)) {
    if (!child->IsVisible())
      continue;
    CRegion c;
    child->GetPaneRegion(c);
    // The child's region is in its own coordinates and must be moved into this view's. With an
    // offset of (30, 40), a region from (0, 0) to (100, 50) becomes (30, 40) to (130, 90) and
    // holds a click at (35, 45); an origin of (0, 0) then becomes (-30, -40) for the child.
    CPointL off = child->LocalToEnclosureOffset();
    c.Offset(off.x, off.y);
    if (child->SupportsMouseEvents() && c.Contains(click.Where())) {
      RgnSect(c, k);
      c.Offset(-off.x, -off.y);
      if (fPort != nullptr)
        fPort->SetOriginAndClip(o - off, c);
      CPointL p = click.Where();
      child->EnclosureToLocal(p);
      child->ClickPane(CMouseClick(p, click.Modifiers(), click.Time(), click.Button(),
                                   kMsg_MouseDown.ID()));
      return;
    }
    // Also reached by a visible child that refuses mouse events: it gets no click, yet still hides
    // what lies behind it from drawing.
    RgnDiff(k, c);
  }
  // No child took the click, so the content handler may draw in the uncovered part alone. The port
  // is left set up this way on return.
  if (fPort != nullptr)
    fPort->SetClipRegion(k);
  ClickContent(click);
}

// The same walk as ClickView, but by the point of the release: the release goes to the view under
// the pointer now, which need not be the one that was pressed. The message ID is passed on
// unchanged.
void CView::MouseUpView(const CMouseClick& click) {
  if (fChildren.empty())
    return MouseUpContent(click);
  CPointL o;
  CRegion k;
  if (fPort != nullptr)
    fPort->GetOriginAndClip(o, k);
  else
    k = fView;
  for (CPane* child : std::vector<CPane*>(fChildren)) {
    if (!child->IsVisible())
      continue;
    CRegion c;
    child->GetPaneRegion(c);
    CPointL off = child->LocalToEnclosureOffset();
    c.Offset(off.x, off.y);
    if (child->SupportsMouseEvents() && c.Contains(click.Where())) {
      RgnSect(c, k);
      c.Offset(-off.x, -off.y);
      if (fPort != nullptr)
        fPort->SetOriginAndClip(o - off, c);
      CPointL p = click.Where();
      child->EnclosureToLocal(p);
      child->MouseUpPane(
          CMouseClick(p, click.Modifiers(), click.Time(), click.Button(), click.ID()));
      return;
    }
    RgnDiff(k, c);
  }
  if (fPort != nullptr)
    fPort->SetClipRegion(k);
  MouseUpContent(click);
}

CObjID CView::CountedButton(const CMouseClick& click) const {
  CObjID button = click.Button();
  if ((fFlags & kContextClick) && button == kID_PrimaryButton.ID() &&
      click.Modifiers().Contextual())
    button = kID_ContextButton.ID();
  return button;
}

// Both axes allow a distance of 2, and the time limit is inclusive. After a press at (10, 10), one
// at (12, 8) continues the sequence and one at (13, 10) starts anew.
bool CView::ContinuesSequence(const CMouseClick& click, CObjID button, double limit) const {
  const MultiClickRecord& r = gMultiClick;
  return std::abs(r.point.x - click.Where().x) <= 2 && std::abs(r.point.y - click.Where().y) <= 2 &&
         r.view == this && r.button == button && click.Time().Seconds() - r.time <= limit;
}

void CView::ClickContent(const CMouseClick& click) {
  // Focus first.
  if (NoFocusOnClick() || !CanBullseye()) {
    if (!DoesSupressSurrenders() && !CMessenger::ConfirmBullseyeSurrender(false))
      return;
  } else if (IsBullseye()) {
    // The view already has the focus within the program, but its window may not be the one with
    // the user focus, so that is moved as well.
    WindowRef os = OSWindowTarget();
    if (os != nullptr && os != plat::GetUserFocusWindow())
      plat::SetUserFocusWindow(os);
  } else {
    bool became;
    {
      // The inner scope ends before the click handler runs, so the handler draws with the origin
      // and clip that the routing set up for it.
      SavedOriginAndClip saved(fPort);
      became = BecomeBullseye(DoesSupressSurrenders());
    }
    if (!became)
      return;
  }
  // Then count.
  CObjID button = CountedButton(click);
  double interval = CSystemTime::DoubleClick().Seconds();
  if (!ContinuesSequence(click, button, interval)) {
    gMultiClick = {this, button, 1, click.Time().Seconds(), click.Where()};
    RunHandler(*this, button, click, EHandler::kPress);
    return;
  }
  // With kMultiOnMouseUp the releases are counted in MouseUpContent; a press that continues the
  // sequence leaves the record untouched.
  if (fFlags & kMultiOnMouseUp) {
    RunHandler(*this, button, click, EHandler::kPress);
    return;
  }
  // Time and point move on with each counted press, so each is measured from the one before. With
  // an interval of 0.5 s, presses at 0.0, 0.4 and 0.8 s count 1, 2 and 3.
  uint32_t count = ++gMultiClick.count;
  gMultiClick.time = click.Time().Seconds();
  gMultiClick.point = click.Where();
  if (count > 1 && RunMulti(*this, button, click, count))
    return;
  RunHandler(*this, button, click, EHandler::kPress);
}

void CView::MouseUpContent(const CMouseClick& click) {
  CObjID button = click.Button();
  // When releases are counted, the time runs from a press to a later release, so 0.2 s is added
  // for holding the button: an interval of 0.5 s gives 0.7 s.
  double limit = CSystemTime::DoubleClick().Seconds() + ((fFlags & kMultiOnMouseUp) ? 0.2 : 0.0);
  if (!ContinuesSequence(click, button, limit)) {
    VoidMultiClick();
    RunHandler(*this, button, click, EHandler::kRelease);
    return;
  }
  if (!(fFlags & kMultiOnMouseUp)) {
    RunHandler(*this, button, click, EHandler::kRelease);
    return;
  }
  // The first press set the count to 1, so the first release makes it 2 and is a plain release.
  // The second press adds nothing; the second release makes it 3 and reaches RunMulti as a click
  // count of 2.
  uint32_t count = ++gMultiClick.count;
  if (count <= 2) {
    RunHandler(*this, button, click, EHandler::kRelease);
    return;
  }
  gMultiClick.time = click.Time().Seconds();
  gMultiClick.point = click.Where();
  if (!RunMulti(*this, button, click, count - 1))
    RunHandler(*this, button, click, EHandler::kRelease);
}

void CView::ResetMultiClick() {
  // Without kMultiOnMouseUp the rest of the record stays, so a following press that is near and
  // soon enough counts as 2.
  if (fFlags & kMultiOnMouseUp)
    VoidMultiClick();
  else
    gMultiClick.count = 1;
}

void CView::SetFirstClick(const CMouseClick& click) {
  gMultiClick.view = this;
  gMultiClick.button = CountedButton(click);
  gMultiClick.count = 1;
  gMultiClick.time = click.Time().Seconds();
}

bool CView::WaitMinDrag(const CMouseClick& click, const CPointL& distance) {
  CMouseWait wait(*this);
  return wait.Wait(click, distance);
}

CView* CView::DragTarget(const CDrop*) { return nullptr; }

// Keyboard and wheel -------------------------------------------------------------------------------

bool CView::HandleKeyboard(const CKeyboardMessage& message) {
  if (IsVisible() && IsActive() && IsAble() && message.MatchesChar(9)) {
    const CKeyboardMod& mods = message.Modifiers();
    // Tab with Shift goes backwards; with Command, Option or Control it is left to CMessenger. A
    // plain Tab counts as handled even when there is no next stop.
    if (!NoTabNavigate() && !mods.Command() && !mods.Option() && !mods.Control()) {
      bool forward = !mods.Shift();
      if (CView* next = NextTabStop(nullptr, forward))
        next->PassFocusIn(forward);
      return true;
    }
  }
  return CMessenger::HandleKeyboard(message);
}

// Climbs the parents until one handles the movement, passing delta and axis on unchanged; false
// means that no view up to the root did.
bool CView::ScrollWheelMoved(int32_t delta, int32_t axis, const CKeyboardMod& mods) {
  if (HandleScrollWheelMoved(delta, axis, mods))
    return true;
  CView* parent = GetParent();
  return parent != nullptr && parent->ScrollWheelMoved(delta, axis, mods);
}

// Panes -----------------------------------------------------------------------------------------------

CView* CPane::FindViewByLocation(const CPointL& point) {
  CRegion v;
  GetViewRegion(v);
  // A point in the pane but outside its view region lies on the frame, which belongs to the pane
  // itself.
  return v.Contains(point) ? CView::FindViewByLocation(point) : this;
}

void CPane::MouseInPane(const CMouseState& state) {
  CRegion& v = HitRegion();
  GetViewRegion(v);
  if (v.Contains(state.Where())) {
    MouseInView(state);
  } else {
    // On the frame the pane becomes the mouse view, but MouseInContent is skipped, so no tip, help
    // text or move handler runs.
    SetMouseView(this, state);
    MouseInFrame(state);
  }
}

void CPane::MouseInFrame(const CMouseState&) { ArrowCursor().Set(); }

// Expects the clip already in the pane's coordinates, as ClickView leaves it, and splits it: a
// click in the view region gets the part inside, a click on the frame the part outside, so neither
// handler draws over the other's area.
void CPane::ClickPane(const CMouseClick& click) {
  CRegion c, v;
  if (fPort != nullptr)
    fPort->GetClipRegion(c);
  else
    c = fView;
  GetViewRegion(v);
  if (v.Contains(click.Where())) {
    RgnSect(v, c);
    if (fPort != nullptr)
      fPort->SetClipRegion(v);
    ClickView(click);
    return;
  }
  RgnDiff(c, v);
  if (fPort != nullptr)
    fPort->SetClipRegion(c);
  // A press on the frame takes the focus too, without asking NoFocusOnClick as ClickContent does.
  // If the focus is refused, ClickFrame is not called.
  if (CanBullseye() && !IsBullseye()) {
    bool became;
    {
      SavedOriginAndClip saved(fPort);
      became = BecomeBullseye(false);
    }
    if (!became)
      return;
  }
  VoidMultiClick();
  ClickFrame(click);
}

void CPane::MouseUpPane(const CMouseClick& click) {
  CRegion c, v;
  if (fPort != nullptr)
    fPort->GetClipRegion(c);
  else
    c = fView;
  GetViewRegion(v);
  if (v.Contains(click.Where())) {
    RgnSect(v, c);
    if (fPort != nullptr)
      fPort->SetClipRegion(v);
    MouseUpView(click);
    return;
  }
  // The same split of the clip as in ClickPane; a release changes no focus.
  RgnDiff(c, v);
  if (fPort != nullptr)
    fPort->SetClipRegion(c);
  MouseUpFrame(click);
}

} // namespace Tarvo
