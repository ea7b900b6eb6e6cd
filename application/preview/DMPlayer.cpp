//===- application/preview/DMPlayer.cpp - The software movie player -------===//
#include "application/preview/DMPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/CTimer.h"
#include "platform/movie/PlatSound.h"

namespace KelvraUI {

namespace {

// Seconds between two runs of Poll, so the end of a movie may be noticed up to about this much
// late.
constexpr double kPollSeconds = 0.1;
constexpr int32_t kPositionScale = 1000000;
// The sound thread writes while less than this is waiting to be heard,
// in slices of at most kSoundSlice, and looks again every kSoundWait.
constexpr int64_t kSoundAhead = 200000;
// Microseconds: at 48,000 frames a second a slice is 960 frames. The gain is applied slice by
// slice, so a volume change reaches only sound not yet written.
constexpr int64_t kSoundSlice = 20000;
constexpr auto kSoundWait = std::chrono::milliseconds(10);
// Between two reports of the sound heard the clock runs on for at most
// this long.
constexpr double kMaxSoundInterpolation = 0.05;

double Now() { return Tarvo::CSystemTime::Now().Seconds(); }

// Open passes the player itself as the timer's data. The player owns the timer and stops it before
// going away.
void PollTimerProc(Tarvo::CTimer&, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&, void* data) {
  static_cast<DMPlayer*>(data)->Poll();
}

std::unique_ptr<plat::movie::SoundOutput> ServerOutput(const plat::movie::SoundFormat& format) {
  return plat::movie::OpenSoundOutput(format, "Kelvra", "Movie");
}

// Atomic so that a swap and the load in StartSound need no lock. A player reads it when it first
// starts sound, so a new maker does not touch outputs already open.
std::atomic<DMPlayer::SoundOutputMaker> sOutputMaker{&ServerOutput};

} // namespace

DMPlayer::SoundOutputMaker DMPlayer::SetSoundOutputMaker(SoundOutputMaker maker) {
  return sOutputMaker.exchange(maker);
}

DMPlayer::DMPlayer() = default;

// The threads must be joined here, since destroying a std::thread that is still joinable ends the
// program.
DMPlayer::~DMPlayer() {
  if (fPollTimer)
    fPollTimer->StopTicking();
  Unload();
}

// The old movie is unloaded before the arguments are checked, so a refused Open leaves the player
// empty rather than still on the previous file.
bool DMPlayer::Open(const std::string& path, int32_t kind, bool looping, bool autoPlay, bool active) {
  Unload();
  if (kind != kQuickTimeKind || path.empty())
    return false;
  plat::movie::EnterMovies();
  std::unique_ptr<plat::movie::Movie> movie;
  if (plat::movie::Movie::OpenFile(path, plat::movie::OpenOptions(), movie) != plat::movie::kMovieNoErr || !movie)
    return false;
  int32_t w = 0, h = 0;
  fHasVideo = movie->GetBox(w, h);
  fHasSound = movie->GetSoundFormat(fSoundFormat);
  fNatural = fHasVideo ? Tarvo::CRectL(0, 0, w, h) : Tarvo::CRectL();
  // A negative duration becomes 0, which the rest of the class reads as "not known".
  fDuration = std::max<int64_t>(movie->Duration(), 0);
  if (fHasVideo) {
    // Frames larger than the playback limit are drawn fitted into it.
    const int32_t side = std::max(w, h);
    // The longer side decides, so the aspect is kept: with a limit of 2000, a 4000 x 1000 picture
    // becomes 2000 x 500. The lower bound of 1 below keeps a very thin picture from truncating to
    // nothing.
    const double fit = side > plat::movie::kMaxPlaybackSide ? double(plat::movie::kMaxPlaybackSide) / side : 1.0;
    fFrameWidth = std::max(1, int32_t(w * fit));
    fFrameHeight = std::max(1, int32_t(h * fit));
  } else {
    fFrameWidth = fFrameHeight = 0;
  }
  fMovie = std::move(movie);
  fPath = path;
  fLooping = looping;
  fActive = active;
  fPlaying = false;
  fShownAny = false;
  fSoundAsked = false;
  fBase = 0;
  {
    // StopThreads left fStop set; it must be cleared before a new thread starts, or that thread
    // would return at once.
    std::lock_guard<std::mutex> hold(fLock);
    fStop = fSeekPending = fEnded = false;
    fQueue.clear();
    fSoundPlaying = fSoundClock = fSoundRanOut = fOutputFailed = false;
  }
  // Started last of the movie's state, because Run reads fMovie and the frame size without the
  // lock. It decodes at once, so a first picture is there even when nothing plays.
  if (fHasVideo)
    fThread = std::thread([this] { Run(); });
  if (!fPollTimer)
    fPollTimer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(kPollSeconds), &PollTimerProc, this);
  fPollTimer->StartTicking();
  if (autoPlay)
    Play();
  return true;
}

