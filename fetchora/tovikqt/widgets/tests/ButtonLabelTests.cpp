// ButtonLabelTests.cpp - button sizes, tool buttons, the check box, labels, the progress bars and
// the selection frame.
#include "WidgetTestSupport.h"

#include "fetchora/tovikqt/widgets/PtButtonUtil.h"
#include "fetchora/tovikqt/widgets/PtLabel.h"
#include "fetchora/tovikqt/widgets/PtStateButton.h"
#include "fetchora/tovikqt/widgets/PtToolButton.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A font in which every character advances exactly 5 pixels, so a text of n
// characters is 5n pixels wide.
QFont FivePixelFont() {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPixelSize(10);
  // One pixel is taken off each character's advance to arrive at 5. Tests that depend on it assert
  // the measured text width first, because a substituted font could differ.
  font.setLetterSpacing(QFont::AbsoluteSpacing, -1);
  return font;
}

// The division drops a remainder, so pass multiples of 5: 30 gives six characters and 0 an empty
// text.
QString TextOfWidth(int pixels) { return QString(pixels / 5, QLatin1Char('x')); }

void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // Mirrors what Qt reports: a release no longer counts its button as held, and a move has no
  // causing button but may have a held one. The event goes straight to the widget, so a position
  // outside its rectangle is delivered as well, as during a real drag.
  Qt::MouseButtons held =
      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  if (type == QEvent::MouseMove)
    held = button;
  QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)),
                    type == QEvent::MouseMove ? Qt::NoButton : button, held, modifiers);
  QApplication::sendEvent(w, &event);
}

void SendEnter(QWidget* w, QPoint pos) {
  QEnterEvent event{QPointF(pos), QPointF(pos), w->mapToGlobal(QPointF(pos))};
  QApplication::sendEvent(w, &event);
}

void SendLeave(QWidget* w) {
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(w, &event);
}

//===-- Button sizes -------------------------------------------------------------===//

TEST(ButtonUtil, BufferedMinimumWidth) {
  // Called first because no widget may be built before the QApplication exists.
  TestApp();
  struct Case {
    int textWidth;
    bool noMinimum;
    int width;
  };
  // The width is the text plus 40, raised to 80 unless noMinimum is set: 20 gives 60 and becomes
  // 80, 100 gives 140, and an empty text without the minimum gives 40.
  for (const Case& c :
       {Case{20, false, 80}, Case{20, true, 60}, Case{100, false, 140}, Case{0, true, 40}}) {
    QPushButton button;
    button.setFont(FivePixelFont());
    button.setText(TextOfWidth(c.textWidth));
    ASSERT_EQ(button.fontMetrics().horizontalAdvance(button.text()), c.textWidth);
    EXPECT_EQ(PtButtonUtil::setBufferedMinWidth(&button, c.noMinimum), c.width);
    EXPECT_EQ(button.size(), QSize(c.width, 32));
    // Equal minimum and maximum sizes mean that the button is fixed, not merely resized.
    EXPECT_EQ(button.minimumSize(), button.maximumSize());
  }
}

// Only b1 is given the font, yet the shared width is 55 + 40 = 95, so the text of b2 counts at
// five pixels a character too. The lone b3 falls back to the minimum of 80.
TEST(ButtonUtil, SeveralButtonsShareTheWidestWidth) {
  TestApp();
  QPushButton b1(TextOfWidth(30)), b2(TextOfWidth(55)), b3(QStringLiteral("x"));
  b1.setFont(FivePixelFont());
  PtButtonUtil::setMultButtonsMinWidth(&b1, &b2);
  EXPECT_EQ(b1.size(), QSize(95, 32));
  EXPECT_EQ(b2.size(), QSize(95, 32));
  PtButtonUtil::setMultButtonsMinWidth(&b3);
  EXPECT_EQ(b3.size(), QSize(80, 32));
}

//===-- Tool buttons -------------------------------------------------------------===//

// The pictures of media without a thumbnail, the loading picture that they
// replace, and the album picker's tool-bar pictures are all drawn.
TEST(GeneratedBitmaps, ThumbnailPlaceholdersAndAlbumButtonsAreDrawn) {
  // The look comparison after the loop samples the centre of each picture: (80, 60) in 160 by 120
  // and (32, 24) in 64 by 48.
  const struct {
    int id;
    QSize size;
  } rows[] = {{256, {160, 120}}, {260, {64, 48}},  {406, {160, 120}}, {407, {160, 120}},
              {408, {160, 120}}, {409, {160, 120}}, {533, {24, 24}},   {534, {24, 24}},
              {535, {24, 24}}};
  for (const auto& r : rows)
    EXPECT_EQ(BitmapSize(r.id), r.size) << r.id;
  // The failed look is not the loading look.
  EXPECT_NE(TestApp().mPixmaps->getImage(408).pixel(80, 60), TestApp().mPixmaps->getImage(260).pixel(32, 24));
}

