// List sheets: the tree of rows under an invisible root, lazy children,
// opening and closing, one selected row and the arrow keys.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/controls/CListSheet.h"
#include "framework/drawing/CImagePort.h"
#include "framework/runtime/CKeyboard.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CContext.h"

using namespace Tarvo;

namespace {

// Shared by reference between a test and the nodes it makes, so it must outlive the sheet; the
// tests declare it first. throwsLeft is how many of the coming BuildChildren calls fail.
struct Counters {
  int built = 0;
  int drawn = 0;
  int throwsLeft = 0;
};

/// A plain row of a given height.
class Row : public CListSheetSlot {
public:
  Row(CListSheetNode* parent, std::string name, int32_t height = 20)
      : CListSheetSlot(parent), name(std::move(name)), height(height) {}
  CPointL CalculateSlotSize() override { return {100, height}; }
  std::string name;
  int32_t height;
};

/// A node whose children are made on demand: "count" rows named after it.
class Node : public CListSheetNode {
public:
  // children is only a number here: the rows are made when BuildChildren runs, which lets a test
  // tell through counters.built whether the sheet asked for them.
  Node(CListSheetNode* parent, std::string name, Counters& counters, int children,
       int32_t height = 20)
      : CListSheetNode(parent), name(std::move(name)), counters(counters), children(children),
        height(height) {}
  CPointL CalculateSlotSize() override { return {120, height}; }
  void BuildChildren() override {
    // Counted before the throw, so a failed attempt shows in built as well: one failure and one
    // retry make 2.
    ++counters.built;
    if (counters.throwsLeft > 0) {
      --counters.throwsLeft;
      throw std::runtime_error("no children now");
    }
    for (int i = 0; i < children; ++i)
      AppendChild(new Row(this, name + "." + std::to_string(i)), false, false);
    // Child nodes follow the rows, so the index of the first one equals children: 1 for a node
    // with one row, 0 for a node with none.
    for (const std::string& n : nodes)
      AppendChild(new Node(this, n, counters, 3), false, false);
  }
  std::vector<std::string> nodes; // child nodes of three rows each, after the rows
  std::string name;
  Counters& counters;
  int children;
  int32_t height;
};

// Answers "-" for null so that a walk can record having no selection, and "?" for a slot that is
// neither a Row nor a Node.
std::string Name(const CListSheetSlot* slot) {
  if (slot == nullptr)
    return "-";
  if (auto* r = dynamic_cast<const Row*>(slot))
    return r->name;
  if (auto* n = dynamic_cast<const Node*>(slot))
    return n->name;
  return "?";
}

/// A sheet whose first level is given by a function; it records the rows
/// it erases.
class ListSheetTestSheet : public CListSheet {
public:
  using Builder = std::function<void(CListSheetRoot&, CSlotList&)>;
  ListSheetTestSheet(CView& parent, Builder builder)
      : CListSheet(parent, CRectL(0, 0, 200, 100), kView_NoOptions, kBind_Scrollable | kBind_LimitTopLeft, CObjID()),
        fBuilder(std::move(builder)) {}
  void BuildRoot(CSlotList& list) override { fBuilder(*GetRoot(), list); }
  void EraseSlot(CListSheetSlot& slot, const CRegion& region, const CRectL& rect,
                 long depth) override {
    // Names are added in the order the sheet asks, so comparing the whole list checks the order as
    // well as the set of rows.
    erased.push_back(Name(&slot));
    CListSheet::EraseSlot(slot, region, rect, depth);
  }
  std::vector<std::string> erased;

private:
  Builder fBuilder;
};

struct ListSheetRoot {
  CMessenger listener;
  CImage image{kRGBImage, 32, 400, 300};
  CContext context{&listener, image, CRectL(0, 0, 400, 300), kView_NoOptions, CObjID()};
  ListSheetRoot() { context.Activate(); }
};

CMouseClick ListSheetClickAt(CPointL p, uint32_t mods = 0) {
  return {p, CKeyboardMod(mods), CSystemTime(1), kID_PrimaryButton.ID(), kMsg_MouseDown.ID()};
}

// As used below, key 140 is left, 141 right, 142 up and 143 down, and modifier 1 is Command.
CKeyboardMessage ListSheetKey(uint32_t key, uint32_t mods = 0) {
  return CKeyboardMessage(kMsg_KeyDown.ID(), CKeyboardKey(CKeyboard::KeyCode(key), 0),
                          CKeyboardMod(mods), false);
}

/// Three nodes a, b, c of two rows each, then a plain row d.
ListSheetTestSheet::Builder Tree(Counters& counters) {
  // Only a reference to counters is captured, and the builder lives on in the sheet. Closed, the
  // tree is four rows of 20, 80 pixels high.
  return [&counters](CListSheetRoot& root, CSlotList& list) {
    for (const char* name : {"a", "b", "c"})
      list.AppendOrDelete(new Node(&root, name, counters, 2));
    list.AppendOrDelete(new Row(&root, "d"));
  };
}

} // namespace

