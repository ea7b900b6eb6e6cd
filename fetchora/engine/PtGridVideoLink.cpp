// PtGridVideoLink.cpp - the grid's player over the engine's movie player, painting its frames.
//
// Sees only the grid's own player classes and the player's plain link, so the
// two sets of same-named classes never meet in one file.
#include "fetchora/engine/PtGridVideoLink.h"

#include "fetchora/engine/PtMoviePlayerLink.h"
#include "fetchora/widgets/PtVideoUtils.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace {

// A grid player: the engine's player, and the picture that shows its frame
// at the playback position over the video rectangle.
class GridPlayer : public PtStreamingMedia {
public:
  GridPlayer(std::unique_ptr<PtMoviePlayerLink::Player> player, QWidget* widget)
      : mPlayer(std::move(player)) {
    if (widget && widget->window()) {
      mPicture = new QLabel(widget->window());
      mPicture->setObjectName(QStringLiteral("grid.video.picture"));
      mPicture->setAttribute(Qt::WA_TransparentForMouseEvents);
      mPicture->setAlignment(Qt::AlignCenter);
      mPicture->setAutoFillBackground(true);
      QPalette black = mPicture->palette();
      black.setColor(QPalette::Window, Qt::black);
      mPicture->setPalette(black);
      mPicture->hide();
    }
  }
  ~GridPlayer() override { delete mPicture.data(); }

  bool isLoaded() const override { return mPlayer != nullptr; }
  void CloseMedia() override {
    mPlayer->close();
    if (mPicture)
      mPicture->hide();
  }
  QRect GetMediaRect() override { return mRect; }
  void SetMediaLocation(const QRect& rect, bool fit) override {
    mRect = rect;
    mPlayer->setLocation(rect, fit);
    if (mPicture) {
      mPicture->setGeometry(rect);
      mPicture->raise();
      mPicture->show();
    }
    paint();
  }
  int GetDurationInMilliseconds() override { return mPlayer->duration(); }
  void SetPlaybackPositionInMilliseconds(int ms) override {
    mPlayer->setPosition(ms);
    paint();
  }
  int GetPlaybackPositionInMilliseconds() override { return mPlayer->position(); }
  void Play() override { mPlayer->play(); }
  void Pause() override {
    mPlayer->pause();
    paint();
  }
  void Stop() override { mPlayer->stop(); }
  bool IsFinished() override { return mPlayer->finished(); }
  void Update() override { paint(); }
  void Idle() override {
    mPlayer->idle();
    paint();
  }

private:
  // The frame at the playback position, fitted into the rectangle.
  void paint() {
    if (!mPicture || mRect.isEmpty())
      return;
    const QImage frame = mPlayer->frame();
    if (frame.isNull())
      return;
    mPicture->setPixmap(
        QPixmap::fromImage(frame.scaled(mRect.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  }

  std::unique_ptr<PtMoviePlayerLink::Player> mPlayer;
  QPointer<QLabel> mPicture;
  QRect mRect;
};

PtStreamingMedia* MakePlayer(const QString& path, QWidget* widget, const QRect& rect, bool fit) {
  std::unique_ptr<PtMoviePlayerLink::Player> player = PtMoviePlayerLink::open(path, widget, rect, fit);
  return player ? new GridPlayer(std::move(player), widget) : nullptr;
}

} // namespace

void PtInstallPlayerInGrid(bool on) {
  PtVideoUtils::setStreamingMediaFactory(on ? PtVideoUtils::Factory(&MakePlayer) : PtVideoUtils::Factory());
}
