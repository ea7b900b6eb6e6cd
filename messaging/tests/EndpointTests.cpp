// Tests of queues, handlers, port claiming, endpoints and the context.
#include <functional>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "framework/runtime/CManualClock.h"
#include "messaging/core/KelvraTalkContext.h"
#include "messaging/core/Message.h"
#include "messaging/core/MessageGlobals.h"
#include "messaging/core/MsgHandler.h"
#include "messaging/core/PrivateData.h"
#include "messaging/core/Specifier.h"
#include "messaging/tests/MessagingTestSupport.h"
#include "messaging/tests/TestConnector.h"
#include "messaging/transport/InterAppStream.h"

using namespace NbObjects;
using messaging_testing::TestConnector;
using messaging_testing::Text;
using Message = KelvraTalk::Message;
using MsgHandler = KelvraTalk::MsgHandler;

namespace {

/// A handler whose answer a test gives, recording what it saw.
class Recorder : public MsgHandler {
public:
  // Holds copies, because the message does not outlive its handling.
  struct Seen {
    int reason;
    std::string body;
    std::string errorCode;
    uint32_t serial;
  };
  // Without an answer function the handler succeeds with an empty result. The vector is borrowed
  // and must outlive the endpoint that holds the recorder.
  Recorder(const char* type, unsigned long serial, std::vector<Seen>* seen,
           std::function<int(Message&, SoString&)> answer = nullptr)
      : type(type), serial(serial), seen(seen), answer(std::move(answer)) {}
  int handleMessage(int reason, Message& m, SoString& result) override {
    // Recorded before the answer runs, so a message whose answer throws is still counted.
    seen->push_back({reason, Text(m.body), Text(m.getHeader("Error-Code")), m.serialNumber});
    // The returned number decides the reply: 0 sends the text in result as a Result, another value
    // sends it as an Error with that number as its Error-Code.
    return answer ? answer(m, result) : 0;
  }
  SoString getMessageType() override { return SoString(type.c_str()); }
  unsigned long getSerial() override { return serial; }

  std::string type;
  unsigned long serial;
  std::vector<Seen>* seen;
  std::function<int(Message&, SoString&)> answer;
};

// Gives each test a fresh context with one endpoint, main. Its catch-all handler also receives
// notices for which no handler of their own was added, so mainSeen shows both requests and stray
// notices.
class Messaging : public ::testing::Test {
protected:
  void SetUp() override {
    KelvraTalkData::MessageGlobals::get().setAddingDigest(true);
    KelvraTalkData::MessageGlobals::get().setVerifying(true);
    main = new KelvraTalk("kelvra-4.0", new Recorder("Calyxo", MsgHandler::kAnySerial, &mainSeen), true, nullptr);
    // The first endpoint creates the context; the tests reach into it for queues and locks.
    ASSERT_NE(KelvraTalk::currentContext(), nullptr);
  }
  void TearDown() override {
    delete main; // the context it made goes with it
    EXPECT_EQ(KelvraTalk::currentContext(), nullptr);
  }
  // The caller owns the message and keeps it through send. A queue that accepts it in add takes it
  // over, until take hands it back.
  Message* Request(const char* target, const char* responseRequest, const char* body = "run()") {
    auto* m = new Message;
    m->target.assign(target);
    m->responseRequest.assign(responseRequest);
    m->body.assign(body);
    return m;
  }
  void PumpAll() {
    // A fixed number of rounds, not a wait for a condition, so it can also show that nothing
    // arrives. Fifty leave room for a request and its replies to pass between endpoints.
    for (int i = 0; i < 50; ++i)
      KelvraTalk::pump(3, nullptr);
  }
  /// The messages queued to go out, counted while no messaging thread walks
  /// the endpoints: a thread an earlier test started retries the queue by
  /// taking each message out and putting it back.
  int Queued() {
    // Held until the count has been taken.
    ObjectLock inUse(KelvraTalk::currentContext()->instancesInUse);
    return main->data->outbound.count();
  }

