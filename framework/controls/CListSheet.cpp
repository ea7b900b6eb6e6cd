//===- framework/controls/CListSheet.cpp - An outline list of rows -------===//
#include "framework/controls/CListSheet.h"

#include <algorithm>

#include "framework/menus/CMenu.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CCursor.h"

namespace Tarvo {

namespace {

// Implements a tree of rows shown as one vertical list, covering layout, drawing, hit testing,
// selection, clicks and keys. A change in a row or in the child list marks sizes stale upward
// through the open nodes until the root clears the sheet's size flag, and UpdateSheet then
// measures again from the root. Drawing and hit testing run the other way, starting at the root
// and adding up heights on the way down. Input reaches the sheet first, goes to the row concerned,
// and by default comes back to a sheet method, so either a row class or a sheet class can override
// it. Code that changes the tree must call UpdateSheet before it scrolls, and must call VoidSlot
// before it deletes a row.
constexpr unsigned long kListSheetKeyLeft = 140, kListSheetKeyRight = 141, kListSheetKeyUp = 142, kListSheetKeyDown = 143;

// The right edge comes from Limit() and not from the row's own width, so a row's width counts in
// the content width but does not narrow the strip that is drawn, erased or redrawn.
CRectL RowRect(CListSheet& sheet, long y, long height) {
  return CRectL(sheet.Bounds().left, static_cast<int32_t>(y), sheet.Limit().right,
                static_cast<int32_t>(y + height));
}

} // namespace

// CListSheetSlot ---------------------------------------------------------------

long CListSheetSlot::GetDepth() const {
  long ancestors = 0;
  for (const CListSheetNode* p = fParent; p != nullptr; p = p->GetParent())
    ++ancestors;
  // A child of the root has one ancestor and gets 0, its own children get 1, and the root itself
  // gets -1.
  return ancestors - 1;
}

// The walk starts at the parent, so a node is not on its own path. VoidSlot therefore compares the
// row itself separately.
bool CListSheetSlot::PathContains(const CListSheetNode* node) const {
  for (const CListSheetNode* p = fParent; p != nullptr; p = p->GetParent())
    if (p == node)
      return true;
  return false;
}

// Each row asks its parent until the root answers with its stored sheet. A row without a parent
// that is not a root gets null, which callers treat as nothing to notify.
CListSheet* CListSheetSlot::GetSheet() const {
  return fParent != nullptr ? fParent->GetSheet() : nullptr;
}

CListSheetRoot* CListSheetSlot::GetRoot() const {
  if (fParent != nullptr)
    return fParent->GetRoot();
  return const_cast<CListSheetSlot*>(this)->AsRoot();
}

// With descend, the first child of an open node is next. Otherwise the next sibling follows, and
// with climb the search goes on from the parent. In a tree A(A1, A2), B with A open, the rows
// below A are A1, A2 and then B.
CListSheetSlot* CListSheetSlot::GetNeighborBelow(bool descend, bool climb) {
  if (CListSheetNode* node = AsNode();
      descend && node != nullptr && node->IsOpen() && node->HasChildren())
    return node->GetChildByIndex(0);
  if (fParent == nullptr)
    return nullptr;
  const unsigned long index = fParent->GetIndexOfChild(this);
  if (index + 1 < fParent->GetChildCount())
    return fParent->GetChildByIndex(index + 1);
  // Descend is off here because the parent's children have just been passed; with it on, the climb
  // would go back to the parent's first child and loop.
  return climb ? fParent->GetNeighborBelow(false, true) : nullptr;
}

// Mirror of GetNeighborBelow. The row above a first child is its parent, which may be the root, so
// NavigateUp tests for the root before it selects the result.
CListSheetSlot* CListSheetSlot::GetNeighborAbove(bool descend, bool climb) {
  if (fParent == nullptr)
    return nullptr;
  const unsigned long index = fParent->GetIndexOfChild(this);
  if (index == 0)
    return climb ? fParent : nullptr;
  CListSheetSlot* slot = fParent->GetChildByIndex(index - 1);
  // The row shown just above is the last visible descendant of the previous sibling, so this
  // follows last children for as long as the nodes are open and have children.
  if (descend)
    for (CListSheetNode* n = slot->AsNode(); n != nullptr && n->IsOpen() && n->HasChildren();
         n = slot->AsNode())
      slot = n->GetChildByIndex(n->GetChildCount() - 1);
  return slot;
}

// The parent is told even when this row was stale already. Its content height includes this row,
// and the news travels on from there only through open nodes.
void CListSheetSlot::InvalidateSlotSize() {
  SetFlag(kSizeValid, false);
  if (fParent != nullptr)
    fParent->InvalidateContentSize();
}

// Measures the row when its size is stale and tells whether the stored size changed. It does not
// touch the parent's cached content size; InvalidateSlotSize has done that when the row went
// stale.
bool CListSheetSlot::UpdateSlotSize() {
  if (Flag(kSizeValid))
    return false;
  const CPointL size = CalculateSlotSize();
  // Stored in 16 bits, read back sign-extended.
  const auto w = static_cast<int16_t>(size.x), h = static_cast<int16_t>(size.y);
  const bool changed = w != fWidth || h != fHeight;
  if (changed)
    CMouse::SceneChanged(); // the slots under a still pointer move
  fWidth = w;
  fHeight = h;
  SetFlag(kSizeValid, true);
  return changed;
}

CPointL CListSheetSlot::GetSlotSize() {
  UpdateSlotSize();
  return CPointL(fWidth, fHeight);
}

// The offset is not stored. The parent adds up the heights before this row and asks its own parent
// for its start, so the cost grows with the depth and the number of earlier siblings. False means
// that some ancestor is closed or that no sheet is reached.
bool CListSheetSlot::GetSlotOffset(long* y) const {
  return fParent != nullptr && fParent->GetChildOffset(this, y);
}

bool CListSheetSlot::GetSlotRect(CListSheet& sheet, CRectL& rect) {
  long y;
  if (!GetSlotOffset(&y))
    return false;
  rect = RowRect(sheet, y, GetSlotSize().y);
  return true;
}

bool CListSheetSlot::GetTotalRect(CListSheet& sheet, CRectL& rect) {
  long y;
  if (!GetSlotOffset(&y))
    return false;
  rect = RowRect(sheet, y, GetTotalSize().y);
  return true;
}

// A row is exposed when its parent and all further ancestors are open. Its own open state does not
// count.
bool CListSheetSlot::IsExposed() const {
  return fParent != nullptr && fParent->IsOpen() && fParent->IsExposed();
}

// Opens the ancestors from the parent outward. A node may refuse in PreOpen, so the row can still
// be hidden afterwards. The sheet's size is left stale, and RevealSlot calls UpdateSheet for that
// reason.
void CListSheetSlot::Expose() {
  if (fParent == nullptr)
    return;
  fParent->SetOpen(true);
  fParent->Expose();
}

void CListSheetSlot::Redraw(bool immediately) {
  if (CListSheet* sheet = GetSheet(); sheet != nullptr && IsExposed())
    sheet->RedrawSlot(*this, immediately);
}

void CListSheetSlot::DrawSlot(CListSheet& sheet, const CRegion& region, const CRectL& rect,
                              long depth) {
  sheet.EraseSlot(*this, region, rect, depth);
}

void CListSheetSlot::Draw(CListSheet& sheet, CRegion& region, long, long, long y, long depth) {
  const CRectL rect = RowRect(sheet, y, GetSlotSize().y);
  DrawSlot(sheet, region, rect, depth);
  // Taking the row's strip out of the region leaves CListSheet::Draw with just the area no row
  // covered, which it fills with the background. DrawSlot must therefore paint its whole
  // rectangle.
  RgnDiff(region, CRegion(rect));
}

// On entry y is the top of this row. The test is half open: a row at 20 with height 18 takes
// points 20 to 37, and 38 belongs to the next row.
CListSheetSlot* CListSheetSlot::FindLocation(const CPointL& point, long& y) {
  return point.y >= y && point.y < y + GetSlotSize().y ? this : nullptr;
}

// A row accepts the rollover anywhere by default, as part 0. Returning false makes HandleRollover
// act as if no row were under the mouse.
bool CListSheetSlot::RolloverTest(long, long, long& part) {
  part = 0;
  return true;
}

CMenu* CListSheetSlot::GetSlotContextMenu(CListSheet& sheet, bool* selectFirst) {
  return sheet.GetSheetSlotContextMenu(*this, selectFirst);
}

void CListSheetSlot::PositionSlotContextMenu(CListSheet& sheet, CPointL& point, double& fx,
                                             double& fy) {
  sheet.PositionSheetSlotContextMenu(*this, point, fx, fy);
}

void CListSheetSlot::SetSlotCursor(CListSheet& sheet, const CMouseState& state, long x, long y) {
  sheet.SetSheetSlotCursor(*this, state, x, y);
}

void CListSheetSlot::SetSlotContextCursor(CListSheet& sheet, const CMouseState& state, long x,
                                          long y) {
  sheet.SetSheetSlotContextCursor(*this, state, x, y);
}

void CListSheetSlot::ClickSlot(CListSheet& sheet, const CMouseClick& click, long x, long y) {
  sheet.ClickSheetSlot(*this, click, x, y);
}

void CListSheetSlot::ClickSlotContext(CListSheet& sheet, const CMouseClick& click, long x, long y) {
  sheet.ClickSheetSlotContext(*this, click, x, y);
}

bool CListSheetSlot::MultiClickSlot(CListSheet& sheet, const CMouseClick& click,
                                    unsigned long clicks, long x, long y) {
  return sheet.MultiClickSheetSlot(*this, click, clicks, x, y);
}

// CListSheetNode ---------------------------------------------------------------

CListSheetNode::~CListSheetNode() { fChildren.DeleteAndRemoveAll(); }

// With AutoSelectChildren the mark is handed down, and child nodes that also ask for it pass it
// further. The children are built first, even in a closed node, so that rows shown later already
// carry the mark.
void CListSheetNode::SetSelected(bool on) {
  CListSheetSlot::SetSelected(on);
  if (!AutoSelectChildren())
    return;
  Ensure();
  for (CListSheetSlot* child : fChildren)
    child->SetSelected(on);
}

CPointL CListSheetNode::GetContentSize() {
  UpdateContentSize();
  return CPointL(fContentWidth, fContentHeight);
}

// A closed node counts just its own row. An open one with a row of 100 by 20 and content of 140 by
// 60 gives 140 by 80.
CPointL CListSheetNode::GetTotalSize() {
  const CPointL row = GetSlotSize();
  if (!IsOpen())
    return row;
  const CPointL content = GetContentSize();
  return CPointL(std::max(row.x, content.x), row.y + content.y);
}

void CListSheetNode::SetOpen(bool open) {
  if (open == IsOpen())
    return;
  if (open) {
    try {
      // PreOpen by default asks HasChildren, which does not build anything, so the children must
      // exist before it is called.
      UpdateChildren();
      if (PreOpen()) {
        SetFlag(kOpen, true);
        // The content itself has not changed, only whether it counts in the parent's height, so
        // the parent is marked stale and this node's content size stays valid.
        InvalidateParentSize();
        PostOpen();
      }
    } catch (...) {
      // An exception from building, PreOpen or PostOpen leaves the node closed and goes on to the
      // caller.
      SetFlag(kOpen, false);
      throw;
    }
  } else {
    try {
      if (PreClose()) {
        SetFlag(kOpen, false);
        InvalidateParentSize();
        PostClose();
      }
    } catch (...) {
      // A close that throws leaves the node open, even when the exception came from PostClose
      // after the flag had been cleared.
      SetFlag(kOpen, true);
      throw;
    }
  }
}

// The old rows stay in the list and keep their memory until the next UpdateChildren replaces them.
// ClearChildren is the variant that deletes them at once.
void CListSheetNode::InvalidateChildren() {
  SetFlag(kChildrenValid, false);
  InvalidateContentSize();
}

bool CListSheetNode::UpdateChildren() {
  if (Flag(kChildrenValid))
    return false;
  // The flag is set before building because AppendChild and InsertChild call Ensure. With the flag
  // still clear, a BuildChildren that uses them would enter UpdateChildren again without end.
  SetFlag(kChildrenValid, true);
  try {
    DisposeChildren();
    BuildChildren();
  } catch (...) {
    // A build that fails halfway is marked stale again, so the next use disposes of the partial
    // list and starts over.
    InvalidateChildren();
    throw;
  }
  // This repaints the node's own row, if it is exposed. Resizing the sheet for the new children is
  // left to the caller.
  Redraw(false);
  return true;
}

bool CListSheetNode::RefreshChildren() {
  InvalidateChildren();
  return UpdateChildren();
}

void CListSheetNode::ClearChildren() {
  InvalidateChildren();
  DisposeChildren();
}

bool CListSheetNode::UpdateAllChildren() {
  bool rebuilt = UpdateChildren();
  for (CListSheetSlot* child : fChildren)
    if (CListSheetNode* node = child->AsNode())
      rebuilt = node->UpdateAllChildren() || rebuilt;
  return rebuilt;
}

// Goes down through open nodes only. A closed node that is reached still gets its own direct
// children built, but nothing deeper.
bool CListSheetNode::UpdateExposedChildren() {
  bool rebuilt = UpdateChildren();
  if (IsOpen())
    for (CListSheetSlot* child : fChildren)
      if (CListSheetNode* node = child->AsNode())
        rebuilt = node->UpdateExposedChildren() || rebuilt;
  return rebuilt;
}

// Null or a row that is not a child also gives 0, the same as the first child, so the neighbor
// methods call it with a row on its own parent.
unsigned long CListSheetNode::GetIndexOfChild(const CListSheetSlot* slot) const {
  unsigned long index;
  if (slot == nullptr || !fChildren.Find(const_cast<CListSheetSlot*>(slot), 0, index))
    return 0;
  return index;
}

void CListSheetNode::UpdateSheet(bool update, bool immediately) {
  if (!update)
    return;
  if (CListSheet* sheet = GetSheet())
    sheet->UpdateSheet(immediately);
}

// Takes ownership of slot at once, so slot is deleted if building the children throws. An index
// past the end appends: 9 in a list of 3 becomes 3. Null is ignored.
void CListSheetNode::InsertChild(CListSheetSlot* slot, unsigned long index, bool update,
                                 bool immediately) {
  if (slot == nullptr)
    return;
  try {
    Ensure();
  } catch (...) {
    delete slot;
    throw;
  }
  fChildren.InsertOrDelete(std::min(index, fChildren.Count()), slot);
  InvalidateContentSize();
  UpdateSheet(update, immediately);
}

void CListSheetNode::AppendChild(CListSheetSlot* slot, bool update, bool immediately) {
  if (slot == nullptr)
    return;
  try {
    // Count must be read after the children are built. On a node not built yet it would be 0, and
    // the new row would land in front of the built ones.
    Ensure();
  } catch (...) {
    delete slot;
    throw;
  }
  InsertChild(slot, fChildren.Count(), update, immediately);
}

void CListSheetNode::PrependChild(CListSheetSlot* slot, bool update, bool immediately) {
  InsertChild(slot, 0, update, immediately);
}

// Index is the final position, counted with the row already taken out: moving A in A, B, C, D to 2
// gives B, C, A, D. Unlike InsertChild, it ignores an index past the end.
void CListSheetNode::MoveChild(CListSheetSlot* slot, unsigned long index, bool update,
                               bool immediately) {
  Ensure();
  unsigned long at;
  if (index >= fChildren.Count() || slot == nullptr || !fChildren.Find(slot, 0, at) || at == index)
    return;
  fChildren.Extract(at);
  fChildren.Insert(index, slot);
  InvalidateContentSize();
  UpdateSheet(update, immediately);
}

void CListSheetNode::RemoveChild(CListSheetSlot* slot, bool update, bool immediately) {
  if (slot == nullptr)
    return;
  Ensure();
  unsigned long at;
  if (fChildren.Find(slot, 0, at))
    RemoveIndex(at, update, immediately);
}

void CListSheetNode::RemoveIndex(unsigned long index, bool update, bool immediately) {
  Ensure();
  if (index >= fChildren.Count())
    return;
  CListSheetSlot* slot = fChildren[index];
  // The sheet must drop its pointers while the row still exists, because VoidSlot looks at the
  // row's type and follows parent links through it.
  if (CListSheet* sheet = GetSheet())
    sheet->VoidSlot(slot);
  fChildren.DeleteAndRemove(index);
  InvalidateContentSize();
  UpdateSheet(update, immediately);
}

void CListSheetNode::RemoveAllChildren(bool update, bool immediately) {
  Ensure();
  if (HasChildren()) {
    DisposeChildren();
    InvalidateContentSize();
  }
  // The empty list counts as the valid state, so a later Ensure does not bring the rows back
  // through BuildChildren. ClearChildren leaves the flag off and does let them be rebuilt.
  SetFlag(kChildrenValid, true);
  UpdateSheet(update, immediately);
}

// The children start directly below this node's own row, so the offset is the row's offset plus
// its height.
bool CListSheetNode::GetContentOffset(long* y) const {
  long offset;
  if (!GetSlotOffset(&offset))
    return false;
  *y = offset + const_cast<CListSheetNode*>(this)->GetSlotSize().y;
  return true;
}

// Adds the total heights of the earlier siblings, open subtrees included. With content starting at
// 20 and siblings of 20 and 80, the third child is at 120. Null asks for the start of the content,
// and a closed node or a row that is not a child gives false.
bool CListSheetNode::GetChildOffset(const CListSheetSlot* child, long* y) const {
  long offset;
  if (!IsOpen() || !GetContentOffset(&offset))
    return false;
  if (child == nullptr) {
    *y = offset;
    return true;
  }
  for (CListSheetSlot* c : fChildren) {
    if (c == child) {
      *y = offset;
      return true;
    }
    offset += c->GetTotalSize().y;
  }
  return false;
}

bool CListSheetNode::GetContentRect(CListSheet& sheet, CRectL& rect) {
  long y;
  if (!IsOpen() || !GetContentOffset(&y))
    return false;
  rect = RowRect(sheet, y, GetContentSize().y);
  return true;
}

void CListSheetNode::InvalidateParentSize() {
  if (GetParent() != nullptr)
    GetParent()->InvalidateContentSize();
}

// A closed node keeps the news to itself, since its content is not part of its parent's height.
// SetOpen marks the parent when the node opens later.
void CListSheetNode::InvalidateContentSize() {
  SetFlag(kContentValid, false);
  if (IsOpen())
    InvalidateParentSize();
}

bool CListSheetNode::UpdateContentSize() {
  if (Flag(kContentValid))
    return false;
  const CPointL size = CalculateContentSize();
  const bool changed = size.x != fContentWidth || size.y != fContentHeight;
  fContentWidth = size.x;
  fContentHeight = size.y;
  SetFlag(kContentValid, true);
  return changed;
}

// Width is the widest child and height the sum. Each child answers from its cache when that is
// valid, so after one change only the stale branches are measured again.
CPointL CListSheetNode::CalculateContentSize() {
  Ensure();
  int32_t width = 0, height = 0;
  for (CListSheetSlot* child : fChildren) {
    const CPointL total = child->GetTotalSize();
    width = std::max(width, total.x);
    height += total.y;
  }
  return CPointL(width, height);
}

void CListSheetNode::RedrawTree(bool immediately) {
  if (CListSheet* sheet = GetSheet(); sheet != nullptr && IsExposed())
    sheet->RedrawTree(*this, immediately);
}

// The node's row and its content are tested separately, because an open node's row can be scrolled
// out above the drawn area while its children are still inside it.
void CListSheetNode::Draw(CListSheet& sheet, CRegion& region, long top, long bottom, long y,
                          long depth) {
  const long height = GetSlotSize().y;
  if (y < bottom && height > 0 && top < y + height)
    CListSheetSlot::Draw(sheet, region, top, bottom, y, depth);
  if (IsOpen())
    DrawContents(sheet, region, top, bottom, y + height, depth + 1);
}

// Skips the whole branch when its content lies outside top to bottom, and stops at the first child
// that begins at or below bottom. With top 100, a child at 60 of height 40 ends at 100 and is not
// drawn.
void CListSheetNode::DrawContents(CListSheet& sheet, CRegion& region, long top, long bottom, long y,
                                  long depth) {
  const long height = GetContentSize().y;
  if (height <= 0 || y + height <= top || y >= bottom)
    return;
  Ensure();
  for (unsigned long i = 0; i < fChildren.Count() && y < bottom; ++i) {
    CListSheetSlot* child = fChildren[i];
    const long h = child->GetTotalSize().y;
    if (h <= 0)
      continue;
    if (top < y + h)
      child->Draw(sheet, region, top, bottom, y, depth);
    y += h;
  }
}

// The row itself is tested first and its content after it. On a hit y becomes the top of the row
// found, and on a miss it keeps the value it came with.
CListSheetSlot* CListSheetNode::FindLocation(const CPointL& point, long& y) {
  const long height = GetSlotSize().y;
  if (point.y >= y && point.y < y + height)
    return this;
  if (!IsOpen())
    return nullptr;
  long contents = y + height;
  CListSheetSlot* found = FindContents(point, contents);
  if (found != nullptr)
    y = contents;
  return found;
}

// The first child whose bottom lies below the point decides the result, and later siblings are not
// tried. With children of 20, 50 and 20 starting at 0, a point at 45 goes to the second child with
// top 20.
CListSheetSlot* CListSheetNode::FindContents(const CPointL& point, long& y) {
  const long height = GetContentSize().y;
  if (height <= 0 || point.y < y || point.y >= y + height)
    return nullptr;
  Ensure();
  long top = y;
  for (CListSheetSlot* child : fChildren) {
    const long h = child->GetTotalSize().y;
    if (h > 0 && point.y < top + h) {
      CListSheetSlot* found = child->FindLocation(point, top);
      if (found != nullptr)
        y = top;
      return found;
    }
    top += std::max(0L, h);
  }
  return nullptr;
}

// All rows are reported to the sheet before any is deleted, so the sheet's pointers are cleared
// while the tree can still be walked.
void CListSheetNode::DisposeChildren() {
  if (CListSheet* sheet = GetSheet())
    for (CListSheetSlot* child : fChildren)
      sheet->VoidSlot(child);
  fChildren.DeleteAndRemoveAll();
}

// CListSheetRoot ---------------------------------------------------------------

bool CListSheetRoot::GetContentOffset(long* y) const {
  if (fSheet == nullptr)
    return false;
  *y = fSheet->Bounds().top;
  return true;
}

// Ends the upward chain of stale marks: with no parent node to tell, the root clears the sheet's
// size flag, which makes the next UpdateSheet do its work.
void CListSheetRoot::InvalidateParentSize() {
  if (fSheet != nullptr)
    fSheet->InvalidateSheetSize();
}

void CListSheetRoot::BuildChildren() {
  if (fSheet != nullptr)
    fSheet->BuildRoot(Children());
}

// CListSheet -------------------------------------------------------------------

template <> class CPaneBuilder<CListSheet> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  CPane* Build(CView& parent, CExpressView& view) override { return new CListSheet(parent, view); }
};

