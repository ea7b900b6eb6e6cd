// PtQuickTime.h - the movie player: poster frames for thumbnails and playback in a grid cell, over
// FFmpeg.
//
// Movies are read through platform/movie (FFmpeg, the "file" protocol only,
// every call under a deadline). Substitutes for the media framework the
// player was first written against:
//   - movie time is in microseconds (time scale 1000000);
//   - the movie box is a rectangle the player keeps; with a native window
//     nothing is drawn into it by the player: the grid asks for the frame at
//     the playback position (GetMediaQPixmapBasedOnTime) and paints it;
//   - playback runs on a clock (position = where it started + time since),
//     and frames are decoded at their times when asked;
//   - the sound plays from the playback position to the desktop's sound
//     server (platform/movie's SoundPlayer, a stream "Movie" of
//     "Fetchora"), at the kept volume on the movie-volume scale (256 full);
//     it is asked for only when a movie plays, and without a server the
//     movie plays silently;
//   - FFmpeg needs no set-up on the GUI thread, so Initialize runs on any
//     thread and no thread waits for another to do it.
// The poster-frame search, its test, the rectangles, the volume scale and
// the time conversions follow the player's own rules.
//
// A player is used by one thread at a time.
#ifndef FETCHORA_ENGINE_PTQUICKTIME_H
#define FETCHORA_ENGINE_PTQUICKTIME_H

#include "fetchora/engine/PtStreamingMedia.h"
#include "fetchora/ptplatform/gui/PtPixmap.h"
#include "platform/movie/PlatSound.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class QWidget;

class PtQuickTime : public PtStreamingMedia {
  Q_OBJECT
public:
  explicit PtQuickTime(bool);
  ~PtQuickTime() override;

  bool LoadMedia(int window, const QRect& rect, const QString& path, bool fit) override;
  void CloseMedia() override;
  QRect GetMediaRect() override;
  void ComputeMediaRect(const QRect& target, QRect& result) override;
  void SetMediaLocation(const QRect& rect, bool fit) override;
  QRect GetPreferredMovieRect() override;
  int GetDurationInMilliseconds() override;
  int GetFrameCount() override;
  void SetPlaybackPositionInMilliseconds(int ms) override;
  int GetPlaybackPositionInMilliseconds() override;
  void Play() override;
  void Pause() override;
  void Stop() override;
  bool IsFinished() override;
  void Update() override;
  void Idle() override;
  bool GetMediaQPixmap(const QSize& size, PtPixmap& out, double* posterTimeMs) override;
  bool GetMediaQPixmapBasedOnTime(PtPixmap& out, int timeMs) override;
  bool MediaHasAudio() override { return true; }
  bool MediaHasVideo() override { return true; }
  void SetVolume(int percent) override;
  int GetVolume() override;

  void SetMovieControllerRect(const QRect& rect);

  static bool isAvailable();
  static bool Initialize(bool force);

  // Whether the picture shows detail in enough places: threshold of
  // luminance difference, a columns x rows grid, samplePercent of the
  // pixels sampled, minPercent of the cells varied.
  static bool CheckForLogicalPosterFrame(const PtPixmap& pixmap, int width, int height,
                                         int threshold, int columns, int rows, int samplePercent,
                                         int minPercent);
  // Source scaled about its centre to fit inside target, aspect kept.
  static QRect ScaleRectToRect(const QRect& target, const QRect& source);

  // Stops every movie call of this player at once (any thread); the
  // thumbnail task sets it when asked to stop.
  void setHalt(const std::atomic<bool>* halt) { mHalt = halt; }
  // Where the sound goes once the movie plays (the sound server's output
  // unless this is given before then).
  void setSoundOutput(plat::movie::SoundPlayer::OutputMaker maker) { mSoundOutput = std::move(maker); }

signals:
  void signalMoviePlayingComplete(PtQuickTime* player);

private:
  int64_t movieTime();
  // The frame showing at time, 24 bits a pixel: at size when it is valid,
  // else at the movie's box. False for a frame above the size cap, or when
  // the frame cannot be drawn.
  bool picture(int64_t time, PtPixmap& out, const QSize& size);
  // The sound plays from the playback position while the movie plays.
  void playSound();

  std::unique_ptr<plat::movie::Movie> mMovie;
  std::string mPath;
  std::unique_ptr<plat::movie::SoundPlayer> mSound;
  plat::movie::SoundPlayer::OutputMaker mSoundOutput;
  bool mSoundOpened = false; // mSound was looked for
  QRect mBox;
  short mVolume = 255;
  bool mPlaying = false;
  bool mCompleteSent = false;
  bool mFramesFailed = false; // a frame could not be drawn
  int64_t mTime = 0;          // movie time while stopped, or where playing started
  std::chrono::steady_clock::time_point mStarted;
  const std::atomic<bool>* mHalt = nullptr;

  static bool sQuickTimeAvailableChecked;
  static bool sQuickTimeAvailable;
  static bool sQuickTimeInitialized;
  static bool sbQuickTimeInitHasFailed;
  static std::mutex sQuickTimeMutexLock;
};

namespace PtVideoUtils {
enum eStreamingTechnology { eQuickTime = 0 };
// A loaded player the caller deletes, or null. The technology and the
// last flag are not used; halt, when given, stops the player's movie calls.
PtQuickTime* createStreamingMediaObject(const QString& path, QWidget* widget, const QRect& rect,
                                        bool fit, eStreamingTechnology technology, bool,
                                        const std::atomic<bool>* halt = nullptr);
} // namespace PtVideoUtils

#endif
