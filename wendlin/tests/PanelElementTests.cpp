// Panels, tabbed panels and tabs from script text: the children a tabbed
// panel takes, its fixed layout members, its selection and "find", tabs,
// the guess at old panel coordinates, and the tabs and documents of a
// workspace's window with a document's status bar and proxy file.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "wendlin/tests/ScriptUITest.h"
#include "wendlin/types/ControlElements.h"
#include "wendlin/types/PanelElement.h"
#include "wendlin/widgets/UIWidget.h"

using namespace WendlinTest;

namespace {

// Runs panels, tabbed panels and tabs from script text on plain control widgets. Run checks what a
// script sees, and PanelOf reaches the element for what it cannot see, such as the coordinate
// guess or the widget. WorkspacePanels below builds on this fixture and swaps in a widget with tab
// and document sides for panels placed in a workspace's window.
class Panels : public ScriptUI {
public:
  // One PanelElement prototype serves "panel", "tabbedpanel" and "tab" alike.
  void makePrototypes(std::vector<NbCore::LiveObject*>& out) override {
    out.push_back(new Wendlin::ButtonElement(&MakeControlWidget));
    out.push_back(new Wendlin::PanelElement(&MakeControlWidget));
  }
  // Null when the expression yields no object. The pointer carries no reference for the caller, so
  // the element must stay reachable from the script while it is used.
  Wendlin::PanelElement* PanelOf(const std::string& text) {
    NbCore::Variant v;
    EXPECT_TRUE(engine->evaluate(NbCore::String(text.c_str()), &v, 0, 0, 0, nullptr, 0));
    return v.getLiveObject() ? static_cast<Wendlin::PanelElement*>(v.getLiveObject()->getAs(Wendlin::kPanelElementID))
                             : nullptr;
  }
};

} // namespace

TEST_F(Panels, ATabbedPanelTakesPanelsAndTabsAndStacksThemFilled) {
  Run("var w = new Window('palette'); var t = w.add('tabbedpanel'); var p = w.add('panel');");
  // The limits run both ways: a tabbed panel refuses a button, and a plain panel refuses a tab.
  EXPECT_EQ(Run("try { t.add('button'); 'added' } catch (e) { e.number }"), "502");
  EXPECT_EQ(Run("try { p.add('tab'); 'added' } catch (e) { e.number }"), "502");
  EXPECT_EQ(Run("[t.add('tab').type, t.add('panel').type, p.add('panel').type].join()"), "tab,panel,panel");
  // Assigning the fixed layout members raises no error, but they read back unchanged.
  EXPECT_EQ(Run("t.alignChildren = ['left', 'top']; t.orientation = 'row';"
                "[t.alignChildren.join('/'), t.orientation].join()"),
            "fill/fill,stack");
  // The same holds for the alignment of a child, which always fills its tabbed panel.
  EXPECT_EQ(Run("var tab = t.children[0]; tab.alignment = 'left'; tab.alignment.join('/')"), "fill/fill");
}

TEST_F(Panels, TheFirstTabIsSelectedAndOnlyEnabledChildrenCanBe) {
  Run("var w = new Window('palette'); var t = w.add('tabbedpanel');"
      "var a = t.add('tab', undefined, 'A'), b = t.add('tab', undefined, 'B'), c = t.add('tab', undefined, 'C');");
  // Nothing has set a selection yet; the first tab added became selected by itself.
  EXPECT_EQ(Run("t.selection.text"), "A");
  EXPECT_EQ(Run("t.selection = 2; t.selection.text"), "C");
  // With three tabs the valid indexes are 0 to 2, so 3 and -1 fall outside. The tab "b" is refused
  // because it is disabled just before its turn, and "w" because it is no child of the panel.
  for (const char* bad : {"3", "-1", "b", "w"}) {
    if (std::string(bad) == "b") {
      Run("b.enabled = false");
    }
    EXPECT_EQ(Run(std::string("try { t.selection = ") + bad + "; 'set' } catch (e) { e.number }"), "19") << bad;
  }
  // After four refused assignments the earlier selection still stands.
  EXPECT_EQ(Run("t.selection.text"), "C");
  // Null is accepted and clears the selection, unlike the refused values above.
  EXPECT_EQ(Run("t.selection = null; t.selection"), "null");
  // The result of a failed find is wrapped in String because join would write a bare null as
  // nothing.
  EXPECT_EQ(Run("[t.find('B') == b, String(t.find('nothing'))].join()"), "true,null");
  EXPECT_EQ(Run("try { t.find(); 'found' } catch (e) { e.number }"), "20");
}

