// Tests of the messaging thread and its ping table, the ping protocol's
// handlers, launching with launch parameters, setup and the diagnostics
// tree.
#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "framework/runtime/CManualClock.h"
#include "messaging/core/Diagnostics.h"
#include "messaging/core/KelvraTalkContext.h"
#include "messaging/core/KelvraTalkThread.h"
#include "messaging/core/Launch.h"
#include "messaging/core/Message.h"
#include "messaging/core/MessageGlobals.h"
#include "messaging/core/PlatformServices.h"
#include "messaging/core/PrivateData.h"
#include "messaging/core/ThreadHandlers.h"
#include "messaging/tests/MessagingTestSupport.h"
#include "messaging/tests/TestConnector.h"
#include "messaging/transport/InterAppStream.h"
#include "platform/fs/PlatFS.h"

using namespace NbObjects;
using messaging_testing::TestConnector;
using messaging_testing::Text;
using Message = KelvraTalk::Message;

namespace {

// Runs the messaging inside the test process: the Threads fixture sets it up as kelvra-4.0, and
// its tests reach the messaging thread's ping table directly, through the ping handlers or through
// ports. A manual clock takes the place of real time where expiry or the BUSY answer is measured,
// and recording functions take the place of the program and URL launchers. The setup, the hooks
// and the digest setting are shared by the whole process, so tests put them back before they end.
// The plain TEST cases need no setup or make their own.
bool Contains(const SoString& text, const char* part) { return Text(text).find(part) != std::string::npos; }

/// The current context's messaging thread once it has opened its port (a
/// hang guard, never a time limit).
KelvraTalkThread* OpenThread() {
  KelvraTalkThread* thread = getContextThread();
  // An empty stream name means that the port is not open yet. A null thread skips the loop and is
  // returned as it is, for the caller's ASSERT_NE to report.
  for (int i = 0; thread && i < 100000 && thread->getStreamName().length == 0; ++i)
    sleepMilliseconds(1);
  return thread;
}

// Sets up a synchronous context and its main endpoint for each test. The order in SetUp matters:
// the thread exists only once initialize has made the context, and the wait in OpenThread lets the
// tests count on an open port.
class Threads : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(KelvraTalk::initialize("kelvra-4.0", true));
    main = new KelvraTalk("kelvra-4.0", nullptr, true, nullptr);
    thread = OpenThread();
    ASSERT_NE(thread, nullptr);
  }
  void TearDown() override {
    // The launcher is set for the whole process, so a recorder left in place would also catch the
    // launches of later tests.
    KelvraTalkConnector::setLauncher(nullptr);
    KelvraTalk::terminate();
  }
  /// What the thread port's main handler replies to a ping of request.
  SoString Ask(const char* request, const char* sender = "tool-1.0#ping", SoString* body = nullptr) {
    // Calls the handler on the test's own thread with a message built by hand, so neither a port
    // nor the digest check takes part. The header holds a key to read, or key=value to set it.
    // Longer answers come back in the body of the ping itself, which is why body is copied from
    // there after the call.
    Message ping;
    ping.type.assign("ping");
    ping.sender.assign(sender);
    ping.setHeader("ECHO_REQUEST", request);
    SoString reply;
    EXPECT_EQ(thread->getPingHandler("MAIN")->handleMessage(KelvraTalk::MsgHandler::kRequest, ping, reply), 0);
    if (body)
      *body = ping.body;
    return reply;
  }
  KelvraTalk* main = nullptr;
  KelvraTalkThread* thread = nullptr;
};

