// PtQuickTime.cpp - the movie player over FFmpeg: loading, rectangles, the playback clock and the
// poster-frame search.
#include "fetchora/engine/PtQuickTime.h"

#include "fetchora/ptplatform/public/includes/PtNameBytes.h"

#include "platform/movie/PlatMovie.h"
#include "platform/movie/PlatSound.h"

#include <QWidget>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Dividing movie time by kScale / 1000 gives milliseconds: 2500000 / 1000 = 2500 ms.
constexpr double kScale = 1000000.0; // movie time units a second
constexpr double kFullVolume = 256.0; // the movie volume of full loudness

// The largest frame whose pictures are drawn: 8192 x 8192 pixels, room for
// every camera's video in either orientation. A header that declares more
// is not believed; its frames are never decoded.
constexpr int64_t kMaxFramePixels = int64_t(8192) * 8192;

// QuickDraw-style sides of a rectangle kept coordinate for coordinate.
QRect Coords(int left, int top, int right, int bottom) {
  // setCoords keeps the sides as given, so in this file a width is right minus left: Coords(0, 0,
  // 640, 480) is 640 wide here although QRect::width() says 641. The QRect constructor that takes
  // a width would store a right side of 639 instead.
  QRect r;
  r.setCoords(left, top, right, bottom);
  return r;
}

// Null means a side lies before its opposite, as in a default QRect, whose right is -1. A
// rectangle with equal sides, such as Coords(0, 0, 0, 0), does not count as null.
bool IsNullRect(const QRect& r) { return !(r.right() >= r.left() && r.bottom() >= r.top()); }

} // namespace

// The engine version is compared once in a process; later calls of isAvailable return the kept
// answer.
bool PtQuickTime::sQuickTimeAvailableChecked = false;
bool PtQuickTime::sQuickTimeAvailable = false;
bool PtQuickTime::sQuickTimeInitialized = false;
bool PtQuickTime::sbQuickTimeInitHasFailed = false;
std::mutex PtQuickTime::sQuickTimeMutexLock;

// Forces the set-up, so each new player tries again even after an earlier failure. The two calls
// take the same non-recursive mutex one after the other, so neither may run with it held. A
// failure is not reported here: LoadMedia returns false while the set-up has not succeeded.
PtQuickTime::PtQuickTime(bool) {
  if (!sQuickTimeInitialized && isAvailable())
    Initialize(true);
}

PtQuickTime::~PtQuickTime() { CloseMedia(); }

// The version asked for here is lower than the one Initialize wants, so true does not promise that
// Initialize will succeed.
bool PtQuickTime::isAvailable() {
  std::lock_guard<std::mutex> lock(sQuickTimeMutexLock);
  if (sQuickTimeInitialized)
    return true;
  if (!sQuickTimeAvailableChecked) {
    sQuickTimeAvailable = plat::movie::EngineVersion() >= 0x06000000;
    sQuickTimeAvailableChecked = true;
  }
  return sQuickTimeAvailable;
}

// Without force an earlier failure is final and returns at once; with force EnterMovies gets
// another chance. Once it has succeeded it is not entered again.
bool PtQuickTime::Initialize(bool force) {
  std::lock_guard<std::mutex> lock(sQuickTimeMutexLock);
  if (sbQuickTimeInitHasFailed && !force)
    return false;
  if (sQuickTimeInitialized)
    return true;
  if (plat::movie::EngineVersion() > 0x06007FFF &&
      plat::movie::EnterMovies() == plat::movie::kMovieNoErr) {
    sQuickTimeInitialized = true;
    return true;
  }
  sbQuickTimeInitHasFailed = true;
  return false;
}

//===-- Loading ----------------------------------------------------------------===//

