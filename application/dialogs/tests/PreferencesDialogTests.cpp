//===- application/dialogs/tests/PreferencesDialogTests.cpp ---------------===//
//
// The preferences dialog from its layout: what is previewed while it is
// open and put back by Cancel, what only OK stores, the panel remembered,
// the panels that are left out, the cache folder check, and the rules of
// the language pop-ups, keyword options and label shortcuts.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <optional>

#include "application/dialogs/DialogScripts.h"
#include "application/dialogs/OperationDialogs.h"
#include "application/dialogs/PPreferencesDialog.h"
#include "application/dialogs/PreferencePanels.h"
#include "application/dialogs/PreferenceLanguages.h"
#include "application/browser/PBrowserMenuBar.h"
#include "application/dialogs/tests/DialogTestSupport.h"
#include "application/dialogs/tests/RunningDialogKeys.h"
#include "application/panels/PanelRegistry.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/PPreferences.h"
#include "application/shell/RemotePanelServices.h"
#include "application/shell/ShellHooks.h"
#include "application/shell/tests/RemotePanelServicesFake.h"
#include "application/shell/tests/SystemFakes.h"
#include "framework/controls/CEditString.h"
#include "framework/controls/CListBox.h"
#include "framework/controls/CRadioPopup.h"
#include "framework/controls/CStaticText.h"
#include "framework/controls/CSystemButton.h"
#include "framework/layout/CExpressView.h"
#include "framework/menus/CMenu.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CNumber.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/CMessage.h"
#include "framework/views/CSwitchPane.h"
#include "framework/runtime/CExecutable.h"
#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWin.h"

namespace KelvraUI {
namespace {

using namespace testing;
using Tarvo::CObjID;
using Tarvo::CString;

// Opens the preferences dialog from its layout, feeds it the value messages its controls would
// send, and compares three places: the dialog's working values, the live settings that are
// previewed, and the stored keys. SetUp removes the keys listed here, so a key found later was
// written during the test. The panel registry and the language list outlive a dialog, so the
// fixture resets them before and after each test. Make must come first in a test that uses the
// helpers, and the dialog it returns belongs to window. The last tests go further and run the
// dialog itself or follow its script events.
const char* const kKeys[] = {"PreferencePanel", "Label1",   "Label2",   "ShowToolTips", "UIBrightness",
                             "Language",        "Keyboard", "LabelCtrlKey", "KeywordOutputDelimiter",
                             "KeywordInputDelimiters", "KeywordWriteHierarchical", "KeywordReadHierarchical",
                             "KeywordAutoParent"};

class Preferences : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (IsSkipped())
      return;
    for (const char* key : kKeys)
      GetPreferences()->RemoveValue(CString(key), true);
    // The registry is one shared instance. Panels added by an earlier test would otherwise change
    // which rows the dialog offers.
    PivotViewPanelRegistry::DeleteInstance();
    PPreferencesDialog::ForgetLanguages();
    system.emplace(process->Services());
  }
  void TearDown() override {
    if (!IsSkipped()) {
      window.reset();
      system.reset();
      PPreferencesDialog::ForgetLanguages();
      PivotViewPanelRegistry::DeleteInstance();
    }
    DialogTest::TearDown();
  }
  // Returns null, with a failure recorded, when the layout gives another type. The new window is
  // built before reset destroys the old one, so a test that opens the dialog twice resets window
  // itself first to avoid having two at once.
  PPreferencesDialog* Make() {
    InstallPreferencesDialog();
    window.reset(Tarvo::MakeWindowFromResourceName("PPreferencesDialog.yvo", nullptr));
    auto* dialog = dynamic_cast<PPreferencesDialog*>(window.get());
    EXPECT_NE(dialog, nullptr);
    if (dialog != nullptr)
      dialog->Open();
    return dialog;
  }
  static CObjID Id(const char* name) { return CObjID((std::string("Kelvra/PreferencesDialog/") + name).c_str()); }
  // Gives null both when no pane has the id and when the pane is of another type, so a wrong T
  // looks like a missing control.
  template <class T> static T* Control(PPreferencesDialog* d, const char* name) {
    return dynamic_cast<T*>(d->FindChildPane(Id(name), true));
  }
  // Sends only the message and leaves the check box itself alone. When a test later finds a
  // control's value or enabled state changed, the dialog did it.
  static void Click(PPreferencesDialog* d, const char* check, bool on) {
    d->HandleValue(Tarvo::CValMsg<Tarvo::EButtonValue>(nullptr, Id(check), Tarvo::kValue_Changed,
                                                       on ? Tarvo::kOn : Tarvo::kOff));
  }
  // The brightness slider counts in steps of 255: a value of 40 is expected to give a level of 40
  // / 255, about 0.157.
  static void Slide(PPreferencesDialog* d, const char* slider, double value) {
    d->HandleValue(Tarvo::CValMsg<Tarvo::CNumber>(nullptr, Id(slider), Tarvo::kValue_Changed, value));
  }
  static void Choose(PPreferencesDialog* d, const char* popup, unsigned long item) {
    d->HandleValue(Tarvo::CValMsg<unsigned long>(nullptr, Id(popup), Tarvo::kValue_Changed, item));
  }
  // Answers "-" for a key that is not stored, which keeps it apart from a stored empty string.
  static std::string Stored(const char* key) {
    CString text;
    return GetPreferences()->GetString(CString(key), text) ? S(text) : "-";
  }
  // The starting value of -100 is one that no test stores, so it shows up as a failure when the
  // key could not be read.
  static int32_t StoredLong(const char* key) {
    int32_t value = -100;
    GetPreferences()->GetLong(CString(key), value);
    return value;
  }
  // Answers "-" when the pop-up is missing or has no current item, so a comparison fails with a
  // readable value and not with a crash.
  static std::string PopupText(PPreferencesDialog* d, const char* popup) {
    auto* control = Control<Tarvo::CRadioPopup>(d, popup);
    if (control == nullptr || control->GetStationItem() == nullptr)
      return "-";
    return S(control->GetStationItem()->Text());
  }

