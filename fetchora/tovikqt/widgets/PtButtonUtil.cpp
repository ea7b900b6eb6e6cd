// PtButtonUtil.cpp - button sizes, the round-button style and the check box.
#include "fetchora/tovikqt/widgets/PtButtonUtil.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

// Pixels; the padding is the total for both sides of the text.
constexpr int kTextPadding = 40, kMinimumWidth = 80, kButtonHeight = 32;

} // namespace

// Text 30 pixels wide gives 70, raised to 80 unless noMinimum is set. The size is fixed from the
// present text and font, so call it again when either changes.
int PtButtonUtil::setBufferedMinWidth(QAbstractButton* button, bool noMinimum) {
  int width = button->fontMetrics().horizontalAdvance(button->text()) + kTextPadding;
  if (!noMinimum)
    width = std::max(width, kMinimumWidth);
  button->setFixedSize(width, kButtonHeight);
  return width;
}

void PtButtonUtil::setMultButtonsMinWidth(QAbstractButton* b1, QAbstractButton* b2,
                                          QAbstractButton* b3, QAbstractButton* b4,
                                          QAbstractButton* b5, QAbstractButton* b6,
                                          QAbstractButton* b7, QAbstractButton* b8,
                                          QAbstractButton* b9) {
  QAbstractButton* const buttons[] = {b1, b2, b3, b4, b5, b6, b7, b8, b9};
  // b1 must not be null: its font measures all the texts. The others may be null and are skipped.
  const QFontMetrics metrics = b1->fontMetrics();
  int widest = 0;
  for (QAbstractButton* b : buttons)
    if (b)
      widest = std::max(widest, metrics.horizontalAdvance(b->text()));
  // One width for all: a widest text of 55 pixels makes every button 95.
  const int width = std::max(widest + kTextPadding, kMinimumWidth);
  for (QAbstractButton* b : buttons)
    if (b)
      b->setFixedSize(width, kButtonHeight);
}

void PtRoundButtonStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                       QPainter* painter, const QWidget* widget) const {
  // Any one of these states is enough to draw nothing; a default button is skipped in the same way
  // below.
  if (option->state & (State_Sunken | State_HasFocus | State_FocusAtBorder))
    return;
  if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option))
    if (button->features & QStyleOptionButton::DefaultButton)
      return;
  PtWindowStyle::drawPrimitive(element, option, painter, widget);
}

QRect PtRoundButtonStyle::subElementRect(SubElement element, const QStyleOption* option,
                                         const QWidget* widget) const {
  // Gives the contents the whole button, with no inset for a frame.
  if (element == SE_PushButtonContents)
    return widget ? widget->rect() : option->rect;
  return PtWindowStyle::subElementRect(element, option, widget);
}

PtCheckBox::PtCheckBox(const QString& text, QWidget* parent, const char* name)
    : QCheckBox(text, parent) {
  setObjectName(QString::fromUtf8(name ? name : ""));
  // The box filters its own events, so eventFilter sees them before normal handling.
  installEventFilter(this);
}

int PtCheckBox::getMinimalWidth() const { return sizeHint().width() + (icon().isNull() ? 0 : 12); }

// Swallows presses and enter events to the right of the content, so the empty part of a wide box
// does not react. With a hint of 90 and an icon the limit is 102: x = 101 passes, 102 is dropped.
bool PtCheckBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == this) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // The second press of a double click arrives as this type and would otherwise get through.
    case QEvent::MouseButtonDblClick:
      if (static_cast<QMouseEvent*>(event)->position().x() >= getMinimalWidth())
        return true;
      break;
    case QEvent::Enter:
      if (static_cast<QEnterEvent*>(event)->position().x() >= getMinimalWidth())
        return true;
      break;
    default: break;
    }
  }
  return QCheckBox::eventFilter(watched, event);
}
