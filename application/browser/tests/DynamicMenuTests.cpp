//===- application/browser/tests/DynamicMenuTests.cpp ---------------------===//
//
// The submenus that list what changes: Move To and Copy To with their
// recent folders and the folders of other windows, Export To with the
// export services and presets, Open With titles and items, and the
// self-filling Develop Settings, Cache, Sort and Workspace submenus.
//
//===----------------------------------------------------------------------===//
#include "application/browser/tests/BrowserTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "application/browser/BrowserDocuments.h"
#include "application/shell/ExportServices.h"
#include "application/shell/FavoritesServices.h"
#include "application/shell/tests/FavoritesServicesFake.h"
#include "application/shell/SortCriteria.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "application/browser/WorkspaceSwitcher.h"
#include "application/browser/DynamicMenus.h"
#include "application/browser/ExportServices.h"
#include "application/browser/PBrowserMenuBar.h"
#include "application/content/StackFrameRates.h"
#include "application/shell/CommandIDs.h"
#include "application/shell/PPreferences.h"
#include "application/shell/RecentItems.h"

namespace KelvraUI::testing {
namespace {

namespace fs = std::filesystem;

/// The values of a parameterised item of the menu, by its text.
CommandIDPairs TargetValues(const Tarvo::CGroupItem& menu, const std::string& text, const char* base) {
  // Takes the first item whose text matches in full, including the three spaces that indent
  // entries below a header. An ID that does not parse is reported but does not stop the test.
  for (unsigned long i = 0; i < menu.ItemCount(); ++i)
    if (S(menu.GetItem(i)->GetText()) == text) {
      CommandIDPairs pairs;
      EXPECT_TRUE(ParseCommandID(menu.GetItem(i)->ID(), CString(base), pairs)) << text;
      return pairs;
    }
  ADD_FAILURE() << "no item " << text;
  // The failure above is not fatal, so callers get an empty list; those that use at(0) then throw
  // instead of reading past its end.
  return {};
}

// Turns the pairs into standard strings that can be compared and printed. The order is kept, so
// the expected lists also fix the order of the values in the ID.
std::vector<std::pair<std::string, std::string>> PairTexts(const CommandIDPairs& pairs) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [name, value] : pairs)
    out.emplace_back(S(name), S(value));
  return out;
}

class DynamicMenuTest : public BrowserTest {
protected:
  // The service names and the menu bar are kept beyond a single call, so they are dropped here for
  // the next test to start without them, and before the base class takes down what it set up.
  void TearDown() override {
    ResetExportServiceNames();
    delete GetBrowserMenuBar();
    BrowserTest::TearDown();
  }
  std::string MakeFolder(const std::string& relative) {
    const std::string path = root + "/" + relative;
    fs::create_directories(path);
    return path;
  }
  RecentFolderEntry Recent(const std::string& path) {
    // URI and name come from the node, so the entry matches what the program itself would hold for
    // the folder. It is writable unless the test marks it otherwise.
    KelvraNodeRef node = Node(path);
    RecentFolderEntry entry;
    entry.uri = node->GetURI();
    entry.name = node->GetName();
    entry.path = C(path);
    return entry;
  }
};

