//===- framework/tests/RadioPopupTests.cpp - Pop-up menu buttons ----------===//
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "framework/controls/CRadioPopup.h"
#include "framework/controls/CSwitchPopup.h"
#include "framework/views/CBuilders.h"
#include "framework/layout/CExpressView.h"
#include "framework/views/CSwitchPane.h"
#include "platform/menu/PlatMenu.h"
#include "platform/menu/PlatMenuTesting.h"

namespace Tarvo {
namespace {

// The defaulted comparison lets a test check a whole list of messages at once, including their
// number and order.
struct RadioPopupSent {
  long kind;
  unsigned long value, oldValue, startValue;
  friend bool operator==(const RadioPopupSent&, const RadioPopupSent&) = default;
};

// Parent window for the pop-ups, which also stands at the end of their message path and keeps what
// arrives.
class RadioPopupHost : public testing::DialogHost {
public:
  RadioPopupHost() : DialogHost(CRectL(100, 100, 400, 300)) {}
  std::vector<RadioPopupSent> sent;
  // Other value types are accepted but not recorded, so an entry in sent is a message carrying
  // positions. The fields are copied because the message is just borrowed for the call.
  bool HandleValue(const CValueMessage& msg) override {
    if (auto* m = dynamic_cast<const CValMsg<unsigned long>*>(&msg))
      sent.push_back({m->Kind(), m->value, m->oldValue, m->startValue});
    return true;
  }
};

// The pop-up is created with new and handed to its parent, which destroys it with the other views.
// Callers must not delete the result or use it after the host is gone.
CRadioPopup* Popup(CView& parent, CObjID id, std::initializer_list<const char*> items) {
  auto* p = new CRadioPopup(parent, CRectL(10, 10, 150, 32), kView_NoOptions, kBind_Fixed, id,
                            kRadio_NoOptions, parent.ControlFont(), 0);
  for (const char* text : items)
    p->AppendItem(CString(text), true, false);
  return p;
}

// Builds the string from pointer and length, so the bytes need no terminating zero. A position
// without an item gives an empty string.
std::string RadioPopupText(const CRadioPopup& p, unsigned long position) {
  const CString t = p.GetItemText(position);
  return std::string(reinterpret_cast<const char*>(t.UTF8Bytes()), t.Bytes());
}

using RadioPopupTest = testing::WindowTest;

TEST_F(RadioPopupTest, TheStationMovesWithItsItem) {
  RadioPopupHost w;
  CRadioPopup* p = Popup(w, CObjID(7101), {"A", "B", "C"});
  EXPECT_EQ(p->MaxItems(), 32);
  EXPECT_EQ(plat::CountMenuItems(p->OSMenu()), 3);
  p->SetStation(2, false);
  // The steps build on each other, so their order matters. From A B C with B chosen, inserting Z
  // makes B number 3. Removing B leaves Z A C D with station 2, which is now A. Position 99 then
  // removes D, and station 99 is cut to the count, 3. After the first item is chosen and removed,
  // no item is chosen (0) and A C remain.
  struct Step {
    const char* what;
    std::function<void()> act;
    unsigned long station;
    unsigned long count;
  } steps[] = {
      {"insert before the chosen", [&] { p->InsertItem(CString("Z"), 1, true, false); }, 3, 4},
      {"insert after the chosen", [&] { p->AppendItem(CString("D"), true, false); }, 3, 5},
      {"remove the chosen", [&] { p->RemoveItem(3, true, false); }, 2, 4},
      {"remove past the count removes the last", [&] { p->RemoveItem(99, true, false); }, 2, 3},
      {"station past the count", [&] { p->SetStation(99, false); }, 3, 3},
      {"choose the first", [&] { p->SetStation(1, false); }, 1, 3},
      {"remove the first while chosen", [&] { p->RemoveItem(1, true, false); }, 0, 2},
      {"a null item", [&] { p->InsertNewItem(nullptr, 1, true, false); }, 0, 2},
      {"choose then clear",
       [&] {
         p->SetStation(2, false);
         p->SetStation(0, false);
       },
       0, 2},
  };
  for (const Step& s : steps) {
    s.act();
    // Station and count are compared with the OS menu and the OS control after each step, because
    // the same state is held in several places that must move together.
    EXPECT_EQ(p->GetStation(), s.station) << s.what;
    EXPECT_EQ(p->ItemCount(), s.count) << s.what;
    EXPECT_EQ(plat::CountMenuItems(p->OSMenu()), s.count) << s.what;
    EXPECT_EQ(plat::GetControlValue(p->Control()), static_cast<int32_t>(s.station)) << s.what;
  }
  // The two survivors show that the right items were removed, which the counts alone can't tell.
  EXPECT_EQ(RadioPopupText(*p, 1), "A");
  EXPECT_EQ(RadioPopupText(*p, 2), "C");
  EXPECT_TRUE(w.sent.empty()) << "setters send nothing";
}

TEST_F(RadioPopupTest, PositionsOutsideTheListAreIgnored) {
  RadioPopupHost w;
  CRadioPopup* p = Popup(w, CObjID(7102), {"A", "B"});
  int data = 0;
  // Positions start at 1, so with two items 0 and 3 are the nearest wrong values on either side.
  for (unsigned long bad : {0ul, 3ul}) {
    EXPECT_EQ(p->GetItemByPosition(bad), nullptr);
    EXPECT_EQ(RadioPopupText(*p, bad), "");
    EXPECT_FALSE(p->IsItemEnabled(bad));
    EXPECT_FALSE(p->IsItemSelectable(bad));
    EXPECT_EQ(p->GetItemData(bad), nullptr);
    p->SetItemText(bad, CString("X"), false);
    p->SetItemEnabled(bad, false, false);
    p->SetItemData(bad, &data);
  }
  // Indexes start at 0, unlike positions: index 1 is position 2, and index 2 is already past the
  // end of two items.
  EXPECT_EQ(p->GetItemByIndex(2), nullptr);
  EXPECT_EQ(RadioPopupText(*p, 1), "A");
  EXPECT_EQ(RadioPopupText(*p, 2), "B");
  // The OS menu holds its own copy of the text, so it is checked besides the item.
  EXPECT_EQ(plat::GetMenuItemText(p->OSMenu(), 2), "B");

  // A divider stays disabled in the OS menu whatever its item says.
  p->AppendDivider(true, false);
  EXPECT_TRUE(p->IsItemDivider(3));
  EXPECT_FALSE(p->IsItemSelectable(3));
  // Enabling the divider goes through the same setter as an ordinary item, yet the OS menu entry
  // must stay disabled. Item 2 below shows that the setter does reach the menu.
  p->SetItemEnabled(3, true, false);
  EXPECT_FALSE(plat::IsMenuItemEnabled(p->OSMenu(), 3));
  p->SetItemEnabled(2, false, false);
  EXPECT_FALSE(plat::IsMenuItemEnabled(p->OSMenu(), 2));
  EXPECT_EQ(p->ItemToPosition(p->GetItemByIndex(1)), 2u);
  // A null item gives 0, which is also where indexes start, so the result alone doesn't prove that
  // an item was found.
  EXPECT_EQ(p->ItemToIndex(nullptr), 0u);
}

TEST_F(RadioPopupTest, AChoiceByTheUserReportsOnceWithNewAndOldPositions) {
  if (!plat::HaveWindows())
    GTEST_SKIP() << "menus show only with widgets";
  RadioPopupHost w;
  CRadioPopup* p = Popup(w, CObjID(7103), {"A", "B", "C"});
  p->SetStation(1, false);
  w.Open();
  const CMouseClick click(CPointL(20, 15), CKeyboardMod(), CSystemTime(1), kID_PrimaryButton.ID(),
                          kMsg_MouseDown.ID());
  // The choice has to be set before the click, since ClickControl shows the menu and comes back
  // when the choice is made.
  plat::ChooseInNextMenuForTesting(3);
  p->ClickControl(click);
  EXPECT_EQ(p->GetStation(), 3u);
  // One message of kind changed: new position 3, with 1 as both the old and the start position.
  EXPECT_EQ(w.sent, (std::vector<RadioPopupSent>{{kValue_Changed, 3, 1, 1}}));
  EXPECT_FALSE(p->IsTracking());

  // The chosen item again, or no choice: nothing is sent.
  plat::ChooseInNextMenuForTesting(3);
  p->ClickControl(click);
  // Zero stands for a menu closed without a choice; the station stays at 3.
  plat::ChooseInNextMenuForTesting(0);
  p->ClickControl(click);
  EXPECT_EQ(w.sent.size(), 1u);

  // Without an identifier the station changes silently.
  CRadioPopup* anonymous = Popup(w, CObjID(), {"A", "B"});
  plat::ChooseInNextMenuForTesting(2);
  anonymous->ClickControl(click);
  EXPECT_EQ(anonymous->GetStation(), 2u);
  EXPECT_EQ(w.sent.size(), 1u);
}

TEST_F(RadioPopupTest, TheMenuHandlerGoesAlsoWhenTrackingThrows) {
  if (!plat::HaveWindows())
    GTEST_SKIP() << "menus show only with widgets";
  // Fails inside the hook that ClickControl calls after a choice, which is the point where cleanup
  // is easiest to miss.
  class Throwing : public CRadioPopup {
  public:
    using CRadioPopup::CRadioPopup;
    bool trackingSeen = false;
    void StationChanged(unsigned long, unsigned long, unsigned long, bool, bool) override {
      // Taken before the throw, so the test can show that tracking was really on when the hook
      // ran. Otherwise the check after the click would prove nothing.
      trackingSeen = IsTracking();
      throw std::runtime_error("supervisor failed");
    }
  };
  RadioPopupHost w;
  auto* p = new Throwing(w, CRectL(10, 10, 150, 32), kView_NoOptions, kBind_Fixed, CObjID(7104),
                         kRadio_NoOptions, w.ControlFont(), 0);
  p->AppendItem(CString("A"), true, false);
  p->AppendItem(CString("B"), true, false);
  w.Open();
  plat::ChooseInNextMenuForTesting(2);
  EXPECT_THROW(p->ClickControl(CMouseClick(CPointL(20, 15), CKeyboardMod(), CSystemTime(1),
                                           kID_PrimaryButton.ID(), kMsg_MouseDown.ID())),
               std::runtime_error);
  EXPECT_TRUE(p->trackingSeen);
  // The tracking state must be undone while the exception passes through ClickControl; a flag left
  // set would make the pop-up look busy from then on.
  EXPECT_FALSE(p->IsTracking());
}

// The low three bits stay, bit 3 is dropped, and the bits above it move down one place. For 0x13
// the low part gives 0x3 and 0x10 becomes 0x08, together 0x0B. 0x100 has no place in the result
// and gives 0.
TEST_F(RadioPopupTest, ItemStylesKeepTheLowBitsAndShiftTheRestDownOnePlace) {
  RadioPopupHost w;
  CRadioPopup* p = Popup(w, CObjID(7107), {"A"});
  struct Case {
    unsigned long style;
    uint8_t shown;
  } cases[] = {{0x1, 0x1},   {0x7, 0x7},   {0x8, 0x0},  {0x10, 0x08},
               {0x20, 0x10}, {0x100, 0x0}, {0x13, 0x0B}};
  for (const Case& c : cases) {
    p->SetItemStyle(1, c.style);
    EXPECT_EQ(plat::GetItemStyle(p->OSMenu(), 1), c.shown) << c.style;
  }
  // A position past the list must neither fail nor add an entry to the OS menu.
  p->SetItemStyle(2, 0x1); // no such item
  EXPECT_EQ(plat::CountMenuItems(p->OSMenu()), 1);
}

TEST_F(RadioPopupTest, PopupsWithOneViewIDShareTheirMenuUntilTheLastGoes) {
  // Two separate hosts, so that each can be destroyed on its own while the other keeps using the
  // shared menu.
  auto first = std::make_unique<RadioPopupHost>();
  auto second = std::make_unique<RadioPopupHost>();
  CRadioPopup* a = Popup(*first, CObjID(7105), {});
  CRadioPopup* b = Popup(*second, CObjID(7105), {});
  CRadioPopup* other = Popup(*second, CObjID(7106), {});
  EXPECT_EQ(a->OSMenu(), b->OSMenu());
  EXPECT_NE(other->OSMenu(), a->OSMenu());
  // Read while the first pop-up still exists; after first.reset() the pointer a is dead and the ID
  // is the remaining way to look the menu up.
  const plat::MenuID id = a->OSMenuID();
  EXPECT_EQ(plat::GetMenuHandle(id), a->OSMenu());
  first.reset();
  EXPECT_EQ(plat::GetMenuHandle(id), b->OSMenu()) << "the other window's menu stays";
  b->AppendItem(CString("Still here"), true, false);
  // Appending after the first host is gone shows that the menu is still usable, not just still
  // registered.
  EXPECT_EQ(plat::CountMenuItems(b->OSMenu()), 1);
  second.reset();
  EXPECT_EQ(plat::GetMenuHandle(id), nullptr);
}

TEST_F(RadioPopupTest, TheMenuNameSpellsTheViewIDInLetters) {
  // Each hex digit becomes the letter that many places after A, the highest digit first and
  // leading zeros kept: 0 gives A, 3 gives D, A (10) gives K and F (15) gives P.
  const CString name = CRadioPopup::MenuName(CObjID(0x0123ABCF));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.UTF8Bytes()), name.Bytes()),
            "tarvoradiopopup_ABCDKLMP");
}

} // namespace
} // namespace Tarvo