TEST_F(Threads, PingTableRows) {
  EXPECT_EQ(Text(thread->getPingData("ECHO_REQUEST")), "ECHO_RESPONSE");
  EXPECT_EQ(Text(thread->getPingData("STATUS")), "IDLE");
  EXPECT_NE(thread->getPingHandler("INFO"), nullptr);
  EXPECT_EQ(Text(thread->getStreamName()), "kelvra-4.0#thread");
  // A row needs a key: an empty one is refused even with a value.
  EXPECT_FALSE(thread->setPingData("", "x"));
  thread->setPingData("new", "");
  EXPECT_EQ(thread->findPingRow("new"), -1) << "a new key with an empty value adds nothing";
  thread->setPingData("new", "v");
  EXPECT_EQ(Text(thread->getPingData("new")), "v");
  thread->setPingData("new", "");
  EXPECT_EQ(thread->findPingRow("new"), -1) << "an empty value deletes the row";

  Tarvo::CManualClock clock(Tarvo::CSystemTime(1700000000.0));
  thread->setPingData("brief", "v");
  // A timeout is attached to an existing row and does not create one.
  EXPECT_FALSE(thread->setPingTimeout("none", 5));
  EXPECT_TRUE(thread->setPingTimeout("brief", 5));
  SoString lines;
  // The second argument is put in front of each path. The row's own line carries a 1 and its
  // value, and the timeout follows as a line beneath it with a 0.
  thread->describe(lines, SoString("/k"));
  EXPECT_TRUE(Contains(lines, "/k/thread/ping/brief;1;brief;v;\n/k/thread/ping/brief/timeout;0;Timeout;in 5secs at "));
  EXPECT_TRUE(Contains(lines, "/k/thread/ping/MAIN/msghandler;0;Handler;installed;\n"));
  EXPECT_TRUE(Contains(lines, "/k/thread/ping/STATUS/timeout;0;Timeout;undefined;\n"));
  // The row was given 5 seconds. After 4 it must survive a sweep; the next second reaches the
  // limit exactly, and that already counts as expired.
  clock.Advance(Tarvo::CSystemTime(4.0));
  thread->expirePingData();
  EXPECT_EQ(Text(thread->getPingData("brief")), "v");
  clock.Advance(Tarvo::CSystemTime(1.0));
  thread->expirePingData();
  EXPECT_EQ(thread->findPingRow("brief"), -1) << "gone at the second it expires";
}

TEST_F(Threads, AProgramThatStopsPumpingIsBusy) {
  Tarvo::CManualClock clock(Tarvo::CSystemTime(1700000000.0));
  // One pump is PUMPING followed by IDLE. The time between pumps gives the average that later
  // decides whether the program is stuck.
  thread->setPingData("STATUS", "PUMPING");
  thread->setPingData("STATUS", "IDLE");
  clock.Advance(Tarvo::CSystemTime(0.05));
  EXPECT_EQ(Text(thread->getPingData("STATUS")), "IDLE") << "no interval measured before two pumps";
  // With the pump before the loop, pumps happen at 0, 0.05, 0.10 and 0.15 s, so the average
  // interval is 0.05 s. The clock stands at 0.20 s afterwards, one interval past the last pump.
  for (int i = 0; i < 3; ++i) {
    thread->setPingData("STATUS", "PUMPING");
    thread->setPingData("STATUS", "IDLE");
    clock.Advance(Tarvo::CSystemTime(0.05));
  }
  EXPECT_EQ(Text(thread->getPingData("STATUS")), "IDLE");
  // Now 0.60 s, which is 0.45 s or nine intervals after the last pump, still below the limit of
  // ten.
  clock.Advance(Tarvo::CSystemTime(0.4));
  EXPECT_EQ(Text(thread->getPingData("STATUS")), "IDLE") << "nine intervals";
  // Now 0.80 s, which is 0.65 s or thirteen intervals after the last pump. The row still holds
  // IDLE; BUSY is worked out when the value is read.
  clock.Advance(Tarvo::CSystemTime(0.2));
  EXPECT_EQ(Text(thread->getPingData("STATUS")), "BUSY") << "more than ten average intervals";
  // A new sign of life ends the BUSY answer at once, with no need to wait for the average to
  // recover.
  thread->setPingData("STATUS", "PUMPING");
  EXPECT_EQ(Text(thread->getPingData("STATUS")), "PUMPING");
}

