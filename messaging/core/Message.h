//===- messaging/core/Message.h - A message and its text wire format ------===//
//
// Every exchange of the messaging layer is one Message: a request, a reply
// notice, launch parameters, a time-out detector or a probe. Between
// processes it travels as text: header lines "name:value\n", one empty
// line, then Content-Length bytes of body. When digests are added the
// text begins with a "@KT>MD5" line whose value is the digest of the rest
// of the text (messaging/core/MessageGlobals.h).
//
// The format has no quoting: a header name cannot hold ":", CR or LF and a
// value cannot hold CR or LF, so setHeader refuses such texts rather than
// let them add lines to the wire text.
//
// A message owns its headers. setHeader, removeHeader and the parser take
// the message's own lock; otherwise a message is used by one thread at a
// time, the one that took it from a queue.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_CORE_MESSAGE_H
#define MESSAGING_CORE_MESSAGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "messaging/core/KelvraTalk.h"
#include "messaging/runtime/SoLock.h"
#include "messaging/runtime/SoString.h"

namespace NbObjects {

class KelvraTalk::Header : public SoHeap {
public:
  Header(const SoString& name, const SoString& value) : name(name), value(value) {}
  /// A value length of -1 takes the value up to its zero byte.
  Header(const char* name, int nameLength, const char* value, int valueLength)
      : name(name, nameLength), value(value, valueLength) {}

  SoString name;
  SoString value;
  Header* next = nullptr;
};

class KelvraTalk::Message : public SoLockable {
public:
  /// Type "Calyxo", version "2.05", timestamp now, reply numbers -1.
  Message();
  /// Copies every field and header; an empty type becomes "Calyxo".
  Message(const Message& other);
  Message& operator=(const Message&) = delete;
  ~Message() override;
  /// Back to what a new message is, keeping the buffers of its strings.
  void clear();

  // Headers
  /// Replaces the value of the header of that name or adds one at the
  /// front. Refused (false) for an empty name, a name holding ":", CR or
  /// LF, and a value holding CR or LF.
  bool setHeader(const char* name, const char* value);
  bool setHeader(const char* name, long value);
  /// The value of the first header of that name; empty when there is none.
  SoString getHeader(const char* name) const;
  void removeHeader(const char* name);

  // Predicates
  SoString getVersion() const { return version; }
  /// False for the reserved types ("Calyxo", "Debug", "Receive",
  /// "Received", "Result", "Error", "Idle", "Timeout", "Log", "Ignore",
  /// "Processed", "Launched").
  bool isCustomType() const;
  static bool isCustomType(const SoString& type);
  /// Past timestamp + timeout (with both above 0), or a detector ("Ignore")
  /// without a timeout.
  bool isExpired() const;
  /// Digest status "REJECTED" or "NODIGEST".
  bool isRejected() const;

  /// The diagnostics lines of the message under parentPath + "/msg" and
  /// its serial number.
  void addDiagnostics(SoString& out, const SoString& parentPath) const;

  // Wire format
  /// Appends the text; false (out untouched) without target or sender.
  bool toString(SoString& out) const;
  /// Reads one message from text (ended by its zero byte) and answers the
  /// position just after it, so that a buffer of several messages is read
  /// by calling again from there until the text ends. Never reads past
  /// the text.
  const char* fromString(const char* text);

  SoString target;
  SoString sender;
  int32_t timeout = 0;
  SoString type;
  SoString responseRequest;
  int32_t timestamp = 0;
  int32_t contentLength = 0;
  uint32_t serialNumber = 0;
  int32_t received = -1;
  int32_t result = -1;
  int32_t error = -1;
  Header* headers = nullptr;
  SoString body;
  SoString version;
  SoString digestStatus;
  /// True when the text carried a "@KT>MD5" line that matched the digest
  /// of the rest, whether or not verification is on, or when this process
  /// wrote the message itself.
  bool digestVerified = false;

private:
  void clearHeaders();
  /// Replaces the value of the header of that name, or puts a new one at
  /// the front, without the checks of setHeader; constant time. The bytes
  /// go straight into the header's strings (a value length of -1: up to
  /// the zero byte).
  void storeHeader(const char* name, std::size_t nameLength, const char* value, int valueLength);
  /// The header of each name in the list, so that a message of many
  /// headers is read in linear time. It names the list's headers only.
  std::unordered_map<std::string, Header*> headerIndex;
};

} // namespace NbObjects

#endif
