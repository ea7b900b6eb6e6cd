//===- application/content/BrowserNodeAdapter.cpp - Harmless defaults ----===//

#include "application/content/BrowserNodeAdapter.h"

namespace KelvraUI {

// Supplies neutral defaults for a browser content view: actions do nothing, and queries answer
// with null, empty, zero or a fixed value. The little state it keeps is the sort criterion and its
// direction, the status text and the flat-view flag. Of these, only the flat-view flag is stored
// by a setter here; the criterion and the text are handed out by reference, so callers can change
// them in place. A true result from an action does not show that anything happened, and callers
// must be ready for null pointers and empty node references.
BrowserNodeAdapter::BrowserNodeAdapter() = default;
BrowserNodeAdapter::~BrowserNodeAdapter() = default;

void BrowserNodeAdapter::RebuildContent() {}
// Null here means there is no filter to work on, so a caller has to test the pointer before using
// it.
FilterSet* BrowserNodeAdapter::GetFilter() { return nullptr; }
void BrowserNodeAdapter::RefreshItems() {}
bool BrowserNodeAdapter::ClearFilter() { return false; }
void BrowserNodeAdapter::Resort() {}
void BrowserNodeAdapter::ResetUserSortOrder() {}
void BrowserNodeAdapter::DiscardUserSortOrder() {}
void BrowserNodeAdapter::EndInlineRename() {}
void BrowserNodeAdapter::ClearContent() {}
void BrowserNodeAdapter::FinishLoading() {}
void BrowserNodeAdapter::AddItems(BrowserItemChanges&) {}
BrowserPane* BrowserNodeAdapter::GetBrowserPane() { return nullptr; }
BrowserWindow* BrowserNodeAdapter::GetBrowserWindow() { return nullptr; }
void BrowserNodeAdapter::UpdateView() {}
void BrowserNodeAdapter::ReleaseAllCellImages() {}
void BrowserNodeAdapter::ReleaseCellImage(const BrowserNodeRef&) {}
void BrowserNodeAdapter::RemoveAllCells(bool) {}
void BrowserNodeAdapter::ReleaseCellImages(bool) {}
void BrowserNodeAdapter::RebuildCells(bool) {}

void BrowserNodeAdapter::SetScrollTarget(const BrowserNodeRef&, bool, bool) {}
void BrowserNodeAdapter::SetScrollTargets(const KelvraCore::NodeList&, bool, bool) {}
// The flag argument is not written, so it keeps what the caller put in; the empty node reference
// is the answer to go by.
BrowserNodeRef BrowserNodeAdapter::GetScrollTarget(bool&) { return {}; }
// Reports true without revealing anything, whereas AddNodeCell below reports false because no cell
// was added.
bool BrowserNodeAdapter::RevealNode(const BrowserNodeRef&, bool, bool) { return true; }
bool BrowserNodeAdapter::RevealNodes(const KelvraCore::NodeList&, bool, bool) { return true; }
bool BrowserNodeAdapter::AddNodeCell(const BrowserNodeRef&, bool) { return false; }
bool BrowserNodeAdapter::GetScrollTargetActivates() { return false; }

void BrowserNodeAdapter::SetLaunchFlag(LaunchFlag, bool) {}
// Stays false even after SetLaunchFlag was called with true, since that call stores nothing.
bool BrowserNodeAdapter::GetLaunchFlag(LaunchFlag) { return false; }
void BrowserNodeAdapter::ResetLaunchActions() {}

void BrowserNodeAdapter::InvalidateMenus() {}
bool BrowserNodeAdapter::UpdateMenuBar(Tarvo::CMenuBar*) { return true; }
void BrowserNodeAdapter::BuildOpenWithMenu(Tarvo::CGroupItem*) {}
bool BrowserNodeAdapter::UpdateLabelMenu(Tarvo::CMenu*, bool) { return true; }
void BrowserNodeAdapter::CloseEditField() {}
void BrowserNodeAdapter::SetContentInsets(int32_t, int32_t) {}

// Returns the member itself, so an assignment through the reference lasts, while SetSortCriterion
// and SetSortCriterionByKey leave it unchanged.
SortCriterion& BrowserNodeAdapter::GetSortCriterion() { return fSortCriterion; }
bool BrowserNodeAdapter::IsSortReversed() { return fSortReversed; }
void BrowserNodeAdapter::SetSortCriterionByKey(const Tarvo::CString&, bool, bool) {}
void BrowserNodeAdapter::SetSortCriterion(const SortCriterion&, bool, bool) {}
void BrowserNodeAdapter::SaveDirinfo(bool) {}

// The reference is to the stored text and shares the adapter's lifetime. SetStatusText does not
// touch it, so text changes only through this reference.
Tarvo::CString& BrowserNodeAdapter::GetStatusText() { return fStatusText; }
void BrowserNodeAdapter::SetStatusText(const Tarvo::CString&, bool) {}
bool BrowserNodeAdapter::GetStatusFlag() { return false; }
Tarvo::CString BrowserNodeAdapter::GetTypedText() { return Tarvo::CString(); }

bool BrowserNodeAdapter::IsGridLocked() { return false; }
void BrowserNodeAdapter::SetGridLock(bool) {}
bool BrowserNodeAdapter::IsThumbnailsOnly() { return false; }
void BrowserNodeAdapter::SetThumbnailsOnly(bool) {}
// Neither bound is written; a caller that passes in 16 and 512 gets 16 and 512 back, so both need
// a value before the call.
void BrowserNodeAdapter::GetThumbnailSizeRange(int32_t&, int32_t&) {}
int32_t BrowserNodeAdapter::GetThumbnailSize() { return 0; }
void BrowserNodeAdapter::FitThumbnailSize(int32_t) {}
void BrowserNodeAdapter::SetThumbnailSize(int32_t, bool) {}
void BrowserNodeAdapter::ZoomIn() {}
void BrowserNodeAdapter::ZoomOut() {}
int32_t BrowserNodeAdapter::GetTextLineCount() { return 0; }
int32_t BrowserNodeAdapter::GetLayoutParameter() { return 2; }

bool BrowserNodeAdapter::CanApplyDevelopSettings() { return false; }
bool BrowserNodeAdapter::CanCopyDevelopSettings() { return false; }
// Returns true although CanApplyDevelopSettings answers false; the Can queries are what tell a
// caller whether the operation is available.
bool BrowserNodeAdapter::PasteDevelopSettings(const DevelopSettingsRequest&) { return true; }
bool BrowserNodeAdapter::CopyDevelopSettings() { return true; }
void BrowserNodeAdapter::UpdateDevelopSettingsState(bool) {}
bool BrowserNodeAdapter::HasIngredients() { return false; }
void BrowserNodeAdapter::UpdateIngredientsState() {}

int32_t BrowserNodeAdapter::GetHiddenItemCount() { return 0; }
int32_t BrowserNodeAdapter::CountDisplayedItems() { return 0; }
// Clearing matters for a list the caller reuses: one that arrives with three nodes leaves with
// none, so old nodes cannot pass for shown ones.
void BrowserNodeAdapter::GetShownNodes(KelvraCore::NodeList& out, bool) { out.clear(); }
void BrowserNodeAdapter::GetAllNodes(KelvraCore::NodeList& out) { out.clear(); }
// Leaves no groups at all, not one empty group, so a caller must not take the front element
// unchecked.
void BrowserNodeAdapter::GetSelectionGroups(std::list<KelvraCore::NodeList>& out) { out.clear(); }
BrowserNodeRef BrowserNodeAdapter::GetNeighbourNode(const BrowserNodeRef&, bool, bool) {
  return {};
}
BrowserNodeRef BrowserNodeAdapter::GetNodeAt(int32_t) { return {}; }
// A caller that rereads the selection only when it is dirty will reread it every time with this
// default.
bool BrowserNodeAdapter::IsSelectionDirty() { return true; }
bool BrowserNodeAdapter::CanDeleteSelection() { return false; }
void BrowserNodeAdapter::RevealNewNodes(const KelvraCore::NodeList&) {}
BrowserNodeRef BrowserNodeAdapter::GetOpenedNode() { return {}; }
void BrowserNodeAdapter::SetPendingSelection(const BrowserNodeRef&) {}
BrowserNodeRef BrowserNodeAdapter::GetPreviousNode(const BrowserNodeRef&) { return {}; }
// The empty reference ends a walk from node to node at its first step, in this direction as in
// GetPreviousNode.
BrowserNodeRef BrowserNodeAdapter::GetNextNode(const BrowserNodeRef&) { return {}; }
void BrowserNodeAdapter::GetStackMembers(const BrowserNodeRef&, KelvraCore::NodeList& out) {
  out.clear();
}
// False for every list, including an empty one or one with a single node.
bool BrowserNodeAdapter::AreInSameStack(const KelvraCore::NodeList&) { return false; }
void BrowserNodeAdapter::RemoveFromStack(const BrowserNodeRef&) {}
void BrowserNodeAdapter::SelectItemAbove(bool) {}
void BrowserNodeAdapter::SelectItemToLeft(bool) {}
void BrowserNodeAdapter::SelectItemToRight(bool) {}
void BrowserNodeAdapter::SelectItemBelow(bool) {}

bool BrowserNodeAdapter::HandleOther(Tarvo::CMessage*) { return true; }
bool BrowserNodeAdapter::UpdateMenuItem(Tarvo::CMenuMessage&) { return true; }
bool BrowserNodeAdapter::HandleCommand(Tarvo::CCommandMessage&) { return true; }
bool BrowserNodeAdapter::HandleValue(Tarvo::CValueMessage&) { return true; }

bool BrowserNodeAdapter::SelectNone(int32_t, bool) { return true; }
bool BrowserNodeAdapter::SelectAll(int32_t, bool) { return true; }
bool BrowserNodeAdapter::DeselectNode(const BrowserNodeRef&) { return true; }
bool BrowserNodeAdapter::AddNodeToSelection(const BrowserNodeRef&) { return true; }
void BrowserNodeAdapter::InsertNode(const BrowserNodeRef&, bool) {}
void BrowserNodeAdapter::SelectAllItems() {}
void BrowserNodeAdapter::DeleteSelection() {}
// True is returned with the nodes left in place, so it must not be read as proof of deletion.
bool BrowserNodeAdapter::DeleteNodes(const KelvraCore::NodeList&, bool, bool) { return true; }
void BrowserNodeAdapter::RenameNode(const BrowserNodeRef&) {}
void BrowserNodeAdapter::RenameFirstSelected() {}
NodeAliasTable* BrowserNodeAdapter::GetNodeAliasTable() { return nullptr; }
void BrowserNodeAdapter::ForgetAllNodesInFilter() {}
void BrowserNodeAdapter::IgnoreNextAdd(const BrowserNodeRef&) {}
void BrowserNodeAdapter::ReplaceNode(const BrowserNodeRef&, const BrowserNodeRef&, bool) {}

int32_t BrowserNodeAdapter::GetViewMode() { return 0; }
void BrowserNodeAdapter::SetViewMode(int32_t) {}
int32_t BrowserNodeAdapter::GetOrientation() { return 0; }
void BrowserNodeAdapter::SetOrientation(int32_t) {}
// Code that waits for the view to become idle goes on at once.
bool BrowserNodeAdapter::IsBusy() { return false; }
BrowserNodeRef BrowserNodeAdapter::GetFocusNode() { return {}; }
Tarvo::CGroupItem* BrowserNodeAdapter::GetContextMenu(const BrowserNodeRef&) { return nullptr; }

bool BrowserNodeAdapter::CanRateSelection() { return false; }
void BrowserNodeAdapter::SetLabel(int32_t) {}
void BrowserNodeAdapter::SetRating(int32_t) {}
void BrowserNodeAdapter::AdjustRating(int32_t) {}
void BrowserNodeAdapter::ToggleRating() {}
void BrowserNodeAdapter::ScrollToSelection() {}
void BrowserNodeAdapter::SetRenameSucceeded(bool) {}
void BrowserNodeAdapter::SetForceRedrawAfterSort(bool) {}
void BrowserNodeAdapter::PrepareSelectionAfterRemoval() {}
// Unlike the node lists above, the vector is not cleared: records already in it stay, so pass an
// empty one to get an empty answer. GetSelectionLabels behaves the same way.
void BrowserNodeAdapter::GetSelectionRatings(std::vector<NodeRatingRecord>&) {}
void BrowserNodeAdapter::GetSelectionLabels(std::vector<NodeLabelRecord>&) {}
// The callback is not called, so whatever a caller gathers through it keeps its starting value.
void BrowserNodeAdapter::ForEachSelectedNode(const NodeCallback&) {}
// A fixed answer, not derived from GetTextLineCount, which gives 0 here; changing one does not
// change the other.
bool BrowserNodeAdapter::HasTextLines() { return true; }
uint32_t BrowserNodeAdapter::GetSelectionStackState() { return 0; }
void BrowserNodeAdapter::StopStackPlayback() {}
bool BrowserNodeAdapter::IsFlatView() { return fFlatView; }
// The value is stored and IsFlatView returns it, but no rebuild or redraw follows from here.
void BrowserNodeAdapter::SetFlatView(bool on) { fFlatView = on; }
void BrowserNodeAdapter::CollapseOpenStack() {}

void BrowserNodeAdapter::RestoreFocusAfterOperation() {}

} // namespace KelvraUI
