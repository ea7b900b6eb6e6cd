// PtCustomGroupBox.cpp - the titled frame that lays its children out in strips, with an optional
// on/off title button.
#include "fetchora/tovikqt/widgets/PtCustomGroupBox.h"

#include "fetchora/ptplatform/gui/PtPixmaps.h"
#include "fetchora/tovikqt/widgets/PtButtonUtil.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"

#include <QApplication>
#include <QChildEvent>
#include <QGridLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <qdrawutil.h>

#include <algorithm>

namespace {

enum { kOffPicture = 469, kOnPicture = 470 };

QIcon Picture(int id) {
  PtPixmaps* pixmaps = TovikQt::pixDepot();
  return pixmaps ? QIcon(pixmaps->getPixmap(id)) : QIcon();
}

} // namespace

PtCustomGroupBox::PtCustomGroupBox(int strips, Qt::Orientation orientation, const QString& title,
                                   QWidget* parent, groupboxstate state, const char* name)
    : QFrame(parent), mState(state) {
  if (name)
    setObjectName(QString::fromUtf8(name));
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setTitle(title);
  setColumnLayout(strips, orientation);
}

PtCustomGroupBox::~PtCustomGroupBox() = default;

int PtCustomGroupBox::columns() const { return mOrientation == Qt::Horizontal ? mCols : mRows; }

void PtCustomGroupBox::setColumns(int n) { setColumnLayout(n, mOrientation); }

void PtCustomGroupBox::setOrientation(Qt::Orientation orientation) {
  setColumnLayout(columns(), orientation);
}

void PtCustomGroupBox::setInsideSpacing(int spacing) {
  mInsideSpacing = spacing;
  setColumnLayout(columns(), mOrientation);
}

void PtCustomGroupBox::setColumnLayout(int strips, Qt::Orientation orientation) {
  delete layout();
  mOuter = nullptr;
  mGrid = nullptr;
  mTitleSpacer = nullptr;
  if (strips < 0)
    return;

  mOuter = new QVBoxLayout(this);
  mOuter->setContentsMargins(mMargin, mMargin, mMargin, mMargin);
  mOuter->setSpacing(0);
  mTitleSpacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
  updateSpacer();
  mOuter->addItem(mTitleSpacer);

  mRows = mCols = 0;
  mOrientation = orientation;
  if (strips == 0)
    return;
  if (orientation == Qt::Horizontal) {
    mRows = 1;
    mCols = strips;
  } else {
    mRows = strips;
    mCols = 1;
  }
  mGrid = new QGridLayout;
  mGrid->setSpacing(mInsideSpacing);
  mGrid->setAlignment(Qt::AlignTop);
  mNextRow = mNextCol = 0;
  mOuter->addLayout(mGrid);
  for (QObject* child : children())
    if (child->isWidgetType() && child != mTitleWidget && !static_cast<QWidget*>(child)->isWindow())
      insertWid(static_cast<QWidget*>(child));
}

void PtCustomGroupBox::insertWid(QWidget* widget) {
  if (mNextRow >= mRows || mNextCol >= mCols) {
    mRows = std::max(mRows, mNextRow + 1);
    mCols = std::max(mCols, mNextCol + 1);
  }
  mGrid->addWidget(widget, mNextRow, mNextCol);
  if (mOrientation == Qt::Horizontal) {
    if (++mNextCol >= mCols) {
      mNextCol = 0;
      ++mNextRow;
    }
  } else {
    if (++mNextRow >= mRows) {
      mNextRow = 0;
      ++mNextCol;
    }
  }
  QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void PtCustomGroupBox::childEvent(QChildEvent* event) {
  QFrame::childEvent(event);
  if (event->type() != QEvent::ChildAdded || !event->child()->isWidgetType())
    return;
  auto* widget = static_cast<QWidget*>(event->child());
  if (widget->isWindow() || widget == mTitleWidget)
    return;
  if (mTitleWidget && !widget->testAttribute(Qt::WA_ForceDisabled))
    widget->setEnabled(true);
  if (mGrid)
    insertWid(widget);
}

bool PtCustomGroupBox::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest && layout())
    updateSpacer();
  return QFrame::event(event);
}

void PtCustomGroupBox::setTitle(const QString& title) {
  if (title == mTitle)
    return;
  mTitle = title;
  delete mAccel;
  mAccel = nullptr;
  const QKeySequence key = QKeySequence::mnemonic(title);
  if (!key.isEmpty()) {
    mAccel = new QShortcut(key, this);
    mAccel->setObjectName(QStringLiteral("automatic focus-change accelerator"));
    connect(mAccel, &QShortcut::activated, this, &PtCustomGroupBox::fixFocus);
  }
  if (mTitleWidget) {
    mTitleWidget->setText(title);
    placeTitleWidget();
  }
  calculateFrame();
  updateSpacer();
  update();
  updateGeometry();
}

void PtCustomGroupBox::setAlignment(int alignment) {
  mAlignment = alignment;
  placeTitleWidget();
  update();
}

