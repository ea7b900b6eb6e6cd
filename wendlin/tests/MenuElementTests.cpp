// Menus from script text: where the constructor places a menu or command,
// its separators, text and id, lookups of registered and native entries,
// removal, and containers that refuse menus.

#include <gtest/gtest.h>

#include <map>

#include "wendlin/tests/ScriptUITest.h"
#include "wendlin/types/ControlElements.h"
#include "wendlin/types/MenuElement.h"
#include "wendlin/types/MenuElementProperties.h"

using namespace WendlinTest;

namespace {

/// A native menu entry: the application's own menus know "file" (a menu in
/// the menu bar) and "open" (a command).
class MenuWidget : public Wendlin::UIWidgetMenu {
public:
  explicit MenuWidget(Wendlin::ElementBase* element) : UIWidgetMenu(element) {}
  bool checked = false;
  bool enabled = true;
  NbCore::String title;
  bool isChecked() override { return checked; }
  void setChecked(bool on) override { checked = on; }
  bool isEnabled() override { return enabled; }
  void setEnabled(bool on) override { enabled = on; }
  NbCore::String getTitle() override { return title; }
  void setTitle(const NbCore::String& t) override { title = t; }
  void popUp(int32_t, int32_t) override {}
  // The position is counted among the container's children. An entry without a container reports
  // 0.
  int32_t getIndex() override {
    Wendlin::ElementBase* container = getElement()->getContainer();
    return container ? container->getChildren().indexOf(getElement()) : 0;
  }
  // An unknown name returns false and leaves both output arguments untouched. "file" resolves to
  // kind 2 and "open" to kind 4, which scripts later see as the types "menu" and "command".
  bool resolveName(const NbCore::String& name, NbCore::String& resolved, int32_t& kind) override {
    static const std::map<std::string, int32_t> kNative = {{"file", 2}, {"open", 4}};
    auto at = kNative.find(name.encode());
    if (at == kNative.end()) {
      return false;
    }
    resolved = name;
    kind = at->second;
    return true;
  }
  Wendlin::UIWidget* adoptExisting(Wendlin::ElementBase* element, const NbCore::String&) override {
    return new MenuWidget(element);
  }
  /// The entries below first, this one last.
  void walk(Visitor visitor, bool, void* userData, bool& changed) override {
    // The loop runs over a list taken by value before any visitor is called.
    const Wendlin::ElementList children = getElement()->getChildren();
    for (int32_t i = 0; i < children.size(); ++i) {
      // A child without a widget, or with a widget of another class, gives null here and is
      // skipped together with its entries.
      if (auto* entry = dynamic_cast<MenuWidget*>(children[i]->widget())) {
        entry->walk(visitor, true, userData, changed);
      }
    }
    // Coming last means that a visitor meets the entries of a menu before the menu: for "tools"
    // holding "a", it is called with "a" and then with "tools".
    visitor(this, userData);
  }
};

Wendlin::UIWidget* MakeMenuWidget(Wendlin::ElementBase* element, void*) {
  return new MenuWidget(element);
}

// Menus are made by the script constructor and then looked up by id, either from script text or
// through findMenuElement. The group prototype is needed only for the test of containers that
// refuse menus.
class Menus : public ScriptUI {
public:
  void makePrototypes(std::vector<NbCore::LiveObject*>& out) override {
    out.push_back(new Wendlin::GroupElement(&MakeControlWidget));
    out.push_back(new Wendlin::MenuElement(&MakeMenuWidget));
    wendlin->configureMenuIds(NbCore::String(), NbCore::String(), NbCore::String(), nullptr);
  }
  // Returns 0 when no element has the id, which the removal test uses to show that an entry is
  // gone. The lookup hands over a reference, so the kind is read first and the element released
  // afterwards.
  int32_t KindOf(const char* id) {
    Wendlin::MenuElement* menu = Wendlin::MenuElement::findMenuElement(NbCore::String(id));
    const int32_t kind = menu ? menu->getMenuKind() : 0;
    if (menu) {
      menu->release();
    }
    return kind;
  }
};

} // namespace

