// PtMessageBox.cpp - the program's message box, its waiting note and the OK/Cancel button row.
#include "fetchora/tovikqt/widgets/PtMessageBox.h"

#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/shellbase/IPtApplication.h"
#include "fetchora/tovikqt/widgets/PtButtonUtil.h"
#include "fetchora/tovikqt/widgets/PtGlobalPalette.h"
#include "fetchora/tovikqt/widgets/PtOkCancelPair.h"
#include "fetchora/tovikqt/widgets/PtOverrideCursor.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace {

// Builds the program's modal dialogs. The static calls of PtMessageBox all end in run(), which
// shows a box living on the calling function's stack and returns the number that a button slot or
// reject() passed to done(). PtNoteDialog stays with its owner between showings, reports Stop and
// Escape by signal without closing itself, and once hidden gives the activation back to its
// parent's window. PtOkCancelPair only adds two buttons to a layout it is handed and leaves their
// meaning to the caller.
constexpr int kWrapWidth = 340;
// The height a message box takes beside its message: its title bar,
// margins, check box and buttons.
constexpr int kRoomAroundMessage = 200;

// The palette's primary font at normal weight; the process-wide palette
// when no application is set or it has none.
QFont PrimaryFont() {
  PtGlobalPalette* palette = TovikQt::gPtApp ? TovikQt::gPtApp->getGlobalPalette() : nullptr;
  if (!palette)
    palette = PtGlobalPalette::getGlobalPalette();
  return palette->mPrimaryFont;
}

// The style's picture for a message box icon; null for no icon.
QPixmap StandardIcon(QStyle* style, QMessageBox::Icon icon) {
  QStyle::StandardPixmap which;
  switch (icon) {
  case QMessageBox::Information: which = QStyle::SP_MessageBoxInformation; break;
  case QMessageBox::Warning: which = QStyle::SP_MessageBoxWarning; break;
  case QMessageBox::Critical: which = QStyle::SP_MessageBoxCritical; break;
  case QMessageBox::Question: which = QStyle::SP_MessageBoxQuestion; break;
  // NoIcon ends here. The constructor then hides the icon label, so the layout gives it no room.
  default: return QPixmap();
  }
  const int size = style->pixelMetric(QStyle::PM_MessageBoxIconSize);
  return style->standardIcon(which).pixmap(size, size);
}

} // namespace

//===-- PtMessageBox -----------------------------------------------------===//

