// DialogTests.cpp - the message box, the waiting note, the OK/Cancel row, the copy progress window
// and the multi-step progress dialog.
#include "WidgetTestSupport.h"

#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/tovikqt/widgets/PictureProgressDialog.h"
#include "fetchora/tovikqt/widgets/PtButtonUtil.h"
#include "fetchora/tovikqt/widgets/PtMessageBox.h"
#include "fetchora/tovikqt/widgets/PtOkCancelPair.h"
#include "fetchora/tovikqt/widgets/PtProgressDialog.h"
#include "fetchora/tovikqt/widgets/PtStateButton.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// A font in which every character advances exactly 5 pixels.
QFont DialogFivePixelFont() {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPixelSize(10);
  // The negative absolute spacing takes one pixel off each character's advance, so the 5 pixels
  // rest on a 6-pixel advance at pixel size 10. Changing the family or the size breaks the pixel
  // counts in the width tests.
  font.setLetterSpacing(QFont::AbsoluteSpacing, -1);
  return font;
}

// Sets the application font for one test.
class AppFont {
public:
  // The initializer saves the current font before the body replaces it. The destructor puts it
  // back even when a failed ASSERT returns early, so the font does not leak into later tests.
  explicit AppFont(const QFont& font) : mOld(QApplication::font()) { QApplication::setFont(font); }
  ~AppFont() { QApplication::setFont(mOld); }

private:
  QFont mOld;
};

// Runs action on the modal widget once a nested loop shows one.
void OnModal(std::function<void(QWidget*)> action) {
  // Arm this before the call that opens the box: that call blocks in its own event loop, and the
  // timer polls from inside it every 5 milliseconds. It stays armed until a modal widget turns up.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // Stopped before action runs, so a loop started by action cannot enter this lambda again.
      // deleteLater() puts off the deletion, which keeps the timer and the captured action alive
      // during the call.
      timer->stop();
      timer->deleteLater();
      action(modal);
    }
  });
  timer->start(5);
}

// Looks the buttons up by name, messageBox.button0 to messageBox.button4, and skips missing ones.
// The list is therefore in button order and its size is the number of buttons found.
QList<QPushButton*> BoxButtons(QWidget* box) {
  QList<QPushButton*> found;
  for (int i = 0; i < 5; ++i)
    if (auto* b = box->findChild<QPushButton*>(QStringLiteral("messageBox.button%1").arg(i)))
      found << b;
  return found;
}

} // namespace

TEST(PtMessageBox, ReturnAnswersTheDefaultAndEscapeTheEscapeResult) {
  TestApp();
  struct Case {
    Qt::Key key;
    int answer;
  } cases[] = {{Qt::Key_Return, 0}, {Qt::Key_Escape, 1}};
  for (const Case& c : cases) {
    // Filled in by the lambda while the box is still up and read after warning() has returned. If
    // no box appeared it would stay 0 and fail the count below.
    int buttons = 0;
    OnModal([&](QWidget* box) {
      buttons = static_cast<int>(BoxButtons(box).size());
      QTest::keyClick(box, c.key);
    });
    // Return answers 0, the number of "Yes", and Escape answers 1, the number of "No". The null
    // third label makes no button, so two are counted.
    EXPECT_EQ(PtMessageBox::warning(nullptr, "Caption", "Text", "Yes", "No", QString(), 1, 0),
              c.answer);
    EXPECT_EQ(buttons, 2);
  }
}

