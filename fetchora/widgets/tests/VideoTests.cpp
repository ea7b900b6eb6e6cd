// VideoTests.cpp - a video cell plays in place: opening by the video button or a double-click,
// the stop/play pair, scrubbing with the slider, the end of the movie, and the controls following
// the cell; with a scripted player.
#include "GridTestSupport.h"

#include "fetchora/tovikqt/widgets/PtSlider.h"
#include "fetchora/tovikqt/widgets/PtStateButton.h"
#include "fetchora/widgets/PtMediaThumbnailRect.h"
#include "fetchora/widgets/PtVScrollGridView.h"
#include "fetchora/widgets/PtImage.h"
#include "fetchora/widgets/PtVideoUtils.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Records what the grid asks of it; the position advances only when told.
struct ScriptedPlayer : PtStreamingMedia {
  // These pointers lead into the fixture, so the records outlive the player and a second player
  // adds to the same totals.
  std::vector<int>* seeks;
  int* plays;
  int* pauses;
  bool* finished;
  int* position;
  // Starts as a null rectangle: the factory below drops the one it is handed, so GetMediaRect
  // answers with what SetMediaLocation last stored.
  QRect rect;
  ScriptedPlayer(std::vector<int>* s, int* pl, int* pa, bool* f, int* pos)
      : seeks(s), plays(pl), pauses(pa), finished(f), position(pos) {}
  QRect GetMediaRect() override { return rect; }
  void SetMediaLocation(const QRect& r, bool) override { rect = r; }
  int GetDurationInMilliseconds() override { return 4000; }
  // A seek is logged and also moves the shared position, so the next position read agrees with it.
  void SetPlaybackPositionInMilliseconds(int ms) override {
    seeks->push_back(ms);
    *position = ms;
  }
  int GetPlaybackPositionInMilliseconds() override { return *position; }
  // Play and Pause just count calls. They leave the position and the finished flag alone, so a
  // test that needs those to change sets them itself.
  void Play() override { ++*plays; }
  void Pause() override { ++*pauses; }
  bool IsFinished() override { return *finished; }
};

constexpr unsigned kFlags = 0x34880 | kThumbVideoControls;

class GridVideo : public GridTest {
protected:
  void SetUp() override {
    GridTest::SetUp();
    // The lambda captures the fixture, and the setter is not tied to a grid, so TearDown has to
    // take the factory out before the fixture dies.
    PtVideoUtils::setStreamingMediaFactory(
        [this](const QString& path, QWidget*, const QRect&, bool) -> PtStreamingMedia* {
          mPaths.push_back(path);
          // The fixture keeps no pointer to the player and does not delete it; it watches through
          // the counters alone.
          return new ScriptedPlayer(&mSeeks, &mPlays, &mPauses, &mFinished, &mPosition);
        });
  }
  void TearDown() override {
    PtVideoUtils::setStreamingMediaFactory(nullptr);
    GridTest::TearDown();
  }

  // Media 1..count, the even ones videos, 600 x 300 (several rows hidden).
  std::unique_ptr<PtVScrollGridView> Make(unsigned count, bool enabled = true) {
    // This is static, so a script set before this point would otherwise carry over into the grid
    // made here.
    PtImage::sScript = nullptr;
    // Ids start at 1 but cell indexes at 0: index 0 is id 1, a picture, and index 1 is id 2, the
    // first video, CLIP_2.MOV.
    for (unsigned id = 1; id <= count; ++id) {
      FakeMedia* m = mModel.add(id);
      m->mType = id % 2 == 0 ? kMediaVideo : kMediaPicture;
      m->mName = QStringLiteral("CLIP_%1.MOV").arg(id);
    }
    auto grid =
        std::make_unique<PtVScrollGridView>(nullptr, &mApp.mController, 160, 0x200, kFlags, 0, 1);
    grid->EnableDisableVideoControls(enabled);
    grid->resize(600, 300);
    // The grid must be shown, because Qt's isVisible() is false for a child control while its
    // parent is hidden.
    grid->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    PtModelMediaIdList ids;
    for (unsigned id = 1; id <= count; ++id)
      ids.push_back(id);
    grid->load(ids, kReloadTop, 0, kReloadClearSelection, nullptr, false);
    grid->repaint();
    QCoreApplication::processEvents();
    return grid;
  }

