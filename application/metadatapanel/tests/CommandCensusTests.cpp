//===- application/metadatapanel/tests/CommandCensusTests.cpp -------------===//
//
// Every command the menus offer has a row in the road tests' command census
// (tools/road/CommandCensus.tsv), which names the road test that chooses it
// or why none can. The menu bar is built as the program builds it, for a
// shown folder, and walked whole, its submenus with it; so are the Folders
// row menu for a folder (a favourite and not) and the collections menu for
// a smart collection; and the flyout menu of every panel's tab (the
// Metadata panel's with its template submenus, the content panel's layout
// menu, the Keywords panel's), as the program's panels answer them; and the
// content pane's item menu, built on a whole pane for a photo, a folder, a
// raw, a script and several items, and its background menu. A command
// added to one of them without a census row fails here. A row is an id and
// one menu path (an id offered in several menus has a row for each).
//
//===----------------------------------------------------------------------===//
#include "application/browser/tests/BrowserTestSupport.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/DynamicMenus.h"
#include "application/browser/PBrowserMenuBar.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/browser/StandardPanelKinds.h"
#include "application/content/BrowserCell.h"
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/ClassicBrowserNodeAdapter.h"
#include "application/content/ThumbnailContextMenu.h"
#include "core/cache/CacheElement.h"
#include "formats/handlers/GloamFormat.h"
#include "framework/drawing/CImagePort.h"
#include "framework/views/CContext.h"
#include "application/metadatapanel/MetadataTemplates.h"
#include "application/metadatapanel/PMetadataPane.h"
#include "application/panels/CollectionContextMenu.h"
#include "application/panels/FolderContextMenu.h"
#include "application/panels/PlacesModel.h"
#include "application/panels/SidePanels.h"

