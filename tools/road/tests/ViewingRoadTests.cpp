// ViewingRoadTests.cpp - Movies in the Preview panel played with their
// control bar and heard through the desktop's sound server, and the
// slideshow's options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tools/road/RoadSound.h"
#include "tools/road/RoadTest.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

// The control bar's colour; its play button is the first control, 24
// pixels wide from 4 pixels in.
constexpr Rgb kBarColour{0x28, 0x28, 0x28};
constexpr int kPlayX = 4 + 12;

class Viewing : public RoadTest {
protected:
  void Open() {
    folder_ = MakePhotoFolder(root_ + "/Pictures", 2, true);
    SkipFirstStartQuestion(*home_);
    kelvra_ = StartKelvra(folder_.path);
    kelvra_->Resize(1400, 900);
    std::string missing;
    ASSERT_TRUE(kelvra_->WaitThumbnails(folder_.photos, kLongWait, &missing)) << "no thumbnail for " << missing;
    // The workspace with the large Preview panel.
    std::string why;
    ASSERT_TRUE(kelvra_->Choose({"Window", "Workspace", "Preview"}, &why)) << why;
    kelvra_->Settle();
    const Rect b = kelvra_->Browser().frame;
    desk_->Click(b.x + b.width / 2, b.y + b.height - 60);
    kelvra_->Settle(250ms);
  }
  void TearDown() override {
    if (HasFailure()) Picture("before-quitting");
    if (kelvra_ && kelvra_->Prog().Running()) {
      const Ending end = kelvra_->Quit();
      EXPECT_TRUE(end.Clean()) << "kelvra " << end.Describe();
    } else if (kelvra_) {
      ADD_FAILURE() << "kelvra ended before the test did: "
                    << kelvra_->Prog().Proc().Ended().value_or(Ending{}).Describe();
    }
    if (kelvra_) ExpectQuiet(kelvra_->Prog(), "kelvra");
    kelvra_.reset();
    sound_.reset();
    RoadTest::TearDown();
  }
  // The movie's cell is two before the PDF's (by name: clip.mp4,
  // IMG_0100.dng, letter.pdf): a click on the PDF and two steps left.
  void SelectMovie() {
    const Rect b = kelvra_->Browser().frame;
    // The PDF's thumbnail may come after the photos'.
    Rect letter;
    ASSERT_TRUE(WaitUntil(
        [&] {
          letter = SolidBox(kelvra_->Shot().Crop({0, 0, b.width * 3 / 4, b.height}), kLetterColour);
          return !letter.Empty();
        },
        kLongWait))
        << "letter.pdf is not shown in the grid";
    desk_->Click(b.x + letter.x + letter.width / 2, b.y + letter.y + letter.height / 2);
    kelvra_->Settle(250ms);
    desk_->Key("Left");
    desk_->Key("Left");
  }
  // The control bar in the window, in screen coordinates; empty when it
  // is not shown.
  Rect Bar() {
    const Rect b = kelvra_->Browser().frame;
    const int left = 0;
    const Image half = kelvra_->Shot();
    auto bar = [&](int x, int y) {
      const Rgb c = half.At(x, y);
      return std::abs(c.r - kBarColour.r) <= 3 && std::abs(c.g - kBarColour.g) <= 3 && std::abs(c.b - kBarColour.b) <= 3;
    };
    // Its controls cut its middle rows, not its top row: the first row with
    // a long run of its colour.
    for (int y = 0; y < half.Height(); ++y)
      for (int x = 0, run = 0; x < half.Width(); ++x) {
        run = bar(x, y) ? run + 1 : 0;
        const bool ends = x + 1 == half.Width() || !bar(x + 1, y);
        if (run >= 100 && ends) {
          const int x0 = x - run + 1;
          int bottom = y;
          while (bottom + 1 < half.Height() && bar(x0, bottom + 1)) ++bottom;
          return {b.x + left + x0, b.y + y, run, bottom - y + 1};
        }
      }
    return {};
  }
  // The shuttle's track on the bar's middle row: the longest run of its
  // greys (track, the part played, the knob), in screen coordinates.
  std::pair<int, int> Shuttle(const Rect& bar) {
    const Image row = desk_->Grab().Crop({bar.x, bar.y + bar.height / 2, bar.width, 1});
    auto track = [](Rgb c) {
      return c.r == c.g && c.g == c.b && (c.r == 0x5A || c.r == 0xB4 || c.r == 0xFF);
    };
    int best = 0, bestStart = 0;
    for (int x = 0, run = 0; x < row.Width(); ++x) {
      run = track(row.At(x, 0)) ? run + 1 : 0;
      if (run > best) best = run, bestStart = x - run + 1;
    }
    return {bar.x + bestStart, bar.x + bestStart + best - 1};
  }
  // What the Preview panel shows above the bar.
  Image Movie(const Rect& bar) {
    const int top = std::max(0, bar.y - 320);
    return desk_->Grab().Crop({bar.x, top, bar.width, bar.y - top});
  }
  static bool Same(const Image& a, const Image& b) {
    return !a.Empty() && a.Width() == b.Width() && a.Height() == b.Height() && a.Bytes() == b.Bytes();
  }
  // Waits until the area above the bar stops changing; the still picture.
  Image Still(const Rect& bar) {
    bool settled = false;
    const int top = std::max(0, bar.y - 320);
    Image still = WaitStill(display_->FrameBuffer(), {bar.x, top, bar.width, bar.y - top}, 700ms, kShortWait, &settled);
    EXPECT_TRUE(settled) << "the picture over the bar does not stand still";
    return still;
  }
  Point At(const Rect& bar, int x) const { return {bar.x + x, bar.y + bar.height / 2}; }

