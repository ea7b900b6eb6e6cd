// The scripting host's start and stop, the app object and the globals,
// events, script execution, start-up scripts and the message timer.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "application/browser/BrowserWorkspace.h"
#include "application/shell/RemotePanelServices.h"
#include "application/shell/ShellHooks.h"
#include "application/shell/tests/AppFixture.h"
#include "application/shell/tests/RemotePanelServicesFake.h"
#include "core/cache/KelvraNode.h"
#include "core/services/RenditionHelpers.h"
#include "framework/runtime/CManualClock.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CTimer.h"
#include "framework/windows/CDesktop.h"
#include "messaging/core/Message.h"
#include "messaging/core/MsgHandler.h"
#include "messaging/scripting/IDEBackend.h"
#include "platform/loop/PlatEvent.h"
#include "scripting/host/HostMessaging.h"
#include "scripting/host/KelvraDomApp.h"
#include "scripting/host/KelvraDomGlobals.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scripting/host/ScriptThumbnail.h"
#include "scripting/host/ScriptingHost.h"
#include "scripting/host/StartupScripts.h"
#include "scripting/host/tests/ScriptTestSupport.h"
#include "application/shell/tests/AlertFakes.h"
#include "scriptruntime/engine/Engine.h"

namespace KelvraScripting {
namespace {

using NbCore::String;
using NbCore::Variant;
using Tarvo::CString;

using testing::Questions;

/// A handler of another program's endpoint (which owns it): keeps "target
/// type command protocol file body" of each request, and "result text" or
/// "error text" of each answer; "Processed" notices are left out.
class Recorder final : public NbObjects::KelvraTalk::MsgHandler {
public:
  // The handler keeps a reference to the list, so the list must outlive the endpoint that owns the
  // handler. The tests declare the vector before the endpoint, and it is therefore destroyed after
  // it.
  explicit Recorder(std::vector<std::string>& seen) : fSeen(seen) {}
  int handleMessage(int reason, NbObjects::KelvraTalk::Message& m, NbObjects::SoString&) override {
    // Copies by data and length, so the text needs no terminating zero, and zero bytes inside a
    // body would be kept.
    const auto text = [](const NbObjects::SoString& s) { return std::string(s.data, std::size_t(s.length)); };
    if (m.type == "Processed") {
      return 0;
    }
    // Answers carry just their body, as in "result 42". Whatever else arrives is recorded as a
    // request of six fields joined by blanks, and a test can compare target, headers and body in
    // one string.
    if (reason == kResult || reason == kError) {
      fSeen.push_back((reason == kResult ? "result " : "error ") + text(m.body));
    } else {
      fSeen.push_back(text(m.target) + " " + text(m.type) + " " + text(m.getHeader("Command")) + " " +
                      text(m.getHeader("ProtocolVersion")) + " " + text(m.getHeader("File")) + " " + text(m.body));
    }
    return 0;
  }

private:
  std::vector<std::string>& fSeen;
};

// Fixture that gives each test a fresh application with faked alerts and private script folders.
// SetUp starts no scripting: a test calls Start for the engine alone, or Launch for a whole start
// and stop, and TearDown stops whatever is still running.
class HostTest : public KelvraUI::testing::AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    // The answers and the list of questions are static members, so they would carry over from the
    // test before.
    Questions::Reset();
    plat::SetLiveKeyboard(0, {});
    // HOME, like XDG_DATA_HOME below, must be set by now, because a std::string cannot be built
    // from a null pointer.
    fShared = std::string(std::getenv("HOME")) + "/shared-data";
    std::filesystem::remove_all(fShared);
    std::filesystem::create_directories(fShared);
    ::chmod(fShared.c_str(), 0755);
    // Set before any test starts scripting, so that the shared start-up scripts are looked for
    // under this test's folder. TearDown unsets it again, since the environment belongs to the
    // whole process.
    setenv("XDG_DATA_DIRS", fShared.c_str(), 1);
    // The user's folder is just removed here, not made. Script creates it when a test writes its
    // first file there, so a test without user scripts runs without the folder.
    fUser = std::string(std::getenv("XDG_DATA_HOME")) + "/Tovik/Kelvra ZS5/Startup Scripts";
    std::filesystem::remove_all(fUser);
    fApp = std::make_unique<KelvraUI::PApplication>(KelvraUI::testing::kAppDomain, KelvraUI::DocumentHost(), Faked({}, nullptr, &fQuestions));
    fApp->Services().SetWorkspaces(&KelvraUI::GetBrowserWorkspaces()); // as the program does
    fApp->Initialize();
    // Taken after Initialize, so alerts raised while the application came up are not counted by
    // Shown.
    fBase = fRecorder.Entries().size();
    // As at start-up: no script error reported yet (a test before may have
    // reported one at a moment of its manual clock).
    ForgetLastScriptErrorReport();
  }
  // Scripting was started with a pointer to the application, so it stops before fApp is destroyed.
  // Stopping is allowed when nothing runs, which covers tests that never started it or stopped it
  // themselves.
  void TearDown() override {
    StopScripting();
    // The hook is set for the whole process. Clearing it here also covers a test that left early
    // through a failed ASSERT.
    SetMessagingShutDownHook(nullptr);
    plat::SetLiveKeyboard(0, {});
    fApp.reset();
    std::filesystem::remove_all(fShared);
    std::filesystem::remove_all(fUser);
    unsetenv("XDG_DATA_DIRS");
    AppTest::TearDown();
  }

