//===- application/dialogs/tests/ColorSettingsDialogTests.cpp -------------===//
//
// The colour settings dialog from its layout over a folder of settings
// files of its own: the state shown, the rows and the one preselected,
// what Apply writes and applies, the expanded list, Reveal and the icons.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "application/content/Draw2DContext.h"
#include "application/dialogs/PColorSettingsDialog.h"
#include "application/dialogs/tests/DialogTestSupport.h"
#include "application/shell/PPreferences.h"
#include "application/shell/tests/SystemFakes.h"
#include "formats/pixels/ColorProfile.h"
#include "framework/controls/CStaticImage.h"
#include "framework/controls/CStaticText.h"
#include "framework/controls/CSystemButton.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CValueMessage.h"
#include "platform/colour/PlatColour.h"

namespace KelvraUI {
namespace {

using namespace testing;
using Tarvo::CObjID;
using Tarvo::CString;
namespace ycx = plat::colour;

int gUpdates = 0;
bool gUpdateChanges = true;
bool CountingUpdate() {
  ++gUpdates;
  // Lets a test choose whether the update claims to have changed anything; the dialog releases the
  // thumbnails only when it does.
  return gUpdateChanges;
}
std::vector<std::string> gRevealed;
bool RecordingReveal(const std::string& folder) {
  gRevealed.push_back(folder);
  return true;
}

// Takes the place of a window's node adapter and counts the requests to drop cell images, which is
// how a test sees that thumbnails are to be redrawn.
class ReleasingAdapter : public FakeAdapter {
public:
  void ReleaseAllCellImages() override { ++releases; }
  int releases = 0;
};

class ColorSettings : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (IsSkipped())
      return;
    presets = Folder("presets");
    Write(presets + "/Europe Prepress.csf", "Name: Europe Prepress\nDescription: For print in Europe.\n");
    Write(presets + "/Studio.csf", "Name: Studio\n");
    // Lies in a subfolder, which keeps it out of the standard list; it shows up only once the
    // expanded list is on.
    Write(presets + "/Other/Proof.csf", "Name: Proof\n");
    ycx::SetPresetFolders({presets});
    // Removes any stored choice, so that a test can tell "never stored" from "stored as false" by
    // the result of GetBool.
    GetPreferences()->RemoveValue(CString("ShowCSFExpandedList"), true);
    gUpdates = 0;
    gUpdateChanges = true;
    gRevealed.clear();
    system.emplace(process->Services());
  }
  void TearDown() override {
    if (!IsSkipped()) {
      window.reset();
      system.reset();
      ycx::SetPresetFolders({});
    }
    DialogTest::TearDown();
  }
  static void Write(const std::string& path, const std::string& body) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The heading line is added here, so callers pass only the fields, such as "Name: Studio".
    std::ofstream(path) << "KelvraColorSettings 1\n" << body;
  }
  /// Makes file the suite's settings, as another program of the suite would.
  static void MakeCurrent(const std::string& file) {
    Velmira::InitializeYCX();
    const ycx::YCX_FileSpec spec{file};
    // The file need not exist: one test names Gone.csf, which is never written, and still expects
    // 0. A failed assertion leaves only this helper, and the calling test goes on.
    ASSERT_EQ(ycx::YCX_SetColorWorkflowProc(Velmira::GetYCXApplication(), &spec, 0, 0), 0);
  }
  static std::string Current() {
    ycx::YCX_FileSpec file;
    uint32_t v1, v2, v3;
    // A failed read gives an empty string, which no comparison with a real path can match.
    return ycx::YCX_GetColorWorkflowProc(Velmira::GetYCXApplication(), &file, &v1, &v2, &v3) == 0 ? file.path
                                                                                                   : std::string();
  }
  PColorSettingsDialog* Make() {
    InstallColorSettingsDialog();
    // The fixture owns the window, so a second Make destroys the first dialog and its pointer.
    // Tests that reopen the dialog reset the window beforehand.
    window.reset(Tarvo::MakeWindowFromResourceName("PColorSettingsDialog.yvo", nullptr));
    auto* dialog = dynamic_cast<PColorSettingsDialog*>(window.get());
    EXPECT_NE(dialog, nullptr);
    if (dialog != nullptr) {
      dialog->Open();
      EXPECT_NE(dialog->List(), nullptr);
      EXPECT_NE(dialog->ApplyButton(), nullptr);
    }
    return dialog;
  }
  static std::vector<std::string> Leaves(PColorSettingsDialog* d) {
    std::vector<std::string> out;
    for (const ColorSettingsEntry& e : d->List()->Entries())
      out.push_back(e.file.substr(e.file.rfind('/') + 1));
    return out;
  }
  static std::string Text(PColorSettingsDialog* d, const char* name) {
    auto* text = dynamic_cast<Tarvo::CStaticText*>(
        d->FindChildPane(CObjID((std::string("Kelvra/Dialog/ColorSettings/") + name).c_str()), true));
    // A missing pane gives "(none)", which sets it apart from a pane whose text is empty.
    return text != nullptr ? text->Text().UTF8String() : std::string("(none)");
  }
  static void Select(PColorSettingsDialog* d, const std::string& leaf) {
    Tarvo::CListSheetRoot* root = d->List()->GetRoot();
    // Rows of other classes are skipped. If no row has the name, the test is marked as failed but
    // keeps running with the old selection.
    for (unsigned long i = 0; i < root->GetChildCount(); ++i)
      if (auto* item = dynamic_cast<PColorSettingsItem*>(root->GetChildByIndex(i));
          item && item->File().substr(item->File().rfind('/') + 1) == leaf) {
        item->ClickSlot(*d->List(), Tarvo::CMouseClick(), 0, 0);
        return;
      }
    ADD_FAILURE() << "no row " << leaf;
  }
  void ToggleExpanded(PColorSettingsDialog* d, bool on) {
    d->HandleValue(Tarvo::CValMsg<Tarvo::EButtonValue>(nullptr, CObjID("Kelvra/Dialog/ColorSettings/ColorExpandedListCheck"),
                                                       Tarvo::kValue_Changed, on ? Tarvo::kOn : Tarvo::kOff));
  }

  std::unique_ptr<Tarvo::CWindow> window;
  std::string presets;
  /// The colour updates counted and the reveals recorded.
  struct ColorSystem final : StandInSystem {
    using StandInSystem::StandInSystem;
    bool UpdateColorSettings() override { return CountingUpdate(); }
    bool RevealFolder(const std::string& folder) override { return RecordingReveal(folder); }
  };
  // Optional because it needs the process's services, which are at hand only after the base SetUp;
  // a skipped test leaves it empty.
  std::optional<ColorSystem> system;
};

