// List boxes, drop-down lists, tree views and their rows from script text:
// columns and sub items, adding, finding and removing rows, the selection
// and what a row reads of it.

#include <gtest/gtest.h>

#include "wendlin/tests/ScriptUITest.h"
#include "wendlin/types/ControlElements.h"
#include "wendlin/types/ListElements.h"

using namespace WendlinTest;

namespace {

// Each test builds its controls by running script text through Run and compares the text that
// comes back. Script variables last from one Run to the next inside a test, so later steps build
// on earlier ones. Where a script cannot see an effect, ElementOf and ItemsOf evaluate an
// expression to reach the element behind it and the state its widget recorded.
class Lists : public ScriptUI {
public:
  // List boxes, drop-down lists and trees share MakeListWidget, and the cast in ItemsOf depends on
  // that. Rows get their own widget from MakeRowWidget.
  void makePrototypes(std::vector<NbCore::LiveObject*>& out) override {
    using namespace Wendlin;
    out.push_back(new GroupElement(&MakeControlWidget));
    out.push_back(new ListBoxElement(&MakeListWidget));
    out.push_back(new DropDownListElement(&MakeListWidget));
    out.push_back(new TreeViewElement(&MakeListWidget));
    out.push_back(new ListItemElement(&MakeRowWidget));
  }
  // Gives null when the expression yields something other than an object. The pointer comes
  // without a reference of its own, so a script variable or the list has to keep the element alive
  // while a test uses it.
  Wendlin::ElementBase* ElementOf(const std::string& text) {
    NbCore::Variant v;
    EXPECT_TRUE(engine->evaluate(NbCore::String(text.c_str()), &v, 0, 0, 0, nullptr, 0));
    return v.getLiveObject() ? static_cast<Wendlin::ElementBase*>(v.getLiveObject()->getAs(Wendlin::kElementID))
                             : nullptr;
  }
  // The expression must name a list box, drop-down list or tree, since the cast is unchecked. The
  // result refers into the widget itself, so a reference kept by a test shows later changes too.
  ListWidget::Items& ItemsOf(const std::string& text) {
    return static_cast<ListWidget*>(ElementOf(text)->widget())->items;
  }
};

} // namespace

TEST_F(Lists, ColumnsGiveRowsTheirSubItems) {
  Run("var w = new Window('palette');"
      "function cells(properties) {"
      "  var l = w.add('listbox', undefined, ['a', 'b'], properties);"
      "  return [l.items.length, l.items[0].subItems.length, l.items[1].subItems.length].join();"
      "}");
  // The first column is the row's own text, so three columns leave 3 - 1 = 2 sub items on each of
  // the two rows.
  EXPECT_EQ(Run("cells({numberOfColumns: 3})"), "2,2,2");
  // One column leaves 1 - 1 = 0 sub items. Zero columns, a count given as a string and missing
  // properties end the same way.
  for (const char* one : {"{numberOfColumns: 1}", "{numberOfColumns: 0}", "{numberOfColumns: '3'}", "undefined"}) {
    EXPECT_EQ(Run(std::string("cells(") + one + ")"), "2,0,0") << one;
  }
  // The sub items of a row count from 0 and answer their row.
  EXPECT_EQ(Run("var l = w.add('listbox', undefined, ['r'], {numberOfColumns: 3}); var s = l.items[0].subItems;"
                "[s[0].parent == l.items[0], s[1].parent == l.items[0]].join()"),
            "true,true");
  EXPECT_EQ(Run("s[1].text = 'third column'; String(s[1])"), "third column");
  // The record holds exactly one entry, so creating the rows logged nothing here and the one text
  // change reached the widget once.
  EXPECT_EQ(ItemsOf("l").seen, (std::vector<std::string>{"cell third column"}));
  // Titles only with headers; more values than columns are dropped.
  EXPECT_EQ(Run("var t = w.add('listbox', undefined, [], {numberOfColumns: 2, columnTitles: ['x', 'y']});"
                "t.columns.titles[0] + '|' + t.columns.titles[1]"),
            "|");
  EXPECT_EQ(Run("var h = w.add('listbox', undefined, [],"
                "  {numberOfColumns: 2, showHeaders: true, columnTitles: ['x', 'y', 'z'], columnWidths: [40, 'w']});"
                "var n = h.columns.titles; [n[0] + '|' + n[1], n.length, h.columns.preferredWidths[0]].join()"),
            "x|y,2,40");
  EXPECT_EQ(ItemsOf("h").seen, (std::vector<std::string>{}));
  // Reading an unknown member of the columns object does not throw.
  EXPECT_EQ(Run("try { h.columns.other; 'read' } catch (e) { e.number }"), "read");
}

