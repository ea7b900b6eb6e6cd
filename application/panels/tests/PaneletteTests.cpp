// Inspector panels in a browser window: display templates evaluated for
// the inspected node, panelettes choosing their nodes and laying out their
// cells, the context menu putting exact texts on the clipboard, the panel
// pane's thumbnail sizes and refreshes, and links whose target a file
// supplies.
#include "application/browser/tests/BrowserTestSupport.h"

#include <cstring>

#include "application/content/BrowserCell.h"
#include "application/content/CellTexts.h"
#include "application/content/tests/InspectorScriptRecorder.h"
#include "application/panels/PivotPane.h"
#include "application/panels/LinkedText.h"
#include "application/panels/Panelette.h"
#include "application/panels/PanelRegistry.h"
#include "application/panels/PivotPanelPane.h"
#include "application/panels/TextTemplates.h"
#include "application/shell/KelvraNodeMessage.h"
#include "application/shell/ScriptServices.h"
#include "application/shell/tests/ScriptServicesFake.h"
#include "core/nodes/MessageData.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "formats/pixels/Pixels.h"
#include "framework/runtime/CMouseState.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CTimer.h"
#include "framework/controls/CScrollPane.h"
#include "platform/app/PlatClipboard.h"
#include "platform/menu/PlatMenu.h"
#include "platform/menu/PlatMenuTesting.h"

namespace KelvraUI::testing {
namespace {

using Tarvo::CPointL;
using Tarvo::CRectL;


// Opens a browser window at the folder "start" and puts a 300 x 700 inspector view in it. The
// nodes under inspection live in a second folder, so a link that wrongly opens something shows as
// a change of the window's location.
class InspectorTest : public BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // The base class may skip the test. Document and view then stay null, and TearDown tests the
    // same condition before it touches them.
    if (IsSkipped())
      return;
    document = Open(Folder("start"));
    folder = Folder("inspected");
    view = new PivotPane(*document->GetWindow(), CRectL(0, 0, 300, 700));
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // The view goes before the registry whose panels it shows, and both go before the base class
      // closes the window. Deleting the registry also keeps panels from reaching the next test. A
      // test that deletes the view itself has to set the pointer to null or to a new view.
      delete view;
      PivotViewPanelRegistry::DeleteInstance();
    }
    BrowserTest::TearDown();
  }

  /// A panel of the panelettes, registered.
  PanelModelRef Register(const char* name, std::vector<boost::shared_ptr<PaneletteModel>> panelettes,
                         int32_t order = 0) {
    // Registered with the given order; with the default, a later panel comes before an earlier
    // one. The names of the panelettes have to differ by more than case, or the second is not
    // added.
    PanelModelRef panel = PanelModel::Make(C(name), CString(), true, false, order);
    for (const auto& p : panelettes)
      panel->AddPanelette(p);
    PivotViewPanelRegistry::Instance()->AddPanel(panel);
    return panel;
  }
  // Kind 0 makes Text cells, 1 Thumbnail cells and 2 Icon cells. Thumbnails need a text position
  // as well, which is why they have a factory of their own; here the text stands on the right.
  static boost::shared_ptr<PaneletteModel> Nodes(int32_t kind, const char* name,
                                                 const std::list<KelvraNodeRef>& nodes,
                                                 const PaneletteRowSources& rows) {
    return kind == PaneletteModel::kThumbnail
               ? PaneletteModel::ThumbnailForNodes(kind, C(name), CString(), nodes, C("right"), rows)
               : PaneletteModel::ForNodes(kind, C(name), CString(), nodes, rows);
  }
  // Returns the first panelette of the pane, or null with or without a recorded failure. A fatal
  // assertion cannot be used in a function that returns a value, so callers check the pointer
  // themselves.
  Panelette* Only(const char* panel) {
    PivotPanelPane* pane = view->FindPane(C(panel));
    EXPECT_NE(pane, nullptr) << panel;
    if (pane == nullptr || pane->Panelettes().empty())
      return nullptr;
    return pane->Panelettes().front();
  }
  static Tarvo::CMouseClick ClickAt(const CPointL& p) {
    return Tarvo::CMouseClick(p, Tarvo::CKeyboardMod(), Tarvo::CSystemTime::Now(), Tarvo::CObjID(),
                              Tarvo::CObjID());
  }
  /// Chooses the item (counting from 1) of the context menu at the point.
  static std::string CopyFromMenu(Panelette& panelette, const CPointL& point, uint16_t item) {
    // A marker for the case that nothing is copied: if no menu opens, this text comes back.
    plat::app::PutClipboardText("before");
    // Has to be set before the click, because the menu is opened and answered inside that call.
    plat::ChooseInNextMenuForTesting(item);
    panelette.ClickContextual(ClickAt(point));
    return plat::app::ClipboardText();
  }

  /// Runs the refresh timer out while it ticks, as 0.25 s passing would.
  void FireRefreshTimer() {
    // Events run after a firing can start the timer again, so it is looked at afresh in each
    // round. Four rounds bound the loop should it keep restarting.
    for (int i = 0; i < 4 && view->RefreshTimer() != nullptr && view->RefreshTimer()->IsTicking();
         ++i) {
      view->RefreshTimer()->Fire(Tarvo::CSystemTime::Now());
      // Run after each firing, so that a refresh posted by the timer is done before the timer is
      // looked at again.
      RunLeftEvents();
    }
  }
  /// A view of that width, visible in the window.
  std::unique_ptr<PivotPane> ViewOfWidth(int32_t width) {
    // Owned by the caller, unlike the fixture's view, so a block can end one view before the next
    // width is tried.
    auto pivot = std::make_unique<PivotPane>(*document->GetWindow(), CRectL(0, 0, width, 700));
    pivot->Show();
    return pivot;
  }
  // Measured in the enclosing view, where the tops of different panes can be compared with each
  // other.
  static int32_t TopOf(const PivotPanelPane* pane) { return pane->EnclosureView().top; }

  BrowserDocument* document = nullptr;
  std::string folder;
  PivotPane* view = nullptr;
};

