//===- fetchora/ptplatform/public/includes/PtPostEvent.h ------------------===//
//
// Events and queued calls handed to an object's thread through Qt's queue.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_PTPOSTEVENT_H
#define FETCHORA_PTPLATFORM_PTPOSTEVENT_H

class QEvent;
class QObject;

// Qt hands a posted event, and a queued call, to the receiver's thread under
// a lock inside its own library, which a ThreadSanitizer build does not
// instrument: what the poster wrote before it posted would look unordered
// against what the receiver reads. These post as Qt does and, in such a
// build, also tell the sanitizer of the hand-over Qt's lock makes: a release
// when the event is posted (on the event, or for a queued call on the
// receiver's thread) and the matching acquire on the receiving thread just
// before Qt delivers it. Any thread may call them.

// QCoreApplication::postEvent: the receiver's thread owns the event from
// then on.
void PtPostEvent(QObject* receiver, QEvent* event);

// Marks the hand-over of a queued call (QMetaObject::invokeMethod with
// Qt::QueuedConnection) to the receiver's thread; called just before it.
void PtBeforeQueuedCall(const QObject* receiver);

#endif