PtMessageBox::PtMessageBox(const QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                           const QString& text, const QString& button0, const QString& button1,
                           const QString& button2, const QString& button3, const QString& button4,
                           int escapeResult, const QString& checkBoxText, bool checkBoxChecked,
                           int defaultButton)
    : QDialog(const_cast<QWidget*>(parent),
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      mEscapeResult(escapeResult) {
  setModal(true);

  // Caption, shortened when the message wraps.
  QString title = caption.isEmpty() ? AppUtils::getAppName() : caption;
  // This one measurement decides both the caption and the label width. A text 200 pixels wide
  // gives a label of 220; from 340 on the label stays at 360 and the text wraps inside it.
  const int textWidth = fontMetrics().horizontalAdvance(text);
  if (textWidth > kWrapWidth)
    title = AppUtils::ellipsizeString(kWrapWidth, 0, font(), title);
  setWindowTitle(title);

  auto* main = new QVBoxLayout(this);
  main->setSpacing(16);
  main->setContentsMargins(15, 15, 15, 15);

  auto* iconLabel = new QLabel(this);
  iconLabel->setObjectName(QStringLiteral("messageBox.icon"));
  iconLabel->setPixmap(StandardIcon(style(), icon));
  if (icon == QMessageBox::NoIcon)
    iconLabel->hide();
  iconLabel->setFixedWidth(iconLabel->sizeHint().width());

  auto* label = new QLabel(this);
  label->setObjectName(QStringLiteral("messageBox.label"));
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setFont(PrimaryFont());
  label->setAlignment(Qt::AlignVCenter);
  label->setWordWrap(true);
  if (textWidth < kWrapWidth)
    label->setFixedWidth(textWidth + 20);
  else
    label->setFixedWidth(kWrapWidth + 20);
  // Japanese lines break between any two characters through the text
  // layout's own line-breaking rules for ideographs.

  // A message taller than the screen leaves room for the buttons: it
  // scrolls within the room there is (a list of files can be long).
  QWidget* message = label;
  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  // With 1080 pixels of available height the message may take 880. Without a screen the room is 0,
  // which turns scrolling off below.
  const int room = screen ? screen->availableGeometry().height() - kRoomAroundMessage : 0;
  // minimumWidth() is the fixed width set above, so the label must have its text, font and width
  // before its wrapped height is asked for.
  if (room > 0 && label->heightForWidth(label->minimumWidth()) > room) {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("messageBox.scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The scroll area takes the label over as its child, so from here on the layout must receive
    // the scroll area and not the label.
    scroll->setWidget(label);
    scroll->setWidgetResizable(true);
    // The scroll bar's width is added on top, and the bar is always shown, so the text keeps the
    // width its height was computed for.
    scroll->setFixedSize(label->minimumWidth() + scroll->verticalScrollBar()->sizeHint().width(), room);
    message = scroll;
  }

  auto* first = new QHBoxLayout;
  first->setSpacing(16);
  first->setContentsMargins(0, 0, 0, 0);
  first->addWidget(iconLabel);
  first->addWidget(message);
  first->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  main->addLayout(first);

  if (!checkBoxText.isEmpty()) {
    mCheckBox = new PtCheckBox(checkBoxText, this, "messageBox.checkBox");
    mCheckBox->setChecked(checkBoxChecked);
    auto* second = new QHBoxLayout;
    second->addWidget(mCheckBox);
    second->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    main->addLayout(second);
  }

  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  row->setContentsMargins(0, 0, 0, 0);
  row->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
  // Texts, handlers and buttons share one index, which is also the result of the box. An empty
  // text leaves a gap and does not renumber: with only button0 and button2 given, the second
  // button on screen still answers 2. A new button needs an entry in each array, a slot and larger
  // loop bounds.
  const QString* texts[5] = {&button0, &button1, &button2, &button3, &button4};
  void (PtMessageBox::*handlers[5])() = {&PtMessageBox::slotBtn0, &PtMessageBox::slotBtn1,
                                         &PtMessageBox::slotBtn2, &PtMessageBox::slotBtn3,
                                         &PtMessageBox::slotBtn4};
  QPushButton* buttons[5] = {};
  for (int i = 0; i < 5; ++i) {
    if (texts[i]->isEmpty())
      continue;
    buttons[i] = new QPushButton(*texts[i], this);
    buttons[i]->setObjectName(QStringLiteral("messageBox.button%1").arg(i));
    if (i != 2)
      buttons[i]->setFont(PrimaryFont());
    connect(buttons[i], &QPushButton::clicked, this, handlers[i]);
    row->addWidget(buttons[i]);
  }
  main->addLayout(row);
  // The range test comes before the array access because callers pass -1 for no default. An index
  // whose button was not made is passed over too.
  if (defaultButton >= 0 && defaultButton < 5 && buttons[defaultButton]) {
    buttons[defaultButton]->setDefault(true);
    buttons[defaultButton]->setFocus();
  }
  if (buttons[0]) {
    QAbstractButton* rest[4] = {};
    int n = 0;
    // Packs the existing buttons together so that the null entries come last. With buttons 0, 2
    // and 4 present, rest becomes button 2, button 4, null, null.
    for (int i = 1; i < 5; ++i)
      if (buttons[i])
        rest[n++] = buttons[i];
    PtButtonUtil::setMultButtonsMinWidth(buttons[0], rest[0], rest[1], rest[2], rest[3]);
  }

  // Comes last, when every widget is in the layout and the widths are set.
  AppUtils::sizeDialog(this);
}

// QDialog calls reject() for both Escape and a close request. Its own version would answer 0,
// which here means that button0 was pressed.
void PtMessageBox::reject() { done(mEscapeResult); }

int PtMessageBox::run(PtMessageBox& box) {
  // Lies above any override cursor the caller has set, such as a wait cursor, and uncovers it
  // again when run() returns.
  PtOverrideCursor cursor(QCursor(Qt::ArrowCursor), __FILE__, __LINE__);
  const int result = box.exec();
  // Handles what is pending after the box has closed, such as repaints of the windows it covered,
  // before the caller goes on. Other slots can run here, so callers must expect program state to
  // change during the call. The result is already saved, and the box still exists because the
  // caller owns it.
  QApplication::processEvents();
  return result;
}

int PtMessageBox::display(const QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                          const QString& text, const QString& button0, const QString& button1,
                          const QString& button2, const QString& button3, const QString& button4,
                          int escapeResult, int defaultButton) {
  // The empty check box text means that no check box is made, so the false after it has no effect.
  PtMessageBox box(parent, icon, caption, text, button0, button1, button2, button3, button4,
                   escapeResult, QString(), false, defaultButton);
  return run(box);
}

int PtMessageBox::warning(const QWidget* parent, const QString& caption, const QString& text,
                          const QString& button0, const QString& button1, const QString& button2,
                          int escapeResult, int defaultButton) {
  // The two empty texts leave out buttons 3 and 4, so the answer is 0, 1, 2 or escapeResult.
  return display(parent, QMessageBox::Warning, caption, text, button0, button1, button2, QString(),
                 QString(), escapeResult, defaultButton);
}

int PtMessageBox::critical(const QWidget* parent, const QString& caption, const QString& text,
                           const QString& button0, const QString& button1, const QString& button2,
                           int escapeResult, int defaultButton) {
  return display(parent, QMessageBox::Critical, caption, text, button0, button1, button2, QString(),
                 QString(), escapeResult, defaultButton);
}

int PtMessageBox::information(const QWidget* parent, const QString& caption, const QString& text,
                              const QString& button0, const QString& button1,
                              const QString& button2, int escapeResult, int defaultButton) {
  return display(parent, QMessageBox::Information, caption, text, button0, button1, button2,
                 QString(), QString(), escapeResult, defaultButton);
}

int PtMessageBox::dialogWithCB(const QWidget* parent, const QString& caption, const QString& text,
                               const QString& checkBoxText, bool& checked, QMessageBox::Icon icon,
                               const QString& button0, const QString& button1,
                               const QString& button2, const QString& button3,
                               const QString& button4, int escapeResult) {
  PtMessageBox box(parent, icon, caption, text, button0, button1, button2, button3, button4,
                   escapeResult, checkBoxText, checked, -1);
  const int result = run(box);
  // The state is read after the run, however the box ended: a change made before Escape or Cancel
  // is written back as well. Callers that want it only on OK must test the result first.
  if (box.mCheckBox)
    checked = box.mCheckBox->isChecked();
  return result;
}

int PtMessageBox::dialogWithCB(const QWidget* parent, const QString& caption, const QString& text,
                               const QString& checkBoxText, bool& checked, bool withCancel,
                               QMessageBox::Icon icon) {
  // OK answers 0, and Cancel and Escape both answer 1, so a result of 0 means that OK was pressed.
  // Without Cancel its empty text simply makes no button.
  return dialogWithCB(parent, caption, text, checkBoxText, checked, icon, PtZString::getOKString(),
                      withCancel ? PtZString::getCancelString() : QString(), QString(), QString(),
                      QString(), 1);
}

//===-- PtNoteDialog -----------------------------------------------------===//

PtNoteDialog::PtNoteDialog(QWidget* parent, const QString& text)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint) {
  setObjectName(QStringLiteral("note"));
  setModal(true);
  // close() destroys the note, while hide() keeps it for the next showing. An owner that reuses
  // the note has to hide it.
  setAttribute(Qt::WA_DeleteOnClose);

  mTextLabel = new QLabel(text, this);
  mTextLabel->setObjectName(QStringLiteral("note_label"));
  mPictureLabel = new QLabel(this);
  mPictureLabel->hide();

  QFont small = font();
  small.setPixelSize(10);
  mBottomLabel = new QLabel(this);
  mBottomLabel->setObjectName(QStringLiteral("note_label"));
  mBottomLabel->setFont(small);
  mBottomLabel->hide();
  mStopButton = new QPushButton(PtZString::getStopString(), this);
  mStopButton->setFont(small);
  // Measured with the same small font the button uses: a text 30 pixels wide gives a button of 70
  // by 32.
  mStopButton->setFixedSize(QFontMetrics(small).horizontalAdvance(mStopButton->text()) + 40, 32);
  mStopButton->hide();
  connect(mStopButton, &QPushButton::clicked, this, &PtNoteDialog::slotKeyEscape);

  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(10, 10, 10, 10);
  main->setSpacing(10);
  auto* top = new QHBoxLayout;
  top->addWidget(mPictureLabel);
  top->addWidget(mTextLabel);
  main->addLayout(top);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(mBottomLabel);
  bottom->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Fixed));
  bottom->addWidget(mStopButton);
  main->addLayout(bottom);

  // The note's own focus events can be read after it is hidden (shown and
  // hidden at once, before the window manager has taken it in): they leave
  // it the application's focus window, and every key goes to it.
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
    // The null test matters: when the application loses the focus, window is null, and so is
    // windowHandle() until the note has a native window. The two would otherwise compare equal.
    if (window != nullptr && window == windowHandle() && isHidden())
      QTimer::singleShot(0, this, &PtNoteDialog::giveBackActivation);
  });
}