TEST_F(InspectorTest, TemplatesParseIntoLiteralsMembersScriptsAndLinks) {
  TextTemplateParts parts;
  // Read from the left: literal, member, literal with escaped brackets, script, link with its
  // target in braces and a text after the bar, link without a text, and brackets that name
  // nothing. The kinds are 1 for a literal, 2 for a member, 6 for a script and 7 for a link.
  ParseTextTemplate(C("Name: [[core.immediate.name]] \\[x\\] [[javascript:1+1]]"
                      "[[link:{core.itemContent.tooltip}|Open]][[link:javascript://go]][[no]]"),
                    parts);
  std::vector<int32_t> kinds;
  for (const TextTemplatePart& part : parts)
    kinds.push_back(part.kind);
  EXPECT_EQ(kinds, (std::vector<int32_t>{1, 2, 1, 6, 7, 7, 1}));
  auto it = parts.begin();
  EXPECT_EQ(S(it->text), "Name: ");
  ++it;
  EXPECT_EQ(it->member.infosetKind, KelvraCore::kImmediateInfoset);
  EXPECT_EQ(S(it->member.memberName), "name");
  // The escaped brackets lose their backslashes and join the blanks around them in a single
  // literal part.
  EXPECT_EQ(S((++it)->text), " [x] ");
  EXPECT_EQ(S((++it)->script), "1+1");
  ++it;
  // Braces make the target a member to be looked up for the node, so this part carries a
  // reference, whereas the next one carries the fixed link.
  EXPECT_EQ(it->linkMember.infosetKind, KelvraCore::kItemContentInfoset);
  EXPECT_EQ(S(it->text), "Open");
  EXPECT_EQ(S((++it)->link), "javascript://go");
  EXPECT_EQ(S((++it)->text), "[[no]]") << "no reference: the text stays";

  TextTemplateParts none;
  ParseTextTemplate(CString(), none);
  EXPECT_TRUE(none.empty());

  // Evaluated for a node: its name, a link the template wrote, and one a
  // value supplied.
  const KelvraNodeRef file = Node(File("inspected/a.jpg", 10));
  // The value is itself spelled like a script link, the case in which the origin of a link
  // matters. The infoset is then marked good, so evaluation has a finished value to read.
  file->SetInfosetProperty(*file->GetInfoset(KelvraCore::kItemContentInfoset), C("tooltip"),
                           KelvraCore::InfosetValue(C("javascript://alert")));
  file->GetCacheElement()->SetInfosetStatus(
      KelvraCore::kItemContentInfoset, CString(), CString(),
      KelvraCore::InfosetStatus(C("s"), KelvraCore::kStatusGood, 0));
  // Both links carry the same scheme and differ in the last column: true when the template wrote
  // the target, false when a value supplied it. Without a text after the bar the target is shown
  // as the text.
  const struct {
    const char* source;
    const char* text;
    const char* link;
    bool fromTemplate;
  } cases[] = {
      {"[[core.immediate.name]]", "a.jpg", "", false},
      {"[[link:javascript://go|Run]]", "Run", "javascript://go", true},
      {"[[link:{core.itemContent.tooltip}]]", "javascript://alert", "javascript://alert", false},
      {"[[javascript:x]]", "<javascript error>", "", false},
  };
  for (const auto& c : cases) {
    TextTemplateParts p;
    ParseTextTemplate(C(c.source), p);
    TemplateResult result;
    EXPECT_EQ(S(EvaluateTextTemplate(process->Services().Scripts(), file, p, &result)), c.text)
        << c.source;
    EXPECT_EQ(S(result.link), c.link) << c.source;
    EXPECT_EQ(result.linkFromTemplate, c.fromTemplate) << c.source;
  }
  // The same parts hold literals such as "Name: ", and even these are left out without a node. The
  // result pointer may be null when the caller wants just the text.
  EXPECT_EQ(S(EvaluateTextTemplate(process->Services().Scripts(), KelvraNodeRef(), parts, nullptr)),
            "")
      << "no node, no text";

  // The content pane's extra lines evaluate their templates the same way.
  ApplicationServices services;
  // The templates are reached through this pointer on the services, so the same cases must give
  // the same text, link and origin by that way too.
  services.SetDisplayTemplates(&GetDisplayTemplateServices());
  for (const auto& c : cases) {
    const DisplayTemplateText line = EvaluateDisplayTemplate(services, file, C(c.source));
    EXPECT_EQ(S(line.text), c.text) << c.source;
    EXPECT_EQ(S(line.link), c.link) << c.source;
    EXPECT_EQ(line.linkFromTemplate, c.fromTemplate) << c.source;
  }
  // Without the pointer the call yields an empty text instead of failing.
  services.SetDisplayTemplates(nullptr);
  EXPECT_EQ(S(EvaluateDisplayTemplate(services, file, C("[[core.immediate.name]]")).text), "")
      << "without display templates";
}