TEST_F(Panels, ATabShowsThroughItsWidget) {
  Run("var w = new Window('palette'); var t = w.add('tabbedpanel'); var a = t.add('tab', undefined, 'A');"
      "var shown = 0; a.onShow = function () { shown++; };");
  // The array is filled from left to right, so the counter is read after show has run the handler:
  // show returns 0 and the handler ran once.
  EXPECT_EQ(Run("[a.show(), shown, a.visible].join()"), "0,1,true");
  EXPECT_EQ(Run("try { a.close(); 'closed' } catch (e) { e.number }"), "-33"); // no tab interface here
}

TEST_F(Panels, OldPanelCoordinatesAreGuessedFromTheChildren) {
  // The guess depends on this compatibility flag being defined, and it has to be in place before
  // the panels are made.
  wendlin->defineCompatibilityFlag(NbCore::String("wn1PanelCoordinates"), nullptr);
  Run("var w = new Window('palette');"
      "var old = w.add('panel', [0, 0, 200, 100]); var now = w.add('panel', [0, 0, 200, 100]);"
      "var pinned = w.add('panel', [0, 0, 200, 100], undefined, {wn1PanelCoordinates: false});");
  // The preferred height must be set before any child is added, because the guess compares the
  // children with it.
  for (const char* name : {"old", "now", "pinned"}) {
    static_cast<ControlWidget*>(PanelOf(name)->widget())->preferred[1] = 100;
  }
  // Children from y 25 to 97 of a panel 100 high: counted from its edge.
  Run("old.add('button', [10, 25, 90, 97]); now.add('button', [10, 10, 90, 97]);"
      "pinned.add('button', [10, 25, 90, 97]);");
  EXPECT_TRUE(PanelOf("old")->usesOldPanelCoordinates());
  EXPECT_FALSE(PanelOf("now")->usesOldPanelCoordinates());
  EXPECT_FALSE(PanelOf("pinned")->usesOldPanelCoordinates());
  // Once the layout has asked for the frame size, no guess is made.
  Run("var late = w.add('panel', [0, 0, 200, 100]);");
  Wendlin::PanelElement* late = PanelOf("late");
  static_cast<ControlWidget*>(late->widget())->preferred[1] = 100;
  int32_t width = 0;
  int32_t height = 0;
  // The call matters for its effect on the panel; the sizes it returns are not checked. The child
  // added afterwards has the same bounds as the one in "old", yet the panel keeps the new
  // coordinates.
  late->adjustSize(10, 10, width, height);
  Run("late.add('button', [10, 25, 90, 97]);");
  EXPECT_FALSE(late->usesOldPanelCoordinates());
}

namespace {

/// The widget of a tab or document in a workspace: its tab and document
/// sides record what they are given; a document owns a status bar.
class WorkspacePanelWidget : public ControlWidget {
public:
  // The script member "minimized" of a tab arrives here through setTabActive and is read back
  // through isTabActive.
  class Tab : public Wendlin::UIWidgetTabInterface {
  public:
    using UIWidgetTabInterface::UIWidgetTabInterface;
    void setMenu(NbCore::LiveObject* m) override { menu = m; }
    bool isTabActive() override { return minimized; }
    void setTabActive(bool on) override { minimized = on; }
    NbCore::LiveObject* menu = nullptr; // not held
    bool minimized = false;
  };
  // The document side of the widget. The status bar is only borrowed here; the enclosing widget
  // releases it.
  class Document : public Wendlin::UIWidgetDocumentInterface {
  public:
    Document(Wendlin::ElementBase* element, Wendlin::ElementBase* bar) : UIWidgetDocumentInterface(element), bar(bar) {}
    NbCore::String getDocumentName() override { return name; }
    void setDocumentName(const NbCore::String& n) override { name = n; }
    bool isModified() override { return modified; }
    void setModified(bool on) override { modified = on; }
    // A null file is recorded as "none", so a proxy that was cleared can be told from one that was
    // never set, which leaves the path empty.
    void setFile(NbCore::FileSpec* file) override { path = file ? file->getPath().encode() : "none"; }
    Wendlin::ElementBase* getStatusBar() override { return bar; }
    Wendlin::ElementBase* bar;
    NbCore::String name;
    bool modified = false;
    std::string path;
  };