  // Stages 0 and 1 give the engine; stage 2, which makes the message timer, is left to the tests
  // that need it. The others call MessageTimerTick by hand and so decide when queued work runs. A
  // failed ASSERT here leaves just this method, and the calling test goes on.
  void Start() {
    ASSERT_TRUE(StartScripting(fApp.get(), 0));
    ASSERT_TRUE(StartScripting(fApp.get(), 1));
    ASSERT_NE(GetScriptEngine(), nullptr);
  }
  /// One launch: start (running the start-up scripts), then stop.
  void Launch() {
    Start();
    // Read before the stop, because the engine and its globals go with it. The typeof test yields
    // an empty string when no script ran, where naming an undeclared global would give an error.
    fRan = Eval("typeof ran == 'undefined' ? '' : ran");
    StopScripting();
  }
  /// The script's value as text, or "ERROR <code>".
  static std::string Eval(const std::string& text) { return testing::EvalScript(text); }
  /// The alerts shown since SetUp (beeps aside).
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    // Starts at fBase, so the indexes the tests use count from the first alert after SetUp.
    for (std::size_t i = fBase; i < fRecorder.Entries().size(); ++i) {
      if (!fRecorder.Entries()[i].beep) {
        out.push_back(fRecorder.Entries()[i].message.UTF8String());
      }
    }
    return out;
  }
  /// A script that appends its name to the global "ran".
  static void Script(const std::string& folder, const std::string& name, const std::string& body = "") {
    std::filesystem::create_directories(folder);
    // The name up to its first dot: "b.jsxbin" gives "b", and ".hidden.jsx" gives an empty name.
    // If the hidden file did run after a.jsx, ran would become "a," and the comparison would show
    // it.
    const std::string root = name.substr(0, name.find('.'));
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its mode is set. With the default body, a.jsx makes ran "a" and b.jsx then makes it
    // "a,b", which records the order as well as the names.
    std::ofstream(folder + "/" + name) << (body.empty()
                                               ? "ran = (typeof ran == 'undefined' ? '' : ran + ',') + '" + root + "';\n"
                                               : body);
    ::chmod((folder + "/" + name).c_str(), 0644);
    // Only the folders this test made: those strictly inside its private
    // home or data folder. Walking further would reach the shared /tmp.
    const std::string home = std::getenv("HOME"), data = std::getenv("XDG_DATA_HOME");
    // With root "/tmp/t1", "/tmp/t1/x" passes. The root itself fails on its length, and
    // "/tmp/t10/x" fails because the character after the prefix is "0" and not a slash. An empty
    // root matches nothing.
    const auto inside = [](const std::string& path, const std::string& root) {
      return !root.empty() && path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
             path[root.size()] == '/';
    };
    // Climbs from the script's folder and stops at the first path that is not inside either root.
    // The parents get 0755 whatever the umask was, because shared scripts in a folder that others
    // may write to are skipped, as SharedScriptsOthersMayChangeAreSkipped shows.
    for (std::filesystem::path p = folder; inside(p.string(), home) || inside(p.string(), data);
         p = p.parent_path())
      ::chmod(p.c_str(), 0755);
  }
  std::string SharedFolder() const { return fShared + "/Tovik/Startup Scripts ZS5"; }
  static std::vector<std::string> List(const char* key) {
    std::vector<CString> values;
    // The call's own answer is dropped: a key with nothing stored is expected to give an empty
    // list.
    Prefs().GetStringArray(CString(key), values);
    std::vector<std::string> out;
    for (const CString& v : values) {
      out.push_back(v.UTF8String());
    }
    return out;
  }
  // The fallback stands unless GetBool writes a value. The tests pass the opposite of what they
  // expect, so a preference that was not stored fails the check instead of passing by chance.
  static bool Bool(const char* key, bool otherwise) {
    bool value = otherwise;
    Prefs().GetBool(CString(key), value);
    return value;
  }

  /// The message alerts answered by Questions::Answer.
  struct QuestionSystem : KelvraUI::testing::FakeSystem {
    // Sends the application's message alerts to the static answers, so a test sets Questions::yes
    // and Questions::tick before the launch or script that will ask. What was asked is read from
    // Questions::asked, while Shown reads the fixture's recorder.
    KelvraUI::MessageAlertAnswer RunMessageAlert(const KelvraUI::MessageAlertSpec& spec) override {
      return Questions::Answer(spec);
    }
  };

  // Declared before fApp, which holds a pointer to it, and so destroyed after it.
  QuestionSystem fQuestions;
  std::unique_ptr<KelvraUI::PApplication> fApp;
  std::size_t fBase = 0;
  std::string fShared;
  std::string fUser;
  // What ran held at the end of the last Launch, kept here because the engine is gone by then.
  // Empty when no start-up script ran.
  std::string fRan;
};

// Start and stop --------------------------------------------------------------------------------

TEST_F(HostTest, StagesStartInOrderAndAStopUndoesThem) {
  StopScripting(); // nothing runs: no log line
  EXPECT_FALSE(KelvraUI::testing::AppTest::InOrder(LogLines(), {"A scripting error occurred during shutdown."}));

  // Stage 0 succeeds without an engine, so a caller must not take its success to mean that scripts
  // can run. Repeating the stage succeeds too, while 3, one past the last stage used here, is
  // refused.
  ASSERT_TRUE(StartScripting(fApp.get(), 0));
  EXPECT_EQ(GetScriptEngine(), nullptr);
  EXPECT_FALSE(IsScriptingActive());
  EXPECT_TRUE(StartScripting(fApp.get(), 0));
  EXPECT_FALSE(StartScripting(fApp.get(), 3));

  ASSERT_TRUE(StartScripting(fApp.get(), 1));
  RiReravi::Engine* engine = GetScriptEngine();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(GetMessageTimer(), nullptr);
  EXPECT_TRUE(StartScripting(fApp.get(), 2));
  Tarvo::CTimer* timer = GetMessageTimer();
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->IsTicking());
  // Asking again for a stage already reached, or for a lower one, succeeds without replacing
  // anything. The pointers compared below would differ if the engine or the timer had been made
  // anew.
  EXPECT_TRUE(StartScripting(fApp.get(), 2));
  EXPECT_TRUE(StartScripting(fApp.get(), 1));
  EXPECT_EQ(GetScriptEngine(), engine);
  EXPECT_EQ(GetMessageTimer(), timer);

  EXPECT_EQ(Eval("typeof app + ' ' + app.eventHandlers.length + ' ' + typeof alert"), "object 0 function");
  EXPECT_EQ(Eval("typeof KelvraTalk.onReceive"), "function");
  EXPECT_EQ(Eval("String(ExternalObject.searchFolders).indexOf('Scripting Plug-Ins') > 0"), "true");
  ASSERT_NE(GetDebuggerBackend(), nullptr);
  // Polling was held back while the start-up scripts ran, then let go.
  EXPECT_EQ(GetDebuggerBackend()->getPollDisableCount(), 0);
  EXPECT_EQ(GetScriptEngine()->getDebugger(), GetDebuggerBackend());
  EXPECT_EQ(GetDebuggerBackend()->getScriptsFolder().getPath().encode(),
            std::string(std::getenv("XDG_DATA_HOME")) + "/Tovik/Kelvra ZS5/Startup Scripts");
  // The names are registered with the engine's start, and "Color" is the first. The same name is
  // looked up after the stop, where its factory must be gone, so that a later start can register
  // it again.
  const std::vector<String>& names = GetRegisteredClassNames();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front().encode(), "Color");

  StopScripting();
  EXPECT_EQ(GetScriptEngine(), nullptr);
  EXPECT_EQ(GetMessageTimer(), nullptr);
  EXPECT_FALSE(IsScriptingActive());
  EXPECT_EQ(KelvraDomApp::Current(), nullptr);
  EXPECT_EQ(NbCore::LiveObject::getFactory(String("Color")), nullptr);
  // Started again, a lone stage 2 makes the engine and the timer.
  ASSERT_TRUE(StartScripting(fApp.get(), 2));
  EXPECT_NE(GetScriptEngine(), nullptr);
  EXPECT_NE(GetMessageTimer(), nullptr);
}

