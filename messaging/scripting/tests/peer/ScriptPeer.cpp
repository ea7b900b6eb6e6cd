// A second process for the script message test: the endpoint
// scriptpeer-1.0, whose default handler runs received scripts through
// KelvraTalk.onReceive in its own engine, which evaluates the body as the
// program's default handler does. It ends when a script calls quit().
#include <cstdio>
#include <unistd.h>

#include "messaging/core/KelvraTalk.h"
#include "messaging/scripting/KelvraTalkLiveObject.h"
#include "messaging/scripting/KelvraTalkLiveObjectFactory.h"
#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/nbcore/Localizer.h"

using namespace NbObjects;

int main() {
  NbCore::InitTerm::init();
  RiReravi::InitTerm::init();
  KelvraTalkLiveObjectFactory::registerClasses("scriptpeer-1.0", true);
  RiReravi::Engine* engine = RiReravi::Engine::createEngine(0x10000);
  auto* endpoint = new KelvraTalk("scriptpeer-1.0", new KelvraTalkLiveObject::CalyxoHandler(engine), true, nullptr);
  if (!(endpoint->getName() == "scriptpeer-1.0")) {
    std::fprintf(stderr, "script peer: no port\n");
    return 2;
  }
  engine->evaluate(NbCore::String("var done = false; function quit() { done = true; return 'bye'; }"
                                  "KelvraTalk.onReceive = function (msg) { return eval(msg.body); };"),
                   nullptr, 0, 0, 0, nullptr, 0);
  // A hang guard of about a minute, never a time limit of a test.
  NbCore::Variant done;
  for (int i = 0; i < 60000; ++i) {
    if (!KelvraTalk::pump(3, nullptr)) {
      ::usleep(1000);
    }
    if (engine->evaluate(NbCore::String("done"), &done, 0, 0, 0, nullptr, 0) && done.getBool()) {
      break;
    }
  }
  KelvraTalk::pump(3, nullptr);
  delete endpoint;
  engine->release();
  KelvraTalkLiveObjectFactory::unregisterClasses();
  return done.getBool() ? 0 : 3;
}
