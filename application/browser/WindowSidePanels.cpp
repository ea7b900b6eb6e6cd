//===- application/browser/WindowSidePanels.cpp - The side panels --------===//
//
// The side panels of a browser window: showing and hiding a panel by name
// (a hidden panel comes back at the dock and tab it left), opening and
// closing a side, the Tabs button's toggle, the sides giving way as the
// window narrows so the centre keeps at least 150 pixels, and the content
// panel fitted to a row of thumbnails.
//
//===----------------------------------------------------------------------===//
#include "application/browser/WindowSidePanels.h"

#include "application/browser/BrowserWindow.h"
#include "application/browser/WindowHangers.h"

#include <algorithm>

#include "application/browser/FilterListLink.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/content/BrowserCellRenderer.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/BrowserPane.h"
#include "application/shell/PPreferences.h"
#include "framework/docking/CSizeBar.h"
#include "framework/docking/CTabDock.h"
#include "framework/docking/CTabEnclosure.h"
#include "framework/docking/CTabPane.h"
#include "framework/docking/CTabStack.h"
#include "application/browser/WindowSelectionRelay.h"

namespace KelvraUI {

using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// GiveWayToCentre measures the centre's shortfall against this width.
constexpr int32_t kMinCentreWidth = 150;
// A new window width of 249 or less closes each open side outright; from 250 on, the sides share
// the shortfall.
constexpr int32_t kNarrowestWindow = 249;
// A side that giving way would leave 99 pixels or less is closed instead, so 100 is the narrowest
// that stays open.
constexpr int32_t kNarrowestSide = 99;

// A missing size bar counts as closed, so callers may use the pointer once this is true.
bool IsOpenSide(const Tarvo::CVerticalSizeBar* sizer) {
  return sizer != nullptr && sizer->IsShown() && !sizer->IsSnapClosed();
}

} // namespace

// Numbers above 2 fall through to the right column. Callers with a hidden panel therefore pass its
// last docked enclosure, not its present one.
Tarvo::CTabStack* WindowSidePanels::StackOfColumn(unsigned long enclosure) const {
  PBrowserTabs* tabs = enclosure == 0   ? fWindow.GetLeftTabs()
                       : enclosure == 1 ? fWindow.GetCenterTabs()
                                        : fWindow.GetRightTabs();
  return tabs != nullptr ? tabs->GetStack() : nullptr;
}

void WindowSidePanels::ShowPanel(const CString& name, bool show) {
  PBrowserTabHub* hub = fWindow.GetTabHub();
  PBrowserTabPanel* panel = hub != nullptr ? hub->FindPanel(name) : nullptr;
  if (panel == nullptr)
    return;
  if (!show) {
    SetPanelShown(panel, false);
    return;
  }
  // Read before the panel is shown: only a filter list that goes from hidden to visible needs the
  // cells made again.
  const bool filterWasVisible = fWindow.IsFilterListVisible();
  SetPanelShown(panel, true);
  // The filter counts are filled as the cells are made.
  if (!filterWasVisible && fWindow.IsFilterListVisible())
    fWindow.GetNodeAdapter()->RebuildCells(false);
}

bool WindowSidePanels::IsPanelShown(const CString& name) const {
  PBrowserTabHub* hub = fWindow.GetTabHub();
  PBrowserTabPanel* panel = hub != nullptr ? hub->FindPanel(name) : nullptr;
  if (panel == nullptr)
    return false;
  // A panel on an open side counts as shown even behind another tab; the centre has no closed
  // state. A panel in none of the three columns is hidden.
  switch (panel->Enclosure()) {
  case 0: return fWindow.IsLeftSideOpen();
  case 1: return true;
  case 2: return fWindow.IsRightSideOpen();
  default: return false;
  }
}

