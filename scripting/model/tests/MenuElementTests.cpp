// The script class "MenuElement" over the browser's menu bar: script
// elements made, found, removed and run, and views of built-in items.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "application/browser/BrowserDocuments.h"
#include "application/browser/MenuElements.h"
#include "application/browser/PBrowserMenuBar.h"
#include "application/browser/tests/BrowserTestSupport.h"
#include "application/dialogs/RefineTaskDropDown.h"
#include "framework/menus/CMenuItem.h"
#include "platform/loop/PlatEvent.h"
#include "scripting/model/MenuElement.h"
#include "scripting/model/tests/ModelTestSupport.h"

namespace KelvraScripting {

namespace {

/// A check item that counts its choices.
class CountingCheckItem : public Tarvo::CCheckItem {
public:
  // The caller gives the group and the id; the text and the flags are the same for each counted
  // item.
  CountingCheckItem(Tarvo::CGroupItem* group, const char* id)
      : CCheckItem(group, Tarvo::CString("Counted"), Tarvo::CItemID(id), Tarvo::CItemFlags(0x14)) {}
  // Counts before handing on to the base, so a choice is counted whatever the base then answers.
  bool HandleSelect(const Tarvo::CMenuSelection& selection) override {
    ++choices;
    return CCheckItem::HandleSelect(selection);
  }
  int choices = 0;
};

} // namespace

// Puts a script engine and the MenuElement factory on top of a running browser, so a test can act
// through script and check the result on the C++ menu bar, or the other way round.
class MenuElements : public KelvraUI::testing::BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // A skip in the base's SetUp returns from that function alone, so it has to be asked for here.
    // The engine then stays null, which is why TearDown asks the same question.
    if (IsSkipped()) {
      return;
    }
    fEngine = std::make_unique<testing::ScriptEngine>();
    NbCore::LiveObject* factory = new MenuElementFactory();
    NbCore::LiveObject::addFactory(factory, 0x10000);
    factory->release();
    // The program's menu bar is the browser's.
    process->Services().SetBrowser(&KelvraUI::GetBrowserServices());
    process->Services().SetWorkspaces(&KelvraUI::GetBrowserWorkspaces());
    // The cast gives null for a bar of another class as well as for none. The fatal check after it
    // keeps the test body from running with a null fBar.
    fBar = dynamic_cast<KelvraUI::PBrowserMenuBar*>(process->GetMainMenuBar());
    ASSERT_NE(fBar, nullptr);
  }
  // Undoes SetUp from the top down: script elements leave the bar while engine and bar still
  // exist, then waiting events run, then the factory and the engine go, and the browser comes
  // last.
  void TearDown() override {
    if (!IsSkipped()) {
      // `made` is a script global in which a test lists the ids of the elements it made. An id
      // that is already gone may stay in it, since remove answers undefined for an unknown one.
      fEngine->Eval("for (var k in made) MenuElement.remove(made[k]);");
      RunLeftEvents();
      NbCore::LiveObject::removeFactory(NbCore::String("MenuElement"));
      fEngine.reset(); // the process deletes its menu bar
    }
    BrowserTest::TearDown();
  }
  // Script globals last from one call to the next within a test, so a later Eval can use the
  // variables of an earlier one.
  std::string Eval(const std::string& text) { return fEngine->Eval(text); }
  // Takes the menu's id, not its title. Separators appear in the result as "-".
  std::vector<std::string> Texts(const char* menu) {
    return KelvraUI::testing::MenuItemTexts(fBar->LocateMenu(Tarvo::CMenuID(menu)));
  }

  std::unique_ptr<testing::ScriptEngine> fEngine;
  // Borrowed from the process, so it must not be deleted here or used after the base's TearDown.
  KelvraUI::PBrowserMenuBar* fBar = nullptr;
};

// The constructor and create draw on the same counter, so A gets 0 and B gets 1. The ids are not
// known beforehand, so the script reads them back into `made`.
TEST_F(MenuElements, ElementsWithoutAnIdCountFromZeroForTheWholeProgram) {
  // The only test that leaves ids to the counter: its numbers are exact.
  EXPECT_EQ(Eval("var made = [];"
                 "var a = new MenuElement('command', 'A', 'at the end of Tools'); made.push(a.id);"
                 "var b = MenuElement.create('command', 'B', 'at the end of Tools'); made.push(b.id);"
                 "a.id + ' ' + b.id"),
            "JavaScriptCommand0 JavaScriptCommand1");
}

TEST_F(MenuElements, TheConformanceTableHolds) {
  testing::ExpectConformance(fEngine->Get(), "../tests/conformance/program/MenuElement.js");
}

