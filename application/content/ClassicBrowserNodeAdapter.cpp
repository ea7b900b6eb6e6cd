//===- application/content/ClassicBrowserNodeAdapter.cpp - The pane's adapter ===//
#include "application/content/ClassicBrowserNodeAdapter.h"

#include "application/filter/FilterSet.h"
#include "framework/menus/CMenu.h"

#include "application/content/BrowserCell.h"
#include "application/content/BrowserPane.h"
#include "framework/runtime/CMessage.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <string>
#include <set>
#include <vector>

#include "application/content/BrowserPaneHost.h"
#include "application/content/DevelopSettingsPaste.h"
#include "application/content/FileInfoCommand.h"
#include "application/content/PaneInlineRename.h"
#include "application/content/PaneLoading.h"
#include "application/content/PaneReveal.h"
#include "application/content/PaneSelectionCommands.h"
#include "application/content/PaneSorting.h"
#include "application/content/PaneUserOrder.h"
#include "application/content/StackFrameRates.h"
#include "application/content/ThumbnailContextMenu.h"
#include "application/content/XmlStack.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/CommandIDs.h"
#include "core/metadata/FieldDisplayStrings.h"
#include "core/cache/KelvraNode.h"
#include "framework/runtime/CNumber.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/windows/CWindow.h"