TEST(ListSheet, AnEmptyRootStaysClosedAndNothingIsHit) {
  ListSheetRoot root;
  ListSheetTestSheet sheet(root.context, [](CListSheetRoot&, CSlotList&) {});
  sheet.InitializeView();
  EXPECT_FALSE(sheet.GetRoot()->IsOpen());
  EXPECT_EQ(sheet.Bounds(), CRectL(0, 0, 0, 0));
  EXPECT_EQ(sheet.GetSlotByLocation(CPointL(5, 5), nullptr), nullptr);
  sheet.Draw(CRegion(CRectL(0, 0, 200, 100)));
  EXPECT_TRUE(sheet.erased.empty());
}

// Drawing and hit testing walk the rows that meet the area; closed nodes
// never build their children for them.
TEST(ListSheet, DrawingTenThousandClosedNodesBuildsNoChildren) {
  ListSheetRoot root;
  Counters counters;
  // Rows 3 pixels high: 30,000 pixels of content.
  ListSheetTestSheet sheet(root.context, [&counters](CListSheetRoot& r, CSlotList& list) {
    for (int i = 0; i < 10000; ++i)
      list.AppendOrDelete(new Node(&r, std::to_string(i), counters, 3, 3));
  });
  sheet.InitializeView();
  EXPECT_EQ(sheet.Bounds(), CRectL(0, 0, 120, 30000));
  sheet.SetScrollPosition(CPointL(0, 15000));
  ASSERT_EQ(sheet.GetScrollPosition(), CPointL(0, 15000));
  // Content y 15000 lies at the view's top.
  const CRectL view = sheet.View();
  ASSERT_EQ(view.top - sheet.Bounds().top, 15000);
  sheet.Draw(CRegion(CRectL(view.left, view.top + 10, view.right, view.top + 50)));
  std::vector<std::string> expected;
  // The area covers content 15010 to 15050. Row 5003 spans 15009 to 15012 and row 5016 spans 15048
  // to 15051, so both are cut by an edge and still drawn.
  for (int i = 5003; i <= 5016; ++i)
    expected.push_back(std::to_string(i));
  EXPECT_EQ(sheet.erased, expected);
  long top = 0;
  // Content y 15046 divided by 3 gives row 5015, which starts at 15045; the answered top is in the
  // same coordinates as the point asked for.
  EXPECT_EQ(Name(sheet.GetSlotByLocation(CPointL(0, view.top + 46), &top)), "5015");
  EXPECT_EQ(top, view.top + 45);
  EXPECT_EQ(counters.built, 0);
}

