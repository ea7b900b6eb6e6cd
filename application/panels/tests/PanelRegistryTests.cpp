// The inspector panel registry: registry order by order number, names
// without regard to case, listeners' notes, the settings file written
// whole and read back (entities, the older attribute name, entries of
// panels no script registers), the visibility snapshot, and the panelette
// models' targets, text positions and column arithmetic.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "application/browser/PBrowserTabHub.h"
#include "application/browser/StandardPanelKinds.h"
#include "application/panels/PanelRegistry.h"
#include "application/panels/SidePanels.h"
#include "application/shell/ShellHooks.h"

namespace KelvraUI::panel_registry_tests {
namespace {

using Tarvo::CString;
namespace fs = std::filesystem;

CString C(const std::string& text) { return CString::FromUTF8(text); }
std::string S(const CString& text) { return text.UTF8String(); }

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Turns the registry's notes into words in the order they came, so a test can compare the whole
// sequence. A note with another ID would appear as "other" and break the comparison instead of
// going unseen.
struct NoteLog : Tarvo::CMessenger {
  bool HandleOther(const Tarvo::CMessage& message) override {
    if (const auto* note = dynamic_cast<const PivotPanelNote*>(&message))
      notes.push_back(note->ID() == PivotPanelNote::PanelAdded()      ? "added"
                      : note->ID() == PivotPanelNote::PanelRemoved()  ? "removed"
                      : note->ID() == PivotPanelNote::PanelReplaced() ? "replaced"
                      : note->ID() == PivotPanelNote::PanelChanged()  ? "changed"
                                                                      : "other");
    return true;
  }
  std::vector<std::string> notes;
};

class PanelRegistry : public ::testing::Test {
protected:
  // The registry is one shared instance, so the one from an earlier test is deleted before its
  // file is removed and a new one fetched. The log then listens from the first panel on. Tests
  // that delete the instance again get one without this listener.
  void SetUp() override {
    PivotViewPanelRegistry::DeleteInstance();
    file = PivotViewPanelRegistry::FilePath();
    ASSERT_FALSE(file.empty());
    fs::remove(file);
    registry = PivotViewPanelRegistry::Instance();
    registry->AddListener(&log);
  }
  // The instance goes before the log, which is a member of the fixture and would otherwise be
  // destroyed while still registered as a listener.
  void TearDown() override {
    PivotViewPanelRegistry::DeleteInstance();
    fs::remove(file);
  }
  // Makes a model without registering it. The tests count on its defaults, shown in the inspector
  // and not wide, to tell whether a value came from the file.
  PanelModelRef Panel(const std::string& name, int32_t order = 0) {
    return PanelModel::Make(C(name), CString(), true, false, order);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const PanelModelRef& panel : registry->Panels())
      names.push_back(S(panel->name));
    return names;
  }
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // next line runs.
  void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

  fs::path file;
  PivotViewPanelRegistry* registry = nullptr;
  NoteLog log;
};

// Among equal orders the later panel comes first: "second five" is put before the first panel
// whose order is at least 5, which is "first five", while "two" stays ahead because 2 is less than
// 5.
TEST_F(PanelRegistry, ANewPanelGoesBeforeTheFirstOfAtLeastItsOrder) {
  registry->AddPanel(Panel("first five", 5));
  registry->AddPanel(Panel("two", 2));
  registry->AddPanel(Panel("second five", 5));
  EXPECT_EQ(Names(), (std::vector<std::string>{"two", "second five", "first five"}));
  // The refused panel sends no note either, which is why the log below holds three entries for
  // four calls.
  registry->AddPanel(Panel("TWO", 1));
  EXPECT_EQ(registry->Panels().size(), 3u) << "a name in other case registers once";
  EXPECT_EQ(log.notes, (std::vector<std::string>{"added", "added", "added"}));
  // An order of 500 is not kept; the model is made with 1 instead.
  EXPECT_EQ(PanelModel::Make(C("x"), CString(), true, false, 500)->orderID, 1);
  // The blanks of the name are dropped in the menu ID, while the case of its letters stays.
  EXPECT_EQ(S(Panel("My Nice Panel")->GetFlyoutMenuID()),
            "Kelvra/Inspector/PanelFlyoutMenu/MyNicePanel");
}

TEST_F(PanelRegistry, RemoveReplaceAndFindGoByName) {
  PanelModelRef one = Panel("One");
  registry->AddPanel(one);
  // A second object whose name differs in case alone, so the pointer comparison below shows that
  // the model itself was exchanged.
  PanelModelRef other = Panel("one");
  EXPECT_TRUE(registry->ReplacePanel(other));
  EXPECT_EQ(registry->FindPanel(C("ONE")), other);
  // Replacing or removing a name that is not registered changes nothing and sends no note, as the
  // three entries in the log show.
  EXPECT_FALSE(registry->ReplacePanel(Panel("none")));
  registry->RemovePanel(Panel("nothing"));
  // The registered object is by now the replacement, yet the old model still removes it, because
  // the name decides and not the pointer.
  registry->RemovePanel(one);
  EXPECT_TRUE(registry->Panels().empty());
  EXPECT_EQ(log.notes, (std::vector<std::string>{"added", "replaced", "removed"}));
}

TEST_F(PanelRegistry, PanelsForANodeLeaveOutHiddenOnes) {
  PanelModelRef shown = Panel("shown"), hidden = Panel("hidden");
  hidden->hideCallback = [](const InspectorNodeRef&, void*) { return true; };
  registry->AddPanel(shown);
  registry->AddPanel(hidden);
  // Cleared first to show that PanelsForNode marks the panels it returns as active; the list alone
  // would not reveal that side effect.
  shown->active = false;
  const std::list<PanelModelRef> panels = registry->PanelsForNode(InspectorNodeRef());
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels.front(), shown);
  EXPECT_TRUE(shown->active);
}

