//===- application/browser/tests/MenuBarTests.cpp -------------------------===//
//
// The application's menu bar and the script menu elements that menus take
// up: live insertion into the bar, factories for built and context menus,
// bounded chains of elements, dispatch to the element's handlers, and the
// View and Window menus for the current document.
//
//===----------------------------------------------------------------------===//
#include "application/browser/tests/BrowserTestSupport.h"

#include <algorithm>

#include "application/browser/BrowserDocuments.h"
#include "application/browser/CommandIDs.h"
#include "application/browser/MenuElements.h"
#include "application/browser/PBrowserMenuBar.h"
#include "application/shell/PPreferences.h"
#include "application/browser/WindowWorkspaceState.h"

namespace KelvraUI::testing {
namespace {

// The fixture owns the script elements of a test in a vector and hands out raw pointers to them,
// while GetBrowserMenuBar gives the one bar, built anew when the last was deleted. A test fills in
// an element's fields, registers it against an anchor, then reads the menus of the bar or of a
// menu it builds itself through a factory. Order matters at both ends: a test starts with no bar
// standing, and at the end the elements leave the registry before they are freed, and the bar goes
// before the base class cleans up.
class MenuTest : public BrowserTest {
protected:
  // Each test reads the bar as it is built: one that another test filled
  // from its own windows goes first.
  void SetUp() override {
    BrowserTest::SetUp();
    // The base class may skip the test in its own SetUp; the bar is then left alone, since asking
    // for it could build one.
    if (!IsSkipped())
      delete GetBrowserMenuBar();
  }
  void TearDown() override {
    // Unregistering comes first because registration takes a raw pointer: clearing the vector
    // before this loop would leave the registry pointing at freed elements. Elements that were
    // refused or not registered pass through here too.
    for (auto& element : elements)
      UnregisterMenuElement(element.get());
    elements.clear();
    delete GetBrowserMenuBar();
    // Reports are drained so that errors raised in one test are not counted by the next, where the
    // exact number of reports is checked.
    TakeScriptErrorReports();
    BrowserTest::TearDown();
  }
  ScriptMenuElement* Element(const char* type, const char* text, const char* id) {
    // The pointer handed back stays good when the vector grows, because growth moves the
    // unique_ptrs and not the elements they own.
    elements.push_back(std::make_unique<ScriptMenuElement>(type, text, "", id));
    return elements.back().get();
  }
  Tarvo::CMenu* Menu(const char* id) { return GetBrowserMenuBar()->LocateMenu(Tarvo::CMenuID(id)); }