  // A status bar is made for every such widget, tabs included, but getInterface hands out the
  // document side only for documents. The reference from this new is the one the destructor drops.
  explicit WorkspacePanelWidget(Wendlin::ElementBase* element)
      : ControlWidget(element), tab(element),
        document(element, new Wendlin::PanelElement(nullptr, NbCore::String("panel"), NbCore::Array())) {}
  ~WorkspacePanelWidget() override { document.bar->release(); }
  // The type name is checked at each call, so an element that stops being a "document" loses the
  // document side at once, while the widget and its status bar live on. The tab side is given to
  // tabs and documents alike.
  Wendlin::UIWidgetInterface* getInterface(int32_t kind) override {
    if (kind == Wendlin::kTabInterface) {
      return &tab;
    }
    if (kind == Wendlin::kDocumentInterface && getElement()->typeName() == NbCore::String("document")) {
      return &document;
    }
    return ControlWidget::getInterface(kind);
  }

  Tab tab;
  Document document;
};

// The container's class name decides. Panels directly in the workspace's window get the recording
// widget, and those elsewhere get the plain one, for which WidgetOf returns null.
Wendlin::UIWidget* MakeWorkspacePanelWidget(Wendlin::ElementBase* element, void* native) {
  Wendlin::ElementBase* container = element->getContainer();
  if (container && container->getClassName() == NbCore::String("Workspace")) {
    return new WorkspacePanelWidget(element);
  }
  return MakeControlWidget(element, native);
}

/// Scripts see the window of the workspace "tools" as "space"; tabs and
/// documents may be added to it.
class WorkspacePanels : public Panels {
public:
  // Replaces the prototypes of the base fixture instead of adding to them, since the panel needs
  // another widget factory. "tab" and "document" are defined with the class name "Workspace" as
  // the container that may take them.
  void makePrototypes(std::vector<NbCore::LiveObject*>& out) override {
    out.push_back(new Wendlin::ButtonElement(&MakeControlWidget));
    auto* panel = new Wendlin::PanelElement(&MakeWorkspacePanelWidget);
    const NbCore::String workspaceClass("Workspace");
    panel->defineType(NbCore::String("tab"), panel->getClassName(), nullptr, &workspaceClass);
    panel->defineType(NbCore::String("document"), panel->getClassName(), nullptr, &workspaceClass);
    out.push_back(panel);
  }
  // The base has to run first because the engine it sets up is used below. If the window cannot be
  // published as "space", the fatal assertion keeps the test body from running.
  void SetUp() override {
    Panels::SetUp();
    workspace = new NbCore::LiveObject(NbCore::String("Workspace"), true);
    workspace->createProperty(NbCore::String("name"), NbCore::Variant(NbCore::String("tools")));
    // The address of the member native stands in for a native window handle, so the number stored
    // there does not matter.
    window = Wendlin::ProxyWindowElement::findOrCreate(workspace, &native, &MakeWindowWidget, nullptr);
    NbCore::Variant value;
    value.setLiveObject(window);
    NbCore::Variant global;
    // Evaluating "this" at the top level yields the global object, and a property put on it is
    // visible to scripts as a variable.
    ASSERT_TRUE(engine->evaluate(NbCore::String("this"), &global, 0, 0, 0, nullptr, 0));
    ASSERT_TRUE(engine->putProperty(global, NbCore::Variant(NbCore::String("space")), value, 0));
  }
  // The workspace is released only after the base teardown, so it is still held while that runs.
  void TearDown() override {
    Panels::TearDown();
    workspace->release();
  }
  // Null both for an element that is no panel and for a panel whose widget is a plain control
  // widget or absent.
  WorkspacePanelWidget* WidgetOf(const std::string& text) {
    Wendlin::PanelElement* panel = PanelOf(text);
    return panel ? dynamic_cast<WorkspacePanelWidget*>(panel->widget()) : nullptr;
  }