// A location comes apart into three results: the placement is returned, the target goes into a
// string argument and the two separator flags go into the entry. In "-before item/Cache-" the
// outer dashes set both flags, "before" gives the placement and "item/Cache" is the target. A lone
// "-" counts as the leading dash and leaves no target, so the end of Tools is taken; "after -"
// ends there too, but with the trailing flag set.
TEST_F(MenuElements, TheLocationGivesPlacementTargetAndSeparators) {
  struct Case {
    const char* location;
    int32_t placement;
    const char* target;
    bool before, after;
  } cases[] = {
      {"AT THE END OF Tools", KelvraUI::kElementAtEnd, "Tools", false, false},
      {"-before item/Cache-", KelvraUI::kElementBefore, "item/Cache", true, true},
      {"  at the beginning of File ", KelvraUI::kElementAtBeginning, "File", false, false},
      {"Cache", KelvraUI::kElementAfter, "Cache", false, false},
      {"beside Cache", KelvraUI::kElementAfter, "Cache", false, false},
      {"   ", KelvraUI::kElementAfter, "unknown", false, false},
      {"-", KelvraUI::kElementAtEnd, "Tools", true, false},
      {"after -", KelvraUI::kElementAtEnd, "Tools", false, true},
  };
  for (const Case& c : cases) {
    // A new entry for each row, so a separator flag set by one row cannot show up in the next.
    KelvraUI::ScriptMenuElement entry{Tarvo::CString(), Tarvo::CString(), Tarvo::CString(), Tarvo::CString()};
    Tarvo::CString target;
    EXPECT_EQ(MenuElement::ParseLocation(Tarvo::CString(c.location), target, entry), c.placement) << c.location;
    EXPECT_EQ(target.UTF8String(), c.target) << c.location;
    EXPECT_EQ(entry.separatorBefore, c.before) << c.location;
    EXPECT_EQ(entry.separatorAfter, c.after) << c.location;
  }
}

// The steps build on each other: later ones look for elements made by earlier ones, under the ids
// listed in `made`.
TEST_F(MenuElements, ScriptElementsLandInTheBarAndCreateFindsThemAgain) {
  // The id is given with blanks around it and around its slash and comes back as "test/run", while
  // the location is handed back as written, dashes included.
  EXPECT_EQ(Eval("var made = ['test/run', 'test/menu', 'test/lost'];"
                 "var run = new MenuElement('command', 'Run It', '-before item/Cache-', ' test / run ');"
                 "run.id + ' ' + run.separatorBefore + ' ' + run.separatorAfter + ' ' + run.location"),
            "test/run true true -before item/Cache-");
  const std::vector<std::string> tools = Texts("Tools");
  // Stops the test if there are fewer than four texts, because `tools.end() - 4` would then point
  // before the start of the vector.
  ASSERT_GE(tools.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(tools.end() - 4, tools.end()),
            (std::vector<std::string>{"-", "Run It", "-", "Cache"}));
  // The same three strings: a command answers 40, a menu gives itself.
  EXPECT_EQ(Eval("try { MenuElement.create('command', 'Run It', '-before item/Cache-'); 'made' }"
                 " catch (e) { e.number }"),
            "40");
  // Text and location are new here, but the id is taken, and that alone gives error 40.
  EXPECT_EQ(Eval("try { MenuElement.create('command', 'Other', 'item/Cache', 'test/run'); 'made' }"
                 " catch (e) { e.number }"),
            "40");
  // (Two script values of one element are told apart only by what they share.)
  EXPECT_EQ(Eval("var m = MenuElement.create('menu', 'Mine', 'at the end of Tools', 'test/menu');"
                 "MenuElement.create('menu', 'Mine', 'at the end of Tools').help = 'same one'; m.help"),
            "same one");
  // The value from find and `run` stand for one element, so what is set through one is read
  // through the other.
  EXPECT_EQ(Eval("MenuElement.find('test/run').help = 'found'; run.help"), "found");
  // A target that names nothing falls back to the end of Tools.
  EXPECT_EQ(Eval("var lost = new MenuElement('command', 'Lost', 'after nothing/here', 'test/lost');"
                 "lost.location"),
            "after nothing/here");
  EXPECT_EQ(Texts("Tools").back(), "Lost");
  // Argument checks.
  EXPECT_EQ(Eval("try { new MenuElement('command', 'x') } catch (e) { e.number }"), "20");
  // Number and message are joined into one text: 19 and then the type that was refused, "item".
  EXPECT_EQ(Eval("try { new MenuElement('item', 'x', 'Tools', 'test/bad') } catch (e) { e.number + e.message }"),
            "19item");
  EXPECT_EQ(Eval("try { MenuElement.create('command', 'x') } catch (e) { e.number }"), "20");
  EXPECT_EQ(Eval("try { MenuElement.remove(3) } catch (e) { e.number }"), "20");
  EXPECT_EQ(Eval("try { MenuElement.find() } catch (e) { e.number }"), "20");
  // An unknown id is no error for find or remove: both answer undefined, unlike the missing or
  // wrongly typed arguments above.
  EXPECT_EQ(Eval("MenuElement.find('test/nowhere') === undefined && MenuElement.remove('test/nowhere') === undefined"),
            "true");
}

