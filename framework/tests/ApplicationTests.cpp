//===- framework/tests/ApplicationTests.cpp -------------------------------===//
//
// Tests of the program entry, the application's life and documents, Apple
// events as messages, and gestures.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/files/CVolEntry.h"
#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/CAppleEvent.h"
#include "framework/runtime/CApplication.h"
#include "framework/runtime/CGesture.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/TarvoMain.h"
#include "platform/appevents/PlatAppEvents.h"
#include "platform/loop/PlatLoop.h"

namespace Tarvo {
namespace {

/// Alerts shown (each alert also beeps).
size_t Alerts(const CRecordingPresenter& p) {
  // A beep entry adds 0 and any other entry adds 1, so an alert that leaves one shown entry and
  // one beep entry counts as 1, not 2.
  size_t n = 0;
  for (const auto& e : p.Entries())
    n += e.beep ? 0 : 1;
  return n;
}

namespace ae = plat::appevents;
using Log = std::vector<std::string>;

// Points at the running fixture's log between SetUp and TearDown. TestApp writes through it
// without a null check, so a TestApp has to be destroyed before TearDown clears it. Those on a
// test's stack are, because the test body has returned by then.
Log* gLog = nullptr;

// Writes each life-cycle call into gLog in the order it arrives, so a test can compare the whole
// sequence at once; a step that was skipped shows as a missing entry.
class TestApp : public CApplication {
public:
  // InitInstance returns this. With false, TarvoMain goes no further than deleting the
  // application.
  bool initInstance = true;
  bool throwInInitialize = false;
  bool throwOnOpenFile = false;
  std::vector<std::string> opened;
  // Counts calls alone; the two documents passed are ignored, so tests ask GetCurrentDocument for
  // the result.
  int changes = 0;

  // No test deletes an application that a factory made, so this entry is the proof that TarvoMain
  // does.
  ~TestApp() override { gLog->push_back("deleted"); }
  bool InitInstance() override {
    gLog->push_back("InitInstance");
    return initInstance;
  }
  void Initialize() override {
    gLog->push_back("Initialize");
    // The entry is logged before the throw, so the log shows that Initialize was entered even when
    // it fails.
    if (throwInInitialize)
      throw std::runtime_error("no");
  }
  void Start() override {
    gLog->push_back("Start");
    // The base Start runs the loop. Without this call the quit test would return at once and prove
    // nothing about the loop ending.
    CApplication::Start();
  }
  void Exit() override { gLog->push_back("Exit"); }
  void HandleOpenFile(const CFile& file) override {
    // Throws before the path is stored, so a failed open leaves no trace in opened.
    if (throwOnOpenFile)
      throw std::runtime_error("cannot open");
    opened.push_back(file.Ref().path);
  }
  void CurrentDocumentChanged(CDocument*, CDocument*) override { ++changes; }
};

class ApplicationTest : public ::testing::Test {
protected:
  // The event queue and the waiting Apple events belong to the process, not to a test. Both are
  // emptied here and again in TearDown, so that an event left over from one test is not delivered
  // to the application of the next.
  void SetUp() override {
    gLog = &log;
    plat::FlushEventQueue(plat::GetMainEventQueue());
    ae::FlushWaitingAppleEvents();
  }
  void TearDown() override {
    ae::FlushWaitingAppleEvents();
    plat::FlushEventQueue(plat::GetMainEventQueue());
    gLog = nullptr;
  }