  std::vector<std::unique_ptr<ScriptMenuElement>> elements;
};

TEST_F(MenuTest, TheBarHoldsItsMenusInOrderAndTheFixedMenusTheirItems) {
  PBrowserMenuBar* bar = GetBrowserMenuBar();
  std::vector<std::string> titles;
  // Counting starts at 1 because index 0 is the Apple menu, which is checked by its identifier
  // below and not by its title.
  for (unsigned long i = 1; i < bar->Count(); ++i)
    titles.push_back(S(bar->MenuAt(i)->GetText()));
  EXPECT_EQ(titles, (std::vector<std::string>{"File", "Edit", "View", "Stacks", "Label", "Tools",
                                              "Window", "Help"}));
  EXPECT_EQ(bar->MenuAt(0)->ID(), Tarvo::kMenu_Apple.ID());
  EXPECT_EQ(MenuItemTexts(bar->MenuAt(0)).at(0), "About Kelvra...");
  EXPECT_EQ(MenuItemTexts(Menu("Tools")),
            (std::vector<std::string>{"Batch Rename...", "-", "Create Metadata Template...",
                                      "Edit Metadata Template", "Append Metadata",
                                      "Replace Metadata", "-", "Cache"}));
  const std::vector<std::string> label = MenuItemTexts(Menu("Labels"));
  EXPECT_EQ(label.front(), "Rating");
  // The last label item is the end of the menu, so this also shows that nothing is added after the
  // labels in a bar without elements.
  EXPECT_EQ(label.back(), "<no label>");
  // Headings carry no identifier; the rating items keep their key commands.
  EXPECT_EQ(Menu("Labels")->GetItem(0)->ID(), Tarvo::CItemID());
  auto* four = dynamic_cast<Tarvo::CTextItem*>(bar->LocateItem(Tarvo::CItemID("FourDots")));
  ASSERT_NE(four, nullptr);
  EXPECT_TRUE(four->GetCommand().Equals(Tarvo::CKeyCommand("cmd+4")));
  EXPECT_EQ(MenuItemTexts(Menu("submenu/OpenWith")), (std::vector<std::string>{"<none available>"}));
}

TEST_F(MenuTest, TheLabelMenuListsEveryLabelAndRatingCommandUnderItsHeadingWithItsKey) {
  PBrowserMenuBar* bar = GetBrowserMenuBar();
  const Tarvo::CGroupItem* menu = Menu("Labels");
  ASSERT_NE(menu, nullptr);
  struct Item {
    const char* id;
    const char* key;
  };
  // Rows stand in menu order with the separators left out. An empty id marks a heading, and a null
  // key means that the key is not checked for that row, not that the item is shown to have none.
  const Item expected[] = {
      {"", nullptr},        {"NoDot", "cmd+0"},  {"Reject", "alt+backspace"}, {"OneDot", "cmd+1"},
      {"TwoDots", "cmd+2"}, {"ThreeDots", "cmd+3"}, {"FourDots", "cmd+4"},    {"FiveDots", "cmd+5"},
      {"RemoveDot", "cmd+comma"}, {"AddDot", "cmd+period"}, {"", nullptr},    {"NoLabel", nullptr},
      {"Red", "cmd+6"},     {"Yellow", "cmd+7"}, {"Green", "cmd+8"},          {"Blue", "cmd+9"},
      {"Purple", nullptr},
  };
  std::vector<std::string> ids;
  // Separators are passed over by their class. Headings are kept and give an empty name, which
  // matches the empty ids in the table, so a missing or misplaced heading breaks the comparison.
  for (unsigned long i = 0; i < menu->ItemCount(); ++i)
    if (dynamic_cast<Tarvo::CSeparatorItem*>(menu->GetItem(i)) == nullptr)
      ids.push_back(S(menu->GetItem(i)->ID().GetNameString()));
  std::vector<std::string> wanted;
  for (const Item& item : expected)
    wanted.push_back(item.id);
  EXPECT_EQ(ids, wanted);
  for (const Item& item : expected) {
    if (item.key == nullptr)
      continue;
    auto* text = dynamic_cast<Tarvo::CTextItem*>(bar->LocateItem(Tarvo::CItemID(item.id)));
    ASSERT_NE(text, nullptr) << item.id;
    EXPECT_TRUE(text->GetCommand().Equals(Tarvo::CKeyCommand(item.key))) << item.id;
  }
  EXPECT_EQ(MenuItemTexts(menu).at(1), "  No Rating");
  EXPECT_EQ(MenuItemTexts(menu).at(2), "  Reject");
}

TEST_F(MenuTest, DuplicateHasCommandDOnlyWhenThePreferenceHeldOneAtBuild) {
  // Only 1 gives the item a key. With 1 the bar is built with the key and keeps it after the
  // preference turns to 0; with 0 or 2 it is built without one and stays so after the preference
  // turns to 1.
  for (int32_t value : {0, 1, 2}) {
    GetPreferences()->SetLong(C("DNSACommandDOperation"), value);
    PBrowserMenuBar* bar = GetBrowserMenuBar();
    auto* item = dynamic_cast<Tarvo::CTextItem*>(bar->LocateItem(Tarvo::CItemID("Duplicate")));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetCommand().Key() != 0, value == 1) << value;
    GetPreferences()->SetLong(C("DNSACommandDOperation"), value == 1 ? 0 : 1);
    EXPECT_EQ(item->GetCommand().Key() != 0, value == 1) << "kept until the next bar";
    // The next round must build a new bar to read the new value; with this one left standing,
    // GetBrowserMenuBar would return it with its old key.
    delete bar;
  }
}

TEST_F(MenuTest, ElementsShowAtOnceAtTheirAnchorsInTheBar) {
  ScriptMenuElement* first = Element("command", "First", "test/first");
  // Both separators are asked for, so one element takes three places: "-", "First", "-", and the
  // menu's own first item moves to the fourth.
  first->separatorBefore = first->separatorAfter = true;
  ASSERT_TRUE(RegisterMenuElement(kElementAtBeginning, C("Tools"), first));
  const std::vector<std::string> tools = MenuItemTexts(Menu("Tools"));
  ASSERT_GE(tools.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(tools.begin(), tools.begin() + 4),
            (std::vector<std::string>{"-", "First", "-", "Batch Rename..."}));

  // Only the separator after is set, so the element must follow "Open" directly, with its
  // separator between it and "Open With".
  ScriptMenuElement* below = Element("command", "Below Open", "test/belowOpen");
  below->separatorAfter = true;
  ASSERT_TRUE(RegisterMenuElement(kElementAfter, C("Open"), below));
  const std::vector<std::string> file = MenuItemTexts(Menu("File"));
  const auto open = std::find(file.begin(), file.end(), "Open");
  ASSERT_NE(open, file.end());
  EXPECT_EQ(*(open + 1), "Below Open");
  EXPECT_EQ(*(open + 2), "-");
  EXPECT_EQ(*(open + 3), "Open With");

  // Anchored to a submenu: around the item that holds it.
  ScriptMenuElement* around = Element("command", "Before Open With", "test/beforeOpenWith");
  // The anchor here is the identifier of a menu, not of an item. The element goes into the parent
  // menu, File, beside the item that opens the submenu, and not into the submenu itself.
  ASSERT_TRUE(RegisterMenuElement(kElementBefore, C("submenu/OpenWith"), around));
  const std::vector<std::string> again = MenuItemTexts(Menu("File"));
  const auto with = std::find(again.begin(), again.end(), "Open With");
  EXPECT_EQ(*(with - 1), "Before Open With");

  // A menu element before a top-level menu is a menu of the bar.
  ASSERT_TRUE(RegisterMenuElement(kElementBefore, C("Help"), Element("menu", "Scripts", "test/scripts")));
  PBrowserMenuBar* bar = GetBrowserMenuBar();
  // The position is worked out from Help's index after the insertion, so the check holds wherever
  // Help stands: the menu just before it must be the new one.
  EXPECT_EQ(S(bar->MenuAt(bar->IndexFromID(Tarvo::CMenuID("Help")) - 1)->GetText()), "Scripts");
}

TEST_F(MenuTest, RegistrationsThatCannotBeMadeAnswerFalseAndTheFirstOfAnIdStays) {
  // Each row spoils one thing and keeps the rest valid: an anchor name that no identifier was made
  // for, an empty id, a type that cannot be registered this way, and a kind of 0.
  struct Case {
    int32_t kind;
    const char* anchor;
    const char* type;
    const char* id;
  } cases[] = {
      {kElementAfter, "NeverInternedAnchor", "command", "test/a"},
      {kElementAfter, "Tools", "command", ""},
      {kElementAfter, "Tools", "separator", "test/b"},
      {0, "Tools", "command", "test/c"},
  };
  for (const Case& c : cases)
    EXPECT_FALSE(RegisterMenuElement(c.kind, C(c.anchor), Element(c.type, "x", c.id))) << c.anchor;
  EXPECT_FALSE(RegisterMenuElement(kElementAfter, C("Tools"), nullptr));
  // The refused element shows in no menu built later.
  auto* menu = new Tarvo::CMenu(C("Tools"), Tarvo::CMenuID("Tools"), Tarvo::CItemFlags(20));
  { StMenuFactory factory(menu); }
  // The menu carries the identifier "Tools", so a factory run over it takes up what is registered
  // there, even with no command added. An empty result therefore shows that none of the refused
  // elements was kept.
  EXPECT_TRUE(MenuItemTexts(menu).empty());
  delete menu;

  ScriptMenuElement* one = Element("command", "One", "test/same");
  ScriptMenuElement* two = Element("command", "Two", "test/same");
  EXPECT_TRUE(RegisterMenuElement(kElementAtEnd, C("Tools"), one));
  EXPECT_TRUE(RegisterMenuElement(kElementAtEnd, C("Tools"), two));
  // A second registration under a known id answers true, yet the lookup still gives the first
  // element. The counts tell the same: an element starts with one reference and the registry adds
  // one, so the first has 2 and the second remains at 1.
  EXPECT_EQ(FindMenuElement(C("test/same")), one);
  EXPECT_EQ(one->References(), 2);
  EXPECT_EQ(two->References(), 1);
  // The second element was not taken up, so a search by its type and text finds nothing, although
  // its registration answered true.
  EXPECT_EQ(FindMenuElementByDefinition(C("command"), C("Two"), C("")), nullptr);
  EXPECT_EQ(FindMainMenuItem(C("NameThatWasNeverInterned"), true, true), nullptr);
}

TEST_F(MenuTest, ContextMenusLeaveOutDisabledElementsAndSubmenuElementsGetTheDefaultText) {
  GetBrowserMenuBar();
  // Making these identifiers interns their names, and an anchor whose name was not interned is
  // refused. They must therefore exist before the registrations below, even where the variable
  // itself is not used again.
  const Tarvo::CItemID item("test/contextItem");
  const Tarvo::CMenuID subID("test/sub");
  ScriptMenuElement* on = Element("command", "On", "test/on");
  ScriptMenuElement* off = Element("command", "Off", "test/off");
  off->enabled = false;
  ScriptMenuElement* sub = Element("menu", "", "test/sub");
  ScriptMenuElement* inside = Element("command", "Inside", "test/inside");
  int displays = 0;
  // The handler returns an empty string, which means no error. It holds a reference to a local,
  // while the element lives on in the fixture, so it must not be called once the test body has
  // ended.
  on->onDisplay = [&](ScriptMenuElement&) {
    ++displays;
    return CString();
  };
  ASSERT_TRUE(RegisterMenuElement(kElementBefore, C("test/contextItem"), on));
  ASSERT_TRUE(RegisterMenuElement(kElementBefore, C("test/contextItem"), off));
  ASSERT_TRUE(RegisterMenuElement(kElementAfter, C("test/contextItem"), sub));
  ASSERT_TRUE(RegisterMenuElement(kElementAtEnd, C("test/sub"), inside));

  for (bool contextual : {true, false}) {
    Tarvo::CMenu menu(C("Context"), Tarvo::CMenuID("test/context"), Tarvo::CItemFlags(20));
    {
      // The factory lives in its own block so that it has finished its work before the menu is
      // read. Both kinds are held by the same base pointer, so the one AddCommand call serves the
      // two rounds and only the factory's class differs.
      std::unique_ptr<StMenuFactory> factory =
          contextual ? std::make_unique<StContextualMenuFactory>(&menu)
                     : std::make_unique<StMenuFactory>(&menu);
      factory->AddCommand(C("Item"), item, false, true, Tarvo::CItemFlags(0));
    }
    // "Off" is disabled: the context menu leaves it out, while the ordinary menu lists it. The
    // submenu element has an empty text and shows the default one in both.
    const std::vector<std::string> expected =
        contextual ? std::vector<std::string>{"On", "Item", "JavaScript Command"}
                   : std::vector<std::string>{"On", "Off", "Item", "JavaScript Command"};
    EXPECT_EQ(MenuItemTexts(&menu), expected) << contextual;
    // The submenu carries the element's own id as its menu identifier, which is why "Inside",
    // anchored to the end of "test/sub", lands in it.
    Tarvo::CMenu* built = menu.LocateMenu(Tarvo::CMenuID("test/sub"));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(MenuItemTexts(built), (std::vector<std::string>{"Inside"}));
  }
  // Two builds, one call each: onDisplay runs once for a build and not again when the texts are
  // read.
  EXPECT_EQ(displays, 2);
}

TEST_F(MenuTest, ElementsAnchoredToOneAnotherEndAndABuildTakesUpAtMostTheCap) {
  GetBrowserMenuBar();
  // Four elements, each after the other three: the chains fan out.
  const char* ids[] = {"test/fanA", "test/fanB", "test/fanC", "test/fanD"};
  std::vector<ScriptMenuElement*> fan;
  for (const char* id : ids) {
    // The temporary interns the name. All four must be known before the loops below, since the
    // first element is registered against the ids of the three that follow it.
    Tarvo::CItemID interned(id);
    fan.push_back(Element("command", id, id));
  }
  ASSERT_TRUE(RegisterMenuElement(kElementAfter, C("Tools"), fan[0]));
  // Four elements with three anchors each make twelve registrations. Taking up one element offers
  // its id as an anchor to the other three, which offer theirs in turn, so without a limit the
  // build would not end.
  for (ScriptMenuElement* element : fan)
    for (const char* anchor : ids)
      if (S(element->id) != anchor)
        RegisterMenuElement(kElementAfter, C(anchor), element);
  Tarvo::CMenu menu(C("Built"), Tarvo::CMenuID("test/built"), Tarvo::CItemFlags(20));
  {
    StMenuFactory factory(&menu);
    factory.AddCommand(C("Anchor"), Tarvo::CItemID("test/fanA"), false, true, Tarvo::CItemFlags(0));
  }
  // The 1 is the command added by hand; the elements taken up around it are what the cap counts.
  EXPECT_LE(menu.ItemCount(), 1u + kMaxElementsPerBuild);
  // The lower bound shows that the chains really fanned out, so that the upper bound is not met
  // merely because few elements were taken up.
  EXPECT_GT(menu.ItemCount(), 100u);
  // Reaching the cap is reported once for the build, not once for each element left out.
  EXPECT_EQ(TakeScriptErrorReports().size(), 1u);

  // Two submenu elements, each at the end of the other, nest a bounded
  // number of times.
  const Tarvo::CMenuID nestX("test/nestX"), nestY("test/nestY");
  // X goes into Tools, Y into X, and X again into Y, so the nesting X, Y, X, Y has no natural end.
  ScriptMenuElement* x = Element("menu", "X", "test/nestX");
  ScriptMenuElement* y = Element("menu", "Y", "test/nestY");
  ASSERT_TRUE(RegisterMenuElement(kElementAtEnd, C("Tools"), x));
  ASSERT_TRUE(RegisterMenuElement(kElementAtEnd, C("test/nestX"), y));
  ASSERT_TRUE(RegisterMenuElement(kElementAtEnd, C("test/nestY"), x));
  // A separate menu with the identifier of the bar's Tools menu takes up the same elements, so the
  // nesting can be measured without the fixed items of the bar.
  Tarvo::CMenu tools(C("Tools"), Tarvo::CMenuID("Tools"), Tarvo::CItemFlags(20));
  { StMenuFactory factory(&tools); }
  int depth = 0;
  // The walk goes down through the last item of each group, where elements placed at the end
  // stand, and stops at an empty group or an item that holds no submenu. Depth counts the groups
  // that have items: Tools is 1, X is 2, Y is 3.
  for (Tarvo::CGroupItem* group = &tools; group != nullptr && group->ItemCount() > 0; ++depth) {
    auto* holder = dynamic_cast<Tarvo::CSubMenuItem*>(group->GetItem(group->ItemCount() - 1));
    group = holder != nullptr ? holder->Submenu() : nullptr;
  }
  // More than 2 means that Y holds something in turn, so the cycle was followed at least once
  // round.
  EXPECT_GT(depth, 2);
  EXPECT_LE(depth, 20);
}

TEST_F(MenuTest, UnregisteringForgetsSeparatorsWhoseMenuIsGone) {
  GetBrowserMenuBar();
  ScriptMenuElement* element = Element("command", "Spaced", "test/spaced");
  element->separatorBefore = element->separatorAfter = true;
  const Tarvo::CItemID anchor("test/spacedItem");
  ASSERT_TRUE(RegisterMenuElement(kElementBefore, C("test/spacedItem"), element));
  {
    Tarvo::CMenu menu(C("Context"), Tarvo::CMenuID("test/spacedMenu"), Tarvo::CItemFlags(20));
    StMenuFactory factory(&menu);
    factory.AddCommand(C("Item"), Tarvo::CItemID("test/spacedItem"), false, true,
                       Tarvo::CItemFlags(0));
    // The factory is still alive here: an element placed before a command is in the menu as soon
    // as AddCommand returns, with no need to wait for the factory to end.
    EXPECT_EQ(MenuItemTexts(&menu), (std::vector<std::string>{"-", "Spaced", "-", "Item"}));
    EXPECT_NE(element->separatorAfterItem, nullptr);
  }
  // The separators belonged to the menu that has just been destroyed. The element outlives it, so
  // its pointers must be null by now, or the unregistering below would start from pointers to
  // freed items.
  EXPECT_EQ(element->separatorBeforeItem, nullptr);
  EXPECT_EQ(element->separatorAfterItem, nullptr);
  UnregisterMenuElement(element);
  EXPECT_EQ(FindMenuElement(C("test/spaced")), nullptr);
  // The registry has given back its reference, and the one the element was created with remains.
  EXPECT_EQ(element->References(), 1);
}

TEST_F(MenuTest, ChoicesAndUpdatesReachTheElementAndErrorsGoToTheReport) {
  GetBrowserMenuBar();
  ScriptMenuElement* element = Element("command", "Run", "test/run");
  ASSERT_TRUE(RegisterMenuElement(kElementAtEnd, C("Tools"), element));
  const Tarvo::CItemID id("test/run");
  EXPECT_TRUE(DispatchMenuElementSelect(Tarvo::CCommandMessage(id))) << "no handler is no error";
  // A non-empty string returned by a handler is an error message: the dispatch answers false and
  // the text goes into the report unchanged.
  element->onSelect = [](ScriptMenuElement&) { return CString("boom"); };
  EXPECT_FALSE(DispatchMenuElementSelect(Tarvo::CCommandMessage(id)));
  const auto reports = TakeScriptErrorReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(S(reports[0].message), "boom");
  // An id that belongs to no element also answers false, but after the reports were taken, so the
  // count above concerns the handler's error alone.
  EXPECT_FALSE(DispatchMenuElementSelect(Tarvo::CCommandMessage(Tarvo::CItemID("test/notOne"))));

  Tarvo::CMenuItem* item = GetBrowserMenuBar()->LocateItem(id);
  ASSERT_NE(item, nullptr);
  // The fields are changed after the item was built, so the menu item still shows the old state
  // until UpdateMenuElementItem copies the new one to it.
  element->checked = true;
  element->text = C("Renamed");
  // Without a browser document the item shows disabled and onDisplay waits.
  bool displayed = false;
  element->onDisplay = [&](ScriptMenuElement&) {
    displayed = true;
    return CString();
  };
  // The answer is true although the item ends up disabled: it says that the id belongs to an
  // element, not that the command can be chosen.
  EXPECT_TRUE(UpdateMenuElementItem(UnsetServices(), Tarvo::CMenuMessage(id, item, false)));
  EXPECT_FALSE(item->IsEnabled());
  EXPECT_TRUE(item->IsChecked());
  EXPECT_EQ(S(item->GetText()), "Renamed");
  EXPECT_FALSE(displayed);
}

TEST_F(MenuTest, AnElementsCommandReachesItThroughTheDocumentAndTheApplicationsFallBack) {
  // The browser's hooks, but the process keeps no main menu bar: the
  // fixture deletes the bar before the windows.
  UseBrowserDocuments(false);
  GetBrowserMenuBar();
  ScriptMenuElement* element = Element("command", "Run", "test/fallBack");
  ASSERT_TRUE(RegisterMenuElement(kElementAtEnd, C("Tools"), element));
  int selected = 0, displayed = 0;
  element->onSelect = [&](ScriptMenuElement&) {
    ++selected;
    return CString();
  };
  // The handler changes the element's text while it runs. The item shows "Shown" below only if
  // onDisplay is called before the text is copied to the item.
  element->onDisplay = [&](ScriptMenuElement& self) {
    ++displayed;
    self.text = C("Shown");
    return CString();
  };
  const Tarvo::CItemID id("test/fallBack");
  // No document: the application's fall-back chain takes it.
  EXPECT_TRUE(process->HandleCommand(Tarvo::CCommandMessage(id)));
  EXPECT_EQ(selected, 1);
  // An id that no element has is declined, so the caller can offer the command elsewhere.
  EXPECT_FALSE(GetBrowserDocumentHost().ScriptMenuCommand(Tarvo::CItemID("test/notAnElement").Value()));

  // A document the application counts: the element's state is read with
  // its "onDisplay".
  process->OpenPath(KelvraCore::MakeFileSystemUri(C(Folder("shown"))));
  ASSERT_EQ(process->CountBrowserDocuments(), 1u);
  auto* document = static_cast<BrowserDocument*>(process->GetBrowserDocument(0));
  // The application opened this document, not the fixture's Open, so it is entered in the
  // fixture's list by hand.
  documents.push_back(document);
  EXPECT_TRUE(document->HandleCommand(Tarvo::CCommandMessage(id)));
  EXPECT_EQ(selected, 2);
  Tarvo::CMenuItem* item = GetBrowserMenuBar()->LocateItem(id);
  ASSERT_NE(item, nullptr);
  // With a document present the same update that disabled the item in the previous test now
  // enables it and calls onDisplay, once for the one menu message.
  EXPECT_TRUE(document->HandleMenu(Tarvo::CMenuMessage(id, item, false)));
  EXPECT_EQ(displayed, 1);
  EXPECT_TRUE(item->IsEnabled());
  EXPECT_EQ(S(item->GetText()), "Shown");
  // An element's script error leaves the command to the framework.
  element->onSelect = [](ScriptMenuElement&) { return CString("failed"); };
  EXPECT_FALSE(GetBrowserDocumentHost().ScriptMenuCommand(id.Value()));
  EXPECT_EQ(TakeScriptErrorReports().size(), 1u);
}

TEST_F(MenuTest, WithoutADocumentViewIsEmptyAndWindowHoldsOnlyItsFixedItems) {
  PBrowserMenuBar* bar = GetBrowserMenuBar();
  bar->RebuildViewMenu();
  bar->RebuildWindowMenu();
  EXPECT_TRUE(MenuItemTexts(bar->GetViewMenu()).empty());
  EXPECT_EQ(MenuItemTexts(bar->GetWindowMenu()),
            (std::vector<std::string>{"Workspace", "-", "Path Bar", "-", "Minimize", "-",
                                      "Bring All To Front"}));
  EXPECT_NE(bar->GetWorkspaceMenu(), nullptr);
  bar->RebuildWindowMenu();
  // The second rebuild must replace the items and not append to them: the seven listed above stay
  // seven and do not become fourteen.
  EXPECT_EQ(bar->GetWindowMenuItemCount(), 7);
}

TEST_F(MenuTest, TheWorkspaceMenuGivesTheFirstSixWorkspacesCommandF1ToF6AndTheyApply) {
  BrowserDocument* document = Open(Folder("shown"));
  PBrowserMenuBar* bar = GetBrowserMenuBar();
  bar->RebuildWindowMenu();
  Tarvo::CMenu* menu = bar->GetWorkspaceMenu();
  ASSERT_NE(menu, nullptr);
  const std::vector<std::string> items = MenuItemTexts(menu);
  // Thirteen is the six fixed entries and seven workspaces; the ranges taken from index 6 on
  // depend on it.
  ASSERT_GE(items.size(), 13u);
  EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 6),
            (std::vector<std::string>{"Reset Workspace", "New Workspace...", "Delete Workspace...",
                                      "-", "Reset Standard Workspaces", "-"}));
  std::vector<std::string> names;
  for (std::string name : std::vector<std::string>(items.begin() + 6, items.end())) {
    // Names are compared in capitals so that the check does not depend on how the menu writes
    // their case.
    std::transform(name.begin(), name.end(), name.begin(), ::toupper);
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"ESSENTIALS", "LIGHT TABLE", "FOLDERS", "METADATA",
                                             "FILMSTRIP", "PREVIEW", "KEYWORDS"}))
      << "by their keys; the compact workspace is not shown";
  for (unsigned long i = 6; i < menu->ItemCount(); ++i) {
    auto* item = dynamic_cast<Tarvo::CTextItem*>(menu->GetItem(i));
    ASSERT_NE(item, nullptr);
    const Tarvo::CKeyCommand key = item->GetCommand();
    if (i < 12) {
      // Workspaces start at index 6 and key codes at 100, so index 6 gives 100 for F1 and index 11
      // gives 105 for F6. Index 12, the seventh workspace, falls into the other branch.
      EXPECT_EQ(key.Key(), 100 + (i - 6)) << items[i];
      EXPECT_TRUE(key.Modifiers().Command()) << items[i];
    } else {
      EXPECT_EQ(key.Key(), 0u) << "no key from the seventh on";
    }
  }
  // Choosing Light Table's item lays the window out as Light Table.
  BrowserWindow* window = document->GetWindow();
  // Index 7 is the second workspace after the six fixed entries. Its command is sent by the item's
  // own identifier, so this also checks that the menu writes identifiers the window can act on.
  auto* light = dynamic_cast<Tarvo::CTextItem*>(menu->GetItem(7));
  ASSERT_NE(light, nullptr);
  EXPECT_TRUE(window->HandleCommand(Tarvo::CCommandMessage(light->ID())));
  CString workspace = window->WorkspaceState().GetWorkspaceName();
  std::string shown = S(workspace.ConvertZString());
  std::transform(shown.begin(), shown.end(), shown.begin(), ::toupper);
  EXPECT_EQ(shown, "LIGHT TABLE");
  EXPECT_FALSE(window->IsLeftSideOpen()) << "Light Table closes the side columns";
}

