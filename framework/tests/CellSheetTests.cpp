// Cell sheets: layout of the matrix, hit testing, drawing only what meets
// the update area, selection by click, keys and rubber band.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/controls/CCellBandSelector.h"
#include "framework/controls/CCellSheet.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/drawing/CImagePort.h"
#include "framework/runtime/CKeyboard.h"
#include "framework/menus/CMenu.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CContext.h"
#include "framework/layout/CExpressView.h"

using namespace Tarvo;

namespace {

const CObjID kSheetID(0x5348);

/// Hears the sheet's value messages.
struct Listener : CMessenger {
  // Message kinds stay in order of arrival, so tests can compare whole sequences, such as the
  // course of a band drag.
  std::vector<int32_t> values;
  int disposed = 0;
  bool HandleValue(const CValueMessage& msg) override {
    values.push_back(msg.Kind());
    return true;
  }
  // Returning false leaves each command unhandled, so counting a disposal does not swallow it.
  bool HandleCommand(const CCommandMessage& msg) override {
    disposed += msg.ID() == kMsg_DisposePane.ID() ? 1 : 0;
    return false;
  }
};

// Member order matters: the context is built from the listener and the image, so both are declared
// before it. Destruction runs in reverse, which lets the context go while its listener still
// exists.
struct Root {
  Listener listener;
  CImage image{kRGBImage, 32, 400, 300};
  CContext context{&listener, image, CRectL(0, 0, 400, 300), kView_NoOptions, CObjID()};
  // Sheets ignore clicks while their context is inactive, so without this the selection tests
  // would see nothing happen.
  Root() { context.Activate(); }
};

/// A sheet with an item for every cell that counts the cells it draws and
/// the redraws it asks for.
class TestSheet : public CCellSheet {
public:
  // Tests about geometry pass false for items and need no further setup. Tests that select cells
  // keep the items and call InitializeView afterwards, because virtual calls made during the base
  // constructor cannot reach the BuildCells of this class.
  TestSheet(CView& parent, const CRectL& frame, uint32_t options, const CPointL& size,
            const CPointL& spacing, long count, bool items = true,
            const CRectL& frameSize = CRectL())
      : CCellSheet(parent, frame, kView_NoOptions, kBind_Scrollable | kBind_LimitTopLeft, kSheetID, options, frameSize,
                   size, spacing, count),
        fItems(items) {}
  // The return value is the number of cells. Without items no list is set and the sheet still has
  // its count, which is enough for layout and hit testing. With items the list goes to the sheet
  // first and is then filled with one item per index.
  long BuildCells() override {
    if (!fItems)
      return CellCount();
    auto* cells = new CCellList(0, 10);
    SetCells(cells);
    for (long i = 0; i < CellCount(); ++i)
      cells->AppendOrDelete(new CCellSheetItem(*this));
    return CellCount();
  }
  // The index is noted before the base draws, and repeats are kept, so a cell drawn twice shows up
  // twice.
  void DrawSheetCell(long index, const CRectL& cell, const CRectL& frame, CRegion& remaining,
                     CRegion& frameRegion, CRegion& selectionRegion) override {
    drawn.push_back(index);
    CCellSheet::DrawSheetCell(index, cell, frame, remaining, frameRegion, selectionRegion);
  }
  void RedrawView(const CRegion& region, bool now) override {
    ++redraws;
    CCellSheet::RedrawView(region, now);
  }
  using CCellSheet::RedrawView;
  // Takes the place of showing a menu and only notes the cell index, which is -1 for a click
  // outside the cells.
  void ClickContextMenu(const CMouseClick&, CMenu&, long index) override { menus.push_back(index); }
  std::vector<long> drawn;
  std::vector<long> menus;
  int redraws = 0;

private:
  bool fItems;
};

// The modifiers are raw bits; in these tests 1 is command, 4 is control and 8 is shift.
CMouseClick ClickAt(CPointL p, uint32_t mods = 0) {
  return {p, CKeyboardMod(mods), CSystemTime(1), kID_PrimaryButton.ID(), kMsg_MouseDown.ID()};
}

// The key codes used below are 132 for home, 140 for left, 141 for right, 142 for up and 143 for
// down.
CKeyboardMessage Key(uint32_t key, uint32_t mods = 0) {
  return CKeyboardMessage(kMsg_KeyDown.ID(), CKeyboardKey(CKeyboard::KeyCode(key), 0),
                          CKeyboardMod(mods), false);
}

// Lists the selected indices in ascending order, each followed by a space: cells 3 and 4 give "3 4
// ", and no selection gives an empty string. Expected strings therefore need the trailing space.
// Cells without an item count as unselected.
std::string Selected(const CCellSheet& sheet) {
  std::string s;
  for (long i = 0; i < sheet.CellCount(); ++i)
    if (CCellSheetItem* item = sheet.GetCellItem(i); item != nullptr && item->IsSelected())
      s += std::to_string(i) + " ";
  return s;
}

} // namespace