Tarvo::CTabPane* WindowSidePanels::GetPublishPane(bool create) {
  PBrowserTabHub* hub = fWindow.GetTabHub();
  PBrowserTabPanel* panel = hub != nullptr ? hub->FindPanel(CString("publishTab")) : nullptr;
  if (panel == nullptr)
    return nullptr;
  // An existing pane is returned wherever the panel is; without create, a missing one stays null
  // and nothing is touched.
  if (panel->Pane() != nullptr || !create)
    return panel->Pane();
  const unsigned long location =
      panel->Enclosure() > 2 ? panel->GetLastDockedEnclosure() : panel->Enclosure();
  Tarvo::CTabStack* stack = StackOfColumn(location);
  if (stack == nullptr)
    return nullptr;
  // Remembered so that a dock added just for the building can go again below.
  const bool madeDock = stack->DockCount() == 0;
  if (madeDock)
    stack->AppendDock();
  // The remembered dock is used while it still exists, else the last one: with two docks, 0 stays
  // 0 and 5 becomes 1.
  unsigned long index = stack->DockCount() - 1;
  if (panel->Dock() <= index)
    index = panel->Dock();
  Tarvo::CTabDock* dock = stack->GetDock(index);
  // Inserting the panel as a tab is what gets its pane built; there must be a dock to receive it,
  // even for a panel that is to stay hidden.
  Tarvo::CTabPane* pane = dock->InsertTab(std::min(dock->TabCount(), panel->Tab()), *panel);
  if (pane != nullptr) {
    // Built; the panel goes back to where it was, hidden.
    const unsigned long tab = pane->TabIndex();
    dock->RemoveTab(tab, true);
    panel->SetLocation(kNoEnclosure, index, tab);
  }
  // An empty dock goes if it was made here or if others remain. A sole empty dock that was there
  // before is left in place.
  if (dock->TabCount() == 0 && (madeDock || stack->DockCount() > 1))
    stack->RemoveDock(index);
  stack->ArrangeDocks();
  return panel->Pane();
}

// Three cases: a panel outside the side columns is inserted into its dock, a panel already in one
// has that side toggled, and hiding takes the tab out but keeps its place on record. A hidden
// panel has no column of its own, so the last docked one picks the stack and the size bar.
void WindowSidePanels::SetPanelShown(PBrowserTabPanel* panel, bool show) {
  if (panel == nullptr)
    return;
  const unsigned long location =
      panel->Enclosure() > 2 ? panel->GetLastDockedEnclosure() : panel->Enclosure();
  Tarvo::CTabStack* stack = StackOfColumn(location);
  // The centre has no size bar; the null makes the toggles below do nothing for it.
  Tarvo::CVerticalSizeBar* sizer = location == 2   ? fWindow.GetRightSizer()
                                   : location == 1 ? nullptr
                                                   : fWindow.GetLeftSizer();
  if (stack == nullptr)
    return;
  // Centre panels come here too: one already in its dock is only selected, not inserted again.
  if (show && panel->Enclosure() != 0 && panel->Enclosure() != 2) {
    if (stack->DockCount() == 0)
      stack->AppendDock();
    unsigned long index = stack->DockCount() - 1;
    if (panel->Dock() <= index)
      index = panel->Dock();
    Tarvo::CTabDock* dock = stack->GetDock(index);
    // The remembered tab is capped at the tab count: in a dock of two tabs, tab 4 becomes 2 and
    // the panel is appended.
    const unsigned long tab = std::min(dock->TabCount(), panel->Tab());
    Tarvo::CTabPane* pane = panel->Pane();
    if (pane == nullptr || pane->Dock() != dock)
      pane = dock->InsertTab(tab, *panel);
    if (pane != nullptr)
      dock->SetSelectedTab(pane);
    // The pane's own index is recorded, as the tab may have landed elsewhere than the remembered
    // place.
    panel->SetLocation(location, index, pane != nullptr ? pane->TabIndex() : tab);
    panel->SetSelected(true);
  } else if (show) {
    // The toggle does not look at the side's state.
    ToggleSide(sizer);
    if (PBrowserTabHub* hub = fWindow.GetTabHub())
      hub->SetSelectedTab(panel->Enclosure(), panel->Dock(), panel->Tab());
    // The hub's flags, and the dock's front tab with them.
    if (Tarvo::CTabPane* pane = panel->Pane(); pane != nullptr && pane->Dock() != nullptr)
      pane->Dock()->SetSelectedTab(pane);
    // Leaving here skips the closed-side check at the end, which would open again a side that the
    // toggle has just closed.
    return;
  } else if (panel->Enclosure() != kNoEnclosure) {
    Tarvo::CTabPane* pane = panel->Pane();
    Tarvo::CTabDock* dock = pane != nullptr ? pane->Dock() : nullptr;
    if (dock != nullptr) {
      // Both numbers are read while the pane is still in the dock; they are the place a later show
      // returns to.
      const unsigned long dockIndex = panel->Dock(), tab = pane->TabIndex();
      // The pane is kept, so the panel comes back as it was.
      dock->RemoveTab(tab, true);
      panel->SetLocation(kNoEnclosure, dockIndex, tab);
      // An emptied dock is removed while others remain in the stack. The last one stays and its
      // side is toggled instead, so the column keeps a dock to come back to.
      if (dock->TabCount() == 0) {
        if (stack->DockCount() > 1) {
          for (unsigned long i = 0; i < stack->DockCount(); ++i)
            if (stack->GetDock(i) == dock) {
              stack->RemoveDock(i);
              break;
            }
        } else {
          ToggleSide(sizer);
        }
      }
    }
  }
  stack->ArrangeDocks();
  // A panel put back into a closed side would stay out of sight, so the side is opened. The tab
  // count test keeps a side closed that has just lost its last tab.
  if (stack->DockCount() > 0 && sizer != nullptr && sizer->IsSnapClosed()) {
    const unsigned long index = std::min(stack->DockCount() - 1, panel->Dock());
    if (stack->GetDock(index)->TabCount() > 0)
      ToggleSide(sizer);
  }
}