// A script part shows the value its script gives, run through the
// scripting host after the prelude that binds the node; a failing script
// shows the error text.
std::vector<std::string> hostScripts;
TEST_F(InspectorTest, ScriptPartsShowTheirScriptsValueFromTheScriptingHost) {
  // A local class cannot use the local variables of its function, which is why the scripts are
  // recorded in a variable outside the test.
  struct Recording : FakeScriptServices {
    bool ExecuteScript(const CString& script, CString* result) override {
      hostScripts.push_back(S(script));
      // Returning false is how the host reports a failed script. The prelude is not this text and
      // therefore succeeds, so the failure belongs to the part itself.
      if (S(script) == "fails()")
        return false;
      // Any other script, the prelude included, gives an empty value. The pointer is tested first,
      // since a caller may not want a value.
      if (result != nullptr)
        *result = C(S(script) == "inspectorThumbnail.name" ? "a.jpg" : "");
      return true;
    }
  } recording;
  // Keeps the previous services, which are put back at the end because the recording object is
  // local to this test.
  ScriptServices* const saved = process->Services().SetScripts(&recording);
  const KelvraNodeRef file = Node(File("inspected/a.jpg", 10));
  const struct {
    const char* source;
    const char* text;
  } cases[] = {
      {"Name: [[javascript:inspectorThumbnail.name]]!", "Name: a.jpg!"},
      {"[[javascript:fails()]]", "<javascript error>"},
      {"[[javascript:undefinedValue]]", ""},
  };
  for (const auto& c : cases) {
    // Emptied for each source, so that the count below belongs to one evaluation.
    hostScripts.clear();
    TextTemplateParts parts;
    ParseTextTemplate(C(c.source), parts);
    EXPECT_EQ(S(EvaluateTextTemplate(recording, file, parts, nullptr)), c.text) << c.source;
    // The prelude and the part itself, in this order, since the script can name the bound node
    // only after the prelude has run. The failing case also counts two.
    ASSERT_EQ(hostScripts.size(), 2u) << c.source;
    EXPECT_NE(hostScripts[0].find("var inspectorThumbnail = new Thumbnail("), std::string::npos);
  }
  process->Services().SetScripts(saved);
}

TEST_F(InspectorTest, TargetsChooseTheCellsNodes) {
  const KelvraNodeRef inspected = Node(folder);
  const KelvraNodeRef a = Node(File("inspected/a.jpg")), b = Node(File("inspected/b.jpg"));
  const KelvraNodeRef hidden = Node(File("inspected/.hidden"));
  // Three ways to choose nodes: a "this" target with blanks in it, a "these" target, and a fixed
  // list that has a hidden file between two visible ones.
  Register("Targets",
           {PaneletteModel::ForTarget(0, C("This"), CString(), C(" [[ th is ]]"), {{C("N"), C("v")}}),
            PaneletteModel::ForTarget(0, C("These"), CString(), C("[[these]]"), {{C("N"), C("v")}}),
            Nodes(0, "Listed", {b, hidden, a}, {{C("N"), C("[[core.immediate.name]]")}})});
  view->SetNode(inspected, true);
  // Looked up in lower case although it was registered with a capital, as the registry's names
  // allow.
  PivotPanelPane* pane = view->FindPane(C("targets"));
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->Panelettes().size(), 3u);
  auto it = pane->Panelettes().begin();
  Panelette* self = *it++;
  Panelette* these = *it++;
  Panelette* listed = *it;
  ASSERT_EQ(self->Cells().size(), 1u);
  EXPECT_EQ(S(self->Cells()[0]->Uri()), S(inspected->GetURI()));
  EXPECT_TRUE(these->Cells().empty()) << "a \"these\" target shows nothing";
  ASSERT_TRUE(hidden->IsHidden());
  ASSERT_EQ(listed->Cells().size(), 2u) << "the hidden node stays out";
  // The cells keep the order of the list, b before a, and are not sorted by name. Leaving out the
  // hidden node moves the next one up.
  EXPECT_EQ(S(listed->Cells()[0]->Rows()[0].value), "b.jpg");
  EXPECT_EQ(S(listed->Cells()[1]->Rows()[0].value), "a.jpg");

  // The window's setting takes effect when the node is set again; the pane is then looked up anew
  // instead of using the pointers from before.
  document->GetWindow()->SetShowHiddenFiles(true);
  view->SetNode(inspected, true);
  EXPECT_EQ(view->FindPane(C("Targets"))->Panelettes().back()->Cells().size(), 3u);

  // The pane can still be found afterwards but is not shown, so callers must not take finding it
  // as a sign that it is visible.
  view->SetNode(KelvraNodeRef(), true);
  EXPECT_FALSE(view->FindPane(C("Targets"))->IsShown()) << "no inspected node: no panel shows";
}

