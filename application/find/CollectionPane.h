//===- application/find/CollectionPane.h - The Collections panel -----------===//
//
// The Collections panel of a browser window: CollectionPanel is its
// descriptor ("collectionTab", 206 by 96 at least), CollectionPane its
// pane from "CollectionPane.yvo" with the list and the buttons below it
// (new smart collection, new collection, edit, delete), CollectionList
// the list of the user's collections, smart ones first, each row its icon
// and name (a hand-made one with its number of items).
//
// A click on a row shows the collection in the window; the list selects
// the row of the collection the window shows. The context menu
// (CollectionContextMenu, rebuilt for the row under the click or for none)
// makes, renames, deletes and edits collections and adds them to or
// removes them from the Favorites. Items dropped on a hand-made
// collection's row are added to it as one undoable task.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_FIND_COLLECTIONPANE_H
#define APPLICATION_FIND_COLLECTIONPANE_H

#include <memory>

#include "application/browser/PBrowserTabHub.h"
#include "application/panels/DocumentTargetList.h"
#include "application/panels/LivenessToken.h"
#include "core/cache/KelvraNode.h"
#include "framework/runtime/CBroadcaster.h"

namespace Tarvo {
class CDrop;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

class BrowserDocument;
class BrowserWindow;
class CollectionContextMenu;
class CollectionList;

class CollectionPanel : public PBrowserTabPanel {
public:
  CollectionPanel(PBrowserTabHub& hub, unsigned long enclosure, unsigned long dock,
                  unsigned long tab, bool selected);
  Tarvo::CTabPane* MakePane(Tarvo::CTabDock& dock) override;
  void ActivatePanel(BrowserWindow& window) override;
};

/// One collection.
class CollectionRow : public Tarvo::CListSheetNode {
public:
  CollectionRow(Tarvo::CListSheetNode* parent, const KelvraCore::KelvraNodeRef& node);
  const KelvraCore::KelvraNodeRef& Node() const { return fNode; }
  bool IsSmart() const;
  /// The name, and for a hand-made collection its number of items:
  /// "Trip (7)".
  Tarvo::CString GetCaption() const;
  bool IsDropHighlighted() const { return fDropHighlight; }
  void SetDropHighlight(bool on);

  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                long depth) override;
  Tarvo::CPointL CalculateSlotSize() override;

private:
  KelvraCore::KelvraNodeRef fNode;
  bool fDropHighlight = false;
};

class CollectionRoot : public Tarvo::CListSheetRoot {
public:
  explicit CollectionRoot(CollectionList& list);
  void BuildChildren() override;
  bool PreOpen() override { return true; }

private:
  CollectionList& fList;
};

class CollectionList : public DocumentTargetList {
public:
  CollectionList(Tarvo::CView& parent, Tarvo::CExpressView& view);
  ~CollectionList() override;
  static Tarvo::CViewBuilderBase* GetPaneBuilder();

  /// The collections root node; its children are the rows.
  const KelvraCore::KelvraNodeRef& GetRootNode() const { return fRootNode; }
  const CoreArgHandle& Handle() const { return fLink.Handle(); }
  CollectionRow* FindRow(const KelvraCore::KelvraNodeRef& node);
  CollectionRow* GetSelectedRow();

  /// Selects the row of the collection shown (a smart collection's search
  /// by its file); none for any other node.
  void SelectCollection(const KelvraCore::KelvraNodeRef& node);
  /// The rows again from the root's children.
  void Rebuild();

  /// The commands of the menu and the pane's buttons: for the row (null:
  /// none) or the path the command carries.
  bool NewSmartCollection();
  bool NewCollection();
  bool EditCollection(const KelvraCore::KelvraNodeRef& node);
  bool DeleteCollection(const KelvraCore::KelvraNodeRef& node);
  bool RenameCollection(const KelvraCore::KelvraNodeRef& node);
  /// Adds the drop's items to the hand-made collection of the row, one
  /// undoable task; false when the row takes none.
  bool AddDropToRow(CollectionRow* row, Tarvo::CDrop& drop);

  // CListSheet
  Tarvo::CListSheetRoot* MakeRoot() override;
  void InitializeView() override;
  void SelectionChanged(bool immediately) override;
  void EraseSlot(Tarvo::CListSheetSlot& slot, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                 long depth) override;
  Tarvo::CMenu* GetSheetSlotContextMenu(Tarvo::CListSheetSlot& slot, bool* selectFirst) override;
  Tarvo::CMenu* GetNothingContextMenu() override;
  void ClickNothing(const Tarvo::CMouseClick&) override {}
  bool HandleCommand(const Tarvo::CCommandMessage& message) override;
  /// Return in the name field of a new collection renames it.
  bool HandleSheetValue(const Tarvo::CValueMessage& message) override;
  bool HandleOther(const Tarvo::CMessage& message) override;
  Tarvo::CView* DragTarget(const Tarvo::CDrop* drop) override;
  void DragMove(const Tarvo::CDrop* drop) override;
  void DragLeave(const Tarvo::CDrop* drop) override;
  void DragDrop(const Tarvo::CDrop* drop) override;

protected:
  // DocumentTargetList
  void SelectDocumentTarget(const KelvraCore::KelvraNodeRef& leaf) override {
    SelectCollection(leaf);
  }

private:
  CollectionContextMenu* ContextMenu(CollectionRow* row);
  CollectionRow* RowAt(const Tarvo::CDrop* drop);
  KelvraCore::KelvraNodeRef NodeOfCommand(const Tarvo::CCommandMessage& message) const;
  /// Opens the edit field on the name of the collection's row.
  void OpenNameEditor(const KelvraCore::KelvraNodeRef& node);
  /// Opens the new collection's name field once it has a row.
  void StartNamingWhenListed();

  NodeNoticeLink fLink;
  KelvraCore::KelvraNodeRef fRootNode;
  std::unique_ptr<CollectionContextMenu> fContextMenu;
  CollectionRow* fHighlighted = nullptr;
  /// The collection whose name the edit field holds, and the one made that
  /// waits for its row to be named.
  KelvraCore::KelvraNodeRef fNaming;
  KelvraCore::KelvraNodeRef fNameWhenListed;
  KelvraCore::KelvraNodeRef fShown;
  bool fSelecting = false;
};

class CollectionPane : public PBrowserTabPane {
public:
  CollectionPane(Tarvo::CView& parent, Tarvo::CExpressView& view, PBrowserTabPanel& panel);
  ~CollectionPane() override;
  static Tarvo::CViewBuilderBase* GetPaneBuilder();
  CollectionList* GetCollectionList() const;
  bool HandleCommand(const Tarvo::CCommandMessage& message) override;
};

/// The Collections list of the window; null when it has none.
CollectionList* FindCollectionList(const BrowserWindow& window);

/// Makes the Collections panel for the hub's "collectionTab", other
/// names going to the factory installed before.
void InstallCollectionPanel();

} // namespace KelvraUI

#endif