TEST_F(ColorSettings, ACurrentFileInNeitherListIsListedLastAndPreselected) {
  const std::string mine = Folder("elsewhere") + "/Mine.csf";
  Write(mine, "Name: Mine\nDescription: My own.\n");
  MakeCurrent(mine);
  PColorSettingsDialog* d = Make();
  ASSERT_NE(d, nullptr);
  const std::vector<std::string> leaves = Leaves(d);
  // Only the first two rows and the last are fixed, so further rows may stand between them.
  ASSERT_GE(leaves.size(), 3u);
  EXPECT_EQ(leaves[0], "Europe Prepress.csf");
  EXPECT_EQ(leaves[1], "Studio.csf");
  EXPECT_EQ(leaves.back(), "Mine.csf");
  EXPECT_EQ(std::count(leaves.begin(), leaves.end(), "Proof.csf"), 0) << "only in the expanded list";
  EXPECT_EQ(d->List()->SelectedFile(), mine);
  EXPECT_EQ(d->List()->Entries().back().displayName.UTF8String(), "Mine");
  EXPECT_EQ(d->List()->Entries().back().description.UTF8String(), "My own.");
  EXPECT_TRUE(d->IsSynchronized());
  EXPECT_EQ(Text(d, "ColorSyncTitle"), "Synchronized");
  EXPECT_FALSE(d->ApplyButton()->IsEnabled());

  // The current file among the presets is listed once, where it is.
  MakeCurrent(presets + "/Studio.csf");
  // The dialog was opened before the current file changed, so the list is rebuilt to take in the
  // new one.
  d->List()->Rebuild();
  const std::vector<std::string> again = Leaves(d);
  EXPECT_EQ(std::count(again.begin(), again.end(), "Studio.csf"), 1);
  EXPECT_EQ(again[1], "Studio.csf");
  EXPECT_EQ(d->List()->SelectedFile(), presets + "/Studio.csf");
}

TEST_F(ColorSettings, ApplyOnASynchronisedSuiteWithoutAChangeOnlyWritesTheListChoice) {
  const std::string studio = presets + "/Studio.csf";
  MakeCurrent(studio);
  // Taken after MakeCurrent has written the record. Writing the same file again would leave
  // Current unchanged, so only the time shows that Apply left the record alone. XDG_CONFIG_HOME
  // must be set, as a std::string can't be made from null.
  const auto recordTime = std::filesystem::last_write_time(std::string(std::getenv("XDG_CONFIG_HOME")) +
                                                           "/kelvra/ColorWorkflow");
  PColorSettingsDialog* d = Make();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->IsSynchronized());
  d->HandleCommand(Tarvo::CCommandMessage(CObjID("Kelvra/Dialog/ColorSettings/ApplyButton")));
  EXPECT_TRUE(d->IsClosing());
  EXPECT_EQ(gUpdates, 0);
  EXPECT_EQ(Current(), studio);
  EXPECT_EQ(std::filesystem::last_write_time(std::string(std::getenv("XDG_CONFIG_HOME")) + "/kelvra/ColorWorkflow"),
            recordTime);
  // Starts as the opposite of the expected value, so false must come from the store.
  bool expanded = true;
  EXPECT_TRUE(GetPreferences()->GetBool(CString("ShowCSFExpandedList"), expanded));
  EXPECT_FALSE(expanded);
}

