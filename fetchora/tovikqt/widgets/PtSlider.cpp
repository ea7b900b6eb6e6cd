// PtSlider.cpp - the bitmap slider, its range and its style.
#include "fetchora/tovikqt/widgets/PtSlider.h"

#include "fetchora/ptplatform/gui/PtPixmaps.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QStyleOptionFocusRect>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// Implements a slider on top of a plain range model. The model clamps the value and reports
// changes through valueChange() and rangeChange(), which the slider overrides to move its handle
// and emit signals. Mouse input goes the other way: a pixel position becomes a value in
// moveSlider(), which passes it to the model at once when tracking is on, or leaves that to
// resetState() at the end of the drag. The slider keeps the handle's pixel position and shown
// value apart from the model's value. Painting goes through one style object shared by the
// sliders, which also supplies the handle size that the geometry depends on.
PtSliderStyle* PtSlider::smpStyle = nullptr;

namespace {

// Ids of the grip and groove bitmaps. The disabled groove pieces follow the enabled ones, so
// adding kDisabledOffset turns 326 into 329; the grip has its own disabled id.
enum {
  kGripNormal = 322,
  kGripRollOver = 323,
  kGripPressed = 324,
  kGripDisabled = 325,
  kGrooveLeft = 326,
  kGrooveTile = 327,
  kGrooveRight = 328,
  kDisabledOffset = 3,
};

// The handle value when the current drag began; shared by all sliders.
int gValueAtPress = 0;
// Wheel steps not yet applied, and the slider they belong to.
float gWheelAccumulator = 0;
// Used for comparison and not dereferenced, so it does not keep the slider alive.
const PtSlider* gWheelOwner = nullptr;

// The farthest the pointer may leave a slider while dragging before the
// handle returns to where the drag began.
constexpr int kMaximumDragDistance = 20;
constexpr int kTickmarkOffset = 1;

// Gives a null pixmap when there is no depot; callers that divide by its size must check for that.
QPixmap Bitmap(int id) {
  PtPixmaps* depot = TovikQt::pixDepot();
  return depot ? depot->getPixmap(id) : QPixmap();
}

QSize BitmapSize(int id) {
  PtPixmaps* depot = TovikQt::pixDepot();
  return depot ? depot->getImage(id).size() : QSize();
}

} // namespace

//===-- PtRangeControl ----------------------------------------------------------===//

PtRangeControl::PtRangeControl(int minValue, int maxValue, int lineStep, int pageStep, int value)
    : mMinValue(minValue), mMaxValue(std::max(minValue, maxValue)), mLineStep(lineStep),
      mPageStep(pageStep), mValue(0) {
  mValue = bound(value);
}

// std::clamp needs a minimum no greater than the maximum; the constructor and setRange() both see
// to that.
int PtRangeControl::bound(int value) const { return std::clamp(value, mMinValue, mMaxValue); }

void PtRangeControl::setRange(int minValue, int maxValue) {
  if (maxValue < minValue)
    maxValue = minValue;
  if (minValue == mMinValue && maxValue == mMaxValue)
    return;
  mMinValue = minValue;
  mMaxValue = maxValue;
  // Both limits are stored before the value is clamped and before any callback runs, so overrides
  // see a consistent state. Going from 0..99 with value 80 to 0..50 gives value 50, then
  // rangeChange(), then valueChange().
  const int old = mValue;
  mValue = bound(mValue);
  rangeChange();
  if (mValue != old)
    valueChange();
}

void PtRangeControl::setSteps(int lineStep, int pageStep) {
  // The sign is dropped, so a step of -5 acts as 5 and cannot reverse the keys.
  mLineStep = std::abs(lineStep);
  mPageStep = std::abs(pageStep);
}

void PtRangeControl::setValue(int value) {
  value = bound(value);
  // Setting the current value again reports nothing, which also ends the loop when two controls
  // set each other from their change signals.
  if (value == mValue)
    return;
  mValue = value;
  valueChange();
}

