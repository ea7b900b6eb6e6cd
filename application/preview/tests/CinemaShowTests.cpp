// The full-screen document and window, and the slideshow: the monitor a
// presentation covers, the one full-screen document and its closing
// notice, the Preview panels' suspension, and stepping, playing and
// leaving a show with the next slide fetched ahead.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "ChildPeakMemory.h"
#include "application/preview/CinemaMovie.h"
#include "application/preview/CinemaShow.h"
#include "application/preview/CinemaShowDocument.h"
#include "application/shell/ApplicationRequests.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/PreviewPanelServices.h"
#include "application/shell/tests/PreviewPanelServicesFake.h"
#include "formats/jpeg/DexJPEG.h"
#include "framework/drawing/CImagePort.h"
#include "framework/runtime/CManualClock.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CContext.h"
#include "framework/windows/CDesktop.h"
#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWin.h"
#include "platform/win/PlatWinTesting.h"

using namespace KelvraUI;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

/// Two monitors side by side; the source window lies mostly on the second.
class FullscreenFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() { plat::InitEventLoop(0, nullptr, true); }
  void SetUp() override {
    // Rectangles are top, left, bottom, right. The main monitor is 1920 x 1080 at the origin; the
    // second starts at its right edge, x = 1920, and is 1600 x 1200.
    plat::MonitorInfo main, second;
    main.bounds = main.work = plat::Rect{0, 0, 1080, 1920};
    main.main = true;
    second.bounds = second.work = plat::Rect{0, 1920, 1200, 3520};
    second.displayID = 1;
    SetMonitors({main, second});
    // Made after the monitors are set, so it starts with the two-monitor desktop in place.
    app = std::make_unique<PApplication>("com.tovik.Kelvra.ShowTests");
    app->Services().SetPreviewPanels(&panels);
  }
  void TearDown() override {
    app.reset();
    // The flag is static and outlives the application. Set back here in case a test ends while it
    // is still off.
    PApplication::SetPreviewPanelsMayResume(true);
    plat::SetMonitorsForTesting(std::nullopt);
    Tarvo::CDesktop::Get(true)->UpdateMonitors();
  }
  static void SetMonitors(std::vector<plat::MonitorInfo> monitors) {
    // Both steps are needed: the first replaces what the platform reports, the second makes the
    // desktop read it again.
    plat::SetMonitorsForTesting(std::move(monitors));
    Tarvo::CDesktop::Get(true)->UpdateMonitors();
  }
  static std::array<uint8_t, 4> NoOptions() { return {0, 0, 0, 0}; }

  /// The browser document the presentation starts from.
  struct Source : KelvraUI::ShellDocument {
    KelvraUI::ShellDocumentKind GetShellKind() const override { return KelvraUI::ShellDocumentKind::kBrowser; }
  } source;
  /// The source window's bounds, and the panels' suspensions and resumes.
  struct Panels final : FakePreviewPanelServices {
    bool SourceWindowBounds(ShellDocument*, CRectL& bounds) override {
      // 800 points wide, of which 1800 to 1920 lie on the main monitor and 1920 to 2600 on the
      // second: 120 against 680, so the second holds most of it.
      bounds = CRectL(1800, 100, 2600, 700);
      return true;
    }
    void SuspendPreviewPanels() override { ++suspended; }
    void ResumePreviewPanels() override { ++resumed; }
    // Counts of calls, not a state: after a window has come and gone both stand at 1.
    int suspended = 0, resumed = 0;
  } panels;
  std::unique_ptr<PApplication> app;
};

// Counts only the closing notice of the broadcaster it is added to; other notices from the same
// document are ignored.
struct ClosingListener : Tarvo::CListener {
  int closed = 0;
  void HandleBroadcast(const Tarvo::CBroadcast& b, Tarvo::CBroadcaster*) override {
    if (b.ID() == kNote_FullscreenClosed.ID())
      ++closed;
  }
};

TEST_F(FullscreenFixture, CoversTheMonitorThatHoldsMostOfTheSourceWindow) {
  auto* document =
      new FullscreenDocument(app->Services(), nullptr, &source, Tarvo::CObjID(), false, 1, 0);
  FullscreenWindow on(document, &source, 14, Tarvo::CFlags<unsigned long>(0), Tarvo::CWindowState(),
                      Tarvo::CObjID(), false, NoOptions());
  EXPECT_EQ(on.ChooseMonitorBounds(), CRectL(1920, 0, 3520, 1200));
  // Without a source document there is no window to go by, and the main monitor is chosen.
  FullscreenWindow without(document, nullptr, 14, Tarvo::CFlags<unsigned long>(0),
                           Tarvo::CWindowState(), Tarvo::CObjID(), false, NoOptions());
  EXPECT_EQ(without.ChooseMonitorBounds(), CRectL(0, 0, 1920, 1080));
  plat::MonitorInfo only;
  only.bounds = only.work = plat::Rect{0, 0, 900, 1440};
  only.main = true;
  // The source window now lies wholly outside the one monitor left, which ends at x = 1440. The
  // same window object is asked again, so the choice follows the monitors of the moment, and falls
  // back to the main one.
  SetMonitors({only});
  EXPECT_EQ(on.ChooseMonitorBounds(), CRectL(0, 0, 1440, 900));
  delete document;
}

