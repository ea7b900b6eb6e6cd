//===- messaging/core/PrivateData.cpp -------------------------------------===//
#include "messaging/core/PrivateData.h"

#include <cstring>
#include <ctime>

#include "messaging/core/KelvraTalkContext.h"
#include "messaging/core/Message.h"
#include "messaging/core/MsgHandler.h"
#include "messaging/core/PlatformServices.h"
#include "messaging/core/Specifier.h"
#include "messaging/transport/InterAppStream.h"

namespace NbObjects {

// Claims ports for endpoints, keeps an endpoint's stream and handlers, and writes and parses
// diagnostics text. claimStream tries the specifier as given, then, when it carries no instance,
// instances 1 to 8; the caller owns the open stream it gets. PrivateData owns a handler from
// installHandler until it is given back by removeHandler or a displacing install, or deleted; both
// of those methods search with findHandler. Handlers are deleted after the lock is released.
// parseDiagnosticsLine takes apart rows of the form that describeHandlers and forwardQueueEvent
// write.
InterAppStream* claimStream(const SoString& specifier) {
  if (specifier.length == 0)
    return nullptr;
  auto* stream = new InterAppStream(specifier);
  if (stream->isOpen())
    return stream;
  delete stream;
  if (KelvraTalk::Specifier::getInstance(specifier.data).length)
    return nullptr;
  for (int instance = 1; instance <= 8; ++instance) {
    KelvraTalk::Specifier numbered;
    numbered.assign(specifier.data, specifier.length);
    SoString number;
    number += instance;
    numbered.setInstance(number.data);
    stream = new InterAppStream(numbered);
    if (stream->isOpen())
      return stream;
    delete stream;
  }
  return nullptr;
}

namespace KelvraTalkData {
namespace {

bool SerialMatches(KelvraTalk::MsgHandler* handler, long serial) {
  // kAnySerial converted to long is -1, so a search for -1 matches the handlers that serve all
  // serials.
  return long(handler->getSerial()) == serial ||
         (serial == -1 && handler->getSerial() == KelvraTalk::MsgHandler::kAnySerial);
}

} // namespace

PrivateData::PrivateData(KelvraTalkContext* owner, const SoString& specifier) : context(owner) {
  stream = claimStream(specifier);
  // Registering a renumbered instance with the registry is declined by
  // every registry of this system, so registeredInstance stays false.
}

PrivateData::~PrivateData() {
  SoVector<KelvraTalk::MsgHandler> gone;
  {
    ObjectLock hold(*this);
    delete stream;
    stream = nullptr;
    // Emptied from the end, so the newest handler is deleted first. The loop needs removeAt to
    // answer null for -1, the index an empty list gives.
    while (KelvraTalk::MsgHandler* handler = handlers.removeAt(handlers.count - 1))
      gone.append(handler);
  }
  // Outside the lock: a launch handler's destructor reaches the context.
  for (int i = 0; i < gone.count; ++i)
    delete gone[i];
}

SoString PrivateData::getName() const {
  ObjectLock hold(*this);
  return stream ? stream->name : SoString();
}

void PrivateData::setName(const SoString& name) {
  ObjectLock hold(*this);
  if (stream && stream->name == name)
    return;
  // The old stream goes first, so that its port is free when the new name is claimed. If the claim
  // fails, the endpoint is left without a stream and getName answers an empty name.
  delete stream;
  stream = claimStream(name);
}

void PrivateData::setContext(KelvraTalkContext* owner) {
  ObjectLock hold(*this);
  context = owner;
}

InterAppStream* PrivateData::getStream() const {
  ObjectLock hold(*this);
  // The stream is still owned here: setName and the destructor delete it, so a caller must not
  // keep the pointer across either.
  return stream;
}

KelvraTalk::MsgHandler* PrivateData::findHandler(const SoString& type, long serial) const {
  ObjectLock hold(*this);
  KelvraTalk::MsgHandler* fallback = nullptr;
  // Searched from the newest, so a later handler wins over an earlier one of the same type and
  // serial. With catch-all A, then B for serial 7, then catch-all C, all of one type, serial 7
  // finds B and serial 9 finds C.
  for (int i = handlers.count - 1; i >= 0; --i) {
    KelvraTalk::MsgHandler* handler = handlers[i];
    // Without a type the serial alone decides, and no catch-all is used as a fallback; -1
    // therefore finds nothing.
    if (type.length == 0) {
      if (serial != -1 && long(handler->getSerial()) == serial)
        return handler;
      continue;
    }
    if (!(handler->getMessageType() == type))
      continue;
    if (SerialMatches(handler, serial))
      return handler;
    if (handler->getSerial() == KelvraTalk::MsgHandler::kAnySerial && fallback == nullptr)
      fallback = handler;
  }
  return fallback;
}

// Takes ownership of the handler and answers the one it displaces, which then belongs to the
// caller. Null means that nothing was displaced, that handler was null or that it was installed
// already.
KelvraTalk::MsgHandler* PrivateData::installHandler(KelvraTalk::MsgHandler* handler) {
  if (handler == nullptr)
    return nullptr;
  const long serial = long(handler->getSerial());
  KelvraTalk::MsgHandler* found = findHandler(handler->getMessageType(), serial);
  if (found == handler)
    return nullptr;
  if (found && long(found->getSerial()) != serial)
    found = nullptr; // a catch-all found for a specific handler stays
  ObjectLock hold(*this);
  if (found)
    handlers.remove(found);
  handlers.append(handler);
  return found;
}

KelvraTalk::MsgHandler* PrivateData::removeHandler(const SoString& type, long serial) {
  ObjectLock hold(*this);
  // findHandler takes the same lock again, which works because the lock is recursive. Holding it
  // across both steps keeps the handler in the list between the search and the removal; afterwards
  // the caller owns it.
  KelvraTalk::MsgHandler* found = findHandler(type, serial);
  if (found)
    handlers.remove(found);
  return found;
}

bool PrivateData::deleteHandler(KelvraTalk::MsgHandler* handler) {
  {
    ObjectLock hold(*this);
    int at = -1;
    // Compares addresses without touching the handler, so a pointer that is no longer in the list
    // just gives false.
    for (int i = handlers.count - 1; i >= 0 && at < 0; --i)
      if (handlers[i] == handler)
        at = i;
    if (at < 0)
      return false;
    handlers.removeAt(at);
  }
  delete handler;
  return true;
}

bool PrivateData::deleteHandlersFor(long serial) {
  // -1 is the serial of the catch-all handlers, which belong to no single exchange, so it is
  // refused.
  if (serial == -1)
    return false;
  SoVector<KelvraTalk::MsgHandler> gone;
  {
    ObjectLock hold(*this);
    // Runs backwards, because a removal shifts the later entries down and a forward loop would
    // skip one.
    for (int i = handlers.count - 1; i >= 0; --i)
      if (long(handlers[i]->getSerial()) == serial)
        gone.append(handlers.removeAt(i));
  }
  inbound.removeTimeoutDetectors(serial);
  // Deleted outside the lock: a launch handler's destructor reaches back.
  for (int i = 0; i < gone.count; ++i)
    delete gone[i];
  // The answer counts handlers alone; detectors dropped from the queue do not make it true.
  return gone.count > 0;
}

void PrivateData::describeHandlers(SoString& out, const SoString& prefix) const {
  ObjectLock hold(*this);
  // With prefix "/apps", name "demo" and two handlers, the first row is
  // "/apps/demo/handler;1;Handler;2;". The 1 marks a row with children; the handlers follow below
  // that path as rows with 0.
  SoString h(prefix);
  h += "/";
  h += getName();
  h += "/handler";
  out += h;
  out += ";1;Handler;";
  out += static_cast<long>(handlers.count);
  out += ";\n";
  for (int i = 0; i < handlers.count; ++i) {
    const SoString type = handlers[i]->getMessageType();
    out += h;
    out += "/";
    out += type;
    out += ";0;";
    out += type;
    out += ";";
    if (handlers[i]->getSerial() == KelvraTalk::MsgHandler::kAnySerial) {
      out += "for all messages;\n";
    } else {
      out += "for only msg #";
      out += static_cast<unsigned long>(handlers[i]->getSerial());
      out += ";\n";
    }
  }
}

bool forwardQueueEvent(const KelvraTalk::Message& message, const char* kind, const SoString& path,
                       const char* note) {
  if (message.type == "Debug" || message.type == "Log" || (message.type == "Calyxo" && message.body.length == 0))
    return false;
  KelvraTalk* main = KelvraTalk::getMainInstance(nullptr);
  if (main == nullptr)
    return false;
  KelvraTalk::MsgHandler* handler = main->findHandler(kind, -1);
  if (handler == nullptr)
    return false;
  KelvraTalk::Message event;
  event.setHeader("MsgRoot", path.data);
  message.addDiagnostics(event.body, path);
  if (note && *note) {
    const uint32_t stamp = uint32_t(message.timestamp);
    // With path "/q", serial 42 and note "added" this appends a row such as
    // "/q/msg42;1;msg[12:30:05];added;".
    event.body += path;
    event.body += "/msg";
    event.body += static_cast<unsigned long>(message.serialNumber);
    event.body += ";1;msg[";
    event.body += KelvraTalkUtils::timeText(&stamp);
    event.body += "];";
    event.body += note;
    event.body += ";\n";
  }
  SoString result;
  // The queue calls this with its lock held and in the middle of its own steps, so an exception
  // from the handler becomes false instead of cutting those steps off.
  try {
    return handler->handleMessage(KelvraTalk::MsgHandler::kOther, event, result) == 0;
  } catch (...) {
    return false;
  }
}

} // namespace KelvraTalkData

namespace KelvraTalkUtils {

Timer::Timer() : start(currentTimeMilliseconds()) {}

// Both readings come from currentTimeMilliseconds, so the result follows the manual clock and also
// any change of the system time in between.
double Timer::elapsedMilliseconds() const { return currentTimeMilliseconds() - start; }

// Reads one row and answers where the next begins. Null ends a caller's loop, at the end of the
// text as well as at a malformed row; the three texts are then empty and hasChildren is left as it
// was.
const char* parseDiagnosticsLine(const char* text, SoString& path, SoString& label, SoString& value,
                                 bool& hasChildren) {
  path.assign("");
  label.assign("");
  value.assign("");
  if (text == nullptr || *text == 0)
    return nullptr;
  const char* lineEnd = std::strchr(text, '\n');
  const char* next = lineEnd ? lineEnd + 1 : text + std::strlen(text);
  if (lineEnd == nullptr)
    lineEnd = next;
  auto field = [&](const char*& at) {
    // The search stops at the line end, so a row short of fields cannot take text from the next
    // one. Afterwards at stands behind the semicolon, or at the line end when there was none.
    const char* semi = static_cast<const char*>(std::memchr(at, ';', std::size_t(lineEnd - at)));
    const char* end = semi ? semi : lineEnd;
    SoString f(at, static_cast<int>(end - at));
    at = semi ? semi + 1 : lineEnd;
    return std::make_pair(f, semi != nullptr);
  };
  const char* at = text;
  auto [p, hasFlag] = field(at);
  if (p.length == 0 || !hasFlag)
    return nullptr;
  auto [flag, hasLabel] = field(at);
  if (!hasLabel || !(flag == "0" || flag == "1"))
    return nullptr;
  // The label may be the last field: "/a;0;Name" is accepted and gives an empty value.
  auto [l, more] = field(at);
  (void)more;
  if (l.length == 0)
    return nullptr;
  auto [v, rest] = field(at);
  (void)rest;
  path = p;
  label = l;
  value = v;
  hasChildren = flag == "1";
  return next;
}

SoString timeText(const uint32_t* secondsSince1970) {
  const time_t when = secondsSince1970 ? time_t(*secondsSince1970) : time_t(KelvraTalkUtils::now());
  struct tm local;
  char text[32] = "";
  // When the time cannot be converted, text keeps its initial zero and the answer is empty.
  if (::localtime_r(&when, &local))
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
  SoString out(text);
  if (out.length && out.data[out.length - 1] == '\n')
    out.truncate(out.length - 1);
  return out;
}

// Appends to what tokens already holds and answers the total, not the number added. Separators in
// a row make no empty tokens: name="a b" gives name, a and b.
int splitTokens(const char* text, SoVector<SoString>& tokens) {
  if (text == nullptr)
    return tokens.count;
  const char* at = text;
  while (*at) {
    const std::size_t run = std::strcspn(at, " =;\"':");
    if (run > 0)
      tokens.append(new SoString(at, static_cast<int>(run)));
    at += run;
    if (*at)
      ++at;
  }
  return tokens.count;
}

std::unique_ptr<XmlNode> cdataXml(const char* text) {
  auto element = std::make_unique<XmlNode>(XmlNode::kElement, std::string());
  std::string rest = text ? text : "";
  // A CDATA section cannot contain "]]>", so the text is cut inside that mark: "a]]>b" becomes
  // "a]]" and ">b". The remainder begins with ">", so the same mark is not found twice.
  for (std::size_t end = rest.find("]]>"); end != std::string::npos; end = rest.find("]]>")) {
    element->append(std::make_unique<XmlNode>(XmlNode::kText, "CDATA", rest.substr(0, end + 2)));
    rest.erase(0, end + 2);
  }
  // Appended even when nothing remains, so a null or empty text still gives an element with one
  // empty CDATA node.
  element->append(std::make_unique<XmlNode>(XmlNode::kText, "CDATA", rest));
  return element;
}

} // namespace KelvraTalkUtils

} // namespace NbObjects
