//===- messaging/core/ThreadHandlers.cpp - The ping protocol --------------===//
#include "messaging/core/ThreadHandlers.h"

#include <cstdlib>
#include <cstring>

#include "messaging/core/Diagnostics.h"
#include "messaging/core/KelvraTalkConnector.h"
#include "messaging/core/KelvraTalkContext.h"
#include "messaging/core/KelvraTalkThread.h"
#include "messaging/core/Message.h"
#include "messaging/core/PlatformServices.h"
#include "messaging/core/PrivateData.h"
#include "messaging/core/SharedStream.h"
#include "messaging/core/Specifier.h"

namespace NbObjects {
namespace {

using Specifier = KelvraTalk::Specifier;
using Message = KelvraTalk::Message;

bool Counts(const SoString& answer) {
  return !(answer == "UNDEFINED") && !(answer == "ISNOTINSTALLED") && !(answer == "ISNOTRUNNING") &&
         !(answer == "MSGTOSTRINGERROR") && !(answer == "INVALIDSPEC");
}

/// The thread specifier of one specifier at a time, kept while the same
/// one is asked again: a thread pings the same targets, and is itself,
/// over and over.
class ThreadSpecifierCache {
public:
  const SoString& of(const SoString& specifier) {
    if (!known || !(specifier == asked)) {
      asked = specifier;
      answer = makeThreadSpecifier(Specifier(specifier.data));
      known = true;
    }
    return answer;
  }

private:
  bool known = false;
  SoString asked;
  SoString answer;
};

SoString PingOne(InterAppStream& stream, const SoString& target, bool asRequest, const char* key, uint32_t serial,
                 unsigned timeoutSeconds, const char* body) {
  thread_local ThreadSpecifierCache targets;
  thread_local ThreadSpecifierCache selves;
  const SoString threadSpecifier = targets.of(target);
  if (threadSpecifier.length == 0)
    return SoString("INVALIDSPEC");
  const SoString own = KelvraTalk::getOwnSpecifier();
  if (threadSpecifier == stream.name || (own.length && threadSpecifier == selves.of(own)))
    return SoString("UNDEFINED");
  // One request per thread, written again for each ping: its text holds
  // only what is set here and what it was made with, which nothing else
  // changes; making and freeing a message for every ping costs more than
  // writing its text.
  thread_local Message request;
  request.target = threadSpecifier;
  request.sender = stream.name;
  request.type.assign("ping");
  request.serialNumber = serial;
  request.timeout = static_cast<int32_t>(timeoutSeconds);
  const char* const header = asRequest ? "ECHO_REQUEST" : "ECHO_RESPONSE";
  request.removeHeader(asRequest ? "ECHO_RESPONSE" : "ECHO_REQUEST");
  if (!request.setHeader(header, key && *key ? key : "ECHO_REQUEST"))
    request.removeHeader(header); // a refused key leaves no earlier one
  request.body.assign(body ? body : "");
  SoString text;
  if (!request.toString(text))
    return SoString("MSGTOSTRINGERROR");
  // What an earlier ping left unread is no answer to this one. The port
  // takes only answers: once each ping read its own, there is nothing.
  if (sharedStreamUnread() != UnreadTraffic::None) {
    while (stream.pump())
      while (stream.receive()) {
      }
    stream.readAll();
    sharedStreamDrained();
  }
  const KelvraTalkUtils::Timer timer;
  bool sent = stream.send(threadSpecifier, text);
  // Once sent, until its answer is read, this ping's answer may come when
  // nobody waits for it any longer.
  struct Unanswered {
    const bool& sent;
    bool read = false;
    ~Unanswered() {
      if (sent && !read)
        noteSharedStreamUnread(UnreadTraffic::Possible);
    }
  } unanswered{sent};
  // A missing port is asked about only when the send failed: a send to it
  // fails anyway, and a probe of a live port would be one more connection
  // that wakes the answering thread for every ping.
  if (!sent && stream.isNameFree(threadSpecifier)) {
    Specifier bare(target.data);
    bare.setTag("");
    return SoString(bare.isInstalled() ? "ISNOTRUNNING" : "ISNOTINSTALLED");
  }
  if (timeoutSeconds < 1)
    return SoString(sent ? "NOERROR" : "UNDEFINED");
  const double wait = double(timeoutSeconds) * 1000.0;
  while (stream.isEmpty() && !KelvraTalk::isTerminating()) {
    const double left = wait - timer.elapsedMilliseconds();
    if (left <= 0)
      break;
    if (!sent) {
      sent = stream.send(threadSpecifier, text);
      if (!sent)
        sleepMilliseconds(10);
      continue;
    }
    // The next wait asks the port again: one pass over what this one
    // found is enough.
    stream.waitReadable(left < 100 ? int(left) + 1 : 100);
    stream.pumpOnce();
    stream.receive();
  }
  if (!sent)
    return SoString("UNDEFINED");
  if (stream.isEmpty())
    return SoString("Timeout");
  const SoString reply = stream.readAll();
  unanswered.read = true;
  if (stream.receive()) // more than the answer came: the next ping drops it
    noteSharedStreamUnread(UnreadTraffic::Once);
  thread_local Message answer; // read afresh into one message, as request
  answer.clear();
  answer.fromString(reply.data);
  const SoString echo = answer.getHeader("ECHO_REQUEST");
  return echo == "SEE BODY" ? answer.body : echo;
}

/// Every endpoint's lines under path, with the count line first.
void EndpointLines(SoString& out, KelvraTalkContext& context, const char* root, const SoString& p,
                   const SoString& s, const char* label) {
  ObjectLock inUse(context.instancesInUse);
  SoString top(root);
  diagnostics::Line(out, top, true, label, SoString());
  top += p;
  const int count = context.getInstanceCount();
  diagnostics::Line(out, top, true, s.data, SoString() += static_cast<long>(count));
  for (int i = 0; i < count; ++i)
    if (KelvraTalk* instance = context.getInstance(i))
      instance->addDiagnostics(out, top);
}

} // namespace

SoString makeThreadSpecifier(const SoString& specifier) {
  const Specifier s(specifier.data);
  if (s.getName().length == 0)
    return SoString();
  return Specifier::build(s.getName(), s.getInstance(), s.getVersion(), s.getLocale(), SoString("thread"));
}

SoString makeLaunchParamsSpecifier(const SoString& specifier) {
  const Specifier s(specifier.data);
  if (s.getName().length == 0)
    return SoString();
  return Specifier::build(s.getName(), SoString(), s.getVersion(), s.getLocale(), SoString("launchparams"));
}

KelvraTalkThread* getContextThread() {
  KelvraTalkContext* context = KelvraTalkContext::get();
  return context ? context->getThread() : nullptr;
}

SoString pingApplication(const SoString& specifier, const char* key, unsigned timeoutSeconds, const char* body) {
  InterAppStream* stream = getSharedStream();
  if (stream == nullptr || !stream->isOpen())
    return SoString("NOINTERAPPSTREAM");
  return ping(specifier, true, key, uint32_t(std::rand()), timeoutSeconds, body, nullptr);
}

SoString ping(const SoString& specifier, bool asRequest, const char* key, uint32_t serial, unsigned timeoutSeconds,
              const char* body, int* answeredCount) {
  InterAppStream* stream = getSharedStream();
  if (stream == nullptr || !stream->isOpen())
    return SoString();
  if (answeredCount)
    *answeredCount = 0;
  if (!(specifier == "allRunningApps"))
    return PingOne(*stream, specifier, asRequest, key, serial, timeoutSeconds, body);
  SoString answer;
  KelvraTalkConnector* registry = getConnector();
  const int count = registry ? registry->getTargetCount() : 0;
  for (int i = 0; i < count; ++i) {
    answer = PingOne(*stream, registry->getTarget(i), asRequest, key, serial, timeoutSeconds, body);
    if (answeredCount && Counts(answer))
      ++*answeredCount;
  }
  return answer;
}

// The answering side ----------------------------------------------------------------------

int ThreadMainMsgHandler::handleMessage(int, Message& message, SoString& reply) {
  if (!(message.type == "ping") || thread == nullptr)
    return 0;
  const SoString request = message.getHeader("ECHO_REQUEST");
  if (request.length == 0) {
    const SoString response = message.getHeader("ECHO_RESPONSE");
    if (response.length)
      if (KelvraTalk::MsgHandler* handler = thread->getPingHandler(response.data)) {
        SoString none;
        return handler->handleMessage(kResult, message, none);
      }
    return 0;
  }
  if (const char* equals = std::strchr(request.data, '=')) {
    const SoString key(request.data, static_cast<int>(equals - request.data));
    const SoString value(equals + 1);
    if (!(key == "FWDMESSAGES") && !(key == "FWDLOGS") && !(key == "FWDERRORS"))
      return 0;
    if (KelvraTalk* main = KelvraTalk::getMainInstance(thread->context)) {
      if (value.length)
        delete main->addHandler(new ThreadForwardMsgHandler(value, key));
      else
        delete main->removeHandler(key.data, -1);
    }
    thread->setPingData(key.data, value.data);
    reply = value;
    return 0;
  }
  if (KelvraTalk::MsgHandler* handler = thread->getPingHandler(request.data))
    return handler->handleMessage(kRequest, message, reply);
  const SoString value = thread->getPingData(request.data);
  reply = value.length ? value : SoString("UNDEFINED");
  return 0;
}

int ThreadLaunchedMsgHandler::handleMessage(int, Message& message, SoString& reply) {
  Specifier sender(message.sender.data);
  sender.setTag("");
  sender.setInstance("");
  SoString key("LAUNCHPARAMS:");
  key += sender;
  if (KelvraTalkThread* thread = getContextThread())
    thread->setPingData(key.data, "");
  reply.assign("LAUNCHED");
  return 0;
}

int ThreadDiagnosticsMsgHandler::handleMessage(int reason, Message& message, SoString& reply) {
  if (reason != kRequest)
    return 0;
  reply.assign("SEE BODY");
  SoString report;
  getDiagnostics(report, true);
  message.body = report;
  return 0;
}

int ThreadInfoMsgHandler::handleMessage(int reason, Message& message, SoString& reply) {
  if (reason != kRequest)
    return 0;
  reply.assign("SEE BODY");
  SoString words = message.body;
  if (words.length == 0 || words == "all")
    words.assign("context,thread,messages,connector");
  SoString out;
  KelvraTalkContext* context = KelvraTalkContext::get();
  const SoString s = KelvraTalk::getOwnSpecifier();
  SoString p("/");
  p += s;
  SoString head(p);
  head += ";1;";
  head += s;
  head += ';';
  head += localStatus();
  head += ";\n";
  if (std::strstr(words.data, "context")) {
    out += head;
    localContextDiagnostics(out, p);
  }
  if (std::strstr(words.data, "thread")) {
    out += head;
    localThreadDiagnostics(out, p);
  }
  if (context && std::strstr(words.data, "messages"))
    EndpointLines(out, *context, "/messages", p, s, "Messages");
  if (context && std::strstr(words.data, "log"))
    EndpointLines(out, *context, "/log", p, s, "Log");
  if (std::strstr(words.data, "connector"))
    if (KelvraTalkConnector* registry = getConnector())
      registry->writeDiagnostics(out, SoString());
  message.body = out;
  return 0;
}

int ThreadForwardMsgHandler::handleMessage(int, Message& message, SoString&) {
  KelvraTalk* main = KelvraTalk::getMainInstance(nullptr);
  if (main == nullptr || target.length == 0)
    return 0;
  const Specifier to(target.data, true);
  if (!to.isRunning())
    return 0;
  Message forward(message);
  forward.target = to;
  forward.sender = main->getName();
  forward.type.assign("Debug");
  forward.timeout = 0;
  forward.setHeader("Command", kind.data);
  main->send(forward, false, 0, nullptr);
  return 0;
}

} // namespace NbObjects
