// A movie's control bar: where its controls sit at each width, what a
// press on each does to the player, the slider drags, when it asks to be
// shown, and the time it shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/preview/DynamicMediaControlPane.h"
#include "application/preview/DynamicMediaPlayer.h"
#include "framework/drawing/CImagePort.h"
#include "framework/runtime/CManualClock.h"
#include "framework/runtime/CMouseState.h"
#include "framework/text/CString.h"
#include "framework/views/CContext.h"
#include "platform/loop/PlatLoop.h"

using namespace KelvraUI;
using Tarvo::CPointL;
using Tarvo::CRectL;
using Part = DynamicMediaControlPane::EPart;

namespace {

/// A player that keeps what it is told.
struct FakePlayer : DynamicMediaPlayer {
  void Play() override { playing = true; }
  bool IsPlaying() override { return playing; }
  void Pause() override { playing = false; }
  // Volume is kept as a percentage whatever scale the bar uses: 3 of 4 becomes 75. The division
  // truncates, and scale must not be 0.
  void SetVolume(int32_t value, int32_t scale) override { volume = value * 100 / scale; }
  void GetVolume(int32_t& value, int32_t& scale) override { value = volume, scale = 100; }
  // The product is taken in 64 bits because a value counted in fine units, times 1000, can pass
  // the 32-bit range. The result is in thousandths, so 1 of 4 is kept as 250.
  void SetPosition(int32_t value, int32_t scale) override { position = int32_t(int64_t(value) * 1000 / scale); }
  // The bar sees a movie 1000 units long, so a step of a hundredth is 10 units in the tests below.
  void GetPosition(int32_t& value, int32_t& scale) override { value = position, scale = 1000; }
  void Update() override {}
  bool NeedsUpdate() override { return false; }
  bool IsAudioOnly() override { return false; }
  void Activate() override {}
  void Deactivate() override {}
  bool HasControls() override { return controls; }
  bool IsMultiPage() override { return false; }
  void Unload() override {}
  void SetLooping(bool on) override { looping = on; }
  bool IsLooping() override { return looping; }