TEST(PtMessageBox, TheCheckBoxFormHasOneOkButtonAndWritesTheBoxBack) {
  TestApp();
  bool checked = false;
  QStringList texts;
  // Capturing locals by reference works because dialogWithCB() blocks until the box is answered,
  // so they outlive the lambda.
  OnModal([&](QWidget* box) {
    for (QPushButton* b : BoxButtons(box))
      texts << b->text();
    auto* check = box->findChild<QCheckBox*>(QStringLiteral("messageBox.checkBox"));
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->isChecked());
    check->setChecked(true);
    // Escape answers 1 although the box has a single button, and the tick set just before is still
    // written back to checked.
    QTest::keyClick(box, Qt::Key_Escape);
  });
  EXPECT_EQ(PtMessageBox::dialogWithCB(nullptr, "Caption", "Text", "Don't Show Again", checked,
                                       false, QMessageBox::Information),
            1);
  EXPECT_TRUE(checked);
  EXPECT_EQ(texts, QStringList{"OK"});

  // With Cancel, a click on OK answers 0 and an unchecked box comes back.
  OnModal([&](QWidget* box) {
    // checked is true from the first half, so clearing the box here shows that the result is
    // written in both directions, not just when it is ticked.
    box->findChild<QCheckBox*>(QStringLiteral("messageBox.checkBox"))->setChecked(false);
    ASSERT_EQ(BoxButtons(box).size(), 2);
    BoxButtons(box)[0]->click();
  });
  EXPECT_EQ(PtMessageBox::dialogWithCB(nullptr, "Caption", "Text", "Don't Show Again", checked,
                                       true, QMessageBox::Warning),
            0);
  EXPECT_FALSE(checked);
}

TEST(PtMessageBox, CaptionAndMessageWidths) {
  TestApp();
  // Must stand before the boxes are built, since they take the application font and the expected
  // widths below are worked out from it.
  AppFont font(DialogFivePixelFont());
  // 80 characters make 400 pixels: more than the 340 allowed beside a wrapping message, yet left
  // whole beside a short one.
  const QString longCaption(80, QLatin1Char('c'));

  // A box without a caption falls back to the application name.
  PtMessageBox empty(nullptr, QMessageBox::Warning, QString(), "x", "OK", {}, {}, {}, {}, 0, {},
                     false, 0);
  EXPECT_EQ(empty.windowTitle(), AppUtils::getAppName());

  // 20 characters: 100 pixels, a 120-pixel label and the caption whole.
  PtMessageBox narrow(nullptr, QMessageBox::Warning, longCaption, QString(20, QLatin1Char('m')),
                      "OK", {}, {}, {}, {}, 0, {}, false, 0);
  auto* label = narrow.findChild<QLabel*>(QStringLiteral("messageBox.label"));
  EXPECT_EQ(label->width(), 120);
  EXPECT_EQ(label->minimumWidth(), 120);
  EXPECT_EQ(narrow.windowTitle(), longCaption);

  // 100 characters: 500 pixels, a 360-pixel wrapping label, the caption
  // shortened to 340 pixels.
  PtMessageBox wide(nullptr, QMessageBox::Warning, longCaption, QString(100, QLatin1Char('m')),
                    "OK", {}, {}, {}, {}, 0, {}, false, 0);
  label = wide.findChild<QLabel*>(QStringLiteral("messageBox.label"));
  // Equal minimum and maximum pin the width, so a long message can grow only in height.
  EXPECT_EQ(label->minimumWidth(), 360);
  EXPECT_EQ(label->maximumWidth(), 360);
  EXPECT_TRUE(label->wordWrap());
  EXPECT_TRUE(wide.windowTitle().endsWith(QStringLiteral("...")));
  // The cut falls between characters, hence at most and not exactly 340. At 5 pixels each, 68
  // characters fit, which leaves 65 for the caption before its three dots.
  EXPECT_LE(QFontMetrics(wide.font()).horizontalAdvance(wide.windowTitle()), 340);
}