void WindowSidePanels::ToggleSide(Tarvo::CVerticalSizeBar* sizer) {
  if (sizer == nullptr)
    return;
  PPreferences* prefs = GetPreferences();
  // The preference is read at each toggle and the setting stays on the bar; SetSideColumnOpen puts
  // the bar's earlier setting back.
  sizer->SetAnimated(prefs != nullptr && prefs->GetAnimateWindowUI());
  sizer->ToggleSnapOpen();
  // Only a side that has come open has panels to bring up to date.
  if (!sizer->IsSnapClosed())
    RefreshFrontPanels(false);
}

// The flag is unnamed and has no effect.
void WindowSidePanels::RefreshFrontPanels(bool) {
  PBrowserTabHub* hub = fWindow.GetTabHub();
  if (hub == nullptr)
    return;
  // Each of the two follows the selection only while it is its dock's
  // front tab.
  for (PBrowserTabPanel* panel : {hub->GetMetadataPanel(), hub->GetKeywordsPanel()})
    if (panel != nullptr)
      panel->FollowSelection(fWindow);
}


// New shares carry -1 as both locations until KeepSideShares has placed the bars, so a second size
// change before that normally drops them and takes them afresh.
bool WindowSidePanels::SharesHold() const {
  const Tarvo::CVerticalSizeBar* left = fWindow.GetLeftSizer();
  const Tarvo::CVerticalSizeBar* right = fWindow.GetRightSizer();
  // Openness is compared first: a positive share passes only with an open bar, so that bar's
  // pointer can be used for the location test after it.
  return fShares && (fShares->left > 0) == IsOpenSide(left) && (fShares->right > 0) == IsOpenSide(right) &&
         (fShares->left == 0 || left->GetLocation() == fShares->leftAt) &&
         (fShares->right == 0 || right->GetLocation() == fShares->rightAt);
}

