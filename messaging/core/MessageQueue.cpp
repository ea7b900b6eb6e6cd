//===- messaging/core/MessageQueue.cpp ------------------------------------===//
#include "messaging/core/MessageQueue.h"

#include <cstring>

#include "messaging/core/KelvraTalkContext.h"
#include "messaging/core/Message.h"
#include "messaging/core/PlatformServices.h"
#include "messaging/core/PrivateData.h"

namespace NbObjects::KelvraTalkData {
namespace {

using Message = KelvraTalk::Message;

// Keeps an endpoint's waiting messages in order, stamps them on arrival and hands them out or
// expires them. add takes a message over and take gives the next one to the caller; take,
// purgeExpired and the destructor pass what they drop to notifyTimeout before deleting it. Report
// forwards these steps to a diagnostics handler once a path is set. The queue's methods hold its
// lock meanwhile, so that handler runs with the lock held.
void Report(const Message& message, const SoString& path, const char* note) {
  if (path.length && message.type != "Debug")
    forwardQueueEvent(message, "FWDMESSAGES", path, note);
}

} // namespace

void notifyTimeout(Message& message, const SoString& diagnosticsPath) {
  // strstr finds "Timeout" anywhere in the request, so a list such as "Received Timeout" counts
  // too.
  if (std::strstr(message.responseRequest.data, "Timeout") == nullptr ||
      message.getHeader("TIMEOUT_DETECTOR") == "SENDER")
    return;
  KelvraTalk* main = KelvraTalk::getMainInstance(nullptr);
  Message notice;
  notice.target = message.sender;
  notice.sender = message.target;
  // Without a version or with "1.0" the notice keeps the message's type and gets a fresh serial
  // number. Any other version gets type "Timeout" and the original serial, so the sender can tell
  // which exchange ended.
  if (message.version.length == 0 || message.version == "1.0") {
    notice.type = message.type;
    notice.serialNumber = KelvraTalk::nextSerialNumber(nullptr);
  } else {
    notice.serialNumber = message.serialNumber;
    notice.type.assign("Timeout");
  }
  Report(message, diagnosticsPath, "timed out");
  if (main)
    main->send(notice, false, 0, nullptr);
}

MessageQueue::~MessageQueue() {
  ObjectLock hold(*this);
  // The loop ends when removeAt answers null for the empty list. Messages that have not expired
  // are notified as well, since this queue will no longer serve them.
  while (Message* message = messages.removeAt(0)) {
    notifyTimeout(*message, diagnosticsPath);
    delete message;
  }
}

bool MessageQueue::add(Message* message) {
  if (message == nullptr || message->sender.length == 0 || message->target.length == 0)
    return false;
  ObjectLock hold(*this);
  if (message->timestamp == 0)
    message->timestamp = static_cast<int32_t>(KelvraTalkUtils::now());
  if (message->timeout == 0)
    message->timeout = 600;
  messages.append(message);
  Report(*message, diagnosticsPath, "added");
  return true;
}

Message* MessageQueue::take() {
  ObjectLock hold(*this);
  SoVector<Message> setAside;
  Message* picked = nullptr;
  while (Message* message = messages.removeAt(0)) {
    if (message->isExpired()) {
      notifyTimeout(*message, diagnosticsPath);
      delete message;
    } else if (message->type == "Ignore") {
      // Kept out of the list during the loop; put back at once, the same detector could come up
      // again without end.
      setAside.append(message);
    } else {
      picked = message;
      Report(*message, diagnosticsPath, "picked");
      break;
    }
  }
  // The detectors go behind what is left: from detector D, then A and B, the call returns A and
  // leaves B, D.
  for (int i = 0; i < setAside.count; ++i)
    messages.append(setAside[i]);
  return picked;
}

void MessageQueue::purgeExpired() {
  ObjectLock hold(*this);
  for (int i = messages.count - 1; i >= 0; --i) {
    Message* message = messages.at(i);
    if (message == nullptr || !message->isExpired())
      continue;
    // Removed before the notice goes out, because the notice can re-enter this queue and must not
    // find a message about to be deleted.
    messages.removeAt(i);
    notifyTimeout(*message, diagnosticsPath);
    delete message;
    // A re-entrant call may have shortened the list: with i at 5 and 2 messages left, i becomes 2
    // and the loop's step moves it to 1, the last index.
    if (i > messages.count)
      i = messages.count;
  }
}

bool MessageQueue::isEmpty() const {
  ObjectLock hold(*this);
  return messages.count == 0;
}

int MessageQueue::count() const {
  ObjectLock hold(*this);
  return messages.count;
}

// The queue still owns the answer, so the pointer is good just until another call takes, expires
// or removes that message.
Message* MessageQueue::findByTarget(const SoString& target) const {
  ObjectLock hold(*this);
  for (int i = 0; i < messages.count; ++i)
    if (messages[i]->target == target)
      return messages[i];
  return nullptr;
}

void MessageQueue::setDiagnosticsPath(const SoString& path) {
  ObjectLock hold(*this);
  diagnosticsPath = path;
}

SoString MessageQueue::getDiagnosticsPath() const {
  ObjectLock hold(*this);
  return diagnosticsPath;
}

void MessageQueue::removeTimeoutDetectors(long serial) {
  if (serial == -1)
    return;
  ObjectLock hold(*this);
  for (int i = messages.count - 1; i >= 0; --i) {
    Message* m = messages[i];
    // All five marks must fit, so an ordinary message with the same serial stays. Detectors
    // dropped here send no notice.
    if (long(m->serialNumber) == serial && m->timeout > 0 && m->type == "Ignore" &&
        m->responseRequest == "Timeout" && m->target == m->sender) {
      messages.removeAt(i);
      delete m;
    }
  }
}

} // namespace NbObjects::KelvraTalkData
