//===- application/dialogs/tests/ResetDialogTests.cpp ---------------------===//
//
// The reset dialog of the start: offered only while Alt is held, the
// workspace box ruled by the preferences box, and OK touching exactly what
// was ticked (Cancel nothing).
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "application/browser/XmlWorkspace.h"
#include "application/dialogs/ResetDialog.h"
#include "application/dialogs/tests/DialogTestSupport.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PPreferences.h"
#include "framework/controls/CSystemButton.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CValueMessage.h"
#include "platform/loop/PlatEvent.h"
#include "platform/loop/PlatLoop.h"

namespace KelvraUI {
namespace {

using namespace testing;
using Tarvo::CObjID;
using Tarvo::CString;
namespace fs = std::filesystem;

int gRenameSettingsRemoved = 0;

// Hooks a counting rename service into the process for the length of one test. If the base SetUp
// skips, nothing is hooked in and TearDown undoes nothing, which is why the tests check IsSkipped
// before they touch the process.
class Reset : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (IsSkipped())
      return;
    gRenameSettingsRemoved = 0;
    process->Services().SetRenameSettings(&renameSettings);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // The dialog is destroyed first, while the services and the base fixture's process are still
      // in place.
      window.reset();
      // The service is a member of this fixture, so the process must let go of its address before
      // the fixture is destroyed.
      process->Services().SetRenameSettings(nullptr);
      // The keyboard state is global; an Alt left held would reach later tests.
      plat::SetLiveKeyboard(0, {});
    }
    DialogTest::TearDown();
  }
  // Installs the dialog before loading its layout, and keeps the window in the fixture. The
  // returned pointer is therefore only borrowed and ends with the window. It is null if the layout
  // yields another class, so callers assert on it. The dialog is opened but not run, which lets a
  // test send it messages directly.
  PResetDialog* Make() {
    InstallResetDialog();
    window.reset(Tarvo::MakeWindowFromResourceName("PResetDialog.yvo", nullptr));
    auto* dialog = dynamic_cast<PResetDialog*>(window.get());
    EXPECT_NE(dialog, nullptr);
    if (dialog != nullptr)
      dialog->Open();
    return dialog;
  }
  static Tarvo::CCheckButton* Box(Tarvo::CWindow* d, const char* name) {
    return dynamic_cast<Tarvo::CCheckButton*>(
        d->FindChildPane(CObjID((std::string("Kelvra/ResetDialog/") + name).c_str()), true));
  }
  // Sets the box before sending the change message, so the dialog's handler finds the new state. A
  // missing box ends only this helper, not the calling test.
  static void Tick(Tarvo::CWindow* d, const char* name, bool on) {
    Tarvo::CCheckButton* box = Box(d, name);
    ASSERT_NE(box, nullptr) << name;
    box->Set(on);
    d->HandleValue(Tarvo::CValueMessage(box, box->ID(), Tarvo::kValue_Changed));
  }
  static void Press(Tarvo::CWindow* d, const char* name) {
    d->HandleCommand(Tarvo::CCommandMessage(CObjID((std::string("Kelvra/ResetDialog/") + name).c_str())));
  }
  static std::string WorkspaceFile(const std::string& name) {
    return GetWorkspaceFolderPath(0) + "/" + name + ".workspace";
  }
  /// "SomethingElse" stored as "kept", and a cache folder with a "256"
  /// folder as "CacheDirectory"; the cache folder's path.
  std::string KeptPreferenceAndCache() {
    GetPreferences()->SetString(C("SomethingElse"), C("kept"));
    const std::string cache = Folder("cache");
    fs::create_directories(cache + "/256");
    GetPreferences()->SetString(C("CacheDirectory"), C(cache));
    return cache;
  }
  std::unique_ptr<Tarvo::CWindow> window;
  /// Counts the batch rename's settings deleted.
  struct Counted final : RenameSettingsServices {
    void RemoveLastRenameSettings() override { ++gRenameSettingsRemoved; }
  } renameSettings;
};

