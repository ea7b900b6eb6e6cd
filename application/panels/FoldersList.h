//===- application/panels/FoldersList.h - The Folders panel's tree -------===//
//
// FoldersList shows the file system as a tree: the desktop, the computer
// (its children the mounted volumes) and the custom roots, each row
// opening into its subfolders. A row follows its node: it re-sorts,
// appears, goes and changes its triangle as the core reports. Selecting a
// row takes the window there ("kBrowser_SetTarget" to its controller; a
// link goes to its target, a collection file is opened); when the window
// shows a folder by any other way, SyncToPath opens the tree down to it.
// A path under no root adds its top-most node as a custom root of every
// window's tree.
//
// Rows are in sort order (collated sort names, then URIs byte by byte);
// hidden folders wait in a second array of their row while the window
// hides hidden items. The list is also a drag source and target, renames
// in place, moves to the Trash and shows a context menu; every change to
// the file system goes through an operator in an undoable task.
//
// Main thread only; core notices arrive as posted node messages through
// the rows' and the list's liveness tokens.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_FOLDERSLIST_H
#define APPLICATION_PANELS_FOLDERSLIST_H

#include <deque>
#include <memory>
#include <vector>

#include "application/panels/AutoScroll.h"
#include "application/panels/LivenessToken.h"
#include "core/extensions/ExtensionTypes.h"
#include "framework/controls/CListSheet.h"
#include "framework/runtime/CBroadcaster.h"
#include "framework/runtime/CMessenger.h"

namespace KelvraCore {
class CacheMessageData;
} // namespace KelvraCore

namespace Tarvo {
class CDrop;
class CMenu;
class CTask;
class CTimer;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

class BrowserWindow;
class FoldersList;

/// One folder row.
class FoldersNode : public Tarvo::CListSheetNode, public Tarvo::CMessenger {
public:
  using NodeRef = KelvraCore::KelvraNodeRef;

  FoldersNode(Tarvo::CListSheetNode* parent, const NodeRef& node);
  ~FoldersNode() override;

  const NodeRef& GetNode() const { return fNode; }
  FoldersList* GetFoldersList() const;
  bool HasSubfolders() const { return fHasSubfolders; }
  /// Sets the flag; true when it changed.
  bool SetHasSubfolders(bool on);
  bool IsDropTarget() const { return fDropTarget; }
  void SetDropTarget(bool on);
  bool ChildrenComplete() const { return fChildrenComplete; }
  /// Rows of hidden folders, kept while the window hides hidden items.
  const std::vector<FoldersNode*>& HiddenChildren() const { return fHidden; }
  /// The row for node among the shown children; null when none.
  FoldersNode* FindChild(const NodeRef& node) const;

  /// Files one child node in sort order into the shown or the hidden rows;
  /// nothing for a node that is no container (with volumesOnly, no volume)
  /// or that is already listed.
  void FileChildNode(const NodeRef& node, bool volumesOnly);
  /// Reads the folder's listing as it stands and files each child it
  /// holds (rows that are there already stay).
  void FileListedChildren();
  /// Takes the node's row out of both arrays.
  void RemoveChildNode(const NodeRef& node);
  /// A children notice of an open row (a batch of changes, or the last
  /// one): files each added node and takes out each removed one; the last
  /// notice also marks the children complete. Whether anything changed.
  bool ApplyChildrenChanges(const KelvraCore::CacheMessageData& notice);
  /// Moves rows between the two arrays after the window's show-hidden
  /// setting changed, through every open row below.
  void ApplyShowHidden(bool show);
  /// An open row reads its folder's children again (from the cache, once
  /// reloaded with force) and files the folders it does not list yet;
  /// then each open row below.
  void RefreshOpen(bool force);
  /// Closed rows that are not selected, here and below, read their
  /// children again when next opened.
  void ResetClosed();

  // CListSheetNode
  void BuildChildren() override;
  void DisposeChildren() override;
  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                long depth) override;
  Tarvo::CPointL CalculateSlotSize() override;
  void ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long x, long y) override;
  bool MultiClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click,
                      unsigned long clicks, long x, long y) override;
  bool PreOpen() override { return true; }
  void PostClose() override;

  // Added operations, in this order
  bool HandleOther(const Tarvo::CMessage& message) override;
  /// Inserts row in sort order into the hidden array, or (null) the shown
  /// children; false (row deleted) when the same node is listed.
  virtual bool InsertChildSlot(std::vector<FoldersNode*>* hidden, FoldersNode* row);
  virtual void MergeChildSlots(std::vector<FoldersNode*>& rows, std::vector<FoldersNode*>* hidden);

  /// Whether the window shows hidden items.
  bool ShowsHidden() const;