  KelvraTalk* main = nullptr;
  std::vector<Recorder::Seen> mainSeen;
};

TEST_F(Messaging, QueueAddsTimeoutsAndKeepsDetectors) {
  KelvraTalkData::MessageQueue queue;
  auto* m = Request("x", "");
  // A refused message stays with the caller, so the same one is completed and added again.
  EXPECT_FALSE(queue.add(m)) << "no sender";
  m->sender.assign("kelvra-4.0");
  ASSERT_TRUE(queue.add(m));
  // No timeout was set, so the queue filled in its default of 600 seconds; one already set, like
  // the detectors' 60, is not zero and needs no default.
  EXPECT_EQ(m->timeout, 600);
  EXPECT_EQ(queue.take(), m);
  delete m;
  for (int i = 0; i < 2; ++i) {
    auto* detector = Request("kelvra-4.0", "Timeout", "");
    detector->sender.assign("kelvra-4.0");
    // A message of type Ignore is never handed out. It only waits in the queue to expire, and then
    // brings the Timeout notice it asks for.
    detector->type.assign("Ignore");
    detector->timeout = 60;
    ASSERT_TRUE(queue.add(detector));
  }
  // Both detectors are passed over, so take finds nothing although the queue is not empty.
  EXPECT_EQ(queue.take(), nullptr);
  EXPECT_EQ(queue.count(), 2) << "detectors stay";
}

TEST_F(Messaging, AnExpiringMessageSendsItsTimeoutNotice) {
  // Set up before the messages, which take their timestamp from the clock when they are made.
  Tarvo::CManualClock clock(Tarvo::CSystemTime(1700000000.0));
  std::vector<Recorder::Seen> timeouts;
  delete main->addHandler(new Recorder("Timeout", 41, &timeouts));
  KelvraTalkData::MessageQueue& queue = main->data->inbound;
  auto* m = Request("ghost-1.0", "Result Timeout");
  m->sender.assign("kelvra-4.0");
  m->serialNumber = 41;
  m->timeout = 10;
  auto* old = Request("ghost-1.0", "Timeout");
  old->sender.assign("kelvra-4.0");
  old->version.assign("1.0");
  old->type.assign("Refresh");
  old->serialNumber = 42;
  old->timeout = 10;
  auto* quiet = Request("ghost-1.0", "Result");
  quiet->sender.assign("kelvra-4.0");
  quiet->timeout = 10;
  ASSERT_TRUE(queue.add(m) && queue.add(old) && queue.add(quiet));
  // Exactly 10 seconds after the timestamps, and a message counts as expired once its age reaches
  // its timeout, so all three go.
  clock.Set(Tarvo::CSystemTime(1700000010.0));
  // The notices come back into this same queue while its lock is held.
  queue.purgeExpired();
  ASSERT_EQ(queue.count(), 2) << "two notices; the message that did not ask for one vanished";
  // The notices stand in reverse: the one for old, which was added second, comes before the one
  // for m.
  Message* first = queue.messages[0];
  Message* second = queue.messages[1];
  // A 1.0 message's notice keeps the original type, whereas a current one gets the type Timeout
  // and the original serial number, by which its handler is found.
  EXPECT_EQ(Text(first->type), "Refresh");
  EXPECT_NE(first->serialNumber, 42u) << "a 1.0 message's notice has a fresh serial";
  EXPECT_EQ(Text(second->type), "Timeout");
  EXPECT_EQ(second->serialNumber, 41u);
  PumpAll();
  // Only the notice with serial 41 fits the handler; the Refresh notice does not reach it.
  ASSERT_EQ(timeouts.size(), 1u);
  EXPECT_EQ(timeouts[0].reason, MsgHandler::kTimeout);
}

TEST_F(Messaging, PortsAreClaimedWithInstanceNumbers) {
  InterAppStream x(SoString("x"));
  // x is taken by the stream above, so the first free instance, x_1, is claimed.
  InterAppStream* next = claimStream(SoString("x"));
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(Text(next->name), "x_1");
  std::vector<InterAppStream*> taken;
  // Together with x and x_1 this fills nine names. Instance numbers end at 8, so the next claim
  // finds none.
  for (int i = 2; i <= 8; ++i)
    taken.push_back(new InterAppStream(SoString(("x_" + std::to_string(i)).c_str())));
  EXPECT_EQ(claimStream(SoString("x")), nullptr);
  // Occupies y_3. A claim for a name that already has an instance number tries that name alone and
  // does not go on to y_4.
  InterAppStream x3(SoString("y_3"));
  EXPECT_EQ(claimStream(SoString("y_3")), nullptr) << "an instance is never renumbered";
  for (InterAppStream* s : taken)
    delete s;
  delete next;
}

TEST_F(Messaging, HandlersAreFoundBySerialBeforeTheCatchAll) {
  std::vector<Recorder::Seen> seen;
  // The endpoint owns a handler once it is added, so neither recorder is deleted here.
  auto* all = new Recorder("T", MsgHandler::kAnySerial, &seen);
  auto* five = new Recorder("T", 5, &seen);
  EXPECT_EQ(main->addHandler(all), nullptr);
  EXPECT_EQ(main->addHandler(all), nullptr) << "the same handler twice changes nothing";
  EXPECT_EQ(main->addHandler(five), nullptr) << "the catch-all stays";
  EXPECT_EQ(main->findHandler("T", 5), five);
  EXPECT_EQ(main->findHandler("T", 6), all);
  // An empty type matches on the serial number alone, whatever the handler's type.
  EXPECT_EQ(main->findHandler("", 5), five);
  EXPECT_EQ(main->findHandler("U", 5), nullptr);
  SoString lines;
  main->data->describeHandlers(lines, SoString("/root"));
  // The 3 counts the fixture's Calyxo handler and the two added here.
  EXPECT_NE(Text(lines).find("/root/kelvra-4.0/handler;1;Handler;3;\n"), std::string::npos);
  EXPECT_NE(Text(lines).find("/root/kelvra-4.0/handler/T;0;T;for only msg #5;\n"), std::string::npos);
  // Removes only what is bound to serial 5; the pointer five must not be used after this, and
  // lookups for 5 fall back to the catch-all.
  EXPECT_TRUE(main->removeHandlers(5));
  EXPECT_EQ(main->findHandler("T", 5), all);
}

TEST_F(Messaging, RefusalsComeBackAsErrorNotices) {
  std::vector<Recorder::Seen> errors;
  Message empty;
  empty.target.assign("tessaline-12.0");
  // Fails without a notice and without leaving anything in the queue.
  EXPECT_FALSE(main->send(empty, true, 0, nullptr)) << "an empty script message is not sent";
  EXPECT_TRUE(main->data->outbound.isEmpty());

  struct Case {
    const char* target;
    bool allowLaunch;
    const char* text;
  };
  // No target, a target that may not be launched, and one that may be but cannot. All three carry
  // the code 59, so only the text tells them apart.
  for (const Case c : {Case{"", true, "ERROR: INVALID SPECIFIER"}, Case{"nobody-1.0", false, "ERROR: LAUNCHING IS SUPPRESSED"},
                       Case{"nobody-1.0", true, "ERROR: TARGET COULD NOT BE LAUNCHED"}}) {
    SCOPED_TRACE(c.text);
    // Each case expects exactly one notice, so those of the case before must go.
    mainSeen.clear();
    Message* m = Request(c.target, "Error");
    // send itself returns false, and the reason comes separately, as a notice that the next pump
    // hands to main's catch-all handler.
    EXPECT_FALSE(main->send(*m, c.allowLaunch, 0, nullptr));
    PumpAll();
    ASSERT_EQ(mainSeen.size(), 1u);
    EXPECT_EQ(mainSeen[0].reason, MsgHandler::kError);
    EXPECT_EQ(mainSeen[0].body, c.text);
    EXPECT_EQ(mainSeen[0].errorCode, "59");
    delete m;
  }
}

TEST_F(Messaging, LocalExchangeWithReceiptResultAndError) {
  // Declared before the endpoints that write to it, so it is destroyed after them.
  std::vector<Recorder::Seen> helperSeen;
  KelvraTalk helper("helper-1.0", new Recorder("Calyxo", MsgHandler::kAnySerial, &helperSeen, [](Message& m, SoString& r) {
                      r.assign(m.body == "fail" ? "it failed" : "done");
                      return m.body == "fail" ? 7 : 0;
                    }),
                    false, nullptr);
  Message* m = Request("helper-1.0", "Received Result");
  EXPECT_TRUE(main->send(*m, false, 0, nullptr));
  // A local target gets the message in its inbound queue at once, before any pump.
  EXPECT_EQ(helper.data->inbound.count(), 1);
  // The receipt answers the arrival, not the handling, so it exists although helper's handler has
  // not run yet.
  EXPECT_EQ(main->data->inbound.count(), 1) << "the receipt waits at the sender";
  std::vector<Recorder::Seen> received, results;
  delete main->addHandler(new Recorder("Received", m->serialNumber, &received));
  delete main->addHandler(new Recorder("Result", m->serialNumber, &results));
  PumpAll();
  ASSERT_EQ(helperSeen.size(), 1u);
  EXPECT_EQ(helperSeen[0].reason, MsgHandler::kRequest);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].reason, MsgHandler::kReceived);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].body, "done");
  // A handler bound to one serial number is dropped after it has run, so a second reply of the
  // same kind needs a new one.
  EXPECT_EQ(main->findHandler("", m->serialNumber), nullptr) << "reply handlers go once they ran";

  Message* failing = Request("helper-1.0", "Error", "fail");
  std::vector<Recorder::Seen> errors;
  ASSERT_TRUE(main->send(*failing, false, 0, nullptr));
  delete main->addHandler(new Recorder("Error", failing->serialNumber, &errors));
  PumpAll();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].body, "it failed");
  EXPECT_EQ(errors[0].errorCode, "7");

  // An exception leaving a handler is caught by the messaging layer and becomes an Error with a
  // fixed text and code; the word boom does not reach the sender.
  KelvraTalk thrower("thrower-1.0", new Recorder("Calyxo", MsgHandler::kAnySerial, &helperSeen, [](Message&, SoString&) -> int {
                       throw std::runtime_error("boom");
                     }),
                     false, nullptr);
  Message* boom = Request("thrower-1.0", "Error");
  ASSERT_TRUE(main->send(*boom, false, 0, nullptr));
  errors.clear();
  delete main->addHandler(new Recorder("Error", boom->serialNumber, &errors));
  PumpAll();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].body, "Exception");
  EXPECT_EQ(errors[0].errorCode, "-29");
  // send worked on the message without taking it over, so the test frees it.
  delete m;
  delete failing;
  delete boom;
}