bool PtQuickTime::LoadMedia(int window, const QRect& rect, const QString& path, bool) {
  {
    // Held for the flag alone, so that opening a slow file does not make other players wait for
    // the lock.
    std::lock_guard<std::mutex> lock(sQuickTimeMutexLock);
    if (!sQuickTimeInitialized)
      return false;
  }
  // The old movie goes before the new one is opened, so a file that fails to open leaves the
  // player empty instead of on its former movie.
  CloseMedia();
  plat::movie::OpenOptions options;
  // The pointer is handed over at opening, so setHalt has to come before LoadMedia for the opening
  // itself to be stoppable.
  options.halt = mHalt;
  std::unique_ptr<plat::movie::Movie> movie;
  // The file of the path's bytes: a name that is not UTF-8 keeps its own.
  std::string file;
  if (path.isEmpty() ||
      !PtNameBytes::ToBytes(std::u16string_view(reinterpret_cast<const char16_t*>(path.utf16()),
                                                static_cast<std::size_t>(path.size())),
                            file) ||
      plat::movie::Movie::OpenFile(file, options, movie) != plat::movie::kMovieNoErr)
    return false;
  // From here the order counts. GetPreferredMovieRect reads mMovie, so the movie is stored first;
  // ComputeMediaRect returns mBox for a small target, so mBox holds the movie's own size before
  // the fit is tried.
  mMovie = std::move(movie);
  mPath = file;
  mWindow = window;
  mBox = GetPreferredMovieRect();
  if (!IsNullRect(rect)) {
    QRect r;
    ComputeMediaRect(rect, r);
    mBox = r;
  }
  // Set before the position below, since SetPlaybackPositionInMilliseconds does nothing while no
  // movie is loaded.
  mLoaded = true;
  mFramesFailed = false;
  // Negative means not worked out yet; it drops the duration kept from the movie before.
  mDurationMs = -1;
  mPlaying = false;
  mCompleteSent = false;
  SetPlaybackPositionInMilliseconds(0);
  return true;
}

// Can be called repeatedly. Clearing mSoundOpened lets the next movie look for its own sound;
// mVolume is left alone, so the loudness carries over to that movie.
void PtQuickTime::CloseMedia() {
  mLoaded = false;
  mPlaying = false;
  mSound.reset();
  mSoundOpened = false;
  mPath.clear();
  mMovie.reset();
  mWindow = 0;
}

//===-- Rectangles -------------------------------------------------------------===//

void PtQuickTime::SetMovieControllerRect(const QRect& rect) { mBox = rect; }

QRect PtQuickTime::GetPreferredMovieRect() {
  int32_t w = 0, h = 0;
  if (!mMovie || !mMovie->GetBox(w, h))
    return Coords(0, 0, 0, 0);
  return Coords(0, 0, w, h);
}

QRect PtQuickTime::GetMediaRect() { return mLoaded ? mBox : Coords(0, 0, 0, 0); }

// Fits the movie into a target more than 63 units wide and high; for a smaller one the present box
// is the result.
void PtQuickTime::ComputeMediaRect(const QRect& target, QRect& result) {
  if (target.right() - target.left() > 63 && target.bottom() - target.top() > 63)
    result = mMovie ? ScaleRectToRect(target, GetPreferredMovieRect()) : Coords(0, 0, 0, 0);
  else
    result = mBox;
}

// Centres the source on the target at full size, then moves each side in by half of what scaling
// takes away. Source (0, 0, 400, 200) in target (0, 0, 200, 200): centred it is (-100, 0, 300,
// 200), s is 0.5, the sides move by 100 and 50, and the result is (0, 50, 200, 150). For a smaller
// source e is negative, so the sides move outwards and it grows.
QRect PtQuickTime::ScaleRectToRect(const QRect& target, const QRect& source) {
  int left = source.left(), top = source.top(), right = source.right(), bottom = source.bottom();
  const int dx = ((target.right() - target.left()) - (right - left)) / 2 + target.left() - left;
  const int dy = ((target.bottom() - target.top()) - (bottom - top)) / 2 + target.top() - top;
  left += dx;
  right += dx;
  top += dy;
  bottom += dy;
  const float w = static_cast<float>(source.right() - source.left());
  const float h = static_cast<float>(source.bottom() - source.top());
  const float s =
      std::min((target.bottom() - target.top()) / h, (target.right() - target.left()) / w);
  const float e = 1 - s;
  const int sideX = static_cast<int>(w * e * 0.5);
  const int sideY = static_cast<int>(e * h * 0.5);
  return Coords(left + sideX, top + sideY, right - sideX, bottom - sideY);
}

void PtQuickTime::SetMediaLocation(const QRect& rect, bool fit) {
  if (!mLoaded)
    return;
  if (!fit) {
    SetMovieControllerRect(rect);
    return;
  }
  QRect r;
  ComputeMediaRect(rect, r);
  // A fit that leaves one unit or less in either direction is dropped for the whole rectangle
  // asked for.
  if (r.right() - r.left() <= 1 || r.bottom() - r.top() <= 1)
    r = rect;
  // Keeps the fitted size and horizontal place but moves the movie to the top: a fit of (0, 50,
  // 200, 150) in (0, 0, 200, 200) ends as (0, 0, 200, 100).
  const int height = r.bottom() - r.top();
  r = Coords(r.left(), rect.top(), r.right(), rect.top() + height);
  SetMovieControllerRect(r);
  if (mBox.left() == mBox.right() && mBox.top() == mBox.bottom()) {
    r = Coords(r.left(), rect.bottom(), r.right(), r.bottom());
    SetMovieControllerRect(r);
  }
}