TEST_F(FullscreenFixture, IsTheOneFullscreenDocumentAndSaysOnceThatItClosed) {
  ClosingListener listener;
  auto* first =
      new FullscreenDocument(app->Services(), nullptr, &source, Tarvo::CObjID(), false, 0, 0);
  EXPECT_EQ(FullscreenDocument::Current(), first);
  auto* second =
      new FullscreenDocument(app->Services(), nullptr, &source, Tarvo::CObjID(), false, 0, 0);
  // A newer document takes the place over while the older one still exists.
  EXPECT_EQ(FullscreenDocument::Current(), second);
  // Added to the second document alone, so the count at the end is about that one and is not
  // raised by deleting the first.
  second->AddListener(&listener);
  delete first; // no longer the full-screen one: the pointer stays
  EXPECT_EQ(FullscreenDocument::Current(), second);
  // Deleting the one in place clears the pointer and sends the notice, once.
  delete second;
  EXPECT_EQ(FullscreenDocument::Current(), nullptr);
  EXPECT_EQ(listener.closed, 1);
}

TEST_F(FullscreenFixture, SuspendsThePreviewPanelsWhileItExistsUnlessAReplacementComes) {
  auto* document =
      new FullscreenDocument(app->Services(), nullptr, &source, Tarvo::CObjID(), false, 0, 0);
  {
    // The inner scope is what ends the window: panels are suspended as it is constructed and
    // resumed as it is destroyed, with no call to open or close it.
    FullscreenWindow window(document, &source, 14, Tarvo::CFlags<unsigned long>(0),
                            Tarvo::CWindowState(), Tarvo::CObjID(), false, NoOptions());
    EXPECT_EQ(panels.suspended, 1);
    EXPECT_EQ(panels.resumed, 0);
  }
  EXPECT_EQ(panels.resumed, 1);
  {
    FullscreenWindow window(document, &source, 14, Tarvo::CFlags<unsigned long>(0),
                            Tarvo::CWindowState(), Tarvo::CObjID(), false, NoOptions());
    // Read when the window is destroyed. That window then skips its resume and turns the flag back
    // on, so one replacement is covered and the next window behaves as usual.
    PApplication::SetPreviewPanelsMayResume(false); // a replacement is starting
  }
  EXPECT_EQ(panels.resumed, 1);
  EXPECT_TRUE(PApplication::PreviewPanelsMayResume());
  // A derived window whose construction throws still resumes them.
  struct Throwing : FullscreenWindow {
    explicit Throwing(FullscreenDocument* d)
        : FullscreenWindow(d, nullptr, 14, Tarvo::CFlags<unsigned long>(0), Tarvo::CWindowState(),
                           Tarvo::CObjID(), false, {0, 0, 0, 0}) {
      // By now the base class is fully constructed, so C++ runs its destructor although the
      // derived object never comes to exist. The resume must therefore sit in the base destructor.
      throw std::runtime_error("no show");
    }
  };
  EXPECT_THROW(Throwing{document}, std::runtime_error);
  // Three windows were constructed: the plain one, the one with a replacement coming and the
  // throwing one. The middle one did not resume, hence 3 and 2.
  EXPECT_EQ(panels.suspended, 3);
  EXPECT_EQ(panels.resumed, 2);
  delete document;
}

