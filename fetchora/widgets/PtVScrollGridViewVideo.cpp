// PtVScrollGridViewVideo.cpp - one cell at a time plays its video in place: the movie over the
// cell's picture, a scrubbing slider and a stop/play button pair, driven by two 100 ms timers.
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/shell/IPtModelMediaInfo.h"
#include "fetchora/tovikqt/widgets/PtSlider.h"
#include "fetchora/tovikqt/widgets/PtStateButton.h"
#include "fetchora/widgets/PtMediaThumbnailRect.h"
#include "fetchora/widgets/PtVScrollGridView.h"

#include <QDir>
#include <QTimerEvent>

#include <memory>

namespace {

enum { kStopPixmap = 487, kPlayPixmap = 485, kVideoTick = 100 };

// Qt fills a child widget with its Window colour only when autoFillBackground is set, so both
// steps are needed.
void vScrollGridViewVideoSetBackground(QWidget* w) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, kVideoBackgroundColor);
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

} // namespace

// The state is held twice: CreateVideoControls tests the member, while the cells get the bit
// through their display flags. Both have to change together.
void PtVScrollGridView::EnableDisableVideoControls(bool enable) {
  mVideoControlsEnabled = enable;
  unsigned flags = mMetrics.displayFlags;
  if (enable)
    flags |= kThumbVideoControlsEnabled;
  else
    flags &= ~unsigned(kThumbVideoControlsEnabled);
  setThumbnailDisplayFlags(flags, true);
}

// Starts the video of one cell. x and y are layout coordinates, from which the scroll position is
// taken off. The previous video is closed before the checks, so a call with null media or a
// picture still ends what was playing. Closing it also resets mVideoIndex to -1, so the index that
// updateVideoControlsPosition needs must be set after this call.
void PtVScrollGridView::CreateVideoControls(int x, int y, PtMediaThumbnailRect& cell,
                                            IPtModelMediaInfo* media) {
  ClearVideoControls();
  if (!media || media->getMediaType() != kMediaVideo || !mVideoControlsEnabled ||
      !cell.includeVideoControls() || !media->getVideoPlayPauseEnabled())
    return;
  const QString path = media->getCurrentPath() + QDir::separator() +
                       media->getCurrentFileName();
  const int s = currentScrollPosition();
  QRect video = cell.videoThumbnailRect(x, y - s);
  mMovie = PtVideoUtils::createStreamingMediaObject(path, this, video, true,
                                                    PtVideoUtils::eQuickTime, false);
  // Without a movie no timer is started, and movieOpen() keeps the slots from doing anything.
  if (!mMovie) {
    for (QWidget* w : {static_cast<QWidget*>(mVideoSlider), static_cast<QWidget*>(mStopButton),
                       static_cast<QWidget*>(mResumeButton)})
      if (w)
        w->hide();
    return;
  }
  // The movie is placed in window coordinates, the slider and buttons in those of the view. With
  // the view at (200, 80) in its window, a picture at (10, 20) puts the movie at (210, 100). The
  // offset is kept for later moves.
  mVideoCellPos = mapTo(window(), QPoint(0, 0));
  video.translate(mVideoCellPos);
  mMovie->SetMediaLocation(video, true);
  mMovie->Play();

  if (!mVideoSlider) {
    mVideoSlider = new PtSlider(0, 100, 1, 0, Qt::Horizontal, this, "media.player.slider");
  }
  if (!mStopButton) {
    mStopButton = new PtStateButton(this, kStopPixmap, "video.stop");
    mStopButton->setToolTip(PtZString::getZString(QStringLiteral("$$$/VideoControls/Stop=Stop")));
  }
  if (!mResumeButton) {
    mResumeButton = new PtStateButton(this, kPlayPixmap, "video.play");
    mResumeButton->setToolTip(PtZString::getZString(QStringLiteral("$$$/VideoControls/Play=Play")));
  }
  // Both buttons share one spot, and one is hidden whenever the other is shown.
  const QPoint buttons = cell.videoPlayAndStopRect(x, y - s).topLeft();
  mStopButton->move(buttons);
  mResumeButton->move(buttons);
  vScrollGridViewVideoSetBackground(mStopButton);
  vScrollGridViewVideoSetBackground(mResumeButton);
  mResumeButton->hide();
  mStopButton->show();

  const QRect scrubber = cell.videoScrubberRect(x, y - s);
  mVideoSlider->setValue(0);
  // The slider's range is the duration in milliseconds, so its value can be used directly as a
  // playback position. Range and start value are set before the signals are connected, so they
  // cause no seek.
  mVideoSlider->setMaxValue(mMovie->GetDurationInMilliseconds());
  mVideoSlider->setFixedSize(scrubber.width() + 2, scrubber.height());
  mVideoSlider->move(scrubber.topLeft());
  vScrollGridViewVideoSetBackground(mVideoSlider);
  mVideoSlider->show();

  connect(mVideoSlider, &PtSlider::sliderPressed, this, &PtVScrollGridView::slotSliderPressed,
          Qt::UniqueConnection);
  connect(mVideoSlider, &PtSlider::sliderReleased, this, &PtVScrollGridView::slotSliderReleased,
          Qt::UniqueConnection);
  connect(mVideoSlider, &PtSlider::valueChanged, this, &PtVScrollGridView::slotSliderValueChanged,
          Qt::UniqueConnection);
  connect(mStopButton, qOverload<>(&PtLabel::signalClicked), this, &PtVScrollGridView::slotStopClicked,
          Qt::UniqueConnection);
  connect(mResumeButton, qOverload<>(&PtLabel::signalClicked), this,
          &PtVScrollGridView::slotResumeClicked, Qt::UniqueConnection);

  // mPlayTimer moves the slider and notices the end of the movie, and runs just while it plays; -1
  // there means paused. mIdleTimer keeps calling Idle() until the movie is closed, also during a
  // pause.
  mPlayTimer = startTimer(kVideoTick);
  mIdleTimer = startTimer(kVideoTick);
}

