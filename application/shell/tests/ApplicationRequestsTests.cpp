//===- application/shell/tests/ApplicationRequestsTests.cpp ---------------===//
//
// Request messages: presentations deferred while one runs and posted
// again one per closing, the request window by its rule, and the commands
// and documents of the application object.
//
//===----------------------------------------------------------------------===//
#include "application/shell/ApplicationRequests.h"
#include "application/shell/BrowserServices.h"
#include "application/shell/tests/AppFixture.h"
#include "application/shell/tests/DocumentFakes.h"
#include "application/shell/tests/WorkspaceFakes.h"
#include "framework/runtime/CManualClock.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CAppleEvent.h"
#include "framework/runtime/CTask.h"
#include "platform/appevents/PlatAppEvents.h"

#include <cstring>

#include <filesystem>

namespace KelvraUI::testing {
namespace {

using Tarvo::CString;
using Log = std::vector<std::string>;

class Requests : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    DocumentWorld::Reset();
    Prefs().SetString(CString("target"), CString("/pictures"));
    fApp = std::make_unique<PApplication>(kAppDomain, DocumentWorld::Hosts(), Faked());
    fApp->Open();
  }
  void TearDown() override {
    while (fApp->NextProcessEvent() != nullptr)
      fApp->DispatchProcessEvent();
    fApp.reset();
    DocumentWorld::Reset();
    AppTest::TearDown();
  }
  ApplicationRequests& R() { return fApp->Requests(); }
  /// The requests posted back to the application, as their priorities;
  /// each is run.
  std::vector<int> RunPosted() {
    std::vector<int> priorities;
    while (Tarvo::CProcessEvent* next = fApp->NextProcessEvent()) {
      priorities.push_back(next->Priority());
      fApp->DispatchProcessEvent();
    }
    return priorities;
  }
  /// The running presentation closes.
  void PresentationCloses() {
    R().UnregisterFullscreen(R().GetFullscreenDocument());
    R().HandleBroadcast(Tarvo::CBroadcast(kNote_FullscreenClosed.ID()), nullptr);
  }
  static Log Take() {
    Log log = std::move(DocumentWorld::log);
    DocumentWorld::log.clear();
    return log;
  }

  std::unique_ptr<PApplication> fApp;
};

TEST_F(Requests, ASlideshowDuringAReviewWaitsForTheReviewToClose) {
  ReviewModeMessage review;
  review.node = FakeNode();
  EXPECT_TRUE(fApp->HandleAppMessage(review));
  EXPECT_EQ(Take(), (Log{"d1 new /pictures", "d1 navigate", "review1 starts from d1", "review1 front"}));

  SlideshowMessage show;
  show.node = FakeNode();
  EXPECT_TRUE(fApp->HandleAppMessage(show));
  EXPECT_EQ(Take(), Log{"review1 close"}); // ended, nothing started
  EXPECT_TRUE(RunPosted().empty());

  PresentationCloses();
  EXPECT_EQ(RunPosted(), std::vector<int>{1});
  EXPECT_EQ(Take(), (Log{"d1 navigate", "show1 starts from d1", "show1 front"}));
}

bool gMayResumeAtClose = true;

TEST_F(Requests, AReviewReplacingAnotherKeepsThePreviewPanelsFromResumingAsTheOldOneEnds) {
  struct Reviews : DocumentWorld::Presentations {
    void CloseReview(ShellDocument*, bool) override { gMayResumeAtClose = PApplication::PreviewPanelsMayResume(); }
  } reviews;
  fApp->Documents().SetPresentations(&reviews);
  ASSERT_TRUE(PApplication::PreviewPanelsMayResume());
  R().StartReviewMode(nullptr, 0, 0, 1, 0);
  EXPECT_TRUE(PApplication::PreviewPanelsMayResume()) << "the first review replaces nothing";
  ShellDocument* first = R().GetFullscreenDocument();
  R().StartReviewMode(nullptr, 0, 0, 1, 0);
  EXPECT_FALSE(gMayResumeAtClose) << "cleared before the old review is asked to close";
  EXPECT_NE(R().GetFullscreenDocument(), first);
  PApplication::SetPreviewPanelsMayResume(true); // as the old window's going does
}

