//===- platform/movie/PlatSound.cpp - Sound out to the desktop's server ---===//
#include "platform/movie/PlatSound.h"

#include "platform/movie/MovieLibraries.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace plat::movie {

namespace {

// Owns one stream of the sound server and frees it when it goes. A failure is sticky: once a call
// fails, Write answers false, Latency answers -1 and Flush does nothing, without calling the
// library again.
class ServerOutput final : public SoundOutput {
public:
  ServerOutput(const PulseCalls& calls, pa_simple* stream, std::size_t frameBytes)
      : fCalls(calls), fStream(stream), fFrameBytes(frameBytes) {}
  ~ServerOutput() override { fCalls.pa_simple_free(fStream); }

  bool Write(const float* samples, std::size_t frames) override {
    if (fFailed)
      return false;
    int error = 0;
    if (frames > 0 && fCalls.pa_simple_write(fStream, samples, frames * fFrameBytes, &error) < 0)
      fFailed = true;
    return !fFailed;
  }

  int64_t Latency() override {
    if (fFailed)
      return -1;
    int error = 0;
    const pa_usec_t latency = fCalls.pa_simple_get_latency(fStream, &error);
    // The library's error value is the largest pa_usec_t; the type is unsigned, so a test for
    // below 0 would never hold.
    if (latency == pa_usec_t(-1)) {
      fFailed = true;
      return -1;
    }
    return int64_t(latency);
  }

  void Flush() override {
    int error = 0;
    if (!fFailed && fCalls.pa_simple_flush(fStream, &error) < 0)
      fFailed = true;
  }

private:
  const PulseCalls& fCalls;
  pa_simple* fStream;
  std::size_t fFrameBytes;
  bool fFailed = false;
};

// Rounds down to whole frames before multiplying by the frame's bytes, so that a buffer limit
// never splits a frame. 300000 microseconds at 44100 stereo are 13230 frames, or 105840 bytes.
uint32_t BytesFor(int64_t micros, const SoundFormat& format) {
  return uint32_t(micros * format.rate / 1000000) * uint32_t(format.channels) * uint32_t(sizeof(float));
}

} // namespace

std::unique_ptr<SoundOutput> OpenSoundOutput(const SoundFormat& format, const std::string& application,
                                             const std::string& stream) {
  // Checked before the casts below, which would turn a negative rate or a large channel count into
  // another value.
  if (format.rate <= 0 || format.rate > int32_t(PA_RATE_MAX) || format.channels < 1 || format.channels > 2)
    return nullptr;
  pa_sample_spec spec;
  spec.format = PA_SAMPLE_FLOAT32NE;
  spec.rate = uint32_t(format.rate);
  spec.channels = uint8_t(format.channels);
  pa_buffer_attr attributes;
  // uint32_t(-1) leaves a limit to the server's default.
  attributes.maxlength = uint32_t(-1);
  attributes.tlength = BytesFor(kSoundBufferMicros, format);
  attributes.prebuf = BytesFor(kSoundStartMicros, format);
  attributes.minreq = uint32_t(-1);
  attributes.fragsize = uint32_t(-1);
  int error = 0;
  const PulseCalls* calls = LoadPulse();
  if (!calls)
    return nullptr;
  pa_simple* s = calls->pa_simple_new(nullptr, application.c_str(), PA_STREAM_PLAYBACK, nullptr, stream.c_str(),
                                      &spec, nullptr, &attributes, &error);
  if (!s)
    return nullptr;
  return std::make_unique<ServerOutput>(*calls, s, std::size_t(format.channels) * sizeof(float));
}

// The sound player ---------------------------------------------------------------------------

namespace {

// Written ahead of what is heard, in slices of at most kSoundSlice; the
// thread looks again every kSoundWait while enough waits.
constexpr int64_t kSoundAhead = 200000;
constexpr int64_t kSoundSlice = 20000;
constexpr auto kSoundWait = std::chrono::milliseconds(10);

} // namespace

std::unique_ptr<SoundPlayer> SoundPlayer::Open(const std::string& path, OutputMaker maker) {
  std::unique_ptr<Movie> movie;
  SoundFormat format;
  if (!maker || Movie::OpenFile(path, OpenOptions(), movie) != kMovieNoErr || !movie ||
      !movie->GetSoundFormat(format))
    return nullptr;
  return std::unique_ptr<SoundPlayer>(new SoundPlayer(std::move(movie), format, std::move(maker)));
}

SoundPlayer::SoundPlayer(std::unique_ptr<Movie> movie, const SoundFormat& format, OutputMaker maker)
    : fMovie(std::move(movie)), fFormat(format), fMaker(std::move(maker)) {}