TEST_F(FullscreenFixture, AnOpenedShowCoversTheSecondMonitorAndLeavesOnEscape) {
  // Opening a real window needs a GUI session; without one the test is skipped, not failed.
  if (!plat::HaveWindows())
    GTEST_SKIP() << "no GUI application";
  struct One : CinemaShowSource {
    int32_t Count() const override { return 1; }
    bool Fetch(int32_t, int32_t, int32_t, CinemaSlide& out) override {
      out.width = out.height = 8;
      // 64 words for the 8 x 8 slide, opaque mid grey.
      out.pixels.assign(64, 0xFF808080u);
      return true;
    }
  };
  ClosingListener listener;
  auto* document =
      new FullscreenDocument(app->Services(), nullptr, &source, Tarvo::CObjID(), false, 1, 0);
  document->AddListener(&listener);
  // The document is opened before a window is made over it, and that window is left for the
  // document to delete.
  document->Open();
  auto* window = new CinemaShowWindow(*document, std::make_shared<One>(),
                                                SlideshowOptions(), 0, false);
  window->Open();
  plat::Rect content{};
  // The content area has to equal the whole of the second monitor, with nothing taken off for a
  // title bar or frame.
  plat::GetWindowBounds(window->GetOSWindow(), plat::kWindowContentRgn, &content);
  EXPECT_EQ(content.left, 1920);
  EXPECT_EQ(content.top, 0);
  EXPECT_EQ(content.right, 3520);
  EXPECT_EQ(content.bottom, 1200);
  EXPECT_TRUE(plat::IsWindowFullScreen(window->GetOSWindow()));
  ASSERT_NE(window->GetShow(), nullptr);
  // 3520 - 1920 = 1600 wide and 1200 high, one view pixel for each monitor pixel.
  EXPECT_EQ(window->GetShow()->GetViewSizeInPixels(), (CinemaPixelSize{1600, 1200}));
  EXPECT_EQ(panels.suspended, 1);
  // Escape closes the document, which deletes its window.
  EXPECT_TRUE(window->GetShow()->HandleKeyboard(Tarvo::CKeyboardMessage(
      Tarvo::kMsg_KeyDown.ID(), Tarvo::CKeyboardKey(53, 27), Tarvo::CKeyboardMod(), false)));
  EXPECT_TRUE(document->IsClosing());
  // Escape has just marked the document as closing. The deletion is what takes the window down,
  // sends the notice and lets the panels resume.
  delete document;
  EXPECT_EQ(listener.closed, 1);
  EXPECT_EQ(panels.resumed, 1);
}

// The slideshow document ---------------------------------------------------------------

/// One grey slide.
struct GreySource : CinemaShowSource {
  int32_t Count() const override { return 1; }
  bool Fetch(int32_t, int32_t, int32_t, CinemaSlide& out) override {
    out.width = out.height = 8;
    out.pixels.assign(64, 0xFF808080u);
    return true;
  }
};

/// Windows over one grey slide, or windows whose opening fails.
class SlideshowDocument : public FullscreenFixture {
protected:
  void SetUp() override {
    FullscreenFixture::SetUp();
    // The maker is static, shared by all slideshow documents, so the earlier one is remembered and
    // put back in TearDown. That also undoes a maker which a test sets for itself.
    fPreviousMaker = CinemaShowDocument::SetWindowMaker(&Grey);
  }
  void TearDown() override {
    CinemaShowDocument::SetWindowMaker(fPreviousMaker);
    FullscreenFixture::TearDown();
  }
  static CinemaShowWindow* Grey(CinemaShowDocument& owner, const CinemaShowWindow::Setup& setup) {
    // Of the setup only the start flag is passed on here. The options and nodes that the tests
    // check are read back through GetSetup.
    return new CinemaShowWindow(owner, std::make_shared<GreySource>(), SlideshowOptions(), 0, setup.start);
  }
  /// The window closes as its owner's check closes a child: closed, its
  /// owner told, then deleted.
  static void CloseWindow(CinemaShowDocument& document) {
    // Fetched before the close, because afterwards the document may hold a replacement or nothing
    // at all. The deletion comes last, as JustClosed is still given the pointer.
    CinemaShowWindow* window = document.GetShowWindow();
    window->Close();
    document.JustClosed(window);
    delete window;
  }
  CinemaShowDocument::WindowMaker fPreviousMaker = nullptr;
};

TEST_F(SlideshowDocument, AWindowWithoutTheMarkEndsTheShow) {
  if (!plat::HaveWindows())
    GTEST_SKIP() << "no GUI application";
  // The true is the start flag and the braces are the show options; both are expected to arrive in
  // the window that the document makes as it opens.
  auto* document = new CinemaShowDocument(app->Services(), nullptr, &source, true, {1, 0, 1, 1});
  document->Open();
  ASSERT_NE(document->GetShowWindow(), nullptr);
  EXPECT_EQ(FullscreenDocument::Current(), document);
  EXPECT_EQ(document->GetShowWindow()->GetSetup().options, (ShowOptions{1, 0, 1, 1}));
  EXPECT_TRUE(document->GetShowWindow()->IsPlaying()) << "made with the start flag";
  CloseWindow(*document);
  // No mark was left on the window, so the document takes its closing as the end of the show.
  EXPECT_TRUE(document->IsClosing());
  EXPECT_EQ(document->GetShowWindow(), nullptr);
  delete document;
}