TEST_F(Requests, DeferredRequestsRunOnePerClosing) {
  StartSlideshowMessage start;
  start.flags = {0, 0, 1, 0};
  fApp->HandleAppMessage(start); // no current document: the request window
  ASSERT_NE(R().GetFullscreenDocument(), nullptr);

  ReviewModeMessage review;
  review.node = FakeNode();
  LaunchFullscreenPreviewMessage preview;
  preview.node = FakeNode();
  LaunchFullscreenPreviewMessage newerPreview;
  newerPreview.node = FakeNode();
  newerPreview.previewFlagA = 1;
  fApp->HandleAppMessage(review);
  DocumentWorld::Doc(R().GetFullscreenDocument())->running = true; // still stopping
  fApp->HandleAppMessage(preview);
  DocumentWorld::Doc(R().GetFullscreenDocument())->running = true;
  fApp->HandleAppMessage(newerPreview); // replaces the older one
  Take();

  PresentationCloses();
  RunPosted();
  EXPECT_EQ(Take(), (Log{"d1 arm 0", "d1 reveal 1 selected"})); // the preview first
  PresentationCloses();
  RunPosted();
  EXPECT_EQ(Take(), (Log{"d1 navigate", "review1 starts from d1", "review1 front"}));
  PresentationCloses();
  EXPECT_TRUE(RunPosted().empty());
}

TEST_F(Requests, TheSlideshowOptionsWaitForTheClosingToo) {
  StartSlideshowMessage start;
  fApp->HandleAppMessage(start);
  R().ShowSlideshowOptions(1, 1, 1, 0);
  EXPECT_EQ(Take(), (Log{"d1 new /pictures", "show1 starts from d1", "show1 front"}));
  PresentationCloses();
  EXPECT_EQ(Take(), Log{"slideshow options"});
  EXPECT_EQ(R().GetSlideshowOptions(), (ShowOptions{0, 0, 1, 0}));
}

TEST_F(Requests, TheRequestWindowByRule) {
  RevealInKelvraMessage reveal;
  reveal.nodes = {FakeNode(), FakeNode()};
  R().SetRequestWindowRule(0);
  fApp->HandleAppMessage(reveal);
  fApp->HandleAppMessage(reveal);
  EXPECT_EQ(fApp->CountBrowserDocuments(), 1u);
  EXPECT_EQ(DocumentWorld::documents[0]->tag, kRequestWindowTag);
  EXPECT_EQ(Take(), (Log{"d1 new /pictures", "d1 reveal 2 selected", "d1 reveal 2 selected"}));

  // Rule 1 takes the first window, tagged or not; rule 0 ignores untagged ones.
  DocumentWorld::documents[0]->tag.clear();
  fApp->HandleAppMessage(reveal);
  R().SetRequestWindowRule(1);
  fApp->HandleAppMessage(reveal);
  EXPECT_EQ(Take(), (Log{"d2 new /pictures", "d2 reveal 2 selected", "d1 reveal 2 selected"}));
}

TEST_F(Requests, RequestsWithoutTheirNodesAreDropped) {
  const SlideshowMessage show;
  const LaunchFullscreenPreviewNodesMessage preview;
  const FileInfoMessage info;
  const OpenNodeListMessage open;
  ExecuteMenuCommandMessage command;
  command.nodes = {FakeNode()}; // and no command
  for (const Tarvo::CMessage* m : std::initializer_list<const Tarvo::CMessage*>{&show, &preview, &info, &open, &command})
    EXPECT_TRUE(fApp->HandleAppMessage(*m));
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(fApp->HandleAppMessage(Tarvo::CCommandMessage(Tarvo::CObjID(7))));
}

