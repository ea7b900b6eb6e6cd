//===- application/browser/tests/WindowUpkeepTests.cpp --------------------===//
//
// The compact window's flyout menu, the raw converter's commands and menu
// items, publishing by name, and the window's menu upkeep: the develop
// settings presets, the Return To title and the Cmd+D question.
//
//===----------------------------------------------------------------------===//
#include "application/browser/tests/BrowserTestSupport.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/ClassicBrowserNodeAdapter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "application/browser/BrowserDocuments.h"
#include "application/browser/CompactFlyout.h"
#include "application/browser/ExportServices.h"
#include "application/browser/MessagingTargets.h"
#include "application/browser/PBrowserMenuBar.h"
#include "application/browser/QuickSearchFlyout.h"
#include "application/browser/WindowCommandServices.h"
#include "application/content/DevelopSettingsRequest.h"
#include "application/content/FileTasks.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "core/fs/SearchDefinition.h"
#include "core/fileops/FileOperators.h"
#include "core/search/ArbitraryCollection.h"
#include "core/search/Collections.h"
#include "core/search/SearchExtensions.h"
#include "formats/handlers/GloamFormat.h"
#include "framework/controls/CButton.h"
#include "framework/controls/CEditString.h"
#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/CManualClock.h"
#include "framework/views/CTip.h"
#include "messaging/core/KelvraTalkConnector.h"
#include "messaging/tests/TestConnector.h"
#include "scriptbridge/pane/KelvraWendlinPane.h"
#include "scriptruntime/nbcore/LiveObject.h"
#include "application/browser/WindowQuickSearch.h"

namespace KelvraUI::testing {
namespace {

/// An adapter that says what it can do with develop settings and keeps
/// the requests it was given.
class SettingsAdapter : public FakeAdapter {
public:
  bool CanApplyDevelopSettings() override { return canApply; }
  bool CanCopyDevelopSettings() override { return canCopy; }
  bool PasteDevelopSettings(const DevelopSettingsRequest& request) override {
    // A request is kept as its kind, a space and its text, so one without text reads "2 " with the
    // space at its end.
    requests.push_back(std::to_string(request.kind) + " " + S(request.text));
    return true;
  }
  bool canApply = true;
  bool canCopy = true;
  std::vector<std::string> requests;
};

// Fixture for the menu, command and search tests. It owns the adapter that stands in for the
// content pane and, where a test needs one, the raw converter. Both are members, so they stay
// alive while the window's commands and menu queries reach them during the test.
class UpkeepTest : public BrowserTest {
protected:
  void TearDown() override {
    // The format's global instance is cleared before the converter it points to is destroyed, so
    // it never dangles. The menu bar goes before the base TearDown.
    Velmira::GloamFormat::SetInstance(nullptr);
    converter.reset();
    ResetExportServiceNames();
    delete GetBrowserMenuBar();
    BrowserTest::TearDown();
  }
  /// A window on a folder, current, with the settings adapter.
  BrowserWindow* OpenWindow() {
    BrowserDocument* document = Open(Folder("Shown"));
    BrowserWindow* window = document->GetWindow();
    // The window's own adapter has to give up ID 1 before the settings adapter can take it. From
    // then on, what a test puts into settings.selection is the selection the window sees.
    window->UnregisterNodeAdapter(1);
    EXPECT_TRUE(window->RegisterNodeAdapter(1, &settings));
    // The document is made the application's current one, so that code which asks the application
    // for its document, and not the window, finds this one.
    Tarvo::CApplication::Get()->SetCurrentDocument(document);
    return window;
  }
  // Sends the window the query a menu sends for one item and reads the answer from the item. The
  // query must also be handled: an ID the window doesn't know fails the check inside, so a plain
  // false here means known but off.
  bool Enabled(BrowserWindow* window, const char* id) {
    Tarvo::CCommandItem item{CString(id), Tarvo::CItemID(id), Tarvo::CItemFlags(0)};
    EXPECT_TRUE(window->HandleGloamMenu(Tarvo::CMenuMessage(Tarvo::CItemID(id), &item, false))) << id;
    return item.IsEnabled();
  }

