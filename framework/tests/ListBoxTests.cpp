// List boxes: rows of text with icons, indents and dividers on a cell sheet.
#include "framework/tests/WindowTestSupport.h"

#include <string>
#include <vector>

#include "framework/controls/CListBox.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/drawing/CIcon.h"
#include "framework/drawing/CImagePort.h"
#include "framework/views/CContext.h"
#include "framework/layout/CExpressView.h"

using namespace Tarvo;

namespace {

// Keeps the kind of each value message that reaches it and reports it as handled, so an empty list
// proves that a box stayed silent.
struct ListBoxListener : CMessenger {
  std::vector<int32_t> values;
  bool HandleValue(const CValueMessage& msg) override {
    values.push_back(msg.Kind());
    return true;
  }
};

// The context is built from listener and image, so both must stay declared before it: members are
// constructed in this order and destroyed in reverse.
struct ListBoxRoot {
  ListBoxListener listener;
  CImage image{kRGBImage, 32, 400, 300};
  CContext context{&listener, image, CRectL(0, 0, 400, 300), kView_NoOptions, CObjID()};
  ListBoxRoot() { context.Activate(); }
};

CExpressView Layout(uint32_t listOptions = 0) {
  CExpressView v;
  v.SetLong("view_id", 0x4C42);
  v.SetLong("list_options", static_cast<int32_t>(listOptions));
  v.MeasuredWidth() = 200;
  v.MeasuredHeight() = 100;
  return v;
}

/// Records the rows the sheet erases (rows drawn unselected).
class TestBox : public CListBox {
public:
  // Takes a temporary so that Layout() can be passed in place; inside, the named parameter is an
  // lvalue when handed to CListBox.
  TestBox(CView& parent, CExpressView&& layout) : CListBox(parent, layout) {}
  void EraseSheetCell(long index, const CRegion& region, const CRectL& rect) override {
    erased.push_back(index);
    CListBox::EraseSheetCell(index, region, rect);
  }
  std::vector<long> erased;
};

// Makes a row without adding it; the tests hand the raw pointer to AppendItem or InsertItem and
// never delete it.
CListBoxItem* Item(CListBox& box, const char* text, unsigned long flags = 0, long indent = 0) {
  return new CListBoxItem(box, CString(text), CFlags<unsigned long>(flags), indent, nullptr);
}

// Puts a space after each row, the last included, so three rows read "a b c ".
std::string Texts(const CListBox& box) {
  std::string s;
  for (long i = 0; i < box.ItemCount(); ++i)
    s += box.GetItemByIndex(i)->Text().UTF8String() + " ";
  return s;
}

} // namespace

TEST(ListBox, ListOptionsBecomeTheSheetsSelectionOptions) {
  // The 0x40 bit leaves no trace in the result, and the one-dimension flag is added though no list
  // option asks for it.
  EXPECT_EQ(CListBox::MakeCellSheetFlags(kListBox_MultiSelect | kListBox_DeselectOutside | 0x40),
            kCellSheet_MultiSelect | kCellSheet_DeselectOutside | kCellSheet_OneDimension);
  ListBoxRoot root;
  CExpressView v = Layout(kListBox_MultiSelect);
  v.SetLong("list_contiguous_select", 1);
  // The separate fields win over list_options: this 0 takes away the multi-select bit passed to
  // Layout, while the field above adds contiguous selection.
  v.SetLong("list_multi_select", 0);
  CListBox box(root.context, v);
  EXPECT_EQ(box.CellOptions(), kCellSheet_ContiguousSelect | kCellSheet_OneDimension);
  EXPECT_EQ(box.GetBinding(), 0xC202u);
  EXPECT_TRUE(box.Flags() & CView::kInvalidOnActivate);
}

TEST(ListBox, InsertingAndRemovingByPosition) {
  ListBoxRoot root;
  TestBox box(root.context, Layout());
  box.AppendItem(Item(box, "b"), false, false);
  box.InsertItem(Item(box, "a"), 0, false, false);  // 0 counts as the top
  box.InsertItem(Item(box, "d"), 99, false, false); // past the end appends
  // Positions count from 1 and name the row to insert before: with "a b d" in place, 3 puts c
  // ahead of d.
  box.InsertItem(Item(box, "c"), 3, true, false);
  box.InsertItem(nullptr, 1, true, false);
  EXPECT_EQ(Texts(box), "a b c d ");
  EXPECT_EQ(box.CellCount(), 4);
  EXPECT_EQ(box.ItemToPosition(box.GetItemByPosition(3)), 3);
  // 0 names no row here, though inserting and removing take it as the first.
  EXPECT_EQ(box.GetItemByPosition(0), nullptr);
  box.RemoveItem(0, true, false); // 0 removes the first row
  EXPECT_EQ(Texts(box), "b c d ");
  box.RemoveItem(99, true, false); // past the end removes the last
  EXPECT_EQ(Texts(box), "b c ");
  EXPECT_EQ(box.CellCount(), 2);
  box.RemoveAllItems(true, false);
  EXPECT_EQ(box.ItemCount(), 0);
  EXPECT_EQ(box.CellCount(), 0);
  box.RemoveItem(1, true, false);
}