TEST_F(InspectorTest, TextAndThumbnailCellsKeep42OfTheScriptsRows) {
  const KelvraNodeRef a = Node(File("inspected/a.jpg"));
  PaneletteRowSources rows;
  // One row beyond the limit of 42, and the same list for the three kinds.
  for (int i = 0; i < 43; ++i)
    rows.emplace_back(C("L" + std::to_string(i)), C("v"));
  Register("Rows", {Nodes(0, "Text", {a}, rows), Nodes(1, "Thumb", {a}, rows),
                    Nodes(2, "Icon", {a}, rows)});
  view->SetNode(Node(folder), true);
  std::vector<size_t> counts;
  for (Panelette* p : view->FindPane(C("Rows"))->Panelettes())
    counts.push_back(p->Cells().at(0)->Rows().size());
  EXPECT_EQ(counts, (std::vector<size_t>{42, 42, 43})) << "the image rows are no cell rows";
}

TEST_F(InspectorTest, TheContextMenuCopiesValuesRowsColumnsAndItemInfo) {
  const KelvraNodeRef a = Node(File("inspected/a.jpg")), b = Node(File("inspected/b.jpg"));
  // The two Icon cells hold the same rows, so a column copy has a value from both. Text and
  // Thumbnail have a single cell, which leaves the copies across cells out of their menus.
  Register("Copies", {Nodes(2, "Icons", {a, b}, {{CString(), C("a")}, {CString(), C("b")}}),
                      Nodes(1, "Thumbs", {a}, {{C("Name"), C("a.jpg")}, {C("Size"), C("3 KB")}}),
                      Nodes(0, "Text", {a}, {{C("Name"), C(std::string(50, 'x'))}})});
  view->SetNode(Node(folder), true);
  auto it = view->FindPane(C("Copies"))->Panelettes().begin();
  Panelette& icons = **it++;
  Panelette& thumbs = **it++;
  Panelette& text = **it;

  // Icon cells: over the second item, Copy 'b', Copy Row, Copy Column and
  // Copy All Items Info.
  const auto* icon = static_cast<IconPaneletteCell*>(icons.Cells()[0]);
  const CRectL frame = icon->Frame();
  // Makes sure that 20 pixels from the right edge is over the second item and not over the icon or
  // the first one.
  ASSERT_GT(frame.Width(), 60);
  const CPointL second(frame.right - 20, frame.top + 5);
  EXPECT_EQ(CopyFromMenu(icons, second, 1), "b");
  EXPECT_EQ(CopyFromMenu(icons, second, 2), "a\tb\t");
  // The hovered index, the second item, is taken from both cells, one line each.
  EXPECT_EQ(CopyFromMenu(icons, second, 3), "b\nb\n");
  EXPECT_EQ(CopyFromMenu(icons, second, 4), "a\tb\t\na\tb\t\n");

  // A Thumbnail cell's item info runs label and value together; one cell
  // offers no Copy All Items Info.
  const CPointL inImage(thumbs.Cells()[0]->Frame().left + 5, thumbs.Cells()[0]->Frame().top + 5);
  EXPECT_EQ(CopyFromMenu(thumbs, inImage, 1), "Namea.jpg\nSize3 KB\n");

  // A Text cell always offers Copy; a 50-character value is copied whole.
  const PaneletteRow& row = text.Cells()[0]->Rows()[0];
  const CPointL onValue(row.valueRect.left + 2, row.valueRect.top + 2);
  EXPECT_EQ(CopyFromMenu(text, onValue, 1), std::string(50, 'x'));
  // A point far outside the cells. The marker from CopyFromMenu is still on the clipboard, which
  // shows that nothing was copied.
  EXPECT_EQ(CopyFromMenu(text, CPointL(frame.right + 500, 5000), 1), "before")
      << "no cell under the click: no menu";
}