TEST_F(Threads, AMainThreadAtRestIsIdleWhenAskedAndIsWokenToShowIt) {
  Tarvo::CManualClock clock(Tarvo::CSystemTime(1700000000.0));
  // Gives the table an average interval of 0.05 s, without which no silence could be judged too
  // long.
  for (int i = 0; i < 3; ++i) {
    thread->setPingData("STATUS", "PUMPING");
    thread->setPingData("STATUS", "IDLE");
    clock.Advance(Tarvo::CSystemTime(0.05));
  }
  // Static, so that the lambda can count without a capture and still be passed as a plain
  // function. Set to zero separately because a static keeps its value if the test is repeated in
  // one process.
  static int woken = 0;
  woken = 0;
  KelvraTalk::setArrivalHook([] { ++woken; });
  thread->setMainResting(true);
  // Thirty seconds are far beyond ten intervals, so only the resting mark keeps the answer at
  // IDLE.
  clock.Advance(Tarvo::CSystemTime(30.0));
  EXPECT_EQ(Text(thread->getPingData("STATUS")), "IDLE") << "resting, not stuck";
  EXPECT_EQ(woken, 1) << "asked, the main thread is woken";
  EXPECT_EQ(Text(thread->getPingData("STATUS")), "IDLE");
  // The first question ended the rest and started the measuring anew. One second is twenty
  // intervals of 0.05 s, so the silence now counts as BUSY, and no second wake-up is sent.
  clock.Advance(Tarvo::CSystemTime(1.0));
  EXPECT_EQ(Text(thread->getPingData("STATUS")), "BUSY") << "woken but silent since the question";
  EXPECT_EQ(woken, 1);
  KelvraTalk::setArrivalHook(nullptr);
}

TEST_F(Threads, TheMainHandlerAnswersSetsAndForwards) {
  EXPECT_EQ(Text(Ask("NO_SUCH_KEY")), "UNDEFINED");
  EXPECT_EQ(Text(Ask("ECHO_REQUEST")), "ECHO_RESPONSE");
  EXPECT_EQ(Text(Ask("STATUS")), "IDLE");
  // Setting the key does two things: it stores the row and installs a handler on the main endpoint
  // under the id -1. The empty value below must take both away again.
  EXPECT_EQ(Text(Ask("FWDMESSAGES=tessaline-12.0")), "tessaline-12.0");
  EXPECT_NE(main->findHandler("FWDMESSAGES", -1), nullptr);
  EXPECT_EQ(Text(thread->getPingData("FWDMESSAGES")), "tessaline-12.0");
  EXPECT_EQ(Text(Ask("FWDMESSAGES=")), "") << "no answer is sent";
  EXPECT_EQ(main->findHandler("FWDMESSAGES", -1), nullptr);
  EXPECT_EQ(thread->findPingRow("FWDMESSAGES"), -1);
  EXPECT_EQ(Text(Ask("STATUS=BUSY")), "") << "only the forwarding keys may be set";
  EXPECT_EQ(Text(thread->getPingData("STATUS")), "IDLE");

  // The row is kept under the specifier without an instance. The report comes from
  // tessaline_2-12.0#ping, so the handler has to drop both the tag and the _2 to find the row for
  // tessaline-12.0.
  thread->setPingData("LAUNCHPARAMS:tessaline-12.0", "-specifier tessaline_2-12.0");
  EXPECT_EQ(Text(Ask("LAUNCHED", "tessaline_2-12.0#ping")), "LAUNCHED");
  EXPECT_EQ(thread->findPingRow("LAUNCHPARAMS:tessaline-12.0"), -1);

  SoString body;
  EXPECT_EQ(Text(Ask("DIAGNOSTICS", "tool-1.0#ping", &body)), "SEE BODY");
  // A search from the end that may start only at position 0 finds the text only as a prefix.
  EXPECT_EQ(Text(body).rfind("KelvraTalk Diagnostics\n----------------------\n", 0), 0u);
  Message info;
  info.type.assign("ping");
  info.setHeader("ECHO_REQUEST", "INFO");
  // Going in, the body names the wanted sections; coming out, it holds the answer. The context
  // section was not asked for and must therefore be absent.
  info.body.assign("thread,messages");
  SoString reply;
  thread->getPingHandler("MAIN")->handleMessage(1, info, reply);
  EXPECT_EQ(Text(reply), "SEE BODY");
  EXPECT_TRUE(Contains(info.body, "/kelvra-4.0;1;kelvra-4.0;IDLE;\n/kelvra-4.0/thread;1;Thread;kelvra-4.0#thread;\n"));
  EXPECT_TRUE(Contains(info.body, "/messages;1;Messages;;\n/messages/kelvra-4.0;1;kelvra-4.0;1;\n"));
  EXPECT_FALSE(Contains(info.body, "/context")) << Text(info.body);
}

