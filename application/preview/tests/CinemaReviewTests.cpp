// The preview browser, review mode and the Preview panel's keys: which
// items are reviewed, removing and restoring in place, the selection left
// on exit, the keys' actions, rotate and magnify gestures, the carousel
// rules, and the panel's arrows and space bar.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <utility>
#include <vector>

#include "application/content/BrowserNodeAdapter.h"
#include "application/preview/CinemaBrowser.h"
#include "application/preview/CinemaCaption.h"
#include "application/preview/CinemaLoupe.h"
#include "application/preview/CinemaMovie.h"
#include "application/preview/CinemaPreviewTab.h"
#include "application/preview/CinemaReview.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/PreviewItemActions.h"
#include "application/shell/tests/PreviewItemActionsFake.h"
#include "core/cache/KelvraNode.h"
#include "core/cache/tests/NodeTestSupport.h"
#include "framework/drawing/CImagePort.h"
#include "framework/runtime/CGesture.h"
#include "framework/runtime/CManualClock.h"
#include "framework/runtime/CMouseState.h"
#include "framework/windows/CDesktop.h"
#include "platform/win/PlatWin.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CContext.h"
#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWinTesting.h"

using namespace KelvraUI;
using Tarvo::CRectL;

namespace {

/// A 40 x 30 picture for each item; movies for names that end in ".mov".
/// Counts the fetches of each name.
struct ReviewSource : CinemaBrowserSource {
  // One map shared by all instances, since it is static. Counts carry over from test to test, so a
  // test that compares them clears the map first, after the browser has made its cells.
  static inline std::map<std::string, int> fetches;
  bool Fetch(const CinemaNodeRef& node, int32_t, int32_t, CinemaSlide& out) override {
    ++fetches[node->GetName().UTF8String()];
    out.width = 40;
    out.height = 30;
    // Opaque pixels whose colour comes from the length of the name: "p0.jpg" has six characters,
    // so each word is 0xFF000000 | 6 * 0x10203 = 0xFF060C12. Names of equal length get the same
    // colour, so tests tell items apart by name.
    out.pixels.assign(40 * 30, 0xFF000000u | (uint32_t(node->GetName().UTF8String().size()) * 0x10203u));
    out.name = node->GetName();
    return true;
  }
  boost::shared_ptr<Velmira::Pixels> FullSize(const CinemaNodeRef&) override { return nullptr; }
  bool IsDynamicMedia(const CinemaNodeRef& node) override {
    const std::string name = node->GetName().UTF8String();
    // The length is tested first because size() - 4 is unsigned: for a three-letter name it would
    // wrap and substr would throw. "clip.mov" gives substr(4), which is ".mov"; a bare ".mov" does
    // not count as a movie.
    return name.size() > 4 && name.substr(name.size() - 4) == ".mov";
  }
  /// Each item's rating and label, as its file holds them; the watchers
  /// told of a change.
  static inline std::map<std::string, std::pair<int32_t, std::string>> marks;
  // Weak, so this list keeps no listener alive. Whoever holds the pointer returned by Follow owns
  // the watch, and dropping that pointer is how it unsubscribes.
  static inline std::vector<std::weak_ptr<std::function<void()>>> watchers;
  bool RatingAndLabel(const CinemaNodeRef& node, int32_t& rating, Tarvo::CString& label) override {
    // A name without an entry gets one here, with rating 0 and an empty label, so tests fill in
    // just the marks they care about.
    const auto& mark = marks[node->GetName().UTF8String()];
    rating = mark.first;
    label = Tarvo::CString(mark.second.c_str());
    // Runs after rating and label are copied out, so a mark written by the callback is missed by
    // this read and has to reach the caller as a change. The slot is emptied before the call, so a
    // read made from inside the callback does not run it again.
    if (auto after = std::exchange(afterRead, nullptr))
      after();
    return true;
  }
  /// Run once, just after the next read.
  static inline std::function<void()> afterRead;
  std::shared_ptr<void> Follow(const CinemaNodeRef&, std::function<void()> changed) override {
    // The vector gets a weak copy and the caller the one strong pointer. A caller that drops the
    // result at once is never told of anything.
    auto watch = std::make_shared<std::function<void()>>(std::move(changed));
    watchers.push_back(watch);
    return watch;
  }
  static void Changed() {
    // Tells all live watchers, whichever item they follow, and passes over those whose owner is
    // gone. A callback must not call Follow from here, as that would grow the vector being walked.
    for (const auto& w : watchers)
      if (auto f = w.lock())
        (*f)();
  }
};

// Answers the browser window's questions from plain fields and records what it is told to do, so a
// test can set up a selection and later read what the review or the panel did with it.
struct ReviewAdapter : NullNodeAdapter {
  // Not tied to the size of the selection list below: a test sets both, and can make them differ
  // to see which one the code goes by.
  int32_t selected = 0;
  CinemaNodeList shown;
  KelvraCore::NodeList selection;
  // One entry for each call, so its size tells how often a selection was applied as well as what
  // it held.
  std::vector<CinemaNodeList> revealed;
  std::vector<std::string> moves;
  int32_t GetSelectionCount() override { return selected; }
  void GetShownNodes(KelvraCore::NodeList& out, bool) override { out = shown; }
  KelvraCore::NodeList& GetSelection(bool) override { return selection; }
  void RevealNewNodes(const KelvraCore::NodeList& nodes) override { revealed.push_back(nodes); }
  // A plus sign after the direction records that the selection was to be extended, as with Shift
  // held.
  void SelectItemToLeft(bool extend) override { moves.push_back(extend ? "left+" : "left"); }
  void SelectItemToRight(bool extend) override { moves.push_back(extend ? "right+" : "right"); }
  void SelectItemAbove(bool extend) override { moves.push_back(extend ? "up+" : "up"); }
  void SelectItemBelow(bool extend) override { moves.push_back(extend ? "down+" : "down"); }
};

// Global because the recorder in the fixture writes to it by name. SetUp empties it, and tests
// that loop over cases empty it again before each case.
std::vector<std::string> gActed;

// Builds a browser of 800 x 400 over the fake source, with a review controller on top, without
// opening a window. Tests drive the controller with keys and gestures and read the result from the
// browser, the adapter and gActed.
class Review : public KelvraCore::test::NodeTest {
protected:
  static void SetUpTestSuite() { plat::InitEventLoop(0, nullptr, true); }
  void SetUp() override {
    NodeTest::SetUp();
    // No pointer is kept: TearDown ends the preferences through the static Terminate. They are
    // made before the application and ended after it.
    new PPreferences("com.tovik.Kelvra.ReviewTests");
    gActed.clear();
    app = std::make_unique<PApplication>();
    // The recorder is put in place before the browser is made from the same services, so what the
    // browser rotates, rates or labels lands in gActed.
    app->Services().SetPreviewItems(&acted);
    browser = std::make_unique<CinemaBrowser>(app->Services(), context, CRectL(0, 0, 800, 400), 0,
                                              0, Tarvo::CObjID(), std::make_shared<ReviewSource>());
    browser->InitializeHierarchy();
    controller = std::make_unique<CinemaReviewController>(*browser, &adapter, &source);
    controller->SetEndCallback([this] { ++ends; });
  }
  void TearDown() override {
    // Reverse of the order in SetUp: the controller was given a reference to the browser, and the
    // browser was made from the application's services.
    controller.reset();
    browser.reset();
    app.reset();
    PPreferences::Terminate();
    NodeTest::TearDown();
  }
  static std::string Name(const CinemaNodeRef& node) { return node->GetName().UTF8String(); }
  CinemaNodeRef Node(const std::string& name) {
    // Looks the node up by its path on each call. The reload test passes a freshly looked-up
    // "p1.jpg" and counts on the browser matching it with the one it already has.
    return KelvraCore::KelvraNode::GetNode(Tarvo::CString(File(name).c_str()));
  }
  CinemaNodeList Nodes(int n) {
    CinemaNodeList list;
    // Names run from "p0.jpg" to one below n, so the digit in a name is also the item's starting
    // place in the list.
    for (int i = 0; i < n; ++i)
      list.push_back(Node("p" + std::to_string(i) + ".jpg"));
    return list;
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> names;
    for (const CinemaNodeRef& node : browser->Nodes())
      names.push_back(Name(node));
    return names;
  }
  // Sends a key press straight to the controller and returns whether it was handled. The codes are
  // Mac virtual key codes: 123 to 126 are the left, right, down and up arrows, 48 is Tab, 51
  // Delete and 53 Escape.
  bool Key(uint32_t code, uint32_t character = 0, uint32_t mods = 0) {
    return controller->HandleKey(Tarvo::CKeyboardMessage(Tarvo::kMsg_KeyDown.ID(), Tarvo::CKeyboardKey(code, character),
                                                         Tarvo::CKeyboardMod(mods), false));
  }
  Tarvo::CMouseState At(const Tarvo::CPointL& where) {
    return Tarvo::CMouseState(where, Tarvo::CKeyboardMod(), Tarvo::CSystemTime(0.0));
  }