  // Finds a point of a cell in the grid widget's coordinates. The iterator gives the cell's place
  // in the whole layout; adding the left offset and subtracting the scroll position turns it into
  // the place on screen, so a cell at layout y 200 is at 160 when scrolled by 40. The index counts
  // from 0, while the thumbnail rectangle takes it from 1.
  template <typename F> static QPoint At(PtVScrollGridView& grid, unsigned index, F f) {
    const PtVGridLayoutCalculator* calc = grid.calculator();
    std::unique_ptr<PtVGridLayoutIter> it(calc->iterator());
    it->set(index, kGridObjectThumbnail);
    const PtGridLayoutPosition pos = *it->pos();
    PtMediaThumbnailRect cell(calc->getThumbnailSize(), index + 1, QString(),
                              grid.thumbnailDisplayFlags(), 1);
    return f(cell, pos.x + calc->leftOffset(), pos.y - grid.currentScrollPosition());
  }
  // The rectangle is computed, not looked up, so this also gives a point for a picture cell, which
  // the tests use as a press that must not open anything.
  static QPoint VideoButton(PtVScrollGridView& g, unsigned index) {
    return At(g, index, [](PtMediaThumbnailRect& c, int x, int y) {
      return c.videoPlayAndStopRect(x, y).center();
    });
  }
  // sendEvent delivers at once and straight to the grid, even where a child control covers the
  // point, so the result can be checked on return. The release carries NoButton because Qt reports
  // the buttons still held after the event.
  static void Click(PtVScrollGridView& g, QPoint p) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(g.mapToGlobal(p)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&g, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(g.mapToGlobal(p)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&g, &release);
  }
  static void DoubleClick(PtVScrollGridView& g, QPoint p) {
    QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(p), QPointF(g.mapToGlobal(p)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&g, &event);
    // The point lies outside the widget, not on another cell, and the tests rely on an open movie
    // surviving it.
    Click(g, QPoint(-5, -5)); // a fresh press lets the next double-click count
  }

  // Gets one entry for each player made, so its size counts the openings.
  std::vector<QString> mPaths;
  std::vector<int> mSeeks;
  int mPlays = 0, mPauses = 0, mPosition = 0;
  bool mFinished = false;
};

} // namespace

TEST_F(GridVideo, TheVideoButtonOpensOnlyAVideoWithControlsEnabled) {
  {
    // The inner block destroys this grid before the second one is made; both share the fixture's
    // records.
    auto grid = Make(6, false);
    Click(*grid, VideoButton(*grid, 1));
    EXPECT_EQ(grid->movie(), nullptr) << "controls disabled";
  }
  auto grid = Make(6);
  Click(*grid, VideoButton(*grid, 0));
  EXPECT_EQ(grid->movie(), nullptr) << "an image cell";
  // Covers both clicks above: no player was even requested, which a null movie() alone would not
  // show.
  EXPECT_TRUE(mPaths.empty());

  Click(*grid, VideoButton(*grid, 1));
  ASSERT_NE(grid->movie(), nullptr);
  EXPECT_EQ(grid->videoIndex(), 1);
  EXPECT_EQ(mPaths, std::vector<QString>({QStringLiteral("/media/card/CLIP_2.MOV")}));
  EXPECT_EQ(mPlays, 1);
  EXPECT_TRUE(grid->videoStopButton()->isVisible());
  EXPECT_FALSE(grid->videoPlayButton()->isVisible());
  // The slider's range is the player's duration in milliseconds, so slider values and seek
  // positions are the same numbers.
  EXPECT_EQ(grid->videoSlider()->maxValue(), 4000);
  EXPECT_EQ(grid->videoSlider()->objectName(), QStringLiteral("media.player.slider"));
  EXPECT_EQ(grid->videoStopButton()->pos(), At(*grid, 1, [](PtMediaThumbnailRect& c, int x, int y) {
              return c.videoPlayAndStopRect(x, y).topLeft();
            }));

  // A press on another cell closes it.
  Click(*grid, VideoButton(*grid, 0));
  // Index 0 is a picture, so this press closes the movie without opening another. The slider goes
  // too, so a pointer to it must be fetched again after reopening.
  EXPECT_EQ(grid->movie(), nullptr);
  EXPECT_EQ(grid->videoIndex(), -1);
  EXPECT_EQ(grid->videoSlider(), nullptr);
  Click(*grid, VideoButton(*grid, 1));
  ASSERT_NE(grid->movie(), nullptr);
  EXPECT_EQ(grid->videoIndex(), 1);
}

TEST_F(GridVideo, ANullPlayerHidesTheControlsAndPlaysNothing) {
  // Replaces the factory that SetUp installed, before the click asks for a player. The failed open
  // must leave the same state as no movie: null and -1.
  PtVideoUtils::setStreamingMediaFactory(nullptr);
  auto grid = Make(4);
  Click(*grid, VideoButton(*grid, 1));
  EXPECT_EQ(grid->movie(), nullptr);
  EXPECT_EQ(grid->videoIndex(), -1);
}

TEST_F(GridVideo, DoubleClickOnThePictureOpensOnceAndDoesNotRestart) {
  auto grid = Make(6);
  const QPoint picture = At(*grid, 1, [](PtMediaThumbnailRect& c, int x, int y) {
    return c.pixmapRect(x, y).center();
  });
  DoubleClick(*grid, picture);
  ASSERT_NE(grid->movie(), nullptr);
  EXPECT_EQ(mPlays, 1);
  PtStreamingMedia* first = grid->movie();
  DoubleClick(*grid, picture);
  EXPECT_EQ(grid->movie(), first);
  // Comparing pointers is not enough, since a new player could reuse a freed address; the path
  // count rules that out.
  EXPECT_EQ(mPaths.size(), 1u) << "the playing cell is not opened again";
  EXPECT_EQ(mPlays, 1);
}

