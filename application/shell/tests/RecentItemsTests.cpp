//===- application/shell/tests/RecentItemsTests.cpp -----------------------===//
//
// The suite's shared recent files as the program reads them and shows them
// in its Open Recent and Reveal Recent menus, and the recent folders.
//
//===----------------------------------------------------------------------===//
#include <cstring>
#include <string>
#include <vector>

#include "application/shell/BrowserServices.h"
#include "application/shell/CommandIDs.h"
#include "application/shell/RecentItems.h"
#include "application/shell/tests/AppFixture.h"
#include "framework/menus/CMenu.h"
#include "framework/menus/CMenuItem.h"

namespace KelvraUI::testing {
namespace {

using plat::app::PrefValue;
using Tarvo::CString;

// Builds one stored file entry: a dictionary with the path as a string and the time as the raw
// bytes of a double. A timeBytes below eight cuts the data short, which is how a test makes an
// entry with a damaged time: Item("/docs/short.doc", 99, 4) keeps only the first four of the eight
// bytes.
PrefValue Item(const std::string& path, double time, size_t timeBytes = sizeof(double)) {
  // The buffer holds a whole double before the copy and is resized only afterwards, so the memcpy
  // stays in bounds even when a shorter time is asked for.
  std::string bytes(sizeof(double), '\0');
  std::memcpy(bytes.data(), &time, sizeof(double));
  bytes.resize(timeBytes);
  return PrefValue::MakeDictionary(
      {{"file-path", PrefValue::String(path)}, {"file-time", PrefValue::Data(bytes)}});
}

// Tests collect entries with Add, write them all with Store, and then read them back through the
// functions under test. Nothing reaches the preferences before Store.
class RecentFiles : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    fPrograms.clear();
  }
  void TearDown() override {
    // The files are cleared while the base fixture is still set up, so AppTest::TearDown comes
    // last, the reverse of SetUp.
    ClearRecentFiles();
    AppTest::TearDown();
  }
  void Add(const std::string& application, PrefValue item) {
    fPrograms[application].push_back(std::move(item));
  }
  // Writes all entries collected so far as one "MRU" value, nested as program, then "files", then
  // the array of items. It replaces the value as a whole, so it also overwrites a damaged one set
  // earlier in the test.
  void Store() {
    PrefValue::Dictionary mru;
    for (auto& [application, items] : fPrograms)
      mru[application] = PrefValue::MakeDictionary({{"files", PrefValue::MakeArray(items)}});
    const PrefValue value = PrefValue::MakeDictionary(mru);
    plat::app::SetPreference(kRecentFilesDomain, "MRU", &value);
    // A failed ASSERT here returns from Store only; the calling test goes on with its next line.
    ASSERT_TRUE(plat::app::SynchronizePreferences(kRecentFilesDomain));
  }
  /// One line per item: "-" for a separator, else the text.
  static std::vector<std::string> Lines(const Tarvo::CGroupItem& group) {
    std::vector<std::string> lines;
    for (unsigned long i = 0; i < group.ItemCount(); ++i) {
      const Tarvo::CMenuItem* item = group.GetItem(i);
      // An item that is neither a separator nor a text item adds no line, so line numbers match
      // item indices only when the group holds just these two kinds.
      if (dynamic_cast<const Tarvo::CSeparatorItem*>(item) != nullptr)
        lines.push_back("-");
      else if (const auto* text = dynamic_cast<const Tarvo::CTextItem*>(item))
        lines.push_back(text->GetText().UTF8String());
    }
    return lines;
  }

  std::map<std::string, PrefValue::Array> fPrograms;
};