TEST(ListBox, SelectedPositionsAreSilentAndInvalidOnesClearTheSelection) {
  ListBoxRoot root;
  TestBox box(root.context, Layout());
  for (const char* t : {"a", "b", "c"})
    box.AppendItem(Item(box, t), false, false);
  box.UpdateItems(false);
  box.SetSelectedPosition(2, false);
  EXPECT_EQ(box.GetSelectedPosition(), 2);
  // With three rows, 4 clears the selection instead of being clamped to the last row as in
  // RemoveItem.
  box.SetSelectedPosition(4, false);
  EXPECT_EQ(box.GetSelectedPosition(), 0);
  box.SetSelectedPosition(3, false);
  box.SetSelectedPosition(0, false);
  EXPECT_EQ(box.GetSelectedPosition(), 0);
  EXPECT_TRUE(root.listener.values.empty());
}

class ListBoxTest : public Tarvo::testing::WindowTest {};

// In a window, where the text engine measures the rows.
TEST_F(ListBoxTest, RowWidthsCountIndentIconAndTextButNotDividers) {
  CWindow w(nullptr, kWin_Dialog, CFlags<unsigned long>(kWin_CanMove),
            CWindowState(kWinState_Normal, CRectL(100, 100, 500, 400)), CObjID(), false);
  w.BuildWindow();
  auto* box = new TestBox(w, Layout());
  CListBoxItem* plain = Item(*box, "Plain", 0, 3);
  CListBoxItem* divider =
      Item(*box, "A divider with a very long text that is never shown", CListBoxItem::kDivider);
  CListBoxItem* icon = Item(*box, "", 0, 5);
  box->AppendItem(plain, false, false);
  box->AppendItem(divider, false, false);
  box->AppendItem(icon, true, false);
  EXPECT_TRUE(divider->IsDisabled());
  icon->SetIcon(CIconSet(), false);
  icon->SetIconSpace(16, false);
  // An empty text leaves 5 of indent, 16 of icon space and 4 of padding: 25, the figure compared
  // with the plain row below.
  EXPECT_EQ(icon->GetSize().x, 5 + 16 + 4);
  EXPECT_EQ(divider->GetSize().x, 0);
  CFontMetrics m;
  w.GetPort()->FontMetrics(box->Font(), m);
  const long height = m.ascent + m.descent + m.leading + 2;
  // Guards the comparisons below: with empty metrics height would be just 2 and they could still
  // agree.
  EXPECT_GT(height, 10);
  // One row's height, not the sum of the three.
  EXPECT_EQ(box->GetItemsHeight(), height);
  EXPECT_EQ(
      plain->GetSize(),
      CPointL(3 + 2 + w.GetPort()->StringWidth(CString("Plain"), box->Font(), CTextFlags()) + 2,
              height));
  EXPECT_EQ(box->GetItemsWidth(), std::max<long>(plain->GetSize().x, 25));
  EXPECT_EQ(box->CellSize().x, box->GetItemsWidth());
  icon->ClearIcon(false);
  EXPECT_EQ(icon->GetSize().x, 5 + 2);
  w.DestructWindow();
}

TEST(ListBox, ADividerIsNeverDrawnSelected) {
  ListBoxRoot root;
  TestBox box(root.context, Layout(kListBox_MultiSelect));
  box.AppendItem(Item(box, "one"), false, false);
  box.AppendItem(Item(box, "", CListBoxItem::kDivider), false, false);
  box.AppendItem(Item(box, "two"), true, false);
  box.SelectAll(0, false);
  box.erased.clear();
  box.Draw(CRegion(box.View()));
  // Cell indexes count from 0, so 1 is the divider: even after SelectAll it is drawn as
  // unselected, while rows 0 and 2 are not erased.
  EXPECT_EQ(box.erased, std::vector<long>{1});
}
