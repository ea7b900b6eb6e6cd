//===- platform/movie/PlatSound.h - Sound out to the desktop's server -----===//
//
// In place of the media framework, which played a movie's sound itself, a
// player writes the sound it decoded to the desktop's sound server through
// PulseAudio's simple API (which PipeWire serves as well). Without a sound
// server no output opens and the player stays silent.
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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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

} // namespace plat::movie

#endif