namespace KelvraUI::testing {
namespace {

/// The census's rows by command id (an id may have a row for each menu
/// path): the rest of each row as written.
std::map<std::string, std::vector<std::vector<std::string>>> ReadCensus(std::string* error) {
  std::map<std::string, std::vector<std::vector<std::string>>> rows;
  std::ifstream in(KELVRA_COMMAND_CENSUS);
  if (!in) {
    *error = "cannot read " KELVRA_COMMAND_CENSUS;
    return rows;
  }
  std::set<std::pair<std::string, std::string>> paths;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#')
      continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');)
      fields.push_back(field);
    if (fields.size() != 4 || fields[0].empty() || fields[1].empty() || fields[3].empty())
      *error += "line " + std::to_string(number) + " wants id, menu path, owner, road test\n";
    else if (!paths.emplace(fields[0], fields[1]).second)
      *error += "line " + std::to_string(number) + " repeats " + fields[0] + " " + fields[1] + "\n";
    else
      rows[fields[0]].push_back(fields);
  }
  return rows;
}
using Census = std::map<std::string, std::vector<std::vector<std::string>>>;

/// A listed item's family: the id up to its parameters ("ViewPanel" of
/// "ViewPanel?ViewPanels=..."), a numbered item's list ("GLPreset" of
/// "GLPreset0"), an application of Open With, named by its desktop file
/// ("OpenWith/<application>"), as the census names lists once.
std::string Family(const std::string& id) {
  if (!id.empty() && id[0] == '/')
    return "OpenWith/<application>";
  if (id.rfind("GLPreset", 0) == 0 && id.find_first_not_of("0123456789", 8) == std::string::npos)
    return "GLPreset";
  const size_t cut = id.find_first_of("?&;=");
  return cut == std::string::npos ? id : id.substr(0, cut);
}

void Walk(const Tarvo::CMenuItem* group, const std::string& path,
          std::map<std::string, std::string>& found, std::set<const Tarvo::CMenu*>& seen) {
  for (unsigned long i = 0; group != nullptr && i < group->ItemCount(); ++i) {
    Tarvo::CMenuItem* item = group->GetItem(i);
    if (item == nullptr || dynamic_cast<Tarvo::CSeparatorItem*>(item) != nullptr)
      continue;
    if (item != group && dynamic_cast<Tarvo::CRadioGroup*>(item) != nullptr) {
      Walk(item, path, found, seen);
      continue;
    }
    const std::string title = S(item->GetText());
    const std::string id = Family(S(item->ID().GetNameString()));
    if (!id.empty())
      found.emplace(id, path + " > " + title);
    if (auto* sub = dynamic_cast<Tarvo::CSubMenuItem*>(item))
      if (sub->Submenu() != nullptr && seen.insert(sub->Submenu()).second)
        Walk(sub->Submenu(), path + " > " + title, found, seen);
  }
}

/// The road tests' sources, all in one text.
std::string RoadTestSources() {
  std::string all;
  const std::filesystem::path folder =
      std::filesystem::path(KELVRA_COMMAND_CENSUS).parent_path() / "tests";
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".cpp") {
      std::ifstream in(entry.path());
      all += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  return all;
}

/// The commands found that have no census row, one "id<TAB>path" a line.
std::string Missing(const Census& census,
                    const std::map<std::string, std::string>& found) {
  std::string missing;
  for (const auto& [id, path] : found)
    if (census.find(id) == census.end())
      missing += id + "\t" + path + "\n";
  return missing;
}

class CommandCensusTest : public BrowserTest {
protected:
  void TearDown() override {
    delete GetBrowserMenuBar();
    PlacesModel::DeleteInstance();
    BrowserTest::TearDown();
    ForgetStandardPanelMakers();
  }
};

TEST_F(CommandCensusTest, EveryCommandOfTheMenusHasACensusRow) {
  std::string error;
  const auto census = ReadCensus(&error);
  EXPECT_EQ(error, "");
  ASSERT_FALSE(census.empty());

  BrowserDocument* document = Open(Folder("census"));
  ASSERT_NE(document, nullptr);
  PBrowserMenuBar* bar = GetBrowserMenuBar();
  bar->Refresh(document->GetWindow(), true);
  ASSERT_NE(bar->GetWorkspaceMenu(), nullptr);
  std::map<std::string, std::string> found;
  std::set<const Tarvo::CMenu*> seen;
  for (unsigned long i = 0; i < bar->Count(); ++i) {
    const Tarvo::CMenu* menu = bar->MenuAt(i);
    seen.insert(menu);
    Walk(menu, i == 0 ? std::string("Kelvra") : S(menu->GetText()), found, seen);
  }
  // The bar as built: far more than a few menus' worth.
  EXPECT_GT(found.size(), 80u);

  const KelvraNodeRef folder =
      KelvraNode::MakeNode(KelvraCore::MakeFileSystemUri(C(Folder("census/sub"))), CString());
  ASSERT_TRUE(folder);
  folder->WaitForInfoset(KelvraCore::kItemInfoset);
  FolderContextMenu folderMenu;
  folderMenu.Populate(folder, process->Services().Application());
  Walk(&folderMenu, "Folders menu", found, seen);
  ASSERT_TRUE(PlacesModel::Instance()->AddPlace(PlacesModel::kShown, folder));
  folderMenu.Populate(folder, process->Services().Application());
  Walk(&folderMenu, "Folders menu", found, seen);

  CollectionContextMenu collections;
  const CollectionMenuRow smart{folder, true};
  collections.Rebuild(&smart);
  Walk(&collections, "Collections menu", found, seen);
  for (const char* made : {"Kelvra/ContextMenu/Folders/Rename", "Kelvra/ContextMenu/Collection/Edit"})
    EXPECT_NE(found.find(made), found.end()) << made << ": the menu as built for its row";

  EXPECT_EQ(Missing(census, found), "") << "menu commands with no row in " KELVRA_COMMAND_CENSUS;
}

/// The pane's menus' calls as the program answers them, the favourite
/// test answering as the test sets it.
class CensusMenus final : public ThumbnailMenuServices {
public:
  std::unique_ptr<ThumbnailMenuFactory> MakeMenuFactory(Tarvo::CGroupItem*) override { return {}; }
  bool IsFavorite(const Tarvo::CString&) override { return favorite; }
  bool CanBatchRename(const KelvraCore::NodeList& nodes) override { return !nodes.empty(); }
  bool HasMenuBar(BrowserWindow* window) override { return window != nullptr; }
  bool ShowsContentPane(BrowserWindow*) override { return true; }
  Tarvo::CMenu* MakeSortMenu() override { return new PBSortMenu(); }
  Tarvo::CMenu* MakeOpenWithMenu() override { return new PBOpenWithMenu(); }
  void FillOpenWithMenu(Tarvo::CMenu& menu, const std::vector<KelvraCore::Opener*>& applications,
                        KelvraCore::Opener* defaultApplication) override {
    KelvraUI::FillOpenWithMenu(&menu, applications, defaultApplication);
  }
  Tarvo::CMenu* MakeMoveToMenu(BrowserWindow* window) override {
    auto* menu = new PBMoveToMenu();
    FillMoveCopyMenus(window->GetServices().Favorites(), window->GetServices().Application(), window->GetDocument(), menu, nullptr);
    return menu;
  }
  Tarvo::CMenu* MakeCopyToMenu(BrowserWindow* window) override {
    auto* menu = new PBCopyToMenu();
    FillMoveCopyMenus(window->GetServices().Favorites(), window->GetServices().Application(), window->GetDocument(), nullptr, menu);
    return menu;
  }
  Tarvo::CMenu* MakePublishToMenu(BrowserWindow*) override {
    auto* menu = new PBPublishToMenu();
    FillPublishToMenu(menu);
    return menu;
  }
  Tarvo::CMenu* LabelMenu(BrowserWindow*) override {
    PBrowserMenuBar* bar = GetBrowserMenuBar();
    return bar != nullptr ? bar->GetLabelsMenu() : nullptr;
  }
  Tarvo::CMenu* FrameRateMenu() override { return &frameRates; }
  void GloamPresetNames(std::vector<Tarvo::CString>& names) override { names.push_back(C("Warm")); }
  bool HaveCopiedGloamPreset() override { return true; }
  void FillTemplateMenus(Tarvo::CMenu& tools, BrowserNodeAdapter* adapter) override {
    FillTemplateSubmenus(tools, adapter);
  }