  int native = 0;
  NbCore::LiveObject* workspace = nullptr;
  Wendlin::ProxyWindowElement* window = nullptr;
};

} // namespace

TEST_F(WorkspacePanels, TabsAndDocumentsOfAWorkspaceKeepTheirFocusAndTheirMembersInTheWidget) {
  Run("var t = space.add('tab', undefined, 'Tools'); var d = space.add('document', undefined, 'Notes');"
      "var w = new Window('palette'); var p = w.add('panel'); var b = w.add('button');");
  // MakeWorkspacePanelWidget compares against this class name, so without it the tabs would get
  // plain widgets.
  ASSERT_EQ(window->getClassName().encode(), "Workspace");
  EXPECT_NE(PanelOf("t")->getKindFlags() & 0x400000, 0u);
  EXPECT_NE(PanelOf("d")->getKindFlags() & 0x400000, 0u);
  // The same flag is absent on a panel in an ordinary window, so it comes from the place in the
  // workspace and not from the panel class.
  EXPECT_EQ(PanelOf("p")->getKindFlags() & 0x400000, 0u);
  WorkspacePanelWidget* tab = WidgetOf("t");
  WorkspacePanelWidget* doc = WidgetOf("d");
  ASSERT_NE(tab, nullptr);
  ASSERT_NE(doc, nullptr);
  // A tab: "minimized" reaches the widget; its menu is a menu or nothing.
  EXPECT_EQ(Run("t.minimized"), "false");
  // A value that is not a boolean is converted: the non-empty string 'yes' becomes true.
  EXPECT_EQ(Run("t.minimized = 'yes'; t.minimized"), "true");
  EXPECT_TRUE(tab->tab.minimized);
  // A button is an object but no menu, so it is refused, while null is accepted as "no menu".
  EXPECT_EQ(Run("try { t.menu = b; 'set' } catch (e) { e.number }"), "47");
  EXPECT_EQ(Run("t.menu = null; String(t.menu)"), "null");
  // "visible" is the widget's; assigning false stores true.
  EXPECT_EQ(Run("d.visible = false; d.visible"), "true");
  EXPECT_TRUE(doc->visible);
  // The change is made on the widget alone, and the script sees it without any invalidation, so
  // the element keeps no copy of its own.
  doc->visible = false;
  EXPECT_EQ(Run("d.visible"), "false");
  // The title is stored as text, so the number 42 reaches setDocumentName as "42", and 'yes' is
  // again converted to true.
  EXPECT_EQ(Run("d.extendedTitle = 42; d.modified = 'yes'; [d.extendedTitle, d.modified].join()"), "42,true");
  EXPECT_EQ(doc->document.name.encode(), "42");
  EXPECT_TRUE(doc->document.modified);
  // A document in a workspace cannot be hidden by the script; the call raises an error.
  EXPECT_EQ(Run("try { d.hide(); 'hidden' } catch (e) { e.number }"), "24");
  // Outside a workspace a "document" is a plain panel.
  EXPECT_EQ(Run("'minimized' in p || 'statusbar' in p"), "false");
}