TEST(PtMessageBox, AMessageTallerThanTheScreenScrollsAndLeavesTheButtonsOnIt) {
  TestApp();
  // One heading and 300 numbered lines: even at 10 pixels a line that is 3010 pixels, more than an
  // ordinary screen is high.
  QString text = QStringLiteral("300 original files were copied but not deleted from the device:");
  for (int i = 0; i < 300; ++i)
    text += QStringLiteral("\n\"IMG_%1.JPG\": the device refused.").arg(i, 4, 10, QLatin1Char('0'));
  PtMessageBox box(nullptr, QMessageBox::Warning, "Files were Not Deleted from Device", text, "OK", {}, {},
                   {}, {}, 0, {}, false, 0);
  // The box is never shown, so the layout has to be run by hand before the positions of its
  // children mean anything.
  box.layout()->activate();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE(box.height(), screen.height());
  auto* ok = box.findChild<QPushButton*>(QStringLiteral("messageBox.button0"));
  ASSERT_TRUE(ok);
  // Taken together with the height check above, this puts the button on the screen: it lies within
  // the box, and the box is no higher than the available area.
  EXPECT_LE(ok->geometry().bottom(), box.height());
  auto* scroll = box.findChild<QScrollArea*>(QStringLiteral("messageBox.scroll"));
  ASSERT_TRUE(scroll) << "the long message does not scroll";
  auto* label = box.findChild<QLabel*>(QStringLiteral("messageBox.label"));
  EXPECT_EQ(label->text(), text) << "the whole list is there to scroll through";

  PtMessageBox shortOne(nullptr, QMessageBox::Warning, "C", "One line.", "OK", {}, {}, {}, {}, 0, {}, false, 0);
  EXPECT_FALSE(shortOne.findChild<QScrollArea*>()) << "a message that fits does not scroll";
}

TEST(PtMessageBox, NoIconTakesNoRoomAndButtonsShareOneSize) {
  TestApp();
  // With -1 as the last argument none of the three buttons becomes the default, which the loop at
  // the end checks.
  PtMessageBox plain(nullptr, QMessageBox::NoIcon, "C", "Text", "OK", "A much longer button",
                     "Third", {}, {}, 0, {}, false, -1);
  PtMessageBox warned(nullptr, QMessageBox::Warning, "C", "Text", "OK", {}, {}, {}, {}, 0, {},
                      false, -1);
  plain.layout()->activate();
  warned.layout()->activate();
  EXPECT_TRUE(plain.findChild<QLabel*>(QStringLiteral("messageBox.icon"))->isHidden());
  // A hidden icon gives up its place in the layout, so the text starts 15 pixels in. With an icon
  // it has to start further right.
  EXPECT_EQ(plain.findChild<QLabel*>(QStringLiteral("messageBox.label"))->x(), 15);
  EXPECT_GT(warned.findChild<QLabel*>(QStringLiteral("messageBox.label"))->x(), 15);

  const QList<QPushButton*> buttons = BoxButtons(&plain);
  ASSERT_EQ(buttons.size(), 3);
  // The longest label sets the width for the whole row: its advance plus 40 pixels, but not less
  // than 80. "OK" is thus as wide as its long neighbour, and the height is fixed at 32.
  const int widest = buttons[0]->fontMetrics().horizontalAdvance("A much longer button") + 40;
  for (QPushButton* b : buttons) {
    EXPECT_EQ(b->size(), QSize(std::max(widest, 80), 32)) << b->text().toStdString();
    EXPECT_FALSE(b->isDefault());
  }
}

TEST(PtNoteDialog, BottomTextResetAndEscape) {
  TestApp();
  auto* note = new PtNoteDialog(nullptr, "Loading thumbnails");
  EXPECT_EQ(note->objectName(), "note");
  // isHidden() is used because the dialog is not on the screen yet: isVisible() would be false for
  // its children whatever their own state.
  EXPECT_TRUE(note->bottomLabel()->isHidden());
  note->setBottomText("3 of 9");
  EXPECT_FALSE(note->bottomLabel()->isHidden());
  EXPECT_EQ(note->bottomLabel()->text(), "3 of 9");
  note->showStopButton();
  EXPECT_FALSE(note->stopButton()->isHidden());
  EXPECT_EQ(note->stopButton()->height(), 32);

  // Shown first, so that the visibility check after Escape can tell a dialog that stayed open from
  // one that was never opened.
  note->show();
  QSignalSpy escaped(note, &PtNoteDialog::signalKeyEscape);
  // Escape is a request to stop and not a way to close: it sends one signal and greys the stop
  // button, while the dialog stays up.
  QTest::keyClick(note, Qt::Key_Escape);
  EXPECT_EQ(escaped.count(), 1);
  EXPECT_FALSE(note->stopButton()->isEnabled());
  EXPECT_TRUE(note->isVisible());

  // Undoes what was set above, including the disabled stop button, so the same dialog can serve
  // another wait.
  note->reset();
  EXPECT_TRUE(note->bottomLabel()->isHidden());
  EXPECT_TRUE(note->stopButton()->isHidden());
  EXPECT_TRUE(note->pictureLabel()->isHidden());
  EXPECT_TRUE(note->stopButton()->isEnabled());
  // Stricter than isEmpty(): the text must be a null string, not merely one without characters.
  EXPECT_TRUE(note->textLabel()->text().isNull());
  // It was created without a parent, so no other object would free it.
  delete note;
}