TEST_F(SlideshowDocument, AMarkedWindowIsReplacedOnTheSavedShowPlayingOrPausedAsItWas) {
  if (!plat::HaveWindows())
    GTEST_SKIP() << "no GUI application";
  for (bool playing : {true, false}) {
    SCOPED_TRACE(playing);
    auto* document = new CinemaShowDocument(app->Services(), nullptr, &source, true, {1, 1, 0, 1});
    document->Open();
    CinemaShowWindow* old = document->GetShowWindow();
    ASSERT_NE(old, nullptr);
    CinemaShowWindow::SavedShow saved;
    // Three empty nodes are enough: the test checks how many come back, not what they are.
    saved.nodes.resize(3);
    saved.index = 2;
    saved.playing = playing;
    // The mark goes on the window that is about to close. The document finds the saved show there
    // when it is told of the closing.
    old->MarkForReopen(saved);
    CloseWindow(*document);
    CinemaShowWindow* now = document->GetShowWindow();
    ASSERT_NE(now, nullptr);
    // The replacement is made during the close, before the old window is deleted, so the two
    // addresses have to differ.
    EXPECT_NE(now, old);
    EXPECT_FALSE(document->IsClosing());
    EXPECT_TRUE(now->IsOpen());
    // Follows the saved state and not the start flag of the document, which is true in both
    // rounds.
    EXPECT_EQ(now->IsPlaying(), playing);
    const CinemaShowWindow::Setup& s = now->GetSetup();
    EXPECT_TRUE(s.fullScreen);
    EXPECT_EQ(s.nodes.size(), 3u);
    EXPECT_EQ(s.index, 2);
    // The first three options return as given, {1, 1, 0}. The fourth was 1 and comes back as 0,
    // while finalOption is true in the new setup.
    EXPECT_EQ(s.options, (ShowOptions{1, 1, 0, 0}));
    EXPECT_TRUE(s.finalOption);
    delete document;
  }
}

TEST_F(SlideshowDocument, AWindowThatCannotBeMadeAgainClosesTheDocument) {
  if (!plat::HaveWindows())
    GTEST_SKIP() << "no GUI application";
  struct Broken : CinemaShowWindow {
    using CinemaShowWindow::CinemaShowWindow;
    // Construction succeeds and opening fails, so at the moment of the failure the window already
    // exists and has to be cleaned up.
    void DoOpen() override { throw std::runtime_error("no display"); }
  };
  auto* document = new CinemaShowDocument(app->Services(), nullptr, &source, true, {});
  document->Open();
  ASSERT_NE(document->GetShowWindow(), nullptr);
  document->GetShowWindow()->MarkForReopen({});
  // Swapped after the first window has opened, so only the replacement fails.
  CinemaShowDocument::SetWindowMaker([](CinemaShowDocument& owner, const CinemaShowWindow::Setup&)
                                         -> CinemaShowWindow* {
    return new Broken(owner, std::make_shared<GreySource>(), SlideshowOptions(), 0, false);
  });
  CloseWindow(*document);
  EXPECT_EQ(document->GetShowWindow(), nullptr);
  // With no window to show, the document closes instead of staying behind as a full-screen
  // document without content.
  EXPECT_TRUE(document->IsClosing());
  EXPECT_EQ(document->ChildCount(), 0u); // the half-made window is gone
  delete document;
}

TEST_F(SlideshowDocument, AlertTextsShowOverTheSlides) {
  if (!plat::HaveWindows())
    GTEST_SKIP() << "no GUI application";
  auto* document = new CinemaShowDocument(app->Services(), nullptr, &source, false, {});
  document->Open();
  CinemaShowWindow* window = document->GetShowWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->GetShow(), nullptr);
  // There is no message item until a message is shown, so the change below can come from
  // ShowMessage alone.
  EXPECT_EQ(window->GetShow()->GetMessageItem(), nullptr);
  document->ShowMessage(CString("The disk is full."), CString("Make room and try again."));
  EXPECT_NE(window->GetShow()->GetMessageItem(), nullptr);
  delete document;
}

// The slideshow ----------------------------------------------------------------------

/// Slides of one colour each, counting fetches.
struct ColourSource : CinemaShowSource {
  explicit ColourSource(int32_t n) : count(n) {}
  int32_t Count() const override { return count; }
  bool Fetch(int32_t index, int32_t maxWidth, int32_t maxHeight, CinemaSlide& out) override {
    // Noted before the outcome is known, so a fetch that fails is in the list as well. The order
    // of entries is the order of the requests.
    fetched.push_back(index);
    out.width = std::min(maxWidth, 40);
    out.height = std::min(maxHeight, 30);
    // The index goes into the lowest byte, blue: slide 2 gives 0xFF000050.
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0xFF000000u | (index * 40u));
    out.name = CString(("slide " + std::to_string(index)).c_str());
    return index != broken;
  }
  int32_t count;
  // No slide has index -1, so by default every fetch succeeds.
  int32_t broken = -1;
  std::vector<int32_t> fetched;
};