// Runs before the views are resized, so widths and bar locations read here are the old ones and
// delta.right is the change still to come. KeepSideShares follows once the views have moved.
void WindowSidePanels::GiveWayToCentre(const CRectL& delta) {
  Tarvo::CVerticalSizeBar* left = fWindow.GetLeftSizer();
  Tarvo::CVerticalSizeBar* right = fWindow.GetRightSizer();
  PBrowserTabs* centre = fWindow.GetCenterTabs();
  const int32_t width = fWindow.View().Width();
  // A side dragged, opened or closed since the last placing makes the stored widths stale.
  if (!SharesHold())
    fShares.reset();
  if (fShares && fWindow.IsVisible()) {
    // With shares taken at 1000 and a window now 1400 wide, a delta of -200 gives 1200 and
    // returns, while -500 gives 900 and goes on to restore the sides.
    if (width + delta.right >= fShares->width)
      return; // still wider than when it began to widen: KeepSideShares places the sides
    // Narrower than that: the sides as they were, then the centre's due.
    if (fShares->left > 0)
      left->SetLocation(fShares->left);
    // The right bar's location counts from the window's left edge, so a width of 250 in a window
    // of 1400 puts it at 1150.
    if (fShares->right > 0)
      right->SetLocation(width - fShares->right);
    fShares.reset();
  }
  // Shares are taken only as widening begins. Later steps keep the first ones, so rounding does
  // not build up from step to step.
  if (fWindow.IsVisible() && centre != nullptr && delta.right > 0 && !fShares &&
      (IsOpenSide(left) || IsOpenSide(right))) {
    SideShares shares;
    shares.width = width;
    shares.left = IsOpenSide(left) ? static_cast<int32_t>(left->GetLocation()) : 0;
    shares.right = IsOpenSide(right) ? width - static_cast<int32_t>(right->GetLocation()) : 0;
    // KeepSideShares divides by this width, so zero must not be stored.
    if (width > 0)
      fShares = shares;
  }
  if (fWindow.IsVisible() && centre != nullptr) {
    // Narrowing is charged wholly to the centre: 300 wide with a delta of -200 gives 150 - 300 +
    // 200, a shortfall of 50. Widening adds nothing.
    const int32_t shortfall =
        kMinCentreWidth - centre->EnclosureView().Width() + std::max<int32_t>(0, -delta.right);
    if (shortfall > 0) {
      const int32_t newWidth = width + delta.right;
      const bool leftOpen = IsOpenSide(left), rightOpen = IsOpenSide(right);
      bool closeLeft = false, closeRight = false;
      int32_t leftHalf = 0, rightHalf = 0;
      if (newWidth > kNarrowestWindow) {
        // The right takes the odd pixel: 51 splits into 25 and 26.
        leftHalf = shortfall >> 1;
        rightHalf = shortfall - leftHalf;
        const int32_t leftWidth = leftOpen ? static_cast<int32_t>(left->GetLocation()) : 0;
        const int32_t rightWidth = rightOpen ? width - static_cast<int32_t>(right->GetLocation()) : 0;
        // A side narrower than its part closes and passes on what it could not give. With parts of
        // 50 and 51 and a left side of 30, the left closes and the right owes 71.
        if (leftOpen && leftWidth < leftHalf) {
          closeLeft = true;
          rightHalf += leftHalf - leftWidth;
          leftHalf = 0;
        }
        if (rightOpen && rightWidth < rightHalf) {
          closeRight = true;
          leftHalf += rightHalf - rightWidth;
          rightHalf = 0;
        }
        // A side of 140 asked for 41 would keep 99 and closes; asked for 40 it keeps 100 and
        // stays.
        if (leftOpen && !closeLeft && leftHalf != 0 && leftWidth - leftHalf <= kNarrowestSide)
          closeLeft = true;
        if (rightOpen && !closeRight && rightHalf != 0 && rightWidth - rightHalf <= kNarrowestSide)
          closeRight = true;
      } else {
        closeLeft = leftOpen;
        closeRight = rightOpen;
      }
      // Giving way moves the left bar left and the right bar right, as both locations count from
      // the left edge.
      if (leftOpen && !closeLeft && leftHalf != 0)
        left->SetLocation(left->GetLocation() - leftHalf);
      if (rightOpen && !closeRight && rightHalf != 0)
        right->SetLocation(right->GetLocation() + rightHalf);
      // These flags are set only for open sides, so the toggle can only close.
      if (closeLeft)
        left->ToggleSnapOpen();
      if (closeRight)
        right->ToggleSnapOpen();
    }
  }
}

void WindowSidePanels::KeepSideShares() {
  if (!fShares || !fWindow.IsVisible())
    return;
  Tarvo::CVerticalSizeBar* left = fWindow.GetLeftSizer();
  Tarvo::CVerticalSizeBar* right = fWindow.GetRightSizer();
  const int64_t width = fWindow.View().Width();
  // Scales a width to the present window, rounded to the nearest pixel: 201 of 1000 in a window of
  // 1500 is 604000 / 2000 = 302, from 301.5. The 64-bit width keeps the product from overflowing.
  const auto share = [&](int32_t side) {
    return static_cast<long>((side * width * 2 + fShares->width) / (2 * int64_t{fShares->width}));
  };
  if (fShares->left > 0) {
    left->SetLocation(share(fShares->left));
    // Read back from the bar, not taken from the request, so SharesHold does not mistake the bar's
    // own adjustment for a drag.
    fShares->leftAt = left->GetLocation();
  }
  if (fShares->right > 0) {
    right->SetLocation(static_cast<long>(width) - share(fShares->right));
    fShares->rightAt = right->GetLocation();
  }
}

// Fitting the content panel to its thumbnails ------------------------------------------------------