// With a limit of 10, the entries timed 6 to 15 remain and f1 to f5 drop out. They split into
// three, four and three per program. The groups do not follow the newest file: f15 belongs to the
// site editor, yet the image editor comes first.
TEST_F(RecentFiles, OpenRecentShowsTheNewestOfTheSuiteGroupedPerProgram) {
  // Fifteen items, the programs taking turns: vector 1, 4, ..., 13; image
  // editor 2, 5, ..., 14; site editor 3, 6, ..., 15.
  const char* programs[] = {"vector-14.0", "imageeditor-11.0", "siteeditor-10.0"};
  // The time equals t and (t - 1) % 3 picks the program: t = 1 gives index 0, t = 3 gives index 2,
  // t = 4 starts over at 0.
  for (int t = 1; t <= 15; ++t)
    Add(programs[(t - 1) % 3], Item("/docs/f" + std::to_string(t) + ".doc", t));
  // Its time of 99 would put it ahead of all the others if it were read, so its absence from the
  // menu shows that it was skipped.
  Add("imageeditor-11.0", Item("/docs/short.doc", 99, 4)); // a 4-byte time: skipped
  Store();
  Prefs().SetMRUCount(10, true);

  Tarvo::CMenu menu(CString("Open Recent"), Tarvo::CMenuID("test/openRecent"), 0);
  BuildOpenRecentMenu(menu);
  EXPECT_EQ(Lines(menu), (std::vector<std::string>{
                             "Tovik Image Editor", "   f14.doc", "   f11.doc", "   f8.doc", "-",
                             "Tovik Site Editor", "   f15.doc", "   f12.doc", "   f9.doc", "   f6.doc",
                             "-", "Tovik Vector", "   f13.doc", "   f10.doc", "   f7.doc", "-",
                             "Clear Menu"}));
  // The file items carry their program and path.
  CommandIDPairs pairs;
  // Item 0 is the program's heading, so item 1 is its first file, f14.doc.
  ASSERT_TRUE(ParseCommandID(menu.GetItem(1)->ID(), CString("MRUDoc"), pairs));
  EXPECT_EQ(pairs, (CommandIDPairs{{CString("AppName"), CString("imageeditor-11.0")},
                                   {CString("Path"), CString("/docs/f14.doc")}}));
  EXPECT_TRUE(menu.GetItem(menu.ItemCount() - 1)->ID().EqualsName("ClearOpenRecentList"));

  // The indices run over the valid items only.
  std::vector<RecentFileEntry> entries;
  ReadRecentFiles(entries);
  // Sixteen entries were stored. The one with the short time is neither counted nor given an
  // index, so the indices run from 0 to 14 without a gap.
  ASSERT_EQ(entries.size(), 15u);
  for (size_t i = 0; i < entries.size(); ++i)
    EXPECT_EQ(entries[i].index, static_cast<int32_t>(i));

  std::vector<CString> applications;
  RecentFileApplications(applications);
  EXPECT_EQ(applications, (std::vector<CString>{CString("imageeditor-11.0"), CString("siteeditor-10.0"),
                                                CString("vector-14.0")}));
  std::vector<CString> paths;
  RecentFilesOfApplication(CString("vector-14.0"), paths);
  // The menu's limit does not apply here: all five vector files come back, though the menu showed
  // three of them. The newest is first.
  ASSERT_EQ(paths.size(), 5u);
  EXPECT_EQ(paths[0], CString("/docs/f13.doc"));
}

// Two files named photo.jpg show their paths, 17 characters each and so within the 20 that show
// whole. The name other.jpg occurs once and stands alone.
TEST_F(RecentFiles, EqualFileNamesAreToldApartByTheirFolders) {
  Add("vector-14.0", Item("/work/a/photo.jpg", 2));
  Add("vector-14.0", Item("/work/b/photo.jpg", 1));
  // A time of 0.5 sorts below 1, so the fraction of the stored double counts and this file comes
  // last.
  Add("vector-14.0", Item("/work/b/other.jpg", 0.5));
  Store();
  Tarvo::CMenu menu(CString("Open Recent"), Tarvo::CMenuID("test/openRecent"), 0);
  BuildOpenRecentMenu(menu);
  // Paths of at most 20 characters show whole.
  EXPECT_EQ(Lines(menu), (std::vector<std::string>{"Tovik Vector", "   /work/a/photo.jpg",
                                                   "   /work/b/photo.jpg", "   other.jpg", "-",
                                                   "Clear Menu"}));
}

