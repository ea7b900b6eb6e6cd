//===- application/content/BrowserNodeAdapter.h - Driving the content pane ===//
//
// BrowserNodeAdapter is the one interface through which the browser window,
// the panels, the application's requests, the tasks and scripts drive a
// window's content pane. What every content has, its item count and its
// selection, each implementer gives: those operations are required and
// pure. Every other operation is optional, grouped by role below the
// required ones, and has a harmless default body, so an adapter need only
// give what its content does: tests answer the defaults listed beside
// them. NullNodeAdapter is the adapter
// of a window without a content pane yet: counts are 0 and the selection
// is empty. The content pane's ClassicBrowserNodeAdapter
// (ClassicBrowserNodeAdapter.h) forwards to its pane.
//
// Main thread only; nothing is locked. The adapter owns no pane, window or
// node; the nodes it hands out are shared.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_BROWSERNODEADAPTER_H
#define APPLICATION_CONTENT_BROWSERNODEADAPTER_H

#include <cstdint>
#include <functional>
#include <list>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "application/shell/SortCriteria.h"
#include "core/nodes/InfosetValue.h"
#include "framework/text/CString.h"
#include "scriptruntime/nbcore/Variant.h"

namespace Tarvo {
class CCommandMessage;
class CGroupItem;
class CMenu;
class CMenuBar;
class CMenuMessage;
class CMessage;
class CValueMessage;
} // namespace Tarvo

namespace KelvraCore {
class KelvraNode;
}

namespace KelvraUI {

class BrowserPane;
class BrowserWindow;
class FilterSet;
class NodeAliasTable;
class PBrowserMenuBar;
struct DevelopSettingsRequest;

using BrowserNodeRef = boost::shared_ptr<KelvraCore::KelvraNode>;

/// One queued change of the current node's children.
struct BrowserItemChange {
  enum Kind : int32_t { kAdd = 1, kRemove = 2 };
  int32_t kind = kAdd;
  BrowserNodeRef node;
};
using BrowserItemChanges = std::list<BrowserItemChange>;

/// A selected node with the rating or label its cell shows.
struct NodeRatingRecord {
  BrowserNodeRef node;
  int32_t rating = 0;
};
struct NodeLabelRecord {
  BrowserNodeRef node;
  Tarvo::CString label;
};

/// What a reveal launches once its items show (the first one set, in the
/// pane's order), whether the calling application gets the selection
/// back, and the five options handed to a show.
enum class LaunchFlag : int32_t {
  kFullScreenPreview,
  kSlideshow,
  kSlideshowOptions,
  kReviewMode,
  kFind,
  kFileInfo,
  kExport,
  kReturnToCaller,
  kReturnWithSelection,
  kOption1,
  kOption2,
  kOption3,
  kOption4,
  kOption5,
};

class BrowserNodeAdapter {
public:
  /// Answers false to stop the walk.
  using NodeCallback = std::function<bool(const BrowserNodeRef& node)>;

  BrowserNodeAdapter();
  BrowserNodeAdapter(const BrowserNodeAdapter&) = delete;
  BrowserNodeAdapter& operator=(const BrowserNodeAdapter&) = delete;
  virtual ~BrowserNodeAdapter();

  // Required: what every content has ------------------------------------
  virtual int32_t GetItemCount() = 0;
  virtual int32_t GetSelectionCount() = 0;
  virtual KelvraCore::NodeList& GetSelection(bool refresh) = 0;
  virtual BrowserNodeRef GetFirstSelectedNode() = 0;

  // Optional: content and filter ------------------------------------------
  virtual void RebuildContent();
  virtual FilterSet* GetFilter();
  virtual void RefreshItems();
  virtual bool ClearFilter();
  virtual void Resort();
  virtual void ResetUserSortOrder();
  virtual void DiscardUserSortOrder();
  virtual void EndInlineRename();
  virtual void ClearContent();
  virtual void FinishLoading();
  /// The changes are moved out of the caller's list.
  virtual void AddItems(BrowserItemChanges& changes);
  virtual BrowserPane* GetBrowserPane();
  virtual BrowserWindow* GetBrowserWindow();
  virtual void UpdateView();
  virtual void ReleaseAllCellImages();
  virtual void ReleaseCellImage(const BrowserNodeRef& node);
  /// While set, the hidden test records filter values even when the pane
  /// has suspended recording.
  bool IsFilterRecordingForced() const { return fFilterRecordingForced; }
  void SetFilterRecordingForced(bool forced) { fFilterRecordingForced = forced; }
  virtual void RemoveAllCells(bool redraw);
  virtual void ReleaseCellImages(bool all);
  virtual void RebuildCells(bool redraw);