void DMPlayer::SetWindowBounds(const Tarvo::CRectL& bounds, bool fit) {
  fBounds = bounds;
  fFit = fit;
}

// The flag is set under the lock so that a thread between testing it and falling asleep cannot
// miss the wake-up. Joining waits for a decode or write already under way. Must be called without
// fLock held.
void DMPlayer::StopThreads() {
  {
    std::lock_guard<std::mutex> hold(fLock);
    fStop = true;
  }
  fWake.notify_all();
  if (fThread.joinable())
    fThread.join();
  if (fSoundThread.joinable())
    fSoundThread.join();
}

// Also runs on a player with nothing open, where each step finds nothing to do; Open and the
// destructor rely on that.
void DMPlayer::Unload() {
  StopThreads();
  if (fPollTimer)
    fPollTimer->StopTicking();
  fOutput.reset();
  fSound.reset();
  fMovie.reset();
  fPlaying = false;
  fHasVideo = fHasSound = false;
  std::lock_guard<std::mutex> hold(fLock);
  fQueue.clear();
  fSeekPending = fEnded = false;
  fSoundPlaying = fSoundClock = false;
}

// The clock ---------------------------------------------------------------------------------

int64_t DMPlayer::GetMovieTime() const {
  // While paused fBase alone is the time. While playing it is the starting point to which the
  // elapsed time is added.
  int64_t t = fBase;
  if (fPlaying) {
    std::unique_lock<std::mutex> lock(fLock);
    if (fSoundClock) {
      // The clock stands until the sound is heard, then runs on a little
      // between its reports, and on the framework's clock after its end.
      const double since = std::max(Now() - fHeardAt, 0.0);
      // With fSoundFrom 1,500,000 and fHeard 2,000,000, a report 0.03 s old gives 2,030,000 and
      // one 0.08 s old gives 2,050,000, the cap. While fHeard still equals fSoundFrom nothing is
      // added.
      const double on = fSoundRanOut ? since : fHeard > fSoundFrom ? std::min(since, kMaxSoundInterpolation) : 0.0;
      t = fHeard + std::llround(on * 1e6);
    } else {
      lock.unlock();
      t += std::llround((Now() - fStarted) * 1e6);
    }
  }
  // Stopping exactly at fDuration is what lets Poll recognise the end by comparison.
  return fDuration > 0 ? std::clamp<int64_t>(t, 0, fDuration) : std::max<int64_t>(t, 0);
}

bool DMPlayer::IsSoundClocked() {
  std::lock_guard<std::mutex> hold(fLock);
  return fSoundClock && !fSoundRanOut;
}

void DMPlayer::Play() {
  if (!fMovie || fPlaying)
    return;
  if (fDuration > 0 && fBase >= fDuration)
    SeekTo(0); // a movie that ended plays from the start
  // fStarted and fPlaying are set before the sound calls because RestartSound copies fPlaying for
  // the sound thread. StartSound comes first since RestartSound does nothing until a sound clock
  // exists.
  fStarted = Now();
  fPlaying = true;
  StartSound();
  RestartSound();
}

void DMPlayer::Pause() {
  if (!fPlaying)
    return;
  // The time must be read before fPlaying drops, since GetMovieTime then answers the old fBase.
  fBase = GetMovieTime();
  fPlaying = false;
  RestartSound();
}

