//===- messaging/core/KelvraTalk.cpp - A messaging endpoint ---------------===//
#include "messaging/core/KelvraTalk.h"

#include <cstdlib>
#include <cstring>

#include "framework/runtime/KelvraLog.h"
#include "messaging/core/KelvraTalkConnector.h"
#include "messaging/core/KelvraTalkContext.h"
#include "messaging/core/Launch.h"
#include "messaging/core/Message.h"
#include "messaging/core/MessageGlobals.h"
#include "messaging/core/MsgHandler.h"
#include "messaging/core/PlatformServices.h"
#include "messaging/core/PrivateData.h"
#include "messaging/core/Specifier.h"
#include "messaging/transport/InterAppStream.h"

namespace NbObjects {
namespace {

using Message = KelvraTalk::Message;
using MsgHandler = KelvraTalk::MsgHandler;

// How long pumpOutgoing keeps renewing a queued message, counted from its first timestamp.
constexpr uint32_t kRetrySeconds = 600;

// A search for the word inside the text: "Received Result" asks for both notices, and the order of
// the words does not matter.
bool Asks(const Message& message, const char* word) {
  return std::strstr(message.responseRequest.data, word) != nullptr;
}

/// The event names of the exchange, in the program's log when its level
/// is above the default.
void LogEvent(const char* event, const Message& message) {
  if (KelvraCommon::GetLogLevel() > 3)
    KelvraCommon::LogString("KelvraTalk %s: %s from %s to %s #%u", event, message.type.data, message.sender.data,
                            message.target.data, message.serialNumber);
}

// For "Calyxo" and "Debug" the fields decide, and the first one set wins: received, then result,
// then error. With received at -1 and result at 12 the reason is kResult; with all three at -1 the
// message is a request. For other types the name alone decides.
int ReasonFor(const Message& message) {
  const SoString& type = message.type;
  if (type == "Calyxo" || type == "Debug") {
    if (message.received != -1)
      return MsgHandler::kReceived;
    if (message.result != -1)
      return MsgHandler::kResult;
    if (message.error != -1)
      return MsgHandler::kError;
    return MsgHandler::kRequest;
  }
  if (type == "Received")
    return MsgHandler::kReceived;
  if (type == "Result")
    return MsgHandler::kResult;
  if (type == "Error")
    return MsgHandler::kError;
  if (type == "Timeout")
    return MsgHandler::kTimeout;
  if (type == "Log")
    return MsgHandler::kLog;
  if (type == "Idle")
    return MsgHandler::kIdle;
  return MsgHandler::kOther;
}

// A script message with no body and no reply field set has nothing to run or to report; send
// refuses it and dispatch passes over it.
bool IsEmptyScript(const Message& m) {
  return m.type == "Calyxo" && m.body.length == 0 && m.received == -1 && m.result == -1 && m.error == -1;
}

// The last test catches a context that has been replaced as the process's current one. The waiting
// loops ask this on each round, so that they do not outlast the context they serve.
bool ContextEnding(KelvraTalkContext* context) {
  return context == nullptr || context->ending || KelvraTalk::isTerminating() || KelvraTalkContext::get() != context;
}

} // namespace

KelvraTalk::KelvraTalk(const char* specifier, MsgHandler* defaultHandler, bool isMain, KelvraTalkContext* context) {
  // Only a main endpoint that is given no context, in a process that has none, starts the
  // messaging itself. The flag remembers this, so that leaveContext knows it may have to end it
  // again.
  if (isMain && context == nullptr && KelvraTalkContext::get() == nullptr) {
    initialize(specifier, true);
    implicitContext = true;
  }
  const Specifier name(specifier, true);
  data = new KelvraTalkData::PrivateData(context, name);
  // getContext reads data, so the record must exist by now. When no context was passed in, it
  // falls back to the process's current one.
  KelvraTalkContext* owner = getContext();
  if (owner) {
    owner->addInstance(this);
    if (isMain)
      owner->setMain(this);
  }
  const SoString own = getName();
  Specifier bare(own.data);
  // Without the tag this is the part of the path that names the application; the full name follows
  // it and tells its endpoints apart.
  bare.setTag("");
  for (int i = 0; i < 2; ++i) {
    SoString path("/messages/");
    path += bare;
    path += "/";
    path += own;
    path += i == 0 ? "/in" : "/out";
    (i == 0 ? data->inbound : data->outbound).setDiagnosticsPath(path);
  }
  if (defaultHandler) {
    // Installing can hand back another handler, which is deleted here; addHandler returns it to
    // its caller instead.
    delete data->installHandler(defaultHandler);
    defaultHandler->attach(*this);
  }
}

KelvraTalk::~KelvraTalk() {
  // Must come before the delete, because leaveContext finds the context through data.
  leaveContext();
  delete data;
}

void KelvraTalk::leaveContext() {
  KelvraTalkContext* context = getContext();
  if (context == nullptr)
    return;
  context->removeInstance(this);
  // Messaging is ended only by the endpoint that started it, and only if no other endpoint is left
  // and the context is still the current one. The flag is cleared first, so a second call cannot
  // end it twice.
  if (implicitContext && context->getInstanceCount() == 0 && KelvraTalkContext::get() == context) {
    implicitContext = false;
    terminate();
  }
}

SoString KelvraTalk::getName() const { return data->getName(); }

void KelvraTalk::setName(const char* name) { data->setName(SoString(name)); }

KelvraTalkContext* KelvraTalk::getContext() const {
  KelvraTalkContext* own;
  {
    ObjectLock hold(*data);
    own = data->context;
  }
  // Outside the record's lock: the process-wide context lock comes first.
  return own ? own : KelvraTalkContext::get();
}

void KelvraTalk::setContext(KelvraTalkContext* context) {
  // Only a move to another context leaves the present one; a null goes straight to the record.
  if (context != nullptr)
    leaveContext();
  data->setContext(context);
}

// Handlers ------------------------------------------------------------------------------------

MsgHandler* KelvraTalk::addHandler(MsgHandler* handler) { return data->installHandler(handler); }

MsgHandler* KelvraTalk::findHandler(const char* type, long serial) { return data->findHandler(SoString(type), serial); }

MsgHandler* KelvraTalk::removeHandler(const char* type, long serial) {
  return data->removeHandler(SoString(type), serial);
}

bool KelvraTalk::removeHandlerObject(MsgHandler* handler) { return data->deleteHandler(handler); }

bool KelvraTalk::removeHandlers(long serial) { return data->deleteHandlersFor(serial); }

// Sending -------------------------------------------------------------------------------------

bool KelvraTalk::deliverLocally(KelvraTalk& target, const Message& message) {
  if (Asks(message, "Received")) {
    // The receipt is a copy with its ends swapped: message 42 from A to B becomes a "Received"
    // from B to A with received at 42. The request and timeout are cleared so that the receipt
    // does not ask for an answer itself.
    auto* receipt = new Message(message);
    receipt->target = message.sender;
    receipt->sender = message.target;
    receipt->responseRequest.assign("");
    receipt->timeout = 0;
    receipt->type.assign("Received");
    receipt->received = static_cast<int32_t>(message.serialNumber);
    receipt->serialNumber = message.serialNumber;
    // The receipt is for the sender: it goes to the sender's endpoint.
    KelvraTalk* sender = findInstance(message.sender.data, getContext());
    KelvraTalk& home = sender ? *sender : target;
    // add takes ownership when it returns true; on false the message still belongs to the caller
    // and is deleted.
    if (!home.data->inbound.add(receipt))
      delete receipt;
  }
  // The queue needs a message of its own, since the caller keeps the one passed in.
  auto* copy = new Message(message);
  // Written by this process: nothing to verify.
  copy->digestStatus.assign("");
  // Without this flag dispatch would turn away a script request.
  copy->digestVerified = true;
  if (!target.data->inbound.add(copy)) {
    delete copy;
    return false;
  }
  return true;
}

// The caller's message is changed: sender, serial number, target, timestamp and response request
// may be filled in. Without waiting, the result says whether the message was delivered at once, so
// one that was only queued gives false. With waiting, it says whether the exchange finished in
// time. Exceptions end here as false.
bool KelvraTalk::send(Message& message, bool allowLaunch, unsigned waitSeconds, const char* launchArguments) {
  try {
    if (IsEmptyScript(message))
      return false;
    // Known before any refusal, so that the error notice finds its way back.
    if (message.sender.length == 0)
      message.sender = getName();
    const Specifier target(message.target.data, true);
    if (target.length == 0)
      return sendError(message, "ERROR: INVALID SPECIFIER", 59, waitSeconds);
    // A time-out that the sender noticed itself is of no use to another endpoint, so it is not
    // sent there.
    if (message.type == "Timeout" && !(message.target == message.sender) &&
        message.getHeader("TIMEOUT_DETECTOR") == "SENDER")
      return false;
    KelvraTalkContext* context = getContext();
    // A number already set is kept, because replies carry the number of their request.
    if (message.serialNumber == 0)
      message.serialNumber = nextSerialNumber(context);
    message.target = target;
    message.timestamp = static_cast<int32_t>(KelvraTalkUtils::now());
    // When an answer is awaited, the receiver is also asked for a closing "Processed" notice. Its
    // arrival makes pumpIncoming remove the handlers of this serial number, which is what
    // waitForReply watches for.
    if (!(message.type == "Ignore") && !(message.type == "Debug") && !Asks(message, "Processed") &&
        (message.responseRequest.length != 0 || findHandler("", long(message.serialNumber)) != nullptr))
      message.responseRequest += " Processed";
    SoString text;
    // Turned into text only after the fields above are set, because the text is what goes out to
    // another process.
    if (!message.toString(text))
      return sendError(message, "ERROR: CAN'T STREAM MESSAGE TO STRING", 59, waitSeconds);
    LogEvent("SEND", message);

    bool delivered = false;
    KelvraTalk* local = context ? context->findInstance(target.data) : nullptr;
    if (local) {
      delivered = deliverLocally(*local, message);
    } else {
      InterAppStream* port = data->getStream();
      // If a message for the same target is still queued, this one is not sent ahead of it: it
      // joins the queue, and the order for that target is kept.
      if (port && data->outbound.findByTarget(target) == nullptr)
        delivered = port->send(target, text);
    }
    // An undelivered message for an endpoint of this process is neither launched for nor queued.
    if (!delivered && !local) {
      // Notices are sent with launching off, so a notice that cannot be delivered at once is not
      // put in the outgoing queue.
      if (!allowLaunch)
        return sendError(message, "ERROR: LAUNCHING IS SUPPRESSED", 59, waitSeconds);
      if (!target.isRunning()) {
        LogEvent("TARGET IS NOT RUNNING", message);
        LogEvent("LAUNCHING TARGET", message);
        if (!launchTarget(target.data, launchArguments, waitSeconds != 0, context))
          return sendError(message, "ERROR: TARGET COULD NOT BE LAUNCHED", 59, waitSeconds);
      }
      auto* queued = new Message(message);
      if (!data->outbound.add(queued))
        delete queued;
      transport::SignalTraffic(); // the messaging thread retries it
      LogEvent("ENQUEUED OUTGOING MESSAGE", message);
    }
    // A note to ourselves waits in the incoming queue under the same serial number. Its timeout is
    // one second longer than the message's, so 10 becomes 11, or 60 if there is none. The header
    // value "TARGET" leaves the detection to the other side.
    if (Asks(message, "Timeout") && !(message.getHeader("TIMEOUT_DETECTOR") == "TARGET")) {
      auto* detector = new Message;
      detector->sender = message.sender;
      detector->target = message.sender;
      detector->type.assign("Ignore");
      detector->responseRequest.assign("Timeout");
      detector->serialNumber = message.serialNumber;
      detector->timeout = message.timeout ? message.timeout + 1 : 60;
      if (!data->inbound.add(detector))
        delete detector;
    }
    if (waitSeconds == 0)
      return delivered;
    if (!delivered) {
      // Gives the target up to 3000 rounds of 100 milliseconds, about five minutes, to come up.
      // This time is not taken from waitSeconds, which begins to count in waitForReply.
      for (int i = 0; i < 3000 && !ContextEnding(context) && !target.isRunning(); ++i)
        sleepMilliseconds(100);
    }
    return waitForReply(message, waitSeconds);
  } catch (...) {
    return false;
  }
}

bool KelvraTalk::waitForReply(const Message& message, unsigned seconds) {
  KelvraTalkContext* context = getContext();
  const KelvraTalkUtils::Timer timer;
  // Each round pumps messages and then looks for handlers of this serial number; none left means
  // the exchange is over. If there was no handler to begin with, the first round already returns
  // true. Time running out or the context ending gives false.
  while (timer.elapsedMilliseconds() < double(seconds) * 1000.0) {
    if (ContextEnding(context))
      return false;
    pump(3, context);
    if (findHandler("", long(message.serialNumber)) == nullptr)
      return true;
    sleepMilliseconds(100);
  }
  return false;
}

// Takes ownership of notice on each path, even when the request did not ask for this kind, so
// callers must not touch it afterwards.
bool KelvraTalk::sendNotice(const Message& request, const char* kind, Message* notice) {
  if (!Asks(request, kind)) {
    delete notice;
    return false;
  }
  Message* made = notice ? notice : new Message;
  made->target = request.sender;
  // A request without a target is answered under this endpoint's own name.
  made->sender = request.target.length ? request.target : getName();
  made->responseRequest.assign("");
  made->timeout = 0;
  // A request with a version gets its own serial number back and the kind as the type. One without
  // a version keeps its type under a new number, so there only the received, result and error
  // fields tell what the reply is.
  if (request.version.length) {
    made->serialNumber = request.serialNumber;
    made->type.assign(kind);
  } else {
    made->type = request.type;
    made->serialNumber = nextSerialNumber(getContext());
  }
  // No launch and no waiting. The response request was cleared above, so if this send fails, its
  // own error notice finds no "Error" asked for and the calls end there.
  const bool sent = send(*made, false, 0, nullptr);
  delete made;
  return sent;
}

// Returns false in every case, so that send can report and leave in one statement.
bool KelvraTalk::sendError(const Message& request, const char* text, long code, unsigned waitSeconds) {
  LogEvent(text, request);
  auto* notice = new Message;
  notice->error = static_cast<int32_t>(request.serialNumber);
  notice->body.assign(text);
  notice->setHeader("Error-Code", code);
  sendNotice(request, "Error", notice);
  // Waiting makes sense only if a handler for the error exists; the wait pumps messages, which
  // lets that handler run before the caller goes on.
  if (waitSeconds && findHandler("Error", long(request.serialNumber)))
    waitForReply(request, waitSeconds);
  return false;
}

bool KelvraTalk::sendResult(const Message& request, const SoString& text) {
  // Starts from a copy of the request, so its headers travel back with the result; sendNotice then
  // sets the ends and the type.
  auto* notice = new Message(request);
  notice->result = static_cast<int32_t>(request.serialNumber);
  notice->body = text;
  return sendNotice(request, "Result", notice);
}

// Receiving -----------------------------------------------------------------------------------

bool KelvraTalk::hasIncoming() {
  if (!data->inbound.isEmpty())
    return true;
  InterAppStream* port = data->getStream();
  if (port == nullptr)
    return false;
  // Not a mere question: with nothing buffered the stream is pumped, which can bring in new data.
  return !port->isEmpty() || port->pump();
}

bool KelvraTalk::hasOutgoing() { return !data->outbound.isEmpty(); }

bool KelvraTalk::isBusy() {
  if (hasIncoming() || hasOutgoing())
    return true;
  if (KelvraTalkContext* context = getContext())
    if (KelvraTalkThread* thread = context->getThread())
      thread->setPingData("STATUS", "IDLE");
  return false;
}

void KelvraTalk::dispatch(Message& message) {
  if (IsEmptyScript(message))
    return;
  // The handler and the replies work on this copy, whose type may be rewritten below. pumpIncoming
  // still needs the original type afterwards.
  Message copy(message);
  // Worked out before the type is rewritten, so the reason still follows the message as it
  // arrived.
  const int reason = ReasonFor(message);
  const bool verifying = KelvraTalkData::MessageGlobals::get().isVerifying();
  // A script runs only from a text whose digest was verified (or one this
  // process wrote), whatever the registry says about checking.
  const bool accepted = message.digestVerified;
  // Two cases are refused: a message marked as rejected while checking is on, and a script request
  // that is not verified, even with checking off.
  if ((verifying && message.isRejected()) || (reason == MsgHandler::kRequest && !accepted)) {
    LogEvent("ERROR: MESSAGE REJECTED", message);
    sendError(copy, "ERROR: MESSAGE REJECTED", 53, 0);
    return;
  }
  // A handler for this type and serial number comes first; otherwise the general "Calyxo" handler
  // gets the message. With neither, it is dropped without a reply.
  MsgHandler* handler = findHandler(message.type.data, long(message.serialNumber));
  if (handler == nullptr)
    handler = findHandler("Calyxo", -1);
  if (handler == nullptr)
    return;
  // Handlers see the three reply types as "Calyxo" messages with the matching field set.
  if (message.type == "Received") {
    copy.received = 2;
    copy.type.assign("Calyxo");
  } else if (message.type == "Result") {
    copy.result = 3;
    copy.type.assign("Calyxo");
  } else if (message.type == "Error") {
    copy.error = 4;
    copy.type.assign("Calyxo");
  }
  SoString result;
  int code = 0;
  bool threw = false;
  // Read before the call, so that the test after it need not look into a handler that the call
  // itself may have removed.
  const unsigned long handlerSerial = handler->getSerial();
  try {
    code = handler->handleMessage(reason, copy, result);
  } catch (...) {
    threw = true;
  }
  // A handler bound to one serial number serves once; one for any serial number stays installed.
  if (handlerSerial != MsgHandler::kAnySerial && handlerSerial == message.serialNumber)
    removeHandlerObject(handler);
  // At most one reply goes out: an exception, a non-zero code with the handler's text as the
  // error, or the result. sendError logs before it checks what was asked for, so testing here also
  // keeps unwanted errors out of the log.
  if (threw) {
    if (Asks(copy, "Error"))
      sendError(copy, "Exception", -29, 0);
  } else if (code != 0) {
    if (Asks(copy, "Error"))
      sendError(copy, result.data, code, 0);
  } else if (Asks(copy, "Result")) {
    sendResult(copy, result);
  }
}

// Gathers what has arrived, then handles at most one message. True means that one was taken and
// dealt with, so a caller can repeat until false. The first argument is not used.
bool KelvraTalk::pumpIncoming(long, bool doDispatch) {
  try {
    data->inbound.purgeExpired();
    if (hasIncoming()) {
      if (InterAppStream* port = data->getStream()) {
        port->pump();
        // The empty loop takes in messages until the stream has no more to receive.
        while (port->receive()) {
        }
        while (!port->isEmpty()) {
          const SoString text = port->readAll();
          const char* at = text.data;
          const char* end = text.data + text.length;
          // One text can hold several messages back to back, and fromString returns where the next
          // one starts. If it does not advance, the rest of the text is given up; otherwise the
          // loop would not end.
          while (at < end) {
            auto* message = new Message;
            const char* next = message->fromString(at);
            at = next > at ? next : end;
            if (message->type == "Ignore") {
              delete message;
              continue;
            }
            LogEvent("RECEIVE", *message);
            // The receipt goes out before the message is queued, so it tells the sender of the
            // arrival and not of the handling.
            sendNotice(*message, "Received", nullptr);
            if (!data->inbound.add(message))
              delete message;
          }
        }
      }
    }
    // Without doDispatch the messages gathered above stay queued for a later call.
    if (!doDispatch || data->inbound.isEmpty())
      return false;
    // Taking the message out makes it ours, so each path below deletes it.
    Message* message = data->inbound.take();
    if (message == nullptr)
      return false;
    if (message->target.length == 0) {
      delete message;
      return false;
    }
    dispatch(*message);
    // A reference into the message, so it must not be used after the delete below.
    const SoString& type = message->type;
    const char* event = nullptr;
    // "Processed", "Error" and "Timeout" close an exchange: the handlers for their serial number
    // go, and no notice is sent back. Answering a "Processed" with another could go on without
    // end. Other types except "Ignore" are answered, if the sender asked for it.
    if (type == "Processed") {
      removeHandlers(long(message->serialNumber));
      event = "handled: Processed";
      LogEvent("PROCESSED CLEANUP", *message);
    } else if (type == "Error") {
      removeHandlers(long(message->serialNumber));
      event = "handled: error";
      LogEvent("PROCESSED ERROR", *message);
    } else if (type == "Timeout") {
      removeHandlers(long(message->serialNumber));
      event = "handled: time out";
      LogEvent("PROCESSED TIMEOUT", *message);
    } else if (!(type == "Ignore")) {
      sendNotice(*message, "Processed", nullptr);
      event = "processed";
      LogEvent("PROCESSED INCOMING MESSAGE", *message);
    }
    if (event)
      KelvraTalkData::forwardQueueEvent(*message, "FWDMESSAGES", data->inbound.getDiagnosticsPath(), event);
    delete message;
    return true;
  } catch (...) {
    return false;
  }
}

// Tries each queued message once and puts back those that did not go out. The result is false on
// every path.
bool KelvraTalk::pumpOutgoing() {
  try {
    if (data->outbound.isEmpty())
      return false;
    data->outbound.purgeExpired();
    SoVector<Message> setAside;
    SoVector<SoString> failed;
    InterAppStream* port = data->getStream();
    // The queue is emptied first and failures are kept aside; putting them back at once would make
    // this loop take them again.
    while (Message* message = data->outbound.take()) {
      SoString text;
      // A message that cannot be written as text, or for which there is no stream, is dropped and
      // not retried.
      if (port == nullptr || !message->toString(text)) {
        delete message;
        continue;
      }
      bool failedBefore = false;
      // A target that failed once is not tried again in this pass. If the first of two messages
      // for A fails, the second is set aside unsent, which keeps their order, while one for B
      // still goes out.
      for (int i = 0; i < failed.count && !failedBefore; ++i)
        failedBefore = *failed[i] == message->target;
      if (!failedBefore) {
        LogEvent("SEND ENQUEUED MESSAGE", *message);
        if (port->send(message->target, text)) {
          delete message;
          continue;
        }
        failed.append(new SoString(message->target));
      }
      setAside.append(message);
    }
    const uint32_t now = KelvraTalkUtils::now();
    for (int i = 0; i < setAside.count; ++i) {
      Message* message = setAside[i];
      // The timestamp is renewed on each pass, so the header keeps the first one; it is written
      // only when missing.
      SoString stamp = message->getHeader("QUEUESTAMP");
      if (stamp.length == 0) {
        message->setHeader("QUEUESTAMP", static_cast<long>(uint32_t(message->timestamp)));
        stamp = message->getHeader("QUEUESTAMP");
      }
      const uint32_t first = uint32_t(std::strtoul(stamp.data, nullptr, 10));
      // The difference is unsigned, so it stays right when the clock value wraps. With a first
      // stamp of 1000, a pass at 1599 renews the message and one at 1600 does not.
      if (now - first < kRetrySeconds) {
        message->timestamp = static_cast<int32_t>(now);
      } else {
        // Past the limit the first timestamp returns and the timeout is held between 1 and 599.
        // The deadline is then behind us: with 1000 and 599 it is 1599, and now is at least 1600.
        // The next purge works from these values.
        message->timestamp = static_cast<int32_t>(first);
        if (message->timeout == 0)
          message->timeout = 1;
        else if (message->timeout > 599)
          message->timeout = 599;
      }
      LogEvent("REQUEUED MESSAGE ", *message);
      if (!data->outbound.add(message))
        delete message;
    }
    // Only the target names are freed here; the messages set aside went back to the queue or were
    // deleted above.
    while (SoString* s = failed.removeAt(failed.count - 1))
      delete s;
    return false;
  } catch (...) {
    return false;
  }
}

} // namespace NbObjects