TEST(PtOkCancelPair, FocusFollowsOkUnlessItIsDisabledOrCancelIsAsked) {
  TestApp();
  // OK gets the focus when it is enabled and Cancel was not asked for. In the other two cases
  // Cancel has it.
  struct Case {
    bool okEnabled, focusCancel, focusOnOk;
  } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
  for (const Case& c : cases) {
    // A new dialog for each case. It owns the layout, the pair and both buttons, so they go when
    // it leaves the scope.
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* pair = new PtOkCancelPair(&dialog, layout, c.okEnabled, true, c.focusCancel, "prefs");
    EXPECT_EQ(pair->objectName(), "prefs.okCancel.group");
    EXPECT_EQ(pair->parent(), &dialog);
    EXPECT_EQ(pair->mOkButton->objectName(), "prefs.ok");
    EXPECT_EQ(pair->mCancelButton->objectName(), "prefs.cancel");
    // The buttons are children of the dialog and so siblings of the pair, not its children.
    EXPECT_EQ(pair->mOkButton->parent(), &dialog);
    EXPECT_EQ(pair->mOkButton->isEnabled(), c.okEnabled);
    // Being the default is separate from having the focus: OK remains the default even when it is
    // disabled or Cancel is focused.
    EXPECT_TRUE(pair->mOkButton->isDefault());
    EXPECT_EQ(pair->mOkButton->size(), pair->mCancelButton->size());
    // QWidget::focusWidget() remembers which child was last given the focus, so this works on a
    // dialog that was never shown or activated.
    EXPECT_EQ(dialog.focusWidget(), c.focusOnOk ? pair->mOkButton : pair->mCancelButton);
  }
  QDialog dialog;
  // A null prefix is taken as empty, which leaves the name starting with the dot.
  auto* pair = new PtOkCancelPair(&dialog, new QVBoxLayout(&dialog), true, true, false, nullptr);
  EXPECT_EQ(pair->objectName(), ".okCancel.group");
}

//===-- Copy progress -------------------------------------------------------===//

