// Telling a click from the start of a drag.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/drawing/CImagePort.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CContext.h"
#include "framework/views/CMouseWait.h"
#include "framework/views/CPane.h"
#include "framework/views/CTracker.h"

using namespace Tarvo;

TEST(WaitMinDrag, ThePointerMustGoTheDistanceBeforeTheRelease) {
  struct Case {
    CPointL distance;
    std::vector<CPointL> moves; // port offsets from the press, one per turn, then the release
    bool dragged;
    size_t turns; // turns the wait took
  } cases[] = {
      {{3, 3}, {{1, 1}, {2, 0}, {3, 0}, {9, 9}}, true, 3},
      {{3, 3}, {{0, -3}}, true, 1},
      {{3, 3}, {{1, 1}, {2, 2}, {-2, 2}}, false, 4},
      {{4, 1}, {{0, 1}}, true, 1},
      {{0, 5}, {{9, 9}}, true, 0},
      {{5, -1}, {{9, 9}}, true, 0},
  };
  for (const Case& c : cases) {
    CImage image(kRGBImage, 32, 200, 200);
    CContext context(nullptr, image, CRectL(0, 0, 200, 200), kView_NoOptions, CObjID());
    CPane pane(context, CRectL(20, 30, 120, 80), kView_NoOptions, kBind_Fixed, CObjID());
    const CPointL press(10, 5), port(30, 35);
    auto turns = std::make_shared<size_t>(0);
    CTracker::SetStepFunction([&c, turns, port](CTracker& t) {
      if (*turns < c.moves.size()) {
        const CPointL m = c.moves[(*turns)++];
        t.HandleMouse(
            CMouseState(CPointL(port.x + m.x, port.y + m.y), CKeyboardMod(), CSystemTime(2)));
      } else {
        ++*turns;
        t.MouseUp();
      }
    });
    const bool dragged = pane.WaitMinDrag(CMouseClick(press, CKeyboardMod(), CSystemTime(1),
                                                      kID_PrimaryButton.ID(), kMsg_MouseDown.ID()),
                                          c.distance);
    CTracker::SetStepFunction(nullptr);
    EXPECT_EQ(dragged, c.dragged) << c.distance.x << "," << c.distance.y;
    EXPECT_EQ(*turns, c.turns) << c.distance.x << "," << c.distance.y;
    EXPECT_EQ(CTracker::gTracker, nullptr);
  }
}

namespace {

// One turn of the wait: a move to an offset from the press, an idle call
// at a time, a release or a cancel.
struct Turn {
  enum Kind { kMove, kIdle, kRelease, kCancel } kind;
  CPointL offset;
  double time = 0;
};

struct WaitRun {
  bool answer;
  size_t turns; // turns the wait took
  bool idleWanted;
};

// Runs wait on a fresh pane; the click is at time 1.
template <class WaitCall> WaitRun RunWait(const std::vector<Turn>& script, WaitCall wait) {
  CImage image(kRGBImage, 32, 200, 200);
  CContext context(nullptr, image, CRectL(0, 0, 200, 200), kView_NoOptions, CObjID());
  CPane pane(context, CRectL(20, 30, 120, 80), kView_NoOptions, kBind_Fixed, CObjID());
  const CPointL press(10, 5), port(30, 35);
  auto turns = std::make_shared<size_t>(0);
  auto idleWanted = std::make_shared<bool>(false);
  CTracker::SetStepFunction([&script, turns, idleWanted, port](CTracker& t) {
    *idleWanted = t.WantsIdleEvents();
    const Turn turn = *turns < script.size() ? script[*turns] : Turn{Turn::kRelease, {}, 0};
    ++*turns;
    switch (turn.kind) {
    case Turn::kMove:
      t.HandleMouse(CMouseState(CPointL(port.x + turn.offset.x, port.y + turn.offset.y),
                                CKeyboardMod(), CSystemTime(1.1)));
      break;
    case Turn::kIdle: t.HandleIdle(CSystemTime(turn.time)); break;
    case Turn::kRelease: t.MouseUp(); break;
    case Turn::kCancel: t.Cancel(); break;
    }
  });
  CMouseWait waiter(pane);
  const bool answer = wait(waiter, CMouseClick(press, CKeyboardMod(), CSystemTime(1),
                                               kID_PrimaryButton.ID(), kMsg_MouseDown.ID()));
  CTracker::SetStepFunction(nullptr);
  EXPECT_EQ(CTracker::gTracker, nullptr);
  return {answer, *turns, *idleWanted};
}

} // namespace