TEST_F(Menus, TheLocationPlacesMenusAndCommands) {
  // A command cannot stand directly in the menu bar; only a menu can.
  EXPECT_EQ(Run("try { new MenuElement('command', 'C', 'at the end of menubar'); 'made' } catch (e) { e.number }"),
            "19");
  // The location reads back as the name of the place alone, "menubar", without the words "at the
  // end of".
  EXPECT_EQ(Run("var tools = new MenuElement('menu', 'Tools', 'at the end of menubar', 'tools');"
                "[tools.id, tools.type, tools.location].join()"),
            "tools,menu,menubar");
  EXPECT_EQ(KindOf("tools"), Wendlin::kMenuInMenuBar);
  EXPECT_EQ(Run("var a = new MenuElement('command', 'A', 'at the end of tools', 'a');"
                "var first = new MenuElement('command', 'First', 'at the beginning of tools', 'first');"
                "var sub = new MenuElement('menu', 'More', 'at the end of tools', 'more'); a.type"),
            "command");
  EXPECT_EQ(KindOf("a"), Wendlin::kMenuCommand);
  // The same script type "menu" gives two kinds depending on its place: "tools" in the menu bar,
  // "more" as a submenu inside it.
  EXPECT_EQ(KindOf("more"), Wendlin::kSubmenu);
  // Three hyphens before, two after: separators on both sides, placed after
  // the command it names.
  EXPECT_EQ(Run("var b = new MenuElement('command', 'B', '---after a--', 'b');"
                "[b.separatorBefore, b.separatorAfter, b.location].join()"),
            "true,true,a");
  // This lookup also hands over a reference, released below once the children have been read.
  Wendlin::MenuElement* tools = Wendlin::MenuElement::findMenuElement(NbCore::String("tools"));
  ASSERT_NE(tools, nullptr);
  std::string order;
  for (int32_t i = 0; i < tools->getChildren().size(); ++i) {
    order += tools->getChildren()[i]->elementName().encode() + " ";
  }
  tools->release();
  // "first" was made after "a" but asked for the beginning, and "b" was made last but stands right
  // behind the "a" it named.
  EXPECT_EQ(order, "first a b more ");
  // A menu in the menu bar keeps no separators.
  EXPECT_EQ(Run("var m = new MenuElement('menu', 'M', '--after tools-', 'm'); [m.separatorBefore, m.separatorAfter].join()"),
            "false,false");
  // The three locations fail for different reasons: an unknown position word, a container that
  // does not exist, and a container that is a command and so holds no entries.
  for (const char* bad : {"'beside a'", "'at the end of nothing'", "'at the end of a'"}) {
    EXPECT_EQ(Run(std::string("try { new MenuElement('command', 'X', ") + bad + "); 'made' } catch (e) { e.number }"),
              "19")
        << bad;
  }
  // Leaving out the location of a command is a different error from giving a bad one. A popup menu
  // needs none, as the next test shows.
  EXPECT_EQ(Run("try { new MenuElement('command', 'X'); 'made' } catch (e) { e.number }"), "20");
}

TEST_F(Menus, TextsLoseTheirAmpersands) {
  struct Case {
    const char* given;
    const char* shown;
  };
  // A bracketed letter with its ampersand goes as a whole, so "Open(&O)" becomes "Open". A doubled
  // ampersand leaves one, and a trailing one is dropped. Without the closing bracket only the
  // ampersand goes, so "(&X" becomes "(X".
  for (const Case& c : {Case{"Open(&O)", "Open"}, Case{"&File", "File"}, Case{"Save && Quit", "Save & Quit"},
                        Case{"Trail&", "Trail"}, Case{"(&X", "(X"}}) {
    EXPECT_EQ(Run(std::string("new MenuElement('popupmenu', '") + c.given + "').text"), c.shown) << c.given;
  }
}

TEST_F(Menus, MadeIdsNeverTakeARegisteredOne) {
  const std::string first = Run("new MenuElement('popupmenu', 'p').id");
  // The prefix is six characters long. The test has to stop here if it differs, because the number
  // is parsed from what follows it.
  ASSERT_EQ(first.substr(0, 6), "__ID__");
  // The later ids are counted from this number, so the test does not depend on where the counter
  // starts.
  const int n = std::stoi(first.substr(6));
  EXPECT_EQ(Run("new MenuElement('popupmenu', 'q').id"), "__ID__" + std::to_string(n + 1));
  // The script takes the id that would be made next, n + 2. The following menu therefore gets n +
  // 3 instead of a duplicate.
  Run("new MenuElement('popupmenu', 'taken', undefined, '__ID__" + std::to_string(n + 2) + "')");
  EXPECT_EQ(Run("new MenuElement('popupmenu', 'r').id"), "__ID__" + std::to_string(n + 3));
  // An id in use, registered or native, is refused.
  EXPECT_EQ(Run("try { new MenuElement('popupmenu', 'p', undefined, '__ID__" + std::to_string(n) +
                "'); 'made' } catch (e) { e.number }"),
            "20");
  // "open" has no element yet; the widget's resolveName knows it, and that is enough to refuse it.
  EXPECT_EQ(Run("try { new MenuElement('popupmenu', 'p', undefined, 'open'); 'made' } catch (e) { e.number }"),
            "20");
}

TEST_F(Menus, FindAndRemove) {
  Run("var tools = new MenuElement('menu', 'Tools', 'at the end of menubar', 'tools');"
      "var a = new MenuElement('command', 'A', 'at the end of tools', 'a');");
  // The lookup returns the same script object that the constructor made.
  EXPECT_EQ(Run("tools.find('a') == a"), "true");
  // A native entry gets an element on its first lookup.
  EXPECT_EQ(Run("var file = tools.find('file'); [file.id, file.type, tools.find('open').type].join()"),
            "file,menu,command");
  // Once looked up, the native menu can hold new entries like one made by a script.
  EXPECT_EQ(Run("new MenuElement('command', 'Export', 'at the end of file', 'export').location"), "file");
  // A failed lookup gives undefined here, while the find of a list gives null.
  EXPECT_EQ(Run("tools.find('nothing')"), "undefined");
  // Removing a menu also takes the entries inside it out of the lookup, so "a" is gone too, and
  // "tools" no longer serves as a location.
  Run("tools.remove()");
  EXPECT_EQ(KindOf("tools"), 0);
  EXPECT_EQ(KindOf("a"), 0);
  EXPECT_EQ(Run("try { new MenuElement('command', 'C', 'at the end of tools'); 'made' } catch (e) { e.number }"),
            "19");
}

TEST_F(Menus, ContainersTakeNoMenus) {
  Run("var w = new Window('palette'); var g = w.add('group'); g.add('group');");
  EXPECT_EQ(Run("try { g.add('menu'); 'added' } catch (e) { e.number }"), "502");
  EXPECT_EQ(Run("try { g.add('popupmenu'); 'added' } catch (e) { e.number }"), "502");
  // Only the group added at the start is counted, so the refused calls left no child behind.
  EXPECT_EQ(Run("g.children.length"), "1");
}