// The static builder is made on the first call and shared by all later ones, so callers must not
// delete it.
CViewBuilderBase* CListSheet::GetBuilder() {
  static CPaneBuilder<CListSheet> builder("CListSheet");
  return &builder;
}

CListSheet::CListSheet(CView& parent, CExpressView& layout) : CSheet(parent, layout) {}

CListSheet::CListSheet(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                       CObjID id)
    : CSheet(parent, frame, options, binding, 0, 0, id) {}

// Runs the teardown here unless it has run already. Inside a destructor a virtual call would not
// reach a derived class, so the class is named outright.
CListSheet::~CListSheet() {
  if (!SheetDestructed())
    CListSheet::DestructPane();
}

// The row pointers and fRoot are cleared before the tree is deleted, so code that runs during the
// deletion finds a sheet with no root and no selection. The base teardown comes last.
void CListSheet::DestructPane() {
  fSelected = fRollover = fContext = fClick = nullptr;
  CListSheetRoot* root = fRoot;
  fRoot = nullptr;
  delete root;
  CSheet::DestructPane();
}

// The root is made on first request through the virtual MakeRoot. A call from a constructor would
// miss the MakeRoot of a derived class.
CListSheetRoot* CListSheet::GetRoot() {
  if (fRoot == nullptr)
    fRoot = MakeRoot();
  return fRoot;
}

