//===- application/browser/tests/SearchHangerTests.cpp --------------------===//
//
// The search hanger's description of a search, its frames for a finished
// search, a smart collection and a running search, the linked-files
// hanger's Missing Files dialog, the list view's header and the Export
// panel's pane, in real browser windows over real folders.
//
//===----------------------------------------------------------------------===//
#include "application/browser/tests/BrowserTestSupport.h"

#include "application/browser/WindowCommandServices.h"
#include "application/shell/InterfaceTheme.h"
#include "core/fs/FileSystemExtension.h"
#include "core/metadata/DateFormatting.h"
#include "core/nodes/Infoset.h"
#include "core/search/SearchModel.h"
#include "core/query/SearchSpecification.h"
#include "framework/controls/CStaticText.h"
#include "framework/docking/CTabPane.h"
#include "framework/drawing/CFont.h"
#include "framework/views/CFramePane.h"
#include "application/browser/WindowHangers.h"
#include "application/browser/WindowWorkspaceState.h"
#include "application/browser/WindowSidePanels.h"

namespace KelvraUI::testing {
namespace {

using KelvraCore::SearchCondition;
using KelvraCore::SearchSpecification;
using Tarvo::CObjID;
using Tarvo::CRectL;

// Tests the bars above the thumbnails and the Export panel's pane. Descriptions are checked first
// as plain text, made from search specifications and a scope node without any window. The other
// tests open a window; two of them add the hangers' panes by hand under the IDs the hangers use,
// initialise the hangers, set the watched node and then read which parts are shown. The watched
// node decides what a hanger displays, so it has to be set before the hanger is shown or updated.
SearchCondition Condition(const char* field, int32_t op, const char* value) {
  return {C(field), op, C(value), CString()};
}

// The static helpers find parts by ID and tolerate a missing one: the lookup records a failure
// naming the part, and Shown and Results then answer "hidden" or an empty string instead of using
// a null pane.
class SearchHanger : public BrowserTest {
protected:
  // An empty part names the hanger itself, without a trailing slash: "SearchHanger" and "" give
  // Kelvra/BrowserWindow/SearchHanger, while "Title" gives
  // Kelvra/BrowserWindow/SearchHanger/Title.
  static std::string Id(const char* hanger, const char* part) {
    return std::string("Kelvra/BrowserWindow/") + hanger + (part[0] ? "/" : "") + part;
  }
  /// The thumbnails group with the search, linked-files and list-view
  /// hangers and their parts, as the content panel's layout has them.
  void AddHangers(BrowserWindow* window) {
    auto* main = dynamic_cast<Tarvo::CView*>(
        window->FindChildPane(CObjID("Kelvra/BrowserWindow/MainFrame"), true));
    ASSERT_NE(main, nullptr);
    auto* group = new Tarvo::CFramePane(*main, CRectL(0, 0, 500, 600), CRectL(), 0, 0,
                                        CObjID("Kelvra/BrowserWindow/ThumbnailsGroup"),
                                        Tarvo::kFrameEmpty);
    auto frame = [](Tarvo::CView& parent, const std::string& id, CRectL r) {
      return new Tarvo::CFramePane(parent, r, CRectL(), 0, 0, CObjID(id.c_str()),
                                   Tarvo::kFrameEmpty);
    };
    auto text = [](Tarvo::CView& parent, const std::string& id, CRectL r) {
      return new Tarvo::CStaticText(parent, r, Tarvo::CFlags<unsigned long>(Tarvo::kView_NoOptions),
                                    Tarvo::CFlags<unsigned long>(0), CObjID(id.c_str()), CString(),
                                    Tarvo::CFont(), Tarvo::kAlign_Default, Tarvo::kAlign_Default,
                                    false, false);
    };
    Tarvo::CFramePane* search = frame(*group, Id("SearchHanger", ""), CRectL(0, 0, 500, 36));
    // The layout test counts on these rectangles: this frame spans 300 to 480, and the next two
    // are 120 and 80 wide but start elsewhere, so moving them can be seen.
    frame(*search, Id("SearchHanger", "SearchControlFinishedSearchFrame"), CRectL(300, 0, 480, 36));
    frame(*search, Id("SearchHanger", "SearchControlFinishedCollectionFrame"),
          CRectL(10, 0, 130, 36));
    frame(*search, Id("SearchHanger", "SearchControlInProgressFrame"), CRectL(20, 0, 100, 36));
    frame(*search, Id("SearchHanger", "SaveAsSmartCollectionButton"), CRectL(310, 5, 400, 30));
    // The text starts out reaching to 490, underneath the frames, so that the layout has to
    // shorten it.
    text(*search, Id("SearchHanger", "SearchResults"), CRectL(5, 5, 490, 30));
    text(*search, Id("SearchHanger", "Title"), CRectL(5, 0, 60, 5));
    Tarvo::CFramePane* linked = frame(*group, Id("LinkedFilesHanger", ""), CRectL(0, 0, 500, 36));
    text(*linked, Id("LinkedFilesHanger", "MissingFileText"), CRectL(5, 5, 300, 30));
    frame(*linked, Id("LinkedFilesHanger", "ShowMissingFilesButton"), CRectL(310, 5, 400, 30));
    Tarvo::CFramePane* list = frame(*group, Id("ListViewHanger", ""), CRectL(0, 0, 500, 18));
    frame(*list, Id("ListViewHanger", "ListViewHeader"), CRectL(0, 0, 500, 18));
    // Comes last, when all the panes above are in place under their IDs.
    window->Hangers().InitHangers();
  }
  static Tarvo::CPane* Part(BrowserWindow* window, const char* hanger, const char* part) {
    Tarvo::CPane* pane = window->FindChildPane(CObjID(Id(hanger, part).c_str()), true);
    EXPECT_NE(pane, nullptr) << part;
    return pane;
  }
  // A missing part counts as hidden, but the test still fails, because Part has already recorded
  // it.
  static bool Shown(BrowserWindow* window, const char* part) {
    Tarvo::CPane* pane = Part(window, "SearchHanger", part);
    return pane != nullptr && pane->IsShown();
  }
  static std::string Results(BrowserWindow* window) {
    auto* text = dynamic_cast<Tarvo::CStaticText*>(Part(window, "SearchHanger", "SearchResults"));
    return text != nullptr ? S(text->Text()) : std::string();
  }
};

TEST_F(SearchHanger, DescriptionsReadTheConditionsTheirOperatorsAndTheFolder) {
  // The scope folder's name ends up in the descriptions, and the node is also what lets fields
  // such as the file size be looked up.
  KelvraNodeRef holiday = Node(Folder("Holiday"));
  SearchSpecification either;
  either.conditionList = {Condition("filename", SearchCondition::kContains, "beach"),
                          Condition("keyword", SearchCondition::kContains, "sun")};
  // Conjunction 1 joins the conditions with OR; the next search leaves the default, which reads as
  // AND.
  either.conjunction = 1;
  // This specifier is what adds "and all subfolders"; the search after this one has none and ends
  // with the folder's name.
  either.scopeSpecifiers = {C("recursive")};
  SearchSpecification both;
  // "Exists" takes no value, so the text ends after the operator with no empty quotes.
  both.conditionList = {Condition("filename", SearchCondition::kExists, ""),
                        Condition("filesize", SearchCondition::kGreater, "1536000"),
                        Condition("mimetype", SearchCondition::kEquals, "image/jpeg")};
  SearchSpecification quick;
  quick.quickSearchItem = C("kelvra");
  // The value contains characters that could be taken for placeholders or escapes. It must come
  // through unchanged, so text put into a pattern may not be expanded a second time.
  quick.quickSearchValue = C("it's ^1 100%");
  SearchSpecification odd;
  // Operator 12 lies just above 11, which does have a text, as checked below.
  odd.conditionList = {Condition("filename", 12, "x"), Condition("nosuchfield", 8, "y")};
  odd.conjunction = 7;
  struct Case {
    const SearchSpecification* search;
    const char* text;
  } cases[] = {
      {&either,
       "Filename contains \"beach\" OR Keywords contains \"sun\" in \"Holiday\" and all subfolders"},
      {&both,
       "Filename exists AND File Size is greater than \"1500 KB\" AND Document Type equals "
       "\"JPEG file\" in \"Holiday\""},
      {&quick, "Find \"it's ^1 100%\" in \"Holiday\" and all subfolders with Kelvra Search: "
               "Current Folder"},
      // An unknown operator has no text; an unknown conjunction an empty
      // pattern, so the conditions read as nothing.
      {&odd, " in \"Holiday\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(S(WindowHangers::MakeSearchDescription(*c.search, holiday)), c.text);

  // Values above and below the known operators give an empty string, so a lookup by number has to
  // check both ends.
  EXPECT_TRUE(WindowHangers::GetOperatorText(12).IsEmpty());
  EXPECT_TRUE(WindowHangers::GetOperatorText(-1).IsEmpty());
  // The operator text comes back with its key in front; the descriptions above show only the part
  // after the equals sign.
  EXPECT_EQ(S(WindowHangers::GetOperatorText(11)), "$$$/Kelvra/BrowserWindow/Operator/EndsWith=ends with");
  EXPECT_TRUE(WindowHangers::GetConjunctionPattern(2).IsEmpty());
  // Dates as the metadata's formatter writes them; no scope, no criteria.
  EXPECT_EQ(WindowHangers::FormatCriterionValue(C("2009-3-5"), C("datecreated"), holiday),
            KelvraCore::FormatDateString(C("2009-3-5")));
  // The field's type is found through the scope node. With a null node the type is 0 and the label
  // empty.
  EXPECT_EQ(WindowHangers::GetCriterionType(C("filesize"), holiday), 4);
  EXPECT_EQ(WindowHangers::GetCriterionType(C("filesize"), KelvraNodeRef()), 0);
  EXPECT_TRUE(WindowHangers::GetCriterionLabel(C("filesize"), KelvraNodeRef()).IsEmpty());
  // With no scope the type is unknown, so the value is returned as it was given, in bytes and
  // without a unit.
  EXPECT_EQ(S(WindowHangers::FormatCriterionValue(C("1536000"), C("filesize"), KelvraNodeRef())),
            "1536000");
  // 5368709120 does not fit in 32 bits; dividing by 1024 gives 5242880, so the value has to be
  // read and divided in a wider type.
  EXPECT_EQ(S(WindowHangers::FormatCriterionValue(C("5368709120"), C("filesize"), holiday)),
            "5242880 KB")
      << "five gigabytes keep their sign";
}

TEST_F(SearchHanger, TheFramesFollowTheSearchAndTheTextFollowsTheInterface) {
  BrowserDocument* document = Open(Folder("Holiday"));
  BrowserWindow* window = document->GetWindow();
  AddHangers(window);
  // Only the layout is tested up to the next blank line, before any node is watched. Frame widths
  // are kept: 480 - 120 = 360 for the collection frame and 480 - 80 = 400 for the progress frame.
  window->Hangers().LayoutSearchHanger();
  // The collection and progress frames end where the finished frame ends;
  // the text stops 5 pixels before the leftmost of two frames.
  EXPECT_EQ(Part(window, "SearchHanger", "SearchControlFinishedCollectionFrame")->EnclosureView(),
            CRectL(360, 0, 480, 36));
  EXPECT_EQ(Part(window, "SearchHanger", "SearchControlInProgressFrame")->EnclosureView(),
            CRectL(400, 0, 480, 36));
  // The finished frame starts at 300 and the collection frame now at 360; the smaller less 5 is
  // 295.
  EXPECT_EQ(Part(window, "SearchHanger", "SearchResults")->EnclosureView().right, 295);

  KelvraCore::FSSearchModel::Register(); // as core start-up does
  SearchSpecification search;
  search.conditionList = {Condition("filename", SearchCondition::kContains, "beach")};
  // The search travels as a URI: it is written into one here, and GetNode turns that into the node
  // the window watches. An empty URI would mean that no search node can be made.
  const CString uri = KelvraCore::FileSystemExtension::Instance()->GetKelvraUriForSearch(
      Node(Folder("Holiday")), search);
  ASSERT_FALSE(uri.IsEmpty());
  KelvraNodeRef results = KelvraNode::GetNode(uri);
  ASSERT_TRUE(results);
  window->SetWatchedNode(results);
  window->Hangers().ShowSearchHanger();
  // The description is recovered from the node alone, which shows that condition and folder
  // survive the trip through the URI.
  EXPECT_EQ(Results(window), "Filename contains \"beach\" in \"Holiday\"");
  // While the results are asked for (no core runs here to give them),
  // only the progress frame shows.
  ASSERT_TRUE(window->IsChildrenRequestPending());
  EXPECT_FALSE(Shown(window, "SearchControlFinishedSearchFrame"));
  EXPECT_FALSE(Shown(window, "SearchControlFinishedCollectionFrame"));
  EXPECT_TRUE(Shown(window, "SearchControlInProgressFrame"));

  auto* text = dynamic_cast<Tarvo::CStaticText*>(Part(window, "SearchHanger", "SearchResults"));
  ASSERT_NE(text, nullptr);
  // Light grey on a dark interface, black on a light one.
  for (int32_t level : {0, 214}) {
    // The theme is forgotten after each change of the preference, so that the update works from
    // the new brightness and not from a theme made earlier.
    GetPreferences()->SetLong(C("UIBrightness"), level);
    ForgetInterfaceTheme();
    window->Hangers().UpdateSearchHanger();
    EXPECT_EQ(text->Font().Data().osForeground.red, level == 0 ? 0xF0F0 : 0) << level;
  }
  // Both steps are repeated for the default, so later tests see neither the preference nor a theme
  // made from it.
  GetPreferences()->RemoveValue(C("UIBrightness"), true);
  ForgetInterfaceTheme();

  // A plain folder, listed, has no description and the finished frame. A
  // core worker reads the listing; once read, the scan (which the content
  // pane starts as it rebuilds) ends at once.
  Node(Folder("Holiday"))->WaitForInfoset(KelvraCore::kChildrenInfoset);
  window->SetWatchedNode(Node(Folder("Holiday")));
  // The children have been read by now, so the listing ends without leaving a request pending.
  // That is what moves the hanger from the progress frame to the finished one.
  window->GetContentSource()->StartListing(*window->GetNodeAdapter());
  ASSERT_FALSE(window->IsChildrenRequestPending());
  window->Hangers().UpdateSearchHanger();
  // The earlier search text must be cleared, not left standing, when the watched node is no
  // search.
  EXPECT_EQ(Results(window), "");
  EXPECT_TRUE(Shown(window, "SearchControlFinishedSearchFrame"));
  EXPECT_FALSE(Shown(window, "SearchControlFinishedCollectionFrame"));
  EXPECT_FALSE(Shown(window, "SearchControlInProgressFrame"));
  EXPECT_TRUE(Shown(window, "SaveAsSmartCollectionButton"));
}

TEST_F(SearchHanger, TheMissingFilesDialogAndTheListViewHeaderFollowTheirHangers) {
  // Stands in for the window's commands and records each details table as its title and row count,
  // so no dialog opens during the test.
  struct Details final : RecordedWindowCommands {
    void ShowDetailsTable(BrowserWindow&, const CString& title,
                          const std::vector<CString>& rows) override {
      shown.push_back(S(title) + " " + std::to_string(rows.size()));
    }
    std::vector<std::string> shown;
  } details;
  // The object is local to the test and is installed before the window opens, so that window's
  // calls reach it.
  UseWindowCommands(details);
  BrowserDocument* document = Open(Folder("Holiday"));
  BrowserWindow* window = document->GetWindow();
  AddHangers(window);
  window->SetWatchedNode(Node(Folder("Holiday")));
  // The dialog is asked for and reported as shown even when there is nothing to list: the record
  // reads "Missing Files 0".
  EXPECT_TRUE(window->Hangers().ShowMissingFilesDialog());
  EXPECT_EQ(details.shown, std::vector<std::string>{"Missing Files 0"});

  // A folder with no linked members leaves the text hidden and the button off.
  window->Hangers().ShowLinkedFilesHanger();
  EXPECT_FALSE(Part(window, "LinkedFilesHanger", "MissingFileText")->IsShown());
  // The button is disabled rather than hidden, unlike the text, so the two are checked in
  // different ways.
  EXPECT_FALSE(Part(window, "LinkedFilesHanger", "ShowMissingFilesButton")->IsAble());

  // Both the hanger's own flag and the header pane are checked in each state, since the two could
  // drift apart.
  Tarvo::CPane* header = Part(window, "ListViewHanger", "ListViewHeader");
  window->Hangers().ShowListViewHanger();
  EXPECT_TRUE(window->Hangers().IsListViewHangerShown());
  EXPECT_TRUE(header->IsShown());
  window->Hangers().HideListViewHanger();
  EXPECT_FALSE(window->Hangers().IsListViewHangerShown());
  EXPECT_FALSE(header->IsShown());
}

TEST_F(SearchHanger, TheExportPaneIsBuiltOnRequestAndLeftHidden) {
  BrowserWindow* window = Open(Folder("Holiday"))->GetWindow();
  // Applying a named workspace gives the panels a known arrangement before the pane is looked at.
  window->WorkspaceState().ApplyWorkspace(CString("$$$/Kelvra/Workspace/LightTable=Light Table"));
  PBrowserTabPanel* panel = window->GetTabHub()->FindPanel(C("publishTab"));
  ASSERT_NE(panel, nullptr);
  // With false the call only looks: it returns null if the pane has not been built. Pane and
  // visibility are noted here, before the next call can change them.
  Tarvo::CTabPane* before = window->SidePanels().GetPublishPane(false);
  const bool wasShown = window->SidePanels().IsPanelShown(C("publishTab"));
  Tarvo::CTabPane* pane = window->SidePanels().GetPublishPane(true);
  ASSERT_NE(pane, nullptr);
  // Once built, the pane is kept: a plain lookup returns the same one and does not make another.
  EXPECT_EQ(window->SidePanels().GetPublishPane(false), pane);
  // Either starting state is accepted. If the request had to build the pane, the panel must end up
  // in no column and hidden; if the pane was already there, the request returns it and leaves its
  // visibility alone.
  if (before == nullptr) {
    EXPECT_EQ(panel->Enclosure(), kNoEnclosure) << "built, then put away";
    EXPECT_FALSE(window->SidePanels().IsPanelShown(C("publishTab")));
  } else {
    EXPECT_EQ(pane, before);
    EXPECT_EQ(window->SidePanels().IsPanelShown(C("publishTab")), wasShown);
  }
}

} // namespace
} // namespace KelvraUI::testing