void PtCustomGroupBox::setFlat(bool flat) {
  if (flat == mFlat)
    return;
  mFlat = flat;
  update();
}

void PtCustomGroupBox::setTitleIcon() {
  mTitleWidget->setIcon(Picture(mState == on ? kOnPicture : kOffPicture));
}

void PtCustomGroupBox::setCheckable(bool checkable) {
  if (checkable == isCheckable())
    return;
  if (checkable) {
    // Made without a parent first, so that it never counts as a child to lay out.
    auto* button = new QPushButton(mTitle);
    button->setObjectName(QStringLiteral("qt_groupbox_pushbutton"));
    mTitleWidget = button;
    button->setParent(this);
    button->setFlat(true);
    auto* style = new PtRoundButtonStyle;
    style->setParent(button);
    button->setStyle(style);
    setTitleIcon();
    setChildrenEnabled(true);
    connect(button, &QPushButton::clicked, this, &PtCustomGroupBox::titlewidgetclicked);
    placeTitleWidget();
    button->show();
  } else {
    setChildrenEnabled(true);
    QPushButton* button = mTitleWidget;
    mTitleWidget = nullptr;
    delete button;
  }
  calculateFrame();
  updateSpacer();
  update();
}

void PtCustomGroupBox::setOn(bool isOn) {
  if (!mTitleWidget)
    return;
  mState = isOn ? on : off;
  setTitleIcon();
}

void PtCustomGroupBox::titlewidgetclicked() {
  setOn(mState != on);
  emit toggled();
}

void PtCustomGroupBox::setChildrenEnabled(bool enabled) {
  for (QObject* child : children()) {
    if (!child->isWidgetType() || child == mTitleWidget)
      continue;
    auto* widget = static_cast<QWidget*>(child);
    if (enabled) {
      if (!widget->testAttribute(Qt::WA_ForceDisabled))
        widget->setEnabled(true);
    } else if (widget->isEnabled()) {
      widget->setEnabled(false);
      widget->setAttribute(Qt::WA_ForceDisabled, false);
    }
  }
}

void PtCustomGroupBox::setEnabled(bool enabled) {
  QFrame::setEnabled(enabled);
  if (isCheckable() && isEnabled() && mState == off)
    setChildrenEnabled(false);
}

void PtCustomGroupBox::fixFocus() {
  QWidget* start = window();
  QWidget* best = nullptr;
  QWidget* candidate = nullptr;
  QWidget* w = start;
  do {
    w = w->nextInFocusChain();
    if (!w || w == start)
      break;
    if (!isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(this))
      continue;
    if (w->hasFocus()) {
      best = w;
      break;
    }
    auto* radio = qobject_cast<QRadioButton*>(w);
    if (radio && radio->isChecked() && !qobject_cast<QRadioButton*>(candidate))
      candidate = w;
    else if (!candidate)
      candidate = w;
  } while (true);
  if (!best)
    best = candidate;
  if (best && !best->hasFocus())
    best->setFocus();
}

void PtCustomGroupBox::focusInEvent(QFocusEvent*) { fixFocus(); }

void PtCustomGroupBox::calculateFrame() {
  mLenVisible = static_cast<int>(mTitle.length());
  const int labelAlign =
      style()->styleHint(QStyle::SH_GroupBox_TextLabelVerticalAlignment, nullptr, this);
  const QFontMetrics metrics = fontMetrics();
  if (mTitleWidget) {
    QRect r = rect();
    if (labelAlign & Qt::AlignVCenter)
      r.setTop(mTitleWidget->sizeHint().height() / 2);
    else if (labelAlign & Qt::AlignTop)
      r.setTop(metrics.ascent());
    setFrameRect(r);
    return;
  }
  if (!mTitle.isEmpty()) {
    const int blanks = 4 * metrics.horizontalAdvance(QLatin1Char(' '));
    while (mLenVisible > 0 &&
           metrics.horizontalAdvance(mTitle.left(mLenVisible)) + blanks >= width())
      --mLenVisible;
    if (mLenVisible > 0) {
      QRect r = rect();
      if (labelAlign & Qt::AlignVCenter)
        r.setTop(metrics.height() / 2);
      else if (labelAlign & Qt::AlignTop)
        r.setTop(metrics.ascent());
      setFrameRect(r);
      return;
    }
  }
  setFrameRect(QRect());
}