TEST(CellSheet, MatrixBoundsAndHits) {
  // Columns are the view width divided by the cell width, but at least one: 300 / 100 gives 3, and
  // 60 / 100 is raised to 1, so the bounds become wider than the view. Rows are rounded up: 7
  // cells in 3 columns need 3. A one-dimensional sheet stretches its cells across the other
  // direction, so the single column is 300 wide and the single row is 200 high.
  struct Case {
    const char* what;
    int32_t viewWidth;
    uint32_t options;
    CPointL size;
    long count;
    bool valid;
    CPointL matrix;
    CRectL bounds;
    CPointL probe;
    // The index can lie past the last cell. With 7 cells in 3 columns, the probe at (150, 120) is
    // in column 1 of row 2, so the index is 2 * 3 + 1 = 7 and the call still returns false. Only
    // an invalid matrix gives -1.
    long index;
    bool hit;
  } cases[] = {
      {"no cells", 300, 0, {100, 50}, 0, false, {3, 0}, {0, 0, 0, 0}, {10, 10}, -1, false},
      {"zero width", 300, 0, {0, 50}, 5, false, {0, 0}, {0, 0, 0, 0}, {10, 10}, -1, false},
      {"zero height", 300, 0, {100, 0}, 5, false, {3, 2}, {0, 0, 0, 0}, {10, 10}, -1, false},
      {"7 in a 3-wide grid",
       300,
       0,
       {100, 50},
       7,
       true,
       {3, 3},
       {0, 0, 300, 150},
       {150, 120},
       7,
       false},
      {"empty end of the last row",
       300,
       0,
       {100, 50},
       7,
       true,
       {3, 3},
       {0, 0, 300, 150},
       {250, 120},
       8,
       false},
      {"last cell", 300, 0, {100, 50}, 7, true, {3, 3}, {0, 0, 300, 150}, {50, 120}, 6, true},
      {"narrower than a cell",
       60,
       0,
       {100, 50},
       3,
       true,
       {1, 3},
       {0, 0, 100, 150},
       {90, 60},
       1,
       true},
      {"fill empty",
       305,
       kCellSheet_FillEmpty,
       {100, 50},
       6,
       true,
       {3, 2},
       {0, 0, 303, 100},
       {302, 10},
       2,
       true},
      {"single column",
       300,
       kCellSheet_OneDimension,
       {40, 20},
       4,
       true,
       {1, 4},
       {0, 0, 300, 80},
       {290, 45},
       2,
       true},
      {"single row",
       300,
       kCellSheet_OneDimension | kCellSheet_FlowRight,
       {40, 20},
       4,
       true,
       {4, 1},
       {0, 0, 160, 200},
       {130, 150},
       3,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Root root;
    // Neither items nor InitializeView are needed here, since the constructor already leaves the
    // matrix and bounds computed.
    TestSheet sheet(root.context, CRectL(0, 0, c.viewWidth, 200), c.options, c.size, CPointL(),
                    c.count, false);
    EXPECT_EQ(sheet.IsMatrixValid(), c.valid);
    // The matrix is compared only when the layout is valid.
    if (c.valid)
      EXPECT_EQ(sheet.Matrix(), c.matrix);
    EXPECT_EQ(sheet.Bounds(), c.bounds);
    // Starts at a value no case expects, which proves that the call writes the index even when it
    // reports no hit.
    long index = 99;
    EXPECT_EQ(sheet.GetCellByLocation(c.probe, index), c.hit);
    EXPECT_EQ(index, c.index);
  }
}

TEST(CellSheet, FillEmptySharesTheLeftoverAmongColumns) {
  Root root;
  TestSheet sheet(root.context, CRectL(0, 0, 305, 200), kCellSheet_FillEmpty, CPointL(100, 50),
                  CPointL(), 9, false);
  // 305 / 100 gives 3 columns with 5 pixels left over. Each column gets 5 / 3 = 1 more, making
  // 101, and the remaining 2 pixels stay empty at the right.
  EXPECT_EQ(sheet.Matrix(), CPointL(3, 3));
  EXPECT_EQ(sheet.ActualCellSize(), CPointL(101, 50));
  // The left edge uses the widened cell, 2 * 101 = 202. Heights stay at 50, although three rows
  // leave 50 pixels of the view free.
  EXPECT_EQ(sheet.GetCellRect(CPointL(2, 1)), CRectL(202, 50, 303, 100));
}

TEST(CellSheet, GuttersSplitAtTheirMiddleAndBelongToBothNeighboursForRanges) {
  Root root;
  // Cells 40 wide with 10 pixels between them: cell 0 at 0..40, cell 1 at 50..90.
  TestSheet sheet(root.context, CRectL(0, 0, 300, 200), 0, CPointL(40, 40), CPointL(10, 10), 12,
                  false);
  long index;
  // The gutter runs from 40 to 50 and its middle is 45, so 44 still belongs to cell 0 while 45
  // already belongs to cell 1.
  EXPECT_TRUE(sheet.GetCellByLocation(CPointL(44, 5), index));
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(sheet.GetCellByLocation(CPointL(45, 5), index));
  EXPECT_EQ(index, 1);
  CRectL range;
  // The rectangle lies wholly inside the gutter, yet the range covers columns 0 and 1. A cell
  // range includes its right and bottom values, unlike a pixel rectangle: (0, 0, 1, 0) means two
  // columns of one row.
  ASSERT_TRUE(sheet.DrawRectToCellRange(CRectL(42, 5, 48, 6), range));
  EXPECT_EQ(range, CRectL(0, 0, 1, 0));
}

TEST(CellSheet, VariableRowSumsItemWidthsAndNominalWidthsForCellsWithoutItems) {
  class Variable : public CCellSheet {
  public:
    struct Item : CCellSheetItem {
      Item(CCellSheet& s, int32_t w) : CCellSheetItem(s), width(w) {}
      // Only the width shows in the layout. In a single row the cells take the height of the view,
      // so they come out 30 high and not 10.
      CPointL CalculateSize(const CPointL&) override { return {width, 10}; }
      int32_t width;
    };
    // The count starts at 0; the real one comes from what BuildCells returns.
    explicit Variable(CView& parent)
        : CCellSheet(parent, CRectL(0, 0, 300, 30), kView_NoOptions, kBind_Scrollable | kBind_LimitTopLeft, CObjID(),
                     kCellSheet_OneDimension | kCellSheet_FlowRight | kCellSheet_SizeVariable,
                     CRectL(), CPointL(25, 20), CPointL(5, 0), 0) {}
    // Returns one more than the number of items, so the last cell has to fall back on the nominal
    // width of 25.
    long BuildCells() override {
      auto* cells = new CCellList(0, 10);
      SetCells(cells);
      cells->AppendOrDelete(new Item(*this, 30));
      cells->AppendOrDelete(new Item(*this, 50));
      return 3; // the third cell has no item
    }
  };
  Root root;
  Variable sheet(root.context);
  // Must come before the measurements, because this is what builds the cells and gives the sheet
  // its three widths.
  sheet.InitializeView();
  // Spacing lies only between cells, none after the last: the total is 115.
  EXPECT_EQ(sheet.Bounds().right, 30 + 5 + 50 + 5 + 25);
  // Each left edge is the previous right edge plus the spacing: 30 + 5 = 35 here, and 85 + 5 = 90
  // for the next cell.
  EXPECT_EQ(sheet.GetCellRect(CPointL(1, 0)), CRectL(35, 0, 85, 30));
  EXPECT_EQ(sheet.GetCellRect(CPointL(2, 0)), CRectL(90, 0, 115, 30));
  long index;
  // A cell without an item can still be hit: 100 lies within 90..115.
  EXPECT_TRUE(sheet.GetCellByLocation(CPointL(100, 5), index));
  EXPECT_EQ(index, 2);
}

TEST(CellSheet, SettersRaiseNegativesToZeroAndSkipUnchangedInformation) {
  Root root;
  // Each component is raised on its own, so the frame (-1, 2, -3, 4) keeps its 2 and 4 and loses
  // only the negative sides.
  TestSheet sheet(root.context, CRectL(0, 0, 300, 200), 0, CPointL(-5, 50), CPointL(-1, -2), -3,
                  false, CRectL(-1, 2, -3, 4));
  EXPECT_EQ(sheet.CellSize(), CPointL(0, 50));
  EXPECT_EQ(sheet.CellSpacing(), CPointL(0, 0));
  EXPECT_EQ(sheet.CellCount(), 0);
  EXPECT_EQ(sheet.FrameSize(), CRectL(0, 2, 0, 4));
  // The combined setter must apply the same limits as the constructor.
  sheet.SetCellInfo(-4, CPointL(30, -30), CPointL(-2, 3), CRectL(), false, false, false, false,
                    true, false, false);
  EXPECT_EQ(sheet.CellCount(), 0);
  EXPECT_EQ(sheet.CellSize(), CPointL(30, 0));
  EXPECT_EQ(sheet.CellSpacing(), CPointL(0, 3));
  // The same information again: no re-flow unless forced.
  sheet.SetCellCount(4, 0, false, false);
  sheet.SetCellSize(CPointL(30, 30), false, false);
  // 300 / 30 gives 10 columns, so the four cells fit in one row. This is the state the next steps
  // start from.
  ASSERT_EQ(sheet.Matrix().x, 10);
  // These bounds serve as a marker: any re-flow would replace them, so finding them unchanged
  // proves that none took place.
  sheet.SetBounds(CRectL(0, 0, 1, 1), false);
  sheet.SetCellSize(CPointL(30, 30), false, false);
  EXPECT_EQ(sheet.Bounds(), CRectL(0, 0, 1, 1));
  // The last argument forces the re-flow although the size is the same, and the marker gives way
  // to 10 * 30 by 30.
  sheet.SetCellSize(CPointL(30, 30), false, true);
  EXPECT_EQ(sheet.Bounds(), CRectL(0, 0, 300, 30));
}

// Updating an area visits the cells that meet it and no others, however
// many cells the sheet holds.
TEST(CellSheet, DrawingVisitsOnlyTheCellsMeetingTheUpdateArea) {
  Root root;
  TestSheet sheet(root.context, CRectL(0, 0, 400, 300), 0, CPointL(30, 30), CPointL(), 100000,
                  false);
  sheet.InitializeView();
  // Rows are 30 high, so this puts row 1000 at the top of the view, far from the first cell.
  sheet.SetScrollPosition(CPointL(0, 30000));
  // Read after scrolling, so that the area lies in the same coordinates as the cell rectangles it
  // is compared with.
  const CRectL view = sheet.View();
  const CRectL area(view.left + 15, view.top + 15, view.left + 215, view.top + 215);
  // Forgets cells drawn during setup, leaving only those of the Draw below.
  sheet.drawn.clear();
  sheet.Draw(CRegion(area));
  std::set<long> expected;
  // Tests every cell by brute force, which gives an answer independent of how the sheet narrows
  // down its range.
  for (long i = 0; i < sheet.CellCount(); ++i)
    if (!(sheet.GetCellRect(sheet.IndexToCell(i)) & area).IsEmpty())
      expected.insert(i);
  // The 390-pixel matrix starts at the view's left edge: the area spans x
  // 15..215 (8 columns) and 15 pixels into row 1000 to 15 pixels into row
  // 1007 (8 rows).
  EXPECT_EQ(expected.size(), 64u);
  EXPECT_EQ(std::set<long>(sheet.drawn.begin(), sheet.drawn.end()), expected);
  // The set hides repeats, so equal sizes are needed to show that no cell was drawn twice.
  EXPECT_EQ(sheet.drawn.size(), expected.size());
}

TEST(CellSheet, InvalidMatrixDrawsOnlyTheBackground) {
  Root root;
  // A width of 0 makes the matrix invalid, so none of the 20 cells may reach DrawSheetCell.
  TestSheet sheet(root.context, CRectL(0, 0, 300, 200), 0, CPointL(0, 50), CPointL(), 20, false);
  sheet.Draw(CRegion(CRectL(0, 0, 300, 200)));
  EXPECT_TRUE(sheet.drawn.empty());
}

TEST(CellSheet, ShiftAndCommandClicksFollowTheAnchor) {
  // Every case starts with cells 3 and 4 selected and the anchor at 3. Shift extends the present
  // range to the clicked cell and keeps its far end: a click on 1 gives 1..4. The anchor moves to
  // the clicked cell, except that toggling a cell out sets it to -1.
  struct Case {
    const char* what;
    uint32_t options;
    long click;
    uint32_t mods;
    std::string selected;
    long anchor;
    // False where the click leaves the selection as it was: shift on cell 4 inside 3..4 moves the
    // anchor but sends no message.
    bool reported = true;
  } cases[] = {
      {"shift after the range", kCellSheet_MultiSelect, 7, 8, "3 4 5 6 7 ", 7},
      {"shift before the range", kCellSheet_MultiSelect, 1, 8, "1 2 3 4 ", 1},
      {"shift inside the range", kCellSheet_MultiSelect, 4, 8, "3 4 ", 4, false},
      {"command toggles in", kCellSheet_MultiSelect, 7, 1, "3 4 7 ", 7},
      {"command toggles out", kCellSheet_MultiSelect, 4, 1, "3 ", -1},
      {"contiguous: command is a plain click", kCellSheet_MultiSelect | kCellSheet_ContiguousSelect,
       7, 1, "7 ", 7},
      {"contiguous: shift still extends", kCellSheet_MultiSelect | kCellSheet_ContiguousSelect, 7,
       8, "3 4 5 6 7 ", 7},
      {"single selection ignores shift", 0, 7, 8, "7 ", 7},
      {"single selection ignores command", 0, 7, 1, "7 ", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Root root;
    TestSheet sheet(root.context, CRectL(0, 0, 500, 200), c.options, CPointL(50, 50), CPointL(),
                    10);
    sheet.InitializeView();
    sheet.SelectRange(3, 4, false);
    sheet.SetAnchor(3);
    // Drops whatever the setup sent, so the comparison below sees the click alone.
    root.listener.values.clear();
    // One row of ten 50-pixel cells.
    sheet.Click(ClickAt(CPointL(static_cast<int32_t>(c.click * 50 + 10), 10), c.mods));
    EXPECT_EQ(Selected(sheet), c.selected);
    EXPECT_EQ(sheet.Anchor(), c.anchor);
    EXPECT_EQ(root.listener.values,
              c.reported ? std::vector<int32_t>{kValue_Changed} : std::vector<int32_t>{});
  }
}

TEST(CellSheet, ClicksOnAnInactiveOrDisabledSheetDoNothing) {
  Root root;
  TestSheet sheet(root.context, CRectL(0, 0, 500, 200), 0, CPointL(50, 50), CPointL(), 10);
  sheet.InitializeView();
  // The two conditions are tried one at a time: first a disabled sheet in an active context, then
  // an enabled sheet in an inactive one.
  sheet.Disable();
  sheet.Click(ClickAt(CPointL(10, 10)));
  EXPECT_EQ(Selected(sheet), "");
  sheet.Enable();
  root.context.Deactivate();
  sheet.Click(ClickAt(CPointL(10, 10)));
  EXPECT_EQ(Selected(sheet), "");
  EXPECT_EQ(sheet.ClickCell(), -1);
}

TEST(CellSheet, ArrowKeysMoveAndExtendTheSelection) {
  Root root;
  // Ten cells in rows of five, in a view two rows high.
  TestSheet sheet(root.context, CRectL(0, 0, 250, 100), kCellSheet_MultiSelect, CPointL(50, 50),
                  CPointL(), 10);
  sheet.InitializeView();
  sheet.SelectRange(4, 6, false);
  sheet.SetAnchor(4);
  // One step left of 4 is 3, which joins the range while its other end stays at 6.
  EXPECT_TRUE(sheet.HandleKeyboard(Key(140, 8))); // shift-left
  EXPECT_EQ(Selected(sheet), "3 4 5 6 ");
  EXPECT_EQ(sheet.Anchor(), 3);
  // Down from 6: 11 is past the end, so the target stays at 6; a plain
  // move leaves the anchor.
  EXPECT_TRUE(sheet.HandleKeyboard(Key(143)));
  EXPECT_EQ(Selected(sheet), "6 ");
  EXPECT_EQ(sheet.Anchor(), 3);
  // Up starts from the selected cell 6, not from the anchor at 3, and 6 - 5 = 1. The range then
  // fills everything from 1 to 6.
  EXPECT_TRUE(sheet.HandleKeyboard(Key(142, 8))); // shift-up extends to 1
  EXPECT_EQ(Selected(sheet), "1 2 3 4 5 6 ");
}

TEST(CellSheet, MovesThatChangeNothingStillScrollTheCellIntoView) {
  Root root;
  TestSheet sheet(root.context, CRectL(0, 0, 250, 100), 0, CPointL(50, 50), CPointL(), 30);
  sheet.InitializeView();
  sheet.SelectLastItem();
  // Moves the selected last cell out of sight, so that the key has something to scroll back to.
  sheet.SetScrollPosition(CPointL(0, 0));
  root.listener.values.clear();
  sheet.redraws = 0;
  EXPECT_TRUE(sheet.HandleKeyboard(Key(141))); // right on the last cell
  EXPECT_EQ(Selected(sheet), "29 ");
  EXPECT_TRUE(root.listener.values.empty());
  EXPECT_EQ(sheet.redraws, 0);
  // Thirty cells in rows of five are 300 pixels high. The last row ends at 300, and a view 100
  // high shows it at a scroll position of 200.
  EXPECT_EQ(sheet.GetScrollPosition(), CPointL(0, 200));
  sheet.SetScrollPosition(CPointL(0, 0));
  EXPECT_TRUE(sheet.HandleKeyboard(Key(143))); // down: no cell below
  EXPECT_EQ(Selected(sheet), "29 ");
  EXPECT_EQ(sheet.GetScrollPosition(), CPointL(0, 200));
  EXPECT_TRUE(sheet.HandleKeyboard(Key(132))); // home
  EXPECT_EQ(Selected(sheet), "0 ");
  EXPECT_EQ(sheet.GetScrollPosition(), CPointL(0, 0));
  // Returning false leaves the key free for others to handle.
  EXPECT_FALSE(sheet.HandleKeyboard(Key(141, 4))); // control-right is not ours
}

TEST(CellSheet, AnEqualSelectionSendsNothingAndRedrawsNothing) {
  Root root;
  TestSheet sheet(root.context, CRectL(0, 0, 500, 200), 0, CPointL(50, 50), CPointL(), 10);
  sheet.InitializeView();
  sheet.SelectRange(2, 3, false);
  // Takes the current selection from the sheet itself, so handing it back must count as equal.
  CSelectionArray same;
  sheet.GetSelection(same);
  root.listener.values.clear();
  sheet.redraws = 0;
  EXPECT_FALSE(sheet.SetSelection(same, kValue_Changed, true));
  EXPECT_TRUE(root.listener.values.empty());
  EXPECT_EQ(sheet.redraws, 0);
  // Value 0 changes silently.
  sheet.SelectNone(0, false);
  EXPECT_EQ(Selected(sheet), "");
  EXPECT_TRUE(root.listener.values.empty());
}

TEST(CellSheet, ContextClicksOfferTheSheetMenuOrActAsPlainClicks) {
  Root root;
  TestSheet sheet(root.context, CRectL(0, 0, 500, 200), 0, CPointL(50, 50), CPointL(), 10);
  sheet.InitializeView();
  sheet.SelectRange(1, 1, false);
  // With no menu set, the click selects cell 3 (150..200) in place of cell 1, and the menu hook is
  // not called.
  sheet.ClickContextual(ClickAt(CPointL(160, 10)));
  EXPECT_EQ(Selected(sheet), "3 ");
  EXPECT_TRUE(sheet.menus.empty());
  CMenu menu(CString("Cell"), CMenuID(16300), CItemFlags(kOn));
  sheet.SetSheetContextMenu(&menu);
  // With a menu set, the hook receives cell 1 and the selection stays on cell 3.
  sheet.ClickContextual(ClickAt(CPointL(60, 10)));
  EXPECT_EQ(Selected(sheet), "3 ");
  EXPECT_EQ(sheet.menus, std::vector<long>{1});
  // The only row ends at y = 50, so this point hits no cell and the hook gets -1.
  sheet.ClickContextual(ClickAt(CPointL(60, 150)));
  EXPECT_EQ(sheet.menus, (std::vector<long>{1, -1}));
  // The menu is declared after the sheet and is destroyed before it, so the sheet must let go of
  // the pointer first.
  sheet.SetSheetContextMenu(nullptr);
}

TEST(CellSheet, DisposingCellsReportsEachItemTwice) {
  class Voiding : public TestSheet {
  public:
    using TestSheet::TestSheet;
    // Counts calls rather than items, so a second call for the same item shows.
    void VoidCell(CCellSheetItem*) override { ++voided; }
    int voided = 0;
  };
  Root root;
  Voiding sheet(root.context, CRectL(0, 0, 500, 200), 0, CPointL(50, 50), CPointL(), 4);
  sheet.InitializeView();
  sheet.GetCellItem(2)->SetSelected(true);
  sheet.RebuildCells(false);
  // Four items, each reported twice, make 8. An override of VoidCell therefore has to cope with
  // seeing the same item again.
  EXPECT_EQ(sheet.voided, 8);
  // The selection lives in the items, so the rebuilt ones start out unselected even though cell 2
  // was selected before.
  EXPECT_EQ(Selected(sheet), "");
}

namespace {

// Feeds local points to the tracker, one per step, then releases; the
// callback, when given, runs before the point of that step.
struct BandFixture {
  Root root;
  TestSheet sheet{root.context,    CRectL(0, 0, 300, 200), kCellSheet_MultiSelect,
                  CPointL(40, 40), CPointL(10, 10),        60};
  BandFixture() { sheet.InitializeView(); }
  // The step function is static and outlives the fixture unless it is cleared, so it would
  // otherwise carry over into later tests.
  ~BandFixture() { CTracker::SetStepFunction(nullptr); }
  // Runs a whole drag before returning, so callers can check the selection straight away. The step
  // function must be in place before Track starts, since it supplies the mouse movement and the
  // final release.
  void Drag(CPointL from, std::vector<CPointL> to, uint32_t mods = 0) {
    // The counter is shared because the lambda may be copied; all copies then advance through the
    // same list of points.
    auto index = std::make_shared<size_t>(0);
    CTracker::SetStepFunction([to, index, mods](CTracker& t) {
      // Once the points are used up, the release ends the tracking; without it the drag would have
      // no end.
      if (*index >= to.size())
        return t.MouseUp();
      const CPointL p = to[(*index)++]; // port points: local before any scrolling
      t.HandleMouse(CMouseState(p, CKeyboardMod(mods), CSystemTime(2)));
    });
    CCellBandSelector band(sheet, 3);
    band.Track(ClickAt(from, mods));
  }
};

} // namespace

TEST(CellBandSelector, ABandReplacesOrAddsToTheSelectionAndReportsItsCourse) {
  // Rows of six 40-pixel cells with 10 pixels between them.
  {
    BandFixture f;
    f.sheet.SelectRange(10, 10, false);
    f.root.listener.values.clear();
    f.Drag(CPointL(5, 5), {CPointL(60, 5), CPointL(60, 5)});
    EXPECT_EQ(Selected(f.sheet), "0 1 ");
    // The course opens with 5 and closes with 7. The 2 follows because the drag left a different
    // selection; a drag that changes nothing gives just 5 and 7.
    EXPECT_EQ(f.root.listener.values, (std::vector<int32_t>{5, 6, 6, 7, 2}));
  }
  {
    BandFixture f;
    f.sheet.SelectRange(10, 10, false);
    f.root.listener.values.clear();
    // With shift the band adds to what was selected, so cell 10 survives, while the plain drag
    // above dropped it.
    f.Drag(CPointL(5, 5), {CPointL(60, 5)}, 8);
    EXPECT_EQ(Selected(f.sheet), "0 1 10 ");
  }
  {
    BandFixture f;
    f.sheet.SelectRange(10, 10, false);
    // Command adds as well. The band ends at y = 60 in the second row, which starts at 50, so it
    // covers cells 0 and 6 of the first column.
    f.Drag(CPointL(5, 5), {CPointL(5, 60)}, 1);
    EXPECT_EQ(Selected(f.sheet), "0 6 10 ");
  }
}

TEST(CellBandSelector, DraggingBackGivesCellsUpAndAGutterTouchesBothNeighbours) {
  BandFixture f;
  // At x = 160 the band covers cells 0 to 3. Back at 20 it covers only cell 0, so cells it has
  // left must lose their selection again.
  f.Drag(CPointL(5, 5), {CPointL(160, 5), CPointL(20, 5)});
  EXPECT_EQ(Selected(f.sheet), "0 ");
  f.root.listener.values.clear();
  // Both points lie in the gutter between 40 and 50, so the band touches cells 0 and 1 without
  // entering either.
  f.Drag(CPointL(44, 5), {CPointL(46, 5)});
  EXPECT_EQ(Selected(f.sheet), "0 1 ");
  EXPECT_EQ(f.root.listener.values, (std::vector<int32_t>{5, 6, 7, 2}));
}

TEST(CellBandSelector, ABandEndingWhereItBeganReportsNoChange) {
  BandFixture f;
  f.sheet.SelectRange(0, 0, false);
  f.root.listener.values.clear();
  // The band stays within cell 0, which was already selected, so there is nothing to report but
  // its start and end.
  f.Drag(CPointL(5, 5), {CPointL(6, 6)});
  EXPECT_EQ(Selected(f.sheet), "0 ");
  EXPECT_EQ(f.root.listener.values, (std::vector<int32_t>{5, 7}));
}

TEST(CellBandSelector, ScrollingDuringTheDragKeepsTheBandOnItsCells) {
  BandFixture f;
  // Start on cell 0, auto-scroll by holding the mouse below the view, then
  // come back to the second column 105 pixels down the view.
  std::vector<CPointL> points(20, CPointL(60, 230));
  points.push_back(CPointL(60, 105));
  f.Drag(CPointL(5, 5), points);
  const int32_t scrolled = f.sheet.GetScrollPosition().y;
  // Makes sure the view moved by more than one row; otherwise the test would say nothing about
  // scrolling.
  ASSERT_GT(scrolled, 50);
  // Rows start every 50 pixels and each is preceded by a gap of 10. Adding 10 counts a band that
  // ends in the gap as touching the next row: at y = 190, (190 + 10) / 50 = 4, and row 4 starts at
  // 200.
  const long lastRow = (105 + scrolled + 10) / 50; // a band into the gap touches the next row
  std::string expected;
  // Rows are counted from 0 because the band's start must stay on cell 0 even after that has
  // scrolled out of view. From x = 5 to 60 it spans two columns, and each row holds six cells.
  for (long row = 0; row <= lastRow; ++row)
    expected += std::to_string(row * 6) + " " + std::to_string(row * 6 + 1) + " ";
  EXPECT_EQ(Selected(f.sheet), expected);
}

TEST(CellSheet, LayoutsGiveTheBuildersTheirValues) {
  Root root;
  CExpressView layout;
  layout.SetLong("view_id", 0x5348);
  // A general value fills all sides and a more specific one overrides its own: 4 everywhere with 6
  // at the left gives (6, 4, 4, 4). The cell size works the same way, 30 for both directions with
  // 20 for y.
  layout.SetLong("frame_size", 4);
  layout.SetLong("frame_size_left", 6);
  layout.SetLong("cell_size", 30);
  layout.SetLong("cell_size_y", 20);
  layout.SetLong("cell_spacing_x", 2);
  layout.SetLong("cell_count", 12);
  // The single option values below adjust this mask: the 0 takes fill-empty out, the 1 adds
  // deselect-outside, and multi-select stays as given.
  layout.SetLong("cell_options", kCellSheet_MultiSelect | kCellSheet_FillEmpty);
  layout.SetLong("cell_fill_empty", 0);
  layout.SetLong("cell_deselect_outside", 1);
  layout.MeasuredWidth() = 200;
  layout.MeasuredHeight() = 100;
  auto* builder = dynamic_cast<CPaneBuilderBase*>(CCellSheet::GetBuilder());
  ASSERT_NE(builder, nullptr);
  EXPECT_EQ(CViewBuilderBase::GetBuilder("CCellSheet"), CCellSheet::GetBuilder());
  auto* sheet = dynamic_cast<CCellSheet*>(builder->Build(root.context, layout));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->ID(), CObjID(0x5348));
  EXPECT_EQ(sheet->FrameSize(), CRectL(6, 4, 4, 4));
  EXPECT_EQ(sheet->CellSize(), CPointL(30, 20));
  EXPECT_EQ(sheet->CellSpacing(), CPointL(2, 0));
  EXPECT_EQ(sheet->CellCount(), 12);
  EXPECT_EQ(sheet->CellOptions(), kCellSheet_MultiSelect | kCellSheet_DeselectOutside);
  // The layout names no binding, so the default applies.
  EXPECT_EQ(sheet->GetBinding(), CSheet::kDefaultBinding);
  EXPECT_EQ(sheet->Flags() & (CView::kInvalidOnActivate | CView::kContextClick),
            CView::kInvalidOnActivate | CView::kContextClick);
  // The other sheet classes must also be found by name, each with a builder for panes.
  for (const char* name : {"CSheet", "CListSheet", "CListBox"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder(name)), nullptr);
  }
}