// Keeps playing or paused as it was. Clearing fShownAny makes TakeFrame hand out the first picture
// after the seek whatever its time, so a paused player shows its new place too.
void DMPlayer::SeekTo(int64_t time) {
  fBase = fDuration > 0 ? std::clamp<int64_t>(time, 0, fDuration) : std::max<int64_t>(time, 0);
  fStarted = Now();
  fShownAny = false;
  {
    std::lock_guard<std::mutex> hold(fLock);
    // Emptying the queue and posting the seek under one lock keeps old pictures from slipping in
    // between. If several seeks arrive before the decoder looks, it performs only the last.
    fQueue.clear();
    fSeekPending = true;
    fSeekTime = fBase;
    fEnded = false;
  }
  fWake.notify_all();
  RestartSound();
}

void DMPlayer::SetPosition(int32_t value, int32_t scale) {
  if (!fMovie || scale == 0)
    return;
  // In an 8 second movie, 250,000 of 1,000,000 seeks to 2,000,000 microseconds. With no known
  // duration the result is 0.
  SeekTo(int64_t(double(value) / double(scale) * double(fDuration)));
}

void DMPlayer::GetPosition(int32_t& value, int32_t& scale) {
  scale = kPositionScale;
  value = 0;
  if (!fMovie || fDuration <= 0)
    return;
  value = int32_t(std::min<double>(double(GetMovieTime()) / double(fDuration) * kPositionScale, kPositionScale));
}

void DMPlayer::SetVolume(int32_t value, int32_t scale) {
  if (scale <= 0)
    return;
  // fVolume is the main thread's copy, fGain the one the sound thread reads under the lock.
  fVolume = std::clamp(double(value) / double(scale), 0.0, 1.0);
  std::lock_guard<std::mutex> hold(fLock);
  fGain = fVolume;
}

void DMPlayer::GetVolume(int32_t& value, int32_t& scale) {
  scale = 100;
  value = int32_t(std::lround(fVolume * 100));
}

void DMPlayer::Poll() {
  if (!fMovie || !fPlaying)
    return;
  bool atEnd = fDuration > 0 && GetMovieTime() >= fDuration;
  if (!atEnd && fDuration <= 0) {
    // No duration known: the end is the last frame decoded and shown, and
    // the last of the sound heard.
    std::lock_guard<std::mutex> hold(fLock);
    // fEnded alone is not enough: decoded pictures may still wait for TakeFrame.
    const bool picturesDone = !fHasVideo || (fEnded && fQueue.empty());
    const bool soundDone = !fHasVideo ? fSoundClock && fSoundRanOut && !fOutputFailed : true;
    atEnd = picturesDone && soundDone;
  }
  if (!atEnd)
    return;
  if (fLooping) {
    // fPlaying stays true, so the clock and the sound both start again from 0.
    SeekTo(0);
    return;
  }
  // Leaves the clock on the end, which Play tests for in order to rewind.
  fBase = fDuration;
  fPlaying = false;
  RestartSound();
}

// Sound -------------------------------------------------------------------------------------

void DMPlayer::StartSound() {
  if (!fHasSound || fSoundAsked)
    return;
  // Set before anything can fail, so a missing output is not asked for again on each Play; only
  // Open clears it.
  fSoundAsked = true;
  const SoundOutputMaker maker = sOutputMaker.load();
  std::unique_ptr<plat::movie::SoundOutput> output = maker ? maker(fSoundFormat) : nullptr;
  if (!output)
    return; // silent: the framework's clock
  std::unique_ptr<plat::movie::Movie> sound;
  if (plat::movie::Movie::OpenFile(fPath, plat::movie::OpenOptions(), sound) != plat::movie::kMovieNoErr || !sound)
    return;
  // The members are filled only once both output and movie exist, and before the thread starts,
  // because RunSound uses them without the lock. On an earlier return fSoundClock stays false.
  fOutput = std::move(output);
  fSound = std::move(sound);
  {
    std::lock_guard<std::mutex> hold(fLock);
    fSoundClock = true;
    fGain = fVolume;
  }
  fSoundThread = std::thread([this] { RunSound(); });
}

