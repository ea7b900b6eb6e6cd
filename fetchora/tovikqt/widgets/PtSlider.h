// PtSlider.h - the program's bitmap slider and its style.
#ifndef FETCHORA_TOVIKQT_WIDGETS_PTSLIDER_H
#define FETCHORA_TOVIKQT_WIDGETS_PTSLIDER_H

#include "fetchora/tovikqt/widgets/PtWindowStyle.h"

#include <QWidget>

class PtSlider;

// The slider's look, all from the program's bitmaps 322 to 331: the grip's
// size gives the handle length and the control thickness.
class PtSliderStyle : public PtWindowStyle {
  Q_OBJECT

public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
  QRect subElementRect(SubElement element, const QStyleOption* option,
                       const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override;
};

// A value in a range with line and page steps, clamped by its setters.
// valueChange() and rangeChange() tell the owner what changed.
class PtRangeControl {
public:
  PtRangeControl(int minValue, int maxValue, int lineStep, int pageStep, int value);
  virtual ~PtRangeControl() = default;

  int value() const { return mValue; }
  int minValue() const { return mMinValue; }
  int maxValue() const { return mMaxValue; }
  int lineStep() const { return mLineStep; }
  int pageStep() const { return mPageStep; }
  // A maximum below the minimum becomes the minimum.
  void setRange(int minValue, int maxValue);
  void setSteps(int lineStep, int pageStep);
  void setValue(int value);

  // The value's offset in 0..span (rounded to the nearest pixel), and back.
  int positionFromValue(int value, int span) const;
  int valueFromPosition(int position, int span) const;

protected:
  virtual void valueChange() {}
  virtual void rangeChange() {}
  int bound(int value) const;

private:
  int mMinValue, mMaxValue, mLineStep, mPageStep, mValue;
};

// The program's slider: a standard range slider whose groove and handle are
// bitmaps, whose handle shows a roll-over picture under the pointer, and on
// which a left click on the groove jumps to the pointer and starts a drag
// (there is no paging by clicks). Its height is fixed by the groove bitmap.
// Main thread only.
class PtSlider : public QWidget, public PtRangeControl {
  Q_OBJECT
  Q_PROPERTY(int minValue READ minValue WRITE setMinValue)
  Q_PROPERTY(int maxValue READ maxValue WRITE setMaxValue)
  Q_PROPERTY(int lineStep READ lineStep WRITE setLineStep)
  Q_PROPERTY(int pageStep READ pageStep WRITE setPageStep)
  Q_PROPERTY(int value READ value WRITE setValue)
  Q_PROPERTY(bool tracking READ tracking WRITE setTracking)
  Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation)
  Q_PROPERTY(TickSetting tickmarks READ tickmarks WRITE setTickmarks)
  Q_PROPERTY(int tickInterval READ tickInterval WRITE setTickInterval)

public:
  enum TickSetting { NoMarks = 0, Above = 1, Left = Above, Below = 2, Right = Below, Both = 3 };
  Q_ENUM(TickSetting)
  enum State { Idle = 0, Dragging = 1 };

  // Range 0 to 99, line step 1, page step 10, value 0.
  PtSlider(Qt::Orientation orientation, QWidget* parent, const char* name = nullptr);
  PtSlider(int minValue, int maxValue, int pageStep, int value, Qt::Orientation orientation,
           QWidget* parent, const char* name = nullptr);

  virtual void setOrientation(Qt::Orientation orientation);
  Qt::Orientation orientation() const { return mOrientation; }
  virtual void setTracking(bool on) { mTracking = on; }
  bool tracking() const { return mTracking; }
  virtual void setTickmarks(TickSetting setting);
  TickSetting tickmarks() const { return mTicks; }
  virtual void setTickInterval(int interval);
  int tickInterval() const { return mTickInterval; }

  void setMinValue(int minValue);
  void setMaxValue(int maxValue);
  void setLineStep(int step) { setSteps(step, pageStep()); }
  void setPageStep(int step) { setSteps(lineStep(), step); }

  // Where the handle is and which value it shows (they differ from the
  // value while dragging without tracking).
  int sliderPosition() const { return mSliderPos; }
  int sliderValue() const { return mSliderVal; }
  bool isDragging() const { return mState == Dragging; }
  bool isHovered() const { return mHover; }
  int tickmarkOffset() const { return mTickOffset; }
  int availableLength() const;
  QRect sliderRect() const;
  QRect grooveRect() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The style that every slider shares.
  static PtSliderStyle* smpStyle;

public slots:
  virtual void setValue(int value);
  void addStep();
  void subtractStep();

signals:
  void valueChanged(int value);
  void sliderPressed();
  void sliderMoved(int value);
  void sliderReleased();

protected:
  void valueChange() override;
  void rangeChange() override;

  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void init(const char* name);
  void applySizePolicy();
  void updateTickOffset();
  int handleLength() const;
  int thickness() const;
  int goodPart(const QPoint& point) const;
  int positionFromValue(int value) const;
  int valueFromPosition(int position) const;
  void moveSlider(int position);
  void reallyMoveSlider(int position);
  void resetState();

  int mSliderPos = 0;
  int mSliderVal = 0;
  int mClickOffset = 0;
  State mState = Idle;
  bool mTracking = true;
  int mTickOffset = 0;
  TickSetting mTicks = NoMarks;
  int mTickInterval = 0;
  Qt::Orientation mOrientation;
  bool mHover = false;
};

#endif
