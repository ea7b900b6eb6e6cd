// The script class "Document" and "app.documents" over real browser
// documents (with a node adapter that answers from its fields).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "application/browser/BrowserDocuments.h"
#include "application/browser/WindowSidePanels.h"
#include "application/browser/tests/BrowserTestSupport.h"
#include "application/shell/DocumentHost.h"
#include "application/shell/SortCriteria.h"
#include "scripting/host/KelvraDomApp.h"
#include "scripting/host/KelvraDomDocument.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scripting/host/ScriptThumbnail.h"
#include "scripting/host/ScriptingHost.h"
#include "scripting/host/tests/ScriptTestSupport.h"
#include "scripting/model/ObjectModel.h"
#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/nbcore/Localizer.h"

namespace KelvraScripting {
namespace {

using KelvraUI::BrowserDocument;
using KelvraUI::testing::C;
using Tarvo::CString;
using KelvraUI::testing::S;
using NbCore::String;
using NbCore::Variant;

/// Keeps the view mode and the sort it is given.
class ModeAdapter : public KelvraUI::testing::FakeAdapter {
public:
  int32_t GetViewMode() override { return mode; }
  void SetViewMode(int32_t m) override { mode = m; }
  // Hands out the field itself, so a test that assigns to sort changes what the document reads.
  KelvraUI::SortCriterion& GetSortCriterion() override { return sort; }
  bool IsSortReversed() override { return reversed; }
  bool AddNodeCell(const KelvraUI::BrowserNodeRef& node, bool select) override {
    added.emplace_back(node, select);
    return true;
  }
  // Replaces the key and the direction but leaves valueType as it was. The count of calls shows
  // whether a script's assignment got this far.
  void SetSortCriterionByKey(const Tarvo::CString& key, bool descending, bool) override {
    sort.key = key;
    reversed = descending;
    ++sorts;
  }
  int32_t mode = 0;
  KelvraUI::SortCriterion sort;
  bool reversed = false;
  int sorts = 0;
  std::vector<std::pair<KelvraUI::BrowserNodeRef, bool>> added;
};

// Starts scripting over the base fixture's process and opens documents whose adapter 1 is a
// ModeAdapter. The adapters are kept in opening order, so modes[0] belongs to the first document
// and modes.back() to the latest.
class ScriptDocumentTest : public KelvraUI::testing::BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // A skip in the base SetUp returns from that function alone, so it has to be asked for here
    // before the process is used.
    if (IsSkipped()) {
      return;
    }
    UseBrowserDocuments();
    InstallScriptObjectModel(); // the documents hand out Thumbnails
    ASSERT_TRUE(StartScripting(process.get(), 0));
    ASSERT_TRUE(StartScripting(process.get(), 1));
  }
  void TearDown() override {
    // TearDown also runs after a skip, so stopping has to cope with scripting that was never
    // started. The two hooks below are not part of the fixture and would outlive it, so they are
    // cleared before the next test.
    StopScripting();
    SetScriptClassRegistrar(nullptr);
    ThumbnailBase::SetMaker(nullptr);
    BrowserTest::TearDown();
  }
  /// Opens a document through the application, as a script's window is.
  BrowserDocument* OpenDocument(const std::string& folder) {
    auto* document = static_cast<BrowserDocument*>(process->NewBrowserDocument(C(folder), true));
    EXPECT_NE(document, nullptr) << folder;
    auto adapter = std::make_unique<ModeAdapter>();
    // Number 1 is freed first so that the fake can be registered under it.
    document->GetWindow()->UnregisterNodeAdapter(1);
    EXPECT_TRUE(document->GetWindow()->RegisterNodeAdapter(1, adapter.get()));
    // The window is given a bare pointer, so the adapter is owned here and outlives TearDown;
    // moving the unique_ptr does not move the object.
    modes.push_back(std::move(adapter));
    return document;
  }
  static std::string Eval(const std::string& text) { return testing::EvalScript(text); }
  std::vector<std::unique_ptr<ModeAdapter>> modes;
};