TEST_F(Requests, PublishWithoutAServiceArmsThePublishActionOff) {
  std::vector<PaneParameters> armed;
  static std::vector<PaneParameters>* sArmed = &armed;
  struct Publishing : DocumentWorld::Browser {
    void ArmPaneAction(ShellDocument*, PaneAction a, const PaneParameters& p) override {
      if (a == PaneAction::kPublish)
        sArmed->push_back(p);
    }
    void ShowPublishPanel(ShellDocument* d) override { DocumentWorld::Log(d, "publish panel"); }
  } publishing;
  fApp->Documents().SetBrowser(&publishing);
  PublishMessage publish;
  publish.nodes = {FakeNode()};
  fApp->HandleAppMessage(publish);
  publish.serviceName = CString("Gallery");
  fApp->HandleAppMessage(publish);
  ASSERT_EQ(armed.size(), 2u);
  EXPECT_EQ(armed[0][0], 0);
  EXPECT_EQ(armed[1][0], 1);
  EXPECT_EQ(std::count(DocumentWorld::log.begin(), DocumentWorld::log.end(), "d1 publish panel"), 2);
}

// Commands -------------------------------------------------------------------------------------

class CountingTask : public Tarvo::CTask {
public:
  CountingTask() : CTask(true) {}
  void DoUndo() override { ++undone; }
  void DoRedo() override {}
  static inline int undone = 0;
};

TEST_F(Requests, CommandsOfTheApplication) {
  static bool busy = true;
  // Kept for the application, which closes its documents after the test.
  static struct Busy : FakeBrowser {
    bool RunsOperation(ShellDocument*) override { return busy; }
  } browser;
  fApp->Services().SetBrowser(&browser);
  fApp->NewBrowserDocument(CString("/a"), true);
  fApp->NewBrowserDocument(CString("/b"), true);
  Take();

  // Quit while a window renames a folder does nothing.
  EXPECT_TRUE(fApp->HandleCommand(Tarvo::CCommandMessage(Tarvo::kCmnd_Quit.ID())));
  EXPECT_FALSE(fApp->IsClosing());
  EXPECT_EQ(Take(), Log{"logged by PApplication::HandleCommand"});

  // Document commands are consumed.
  for (const Tarvo::CNamedItemID* c : {&Tarvo::kCmnd_Save, &Tarvo::kCmnd_Print, &Tarvo::kCmnd_Close}) {
    EXPECT_TRUE(fApp->HandleCommand(Tarvo::CCommandMessage(c->ID())));
    EXPECT_EQ(Take(), Log{"logged by PApplication::HandleCommand"});
  }

  // Undo away from a text field reaches the task stack.
  CountingTask::undone = 0;
  fApp->GetTaskStack()->Do(new CountingTask());
  EXPECT_TRUE(fApp->HandleCommand(Tarvo::CCommandMessage(Tarvo::kCmnd_Undo.ID())));
  EXPECT_EQ(CountingTask::undone, 1);
  EXPECT_FALSE(fApp->HandleCommand(Tarvo::CCommandMessage(Tarvo::kCmnd_Undo.ID())));
  EXPECT_EQ(Take().size(), 2u); // logged on the way to the framework

  busy = false;
  EXPECT_TRUE(fApp->HandleCommand(Tarvo::CCommandMessage(Tarvo::kCmnd_Quit.ID())));
  EXPECT_TRUE(fApp->IsClosing());
  EXPECT_EQ(Take(), (Log{"d1 prepare to close", "d2 prepare to close",
                         "logged by PApplication::HandleCommand"}));
}

// Documents ------------------------------------------------------------------------------------