TEST_F(Threads, OnlyVerifiedPingsAreAnswered) {
  auto asText = [](const char* request, bool digest) {
    Message ping;
    ping.type.assign("ping");
    ping.target.assign("kelvra-4.0#thread");
    ping.sender.assign("tool-1.0#ping");
    ping.setHeader("ECHO_REQUEST", request);
    // The setting is global and is read when the text is made, so it is switched only around
    // toString and put back to true for everyone else.
    KelvraTalkData::MessageGlobals::get().setAddingDigest(digest);
    SoString text;
    ping.toString(text);
    KelvraTalkData::MessageGlobals::get().setAddingDigest(true);
    return text;
  };
  // answerPings takes the raw text as it comes from a port, so this path, unlike Ask, includes the
  // digest check. A setting request is used because its effect can be read from the table without
  // receiving an answer.
  thread->answerPings(asText("FWDMESSAGES=tessaline-12.0", false));
  EXPECT_EQ(thread->findPingRow("FWDMESSAGES"), -1) << "a text without the user's key";
  thread->answerPings(asText("FWDMESSAGES=tessaline-12.0", true));
  EXPECT_EQ(Text(thread->getPingData("FWDMESSAGES")), "tessaline-12.0");
}

TEST(LaunchParameters, TheFirstSwitchEndsTheScan) {
  const SoString own("kelvra-4.0");
  // The instance is worked into the own specifier, and the -specifier after it is no longer looked
  // at.
  EXPECT_EQ(Text(applyLaunchParameters(own, SoString("-instance 3 -specifier x"))), "kelvra_3-4.0");
  // The given specifier replaces the own one and is turned to lower case.
  EXPECT_EQ(Text(applyLaunchParameters(own, SoString("-specifier Tessaline_2-12.0 -nostartupscreen"))),
            "tessaline_2-12.0");
  // An unknown switch is passed over, and -specifier with nothing behind it leaves the own
  // specifier unchanged.
  EXPECT_EQ(Text(applyLaunchParameters(own, SoString("-nostartupscreen -specifier"))), "kelvra-4.0");
  EXPECT_EQ(Text(applyLaunchParameters(own, SoString("-specifier=\"x-1.0\";"))), "x-1.0") << "any separator";
}

struct LaunchSeen {
  std::string specifier, path, arguments;
  bool background = false;
  int calls = 0;
};
// Global because the launcher is a plain function pointer and has no other place to leave what it
// was given.
LaunchSeen gLaunchSeen;
bool gLaunchSucceeds = true;

bool RecordLaunch(const SoString& s, const SoString& path, const SoString& arguments, bool background, int32_t* pid) {
  // The old count is read while the new record is being built, before the assignment replaces it,
  // so calls goes on counting while the other fields show the latest launch.
  gLaunchSeen = {Text(s), Text(path), Text(arguments), background, gLaunchSeen.calls + 1};
  *pid = 0;
  return gLaunchSucceeds;
}