  // Looping starts on, so the first press on the loop button has to turn it off. Controls start
  // on, or the bar would treat the fake as no player at all.
  bool playing = false, looping = true, controls = true;
  int32_t volume = 80;
  int32_t position = 500; // of 1000
};

class ControlBar : public ::testing::Test {
protected:
  // Runs once before the suite's first test, so the event loop is set up before any bar is built.
  static void SetUpTestSuite() { plat::InitEventLoop(0, nullptr, true); }
  void SetUp() override {
    // Each test gets a new bar. The first callback reads the player member at the time of the
    // call, so a test can swap or null the pointer while the bar lives; the second records each
    // show or hide request in order.
    bar = new DynamicMediaControlPane(context, CRectL(0, 0, kWidth, DynamicMediaControlPane::kHeight), 0,
                                      [this] { return player; },
                                      [this](bool shown) { shows.push_back(shown); });
  }
  // The bar goes before the fixture's members do, so the player, the list and the context its
  // callbacks and constructor were given are still alive while it is destroyed.
  void TearDown() override { delete bar; }
  static CPointL Middle(const CRectL& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  // Taken from the bar's own bounds, so the points pressed in the tests come from the same static
  // layout function that the layout test checks.
  DynamicMediaControlPane::Geometry Layout() const { return DynamicMediaControlPane::Layout(bar->Bounds()); }

  static constexpr int32_t kWidth = 600;
  FakePlayer fake;
  // Tests set this to null to take the player away without destroying the fake.
  DynamicMediaPlayer* player = &fake;
  std::vector<bool> shows;
  Tarvo::CImage image{Tarvo::kRGBImage, 32, kWidth, 40};
  Tarvo::CMessenger supervisor;
  // Built from the supervisor and the image, so both must stay declared above it: members are
  // initialized in declaration order.
  Tarvo::CContext context{&supervisor, image, CRectL(0, 0, kWidth, 40), 0, Tarvo::CObjID()};
  DynamicMediaControlPane* bar = nullptr;
};

TEST(ControlBarLayout, ANarrowBarLeavesOutTheLeastNeededControlsFirst) {
  // Spells the controls that have a positive width, one letter each from left to right. A control
  // left out is recognised by its empty rectangle.
  const auto present = [](int32_t width) {
    const auto g = DynamicMediaControlPane::Layout(CRectL(0, 0, width, 28));
    std::string out;
    for (const auto& [r, name] : {std::pair{g.play, "P"}, {g.stop, "S"}, {g.stepBack, "B"}, {g.stepForward, "F"},
                                  {g.shuttle, "H"}, {g.time, "T"}, {g.loop, "L"}, {g.mute, "M"}, {g.volume, "V"}})
      if (r.Width() > 0)
        out += name;
    return out;
  };
  // Reading down the table, the time goes first, then the volume slider, both step buttons
  // together, loop, mute and stop. Play and the shuttle are still there at 100. The widths are
  // samples and don't pin the exact points where a control drops out.
  const struct {
    int32_t width;
    const char* parts;
  } cases[] = {{600, "PSBFHTLMV"}, {400, "PSBFHTLMV"}, {300, "PSBFHLMV"}, {240, "PSBFHLM"},
               {190, "PSHLM"},     {150, "PSHM"},      {130, "PSH"},      {100, "PH"}};
  for (const auto& c : cases)
    EXPECT_EQ(present(c.width), c.parts) << c.width;

  // In a wide bar the controls follow each other without overlapping, the
  // shuttle taking what the others leave.
  const auto g = DynamicMediaControlPane::Layout(CRectL(0, 0, 600, 28));
  const CRectL order[] = {g.play, g.stop, g.stepBack, g.stepForward, g.shuttle, g.time, g.loop, g.mute, g.volume};
  // Neighbours may touch, since a right edge equal to the next left edge passes; only an overlap
  // fails.
  for (size_t i = 1; i < std::size(order); ++i)
    EXPECT_LE(order[i - 1].right, order[i].left) << i;
  EXPECT_EQ(g.play.left, 4);
  EXPECT_EQ(g.volume.right, 594);
  EXPECT_GT(g.shuttle.Width(), 250);
}

TEST_F(ControlBar, EachButtonDoesItsJobOnThePlayer) {
  const auto g = Layout();
  bar->Press(Middle(g.play));
  EXPECT_TRUE(fake.playing);
  bar->Press(Middle(g.play));
  EXPECT_FALSE(fake.playing) << "play pauses a playing movie";

  // Without a duration a step is a hundredth of the movie.
  fake.Play();
  // From 500 of 1000 a hundredth is 10, which gives 510. The movie was started just before, so the
  // check that it is paused means something.
  bar->Press(Middle(g.stepForward));
  EXPECT_FALSE(fake.playing) << "a step pauses";
  EXPECT_EQ(fake.position, 510);
  bar->Press(Middle(g.stepBack));
  bar->Press(Middle(g.stepBack));
  EXPECT_EQ(fake.position, 490);
  // 5 is less than one step of 10, so an unclamped step would land on -5.
  fake.position = 5;
  bar->Press(Middle(g.stepBack));
  EXPECT_EQ(fake.position, 0) << "no step before the start";

  // The movie both plays and stands away from the start, so stop has two things to change and each
  // check can fail.
  fake.Play();
  fake.position = 700;
  bar->Press(Middle(g.stop));
  EXPECT_FALSE(fake.playing);
  EXPECT_EQ(fake.position, 0) << "stop goes back to the start";

  bar->Press(Middle(g.loop));
  EXPECT_FALSE(fake.looping);
  bar->Press(Middle(g.loop));
  EXPECT_TRUE(fake.looping);

  // The fake starts at 80. The first press sets 0, and the second can restore 80 only if the bar
  // remembered it, since the player no longer holds it.
  bar->Press(Middle(g.mute));
  EXPECT_EQ(fake.volume, 0);
  bar->Press(Middle(g.mute));
  EXPECT_EQ(fake.volume, 80) << "mute gives back the volume it took";

  // Between the controls nothing happens.
  fake.position = 300;
  // The point is just past the play button. Had it counted as play, the movie would run; had it
  // reached stop, the position would fall from 300 to 0. That is why the position is set to a
  // value other than 0 first.
  bar->Press({g.play.right, Middle(g.play).y});
  EXPECT_EQ(fake.position, 300);
  EXPECT_FALSE(fake.playing);
}

TEST_F(ControlBar, TheSlidersGoWherePressedAndFollowTheDragUntilTheRelease) {
  const auto g = Layout();
  const int32_t y = Middle(g.shuttle).y;
  const auto click = [](CPointL p) { return Tarvo::CMouseClick(p, Tarvo::CKeyboardMod(), Tarvo::CSystemTime(), Tarvo::CObjID(), Tarvo::CObjID()); };
  // Moves carry a mouse state and presses a click, but the point is what differs between the
  // events here; modifiers, times and ids stay at their defaults.
  const auto state = [](CPointL p) { return Tarvo::CMouseState(p, Tarvo::CKeyboardMod(), Tarvo::CSystemTime()); };

  // The track ends 5 pixels inside the shuttle; beyond them it is pinned.
  const struct {
    // Both ends are tried at the track's edge and outside it, so a missing clamp would show as a
    // value below 0 or above 1000. The tolerance of 3 allows for whole-pixel rounding at the
    // middle.
    int32_t x;
    int32_t position; // of 1000
  } cases[] = {{g.shuttle.left, 0}, {g.shuttle.left + 5, 0}, {(g.shuttle.left + g.shuttle.right) / 2, 500},
               {g.shuttle.right - 5, 1000}, {g.shuttle.right - 1, 1000}};
  for (const auto& c : cases) {
    bar->Press({c.x, y});
    EXPECT_NEAR(fake.position, c.position, 3) << c.x;
  }

  bar->Click(click({g.shuttle.left + 5, y}));
  EXPECT_EQ(fake.position, 0);
  // The 10 is the 5-pixel inset at both ends. With a shuttle 290 wide the track is 280, and a
  // quarter of the way lies 5 + 70 = 75 pixels from the left edge.
  const int32_t quarter = g.shuttle.left + 5 + (g.shuttle.Width() - 10) / 4;
  bar->MouseMove(state({quarter, y}));
  EXPECT_NEAR(fake.position, 250, 3) << "the drag moves the movie";
  // After the release the pointer goes to the far end of the track. A drag still in progress would
  // take the position to 1000 instead of leaving it near 251.
  bar->MouseUp(click({quarter + 1, y}));
  bar->MouseMove(state({g.shuttle.right - 5, y}));
  EXPECT_NEAR(fake.position, 251, 3) << "after the release a move is only a move";

  bar->Click(click({g.volume.left + 5, Middle(g.volume).y}));
  EXPECT_EQ(fake.volume, 0);
  bar->MouseMove(state({g.volume.right - 5, Middle(g.volume).y}));
  EXPECT_EQ(fake.volume, 100);
  // No button release is sent here. If leaving did not end the drag, the next move would pull the
  // volume from 100 back to 0.
  bar->MouseLeave();
  bar->MouseMove(state({g.volume.left + 5, Middle(g.volume).y}));
  EXPECT_EQ(fake.volume, 100) << "leaving the bar ends the drag";
}

TEST_F(ControlBar, AsksToBeShownOnlyWhileThereIsAPlayerWithControls) {
  bar->Sync();
  bar->Sync();
  EXPECT_EQ(shows, (std::vector<bool>{true})) << "told once";
  fake.controls = false;
  bar->Sync();
  EXPECT_EQ(shows, (std::vector<bool>{true, false}));
  // The callback still returns the fake, so it is the bar that turns a player without controls
  // into null.
  EXPECT_EQ(bar->Player(), nullptr);
  bar->Press(Middle(Layout().play));
  EXPECT_FALSE(fake.playing) << "a player without controls is not driven";
  // The controls come back in the same step as the player goes, so the missing player is now the
  // sole reason to stay hidden. The bar last asked to be hidden, so no second false is recorded.
  fake.controls = true;
  player = nullptr;
  bar->Sync();
  EXPECT_EQ(shows, (std::vector<bool>{true, false})) << "no player: still hidden";
  player = &fake;
  bar->Sync();
  EXPECT_EQ(shows, (std::vector<bool>{true, false, true}));
}

TEST_F(ControlBar, LooksAgainOnItsOwnOnlyWhileThereIsAPlayerWithControls) {
  Tarvo::CManualClock clock;
  // The expected result of Advance is the number of looks that fell due. A new bar has none
  // scheduled until the first Sync.
  EXPECT_EQ(clock.Advance(Tarvo::CSystemTime(1.0)), 0) << "nothing to look at before the owner asks";
  bar->Sync();
  EXPECT_EQ(shows, (std::vector<bool>{true}));
  fake.controls = false;
  // A quarter of a second covers one look, at 0.2. That look finds the controls gone, reports
  // false and schedules no other.
  EXPECT_EQ(clock.Advance(Tarvo::CSystemTime(0.25)), 1);
  EXPECT_EQ(shows, (std::vector<bool>{true, false})) << "the player's controls went: seen on the bar's own look";
  fake.controls = true;
  EXPECT_EQ(clock.Advance(Tarvo::CSystemTime(2.0)), 0) << "no player with controls: the bar rests";
  // A resting bar doesn't notice that the controls are back; it takes a Sync from the owner to
  // start the looks again.
  bar->Sync();
  EXPECT_EQ(shows, (std::vector<bool>{true, false, true}));
  fake.playing = true;
  // Looks fall at 0.2 and 0.4 seconds; the next would come at 0.6, outside the 0.45.
  EXPECT_EQ(clock.Advance(Tarvo::CSystemTime(0.45)), 2) << "a fifth of a second apart";
}

TEST(ControlBarTime, ShowsMinutesAndSecondsAndHoursFromAnHourOn) {
  // Part seconds are cut off, not rounded: 61.5 seconds reads 1:01. A negative time reads as zero.
  // 36125 seconds are 10 hours, 2 minutes and 5 seconds, with minutes padded once hours show. The
  // count is 64-bit because an hour in microseconds already exceeds a signed 32-bit integer.
  const struct {
    int64_t micros;
    const char* text;
  } cases[] = {{0, "0:00"}, {-5, "0:00"}, {999999, "0:00"}, {61500000, "1:01"}, {3599000000, "59:59"},
               {3600000000, "1:00:00"}, {36125000000, "10:02:05"}};
  for (const auto& c : cases)
    EXPECT_TRUE(DynamicMediaControlPane::TimeText(c.micros) == Tarvo::CString(c.text)) << c.micros;
}

} // namespace
