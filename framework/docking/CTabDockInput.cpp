// A dock's mouse handling: tab clicks, double clicks, the flyout menu, the
// drag bar, and tab drags over the dock.
#include <memory>

#include "framework/docking/CDrop.h"
#include "framework/docking/CTabDock.h"
#include "framework/docking/CTabDrag.h"
#include "framework/docking/CTabEnclosure.h"
#include "framework/docking/CTabHub.h"
#include "framework/docking/CTabPane.h"
#include "framework/docking/CTabStack.h"
#include "framework/menus/CMenu.h"
#include "framework/runtime/CMessenger.h"
#include "framework/views/CCursor.h"

namespace Tarvo {

namespace {

/// Left and top edges included, right and bottom excluded.
bool TabDockInBox(const CRectL& box, const CPointL& p) {
  return p.x >= box.left && p.x < box.right && p.y >= box.top && p.y < box.bottom;
}

// A dock without a stack, or a stack without an enclosure, counts as not snapping.
bool TabDockInputSnaps(const CTabStack* stack) {
  return stack != nullptr && stack->Enclosure() != nullptr && stack->Enclosure()->DoesSnap();
}

// Rounds to nearest with halves away from zero: 2.5 gives 3 and -2.5 gives -3. The cast cuts
// toward zero, hence the two signs.
long TabDockRound(double x) { return static_cast<long>(x < 0 ? x - 0.5 : x + 0.5); }

} // namespace

// Clicks -------------------------------------------------------------------------------------

void CTabDock::Click(const CMouseClick& click) { ClickDock(click, 1); }

bool CTabDock::MultiClick(const CMouseClick& click, uint32_t count) {
  ClickDock(click, count);
  return true;
}

void CTabDock::ClickDock(const CMouseClick& click, unsigned long count) {
  // A disabled or inactive dock ignores the click and ends the click count.
  if (!IsAble() || !IsActive()) {
    ResetClicks();
    return;
  }
  const CRectL b = Bounds();
  const CPointL p = click.Where();
  // The header is tested before the bar, so it wins where the two overlap in a very short dock.
  if (p.x >= b.left && p.x <= b.right - 1 && p.y >= b.top && p.y <= b.top + kDock_Header - 1)
    ClickTabHeader(click, count);
  else if (p.x >= b.left && p.x <= b.right - 1 && p.y >= b.bottom - kDock_Bar && p.y <= b.bottom - 1)
    ClickDragBar(click, count);
  else
    ResetClicks();
}

// Looks for the click in the flyout box, then in the tabs from top to bottom as painted, and only
// then decides between a plain and a repeated click.
void CTabDock::ClickTabHeader(const CMouseClick& click, unsigned long count) {
  const unsigned long n = TabCount();
  if (n == 0) {
    ResetClicks();
    return;
  }
  // The hit tests read stored tab regions, which may be out of date after a resize.
  UpdateTabGraphics();
  const CPointL p = click.Where();
  if (fSelected != nullptr) {
    CRectL box;
    GetPopupBox(box);
    CTabPanel* panel = fSelected->Panel();
    CMenu* menu = panel != nullptr ? panel->GetFlyoutMenu() : nullptr;
    // Without a flyout menu the box has no special role and the click goes on to the tabs.
    if (menu != nullptr && TabDockInBox(box, p)) {
      HandlePopupClick(click, *menu);
      ResetClicks();
      return;
    }
  }
  CTabPane* hit = nullptr;
  // Tab regions overlap, so the first hit must be the one seen on top: the selected tab, then its
  // neighbours outward on each side.
  if (fSelected != nullptr) {
    unsigned long s = 0;
    while (s < n && fTabs[s] != fSelected)
      ++s;
    if (fSelected->TabRegion().Contains(p))
      hit = fSelected;
    for (unsigned long i = s; hit == nullptr && i-- > 0;)
      if (fTabs[i]->TabRegion().Contains(p))
        hit = fTabs[i];
    for (unsigned long i = s + 1; hit == nullptr && i < n; ++i)
      if (fTabs[i]->TabRegion().Contains(p))
        hit = fTabs[i];
  } else {
    // Left to right, matching DrawTabHeader, which leaves the leftmost tab on top.
    for (unsigned long i = 0; hit == nullptr && i < n; ++i)
      if (fTabs[i]->TabRegion().Contains(p))
        hit = fTabs[i];
  }
  if (hit == nullptr) {
    ResetClicks();
    return;
  }
  // Two clicks on different tabs are not a double click, hence the check against the last tab.
  // Outside a snapping enclosure, the only expanded dock is not toggled, and the click is treated
  // as a plain one.
  if (count > 1 && hit == fLastClicked && (TabDockInputSnaps(fStack) || !IsOnlyExpandedDock())) {
    SetFirstClick(click);
    ToggleCollapsed();
    return;
  }
  fLastClicked = hit;
  SetFirstClick(click);
  HandleTabClick(click, *hit);
}

// Treats each press as a possible drag and selects the tab if no drag came of it.
void CTabDock::HandleTabClick(const CMouseClick& click, CTabPane& pane) {
  const CRectL b = Bounds();
  // Where the dock was grabbed, measured from its top left corner; CTabDrag::NullDrop subtracts it
  // to place a torn-off tab.
  const CPointL offset(click.Where().x - b.left, click.Where().y - b.top);
  CTabDrag drag(pane, offset);
  // Set and drawn before the drag starts, so the tab looks pressed while the mouse is followed.
  fPressed = &pane;
  RedrawView(CRegion(pane.TabRect()), true);
  CMouseClick global = click;
  // Where() is in the dock's coordinates, while the drag gets global ones; a copy is shifted and
  // the click itself stays unchanged.
  global.SetWhere(click.Where() + LocalToGlobalOffset());
  bool started = false;
  {
    // Clears the pressed tab however the drag ends, but only if it is still this one.
    struct Release {
      CTabDock* dock;
      CTabPane* pane;
      ~Release() {
        if (dock->fPressed == pane)
          dock->fPressed = nullptr;
      }
    } release{this, &pane};
    started = drag.Drag(global, CPointL(4, 4));
  }
  // A pane that has left this dock during the drag is no longer this dock's to redraw or select.
  if (pane.Dock() != this)
    return;
  InvalidateView(CRegion(pane.TabRect()));
  if (!started) {
    pane.Select();
    if (fStack != nullptr && fStack->Enclosure() != nullptr)
      fStack->Enclosure()->UpdateStack();
  }
}

void CTabDock::ClickDragBar(const CMouseClick& click, unsigned long) {
  if (CanDragBar()) {
    // Holding Option gives bounded tracking even in a snapping enclosure; without snapping it is
    // always bounded.
    const bool bounded = !TabDockInputSnaps(fStack) || click.Modifiers().Option();
    CTabBarTracker tracker(*this, bounded);
    CMouseClick global = click;
    global.SetWhere(click.Where() + LocalToGlobalOffset());
    tracker.Track(global);
  }
  ResetClicks();
}

void CTabDock::SetCursor(const CMouseState& state) {
  const CRectL b = Bounds();
  const CPointL p = state.Where();
  // Same rectangle and same CanDragBar test as the click handling, so the resize cursor appears
  // only where a press would start tracking.
  if (p.x >= b.left && p.x <= b.right - 1 && p.y >= b.bottom - kDock_Bar && p.y <= b.bottom - 1 &&
      CanDragBar()) {
    (state.Modifiers().Option() ? OpenTtoBCursor() : BarTtoBCursor()).Set();
    return;
  }
  ArrowCursor().Set();
}

// Flyout menu --------------------------------------------------------------------------------

void CTabDock::HandlePopupRollover(const CMouseState& state) {
  CTabPanel* panel = fSelected != nullptr ? fSelected->Panel() : nullptr;
  CRectL box;
  GetPopupBox(box);
  const bool hot =
      panel != nullptr && panel->GetFlyoutMenu() != nullptr && TabDockInBox(box, state.Where());
  // Starts from the current state so that the pressed bit passes through unchanged.
  CFlags<unsigned long> s = fPopupState;
  s.Set(kPopup_Hot, hot);
  SetPopupState(s, true);
}

void CTabDock::MouseEnter(const CMouseState& state) { HandlePopupRollover(state); }
void CTabDock::MouseMove(const CMouseState& state) { HandlePopupRollover(state); }
void CTabDock::MouseMoveContextual(const CMouseState& state) { HandlePopupRollover(state); }

void CTabDock::MouseLeave() {
  CFlags<unsigned long> s = fPopupState;
  s.Clear(kPopup_Hot);
  SetPopupState(s, true);
}

void CTabDock::HandlePopupClick(const CMouseClick& click, CMenu& menu) {
  // Drops a click that the menu dates before its own closing, so that the click that dismissed the
  // menu does not open it again.
  if (menu.BeforeClosed(click.Time().Seconds()))
    return;
  CMessenger* receiver = fSelected != nullptr ? static_cast<CMessenger*>(fSelected)
                                              : static_cast<CMessenger*>(this);
  // If the receiver is in the current target chain, the bullseye takes its place when there is
  // one.
  if (receiver->IsTarget())
    if (CMessenger* bullseye = CMessenger::Bullseye())
      receiver = bullseye;
  CRectL box;
  GetPopupBox(box);
  // The menu opens directly below the flyout box, one pixel in from its left edge.
  CPointL at(box.left + 1, box.bottom);
  LocalToGlobal(at);
  const bool wasPressed = fPopupState.Has(kPopup_Pressed);
  CFlags<unsigned long> open = fPopupState;
  open.Clear(kPopup_Hot);
  open.Set(kPopup_Pressed);
  SetPopupState(open, true);
  // Puts the pressed bit back and clears hot once the popup returns or throws. The redraw may
  // throw too, and an exception leaving a destructor during unwinding would end the program, so it
  // is caught here.
  struct Restore {
    CTabDock* dock;
    bool pressed;
    ~Restore() {
      CFlags<unsigned long> s = dock->fPopupState;
      s.Clear(kPopup_Hot);
      s.Set(kPopup_Pressed, pressed);
      try {
        dock->SetPopupState(s, true);
      } catch (...) {
      }
    }
  } restore{this, wasPressed};
  menu.Popup(receiver, at, 0, 0, TabDockRound);
}

// Tab drags over the dock --------------------------------------------------------------------

CTabDrag* CTabDock::OwnTabDrag(const CDrop* drop) const {
  if (drop == nullptr)
    return nullptr;
  auto* drag = dynamic_cast<CTabDrag*>(drop->GetDrag());
  // Accepts only tabs of this dock's own hub. The null test matters because a pane without a hub
  // would otherwise match a dock without one.
  if (drag == nullptr || drag->Pane() == nullptr || drag->Pane()->Hub() != fHub || fHub == nullptr)
    return nullptr;
  return drag;
}

CView* CTabDock::DragTarget(const CDrop* drop) {
  // Other kinds of drag are left to the base class.
  if (OwnTabDrag(drop) != nullptr)
    return this;
  return CPane::DragTarget(drop);
}

void CTabDock::DragEnter(const CDrop* drop) {
  if (CTabDrag* drag = OwnTabDrag(drop)) {
    fDragOver = drag->Pane();
    // Starting from None makes the first DragMove see a change and draw the highlight.
    fDropKind = kTabDrag_None;
  }
}

ETabDrag CTabDock::DropKindAt(const CPointL& local) const {
  const CRectL b = Bounds();
  // A dock without a stack is treated as the only one.
  const unsigned long docks = fStack != nullptr ? fStack->DockCount() : 1;
  // An only dock with no tabs has nothing to be placed above or below, so all of it means Into.
  if (fDockNumber == 0 && docks == 1 && TabCount() == 0)
    return kTabDrag_Into;
  // Only the first dock offers Above; between two docks, the Below zone of the upper one serves
  // instead.
  if (fDockNumber == 0 && local.y < b.top + kDock_Bar)
    return kTabDrag_Above;
  const bool last = fDockNumber + 1 >= docks;
  // The last dock has a Below zone twice as high. With a bottom of 300 and a bar of 7, it would
  // start at 286 there and at 293 in other docks.
  if (local.y < b.bottom - (last ? 2 * kDock_Bar : kDock_Bar))
    return kTabDrag_Into;
  return kTabDrag_Below;
}

void CTabDock::DragMove(const CDrop* drop) {
  if (OwnTabDrag(drop) == nullptr)
    return;
  CPointL local = drop->MouseState().Where();
  GlobalToLocal(local);
  const ETabDrag kind = DropKindAt(local);
  // Redraws only when the pointer changes zone, not on every move.
  if (kind == fDropKind)
    return;
  fDropKind = kind;
  RedrawView(true);
}

void CTabDock::DragLeave(const CDrop* drop) {
  if (OwnTabDrag(drop) == nullptr)
    return;
  fDragOver = nullptr;
  fDropKind = kTabDrag_None;
  RedrawView(true);
}

void CTabDock::DragDrop(const CDrop* drop) {
  CTabDrag* drag = OwnTabDrag(drop);
  if (drag == nullptr)
    return;
  // Saved first, because the reset below clears it; the reset and redraw remove the highlight
  // before anything moves.
  const ETabDrag kind = fDropKind;
  fDragOver = nullptr;
  fDropKind = kTabDrag_None;
  RedrawView(true);
  CTabPane* pane = drag->Pane();
  if (pane == nullptr || kind == kTabDrag_None)
    return;
  // Dropping a tab into its own dock moves nothing and just selects it.
  if (kind == kTabDrag_Into && pane->Dock() == this) {
    pane->Select();
    if (fStack != nullptr && fStack->Enclosure() != nullptr)
      fStack->Enclosure()->UpdateStack();
    return;
  }
  // The move is posted, not done here: HandleTabClick is still inside the drag and goes on to use
  // the pane and dock afterwards.
  CTabEvent::Post(*pane, *this, kind);
}

} // namespace Tarvo