int PtRangeControl::positionFromValue(int value, int span) const {
  // Handles an empty span and an empty range first, so the division below never has a zero
  // divisor.
  if (span <= 0 || value <= mMinValue || mMaxValue <= mMinValue)
    return 0;
  if (value >= mMaxValue)
    return span;
  const long long range = (long long)mMaxValue - mMinValue;
  // Adding half the divisor rounds to the nearest pixel. In 0..99 over 200 pixels, value 50 gives
  // (50 * 400 + 99) / 198 = 101. The wider type is needed because the products can exceed an int.
  return int((((long long)value - mMinValue) * 2 * span + range) / (2 * range));
}

int PtRangeControl::valueFromPosition(int position, int span) const {
  if (span <= 0 || position <= 0)
    return mMinValue;
  if (position >= span)
    return mMaxValue;
  const long long range = (long long)mMaxValue - mMinValue;
  // The inverse with the same rounding: position 101 of 200 in 0..99 gives (99 * 202 + 200) / 400
  // = 50.
  return int(mMinValue + (range * position * 2 + span) / (2LL * span));
}

//===-- PtSliderStyle -------------------------------------------------------------===//

int PtSliderStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                               const QWidget* widget) const {
  switch (metric) {
  // The pressed grip's bitmap sets the handle size for all states, so the geometry does not change
  // when the grip picture does.
  case PM_SliderControlThickness: return BitmapSize(kGripPressed).height();
  case PM_SliderLength: return BitmapSize(kGripPressed).width();
  case PM_SliderTickmarkOffset: return kTickmarkOffset;
  case PM_MaximumDragDistance: return kMaximumDragDistance;
  default: return PtWindowStyle::pixelMetric(metric, option, widget);
  }
}

int PtSliderStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const {
  // No snapping leaves the handle at the exact pixel of the pointer during a drag; no sloppy keys
  // limits the arrow keys to those along the slider's axis.
  if (hint == SH_Slider_SnapToValue || hint == SH_Slider_SloppyKeyEvents)
    return 0;
  return PtWindowStyle::styleHint(hint, option, widget, returnData);
}

QRect PtSliderStyle::subElementRect(SubElement element, const QStyleOption* option,
                                    const QWidget* widget) const {
  const auto* slider = qobject_cast<const PtSlider*>(widget);
  if (element != SE_SliderFocusRect || !slider)
    return PtWindowStyle::subElementRect(element, option, widget);
  const int t = pixelMetric(PM_SliderControlThickness, option, widget);
  // The frame surrounds the handle's band, is clipped to the widget and then inset. For a slider
  // 100 by 20 with offset 1 and thickness 16, the band is 100 by 18 at (0, 0) and the result 97 by
  // 14 at (1, 2).
  QRect r = slider->orientation() == Qt::Horizontal
                ? QRect(0, slider->tickmarkOffset() - 1, slider->width(), t + 2)
                : QRect(slider->tickmarkOffset() - 1, 0, t + 2, slider->height());
  r &= slider->rect();
  return r.adjusted(1, 2, -2, -2);
}

void PtSliderStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                       QPainter* painter, const QWidget* widget) const {
  const auto* slider = qobject_cast<const PtSlider*>(widget);
  const auto* sliderOption = qstyleoption_cast<const QStyleOptionSlider*>(option);
  // Anything but a slider control painted for a PtSlider goes to the base style unchanged.
  if (control != CC_Slider || !slider || !sliderOption) {
    PtWindowStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  // A copy from which the parts drawn here are removed, so the base style later draws just what
  // remains, such as tick marks.
  QStyleOptionSlider rest(*sliderOption);
  if (rest.subControls & (SC_SliderGroove | SC_SliderHandle)) {
    rest.subControls &= ~(SC_SliderGroove | SC_SliderHandle);
    const bool enabled = option->state & State_Enabled;
    QPixmap buffer(widget->size());
    buffer.fill(Qt::transparent);
    QPainter p(&buffer);
    p.fillRect(buffer.rect(), option->palette.brush(QPalette::Window));

    const int offset = enabled ? 0 : kDisabledOffset;
    const QPixmap left = Bitmap(kGrooveLeft + offset);
    const QPixmap tile = Bitmap(kGrooveTile + offset);
    const QPixmap right = Bitmap(kGrooveRight + offset);
    const QRect g = slider->grooveRect();
    // The middle part lies between the two end pieces. With a groove 100 wide and ends of 6 each,
    // it starts at 6 and is 99 - 6 - 2 - 6 + 1 = 86 wide; the right piece then follows at 92.
    const QRect tiled(left.width(), g.top(), g.right() - right.width() - 2 - left.width() + 1,
                      g.height());
    // A missing tile would make the modulo below divide by zero, and a very narrow slider has no
    // middle to fill.
    if (!tile.isNull() && tiled.isValid())
      p.drawTiledPixmap(tiled, tile, QPoint(tiled.x() % tile.width(), tiled.y() % tile.height()));
    p.drawPixmap(g.left(), g.top(), left);
    p.drawPixmap(
        QRect((g.right() - g.left()) - left.width() - 1, g.top(), left.width(), right.height()),
        right);

    // The order of the tests sets the priority: disabled wins over pressed, and pressed over
    // roll-over.
    int grip = kGripNormal;
    if (!enabled)
      grip = kGripDisabled;
    else if (option->activeSubControls & SC_SliderHandle)
      grip = kGripPressed;
    else if (slider->isHovered())
      grip = kGripRollOver;
    // Drawn before the grip, so that the grip covers the frame where they overlap.
    if (option->state & State_HasFocus) {
      QStyleOptionFocusRect focus;
      // Copies just the common part of the option, such as state and palette; the rectangle is
      // then replaced.
      focus.QStyleOption::operator=(*option);
      focus.rect = subElementRect(SE_SliderFocusRect, option, widget);
      proxy()->drawPrimitive(PE_FrameFocusRect, &focus, &p, widget);
    }
    p.drawPixmap(slider->sliderRect().topLeft(), Bitmap(grip));
    // The painter must be finished before its pixmap is used as a source.
    p.end();
    painter->drawPixmap(0, 0, buffer);
  }
  if (rest.subControls)
    PtWindowStyle::drawComplexControl(control, &rest, painter, widget);
}

//===-- PtSlider ------------------------------------------------------------------===//

PtSlider::PtSlider(Qt::Orientation orientation, QWidget* parent, const char* name)
    : QWidget(parent), PtRangeControl(0, 99, 1, 10, 0), mOrientation(orientation) {
  init(name);
}

PtSlider::PtSlider(int minValue, int maxValue, int pageStep, int value, Qt::Orientation orientation,
                   QWidget* parent, const char* name)
    : QWidget(parent), PtRangeControl(minValue, maxValue, 1, pageStep, value),
      mOrientation(orientation) {
  // Takes the value already clamped by the range control, not the raw argument, which hides the
  // method of the same name.
  mSliderVal = this->value();
  init(name);
}

void PtSlider::init(const char* name) {
  setObjectName(QString::fromUtf8(name ? name : ""));
  setMouseTracking(true);
  // Created with the first slider and then reused. setStyle() does not take ownership, so deleting
  // one slider leaves the style in place for the others.
  if (!smpStyle)
    smpStyle = new PtSliderStyle;
  // Must come before the tick offset and the handle position below, since both are measured
  // through style().
  setStyle(smpStyle);
  setFixedHeight(BitmapSize(kGrooveTile).height() + 3);
  mTracking = true;
  mTicks = NoMarks;
  mTickInterval = 0;
  setFocusPolicy(Qt::TabFocus);
  updateTickOffset();
  applySizePolicy();
  // Comes last because it needs the handle length from the style and the shown value set by the
  // constructor.
  mSliderPos = positionFromValue(mSliderVal);
}

void PtSlider::applySizePolicy() {
  if (mOrientation == Qt::Horizontal)
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  else
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void PtSlider::updateTickOffset() {
  mTickOffset = style()->pixelMetric(QStyle::PM_SliderTickmarkOffset, nullptr, this);
}

int PtSlider::handleLength() const {
  return style()->pixelMetric(QStyle::PM_SliderLength, nullptr, this);
}

int PtSlider::thickness() const {
  return style()->pixelMetric(QStyle::PM_SliderControlThickness, nullptr, this);
}

// The distance the handle's leading edge can travel: a slider 200 long with a handle of 12 has
// 188. It is negative when the widget is shorter than the handle, and the conversions treat that
// as no travel.
int PtSlider::availableLength() const {
  return (mOrientation == Qt::Horizontal ? width() : height()) - handleLength();
}

QRect PtSlider::sliderRect() const {
  return mOrientation == Qt::Horizontal
             ? QRect(mSliderPos, mTickOffset, handleLength(), thickness())
             : QRect(mTickOffset, mSliderPos, thickness(), handleLength());
}

QRect PtSlider::grooveRect() const {
  return mOrientation == Qt::Horizontal ? QRect(0, mTickOffset, width(), thickness())
                                        : QRect(mTickOffset, 0, thickness(), height());
}

int PtSlider::goodPart(const QPoint& point) const {
  return mOrientation == Qt::Horizontal ? point.x() : point.y();
}

int PtSlider::positionFromValue(int value) const {
  const int span = availableLength();
  const int position = PtRangeControl::positionFromValue(value, span);
  // Right-to-left layouts put the minimum at the right: with a span of 188, position 40 becomes
  // 148.
  return mOrientation == Qt::Horizontal && layoutDirection() == Qt::RightToLeft ? span - position
                                                                                : position;
}

int PtSlider::valueFromPosition(int position) const {
  const int value = PtRangeControl::valueFromPosition(position, availableLength());
  // Undoes the mirroring on the value side: in 0..99 a raw value of 20 becomes 79.
  return mOrientation == Qt::Horizontal && layoutDirection() == Qt::RightToLeft
             ? maxValue() + minValue() - value
             : value;
}

void PtSlider::setOrientation(Qt::Orientation orientation) {
  if (orientation == mOrientation)
    return;
  mOrientation = orientation;
  applySizePolicy();
  // The travel now follows the other dimension, so the handle position has to be worked out again.
  rangeChange();
  update();
}

void PtSlider::setTickmarks(TickSetting setting) {
  mTicks = setting;
  updateTickOffset();
  update();
}

void PtSlider::setTickInterval(int interval) {
  mTickInterval = std::max(0, interval);
  update();
}

// A minimum above the current maximum raises the maximum with it.
void PtSlider::setMinValue(int minValue) { setRange(minValue, std::max(minValue, maxValue())); }

// A maximum below the minimum pulls the minimum down: 10..50 with a new maximum of 5 becomes 5..5.
// Passing the old minimum to setRange() would instead give 10..10.
void PtSlider::setMaxValue(int maxValue) { setRange(std::min(minValue(), maxValue), maxValue); }

void PtSlider::setValue(int value) { PtRangeControl::setValue(value); }

// Moves by the page step, not the line step; setValue() stops it at the ends of the range.
void PtSlider::addStep() { setValue(value() + pageStep()); }

void PtSlider::subtractStep() { setValue(value() - pageStep()); }

void PtSlider::valueChange() {
  // During a tracked drag moveSlider() has already stored the new value in mSliderVal, so the
  // handle is left at the pointer's pixel. Without this test it would jump to the value's own
  // pixel.
  if (mSliderVal != value()) {
    mSliderVal = value();
    reallyMoveSlider(positionFromValue(mSliderVal));
  }
  emit valueChanged(value());
}

void PtSlider::rangeChange() {
  // Also serves size, style and direction changes, where the value stays the same but its pixel
  // does not.
  const int position = positionFromValue(value());
  if (position != mSliderPos)
    reallyMoveSlider(position);
}

void PtSlider::reallyMoveSlider(int position) {
  const QRect oldRect = sliderRect();
  mSliderPos = position;
  const QRect newRect = sliderRect();
  // Repaints the part that the handle uncovered and its new place, not the whole widget.
  update(QRegion(oldRect) - QRegion(newRect));
  update(newRect);
}

void PtSlider::moveSlider(int position) {
  // The inner maximum keeps the clamp's bounds in order when the slider is shorter than its
  // handle.
  const int newPosition = std::clamp(position, 0, std::max(0, availableLength()));
  const int newValue = valueFromPosition(newPosition);
  // Several pixels can map to one value, so sliderMoved() is emitted when the value changes and
  // not for each pixel. It comes before valueChanged().
  if (newValue != mSliderVal) {
    mSliderVal = newValue;
    emit sliderMoved(mSliderVal);
  }
  // With tracking off the model keeps its old value here, and resetState() hands over the new one.
  if (mTracking && mSliderVal != value())
    setValue(mSliderVal);
  int shown = newPosition;
  // The shared style answers 0, so the handle stays at the pointer; a style that snaps would put
  // it on the value's pixel.
  if (style()->styleHint(QStyle::SH_Slider_SnapToValue, nullptr, this))
    shown = positionFromValue(newValue);
  if (shown != mSliderPos)
    reallyMoveSlider(shown);
}

void PtSlider::resetState() {
  if (mState == Dragging) {
    // Commits the value under the handle. After a tracked drag it is normally set already and this
    // changes nothing. Any valueChanged() comes before sliderReleased(), and isDragging() is still
    // true during both.
    setValue(valueFromPosition(mSliderPos));
    emit sliderReleased();
  }
  mState = Idle;
  update(sliderRect());
}

void PtSlider::mousePressEvent(QMouseEvent* event) {
  // Ends a drag still in progress, for instance when a second button goes down, before the new
  // press is examined.
  resetState();
  // Kept so that the handle can return here if the pointer strays too far during the drag.
  gValueAtPress = mSliderVal;
  if (event->button() == Qt::RightButton)
    return;
  const QPoint point = event->position().toPoint();
  const int along = goodPart(point);
  if (sliderRect().contains(point)) {
    mState = Dragging;
    // Remembers where the handle was grabbed: a press at 57 on a handle at 50 gives 7, and the
    // moves subtract it so that the handle does not jump.
    mClickOffset = along - mSliderPos;
    emit sliderPressed();
  } else if (event->button() == Qt::MiddleButton) {
    // Centres the handle on the pointer; the offset of half a handle keeps it centred while
    // dragging.
    moveSlider(along - handleLength() / 2);
    mState = Dragging;
    mClickOffset = handleLength() / 2;
  } else if (event->button() == Qt::LeftButton &&
             (along < mSliderPos || along >= mSliderPos + handleLength())) {
    emit sliderPressed();
    mState = Dragging;
    moveSlider(along - mClickOffset);
  }
  update(sliderRect());
}

void PtSlider::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // Slightly smaller than the handle, so the roll-over picture appears just inside the edge. The
  // area is repainted when the hover state flips, not on each move.
  const QRect hoverArea = sliderRect().adjusted(0, 3, -2, -3);
  const bool hover = hoverArea.contains(point);
  if (hover != mHover) {
    mHover = hover;
    update(hoverArea);
  }
  if (mState != Dragging)
    return;
  // A negative distance from the style switches the limit off.
  const int m = style()->pixelMetric(QStyle::PM_MaximumDragDistance, nullptr, this);
  if (m >= 0) {
    const QRect r = rect();
    // Allows more room across the slider than along it. For a horizontal slider of 200 by 20 and m
    // = 20, the area runs from x = -20 to 219 and from y = -13 to 66.
    const QRect reach =
        mOrientation == Qt::Horizontal
            ? QRect(r.x() - m, r.y() - 2 * m / 3, r.width() + 2 * m, r.height() + 3 * m)
            : QRect(r.x() - 2 * m / 3, r.y() - m, r.width() + 3 * m, r.height() + 2 * m);
    if (!reach.contains(point)) {
      // Goes back to the value from the press but stays in the dragging state, so the handle
      // follows again once the pointer returns.
      moveSlider(positionFromValue(gValueAtPress));
      return;
    }
  }
  moveSlider(goodPart(point) - mClickOffset);
}

void PtSlider::mouseReleaseEvent(QMouseEvent*) { resetState(); }

void PtSlider::wheelEvent(QWheelEvent* event) {
  // The accumulator is shared, so a remainder from another slider must not count towards this one.
  if (gWheelOwner != this) {
    gWheelOwner = this;
    gWheelAccumulator = 0;
  }
  const QPoint angle = event->angleDelta();
  // Falls back to the horizontal wheel when there is no vertical movement.
  const int delta = angle.y() != 0 ? angle.y() : angle.x();
  // The larger of the two steps counts for one notch, which is 120 units. With a page step of 10,
  // a delta of 120 gives -10 and a delta of -120 gives 10.
  gWheelAccumulator += float((-(long long)delta * std::max(pageStep(), lineStep())) / 120);
  if (gWheelAccumulator > -1 && gWheelAccumulator < 1) {
    // Nothing to apply yet; an ignored wheel event is passed on to the parent widget.
    event->ignore();
    return;
  }
  const int whole = int(gWheelAccumulator);
  // Takes out just what is applied now, even if setValue() then stops at an end of the range.
  gWheelAccumulator -= float(whole);
  setValue(value() + whole);
  event->accept();
}

void PtSlider::keyPressEvent(QKeyEvent* event) {
  // The shared style answers 0, so a horizontal slider leaves Up and Down alone and a vertical one
  // Left and Right. Those keys reach ignore() at the end and go on to the parent.
  const bool sloppy = style()->styleHint(QStyle::SH_Slider_SloppyKeyEvents, nullptr, this);
  const bool horizontal = mOrientation == Qt::Horizontal;
  switch (event->key()) {
  case Qt::Key_Left:
    if (!horizontal && !sloppy)
      break;
    setValue(value() - lineStep());
    return;
  case Qt::Key_Right:
    if (!horizontal && !sloppy)
      break;
    setValue(value() + lineStep());
    return;
  case Qt::Key_Up:
    if (horizontal && !sloppy)
      break;
    // Up lowers the value because a vertical slider has its minimum at the top; Page Up follows
    // the same rule.
    setValue(value() - lineStep());
    return;
  case Qt::Key_Down:
    if (horizontal && !sloppy)
      break;
    setValue(value() + lineStep());
    return;
  case Qt::Key_PageUp: subtractStep(); return;
  case Qt::Key_PageDown: addStep(); return;
  case Qt::Key_Home: setValue(minValue()); return;
  case Qt::Key_End: setValue(maxValue()); return;
  default: break;
  }
  event->ignore();
}

// The focus frame is part of the painted picture, so gaining or losing focus needs a repaint.
void PtSlider::focusInEvent(QFocusEvent*) { update(); }

void PtSlider::focusOutEvent(QFocusEvent*) { update(); }

void PtSlider::leaveEvent(QEvent*) {
  // No further move events arrive once the pointer is outside, so the roll-over state has to be
  // cleared here.
  mHover = false;
  update(sliderRect());
}

void PtSlider::resizeEvent(QResizeEvent*) {
  updateTickOffset();
  rangeChange();
}

void PtSlider::changeEvent(QEvent* event) {
  // A new style can change the handle's size, and a new direction mirrors its position; the value
  // is kept in both cases.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::LayoutDirectionChange) {
    updateTickOffset();
    rangeChange();
  }
  QWidget::changeEvent(event);
}