void PtNoteDialog::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  // Put off to the event loop, so that the hiding is finished first. With the note as its context,
  // the timer call is dropped if the note is destroyed before then.
  QTimer::singleShot(0, this, &PtNoteDialog::giveBackActivation);
}

// Hidden, the note gives the activation back to the window it stands over
// when it is still the application's focus window. Asking Qt to activate
// that window is not enough when the X input focus is on it already (no
// focus event would follow): the focus is taken off it first, so that the
// server reports it coming back.
void PtNoteDialog::giveBackActivation() {
  // Both ways in arrive through a timer, so everything is checked afresh: the note may have been
  // shown again, the owner hidden, or the focus moved to another window, which must then keep it.
  // The visibility test also matters to X, where focusing a window that is not viewable is an
  // error.
  QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
  if (!isHidden() || owner == nullptr || !owner->isVisible() || windowHandle() == nullptr ||
      QGuiApplication::focusWindow() != windowHandle())
    return;
#if QT_CONFIG(xcb)
  // Null when Qt runs on another platform, such as Wayland; then only activateWindow() below is
  // used.
  if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
    if (xcb_connection_t* c = x11->connection()) {
      xcb_set_input_focus(c, XCB_INPUT_FOCUS_NONE, XCB_NONE, XCB_CURRENT_TIME);
      xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(owner->winId()), XCB_CURRENT_TIME);
      // xcb only queues requests on the client side. The flush sends both focus changes, in this
      // order, before Qt is asked to activate the window.
      xcb_flush(c);
    }