//===-- Playback ---------------------------------------------------------------===//

int64_t PtQuickTime::movieTime() {
  // The one source of the playback position. While playing, mTime is where the clock started and
  // the microseconds since mStarted are added unscaled, as movie time has the same unit: started
  // at 2000000, it is 3500000 after 1.5 seconds. The result stops at the duration, and the steady
  // clock keeps it from jumping when the system time is changed.
  if (!mMovie)
    return 0;
  if (!mPlaying)
    return mTime;
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - mStarted)
                           .count();
  return std::min<int64_t>(mTime + elapsed, mMovie->Duration());
}

int PtQuickTime::GetDurationInMilliseconds() {
  if (mDurationMs >= 0)
    return mDurationMs;
  if (!mMovie)
    return 0;
  const double ms = mMovie->Duration() / (kScale / 1000.0);
  // Limited before the cast, because converting a double outside the range of int is undefined.
  mDurationMs = ms >= INT_MAX ? INT_MAX : ms <= 0 ? 0 : static_cast<int>(ms);
  return mDurationMs;
}

// An estimate from the gap between the first two frames, not a count: 10000000 of duration with
// frames 40000 apart gives 250. With no later second frame the first is taken to last to the end,
// which gives 1 when it starts at 0.
int PtQuickTime::GetFrameCount() {
  if (!mMovie)
    return 0;
  const int64_t first = mMovie->FrameTime(0);
  const int64_t second = mMovie->FrameTime(1);
  const int64_t duration = mMovie->Duration();
  int64_t d = 0;
  if (first >= 0)
    d = second > first ? second - first : duration - first;
  if (d <= 0)
    return 0;
  return static_cast<int>(std::min<int64_t>(duration / d, INT_MAX));
}

void PtQuickTime::SetPlaybackPositionInMilliseconds(int ms) {
  if (!mLoaded)
    return;
  double value = ms == 0 ? 0.0 : kScale / (1000.0 / ms);
  // A negative position becomes 0; the next line holds a late one at the duration.
  value = std::clamp(value, 0.0, 4294967295.0);
  mTime = std::min<int64_t>(static_cast<int64_t>(value), mMovie->Duration());
  // Restarts the clock with the new mTime; otherwise the time played so far would be added to the
  // position just set. Clearing mCompleteSent lets the end be signalled again, and a playing movie
  // has its sound restarted from the new place.
  mStarted = std::chrono::steady_clock::now();
  mCompleteSent = false;
  if (mPlaying)
    playSound();
}

int PtQuickTime::GetPlaybackPositionInMilliseconds() {
  if (!mLoaded)
    return 0;
  const double ms = movieTime() / (kScale / 1000.0);
  return ms >= INT_MAX ? INT_MAX : ms <= 0 ? 0 : static_cast<int>(ms);
}

// Does not rewind: at the end of the movie the position stays at the duration, so a replay needs
// SetPlaybackPositionInMilliseconds first.
void PtQuickTime::Play() {
  if (!mLoaded || mPlaying)
    return;
  mTime = movieTime();
  mStarted = std::chrono::steady_clock::now();
  mPlaying = true;
  playSound();
}

void PtQuickTime::Stop() {
  if (!mLoaded)
    return;
  // Must be read before mPlaying is cleared: afterwards movieTime returns the old mTime, and the
  // position would fall back to where playing started.
  mTime = movieTime();
  mPlaying = false;
  // At the end the last of the sound, still on its way, is heard out.
  if (mSound && mTime < mMovie->Duration())
    mSound->Stop();
}

void PtQuickTime::playSound() {
  if (!mSoundOpened) {
    // Set before the attempt, so a movie whose sound cannot be opened is tried once and not at
    // each Play or seek. mSound then stays null and the movie runs silently until CloseMedia
    // clears the flag.
    mSoundOpened = true;
    if (!mSoundOutput)
      mSoundOutput = [](const plat::movie::SoundFormat& format) {
        return plat::movie::OpenSoundOutput(format, "Fetchora", "Movie");
      };
    mSound = plat::movie::SoundPlayer::Open(mPath, mSoundOutput);
  }
  if (!mSound)
    return;
  mSound->SetGain(mVolume / kFullVolume);
  mSound->Play(mTime);
}

void PtQuickTime::Pause() {
  if (!mLoaded)
    return;
  Stop();
  Update();
}