// Drives a CinemaShow directly, without a document or window, in a view of 160 x 120. Time moves
// when a test advances the manual clock, so slide durations pass without waiting.
class ShowFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() { plat::InitEventLoop(0, nullptr, true); }
  void SetUp() override {
    show = std::make_unique<CinemaShow>(UnsetServices(), context, CRectL(0, 0, 160, 120), 0, 0,
                                        Tarvo::CObjID());
    show->InitializeHierarchy();
    source = std::make_shared<ColourSource>(3);
  }
  bool Key(uint32_t code) {
    return show->HandleKeyboard(Tarvo::CKeyboardMessage(Tarvo::kMsg_KeyDown.ID(),
                                                        Tarvo::CKeyboardKey(code, 0),
                                                        Tarvo::CKeyboardMod(), false));
  }

  Tarvo::CManualClock clock;
  Tarvo::CImage image{Tarvo::kRGBImage, 32, 160, 120};
  Tarvo::CMessenger supervisor;
  Tarvo::CContext context{&supervisor, image, CRectL(0, 0, 160, 120), 0, Tarvo::CObjID()};
  // Declared after the context it was made with, so it is destroyed first. There is no TearDown to
  // do this by hand.
  std::unique_ptr<CinemaShow> show;
  std::shared_ptr<ColourSource> source;
};

TEST_F(ShowFixture, StepsToTheSlideFetchedAheadAndWraps) {
  show->Start(source, 0, false);
  ASSERT_NE(show->CurrentItem(), nullptr);
  EXPECT_TRUE(show->CurrentItem()->IsVisible());
  // Start fetches just the slide it shows; the next one waits for idle time.
  EXPECT_EQ(source->fetched, (std::vector<int32_t>{0}));
  clock.Advance(Tarvo::CSystemTime(0.01)); // the idle step fetches the next
  ASSERT_NE(show->AheadItem(), nullptr);
  EXPECT_EQ(show->AheadIndex(), 1);
  EXPECT_FALSE(show->AheadItem()->IsVisible());
  // Kept to prove that the step shows this very item and does not build another.
  CinemaImage* ahead = show->AheadItem();
  EXPECT_TRUE(Key(124));
  EXPECT_EQ(show->CurrentIndex(), 1);
  EXPECT_EQ(show->CurrentItem(), ahead); // no fetch on the step itself
  // Slide 2 is not in the list yet: the clock has not moved since the step, so no idle step has
  // looked ahead again.
  EXPECT_EQ(source->fetched, (std::vector<int32_t>{0, 1}));
  EXPECT_TRUE(show->CurrentItem()->IsVisible());
  EXPECT_TRUE(Key(123));
  // The second step back leaves slide 0 and wraps: 1, 0, 2.
  EXPECT_TRUE(Key(123));
  EXPECT_EQ(show->CurrentIndex(), 2);
  // The picture fills the view's height at its aspect (fitted border).
  const CinemaSize size = show->CurrentItem()->GetSize();
  EXPECT_FLOAT_EQ(size.height, show->GetVisibleSizeAtDepth(0).height);
}

TEST_F(ShowFixture, PlaysAtTheSlideDurationAndPausesAtTheEndWithoutRepeat) {
  SlideshowOptions options;
  options.slideDuration = kDuration2;
  show->SetOptions(options);
  show->Start(source, 0, true);
  EXPECT_TRUE(show->IsPlaying());
  clock.Advance(Tarvo::CSystemTime(2.0));
  EXPECT_EQ(show->CurrentIndex(), 1);
  clock.Advance(Tarvo::CSystemTime(2.0));
  EXPECT_EQ(show->CurrentIndex(), 2);
  // Slide 2 is the last. Without repeat the time running out does not move on but pauses the show
  // on it.
  clock.Advance(Tarvo::CSystemTime(2.0));
  EXPECT_EQ(show->CurrentIndex(), 2);
  EXPECT_FALSE(show->IsPlaying());
  EXPECT_TRUE(Key(49)); // Space plays again
  EXPECT_TRUE(show->IsPlaying());
  // Set while the show already plays on the last slide; the next time-out then goes on to slide 0
  // instead of pausing.
  show->SetRepeat(true);
  clock.Advance(Tarvo::CSystemTime(2.0));
  EXPECT_EQ(show->CurrentIndex(), 0);
  EXPECT_TRUE(Key(49));
  EXPECT_FALSE(show->IsPlaying());
}

TEST_F(ShowFixture, EscapeLeavesAndASlideThatCannotBeHadShowsNothing) {
  int left = 0;
  show->SetLeaveCallback([&left](CinemaShow&) { ++left; });
  source->broken = 1;
  // Starts on the very slide whose fetch fails, and playing, so that Escape has something to stop.
  show->Start(source, 1, true);
  EXPECT_EQ(show->CurrentItem(), nullptr);
  // Escape must still work with no item on screen: it calls back once and stops the playing.
  EXPECT_TRUE(Key(53));
  EXPECT_EQ(left, 1);
  EXPECT_FALSE(show->IsPlaying());
}

