// The workflow task frame: inside it the refine task drop-down offers
// Review Mode, Batch Rename and File Info with their shortcuts, built anew
// at every click; outside it has no menu and a click opens nothing. The
// task menus are found by id while a frame exists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/dialogs/RefineTaskDropDown.h"
#include "framework/layout/CExpressView.h"
#include "framework/menus/CMenu.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CKeyboard.h"
#include "framework/runtime/CMouseState.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/tests/WindowTestSupport.h"
#include "platform/menu/PlatMenu.h"
#include "platform/menu/PlatMenuTesting.h"

namespace KelvraUI {
namespace {

using Tarvo::CPointL;
using Tarvo::CRectL;

// Places one refine drop-down inside a workflow frame and one directly in the window, then looks
// up task menu items by id while frames come and go. The drop-down test follows the order the
// control needs: construct, InitializeView, open the window, click. The lookup test deletes its
// frames by hand, because the menus live exactly as long as some frame does.
Tarvo::CExpressView SizedLayout(int32_t width, int32_t height) {
  Tarvo::CExpressView view;
  view.MeasuredWidth() = width;
  view.MeasuredHeight() = height;
  return view;
}

// The point lies 2 units in from the top left corner of the view's own bounds, so bounds starting
// at (0, 0) give (2, 2). The view must be larger than that in both directions for the click to
// land in it.
Tarvo::CMouseClick ClickIn(const Tarvo::CView& view) {
  const CRectL r = view.Bounds();
  return Tarvo::CMouseClick(CPointL(r.left + 2, r.top + 2), Tarvo::CKeyboardMod(), Tarvo::CSystemTime(1),
                            Tarvo::kID_PrimaryButton.ID(), Tarvo::kMsg_MouseDown.ID());
}

using RefineDropDown = Tarvo::testing::WindowTest;

TEST_F(RefineDropDown, InsideTheWorkflowFrameItOffersThreeTasksAndOutsideItNothing) {
  Tarvo::testing::DialogHost window(CRectL(100, 100, 500, 400));
  Tarvo::CExpressView frameLayout = SizedLayout(200, 40);
  auto* frame = new WorkflowTaskFrame(window, frameLayout);
  frame->ID(Tarvo::CObjID("Kelvra/BrowserWindow/WorkflowTask/Frame"));
  Tarvo::CExpressView buttonLayout = SizedLayout(30, 20);
  auto* inside = new RefineTaskDropDown(*frame, buttonLayout);
  auto* outside = new RefineTaskDropDown(window, buttonLayout);
  EXPECT_EQ(inside->GetWorkflowTaskFrame(), nullptr) << "none until its view is initialised";
  EXPECT_EQ(inside->Menu(), nullptr);
  // The search for the frame happens here, not in the constructor. Both drop-downs get the same
  // call, so only their parent, the frame or the bare window, can explain the different results
  // below.
  inside->InitializeView();
  outside->InitializeView();
  window.Open();
  EXPECT_EQ(inside->GetWorkflowTaskFrame(), frame);
  ASSERT_NE(inside->Menu(), nullptr);
  EXPECT_EQ(outside->GetWorkflowTaskFrame(), nullptr);
  EXPECT_EQ(outside->Menu(), nullptr);

  // One click could not tell a rebuilt menu from one that is added to: adding would give 6 items
  // by the second round.
  for (int click = 0; click < 2; ++click) {
    // The choice holds for the next menu only, so it is set again before each click.
    plat::ChooseInNextMenuForTesting(0);
    inside->Click(ClickIn(*inside));
    Tarvo::CMenu* menu = inside->Menu();
    ASSERT_EQ(menu->ItemCount(), 3ul) << "built anew, not added to";
    std::vector<std::string> ids;
    for (const char* id : {"ReviewModeWF", "BatchRenameWF", "FileInfoWF"}) {
      const auto* item = dynamic_cast<const Tarvo::CTextItem*>(menu->LocateItem(Tarvo::CItemID(id)));
      ASSERT_NE(item, nullptr) << id;
      // The list collects the items' visible texts, not their ids. They follow the order of the
      // ids asked for, so the comparison below says nothing about the order in the menu.
      ids.push_back(item->GetText().UTF8String());
      EXPECT_NE(item->GetCommand().Key(), 0ul) << id << " has its shortcut";
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"Review Mode", "Batch Rename...", "File Info..."}));
  }
  outside->Click(ClickIn(*outside)); // nothing to open
  EXPECT_EQ(outside->Menu(), nullptr);
}

TEST_F(RefineDropDown, TheTaskMenusAreFoundByIdWhileAFrameIsThere) {
  EXPECT_EQ(FindTaskMenuItem(Tarvo::CString("iddmenu/RefineTask")), nullptr) << "no frame, no menus";
  Tarvo::testing::DialogHost window(CRectL(100, 100, 500, 400));
  Tarvo::CExpressView frameLayout = SizedLayout(200, 40);
  // Two frames are needed to show that the menus belong to neither alone: they must survive the
  // first delete and go with the second.
  auto* first = new WorkflowTaskFrame(window, frameLayout);
  auto* second = new WorkflowTaskFrame(window, frameLayout);
  struct Case {
    const char* id;
    const char* found; // the item's text or the menu's id; null: nothing
  } cases[] = {
      {"BatchRenameWF", "Batch Rename..."}, {"FileInfoWF", "File Info..."},
      {"iddmenu/RefineTask", "iddmenu/RefineTask"}, {"iddmenu/OutputTask", "iddmenu/OutputTask"},
      {"BatchRename", nullptr}, // the menu bar's, not a task's
      {"no/such/task/item", nullptr}, {"", nullptr},
  };
  for (const Case& c : cases) {
    Tarvo::CMenuItem* item = FindTaskMenuItem(Tarvo::CString(c.id));
    if (c.found == nullptr) {
      EXPECT_EQ(item, nullptr) << c.id;
      continue;
    }
    ASSERT_NE(item, nullptr) << c.id;
    // A menu is found through the same CMenuItem pointer as an item, so the cast decides what is
    // compared: "iddmenu/OutputTask" is checked by its id's name, "FileInfoWF" by its text.
    if (auto* menu = dynamic_cast<Tarvo::CMenu*>(item))
      EXPECT_EQ(menu->ID().GetNameString().UTF8String(), c.found);
    else
      EXPECT_EQ(dynamic_cast<Tarvo::CTextItem*>(item)->GetText().UTF8String(), c.found);
  }
  // Two frames were made and several lookups run by now, and the count is still that of a single
  // build.
  EXPECT_EQ(RefineTaskMenu::Get()->ItemCount(), 3ul) << "rebuilt, not added to";
  EXPECT_FALSE(Tarvo::CObjID::NameToIDValue("no/such/task/item")) << "a looked-up name is not kept";
  delete first;
  EXPECT_NE(FindTaskMenuItem(Tarvo::CString("FileInfoWF")), nullptr) << "the other frame keeps them";
  delete second;
  EXPECT_EQ(RefineTaskMenu::Get(), nullptr);
  EXPECT_EQ(FindTaskMenuItem(Tarvo::CString("FileInfoWF")), nullptr);
}

} // namespace
} // namespace KelvraUI
