// Panels, tabbed panels and tabs from script text: the children a tabbed
// panel takes, its fixed layout members, its selection and "find", tabs,
// and the guess at old panel coordinates.

#include <gtest/gtest.h>

#include "wendlin/tests/ScriptUITest.h"
#include "wendlin/types/ControlElements.h"
#include "wendlin/types/PanelElement.h"

using namespace WendlinTest;

namespace {

class Panels : public ScriptUI {
public:
  void makePrototypes(std::vector<NbCore::LiveObject*>& out) override {
    out.push_back(new Wendlin::ButtonElement(&MakeControlWidget));
    out.push_back(new Wendlin::PanelElement(&MakeControlWidget));
  }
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
  EXPECT_EQ(Run("try { t.add('button'); 'added' } catch (e) { e.number }"), "502");
  EXPECT_EQ(Run("try { p.add('tab'); 'added' } catch (e) { e.number }"), "502");
  EXPECT_EQ(Run("[t.add('tab').type, t.add('panel').type, p.add('panel').type].join()"), "tab,panel,panel");
  EXPECT_EQ(Run("t.alignChildren = ['left', 'top']; t.orientation = 'row';"
                "[t.alignChildren.join('/'), t.orientation].join()"),
            "fill/fill,stack");
  EXPECT_EQ(Run("var tab = t.children[0]; tab.alignment = 'left'; tab.alignment.join('/')"), "fill/fill");
}

TEST_F(Panels, TheFirstTabIsSelectedAndOnlyEnabledChildrenCanBe) {
  Run("var w = new Window('palette'); var t = w.add('tabbedpanel');"
      "var a = t.add('tab', undefined, 'A'), b = t.add('tab', undefined, 'B'), c = t.add('tab', undefined, 'C');");
  EXPECT_EQ(Run("t.selection.text"), "A");
  EXPECT_EQ(Run("t.selection = 2; t.selection.text"), "C");
  for (const char* bad : {"3", "-1", "b", "w"}) {
    if (std::string(bad) == "b") {
      Run("b.enabled = false");
    }
    EXPECT_EQ(Run(std::string("try { t.selection = ") + bad + "; 'set' } catch (e) { e.number }"), "19") << bad;
  }
  EXPECT_EQ(Run("t.selection.text"), "C");
  EXPECT_EQ(Run("t.selection = null; t.selection"), "null");
  EXPECT_EQ(Run("[t.find('B') == b, String(t.find('nothing'))].join()"), "true,null");
  EXPECT_EQ(Run("try { t.find(); 'found' } catch (e) { e.number }"), "20");
}

TEST_F(Panels, ATabShowsThroughItsWidget) {
  Run("var w = new Window('palette'); var t = w.add('tabbedpanel'); var a = t.add('tab', undefined, 'A');"
      "var shown = 0; a.onShow = function () { shown++; };");
  EXPECT_EQ(Run("[a.show(), shown, a.visible].join()"), "0,1,true");
  EXPECT_EQ(Run("try { a.close(); 'closed' } catch (e) { e.number }"), "-33"); // no tab interface here
}

TEST_F(Panels, OldPanelCoordinatesAreGuessedFromTheChildren) {
  wendlin->defineCompatibilityFlag(NbCore::String("wn1PanelCoordinates"), nullptr);
  Run("var w = new Window('palette');"
      "var old = w.add('panel', [0, 0, 200, 100]); var now = w.add('panel', [0, 0, 200, 100]);"
      "var pinned = w.add('panel', [0, 0, 200, 100], undefined, {wn1PanelCoordinates: false});");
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
  late->adjustSize(10, 10, width, height);
  Run("late.add('button', [10, 25, 90, 97]);");
  EXPECT_FALSE(late->usesOldPanelCoordinates());
}
