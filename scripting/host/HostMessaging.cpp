//===- scripting/host/HostMessaging.cpp - The host's messaging endpoint ---===//

#include "scripting/host/HostMessaging.h"

#include <string>
#include <string_view>

#include "messaging/core/Message.h"
#include "messaging/scripting/KelvraTalkLiveObjectFactory.h"
#include "scriptruntime/nbcore/Error.h"

namespace KelvraScripting {

using NbCore::String;
using NbObjects::KelvraTalk;
using NbObjects::SoString;

namespace {

void (*gShutDownHook)() = nullptr;

SoString Encode(const String& text) {
  const std::string bytes = text.encode();
  return SoString(bytes.data(), int(bytes.size()));
}

} // namespace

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
  NbObjects::KelvraTalkLiveObjectFactory::registerClasses(specifier.encode().c_str(), true);
  return KelvraTalk::currentContext() != nullptr;
}

void ShutDownMessaging() {
  if (gShutDownHook) {
    gShutDownHook();
  }
  NbObjects::KelvraTalkLiveObjectFactory::unregisterClasses();
}

} // namespace KelvraScripting
