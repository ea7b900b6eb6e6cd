// The script debugger back end: its command table and the two command
// forms, the engine list, the peer it answers, breaks with and without a
// reachable debugger, the wait of a stopped script, and the reading of
// script files by path.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "messaging/core/KelvraTalk.h"
#include "messaging/core/Message.h"
#include "messaging/scripting/IDEBackend.h"
#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/engine/tests/ScriptEval.h"
#include "scriptruntime/nbcore/Localizer.h"

namespace NbObjects {
namespace {

using NbCore::String;
using Message = KelvraTalk::Message;

// Copies by the stored length, so the result does not depend on a terminating zero.
std::string DbgText(const SoString& s) { return std::string(s.data, std::size_t(s.length)); }

/// The back end with its peer, its clock and its waiting in the test's hands.
class TestBackend final : public IDEBackend2 {
public:
  explicit TestBackend(const String& own) : IDEBackend2(own) {}

  // Both flags start false, so a test that changes nothing has a debugger that neither runs nor
  // can be launched.
  bool peerRunning = false;
  bool launchable = false;
  // Counted in ticks. It moves only in waitIdle, which makes the timing in these tests independent
  // of real time.
  uint64_t clock = 1000;
  // Owns copies of the messages in the order they were sent; the destructor deletes them.
  std::vector<Message*> sent;
  // Called once per idle wait of a stopped script. Tests issue debugger commands from here, and
  // one of them has to end the wait or the script stays stopped.
  std::function<void()> onWait;
  // Called while a script is running but not stopped, which is how tests reach the back end in
  // that state.
  std::function<void(const String&)> onPrint;

  ~TestBackend() override {
    for (Message* m : sent) {
      delete m;
    }
  }
  void print(RiReravi::Engine& engine, const String& text) override {
    if (onPrint) {
      onPrint(text);
    } else {
      IDEBackend2::print(engine, text);
    }
  }
  /// The notifications sent with that "Command" header.
  std::vector<Message*> sentCommands(const char* command) const {
    // The pointers still belong to sent, so they are valid only as long as the back end and must
    // not be deleted by the test.
    std::vector<Message*> out;
    for (Message* m : sent) {
      if (DbgText(m->getHeader("Command")) == command) {
        out.push_back(m);
      }
    }
    return out;
  }

protected:
  bool peerIsRunning() override { return peerRunning; }
  bool launchPeer() override { return launchable; }
  bool sendToPeer(Message& message) override {
    // The caller keeps its message, so a copy is stored for the checks that run after the script
    // has ended.
    sent.push_back(new Message(message));
    return true;
  }
  uint64_t ticks() override { return clock; }
  // Sixty ticks make a second: the starting clock of 1000 ticks is 16666 milliseconds.
  uint64_t milliseconds() override { return clock * 1000 / 60; }
  bool waitIdle(RiReravi::Engine&) override {
    // Time advances before the hook runs, so a hook sees the clock already moved on by ten ticks.
    clock += 10;
    if (onWait) {
      onWait();
    }
    return true;
  }
};

// Gives each test its own engine, back end and main KelvraTalk object. The engine starts without a
// name and without a debugger; Attach adds both, and tests of unattached engines leave it out.
class DebuggerBackend : public ::testing::Test {
protected:
  void SetUp() override {
    NbCore::InitTerm::init();
    RiReravi::InitTerm::init();
    // The process id keeps test processes that run at the same time from using the same name.
    fOwn = "kelvradbg" + std::to_string(::getpid()) + "-4.0";
    fMain = new KelvraTalk(fOwn.c_str(), nullptr, true, nullptr);
    fEngine = RiReravi::Engine::createEngine(0x10000);
    fBackend = std::make_unique<TestBackend>(String(fOwn.c_str()));
  }
  void TearDown() override {
    if (fEngine) {
      // The engine was given a plain pointer to the back end, so it is detached and released
      // before the back end is destroyed. The main KelvraTalk object goes last because it was
      // created first.
      fEngine->setDebugger(nullptr);
      fEngine->release();
    }
    fBackend.reset();
    delete fMain;
  }