  SettingsAdapter settings;
  std::unique_ptr<Velmira::GloamFormat> converter;
};

TEST_F(UpkeepTest, TheFlyoutOffersItsCommandsForTheSelection) {
  BrowserWindow* window = OpenWindow();
  CompactFlyoutMenu menu;
  menu.Build();
  EXPECT_EQ(MenuItemTexts(&menu),
            (std::vector<std::string>{"New Window", "New Folder", "-", "Compact Window Always On Top",
                                      "View", "Path Bar", "-", "Quit Kelvra"}));
  EXPECT_EQ(MenuItemTexts(menu.GetViewSubmenu()),
            (std::vector<std::string>{"Full Mode", "-", "Sort", "-", "Refresh", "-",
                                      "Show Thumbnails Only", "Grid Lock", "Show Hidden Files"}));

  settings.selection = NodeList{Node(Folder("Shown/Inner"))};
  // The same menu object is built a second time. The full list is compared, so a Build that added
  // to the old items and didn't replace them would fail here.
  menu.Build();
  EXPECT_EQ(MenuItemTexts(&menu),
            (std::vector<std::string>{"New Window", "New Folder", "-", "Open", "-",
                                      "Reveal in File Manager", "Labels", "-",
                                      "Compact Window Always On Top", "View", "Path Bar", "-",
                                      "Quit Kelvra"}));
  Tarvo::CMenu* labels = menu.GetLabelSubmenu();
  // The pointer is kept over another Build because the submenu must be the same object afterwards.
  // Code that holds on to it may do so across rebuilds.
  ASSERT_NE(labels, nullptr);
  menu.Build();
  EXPECT_EQ(menu.GetLabelSubmenu(), labels) << "the Labels submenu is kept";

  // A file: Open in Gloam and Develop Settings; no application opens a
  // ".zzq" file, so Open With is left out. The machine's own applications
  // are kept out of it: one of them may open any small file as text.
  const std::filesystem::path noApplications =
      std::filesystem::path(std::getenv("KELVRA_TEST_ROOT")) / "no-applications";
  std::filesystem::create_directories(noApplications);
  // Puts one environment variable back when it goes out of scope, also when a failed assertion
  // leaves the test early. The flag tells a variable that was unset from one that was empty, since
  // the two are restored differently.
  struct Restore {
    std::string name, value;
    bool had;
    ~Restore() { had ? ::setenv(name.c_str(), value.c_str(), 1) : ::unsetenv(name.c_str()); }
  };
  // The guards are held by pointer because a growing vector of plain Restore objects would copy
  // and destroy them, and each destruction would restore its variable too early.
  std::vector<std::unique_ptr<Restore>> restore;
  for (const char* name : {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
    const char* was = std::getenv(name);
    // The temporary Restore is destroyed at the end of this statement and writes back the value
    // the variable still has. The new value must therefore be set after this line, not before it.
    // The old text is copied into the guard, since setenv may invalidate the pointer from getenv.
    restore.push_back(std::make_unique<Restore>(Restore{name, was ? was : "", was != nullptr}));
    ::setenv(name, noApplications.c_str(), 1);
  }
  settings.selection = NodeList{Node(File("Shown/picture.zzq", 10))};
  menu.Build();
  // Single items are counted here and not the whole list, so the check depends just on the three
  // entries that a file selection decides.
  const std::vector<std::string> items = MenuItemTexts(&menu);
  EXPECT_EQ(std::count(items.begin(), items.end(), "Open in Gloam..."), 1);
  EXPECT_EQ(std::count(items.begin(), items.end(), "Develop Settings"), 1);
  EXPECT_EQ(std::count(items.begin(), items.end(), "Open With"), 0);
  (void)window;
}

TEST(CompactFlyoutGlyph, DarkAtAndBelowBrightness047) {
  // The values 0.47 and 0.48 hold the limit from both sides: the darker glyph includes 0.47
  // itself, so a change from "at most" to "below" fails on this line.
  EXPECT_EQ(CompactFlyoutPopup::GlyphFor(0.47), Tarvo::IconSet_VyqTabFlyoutD);
  EXPECT_EQ(CompactFlyoutPopup::GlyphFor(0.2), Tarvo::IconSet_VyqTabFlyoutD);
  EXPECT_EQ(CompactFlyoutPopup::GlyphFor(0.48), Tarvo::IconSet_VyqTabFlyoutL);
  EXPECT_EQ(CompactFlyoutPopup::GlyphFor(1.0), Tarvo::IconSet_VyqTabFlyoutL);
}

TEST_F(UpkeepTest, RawConverterItemsFollowTheConverterTheContentModeAndTheCopiedSettings) {
  BrowserWindow* window = OpenWindow();
  // Without a converter nothing is handled; the items still follow the
  // content mode and the selection, the preferences item is off.
  EXPECT_FALSE(window->HandleGloamCommand(Tarvo::CCommandMessage(Tarvo::CItemID("GLClear"))));
  EXPECT_TRUE(settings.requests.empty());
  EXPECT_TRUE(Enabled(window, "GLClear"));
  EXPECT_FALSE(Enabled(window, "GLPreferences"));
  // Copy and Paste hang on different things: Paste on settings having been copied before, Copy on
  // what the adapter says of the selection. Flipping canCopy therefore moves GLCopy.
  EXPECT_FALSE(Enabled(window, "GLPaste")) << "nothing was copied";
  settings.canCopy = false;
  EXPECT_FALSE(Enabled(window, "GLCopy"));
  settings.canCopy = true;

  converter = std::make_unique<Velmira::GloamFormat>();
  Velmira::GloamFormat::SetInstance(converter.get());
  EXPECT_TRUE(Enabled(window, "GLPreferences"));
  // The three commands reach the adapter as request kinds 2, 3 and 4, in this order and without
  // text. The GLClear sent earlier, when there was no converter, left nothing behind, so the list
  // starts with this round's.
  for (const char* id : {"GLClear", "GLDefault", "GLPrevious"})
    EXPECT_TRUE(window->HandleGloamCommand(Tarvo::CCommandMessage(Tarvo::CItemID(id)))) << id;
  EXPECT_EQ(settings.requests, (std::vector<std::string>{"2 ", "3 ", "4 "}));
  EXPECT_FALSE(window->HandleGloamCommand(Tarvo::CCommandMessage(Tarvo::CItemID("GLPreset7"))))
      << "no preset of that index";
  // False means the command isn't one of the converter's, which leaves it to other handlers. The
  // same rule holds for the menu query of "Refresh" at the end of the test.
  EXPECT_FALSE(window->HandleGloamCommand(Tarvo::CCommandMessage(Tarvo::CItemID("Refresh"))));

  // In a web frame the items that work on files are switched off, yet their queries are still
  // answered, as Enabled checks. The preferences item depends on the converter and not on the
  // content, so it stays on.
  window->SetContentMode(kContentWeb);
  for (const char* id : {"OpenInGloam", "GLClear", "GLDefault", "GLPrevious", "GLCopy", "GLPaste",
                         "GLPreset0"})
    EXPECT_FALSE(Enabled(window, id)) << id << " in a web frame";
  EXPECT_TRUE(Enabled(window, "GLPreferences"));
  Tarvo::CCommandItem refresh{CString("Refresh"), Tarvo::CItemID("Refresh"), Tarvo::CItemFlags(0)};
  EXPECT_FALSE(window->HandleGloamMenu(Tarvo::CMenuMessage(Tarvo::CItemID("Refresh"), &refresh, false)));
}

TEST_F(UpkeepTest, DevelopSettingsPresetsReplaceThePresetPart) {
  BrowserWindow* window = OpenWindow();
  Tarvo::CMenu* gloam = GetBrowserMenuBar()->LocateMenu(Tarvo::CMenuID("submenu/Gloam"));
  ASSERT_NE(gloam, nullptr);
  // The submenu's own items are read before any rebuild and serve as the yardstick. The test then
  // holds whatever fixed items the menu has, as long as presets are added behind them and removed
  // without a trace.
  const std::vector<std::string> fixed = MenuItemTexts(gloam);
  // A rebuild in the background or under a modal dialog switches the submenu off and leaves its
  // items alone. That is all that can be checked in this state, so the test ends here with a skip.
  if (IsInBackgroundOrModal()) {
    window->RebuildDevelopSettingsMenu({C("Vivid")});
    EXPECT_FALSE(gloam->IsEnabled()) << "in the background the submenu is off";
    EXPECT_EQ(MenuItemTexts(gloam), fixed);
    GTEST_SKIP() << "the test program is not the front process";
  }
  window->RebuildDevelopSettingsMenu({C("Vivid"), C("Soft")});
  std::vector<std::string> with = fixed;
  with.insert(with.end(), {"-", "Vivid", "Soft"});
  EXPECT_EQ(MenuItemTexts(gloam), with);
  // Preset IDs count from 0: "Vivid" is GLPreset0, and "Soft", the last item of the menu, is
  // GLPreset1. The command handler gets its preset by that index.
  EXPECT_EQ(gloam->GetItem(static_cast<unsigned long>(with.size() - 1))->ID(),
            Tarvo::CItemID("GLPreset1"));
  // No presets: the part from the first separator at index 3 or later
  // goes; the separator at index 2 stays.
  window->RebuildDevelopSettingsMenu({});
  EXPECT_EQ(MenuItemTexts(gloam), fixed);
}

TEST_F(UpkeepTest, TheApplicationsRefreshesReachEveryWindowAndTheMenuStateKnowsTheConverter) {
  BrowserWindow* window = OpenWindow();
  // The browser's calls, the process keeping the menu bar the fixture
  // deletes at its end.
  UseBrowserDocuments(false);
  // The menu state is asked for anew each time and follows the converter's instance: false here,
  // true as soon as one is set below, with no refresh in between.
  EXPECT_FALSE(process->Services().Browser().MenuState().rawHandler);
  EXPECT_FALSE(process->Services().Browser().MenuState().extensionManager);
  converter = std::make_unique<Velmira::GloamFormat>();
  Velmira::GloamFormat::SetInstance(converter.get());
  EXPECT_TRUE(process->Services().Browser().MenuState().rawHandler);

  // The converter's presets reach the window's Develop Settings menu.
  Velmira::FBPresetData records[2];
  // A record carries its strings as pointer and length, the length without the closing zero: 5 for
  // "Vivid", 4 for "<x/>". A length that doesn't match would cut the name or read past it.
  records[0].name = "Vivid";
  records[0].nameLength = 5;
  records[1].name = "Soft";
  records[1].nameLength = 4;
  for (Velmira::FBPresetData& record : records) {
    record.xmp = "<x/>";
    record.xmpLength = 4;
  }
  Velmira::GloamFormat::SetXMPPresets(records, 2);
  Tarvo::CMenu* gloam = GetBrowserMenuBar()->LocateMenu(Tarvo::CMenuID("submenu/Gloam"));
  ASSERT_NE(gloam, nullptr);
  const std::vector<std::string> fixed = MenuItemTexts(gloam);
  process->Services().Browser().RefreshGloamPresetMenus();
  // The presets are taken back before the skip below can return from the test, so the format's
  // static list is empty again for the tests that follow, whichever way this one ends.
  Velmira::GloamFormat::SetXMPPresets(nullptr, 0);
  if (IsInBackgroundOrModal())
    GTEST_SKIP() << "the test program is not the front process";
  std::vector<std::string> with = fixed;
  with.insert(with.end(), {"-", "Vivid", "Soft"});
  EXPECT_EQ(MenuItemTexts(gloam), with);
  (void)window;
}

int gLinkNotices = 0;
// The callback is a plain function without data of its own, so it can report through nothing but a
// global counter, which the test resets before use.
void CountLinkNotice(int32_t, int32_t, const KelvraCore::NoticeRef&, const KelvraCore::UserDataRef&) {
  ++gLinkNotices;
}

TEST_F(UpkeepTest, ALinkResolvedForARequesterTellsItsCallbackOnceTheTargetIsKnown) {
  const std::string target = Folder("target");
  const KelvraNodeRef link = Link("to-target", target);
  ASSERT_TRUE(link && link->IsLink());
  gLinkNotices = 0;
  const KelvraCore::CallbackRef callback =
      KelvraCore::MakeCallback(&CountLinkNotice, KelvraCore::UserDataRef());
  Documents().Commands().ResolveLink(link, callback); // the shell's own
  // The target may become known later than the call that asks for it, so the pending events have
  // to run before the counter is read. The check asks for at least one notice, because the number
  // of notices isn't fixed.
  RunLeftEvents();
  EXPECT_GT(gLinkNotices, 0);
  KelvraNode::NodeRef resolved;
  // This second question passes an empty callback: by now the target is known and comes back at
  // once through the pointer.
  EXPECT_TRUE(link->GetLinkTarget(&resolved, KelvraCore::CallbackRef(), 0));
  ASSERT_TRUE(resolved);
  EXPECT_EQ(S(resolved->GetFilePath()), target);
  // The callback was attached to the link's node, which others may still hold, so it is taken off
  // again before the test ends.
  link->RemoveInfosetCallback(callback);
}

/// The window commands of a program whose request came last: Ovrat's.
struct CallingOvrat final : RecordedWindowCommands {
  CString CallingApplication() override { return C("ovrat-2.0"); }
};

TEST_F(UpkeepTest, ReturnToReadsReturnToWithoutACallingApplication) {
  BrowserWindow* window = OpenWindow();
  CString title;
  // The title is filled in even when the answer is false. The return value says whether a calling
  // program is known, and the general text is what the button then shows.
  EXPECT_FALSE(window->GetReturnToTitle(title));
  EXPECT_EQ(S(title), "Return to...");
}

TEST_F(UpkeepTest, ReturnToNamesTheCallingProgramAsTheMessagingRegistryKnowsIt) {
  BrowserWindow* window = OpenWindow();
  NbObjects::setConnector(new messaging_testing::TestConnector(
      "kelvra-4.0", {{"ovrat-2.0", "/opt/ovrat/bin/ovrat", "Ovrat Darkroom"}}));
  // A local object that takes the place of the fixture's commands, so the fixture's own are put
  // back below before it goes out of scope.
  CallingOvrat calling;
  UseWindowCommands(calling);
  CString title;
  EXPECT_TRUE(window->GetReturnToTitle(title));
  EXPECT_EQ(S(title), "Return to Ovrat Darkroom");
  // The known targets and their display names come from the connector's registry. With the
  // connector gone the list is empty and the display name has no text, which the last two checks
  // hold. Being registered also doesn't count as running.
  EXPECT_EQ(GetKnownTargetNames(), std::vector<CString>{C("ovrat-2.0")});
  EXPECT_FALSE(IsTargetRunning(C("ovrat-2.0"))) << "no process of it runs";
  UseWindowCommands(windowCommands);
  NbObjects::setConnector(nullptr);
  EXPECT_TRUE(GetKnownTargetNames().empty()) << "no registry: no target";
  EXPECT_TRUE(S(GetTargetDisplayName(C("ovrat-2.0"))).empty());
}

TEST_F(UpkeepTest, TheReturnToButtonFollowsTheApplicationsNoticeOfANewCallingProgram) {
  BrowserWindow* window = OpenWindow();
  Tarvo::CPane* button =
      window->FindChildPane(Tarvo::CObjID("Kelvra/BrowserWindow/ReturnToApplicationButton"), true);
  ASSERT_NE(button, nullptr);
  // Reads the tip afresh at each call, since the window may replace it. A button without tips
  // gives an empty text, which differs from both titles expected here.
  const auto tip = [button] { return button->Tips() != nullptr ? S(button->Tips()->Text()) : std::string(); };
  EXPECT_EQ(tip(), "Return to...") << "no calling program yet";
  NbObjects::setConnector(new messaging_testing::TestConnector(
      "kelvra-4.0", {{"ovrat-2.0", "/opt/ovrat/bin/ovrat", "Ovrat Darkroom"}}));
  CallingOvrat calling;
  UseWindowCommands(calling);
  // The button keeps its old title until the broadcast, although the window commands already name
  // the new program. Whoever changes the calling program has to broadcast it, or the button goes
  // on naming the old one.
  EXPECT_EQ(tip(), "Return to...") << "nothing changes before the notice";
  process->BroadcastLastSender();
  EXPECT_EQ(tip(), "Return to Ovrat Darkroom");
  UseWindowCommands(windowCommands);
  NbObjects::setConnector(nullptr);
  process->BroadcastLastSender();
  EXPECT_EQ(tip(), "Return to...");
}

/// The Cmd+D question's answer, by the button it ends with.
Tarvo::CObjID gCommandDButton;
// Takes the place of the real alert, so that no dialog waits for a click. It checks that the
// question has three labelled buttons and then ends it with the button the test has chosen.
MessageAlertAnswer AnswerCommandD(const MessageAlertSpec& spec) {
  EXPECT_EQ(spec.buttonLabels.size(), 3u);
  return MessageAlertAnswer{gCommandDButton, false};
}

TEST_F(UpkeepTest, TheCommandDAnswerIsKeptAndDuplicateGainsCommandD) {
  BrowserWindow* window = OpenWindow();
  GetPreferences()->SetLong(C("DNSACommandDOperation"), 0);
  PBrowserMenuBar* bar = GetBrowserMenuBar();
  MessageAlertRunner previousRunner = SetMessageAlertRunner(&AnswerCommandD);
  // Puts the previous alert runner back when the test ends, also when a failed assertion returns
  // early. Otherwise later tests would have their alerts answered by this one.
  struct Restore {
    MessageAlertRunner runner;
    ~Restore() { SetMessageAlertRunner(runner); }
  } restore{previousRunner};
  struct Case {
    Tarvo::CObjID button;
    // The number stored in the preferences for the button: Yes 1, All 2, No 3 and Cancel 0. Yes is
    // tried last, so that its 1 is the choice in force when Duplicate's shortcut is checked after
    // the loop.
    int32_t choice;
  } cases[] = {{Tarvo::kAlert_All.ID(), 2}, {Tarvo::kAlert_No.ID(), 3},
               {Tarvo::kAlert_Cancel.ID(), 0}, {Tarvo::kAlert_Yes.ID(), 1}};
  for (const Case& c : cases) {
    gCommandDButton = c.button;
    EXPECT_EQ(window->AskCommandDOperation(), c.choice);
    // Starts at -1, which is none of the choices. If the preference couldn't be read, a start at 0
    // would pass for a stored Cancel.
    int32_t stored = -1;
    GetPreferences()->GetLong(C("DNSACommandDOperation"), stored);
    EXPECT_EQ(stored, c.choice);
  }
  auto* duplicate = dynamic_cast<Tarvo::CTextItem*>(bar->LocateItem(Tarvo::CItemID("Duplicate")));
  ASSERT_NE(duplicate, nullptr);
  EXPECT_TRUE(duplicate->GetCommand().Equals(Tarvo::CKeyCommand("cmd+d")));
  // The same answer again changes nothing.
  EXPECT_EQ(window->AskCommandDOperation(), 1);
  EXPECT_TRUE(duplicate->GetCommand().Equals(Tarvo::CKeyCommand("cmd+d")));
}

TEST_F(UpkeepTest, PublishByNamePrefersAServiceOfThatName) {
  BrowserWindow* window = OpenWindow();
  // Sets up one service and two presets. The folder "mail_Upload" is found as the service "mail",
  // and a preset file's name holds the preset, the mark "[&]" and the service it belongs to.
  // "mail" is thus both a service and a preset, while "Holiday" is a preset only.
  std::filesystem::create_directories(std::filesystem::path(GetInstalledExportServicesFolder()) /
                                      "mail_Upload");
  const std::filesystem::path presets = AppSupportFilePath("Export Presets");
  std::filesystem::create_directories(presets);
  std::ofstream(presets / "mail[&]web.preset");
  std::ofstream(presets / "Holiday[&]web.preset");
  settings.selection = NodeList{Node(File("Shown/a.jpg", 10))};
  Grant(settings.selection.front(), "canGetPreview", true, KelvraCore::kItemContentInfoset);
  windowCommands.Take();
  EXPECT_FALSE(window->PublishByName(C("mail"), false));
  EXPECT_TRUE(window->PublishByName(C("mail"), true));
  EXPECT_TRUE(window->PublishByName(C("Holiday"), true));
  EXPECT_FALSE(window->PublishByName(C("nobody"), true));
  // Four calls leave two records: "mail" with false and the unknown name publish nothing. A record
  // names what was asked for, then the service and then the kind, so "mail mail service" shows
  // that the service won over the preset of the same name.
  const std::vector<std::string> records = windowCommands.Take();
  ASSERT_EQ(records.size(), 2u);
  // The first 26 characters are compared because that is the length of "publish mail mail service
  // " with its last space, and also of "publish Holiday web preset". What a record holds after
  // that isn't checked.
  EXPECT_EQ(records[0].substr(0, 26), "publish mail mail service ");
  EXPECT_EQ(records[1].substr(0, 26), "publish Holiday web preset");

  // The pane's armed export runs the name a request left with the window;
  // without one nothing runs.
  LaunchRequest exportLaunch;
  exportLaunch.action = ClassicBrowserNodeAdapter::kLaunchExport;
  window->SetPublishRequestName(CString());
  EXPECT_FALSE(window->GetPaneHost()->RunLaunchAction(exportLaunch));
  window->SetPublishRequestName(C("Holiday"));
  EXPECT_TRUE(window->GetPaneHost()->RunLaunchAction(exportLaunch));
  const std::vector<std::string> launched = windowCommands.Take();
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].substr(0, 26), "publish Holiday web preset");
}

} // namespace
} // namespace KelvraUI::testing