  Tarvo::CManualClock clock;
  // The image and the supervisor are declared ahead of the context because its initialiser uses
  // both, and members are built in the order they are declared.
  Tarvo::CImage image{Tarvo::kRGBImage, 32, 800, 400};
  Tarvo::CMessenger supervisor;
  Tarvo::CContext context{&supervisor, image, CRectL(0, 0, 800, 400), 0, Tarvo::CObjID()};
  std::unique_ptr<CinemaBrowser> browser;
  /// Records what the browser rotates, rates and labels.
  struct Acted final : FakePreviewItemActions {
    void Rotate(const Node& n, int32_t d) override { gActed.push_back(Name(n) + " rotate " + std::to_string(d)); }
    void Rate(const Node& n, int32_t r) override { gActed.push_back(Name(n) + " rate " + std::to_string(r)); }
    void Label(const Node& n, int32_t l) override { gActed.push_back(Name(n) + " label " + std::to_string(l)); }
  } acted;
  std::unique_ptr<PApplication> app;
  ReviewAdapter adapter;
  /// The browser document the review starts from.
  struct Source : ShellDocument {
    ShellDocumentKind GetShellKind() const override { return ShellDocumentKind::kBrowser; }
  } source;
  std::unique_ptr<CinemaReviewController> controller;
  // Counts the end callbacks of the fixture's own controller. A preview window opened by a test
  // does not add to it.
  int ends = 0;
};

using Names = std::vector<std::string>;

TEST_F(Review, TheButtonsLineTheBottomAndAClickActsThroughTheOneUnderIt) {
  plat::MonitorInfo monitor;
  // plat::Rect takes top, left, bottom, right, so this is a monitor 800 wide and 400 high. The
  // button places below follow from that size.
  monitor.bounds = monitor.work = plat::Rect{0, 0, 400, 800};
  monitor.main = true;
  plat::SetMonitorsForTesting(std::vector<plat::MonitorInfo>{monitor});
  Tarvo::CDesktop::Get(true)->UpdateMonitors();
  // The test deletes this document at the end and leaves the window made over it to the document.
  auto* document = new CinemaPreviewDocument(app->Services(), nullptr, nullptr, 0);
  document->Open();
  auto* window = new CinemaPreviewWindow(*document, &adapter, Nodes(3), {0, 0, 0, 0},
                                         std::make_shared<ReviewSource>());
  window->Open();
  CinemaBrowser* shown = window->GetBrowser();
  ASSERT_NE(shown, nullptr);
  // Centres from the bottom-left corner at y = 25: buttons 40 wide, the
  // spacers 16.
  const struct {
    // Each centre lies one own width from its neighbour, counted inwards from the edge. From the
    // left: 25, 25 + 40 = 65, 65 + 16 = 81, 81 + 40 = 121. From the right: 800 - 25 = 775, then
    // 735, 719 and 679.
    int32_t which;
    const char* name;
    float x;
  } places[] = {{CinemaPreviewWindow::kButtonPrevious, "review_prev_item", 25},
                {CinemaPreviewWindow::kButtonNext, "review_next_item", 65},
                {CinemaPreviewWindow::kButtonLeftSpacer, "review_spacer", 81},
                {CinemaPreviewWindow::kButtonRemove, "review_remove_item", 121},
                {CinemaPreviewWindow::kButtonExit, "review_exit", 775},
                {CinemaPreviewWindow::kButtonExitToCollection, "review_exit_collection", 735},
                {CinemaPreviewWindow::kButtonRightSpacer, "review_spacer", 719},
                {CinemaPreviewWindow::kButtonLoupe, "review_loupe", 679}};
  for (const auto& place : places) {
    CinemaImage* button = window->GetButton(place.which);
    ASSERT_NE(button, nullptr) << place.name;
    EXPECT_EQ(button->GetName().UTF8String(), place.name);
    EXPECT_EQ(button->GetPosition().x, place.x) << place.name;
    EXPECT_EQ(button->GetPosition().y, 25) << place.name;
  }
  // View points run downwards: the buttons' centres are at y = 375. A
  // click reaches them through the browser.
  shown->ClickView(Tarvo::CMouseClick(Tarvo::CPointL(65, 375), Tarvo::CKeyboardMod(), Tarvo::CSystemTime(0.0),
                                      Tarvo::CObjID(), Tarvo::CObjID()));
  EXPECT_EQ(Name(shown->CurrentNode()), "p1.jpg");
  EXPECT_EQ(window->GetButton(CinemaPreviewWindow::kButtonNext)->GetOpacity(), 0.75f) << "the feedback";
  EXPECT_TRUE(window->ClickButton({25, 375}));
  EXPECT_EQ(Name(shown->CurrentNode()), "p0.jpg");
  // A spacer holds a place in the row and has a name, yet a click on it is not taken; false tells
  // the caller that no button acted.
  EXPECT_FALSE(window->ClickButton({81, 375})) << "a spacer";
  EXPECT_FALSE(window->ClickButton({400, 375})) << "no button";
  EXPECT_FALSE(window->ClickButton({25, 300})) << "above the row";
  // Removes the current item, which is p0 because the click at 25 stepped back to it. p1 then
  // moves to the front.
  EXPECT_TRUE(window->ClickButton({121, 375}));
  ASSERT_EQ(shown->Nodes().size(), 2u);
  EXPECT_EQ(Name(shown->Nodes().front()), "p1.jpg") << "p0 was removed";
  // After a removal another cell has to become current, or the loupe button below would have
  // nothing to act on.
  ASSERT_NE(shown->CurrentCell(), nullptr);
  EXPECT_TRUE(window->ClickButton({679, 375}));
  EXPECT_TRUE(shown->CurrentCell()->IsLoupeShown());
  EXPECT_TRUE(window->ClickButton({679, 375}));
  EXPECT_FALSE(shown->CurrentCell()->IsLoupeShown());
  // Checked before the exit click: the buttons pressed so far, removal included, did not end the
  // fixture's separate review.
  EXPECT_EQ(ends, 0);
  EXPECT_TRUE(window->ClickButton({775, 375}));
  EXPECT_TRUE(document->IsClosing()) << "exit ends review mode";
  delete document;
  // Gives the real monitors back. The desktop keeps its own list, so it has to be told to read
  // them again or later tests would still see 800 x 400.
  plat::SetMonitorsForTesting(std::nullopt);
  Tarvo::CDesktop::Get(true)->UpdateMonitors();
}

TEST_F(Review, AClickOnThePictureBringsTheLoupeToThePlaceClicked) {
  browser->SetItems(Nodes(1), false, true);
  ASSERT_EQ(browser->Cells().size(), 1u);
  CinemaBrowserCell& cell = *browser->Cells()[0];
  ASSERT_TRUE(cell.IsActive());
  const auto click = [&](int32_t x, int32_t y) {
    browser->ClickView(Tarvo::CMouseClick(Tarvo::CPointL(x, y), Tarvo::CKeyboardMod(), Tarvo::CSystemTime(0.0),
                                          Tarvo::CObjID(), Tarvo::CObjID()));
  };
  // The picture is 4:3 and the view 2:1, so fitted whole it is at most 533 of the 800 points wide,
  // and the corner stays outside it.
  click(5, 5);
  EXPECT_FALSE(cell.IsLoupeShown()) << "beside the picture";
  // The scene point under a view point at the pictures' depth.
  const auto sceneAt = [&](int32_t x, int32_t y) {
    EXPECT_EQ(browser->CellAt({x, y}, nullptr), &cell);
    // Maps view points to the scene by fractions of the visible rectangle. For (380, 190) both
    // fractions are 0.475: that far from the left edge and that far down from the top. Scene y
    // grows upwards while view y grows downwards, hence the subtraction from the top.
    const CinemaRect visible = browser->GetVisibleRectAtDepth(0);
    return CinemaVector{visible.left + (visible.right - visible.left) * float(x) / 800.0f,
                        visible.top - (visible.top - visible.bottom) * float(y) / 400.0f, 0};
  };
  const CinemaVector centre = sceneAt(400, 200);
  EXPECT_NEAR(centre.x, browser->GetCameraPosition().x, 1e-5);
  // Worked out before the click, from the view as the click will find it.
  const CinemaVector first = sceneAt(380, 190);
  click(380, 190);
  ASSERT_TRUE(cell.IsLoupeShown());
  EXPECT_FLOAT_EQ(cell.GetLoupe()->GetPosition().x, first.x);
  EXPECT_FLOAT_EQ(cell.GetLoupe()->GetPosition().y, first.y);
  const CinemaVector second = sceneAt(420, 215);
  click(420, 215);
  EXPECT_TRUE(cell.IsLoupeShown());
  EXPECT_FLOAT_EQ(cell.GetLoupe()->GetPosition().x, second.x) << "the shown loupe moves";
  EXPECT_FLOAT_EQ(cell.GetLoupe()->GetPosition().y, second.y);
  // Guards the direction as well as the values: with the y axis turned over in both the mapping
  // and the browser, the equalities above could still hold.
  EXPECT_LT(first.x, second.x) << "right of the first";
  EXPECT_GT(first.y, second.y) << "below the first";
  const CinemaRect picture = cell.GetItem()->GetBounds();
  EXPECT_TRUE(second.x > picture.left && second.x < picture.right && second.y > picture.bottom &&
              second.y < picture.top)
      << "on the picture clicked";
}

TEST_F(Review, OneSelectedItemReviewsEveryShownItemAndTwoOnlyThose) {
  adapter.shown = Nodes(4);
  // The list holds two nodes throughout and only the count changes, from 1 to 2, which shows that
  // the count decides. With one item selected the whole of the shown list, four items, is
  // reviewed.
  adapter.selection = {adapter.shown.front(), adapter.shown.back()};
  adapter.selected = 1;
  EXPECT_EQ(ReviewItems(&adapter).size(), 4u);
  adapter.selected = 2;
  const CinemaNodeList two = ReviewItems(&adapter);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(Name(two.back()), "p3.jpg");
  EXPECT_TRUE(ReviewItems(nullptr).empty()) << "no window, nothing to review";
}

TEST_F(Review, RemovedItemsComeBackInPlaceAndTheRestBecomeTheSelection) {
  // Comes before SetItems, which is where the choice between carousel and plain layout is made
  // from the number of items.
  browser->AllowCarousel(true);
  browser->SetItems(Nodes(5), true, true);
  EXPECT_TRUE(browser->IsCarousel()) << "five items: the carousel";
  EXPECT_TRUE(Key(124)); // right: p1 is current
  EXPECT_TRUE(Key(125)); // down: p1 goes
  EXPECT_EQ(Shown(), (Names{"p0.jpg", "p2.jpg", "p3.jpg", "p4.jpg"}));
  EXPECT_TRUE(Key(126)); // up: p1 comes back in its place
  EXPECT_EQ(Shown(), (Names{"p0.jpg", "p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg"}));
  EXPECT_EQ(Name(browser->CurrentNode()), "p1.jpg");
  // Removes p1 a second time so that Command-Z has something to bring back.
  EXPECT_TRUE(Key(125));
  EXPECT_TRUE(Key(6, 'z', Tarvo::CKeyboardMod::kCommand)) << "Command-Z restores too";
  EXPECT_EQ(browser->Nodes().size(), 5u);
  // Tab and Shift-Tab step like the arrows.
  EXPECT_TRUE(Key(48, '\t'));
  EXPECT_EQ(Name(browser->CurrentNode()), "p2.jpg");
  // Steps back from p2 to p1. It is proved by the next left arrow, which ends on p0.
  EXPECT_TRUE(Key(48, '\t', Tarvo::CKeyboardMod::kShift));
  EXPECT_TRUE(Key(123));
  EXPECT_EQ(Name(browser->CurrentNode()), "p0.jpg");
  EXPECT_TRUE(Key(123));
  EXPECT_EQ(Name(browser->CurrentNode()), "p4.jpg") << "wrapping";

  // Two removed (p4, then p3 that became current), Escape: the three
  // left are the selection.
  EXPECT_TRUE(Key(125));
  EXPECT_TRUE(Key(125));
  // Escape reports the end through the callback but leaves the selection alone; Close is what
  // applies it. The second Close shows that applying happens once.
  EXPECT_TRUE(Key(53, 27));
  EXPECT_EQ(ends, 1);
  controller->Close();
  controller->Close();
  ASSERT_EQ(adapter.revealed.size(), 1u) << "applied once";
  Names selected;
  for (const CinemaNodeRef& node : adapter.revealed[0])
    selected.push_back(Name(node));
  EXPECT_EQ(selected, (Names{"p0.jpg", "p1.jpg", "p2.jpg"}));
}

TEST_F(Review, AReloadMakesTheNodesCellAnewAndARefreshEveryCellWithTheCurrentKept) {
  const CinemaNodeList nodes = Nodes(3);
  browser->SetItems(nodes, true, true);
  browser->SelectNext();
  // Cleared after the cells are made, so that the map holds just the fetches caused by the reload.
  ReviewSource::fetches.clear();
  // Kept for comparison alone and not followed afterwards, since the reload replaces the cell it
  // points to.
  const CinemaBrowserCell* before = browser->Cells()[1].get();
  EXPECT_TRUE(browser->ReloadCell(Node("p1.jpg")));
  EXPECT_NE(browser->Cells()[1].get(), before);
  EXPECT_EQ(ReviewSource::fetches, (std::map<std::string, int>{{"p1.jpg", 1}}));
  EXPECT_EQ(Name(browser->CurrentNode()), "p1.jpg");
  EXPECT_TRUE(browser->CurrentCell()->IsActive());
  // A node that is not under review reloads nothing and returns false.
  EXPECT_FALSE(browser->ReloadCell(Node("other.jpg")));

  browser->RefreshAfterWrite();
  // The counts add to those of the reload: p1 was fetched once there and once here, the others
  // just here.
  EXPECT_EQ(ReviewSource::fetches, (std::map<std::string, int>{{"p0.jpg", 1}, {"p1.jpg", 2}, {"p2.jpg", 1}}));
  EXPECT_EQ(Shown(), (Names{"p0.jpg", "p1.jpg", "p2.jpg"}));
  EXPECT_EQ(Name(browser->CurrentNode()), "p1.jpg");
  EXPECT_TRUE(browser->CurrentCell()->IsActive());
  EXPECT_FALSE(browser->Cells()[0]->IsActive());
}

/// A picture made while the cell sets up its wait, as a preview made on
/// another thread lands between the cell's fetch and the wait: nothing to
/// fetch until AwaitPicture, which makes it and calls back before it
/// returns, or finds it made and awaits nothing.
struct LateSource : ReviewSource {
  bool made = false;
  // Picks the case: true calls back from inside AwaitPicture, false reports that there is nothing
  // to wait for.
  bool callsBack = true;
  bool Fetch(const CinemaNodeRef& node, int32_t width, int32_t height, CinemaSlide& out) override {
    // The test of made comes first, so a refused fetch does not reach the base class and is not
    // counted.
    return made && ReviewSource::Fetch(node, width, height, out);
  }
  bool AwaitPicture(const CinemaNodeRef&, std::function<void()> arrived) override {
    // Set before either way out, so a fetch from inside the callback succeeds, and so does one
    // made after a false return.
    made = true;
    if (!callsBack)
      return false;
    arrived();
    return true;
  }
};

TEST_F(Review, APictureMadeWhileTheCellSetsUpItsWaitIsShown) {
  for (const bool callsBack : {true, false}) {
    auto source = std::make_shared<LateSource>();
    source->callsBack = callsBack;
    auto late = std::make_unique<CinemaBrowser>(app->Services(), context, CRectL(0, 0, 800, 400), 0, 0,
                                                Tarvo::CObjID(), source);
    late->InitializeHierarchy();
    late->SetItems(Nodes(1), false, true);
    ASSERT_EQ(late->Cells().size(), 1u);
    // Holds only if the cell accepts a callback that arrives before AwaitPicture has returned, and
    // fetches again when told that nothing is awaited. Otherwise it would stay without a picture,
    // as no later notice comes.
    EXPECT_NE(late->Cells()[0]->GetItem(), nullptr)
        << (callsBack ? "called back before the wait was set up" : "made before the wait began");
  }
}

TEST_F(Review, KeysRateLabelAndRotateTheCurrentItemAndHideTheMessage) {
  browser->SetItems(Nodes(2), true, true);
  EXPECT_FALSE(browser->IsCarousel());
  browser->ShowMessage(Tarvo::CString("Two items"));
  ASSERT_TRUE(browser->IsMessageShown());
  struct Case {
    // The rows show that Command or Option does not change a rating key, that Delete rates 255
    // while '0' rates 0, and that '7' sets a label instead of a rating.
    uint32_t code, character, mods;
    const char* acted;
  } cases[] = {
      {20, '3', 0, "p0.jpg rate 3"},
      {20, '3', Tarvo::CKeyboardMod::kCommand, "p0.jpg rate 3"},
      {51, 8, 0, "p0.jpg rate 255"},
      {51, 8, Tarvo::CKeyboardMod::kOption, "p0.jpg rate 255"},
      {29, '0', 0, "p0.jpg rate 0"},
      {26, '7', 0, "p0.jpg label 2"},
      {30, ']', 0, "p0.jpg rotate 90"},
      {33, '[', 0, "p0.jpg rotate -90"},
  };
  for (const Case& c : cases) {
    gActed.clear();
    EXPECT_TRUE(Key(c.code, c.character, c.mods)) << c.acted;
    // Exactly one action for a key. It is an ASSERT because the next line reads the first entry.
    ASSERT_EQ(gActed.size(), 1u) << c.acted;
    EXPECT_EQ(gActed[0], c.acted);
  }
  EXPECT_FALSE(browser->IsMessageShown()) << "the first handled key faded it";
  // False means the key was not used, which leaves Command-Q and the plain x to others.
  EXPECT_FALSE(Key(12, 'q', Tarvo::CKeyboardMod::kCommand)) << "quit is the application's";
  EXPECT_FALSE(Key(7, 'x'));
  EXPECT_TRUE(Key(4, 'h'));
  EXPECT_TRUE(browser->IsHelpShown());
  ASSERT_NE(browser->GetHelpItem(), nullptr);
  EXPECT_TRUE(Key(122)); // F1
  EXPECT_FALSE(browser->IsHelpShown());
}

// The caption under each picture shows the item's rating and label from the
// start, and a rating or label written while it shows (by a key) reaches it.
TEST_F(Review, TheCaptionShowsTheRatingAndLabelAndFollowsTheirChanges) {
  // Written before SetItems, because a cell reads its item's mark while it is being made.
  ReviewSource::marks = {{"p0.jpg", {2, ""}}, {"p1.jpg", {-1, "Select"}}};
  ReviewSource::watchers.clear();
  browser->SetItems(Nodes(2), true, true);
  ASSERT_EQ(browser->Cells().size(), 2u);
  CinemaCaption* first = browser->Cells()[0]->GetCaption();
  CinemaCaption* second = browser->Cells()[1]->GetCaption();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetRating(), 2);
  EXPECT_EQ(second->GetRating(), -1);
  const int32_t drawn = first->RenderCount();
  // The stored mark changes first and the watchers are told second: they get no value with the
  // notice and have to read it again.
  ReviewSource::marks["p0.jpg"] = {5, "Second"};
  ReviewSource::Changed();
  EXPECT_EQ(first->GetRating(), 5);
  EXPECT_GT(first->RenderCount(), drawn) << "the new rating is drawn at once";
  EXPECT_EQ(second->GetRating(), -1);
  // Dropping the cells drops the watches they held, so the weak entries expire and the notice
  // below finds nobody to call.
  browser->SetItems(CinemaNodeList(), true, true);
  ReviewSource::Changed(); // no cell is left to tell, nothing breaks
}

