// PtMoviePlayerLink.cpp - the plain interface over the engine's movie player.
#include "fetchora/engine/PtMoviePlayerLink.h"

#include "fetchora/engine/PtQuickTime.h"

namespace PtMoviePlayerLink {

namespace {

// Passes the plain Player calls on to one engine movie object that each EnginePlayer owns, and
// open() returns such a wrapper only after the engine has started and loaded the movie.
class EnginePlayer : public Player {
public:
  explicit EnginePlayer(std::unique_ptr<PtQuickTime> player) : mPlayer(std::move(player)) {}
  // Closes the media but keeps the engine object, which is freed only when this wrapper is
  // destroyed.
  void close() override { mPlayer->CloseMedia(); }
  void setLocation(const QRect& rect, bool fit) override { mPlayer->SetMediaLocation(rect, fit); }
  int duration() override { return mPlayer->GetDurationInMilliseconds(); }
  void setPosition(int ms) override { mPlayer->SetPlaybackPositionInMilliseconds(ms); }
  int position() override { return mPlayer->GetPlaybackPositionInMilliseconds(); }
  void play() override { mPlayer->Play(); }
  void pause() override { mPlayer->Pause(); }
  void stop() override { mPlayer->Stop(); }
  bool finished() override { return mPlayer->IsFinished(); }
  void idle() override { mPlayer->Idle(); }
  QImage frame() override {
    PtPixmap picture;
    // The position is asked for anew on each call, so two calls during playback can give different
    // frames. A failed fetch and a null picture both end as a null QImage.
    if (!mPlayer->GetMediaQPixmapBasedOnTime(picture, mPlayer->GetPlaybackPositionInMilliseconds()) ||
        picture.isNull())
      return QImage();
    return picture.convertToImage();
  }

private:
  std::unique_ptr<PtQuickTime> mPlayer;
};

} // namespace

std::unique_ptr<Player> open(const QString& path, QWidget* widget, const QRect& rect, bool fit) {
  // The order matters: Initialize is not tried when the engine is unavailable.
  if (!PtQuickTime::isAvailable() || !PtQuickTime::Initialize(false))
    return nullptr;
  std::unique_ptr<PtQuickTime> player(
      PtVideoUtils::createStreamingMediaObject(path, widget, rect, fit, PtVideoUtils::eQuickTime, false));
  if (!player)
    return nullptr;
  return std::make_unique<EnginePlayer>(std::move(player));
}

} // namespace PtMoviePlayerLink
