//===- framework/controls/CListSheet.h - An outline list of rows ----------===//
//
// CListSheet is a scrolling outline: a vertical stack of rows (slots) in a
// tree under an invisible root. A node's children are built on first use
// (BuildChildren; the root asks the sheet's BuildRoot), shown while it is
// open, and every size and offset is computed from the tree on demand and
// cached, the caches being invalidated upward to the sheet. Drawing and
// hit testing walk only the rows that meet the area concerned, so a closed
// node never builds its children for them.
//
// The sheet keeps one selected row, the row under the mouse, the row of
// the last click and, while a context menu shows, that menu's row; a node
// clears them (VoidSlot) before it deletes a row. Down and Up walk the
// rows in display order, Command-Right and Command-Left open and close the
// selected node.
//
// A row's size is stored in 16 bits and read back sign-extended: row
// classes keep their sizes within -32768 ... 32767.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CLISTSHEET_H
#define FRAMEWORK_CONTROLS_CLISTSHEET_H

#include "framework/controls/CSheet.h"
#include "framework/support/CArray.h"

namespace Tarvo {

// Declares the row, the node that owns child rows, the root that ties a tree to its view, and the
// view itself. A concrete row class must supply CalculateSlotSize, and nodes usually add
// BuildChildren; the other virtual methods have working defaults. Parents own their children and
// the sheet owns the root, while the sheet's pointers to single rows own nothing. Rows find the
// sheet by climbing to the root, so a row has to be given the parent it will be inserted under.
class CListSheet;
class CListSheetNode;
class CListSheetRoot;

// One row of the outline. It is abstract and knows its parent but not its position, which is
// worked out by the parent when asked.
class CListSheetSlot {
public:
  // Separate bits in one word, so they combine freely: an open node with valid children has 4 + 8
  // = 12 plus its other bits. The content, children and open bits are used by nodes.
  enum : uint32_t {
    kSizeValid = 1,
    kContentValid = 2,
    kChildrenValid = 4,
    kOpen = 8,
    kSelected = 16,
  };

  explicit CListSheetSlot(CListSheetNode* parent) : fParent(parent) {}
  virtual ~CListSheetSlot() = default;
  // Copying is ruled out because a row belongs to one parent, and a copied node would share child
  // pointers that both copies delete.
  CListSheetSlot(const CListSheetSlot&) = delete;
  CListSheetSlot& operator=(const CListSheetSlot&) = delete;

  CListSheetNode* GetParent() const { return fParent; }
  uint32_t SlotFlags() const { return fFlags; }
  /// Ancestors less one: 0 for the root's children.
  long GetDepth() const;
  /// Whether node is one of this row's ancestors.
  bool PathContains(const CListSheetNode* node) const;

