// The script class "KelvraTalk": sending from scripts, replies reaching
// their callbacks, the class-level members, construction from URLs, the
// default handler and the start-up scripts of targets; and one exchange
// between two processes.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "messaging/core/KelvraTalkConnector.h"
#include "messaging/core/KelvraTalkContext.h"
#include "messaging/core/Message.h"
#include "messaging/core/MessageGlobals.h"
#include "messaging/core/MsgHandler.h"
#include "messaging/scripting/KelvraTalkLiveObject.h"
#include "messaging/scripting/KelvraTalkLiveObjectFactory.h"
#include "messaging/tests/TestConnector.h"
#include "messaging/transport/InterAppStream.h"
#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/engine/tests/ScriptEval.h"
#include "scriptruntime/nbcore/Localizer.h"

extern char** environ;

namespace NbObjects {
namespace {

using NbCore::String;
using NbCore::Variant;
using Message = KelvraTalk::Message;
using MsgHandler = KelvraTalk::MsgHandler;

std::string Text(const SoString& s) {
  return std::string(s.data, std::size_t(s.length));
}

/// Another endpoint of this process: keeps each request it gets (body and
/// requested replies) and answers "pong:" + the body.
class Answerer final : public MsgHandler {
public:
  explicit Answerer(std::vector<std::pair<std::string, std::string>>& seen) : fSeen(seen) {}
  int handleMessage(int reason, Message& m, SoString& result) override {
    if (reason == kRequest || reason == kOther) {
      fSeen.emplace_back(Text(m.body), Text(m.responseRequest));
      result.assign(("pong:" + Text(m.body)).c_str());
    }
    return 0;
  }

private:
  std::vector<std::pair<std::string, std::string>>& fSeen;
};

class KelvraTalkScript : public ::testing::Test {
protected:
  void SetUp() override {
    NbCore::InitTerm::init();
    RiReravi::InitTerm::init();
    ASSERT_TRUE(KelvraTalkLiveObjectFactory::registerClasses("kelvra-4.0", true));
    fEngine = RiReravi::Engine::createEngine(0x10000);
    fEngine->setName(String("MainEngine"));
    fHandler = new KelvraTalkLiveObject::CalyxoHandler(fEngine);
    fMain = new KelvraTalk("kelvra-4.0", fHandler, true, nullptr);
    fPeer = new KelvraTalk("peer-1.0", new Answerer(fSeen), false, nullptr);
  }
  void TearDown() override {
    KelvraTalkLiveObjectFactory::setPingFunction(nullptr);
    delete fPeer;
    if (fEngine) {
      fEngine->release();
    }
    delete fMain;
    KelvraTalkLiveObjectFactory::unregisterClasses();
    NbObjects::setConnector(nullptr);
  }

  std::string Eval(const std::string& text) { return testing::EvalIn(fEngine, text); }
  void Pump() {
    for (int i = 0; i < 10; ++i) {
      KelvraTalk::pump(3, nullptr);
    }
  }

