// Telling a click from the start of a drag.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/drawing/CImagePort.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CContext.h"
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