  // Stands in for a cast: null means that the row cannot have children. Tree walks rely on it to
  // decide whether to go deeper.
  virtual CListSheetNode* AsNode() { return nullptr; }
  virtual const CListSheetNode* AsNode() const { return nullptr; }
  virtual CListSheetRoot* AsRoot() { return nullptr; }
  virtual const CListSheetRoot* AsRoot() const { return nullptr; }
  virtual CListSheet* GetSheet() const;
  virtual CListSheetRoot* GetRoot() const;
  // Descend lets the search enter open nodes, and climb lets it leave the parent at the end of a
  // sibling list. With both off, only direct siblings are found.
  virtual CListSheetSlot* GetNeighborAbove(bool descend, bool climb);
  virtual CListSheetSlot* GetNeighborBelow(bool descend, bool climb);
  virtual bool IsSelected() const { return fFlags & kSelected; }
  virtual void SetSelected(bool on) { SetFlag(kSelected, on); }
  virtual void InvalidateSlotSize();
  virtual bool UpdateSlotSize();
  virtual CPointL GetSlotSize();
  virtual CPointL GetContentSize() { return CPointL(0, 0); }
  // The height a row takes up in its parent. For a plain row this is the row alone, and nodes add
  // their open content.
  virtual CPointL GetTotalSize() { return GetSlotSize(); }
  virtual bool GetSlotOffset(long* y) const;
  virtual bool GetSlotRect(CListSheet& sheet, CRectL& rect);
  virtual bool GetTotalRect(CListSheet& sheet, CRectL& rect);
  virtual bool IsExposed() const;
  virtual void Expose();
  virtual void Redraw(bool immediately);
  // Paints the row inside rect, with depth available for indenting. The default goes to the
  // sheet's EraseSlot, which leaves an empty strip.
  virtual void DrawSlot(CListSheet& sheet, const CRegion& region, const CRectL& rect, long depth);
  // The region is changed: an override must remove what it painted, or the sheet paints its
  // background over it.
  virtual void Draw(CListSheet& sheet, CRegion& region, long top, long bottom, long y, long depth);
  virtual CListSheetSlot* FindLocation(const CPointL& point, long& y);
  // Here x and y are relative to the row's left and top. The part is any number the row class
  // chooses, and a change of part redraws the row.
  virtual bool RolloverTest(long x, long y, long& part);
  virtual CMenu* GetSlotContextMenu(CListSheet& sheet, bool* selectFirst);
  virtual void PositionSlotContextMenu(CListSheet& sheet, CPointL& point, double& fx, double& fy);
  virtual void SetSlotCursor(CListSheet& sheet, const CMouseState& state, long x, long y);
  virtual void SetSlotContextCursor(CListSheet& sheet, const CMouseState& state, long x, long y);
  virtual void ClickSlot(CListSheet& sheet, const CMouseClick& click, long x, long y);
  virtual void ClickSlotContext(CListSheet& sheet, const CMouseClick& click, long x, long y);
  virtual bool MultiClickSlot(CListSheet& sheet, const CMouseClick& click, unsigned long clicks,
                              long x, long y);
  // The four handlers return true when the row has dealt with the message, which ends the search.
  // False passes it on to the selected row, the sheet and its base class in turn.
  virtual bool HandleMenu(const CMenuMessage&) { return false; }
  virtual bool HandleCommand(const CCommandMessage&) { return false; }
  virtual bool HandleValue(const CValueMessage&) { return false; }
  virtual bool HandleKeyboard(const CKeyboardMessage&) { return false; }
  // Called when the cached size is stale. A row whose size would now come out differently must
  // call InvalidateSlotSize, or the old value stays in use.
  virtual CPointL CalculateSlotSize() = 0;

protected:
  void SetFlag(uint32_t bit, bool on) { fFlags = on ? (fFlags | bit) : (fFlags & ~bit); }
  bool Flag(uint32_t bit) const { return fFlags & bit; }

private:
  // Set once by the constructor and not changed here, so a row cannot be handed to another parent.
  // Null belongs to the root.
  CListSheetNode* fParent;
  // Starts with no bit set: closed, not selected, and nothing cached, so the first question about
  // size or children computes it.
  uint32_t fFlags = 0;
  // Outside the 16-bit range the sign flips: 40000 would read back as -25536, and DrawContents
  // skips rows without a positive height.
  int16_t fWidth = 0;
  int16_t fHeight = 0;
};

using CSlotList = CList<CListSheetSlot>;

// A row with children. The child list, the open flag and the cached content size belong together,
// so changes go through the methods here, which keep the caches and the sheet in step.
class CListSheetNode : public CListSheetSlot {
public:
  explicit CListSheetNode(CListSheetNode* parent) : CListSheetSlot(parent) {}
  ~CListSheetNode() override;

  CListSheetNode* AsNode() override { return this; }
  const CListSheetNode* AsNode() const override { return this; }
  void SetSelected(bool on) override;
  CPointL GetContentSize() override;
  CPointL GetTotalSize() override;
  void Draw(CListSheet& sheet, CRegion& region, long top, long bottom, long y, long depth) override;
  CListSheetSlot* FindLocation(const CPointL& point, long& y) override;