private:
  friend class FoldersList;
  void Refile(FoldersNode* row);
  void ReplaceNode(const NodeRef& node);

  NodeNoticeLink fLink;
  NodeRef fNode;
  bool fHasSubfolders = false;
  std::vector<FoldersNode*> fHidden;
  bool fDropTarget = false;
  bool fChildrenComplete = false;
  bool fPressed = false;
  bool fBuilding = false;
};

/// The invisible root: the desktop, the computer and the custom roots.
class FoldersRoot : public Tarvo::CListSheetRoot {
public:
  explicit FoldersRoot(Tarvo::CListSheet& sheet) : Tarvo::CListSheetRoot(sheet) {}
  void BuildChildren() override;
};

class FoldersList : public Tarvo::CListSheet, public Tarvo::CListener {
public:
  using NodeRef = KelvraCore::KelvraNodeRef;
  using NodeList = KelvraCore::NodeList;

  FoldersList(Tarvo::CView& parent, Tarvo::CExpressView& view);
  ~FoldersList() override;
  static Tarvo::CViewBuilderBase* GetPaneBuilder();

  /// The handle to pass to node tests and infoset requests.
  const CoreArgHandle& GetCallbackHandle() const { return fLink.Handle(); }
  long GetRowHeight() const { return fRowHeight; }
  BrowserWindow* GetBrowserWindow() const;
  bool IsMouseInside() const { return fMouseInside; }
  bool IsRevealing() const { return fRevealing; }
  bool IsResolving() const { return fResolving; }

  /// The window's path changed: reveals it now when the list is visible,
  /// else when it is next shown. Ignored while a selection resolves.
  void SyncToPath(const NodeList& path, long value);
  /// Opens the tree down to the path's leaf and selects it.
  void RevealPath(const NodeList& path);
  /// The show-hidden setting of the window changed.
  void ShowHiddenChanged();
  /// Every open top-level row refreshes (above).
  void RefreshOpenRows(bool force);
  /// Every closed, unselected row reads its children again when opened.
  void ResetClosedRows();
  /// Set by a rename task: the next click checks that its row's node still
  /// exists.
  void SetCheckExistenceOnClick(bool on) { fCheckExistence = on; }
  bool ChecksExistenceOnClick() const { return fCheckExistence; }
  /// The row the context menu was last made for.
  FoldersNode* GetContextRow() const { return fContextRow; }

  // Drag and drop, rename, Trash
  /// The name field of a row: from depth x 16 + 42, 2 pixels in from the
  /// top and bottom; to the row's end or the name's width.
  Tarvo::CRectL GetNameEditRect(FoldersNode& row, bool nameWidth);
  /// Opens the edit field on the row's name.
  void OpenNameEditor(FoldersNode& row);
  /// Edge bits of a point in list coordinates: 1 top, 2 bottom, 4 left,
  /// 8 right, 0x10 in the inner half of a band.
  long GetAutoScrollEdges(const Tarvo::CPointL& point);
  void StartAutoScroll();
  void StopAutoScroll();
  void AutoScrollStep();
  bool IsAutoScrolling() const { return fAutoScroll.IsRunning(); }
  virtual void UpdateDropHighlight(Tarvo::CDrop& drop);
  void DragDropCanBeDropTargetResolved(Tarvo::CDrop& drop, bool canBeTarget);
  FoldersNode* GetDropRow() const { return fDropRow; }
  /// The row a drag dropped on the Trash, the Delete item or Command-
  /// Backspace named.
  void SetTrashRow(FoldersNode* row) { fTrashRow = row; }
  FoldersNode* GetTrashRow() const { return fTrashRow; }
  virtual void MoveSlotToTrash();
  /// The rest of a row drag that ended on the Trash.
  void DroppedOnTrash(FoldersNode& row);
  /// Drags the row; true when a drag took place.
  bool TrackSlotDrag(FoldersNode& row, const Tarvo::CMouseClick& click, long x, long y);

