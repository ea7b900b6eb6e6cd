// PtPopupTip.cpp - the pale-yellow pop-up tip that explains a control, and its rows.
#include "fetchora/tovikqt/widgets/PtPopupTip.h"

#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/PtPixmaps.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/shellbase/IPtApplication.h"
#include "fetchora/tovikqt/widgets/PtGlobalPalette.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSpacerItem>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

// Shows a pop-up tip made of rows and puts it beside an anchor widget. showPopup() throws away the
// old panel, builds a new one with its rows, shows the window and may start a timer. Showing it
// lays it out, and the resize that follows places the window, since its size is known only then. A
// click inside and the timer both end in close(), whose handler deletes the panel, so the panel
// exists only between a showPopup() and the next close. The panel paints its frame and title strip
// itself; the labels for icons and texts lie on top of it.
enum { kTipIcon = 92, kTitleHeight = 20 };

// A label does not fill its own background by default, so the colour alone would have no effect:
// the palette entry and the auto-fill flag are needed together.
void SetBackground(QWidget* widget, const QColor& colour) {
  QPalette pal = widget->palette();
  pal.setColor(widget->backgroundRole(), colour);
  widget->setPalette(pal);
  widget->setAutoFillBackground(true);
}

} // namespace

// Fills the panel and also the labels on it, so that the labels leave no visible boxes.
const QColor PtPopupTipBody::kLightColor(255, 255, 180);
const QColor PtPopupTipBody::kDarkColor(255, 204, 0);

//===-- PtPopupTipBody ---------------------------------------------------===//

PtPopupTipBody::PtPopupTipBody(QWidget* parent, const char* name, bool compact)
    : QWidget(parent), mCompact(compact) {
  if (name)
    setObjectName(QString::fromUtf8(name));
  // Tells Qt not to erase the widget before painting, so paintEvent() must cover every pixel; its
  // filled buffer of the full widget size does that.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PtPopupTipBody::paintEvent(QPaintEvent*) {
  // Everything is drawn into an off-screen pixmap first and copied in one go, which avoids
  // flicker.
  const int w = width(), h = height();
  QPixmap buffer(size());
  buffer.fill(kLightColor);
  {
    // The inner block ends this painter before the buffer is drawn onto the widget below.
    QPainter p(&buffer);
    if (mCompact) {
      p.setPen(Qt::black);
      // A one-pixel outline reaches one pixel beyond the given width and height, hence the minus
      // one; otherwise the right and bottom edges would fall outside the widget.
      p.drawRect(0, 0, w - 1, h - 1);
    } else {
      p.fillRect(0, 0, w, kTitleHeight, kDarkColor);
      p.setPen(kDarkColor);
      p.drawRect(0, 0, w - 1, h - 1);
      int iconWidth = 0;
      // Without a pixmap depot the icon is left out and the title moves left, starting at x = 4.
      if (PtPixmaps* pixmaps = TovikQt::pixDepot()) {
        const QPixmap icon = pixmaps->createFixedSizeAlphaPixmap(kTipIcon, kDarkColor, 0, 0, false);
        p.drawPixmap(2, 0, icon);
        iconWidth = icon.width();
      }
      PtGlobalPalette* palette = TovikQt::gPtApp ? TovikQt::gPtApp->getGlobalPalette() : nullptr;
      if (!palette)
        palette = PtGlobalPalette::getGlobalPalette();
      p.setFont(palette->mPrimaryDemiBoldFont);
      const QFontMetrics metrics(palette->mPrimaryDemiBoldFont);
      p.setPen(Qt::white);
      // drawText() takes the baseline, not the top edge. With a font 14 high and an ascent of 11,
      // the baseline is (20 - 14) / 2 + 11 = 14, which centres the line in the strip.
      p.drawText(iconWidth + 4, (kTitleHeight - metrics.height()) / 2 + metrics.ascent(),
                 PtZString::getZString(QStringLiteral("$$$/PtEmailPanel/Tip=Tip")));
    }
  }
  QPainter(this).drawPixmap(0, 0, buffer);
}

//===-- PtPopupTip -------------------------------------------------------===//

PtPopupTip::PtPopupTip(QWidget* parent, const char* name, bool compact)
    : QWidget(parent, Qt::Popup), mCompact(compact) {
  if (name)
    setObjectName(QString::fromUtf8(name));
  setMouseTracking(true);
  mLayout = new QVBoxLayout(this);
  // Without margins or spacing the window is exactly as large as the panel it holds.
  mLayout->setContentsMargins(0, 0, 0, 0);
  mLayout->setSpacing(0);
}

PtPopupTip::~PtPopupTip() {
  if (mTimerId != -1)
    killTimer(mTimerId);
}