namespace KelvraUI {

// Filter recording is held off while the pane rebuilds, and the old value is put back on both ways
// out. The value is saved and not simply set to false, so a caller that had already suspended
// recording finds it still suspended afterwards, also when the rebuild throws.
void ClassicBrowserNodeAdapter::RebuildContent() {
  const bool was = fPane.GetSuspendFilterRecording();
  fPane.SetSuspendFilterRecording(true);
  try {
    fPane.RebuildContent();
  } catch (...) {
    fPane.SetSuspendFilterRecording(was);
    throw;
  }
  fPane.SetSuspendFilterRecording(was);
}

void ClassicBrowserNodeAdapter::ClearContent() { fPane.ClearContent(); }
void ClassicBrowserNodeAdapter::FinishLoading() { fPane.FinishLoading(); }
void ClassicBrowserNodeAdapter::AddItems(BrowserItemChanges& changes) { fPane.AddItems(changes); }
void ClassicBrowserNodeAdapter::IgnoreNextAdd(const BrowserNodeRef& node) {
  fPane.Loading().IgnoreNextAdd(node);
}

BrowserWindow* ClassicBrowserNodeAdapter::GetBrowserWindow() { return fPane.GetBrowserWindow(); }

// The cell sizes are refreshed before the redraw, so the view is drawn with the new ones.
void ClassicBrowserNodeAdapter::UpdateView() {
  fPane.RefreshCellSizes();
  fPane.RedrawView(true);
}

// Looks among the shown cells alone, so a node whose cell is hidden, or that has no cell, is
// passed over without effect. The rendition state goes back to not examined together with the
// image, so the cell does not go on recording a result for an image it has given up.
void ClassicBrowserNodeAdapter::ReleaseCellImage(const BrowserNodeRef& node) {
  if (BrowserCell* cell = fPane.FindShownCell(node)) {
    cell->SetRenditionState(BrowserCell::kNotExamined);
    cell->ReleaseImage();
  }
}

void ClassicBrowserNodeAdapter::ReleaseAllCellImages() { fPane.ReleaseAllCellImages(); }
void ClassicBrowserNodeAdapter::ZoomIn() { fPane.Layout().ZoomIn(); }
void ClassicBrowserNodeAdapter::ZoomOut() { fPane.Layout().ZoomOut(); }
void ClassicBrowserNodeAdapter::ReleaseCellImages(bool all) { fPane.ReleaseCellImages(all); }

void ClassicBrowserNodeAdapter::RemoveAllCells(bool redraw) { fPane.RemoveAllCells(redraw); }
void ClassicBrowserNodeAdapter::RebuildCells(bool redraw) { fPane.RebuildCells(redraw); }

// Puts the launch flags and options back to their defaults: no action waiting, options 2 and 4 on,
// the other three off. RunLaunchActions calls this on each run, so a flag set for one reveal does
// not carry over to the next.
void ClassicBrowserNodeAdapter::ResetLaunchActions() {
  for (bool& flag : fLaunch)
    flag = false;
  fOptions[0] = fOptions[1] = fOptions[3] = false;
  fOptions[2] = fOptions[4] = true;
}

void ClassicBrowserNodeAdapter::InvalidateMenus() { fPane.MarkMenusDirty(); }

bool ClassicBrowserNodeAdapter::UpdateMenuBar(Tarvo::CMenuBar* menuBar) {
  return fPane.SelectionCommands().PrepareMenuBar(menuBar);
}

bool ClassicBrowserNodeAdapter::UpdateLabelMenu(Tarvo::CMenu* menu, bool indent) {
  return menu != nullptr && fPane.SelectionCommands().PrepareLabelRatingMenu(*menu, indent);
}

// Picks the first waiting launch action in the order of the action numbers and runs at most that
// one. An export is passed over when nothing was selected, and the search goes on to the next
// flag. Returns the action chosen, or kNoLaunch when no flag applied or an export did not run.
int32_t ClassicBrowserNodeAdapter::RunLaunchActions(bool selected, bool activate) {
  // The flags' order: export, full screen, slideshow, slideshow options,
  // review, find, File Info, return to the caller.
  static constexpr int kFlagOf[] = {6, 0, 1, 2, 3, 4, 5, 7};
  // kFlagOf turns an action number into its place in fLaunch, since the two orders differ: the
  // first action, export, is flag 6, the second, full screen, is flag 0. With flags 6 and 1 set, a
  // selected reveal chooses export; an unselected one skips it and reaches slideshow through flag
  // 1.
  int32_t chosen = kNoLaunch;
  for (int32_t action = kLaunchExport; action <= kLaunchReturnToCaller; ++action) {
    if (!fLaunch[kFlagOf[action]] || (action == kLaunchExport && !selected))
      continue;
    chosen = action;
    break;
  }
  // The options are copied into the request before the reset below, which would otherwise
  // overwrite them with the defaults.
  const LaunchRequest request{chosen, activate, fLaunch[8],
                              {fOptions[0], fOptions[1], fOptions[2], fOptions[3], fOptions[4]}};
  // Every flag is cleared here, also those of actions that were not chosen, and before the action
  // runs. An action that comes back into this method therefore finds nothing waiting and does not
  // start a second time.
  ResetLaunchActions();
  if (chosen == kLaunchFileInfo)
    ShowFileInfoForSelection(fPane);
  else if (chosen != kNoLaunch && !fPane.GetHost().RunLaunchAction(request) &&
           chosen == kLaunchExport)
    chosen = kNoLaunch; // no export name: nothing ran
  return chosen;
}

bool ClassicBrowserNodeAdapter::ForcesUserOrder() const {
  // Case matters: only the built-in manual order is "user".
  return fPane.Sorting().GetSortCriterion().key.UTF8String() == "user";
}

// Hands out the sorting's own criterion and not a copy, so a change made through the reference
// changes the pane's criterion without a resort.
SortCriterion& ClassicBrowserNodeAdapter::GetSortCriterion() {
  return fPane.Sorting().GetSortCriterion();
}
void ClassicBrowserNodeAdapter::SetSortCriterionByKey(const Tarvo::CString& key, bool descending,
                                                      bool saveManualOrder) {
  fPane.Sorting().SetSortCriterionByKey(key, descending, saveManualOrder);
}

void ClassicBrowserNodeAdapter::SetSortCriterion(const SortCriterion& criterion, bool descending,
                                                 bool saveManualOrder) {
  fPane.Sorting().SetSortCriterion(criterion, descending, saveManualOrder);
}

void ClassicBrowserNodeAdapter::Resort() { fPane.Sorting().Resort(); }
void ClassicBrowserNodeAdapter::ResetUserSortOrder() { fPane.UserOrder().LoadUserOrder(); }
void ClassicBrowserNodeAdapter::DiscardUserSortOrder() { fPane.UserOrder().DiscardUserOrder(); }
FilterSet* ClassicBrowserNodeAdapter::GetFilter() { return &fPane.GetFilterSet(); }

// Returns false without touching the pane when ClearAll reports false, which spares a rebuild. On
// success the panel is refreshed first and the content rebuilt after it.
bool ClassicBrowserNodeAdapter::ClearFilter() {
  FilterSet* filter = GetFilter();
  if (filter == nullptr)
    return false;
  if (!filter->ClearAll())
    return false;
  fPane.RefreshFilterPanel();
  // This goes straight to the pane and not through the adapter's RebuildContent, so the filter
  // recording setting stays as it is during this rebuild.
  fPane.RebuildContent();
  return true;
}
void ClassicBrowserNodeAdapter::ForgetAllNodesInFilter() { fPane.ForgetAllNodesInFilter(); }
NodeAliasTable* ClassicBrowserNodeAdapter::GetNodeAliasTable() { return &fPane.GetNodeAliasTable(); }

void ClassicBrowserNodeAdapter::SetScrollTarget(const BrowserNodeRef& node, bool select,
                                                bool activate) {
  fPane.Reveal().SetScrollTargetNode(node, select, activate);
}

void ClassicBrowserNodeAdapter::SetScrollTargets(const KelvraCore::NodeList& nodes, bool select,
                                                 bool activate) {
  fPane.Reveal().SetScrollTargetNodes(nodes, select, activate);
}

BrowserNodeRef ClassicBrowserNodeAdapter::GetScrollTarget(bool& select) {
  select = fPane.Reveal().GetScrollTargetSelects();
  return fPane.Reveal().GetScrollTargetNode();
}

void ClassicBrowserNodeAdapter::SetPendingSelection(const BrowserNodeRef& node) {
  fPane.Reveal().SetPendingSelection(node);
}

void ClassicBrowserNodeAdapter::GetShownNodes(KelvraCore::NodeList& out, bool withStackMembers) {
  fPane.GetShownNodes(out, withStackMembers);
}

void ClassicBrowserNodeAdapter::GetAllNodes(KelvraCore::NodeList& out) { fPane.GetAllNodes(out); }

BrowserNodeRef ClassicBrowserNodeAdapter::GetNeighbourNode(const BrowserNodeRef& node,
                                                           bool forward, bool wrap) {
  return fPane.GetNeighbourNode(node, forward, wrap);
}

void ClassicBrowserNodeAdapter::StopStackPlayback() { fPane.StopStackPlayback(); }

// Collapses the first expanded stack whose top cell is shown and leaves any further open ones
// alone. Comparing topCell with the cell makes the match happen at the stack's top and not at one
// of its members.
void ClassicBrowserNodeAdapter::CollapseOpenStack() {
  for (int32_t i = 0; i < fPane.GetShownCellCount(); ++i) {
    BrowserCell* cell = fPane.GetShownCell(i);
    const KelvraStack* stack = cell != nullptr ? cell->GetStack() : nullptr;
    if (stack != nullptr && stack->topCell == cell && stack->expanded) {
      // The set names this one stack; a null pointer in its place stands for all stacks, as
      // HandleCommand uses it for CollapseAllStacks. The method returns right after the call,
      // since collapsing changes the shown cells that the loop is walking.
      const std::set<int32_t> first{cell->GetStackNumber()};
      fPane.CollapseStacks(&first);
      return;
    }
  }
}

bool ClassicBrowserNodeAdapter::IsSortReversed() { return fPane.Sorting().IsSortDescending(); }
// Whether the manual order is in force is worked out from the sort criterion at the moment of
// saving, so a caller cannot pass a value that disagrees with it.
void ClassicBrowserNodeAdapter::SaveDirinfo(bool ignoreSuspend) {
  fPane.SaveDirinfo(ForcesUserOrder(), ignoreSuspend);
}

// The text is copied into a member so that a reference can be returned. The next call overwrites
// that member, so a caller that needs the old text must copy it.
Tarvo::CString& ClassicBrowserNodeAdapter::GetStatusText() {
  fStatusText = fPane.GetStatusText();
  return fStatusText;
}
void ClassicBrowserNodeAdapter::SetStatusText(const Tarvo::CString& text, bool flag) {
  fPane.SetStatusText(text, flag);
}
bool ClassicBrowserNodeAdapter::GetStatusFlag() { return fPane.GetStatusFlag(); }
Tarvo::CString ClassicBrowserNodeAdapter::GetTypedText() { return fPane.GetTypedText(); }
bool ClassicBrowserNodeAdapter::IsGridLocked() { return fPane.Layout().IsGridLocked(); }
bool ClassicBrowserNodeAdapter::IsThumbnailsOnly() { return fPane.Layout().IsThumbnailsOnly(); }
void ClassicBrowserNodeAdapter::SetThumbnailsOnly(bool on) { fPane.Layout().SetThumbnailsOnly(on); }
void ClassicBrowserNodeAdapter::GetThumbnailSizeRange(int32_t& minimum, int32_t& maximum) {
  fPane.Layout().GetThumbnailSizeRange(minimum, maximum);
}
int32_t ClassicBrowserNodeAdapter::GetThumbnailSize() { return fPane.GetThumbnailSize(); }
void ClassicBrowserNodeAdapter::SetThumbnailSize(int32_t size, bool update) {
  fPane.Layout().SetThumbnailSizeKeepingFocus(size, update);
}
int32_t ClassicBrowserNodeAdapter::GetTextLineCount() { return fPane.GetTextLineCount(); }
int32_t ClassicBrowserNodeAdapter::GetLayoutParameter() {
  return fPane.Layout().GetLayoutParameter();
}
int32_t ClassicBrowserNodeAdapter::GetItemCount() { return fPane.GetShownCellCount(); }
int32_t ClassicBrowserNodeAdapter::GetSelectionCount() {
  return static_cast<int32_t>(GetSelection(false).size());
}
namespace {
/// The files the program itself keeps in a browsed folder (its sort order,
/// labels and ratings, exported and older caches): hidden, but none of the
/// folder's items that a person hid.
bool IsProgramsOwnFile(const BrowserNodeRef& node) {
  // The names are compared exactly, with case. An empty node or a container gives false, so a
  // folder that happens to bear one of these names still counts as an item that was hidden.
  static const std::set<std::string> kNames = {".KelvraSort", ".KelvraLabelsAndRatings", ".KelvraCache",
                                               ".KelvraCacheT", "Tovik Kelvra Cache.bc",
                                               "Tovik Kelvra Cache.zar"};
  return node && !node->IsContainer() && kNames.count(node->GetName().UTF8String()) != 0;
}
} // namespace

// Counts hidden cells without the program's own files. A null cell or a cell without a node is
// counted, since neither can be recognised as one of those files. With five hidden cells of which
// two are such files the result is 3.
int32_t ClassicBrowserNodeAdapter::GetHiddenItemCount() {
  int32_t count = 0;
  for (int32_t i = 0; i < fPane.GetHiddenCellCount(); ++i)
    if (BrowserCell* cell = fPane.GetHiddenCell(i); cell == nullptr || !IsProgramsOwnFile(cell->GetNode()))
      ++count;
  return count;
}
// The list belongs to the pane and is returned by reference, so a later change of the selection
// may show through it.
KelvraCore::NodeList& ClassicBrowserNodeAdapter::GetSelection(bool refresh) {
  return fPane.GetSelectedNodes(refresh);
}
BrowserNodeRef ClassicBrowserNodeAdapter::GetFirstSelectedNode() {
  const KelvraCore::NodeList& selected = fPane.GetSelectedNodes(false);
  return selected.empty() ? BrowserNodeRef() : selected.front();
}
BrowserNodeRef ClassicBrowserNodeAdapter::GetNodeAt(int32_t index) {
  BrowserCell* cell = fPane.GetShownCell(index);
  return cell != nullptr ? cell->GetNode() : BrowserNodeRef();
}
bool ClassicBrowserNodeAdapter::IsSelectionDirty() { return fPane.IsSelectionDirty(); }
// A null message is reported as handled, so the caller has nothing left to pass on.
bool ClassicBrowserNodeAdapter::HandleOther(Tarvo::CMessage* message) {
  return message == nullptr || fPane.HandleOther(*message);
}
// The result is true whatever the selection was before, so it does not tell whether anything
// changed.
bool ClassicBrowserNodeAdapter::SelectAll(int32_t how, bool notify) {
  fPane.SelectAll(how, notify);
  return true;
}
void ClassicBrowserNodeAdapter::SelectAllItems() { fPane.SelectAllCells(); }
bool ClassicBrowserNodeAdapter::SelectNone(int32_t how, bool notify) {
  fPane.SelectNone(how, notify);
  return true;
}
void ClassicBrowserNodeAdapter::SelectItemAbove(bool extend) { fPane.SelectItemAbove(extend); }
void ClassicBrowserNodeAdapter::SelectItemToLeft(bool extend) { fPane.SelectItemToLeft(extend); }
void ClassicBrowserNodeAdapter::SelectItemToRight(bool extend) { fPane.SelectItemToRight(extend); }
void ClassicBrowserNodeAdapter::SelectItemBelow(bool extend) { fPane.SelectItemBelow(extend); }

// An invisible pane is left alone entirely, its filter results included. For a visible one the
// results are dropped before the refresh, so that the refresh cannot fall back on old ones.
void ClassicBrowserNodeAdapter::RefreshItems() {
  if (!fPane.IsVisible())
    return;
  fPane.ForgetFilterResults();
  fPane.RefreshAfterFilterChange();
}

bool ClassicBrowserNodeAdapter::GetScrollTargetActivates() {
  return fPane.Reveal().GetScrollTargetActivates();
}

BrowserNodeRef ClassicBrowserNodeAdapter::GetOpenedNode() {
  BrowserCell* cell = fPane.GetLastDoubleClickedCell();
  return cell != nullptr ? cell->GetNode() : BrowserNodeRef();
}

// Fills the group only when it really is a menu; the cast also turns a null group into null, so
// both cases end here. With no applications found the menu keeps the content it came with.
void ClassicBrowserNodeAdapter::BuildOpenWithMenu(Tarvo::CGroupItem* group) {
  auto* menu = dynamic_cast<Tarvo::CMenu*>(group);
  if (menu == nullptr)
    return;
  std::vector<KelvraCore::Opener*> applications;
  KelvraCore::Opener* defaultApplication = nullptr;
  fPane.SelectionCommands().BuildOpenWithGroup(applications, defaultApplication);
  if (!applications.empty())
    ContextMenuServices(fPane.GetHost().GetServices()).FillOpenWithMenu(*menu, applications, defaultApplication);
}
int32_t ClassicBrowserNodeAdapter::GetViewMode() { return fPane.GetViewMode(); }
int32_t ClassicBrowserNodeAdapter::GetOrientation() {
  return fPane.Layout().GetRequestedOrientation();
}
void ClassicBrowserNodeAdapter::SetViewMode(int32_t mode) { fPane.Layout().SetViewMode(mode); }
void ClassicBrowserNodeAdapter::SetOrientation(int32_t orientation) {
  fPane.Layout().SetOrientation(orientation);
}
// Any one of the three is enough: scrolling, resizing, or an animated resize that is still
// pending.
bool ClassicBrowserNodeAdapter::IsBusy() {
  return fPane.IsScrolling() || fPane.IsResizing() || fPane.Layout().IsAnimatedResizePending();
}
// The selection anchor is an index among the shown cells. It is turned into a cell on each call,
// and a null cell gives an empty reference.
BrowserNodeRef ClassicBrowserNodeAdapter::GetFocusNode() {
  BrowserCell* cell = fPane.GetShownCell(fPane.Anchor());
  return cell != nullptr ? cell->GetNode() : BrowserNodeRef();
}
void ClassicBrowserNodeAdapter::SetForceRedrawAfterSort(bool force) {
  fPane.Sorting().SetForceRedrawAfterSort(force);
}
bool ClassicBrowserNodeAdapter::HasTextLines() { return !fPane.Layout().IsThumbnailsOnlyActive(); }
void ClassicBrowserNodeAdapter::FitThumbnailSize(int32_t size) {
  fPane.Layout().FitThumbnailsToView(size);
}
void ClassicBrowserNodeAdapter::ScrollToSelection() { fPane.ScrollToFocusCell(); }

// Rename, trash, ratings and labels ---------------------------------------------------------

void ClassicBrowserNodeAdapter::EndInlineRename() { fPane.CloseEditField(); }
void ClassicBrowserNodeAdapter::CloseEditField() { fPane.CloseEditField(); }
// The answer comes from a remembered state. When that state is marked unsure it is brought up to
// date first, without verifying files, so that a query made for a menu stays cheap;
// UpdateDevelopSettingsState(true) is the way to ask for the fuller check. CanCopyDevelopSettings
// works alike.
bool ClassicBrowserNodeAdapter::CanApplyDevelopSettings() {
  if (fPane.SelectionCommands().DevelopSettingsUnsure())
    fPane.SelectionCommands().UpdateDevelopSettingsState(false);
  return fPane.SelectionCommands().CanApplyDevelopSettings();
}
bool ClassicBrowserNodeAdapter::CanCopyDevelopSettings() {
  if (fPane.SelectionCommands().DevelopSettingsUnsure())
    fPane.SelectionCommands().UpdateDevelopSettingsState(false);
  return fPane.SelectionCommands().CanCopyDevelopSettings();
}
bool ClassicBrowserNodeAdapter::CopyDevelopSettings() {
  return fPane.SelectionCommands().CopyDevelopSettings();
}
bool ClassicBrowserNodeAdapter::PasteDevelopSettings(const DevelopSettingsRequest& request) {
  // The namespace must be written out: inside this class the plain name finds the member function,
  // which hides the free function of the same name and does not take the pane.
  return KelvraUI::PasteDevelopSettings(fPane, request);
}
void ClassicBrowserNodeAdapter::UpdateDevelopSettingsState(bool verifyFiles) {
  fPane.SelectionCommands().UpdateDevelopSettingsState(verifyFiles);
}
bool ClassicBrowserNodeAdapter::HasIngredients() {
  return fPane.SelectionCommands().HasIngredients();
}
void ClassicBrowserNodeAdapter::UpdateIngredientsState() {
  fPane.SelectionCommands().UpdateIngredientsState();
}
Tarvo::CGroupItem* ClassicBrowserNodeAdapter::GetContextMenu(const BrowserNodeRef& node) {
  return fPane.GetCellContextMenu(node);
}
void ClassicBrowserNodeAdapter::RenameNode(const BrowserNodeRef& node) { fPane.RenameNode(node); }
void ClassicBrowserNodeAdapter::RenameFirstSelected() {
  const KelvraCore::NodeList& selected = fPane.GetSelectedNodes(false);
  if (!selected.empty())
    fPane.RenameNode(selected.front());
}
void ClassicBrowserNodeAdapter::SetRenameSucceeded(bool succeeded) {
  fPane.Renaming().SetRenameSucceeded(succeeded);
}
bool ClassicBrowserNodeAdapter::CanDeleteSelection() {
  return fPane.SelectionCommands().CanDeleteSelection();
}
void ClassicBrowserNodeAdapter::DeleteSelection() { fPane.MoveSelectionToTrash(); }
bool ClassicBrowserNodeAdapter::DeleteNodes(const KelvraCore::NodeList& nodes, bool option,
                                            bool withUndo) {
  return fPane.SelectionCommands().DeleteNodes(nodes, option ? 1 : 0, withUndo);
}
bool ClassicBrowserNodeAdapter::CanRateSelection() {
  return fPane.SelectionCommands().CanLabelOrRateSelection();
}
void ClassicBrowserNodeAdapter::SetLabel(int32_t label) {
  fPane.SelectionCommands().SetSelectionLabel(label);
}
void ClassicBrowserNodeAdapter::SetRating(int32_t rating) {
  fPane.SelectionCommands().SetSelectionRating(rating);
}
void ClassicBrowserNodeAdapter::AdjustRating(int32_t step) {
  fPane.SelectionCommands().AdjustSelectionRating(step);
}
void ClassicBrowserNodeAdapter::ToggleRating() {
  fPane.SelectionCommands().ToggleSelectionRating();
}

// Gives an existing cell another node. Hidden cells are searched as well unless shownOnly is set,
// and shown ones come first. If either node is empty, or the old one has no cell in the places
// searched, nothing happens and no cell is created.
void ClassicBrowserNodeAdapter::ReplaceNode(const BrowserNodeRef& oldNode,
                                            const BrowserNodeRef& newNode, bool shownOnly) {
  if (!oldNode || !newNode)
    return;
  BrowserCell* cell = fPane.FindShownCell(oldNode);
  if (cell == nullptr && !shownOnly)
    cell = fPane.FindHiddenCell(oldNode);
  if (cell != nullptr)
    fPane.ReplaceCellNode(*cell, newNode);
}

bool ClassicBrowserNodeAdapter::RevealNode(const BrowserNodeRef& node, bool select, bool activate) {
  if (!node)
    return false;
  return RevealNodes(KelvraCore::NodeList{node}, select, activate);
}

// True means that the cell exists, whether or not revealing it worked. With select the node goes
// through RevealNodes, so besides being scrolled to and selected it can set off a waiting launch
// action or, during loading, become a scroll target.
bool ClassicBrowserNodeAdapter::AddNodeCell(const BrowserNodeRef& node, bool select) {
  if (!node || fPane.AddCell(node, true) == nullptr)
    return false;
  if (select)
    RevealNode(node, true, false);
  return true;
}

// Scrolls to the first node and, with select, selects all listed nodes that are shown. When that
// cannot be done yet, the nodes are kept as scroll targets for the pane to use later, and the
// result is still true. False is returned just for an empty list or an empty first node.
bool ClassicBrowserNodeAdapter::RevealNodes(const KelvraCore::NodeList& nodes, bool select,
                                            bool activate) {
  if (nodes.empty() || !nodes.front())
    return false;
  const BrowserNodeRef& node = nodes.front();
  const bool loading = fPane.GetHost().IsLoading();
  // During loading a reveal without selection is merely remembered, even if the cell is already
  // there. A reveal with selection goes on and acts at once when the first node is shown. The
  // launch flags stay set on this early return, as RunLaunchActions is not reached.
  if (loading && !select) {
    fPane.Reveal().SetScrollTargetNodes(nodes, false, false);
    return true;
  }
  long index = -1;
  if (fPane.FindShownCell(node, &index) == nullptr) {
    // The pending focus node is one that AddNodeToSelection was asked to select while its cell was
    // hidden. If it is the node now revealed, the request is carried out here: the scroll target
    // selects it even when the caller passed select as false.
    const BrowserNodeRef pending = fPane.Reveal().TakePendingFocusNode();
    fPane.Reveal().SetScrollTargetNodes(nodes, select || node == pending, false);
    // A member hidden in a collapsed stack: the stack opens.
    if (BrowserCell* hidden = fPane.FindHiddenCell(node);
        hidden != nullptr && hidden->IsInCollapsedStack()) {
      // The scroll targets were set above, before the stack opens, because the rebuild at the end
      // is what makes the member appear and it must find them in place. The open state is saved
      // before the rebuild, so content built from the saved information has the stack open too.
      const std::set<int32_t> numbers{hidden->GetStackNumber()};
      fPane.ExpandStacks(&numbers);
      fPane.SaveDirinfo(false, false);
      fPane.RebuildContent();
    }
    return true;
  }
  fPane.ScrollCellIntoView(index, true);
  if (select) {
    // One mark for each shown cell, all false at first. The index that FindShownCell writes is a
    // position in the same row, so it can be used as it is; empty nodes and nodes without a shown
    // cell leave no mark.
    Tarvo::CSelectionArray selection(static_cast<unsigned long>(fPane.GetShownCellCount()), false,
                                     16);
    for (const BrowserNodeRef& listed : nodes)
      if (long at = -1; listed && fPane.FindShownCell(listed, &at) != nullptr && at >= 0)
        selection[at] = true;
    fPane.SetSelection(selection, 2, false);
  }
  // Reached only when the first node is on view, after the selection is set, so an action that
  // works on the selection gets the new one. Without select a waiting export is dropped, while the
  // other actions may still run.
  RunLaunchActions(select, activate);
  return true;
}

// Selection, stack and item queries -------------------------------------------------------

void ClassicBrowserNodeAdapter::SelectedRange(long& first, long& last) const {
  first = last = -1;
  for (long i = 0; i < fPane.GetShownCellCount(); ++i)
    if (BrowserCell* cell = fPane.GetShownCell(i); cell != nullptr && cell->IsSelected()) {
      if (first < 0)
        first = i;
      last = i;
    }
}

// While the host loads, the nodes are kept as scroll targets that select, since their cells may
// not exist yet. Otherwise the nodes that are shown are marked in the selection at once. Unlike
// RevealNodes this neither scrolls nor runs a launch action, and an empty list hands on a
// selection without any mark.
void ClassicBrowserNodeAdapter::RevealNewNodes(const KelvraCore::NodeList& nodes) {
  if (fPane.GetHost().IsLoading() && !nodes.empty()) {
    fPane.Reveal().SetScrollTargetNodes(nodes, true, false);
    return;
  }
  const long count = fPane.GetShownCellCount();
  Tarvo::CSelectionArray marks(static_cast<unsigned long>(count), false, 16);
  for (const BrowserNodeRef& node : nodes) {
    long index = -1;
    if (node && fPane.FindShownCell(node, &index) != nullptr && index >= 0)
      marks[index] = true;
  }
  fPane.SetSelection(marks, 2, false);
}

// Goes by the order of the shown cells and does not wrap: the first cell, an empty node and a node
// that is not shown all give an empty reference.
BrowserNodeRef ClassicBrowserNodeAdapter::GetPreviousNode(const BrowserNodeRef& node) {
  long index = -1;
  if (!node || fPane.FindShownCell(node, &index) == nullptr || index <= 0)
    return BrowserNodeRef();
  BrowserCell* cell = fPane.GetShownCell(index - 1);
  return cell != nullptr ? cell->GetNode() : BrowserNodeRef();
}

// The last position with a successor is the count less 2. Among 5 cells, index 3 leads to cell 4,
// while index 4 is greater than 3 and gives an empty reference. The node of the last cell does not
// wrap to the first.
BrowserNodeRef ClassicBrowserNodeAdapter::GetNextNode(const BrowserNodeRef& node) {
  long index = -1;
  if (!node || fPane.FindShownCell(node, &index) == nullptr || index < 0 ||
      index > fPane.GetShownCellCount() - 2)
    return BrowserNodeRef();
  BrowserCell* cell = fPane.GetShownCell(index + 1);
  return cell != nullptr ? cell->GetNode() : BrowserNodeRef();
}

// The list is cleared first, so it comes back empty for a node that is not shown or is not the top
// of a collapsed stack. Members of an open stack are not collected here, as they have cells of
// their own on view.
void ClassicBrowserNodeAdapter::GetStackMembers(const BrowserNodeRef& node,
                                                KelvraCore::NodeList& out) {
  out.clear();
  BrowserCell* cell = node ? fPane.FindShownCell(node) : nullptr;
  if (cell != nullptr && cell->IsCollapsedStackTop())
    fPane.CollectStackMembers(cell->GetStackNumber(), out);
}

// Compares the first two nodes of the list and does not look at later ones. The first must have a
// shown cell with a stack number other than 0, which stands for no stack.
bool ClassicBrowserNodeAdapter::AreInSameStack(const KelvraCore::NodeList& nodes) {
  if (nodes.size() < 2)
    return false;
  BrowserCell* first = fPane.FindShownCell(nodes.front());
  if (first == nullptr || first->GetStackNumber() == 0)
    return false;
  const BrowserNodeRef& second = *std::next(nodes.begin());
  // Hidden cells are tried first for the second node, since in a collapsed stack the members below
  // the top are hidden; in an open stack the shown cells supply it.
  BrowserCell* other = fPane.FindHiddenCell(second);
  if (other == nullptr)
    other = fPane.FindShownCell(second);
  return other != nullptr && other->GetStackNumber() == first->GetStackNumber();
}

// Works for shown and hidden members alike: the hidden cells are searched when no shown cell was
// found, and index is then the position within the list that had the cell. A cell whose stack
// number is 0 or less is left as it is.
void ClassicBrowserNodeAdapter::RemoveFromStack(const BrowserNodeRef& node) {
  if (!node)
    return;
  long index = -1;
  BrowserCell* cell = fPane.FindShownCell(node, &index);
  if (cell == nullptr && index < 0)
    cell = fPane.FindHiddenCell(node, &index);
  if (cell == nullptr || cell->GetStackNumber() <= 0)
    return;
  long shown = -1;
  fPane.DetachFromStack(cell, index, shown);
}

// The result says whether the node is shown, not whether it had been selected. The loop goes on
// after a match, so further cells with the same node are treated too.
bool ClassicBrowserNodeAdapter::DeselectNode(const BrowserNodeRef& node) {
  bool found = false;
  for (long i = 0; i < fPane.GetShownCellCount(); ++i) {
    BrowserCell* cell = fPane.GetShownCell(i);
    if (cell == nullptr || !node || cell->GetNode() != node)
      continue;
    found = true;
    // AddNodeToSelection makes the very same SelectCell call for a cell that is not selected. The
    // test of the present state is therefore what makes this method deselect and the other one
    // select; without it the cell could change the wrong way.
    if (cell->IsSelected())
      fPane.SelectCell(i, false, true, 2, false);
  }
  return found;
}

bool ClassicBrowserNodeAdapter::AddNodeToSelection(const BrowserNodeRef& node) {
  if (!node)
    return false;
  bool found = false;
  for (long i = 0; i < fPane.GetShownCellCount(); ++i) {
    BrowserCell* cell = fPane.GetShownCell(i);
    if (cell == nullptr || cell->GetNode() != node)
      continue;
    found = true;
    if (!cell->IsSelected())
      fPane.SelectCell(i, false, true, 2, false);
  }
  // A node whose cell is hidden cannot be selected now, so it is left as the pending focus node,
  // which RevealNodes takes up once the node is revealed. The result stays false in that case.
  if (!found && fPane.FindHiddenCell(node) != nullptr)
    fPane.Reveal().SetPendingFocusNode(node);
  return found;
}

// Makes sure the node has a cell; without rename that is all. With rename the new cell becomes the
// sole selection, is scrolled into view and gets its edit field, in that order, so that the field
// opens on a cell the user can see.
void ClassicBrowserNodeAdapter::InsertNode(const BrowserNodeRef& node, bool rename) {
  BrowserCell* cell = node ? fPane.EnsureCellForNode(node) : nullptr;
  if (cell == nullptr || !rename)
    return;
  // The selection is cleared without notifying and the cell's own flag is set directly, so nobody
  // has heard of the change yet. The SelectionChanged call at the end reports both steps as one,
  // after the editing has begun.
  fPane.SelectNone(2, false);
  cell->SetSelected(true);
  // The cell's position has to be looked up, as EnsureCellForNode returns the cell alone. A cell
  // that is not among the shown ones gives a negative index and is not scrolled to.
  const long index = BrowserPane::IndexOfCell(fPane.Cells(), cell);
  if (index >= 0)
    fPane.ScrollCellIntoView(index, false);
  fPane.BeginInlineRename(*cell);
  fPane.SelectionChanged(1, false);
}

void ClassicBrowserNodeAdapter::GetSelectionGroups(std::list<KelvraCore::NodeList>& out) {
  fPane.AppendSelectedNodes(out);
}

// Works out which position to select once the marked ones are gone: the first gap inside the
// selection, else the cell after it, else the cell before it, else -1. The result is a position in
// the row as it was before the removal.
long ClassicBrowserNodeAdapter::ChooseAfterRemoval(const std::vector<bool>& selected) {
  long first = -1, last = -1, count = 0;
  for (long i = 0; i < static_cast<long>(selected.size()); ++i)
    if (selected[i]) {
      if (first < 0)
        first = i;
      last = i;
      ++count;
    }
  if (count == 0)
    return -1;
  // The span is longer than the count exactly when there is a gap. With positions 1 and 3 of 5
  // marked the span is 3 and the count 2, so 2 is returned. With 1 and 2 marked both are 2, and
  // the search goes on behind the selection.
  if (last - first + 1 != count) {
    for (long i = first + 1; i < last; ++i)
      if (!selected[i])
        return i;
  }
  // With positions 1 and 2 of 4 marked this gives 3. With 1 and 2 of 3 there is nothing behind, so
  // the line below gives 0. When the marks reach from 0 to the end no cell remains, and the result
  // is -1.
  if (last + 1 < static_cast<long>(selected.size()))
    return last + 1;
  return first > 0 ? first - 1 : -1;
}

// Must run while the cells to be removed are still shown and selected, as it reads the selection
// from them. It keeps the chosen cell's node and not its position, because positions shift when
// cells go. Without a choice an earlier scroll target stays as it was.
void ClassicBrowserNodeAdapter::PrepareSelectionAfterRemoval() {
  std::vector<bool> selected;
  for (long i = 0; i < fPane.GetShownCellCount(); ++i) {
    BrowserCell* cell = fPane.GetShownCell(i);
    selected.push_back(cell != nullptr && cell->IsSelected());
  }
  const long chosen = ChooseAfterRemoval(selected);
  if (chosen < 0)
    return;
  if (BrowserCell* cell = fPane.GetShownCell(chosen))
    fPane.Reveal().SetScrollTargetNode(cell->GetNode(), true, false);
}

// Calls visit for the selected cells in shown order until it returns false. The range is found
// once beforehand, but each cell is tested again, because the range can contain unselected ones.
template <class Visit> void ClassicBrowserNodeAdapter::VisitSelectedCells(Visit visit) const {
  long first = -1, last = -1;
  SelectedRange(first, last);
  // The test of first is needed because an empty selection gives -1 for both ends: the loop would
  // otherwise run once, with index -1.
  for (long i = first; first >= 0 && i <= last; ++i)
    if (BrowserCell* cell = fPane.GetShownCell(i); cell != nullptr && cell->IsSelected())
      if (!visit(*cell))
        return;
}

// Appends to the list without clearing it, so records the caller already holds stay. Cells without
// a node are left out.
void ClassicBrowserNodeAdapter::GetSelectionRatings(std::vector<NodeRatingRecord>& out) {
  VisitSelectedCells([&](BrowserCell& cell) {
    if (cell.GetNode()) {
      // Label and rating are made sure of before the rating is read, as a cell may not have loaded
      // them yet. GetSelectionLabels does the same for the label.
      cell.EnsureLabelAndRating();
      out.push_back({cell.GetNode(), cell.GetRating()});
    }
    return true;
  });
}

void ClassicBrowserNodeAdapter::GetSelectionLabels(std::vector<NodeLabelRecord>& out) {
  VisitSelectedCells([&](BrowserCell& cell) {
    if (cell.GetNode()) {
      cell.EnsureLabelAndRating();
      out.push_back({cell.GetNode(), cell.GetLabel()});
    }
    return true;
  });
}

void ClassicBrowserNodeAdapter::ForEachSelectedNode(const NodeCallback& callback) {
  if (callback == nullptr)
    return;
  // The callback's result steers the walk: false ends it. A selected cell without a node is not
  // skipped as it is for the ratings, so the callback must be ready for an empty reference.
  VisitSelectedCells([&](BrowserCell& cell) { return callback(cell.GetNode()); });
}

// Without a current node, or in one that does not support a user order, no bit is set.
// UpdateMenuItem tests these bits, so the stack commands that depend on the selection are then all
// disabled.
uint32_t ClassicBrowserNodeAdapter::GetSelectionStackState() {
  const BrowserNodeRef current = fPane.GetHost().GetCurrentNode();
  if (!current || !current->SupportsUserSortOrder())
    return 0;
  return ComputeSelectionStackState();
}

// Bits of the result: 0x01 the selection can be grouped, 0x02 it contains a stacked cell, 0x04 a
// single member that is not the top, 0x08 a single top of a closed stack, with 0x20 or 0x10 for
// its onion skin on or off, 0x40 a collapsed and 0x80 an expanded stack among those looked at.
uint32_t ClassicBrowserNodeAdapter::ComputeSelectionStackState() const {
  long first = -1, last = -1;
  SelectedRange(first, last);
  uint32_t state = 0;
  int32_t selected = 0, stacked = 0, firstStack = 0, lastStack = 0;
  bool collapsed = false, expanded = false, brokeOff = false;
  BrowserCell* firstCell = nullptr;
  for (long i = first; first >= 0 && i <= last; ++i) {
    BrowserCell* cell = fPane.GetShownCell(i);
    if (cell == nullptr || !cell->IsSelected())
      continue;
    ++selected;
    if (firstCell == nullptr)
      firstCell = cell;
    const int32_t number = cell->GetStackNumber();
    if (number <= 0)
      continue;
    // The state of a stack is noted when its number first turns up, not for each of its cells.
    // This stands before the break below, so when a second stack ends the loop its state has been
    // noted as well; stacks after the second are not looked at.
    if (number != lastStack) {
      (cell->IsCollapsedStackTop() ? collapsed : expanded) = true;
      lastStack = number;
    }
    state |= 0x02;
    if (firstStack == 0)
      firstStack = number;
    else if (number != firstStack) {
      // Cells from two different stacks rule out grouping, so the walk can stop. The counts are
      // incomplete from here on, which is why the grouping test below asks for brokeOff first.
      brokeOff = true;
      break;
    }
    ++stacked;
  }
  // Grouping needs at least two cells, at most one stack, and something to add. Stack numbers 3,
  // 3, 0 give selected 3 and stacked 2, so the bit is set; 3, 3 gives 2 and 2, and the whole
  // selection is in one stack already.
  if (!brokeOff && selected > 1 && stacked < selected)
    state |= 0x01;
  if (selected == 1 && firstCell != nullptr && firstCell->GetStackNumber() > 0) {
    bool open = false;
    // IsStackTop also reports through open whether the stack is open. A single top of an open
    // stack therefore gets none of the bits 0x04 to 0x20, just 0x02 and the state bit noted in the
    // loop.
    if (!firstCell->IsStackTop(&open))
      state |= 0x04;
    else if (!open) {
      KelvraStack* stack = firstCell->GetStack();
      state |= 0x08 | (stack != nullptr && stack->onionSkin != 0 ? 0x20 : 0x10);
    }
  }
  if (collapsed)
    state |= 0x40;
  if (expanded)
    state |= 0x80;
  return state;
}

// Counts items over both shown and hidden cells, a stack counting as one. Three loose files and a
// stack of four give 4. Folders and rejected files are left out when the host does not show them,
// and a window mode other than 1 gives 0.
int32_t ClassicBrowserNodeAdapter::CountDisplayedItems() {
  BrowserPaneHost& host = fPane.GetHost();
  if (host.GetWindowMode() != 1)
    return 0;
  std::set<int32_t> stacks;
  int32_t count = 0;
  auto countCell = [&](BrowserCell* cell) {
    if (cell == nullptr || !cell->GetNode())
      return;
    if (const int32_t number = cell->GetStackNumber(); number > 0) {
      KelvraStack* stack = cell->GetStack();
      // A stack that knows its top cell is counted through that cell and its other members are
      // skipped. If the top is not known, the first member met stands for the stack, and the set
      // of numbers already seen keeps the others out.
      if (stack != nullptr && stack->topCell != nullptr ? stack->topCell != cell
                                                        : !stacks.insert(number).second)
        return;
    }
    const BrowserNodeRef& node = cell->GetNode();
    if (node->IsContainer() && !host.GetShowFolders())
      return;
    // With rejected files off, a negative rating leaves the item out, and so does a rating that
    // cannot be read. For a stack this falls on the cell that stands for it, so a rejected top
    // takes the whole stack out of the count.
    if (!host.GetShowRejectFiles()) {
      int32_t rating = 0;
      if (!node->GetRating(&rating, KelvraCore::CallbackRef()) || rating < 0)
        return;
    }
    ++count;
  };
  for (long i = 0; i < fPane.GetShownCellCount(); ++i)
    countCell(fPane.GetShownCell(i));
  for (long i = 0; i < fPane.GetHiddenCellCount(); ++i)
    countCell(fPane.GetHiddenCell(i));
  return count;
}

// Menus, commands and values -------------------------------------------------------------

namespace {

std::string IdName(const Tarvo::CObjID& id) { return id.GetNameString().UTF8String(); }

// Whole names are compared, with case; the beginning of a name does not match.
bool OneOf(const std::string& name, std::initializer_list<const char*> names) {
  for (const char* each : names)
    if (name == each)
      return true;
  return false;
}

} // namespace

// Lays the contents out within their group, less a strip at the top and one at the bottom. The
// frame is computed from the group's bounds each time and not from the contents' present frame, so
// repeated calls do not add up. If the window or either pane is not there, nothing changes.
void ClassicBrowserNodeAdapter::SetContentInsets(int32_t top, int32_t bottom) {
  Tarvo::CWindow* window = fPane.GetWindow();
  if (window == nullptr)
    return;
  Tarvo::CPane* contents =
      window->FindChildPane(Tarvo::CObjID("Kelvra/BrowserWindow/ThumbnailsContents"), true);
  Tarvo::CPane* group =
      window->FindChildPane(Tarvo::CObjID("Kelvra/BrowserWindow/ThumbnailsGroup"), true);
  if (contents == nullptr || group == nullptr)
    return;
  // The contents lie in the group: their frame is in its coordinates.
  Tarvo::CRectL r = group->Bounds();
  // With bounds from 0 to 600, a top of 30 and a bottom of 20 the contents reach from 30 to 580.
  // In a group just 40 high the bottom would come to 20, above the top, so it is held at 30 and
  // the frame is empty instead of inverted.
  r.top += top;
  r.bottom = std::max(r.top, r.bottom - bottom);
  if (r != contents->EnclosureView())
    contents->SetEnclosureView(r);
}

// Locking the grid brings up the thumbnail view first if another view is on, and the lock is set
// after that switch. Unlocking leaves the view mode as it is.
void ClassicBrowserNodeAdapter::SetGridLock(bool on) {
  if (on && fPane.GetViewMode() != BrowserPane::kThumbnailView)
    fPane.GetHost().SetViewMode(BrowserPane::kThumbnailView);
  fPane.Layout().SetGridLock(on);
}

// Sets the enabled, checked or radio state of the item the message names. False means that the
// name is not one of those handled here and the message has been left unchanged.
bool ClassicBrowserNodeAdapter::UpdateMenuItem(Tarvo::CMenuMessage& message) {
  const std::string name = IdName(message.ID());
  const bool grid = fPane.IsGridLayout();
  if (name == "ShowThumbnailOnly") {
    message.SetEnabled(grid);
    message.SetChecked(fPane.Layout().IsThumbnailsOnly());
  } else if (name == "GridLock") {
    message.SetEnabled(grid);
    message.SetChecked(fPane.Layout().IsGridLocked());
  } else if (name == "ThumbViewGroup") {
    message.SetEnabled(true);
    static const char* const kItems[] = {"View/Thumbnail", "View/Details", "View/List"};
    // The view mode is used as an index into kItems, so the order of the names has to follow the
    // values of the modes. The range test keeps any other mode from reading outside the array; no
    // radio item is set then.
    const int32_t mode = fPane.GetViewMode();
    if (mode >= 0 && mode <= 2)
      message.SetRadio(Tarvo::CItemID(kItems[mode]));
  } else if (name == "Ascending") {
    message.SetEnabled(true);
    message.SetChecked(!fPane.Sorting().IsSortDescending());
  } else if (name == "SortManually") {
    message.SetEnabled(true);
    message.SetChecked(fPane.Sorting().GetSortCriterion().key.UTF8String() == "user");
  } else if (name == "SortMenuGroup") {
    message.SetEnabled(true);
    // Named as the Sort menu names its items.
    const SortCriterion& criterion = fPane.Sorting().GetSortCriterion();
    // A copy is converted, because ConvertZString changes the string in place and the criterion is
    // the sorting's own object.
    Tarvo::CString shown = criterion.displayName;
    shown.ConvertZString();
    const Tarvo::CItemID chosen =
        MakeCommandID(Tarvo::CObjID("SortMenu"), {{Tarvo::CString("SortMenuName"), shown},
                                                  {Tarvo::CString("SortMenuName"), criterion.key}});
    // An empty id means that no item could be named, and the radio mark is then left alone.
    if (chosen != Tarvo::CItemID())
      message.SetRadio(chosen);
  } else if (name == "ExpandAllStacks") {
    message.SetEnabled(fPane.GetStacks().AnyCollapsedStack());
  } else if (name == "CollapseAllStacks") {
    message.SetEnabled(fPane.GetStacks().AnyExpandedStack());
  } else if (OneOf(name, {"StackGroup", "Stacks/Group", "StackUngroup", "Stacks/Ungroup",
                          "PromoteToTopOfStack", "ToggleStackStateOpen",
                          "ToggleStackStateClose"})) {
    // The bits are those of ComputeSelectionStackState, one for each command. Opening needs 0x40,
    // a collapsed stack in the selection, and closing needs 0x80, an expanded one. A selection
    // that holds both kinds enables both commands.
    const uint32_t state = GetSelectionStackState();
    const uint32_t bit = OneOf(name, {"StackGroup", "Stacks/Group"})       ? 0x01
                         : OneOf(name, {"StackUngroup", "Stacks/Ungroup"}) ? 0x02
                         : name == "PromoteToTopOfStack"                   ? 0x04
                         : name == "ToggleStackStateOpen"                  ? 0x40
                                                                           : 0x80;
    message.SetEnabled((state & bit) != 0);
  } else if (name == "FrameRate" || name == "submenu/StackFrameRate") {
    // The first selected node alone decides, also when several cells are selected. The command
    // that sets a frame rate picks its stack in the same way, so the menu and its effect agree.
    const BrowserNodeRef first = GetFirstSelectedNode();
    BrowserCell* cell = first ? fPane.FindShownCell(first) : nullptr;
    message.SetEnabled(cell != nullptr && cell->GetStackNumber() > 0);
  } else if (name == "StackFrameRateMenuGroup") {
    const BrowserNodeRef first = GetFirstSelectedNode();
    BrowserCell* cell = first ? fPane.FindShownCell(first) : nullptr;
    if (KelvraStack* stack = cell != nullptr ? cell->GetStack() : nullptr)
      message.SetRadio(stack->GetFrameRate().menuCommand);
  } else {
    return false;
  }
  return true;
}

bool ClassicBrowserNodeAdapter::HandleCommand(Tarvo::CCommandMessage& message) {
  const Tarvo::CObjID id = message.ID();
  const std::string name = IdName(id);
  // Taken once before any command runs; it sizes the mark arrays below and bounds the loops that
  // fill them, so the two always match.
  const long count = fPane.GetShownCellCount();
  if (id == Tarvo::kCmnd_SelectAll.ID()) {
    fPane.SelectAll(2, true);
  } else if (id == Tarvo::kCmnd_SelectNone.ID()) {
    fPane.SelectNone(2, true);
  } else if (name == "SelectLabeled" || name == "SelectUnlabeled") {
    // Labelled: a metadata object and a label text.
    const bool wantLabelled = name == "SelectLabeled";
    // Cells without a node stay unmarked for both commands. A node without metadata counts as
    // unlabelled, so SelectUnlabeled picks it up.
    Tarvo::CSelectionArray marks(static_cast<unsigned long>(count), false, 16);
    for (long i = 0; i < count; ++i) {
      BrowserCell* cell = fPane.GetShownCell(i);
      const BrowserNodeRef node = cell != nullptr ? cell->GetNode() : BrowserNodeRef();
      if (!node)
        continue;
      boost::shared_ptr<KelvraCore::Metadata> metadata;
      node->GetMetadata(&metadata, false, KelvraCore::CallbackRef(), 0, 0);
      const bool labelled =
          metadata && !KelvraCore::GetFieldDisplayString(node, metadata, Tarvo::CString("label"),
                                                         KelvraCore::FieldDisplayMode::ValueOnly)
                           .IsEmpty();
      // Equality serves both commands: with SelectLabeled the labelled cells are marked, with
      // SelectUnlabeled wantLabelled is false and the others are.
      marks[i] = labelled == wantLabelled;
    }
    fPane.SetSelection(marks, 2, true);
  } else if (name == "InvertSelection") {
    Tarvo::CSelectionArray marks(static_cast<unsigned long>(count), false, 16);
    // Remembers whether anything was selected at all. If not, the inverse is everything, and
    // SelectAll does that below in place of the marks.
    bool any = false;
    for (long i = 0; i < count; ++i) {
      BrowserCell* cell = fPane.GetShownCell(i);
      const bool selected = cell != nullptr && cell->IsSelected();
      any = any || selected;
      marks[i] = cell != nullptr && !selected;
    }
    if (any)
      fPane.SetSelection(marks, 2, true);
    else
      fPane.SelectAll(2, true);
  } else if (name == "Thumbnail/Rename") {
    RenameFirstSelected();
  } else if (OneOf(name, {"DadiZizu", "FileInfoWF", "Thumbnail/DadiZizu"})) {
    RunFileInfoCommand(fPane);
  } else if (OneOf(name, {"StackGroup", "Stacks/Group"})) {
    fPane.GroupSelectionIntoStack();
  } else if (OneOf(name, {"StackUngroup", "Stacks/Ungroup"})) {
    fPane.UngroupSelectedStacks();
  } else if (name == "ExpandAllStacks") {
    fPane.ExpandStacks(nullptr);
  } else if (name == "CollapseAllStacks") {
    fPane.CollapseStacks(nullptr);
  } else if (name == "PromoteToTopOfStack") {
    // Only the first selected cell is promoted. The loop stops there, since promoting may change
    // the order of the cells it is walking.
    for (long i = 0; i < count; ++i)
      if (BrowserCell* cell = fPane.GetShownCell(i); cell != nullptr && cell->IsSelected()) {
        fPane.PromoteToStackTop(cell);
        break;
      }
  } else if (name == "ToggleStackStateOpen" || name == "ToggleStackStateClose") {
    // The stack numbers are gathered before anything opens or closes, because that changes the
    // shown cells. The set keeps a stack with several selected cells from being named twice.
    std::set<int32_t> numbers;
    for (long i = 0; i < count; ++i)
      if (BrowserCell* cell = fPane.GetShownCell(i);
          cell != nullptr && cell->IsSelected() && cell->GetStackNumber() > 0)
        numbers.insert(cell->GetStackNumber());
    // With no stack in the selection nothing is done, so the saved information is not written for
    // a command without effect.
    if (!numbers.empty()) {
      if (name == "ToggleStackStateOpen")
        fPane.ExpandStacks(&numbers);
      else
        fPane.CollapseStacks(&numbers);
      fPane.RefreshFilterPanel();
      fPane.SaveDirinfo(false, false);
    }
  } else if (name.rfind("StackFrameRate", 0) == 0 && name != "StackFrameRateMenuGroup") {
    // The names of the single rates begin with the same text, so a prefix test catches them all.
    // The menu group's own name begins that way too and has to be excluded, or it would be taken
    // for a rate.
    const BrowserNodeRef first = GetFirstSelectedNode();
    BrowserCell* cell = first ? fPane.FindShownCell(first) : nullptr;
    if (KelvraStack* stack = cell != nullptr ? cell->GetStack() : nullptr) {
      // The command's name itself is handed on as the choice of rate. It is saved right away with
      // the folder's information, and if the first selected cell has no stack nothing is set or
      // saved.
      stack->SetFrameRateByCommand(Tarvo::CItemID(name.c_str()));
      fPane.SaveDirinfo(false, false);
    }
  }
  return true;
}

// Takes new values from controls and menus. The value's type is checked by a cast before it is
// read: a view group or slider message of another type changes nothing, while the sort direction
// falls back to toggling.
bool ClassicBrowserNodeAdapter::HandleValue(Tarvo::CValueMessage& message) {
  const std::string name = IdName(message.ID());
  if (name == "ThumbViewGroup") {
    if (const auto* radio = dynamic_cast<const Tarvo::CValMsg<Tarvo::CItemID>*>(&message)) {
      const std::string item = IdName(radio->value);
      // The item name is mapped to a mode, and -1 stands for a name that is not a view, for which
      // the host is not called.
      const int32_t mode = item == "View/Details"     ? BrowserPane::kDetailsView
                           : item == "View/Thumbnail" ? BrowserPane::kThumbnailView
                           : item == "View/List"      ? BrowserPane::kListView
                                                      : -1;
      if (mode >= 0)
        fPane.GetHost().SetViewMode(mode);
    }
  } else if (name == "Ascending") {
    // Checked means ascending.
    const auto* check = dynamic_cast<const Tarvo::CValMsg<bool>*>(&message);
    // A message with a bool sets the direction outright: true gives descending false. A message
    // without one flips the present direction, so a descending sort becomes ascending.
    const bool descending = check != nullptr ? !check->value : !fPane.Sorting().IsSortDescending();
    // A copy and not a reference: the sorting hands out its own criterion, and SetSortCriterion
    // would otherwise be given the very object it is about to set.
    const SortCriterion criterion = fPane.Sorting().GetSortCriterion();
    fPane.Sorting().SetSortCriterion(criterion, descending, true);
  } else if (name == "SortManually") {
    // Switching to the manual order keeps the present direction.
    fPane.Sorting().SetSortCriterionByKey(Tarvo::CString("user"),
                                          fPane.Sorting().IsSortDescending(), true);
  } else if (name == "Kelvra/BrowserWindow/Slider") {
    const auto* slider = dynamic_cast<const Tarvo::CValMsg<Tarvo::CNumber>*>(&message);
    if (slider == nullptr)
      return true;
    // An active grid lock is lifted while the size changes and set again at the end, after a
    // resize has been closed. It is remembered first, since the state cannot be asked for once the
    // lock is off.
    const bool relock = fPane.Layout().IsGridLockActive();
    if (relock)
      fPane.Layout().SetGridLock(false);
    // Messages of kind 5 open a resize before the new size is set, and those of kind 7 close it
    // after their own size has been set. Other kinds in between just set the size, so the last
    // value still falls within the resize.
    if (message.Kind() == 5)
      fPane.Layout().BeginThumbnailResize();
    // The slider's value is rounded to the nearest whole size and not cut off: 99.6 becomes 100.
    // The thumbnails-only setting and the number of text lines are passed back unchanged.
    fPane.Layout().SetThumbnailLayout(static_cast<int32_t>(std::lround(slider->value.Value())),
                                      fPane.Layout().IsThumbnailsOnly(), fPane.GetTextLineCount());
    if (message.Kind() == 7)
      fPane.Layout().EndThumbnailResize();
    if (relock)
      fPane.Layout().SetGridLock(true);
  } else if (name == "ShowThumbnailOnly") {
    // Laid out anew: the cells lose or regain the rows of their names.
    fPane.Layout().SetThumbnailLayout(fPane.GetThumbnailSize(), !fPane.Layout().IsThumbnailsOnly(),
                                      fPane.GetTextLineCount());
    fPane.UpdateView();
  } else if (name == "GridLock") {
    // Goes through the adapter's own SetGridLock, so locking from another view switches to
    // thumbnails first.
    SetGridLock(!fPane.Layout().IsGridLocked());
  }
  return true;
}

void ClassicBrowserNodeAdapter::RestoreFocusAfterOperation() { fPane.BecomeBullseye(false); }

} // namespace KelvraUI