TEST_F(DynamicMenuTest, MoveToListsMRUCountRecentFoldersTwinsToldApartAndTheOtherWindows) {
  // Ten of the twelve folders made below may be listed: r0 to r9 appear, r10 and r11 do not.
  GetPreferences()->SetMRUCount(10, false);
  std::vector<RecentFolderEntry> recent;
  for (int i = 0; i < 12; ++i)
    recent.push_back(Recent(MakeFolder("r" + std::to_string(i))));
  process->SetRecentFolders(recent);
  PBMoveToMenu moveTo;
  PBCopyToMenu copyTo;
  // Without a document there is no current folder to leave out, and the section of open windows
  // does not appear. Both menus are filled by the one call.
  FillMoveCopyMenus(process->Services().Favorites(), process->Services().Application(), nullptr, &moveTo, &copyTo);
  std::vector<std::string> expected{"Recent Folders"};
  for (int i = 0; i < 10; ++i)
    expected.push_back("   r" + std::to_string(i));
  expected.insert(expected.end(), {"-", "Choose Folder..."});
  EXPECT_EQ(MenuItemTexts(&moveTo), expected);
  EXPECT_EQ(MenuItemTexts(&copyTo), expected);
  // An entry shows only the folder's name; the target itself travels in the command ID, as a value
  // named Path that holds the URI.
  EXPECT_EQ(S(TargetValues(moveTo, "   r3", "MoveTo").at(0).second), S(recent[3].uri));
  EXPECT_EQ(S(TargetValues(copyTo, "   r3", "CopyTo").at(0).first), "Path");

  // Twins show the folders that tell them apart; the same folder twice,
  // the current folder and read-only folders are left out.
  OpenBrowserDocuments();
  const std::string current = MakeFolder("here");
  process->OpenPath(KelvraCore::MakeFileSystemUri(C(current)));
  process->OpenPath(KelvraCore::MakeFileSystemUri(C(MakeFolder("elsewhere"))));
  ASSERT_EQ(process->CountBrowserDocuments(), 2u);
  auto* here = static_cast<BrowserDocument*>(process->GetBrowserDocument(0));
  // Handed to the fixture's list, as these documents were opened through the application and not
  // through Open.
  documents.push_back(here);
  documents.push_back(static_cast<BrowserDocument*>(process->GetBrowserDocument(1)));
  RecentFolderEntry locked = Recent(MakeFolder("locked"));
  locked.readOnly = true;
  const std::string a = MakeFolder("2009/Raw"), b = MakeFolder("2010/Raw");
  // Of the five entries two remain: the first Raw folder, then the second. The current folder, the
  // repeated first one and the locked one drop out, and the order of the rest is kept.
  process->SetRecentFolders({Recent(a), Recent(current), Recent(b), Recent(a), locked});
  FillMoveCopyMenus(process->Services().Favorites(), process->Services().Application(), here, &moveTo, nullptr);
  const std::vector<std::string> items = MenuItemTexts(&moveTo);
  // Fatal, because the comparison below takes an iterator seven places in.
  ASSERT_GE(items.size(), 7u) << ::testing::PrintToString(items);
  // Both folders are called Raw, so their paths are shown, shortened in the middle down to the
  // part that differs. Among the open windows the document's own folder is left out, and only
  // "elsewhere" remains.
  EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 7),
            (std::vector<std::string>{"Recent Folders", "   /tmp/.../2009/Raw", "   /tmp/.../2010/Raw",
                                      "-", "Current Open Windows", "   elsewhere", "-"}));
  EXPECT_EQ(items.back(), "Choose Folder...");
  EXPECT_EQ(moveTo.GetItem(static_cast<unsigned long>(items.size() - 1))->ID(),
            Tarvo::CItemID("MoveToChooseFolder"));
}

TEST_F(DynamicMenuTest, ARecentListWhollyFilteredOutStillShowsItsHeader) {
  const std::string current = MakeFolder("here");
  process->SetRecentFolders({Recent(current)});
  BrowserDocument* here = Open(current);
  PBMoveToMenu moveTo;
  FillMoveCopyMenus(process->Services().Favorites(), process->Services().Application(), here, &moveTo, nullptr);
  // The header depends on there being recent folders at all, not on any being left after
  // filtering. With no recent folders the header is absent too.
  EXPECT_EQ(MenuItemTexts(&moveTo), (std::vector<std::string>{"Recent Folders", "-", "Choose Folder..."}));
}

// The bar a process without a main menu bar of its own keeps outlives the
// application it was first asked under: it lists the recent folders of the
// one running at each refresh, never those of one that ended.
TEST_F(DynamicMenuTest, TheProcesssBarListsTheRecentFoldersOfTheApplicationRunningAtEachRefresh) {
  // Asked for while the first application is running, so that the bar exists before that
  // application ends.
  PBrowserMenuBar* bar = GetBrowserMenuBar();
  ASSERT_NE(bar, nullptr);
  process.reset();
  // The ended application's memory stays taken, so the next one is made
  // elsewhere, as it may be in the program.
  auto taken = std::make_unique<char[]>(sizeof(PApplication));
  process = std::make_unique<PApplication>("com.tovik.KelvraBrowserTest");
  // The services belong to the application object, so the new one has to be given them again,
  // before it is initialised.
  process->Services().SetWorkspaces(&GetBrowserWorkspaces());
  process->Services().SetSystem(&core);
  process->Services().SetWindowCommands(&windowCommands);
  process->Initialize();
  process->SetRecentFolders({Recent(MakeFolder("later"))});
  // The same bar must come back: a new one would list the right folders without proving anything
  // about the old one.
  ASSERT_EQ(GetBrowserMenuBar(), bar);
  bar->RefreshMoveCopyMenus(nullptr);
  EXPECT_EQ(MenuItemTexts(bar->GetMoveToMenu()),
            (std::vector<std::string>{"Recent Folders", "   later", "-", "Choose Folder..."}));
}

