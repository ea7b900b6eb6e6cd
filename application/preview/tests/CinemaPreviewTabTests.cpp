// The Preview panel in a browser window's hub: its descriptor, the browser
// its pane builds on showing from the window's selection and drops on
// hiding, following the selection, and the presentations' calls.
#include "application/browser/tests/BrowserTestSupport.h"

#include <iterator>

#include <boost/make_shared.hpp>

#include "application/browser/BrowserDocuments.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/browser/StandardPanelKinds.h"
#include "application/browser/WindowCommandServices.h"
#include "application/content/PreviewNotices.h"
#include "application/preview/CinemaBrowser.h"
#include "application/preview/CinemaLoupe.h"
#include "application/preview/CinemaMovie.h"
#include "application/preview/CinemaPreviewTab.h"
#include "application/preview/CinemaReview.h"
#include "application/preview/CinemaShow.h"
#include "application/preview/CinemaShowDocument.h"
#include "application/preview/PresentationDocuments.h"
#include "application/shell/ApplicationRequests.h"
#include "application/shell/DocumentHost.h"
#include "application/shell/PreviewPanelServices.h"
#include "application/shell/ShellAlerts.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "formats/pixels/Pixels.h"
#include "framework/menus/CMenuItem.h"
#include "platform/theme/PlatIcons.h"
#include "platform/win/PlatWinTesting.h"
#include "application/browser/WindowSelectionRelay.h"

namespace KelvraUI::testing {
namespace {

// Shared set-up for the panel tests. The panel's makers and services are installed on the test's
// application object, and the window commands go to the Commands object at the end of the class,
// so a call on a real window ends in the real panel code. A typical test opens a document, puts
// nodes into the selection of its fake adapter, then calls ShowPreview and looks at the browser it
// returns.
class PreviewPanel : public BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // A skip raised in the base class returns only from the base's SetUp, so without this check
    // the lines below would still run for a test that is already skipped.
    if (IsSkipped())
      return;
    InstallPreviewPanels();
    process->Services().SetPreviewPanels(&GetPreviewPanelServices());
    UseWindowCommands(commands);
  }
  void TearDown() override {
    // GoogleTest calls TearDown after a skipped SetUp too, so this has to work when the panels
    // were never installed. It runs before the base class takes its own set-up down.
    ForgetStandardPanelMakers();
    BrowserTest::TearDown();
  }
  // Gives the browser's file names in the browser's own order, so the comparisons in the tests
  // check order and duplicates as well as membership.
  static std::vector<std::string> Names(const CinemaBrowser& browser) {
    std::vector<std::string> names;
    for (const CinemaNodeRef& node : browser.Nodes())
      names.push_back(S(node->GetName()));
    return names;
  }
  /// The document's Preview panel brought to the front and shown: its
  /// browser (null when there is none).
  CinemaBrowser* ShowPreview(BrowserDocument* document) {
    // DoShow is what creates the browser, so the pane is shown by hand before the browser is asked
    // for. The result is null when the hub has no panel of this type or the panel has no pane. The
    // pointer still belongs to the pane and must not be used after DoHide, which drops the
    // browser.
    BringTabToFront(document, "cinemaPreviewTab");
    auto* panel = dynamic_cast<CinemaPreviewTabPanel*>(
        GetOrCreateTabHub(document)->FindPanel(C("cinemaPreviewTab")));
    CinemaPreviewTabPane* pane = panel != nullptr ? panel->GetPreviewPane() : nullptr;
    if (pane == nullptr)
      return nullptr;
    pane->DoShow();
    return pane->GetBrowser();
  }
  /// The application's pass over its documents that closes those marked.
  void CloseWhatIsClosing() {
    // Stopping a slideshow or closing a review only marks its document as closing. The tests call
    // this afterwards, and only then expect FullscreenDocument::Current() to be null. The flag is
    // needed for the call, but its value is not used here.
    bool closing = false;
    process->CheckClose(closing);
  }
  /// The presentations' own calls, and their host on the test's
  /// application object.
  void UsePresentations() {
    InstallPresentationDocuments();
    commands.presentations = true;
    process->Documents().SetPresentations(&GetPresentationHost());
  }
  /// The window commands reach the Preview panel and, once the test uses
  /// the presentations, the full-screen preview, as the program's entry
  /// hands them over.
  struct Commands final : RecordedWindowCommands {
    bool TogglePreviewPlayer(BrowserWindow& window) override {
      return PlayOrPausePreviewPanel(window);
    }
    // The unnamed flag is ignored here. Only force travels on to the panel.
    bool FeedPreviewPanel(BrowserWindow& window, bool, bool force) override {
      return ShowSelectionInPreviewPanel(window, force);
    }
    // With presentations in use, only the window, the items and the start node are passed on,
    // while single and the five options are dropped. Otherwise the call goes with its full
    // arguments to the recording base class.
    bool OpenFullScreenPreview(BrowserWindow& window, const NodeList& items,
                               const KelvraNodeRef& start, bool single,
                               const bool options[5]) override {
      return presentations ? ShowItemsFullScreen(window, items, start)
                           : RecordedWindowCommands::OpenFullScreenPreview(window, items, start,
                                                                           single, options);
    }
    // False until UsePresentations is called, so tests that do not ask for presentations keep the
    // recorded behaviour.
    bool presentations = false;
  } commands;
};

