// What a window posts for Qt's mouse, key and wheel events, and the
// application's activation: the events keep the buttons, keys and wheel
// travel the window system reported.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <string>
#include <vector>

#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatAlert.h"
#include "platform/win/PlatWin.h"
#include "platform/win/PlatWinInternal.h"

using namespace plat;

namespace {

// Feeds one document window with Qt events sent straight to its QWindow, or with the Simulate
// calls, then drains the main event queue and compares what was posted there with tables of
// expected values. The fixture makes and shows the window and empties the queue before a test body
// runs, and empties it again afterwards, so tests that share the queue do not see each other's
// events. Several tests walk a table whose rows depend on the state left by the rows before them
// (click count, wheel remainder, activation), so the order of those rows is part of the test.
class WinInputTest : public ::testing::Test {
protected:
  // A skip or a failed assertion here leaves the test body unrun, but TearDown still runs, which
  // is why it checks the window for null.
  void SetUp() override {
    if (!HaveWindows())
      GTEST_SKIP() << "no GUI application";
    // Rect runs top, left, bottom, right, so this content is 300 wide and 200 high with its corner
    // at (100, 100). The local point (20, 30) used below is therefore global (120, 130).
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, Rect{100, 100, 300, 400}, &window), noErr);
    ShowWindow(window);
    // Drops what creating and showing the window posted, so that a test counts its own events.
    FlushEventQueue(GetMainEventQueue());
  }
  void TearDown() override {
    if (window != nullptr)
      DisposeWindow(window);
    // Disposing of the window may itself leave events in the shared queue, so the flush comes
    // after it.
    FlushEventQueue(GetMainEventQueue());
  }

  // Looks the window up anew at each call, so it holds only while the window is alive.
  QWindow* Qt() const { return LiveWindow(window)->qt; }

  /// The events of a class posted since the last call, in order: input
  /// by default (showing a window may post its activation and the
  /// application's).
  std::vector<EventPtr> Posted(uint32_t only = 0) {
    // Empties the queue whichever class is asked for: events that do not match are taken out and
    // dropped. A call whose result is ignored therefore serves as a reset.
    std::vector<EventPtr> out;
    EventPtr e;
    // The wait is zero, so the loop ends at the first call that finds nothing instead of blocking.
    while (ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, e) == noErr)
      if (only != 0 ? e->Class() == only
                    : e->Class() != kEventClassWindow && e->Class() != kEventClassApplication)
        out.push_back(e);
    return out;
  }

  // A parameter the event lacks leaves v as it was, so the caller gets the absent marker back.
  // Tests use this to prove that a parameter was not posted.
  static uint32_t Number(const EventPtr& e, uint32_t name, uint32_t absent = 0xDEAD) {
    uint32_t v = absent;
    e->GetParameter(name, v);
    return v;
  }

  WindowRef window = nullptr;
};

// Sends a press and a release of each button through Qt and expects the same number on both. The
// numbers follow the system's order, in which right is 2 and middle is 3.
TEST_F(WinInputTest, EveryMouseButtonKeepsItsNumber) {
  const struct {
    Qt::MouseButton qt;
    uint32_t number;
  } cases[] = {{Qt::LeftButton, 1}, {Qt::RightButton, 2},   {Qt::MiddleButton, 3},
               {Qt::BackButton, 4}, {Qt::ForwardButton, 5}, {Qt::ExtraButton3, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    const QPointF local(20, 30), global(120, 130);
    // A press lists its button among those held, while the release below lists none, as Qt reports
    // them.
    QMouseEvent down(QEvent::MouseButtonPress, local, local, global, c.qt, c.qt, Qt::NoModifier);
    QMouseEvent up(QEvent::MouseButtonRelease, local, local, global, c.qt, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(Qt(), &down);
    QCoreApplication::sendEvent(Qt(), &up);
    // Draining inside the loop gives the next button an empty queue, so exactly two events belong
    // to each row.
    const std::vector<EventPtr> posted = Posted();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0]->Kind(), kEventMouseDown);
    EXPECT_EQ(posted[1]->Kind(), kEventMouseUp);
    EXPECT_EQ(Number(posted[0], kEventParamMouseButton), c.number);
    EXPECT_EQ(Number(posted[1], kEventParamMouseButton), c.number);
  }
  // The simulated back and forward buttons are those buttons.
  SimulateMouse(window, kSimMouseDown, Point{150, 150}, 4, 0);
  SimulateMouse(window, kSimMouseDown, Point{150, 150}, 5, 0);
  const std::vector<EventPtr> posted = Posted();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(Number(posted[0], kEventParamMouseButton), 4u);
  EXPECT_EQ(Number(posted[1], kEventParamMouseButton), 5u);
}

