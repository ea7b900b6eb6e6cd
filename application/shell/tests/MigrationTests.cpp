//===- application/shell/tests/MigrationTests.cpp -------------------------===//
//
// Carrying over an earlier version's settings and files on a fixture home,
// and restoring the defaults.
//
//===----------------------------------------------------------------------===//
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "application/shell/tests/AppFixture.h"
#include "core/extensions/CorePreferences.h"
#include "framework/files/CVolEntry.h"
#include "platform/app/PlatBundle.h"

namespace KelvraUI::testing {
namespace {

using Tarvo::CString;
using plat::app::PrefValue;
namespace fs = std::filesystem;

// Lays out the folders and preference files of earlier versions, runs MigratePreferences or
// RestoreDefaults, and then looks at the files and stored keys that result. The tests work in real
// folders, so Clean runs on both sides of each one.
class Migration : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    Tarvo::CDirectory support;
    ASSERT_TRUE(GetAppSupportDirectory(support));
    fCurrent = support.Path().UTF8String();
    // The earlier versions' folders are siblings of the current one, so the tests create them
    // under this parent.
    fMaker = fCurrent.parent_path();
    fPrefsFolder = plat::app::PreferencesFolder();
    // An aborted run never reaches TearDown, and its leftovers would look like an earlier
    // installation.
    Clean();
    fs::create_directories(fCurrent);
  }
  void TearDown() override {
    Clean();
    AppTest::TearDown();
  }
  // Removes by name what the tests may have written; names that do not exist are passed over. A
  // test that writes a new name has to add it here, or its file reaches the next test.
  void Clean() {
    for (const char* name : {"Kelvra ZS2", "Kelvra ZS3", "Kelvra ZS4"})
      fs::remove_all(fMaker / name);
    for (const char* name : {"com.tovik.kelvra.plist", "com.tovik.kelvra2.plist", "com.tovik.kelvra3.plist"})
      fs::remove(fPrefsFolder / name);
    for (const char* name : {"Tovik Kelvra Metadata Preferences.tkdata", "Tovik Kelvra Keywords.xml",
                             "Batch Rename Settings", "UserSort", "Workspaces", "Favorite Alias",
                             "QXFPreferences.xml", "Tovik Kelvra Panel Preferences.xml"})
      fs::remove_all(fCurrent / name);
  }
  // Makes the missing parent folders. The temporary stream closes at the end of its statement, so
  // the text is in the file before the migration runs.
  static void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  // A missing file reads as an empty string, so the comparison with the expected text fails
  // instead of throwing.
  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The caller's key marks which file was copied. FileSize goes along as a key that the migration
  // must drop after copying.
  void WriteEarlierPreferences(const char* name, const char* key) {
    PrefValue::Dictionary entries;
    entries[key] = PrefValue::Boolean(true);
    entries["FileSize"] = PrefValue::Integer(77);
    Write(fPrefsFolder / name, plat::app::WritePropertyList(PrefValue::MakeDictionary(entries)));
  }
  // Asks the platform's preferences directly, so a value cached in Prefs() cannot answer for a key
  // that has gone.
  static bool Has(const char* key) { return plat::app::CopyPreference(kAppDomain, key).has_value(); }
  static bool Migrated() {
    bool migrated = false;
    // A missing key and a stored false both count as not migrated.
    return Prefs().GetBool(CString("PreferencesMigrated"), migrated) && migrated;
  }

  fs::path fCurrent, fMaker, fPrefsFolder;
};

// With no earlier folder or file there is nothing to carry over. The call still succeeds and sets
// its mark, so later starts skip the work.
TEST_F(Migration, AFirstInstallationOnlyRecordsThatItRan) {
  // The same key is dropped when an earlier version is found, as the ZS2 test shows.
  Prefs().SetLong(CString("FileSize"), 42);
  EXPECT_TRUE(Prefs().MigratePreferences());
  EXPECT_TRUE(Migrated());
  int32_t size = 0;
  EXPECT_TRUE(Prefs().GetLong(CString("FileSize"), size));
  EXPECT_EQ(size, 42) << "step-6 keys are untouched";
}

TEST_F(Migration, TheNewestEarlierPreferenceFileIsCopiedAndItsStaleKeysDropped) {
  // Two candidates with different marker keys: if the files were merged, FromTwo would show up
  // beside FromThree.
  WriteEarlierPreferences("com.tovik.kelvra2.plist", "FromTwo");
  WriteEarlierPreferences("com.tovik.kelvra3.plist", "FromThree");
  Prefs().SetBool(CString("CurrentOnly"), true);
  EXPECT_TRUE(Prefs().MigratePreferences());
  EXPECT_TRUE(Has("FromThree"));
  EXPECT_FALSE(Has("FromTwo"));
  EXPECT_FALSE(Has("CurrentOnly")) << "the copy replaces the current file";
  EXPECT_FALSE(Has("FileSize"));
  EXPECT_TRUE(Migrated());

  // A second start leaves everything alone.
  Prefs().SetBool(CString("Later"), true);
  // Offers a fresh candidate under the same name. The recorded mark must stop it from being
  // copied, which would also wipe out Later.
  WriteEarlierPreferences("com.tovik.kelvra3.plist", "Again");
  EXPECT_TRUE(Prefs().MigratePreferences());
  EXPECT_TRUE(Has("Later"));
  EXPECT_FALSE(Has("Again"));
}