TEST_F(RecentFiles, AMissingOrDamagedListGivesOnlyClearMenu) {
  const PrefValue notADictionary = PrefValue::String("junk");
  // Set directly, because Store can only write a dictionary.
  plat::app::SetPreference(kRecentFilesDomain, "MRU", &notADictionary);
  plat::app::SynchronizePreferences(kRecentFilesDomain);
  Tarvo::CMenu menu(CString("Open Recent"), Tarvo::CMenuID("test/openRecent"), 0);
  BuildOpenRecentMenu(menu);
  EXPECT_EQ(Lines(menu), (std::vector<std::string>{"-", "Clear Menu"}));

  // Wrong shapes inside are skipped one by one.
  Add("vector-14.0", PrefValue::String("not an item"));
  Add("vector-14.0", PrefValue::MakeDictionary({{"file-path", PrefValue::Integer(3)}}));
  // One character over the longest text accepted, so this entry is dropped for its length alone;
  // its time is valid.
  Add("vector-14.0", Item(std::string(kMaxRecentFileText + 1, 'x'), 1));
  // The good entry comes last, so reading has to carry on past the three bad ones to find it.
  Add("vector-14.0", Item("/ok.doc", 1));
  Store();
  std::vector<RecentFileEntry> entries;
  ReadRecentFiles(entries);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].path, CString("/ok.doc"));
}

TEST_F(RecentFiles, RevealRecentHasOneSubmenuPerKnownProgram) {
  Add("vector-14.0", Item("/v1.doc", 3));
  Add("vector-14.0", Item("/v2.doc", 2));
  Add("unknown-1.0", Item("/u.doc", 5));
  Store();
  // With a limit of 1 the submenu keeps v1.doc (time 3) and leaves out v2.doc (time 2). The newer
  // /u.doc does not use up the place, and its unknown program gets no submenu.
  Prefs().SetMRUCount(1, true);
  Tarvo::CMenu menu(CString("Reveal Recent"), Tarvo::CMenuID("test/revealRecent"), 0);
  std::vector<Tarvo::CMenu*> submenus;
  // The result 3 matches the lines of the menu itself: the reveal-all item, the separator and one
  // program.
  EXPECT_EQ(BuildRevealRecentMenu(menu, submenus), 3);
  EXPECT_EQ(Lines(menu), (std::vector<std::string>{"Reveal All Recent Files", "-", "Tovik Vector"}));
  ASSERT_EQ(submenus.size(), 1u);
  EXPECT_EQ(Lines(*submenus[0]), (std::vector<std::string>{"Recent Tovik Vector Files", "-", "v1.doc"}));
  // The caller's submenus go after the items that show them.
  menu.DisposeAll();
  for (Tarvo::CMenu* submenu : submenus)
    delete submenu;
}

std::vector<CString> Strings(std::initializer_list<const char*> texts) {
  std::vector<CString> out;
  for (const char* t : texts)
    out.emplace_back(t);
  return out;
}

// Twelve strings divide evenly by both three and four, so the length cannot tell the two forms
// apart and the fourth string has to decide.
TEST(RecentFolders, BothStoredFormsAreRead) {
  // Twelve strings whose fourth is a flag: three entries of four.
  auto flagged = ParseRecentFolders(Strings(
      {"u1", "n1", "/p1", "false", "u2", "n2", "/p2", "true", "u3", "n3", "/p3", "false"}));
  ASSERT_EQ(flagged.size(), 3u);
  EXPECT_TRUE(flagged[1].readOnly);
  EXPECT_FALSE(flagged[2].readOnly);
  EXPECT_TRUE(flagged[0].stored);
  // Twelve whose fourth is a path: four entries of three, without flags.
  auto plain = ParseRecentFolders(
      Strings({"u1", "n1", "/p1", "u2", "n2", "/p2", "u3", "n3", "/p3", "u4", "n4", "/p4"}));
  ASSERT_EQ(plain.size(), 4u);
  EXPECT_EQ(plain[1].uri, CString("u2"));
  EXPECT_FALSE(plain[1].readOnly);
  // Five strings are a multiple of neither three nor four, so nothing is read, not even the first
  // complete entry.
  EXPECT_EQ(ParseRecentFolders(Strings({"u1", "n1", "/p1", "x", "y"})).size(), 0u) << "fits neither";
  EXPECT_EQ(ParseRecentFolders(Strings({"u1", "n1", "/p1", "true"})).size(), 1u);
}