TEST(ToolButton, SizeFromBitmapMarginAndText) {
  TestApp();
  // The sizes below all build on this one: 24 + 2 * (0 + 2) + 4 = 32 wide and 24 + 8 = 32 high.
  ASSERT_EQ(BitmapSize(498), QSize(24, 24));
  QWidget parent;
  PtToolButton plain(QString(), 498, &parent, "quickviewer.select.all", 0, 496);
  EXPECT_EQ(plain.size(), QSize(32, 32));
  EXPECT_EQ(plain.fullWidth(), 32);
  EXPECT_EQ(plain.collapsedWidth(), 32);
  EXPECT_EQ(plain.objectName(), "quickviewer.select.all");

  QWidget narrowParent;
  // The font goes on the parent because the button measures its text inside its constructor; a
  // font set on the button afterwards would not change the fixed size.
  narrowParent.setFont(FivePixelFont());
  PtToolButton withText(TextOfWidth(40), 498, &narrowParent, "t", 0, -1);
  PtToolButton withMargin(QString(), 498, &parent, "m", 3, -1);
  ASSERT_EQ(withText.fontMetrics().horizontalAdvance(withText.text()), 40);
  // The text takes 40 + 6 pixels on top of the 32, and the collapsed width leaves those 46 out.
  EXPECT_EQ(withText.size(), QSize(78, 32));
  EXPECT_EQ(withText.collapsedWidth(), 32);
  EXPECT_EQ(withMargin.width(), 2 * (3 + 2) + 4 + 24);
}

TEST(ToolButton, RollOverPictureFollowsThePointer) {
  TestApp();
  QWidget parent;
  PtToolButton button(QString(), 498, &parent, "quickviewer.select.all", 0, 496);
  EXPECT_EQ(button.shownBitmapId(), 498);
  // The cache key changes when the icon is replaced, which shows that the picture itself was
  // swapped and not just the recorded id.
  const qint64 restKey = button.icon().cacheKey();
  SendEnter(&button, QPoint(5, 5));
  EXPECT_EQ(button.shownBitmapId(), 496);
  EXPECT_NE(button.icon().cacheKey(), restKey);
  SendLeave(&button);
  EXPECT_EQ(button.shownBitmapId(), 498);

  // Disabled: entering does not switch, leaving switches back.
  button.setEnabled(false);
  SendEnter(&button, QPoint(5, 5));
  EXPECT_EQ(button.shownBitmapId(), 498);
  // Entering no longer switches, so the roll-over picture is set by hand to give the leave
  // something to undo.
  button.MouseOverIcon(496);
  SendLeave(&button);
  EXPECT_EQ(button.shownBitmapId(), 498);
}

TEST(ToolButton, DisablingReleasesTheButton) {
  TestApp();
  QWidget parent;
  PtToolButton button(QString(), 50, &parent, "quickviewer.rotateLeft");
  button.setDown(true);
  button.setEnabled(false);
  EXPECT_FALSE(button.isDown());
  EXPECT_FALSE(button.isEnabled());
  button.setEnabled(true);
  button.setDown(true);
  // The cast selects the non-virtual QWidget::setEnabled(), so the release has to come from
  // changeEvent().
  static_cast<QWidget&>(button).setEnabled(false);
  EXPECT_FALSE(button.isDown());
}