// Walks one panel through its life: shown, hidden, shown again, following, suspended and resumed.
// The hub, panel and pane stay the same objects throughout, while the browser is made anew at each
// showing, so it is fetched from the pane each time instead of being kept in a variable.
TEST_F(PreviewPanel, ShowingBuildsABrowserOnTheSelectionAndHidingDropsIt) {
  const std::string folder = Folder("shown");
  File("shown/a.jpg", 10);
  File("shown/b.jpg", 10);
  BrowserDocument* document = Open(folder);
  FakeAdapter& adapter = AdapterOf(document);
  adapter.selection = {Node(folder + "/a.jpg"), Node(folder + "/b.jpg")};
  PBrowserTabHub* hub = GetOrCreateTabHub(document);
  auto* panel = dynamic_cast<CinemaPreviewTabPanel*>(hub->FindPanel(C("cinemaPreviewTab")));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->MinimumSize(), Tarvo::CPointL(0, 0));
  // 2147483647 is the largest signed 32-bit value, so in effect the panel sets no upper limit to
  // its size, just as the zero minimum sets no lower one.
  EXPECT_EQ(panel->MaximumSize(), Tarvo::CPointL(2147483647, 2147483647));
  EXPECT_EQ(S(panel->Title()), "Preview");
  BringTabToFront(document, "cinemaPreviewTab");
  CinemaPreviewTabPane* pane = panel->GetPreviewPane();
  ASSERT_NE(pane, nullptr);
  pane->DoShow();
  ASSERT_NE(pane->GetBrowser(), nullptr);
  EXPECT_EQ(Names(*pane->GetBrowser()), (std::vector<std::string>{"a.jpg", "b.jpg"}));
  EXPECT_EQ(GetPreviewCinemaBrowser(*document->GetWindow()), pane->GetBrowser());
  // The content pane's space bar reaches this panel's player.
  EXPECT_TRUE(document->GetWindow()->WindowCommands().TogglePreviewPlayer(*document->GetWindow()));

  pane->DoHide();
  EXPECT_EQ(pane->GetBrowser(), nullptr) << "a hidden panel holds no pictures";
  // The selection changes while the panel is hidden. The next showing must read it afresh: b.jpg
  // alone proves that nothing is left of the earlier pair a.jpg and b.jpg.
  adapter.selection = {Node(folder + "/b.jpg")};
  pane->DoShow();
  ASSERT_NE(pane->GetBrowser(), nullptr);
  EXPECT_EQ(Names(*pane->GetBrowser()), (std::vector<std::string>{"b.jpg"}));

  // It follows the selection.
  adapter.selection = {Node(folder + "/a.jpg")};
  // Assigning to the fake adapter's selection notifies nobody, so the panel has to be told to look
  // again.
  panel->FollowSelection(*document->GetWindow());
  EXPECT_EQ(Names(*pane->GetBrowser()), (std::vector<std::string>{"a.jpg"}));

  // The presentations find the window's bounds and suspend the panels.
  Tarvo::CRectL bounds;
  EXPECT_TRUE(process->Services().PreviewPanels().SourceWindowBounds(document, bounds));
  EXPECT_FALSE(bounds.IsEmpty());
  SuspendPreviewPanels(process->Services().PreviewPanels());
  ResumePreviewPanels(process->Services().PreviewPanels());
  EXPECT_EQ(Names(*pane->GetBrowser()), (std::vector<std::string>{"a.jpg"}));

  // A file about to change: the cell showing it lets go of its media and
  // stays; a node it does not show changes nothing.
  EXPECT_TRUE(pane->GetBrowser()->ReleaseMediaForNode(Node(folder + "/a.jpg")));
  EXPECT_FALSE(pane->GetBrowser()->ReleaseMediaForNode(Node(folder + "/b.jpg")));
  // The same release, this time through the panel services instead of directly on the browser. The
  // names afterwards show that the cell was kept.
  NotifyPreviewPanelsOfNode(process->Services().PreviewPanels(), Node(folder + "/a.jpg"));
  EXPECT_EQ(Names(*pane->GetBrowser()), (std::vector<std::string>{"a.jpg"}));
}