void CListSheet::InitializeView() {
  CSheet::InitializeView();
  // Opening the root builds the top rows through BuildRoot. It happens here and not in the
  // constructor so that overrides of BuildRoot are reached. With the default PreOpen a root
  // without rows stays closed, and Draw then paints just the background.
  GetRoot()->SetOpen(true);
  UpdateSheet(false);
}

// Clears each pointer that refers to the row or to one of its descendants. Nothing is redrawn and
// SelectionChanged is not called, so a caller that wants the notice must deselect first, as
// RefreshNodeChildren does.
void CListSheet::VoidSlot(CListSheetSlot* slot) {
  if (slot == nullptr)
    return;
  // A row going away takes its descendants with it.
  const CListSheetNode* node = slot->AsNode();
  const auto goes = [&](const CListSheetSlot* p) {
    return p != nullptr && (p == slot || (node != nullptr && p->PathContains(node)));
  };
  if (goes(fSelected))
    fSelected = nullptr;
  if (goes(fRollover)) {
    fRollover = nullptr;
    fRolloverPart = 0;
  }
  if (goes(fClick))
    fClick = nullptr;
  if (goes(fContext))
    fContext = nullptr;
}

// Looks for the pointer value from the root down and never reads through slot, so it can be asked
// about a row that may have been deleted. It builds no children, and it does not count the root as
// a row.
bool CListSheet::InTree(const CListSheetSlot* slot) {
  if (fRoot == nullptr || slot == nullptr)
    return false;
  std::vector<CListSheetNode*> stack{fRoot};
  while (!stack.empty()) {
    CListSheetNode* node = stack.back();
    stack.pop_back();
    for (unsigned long i = 0; i < node->GetChildCount(); ++i) {
      CListSheetSlot* child = node->GetChildByIndex(i);
      if (child == slot)
        return true;
      if (CListSheetNode* n = child->AsNode())
        stack.push_back(n);
    }
  }
  return false;
}