// Closes the movie, then deletes it and its controls. The pointers and timer ids are reset because
// CreateVideoControls creates controls where the pointers are null and the slots read -1 as no
// timer. Without a movie nothing is touched, so repeated calls do no harm.
void PtVScrollGridView::ClearVideoControls() {
  if (!mMovie)
    return;
  mMovie->Stop();
  mMovie->CloseMedia();
  if (mPlayTimer != -1)
    killTimer(mPlayTimer);
  if (mIdleTimer != -1)
    killTimer(mIdleTimer);
  mPlayTimer = mIdleTimer = -1;
  delete mMovie;
  mMovie = nullptr;
  delete mVideoSlider;
  delete mResumeButton;
  delete mStopButton;
  mVideoSlider = nullptr;
  mResumeButton = mStopButton = nullptr;
  mVideoIndex = -1;
}

void PtVScrollGridView::timerEvent(QTimerEvent* event) {
  const int id = event->timerId();
  if (id != -1 && id == mPlayTimer) {
    if (!movieOpen())
      return;
    // At the end the movie is rewound and paused rather than closed, so the play button can start
    // it again.
    if (mMovie->IsFinished()) {
      mMovie->Idle();
      mMovie->SetPlaybackPositionInMilliseconds(0);
      slotStopClicked();
      mVideoSlider->setValue(0);
    } else {
      // Marks the slider's move as coming from the timer. Otherwise slotSliderValueChanged would
      // answer it by seeking the movie to the position just read from it.
      mTimerMovesSlider = true;
      mVideoSlider->setValue(mMovie->GetPlaybackPositionInMilliseconds());
      mTimerMovesSlider = false;
      mMovie->Idle();
    }
  } else if (id != -1 && id == mIdleTimer) {
    if (movieOpen())
      mMovie->Idle();
  } else {
    QFrame::timerEvent(event);
  }
}

