// The animation player element, its host and widget over an in-process
// fake of the player library: what reaches the library's eight entry
// points and its stage views, and what comes back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/PlatPreferences.h"
#include "platform/ctl/PlatCtl.h"
#include "platform/win/PlatWin.h"
#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/nbcore/Localizer.h"
#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/player/VimblePlayerElement.h"
#include "wendlin/player/VimblePlayerWidget.h"
#include "wendlin/player/VimblePlayerWidgetTesting.h"
#include "wendlin/tests/TestToolkit.h"
#include "wendlin/types/WindowElement.h"
#include "wendlin/views/ViewCreators.h"
#include "wendlin/views/tests/ViewsTest.h"

using namespace Wendlin;
using NbCore::String;
using NbCore::Variant;

namespace {

/// What the fake library was asked, and what it answers.
struct FakeLibrary {
  // One line per library call, in order: the kind of call, a space, then its path, attributes or
  // request.
  std::vector<std::string> calls;
  // The XML the movie answers to a call; while it is empty, Call hands back a null result.
  std::string reply;
  // Returned by both load functions; 0 means the load succeeded.
  int32_t loadStatus = 0;

  // The entry points are plain functions without a user pointer, so they find the running test's
  // fake through this one static pointer. SetUp sets it and TearDown clears it; the recording
  // functions dereference it unchecked and must not run outside that span.
  static FakeLibrary*& current() {
    static FakeLibrary* library = nullptr;
    return library;
  }
  static int32_t LoadMovie(ZPE::Player, const char* path) {
    current()->calls.push_back(std::string("movie ") + path);
    return current()->loadStatus;
  }
  static int32_t LoadComponent(ZPE::Player, const char* path) {
    current()->calls.push_back(std::string("component ") + path);
    return current()->loadStatus;
  }
  // Records the second argument in decimal and ignores the third, so a test sees which attributes
  // were passed but not what came with them.
  static int32_t ChangeAttributes(ZPE::Player, uint32_t attributes, uint32_t) {
    current()->calls.push_back("attributes " + std::to_string(attributes));
    return 0;
  }
  // The stage control itself serves as the player handle, so the fake needs no player objects and
  // has nothing to free.
  static ZPE::Player FromStage(plat::ControlRef stage) { return stage; }
  // Records the request and answers with reply. The answer is a strdup copy that the fake does not
  // keep, so it belongs to the caller, and a test may change reply between calls without touching
  // an earlier answer.
  static int32_t Call(ZPE::Player, const char* request, char** result) {
    current()->calls.push_back(std::string("call ") + request);
    *result = current()->reply.empty() ? nullptr : ::strdup(current()->reply.c_str());
    return 0;
  }
  // Handles nothing, so events sent to a stage are left to the handlers the host installs on it.
  static plat::OSStatus StageClass(plat::EventHandlerCallRef, plat::EventRef, void*) {
    return plat::eventNotHandledErr;
  }
  // Fills the first three slots, whose calls these tests do not observe.
  static void Unused() {}