  // Optional: scroll target and reveal ------------------------------------
  virtual void SetScrollTarget(const BrowserNodeRef& node, bool select, bool activate);
  virtual void SetScrollTargets(const KelvraCore::NodeList& nodes, bool select, bool activate);
  /// The default leaves select as it is.
  virtual BrowserNodeRef GetScrollTarget(bool& select);
  virtual bool RevealNode(const BrowserNodeRef& node, bool select, bool activate);
  virtual bool RevealNodes(const KelvraCore::NodeList& nodes, bool select, bool activate);
  /// Adds a cell for the node after the shown cells, selected with select;
  /// false when none was made. The default makes none.
  virtual bool AddNodeCell(const BrowserNodeRef& node, bool select);
  virtual bool GetScrollTargetActivates();

  // Optional: launch actions of a reveal ----------------------------------
  virtual void SetLaunchFlag(LaunchFlag flag, bool on);
  /// False for every flag by default.
  virtual bool GetLaunchFlag(LaunchFlag flag);
  virtual void ResetLaunchActions();

  // Optional: menus -------------------------------------------------------
  virtual void InvalidateMenus();
  virtual bool UpdateMenuBar(Tarvo::CMenuBar* menuBar);
  virtual void BuildOpenWithMenu(Tarvo::CGroupItem* group);
  virtual bool UpdateLabelMenu(Tarvo::CMenu* menu, bool indent);
  virtual void CloseEditField();
  /// Places the content over its group view, top moved down and bottom up.
  virtual void SetContentInsets(int32_t top, int32_t bottom);

  // Optional: sort --------------------------------------------------------
  virtual SortCriterion& GetSortCriterion();
  virtual bool IsSortReversed();
  virtual void SetSortCriterionByKey(const Tarvo::CString& key, bool descending,
                                     bool saveManualOrder);
  virtual void SetSortCriterion(const SortCriterion& criterion, bool descending,
                                bool saveManualOrder);
  virtual void SaveDirinfo(bool ignoreSuspend);

  // Optional: status ------------------------------------------------------
  virtual Tarvo::CString& GetStatusText();
  virtual void SetStatusText(const Tarvo::CString& text, bool flag);
  virtual bool GetStatusFlag();
  virtual Tarvo::CString GetTypedText();

  // Optional: layout and thumbnail size -----------------------------------
  virtual bool IsGridLocked();
  virtual void SetGridLock(bool on);
  virtual bool IsThumbnailsOnly();
  virtual void SetThumbnailsOnly(bool on);
  virtual void GetThumbnailSizeRange(int32_t& min, int32_t& max);
  virtual int32_t GetThumbnailSize();
  virtual void FitThumbnailSize(int32_t size);
  virtual void SetThumbnailSize(int32_t size, bool update);
  virtual void ZoomIn();
  virtual void ZoomOut();
  virtual int32_t GetTextLineCount();
  virtual int32_t GetLayoutParameter();

  // Optional: develop settings and ingredients ----------------------------
  virtual bool CanApplyDevelopSettings();
  virtual bool CanCopyDevelopSettings();
  virtual bool PasteDevelopSettings(const DevelopSettingsRequest& request);
  virtual bool CopyDevelopSettings();
  virtual void UpdateDevelopSettingsState(bool verifyFiles);
  virtual bool HasIngredients();
  virtual void UpdateIngredientsState();

  // Optional: counts, items and selection ---------------------------------
  virtual int32_t GetHiddenItemCount();
  virtual int32_t CountDisplayedItems();
  virtual void GetShownNodes(KelvraCore::NodeList& out, bool withStackMembers);
  virtual void GetAllNodes(KelvraCore::NodeList& out);
  virtual void GetSelectionGroups(std::list<KelvraCore::NodeList>& out);
  virtual BrowserNodeRef GetNeighbourNode(const BrowserNodeRef& node, bool forward, bool wrap);
  virtual BrowserNodeRef GetNodeAt(int32_t index);
  virtual bool IsSelectionDirty();
  virtual bool CanDeleteSelection();
  virtual void RevealNewNodes(const KelvraCore::NodeList& nodes);
  virtual BrowserNodeRef GetOpenedNode();
  virtual void SetPendingSelection(const BrowserNodeRef& node);
  virtual BrowserNodeRef GetPreviousNode(const BrowserNodeRef& node);
  virtual BrowserNodeRef GetNextNode(const BrowserNodeRef& node);
  virtual void GetStackMembers(const BrowserNodeRef& node, KelvraCore::NodeList& out);
  virtual bool AreInSameStack(const KelvraCore::NodeList& nodes);
  virtual void RemoveFromStack(const BrowserNodeRef& node);
  /// Undefined: no content caches a script's selection.
  NbCore::Variant GetScriptSelectionCache() const { return {}; }
  virtual void SelectItemAbove(bool extend);
  virtual void SelectItemToLeft(bool extend);
  virtual void SelectItemToRight(bool extend);
  virtual void SelectItemBelow(bool extend);

