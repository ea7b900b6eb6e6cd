// A dock's tabs, selection, size and collapsing.
#include "framework/docking/CTabDock.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "framework/docking/CTabEnclosure.h"
#include "framework/docking/CTabHub.h"
#include "framework/docking/CTabPane.h"
#include "framework/docking/CTabStack.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/FrameworkIDs.h"

namespace Tarvo {

namespace {

// The largest coordinate a rectangle or point can hold; also used as the maximum size of a dock
// that has no upper limit.
constexpr int64_t kTabDockUnbounded = std::numeric_limits<int32_t>::max();

// Sums are made in 64 bits and cut down here, so a panel whose maximum is already 2147483647 stays
// at that value when 25 pixels of chrome are added, instead of wrapping to a negative one. Only
// the upper end is limited.
int32_t TabDockSaturated(int64_t v) {
  return static_cast<int32_t>(std::min<int64_t>(v, kTabDockUnbounded));
}

CObjID TabDockID(unsigned long dock) { return CObjID(kID_TabDock.ID().Value() + dock); }

// False without a stack or an enclosure, so callers need not check either.
bool TabDockSnaps(const CTabStack* stack) {
  return stack != nullptr && stack->Enclosure() != nullptr && stack->Enclosure()->DoesSnap();
}

} // namespace

CTabDock::CTabDock(CTabStack& stack, const CRectL& frame, CFlags<unsigned long> options,
                   unsigned long dockNumber)
    : CPane(stack, static_cast<int32_t>(std::min<unsigned long>(dockNumber, 0x7FFFFFFF)), frame,
            static_cast<uint32_t>(options) | kView_InvalidOnActivate | kView_DrawBuffer,
            kBind_Top | kBind_XSizeable, frame.Width(), frame.Height(), TabDockID(dockNumber)),
      fHub(stack.Hub()), fStack(&stack), fDockNumber(dockNumber) {}

// An explicit teardown sets fTorn, and the destructor then does not run it a second time.
CTabDock::~CTabDock() {
  if (!fTorn)
    CTabDock::DestructPane();
}

// The tab pointers are cleared first, since the loop deletes the panes they name. Each pane is out
// of the list and has no dock before it is deleted, and the stack forgets this dock before the
// base class is torn down.
void CTabDock::DestructPane() {
  fTorn = true;
  fSelected = fPressed = fLastClicked = fDragOver = nullptr;
  while (fTabs.Count() > 0) {
    CTabPane* pane = fTabs.Extract(fTabs.Count() - 1);
    pane->SetDock(nullptr);
    delete pane;
  }
  if (fStack != nullptr)
    fStack->ForgetDock(this);
  fStack = nullptr;
  CPane::DestructPane();
}

// Drops every pointer to the pane but neither selects a neighbour, renumbers the tabs nor resizes
// the dock; RemoveTab is the full removal.
void CTabDock::ForgetTab(CTabPane* pane) {
  fTabs.RemoveItem(pane);
  if (fSelected == pane)
    fSelected = nullptr;
  if (fPressed == pane)
    fPressed = nullptr;
  if (fLastClicked == pane)
    fLastClicked = nullptr;
  if (fDragOver == pane)
    fDragOver = nullptr;
}

void CTabDock::ResetClicks() {
  fLastClicked = nullptr;
  ResetMultiClick();
}

void CTabDock::SetDockIndex(unsigned long i) {
  fDockNumber = i;
  for (CTabPane* pane : fTabs)
    if (CTabPanel* panel = pane->Panel())
      panel->SetDock(i);
}

bool CTabDock::IsOnlyDock() const {
  return fDockNumber == 0 && fStack != nullptr && fStack->DockCount() == 1;
}

// A collapsed dock is never the only expanded one; an expanded dock without a stack is.
bool CTabDock::IsOnlyExpandedDock() const {
  if (fCollapsed)
    return false;
  if (IsOnlyDock() || fStack == nullptr)
    return true;
  for (unsigned long i = 0; i < fStack->DockCount(); ++i) {
    const CTabDock* other = fStack->GetDock(i);
    if (other != this && !other->IsCollapsed())
      return false;
  }
  return true;
}

// Something above the bar must be able to change size. Something below must too, unless the
// enclosure snaps to its stack.
bool CTabDock::CanDragBar() const {
  if (fStack == nullptr || !fStack->SizeableAboveBar(fDockNumber))
    return false;
  if (TabDockSnaps(fStack))
    return true;
  return fStack->SizeableBelowBar(fDockNumber);
}

// Geometry -----------------------------------------------------------------------------------

void CTabDock::DockExtra(CRectL& extra) const { extra = CRectL(0, kDock_Header, 0, kDock_Bar); }

// For bounds (0, 0, 200, 125) and a 200 by 100 panel this gives (0, 18, 200, 118), leaving the 7
// pixels of the bar below.
CRectL CTabDock::PanelBounds(long width, long height) const {
  const CRectL b = Bounds();
  const int64_t top = int64_t(b.top) + kDock_Header;
  return CRectL(b.left, static_cast<int32_t>(top), TabDockSaturated(int64_t(b.left) + width),
                TabDockSaturated(top + height));
}

// Derived from the dock's own frame, not from the panel: 125 pixels tall gives 100, and a
// collapsed dock gives 0.
void CTabDock::GetPanelSize(long& width, long& height) const {
  const CRectL frame = EnclosureView();
  width = frame.Width();
  height = frame.Height() - kDock_Chrome;
}

void CTabDock::SetPanelSize(long width, long height) {
  SetViewSize(TabDockSaturated(width), TabDockSaturated(int64_t(height) + kDock_Chrome));
}

void CTabDock::GetInterior(CRectL& rect, uint32_t) const {
  const CRectL b = Bounds();
  rect = CRectL(b.left, b.top + kDock_Header, b.right, b.bottom - kDock_Bar);
}

// The selected panel's limits plus the chrome: a height of 100 within 40 to 300 is reported as 125
// within 65 to 325. Collapsed, all three heights are 25, while the widths still come from the
// panel.
bool CTabDock::GetSizeInfo(CPointL& size, CPointL& minimum, CPointL& maximum) const {
  const CTabPanel* panel = fSelected != nullptr ? fSelected->Panel() : nullptr;
  if (panel != nullptr) {
    const int64_t h = fCollapsed ? 0 : panel->Height();
    const int64_t hMin = fCollapsed ? 0 : panel->MinimumSize().y;
    const int64_t hMax = fCollapsed ? 0 : panel->MaximumSize().y;
    size = CPointL(TabDockSaturated(panel->Width()), TabDockSaturated(h + kDock_Chrome));
    minimum = CPointL(panel->MinimumSize().x, TabDockSaturated(hMin + kDock_Chrome));
    maximum = CPointL(panel->MaximumSize().x, TabDockSaturated(hMax + kDock_Chrome));
    return true;
  }
  size = minimum = CPointL(0, kDock_Chrome);
  // A lone dock without tabs may take any size. Other docks without a selected panel are held at
  // 25 pixels tall and return false.
  if (fSelected == nullptr && IsOnlyDock() && TabCount() == 0) {
    maximum = CPointL(static_cast<int32_t>(kTabDockUnbounded), static_cast<int32_t>(kTabDockUnbounded));
    return true;
  }
  maximum = CPointL(static_cast<int32_t>(kTabDockUnbounded), kDock_Chrome);
  return false;
}

// Tabs ---------------------------------------------------------------------------------------

void CTabDock::RenumberTabs(unsigned long from) {
  for (unsigned long j = from; j < fTabs.Count(); ++j)
    fTabs[j]->SetTabIndex(j);
}

CTabPane* CTabDock::InsertTab(unsigned long i, CTabPanel& panel) {
  i = std::min(i, TabCount());
  CTabPane* pane = panel.Undocked();
  // An undocked pane is re-parented and its panel's link to it cleared, so the panel no longer
  // counts it as undocked.
  if (pane != nullptr) {
    pane->SetDock(this);
    pane->SetTabIndex(i);
    AppendChild(pane);
    pane->SetCanTarget(true);
    panel.SetUndocked(nullptr);
  } else {
    pane = panel.MakePane(*this);
    pane->SetTabIndex(i);
  }
  fTabs.InsertOrDelete(i, pane);
  // The new pane already has index i; only the tabs pushed along need new ones.
  RenumberTabs(i + 1);
  // In a dock not yet initialized the pane is left as it is.
  if (IsInitialized() && !pane->IsInitialized())
    pane->InitializeHierarchy();
  InvalidateTabGraphics();
  if (IsVisible())
    InvalidateAll();
  return pane;
}

bool CTabDock::RemoveTab(unsigned long i, bool keep) {
  if (i >= TabCount())
    return false;
  CTabPane* pane = fTabs[i];
  const bool wasSelected = pane == fSelected;
  // The selection moves while the pane is still listed, so SetSelectedTab also hides it and marks
  // its panel unselected. The next tab is preferred: removing B from A, B, C selects C, removing C
  // selects B, and removing the last one left selects none.
  if (wasSelected)
    SetSelectedTab(i + 1 < TabCount() ? fTabs[i + 1] : (i > 0 ? fTabs[i - 1] : nullptr));
  fTabs.Extract(i);
  if (fPressed == pane)
    fPressed = nullptr;
  if (fDragOver == pane)
    fDragOver = nullptr;
  CTabPanel* panel = pane->Panel();
  // A pane without a panel is deleted even with keep, as no panel could hold it.
  if (keep && panel != nullptr) {
    RemoveChild(pane);
    pane->SetDock(nullptr);
    panel->SetUndocked(pane);
  } else {
    pane->SetDock(nullptr);
    delete pane;
  }
  RenumberTabs(i);
  InvalidateTabGraphics();
  if (IsVisible())
    InvalidateAll();
  ResetClicks();
  return wasSelected;
}

void CTabDock::SetSelectedTab(CTabPane* p) {
  if (p == fSelected)
    return;
  CTabPane* oldPane = fSelected;
  CTabPanel* oldPanel = oldPane != nullptr ? oldPane->Panel() : nullptr;
  fSelected = p;
  // Every pane is hidden and pinned to the top left, so the resizing below cannot stretch it.
  for (CTabPane* t : fTabs) {
    if (CTabPanel* panel = t->Panel())
      panel->SetSelected(t == p);
    t->Hide();
    t->SetBinding(kBind_FixedTopLeft);
  }
  if (p != nullptr) {
    CTabPanel* panel = p->Panel();
    long w, h;
    if (panel == nullptr) {
      const CRectL frame = p->EnclosureView();
      w = frame.Width();
      // The outgoing panel's size carries over within the new panel's limits, so the dock keeps
      // its size where it can: from 300 pixels tall to a panel with a maximum of 200 gives 200.
      // When the enclosure snaps, the new panel keeps its own size instead.
      h = frame.Height();
    } else if (oldPanel != nullptr && !TabDockSnaps(fStack)) {
      oldPane->RecordPanelSize();
      w = CTabPanel::ClampWidth(oldPanel->Width(), panel->MinimumSize().x, panel->MaximumSize().x);
      h = CTabPanel::ClampWidth(oldPanel->Height(), panel->MinimumSize().y, panel->MaximumSize().y);
      panel->SetSize(CPointL(static_cast<int32_t>(w), static_cast<int32_t>(h)));
    } else {
      w = panel->Width();
      h = panel->Height();
    }
    // The pane gets its full height even in a collapsed dock; Expand reads it back from there.
    p->SetEnclosureView(PanelBounds(w, h));
    if (fCollapsed) {
      SetPanelSize(w, 0);
      p->SetBinding(kBind_Top | kBind_XSizeable);
    } else {
      SetPanelSize(w, h);
      p->SetBinding(kBind_Sizeable);
      p->Show();
    }
  } else {
    SetPanelSize(206, 0);
  }
  if (IsVisible())
    InvalidateAll();
}

// Collapsing ---------------------------------------------------------------------------------

void CTabDock::SetCollapsed(bool collapsed) {
  if (collapsed)
    Collapse();
  else
    Expand();
}

// The pane is bound to the top before the dock shrinks, so it keeps its height while hidden. The
// flag is set before the stack arranges its docks, and the enclosure snaps to the result.
void CTabDock::Collapse() {
  if (fCollapsed)
    return;
  if (fSelected != nullptr) {
    fSelected->RecordPanelSize();
    fSelected->SetBinding(kBind_Top | kBind_XSizeable);
    fSelected->Hide();
  }
  SetPanelSize(EnclosureView().Width(), 0);
  fCollapsed = true;
  if (IsVisible())
    InvalidateAll();
  if (fStack != nullptr) {
    fStack->ArrangeDocks();
    if (CTabEnclosure* enclosure = fStack->Enclosure())
      enclosure->SnapToStack();
  }
  ResetClicks();
}

void CTabDock::Expand() {
  if (!fCollapsed)
    return;
  // Clears the flag even when a call below throws.
  struct Expanding {
    bool& flag;
    ~Expanding() { flag = false; }
  } expanding{fExpanding};
  fExpanding = true;
  fCollapsed = false;
  if (fSelected != nullptr) {
    // A hidden pane 100 pixels tall brings the dock back to 125. The pane becomes sizeable only
    // afterwards, or this growth would stretch it.
    SetPanelSize(EnclosureView().Width(), fSelected->EnclosureView().Height());
    fSelected->SetBinding(kBind_Sizeable);
    fSelected->Show();
  } else {
    SetPanelSize(EnclosureView().Width(), 0);
  }
  if (IsVisible())
    InvalidateAll();
  if (fStack != nullptr) {
    fStack->ArrangeDocks();
    if (CTabEnclosure* enclosure = fStack->Enclosure())
      enclosure->SnapToStack();
  }
  fExpanding = false;
  ResetClicks();
}

// Commands -----------------------------------------------------------------------------------

bool CTabDock::HandleCommand(const CCommandMessage& msg) {
  // The stack's bindings are set for this dock's bar when sizing begins and return to the defaults
  // when it ends. Without a stack both messages go to the base class.
  if (fStack != nullptr && msg.ID() == kMsg_SizeBoxBegin.ID()) {
    fStack->SetSizeBindings(fDockNumber);
    return true;
  }
  if (fStack != nullptr && msg.ID() == kMsg_SizeBoxEnd.ID()) {
    fStack->SetDefaultBindings();
    return true;
  }
  return CPane::HandleCommand(msg);
}

} // namespace Tarvo