  bool favorite = false;
  PBStackFrameRateMenu frameRates;
};

/// The content pane of the document's window, its folder the census folder.
struct CensusPaneHost : NoWindowPaneHost {
  BrowserWindow* GetWindow() override { return window; }
  BrowserNodeRef GetCurrentNode() override { return folder; }
  const ApplicationServices& GetServices() override { return *services; }
  BrowserWindow* window = nullptr;
  BrowserNodeRef folder;
  const ApplicationServices* services = nullptr;
};

struct CensusListener : Tarvo::CMessenger {};

class PaneMenuCensusTest : public CommandCensusTest {
protected:
  void TearDown() override {
    pane.reset();
    if (process)
      process->Services().SetThumbnailMenus(nullptr);
    Velmira::GloamFormat::SetInstance(nullptr);
    CommandCensusTest::TearDown();
  }

  KelvraNodeRef Ready(const std::string& path) {
    const KelvraNodeRef node = KelvraNode::MakeNode(KelvraCore::MakeFileSystemUri(C(path)), CString());
    EXPECT_TRUE(node) << path;
    if (node)
      node->WaitForInfoset(KelvraCore::kItemInfoset);
    return node;
  }
  KelvraNodeRef Add(const std::string& name, bool folder = false) {
    const std::string path = root + "/census/" + name;
    if (folder)
      std::filesystem::create_directories(path);
    else
      std::ofstream(path) << "bytes";
    const KelvraNodeRef node = Ready(path);
    pane->AddCell(node, true);
    return node;
  }
  void SelectOnly(const std::vector<KelvraNodeRef>& nodes) {
    for (int32_t i = 0; i < pane->GetShownCellCount(); ++i) {
      BrowserCell* cell = pane->GetShownCell(i);
      cell->SetSelected(std::find(nodes.begin(), nodes.end(), cell->GetNode()) != nodes.end());
    }
    pane->MarkSelectionDirty();
  }