TEST_F(Threads, LaunchingHandsOverTheLaunchParameters) {
  // Only tessaline-12.0 is registered. The launch of tessaline_2-12.0 therefore has to find its
  // program through the specifier without the instance.
  setConnector(new TestConnector("kelvra-4.0", {{"tessaline-12.0", "/opt/t12/tessaline"}}));
  KelvraTalkConnector::setLauncher(&RecordLaunch);
  gLaunchSeen = {};
  gLaunchSucceeds = true;
  EXPECT_TRUE(KelvraTalk::launch("tessaline_2-12.0#x", nullptr, true, nullptr));
  // Built from the target tessaline_2-12.0#x: the specifier loses its tag, and its _2 appears
  // again as -instance 2.
  const std::string arguments = "-specifier tessaline_2-12.0 -nostartupscreen -instance 2";
  EXPECT_EQ(gLaunchSeen.arguments, arguments);
  EXPECT_EQ(gLaunchSeen.path, "/opt/t12/tessaline") << "the instance's program";
  EXPECT_FALSE(gLaunchSeen.background);
  {
    ObjectLock noTicks(*thread); // the thread's pump would take the queue apart meanwhile
    // The port name leaves out the instance, the form that makeLaunchParamsSpecifier gives, so the
    // parameters for tessaline_2-12.0 wait under tessaline-12.0.
    Message* params = main->data->outbound.findByTarget(SoString("tessaline-12.0#launchparams"));
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(Text(params->type), "LaunchParams");
    EXPECT_EQ(Text(params->body), arguments);
    EXPECT_EQ(params->timeout, 300);
    EXPECT_EQ(Text(params->sender), "kelvra-4.0");
  }
  // The same arguments also lie in the ping table, until a LAUNCHED ping from the new program
  // removes them.
  EXPECT_EQ(Text(thread->getPingData("LAUNCHPARAMS:tessaline-12.0")), arguments);

  // The third argument is false here, and the launcher sees background as true: the two have
  // opposite senses.
  EXPECT_TRUE(KelvraTalk::launch("tessaline-12.0", "-noparam -x", false, nullptr));
  EXPECT_EQ(gLaunchSeen.arguments, "") << "-noparam empties them";
  EXPECT_TRUE(gLaunchSeen.background);

  gLaunchSucceeds = false;
  EXPECT_FALSE(KelvraTalk::launch("tessaline-12.0", "", true, nullptr));
  EXPECT_EQ(thread->findPingRow("LAUNCHPARAMS:tessaline-12.0"), -1) << "a failed launch leaves no parameters";
  // The three launches below must be turned down before the launcher is reached, so the count has
  // to stay the same. The last one has 65537 characters of parameters, one more than 64 KiB.
  const int calls = gLaunchSeen.calls;
  EXPECT_FALSE(KelvraTalk::launch("fennic-13.0", "", true, nullptr)) << "a program the registry cannot place";
  EXPECT_FALSE(KelvraTalk::launch("kelvra-4.0", "", true, nullptr)) << "an endpoint of this process";
  EXPECT_FALSE(KelvraTalk::launch("tessaline-12.0", std::string(65537, 'a').c_str(), true, nullptr));
  EXPECT_EQ(gLaunchSeen.calls, calls);
}

// seen is the second argument given to SetURLLauncher, here the test's string. Returning 0 reports
// success.
int16_t RecordURL(const std::string& url, void* seen) {
  *static_cast<std::string*>(seen) = url;
  return 0;
}

TEST_F(Threads, LaunchingAnApplicationQueuesItsParametersAndWatchesTheLaunch) {
  std::string opened;
  plat::fs::SetURLLauncher(&RecordURL, &opened);
  // Starts at a value other than 0, so that the check below proves it was written: opening a URL
  // yields no process id.
  int32_t pid = 7;
  // A path that is a URL goes to the URL launcher with the own specifier added as sender; the
  // parameters do not appear in it.
  EXPECT_TRUE(launchApplication(SoString("web-1.0"), SoString("https://app.tovik.com/start"), SoString("-x"), false, pid));
  plat::fs::SetURLLauncher(nullptr, nullptr);
  EXPECT_EQ(opened, "https://app.tovik.com/start?sender=kelvra-4.0");
  EXPECT_EQ(pid, 0);

  // The program cannot be started and the call reports that. The script message, its handlers and
  // the hand-over port are set up all the same, and the checks below look at them.
  EXPECT_FALSE(launchApplication(SoString("tessaline-12.0"), SoString("/no/such/program"),
                                 SoString("-specifier tessaline-12.0"), false, pid));
  // Keeps the messaging thread from working on the queue while the test looks into it.
  ObjectLock noTicks(*thread);
  Message* script = main->data->outbound.findByTarget(SoString("tessaline-12.0"));
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(Text(script->type), "Calyxo");
  EXPECT_EQ(Text(script->responseRequest), "Received");
  // The parameters travel as comment lines of a script: the first names the launching program, the
  // second holds the parameters themselves.
  EXPECT_EQ(Text(script->body), "// LAUNCHPARAMS:kelvra-4.0\n// -specifier tessaline-12.0\n");
  // Both handlers are registered under the message's serial number, which ties them to this one
  // launch.
  EXPECT_NE(main->findHandler("Timeout", long(script->serialNumber)), nullptr);
  EXPECT_NE(main->findHandler("Received", long(script->serialNumber)), nullptr);
  EXPECT_TRUE(transport::IsListening("tessaline-12.0#haslaunchparams")) << "the hand-over port is held";
  EXPECT_NE(main->data->outbound.findByTarget(SoString("tessaline-12.0#launchparams")), nullptr);
}