void PtPopupTip::showPopup(QWidget* anchor, const QList<PtPopupTipItem>& items, int textWidth, int,
                           int timeoutMs, bool alignLeft) {
  if (!anchor)
    return;
  mAnchor = anchor;
  mAlignLeft = alignLeft;

  // Deleting the panel also deletes its labels and row layouts and takes it out of mLayout. On the
  // first call mBody is null and the delete does nothing.
  delete mBody;
  mBody = new PtPopupTipBody(this, "pop.tipbody", mCompact);
  mBody->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
  mLayout->addWidget(mBody);

  auto* rows = new QVBoxLayout(mBody);
  rows->setSpacing(10);
  if (mCompact) {
    rows->setContentsMargins(2, 2, 2, 2);
  } else {
    rows->setContentsMargins(10, 10, 10, 10);
    // Keeps the rows clear of the title strip that the panel paints over its top 20 pixels; the
    // layout itself knows nothing of that strip.
    rows->addItem(new QSpacerItem(0, kTitleHeight, QSizePolicy::Fixed, QSizePolicy::Fixed));
  }
  PtPixmaps* pixmaps = TovikQt::pixDepot();
  for (const PtPopupTipItem& item : items) {
    auto* row = new QHBoxLayout;
    row->setSpacing(5);
    row->setContentsMargins(0, 0, 0, 0);
    if (!mCompact)
      row->addItem(new QSpacerItem(5, 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
    // Icon and text are independent: an item may give either one alone, and an item with neither
    // still adds an empty row.
    if (item.mPixmapId != -1) {
      auto* icon = new QLabel(mBody);
      if (pixmaps)
        icon->setPixmap(pixmaps->getPixmap(item.mPixmapId));
      SetBackground(icon, PtPopupTipBody::kLightColor);
      row->addWidget(icon);
    }
    if (!item.mText.isEmpty()) {
      auto* text = new QLabel(item.mText, mBody);
      text->setWordWrap(true);
      SetBackground(text, PtPopupTipBody::kLightColor);
      // With the width fixed, longer text wraps and the label grows downwards, not sideways.
      text->setFixedWidth(textWidth);
      row->addWidget(text);
      // A row without an icon gets a stretching spacer that takes up spare width, so its text
      // stays at the left.
      if (item.mPixmapId == -1)
        row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    }
    rows->addLayout(row);
  }

  // A fixed size closing left behind gives way to the new body.
  setMinimumSize(0, 0);
  // closeEvent() fixes the size, which sets both the minimum and the maximum; both must be
  // released here, or the tip would keep its old size.
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  show();
  // With a new time-out, a timer left from an earlier call is killed first, so it cannot close the
  // new tip too early.
  if (timeoutMs != 0) {
    if (mTimerId != -1)
      killTimer(mTimerId);
    mTimerId = startTimer(timeoutMs);
  }
}

void PtPopupTip::timerEvent(QTimerEvent* event) {
  if (event->timerId() != mTimerId) {
    QWidget::timerEvent(event);
    return;
  }
  // Qt timers repeat, so this one is stopped after its first shot. Setting the id to -1 keeps the
  // destructor and showPopup() from killing it again.
  killTimer(mTimerId);
  mTimerId = -1;
  close();
}

void PtPopupTip::mouseReleaseEvent(QMouseEvent* event) {
  if (rect().contains(event->position().toPoint()))
    close();
  else
    QWidget::mouseReleaseEvent(event);
}

// Places the tip whenever its size changes. Right alignment and the screen limits both depend on
// the final width and height.
void PtPopupTip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!mAnchor)
    return;
  const int w = event->size().width(), h = event->size().height();
  QPoint point = mAlignLeft ? mAnchor->mapToGlobal(mAnchor->rect().bottomLeft())
                            : mAnchor->mapToGlobal(mAnchor->rect().bottomRight());
  int x = point.x(), y = point.y();
  // Lines up the right edges. If the anchor's last pixel is at 299 and the tip is 200 wide, x
  // becomes 100 and the tip covers 100 to 299.
  if (!mAlignLeft)
    x = x - w + 1;
  const QSize screen = AppUtils::getScreenSize();
  // Shifts the tip back onto the screen: at x = 900 with a width of 200 on a screen 1000 wide, it
  // moves to 800.
  if (x <= 0)
    x = 1;
  else if (x + w > screen.width())
    x = screen.width() - w;
  // Near the bottom edge the tip slides up and may then cover its anchor.
  if (y <= 0)
    y = 1;
  else if (y + h > screen.height())
    y = screen.height() - h;
  move(x, y);
}

void PtPopupTip::closeEvent(QCloseEvent* event) {
  delete mBody;
  mBody = nullptr;
  setFixedSize(sizeHint());
  // The anchor is set in showPopup() once it is known not to be null, so a null one means that no
  // tip has been put up yet; such a close is refused.
  if (!mAnchor) {
    event->ignore();
    return;
  }
  event->accept();
  resize(0, 0);
}