/// Counts the reset dialogs a timer of the loop finds running and cancels
/// each.
void CancelTheRunningReset(plat::EventLoopTimerRef, void* data) {
  // The timer can fire again before a cancelled dialog has left its run; without the IsClosing
  // check the same dialog would be counted twice. When nothing is running the cast gives null and
  // the tick does nothing.
  if (auto* dialog = dynamic_cast<PResetDialog*>(Tarvo::CExecutable::GetRunning()); dialog && !dialog->IsClosing()) {
    ++*static_cast<int*>(data);
    dialog->HandleCommand(Tarvo::CCommandMessage(CObjID("Kelvra/ResetDialog/CancelButton")));
  }
}

TEST_F(Reset, OfferedAtTheStartOnlyWhileAltIsHeld) {
  if (IsSkipped())
    return;
  InstallResetDialog();
  int shown = 0;
  plat::EventLoopTimerRef timer = nullptr;
  // The timer must be in place before the offers, since a dialog that runs keeps control until it
  // is closed. It also keeps a dialog shown by mistake from hanging the test: it is cancelled and
  // counted. It fires at once and then every 10 ms.
  ASSERT_EQ(plat::InstallEventLoopTimer(plat::GetMainEventLoop(), 0, 0.01, &CancelTheRunningReset, &shown, &timer),
            0);
  plat::SetLiveKeyboard(plat::cmdKey | plat::shiftKey, {});
  process->OfferResetDialog();
  EXPECT_EQ(shown, 0) << "Ctrl and Shift without Alt";
  // Shift is held in both rounds, so the dialog's appearance comes down to Alt.
  plat::SetLiveKeyboard(plat::optionKey | plat::shiftKey, {});
  process->OfferResetDialog();
  // The timer holds the address of the local counter and must be gone before the test returns.
  plat::RemoveEventLoopTimer(timer);
  EXPECT_EQ(shown, 1);
}

TEST_F(Reset, ThePreferencesBoxTicksAndHoldsTheWorkspaceBox) {
  if (IsSkipped())
    return;
  PResetDialog* d = Make();
  ASSERT_NE(d, nullptr);
  Tarvo::CCheckButton* workspace = Box(d, "ResetToDefaultWorkspaceCheck");
  ASSERT_NE(workspace, nullptr);
  ASSERT_NE(Box(d, "ResetMetadataCacheCheck"), nullptr);
  EXPECT_FALSE(Box(d, "ResetMetadataCacheCheck")->IsEnabled()) << "never tickable";

  // The first round starts with the workspace box off: it goes on and inactive with the
  // preferences box, then back to off and active.
  Tick(d, "ResetPreferencesCheck", true);
  EXPECT_TRUE(workspace->IsOn());
  EXPECT_FALSE(workspace->IsActive());
  Tick(d, "ResetPreferencesCheck", false);
  EXPECT_FALSE(workspace->IsOn()) << "not ticked by the user before";
  EXPECT_TRUE(workspace->IsActive());

  // Now the workspace box is ticked first. The same on and off of the preferences box must leave
  // it on, so the dialog has to remember the state from before it took the box over.
  Tick(d, "ResetToDefaultWorkspaceCheck", true);
  Tick(d, "ResetPreferencesCheck", true);
  Tick(d, "ResetPreferencesCheck", false);
  EXPECT_TRUE(workspace->IsOn()) << "the user's own tick stays";
}

TEST_F(Reset, OKWithOnlyTheWorkspacesRemovesTheStoredStatesAndNothingElse) {
  if (IsSkipped())
    return;
  BrowserDocument* document = Open(Folder("shown"));
  // Two names contain "$$$" and two do not, each kind with and without the "!!-" prefix. Only the
  // "$$$" files are expected to go, so the prefix must not decide.
  for (const char* name : {"!!-$$$Essentials", "$$$Filmstrip", "!!-Mine", "Mine"}) {
    XmlWorkspace workspace(C(name));
    ASSERT_TRUE(workspace.Capture(document)) << name;
  }
  PPreferences& prefs = *GetPreferences();
  prefs.SetWorkspaceLastName(C("Mine"), true);
  const std::string cache = KeptPreferenceAndCache();

  PResetDialog* d = Make();
  ASSERT_NE(d, nullptr);
  Tick(d, "ResetToDefaultWorkspaceCheck", true);
  Press(d, "OKButton");
  EXPECT_TRUE(d->IsClosing());
  EXPECT_FALSE(fs::exists(WorkspaceFile("!!-$$$Essentials")));
  EXPECT_FALSE(fs::exists(WorkspaceFile("$$$Filmstrip")));
  EXPECT_TRUE(fs::exists(WorkspaceFile("!!-Mine")));
  EXPECT_TRUE(fs::exists(WorkspaceFile("Mine")));
  CString value;
  // The remembered name goes although the workspace it names, "Mine", keeps its file.
  EXPECT_FALSE(prefs.GetString(C("WorkspaceLastName"), value));
  EXPECT_TRUE(prefs.GetString(C("SomethingElse"), value));
  EXPECT_EQ(S(value), "kept");
  EXPECT_TRUE(fs::exists(cache + "/256")) << "the cache was not ticked";
  EXPECT_EQ(gRenameSettingsRemoved, 0);
}