/// Slide 1 is the ffmpeg-made clip of the platform's movie tests (60 grey
/// frames of 64 x 32); the others are pictures.
struct MovieShowSource : ColourSource {
  struct Clip : CinemaMovieSource {
    void AcquireFileWhenMissing() override {}
    uint32_t GetDynamicMediaType() override { return 0; }
    std::string GetPath() override { return "../../platform/movie/tests/data/frames60.mov"; }
    bool GetAnimatedThumbnail(std::string& bytes) override {
      bytes.clear();
      return false;
    }
    std::string GetRenderedMoviePath() override { return std::string(); }
    // Returns another clip whatever the path, so the same file is played by whichever route it is
    // asked for.
    std::unique_ptr<CinemaMovieSource> ForPath(const std::string&) override { return std::make_unique<Clip>(); }
    bool GetIconPixels(std::vector<uint32_t>&, int32_t&, int32_t&) override { return false; }
  };
  MovieShowSource() : ColourSource(3) {}
  std::unique_ptr<CinemaMovieSource> MovieAt(int32_t index) override {
    // Null means that there is no movie at this index, and the slide then comes from Fetch as a
    // picture.
    return index == 1 ? std::make_unique<Clip>() : nullptr;
  }
};

// The clip is 64 x 32, which is 2:1, in a 4:3 view. The width is therefore the tighter side: 160 x
// 80 in view points.
TEST_F(ShowFixture, AShownMovieAsksItsAutoPlayAndPlaysAndPausesWithTheShow) {
  PPreferences prefs("com.tovik.Kelvra.ShowMovieTests");
  // Removed here and again at the end, so that neither a value from an earlier run nor the one set
  // below decides what a movie does by default.
  prefs.RemoveValue(CString("VideoAutoPlay"), true);
  auto movies = std::make_shared<MovieShowSource>();
  show->Start(movies, 0, false);
  EXPECT_EQ(show->CurrentMovie(), nullptr);
  EXPECT_TRUE(Key(124));
  CinemaMovie* movie = show->CurrentMovie();
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->GetName(), CString("frames60.mov"));
  EXPECT_TRUE(movie->IsVisible());
  EXPECT_FALSE(movie->IsPlaying()) << "a video without stored preferences waits";
  // Fitted by its natural size, 64 x 32, to the view's width.
  EXPECT_FLOAT_EQ(movie->GetSize().width, show->GetVisibleSizeAtDepth(0).width);
  // Space starts the show and the movie together, although the movie was waiting when it appeared.
  EXPECT_TRUE(Key(49));
  EXPECT_TRUE(show->IsPlaying());
  EXPECT_TRUE(movie->IsPlaying());
  ASSERT_NE(show->GetAnimationTimer(), nullptr);
  EXPECT_TRUE(show->GetAnimationTimer()->IsTicking()) << "its frames come on the view's ticks";
  EXPECT_TRUE(Key(49));
  EXPECT_FALSE(show->IsPlaying());
  EXPECT_FALSE(movie->IsPlaying());

  // With auto play stored, the movie starts as it is shown.
  prefs.SetBool(CString("VideoAutoPlay"), true);
  // Steps off the movie and back on, since the auto play setting is asked when a movie is shown.
  // The show itself stays paused, so the playing below comes from the setting.
  EXPECT_TRUE(Key(123));
  EXPECT_EQ(show->CurrentMovie(), nullptr);
  EXPECT_TRUE(Key(124));
  ASSERT_NE(show->CurrentMovie(), nullptr);
  EXPECT_TRUE(show->CurrentMovie()->IsPlaying());
  prefs.RemoveValue(CString("VideoAutoPlay"), true);
}

/// A 96 x 64 JPEG by the program's encoder: red left half, blue right.
std::vector<uint8_t> TwoColourJpeg(bool grey) {
  const int w = 96, h = 64, channels = grey ? 1 : 3;
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * channels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Samples are interleaved: pixel (x, y) starts at (y * 96 + x) * channels, so in colour (1,
      // 0) starts at byte 3.
      uint8_t* p = &pixels[(static_cast<size_t>(y) * w + x) * channels];
      if (grey)
        p[0] = x < w / 2 ? 40 : 210;
      else {
        p[0] = x < w / 2 ? 230 : 20;
        p[1] = 20;
        p[2] = x < w / 2 ? 20 : 230;
      }
    }
  std::vector<uint8_t> out;
  DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
  DexJPEGWriter writer{&out,
                       [](void* user, uint8_t* buffer, uint32_t size, uint32_t* written) -> uint8_t {
                         // The encoder hands its output over in pieces; each is appended to the
                         // vector passed as the user pointer. The count is reported only if asked
                         // for, and 1 means that all went well.
                         auto* o = static_cast<std::vector<uint8_t>*>(user);
                         o->insert(o->end(), buffer, buffer + size);
                         if (written != nullptr)
                           *written = size;
                         return 1;
                       },
                       nullptr};
  DexJPEGEncodeOptions options;
  DexJPEGEncodeOptionsInitDefault(&options);
  DexJPEGEncoder* encoder = nullptr;
  // Zero is success. On failure the result is an empty vector, which the callers assert against
  // before they use the picture.
  if (DexJPEGEncoderCreate(writer, options, &encoder) != 0)
    return {};
  DexJPEGImageContent content{};
  // Each channel points at its first sample inside the same buffer. With a pixel stride of 3 and a
  // row stride of 96 * 3 = 288 bytes, green of pixel x in row y is at 1 + 3x + 288y.
  for (int i = 0; i < channels; ++i)
    content.channels[i] = pixels.data() + i;
  content.pixelStride = channels;
  content.rowStride = w * channels;
  content.channelCount = static_cast<uint8_t>(channels);
  const DexJPEGHeader header{static_cast<uint16_t>(w), static_cast<uint16_t>(h),
                             static_cast<uint8_t>(channels),
                             grey ? DexJPEGColorSpaceGray : DexJPEGColorSpaceRGB};
  const bool ok = DexJPEGEncoderWriteContent(encoder, header, content) == 0;
  // Released whether or not the writing succeeded, which is why the result was stored first.
  DexJPEGEncoderRelease(encoder);
  return ok ? out : std::vector<uint8_t>();
}