TEST(ListSheet, OpeningClosingAndTheSizesAbove) {
  ListSheetRoot root;
  Counters counters;
  ListSheetTestSheet sheet(root.context, Tree(counters));
  sheet.InitializeView();
  EXPECT_EQ(sheet.Bounds().bottom, 80);
  auto* b = sheet.GetRoot()->GetChildByIndex(1)->AsNode();
  sheet.OpenNode(*b, false);
  EXPECT_TRUE(b->IsOpen());
  EXPECT_EQ(counters.built, 1);
  EXPECT_EQ(sheet.Bounds().bottom, 120);
  long top = 0;
  // With b open the rows start at a 0, b 20, b.0 40, b.1 60, c 80 and d 100, so y 65 falls in b.1.
  EXPECT_EQ(Name(sheet.GetSlotByLocation(CPointL(0, 65), &top)), "b.1");
  EXPECT_EQ(top, 60);
  sheet.CloseNode(*b, false);
  EXPECT_EQ(sheet.Bounds().bottom, 80);
  EXPECT_EQ(Name(sheet.GetSlotByLocation(CPointL(0, 65), &top)), "d");
  // Reopening uses the children already built.
  sheet.ToggleNode(*b, false);
  EXPECT_EQ(counters.built, 1);
  // A node whose children turn out empty stays closed.
  auto* empty = new Node(sheet.GetRoot(), "e", counters, 0);
  sheet.GetRoot()->AppendChild(empty, true, false);
  // The count of 0 shows only once BuildChildren has run and appended nothing; the open is then
  // dropped without an error.
  sheet.OpenNode(*empty, false);
  EXPECT_FALSE(empty->IsOpen());
}

TEST(ListSheet, AZeroHeightRowIsNeitherDrawnNorHitButItsChildrenShow) {
  ListSheetRoot root;
  Counters counters;
  ListSheetTestSheet sheet(root.context, [&counters](CListSheetRoot& r, CSlotList& list) {
    list.AppendOrDelete(new Node(&r, "hidden", counters, 2, 0));
  });
  sheet.InitializeView();
  auto* hidden = sheet.GetRoot()->GetChildByIndex(0)->AsNode();
  sheet.OpenNode(*hidden, false);
  sheet.Draw(CRegion(CRectL(0, 0, 200, 100)));
  EXPECT_EQ(sheet.erased, (std::vector<std::string>{"hidden.0", "hidden.1"}));
  long top = 0;
  // The hidden node takes no space at 0, so its first child starts there; 25 then lies in the
  // second child's 20 to 40.
  EXPECT_EQ(Name(sheet.GetSlotByLocation(CPointL(0, 0), &top)), "hidden.0");
  EXPECT_EQ(Name(sheet.GetSlotByLocation(CPointL(0, 25), &top)), "hidden.1");
}

TEST(ListSheet, RevealingARowInAClosedBranchOpensEveryAncestorAndScrollsToIt) {
  ListSheetRoot root;
  Counters counters;
  ListSheetTestSheet sheet(root.context, [&counters](CListSheetRoot& r, CSlotList& list) {
    for (int i = 0; i < 10; ++i)
      list.AppendOrDelete(new Row(&r, "top" + std::to_string(i)));
    auto* outer = new Node(&r, "outer", counters, 0);
    outer->nodes = {"inner"};
    list.AppendOrDelete(outer);
  });
  sheet.InitializeView();
  auto* outer = sheet.GetRoot()->GetChildByIndex(10)->AsNode();
  // Builds the children without opening the node, which gives the test a pointer to a row that is
  // still hidden.
  sheet.UpdateNodeChildren(*outer, false);
  auto* inner = outer->GetChildByIndex(0)->AsNode();
  sheet.UpdateNodeChildren(*inner, false);
  CListSheetSlot* row = inner->GetChildByIndex(2);
  EXPECT_FALSE(row->IsExposed());
  // Ten rows and the closed outer, 11 times 20; the children built inside do not count while outer
  // is closed.
  EXPECT_EQ(sheet.Bounds().bottom, 220);
  sheet.RevealSlot(*row, true, true, false, false);
  EXPECT_TRUE(outer->IsOpen());
  EXPECT_TRUE(inner->IsOpen());
  EXPECT_EQ(sheet.SelectedSlot(), row);
  // 220 plus 20 for inner and 60 for its three rows.
  EXPECT_EQ(sheet.Bounds().Height(), 300);
  // The row spans 280..300 of the content; the 100-pixel view now shows it.
  const CRectL view = sheet.View();
  EXPECT_LE(view.top - sheet.Bounds().top, 280);
  EXPECT_GE(view.bottom - sheet.Bounds().top, 300);
}