  // Return true to have the selection mark of this node spread to its children.
  virtual bool AutoSelectChildren() const { return false; }
  virtual bool IsOpen() const { return Flag(kOpen); }
  virtual void SetOpen(bool open);
  // Tells whether the child list is current. HasChildren and GetChildCount read the list as it
  // stands, so on a node not built yet they give false and 0.
  virtual bool ChildrenAreValid() const { return Flag(kChildrenValid); }
  virtual void InvalidateChildren();
  virtual bool UpdateChildren();
  virtual bool RefreshChildren();
  virtual void ClearChildren();
  virtual bool UpdateAllChildren();
  virtual bool UpdateExposedChildren();
  virtual bool HasChildren() const { return fChildren.Count() > 0; }
  virtual unsigned long GetChildCount() const { return fChildren.Count(); }
  // There is no range check or building here; index must be below GetChildCount.
  virtual CListSheetSlot* GetChildByIndex(unsigned long index) const { return fChildren[index]; }
  virtual unsigned long GetIndexOfChild(const CListSheetSlot* slot) const;
  // In this and the following methods, update asks for the sheet to be resized now. When adding
  // many rows, pass false for all but the last, so the tree is measured once. Immediately is
  // handed on to the redraw.
  virtual void InsertChild(CListSheetSlot* slot, unsigned long index, bool update,
                           bool immediately);
  virtual void AppendChild(CListSheetSlot* slot, bool update, bool immediately);
  virtual void PrependChild(CListSheetSlot* slot, bool update, bool immediately);
  virtual void MoveChild(CListSheetSlot* slot, unsigned long index, bool update, bool immediately);
  virtual void RemoveChild(CListSheetSlot* slot, bool update, bool immediately);
  virtual void RemoveIndex(unsigned long index, bool update, bool immediately);
  virtual void RemoveAllChildren(bool update, bool immediately);
  virtual bool GetContentOffset(long* y) const;
  virtual bool GetChildOffset(const CListSheetSlot* child, long* y) const;
  virtual bool GetContentRect(CListSheet& sheet, CRectL& rect);
  virtual void InvalidateParentSize();
  virtual void InvalidateContentSize();
  virtual bool UpdateContentSize();
  virtual void RedrawTree(bool immediately);
  virtual void DrawContents(CListSheet& sheet, CRegion& region, long top, long bottom, long y,
                            long depth);
  virtual CListSheetSlot* FindContents(const CPointL& point, long& y);
  // Override to fill the list, through Children() or AppendChild with update off. It runs with the
  // children already marked valid, and throwing from it causes a new attempt on the next use.
  virtual void BuildChildren() {}
  virtual void DisposeChildren();
  virtual CPointL CalculateContentSize();
  // Called after the children are built. The default refuses to open a node with none, and an
  // override that returns true lets an empty node open.
  virtual bool PreOpen() { return HasChildren(); }
  virtual void PostOpen() {}
  // Return false to keep the node open. PostClose is then not called.
  virtual bool PreClose() { return true; }
  virtual void PostClose() {}

protected:
  // Direct access for BuildChildren. Changes made through it outside a build do not mark the
  // content size stale, so the caller has to do that.
  CSlotList& Children() { return fChildren; }

private:
  /// Builds the children when they are not valid.
  void Ensure() { UpdateChildren(); }
  // Does nothing when update is false or the node is not connected to a sheet.
  void UpdateSheet(bool update, bool immediately);

  // Owns the rows: the destructor and DisposeChildren delete them.
  CSlotList fChildren;
  // Kept in 32 bits, unlike a row's own size, since the heights of many rows add up: 2000 rows of
  // 20 make 40000.
  int32_t fContentWidth = 0;
  int32_t fContentHeight = 0;
};

// The invisible top of the tree. It has no parent, a row of zero size, and ends the upward walks
// by answering from the sheet. It is always exposed, but its rows show only while it is open.
class CListSheetRoot : public CListSheetNode {
public:
  explicit CListSheetRoot(CListSheet& sheet) : CListSheetNode(nullptr), fSheet(&sheet) {}