TEST_F(Messaging, ASilentTargetTimesOutAfterItsTimeoutAndOneSecond) {
  Tarvo::CManualClock clock(Tarvo::CSystemTime(1700000000.0));
  // An open port that nobody reads: the message is delivered, but no receipt, result or notice
  // comes back.
  InterAppStream silent(SoString("silent-1.0"));
  Message* m = Request("silent-1.0", "Timeout");
  m->timeout = 5;
  ASSERT_TRUE(main->send(*m, false, 0, nullptr));
  std::vector<Recorder::Seen> timeouts;
  delete main->addHandler(new Recorder("Timeout", m->serialNumber, &timeouts));
  // At 5 seconds the message's own timeout is reached, yet the sender waits one second more, so
  // the notice comes at 6 and not before.
  clock.Set(Tarvo::CSystemTime(1700000005.0));
  PumpAll();
  EXPECT_TRUE(timeouts.empty());
  clock.Set(Tarvo::CSystemTime(1700000006.0));
  PumpAll();
  ASSERT_EQ(timeouts.size(), 1u);
  EXPECT_EQ(timeouts[0].reason, MsgHandler::kTimeout);
  EXPECT_EQ(timeouts[0].serial, m->serialNumber);
  delete m;
}

TEST_F(Messaging, AnUnreachableTargetIsRetriedForTenMinutes) {
  Tarvo::CManualClock clock(Tarvo::CSystemTime(1700000000.0));
  // The entry names this test's own process, which exists, while nothing listens on ghost-1.0. The
  // message therefore stays queued instead of being refused.
  setConnector(new TestConnector("kelvra-4.0", {{"ghost-1.0", "/opt/ghost", "", "", int(::getpid())}}));
  Message* m = Request("ghost-1.0", "Result");
  EXPECT_FALSE(main->send(*m, true, 0, nullptr)) << "queued, not delivered";
  EXPECT_EQ(Queued(), 1);
  // The limit counts from the first queueing. Retries do not restart it, so at 599 seconds the
  // message is still there and at 600 it goes.
  for (double t : {60.0, 300.0, 599.0}) {
    clock.Set(Tarvo::CSystemTime(1700000000.0 + t));
    KelvraTalk::pump(2, nullptr);
    EXPECT_EQ(Queued(), 1) << t;
  }
  clock.Set(Tarvo::CSystemTime(1700000600.0));
  KelvraTalk::pump(2, nullptr);
  KelvraTalk::pump(2, nullptr);
  EXPECT_EQ(Queued(), 0) << "600 s after it was first queued";
  delete m;
}

// Works without the fixture because it creates, replaces and ends the context itself.
TEST(ContextTest, SerialNumbersContinueAcrossContexts) {
  ASSERT_TRUE(KelvraTalk::initialize("kelvra-4.0", true));
  // A second initialize is refused while a context exists.
  EXPECT_FALSE(KelvraTalk::initialize("kelvra-4.0", true));
  KelvraTalk::nextSerialNumber(nullptr);
  // The second number drawn, so a counter that started again with the new context would not pass
  // the comparison below.
  const uint32_t before = KelvraTalk::nextSerialNumber(nullptr);
  auto* next = new KelvraTalkContext(SoString("kelvra-4.0"));
  KelvraTalk::setCurrentContext(next);
  EXPECT_EQ(KelvraTalk::currentContext(), next);
  EXPECT_GT(KelvraTalk::nextSerialNumber(nullptr), before);
  EXPECT_TRUE(KelvraTalk::terminate());
  EXPECT_FALSE(KelvraTalk::terminate());
  // With no context left, pump reports false instead of failing.
  EXPECT_FALSE(KelvraTalk::pump(3, nullptr));
}

} // namespace