// The dictionary the start makes current holds every class's table in its
// order, once however often scripting starts.
TEST_F(ScriptDocumentTest, TheClassDictionaryHoldsEveryClassTableInItsOrderAfterEachStart) {
  const std::vector<std::string> order = {
      "App", "BitmapData", "CacheElement", "CacheData", "Color", "Document", "ExtensionHandler", "ExtensionModel",
      "FilterDescription", "globals", "Infoset", "InfosetMemberDescription", "MenuElement", "MenuElement",
      "Thumbnail", "Metadata", "ModalOperator", "ProgressOperator", "TextPanelette", "ThumbnailPanelette",
      "IconListPanelette", "InspectorPanel", "Preferences", "Favorites", "SearchCriteria", "SearchDefinition",
      "SearchDetails", "SearchCondition", "SearchSpecification", "Operand", "Rank", "Scope", "QuickSearchItem",
      "SortCriterion", "TabbedPalette", "AEApp", "MacOS"};
  // The first pass looks at the fixture's own start. The second stops and starts again, so a start
  // that added its rows to the old ones would double the list.
  for (int start = 0; start < 2; ++start) {
    if (start == 1) {
      StopScripting();
      ASSERT_TRUE(StartScripting(process.get(), 1));
    }
    const NbCore::Dictionary* dictionary = NbCore::Dictionary::get();
    ASSERT_NE(dictionary, nullptr);
    const auto& rows = dictionary->rows();
    std::vector<std::string> names;
    for (const auto& row : rows) {
      names.emplace_back(row.className);
      EXPECT_NE(row.properties, nullptr) << row.className;
      EXPECT_STREQ(row.applicationName, "Tovik Kelvra");
    }
    // A mismatch has to end the test here, because the checks after it use fixed row numbers.
    ASSERT_EQ(names, order) << "start " << start;
    EXPECT_EQ(rows[0].properties, KelvraDomApp::MemberTable());
    EXPECT_NE(rows[12].properties, rows[13].properties) << "the element's table, then the factory's";
    // A lookup by name answers the first of two rows with the same name, here 12 and not 13.
    EXPECT_EQ(dictionary->find(NbCore::String("MenuElement")), rows[12].properties);
    EXPECT_EQ(rows[16].properties, rows[17].properties) << "the two operators share one table";
  }
}

TEST_F(ScriptDocumentTest, DocumentsByIndexCompareByWindowAndAnswerTheirMembers) {
  BrowserDocument* first = OpenDocument(Folder("one"));
  OpenDocument(Folder("two"));
  // The count is asked of the process, and since indexes start at 0 it is also the first index out
  // of range, which throws 41.
  const std::size_t count = process->CountBrowserDocuments();
  const struct {
    std::string script;
    std::string expected;
  } cases[] = {
      {"app.documents.length", std::to_string(count)},
      {"try { app.documents[" + std::to_string(count) + "]; 'no' } catch (e) { e.number }", "41"},
      {"app.documents[0] == app.documents[0]", "true"},
      {"app.documents[0] === app.documents[0]", "false"},
      {"app.documents[0] == app.documents[1]", "false"},
      {"app.documents[0] == new Color()", "false"},
      {"app.documents[0].id", std::to_string(first->GetDocumentNumber())},
      {"String(app.documents[0].hwnd)", "undefined"},
      {"d = app.documents[0]; d.thumbnailViewMode = 'LIST'; d.thumbnailViewMode", "list"},
      {"try { d.thumbnailViewMode = 'grid'; 'no' } catch (e) { e.number + ' ' + d.thumbnailViewMode }", "19 list"},
      {"d.thumbnailViewMode = 'Details'; d.thumbnailViewMode", "details"},
      {"d.owner = 'tool'; d.owner", "tool"},
      {"d.noItems = 42; d.noItems", "42"},
      {"d.allowDrags = 0; d.allowDrags", "false"},
      {"try { d.execJS('x'); 'no' } catch (e) { e.number }", "-36"},
      {"try { d.print(); 'no' } catch (e) { e.number }", "-36"},
      {"try { d.jsFuncs = 3; 'no' } catch (e) { e.number }", "21"},
      {"try { d.position = { x: 1 }; 'no' } catch (e) { e.number }", "19"},
      {"try { d.select('a'); 'no' } catch (e) { e.number }", "20"},
      {"d.previewLooping && d.updateMenuEnabled", "true"},
      {"d.presentationMode", "browser"},
      {"try { d.chooseMenuItem('x'); 'no' } catch (e) { e.number }", "24"},
  };
  // The rows run in order and share the global d, so a row can depend on the ones before it.
  // Setting 'LIST' reads back 'list', and the refused 'grid' throws 19 and leaves 'list' in place.
  // Two accesses to one index give different script objects, which is why == holds through the
  // window while === does not.
  for (const auto& c : cases) {
    EXPECT_EQ(Eval(c.script), c.expected) << c.script;
  }
  EXPECT_EQ(modes[0]->mode, 1); // "Details"
  EXPECT_EQ(S(first->GetOwner()), "tool");
}