TEST_F(MenuTest, CommandF2SwitchesTheWorkspaceBeforeTheWindowMenuWasEverShown) {
  BrowserWindow* window = Open(Folder("keys"))->GetWindow();
  // The side column must be open at first, or finding it closed at the end would prove nothing.
  ASSERT_TRUE(window->IsLeftSideOpen());
  // Code 101 with Command is the key that the second workspace item carries. The test does not
  // rebuild the Window menu before sending it, so the key has to work without that step.
  const Tarvo::CKeyboardMessage key(
      Tarvo::kMsg_KeyDown,
      Tarvo::CKeyboardKey(static_cast<uint32_t>(Tarvo::CKeyboard::KeyCode(101)), 0),
      Tarvo::CKeyboardMod(Tarvo::CKeyboardMod::kCommand), false);
  EXPECT_TRUE(GetBrowserMenuBar()->HandleKeyCommand(key));
  std::string shown = S(window->WorkspaceState().GetWorkspaceName().ConvertZString());
  std::transform(shown.begin(), shown.end(), shown.begin(), ::toupper);
  EXPECT_EQ(shown, "LIGHT TABLE");
  EXPECT_FALSE(window->IsLeftSideOpen());
}

TEST_F(MenuTest, TheStoredWorkspaceOrderComesAfterTheNamesItDoesNotHold) {
  const CString key("orderedWorkspaceNames");
  PPreferences& prefs = *GetPreferences();
  // The stored list holds two real workspaces in the reverse of their usual order, with an unknown
  // name between them, so the result shows both that the stored order is followed and that the
  // unknown name is dropped.
  prefs.SetStringArray(key, {C("$$$/Kelvra/Workspace/Preview=Preview"), C("Gone Workspace"),
                             C("$$$/Kelvra/Workspace/Essentials=Essentials")});
  std::vector<std::string> names;
  for (CString name : OrderedWorkspaceNames::Instance().GetNames(&process->Workspaces()))
    names.push_back(S(name.ConvertZString()));
  // The preference is removed before the first assertion, because a failing ASSERT leaves the test
  // at once and would let the stored order reach later tests.
  prefs.RemoveValue(key, true);
  // Five names missing from the stored list come first in their usual order, then the two stored
  // ones in stored order: 5 + 2 = 7.
  ASSERT_EQ(names.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5),
            (std::vector<std::string>{"Light Table", "Folders", "Metadata", "Filmstrip", "Keywords"}));
  EXPECT_EQ(names[5], "Preview");
  EXPECT_EQ(names[6], "Essentials") << "a name no workspace has is left out";
}

