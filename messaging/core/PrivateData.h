//===- messaging/core/PrivateData.h - An endpoint's working state ---------===//
//
// The private record of a KelvraTalk endpoint: the stream through which it
// owns its port, its inbound and outbound queues and its handlers; the
// rule by which a process claims a port name; and small utilities of the
// messaging layer.
//
// A name taken by another program is claimed with the instances 1 to 8
// ("x_1" ... "x_8"); a specifier that has an instance is never
// renumbered. Handlers are found newest first: one of the wanted type and
// serial wins over a catch-all (serial -1) of that type, and an empty type
// finds any handler of the serial.
//
// The record's lock guards the handler list and the stream pointer; the
// queues have their own. Handlers are called outside the record's lock.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_CORE_PRIVATEDATA_H
#define MESSAGING_CORE_PRIVATEDATA_H

#include <memory>

#include "messaging/core/KelvraTalk.h"
#include "messaging/core/MessageQueue.h"
#include "messaging/runtime/SoLock.h"
#include "messaging/runtime/SoString.h"
#include "messaging/runtime/SoVector.h"
#include "messaging/runtime/XmlNode.h"

namespace NbObjects {

class InterAppStream;

/// A stream that owns its port under specifier, or under specifier with
/// an instance from 1 to 8 when the name is taken and has no instance;
/// null when none could be claimed.
InterAppStream* claimStream(const SoString& specifier);

namespace KelvraTalkData {

class PrivateData : public SoLockable {
public:
  PrivateData(KelvraTalkContext* context, const SoString& specifier);
  ~PrivateData() override;

  /// The stream's name; empty without a stream.
  SoString getName() const;
  void setName(const SoString& name);
  void setContext(KelvraTalkContext* context);
  InterAppStream* getStream() const;

  KelvraTalk::MsgHandler* findHandler(const SoString& type, long serial) const;
  KelvraTalk::MsgHandler* installHandler(KelvraTalk::MsgHandler* handler);
  KelvraTalk::MsgHandler* removeHandler(const SoString& type, long serial);
  bool deleteHandler(KelvraTalk::MsgHandler* handler);
  bool deleteHandlersFor(long serial);
  void describeHandlers(SoString& out, const SoString& prefix) const;

  KelvraTalkContext* context;
  InterAppStream* stream = nullptr;
  bool registeredInstance = false;
  MessageQueue inbound;
  MessageQueue outbound;
  SoVector<KelvraTalk::MsgHandler> handlers;
};

/// Gives a debugging tool that asked for queue events a description of
/// one (the message's diagnostics lines under path and a line with the
/// note); false when nobody asked or the message is not worth it.
bool forwardQueueEvent(const KelvraTalk::Message& message, const char* kind, const SoString& path,
                       const char* note);

} // namespace KelvraTalkData

namespace KelvraTalkUtils {

/// A stopwatch over the messaging layer's clock.
class Timer : public SoHeap {
public:
  Timer();
  double elapsedMilliseconds() const;

  double start;
};

/// Reads the line at text as path;flag;label;value (flag "0" or "1", path
/// and label not empty); the position after the line, or null for a
/// malformed line or the end of the text.
const char* parseDiagnosticsLine(const char* text, SoString& path, SoString& label, SoString& value,
                                 bool& hasChildren);
/// The local time of the given seconds since 1970 (now for null) as
/// "%H:%M:%S".
SoString timeText(const uint32_t* secondsSince1970);
/// Splits at blanks, "=", ";", quotes and colons, dropping empty tokens;
/// appends new strings (the caller deletes them) and answers the count.
int splitTokens(const char* text, SoVector<SoString>& tokens);
/// An element whose children are "CDATA" text nodes holding text, split
/// after the "]]" of every "]]>", so that each child can be written as a
/// CDATA section and no section holds "]]>".
std::unique_ptr<XmlNode> cdataXml(const char* text);

} // namespace KelvraTalkUtils

} // namespace NbObjects

#endif