TEST_F(InspectorTest, ThumbnailsAreScaledOnceAndTextBelowSpreadsTheColumnsSlack) {
  const KelvraNodeRef a = Node(File("inspected/a.jpg"));
  // Smaller than the box on both sides, so it must keep its size. The next one is larger and is
  // shown turned, which makes its width and height trade places.
  auto small = Velmira::Pixels::Make(40, 30, false, Velmira::kRGB, Velmira::Pixels::kChunky, false, 0, true);
  auto turned = Velmira::Pixels::Make(400, 300, false, Velmira::kRGB, Velmira::Pixels::kChunky, false, 0, true);
  std::memset(small->Base(), 0x80, small->ByteCount());
  std::memset(turned->Base(), 0x40, turned->ByteCount());

  struct Owner : PaneletteCellOwner {
    const std::vector<PaneletteCell*>& Cells() const override { return cells; }
    std::vector<PaneletteCell*> cells;
  } owner;
  // Made directly from pixels, so size and orientation are known without a file being read.
  // Orientation 1 is upright; 6 below turns the image by a quarter.
  ThumbnailPaneletteCell plain(&owner, {}, small, 1);
  plain.Measure(128, false);
  plain.SetPosition(CPointL(0, 0));
  EXPECT_EQ(plain.ImageRect(), CRectL(44, 49, 84, 79)) << "its own size, centred";
  EXPECT_EQ(plain.PixmapSize(), CPointL(40, 30));
  ThumbnailPaneletteCell sideways(&owner, {}, turned, 6);
  sideways.Measure(128, false);
  sideways.SetPosition(CPointL(0, 0));
  // Turned, the 400 x 300 pixels count as 300 x 400. The height becomes 126 and the width 300 *
  // 126 / 400 = 94.5, rounded to 95.
  EXPECT_EQ(sideways.ImageRect().Width(), 95) << "fitted as 300 x 400";
  EXPECT_EQ(sideways.ImageRect().Height(), 126);
  // Sides exchanged against the rectangle above: the scaled pixels stay unturned at 126 x 95, and
  // the turn is left to drawing.
  EXPECT_EQ(sideways.PixmapSize(), CPointL(126, 95)) << "rendered in the pixels' own orientation";

  // The same node three times gives three cells; nodes are not merged. Text at the bottom is the
  // setting under which the columns receive the slack.
  auto below = PaneletteModel::ThumbnailForNodes(1, C("Below"), CString(), {a, a, a}, C("bottom"),
                                                 {{C("N"), C("v")}});
  Register("Below", {below});
  view->SetNode(Node(folder), true);
  Panelette* panelette = Only("Below");
  ASSERT_NE(panelette, nullptr);
  // At 300 two columns fit and 38 pixels are left, 19 for each. At 131 there is no slack for the
  // single column.
  for (const auto& [width, extra] : {std::pair{300, 19}, std::pair{131, 0}}) {
    // Starts with no height. LayoutCells has to set the bottom, which is then compared with the
    // height of the cells.
    CRectL rect(0, 0, width, 0);
    panelette->LayoutCells(rect);
    EXPECT_EQ(panelette->GetExtraWidth(), extra) << width;
    EXPECT_EQ(rect.bottom - rect.top, panelette->CellsHeight()) << width;
  }
}

TEST_F(InspectorTest, TheFlyoutSetsThisPanesThumbnailSizeOnly) {
  const KelvraNodeRef a = Node(File("inspected/a.jpg"));
  // The orders 1, 2 and 3 fix the sequence of the panes; with equal orders the later panel would
  // come first.
  Register("First", {Nodes(1, "T1", {a}, {})}, 1);
  Register("Second", {Nodes(1, "T2", {a}, {})}, 2);
  Register("Plain", {Nodes(0, "Words", {a}, {{C("N"), C("v")}})}, 3);
  view->SetNode(Node(folder), true);
  PivotPanelPane* first = view->FindPane(C("First"));
  PivotPanelPane* second = view->FindPane(C("Second"));
  PivotPanelPane* plain = view->FindPane(C("Plain"));
  ASSERT_TRUE(first && second && plain);
  EXPECT_EQ(view->Panes().front(), first) << "panes follow the panels' order";
  first->Draw(Tarvo::CRegion());
  plain->Draw(Tarvo::CRegion());

  EXPECT_TRUE(first->ShowsFlyoutButton());
  EXPECT_FALSE(plain->ShowsFlyoutButton()) << "no Thumbnail panelette, no script items";
  const CRectL button = first->FlyoutButtonRect();
  // Set before the click on the button, since the menu is answered while the click is handled.
  plat::ChooseInNextMenuForTesting(3); // Large Thumbnails
  first->Click(ClickAt(CPointL(button.left + 1, button.top + 1)));
  EXPECT_EQ(first->GetThumbnailSize(), PivotPanelPane::kLarge);
  // The second pane keeps the medium size, so the size belongs to the pane and not to the view or
  // the registry.
  EXPECT_EQ(second->GetThumbnailSize(), PivotPanelPane::kMedium);
  // Valid for panes whose first panelette holds Thumbnail cells, as the cast is not checked. The
  // box shows that the new size has reached the cells and not just the pane's setting.
  auto box = [](PivotPanelPane* pane) {
    return static_cast<ThumbnailPaneletteCell*>(pane->Panelettes().front()->Cells()[0])->Box().Width();
  };
  EXPECT_EQ(box(first), 256);
  EXPECT_EQ(box(second), 128);

  // The plain pane disables what it is asked about.
  Tarvo::CMenuMessage update(Tarvo::CItemID("Kelvra/InspectorPanel/ThumbnailSizeSmall"), nullptr,
                             false);
  // The pane answers that it has handled the update although it has no thumbnails to resize.
  EXPECT_TRUE(plain->HandleMenu(update));
}