bool WindowSidePanels::FitContentPanelToThumbnails(int32_t size) {
  PBrowserTabHub* hub = fWindow.GetTabHub();
  Tarvo::CTabPane* pane = hub != nullptr && hub->GetContentPanel() != nullptr
                              ? hub->GetContentPanel()->Pane()
                              : nullptr;
  Tarvo::CTabDock* dock = pane != nullptr ? pane->Dock() : nullptr;
  BrowserPane* content = fWindow.GetNodeAdapter()->GetBrowserPane();
  // Any missing link in the chain above ends as a null dock, so this one test covers hub, panel
  // and pane.
  if (dock == nullptr || dock->SelectedTab() != pane || content == nullptr ||
      content->GetRenderer() == nullptr)
    return false;
  const int32_t mode = content->GetViewMode();
  int32_t needed = content->GetRenderer()->CalculateCellSize(*content, size).y +
                   (mode == 1 || mode == 2 ? 2 : 20);
  bool top = false, bottom = false;
  // Position 1 is the bottom and any other the top. Each edge counts once, however many hangers it
  // shows: two above and one below add 76.
  for (const HangerRecord& record : fWindow.Hangers().Records())
    if (record.shown)
      (record.position == 1 ? bottom : top) = true;
  needed += (top ? 38 : 0) + (bottom ? 38 : 0);

  Tarvo::CTabStack* stack = dock->Stack();
  CRectL frame = dock->EnclosureView();
  // Negative when the dock is to shrink; subtracting it below then makes the other dock taller.
  const int32_t gain = needed - frame.Height();
  if (stack != nullptr && stack->DockCount() > 1) {
    Tarvo::CTabDock* other = nullptr;
    // Only the first dock other than the content panel's gives height; further docks are not
    // resized here.
    for (unsigned long i = 0; i < stack->DockCount() && other == nullptr; ++i)
      if (stack->GetDock(i) != dock)
        other = stack->GetDock(i);
    if (other != nullptr) {
      CRectL given = other->EnclosureView();
      // A dock of 400 asked for 250 would keep 150 and is left alone; asked for 249 it keeps 151
      // and gives.
      if (given.Height() - gain > 150) {
        given.bottom -= gain;
        other->SetEnclosureView(given);
      }
    }
  }
  frame.bottom = frame.top + needed;
  dock->SetEnclosureView(frame);
  if (stack != nullptr) {
    stack->ArrangeDocks();
    if (Tarvo::CTabEnclosure* enclosure = stack->Enclosure())
      enclosure->SnapToStack();
  }
  return true;
}

void WindowSidePanels::ToggleSidePanels(bool shift) {
  const bool left = fWindow.IsLeftSideOpen();
  const bool right = fWindow.IsRightSideOpen();
  PPreferences* prefs = GetPreferences();
  const bool animated = prefs != nullptr && prefs->GetAnimateWindowUI();
  // The side's state is read at each call, so toggling the left first cannot upset the right.
  const auto toggle = [&](bool rightSide) {
    SetSideColumnOpen(!(rightSide ? fWindow.IsRightSideOpen() : fWindow.IsLeftSideOpen()), animated, rightSide);
  };
  if (shift) {
    if (left == right) {
      toggle(false);
      toggle(true);
    } else {
      // Exactly one side is open here, and right tells which. The memory is left untouched with
      // shift.
      toggle(right);
    }
    return;
  }
  if (!fSideToggleMemory.IsEmpty()) {
    const std::string memory = fSideToggleMemory.UTF8String();
    if (memory == "left" || memory == "both")
      toggle(false);
    if (memory == "right" || memory == "both")
      toggle(true);
    // Cleared so that the next press remembers anew: with only the left open, one press closes it
    // and stores "left", the next opens it and empties the memory.
    fSideToggleMemory = CString();
    return;
  }
  if (left == right) {
    toggle(false);
    toggle(true);
    fSideToggleMemory = CString("both");
  } else {
    toggle(right);
    fSideToggleMemory = CString(right ? "right" : "left");
  }
}

void WindowSidePanels::SetSideColumnOpen(bool open, bool animated, bool rightSide) {
  Tarvo::CVerticalSizeBar* bar = rightSide ? fWindow.GetRightSizer() : fWindow.GetLeftSizer();
  if (bar == nullptr)
    return;
  const bool was = bar->IsAnimated();
  bar->SetAnimated(animated);
  // The bar is toggled only when its state differs from the one asked for, so a repeated call
  // changes nothing.
  if (bar->IsSnapClosed() && open) {
    bar->ToggleSnapOpen();
    // Forced, because the selection itself has not changed and an unforced notice would do nothing
    // for the panels just uncovered.
    fWindow.SelectionRelay().NotifySelectionChanged(true, false);
  } else if (!bar->IsSnapClosed() && !open) {
    bar->ToggleSnapOpen();
  }
  bar->SetAnimated(was);
}

} // namespace KelvraUI
