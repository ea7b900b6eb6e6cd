// Two real processes exchange messages: this test program and the peer
// program built beside it.
#include <signal.h>
#include <spawn.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "messaging/core/KelvraTalkContext.h"
#include "messaging/core/Message.h"
#include "messaging/core/MessageGlobals.h"
#include "messaging/core/MsgHandler.h"
#include "messaging/core/PlatformServices.h"
#include "messaging/core/ThreadHandlers.h"
#include "messaging/core/KelvraTalkConnector.h"
#include "messaging/tests/MessagingTestSupport.h"
#include "messaging/transport/InterAppStream.h"

// Runs the program KELVRA_MESSAGING_PEER as a second process, spawned by the test or launched by
// the messaging layer, and talks to it under the name tessaline-12.0. The tests send from an
// endpoint named kelvra-4.0 and register a Catch under the serial number of the message sent,
// which copies the answer into a Reply local to the test. Answers arrive only while PumpUntil
// pumps, so a test sends, registers, then pumps until the Reply changes. Each test ends by telling
// the peer to quit and waiting for it to go, which frees the name for the next one.
extern char** environ;

using namespace NbObjects;
using messaging_testing::Text;
using Message = KelvraTalk::Message;
using MsgHandler = KelvraTalk::MsgHandler;

namespace {

struct Reply {
  // Stays -1 until a Catch writes here, and the waits below poll for that change.
  int reason = -1;
  std::string body;
  std::string code;
};

// Writes into a Reply it does not own, so that Reply has to live until the handler has run or its
// endpoint is deleted.
class Catch : public MsgHandler {
public:
  // Keeps the pointer itself, not a copy of the text, so callers pass string literals.
  Catch(const char* type, unsigned long serial, Reply* reply) : type(type), serial(serial), reply(reply) {}
  // Replaces the whole Reply, so a second message would hide the first. Returning 0 reports
  // success; another value would be turned into an Error-Code.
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

/// How long a wait below goes on before it fails the test: a hang guard
/// that says which wait hung, never a measure of speed.
constexpr auto kHangGuard = std::chrono::seconds(120);

/// Pumps until done holds; false when it still does not after kHangGuard.
template <typename Done> bool PumpUntil(Done done) {
  const auto end = std::chrono::steady_clock::now() + kHangGuard;
  // The condition is tested before the clock, so one that already holds gives true without any
  // pumping.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end)
      return false;
    // Sleeps only when pump returns false, so a run of messages is handled without pauses and an
    // idle wait does not spin.
    if (!KelvraTalk::pump(3, nullptr))
      ::usleep(200);
  }
  return true;
}

/// Waits until the peer listens on name; false when it has ended without
/// doing so, or does not after kHangGuard.
bool PeerListens(pid_t peer, const char* name) {
  const auto end = std::chrono::steady_clock::now() + kHangGuard;
  while (!transport::IsListening(name)) {
    int status = 0;
    // With WNOHANG, waitpid gives 0 while the child runs and its id once it has ended. That call
    // also reaps the child, so its status cannot be collected again afterwards.
    if (::waitpid(peer, &status, WNOHANG) == peer || std::chrono::steady_clock::now() >= end)
      return false;
    ::usleep(200);
  }
  return true;
}

TEST(EndToEndTest, TwoProcessesExchangeScriptsResultsAndErrors) {
  KelvraTalkData::MessageGlobals::get().setAddingDigest(true);
  KelvraTalkData::MessageGlobals::get().setVerifying(true);
  pid_t peer = 0;
  char* argv[] = {const_cast<char*>(KELVRA_MESSAGING_PEER), nullptr};
  // posix_spawn returns an error number instead of setting errno. The child gets this environment,
  // HOME included, and so reads the same key file as the test.
  ASSERT_EQ(::posix_spawn(&peer, KELVRA_MESSAGING_PEER, nullptr, nullptr, argv, environ), 0);
  // The sends below do not allow launching, so they need a peer that already listens.
  ASSERT_TRUE(PeerListens(peer, "tessaline-12.0"));

  Reply unexpected;
  auto* a = new KelvraTalk("kelvra-4.0", new Catch("Calyxo", MsgHandler::kAnySerial, &unexpected), true, nullptr);
  ASSERT_EQ(Text(a->getName()), "kelvra-4.0");

  Message script;
  script.target.assign("tessaline-12.0");
  script.responseRequest.assign("Received Result Error");
  script.body.assign("app.beep()");
  ASSERT_TRUE(a->send(script, false, 0, nullptr));
  Reply receipt, result;
  // The handler can only be registered after send, which gives the message its serial number. An
  // early answer is not lost: it waits in the queue until the next pump. addHandler returns the
  // handler it replaced, or null, hence the delete.
  delete a->addHandler(new Catch("Received", script.serialNumber, &receipt));
  delete a->addHandler(new Catch("Result", script.serialNumber, &result));
  // Waiting for the result covers the receipt too, since the peer acknowledges a message before it
  // answers it.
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
  // toString refuses a message without a sender, and the rejection goes to the endpoint named
  // here, not to the stream that carries the text.
  forged.target.assign("tessaline-12.0");
  forged.sender.assign("kelvra-4.0");
  forged.responseRequest.assign("Error");
  forged.body.assign("rm()");
  // This message does not pass through send, so it takes its number by hand; the rejection is
  // matched by it.
  forged.serialNumber = KelvraTalk::nextSerialNumber(nullptr);
  // The switch is read while the text is written, so it is off just for that call. Left off, the
  // quit message below would be rejected as well.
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
  // WEXITSTATUS means something only when WIFEXITED holds, so a peer ended by a signal fails here
  // too.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  delete a;
}

/// Sends the peer "quit" and waits until its port has gone.
void Quit(KelvraTalk& a) {
  Message quit;
  quit.target.assign("tessaline-12.0");
  quit.body.assign("quit");
  // A failed ASSERT returns from Quit only; the calling test goes on.
  ASSERT_TRUE(a.send(quit, false, 0, nullptr));
  ASSERT_TRUE(PumpUntil([] { return !transport::IsListening("tessaline-12.0"); }));
}

TEST(EndToEndTest, ThePeersThreadPortAnswersPings) {
  pid_t peer = 0;
  char* argv[] = {const_cast<char*>(KELVRA_MESSAGING_PEER), nullptr};
  ASSERT_EQ(::posix_spawn(&peer, KELVRA_MESSAGING_PEER, nullptr, nullptr, argv, environ), 0);
  auto* a = new KelvraTalk("kelvra-4.0", nullptr, true, nullptr);
  ASSERT_TRUE(PumpUntil([] { return transport::IsListening("tessaline-12.0#thread"); }))
      << "the peer's thread port never listened";
  // The thread port listens before the peer's context is made; until then
  // it answers INFO with an empty context ("/;1;;;"). The context's own
  // port listens once it is.
  ASSERT_TRUE(PeerListens(peer, "tessaline-12.0")) << "the peer's context never listened";
  const std::string status = Text(pingApplication(SoString("tessaline-12.0"), "STATUS", 30, ""));
  // The peer is asked at an arbitrary moment, so either state is right.
  EXPECT_TRUE(status == "IDLE" || status == "PUMPING") << status;
  EXPECT_EQ(Text(pingApplication(SoString("tessaline-12.0"), "ECHO_REQUEST", 30, "")), "ECHO_RESPONSE");
  EXPECT_EQ(Text(pingApplication(SoString("tessaline-12.0"), "NO_SUCH_KEY", 30, "")), "UNDEFINED");
  SoString info;
  EXPECT_TRUE(KelvraTalk::requestThreadInfo("tessaline-12.0", "INFO", "context", info));
  EXPECT_NE(Text(info).find("/tessaline-12.0/context/build;0;Build;CX 4.1.25;\n"), std::string::npos) << Text(info);
  // No answer to a removal, and none to a ping without the user's key.
  EXPECT_EQ(Text(pingApplication(SoString("tessaline-12.0"), "FWDMESSAGES=", 1, "")), "Timeout");
  KelvraTalkData::MessageGlobals::get().setAddingDigest(false);
  EXPECT_EQ(Text(pingApplication(SoString("tessaline-12.0"), "STATUS", 1, "")), "Timeout");
  // Has to be back on before Quit, whose message the peer would otherwise reject.
  KelvraTalkData::MessageGlobals::get().setAddingDigest(true);
  // Last: its answer comes after the asker has gone on.
  EXPECT_EQ(Text(pingApplication(SoString("tessaline-12.0"), "STATUS", 0, "")), "NOERROR");
  Quit(*a);
  int status_ = -1;
  ASSERT_EQ(::waitpid(peer, &status_, 0), peer);
  EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 0) << status_;
  delete a;
}