TEST_F(ScriptDocumentTest, SortsTakeTheFirstItemWithANameAndADirection) {
  OpenDocument(Folder("sorted"));
  ModeAdapter& adapter = *modes.back();
  // Seeds the sort that the first row reads and that the second, whose assignment is ignored,
  // still finds.
  adapter.sort.key = CString("date-created");
  adapter.sort.valueType = CString("date");
  const struct {
    const char* script;
    const char* expected;
  } cases[] = {
      {"var s = app.documents[0].sorts[0]; s.type + ' ' + s.name + ' ' + s.reverse", "date date-created false"},
      {"app.documents[0].sorts = [{ name: 'name' }]; app.documents[0].sorts[0].name", "date-created"},
      {"app.documents[0].sorts = [{}, 3, { name: 'name', reverse: true }, { name: 'size', reverse: false }]; "
       "var t = app.documents[0].sorts[0]; t.name + ' ' + t.reverse",
       "name true"},
      {"try { app.documents[0].sorts = 'name'; 'no' } catch (e) { e.number }", "19"},
  };
  // An item counts when it has both a name and a reverse value. In the third row {} and 3 are
  // passed over, 'name' with true is taken, and 'size' after it is ignored.
  for (const auto& c : cases) {
    EXPECT_EQ(Eval(c.script), c.expected) << c.script;
  }
  // One call for three assignments: the list without a usable item and the plain string never
  // reach the adapter.
  EXPECT_EQ(adapter.sorts, 1);
}

TEST_F(ScriptDocumentTest, AddThumbnailGivesTheContentTheNamedItemUnselected) {
  const std::string folder = Folder("adds");
  File("adds/a.jpg");
  OpenDocument(folder);
  const ModeAdapter& adapter = *modes.back();
  const struct {
    std::string script;
    std::string expected;
  } cases[] = {
      {"String(app.documents[0].addThumbnail('" + folder + "/a.jpg'))", "undefined"},
      {"try { app.documents[0].addThumbnail(); 'no' } catch (e) { e.number }", "20"},
      {"try { app.documents[0].addThumbnail('a', 'b'); 'no' } catch (e) { e.number }", "20"},
      {"try { app.documents[0].addThumbnail(3); 'no' } catch (e) { e.number }", "19"},
  };
  // No argument and two arguments both throw 20, while one argument of the wrong type throws 19.
  for (const auto& c : cases) {
    EXPECT_EQ(Eval(c.script), c.expected) << c.script;
  }
  ASSERT_EQ(adapter.added.size(), 1u) << "only the call that named an item adds";
  EXPECT_EQ(adapter.added[0].first, Node(folder + "/a.jpg"));
  EXPECT_FALSE(adapter.added[0].second) << "added without selecting it";
}

TEST_F(ScriptDocumentTest, DisplayInspectorViewShowsAndHidesTheInspectorUnderBothNames) {
  BrowserDocument* document = OpenDocument(Folder("inspect"));
  const struct {
    const char* script;
    const char* expected;
  } cases[] = {
      {"d = app.documents[0]; d.displayInspectorView = false; d.displayInspectorView + ' ' + d.displayPivotView",
       "false false"},
      {"d.displayPivotView = true; d.displayInspectorView + ' ' + d.displayPivotView", "true true"},
      {"d.displayInspectorView = true; d.displayInspectorView", "true"},
      {"d.displayInspectorView = false; d.displayPivotView", "false"},
  };
  // The rows switch between the two names, so each is seen to write what the other reads.
  for (const auto& c : cases) {
    EXPECT_EQ(Eval(c.script), c.expected) << c.script;
  }
  EXPECT_FALSE(document->GetWindow()->SidePanels().IsPanelShown(C("inspectorTab")));
}