void PtCustomGroupBox::updateSpacer() {
  if (!mTitleSpacer)
    return;
  if (!mTitleWidget && mLenVisible == 0) {
    mTitleSpacer->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    return;
  }
  const QFontMetrics metrics = fontMetrics();
  const int textHeight = mTitleWidget ? mTitleWidget->sizeHint().height() + 2 : metrics.height();
  const int width = (mTitleWidget ? mTitleWidget->sizeHint().width()
                                  : metrics.horizontalAdvance(mTitle.left(mLenVisible))) +
                    2 * metrics.horizontalAdvance(QStringLiteral("xx"));
  int height = frameRect().top();
  if (QLayout* l = layout()) {
    int m = l->contentsMargins().top();
    int sp = l->spacing();
    for (int i = 0; i < l->count(); ++i) {
      if (QLayout* sub = l->itemAt(i)->layout()) {
        m += sub->contentsMargins().top();
        sp = std::max(sp, sub->spacing());
        break;
      }
    }
    height = std::max(textHeight - m, height);
    height = std::max(height, sp + textHeight - m);
  }
  mTitleSpacer->changeSize(width, height, QSizePolicy::Minimum, QSizePolicy::Fixed);
}

void PtCustomGroupBox::placeTitleWidget() {
  if (!mTitleWidget)
    return;
  QRect r(QPoint(0, 0), mTitleWidget->sizeHint());
  const int side = fontMetrics().horizontalAdvance(QLatin1Char(' ')) + (mFlat ? 2 : 8);
  const QRect frame = frameRect().isNull() ? rect() : frameRect();
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  if (mAlignment & Qt::AlignHCenter) {
    r.moveCenter(frame.center());
    r.moveTop(0);
  } else if ((mAlignment & Qt::AlignRight) || (!(mAlignment & Qt::AlignLeft) && rtl)) {
    r.moveRight(frame.right() - side);
  } else {
    r.moveLeft(frame.left() + side);
  }
  mTitleWidget->setGeometry(r);
}

void PtCustomGroupBox::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  if ((mAlignment & (Qt::AlignRight | Qt::AlignHCenter)) || (rtl && !(mAlignment & Qt::AlignLeft)))
    placeTitleWidget();
  calculateFrame();
}

void PtCustomGroupBox::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    calculateFrame();
    updateSpacer();
    update();
  }
}

QSize PtCustomGroupBox::sizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  const int titleWidth =
      (mTitleWidget ? mTitleWidget->sizeHint().width() : metrics.horizontalAdvance(mTitle)) +
      2 * metrics.horizontalAdvance(QStringLiteral("xx"));
  const int titleHeight = (mTitleWidget ? mTitleWidget->sizeHint().height() : metrics.height()) +
                          metrics.horizontalAdvance(QLatin1Char(' '));
  if (layout())
    return QFrame::sizeHint().expandedTo(QSize(titleWidth, 0));
  QSize s = QSize(100, 50).expandedTo(QSize(titleWidth, titleHeight));
  const QRect children = childrenRect();
  if (!children.isNull())
    s = s.expandedTo(
        QSize(children.width() + 2 * children.left(), children.height() + 2 * children.top()));
  return s;
}

void PtCustomGroupBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QFontMetrics metrics = fontMetrics();
  const int blank = metrics.horizontalAdvance(QLatin1Char(' '));
  const int labelAlign =
      style()->styleHint(QStyle::SH_GroupBox_TextLabelVerticalAlignment, nullptr, this);
  QRegion clip(rect());
  if (!mTitleWidget && mLenVisible > 0) {
    const QString visible = mTitle.left(mLenVisible);
    const int textWidth = metrics.horizontalAdvance(visible) + blank;
    const QRect frame = frameRect();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int x;
    if (mAlignment & Qt::AlignHCenter)
      x = frame.width() / 2 - textWidth / 2;
    else if ((mAlignment & Qt::AlignRight) || (!(mAlignment & Qt::AlignLeft) && rtl))
      x = frame.width() - textWidth - (mFlat ? 0 : 8);
    else
      x = mFlat ? 0 : 8;
    QRect r(x, 0, textWidth, metrics.height());
    if (labelAlign & Qt::AlignTop)
      r.translate(0, metrics.descent());
    int flags = Qt::TextShowMnemonic | Qt::AlignHCenter | labelAlign;
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, this))
      flags |= Qt::TextHideMnemonic;
    QPalette pal = palette();
    if (!testAttribute(Qt::WA_SetPalette))
      pal.setColor(QPalette::WindowText, QColor::fromRgba(static_cast<QRgb>(style()->styleHint(
                                             QStyle::SH_GroupBox_TextLabelColor, nullptr, this))));
    style()->drawItemText(&p, r, flags, pal, isEnabled(), visible, QPalette::WindowText);
    clip -= r;
  } else if (mTitleWidget) {
    clip -= mTitleWidget->geometry().adjusted(-blank, 0, blank, 0);
  }
  p.setClipRegion(clip);
  if (mFlat) {
    const QRect frame = frameRect().isNull() ? rect() : frameRect();
    qDrawShadeLine(&p, frame.left(), frame.top() + 1, frame.right() + 1, frame.top() + 1, palette(),
                   true, lineWidth(), midLineWidth());
  } else {
    QStyleOptionFrame option;
    option.initFrom(this);
    option.rect = frameRect().isNull() ? rect() : frameRect();
    option.lineWidth = lineWidth();
    option.midLineWidth = midLineWidth();
    option.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_FrameGroupBox, &option, &p, this);
  }
}