// Does nothing while the size flag is set. Otherwise it measures the tree, sets the bounds and
// redraws the view, so a change that leaves sizes alone needs its own redraw. Without any height
// the width is set to 0 too.
void CListSheet::UpdateSheetSize(bool immediately) {
  if (fSheetFlags & kSizeValid)
    return;
  const CPointL size = GetRoot()->GetContentSize();
  const int32_t height = std::max(0, size.y);
  SetBounds(CRectL(0, 0, size.y <= 0 ? 0 : size.x, height), true);
  fSheetFlags |= kSizeValid;
  RedrawView(immediately);
}

void CListSheet::UpdateNodeChildren(CListSheetNode& node, bool immediately) {
  if (node.UpdateChildren())
    UpdateSheet(immediately);
}

void CListSheet::RefreshNodeChildren(CListSheetNode& node, bool immediately) {
  // Rebuilding deletes the selected row if it lies below the node. Deselecting first goes through
  // SetSelectedSlot, so SelectionChanged is called. A selection on the node itself is kept.
  if (fSelected != nullptr && fSelected->PathContains(&node))
    SelectNone(immediately);
  if (node.RefreshChildren())
    UpdateSheet(immediately);
}

void CListSheet::SetNodeOpen(CListSheetNode& node, bool open, bool immediately) {
  if (node.IsOpen() == open)
    return;
  node.SetOpen(open);
  // The bounds must include the newly shown rows before the scroll, which works from the node's
  // total rectangle.
  UpdateSheet(immediately);
  ScrollTreeIntoView(node, true);
}