TEST_F(PreviewPanel, AMinimizedWindowsPreviewLetsItsItemsGoUntilTheWindowComesBack) {
  const std::string folder = Folder("mini");
  File("mini/a.jpg", 10);
  File("mini/b.jpg", 10);
  BrowserDocument* document = Open(folder);
  BrowserWindow* window = document->GetWindow();
  AdapterOf(document).selection = {Node(folder + "/a.jpg"), Node(folder + "/b.jpg")};
  CinemaBrowser* browser = ShowPreview(document);
  ASSERT_NE(browser, nullptr);
  ASSERT_EQ(Names(*browser).size(), 2u);
  // Unlike DoHide, minimizing empties the browser but keeps the object, which is why the one
  // pointer taken above is used to the end of the test.
  window->SetMinimized();
  EXPECT_TRUE(Names(*browser).empty()) << "a minimized window holds no pictures";
  EXPECT_FALSE(browser->IsShown());
  window->SetNormalized();
  EXPECT_TRUE(browser->IsShown());
  EXPECT_EQ(Names(*browser), (std::vector<std::string>{"a.jpg", "b.jpg"}));
  // The second round goes from minimized straight to maximized without passing through the normal
  // state, so restoring the items must not depend on SetNormalized.
  window->SetMinimized();
  window->SetMaximized();
  EXPECT_EQ(Names(*browser).size(), 2u) << "maximizing shows it again too";
}

TEST_F(PreviewPanel, AStillPhotoIsShownAsAPictureAndOnlyTimeBasedMediaAsMovies) {
  const std::string folder = Folder("kinds");
  File("kinds/still.jpg", 10);
  File("kinds/clip.mov", 10);
  File("kinds/model.obj", 10);
  BrowserDocument* document = Open(folder);
  const KelvraNodeRef still = Node(folder + "/still.jpg"), clip = Node(folder + "/clip.mov"),
                      model = Node(folder + "/model.obj");
  // The item contents the core reads: a still picture (1), a movie (2) and
  // a 3D model (6).
  for (const auto& [node, type] : {std::pair{still, 1u}, std::pair{clip, 2u}, std::pair{model, 6u}}) {
    // Asking the node for the infoset comes first, because the element is expected to have one to
    // write into. The type is then set before the status is reported as good, so that whoever
    // reads a good status finds the type already in place.
    node->GetInfoset(KelvraCore::kItemContentInfoset);
    auto element = node->GetCacheElement();
    ASSERT_TRUE(element->GetItemContentInfoset());
    element->GetItemContentInfoset()->SetDynamicMediaType(type);
    element->SetInfosetStatus(KelvraCore::kItemContentInfoset, CString(), CString(),
                              KelvraCore::InfosetStatus(CString("s"), KelvraCore::kStatusGood, 0));
  }
  AdapterOf(document).selection = {still, clip};
  CinemaBrowser* browser = ShowPreview(document);
  ASSERT_NE(browser, nullptr);
  // The cells follow the order of the selection: cell 0 is the still and cell 1 is the clip. The
  // model is not selected and is only put to the source's IsDynamicMedia below.
  ASSERT_EQ(browser->Cells().size(), 2u);
  EXPECT_EQ(browser->Cells()[0]->GetMovie(), nullptr) << "the photo is no movie";
  EXPECT_NE(browser->Cells()[1]->GetMovie(), nullptr);
  EXPECT_TRUE(MakeNodeBrowserSource()->IsDynamicMedia(clip));
  EXPECT_FALSE(MakeNodeBrowserSource()->IsDynamicMedia(still));
  EXPECT_FALSE(MakeNodeBrowserSource()->IsDynamicMedia(model)) << "a 3D model without a rendered movie is a picture";
  NodeShowSource show(CinemaNodeList{still, clip}, MakeNodeBrowserSource());
  EXPECT_EQ(show.MovieAt(0), nullptr) << "a slideshow shows the photo as a picture";
}