  /// Opens the census folder's window, with its menu bar, and a content
  /// pane on that folder that the program's menus are asked of.
  void OpenPane() {
    BrowserDocument* document = Open(Folder("census"));
    ASSERT_NE(document, nullptr);
    GetBrowserMenuBar()->Refresh(document->GetWindow(), true);
    process->Services().SetThumbnailMenus(&menus);
    host.window = document->GetWindow();
    host.services = &process->Services();
    host.folder = Ready(root + "/census");
    context.Activate();
    pane = std::make_unique<BrowserPane>(context, Tarvo::CRectL(0, 0, 400, 300), &host);
    pane->SetCellSize(Tarvo::CPointL(49, 39), true, true);
  }

  /// Walks the item menu of each kind of item alone and of several, each
  /// a favourite and not, and the background menu.
  void WalkPaneMenus(std::map<std::string, std::string>& found) {
    const KelvraNodeRef photo = Add("photo.jpg"), folder = Add("sub", true), script = Add("tool.jsx"),
                        raw = Add("photo.nef");
    Velmira::GloamFormat::SetInstance(&converter);
    raw->GetInfoset(KelvraCore::kGloamInfoset);
    raw->GetCacheElement()->AddContentCapabilities(0x1 | 0x200); // canDoGloam, canGetThumbnail
    const std::vector<std::pair<KelvraNodeRef, std::vector<KelvraNodeRef>>> clicks = {
        {photo, {photo}}, {folder, {folder}}, {script, {script}}, {raw, {raw}}, {photo, {photo, raw, script}}};
    std::set<const Tarvo::CMenu*> seen;
    for (const bool favorite : {false, true}) {
      menus.favorite = favorite;
      for (const auto& [item, selection] : clicks) {
        SelectOnly(selection);
        pane->GetAdapter().UpdateDevelopSettingsState(false);
        seen.clear();
        Walk(pane->GetCellContextMenu(item), "Thumbnail menu", found, seen);
      }
      SelectOnly({});
      seen.clear();
      Walk(pane->GetNothingContextMenu(), "Background menu", found, seen);
    }
  }