TEST_F(HostTest, AScriptFromAnotherProgramRunsInTheMainEngineAndItsAnswerGoesBack) {
  Start();
  std::vector<std::string> seen;
  // The endpoint owns the Recorder. It lives in the same process as the host's endpoint, so the
  // exchange runs in this thread, with each side moving on when it is pumped.
  NbObjects::KelvraTalk peerEnd("peer-1.0", new Recorder(seen), false, nullptr);
  // One script with a value and one that fails on an unknown name, so that both kinds of answer
  // are seen.
  for (const char* body : {"6*7", "nosuch()"}) {
    NbObjects::KelvraTalk::Message m;
    m.target.assign("kelvra-4.0");
    m.body.assign(body);
    // Asks for both kinds of answer. The first script then comes back as a result with body 42 and
    // the second as an error that names nosuch.
    m.responseRequest.assign("Result Error");
    ASSERT_TRUE(peerEnd.send(m, false, 0, nullptr));
  }
  MessageTimerTick(); // the program's pump runs them and sends the answers
  peerEnd.pumpIncoming(-1, true);
  peerEnd.pumpIncoming(-1, true);
  ASSERT_EQ(seen.size(), 2u) << ::testing::PrintToString(seen);
  EXPECT_EQ(seen[0], "result 42");
  // rfind with position 0 looks at the beginning alone, so this is a test for the prefix "error ".
  EXPECT_EQ(seen[1].rfind("error ", 0), 0u) << seen[1];
  EXPECT_NE(seen[1].find("nosuch"), std::string::npos) << seen[1];
  EXPECT_EQ(Eval("app.lastSender"), "peer-1.0");
  // The main engine's own error state is untouched by the message's.
  EXPECT_EQ(GetScriptEngine()->getError().getCode(), 0);
}

TEST_F(HostTest, AShutdownStepThatFailsIsLogged) {
  Start();
  // The exception has to be caught inside StopScripting and turned into the log line. If it got
  // out, the test would fail here and the checks on the engine would not be reached.
  SetMessagingShutDownHook([] { throw std::runtime_error("messaging"); });
  StopScripting();
  EXPECT_TRUE(InOrder(LogLines(), {"A scripting error occurred during shutdown."})) << ::testing::PrintToString(LogLines());
  // The engine went before the failing step: scripting is not active, and
  // a new start makes a new engine.
  SetMessagingShutDownHook(nullptr);
  EXPECT_FALSE(IsScriptingActive());
  EXPECT_EQ(GetScriptEngine(), nullptr);
  Start();
}

TEST_F(HostTest, NestedScriptDialogsHaltOnceAndRestoreTheTarget) {
  Start();
  Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(true);
  // Modality is counted: two calls bring the depth to 2, the first release leaves 1 and the
  // desktop stays modal, and the second ends it. One further release must not take the count below
  // zero, or the next dialog would not become modal.
  SetAppModality(true);
  SetAppModality(true);
  EXPECT_TRUE(desktop->InModalState());
  SetAppModality(false);
  EXPECT_TRUE(desktop->InModalState());
  SetAppModality(false);
  EXPECT_FALSE(desktop->InModalState());
  SetAppModality(false); // unbalanced: nothing
  EXPECT_FALSE(desktop->InModalState());
}

// The app object and the globals -------------------------------------------------------------

TEST_F(HostTest, TheAppTableHasItsRowsInOrder) {
  const NbCore::LivePropertyInfo* table = KelvraDomApp::MemberTable();
  // The 96 members fill rows 0 to 95. Row 96, read at the end of this test, is an extra row with a
  // null name and a zero id, so code that walks the table can stop there without knowing the
  // count. A new member changes this number and moves the rows after it.
  ASSERT_EQ(KelvraDomApp::MemberCount(), 96u);
  const struct {
    std::size_t row;
    const char* name;
    const char* id;
    uint32_t flags;
    const char* type;
  } rows[] = {
      {0, "build", "bld ", 0x100e1, "String"},
      {5, "displayDialogs", "dlog", 0x10062, "String"},
      {12, "includePath", "incp", 0x100e2, "String,path:String"},
      {34, "launchCompleteTime", "lcct", 0x100e1, "Number"},
      {35, "acquirePhysicalFiles", "apfs", 0x10065, "undefined,thumbnails:Array"},
      {41, "runFetchora", "qxf ", 0x100e5, "undefined"},
      {95, "unregisterSortCriteriaForMimeType", "usmt", 0x100e5, "Boolean,mimeType:String, criteria:Array"},
  };
  for (const auto& r : rows) {
    // MemberID takes an array of exactly five characters, four plus the terminating zero, and the
    // cast gives the pointer that type. Every id in the list must therefore be four characters
    // long, with shorter ones filled up by a blank as in "bld ".
    const char(&four)[5] = *reinterpret_cast<const char(*)[5]>(r.id);
    EXPECT_STREQ(table[r.row].name, r.name);
    EXPECT_EQ(table[r.row].id, NbCore::MemberID(four)) << r.name;
    EXPECT_EQ(table[r.row].flags, r.flags) << r.name;
    EXPECT_STREQ(table[r.row].type, r.type);
  }
  EXPECT_EQ(table[96].name, nullptr);
  EXPECT_EQ(table[96].id, 0u);
}

