// The list view control: rows in the order its compare routine gives,
// containers that fill when they open and empty when they close, the
// selection a press and the arrow keys make, and scrolling from its bars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ctl/PlatCtl.h"
#include "platform/ctl/PlatDataBrowser.h"
#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWin.h"

using namespace plat;

namespace {

// Items are numbers; their order is by value, descending, so that adding
// in increasing order has to sort.
std::vector<std::string>& BrowserLog() {
  // The static outlives each test, so entries from one test would show up in the next; SetUp
  // empties it as its last step.
  static std::vector<std::string> log;
  return log;
}
// True means that a goes above b, so 1, 2, 3, 4 added in that order are listed as 4, 3, 2, 1.
bool Descending(ControlRef, DataBrowserItemID a, DataBrowserItemID b, DataBrowserPropertyID) { return a > b; }
OSStatus Data(ControlRef, DataBrowserItemID item, DataBrowserPropertyID property, DataBrowserItemDataRef data, bool) {
  // Items from 100 up are containers and smaller ones plain rows. Any other property is answered
  // as not supported, so the rows in these tests carry no text.
  if (property == kDataBrowserItemIsContainerProperty)
    return SetDataBrowserItemDataBooleanValue(data, item >= 100);
  return errDataBrowserPropertyNotSupported;
}
void Notified(ControlRef browser, DataBrowserItemID item, DataBrowserItemNotification message) {
  // An entry is "message:item", so the opening of item 100 reads "8:100". It is written before the
  // children are added, which keeps it ahead of anything that adding them might log.
  BrowserLog().push_back(std::to_string(message) + ":" + std::to_string(item));
  if (message == kDataBrowserContainerOpened) {
    // The container's rows come from the routine, as they are opened.
    const DataBrowserItemID children[] = {item + 1, item + 2};
    AddDataBrowserItems(browser, item, 2, children, 0);
  }
}

// Each test gets its own window with a visible one-column list view. Presses, keys and wheel turns
// are built as events and sent straight to the browser's event target, so no real pointer or
// keyboard takes part.
class DataBrowserTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!HaveWindows())
      GTEST_SKIP() << "no GUI application";
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, Rect{100, 100, 300, 400}, &window),
              noErr);
    // The rectangle is top, left, bottom, right: 100 high and 200 wide, small enough that 40 rows
    // have to scroll.
    ASSERT_EQ(CreateDataBrowserControl(window, CtlRect{10, 10, 110, 210}, kDataBrowserListView, &browser), noErr);
    DataBrowserListViewColumnDesc column;
    column.propertyID = FourCharCode("Col0");
    ASSERT_EQ(AddDataBrowserListViewColumn(browser, column, kDataBrowserListViewAppendColumn), noErr);
    DataBrowserCallbacks callbacks;
    callbacks.itemCompareCallback = &Descending;
    callbacks.itemDataCallback = &Data;
    callbacks.itemNotificationCallback = &Notified;
    SetDataBrowserCallbacks(browser, callbacks);
    SetControlVisibility(browser, true, false);
    BrowserLog().clear();
  }
  void TearDown() override {
    // TearDown also runs after a skipped or failed SetUp, when the window may still be null. The
    // controls go first, while the window they belong to still exists.
    if (window != nullptr) {
      DisposeWindowControls(window);
      DisposeWindow(window);
    }
  }
  // Container 0 is the top level. Without recurse the rows inside open containers are left out,
  // and a state such as kDataBrowserItemIsSelected narrows the list to rows in that state.
  std::vector<DataBrowserItemID> Items(DataBrowserItemID container = 0, bool recurse = false,
                                       DataBrowserItemState state = kDataBrowserItemAnyState) {
    std::vector<DataBrowserItemID> items;
    GetDataBrowserItems(browser, container, recurse, state, &items);
    return items;
  }
  /// The browser's click event at the row's middle.
  void Press(DataBrowserItemID item, uint32_t modifiers, int32_t dx = 30) {
    CtlRect r;
    // A failed assertion here leaves only this helper; the test that called it goes on without the
    // press.
    ASSERT_EQ(GetDataBrowserItemPartBounds(browser, item, 0, 0, &r), noErr);
    // Point holds the vertical coordinate first, while the HIPoint made in PressAt takes the
    // horizontal one first.
    PressAt(Point{static_cast<int16_t>((r.top + r.bottom) / 2), static_cast<int16_t>(r.left + dx)}, modifiers);
  }
  void PressAt(Point at, uint32_t modifiers) {
    EventPtr click;
    CreateEvent(kEventClassControl, kEventControlClick, 0, click);
    SetEventControl(*click, browser);
    click->SetParameter(kEventParamMouseLocation, HIPoint{float(at.h), float(at.v)});
    click->SetParameter(kEventParamKeyModifiers, modifiers);
    click->SetParameter(kEventParamClickCount, uint32_t(1));
    SendEventToEventTarget(click.get(), GetControlEventTarget(browser));
  }
  WindowRef window = nullptr;
  ControlRef browser = nullptr;
};