TEST_F(MenuElements, RemoveTakesTheItemOutAndViewsOfGoneItemsKeepTheirValues) {
  // `made` stays empty because the test removes both of its elements itself. `view` stands for a
  // menu the script did not make.
  EXPECT_EQ(Eval("var made = [];"
                 "var cmd = new MenuElement('command', 'Gone Soon', 'at the end of Tools', 'test/gone');"
                 "var menu = new MenuElement('menu', 'Sub', 'at the end of Tools', 'test/sub');"
                 "var view = MenuElement.find('submenu/Cache'); view.type + ' ' + view.text"),
            "menu Cache");
  EXPECT_NE(fBar->LocateItem(Tarvo::CItemID("test/gone")), nullptr);
  EXPECT_NE(fBar->LocateMenu(Tarvo::CMenuID("test/sub")), nullptr);
  EXPECT_EQ(Eval("MenuElement.remove('test/gone'); MenuElement.remove('test/sub');"
                 "MenuElement.find('test/gone') === undefined"),
            "true");
  EXPECT_EQ(fBar->LocateItem(Tarvo::CItemID("test/gone")), nullptr);
  EXPECT_EQ(fBar->LocateMenu(Tarvo::CMenuID("test/sub")), nullptr);
  // The removed element lives on in the script with what it held.
  RunLeftEvents();
  EXPECT_EQ(Eval("cmd.text + ' ' + cmd.enabled + ' ' + cmd.canBeChecked"), "Gone Soon true false");

  // A view of a built-in menu whose menu goes answers its stored values.
  Tarvo::CMenu* cache = fBar->LocateMenu(Tarvo::CMenuID("submenu/Cache"));
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(Eval("view.text = 'Renamed Cache'; view.text"), "Renamed Cache");
  // The title of a menu that hangs from an item is read from that item; a menu without a parent
  // item has its own text.
  EXPECT_EQ(cache->ParentItem() ? cache->ParentItem()->GetText().UTF8String() : cache->GetText().UTF8String(),
            "Renamed Cache");
  Tarvo::CMenuItem* title = fBar->LocateItem(Tarvo::CItemID("item/Cache"));
  ASSERT_NE(title, nullptr);
  // The item is taken out of its group before it is deleted, so the group keeps no pointer to it.
  // After the delete neither `title` nor `cache` may be used.
  title->Group()->Remove(title);
  delete title; // and its menu
  ASSERT_EQ(fBar->LocateMenu(Tarvo::CMenuID("submenu/Cache")), nullptr);
  // With the menu gone, the view still has the text last set through it and takes the new enabled
  // value into its own store. Setting checked has no effect, and it reads false.
  EXPECT_EQ(Eval("view.enabled = false; view.checked = true; view.text + ' ' + view.enabled + ' ' + view.checked"),
            "Renamed Cache false false");
}

TEST_F(MenuElements, CheckedOnABuiltInCheckItemChoosesItOnceAndScriptMenusStayAsTheyAre) {
  Tarvo::CMenu* tools = fBar->LocateMenu(Tarvo::CMenuID("Tools"));
  ASSERT_NE(tools, nullptr);
  auto* item = new CountingCheckItem(tools, "test/checkMe");
  item->SetEnabled(true, nullptr, 0);
  ASSERT_FALSE(item->IsChecked());
  EXPECT_EQ(Eval("var made = ['test/m'];"
                 "var check = MenuElement.find('test/checkMe'); check.canBeChecked"),
            "true");
  // Setting checked goes through the item's HandleSelect, as a choice does, which the count shows.
  EXPECT_EQ(Eval("check.checked = true; check.checked"), "true");
  EXPECT_EQ(item->choices, 1);
  // The item is already checked, so nothing is chosen and the count stays at 1.
  EXPECT_EQ(Eval("check.checked = true; check.checked"), "true");
  EXPECT_EQ(item->choices, 1);
  item->SetEnabled(false, nullptr, 0);
  // A disabled item is not chosen: checked stays true although false was assigned, and the count
  // does not move.
  EXPECT_EQ(Eval("check.checked = false; check.checked"), "true");
  EXPECT_EQ(item->choices, 1);

  EXPECT_EQ(Eval("var m = new MenuElement('menu', 'M', 'at the end of Tools', 'test/m');"
                 "m.checked = true; m.checked"),
            "false");
}