TEST_F(DynamicMenuTest, MoveToOffersTheFavoritesPlacesThatAreFoldersOfTheProgram) {
  // The application's favourites answer its places by list.
  struct Places final : FakeFavoritesServices {
    std::vector<CString> PlaceURIs(int32_t list) override {
      // Notes each list asked for, so that the test can check which ones are read, and how often.
      asked.push_back(list);
      return list == 2 ? user : std::vector<CString>{};
    }
    std::vector<CString> user;
    std::vector<int32_t> asked;
  } places;
  // The picture really exists on disk, so it is left out for being a file, not for being absent.
  std::ofstream(root + "/photo.jpg") << "x";
  // Of these four only the folder "trips" qualifies: the second is a script, the third a file, and
  // the last has a scheme other than the program's own.
  places.user = {Node(MakeFolder("trips"))->GetURI(), CString("kelvra:script:tagger"),
                 Node(root + "/photo.jpg")->GetURI(), CString("file:///tmp")};
  // The fake is a local, so the services it replaces are kept and put back as soon as the menus
  // are filled.
  FavoritesServices* const previous = process->Services().SetFavorites(&places);
  PBMoveToMenu moveTo;
  PBCopyToMenu copyTo;
  FillMoveCopyMenus(process->Services().Favorites(), process->Services().Application(), nullptr, &moveTo, &copyTo);
  process->Services().SetFavorites(previous);
  // Lists 0 and 2 are asked once each, though two menus are filled: one reading serves both.
  EXPECT_EQ(places.asked, (std::vector<int32_t>{0, 2}));
  const std::vector<std::string> expected{"Favorites", "   trips", "-", "Choose Folder..."};
  EXPECT_EQ(MenuItemTexts(&moveTo), expected) << "scripts, files and other schemes are left out";
  EXPECT_EQ(MenuItemTexts(&copyTo), expected);

  // Without favourites the menu offers the chooser alone.
  FillMoveCopyMenus(process->Services().Favorites(), process->Services().Application(), nullptr, &moveTo, nullptr);
  EXPECT_EQ(MenuItemTexts(&moveTo), (std::vector<std::string>{"Choose Folder..."}));
}

TEST_F(DynamicMenuTest, ExportToListsServicesNotDisabledThenPresets) {
  // Five folders make three services: web is disabled, and "_Upload" leaves an empty name once its
  // ending is cut off.
  const fs::path installed = GetInstalledExportServicesFolder();
  for (const char* service : {"mail_Upload", "_Upload", "web", "Computer", "ftp_Upload"})
    fs::create_directories(installed / service);
  fs::create_directories(GetExportPanelPreferencesFolder());
  // The word, 9 characters, then the list up to a quotation mark; the
  // test comes before the "_Upload" cut, so "ftp" does not disable
  // "ftp_Upload".
  std::ofstream(fs::path(GetExportPanelPreferencesFolder()) / "Export Panel.xml")
      << "<prefs><entry key=\"_disabled_modules\" value=\"web.mod,ftp.mod\"/></prefs>";
  std::vector<std::string> names;
  for (const CString& name : GetExportServiceNames())
    names.push_back(S(name));
  // The names come sorted, whatever order the file system lists the folders in.
  EXPECT_EQ(names, (std::vector<std::string>{"Computer", "ftp", "mail"}));

  const fs::path presets = AppSupportFilePath("Export Presets");
  fs::create_directories(presets);
  // Without its extension the name splits at the mark into preset "Holiday" and service "mail".
  // The second file has no mark, so it does not become a preset.
  std::ofstream(presets / "Holiday[&]mail.x");
  std::ofstream(presets / "no mark.x");
  PBPublishToMenu menu;
  FillPublishToMenu(&menu);
  EXPECT_EQ(MenuItemTexts(&menu), (std::vector<std::string>{"Services", "   Hard Drive", "   ftp", "   mail",
                                                    "-", "Presets", "   Holiday"}));
  // The Computer service is shown as "Hard Drive" but keeps its own name, in lower case, in the
  // command. A service has no preset of its own and gives its name for both values.
  EXPECT_EQ(PairTexts(TargetValues(menu, "   Hard Drive", "PublishTo")),
            (std::vector<std::pair<std::string, std::string>>{
                {"PublishPresetName", "computer"}, {"PublishServiceName", "computer"},
                {"PublishType", "service"}}));
  EXPECT_EQ(PairTexts(TargetValues(menu, "   Holiday", "PublishTo")),
            (std::vector<std::pair<std::string, std::string>>{
                {"PublishPresetName", "Holiday"}, {"PublishServiceName", "mail"},
                {"PublishType", "preset"}}));
}

TEST_F(DynamicMenuTest, WithoutPresetsFolderExportToHasNoPresetsSection) {
  // Does nothing if the folder is not there, so the test starts from the same state either way.
  fs::remove_all(AppSupportFilePath("Export Presets"));
  EXPECT_TRUE(GetExportPresets().empty());
  PBPublishToMenu menu;
  FillPublishToMenu(&menu);
  const std::vector<std::string> items = MenuItemTexts(&menu);
  EXPECT_EQ(items.front(), "Services");
  EXPECT_EQ(std::count(items.begin(), items.end(), "Presets"), 0);
}