TEST(EndToEndTest, AMessageLaunchesThePeerWhichFetchesItsParameters) {
  // XDG_DATA_HOME must be set, since a string cannot be made from a null pointer.
  const std::string entries = std::string(std::getenv("XDG_DATA_HOME")) + "/kelvra/kelvratalk";
  ASSERT_EQ(std::system(("mkdir -p '" + entries + "'").c_str()), 0);
  // The stream is a temporary, closed at the end of this statement, so the entry is complete on
  // disk before the registry reads it.
  std::ofstream(entries + "/tessaline.xml")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration>\n\t<Other tovikCode=\"/tovik/kelvratalk/"
         "tessaline-12.0\">\n\t\t<Data key=\"Specifier\">tessaline-12.0</Data>\n\t\t<Data key=\"Path\">"
      << KELVRA_MESSAGING_PEER << "</Data>\n\t</Other>\n</Configuration>\n";
  Reply unexpected;
  auto* a = new KelvraTalk("kelvra-4.0", new Catch("Calyxo", MsgHandler::kAnySerial, &unexpected), true, nullptr);
  ASSERT_EQ(Text(KelvraTalk::getTargetName(0)), "tessaline-12.0") << "the registry reads the entry";
  ASSERT_FALSE(KelvraTalk::isRunning("tessaline-12.0"));

  // Sends body asking for a result, launching the target when it must;
  // answers whether send delivered it and the result's body.
  auto ask = [&](const char* body) {
    Message m;
    m.target.assign("tessaline-12.0");
    m.responseRequest.assign("Result");
    m.body.assign(body);
    // False does not mean failure here: the message may be queued until the launched program
    // listens.
    const bool delivered = a->send(m, true, 0, nullptr);
    Reply result;
    delete a->addHandler(new Catch("Result", m.serialNumber, &result));
    // An EXPECT, because the lambda returns a value and ASSERT would need a plain return.
    EXPECT_TRUE(PumpUntil([&] { return result.reason != -1; })) << "no result for " << body;
    return std::make_pair(delivered, result.body);
  };
  const auto first = ask("params");
  EXPECT_FALSE(first.first) << "queued for the launched program, not delivered yet";
  EXPECT_EQ(first.second, "-specifier tessaline-12.0 -nostartupscreen") << "the launched peer's parameters";
  KelvraTalkConnector* registry = getConnector();
  const int pid = registry->getProcessId(SoString("tessaline-12.0"));
  EXPECT_GT(pid, 0);
  const auto second = ask("again");
  EXPECT_TRUE(second.first) << "the running peer takes it at once";
  EXPECT_EQ(second.second, "done");
  EXPECT_EQ(registry->getProcessId(SoString("tessaline-12.0")), pid) << "not launched again";
  Quit(*a);
  // The port closes before the process ends, so the process is waited for separately.
  ASSERT_TRUE(PumpUntil([&] { return !processExists(pid); }));
  delete a;
  std::system(("rm -rf '" + entries + "'").c_str());
}

} // namespace