namespace KelvraUI::testing {
namespace {

TEST(QuickSearchRecent, TheSameTextMovesToTheFrontAndASixthDropsTheOldest) {
  const auto texts = [](const std::vector<CString>& list) {
    std::vector<std::string> out;
    for (const CString& text : list)
      out.push_back(S(text));
    return out;
  };
  std::vector<CString> recent;
  // A new text goes to the front, so adding a to e gives e, d, c, b, a, and five texts fill the
  // list. Adding "c" again moves it and drops nothing, while "f" is a sixth text and pushes out
  // "a".
  for (const char* text : {"a", "b", "c", "d", "e"})
    recent = AddRecentQuickSearch(recent, C(text));
  EXPECT_EQ(texts(recent), (std::vector<std::string>{"e", "d", "c", "b", "a"}));
  recent = AddRecentQuickSearch(recent, C("c"));
  EXPECT_EQ(texts(recent), (std::vector<std::string>{"c", "e", "d", "b", "a"})) << "moved, not grown";
  recent = AddRecentQuickSearch(recent, C("f"));
  EXPECT_EQ(texts(recent), (std::vector<std::string>{"f", "c", "e", "d", "b"})) << "the oldest goes";
}

TEST_F(UpkeepTest, ReturnInAnEmptyQuickSearchFieldSearchesNothingAndKeepsTheRecentList) {
  BrowserWindow* window = OpenWindow();
  GetPreferences()->SetStringArray(C("recentQuickSearches"), {C("beach")});
  const std::string before = LeafPath(window->GetDocument());
  // The command carries the field's own ID, which is how Return in the field arrives. It counts as
  // handled although no search is run, so nobody else acts on the key.
  EXPECT_TRUE(window->HandleCommand(
      Tarvo::CCommandMessage(Tarvo::CItemID("Kelvra/BrowserWindow/QuickSearchEditString"))));
  EXPECT_EQ(LeafPath(window->GetDocument()), before);
  std::vector<CString> recent;
  GetPreferences()->GetStringArray(C("recentQuickSearches"), recent);
  ASSERT_EQ(recent.size(), 1u);
  EXPECT_EQ(S(recent[0]), "beach");
}

/// The window's quick-search field.
Tarvo::CEditString* QuickSearchField(BrowserWindow& window) {
  // Null when the pane is missing and also when it isn't an edit field, so callers check the
  // result before they use it.
  return dynamic_cast<Tarvo::CEditString*>(
      window.FindChildPane(Tarvo::CObjID("Kelvra/BrowserWindow/QuickSearchEditString"), true));
}

TEST_F(UpkeepTest, TheQuickSearchTextReachesTheSearchAsAValueWhateverItHolds) {
  KelvraCore::RegisterSearchExtensions();
  BrowserWindow* window = OpenWindow();
  const KelvraNodeRef shown = window->GetDocument()->GetLeaf();
  Tarvo::CEditString* field = QuickSearchField(*window);
  ASSERT_NE(field, nullptr);
  // The texts hold quotes, wildcards, a backslash and a comment mark, and one reads like a second
  // condition. They must come out whole, as one operand, and not be split up or read as part of a
  // query.
  for (const char* text : {"it's 100%_done\\", "a\" OR \"1\"=\"1", "x' OR '1'='1 --"}) {
    field->SetString(C(text), false, true);
    ASSERT_TRUE(window->QuickSearch().RunQuickSearch()) << text;
    const KelvraNodeRef results = window->GetDocument()->GetLeaf();
    ASSERT_TRUE(results) << text;
    // A search shows its results as a new leaf of the document. If the leaf were still the folder,
    // the details read below wouldn't be those of this search.
    ASSERT_NE(results, shown) << text;
    KelvraCore::SearchSpecification search;
    CString target;
    ASSERT_TRUE(results->GetSearchDetails(search, target)) << text;
    EXPECT_EQ(S(search.quickSearchValue), text);
    // Each condition the search made of it holds the whole text as its value.
    ASSERT_FALSE(search.conditionList.empty()) << text;
    for (const auto& condition : search.conditionList)
      EXPECT_EQ(S(condition.operand), text) << S(condition.searchField);
    // Goes back to the folder before the next text, because a search started from a results page
    // would be a search inside a search, which has a test of its own.
    ASSERT_TRUE(window->GetDocument()->NavigateTo(shown, false));
  }
  // The work the searches left pending runs while the extensions are still registered.
  // Unregistering them first would pull them away from under it.
  RunLeftEvents();
  KelvraCore::UnregisterSearchExtensions();
}

// With nothing selected, the search bar's Close goes back to the folder
// that was searched.
TEST_F(UpkeepTest, CloseLeavesASearchForTheSearchedFolder) {
  KelvraCore::RegisterSearchExtensions();
  BrowserWindow* window = OpenWindow();
  const KelvraNodeRef shown = window->GetDocument()->GetLeaf();
  Tarvo::CEditString* field = QuickSearchField(*window);
  ASSERT_NE(field, nullptr);
  field->SetString(C("beach"), false, true);
  ASSERT_TRUE(window->QuickSearch().RunQuickSearch());
  // Makes sure that the search really left the folder. Without this, the last comparison would
  // also hold if neither the search nor the Close button had done anything.
  ASSERT_NE(window->GetDocument()->GetLeaf(), shown);
  ASSERT_TRUE(window->GetNodeAdapter()->GetSelection(false).empty());
  EXPECT_TRUE(window->HandleCommand(
      Tarvo::CCommandMessage(Tarvo::CItemID("Kelvra/BrowserWindow/SearchHanger/CloseSearchButton"))));
  EXPECT_EQ(window->GetDocument()->GetLeaf(), shown);
  RunLeftEvents();
  KelvraCore::UnregisterSearchExtensions();
}

// What the quick-search pop-up opened, as its items read then.
std::vector<std::string> gOpenedQuickSearchMenu;
void RecordQuickSearchMenu(QuickSearchFlyoutPopup&, Tarvo::CMenu& menu) {
  // The texts are copied at the moment of opening, because the menu is rebuilt each time and its
  // items may read differently later.
  gOpenedQuickSearchMenu = MenuItemTexts(&menu);
}

TEST_F(UpkeepTest, AQuickSearchInsideASearchSearchesItsTargetFolder) {
  KelvraCore::RegisterSearchExtensions();
  BrowserWindow* window = OpenWindow();
  const KelvraNodeRef shown = window->GetDocument()->GetLeaf();
  Tarvo::CEditString* field = QuickSearchField(*window);
  ASSERT_NE(field, nullptr);
  // There is no way back to the folder between the two rounds: "beach" starts in the folder,
  // "dune" on the results of "beach". The target has to be the folder's URI both times, not that
  // of the first search.
  for (const char* text : {"beach", "dune"}) {
    field->SetString(C(text), false, true);
    ASSERT_TRUE(window->QuickSearch().RunQuickSearch()) << text;
    const KelvraNodeRef results = window->GetDocument()->GetLeaf();
    ASSERT_TRUE(results && results != shown) << text;
    KelvraCore::SearchSpecification search;
    CString target;
    ASSERT_TRUE(results->GetSearchDetails(search, target)) << text;
    EXPECT_EQ(S(search.quickSearchValue), text);
    EXPECT_EQ(S(target), S(shown->GetURI())) << "the second search, inside the first, searches its folder";
  }
  RunLeftEvents();
  KelvraCore::UnregisterSearchExtensions();
}

TEST_F(UpkeepTest, TheQuickSearchPopUpListsCriteriaAndRecentTextsAndClearsOnItsRightEdge) {
  BrowserWindow* window = OpenWindow();
  auto* popup = dynamic_cast<QuickSearchFlyoutPopup*>(
      window->FindChildPane(Tarvo::CObjID("Kelvra/BrowserWindow/QuickSearchFlyoutPopup"), true));
  ASSERT_NE(popup, nullptr);
  ASSERT_NE(window->QuickSearch().GetQuickSearchMenu(), nullptr);
  // The pop-up shows the very menu that the window's quick search holds, not a copy of it, so a
  // rebuild through either one is seen by both.
  EXPECT_EQ(popup->GetMenu(), window->QuickSearch().GetQuickSearchMenu());
  KelvraCore::SearchDefinition definition;
  ASSERT_TRUE(window->GetDocument()->GetLeaf()->GetSearchDefinition(definition));
  // The positions used below rest on this number. Three criteria take the items 0 to 2, a
  // separator item 3, and the recent texts start at item 4.
  ASSERT_EQ(definition.quickSearchItemNames.size(), 3u);

  // The ampersand in the first text is there on purpose: it must pass unchanged through the menu
  // item's text, its ID and the search field.
  GetPreferences()->SetStringArray(C("recentQuickSearches"), {C("a&b"), C("beach")});
  // The recorder takes the place of the real opening, so no menu waits for the mouse. The opener
  // that was set before is kept and put back at the end.
  const auto opener = QuickSearchFlyoutPopup::SetMenuOpener(&RecordQuickSearchMenu);
  gOpenedQuickSearchMenu.clear();
  // The menu button's command opens the menu, rebuilt first.
  EXPECT_TRUE(popup->HandleCommand(
      Tarvo::CCommandMessage(Tarvo::CItemID("Kelvra/BrowserWindow/QuickSearchFlyout"))));
  const std::vector<std::string> expected = {
      "Kelvra Search: Current Folder", "Desktop Search: Current Folder", "Desktop Search: Computer",
      "-", "a&b", "beach", "-", "Clear Recent Search Menu"};
  EXPECT_EQ(gOpenedQuickSearchMenu, expected);
  // Nobody has chosen a criterion yet, so the first one of the folder's search definition is the
  // current one.
  EXPECT_EQ(S(window->QuickSearch().GetQuickSearchField()), S(definition.quickSearchItemNames.front()));

  // The items' commands are the window's: a criterion is chosen, a recent
  // text searched for.
  QuickSearchMenu* menu = window->QuickSearch().GetQuickSearchMenu();
  EXPECT_TRUE(window->HandleCommand(Tarvo::CCommandMessage(menu->GetItem(1)->ID())));
  EXPECT_EQ(S(window->QuickSearch().GetQuickSearchField()), S(definition.quickSearchItemNames[1]));
  // With three criteria this is 3 + 1 = 4, one step past the separator, which is the item for
  // "a&b".
  const unsigned long firstText = definition.quickSearchItemNames.size() + 1;
  EXPECT_NE(menu->GetItem(firstText)->ID().GetNameString().UTF8String().find("QuickSearchRecentSearch"),
            std::string::npos)
      << "a recent text's item carries it under its parameter's name";
  // Choosing a recent text sets both the search's own text and what the field shows. The two are
  // stored apart, which is why the click that clears them is also checked on both.
  EXPECT_TRUE(window->HandleCommand(Tarvo::CCommandMessage(menu->GetItem(firstText)->ID())));
  EXPECT_EQ(S(window->QuickSearch().GetQuickSearchText()), "a&b");
  EXPECT_EQ(S(window->QuickSearch().GetQuickSearchFieldText()), "a&b");

  // A click in the right 18 pixels clears the field; one in the left 20
  // opens the menu (the view tree hands a click over in the pane's own
  // coordinates).
  const Tarvo::CRectL r = popup->Bounds();
  const auto clickAt = [&](long x) {
    popup->Click(Tarvo::CMouseClick(Tarvo::CPointL(x, (r.top + r.bottom) / 2), Tarvo::CKeyboardMod(),
                                    Tarvo::CSystemTime(), Tarvo::kID_PrimaryButton.ID(),
                                    Tarvo::kMsg_MouseDown.ID()));
  };
  // Emptied before the clicks, so that the check after the first one proves that clearing the
  // field doesn't open the menu as well.
  gOpenedQuickSearchMenu.clear();
  clickAt(r.right - 5);
  EXPECT_EQ(S(window->QuickSearch().GetQuickSearchFieldText()), "");
  EXPECT_EQ(S(window->QuickSearch().GetQuickSearchText()), "");
  EXPECT_TRUE(gOpenedQuickSearchMenu.empty());
  clickAt(r.left + 5);
  // The menu reads as it did the first time. The search for "a&b" moved a text to the front that
  // was there already, and clearing the field leaves the recent list alone.
  EXPECT_EQ(gOpenedQuickSearchMenu, expected);
  QuickSearchFlyoutPopup::SetMenuOpener(opener);
  RunLeftEvents();
}

TEST_F(UpkeepTest, EveryToolBarButtonAndEveryDisplayModeSwitchHasItsPicture) {
  BrowserWindow* window = OpenWindow();
  for (const char* id : {"BackButton", "ForwardButton", "UpOneButton", "TabsButton",
                         "OpenInGloamButton", "CCWButton", "CWButton", "NewFolderButton",
                         "TrashButton", "ReturnToApplicationButton", "QuickSearchFlyout", "CompactButton",
                         "UltraCompactButton"}) {
    auto* button = dynamic_cast<Tarvo::CIconButton*>(
        window->FindChildPane(Tarvo::CObjID((std::string("Kelvra/BrowserWindow/") + id).c_str()), true));
    ASSERT_NE(button, nullptr) << id;
    // A width above 0 is the test's sign that the button has a picture with something in it. The
    // null check before it catches a missing pane or one that isn't an icon button.
    EXPECT_GT(button->GetBestIconSet().Width(), 0) << id;
  }
  // These are loaded by name and not through a button, so the pictures for the modes the window
  // isn't in are checked as well.
  for (const char* name : {"P_CompactToFull_Md", "P_CompactFromFull_Md", "P_CompactToUltra_Md",
                           "P_CompactFromUltra_Md"})
    EXPECT_GT(Tarvo::CIconSet(name).Width(), 0) << name;
}

TEST_F(UpkeepTest, TheMetadataPanelsCancelAndApplyButtonsHaveTheirPictures) {
  for (const char* name : {"PMetadataCancel.png", "PMetadataApply.png", "PMetadataJPNCancel.png",
                           "PMetadataJPNApply.png"})
    EXPECT_GT(Tarvo::CIconSet(name).Width(), 0) << name;
}

TEST_F(UpkeepTest, TheQuickSearchFieldLeavesTheFunctionKeysAndUpAndDownToTheWindow) {
  BrowserWindow* window = OpenWindow();
  Tarvo::CEditString* field = QuickSearchField(*window);
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->EditFlags() & Tarvo::CEditString::kIgnoreFKeys) << "Ctrl+F2 picks a workspace";
  EXPECT_TRUE(field->EditFlags() & Tarvo::CEditString::kIgnoreYArrows);
  // Left and right stay with the field, where they move the insertion point. Up and down have no
  // use in a single line, so the window may have them.
  EXPECT_FALSE(field->EditFlags() & Tarvo::CEditString::kIgnoreXArrows);
  // The font follows the field's height: a field 16 pixels high gets size 10, and one of 20 gets
  // 12.5, which lround takes up to 13.
  EXPECT_EQ(field->GetFont().GetSize(), std::lround(field->EnclosureView().Height() * 0.625));
}

} // namespace
} // namespace KelvraUI::testing

