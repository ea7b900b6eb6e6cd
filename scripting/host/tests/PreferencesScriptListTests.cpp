//===- scripting/host/tests/PreferencesScriptListTests.cpp ----------------===//
//
// The preferences' start-up script list over the three folders of the
// test's own, as the host answers the dialogs: which files are listed,
// their order, and what a toggle and the bulk operations write and raise.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "application/dialogs/InputDialog.h"
#include "application/dialogs/PPreferencesDialog.h"
#include "application/dialogs/PreferencePanels.h"
#include "application/dialogs/PreferencesScriptList.h"
#include "application/dialogs/tests/DialogScriptEvents.h"
#include "application/dialogs/tests/DialogTestSupport.h"
#include "application/shell/PPreferences.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CMouseState.h"
#include "scripting/host/HostDialogScripts.h"
#include "scripting/host/StartupScripts.h"

namespace KelvraUI {
namespace {

using namespace testing;
using Tarvo::CString;
namespace fs = std::filesystem;

// Builds real script files in three start-up folders and checks how the preferences list shows
// them and what its rows write when pressed. ScriptList redirects the folders, Script() writes
// files into them, and Make() then builds a list over what it finds, so files and preferences have
// to be in place before Make(). Results are read from three sides: the rows, the stored preference
// arrays and the events, which the list reports through Record into gEvents. The last test uses
// the dialog's own list instead, whose events go to the dialog scripting object.
std::vector<std::pair<int32_t, std::string>> gEvents;
// The list takes a plain function pointer, which can't reach a fixture member; that is why the
// events are kept outside the class.
void Record(int32_t kind, const CString& name) { gEvents.emplace_back(kind, S(name)); }

class ScriptList : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (IsSkipped())
      return;
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    // Copied at once, because the pointer from getenv may not survive the setenv below. An unset
    // variable stays apart from an empty one.
    savedDirs = dirs != nullptr ? std::optional<std::string>(dirs) : std::nullopt;
    ::setenv("XDG_DATA_DIRS", Folder("shared").c_str(), 1);
    // The folders are asked for only after the variable is set, so a path that depends on it lies
    // in the test's own area.
    for (int i = 0; i < 3; ++i) {
      folders[i] = KelvraScripting::StartupScriptFolder(i).UTF8String();
      fs::create_directories(folders[i]);
    }
    gEvents.clear();
    process->Services().SetDialogScripting(&KelvraScripting::GetHostDialogScripts());
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // The list lives in this window, so the window goes while the dialog scripting is still
      // installed.
      window.reset();
      process->Services().SetDialogScripting(nullptr);
      // A variable that was unset is removed again rather than left behind as an empty string.
      savedDirs ? ::setenv("XDG_DATA_DIRS", savedDirs->c_str(), 1) : ::unsetenv("XDG_DATA_DIRS");
      KelvraScripting::FreeScriptInfoCache();
    }
    DialogTest::TearDown();
  }
  // folder is an index from 0 to 2, and relative may name subfolders, which are created. The title
  // is written inside a script comment, so the file remains a valid script; without a title the
  // file holds only "1;".
  void Script(int folder, const std::string& relative, const std::string& title = "") {
    const fs::path path = fs::path(folders[folder]) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream out(path);
    if (!title.empty())
      out << "/*\n<ScriptInfo xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xml:lang=\"en_US\">\n<dc:title>"
          << title << "</dc:title>\n</ScriptInfo>\n*/\n";
    out << "1;\n";
  }
  /// A list in a dialog window of the program's.
  PreferencesScriptList* Make() {
    // Called for its effect alone, before the window is loaded; the result is dropped.
    InputDialog::GetBuilder();
    window.reset(Tarvo::MakeWindowFromResourceName("InputDialog.yvo", nullptr));
    if (!window)
      return nullptr;
    // Nothing in the fixture deletes the list; it is built into the window, which TearDown resets.
    auto* list = new PreferencesScriptList(*window, Tarvo::CRectL(0, 0, 360, 200), Tarvo::CObjID("Kelvra/Test/List"),
                                           &Record);
    list->InitializeView();
    EXPECT_EQ(PreferencesScriptList::GetCurrent(), list);
    return list;
  }
  static std::vector<std::string> Rows(PreferencesScriptList* list) {
    std::vector<std::string> rows;
    Tarvo::CListSheetRoot* rootNode = list->GetRoot();
    for (unsigned long i = 0; i < rootNode->GetChildCount(); ++i) {
      auto* item = dynamic_cast<PreferencesScriptItem*>(rootNode->GetChildByIndex(i));
      // Key and state go into one string, such as "beta off", so a single comparison checks order,
      // keys and states.
      rows.push_back(S(item->Key()) + (item->IsEnabled() ? "" : " off"));
    }
    return rows;
  }
  static std::vector<std::string> Stored(const char* key) {
    std::vector<CString> values;
    GetPreferences()->GetStringArray(C(key), values);
    std::vector<std::string> out;
    for (const CString& value : values)
      out.push_back(S(value));
    return out;
  }

  std::string folders[3];
  std::optional<std::string> savedDirs;
  std::unique_ptr<Tarvo::CWindow> window;
};