TEST(ExportServiceNames, DisabledListAndNameRules) {
  // After the word, nine characters are skipped: a quotation mark, a space, "value", an equals
  // sign and another quotation mark. Each entry is cut at its last dot, so "b.c.d" gives "b.c".
  // Without a closing quotation mark the list runs to the end of the text; with only eight
  // characters after the word there is no list.
  struct Case {
    std::string text;
    std::vector<std::string> disabled;
  } cases[] = {
      {"x_disabled_modules\" value=\"mail.mod,web.mod\"", {"mail", "web"}},
      {"_disabled_modules\" value=\"a,b.c.d", {"a", "b.c"}},
      // The file ends before the list begins: nothing, and no read past it.
      {"_disabled_modules\" va", {}},
      {"_disabled_modules12345678", {}},
      {"no word here", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseDisabledExportServices(c.text), c.disabled) << c.text;
  EXPECT_EQ(ExportServiceName("mail_Upload", {}), "mail");
  EXPECT_EQ(ExportServiceName("_Upload", {}), "");
  // The whole folder name is compared with the disabled list before the ending is cut, so "mail"
  // disables a folder "mail" but not "mail_Upload".
  EXPECT_EQ(ExportServiceName("mail_Upload", {"mail"}), "mail");
  EXPECT_EQ(ExportServiceName("mail", {"mail"}), "");
  std::string preset, service;
  EXPECT_TRUE(SplitExportPresetName("A[&]B[&]C", preset, service));
  // The last mark divides the name, so a preset's own name may contain the mark while a service's
  // may not.
  EXPECT_EQ(preset + "|" + service, "A[&]B|C");
  EXPECT_FALSE(SplitExportPresetName("plain", preset, service));
}

TEST_F(DynamicMenuTest, TheSelfFillingSubmenusHoldTheirItems) {
  PBGloamMenu gloam;
  EXPECT_EQ(MenuItemTexts(&gloam), (std::vector<std::string>{"Gloam Defaults", "Previous Conversion", "-",
                                                     "Copy Settings", "Paste Settings...",
                                                     "Clear Settings"}));
  // Counted from zero with the separator included, so Paste Settings is item 4.
  auto* paste = dynamic_cast<Tarvo::CTextItem*>(gloam.GetItem(4));
  ASSERT_NE(paste, nullptr);
  EXPECT_TRUE(paste->GetCommand().Equals(Tarvo::CKeyCommand("alt+cmd+v")));
  PBCacheMenu cache;
  EXPECT_EQ(MenuItemTexts(&cache), (std::vector<std::string>{"Build and Export Cache...", "-",
                                                     "Purge Cache for This Folder"}));
  // Without a current document Sort holds only Ascending.
  PBSortMenu sort;
  EXPECT_EQ(MenuItemTexts(&sort), (std::vector<std::string>{"Ascending Order", "-"}));
  PBStackFrameRateMenu rates;
  ASSERT_EQ(rates.ItemCount(), 1ul) << "one radio group";
  auto* group = dynamic_cast<Tarvo::CGroupItem*>(rates.GetItem(0));
  ASSERT_NE(group, nullptr);
  // The submenu itself holds a single item; the rates are inside that group, one for each playback
  // rate.
  EXPECT_EQ(group->ItemCount(), static_cast<unsigned long>(GetStackPlaybackFrameRates().size()));
}

TEST_F(DynamicMenuTest, TheSeventhWorkspaceHasNoKeyCommand) {
  PBWorkspaceMenu menu;
  // The menu is rebuilt from this ordered list, so the position of a name decides whether it gets
  // a key command.
  const std::vector<CString> names = OrderedWorkspaceNames::Instance().GetNames(&process->Workspaces());
  ASSERT_GE(names.size(), 7u);
  menu.Rebuild(names, &process->Workspaces());
  // Four commands and two separators come first.
  auto* sixth = dynamic_cast<Tarvo::CTextItem*>(menu.GetItem(6 + 5));
  auto* seventh = dynamic_cast<Tarvo::CTextItem*>(menu.GetItem(6 + 6));
  ASSERT_NE(sixth, nullptr);
  ASSERT_NE(seventh, nullptr);
  // A default CKeyCommand stands for no key. Checking the sixth as well shows that the keys end
  // exactly there.
  EXPECT_FALSE(sixth->GetCommand().Equals(Tarvo::CKeyCommand()));
  EXPECT_TRUE(seventh->GetCommand().Equals(Tarvo::CKeyCommand()));
}

} // namespace
} // namespace KelvraUI::testing