// Pauses and keeps the position; the movie stays open for slotResumeClicked.
void PtVScrollGridView::slotStopClicked() {
  if (!movieOpen())
    return;
  if (mPlayTimer != -1)
    killTimer(mPlayTimer);
  mPlayTimer = -1;
  mMovie->Pause();
  mResumeButton->show();
  mStopButton->hide();
}

void PtVScrollGridView::slotResumeClicked() {
  if (!movieOpen())
    return;
  // The test prevents a second timer, whose predecessor's id would be lost and could no longer be
  // killed.
  if (mPlayTimer == -1)
    mPlayTimer = startTimer(kVideoTick);
  mMovie->Play();
  mResumeButton->hide();
  mStopButton->show();
}

void PtVScrollGridView::slotSliderPressed() {
  // Must be read before slotStopClicked, which sets mPlayTimer to -1.
  mWasPlaying = mPlayTimer != -1;
  slotStopClicked();
}

// Dragging a playing movie resumes it on release, while a paused one stays paused. If a paused
// movie was dragged to its end, the slider goes back to 0.
void PtVScrollGridView::slotSliderReleased() {
  if (!mWasPlaying && movieOpen() && mMovie->IsFinished())
    mVideoSlider->setValue(0);
  if (mWasPlaying)
    slotResumeClicked();
}

void PtVScrollGridView::slotSliderValueChanged(int value) {
  if (movieOpen() && !mTimerMovesSlider)
    mMovie->SetPlaybackPositionInMilliseconds(value);
}

// Works out the places of movie and controls afresh from the layout, without changing the size of
// the controls. It returns without moving anything when mVideoIndex no longer leads to a video
// cell.
void PtVScrollGridView::updateVideoControlsPosition() {
  if (!movieOpen() || mVideoIndex < 0 || !initialised())
    return;
  std::unique_ptr<PtVGridLayoutIter> it(mCalculator->iterator());
  it->set(unsigned(mVideoIndex));
  if (it->atEnd())
    return;
  const PtGridLayoutPosition pos = *it->pos();
  if (pos.type != kGridObjectThumbnail || pos.index < 0 || pos.index >= int(mMediaIds.size()))
    return;
  PtMediaThumbnailRect cell(mCalculator->getThumbnailSize(), mMediaIds[unsigned(pos.index)],
                            calcNumber(unsigned(pos.index) + 1), mMetrics.displayFlags, mModelId);
  if (cell.isEmptyMedia() || !cell.isMediaTypeVideo())
    return;
  const int x = pos.x + mCalculator->leftOffset();
  const int y = pos.y - currentScrollPosition();
  mMovie->SetMediaLocation(cell.videoThumbnailRect(x, y).translated(mVideoCellPos), true);
  mMovie->Idle();
  mMovie->Update();
  if (mVideoSlider)
    mVideoSlider->move(cell.videoScrubberRect(x, y).topLeft());
  const QPoint buttons = cell.videoPlayAndStopRect(x, y).topLeft();
  if (mStopButton)
    mStopButton->move(buttons);
  if (mResumeButton)
    mResumeButton->move(buttons);
}

// Moves everything by dy without asking the layout. The movie's rectangle is already in window
// coordinates, but a plain shift is the same in both systems.
void PtVScrollGridView::shiftVideoControls(int dy) {
  if (!movieOpen())
    return;
  mMovie->SetMediaLocation(mMovie->GetMediaRect().translated(0, dy), true);
  if (mVideoSlider)
    mVideoSlider->move(mVideoSlider->pos() + QPoint(0, dy));
  if (mStopButton) {
    mStopButton->move(mStopButton->pos() + QPoint(0, dy));
    // Taking the stop button's new place keeps the two buttons exactly on top of each other.
    if (mResumeButton)
      mResumeButton->move(mStopButton->pos());
  }
}