void PtQuickTime::Update() {}

bool PtQuickTime::IsFinished() {
  if (!mLoaded)
    return true;
  return movieTime() >= mMovie->Duration();
}

// Has to be called regularly while a movie plays: the clock merely holds at the duration, and it
// is this call that notices the end, stops the player and sends the signal.
void PtQuickTime::Idle() {
  if (!mLoaded || !mPlaying || movieTime() < mMovie->Duration())
    return;
  // The state is settled before the signal goes out, so a slot finds a stopped player at its end,
  // and nothing after the signal overwrites what the slot sets.
  mTime = mMovie->Duration();
  mPlaying = false;
  if (!mCompleteSent) {
    mCompleteSent = true;
    emit signalMoviePlayingComplete(this);
  }
}

void PtQuickTime::SetVolume(int percent) {
  if (!mLoaded)
    return;
  // Percent to the movie scale, fraction dropped: 50 becomes 127, a gain of 127 / 256. The value
  // is kept even when there is no sound yet, and playSound applies it later.
  mVolume = static_cast<short>(static_cast<int>(percent * 2.55));
  if (mSound)
    mSound->SetGain(mVolume / kFullVolume);
}

int PtQuickTime::GetVolume() {
  if (!mLoaded)
    return 0;
  return std::clamp(static_cast<int>(static_cast<short>(mVolume) / 2.55), 0, 100);
}

//===-- Pictures ---------------------------------------------------------------===//

bool PtQuickTime::picture(int64_t time, PtPixmap& out, const QSize& size) {
  int32_t w = 0, h = 0;
  // A movie whose frames could not be decoded once is not asked again: its
  // decoder is left half made.
  if (!mMovie || mFramesFailed || !mMovie->GetBox(w, h) || w <= 0 || h <= 0 ||
      int64_t(w) * h > kMaxFramePixels)
    return false;
  // The decoder's scaler draws the frame fitted into the size asked for,
  // aspect kept (rounded as PtPixmap::resample rounds), so a thumbnail never
  // holds the whole frame.
  if (size.width() > 0 && size.height() > 0) {
    // In 64 bits, so the products below cannot overflow. A frame of 1920 x 1080 asked for at 160 x
    // 160 is the wider shape and becomes 160 x 90.
    const int64_t sw = size.width(), sh = size.height();
    if (double(w) / h > double(sw) / sh) {
      // Each branch works out the side that depends on the old width and height before it
      // overwrites the other. The minimum of 1 keeps a very long, thin frame from losing a side
      // altogether.
      h = int32_t(std::max<int64_t>(1, sw * h / w));
      w = int32_t(sw);
    } else {
      w = int32_t(std::max<int64_t>(1, sh * w / h));
      h = int32_t(sh);
    }
  }
  // Not cleared: the scaler writes every pixel of a frame that decodes, and
  // one that does not (a file of a few hundred bytes whose header claims
  // 8192 x 6144) leaves the buffer untouched, so it takes no memory but its
  // addresses; cleared, it took 201 MB for such a file.
  const std::unique_ptr<uint8_t[]> argb(new (std::nothrow) uint8_t[static_cast<std::size_t>(w) * h * 4]);
  if (!argb)
    return false;
  if (mMovie->RenderFrame(time, w, h, argb.get(), static_cast<std::size_t>(w) * 4) !=
      plat::movie::kMovieNoErr) {
    // Stays set until the next LoadMedia, so later calls fail at once.
    mFramesFailed = true;
    return false;
  }
  PtPixmap rgb(w, h, 24);
  if (rgb.isNull())
    return false;
  // The pixmap's rows run bottom up, blue, green, red.
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = argb.get() + static_cast<std::size_t>(y) * w * 4;
    uint8_t* dst = rgb.getRowPtr(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      // Each source pixel is four bytes with the alpha first, which is dropped; the colours behind
      // it are stored in reverse order.
      dst[x * 3] = src[x * 4 + 3];
      dst[x * 3 + 1] = src[x * 4 + 2];
      dst[x * 3 + 2] = src[x * 4 + 1];
    }
  }
  out = rgb;
  return true;
}

