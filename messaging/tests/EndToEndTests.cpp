// Two real processes exchange messages: this test program and the peer
// program built beside it.
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "messaging/core/KelvraTalkContext.h"
#include "messaging/core/Message.h"
#include "messaging/core/MessageGlobals.h"
#include "messaging/core/MsgHandler.h"
#include "messaging/tests/MessagingTestSupport.h"
#include "messaging/transport/InterAppStream.h"

extern char** environ;

using namespace NbObjects;
using messaging_testing::Text;
using Message = KelvraTalk::Message;
using MsgHandler = KelvraTalk::MsgHandler;

namespace {

struct Reply {
  int reason = -1;
  std::string body;
  std::string code;
};

class Catch : public MsgHandler {
public:
  Catch(const char* type, unsigned long serial, Reply* reply) : type(type), serial(serial), reply(reply) {}
  int handleMessage(int reason, Message& m, SoString&) override {
    *reply = {reason, Text(m.body), Text(m.getHeader("Error-Code"))};
    return 0;
  }
  SoString getMessageType() override { return SoString(type); }
  unsigned long getSerial() override { return serial; }
  const char* type;
  unsigned long serial;
  Reply* reply;
};

/// Pumps until done says so; a hang guard, never a time limit.
template <typename Done> bool PumpUntil(Done done) {
  for (int i = 0; i < 200000 && !done(); ++i)
    if (!KelvraTalk::pump(3, nullptr))
      ::usleep(200);
  return done();
}

TEST(EndToEndTest, TwoProcessesExchangeScriptsResultsAndErrors) {
  KelvraTalkData::MessageGlobals::get().setAddingDigest(true);
  KelvraTalkData::MessageGlobals::get().setVerifying(true);
  pid_t peer = 0;
  char* argv[] = {const_cast<char*>(KELVRA_MESSAGING_PEER), nullptr};
  ASSERT_EQ(::posix_spawn(&peer, KELVRA_MESSAGING_PEER, nullptr, nullptr, argv, environ), 0);
  for (int i = 0; i < 200000 && !transport::IsListening("tessaline-12.0"); ++i)
    ::usleep(200);
  ASSERT_TRUE(transport::IsListening("tessaline-12.0"));

  Reply unexpected;
  auto* a = new KelvraTalk("kelvra-4.0", new Catch("Calyxo", MsgHandler::kAnySerial, &unexpected), true, nullptr);
  ASSERT_EQ(Text(a->getName()), "kelvra-4.0");

  Message script;
  script.target.assign("tessaline-12.0");
  script.responseRequest.assign("Received Result Error");
  script.body.assign("app.beep()");
  ASSERT_TRUE(a->send(script, false, 0, nullptr));
  Reply receipt, result;
  delete a->addHandler(new Catch("Received", script.serialNumber, &receipt));
  delete a->addHandler(new Catch("Result", script.serialNumber, &result));
  ASSERT_TRUE(PumpUntil([&] { return result.reason != -1; }));
  EXPECT_EQ(receipt.reason, MsgHandler::kReceived);
  EXPECT_EQ(result.reason, MsgHandler::kResult);
  EXPECT_EQ(result.body, "done");

  Message failing;
  failing.target.assign("tessaline-12.0");
  failing.responseRequest.assign("Error");
  failing.body.assign("fail");
  ASSERT_TRUE(a->send(failing, false, 0, nullptr));
  Reply error;
  delete a->addHandler(new Catch("Error", failing.serialNumber, &error));
  ASSERT_TRUE(PumpUntil([&] { return error.reason != -1; }));
  EXPECT_EQ(error.body, "it failed");
  EXPECT_EQ(error.code, "7");

  // A text written without the key: the peer rejects it.
  Message forged;
  forged.target.assign("tessaline-12.0");
  forged.sender.assign("kelvra-4.0");
  forged.responseRequest.assign("Error");
  forged.body.assign("rm()");
  forged.serialNumber = KelvraTalk::nextSerialNumber(nullptr);
  KelvraTalkData::MessageGlobals::get().setAddingDigest(false);
  SoString text;
  ASSERT_TRUE(forged.toString(text));
  KelvraTalkData::MessageGlobals::get().setAddingDigest(true);
  InterAppStream forger(SoString("forger"));
  Reply rejected;
  delete a->addHandler(new Catch("Error", forged.serialNumber, &rejected));
  ASSERT_TRUE(forger.send(SoString("tessaline-12.0"), text));
  ASSERT_TRUE(PumpUntil([&] { return rejected.reason != -1; }));
  EXPECT_EQ(rejected.body, "ERROR: MESSAGE REJECTED");
  EXPECT_EQ(rejected.code, "53");

  Message quit;
  quit.target.assign("tessaline-12.0");
  quit.body.assign("quit");
  ASSERT_TRUE(a->send(quit, false, 0, nullptr));
  int status = -1;
  ASSERT_EQ(::waitpid(peer, &status, 0), peer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  delete a;
}

} // namespace