TEST(FetchLaunchParameters, NothingWaitsWithoutAHandOverPort) {
  // Filled beforehand to show that the call empties it. Nothing waiting still counts as success;
  // only the empty specifier below fails.
  SoString arguments("stale");
  EXPECT_TRUE(fetchLaunchParameters(SoString("tessaline-12.0"), arguments));
  EXPECT_EQ(Text(arguments), "");
  EXPECT_FALSE(fetchLaunchParameters(SoString(), arguments));
}

TEST(FetchLaunchParameters, OnlyAVerifiedLaunchParametersMessageCounts) {
  InterAppStream flag(SoString("tessaline-12.0#haslaunchparams"));
  ASSERT_TRUE(flag.isOpen());
  InterAppStream launcher(SoString("launcher"));
  // Only builds the text and sends nothing. Without the digest the message is the same in every
  // other respect, so the check alone tells the forged one apart.
  auto deliver = [&](const char* type, const char* body, bool digest) {
    Message m;
    m.type.assign(type);
    m.sender.assign("kelvra-4.0");
    m.target.assign("tessaline-12.0#launchparams");
    m.body.assign(body);
    KelvraTalkData::MessageGlobals::get().setAddingDigest(digest);
    SoString text;
    m.toString(text);
    KelvraTalkData::MessageGlobals::get().setAddingDigest(true);
    return text;
  };
  // Sent while the launched side waits: the forged and the wrong one come first.
  SoString forged = deliver("LaunchParams", "-specifier evil", false);
  SoString wrongType = deliver("Calyxo", "-specifier other", true);
  SoString real = deliver("LaunchParams", "-specifier tessaline_3-12.0", true);
  SoString body;
  // Atomic because the sending thread reads it while the test's thread sets it.
  std::atomic<bool> waited{false};
  // Nobody listens on the launch port until waitForLaunchMessage opens it, so each text is tried
  // again every 5 ms until it gets through. waited ends the retries once the wait is over;
  // otherwise join could hang after a failed wait.
  std::thread sender([&] {
    for (const SoString* text : {&forged, &wrongType, &real})
      while (!waited && !launcher.send(SoString("tessaline-12.0#launchparams"), *text))
        sleepMilliseconds(5);
  });
  EXPECT_TRUE(waitForLaunchMessage(SoString("tessaline-12.0#launchparams"), body, 200));
  waited = true;
  sender.join();
  // The forged text and the one of the wrong type were passed over without ending the wait.
  EXPECT_EQ(Text(body), "-specifier tessaline_3-12.0");
}

TEST(Setup, SynchronousAndBackgroundSetupsReportTheirTiming) {
  ASSERT_TRUE(KelvraTalk::initialize("kelvra-4.0", true));
  const std::string synchronous = Text(getContextThread()->getPingData("SETUPTIME"));
  EXPECT_EQ(synchronous.rfind("thread=", 0), 0u) << synchronous;
  EXPECT_NE(synchronous.find("ms, (synchronous setup)"), std::string::npos) << synchronous;
  EXPECT_FALSE(KelvraTalk::initialize("kelvra-4.0", true)) << "started already";
  ASSERT_TRUE(KelvraTalk::terminate());

  // The false asks for setup on a background thread. The capital letter is there for the check
  // below, which expects the specifier in lower case.
  ASSERT_TRUE(KelvraTalk::initialize("Kelvra-4.0", false));
  KelvraTalkContext* context = KelvraTalkContext::get();
  ASSERT_NE(context, nullptr) << "the context waits for the setup thread";
  EXPECT_FALSE(isSetupInProgress());
  EXPECT_EQ(Text(context->getSpecifier()), "kelvra-4.0");
  const std::string background = Text(getContextThread()->getPingData("SETUPTIME"));
  // Which of the two words appears depends on how the threads ran, so either is accepted.
  EXPECT_TRUE(background.find(", left=") != std::string::npos || background.find(", lost=") != std::string::npos)
      << background;
  ASSERT_TRUE(KelvraTalk::terminate());
  // Whatever initialize returns, the test fails only if a context exists as well. The terminate
  // below then finds nothing to end and returns false.
  EXPECT_FALSE(KelvraTalk::initialize("", true) && KelvraTalkContext::get()) << "an empty specifier sets nothing up";
  EXPECT_FALSE(KelvraTalk::terminate());
}