TEST(CellSheet, ASheetGoingAwayAnnouncesItselfOnce) {
  Root root;
  // Allocated on the heap so that it can be deleted while the listener is still there to hear it.
  auto* sheet =
      new TestSheet(root.context, CRectL(0, 0, 300, 200), 0, CPointL(50, 50), CPointL(), 4);
  sheet->InitializeView();
  root.listener.disposed = 0;
  delete sheet;
  EXPECT_EQ(root.listener.disposed, 1);
}

namespace {

/// Items that take the commands they hear while their menu is up.
class RoutingSheet : public CCellSheet {
public:
  struct Item : CCellSheetItem {
    Item(RoutingSheet& s, long n) : CCellSheetItem(s), n(n) {}
    bool HandleCommand(const CCommandMessage& msg) override {
      // The cast holds because these items are created only by RoutingSheet::BuildCells, with that
      // sheet as their owner.
      static_cast<RoutingSheet&>(Sheet()).heard.push_back(std::to_string(n) + ":" +
                                                          std::to_string(msg.ID().Value()));
      // Only cell 2 takes the command; any other cell notes it and passes it on.
      return n == 2;
    }
    long n;
  };
  explicit RoutingSheet(CView& parent)
      : CCellSheet(parent, CRectL(0, 0, 400, 100), kView_NoOptions, kBind_Scrollable | kBind_LimitTopLeft, kSheetID, 0,
                   CRectL(), CPointL(50, 50), CPointL(), 8) {}
  long BuildCells() override {
    auto* cells = new CCellList(0, 10);
    SetCells(cells);
    for (long i = 0; i < CellCount(); ++i)
      cells->AppendOrDelete(new Item(*this, i));
    return CellCount();
  }
  // Entries read "cell:command", for example "2:71".
  std::vector<std::string> heard;
};

/// A menu whose showing chooses a command at once, as the user would.
class ChoosingMenu : public CMenu {
public:
  ChoosingMenu() : CMenu(CString("Cell"), CMenuID(16320), CItemFlags(kItemFlag_Enabled)) {}
  // The command is delivered before Popup returns, that is, while the sheet still knows which cell
  // the menu belongs to.
  void Popup(CMessenger* receiver, const CPointL& where, double, double,
             long (*)(double)) override {
    shownAt = where;
    receiver->ReceiveCommand(CCommandMessage(CObjID(71)));
  }
  CPointL shownAt;
};

} // namespace

TEST(CellSheet, ACommandFromACellsContextMenuReachesThatCellFirst) {
  Root root;
  RoutingSheet sheet(root.context);
  sheet.InitializeView();
  ChoosingMenu menu;
  sheet.SetSheetContextMenu(&menu);
  // 110 / 50 puts the click in cell 2, the one that accepts commands.
  sheet.ClickContextual(ClickAt(CPointL(110, 10)));
  EXPECT_EQ(sheet.heard, std::vector<std::string>{"2:71"});
  CPointL global(110, 10);
  // Converts the point in place, since the menu is shown at global coordinates.
  sheet.LocalToGlobal(global);
  EXPECT_EQ(menu.shownAt, CPointL(global.x + 4, global.y)); // 4 pixels right of the click
  // The context cell is cleared once the menu is done, so later commands are no longer routed to
  // it.
  EXPECT_EQ(sheet.ContextCell(), -1);
  EXPECT_EQ(Selected(sheet), ""); // the default hooks leave the selection alone
  // Outside a context menu, commands go to no cell.
  sheet.heard.clear();
  sheet.HandleCommand(CCommandMessage(CObjID(71)));
  EXPECT_TRUE(sheet.heard.empty());
  sheet.SetSheetContextMenu(nullptr);
}