  Log log;
  CRecordingPresenter presenter;
  // Members are built in order of declaration and destroyed in reverse, so presenter exists before
  // scope takes it and outlives it. Swapping the two lines would break both halves of that.
  CScopedPresenter scope{presenter};
};

TEST_F(ApplicationTest, MainReportsAThrowingInitializeAndStillAnswersZero) {
  // A writable array, because argv holds char* and a string literal does not convert to that. The
  // null at the end of argv follows the convention of main.
  char arg0[] = "kelvra";
  char* argv[] = {arg0, nullptr};
  auto factory = []() -> CApplication* {
    auto* app = new TestApp;
    app->throwInInitialize = true;
    return app;
  };
  EXPECT_EQ(TarvoMain(1, argv, factory), 0);
  // There is no "Start" and no "Exit": a throw from Initialize skips the loop, yet the application
  // is still deleted.
  EXPECT_EQ(log, (Log{"InitInstance", "Initialize", "deleted"}));
  // ASSERT rather than EXPECT, because the next line reads entry 0 and must not run on an empty
  // list.
  ASSERT_EQ(Alerts(presenter), 1u);
  // The shown alert is recorded before its beep.
  EXPECT_FALSE(presenter.Entries()[0].beep);
  EXPECT_EQ(CApplication::Get(), nullptr);
  // The argument count outlives the application and can still be asked for after TarvoMain has
  // returned.
  EXPECT_EQ(CApplication::GetArgc(), 1);

  // A program that is already running elsewhere does nothing else.
  log.clear();
  auto refusing = []() -> CApplication* {
    auto* app = new TestApp;
    app->initInstance = false;
    return app;
  };
  EXPECT_EQ(TarvoMain(1, argv, refusing), 0);
  EXPECT_EQ(log, (Log{"InitInstance", "deleted"}));

  // A factory that throws: still 0.
  auto failing = []() -> CApplication* { throw std::runtime_error("factory"); };
  // No application exists at this point, so TarvoMain has to answer without one to delete.
  EXPECT_EQ(TarvoMain(1, argv, failing), 0);
}

std::string TempFolder() {
  // mkdtemp writes the folder's name over the X's, so the template must be a writable array. The
  // returned pointer leads into this local array; the std::string result copies the text before
  // the array goes away.
  char tmpl[] = "/tmp/tarvo-app-XXXXXX";
  return mkdtemp(tmpl);
}

TEST_F(ApplicationTest, OpenDocumentsSkipsAFileThatNoLongerExists) {
  std::string dir = TempFolder();
  std::string files[] = {dir + "/one.jpg", dir + "/two.jpg", dir + "/three.jpg"};
  for (const auto& f : files)
    std::ofstream(f) << "x";
  const char* argv[] = {"kelvra", files[0].c_str(), files[1].c_str(), files[2].c_str()};
  // The event is made while all three files exist, and the second is removed before the event is
  // handled. The missing file is therefore met at handling time, not while the command line is
  // read. The count of 4 is the program's name plus three paths.
  ASSERT_EQ(ae::LaunchEventsFromCommandLine(4, argv), ae::noErr);
  unlink(files[1].c_str());

  // Created after the launch event, which has to wait in the queue until an application can take
  // it. The loop below is limited to ten passes, so a queue that does not drain fails the test
  // instead of hanging it.
  TestApp app;
  // The launch event comes through the main queue like any other.
  for (int i = 0; i < 10 && app.Pending(); ++i)
    app.Execute(CProcess::kExecuteNoWait | CProcess::kExecuteNoIdlers);
  // The missing middle file does not end the walk: the third is still opened, and the order of the
  // command line is kept.
  EXPECT_EQ(app.opened, (std::vector<std::string>{files[0], files[2]}));

  // The second file is already gone, and rmdir needs an empty folder, so these two have to go
  // first.
  unlink(files[0].c_str());
  unlink(files[2].c_str());
  rmdir(dir.c_str());
}

ae::AppleEvent MakeEvent(uint32_t cls, uint32_t id) {
  ae::AppleEvent e;
  ae::AECreateAppleEvent(cls, id, nullptr, -1, 0, &e);
  return e;
}

// A reply without an error number and a reply whose error number is 0 both come out as 0, which
// the tests read as "no failure".
int32_t ReplyError(const ae::AppleEvent& reply) {
  int32_t code = 0;
  if (ae::AEGetParamPtr(&reply, ae::keyErrorNumber, ae::typeSInt32, nullptr, &code, 4, nullptr) !=
      ae::noErr)
    return 0;
  return code;
}

TEST_F(ApplicationTest, HandlerThatThrowsAnswersNotHandledToTheSender) {
  TestApp app;
  app.throwOnOpenFile = true;
  ae::AppleEvent open = MakeEvent(ae::kCoreEventClass, ae::kAEOpenDocuments);
  ae::AEDesc item;
  // The root folder exists on any Unix system, so the item gets as far as HandleOpenFile and the
  // throw there is what fails.
  ae::AECreateFileItem("/", &item);
  ae::AEPutParamDesc(&open, ae::keyDirectObject, &item);
  ae::AppleEvent reply;
  // Sending succeeds even though the handler throws. The failure travels in the reply, so both
  // values have to be checked.
  ASSERT_EQ(ae::AESend(&open, &reply, ae::kAEWaitReply, 0, 0, nullptr, nullptr), ae::noErr);
  EXPECT_EQ(ReplyError(reply), ae::errAEEventNotHandled);
  ASSERT_EQ(Alerts(presenter), 1u);

  // An event nobody handles still answers 0: only failures count.
  ae::AppleEvent script = MakeEvent(plat::FourCharCode("Klvr"), plat::FourCharCode("dojs"));
  ASSERT_EQ(ae::AESend(&script, &reply, ae::kAEWaitReply, 0, 0, nullptr, nullptr), ae::noErr);
  EXPECT_EQ(ReplyError(reply), 0);
}

TEST_F(ApplicationTest, OpenDocumentsWithoutAListOrWithUnreadParametersDoesNothing) {
  TestApp app;
  ae::AppleEvent reply;
  ae::AppleEvent bare = MakeEvent(ae::kCoreEventClass, ae::kAEOpenDocuments);
  // Without a direct object there is no list to open, and that is not counted as an error.
  ae::AESend(&bare, &reply, ae::kAEWaitReply, 0, 0, nullptr, nullptr);
  EXPECT_EQ(ReplyError(reply), 0);

  ae::AppleEvent extra = MakeEvent(ae::kCoreEventClass, ae::kAEOpenDocuments);
  ae::AEDesc item;
  ae::AECreateFileItem("/", &item);
  ae::AEPutParamDesc(&extra, ae::keyDirectObject, &item);
  int32_t unread = 1;
  // The open handler does not read this parameter. An event with a parameter left unread is not
  // acted on, although its file item is the same kind that reaches HandleOpenFile in the test
  // above.
  ae::AEPutParamPtr(&extra, plat::FourCharCode("xtra"), ae::typeSInt32, &unread, 4);
  ae::AESend(&extra, &reply, ae::kAEWaitReply, 0, 0, nullptr, nullptr);
  EXPECT_TRUE(app.opened.empty());
}

TEST_F(ApplicationTest, QuitEventEndsTheApplicationsLoop) {
  TestApp app;
  ae::AppleEvent quit = MakeEvent(ae::kCoreEventClass, ae::kAEQuitApplication);
  // Sent before Start, because Start does not return until something closes the application.
  ae::AESend(&quit, nullptr, ae::kAENoReply, 0, 0, nullptr, nullptr);
  app.Start(); // returns once the quit has closed the application
  EXPECT_TRUE(app.IsClosed());
  // "deleted" is not in the log yet, since app is still in scope here.
  EXPECT_EQ(log, (Log{"Start"}));
}

TEST_F(ApplicationTest, HandlersAreReplacedAndRemovedByPair) {
  TestApp app;
  ae::AEEventHandlerProcPtr proc = nullptr;
  void* refcon = nullptr;
  // Succeeds because constructing the application has already registered a handler for this class
  // and ID.
  ASSERT_EQ(ae::AEGetEventHandler(ae::kCoreEventClass, ae::kAEOpenDocuments, &proc, &refcon, false),
            ae::noErr);
  {
    CAppleEventHandler second(ae::kCoreEventClass, ae::kAEOpenDocuments);
    void* now = nullptr;
    ae::AEGetEventHandler(ae::kCoreEventClass, ae::kAEOpenDocuments, nullptr, &now, false);
    // The reference constant registered with a handler is the address of its CAppleEventHandler,
    // which is how the test tells whose registration is current.
    EXPECT_EQ(now, &second);
  }
  // Handlers do not stack. The inner one replaced the application's, and its destructor removed
  // the entry for this class and ID, so the earlier handler does not come back.
  EXPECT_EQ(
      ae::AEGetEventHandler(ae::kCoreEventClass, ae::kAEOpenDocuments, nullptr, nullptr, false),
      ae::errAEHandlerNotFound);
}

TEST_F(ApplicationTest, CurrentDocumentFollowsTargetAndDestruction) {
  TestApp app;
  auto* first = new CDocument(&app, CObjID(1), false);
  auto* second = new CDocument(&app, CObjID(2), false);
  app.SetCurrentDocument(first);
  app.SetCurrentDocument(first);
  // Setting the first document counts once; setting the same one again is no change.
  EXPECT_EQ(app.changes, 1);
  EXPECT_EQ(app.DefaultWindowOwner(), first);

  // Activating a document as a target makes it the current one, without a call to
  // SetCurrentDocument.
  second->Target_Activate();
  EXPECT_EQ(app.GetCurrentDocument(), second);
  delete first; // not current: nothing changes
  EXPECT_EQ(app.GetCurrentDocument(), second);
  delete second;
  EXPECT_EQ(app.GetCurrentDocument(), nullptr);
  EXPECT_EQ(app.DefaultWindowOwner(), &app);
  // The three changes are none to first, first to second, and second to none when it is deleted.
  // Deleting first, which was no longer current, added nothing.
  EXPECT_EQ(app.changes, 3);
}

TEST(GestureTest, SwipeDirectionsAndEnds) {
  CMouseState state(CPointL(3, 4), CKeyboardMod(), CSystemTime(1.0));
  // Straight swipes give 0 to 3 and each answers one of the four questions. Diagonals give 4 to 7
  // and answer none. No movement at all counts as down, and a dx that is not a number counts as no
  // sideways movement, so that swipe is up.
  struct Case {
    float dx, dy;
    uint32_t direction;
    const char* which;
  } cases[] = {
      {-1, 0, 0, "left"}, {1, 0, 2, "right"},
      {0, 1, 1, "up"},    {0, -1, 3, "down"},
      {0, 0, 3, "down"},  {1, 1, 5, ""},
      {-1, 1, 4, ""},     {-1, -1, 7, ""},
      {1, -1, 6, ""},     {__builtin_nanf(""), 1, 1, "up"},
  };
  for (const Case& c : cases) {
    CSwipeGesture g(c.dx, c.dy, state);
    // The first question answered with yes wins, so the chain yields one word for each swipe and
    // an empty string for a diagonal.
    std::string which = g.IsLeft()    ? "left"
                        : g.IsRight() ? "right"
                        : g.IsUp()    ? "up"
                        : g.IsDown()  ? "down"
                                      : "";
    EXPECT_EQ(g.Direction(), c.direction) << c.dx << "," << c.dy;
    EXPECT_EQ(which, c.which) << c.dx << "," << c.dy;
    EXPECT_TRUE(g.Ended());
  }
  EXPECT_EQ(CSwipeGesture(1, 0, state).Where(), CPointL(3, 4));
  // Built without an amount, a rotate or magnify gesture marks the end of the movement; with an
  // amount it is a step still under way. A swipe is complete in itself and has ended from the
  // start.
  EXPECT_TRUE(CRotateGesture(state).Ended());
  EXPECT_FALSE(CRotateGesture(2.5f, state).Ended());
  EXPECT_TRUE(CMagnifyGesture(state).Ended());
  EXPECT_FALSE(CMagnifyGesture(0.1f, state).Ended());
}

} // namespace
} // namespace Tarvo
