//===- application/preview/DMPlayer.cpp - The software movie player -------===//
#include "application/preview/DMPlayer.h"

#include <algorithm>
#include <cmath>

#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/CTimer.h"
#include "platform/movie/PlatMovie.h"

namespace KelvraUI {

namespace {

constexpr double kPollSeconds = 0.1;
constexpr int32_t kPositionScale = 1000000;

double Now() { return Tarvo::CSystemTime::Now().Seconds(); }

void PollTimerProc(Tarvo::CTimer&, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&, void* data) {
  static_cast<DMPlayer*>(data)->Poll();
}

} // namespace

DMPlayer::DMPlayer() = default;

DMPlayer::~DMPlayer() {
  if (fPollTimer)
    fPollTimer->StopTicking();
  Unload();
}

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
  fNatural = fHasVideo ? Tarvo::CRectL(0, 0, w, h) : Tarvo::CRectL();
  fDuration = std::max<int64_t>(movie->Duration(), 0);
  if (fHasVideo) {
    // Frames larger than the playback limit are drawn fitted into it.
    const int32_t side = std::max(w, h);
    const double fit = side > plat::movie::kMaxPlaybackSide ? double(plat::movie::kMaxPlaybackSide) / side : 1.0;
    fFrameWidth = std::max(1, int32_t(w * fit));
    fFrameHeight = std::max(1, int32_t(h * fit));
  } else {
    fFrameWidth = fFrameHeight = 0;
  }
  fMovie = std::move(movie);
  fLooping = looping;
  fActive = active;
  fPlaying = false;
  fShownAny = false;
  fBase = 0;
  {
    std::lock_guard<std::mutex> hold(fLock);
    fStop = fSeekPending = fEnded = false;
    fQueue.clear();
  }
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

void DMPlayer::StopThread() {
  {
    std::lock_guard<std::mutex> hold(fLock);
    fStop = true;
  }
  fWake.notify_all();
  if (fThread.joinable())
    fThread.join();
}

void DMPlayer::Unload() {
  StopThread();
  if (fPollTimer)
    fPollTimer->StopTicking();
  fMovie.reset();
  fPlaying = false;
  fHasVideo = false;
  std::lock_guard<std::mutex> hold(fLock);
  fQueue.clear();
  fSpare.clear();
  fSeekPending = fEnded = false;
}

// The clock ---------------------------------------------------------------------------------

int64_t DMPlayer::GetMovieTime() const {
  int64_t t = fBase;
  if (fPlaying)
    t += int64_t((Now() - fStarted) * 1e6);
  return fDuration > 0 ? std::clamp<int64_t>(t, 0, fDuration) : std::max<int64_t>(t, 0);
}

void DMPlayer::Play() {
  if (!fMovie || fPlaying)
    return;
  if (fDuration > 0 && fBase >= fDuration)
    SeekTo(0); // a movie that ended plays from the start
  fStarted = Now();
  fPlaying = true;
}

void DMPlayer::Pause() {
  if (!fPlaying)
    return;
  fBase = GetMovieTime();
  fPlaying = false;
}

void DMPlayer::SeekTo(int64_t time) {
  fBase = fDuration > 0 ? std::clamp<int64_t>(time, 0, fDuration) : std::max<int64_t>(time, 0);
  fStarted = Now();
  fShownAny = false;
  {
    std::lock_guard<std::mutex> hold(fLock);
    for (Frame& f : fQueue)
      fSpare.push_back(std::move(f.words));
    fQueue.clear();
    fSeekPending = true;
    fSeekTime = fBase;
    fEnded = false;
  }
  fWake.notify_all();
}

void DMPlayer::SetPosition(int32_t value, int32_t scale) {
  if (!fMovie || scale == 0)
    return;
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
  fVolume = std::clamp(double(value) / double(scale), 0.0, 1.0);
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
    // No duration known: the end is the last frame decoded and shown.
    std::lock_guard<std::mutex> hold(fLock);
    atEnd = fEnded && fQueue.empty();
  }
  if (!atEnd)
    return;
  if (fLooping) {
    SeekTo(0);
    return;
  }
  fBase = fDuration;
  fPlaying = false;
}

// Frames ------------------------------------------------------------------------------------

bool DMPlayer::TakeFrame(Frame& out) {
  if (!fMovie || !fHasVideo)
    return false;
  const int64_t now = GetMovieTime();
  bool taken = false;
  {
    std::lock_guard<std::mutex> hold(fLock);
    while (!fQueue.empty() && (!fShownAny || fQueue.front().time <= now)) {
      if (!out.words.empty())
        fSpare.push_back(std::move(out.words));
      out = std::move(fQueue.front());
      fQueue.pop_front();
      taken = fShownAny = true;
    }
  }
  if (taken)
    fWake.notify_all();
  return taken;
}

size_t DMPlayer::QueuedFrames() {
  std::lock_guard<std::mutex> hold(fLock);
  return fQueue.size();
}

void DMPlayer::Run() {
  const int32_t w = fFrameWidth, h = fFrameHeight;
  const size_t words = size_t(w) * size_t(h);
  for (;;) {
    Frame frame;
    {
      std::unique_lock<std::mutex> lock(fLock);
      fWake.wait(lock, [this] { return fStop || fSeekPending || (!fEnded && fQueue.size() < kQueueDepth); });
      if (fStop)
        return;
      if (fSeekPending) {
        const int64_t t = fSeekTime;
        fSeekPending = false;
        lock.unlock();
        fMovie->RenewDeadline();
        fMovie->SeekTo(t);
        continue;
      }
      if (!fSpare.empty()) {
        frame.words = std::move(fSpare.back());
        fSpare.pop_back();
      }
    }
    frame.words.resize(words);
    frame.width = w;
    frame.height = h;
    fMovie->RenewDeadline();
    const int32_t result = fMovie->NextFrame(w, h, reinterpret_cast<uint8_t*>(frame.words.data()),
                                             size_t(w) * 4, frame.time);
    std::lock_guard<std::mutex> hold(fLock);
    if (fSeekPending || fStop) {
      fSpare.push_back(std::move(frame.words));
      continue; // a seek came meanwhile: this frame is not the one wanted
    }
    if (result == plat::movie::kMovieNoErr)
      fQueue.push_back(std::move(frame));
    else
      fEnded = true; // the end, or a movie that cannot go on
  }
}

} // namespace KelvraUI
