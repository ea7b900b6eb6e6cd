// A second process for the end-to-end tests: the endpoint tessaline-12.0,
// whose script handler answers "done", or fails with 7 for the body
// "fail", until a message with the body "quit" comes.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "messaging/core/KelvraTalkContext.h"
#include "messaging/core/Message.h"
#include "messaging/core/MsgHandler.h"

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
    result.assign(message.body == "fail" ? "it failed" : "done");
    return message.body == "fail" ? 7 : 0;
  }
};

} // namespace

int main() {
  auto* endpoint = new KelvraTalk("tessaline-12.0", new Script, true, nullptr);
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
  return gQuit ? 0 : 3;
}