TEST(ListSheet, ArrowKeysWalkTheRowsInDisplayOrder) {
  ListSheetRoot root;
  Counters counters;
  ListSheetTestSheet sheet(root.context, Tree(counters));
  sheet.InitializeView();
  auto* a = sheet.GetRoot()->GetChildByIndex(0)->AsNode();
  sheet.OpenNode(*a, false);
  std::vector<std::string> walk;
  for (int i = 0; i < 7; ++i) {
    // Seven presses for six visible rows: the first selects a from no selection, and the last
    // stays on d yet still counts as handled.
    EXPECT_TRUE(sheet.HandleKeyboard(ListSheetKey(143)));
    walk.push_back(Name(sheet.SelectedSlot()));
  }
  EXPECT_EQ(walk, (std::vector<std::string>{"a", "a.0", "a.1", "b", "c", "d", "d"}));
  walk.clear();
  for (int i = 0; i < 6; ++i) {
    // The walk starts from d, so c comes first. It goes into the open a from below, a.1 before
    // a.0, and the sixth press stays on a.
    EXPECT_TRUE(sheet.HandleKeyboard(ListSheetKey(142)));
    walk.push_back(Name(sheet.SelectedSlot()));
  }
  EXPECT_EQ(walk, (std::vector<std::string>{"c", "b", "a.1", "a.0", "a", "a"}));
  // Up with nothing selected goes to the deepest last row.
  sheet.SelectNone(false);
  EXPECT_TRUE(sheet.HandleKeyboard(ListSheetKey(142)));
  EXPECT_EQ(Name(sheet.SelectedSlot()), "d");
}

TEST(ListSheet, CommandRightAndLeftOpenAndCloseTheSelectedNode) {
  ListSheetRoot root;
  Counters counters;
  ListSheetTestSheet sheet(root.context, Tree(counters));
  sheet.InitializeView();
  auto* b = sheet.GetRoot()->GetChildByIndex(1)->AsNode();
  sheet.SetSelectedSlot(b, false);
  EXPECT_TRUE(sheet.HandleKeyboard(ListSheetKey(141, 1)));
  EXPECT_TRUE(b->IsOpen());
  EXPECT_TRUE(sheet.HandleKeyboard(ListSheetKey(140, 1)));
  EXPECT_FALSE(b->IsOpen());
  // On a plain row the keys are consumed and change nothing.
  CListSheetSlot* d = sheet.GetRoot()->GetChildByIndex(3);
  sheet.SetSelectedSlot(d, false);
  const CRectL bounds = sheet.Bounds();
  EXPECT_TRUE(sheet.HandleKeyboard(ListSheetKey(141, 1)));
  EXPECT_TRUE(sheet.HandleKeyboard(ListSheetKey(140, 1)));
  EXPECT_EQ(sheet.SelectedSlot(), d);
  EXPECT_EQ(sheet.Bounds(), bounds);
  // Right without Command is not the sheet's.
  EXPECT_FALSE(sheet.HandleKeyboard(ListSheetKey(141)));
}