#endif
  owner->activateWindow();
}

void PtNoteDialog::setText(const QString& text) { mTextLabel->setText(text); }

// An empty text shows the line as well; only reset() hides it again.
void PtNoteDialog::setBottomText(const QString& text) {
  mBottomLabel->setText(text);
  if (mBottomLabel->isHidden())
    mBottomLabel->show();
}

void PtNoteDialog::setPixmap(const QPixmap& pixmap) {
  mPictureLabel->setPixmap(pixmap);
  // The picture label starts hidden and is hidden again by reset(), so setting a picture has to
  // show it.
  mPictureLabel->show();
}

// Does not enable the button. After an earlier Stop or Escape, reset() must come first, or the
// button appears disabled and cannot take the focus.
void PtNoteDialog::showStopButton() {
  mStopButton->show();
  mStopButton->setFocus();
}

// The picture and the bottom text are only hidden, not cleared, until their setters replace them.
// The size is adjusted last, so that the hidden parts no longer count.
void PtNoteDialog::reset() {
  mTextLabel->setText(QString());
  mPictureLabel->hide();
  mStopButton->hide();
  mBottomLabel->hide();
  mStopButton->setEnabled(true);
  adjustSize();
}

// Stop is disabled before the signal goes out, so a directly connected receiver may call reset()
// and find its change kept. Disabling blocks more clicks, but each further Escape emits again, so
// receivers must accept repeats.
void PtNoteDialog::slotKeyEscape() {
  mStopButton->setEnabled(false);
  emit signalKeyEscape();
}

void PtNoteDialog::keyPressEvent(QKeyEvent* event) {
  // Handled here and not passed on, because QDialog would reject the note on Escape. The note thus
  // stays up until its owner hides or closes it. Other keys go to QDialog.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    slotKeyEscape();
    return;
  }
  QDialog::keyPressEvent(event);
}

//===-- PtOkCancelPair ---------------------------------------------------===//

PtOkCancelPair::PtOkCancelPair(QWidget* parent, QVBoxLayout* layout, bool okEnabled,
                               bool cancelEnabled, bool focusCancel, const char* name)
    : QObject(parent) {
  // The name is a prefix: "login" gives "login.ok", "login.cancel" and "login.okCancel.group". A
  // null name leaves just the suffixes.
  const QString base = QString::fromUtf8(name ? name : "");
  setObjectName(base + QStringLiteral(".okCancel.group"));

  mOkButton = new QPushButton(PtZString::getOKString(), parent);
  mOkButton->setObjectName(base + QStringLiteral(".ok"));
  mOkButton->setEnabled(okEnabled);
  mCancelButton = new QPushButton(PtZString::getCancelString(), parent);
  mCancelButton->setObjectName(base + QStringLiteral(".cancel"));
  mCancelButton->setEnabled(cancelEnabled);
  PtButtonUtil::setMultButtonsMinWidth(mOkButton, mCancelButton);

  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  row->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
  row->addWidget(mOkButton);
  row->addWidget(mCancelButton);
  layout->addLayout(row);

  mOkButton->setDefault(true);
  // Focus decides more than the default mark does: in a QDialog, Enter presses the focused push
  // button. With the focus on Cancel, Enter therefore cancels although OK is the default.
  if (okEnabled && !focusCancel)
    mOkButton->setFocus();
  else
    mCancelButton->setFocus();
}