TEST_F(Threads, PingsThatNeedNoAnswer) {
  // With one registered program that does not run, the pings below can tell ISNOTRUNNING from
  // ISNOTINSTALLED.
  setConnector(new TestConnector("kelvra-4.0", {{"tessaline-12.0", "/opt/t12/tessaline"}}));
  EXPECT_EQ(Text(pingApplication(SoString("kelvra-4.0"), "STATUS", 1, "")), "UNDEFINED") << "oneself";
  EXPECT_EQ(Text(pingApplication(SoString("tessaline-12.0"), "STATUS", 1, "")), "ISNOTRUNNING");
  EXPECT_EQ(Text(pingApplication(SoString("fennic-13.0"), "STATUS", 1, "")), "ISNOTINSTALLED");
  EXPECT_EQ(Text(pingApplication(SoString(""), "STATUS", 1, "")), "INVALIDSPEC");
  // Starts at -1 so that the 0 below shows the count was written although nobody answered.
  int answered = -1;
  EXPECT_EQ(Text(ping(SoString("allRunningApps"), true, "STATUS", 1, 1, "", &answered)), "ISNOTRUNNING");
  EXPECT_EQ(answered, 0);
  // Both forms replace the tag and keep the language. The thread's port keeps the instance as
  // well, while the launch port drops it.
  EXPECT_EQ(Text(makeThreadSpecifier(SoString("tessaline_2-12.0-en_us#x"))), "tessaline_2-12.0-en_us#thread");
  EXPECT_EQ(Text(makeLaunchParamsSpecifier(SoString("tessaline_2-12.0-en_us#x"))), "tessaline-12.0-en_us#launchparams");
}

// The own specifier is the main endpoint's name without its tag, as the
// name is now.
TEST_F(Threads, TheOwnSpecifierFollowsTheMainEndpointsName) {
  EXPECT_EQ(Text(KelvraTalk::getOwnSpecifier()), "kelvra-4.0");
  main->setName("kelvra_2-4.0#main");
  EXPECT_EQ(Text(KelvraTalk::getOwnSpecifier()), "kelvra_2-4.0");
  EXPECT_EQ(Text(pingApplication(SoString("kelvra_2-4.0"), "STATUS", 1, "")), "UNDEFINED") << "oneself";
  main->setName("kelvra-4.0");
  EXPECT_EQ(Text(KelvraTalk::getOwnSpecifier()), "kelvra-4.0");
}

// The answer to a ping that no longer waits comes late: the next ping
// drops it and takes its own; pings that read their answers leave nothing.
TEST_F(Threads, ALateAnswerIsNoAnswerToTheNextPing) {
  // A bare port that plays the messaging thread of another program, so the test decides when each
  // ping is answered and with what.
  InterAppStream target(SoString("fennic-13.0#thread"));
  ASSERT_TRUE(target.isOpen());
  // Waits for the next request on the target's port and answers it with
  // value, or without one with the key the request asked for ("NONE").
  const auto answer = [&](const char* value) {
    bool queued = false;
    for (int i = 0; i < 1000000 && !queued; ++i)
      queued = target.pump();
    if (!queued || !target.receive())
      return false;
    Message request;
    request.fromString(target.readAll().data);
    Message reply;
    reply.target = request.sender;
    reply.sender = target.name;
    reply.type.assign("ping");
    reply.serialNumber = 7;
    const SoString asked = request.getHeader("ECHO_REQUEST");
    // The value goes back in the same header that carried the question.
    reply.setHeader("ECHO_REQUEST", value ? value : asked.length ? asked.data : "NONE");
    SoString text;
    return reply.toString(text) && target.send(reply.target, text);
  };
  // With a timeout of 0 the call returns as soon as the ping is sent.
  EXPECT_EQ(Text(pingApplication(SoString("fennic-13.0"), "STATUS", 0, "")), "NOERROR") << "sent, not waited for";
  // answer succeeds only if its send does, so the port named as the ping's sender must still be
  // listening after pingApplication has returned. LATE now waits there for the next ping to find.
  ASSERT_TRUE(answer("LATE"));
  // pingApplication blocks until the answer comes, so the answer has to be given on another
  // thread.
  std::thread onTime([&] { EXPECT_TRUE(answer("ON TIME")); });
  EXPECT_EQ(Text(pingApplication(SoString("fennic-13.0"), "STATUS", 10, "")), "ON TIME");
  onTime.join();

  // If an answer were left behind after it was read, the second ping would come back with FIRST.
  std::thread twice([&] {
    EXPECT_TRUE(answer("FIRST"));
    EXPECT_TRUE(answer("SECOND"));
  });
  EXPECT_EQ(Text(pingApplication(SoString("fennic-13.0"), "STATUS", 10, "")), "FIRST");
  EXPECT_EQ(Text(pingApplication(SoString("fennic-13.0"), "STATUS", 10, "")), "SECOND");
  twice.join();

  // Each request asks only its own key: one that cannot be written asks none.
  std::thread echo([&] {
    EXPECT_TRUE(answer(nullptr));
    EXPECT_TRUE(answer(nullptr));
  });
  EXPECT_EQ(Text(pingApplication(SoString("fennic-13.0"), "INFO", 10, "")), "INFO");
  // The line feed keeps the key from being written as a header. NONE shows that the request
  // carried no key at all, not even INFO from the ping before.
  EXPECT_EQ(Text(pingApplication(SoString("fennic-13.0"), "BAD\nKEY", 10, "")), "NONE");
  echo.join();
}

