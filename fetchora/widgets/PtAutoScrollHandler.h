// PtAutoScrollHandler.h - scrolls a view while the pointer is held beyond its edges.
#ifndef FETCHORA_WIDGETS_PTAUTOSCROLLHANDLER_H
#define FETCHORA_WIDGETS_PTAUTOSCROLLHANDLER_H

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>

// Watches a rectangle in global screen coordinates. While its timer runs it
// looks at the pointer every interval and asks for one step of scrolling
// towards the edge the pointer is within zone pixels of (or beyond, with a
// zone of 0), at most once per interval. Main thread only.
class PtAutoScrollHandler : public QObject {
  Q_OBJECT

public:
  enum { kInterval = 120 };

  PtAutoScrollHandler(QObject* parent, const QRect& globalRect, int zone);
  ~PtAutoScrollHandler() override;

  void setRect(const QRect& globalRect) { mRect = globalRect; }
  const QRect& rect() const { return mRect; }
  void refreshTimer();
  void stopAutoScroll();
  bool isRunning() const { return mTimerId != 0; }
  void calcAutoScroll(const QPoint& global);
  void newPosition(const QPoint& global);

  // Milliseconds on the handler's clock; tests give their own clock.
  void setClock(std::function<qint64()> clock) {
    mClock = std::move(clock);
    restartClock();
  }

signals:
  void signalScrollUp();
  void signalScrollDown();
  void signalScrollLeft();
  void signalScrollRight();

protected:
  void timerEvent(QTimerEvent* event) override;

private:
  qint64 now() const { return mClock ? mClock() : mElapsed.elapsed(); }
  void restartClock() { mStart = now(); }
  qint64 sinceStart() const { return now() - mStart; }

  QElapsedTimer mElapsed;
  std::function<qint64()> mClock;
  qint64 mStart = 0;
  int mZone;
  QRect mRect;
  int mTimerId = 0;
  int mInterval = kInterval;
};

#endif