/// The content pane's order: a, b, c.
class NeighbourAdapter : public FakeAdapter {
public:
  BrowserNodeRef GetNextNode(const BrowserNodeRef& node) override { return Step(node, 1); }
  BrowserNodeRef GetPreviousNode(const BrowserNodeRef& node) override { return Step(node, -1); }
  // Gives the node that lies step places from the given one, or an empty reference when there is
  // none. With the order a, b, c, d, e, a step of -1 from b (index 1) gives index 0, which is a. A
  // step of -1 from a gives index -1, and a step of 1 from e gives index 5, so both come back
  // empty. A node that is not in the list has no neighbours either.
  BrowserNodeRef Step(const BrowserNodeRef& node, int step) {
    const auto at = std::find(order.begin(), order.end(), node);
    if (at == order.end())
      return {};
    const auto index = std::distance(order.begin(), at) + step;
    // The index is signed, as is std::ssize, so a step before the first entry becomes -1 and fails
    // the first test instead of wrapping round to a huge position.
    return index >= 0 && index < std::ssize(order) ? order[size_t(index)] : BrowserNodeRef();
  }
  // Filled by the test before the window asks for neighbours. Nodes are found by comparing
  // references, so it has to hold the same ones that the selection uses.
  std::vector<BrowserNodeRef> order;
};

TEST_F(PreviewPanel, ASelectionChangeFeedsThePanelAtOnceAndPrefetchesTheNeighboursPreviews) {
  const std::string folder = Folder("neighbours");
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
    File(std::string("neighbours/") + name, 10);
  BrowserDocument* document = Open(folder);
  BrowserWindow* window = document->GetWindow();
  NeighbourAdapter adapter;
  const KelvraNodeRef a = Node(folder + "/a.jpg"), b = Node(folder + "/b.jpg"), c = Node(folder + "/c.jpg"),
                      d = Node(folder + "/d.jpg"), e = Node(folder + "/e.jpg");
  adapter.order = {a, b, c, d, e};
  // The adapter that the document was opened with holds slot 1, so it is taken out before the
  // test's own one, which knows the neighbours, is registered there.
  window->UnregisterNodeAdapter(1);
  ASSERT_TRUE(window->RegisterNodeAdapter(1, &adapter));
  CinemaBrowser* browser = ShowPreview(document);
  ASSERT_NE(browser, nullptr);
  // Reads how much of a node's preview has been asked for without asking for it itself. An absent
  // infoset counts as 0, the same as one that nobody has requested, so 0 means that no prefetch
  // has reached the node.
  const auto requested = [](const KelvraNodeRef& node) {
    const KelvraCore::InfosetRef preview =
        node->GetCacheElement()->GetInfoset(KelvraCore::kPreviewInfoset, CString(), CString());
    return preview ? preview->GetRequestedLevel() : 0;
  };
  ASSERT_EQ(requested(a), 0);

  adapter.selection = {b};
  adapter.dirty = true;
  window->SelectionRelay().NotifySelectionChanged(false, false);
  EXPECT_EQ(Names(*browser), std::vector<std::string>{"b.jpg"}) << "shown at once, not on the timer";
  EXPECT_EQ(requested(a), KelvraCore::kLevelUnlimited) << "the previous one's preview";
  EXPECT_EQ(requested(c), KelvraCore::kLevelUnlimited) << "the next one's preview";
  EXPECT_EQ(requested(b), KelvraCore::kLevelUnlimited) << "the shown one is asked for by the panel itself";

  // While the selection still moves, the panel follows but nothing is
  // prefetched.
  adapter.selection = {d};
  // The second flag is now true, meaning that the selection is still moving. Of d's neighbours
  // only e can show whether a prefetch took place, because c was already requested when b was
  // selected.
  window->SelectionRelay().NotifySelectionChanged(false, true);
  EXPECT_EQ(Names(*browser), std::vector<std::string>{"d.jpg"});
  EXPECT_EQ(requested(e), 0) << "the next one's preview waits";
  // The adapter is a local of this test while the window outlives it, so the window must let go of
  // it before the function returns.
  window->UnregisterNodeAdapter(1);
}