TEST_F(HostTest, AppPropertiesReadAndWrite) {
  Start();
  // The cases share one engine and run in order, so a row may build on an earlier one. For
  // example, displayDialogs is set to 'none', the refused 'silent' raises error 19, and the value
  // read back is still 'none'. Writing the read-only name raises 3, and a number given for
  // includePath raises 19.
  const struct {
    const char* script;
    const char* expected;
  } cases[] = {
      {"app.name", "kelvra"},
      {"app.displayDialogs", "all"},
      {"app.displayDialogs = 'none'; app.displayDialogs", "none"},
      {"try { app.displayDialogs = 'silent'; 'no' } catch (e) { e.number + ' ' + app.displayDialogs }", "19 none"},
      {"app.displayDialogs = 'error'; app.displayDialogs", "error"},
      {"app.zStringPathSpecifier", "{FILEPATH}/{FILENAME}/{FILENAME}_{LOCALE}.dat"},
      {"app.userFavorites.section + ' ' + app.standardFavorites.section + ' ' + app.favorites.section",
       "user standard user"},
      {"app.userFavorites == app.favorites", "false"},
      {"app.username === undefined", "true"},
      {"app.synchronousMode = 1; app.synchronousMode", "true"},
      {"app.watchDirInterval", "2"},
      {"app.watchDirInterval = '4.5'; app.watchDirInterval", "4.5"},
      {"app.permitSlowStartup = 'yes'; app.permitSlowStartup", "true"},
      {"app.lastSender = 'peer'; app.lastSender", "peer"},
      {"app.performanceData === undefined && app.launchTime === undefined", "true"},
      {"app.pendingJobs", "0"},
      {"app.debugMode", "false"},
      {"app.custom = 7; app.custom", "7"},
      {"try { app.name = 'x'; 'no' } catch (e) { e.number }", "3"},
      {"try { app.includePath = 5; 'no' } catch (e) { e.number }", "19"},
      {"app.includePath = '/a:/b'; app.includePath", "/a:/b"},
      {"app.beep()", "undefined"},
      {"var n = []; for (var k in app) n.push(k); n.indexOf('build') + ' ' + n.indexOf('name')", "-1 11"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Eval(c.script), c.expected) << c.script;
  }
  Variant first;
  Variant second;
  ASSERT_EQ(KelvraDomApp::Current()->get(NbCore::MemberID("fave"), first, nullptr), 0);
  ASSERT_EQ(KelvraDomApp::Current()->get(NbCore::MemberID("fave"), second, nullptr), 0);
  ASSERT_NE(first.getLiveObject(), nullptr);
  // Two reads must give the same object, so what a script stores on app.favorites is still there
  // at the next read. It stays distinct from app.userFavorites, although both report the section
  // "user", as a case above checks.
  EXPECT_EQ(first.getLiveObject(), second.getLiveObject());
  EXPECT_EQ(GetLastSender().UTF8String(), "peer");
  // A new sender is told to the application's listeners.
  struct SenderListener : Tarvo::CListener {
    void HandleBroadcast(const Tarvo::CBroadcast& b, Tarvo::CBroadcaster*) override {
      // The conditional is evaluated before the addition, so just this broadcast counts. Reading
      // the sender inside the handler shows that the new name is stored before the listeners are
      // told.
      notes += b.ID() == Tarvo::CObjID("Note/LastSender") ? 1 : 0;
      sender = GetLastSender().UTF8String();
    }
    int notes = 0;
    std::string sender;
  } listener;
  fApp->Broadcaster().AddListener(&listener);
  SetLastSender(CString("other"));
  EXPECT_EQ(Eval("app.lastSender"), "other");
  EXPECT_EQ(Eval("app.lastSender = 'third'; app.lastSender"), "third");
  // One note comes from SetLastSender and one from the script's assignment. The earlier 'peer' was
  // set before the listener was added, so it does not count.
  EXPECT_EQ(listener.notes, 2);
  EXPECT_EQ(listener.sender, "third");
  // The listener lives on this test's stack, so the broadcaster must let go of it before the test
  // returns.
  fApp->Broadcaster().RemoveListener(&listener);
  // Puts back the two settings the cases changed: synchronous mode was left true and
  // displayDialogs was left at 'error'.
  SetSynchronousMode(false);
  SetDisplayDialogs(0);

  // The list gets a comma at both ends, so searching for ",preview," finds a whole id and not a
  // part of a longer one. "compact" is searched for without commas, so no id may even contain it.
  const std::string workspaces = Eval("var w = app.workspaces, ids = []; for (var i = 0; i < w.length; i++) "
                                      "ids.push(w[i].id); ',' + ids.join() + ','");
  for (const char* id : {"default", "filmstrip", "metadata", "keywords", "preview", "lightTable", "folders"}) {
    EXPECT_NE(workspaces.find("," + std::string(id) + ","), std::string::npos) << id << " in " << workspaces;
  }
  EXPECT_EQ(workspaces.find("compact"), std::string::npos);

  // app.performanceData was undefined in the cases above and has its ten counters once tracking is
  // on. The switch is global, so it is turned off again afterwards.
  KelvraCore::SetTrackingPerformance(true);
  EXPECT_EQ(Eval("var p = app.performanceData, n = []; for (var k in p) n.push(k); n.join()"),
            "numDraftFiles,numInsertRecords,numMetadataFiles,numProofFiles,numUpdateRecords,totalDbInsertTime,"
            "totalDbUpdateTime,totalDraftTime,totalMetadataTime,totalProofTime");
  KelvraCore::SetTrackingPerformance(false);
}

