//===- application/metadatapanel/tests/CommandCensusTests.cpp -------------===//
//
// Every command the menus offer has a row in the road tests' command census
// (tools/road/CommandCensus.tsv), which names the road test that chooses it
// or why none can. The menu bar is built as the program builds it, for a
// shown folder, and walked whole, its submenus with it; so are the Folders
// row menu for a folder (a favourite and not) and the collections menu for
// a smart collection; and the flyout menu of every panel's tab (the
// Metadata panel's with its template submenus, the content panel's layout
// menu, the Keywords panel's), as the program's panels answer them. A
// command added to one of them without a census row fails here. The
// content pane's context menus need a whole pane and are kept in the
// census by hand.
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
#include "application/browser/PBrowserMenuBar.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/browser/StandardPanelKinds.h"
#include "application/metadatapanel/MetadataTemplates.h"
#include "application/metadatapanel/PMetadataPane.h"
#include "application/panels/CollectionContextMenu.h"
#include "application/panels/FolderContextMenu.h"
#include "application/panels/PlacesModel.h"
#include "application/panels/SidePanels.h"

namespace KelvraUI::testing {
namespace {

/// The census's rows by command id: the rest of each row as written.
std::map<std::string, std::vector<std::string>> ReadCensus(std::string* error) {
  std::map<std::string, std::vector<std::string>> rows;
  std::ifstream in(KELVRA_COMMAND_CENSUS);
  if (!in) {
    *error = "cannot read " KELVRA_COMMAND_CENSUS;
    return rows;
  }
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
    if (fields.size() != 4 || fields[0].empty() || fields[3].empty())
      *error += "line " + std::to_string(number) + " wants id, menu path, owner, road test\n";
    else if (!rows.emplace(fields[0], fields).second)
      *error += "line " + std::to_string(number) + " repeats " + fields[0] + "\n";
  }
  return rows;
}

/// A listed item's family: the id up to its parameters ("ViewPanel" of
/// "ViewPanel?ViewPanels=..."), as the census names lists once.
std::string Family(const std::string& id) {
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
std::string Missing(const std::map<std::string, std::vector<std::string>>& census,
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
  folderMenu.Populate(folder);
  Walk(&folderMenu, "Folders menu", found, seen);
  ASSERT_TRUE(PlacesModel::Instance()->AddPlace(PlacesModel::kShown, folder));
  folderMenu.Populate(folder);
  Walk(&folderMenu, "Folders menu", found, seen);

  CollectionContextMenu collections;
  const CollectionMenuRow smart{folder, true};
  collections.Rebuild(&smart);
  Walk(&collections, "Collections menu", found, seen);
  for (const char* made : {"Kelvra/ContextMenu/Folders/Rename", "Kelvra/ContextMenu/Collection/Edit"})
    EXPECT_NE(found.find(made), found.end()) << made << ": the menu as built for its row";

  EXPECT_EQ(Missing(census, found), "") << "menu commands with no row in " KELVRA_COMMAND_CENSUS;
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
  for (const auto& [id, row] : census) {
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
