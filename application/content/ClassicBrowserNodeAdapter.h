//===- application/content/ClassicBrowserNodeAdapter.h - The pane's adapter -===//
//
// The node adapter of a content pane: it forwards the interface's
// operations to its pane. The pane makes it, registers it with its window
// and deletes it; the adapter never outlives the pane and owns nothing.
// The script selection cache, which no caller asks of an adapter, keeps
// the interface's default.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_CLASSICBROWSERNODEADAPTER_H
#define APPLICATION_CONTENT_CLASSICBROWSERNODEADAPTER_H

#include "application/content/BrowserNodeAdapter.h"

namespace KelvraUI {

class ClassicBrowserNodeAdapter : public BrowserNodeAdapter {
public:
  explicit ClassicBrowserNodeAdapter(BrowserPane& pane) : fPane(pane) {}

  void RebuildContent() override;
  void ClearContent() override;
  void FinishLoading() override;
  void AddItems(BrowserItemChanges& changes) override;
  void IgnoreNextAdd(const BrowserNodeRef& node) override;
  BrowserPane* GetBrowserPane() override { return &fPane; }
  BrowserWindow* GetBrowserWindow() override;
  void UpdateView() override;
  void ReleaseAllCellImages() override;
  void ZoomIn() override;
  void ZoomOut() override;
  void ReleaseCellImage(const BrowserNodeRef& node) override;
  void ReleaseCellImages(bool all) override;
  void RemoveAllCells(bool redraw) override;
  void RebuildCells(bool redraw) override;
  void SetLaunchFlag(LaunchFlag flag, bool on) override { FlagOf(flag) = on; }
  bool GetLaunchFlag(LaunchFlag flag) override { return FlagOf(flag); }
  bool GetLaunchOption(int index) const { return fOptions[index - 1]; }
  /// Clears the nine flags and options 1, 2 and 4; sets options 3 and 5.
  void ResetLaunchActions() override;
  void InvalidateMenus() override;
  bool UpdateMenuBar(Tarvo::CMenuBar* menuBar) override;
  bool UpdateLabelMenu(Tarvo::CMenu* menu, bool indent) override;
  /// After a reveal: the first armed launch action (export only when the
  /// target was selected, and only with an export name) goes to the
  /// window; then the launch values are reset. Answers the action that
  /// ran, kNoLaunch for none.
  enum LaunchAction : int32_t {
    kNoLaunch = -1,
    kLaunchExport,
    kLaunchFullScreenPreview,
    kLaunchSlideshow,
    kLaunchSlideshowOptions,
    kLaunchReviewMode,
    kLaunchFind,
    kLaunchFileInfo,
    kLaunchReturnToCaller
  };
  int32_t RunLaunchActions(bool selected, bool activate);
  /// True exactly when the pane is sorted by "user" (case-sensitive).
  bool ForcesUserOrder() const;
  SortCriterion& GetSortCriterion() override;
  void SetSortCriterionByKey(const Tarvo::CString& key, bool descending,
                             bool saveManualOrder) override;
  void SetSortCriterion(const SortCriterion& criterion, bool descending,
                        bool saveManualOrder) override;
  void Resort() override;
  void ResetUserSortOrder() override;
  void DiscardUserSortOrder() override;
  FilterSet* GetFilter() override;
  /// With a value chosen in some category of the filter: every choice is
  /// cleared, the set goes to the Filter panel's list, the content is
  /// rebuilt; true. False when nothing was chosen.
  bool ClearFilter() override;
  void ForgetAllNodesInFilter() override;
  NodeAliasTable* GetNodeAliasTable() override;
  void SetScrollTarget(const BrowserNodeRef& node, bool select, bool activate) override;
  void SetScrollTargets(const KelvraCore::NodeList& nodes, bool select, bool activate) override;
  BrowserNodeRef GetScrollTarget(bool& select) override;
  void SetPendingSelection(const BrowserNodeRef& node) override;
  void GetShownNodes(KelvraCore::NodeList& out, bool withStackMembers) override;
  void GetAllNodes(KelvraCore::NodeList& out) override;
  BrowserNodeRef GetNeighbourNode(const BrowserNodeRef& node, bool forward, bool wrap) override;
  void StopStackPlayback() override;
  bool IsSortReversed() override;
  void SaveDirinfo(bool ignoreSuspend) override;
  Tarvo::CString& GetStatusText() override;
  void SetStatusText(const Tarvo::CString& text, bool flag) override;
  bool GetStatusFlag() override;
  Tarvo::CString GetTypedText() override;
  bool IsGridLocked() override;
  bool IsThumbnailsOnly() override;
  void SetThumbnailsOnly(bool on) override;
  void GetThumbnailSizeRange(int32_t& minimum, int32_t& maximum) override;
  int32_t GetThumbnailSize() override;
  void SetThumbnailSize(int32_t size, bool update) override;
  int32_t GetTextLineCount() override;
  int32_t GetLayoutParameter() override;
  int32_t GetItemCount() override;
  int32_t GetSelectionCount() override;
  int32_t GetHiddenItemCount() override;
  KelvraCore::NodeList& GetSelection(bool refresh) override;
  BrowserNodeRef GetFirstSelectedNode() override;
  BrowserNodeRef GetNodeAt(int32_t index) override;
  bool IsSelectionDirty() override;
  bool HandleOther(Tarvo::CMessage* message) override;
  bool SelectAll(int32_t how, bool notify) override;
  void SelectAllItems() override;
  bool SelectNone(int32_t how, bool notify) override;
  void SelectItemAbove(bool extend) override;
  void SelectItemToLeft(bool extend) override;
  void SelectItemToRight(bool extend) override;
  void SelectItemBelow(bool extend) override;
  /// The filter's results are taken anew, while the pane shows.
  void RefreshItems() override;
  bool GetScrollTargetActivates() override;
  /// The node of the cell last double-clicked; empty when none.
  BrowserNodeRef GetOpenedNode() override;
  /// The selection's applications, through the menu services' filling.
  void BuildOpenWithMenu(Tarvo::CGroupItem* group) override;
  int32_t GetViewMode() override;
  int32_t GetOrientation() override;
  void SetViewMode(int32_t mode) override;
  void SetOrientation(int32_t orientation) override;
  bool IsBusy() override;
  BrowserNodeRef GetFocusNode() override;
  void SetForceRedrawAfterSort(bool force) override;
  bool HasTextLines() override;
  void FitThumbnailSize(int32_t size) override;
  void ScrollToSelection() override;
  // Rename, trash, ratings and labels: the pane's commands.
  void EndInlineRename() override;
  void CloseEditField() override;
  Tarvo::CGroupItem* GetContextMenu(const BrowserNodeRef& node) override;
  bool CanApplyDevelopSettings() override;
  bool CanCopyDevelopSettings() override;
  bool CopyDevelopSettings() override;
  bool PasteDevelopSettings(const DevelopSettingsRequest& request) override;
  void UpdateDevelopSettingsState(bool verifyFiles) override;
  bool HasIngredients() override;
  void UpdateIngredientsState() override;
  void RenameNode(const BrowserNodeRef& node) override;
  void RenameFirstSelected() override;
  void SetRenameSucceeded(bool succeeded) override;
  bool CanDeleteSelection() override;
  void DeleteSelection() override;
  bool DeleteNodes(const KelvraCore::NodeList& nodes, bool option, bool withUndo) override;
  bool CanRateSelection() override;
  void SetLabel(int32_t label) override;
  void SetRating(int32_t rating) override;
  void AdjustRating(int32_t step) override;
  void ToggleRating() override;
  /// The cell of oldNode shows newNode; shownOnly looks among the shown
  /// cells only, else among the hidden ones too.
  void ReplaceNode(const BrowserNodeRef& oldNode, const BrowserNodeRef& newNode,
                   bool shownOnly) override;
  /// A shown cell is scrolled into view (and selected alone when select);
  /// any other node becomes the scroll target.
  bool RevealNode(const BrowserNodeRef& node, bool select, bool activate) override;
  /// The same for a list: its first node is revealed, and with select the
  /// listed nodes are selected.
  bool RevealNodes(const KelvraCore::NodeList& nodes, bool select, bool activate) override;
  bool AddNodeCell(const BrowserNodeRef& node, bool select) override;
  // Selection, stack and item queries.
  void RevealNewNodes(const KelvraCore::NodeList& nodes) override;
  /// No wrap: empty before the first and after the last item.
  BrowserNodeRef GetPreviousNode(const BrowserNodeRef& node) override;
  BrowserNodeRef GetNextNode(const BrowserNodeRef& node) override;
  /// The hidden members of the node's collapsed stack.
  void GetStackMembers(const BrowserNodeRef& node, KelvraCore::NodeList& out) override;
  /// The first two nodes' cells belong to one stack.
  bool AreInSameStack(const KelvraCore::NodeList& nodes) override;
  void RemoveFromStack(const BrowserNodeRef& node) override;
  bool DeselectNode(const BrowserNodeRef& node) override;
  /// Selects the node's shown cells; a hidden node becomes the pane's
  /// pending-focus node (false).
  bool AddNodeToSelection(const BrowserNodeRef& node) override;
  void InsertNode(const BrowserNodeRef& node, bool rename) override;
  /// One list per selected cell: a wholly selected collapsed stack with
  /// all its members, any other cell its own node.
  void GetSelectionGroups(std::list<KelvraCore::NodeList>& out) override;
  /// The node to select once the selected items are gone becomes the
  /// scroll target: see ChooseAfterRemoval.
  void PrepareSelectionAfterRemoval() override;
  void GetSelectionRatings(std::vector<NodeRatingRecord>& out) override;
  void GetSelectionLabels(std::vector<NodeLabelRecord>& out) override;
  void ForEachSelectedNode(const NodeCallback& callback) override;
  /// The stack bits of the menus: 0x01 loose items among several, 0x02 a
  /// stack, 0x04 a member that is not the top, 0x08 a collapsed top (0x10
  /// without, 0x20 with onion skin), 0x40 a collapsed and 0x80 an expanded
  /// stack among the selection; 0 where the folder keeps no manual order.
  uint32_t GetSelectionStackState() override;
  /// The bits for the selection as it stands, whatever the folder.
  uint32_t ComputeSelectionStackState() const;
  int32_t CountDisplayedItems() override;