TEST_F(HostTest, DialogGlobalsCountTheirArguments) {
  Start();
  // Both are static so that the prompt runner below can use them without capturing anything. They
  // would keep their contents if the test were run again in the same process, hence the clear.
  static std::vector<std::string> prompts;
  static bool ok = false;
  prompts.clear();
  KelvraDomGlobals::PromptRunner previous = KelvraDomGlobals::SetPromptRunner(
      [](const CString& message, const CString& initial, CString& entered) {
        prompts.push_back(message.UTF8String() + "|" + initial.UTF8String());
        // The text is filled in whatever the answer is. With ok false the script still gets null,
        // so a cancelled prompt must drop what was typed; with ok true the same text is returned.
        entered = CString("typed");
        return ok;
      });
  const struct {
    const char* script;
    const char* expected;
    bool yes;
  } cases[] = {
      {"try { alert(); 'no' } catch (e) { e.number }", "24", true},
      {"try { alert(1, 2, 3); 'no' } catch (e) { e.number }", "24", true},
      {"String(alert(42))", "undefined", true},
      {"confirm('sure?')", "true", true},
      {"confirm('sure?', 'really')", "false", false},
      {"try { confirm(1, 2, 3); 'no' } catch (e) { e.number }", "24", true},
      {"prompt('name?') === null", "true", true},
      {"try { prompt(); 'no' } catch (e) { e.number }", "24", true},
  };
  for (const auto& c : cases) {
    Questions::yes = c.yes;
    EXPECT_EQ(Eval(c.script), c.expected) << c.script;
  }
  ok = true;
  EXPECT_EQ(Eval("prompt('name?', 'Ann')"), "typed");
  // Two entries for three prompt calls: prompt() without arguments failed with error 24 before the
  // runner was reached. The first entry ends in "|" because a prompt without a default passes an
  // empty one.
  EXPECT_EQ(prompts, (std::vector<std::string>{"name?|", "name?|Ann"}));
  ASSERT_GE(Questions::asked.size(), 3u);
  // The calls with a wrong number of arguments asked nothing, so the first question is that of
  // alert(42), its number turned into text.
  EXPECT_EQ(Questions::asked[0], "42");
  EXPECT_EQ(Questions::asked[1], "sure?");
  KelvraDomGlobals::SetPromptRunner(previous);
}

TEST_F(HostTest, TheCachePurgesReachTheProgramsPurgeOfEveryCache) {
  Start();
  // Static because a member function of a local class cannot use the ordinary local variables of
  // the function around it.
  static int purged = 0;
  purged = 0;
  struct Counting : KelvraUI::FakeRemotePanelServices {
    void NotifyPurgeAll() override { ++purged; }
  } counting;
  fApp->Services().SetRemotePanels(&counting);
  EXPECT_EQ(Eval("String(app.purgeAllCaches())"), "undefined");
  EXPECT_EQ(purged, 1);
  EXPECT_EQ(Eval("String(app.purgeFolderCache())"), "undefined") << "no folder: every cache";
  EXPECT_EQ(purged, 2);
  EXPECT_EQ(Eval("String(app.purgeFolderCache('a', 'b'))"), "undefined");
  EXPECT_EQ(purged, 2) << "two arguments purge nothing";
  // The fake is a local object, so the application must not keep its address past this test.
  fApp->Services().SetRemotePanels(nullptr);
}

// Events and execution -------------------------------------------------------------------------

TEST_F(HostTest, HandlersAnswerInTurnAndAFailingOneIsReported) {
  EXPECT_FALSE(DispatchAppEvent(fApp.get(), 25, 3, {}, nullptr)); // scripting inactive
  Start();
  EXPECT_FALSE(DispatchAppEvent(fApp.get(), 25, 3, {}, nullptr)); // no handlers
  // A script can assign anything to eventHandlers, and a value that is no array counts as having
  // no handlers.
  Eval("app.eventHandlers = 5;");
  EXPECT_FALSE(DispatchAppEvent(fApp.get(), 25, 3, {}, nullptr));
  Eval("seen = [];"
       "app.eventHandlers = ["
       " { handler: function (e) { seen.push('a:' + e.type + '@' + e.location + ':' + e.section); "
       "   return { handled: false }; } },"
       " { handler: function (e) { throw new Error('broken'); } },"
       " { handler: function (e) { seen.push('c:' + e.object.name); return { handled: true, x: 1 }; } },"
       " { handler: function (e) { seen.push('d'); return { handled: true }; } } ];");
  // An entry from before the call. The size of 2 checked below proves that the results are
  // replaced and not added to.
  EventProperties result;
  result[CString("stale")] = CString("1");
  // Kind 25 reaches the script as "launchComplete" and location 3 as "app". The first handler
  // returns handled false, so the search goes on; the second throws, which is reported in one
  // alert and does not stop it; the third returns handled true, so the fourth is not called. The
  // third's properties come back as text.
  ASSERT_TRUE(DispatchAppEvent(fApp.get(), 25, 3, {{CString("section"), CString("user")}}, &result));
  EXPECT_EQ(Eval("seen.join()"), "a:launchComplete@app:user,c:kelvra");
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result[CString("handled")].UTF8String(), "true");
  EXPECT_EQ(result[CString("x")].UTF8String(), "1");
  const std::vector<std::string> shown = Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "An error occurred in a Kelvra extension.");
  EXPECT_EQ(GetScriptEngine()->getError().getCode(), 0);

  // Properties stay on the shared event object until written again.
  Eval("app.eventHandlers = [{ handler: function (e) { seen2 = e.section + ':' + e.type; } }];");
  // No section is passed this time, and the handler still sees "user" from the earlier event,
  // while the type is now "destroy". The dispatch answers false because the handler returns
  // nothing.
  EXPECT_FALSE(DispatchAppEvent(fApp.get(), 2, 3, {}, nullptr));
  EXPECT_EQ(Eval("seen2"), "user:destroy");
}

TEST_F(HostTest, ExecuteScriptFillsItsCaptionAndText) {
  CString caption("old");
  CString text("old");
  // Without an engine the call fails and leaves both strings alone, so a caller cannot take them
  // for a result.
  EXPECT_FALSE(ExecuteScript(CString("6*7"), &caption, &text));
  EXPECT_EQ(caption.UTF8String(), "old");
  Start();
  EXPECT_TRUE(ExecuteScript(CString("6*7"), &caption, &text));
  EXPECT_EQ(caption.UTF8String(), "JavaScript result:");
  EXPECT_EQ(text.UTF8String(), "42");
  // A script without a value still succeeds. Both strings are emptied, so the "42" of the call
  // before does not linger.
  EXPECT_TRUE(ExecuteScript(CString("var q = 1;"), &caption, &text));
  EXPECT_TRUE(caption.IsEmpty());
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_FALSE(ExecuteScript(CString("var a = 1;\nvar b = ;"), &caption, &text));
  const std::string heading = caption.UTF8String();
  EXPECT_EQ(heading.rfind("An error occurred while running a script.", 0), 0u) << heading;
  EXPECT_EQ(heading.substr(heading.find('\n') + 1), "JavaScript error (line 1):");
  EXPECT_FALSE(text.IsEmpty());
  EXPECT_EQ(GetScriptEngine()->getError().getCode(), 0);
  // The modes a script leaves are reset around the next.
  EXPECT_TRUE(ExecuteScript(CString("app.displayDialogs = 'none'; app.synchronousMode = true; 1"), &caption, &text));
  // The script had set 'none' and true. Both are back at their defaults once it ends, so one
  // script cannot silence the dialogs of the next.
  EXPECT_EQ(fApp->GetDisplayDialogs(), 0);
  EXPECT_FALSE(GetSynchronousMode());
}