TEST_F(Lists, ADropDownListTakesItemsAndSeparators) {
  Run("var w = new Window('palette'); var d = w.add('dropdownlist', undefined, ['a', '-', 'b']);");
  EXPECT_EQ(Run("var t = []; for (var i = 0; i < d.items.length; i++) t.push(d.items[i].type); t.join()"),
            "item,separator,item");
  // The hyphen that made the separator stays readable as its text.
  EXPECT_EQ(Run("d.items[1].text"), "-");
  // A separator is never selected.
  EXPECT_EQ(Run("d.selection = 0; d.items[1].selected = true; d.selection.text"), "a");
  // A list box takes only items.
  EXPECT_EQ(Run("try { w.add('listbox').add('separator'); 'added' } catch (e) { e.number }"), "502");
}

TEST_F(Lists, AddingFindingAndRemovingRows) {
  // The two equal rows "c" show which one a lookup or removal by text takes. The function texts
  // reads the list anew at each call.
  Run("var w = new Window('palette'); var l = w.add('listbox', undefined, ['b', 'c', 'c']);"
      "function texts() { var t = []; for (var i = 0; i < l.items.length; i++) t.push(l.items[i].text); "
      "  return t.join(); }");
  EXPECT_EQ(Run("l.add('item', 'a', 0); texts()"), "a,b,c,c");
  // A negative index is an error and does not mean "append".
  EXPECT_EQ(Run("try { l.add('item', 'z', -1); 'added' } catch (e) { e.number }"), "41");
  // The rows are now a, b, c, c, and the first match is the one at index 2.
  EXPECT_EQ(Run("l.find('c') == l.items[2]"), "true");
  EXPECT_EQ(Run("l.find('nothing')"), "null");
  // A row converts to its index as a number and to its text as a string.
  EXPECT_EQ(Run("var c = l.items[3]; [c.index, +c, String(c)].join()"), "3,3,c");
  // The variable c still refers to the row that was at index 3. Once "b" is gone that row reports
  // 2, so an index follows the row's present position.
  EXPECT_EQ(Run("l.remove(l.items[1]); [texts(), c.index].join()"), "a,c,c,2");
  // Three rows remain, with indexes 0 to 2, so 3 is just past the end.
  EXPECT_EQ(Run("try { l.remove(3); 'removed' } catch (e) { e.number }"), "41");
  // Removal by text takes one row, not every row with that text: a, c, c becomes a, c.
  EXPECT_EQ(Run("l.remove('c'); texts()"), "a,c");
  EXPECT_EQ(Run("try { l.remove(w); 'removed' } catch (e) { e.number }"), "19");
  // The second call runs on an empty list without an error and returns undefined, which join
  // writes as nothing after the comma.
  EXPECT_EQ(Run("l.removeAll(); [l.items.length, l.removeAll()].join()"), "0,");
  EXPECT_EQ(Run("try { l.remove(0); 'removed' } catch (e) { e.number }"), "41");
  // A row from a resource specification ignores further arguments.
  EXPECT_EQ(Run("l.add('item {text: \"from text\"}', 'ignored'); texts()"), "from text");
}

TEST_F(Lists, TheSelectionTakesEnabledRowsOfTheList) {
  Run("var w = new Window('palette'); var l = w.add('listbox', undefined, ['a', 'b', 'c']);"
      "var other = w.add('listbox', undefined, ['x']); l.items[1].enabled = false;");
  EXPECT_EQ(Run("l.selection"), "null");
  // A disabled row is passed over without an error, and the selection stays null.
  EXPECT_EQ(Run("l.selection = l.items[1]; l.selection"), "null");
  EXPECT_EQ(Run("l.selection = 2; l.selection.text"), "c");
  EXPECT_EQ(Run("l.selection = 7; l.selection.text"), "c"); // an index past the rows is ignored
  // A row of another list raises an error, unlike an index out of range, which is ignored.
  EXPECT_EQ(Run("try { l.selection = other.items[0]; 'set' } catch (e) { e.number }"), "505");
  EXPECT_EQ(Run("l.items[0].selected = true; [l.selection.text, l.items[0].selected, l.items[2].selected].join()"),
            "a,true,false");
  // Removing the selected row leaves no selection behind.
  EXPECT_EQ(Run("l.remove(0); l.selection"), "null");
  // The widget keeps its own list of selected elements, which must drop the removed row as well.
  EXPECT_EQ(ItemsOf("l").selection.size(), 0);
  // Also a row whose own "selected" was set false before the list selected it.
  EXPECT_EQ(Run("l.items[1].selected = false; l.selection = 1; l.selection.text"), "c");
  EXPECT_EQ(Run("l.remove(1); l.selection"), "null");
  EXPECT_EQ(ItemsOf("l").selection.size(), 0);
}