void CListSheet::SetChildrenOpen(CListSheetNode& node, bool open, bool immediately) {
  node.UpdateChildren();
  bool changed = false;
  for (unsigned long i = 0; i < node.GetChildCount(); ++i) {
    CListSheetNode* child = node.GetChildByIndex(i)->AsNode();
    if (child == nullptr || child->IsOpen() == open)
      continue;
    child->SetOpen(open);
    // The state is read back because PreOpen or PreClose can refuse. The sheet is updated when at
    // least one child did change.
    changed = changed || child->IsOpen() == open;
  }
  if (changed)
    UpdateSheet(immediately);
}

// A node that hands its mark to its children changes the look of the whole branch, so the branch
// is redrawn and not just the row.
void CListSheet::RedrawChoice(CListSheetSlot& slot, bool immediately) {
  CListSheetNode* node = slot.AsNode();
  if (node != nullptr && node->AutoSelectChildren())
    RedrawTree(*node, immediately);
  else
    RedrawSlot(slot, immediately);
}

bool CListSheet::SetSelectedSlot(CListSheetSlot* slot, bool immediately) {
  if (slot == fSelected)
    return false;
  CListSheetSlot* old = fSelected;
  // The pointer changes before the rows are told, so code called from SetSelected or the redraws
  // already sees the new selection.
  fSelected = slot;
  if (old != nullptr) {
    // The old row is cleared before the new one is marked. If the old row is an AutoSelectChildren
    // node above the new one, the reverse order would wipe the mark just set.
    old->SetSelected(false);
    RedrawChoice(*old, immediately);
  }
  if (slot != nullptr) {
    slot->SetSelected(true);
    RedrawChoice(*slot, immediately);
  }
  SelectionChanged(immediately);
  return true;
}

