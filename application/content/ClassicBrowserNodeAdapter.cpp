//===- application/content/ClassicBrowserNodeAdapter.cpp - The pane's adapter ===//
#include "application/content/ClassicBrowserNodeAdapter.h"

#include "application/content/BrowserCell.h"
#include "application/content/BrowserPane.h"
#include "framework/runtime/CMessage.h"

namespace KelvraUI {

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
  fPane.IgnoreNextAdd(node);
}

BrowserWindow* ClassicBrowserNodeAdapter::GetBrowserWindow() { return fPane.GetBrowserWindow(); }

void ClassicBrowserNodeAdapter::UpdateView() {
  fPane.RefreshCellSizes();
  fPane.RedrawView(true);
}

void ClassicBrowserNodeAdapter::ReleaseCellImage(const BrowserNodeRef& node) {
  if (BrowserCell* cell = fPane.FindShownCell(node)) {
    cell->SetRenditionState(BrowserCell::kNotExamined);
    cell->ReleaseImage();
  }
}

void ClassicBrowserNodeAdapter::ReleaseAllCellImages() { fPane.ReleaseAllCellImages(); }
void ClassicBrowserNodeAdapter::ZoomIn() { fPane.ZoomIn(); }
void ClassicBrowserNodeAdapter::ZoomOut() { fPane.ZoomOut(); }
void ClassicBrowserNodeAdapter::ReleaseCellImages(bool all) { fPane.ReleaseCellImages(all); }

void ClassicBrowserNodeAdapter::RemoveAllCells(bool redraw) { fPane.RemoveAllCells(redraw); }
void ClassicBrowserNodeAdapter::RebuildCells(bool redraw) { fPane.RebuildCells(redraw); }

void ClassicBrowserNodeAdapter::ResetLaunchActions() {
  for (bool& flag : fLaunch)
    flag = false;
  fOptions[0] = fOptions[1] = fOptions[3] = false;
  fOptions[2] = fOptions[4] = true;
}

void ClassicBrowserNodeAdapter::InvalidateMenus() { fPane.MarkMenusDirty(); }

bool ClassicBrowserNodeAdapter::ForcesUserOrder() const {
  // Case matters: only the built-in manual order is "user".
  return fPane.GetSortCriterion().key.UTF8String() == "user";
}

SortCriterion& ClassicBrowserNodeAdapter::GetSortCriterion() { return fPane.GetSortCriterion(); }
void ClassicBrowserNodeAdapter::SetSortCriterionByKey(const Tarvo::CString& key, bool descending,
                                                      bool saveManualOrder) {
  fPane.SetSortCriterionByKey(key, descending, saveManualOrder);
}

void ClassicBrowserNodeAdapter::SetSortCriterion(const SortCriterion& criterion, bool descending,
                                                 bool saveManualOrder) {
  fPane.SetSortCriterion(criterion, descending, saveManualOrder);
}

void ClassicBrowserNodeAdapter::Resort() { fPane.Resort(); }
void ClassicBrowserNodeAdapter::ResetUserSortOrder() { fPane.LoadUserOrder(); }
void ClassicBrowserNodeAdapter::DiscardUserSortOrder() { fPane.DiscardUserOrder(); }
FilterSet* ClassicBrowserNodeAdapter::GetFilter() { return &fPane.GetFilterSet(); }
void ClassicBrowserNodeAdapter::ForgetAllNodesInFilter() { fPane.ForgetAllNodesInFilter(); }
NodeAliasTable* ClassicBrowserNodeAdapter::GetNodeAliasTable() { return &fPane.GetNodeAliasTable(); }

void ClassicBrowserNodeAdapter::SetScrollTarget(const BrowserNodeRef& node, bool select,
                                                bool activate) {
  fPane.SetScrollTargetNode(node, select, activate);
}

void ClassicBrowserNodeAdapter::SetScrollTargets(const KelvraCore::NodeList& nodes, bool select,
                                                 bool activate) {
  fPane.SetScrollTargetNodes(nodes, select, activate);
}

BrowserNodeRef ClassicBrowserNodeAdapter::GetScrollTarget(bool& select) {
  select = fPane.GetScrollTargetSelects();
  return fPane.GetScrollTargetNode();
}

