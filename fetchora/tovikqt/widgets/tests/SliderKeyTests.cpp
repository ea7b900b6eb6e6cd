// SliderKeyTests.cpp - the bitmap slider and the key sequences.
#include "WidgetTestSupport.h"

#include "fetchora/tovikqt/widgets/PtKeyAccel.h"
#include "fetchora/tovikqt/widgets/PtSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// sendEvent delivers synchronously, so the slider has finished reacting when this returns and the
// event can live on the stack. The global position is derived from pos to keep both consistent.
void SliderKeySendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}

// Qt reports the held buttons as they are after the event: a press includes its own button, while
// the release below passes none.
void Press(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
  SliderKeySendMouse(w, QEvent::MouseButtonPress, pos, button, button);
}
// A move has no causing button; pass Qt::NoButton as held for plain hovering.
void Move(QWidget* w, QPoint pos, Qt::MouseButtons held = Qt::LeftButton) {
  SliderKeySendMouse(w, QEvent::MouseMove, pos, Qt::NoButton, held);
}
void Release(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
  SliderKeySendMouse(w, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

// The delta is the vertical angle, 120 for one notch. The result tells whether the event was
// accepted; false means that it was passed on.
bool Wheel(QWidget* w, int delta) {
  QWheelEvent event(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &event);
  return event.isAccepted();
}

// Makes the application object before the fixture's widgets.
struct WithApplication {
  // Base classes are constructed before members, so the application exists by the time mParent, a
  // QWidget, is created. Doing this only in SetUp would be too late.
  WithApplication() { TestApp(); }
};

// A slider 0 to 90 with page step 4 whose available length is 90 pixels, so
// a handle position equals its value.
class SliderTest : public ::testing::Test, private WithApplication {
protected:
  void SetUp() override {
    TestApp();
    // The geometry below depends on this handle width: 102 - 12 leaves the 90 pixels of travel
    // that make position and value equal.
    ASSERT_EQ(BitmapSize(324).width(), 12);
    // The parent widget owns the slider and deletes it with the fixture.
    mSlider = new PtSlider(0, 90, 4, 0, Qt::Horizontal, &mParent, "thumbnail.size");
    mSlider->setGeometry(0, 0, 102, mSlider->height());
    mParent.resize(200, 100);
    mParent.show();
    ASSERT_EQ(mSlider->availableLength(), 90);
    // Record the signals in order.
    QObject::connect(mSlider, &PtSlider::sliderPressed, [this] { mLog.push_back("pressed"); });
    QObject::connect(mSlider, &PtSlider::sliderReleased, [this] { mLog.push_back("released"); });
    QObject::connect(mSlider, &PtSlider::sliderMoved,
                     [this](int v) { mLog.push_back("moved " + std::to_string(v)); });
    QObject::connect(mSlider, &PtSlider::valueChanged,
                     [this](int v) { mLog.push_back("value " + std::to_string(v)); });
  }

  // The handle's centre row and a column inside it.
  QPoint OnHandle(int dx = 5) const {
    // dx is the distance from the handle's left edge. With the value at 20 the default gives
    // column 25.
    return QPoint(mSlider->sliderPosition() + dx, mSlider->tickmarkOffset() + 8);
  }

  QWidget mParent;
  PtSlider* mSlider = nullptr;
  std::vector<std::string> mLog;
};

TEST_F(SliderTest, ShapeFromTheBitmaps) {
  // The height comes from one bitmap plus 3 pixels, while the handle's size comes from another.
  EXPECT_EQ(mSlider->height(), BitmapSize(327).height() + 3);
  EXPECT_EQ(mSlider->sliderRect(),
            QRect(0, mSlider->tickmarkOffset(), 12, BitmapSize(324).height()));
  EXPECT_EQ(mSlider->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
  EXPECT_EQ(mSlider->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
  EXPECT_EQ(mSlider->focusPolicy(), Qt::TabFocus);
  EXPECT_EQ(mSlider->minimumSizeHint().width(), 12);
  EXPECT_EQ(mSlider->sizeHint().width(), 84);
  // The focus rectangle: the control row grown by one, shrunk 1, 2, 2, 2.
  const int t = BitmapSize(324).height();
  // Clipping to the widget matters when the grown row would start above it. Horizontally, 102
  // pixels shrink by 1 and 2 to 99.
  EXPECT_EQ(PtSlider::smpStyle->subElementRect(QStyle::SE_SliderFocusRect, nullptr, mSlider),
            (QRect(0, mSlider->tickmarkOffset() - 1, 102, t + 2) & mSlider->rect())
                .adjusted(1, 2, -2, -2));
  // Turning the slider swaps the policies, so that it stretches along its new axis.
  mSlider->setOrientation(Qt::Vertical);
  EXPECT_EQ(mSlider->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
  EXPECT_EQ(mSlider->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

// Page Down raises the value and Page Up lowers it, by the page step of 4 and clamped to the
// range: 88 + 4 stops at 90, and 2 - 4 stops at 0. On a horizontal slider the Up and Down keys are
// left unaccepted, as is a letter, so that a parent can use them.
TEST_F(SliderTest, Keys) {
  struct Case {
    int from;
    Qt::Key key;
    int to;
    bool accepted;
  };
  const Case cases[] = {
      {88, Qt::Key_PageDown, 90, true}, {2, Qt::Key_PageUp, 0, true},  {50, Qt::Key_Home, 0, true},
      {50, Qt::Key_End, 90, true},      {50, Qt::Key_Right, 51, true}, {50, Qt::Key_Left, 49, true},
      {50, Qt::Key_Up, 50, false},      {50, Qt::Key_Down, 50, false}, {50, Qt::Key_A, 50, false},
  };
  for (const Case& c : cases) {
    mSlider->setValue(c.from);
    QKeyEvent event(QEvent::KeyPress, c.key, Qt::NoModifier);
    QApplication::sendEvent(mSlider, &event);
    EXPECT_EQ(mSlider->value(), c.to) << c.key;
    EXPECT_EQ(event.isAccepted(), c.accepted) << c.key;
  }
}

// The change is -delta * 4 / 120 in whole numbers. One notch of 120 takes 40 to 36, and -240 adds
// 8 to give 44. A delta of 30 is the smallest that moves the value here, by exactly 1.
TEST_F(SliderTest, WheelNotchesMoveByThePageStep) {
  mSlider->setValue(40);
  EXPECT_TRUE(Wheel(mSlider, 120));
  EXPECT_EQ(mSlider->value(), 36);
  EXPECT_TRUE(Wheel(mSlider, -240));
  EXPECT_EQ(mSlider->value(), 44);
  // -20 * 4 / 120 truncates to 0: nothing happens and the event passes on.
  EXPECT_FALSE(Wheel(mSlider, 20));
  EXPECT_EQ(mSlider->value(), 44);
  EXPECT_TRUE(Wheel(mSlider, 30));
  EXPECT_EQ(mSlider->value(), 43);
}

TEST_F(SliderTest, ClickOnTheGrooveJumpsAndDrags) {
  mSlider->setValue(10);
  // Setting the start value is logged as well, so the log is emptied before the part under test.
  mLog.clear();
  // With the value at 10 the handle covers columns 10 to 21, so column 80 is on the groove. The
  // handle's left edge jumps to the pointer and the drag begins with the same press.
  Press(mSlider, QPoint(80, 8));
  EXPECT_TRUE(mSlider->isDragging());
  EXPECT_EQ(mSlider->sliderPosition(), 80);
  Release(mSlider, QPoint(80, 8));
  EXPECT_EQ(mSlider->value(), 80);
  EXPECT_FALSE(mSlider->isDragging());
  EXPECT_EQ(mLog, (std::vector<std::string>{"pressed", "moved 80", "value 80", "released"}));
}

TEST_F(SliderTest, DragTooFarSnapsBackAndResumes) {
  mSlider->setValue(20);
  mLog.clear();
  // The handle is grabbed 5 pixels in, and that offset is kept for the drag: a pointer at 45 means
  // position 40, and one at 55 means 50.
  Press(mSlider, OnHandle(5));
  EXPECT_EQ(mLog, std::vector<std::string>{"pressed"});
  Move(mSlider, QPoint(45, 8));
  EXPECT_EQ(mSlider->value(), 40);
  // 20 pixels is the farthest the pointer may go; well below the widget is too far.
  Move(mSlider, QPoint(45, 200));
  // Going out of reach restores the value from before the press but does not end the drag, so
  // coming nearer picks it up again with the same grab offset.
  EXPECT_EQ(mSlider->value(), 20);
  EXPECT_EQ(mSlider->sliderPosition(), 20);
  Move(mSlider, QPoint(45, mSlider->height() + 30));
  EXPECT_EQ(mSlider->value(), 40) << "within reach again";
  Move(mSlider, QPoint(55, 8));
  EXPECT_EQ(mSlider->value(), 50);
  Release(mSlider, QPoint(55, 8));
  EXPECT_EQ(mSlider->value(), 50);
  EXPECT_EQ(mLog.back(), "released");
  // Past the end, yet within reach, the handle stops at the maximum.
  Press(mSlider, OnHandle(0));
  Move(mSlider, QPoint(115, 8));
  Release(mSlider, QPoint(115, 8));
  EXPECT_EQ(mSlider->value(), 90);
}

// Both the handle and the groove are tried. The empty log shows that not even the pressed and
// released signals are sent.
TEST_F(SliderTest, RightButtonNeverDrags) {
  mSlider->setValue(20);
  mLog.clear();
  Press(mSlider, OnHandle(), Qt::RightButton);
  EXPECT_FALSE(mSlider->isDragging());
  Move(mSlider, QPoint(70, 8), Qt::RightButton);
  Press(mSlider, QPoint(70, 8), Qt::RightButton);
  Release(mSlider, QPoint(70, 8), Qt::RightButton);
  EXPECT_EQ(mSlider->value(), 20);
  EXPECT_TRUE(mLog.empty());
}

TEST_F(SliderTest, WithoutTrackingTheValueWaitsForTheRelease) {
  mSlider->setTracking(false);
  mSlider->setValue(20);
  mLog.clear();
  Press(mSlider, OnHandle(0));
  Move(mSlider, QPoint(30, 8));
  // sliderValue() follows the handle during the drag while value() stays put. On release the value
  // is committed first, so a listener to the released signal already sees 30.
  EXPECT_EQ(mSlider->sliderValue(), 30);
  EXPECT_EQ(mSlider->value(), 20);
  Release(mSlider, QPoint(30, 8));
  EXPECT_EQ(mSlider->value(), 30);
  EXPECT_EQ(mLog, (std::vector<std::string>{"pressed", "moved 30", "value 30", "released"}));
}

TEST_F(SliderTest, RangeChangesClampTheValue) {
  mSlider->setValue(80);
  mLog.clear();
  mSlider->setMaxValue(50);
  EXPECT_EQ(mSlider->value(), 50);
  // The maximum sits at the end of the travel whatever its number is, so 50 out of 50 lands on
  // position 90.
  EXPECT_EQ(mSlider->sliderPosition(), 90);
  // A minimum above the maximum drags the maximum along. The range shrinks to the single value 60,
  // and the value follows.
  mSlider->setMinValue(60);
  EXPECT_EQ(mSlider->minValue(), 60);
  EXPECT_EQ(mSlider->maxValue(), 60);
  EXPECT_EQ(mSlider->value(), 60);
  EXPECT_EQ(mLog, (std::vector<std::string>{"value 50", "value 60"}));
  // A negative interval is stored as 0.
  mSlider->setTickInterval(-3);
  EXPECT_EQ(mSlider->tickInterval(), 0);
}

TEST_F(SliderTest, HandlePictureFollowsHoverDragAndEnabling) {
  mSlider->setValue(20);
  // The grabbed widget is sampled 6 columns and 5 rows into the handle, which corresponds to pixel
  // 6, 5 of the handle's bitmap.
  const auto handlePixel = [this] {
    return mSlider->grab().toImage().pixelColor(mSlider->sliderPosition() + 6,
                                                mSlider->tickmarkOffset() + 5);
  };
  const auto gripPixel = [](int id) { return TestApp().mPixmaps->getImage(id).pixelColor(6, 5); };
  EXPECT_EQ(handlePixel(), gripPixel(322));
  // Hovering is a move with no button held, so it must light the handle without starting a drag.
  Move(mSlider, OnHandle(), Qt::NoButton);
  EXPECT_TRUE(mSlider->isHovered());
  EXPECT_EQ(handlePixel(), gripPixel(323));
  Press(mSlider, OnHandle());
  EXPECT_EQ(handlePixel(), gripPixel(324));
  Release(mSlider, OnHandle());
  // The pointer is simulated, so the Leave event has to be sent by hand to end the hover.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(mSlider, &leave);
  EXPECT_FALSE(mSlider->isHovered());
  EXPECT_EQ(handlePixel(), gripPixel(322));
  mSlider->setEnabled(false);
  EXPECT_EQ(handlePixel(), gripPixel(325));
}

TEST(KeyAccel, SequencesAreBuiltOnceFromTheirTexts) {
  // Comparing addresses shows that repeated calls return a reference to the same object.
  EXPECT_EQ(&KeyAccelSelectAll(), &KeyAccelSelectAll());
  EXPECT_NE(KeyAccelSelectAll(), KeyAccelSelectNone());
  EXPECT_EQ(KeyAccelSelectAll(), QKeySequence(Qt::CTRL | Qt::Key_A));
  EXPECT_EQ(KeyAccelSelectNone(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_A));
  EXPECT_EQ(KeyAccelRotateCW(), QKeySequence(Qt::CTRL | Qt::Key_Right));
  EXPECT_EQ(KeyAccelIncrementAutoGroups(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_M));
  EXPECT_EQ(KeyAccelHelp(), QKeySequence(Qt::Key_F1));
  EXPECT_EQ(kKeyAccelPageUp, QKeySequence(Qt::Key_PageUp));
  EXPECT_EQ(kKeyAccelShiftPageDown, QKeySequence(Qt::SHIFT | Qt::Key_PageDown));
  // In Qt, Key_Enter is the keypad key; the main Return key is Key_Return and does not match this
  // sequence.
  EXPECT_EQ(kKeyAccelEnter, QKeySequence(Qt::Key_Enter));
}

} // namespace