TEST_F(PanelRegistry, TheFileRoundTripsNamesWithEntities) {
  // The name holds the five characters that XML has entities for, so writing and reading both have
  // to convert every one of them.
  PanelModelRef panel = Panel("Tom's & Jerry's <\"x\">", 7);
  panel->wide = true;
  panel->displayInInspectorView = false;
  registry->AddPanel(panel);
  ASSERT_TRUE(registry->Save());
  // Compared as a whole: attribute order, tabs, quotes and the missing newline at the end are part
  // of the format. A change in the writer has to change this text too.
  EXPECT_EQ(Read(file),
            "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<panelRegistry "
            "version='1'>\n\t<panel displayName='Tom&apos;s &amp; Jerry&apos;s "
            "&lt;&quot;x&quot;&gt;' displayInInspectorView='false' wide='true' orderID='7' "
            "/>\n</panelRegistry>");
  // Made anew with default values, so the three values checked below can come from nowhere but the
  // file.
  PanelModelRef again = Panel("Tom's & Jerry's <\"x\">");
  PivotViewPanelRegistry::DeleteInstance();
  // The pointer in the fixture would dangle after the deletion, so it is fetched again. The values
  // reach a model when it is added.
  registry = PivotViewPanelRegistry::Instance();
  registry->AddPanel(again);
  EXPECT_FALSE(again->displayInInspectorView);
  EXPECT_TRUE(again->wide);
  EXPECT_EQ(again->orderID, 7);
}

TEST_F(PanelRegistry, ReadingTakesTheOlderNameAndDropsUnknownPanels) {
  // Written after SetUp has fetched the instance and still applied, so the registry must not read
  // its file before panels are added. The first entry carries the older attribute name and spells
  // its value in capitals.
  Write("<?xml version='1.0'?><panelRegistry version='1'>"
        "<panel displayName='A' displayInPivotView='TRUE' wide='no' orderID='3' />"
        "<panel displayName='B' displayInInspectorView='yes' />"
        "<panel displayName='Gone' displayInInspectorView='false' />"
        "</panelRegistry>");
  PanelModelRef a = Panel("a"), b = Panel("B");
  // The default would already be true, so it is turned off to make the value from the file
  // visible.
  a->displayInInspectorView = false;
  registry->AddPanel(a);
  registry->AddPanel(b);
  EXPECT_TRUE(a->displayInInspectorView);
  EXPECT_EQ(a->orderID, 3);
  EXPECT_FALSE(b->displayInInspectorView) << "only true counts";
  ASSERT_TRUE(registry->Save());
  // Nothing registered a panel named Gone, so its entry was held from reading but is not among the
  // panels that are written back.
  EXPECT_EQ(Read(file).find("Gone"), std::string::npos) << "dropped at the next save";
}