  // The position is the contract: slot 3 loads a movie, 4 a component, 5 changes attributes, 6
  // maps a stage to its player, 7 calls into the movie. The casts drop the signatures, so the
  // compiler catches neither a swapped slot nor a changed parameter list.
  // SetPlayerEntryPointsForTesting stores just the pointer, so the table must outlive its use; as
  // a member of the fixture's library it does.
  const void* table[8] = {reinterpret_cast<const void*>(&Unused),
                          reinterpret_cast<const void*>(&Unused),
                          reinterpret_cast<const void*>(&Unused),
                          reinterpret_cast<const void*>(&LoadMovie),
                          reinterpret_cast<const void*>(&LoadComponent),
                          reinterpret_cast<const void*>(&ChangeAttributes),
                          reinterpret_cast<const void*>(&FromStage),
                          reinterpret_cast<const void*>(&Call)};
};

// Runs each test with the fake library in place, the stage control class registered and a script
// engine that knows the player element. Tests drive the player from script with Run or through its
// widget, then compare library.calls with what should have arrived.
class Players : public WendlinTest::ViewsTest {
public:
  void SetUp() override {
    // The fake, the stage class and the entry points are in place before StartViews and
    // StartEngine, so a player made from then on finds all three.
    FakeLibrary::current() = &library;
    static const plat::EventTypeSpec kInit[] = {{plat::kEventClassControl, plat::kEventControlInitialize}};
    ASSERT_EQ(plat::RegisterControlClass(ZPE::kStageClass, &FakeLibrary::StageClass, 1, kInit), 0);
    SetPlayerEntryPointsForTesting(library.table);
    StartViews("players");
    // The player's prototype joins the list before the engine starts; it carries the function that
    // makes its widget.
    prototypes.push_back(new VimblePlayerElement(&makeVimblePlayerWidget));
    StartEngine();
  }
  void TearDown() override {
    // The views stop first, while the entry points and current() are still set, so a call made as
    // the widgets go away still finds the fake. The pointers are cleared afterwards because
    // library dies with the fixture.
    StopViews();
    SetPlayerEntryPointsForTesting(nullptr);
    plat::UnregisterControlClass(ZPE::kStageClass);
    FakeLibrary::current() = nullptr;
  }

  OS_VimblePlayerWidget* PlayerOf(const std::string& text) { return WidgetOf<OS_VimblePlayerWidget>(text); }
  /// Sends a stage event of the library's to the player's main stage.
  plat::OSStatus Send(OS_VimblePlayerWidget* player, uint32_t eventClass, uint32_t kind,
                      const std::function<void(plat::Event&)>& fill, plat::EventPtr* kept = nullptr) {
    // Plays the library's part: it makes an event, points it at the main stage's control, lets
    // fill add the parameters, and sends it to that control. The status returned is the handlers'
    // own, so a test can tell handled (0) from eventNotHandledErr.
    plat::EventPtr event;
    EXPECT_EQ(plat::CreateEvent(eventClass, kind, 0, event), 0);
    plat::SetEventControl(*event, player->currentStage());
    fill(*event);
    const plat::OSStatus status =
        plat::SendEventToEventTarget(event.get(), plat::GetControlEventTarget(player->currentStage()));
    // Handlers write their answers into the event as parameters, so a test that wants to read one
    // needs the event itself after delivery.
    if (kept) {
      *kept = event;
    }
    return status;
  }
  // The newest recorded call, or an empty string when there is none, since back() on an empty
  // vector is undefined.
  std::string Last() { return library.calls.empty() ? std::string() : library.calls.back(); }

  FakeLibrary library;
};

} // namespace

TEST_F(Players, WithoutTheLibrarysTableAPlayerCannotBeMade) {
  // Takes back the table SetUp installed, so the player looks for the host's entry points, and no
  // such copy is present in the test program.
  SetPlayerEntryPointsForTesting(nullptr);
  ZPE_Player host;
  try {
    // The missing table has to surface here as RuntimeError 512, with the library's name in its
    // text, before a stage is needed: both pointers passed are null.
    host.createPlayer(nullptr, nullptr, 1, false, false);
    ADD_FAILURE() << "a player was made";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.getCode(), 512);
    String text;
    e.getFullText(text);
    EXPECT_NE(text.encode().find("vimbleplayer"), std::string::npos) << text.encode();
  }
  // A script's player fails to be made.
  Run("var w = new Window('window');");
  // Run turns a script error into the text ERROR and its code, so the same 512 is seen to pass
  // through the element to the script.
  EXPECT_EQ(Run("w.add('vimbleplayer')"), "ERROR 512");
  EXPECT_TRUE(library.calls.empty());
}