TEST_F(MenuTest, AClosedWindowLeavesTheApplicationsListAndTheWindowMenu) {
  OpenBrowserDocuments();
  process->OpenPath(KelvraCore::MakeFileSystemUri(C(Folder("Gone"))));
  process->OpenPath(KelvraCore::MakeFileSystemUri(C(Folder("Kept"))));
  ASSERT_EQ(process->CountBrowserDocuments(), 2u);
  ShellDocument* gone = process->GetBrowserDocument(0);
  // Only the window that stays open goes into the fixture's list. The other one is deleted by this
  // test, and listing it would leave a pointer to a freed document there.
  documents.push_back(static_cast<BrowserDocument*>(process->GetBrowserDocument(1)));
  auto* closing = static_cast<BrowserDocument*>(gone);
  closing->Close();
  delete closing; // as the application does with a document that closed
  ASSERT_EQ(process->CountBrowserDocuments(), 1u);
  // The list closes up after the removal: the document that was at index 1 is now at index 0.
  EXPECT_EQ(process->GetBrowserDocument(0), documents[0]);
  PBrowserMenuBar* bar = GetBrowserMenuBar();
  bar->RebuildWindowMenu(); // reads only the window still open
  const std::vector<std::string> items = MenuItemTexts(bar->GetWindowMenu());
  EXPECT_EQ(std::count(items.begin(), items.end(), "Gone"), 0);
  EXPECT_EQ(std::count(items.begin(), items.end(), "Kept"), 1);
}