SoundPlayer::~SoundPlayer() {
  {
    std::lock_guard<std::mutex> hold(fLock);
    fQuit = true;
  }
  fWake.notify_all();
  if (fThread.joinable())
    fThread.join();
}

bool SoundPlayer::Play(int64_t time) {
  // The maker is asked once, whatever it answers: after a null output every later Play answers
  // false. fOutput is set before the thread starts, which therefore reads it without the lock.
  if (!fOutputAsked) {
    fOutputAsked = true;
    fOutput = fMaker(fFormat);
    if (fOutput)
      fThread = std::thread([this] { Run(); });
  }
  if (!fOutput)
    return false;
  {
    std::lock_guard<std::mutex> hold(fLock);
    ++fGeneration;
    fPlaying = true;
    fFrom = std::max<int64_t>(time, 0);
  }
  fWake.notify_all();
  return true;
}

void SoundPlayer::Stop() {
  {
    std::lock_guard<std::mutex> hold(fLock);
    // With an output, Stop goes on even when fPlaying is already false, since the tail of a
    // finished sound may still be queued and has to be flushed.
    if (!fPlaying && !fOutput)
      return;
    ++fGeneration;
    fPlaying = false;
  }
  fWake.notify_all();
}

void SoundPlayer::SetGain(double gain) {
  std::lock_guard<std::mutex> hold(fLock);
  fGain = std::clamp(gain, 0.0, 1.0);
}

bool SoundPlayer::Playing() {
  std::lock_guard<std::mutex> hold(fLock);
  return fPlaying;
}

void SoundPlayer::Run() {
  const std::size_t channels = std::size_t(fFormat.channels);
  const std::size_t sliceFrames = std::max<std::size_t>(std::size_t(kSoundSlice * fFormat.rate / 1000000), 1);
  const std::size_t padFrames = std::size_t(kSoundStartMicros * fFormat.rate / 1000000);
  std::vector<float> pending, slice;
  // Counts samples, not frames.
  std::size_t pendingAt = 0; // samples of pending already written
  uint64_t generation = 0;
  bool playing = false, ended = false;

  std::unique_lock<std::mutex> lock(fLock);
  for (;;) {
    if (fQuit)
      return;
    // The lock is released while flushing and seeking, so a Play or Stop may arrive meanwhile;
    // going round again compares the generation before anything is written.
    if (fGeneration != generation) {
      generation = fGeneration;
      playing = fPlaying;
      const int64_t from = fFrom;
      lock.unlock();
      fOutput->Flush();
      pending.clear();
      pendingAt = 0;
      // Stays true unless the seek succeeds; after a failed seek only the closing silence is
      // written and playing ends.
      ended = true;
      if (playing) {
        fMovie->RenewDeadline();
        ended = fMovie->SeekSoundTo(from) != kMovieNoErr;
      }
      lock.lock();
      continue;
    }
    if (!playing) {
      fWake.wait(lock);
      continue;
    }
    const double gain = fGain;
    lock.unlock();

    const int64_t latency = fOutput->Latency();
    bool failed = latency < 0, done = false, wait = true;
    // A slice adds 20 ms to less than 200 ms waiting, which stays under the 300 ms buffer, so
    // Write seldom blocks and a Stop is noticed soon.
    if (!failed && latency < kSoundAhead) {
      if (pendingAt == pending.size() && !ended) {
        pending.clear();
        pendingAt = 0;
        int64_t time = 0;
        fMovie->RenewDeadline();
        // Any result but success, an error included, counts as the end of the sound.
        ended = fMovie->NextSound(pending, time) != kMovieNoErr;
      }
      if (pendingAt < pending.size()) {
        // Whole frames only. At 44100 stereo a slice is 882 frames, so a block of 2000 samples
        // goes out as 1764, then 236.
        const std::size_t n = std::min(pending.size() - pendingAt, sliceFrames * channels);
        slice.assign(pending.begin() + std::ptrdiff_t(pendingAt), pending.begin() + std::ptrdiff_t(pendingAt + n));
        for (float& v : slice)
          v = float(v * gain);
        failed = !fOutput->Write(slice.data(), n / channels);
        pendingAt += n;
        wait = false;
      } else if (ended) {
        // As long as the server's start threshold: a sound shorter than that would otherwise never
        // begin to play.
        slice.assign(padFrames * channels, 0.0f);
        failed = !fOutput->Write(slice.data(), padFrames);
        done = true;
      }
    }

    lock.lock();
    // An outcome of an older generation must not clear the fPlaying that a newer Play has just
    // set.
    if (fGeneration == generation && (failed || done))
      fPlaying = playing = false;
    else if (wait && !fQuit && fGeneration == generation)
      fWake.wait_for(lock, kSoundWait);
  }
}

} // namespace plat::movie
