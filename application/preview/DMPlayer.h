//===- application/preview/DMPlayer.h - The software movie player ---------===//
//
// The player the software movie item embeds: it opens a movie or sound
// file through the platform's movies, decodes its frames on a thread of
// its own into a short queue and hands the main thread the frame due by
// its playback clock, which the item then draws in the view. Its sound
// plays from a second thread to the sound output. At the end of the movie
// it rewinds and plays on when looping, else it pauses at the end
// (position 1,000,000 of 1,000,000); a later Play rewinds first.
//
// The clock: while sound plays it is the sound heard (what was written
// less the output's latency), so the pictures follow the sound; without
// sound, without a sound server, once the sound has run out, or when the
// output fails, it runs on the framework's clock. The output opens at the
// first Play; a player that is never played takes none.
//
// Threads: the decoding thread and the sound thread meet the main thread
// only through the frame queue (at most kQueueDepth frames) and the sound
// clock, under one lock; each owns its movie (the file opened once for
// each) while it runs, and the sound thread owns the output. Unload stops
// and joins both before the movies go. Everything else is main thread
// only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_DMPLAYER_H
#define APPLICATION_PREVIEW_DMPLAYER_H

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "application/preview/DynamicMediaPlayer.h"
#include "framework/runtime/CRect.h"
#include "platform/movie/PlatMovie.h"

namespace plat::movie {
class SoundOutput;
} // namespace plat::movie

namespace Tarvo {
class CTimer;
} // namespace Tarvo

namespace KelvraUI {

class DMPlayer : public DynamicMediaPlayer {
public:
  enum : int32_t { kQuickTimeKind = 1 };
  static constexpr size_t kQueueDepth = 3;

  /// A decoded frame, drawn at width x height where it is shown (a
  /// plat::movie::PictureDrawer makes its native words 0xFFRRGGBB).
  struct Frame {
    int64_t time = 0; // movie time, microseconds
    int32_t width = 0;
    int32_t height = 0;
    std::shared_ptr<const plat::movie::Picture> picture;
  };

  /// Makes the output a playing player's sound goes to; null: silence.
  using SoundOutputMaker = std::unique_ptr<plat::movie::SoundOutput> (*)(const plat::movie::SoundFormat&);
  /// The maker of every player's output from now on; answers the one
  /// before. The first opens the sound server's.
  static SoundOutputMaker SetSoundOutputMaker(SoundOutputMaker maker);

  DMPlayer();
  /// Stops its timer and unloads.
  ~DMPlayer() override;
  DMPlayer(const DMPlayer&) = delete;
  DMPlayer& operator=(const DMPlayer&) = delete;

  /// Opens the file (kind 1, a movie); false when it is no movie this
  /// program reads. Plays at once with autoPlay.
  bool Open(const std::string& path, int32_t kind, bool looping, bool autoPlay, bool active);
  /// Where the movie shows, fitted into the rectangle keeping its aspect
  /// when fit is set.
  void SetWindowBounds(const Tarvo::CRectL& bounds, bool fit);
  const Tarvo::CRectL& GetWindowBounds() const { return fBounds; }
  bool IsFitted() const { return fFit; }
  /// The colour around the movie (red, green, blue, 0xff).
  void SetBackgroundColor(uint32_t color) { fBackground = color; }
  uint32_t GetBackgroundColor() const { return fBackground; }
  /// (0, 0, width, height) of the picture; empty without one.
  Tarvo::CRectL GetNaturalBounds() const { return fNatural; }

  // DynamicMediaPlayer
  void Play() override;
  /// True while not paused.
  bool IsPlaying() override { return fPlaying; }
  void Pause() override;
  void SetVolume(int32_t value, int32_t scale) override;
  /// The volume as it was set, on the scale 100.
  void GetVolume(int32_t& value, int32_t& scale) override;
  void SetPosition(int32_t value, int32_t scale) override;
  /// On the scale 1,000,000.
  void GetPosition(int32_t& value, int32_t& scale) override;
  void Update() override { Poll(); }
  bool NeedsUpdate() override { return fPlaying; }
  bool IsAudioOnly() override { return fMovie != nullptr && !fHasVideo; }
  void Activate() override { fActive = true; }
  void Deactivate() override { fActive = false; }
  bool HasControls() override { return fMovie != nullptr; }
  bool IsMultiPage() override { return false; }
  void Unload() override;
  void SetLooping(bool on) override { fLooping = on; }
  bool IsLooping() override { return fLooping; }

  /// The end rules; the player's timer runs them every 0.1 second.
  void Poll();
  /// The newest frame due by the playback clock (the first one decoded
  /// when none was shown yet) into out; false when none came since the
  /// last call.
  bool TakeFrame(Frame& out);

  // State
  bool IsOpen() const { return fMovie != nullptr; }
  bool IsActive() const { return fActive; }
  /// The playback clock, microseconds of movie time.
  int64_t GetMovieTime() const;
  int64_t GetDuration() const { return fDuration; }
  /// The size frames are decoded at.
  int32_t GetFrameWidth() const { return fFrameWidth; }
  int32_t GetFrameHeight() const { return fFrameHeight; }
  /// A picture should be shown that was not yet (after opening or a
  /// seek), playing or not, and the decoder has not run out.
  bool AwaitsFrame();
  /// Frames waiting in the queue.
  size_t QueuedFrames();
  /// The movie has sound / its sound goes to an output and keeps the
  /// clock (until it runs out or the output fails).
  bool HasSound() const { return fHasSound; }
  bool IsSoundClocked();

private:
  void Run();
  void RunSound();
  void SeekTo(int64_t time);
  void StartSound();
  /// The sound thread starts again from fBase (playing or not).
  void RestartSound();
  void StopThreads();

  std::unique_ptr<plat::movie::Movie> fMovie;
  std::unique_ptr<Tarvo::CTimer> fPollTimer;
  std::string fPath;
  bool fHasVideo = false;
  bool fHasSound = false;
  bool fSoundAsked = false; // an output was asked for
  plat::movie::SoundFormat fSoundFormat;
  std::unique_ptr<plat::movie::Movie> fSound;
  std::unique_ptr<plat::movie::SoundOutput> fOutput;
  bool fPlaying = false;
  bool fLooping = false;
  bool fActive = false;
  bool fShownAny = false;
  double fVolume = 1.0;
  int64_t fDuration = 0;
  int64_t fBase = 0;      // movie time when the clock last started or stopped
  double fStarted = 0;    // framework seconds when it started
  Tarvo::CRectL fBounds;
  bool fFit = false;
  uint32_t fBackground = 0x000000FF;
  Tarvo::CRectL fNatural;
  int32_t fFrameWidth = 0;
  int32_t fFrameHeight = 0;

  // Shared with the decoding and sound threads, under fLock.
  mutable std::mutex fLock;
  std::condition_variable fWake;
  std::deque<Frame> fQueue;
  bool fStop = false;
  bool fSeekPending = false;
  int64_t fSeekTime = 0;
  bool fEnded = false;
  std::thread fThread;
  // The sound: a restart (seek, play, pause) counts a new generation; the
  // sound thread publishes the time heard of its own generation only.
  uint64_t fSoundGeneration = 0;
  bool fSoundPlaying = false;
  int64_t fSoundFrom = 0;
  double fGain = 1.0;
  bool fSoundClock = false;  // the clock is the sound heard
  int64_t fHeard = 0;        // movie time heard ...
  double fHeardAt = 0;       // ... at this framework time
  bool fSoundRanOut = false; // ... after which the framework's clock goes on
  bool fOutputFailed = false;
  std::thread fSoundThread;
};

} // namespace KelvraUI

#endif
