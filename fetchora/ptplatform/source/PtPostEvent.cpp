//===- fetchora/ptplatform/source/PtPostEvent.cpp -------------------------===//
//
// Posting through Qt's queue, with the hand-over marked for the thread
// sanitizer.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/public/includes/PtPostEvent.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>

namespace {

// Qt calls this on the receiving thread before it gives that thread any
// event; it never handles the event itself. A posted event was released on
// its own address; a queued call on the receiving thread's, since Qt makes
// the event that carries it.
bool AcquireBeforeDelivery(void** data)
{
  const QEvent* event = static_cast<const QEvent*>(data[1]);
  __tsan_acquire(const_cast<QEvent*>(event));
  if (event->type() == QEvent::MetaCall)
    __tsan_acquire(QThread::currentThread());
  return false;
}

// Registered before main, while the process has one thread: Qt's table of
// callbacks has no lock of its own.
const bool kDeliveryNoted = QInternal::registerCallback(QInternal::EventNotifyCallback, &AcquireBeforeDelivery);

} // namespace
#endif

void PtBeforeQueuedCall(const QObject* receiver)
{
#if defined(__SANITIZE_THREAD__)
  (void)kDeliveryNoted;
  if (receiver != nullptr)
    __tsan_release(receiver->thread());
#else
  (void)receiver;
#endif
}

void PtPostEvent(QObject* receiver, QEvent* event)
{
#if defined(__SANITIZE_THREAD__)
  (void)kDeliveryNoted;
  __tsan_release(event);
#endif
  QCoreApplication::postEvent(receiver, event);
}