TEST_F(Requests, AnOpenPathEventRetargetsEarlyAndOpensLate) {
  Tarvo::CManualClock clock;
  fApp.reset();
  fApp = std::make_unique<PApplication>(kAppDomain, DocumentWorld::Hosts(), Faked());
  fApp->Open();
  DocumentWorld::current = DocumentWorld::Make("d");
  DocumentWorld::current->collapsed = true;
  clock.Set(Tarvo::CSystemTime(clock.Now().Seconds() + 5));
  fApp->HandleOpenPathText(CString("/early"));
  EXPECT_EQ(Take(), (Log{"d1 expand", "d1 navigate /early"}));
  clock.Set(Tarvo::CSystemTime(clock.Now().Seconds() + 20));
  fApp->HandleOpenPathText(CString("/late"));
  EXPECT_EQ(Take(), (Log{"d2 new /late", "d2 front"}));
  fApp->HandleOpenPathText(CString());
  EXPECT_TRUE(Take().empty());

  // The same through the system's open-path event; without text nothing.
  namespace ae = plat::appevents;
  const uint32_t gurl = plat::FourCharCode("GURL");
  for (const char* text : {"/event", ""}) {
    ae::AppleEvent event, reply;
    ae::AECreateAppleEvent(gurl, gurl, nullptr, -1, 0, &event);
    ae::AECreateAppleEvent(ae::kCoreEventClass, ae::kAEAnswer, nullptr, -1, 0, &reply);
    if (*text != 0)
      ae::AEPutParamPtr(&event, ae::keyDirectObject, plat::FourCharCode("TEXT"), text, std::strlen(text));
    Tarvo::CAppleEvent wrappedEvent(&event), wrappedReply(&reply);
    EXPECT_TRUE(fApp->HandleApple(Tarvo::CAppleEventMessage(gurl, gurl, wrappedEvent, wrappedReply, nullptr)));
    ae::AEDisposeDesc(&event);
    ae::AEDisposeDesc(&reply);
  }
  EXPECT_EQ(Take(), (Log{"d3 new /event", "d3 front"}));
}

TEST_F(Requests, AGroupCountOpensGroupedWindowsLaidOutByTheLastButton) {
  struct Case {
    int32_t button;
    const char* layout;
  } cases[] = {{1, "layout !!LastButtonOne"}, {3, "layout !!LastButtonThree"}, {9, "layout !!LastButtonOne"},
               {0, "layout !!LastMenu $$$/Kelvra/Workspace/Essentials=Essentials"}};
  FakeWorkspaceScope fakes(fApp->Services());
  fApp->Workspaces().CreateStandardWorkspaces();
  Prefs().SetLong(CString("WindowGroupCount"), 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    DocumentWorld::Reset();
    Prefs().SetLastButtonUsed(c.button, true);
    ShellDocument* first = fApp->NewBrowserDocument(CString("/pictures"), false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Take(), (Log{"d1 new /pictures", "d1 group", "d2 new /pictures grouped",
                           "d3 new /pictures grouped", c.layout}));
    EXPECT_EQ(DocumentWorld::documents[1]->like, first);
  }
  // A single window makes no group.
  DocumentWorld::Reset();
  fApp->NewBrowserDocument(CString("/one"), true);
  EXPECT_EQ(Take(), Log{"d1 new /one"});
}

TEST_F(Requests, OpenedFilesRunScriptsAndRevealFiles) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / "opened";
  fs::remove_all(root);
  fs::create_directories(root / "folder");
  std::ofstream(root / "folder" / "photo.jpg") << "x";
  fApp->OpenFile(CString::FromUTF8((root / "run.jsx").string()), false);
  EXPECT_EQ(Take(), Log{"script " + (root / "run.jsx").string()}); // no window for it
  const std::string folder = (root / "folder").string();
  const std::string photo = folder + "/photo.jpg";
  fApp->OpenFile(CString::FromUTF8(photo), false);
  EXPECT_EQ(Take(), (Log{"d1 new " + folder, "d1 show " + photo}));
  fApp->OpenFile(CString::FromUTF8(folder), false); // the window that shows it is reused
  EXPECT_EQ(Take(), Log{"d1 show "});
  fApp->OpenFile(CString::FromUTF8((root / "missing.jpg").string()), false);
  EXPECT_TRUE(Take().empty());
  fs::remove_all(root);
}

} // namespace
} // namespace KelvraUI::testing