TEST(MouseWait, DistancesCountFromTheClickPoint) {
  const auto distance = [](CPointL d) {
    return [d](CMouseWait& w, const CMouseClick& c) { return w.Wait(c, d); };
  };
  // 3 right and 3 down against (4, 4), then released: a click.
  WaitRun r = RunWait({{Turn::kMove, {1, 1}}, {Turn::kMove, {3, 3}}}, distance({4, 4}));
  EXPECT_FALSE(r.answer);
  EXPECT_EQ(r.turns, 3u);
  EXPECT_FALSE(r.idleWanted) << "no idle calls without a time-out";
  // 4 left: a drag, at once.
  r = RunWait({{Turn::kMove, {-4, 0}}, {Turn::kMove, {0, 0}}}, distance({4, 4}));
  EXPECT_TRUE(r.answer);
  EXPECT_EQ(r.turns, 1u);
  // A zero distance answers before the loop starts.
  r = RunWait({}, distance({0, 4}));
  EXPECT_TRUE(r.answer);
  EXPECT_EQ(r.turns, 0u);
  // Plain Wait ignores moves and waits for the release.
  r = RunWait({{Turn::kMove, {50, 50}}, {Turn::kIdle, {}, 9}},
              [](CMouseWait& w, const CMouseClick& c) { return w.Wait(c); });
  EXPECT_FALSE(r.answer);
  EXPECT_EQ(r.turns, 3u);
}

TEST(MouseWait, HoldingTheButtonForTheTimeOutIsALongPress) {
  const auto hold = [](double seconds) {
    return
        [seconds](CMouseWait& w, const CMouseClick& c) { return w.Wait(c, CSystemTime(seconds)); };
  };
  // Held still for half a second: true while the button is still down.
  WaitRun r =
      RunWait({{Turn::kIdle, {}, 1.2}, {Turn::kIdle, {}, 1.5}, {Turn::kIdle, {}, 1.6}}, hold(0.5));
  EXPECT_TRUE(r.answer);
  EXPECT_EQ(r.turns, 2u);
  EXPECT_TRUE(r.idleWanted);
  // Released first, or moved far without a distance test: a click.
  r = RunWait({{Turn::kIdle, {}, 1.3}, {Turn::kRelease}}, hold(0.5));
  EXPECT_FALSE(r.answer);
  r = RunWait({{Turn::kMove, {40, 0}}, {Turn::kIdle, {}, 1.2}}, hold(0.5));
  EXPECT_FALSE(r.answer);
  EXPECT_EQ(r.turns, 3u);

  // Both tests: whichever comes first.
  const auto both = [](CMouseWait& w, const CMouseClick& c) {
    return w.Wait(c, CPointL(4, 4), CSystemTime(0.5));
  };
  r = RunWait({{Turn::kIdle, {}, 1.2}, {Turn::kMove, {0, 5}}}, both);
  EXPECT_TRUE(r.answer);
  EXPECT_EQ(r.turns, 2u);
  r = RunWait({{Turn::kMove, {1, 1}}, {Turn::kIdle, {}, 1.5}}, both);
  EXPECT_TRUE(r.answer);
  EXPECT_EQ(r.turns, 2u);
}

TEST(MouseWait, ACancelledWaitAnswersFalseAndAWaitCanBeRepeated) {
  WaitRun r =
      RunWait({{Turn::kIdle, {}, 1.1}, {Turn::kCancel}}, [](CMouseWait& w, const CMouseClick& c) {
        return w.Wait(c, CPointL(4, 4), CSystemTime(0.5));
      });
  EXPECT_FALSE(r.answer);
  EXPECT_EQ(r.turns, 2u);

  // The same tracker again with other parameters: its answer starts over.
  r = RunWait({{Turn::kMove, {9, 0}}, {Turn::kRelease}, {Turn::kRelease}},
              [](CMouseWait& w, const CMouseClick& c) {
                const bool first = w.Wait(c, CPointL(4, 4));
                const bool second = w.Wait(c, CPointL(20, 20));
                return first && !second;
              });
  EXPECT_TRUE(r.answer);
}