TEST_F(HostTest, TargetLinesChooseWhereAFileRuns) {
  // The name is cut from its quotes, loses a version such as "-4.0" and is put in lower case. The
  // first directive wins, a tab may separate it from the name, and "#targetkelvra" without a gap
  // is no directive. Text inside a statement does not count, and a file without a directive goes
  // to "cxtoolkit".
  const struct {
    const char* text;
    const char* target;
  } cases[] = {
      {"#target kelvra\nx = 1;", "kelvra"},
      {"\n  //@target 'kelvra-4.0'\n", "kelvra"},
      {"// @target \"Other\"", "other"},
      {"#target other\n#target kelvra", "other"},
      {"#targetkelvra\n#target\tnext", "next"},
      {"var x = '#target kelvra';", "cxtoolkit"},
      {"", "cxtoolkit"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadScriptTarget(ToNbString(std::string(c.text))).UTF8String(), c.target) << c.text;
  }

  // Two programs of this process stand for the targets: what reaches them
  // is what was sent.
  std::vector<std::string> sent;
  Start();
  NbObjects::KelvraTalk otherEnd("other#cxtk", new Recorder(sent), false, nullptr);
  NbObjects::KelvraTalk toolkitEnd("cxtoolkit#cxtk", new Recorder(sent), false, nullptr);
  const std::string folder = std::string(std::getenv("HOME")) + "/opened";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/here.jsx") << "#target kelvra\nhere = 'ran';\n";
  std::ofstream(folder + "/there.jsx") << "#target other\nthere = 'ran';\n";
  std::ofstream(folder + "/none.jsx") << "none = 'ran';\n";
  std::ofstream(folder + "/broken.jsx") << "//@target kelvra\n\nnosuch();\n";
  // The four files take different ways: here.jsx and broken.jsx run in the main engine, there.jsx
  // is sent to "other", and none.jsx goes to the default target. broken.jsx fails and accounts for
  // the single alert checked below.
  for (const char* name : {"here.jsx", "there.jsx", "none.jsx", "broken.jsx"}) {
    RunScriptFile(CString::FromUTF8(folder + "/" + name));
  }
  RunScriptFile(CString::FromUTF8(folder)); // a folder is no script
  EXPECT_EQ(Eval("here + ' ' + typeof there + ' ' + typeof none"), "ran undefined undefined");
  otherEnd.pumpIncoming(-1, true);
  toolkitEnd.pumpIncoming(-1, true);
  const std::string uri = "file://" + folder;
  // The body is the whole file with its #target line still in it, and the File header holds the
  // path as a URI.
  EXPECT_EQ(sent, (std::vector<std::string>{
                      "other#cxtk Debug RunFile 4.1.25 " + uri + "/there.jsx #target other\nthere = 'ran';\n",
                      "cxtoolkit#cxtk Debug RunFile 4.1.25 " + uri + "/none.jsx none = 'ran';\n"}));
  const std::vector<std::string> shown = Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "An error occurred while running this script.");
  std::filesystem::remove_all(folder);
}

TEST_F(HostTest, AScriptFileNoProgramTakesSaysSo) {
  Start();
  const std::string folder = std::string(std::getenv("HOME")) + "/opened";
  std::filesystem::create_directories(folder);
  // No endpoint of this name exists in the test, so the script can be neither sent nor run. The
  // alert names both the file and the target, which tells the user which of the two to correct.
  std::ofstream(folder + "/elsewhere.jsx") << "#target nosuchprogram\nx = 1;\n";
  RunScriptFile(CString::FromUTF8(folder + "/elsewhere.jsx"));
  const std::vector<std::string> shown = Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "The script \"elsewhere.jsx\" was not run: no program for its target "
                      "\"nosuchprogram\" is running or could be started.");
  std::filesystem::remove_all(folder);
}

// Start-up scripts -------------------------------------------------------------------------------

