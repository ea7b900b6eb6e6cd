//===- application/panels/PlacesList.h - The Favorites panel's list ------===//
//
// PlacesList shows the favourites model: the standard places it shows,
// then the user's favourites, each row with its icon and caption; a row
// whose entry has children opens into indented sub-rows. A click takes the
// window to the item, opens a collection or opens a file; a favourite
// whose item is gone is reported and removed. The list follows the window
// (the row of the shown location is selected) and the model (its notices
// rebuild, remove or refresh rows).
//
// Rows stretch between 20 and 36 pixels to fill the panel. Rows are
// reordered by dragging within their section; dropped files and folders
// become favourites between rows or are copied or moved into a favourite
// folder's row; the context menu removes and reveals.
//
// Main thread only; the model is read as copies under its lock.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_PLACESLIST_H
#define APPLICATION_PANELS_PLACESLIST_H

#include <memory>

#include "application/browser/HandleCommandMessage.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/panels/AutoScroll.h"
#include "application/panels/DocumentTargetList.h"
#include "application/panels/LivenessToken.h"
#include "application/panels/PlacesModel.h"
#include "core/nodes/InfosetValue.h"
#include "core/cache/KelvraNode.h"
#include "framework/docking/CDrag.h"
#include "framework/drawing/CIcon.h"
#include "framework/runtime/CBroadcaster.h"

namespace Tarvo {
class CDrop;
class CTimer;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

class BrowserDocument;
class BrowserWindow;
class PlacesList;

/// A top-level row: one entry of the shown list (section 0) or of the user
/// list (section 2).
class PlacesNode : public Tarvo::CListSheetNode, public Tarvo::CMessenger {
public:
  using NodeRef = KelvraCore::KelvraNodeRef;

  PlacesNode(Tarvo::CListSheetNode* parent, const PlaceEntry& entry, int32_t section);
  ~PlacesNode() override;

  PlacesList* GetPlacesList() const;
  const PlaceEntry& Entry() const { return fEntry; }
  void SetEntry(const PlaceEntry& entry) {
    fEntry = entry;
    fNodeSought = false;
  }
  int32_t Section() const { return fSection; }
  bool IsMissing() const { return fMissing; }
  bool IsShown() const { return fShown; }
  bool IsDropHighlighted() const { return fDropHighlight; }
  void SetDropHighlight(bool on);
  void SetShownName(const Tarvo::CString& name) { fShownName = name; }

  /// The row's item, looked up again when the entry's is gone (strict:
  /// it must exist, else be live); empty when there is none.
  NodeRef GetNode(bool strict);
  NodeRef ResolveAlias();
  Tarvo::CString GetCaption();
  void SetShown(bool shown);
  /// Carries out a click for the resolved target.
  void HandleClickSlot(const NodeRef& target);

  // CListSheetNode
  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                long depth) override;
  void ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long x, long y) override;
  bool MultiClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click,
                      unsigned long clicks, long x, long y) override;
  Tarvo::CPointL CalculateSlotSize() override;
  void BuildChildren() override;
  bool PreOpen() override { return HasChildren(); }

  // Added
  bool HandleOther(const Tarvo::CMessage& message) override;
  virtual bool IsDraggable() const { return true; }
  /// Whether the row's item takes the drop.
  bool AcceptsDrop(Tarvo::CDrop& drop);

  /// A click on a link row waits for its target.
  bool IsClickPending() const { return fClickPending; }

protected:
  void DrawState(Tarvo::CListSheet& sheet, const Tarvo::CRectL& rect);
  /// An entry read from the preferences names its item by URI only: the
  /// row looks its node up once, when it is first drawn, so that the
  /// node's icon can be asked for (and the row hears when it arrives).
  void SeekNode();
  void OpenFile(const NodeRef& target);

  PlaceEntry fEntry;
  NodeNoticeLink fClickLink;
  bool fClickPending = false;
  Tarvo::CString fShownName;
  int32_t fSection;
  bool fDropHighlight = false;
  bool fShown = true;
  bool fPressed = false;
  NodeNoticeLink fIconLink;
  bool fMissing = false;
  bool fNodeSought = false;
  bool fOptionClick = false;
  Tarvo::CString fCaption;
};

