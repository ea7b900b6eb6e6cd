// The inspector's script panelettes and panels with real thumbnails: the
// nodes they keep, the rows an icon list gives back, a rename that the
// panels holding the panelette and the registry hear of, and the hook
// that hides a panel for a thumbnail.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "application/panels/PanelRegistry.h"
#include "core/cache/tests/NodeTestSupport.h"
#include "scripting/host/Panelettes.h"
#include "scripting/host/PivotPanels.h"
#include "scripting/model/Thumbnail.h"
#include "scripting/model/tests/ModelTestSupport.h"

namespace KelvraScripting {

using KelvraUI::PivotPanelNote;
using KelvraUI::PivotViewPanelRegistry;
using Tarvo::CString;
using testing::Hold;

namespace {

// Checks panelettes and panels both through scripts and through the models and the registry behind
// them. The log below listens to the registry and turns its panel notes into words, in the order
// they arrive, so a test can compare a whole sequence. The registry is one shared instance, so the
// fixture deletes it before and after each test. Nodes are wrapped as thumbnails and passed to the
// scripts as arguments, and results come back as one joined text.
struct NoteLog : Tarvo::CMessenger {
  bool HandleOther(const Tarvo::CMessage& message) override {
    if (const auto* note = dynamic_cast<const PivotPanelNote*>(&message)) {
      // A panel note of another kind is logged as "other" and not dropped, so an unexpected one
      // makes the comparison fail.
      notes.push_back(note->ID() == PivotPanelNote::PanelAdded()     ? "added"
                      : note->ID() == PivotPanelNote::PanelRemoved() ? "removed"
                                                                     : "other");
    }
    // Answers true for every message, also for those that are not logged.
    return true;
  }
  std::vector<std::string> notes;
};

} // namespace

class PaneletteScripts : public KelvraCore::test::NodeTest {
protected:
  void SetUp() override {
    NodeTest::SetUp();
    // Panels left by earlier code in the same process would otherwise appear in the lists and
    // notes checked here.
    PivotViewPanelRegistry::DeleteInstance();
    // These need registering for each test, because the engine's destructor unregisters all
    // classes, not only those its constructor added.
    ScriptClass::Register<TextPanelette>();
    ScriptClass::Register<ThumbnailPanelette>();
    ScriptClass::Register<IconListPanelette>();
    fEngine = std::make_unique<testing::ScriptEngine>();
  }
  void TearDown() override {
    // The script objects go before the registry they may have panels in.
    fEngine.reset();
    PivotViewPanelRegistry::DeleteInstance();
    NodeTest::TearDown();
  }
  KelvraCore::KelvraNodeRef Node(const std::string& path) {
    return KelvraCore::KelvraNode::MakeNode(KelvraCore::test::C(Uri(path)), CString());
  }
  // The value owns the thumbnail. Tests compare paths and not objects, so it does not matter
  // whether a panelette hands back the same thumbnail or a new one for the node.
  NbCore::Variant ThumbnailOf(const std::string& name) { return Hold(new Thumbnail(Node(File(name)))); }