TEST_F(WorkspacePanels, ADocumentHoldsItsStatusBarFixedUntilItsTypeChanges) {
  Run("var d = space.add('document', undefined, 'Notes'); var s = d.statusbar;");
  WorkspacePanelWidget* doc = WidgetOf("d");
  ASSERT_NE(doc, nullptr);
  Wendlin::ElementBase* bar = doc->document.bar;
  EXPECT_EQ(PanelOf("d")->statusBar(), bar);
  // The script gets the same object at each read of the member, and its type is an ordinary
  // "panel".
  EXPECT_EQ(Run("s == d.statusbar && s.type == 'panel'"), "true");
  // Each pair is a member and a value of a fitting form for it, so the error comes from the member
  // being fixed and not from a malformed value.
  const std::vector<std::pair<const char*, const char*>> fixed = {
      {"bounds", "[0, 0, 5, 5]"}, {"enabled", "false"}, {"helpTip", "'tip'"}, {"location", "[1, 1]"},
      {"maximumSize", "[5, 5]"}, {"minimumSize", "[1, 1]"}, {"size", "[5, 5]"}, {"visible", "false"}};
  for (const auto& [member, value] : fixed) {
    EXPECT_EQ(Run(std::string("try { s.") + member + " = " + value + "; 'set' } catch (e) { e.number }"), "46")
        << member;
  }
  // Hide and show are refused too, with another error number than the assignments. Each has its
  // own try, so the second call runs although the first one throws.
  EXPECT_EQ(Run("var n = []; try { s.hide(); } catch (e) { n.push(e.number); }"
                "try { s.show(); } catch (e) { n.push(e.number); } n.join()"),
            "2,2");
  // A change of type lets it go; the widget still owns it.
  PanelOf("d")->setTypeName(NbCore::String("panel"));
  EXPECT_EQ(PanelOf("d")->statusBar(), nullptr);
  // The element is dead for scripts, but the pointer may still be used here because the widget
  // holds its reference until its destructor releases it.
  EXPECT_FALSE(bar->isAlive());
  EXPECT_EQ(PanelOf("d")->getKindFlags() & 0x400000, 0u);
  EXPECT_EQ(Run("'statusbar' in d"), "false");
}

TEST_F(WorkspacePanels, ATabLocatedDeferredGetsNoWidget) {
  // All three calls return a panel object, so a deferred tab exists for the script and only lacks
  // a widget. The assertion is fatal because the checks below dereference the elements.
  ASSERT_EQ(Run("var p = space.add('tab', undefined, 'Later', {locator: 'deferred'}); var q = space.add('tab');"
                "var w = new Window('palette'); var r = w.add('panel', undefined, 'Now', {locator: 'deferred'});"
                "[p, q, r].join()"),
            "[object Panel],[object Panel],[object Panel]");
  EXPECT_EQ(PanelOf("p")->widget(), nullptr);
  // A tab in the same window without the locator gets its widget as usual.
  EXPECT_NE(PanelOf("q")->widget(), nullptr);
  EXPECT_NE(PanelOf("r")->widget(), nullptr) << "only inside a workspace";
}

TEST_F(WorkspacePanels, ADocumentsProxyIsAFileThatExists) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("proxy-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "notes.txt").string();
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before the script names it.
  std::ofstream(file) << "x";
  Run("var d = space.add('document', undefined, 'Notes');");
  WorkspacePanelWidget* doc = WidgetOf("d");
  ASSERT_NE(doc, nullptr);
  // A path given as a string is turned into a file object, whose fsName gives the path back.
  EXPECT_EQ(Run("d.proxy = '" + file + "'; d.proxy.fsName"), file);
  EXPECT_EQ(doc->document.path, file);
  // Null clears the proxy: the script then reads undefined, and the widget is told with a null
  // file, recorded as "none".
  EXPECT_EQ(Run("d.proxy = null; typeof d.proxy"), "undefined");
  EXPECT_EQ(doc->document.path, "none");
  // A path where nothing exists has its own error number. The folder exists but is no file, and it
  // shares its number with values that are not paths at all.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"'" + (folder / "missing.txt").string() + "'", "48"},
      {"'" + folder.string() + "'", "19"},
      {"12", "19"},
      {"true", "19"},
  };
  for (const auto& [value, number] : cases) {
    EXPECT_EQ(Run("try { d.proxy = " + value + "; 'set' } catch (e) { e.number }"), number) << value;
  }
  // The proxy was cleared before the loop, so any refused value that had been stored would show
  // here.
  EXPECT_EQ(Run("typeof d.proxy"), "undefined") << "failed puts store nothing";
  std::filesystem::remove_all(folder);
}