namespace Tarvo {
namespace {

// A host with a switch pane of three cases, where case 7211 is the one shown at the start. The
// host is a member and so exists before the constructor body adds views to it; pane is a plain
// pointer into the host's view tree.
struct SwitchScene {
  SwitchScene() {
    pane = new CSwitchPane(w, CRectL(10, 50, 200, 150), kView_NoOptions, kBind_Fixed, CObjID(7201),
                           CObjID(7211));
    // The cases get their indexes from the order of creation, starting at 1, so General is 1,
    // Files is 2 and Network is 3.
    for (auto [id, title] : {std::pair{7211, "General"}, {7212, "Files"}, {7213, "Network"}})
      new CCasePane(*pane, CRectL(0, 0, 190, 100), kView_NoOptions, kBind_Fixed, CObjID(id),
                    CString(title));
  }
  RadioPopupHost w;
  CSwitchPane* pane;
};

TEST_F(RadioPopupTest, ASwitchPopupListsTheCasesAndShowsTheOneChosen) {
  SwitchScene s;
  auto* popup = new CSwitchPopup(s.w, CRectL(10, 10, 150, 32), kView_NoOptions, kBind_Fixed,
                                 CObjID(7202), CObjID(7201));
  // The item list is read after this call, and by then the pane and its cases already exist,
  // because the scene was built first.
  popup->InitializeView();
  ASSERT_EQ(popup->ItemCount(), 3u);
  EXPECT_EQ(RadioPopupText(*popup, 2), "Files");
  EXPECT_EQ(popup->GetStation(), 1u);

  // A choice shows the case and reports once with the new and old index.
  popup->StationChanged(1, 1, 3, false, false);
  // StationChanged is called directly, so the link between station and case is checked without
  // showing a menu and needs no widgets.
  EXPECT_EQ(s.pane->GetCaseIndex(), 3u);
  EXPECT_EQ(s.w.sent, (std::vector<RadioPopupSent>{{kValue_Changed, 3, 1, 1}}));
  popup->StationChanged(3, 3, 2, true, false);
  EXPECT_EQ(s.pane->GetCaseIndex(), 3u) << "live changes leave the case";
  EXPECT_EQ(s.w.sent.size(), 1u);

  // Setters move case and station silently; an unknown case leaves none.
  popup->SetCaseID(CObjID(7212));
  EXPECT_EQ(popup->GetStation(), 2u);
  EXPECT_EQ(popup->GetCaseIndex(), 2u);
  // An ID without a case sets the station to 0 rather than leaving the former choice, 2, standing.
  popup->SetCaseID(CObjID(9999));
  EXPECT_EQ(popup->GetStation(), 0u);
  popup->SetCaseIndex(3);
  EXPECT_EQ(popup->GetStation(), 3u);
  EXPECT_EQ(s.w.sent.size(), 1u);
}

TEST_F(RadioPopupTest, ASwitchPopupWithoutItsPaneHasNoItems) {
  SwitchScene s;
  // Three ways to have no pane: an empty ID, an ID that no view here has, and the ID of a view of
  // the wrong type. The last one shows that finding a view isn't enough.
  for (CObjID missing : {CObjID(), CObjID(7299), CObjID(7211) /* a case, not a switch pane */}) {
    auto* popup = new CSwitchPopup(s.w, CRectL(10, 10, 150, 32), kView_NoOptions, kBind_Fixed,
                                   CObjID(7203), missing);
    popup->InitializeView();
    EXPECT_EQ(popup->ItemCount(), 0u);
    EXPECT_EQ(popup->GetStation(), 0u);
    // Without a pane the setter has no case to show, so the station stays 0 and the scene's real
    // pane stays at its first case.
    popup->SetCaseIndex(2);
    EXPECT_EQ(popup->GetStation(), 0u);
    EXPECT_EQ(s.pane->GetCaseIndex(), 1u);
  }
}

} // namespace
} // namespace Tarvo