TEST_F(ScriptList, OnlyScriptsAreListedAndTheSharedFoldersOwnFilesAreNot) {
  if (IsSkipped())
    return;
  // Lies directly in the first folder and is expected to be left out; the two files under Vendor
  // are expected, one of them two levels down.
  Script(0, "direct.jsx");
  Script(0, "Vendor/inner.jsx");
  Script(0, "Vendor/deeper/deepest.jsxbin");
  Script(1, "extension.jsx");
  Script(2, "mine.jsx");
  // This file, the text file and the link below must all be missing from the result. The link
  // points at a script that is listed, so only its being a link rules it out.
  Script(2, ".hidden.jsx");
  Script(2, "a.txt");
  fs::create_symlink(folders[2] + "/mine.jsx", folders[2] + "/link.jsx");
  const auto names = [](const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    for (const std::string& path : paths)
      out.push_back(fs::path(path).filename().string());
    return out;
  };
  // With true as the last argument, files directly in the folder are skipped; with false, as for
  // the other two folders, they are listed.
  EXPECT_EQ(names(ListPreferenceScripts(KelvraScripting::GetHostDialogScripts(), folders[0], true)),
            (std::vector<std::string>{"deepest.jsxbin", "inner.jsx"}));
  EXPECT_EQ(
      names(ListPreferenceScripts(KelvraScripting::GetHostDialogScripts(), folders[1], false)),
      (std::vector<std::string>{"extension.jsx"}));
  EXPECT_EQ(
      names(ListPreferenceScripts(KelvraScripting::GetHostDialogScripts(), folders[2], false)),
      (std::vector<std::string>{"mine.jsx"}));
  // A folder that doesn't exist gives an empty list, not an exception.
  EXPECT_TRUE(
      ListPreferenceScripts(KelvraScripting::GetHostDialogScripts(), root + "/missing", false)
          .empty());
}

TEST_F(ScriptList, RowsSortByTitleElseKeyAndShowTheDisabledOnes) {
  if (IsSkipped())
    return;
  // The title moves this script from last by key to first. Rows prints keys, so it appears as
  // "zeta".
  Script(2, "zeta.jsx", "Alpha Tools");
  Script(2, "beta.jsx");
  // The capital tests that case is ignored: by character codes "Gamma" would come before "beta",
  // but it is expected after it.
  Script(1, "gamma.jsx", "Gamma");
  Script(0, "Vendor/gamma.jsx");
  GetPreferences()->SetStringArray(C("DisabledScripts"), {C("beta")});
  PreferencesScriptList* list = Make();
  ASSERT_NE(list, nullptr);
  // "Alpha Tools" < "beta" < "gamma" (key) = "Gamma" (title): the scan's
  // order stays between the two of one text.
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"zeta", "beta off", "gamma", "gamma"}));
}