TEST(ToolButton, MenuModeInvokesTheMenuOnPressAndSpace) {
  TestApp();
  QWidget parent;
  QPixmap picture(16, 16);
  picture.fill(Qt::gray);
  PtToolButton button(picture, &parent, "tip");
  EXPECT_TRUE(button.isMenuMode());
  // A plain pixmap is not an icon set, so the width has no extra 2 pixels on either side: 4 + 16 =
  // 20, and 16 + 8 = 24 high.
  EXPECT_EQ(button.size(), QSize(2 * 0 + 4 + 16, 24));
  EXPECT_EQ(button.grab().toImage().pixelColor(0, 0), parent.palette().color(QPalette::Window))
      << "not erased, so it paints its own ground";
  bool onDuringSignal = false;
  int invoked = 0;
  QObject::connect(&button, &PtToolButton::signalInvokeMenu, [&] {
    // The flag is sampled inside the signal because it is already cleared again when the press
    // returns.
    onDuringSignal = button.isMenuOn();
    ++invoked;
  });
  // A press within 20 ms of construction would not open the menu, so the test waits past that
  // limit.
  QTest::qWait(25);
  SendMouse(&button, QEvent::MouseButtonPress, QPoint(4, 4), Qt::LeftButton);
  SendMouse(&button, QEvent::MouseButtonRelease, QPoint(4, 4), Qt::LeftButton);
  EXPECT_EQ(invoked, 1);
  EXPECT_TRUE(onDuringSignal);
  EXPECT_FALSE(button.isMenuOn());
  // The space bar has no time limit, so it works straight after the menu closed.
  QTest::keyClick(&button, Qt::Key_Space);
  EXPECT_EQ(invoked, 2);

  PtToolButton plain(QString(), 50, &parent, "quickviewer.rotateLeft");
  QSignalSpy spy(&plain, &PtToolButton::signalInvokeMenu);
  // The wait rules out the time limit as the cause; the zero below then shows that menu mode is
  // off.
  QTest::qWait(25);
  SendMouse(&plain, QEvent::MouseButtonPress, QPoint(4, 4), Qt::LeftButton);
  QTest::keyClick(&plain, Qt::Key_Space);
  EXPECT_EQ(spy.count(), 0);
}

TEST(ToolButton, TakesTheCustomStyleUnderTheXPLook) {
  FakeApplication& app = TestApp();
  // Declared before the buttons so that it is destroyed after them; a button does not own its
  // style.
  PtWindowStyle custom;
  app.mStyle = &custom;
  app.mXPStyle = true;
  QWidget parent;
  PtToolButton styled(QString(), 50, &parent, "a");
  // The style stays on offer and only the flag goes off, so the second button shows that the flag
  // decides. The first button keeps its style, since the choice is made during construction.
  app.mXPStyle = false;
  PtToolButton plain(QString(), 50, &parent, "b");
  // The application object must not keep a pointer to the local style once the test ends.
  app.mStyle = nullptr;
  EXPECT_EQ(styled.style(), &custom);
  EXPECT_NE(plain.style(), &custom);
}

//===-- Check box ----------------------------------------------------------------===//

TEST(CheckBox, ReactsOnlyOnItsBoxAndText) {
  TestApp();
  QWidget parent;
  PtCheckBox box(QStringLiteral("Option"), &parent, "c");
  // Much wider than its contents, so the box has an empty area to the right of its text.
  box.resize(300, box.sizeHint().height());
  ASSERT_LT(box.getMinimalWidth(), 200);
  const int y = box.height() / 2;
  // The clicks move inwards: x = 200 lies past the minimal width, the next is the last pixel
  // within it, and x = 6 hits the box itself. Only the last one may toggle.
  QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(200, y));
  EXPECT_FALSE(box.isChecked());
  QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(box.getMinimalWidth() - 1, y));
  EXPECT_FALSE(box.isChecked()) << "beyond Qt's own click area";
  QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(6, y));
  EXPECT_TRUE(box.isChecked());
}

//===-- Labels -------------------------------------------------------------------===//

// Counts of every label signal.
struct LabelSpies {
  // The signals share names across different parameter lists, so qOverload picks the exact one for
  // each spy.
  explicit LabelSpies(PtLabel* l)
      : clicked(l, qOverload<>(&PtLabel::signalClicked)),
        clickedId(l, qOverload<int>(&PtLabel::signalClicked)),
        clickedLabel(l, qOverload<PtLabel*>(&PtLabel::signalClicked)),
        clickedState(l, qOverload<int, Qt::KeyboardModifiers>(&PtLabel::signalClicked)),
        right(l, &PtLabel::signalRightClicked), press(l, qOverload<>(&PtLabel::signalMousePress)),
        pressEvent(l, qOverload<QMouseEvent*>(&PtLabel::signalMousePress)),
        pressId(l, qOverload<int, QMouseEvent*>(&PtLabel::signalMousePress)),
        release(l, &PtLabel::signalMouseRelease), move(l, &PtLabel::signalMouseMove),
        dbl(l, qOverload<>(&PtLabel::signalMouseDoubleClicked)),
        dblId(l, qOverload<int>(&PtLabel::signalMouseDoubleClicked)),
        dblEvent(l, qOverload<int, QMouseEvent*>(&PtLabel::signalMouseDoubleClicked)),
        enter(l, &PtLabel::signalEnterEvent), leave(l, &PtLabel::signalLeaveEvent) {}
  // Comparing the sum with the expected count also proves that no other label signal was emitted.
  int total() const {
    int n = 0;
    for (const QSignalSpy* s :
         {&clicked, &clickedId, &clickedLabel, &clickedState, &right, &press, &pressEvent, &pressId,
          &release, &move, &dbl, &dblId, &dblEvent, &enter, &leave})
      n += int(s->count());
    return n;
  }
  QSignalSpy clicked, clickedId, clickedLabel, clickedState, right, press, pressEvent, pressId,
      release, move, dbl, dblId, dblEvent, enter, leave;
};