QSize PtSlider::sizeHint() const {
  int thick = style()->pixelMetric(QStyle::PM_SliderThickness, nullptr, this);
  // Above and Below are separate bits, so Both (3) passes both tests and adds 10 in total.
  if (mTicks & Above)
    thick += 5;
  if (mTicks & Below)
    thick += 5;
  return mOrientation == Qt::Horizontal ? QSize(84, thick) : QSize(thick, 84);
}

QSize PtSlider::minimumSizeHint() const {
  const QSize hint = sizeHint();
  // Along its axis the slider may shrink to the handle's length, which leaves no travel.
  return mOrientation == Qt::Horizontal ? QSize(handleLength(), hint.height())
                                        : QSize(hint.width(), handleLength());
}

void PtSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QStyleOptionSlider option;
  option.initFrom(this);
  option.orientation = mOrientation;
  option.minimum = minValue();
  option.maximum = maxValue();
  // Both fields take the value shown by the handle, not the model's, so an untracked drag is
  // painted as it moves. The handle's pixel position is read from the slider itself.
  option.sliderPosition = mSliderVal;
  option.sliderValue = mSliderVal;
  option.singleStep = lineStep();
  option.pageStep = pageStep();
  option.tickInterval = mTickInterval;
  // The cast works because the TickSetting numbers equal those of QSlider's tick positions.
  option.tickPosition = QSlider::TickPosition(int(mTicks));
  option.upsideDown = mOrientation == Qt::Horizontal && layoutDirection() == Qt::RightToLeft;
  option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
  if (mTicks != NoMarks)
    option.subControls |= QStyle::SC_SliderTickmarks;
  // This is what makes the style choose the pressed grip while a drag is on.
  option.activeSubControls = mState == Dragging ? QStyle::SC_SliderHandle : QStyle::SC_None;
  style()->drawComplexControl(QStyle::CC_Slider, &option, &p, this);
}
