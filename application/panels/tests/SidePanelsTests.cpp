// The side panels' descriptors in each browser window's hub, the Folders
// pane and list built from their layout, and the Folders rows' height by
// interface language.
#include "application/browser/tests/BrowserTestSupport.h"

#include <algorithm>

#include "application/browser/MenuElements.h"
#include "application/browser/PBrowserMenuBar.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/browser/StandardPanelKinds.h"
#include "application/panels/PlacesModel.h"
#include "application/panels/SidePanels.h"
#include "application/shell/PPreferences.h"
#include "application/shell/UILanguage.h"

namespace KelvraUI::testing {
namespace {

// Opens browser windows with the side panels installed and follows each panel from its descriptor
// in the window's tab hub to the pane and list built from the layout. InstallSidePanels must run
// before a hub is made, because the hub gets its panels from the registered makers; TearDown
// forgets them again. Other tests cover the row height by language, a window's listening to the
// favourites model, and script items around a context menu item that is left out.
class SidePanels : public BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    InstallSidePanels();
  }
  void TearDown() override {
    ForgetStandardPanelMakers();
    BrowserTest::TearDown();
  }
};

TEST_F(SidePanels, FoldersRowsAre20PixelsForEastAsianInterfacesAnd18Otherwise) {
  const struct {
    const char* language;
    long height;
  } cases[] = {{"ja_JP", 20}, {"zh_CN", 20}, {"zh_TW", 20}, {"ko_KR", 20},
               {"en_US", 18}, {"de_DE", 18}, {"fr_FR", 18}};
  for (const auto& c : cases) {
    GetPreferences()->SetString(CString("Language"), CString(c.language));
    // The language is remembered once it has been read, so each change of the preference must be
    // followed by this call, or the height would still be that of the previous case.
    ForgetUILanguage();
    EXPECT_EQ(FoldersRowHeight(), c.height) << c.language;
  }
  // Both steps are needed to keep the last language of the table from reaching later tests.
  GetPreferences()->RemoveValue(CString("Language"), true);
  ForgetUILanguage();
}

TEST_F(SidePanels, TheSidePanelsStartWithTheirSizesAndPlaces) {
  // Built directly and not opened, so no workspace has moved the panels and their starting places
  // can be read.
  BrowserDocument document(process->Services(), NodeList(), 0);
  PBrowserTabHub* hub = GetOrCreateTabHub(&document);
  PBrowserTabPanel* panels[] = {hub->GetFoldersPanel(), hub->GetFavoritesPanel(),
                                hub->GetMetadataPanel(), hub->GetKeywordsPanel()};
  // Folders, Metadata and Keywords share enclosure 0 as tabs 0, 1 and 2; Favorites is alone in
  // enclosure 2 as tab 0.
  const unsigned long enclosures[] = {0, 2, 0, 0}, tabs[] = {0, 0, 1, 2};
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(panels[i], nullptr);
    EXPECT_EQ(panels[i]->Size(), Tarvo::CPointL(206, 96));
    EXPECT_EQ(panels[i]->MinimumSize(), Tarvo::CPointL(206, 96));
    // 2147483647 is the largest signed 32-bit value, in effect no upper limit.
    EXPECT_EQ(panels[i]->MaximumSize(), Tarvo::CPointL(2147483647, 2147483647));
    EXPECT_EQ(panels[i]->Enclosure(), enclosures[i]);
    EXPECT_EQ(panels[i]->Tab(), tabs[i]);
    // The first two are tab 0 of their enclosures and so the selected ones.
    EXPECT_EQ(panels[i]->IsSelected(), i < 2);
  }
  EXPECT_EQ(S(hub->GetFavoritesPanel()->Title()), "Favorites");
}

TEST_F(SidePanels, EachWindowGetsItsOwnSidePanelsAndFoldersListFromTheLayout) {
  const std::string folder = root + "/shown";
  std::filesystem::create_directories(folder);
  // Both windows show the same folder, so nothing but the window itself can tell their panels and
  // lists apart.
  BrowserDocument* documents[] = {Open(folder), Open(folder)};
  FoldersList* lists[2] = {};
  for (int i = 0; i < 2; ++i) {
    PBrowserTabHub* hub = GetOrCreateTabHub(documents[i]);
    // A second request must answer the same hub; a new one would hold descriptors that the
    // window's panes do not use.
    ASSERT_EQ(GetOrCreateTabHub(documents[i]), hub);
    auto* folders = dynamic_cast<FoldersPanel*>(hub->GetFoldersPanel());
    ASSERT_NE(folders, nullptr);
    EXPECT_EQ(hub->GetPanel(1), folders) << "the hub's order is kept";
    EXPECT_EQ(S(folders->Title()), "Folders");
    EXPECT_EQ(folders->Enclosure(), 0u);
    EXPECT_NE(dynamic_cast<PlacesPanel*>(hub->GetFavoritesPanel()), nullptr);
    EXPECT_NE(dynamic_cast<PMetadataPanel*>(hub->GetMetadataPanel()), nullptr);
    EXPECT_NE(dynamic_cast<PKeywordsPanel*>(hub->GetKeywordsPanel()), nullptr);
    EXPECT_EQ(S(hub->GetKeywordsPanel()->GetName()), "keywordsTab");
    // Where the default workspace puts it: second tab of the right column's
    // lower dock.
    EXPECT_EQ(hub->GetKeywordsPanel()->Enclosure(), 2u);
    // The layout overrides the starting place: Keywords begins as tab 2 of enclosure 0 and ends as
    // tab 1 of dock 1 in enclosure 2.
    EXPECT_EQ(hub->GetKeywordsPanel()->Dock(), 1u);
    EXPECT_EQ(hub->GetKeywordsPanel()->Tab(), 1u);

    auto* pane = dynamic_cast<FoldersPane*>(hub->GetFoldersPane());
    ASSERT_NE(pane, nullptr) << "the shown Folders panel has its pane";
    EXPECT_EQ(pane->GetBrowserPanel(), folders) << "the builder took the hub's descriptor";
    lists[i] = FindFoldersList(*documents[i]->GetWindow());
    ASSERT_NE(lists[i], nullptr);
    EXPECT_EQ(pane->GetFoldersList(), lists[i]);
    EXPECT_EQ(lists[i]->GetRowHeight(), FoldersRowHeight());
  }
  EXPECT_NE(lists[0], lists[1]);
  // Notices are routed by handle, so a shared one would send one window's notices to the other's
  // list.
  EXPECT_NE(lists[0]->GetCallbackHandle(), lists[1]->GetCallbackHandle());
}