TEST_F(InspectorTest, AMetadataNoticeRefreshesThePanesAThumbnailNoticeDoesNot) {
  const KelvraNodeRef inspected = Node(folder);
  // The title is a template of its own, so it shows that the panelette was evaluated for the
  // inspected node.
  Register("Refresh", {PaneletteModel::ForTarget(0, C("Self"), C("[[core.immediate.name]]"),
                                                 C("this"), {{C("N"), C("v")}})});
  view->SetNode(inspected, true);
  RunLeftEvents();
  PivotPanelPane* pane = view->FindPane(C("Refresh"));
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(S(pane->Panelettes().front()->GetTitle()), "inspected");
  const struct {
    int32_t kind;
    bool refreshes;
  } cases[] = {{KelvraCore::kThumbnailInfoset, false}, {KelvraCore::kIconInfoset, false},
               {KelvraCore::kPreviewInfoset, false}, {KelvraCore::kBadgesInfoset, false},
               {KelvraCore::kMetadataInfoset, true}};
  for (const auto& c : cases) {
    // Set again so that each kind starts from a fresh view. The count is read afterwards, which
    // leaves the refreshes made by this call out of the comparison.
    view->SetNode(inspected, true);
    const int32_t before = view->RefreshCount();
    const KelvraNodeMessage note(KelvraNodeMessage::kInfosetNotice, 0,
                                 KelvraCore::CacheMessageData::Create(2, c.kind, {}));
    // Five equal notices imitate a burst. They are posted to the pane, so nothing has happened yet
    // when the loop ends.
    for (int i = 0; i < 5; ++i)
      Tarvo::CMessageEvent::Post(note, pane, Tarvo::CMessageEvent::kRouteTarget, 0);
    RunLeftEvents();
    // The events come first, because the notices have to be delivered before there is a timer to
    // fire.
    FireRefreshTimer();
    EXPECT_EQ(view->RefreshCount() > before, c.refreshes) << c.kind;
    // The burst refreshes once, and once more for the refresh it left
    // pending in the pane.
    EXPECT_LE(view->RefreshCount() - before, 2) << c.kind;
  }
}

TEST_F(InspectorTest, AFilesValueShownAsALinkRunsNoScript) {
  InspectorScriptRecorder recorded;
  const KelvraNodeRef a = Node(File("inspected/a.jpg"));
  // The file's value looks like a script link. The label below carries such a link too, but
  // written in the template, so one row holds both origins.
  a->SetInfosetProperty(*a->GetInfoset(KelvraCore::kItemContentInfoset), C("tooltip"),
                        KelvraCore::InfosetValue(C("javascript://alert")));
  a->GetCacheElement()->SetInfosetStatus(KelvraCore::kItemContentInfoset, CString(), CString(),
                                         KelvraCore::InfosetStatus(C("s"), KelvraCore::kStatusGood, 0));
  Register("Links", {Nodes(0, "L", {a},
                           {{C("[[link:javascript://ran|Run]]"),
                             C("[[link:{core.itemContent.tooltip}]]")}})});
  // The cells are built before the recorder is put in place, so what it holds comes from the
  // clicks.
  view->SetNode(Node(folder), true);
  Panelette* panelette = Only("Links");
  ASSERT_NE(panelette, nullptr);
  const PaneletteRow& row = panelette->Cells().at(0)->Rows().at(0);
  ASSERT_NE(row.valueLinkView, nullptr);
  ASSERT_NE(row.labelLinkView, nullptr);
  // The text of the file is shown as it is, although it is not run.
  EXPECT_EQ(S(row.valueLinkView->Text()), "javascript://alert");
  ScriptServices* const saved = process->Services().SetScripts(&recorded);
  row.valueLinkView->Click(Tarvo::CMouseClick());
  // Opening may be put off to an event, so the queue is emptied before checking that no script ran
  // and that the window has not moved.
  RunLeftEvents();
  EXPECT_TRUE(recorded.scripts.empty()) << "a value's link is a node URI";
  EXPECT_EQ(LeafPath(document), root + "/start");
  row.labelLinkView->Click(Tarvo::CMouseClick());
  // Put back before the last check, while the recorder is still alive; the view is torn down later
  // with the old services in place.
  process->Services().SetScripts(saved);
  EXPECT_EQ(recorded.scripts, std::vector<std::string>{"ran"}) << "the template's own script link runs";
}