TEST_F(DataBrowserTest, RowsFollowTheCompareRoutineAndLeaveWithTheirPlace) {
  const DataBrowserItemID items[] = {1, 2, 3, 4};
  ASSERT_EQ(AddDataBrowserItems(browser, 0, 4, items, 0), noErr);
  EXPECT_EQ(Items(), (std::vector<DataBrowserItemID>{4, 3, 2, 1}));
  CtlRect first, second;
  // Item 4 is the top row and 3 the one below, so their tops differ by exactly one row height.
  ASSERT_EQ(GetDataBrowserItemPartBounds(browser, 4, 0, 0, &first), noErr);
  ASSERT_EQ(GetDataBrowserItemPartBounds(browser, 3, 0, 0, &second), noErr);
  uint16_t height = 0;
  GetDataBrowserTableViewRowHeight(browser, &height);
  EXPECT_EQ(second.top - first.top, height);
  // Adding one twice keeps one row; removing one not there is -30599.
  ASSERT_EQ(AddDataBrowserItems(browser, 0, 1, items, 0), noErr);
  EXPECT_EQ(Items().size(), 4u);
  // Into a container the browser does not hold: nothing is added.
  const DataBrowserItemID stray[] = {7};
  EXPECT_EQ(AddDataBrowserItems(browser, 77, 1, stray, 0), errDataBrowserItemNotFound);
  EXPECT_EQ(GetDataBrowserItemState(browser, 7, nullptr), errDataBrowserItemNotFound);
  // 3 is a row and 9 is not: the call reports the error for 9 but still removes 3.
  const DataBrowserItemID gone[] = {3, 9};
  EXPECT_EQ(RemoveDataBrowserItems(browser, 0, 2, gone, 0), -30599);
  EXPECT_EQ(Items(), (std::vector<DataBrowserItemID>{4, 2, 1}));
  EXPECT_EQ(GetDataBrowserItemState(browser, 3, nullptr), errDataBrowserItemNotFound);
  // Item 2 has moved up into the place of 3, directly below 4. The earlier bounds of 4 still hold
  // because nothing above it changed.
  ASSERT_EQ(GetDataBrowserItemPartBounds(browser, 2, 0, 0, &second), noErr);
  EXPECT_EQ(second.top - first.top, height);
  // A count of 0 with no list empties the whole container.
  EXPECT_EQ(RemoveDataBrowserItems(browser, 0, 0, nullptr, 0), noErr);
  EXPECT_TRUE(Items().empty());
}