TEST(SlideshowFetch, DecodesAJpegFittedIntoTheViewAsDisplayWords) {
  for (bool grey : {false, true}) {
    const std::vector<uint8_t> jpeg = TwoColourJpeg(grey);
    ASSERT_FALSE(jpeg.empty());
    // The 3:2 picture is fitted and not enlarged. In 48 x 48 the width binds and gives 48 x 32; in
    // 30 x 64 it gives 30 x 20; 200 x 200 has room to spare and the size stays 96 x 64.
    struct Case {
      int32_t maxWidth, maxHeight, width, height;
    } cases[] = {{48, 48, 48, 32}, {30, 64, 30, 20}, {200, 200, 96, 64}};
    for (const Case& c : cases) {
      CinemaSlide slide;
      ASSERT_TRUE(DecodeFittedJpeg(jpeg.data(), jpeg.size(), c.maxWidth, c.maxHeight, slide));
      EXPECT_EQ(slide.width, c.width);
      EXPECT_EQ(slide.height, c.height);
      ASSERT_EQ(slide.pixels.size(), static_cast<size_t>(slide.width) * slide.height);
      // Samples the middle row near either end, well away from the edge at half width where
      // scaling and JPEG loss mix the two colours. At 48 x 32 the indices are 16 * 48 + 2 = 770
      // and 16 * 48 + 45 = 813.
      const uint32_t left = slide.pixels[static_cast<size_t>(slide.height / 2) * slide.width + 2];
      const uint32_t right =
          slide.pixels[static_cast<size_t>(slide.height / 2) * slide.width + slide.width - 3];
      EXPECT_EQ(left >> 24, 0xFFu);
      if (grey) {
        // A grey value is in all three colour bytes, so one is read from green and one from blue.
        // The tolerance of 12 allows for JPEG loss.
        EXPECT_NEAR(static_cast<int>((left >> 8) & 0xFF), 40, 12);
        EXPECT_NEAR(static_cast<int>(right & 0xFF), 210, 12);
      } else {
        // Red sits in bits 16 to 23 and blue in bits 0 to 7. Were the two swapped, the left half
        // would fail at once.
        EXPECT_GT((left >> 16) & 0xFF, 180u) << c.maxWidth;
        EXPECT_LT(left & 0xFF, 80u);
        EXPECT_GT(right & 0xFF, 180u);
        EXPECT_LT((right >> 16) & 0xFF, 80u);
      }
    }
  }
  CinemaSlide slide;
  // Begins with the two bytes that start a JPEG, but no marker follows, so checking the start
  // alone is not enough to refuse it. The empty input below must be refused without reading
  // through the null pointer.
  const uint8_t junk[] = {0xFF, 0xD8, 0x00, 0x01};
  EXPECT_FALSE(DecodeFittedJpeg(junk, sizeof junk, 100, 100, slide));
  EXPECT_FALSE(DecodeFittedJpeg(nullptr, 0, 100, 100, slide));
}

