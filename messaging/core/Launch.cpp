//===- messaging/core/Launch.cpp - Launching targets with launch parameters ===//
#include "messaging/core/Launch.h"

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "messaging/core/KelvraTalkConnector.h"
#include "messaging/core/KelvraTalkContext.h"
#include "messaging/core/KelvraTalkThread.h"
#include "messaging/core/Message.h"
#include "messaging/core/MsgHandler.h"
#include "messaging/core/PlatformServices.h"
#include "messaging/core/PrivateData.h"
#include "messaging/core/Specifier.h"
#include "messaging/core/ThreadHandlers.h"
#include "messaging/transport/InterAppStream.h"
#include "platform/app/PlatDesktop.h"
#include "platform/fs/PlatFS.h"

namespace NbObjects {
namespace {

using Specifier = KelvraTalk::Specifier;
using Message = KelvraTalk::Message;

constexpr int32_t kLaunchLifeSeconds = 300;

Message* LaunchParamsMessage(KelvraTalk& main, const SoString& target, const SoString& arguments) {
  auto* message = new Message;
  message->type.assign("LaunchParams");
  message->timeout = kLaunchLifeSeconds;
  message->sender = main.getName();
  message->target = target;
  message->serialNumber = KelvraTalk::nextSerialNumber(main.getContext());
  message->body = arguments;
  return message;
}

void Queue(KelvraTalk& main, Message* message) {
  if (!main.data->outbound.add(message))
    delete message;
}

std::vector<std::string> SplitAtBlanks(const SoString& text) {
  std::vector<std::string> out;
  const char* at = text.data;
  while (*at) {
    const std::size_t run = std::strcspn(at, " ");
    if (run)
      out.emplace_back(at, run);
    at += run;
    if (*at)
      ++at;
  }
  return out;
}

} // namespace

SoString launchArgumentsFor(const SoString& specifier, const SoString& extraArguments) {
  SoString arguments("-specifier ");
  arguments += specifier;
  arguments += " -nostartupscreen";
  const SoString instance = Specifier::getInstance(specifier.data);
  if (instance.length) {
    arguments += " -instance ";
    arguments += instance;
  }
  if (extraArguments.length) {
    arguments += ' ';
    arguments += extraArguments;
  }
  return arguments;
}

bool launchTarget(const char* specifier, const char* extraArguments, bool wait, KelvraTalkContext* context) {
  const SoString extra(extraArguments ? extraArguments : "");
  if (specifier == nullptr || std::strlen(specifier) >= 257 || extra.length > 65536)
    return false;
  if (context == nullptr)
    context = KelvraTalkContext::get();
  KelvraTalk* main = context ? context->getMain() : nullptr;
  if (main == nullptr)
    return false;
  Specifier target(specifier, true);
  if (target.length == 0 || context->findInstance(target.data))
    return false;
  target.setTag("");
  if (target.isRunning())
    return true;
  SoString path = target.getPath(nullptr);
  if (path.length == 0) {
    Specifier bare(target);
    bare.setInstance("");
    path = bare.getPath(nullptr);
  }
  if (path.length == 0)
    return false;
  SoString arguments = launchArgumentsFor(target, extra);
  Specifier keyed(target);
  keyed.setInstance("");
  SoString key("LAUNCHPARAMS:");
  key += keyed;
  KelvraTalkThread* thread = context->getThread();
  if (thread) {
    thread->setPingData(key.data, arguments.data);
    thread->setPingTimeout(key.data, kLaunchLifeSeconds);
  }
  if (std::strstr(extra.data, "-noparam") || target == "ombrel-8.0")
    arguments.assign("");
  Queue(*main, LaunchParamsMessage(*main, makeLaunchParamsSpecifier(target), arguments));
  KelvraTalkConnector* registry = getConnector();
  if (registry && registry->launch(target, arguments, wait))
    return true;
  if (thread)
    thread->setPingData(key.data, "");
  return false;
}

bool launchApplication(const SoString& specifier, const SoString& path, const SoString& launchArguments,
                       bool background, int32_t& processId) {
  (void)background; // a started program comes up as the desktop places it
  processId = 0;
  if (path.length == 0)
    return false;
  KelvraTalk* main = KelvraTalk::getMainInstance(nullptr);
  if (std::strncmp(path.data, "https://", 8) == 0) {
    std::string address(path.data);
    address += "?sender=";
    if (main)
      address += main->getName().data;
    return plat::fs::OpenURL(address) == 0;
  }
  SoString key("LAUNCHPARAMS:");
  if (main)
    key += main->getName();
  Message* byProcess = nullptr;
  const Specifier target(specifier.data);
  if (launchArguments.length && main) {
    const SoString paramsPort = makeLaunchParamsSpecifier(target);
    Queue(*main, LaunchParamsMessage(*main, paramsPort, launchArguments));
    SoString byName(target.getName());
    byName += '#';
    byProcess = LaunchParamsMessage(*main, byName, launchArguments);
    auto* script = new Message;
    script->target = target;
    script->sender = main->getName();
    script->responseRequest.assign("Received");
    script->timeout = kLaunchLifeSeconds;
    script->serialNumber = KelvraTalk::nextSerialNumber(main->getContext());
    script->body.assign("// ");
    script->body += key;
    script->body += "\n// ";
    script->body += launchArguments;
    script->body += "\n";
    delete main->addHandler(new LaunchTimeoutMsgHandler(key.data, script->serialNumber, paramsPort.data, main));
    delete main->addHandler(new LaunchReceivedMsgHandler(script->serialNumber, main));
    Queue(*main, script);
  }
  if (!pathExists(path.data)) {
    delete byProcess;
    return false;
  }
  plat::app::LaunchOptions options;
  options.arguments = SplitAtBlanks(launchArguments);
  options.newSession = true;
  options.stdinFromNull = true;
  int pid = 0;
  options.processId = &pid;
  if (plat::app::LaunchApplication(path.data, {}, options)) {
    processId = pid;
    if (byProcess) {
      byProcess->target += static_cast<long>(pid);
      const uint32_t serial = byProcess->serialNumber;
      Queue(*main, byProcess);
      byProcess = nullptr;
      delete main->addHandler(new LaunchTimeoutMsgHandler(key.data, serial, nullptr, main));
      delete main->addHandler(new LaunchReceivedMsgHandler(serial, main));
    }
  }
  delete byProcess;
  return true;
}

bool waitForLaunchMessage(const SoString& portName, SoString& body, unsigned maxSeconds) {
  body.assign("");
  auto* port = new InterAppStream(portName);
  if (!port->isOpen()) {
    delete port;
    return true;
  }
  const KelvraTalkUtils::Timer timer;
  bool found = false;
  while (!found && !KelvraTalk::isTerminating()) {
    port->pump();
    while (port->receive()) {
    }
    const SoString text = port->readAll();
    const char* at = text.data;
    const char* end = text.data + text.length;
    while (at < end && !found) {
      Message message;
      const char* next = message.fromString(at);
      at = next > at ? next : end;
      // Parameters only from a text of our user's key: they choose the
      // name the program registers under.
      if (message.digestVerified && message.type == "LaunchParams") {
        body = message.body;
        found = true;
      }
    }
    const double left = double(maxSeconds) * 1000.0 - timer.elapsedMilliseconds();
    if (found || left <= 0)
      break;
    // At most 4 s a step, woken early by what arrives.
    port->waitReadable(left < 4000 ? int(left) + 1 : 4000);
  }
  delete port;
  return found;
}

bool fetchLaunchParameters(const SoString& ownSpecifier, SoString& arguments) {
  arguments.assign("");
  if (ownSpecifier.length == 0)
    return false;
  const Specifier own(ownSpecifier.data);
  Specifier flag(makeLaunchParamsSpecifier(own).data);
  flag.setTag("haslaunchparams");
  if (!transport::IsListening(std::string(flag.data, std::size_t(flag.length))))
    return true;
  SoString byProcess(own.getName());
  byProcess += '#';
  byProcess += static_cast<long>(::getpid());
  if (waitForLaunchMessage(byProcess, arguments, 10))
    return true;
  return waitForLaunchMessage(makeLaunchParamsSpecifier(own), arguments, 200);
}

} // namespace NbObjects