void CListSheet::ScrollSlotIntoView(CListSheetSlot& slot, bool minimal) {
  CRectL rect;
  if (!slot.IsExposed() || !slot.GetSlotRect(*this, rect))
    return;
  if (minimal)
    ScrollMinToExpose(rect, true, true, false);
  else
    ScrollToRect(rect, true, false);
}

void CListSheet::ScrollTreeIntoView(CListSheetNode& node, bool minimal) {
  CRectL rect;
  if (!node.IsExposed() || !node.GetTotalRect(*this, rect))
    return;
  if (minimal)
    ScrollMinToExpose(rect, true, true, false);
  else
    ScrollToRect(rect, true, false);
}

// Selects, opens and exposes as asked, then resizes, then scrolls. The resize must come before the
// scroll, since opened nodes move rows and change the bounds. With update set, a visible sheet
// calls UpdateView before scrolling.
void CListSheet::RevealSlot(CListSheetSlot& slot, bool scroll, bool select, bool open,
                            bool update) {
  if (select)
    SetSelectedSlot(&slot, false);
  bool resize = false;
  if (CListSheetNode* node = slot.AsNode(); open && node != nullptr && !node->IsOpen()) {
    node->SetOpen(true);
    resize = true;
  }
  if (!slot.IsExposed()) {
    slot.Expose();
    resize = true;
  }
  if (resize)
    UpdateSheet(false);
  if (update && IsVisible())
    UpdateView();
  if (scroll)
    ScrollSlotIntoView(slot, false);
}

void CListSheet::RedrawSlot(CListSheetSlot& slot, bool immediately) {
  CRectL rect;
  if (!IsVisible() || !slot.GetSlotRect(*this, rect))
    return;
  const CRegion region(rect & View());
  if (!region.IsEmpty())
    RedrawView(region, immediately);
}

void CListSheet::RedrawTree(CListSheetNode& node, bool immediately) {
  CRectL rect;
  if (!IsVisible() || !node.GetTotalRect(*this, rect))
    return;
  const CRegion region(rect & View());
  if (!region.IsEmpty())
    RedrawView(region, immediately);
}

void CListSheet::EraseSlot(CListSheetSlot&, const CRegion&, const CRectL& rect, long) {
  if (CSystemPort* port = GetPort())
    port->EraseRect(rect, GetEraser(nullptr));
}

void CListSheet::DrawSheetBackground(const CRegion& region) {
  if (CSystemPort* port = GetPort())
    port->EraseRegion(region, GetEraser(nullptr));
}

void CListSheet::Draw(const CRegion& region) {
  // Rows take their strips out of this copy as they draw. For a region of 0 to 200 with rows down
  // to 140, the part from 140 to 200 remains for the background.
  CRegion remaining(region);
  if (fRoot != nullptr && fRoot->IsOpen()) {
    const CRectL b = region.GetBounds();
    // The root's contents are drawn directly since it has no row, and depth starts at 0 to agree
    // with GetDepth.
    fRoot->DrawContents(*this, remaining, b.top, b.bottom, Bounds().top, 0);
  }
  if (!remaining.IsEmpty())
    DrawSheetBackground(remaining);
}

// Gives the row at a point and, when top is not null, the row's top edge, which callers subtract
// to get coordinates inside the row. On a miss top is left as it was.
CListSheetSlot* CListSheet::GetSlotByLocation(const CPointL& point, long* top) {
  if (fRoot == nullptr || !fRoot->IsOpen())
    return nullptr;
  long y = Bounds().top;
  CListSheetSlot* slot = fRoot->FindContents(point, y);
  if (slot != nullptr && top != nullptr)
    *top = y;
  return slot;
}

void CListSheet::HandleRollover(const CMouseState& state) {
  CListSheetSlot* slot = nullptr;
  long part = 0, top = 0;
  if (IsAble() && IsActive()) {
    if (CListSheetSlot* s = GetSlotByLocation(state.Where(), &top)) {
      if (s->RolloverTest(state.Where().x - Bounds().left, state.Where().y - top, part))
        slot = s;
      else
        part = 0;
    }
  }
  // When the sheet is disabled or inactive this passes null, which removes a highlight left from
  // before.
  SetRolloverSlot(slot, part, true);
}