  RiReravi::Engine* fEngine = nullptr;
  KelvraTalkLiveObject::CalyxoHandler* fHandler = nullptr;
  KelvraTalk* fMain = nullptr;
  KelvraTalk* fPeer = nullptr;
  std::vector<std::pair<std::string, std::string>> fSeen;
};

TEST_F(KelvraTalkScript, ACalyxoBodyGoesOutWithDoubledBackslashesAndReadsBackUnchanged) {
  EXPECT_EQ(Eval("var m = new KelvraTalk; m.target = 'peer-1.0'; m.body = 'a\\\\b'; m.send() + ',' + m.body"),
            "true,a\\b");
  Pump();
  ASSERT_EQ(fSeen.size(), 1u);
  EXPECT_EQ(fSeen[0].first, "a\\\\b");
  // Without callbacks no reply is asked for.
  EXPECT_EQ(fSeen[0].second, "");
  EXPECT_EQ(Eval("m.type"), "Calyxo");
}

TEST_F(KelvraTalkScript, RepliesReachTheCallbacksOfTheirKindAndCustomType) {
  Eval("var got = [];"
       "var m = new KelvraTalk; m.target = 'peer-1.0'; m.body = 'x';"
       "m.onResult = function (r) { got.push('result ' + r.body); };"
       "m.onError = function (r) { got.push('error ' + r.body); };"
       "m.send();"
       "var p = new KelvraTalk; p.target = 'peer-1.0'; p.type = 'Ping'; p.body = 'y';"
       "p.onResult = function (r) { got.push('plain ' + r.body); };"
       "p.onResultPing = function (r) { got.push('ping ' + r.body); };"
       "p.send();");
  Pump();
  ASSERT_EQ(fSeen.size(), 2u);
  // The core adds its own "Processed" notice to what callbacks ask for.
  EXPECT_EQ(fSeen[0].second, "Result Error Processed");
  EXPECT_EQ(fSeen[1].second, "Result Processed");
  EXPECT_EQ(Eval("got.join('|')"), "result pong:x|ping pong:y");
}

TEST_F(KelvraTalkScript, PendingResponsesCountTheHandlersAndGoWithTheirEngine) {
  RiReravi::Engine* second = RiReravi::Engine::createEngine(0x10000);
  Variant count;
  ASSERT_TRUE(second->evaluate(String("var m = new KelvraTalk; m.target = 'nobody-9.0'; m.body = '1';"
                                      "m.onResult = function () {}; m.onError = function () {};"
                                      "KelvraTalk.pendingResponses + 0"),
                               &count, 0, 0, 0, nullptr, 0));
  EXPECT_EQ(count.toString().encode(), "0");
  ASSERT_TRUE(second->evaluate(String("m.target = 'peer-1.0'; m.send(); KelvraTalk.pendingResponses"), &count, 0, 0,
                               0, nullptr, 0));
  EXPECT_EQ(count.toString().encode(), "2");
  KelvraTalkLiveObjectFactory* factory = KelvraTalkLiveObjectFactory::get();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->pendingCount(second), 2);
  second->release();
  EXPECT_EQ(factory->pendingCount(second), 0);
  // The handlers left the endpoint with the engine: the answers find none.
  Pump();
  EXPECT_EQ(fSeen.size(), 1u);
}

TEST_F(KelvraTalkScript, AReplyNoInstanceClaimsReachesTheClassLevelFunction) {
  Eval("var seen = ''; KelvraTalk.onResult = function (r) { seen = 'class ' + r.body; };");
  Message request;
  request.target.assign("peer-1.0");
  request.sender.assign("kelvra-4.0");
  request.body.assign("z");
  request.responseRequest.assign("Result");
  ASSERT_TRUE(fMain->send(request, false, 0, nullptr));
  Pump();
  EXPECT_EQ(Eval("seen"), "class pong:z");
}

TEST_F(KelvraTalkScript, AURLGivesTargetBodyAndHeadersAndHeaderTextsAreChecked) {
  EXPECT_EQ(Eval("var u = new KelvraTalk('tovik-kelvratalk:/app/tag?body=hello&x=1');"
                 "[u.target, u.body, u.headers.x].join('|')"),
            "app#tag|hello|1");
  EXPECT_EQ(Eval("var o = new KelvraTalk('http://host/app/tag?body=hello'); o.target + '|' + o.body"), "|");
  struct Case {
    const char* url;
    const char* target;
  } cases[] = {{"tovik-kelvratalk:/app", "app"},
               {"tovik-kelvratalk://", ""},
               {"tovik-kelvratalk:/app/", "app"},
               {"tovik-kelvratalk:/app/tag/more", "app#tag"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Eval(std::string("new KelvraTalk('") + c.url + "').target"), c.target) << c.url;
  }
  // Names and values that would add lines to the wire text are refused.
  for (const char* url : {"tovik-kelvratalk:/a?x%0Ay=1", "tovik-kelvratalk:/a?x%3Ay=1", "tovik-kelvratalk:/a?x=1%0D2"}) {
    EXPECT_EQ(Eval(std::string("new KelvraTalk('") + url + "').target"), "ERROR 19") << url;
  }
  EXPECT_EQ(Eval("var h = new KelvraTalk; h.headers['a:b'] = 1"), "ERROR 19");
  EXPECT_EQ(Eval("h.headers.v = 'a\\nb'"), "ERROR 19");
  EXPECT_EQ(Eval("h.headers.v = 'one'; h.headers.v = 'two'; var a = h.headers; a.w = 'w'; h.headers.v + h.headers.w"),
            "twow");
  EXPECT_EQ(Eval("h.headers.missing"), "ERROR 2");
}

TEST_F(KelvraTalkScript, OnlyAcceptedMessagesReachOnReceiveAndAThrowBecomesAnError) {
  Eval("var calls = 0; KelvraTalk.onReceive = function (msg) { ++calls; if (msg.body == 'boom') throw Error('x');"
       " return msg.body + '!'; };");
  Message message;
  message.target.assign("kelvra-4.0");
  message.body.assign("hi");
  SoString result;
  EXPECT_EQ(fHandler->handleMessage(MsgHandler::kRequest, message, result), 53);
  EXPECT_EQ(Eval("calls"), "0");
  message.digestVerified = true;
  EXPECT_EQ(fHandler->handleMessage(MsgHandler::kRequest, message, result), 0);
  EXPECT_EQ(Text(result), "hi!");
  message.body.assign("boom");
  EXPECT_NE(fHandler->handleMessage(MsgHandler::kRequest, message, result), 0);
  EXPECT_EQ(Eval("calls"), "2");
  // The engine's own error state is untouched.
  EXPECT_FALSE(fEngine->getError().isError());
}

TEST_F(KelvraTalkScript, AWrapperKeptByTheScriptNeverReadsTheArrivedMessageAfterwards) {
  Eval("var kept, keptHeaders; KelvraTalk.onReceive = function (msg) { kept = msg; keptHeaders = msg.headers;"
       " return keptHeaders.h; };");
  {
    Message message;
    message.target.assign("kelvra-4.0");
    message.body.assign("body");
    message.setHeader("h", "value");
    message.digestVerified = true;
    SoString result;
    EXPECT_EQ(fHandler->handleMessage(MsgHandler::kRequest, message, result), 0);
    EXPECT_EQ(Text(result), "value");
  }
  EXPECT_EQ(Eval("kept.body + '|' + keptHeaders.h + '|' + kept.type"), "|value|Calyxo");
}

TEST_F(KelvraTalkScript, ClassMembersAnswerFromTheRegistryAndTheOwnSpecifier) {
  using Target = messaging_testing::TestConnector::Target;
  auto* registry = new messaging_testing::TestConnector(
      "kelvra-4.0", {Target("kelvra-3.0-en_us", "/a"), Target("kelvra-4.0-en_us", "/b"), Target("kelvra-4.0-de_de", "/c"),
                     Target("bridge-5.0-en_us", "/d"), Target("bridge-2.0-en_us", "/e")});
  NbObjects::setConnector(registry);
  EXPECT_EQ(Eval("KelvraTalk.getTargets().join()"), "kelvra,bridge");
  EXPECT_EQ(Eval("KelvraTalk.getTargets(-4).join()"), "kelvra-3.0,kelvra-4.0,bridge-2.0");
  EXPECT_EQ(Eval("KelvraTalk.getTargets(null).join()"), "kelvra-4.0,bridge-5.0");
  EXPECT_EQ(Eval("KelvraTalk.getTargets(0, 'EN_US').join()"), "kelvra-3.0-en_us,kelvra-4.0-en_us,bridge-5.0-en_us,bridge-2.0-en_us");
  EXPECT_EQ(Eval("typeof KelvraTalk.getGroupForSpecifier('a', 'b')"), "undefined");
  EXPECT_EQ(Eval("KelvraTalk.appSpecifier + '|' + KelvraTalk.appName + '|' + KelvraTalk.appVersion"),
            "kelvra-4.0|kelvra|4.0");
  EXPECT_EQ(Eval("KelvraTalk.__version__ + ' ' + KelvraTalk.__cxversion__"), "2.0 4.1.25");

  std::vector<std::string> pings;
  KelvraTalkLiveObjectFactory::setPingFunction(
      [&](const SoString& target, const char* key, unsigned wait, const char* argument) {
        pings.push_back(Text(target) + " " + key + " " + std::to_string(wait) + " " + argument);
        return SoString("OK");
      });
  fMain->setName("kelvra-4.0#tagged");
  EXPECT_EQ(Eval("KelvraTalk.ping() + KelvraTalk.getInfo('x') + KelvraTalk.getStatus()"), "OKOKOK");
  EXPECT_EQ(pings, (std::vector<std::string>{"kelvra-4.0 STATUS 2 ", "x INFO 10 all", "kelvra-4.0#tagged STATUS 2 "}));
}

class StartupScripts : public KelvraTalkScript {
protected:
  void SetUp() override {
    KelvraTalkScript::SetUp();
    fFolder = std::string(std::getenv("XDG_DATA_HOME")) + "/Tovik/Startup Scripts ZS5";
    std::filesystem::remove_all(fFolder);
    std::filesystem::create_directories(fFolder);
  }
  void Write(const std::string& name, const std::string& text, mode_t mode = 0644) {
    std::ofstream(fFolder + "/" + name) << text;
    ::chmod((fFolder + "/" + name).c_str(), mode);
  }
  std::string fFolder;
};

TEST_F(StartupScripts, OnlyTheUsersOwnScriptsInTheFolderRun) {
  Eval("var ran = [];");
  Write("bridge-5.0.jsxbin", "ran.push('bin');");
  Write("shared-1.0.jsx", "ran.push('shared');", 0666);
  std::filesystem::create_directories(fFolder + "/../Elsewhere");
  std::ofstream(fFolder + "/../Elsewhere/x.jsx") << "ran.push('outside');";
  std::filesystem::create_symlink(fFolder + "/../Elsewhere/x.jsx", fFolder + "/linked-1.0.jsx");
  EXPECT_EQ(Eval("KelvraTalk.loadAppScript('bridge-5.0')"), "0");
  for (const char* target : {"shared-1.0", "linked-1.0", "../Elsewhere/x", "missing-1.0"}) {
    EXPECT_EQ(Eval(std::string("KelvraTalk.loadAppScript('") + target + "')"), "0") << target;
  }
  EXPECT_EQ(Eval("ran.join()"), "bin");
  EXPECT_EQ(KelvraTalkLiveObjectFactory::startupScriptFor(std::string(300, 'a')), "");
}

// Two processes -------------------------------------------------------------------------------

TEST(KelvraTalkProcesses, AScriptSendsToAnotherProgramAndItsOnResultGetsTheAnswer) {
  KelvraTalkData::MessageGlobals::get().setAddingDigest(true);
  KelvraTalkData::MessageGlobals::get().setVerifying(true);
  pid_t peer = 0;
  char* argv[] = {const_cast<char*>(KELVRA_SCRIPT_PEER), nullptr};
  ASSERT_EQ(::posix_spawn(&peer, KELVRA_SCRIPT_PEER, nullptr, nullptr, argv, environ), 0);
  // Until the peer listens or has ended without doing so; no clock bounds
  // the wait (the test runner's timeout ends a hang).
  int peerStatus = 0;
  while (!transport::IsListening("scriptpeer-1.0")) {
    ASSERT_NE(::waitpid(peer, &peerStatus, WNOHANG), peer) << "the peer ended before it listened";
    ::usleep(200);
  }

  NbCore::InitTerm::init();
  RiReravi::InitTerm::init();
  ASSERT_TRUE(KelvraTalkLiveObjectFactory::registerClasses("kelvra-4.0", true));
  RiReravi::Engine* engine = RiReravi::Engine::createEngine(0x10000);
  auto* main = new KelvraTalk("kelvra-4.0", new KelvraTalkLiveObject::CalyxoHandler(engine), true, nullptr);
  ASSERT_TRUE(engine->evaluate(String("var got = null; var m = new KelvraTalk; m.target = 'scriptpeer-1.0';"
                                      "m.body = '1+1'; m.onResult = function (r) { got = r.body; }; m.send();"),
                               nullptr, 0, 0, 0, nullptr, 0));
  Variant got;
  for (;;) {
    if (!KelvraTalk::pump(3, nullptr)) {
      ::usleep(200);
    }
    engine->evaluate(String("got"), &got, 0, 0, 0, nullptr, 0);
    if (!got.isNull()) {
      break;
    }
  }
  EXPECT_EQ(got.toString().encode(), "2");
  engine->evaluate(String("var q = new KelvraTalk; q.target = 'scriptpeer-1.0'; q.body = 'quit()'; q.send();"), nullptr,
                   0, 0, 0, nullptr, 0);
  for (int i = 0; i < 50; ++i) {
    KelvraTalk::pump(3, nullptr);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(peer, &status, 0), peer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  delete main;
  engine->release();
  KelvraTalkLiveObjectFactory::unregisterClasses();
}

} // namespace
} // namespace NbObjects