/// A child entry of a row's entry.
class PlacesSubNode : public PlacesNode {
public:
  PlacesSubNode(Tarvo::CListSheetNode* parent, const PlaceEntry& entry)
      : PlacesNode(parent, entry, 0) {}
  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                long depth) override;
  Tarvo::CPointL CalculateSlotSize() override;
  bool HandleOther(const Tarvo::CMessage&) override { return true; }
  bool IsDraggable() const override { return false; }
};

class PlacesRoot : public Tarvo::CListSheetRoot {
public:
  explicit PlacesRoot(Tarvo::CListSheet& sheet) : Tarvo::CListSheetRoot(sheet) {}
  void BuildChildren() override;
  Tarvo::CPointL CalculateContentSize() override;
  bool PreOpen() override { return true; }
  int32_t StandardCount() const { return fStandard; }
  int32_t UserCount() const { return fUser; }

private:
  int32_t fStandard = 0;
  int32_t fUser = 0;
};

/// The drag of one row: 'PLAC' (this process only) and 'fdtt' hold the
/// row's address.
class PlacesDrag : public Tarvo::CDrag {
public:
  explicit PlacesDrag(PlacesList& list);
  void SetRow(PlacesNode* row);
  PlacesNode* Row() const { return fRow; }
  void DroppedOnTrash() override;

private:
  PlacesNode* fRow = nullptr;
  PlacesList* fList;
};

/// The list posts itself "kPlaces_Delete" with a row.
class PlacesMessage : public Tarvo::CMessage {
public:
  PlacesMessage(Tarvo::CObjID id, Tarvo::CMessenger* sender, PlacesNode* row)
      : Tarvo::CMessage(sender, id), fRow(row) {}
  PlacesMessage(const PlacesMessage&) = default;
  Tarvo::CMessage* Clone() const override { return new PlacesMessage(*this); }
  PlacesNode* Row() const { return fRow; }

private:
  PlacesNode* fRow;
};


/// The height of every top-level row: the available height (less 20 per
/// sub-row of the first open row) shared by the rows (and the hint row),
/// kept between 20 and 36; 36 without rows.
long PlacesRowHeight(long available, long rows, long openSubRows);
/// How much larger a row's caption is drawn: 2 points above 24 pixels, 1
/// from 21 to 24, else 0.
int32_t PlacesCaptionEnlargement(long rowHeight);

class PlacesList : public DocumentTargetList {
public:
  using NodeRef = KelvraCore::KelvraNodeRef;
  /// The insertion mark: before a row, at the end, or nowhere.
  static constexpr intptr_t kMarkEnd = -1;

  PlacesList(Tarvo::CView& parent, Tarvo::CExpressView& view);
  ~PlacesList() override;
  static Tarvo::CViewBuilderBase* GetPaneBuilder();

  long GetRowHeight() const { return fRowHeight; }
  bool IsHintShown() const { return fHintShown; }
  PlacesRoot* GetPlacesRoot();
  unsigned long IndexOfRow(const PlacesNode* row);
  Tarvo::CRectL GetStandardSectionRect();
  /// Where the divider image stands, at the bottom of the standard rows;
  /// empty unless both sections have entries.
  Tarvo::CRectL GetDividerRect();
  PlacesNode* GetContextRow() const { return fContextRow; }
  PlacesNode* GetHighlightedRow() const { return fHighlighted; }
  /// The insertion mark: null none, kMarkEnd the end, else the row.
  PlacesNode* GetInsertionMark(bool* atEnd) const;
  const NodeRef& GetLinkTarget() const { return fLinkTarget; }

  /// Selects the row of the node (none: clears the selection).
  void SelectTarget(const NodeRef& node);