TEST_F(HostTest, TheFirstLaunchPermitsEveryScriptAndALaterNewOneAsks) {
  Script(fUser, "a.jsx");
  Script(fUser, "b.jsxbin");
  Script(fUser, ".hidden.jsx");
  Script(fUser, "other.js");
  // With no permitted list stored yet, the scripts found are taken as permitted without a
  // question. The hidden file and the one ending in .js are no start-up scripts, so neither runs
  // nor enters a list.
  Launch();
  EXPECT_EQ(fRan, "a,b");
  EXPECT_TRUE(Questions::asked.empty());
  EXPECT_EQ(List("PermittedStartupScripts"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(Bool("StartupScriptsLoadedSuccessfully", false));
  EXPECT_EQ(List("DisabledScripts"), (std::vector<std::string>{"Plimsy", "PlimsySDKLoader"}));

  Script(fUser, "c.jsx");
  Script(fUser, "d.jsx");
  Questions::yes = true;
  Launch();
  EXPECT_EQ(fRan, "a,b,c,d");
  Questions::yes = false;
  Script(fUser, "e.jsx");
  Launch();
  EXPECT_EQ(fRan, "a,b,c,d");
  // Three questions over three launches: none in the first, c and d in the second, and e in the
  // third. Scripts that were permitted once are not asked about again, and the refused e goes to
  // the disabled list.
  ASSERT_EQ(Questions::asked.size(), 3u);
  EXPECT_EQ(Questions::asked[0].rfind("The Kelvra extension ", 0), 0u) << Questions::asked[0];
  EXPECT_NE(Questions::asked[0].find("c"), std::string::npos);
  EXPECT_EQ(List("PermittedStartupScripts"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(List("DisabledScripts"), (std::vector<std::string>{"Plimsy", "PlimsySDKLoader", "e"}));
}

TEST_F(HostTest, ACompileFailureDisablesItsScriptAndSkipsOnlyItsFolder) {
  Script(SharedFolder(), "good.jsx");
  Script(SharedFolder(), "bad.jsx", "var x = ;\n");
  Script(fUser, "user.jsx");
  Launch();
  // bad.jsx fails to compile, and good.jsx, valid but in the same folder, does not run either. The
  // user's folder is handled on its own and still runs.
  EXPECT_EQ(fRan, "user");
  EXPECT_EQ(List("DisabledScripts"), (std::vector<std::string>{"Plimsy", "PlimsySDKLoader", "bad"}));
  const std::vector<std::string> shown = Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("An error occurred while running a startup script named 'bad'.", 0), 0u) << shown[0];
  // The flag stays false after a failure. The next launch, with bad disabled, runs the rest and
  // sets it to true again.
  EXPECT_FALSE(Bool("StartupScriptsLoadedSuccessfully", true));

  Launch(); // bad stays disabled; the rest runs
  EXPECT_EQ(fRan, "good,user");
  EXPECT_TRUE(Bool("StartupScriptsLoadedSuccessfully", false));
}

TEST_F(HostTest, SharedScriptsOthersMayChangeAreSkipped) {
  Script(SharedFolder(), "open.jsx");
  Script(SharedFolder(), "kept.jsx");
  ::chmod((SharedFolder() + "/open.jsx").c_str(), 0666);
  Script(fUser, "mine.jsx");
  ::chmod((fUser + "/mine.jsx").c_str(), 0666); // the user's own folder is trusted
  Launch();
  // open.jsx is left out because any user may write to it, while mine.jsx has the same mode in the
  // user's folder and runs. The log has to name the skipped file, since nothing else tells the
  // user why it did not run.
  EXPECT_EQ(fRan, "kept,mine");
  const std::vector<std::string> lines = LogLines();
  bool logged = false;
  for (const std::string& line : lines) {
    logged = logged || line.find("open.jsx") != std::string::npos;
  }
  EXPECT_TRUE(logged) << ::testing::PrintToString(lines);

  ::chmod(SharedFolder().c_str(), 0777); // the whole folder
  // kept.jsx still has its own mode of 0644 but is now skipped too: whoever can write to the
  // folder can replace the file in it.
  Launch();
  EXPECT_EQ(fRan, "mine");
}

TEST_F(HostTest, ShiftAloneSkipsTheScriptsAndLeavesThePreferences) {
  Script(fUser, "a.jsx");
  plat::SetLiveKeyboard(plat::shiftKey, {});
  Launch();
  EXPECT_EQ(fRan, "");
  EXPECT_TRUE(List("PermittedStartupScripts").empty());
  EXPECT_TRUE(List("DisabledScripts").empty());
  bool value = false;
  // GetBool answers false because nothing was stored. A skipped launch must not write this flag,
  // or the next one would take it for a failed launch and ask.
  EXPECT_FALSE(Prefs().GetBool(CString("StartupScriptsLoadedSuccessfully"), value));
  plat::SetLiveKeyboard(plat::shiftKey | plat::optionKey, {});
  Launch();
  EXPECT_EQ(fRan, "a");
}

TEST_F(HostTest, ALaunchThatDidNotFinishItsScriptsAsksAtTheNext) {
  Script(fUser, "a.jsx");
  Prefs().SetBool(CString("StartupScriptsLoadedSuccessfully"), false); // the last launch crashed
  Questions::yes = false;
  // Ticks the box as well, so the refusal is stored together with the wish not to be asked again.
  Questions::tick = true;
  Launch();
  EXPECT_EQ(fRan, "");
  ASSERT_EQ(Questions::asked.size(), 1u);
  EXPECT_EQ(Questions::asked[0], "There were problems loading a startup script last time Kelvra was launched.  "
                                 "Would you like to load them now?");
  EXPECT_FALSE(Bool("StartupScriptsLoadedSuccessfully", true));
  // Two preferences hold the answer: this one says whether to load, and the next that the question
  // is not to be shown. The second launch reads them and stays quiet, which keeps the count of
  // questions at 1.
  EXPECT_FALSE(Bool("StartupScriptsShouldLoad", true));
  EXPECT_TRUE(Bool("DNSAShowStartupScriptsFailedDialog", false));
  Launch(); // the stored answer holds without asking
  EXPECT_EQ(fRan, "");
  EXPECT_EQ(Questions::asked.size(), 1u);

  // Takes back the tick, so the question is shown once more. This time the answer is yes, the
  // script runs to its end and both flags become true.
  Prefs().SetBool(CString("DNSAShowStartupScriptsFailedDialog"), false);
  Questions::yes = true;
  Questions::tick = false;
  Launch();
  EXPECT_EQ(fRan, "a");
  EXPECT_TRUE(Bool("StartupScriptsLoadedSuccessfully", false));
  EXPECT_TRUE(Bool("StartupScriptsShouldLoad", false));
}

TEST_F(HostTest, ScriptInfoElementsAreReadFromTheirBlock) {
  const std::string block = "<ScriptInfo xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xml:lang=\"en_US\">";
  // An element counts when it stands after the block's exact opening tag and has its own closing
  // tag; the end of the block itself is not needed. Entities such as &amp; come back undecoded. A
  // text of 589 characters is returned whole, and one of 590 gives an empty string and not a
  // shortened one.
  const struct {
    std::string text;
    const char* element;
    std::string expected;
  } cases[] = {
      {block + "<dc:title>Tagger &amp; co</dc:title></ScriptInfo>", "dc:title", "Tagger &amp; co"},
      {"<dc:title>outside</dc:title>" + block + "<dc:source>s</dc:source>", "dc:title", ""},
      {block + "<dc:title>" + std::string(589, 'x') + "</dc:title>", "dc:title", std::string(589, 'x')},
      {block + "<dc:title>" + std::string(590, 'x') + "</dc:title>", "dc:title", ""},
      {block + "<dc:title>never closed", "dc:title", ""},
      {"<ScriptInfo xml:lang=\"en_US\"><dc:title>t</dc:title>", "dc:title", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadScriptInfoElement(CString(c.element), CString::FromUTF8(c.text)).UTF8String(), c.expected)
        << c.text.substr(0, 120);
  }
}

// The message timer --------------------------------------------------------------------------

TEST_F(HostTest, TheMessageTimerRestsUntilATaskACallbackOrAMessageWaits) {
  Tarvo::CManualClock clock;
  Start();
  ASSERT_TRUE(StartScripting(fApp.get(), 2));
  Tarvo::CTimer* timer = GetMessageTimer();
  ASSERT_TRUE(timer->IsTicking());
  // The timer starts out ticking after stage 2 and stops itself at a tick that finds no work. An
  // idle program is then not woken again and again.
  clock.Advance(Tarvo::CSystemTime(0.1));
  EXPECT_FALSE(timer->IsTicking()) << "nothing to do: it rests";
  EXPECT_EQ(clock.Advance(Tarvo::CSystemTime(1.0)), 0);
  // Posted work from other threads runs as the program's loop would run it.
  const auto runPosted = [] {
    // Runs the queued events until none is left. The checks after a worker's call need this,
    // because the timer is started again on the program's own thread and not on the worker's.
    while (Tarvo::CProcess::Get()->NextProcessEvent() != nullptr) {
      Tarvo::CProcess::Get()->DispatchProcessEvent();
    }
  };

  EXPECT_EQ(Eval("app.scheduleTask('tasked = 1', 150, false) > 0"), "true");
  EXPECT_TRUE(timer->IsTicking()) << "a task was scheduled";
  clock.Advance(Tarvo::CSystemTime(0.5));
  EXPECT_EQ(Eval("typeof tasked == 'undefined' ? '' : String(tasked)"), "1");
  EXPECT_FALSE(timer->IsTicking()) << "the task ran: it rests again";

  Variant callback;
  ASSERT_TRUE(GetScriptEngine()->evaluate(String("got = []; (function (t, name) { got.push(name); })"), &callback, 0, 0,
                                          0, nullptr, 0));
  // The address of this variable serves as the owner's identity; its value is not used here.
  const int owner = 0;
  // Joining first ensures that the callback is queued before the posted work is run and the timer
  // checked.
  std::thread([&] { QueueThumbnailCallback({}, callback, CString("woken"), &owner); }).join();
  runPosted();
  EXPECT_TRUE(timer->IsTicking()) << "a worker queued a callback";
  clock.Advance(Tarvo::CSystemTime(0.1));
  EXPECT_EQ(Eval("got.join()"), "woken");
  EXPECT_FALSE(timer->IsTicking());

  // Announces an arrival without any message. The timer must start on the announcement alone,
  // since it learns at its next tick whether something is there.
  std::thread([] { NbObjects::KelvraTalk::notifyArrival(); }).join(); // the messaging thread queued messages
  runPosted();
  EXPECT_TRUE(timer->IsTicking()) << "messages wait";
  clock.Advance(Tarvo::CSystemTime(0.1));
  EXPECT_FALSE(timer->IsTicking()) << "none were there after all";
}

TEST_F(HostTest, CallbacksQueuedByAWorkerArriveInOrderWithinOneTick) {
  // Inactive: they stay queued.
  const int early = 0, owner = 0; // the records' owners
  // Queued from another thread before any engine exists. A tick while scripting is inactive must
  // leave the three records in place, and the first tick after the start then takes them all,
  // although their callbacks are empty.
  std::thread([&early] {
    for (int i = 0; i < 3; ++i) {
      QueueThumbnailCallback({}, Variant(), CString("thumbnail"), &early);
    }
  }).join();
  MessageTimerTick();
  EXPECT_EQ(QueuedThumbnailCallbacks(), 3u);
  Start();
  MessageTimerTick();
  EXPECT_EQ(QueuedThumbnailCallbacks(), 0u);

  Variant callback;
  // No Thumbnail class is installed here: the first argument is undefined.
  ASSERT_TRUE(GetScriptEngine()->evaluate(String("got = []; (function (t, name) { got.push(name + ':' + "
                                                 "(typeof t)); })"),
                                          &callback, 0, 0, 0, nullptr, 0));
  std::thread([&] {
    // All three are queued before the tick, which must deliver them in this order and leave none
    // for a later one.
    for (const char* name : {"one", "two", "three"}) {
      QueueThumbnailCallback({}, callback, CString(name), &owner);
    }
  }).join();
  MessageTimerTick();
  EXPECT_EQ(Eval("got.join()"), "one:undefined,two:undefined,three:undefined");
  EXPECT_EQ(QueuedThumbnailCallbacks(), 0u);
}

TEST_F(HostTest, ADeliveredCallbackMayEndAThumbnailAndWorkersNeverWait) {
  const int first = 0, second = 0; // the records' owners
  for (const char* name : {"a", "b", "c", "b2"}) {
    // The third record belongs to the second owner and the others to the first, so dropping one
    // owner's records leaves a gap in the middle of the batch.
    QueueThumbnailCallback({}, Variant(), CString(name), std::string(name) == "c" ? &second : &first);
  }
  std::vector<std::string> got;
  const std::size_t delivered = DeliverThumbnailCallbacks(
      [&](const boost::shared_ptr<KelvraCore::KelvraNode>&, const Variant&, const CString& infoset) {
        got.push_back(infoset.UTF8String());
        // Acts during the delivery of "a" alone. The worker is joined inside the callback, so if
        // the queue were locked while a callback runs, the worker would wait for the delivery, the
        // delivery for the worker, and the test would hang.
        if (got.size() == 1) {
          ForgetThumbnailCallbacks(&second); // its record in this batch is dropped
          std::thread([&] {
            QueueThumbnailCallback({}, Variant(), CString("late"), &first);
            QueueThumbnailCallback({}, Variant(), CString("later"), &first);
          }).join();
        }
      });
  // Four records were queued and c was dropped, so three are delivered. "late" and "later" were
  // added during the delivery and wait for the next one, which keeps callbacks that queue more
  // work from holding up a tick without end.
  EXPECT_EQ(delivered, 3u);
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "b2"}));
  EXPECT_EQ(QueuedThumbnailCallbacks(), 2u);
  ForgetThumbnailCallbacks(&first); // takes every queued record of its own out
  EXPECT_EQ(QueuedThumbnailCallbacks(), 0u);
}

// A plain TEST without the fixture, because these lookups need neither an application nor an
// engine. Going from name to kind and back must give the same name, and an unknown or empty name
// gives 0.
TEST(ScriptEventKinds, NamesFindTheirKindsAndAnyOtherNameNone) {
  EXPECT_EQ(EventKindOf("create"), 1);
  EXPECT_STREQ(EventKindName(EventKindOf("openWith")), "openWith");
  EXPECT_STREQ(EventKindName(EventKindOf("workspacesPostLoad")), "workspacesPostLoad");
  EXPECT_EQ(EventKindOf("invalid"), 0) << "kind 0 is no event";
  EXPECT_EQ(EventKindOf("Open"), 0) << "names are exact";
  EXPECT_EQ(EventKindOf(""), 0);
}

} // namespace
} // namespace KelvraScripting