// A rating written just after a new cell read it is told to those who
// listened when it was written; the cell must be among them.
TEST_F(Review, ARatingWrittenWhileTheCellIsMadeReachesItsCaption) {
  ReviewSource::marks = {{"p0.jpg", {2, ""}}};
  ReviewSource::watchers.clear();
  std::vector<std::weak_ptr<std::function<void()>>> told;
  // Runs inside SetItems, right after the new cell has read rating 2. It writes 4 and copies the
  // list of those listening at that moment. A cell that read first and followed afterwards would
  // be missing from the copy, and its caption would stay at 2.
  ReviewSource::afterRead = [&] {
    ReviewSource::marks["p0.jpg"] = {4, ""};
    told = ReviewSource::watchers;
  };
  browser->SetItems(Nodes(1), true, true);
  ASSERT_EQ(browser->Cells().size(), 1u);
  for (const auto& w : told)
    if (auto f = w.lock())
      (*f)();
  EXPECT_EQ(browser->Cells()[0]->GetCaption()->GetRating(), 4);
}

TEST_F(Review, RotateGesturesTurnPastSeventyFiveDegreesAndMagnifyShowsTheLoupe) {
  browser->SetItems(Nodes(3), true, true);
  struct Case {
    // Turns add up until the gesture ends: 40 + 40 = 80 passes 75 and rotates, 40 - 40 = 0 does
    // not. In the last row the zero ends the gesture, so the second 40 starts again from nothing.
    std::vector<float> degrees;
    std::vector<std::string> acted;
  } cases[] = {
      {{40, 40}, {"p0.jpg rotate 90"}},
      {{40, -40}, {}},
      {{-50, -30}, {"p0.jpg rotate -90"}},
      {{40, 0, 40}, {}}, // the gesture ended between
  };
  for (const Case& c : cases) {
    gActed.clear();
    for (float d : c.degrees)
      controller->Rotate(Tarvo::CRotateGesture(d, At({0, 0})));
    // A gesture without degrees is the end of one. Sent after each case so that no turn is carried
    // into the next.
    controller->Rotate(Tarvo::CRotateGesture(At({0, 0})));
    EXPECT_EQ(gActed, c.acted) << c.degrees[0] << " " << c.degrees[1];
  }

  CinemaBrowserCell* cell = browser->CurrentCell();
  ASSERT_NE(cell, nullptr);
  ASSERT_TRUE(cell->IsActive());
  // The gesture carries a screen point, so the middle of the picture is converted from the scene
  // first.
  const Tarvo::CPointL over = browser->WorldToScreenRounded(cell->GetItem()->GetPosition());
  controller->Magnify(Tarvo::CMagnifyGesture(0.005f, At(over)));
  EXPECT_FALSE(cell->IsLoupeShown()) << "0.005 does nothing";
  controller->Magnify(Tarvo::CMagnifyGesture(0.02f, At(over)));
  EXPECT_TRUE(cell->IsLoupeShown());
  ASSERT_NE(cell->GetLoupe(), nullptr);
  EXPECT_TRUE(cell->GetLoupe()->IsTarget(cell->GetItem()));
  // Stepping on keeps the loupe, on the next cell.
  browser->SelectNext();
  EXPECT_FALSE(cell->IsLoupeShown());
  EXPECT_TRUE(browser->CurrentCell()->IsLoupeShown());
  controller->Magnify(Tarvo::CMagnifyGesture(-0.02f, At(over)));
  EXPECT_FALSE(browser->CurrentCell()->IsLoupeShown());
}