TEST(ListSheet, ClicksSelectAndDoubleClicksToggleNodes) {
  ListSheetRoot root;
  Counters counters;
  ListSheetTestSheet sheet(root.context, Tree(counters));
  sheet.InitializeView();
  sheet.Click(ListSheetClickAt(CPointL(5, 25)));
  EXPECT_EQ(Name(sheet.SelectedSlot()), "b");
  // The click before made b the click row; MultiClick has to fall on that same row to toggle it
  // and answer true.
  EXPECT_TRUE(sheet.MultiClick(ListSheetClickAt(CPointL(5, 25)), 2));
  EXPECT_TRUE(sheet.GetRoot()->GetChildByIndex(1)->AsNode()->IsOpen());
  // A second click on another row is not a double click.
  EXPECT_FALSE(sheet.MultiClick(ListSheetClickAt(CPointL(5, 5)), 2));
  EXPECT_FALSE(sheet.GetRoot()->GetChildByIndex(0)->AsNode()->IsOpen());
  // A double click on a plain row does nothing by default.
  sheet.Click(ListSheetClickAt(CPointL(5, 105)));
  // Opening b moved d to 100 to 120, just below the 100-pixel view; the click point is given in
  // content coordinates and still finds it.
  EXPECT_EQ(Name(sheet.SelectedSlot()), "d");
  EXPECT_FALSE(sheet.MultiClick(ListSheetClickAt(CPointL(5, 105)), 2));
  // Clicking below the rows selects nothing.
  sheet.SetScrollPosition(CPointL(0, 0));
  sheet.Click(ListSheetClickAt(CPointL(5, 95)));
  // With b open, c spans 80 to 100, so y 95 selects it.
  EXPECT_EQ(Name(sheet.SelectedSlot()), "c");
}

TEST(ListSheet, AFailedBuildLeavesTheChildrenInvalidSoTheNextQueryTriesAgain) {
  ListSheetRoot root;
  Counters counters;
  ListSheetTestSheet sheet(root.context, Tree(counters));
  sheet.InitializeView();
  auto* a = sheet.GetRoot()->GetChildByIndex(0)->AsNode();
  counters.throwsLeft = 1;
  // The exception passes through OpenNode to its caller and leaves a closed with its children
  // marked invalid. That mark is what makes the next OpenNode build again.
  EXPECT_THROW(sheet.OpenNode(*a, false), std::runtime_error);
  EXPECT_FALSE(a->IsOpen());
  EXPECT_FALSE(a->ChildrenAreValid());
  sheet.OpenNode(*a, false);
  EXPECT_TRUE(a->IsOpen());
  EXPECT_EQ(a->GetChildCount(), 2u);
  EXPECT_EQ(counters.built, 2);
}

TEST(ListSheet, RemovingARowClearsTheSheetsPointersToItAndToItsDescendants) {
  ListSheetRoot root;
  Counters counters;
  ListSheetTestSheet sheet(root.context, Tree(counters));
  sheet.InitializeView();
  auto* a = sheet.GetRoot()->GetChildByIndex(0)->AsNode();
  sheet.OpenNode(*a, false);
  sheet.SetSelectedSlot(a->GetChildByIndex(1), false);
  sheet.SetRolloverSlot(a->GetChildByIndex(0), 3, false);
  sheet.Click(ListSheetClickAt(CPointL(5, 25)));                // a.0 becomes the click row
  // A click selects as well, so a.1 has to be selected again for the click row and the selected
  // row to differ.
  sheet.SetSelectedSlot(a->GetChildByIndex(1), false); // and a.1 the selected one
  sheet.GetRoot()->RemoveChild(a, true, false);
  EXPECT_EQ(sheet.SelectedSlot(), nullptr);
  EXPECT_EQ(sheet.RolloverSlot(), nullptr);
  // The part number 3 belonged to the removed row and is reset with it.
  EXPECT_EQ(sheet.RolloverPart(), 0);
  EXPECT_EQ(sheet.ClickSlot(), nullptr);
  EXPECT_EQ(sheet.Bounds().bottom, 60);
  // Refreshing the children of the selected row's parent clears the selection first.
  auto* b = sheet.GetRoot()->GetChildByIndex(0)->AsNode();
  sheet.OpenNode(*b, false);
  sheet.SetSelectedSlot(b->GetChildByIndex(0), false);
  // Refreshing throws away the rows and builds them anew, so a kept selection would point at a
  // deleted row. The count of 2 below shows that the new rows replace the old ones instead of
  // joining them.
  sheet.RefreshNodeChildren(*b, false);
  EXPECT_EQ(sheet.SelectedSlot(), nullptr);
  EXPECT_EQ(b->GetChildCount(), 2u);
}