TEST_F(ScriptList, TogglesWriteOnceAndDisableAllGoesRowByRow) {
  if (IsSkipped())
    return;
  for (const char* name : {"a.jsx", "b.jsx", "c.jsx"})
    Script(2, name);
  // No script has the key "x"; it is there to show that toggling a row leaves foreign entries in
  // place.
  GetPreferences()->SetStringArray(C("DisabledScripts"), {C("x"), C("a")});
  PreferencesScriptList* list = Make();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(Rows(list), (std::vector<std::string>{"a off", "b", "c"}));
  auto* a = dynamic_cast<PreferencesScriptItem*>(list->GetRoot()->GetChildByIndex(0));

  // Row "a" starts disabled, so the click enables it: its key leaves DisabledScripts and enters
  // PermittedStartupScripts.
  a->ClickSlot(*list, Tarvo::CMouseClick(), 0, 0);
  EXPECT_EQ(Stored("DisabledScripts"), (std::vector<std::string>{"x"}));
  EXPECT_EQ(Stored("PermittedStartupScripts"), (std::vector<std::string>{"a"}));
  // Off and on again: the second enabling finds "a" already permitted and must not add it twice.
  a->ClickSlot(*list, Tarvo::CMouseClick(), 0, 0);
  a->ClickSlot(*list, Tarvo::CMouseClick(), 0, 0);
  EXPECT_EQ(Stored("PermittedStartupScripts"), (std::vector<std::string>{"a"})) << "added once, never removed";

  // A key already disabled elsewhere is not added twice.
  GetPreferences()->SetStringArray(C("DisabledScripts"), {C("b")});
  gEvents.clear();
  list->PressEnabledRows();
  EXPECT_EQ(Stored("DisabledScripts"), (std::vector<std::string>{"b", "a", "c"}));
  // "b" raises its event as well, although its key was already stored. Kind 22 goes with disabling
  // a row, 23 with enabling it.
  EXPECT_EQ(gEvents, (std::vector<std::pair<int32_t, std::string>>{{22, "a"}, {22, "b"}, {22, "c"}}));
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"a off", "b off", "c off"}));
  gEvents.clear();
  list->PressDisabledRows();
  EXPECT_TRUE(Stored("DisabledScripts").empty());
  EXPECT_EQ(gEvents.size(), 3u);
  EXPECT_EQ(gEvents.front().first, 23);
}

// The list of the preferences dialog's layout tells the dialog's scripts,
// at the dialog's location, with the script's name.
TEST_F(ScriptList, ThePreferencesDialogsListTellsItsEventsThroughTheDialogsScripts) {
  if (IsSkipped())
    return;
  Script(2, "a.jsx");
  // Constructed over the host's own scripts, and put in their place below, so that the dialog's
  // events can be read back.
  testing::DialogScriptEvents scripts(&KelvraScripting::GetHostDialogScripts());
  process->Services().SetDialogScripting(&scripts);
  InstallPreferencesDialog();
  window.reset(Tarvo::MakeWindowFromResourceName("PPreferencesDialog.yvo", nullptr));
  auto* dialog = dynamic_cast<PPreferencesDialog*>(window.get());
  ASSERT_NE(dialog, nullptr);
  dialog->Open();
  // The dialog's layout made this list, so the test has no pointer of its own to it.
  PreferencesScriptList* list = PreferencesScriptList::GetCurrent();
  ASSERT_NE(list, nullptr);
  // Drops whatever opening the dialog raised, leaving only the events of the two presses.
  scripts.events.clear();
  list->PressEnabledRows();
  list->PressDisabledRows();
  std::vector<std::pair<int32_t, std::string>> told;
  for (const testing::DialogScriptEvents::Event& event : scripts.events) {
    EXPECT_EQ(event.location, 4) << "at \"prefs\"";
    told.emplace_back(event.kind, event.Extra("scriptName"));
  }
  // Closed here rather than in TearDown, because scripts is a local that ends with this body and
  // is still installed.
  window.reset();
  EXPECT_EQ(told, (std::vector<std::pair<int32_t, std::string>>{{22, "a"}, {23, "a"}}));
}

} // namespace
} // namespace KelvraUI
