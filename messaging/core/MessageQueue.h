//===- messaging/core/MessageQueue.h - An endpoint's message queue --------===//
//
// First in, first out, with expiry: a message added without a time-out
// gets 600 seconds, and an expired one leaves the queue with the
// "Timeout" notice its sender asked for. Time-out detectors (type
// "Ignore") stay in the queue until they expire or the exchange ends.
//
// Every operation takes the queue's lock, and time-out notices are sent
// while it is held: the lock is recursive, so a notice that comes back
// into the same queue on the same thread does not block.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_CORE_MESSAGEQUEUE_H
#define MESSAGING_CORE_MESSAGEQUEUE_H

#include "messaging/core/KelvraTalk.h"
#include "messaging/runtime/SoLock.h"
#include "messaging/runtime/SoString.h"
#include "messaging/runtime/SoVector.h"

namespace NbObjects::KelvraTalkData {

class MessageQueue : public SoLockable {
public:
  MessageQueue() = default;
  /// Gives every message still queued to notifyTimeout and deletes it.
  ~MessageQueue() override;

  /// Takes ownership; false (the caller deletes it) for null or a message
  /// without sender or target.
  bool add(KelvraTalk::Message* message);
  /// The first message that is neither expired nor a detector; null when
  /// there is none. Detectors stay, in their order.
  KelvraTalk::Message* take();
  void purgeExpired();
  bool isEmpty() const;
  int count() const;
  /// The first message for target; it stays in the queue.
  KelvraTalk::Message* findByTarget(const SoString& target) const;
  void setDiagnosticsPath(const SoString& path);
  SoString getDiagnosticsPath() const;
  /// The diagnostics lines of the queued messages under path: only "Log"
  /// messages for a path beginning with "/log", only the others otherwise.
  /// Answers how many were listed.
  int addDiagnostics(SoString& out, const SoString& path) const;
  /// Drops the time-out detectors of serial; nothing for -1.
  void removeTimeoutDetectors(long serial);

  SoVector<KelvraTalk::Message> messages;
  SoString diagnosticsPath;
};

/// Sends the "Timeout" notice an expiring message asked for, through the
/// context's main endpoint.
void notifyTimeout(KelvraTalk::Message& message, const SoString& diagnosticsPath);

} // namespace NbObjects::KelvraTalkData

#endif