TEST(ListSheet, ChildOperationsAtTheEdges) {
  ListSheetRoot root;
  Counters counters;
  ListSheetTestSheet sheet(root.context, Tree(counters));
  sheet.InitializeView();
  CListSheetRoot& r = *sheet.GetRoot();
  const auto names = [&r] {
    std::string s;
    for (unsigned long i = 0; i < r.GetChildCount(); ++i)
      s += Name(r.GetChildByIndex(i)) + " ";
    return s;
  };
  r.InsertChild(new Row(&r, "x"), 99, false, false); // past the end appends
  EXPECT_EQ(names(), "a b c d x ");
  CListSheetSlot* x = r.GetChildByIndex(4);
  r.MoveChild(x, 4, false, false); // its own index
  r.MoveChild(x, 5, false, false); // past the end
  EXPECT_EQ(names(), "a b c d x ");
  // Indexes here count from 0, unlike list box positions: 1 puts x second.
  r.MoveChild(x, 1, false, false);
  EXPECT_EQ(names(), "a x b c d ");
  EXPECT_EQ(r.GetIndexOfChild(r.GetChildByIndex(0)), 0u);
  Row foreign(nullptr, "foreign");
  // 0 is also the answer for a slot that is not a child, so 0 alone does not prove that a slot
  // comes first.
  EXPECT_EQ(r.GetIndexOfChild(&foreign), 0u);
  // Were the foreign row removed by its answered index 0, a would go; the names below show that it
  // stays.
  r.RemoveChild(&foreign, false, false);
  r.RemoveIndex(17, false, false);
  EXPECT_EQ(names(), "a x b c d ");
  r.RemoveAllChildren(true, false);
  EXPECT_EQ(names(), "");
  // An empty list of children counts as valid, so the builder is not run again to refill the root.
  EXPECT_TRUE(r.ChildrenAreValid()); // not rebuilt on its own
  EXPECT_EQ(sheet.Bounds(), CRectL(0, 0, 0, 0));
}

TEST(ListSheet, RowSizesAreStoredInSixteenBitsAndReadBackSignExtended) {
  ListSheetRoot root;
  Row row(nullptr, "r", -3);
  EXPECT_EQ(row.GetSlotSize(), CPointL(100, -3));
  Row wide(nullptr, "w", 32767);
  EXPECT_EQ(wide.GetSlotSize().y, 32767);
  Row over(nullptr, "o", 40000); // beyond the range callers keep to
  // 40000 does not fit in a signed 16-bit value and wraps to -25536, so row heights must stay
  // within -32768 to 32767.
  EXPECT_EQ(over.GetSlotSize().y, 40000 - 65536);
}

TEST(ListSheet, ClosingANodeShrinksEveryOpenAncestorAndTheSheet) {
  ListSheetRoot root;
  Counters counters;
  ListSheetTestSheet sheet(root.context, [&counters](CListSheetRoot& r, CSlotList& list) {
    auto* outer = new Node(&r, "outer", counters, 1);
    outer->nodes = {"inner"};
    list.AppendOrDelete(outer);
  });
  sheet.InitializeView();
  auto* outer = sheet.GetRoot()->GetChildByIndex(0)->AsNode();
  sheet.OpenNode(*outer, false);
  auto* inner = outer->GetChildByIndex(1)->AsNode();
  sheet.OpenNode(*inner, false);
  // outer, its own row and inner take 20 each, and inner's three rows 60.
  EXPECT_EQ(sheet.Bounds().Height(), 120);
  EXPECT_EQ(outer->GetTotalSize().y, 120);
  sheet.CloseNode(*inner, false);
  // The 60 pixels of inner's rows come off outer's total and off the sheet, though only inner was
  // closed.
  EXPECT_EQ(outer->GetTotalSize().y, 60);
  EXPECT_EQ(sheet.Bounds().Height(), 60);
}