void DMPlayer::RestartSound() {
  {
    std::lock_guard<std::mutex> hold(fLock);
    if (!fSoundClock)
      return;
    // The new number tells the sound thread to drop what it holds and begin again from fSoundFrom.
    // With fHeard equal to fSoundFrom the clock stands until that thread reports.
    ++fSoundGeneration;
    fSoundPlaying = fPlaying;
    fSoundFrom = fBase;
    fHeard = fBase;
    fHeardAt = Now();
    // A failed output keeps the framework's clock.
    fSoundRanOut = fOutputFailed;
  }
  fWake.notify_all();
}

// Each pass holds the lock to read requests, releases it to decode and write, then takes it again
// to publish. The main thread is thus not held up by the output.
void DMPlayer::RunSound() {
  const plat::movie::SoundFormat format = fSoundFormat;
  const auto micros = [&format](int64_t frames) { return frames * 1000000 / format.rate; };
  const auto frames = [&format](int64_t us) { return us * format.rate / 1000000; };
  const std::size_t channels = std::size_t(format.channels);
  // At least one frame, or a very low rate would give empty slices and no progress.
  const int64_t sliceFrames = std::max<int64_t>(frames(kSoundSlice), 1);
  const int64_t padFrames = frames(plat::movie::kSoundStartMicros);

  std::vector<float> pending; // decoded, not yet written
  std::vector<float> slice;
  std::size_t pendingAt = 0;  // samples of pending already written
  uint64_t generation = 0;    // none yet
  bool playing = false;
  int64_t from = 0;
  int64_t written = 0;        // frames of sound written since from
  int64_t padded = 0;         // frames of silence written after its end
  bool soundOut = false;      // the track ran out
  bool ranOut = false;        // ... and was heard to its end

  std::unique_lock<std::mutex> lock(fLock);
  for (;;) {
    if (fStop)
      return;
    if (fSoundGeneration != generation) {
      generation = fSoundGeneration;
      playing = fSoundPlaying;
      from = fSoundFrom;
      lock.unlock();
      fOutput->Flush();
      fSound->RenewDeadline();
      const bool sought = fSound->SeekSoundTo(from) == plat::movie::kMovieNoErr;
      pending.clear();
      pendingAt = 0;
      written = padded = 0;
      // A failed seek counts as a track that has run out, so the clock passes to the framework
      // instead of standing still.
      soundOut = !sought;
      ranOut = false;
      lock.lock();
      // Back to the top, since another restart or a stop may have come while the lock was off.
      continue;
    }
    if (!playing || ranOut || fOutputFailed) {
      // Both threads share fWake, so a wake-up may be meant for the other; the loop tests
      // everything again.
      fWake.wait(lock);
      continue;
    }
    const double gain = fGain;
    lock.unlock();

    const int64_t latency = fOutput->Latency();
    bool failed = latency < 0;
    bool wait = false;
    if (!failed) {
      if (pendingAt == pending.size() && !soundOut) {
        pending.clear();
        pendingAt = 0;
        int64_t time = 0;
        fSound->RenewDeadline();
        if (fSound->NextSound(pending, time) != plat::movie::kMovieNoErr)
          soundOut = true;
      }
      if (pendingAt < pending.size() && latency < kSoundAhead) {
        // Counted in samples and kept to whole frames: 960 stereo frames are 1920 samples.
        const std::size_t n = std::min<std::size_t>(pending.size() - pendingAt, std::size_t(sliceFrames) * channels);
        slice.assign(pending.begin() + std::ptrdiff_t(pendingAt), pending.begin() + std::ptrdiff_t(pendingAt + n));
        for (float& v : slice)
          v = float(v * gain);
        failed = !fOutput->Write(slice.data(), n / channels);
        pendingAt += n;
        written += int64_t(n / channels);
      } else if (soundOut && pendingAt == pending.size() && padded < padFrames) {
        // Silence after the end lets a short remainder start playing.
        slice.assign(std::size_t(padFrames) * channels, 0.0f);
        failed = !fOutput->Write(slice.data(), std::size_t(padFrames));
        // The silence is written in one piece, so this branch is taken once per generation.
        padded = padFrames;
      } else {
        wait = true;
      }
    }
    // What is heard: everything written less what still waits, but never
    // beyond the sound's own end. A failed output was last heard where it
    // was last asked.
    const int64_t waiting = failed ? 0 : fOutput->Latency();
    failed = failed || waiting < 0;
    // From 1,000,000 with 480 ms written and 150 ms waiting, 1,330,000 is heard. With 100 ms of
    // silence added and 30 ms waiting the sum is 550 ms, held to 480, giving 1,480,000.
    const int64_t heard = from + std::clamp<int64_t>(micros(written + padded) - waiting, 0, micros(written));
    const bool heardAll = soundOut && pendingAt == pending.size() && padded > 0 && waiting <= micros(padded);

    lock.lock();
    // After a restart these figures belong to the old position and are dropped.
    if (fSoundGeneration == generation) {
      if (!failed)
        fHeard = heard;
      fHeardAt = Now();
      if (failed)
        fOutputFailed = true;
      if (failed || heardAll)
        fSoundRanOut = ranOut = true;
    }
    if (wait && !fStop && fSoundGeneration == generation)
      fWake.wait_for(lock, kSoundWait);
  }
}