TEST_F(PreviewPanel, WithoutFullSizePixelsYetTheLoupeMagnifiesThePreviewAndAsksForThem) {
  const std::string folder = Folder("loupe");
  File("loupe/photo.jpg", 10);
  BrowserDocument* document = Open(folder);
  const KelvraNodeRef photo = Node(folder + "/photo.jpg");
  // The preview is made (as the cell shows it); the full size is not.
  photo->GetInfoset(KelvraCore::kPreviewInfoset);
  auto element = photo->GetCacheElement();
  ASSERT_TRUE(element->GetPreviewInfoset());
  auto pixels = Velmira::Pixels::Make(64, 48, false, Velmira::kRGB, Velmira::Pixels::kChunky, false, 3, true);
  element->GetPreviewInfoset()->SetPixels(pixels);
  element->SetPreviewStatus(KelvraCore::InfosetStatus(CString("p"), KelvraCore::kStatusGood, 0));
  // This compares the two pointers, so it is the preview's own buffer that is handed out in place
  // of the full size. The call also has a side effect: it requests the full size, which is why the
  // requested level is read only after it.
  EXPECT_EQ(MakeNodeBrowserSource()->FullSize(photo), pixels);
  const KelvraCore::InfosetRef fullsize =
      element->GetInfoset(KelvraCore::kFullsizeInfoset, CString(), CString());
  ASSERT_TRUE(fullsize);
  EXPECT_EQ(fullsize->GetRequestedLevel(), KelvraCore::kLevelUnlimited) << "the full size is asked for";

  AdapterOf(document).selection = {photo};
  CinemaBrowser* browser = ShowPreview(document);
  ASSERT_NE(browser, nullptr);
  ASSERT_EQ(browser->Cells().size(), 1u);
  CinemaBrowserCell& cell = *browser->Cells()[0];
  ASSERT_NE(cell.GetItem(), nullptr);
  ASSERT_TRUE(cell.ShowLoupe(false));
  ASSERT_NE(cell.GetLoupe(), nullptr);
  EXPECT_EQ(cell.GetLoupe()->GetMode(), CinemaLoupe::kPixelMode) << "the software view draws only pixels";
}

TEST_F(PreviewPanel, APhotoSelectedBeforeItsPreviewIsMadeShowsOnceItIs) {
  const std::string folder = Folder("later");
  File("later/photo.jpg", 10);
  BrowserDocument* document = Open(folder);
  const KelvraNodeRef photo = Node(folder + "/photo.jpg");
  AdapterOf(document).selection = {photo};
  CinemaBrowser* browser = ShowPreview(document);
  ASSERT_NE(browser, nullptr);
  ASSERT_EQ(browser->Cells().size(), 1u);
  // The cell exists from the moment the photo is selected and only its item is empty. The cell
  // count therefore stays at 1 before and after the preview arrives.
  ASSERT_EQ(browser->Cells()[0]->GetItem(), nullptr) << "no preview yet";
  auto element = photo->GetCacheElement();
  const KelvraCore::InfosetRef preview = element->GetInfoset(KelvraCore::kPreviewInfoset, CString(), CString());
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->GetRequestedLevel(), KelvraCore::kLevelUnlimited) << "the shown photo's preview is asked for";

  // It is made: the panel shows it without a new selection.
  auto pixels = Velmira::Pixels::Make(64, 48, false, Velmira::kRGB, Velmira::Pixels::kChunky, false, 3, true);
  // The pixels go in before the status turns good, so whatever reacts to the status finds them
  // there. The item is expected as soon as the status call returns, with no event loop run in
  // between.
  element->GetPreviewInfoset()->SetPixels(pixels);
  element->SetPreviewStatus(KelvraCore::InfosetStatus(CString("p"), KelvraCore::kStatusGood, 0));
  ASSERT_EQ(browser->Cells().size(), 1u);
  EXPECT_NE(browser->Cells()[0]->GetItem(), nullptr) << "the panel stayed black";

  // One that cannot be made is not asked for again and again.
  const std::string other = File("later/broken.jpg", 10);
  const KelvraNodeRef broken = Node(other);
  broken->GetInfoset(KelvraCore::kPreviewInfoset);
  // A bad status marks the preview as tried and failed. AwaitPicture then answers false below,
  // which tells the caller that there is nothing to wait for and ends the asking.
  broken->GetCacheElement()->SetPreviewStatus(KelvraCore::InfosetStatus(CString("x"), KelvraCore::kStatusBad, 0));
  AdapterOf(document).selection = {broken};
  browser->SetItems(AdapterOf(document).selection, false, true);
  ASSERT_EQ(browser->Cells().size(), 1u);
  EXPECT_EQ(browser->Cells()[0]->GetItem(), nullptr);
  EXPECT_FALSE(browser->GetSource().AwaitPicture(broken, [] {}));
}

