// Movies in the presentation views: the software player's clock, frames,
// sound, end rules and volume; the software movie item's placement; the movie
// item's choice of player, icon and preferences with its moving-preview
// file; and the animation-player item's calls against a fake harness.
#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "application/preview/CinemaMovie.h"
#include "application/preview/CinemaMovieDMP.h"
#include "application/preview/CinemaMovieVMF.h"
#include "application/preview/CinemaViewEnvelope.h"
#include "application/preview/DMPlayer.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PPreferences.h"
#include "framework/drawing/CImagePort.h"
#include "framework/runtime/CManualClock.h"
#include "framework/runtime/CTimer.h"
#include "framework/views/CContext.h"
#include "platform/loop/PlatLoop.h"
#include "platform/movie/PlatMovie.h"
#include "platform/movie/PlatSound.h"

using namespace KelvraUI;
using Tarvo::CRectL;

namespace {

// ffmpeg-made clips of the platform's movie tests: 60 grey frames of 64 x
// 32 at 30 a second (frame i has level 4 i), and half a second of sound.
const std::string kClip = "../../platform/movie/tests/data/frames60.mov";
// The paths are relative, so the tests find their clips just when run from a directory from which
// ../../platform leads to them.
const std::string kTone = "../../platform/movie/tests/data/tone.m4a";
const std::string kGif = "../../platform/movie/tests/data/animated.gif";
// 30 of the grey frames with one second of 440 Hz at 8,000 Hz.
const std::string kClipWithSound = "../../platform/movie/tests/data/frames30-tone.mov";

/// A sound output the test listens through: it keeps what the player
/// wrote and hears only as much as the test says. A flush drops what was
/// not heard.
struct NullSink : plat::movie::SoundOutput {
  // The player owns the sink, so this pointer is good as long as the player keeps its output.
  // SetUp clears it, which lets a test see whether an output was made at all.
  static inline NullSink* last = nullptr; // the one a player made last

  explicit NullSink(const plat::movie::SoundFormat& f) : format(f) {}
  bool Write(const float* samples, std::size_t frames) override {
    std::lock_guard<std::mutex> hold(lock);
    if (fail)
      return false;
    // The samples of the channels are interleaved, so a frame is as many floats as there are
    // channels. The count since the flush is kept in frames.
    written.insert(written.end(), samples, samples + frames * std::size_t(format.channels));
    sinceFlush += int64_t(frames);
    return true;
  }
  int64_t Latency() override {
    std::lock_guard<std::mutex> hold(lock);
    if (fail)
      return -1;
    // Answers in microseconds what was written but not yet heard: 1600 frames written and 800
    // heard at 8000 Hz are 100000. Capping heard at what was written keeps the result from going
    // below zero, since a negative answer means failure.
    return (sinceFlush - std::min(heard, sinceFlush)) * 1000000 / format.rate;
  }
  void Flush() override {
    std::lock_guard<std::mutex> hold(lock);
    ++flushes;
    // Both counts start again, but the samples written stay, so the frame numbers given to PeakOf
    // run on across flushes.
    sinceFlush = heard = 0;
  }

  void Hear(double seconds) {
    std::lock_guard<std::mutex> hold(lock);
    // More may be heard than was written so far. The surplus stays on the count and is used up as
    // the player writes on, until a flush clears it.
    heard += int64_t(seconds * format.rate);
  }
  void Fail() {
    std::lock_guard<std::mutex> hold(lock);
    fail = true;
  }
  int Flushes() {
    std::lock_guard<std::mutex> hold(lock);
    return flushes;
  }
  /// The loudest of the frames written from first to before end.
  float PeakOf(std::size_t first, std::size_t end) {
    std::lock_guard<std::mutex> hold(lock);
    float peak = 0;
    const std::size_t c = std::size_t(format.channels);
    // The end is cut to what was written, and a range in which nothing was written answers 0. A
    // test that expects sound must therefore wait until the frames are there.
    for (std::size_t i = first * c; i < std::min(end * c, written.size()); ++i)
      peak = std::max(peak, std::fabs(written[i]));
    return peak;
  }
  std::size_t FramesWritten() {
    std::lock_guard<std::mutex> hold(lock);
    return written.size() / std::size_t(format.channels);
  }

