// PtEvent.h - the download program's own Qt events, and the thumbnail updates that workers post.
#ifndef FETCHORA_SHELL_PTEVENT_H
#define FETCHORA_SHELL_PTEVENT_H

#include "fetchora/ptplatform/gui/PtPixmap.h"

#include <QEvent>

#include <vector>

// An event with one of the program's own type numbers (at or above
// QEvent::User), kept as given.
class QCustomEvent : public QEvent {
public:
  explicit QCustomEvent(int type) : QEvent(static_cast<QEvent::Type>(type)) {}
};

class IPtEvent {
public:
  virtual ~IPtEvent() = default;
  // The id of the view that asked for the work the event reports.
  virtual unsigned int requestorId() const = 0;
};

// Base of every event the program posts between its threads. Events are made
// on any thread and posted with QCoreApplication::postEvent, which takes
// ownership; they are handled on the main thread.
class PtEvent : public QCustomEvent, public IPtEvent {
public:
  PtEvent(int type, unsigned int requestorId) : QCustomEvent(type), mRequestorId(requestorId) {}
  ~PtEvent() override;

  unsigned int requestorId() const override { return mRequestorId; }

private:
  unsigned int mRequestorId;
};

// One thumbnail result for one media item. Copies share the pixmap.
struct PtImageUpdate {
  enum ReceiverStatus { kDelivered = 0, kCancelled = 1, kFailed = 2 };

  PtImageUpdate() = default;
  PtImageUpdate(unsigned int mediaId, const PtPixmap& pixmap, ReceiverStatus status)
      : mMediaId(mediaId), mPixmap(pixmap), mStatus(status)
  {
  }

  unsigned int mMediaId = 0;
  PtPixmap mPixmap;
  ReceiverStatus mStatus = kDelivered;
};

// Event type numbers of the shell.
enum { kPtImageViewUpdateEvent = 1103 };

// Thumbnail updates for a view, in the order they were made.
class PtImageViewUpdateEvent : public PtEvent {
public:
  PtImageViewUpdateEvent(int type, unsigned int requestorId) : PtEvent(type, requestorId) {}
  ~PtImageViewUpdateEvent() override;

  void push_back(const PtImageUpdate& update) { mUpdates.push_back(update); }
  const std::vector<PtImageUpdate>& updates() const { return mUpdates; }

private:
  std::vector<PtImageUpdate> mUpdates;
};

#endif