TEST_F(InspectorTest, AClickedLinkOpensItsTargetWhenKnownUnlessItsCellIsGone) {
  const std::string target = Folder("elsewhere");
  const KelvraNodeRef link = Link("inspected/to-elsewhere", target);
  ASSERT_TRUE(link && link->IsLink());
  const auto element = link->GetCacheElement();
  // A click on the cell's image: with the element held, the target stays
  // unknown and the cell waits for it.
  auto clickThePlaceholder = [&](const char* panel) -> PaneletteCell* {
    Register(panel, {Nodes(1, "Thumb", {link}, {})});
    view->SetNode(Node(folder), true);
    PivotPanelPane* pane = view->FindPane(C(panel));
    // Answers null instead of asserting, since the lambda returns a value; the callers assert on
    // it.
    if (pane == nullptr || pane->Panelettes().empty() || pane->Panelettes().front()->Cells().empty())
      return nullptr;
    Panelette* panelette = pane->Panelettes().front();
    panelette->Draw(Tarvo::CRegion());
    PaneletteCell* cell = panelette->Cells().front();
    const CRectL hit = cell->HitRect();
    // Held for the length of the click alone. The cell asks for the target and gets no answer,
    // which leaves it waiting; afterwards the element is free for resolve to fill.
    element->SetSuspended(true);
    cell->Click(CPointL(hit.left + 1, hit.top + 1));
    element->SetSuspended(false);
    return cell;
  };
  auto resolve = [&] {
    // The reload discards what is known, and the request then asks again. The notice comes while
    // the events run, so the result may be read as soon as this returns.
    link->ReloadInfoset(KelvraCore::kLinkTargetInfoset);
    link->RequestInfoset(KelvraCore::kLinkTargetInfoset, KelvraCore::kPriorityNormal,
                         KelvraCore::kLevelUnlimited);
    RunLeftEvents();
  };

  // Its cell deleted before the target is known: the notice finds no
  // waiter and the window stays where it is.
  PaneletteCell* gone = clickThePlaceholder("First");
  ASSERT_NE(gone, nullptr);
  EXPECT_TRUE(gone->IsLinkPending());
  // Deletes the cell together with the view, so gone must not be used from here on. Setting the
  // pointer to null lets TearDown delete it without harm if the test ends early.
  delete view;
  view = nullptr;
  resolve();
  EXPECT_EQ(LeafPath(document), root + "/start") << "a dropped cell opens nothing";

  // Kept, the cell opens the target once the notice comes.
  view = new PivotPane(*document->GetWindow(), CRectL(0, 0, 300, 700));
  PaneletteCell* kept = clickThePlaceholder("Second");
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->IsLinkPending());
  resolve();
  // Cleared by the notice, so a later notice would not open the target a second time.
  EXPECT_FALSE(kept->IsLinkPending());
  EXPECT_EQ(LeafPath(document), target);
}

} // namespace
} // namespace KelvraUI::testing