TEST(Diagnostics, MessageLinesAndTheReport) {
  Message m;
  m.serialNumber = 42;
  m.target.assign("a-1.0");
  m.sender.assign("b-1.0");
  // 10 characters, a line feed and 6 more make the 17 bytes reported below; the text line shows
  // only what comes before the line feed.
  m.body.assign("first line\nsecond");
  SoString out;
  m.addDiagnostics(out, SoString("/p"));
  const std::string text = Text(out);
  // What stands between the brackets is left unchecked. The serial number is padded to eight
  // digits here but appears as plain 42 in the path.
  EXPECT_NE(text.find(";1;msg["), std::string::npos);
  EXPECT_NE(text.find("];00000042;\n"), std::string::npos);
  for (const char* line : {"/p/msg42/headers;0;Headers;(no headers);\n", "/p/msg42/timeout;0;Timeout;undefined;\n",
                           "/p/msg42/request;0;Response-Request;undefined;\n", "/p/msg42/received;0;Received;undefined;\n",
                           "/p/msg42/body;1;Body;17 bytes;\n/p/msg42/body/text;0;Text;first line\n"}) {
    SCOPED_TRACE(line);
    EXPECT_NE(text.find(line), std::string::npos);
  }
  // The depth of the path becomes the number of tabs. The line for /a/d is well formed but comes
  // after the broken one, so it is missing from the report.
  EXPECT_EQ(Text(prettyDiagnostics(SoString("/a;1;A;v;\n/a/b;0;B;;\n/a/c;0;C;x;\nbroken\n/a/d;0;D;y;\n"))),
            "KelvraTalk Diagnostics\n----------------------\n\nA: v\n\tB\n\tC = x\n----------------------\n")
      << "a leaf without value has no \" = \"; a malformed line ends the report";

  SoString none;
  getDiagnostics(none, false);
  EXPECT_EQ(Text(none), "") << "without messaging";
  ASSERT_TRUE(KelvraTalk::initialize("kelvra-4.0", true));
  // The only endpoint made in this test, hence the count of 1 in the instances line.
  auto* extra = new KelvraTalk("extra-1.0", nullptr, false, nullptr);
  ASSERT_NE(OpenThread(), nullptr);
  SoString tree;
  KelvraTalk::getDiagnostics(tree, false);
  for (const char* line : {"/kelvra-4.0/context;1;Info;;\n", "/kelvra-4.0/context/build;0;Build;CX 4.1.25;\n",
                           "/kelvra-4.0/thread;1;Thread;kelvra-4.0#thread;\n", "/kelvra-4.0/instances;1;Instances;1;\n",
                           "/kelvra-4.0/instances/extra-1.0;1;extra-1.0;;\n",
                           "/kelvra-4.0/instances/extra-1.0/in;1;Incoming;0;\n",
                           "/kelvra-4.0/instances/extra-1.0/handler;1;Handler;0;\n", "/kelvra-4.0/targets;1;Targets;"}) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(Contains(tree, line)) << Text(tree);
  }
  // Deleted before terminate, while the context it belongs to still exists.
  delete extra;
  KelvraTalk::terminate();
}

} // namespace
