//===- application/browser/tests/OpeningTests.cpp -------------------------===//
//
// Opening nodes from a browser window: folders and links navigate or open
// windows, files go to test applications (desktop entries whose program
// records its arguments) one call per application, the question before
// many files, open requests and their completion rule, scripts after the
// question, the bring-to-front script, refresh and reveal.
//
//===----------------------------------------------------------------------===//
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <boost/make_shared.hpp>
#include <optional>

#include "application/browser/BrowserDocuments.h"
#include "application/browser/BrowserMessage.h"
#include "application/browser/EarlyFolderListing.h"
#include "application/browser/HandleOpenRequest.h"
#include "application/browser/tests/BrowserTestSupport.h"

#include "application/browser/WindowCommandServices.h"
#include "application/shell/ApplicationRequests.h"
#include "application/shell/DocumentHost.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ScriptServices.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/tests/DocumentHostFakes.h"
#include "application/shell/tests/ScriptServicesFake.h"
#include "application/shell/tests/AlertFakes.h"
#include "common/ZFileSpec.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/cache/CacheElement.h"
#include "core/fs/FileSystemModel.h"
#include "core/services/Operator.h"
#include "core/services/FileOpeners.h"
#include "framework/files/CVolEntry.h"
#include "framework/runtime/CMessenger.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/FrameworkIDs.h"
#include "platform/loop/PlatEvent.h"

