// A window placed by its frame before it is first shown keeps that frame
// when the window system's margins turn out other than the guess.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWin.h"

using namespace plat;

namespace {

class WinPlacementTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!HaveWindows())
      GTEST_SKIP() << "no GUI application";
  }
  void TearDown() override {
    if (window != nullptr)
      DisposeWindow(window);
    FlushEventQueue(GetMainEventQueue());
  }
  Rect Bounds(uint16_t region) const {
    Rect r{};
    GetWindowBounds(window, region, &r);
    return r;
  }
  WindowRef window = nullptr;
};

void ExpectRect(const Rect& r, const Rect& want, const char* what) {
  EXPECT_EQ(r.top, want.top) << what;
  EXPECT_EQ(r.left, want.left) << what;
  EXPECT_EQ(r.bottom, want.bottom) << what;
  EXPECT_EQ(r.right, want.right) << what;
}

TEST_F(WinPlacementTest, AFramePlacedBeforeTheFirstShowReadsBackTheSameUntilTheWindowMoves) {
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, Rect{100, 100, 400, 500}, &window), noErr);
  const Rect frame{234, 67, 592, 793};
  ASSERT_EQ(SetWindowBounds(window, kWindowStructureRgn, frame), noErr);
  ExpectRect(Bounds(kWindowStructureRgn), frame, "before the show");
  ShowWindow(window);
  QCoreApplication::processEvents();
  // Saved and placed again at each start, the frame does not creep.
  ExpectRect(Bounds(kWindowStructureRgn), frame, "once shown");
  ASSERT_EQ(SetWindowBounds(window, kWindowStructureRgn, frame), noErr);
  ExpectRect(Bounds(kWindowStructureRgn), frame, "placed again while shown");

  // Moved by its content, the frame follows the window system's margins.
  const Rect content = Bounds(kWindowContentRgn);
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  MoveWindow(window, static_cast<int16_t>(content.left + 10), static_cast<int16_t>(content.top + 5),
             false);
  GetWindowFrameMargins(window, &left, &top, &right, &bottom);
  const Rect moved = Bounds(kWindowContentRgn);
  ExpectRect(Bounds(kWindowStructureRgn),
             Rect{static_cast<int16_t>(moved.top + top), static_cast<int16_t>(moved.left + left),
                  static_cast<int16_t>(moved.bottom + bottom),
                  static_cast<int16_t>(moved.right + right)},
             "moved");
}

} // namespace