namespace {

// The null first string still yields a window title beginning with "Copying", and a dialog built
// this way has no minimize button.
struct CopyDialog {
  CopyDialog()
      : dialog(nullptr, QString(), "Copying Files To:", "Copying File", QString(), false, false) {}
  PictureProgressDialog dialog;
};

// grab() paints the widget even when it is not shown. One common format lets single pixels be
// compared with those of the stored pictures.
QImage Grab(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

} // namespace

TEST(PictureProgressDialog, FirstFileOfTwenty) {
  TestApp();
  CopyDialog c;
  c.dialog.setTotalSteps(20);
  // Progress counts finished files while the status line names the one being worked on, so 0 of 20
  // reads "File 1 of 20" at 0%.
  c.dialog.setProgress(0);
  EXPECT_EQ(c.dialog.windowTitle(), "Copying - 0% Completed");
  EXPECT_EQ(c.dialog.statusLabel()->text(), "File 1 of 20: Copying File...");
  EXPECT_EQ(c.dialog.percentLabel()->text(), "0%");

  // Only the track and its two end pieces.
  CProgressWidget* bar = c.dialog.overallBar();
  // The pixel checks depend on this size: end pieces at x 0 and 259, a 258-pixel track between
  // them, and the pictures drawn from y 2 downward.
  ASSERT_EQ(bar->size(), QSize(260, 14));
  const QImage image = Grab(bar);
  const QImage empty = TestApp().mPixmaps->getImage(378).convertToFormat(QImage::Format_RGB32);
  const QImage end = TestApp().mPixmaps->getImage(379).convertToFormat(QImage::Format_RGB32);
  const QColor ground = c.dialog.overallBar()->parentWidget()->palette().color(QPalette::Window);
  EXPECT_EQ(image.pixelColor(0, 0), ground);
  EXPECT_EQ(image.pixelColor(0, 2), end.pixelColor(0, 0));
  EXPECT_EQ(image.pixelColor(259, 2), end.pixelColor(0, 0));
  // The track picture is tiled from x 1, so column x shows picture column (x - 1) modulo its
  // width. The samples lie near both ends and in between.
  for (int x : {2, 9, 130, 257})
    for (int y = 0; y < empty.height(); ++y)
      ASSERT_EQ(image.pixelColor(x, y + 2), empty.pixelColor((x - 1) % empty.width(), y))
          << x << "," << y;

  // Half done: the fill covers the left half of the track.
  c.dialog.setProgress(10);
  // 10 of 20 fills half of the 258-pixel track, to about x 129. So x 100 must show the fill and x
  // 200 still the empty track, and y 6 is row 4 of either picture.
  const QImage half = Grab(bar);
  const QImage full = TestApp().mPixmaps->getImage(380).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(half.pixelColor(100, 6), full.pixelColor(99 % full.width(), 4));
  EXPECT_EQ(half.pixelColor(200, 6), empty.pixelColor(199 % empty.width(), 4));
  EXPECT_EQ(c.dialog.windowTitle(), "Copying - 50% Completed");
}

TEST(PictureProgressDialog, TheLastStepShowsAHundredAndKeepsTheStatusLine) {
  TestApp();
  CopyDialog c;
  c.dialog.setTotalSteps(20);
  c.dialog.setProgress(19);
  // At 19 the line already reads "File 20 of 20". Reaching 20 moves the percentage to 100 but must
  // not count on to "File 21 of 20".
  c.dialog.slotProgressChanged(20);
  EXPECT_EQ(c.dialog.percentLabel()->text(), "100%");
  EXPECT_EQ(c.dialog.statusLabel()->text(), "File 20 of 20: Copying File...");
  // Above the total: nothing changes.
  c.dialog.slotProgressChanged(21);
  EXPECT_EQ(c.dialog.percentLabel()->text(), "100%");
  // The current operation line keeps the last file's counter.
  c.dialog.setCurrentOpText("Verifying", true);
  EXPECT_EQ(c.dialog.statusLabel()->text(), "File 20 of 20: Verifying");
}

TEST(PictureProgressDialog, ATotalOfZeroShowsZeroPercent) {
  TestApp();
  CopyDialog c;
  // No percentage can be divided out of a total of 0, so it has to read as 0%. Grabbing the bar at
  // the end takes its painting through the same case.
  c.dialog.setTotalSteps(0);
  c.dialog.setProgress(0);
  EXPECT_EQ(c.dialog.windowTitle(), "Copying - 0% Completed");
  EXPECT_EQ(c.dialog.percentLabel()->text(), "0%");
  EXPECT_FALSE(Grab(c.dialog.overallBar()).isNull());
}

TEST(PictureProgressDialog, PreviewPlacesScalesAndReplacesPictures) {
  TestApp();
  CopyDialog c;
  CImageDownloadPreview* preview = c.dialog.preview();
  ASSERT_EQ(preview->size(), QSize(96, 75));
  // A small picture is centred and not enlarged: (96 - 40) / 2 = 28 and (75 - 30) / 2 = 22 after
  // rounding down. One of 192 by 150 is halved and fills the preview from its corner.
  struct Case {
    QSize in, shown;
    QPoint at;
  } cases[] = {{{40, 30}, {40, 30}, {28, 22}}, {{192, 150}, {96, 75}, {0, 0}}};
  for (const Case& k : cases) {
    QPixmap picture(k.in);
    picture.fill(Qt::red);
    c.dialog.setMedia("IMG_0001.JPG", "/photos/2026", picture);
    EXPECT_EQ(preview->image().size(), k.shown);
    EXPECT_EQ(preview->imageRect(), QRect(k.at, k.shown));
    EXPECT_EQ(preview->downloadProgress(), 0);
  }
  EXPECT_EQ(c.dialog.fileNameLabel()->text(), "IMG_0001.JPG");
  EXPECT_EQ(c.dialog.pathLabel()->toolTip(), "/photos/2026");
  // After setMedia() the animation stands in for the file's own bar, which stays hidden.
  EXPECT_TRUE(c.dialog.fileBar()->isHidden());
  EXPECT_FALSE(c.dialog.fileAnimation()->isHidden());

  // No thumbnail: the loading picture. A long name is shortened and shown
  // whole in the tool tip.
  const QString name = QStringLiteral("a_very_long_file_name_from_the_camera_card.MOV");
  c.dialog.setMedia(name, "/photos", QPixmap());
  EXPECT_TRUE(c.dialog.fileNameLabel()->text().endsWith(QStringLiteral("...")));
  EXPECT_EQ(c.dialog.fileNameLabel()->toolTip(), name);
  // Both pictures are brought to one format first, because QImage's comparison also fails on
  // differing formats.
  const QImage loading = TestApp().mPixmaps->getImage(260);
  EXPECT_EQ(preview->image().convertToFormat(QImage::Format_ARGB32),
            loading.convertToFormat(QImage::Format_ARGB32));

  // A framed preview is 10 pixels larger and frames its picture.
  CImageDownloadPreview framed(nullptr, 96, 75, true);
  EXPECT_EQ(framed.size(), QSize(106, 85));
  QImage small(40, 30, QImage::Format_RGB32);
  small.fill(Qt::blue);
  framed.setPreviewImage(small);
  // The rectangle includes the 5-pixel frame on each side, so 40 by 30 becomes 50 by 40, centred
  // at (106 - 50) / 2 = 28 and (85 - 40) / 2 = 22.
  EXPECT_EQ(framed.imageRect(), QRect(28, 22, 50, 40));
}

TEST(PictureProgressDialog, AFallingFilePercentageIsStoredWithoutRepaint) {
  TestApp();
  CopyDialog c;
  c.dialog.setTotalSteps(3);
  c.dialog.setProgress(0);
  c.dialog.setCurrentOpText("Copying", true);
  c.dialog.show();
  // Hidden or unexposed widgets get no paint events, so the bar must really be on the screen or
  // the count would prove nothing.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&c.dialog));
  CProgressWidget* bar = c.dialog.fileBar();
  ASSERT_TRUE(bar->isVisible());

  struct Painted : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint)
        ++count;
      // Returning false passes the event on, so the bar still paints itself while being counted.
      return false;
    }
  } painted;
  bar->installEventFilter(&painted);
  c.dialog.setFileProgress(80);
  EXPECT_TRUE(QTest::qWaitFor([&] { return painted.count > 0; }));
  // Lets repaints left over from 80 arrive before the count is taken. The second wait gives one
  // caused by 50 time to show up.
  QTest::qWait(50);
  const int before = painted.count;
  c.dialog.setFileProgress(50);
  QTest::qWait(50);
  EXPECT_EQ(bar->mProgress, 50);
  EXPECT_EQ(painted.count, before);
  c.dialog.hide();
}

