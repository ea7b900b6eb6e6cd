//===- application/content/ClassicBrowserNodeAdapter.h - The pane's adapter -===//
//
// The node adapter of a content pane: it forwards the interface's
// operations to its pane. The pane makes it, registers it with its window
// and deletes it; the adapter never outlives the pane and owns nothing.
// Operations whose pane side is not built yet keep the interface's
// harmless defaults.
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
  void SetLaunchFullScreenPreview(bool on) override { fLaunch[0] = on; }
  void SetLaunchSlideshow(bool on) override { fLaunch[1] = on; }
  void SetLaunchSlideshowOptions(bool on) override { fLaunch[2] = on; }
  void SetLaunchReviewMode(bool on) override { fLaunch[3] = on; }
  void SetLaunchFind(bool on) override { fLaunch[4] = on; }
  void SetLaunchFileInfo(bool on) override { fLaunch[5] = on; }
  void SetLaunchExport(bool on) override { fLaunch[6] = on; }
  void SetLaunchReturnToCaller(bool on) override { fLaunch[7] = on; }
  void SetReturnWithSelection(bool on) override { fLaunch[8] = on; }
  void SetLaunchOption1(bool on) override { fOptions[0] = on; }
  void SetLaunchOption2(bool on) override { fOptions[1] = on; }
  void SetLaunchOption3(bool on) override { fOptions[2] = on; }
  void SetLaunchOption4(bool on) override { fOptions[3] = on; }
  void SetLaunchOption5(bool on) override { fOptions[4] = on; }
  bool GetLaunchFullScreenPreview() override { return fLaunch[0]; }
  bool GetLaunchSlideshow() override { return fLaunch[1]; }
  bool GetLaunchSlideshowOptions() override { return fLaunch[2]; }
  bool GetLaunchReviewMode() override { return fLaunch[3]; }
  bool GetLaunchFind() override { return fLaunch[4]; }
  bool GetLaunchFileInfo() override { return fLaunch[5]; }
  bool GetLaunchExport() override { return fLaunch[6]; }
  bool GetLaunchReturnToCaller() override { return fLaunch[7]; }
  bool GetReturnWithSelection() override { return fLaunch[8]; }
  bool GetLaunchOption(int index) const { return fOptions[index - 1]; }
  /// Clears the nine flags and options 1, 2 and 4; sets options 3 and 5.
  void ResetLaunchActions() override;
  void InvalidateMenus() override;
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
  int32_t GetThumbnailSize() override;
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
  int32_t GetViewMode() override;
  int32_t GetOrientation() override;
  bool IsBusy() override;
  BrowserNodeRef GetFocusNode() override;
  void SetForceRedrawAfterSort(bool force) override;
  bool HasTextLines() override;
  void ScrollToSelection() override;
  // Rename, trash, ratings and labels: the pane's commands.
  void EndInlineRename() override;
  void CloseEditField() override;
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
  bool IsFlatView() override { return fClassicFlatView; }
  void SetFlatView(bool on) override { fClassicFlatView = on; }

  BrowserPane& GetPane() const { return fPane; }

private:
  BrowserPane& fPane;
  bool fClassicFlatView = false;
  bool fLaunch[9] = {};
  bool fOptions[5] = {};
};

} // namespace KelvraUI

#endif