// Frames ------------------------------------------------------------------------------------

bool DMPlayer::TakeFrame(Frame& out) {
  if (!fMovie || !fHasVideo)
    return false;
  // Read before taking fLock, because GetMovieTime locks it too and the mutex is not recursive.
  const int64_t now = GetMovieTime();
  bool taken = false;
  {
    std::lock_guard<std::mutex> hold(fLock);
    // With frames at 0, 40,000 and 80,000 and the clock at 90,000, all three leave the queue and
    // the last is kept: late pictures are skipped, not shown in a burst.
    while (!fQueue.empty() && (!fShownAny || fQueue.front().time <= now)) {
      out = std::move(fQueue.front());
      fQueue.pop_front();
      taken = fShownAny = true;
    }
  }
  if (taken)
    fWake.notify_all();
  return taken;
}

bool DMPlayer::AwaitsFrame() {
  if (!fMovie || !fHasVideo || fShownAny)
    return false;
  std::lock_guard<std::mutex> hold(fLock);
  return !(fEnded && fQueue.empty());
}

size_t DMPlayer::QueuedFrames() {
  std::lock_guard<std::mutex> hold(fLock);
  return fQueue.size();
}

void DMPlayer::Run() {
  const int32_t w = fFrameWidth, h = fFrameHeight;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(fLock);
      // After the end, or with a full queue, the decoder sleeps here until a seek, a stop or a
      // taken frame.
      fWake.wait(lock, [this] { return fStop || fSeekPending || (!fEnded && fQueue.size() < kQueueDepth); });
      if (fStop)
        return;
      if (fSeekPending) {
        const int64_t t = fSeekTime;
        // Cleared before the lock is released, so a seek arriving during this one sets it again
        // and is not lost.
        fSeekPending = false;
        lock.unlock();
        fMovie->RenewDeadline();
        fMovie->SeekTo(t);
        continue;
      }
    }
    // Frames are drawn where they are shown, not here: the picture goes
    // into the queue as the decoder made it.
    Frame frame;
    frame.width = w;
    frame.height = h;
    std::unique_ptr<plat::movie::Picture> picture;
    fMovie->RenewDeadline();
    const int32_t result = fMovie->NextPicture(picture, frame.time);
    frame.picture = std::move(picture);
    std::lock_guard<std::mutex> hold(fLock);
    // This also keeps an end reached at the old position from setting fEnded after the seek
    // cleared it.
    if (fSeekPending || fStop)
      continue; // a seek came meanwhile: this frame is not the one wanted
    if (result == plat::movie::kMovieNoErr)
      fQueue.push_back(std::move(frame));
    else
      fEnded = true; // the end, or a movie that cannot go on
  }
}

} // namespace KelvraUI