// No earlier preference file exists here. The folder alone counts as an earlier version, so
// FileSize is dropped although no preferences were copied.
TEST_F(Migration, AZS2FolderGivesItsFilesButNeverItsWorkspaces) {
  const fs::path old = fMaker / "Kelvra ZS2";
  Write(old / "Tovik Kelvra Metadata Preferences.tkdata", "metadata");
  Write(old / "Tovik Kelvra Keywords.xml", "old keywords");
  Write(old / "Batch Rename Settings" / "a.setting", "rename");
  Write(old / "UserSort" / "b.sort", "sort");
  Write(old / "Workspaces" / "w.workspace", "<workspace></workspace>");
  // Already present in the current folder, so the old keyword file must not replace it.
  Write(fCurrent / "Tovik Kelvra Keywords.xml", "mine");
  Prefs().SetLong(CString("FileSize"), 42);

  EXPECT_TRUE(Prefs().MigratePreferences());
  EXPECT_EQ(Read(fCurrent / "Tovik Kelvra Metadata Preferences.tkdata"), "metadata");
  EXPECT_EQ(Read(fCurrent / "Tovik Kelvra Keywords.xml"), "mine") << "an existing keyword file stays";
  EXPECT_EQ(Read(fCurrent / "Batch Rename Settings" / "a.setting"), "rename");
  EXPECT_EQ(Read(fCurrent / "UserSort" / "b.sort"), "sort");
  EXPECT_FALSE(fs::exists(fCurrent / "Workspaces"));
  EXPECT_FALSE(Has("FileSize"));
  EXPECT_TRUE(Migrated());
}

TEST_F(Migration, WorkspacesOfALaterVersionAreCopiedAndMarked) {
  const fs::path old = fMaker / "Kelvra ZS3";
  // Two closing tags: the mark must go in before the last one only, leaving the first element as
  // it was.
  Write(old / "Workspaces" / "two.workspace", "<workspace>a</workspace>\n<workspace>b</workspace>\n");
  // Without a closing tag there is no place for the mark, so the file is copied as it is.
  Write(old / "Workspaces" / "none.workspace", "<workspace>cut");
  // Has the closing tag but another extension, and is therefore copied without a mark.
  Write(old / "Workspaces" / "notes.txt", "</workspace>");
  // The remembered workspace name belongs to the settings from before the migration and must be
  // gone after it.
  Prefs().SetWorkspaceLastName(CString("Light Table"), true);

  EXPECT_TRUE(Prefs().MigratePreferences());
  EXPECT_EQ(Read(fCurrent / "Workspaces" / "two.workspace"),
            "<workspace>a</workspace>\n<workspace>b\n\t<migration migrated='true' />\n</workspace>\n");
  EXPECT_EQ(Read(fCurrent / "Workspaces" / "none.workspace"), "<workspace>cut");
  EXPECT_EQ(Read(fCurrent / "Workspaces" / "notes.txt"), "</workspace>");
  EXPECT_FALSE(Has("WorkspaceLastName"));
  // No file with the extension .migrating may be left among the copied workspaces.
  for (const auto& entry : fs::directory_iterator(fCurrent / "Workspaces"))
    EXPECT_EQ(entry.path().extension() == ".migrating", false) << entry.path();
}

TEST_F(Migration, RestoringDefaultsEmptiesTheStoreAndPushesTheDefaultsIntoTheCore) {
  Prefs().SetFileSize(5, true);
  Prefs().SetCacheSize(7, true);
  Prefs().SetUseLocalCaches(true, true);
  // Proves that the switch was on in the core, so that the false further down can only come from
  // the restoring.
  ASSERT_TRUE(KelvraCore::GetUseLocalCaches());
  Prefs().SetBool(CString("PreferencesMigrated"), true);
  Prefs().SetBool(CString("ShowName"), false);
  // This read also caches the false value. Only a store that drops its cache can answer true after
  // the restoring.
  EXPECT_FALSE(Prefs().GetShowName());
  Write(fCurrent / "Tovik Kelvra Metadata Preferences.tkdata", "x");
  Write(fCurrent / "QXFPreferences.xml", "x");
  Write(fCurrent / "Tovik Kelvra Panel Preferences.xml", "x");
  Write(fCurrent / "Favorite Alias" / "home", "x");
  Write(fCurrent / "Tovik Kelvra Keywords.xml", "kept");

  EXPECT_TRUE(Prefs().RestoreDefaults());
  // The default of 1000 reaches the core in bytes: 1000 x 1048576 = 1048576000.
  EXPECT_EQ(Prefs().GetFileSize(), 1000);
  EXPECT_EQ(KelvraCore::GetProcessingSizeLimit(), 1048576000);
  EXPECT_EQ(KelvraCore::GetCacheSizeLimit(), 100000u);
  EXPECT_FALSE(KelvraCore::GetUseLocalCaches());
  EXPECT_TRUE(Prefs().GetShowName()) << "cached values are read again";
  EXPECT_FALSE(Has("PreferencesMigrated"));
  // The getters above have already answered with defaults, so this also shows that reading a
  // default does not write it to the store.
  EXPECT_TRUE(plat::app::PreferenceKeys(kAppDomain).empty());
  EXPECT_FALSE(fs::exists(fCurrent / "Tovik Kelvra Metadata Preferences.tkdata"));
  EXPECT_FALSE(fs::exists(fCurrent / "QXFPreferences.xml"));
  EXPECT_FALSE(fs::exists(fCurrent / "Tovik Kelvra Panel Preferences.xml"));
  EXPECT_FALSE(fs::exists(fCurrent / "Favorite Alias" / "home"));
  // The keyword file is the one file written here that restoring the defaults leaves alone.
  EXPECT_EQ(Read(fCurrent / "Tovik Kelvra Keywords.xml"), "kept");
}

} // namespace
} // namespace KelvraUI::testing