namespace KelvraUI::testing {
namespace {

namespace fs = std::filesystem;

TEST(CopyNames, TheSuffixGoesBeforeTheExtensionOnce) {
  struct Case {
    const char* name;
    const char* copy;
  } cases[] = {{"a.jpg", "a copy.jpg"}, {"a copy.jpg", "a copy.jpg"}, {"noext", "noext copy"},
               {"a.b.c", "a.b copy.c"}, {"a Copy.jpg", "a Copy copy.jpg"}};
  for (const Case& c : cases) {
    CString name = C(c.name);
    BrowserWindow::MakeCopyName(name);
    EXPECT_EQ(S(name), c.copy) << c.name;
  }
}

// Fixture for pasting files into folders and collections. The clipboard belongs to the process,
// not to a window, so it is filled there directly.
class PasteTest : public UpkeepTest {
protected:
  void SetUp() override {
    UpkeepTest::SetUp();
    KelvraCore::InstallFileOperators(); // as core start-up does
  }
  // Mode 1 puts the files there as a copy and mode 0 as a cut. The paste tests rest on that
  // difference: a copy stays on the clipboard, a cut is emptied from it.
  void SetClipboard(const std::vector<std::string>& paths, uint8_t mode) {
    NodeList nodes;
    for (const std::string& path : paths)
      nodes.push_back(Node(path));
    process->SetClipboard(nodes, mode);
  }
  /// Runs the events until the file is there, at most a few seconds of
  /// the program's own work.
  bool AppearsSoon(const std::string& path) {
    // PasteInto may return before the files are written, since the work goes on in the event loop.
    // The loop gives up after 200 rounds, and the last look at the disk decides the result.
    for (int i = 0; i < 200 && !fs::exists(path); ++i)
      RunLeftEvents();
    return fs::exists(path);
  }
};

TEST_F(PasteTest, ACopyIntoItsOwnFolderGetsTheSuffixOnce) {
  BrowserWindow* window = OpenWindow();
  const std::string file = File("Shown/a.jpg", 10);
  SetClipboard({file}, 1);
  EXPECT_TRUE(window->PasteInto(Node(Folder("Shown"))));
  EXPECT_TRUE(AppearsSoon(root + "/Shown/a copy.jpg"));
  EXPECT_FALSE(process->IsClipboardEmpty()) << "a copy keeps the clipboard";
}

TEST_F(PasteTest, ACopyBetweenFoldersNamedAlikeButForCaseNeedsNoSuffixOnACaseSensitiveVolume) {
  BrowserWindow* window = OpenWindow();
  Folder("Photos");
  const std::string file = File("Photos/x.jpg", 10);
  Folder("photos");
  // "Photos" and its file exist before "photos" is made. If the file can be seen through the
  // second name, the two names are one folder, and the case can't be tested here.
  if (fs::exists(root + "/photos/x.jpg"))
    GTEST_SKIP() << "the test folder's volume ignores letter case";
  SetClipboard({file}, 1);
  window->PasteInto(Node(root + "/photos"));
  EXPECT_TRUE(AppearsSoon(root + "/photos/x.jpg"));
  // This check has to follow the wait for "x.jpg". Asked earlier, it would hold simply because
  // nothing had been pasted yet.
  EXPECT_FALSE(fs::exists(root + "/photos/x copy.jpg"));
}

TEST_F(PasteTest, ACutPastedWhereItIsMovesNothingAndEmptiesTheClipboard) {
  BrowserWindow* window = OpenWindow();
  const std::string file = File("Shown/b.jpg", 10);
  SetClipboard({file}, 0);
  EXPECT_TRUE(window->PasteInto(Node(Folder("Shown"))));
  // The cut counts as done although no file moved, so the clipboard is emptied. This differs from
  // the copy into its own folder, which makes a second file and keeps the clipboard.
  EXPECT_TRUE(process->IsClipboardEmpty());
  EXPECT_TRUE(fs::exists(file));
}

TEST_F(PasteTest, APasteOntoAHandMadeCollectionAddsItsFilesUndoablyAndRedrawsTheLists) {
  BrowserWindow* window = OpenWindow();
  KelvraCore::RegisterCollectionHandler();
  const std::string collections = S(KelvraCore::GetCollectionsFolder());
  // The stream is a temporary and closes at the end of the statement, so the whole file is on disk
  // before the node is made from it.
  std::ofstream(collections + "/Paste.filelist") << "<arbitrary_collection version='7'></arbitrary_collection>";
  const KelvraNodeRef target =
      KelvraNode::GetNode(KelvraCore::CollectionUriForPath(C(collections + "/Paste.filelist")));
  ASSERT_TRUE(target);
  // The collection's content has to be loaded before its members can be counted, so the test waits
  // for it here.
  target->WaitForInfoset(KelvraCore::kImmediateInfoset);
  auto members = [&] {
    const auto model = boost::dynamic_pointer_cast<KelvraCore::ArbitraryCollectionModel>(target->GetModel());
    // The 99 stands for "no model". An empty collection counts 0, so the two can't be confused.
    return model ? model->GetMembers().size() : size_t{99};
  };
  windowCommands.Take();
  // The copy goes first and adds p1.jpg and q.jpg, two members. The cut then brings p0.jpg and
  // q.jpg again, but q.jpg is a member by now, so the count grows by one, from 2 to 3.
  for (const uint8_t mode : {uint8_t{1}, uint8_t{0}}) {
    SetClipboard({File("Shown/p" + std::to_string(mode) + ".jpg", 10), File("Shown/q.jpg", 10)}, mode);
    const size_t before = members();
    EXPECT_TRUE(window->PasteInto(target));
    EXPECT_EQ(members(), before + (mode == 1 ? 2 : 1)) << "q.jpg is a member already after the first";
    EXPECT_EQ(windowCommands.Take(), std::vector<std::string>{"redraw collection lists"});
    auto* task = dynamic_cast<CollectionAddTask*>(process->GetTaskStack()->LastUndo());
    ASSERT_NE(task, nullptr) << "the add is the application's to undo";
    CString name;
    ASSERT_TRUE(task->TaskString(name));
    // The task hands out its name in the form used for translation, so it is converted before it
    // is compared with the plain text.
    name.ConvertZString();
    EXPECT_EQ(S(name), "Add To Collection");
    EXPECT_EQ(process->IsClipboardEmpty(), mode == 0) << "a cut is emptied, a copy kept";
    process->GetTaskStack()->Undo();
    EXPECT_EQ(members(), before);
    // The redo isn't just a check: it leaves the added files in the collection, and the second
    // round counts on q.jpg being there.
    process->GetTaskStack()->Redo();
    EXPECT_EQ(members(), before + (mode == 1 ? 2 : 1));
  }
  EXPECT_TRUE(fs::exists(root + "/Shown/p0.jpg")) << "a collection only links its members";
  fs::remove_all(collections);
  KelvraCore::UnregisterCollectionHandler();
}

TEST_F(PasteTest, CopyToAFolderGoneAlertsAndLeavesTheRecentFoldersAndReadOnlyRefuses) {
  BrowserWindow* window = OpenWindow();
  const std::string gone = Folder("Gone");
  RecentFolderEntry entry;
  // The URI has to be read while the folder still exists. The folder is deleted afterwards, which
  // leaves a recent entry whose target is gone.
  entry.uri = Node(gone)->GetURI();
  entry.name = C("Gone");
  entry.path = C(gone);
  process->SetRecentFolders({entry});
  fs::remove_all(gone);
  // The node made above would still be in the cache and could answer for the deleted folder.
  // Removing it makes the next lookup go to the disk.
  KelvraNode::RemoveFromNodeCache(entry.uri);
  SetClipboard({File("Shown/c.jpg", 10)}, 1);
  // True means that the request was dealt with, not that something was copied: the failure is told
  // by the alert. The refused paste into the locked folder further down answers true in the same
  // way.
  EXPECT_TRUE(window->CopyOrMoveToPath(entry.uri));
  EXPECT_EQ(Alerts(), std::vector<std::string>{"The items could not be copied because the "
                                               "destination could not be found."});
  EXPECT_TRUE(process->GetRecentFolders().empty());

  KelvraNodeRef locked = Node(Folder("Locked"));
  Grant(locked, "isNeverWritable", true, KelvraCore::kItemInfoset);
  EXPECT_TRUE(window->PasteInto(locked));
  // The first alert is still in the list, so there are two by now and the last one belongs to the
  // locked folder.
  ASSERT_EQ(AlertCount(), 2u);
  EXPECT_EQ(Alerts().back(),
            "The operation cannot be completed because you do not have sufficient permissions.");
}


// The capability walk's nodes: each costs a millisecond of the manual
// clock the first time it is asked, and grants what its entry says.
struct CapabilityWalk {
  Tarvo::CManualClock* clock = nullptr;
  std::vector<std::pair<const KelvraNode*, std::vector<int32_t>>> grants;
  std::vector<const KelvraNode*> asked;
};
CapabilityWalk* gCapabilityWalk = nullptr;

uint8_t WalkTest(const KelvraNodeRef& node, int32_t capability) {
  CapabilityWalk& walk = *gCapabilityWalk;
  // The charge is made once per node, however many capabilities are asked of it. The clock
  // therefore moves with the number of nodes reached and not with the number of questions.
  if (std::find(walk.asked.begin(), walk.asked.end(), node.get()) == walk.asked.end()) {
    walk.asked.push_back(node.get());
    walk.clock->Advance(Tarvo::CSystemTime(0.001));
  }
  for (const auto& [each, capabilities] : walk.grants)
    if (each == node.get())
      return std::find(capabilities.begin(), capabilities.end(), capability) != capabilities.end()
                 ? 1
                 : 0;
  // A node without an entry grants nothing, but it has been recorded and charged by then, so it
  // still uses up the walk's time.
  return 0;
}

TEST_F(UpkeepTest, SelectionCapabilitiesComeFromTheNodesReachedWithinFiveMilliseconds) {
  Tarvo::CManualClock clock;
  CapabilityWalk walk;
  walk.clock = &clock;
  gCapabilityWalk = &walk;
  std::vector<KelvraNodeRef> files;
  for (int i = 0; i < 10; ++i)
    files.push_back(Node(File("n" + std::to_string(i) + ".jpg")));
  NodeList nodes(files.begin(), files.end());
  nodes.insert(std::next(nodes.begin()), KelvraNodeRef()); // skipped, costs nothing
  // Node 5 is asked at 5 ms, the deadline itself; node 6 would be asked
  // after it.
  walk.grants = {{files[5].get(), {0x1000}}, {files[6].get(), {0x4}}};
  EXPECT_EQ(BrowserWindow::GetSelectionCapabilities(nodes, &WalkTest),
            uint32_t(BrowserWindow::kCapCanGetXmp));
  // The first file is asked at 0 ms and costs 1 ms, the next is asked at 1 ms, and so on to
  // files[5] at 5 ms. That makes six, the null node not counted. At 6 ms the walk is over, so what
  // files[6] grants is missing from the result.
  EXPECT_EQ(walk.asked.size(), 6u);

  // All five found stops the walk at once; a 0 from the descriptor test
  // is "not write-protected".
  walk.asked.clear();
  // The clock isn't set back and stands at 6 ms from the first walk. That files[0] is still asked
  // shows that the five milliseconds count from the start of a walk.
  walk.grants = {{files[0].get(), {0x8, 0x4, 0, 0x1000, 0x200000}}};
  // 0x3E is binary 111110, five bits for the five things looked for. With all of them found on the
  // first file there is nothing left to ask, so one node is recorded although the time would allow
  // more.
  EXPECT_EQ(BrowserWindow::GetSelectionCapabilities(nodes, &WalkTest), 0x3Eu);
  EXPECT_EQ(walk.asked.size(), 1u);
  gCapabilityWalk = nullptr;
}

// The script UI's window maker: none the first time, then one element per
// call.
int gPeerRequests = 0;
NbCore::LiveObject* MakePeer(Tarvo::CWindow&) {
  return ++gPeerRequests == 1 ? nullptr : new NbCore::LiveObject(NbCore::String("window"), false);
}

TEST_F(UpkeepTest, TheScriptPeerIsAskedForAtOpeningAndMadeOnceWhenTheScriptUIAnswers) {
  gPeerRequests = 0;
  // The maker has to be in place before the window opens, because the opening makes the first
  // request.
  SetWendlinWindowMaker(&MakePeer);
  BrowserWindow* window = Open(root)->GetWindow();
  EXPECT_EQ(gPeerRequests, 1) << "the window's opening asks once";
  // The first request was answered with null, and null isn't kept, so this call makes the second
  // request and gets an element. That one is kept: the call after it returns the same pointer, and
  // the count stays at 2.
  NbCore::LiveObject* peer = window->GetScriptPeer();
  EXPECT_NE(peer, nullptr) << "a null answer is asked again";
  EXPECT_EQ(window->GetScriptPeer(), peer);
  EXPECT_EQ(gPeerRequests, 2);
  SetWendlinWindowMaker(nullptr);
}

} // namespace
} // namespace KelvraUI::testing