TEST_F(Lists, ARowSelectedInAMultipleSelectionListDeselectsTheOthers) {
  Run("var w = new Window('palette');"
      "var m = w.add('listbox', undefined, ['a', 'b', 'c', 'd'], {multiselect: true}); m.items[1].enabled = false;");
  // Three rows are asked for, but the disabled "b" is left out, so two remain and the second is
  // "c".
  EXPECT_EQ(Run("m.selection = [m.items[0], m.items[1], m.items[2]]; var s = m.selection; [s.length, s[1].text].join()"),
            "2,c");
  EXPECT_EQ(Run("m.items[3].selected = true; s = m.selection; [s.length, s[0].text].join()"), "1,d");
  EXPECT_EQ(Run("[m.items[0].selected, m.items[3].selected].join()"), "false,true");
  // An empty multiple selection reads as null, not as an empty array.
  EXPECT_EQ(Run("m.items[3].selected = false; m.selection"), "null");
}

TEST_F(Lists, ItemSizesWriteBack) {
  Run("var w = new Window('palette'); var l = w.add('listbox', undefined, ['a']);");
  // The size object writes through to its list: setting its width alone changes the list's item
  // size, and the height keeps the widget's 20.
  EXPECT_EQ(Run("var s = l.itemSize; s.width = 40; [l.itemSize.width, l.itemSize.height].join()"), "40,20");
  EXPECT_EQ(ItemsOf("l").itemSize[0], 40u);
}

TEST_F(Lists, TreesHoldNodesAndGatherTheirSelection) {
  Run("var w = new Window('palette'); var t = w.add('treeview', undefined, ['x', 'y']);");
  EXPECT_EQ(Run("[t.items.length, t.items[0].type, t.items[1].text].join()"), "2,node,y");
  // The tree still counts two items because it counts only its top level. The index of "leaf" is
  // 0, its place inside the node "x".
  EXPECT_EQ(Run("var leaf = t.items[0].add('item', 'leaf'); var sub = t.items[0].add('node', 'sub');"
                "[t.items.length, t.items[0].items.length, leaf.index].join()"),
            "2,2,0");
  // Plain rows hold no rows.
  EXPECT_EQ(Run("typeof leaf.add + ',' + typeof sub.add"), "undefined,function");
  EXPECT_EQ(Run("sub.add('item', 'deeper').text"), "deeper");
  // A node and one of its rows selected in the widget (which marks the
  // selection to be read again): an array, the node first.
  Wendlin::ElementBase* tree = ElementOf("t");
  Wendlin::ElementBase* leaf = ElementOf("leaf");
  Wendlin::ElementBase* node = ElementOf("t.items[0]");
  ListWidget::Items& items = ItemsOf("t");
  // The leaf is appended before its node, yet the script reads the node first, so the order of the
  // result does not come from the order in the widget.
  items.selection.append(leaf);
  items.selection.append(node);
  tree->setPropertyValid(NbCore::MemberID("slct"), false);
  EXPECT_EQ(Run("var s = t.selection; [s.length, s[0].text, s[1].text].join()"), "2,x,leaf");
  items.selection.remove(leaf);
  // The widget was changed behind the element's back, so the stored selection has to be marked
  // invalid again before the next read. With one row left, the selection is that row itself and
  // not an array.
  tree->setPropertyValid(NbCore::MemberID("slct"), false);
  EXPECT_EQ(Run("t.selection.text"), "x");
  // A number is no selection target of a tree, and changes nothing.
  EXPECT_EQ(Run("t.selection = 0; t.selection.text"), "x");
}

TEST_F(Lists, AListBoxAsksForOneItemHeightPerRow) {
  Run("var w = new Window('palette'); var l = w.add('listbox'); l.itemSize = [80, 20];");
  Wendlin::ElementBase* list = ElementOf("l");
  int32_t width = 0;
  int32_t height = 0;
  list->getPreferredSize(width, height);
  EXPECT_EQ(width, 80);
  EXPECT_EQ(height, 20); // no rows count as one
  Run("for (var i = 0; i < 5; i++) l.add('item', 'r' + i);");
  list->getPreferredSize(width, height);
  // Five rows of height 20 give 100.
  EXPECT_EQ(height, 100);
}