TEST_F(PanelRegistry, ABadFileChangesNothingAndNoPanelWritesNothing) {
  // The text breaks off inside the element, after a readable wide='true'. Not even that attribute
  // may be applied.
  Write("<panelRegistry><panel displayName='A' wide='true'");
  PanelModelRef a = Panel("A");
  registry->AddPanel(a);
  EXPECT_FALSE(a->wide);
  PivotViewPanelRegistry::DeleteInstance();
  registry = PivotViewPanelRegistry::Instance();
  // The new instance holds no panel at this point. Save then reports false and leaves the existing
  // text as it is, so a run without panels cannot empty the settings.
  Write("kept");
  EXPECT_FALSE(registry->Save());
  EXPECT_EQ(Read(file), "kept");
}

TEST_F(PanelRegistry, CancellingRestoresTheSnapshot) {
  PanelModelRef a = Panel("A");
  registry->AddPanel(a);
  // No BeginEdit came before, so the log still holds just the note from adding the panel.
  registry->RevertEdit();
  EXPECT_EQ(log.notes.size(), 1u) << "no snapshot: nothing";
  registry->BeginEdit();
  // Changed on the model itself, as an edit would do; RevertEdit has to put back the value that
  // BeginEdit recorded, announce the change and drop the snapshot.
  a->displayInInspectorView = false;
  registry->RevertEdit();
  EXPECT_TRUE(a->displayInInspectorView);
  EXPECT_EQ(log.notes.back(), "changed");
  EXPECT_TRUE(fs::exists(file));
  EXPECT_FALSE(registry->HasVisibilitySnapshot());
}

// Scope 0 is "this", 1 is "these" and 2 is anything else. Brackets may be left out and blanks are
// ignored even inside the word, but case counts: "This" gives 2.
TEST(PaneletteModels, TargetsTextPositionsAndColumns) {
  struct Case {
    const char* target;
    int32_t scope;
  } cases[] = {{"this", 0}, {"[[this]]", 0}, {" [[ th is ]] ", 0}, {"This", 2},
               {"[[these]]", 1}, {"[[kMDItemWhere]]", 2}};
  for (const Case& c : cases)
    EXPECT_EQ(PaneletteModel::TargetScope(C(c.target)), c.scope) << c.target;
  auto model = PaneletteModel::ForTarget(PaneletteModel::kThumbnail, C("p"), CString(), C("this"),
                                         {});
  ASSERT_TRUE(model);
  EXPECT_EQ(model->targetScope, 0);
  EXPECT_STREQ(model->GetKindName(), "Thumbnail");
  model->SetTextPosition(C("Bottom"));
  EXPECT_EQ(S(model->textPosition), "Bottom");
  EXPECT_TRUE(model->TextBelow());
  // A position the model does not take becomes "right" instead of being stored, whereas "Bottom"
  // above keeps its spelling and still counts as below.
  model->SetTextPosition(C("left"));
  EXPECT_EQ(S(model->textPosition), "right");
  EXPECT_FALSE(model->TextBelow());
  // No kind has this number, so the name falls back to a fixed word.
  model->kind = 7;
  EXPECT_STREQ(model->GetKindName(), "Undefined");

  // Two columns of 128 with three gaps of 2 use 262 of the 300 pixels; the 38 left are shared by
  // two columns, 19 each. At 131 there is nothing to share and the result is 0, never negative.
  EXPECT_EQ(PaneletteExtraWidth(300, 128, 2), 19);
  EXPECT_EQ(PaneletteExtraWidth(131, 128, 2), 0);

  PanelModelRef panel = PanelModel::Make(C("P"), CString(), true, false, 0);
  panel->AddPanelette(model);
  // The model is named "p", so this one named "P" is turned away by the rule that ignores case.
  panel->AddPanelette(PaneletteModel::ForNodes(0, C("P"), CString(), {}, {}));
  EXPECT_EQ(panel->panelettes.size(), 1u) << "a name in other case is not added twice";
  panel->RemovePanelette(C("p"));
  EXPECT_TRUE(panel->panelettes.empty());
}

// The program writes the settings at exit through the hook the side panels
// install.
TEST_F(PanelRegistry, TheProgramsExitWritesTheSettings) {
  InstallSidePanels();
  const ShellSaver save = GetShellSaver(ShellSave::kPanelRegistry);
  // Called ahead of the assertion, which would leave the test early and skip it. The saver fetched
  // above is a local copy and stays usable.
  ForgetStandardPanelMakers();
  ASSERT_NE(save, nullptr);
  registry->AddPanel(Panel("Camera"));
  // Called directly, as the exit would do. SetUp removed the file, so the entry found in it must
  // have been written by this test.
  save();
  EXPECT_NE(Read(file).find("displayName='Camera'"), std::string::npos);
}

} // namespace
} // namespace KelvraUI::panel_registry_tests
