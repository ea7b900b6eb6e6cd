//===- application/browser/BrowserWorkspaceWindows.cpp - Apply and capture ===//
//
// Applying a workspace's records to browser windows and capturing windows
// back into records: the window's bounds, sort, list-view columns, panel
// columns and stacks, view mode, thumbnail size and view flags.
//
//===----------------------------------------------------------------------===//
#include "application/browser/BrowserWorkspace.h"

#include <algorithm>
#include <cmath>

#include "application/browser/BrowserDocument.h"
#include "application/shell/SortCriteria.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/browser/WorkspaceSwitcher.h"
#include "application/browser/XmlWorkspace.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/ListViewHeader.h"
#include "application/shell/PPreferences.h"
#include "application/shell/SynchronizedWindows.h"
#include "application/shell/WorkspaceServices.h"
#include "framework/docking/CSizeBar.h"
#include "framework/docking/CTabDock.h"
#include "framework/docking/CTabStack.h"
#include "framework/windows/CDesktop.h"
#include "application/browser/WindowWorkspaceState.h"
#include "application/browser/WindowSelectionRelay.h"

namespace KelvraUI {
namespace {

using Tarvo::CRectL;
using Tarvo::CString;
using Hubset = BrowserWorkspace::Hubset;

/// The list view's column header in the window's list-view hanger.
ListViewHeader* HeaderOf(BrowserDocument* document) {
  // A null at one step is passed on to the next, and dynamic_cast turns null into null, so callers
  // need to test only the result.
  BrowserWindow* window = document != nullptr ? document->GetWindow() : nullptr;
  Tarvo::CPane* pane =
      window != nullptr
          ? window->FindChildPane(Tarvo::CObjID("Kelvra/BrowserWindow/ListViewHanger/ListViewHeader"), true)
          : nullptr;
  return dynamic_cast<ListViewHeader*>(pane);
}

/// The header's columns as it shows them, else as the preferences keep
/// them (one width a field); false without a document.
bool GetListViewHeaderColumns(BrowserDocument* document, std::vector<CString>& fields,
                              std::vector<CString>& widths) {
  PPreferences* prefs = GetPreferences();
  if (document == nullptr || prefs == nullptr)
    return false;
  fields.clear();
  widths.clear();
  // A missing header, or one without columns, is not a failure: the columns then come from the
  // preferences below.
  if (ListViewHeader* header = HeaderOf(document); header != nullptr && header->GetColumnCount() > 0) {
    for (int32_t i = 0; i < header->GetColumnCount(); ++i)
      if (const HeaderCell* cell = header->GetHeaderCell(i)) {
        // Key and width are added together, so the two lists stay equally long even when a null
        // cell is skipped.
        fields.push_back(cell->GetKey());
        widths.push_back(CString(std::to_string(cell->GetWidth()).c_str()));
      }
    return true;
  }
  fields = prefs->GetListViewHeaderFields();
  widths = prefs->GetListViewFieldWidths();
  // Evens out the lists: five fields with three stored widths gain two empty strings, and surplus
  // widths are cut off.
  widths.resize(fields.size());
  return true;
}

/// Stores the columns and has the window's header show them; an empty list
/// (the built-in layouts') keeps the header's columns.
void SetListViewHeaderColumns(BrowserDocument* document, const std::vector<CString>& fields,
                              const std::vector<CString>& widths) {
  PPreferences* prefs = GetPreferences();
  if (document == nullptr || prefs == nullptr || fields.empty())
    return;
  // The preferences are written before the header is told to load its saved columns; the other way
  // round it would load before the new ones were stored.
  prefs->SetListViewHeaderFields(fields, true);
  prefs->SetListViewFieldWidths(widths, true);
  if (ListViewHeader* header = HeaderOf(document)) {
    header->LoadSavedColumns();
    header->RebuildColumns();
  }
}

/// A location from a fraction of the window's width, held to 0 .. 2^32 - 1.
uint32_t Location(double base, double fraction) {
  // The cast below cuts off decimals, and a float fraction may lie a hair under its decimal value:
  // 0.77f of 1000 is 769.99998, which would become 769. The added 0.05 makes it 770, so a captured
  // location survives the trip through a fraction.
  const double v = base * fraction + 0.05;
  // Written as a negation so that NaN gives 0 too. Negative values occur when a right column's
  // pixel distance exceeds the window's width.
  if (!(v > 0))
    return 0;
  return v >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(v);
}

/// The bar's location as the framework's signed value.
long AsLocation(uint32_t v) { return static_cast<long>(std::min<uint32_t>(v, 0x7FFFFFFF)); }

} // namespace

long GetSizeBarRestoreLocation(const Tarvo::CSizeBar& bar) {
  Tarvo::CPane* left = bar.FindLeftPane();
  Tarvo::CPane* right = bar.FindRightPane();
  // An open bar, or one lacking a neighbouring pane, simply reports where it is. For a closed one
  // the place is worked out from the outer edge of the pane on its snap side and the saved
  // distance.
  if (!bar.IsSnapClosed() || left == nullptr || right == nullptr)
    return bar.GetLocation();
  const CRectL place = bar.EnclosureView();
  if (bar.SnapDirection() == Tarvo::CSizeBar::kSizeBar_SnapLeft)
    return left->EnclosureView().left + bar.SavedDistance();
  // The location is the bar's left edge, so its own width comes off as well: a right pane ending
  // at 1000, a saved distance of 190 and a bar 10 wide give 800.
  return right->EnclosureView().right - bar.SavedDistance() - place.Width();
}

void SetSizeBarRestoreLocation(Tarvo::CSizeBar& bar, long location) {
  // The bar remembers how far it stood from its snap side when it closed:
  // a closed bar is opened at once, put there and closed again.
  if (!bar.IsSnapClosed() || bar.SnapDirection() == Tarvo::CSizeBar::kSizeBar_SnapNone)
    return;
  // Animation is off during the round trip so that both toggles and the move take effect at once;
  // the previous setting is put back at the end.
  const bool animated = bar.IsAnimated();
  bar.SetAnimated(false);
  bar.ToggleSnapOpen();
  bar.SetLocation(location);
  bar.ToggleSnapOpen();
  bar.SetAnimated(animated);
}

namespace {

/// Opens or closes one side column, animated as the preference says.
void OpenSide(BrowserWindow& window, Tarvo::CVerticalSizeBar* bar, bool open) {
  if (bar == nullptr)
    return;
  PPreferences* prefs = GetPreferences();
  const bool was = bar->IsAnimated();
  bar->SetAnimated(prefs != nullptr && prefs->GetAnimateWindowUI());
  // ToggleSnapOpen flips the state, so it is called only when the bar is not yet as wanted. The
  // selection notice goes out on opening alone.
  if (open && bar->IsSnapClosed()) {
    bar->ToggleSnapOpen();
    window.SelectionRelay().NotifySelectionChanged(true, false);
  } else if (!open && !bar->IsSnapClosed()) {
    bar->ToggleSnapOpen();
  }
  bar->SetAnimated(was);
}

/// Empties the stack: every dock from the last, each panel from the last;
/// the panels keep their panes for the docks they go to next.
void EmptyStack(PBrowserTabs* tabs) {
  Tarvo::CTabStack* stack = tabs != nullptr ? tabs->GetStack() : nullptr;
  if (stack == nullptr)
    return;
  // Counting down keeps the remaining indices valid while entries are removed. The test comes
  // before the decrement takes effect, so an empty stack doesn't wrap the unsigned counter into
  // the loop.
  for (unsigned long d = stack->DockCount(); d-- > 0;) {
    Tarvo::CTabDock* dock = stack->GetDock(d);
    for (unsigned long t = dock->TabCount(); t-- > 0;)
      dock->RemoveTab(t, true);
    stack->RemoveDock(d);
  }
}

/// Places the column's panels in the hub; the column's hub count becomes
/// the number of stacks that found a panel.
void PlaceColumn(Hubset& column, PBrowserTabHub& hub) {
  uint32_t dock = 0;
  // Both limits are needed: hubCount may be smaller than the vector, whose surplus entries don't
  // count, and a larger one must not lead past its end.
  for (uint32_t h = 0; h < column.hubCount && h < column.hubs.size(); ++h) {
    const BrowserWorkspace::Hub* stack = column.hubs[h].get();
    if (stack == nullptr)
      continue;
    uint32_t tab = 0;
    bool anySelected = false;
    PBrowserTabPanel* last = nullptr;
    for (uint32_t t = 0; t < stack->tabCount && t < stack->tabs.size(); ++t) {
      const BrowserWorkspace::Tab* entry = stack->tabs[t].get();
      PBrowserTabPanel* panel = entry != nullptr ? hub.FindPanel(entry->name) : nullptr;
      if (panel == nullptr)
        continue;
      // dock and tab advance only for panels that were found, so positions have no gaps: if the
      // first stack finds none, the second becomes dock 0.
      panel->SetLocation(static_cast<unsigned long>(column.position), dock, tab);
      panel->SetSelected(entry->selected);
      anySelected = anySelected || entry->selected;
      last = panel;
      ++tab;
    }
    // The front panel named by the layout may not exist in this hub. With "metadataTab" missing,
    // "!keywordsTab" as the last one found comes to the front, so that a stack with panels has a
    // selected one.
    if (last != nullptr && !anySelected)
      last->SetSelected(true);
    if (tab > 0)
      ++dock;
  }
  // FillStack reads this count to know how many docks to append, so it has to run after the panels
  // are placed.
  column.hubCount = dock;
}

/// The docks of the stack, as many as the column's stacks (at least one),
/// sized by the column's heights.
void FillStack(PBrowserTabs* tabs, const Hubset* column, long windowHeight) {
  Tarvo::CTabStack* stack = tabs != nullptr ? tabs->GetStack() : nullptr;
  if (stack == nullptr)
    return;
  // A null column counts as zero stacks and still gets one empty dock.
  const uint32_t count = column != nullptr ? column->hubCount : 0;
  for (uint32_t d = 0; d < std::max<uint32_t>(count, 1); ++d)
    stack->AppendDock();
  for (uint32_t d = 0; column != nullptr && d < count && d < column->hubs.size() &&
                       d < stack->DockCount();
       ++d) {
    const double h = static_cast<double>(windowHeight) *
                     (column->hubs[d] ? static_cast<double>(column->hubs[d]->height) : 0.0);
    // Limits the height before the cast, since converting an out-of-range double to long is
    // undefined. Negative values and NaN become 0.
    const long height = !(h > 0) ? 0 : h >= 2147483647.0 ? 2147483647 : static_cast<long>(h);
    stack->GetDock(d)->SetPanelSize(0, height);
  }
  stack->ArrangeDocks();
  tabs->UpdateStack();
}

/// The column of one stack, as it stands.
std::shared_ptr<Hubset> CaptureStack(PBrowserTabs* tabs, int32_t position) {
  auto column = std::make_shared<Hubset>();
  column->position = position;
  column->widthInPixels = -1;
  Tarvo::CTabStack* stack = tabs != nullptr ? tabs->GetStack() : nullptr;
  if (stack == nullptr)
    return column;
  const long frameHeight = stack->EnclosureView().Height();
  uint32_t k = 0;
  for (unsigned long d = 0; d < stack->DockCount(); ++d) {
    Tarvo::CTabDock* dock = stack->GetDock(d);
    // k counts the docks kept so far. A dock without a known panel doesn't advance it, so the next
    // dock reuses the same Hub, which is why its tabs are cleared. Docks with 2, 0 and 1 known
    // panels give two hubs.
    if (column->hubs.size() <= k)
      column->hubs.push_back(std::make_shared<BrowserWorkspace::Hub>());
    BrowserWorkspace::Hub& hub = *column->hubs[k];
    hub.tabs.clear();
    CRectL interior;
    dock->GetInterior(interior, 0);
    // A dock interior of 200 in a stack 800 high is stored as 0.25. A stack without height gives 0
    // instead of a division by zero.
    hub.height = frameHeight != 0 ? static_cast<float>(interior.Height()) /
                                        static_cast<float>(frameHeight)
                                  : 0.0f;
    for (unsigned long t = 0; t < dock->TabCount(); ++t) {
      Tarvo::CTabPane* pane = dock->GetTab(t);
      const CString name = PBrowserTabHub::GetPanelName(pane != nullptr ? pane->Panel() : nullptr);
      if (name == CString("unknown"))
        continue;
      auto tab = std::make_shared<BrowserWorkspace::Tab>();
      tab->name = name;
      tab->selected = pane == dock->SelectedTab();
      hub.tabs.push_back(tab);
    }
    hub.tabCount = static_cast<uint32_t>(hub.tabs.size());
    if (hub.tabCount > 0)
      ++k;
  }
  // If the last dock held no known panel, its Hub remains in the vector past this count and is
  // ignored by readers that honour it.
  column->hubCount = k;
  return column;
}

/// Lays the window's columns out as the record says.
void ApplyColumns(BrowserWindow& window, WorkspaceSettings& record) {
  const std::shared_ptr<Hubset> left = FindHubset(record, 0);
  const std::shared_ptr<Hubset> centre = FindHubset(record, 1);
  const std::shared_ptr<Hubset> right = FindHubset(record, 2);
  CRectL bounds;
  window.GetDesktopBounds(bounds);
  // Fractions refer to the record's own width when it has bounds and the window isn't maximized,
  // otherwise to the width the window has now. ApplyRecord updates the record's rectangle to the
  // fitted frame before calling here.
  const double base = !record.hasBounds || window.IsMaximized()
                          ? static_cast<double>(bounds.Width())
                          : static_cast<double>(record.right) - record.left;
  uint32_t l = 0, r = 0;
  if (left)
    l = left->widthInPixels >= 0 ? static_cast<uint32_t>(left->widthInPixels)
                                 : Location(base, left->width);
  // A pixel value is a distance from the right edge: 250 in a width of 1000 puts the bar at 750.
  if (right)
    r = right->widthInPixels >= 0 ? Location(base - right->widthInPixels, 1.0)
                                  : Location(base, right->width);

  if (Tarvo::CVerticalSizeBar* bar = window.GetLeftSizer()) {
    const bool open = left && left->visible;
    OpenSide(window, bar, open);
    // The state is read again after OpenSide, because a closed bar can't just be moved: its
    // location has to be stored as the place where it reopens.
    if (bar->IsSnapClosed())
      SetSizeBarRestoreLocation(*bar, AsLocation(l));
    else
      bar->SetLocation(AsLocation(l));
  }
  // Keeps the right bar to the right of the left one. With no right column, or one that would
  // start before the left bar, it goes 100 pixels past that bar: 250 and 200 become 250 and 350.
  const uint32_t rightLocation = r == 0 || r < l ? l + 100 : r;
  if (Tarvo::CVerticalSizeBar* bar = window.GetRightSizer()) {
    const bool open = right && right->visible;
    OpenSide(window, bar, open);
    if (bar->IsSnapClosed())
      SetSizeBarRestoreLocation(*bar, AsLocation(rightLocation));
    else
      bar->SetLocation(AsLocation(rightLocation));
  }

  // The target, found again by its identifier afterwards.
  Tarvo::CObjID targetID;
  if (Tarvo::CMessenger* target = window.GetTargetBullseye())
    targetID = target->ID();

  // All three stacks are emptied before anything is placed, since a panel may move from one column
  // to another.
  PBrowserTabs* stacks[3] = {window.GetLeftTabs(), window.GetCenterTabs(), window.GetRightTabs()};
  for (PBrowserTabs* tabs : stacks)
    EmptyStack(tabs);
  PBrowserTabHub* hub = window.GetTabHub();
  if (hub != nullptr) {
    // Every panel first loses its place and its selection, so those the record doesn't name end up
    // in no column instead of keeping their former one.
    for (unsigned long i = hub->PanelCount(); i-- > 0;) {
      Tarvo::CTabPanel* panel = hub->GetPanel(i);
      panel->SetLocation(kNoEnclosure, 0, 0);
      panel->SetSelected(false);
    }
    for (const auto& column : {left, centre, right})
      if (column)
        PlaceColumn(*column, *hub);
  }
  // These point at the same objects PlaceColumn has just changed, so FillStack sees the new hub
  // counts.
  const Hubset* columns[3] = {left.get(), centre.get(), right.get()};
  for (int i = 0; i < 3; ++i)
    FillStack(stacks[i], columns[i], bounds.Height());

  // A default identifier means that there was no target. If there was none, or it can't be found
  // any more, a visible content pane takes the focus.
  Tarvo::CPane* target = targetID != Tarvo::CObjID() ? window.FindChildPane(targetID, true) : nullptr;
  if (target != nullptr) {
    target->BecomeTarget(false);
    target->Activate();
  } else if (hub != nullptr) {
    PBrowserTabPanel* content = hub->FindPanel(CString("contentTab"));
    if (content != nullptr && content->Pane() != nullptr && content->Pane()->IsVisible())
      content->Pane()->BecomeTarget(false);
  }
  // Panels are activated last, once the docks are filled and the target is settled.
  if (hub != nullptr)
    for (unsigned long i = 0; i < hub->PanelCount(); ++i)
      if (auto* panel = dynamic_cast<PBrowserTabPanel*>(hub->GetPanel(i)))
        panel->ActivatePanel(window);
}

} // namespace

// Applying -----------------------------------------------------------------------------------

bool BrowserWorkspace::Apply(BrowserDocument* document, bool applyFilters,
                             bool usePreferenceBounds) {
  if (fRecords.empty() || document == nullptr)
    return false;
  // Record 0 serves a window without a group, one the group doesn't know, and one whose place lies
  // past the records: place 2 with two records uses record 0.
  size_t index = 0;
  if (SynchronizedWindowGroup* group = document->GetWindowGroup()) {
    const int32_t at = group->IndexOf(document->GetWindow());
    if (at >= 0 && static_cast<size_t>(at) < fRecords.size())
      index = static_cast<size_t>(at);
  }
  return ApplyRecord(document, fRecords[index], applyFilters, usePreferenceBounds);
}

bool BrowserWorkspace::ApplyToWindowGroup(SynchronizedWindowGroup* group, bool applyFilters,
                                          bool usePreferenceBounds) {
  if (group == nullptr || group->Count() != fRecords.size())
    return false;
  // Empty places in the group are skipped. The first window that can't take its record ends the
  // loop, and windows before it keep the layout they were given.
  for (size_t i = 0; i < group->Count(); ++i) {
    BrowserWindow* window = group->At(static_cast<int32_t>(i));
    if (window == nullptr)
      continue;
    if (!ApplyRecord(window->GetDocument(), fRecords[i], applyFilters, usePreferenceBounds))
      return false;
  }
  return true;
}

// The record is taken by value because the fitted bounds are written into it below; the entry in
// fRecords keeps its original rectangle.
bool BrowserWorkspace::ApplyRecord(BrowserDocument* document, WorkspaceSettings record,
                                   bool applyFilters, bool usePreferenceBounds) {
  BrowserWindow* window = document != nullptr ? document->GetWindow() : nullptr;
  if (window == nullptr)
    return false;
  // Paired with ClearUpdatePending at the end. A return added in between would leave the window
  // marked as pending.
  window->SetUpdatePending();

  // This takes the record's own flag, not the local hasBounds, which preference bounds may turn on
  // later.
  window->WorkspaceState().SetSaveLayoutWithWorkspace(record.hasBounds);
  CRectL bounds(record.left, record.top, record.right, record.bottom);
  bool maximized = record.maximized;
  bool hasBounds = record.hasBounds;
  PPreferences* prefs = GetPreferences();
  // Preference bounds replace the record's rectangle and maximized flag altogether; without
  // preferences a fixed rectangle stands in.
  if (usePreferenceBounds) {
    maximized = false;
    bounds = prefs != nullptr ? prefs->GetBrowserBounds(maximized) : CRectL(60, 80, 800, 600);
    hasBounds = true;
  }
  if (maximized) {
    // The frame is positioned before maximizing, so the window has its normal place underneath. A
    // window that is already maximized is left as it is.
    if (!window->IsMaximized()) {
      window->PositionFrame(bounds);
      window->Maximize();
      window->SetMaximizedFlag(true);
    }
  } else if (hasBounds) {
    if (window->IsMaximized()) {
      window->Normalize();
      window->SetMaximizedFlag(false);
    }
    window->MoveFrame(bounds);
    Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(true);
    if (desktop != nullptr)
      desktop->UpdateMonitors();
    CRectL frame;
    window->GetGlobalFrame(frame);
    // A window that spans two or more monitors stays where the bounds put it; only one on a single
    // monitor, or on none, is fitted.
    if (desktop == nullptr || desktop->CountIntersectingMonitors(frame) <= 1) {
      // Bounds saved on a larger screen, or at another scale, are fitted to
      // the monitor's work area, never kept larger than it.
      window->ConfirmOnScreen(true);
      window->GetGlobalFrame(frame);
      // ApplyColumns measures against this width when the record has bounds. If 1600 is fitted to
      // 1200, a left column of 0.25 then gets 300 and not 400.
      record.left = static_cast<int32_t>(frame.left);
      record.top = static_cast<int32_t>(frame.top);
      record.right = static_cast<int32_t>(frame.right);
      record.bottom = static_cast<int32_t>(frame.bottom);
    }
  }

  window->WorkspaceState().SetWorkspaceOption(record.hasSort);
  if (record.hasSort)
    window->GetNodeAdapter()->SetSortCriterionByKey(record.sort.key, record.sortReversed, false);
  if (record.useListSettings)
    SetListViewHeaderColumns(document, record.headerFields, record.headerWidths);

  // The columns come after the bounds, because bar locations and dock heights are worked out from
  // the window's final size.
  ApplyColumns(*window, record);
  // Placing the panels may have given the content pane its adapter anew.
  BrowserNodeAdapter* adapter = window->GetNodeAdapter();

  window->SetViewMode(record.viewMode, false);
  window->SetScrollMode(record.orientation);
  window->SetThumbnailSize(record.thumbnailSize);
  // Only these four settings depend on applyFilters; view mode, thumbnail size, grid lock and path
  // bar are set in either case.
  if (applyFilters) {
    window->SetShowHiddenFiles(record.showHidden);
    window->SetShowRejectFiles(record.showRejects);
    adapter->SetThumbnailsOnly(record.thumbnailsOnly);
    window->SetShowFolders(record.showFolders);
  }
  adapter->SetGridLock(record.gridLock);
  window->ShowPathBar(record.showPathBar);
  adapter->ScrollToSelection();

  // The window receives the whole set of records, not just the one applied, and with the
  // rectangles as stored before fitting.
  window->WorkspaceState().GetCurrentWorkspace().Records() = fRecords;
  window->ClearUpdatePending();
  return true;
}

// Capturing ----------------------------------------------------------------------------------

bool BrowserWorkspace::Capture(BrowserDocument* document) {
  if (fRecords.empty())
    return false;
  // The old records serve as bases for the new ones, which is how name, version and key index
  // outlive the capture.
  const std::vector<WorkspaceSettings> old = fRecords;
  fRecords.clear();
  if (document == nullptr)
    return false;
  SynchronizedWindowGroup* group = document->GetWindowGroup();
  if (group == nullptr)
    return CaptureWindow(document->GetWindow(), old[0]);
  const CString id = document->GetWorkspaceID();
  // Under this name the windows of the group are captured whatever workspace their documents
  // carry.
  const bool all = old[0].name == CString("!!LastMenu");
  for (size_t i = 0; i < group->Count(); ++i) {
    BrowserWindow* window = group->At(static_cast<int32_t>(i));
    BrowserDocument* other = window != nullptr ? window->GetDocument() : nullptr;
    if (window == document->GetWindow() || all ||
        (other != nullptr && other->GetWorkspaceID() == id)) {
      // A window beyond the old records starts from the first: with two records and three windows,
      // the third uses old[0].
      if (!CaptureWindow(window, i < old.size() ? old[i] : old[0]))
        return false;
    } else {
      WorkspaceSettings record;
      // A window whose document has another workspace isn't captured as it stands; the settings it
      // keeps for this identifier are used. If it has none, the capture fails.
      if (window == nullptr || !window->WorkspaceState().GetWorkspaceSettings(id, record))
        return false;
      fRecords.push_back(record);
    }
  }
  return true;
}

bool BrowserWorkspace::CaptureWindow(BrowserWindow* window, const WorkspaceSettings& base) {
  if (window == nullptr)
    return false;
  BrowserNodeAdapter* adapter = window->GetNodeAdapter();
  // What isn't overwritten below comes from base, among it name, version, key index, visible,
  // hasBounds and useListSettings.
  WorkspaceSettings r = base;
  r.viewMode = window->GetViewMode();
  r.orientation = window->GetScrollMode();
  r.thumbnailSize = window->GetThumbnailSize();
  r.gridLock = adapter->IsGridLocked();
  r.showPathBar = window->IsPathBarVisible();
  r.thumbnailsOnly = adapter->IsThumbnailsOnly();
  r.showHidden = window->GetShowHiddenFiles();
  r.showRejects = window->GetShowRejectFiles();
  r.showFolders = window->GetShowFolders();
  r.maximized = window->IsMaximized();
  const CRectL frame = window->GetSavedBounds();
  r.left = static_cast<int32_t>(frame.left);
  r.top = static_cast<int32_t>(frame.top);
  r.right = static_cast<int32_t>(frame.right);
  r.bottom = static_cast<int32_t>(frame.bottom);
  // The sort is recorded if the base had one or the window's workspace option is on, which
  // ApplyRecord sets from hasSort.
  if (base.hasSort || window->WorkspaceState().GetWorkspaceOption()) {
    r.hasSort = true;
    r.sort = adapter->GetSortCriterion();
    r.sortReversed = adapter->IsSortReversed();
  } else {
    r.hasSort = false;
  }
  BrowserDocument* document = window->GetDocument();
  // This test comes before the push_back at the end, so a failure appends nothing.
  if (document == nullptr ||
      !GetListViewHeaderColumns(document, r.headerFields, r.headerWidths))
    return false;

  std::shared_ptr<Hubset> left = CaptureStack(window->GetLeftTabs(), 0);
  std::shared_ptr<Hubset> centre = CaptureStack(window->GetCenterTabs(), 1);
  std::shared_ptr<Hubset> right = CaptureStack(window->GetRightTabs(), 2);
  Tarvo::CVerticalSizeBar* leftBar = window->GetLeftSizer();
  Tarvo::CVerticalSizeBar* rightBar = window->GetRightSizer();
  left->visible = leftBar != nullptr && !leftBar->IsSnapClosed();
  right->visible = rightBar != nullptr && !rightBar->IsSnapClosed();
  centre->visible = true;
  CRectL bounds;
  window->GetDesktopBounds(bounds);
  // The counterpart of the base in ApplyColumns: the present width for a maximized window, else
  // that of its saved bounds.
  const double widthBase = r.maximized ? bounds.Width() : frame.Width();
  auto width = [widthBase](Tarvo::CVerticalSizeBar* bar) {
    if (bar == nullptr || widthBase == 0)
      return 0.0f;
    // The restore location lets a closed column keep its width. A bar at 250 in a width of 1000
    // gives 0.25; negative places become 0.
    const long at = GetSizeBarRestoreLocation(*bar);
    const double w = static_cast<double>(at) / widthBase;
    return w < 0 ? 0.0f : static_cast<float>(w);
  };
  left->width = width(leftBar);
  right->width = width(rightBar);
  centre->width = 0;
  // Readers find columns by position through FindHubset, so this order has no meaning for them.
  r.hubsets = {left, centre, right};
  fRecords.push_back(r);
  return true;
}

// The application's lists --------------------------------------------------------------------

namespace {

// Hands out workspaces as plain pointers that the caller owns and gives back through Destroy. The
// virtual destructor lets the same delete serve built-ins and XmlWorkspace objects.
class BrowserWorkspaces final : public WorkspaceServices {
public:
  BrowserWorkspace* MakeBuiltIn(int32_t number) override { return new BrowserWorkspace(number); }
  BrowserWorkspace* LoadFile(const CString& fileName, int32_t folder) override {
    auto workspace = std::make_unique<XmlWorkspace>(fileName);
    // Ownership passes to the caller only after a successful load; otherwise the unique_ptr
    // deletes the object and the result is null.
    return workspace->Load(folder) ? workspace.release() : nullptr;
  }
  CString DisplayName(const BrowserWorkspace& workspace) override { return workspace.GetDisplayName(); }
  int32_t KeyIndex(const BrowserWorkspace& workspace) override { return workspace.GetKeyIndex(); }
  void Destroy(BrowserWorkspace* workspace) override { delete workspace; }
  void WorkspacesChanged() override { WorkspaceSwitcherModel::Instance().Invalidate(); }
};

} // namespace

WorkspaceServices& GetBrowserWorkspaces() {
  // Created on the first call and kept until the program ends, so the returned reference stays
  // valid between calls.
  static BrowserWorkspaces workspaces;
  return workspaces;
}

} // namespace KelvraUI