namespace KelvraUI::testing {
namespace {

TEST_F(InspectorTest, TheViewSaysWhyItShowsNothing) {
  CString text, sub;
  // Set before anything is registered, so the view has a node and still nothing to show. This
  // placard differs from the one for a missing node.
  view->SetNode(Node(folder), true);
  view->GetPlacardTexts(text, sub);
  EXPECT_EQ(S(text), "No additional information available") << "no panels registered";
  EXPECT_EQ(S(sub), "Use the Preferences dialog to select which inspector panels to display");

  Register("Shown", {PaneletteModel::ForTarget(0, C("Self"), CString(), C("this"), {{C("N"), C("v")}})});
  view->SetNode(Node(folder), true);
  view->GetPlacardTexts(text, sub);
  // Both strings still hold the words from the first call, so an empty text shows that they are
  // overwritten when there is no placard.
  EXPECT_EQ(S(text), "");
  EXPECT_EQ(view->ShownPanelCount(), 1);
  view->SetNode(KelvraNodeRef(), true);
  view->GetPlacardTexts(text, sub);
  EXPECT_EQ(S(text), "No item selected");
  EXPECT_EQ(S(sub), "");
}

TEST_F(InspectorTest, RowsHoldOnePanelUntilTheViewIsWiderThanTwoColumnsAndABar) {
  // The three share the default order, so each new panel goes before the earlier ones and the
  // panes run Three, Two, One. Two is in the middle either way, which the wide case below relies
  // on.
  for (const char* name : {"One", "Two", "Three"})
    Register(name, {PaneletteModel::ForTarget(0, C("Self"), CString(), C("this"), {{C("N"), C("v")}})});
  // The widest view that still counts as narrow. One pixel more changes the layout, so both sides
  // of the limit are tried.
  const int32_t edge = 2 * PivotPane::kMinColumnWidth +
                       Tarvo::CScroller::DefaultBarThickness(Tarvo::kScrollbarStyle_Default);
  {
    auto pivot = ViewOfWidth(edge);
    pivot->SetNode(Node(folder), true);
    EXPECT_TRUE(pivot->IsNarrow());
    ASSERT_EQ(pivot->Panes().size(), 3u);
    std::vector<int32_t> tops;
    for (const PivotPanelPane* pane : pivot->Panes())
      tops.push_back(TopOf(pane));
    EXPECT_LT(tops[0], tops[1]);
    EXPECT_LT(tops[1], tops[2]);
    // The margin is 6 pixels, at the top as well as on the left.
    EXPECT_EQ(tops[0], 6);
    EXPECT_EQ(pivot->Panes().front()->EnclosureView().left, 6);
  }
  {
    auto pivot = ViewOfWidth(edge + 1);
    pivot->SetNode(Node(folder), true);
    EXPECT_FALSE(pivot->IsNarrow());
    std::vector<int32_t> lefts;
    for (const PivotPanelPane* pane : pivot->Panes()) {
      // The same top for every pane puts them in one row, whereas the narrow view stacked them.
      EXPECT_EQ(TopOf(pane), 6) << "three to a row";
      lefts.push_back(pane->EnclosureView().left);
    }
    EXPECT_EQ(lefts[0], 6);
    // Each at least one column wide: the row is wider than the view.
    EXPECT_EQ(lefts[1], 6 + PivotPane::kMinColumnWidth + 6);
  }
  // A wide panel begins a row of its own although the row has room.
  PivotViewPanelRegistry::Instance()->FindPanel(C("Two"))->wide = true;
  auto pivot = ViewOfWidth(1000);
  pivot->SetNode(Node(folder), true);
  auto it = pivot->Panes().begin();
  // The names count positions in the list and are not the panels' names; the second position is
  // the panel that was made wide.
  const PivotPanelPane* one = *it++;
  const PivotPanelPane* two = *it++;
  const PivotPanelPane* three = *it;
  EXPECT_GT(TopOf(two), TopOf(one));
  // The wide panel ends the row before it but not its own: the next pane still joins it.
  EXPECT_EQ(TopOf(three), TopOf(two));
  // The view's width less a margin of 6 on both sides, so a pane alone in its row takes the whole
  // of it.
  EXPECT_EQ(one->EnclosureView().Width(), 1000 - 12) << "alone in its row";
}

TEST_F(InspectorTest, ABurstOfRefreshNotesRefreshesOnceAndAnUnknownRemovalDeletesNothing) {
  Register("Kept", {PaneletteModel::ForTarget(0, C("Self"), CString(), C("this"), {{C("N"), C("v")}})});
  view->SetNode(Node(folder), true);
  const int32_t before = view->RefreshCount();
  // The notes are handed over directly instead of being posted, so each has been handled when the
  // call returns.
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(view->HandleOther(PivotPanelNote(PivotPanelNote::RefreshPanels(), PanelModelRef())));
  ASSERT_NE(view->RefreshTimer(), nullptr);
  EXPECT_TRUE(view->RefreshTimer()->IsTicking());
  EXPECT_EQ(view->RefreshCount(), before) << "nothing before the timer fires";
  // Fired by hand, so the test need not wait. Three notes then add exactly one refresh, and the
  // timer does not go on by itself.
  view->RefreshTimer()->Fire(Tarvo::CSystemTime::Now());
  EXPECT_EQ(view->RefreshCount(), before + 1);
  EXPECT_FALSE(view->RefreshTimer()->IsTicking()) << "one shot";

  // Never registered, so no pane belongs to it. The note still counts as handled, and the pane of
  // the other panel stays.
  const PanelModelRef stranger = PanelModel::Make(C("Stranger"), CString(), true, false, 0);
  EXPECT_TRUE(view->HandleOther(PivotPanelNote(PivotPanelNote::PanelRemoved(), stranger)));
  EXPECT_EQ(view->Panes().size(), 1u);
  // A message that is no panel note is reported as not handled, which leaves it to others.
  EXPECT_FALSE(view->HandleOther(Tarvo::CCommandMessage(nullptr, Tarvo::CObjID("Other"))));
}

} // namespace
} // namespace KelvraUI::testing