  std::unique_ptr<testing::ScriptEngine> fEngine;
};

TEST_F(PaneletteScripts, ThumbnailEntriesGiveTheNodesAndOtherEntriesAreSkipped) {
  const NbCore::Variant a = ThumbnailOf("a.jpg");
  const NbCore::Variant b = ThumbnailOf("b.jpg");
  // Of the four entries the number and the text drop out, which leaves two thumbnails in their
  // given order.
  EXPECT_EQ(fEngine->Call("function (a, b) { var p = new TextPanelette('n', 't', [a, 5, 'x', b], []);"
                          " var t = p.thumbnails; return [t.length, t[0].path == a.path, t[1].path == b.path].join(); }",
                          {a, b}),
            "2,true,true");
  // With nodes the model names no thumbnails by text.
  EXPECT_EQ(fEngine->Call("function (a) { return new ThumbnailPanelette('n', 't', [a], [], 'right')"
                          ".thumbnails.length; }",
                          {a}),
            "1");
}

TEST_F(PaneletteScripts, IconRowsCarryOneThumbnailAndOnePairEach) {
  const NbCore::Variant a = ThumbnailOf("a.jpg");
  const NbCore::Variant b = ThumbnailOf("b.jpg");
  // Icons and text pairs are kept as two separate lists and matched by position when read. The
  // second row has no icon, so b, given in the third, moves up beside 'k2'. The third row is left
  // with 'v3' and no icon. Missing values join as empty text, hence the run of bars before v3.
  EXPECT_EQ(fEngine->Call("function (a, b) { var p = new IconListPanelette('n', 't',"
                          " [{icon: a, text1: 'k1', text2: 'v1'}, {text1: 'k2'}, {icon: b, text2: 'v3'}]);"
                          " var r = p.rows; return [r.length, r[0].icon.path == a.path, r[0].text1, r[0].text2,"
                          " r[1].icon.path == b.path, r[1].text1, r[1].text2, r[2].icon, r[2].text2].join('|'); }",
                          {a, b}),
            "3|true|k1|v1|true|k2|||v3");
}

TEST_F(PaneletteScripts, ARenameReachesThePanelsHoldingThePaneletteAndTheRegistry) {
  PivotViewPanelRegistry* registry = PivotViewPanelRegistry::Instance();
  NoteLog log;
  // The log lives on the stack, so it must be removed from the registry before the test ends.
  registry->AddListener(&log);
  auto* held = new TextPanelette();
  // The value owns the panelette; held is usable only as long as this value exists.
  const NbCore::Variant heldValue = Hold(held);
  // Initialized directly with the arguments a script would pass to the constructor: three texts
  // and an empty array.
  NbCore::Array args;
  for (const char* text : {"Old", "t", ""}) {
    args.append(NbCore::Variant(NbCore::String(text)));
  }
  NbCore::Variant none;
  none.setArray(NbCore::Array());
  args.append(none);
  ASSERT_EQ(held->initialize(args, nullptr), 0);
  auto panel = KelvraUI::PanelModel::Make(CString("P"), CString(), true, false, 0);
  panel->AddPanelette(held->GetModel());
  registry->AddPanel(panel);
  // Adding the panel may itself have sent notes. Clearing them leaves only those of the rename.
  log.notes.clear();
  // The app object's panel list, as the application object gives it.
  NbCore::Array listed;
  listed.append(Hold(new InspectorPanel(panel)));
  NbCore::Variant list;
  list.setArray(listed);
  EXPECT_EQ(fEngine->Call("function (list) { app = {inspectorPanels: list}; return 1; }", {list}), "1");

  EXPECT_EQ(fEngine->Call("function (p) { p.name = 'New'; return p.name; }", {heldValue}), "New");
  // The lookup ignores letter case, as "new" finds 'New'.
  EXPECT_TRUE(panel->ContainsPanelette(CString("new")));
  EXPECT_FALSE(panel->ContainsPanelette(CString("Old")));
  // The renamed panelette takes the place of the old entry; a second one beside it would give 2.
  EXPECT_EQ(panel->panelettes.size(), 1u);
  // Listeners hear a rename as the panel leaving and coming back, in that order.
  EXPECT_EQ(log.notes, (std::vector<std::string>{"removed", "added"}));

  // One that no panel holds only changes its name.
  log.notes.clear();
  EXPECT_EQ(fEngine->Eval("var q = new TextPanelette('Q', 't', '', []); q.name = 'R'; q.name"), "R");
  EXPECT_TRUE(log.notes.empty());
  registry->RemoveListener(&log);
  // Drops the global's hold on the panel list, which refers to objects made in this test.
  fEngine->Eval("app = undefined;");
}

TEST_F(PaneletteScripts, APanelsHookHidesItForTheThumbnailsItAnswersTrueFor) {
  ScriptClass::Register<InspectorPanel>();
  const KelvraCore::KelvraNodeRef hidden = Node(File("hide.jpg"));
  const KelvraCore::KelvraNodeRef shown = Node(File("show.jpg"));
  // Three kinds of panel: F has a hook that looks for "hide" in the path, X has a hook that
  // throws, and N has none. They are globals so that the C++ code below can fetch them by name.
  EXPECT_EQ(fEngine->Eval("var byFunction = new InspectorPanel('F');"
                          " byFunction.hidePanelForThumbnail = function (t) { return /hide/.test(t.path); };"
                          " var failing = new InspectorPanel('X');"
                          " failing.hidePanelForThumbnail = function () { throw new Error('no'); };"
                          " var none = new InspectorPanel('N'); 1"),
            "1");
  PivotViewPanelRegistry* registry = PivotViewPanelRegistry::Instance();
  for (const char* name : {"byFunction", "failing", "none"}) {
    NbCore::Variant panel;
    ASSERT_TRUE(fEngine->Get()->getGlobal(NbCore::String(name), panel));
    ASSERT_TRUE(RegisterPanelObject(panel)) << name;
  }
  // Joins the one-letter names of the panels the registry offers for a node. Sorting makes the
  // result independent of the registry's order.
  auto titles = [&](const KelvraCore::KelvraNodeRef& node) {
    std::string out;
    for (const KelvraUI::PanelModelRef& panel : registry->PanelsForNode(node)) {
      out += panel->name.UTF8String();
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  // F answers true for hide.jpg and drops out. X stays, because a hook that throws does not hide
  // its panel, and so does N.
  EXPECT_EQ(titles(hidden), "NX");
  EXPECT_EQ(titles(shown), "FNX");

  // A hook whose object has gone is never called.
  {
    InspectorPanel* made = new InspectorPanel();
    NbCore::Array args;
    args.append(NbCore::Variant(NbCore::String("Gone")));
    ASSERT_EQ(made->initialize(args, nullptr), 0);
    // The model is taken before the release, as it can outlive its script object. The object must
    // not be touched after that.
    const KelvraUI::PanelModelRef gone = made->GetModel();
    made->release();
    EXPECT_FALSE(gone->IsHiddenForNode(hidden));
  }
  // Each panel must still be registered for this to answer true, and afterwards the registry has
  // to be empty, so the panel made without registering never got into it.
  for (const char* name : {"byFunction", "failing", "none"}) {
    NbCore::Variant panel;
    ASSERT_TRUE(fEngine->Get()->getGlobal(NbCore::String(name), panel));
    EXPECT_TRUE(UnregisterPanelObject(panel)) << name;
  }
  EXPECT_TRUE(registry->Panels().empty());
}

} // namespace KelvraScripting