TEST_F(PreviewPanel, TheApplicationStartsAndEndsASlideshowAndAReviewOfTheSelection) {
  UsePresentations();
  const std::string folder = Folder("shows");
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
    File(std::string("shows/") + name, 10);
  BrowserDocument* document = Open(folder);
  AdapterOf(document).selection = {Node(folder + "/b.jpg"), Node(folder + "/c.jpg")};
  PresentationHost& calls = GetPresentationHost();
  // The show is made from the document's selection, not its folder: three files exist, two are
  // selected, and two slides are expected.
  ShellDocument* show = calls.NewSlideshow(document, {0, 0, 0, 0}, false);
  ASSERT_NE(show, nullptr);
  auto* shown = dynamic_cast<FullscreenDocument*>(show);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(FullscreenDocument::Current(), shown);
  auto* window = dynamic_cast<CinemaShowWindow*>(shown->GetWindow());
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->GetShow(), nullptr);
  EXPECT_EQ(window->GetShow()->SlideCount(), 2) << "the two selected items";
  EXPECT_TRUE(calls.SlideshowRunning(show));
  // The show and its view take their keys themselves; a browser window does not.
  EXPECT_TRUE(calls.IsPresentationTarget(window));
  EXPECT_TRUE(calls.IsPresentationTarget(window->GetShow()));
  EXPECT_FALSE(calls.IsPresentationTarget(document->GetWindow()));
  // While it is the current document, alerts show inside it.
  ASSERT_NE(dynamic_cast<CinemaShowDocument*>(shown), nullptr);
  // NewSlideshow is followed by an explicit selection here, because alerts go into the show only
  // while its document is the current one.
  PApplication::Get()->SelectDocument(shown);
  ASSERT_TRUE(calls.SlideshowIsCurrent());
  EXPECT_EQ(GetBrowserServices().CurrentBrowserDocument(PApplication::Get()->Documents()), document)
      << "the browser document behind the show is the one it started from";
  EXPECT_EQ(window->GetShow()->GetMessageItem(), nullptr);
  ShowAlert(nullptr, CString("The disk is full."), CString());
  EXPECT_NE(window->GetShow()->GetMessageItem(), nullptr);
  // The show counts as no longer running as soon as it is stopped, even though its document lives
  // on until the closing pass. That pass has to run before the review starts, so that Current() is
  // free again.
  calls.StopSlideshow(show, true);
  EXPECT_TRUE(shown->IsClosing());
  EXPECT_FALSE(calls.SlideshowRunning(show));
  CloseWhatIsClosing();
  EXPECT_EQ(FullscreenDocument::Current(), nullptr) << "closed with its window";

  ShellDocument* review = calls.NewReview(document, {0, 0, 0, 0});
  ASSERT_NE(review, nullptr);
  auto* reviewed = dynamic_cast<CinemaPreviewDocument*>(review);
  ASSERT_NE(reviewed, nullptr);
  auto* reviewWindow = dynamic_cast<CinemaPreviewWindow*>(reviewed->GetWindow());
  ASSERT_NE(reviewWindow, nullptr);
  EXPECT_EQ(reviewWindow->GetBrowser()->Cells().size(), 2u);
  calls.CloseReview(review, true);
  EXPECT_TRUE(reviewed->IsClosing());
  CloseWhatIsClosing();
  EXPECT_EQ(FullscreenDocument::Current(), nullptr);
}