TEST_F(ScriptDocumentTest, GetSelectionKeepsTheFilteredExtensionsInAnyCase) {
  const std::string folder = Folder("pics");
  File("pics/a.JPG");
  File("pics/b.tif");
  File("pics/c.png");
  File("pics/noext");
  Folder("pics/sub.jpg");
  BrowserDocument* document = OpenDocument(folder);
  ModeAdapter& adapter = *modes.back();
  // The selection is put into the adapter directly; the folder 'sub.jpg' is there to tell a match
  // by extension from a test for files.
  for (const char* name : {"a.JPG", "b.tif", "c.png", "noext", "sub.jpg"}) {
    adapter.selection.push_back(Node(folder + "/" + name));
  }
  (void)document;
  const struct {
    const char* filter;
    const char* names;
  } cases[] = {
      {"'JPG, tif'", "a.JPG,b.tif,sub.jpg"},
      {"'  png '", "c.png"},
      {"'*'", "a.JPG,b.tif,c.png,noext"},
      {"''", "a.JPG,b.tif,c.png,noext,sub.jpg"},
      {"'jp'", ""},
  };
  // Extensions are split at commas, trimmed and compared whole without regard to case, so 'jp'
  // finds nothing. A named extension also matches the folder 'sub.jpg'; '*' takes files, with or
  // without an extension, and drops the folder; the empty filter keeps the whole selection.
  for (const auto& c : cases) {
    EXPECT_EQ(Eval(std::string("var s = app.documents[0].getSelection(") + c.filter +
                   "), n = []; for (var i = 0; i < s.length; i++) n.push(s[i].name); n.join()"),
              c.names)
        << c.filter;
  }
  EXPECT_EQ(Eval("app.documents[0].selectionLength"), "5");
}

TEST_F(ScriptDocumentTest, AfterItsWindowClosesEveryMemberAnswersTwo) {
  BrowserDocument* document = Open(Folder("gone"));
  // Two wrappers over one document, made outside the engine, so the test holds their references
  // and releases them at the end.
  auto* kept = new KelvraDomDocument(document);
  auto* twin = new KelvraDomDocument(document);
  Variant result;
  EXPECT_EQ(kept->get(NbCore::MemberID("id  "), result, nullptr), 0);
  EXPECT_TRUE(*kept == *twin);
  // The fixture's list has to lose the pointer before the delete, or later cleanup would meet a
  // destroyed document.
  documents.erase(std::find(documents.begin(), documents.end(), document));
  delete document;
  EXPECT_EQ(kept->GetDocument(), nullptr);
  EXPECT_EQ(kept->get(NbCore::MemberID("id  "), result, nullptr), 2);
  EXPECT_EQ(kept->put(NbCore::MemberID("ownr"), Variant(String("x")), nullptr), 2);
  EXPECT_EQ(kept->call(NbCore::MemberID("Gsel"), NbCore::Array(), result, nullptr), 2);
  // Two wrappers without a document are not equal, although both would now answer null for it.
  EXPECT_FALSE(*kept == *twin);
  twin->release();
  kept->release();
}

TEST_F(ScriptDocumentTest, TheConstructorWantsOneArgument) {
  for (const char* script : {"new Document()", "new Document('a', 'b')"}) {
    GetScriptEngine()->clearError();
    Variant result;
    // evaluate answers true even though the constructor failed; the failure shows in the engine's
    // error code. The error is cleared before each script so that a 20 left by the first cannot
    // stand in for the second.
    EXPECT_TRUE(GetScriptEngine()->evaluate(String(script), &result, 0, 0, 0, nullptr, 0));
    EXPECT_EQ(GetScriptEngine()->getError().getCode(), 20) << script;
  }
  GetScriptEngine()->clearError();
}

} // namespace
} // namespace KelvraScripting