  std::unique_ptr<Tarvo::CWindow> window;
  /// Every language's dictionary ships.
  struct EveryLanguage final : StandInSystem {
    using StandInSystem::StandInSystem;
    bool LanguageShips(const CString&) override { return true; }
  };
  // Optional because it needs the services of process, so it is made in SetUp once the base
  // fixture has run and is taken down at a chosen point in TearDown.
  std::optional<EveryLanguage> system;
};

TEST_F(Preferences, CancelPutsBackWhatWasPreviewedAndStoresNothingTyped) {
  PPreferencesDialog* d = Make();
  ASSERT_NE(d, nullptr);
  PPreferences& prefs = *GetPreferences();
  // The levels before the change are read from the live settings, so the test does not depend on
  // what the defaults are.
  const float brightness = GetUIBrightnessLevel();
  const bool tips = prefs.GetShowToolTips();
  Slide(d, "General/UIBrightnessSlider", 40);
  // The opposite of the present setting is sent, so the preview is a real change whichever way the
  // setting started.
  Click(d, "General/ShowToolTipsCheck", !tips);
  EXPECT_NEAR(GetUIBrightnessLevel(), 40 / 255.0f, 0.01f) << "previewed at once";
  EXPECT_EQ(prefs.GetShowToolTips(), !tips);
  auto* label = Control<Tarvo::CEditString>(d, "Label/Label1");
  ASSERT_NE(label, nullptr);
  label->SetString(CString("Keepers"), false, false);
  // This message carries no text, so the dialog has to read the new label from the field, which is
  // why the field is filled first.
  d->HandleValue(Tarvo::CValueMessage(nullptr, Id("Label/Label1"), Tarvo::kValue_Changed));
  EXPECT_EQ(S(d->Working().labels[0]), "Keepers");

  d->HandleCancelButton();
  EXPECT_NEAR(GetUIBrightnessLevel(), brightness, 0.01f);
  EXPECT_EQ(prefs.GetShowToolTips(), tips);
  EXPECT_EQ(Stored("Label1"), "-");
  EXPECT_EQ(Stored("UIBrightness"), "-") << "nothing previewed is written";
  EXPECT_TRUE(d->IsClosing());
}