// RunStandardAlert does not return until the alert is answered, so the answer has to come from a
// hook installed beforehand. Without it the test would wait for a user.
TEST_F(WinInputTest, AnAnsweredAlertLeavesNoWindowBlockedBehindIt) {
  // Answered with Return as soon as it shows.
  SetAlertShownHook([](WindowRef alert, void*) { SimulateKey(alert, 36, u"\r", 0, true); }, nullptr);
  StandardAlertParams params;
  params.message = "The script was not run.";
  params.buttons[0] = "OK";
  int16_t hit = 0;
  EXPECT_EQ(RunStandardAlert(params, &hit), noErr);
  // The hook is global to the process; left in place it would answer the alerts of later tests
  // too.
  SetAlertShownHook(nullptr, nullptr);
  EXPECT_EQ(hit, kAlertStdAlertOKButton);
  // Qt keeps input from every other window while it counts a modal one.
  EXPECT_EQ(QGuiApplication::modalWindow(), nullptr) << "the alert is gone and still blocks the others";
}

// Ten Qt events make nine posted ones, because the double click at 1100 repeats the press at 1100
// and adds nothing. That press counts 2, as it follows the one at 1000 by 100 ms in the same
// place. The press at 1200 is soon enough but 100 away on both axes, so it counts 1. The one at
// 9000 is in the same place but 7800 ms late, and two presses at time 0 do not pair with each
// other.
TEST_F(WinInputTest, ADoubleClickIsTwoPressesTheSecondCountingTwo) {
  // Qt reports the second press twice: as a press and as a double click.
  const QPointF local(20, 30), global(120, 130), far(220, 230);
  const struct {
    QEvent::Type type;
    quint64 time;
    QPointF where;
  } steps[] = {{QEvent::MouseButtonPress, 1000, global},  {QEvent::MouseButtonRelease, 1050, global},
               {QEvent::MouseButtonPress, 1100, global},  {QEvent::MouseButtonDblClick, 1100, global},
               {QEvent::MouseButtonRelease, 1150, global}, {QEvent::MouseButtonPress, 1200, far},
               {QEvent::MouseButtonRelease, 1250, far},    {QEvent::MouseButtonPress, 9000, far},
               {QEvent::MouseButtonPress, 0, far},         {QEvent::MouseButtonPress, 0, far}};
  for (const auto& step : steps) {
    const bool up = step.type == QEvent::MouseButtonRelease;
    // The local point stays the same in all steps and only the global one changes, so the distance
    // between presses has to be measured in global coordinates.
    QMouseEvent e(step.type, local, local, step.where, Qt::LeftButton,
                  up ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    // The constructor takes no time here, and without this line all presses would carry time 0 and
    // none could count 2.
    e.setTimestamp(step.time);
    QCoreApplication::sendEvent(Qt(), &e);
  }
  // Read once after the last step, since the count depends on the whole sequence.
  const std::vector<EventPtr> posted = Posted();
  ASSERT_EQ(posted.size(), 9u) << "one mouse-down for each press";
  const uint32_t kinds[] = {kEventMouseDown, kEventMouseUp,   kEventMouseDown,
                            kEventMouseUp,   kEventMouseDown, kEventMouseUp,
                            kEventMouseDown, kEventMouseDown, kEventMouseDown};
  // The zeros stand beside mouse-ups, whose click count is not checked.
  const uint32_t clicks[] = {1, 0, 2, 0, 1, 0, 1, 1, 1};
  for (std::size_t i = 0; i < posted.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(posted[i]->Kind(), kinds[i]);
    if (kinds[i] == kEventMouseDown)
      EXPECT_EQ(Number(posted[i], kEventParamClickCount), clicks[i])
          << "a press far away, late or without a time starts a new count";
  }
}

// Sends a press and a release for each row and checks the first posted event, the one for the
// press. The rows come in pairs that differ in one input: Key_5 gives code 23 from the main row
// and 87 with the keypad modifier, and Key_Shift gives 60 or 56 by its keysym alone. A key with no
// code of its own, such as a-umlaut, still passes on its keysym.
TEST_F(WinInputTest, KeysKeepTheirCodeKeypadAndKeysym) {
  // Has to equal the default of Number, which is what a missing parameter reads as.
  constexpr uint32_t kAbsent = 0xDEAD;
  const struct {
    const char* name;
    int key;
    Qt::KeyboardModifiers mods;
    // Goes in as Qt's native virtual key and is expected back unchanged.
    uint32_t keysym;
    const char16_t* text;
    uint32_t code;
    uint32_t keypad;
    uint32_t kind;
  } cases[] = {
      {"a", Qt::Key_A, Qt::NoModifier, 0x61, u"a", 0, kAbsent, kEventRawKeyDown},
      {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, 0xFE20, u"\t", 48, kAbsent,
       kEventRawKeyDown},
      {"main-row 5", Qt::Key_5, Qt::NoModifier, 0x35, u"5", 23, kAbsent, kEventRawKeyDown},
      {"keypad 5", Qt::Key_5, Qt::KeypadModifier, 0xFFB5, u"5", 87, 1, kEventRawKeyDown},
      {"keypad 0", Qt::Key_0, Qt::KeypadModifier, 0xFFB0, u"0", 82, 1, kEventRawKeyDown},
      {"keypad plus", Qt::Key_Plus, Qt::KeypadModifier, 0xFFAB, u"+", 69, 1, kEventRawKeyDown},
      {"keypad up, Num Lock off", Qt::Key_Up, Qt::KeypadModifier, 0xFF97, u"", 126, 1,
       kEventRawKeyDown},
      {"Shift+= (plus)", Qt::Key_Plus, Qt::ShiftModifier, 0x2B, u"+", 24, kAbsent,
       kEventRawKeyDown},
      {"F13", Qt::Key_F13, Qt::NoModifier, 0xFFCA, u"", 105, kAbsent, kEventRawKeyDown},
      {"F19", Qt::Key_F19, Qt::NoModifier, 0xFFD0, u"", 80, kAbsent, kEventRawKeyDown},
      {"a-umlaut", Qt::Key_Adiaeresis, Qt::NoModifier, 0xE4, u"\u00E4", kVirtualKeyNone, kAbsent,
       kEventRawKeyDown},
      {"Ctrl+a-umlaut", Qt::Key_Adiaeresis, Qt::ControlModifier, 0xE4, u"", kVirtualKeyNone,
       kAbsent, kEventRawKeyDown},
      {"right Shift", Qt::Key_Shift, Qt::ShiftModifier, 0xFFE2, u"", 60, kAbsent,
       kEventRawKeyModifiersChanged},
      {"left Shift", Qt::Key_Shift, Qt::ShiftModifier, 0xFFE1, u"", 56, kAbsent,
       kEventRawKeyModifiersChanged},
      {"Super", Qt::Key_Super_L, Qt::MetaModifier, 0xFFEB, u"", 59, kAbsent,
       kEventRawKeyModifiersChanged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString text = QString::fromUtf16(c.text);
    // The native scan code and native modifiers are 0, so the key code can come only from the Qt
    // key, its modifiers, the keysym and the text.
    QKeyEvent press(QEvent::KeyPress, c.key, c.mods, 0, c.keysym, 0, text);
    QKeyEvent release(QEvent::KeyRelease, c.key, c.mods, 0, c.keysym, 0, text);
    QCoreApplication::sendEvent(Qt(), &press);
    QCoreApplication::sendEvent(Qt(), &release);
    // Both events are sent before the queue is read, so front() is the press and the key state
    // checked at the end of the row is the one after the release.
    const std::vector<EventPtr> posted = Posted();
    ASSERT_FALSE(posted.empty());
    const EventPtr& down = posted.front();
    EXPECT_EQ(down->Class(), kEventClassKeyboard);
    EXPECT_EQ(down->Kind(), c.kind);
    EXPECT_EQ(Number(down, kEventParamKeyCode), c.code);
    EXPECT_EQ(Number(down, kEventParamKeyKeypad), c.keypad);
    EXPECT_EQ(Number(down, kEventParamKeySym), c.keysym);
    // Stays empty if no text was posted, which is what the rows with empty text allow.
    std::u16string sent;
    down->GetParameter(kEventParamTextInputSendText, sent);
    EXPECT_EQ(sent, std::u16string(c.text));
    // The key is up again.
    if (c.code != kVirtualKeyNone)
      EXPECT_FALSE(IsKeyDown(c.code));
  }
  // Without a keysym (a simulated key) none is posted; the keypad stays.
  SimulateKey(window, 87, u"5", 0, true);
  const std::vector<EventPtr> posted = Posted();
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(Number(posted.front(), kEventParamKeyCode), 87u);
  // No Qt keypad modifier was involved here, so the keypad mark follows from key code 87, the same
  // code as in the "keypad 5" row.
  EXPECT_EQ(Number(posted.front(), kEventParamKeyKeypad), 1u);
  EXPECT_EQ(Number(posted.front(), kEventParamKeySym), kAbsent);
}

// Control stands in for Command, which leaves the character as typed: the
// control characters that Ctrl makes are not passed on as characters.
TEST_F(WinInputTest, ControlKeysCarryTheCharacterOfTheirKey) {
  // Text holds what Qt delivers and chars what the event must carry. Ctrl+Shift+minus arrives as
  // 0x1F and has to come out as "_", taken from the key. Key_A is the same with and without Shift,
  // so the case of "a" and "A" has to come from the modifier. Tab and Return are control
  // characters in their own right and pass through.
  const struct {
    const char* name;
    int key;
    Qt::KeyboardModifiers mods;
    const char16_t* text;
    const char* chars;
  } cases[] = {
      {"Ctrl+Shift+minus", Qt::Key_Underscore, Qt::ControlModifier | Qt::ShiftModifier, u"\x1f", "_"},
      {"Ctrl+minus", Qt::Key_Minus, Qt::ControlModifier, u"-", "-"},
      {"Ctrl+a", Qt::Key_A, Qt::ControlModifier, u"\x01", "a"},
      {"Ctrl+Shift+a", Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, u"\x01", "A"},
      {"Tab", Qt::Key_Tab, Qt::NoModifier, u"\t", "\t"},
      {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, u"\r", "\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The keysym is 0, so the character cannot be recovered from it.
    QKeyEvent press(QEvent::KeyPress, c.key, c.mods, 0, 0, 0, QString::fromUtf16(c.text));
    QCoreApplication::sendEvent(Qt(), &press);
    // The release keeps the key from staying down into the next row.
    QKeyEvent release(QEvent::KeyRelease, c.key, c.mods, 0, 0, 0, QString::fromUtf16(c.text));
    QCoreApplication::sendEvent(Qt(), &release);
    const std::vector<EventPtr> posted = Posted();
    ASSERT_FALSE(posted.empty());
    std::string chars;
    posted.front()->GetParameter(kEventParamKeyMacCharCodes, chars);
    EXPECT_EQ(chars, c.chars);
  }
}

// All steps act on one window and the remainder carries over, so a row moved or removed changes
// the results after it. An angle of 120 is one notch. After 40 up, 80 down drops the 40 and keeps
// 80, and 40 more makes 120, one notch down. Pixels win over the angle when both are given: 4 + 4
// + 4 is 12, one notch with 2 left, though the angles add up to only 72. Then 2 + 18 makes 20, two
// notches.
TEST_F(WinInputTest, TheWheelKeepsWhatFallsShortOfANotch) {
  const Point at{150, 150};
  const struct {
    const char* name;
    int32_t angleX, angleY, pixelX, pixelY;
    // Axis 1 is vertical and axis 0 horizontal; a diagonal move posts the vertical event first.
    std::vector<std::pair<uint32_t, int32_t>> posted; // axis, notches
  } steps[] = {
      // Half a notch twice: nothing, then one notch.
      {"half a notch", 0, 60, 0, 0, {}},
      {"half a notch again", 0, 60, 0, 0, {{1, 1}}},
      // Whole notches at once, either way and across.
      {"three down", 0, -360, 0, 0, {{1, -3}}},
      {"one across", 120, 0, 0, 0, {{0, 1}}},
      // A turn back drops what the other way left.
      {"a third up", 0, 40, 0, 0, {}},
      {"two thirds down", 0, -80, 0, 0, {}},
      {"a third down", 0, -40, 0, 0, {{1, -1}}},
      // A touchpad's pixels: ten to a notch, the rest kept.
      {"4 px", 0, 24, 0, 4, {}},
      {"4 px", 0, 24, 0, 4, {}},
      {"4 px", 0, 24, 0, 4, {{1, 1}}},
      {"18 px", 0, 108, 0, 18, {{1, 2}}},
      // Both axes of one diagonal move.
      {"diagonal", 120, -240, 0, 0, {{1, -2}, {0, 1}}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    SimulateWheelDeltas(window, at, s.angleX, s.angleY, s.pixelX, s.pixelY, 0);
    const std::vector<EventPtr> posted = Posted();
    // A step short of a notch has to post no event at all, not one with a delta of 0.
    ASSERT_EQ(posted.size(), s.posted.size());
    for (size_t i = 0; i < posted.size(); ++i) {
      EXPECT_EQ(posted[i]->Kind(), kEventMouseWheelMoved);
      EXPECT_EQ(Number(posted[i], kEventParamMouseWheelAxis), s.posted[i].first);
      // Number reads unsigned, so three notches down come back as 0xFFFFFFFD and the cast restores
      // -3.
      EXPECT_EQ(static_cast<int32_t>(Number(posted[i], kEventParamMouseWheelDelta)),
                s.posted[i].second);
    }
  }
}

// The larger component of the angle decides: 30 degrees goes mostly right and gives (1, 0), 100
// degrees mostly along y and gives (0, 1). The other component is exactly 0, never a fraction.
TEST_F(WinInputTest, ASwipeIsPostedAsOneStepAlongTheAxisItMostlyWent) {
  const uint32_t kGesture = FourCharCode("gest");
  const struct {
    double angle;
    float dx, dy;
  } cases[] = {{0, 1, 0}, {180, -1, 0}, {90, 0, 1}, {270, 0, -1}, {30, 1, 0}, {100, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    SimulateSwipe(window, Point{150, 160}, c.angle);
    const std::vector<EventPtr> posted = Posted(kGesture);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0]->Kind(), 5u);
    // Starts from values no row expects, so a field left unwritten fails the comparison.
    HIPoint direction{9, 9}, where{0, 0};
    ASSERT_TRUE(posted[0]->GetParameter(kEventParamSwipeDirection, direction));
    EXPECT_EQ(direction.x, c.dx);
    EXPECT_EQ(direction.y, c.dy);
    ASSERT_TRUE(posted[0]->GetParameter(kEventParamMouseLocation, where));
    // Point holds the vertical coordinate first and HIPoint the horizontal, so Point{150, 160}
    // reads back as x 160, y 150.
    EXPECT_EQ(where.x, 160);
    EXPECT_EQ(where.y, 150);
  }
}

// A pinch posts magnify events with Qt's zoom fraction, a twist rotate
// events with its degrees turned to the system's sign, and their start and
// end; a smart zoom is left to Qt.
TEST_F(WinInputTest, PinchesAndTwistsArePostedWithTheirAmounts) {
  const uint32_t kGesture = FourCharCode("gest");
  const struct {
    NativeGesture kind;
    double value;
    int eventKind; // -1: nothing posted
    // 0 marks a row whose event carries no amount to check.
    uint32_t param;
    float amount;
  } cases[] = {{NativeGesture::Begin, 0, 1, 0, 0},
               {NativeGesture::Zoom, 0.125, 4, kEventParamMagnificationAmount, 0.125f},
               {NativeGesture::Zoom, -0.5, 4, kEventParamMagnificationAmount, -0.5f},
               {NativeGesture::Rotate, 15, 6, kEventParamRotationAmount, -15.0f},
               {NativeGesture::SmartZoom, 1, -1, 0, 0},
               {NativeGesture::End, 0, 2, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    SimulateNativeGesture(window, Point{150, 160}, c.kind, c.value);
    const std::vector<EventPtr> posted = Posted(kGesture);
    // Has to come before the size check and posted[0] below, as a smart zoom leaves the list
    // empty.
    if (c.eventKind < 0) {
      EXPECT_TRUE(posted.empty());
      continue;
    }
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0]->Kind(), static_cast<uint32_t>(c.eventKind));
    HIPoint where{0, 0};
    ASSERT_TRUE(posted[0]->GetParameter(kEventParamMouseLocation, where));
    EXPECT_EQ(where.x, 160);
    EXPECT_EQ(where.y, 150);
    if (c.param != 0) {
      // 99 matches no row, so an amount that was never filled in shows up as a failure.
      Float32 amount{99};
      ASSERT_TRUE(posted[0]->GetParameter(c.param, amount));
      EXPECT_FLOAT_EQ(amount.value, c.amount);
    }
  }
}

TEST_F(WinInputTest, TheApplicationsActivationIsPostedWhenItChanges) {
  // What the window system said on showing the window is heard first.
  Posted(kEventClassApplication);
  // Makes the state inactive whatever it was before, and the read below discards any event this
  // caused. The test then starts from a known state.
  SimulateApplicationActive(false);
  Posted(kEventClassApplication);
  SimulateApplicationActive(true);
  // Repeats the state already set, so it posts nothing: three calls, two events.
  SimulateApplicationActive(true);
  SimulateApplicationActive(false);
  const std::vector<EventPtr> posted = Posted(kEventClassApplication);
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0]->Class(), kEventClassApplication);
  EXPECT_EQ(posted[0]->Kind(), kEventAppActivated);
  EXPECT_EQ(posted[1]->Class(), kEventClassApplication);
  EXPECT_EQ(posted[1]->Kind(), kEventAppDeactivated);
}

} // namespace