TEST_F(Players, APlayerWithoutAWidgetAsksNothingAndFailsWithMinus33) {
  ElementBase* prototype = root->findElementClass(String("VimblePlayer"));
  ASSERT_NE(prototype, nullptr);
  // Made straight from the prototype instead of through a window's add, so no widget stands behind
  // it.
  ElementBase* lone = prototype->createElement(nullptr, String("vimbleplayer"), NbCore::Array());
  NbCore::Array arguments;
  arguments[0] = NbCore::Variant(String("https://example.org/m.vmf"));
  NbCore::Variant result;
  for (const char* method : {"ldmv", "ivpf", "play", "spmv"}) {
    // Packs the four letters into one number, the first in the highest byte: "ldmv" becomes
    // 0x6C646D76. The casts come before the shifts so that the arithmetic stays unsigned.
    const uint32_t id = (uint32_t(method[0]) << 24) | (uint32_t(method[1]) << 16) | (uint32_t(method[2]) << 8) |
                        uint32_t(method[3]);
    // The failure is a returned code, not an exception, and the method must give up before it
    // reaches the library, which the empty call list below confirms.
    EXPECT_EQ(lone->call(id, arguments, result, nullptr), -33) << method;
  }
  EXPECT_TRUE(library.calls.empty());
  lone->release();
}

TEST_F(Players, ScriptCallsReachTheMovieAsInvokeMessages) {
  Run("var w = new Window('window'); var p = w.add('vimbleplayer');");
  OS_VimblePlayerWidget* player = PlayerOf("p");
  ASSERT_NE(player, nullptr);
  // Making the player ends with the attributes call, so it is the newest entry before the script
  // asks for anything.
  EXPECT_EQ(Last(), "attributes 2") << "the stage's player gets its attributes";
  // These rows follow script values into the request: a nested array becomes an array element with
  // numbered properties, < is escaped, and a function name given as the number 12 is turned into
  // text.
  struct Case {
    const char* script;
    const char* request;
  } cases[] = {
      {"p.invokePlayerFunction('f')", "call <invoke name=\"f\" returntype=\"xml\"></invoke>"},
      {"p.invokePlayerFunction('go', 1, '<', [true, null])",
       "call <invoke name=\"go\" returntype=\"xml\"><arguments><number>1</number><string>&lt;</string>"
       "<array><property id=\"0\"><true/></property><property id=\"1\"><null/></property></array>"
       "</arguments></invoke>"},
      {"p.invokePlayerFunction(12)", "call <invoke name=\"12\" returntype=\"xml\"></invoke>"},
  };
  for (const Case& c : cases) {
    Run(c.script);
    EXPECT_EQ(Last(), c.request) << c.script;
  }
  // The movie's answer is the call's value; no answer is undefined.
  library.reply = "<string>a&lt;b</string>";
  // The reply is decoded on the way back: the script receives a<b, not the escaped text.
  EXPECT_EQ(Run("p.invokePlayerFunction('f')"), "a<b");
  library.reply.clear();
  // With reply cleared the fake returns a null result, which has to become undefined rather than
  // an attempt to read XML.
  EXPECT_EQ(Run("typeof p.invokePlayerFunction('f')"), "undefined");
  // The function name is required; leaving it out is a script error, 20, and not a call with an
  // empty name.
  EXPECT_EQ(Run("p.invokePlayerFunction()"), "ERROR 20");
  EXPECT_EQ(Run("p.playMovie(); p.stopMovie(); 'ok'"), "ok");
}