TEST_F(MenuTest, TwoWindowsOnSameNamedFoldersGiveTwoWindowItemsWithTwoIdentifiers) {
  OpenBrowserDocuments();
  // The folders differ only in their parent, so both windows would have the same title without
  // something added to it.
  process->OpenPath(KelvraCore::MakeFileSystemUri(C(Folder("a/Shoot"))));
  process->OpenPath(KelvraCore::MakeFileSystemUri(C(Folder("b/Shoot"))));
  ASSERT_EQ(process->CountBrowserDocuments(), 2u);
  for (size_t i = 0; i < 2; ++i)
    documents.push_back(static_cast<BrowserDocument*>(process->GetBrowserDocument(i)));
  PBrowserMenuBar* bar = GetBrowserMenuBar();
  bar->RebuildWindowMenu();
  Tarvo::CMenu* window = bar->GetWindowMenu();
  // The items are gathered by a prefix, since the second text may carry a number after the folder
  // name.
  std::vector<Tarvo::CMenuItem*> shoots;
  for (unsigned long i = 0; i < window->ItemCount(); ++i)
    if (S(window->GetItem(i)->GetText()).rfind("Shoot", 0) == 0)
      shoots.push_back(window->GetItem(i));
  ASSERT_EQ(shoots.size(), 2u);
  // Told apart as a person reads them: the second carries its number.
  EXPECT_EQ(S(shoots[0]->GetText()), "Shoot");
  EXPECT_EQ(S(shoots[1]->GetText()), "Shoot 2");
  EXPECT_NE(shoots[0]->ID(), shoots[1]->ID());
  CommandIDPairs pairs;
  ASSERT_TRUE(ParseCommandID(shoots[1]->ID(), C("WindowThingy"), pairs));
  // The identifier holds the document's number, which keeps two items apart even when their folder
  // names are equal and leads back to the right window.
  EXPECT_EQ(S(pairs.at(0).second), std::to_string(documents[1]->GetDocumentNumber()));
  // With a current document the View menu is full and Window lists panels.
  bar->RebuildViewMenu();
  const std::vector<std::string> view = MenuItemTexts(bar->GetViewMenu());
  ASSERT_FALSE(view.empty());
  EXPECT_EQ(view.back(), "Refresh");
  // Without a document the first entry of this menu was "Workspace"; a current document puts its
  // own entries before it.
  EXPECT_EQ(MenuItemTexts(window).front(), "New Synchronized Window");
}

} // namespace
} // namespace KelvraUI::testing