TEST_F(PreviewPanel, AStartedReviewOrSlideshowComesToTheFrontThroughTheBrowsersOwnCalls) {
  // The program's calls, the browser's as well as the presentations'.
  UseBrowserDocuments();
  UsePresentations();
  const std::string folder = Folder("fronts");
  for (const char* name : {"a.jpg", "b.jpg"})
    File(std::string("fronts/") + name, 10);
  BrowserDocument* document = Open(folder);
  AdapterOf(document).selection = {Node(folder + "/a.jpg"), Node(folder + "/b.jpg")};
  ApplicationRequests& requests = process->Requests();

  requests.StartReviewMode(document, 0, 0, 0, 0);
  // The request hands no document back to the test, so the new review is picked up through
  // FullscreenDocument::Current(), and the slideshow further down in the same way.
  auto* review = dynamic_cast<CinemaPreviewDocument*>(FullscreenDocument::Current());
  ASSERT_NE(review, nullptr);
  EXPECT_EQ(process->GetCurrentDocument(), review);
  EXPECT_EQ(review->GetDocumentWindow(), review->GetWindow());
  ASSERT_NE(review->GetWindow(), nullptr);
  EXPECT_TRUE(review->GetWindow()->IsSelected());
  // The browser's own calls answer nothing of a presentation's.
  BrowserDocumentHost& calls = GetBrowserDocumentHost();
  EXPECT_FALSE(calls.SaveState(review));
  EXPECT_FALSE(calls.HasAdapter(review));
  EXPECT_TRUE(S(calls.PathOf(review)).empty());
  EXPECT_EQ(S(document->GetLeaf()->GetFilePath()), folder) << "the origin is untouched";
  EXPECT_TRUE(requests.EndPresentations(true));
  CloseWhatIsClosing();
  EXPECT_EQ(FullscreenDocument::Current(), nullptr);

  requests.StartSlideshow(document, 0, 0, 0, 0, false);
  auto* show = dynamic_cast<CinemaShowDocument*>(FullscreenDocument::Current());
  ASSERT_NE(show, nullptr);
  EXPECT_EQ(process->GetCurrentDocument(), show);
  ASSERT_NE(show->GetWindow(), nullptr);
  EXPECT_TRUE(show->GetWindow()->IsSelected());
  EXPECT_TRUE(requests.EndPresentations(true));
  CloseWhatIsClosing();
  EXPECT_EQ(FullscreenDocument::Current(), nullptr);
  EXPECT_NE(document->GetWindow(), nullptr) << "the browser window stays";
}

TEST_F(PreviewPanel, TheBackdropBlanksEveryDisplayBehindTheShowOnlyWithMoreThanOne) {
  UsePresentations();
  const std::string folder = Folder("blank");
  File("blank/a.jpg", 10);
  File("blank/b.jpg", 10);
  BrowserDocument* document = Open(folder);
  AdapterOf(document).selection = {Node(folder + "/a.jpg"), Node(folder + "/b.jpg")};
  PresentationHost& calls = GetPresentationHost();
  ShellDocument* show = calls.NewSlideshow(document, {0, 0, 0, 0}, false);
  ASSERT_NE(show, nullptr);
  auto* window = dynamic_cast<CinemaShowWindow*>(
      dynamic_cast<FullscreenDocument*>(show)->GetWindow());
  ASSERT_NE(window, nullptr);
  calls.ShowBackdrop(show, true);
  EXPECT_EQ(window->GetBackdrop(), nullptr) << "one display: nothing to blank";

  // The second display starts at x = 1280, where the first one ends, and is taller: 1024 against
  // 800. The rectangle around both is therefore 0, 0, 2560, 1024, and it also reaches below the
  // first display's lower edge.
  plat::SetMonitorsForTesting(std::vector<plat::MonitorInfo>{
      Tarvo::testing::Monitor(0, 0, 1280, 800, 22, true, 0),
      Tarvo::testing::Monitor(1280, 0, 2560, 1024, 0, false, 1)});
  // The desktop object keeps its own picture of the displays, so it is refreshed after the list is
  // replaced. The backdrop is then asked for again, since the earlier call with one display made
  // none.
  Tarvo::CDesktop::Get(true)->UpdateMonitors();
  calls.ShowBackdrop(show, true);
  BackdropWindow* backdrop = window->GetBackdrop();
  ASSERT_NE(backdrop, nullptr);
  EXPECT_TRUE(backdrop->IsOpen());
  Tarvo::CRectL covered;
  backdrop->GetGlobalFrame(covered);
  EXPECT_EQ(covered, Tarvo::CRectL(0, 0, 2560, 1024)) << "both displays";
  EXPECT_EQ(backdrop->GetEraser(nullptr).Data().foreground, Tarvo::CColor(0u)) << "black";
  // A repeated call must keep the existing window. The pointer comparison would fail if a second
  // backdrop were made in its place.
  calls.ShowBackdrop(show, true);
  EXPECT_EQ(window->GetBackdrop(), backdrop) << "made once";
  calls.ShowBackdrop(show, false);
  EXPECT_EQ(window->GetBackdrop(), nullptr);

  calls.ShowBackdrop(show, true); // the show's end takes it along
  calls.StopSlideshow(show, true);
  CloseWhatIsClosing();
  EXPECT_EQ(FullscreenDocument::Current(), nullptr);
  // The replaced display list does not belong to the fixture, so the single display is put back
  // and the desktop refreshed for the tests that run later.
  plat::SetMonitorsForTesting(std::vector<plat::MonitorInfo>{
      Tarvo::testing::Monitor(0, 0, 1280, 800, 22, true, 0)});
  Tarvo::CDesktop::Get(true)->UpdateMonitors();
}