TEST_F(Players, MoviesLoadFromWebAddressesAsTheyStandAndFromFilesThatExist) {
  const std::string movie = (home / "movie.vmf").string();
  // The unnamed stream closes at the end of this statement, so the file is complete on disk before
  // a script asks for it.
  std::ofstream(movie) << "movie";
  Run("var w = new Window('window'); var p = w.add('vimbleplayer');");
  ASSERT_NE(PlayerOf("p"), nullptr);
  struct Case {
    std::string script;
    std::string call;
  } cases[] = {
      {"p.loadMovie('HTTPS://example.org/m.vmf')", "movie HTTPS://example.org/m.vmf"},
      {"p.loadMovie('http://example.org/a b.vmf')", "movie http://example.org/a b.vmf"},
      {"p.loadMovie('file://" + movie + "')", "movie " + movie},
      {"p.loadMovie('" + movie + "')", "movie " + movie},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so a load that never reached the library cannot pass on an earlier
    // row's entry; the last two rows expect the same text.
    library.calls.clear();
    Run(c.script);
    EXPECT_EQ(Last(), c.call) << c.script;
  }
  // Anything else names a file that must exist; nothing reaches the player.
  library.calls.clear();
  // Schemes other than the accepted ones get no special treatment: the ftp address is taken as a
  // file name, no such file exists, and the error is 48, as for none.vmf. Leaving the argument out
  // is a different error, 20.
  EXPECT_EQ(Run("p.loadMovie('ftp://example.org/m.vmf')"), "ERROR 48");
  EXPECT_EQ(Run("p.loadMovie('" + (home / "none.vmf").string() + "')"), "ERROR 48");
  EXPECT_EQ(Run("p.loadMovie()"), "ERROR 20");
  EXPECT_TRUE(library.calls.empty());

  // A descriptor named after the movie beside it: the folder is a component.
  std::ofstream((home / "movie-app.xml").string()) << "<application/>";
  // The same path now loads differently, because movie-app.xml stands beside movie.vmf: the
  // library is asked for a component and given the folder, not the movie.
  Run("p.loadMovie('" + movie + "')");
  EXPECT_EQ(Last(), "component " + home.string());
  // A failing load is reported with the library's status.
  library.loadStatus = 0x10000;
  EXPECT_EQ(Run("try { p.loadMovie('https://example.org/x'); 'loaded' } catch (e) { e.message }"),
            "VimblePlayer error 0x10000: out of memory");
}

TEST_F(Players, AMovieGivenAtCreationLoadsWithTheWidget) {
  Run("var w = new Window('window'); var p = w.add('vimbleplayer', undefined, 'https://example.org/first.vmf');");
  ASSERT_NE(PlayerOf("p"), nullptr);
  // The load comes after the attributes call, so the new player has its attributes before its
  // first movie.
  EXPECT_EQ(Last(), "movie https://example.org/first.vmf");
}