TEST_F(Reset, OKWithThePreferencesKeepsTheMigrationMarkAndTheCacheGoesToTheTrash) {
  if (IsSkipped())
    return;
  PPreferences& prefs = *GetPreferences();
  prefs.SetBool(C("PreferencesMigrated"), true);
  prefs.SetString(C("SomethingElse"), C("gone"));
  const std::string cache = Folder("cache");
  // "other" is the control: a folder in the cache directory that the reset must leave alone.
  for (const char* leaf : {"256", "1024", "data", "other"})
    fs::create_directories(cache + "/" + leaf);
  std::ofstream(cache + "/1024/a.jpg") << "x";
  const std::string outside = Folder("outside");
  std::ofstream(outside + "/keep.jpg") << "x";
  // A link inside the cache leads to a folder outside it. Removing through the link would delete
  // keep.jpg, so the link itself has to go and its target stay.
  fs::create_directory_symlink(outside, cache + "/full");
  // The cache's path is itself a preference, and both boxes are ticked below, so the reset has to
  // find the folder even though the preferences go with the same OK.
  prefs.SetString(C("CacheDirectory"), C(cache));

  PResetDialog* d = Make();
  ASSERT_NE(d, nullptr);
  Tick(d, "ResetPreferencesCheck", true);
  Tick(d, "ResetThumbnailCacheCheck", true);
  Press(d, "OKButton");
  // symlink_status looks at the entry itself, so a link left behind would be noticed even if its
  // target were gone.
  for (const char* leaf : {"256", "1024", "data", "full"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(cache + "/" + leaf))) << leaf;
  EXPECT_TRUE(fs::exists(cache + "/other"));
  EXPECT_TRUE(fs::exists(outside + "/keep.jpg")) << "a link is removed, never followed";
  // XDG_DATA_HOME must be set here, since a std::string cannot be made from null. Trashed files
  // lie in Trash/files below it, and finding a.jpg there shows that the folder was moved with its
  // contents.
  const std::string trash = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files";
  EXPECT_TRUE(fs::exists(trash + "/1024/a.jpg"));
  bool migrated = false;
  // Both the key's presence and its value are checked: the mark must still be stored and still be
  // true.
  EXPECT_TRUE(prefs.GetBool(C("PreferencesMigrated"), migrated) && migrated);
  CString value;
  EXPECT_FALSE(prefs.GetString(C("SomethingElse"), value));
  EXPECT_EQ(gRenameSettingsRemoved, 1);
}

TEST_F(Reset, CancelChangesNothing) {
  if (IsSkipped())
    return;
  PPreferences& prefs = *GetPreferences();
  const std::string cache = KeptPreferenceAndCache();
  PResetDialog* d = Make();
  ASSERT_NE(d, nullptr);
  // The same two boxes as in the OK test above are ticked, so only the button makes the
  // difference.
  Tick(d, "ResetPreferencesCheck", true);
  Tick(d, "ResetThumbnailCacheCheck", true);
  Press(d, "CancelButton");
  EXPECT_TRUE(d->IsClosing());
  EXPECT_TRUE(fs::exists(cache + "/256"));
  CString value;
  EXPECT_TRUE(prefs.GetString(C("SomethingElse"), value));
  EXPECT_EQ(gRenameSettingsRemoved, 0);
}

} // namespace
} // namespace KelvraUI