void CListSheet::SetRolloverSlot(CListSheetSlot* slot, long part, bool immediately) {
  if (slot == fRollover && part == fRolloverPart)
    return;
  CListSheetSlot* old = fRollover;
  fRollover = slot;
  fRolloverPart = part;
  // If just the part changed, old and new are the same row, and it is redrawn once by the lines
  // below.
  if (old != nullptr && old != slot)
    RedrawSlot(*old, immediately);
  if (slot != nullptr)
    RedrawSlot(*slot, immediately);
}

void CListSheet::PositionSheetSlotContextMenu(CListSheetSlot&, CPointL& point, double& fx,
                                              double& fy) {
  fx = fy = 0;
  point.x += 4;
}

void CListSheet::ClickContextMenu(const CMouseClick& click, CMenu& menu, CListSheetSlot* slot) {
  CPointL point = click.Where();
  double fx = 0, fy = 0;
  if (slot != nullptr)
    slot->PositionSlotContextMenu(*this, point, fx, fy);
  else
    point.x += 4;
  // The offset is applied in the sheet's coordinates, and the point is converted to global ones
  // afterwards for Popup.
  LocalToGlobal(point);
  fContext = slot;
  if (slot != nullptr)
    RedrawSlot(*slot, true);
  struct Scope {
    CListSheet& sheet;
    CListSheetSlot* slot;
    // The destructor runs however Popup ends, also by an exception, so fContext does not outlive
    // the call. A menu action may have deleted the row, so InTree is asked before the row is used.
    ~Scope() {
      sheet.fContext = nullptr;
      if (slot != nullptr && sheet.InTree(slot))
        sheet.RedrawSlot(*slot, true);
    }
  } scope{*this, slot};
  menu.Popup(this, point, fx, fy, nullptr);
}

void CListSheet::SetNothingCursor(const CMouseState&) { ArrowCursor().Set(); }

void CListSheet::SetNothingContextCursor(const CMouseState& state) {
  if (GetNothingContextMenu() != nullptr)
    ContextualCursor().Set();
  else
    SetNothingCursor(state);
}

void CListSheet::SetSheetSlotCursor(CListSheetSlot&, const CMouseState&, long, long) {
  ArrowCursor().Set();
}

void CListSheet::SetSheetSlotContextCursor(CListSheetSlot& slot, const CMouseState& state, long x,
                                           long y) {
  // The flag is needed for the call but not used: showing a cursor must not change the selection.
  bool selectFirst = false;
  if (slot.GetSlotContextMenu(*this, &selectFirst) != nullptr)
    ContextualCursor().Set();
  else
    slot.SetSlotCursor(*this, state, x, y);
}

void CListSheet::SetCursor(const CMouseState& state) {
  long top = 0;
  if (CListSheetSlot* slot = GetSlotByLocation(state.Where(), &top))
    slot->SetSlotCursor(*this, state, state.Where().x - Bounds().left, state.Where().y - top);
  else
    SetNothingCursor(state);
}

void CListSheet::SetContextualCursor(const CMouseState& state) {
  long top = 0;
  if (CListSheetSlot* slot = GetSlotByLocation(state.Where(), &top))
    slot->SetSlotContextCursor(*this, state, state.Where().x - Bounds().left,
                               state.Where().y - top);
  else
    SetNothingContextCursor(state);
}

void CListSheet::Click(const CMouseClick& click) {
  if (!IsAble() || !IsActive()) {
    fClick = nullptr;
    return;
  }
  long top = 0;
  CListSheetSlot* slot = GetSlotByLocation(click.Where(), &top);
  // Kept so that MultiClick can tell whether the following click hit the same row.
  fClick = slot;
  if (slot == nullptr)
    ClickNothing(click);
  else
    slot->ClickSlot(*this, click, click.Where().x - Bounds().left, click.Where().y - top);
}

void CListSheet::ClickSheetSlot(CListSheetSlot& slot, const CMouseClick&, long, long) {
  SetSelectedSlot(&slot, true);
}

void CListSheet::ClickNothing(const CMouseClick&) { SelectNone(true); }

bool CListSheet::MultiClick(const CMouseClick& click, uint32_t clicks) {
  if (!IsAble() || !IsActive()) {
    fClick = nullptr;
    return false;
  }
  long top = 0;
  CListSheetSlot* slot = GetSlotByLocation(click.Where(), &top);
  if (slot == nullptr) {
    fClick = nullptr;
    return false;
  }
  if (slot != fClick) {
    // The second click hit another row than the first. The count starts over with this row, so two
    // quick clicks on neighboring rows do not toggle a node.
    ResetMultiClick();
    fClick = slot;
    return false;
  }
  return slot->MultiClickSlot(*this, click, clicks, click.Where().x - Bounds().left,
                              click.Where().y - top);
}

// A double click toggles a node. For a plain row or a single click it returns false, so the event
// is not taken.
bool CListSheet::MultiClickSheetSlot(CListSheetSlot& slot, const CMouseClick&, unsigned long clicks,
                                     long, long) {
  CListSheetNode* node = slot.AsNode();
  if (clicks < 2 || node == nullptr)
    return false;
  SetNodeOpen(*node, !node->IsOpen(), true);
  return true;
}

void CListSheet::ClickContextual(const CMouseClick& click) {
  // With fClick null no row can match it, so a context click cannot serve as the first half of a
  // double click.
  fClick = nullptr;
  if (!IsAble() || !IsActive())
    return;
  long top = 0;
  if (CListSheetSlot* slot = GetSlotByLocation(click.Where(), &top))
    slot->ClickSlotContext(*this, click, click.Where().x - Bounds().left, click.Where().y - top);
  else
    ClickNothingContext(click);
}