  // Optional: messages ----------------------------------------------------
  virtual bool HandleOther(Tarvo::CMessage* message);
  virtual bool UpdateMenuItem(Tarvo::CMenuMessage& message);
  virtual bool HandleCommand(Tarvo::CCommandMessage& message);
  virtual bool HandleValue(Tarvo::CValueMessage& message);

  // Optional: selection changes and item operations -----------------------
  virtual bool SelectNone(int32_t how, bool notify);
  virtual bool SelectAll(int32_t how, bool notify);
  virtual bool DeselectNode(const BrowserNodeRef& node);
  virtual bool AddNodeToSelection(const BrowserNodeRef& node);
  virtual void InsertNode(const BrowserNodeRef& node, bool rename);
  virtual void SelectAllItems();
  virtual void DeleteSelection();
  virtual bool DeleteNodes(const KelvraCore::NodeList& nodes, bool option, bool withUndo);
  virtual void RenameNode(const BrowserNodeRef& node);
  virtual void RenameFirstSelected();
  virtual NodeAliasTable* GetNodeAliasTable();
  virtual void ForgetAllNodesInFilter();
  virtual void IgnoreNextAdd(const BrowserNodeRef& node);
  virtual void ReplaceNode(const BrowserNodeRef& oldNode, const BrowserNodeRef& newNode,
                           bool shownOnly);

  // Optional: view mode and orientation -----------------------------------
  virtual int32_t GetViewMode();
  virtual void SetViewMode(int32_t mode);
  virtual int32_t GetOrientation();
  virtual void SetOrientation(int32_t orientation);
  virtual bool IsBusy();
  virtual BrowserNodeRef GetFocusNode();
  virtual Tarvo::CGroupItem* GetContextMenu(const BrowserNodeRef& node);

  // Optional: labels and ratings ------------------------------------------
  virtual bool CanRateSelection();
  virtual void SetLabel(int32_t label);
  virtual void SetRating(int32_t rating);
  virtual void AdjustRating(int32_t step);
  virtual void ToggleRating();
  virtual void ScrollToSelection();
  virtual void SetRenameSucceeded(bool succeeded);
  virtual void SetForceRedrawAfterSort(bool force);
  virtual void PrepareSelectionAfterRemoval();
  virtual void GetSelectionRatings(std::vector<NodeRatingRecord>& out);
  virtual void GetSelectionLabels(std::vector<NodeLabelRecord>& out);
  virtual void ForEachSelectedNode(const NodeCallback& callback);
  virtual bool HasTextLines();
  virtual uint32_t GetSelectionStackState();
  virtual void StopStackPlayback();
  /// Collapses the first expanded stack of the content.
  virtual void CollapseOpenStack();
  /// "Show Items from Subfolders": only stored here.
  virtual bool IsFlatView();
  virtual void SetFlatView(bool on);

  // Optional: after an operation ------------------------------------------
  /// The content pane takes the keyboard focus back from the confirmation
  /// that interrupted it; nothing here.
  virtual void RestoreFocusAfterOperation();
  /// Whether the pane reports the end of an inline edit, and whether it
  /// reports the next selection change, once an operation (a folder
  /// rename) has put the edited item in place; both only stored here.
  void SetPostEditMessage(bool on) { fPostEditMessage = on; }
  bool GetPostEditMessage() const { return fPostEditMessage; }
  void SetNeedsSelectionNotify(bool on) { fNeedsSelectionNotify = on; }
  bool GetNeedsSelectionNotify() const { return fNeedsSelectionNotify; }

protected:
  Tarvo::CString fStatusText;
  SortCriterion fSortCriterion;
  bool fSortReversed = false;
  bool fFlatView = false;
  bool fFilterRecordingForced = false;
  bool fPostEditMessage = false;
  bool fNeedsSelectionNotify = false;
};

/// The adapter of a window without a content pane: no items, nothing
/// selected, every other operation the interface's default.
class NullNodeAdapter : public BrowserNodeAdapter {
public:
  int32_t GetItemCount() override { return 0; }
  int32_t GetSelectionCount() override { return 0; }
  KelvraCore::NodeList& GetSelection(bool) override { return fSelection; }
  BrowserNodeRef GetFirstSelectedNode() override { return {}; }

private:
  KelvraCore::NodeList fSelection;
};

} // namespace KelvraUI

#endif