TEST(Label, ReleasesInsideAndOutside) {
  TestApp();
  PtLabel label(7, nullptr, "quickviewer.statusLabel");
  label.resize(100, 20);
  {
    // Each block builds new spies, so the counts start from zero for every case.
    LabelSpies spies(&label);
    SendMouse(&label, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::LeftButton,
              Qt::ShiftModifier);
    EXPECT_EQ(spies.clicked.count(), 1);
    ASSERT_EQ(spies.clickedId.count(), 1);
    EXPECT_EQ(spies.clickedId[0][0].toInt(), 7);
    ASSERT_EQ(spies.clickedState.count(), 1);
    EXPECT_EQ(spies.clickedState[0][1].value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
    ASSERT_EQ(spies.clickedLabel.count(), 1);
    EXPECT_EQ(spies.clickedLabel[0][0].value<PtLabel*>(), &label);
    EXPECT_EQ(spies.release.count(), 1);
    // The four forms of signalClicked plus the release make five.
    EXPECT_EQ(spies.total(), 5);
  }
  {
    LabelSpies spies(&label);
    SendMouse(&label, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::RightButton);
    ASSERT_EQ(spies.right.count(), 1);
    EXPECT_EQ(spies.right[0][0].toInt(), 7);
    ASSERT_EQ(spies.release.count(), 1);
    EXPECT_EQ(spies.release[0][0].toInt(), 7);
    // A right release emits its own signal and the general release, but none of the signalClicked
    // forms.
    EXPECT_EQ(spies.total(), 2);
  }
  {
    LabelSpies spies(&label);
    SendMouse(&label, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::MiddleButton);
    EXPECT_EQ(spies.release.count(), 1);
    EXPECT_EQ(spies.total(), 1);
  }
  {
    LabelSpies spies(&label);
    SendMouse(&label, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    // x = 150 lies beyond the label's width of 100. The three signals counted below are the three
    // forms of the press.
    SendMouse(&label, QEvent::MouseButtonRelease, QPoint(150, 10), Qt::LeftButton);
    EXPECT_EQ(spies.press.count(), 1);
    EXPECT_EQ(spies.pressId.count(), 1);
    EXPECT_EQ(spies.total(), 3) << "the release outside emits nothing";
  }
}

TEST(Label, DoubleClicksMovesEnterAndLeave) {
  TestApp();
  PtLabel label(3, nullptr);
  label.resize(100, 20);
  struct Case {
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    bool asPress;
    int presses;
    int doubleClicks;
  };
  // A plain left double click is reported as such; Control or mDoubleClickAsPress turns it into a
  // press. Shift silences it even with that flag set, and so does the right button.
  const Case cases[] = {
      {Qt::LeftButton, Qt::NoModifier, false, 0, 1},
      {Qt::LeftButton, Qt::ControlModifier, false, 1, 0},
      {Qt::LeftButton, Qt::NoModifier, true, 1, 0},
      {Qt::LeftButton, Qt::ShiftModifier, false, 0, 0},
      {Qt::LeftButton, Qt::ShiftModifier, true, 0, 0},
      {Qt::RightButton, Qt::NoModifier, false, 0, 0},
  };
  for (const Case& c : cases) {
    label.mDoubleClickAsPress = c.asPress;
    LabelSpies spies(&label);
    SendMouse(&label, QEvent::MouseButtonDblClick, QPoint(5, 5), c.button, c.modifiers);
    EXPECT_EQ(spies.pressId.count(), c.presses);
    EXPECT_EQ(spies.dblId.count(), c.doubleClicks);
    // A press and a double click have three signal forms each, so one of either makes 3 and a
    // silent case 0.
    EXPECT_EQ(spies.total(), 3 * (c.presses + c.doubleClicks));
  }
  label.mDoubleClickAsPress = false;
  LabelSpies spies(&label);
  SendMouse(&label, QEvent::MouseMove, QPoint(5, 5), Qt::LeftButton);
  // No button is held here, so of the two moves only the first is counted.
  SendMouse(&label, QEvent::MouseMove, QPoint(6, 5), Qt::NoButton);
  SendEnter(&label, QPoint(1, 1));
  SendLeave(&label);
  EXPECT_EQ(spies.move.count(), 1);
  ASSERT_EQ(spies.enter.count(), 1);
  EXPECT_EQ(spies.enter[0][0].toInt(), 3);
  EXPECT_EQ(spies.leave.count(), 1);
}

TEST(Label, OverlayTextAndDoubleBufferedBackground) {
  TestApp();
  PtLabel label(1, nullptr);
  label.resize(60, 30);
  label.mDoubleBuffered = true;
  label.setPaletteBackgroundColor(QColor(0, 0, 0));
  EXPECT_TRUE(label.testAttribute(Qt::WA_OpaquePaintEvent));
  QImage plain = label.grab().toImage();
  EXPECT_EQ(plain.pixelColor(30, 15), QColor(0, 0, 0));
  EXPECT_EQ(plain.pixelColor(0, 0), QColor(0, 0, 0));

  label.mOverlayText = QStringLiteral("MMM");
  const QImage overlay = label.grab().toImage();
  // The bounds start at opposite extremes, so the first white pixel sets both. Only pure white
  // counts, which leaves out blended glyph edges.
  int white = 0, left = 60, right = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x)
      if (overlay.pixelColor(x, y) == QColor(Qt::white)) {
        ++white;
        left = std::min(left, x);
        right = std::max(right, x);
      }
  EXPECT_GT(white, 10);
  // The left margin is left and the right one is 59 - right; for example 20 and 38 give margins of
  // 20 and 21, a difference of 1.
  EXPECT_LE(std::abs(left - (59 - right)), 2) << "centred";

  // Qt holds back the resize event of a hidden widget. The spy is attached after the show, so it
  // counts only the resize below.
  label.show();
  QSignalSpy resized(&label, &DoubleBufferableLabel::signalResized);
  label.resize(70, 30);
  EXPECT_EQ(resized.count(), 1);
}

TEST(ProgressBar, AnnouncesEveryValue) {
  TestApp();
  PtProgressBar bar(nullptr, "bar");
  QSignalSpy spy(&bar, &PtProgressBar::signalProgressChanged);
  // One call must change the value and emit the signal exactly once with that same value.
  bar.setProgress(42);
  EXPECT_EQ(bar.value(), 42);
  EXPECT_EQ(bar.alignment(), Qt::AlignCenter);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy[0][0].toInt(), 42);
}

