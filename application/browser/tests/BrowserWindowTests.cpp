//===- application/browser/tests/BrowserWindowTests.cpp -------------------===//
//
// The browser window: its default placement, node adapter set, operation
// state (also from other threads), the status text at its foot and the
// one-shot timer that brings it up to date after the selection settles.
//
//===----------------------------------------------------------------------===//
#include "application/browser/tests/BrowserTestSupport.h"

#include <thread>

#include "application/content/BrowserPaneHost.h"
#include "application/shell/FavoritesServices.h"
#include "application/shell/tests/FavoritesServicesFake.h"
#include "core/metadata/NumberFormatters.h"
#include "framework/controls/CCustomSlider.h"
#include "framework/controls/CStaticText.h"
#include "framework/runtime/CManualClock.h"
#include "framework/runtime/CTimer.h"
#include "application/browser/WindowSelectionRelay.h"

namespace KelvraUI::testing {
namespace {

// Adds nothing to the shared fixture. It gives these tests a suite name apart from StatusTest,
// which prepares a window for each of its tests.
class WindowTest : public BrowserTest {};

// Needs no fixture, since the default state is worked out without a window. Mode 1 gives 500 by
// 500 at both widths tried. In mode 0 the size changes just above 1024: 1024 gives -100 and 1025
// gives -80.
TEST(BrowserWindowStateTest, ANewWindowsDefaultSizeFollowsItsModeAndTheMonitor) {
  struct Case {
    int32_t mode;
    long width;
    Tarvo::CPointL size;
  } cases[] = {{1, 1280, {500, 500}}, {1, 800, {500, 500}}, {0, 1025, {-80, -80}},
               {0, 1024, {-100, -100}}};
  for (const Case& c : cases) {
    const Tarvo::CWindowState state = BrowserWindow::DefaultWindowState(c.mode, c.width);
    EXPECT_EQ(state.Size(), c.size) << c.mode << " " << c.width;
    EXPECT_EQ(state.Position(), Tarvo::CPointL(-50, -33));
  }
}

TEST_F(WindowTest, TheWindowIsADocumentWindowBuiltFromItsLayout) {
  BrowserDocument* document = Open(root);
  BrowserWindow* window = document->GetWindow();
  EXPECT_EQ(window->Kind(), Tarvo::kWin_DocumentSeamless);
  EXPECT_EQ(static_cast<unsigned long>(window->Features()), 1519u);
  EXPECT_EQ(window->ID(), BrowserWindow::WindowID());
  EXPECT_NE(window->GetStatusTextView(), nullptr);
  EXPECT_NE(window->GetStatusBar(), nullptr);
  EXPECT_NE(window->GetThumbnailSlider(), nullptr);
  EXPECT_NE(window->GetLeftSizer(), nullptr);
  EXPECT_TRUE(window->IsLeftSideOpen());
  // The size slider follows the view mode's bounds (list view: 16 to 166).
  BrowserPaneHost* host = window->GetPaneHost();
  ASSERT_NE(host, nullptr);
  // The values are set through the pane host and read from the window's own slider, which shows
  // that the two are connected.
  host->SetSizeSlider(16, 166, 40);
  Tarvo::CTovikSlider* slider = window->GetThumbnailSlider();
  EXPECT_EQ(slider->GetMinimum().Value(), 16);
  EXPECT_EQ(slider->GetMaximum().Value(), 166);
  EXPECT_EQ(slider->GetValue().Value(), 40);
}

// The window must leave the same favourites it joined. The services are switched to null while it
// is open, so asking them again on closing would not find the object that still lists the window.
TEST_F(WindowTest, AWindowLeavesTheFavouritesItJoinedThoughTheApplicationsChangedSince) {
  using Calls = std::vector<std::pair<char, Tarvo::CMessenger*>>;
  struct Favorites final : FakeFavoritesServices {
    void AddListener(Tarvo::CMessenger* listener) override { calls.push_back({'+', listener}); }
    void RemoveListener(Tarvo::CMessenger* listener) override { calls.push_back({'-', listener}); }
    Calls calls;
  } favorites;
  process->Services().SetFavorites(&favorites);
  BrowserDocument* document = Open(root);
  // Kept for its address alone: the last check compares the pointer after the window is gone and
  // does not follow it.
  Tarvo::CMessenger* window = document->GetWindow();
  EXPECT_EQ(favorites.calls, (Calls{{'+', window}}));

  process->Services().SetFavorites(nullptr);
  // The fixture's list is emptied first, because the document is deleted by hand here.
  documents.clear();
  delete document;
  EXPECT_EQ(favorites.calls, (Calls{{'+', window}, {'-', window}}));
}

// Slots 1 and 2 take an adapter while they are empty; 0 and 4 are refused. Slot 0 stands for the
// set's own base adapter, which answers when the current slot has none.
TEST_F(WindowTest, OnlyTheFirstAdapterOfAnEmptySlotIsTakenAndSlotZeroAnswersWithoutOne) {
  NodeAdapterSet set;
  BrowserNodeAdapter* base = set.Get();
  ASSERT_NE(base, nullptr);
  FakeAdapter one, two, three;
  EXPECT_FALSE(set.Register(0, &one));
  EXPECT_FALSE(set.Register(4, &one));
  EXPECT_TRUE(set.Register(1, &one));
  EXPECT_FALSE(set.Register(1, &two));
  EXPECT_TRUE(set.Register(2, &three));
  // Filling slot 2 does not make it current; the adapter registered first stays in use.
  EXPECT_EQ(set.Get(), &one);
  // The adapter in slot 2 does not step in for the one removed, and the current index stays at 1.
  set.Unregister(1);
  EXPECT_EQ(set.Get(), base); // the current slot is empty: the base adapter answers
  EXPECT_EQ(set.CurrentIndex(), 1);
}

// Operation and rename exclude each other, while a second operation may begin during the first.
// BeginFolderRename reports its result through its argument, so the variable starts as the
// opposite of what is expected.
TEST_F(WindowTest, OperationsMayNestButNotRunDuringAFolderRename) {
  BrowserWindow* window = Open(root)->GetWindow();
  EXPECT_TRUE(window->BeginOperation());
  EXPECT_TRUE(window->BeginOperation());
  bool started = true;
  window->BeginFolderRename(started);
  EXPECT_FALSE(started);
  // One call ends both nested operations. Begins are not counted, so the rename can start right
  // after it.
  window->EndOperation();
  window->BeginFolderRename(started);
  EXPECT_TRUE(started);
  EXPECT_FALSE(window->BeginOperation());
  // The same call also ends a rename, which lets operations begin again.
  window->EndOperation();
  EXPECT_TRUE(window->BeginOperation());
  window->EndOperation();
}

TEST_F(WindowTest, TheOperationStateIsSharedSafelyWithCoreThreads) {
  BrowserWindow* window = Open(root)->GetWindow();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([window, t] {
      // The results of the begins are not checked, since they depend on how the threads
      // interleave.
      for (int i = 0; i < 2000; ++i) {
        bool started = false;
        // Threads 0 and 2 begin operations, threads 1 and 3 renames, so the two kinds compete for
        // the state.
        if (t % 2 == 0) {
          window->BeginOperation();
        } else {
          window->BeginFolderRename(started);
        }
        window->EndOperation();
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  // Every thread's last step is an EndOperation, so whichever finishes last leaves the state idle.
  EXPECT_EQ(window->GetOperationState(), BrowserWindow::kIdle);
}

// A close command sent during a rename must not start closing the document. Once the rename has
// ended, the same command does.
TEST_F(WindowTest, AClosingWindowWaitsWhileAFolderIsRenamed) {
  BrowserDocument* document = Open(root);
  bool started = false;
  document->GetWindow()->BeginFolderRename(started);
  ASSERT_TRUE(started);
  document->HandleCommand(Tarvo::CCommandMessage(Tarvo::kCmnd_Close.ID()));
  EXPECT_FALSE(document->IsClosing());
  document->GetWindow()->EndOperation();
  document->HandleCommand(Tarvo::CCommandMessage(Tarvo::kCmnd_Close.ID()));
  EXPECT_TRUE(document->IsClosing());
}

// Status text ----------------------------------------------------------------------------------

class StatusTest : public BrowserTest {
protected:
  // A skip in the base SetUp returns only from that method, so it has to be checked here before a
  // window is opened.
  void SetUp() override {
    BrowserTest::SetUp();
    if (IsSkipped())
      return;
    document = Open(root);
    window = document->GetWindow();
    adapter = &AdapterOf(document);
    // While a scan is running the status text has no counts, so the tests of the counts need it
    // finished.
    window->FinishContentScan(); // the folder counts as read
  }
  // Composes the text afresh from the adapter's present values, so a test can change a field and
  // check at once, without the status view or its timer.
  std::string Text() {
    bool busy = false;
    return S(window->ComposeStatusText(busy));
  }
  bool Busy() {
    bool busy = false;
    window->ComposeStatusText(busy);
    return busy;
  }
  BrowserDocument* document = nullptr;
  BrowserWindow* window = nullptr;
  FakeAdapter* adapter = nullptr;
};

TEST_F(StatusTest, CountsHiddenItemsAndTheSelectionWithItsSize) {
  // The files are made whole in a folder the window does not list (the
  // window's own folder would be read while the big one is written), and
  // their sizes come from each file's immediate infoset, which a cache
  // thread reads: the text counts only what has been read.
  Folder("picked");
  KelvraNodeRef a = Node(File("picked/a.jpg")), b = Node(File("picked/b.jpg"));
  KelvraNodeRef big = Node(File("picked/big.jpg", 3000000)), folder = Node(Folder("picked/f"));
  for (const KelvraNodeRef& node : {a, b, big})
    node->WaitForInfoset(KelvraCore::kImmediateInfoset);
  // Stops the test here if the size is missing, since the expected texts below depend on it.
  ASSERT_EQ(big->GetSize(KelvraCore::CallbackRef()), 3000000u) << "the big file's size was not read";
  // The expected size comes from the formatter itself, so the cases do not depend on how it writes
  // numbers and units.
  const std::string bigSize = S(KelvraCore::FormatFileSize(3000000));
  struct Case {
    int32_t items, hidden;
    NodeList selection;
    std::string text;
  } cases[] = {
      {0, 0, {}, "No items"},
      {0, 3, {a}, "No items, 3 hidden"}, // no selection part without items
      {1, 1, {}, "1 item, 1 hidden"},
      {5, 0, {a, b}, "5 items, 2 selected"}, // empty files add no size
      {5, 0, {a, folder}, "5 items, 2 selected"},
      {5, 0, {big}, "5 items, 1 selected - " + bigSize},
      {5, 2, {a, b, big}, "5 items, 2 hidden, 3 selected - " + bigSize},
      {5, 2, {a, b}, "5 items, 2 hidden, 2 selected"},
  };
  for (const Case& c : cases) {
    // The window asks the adapter anew each time, so setting these fields is enough and one window
    // serves all the cases.
    adapter->items = c.items;
    adapter->hidden = c.hidden;
    adapter->selection = c.selection;
    EXPECT_EQ(Text(), c.text);
  }
}

TEST_F(StatusTest, ActivityTypedTextAndTheLowDiskWarning) {
  adapter->items = 5;
  adapter->typed = C("ab");
  EXPECT_EQ(Text(), "5 items - Selecting item containing 'ab'");
  adapter->activity = C("Reading");
  EXPECT_EQ(Text(), "5 items (Reading) - Selecting item containing 'ab'");
  EXPECT_TRUE(Busy());
  // A quiet adapter keeps its activity out of the text, yet the window still counts as busy.
  adapter->quiet = true;
  EXPECT_EQ(Text(), "5 items - Selecting item containing 'ab'");
  EXPECT_TRUE(Busy());

  // While the folder is scanned there are no counts: the activity alone.
  adapter->quiet = false;
  adapter->typed = CString();
  window->SetScanning(true);
  EXPECT_EQ(Text(), "Reading");
  adapter->quiet = true;
  EXPECT_EQ(Text(), "");
  EXPECT_TRUE(Busy());
  window->SetScanning(false);

  // The warning replaces the whole text, typed part included, and clears the busy state although
  // the adapter still has an activity.
  KelvraCore::GetCacheRelay().SetCacheVolumeFull(true);
  adapter->typed = C("ab");
  EXPECT_EQ(Text(), "Disk space is low. Thumbnails and previews will not be generated or cached "
                    "to disk.");
  EXPECT_FALSE(Busy());
}

// A change of selection reaches the foot through a one-shot timer. A single change shows after
// about a hundredth of a second, a rapid one after half a second, and each rapid change starts the
// wait again.
TEST_F(StatusTest, TheFootFollowsTheSelectionOnceItSettles) {
  Tarvo::CManualClock clock;
  adapter->items = 5;
  window->UpdateStatusText(true);
  ASSERT_EQ(S(window->GetStatusTextView()->Text()), "5 items");

  adapter->selection = {Node(File("a.jpg")), Node(File("b.jpg"))};
  adapter->dirty = false;
  window->SelectionRelay().NotifySelectionChanged(false, false); // nothing pending: nothing happens
  clock.Advance(Tarvo::CSystemTime(0.02));
  EXPECT_EQ(S(window->GetStatusTextView()->Text()), "5 items");

  window->SelectionRelay().NotifySelectionChanged(true, false);
  clock.Advance(Tarvo::CSystemTime(0.005));
  EXPECT_EQ(S(window->GetStatusTextView()->Text()), "5 items");
  // Now 0.005 + 0.006 = 0.011 after the change, so the update falls between the two checks.
  clock.Advance(Tarvo::CSystemTime(0.006));
  EXPECT_EQ(S(window->GetStatusTextView()->Text()), "5 items, 2 selected");
  EXPECT_FALSE(window->SelectionRelay().GetWindowTimer().IsTicking());

  // Rapid changes wait half a second after the last one.
  adapter->selection.pop_back();
  window->SelectionRelay().NotifySelectionChanged(true, true);
  clock.Advance(Tarvo::CSystemTime(0.4));
  window->SelectionRelay().NotifySelectionChanged(true, true);
  // This is 0.8 after the first rapid change but only 0.4 after the second, so the old text must
  // still stand. Another 0.11 makes 0.51 and passes the half second.
  clock.Advance(Tarvo::CSystemTime(0.4));
  EXPECT_EQ(S(window->GetStatusTextView()->Text()), "5 items, 2 selected");
  clock.Advance(Tarvo::CSystemTime(0.11));
  EXPECT_EQ(S(window->GetStatusTextView()->Text()), "5 items, 1 selected");
}

} // namespace
} // namespace KelvraUI::testing