// The task menus of a browser window's workflow task frame are found too.
TEST_F(MenuElements, FindReachesTheWorkflowTaskMenus) {
  // Called for their effect, since the results are not used, and before the window is opened
  // below.
  KelvraUI::WorkflowTaskFrame::GetBuilder();
  KelvraUI::RefineTaskDropDown::GetBuilder();
  EXPECT_EQ(Eval("MenuElement.find('BatchRenameWF') === undefined"), "true") << "no window, no task menus";
  Open(Folder("photos"));
  EXPECT_EQ(Eval("var t = MenuElement.find('iddmenu/RefineTask'); var b = MenuElement.find('BatchRenameWF');"
                 "t.type + ' ' + b.type + ' ' + b.text"),
            "menu command Batch Rename...");
}

TEST_F(MenuElements, ModifierMembersReadTheKeyboardAndAltStaysStored) {
  constexpr uint32_t kShiftKey = 0x0200, kCmdKey = 0x0100;
  plat::SetLiveKeyboard(kShiftKey | kCmdKey, {});
  EXPECT_EQ(Eval("var made = []; var e = MenuElement.find('BatchRename');"
                 "[e.shiftDown, e.cmdDown, e.optionDown, e.ctrlDown, e.altDown].join()"),
            "true,true,false,false,false");
  // `e` is not looked up again: its modifier members follow the keyboard at the time they are
  // read, not at the time of find.
  plat::SetLiveKeyboard(0, {});
  EXPECT_EQ(Eval("e.shiftDown"), "false");
}

TEST_F(MenuElements, HandlersRunWithTheElementAndTheirErrorsAreReportedNotThrown) {
  EXPECT_EQ(Eval("var made = ['test/h'];"
                 "var h = new MenuElement('command', 'Handled', 'at the end of Tools', 'test/h');"
                 "var seen = ''; h.onSelect = function (e) { seen += 'select:' + e.id; };"
                 "h.onDisplay = function (e) { e.text = 'Shown'; e.enabled = false; };"
                 "'ok'"),
            "ok");
  EXPECT_TRUE(KelvraUI::DispatchMenuElementSelect(Tarvo::CCommandMessage(Tarvo::CItemID("test/h"))));
  EXPECT_EQ(Eval("seen"), "select:test/h");
  Tarvo::CString error;
  KelvraUI::ScriptMenuElement* entry = KelvraUI::FindMenuElement(Tarvo::CString("test/h"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Invoke("onDisplay", error), KelvraUI::ScriptMenuElement::Invocation::kRan);
  EXPECT_EQ(entry->text.UTF8String(), "Shown");
  // `enabled` may hold no value. The fallback of true makes the check fail in that case too, so it
  // passes just when the handler's false has arrived.
  EXPECT_FALSE(entry->enabled.value_or(true));

  // A throwing handler is reported and the menu code goes on.
  EXPECT_EQ(Eval("h.onSelect = function () { throw new Error('select failed'); };"
                 "h.onDisplay = function () { throw new Error('display failed'); }; 'ok'"),
            "ok");
  // Runs one throwing handler and gives back the explanation of the first alert, or an empty text
  // if there was none. Earlier reports and alerts are cleared first, so the text belongs to this
  // run.
  const auto reported = [&](auto run) {
    ForgetLastScriptErrorReport();
    alerts.Clear();
    run();
    // The error must not stay pending in the engine once it has been reported.
    EXPECT_FALSE(fEngine->Get()->getError().isError());
    return alerts.Entries().empty() ? std::string() : alerts.Entries()[0].explanation.UTF8String();
  };
  // Dispatch still answers true when the handler throws: the command was handled, even though its
  // script failed.
  const std::string select = reported(
      [] { EXPECT_TRUE(KelvraUI::DispatchMenuElementSelect(Tarvo::CCommandMessage(Tarvo::CItemID("test/h")))); });
  EXPECT_NE(select.find("MenuElement"), std::string::npos) << select;
  EXPECT_NE(select.find("select failed"), std::string::npos) << select;
  const std::string display = reported([&] { entry->Invoke("onDisplay", error); });
  // "Shown" is the text the first onDisplay handler gave the element, so this check depends on
  // that earlier run.
  EXPECT_NE(display.find("Shown"), std::string::npos) << display;
  EXPECT_NE(display.find("display failed"), std::string::npos) << display;
  EXPECT_EQ(Eval("'still running'"), "still running");
}

} // namespace KelvraScripting