void CListSheet::ClickSheetSlotContext(CListSheetSlot& slot, const CMouseClick& click, long x,
                                       long y) {
  bool selectFirst = false;
  CMenu* menu = slot.GetSlotContextMenu(*this, &selectFirst);
  if (menu == nullptr) {
    // Without a menu the context click acts as an ordinary click on the row.
    slot.ClickSlot(*this, click, x, y);
    return;
  }
  // Selection comes before the menu, so the menu's commands find this row selected.
  if (selectFirst)
    SetSelectedSlot(&slot, true);
  ClickContextMenu(click, *menu, &slot);
}

void CListSheet::ClickNothingContext(const CMouseClick& click) {
  if (CMenu* menu = GetNothingContextMenu())
    ClickContextMenu(click, *menu, nullptr);
  else
    ClickNothing(click);
}

// Keys and messages ------------------------------------------------------------

bool CListSheet::HandleKeyboard(const CKeyboardMessage& message) {
  // The menu's row is asked first, then the selected row, then the sheet. A hidden, inactive or
  // disabled sheet skips all three and goes straight to the base class.
  if (IsVisible() && IsActive() && IsAble()) {
    if (fContext != nullptr && fContext->HandleKeyboard(message))
      return true;
    if (fSelected != nullptr && fSelected->HandleKeyboard(message))
      return true;
    if (HandleSheetKeyboard(message))
      return true;
  }
  return CSheet::HandleKeyboard(message);
}

bool CListSheet::HandleSheetKeyboard(const CKeyboardMessage& message) {
  return HandleKeyNavigation(message) || CSheet::HandleSheetKeyboard(message);
}

bool CListSheet::HandleKeyNavigation(const CKeyboardMessage& message) {
  if (message.MatchesKey(kListSheetKeyDown)) {
    NavigateDown();
    return true;
  }
  if (message.MatchesKey(kListSheetKeyUp)) {
    NavigateUp();
    return true;
  }
  // Auto-repeat is excluded, so holding the keys opens or closes once. A repeated press falls
  // through to false and is offered to the base class.
  const bool command = message.Modifiers().Command() && !message.IsAutoRepeat();
  if (command && message.MatchesKey(kListSheetKeyRight)) {
    CListSheetNode* node = fSelected != nullptr ? fSelected->AsNode() : nullptr;
    if (node != nullptr && !node->IsOpen()) {
      // A closed node may not have built its children yet and would then report none, so they are
      // built before HasChildren is asked.
      node->UpdateChildren();
      if (node->HasChildren())
        SetNodeOpen(*node, true, false);
    }
    // The key counts as handled even when there is nothing to open, so it does not travel on to
    // the base class.
    return true;
  }
  if (command && message.MatchesKey(kListSheetKeyLeft)) {
    CListSheetNode* node = fSelected != nullptr ? fSelected->AsNode() : nullptr;
    if (node != nullptr && node->IsOpen())
      SetNodeOpen(*node, false, false);
    return true;
  }
  return false;
}

void CListSheet::NavigateDown() {
  if (fSelected == nullptr)
    return NavigateToTop();
  CListSheetSlot* below = fSelected->GetNeighborBelow(true, true);
  if (below != nullptr && below->AsRoot() == nullptr)
    RevealSlot(*below, true, true, false, false);
}

void CListSheet::NavigateUp() {
  if (fSelected == nullptr)
    return NavigateToBottom();
  CListSheetSlot* above = fSelected->GetNeighborAbove(true, true);
  // Above the first row lies the root, which cannot be shown, so the selection stays where it is.
  if (above != nullptr && above->AsRoot() == nullptr)
    RevealSlot(*above, true, true, false, false);
}

void CListSheet::NavigateToTop() {
  CListSheetRoot* root = GetRoot();
  root->UpdateChildren();
  if (root->HasChildren())
    RevealSlot(*root->GetChildByIndex(0), true, true, false, false);
}

// The last row on display is found by following last children through open nodes. In A, B(B1, B2)
// it is B2 with B open and B with B closed.
void CListSheet::NavigateToBottom() {
  CListSheetRoot* root = GetRoot();
  root->UpdateChildren();
  if (!root->HasChildren())
    return;
  CListSheetSlot* slot = root->GetChildByIndex(root->GetChildCount() - 1);
  for (CListSheetNode* n = slot->AsNode(); n != nullptr && n->IsOpen() && n->HasChildren();
       n = slot->AsNode())
    slot = n->GetChildByIndex(n->GetChildCount() - 1);
  RevealSlot(*slot, true, true, false, false);
}

// While a context menu shows, its row gets the message before the selected one, so a choice acts
// on the row the menu belongs to. HandleCommand and HandleValue keep the same order.
bool CListSheet::HandleMenu(const CMenuMessage& msg) {
  if (fContext != nullptr && fContext->HandleMenu(msg))
    return true;
  if (fSelected != nullptr && fSelected->HandleMenu(msg))
    return true;
  return HandleSheetMenu(msg) || CSheet::HandleMenu(msg);
}

bool CListSheet::HandleCommand(const CCommandMessage& msg) {
  if (fContext != nullptr && fContext->HandleCommand(msg))
    return true;
  if (fSelected != nullptr && fSelected->HandleCommand(msg))
    return true;
  return HandleSheetCommand(msg) || CSheet::HandleCommand(msg);
}

bool CListSheet::HandleValue(const CValueMessage& msg) {
  if (fContext != nullptr && fContext->HandleValue(msg))
    return true;
  if (fSelected != nullptr && fSelected->HandleValue(msg))
    return true;
  return HandleSheetValue(msg) || CSheet::HandleValue(msg);
}

void CListSheet::GetScrollIncrements(CPointL& line, CPointL& page) const {
  CSheet::GetScrollIncrements(line, page);
}

// Goes to the bottom but keeps the horizontal position, whereas GetScrollHome returns to 0 in both
// directions.
void CListSheet::GetScrollEnd(CPointL& point) const {
  point = CPointL(GetScrollPosition().x, GetScrollMax().y);
}

} // namespace Tarvo