TEST(SlideshowFetch, AFrameItsBytesCannotFillTakesNoMemory) {
  // The 96 x 64 picture (a few hundred bytes) with its frame set to
  // 65535 x 65535: refused after its header, before the codec or the slide
  // takes pixel memory (a quarter-scale slide of it would be 1 GB).
  const std::vector<uint8_t> picture = TwoColourJpeg(false);
  ASSERT_FALSE(picture.empty());
  ASSERT_LT(picture.size(), 2048u);
  std::size_t frame = 0;
  // Looks for the baseline frame marker, 0xFF 0xC0. The bound keeps the nine bytes from the marker
  // to the end of the width inside the data, and the assertion after the loop tells a find from
  // running out.
  while (frame + 9 < picture.size() && !(picture[frame] == 0xFF && picture[frame + 1] == 0xC0))
    ++frame;
  ASSERT_LT(frame + 9, picture.size()) << "no baseline frame header";
  std::vector<uint8_t> bomb = picture;
  // After the marker come two bytes of length and one of precision, so the height is at offsets 5
  // and 6 and the width at 7 and 8. Filling all four with 0xFF gives 65535 for both.
  for (std::size_t i = frame + 5; i < frame + 9; ++i)
    bomb[i] = 0xFF; // 65535 x 65535
  // Run in a child process so that the memory peak measured belongs to this one call and not to
  // what earlier tests used.
  const kelvra_testing::ChildRun run = kelvra_testing::RunInChild([&] {
    CinemaSlide slide;
    return DecodeFittedJpeg(bomb.data(), bomb.size(), 1920, 1080, slide) ? 1 : 0;
  });
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.answer, 0);
  // 64 << 20 is 67,108,864 bytes, or 64 MiB: room for ordinary overhead, yet far below what pixels
  // of the claimed frame would take.
  EXPECT_LT(run.peakGrowth, int64_t(64) << 20);
}

TEST(SlideshowOptions, ReadsStoredNamesByTheirRules) {
  EXPECT_EQ(TransitionFromName(CString("Dissolve")), 6);
  EXPECT_EQ(TransitionFromName(CString("Wipe")), 3);
  EXPECT_EQ(TransitionName(8), CString("FlippinFade"));
  EXPECT_EQ(DisplayDurationFromName(CString("10sec")), kDuration10);
  // A duration that is not in the table falls back to five seconds, which is also the default of
  // the options.
  EXPECT_EQ(DisplayDurationFromName(CString("7sec")), kDuration5);
  EXPECT_EQ(ZoomFromName(CString("8x")), 3);
  EXPECT_EQ(ZoomFromName(CString("3x")), 0);
  EXPECT_EQ(BorderFromName(CString("Matted")), kBorderMatted);
  // Names are matched by case, so the lower-case form counts as unknown and falls back to fitted.
  EXPECT_EQ(BorderFromName(CString("matted")), kBorderFitted);
  EXPECT_EQ(BorderFromName(CString("Filled")), kBorderFilled);
  struct Caption {
    const char* name;
    // The digits do not equal the modes: "4" is mode 1, "3" is mode 2 and "2" is mode 3. An
    // unknown name such as "x" gives mode 3, not off.
    int32_t mode;
  } captions[] = {{"Off", 0}, {"1", 0}, {"4", 1}, {"Compact", 2}, {"3", 2}, {"2", 3}, {"x", 3}};
  for (const Caption& c : captions)
    EXPECT_EQ(CaptionModeFromName(CString(c.name)), c.mode) << c.name;
  const SlideshowOptions defaults;
  EXPECT_EQ(defaults.slideDuration, kDuration5);
  EXPECT_EQ(defaults.transition, 6);
  EXPECT_FLOAT_EQ(defaults.transitionSpeed, 0.6f);
}

TEST(SlideshowOptions, WritesValueNamesThatReadBack) {
  struct Name {
    CString (*name)(int32_t);
    int32_t (*value)(const CString&);
    // How many values the table holds; 0 up to one below it are tried. A value added to a table
    // needs its count raised here to be covered.
    int32_t count;
  } names[] = {{TransitionName, TransitionFromName, 14},
               {DisplayDurationName, DisplayDurationFromName, 5},
               {ZoomName, ZoomFromName, 4},
               {BorderName, BorderFromName, 3},
               {CaptionModeName, CaptionModeFromName, 4}};
  for (const Name& n : names)
    for (int32_t v = 0; v < n.count; ++v)
      EXPECT_EQ(n.value(n.name(v)), v) << n.name(v).UTF8String();
  // Spelled out because the round trip would also pass if a name were wrong in both directions.
  // These are the stored forms that have to stay as they are.
  EXPECT_EQ(BorderName(kBorderFilled), CString("Filled"));
  EXPECT_EQ(CaptionModeName(1), CString("PageNumbers"));
  EXPECT_EQ(ZoomName(2), CString("4x"));
  EXPECT_EQ(DisplayDurationName(0), CString("Manual"));
  // A value outside a table has no stored name of its own.
  for (int32_t v : {-1, 99}) {
    // Tried just below the range and far above it, so both ends of the lookup are checked before
    // the table is read.
    EXPECT_EQ(DisplayDurationName(v), CString("Unknown"));
    EXPECT_EQ(ZoomName(v), CString("Unknown"));
    EXPECT_EQ(BorderName(v), CString("Unknown"));
    EXPECT_EQ(CaptionModeName(v), CString("Unknown"));
    // Transitions differ from the rest: an outside value gets the name of a real transition
    // instead of "Unknown".
    EXPECT_EQ(TransitionName(v), CString("MoveIn"));
  }
}

} // namespace
