//===- framework/tests/ComboBoxTests.cpp - Combo boxes and their pop-down list
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "framework/controls/CComboBox.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CProcess.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CTracker.h"

namespace Tarvo {
namespace {

// One unsigned-long value message as ComboBoxHost received it. The defaulted comparison lets a
// test check the whole sequence in one EXPECT_EQ, so a missing, extra or reordered message fails
// just like a wrong value.
struct Sent {
  long kind;
  // value is the station after the step, oldValue the one before it and startValue the one the
  // whole gesture began with. Dragging from 1 over 2 to 3 gives {2, 1, 1} and then {3, 2, 1}.
  unsigned long value, oldValue, startValue;
  // Separates messages that went through the process's queue from those sent directly. Posted ones
  // reach the host only once the queue runs, so tests call Drain() before they look for them.
  bool posted;
  friend bool operator==(const Sent&, const Sent&) = default;
};

// Parent window and listener in one: boxes built into it report here, and the messages are sorted
// into two lists by payload type so that station changes and the text field's messages can be
// checked apart.
class ComboBoxHost : public testing::PopupHost {
public:
  std::vector<Sent> stations; // CValMsg<unsigned long>
  std::vector<long> plain;    // the kinds of plain value messages
  int commands = 0;
  bool takeCommands = true;
  // Makes HandleValue throw on tracking messages only, and before anything is recorded, so the
  // exception leaves from the middle of a running drag.
  bool throwWhileTracking = false;
  bool HandleValue(const CValueMessage& msg) override {
    if (throwWhileTracking && msg.Kind() == kValue_Tracking)
      throw std::runtime_error("listener");
    // The payload type decides the list: station reports carry an unsigned long and are kept in
    // full, while for every other value message only the kind is kept.
    if (auto* m = dynamic_cast<const CValMsg<unsigned long>*>(&msg))
      stations.push_back({m->Kind(), m->value, m->oldValue, m->startValue, m->Posted()});
    else
      plain.push_back(msg.Kind());
    return true;
  }
  bool HandleCommand(const CCommandMessage& msg) override {
    // The same ID that MakeBox gives every box; commands with another ID go on to the base class.
    if (msg.ID() == CObjID(0x4342)) {
      ++commands;
      return takeCommands;
    }
    return CWindow::HandleCommand(msg);
  }
};

constexpr unsigned long kDisabledItem = CComboItem::kDisabled, kDividerItem = CComboItem::kDivider;

// Builds a box 140 wide at (20, 20) with the given height. The default maxItems of 32 is more than
// any list here needs, so only a test that passes a smaller value sees the row limit.
CComboBox* MakeBox(CView& parent, uint32_t options,
                   std::vector<std::pair<const char*, unsigned long>> items, int32_t height = 20,
                   long maxItems = 32) {
  auto* box = new CComboBox(parent, CRectL(20, 20, 160, 20 + height), kView_NoOptions, kBind_Fixed,
                            CObjID(0x4342), options, maxItems, 0, parent.ControlFont());
  // Appending chooses no station: a new box stays at station 0 until a test sets one or types a
  // matching text.
  for (const auto& [text, flags] : items)
    box->AppendItem(new CComboItem(CString(text), flags, nullptr), false, false);
  return box;
}

// Copies by byte count instead of relying on a terminator, and gives EXPECT_EQ a type it can print
// readably.
std::string ComboBoxStr(const CString& s) {
  return std::string(reinterpret_cast<const char*>(s.UTF8Bytes()), s.Bytes());
}

CKeyboardMessage Char(uint32_t code, uint32_t ch) {
  return CKeyboardMessage(kMsg_KeyChar.ID(), CKeyboardKey(code, ch), CKeyboardMod(), false);
}
CKeyboardMessage KeyDown(uint32_t code) {
  return CKeyboardMessage(kMsg_KeyDown.ID(), CKeyboardKey(code, 0), CKeyboardMod(), false);
}
// Arrows, Home and End are key-down messages with character 0; Return and Escape are character
// messages that also carry their codes, 13 and 27.
const CKeyboardMessage kUp = KeyDown(126), kDown = KeyDown(125), kHome = KeyDown(115),
                       kEnd = KeyDown(119), kReturn = Char(36, 13), kEscape = Char(53, 27);

/// The global middle of the list's cell at position (1-based).
CPointL CellPoint(CComboSheet& sheet, unsigned long position) {
  // Positions count from 1 and list indexes from 0, so position 3 is index 2. The cast comes
  // before the subtraction to keep the arithmetic signed.
  CRectL r = sheet.GetCellRect(sheet.IndexToCell(static_cast<long>(position) - 1));
  CPointL p((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  sheet.LocalToGlobal(p);
  return p;
}

// Gives each test its own CProcess plus helpers for two ways of clicking: Press calls ClickView
// directly and steers the tracker through a step function, while tests of the real event path
// queue mouse events and let Drain dispatch them.
class ComboBoxTest : public testing::WindowTest {
protected:
  void SetUp() override {
    testing::WindowTest::SetUp();
    // GoogleTest still runs TearDown after a skip in SetUp, so process may be null for the
    // fixture's whole life; resetting a null unique_ptr is harmless, and Drain checks for it.
    if (IsSkipped())
      return;
    process = std::make_unique<CProcess>();
  }
  void TearDown() override {
    // The step function is set through a static call and so outlives a test. Clearing it here
    // keeps a lambda that refers to finished locals from running in the next test.
    CTracker::SetStepFunction(nullptr);
    process.reset();
    testing::WindowTest::TearDown();
  }
  /// Runs the posted messages, then closes the pop-ups marked closing as
  /// the application's loop does after each step.
  void Drain() {
    // The limit of 100 rounds stops a message that keeps posting another from hanging the test,
    // and kExecuteNoWait keeps Execute from blocking on an empty queue.
    for (int i = 0; process != nullptr && i < 100 && process->Pending(); ++i)
      process->Execute(CProcess::kExecuteNoWait | CProcess::kExecuteNoIdlers);
    // Works from the top pop-up down and goes on only while the top one is marked closing and
    // StillOpen answers false. A pop-up that is meant to stay open ends the loop untouched.
    while (CPopup* top = CPopup::TopPopup()) {
      bool closing = false;
      if (!top->IsClosing() || top->StillOpen(closing))
        break;
    }
  }
  /// Presses the box at local point p; each step runs `step` with the open
  /// list until it answers false (then the button is released).
  static void Press(CComboBox& box, CPointL p, const CSystemTime& time,
                    std::function<bool(CTracker&, CComboSheet&)> step) {
    // The lambda captures Press's own parameters by reference. That holds because ClickView tracks
    // the mouse to the end before it returns and the function is cleared right after.
    CTracker::SetStepFunction([&](CTracker& t) {
      // Looked up again at each step because the list may not exist yet or at all. Without a list
      // or sheet the button is released, so tracking cannot run forever on an empty box.
      CComboPopdown* popdown = box.Popdown();
      if (popdown == nullptr || popdown->Sheet() == nullptr || !step(t, *popdown->Sheet()))
        t.MouseUp();
    });
    // The click goes straight to the box and not through its window, so drawing origin and
    // clipping are prepared by hand first.
    box.Orient();
    box.ClipContent();
    box.ClickView(
        CMouseClick(p, CKeyboardMod(), time, kID_PrimaryButton.ID(), kMsg_MouseDown.ID()));
    CTracker::SetStepFunction(nullptr);
  }
  static CPointL OnButton(const CComboBox& box) {
    const CRectL r = box.GetPopupRect();
    return CPointL((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  /// A quick click on the button: the list opens and stays open.
  static void OpenList(CComboBox& box) {
    // The press is stamped with the current time and the first step releases it, which makes this
    // a short click. The drag tests pass a small fixed time instead, so their release does not
    // count as quick.
    Press(box, OnButton(box), CSystemTime::Now(), [](CTracker&, CComboSheet&) { return false; });
  }

  std::unique_ptr<CProcess> process;
};

// The rows of the table run in order on one box, each starting from what the previous row left. B
// starts as the station at 2; putting Z and then Y in front moves it to 3 and 4. Removing B hands
// the station to the item before it, at 3.
TEST_F(ComboBoxTest, ItemsKeepTheStationOnItsItemAndIgnoreInvalidPositions) {
  ComboBoxHost w;
  CComboBox* box = MakeBox(w, 0, {{"A", 0}, {"B", 0}, {"C", 0}});
  box->SetStation(2, false);
  struct Step {
    const char* what;
    std::function<void()> act;
    unsigned long station, count;
  } steps[] = {
      {"insert before the station",
       [&] { box->PrependItem(new CComboItem(CString("Z"), 0, nullptr), true, false); }, 3, 4},
      {"insert at 0 counts as 1",
       [&] { box->InsertItem(new CComboItem(CString("Y"), 0, nullptr), 0, true, false); }, 4, 5},
      {"insert past the end appends",
       [&] { box->InsertItem(new CComboItem(CString("D"), 0, nullptr), 99, true, false); }, 4, 6},
      {"a null item", [&] { box->InsertItem(nullptr, 1, true, false); }, 4, 6},
      {"remove the station", [&] { box->RemoveItem(4, true, false); }, 3, 5},
      {"remove past the count removes the last", [&] { box->RemoveItem(99, true, false); }, 3, 4},
      {"station past the count", [&] { box->SetStation(99, false); }, 4, 4},
      {"station 1, then remove it",
       [&] {
         // With the first item as station there is no earlier one to fall back to, so removing it
         // leaves station 0, not the new first item.
         box->SetStation(1, false);
         box->RemoveItem(1, true, false);
       },
       0, 3},
      {"remove all", [&] { box->RemoveAllItems(true, false); }, 0, 0},
      {"remove from none", [&] { box->RemoveItem(1, true, false); }, 0, 0},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(box->GetStation(), s.station) << s.what;
    EXPECT_EQ(box->ItemCount(), s.count) << s.what;
  }
  box->AppendItem(new CComboItem(CString("One"), 0, &w), false, false);
  // With a single item these are the position below the first, the one just past the end and one
  // far past it. Readers answer null, false or empty text, and the setters must do nothing.
  for (unsigned long bad : {0ul, 2ul, 1000ul}) {
    EXPECT_EQ(box->GetItemByPosition(bad), nullptr);
    EXPECT_FALSE(box->IsItemEnabled(bad));
    EXPECT_FALSE(box->IsItemSelectable(bad));
    EXPECT_TRUE(box->GetItemText(bad).IsEmpty());
    EXPECT_EQ(box->GetItemData(bad), nullptr);
    box->SetItemText(bad, CString("x"), false);
    box->SetItemEnabled(bad, false, false);
    box->SetItemData(bad, nullptr);
  }
  // Indexes count from 0, so index 1 is already past the only item although position 1 is valid.
  EXPECT_EQ(box->GetItemByIndex(1), nullptr);
  EXPECT_EQ(box->ItemToPosition(nullptr), 0u);
  // Shows that none of the setters called with bad positions fell through to the real item.
  EXPECT_EQ(ComboBoxStr(box->GetItemText(1)), "One");
  EXPECT_EQ(box->GetItemData(1), &w);
  EXPECT_TRUE(w.stations.empty()); // plain setters report nothing
}

// Typed text is looked up among the selectable items only: an exact match first, then the first
// match that ignores case, else station 0.
TEST_F(ComboBoxTest, TypedTextChoosesTheMatchingSelectableItem) {
  ComboBoxHost w;
  CComboBox* box =
      MakeBox(w, kCombo_Editable,
              {{"beta", 0}, {"Off", kDisabledItem}, {"--", kDividerItem}, {"alpha", 0}, {"ALPHA", 0}, {"Gamma", 0}});
  ASSERT_NE(box->Edit(), nullptr);
  const struct Case {
    const char* typed;
    unsigned long station;
  } cases[] = {
      {"Off", 0},                 // only a disabled item has the text
      {"--", 0},                  // a divider never matches
      {"ALPHA", 5},               // the exact case wins over the earlier "alpha"
      {"alpha", 4}, {"aLpHa", 4}, // without an exact match, the first ignoring case
      {"gamma", 6}, {"off", 0},   {"delta", 0},
  };
  std::vector<Sent> expected;
  unsigned long station = 0;
  for (const Case& c : cases) {
    // SetString only puts the text in place; the Changed() call that follows stands for the user's
    // edit and drives the lookup.
    box->Edit()->SetString(CString(c.typed), false, false);
    box->Edit()->Changed();
    EXPECT_EQ(box->GetStation(), c.station) << c.typed;
    // A station message is expected only when the station really moves. "alpha" goes from 5 to 4
    // and reports {Changed, 4, 5, 5}; "aLpHa" finds 4 again and reports nothing.
    if (c.station != station)
      expected.push_back({kValue_Changed, c.station, station, station, false});
    station = c.station;
  }
  // The field reports each edit whether or not it matched an item, so there is one plain message
  // per case.
  EXPECT_EQ(w.plain, std::vector<long>(std::size(cases), kValue_Changed));
  EXPECT_EQ(w.stations, expected);
}

TEST_F(ComboBoxTest, SetStationShowsTheItemTextInTheField) {
  ComboBoxHost w;
  CComboBox* box = MakeBox(w, kCombo_Editable, {{"one", 0}, {"two", 0}});
  box->SetStation(2, false);
  EXPECT_EQ(ComboBoxStr(box->GetString()), "two");
  // Renaming the item at the station must refresh the field as well, otherwise the shown text
  // would no longer match the chosen item.
  box->SetItemText(2, CString("deux"), false);
  EXPECT_EQ(ComboBoxStr(box->GetString()), "deux");
  EXPECT_EQ(ComboBoxStr(box->PosToString(1)), "one");
  // A position past the end is answered with the last item's text, much as SetStation(99) settles
  // on the last item. GetItemText answers such a position with empty text instead.
  EXPECT_EQ(ComboBoxStr(box->PosToString(9)), "deux");
  // Entering sends kind 4 and keeps the station of the matching text.
  box->Edit()->Entered();
  EXPECT_EQ(w.plain, std::vector<long>{kValue_Entered});
  EXPECT_TRUE(w.stations.empty());
  // A box that is not editable has no text.
  CComboBox* fixed = MakeBox(w, 0, {{"one", 0}});
  fixed->SetStation(1, false);
  EXPECT_EQ(fixed->Edit(), nullptr);
  EXPECT_TRUE(fixed->GetString().IsEmpty());
  // Starting from 5 proves that GetSelection writes both values even when there is no field to
  // ask.
  long start = 5, end = 5;
  fixed->GetSelection(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 0);
}

// Sends a raw key event to the window instead of calling the box, so the arrow has to travel
// through the focused text field before it steps the station.
TEST_F(ComboBoxTest, VerticalArrowsTypedInTheFieldStepTheStation) {
  ComboBoxHost w;
  CComboBox* box = MakeBox(w, kCombo_Editable, {{"one", 0}, {"two", kDisabledItem}, {"three", 0}});
  box->SetStation(1, false);
  w.Open();
  // The field must have the focus first, because the event is addressed to the window and not to a
  // particular view.
  ASSERT_TRUE(box->Edit()->BecomeBullseye(false));
  ASSERT_TRUE(box->Edit()->IsEditable());
  EXPECT_EQ(w.plain, std::vector<long>{kValue_Default}); // editing began
  auto key = std::make_shared<plat::Event>(plat::kEventClassKeyboard, plat::kEventRawKeyDown, 0);
  key->SetParameter(plat::kEventParamKeyCode, 125u); // down arrow
  EXPECT_EQ(plat::SendEventToEventTarget(key.get(), plat::GetWindowEventTarget(w.GetOSWindow())),
            plat::noErr);
  // Item 2 is disabled, so one press of Down goes from 1 straight to 3, and the message names 1 as
  // the old station.
  EXPECT_EQ(box->GetStation(), 3u);
  EXPECT_EQ(ComboBoxStr(box->GetString()), "three");
  EXPECT_EQ(w.stations, (std::vector<Sent>{{kValue_Changed, 3, 1, 1, false}}));
}

// The button is 19 wide up to a height of 21 and 22 wide from 22 on; the heights 21 and 22 pin
// both sides of that step. A box 140 wide and 20 high is therefore split into 121 for the item and
// 19 for the button.
TEST_F(ComboBoxTest, TheButtonWidensForTallBoxes) {
  ComboBoxHost w;
  for (const auto& [height, width] : {std::pair{20, 19}, {21, 19}, {22, 22}, {30, 22}}) {
    CComboBox* box = MakeBox(w, 0, {}, height);
    const CRectL b = box->Bounds(), button = box->GetPopupRect();
    EXPECT_EQ(button, CRectL(b.right - width, b.top, b.right, b.bottom)) << height;
    EXPECT_EQ(box->GetItemFrame(), CRectL(b.left, b.top, b.right - width, b.bottom)) << height;
    const CRectL i = ThemeFrameSize(kThemeFrame_EditText);
    // The item's rectangle lies inside the edit-text frame, with one extra unit at the left and
    // top only.
    EXPECT_EQ(box->GetItemRect(), CRectL(b.left + i.left + 1, b.top + i.top + 1,
                                         b.right - width - i.right, b.bottom - i.bottom))
        << height;
  }
}

// Down from 1 passes the disabled 2 and the divider 3 and lands on 4. An arrow that finds nowhere
// to go still counts as handled but sends no message.
TEST_F(ComboBoxTest, ArrowsOnTheClosedBoxStepOverUnselectableItems) {
  ComboBoxHost w;
  CComboBox* box = MakeBox(w, 0, {{"a", 0}, {"b", kDisabledItem}, {"c", kDividerItem}, {"d", 0}});
  box->SetStation(1, false);
  w.Open();
  EXPECT_TRUE(box->HandleKeyboard(kUp)); // at the first already: nothing
  EXPECT_TRUE(box->HandleKeyboard(kDown));
  EXPECT_EQ(box->GetStation(), 4u);
  EXPECT_TRUE(box->HandleKeyboard(kDown)); // at the last already: nothing
  EXPECT_TRUE(box->HandleKeyboard(kUp));
  EXPECT_EQ(box->GetStation(), 1u);
  EXPECT_EQ(w.stations, (std::vector<Sent>{{kValue_Changed, 4, 1, 1, false},
                                           {kValue_Changed, 1, 4, 4, false}}));
  w.stations.clear();
  // Now no item can be selected. The arrows must neither search forever nor move, so the station
  // stays at 1 even though that item is itself disabled.
  box->SetItemEnabled(1, false, false);
  box->SetItemEnabled(4, false, false);
  EXPECT_TRUE(box->HandleKeyboard(kDown));
  EXPECT_TRUE(box->HandleKeyboard(kUp));
  EXPECT_EQ(box->GetStation(), 1u);
  EXPECT_TRUE(w.stations.empty());
  unsigned long p = 3;
  EXPECT_FALSE(box->ConfirmNudgePosition(p, true));
  CComboBox* empty = MakeBox(w, 0, {});
  p = 2;
  // Without items the call also writes the position back: p goes in as 2 and comes out as 0.
  EXPECT_FALSE(empty->ConfirmNudgePosition(p, false));
  EXPECT_EQ(p, 0u);
}

TEST_F(ComboBoxTest, ABoxWithoutItemsOpensNothing) {
  ComboBoxHost w;
  CComboBox* box = MakeBox(w, 0, {});
  w.Open();
  OpenList(*box);
  // The pop-down is not even created for an empty box, which is why Press has to allow for a null
  // one.
  EXPECT_EQ(box->Popdown(), nullptr);
  EXPECT_FALSE(box->IsPopupOpen());
  EXPECT_FALSE(CPopup::PopupsAreOpen());
}

// The row limit of 3 is below the 4 items, so the frame is three rows high while the sheet still
// holds all four cells.
TEST_F(ComboBoxTest, AQuickClickLeavesTheListOpenAndAClickOnAnItemPicksIt) {
  ComboBoxHost w;
  CComboBox* box = MakeBox(w, 0, {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}}, 20, 3);
  box->SetStation(2, false);
  w.Open();
  // The list is expected one unit below the box, aligned with its left edge; the point is made
  // global because GetGlobalFrame answers in global coordinates.
  CPointL bottomLeft(box->Bounds().left, box->Bounds().bottom + 1);
  box->LocalToGlobal(bottomLeft);
  OpenList(*box);
  CComboPopdown* popdown = box->Popdown();
  ASSERT_NE(popdown, nullptr);
  ASSERT_TRUE(popdown->IsOpen());
  EXPECT_TRUE(box->IsPopupOpen());
  CRectL frame;
  popdown->GetGlobalFrame(frame);
  EXPECT_EQ(frame.TopLeft(), bottomLeft);
  EXPECT_EQ(frame.Width(), box->Bounds().Width());
  EXPECT_EQ(frame.Height(), 3 * box->GetItemRect().Height()); // at most max items rows
  CComboSheet* sheet = popdown->Sheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->CellCount(), 4);
  EXPECT_EQ(sheet->OpeningStation(), 2u);
  // Keys while the list is open belong to the list, not to the closed box.
  EXPECT_FALSE(box->HandleKeyboard(kDown));
  EXPECT_EQ(box->GetStation(), 2u);

  // The next press on an item picks it and closes the list at its release.
  const CPointL item = CellPoint(*sheet, 3);
  // Press cannot be used here because the click goes to the sheet, not the box, so the same steps
  // are done by hand with a tracker that releases at its first step.
  CTracker::SetStepFunction([](CTracker& t) { t.MouseUp(); });
  CPointL local = item;
  // CellPoint answers in global coordinates, while ClickView takes a point local to the sheet.
  sheet->GlobalToLocal(local);
  sheet->Orient();
  sheet->ClipContent();
  sheet->ClickView(CMouseClick(local, CKeyboardMod(), CSystemTime::Now(), kID_PrimaryButton.ID(),
                               kMsg_MouseDown.ID()));
  CTracker::SetStepFunction(nullptr);
  EXPECT_EQ(box->GetStation(), 3u);
  // The release only marks the list as closing. It is still open until Drain runs, which is also
  // when the posted kValue_Changed arrives.
  EXPECT_TRUE(popdown->IsClosing());
  Drain();
  EXPECT_FALSE(popdown->IsOpen());
  EXPECT_FALSE(box->IsPopupOpen());
  // The pick sends its tracking message at once and posts the final change, both naming 2 as the
  // station the list opened with.
  EXPECT_EQ(w.stations, (std::vector<Sent>{{kValue_Tracking, 3, 2, 2, false},
                                           {kValue_Changed, 3, 2, 2, true}}));
}

// A press and release at global point g as the window system delivers them
// to window; the process's loop (Drain) dispatches them.
void ClickThroughTheProcess(CWindow& window, CPointL g) {
  // plat::Point takes the vertical coordinate first, so y and x trade places here.
  const plat::Point at{static_cast<int16_t>(g.y), static_cast<int16_t>(g.x)};
  plat::SimulateMouse(window.GetOSWindow(), plat::kSimMouseDown, at, 1, 0);
  plat::SimulateMouse(window.GetOSWindow(), plat::kSimMouseUp, at, 1, 0);
}

// Same gesture as the direct-click test, but press and release are both queued before Drain
// starts, so the process has to find the window and view itself.
TEST_F(ComboBoxTest, ClicksFromTheWindowSystemOpenTheListAndPickAnItem) {
  ComboBoxHost w;
  CComboBox* box = MakeBox(w, 0, {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}});
  box->SetStation(2, false);
  w.Open();
  CPointL middle(box->Bounds().Width() / 2, box->Bounds().Height() / 2);
  box->LocalToGlobal(middle);
  ClickThroughTheProcess(w, middle);
  Drain();
  CComboPopdown* popdown = box->Popdown();
  ASSERT_NE(popdown, nullptr);
  ASSERT_TRUE(popdown->IsOpen());
  EXPECT_TRUE(box->IsPopupOpen());
  ASSERT_NE(popdown->Sheet(), nullptr);
  EXPECT_TRUE(popdown->Sheet()->IsBullseye());
  // Opening the list by itself reports nothing.
  EXPECT_TRUE(w.stations.empty());

  // The second click is addressed to the list's own window, since the pop-down is a separate
  // window from the host.
  ClickThroughTheProcess(*popdown, CellPoint(*popdown->Sheet(), 3));
  Drain();
  EXPECT_EQ(box->GetStation(), 3u);
  EXPECT_FALSE(popdown->IsOpen());
  EXPECT_FALSE(box->IsPopupOpen());
  EXPECT_EQ(w.stations, (std::vector<Sent>{{kValue_Tracking, 3, 2, 2, false},
                                           {kValue_Changed, 3, 2, 2, true}}));
}

// A real drag: the press on the box, the pointer's moves onto an item and
// the release there all come from the window system; the process's loop
// hands them to the running tracker, so the release picks the item.
TEST_F(ComboBoxTest, ADragFromTheWindowSystemOntoAnItemPicksItAtTheRelease) {
  ComboBoxHost w;
  CComboBox* box = MakeBox(w, 0, {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}});
  box->SetStation(1, false);
  w.Open();
  CPointL middle(box->Bounds().Width() / 2, box->Bounds().Height() / 2);
  box->LocalToGlobal(middle);
  // Where the list shows its items: open it once and close it again.
  ClickThroughTheProcess(w, middle);
  Drain();
  ASSERT_NE(box->Popdown(), nullptr);
  ASSERT_NE(box->Popdown()->Sheet(), nullptr);
  // Both points are saved in global coordinates before the list closes, so the drag below does not
  // need the sheet to look them up.
  const CPointL second = CellPoint(*box->Popdown()->Sheet(), 2);
  const CPointL third = CellPoint(*box->Popdown()->Sheet(), 3);
  CPopup::CloseAllPopups(false);
  Drain();
  ASSERT_FALSE(box->IsPopupOpen());

  auto at = [](CPointL g) { return plat::Point{static_cast<int16_t>(g.y), static_cast<int16_t>(g.x)}; };
  // The whole drag is queued up front. The press starts tracking inside Drain, and the moves and
  // the release must then reach that tracker from the same queue.
  plat::SimulateMouse(w.GetOSWindow(), plat::kSimMouseDown, at(middle), 1, 0);
  plat::SimulateMouse(w.GetOSWindow(), plat::kSimMouseMove, at(second), 0, 0);
  plat::SimulateMouse(w.GetOSWindow(), plat::kSimMouseMove, at(third), 0, 0);
  plat::SimulateMouse(w.GetOSWindow(), plat::kSimMouseUp, at(third), 1, 0);
  Drain();
  EXPECT_EQ(box->GetStation(), 3u);
  EXPECT_FALSE(box->IsPopupOpen());
  // Closing does not drop the pop-down: Popdown() still answers it, and only IsOpen() changes.
  EXPECT_FALSE(box->Popdown()->IsOpen());
  // Each tracking message counts from the item before it, but the final change counts from the
  // start: 1 to 3, with no trace of the stop at 2.
  EXPECT_EQ(w.stations, (std::vector<Sent>{{kValue_Tracking, 2, 1, 1, false},
                                           {kValue_Tracking, 3, 2, 1, false},
                                           {kValue_Changed, 3, 1, 1, true}}));
}

// Reads pixels back from the list's port, comparing cells with each other instead of with fixed
// colours, so the test does not depend on the theme.
TEST_F(ComboBoxTest, TheListDrawsEachItemAndHighlightsTheStation) {
  ComboBoxHost w;
  CComboBox* box = MakeBox(w, 0, {{"a", 0}, {"b", 0}, {"c", 0}});
  box->SetStation(2, false);
  w.Open();
  OpenList(*box);
  CComboSheet* sheet = box->Popdown()->Sheet();
  ASSERT_NE(sheet, nullptr);
  // The list must be drawn before its pixels mean anything.
  box->Popdown()->UpdateAll();
  auto colour = [&](unsigned long position) {
    CRectL r = sheet->GetCellRect(sheet->IndexToCell(static_cast<long>(position) - 1));
    // Samples near the cell's top right corner to hit the background and not the item's text.
    CPointL corner(r.right - 3, r.top + 1);
    sheet->LocalToGlobal(corner);
    CRectL frame;
    box->Popdown()->GetGlobalFrame(frame);
    // The port's coordinates start at the list's own corner, so the frame's origin is taken off
    // the global point. The mask compares colour only and drops the top byte.
    return plat::GetPixelColor(box->Popdown()->GetPort()->GetOSPort(),
                               static_cast<int16_t>(corner.x - frame.left),
                               static_cast<int16_t>(corner.y - frame.top)) &
           0xFFFFFF;
  };
  const uint32_t plain = colour(1), lit = colour(2);
  EXPECT_NE(lit, plain);
  EXPECT_EQ(colour(3), plain);
  // The highlight follows the station at once.
  EXPECT_TRUE(sheet->HandleKeyboard(kDown));
  EXPECT_EQ(colour(2), plain);
  EXPECT_EQ(colour(3), lit);
}

// During a drag the station follows the pointer, but over an unselectable item or outside the list
// it goes back to the starting one.
TEST_F(ComboBoxTest, ReleasingOutsideAfterADragRestoresTheStationTheDragBeganWith) {
  ComboBoxHost w;
  CComboBox* box = MakeBox(w, 0, {{"a", 0}, {"b", 0}, {"c", kDisabledItem}, {"d", 0}});
  box->SetStation(1, false);
  w.Open();
  int steps = 0;
  std::vector<unsigned long> seen;
  Press(*box, OnButton(*box), CSystemTime(1), [&](CTracker& t, CComboSheet& sheet) {
    // The points are worked out inside the step because the sheet exists only once the press has
    // opened the list.
    const CPointL cells[] = {CellPoint(sheet, 2), CellPoint(sheet, 3), CellPoint(sheet, 4)};
    CPointL outside = CellPoint(sheet, 1);
    outside.x += 1000;
    if (steps < 3)
      t.HandleMouse(CMouseState(cells[steps], CKeyboardMod(), CSystemTime(2)));
    else if (steps == 3)
      t.HandleMouse(CMouseState(outside, CKeyboardMod(), CSystemTime(2)));
    else
      return false;
    // Recorded after HandleMouse, so each entry shows the effect of that move. The fifth call
    // returns before this line and releases the button, leaving four entries.
    seen.push_back(box->GetStation());
    ++steps;
    return true;
  });
  // Over 2; over the disabled 3 the start station comes back; over 4; outside: 1.
  EXPECT_EQ(seen, (std::vector<unsigned long>{2, 1, 4, 1}));
  EXPECT_EQ(box->GetStation(), 1u);
  EXPECT_FALSE(box->IsPopupOpen());
  Drain();
  EXPECT_FALSE(box->Popdown()->IsOpen());
  // Going back to the start is itself reported as tracking, with startValue 1 throughout. No
  // kValue_Changed follows, because the drag ends where it began.
  EXPECT_EQ(w.stations, (std::vector<Sent>{{kValue_Tracking, 2, 1, 1, false},
                                           {kValue_Tracking, 1, 2, 1, false},
                                           {kValue_Tracking, 4, 1, 1, false},
                                           {kValue_Tracking, 1, 4, 1, false}}));
}

TEST_F(ComboBoxTest, AnExceptionFromAListenerLeavesTheBoxClosedAndUnpressed) {
  ComboBoxHost w;
  CComboBox* box = MakeBox(w, 0, {{"a", 0}, {"b", 0}});
  box->SetStation(1, false);
  w.Open();
  w.throwWhileTracking = true;
  // Never asks for a release, so the listener's exception is what ends the tracking.
  auto intoList = [](CTracker& t, CComboSheet& sheet) {
    t.HandleMouse(CMouseState(CellPoint(sheet, 2), CKeyboardMod(), CSystemTime(2)));
    return true;
  };
  EXPECT_THROW(Press(*box, OnButton(*box), CSystemTime(1), intoList), std::runtime_error);
  // The exception skips the reset at the end of Press, so the step function is cleared here before
  // anything else can start a tracker.
  CTracker::SetStepFunction(nullptr);
  // Checked without a Drain: the box must already have closed its list while the exception passed
  // through.
  EXPECT_FALSE(box->IsPopupOpen());
  EXPECT_FALSE(CPopup::PopupsAreOpen());
}

// Only items 2 and 3 can be selected, so they act as the first and last for the arrows, Home and
// End.
TEST_F(ComboBoxTest, KeysInTheOpenListMoveReportAndClose) {
  ComboBoxHost w;
  CComboBox* box = MakeBox(w, 0, {{"a", kDisabledItem}, {"b", 0}, {"c", 0}, {"d", kDividerItem}});
  box->SetStation(2, false);
  w.Open();

  // Up on the first selectable item and Down on the last change nothing.
  OpenList(*box);
  CComboSheet* sheet = box->Popdown()->Sheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->HandleKeyboard(kUp));
  EXPECT_EQ(box->GetStation(), 2u);
  EXPECT_TRUE(sheet->HandleKeyboard(kDown));
  EXPECT_TRUE(sheet->HandleKeyboard(kDown));
  EXPECT_EQ(box->GetStation(), 3u);
  EXPECT_TRUE(sheet->HandleKeyboard(kHome));
  EXPECT_EQ(box->GetStation(), 2u);
  EXPECT_TRUE(sheet->HandleKeyboard(kEnd));
  EXPECT_EQ(box->GetStation(), 3u);
  EXPECT_TRUE(box->Popdown()->IsOpen());
  Drain();
  // Five keys give three messages, since Up at 2 and the second Down at 3 move nothing. The
  // starting station stays 2 in all of them while the list is open.
  EXPECT_EQ(w.stations, (std::vector<Sent>{{kValue_Tracking, 3, 2, 2, true},
                                           {kValue_Tracking, 2, 3, 2, true},
                                           {kValue_Tracking, 3, 2, 2, true}}));
  w.stations.clear();

  // Escape restores the opening station as a tracking change and closes.
  EXPECT_TRUE(sheet->HandleKeyboard(kEscape));
  EXPECT_EQ(box->GetStation(), 2u);
  Drain();
  EXPECT_FALSE(box->Popdown()->IsOpen());
  EXPECT_FALSE(box->IsPopupOpen());
  EXPECT_EQ(w.stations, (std::vector<Sent>{{kValue_Tracking, 2, 3, 2, true}}));
  w.stations.clear();

  // Return posts the change from the opening station and closes.
  OpenList(*box);
  // Fetched again because the list was closed and reopened. Its opening station is 2, the one
  // Escape restored, and that is what Return reports the change from.
  sheet = box->Popdown()->Sheet();
  EXPECT_EQ(sheet->OpeningStation(), 2u);
  EXPECT_TRUE(sheet->HandleKeyboard(kDown));
  EXPECT_TRUE(sheet->HandleKeyboard(kReturn));
  Drain();
  EXPECT_FALSE(box->Popdown()->IsOpen());
  EXPECT_EQ(box->GetStation(), 3u);
  EXPECT_EQ(w.stations,
            (std::vector<Sent>{{kValue_Tracking, 3, 2, 2, true}, {kValue_Changed, 3, 2, 2, true}}));

  // A box that goes while its list is open takes the list with it.
  OpenList(*box);
  ASSERT_TRUE(CPopup::PopupsAreOpen());
  // After this the box, and the sheet pointer taken from its list, must not be used again.
  delete box;
  EXPECT_FALSE(CPopup::PopupsAreOpen());
}

// Builds the box from named settings as a layout would: the builder is found by class name, first
// measures into the view and then creates the control.
TEST_F(ComboBoxTest, TheLayoutBuilderMeasuresAndReadsTheOptions) {
  ComboBoxHost w;
  auto* builder = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CComboBox"));
  ASSERT_NE(builder, nullptr);
  CExpressView view;
  view.SetLong("view_id", 0x4342);
  view.SetLong("combo_options", kCombo_CustomItems);
  view.SetLong("combo_editable", 1);
  view.SetLong("max_items", 0);
  view.SetLong("pad_width", 5);
  builder->Measure(w, view);
  const CRectL i = ThemeFrameSize(kThemeFrame_EditText);
  // The measured width is the frame's left and right edges, the pad of 5 given above and a fixed
  // 55.
  EXPECT_EQ(view.MeasuredWidth(), i.left + i.right + 5 + 55);
  CFontMetrics metrics;
  w.GetPort()->FontMetrics(w.ControlFont(), metrics);
  EXPECT_EQ(view.MeasuredHeight(), CComboBox::DefaultHeight(metrics, false));
  auto* box = dynamic_cast<CComboBox*>(builder->Build(w, view));
  ASSERT_NE(box, nullptr);
  // combo_editable adds its flag to those in combo_options, and kCombo_PassTab appears although
  // the view does not set it.
  EXPECT_EQ(box->ComboFlags(), kCombo_Editable | kCombo_CustomItems | kCombo_PassTab);
  // A max_items of 0 gives a limit of 32 rows, not an empty list.
  EXPECT_EQ(box->MaxItems(), 32);
  EXPECT_NE(box->Edit(), nullptr);
  EXPECT_TRUE(box->IsTargetView());
  EXPECT_TRUE(box->NoFocusOnClick());
}

} // namespace
} // namespace Tarvo