  // Drags, drops and commands
  bool DragRow(const Tarvo::CMouseClick& click);
  PlacesNode* GetDraggedRow(const Tarvo::CDrop& drop);
  PlacesNode* FindReorderTarget(const Tarvo::CPointL& point);
  bool DropHasUsableItems(const Tarvo::CDrop& drop);
  bool DropHasPhysicalItems(const Tarvo::CDrop& drop);
  bool CanAddDroppedItems(Tarvo::CDrop& drop);
  bool AddDroppedItems(Tarvo::CDrop& drop);
  void AddFavorites(const KelvraCore::NodeList& nodes);
  void AddFavorite(const NodeRef& node);
  Tarvo::CRectL GetInsertionMarkRect();
  void RedrawInsertionMark();
  long GetAutoScrollEdges(const Tarvo::CPointL& point);
  void StartAutoScroll();
  void StopAutoScroll();
  void AutoScrollTick();
  bool IsAutoScrolling() const { return fAutoScroll.IsRunning(); }
  virtual void UpdateDropFeedback(Tarvo::CDrop& drop);
  void PostRevealLocation(const NodeRef& node);
  void ForgetRow(PlacesNode* row);

  // CListSheet
  Tarvo::CListSheetRoot* MakeRoot() override;
  /// Also selects the row of the window's location.
  void InitializeView() override;
  void AdjustView(const Tarvo::CRectL& delta) override;
  void Draw(const Tarvo::CRegion& region) override;
  void SelectionChanged(bool immediately) override;
  void EraseSlot(Tarvo::CListSheetSlot& slot, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                 long depth) override;
  Tarvo::CMenu* GetSheetSlotContextMenu(Tarvo::CListSheetSlot& slot, bool* selectFirst) override;
  void ClickNothing(const Tarvo::CMouseClick&) override {}
  void ClickSheetSlot(Tarvo::CListSheetSlot& slot, const Tarvo::CMouseClick& click, long x,
                      long y) override;
  bool HandleMenu(const Tarvo::CMenuMessage& message) override;
  bool HandleCommand(const Tarvo::CCommandMessage& message) override;
  bool HandleOther(const Tarvo::CMessage& message) override;
  Tarvo::CView* DragTarget(const Tarvo::CDrop* drop) override;
  void DragEnter(const Tarvo::CDrop* drop) override;
  void DragMove(const Tarvo::CDrop* drop) override;
  void DragLeave(const Tarvo::CDrop* drop) override;
  void DragDrop(const Tarvo::CDrop* drop) override;

  /// Live lists, for the rows' drags.
  static bool IsLive(const PlacesList* list);

protected:
  // DocumentTargetList
  void SelectDocumentTarget(const NodeRef& leaf) override { SelectTarget(leaf); }

private:
  friend class PlacesNode;
  friend class PlacesRoot;
  void Rebuild();
  void Adjust();

  NodeNoticeLink fRevealLink;
  NodeRef fRevealNode;
  std::unique_ptr<Tarvo::CMenu> fContextMenu;
  PlacesNode* fHover = nullptr;
  PlacesNode* fHighlighted = nullptr;
  PlacesNode* fMark = nullptr;
  bool fMarkEnd = false;
  PlacesNode* fDragged = nullptr;
  int32_t fDraggedIndex = 0;
  DragAutoScroll fAutoScroll;
  long fEdges = 0;
  std::unique_ptr<Tarvo::CDrop> fSavedDrop;
  bool fHintShown = true;
  long fHintHeight = 0;
  NodeRef fCurrentTarget;
  NodeRef fLinkTarget;
  PlacesNode* fContextRow = nullptr;
  long fRowHeight = 36;
  Tarvo::CIcon fDivider{"PlaceDivider_Lower_M"};
};

/// The pane of the Favorites panel: its context items stop here.
class PlacesPane : public PBrowserTabPane {
public:
  PlacesPane(Tarvo::CView& parent, Tarvo::CExpressView& view, PBrowserTabPanel& panel)
      : PBrowserTabPane(parent, view, panel) {}
  static Tarvo::CViewBuilderBase* GetPaneBuilder();
  bool HandleCommand(const Tarvo::CCommandMessage& message) override;
  PlacesList* GetPlacesList() const;
};

/// The Favorites list of the window; null when it has none.
PlacesList* FindPlacesList(const BrowserWindow& window);

} // namespace KelvraUI

#endif
