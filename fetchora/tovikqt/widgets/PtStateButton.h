// PtStateButton.h - the marching-ants frame, the image state button and the indeterminate progress
// bar.
#ifndef FETCHORA_TOVIKQT_WIDGETS_PTSTATEBUTTON_H
#define FETCHORA_TOVIKQT_WIDGETS_PTSTATEBUTTON_H

#include "fetchora/tovikqt/widgets/PtLabel.h"

#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QRegion>

#include <vector>

// A frame one pixel wide whose outline crawls as a diagonal cross-hatch,
// repainted every 200 ms from construction to destruction. Meant to outline
// a rectangle on top of another widget.
class CSelectionWidget : public QFrame {
  Q_OBJECT

public:
  explicit CSelectionWidget(QWidget* parent);

  void setCropRect(const QRect& rect) { mCropRect = rect; }
  QRect cropRect() const { return mCropRect; }
  // The hatch's brush origin at a millisecond (0 to 999) of the clock.
  static QPoint brushOrigin(int millisecond) { return QPoint(-millisecond / 7, -millisecond / 7); }

public slots:
  // Moves the frame onto the crop rectangle.
  void updateCropRegion();

signals:
  void activate();

protected:
  void timerEvent(QTimerEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  QRegion mMaskRegion;
  QRect mCropRect;
};

// An image button: shows a bitmap of the program's table at rest and the
// next bitmap while pressed, and emits signalClicked() for a left release
// inside it. Of the label's mouse signals only that one is emitted.
class PtStateButton : public PtLabel {
  Q_OBJECT

public:
  // The background argument plays no part in the drawing.
  PtStateButton(QWidget* parent, int pixmapId, const char* name = nullptr,
                QColor* background = nullptr);

  // Rest bitmap id, pressed bitmap id + 1; the button takes the rest
  // bitmap's size.
  void setPixmaps(int id);
  bool showsPressed() const { return mShowsPressed; }

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void showPressed(bool pressed);

  QPixmap mRestPixmap;
  QPixmap mPressedPixmap;
  bool mShowsPressed = false;
};

// An indeterminate progress bar 14 pixels high: four frames (bitmaps 529 to
// 532) between two end pieces (379), one frame further each paint while
// animating; shown, it repaints every 200 ms.
class AnimatedProgressWidget : public QWidget {
public:
  explicit AnimatedProgressWidget(QWidget* parent, const char* name = nullptr);

  // Showing starts the timer; hiding stops it and returns to the first
  // frame.
  void setVisible(bool visible) override;
  // Stops at the first frame and stays visible.
  virtual void stopAnimation();

  int frameIndex() const { return mFrameIndex; }
  bool isAnimating() const { return mAnimating; }

protected:
  void timerEvent(QTimerEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void killAnimationTimer();

  int mFrameIndex = 0;
  bool mAnimating = true;
  int mTimerId = 0;
  std::vector<QImage> mFrames;
};

#endif