TEST_F(Preferences, OKWritesTheWorkingValues) {
  PPreferencesDialog* d = Make();
  ASSERT_NE(d, nullptr);
  auto* label = Control<Tarvo::CEditString>(d, "Label/Label2");
  ASSERT_NE(label, nullptr);
  label->SetString(CString("Second best"), false, false);
  d->HandleValue(Tarvo::CValueMessage(nullptr, Id("Label/Label2"), Tarvo::kValue_Changed));
  Click(d, "General/ShowToolTipsCheck", true);
  d->HandleOKButton();
  EXPECT_EQ(Stored("Label2"), "Second best");
  // Starts as false, so the true checked below must have been read from the store.
  bool tips = false;
  EXPECT_TRUE(GetPreferences()->GetBool(CString("ShowToolTips"), tips));
  EXPECT_TRUE(tips);
  // The number of the panel is written even though none was chosen; a dialog opened without a
  // stored panel shows panel 1.
  EXPECT_EQ(StoredLong("PreferencePanel"), 1);
}

TEST_F(Preferences, ThePanelShownLastIsRememberedWhicheverButtonCloses) {
  PPreferencesDialog* d = Make();
  ASSERT_NE(d, nullptr);
  Tarvo::CListBox* list = d->PanelList();
  ASSERT_NE(list, nullptr);
  list->SetSelectedPosition(3, false);
  // The test sends the list's message itself after moving the selection, and it is the handling of
  // that message that switches the panel.
  d->HandleValue(Tarvo::CValueMessage(nullptr, Id("PanelList"), Tarvo::kValue_Changed));
  EXPECT_EQ(d->PanelSwitcher()->GetCaseIndex(), 3u);
  d->HandleCancelButton();
  EXPECT_EQ(StoredLong("PreferencePanel"), 3);
  // The first dialog is destroyed before the next is made, so the panel number can only travel
  // through the stored preference.
  window.reset();
  d = Make();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->PanelSwitcher()->GetCaseIndex(), 3u);
}

TEST_F(Preferences, AStoredPanelOutsideTheRowsIsIgnored) {
  // Rows count from 1, so 0 is just below the range, -3 is negative and 42 lies beyond the last
  // row. Each falls back to panel 1, in both the switcher and the list.
  for (int32_t stored : {0, -3, 42}) {
    SCOPED_TRACE(stored);
    GetPreferences()->SetLong(CString("PreferencePanel"), stored);
    PPreferencesDialog* d = Make();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->PanelSwitcher()->GetCaseIndex(), 1u);
    EXPECT_EQ(d->PanelList()->GetSelectedPosition(), 1);
    window.reset();
  }
}

TEST_F(Preferences, OKRebuildsOpenRecentAndKeepsTheInspectorPanelsAsChanged) {
  PivotViewPanelRegistry* registry = PivotViewPanelRegistry::Instance();
  // The panel is added before the dialog opens, because opening is when the snapshot of the
  // visibility flags is taken.
  registry->AddPanel(PanelModel::Make(CString("Camera"), CString(), true, false, 1));
  PPreferencesDialog* d = Make();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(registry->HasVisibilitySnapshot());
  Tarvo::CMenu* recent = GetBrowserMenuBar()->LocateMenu(Tarvo::CMenuID("submenu/OpenRecent"));
  ASSERT_NE(recent, nullptr);
  // The menu is reduced to one marker item. After OK the marker must be gone and the regular clear
  // item present, which tells a rebuilt menu from one that was left alone or only added to.
  recent->DisposeAll();
  recent->Append(new Tarvo::CTextItem(CString("stale"), Tarvo::CItemID("Stale"), Tarvo::CItemFlags(0)));
  registry->Panels().front()->displayInInspectorView = false; // as the list's check does

  d->HandleOKButton();
  EXPECT_EQ(recent->LocateItem(Tarvo::CItemID("Stale")), nullptr) << "the menu is built again";
  EXPECT_NE(recent->LocateItem(Tarvo::CItemID("ClearOpenRecentList")), nullptr);
  EXPECT_FALSE(registry->HasVisibilitySnapshot()) << "OK lets the snapshot go";
  // With the snapshot gone, reverting has nothing to go back to and the flag stays false. Had OK
  // kept the snapshot, this call would set it to true again.
  registry->RevertEdit();
  EXPECT_FALSE(registry->Panels().front()->displayInInspectorView) << "nothing left to undo OK";
}

