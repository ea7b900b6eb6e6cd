//===- platform/movie/PlatSound.h - Sound out to the desktop's server -----===//
//
// In place of the media framework, which played a movie's sound itself, a
// player writes the sound it decoded to the desktop's sound server through
// PulseAudio's simple API (which PipeWire serves as well), whose library
// the first output asked for loads. Without a sound server or that
// library no output opens and the player stays silent.
//
// An output keeps a short buffer: playback starts once a tenth of a second
// is written, and writing more than a third of a second ahead waits. A
// caller that wants to stay responsive writes while Latency is below that.
//
// One thread uses an output at a time.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_MOVIE_PLATSOUND_H
#define PLATFORM_MOVIE_PLATSOUND_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/movie/PlatMovie.h"

namespace plat::movie {

/// Where sound goes: the sound server's, or a test's.
class SoundOutput {
public:
  virtual ~SoundOutput() = default;
  /// Queues frames of interleaved samples in the output's format; false
  /// when the output failed (its server went away).
  virtual bool Write(const float* samples, std::size_t frames) = 0;
  /// Microseconds of what was written that have not been heard yet; -1
  /// when the output failed.
  virtual int64_t Latency() = 0;
  /// Drops what was written and not heard yet.
  virtual void Flush() = 0;
};

/// Microseconds written before playback starts, and the most that
/// Write takes without waiting.
constexpr int64_t kSoundStartMicros = 100000;
constexpr int64_t kSoundBufferMicros = 300000;

/// An output to the sound server for sound of the format, shown in the
/// server's mixer as stream of application; null without a server or for
/// a format it refuses.
std::unique_ptr<SoundOutput> OpenSoundOutput(const SoundFormat& format, const std::string& application,
                                             const std::string& stream);

/// A movie's sound played to an output from a thread of its own, from a
/// movie time on, at a gain that may change while it plays. It reads the
/// file through a Movie of its own (a movie plays its pictures or its
/// sound, not both) and asks for its output when it first plays, so that
/// a player that never plays is no client of the sound server. It writes
/// while less than a fifth of a second waits to be heard, and after the
/// sound's end a little silence, so that a short last piece plays.
///
/// One thread drives it.
class SoundPlayer {
public:
  using OutputMaker = std::function<std::unique_ptr<SoundOutput>(const SoundFormat&)>;

  /// For the sound of the movie at path; null when it has none or cannot
  /// be read.
  static std::unique_ptr<SoundPlayer> Open(const std::string& path, OutputMaker maker);
  ~SoundPlayer();
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  /// Plays from time (movie time), also when it plays already; false when
  /// no output opens (it stays silent).
  bool Play(int64_t time);
  /// Stops and drops what was written and not heard yet.
  void Stop();
  /// The gain (0 to 1) of what is written from now on.
  void SetGain(double gain);
  /// Whether it plays: false once stopped, or once the whole sound was
  /// written or the output failed.
  bool Playing();

private:
  SoundPlayer(std::unique_ptr<Movie> movie, const SoundFormat& format, OutputMaker maker);
  void Run();

  std::unique_ptr<Movie> fMovie;
  const SoundFormat fFormat;
  OutputMaker fMaker;
  std::unique_ptr<SoundOutput> fOutput; // made by the first Play
  bool fOutputAsked = false;
  std::thread fThread;

  // Shared with the thread, under fLock. Each Play and Stop counts a new
  // generation; the thread starts again at each.
  std::mutex fLock;
  std::condition_variable fWake;
  uint64_t fGeneration = 0;
  bool fPlaying = false;
  int64_t fFrom = 0;
  double fGain = 1.0;
  bool fQuit = false;
};

} // namespace plat::movie

#endif
