//===- messaging/scripting/KelvraTalkLiveObject.h - Messages for scripts --===//
//
// NbObjects::KelvraTalkLiveObject is an instance of the script class
// "KelvraTalk": one message that a script fills in (target, type, body,
// headers, timeout) and sends, or one that arrived and is handed to a
// script callback. The class object with the class-level members is
// KelvraTalkLiveObjectFactory (KelvraTalkLiveObjectFactory.h).
//
// Sending installs, for each callback function the object has ("onReceived",
// "onResult", "onError", "onTimeout", "onLaunched"; a custom message type
// is appended to the name, as in "onResultPing"), a GenericMsgHandler on the
// sending endpoint and asks only for those replies. A reply calls the
// function with the arriving message wrapped in a new instance. The
// wrapper does not own the message; when the script keeps it past the
// call it is detached onto a new empty message of its own, and a headers
// object read during the call keeps a copy of the headers it showed, so
// neither ever reads the arriving message after the call.
//
// CalyxoHandler is the default handler of the program's main endpoint: a
// request goes to the class-level KelvraTalk.onReceive of its engine, a
// reply no instance claims to the class-level function of its kind
// ("KelvraTalk.onResult"). It runs a script only for a message that was
// accepted (its digest verified, or written by this process).
//
// Header names and values from scripts and from "tovik-kelvratalk:" URLs
// go through the message's checks: a name that is empty or holds ":", CR
// or LF, or a value with CR or LF, is refused with error 19.
//
// Everything runs on the thread that runs scripts and pumps messages; the
// default handler holds the library's lock while it runs.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_SCRIPTING_KELVRATALKLIVEOBJECT_H
#define MESSAGING_SCRIPTING_KELVRATALKLIVEOBJECT_H

#include <cstdint>

#include "messaging/core/KelvraTalk.h"
#include "messaging/core/MsgHandler.h"
#include "messaging/runtime/SoString.h"
#include "scriptruntime/nbcore/LiveObject.h"

namespace RiReravi {
class Engine;
}

namespace NbObjects {

class HeaderObject;

class KelvraTalkLiveObject : public NbCore::LiveObject {
public:
  class GenericMsgHandler;
  class CalyxoHandler;

  enum MemberID : uint32_t {
    kSender = 1,
    kTarget = 2,
    kTimeout = 3,
    kType = 4,
    kBody = 5,
    kHeaders = 6,
    kSend = 101,
    kSendResult = 102,
    kPump = 103,
  };

  /// Wraps message (not owned); null: a new empty message of its own.
  explicit KelvraTalkLiveObject(KelvraTalk::Message* message = nullptr);
  ~KelvraTalkLiveObject() override;

  /// Construction from a "tovik-kelvratalk:" URL (an object that owns its
  /// message, with an argument); otherwise the base's.
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  int32_t call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result, NbCore::Error* error) override;

  KelvraTalk::Message* message() const { return fMessage; }
  bool ownsMessage() const { return fOwnsMessage; }
  /// Gives the object a new empty message of its own; its headers object
  /// keeps a copy of the headers it showed.
  void detach();

  /// The text of bytes (UTF-8) and back.
  static NbCore::String decode(const SoString& bytes);
  static SoString encode(const NbCore::String& text);

protected:
  /// The class object: no message, the class table.
  struct ClassObjectTag {};
  explicit KelvraTalkLiveObject(ClassObjectTag);

  /// The reply handler of kind for this object's message on endpoint.
  void installHandler(RiReravi::Engine* engine, KelvraTalk* endpoint, const char* kind);

  HeaderObject* fHeaders = nullptr;
  KelvraTalk::Message* fMessage = nullptr;
  bool fOwnsMessage = false;

private:
  int32_t send(const NbCore::Array& arguments, NbCore::Variant& result);
  int32_t initializeFromURL(const NbCore::Variant& url, NbCore::Error* error);
  HeaderObject* headers();
};

/// The script class "KelvraTalkHeaders": the headers of one message, each
/// a property of its name; any name assigned to becomes a header.
class HeaderObject : public NbCore::LiveObject {
public:
  explicit HeaderObject(KelvraTalk::Message* message);
  ~HeaderObject() override;

  int32_t getIDForName(const NbCore::String& name, uint32_t& id, int32_t& kind, uint32_t flags) const override;
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;

  /// Shows a copy of the current headers from now on (the message goes).
  void keepCopy();

private:
  NbCore::LivePropertyManager fManager;
  KelvraTalk::Message* fMessage;
  KelvraTalk::Message* fCopy = nullptr; // owned
};

/// Calls the script object's "on" + kind (+ qualifier) function with a
/// reply; holds one reference to the object.
class KelvraTalkLiveObject::GenericMsgHandler : public KelvraTalk::MsgHandler {
public:
  GenericMsgHandler(NbCore::LiveObject* object, const char* kind, unsigned long serial);
  ~GenericMsgHandler() override;

  int handleMessage(int reason, KelvraTalk::Message& message, SoString& result) override;
  SoString getMessageType() override { return fKind; }
  unsigned long getSerial() override { return fSerial; }
  void setQualifier(const SoString& qualifier) { fQualifier = qualifier; }
  const SoString& getQualifier() const { return fQualifier; }
  NbCore::LiveObject* object() const { return fObject; }

private:
  NbCore::LiveObject* fObject;
  unsigned long fSerial;
  SoString fKind;
  SoString fQualifier;
};

/// The main endpoint's default handler: runs received scripts in its
/// engine through KelvraTalk.onReceive.
class KelvraTalkLiveObject::CalyxoHandler : public KelvraTalk::MsgHandler {
public:
  explicit CalyxoHandler(RiReravi::Engine* engine) : fEngine(engine) {}

  int handleMessage(int reason, KelvraTalk::Message& message, SoString& result) override;
  /// Calls KelvraTalk.onReceive with arguments: 0 and the value as text,
  /// or the error's code and message; 32 without an engine.
  virtual int runScript(const NbCore::Array& arguments, SoString& result);
  /// The engine goes away before the handler.
  void forgetEngine() { fEngine = nullptr; }

private:
  RiReravi::Engine* fEngine;
};

} // namespace NbObjects

#endif