TEST(PictureProgressDialog, EscapeAndCloseKeepItOpenAndCancel) {
  TestApp();
  CopyDialog c;
  QSignalSpy canceled(&c.dialog, &PictureProgressDialog::canceled);
  c.dialog.show();
  QTest::keyClick(&c.dialog, Qt::Key_Escape);
  EXPECT_TRUE(c.dialog.isVisible());
  EXPECT_FALSE(c.dialog.stopButton()->isEnabled());
  EXPECT_EQ(canceled.count(), 1);
  // close() is refused and reported like Escape, and it signals again even though the stop button
  // is already disabled.
  c.dialog.close();
  EXPECT_TRUE(c.dialog.isVisible());
  EXPECT_EQ(canceled.count(), 2);
  EXPECT_EQ(c.dialog.minimizeButton(), nullptr);

  c.dialog.reset();
  EXPECT_TRUE(c.dialog.stopButton()->isEnabled());
  EXPECT_TRUE(c.dialog.preview()->image().isNull());
  c.dialog.hide();
}

TEST(PictureProgressDialog, MessageTextSizesThePathLabelAndAnimationStops) {
  TestApp();
  PictureProgressDialog dialog(nullptr, QString(), "Copying Files To:", "Copying File", "Verifying",
                               true, false);
  ASSERT_NE(dialog.minimizeButton(), nullptr);
  EXPECT_EQ(dialog.stopButton()->objectName(), "stop acquire");
  // The font must be set before the text, because setMessageText() measures the text to divide the
  // row.
  dialog.messageLabel()->setFont(DialogFivePixelFont());
  dialog.setMessageText(QString(12, QLatin1Char('t'))); // 60 pixels
  EXPECT_EQ(dialog.messageLabel()->width(), 60);
  // The path label gets what the message leaves over: 60 and 200 make 260, the width of the
  // overall bar.
  EXPECT_EQ(dialog.pathLabel()->width(), 200);
  EXPECT_EQ(dialog.messageLabel()->toolTip(), QString(12, QLatin1Char('t')));

  dialog.show();
  dialog.setMedia("a.jpg", "/p", QPixmap(10, 10));
  EXPECT_TRUE(dialog.fileAnimation()->isAnimating());
  dialog.stopFileProgressAnimation();
  EXPECT_FALSE(dialog.fileAnimation()->isAnimating());
  // Stopping freezes the animation but does not hide it.
  EXPECT_TRUE(dialog.fileAnimation()->isVisible());
  dialog.hide();
}