namespace KelvraUI::testing {
namespace {

namespace stdfs = std::filesystem;

// What the tests' hooks saw.
std::vector<std::string> gNewWindows;
// Script files handed over to be run, by path. Script texts executed directly go to gExecuted, so
// a test can tell the two ways apart.
std::vector<std::string> gScripts;
std::vector<std::string> gExecuted;
// Every question asked, in order. A test reads the count to learn whether the user was asked, and
// the entries to learn how.
std::vector<MessageAlertSpec> gQuestions;
// The reply the next questions get. A test sets it before it triggers an open, since the answer is
// returned in the middle of that call.
Tarvo::CObjID gAnswer;
bool gAnswerChecked = false;

// Stands in for the alert window: it notes the question and replies at once. As a plain function
// it can't see the fixture, so what it records and returns lives in the globals above, which SetUp
// resets.
MessageAlertAnswer Answer(const MessageAlertSpec& spec) {
  gQuestions.push_back(spec);
  return MessageAlertAnswer{gAnswer, gAnswerChecked};
}

/// Records the open messages posted to it.
class MessageSink : public Tarvo::CMessenger {
public:
  // Claims every message, including kinds it doesn't record, so none travels further. Nodes are
  // kept in the order in which their messages arrive.
  bool HandleOther(const Tarvo::CMessage& msg) override {
    if (const auto* open = dynamic_cast<const HandleOpenMessage*>(&msg))
      nodes.push_back(open->Node());
    return true;
  }
  std::vector<KelvraNodeRef> nodes;
};

// Gives each test a private set of programs and settings under the test root, replaces the hooks
// that would make windows, run scripts or ask the user, and puts the process environment back
// afterwards. A test typically registers an application with App, opens nodes, and compares what
// Recorded returns.
class OpeningTest : public BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // The base class may skip the test; nothing below has been set up then, and TearDown makes the
    // same check before it undoes anything.
    if (IsSkipped())
      return;
    gNewWindows.clear();
    gScripts.clear();
    gExecuted.clear();
    gQuestions.clear();
    gAnswer = Tarvo::kAlert_Yes.ID();
    gAnswerChecked = false;
    for (const char* sub : {"/bin", "/out", "/apps", "/xdg"})
      stdfs::create_directories(root + "/env" + sub);
    // The test's own directory comes first, so its "xdg-open" is found before the system's. The
    // system directories stay in the path because the recording script needs mv.
    Set("PATH", root + "/env/bin:/usr/bin:/bin");
    Set("XDG_DATA_DIRS", root + "/env/xdg");
    Set("XDG_CONFIG_HOME", root + "/env/xdg");
    // The recorder writes each argument followed by a NUL, a byte no argument can contain, so
    // spaces and newlines survive. It writes to a temporary name and then renames within the same
    // directory, so a reader never meets a half-written final file. The shell's process ID in the
    // name keeps parallel runs apart.
    WriteProgram(root + "/env/bin/record",
                 "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"" + root +
                     "/env/out/tmp.$$\"\nmv \"" + root + "/env/out/tmp.$$\" \"" + root +
                     "/env/out/$$\"\n");
    // Whatever is passed to xdg-open is recorded as well. Such a run has no application name in
    // front, which sets it apart from the runs of App's programs.
    stdfs::create_symlink(root + "/env/bin/record", root + "/env/bin/xdg-open");
    process->Documents().SetBrowser(&recordingBrowser);
    process->Documents().SetScripts(&recordingScripts);
    process->Services().SetScripts(&recordingScriptTexts);
    // Built here and not with the fixture, because it needs the process's services, which exist
    // once the base SetUp has run.
    answered.emplace(process->Services(), &Answer);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // Ends the replacement of alerts before the base TearDown takes the process down, since it
      // was built on that process's services.
      answered.reset();
      KelvraCore::ClearOpenerAssociations();
      // Releases the modifier keys a test may have pressed, which would otherwise change how the
      // next test's opens behave.
      plat::SetLiveKeyboard(0, {});
      // The flag tells a variable that was unset from one that was empty: the first is removed
      // again, the second gets its old value back.
      for (auto& [name, value] : saved)
        value.first ? ::setenv(name.c_str(), value.second.c_str(), 1) : ::unsetenv(name.c_str());
    }
    BrowserTest::TearDown();
  }
  void Set(const std::string& name, const std::string& value) {
    // Only the first change of a variable saves its value. Setting PATH twice in a test still
    // restores the value from before the test, not the one from the first change.
    if (!saved.count(name)) {
      const char* old = std::getenv(name.c_str());
      // The value is copied into a string at once, because the setenv call that follows may
      // invalidate the pointer getenv returned.
      saved[name] = {old != nullptr, old != nullptr ? old : ""};
    }
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  static void WriteProgram(const std::string& path, const std::string& text) {
    // The stream is a temporary, so the file is closed at the end of this statement. Linux refuses
    // to run a program that is still open for writing.
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), 0755);
  }
  /// A test application whose program records its name and documents;
  /// it opens files of the extensions.
  KelvraCore::Opener* App(const std::string& name, const std::string& extensions) {
    const std::string path = root + "/env/apps/" + name + ".desktop";
    // The name is passed as the first argument and %F stands for all files of one launch. Two
    // files opened together in "Viewer" therefore give one run: Viewer, first path, second path.
    std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << root
                        << "/env/bin/record " << name << " %F\n";
    KelvraCore::Opener* opener = KelvraCore::GetOpenerForPath(C(path));
    EXPECT_NE(opener, nullptr) << name;
    // If no opener was made, the failure is already noted and null is returned without touching
    // the associations.
    if (opener != nullptr)
      KelvraCore::SetOpenerAssociation(C(extensions), opener);
    return opener;
  }
  /// The argument lists of the count recorded runs, sorted, once all ended.
  std::vector<std::vector<std::string>> Recorded(size_t count) {
    std::vector<std::vector<std::string>> runs;
    // Programs finish on their own time, so this polls: up to 3000 rounds with a pause of 10 ms,
    // at least 30 seconds before it gives up and returns what there is. More runs than asked for
    // are returned too, so tests compare the whole result or its size.
    for (int i = 0; i < 3000 && runs.size() < count; ++i) {
      // Each round reads the directory afresh; keeping the earlier runs would list them twice.
      runs.clear();
      for (const auto& entry : stdfs::directory_iterator(root + "/env/out")) {
        if (entry.path().filename().string().rfind("tmp.", 0) == 0)
          continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const std::string bytes = s.str();
        std::vector<std::string> args;
        // Cuts at each NUL: "Viewer", NUL, "/a.jpg", NUL becomes two arguments. An empty argument
        // is kept as an empty string, and a run without arguments gives an empty list.
        for (size_t p = 0, z; (z = bytes.find('\0', p)) != std::string::npos; p = z + 1)
          args.push_back(bytes.substr(p, z - p));
        runs.push_back(args);
      }
      if (runs.size() < count) {
        // Opening may still be waiting for messages on the main thread, so the queue has to be
        // worked off while waiting; sleeping alone could wait for a launch that never starts.
        Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    // Directory order is unspecified and process IDs say nothing dependable about order, so runs
    // are sorted by content. Tests therefore can't read the launch order from this result.
    std::sort(runs.begin(), runs.end());
    return runs;
  }
  /// A node whose Item infoset is read, so it answers "canOpen".
  KelvraNodeRef Loaded(const std::string& path) {
    KelvraNodeRef node = Node(path);
    // Blocks until the infoset is there. A node from Node alone may not have been read yet, and an
    // open request leaves such a node out.
    node->WaitForInfoset(KelvraCore::kItemInfoset);
    return node;
  }
  // Works off the messages waiting on the main thread without waiting for new ones. The limit of
  // 500 keeps a handler that goes on posting from holding the test forever.
  void Drain() {
    for (int i = 0; i < 500 && process->Pending(); ++i)
      process->Execute(Tarvo::CProcess::kExecuteNoWait | Tarvo::CProcess::kExecuteNoIdlers);
  }

  /// New windows are recorded, not made; script files are recorded, not run.
  struct RecordingBrowser : FakeBrowserDocumentHost {
    // Notes the path and returns null, so callers have to cope with no document having been made.
    ShellDocument* NewDocument(const ApplicationServices&, const CString& path, ShellDocument*,
                               int32_t, SynchronizedWindowGroup*) override {
      gNewWindows.push_back(S(path));
      return nullptr;
    }
  } recordingBrowser;
  struct RecordingScripts : FakeScriptEventHost {
    void RunScriptFile(const CString& path) override { gScripts.push_back(S(path)); }
  } recordingScripts;
  struct RecordingScriptTexts : FakeScriptServices {
    // Reports success, so the code under test goes on as if the script had run.
    bool ExecuteScript(const CString& script, CString*) override {
      gExecuted.push_back(S(script));
      return true;
    }
  } recordingScriptTexts;
  // Optional so that its life can start after the base SetUp and end before the base TearDown.
  std::optional<AnsweredAlerts> answered;
  // Variable name to whether it was set before the test, and its value then.
  std::map<std::string, std::pair<bool, std::string>> saved;
};

TEST_F(OpeningTest, OneFolderNavigatesAndALinkToAFolderNavigatesToItsTarget) {
  BrowserDocument* document = Open(Folder("start"));
  BrowserWindow* window = document->GetWindow();
  const std::string inner = Folder("start/inner");
  window->OpenNodes(window, NodeList{Loaded(inner)}, false, false, KelvraNodeRef(), false);
  EXPECT_EQ(LeafPath(document), inner);

  // The target lies outside "start", so arriving there can't be confused with staying in the
  // window's folder or entering a child of it.
  const std::string target = Folder("target");
  const KelvraNodeRef link = Link("start/to-target", target);
  ASSERT_TRUE(link);
  window->OpenNodes(window, NodeList{link}, false, false, KelvraNodeRef(), false);
  // Following the link may finish through a posted message, so the queue is emptied before the
  // place is checked.
  Drain();
  EXPECT_EQ(LeafPath(document), target);
  EXPECT_TRUE(gNewWindows.empty());
  EXPECT_TRUE(Recorded(0).empty()) << "nothing opened in an application";
}

TEST_F(OpeningTest, AMultiItemOpenOpensLinkedFoldersInWindowsAndALinkedFileOnce) {
  App("Viewer", "jpg");
  BrowserDocument* document = Open(Folder("start"));
  BrowserWindow* window = document->GetWindow();
  const std::string linked = Folder("linked");
  const std::string a = File("start/a.jpg"), b = File("start/b.jpg");
  // One of each kind: a folder behind a link, a plain folder, a file, and two links to a second
  // file. With several items the window doesn't navigate, and the plain folder opens nothing.
  NodeList nodes{Link("start/folder-link", linked), Loaded(Folder("start/plain")), Loaded(a),
                 Link("start/b1.jpg", b), Link("start/b2.jpg", b)};
  window->OpenNodes(window, nodes, false, false, KelvraNodeRef(), false);
  Drain();
  EXPECT_EQ(LeafPath(document), root + "/start") << "the window stays where it is";
  EXPECT_EQ(gNewWindows, (std::vector<std::string>{S(Node(linked)->GetURI())}))
      << "only the folder reached through a link opens a window";
  // The second link to b.jpg adds nothing: the application gets the target's path, not the link's,
  // and gets it once.
  EXPECT_EQ(Recorded(1), (std::vector<std::vector<std::string>>{{"Viewer", a, b}}))
      << "two links to one file open it once, with the other file in one call";
}

TEST_F(OpeningTest, TheApplicationOpensWhatOtherProgramsSendWithoutAWindow) {
  // The browser's own opening hooks, with this test's record of new windows.
  struct Opening : RecordingBrowser {
    // Hands the work to the real document host, while NewDocument, inherited from the recorder,
    // still catches the windows that would be made.
    void OpenNodes(const ApplicationServices& services, Tarvo::CMessenger* owner,
                   const KelvraCore::NodeList& nodes, bool activate) override {
      GetBrowserDocumentHost().OpenNodes(services, owner, nodes, activate);
    }
    bool ContinueOpen(const Tarvo::CMessage& msg) override { return GetBrowserDocumentHost().ContinueOpen(msg); }
  } opening;
  UseBrowserDocuments();
  // Set after UseBrowserDocuments, so that this test's hook is the one in place when the messages
  // arrive.
  process->Documents().SetBrowser(&opening);
  App("Viewer", "jpg");
  const std::string linked = Folder("sent/linked");
  const std::string b = File("sent/b.jpg");
  std::vector<std::string> files;
  OpenNodeListMessage list;
  // Ten files are enough to raise the question in a window, so the missing question below is due
  // to there being no window.
  for (int i = 0; i < 10; ++i) {
    files.push_back(File("sent/f" + std::to_string(i) + ".jpg"));
    list.nodes.push_back(Loaded(files.back()));
  }
  list.nodes.push_back(Link("sent/b-link.jpg", b));
  list.nodes.push_back(Link("sent/folder-link", linked));
  // The path expected for the link is that of its target.
  files.push_back(b);
  EXPECT_TRUE(process->HandleAppMessage(list));
  Drain();
  EXPECT_TRUE(gQuestions.empty()) << "without a window nobody is asked, even for ten files";
  auto runs = Recorded(1);
  ASSERT_EQ(runs.size(), 1u);
  // Sorts from the second argument on, so the application's name stays in front. The order of the
  // eleven files is not part of this test.
  std::sort(runs[0].begin() + 1, runs[0].end());
  std::sort(files.begin(), files.end());
  files.insert(files.begin(), "Viewer");
  EXPECT_EQ(runs[0], files) << "the linked file once, with the others in one call";
  EXPECT_EQ(gNewWindows, (std::vector<std::string>{S(Node(linked)->GetURI())}))
      << "the folder reached through a link opens a window";

  // An entry that waits on the core comes back as the application's open
  // message and goes on without a window.
  const std::string late = File("sent/late.jpg");
  const KelvraNodeRef lateNode = Loaded(late);
  auto waiting = boost::make_shared<HandleOpenRequest>(process.get(), NodeList{lateNode}, false);
  waiting->services = &process->Services();
  // Puts the entry by hand into the waiting state, then plays the cache's part with a notice for
  // the infoset it waits for. The entry should resume from there through the process's own message
  // handling.
  waiting->entries[0].step = HandleOpenRequest::kWaitingForRawCapabilities;
  auto notice = KelvraCore::CacheMessageData::Create(KelvraCore::kChangeUpdated,
                                                     KelvraCore::kItemContentInfoset,
                                                     boost::shared_ptr<void>());
  notice->SetSourceNode(lateNode);
  GetOpenRequestCallback(waiting)->Invoke(1, 0, notice);
  Drain();
  EXPECT_EQ(waiting->pending, 0);
  // The earlier run is still in the output directory, so two runs are awaited and the new one is
  // looked up among them.
  runs = Recorded(2);
  EXPECT_NE(std::find(runs.begin(), runs.end(), std::vector<std::string>{"Viewer", late}), runs.end());

  // One folder alone goes nowhere without a window.
  OpenNodeMessage one;
  one.node = Loaded(Folder("sent/plain"));
  EXPECT_TRUE(process->HandleAppMessage(one));
  Drain();
  // Still the one window from the linked folder, so the single plain folder added none.
  EXPECT_EQ(gNewWindows.size(), 1u);
  // The application takes a window's open message of another kind and
  // does nothing with it.
  const KelvraNodeRef first = list.nodes.front();
  auto request = boost::make_shared<HandleOpenRequest>(process.get(), NodeList{first}, false);
  request->services = &process->Services();
  EXPECT_TRUE(process->HandleAppMessage(
      HandleOpenMessage(process.get(), Tarvo::CObjID("Other"), first, request)));
  // The message counts as handled, yet the entry is still pending: an unknown kind must not finish
  // or advance it.
  EXPECT_EQ(request->pending, 1);
}

TEST_F(OpeningTest, TenFilesAskFirstNineDoNotAndFoldersAreNotCounted) {
  App("Viewer", "jpg");
  BrowserDocument* document = Open(Folder("many"));
  BrowserWindow* window = document->GetWindow();
  // "nine" ends up with twelve nodes, nine files and three folders, and "ten" with ten files.
  // Counting all nodes would make the first list ask too.
  NodeList nine, ten;
  for (int i = 0; i < 10; ++i) {
    KelvraNodeRef file = Loaded(File("many/f" + std::to_string(i) + ".jpg"));
    if (i < 9)
      nine.push_back(file);
    ten.push_back(file);
  }
  for (int i = 0; i < 3; ++i)
    nine.push_back(Loaded(Folder("many/d" + std::to_string(i))));
  // With No as the prepared reply, a question asked by mistake would also stop the first open, and
  // the run expected below would be missing.
  gAnswer = Tarvo::kAlert_No.ID();
  window->OpenNodes(window, nine, false, false, KelvraNodeRef(), false);
  EXPECT_TRUE(gQuestions.empty()) << "nine files and three folders";
  EXPECT_EQ(Recorded(1).size(), 1u);

  window->OpenNodes(window, ten, false, false, KelvraNodeRef(), false);
  ASSERT_EQ(gQuestions.size(), 1u);
  EXPECT_EQ(S(gQuestions[0].message), "Are you sure you want to open 10 files?");
  EXPECT_TRUE(gQuestions[0].showCheckBox) << "with its do-not-show-again box";
  // No opens nothing: the next run seen is the nine files' again.
  window->OpenNodes(window, nine, false, false, KelvraNodeRef(), false);
  // Had No been ignored, a run of the ten files with eleven arguments would be among these. Ten
  // arguments in both runs show that they came from the two opens of nine.
  const auto runs = Recorded(2);
  ASSERT_EQ(runs.size(), 2u);
  for (const auto& run : runs)
    EXPECT_EQ(run.size(), 10u) << "the application and nine files";
}

TEST_F(OpeningTest, ARawOpenedWithShiftGoesToTheImageEditorNotTheConverter) {
  App("Viewer", "nef");
  BrowserDocument* document = Open(Folder("raws"));
  KelvraNodeRef raw = Loaded(File("raws/shot.nef"));
  // The item content says what a raw file would.
  auto element = raw->GetCacheElement();
  element->AddContentCapabilities(0x1);
  // The status is set to good so that the capability added above counts as known; the assertion
  // after it confirms that the node answers with it.
  element->SetItemContentStatus(KelvraCore::InfosetStatus(C("test"), KelvraCore::kStatusGood, 0));
  ASSERT_EQ(raw->TestCapability(0x1, KelvraCore::CallbackRef()), 1);
  // Empties the record of window commands, so that what opening the window left there doesn't mix
  // with the result of the open.
  windowCommands.Take();
  plat::SetLiveKeyboard(plat::shiftKey, {});
  document->GetWindow()->OpenNodes(document->GetWindow(), NodeList{raw}, false, true,
                                   KelvraNodeRef(), false);
  EXPECT_EQ(windowCommands.Take(), (std::vector<std::string>{"editor 1"}))
      << "not the raw converter";
  EXPECT_TRUE(Recorded(0).empty()) << "not opened in its application either";
}

// Requests and their completion rule -------------------------------------------------------

TEST_F(OpeningTest, ARequestHoldsOnlyItemsThatCanOpenAtOnce) {
  std::vector<KelvraNodeRef> nodes;
  // Files 0, 2 and 4 have been read; 1 and 3 exist merely as nodes. With the null reference added
  // below, six nodes go in and three entries come out.
  for (int i = 0; i < 5; ++i) {
    const std::string path = File("r" + std::to_string(i) + ".jpg");
    nodes.push_back(i % 2 == 0 ? Loaded(path) : Node(path));
  }
  nodes.push_back(KelvraNodeRef());
  MessageSink sink;
  HandleOpenRequest request(&sink, NodeList(nodes.begin(), nodes.end()), false);
  EXPECT_EQ(request.entries.size(), 3u);
  EXPECT_EQ(request.pending, 3);
  // Entry 0 is r0, entry 1 is r2 and entry 2 is r4: dropping the others leaves the order as it
  // was.
  for (size_t i = 0; i < request.entries.size(); ++i)
    EXPECT_EQ(request.entries[i].node, nodes[i * 2]) << "in request order";
  EXPECT_TRUE(request.openTarget.editorMissing) << "no image editor is installed";
}

TEST_F(OpeningTest, CacheNoticesPostAMessageOnlyForWhatTheEntryWaitsFor) {
  MessageSink sink;
  const KelvraNodeRef a = Loaded(File("a.jpg")), b = Loaded(File("b.jpg"));
  auto request = boost::make_shared<HandleOpenRequest>(&sink, NodeList{a, b}, false);
  // The two entries wait for different things, so one notice can be relevant for one and
  // meaningless for the other.
  request->entries[0].step = HandleOpenRequest::kWaitingForRawCapabilities;
  request->entries[1].step = HandleOpenRequest::kWaitingForLinkTarget;
  // An update posts only when its infoset is the one the entry waits for: content for a, link
  // target for b. The rows for going bad and for moving name an infoset neither entry waits for
  // and post all the same, so a waiting entry is not left hanging.
  const struct {
    KelvraNodeRef node;
    int32_t code, kind;
    bool posts;
  } cases[] = {
      {a, KelvraCore::kChangeUpdated, KelvraCore::kItemContentInfoset, true},
      {b, KelvraCore::kChangeUpdated, KelvraCore::kItemContentInfoset, false},
      {b, KelvraCore::kChangeUpdated, KelvraCore::kLinkTargetInfoset, true},
      {a, KelvraCore::kChangeUpdated, KelvraCore::kLinkTargetInfoset, false},
      {a, KelvraCore::kChangeUpdated, KelvraCore::kThumbnailInfoset, false},
      {b, KelvraCore::kChangeBecameBad, KelvraCore::kThumbnailInfoset, true},
      {a, KelvraCore::kChangeMoved, KelvraCore::kItemInfoset, true},
  };
  for (const auto& c : cases) {
    // Cleared per case, because the count below is about this notice alone.
    sink.nodes.clear();
    auto notice = KelvraCore::CacheMessageData::Create(c.code, c.kind, boost::shared_ptr<void>());
    notice->SetSourceNode(c.node);
    GetOpenRequestCallback(request)->Invoke(1, 0, notice);
    Drain();
    EXPECT_EQ(sink.nodes.size(), c.posts ? 1u : 0u) << c.code << " " << c.kind;
    // A failed expectation doesn't stop the test, so the vector is checked again before its first
    // element is read.
    if (c.posts && !sink.nodes.empty()) {
      EXPECT_EQ(sink.nodes[0], c.node);
    }
  }
  EXPECT_EQ(request->pending, 2) << "cache notices never finish an entry";
}

TEST_F(OpeningTest, FailingOperatorsFinishTheirEntriesAndOnlyTheLastPosts) {
  MessageSink sink;
  std::vector<KelvraNodeRef> nodes{Loaded(File("x.jpg")), Loaded(File("y.jpg")),
                                    Loaded(File("z.jpg"))};
  auto request = boost::make_shared<HandleOpenRequest>(&sink, NodeList(nodes.begin(), nodes.end()), false);
  // Ready entries wait for nothing from the cache; what decides now is the outcome of the operator
  // working on them.
  for (auto& entry : request->entries)
    entry.step = HandleOpenRequest::kReady;
  auto op = boost::make_shared<KelvraCore::Operator>();
  // Captures the request by reference. After the variable is pointed at the fresh request further
  // down, the same helper sends its notices there.
  const auto notify = [&](const KelvraNodeRef& node, int32_t status, int32_t processing) {
    auto notice = KelvraCore::OperatorMessageData::Create(op, status, processing);
    notice->SetSourceNode(node);
    GetOpenRequestCallback(request)->Invoke(2, 0, notice);
    Drain();
  };
  notify(nodes[0], KelvraCore::kOperationIncomplete, KelvraCore::kProcessingInProgress);
  EXPECT_EQ(request->pending, 3) << "progress is no failure";
  // The count goes from 3 to 1 with these two failures and nothing is posted. A repeated failure
  // for y leaves it at 1; the failure of z brings it to 0 and posts one message, for z, through
  // which the owner can complete the request.
  notify(nodes[0], KelvraCore::kOperationFailed, KelvraCore::kProcessingCompleted);
  notify(nodes[1], KelvraCore::kOperationFailed, KelvraCore::kProcessingCompleted);
  EXPECT_EQ(request->pending, 1);
  EXPECT_TRUE(sink.nodes.empty());
  notify(nodes[1], KelvraCore::kOperationFailed, KelvraCore::kProcessingCompleted);
  EXPECT_EQ(request->pending, 1) << "a finished entry does not count twice";
  notify(nodes[2], KelvraCore::kOperationFailed, KelvraCore::kProcessingCompleted);
  EXPECT_EQ(request->pending, 0);
  EXPECT_EQ(sink.nodes, (std::vector<KelvraNodeRef>{nodes[2]}));

  // A success posts for its entry without finishing it.
  auto fresh = boost::make_shared<HandleOpenRequest>(&sink, NodeList{nodes[0]}, false);
  fresh->entries[0].step = HandleOpenRequest::kReady;
  sink.nodes.clear();
  request = fresh;
  // The message lets the owner carry on with the entry. It stays pending until that has happened,
  // hence the count of 1.
  notify(nodes[0], KelvraCore::kOperationSucceeded, KelvraCore::kProcessingCompleted);
  EXPECT_EQ(sink.nodes.size(), 1u);
  EXPECT_EQ(fresh->pending, 1);
}

// Runs cache notices from three threads against the main thread's own processing of the same
// request. Pending may be counted down once per entry however many notices arrive, or the request
// would end early or more than once.
TEST_F(OpeningTest, NoticesFromCoreThreadsReachTheRequestOnTheMainThread) {
  App("Viewer", "jpg");
  BrowserDocument* document = Open(Folder("threads"));
  BrowserWindow* window = document->GetWindow();
  std::vector<KelvraNodeRef> nodes;
  for (int i = 0; i < 6; ++i)
    nodes.push_back(Loaded(File("threads/t" + std::to_string(i) + ".jpg")));
  auto request = boost::make_shared<HandleOpenRequest>(window, NodeList(nodes.begin(), nodes.end()), false);
  KelvraCore::CallbackRef callback = GetOpenRequestCallback(request);
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  // Thread t keeps sending notices about node t: thread 0 says its node went bad, the others say
  // theirs was updated. The loop variable is captured by value, because it changes while the
  // threads are starting.
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([&, t] {
      while (!stop.load()) {
        auto notice = KelvraCore::CacheMessageData::Create(
            t == 0 ? KelvraCore::kChangeBecameBad : KelvraCore::kChangeUpdated,
            KelvraCore::kItemContentInfoset, boost::shared_ptr<void>());
        notice->SetSourceNode(nodes[static_cast<size_t>(t)]);
        callback->Invoke(1, 0, notice);
        std::this_thread::yield();
      }
    });
  // Entries are processed while the notices are already coming in, so a notice can arrive before,
  // during or after the handling of its entry.
  for (const KelvraNodeRef& node : nodes)
    window->ProcessOpenEntry(node, request, callback);
  // The threads keep posting, so the queue may never look empty. A fixed number of rounds, each
  // with its own limit, makes sure this ends.
  for (int i = 0; i < 20; ++i)
    Drain();
  // The threads use the test's locals by reference and must be joined before these go away. The
  // last Drain then handles what was posted just before they stopped.
  stop = true;
  for (std::thread& thread : threads)
    thread.join();
  Drain();
  EXPECT_EQ(request->pending, 0);
  EXPECT_GE(request->pending, 0);
  // All six files belong to one application, so ending once means a single call.
  EXPECT_EQ(Recorded(1).size(), 1u) << "the request ended once";
}

// Opening paths ---------------------------------------------------------------------------

TEST_F(OpeningTest, ScriptsRunOnlyAfterTheQuestionOrItsRememberedAnswer) {
  BrowserDocument* document = Open(Folder("shown"));
  Folder("scripts");
  // The upper-case ending checks that a script is recognised regardless of case.
  const std::string one = File("scripts/Tool.JSX"), two = File("scripts/other.js");
  // Holding the references keeps the nodes, with what was read about them, alive while OpenPaths
  // looks up the same paths.
  const KelvraNodeRef held[] = {Loaded(one), Loaded(two)}; // they answer "canGetFileUrl"
  PPreferences* prefs = GetPreferences();

  gAnswer = Tarvo::kAlert_Yes.ID();
  EXPECT_TRUE(document->OpenPaths({C(one)}, false));
  ASSERT_EQ(gQuestions.size(), 1u);
  EXPECT_EQ(S(gQuestions[0].message).find("Tool.JSX") != std::string::npos, true)
      << S(gQuestions[0].message);
  EXPECT_EQ(gQuestions[0].defaultButton, Tarvo::kAlert_Yes.ID());
  EXPECT_EQ(gScripts, (std::vector<std::string>{one}));

  gQuestions.clear();
  gScripts.clear();
  gAnswer = Tarvo::kAlert_No.ID();
  // Two scripts lead to one question for the whole selection, with its own wording, and No holds
  // for both.
  document->OpenPaths({C(one), C(two)}, false);
  ASSERT_EQ(gQuestions.size(), 1u);
  EXPECT_EQ(S(gQuestions[0].message).rfind("You have selected several files", 0), 0u);
  EXPECT_TRUE(gScripts.empty()) << "No runs none";
  // Starts as true so that the false expected below must have come from the stored preference.
  bool permitted = true;
  ASSERT_TRUE(prefs->GetBool(C("UserHasPermittedKelvraToRunScriptsWithTheOpenGesture"), permitted));
  EXPECT_FALSE(permitted);

  // Remembered: no question while scripts show every dialog.
  prefs->SetBool(C("DNSADoNotWarnAboutOpeningScripts"), true);
  // Both preferences are needed for silence: one says not to ask again, the other holds the
  // permission itself, which the No above had set to false.
  prefs->SetBool(C("UserHasPermittedKelvraToRunScriptsWithTheOpenGesture"), true);
  gQuestions.clear();
  document->OpenPaths({C(two)}, false);
  EXPECT_TRUE(gQuestions.empty());
  EXPECT_EQ(gScripts, (std::vector<std::string>{two}));

  // The remembered answer doesn't count at this dialog level, so the question comes back although
  // both preferences are still set.
  process->SetDisplayDialogs(2);
  gScripts.clear();
  gAnswer = Tarvo::kAlert_Yes.ID();
  document->OpenPaths({C(two)}, false);
  EXPECT_EQ(gQuestions.size(), 1u) << "asked all the same at dialog level none";
  EXPECT_EQ(gScripts, (std::vector<std::string>{two}));
  process->SetDisplayDialogs(0);

  gScripts.clear();
  // The call still answers true: leaving a script out for want of a document is not reported as a
  // failure.
  EXPECT_TRUE(OpenPaths(process->Services(), nullptr, {C(two)}, false));
  EXPECT_TRUE(gScripts.empty()) << "without a document no script runs";
}

TEST_F(OpeningTest, AProgramFromABrowsedFolderRunsOnlyWhenTheUserSaysSo) {
  // A text editor for "Open as Text".
  stdfs::create_directories(root + "/env/xdg/applications");
  std::ofstream(root + "/env/xdg/applications/editor.desktop")
      << "[Desktop Entry]\nType=Application\nName=Editor\nExec=" << root << "/env/bin/record editor %F\n";
  std::ofstream(root + "/env/xdg/mimeapps.list") << "[Default Applications]\ntext/plain=editor.desktop\n";
  BrowserDocument* document = Open(Folder("shared"));
  BrowserWindow* window = document->GetWindow();
  // A desktop entry whose file name and displayed name both suggest a picture. The question has to
  // show the full name, with ".desktop" at the end.
  const std::string planted = root + "/shared/Holiday.jpg.desktop";
  std::ofstream(planted) << "[Desktop Entry]\nType=Application\nName=Holiday.jpg\nExec=" << root
                         << "/env/bin/record \"planted here\"\n";
  const std::string clip = root + "/shared/Clip.jpg";
  // The second kind of program: an executable script with a picture's extension. It is made
  // executable by WriteProgram.
  WriteProgram(clip, "#!/bin/sh\nexec " + root + "/env/bin/record clip\n");
  // The answers mean different things: Cancel does nothing, No opens the file as text in the
  // editor, and Yes runs it. For the planted entry, No gives the run "editor" plus its path, and
  // Yes gives the single argument "planted here", kept whole by its quotes. An empty command means
  // that the detail text is not compared.
  const struct {
    std::string path;
    Tarvo::CObjID answer;
    std::string command;
    std::vector<std::vector<std::string>> runs;
  } cases[] = {
      {planted, Tarvo::kAlert_Cancel.ID(), root + "/env/bin/record 'planted here'", {}},
      {clip, Tarvo::kAlert_Cancel.ID(), clip, {}},
      {planted, Tarvo::kAlert_No.ID(), "", {{"editor", planted}}},
      {clip, Tarvo::kAlert_Yes.ID(), "", {{"clip"}}},
      {planted, Tarvo::kAlert_Yes.ID(), "", {{"planted here"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + S(c.answer.GetNameString()));
    gQuestions.clear();
    gAnswer = c.answer;
    window->OpenNodes(window, NodeList{Loaded(c.path)}, false, false, KelvraNodeRef(), false);
    Drain();
    ASSERT_EQ(gQuestions.size(), 1u) << "one question for one double-click";
    const MessageAlertSpec& q = gQuestions[0];
    EXPECT_NE(S(q.message).find(stdfs::path(c.path).filename().string()), std::string::npos)
        << "named with its whole file name: " << S(q.message);
    if (!c.command.empty())
      EXPECT_EQ(S(q.detail), c.command);
    // Cancel is the default, so a hasty Return key runs nothing.
    EXPECT_EQ(q.defaultButton, Tarvo::kAlert_Cancel.ID());
    if (c.runs.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_TRUE(Recorded(0).empty()) << "nothing ran";
    } else {
      EXPECT_EQ(Recorded(c.runs.size()), c.runs);
    }
    // The output directory is emptied between cases; otherwise the runs of an earlier case would
    // be counted in the next.
    stdfs::remove_all(root + "/env/out");
    stdfs::create_directories(root + "/env/out");
  }
}

TEST_F(OpeningTest, DocumentsOpenOneCallPerApplicationInDisplayNameOrder) {
  App("Beta", "jpg");
  App("Alpha", "tif");
  BrowserDocument* document = Open(Folder("docs"));
  const std::string a = File("docs/a.jpg"), b = File("docs/b.jpg"), c = File("docs/c.jpg");
  const std::string t = File("docs/t.tif"), none = File("docs/unknown.zzqq");
  // The paths are mixed on purpose: the files for Beta are split by others, and Beta's come first
  // although Alpha sorts before it.
  EXPECT_FALSE(document->OpenPaths({C(a), C(t), C(b), C(none), C(c)}, true))
      << "a document no application opens makes the answer false";
  // The unknown file was recorded through the xdg-open link, hence a path without a name; it sorts
  // first because a slash comes before letters. Beta's three files keep the order in which they
  // were given.
  EXPECT_EQ(Recorded(3), (std::vector<std::vector<std::string>>{
                             {none}, {"Alpha", t}, {"Beta", a, b, c}}))
      << "the file manager takes the one without an application";
  // The launch order is read here, since Recorded sorts its runs. There is one bring-to-front
  // script for each application and none for the file manager.
  ASSERT_EQ(gExecuted.size(), 2u);
  EXPECT_NE(gExecuted[0].find("'Alpha'"), std::string::npos);
  EXPECT_NE(gExecuted[1].find("'Beta'"), std::string::npos);
}

TEST(BringToFrontScript, TheApplicationNameIsAlwaysALiteral) {
  // The name occurs twice: once in a string, and once in a string inside the text of another,
  // where it has to be escaped twice.
  EXPECT_EQ(S(MakeBringToFrontScript(C("Tessaline"))),
            "var bt = new KelvraTalk; bt.target = 'Tessaline'; "
            "bt.body = 'KelvraTalk.bringToFront(\"Tessaline\")'; bt.send();");
  // The quote in the name becomes \' at the first level. Escaping that again for the nested string
  // doubles the backslash and escapes the quote, giving \\\'. Unescaped, the quote would end the
  // literal and the rest of the name would run as code.
  EXPECT_EQ(S(MakeBringToFrontScript(C("x'); evil(); ('"))),
            "var bt = new KelvraTalk; bt.target = 'x\\'); evil(); (\\''; "
            "bt.body = 'KelvraTalk.bringToFront(\"x\\\\\\'); evil(); (\\\\\\'\")'; bt.send();");
  // U+2028 and U+2029 end a line in older JavaScript and so can't stand in a literal there. The
  // ellipsis begins with the same two bytes but must pass unchanged, so the check has to cover all
  // three bytes.
  const struct {
    const char* text;
    const char* escaped;
  } cases[] = {{"a\\b", "a\\\\b"},          {"say \"hi\"", "say \\\"hi\\\""},
               {"one\ntwo\rthree", "one\\ntwo\\rthree"},
               {"l\xE2\x80\xA8p\xE2\x80\xA9", "l\\u2028p\\u2029"},
               {"caf\xC3\xA9 \xE2\x80\xA6", "caf\xC3\xA9 \xE2\x80\xA6"}};
  for (const auto& c : cases)
    EXPECT_EQ(EscapeJavaScriptString(c.text), c.escaped) << c.text;
}

// Refresh and reveal ----------------------------------------------------------------------------

TEST_F(OpeningTest, RefreshGoesToTheDeepestFolderLeftAndToTheDesktopWhenNoneIs) {
  const std::string top = Folder("top"), middle = Folder("top/middle"),
                    deep = Folder("top/middle/deep");
  // The second half of the test falls back to the desktop, so that folder has to exist under the
  // test's home directory.
  stdfs::create_directories(std::string(std::getenv("HOME")) + "/Desktop");
  // Opened with the whole chain of folders, not the last one alone, so that the window has
  // ancestors to fall back to.
  auto* document =
      new BrowserDocument(process->Services(), NodeList{Node(top), Node(middle), Node(deep)}, 0);
  documents.push_back(document);
  document->Open();
  ASSERT_EQ(LeafPath(document), deep);
  // Removes "deep" along with it, so of the three folders only "top" is left.
  stdfs::remove_all(middle);
  windowCommands.Take();
  document->GetWindow()->Refresh(true);
  EXPECT_EQ(LeafPath(document), top);
  // The Folders list's open rows follow, read again.
  const std::vector<std::string> forced = windowCommands.Take();
  EXPECT_NE(std::find(forced.begin(), forced.end(), "refresh folders force"), forced.end());

  // Now none of the window's folders exists, and the refresh has nowhere to go but the desktop.
  stdfs::remove_all(top);
  document->GetWindow()->Refresh(false);
  KelvraNodeRef desktop = KelvraNode::GetDesktopNode();
  ASSERT_TRUE(desktop);
  EXPECT_EQ(document->GetLeaf(), desktop);
  // Without force the closed rows are reset and the open ones refreshed.
  const std::vector<std::string> plain = windowCommands.Take();
  EXPECT_NE(std::find(plain.begin(), plain.end(), "reset folders"), plain.end());
  EXPECT_NE(std::find(plain.begin(), plain.end(), "refresh folders"), plain.end());
}

TEST_F(OpeningTest, RevealingALinkShowsItsTargetSelectedInTheTargetsFolder) {
  // The photo lies in the root and its link in "shown", so revealing the link has to change the
  // folder.
  File("photo.jpg");
  BrowserDocument* document = Open(Folder("shown"));
  BrowserWindow* window = document->GetWindow();
  FakeAdapter& adapter = AdapterOf(document);
  const KelvraNodeRef link = Link("shown/photo-link.jpg", root + "/photo.jpg");
  const KelvraNodeRef photo = Node(root + "/photo.jpg");
  // The file system reads a link's target at once on the main thread.
  EXPECT_TRUE(window->RevealNode(link, false, true));
  EXPECT_EQ(LeafPath(document), root);
  // Stops the test here if nothing was revealed, because reading the last element of an empty
  // vector is undefined.
  ASSERT_FALSE(adapter.revealed.empty());
  EXPECT_EQ(adapter.revealed.back(), photo);

  // A target that arrives later comes as the window's message.
  document->NavigateTo(Node(root + "/shown"), false);
  // Forgets the first reveal, so that the exact list below proves the message caused one of its
  // own.
  adapter.revealed.clear();
  Tarvo::CMessageEvent::Post(BrowserMessage(window, RevealInKelvraID(), photo), window,
                             Tarvo::CMessageEvent::kRouteTarget, 0);
  Drain();
  EXPECT_EQ(LeafPath(document), root);
  EXPECT_EQ(adapter.revealed, (std::vector<KelvraNodeRef>{photo}));

  // Already in the shown folder: selected without navigating.
  const KelvraNodeRef here = Loaded(File("here.jpg"));
  // The window is in the root already, where this file lies, so the place stays the same and just
  // the selection changes.
  EXPECT_TRUE(window->RevealNode(here, false, true));
  EXPECT_EQ(adapter.revealed.back(), here);
  EXPECT_EQ(LeafPath(document), root);
  // Neither a physical file nor able to give a file URL: nothing.
  EXPECT_FALSE(window->RevealNode(KelvraNode::GetComputerNode(), false, true));
}

TEST(CommandLineFolder, TheFirstExistingPathAfterTheOptionsDecides) {
  // The process ID in the name keeps test runs at the same time out of each other's folder, which
  // is removed at the end.
  const stdfs::path root = stdfs::temp_directory_path() / ("cmdline-" + std::to_string(::getpid()));
  stdfs::create_directories(root / "folder");
  std::ofstream(root / "file.jpg") << "x";
  const std::string folder = (root / "folder").string();
  const std::string file = (root / "file.jpg").string();
  const std::string missing = (root / "missing").string();
  // Arguments come without the program's name. An empty expected string means that no folder was
  // found.
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  };
  const Case cases[] = {
      {{}, ""},
      {{folder}, folder},
      {{"-logfile", folder}, ""},             // an option's value is no folder
      {{"-instance", "x", folder}, folder},
      {{"-psn", folder}, folder},             // other options take no value
      {{missing, folder}, folder},            // a path that is not there is passed over
      {{file, folder}, ""},                   // the first existing path decides
      {{"", folder}, folder},
  };
  for (const Case& c : cases) {
    std::vector<std::string> storage = c.args;
    // Takes the place of argv[0], which holds the program's name and not an argument.
    storage.insert(storage.begin(), "kelvra");
    // These pointers lead into the strings in storage, so storage must not change once they have
    // been collected.
    std::vector<char*> argv;
    for (std::string& arg : storage)
      argv.push_back(arg.data());
    EXPECT_EQ(CommandLineFolder(static_cast<int>(argv.size()), argv.data()), c.expected)
        << ::testing::PrintToString(c.args);
  }
  stdfs::remove_all(root);
}

} // namespace
} // namespace KelvraUI::testing
