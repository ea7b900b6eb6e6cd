//===- messaging/scripting/KelvraTalkLiveObject.cpp - Messages for scripts ===//

#include "messaging/scripting/KelvraTalkLiveObject.h"

#include <deque>
#include <new>
#include <string>

#include "messaging/core/KelvraTalkContext.h"
#include "messaging/core/Message.h"
#include "messaging/scripting/KelvraTalkLiveObjectFactory.h"
#include "messaging/scripting/URLObject.h"
#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/nbcore/Localizer.h"

namespace NbObjects {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveObject;
using NbCore::String;
using NbCore::Variant;

namespace {

constexpr NbCore::LivePropertyInfo kInstanceRows[] = {
    {"sender", KelvraTalkLiveObject::kSender, 0x42, "string"},
    {"target", KelvraTalkLiveObject::kTarget, 0x42, "string"},
    {"timeout", KelvraTalkLiveObject::kTimeout, 0x42, "number"},
    {"type", KelvraTalkLiveObject::kType, 0x42, "string"},
    {"body", KelvraTalkLiveObject::kBody, 0x42, "string"},
    {"headers", KelvraTalkLiveObject::kHeaders, 0x41, "KelvraTalkHeaders"},
    {"send", KelvraTalkLiveObject::kSend, 0x45, "boolean,timeout:number,launchParams:string"},
    {"sendResult", KelvraTalkLiveObject::kSendResult, 0x45, "boolean,result:any"},
    {"pump", KelvraTalkLiveObject::kPump, 0x45, "boolean"},
    {nullptr, 0, 0, nullptr}};

NbCore::LivePropertyManager& InstanceManager() {
  static NbCore::LivePropertyManager manager(kInstanceRows);
  return manager;
}

/// The reply kinds a send can ask for, in the order their handlers go in.
constexpr const char* kReplyKinds[] = {"Received", "Result", "Error", "Timeout", "Launched"};

SoString DoubledBackslashes(const SoString& text) {
  SoString out;
  for (int i = 0; i < text.length; ++i) {
    out += text.data[i];
    if (text.data[i] == '\\') {
      out += '\\';
    }
  }
  return out;
}

/// "on" + kind + qualifier as script text.
String CallbackName(const SoString& kind, const SoString& qualifier) {
  SoString name("on");
  name += kind;
  name += qualifier;
  return KelvraTalkLiveObject::decode(name);
}

bool HoldsFunction(LiveObject& object, const String& name) {
  uint32_t id = 0;
  int32_t kind = 0;
  if (object.getIDForName(name, id, kind, 0) != 0) {
    return false;
  }
  Variant value;
  if (object.LiveObject::get(id, value, nullptr) != 0) {
    return false;
  }
  const NbCore::ScriptObject* function = value.getScriptObject();
  return function && function->isFunction();
}

/// Wraps message for a callback and detaches the wrapper when the script
/// kept it.
class Wrapper {
public:
  explicit Wrapper(KelvraTalk::Message& message) : fObject(new KelvraTalkLiveObject(&message)) {
    Variant value;
    value.setLiveObject(fObject);
    fArguments.append(value);
  }
  ~Wrapper() {
    fArguments.clear();
    if (fObject->refCount() > 1) {
      fObject->detach();
    }
    fObject->release();
  }
  Wrapper(const Wrapper&) = delete;
  Wrapper& operator=(const Wrapper&) = delete;
  const Array& arguments() const { return fArguments; }

private:
  KelvraTalkLiveObject* fObject;
  Array fArguments;
};

} // namespace

// KelvraTalkLiveObject --------------------------------------------------------------------------

String KelvraTalkLiveObject::decode(const SoString& bytes) {
  return NbCore::Encoder::get("UTF-8")->decode(std::string_view(bytes.data, std::size_t(bytes.length)));
}

SoString KelvraTalkLiveObject::encode(const String& text) {
  const std::string bytes = NbCore::Encoder::get("UTF-8")->encode(text);
  return SoString(bytes.data(), int(bytes.size()));
}

KelvraTalkLiveObject::KelvraTalkLiveObject(KelvraTalk::Message* message)
    : LiveObject(String("KelvraTalk"), true), fMessage(message), fOwnsMessage(message == nullptr) {
  fProperties = &InstanceManager();
  if (!fMessage) {
    fMessage = new KelvraTalk::Message();
  }
}

KelvraTalkLiveObject::KelvraTalkLiveObject(ClassObjectTag) : LiveObject(String("KelvraTalk"), true) {}

KelvraTalkLiveObject::~KelvraTalkLiveObject() {
  if (KelvraTalkLiveObjectFactory* factory = KelvraTalkLiveObjectFactory::get(); factory && factory != this) {
    factory->forgetObject(this, true);
  }
  if (fHeaders) {
    fHeaders->release();
    fHeaders = nullptr;
  }
  if (fOwnsMessage) {
    delete fMessage;
  }
  fMessage = nullptr;
  fProperties = nullptr;
}

void KelvraTalkLiveObject::detach() {
  if (fHeaders) {
    fHeaders->keepCopy();
  }
  if (fOwnsMessage) {
    delete fMessage;
  }
  fMessage = new KelvraTalk::Message();
  fOwnsMessage = true;
}

HeaderObject* KelvraTalkLiveObject::headers() {
  if (!fHeaders && fMessage) {
    fHeaders = new HeaderObject(fMessage);
  }
  return fHeaders;
}

int32_t KelvraTalkLiveObject::initialize(const Array& arguments, Error* error) {
  if (!fOwnsMessage || arguments.length() == 0) {
    return LiveObject::initialize(arguments, error);
  }
  return initializeFromURL(arguments[0], error);
}

int32_t KelvraTalkLiveObject::initializeFromURL(const Variant& text, Error* error) {
  URLObject* url = nullptr;
  try {
    url = new URLObject();
  } catch (const std::bad_alloc&) {
    return setError(-28, 0, error, false);
  }
  struct Release {
    URLObject* url;
    ~Release() { url->release(); }
  } hold{url};
  if (const int32_t code = url->put(URLObject::kURL, text, error); code != 0) {
    return setError(code, 0, error, false);
  }
  const ParsedURL* parts = url->parsed();
  if (!parts || !parts->decomposable) {
    return setError(NbCore::kErrBadArgument, 0, error, false);
  }
  if (parts->scheme != "tovik-kelvratalk") {
    return 0;
  }

  String path(parts->path.c_str());
  if (!path.empty()) {
    path.split(u'/'); // before the leading "/"
    if (!path.empty()) {
      const String specifier = path.split(u'/');
      String target;
      if (specifier.empty()) {
        target = path;
      } else if (!path.empty()) {
        String tag = path.split(u'/');
        if (tag.empty()) {
          tag = path;
        }
        target = specifier + String("#") + tag;
      } else {
        target = specifier;
      }
      fMessage->target = encode(target);
    }
  }

  String query(parts->query.c_str());
  bool last = false;
  while (!query.empty() && !last) {
    String item = query.split(u'&');
    if (item.empty()) {
      item = query; // text after an empty item is one last item
      query = String();
      last = true;
      if (item.empty()) {
        break;
      }
    }
    const std::size_t equals = item.find(u'=');
    const String name = equals == String::npos ? item : item.substr(0, equals);
    const String value = equals == String::npos ? String() : item.substr(equals + 1);
    if (name == String("body")) {
      fMessage->body = encode(value);
    } else if (!name.empty()) {
      headers();
      if (!fMessage->setHeader(encode(name).data, encode(value).data)) {
        return setError(NbCore::kErrBadArgument, 0, error, false);
      }
    }
  }
  return 0;
}

int32_t KelvraTalkLiveObject::get(uint32_t id, Variant& result, Error* error) {
  if (!fMessage) {
    return LiveObject::get(id, result, error);
  }
  switch (id) {
  case kSender: result.setString(decode(fMessage->sender)); return 0;
  case kTarget: result.setString(decode(fMessage->target)); return 0;
  case kTimeout: result.setInteger(fMessage->timeout); return 0;
  case kType: result.setString(decode(fMessage->type)); return 0;
  case kBody: result.setString(decode(fMessage->body)); return 0;
  case kHeaders:
    if (HeaderObject* h = headers()) {
      result.setLiveObject(h);
    } else {
      result.doErase();
    }
    return 0;
  default: return LiveObject::get(id, result, error);
  }
}

int32_t KelvraTalkLiveObject::put(uint32_t id, const Variant& value, Error* error) {
  if (!fMessage) {
    return LiveObject::put(id, value, error);
  }
  switch (id) {
  case kSender: fMessage->sender = encode(value.toString()); return 0;
  case kTarget: fMessage->target = encode(value.toString()); return 0;
  case kTimeout: fMessage->timeout = value.getInteger(); return 0;
  case kType: fMessage->type = encode(value.toString()); return 0;
  case kBody: fMessage->body = encode(value.toString()); return 0;
  default: return LiveObject::put(id, value, error);
  }
}

int32_t KelvraTalkLiveObject::call(uint32_t id, const Array& arguments, Variant& result, Error* error) {
  switch (id) {
  case kSend:
    if (fMessage) {
      return send(arguments, result);
    }
    break;
  case kSendResult:
    if (fMessage) {
      KelvraTalk* main = KelvraTalk::getMainInstance(KelvraTalk::currentContext());
      if (!main) {
        result.setBool(false);
        return 0;
      }
      SoString text = encode(arguments[0].toString());
      if (fMessage->type == "Calyxo") {
        text = DoubledBackslashes(text);
      }
      result.setBool(main->sendResult(*fMessage, text));
      return 0;
    }
    break;
  case kPump: result.setBool(KelvraTalk::pump(3, KelvraTalk::currentContext())); return 0;
  default: break;
  }
  return LiveObject::call(id, arguments, result, error);
}

int32_t KelvraTalkLiveObject::send(const Array& arguments, Variant& result) {
  result.doErase();
  KelvraTalkContext* context = KelvraTalk::currentContext();
  if (!context) {
    return 0;
  }
  KelvraTalk* endpoint = fMessage->sender.length > 0 ? KelvraTalk::findInstance(fMessage->sender.data, context)
                                                      : KelvraTalk::getMainInstance(context);
  if (!endpoint) {
    return 0;
  }
  fMessage->serialNumber = KelvraTalk::nextSerialNumber(context);
  if (fMessage->type.length == 0) {
    fMessage->type.assign("Calyxo");
  }
  const SoString body = fMessage->body;
  if (fMessage->type == "Calyxo") {
    fMessage->body = DoubledBackslashes(body);
  }
  fMessage->responseRequest = SoString();
  if (RiReravi::Engine* engine = RiReravi::Engine::getCurrent()) {
    for (const char* kind : kReplyKinds) {
      installHandler(engine, endpoint, kind);
    }
  }
  const int32_t timeout = arguments.length() > 0 && !arguments[0].isUndefined() ? arguments[0].getInteger() : 0;
  const SoString launchParameters =
      arguments.length() > 1 && !arguments[1].isUndefined() ? encode(arguments[1].toString()) : SoString();
  const bool sent = endpoint->send(*fMessage, true, timeout > 0 ? unsigned(timeout) : 0u,
                                   launchParameters.length > 0 ? launchParameters.data : nullptr);
  if (fMessage) {
    fMessage->body = body;
  }
  result.setBool(sent);
  return 0;
}

void KelvraTalkLiveObject::installHandler(RiReravi::Engine* engine, KelvraTalk* endpoint, const char* kind) {
  if (!engine || !endpoint || !fMessage || !kind || !*kind) {
    return;
  }
  const bool custom = KelvraTalk::Message::isCustomType(fMessage->type);
  const String name = CallbackName(SoString(kind), custom ? fMessage->type : SoString());
  if (!HoldsFunction(*this, name)) {
    return;
  }
  if (fMessage->responseRequest.length > 0) {
    fMessage->responseRequest += ' ';
  }
  fMessage->responseRequest += kind;
  auto* handler = new GenericMsgHandler(this, kind, fMessage->serialNumber);
  if (custom) {
    handler->setQualifier(fMessage->type);
  }
  KelvraTalk::MsgHandler* replaced = endpoint->addHandler(handler);
  KelvraTalkLiveObjectFactory* factory = KelvraTalkLiveObjectFactory::get();
  if (replaced && replaced != handler) {
    delete replaced;
  }
  if (factory) {
    factory->recordHandler(engine, endpoint, this, handler);
  }
}

// HeaderObject ----------------------------------------------------------------------------------

namespace {
/// Header names the member tables point at: they live as long as the
/// process, as member ids do.
std::deque<std::string>& HeaderNames() {
  static std::deque<std::string> names;
  return names;
}

const char* KeptName(const std::string& name) {
  for (const std::string& kept : HeaderNames()) {
    if (kept == name) {
      return kept.c_str();
    }
  }
  return HeaderNames().emplace_back(name).c_str();
}
} // namespace

HeaderObject::HeaderObject(KelvraTalk::Message* message)
    : LiveObject(String("KelvraTalkHeaders"), true), fManager(nullptr), fMessage(message) {
  fProperties = &fManager;
  std::vector<const KelvraTalk::Header*> list;
  for (const KelvraTalk::Header* h = message ? message->headers : nullptr; h; h = h->next) {
    uint32_t id = 0;
    int32_t kind = 0;
    getIDForName(KelvraTalkLiveObject::decode(h->name), id, kind, 0);
  }
}

HeaderObject::~HeaderObject() {
  fProperties = nullptr;
  delete fCopy;
}

void HeaderObject::keepCopy() {
  if (!fCopy && fMessage) {
    fCopy = new KelvraTalk::Message(*fMessage);
    fMessage = fCopy;
  }
}

int32_t HeaderObject::getIDForName(const String& name, uint32_t& id, int32_t& kind, uint32_t flags) const {
  if (LiveObject::getIDForName(name, id, kind, flags) == 0) {
    return 0;
  }
  if (name.empty()) {
    return NbCore::kErrNoSuchMember;
  }
  id = getNextID();
  fProperties->registerProperty(KeptName(name.encode()), id, 0x10002, "string");
  kind = NbCore::kReadWrite;
  return 0;
}

int32_t HeaderObject::get(uint32_t id, Variant& result, Error* error) {
  String name;
  if (getNameForID(id, name, 0) != 0 || !fMessage) {
    return LiveObject::get(id, result, error);
  }
  const SoString key = KelvraTalkLiveObject::encode(name);
  for (const KelvraTalk::Header* h = fMessage->headers; h; h = h->next) {
    if (h->name == key) {
      result.setString(KelvraTalkLiveObject::decode(h->value));
      return 0;
    }
  }
  return setError(NbCore::kErrInvalid, id, error, false);
}

int32_t HeaderObject::put(uint32_t id, const Variant& value, Error* error) {
  String name;
  if (getNameForID(id, name, 0) != 0 || !fMessage) {
    return LiveObject::put(id, value, error);
  }
  if (!fMessage->setHeader(KelvraTalkLiveObject::encode(name).data,
                           KelvraTalkLiveObject::encode(value.toString()).data)) {
    return setError(NbCore::kErrBadArgument, id, error, false);
  }
  return 0;
}

// GenericMsgHandler -----------------------------------------------------------------------------

KelvraTalkLiveObject::GenericMsgHandler::GenericMsgHandler(LiveObject* object, const char* kind,
                                                           unsigned long serial)
    : fObject(object), fSerial(serial), fKind(kind) {
  if (fObject) {
    fObject->addRef();
  }
}

KelvraTalkLiveObject::GenericMsgHandler::~GenericMsgHandler() {
  if (KelvraTalkLiveObjectFactory* factory = KelvraTalkLiveObjectFactory::get()) {
    factory->forgetHandler(this, false);
  }
  if (fObject) {
    fObject->release();
  }
}

int KelvraTalkLiveObject::GenericMsgHandler::handleMessage(int, KelvraTalk::Message& message, SoString&) {
  if (!fObject) {
    return 0;
  }
  // The object may lose its last other holder during the call.
  LiveObject* object = fObject;
  object->addRef();
  int32_t code = 0;
  {
    Wrapper wrapper(message);
    Variant ignored;
    Error error;
    code = object->invoke(CallbackName(fKind, fQualifier), wrapper.arguments(), ignored, &error);
  }
  object->release();
  return code;
}

// CalyxoHandler -----------------------------------------------------------------------------------

int KelvraTalkLiveObject::CalyxoHandler::handleMessage(int reason, KelvraTalk::Message& message,
                                                       SoString& result) {
  NbCore::Lock lock;
  static const char* const kWords[] = {nullptr, nullptr, "Received", "Result", "Error", "Timeout", "Log"};
  if (reason >= kReceived && reason <= kLog) {
    const char* word = kWords[reason];
    KelvraTalk* main = KelvraTalk::getMainInstance(KelvraTalk::currentContext());
    KelvraTalk::MsgHandler* handler = main ? main->findHandler(word, long(message.serialNumber)) : nullptr;
    if (handler && handler != this) {
      return handler->handleMessage(reason, message, result);
    }
    KelvraTalkLiveObjectFactory* factory = KelvraTalkLiveObjectFactory::get();
    if (!factory) {
      return 0;
    }
    GenericMsgHandler classLevel(factory, word, kAnySerial);
    return classLevel.handleMessage(reason, message, result);
  }
  // A script runs only from a message that was accepted.
  if (!message.digestVerified) {
    result.assign("ERROR: MESSAGE REJECTED");
    return 53;
  }
  Wrapper wrapper(message);
  return runScript(wrapper.arguments(), result);
}

int KelvraTalkLiveObject::CalyxoHandler::runScript(const Array& arguments, SoString& result) {
  if (!fEngine) {
    return 32;
  }
  RiReravi::Engine& engine = *fEngine;
  const NbCore::Error saved = engine.getError();
  engine.clearError();
  int status = 0;
  Variant talk;
  Variant value;
  if (engine.getGlobal(String("KelvraTalk"), talk)) {
    engine.callMethod(talk, String("onReceive"), arguments, &value, 0);
  }
  const NbCore::Error& error = engine.getError();
  if (!error.isError()) {
    result = encode(value.toString());
  } else {
    String text;
    error.getFullText(text);
    result = encode(text);
    status = error.getCode();
  }
  engine.clearError();
  if (saved.isError()) {
    engine.reportError(saved);
  }
  return status;
}

} // namespace NbObjects