void ClassicBrowserNodeAdapter::SetPendingSelection(const BrowserNodeRef& node) {
  fPane.SetPendingSelection(node);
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

bool ClassicBrowserNodeAdapter::IsSortReversed() { return fPane.IsSortDescending(); }
void ClassicBrowserNodeAdapter::SaveDirinfo(bool ignoreSuspend) {
  fPane.SaveDirinfo(ForcesUserOrder(), ignoreSuspend);
}

Tarvo::CString& ClassicBrowserNodeAdapter::GetStatusText() {
  fStatusText = fPane.GetStatusText();
  return fStatusText;
}
void ClassicBrowserNodeAdapter::SetStatusText(const Tarvo::CString& text, bool flag) {
  fPane.SetStatusText(text, flag);
}
bool ClassicBrowserNodeAdapter::GetStatusFlag() { return fPane.GetStatusFlag(); }
Tarvo::CString ClassicBrowserNodeAdapter::GetTypedText() { return fPane.GetTypedText(); }
bool ClassicBrowserNodeAdapter::IsGridLocked() { return fPane.IsGridLocked(); }
bool ClassicBrowserNodeAdapter::IsThumbnailsOnly() { return fPane.IsThumbnailsOnly(); }
int32_t ClassicBrowserNodeAdapter::GetThumbnailSize() { return fPane.GetThumbnailSize(); }
int32_t ClassicBrowserNodeAdapter::GetTextLineCount() { return fPane.GetTextLineCount(); }
int32_t ClassicBrowserNodeAdapter::GetLayoutParameter() { return fPane.GetLayoutParameter(); }
int32_t ClassicBrowserNodeAdapter::GetItemCount() { return fPane.GetShownCellCount(); }
int32_t ClassicBrowserNodeAdapter::GetSelectionCount() {
  return static_cast<int32_t>(GetSelection(false).size());
}
int32_t ClassicBrowserNodeAdapter::GetHiddenItemCount() { return fPane.GetHiddenCellCount(); }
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
bool ClassicBrowserNodeAdapter::HandleOther(Tarvo::CMessage* message) {
  return message == nullptr || fPane.HandleOther(*message);
}
bool ClassicBrowserNodeAdapter::SelectAll(int32_t how, bool notify) {
  fPane.SelectAll(how, notify);
  return true;
}
void ClassicBrowserNodeAdapter::SelectAllItems() { fPane.SelectAllCells(); }
int32_t ClassicBrowserNodeAdapter::GetViewMode() { return fPane.GetViewMode(); }
int32_t ClassicBrowserNodeAdapter::GetOrientation() { return fPane.GetRequestedOrientation(); }
bool ClassicBrowserNodeAdapter::IsBusy() {
  return fPane.IsScrolling() || fPane.IsResizing() || fPane.IsAnimatedResizePending();
}
BrowserNodeRef ClassicBrowserNodeAdapter::GetFocusNode() {
  BrowserCell* cell = fPane.GetShownCell(fPane.Anchor());
  return cell != nullptr ? cell->GetNode() : BrowserNodeRef();
}
void ClassicBrowserNodeAdapter::SetForceRedrawAfterSort(bool force) {
  fPane.SetForceRedrawAfterSort(force);
}
bool ClassicBrowserNodeAdapter::HasTextLines() { return !fPane.IsThumbnailsOnlyActive(); }
void ClassicBrowserNodeAdapter::ScrollToSelection() { fPane.ScrollToFocusCell(); }

// Rename, trash, ratings and labels ---------------------------------------------------------

void ClassicBrowserNodeAdapter::EndInlineRename() { fPane.CloseEditField(); }
void ClassicBrowserNodeAdapter::CloseEditField() { fPane.CloseEditField(); }
void ClassicBrowserNodeAdapter::RenameNode(const BrowserNodeRef& node) { fPane.RenameNode(node); }
void ClassicBrowserNodeAdapter::RenameFirstSelected() {
  const KelvraCore::NodeList& selected = fPane.GetSelectedNodes(false);
  if (!selected.empty())
    fPane.RenameNode(selected.front());
}
void ClassicBrowserNodeAdapter::SetRenameSucceeded(bool succeeded) {
  fPane.SetRenameSucceeded(succeeded);
}
bool ClassicBrowserNodeAdapter::CanDeleteSelection() { return fPane.CanDeleteSelection(); }
void ClassicBrowserNodeAdapter::DeleteSelection() { fPane.MoveSelectionToTrash(); }
bool ClassicBrowserNodeAdapter::DeleteNodes(const KelvraCore::NodeList& nodes, bool option,
                                            bool withUndo) {
  return fPane.DeleteNodes(nodes, option ? 1 : 0, withUndo);
}
bool ClassicBrowserNodeAdapter::CanRateSelection() { return fPane.CanLabelOrRateSelection(); }
void ClassicBrowserNodeAdapter::SetLabel(int32_t label) { fPane.SetSelectionLabel(label); }
void ClassicBrowserNodeAdapter::SetRating(int32_t rating) { fPane.SetSelectionRating(rating); }
void ClassicBrowserNodeAdapter::AdjustRating(int32_t step) { fPane.AdjustSelectionRating(step); }
void ClassicBrowserNodeAdapter::ToggleRating() { fPane.ToggleSelectionRating(); }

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

bool ClassicBrowserNodeAdapter::RevealNode(const BrowserNodeRef& node, bool select, bool) {
  if (!node)
    return false;
  long index = -1;
  if (fPane.FindShownCell(node, &index) == nullptr) {
    fPane.SetScrollTargetNode(node, select, false);
    return true;
  }
  fPane.ScrollCellIntoView(index, true);
  if (select) {
    Tarvo::CSelectionArray selection(static_cast<unsigned long>(fPane.GetShownCellCount()), false,
                                     16);
    selection[index] = true;
    fPane.SetSelection(selection, 2, false);
  }
  return true;
}

} // namespace KelvraUI