  CListSheetRoot* AsRoot() override { return this; }
  const CListSheetRoot* AsRoot() const override { return this; }
  CListSheet* GetSheet() const override { return fSheet; }
  CListSheetRoot* GetRoot() const override { return const_cast<CListSheetRoot*>(this); }
  // With a row height of 0, the row and the content start at the same place, so one answer serves
  // both.
  bool GetSlotOffset(long* y) const override { return GetContentOffset(y); }
  bool IsExposed() const override { return true; }
  CPointL CalculateSlotSize() override { return CPointL(0, 0); }
  bool GetContentOffset(long* y) const override;
  void InvalidateParentSize() override;
  void BuildChildren() override;

private:
  // Not owned. The sheet deletes the root, so the pointer stays good for the root's whole life.
  CListSheet* fSheet;
};

// The view that shows the tree. Subclasses normally override BuildRoot for the top rows and
// SelectionChanged to follow the selection, and leave the row pointers to the methods here.
class CListSheet : public CSheet {
public:
  // Shares its name and value with the row flag but is kept in fSheetFlags and concerns the bounds
  // of the whole sheet.
  enum : uint32_t { kSizeValid = 1 };

  CListSheet(CView& parent, CExpressView& layout);
  CListSheet(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id);
  ~CListSheet() override;

  static CViewBuilderBase* GetBuilder();

  CListSheetSlot* SelectedSlot() const { return fSelected; }
  CListSheetSlot* RolloverSlot() const { return fRollover; }
  long RolloverPart() const { return fRolloverPart; }
  CListSheetSlot* ContextSlot() const { return fContext; }
  CListSheetSlot* ClickSlot() const { return fClick; }
  bool HasRoot() const { return fRoot != nullptr; }

  virtual CListSheetRoot* GetRoot();
  // Called by the root when its children are built. Rows added to the list must be created with
  // the root as parent, and the tree deletes them.
  virtual void BuildRoot(CSlotList&) {}
  virtual void VoidSlot(CListSheetSlot* slot);
  // Just clears the flag, so many changes in a row cost one measurement at the next UpdateSheet.
  virtual void InvalidateSheetSize() { fSheetFlags &= ~kSizeValid; }
  virtual void UpdateSheetSize(bool immediately);
  virtual void UpdateSheet(bool immediately) { UpdateSheetSize(immediately); }
  virtual void UpdateNodeChildren(CListSheetNode& node, bool immediately);
  virtual void RefreshNodeChildren(CListSheetNode& node, bool immediately);
  virtual void SetNodeOpen(CListSheetNode& node, bool open, bool immediately);
  virtual void SetChildrenOpen(CListSheetNode& node, bool open, bool immediately);
  // Returns false when slot is selected already, and then neither redraws nor calls
  // SelectionChanged. Null clears the selection.
  virtual bool SetSelectedSlot(CListSheetSlot* slot, bool immediately);
  virtual bool SelectNone(bool immediately) { return SetSelectedSlot(nullptr, immediately); }
  virtual bool SelectAll(bool) { return false; }
  // Called after both rows have their new marks. It is not called when a deleted row takes the
  // selection with it through VoidSlot.
  virtual void SelectionChanged(bool) {}
  virtual void ScrollSlotIntoView(CListSheetSlot& slot, bool minimal);
  virtual void ScrollTreeIntoView(CListSheetNode& node, bool minimal);
  virtual void RevealSlot(CListSheetSlot& slot, bool scroll, bool select, bool open, bool update);
  virtual void RedrawSlot(CListSheetSlot& slot, bool immediately);
  virtual void RedrawTree(CListSheetNode& node, bool immediately);
  virtual void EraseSlot(CListSheetSlot& slot, const CRegion& region, const CRectL& rect,
                         long depth);
  virtual void DrawSheetBackground(const CRegion& region);
  virtual CListSheetSlot* GetSlotByLocation(const CPointL& point, long* top);
  virtual void SetRolloverSlot(CListSheetSlot* slot, long part, bool immediately);
  virtual void HandleRollover(const CMouseState& state);
  virtual CMenu* GetNothingContextMenu() { return GetSheetContextMenu(); }
  // An override may set the flag to have the row selected before the menu opens. It is also called
  // just to choose a cursor, so it should have no side effects.
  virtual CMenu* GetSheetSlotContextMenu(CListSheetSlot&, bool*) { return GetSheetContextMenu(); }
  virtual void PositionSheetSlotContextMenu(CListSheetSlot& slot, CPointL& point, double& fx,
                                            double& fy);
  virtual void ClickContextMenu(const CMouseClick& click, CMenu& menu, CListSheetSlot* slot);
  virtual void SetNothingCursor(const CMouseState& state);
  virtual void SetNothingContextCursor(const CMouseState& state);
  virtual void SetSheetSlotCursor(CListSheetSlot& slot, const CMouseState& state, long x, long y);
  virtual void SetSheetSlotContextCursor(CListSheetSlot& slot, const CMouseState& state, long x,
                                         long y);
  virtual void ClickNothing(const CMouseClick& click);
  virtual void ClickNothingContext(const CMouseClick& click);
  virtual void ClickSheetSlot(CListSheetSlot& slot, const CMouseClick& click, long x, long y);
  virtual void ClickSheetSlotContext(CListSheetSlot& slot, const CMouseClick& click, long x,
                                     long y);
  virtual bool MultiClickSheetSlot(CListSheetSlot& slot, const CMouseClick& click,
                                   unsigned long clicks, long x, long y);
  virtual bool HandleKeyNavigation(const CKeyboardMessage& message);
  bool HandleMenu(const CMenuMessage& msg) override;
  bool HandleCommand(const CCommandMessage& msg) override;
  bool HandleValue(const CValueMessage& msg) override;
  // Override to supply a root class of your own. GetRoot calls it once, on first need, and the
  // sheet then owns the result.
  virtual CListSheetRoot* MakeRoot() { return new CListSheetRoot(*this); }

