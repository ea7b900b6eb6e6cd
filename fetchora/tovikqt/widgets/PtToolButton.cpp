// PtToolButton.cpp - bitmap tool buttons with roll-over pictures and menu mode.
#include "fetchora/tovikqt/widgets/PtToolButton.h"

#include "fetchora/ptplatform/gui/PtPixmaps.h"
#include "fetchora/shellbase/IPtApplication.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"

#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

namespace {

// The button takes the background of the widget it sits on.
void TakeParentBackground(QWidget* button, QWidget* parent) {
  if (!parent)
    return;
  QPalette palette = button->palette();
  const QColor background = parent->palette().color(parent->backgroundRole());
  // Both roles are needed: dimmedPixmap() and paintEvent() read Button, while Window is the usual
  // background role of plain widgets.
  palette.setColor(QPalette::Button, background);
  palette.setColor(QPalette::Window, background);
  button->setPalette(palette);
}

QIcon IconSet(const QPixmap& normal, const QPixmap& disabled) {
  QIcon icon;
  icon.addPixmap(normal, QIcon::Normal, QIcon::Off);
  // Without a disabled pixmap, QIcon derives the greyed picture from the normal one.
  if (!disabled.isNull())
    icon.addPixmap(disabled, QIcon::Disabled, QIcon::Off);
  return icon;
}

} // namespace

PtToolButton::PtToolButton(const QString& text, int bitmapId, QWidget* parent, const char* name,
                           int margin, int rollOverBitmapId)
    : QPushButton(parent), mBitmapId(bitmapId), mRollOverBitmapId(rollOverBitmapId),
      mShownBitmapId(bitmapId) {
  setObjectName(QString::fromUtf8(name ? name : ""));
  // This has to precede dimmedPixmap(), which passes the palette's Button colour on to the bitmap
  // table.
  TakeParentBackground(this, parent);
  PtPixmaps* depot = TovikQt::pixDepot();
  const QPixmap bitmap = depot ? depot->getPixmap(bitmapId) : QPixmap();
  setup(text, bitmap, dimmedPixmap(bitmapId), true, bitmap.height() + 8, margin);
  mMenuMode = false;
}

PtToolButton::PtToolButton(const QPixmap& pixmap, QWidget* parent, const char* name)
    : QPushButton(parent) {
  setObjectName(QString::fromUtf8(name ? name : ""));
  mMenuMode = true;
  setAttribute(Qt::WA_OpaquePaintEvent);
  TakeParentBackground(this, parent);
  setup(QString(), pixmap, QPixmap(), false, pixmap.height() + 8, 0);
}

QPixmap PtToolButton::dimmedPixmap(int bitmapId) const {
  PtPixmaps* depot = TovikQt::pixDepot();
  if (!depot)
    return QPixmap();
  return depot->createAlphaPixmap(bitmapId, palette().color(QPalette::Button), -1,
                                  QColor(Qt::white), true);
}

void PtToolButton::setup(const QString& text, const QPixmap& pixmap, const QPixmap& disabledPixmap,
                         bool useIconSet, int height, int margin) {
  if (TovikQt::gPtApp && TovikQt::gPtApp->isXPStyle())
    if (QStyle* custom = TovikQt::gPtApp->getCustomWindowsStyle())
      setStyle(custom);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  mText = text;
  setText(text);
  mNormalImage = pixmap.toImage();
  mDisabledImage = disabledPixmap.toImage();
  mIsIconSet = false;
  if (!pixmap.isNull()) {
    mIsIconSet = useIconSet;
    setIcon(useIconSet ? IconSet(pixmap, disabledPixmap) : QIcon(pixmap));
    setIconSize(pixmap.size());
  }
  setDefault(false);
  setAutoDefault(false);
  mMenuOn = false;

  // A 24 pixel bitmap in an icon set with margin 0 gives 2 * 2 + 4 + 24 = 32, and with margin 3
  // gives 38. A plain 16 pixel pixmap gives 4 + 16 = 20.
  mFullWidth = mIsIconSet ? 2 * (margin + 2) + 4 : 2 * margin + 4;
  if (!pixmap.isNull())
    mFullWidth += pixmap.width();
  // The 6 extra pixels belong to the text, so collapsedWidth() drops them too: a 40 pixel text
  // adds 46.
  mTextWidth = text.isEmpty() ? 0 : fontMetrics().horizontalAdvance(text) + 6;
  mFullWidth += mTextWidth;
  setFixedSize(mFullWidth, height);
  // Started here so that the first restart() in mousePressEvent has a valid time to measure from.
  mPressTimer.start();
}

void PtToolButton::MouseOverIcon(int bitmapId) {
  if (bitmapId != mShownBitmapId) {
    PtPixmaps* depot = TovikQt::pixDepot();
    const QPixmap normal = depot ? depot->getPixmap(bitmapId) : QPixmap();
    setIcon(IconSet(normal, dimmedPixmap(bitmapId)));
    mShownBitmapId = bitmapId;
  }
  update();
}

void PtToolButton::enterEvent(QEnterEvent* event) {
  QPushButton::enterEvent(event);
  if (isEnabled() && mRollOverBitmapId != -1)
    MouseOverIcon(mRollOverBitmapId);
}

void PtToolButton::leaveEvent(QEvent* event) {
  QPushButton::leaveEvent(event);
  // While the menu is open the pointer may leave for it; the button then stays down until
  // setMenuOn(false).
  if (!mMenuOn && isEnabled())
    setDown(false);
  if (mRollOverBitmapId != -1)
    MouseOverIcon(mBitmapId);
}

void PtToolButton::mousePressEvent(QMouseEvent* event) {
  // The time runs from setup, the last press or the closing of the menu, whichever came last. A
  // press within 20 ms, such as the click that closed the menu, does not open it again.
  const qint64 since = mPressTimer.restart();
  QPushButton::mousePressEvent(event);
  if (mMenuMode && since > 20)
    slotMenuIfApplicable();
}

void PtToolButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space)
    slotMenuIfApplicable();
  QPushButton::keyPressEvent(event);
}

void PtToolButton::setEnabled(bool on) {
  // QWidget::setEnabled() is not virtual, so a call through a QWidget pointer bypasses this
  // method; changeEvent() releases the button on that path.
  if (!on)
    setDown(false);
  QPushButton::setEnabled(on);
  update();
}

void PtToolButton::paintEvent(QPaintEvent* event) {
  if (testAttribute(Qt::WA_OpaquePaintEvent)) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
  }
  QPushButton::paintEvent(event);
}

void PtToolButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange && !isEnabled())
    setDown(false);
  QPushButton::changeEvent(event);
}

void PtToolButton::slotMenuIfApplicable() {
  if (!mMenuMode)
    return;
  setMenuOn(true);
  // A directly connected receiver runs inside this emit, so a menu it executes there is closed by
  // the next line, and isMenuOn() is true meanwhile.
  emit signalInvokeMenu();
  setMenuOn(false);
}

void PtToolButton::setMenuOn(bool on) {
  mMenuOn = on;
  if (!on) {
    // With the pointer still over the button, the down state is left for the mouse release to
    // clear.
    if (!underMouse())
      setDown(false);
    mPressTimer.restart();
  }
}