  // The window's menus, commands and control values.
  /// In the list, details or compact view the window first switches to
  /// thumbnails.
  void SetGridLock(bool on) override;
  bool UpdateMenuItem(Tarvo::CMenuMessage& message) override;
  bool HandleCommand(Tarvo::CCommandMessage& message) override;
  bool HandleValue(Tarvo::CValueMessage& message) override;

  /// The index to select after removing the selected ones: the first
  /// unselected after the first selected in a gapped selection, else the
  /// one after the last, else the one before the first; -1 for none.
  static long ChooseAfterRemoval(const std::vector<bool>& selected);
  void CollapseOpenStack() override;
  bool IsFlatView() override { return fClassicFlatView; }
  void SetFlatView(bool on) override { fClassicFlatView = on; }
  /// Places the window's thumbnails contents over its thumbnails group,
  /// the top moved down by `top` and the bottom up by `bottom`.
  void SetContentInsets(int32_t top, int32_t bottom) override;
  /// The pane becomes the window's keyboard focus again.
  void RestoreFocusAfterOperation() override;

  BrowserPane& GetPane() const { return fPane; }

private:
  void SelectedRange(long& first, long& last) const;
  /// Each selected shown cell from the first to the last selected index,
  /// until visit answers false.
  template <class Visit> void VisitSelectedCells(Visit visit) const;
  /// The launch flag's place: the nine actions first, then the options.
  bool& FlagOf(LaunchFlag flag) {
    const auto index = static_cast<int32_t>(flag);
    return index < 9 ? fLaunch[index] : fOptions[index - 9];
  }

  BrowserPane& fPane;
  bool fClassicFlatView = false;
  bool fLaunch[9] = {};
  bool fOptions[5] = {};
};

} // namespace KelvraUI

#endif
