//===- scripting/host/HostMessaging.cpp - The host's messaging endpoint ---===//

#include "scripting/host/HostMessaging.h"

#include <string>
#include <string_view>

#include "messaging/core/Message.h"
#include "scripting/engine/Engine.h"
#include "scripting/nbcore/Error.h"
#include "scripting/nbcore/Variant.h"

namespace KelvraScripting {

using NbCore::String;
using NbCore::Variant;
using NbObjects::KelvraTalk;
using NbObjects::SoString;

namespace {

void (*gShutDownHook)() = nullptr;

String Decode(const SoString& bytes) {
  return NbCore::Encoder::get("UTF-8")->decode(std::string_view(bytes.data, std::size_t(bytes.length)));
}

SoString Encode(const String& text) {
  const std::string bytes = text.encode();
  return SoString(bytes.data(), int(bytes.size()));
}

void Put(RiReravi::Engine& engine, const Variant& object, const char* name, const String& value) {
  engine.putProperty(object, Variant(String(name)), Variant(value), 0);
}

/// The received message as a script object of texts.
bool MessageObject(RiReravi::Engine& engine, const KelvraTalk::Message& message, Variant& out) {
  out = Variant(0, String("Object"), nullptr);
  if (!engine.createObject(out, 1)) {
    return false;
  }
  Put(engine, out, "target", Decode(message.target));
  Put(engine, out, "sender", Decode(message.sender));
  Put(engine, out, "type", Decode(message.type));
  Put(engine, out, "body", Decode(message.body));
  Variant headers(0, String("Object"), nullptr);
  if (engine.createObject(headers, 1)) {
    for (const KelvraTalk::Header* header = message.headers; header; header = header->next) {
      Put(engine, headers, header->name.data, Decode(header->value));
    }
    engine.putProperty(out, Variant(String("headers")), headers, 0);
  }
  return true;
}

} // namespace

int CalyxoHandler::handleMessage(int reason, KelvraTalk::Message& message, SoString& result) {
  if (reason >= MsgHandler::kReceived && reason <= MsgHandler::kLog) {
    return 0; // no class-level reply functions yet
  }
  return runScript(message, result);
}

int CalyxoHandler::runScript(KelvraTalk::Message& message, SoString& result) {
  if (!fEngine) {
    return 32;
  }
  RiReravi::Engine& engine = *fEngine;
  const NbCore::Error saved = engine.getError();
  engine.clearError();
  int status = 0;
  Variant talk;
  Variant argument;
  Variant value;
  if (engine.getGlobal(String("KelvraTalk"), talk) && MessageObject(engine, message, argument)) {
    NbCore::Array arguments;
    arguments.append(argument);
    engine.callMethod(talk, String("onReceive"), arguments, &value, 0);
  }
  const NbCore::Error& error = engine.getError();
  if (!error.isError()) {
    result = Encode(value.toString());
  } else {
    String text;
    error.getFullText(text);
    result = Encode(text);
    status = error.getCode();
  }
  engine.clearError();
  if (saved.isError()) {
    engine.reportError(saved);
  }
  return status;
}

bool RunFileInTarget(const String& target, const NbCore::FileSpec& file, const String* text,
                     KelvraTalk* endpoint) {
  try {
    if (!endpoint) {
      endpoint = KelvraTalk::getMainInstance(KelvraTalk::currentContext());
    }
    if (!endpoint) {
      return false;
    }
    String body;
    if (text) {
      body = *text;
    } else {
      NbCore::File in(file);
      if (in.open("r", 0, 0) != 0 || in.read(-1, body) != 0) {
        return false;
      }
    }
    String rest = target;
    String specifier = rest.split(u',');
    if (specifier.find(String("#cxtk")) == String::npos) {
      specifier += String("#cxtk");
    }
    KelvraTalk::Message message;
    message.target = Encode(specifier);
    message.type.assign("Debug");
    message.setHeader("ProtocolVersion", "4.1.25");
    message.setHeader("Command", "RunFile");
    if (!rest.empty() && !message.setHeader("Engine", rest.encode().c_str())) {
      return false;
    }
    if (!message.setHeader("File", file.getAbsoluteURI(true).encode().c_str())) {
      return false;
    }
    message.body = Encode(body);
    return endpoint->send(message, true, 0, nullptr);
  } catch (...) {
    return false;
  }
}

void SetMessagingShutDownHook(void (*hook)()) {
  gShutDownHook = hook;
}

bool SetUpMessaging(const String& specifier) {
  KelvraTalk::initialize(specifier.encode().c_str(), true);
  return KelvraTalk::currentContext() != nullptr;
}

void ShutDownMessaging() {
  if (gShutDownHook) {
    gShutDownHook();
  }
  KelvraTalk::terminate();
}

} // namespace KelvraScripting