TEST_F(DataBrowserTest, AContainerFillsWhenItOpensAndEmptiesWhenItCloses) {
  const DataBrowserItemID items[] = {100, 5};
  AddDataBrowserItems(browser, 0, 2, items, 0);
  EXPECT_EQ(GetDataBrowserItemPartBounds(browser, 101, 0, 0, nullptr), errDataBrowserItemNotFound);
  ASSERT_EQ(SetDataBrowserListViewDisclosureColumn(browser, FourCharCode("Col0"), true), noErr);
  ASSERT_EQ(OpenDataBrowserContainer(browser, 100), noErr);
  EXPECT_EQ(BrowserLog(), (std::vector<std::string>{"8:100"}));
  // Sorting is within one level, with children directly after their container. Sorted as a whole
  // the list would begin 102, 101, 100.
  EXPECT_EQ(Items(0, true), (std::vector<DataBrowserItemID>{100, 102, 101, 5}));
  DataBrowserItemState state = 0;
  GetDataBrowserItemState(browser, 100, &state);
  EXPECT_EQ(state & kDataBrowserContainerIsOpen, kDataBrowserContainerIsOpen);
  // A selected row inside goes with the closing.
  const DataBrowserItemID inside = 101;
  SetDataBrowserSelectedItems(browser, 1, &inside, kDataBrowserItemsAssign);
  BrowserLog().clear();
  ASSERT_EQ(CloseDataBrowserContainer(browser, 100), noErr);
  // Closing sends two messages in this order, and no selection message (14) although the selected
  // row 101 went away.
  EXPECT_EQ(BrowserLog(), (std::vector<std::string>{"9:100", "10:100"}));
  EXPECT_EQ(Items(0, true), (std::vector<DataBrowserItemID>{100, 5}));
  EXPECT_TRUE(Items(0, true, kDataBrowserItemIsSelected).empty());
  // Only containers open.
  EXPECT_NE(OpenDataBrowserContainer(browser, 5), noErr);
  // The triangle opens it too.
  CtlRect cell;
  GetDataBrowserItemPartBounds(browser, 100, FourCharCode("Col0"), 0, &cell);
  BrowserLog().clear();
  // The triangle lies left of the cell's content, so the press lands 8 units before the cell's
  // left edge. This relies on the disclosure column set above.
  PressAt(Point{static_cast<int16_t>((cell.top + cell.bottom) / 2), static_cast<int16_t>(cell.left - 8)}, 0);
  EXPECT_EQ(BrowserLog(), (std::vector<std::string>{"8:100"}));
}

TEST_F(DataBrowserTest, APressSelectsACommandPressTogglesAndOnlyUsersChangesAreSent) {
  const DataBrowserItemID items[] = {1, 2, 3};
  AddDataBrowserItems(browser, 0, 3, items, 0);
  SetDataBrowserSelectionFlags(browser, kDataBrowserSelectOnlyOne | kDataBrowserCmdTogglesSelection);
  SetDataBrowserSelectedItems(browser, 1, items, kDataBrowserItemsAssign);
  EXPECT_TRUE(BrowserLog().empty());
  Press(2, 0);
  EXPECT_EQ(Items(0, false, kDataBrowserItemIsSelected), (std::vector<DataBrowserItemID>{2}));
  // One message for the whole change, with item 0, although row 1 lost the selection and row 2
  // gained it.
  EXPECT_EQ(BrowserLog(), (std::vector<std::string>{"14:0"}));
  Press(2, 0);
  EXPECT_EQ(BrowserLog().size(), 1u) << "the same row again changes nothing";
  Press(2, cmdKey);
  EXPECT_TRUE(Items(0, false, kDataBrowserItemIsSelected).empty());
  Press(3, cmdKey);
  Press(1, cmdKey);
  // With only one row allowed, a Command press on 1 replaces 3 instead of adding to it.
  EXPECT_EQ(Items(0, false, kDataBrowserItemIsSelected), (std::vector<DataBrowserItemID>{1}));
  // Multiple selection: Command adds, Shift extends from the last chosen.
  SetDataBrowserSelectionFlags(browser, kDataBrowserCmdTogglesSelection);
  Press(3, cmdKey);
  EXPECT_EQ(Items(0, false, kDataBrowserItemIsSelected).size(), 2u);
  // The last chosen row is 3, so Shift on 1 takes in 3, 2 and 1.
  Press(1, shiftKey);
  EXPECT_EQ(Items(0, false, kDataBrowserItemIsSelected).size(), 3u);
  // The press gave it the focus; the arrows choose the next row alone.
  EXPECT_EQ(GetKeyboardFocus(window), browser);
  BrowserLog().clear();
  for (uint32_t code : {125u, 126u, 126u}) {
    EventPtr key;
    CreateEvent(kEventClassKeyboard, kEventRawKeyDown, 0, key);
    key->SetParameter(kEventParamKeyCode, code);
    EXPECT_EQ(SendEventToEventTarget(key.get(), GetControlEventTarget(browser)), noErr);
  }
  // Rows 3, 2, 1: down from the last chosen to 1, then up twice to 3.
  EXPECT_EQ(Items(0, false, kDataBrowserItemIsSelected), (std::vector<DataBrowserItemID>{3}));
  // The first arrow cannot move below row 1, but it reduces three selected rows to one, which is a
  // change and so sends a message like the two others.
  EXPECT_EQ(BrowserLog(), (std::vector<std::string>{"14:0", "14:0", "14:0"}));
}