  /// Runs a header-form command; answers the status, text the result.
  int32_t Command(const std::map<std::string, std::string>& headers, const std::string& body, std::string& text,
                  const char* sender = "toolkit-1.0") {
    Message m;
    m.type.assign("Debug");
    m.sender.assign(sender);
    m.target.assign((fOwn + "#cxtk").c_str());
    m.digestVerified = true;
    // With an empty map no header is set and the body alone carries the command, which is how the
    // tests send the XML form.
    for (const auto& [name, value] : headers) {
      m.setHeader(name.c_str(), value.c_str());
    }
    m.body.assign(body.c_str(), static_cast<int>(body.size()));
    SoString result;
    // Calls the back end directly and not through IDEKTHandler, whose own check of the digest has
    // a separate test below.
    const int32_t status = fBackend->runCommand(m, result);
    text = DbgText(result);
    return status;
  }
  std::string Eval(const std::string& script) { return testing::EvalIn(fEngine, script); }
  // The name is set first because the commands address the engine as "MainEngine".
  void Attach() {
    fEngine->setName(String("MainEngine"));
    fEngine->setDebugger(fBackend.get());
  }

  std::string fOwn;
  KelvraTalk* fMain = nullptr;
  RiReravi::Engine* fEngine = nullptr;
  std::unique_ptr<TestBackend> fBackend;
};

TEST_F(DebuggerBackend, GetInfoNamesTheProtocolAndTheThirtySevenCommandsInOrder) {
  std::string text;
  ASSERT_EQ(Command({{"Command", "GetInfo"}}, "", text), 0);
  // The answer is "4.1.25" and a line end, seven characters, then the names and a final line end.
  // Dropping eight characters in all leaves only the list of names.
  const std::string names = text.substr(7, text.size() - 8);
  EXPECT_EQ(text.substr(0, 7), "4.1.25\n");
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(names.rfind("GetScript,PutScript,Connect,", 0), 0u);
  EXPECT_EQ(names.substr(names.size() - 17), ",stepover,stepout");
  // 36 commas separate 37 names, which must agree with the size of the command table checked next.
  EXPECT_EQ(std::count(names.begin(), names.end(), ','), 36);
  EXPECT_EQ(DebugCommands().size(), 37u);
  // XML form: the same text.
  std::string xml;
  ASSERT_EQ(Command({}, "<GetInfo/>", xml), 0);
  EXPECT_EQ(xml, text);
  // An unknown name: 32 in header form, the engine's answer in XML form.
  EXPECT_EQ(Command({{"Command", "Nonsense"}}, "", text), 32);
  EXPECT_EQ(Command({}, "<nonsense engine=\"e\"/>", text), 0);
  EXPECT_EQ(text, "<error engine=\"e\"/>");
  // A body that is not XML gives the parser's error; a document type is refused.
  EXPECT_EQ(Command({}, "<unclosed", text), NbCore::kErrSyntax);
  EXPECT_EQ(Command({}, "<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>", text), NbCore::kErrSyntax);
}

TEST_F(DebuggerBackend, EvalRunsOnANamedIdleEngineAndNamesMissingEngines) {
  fEngine->setName(String("MainEngine"));
  std::string text;
  EXPECT_EQ(Command({{"Command", "Eval"}, {"Engine", "MainEngine"}}, "1+1", text), 0);
  EXPECT_EQ(text, "number,2");
  // The script's string is a, comma, b and a line feed. The answer has the form "type,value", so
  // the comma and the line feed inside the value come back escaped.
  EXPECT_EQ(Command({{"Command", "Eval"}, {"Engine", "MainEngine"}}, "'a,b\\n'", text), 0);
  EXPECT_EQ(text, "string,a\\,b\\n");
  EXPECT_EQ(Command({{"Command", "Eval"}, {"Engine", "MainEngine"}}, "[1]", text), 0);
  EXPECT_EQ(text, "Array,1");
  // A script that throws gives status 1 with the error's message in the text, unlike the 57 for an
  // engine that is not found.
  EXPECT_EQ(Command({{"Command", "Eval"}, {"Engine", "MainEngine"}}, "throw new Error('no')", text), 1);
  EXPECT_NE(text.find("no"), std::string::npos);
  // The command's record was for the command only.
  EXPECT_TRUE(fBackend->engines().empty());
  EXPECT_EQ(Command({{"Command", "GetScripts"}, {"Engine", "Nobody"}}, "", text), 57);
  // Without a comma the text cannot be mistaken for a "name,value" answer.
  EXPECT_EQ(text.find(','), std::string::npos);
  EXPECT_EQ(Command({{"Command", "Eval"}, {"Engine", "Nobody"}}, "1", text), 57);
  // A stepping command for an engine that is not running a script.
  EXPECT_EQ(Command({{"Command", "StepOver"}, {"Engine", "MainEngine"}}, "", text), 32);
}

TEST_F(DebuggerBackend, ARunningEngineThatIsNotStoppedIsBusy) {
  Attach();
  std::string text;
  // Starts at -1 so that the check for 1 also proves that the hook ran. The command is issued from
  // inside $.writeln, when the engine is executing but no break has stopped it.
  int32_t status = -1;
  fBackend->onPrint = [&](const String&) {
    status = Command({{"Command", "Eval"}, {"Engine", "MainEngine"}}, "1", text);
  };
  EXPECT_EQ(Eval("$.writeln('x'); 3"), "3");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(text, "Error 1: ENGINE BUSY");
}

TEST_F(DebuggerBackend, TextsAreEscapedAndCut) {
  // The backslash is escaped as well as the comma and the line feed, so the reader can tell an
  // escaped character from a literal backslash.
  EXPECT_EQ(EscapeDebugText(String("a\\b,c\nd")).encode(), "a\\\\b\\,c\\nd");
  const std::string cut = EscapeDebugText(String(std::string(70000, 'x').c_str()), 60000).encode();
  // The limit covers the text and not the mark of the cut: 60000 characters plus "..." make 60003,
  // and position 59998 shows the last two x before the dots.
  EXPECT_EQ(cut.size(), 60003u);
  EXPECT_EQ(cut.substr(59998), "xx...");
  EXPECT_EQ(EscapeDebugText(String("short"), 60000).encode(), "short");
}

TEST_F(DebuggerBackend, ASingleUnnamedEngineIsListedAsMainAndKeepsThatName) {
  std::string text;
  ASSERT_EQ(Command({{"Command", "Connect"}}, "", text), 0);
  EXPECT_EQ(text, "main\n");
  // Listing has a lasting effect: the engine itself now bears the name, so later commands can
  // address it as "main".
  EXPECT_EQ(fEngine->getName().encode(), "main");
  ASSERT_EQ(Command({}, "<connect/>", text), 0);
  EXPECT_EQ(text, "<engines><engine name=\"main\" state=\"active\"/></engines>");
  // The XML form of the command switched the back end to XML mode. The header form below still
  // answers in plain lines.
  EXPECT_TRUE(fBackend->isXmlMode());
  // A second engine without a name is left out.
  RiReravi::Engine* second = RiReravi::Engine::createEngine(0x10000);
  Command({{"Command", "Connect"}}, "", text);
  EXPECT_EQ(text, "main\n");
  second->release();
}

TEST_F(DebuggerBackend, TheFirstCommandWithAProtocolVersionFixesThePeer) {
  std::string text;
  // A command without a version leaves the peer as it was.
  Command({{"Command", "GetInfo"}}, "", text, "early-1.0");
  // This is the peer a back end has before any command carries a protocol version.
  EXPECT_EQ(DbgText(fBackend->getPeer()), "cxtoolkit#dbg");
  EXPECT_TRUE(fBackend->getPeerProtocolVersion().isEmpty());
  Command({{"Command", "GetInfo"}, {"ProtocolVersion", "4.1.25"}}, "", text, "toolkit-4.0");
  // A later sender with a version does not take over from the first one.
  Command({{"Command", "GetInfo"}, {"ProtocolVersion", "4.1.25"}}, "", text, "other-2.0");
  EXPECT_EQ(DbgText(fBackend->getPeer()), "toolkit-4.0");
  // Notifications go there, whoever sent later.
  Attach();
  fBackend->peerRunning = true;
  // Commands are accepted from a sender that is not the peer: this "Continue" resumes the script,
  // while "Break" and "Exit" still go to the first one.
  fBackend->onWait = [&] { Command({{"Command", "Continue"}, {"Engine", "MainEngine"}}, "", text, "other-2.0"); };
  EXPECT_EQ(Eval("debugger; 1"), "1");
  ASSERT_EQ(fBackend->sentCommands("Break").size(), 1u);
  EXPECT_EQ(DbgText(fBackend->sentCommands("Break")[0]->target), "toolkit-4.0");
  ASSERT_EQ(fBackend->sentCommands("Exit").size(), 1u);
  EXPECT_EQ(DbgText(fBackend->sentCommands("Exit")[0]->target), "toolkit-4.0");
}

TEST_F(DebuggerBackend, OnlyVerifiedMessagesAreCommands) {
  IDEKTHandler handler(*fBackend);
  Message m;
  m.type.assign("Debug");
  m.sender.assign("stranger-1.0");
  m.setHeader("Command", "GetInfo");
  m.setHeader("ProtocolVersion", "4.1.25");
  SoString result;
  // The refusal comes before the command has any effect, so the unverified sender does not become
  // the peer although its message carries a protocol version.
  EXPECT_EQ(handler.handleMessage(KelvraTalk::MsgHandler::kRequest, m, result), 53);
  EXPECT_TRUE(fBackend->getPeerProtocolVersion().isEmpty());
  m.digestVerified = true;
  // The same message is sent again with only the flag changed, so the different outcome can come
  // from nothing else.
  EXPECT_EQ(handler.handleMessage(KelvraTalk::MsgHandler::kRequest, m, result), 0);
  EXPECT_EQ(DbgText(fBackend->getPeer()), "stranger-1.0");
}

// The peer is neither running nor launchable. The break must then leave no trace: nothing is sent,
// no engine record stays, the debug level is 0, and a second script with a break runs through as
// well.
TEST_F(DebuggerBackend, ABreakWithoutAReachableDebuggerRunsOnWithoutDebugging) {
  Attach();
  EXPECT_EQ(Eval("var a = 1; debugger; a + 1"), "2");
  EXPECT_EQ(fEngine->getDebugLevel(), 0);
  EXPECT_TRUE(fBackend->sent.empty());
  EXPECT_TRUE(fBackend->engines().empty());
  EXPECT_EQ(Eval("debugger; 5"), "5");
}

TEST_F(DebuggerBackend, AStoppedScriptWaitsWhileTheDebuggerLooksAtIt) {
  Attach();
  fBackend->peerRunning = true;
  std::string evalText;
  std::string busyText;
  std::string variables;
  int32_t busy = -1;
  int waits = 0;
  fBackend->onWait = [&] {
    // The first wait inspects the stopped script, the second does nothing to show that looking
    // does not resume it, and the third continues. That makes the three waits checked below.
    if (++waits == 1) {
      // Evaluated in the stopped script, where x is 5, hence "number,15". RunFile is refused as
      // busy at the same moment, so being stopped opens the engine to some commands only.
      Command({{"Command", "Eval"}, {"Engine", "MainEngine"}}, "x * 3", evalText);
      busy = Command({{"Command", "RunFile"}, {"Engine", "MainEngine"}}, "1", busyText);
      // The body names the object whose members are listed, one "type,name,value" line each, with
      // the comma inside a value escaped.
      Command({{"Command", "Variables"}, {"Engine", "MainEngine"}, {"MaxArrayElements", "10"}}, "box", variables);
    } else if (waits == 3) {
      std::string text;
      Command({{"Command", "Continue"}, {"Engine", "MainEngine"}}, "", text);
    }
  };
  const String file("/scripts/stop.jsx");
  EXPECT_EQ(testing::EvalIn(fEngine, "var x = 5; var box = {n: 1, s: 'a,b'};\ndebugger;\nx * 2", &file), "10");
  EXPECT_EQ(waits, 3);
  EXPECT_EQ(evalText, "number,15");
  EXPECT_EQ(busy, 1);
  EXPECT_EQ(busyText, "Error 1: ENGINE BUSY");
  EXPECT_EQ(variables, "number,n,1\nstring,s,a\\,b\n");
  // The connect request came first, with the engine list.
  ASSERT_FALSE(fBackend->sent.empty());
  EXPECT_EQ(DbgText(fBackend->sent[0]->getHeader("Command")), "ConnectRequest");
  EXPECT_EQ(DbgText(fBackend->sent[0]->body), "MainEngine,running\n");
  const auto breaks = fBackend->sentCommands("Break");
  ASSERT_EQ(breaks.size(), 1u);
  const Message& b = *breaks[0];
  EXPECT_EQ(DbgText(b.getHeader("ScriptID")), "/scripts/stop.jsx");
  // Lines count from zero: the debugger statement stands on the second line of the script and is
  // reported as 1.
  EXPECT_EQ(DbgText(b.getHeader("CurrentLine")), "1");
  EXPECT_EQ(DbgText(b.getHeader("Frames")), "1");
  EXPECT_EQ(DbgText(b.getHeader("ProtocolVersion")), "4.1.25");
  EXPECT_EQ(DbgText(b.responseRequest), "Error");
  EXPECT_NE(DbgText(b.body).find("var x = 5"), std::string::npos);
  // The script ended: "Exit", and the record went.
  EXPECT_EQ(fBackend->sentCommands("Exit").size(), 1u);
  EXPECT_TRUE(fBackend->engines().empty());
}

TEST_F(DebuggerBackend, StepOverStopsAtTheNextLine) {
  Attach();
  fBackend->peerRunning = true;
  std::vector<std::string> lines;
  fBackend->onWait = [&] {
    std::string text;
    // The last "Break" sent belongs to the current stop, since each stop adds one. The first stop
    // steps and the next continues, so a step that failed to stop would leave a single entry.
    lines.push_back(DbgText(fBackend->sentCommands("Break").back()->getHeader("CurrentLine")));
    Command({{"Command", lines.size() == 1 ? "StepOver" : "Continue"}, {"Engine", "MainEngine"}}, "", text);
  };
  const String file("/scripts/step.jsx");
  EXPECT_EQ(testing::EvalIn(fEngine, "var a = 1;\ndebugger;\na = 2;\na = a + 1;\na", &file), "3");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "1");
  EXPECT_EQ(lines[1], "2");
}

TEST_F(DebuggerBackend, TheDebuggerQuittingDuringABreakHaltsTheScriptWithinFiftyTicks) {
  Attach();
  fBackend->peerRunning = true;
  uint64_t quitAt = 0;
  fBackend->onWait = [&] {
    // Acts on the first wait only, so quitAt keeps the moment of quitting while the clock goes on
    // by ten ticks a wait.
    if (fBackend->peerRunning) {
      fBackend->peerRunning = false;
      quitAt = fBackend->clock;
    }
  };
  // The script is halted and not resumed, unlike a break that finds no debugger from the start.
  EXPECT_EQ(Eval("debugger; 'not reached'"), "ERROR -34");
  // At ten ticks a wait, the back end has at most five more waits to notice that the peer is gone.
  EXPECT_LE(fBackend->clock - quitAt, 50u);
  // No peer is left to receive the message.
  EXPECT_TRUE(fBackend->sentCommands("Exit").empty());
}

TEST_F(DebuggerBackend, StopEndsTheWaitAndTheNextContinueQuestionAnswersNo) {
  Attach();
  fBackend->peerRunning = true;
  std::vector<bool> answers;
  fBackend->onWait = [&] {
    std::string text;
    Command({{"Command", "Stop"}, {"Engine", "MainEngine"}}, "", text);
  };
  // The stopped script goes on after "Stop" and reaches $.writeln, where this hook asks twice in a
  // row.
  fBackend->onPrint = [&](const String&) {
    answers.push_back(fBackend->shouldContinue(*fEngine));
    answers.push_back(fBackend->shouldContinue(*fEngine));
  };
  Eval("debugger; $.writeln('after')");
  // The stop is used up by the first question: it answers false once, and the next answer is true
  // again.
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

TEST_F(DebuggerBackend, AnErrorReplyEndsTheWait) {
  Attach();
  fBackend->peerRunning = true;
  int waits = 0;
  fBackend->onWait = [&] {
    ++waits;
    // Stands in for the error reply. One call is enough to end the wait, and the script carries on
    // to its result of 4.
    fBackend->abort();
  };
  EXPECT_EQ(Eval("debugger; 4"), "4");
  EXPECT_EQ(waits, 1);
}

TEST_F(DebuggerBackend, PollingCountsDownNotBelowZero) {
  fBackend->handleNotificationText(String("<poll disable=\"true\"/>"));
  fBackend->handleNotificationText(String("<poll disable=\"true\"/>"));
  fBackend->handleNotificationText(String("<poll disable=\"false\"/>"));
  // Two disabling requests and one enabling request leave a count of 1, so each disabling needs
  // its own enabling.
  EXPECT_EQ(fBackend->getPollDisableCount(), 1);
  fBackend->handleNotificationText(String("<poll disable=\"false\"/>"));
  fBackend->handleNotificationText(String("<poll disable=\"false\"/>"));
  // The second of these two requests finds the count at 0 and leaves it there. A negative count
  // would swallow the next disabling request.
  EXPECT_EQ(fBackend->getPollDisableCount(), 0);
  fBackend->handleNotificationText(String("<use-xml/>"));
  EXPECT_TRUE(fBackend->isXmlMode());
}

TEST_F(DebuggerBackend, ScriptFilesAreReadOnlyWhenTheyAreRegularAndNotTooLarge) {
  fEngine->setName(String("MainEngine"));
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kelvra-dbg-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the content is written before the
  // command reads the file.
  std::ofstream(dir / "six.jsx") << "6*7";
  // Opening a FIFO for reading normally blocks until a writer appears, and none does here. A back
  // end that opened it that way would hang the test.
  ASSERT_EQ(::mkfifo((dir / "fifo.jsx").c_str(), 0600), 0);
  std::string text;
  EXPECT_EQ(Command({{"Command", "Eval"}, {"Engine", "MainEngine"}, {"ScriptID", (dir / "six.jsx").string()}}, "",
                    text),
            0);
  EXPECT_EQ(text, "number,42");
  // A FIFO or a device is no script: refused at once, nothing waits on it.
  EXPECT_EQ(Command({{"Command", "Eval"}, {"Engine", "MainEngine"}, {"ScriptID", (dir / "fifo.jsx").string()}}, "",
                    text),
            NbCore::kErrIO);
  // This device never reports an end of file, so reading it to the end would not finish.
  EXPECT_EQ(Command({{"Command", "Eval"}, {"Engine", "MainEngine"}, {"ScriptID", "/dev/zero"}}, "", text),
            NbCore::kErrIO);
  // An id in parentheses names no file.
  EXPECT_EQ(Command({{"Command", "Eval"}, {"Engine", "MainEngine"}, {"ScriptID", "(internal)"}}, "", text), 32);
  std::filesystem::remove_all(dir);
}

TEST_F(DebuggerBackend, GetScriptFindsTheRunningScriptWithOrWithoutTheOwnPrefix) {
  Attach();
  fBackend->peerRunning = true;
  std::string plain;
  std::string prefixed;
  std::string other;
  int32_t otherStatus = 0;
  // The queries run while the script is stopped, because they look for a script that the engine is
  // executing. "Continue" comes last so that all three see the same stop.
  fBackend->onWait = [&] {
    std::string text;
    Command({{"Command", "GetScript"}, {"Engine", "MainEngine"}, {"ScriptID", "/s/a.jsx"}}, "", plain);
    // The prefix is the back end's own name and a colon; with it the id must lead to the same
    // script text as the plain path.
    Command({{"Command", "GetScript"}, {"Engine", "MainEngine"}, {"ScriptID", fOwn + ":/s/a.jsx"}}, "", prefixed);
    otherStatus = Command({{"Command", "GetScript"}, {"Engine", "MainEngine"}, {"ScriptID", "/s/b.jsx"}}, "", other);
    Command({{"Command", "Continue"}, {"Engine", "MainEngine"}}, "", text);
  };
  const String file("/s/a.jsx");
  testing::EvalIn(fEngine, "debugger; 1", &file);
  EXPECT_EQ(plain, "debugger; 1");
  EXPECT_EQ(prefixed, "debugger; 1");
  EXPECT_EQ(otherStatus, 32);
}

TEST_F(DebuggerBackend, GetScriptsListsTheScriptsFolderFoldersFirst) {
  fEngine->setName(String("MainEngine"));
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kelvra-dbgs-" + std::to_string(::getpid()));
  // A folder whose name ends like a script file. It must come before "a,1.js", which would be
  // first by name alone.
  std::filesystem::create_directories(dir / "b.jsxinc");
  std::ofstream(dir / "z.jsx") << "1";
  std::ofstream(dir / "a,1.js") << "1";
  // Has no script extension and must be missing from the list.
  std::ofstream(dir / "notes.txt") << "1";
  fBackend->setScriptsFolder(NbCore::FileSpec(String(dir.string().c_str()), false));
  std::string text;
  ASSERT_EQ(Command({{"Command", "GetScripts"}, {"Engine", "MainEngine"}}, "", text), 0);
  // Built with the same class as the folder setting, so the comparison holds wherever the
  // temporary folder lies.
  const std::string uri = NbCore::FileSpec(String(dir.string().c_str()), false).getAbsoluteURI(false).encode();
  // Each line is "name,URI". The comma in "a,1.js" is escaped by a backslash in the name and as
  // %2C in the URI, a folder's line ends in a backslash, and two empty lines close the list.
  EXPECT_EQ(text, "b.jsxinc," + uri + "/b.jsxinc\\\n" + "a\\,1.js," + uri + "/a%2C1.js\n" + "z.jsx," + uri +
                      "/z.jsx\n\n\n");
  std::filesystem::remove_all(dir);
}

} // namespace
} // namespace NbObjects