TEST(RecentFolders, AKnownFolderMovesToTheFrontAndANewOneDropsTheOldest) {
  std::vector<RecentFolderEntry> list = ParseRecentFolders(
      Strings({"u1", "Stored One", "/p1", "false", "u2", "n2", "/p2", "false"}));
  EXPECT_TRUE(AddRecentFolderEntry(list, CString("u2"), CString("renamed"), CString("/p2"), false));
  EXPECT_EQ(list[0].uri, CString("u2"));
  EXPECT_EQ(list[0].name, CString("n2")) << "the stored name stays";
  EXPECT_TRUE(list[0].stored);
  EXPECT_FALSE(AddRecentFolderEntry(list, CString("u9"), CString(), CString("/p9"), false))
      << "no name: nothing";
  // Each new URI differs, so each pass adds an entry and the loop ends. Two entries are there
  // already, so new0 to new33 fill the list to 36.
  for (int i = 0; list.size() < kMaxRecentFolders; ++i)
    AddRecentFolderEntry(list, CString::FromUTF8("new" + std::to_string(i)), CString("n"), CString("/n"),
                         false);
  ASSERT_EQ(list.size(), 36u);
  // Moving u2 to the front left u1 behind it, and later folders go in front of both, so u1 is the
  // next to drop out.
  EXPECT_EQ(list.back().uri, CString("u1"));
  AddRecentFolderEntry(list, CString("thirty-seventh"), CString("n"), CString("/n"), true);
  ASSERT_EQ(list.size(), 36u);
  EXPECT_EQ(list.front().uri, CString("thirty-seventh"));
  EXPECT_TRUE(list.front().readOnly);
  // Entries parsed from the preferences are marked stored; one added during the run is not.
  EXPECT_FALSE(list.front().stored);
  EXPECT_NE(list.back().uri, CString("u1")) << "the oldest went";
}

TEST_F(RecentFiles, TheApplicationKeepsItsFoldersAndClearMenuLeavesThem) {
  Prefs().SetStringArray(CString("MRUFolders-2.0"), Strings({"u1", "n1", "/p1", "false"}));
  // Static, because a member function of a local class cannot use the automatic variables of the
  // function around it.
  static int changes = 0;
  struct Counting : FakeBrowser {
    void RecentFoldersChanged(int32_t) override { ++changes; }
  } browser;
  // The browser fake is declared before the application and so is destroyed after it, which keeps
  // the pointer passed here valid for the application's whole life.
  PApplication app(kAppDomain, {}, Faked({}, &browser));
  ASSERT_EQ(app.GetRecentFolders().size(), 1u);
  app.AddRecentFolder(CString("u2"), CString("n2"), CString("/p2"), false);
  EXPECT_EQ(changes, 1);
  ClearRecentFiles();
  ASSERT_EQ(app.GetRecentFolders().size(), 2u);
  app.SaveRecentFolders();
  std::vector<CString> stored;
  ASSERT_TRUE(Prefs().GetStringArray(CString("MRUFolders-2.0"), stored));
  // Written newest first in the form with flags, four strings to a folder. ClearRecentFiles ran
  // before the save, and both folders are still there.
  EXPECT_EQ(stored, Strings({"u2", "n2", "/p2", "false", "u1", "n1", "/p1", "false"}));
}

} // namespace
} // namespace KelvraUI::testing