  const plat::movie::SoundFormat format;
  // The player's sound thread writes while the test reads and changes the counts, so these members
  // are touched under the lock. The format is const and is read without it.
  std::mutex lock;
  std::vector<float> written;
  int64_t sinceFlush = 0, heard = 0;
  int flushes = 0;
  bool fail = false;
};

std::unique_ptr<plat::movie::SoundOutput> MakeNullSink(const plat::movie::SoundFormat& format) {
  auto sink = std::make_unique<NullSink>(format);
  // The address is noted before the sink is handed over, for the test has no other way to reach
  // it.
  NullSink::last = sink.get();
  return sink;
}

/// No sound server.
std::unique_ptr<plat::movie::SoundOutput> MakeNoOutput(const plat::movie::SoundFormat&) { return nullptr; }

/// Waits until the player's sound thread has done what the test asked.
template <typename Condition> void WaitFor(Condition done) {
  // The loop sets no limit of its own, so the condition must be one the player will reach without
  // further help from the test's thread.
  while (!done())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

/// The green of the frame's pixel (32, 16), as the frame is drawn where it
/// is shown; -1 when it cannot be drawn.
int Level(const DMPlayer::Frame& frame) {
  std::vector<uint32_t> words(size_t(frame.width) * size_t(frame.height));
  plat::movie::PictureDrawer drawer;
  // The order of the tests matters: the picture is checked before it is followed, and the size
  // before pixel (32, 16) is read from the words. The clip's frames are 64 x 32, so that pixel is
  // inside.
  if (!frame.picture || frame.width <= 32 || frame.height <= 16 ||
      !drawer.Draw(*frame.picture, frame.width, frame.height, reinterpret_cast<uint8_t*>(words.data()),
                   size_t(frame.width) * 4))
    return -1;
  return int((words[16 * size_t(frame.width) + 32] >> 8) & 0xFF);
}

/// Takes frames until one at least at the level comes (the decoding
/// thread fills the queue meanwhile); answers the frame's level.
int WaitForLevel(DMPlayer& player, DMPlayer::Frame& frame, int level) {
  for (;;) {
    // A frame below the level is dropped and the next one asked for. One that cannot be drawn has
    // level -1 and is passed over even when level 0 is wanted. The player's clock must have
    // reached the wanted frame, or it will not be handed out.
    if (player.TakeFrame(frame) && Level(frame) >= level)
      return Level(frame);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

class MovieFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() { plat::InitEventLoop(0, nullptr, true); }
  void SetUp() override {
    // Nothing plays aloud: a test that listens installs its own output.
    previousMaker = DMPlayer::SetSoundOutputMaker(&MakeNoOutput);
    NullSink::last = nullptr;
    envelope = std::make_unique<CinemaViewEnvelope>(
        UnsetServices(), context, CRectL(0, 0, 400, 200), 0, 0, 0, 0, Tarvo::CObjID());
    envelope->InitializeHierarchy();
  }
  void TearDown() override {
    // The view of this test goes first, while the test's own maker is still in place.
    envelope.reset();
    DMPlayer::SetSoundOutputMaker(previousMaker);
  }

  DMPlayer::SoundOutputMaker previousMaker = nullptr;
  // The players are not handed this clock, yet their time moves with it; it has to exist before
  // one of them starts.
  Tarvo::CManualClock clock;
  PPreferences prefs{"com.tovik.Kelvra.MovieTests"};
  Tarvo::CImage image{Tarvo::kRGBImage, 32, 400, 200};
  Tarvo::CMessenger supervisor;
  Tarvo::CContext context{&supervisor, image, CRectL(0, 0, 400, 200), 0, Tarvo::CObjID()};
  std::unique_ptr<CinemaViewEnvelope> envelope;
};

void Advance(Tarvo::CManualClock& clock, double seconds) {
  // Set takes an absolute time, so the step is added to the present one.
  clock.Set(Tarvo::CSystemTime(clock.Now().Seconds() + seconds));
}

// The software player --------------------------------------------------------------------

TEST_F(MovieFixture, ThePlayerShowsTheFrameItsClockReachedAndKeepsTheEndRules) {
  DMPlayer player;
  ASSERT_TRUE(player.Open(kClip, DMPlayer::kQuickTimeKind, false, false, false));
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_FALSE(player.IsAudioOnly());
  EXPECT_EQ(player.GetNaturalBounds(), CRectL(0, 0, 64, 32));
  DMPlayer::Frame frame;
  EXPECT_EQ(WaitForLevel(player, frame, 0), 0) << "the first frame shows while paused";
  // The decoder runs ahead of the clock, but no further than the queue's depth.
  EXPECT_LE(player.QueuedFrames(), DMPlayer::kQueueDepth);

  player.Play();
  Advance(clock, 1.0);
  EXPECT_NEAR(WaitForLevel(player, frame, 120), 120, 1) << "frame 30 at one second";
  int32_t value = 0, scale = 0;
  player.GetPosition(value, scale);
  EXPECT_EQ(scale, 1000000);
  // A position is a share of the duration in millionths: one second of two is 500000. The
  // tolerance of 20000 is 40 ms, a little over one frame.
  EXPECT_NEAR(value, 500000, 20000);
  player.Pause();
  Advance(clock, 0.5);
  int32_t paused = 0;
  player.GetPosition(paused, scale);
  EXPECT_EQ(paused, value) << "a paused clock stands";

  // The end: paused at 1,000,000 without looping; Play then rewinds.
  player.Play();
  // Five seconds go well past the second that is left. The clock alone ends nothing here: the test
  // calls Poll to have the end noticed before it looks.
  Advance(clock, 5.0);
  player.Poll();
  EXPECT_FALSE(player.IsPlaying());
  player.GetPosition(value, scale);
  EXPECT_EQ(value, 1000000);
  player.Play();
  player.GetPosition(value, scale);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(WaitForLevel(player, frame, 0), 0) << "from the first frame again";
  player.SetLooping(true);
  Advance(clock, 5.0);
  player.Poll();
  EXPECT_TRUE(player.IsPlaying()) << "a looping movie plays on from the start";
  // The restart begins at 0 and does not carry over the time past the end; five seconds into a
  // two-second clip would otherwise be half way through, 500000.
  player.GetPosition(value, scale);
  EXPECT_EQ(value, 0);

  // The volume reads as it was set.
  struct Volume {
    // What is read is value * 100 / scale, held at 100: 50 of 200 reads as 25, and 300 of 100 as
    // 100.
    int32_t value, scale, read;
  } volumes[] = {{100, 100, 100}, {0, 100, 0}, {50, 200, 25}, {300, 100, 100}};
  for (const Volume& v : volumes) {
    player.SetVolume(v.value, v.scale);
    player.GetVolume(value, scale);
    EXPECT_EQ(value, v.read) << v.value << "/" << v.scale;
    EXPECT_EQ(scale, 100);
  }

  player.Unload();
  EXPECT_FALSE(player.IsOpen());
  EXPECT_FALSE(player.IsPlaying());
  player.Play();
  EXPECT_FALSE(player.TakeFrame(frame));
  // The file is no movie, and auto play is asked for as well. Neither that nor the Play below may
  // start a player whose Open failed.
  EXPECT_FALSE(player.Open("../../platform/movie/tests/data/README", DMPlayer::kQuickTimeKind, false, true, true));
  player.Play();
  EXPECT_FALSE(player.IsPlaying()) << "a failed player does nothing";
}

TEST_F(MovieFixture, WithoutASoundServerSoundPlaysSilentlyOnTheFrameworkClock) {
  DMPlayer player;
  ASSERT_TRUE(player.Open(kTone, DMPlayer::kQuickTimeKind, false, true, false));
  EXPECT_TRUE(player.IsAudioOnly());
  // HasSound tells what the file holds, not whether it can be heard: it is true here although the
  // maker answered no output.
  EXPECT_TRUE(player.HasSound());
  EXPECT_TRUE(player.IsPlaying()) << "auto play";
  EXPECT_FALSE(player.IsSoundClocked()) << "no output opened";
  EXPECT_TRUE(player.GetNaturalBounds().IsEmpty());
  DMPlayer::Frame frame;
  EXPECT_FALSE(player.TakeFrame(frame));
  Advance(clock, 1.0);
  player.Poll();
  EXPECT_FALSE(player.IsPlaying()) << "ended after half a second";
}

TEST_F(MovieFixture, TheSoundHeardKeepsTheClockAndThePicturesFollowIt) {
  // The maker must be in place before the player asks for an output, which for this player is at
  // the first Play.
  DMPlayer::SetSoundOutputMaker(&MakeNullSink);
  DMPlayer player;
  ASSERT_TRUE(player.Open(kClipWithSound, DMPlayer::kQuickTimeKind, false, false, false));
  EXPECT_TRUE(player.HasSound());
  EXPECT_EQ(NullSink::last, nullptr) << "no output before the first Play";
  DMPlayer::Frame frame;
  WaitForLevel(player, frame, 0);

  player.Play();
  ASSERT_NE(NullSink::last, nullptr);
  // The reference is used up to Unload and no further, because the sink belongs to the player.
  NullSink& sink = *NullSink::last;
  EXPECT_EQ(sink.format.rate, 8000);
  EXPECT_EQ(sink.format.channels, 1);
  EXPECT_TRUE(player.IsSoundClocked());
  // A whole second on the framework's clock would be the end of this clip. The time must stay at 0
  // both after that and after 0.2 s of sound has been written, for it counts what was heard.
  Advance(clock, 1.0);
  EXPECT_EQ(player.GetMovieTime(), 0) << "the framework's clock does not move a movie with sound";
  WaitFor([&] { return sink.FramesWritten() >= 1600; }); // 0.2 s ahead
  EXPECT_EQ(player.GetMovieTime(), 0) << "written, not heard";

  // This is 4000 frames, more than may have been written yet. The player writes on, the surplus is
  // heard at once, and the time comes to rest at exactly 500000.
  sink.Hear(0.5);
  WaitFor([&] { return player.GetMovieTime() == 500000; });
  EXPECT_NEAR(WaitForLevel(player, frame, 60), 60, 1) << "frame 15 shows at half a second";
  // Frame 16 is due at 533333 microseconds, and the clock stands still because nothing more is
  // heard.
  EXPECT_FALSE(player.TakeFrame(frame)) << "nothing later is due";
  EXPECT_NEAR(sink.PeakOf(0, 4000), 0.125f, 0.01f) << "the tone at full volume";

  player.SetVolume(50, 100);
  const std::size_t before = sink.FramesWritten();
  // About 5600 frames are expected by now, 4000 heard and 1600 ahead. The check leaves enough of
  // the 8000 to measure the new volume on.
  ASSERT_LT(before, 6000u) << "0.2 s ahead";
  sink.Hear(0.3);
  // With 0.8 s heard and 0.2 s written ahead, the player reaches frame 8000, the end of the
  // one-second sound.
  WaitFor([&] { return sink.FramesWritten() >= 8000; });
  // A slice of 20 ms in hand as the volume changed may keep the one before.
  EXPECT_NEAR(sink.PeakOf(before + 160, 8000), 0.0625f, 0.01f) << "half the volume from then on";
  EXPECT_EQ(sink.PeakOf(8000, 8800), 0.0f) << "silence after the end lets the last of it play";

  // A pause drops what was not heard; playing on starts where it stood.
  WaitFor([&] { return player.GetMovieTime() == 800000; });
  EXPECT_EQ(sink.Flushes(), 1) << "once, as it started";
  player.Pause();
  WaitFor([&] { return sink.Flushes() == 2; });
  // The flush has set the sink's counts to zero, so the player must have kept the place itself.
  EXPECT_EQ(player.GetMovieTime(), 800000);
  player.Play();
  // The wait must come before Hear: the flush sets heard to zero, and sound heard earlier would be
  // lost, leaving the next wait without an end.
  WaitFor([&] { return sink.Flushes() == 3; });
  sink.Hear(0.1);
  WaitFor([&] { return player.GetMovieTime() == 900000; });

  // Heard to its end, the sound gives the clock back to the framework's.
  sink.Hear(1.0);
  WaitFor([&] { return !player.IsSoundClocked(); });
  EXPECT_EQ(player.GetMovieTime(), 1000000);
  player.Poll();
  EXPECT_FALSE(player.IsPlaying()) << "ended, not looping";
  int32_t value = 0, scale = 0;
  player.GetPosition(value, scale);
  EXPECT_EQ(value, 1000000);
  player.SetLooping(true);
  player.Play();
  EXPECT_TRUE(player.IsSoundClocked()) << "from the start, with its sound";
  EXPECT_EQ(player.GetMovieTime(), 0);
  player.Unload();
  EXPECT_FALSE(player.IsSoundClocked());
}

TEST_F(MovieFixture, AFailedSoundOutputLeavesTheClockToTheFramework) {
  DMPlayer::SetSoundOutputMaker(&MakeNullSink);
  DMPlayer player;
  ASSERT_TRUE(player.Open(kTone, DMPlayer::kQuickTimeKind, false, true, false));
  // Auto play makes the output within Open, so there is a sink without a call of Play.
  ASSERT_NE(NullSink::last, nullptr);
  NullSink& sink = *NullSink::last;
  WaitFor([&] { return sink.Flushes() == 1; }); // started
  sink.Hear(0.1);
  WaitFor([&] { return player.GetMovieTime() == 100000; });
  // From here on Write answers false and Latency -1.
  sink.Fail(); // the sound server went away
  WaitFor([&] { return !player.IsSoundClocked(); });
  // The time is read after the clock has changed hands and the next check counts from it, so the
  // test does not depend on where exactly the change happened.
  const int64_t at = player.GetMovieTime();
  Advance(clock, 0.2);
  EXPECT_EQ(player.GetMovieTime(), at + 200000);
  player.SetPosition(0, 1);
  Advance(clock, 0.1);
  EXPECT_EQ(player.GetMovieTime(), 100000) << "a seek keeps the framework's clock";
  // With the 0.1 s before, this is 1.1 s into half a second of sound.
  Advance(clock, 1.0);
  player.Poll();
  EXPECT_FALSE(player.IsPlaying()) << "and its end";
}

// The software movie item ----------------------------------------------------------------

TEST_F(MovieFixture, TheSoftwareItemPlacesItsPlayerFromTheThirdPlacementAndDrawsFrames) {
  // The item stands alone and is not in one of the envelope's layers, so the test itself gives it
  // its ticks.
  CinemaMovieDMP item(envelope->GetInnerView());
  ASSERT_TRUE(item.Load(kClip, 0));
  EXPECT_EQ(item.GetTextureSize(), (CinemaPixelSize{64, 32}));
  item.SetPosition({0, 0, 0});
  item.SetSize({1.0f, 0.5f});
  EXPECT_FALSE(item.GetPlayer().IsActive()) << "two placements: nothing shows";
  EXPECT_EQ(item.GetPlayer().GetWindowBounds(), CRectL(0, 0, 1, 1));
  item.SetPosition({0, 0, 0});
  EXPECT_TRUE(item.GetPlayer().IsActive());
  // The view's centre is (200, 100). One unit by a half is 100 x 50 pixels around it: 200 - 50 to
  // 200 + 50, and 100 - 25 to 100 + 25.
  EXPECT_EQ(item.GetPlayer().GetWindowBounds(), CRectL(150, 75, 250, 125)) << "100 pixels a unit";
  EXPECT_TRUE(item.GetPlayer().IsFitted());
  item.SetSizeAndPosition({1.0f, 0.5f}, {0.5f, 0, 0});
  EXPECT_EQ(item.GetPositionCalls(), 6) << "size, position and once more";

  item.SetOpacity(0.25f);
  EXPECT_EQ(item.GetOpacity(), 1.0f) << "opacity does not reach the movie";
  EXPECT_TRUE(item.SetPixels(nullptr, 4, 4, false)) << "pixels handed in are ignored";
  // The first picture comes from the decoding thread and reaches the item in a step, so steps are
  // repeated until it is there.
  while (!item.HasPicture()) {
    item.AnimateStep(clock.Now());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(item.PixelAt(32, 16), 0xFF000000u) << "frame 0 is black";
  item.Play();
  // A step answers true when the item needs no more ticks. Playing keeps it at false; after the
  // pause below it is true again.
  EXPECT_FALSE(item.AnimateStep(clock.Now())) << "a playing movie asks for ticks";
  item.Pause();
  EXPECT_FALSE(item.IsPlaying());
  EXPECT_TRUE(item.HasControls());
  EXPECT_FALSE(item.NeedsUpdate());
  EXPECT_TRUE(item.AnimateStep(clock.Now()));
  EXPECT_FALSE(CinemaMovieDMP(envelope->GetInnerView()).Load("", 0));
}

// The movie item ---------------------------------------------------------------------------

struct FakeSource : CinemaMovieSource {
  std::string path;
  uint32_t type = 0;
  bool hasIcon = true;
  bool hasMetadata = true;
  std::string gif;
  int* acquired = nullptr;

  void AcquireFileWhenMissing() override {
    // The counter belongs to the test, which reads it after the source has been given away.
    if (acquired != nullptr)
      ++*acquired;
  }
  uint32_t GetDynamicMediaType() override { return type; }
  std::string GetPath() override { return path; }
  bool GetAnimatedThumbnail(std::string& bytes) override {
    bytes = gif;
    return hasMetadata;
  }
  std::string GetRenderedMoviePath() override { return std::string(); }
  // The new source takes over the icon flag and the counter but not the type or the GIF, so it is
  // a plain file of type 0.
  std::unique_ptr<CinemaMovieSource> ForPath(const std::string& other) override {
    auto next = std::make_unique<FakeSource>();
    next->path = other;
    next->hasIcon = hasIcon;
    next->acquired = acquired;
    return next;
  }
  bool GetIconPixels(std::vector<uint32_t>& words, int32_t& width, int32_t& height) override {
    if (!hasIcon)
      return false;
    width = height = 4;
    words.assign(16, 0xFF336699u);
    return true;
  }
};

std::unique_ptr<FakeSource> Source(const std::string& path, uint32_t type = 0, bool icon = true) {
  auto source = std::make_unique<FakeSource>();
  source->path = path;
  source->type = type;
  source->hasIcon = icon;
  return source;
}

bool InLayer(CinemaView& view, const CinemaImage* item, int32_t layer) {
  // The item is looked up by its address and not followed, so a pointer to a deleted item may be
  // passed.
  const auto& list = view.GetLayer(layer);
  return std::find(list.begin(), list.end(), item) != list.end();
}

TEST_F(MovieFixture, SoundShowsTheIconAndPlaysByTheSoundPreferences) {
  DMPlayer::SetSoundOutputMaker(&MakeNullSink);
  CinemaMovie* movie = envelope->NewMovieFromSource(Source(kTone), kCinemaSceneLayer);
  ASSERT_NE(movie->GetIconItem(), nullptr);
  EXPECT_TRUE(InLayer(*envelope->GetInnerView(), movie->GetIconItem(), kCinemaSceneLayer));
  EXPECT_EQ(movie->GetInner(), movie->GetIconItem());
  ASSERT_NE(movie->GetPlayerItem(), nullptr);
  EXPECT_FALSE(movie->GetPlayerItem()->IsVisible()) << "the player plays unseen";
  EXPECT_TRUE(movie->IsAudioOnly());
  EXPECT_TRUE(movie->GetAutoPlay()) << "AudioAutoPlay absent";
  EXPECT_TRUE(movie->IsLooping()) << "AudioAutoLoop absent";
  EXPECT_TRUE(movie->GetPlayer()->IsLooping());
  movie->Play();
  EXPECT_TRUE(movie->IsPlaying());
  ASSERT_NE(NullSink::last, nullptr);
  // The flush at the start clears what was heard, so Hear has to wait for it.
  WaitFor([&] { return NullSink::last->Flushes() == 1; }); // started
  NullSink::last->Hear(0.25);
  int32_t value = 0, scale = 0;
  WaitFor([&] {
    movie->GetPosition(value, scale);
    return value > 0;
  });
  WaitFor([&] { return NullSink::last->FramesWritten() >= 2000; }); // a quarter of a second
  EXPECT_GT(NullSink::last->PeakOf(0, 2000), 0.05f) << "the sound reaches the output";
  // The preference changes after the movie was made, and GetAutoPlay follows: it reads the stored
  // value when asked and keeps no copy from the loading.
  prefs.SetBool(Tarvo::CString("AudioAutoPlay"), false);
  EXPECT_FALSE(movie->GetAutoPlay());
  const int32_t queries = movie->GetAudioOnlyQueries();
  EXPECT_TRUE(movie->IsAudioOnly());
  EXPECT_EQ(movie->GetAudioOnlyQueries(), queries + 1);
  // The address is taken before the movie goes, to be looked for in the layer afterwards.
  CinemaImage* icon = movie->GetIconItem();
  envelope->DeleteImage(movie);
  EXPECT_FALSE(InLayer(*envelope->GetInnerView(), icon, kCinemaSceneLayer)) << "the icon goes with it";
}

TEST_F(MovieFixture, AVideoLoopsButDoesNotPlayWithoutStoredPreferences) {
  int acquired = 0;
  auto source = Source(kClip);
  source->acquired = &acquired;
  CinemaMovie* movie = envelope->NewMovieFromSource(std::move(source), kCinemaSceneLayer);
  EXPECT_EQ(acquired, 1);
  EXPECT_EQ(movie->GetIconItem(), nullptr);
  ASSERT_NE(dynamic_cast<CinemaMovieDMP*>(movie->GetInner()), nullptr);
  EXPECT_FALSE(movie->IsAudioOnly());
  EXPECT_FALSE(movie->GetAutoPlay());
  EXPECT_TRUE(movie->IsLooping());
  // The size keeps the two-to-one shape of the 64 x 32 frames, with the longer side one unit.
  EXPECT_EQ(movie->GetSize(), (CinemaSize{1.0f, 0.5f}));
  int32_t value = 0, scale = 0;
  movie->GetVolume(value, scale);
  EXPECT_EQ(value, 100) << "DynamicMediaVolumeSlider's default";
  // IsLooping reads the preference, whatever the player's own flag says.
  movie->SetLooping(false);
  movie->GetPlayer()->SetLooping(true);
  EXPECT_FALSE(movie->IsLooping());
  // Starts as true, so that false can only have come from the value SetLooping stored.
  bool stored = true;
  ASSERT_TRUE(prefs.GetBool(Tarvo::CString("VideoAutoLoop"), stored));
  EXPECT_FALSE(stored);
}

TEST_F(MovieFixture, PlayingAPausedMovieStartsTheViewsTicksThatBringItsFrames) {
  CinemaMovie* movie = envelope->NewMovieFromSource(Source(kClip), kCinemaSceneLayer);
  ASSERT_NE(dynamic_cast<CinemaMovieDMP*>(movie->GetInner()), nullptr);
  // Nothing moved: the ticks stopped, as they do once every item is still.
  envelope->StopAnimationTimer();
  ASSERT_NE(envelope->GetAnimationTimer(), nullptr);
  ASSERT_FALSE(envelope->GetAnimationTimer()->IsTicking());
  // No step is run by hand here: Play itself has to start the timer.
  movie->Play();
  ASSERT_TRUE(movie->IsPlaying());
  EXPECT_TRUE(envelope->GetAnimationTimer()->IsTicking()) << "the played movie's frames come on the ticks";
  movie->Pause();
}

TEST_F(MovieFixture, MovingAPausedMovieShowsTheFrameOfThePlaceMovedTo) {
  CinemaMovie* movie = envelope->NewMovieFromSource(Source(kClip), kCinemaSceneLayer);
  auto* item = dynamic_cast<CinemaMovieDMP*>(movie->GetInner());
  ASSERT_NE(item, nullptr);
  while (!item->HasPicture()) {
    movie->AnimateStep(clock.Now());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(item->PixelAt(32, 16), 0xFF000000u) << "frame 0 is black";
  // With the ticks stopped first, it must be the move that starts them again.
  envelope->StopAnimationTimer();
  // Half way through the two seconds: frame 30, grey 120.
  movie->SetPosition(500000, 1000000);
  EXPECT_TRUE(envelope->GetAnimationTimer()->IsTicking()) << "the paused movie's new frame comes on the ticks";
  const auto grey120 = [&] {
    const uint32_t p = item->PixelAt(32, 16);
    return std::abs(int((p >> 16) & 0xFF) - 120) <= 2;
  };
  bool shownWhileTicking = false;
  // At most 5000 steps with a pause of 1 ms between them, so a frame that does not come fails the
  // test and does not hold it. The loop ends with the step that answers true, and its body sees
  // just the steps that asked for another tick, which is what shownWhileTicking records.
  for (int i = 0; i < 5000 && !item->AnimateStep(clock.Now()); ++i) {
    shownWhileTicking = shownWhileTicking || grey120();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(grey120()) << "the frame of the place moved to is not shown: " << std::hex << item->PixelAt(32, 16);
  EXPECT_TRUE(shownWhileTicking) << "the step that showed the frame did not ask for the view to draw it";
  EXPECT_FALSE(movie->IsPlaying());
}

TEST_F(MovieFixture, RoutesByExactExtensionAndShowsTheIconOrNothingWhenNoPlayerOpens) {
  struct Case {
    const char* path;
    bool icon;
    bool animationPlayer;
    // True when the movie draws its icon as its inner item. The extension is compared with its
    // case: .vmf goes to the animation player, .VMF does not and ends at the icon.
    bool wrapsIcon;
  } cases[] = {
      {"clip.vmf", true, true, false},
      {"clip.vm4", true, true, false},
      {"clip.VMF", true, false, true}, // not the animation player's
      {"missing.mov", true, false, true},
      {"missing.mov", false, false, false},
  };
  for (const Case& c : cases) {
    CinemaMovie* movie = envelope->NewMovieFromSource(Source(c.path, 0, c.icon), kCinemaSceneLayer);
    EXPECT_EQ(dynamic_cast<CinemaMovieVMF*>(movie->GetInner()) != nullptr, c.animationPlayer) << c.path;
    EXPECT_EQ(movie->GetIconItem() != nullptr && movie->GetInner() == movie->GetIconItem(), c.wrapsIcon) << c.path;
    // Just the last row comes here: no player opened and no icon to fall back on. The calls on
    // such a movie must do nothing and still be allowed.
    if (!c.animationPlayer && !c.wrapsIcon) {
      EXPECT_EQ(movie->GetInner(), nullptr) << "nothing to draw";
      EXPECT_EQ(movie->GetPlayer(), nullptr);
      movie->Play();
      EXPECT_FALSE(movie->IsPlaying());
      // Values no position would have, so that a write to either would be noticed.
      int32_t value = -7, scale = -7;
      movie->GetPosition(value, scale);
      EXPECT_EQ(value, -7) << "outputs untouched";
      EXPECT_TRUE(movie->AnimateStep(clock.Now()));
    }
    envelope->DeleteImage(movie);
  }
}

TEST_F(MovieFixture, AMovingPreviewPlaysFromAPrivateFileThatGoesWithItsItem) {
  // Stored as false, so that the auto play seen below can only come from the moving preview's
  // type.
  prefs.SetBool(Tarvo::CString("VideoAutoPlay"), false);
  auto source = Source("photo.jpg", CinemaMovie::kAnimatedThumbnailType);
  std::ifstream in(kGif, std::ios::binary);
  source->gif.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  ASSERT_FALSE(source->gif.empty());
  // A copy, because the source is moved into the movie and the file's size is compared later.
  const std::string gif = source->gif;
  CinemaMovie* movie = envelope->NewMovieFromSource(std::move(source), kCinemaSceneLayer);
  const std::string path = movie->GetDynamicThumbnailPath();
  ASSERT_FALSE(path.empty());
  EXPECT_NE(path.find("/TOVK Dynamic Thumbnail "), std::string::npos) << path;
  EXPECT_EQ(path.substr(path.size() - 4), ".gif");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask leaves the permission bits: reading and writing for the owner, nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, static_cast<off_t>(gif.size()));
  EXPECT_TRUE(movie->GetAutoPlay()) << "whatever the preferences say";
  ASSERT_NE(dynamic_cast<CinemaMovieDMP*>(movie->GetInner()), nullptr) << "the GIF plays";
  envelope->DeleteImage(movie);
  EXPECT_NE(::access(path.c_str(), F_OK), 0) << "removed with its item";

  auto bare = Source("photo.jpg", CinemaMovie::kAnimatedThumbnailType);
  bare->hasMetadata = false;
  EXPECT_EQ(CinemaMovie::MakeDynamicThumbnailFile(*bare), "") << "no metadata, no file";
}

// The animation-player item ------------------------------------------------------------------

struct FakeHost : AnimationPlayerHost {
  // The item owns its host and makes it through Make, so the test cannot reach the object. The
  // record is static for that reason and has to be cleared before each test.
  static inline std::vector<std::string> calls;
  static inline std::map<std::string, std::string> answers;
  static inline CRectL bounds;
  static inline int moves = 0;
  bool Load(const std::string& path) override {
    calls.push_back("load " + path);
    return true;
  }
  std::string Call(const std::string& request) override {
    calls.push_back(request);
    for (const auto& [name, answer] : answers)
      if (request.find("name='" + name + "'") != std::string::npos)
        return answer;
    return std::string();
  }
  void ShowWindow() override { calls.push_back("show"); }
  void HideWindow() override { calls.push_back("hide"); }
  void SelectWindow() override {}
  void BringToFront() override {}
  void SetAlpha(float) override {}
  CRectL GetContentBounds() override { return CRectL(0, 0, 320, 240); }
  void SetContentBounds(const CRectL& b) override {
    bounds = b;
    ++moves;
  }
  bool IsHostWindowVisible() override { return true; }
  void Dispose() override { calls.push_back("dispose"); }

  static std::unique_ptr<AnimationPlayerHost> Make(CinemaView*) { return std::make_unique<FakeHost>(); }
  static int Count(const std::string& part) {
    int n = 0;
    // A call counts once, however often the part occurs in it.
    for (const std::string& c : calls)
      n += c.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
};

class AnimationPlayerFixture : public MovieFixture {
protected:
  void SetUp() override {
    MovieFixture::SetUp();
    FakeHost::calls.clear();
    FakeHost::moves = 0;
    // A film of 10 seconds standing at 2, 640 x 480, at half volume. The expected times and sizes
    // below rest on these numbers.
    FakeHost::answers = {{"getTotalTime", "<number>10</number>"},  {"getCurrentTime", "<number>2</number>"},
                         {"getVideoWidth", "<number>640</number>"}, {"getVideoHeight", "<number>480</number>"},
                         {"getVolume", "<number>0.5</number>"}};
  }
};

TEST_F(AnimationPlayerFixture, AVideoWaitsForReadyThenPlaysAndSeeksOneTargetAtATime) {
  CinemaMovieVMF item(envelope->GetInnerView(), &FakeHost::Make);
  ASSERT_TRUE(item.Load("/films/a&b.vmv"));
  EXPECT_TRUE(item.IsVideo());
  // The path travels inside XML, so its ampersand must be escaped, or the request would not be
  // well formed.
  EXPECT_EQ(FakeHost::Count("<string>file:///films/a&amp;b.vmv</string>"), 1) << "loadVideo, escaped";
  EXPECT_FALSE(item.IsVisible()) << "until ready";
  item.Play();
  // IsPlaying tells what was asked for, even while the player cannot take the call yet; ready then
  // sends playVideo once.
  EXPECT_TRUE(item.IsPlaying());
  EXPECT_EQ(FakeHost::Count("playVideo"), 0) << "before ready only asked for";
  item.HandleExternalCall("READY");
  EXPECT_FALSE(item.IsReady()) << "ready in capitals is not ready";
  item.HandleExternalCall("ready");
  EXPECT_TRUE(item.IsReady());
  EXPECT_EQ(item.GetTextureSize(), (CinemaPixelSize{640, 480}));
  EXPECT_TRUE(item.IsVisible());
  EXPECT_EQ(FakeHost::Count("playVideo"), 1);
  EXPECT_TRUE(item.HasControls());

  // Seeks: one out at a time, the last target waiting.
  item.SetPosition(5, 10);
  EXPECT_EQ(item.GetSeekState(), CinemaMovieVMF::kSeeking);
  item.SetPosition(6, 10);
  // The 7 takes the place of the waiting 6, which is not sent at all. Until it goes out, the
  // position answers the newest target with its own scale, not where the film stands.
  item.SetPosition(7, 10);
  EXPECT_EQ(item.GetSeekState(), CinemaMovieVMF::kSeekPending);
  EXPECT_EQ(FakeHost::Count("setCurrentTime"), 1);
  int32_t value = 0, scale = 0;
  item.GetPosition(value, scale);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(scale, 10);
  item.HandleExternalCall("seek");
  EXPECT_EQ(item.GetSeekState(), CinemaMovieVMF::kSeeking);
  EXPECT_EQ(FakeHost::Count("<number>7</number>"), 1) << "the waiting target goes out";
  // With nothing waiting, the second report ends the seeking and the time is asked of the player
  // again, whose prepared answer is 2.
  item.HandleExternalCall("seek");
  EXPECT_EQ(item.GetSeekState(), CinemaMovieVMF::kSeekIdle);
  EXPECT_EQ(item.GetCurrentTime(), 2.0f);
  item.SetPosition(2, 10 / 10 * 10); // 2 x 10 / 10: the current time
  EXPECT_EQ(FakeHost::Count("setCurrentTime"), 2) << "nothing sent for the current time";
  item.GetVolume(value, scale);
  EXPECT_EQ(value, 50);
  EXPECT_EQ(scale, 100);

  // Unlike ready, this word is found inside a longer message and in capitals.
  item.HandleExternalCall("playback COMPLETE");
  EXPECT_FALSE(item.IsPlaying()) << "complete in any case; not looping: paused";
  item.SetLooping(true);
  item.HandleExternalCall("complete");
  EXPECT_TRUE(item.IsPlaying());
}

TEST_F(AnimationPlayerFixture, TheWindowFollowsFromTheSecondPlacementAndAMovieHasNoPosition) {
  CinemaMovieVMF item(envelope->GetInnerView(), &FakeHost::Make);
  // This kind is loaded by the host itself, where the .vmv above went out as a request with a file
  // URL.
  ASSERT_TRUE(item.Load("/films/show.vmf"));
  EXPECT_TRUE(item.IsMovie());
  EXPECT_EQ(FakeHost::Count("load /films/show.vmf"), 1);
  item.SetSize({1.0f, 0.75f});
  EXPECT_EQ(FakeHost::moves, 0) << "the first placement does not move the window";
  item.SetPosition({0, 0, 0});
  EXPECT_EQ(FakeHost::moves, 1);
  // 75 pixels of height around row 100 are 62.5 to 137.5; both halves go up, to 63 and 138.
  EXPECT_EQ(FakeHost::bounds, CRectL(150, 63, 250, 138));
  EXPECT_TRUE(item.IsShowTimerTicking()) << "a movie's window shows half a second later";
  // Fired by hand, so the test does not wait the half second.
  item.ShowTimerFired();
  EXPECT_TRUE(item.IsWindowShown());
  int32_t value = -1, scale = -1;
  item.GetPosition(value, scale);
  EXPECT_EQ(value, 0);
  // The scale is 0 for a movie without a position, so a caller must look at it before dividing by
  // it.
  EXPECT_EQ(scale, 0);
  item.Unload();
  EXPECT_EQ(FakeHost::Count("dispose"), 1);
  item.Play();
  EXPECT_FALSE(item.IsPlaying()) << "no player: nothing";

  // Made without a host maker, the item falls back on its default, which finds no player, and Load
  // fails.
  CinemaMovieVMF none(envelope->GetInnerView());
  EXPECT_FALSE(none.Load("/films/show.vmf")) << "no embeddable player here";
  EXPECT_FALSE(none.IsVisible());
  // An empty answer, such as the fake host gives to an unknown request, reads as 0.
  EXPECT_EQ(PlayerNumberAnswer(""), 0.0f);
  EXPECT_EQ(PlayerCall("getTotalTime"), "<invoke name='getTotalTime' returntype='xml'><arguments></arguments></invoke>");
}

} // namespace
