//===- application/browser/tests/WindowDisplayTests.cpp -------------------===//
//
// The hangers over and under the thumbnails, the window's activation, the
// switch between the full and the compact display mode, and the compact
// window: floating, fading, its stored frame and the ultra-compact state.
//
//===----------------------------------------------------------------------===//
#include "application/browser/tests/BrowserTestSupport.h"

#include "application/shell/DocumentHost.h"

#include "application/browser/XmlWorkspace.h"
#include "application/shell/PPreferences.h"
#include "application/shell/tests/DocumentHostFakes.h"
#include "framework/docking/CSizeBar.h"
#include "framework/views/CFramePane.h"
#include "platform/win/PlatWinLayer.h"
#include "core/services/CoreSettings.h"
#include "core/services/FormatLibraryCalls.h"
#include "application/browser/WindowHangers.h"
#include "application/browser/WindowCompactMode.h"

namespace KelvraUI::testing {
namespace {

using Tarvo::CObjID;
using Tarvo::CRectL;

// Fixture for tests that run a real browser window and read the result back from its panes, its
// global frame and the platform window. The helpers take the last part of a pane's ID and put
// "Kelvra/BrowserWindow/" before it.
class WindowDisplay : public BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // A skip in the base SetUp returns from that function alone, so without this check the rest of
    // this one would still run.
    if (IsSkipped())
      return;
    // What an earlier run stored there would change the starting state, so it goes first.
    // XDG_DATA_HOME has to be set and has to point at a folder that tests may empty, because the
    // removal is recursive and a path can't be built from null.
    std::filesystem::remove_all(std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Tovik");
  }
  /// A thumbnails group 600 pixels high with the six hangers in it, as the
  /// content panel's layout has them.
  Tarvo::CFramePane* AddThumbnailsGroup(BrowserWindow* window) {
    auto* main = dynamic_cast<Tarvo::CView*>(
        window->FindChildPane(CObjID("Kelvra/BrowserWindow/MainFrame"), true));
    auto* group = new Tarvo::CFramePane(*main, CRectL(0, 0, 500, 600), CRectL(), 0, 0,
                                        CObjID("Kelvra/BrowserWindow/ThumbnailsGroup"),
                                        Tarvo::kFrameEmpty);
    // The six frames start with the same rectangle, 10 high and on top of one another. The places
    // and heights the tests expect, such as 36 for the search bar, therefore have to come from
    // WindowHangers.
    for (const char* id :
         {"TopThumbFrame", "SearchHanger", "CollectionHanger", "LinkedFilesHanger",
          "ListViewHanger", "BotThumbFrame"})
      new Tarvo::CFramePane(*group, CRectL(0, 0, 500, 10), CRectL(), 0, 0,
                            CObjID((std::string("Kelvra/BrowserWindow/") + id).c_str()),
                            Tarvo::kFrameEmpty);
    return group;
  }
  // A pane that isn't found gives an empty rectangle, so a wrong ID shows up as a failed
  // comparison and not as a crash.
  static CRectL Place(BrowserWindow* window, const char* id) {
    Tarvo::CPane* pane =
        window->FindChildPane(CObjID((std::string("Kelvra/BrowserWindow/") + id).c_str()), true);
    return pane != nullptr ? pane->EnclosureView() : CRectL();
  }
  // False stands for a hidden pane as well as for a missing one, so an expected false doesn't
  // prove that the pane exists.
  static bool Shown(BrowserWindow* window, const char* id) {
    Tarvo::CPane* pane =
        window->FindChildPane(CObjID((std::string("Kelvra/BrowserWindow/") + id).c_str()), true);
    return pane != nullptr && pane->IsVisible();
  }
  static CRectL Frame(BrowserWindow* window) {
    CRectL frame;
    window->GetGlobalFrame(frame);
    return frame;
  }
  PPreferences& Prefs() { return *GetPreferences(); }
};

TEST_F(WindowDisplay, HangersStackInTableOrderAndInsetTheContent) {
  BrowserWindow* window = Open(Folder("hangers"))->GetWindow();
  AddThumbnailsGroup(window);
  window->Hangers().InitHangers();
  // The header goes below the search bar whatever the order of the calls.
  window->Hangers().ShowListViewHanger();
  window->Hangers().ShowSearchHanger();
  // The search bar takes 0 to 36 and the 18-pixel list header follows from 36 to 54. The top inset
  // is the bottom edge of that stack, 54, although the header was shown first.
  EXPECT_EQ(Place(window, "SearchHanger"), CRectL(0, 0, 500, 36));
  EXPECT_EQ(Place(window, "ListViewHanger"), CRectL(0, 36, 500, 54));
  EXPECT_TRUE(Shown(window, "ListViewHanger"));
  EXPECT_FALSE(Shown(window, "CollectionHanger"));
  EXPECT_EQ(window->Hangers().GetTopHangerInset(), 54);
  EXPECT_EQ(window->Hangers().GetBottomHangerInset(), 0);

  // A bottom navbar of 40 raises the content's bottom by 40, and hiding
  // it gives it back.
  window->Hangers().ShowBottomNavbarFrame(40);
  // The bar hangs from the group's bottom edge: 600 - 40 = 560. Flag 1 goes up and down with this
  // bar, as the checks after showing and hiding it say.
  EXPECT_EQ(Place(window, "BotThumbFrame"), CRectL(0, 560, 500, 600));
  EXPECT_EQ(window->Hangers().GetBottomHangerInset(), 40);
  EXPECT_TRUE(window->Hangers().GetHangerFlag(1));
  window->Hangers().ShowBottomNavbarFrame(25); // a new height applies
  EXPECT_EQ(window->Hangers().GetBottomHangerInset(), 25);
  window->Hangers().HideBottomNavbarFrame();
  EXPECT_EQ(window->Hangers().GetBottomHangerInset(), 0);
  EXPECT_FALSE(Shown(window, "BotThumbFrame"));
  EXPECT_FALSE(window->Hangers().GetHangerFlag(1));

  // Taking the search bar out closes the gap: the header moves up by 36, from 36..54 to 0..18, and
  // the inset falls with it from 54 to 18.
  window->Hangers().HideSearchHanger();
  EXPECT_EQ(Place(window, "ListViewHanger"), CRectL(0, 0, 500, 18));
  EXPECT_EQ(window->Hangers().GetTopHangerInset(), 18);
}

TEST_F(WindowDisplay, ThePlainFolderShowsNoContainerBars) {
  BrowserDocument* document = Open(Folder("plain"));
  BrowserWindow* window = document->GetWindow();
  AddThumbnailsGroup(window);
  window->Hangers().InitHangers();
  window->Hangers().ShowSearchHanger();
  window->Hangers().ShowCollectionHanger();
  // Both bars are asked for first, so that the update has something to take away. The folder shown
  // is neither a search nor a collection, so neither bar survives it and the inset returns to 0.
  window->Hangers().UpdateHangers();
  EXPECT_FALSE(window->Hangers().IsHangerShown(CObjID("Kelvra/BrowserWindow/SearchHanger")));
  EXPECT_FALSE(window->Hangers().IsHangerShown(CObjID("Kelvra/BrowserWindow/CollectionHanger")));
  EXPECT_FALSE(AdapterOf(document).IsFlatView());
  EXPECT_EQ(window->Hangers().GetTopHangerInset(), 0);
}

// The scan comes before the count: 3 missing files read as "Calculating..." while it runs. Without
// a scan, a count of 1 has its own wording with no number in it.
TEST_F(WindowDisplay, TheMissingFilesTextCountsTheMissingMembers) {
  struct Case {
    size_t count;
    bool scanning;
    const char* text;
  } cases[] = {{3, false, "3 Missing Files Detected"},
               {1, false, "Missing File Detected"},
               {3, true, "Calculating Missing Files..."}};
  for (const Case& c : cases)
    EXPECT_EQ(S(WindowHangers::MissingFilesText(c.count, c.scanning)), c.text) << c.count;
}

TEST_F(WindowDisplay, ActivatingAnotherWindowRefreshesIt) {
  BrowserWindow* first = Open(Folder("one"))->GetWindow();
  BrowserWindow* second = Open(Folder("two"))->GetWindow();
  first->DoActivate();
  // The count is taken after the first window has become the active one, so the next activation is
  // a real change of window and adds exactly one refresh. Activating the same window again adds
  // none.
  const uint32_t before = BrowserWindow::CountRefreshes();
  second->DoActivate();
  EXPECT_EQ(BrowserWindow::CountRefreshes(), before + 1);
  second->DoActivate();
  EXPECT_EQ(BrowserWindow::CountRefreshes(), before + 1);
}

TEST_F(WindowDisplay, AClosedWindowIsNeverTheLastActive) {
  BrowserDocument* document = Open(Folder("gone"));
  document->GetWindow()->Show();
  document->GetWindow()->DoActivate();
  ASSERT_EQ(BrowserWindow::GetLastActive(), document->GetWindow());
  // Closing deactivates the window on its way out.
  documents.erase(std::find(documents.begin(), documents.end(), document));
  // The pointer has left the fixture's list by now, so that list never holds a deleted document.
  // GetLastActive must be null afterwards, or it would point to a destroyed window.
  delete document;
  EXPECT_EQ(BrowserWindow::GetLastActive(), nullptr);
  // So the next window's first activation is no change of window.
  BrowserWindow* next = Open(Folder("next"))->GetWindow();
  const uint32_t before = BrowserWindow::CountRefreshes();
  next->DoActivate();
  EXPECT_EQ(BrowserWindow::CountRefreshes(), before);
}

TEST_F(WindowDisplay, ActivationRecomputesTheRawFlagsOfSelectionsWhenTheConvertersNonRawHandlingChanged) {
  class RawFlagsAdapter : public FakeAdapter {
  public:
    void UpdateDevelopSettingsState(bool) override { ++updates; }
    int updates = 0;
  };
  BrowserDocument* one = Open(Folder("one"));
  BrowserDocument* two = Open(Folder("two"));
  RawFlagsAdapter selected, empty;
  selected.selection = {Node(File("one/a.jpg"))};
  // ID 1 is freed before the test's own adapter registers under it. Both adapters are locals of
  // this test, so they are unregistered again at its end, before they are destroyed while the
  // windows live on.
  one->GetWindow()->UnregisterNodeAdapter(1);
  ASSERT_TRUE(one->GetWindow()->RegisterNodeAdapter(1, &selected));
  two->GetWindow()->UnregisterNodeAdapter(1);
  ASSERT_TRUE(two->GetWindow()->RegisterNodeAdapter(1, &empty));

  // The lambda below captures nothing and reads this variable, which has to be static for that.
  // Changing it later changes what the converter reports without installing new calls.
  static int32_t jpegHandling = 0;
  const KelvraCore::FormatLibraryCalls before = KelvraCore::GetFormatLibraryCalls();
  KelvraCore::FormatLibraryCalls calls = before;
  calls.getNonRawHandling = [](int32_t& first, int32_t& second) {
    first = jpegHandling;
    second = 0;
  };
  KelvraCore::SetFormatLibraryCalls(calls);
  one->GetWindow()->DoActivate(); // reads the converter's handling as it stands
  // The first activation may itself recompute flags, because it reads the handling for the first
  // time here. The counters are cleared after it, so they count from a known reading.
  selected.updates = empty.updates = 0;

  two->GetWindow()->DoActivate();
  EXPECT_EQ(selected.updates, 0) << "nothing changed";
  jpegHandling = 2; // the converter now opens JPEG files
  one->GetWindow()->DoActivate();
  EXPECT_EQ(selected.updates, 1);
  EXPECT_EQ(empty.updates, 0) << "a window without a selection has no flags to recompute";
  // The original calls go back before the refresh, so that the refresh reads through them and the
  // value 2 doesn't stay behind as the last known handling.
  KelvraCore::SetFormatLibraryCalls(before);
  jpegHandling = 0;
  KelvraCore::RefreshNonRawHandling();
  one->GetWindow()->UnregisterNodeAdapter(1);
  two->GetWindow()->UnregisterNodeAdapter(1);
}

TEST_F(WindowDisplay, TheCompactWindowFloatsAndFadesWhenInactive) {
  BrowserWindow* window = Open(Folder("fade"))->GetWindow();
  Tarvo::WindowRef os = window->GetOSWindow();
  ASSERT_NE(os, nullptr);
  window->ToggleDisplayMode();
  ASSERT_EQ(window->GetDisplayMode(), 1);
  EXPECT_TRUE(window->CompactMode().IsFloating());
  EXPECT_EQ(plat::GetWindowLayer(os), plat::kUtilityWindowClass);
  EXPECT_EQ(plat::GetWindowActivationScope(os), 1u);
  EXPECT_FALSE(window->GetLeftSizer()->IsVisible());

  // An inactive compact window gets its alpha held between 125 and 250: 40 becomes 125, 255
  // becomes 250, and 200 stays as it is, each over 255. An alpha of 0 means no fading at all, and
  // an ultra-compact window doesn't fade whatever the setting, so both give 1.0.
  struct Case {
    int32_t alpha;
    bool ultra;
    float faded;
  } cases[] = {{40, false, 125.0f / 255}, {0, false, 1.0f}, {255, false, 250.0f / 255},
               {200, false, 200.0f / 255}, {200, true, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    window->CompactMode().SetInactiveAlpha(c.alpha);
    window->CompactMode().SetUltraCompact(c.ultra);
    // The setting takes effect on deactivation, so the window has to be active when the values
    // change. Activating it restores full opacity and readies it for the next case.
    window->DoDeactivate();
    EXPECT_FLOAT_EQ(plat::GetWindowAlpha(os), c.faded);
    window->DoActivate();
    EXPECT_FLOAT_EQ(plat::GetWindowAlpha(os), 1.0f);
  }
  window->CompactMode().SetUltraCompact(false);

  // Every deactivation and activation tells the scripts, at location
  // "document".
  static std::vector<std::pair<ShellDocument*, std::string>> events;
  // The list is static because a local class can't use the automatic variables of its function. It
  // keeps its contents if the test is repeated in one process, hence the clearing.
  events.clear();
  struct Events : FakeScriptEventHost {
    bool DocumentEvent(ShellDocument* document, const char* event) override {
      events.emplace_back(document, event);
      return false;
    }
  } scripts;
  process->Documents().SetScripts(&scripts);
  window->DoDeactivate();
  window->DoActivate();
  // The host is a local object, so the documents let go of it before it goes out of scope.
  process->Documents().SetScripts(nullptr);
  EXPECT_EQ(events, (std::vector<std::pair<ShellDocument*, std::string>>{{window->GetDocument(), "deselect"},
                                                                {window->GetDocument(), "select"}}));

  // Floating changes the layer only when it changes.
  window->CompactMode().SetFloating(false);
  EXPECT_EQ(plat::GetWindowLayer(os), plat::kDocumentWindowClass);
  window->CompactMode().SetFloating(true);
  EXPECT_EQ(plat::GetWindowLayer(os), plat::kUtilityWindowClass);

  // Back to full: a document window again, its side bars back.
  window->ToggleDisplayMode();
  EXPECT_EQ(window->GetDisplayMode(), 0);
  EXPECT_FALSE(window->CompactMode().IsFloating());
  EXPECT_EQ(plat::GetWindowLayer(os), plat::kDocumentWindowClass);
  EXPECT_EQ(plat::GetWindowActivationScope(os), 2u);
  EXPECT_TRUE(window->GetLeftSizer()->IsVisible());
}

TEST_F(WindowDisplay, ANewCompactWindowGoesToTheMonitorsBottomLeft) {
  BrowserWindow* window = Open(Folder("corner"))->GetWindow();
  Prefs().SetString(C("compactBounds"), C(""));
  window->ToggleDisplayMode();
  // The monitor is 800 high and the new window 410 by 410, kept 2 pixels off the left and bottom
  // edges: bottom 800 - 2 = 798, top 798 - 410 = 388.
  EXPECT_EQ(Frame(window), CRectL(2, 800 - 412, 412, 798));
  // Its frame is kept for the next time.
  CRectL stored;
  window->CompactMode().SaveCompactState();
  ASSERT_TRUE(Prefs().GetRect(C("compactBounds"), stored));
  EXPECT_EQ(stored, CRectL(2, 388, 412, 798));

  // A stored frame is used when it is a proper rectangle.
  window->ToggleDisplayMode();
  // The frame is written while the window is in full mode, because it is read on the switch to
  // compact. Writing it to the preferences of a window that is already compact would not move that
  // window.
  Prefs().SetRect(C("compactBounds"), CRectL(300, 200, 700, 600));
  window->ToggleDisplayMode();
  EXPECT_EQ(Frame(window), CRectL(300, 200, 700, 600));
}

TEST_F(WindowDisplay, LeavingUltraCompactAtTheBottomPushesTheWindowUpAndBack) {
  BrowserWindow* window = Open(Folder("ultra"))->GetWindow();
  Prefs().SetRect(C("compactBounds"), CRectL(100, 300, 500, 700));
  window->ToggleDisplayMode();
  ASSERT_EQ(Frame(window), CRectL(100, 300, 500, 700));
  CRectL content;
  window->GetDesktopBounds(content);
  // The frame is 400 high, so 400 - contentHeight is what the window's borders and title take.
  // That part stays the same when the content shrinks to the bar.
  const int32_t contentHeight = content.Height();

  window->CompactMode().SetUltraCompact(true);
  // Equal minimum and maximum heights lock the window to its bar. The content height it had is
  // kept as the latent height, for the way back.
  const int32_t bar = window->GetMinSize().y;
  EXPECT_EQ(window->GetMaxSize().y, bar);
  EXPECT_EQ(Frame(window).Height(), bar + (400 - contentHeight));
  EXPECT_EQ(window->CompactMode().GetLatentHeight(), contentHeight);
  EXPECT_FALSE(window->Features().Has(Tarvo::kWin_CanZoom));

  // Moved to the bottom of the screen, leaving pushes it up into the
  // monitor ...
  const int32_t small = Frame(window).Height();
  // The small window ends 10 pixels above the monitor's bottom. Grown to 400 from the top it has
  // here, it would reach past 800, so it is shifted up to 400..800.
  window->PositionFrame(CRectL(100, 790 - small, 500, 790));
  window->CompactMode().SetUltraCompact(false);
  EXPECT_EQ(Frame(window), CRectL(100, 400, 500, 800));
  EXPECT_TRUE(window->Features().Has(Tarvo::kWin_CanZoom));
  // ... and entering again returns it to where it was.
  window->CompactMode().SetUltraCompact(true);
  // The push is undone on entering again: the top returns to 790 - small, not to where the bottom
  // edge at 800 would put it.
  EXPECT_EQ(Frame(window).top, 790 - small);
  EXPECT_EQ(Frame(window).Height(), small);
  bool ultra = false;
  ASSERT_TRUE(Prefs().GetBool(C("UltraCompact"), ultra));
  EXPECT_TRUE(ultra);
}

TEST_F(WindowDisplay, TheZoomButtonGivesTheFullWindowBackWithItsFilters) {
  BrowserDocument* document = Open(Folder("zoom"));
  BrowserWindow* window = document->GetWindow();
  window->PositionFrame(CRectL(40, 60, 1040, 760));
  ASSERT_TRUE(BrowserWorkspace(BrowserWorkspace::kPreview).Apply(document, true, false));
  GetPreferences()->SetWorkspaceLastName(C("!!-$$$Preview"), true);
  window->SetShowHiddenFiles(true);
  // The size is set after the workspace was applied, so 210 is the window's own value. It has to
  // survive the compact layout, along with the frame and the right sizer's place.
  AdapterOf(document).size = 210;

  window->ToggleDisplayMode();
  ASSERT_EQ(window->GetDisplayMode(), 1);
  EXPECT_TRUE(window->GetShowHiddenFiles()); // the compact layout says no
  EXPECT_EQ(AdapterOf(document).viewMode, 3);

  // In compact mode the zoom command switches back to the full window and restores its frame. It
  // doesn't enlarge the compact one.
  window->DoMaximize();
  EXPECT_EQ(window->GetDisplayMode(), 0);
  EXPECT_EQ(Frame(window), CRectL(40, 60, 1040, 760));
  EXPECT_EQ(window->GetRightSizer()->GetLocation(), 300);
  EXPECT_EQ(AdapterOf(document).size, 210);
}

} // namespace
} // namespace KelvraUI::testing