TEST_F(Preferences, CompactCacheHidesTheDialogUntilTheCompactionsDialogGoes) {
  PPreferencesDialog* d = Make();
  ASSERT_NE(d, nullptr);
  // Checked beforehand, so that finding the dialog hidden after the button says something about
  // the button.
  ASSERT_TRUE(d->IsVisible());
  d->HandleCompactCacheButton();
  ASSERT_TRUE(d->IsCompacting()) << "the core's compaction runs";
  EXPECT_FALSE(d->IsVisible());
  EXPECT_EQ(CountOperationDialogs(), 1u);
  // It ends on its own thread; its dialog goes on the main thread, and
  // with it (no browser window here) the preferences come back.
  while (CountOperationDialogs() > 0) {
    // Messages have to be handled inside the loop: the operation dialog is removed on this thread,
    // so sleeping alone would never bring the count to zero.
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(d->IsCompacting());
  EXPECT_TRUE(d->IsVisible());
}

// Purge Cache asks first: No purges nothing; Yes purges the cache of
// every folder, the remote panels paused around it and told of it.
TEST_F(Preferences, PurgeCacheAsksAndOnYesPurgesEveryFoldersCache) {
  // Static because the member functions of a local class cannot use the automatic variables of the
  // function around it. It is cleared at once, since its content would survive into a repeated run
  // of the test.
  static std::vector<std::string> heard;
  heard.clear();
  struct Listening : FakeRemotePanelServices {
    // Registers itself on construction and unregisters on destruction, so the services hold the
    // pointer only while this local object lives, including when an ASSERT leaves the test early.
    explicit Listening(PApplication& app) : app(app) { app.Services().SetRemotePanels(this); }
    ~Listening() override { app.Services().SetRemotePanels(nullptr); }
    void PauseAll() override { heard.push_back("paused"); }
    void NotifyPurgeAll() override { heard.push_back("purged"); }
    void ResumeAll() override { heard.push_back("resumed"); }
    PApplication& app;
  } listening(*process);
  Open(Folder("shown"));
  PPreferencesDialog* d = Make();
  ASSERT_NE(d, nullptr);
  ScriptedAlerts::answers = {{Tarvo::kAlert_No.ID(), false}};
  d->HandlePurgeCacheButton();
  ASSERT_EQ(ScriptedAlerts::shown.size(), 1u);
  EXPECT_EQ(S(ScriptedAlerts::shown[0].message),
            "The cached thumbnails for all folders will be deleted. Are you sure you want to continue?");
  // After the answer No the remote panels have heard nothing at all, not even a pause.
  EXPECT_EQ(heard, std::vector<std::string>{});
  ScriptedAlerts::answers = {{Tarvo::kAlert_Yes.ID(), false}};
  d->HandlePurgeCacheButton();
  // The whole list is compared: the pause comes before the news of the purge, and nothing else has
  // been heard by the time the handler returns.
  EXPECT_EQ(heard, (std::vector<std::string>{"paused", "purged"}));
}

TEST_F(Preferences, WithoutInspectorPanelsTheInspectorRowIsAbsent) {
  PPreferencesDialog* d = Make();
  ASSERT_NE(d, nullptr);
  Tarvo::CSwitchPane* switcher = d->PanelSwitcher();
  EXPECT_EQ(switcher->GetCaseByID(Id("Pivot/PivotCase")), nullptr);
  ASSERT_EQ(d->PanelList()->ItemCount(), static_cast<long>(switcher->GetCaseCount()));
  // Items are indexed from 0 here, unlike the selected position, which counts from 1.
  for (long i = 0; i < d->PanelList()->ItemCount(); ++i)
    EXPECT_NE(S(d->PanelList()->GetItemByIndex(i)->Text()), "Inspector");
  window.reset();

  // The registry is changed between two dialogs, not under an open one. Row and case must appear
  // together, since a row's position is also the index of its case.
  PivotViewPanelRegistry::Instance()->AddPanel(PanelModel::Make(CString("Camera"), CString(), true, false, 1));
  d = Make();
  ASSERT_NE(d, nullptr);
  EXPECT_NE(d->PanelSwitcher()->GetCaseByID(Id("Pivot/PivotCase")), nullptr);
  EXPECT_EQ(d->PanelList()->ItemCount(), static_cast<long>(d->PanelSwitcher()->GetCaseCount()));
}

TEST_F(Preferences, AFolderThatCannotBeWrittenIntoIsRefusedWithItsPath) {
  PPreferencesDialog* d = Make();
  ASSERT_NE(d, nullptr);
  auto* location = Control<Tarvo::CStaticText>(d, "Advanced/CacheLocationText");
  ASSERT_NE(location, nullptr);
  const std::string shown = S(location->Text());
  // Alerts are counted from here, so that earlier ones do not matter and exactly one new alert is
  // expected.
  const size_t before = AlertCount();
  EXPECT_FALSE(d->TakeCacheFolder(CString("/proc"))); // not even root makes a folder there
  ASSERT_EQ(AlertCount(), before + 1);
  const std::string message = Alerts().back();
  EXPECT_NE(message.find("/proc"), std::string::npos) << message;
  // A "^1" left in the message would mean that the path was not put in the place meant for it.
  EXPECT_EQ(message.find("^1"), std::string::npos) << message;
  EXPECT_EQ(S(location->Text()), shown);

  const std::string writable = Folder("cache");
  EXPECT_TRUE(d->TakeCacheFolder(C(writable)));
  EXPECT_EQ(S(location->Text()), writable);
  // The check for writing must leave no trial file behind in the folder it accepts.
  EXPECT_FALSE(std::filesystem::exists(writable + "/.TovikTestCache"));
}

TEST_F(Preferences, AStoredLanguageSelectsItsRow) {
  struct Case {
    const char* stored;
    const char* shown;
  };
  // Both "en_GB" and "pt_PT" carry a region while "de" has none, and each must still find one row.
  // The keyboard key was removed in SetUp, so the keyboard pop-up has only the language to go by.
  for (const Case& c : {Case{"en_GB", "English"}, Case{"pt_PT", "Portugu\xC3\xAAs"}, Case{"de", "Deutsch"}}) {
    SCOPED_TRACE(c.stored);
    GetPreferences()->SetString(CString("Language"), C(c.stored));
    PPreferencesDialog* d = Make();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(PopupText(d, "Advanced/LanguagePopup"), c.shown);
    EXPECT_EQ(PopupText(d, "Advanced/KeyboardPopup"), c.shown) << "the keyboard follows the language";
    window.reset();
  }
  // English is always there; a code of two unlisted letters matches nothing.
  const LanguageRows rows = MakeLanguageList(false);
  // A code without a row gives -1, so the result must be checked before it is used as an index.
  EXPECT_EQ(FindLanguageRow(rows, CString("xq")), -1);
  // Letter case does not matter in the search: "EN_us" finds the row whose code is "en_US".
  // Indexing directly is possible because English is in every list.
  EXPECT_EQ(rows[FindLanguageRow(rows, CString("EN_us"))].first.UTF8String(), "en_US");
}

TEST_F(Preferences, HierarchicalKeywordOptionsExcludeTheAutomaticParent) {
  PPreferencesDialog* d = Make();
  ASSERT_NE(d, nullptr);
  // Reading is turned off first, so that finding it on afterwards can only be the effect of
  // turning writing on.
  Click(d, "Meta/ReadHierarchicalKeywordsCheck", false);
  Click(d, "Meta/WriteHierarchicalKeywordsCheck", true);
  EXPECT_TRUE(d->Working().keywordReadHierarchical) << "writing turns reading on";
  EXPECT_FALSE(d->Working().keywordAutoParent);
  auto* parent = Control<Tarvo::CCheckButton>(d, "Meta/ApplyParentKeywordCheck");
  ASSERT_NE(parent, nullptr);
  // The exclusion works in both directions: with writing on, the parent option is off and its
  // check box disabled. Once writing is off and the parent option on, it is the writing check box
  // that is disabled.
  EXPECT_FALSE(parent->IsEnabled());
  EXPECT_EQ(Control<Tarvo::CCheckButton>(d, "Meta/ReadHierarchicalKeywordsCheck")->GetValue(), Tarvo::kOn);

  Click(d, "Meta/WriteHierarchicalKeywordsCheck", false);
  Click(d, "Meta/ApplyParentKeywordCheck", true);
  EXPECT_FALSE(Control<Tarvo::CCheckButton>(d, "Meta/WriteHierarchicalKeywordsCheck")->IsEnabled());
  EXPECT_FALSE(d->Working().keywordWriteHierarchical);
}

TEST_F(Preferences, TheColonOutputDelimiterTurnsOnTheColonInput) {
  PPreferencesDialog* d = Make();
  ASSERT_NE(d, nullptr);
  Click(d, "Meta/ColonRadio", true);
  EXPECT_EQ(S(d->Working().keywordOutputDelimiter), ":");
  EXPECT_EQ(Control<Tarvo::CCheckButton>(d, "Meta/ColonCheck")->GetValue(), Tarvo::kOn);
  // One click on the radio button sets two values: the output delimiter becomes ":" and the list
  // of input delimiters, not stored beforehand, holds just that same character.
  ASSERT_EQ(d->Working().keywordInputDelimiters.size(), 1u);
  EXPECT_EQ(S(d->Working().keywordInputDelimiters[0]), ":");
  d->HandleOKButton();
  std::vector<CString> stored;
  GetPreferences()->GetStringArray(CString("KeywordInputDelimiters"), stored);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(S(stored[0]), ":");
}

TEST_F(Preferences, LabelShortcutsReadSixToNineWithoutTheCommandKey) {
  GetPreferences()->SetBool(CString("LabelCtrlKey"), false);
  PPreferencesDialog* d = Make();
  ASSERT_NE(d, nullptr);
  // The controls are numbered from 1 and the digits start at 6: i = 0 reads LabelText1 and expects
  // "6", i = 3 reads LabelText4 and expects "9".
  for (int i = 0; i < 4; ++i) {
    auto* text = Control<Tarvo::CStaticText>(d, ("Label/LabelText" + std::to_string(i + 1)).c_str());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(S(text->Text()), std::to_string(6 + i));
  }
  Click(d, "Label/LabelControlKeyCheck", true);
  const std::string withKey = S(Control<Tarvo::CStaticText>(d, "Label/LabelText1")->Text());
  // LabelShortcutText counts labels from 0, so its label 0 belongs to the control LabelText1.
  EXPECT_EQ(withKey, S(LabelShortcutText(0, true)));
  EXPECT_NE(withKey, "6");
  // Only the end of the text is fixed, since the name of the key in front of it is not this test's
  // concern.
  EXPECT_EQ(withKey.substr(withKey.size() - 4), " + 6");
}

TEST_F(Preferences, AThumbnailLineChoiceTurnsItsLineOnAtOnce) {
  PPreferences& prefs = *GetPreferences();
  prefs.SetShowExtraMetadataLine(false, 1, true);
  PPreferencesDialog* d = Make();
  ASSERT_NE(d, nullptr);
  Choose(d, "General/SecondLineMetadataPopup", 12); // keywords
  EXPECT_TRUE(prefs.GetShowExtraMetadataLine(1));
  EXPECT_EQ(S(prefs.GetExtraMetadataLineType(1)), "keywords");
  // The choice was applied to the live preferences at once, so Cancel has to undo it there and not
  // merely drop the working values.
  d->HandleCancelButton();
  EXPECT_FALSE(prefs.GetShowExtraMetadataLine(1));
}

TEST_F(Preferences, EscapeIsCancel) {
  PPreferencesDialog* d = Make();
  ASSERT_NE(d, nullptr);
  d->Select();
  Click(d, "General/ShowToolTipsCheck", !GetPreferences()->GetShowToolTips());
  // This is the value after the click, the opposite of the original. If tool tips were off, it is
  // true, and the preference must differ from it again after Escape.
  const bool tips = d->Working().showToolTips;
  EXPECT_TRUE(d->HandleKeyboard(
      Tarvo::CKeyboardMessage(Tarvo::kMsg_KeyChar, Tarvo::CKeyboardKey(53, 27), Tarvo::CKeyboardMod(), false)));
  EXPECT_TRUE(d->IsClosing());
  EXPECT_NE(GetPreferences()->GetShowToolTips(), tips) << "put back as Cancel does";
  EXPECT_EQ(StoredLong("PreferencePanel"), 1);
}


TEST_F(Preferences, EscapeOnTheRunningDialogsWindowIsCancel) {
  InstallPreferencesDialog();
  const bool tips = GetPreferences()->GetShowToolTips();
  // Made before the dialog is run, because the checks that follow are reached only after the
  // dialog has closed.
  testing::KeyOnRunningDialog escape(testing::KeyOnRunningDialog::kEscape);
  RunPreferencesDialog(nullptr);
  EXPECT_EQ(escape.presses, 1);
  // Guards against a false success: the dialog must have closed through the key and not because
  // the helper had to close it.
  EXPECT_FALSE(escape.closedForIt) << "Escape did not reach the dialog";
  EXPECT_EQ(GetPreferences()->GetShowToolTips(), tips);
}

TEST_F(Preferences, TheMetadataPanelsCommandOpensTheDialogOnItsMetadataPanel) {
  InstallPreferencesDialog();
  PPreferencesDialog* d = Make();
  ASSERT_NE(d, nullptr);
  d->Select();
  d->ShowMetadataPanel();
  EXPECT_TRUE(d->HandleKeyboard(
      Tarvo::CKeyboardMessage(Tarvo::kMsg_KeyChar, Tarvo::CKeyboardKey(53, 27), Tarvo::CKeyboardMod(), false)));
  // The number of the Metadata panel is learned from a first dialog closed on it, so the test
  // holds when rows are added or moved.
  const int32_t metadata = StoredLong("PreferencePanel");
  ASSERT_GT(metadata, 1) << "the Metadata panel is not the first";
  GetPreferences()->SetLong(CString("PreferencePanel"), 1);
  {
    // The inner block ends this helper's life before the second run makes its own, so each run has
    // a single sender of keys.
    testing::KeyOnRunningDialog escape(testing::KeyOnRunningDialog::kEscape);
    RunPreferencesDialogOnMetadata(nullptr);
    EXPECT_EQ(escape.presses, 1);
  }
  EXPECT_EQ(StoredLong("PreferencePanel"), metadata) << "Cancel remembers the panel shown";
  // The plain command opens on the panel shown last.
  GetPreferences()->SetLong(CString("PreferencePanel"), 1);
  testing::KeyOnRunningDialog escape(testing::KeyOnRunningDialog::kEscape);
  RunPreferencesDialog(nullptr);
  EXPECT_EQ(StoredLong("PreferencePanel"), 1);
}

TEST_F(Preferences, EveryDialogOfItsLayoutTakesTheKeysOnceOpen) {
  // A dialog that cannot be the target leaves the keys with the
  // application: Return and Escape never reach its buttons.
  for (const char* layout : {"PPreferencesDialog.yvo", "PResetDialog.yvo", "SaveWorkspaceDialog.yvo",
                             "DeleteWorkspaceDialog.yvo", "PColorSettingsDialog.yvo", "DebugRefreshDialog.yvo",
                             "InputDialog.yvo", "ShowDetailsDialog.yvo", "SlideShowOptionsDialog.yvo",
                             "BuildCacheOptionsDialog.yvo"}) {
    window.reset(Tarvo::MakeWindowFromResourceName(layout, nullptr));
    ASSERT_NE(window, nullptr) << layout;
    window->Open();
    window->Select();
    EXPECT_TRUE(window->CanTarget()) << layout;
    // The keys start at the current target and pass up through its supervisors. The dialog can
    // take them only if it is the target itself or somewhere on that chain, so the walk stops when
    // it meets the window or runs out.
    Tarvo::CMessenger* bullseye = Tarvo::CMessenger::Bullseye();
    bool inside = false;
    for (Tarvo::CMessenger* m = bullseye; m != nullptr && !inside; m = m->Supervisor())
      inside = m == window.get();
    EXPECT_TRUE(inside) << layout;
    window.reset();
  }
}

// The preferences' script events reach the scripts of the dialog's owner
// with the script object its owner's services make of the open dialog.
TEST_F(Preferences, ItsScriptEventsCarryTheObjectItsOwnersServicesMakeOfIt) {
  // Only dispatchEvent records anything; the other overrides are there because the interface asks
  // for them, and they give empty answers.
  struct Recording final : DialogScripts {
    void dispatchEvent(NbCore::LiveObject* object, int32_t kind, int32_t location,
                       const EventProperties&) override {
      events.push_back({object, kind, location});
    }
    bool executeScript(const CString&, CString*, CString*) override { return false; }
    CString startupScriptFolder(int32_t) override { return CString(); }
    bool isStartupScriptFile(const NbCore::FileSpec&) override { return false; }
    ScriptInfo scriptInfo(const ZFileSpec&) override { return {}; }
    struct Event {
      NbCore::LiveObject* object;
      int32_t kind, location;
    };
    std::vector<Event> events;
  } scripts;
  // Notes which dialog it was asked about and answers with no object, which is enough to show that
  // the owner's services were consulted.
  struct Objects final : PreferencesDialogObjects {
    NbCore::LiveObject* MakePreferencesDialogObject(PPreferencesDialog& dialog) override {
      asked.push_back(&dialog);
      return nullptr;
    }
    std::vector<PPreferencesDialog*> asked;
  } objects;
  process->Services().SetDialogScripting(&scripts);
  process->Services().SetPreferencesDialogs(&objects);
  PPreferencesDialog* d = Make();
  ASSERT_NE(d, nullptr);
  // Whatever opening the dialog may have sent or asked for is dropped here, so the counts below
  // belong to the one dispatch.
  scripts.events.clear();
  objects.asked.clear();
  // The number has no meaning of its own here: the test only checks that it arrives unchanged.
  constexpr int32_t kAnyKind = 7;
  DispatchPreferencesEvent(kAnyKind, {});
  ASSERT_EQ(scripts.events.size(), 1u);
  EXPECT_EQ(scripts.events[0].kind, kAnyKind);
  EXPECT_EQ(scripts.events[0].location, 4) << "at \"prefs\"";
  EXPECT_EQ(objects.asked, std::vector<PPreferencesDialog*>{d});

  // Without the object model's part the event still goes, with no object.
  process->Services().SetPreferencesDialogs(nullptr);
  DispatchPreferencesEvent(kAnyKind, {});
  EXPECT_EQ(scripts.events.size(), 2u);
  // The number of questions stays at one while the number of events has risen to two: the second
  // event went out without asking for an object.
  EXPECT_EQ(objects.asked.size(), 1u);
  // The window goes while the recorder is still registered, in case closing sends events. The
  // recorder is then unregistered, because it is a local object that ends with this test while the
  // services live on into TearDown.
  window.reset();
  process->Services().SetDialogScripting(nullptr);
}

} // namespace
} // namespace KelvraUI