TEST_F(ColorSettings, ApplyOnAnUnsynchronisedSuiteAppliesTheCurrentFileAgain) {
  // The record names a file that no longer reads: not synchronised.
  const std::string gone = presets + "/Gone.csf";
  // Gone.csf is never written. The dialog still lists and preselects it, and Apply works on it
  // with no choice made by the user.
  MakeCurrent(gone);
  PColorSettingsDialog* d = Make();
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->IsSynchronized());
  EXPECT_EQ(Text(d, "ColorSyncTitle"), "Not Synchronized");
  EXPECT_EQ(Text(d, "ColorSyncDescription"), "Your Zandria applications are not synchronized for consistent "
                                             "color.  \"Apply\" will synchronize Zandria Color Settings.");
  EXPECT_TRUE(d->ApplyButton()->IsEnabled());
  EXPECT_EQ(d->List()->SelectedFile(), gone);
  d->ApplySelected();
  EXPECT_EQ(gUpdates, 1);
  EXPECT_TRUE(d->IsClosing());
}

TEST_F(ColorSettings, ChoosingAnotherFileEnablesApplyWhichMakesItTheSuitesAndRedrawsTheThumbnails) {
  MakeCurrent(presets + "/Studio.csf");
  BrowserDocument* document = Open(Folder("pictures"));
  ReleasingAdapter adapter;
  // The window's adapter 1 has to make way before the counting one can take its number. The
  // replacement is a local object, so it is unregistered again before the test ends.
  document->GetWindow()->UnregisterNodeAdapter(1);
  ASSERT_TRUE(document->GetWindow()->RegisterNodeAdapter(1, &adapter));
  PColorSettingsDialog* d = Make();
  ASSERT_NE(d, nullptr);
  Select(d, "Studio.csf");
  EXPECT_FALSE(d->ApplyButton()->IsEnabled()) << "the current file";
  Select(d, "Europe Prepress.csf");
  EXPECT_TRUE(d->ApplyButton()->IsEnabled());
  // Returning to the current file does not undo the earlier choice: once enabled, Apply stays
  // enabled.
  Select(d, "Studio.csf");
  EXPECT_TRUE(d->ApplyButton()->IsEnabled()) << "never disabled again";
  Select(d, "Europe Prepress.csf");
  d->ApplySelected();
  EXPECT_EQ(Current(), presets + "/Europe Prepress.csf");
  EXPECT_EQ(gUpdates, 1);
  EXPECT_EQ(adapter.releases, 1);

  // An update that reports no change leaves the thumbnails alone.
  gUpdateChanges = false;
  window.reset();
  d = Make();
  Select(d, "Studio.csf");
  d->ApplySelected();
  EXPECT_EQ(Current(), presets + "/Studio.csf");
  EXPECT_EQ(gUpdates, 2);
  // The second Apply did change the suite's file and run an update, yet the count stays at the 1
  // from the first Apply.
  EXPECT_EQ(adapter.releases, 1);
  window.reset();
  document->GetWindow()->UnregisterNodeAdapter(1);
}

TEST_F(ColorSettings, TheExpandedListAddsTheFurtherFilesAndIsStoredOnlyByApply) {
  MakeCurrent(presets + "/Studio.csf");
  PColorSettingsDialog* d = Make();
  ASSERT_NE(d, nullptr);
  const std::vector<std::string> standard = Leaves(d);
  ToggleExpanded(d, true);
  std::vector<std::string> expanded = standard;
  // The further file goes after all the standard rows, whose order must not change.
  expanded.push_back("Proof.csf");
  EXPECT_EQ(Leaves(d), expanded);
  EXPECT_TRUE(d->ApplyButton()->IsEnabled());
  bool stored = false;
  // False here means that nothing is stored yet: toggling changes the list on screen but not the
  // preferences.
  EXPECT_FALSE(GetPreferences()->GetBool(CString("ShowCSFExpandedList"), stored));
  ToggleExpanded(d, false);
  EXPECT_EQ(Leaves(d), standard);
  EXPECT_TRUE(d->ApplyButton()->IsEnabled());
  EXPECT_EQ(d->List()->SelectedFile(), presets + "/Studio.csf");
  ToggleExpanded(d, true);
  d->ApplySelected();
  EXPECT_TRUE(GetPreferences()->GetBool(CString("ShowCSFExpandedList"), stored));
  EXPECT_TRUE(stored);
  // The selected file is already the current one and the suite is synchronised, so Apply stores
  // the list choice and runs no colour update.
  EXPECT_EQ(gUpdates, 0);

  // The next dialog opens with it.
  window.reset();
  d = Make();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->ShowsExpandedList());
  EXPECT_EQ(Leaves(d), expanded);
}