//===-- State button, selection frame, indeterminate bar ---------------------------===//

TEST(StateButton, PressDragOutAndBackThenReleaseInsideClicksOnce) {
  TestApp();
  PtStateButton button(nullptr, 487, "video.stop");
  EXPECT_EQ(button.size(), BitmapSize(487));
  LabelSpies spies(&button);
  SendMouse(&button, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
  EXPECT_TRUE(button.showsPressed());
  // x = 40 is outside the bitmap, as when the pointer is dragged off the button with the left
  // button held.
  SendMouse(&button, QEvent::MouseMove, QPoint(40, 5), Qt::LeftButton);
  EXPECT_FALSE(button.showsPressed());
  SendMouse(&button, QEvent::MouseMove, QPoint(6, 5), Qt::LeftButton);
  EXPECT_TRUE(button.showsPressed());
  SendMouse(&button, QEvent::MouseButtonRelease, QPoint(6, 5), Qt::LeftButton);
  EXPECT_FALSE(button.showsPressed());
  EXPECT_EQ(spies.clicked.count(), 1);
  // The button's mouse handlers do not pass events on to PtLabel, so the label's press, move and
  // release signals stay silent.
  EXPECT_EQ(spies.total(), 1) << "only signalClicked()";

  // Released outside, or with the right button: nothing.
  SendMouse(&button, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
  SendMouse(&button, QEvent::MouseButtonRelease, QPoint(40, 5), Qt::LeftButton);
  // A right press shows the pressed look as well, but its release does not click; the total stays
  // at the 1 from the first part.
  SendMouse(&button, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton);
  EXPECT_TRUE(button.showsPressed());
  SendMouse(&button, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::RightButton);
  EXPECT_EQ(spies.total(), 1);
  // Images of different formats do not compare equal, so the table's image is first converted to
  // the format the pixmap uses.
  EXPECT_EQ(button.pixmap().toImage(),
            TestApp().mPixmaps->getImage(487).convertToFormat(button.pixmap().toImage().format()));
}

TEST(SelectionFrame, MaskIsAOnePixelRingAndTheHatchCrawls) {
  TestApp();
  QWidget parent;
  parent.resize(200, 200);
  CSelectionWidget frame(&parent);
  // Shown first because a hidden widget gets no resize event, and the mask is built in
  // resizeEvent.
  parent.show();
  frame.resize(4, 4);
  const QRegion ring = QRegion(0, 0, 4, 4) - QRegion(1, 1, 2, 2);
  EXPECT_EQ(frame.mask(), ring);
  // A width of 3 fails the test for more than 3 pixels, although the height would pass.
  frame.resize(3, 50);
  EXPECT_EQ(frame.mask(), ring) << "too thin: the old mask stays";
  frame.resize(10, 6);
  EXPECT_EQ(frame.mask(), QRegion(0, 0, 10, 6) - QRegion(1, 1, 8, 4));

  // Black hatch on white.
  const QImage drawn = frame.grab().toImage();
  // Row 0 lies wholly inside the ring. Either colour is accepted, because the position of the
  // hatch depends on the clock.
  for (int x = 0; x < 10; ++x) {
    const QColor c = drawn.pixelColor(x, 0);
    EXPECT_TRUE(c == QColor(Qt::black) || c == QColor(Qt::white)) << x;
  }
  // Integer division truncates towards zero: -999 / 7 is -142 and -6 / 7 is 0, so the first shift
  // comes at 7 ms.
  EXPECT_EQ(CSelectionWidget::brushOrigin(999), QPoint(-142, -142));
  EXPECT_EQ(CSelectionWidget::brushOrigin(6), QPoint(0, 0));
  EXPECT_EQ(CSelectionWidget::brushOrigin(7), QPoint(-1, -1));

  frame.setCropRect(QRect(20, 30, 40, 50));
  frame.updateCropRegion();
  EXPECT_EQ(frame.geometry(), QRect(20, 30, 40, 50));
}

TEST(AnimatedProgress, FramesAdvancePerPaintWhileAnimating) {
  TestApp();
  QWidget parent;
  AnimatedProgressWidget bar(&parent, "non-deterministic.progressbar");
  bar.setFixedWidth(100);
  EXPECT_EQ(bar.height(), 14);
  EXPECT_EQ(bar.frameIndex(), 0);
  bar.show();
  EXPECT_TRUE(bar.isAnimating());
  // grab() paints at once, so one call is one frame. The test never enters the event loop, so the
  // 200 ms timer adds no paints.
  const QImage first = bar.grab().toImage();
  EXPECT_EQ(bar.frameIndex(), 1);
  bar.grab();
  bar.grab();
  bar.grab();
  // The first grab left the index at 1; three more take it through 2 and 3 back to 0.
  EXPECT_EQ(bar.frameIndex(), 0) << "four frames, then round again";
  // The end piece at both ends, two pixels down.
  const QColor end = TestApp().mPixmaps->getImage(379).pixelColor(0, 0);
  EXPECT_EQ(first.pixelColor(0, 2), end);
  EXPECT_EQ(first.pixelColor(99, 2), end);

  // Moves the index off 0, so that the reset by stopAnimation() can be seen.
  bar.grab();
  bar.stopAnimation();
  EXPECT_EQ(bar.frameIndex(), 0);
  // These paints draw the first frame again and leave the index alone, because the bar no longer
  // animates.
  bar.grab();
  bar.grab();
  EXPECT_EQ(bar.frameIndex(), 0);
  // The parent is never shown, so isVisible() would be false here; isVisibleTo() asks whether the
  // bar itself is hidden.
  EXPECT_TRUE(bar.isVisibleTo(&parent));

  // The bar is already visible, but show() still goes through setVisible(true), which starts the
  // animation again.
  bar.show();
  bar.grab();
  EXPECT_EQ(bar.frameIndex(), 1);
  bar.hide();
  EXPECT_EQ(bar.frameIndex(), 0);
  EXPECT_FALSE(bar.isVisibleTo(&parent));
}

} // namespace