  // A sound server of the test's user; the program finds it in its
  // runtime folder.
  void StartSoundServer() {
    ASSERT_TRUE(SoundServer::Installed()) << "pulseaudio is not installed";
    sound_ = std::make_unique<SoundServer>(*display_, *home_, LogFile("pulseaudio"));
    ASSERT_TRUE(sound_->WaitReady()) << "the sound server did not start";
  }
  double LoudestHeard() { return sound_->LoudestHeard(root_ + "/heard.raw"); }

  PhotoFolder folder_;
  std::unique_ptr<Kelvra> kelvra_;
  std::unique_ptr<SoundServer> sound_;
};

// A movie selected in the content pane shows its control bar under it in
// the Preview panel: its play button plays the movie (the frames change)
// and pauses it (they stay), and a drag of the shuttle shows another place
// of the movie, back to its first frame at the shuttle's left end.
TEST_F(Viewing, TheControlBarPlaysPausesAndMovesThroughTheMovie) {
  Open();
  SelectMovie();
  Rect bar;
  ASSERT_TRUE(WaitUntil([&] { return !(bar = Bar()).Empty(); }, kShortWait)) << "no control bar under the movie";
  const Image start = Still(bar);
  ASSERT_GT(LumaSpread(start), 10) << "the Preview panel shows no picture of the movie";
  Keep("bar-start", desk_->Grab().Crop({bar.x, std::max(0, bar.y - 320), bar.width, 320 + bar.height}));

  const Point play = At(bar, kPlayX);
  desk_->Click(play.x, play.y);
  EXPECT_TRUE(WaitUntil([&] { return !Same(start, Movie(bar)); }, kShortWait)) << "the play button does not play";
  // It goes on playing before the second click.
  const Image playing = Movie(bar);
  EXPECT_TRUE(WaitUntil([&] { return !Same(playing, Movie(bar)); }, kShortWait)) << "the movie does not go on playing";
  desk_->Click(play.x, play.y);
  const Image paused = Still(bar);
  EXPECT_FALSE(Same(paused, start)) << "the movie did not move on before the pause";
  EXPECT_TRUE(Same(paused, Still(bar))) << "a second click on the play button does not pause";

  // The shuttle, dragged from its left end to three quarters along.
  const auto [left, right] = Shuttle(bar);
  ASSERT_GT(right - left, 40) << "no shuttle on the bar";
  const Point from{left, bar.y + bar.height / 2}, to{left + (right - left) * 3 / 4, bar.y + bar.height / 2};
  desk_->Drag(from.x, from.y, to.x, to.y);
  const Image along = Still(bar);
  EXPECT_FALSE(Same(along, paused)) << "dragging the shuttle does not move the movie";
  EXPECT_GT(DifferingFraction(along, start), 0.01) << "the shuttle three quarters along shows the first frame";
  desk_->Drag(to.x, to.y, from.x - 20, from.y);
  const Image back = Still(bar);
  EXPECT_LT(DifferingFraction(back, start), 0.01) << "the shuttle at its left end does not show the first frame";
  Keep("bar-back", desk_->Grab().Crop({bar.x, std::max(0, bar.y - 320), bar.width, 320 + bar.height}));

  // A still photo has no bar.
  desk_->Key("Right");
  EXPECT_TRUE(WaitUntil([&] { return Bar().Empty(); }, kShortWait)) << "the bar stays under a photo";
}

// With a sound server running, the playing movie is a stream of the
// program's on the server and its sound reaches the sink; paused, the
// sink is quiet again.
TEST_F(Viewing, AMovieWithSoundIsHeardThroughTheSoundServer) {
  StartSoundServer();
  Open();
  SelectMovie();
  Rect bar;
  ASSERT_TRUE(WaitUntil([&] { return !(bar = Bar()).Empty(); }, kShortWait)) << "no control bar under the movie";
  Still(bar);
  EXPECT_LT(LoudestHeard(), 0.01) << "sound before the movie plays";
  // What the sink plays from the click on: a recorder can take more than a
  // second to deliver anything on a busy machine.
  const std::string playing = root_ + "/playing.raw";
  Process recorder = sound_->Record(playing, LogFile("parec"));
  std::error_code error;
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::file_size(playing, error) > 800 && !error; }, kShortWait))
      << "the recorder records nothing";
  const Point play = At(bar, kPlayX);
  desk_->Click(play.x, play.y);
  std::string inputs;
  EXPECT_TRUE(WaitUntil(
      [&] {
        inputs = sound_->Streams();
        return inputs.find("application.name = \"Kelvra\"") != std::string::npos;
      },
      kShortWait))
      << "the program is no client of the sound server:\n"
      << inputs;
  EXPECT_TRUE(WaitUntil([&] { return SoundServer::Loudest(playing) > 0.05; }, kShortWait))
      << "the sink hears nothing of the movie";
  recorder.Stop();
  desk_->Click(play.x, play.y);
  Still(bar);
  EXPECT_LT(LoudestHeard(), 0.01) << "the sound goes on after the pause";
}

// Without a sound server the movie plays all the same, silently.
TEST_F(Viewing, WithoutASoundServerTheMoviePlaysSilently) {
  Open();
  SelectMovie();
  Rect bar;
  ASSERT_TRUE(WaitUntil([&] { return !(bar = Bar()).Empty(); }, kShortWait)) << "no control bar under the movie";
  const Image start = Still(bar);
  const Point play = At(bar, kPlayX);
  desk_->Click(play.x, play.y);
  EXPECT_TRUE(WaitUntil([&] { return !Same(start, Movie(bar)); }, kShortWait)) << "the movie does not play";
}

}  // namespace
