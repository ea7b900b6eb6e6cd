// A second process for the end-to-end tests: the endpoint tessaline-12.0,
// whose script handler answers "done", or fails with 7 for the body
// "fail", or answers its launch parameters for the body "params", until a
// message with the body "quit" comes. Started with "-specifier x" (as a
// launch starts a program) it sets messaging up in the background, which
// fetches the launch parameters waiting for it.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "messaging/core/KelvraTalkContext.h"
#include "messaging/core/KelvraTalkThread.h"
#include "messaging/core/Message.h"
#include "messaging/core/MsgHandler.h"
#include "messaging/core/ThreadHandlers.h"

using namespace NbObjects;

namespace {

std::atomic<bool> gQuit{false};

class Script : public KelvraTalk::MsgHandler {
public:
  int handleMessage(int reason, KelvraTalk::Message& message, SoString& result) override {
    if (reason != kRequest)
      return 0;
    if (message.body == "quit") {
      gQuit = true;
      return 0;
    }
    if (message.body == "params") {
      KelvraTalkThread* thread = getContextThread();
      result = thread ? thread->getPingData("LAUNCHPARAMS") : SoString();
      return 0;
    }
    result.assign(message.body == "fail" ? "it failed" : "done");
    return message.body == "fail" ? 7 : 0;
  }
};

} // namespace

int main(int argc, char** argv) {
  std::string specifier = "tessaline-12.0";
  bool launched = false;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "-specifier") == 0) {
      specifier = argv[i + 1];
      launched = true;
    }
  if (launched && !KelvraTalk::initialize(specifier.c_str(), false)) {
    std::fprintf(stderr, "peer: no messaging\n");
    return 2;
  }
  auto* endpoint = new KelvraTalk(specifier.c_str(), new Script, true, nullptr);
  if (!(endpoint->getName() == "tessaline-12.0")) {
    std::fprintf(stderr, "peer: no port\n");
    return 2;
  }
  // A hang guard of about a minute, never a time limit of a test.
  for (int i = 0; i < 60000 && !gQuit; ++i) {
    if (!KelvraTalk::pump(3, nullptr))
      ::usleep(1000);
  }
  KelvraTalk::pump(3, nullptr);
  delete endpoint;
  if (launched)
    KelvraTalk::terminate();
  return gQuit ? 0 : 3;
}