TEST_F(ColorSettings, TheDescriptionIsAsHighAsItsTextAndWhatIsBelowMovesWithIt) {
  MakeCurrent(presets + "/Studio.csf");
  PColorSettingsDialog* d = Make();
  ASSERT_NE(d, nullptr);
  auto* description = d->FindChildPane(CObjID("Kelvra/Dialog/ColorSettings/ColorSyncDescription"), true);
  auto* buttons = d->FindChildPane(CObjID("Kelvra/Dialog/ColorSettings/ColorButtonGroup"), true);
  auto* list = d->FindChildPane(CObjID("Kelvra/Dialog/ColorSettings/ColorListGroup"), true);
  ASSERT_NE(description, nullptr);
  ASSERT_NE(buttons, nullptr);
  ASSERT_NE(list, nullptr);
  Tarvo::CPointL size;
  Draw2DContext context(*description->GetPort());
  // Measures the text the pane shows, at the pane's own width, so the check holds whatever the
  // font's metrics are. The pane must be 14 higher than the text: a text 40 high needs a pane of
  // 54.
  context.MeasureText(CString::FromUTF8(Text(d, "ColorSyncDescription")), description->EnclosureView().Width(),
                      100000, Tarvo::CFont(Tarvo::kFont_UI, Tarvo::kTextMode_Transparent), size, false);
  EXPECT_EQ(description->EnclosureView().Height(), size.y + 14);
  // The groups below moved by as much as the description grew, and the
  // dialog grew with them: the gaps are as laid out.
  auto* state = d->FindChildPane(CObjID("Kelvra/Dialog/ColorSettings/ColorSyncGroup"), true);
  ASSERT_NE(state, nullptr);
  // If the height were still the 44 of the layout, nothing would have moved and the gap checks
  // below would prove nothing.
  EXPECT_NE(description->EnclosureView().Height(), 44) << "the laid-out height fits no text";
  EXPECT_EQ(list->EnclosureView().top - state->EnclosureView().bottom, 12);
  EXPECT_EQ(buttons->EnclosureView().top - list->EnclosureView().bottom, 12);
  EXPECT_EQ(d->Bounds().Height() - buttons->EnclosureView().bottom, 16);
}

TEST_F(ColorSettings, RevealOpensTheColourSettingsFolderMadeWhenMissing) {
  // This folder does not exist yet and is listed ahead of the presets folder, which does. Reveal
  // must pick the first, create it with its missing parent and leave the dialog open.
  const std::string mine = root + "/mine/settings";
  ycx::SetPresetFolders({mine, presets});
  PColorSettingsDialog* d = Make();
  ASSERT_NE(d, nullptr);
  d->HandleCommand(Tarvo::CCommandMessage(CObjID("Kelvra/Dialog/ColorSettings/RevealCSFButton")));
  EXPECT_EQ(gRevealed, std::vector<std::string>{mine});
  EXPECT_TRUE(std::filesystem::is_directory(mine));
  EXPECT_FALSE(d->IsClosing());
}

TEST(ColorSettingsIcons, EachKnownFileHasItsIconAndAnyOtherTheGenericOne) {
  // Besides one name for each icon, the rows cover letter case ("JAPAN PREPRESS.CSF"), a bare name
  // without a folder, a folder that bears a known file name, and an empty path. Only the last part
  // of the path counts, so "/Japan Magazine.csf/Other.csf" gets the generic icon.
  const struct {
    const char* file;
    const char* icon;
  } cases[] = {
      {"/x/North America General Purpose.csf", "Pref_Color_General_CSF"},
      {"/x/JAPAN PREPRESS.CSF", "Pref_Color_Prepress_CSF"},
      {"Europe Web Internet.csf", "Pref_Color_Web_CSF"},
      {"/x/Japan Magazine.csf", "Pref_Color_Magazine_CSF"},
      {"/x/Japan Newspaper.csf", "Pref_Color_Newsprint_CSF"},
      {"/x/monitor color.csf", "Pref_Color_Monitor_CSF"},
      {"/x/Studio.csf", "Pref_Color_Generic_CSF"},
      {"/Japan Magazine.csf/Other.csf", "Pref_Color_Generic_CSF"},
      {"", "Pref_Color_Generic_CSF"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(PColorSettingsItem::GetIcon(c.file), c.icon) << c.file;
}

} // namespace
} // namespace KelvraUI