TEST_F(Players, TheMoviesRequestsOnItsStages) {
  // The script's hello notes its argument and returns it plus one, so a test can see both that it
  // ran and what came back.
  Run("var w = new Window('window'); var p = w.add('vimbleplayer'); var heard = [];"
      "p.hello = function (a) { heard.push(a); return a + 1; };");
  OS_VimblePlayerWidget* player = PlayerOf("p");
  ASSERT_NE(player, nullptr);

  // A size request: each dimension at least 0.
  EXPECT_EQ(Send(player, ZPE::kEventClassStage, ZPE::kResize,
                 [](plat::Event& e) { e.SetParameter(ZPE::kParamDimensions, plat::HIPoint{-5, 10}); }),
            0);
  // The starting values 1 and 0 differ from the expected 0 and 10, so neither check can pass
  // unless getMovieSize writes both.
  uint32_t w = 1;
  uint32_t h = 0;
  player->getMovieSize(w, h);
  EXPECT_EQ(w, 0u);
  EXPECT_EQ(h, 10u);

  // A call of the movie's reaches the script's function; its value goes back.
  plat::EventPtr answered;
  // The whole round trip: the request's XML becomes the argument 2, hello returns 3, and the
  // answer is put into the same event as XML, a bare value element without an invoke around it.
  EXPECT_EQ(Send(
                player, ZPE::kEventClassPlayer, ZPE::kCallHost,
                [](plat::Event& e) {
                  e.SetParameter(ZPE::kParamRequest,
                                 std::string("<invoke name=\"hello\"><arguments><number>2</number></arguments></invoke>"));
                },
                &answered),
            0);
  std::string answer;
  ASSERT_TRUE(answered->GetParameter(ZPE::kParamAnswer, answer));
  EXPECT_EQ(answer, "<number>3</number>");
  EXPECT_EQ(Run("heard.join()"), "2");
  // An empty function name calls nothing and gets no answer.
  plat::EventPtr empty;
  Send(
      player, ZPE::kEventClassPlayer, ZPE::kCallHost,
      [](plat::Event& e) { e.SetParameter(ZPE::kParamRequest, std::string("<invoke name=\"\"><arguments></arguments></invoke>")); },
      &empty);
  // The answer parameter must be absent, not empty: false from GetParameter is the point here,
  // since the string still holds the previous answer.
  EXPECT_FALSE(empty->GetParameter(ZPE::kParamAnswer, answer));
  Variant result;
  // Called directly, the empty name is reported as 24, whereas through the event it shows only as
  // a missing answer.
  EXPECT_EQ(player->callHost(String(), NbCore::Array(), result), 24);
  EXPECT_EQ(Run("heard.join()"), "2");

  // A stage property the host does not know goes on to the next handler.
  EXPECT_EQ(Send(player, ZPE::kEventClassStage, ZPE::kGetProperty,
                 [](plat::Event& e) { e.SetParameter(ZPE::kParamProperty, uint32_t(1)); }),
            plat::eventNotHandledErr);

  // A stage window asked for far to the right opens at (100, 100), 300 x 300.
  plat::EventPtr created;
  // The request is 100 by 100 with its left edge at 2500. Both position and size are replaced,
  // which is why the content below measures 300 by 300 instead of the size asked for.
  EXPECT_EQ(Send(
                player, ZPE::kEventClassPlayer, ZPE::kCreateStage,
                [](plat::Event& e) {
                  e.SetParameter(ZPE::kParamType, uint32_t(1));
                  e.SetParameter(ZPE::kParamChrome, uint32_t(1));
                  e.SetParameter(ZPE::kParamBounds, ZPE::packRect(NbCore::Rect{2500, 10, 2600, 110}));
                },
                &created),
            0);
  // The player's main stage is number 1, so the new window stage becomes number 2, the id used
  // from here on.
  EXPECT_EQ(player->stageCount(), 2);
  ZPE_Player::StageRecord* stage = player->findStage(2);
  ASSERT_NE(stage, nullptr);
  ASSERT_NE(stage->window, nullptr);
  plat::Rect content{};
  plat::GetWindowBounds(stage->window, plat::kWindowContentRgn, &content);
  EXPECT_EQ(content.left, 100);
  EXPECT_EQ(content.top, 100);
  EXPECT_EQ(content.right - content.left, 300);
  EXPECT_EQ(content.bottom - content.top, 300);
  // Starts at 0, so a nonzero value can only have come from the event.
  uint32_t serial = 0;
  EXPECT_TRUE(created->GetParameter(ZPE::kParamCreatedStage, serial));
  EXPECT_NE(serial, 0u);
  // Its bounds read back through the stage protocol.
  NbCore::Rect bounds;
  ASSERT_TRUE(player->getStageBounds(2, bounds));
  EXPECT_EQ(bounds.left, 100);
  // Removing a window stage with its window only marks it pending.
  player->removeStage(2, true);
  // A pending stage can still be found by its id; its record goes later, not inside removeStage.
  EXPECT_NE(player->findStage(2), nullptr);
  EXPECT_EQ(player->pendingDeleteCount(), 1u);
}

TEST_F(Players, ASizeTheScriptGaveOutlastsTheMoviesAndTabsCanStayWithTheMovie) {
  // The size is set by script before the movie reports its own, so the 640 by 480 below arrives
  // second and still must not replace 200 by 150.
  Run("var w = new Window('window'); var p = w.add('vimbleplayer', undefined, undefined, {letPlayerHandleTabs: true});"
      "p.size = [200, 150];");
  OS_VimblePlayerWidget* player = PlayerOf("p");
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->letsPlayerHandleTabs());
  player->setMovieSize(640, 480);
  uint32_t w = 0;
  uint32_t h = 0;
  player->getMovieSize(w, h);
  EXPECT_EQ(w, 200u);
  EXPECT_EQ(h, 150u);
  // A movie of no size: the view's own preferred size.
  Run("var q = w.add('vimbleplayer');");
  OS_VimblePlayerWidget* other = PlayerOf("q");
  ASSERT_NE(other, nullptr);
  other->getPreferredSize(w, h);
  EXPECT_GT(w, 0u);
}