bool PtQuickTime::GetMediaQPixmap(const QSize& size, PtPixmap& out, double* posterTimeMs) {
  if (!mLoaded)
    return false;
  // The black picture that is returned when no frame is tried or the scaling below fails.
  PtPixmap result(size.width(), size.height(), 24);
  if (!result.isNull())
    std::memset(result.getBuffer(), 0,
                static_cast<std::size_t>(result.getStride()) * result.height());
  const int64_t duration = mMovie->Duration();
  // Looks at the first half only, in steps of half a second: a 10 second movie is tried at 0, 0.5
  // and so on up to 4.5 seconds. A halt or a frame that cannot be drawn ends the search with false
  // and leaves out untouched.
  const int64_t half = duration / 2;
  int64_t t = 0;
  PtPixmap pic;
  bool found = false;
  while (t < half) {
    if (mHalt && mHalt->load())
      return false;
    if (!picture(t, pic, size))
      return false;
    // Wants a luminance difference above 20 in at least 4 of the 12 cells, as 40 percent of 12 is
    // 4.8 and the fraction is dropped.
    if (CheckForLogicalPosterFrame(pic, pic.width(), pic.height(), 20, 4, 3, 5, 40)) {
      found = true;
      break;
    }
    t = static_cast<int64_t>(t + kScale * 0.5);
  }
  if (posterTimeMs)
    *posterTimeMs = found ? static_cast<double>(t) / kScale * 1000 : 0;
  if (!pic.isNull() && size.width() > 0 && size.height() > 0) {
    const PtPixmap scaled = pic.resample(size.width(), size.height());
    if (!scaled.isNull())
      result = scaled;
  }
  out = result;
  return true;
}

bool PtQuickTime::GetMediaQPixmapBasedOnTime(PtPixmap& out, int) {
  if (!mLoaded)
    return false;
  PtPixmap pic;
  // Draws at the playback position, whatever time the caller passes. The empty size asks for the
  // movie's full box.
  if (!picture(movieTime(), pic, QSize()))
    return false;
  out = pic;
  return true;
}

bool PtQuickTime::CheckForLogicalPosterFrame(const PtPixmap& pixmap, int width, int height,
                                             int threshold, int columns, int rows,
                                             int samplePercent, int minPercent) {
  if (pixmap.isNull() || width <= 0 || height <= 0 || threshold < 0 || threshold > 255 ||
      columns <= 0 || rows <= 0 || samplePercent < 1 || samplePercent > 99 || minPercent < 1 ||
      minPercent > 99)
    return false;
  PtPixmap picture = pixmap;
  if (picture.getBitsPerPixel() != 24 || picture.width() != width || picture.height() != height)
    return false;
  const int cells = columns * rows;
  // For 160 x 90 at 5 percent this is 720 samples, 60 for each of 12 cells. A cell needs two
  // samples to vary, so a tiny picture does not pass the poster search.
  const int samples = static_cast<int>(
      static_cast<int>(static_cast<int64_t>(width) * height * samplePercent / 100) / cells);
  // Taken from width - 1, so a sample on the far edge of the last cell is still inside the
  // picture.
  const int cellWidth = (width - 1) / columns;
  const int cellHeight = (height - 1) / rows;
  int varied = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const int left = c * cellWidth, top = r * cellHeight;
      // No luminance is negative, so -1 marks that the cell has no reference yet. Its first sample
      // becomes the reference, and one later sample that differs by more than the threshold
      // settles the cell.
      int reference = -1;
      for (int i = 0; i < samples; ++i) {
        // The points are random, so a borderline picture can pass once and fail another time.
        const int y = static_cast<int>(std::rand() / 2147483647.0 * cellHeight + top);
        const int x = static_cast<int>(std::rand() / 2147483647.0 * cellWidth + left);
        const unsigned char* p =
            picture.getRowPtr(std::min(y, height - 1)) + std::min(x, width - 1) * 3;
        const int luminance = static_cast<int>(0.3 * p[2] + 0.59 * p[1] + 0.11 * p[0]);
        if (reference < 0) {
          reference = luminance;
        } else if (std::abs(luminance - reference) > threshold) {
          ++varied;
          break;
        }
      }
    }
  }
  return varied >= static_cast<int>(minPercent / 100.0 * cells);
}

//===-- Making players ---------------------------------------------------------===//

PtQuickTime* PtVideoUtils::createStreamingMediaObject(const QString& path, QWidget* widget,
                                                      const QRect& rect, bool fit,
                                                      eStreamingTechnology, bool,
                                                      const std::atomic<bool>* halt) {
  auto* player = new PtQuickTime(false);
  // Before LoadMedia, which hands the pointer on when it opens the file.
  player->setHalt(halt);
  // internalWinId does not create a native window as winId would; it gives 0 when the widget has
  // none.
  const int window = widget ? static_cast<int>(widget->internalWinId()) : 0;
  if (!player->LoadMedia(window, rect, path, fit)) {
    delete player;
    return nullptr;
  }
  return player;
}