TEST_F(GridVideo, SliderPausesWhilePressedSeeksOnEachChangeAndResumes) {
  auto grid = Make(6);
  Click(*grid, VideoButton(*grid, 1));
  ASSERT_NE(grid->movie(), nullptr);
  PtSlider* slider = grid->videoSlider();

  // The progress timer moves the slider without seeking.
  mPosition = 700;
  // qWait runs the event loop, which the progress timer needs in order to tick and copy the
  // position to the slider.
  QTest::qWait(250);
  EXPECT_EQ(slider->value(), 700);
  EXPECT_TRUE(mSeeks.empty());

  // Pressed while playing: paused, every change seeks, the release resumes.
  emit slider->sliderPressed();
  EXPECT_EQ(mPauses, 1);
  EXPECT_FALSE(grid->videoProgressTimerRuns());
  EXPECT_TRUE(grid->videoPlayButton()->isVisible());
  slider->setValue(1000);
  slider->setValue(2500);
  // The whole list is compared, so a seek caused by the press itself would fail here too.
  EXPECT_EQ(mSeeks, std::vector<int>({1000, 2500}));
  emit slider->sliderReleased();
  // One play came from opening the video and the second from the release.
  EXPECT_EQ(mPlays, 2);
  EXPECT_TRUE(grid->videoProgressTimerRuns());
  EXPECT_TRUE(grid->videoStopButton()->isVisible());
  EXPECT_FALSE(grid->videoPlayButton()->isVisible());

  // Pressed while paused: it stays paused after the release.
  grid->slotStopClicked();
  emit slider->sliderPressed();
  slider->setValue(3000);
  emit slider->sliderReleased();
  // Still 2: the release resumes only what the press interrupted, and here the movie was already
  // stopped.
  EXPECT_EQ(mPlays, 2);
  EXPECT_FALSE(grid->videoProgressTimerRuns());
  EXPECT_EQ(mSeeks.back(), 3000);
}

TEST_F(GridVideo, AtTheEndTheSliderReturnsToZeroAndThePlayButtonShows) {
  auto grid = Make(6);
  Click(*grid, VideoButton(*grid, 1));
  ASSERT_NE(grid->movie(), nullptr);
  mPosition = 3990;
  QTest::qWait(150);
  mFinished = true;
  // The player sends no signal at its end; the grid has to notice IsFinished() while its timer
  // runs, so the test waits for another tick.
  QTest::qWait(250);
  EXPECT_EQ(grid->videoSlider()->value(), 0);
  EXPECT_EQ(mSeeks.back(), 0);
  EXPECT_TRUE(grid->videoPlayButton()->isVisible());
  EXPECT_FALSE(grid->videoStopButton()->isVisible());
  EXPECT_FALSE(grid->videoProgressTimerRuns());

  // Play starts again from the start.
  mFinished = false;
  // The finished flag is cleared before this click, otherwise the restarted timer could find the
  // movie ended again.
  emit static_cast<PtLabel*>(grid->videoPlayButton())->signalClicked();
  EXPECT_TRUE(grid->videoStopButton()->isVisible());
  EXPECT_TRUE(grid->videoProgressTimerRuns());
}

TEST_F(GridVideo, ScrollingKeepsTheMovieAndControlsOverTheirCell) {
  auto grid = Make(30);
  Click(*grid, VideoButton(*grid, 1));
  ASSERT_NE(grid->movie(), nullptr);
  // Both places are taken before scrolling, as the base for the offsets below.
  const QPoint slider = grid->videoSlider()->pos();
  const QRect movie = grid->movie()->GetMediaRect();
  grid->scrollBar()->setValue(40);
  QCoreApplication::processEvents();
  EXPECT_EQ(grid->videoSlider()->pos(), slider - QPoint(0, 40));
  EXPECT_EQ(grid->movie()->GetMediaRect(), movie.translated(0, -40));
  EXPECT_EQ(grid->videoPlayButton()->pos(), grid->videoStopButton()->pos());

  // The shift is relative to the current place and positive is down: 40 up and then 10 down leaves
  // 30 up, with the scroll bar untouched.
  grid->shiftVideoControls(10);
  EXPECT_EQ(grid->videoSlider()->pos(), slider - QPoint(0, 30));
  EXPECT_EQ(grid->movie()->GetMediaRect(), movie.translated(0, -30));

  // A reload closes the controls.
  PtModelMediaIdList ids;
  ids.push_back(1);
  ids.push_back(2);
  // The new list still has the video, id 2, at index 1, yet the movie must close: a reload does
  // not carry it over.
  grid->load(ids, kReloadTop, 0, kReloadClearSelection, nullptr, false);
  EXPECT_EQ(grid->movie(), nullptr);
}