TEST_F(SidePanels, EveryWindowHearsTheFavouritesFromItsSetUpToItsEnd) {
  // Has to precede Open, since the window makes and joins the model during its set-up.
  process->Services().SetFavorites(&GetFavoritesServices()); // as the program's entry does
  BrowserDocument* document = Open(Folder("shown"));
  RunLeftEvents();
  // Existing only looks. Instance would create the model here and hide a set-up that had failed
  // to.
  PlacesModel* model = PlacesModel::Existing();
  ASSERT_NE(model, nullptr) << "the window's set-up made the model it listens to";
  const PlacesModelNote note(Tarvo::CObjID("kPlacesModel_ItemAdded"), PlacesModel::kUser, PlaceEntry());
  model->Broadcast(note);
  EXPECT_TRUE(process->Pending()) << "the notice is posted to the window";
  RunLeftEvents();
  EXPECT_TRUE(document->GetWindow()->HandleOther(note)) << "taken, and nothing of the window changes";

  // The fixture's list must lose the pointer before the delete, or it would be left holding a
  // dangling one.
  documents.erase(std::find(documents.begin(), documents.end(), document));
  delete document;
  // Empties the queue, so that anything pending after the next broadcast could only come from that
  // broadcast.
  RunLeftEvents();
  model->Broadcast(note);
  EXPECT_FALSE(process->Pending()) << "the window's end took it off the model's listeners";
  // This fixture's TearDown does not delete the model, unlike that of the favourites tests.
  PlacesModel::DeleteInstance();
}

TEST_F(SidePanels, AContextItemLeftOutKeepsTheScriptItemsAroundItButNoSeparator) {
  GetBrowserMenuBar();
  std::vector<std::unique_ptr<ScriptMenuElement>> elements;
  // The vector owns the elements while the registry is handed plain pointers; holding them by
  // unique_ptr keeps those addresses valid when the vector grows.
  auto element = [&](const char* text, const char* id) {
    elements.push_back(std::make_unique<ScriptMenuElement>("command", text, "", id));
    return elements.back().get();
  };
  const Tarvo::CItemID open("test/panelOpen"), hidden("test/panelHidden"),
      bare("test/panelBare"), copy("test/panelCopy");
  // Both script items are attached to the identifier of the item that is later left out, one on
  // each side.
  ASSERT_TRUE(RegisterMenuElement(kElementBefore, C("test/panelHidden"),
                                  element("before", "test/panelBefore")));
  ASSERT_TRUE(RegisterMenuElement(kElementAfter, C("test/panelHidden"),
                                  element("after", "test/panelAfter")));
  Tarvo::CMenu menu(C("Context"), Tarvo::CMenuID("test/panelContext"), Tarvo::CItemFlags(20));
  {
    // The inner scope ends the factory before the menu is read.
    StContextualMenuFactory factory(&menu);
    EXPECT_TRUE(factory.AddCommand(C("Open"), open, true, true, Tarvo::CItemFlags(0)));
    // The answer tells whether anything reached the menu: the fourth argument, false, leaves the
    // item out. Bare has no script items and gives false, while Hidden gives true because its two
    // neighbours are still added.
    EXPECT_FALSE(factory.AddCommand(C("Bare"), bare, true, false, Tarvo::CItemFlags(0)));
    EXPECT_EQ(menu.ItemCount(), 1u) << "a left-out item with nothing around it leaves nothing";
    EXPECT_TRUE(factory.AddCommand(C("Hidden"), hidden, true, false, Tarvo::CItemFlags(0)));
    EXPECT_TRUE(factory.AddCommand(C("Copy"), copy, true, true, Tarvo::CItemFlags(0x20)));
  }
  std::vector<std::string> items;
  for (unsigned long i = 0; i < menu.ItemCount(); ++i) {
    Tarvo::CMenuItem* item = menu.GetItem(i);
    // Separators are recorded as "-", so one standing between the two script items would break the
    // adjacency checked below.
    items.push_back(dynamic_cast<Tarvo::CSeparatorItem*>(item) != nullptr ? "-"
                                                                           : S(item->GetText()));
  }
  EXPECT_EQ(items.front(), "Open") << "the first item gets no separator";
  const auto before = std::find(items.begin(), items.end(), "before");
  ASSERT_NE(before, items.end());
  // Guards the dereference of before + 1.
  ASSERT_NE(before + 1, items.end());
  EXPECT_EQ(*(before + 1), "after") << "nothing of the left-out item between its script items";
  EXPECT_EQ(std::count(items.begin(), items.end(), "Hidden"), 0);
  EXPECT_EQ(items.back(), "Copy");
  // The elements are destroyed at the end of the test, so the registry has to let go of them
  // first.
  for (auto& e : elements)
    UnregisterMenuElement(e.get());
  delete GetBrowserMenuBar();
  TakeScriptErrorReports();
}

} // namespace
} // namespace KelvraUI::testing