  // CListSheet
  Tarvo::CListSheetRoot* MakeRoot() override { return new FoldersRoot(*this); }
  void SelectionChanged(bool immediately) override;
  bool SelectNone(bool immediately) override;
  bool HandleKeyboard(const Tarvo::CKeyboardMessage& message) override;
  bool HandleKeyNavigation(const Tarvo::CKeyboardMessage& message) override;
  Tarvo::CListSheetSlot* GetSlotByLocation(const Tarvo::CPointL& point, long* top) override;
  void MouseEnter(const Tarvo::CMouseState& state) override;
  void MouseMove(const Tarvo::CMouseState& state) override;
  void MouseLeave() override;
  void HandleRollover(const Tarvo::CMouseState&) override {}
  void ClickNothing(const Tarvo::CMouseClick& click) override;
  void DoShow() override;
  void DrawSheetBackground(const Tarvo::CRegion& region) override;
  Tarvo::CMenu* GetSheetSlotContextMenu(Tarvo::CListSheetSlot& slot, bool* selectFirst) override;
  bool HandleSheetValue(const Tarvo::CValueMessage& message) override;
  bool HandleMenu(const Tarvo::CMenuMessage& message) override;
  bool HandleCommand(const Tarvo::CCommandMessage& message) override;
  bool HandleOther(const Tarvo::CMessage& message) override;
  void Bullseye_Activate() override;
  void Bullseye_Deactivate() override;
  Tarvo::CView* DragTarget(const Tarvo::CDrop* drop) override;
  void DragEnter(const Tarvo::CDrop* drop) override;
  void DragMove(const Tarvo::CDrop* drop) override;
  void DragLeave(const Tarvo::CDrop* drop) override;
  void DragDrop(const Tarvo::CDrop* drop) override;

  // CListener: the document's path changes.
  void HandleBroadcast(const Tarvo::CBroadcast& b, Tarvo::CBroadcaster* sender) override;

  /// Every live Folders list, in order of making.
  static const std::vector<FoldersList*>& AllLists();
  /// A row of the tree is going: forget it wherever the list remembers it.
  void ForgetRow(FoldersNode* row);
  /// A row's children became complete: a reveal waiting on it goes on.
  void ChildrenCompleted(FoldersNode& row);

private:
  friend class FoldersNode;
  void ResetPendingTarget();
  void ResolveTarget();
  void ContinueResolve();
  void CommitTarget();
  void FinishReveal(FoldersNode& row);
  void RevealNextLevel();
  void Listen();

  NodeNoticeLink fLink;
  std::unique_ptr<Tarvo::CMenu> fContextMenu;
  long fRowHeight;
  Tarvo::CBroadcaster* fDocument = nullptr;

  // Pending target
  int fPendingState = 0;
  bool fResolving = false;
  FoldersNode* fPendingRow = nullptr;
  NodeRef fResolvingNode;
  NodeRef fRegisteredNode;
  NodeList fPendingPath;

  // Reveal
  bool fRevealing = false;
  FoldersNode* fReached = nullptr;
  FoldersNode* fWaitingRow = nullptr;
  std::deque<NodeRef> fStack;
  NodeList fRevealPath;
  NodeList fDeferredPath;
  long fDeferredValue = 0;
  bool fHasDeferred = false;

  bool fMouseInside = false;
  bool fCheckExistence = false;

  // Drag target, auto-scroll and Trash
  FoldersNode* fHoverRow = nullptr;
  FoldersNode* fDropRow = nullptr;
  DragAutoScroll fAutoScroll;
  long fEdges = 0;
  std::unique_ptr<Tarvo::CDrop> fSavedDrop;
  FoldersNode* fTrashRow = nullptr;
  FoldersNode* fContextRow = nullptr;
};

/// Whether the drag holds the node's file (never for more than 100 items).
bool DragContainsNode(const Tarvo::CDrop& drop, const KelvraCore::KelvraNodeRef& node);

/// Adds a custom root to the tree of every window; false when no row was
/// added (empty, already a root, or its node does not exist).
bool AddFoldersCustomRoot(const Tarvo::CString& uri);
/// The desktop's, the computer's and the custom roots' URIs.
void GetFoldersRootUris(std::vector<Tarvo::CString>& out);
/// Forgets every custom root (tests).
void ClearFoldersCustomRoots();
/// The computer's row of the last tree built.
FoldersNode* GetComputerRow();

/// 18 pixels, 20 for a Chinese, Japanese or Korean interface.
long FoldersRowHeight();

/// What the tree asks of the dialogs, which hold the folder-rename task
/// above the panels; the program hands it to the application object with
/// its other services (ApplicationServices::Parts), and the tree asks its
/// window's. Without one the tree renames a folder as it renames a file,
/// with the content pane's RenameTask.
class FolderRenameServices {
public:
  virtual ~FolderRenameServices() = default;
  /// The undoable task that renames a folder in the window through the
  /// model's rename-folder operator (shown with its progress dialog), or
  /// null when it cannot use the operator.
  virtual Tarvo::CTask* MakeFolderRenameTask(BrowserWindow* window, const KelvraCore::OperatorRef& op) = 0;
};

} // namespace KelvraUI

#endif