  void OpenNode(CListSheetNode& node, bool immediately) { SetNodeOpen(node, true, immediately); }
  void CloseNode(CListSheetNode& node, bool immediately) { SetNodeOpen(node, false, immediately); }
  void ToggleNode(CListSheetNode& node, bool immediately) {
    SetNodeOpen(node, !node.IsOpen(), immediately);
  }
  void NavigateToTop();
  void NavigateToBottom();
  void NavigateUp();
  void NavigateDown();

  // CView, CPane, CScrollPane and CSheet
  void InitializeView() override;
  void Draw(const CRegion& region) override;
  void MouseEnter(const CMouseState& state) override { HandleRollover(state); }
  void MouseMove(const CMouseState& state) override { HandleRollover(state); }
  void MouseMoveContextual(const CMouseState& state) override { HandleRollover(state); }
  // Leaving the view clears the highlight, because no further move arrives to do it.
  void MouseLeave() override { SetRolloverSlot(nullptr, 0, true); }
  void SetCursor(const CMouseState& state) override;
  void SetContextualCursor(const CMouseState& state) override;
  void Click(const CMouseClick& click) override;
  void ClickContextual(const CMouseClick& click) override;
  bool MultiClick(const CMouseClick& click, uint32_t clicks) override;
  bool HandleKeyboard(const CKeyboardMessage& message) override;
  void GetScrollIncrements(CPointL& line, CPointL& page) const override;
  void GetScrollHome(CPointL& point) const override { point = CPointL(0, 0); }
  void GetScrollEnd(CPointL& point) const override;
  bool HandleSheetKeyboard(const CKeyboardMessage& message) override;

protected:
  void DestructPane() override;

private:
  /// Whether slot is still a row of the tree.
  bool InTree(const CListSheetSlot* slot);
  void RedrawChoice(CListSheetSlot& slot, bool immediately);

  // Owned. Null until GetRoot is first called and again after DestructPane, so the drawing and hit
  // test code checks it.
  CListSheetRoot* fRoot = nullptr;
  uint32_t fSheetFlags = 0;
  // This and the three row pointers below refer to rows owned by the tree. Each may be null, and a
  // new pointer of this kind must be added to VoidSlot and DestructPane as well.
  CListSheetSlot* fSelected = nullptr;
  CListSheetSlot* fRollover = nullptr;
  // Has a meaning only together with fRollover and goes back to 0 when that is cleared.
  long fRolloverPart = 0;
  // Set just for the duration of the Popup call in ClickContextMenu.
  CListSheetSlot* fContext = nullptr;
  CListSheetSlot* fClick = nullptr;
};

} // namespace Tarvo

#endif