TEST_F(PreviewPanel, TheWindowsFullScreenPreviewShowsItsItemsPausedAtTheStartItem) {
  UsePresentations();
  const std::string folder = Folder("preview");
  NodeList items;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
    items.push_back(Node(File(std::string("preview/") + name, 10)));
  BrowserDocument* document = Open(folder);
  const KelvraNodeRef second = *std::next(items.begin());
  // An empty list is refused with false and opens nothing, even though a start node is given.
  EXPECT_FALSE(ShowItemsFullScreen(*document->GetWindow(), NodeList(), second));
  ASSERT_TRUE(ShowItemsFullScreen(*document->GetWindow(), items, second));
  FullscreenDocument* shown = FullscreenDocument::Current();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetSourceDocument(), document);
  auto* window = dynamic_cast<CinemaShowWindow*>(shown->GetWindow());
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->GetShow(), nullptr);
  EXPECT_EQ(window->GetShow()->SlideCount(), 3);
  // The start node is the second of three items, so the show stands at index 1, counted from 0.
  EXPECT_EQ(window->GetShow()->CurrentIndex(), 1);
  EXPECT_FALSE(window->GetShow()->IsPlaying());
  GetPresentationHost().StopSlideshow(shown, true);
  CloseWhatIsClosing();
  EXPECT_EQ(FullscreenDocument::Current(), nullptr);
}

using MovieIcon = BrowserTest;

TEST_F(MovieIcon, AnItemWithoutAPictureShowsItsThemeIcon) {
  // A solid 16 x 16 square with alpha in the top byte and red in the next, so 0xFFFF0000 is opaque
  // red.
  const std::vector<uint32_t> red(16 * 16, 0xFFFF0000u);
  std::vector<uint32_t> words;
  plat::IconRef ref = plat::NewIconRefFromPixels(16, 16, red.data());
  // Reading the icon back at a small size first tells whether icons work in this environment at
  // all. If not, the reference is released here, because the skip leaves before the release
  // further down.
  if (!plat::IconRefPixels(ref, 4, words)) {
    plat::ReleaseIconRef(ref);
    GTEST_SKIP() << "no icons without a GUI application";
  }
  const KelvraNodeRef node = Node(File("song.mp3"));
  auto element = node->GetCacheElement();
  ASSERT_TRUE(element);
  element->SetIcon(boost::make_shared<Tarvo::CMaskIcon>(ref));
  // Gives up the test's own reference while the icon is still to be drawn below, so the mask icon
  // must hold one of its own.
  plat::ReleaseIconRef(ref);
  element->SetIconStatus(KelvraCore::InfosetStatus(CString("s"), KelvraCore::kStatusGood, 0));
  int32_t width = 0, height = 0;
  ASSERT_TRUE(MakeNodeMovieSource(node)->GetIconPixels(words, width, height));
  ASSERT_EQ(width, 128);
  ASSERT_EQ(height, 128);
  // Word 64 * 128 + 64 = 8256 is row 64, column 64 of the 128 x 128 result, near its centre and
  // away from edges that scaling could soften. Shifting by 24 leaves the alpha, and shifting by 16
  // with the mask leaves the red.
  EXPECT_EQ(words[64 * 128 + 64] >> 24, 0xFFu) << "opaque in the middle";
  EXPECT_EQ((words[64 * 128 + 64] >> 16) & 0xFF, 0xFFu) << "and red";
}

} // namespace
} // namespace KelvraUI::testing