namespace {
// The callback is a plain function pointer with no room for state, so its notes go into a static
// list. It lasts for the whole program, so a test clears it before use.
std::vector<std::string>& ModalityHeard() {
  static std::vector<std::string> heard;
  return heard;
}
// Notes the modal depth at the moment of the call, which reveals whether the toolkit's own level
// is entered before the callback and left after it.
void HearModality(bool modal) {
  ModalityHeard().push_back(std::string(modal ? "on" : "off") + " at depth " +
                            std::to_string(WendlinBase::get()->modalDepth()));
}
} // namespace

TEST_F(Players, TheStagesAnswerTheLibrarysQuestionsAboutThem) {
  Run("var w = new Window('window'); var p = w.add('vimbleplayer');");
  OS_VimblePlayerWidget* player = PlayerOf("p");
  ASSERT_NE(player, nullptr);
  // Makes stage 2, the window stage that the embedded stage 3 is compared with below.
  ASSERT_EQ(Send(player, ZPE::kEventClassPlayer, ZPE::kCreateStage,
                 [](plat::Event& e) {
                   e.SetParameter(ZPE::kParamType, uint32_t(1));
                   e.SetParameter(ZPE::kParamChrome, uint32_t(1));
                   e.SetParameter(ZPE::kParamBounds, ZPE::packRect(NbCore::Rect{100, 100, 300, 250}));
                 }),
            0);
  ASSERT_NE(player->findStage(2), nullptr);
  // An embedded stage: a view without a window of its own.
  plat::WindowRef window = player->getWindowRef();
  // The test makes this control and the auxiliary one itself, so it also disposes of both at the
  // end.
  plat::ControlRef stage =
      plat::NewControl(window, plat::CtlRect{}, "", true, 0, 0, 0, plat::kControlUserPaneProc, 0);
  // The null window is what makes stage 3 embedded; operations meant for window stages have to
  // treat it differently.
  ASSERT_NE(player->registerStage(3, nullptr, stage), nullptr);

  // Embedded: bounds counted from a reference, which the auxiliary view takes.
  plat::ControlRef auxiliary =
      plat::NewControl(window, plat::CtlRect{}, "", true, 0, 0, 0, plat::kControlUserPaneProc, 0);
  player->setStageAuxiliaryView(3, auxiliary);
  // NbCore::Rect runs left, top, right, bottom, but CtlRect runs top, left, bottom, right. The
  // auxiliary view takes the reference as it stands, and the stage is counted from the reference's
  // corner (10, 20): left 30 - 10 = 20, top 40 - 20 = 20, right 130 - 10 = 120, bottom 90 - 20 =
  // 70, hence {20, 20, 70, 120}.
  EXPECT_TRUE(player->setStageBoundsRelative(3, NbCore::Rect{30, 40, 130, 90}, NbCore::Rect{10, 20, 210, 220}));
  EXPECT_EQ(plat::HIViewGetFrame(auxiliary), (plat::CtlRect{20, 10, 220, 210}));
  EXPECT_EQ(plat::HIViewGetFrame(stage), (plat::CtlRect{20, 20, 70, 120}));
  EXPECT_FALSE(player->setStageBoundsRelative(2, NbCore::Rect{0, 0, 10, 10}, NbCore::Rect{0, 0, 10, 10}))
      << "window stages only take their own bounds";
  // No stage 9 exists; an unknown id is answered with false instead of an error, and
  // isStageEnabled below does the same.
  EXPECT_FALSE(player->setStageBoundsRelative(9, NbCore::Rect{0, 0, 10, 10}, NbCore::Rect{0, 0, 10, 10}));

  player->setStageEnabled(3, false);
  EXPECT_FALSE(player->isStageEnabled(3));
  player->setStageEnabled(3, true);
  EXPECT_TRUE(player->isStageEnabled(3));
  EXPECT_FALSE(player->isStageEnabled(9));

  // Alpha and frame insets belong to window stages.
  EXPECT_DOUBLE_EQ(player->getStageAlpha(3), 1.0);
  player->setStageAlpha(2, 0.5);
  EXPECT_DOUBLE_EQ(player->getStageAlpha(2), 0.5);
  // Filled with ones first, so the zeros expected for an embedded stage must have been written by
  // the call.
  NbCore::Rect insets{1, 1, 1, 1};
  player->getStageFrameInsets(3, insets);
  EXPECT_EQ(insets, (NbCore::Rect{0, 0, 0, 0}));
  plat::Rect content{};
  plat::Rect structure{};
  plat::GetWindowBounds(player->findStage(2)->window, plat::kWindowContentRgn, &content);
  plat::GetWindowBounds(player->findStage(2)->window, plat::kWindowStructureRgn, &structure);
  player->getStageFrameInsets(2, insets);
  // The expected insets are computed from the window's two regions, the distance from content to
  // frame on each side, so the test does not depend on how thick the platform draws a frame.
  EXPECT_EQ(insets, (NbCore::Rect{double(content.left - structure.left), double(content.top - structure.top),
                                  double(structure.right - content.right),
                                  double(structure.bottom - content.bottom)}));

  // Without the player's script bridge no package has a script interface.
  EXPECT_EQ(player->getScriptInterface(String("com.example.movie")), nullptr);
  Run("var q = w.add('vimbleplayer', undefined, undefined, {packageName: 'com.example.movie'});");
  // Naming a package at creation is not enough: without the bridge the property stays undefined
  // instead of raising an error.
  EXPECT_EQ(Run("typeof q.vimblescript"), "undefined");

  double width = 0;
  double height = 0;
  EXPECT_TRUE(player->getStageMaximumSize(1, width, height));
  EXPECT_EQ(width, 100000.0);
  EXPECT_EQ(height, 100000.0);
  // The variables still hold 100000 from the maximum, so reading 0 proves that the minimum was
  // written.
  EXPECT_TRUE(player->getStageMinimumSize(1, width, height));
  EXPECT_EQ(width, 0.0);
  EXPECT_EQ(height, 0.0);

  // A modal run runs no loop: one level of the toolkit and of the program
  // around the call.
  ModalityHeard().clear();
  // The previous callback is kept and put back right after the runs, so HearModality does not stay
  // installed for later tests.
  NbCore::Dialogs::ModalityCallback before = NbCore::Dialogs::setAppModalityCallback(&HearModality);
  const int32_t depth = WendlinBase::get()->modalDepth();
  // With the last argument false the run succeeds without telling the callback; the same call with
  // true reports modality on and then off.
  EXPECT_TRUE(player->runStageModal(2, true, false));
  EXPECT_TRUE(ModalityHeard().empty());
  EXPECT_TRUE(player->runStageModal(2, true, true));
  NbCore::Dialogs::setAppModalityCallback(before);
  const std::string inside = std::to_string(depth + 1);
  // Both notes show one level more than before the run. Starting from depth 0, they read "on at
  // depth 1" and "off at depth 1": the level is entered before the callback hears "on" and left
  // after it hears "off", and the next check shows that it was given back.
  EXPECT_EQ(ModalityHeard(), (std::vector<std::string>{"on at depth " + inside, "off at depth " + inside}));
  EXPECT_EQ(WendlinBase::get()->modalDepth(), depth);
  // The stage is taken off the player before its control is disposed of, so no record is left
  // pointing at a control that is gone.
  player->removeStage(3, false);
  plat::DisposeControl(auxiliary);
  plat::DisposeControl(stage);
}