  CensusMenus menus;
  CensusPaneHost host;
  CensusListener listener;
  Velmira::GloamFormat converter;
  Tarvo::CImage image{Tarvo::kRGBImage, 32, 400, 300};
  Tarvo::CContext context{&listener, image, Tarvo::CRectL(0, 0, 400, 300), Tarvo::kView_NoOptions,
                          Tarvo::CObjID()};
  std::unique_ptr<BrowserPane> pane;
};

TEST_F(PaneMenuCensusTest, EveryCommandOfTheContentPanesMenusHasACensusRow) {
  std::string error;
  const auto census = ReadCensus(&error);
  EXPECT_EQ(error, "");
  ASSERT_FALSE(census.empty());
  OpenPane();
  ASSERT_TRUE(pane);
  std::map<std::string, std::string> found;
  WalkPaneMenus(found);
  // The menus as built: each kind's own items.
  for (const char* made : {"Thumbnail/Open", "Thumbnail/NewWindow", "Thumbnail/InstallScript", "DevelopSettings",
                           "GLCopy", "Thumbnail/BatchRename", "Thumbnail/NewFolder", "Sort", "Label"})
    EXPECT_NE(found.find(made), found.end()) << made << ": the pane's menus as built";
  EXPECT_EQ(Missing(census, found), "") << "context menu commands with no row in " KELVRA_COMMAND_CENSUS;
}

// A command put into the background menu without a row is found missing,
// as one added to the program's menus would be.
TEST_F(PaneMenuCensusTest, ACommandAddedToTheBackgroundMenuWithoutARowIsFound) {
  std::string error;
  const auto census = ReadCensus(&error);
  OpenPane();
  ASSERT_TRUE(pane);
  Tarvo::CMenu* background = pane->GetNothingContextMenu();
  ASSERT_NE(background, nullptr);
  new Tarvo::CCommandItem(background, C("Planted"), Tarvo::CItemID("Thumbnail/Planted"), Tarvo::CItemFlags(0));
  std::map<std::string, std::string> found;
  std::set<const Tarvo::CMenu*> seen;
  Walk(background, "Background menu", found, seen);
  EXPECT_EQ(Missing(census, found), "Thumbnail/Planted\tBackground menu > Planted\n");
}

// The flyout button of a panel's tab opens the panel's menu: each panel of
// a window, made as the program makes them, is asked for it, and every
// menu answered is walked.
TEST_F(CommandCensusTest, EveryCommandOfThePanelsFlyoutMenusHasACensusRow) {
  std::string error;
  const auto census = ReadCensus(&error);
  EXPECT_EQ(error, "");
  ASSERT_FALSE(census.empty());

  InstallSidePanels();
  InstallMetadataPanel();
  BrowserDocument* document = Open(Folder("census"));
  ASSERT_NE(document, nullptr);
  PBrowserTabHub* hub = GetOrCreateTabHub(document);
  ASSERT_NE(hub, nullptr);
  std::map<std::string, std::string> found;
  std::set<const Tarvo::CMenu*> seen;
  std::set<std::string> panels;
  for (unsigned long i = 0; i < hub->PanelCount(); ++i) {
    Tarvo::CTabPanel* panel = hub->GetPanel(i);
    Tarvo::CMenu* menu = panel != nullptr ? panel->GetFlyoutMenu() : nullptr;
    if (menu == nullptr || !seen.insert(menu).second)
      continue;
    const std::string name = S(PBrowserTabHub::GetPanelName(panel));
    panels.insert(name);
    // The Metadata panel's template submenus are filled as its menu shows.
    if (name == "metadataTab")
      FillTemplateSubmenus(*menu, document->GetWindow()->GetNodeAdapter());
    Walk(menu, S(panel->Title()) + " panel menu", found, seen);
  }
  for (const char* panel : {"metadataTab", "contentTab", "keywordsTab"})
    EXPECT_EQ(panels.count(panel), 1u) << panel << ": no flyout menu answered";
  for (const char* made : {"Kelvra/MetadataMenu/Base", "item/EditMetadataTemplate", "AppendMetadata",
                           "ReplaceMetadata", "EditMetadata", "Kelvra/ThumbnailPanelMenu/Base",
                           "Kelvra/KeywordsMenu/Base"})
    EXPECT_NE(found.find(made), found.end()) << made << ": the menus as built";
  EXPECT_EQ(Missing(census, found), "") << "flyout menu commands with no row in " KELVRA_COMMAND_CENSUS;
}

// Each road test the census names is one the road tests define: a test
// renamed or removed leaves no row naming it.
TEST(CommandCensus, TheRoadTestsItNamesExist) {
  std::string error;
  const auto census = ReadCensus(&error);
  ASSERT_EQ(error, "");
  const std::string sources = RoadTestSources();
  const std::regex named(R"((?:^|[ ;])(?:\w+/)?([A-Z]\w+)\.([A-Z]\w+)(?:/\w+)?)");
  std::string unknown;
  size_t tested = 0;
  for (const auto& [id, rows] : census)
    for (const auto& row : rows) {
    const std::string& road = row[3];
    for (std::sregex_iterator it(road.begin(), road.end(), named), end; it != end; ++it) {
      ++tested;
      if (sources.find((*it)[1].str() + ", " + (*it)[2].str() + ")") == std::string::npos)
        unknown += id + ": " + (*it)[0].str() + "\n";
    }
    }
  EXPECT_GT(tested, 30u);
  EXPECT_EQ(unknown, "");
}

} // namespace
} // namespace KelvraUI::testing