//===-- Multi-step progress -------------------------------------------------===//

TEST(PtProgressDialog, UnitsMapOntoFiveHundred) {
  TestApp();
  // The value is progress * 500 / units, rounded down: 1 of 3 gives 166. Progress past the last
  // unit counts as the last, so 7 of 4 is 500.
  struct Case {
    int units, progress;
    QString title;
    int value;
  } cases[] = {
      {4, 1, "Deleting - 25% Completed", 125},
      {4, 4, "Deleting - 100% Completed", 500},
      {4, 7, "Deleting - 100% Completed", 500},
      {3, 1, "Deleting - 33% Completed", 166},
      // Below one unit counts as one.
      {0, 0, "Deleting - 0% Completed", 0},
      {0, 1, "Deleting - 100% Completed", 500},
      {-2, 1, "Deleting - 100% Completed", 500},
  };
  for (const Case& c : cases) {
    PtProgressDialog dialog(nullptr, "Deleting files", "Cancel", c.units);
    QSignalSpy changed(&dialog, &PtProgressDialog::signalProgressChanged);
    dialog.setProgress(c.progress);
    EXPECT_EQ(dialog.windowTitle(), c.title) << c.units << " " << c.progress;
    // One setProgress() sends one signal, also for progress 0, where the value does not move from
    // its start.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toInt(), c.value) << c.units << " " << c.progress;
    EXPECT_EQ(dialog.calculateMasterProgress(), c.value);
    EXPECT_EQ(dialog.maximum(), 500);
  }
}

TEST(PtProgressDialog, TotalStepsChangeNothingAndOneClickCancels) {
  TestApp();
  PtProgressDialog dialog(nullptr, "Deleting files", "Stop", 4);
  EXPECT_EQ(dialog.objectName(), "pt progress dialog");
  // The title is written by setProgress(), so it is empty until the first call.
  EXPECT_TRUE(dialog.windowTitle().isEmpty());
  dialog.setProgress(2);
  dialog.setTotalSteps(10);
  dialog.setProgress(3, 10);
  // 2 of the 4 units given to the constructor make 250. Had the later calls counted, this would be
  // 375 for 3 of 4 or 150 for 3 of 10.
  EXPECT_EQ(dialog.calculateMasterProgress(), 250);
  EXPECT_EQ(dialog.value(), 250);

  auto* cancel = dialog.findChild<PtSelfDisablingCancelButton*>();
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->objectName(), "cancel button");
  EXPECT_EQ(cancel->text(), "Stop");
  EXPECT_FALSE(dialog.wasCancelled());
  cancel->click();
  // The button disables itself when clicked, and a disabled button ignores clicks, so one dialog
  // is cancelled at most once through it.
  EXPECT_FALSE(cancel->isEnabled());
  EXPECT_TRUE(dialog.wasCancelled());
}