TEST_F(DataBrowserTest, TheBarsAndTheWheelScrollWithinTheRows) {
  std::vector<DataBrowserItemID> items;
  for (DataBrowserItemID i = 1; i <= 40; ++i)
    items.push_back(i);
  AddDataBrowserItems(browser, 0, 40, items.data(), 0);
  uint16_t height = 0;
  GetDataBrowserTableViewRowHeight(browser, &height);
  uint32_t top = 0, left = 0;
  // The down arrow of the vertical bar, at the bar's bottom.
  const CtlRect b = GetControlBounds(browser);
  // Inwards from the corner: a border of 3, the 15 of the horizontal bar, then 5 into the arrow;
  // sideways 3 and about half of the bar's width. With a bottom of 110 and a right of 210 this is
  // 87 down and 200 across.
  PressAt(Point{static_cast<int16_t>(b.bottom - 3 - 15 - 5), static_cast<int16_t>(b.right - 3 - 7)}, 0);
  GetDataBrowserScrollPosition(browser, &top, &left);
  EXPECT_EQ(top, height);
  EventPtr wheel;
  CreateEvent(kEventClassMouse, kEventMouseWheelMoved, 0, wheel);
  // The parameter is unsigned, so -100 travels as its two's complement bits. The distance is large
  // enough to reach the end of the rows.
  wheel->SetParameter(kEventParamMouseWheelDelta, static_cast<uint32_t>(-100));
  wheel->SetParameter(kEventParamMouseWheelAxis, uint32_t(1));
  SendEventToEventTarget(wheel.get(), GetControlEventTarget(browser));
  GetDataBrowserScrollPosition(browser, &top, &left);
  // What remains for rows after the borders, the 17 at the top and the bar at the bottom: 100 - 3
  // - 17 - 3 - 15 = 62 high. The furthest scroll position is the height of all rows less this.
  const CtlRect area{b.top + 3 + 17, b.left + 3, b.bottom - 3 - 15, b.right - 3 - 15};
  EXPECT_EQ(top, 40u * height - uint32_t(area.bottom - area.top)) << "pinned at the last row";
  // Revealing the first row brings it back to the top.
  RevealDataBrowserItem(browser, 40, 0, kDataBrowserRevealWithoutSelecting);
  GetDataBrowserScrollPosition(browser, &top, &left);
  // Item 40 is the first row because the order is descending.
  EXPECT_EQ(top, 0u);
  EXPECT_TRUE(Items(0, false, kDataBrowserItemIsSelected).empty());
}

} // namespace