TEST_F(Review, TheCarouselIsForMoreThanFourItemsAndNineAreKeptWithoutIt) {
  struct Case {
    bool allowed, wasOn;
    int items;
    bool carousel;
    size_t cells;
  } cases[] = {
      {true, false, 5, true, 5}, {true, true, 1, false, 1}, {true, true, 3, true, 3},
      {true, false, 4, false, 4}, {false, false, 12, false, 9},
  };
  for (const Case& c : cases) {
    // The order matters: permission and the earlier state are set first, and SetItems then decides
    // from them and the number of items. A carousel starts above four items; one already on stays
    // for three but not for one.
    browser->AllowCarousel(c.allowed);
    browser->SetCarousel(c.wasOn);
    browser->SetItems(Nodes(c.items), false, true);
    EXPECT_EQ(browser->IsCarousel(), c.carousel) << c.items;
    EXPECT_EQ(browser->Cells().size(), c.cells) << c.items;
  }
}

TEST_F(Review, ThePanelMovesTheSelectionAndPlaysOneMovieWithSpace) {
  auto key = [&](uint32_t code, uint32_t mods = 0) {
    return HandlePreviewPanelKey(Tarvo::CKeyboardMessage(Tarvo::kMsg_KeyDown.ID(), Tarvo::CKeyboardKey(code, 0),
                                                         Tarvo::CKeyboardMod(mods), false),
                                 &adapter, browser.get());
  };
  EXPECT_TRUE(key(124, Tarvo::CKeyboardMod::kShift));
  EXPECT_TRUE(key(123));
  EXPECT_EQ(adapter.moves, (std::vector<std::string>{"right+", "left"}));
  // With no adapter there is no selection to move, and the arrow is left unhandled.
  EXPECT_FALSE(HandlePreviewPanelKey(Tarvo::CKeyboardMessage(Tarvo::kMsg_KeyDown.ID(), Tarvo::CKeyboardKey(124, 0),
                                                             Tarvo::CKeyboardMod(), false),
                                     nullptr, browser.get()))
      << "no adapter";

  const std::string clip = folder.path + "/clip.mov";
  std::filesystem::copy_file("../../platform/movie/tests/data/frames60.mov", clip);
  CinemaNodeList two{KelvraCore::KelvraNode::GetNode(Tarvo::CString(clip.c_str())), Node("a.jpg")};
  browser->SetItems(two, false, true);
  // Makes sure that a movie is at hand, so the refusal below comes from there being two items.
  ASSERT_TRUE(browser->HasPlayableMedia());
  EXPECT_FALSE(key(49)) << "two items: Space does nothing";
  browser->SetItems(CinemaNodeList{two.front()}, false, true);
  CinemaMovie* movie = browser->CurrentCell()->GetMovie();
  ASSERT_NE(movie, nullptr);
  ASSERT_NE(movie->GetPlayer(), nullptr) << "the clip opened";
  // Started by hand, so that the first Space has a playing movie to pause whatever the auto play
  // setting says.
  movie->Play();
  EXPECT_TRUE(key(49));
  EXPECT_FALSE(movie->IsPlaying()) << "the playing movie paused";
  EXPECT_TRUE(key(49));
  EXPECT_TRUE(movie->IsPlaying());
  // A process-wide flag: while it is set, Space is left to the animation player. It is put back
  // below so that later tests do not inherit it.
  Tarvo::CProcess::gEmbeddedVimbleHasFocus = true;
  EXPECT_FALSE(key(49)) << "the animation player's key";
  Tarvo::CProcess::gEmbeddedVimbleHasFocus = false;
}

} // namespace
