//===- application/webpanels/tests/MovieProtocolTests.cpp -----------------===//
//
// The movie-call texts, the number answer, the publish movie's call and
// options texts, the asset list and the stage's property requests.
//
//===----------------------------------------------------------------------===//

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "application/webpanels/MovieCalls.h"
#include "application/webpanels/MoviePanes.h"
#include "application/webpanels/PublishCallback.h"
#include "application/webpanels/StageEvents.h"
#include "core/services/URL.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/KelvraLog.h"

namespace KelvraUI {
namespace {

// Checks the panel's protocol texts and event handling against in-memory fakes that record what
// reaches them. RecordingPlayer keeps each request and returns a preset answer and status;
// FakePane and its FakeWindow receive stage events; FakeStage appends its calls to a log string
// owned by the test, so their order is compared as one text. The StageLog fixture moves the log
// file into a temporary folder, where tests read the messages back. State carries over within a
// test, so later expectations often depend on earlier steps.
class RecordingPlayer final : public MoviePlayer {
public:
  int32_t CallExternalInterface(const std::string& request, std::string& out) override {
    requests.push_back(request);
    out = answer;
    return status;
  }
  std::vector<std::string> requests;
  std::string answer;
  int32_t status = 0;
};

TEST(MovieCalls, RequestsCarryTheirArgumentsAsTheyStand) {
  RecordingPlayer player;
  EXPECT_EQ(InvokeMovieFunctionString(&player, "f", "a"), 0);
  EXPECT_EQ(InvokeMovieFunctionList(&player, "g", {"x", "y"}), 0);
  EXPECT_EQ(InvokeMovieFunction(&player, "h"), 0);
  EXPECT_EQ(InvokeMovieFunctionBool(&player, "b", false), 0);
  // 0.5 is exact in binary, so the expected text needs no rounding.
  EXPECT_EQ(InvokeMovieFunctionNumber(&player, "n", 0.5f), 0);
  // An empty list still sends an array element, unlike the call of "h", which sends no argument at
  // all.
  EXPECT_EQ(InvokeMovieFunctionList(&player, "e", {}), 0);
  const std::vector<std::string> expected = {
      "<invoke name='f' returntype='xml'><arguments><string>a</string></arguments></invoke>",
      "<invoke name='g' returntype='xml'><arguments><array><property id='0'><string>x</string>"
      "</property><property id='1'><string>y</string></property></array></arguments></invoke>",
      "<invoke name='h' returntype='xml'><arguments></arguments></invoke>",
      "<invoke name='b' returntype='xml'><arguments><false/></arguments></invoke>",
      "<invoke name='n' returntype='xml'><arguments><number>0.5</number></arguments></invoke>",
      "<invoke name='e' returntype='xml'><arguments><array></array></arguments></invoke>",
  };
  // Compares the whole list, so an extra, missing or reordered request fails too.
  EXPECT_EQ(player.requests, expected);
}

TEST(MovieCalls, AStatusIsPassedOnAndNoPlayerFails) {
  RecordingPlayer player;
  player.status = -3;
  player.answer = "7";
  // A marker: the player's answer "7" would replace it if the answer were read despite the failed
  // status.
  float value = 99;
  EXPECT_EQ(InvokeMovieFunctionGetNumber(&player, "f", value), -3);
  EXPECT_EQ(value, 99) << "a failed call leaves the value";
  // Without a player there is nobody to return a status, so the caller gets this constant instead.
  EXPECT_EQ(InvokeMovieFunctionString(nullptr, "f", "a"), kNoPlayerStatus);
  EXPECT_EQ(InvokeMovieFunctionGetNumber(nullptr, "f", value), kNoPlayerStatus);
}

// The element's name matches in either case and a bare number is accepted. Missing, cut off or
// non-numeric content gives 0, as does nan, while 1e999 is held to the largest float.
TEST(MovieCalls, NumberAnswersAreRead) {
  struct Case {
    const char* answer;
    float value;
  } cases[] = {
      {"<NUMBER>12.5</number>", 12.5f}, {"", 0.0f},           {"<number></number>", 0.0f},
      {"<number>-3</NUMBER>", -3.0f},   {"42", 42.0f},        {"<number>", 0.0f},
      {"</number>", 0.0f},              {"<string>x</string>", 0.0f},
      {"<number>1e999</number>", 3.4028235e38f}, {"<number>nan</number>", 0.0f},
      {"<num", 0.0f},
  };
  RecordingPlayer player;
  for (const Case& c : cases) {
    player.answer = c.answer;
    // No case expects -1, so a value left untouched fails the comparison.
    float value = -1;
    EXPECT_EQ(InvokeMovieFunctionGetNumber(&player, "get", value), 0);
    EXPECT_FLOAT_EQ(value, c.value) << c.answer;
  }
  // One player serves all eleven cases, so this is the request of the first; a getter sends no
  // arguments.
  EXPECT_EQ(player.requests.front(),
            "<invoke name='get' returntype='xml'><arguments></arguments></invoke>");
}

TEST(PublishCallbacks, NameStringsAndUrlsAreGatheredInOrder) {
  const PublishCallback call = ParsePublishCallback(
      "<invoke name='PublishWindowPrepareFiles' returntype='xml'><arguments>"
      "<string>one &amp; <b>two</b></string><url>file:///a</url><number>3</number>"
      "<string></string><url>file:///b</url></arguments></invoke>");
  // The name comes from the attribute of the root element.
  EXPECT_EQ(call.name, "PublishWindowPrepareFiles");
  // The entity is decoded and the text inside the nested element is joined in, giving "one & two".
  // The empty string keeps its place, so later arguments do not shift.
  EXPECT_EQ(call.strings, (std::vector<std::string>{"one & two", ""}));
  // The number between the two URLs lands in neither list.
  EXPECT_EQ(call.urls, (std::vector<std::string>{"file:///a", "file:///b"}));

  // The capital letters make both elements unknown, yet the text is well formed, so the result is
  // empty and nothing is thrown.
  const PublishCallback other = ParsePublishCallback("<Invoke name='x'><String>s</String></Invoke>");
  EXPECT_TRUE(other.name.empty()) << "names are compared exactly";
  EXPECT_TRUE(other.strings.empty());
}

TEST(PublishCallbacks, MalformedTextsThrowTheirMessages) {
  // Covers empty text, an unclosed element, crossed elements, plain text and a document that
  // declares an external entity. The last must fail like the others and not have the file's
  // content put in.
  for (const char* text : {"", "<invoke name='x'>", "<invoke><string>a</invoke>", "plain",
                           "<!DOCTYPE d [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><d>&e;</d>"}) {
    try {
      ParsePublishCallback(text);
      // Reached only when nothing was thrown.
      ADD_FAILURE() << text;
    } catch (const PublishCallbackError& e) {
      EXPECT_STREQ(e.what(), "Error: An error occurred while parsing the publish callback XML");
    }
  }
  try {
    // Options that break off midway fail as well, with a message of their own that names the
    // options.
    ParsePublishOptions("<options><tempPath>/tmp");
    ADD_FAILURE();
  } catch (const PublishCallbackError& e) {
    EXPECT_STREQ(e.what(),
                 "Error: An error occurred while parsing the publish options callback XML");
  }
}

TEST(PublishCallbacks, OptionsReadAtAnyDepth) {
  // The first flag lies one level deeper than the rest and is still found.
  const KelvraCore::PublishOptions options = ParsePublishOptions(
      "<job><a><applyBatchRenamePreset>TRUE</applyBatchRenamePreset></a>"
      "<batchRenamePresetName>Mine</batchRenamePresetName><xmpRotate>yes</xmpRotate>"
      "<imageQuality>8</imageQuality><tempPath>/tmp/x</tempPath></job>");
  // "TRUE" counts as true, so the value's case does not matter.
  EXPECT_TRUE(options.applyBatchRenamePreset);
  EXPECT_EQ(options.batchRenamePresetName, "Mine");
  // "yes" is not taken for true.
  EXPECT_FALSE(options.xmpRotate);
  EXPECT_EQ(options.imageQuality, 8);
  EXPECT_EQ(options.tempPath, "/tmp/x");
}

TEST(PublishCallbacks, AssetListsAreComposedAndEscaped) {
  // Without assets the root element remains, so the movie still gets a well-formed document.
  EXPECT_EQ(BuildPublishAssetList({}), "<publish></publish>");
  // "e" and a combining acute accent compose to "é".
  const std::vector<PublishAsset> assets = {{"/a/cafe\xCC\x81.jpg", "/t/cafe\xCC\x81.jpg"},
                                            {"/a/R&D <1>.jpg", "/t/it's \"2\".jpg"}};
  // The bytes 65 CC 81 become C3 A9, and all five XML special characters are replaced: the
  // ampersand and both angle brackets in the first path, the apostrophe and the quotes in the
  // second.
  EXPECT_EQ(BuildPublishAssetList(assets),
            "<publish><asset><source>/a/caf\xC3\xA9.jpg</source><rendition>/t/caf\xC3\xA9.jpg"
            "</rendition></asset><asset><source>/a/R&amp;D &lt;1&gt;.jpg</source><rendition>"
            "/t/it&apos;s &quot;2&quot;.jpg</rendition></asset></publish>");
  // What the movie reads back is the path itself.
  const PublishCallback back = ParsePublishCallback(
      "<invoke name='x'><string>" + EscapeXmlText("/a/R&D <1>.jpg") + "</string></invoke>");
  EXPECT_EQ(back.strings.at(0), "/a/R&D <1>.jpg");
}

TEST(PublishCallbacks, ServerUrlsGetAFifthSlash) {
  // Four slashes after the colon become five.
  EXPECT_EQ(RewriteServerFileUrl("file:////srv/a.jpg"), "file://///srv/a.jpg");
  // Three slashes mark a local path, which stays as it is.
  EXPECT_EQ(RewriteServerFileUrl("file:///srv/a.jpg"), "file:///srv/a.jpg");
  // Both occurrences within one longer text are rewritten, not just the first.
  EXPECT_EQ(RewriteServerFileUrl("file:////a file:////b"), "file://///a file://///b");
}

// Stage properties --------------------------------------------------------------------------------

class FakeWindow final : public StageHostWindow {
public:
  bool HasSystemWindow() const override { return system; }
  bool IsActive() const override { return active; }
  bool IsModal() const override { return false; }
  bool IsVisible() const override { return visible; }
  void GetBounds(int32_t& l, int32_t& t, int32_t& r, int32_t& b) const override {
    l = left, t = top, r = right, b = bottom;
  }
  std::string GetTitle() const override { return title; }
  void SetTitle(const std::string& text) override { title = text; }
  void SetVisible(bool value) override { visible = value; }
  // Moves, sizes, placements and closing are logged, since their order matters to the tests; title
  // and visibility are read from the fields.
  void MoveTo(int32_t l, int32_t t, int32_t r, int32_t b) override {
    left = l, top = t, right = r, bottom = b;
    log += "move;";
  }
  // Keeps the upper left corner and moves the other two edges.
  void SizeTo(int32_t w, int32_t h) override {
    right = left + w, bottom = top + h;
    log += "size;";
  }
  // Logs the mode but leaves the bounds alone, so tests can still check the size that was set
  // before.
  void AutoPosition(int32_t mode) override { log += "auto" + std::to_string(mode) + ";"; }
  void CloseAndDelete() override { log += "close;"; }

  bool system = true;
  bool active = true;
  bool visible = true;
  // 400 wide and 300 high; the expected values of property 2 follow from these.
  int32_t left = 100, top = 50, right = 500, bottom = 350;
  std::string title = "Stage";
  std::string log;
};

class FakePane final : public StageClient {
public:
  bool IsOutsideBrowserWindow() const override { return outside; }
  StageHostWindow* GetStageHostWindow() override { return &window; }
  // Written into the window's log, so its order relative to sizing and placing shows.
  void SyncStageWindow() override { window.log += "sync;"; }
  // The request "throw" raises the parse error, which lets a test reach the handler's exception
  // path; other texts are recorded and answered.
  std::optional<std::string> HandleExternalCall(intptr_t, const std::string& request) override {
    if (request == "throw")
      throw PublishCallbackError("bad");
    calls.push_back(request);
    return std::string("answer");
  }
  // Null until a test sets child, which plays the case where no window could be made.
  StageClient* MakeStageWindow() override { return child; }
  bool HasStageView() const override { return true; }

  bool outside = true;
  FakeWindow window;
  std::vector<std::string> calls;
  StageClient* child = nullptr;
};

class StageLog : public ::testing::Test {
protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/kelvra-stage-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    const char* old = std::getenv("XDG_DATA_HOME");
    savedSet = old != nullptr;
    // Copied now, as the pointer from getenv need not survive the setenv that follows. savedSet
    // tells an unset variable from an empty one.
    saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    // Comes after the variable is set, because the log is expected below that folder.
    ASSERT_NE(KelvraCommon::CreateLog(nullptr), nullptr);
  }
  void TearDown() override {
    // Closed before its folder is removed.
    KelvraCommon::CloseLog();
    (void)std::system(("rm -rf '" + root + "'").c_str());
    // A variable that was unset before is unset again, not left as an empty string.
    savedSet ? (void)::setenv("XDG_DATA_HOME", saved.c_str(), 1) : (void)::unsetenv("XDG_DATA_HOME");
  }
  // Opens the file anew on each call and returns everything logged since SetUp, so messages of
  // earlier steps in a test are still in the text.
  std::string LogText() {
    std::ifstream in(root + "/data/Tovik/Kelvra ZS5/KelvraLog.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string root;
  std::string saved;
  bool savedSet = false;
};

TEST_F(StageLog, PropertiesAnswerTheirValues) {
  FakePane pane;
  // Property 2 gives the centre and the size: 100 + 400 / 2 = 300 across, 50 + 300 / 2 = 200 down,
  // then 400 by 300.
  struct Case {
    uint32_t number;
    StageValue value;
  } cases[] = {
      {0, true},
      {1, false},
      {2, StageRect{300, 200, 400, 300}},
      {3, uint32_t{0}},
      {4, StagePoint{1024, 1024}},
      {5, StagePoint{10, 10}},
      {6, std::string("Stage")},
      {7, true},
      {8, uint32_t{0}},
      {258, false},
  };
  for (const Case& c : cases) {
    // A fresh value for each row, so a result of the row before cannot pass for this one.
    std::optional<StageValue> value;
    EXPECT_EQ(HandleStageGetProperty(&pane, c.number, true, value), kStageNoErr) << c.number;
    EXPECT_EQ(value, std::optional<StageValue>(c.value)) << c.number;
  }
  std::optional<StageValue> value;
  // The window itself is still visible; only the stage's own flag differs from the table's row 7.
  EXPECT_EQ(HandleStageGetProperty(&pane, 7, false, value), kStageNoErr);
  EXPECT_EQ(value, std::optional<StageValue>(false)) << "a hidden stage is not visible";
  // An odd width halves truncated.
  pane.window.right = 501;
  // The width is now 401, and its half is cut to 200, so the centre stays at 300.
  EXPECT_EQ(HandleStageGetProperty(&pane, 2, true, value), kStageNoErr);
  EXPECT_EQ(value, std::optional<StageValue>(StageRect{300, 200, 401, 300}));

  EXPECT_EQ(HandleStageGetProperty(&pane, 9, true, value), kStageEventNotHandled);
  // The variable held the rectangle of the step before, so this also shows that an unhandled
  // number clears it.
  EXPECT_FALSE(value);
  EXPECT_NE(LogText().find("ZPEUtilities::HandleStageGetProperty(): unhandled property 9"),
            std::string::npos);

  // A pane outside the browser window but without a system window cannot answer.
  pane.window.system = false;
  EXPECT_EQ(HandleStageGetProperty(&pane, 0, true, value), kStageEventNotHandled);
  pane.outside = false;
  // The system window is still missing here, so noErr shows that the browser window case is
  // decided first.
  EXPECT_EQ(HandleStageGetProperty(&pane, 0, true, value), kStageNoErr)
      << "inside a browser window: noErr";
  EXPECT_FALSE(value);
  // No pane is no error for a property, whereas HandleStageEvent answers a null pane with not
  // handled.
  EXPECT_EQ(HandleStageGetProperty(nullptr, 0, true, value), kStageNoErr);
}

TEST_F(StageLog, SettablePropertiesChangeTheWindow) {
  FakePane pane;
  EXPECT_EQ(HandleStageSetProperty(&pane, 6, StageValue(std::string("Movie"))), kStageNoErr);
  EXPECT_EQ(pane.window.title, "Movie");
  EXPECT_EQ(HandleStageSetProperty(&pane, 7, StageValue(false)), kStageNoErr);
  EXPECT_FALSE(pane.window.visible);
  // Setting takes the left and top edges with the size, not the centre that reading gives.
  EXPECT_EQ(HandleStageSetProperty(&pane, 2, StageValue(StageRect{10.7, 20.2, 300.5, 200})),
            kStageNoErr);
  EXPECT_EQ(pane.window.left, 10);
  EXPECT_EQ(pane.window.top, 20);
  // The sum is formed before the fraction is cut: 10.7 + 300.5 = 311.2 gives 311, where cutting
  // first would give 310. Likewise 20.2 + 200 gives 220.
  EXPECT_EQ(pane.window.right, 311);
  EXPECT_EQ(pane.window.bottom, 220);
  // The window is moved first and placed afterwards; the title and visibility changes leave no
  // entry.
  EXPECT_EQ(pane.window.log, "move;auto2;");
  EXPECT_EQ(HandleStageSetProperty(&pane, 6, std::nullopt), kStageNoErr) << "no value: nothing";
  EXPECT_EQ(HandleStageSetProperty(&pane, 6, StageValue(true)), kStageNoErr);
  EXPECT_EQ(pane.window.title, "Movie") << "a value of another kind changes nothing";
  // Property 4 can be read but not set, so it is logged as unhandled here.
  EXPECT_EQ(HandleStageSetProperty(&pane, 4, StageValue(true)), kStageEventNotHandled);
  EXPECT_NE(LogText().find("ZPEUtilities::HandleStageSetProperty(): unhandled property 4"),
            std::string::npos);
  pane.outside = false;
  // Inside a browser window the call reports success and leaves the title alone.
  EXPECT_EQ(HandleStageSetProperty(&pane, 6, StageValue(std::string("No"))), kStageNoErr);
  EXPECT_EQ(pane.window.title, "Movie");
}

// Sets the kind alone; the other fields keep their defaults, such as no channel for a new stage.
StageEvent Event(StageEventKind kind) {
  StageEvent event;
  event.kind = kind;
  return event;
}

TEST_F(StageLog, EventsReachThePaneWithTheirRoles) {
  FakePane pane;
  FakePane child;
  StageReply reply;
  StageEvent call = Event(StageEventKind::kCall);
  call.request = "<invoke name='x'/>";
  EXPECT_EQ(HandleStageEvent(&pane, call, reply), kStageNoErr);
  EXPECT_EQ(pane.calls, std::vector<std::string>{"<invoke name='x'/>"});
  // The pane's return value comes back through the reply.
  EXPECT_EQ(reply.answer, std::optional<std::string>("answer"));
  EXPECT_EQ(DispatchExternalCall(7, "direct", &pane), std::optional<std::string>("answer"));
  EXPECT_EQ(pane.calls.back(), "direct");
  EXPECT_EQ(DispatchExternalCall(7, "direct", nullptr), std::nullopt) << "no pane";

  // The fake pane throws on this text. The handler logs the exception and does not let it out to
  // the caller.
  call.request = "throw";
  EXPECT_EQ(HandleStageEvent(&pane, call, reply), kStageNoErr) << "the request had been read";
  EXPECT_NE(LogText().find("ZPEUtilitiesStageEventHandler threw an exception"), std::string::npos);

  StageEvent resize = Event(StageEventKind::kResize);
  resize.size = StagePoint{320.9, 240.2};
  EXPECT_EQ(HandleStageEvent(&pane, resize, reply), kStageNoErr);
  // The window takes its new size before the stage follows it, and placing comes last.
  EXPECT_EQ(pane.window.log, "size;sync;auto2;");
  // 320.9 is cut to 320, not rounded.
  EXPECT_EQ(pane.window.right - pane.window.left, 320);
  pane.outside = false;
  pane.window.log.clear();
  EXPECT_EQ(HandleStageEvent(&pane, resize, reply), kStageNoErr);
  // Closing inside a browser window is accepted but leaves no entry in the log.
  EXPECT_EQ(HandleStageEvent(&pane, Event(StageEventKind::kClose), reply), kStageNoErr);
  EXPECT_EQ(pane.window.log, "sync;") << "inside a browser window only the stage follows";
  pane.outside = true;
  EXPECT_EQ(HandleStageEvent(&pane, Event(StageEventKind::kClose), reply), kStageNoErr);
  // The log was not cleared in between, so the earlier "sync;" still stands in front.
  EXPECT_EQ(pane.window.log, "sync;close;");

  StageEvent stage = Event(StageEventKind::kNewStage);
  // Without a channel the request is refused before a window is asked for; the next two steps add
  // the channel and then the window.
  EXPECT_EQ(HandleStageEvent(&pane, stage, reply), kStageEventNotHandled) << "no channel";
  stage.hasChannel = true;
  EXPECT_EQ(HandleStageEvent(&pane, stage, reply), kStageEventNotHandled) << "no window made";
  pane.child = &child;
  EXPECT_EQ(HandleStageEvent(&pane, stage, reply), kStageNoErr);
  // The new client is handed back as made, by its pointer.
  EXPECT_EQ(reply.newStage, &child);

  StageEvent trace = Event(StageEventKind::kTrace);
  trace.request = "movie says hi";
  EXPECT_EQ(HandleStageEvent(&pane, trace, reply), kStageNoErr);
  EXPECT_NE(LogText().find("movie says hi\n"), std::string::npos);
  // A kind without a handler is passed back so the caller can deal with it.
  EXPECT_EQ(HandleStageEvent(&pane, Event(StageEventKind::kOther), reply),
            kStageEventNotHandled);
  // The request still says "throw", but without a pane nothing is called.
  EXPECT_EQ(HandleStageEvent(nullptr, call, reply), kStageEventNotHandled);
}

// Movie and web panes -----------------------------------------------------------------------------

class FakeStage final : public MovieStage {
public:
  // Keeps a reference, so the log string must outlive the stage; the tests declare it before their
  // panes.
  explicit FakeStage(std::string& log) : fLog(log) {}
  bool LoadMovieFile(const std::string& path) override {
    fLog += "movie " + path + ";";
    return false; // no movie player here
  }
  bool LoadComponent(const std::string& folder) override {
    fLog += "component " + folder + ";";
    return true;
  }
  void SetVisible(bool visible) override { fLog += visible ? "show;" : "hide;"; }
  void SetBounds(int32_t l, int32_t t, int32_t r, int32_t b) override {
    fLog += "bounds " + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) +
            "," + std::to_string(b) + ";";
  }
  // Leaves the answer untouched and reports success, so the request text is what the tests look
  // at.
  int32_t CallExternalInterface(const std::string& request, std::string&) override {
    fLog += request + ";";
    return 0;
  }
  void FocusStage(bool next) override { fLog += next ? "next;" : "focus;"; }
  bool SendEditCommand(int32_t command) override {
    fLog += "edit " + std::to_string(command) + ";";
    // Accepts every command but clear, so a refusal by the stage can be told apart.
    return command != kStageClear;
  }

private:
  std::string& fLog;
};

VimblePane::StageMaker Maker(std::string& log) {
  // Each stage made writes to the same log, so a second stage would show up in it.
  return [&log](VimblePane&) { return std::make_unique<FakeStage>(log); };
}

TEST(MoviePanes, MoviesAndComponentsLoadByTheirPaths) {
  EXPECT_TRUE(IsMovieFilePath("movie.VMF"));
  EXPECT_TRUE(IsMovieFilePath("/a/b.vmf"));
  // The ending counts only with its dot; a file simply named "vmf" is treated as a component.
  EXPECT_FALSE(IsMovieFilePath("/a/vmf"));
  EXPECT_FALSE(IsMovieFilePath("/a/Component"));

  std::string log;
  FakeWindow window;
  VimblePane unplaced(nullptr, Maker(log));
  EXPECT_FALSE(unplaced.LoadMovie("/r/Component")) << "no window, no stage";
  EXPECT_TRUE(log.empty());

  VimblePane pane(&window, Maker(log));
  EXPECT_FALSE(pane.LoadMovie("movie.VMF"));
  // The stage is hidden before loading, so nothing half loaded shows.
  EXPECT_EQ(log, "hide;movie movie.VMF;");
  // The stage exists by now, but a failed load does not make it a player.
  EXPECT_EQ(pane.GetPlayer(), nullptr);
  log.clear();
  EXPECT_TRUE(pane.LoadMovie("/r/Component"));
  // No second "hide;" appears, so the stage made for the failed movie is used again.
  EXPECT_EQ(log, "component /r/Component;");
  // Only the successful load asked for a redraw.
  EXPECT_EQ(pane.RedrawCount(), 1);
  log.clear();
  EXPECT_TRUE(pane.LoadMovie("/r/Other"));
  EXPECT_EQ(log, "") << "a pane with a player loads nothing new";
  EXPECT_EQ(pane.RedrawCount(), 2) << "but is laid out and redrawn";
  // The new path is remembered although the stage was not asked to load it.
  EXPECT_EQ(pane.GetMovieSpec(), "/r/Other");

  pane.SetPaneBounds(10, 20, 110, 220);
  pane.Draw();
  pane.Draw();
  // The second Draw adds nothing, as the bounds have not changed since the first.
  EXPECT_EQ(log, "bounds 10,20,110,220;show;") << "placed once after a change";
  EXPECT_EQ(pane.CallMovieFunction("f", "a"), 0);
  EXPECT_EQ(pane.HandleExternalCall(0, "x"), std::nullopt) << "no host callback";
  pane.SetHostCallback([](intptr_t, const std::string& r) { return std::optional<std::string>(r + "!"); });
  EXPECT_EQ(pane.HandleExternalCall(0, "x"), std::optional<std::string>("x!"));
  EXPECT_TRUE(pane.IsOutsideBrowserWindow());
  pane.SetInBrowserWindow(true);
  EXPECT_FALSE(pane.IsOutsideBrowserWindow());
}

TEST(MoviePanes, TheStageTakesTheKeyboardOutsideBrowserWindows) {
  std::string log;
  FakeWindow window;
  VimblePane pane(&window, Maker(log));
  ASSERT_TRUE(pane.LoadMovie("/r/Component"));
  log.clear();
  // A process-wide flag that another test may have left set, so it is put into a known state.
  Tarvo::CProcess::gEmbeddedVimbleHasFocus = false;
  EXPECT_FALSE(pane.HandleKeyboard(kTabKeyCode)) << "without the focus keys go to the pane";
  // Without the focus the answer is a definite no, which differs from the empty answer for clear
  // below.
  EXPECT_EQ(pane.EnableEditCommand(kStageCopy), std::optional<bool>(false));
  pane.SetInBrowserWindow(true);
  pane.Activate();
  EXPECT_FALSE(Tarvo::CProcess::gEmbeddedVimbleHasFocus) << "inside a browser window: nothing";
  pane.SetInBrowserWindow(false);
  pane.Activate();
  EXPECT_TRUE(Tarvo::CProcess::gEmbeddedVimbleHasFocus);
  EXPECT_TRUE(pane.HandleKeyboard(12)) << "every key is handled";
  EXPECT_TRUE(pane.HandleKeyboard(kTabKeyCode));
  // Activating gave "focus;" and Tab gave "next;". Key 12 was reported as handled but sent nothing
  // to the stage.
  EXPECT_EQ(log, "focus;next;");
  EXPECT_EQ(pane.EnableEditCommand(kStageCopy), std::optional<bool>(true));
  EXPECT_EQ(pane.EnableEditCommand(kStageSelectAll), std::optional<bool>(true));
  EXPECT_EQ(pane.EnableEditCommand(kStageClear), std::nullopt) << "not answered";
  EXPECT_TRUE(pane.HandleEditCommand(kStagePaste));
  EXPECT_FALSE(pane.HandleEditCommand(kStageClear));
  pane.DeactivateStage();
  EXPECT_FALSE(Tarvo::CProcess::gEmbeddedVimbleHasFocus);

  log.clear();
  // A click moves the keyboard to the stage and is still reported as not handled.
  EXPECT_EQ(HandleStageWindowEvent(&pane), kStageEventNotHandled);
  EXPECT_TRUE(Tarvo::CProcess::gEmbeddedVimbleHasFocus);
  EXPECT_EQ(log, "focus;");
  // A null pane gives a constant of its own, from the window events and not the stage events.
  EXPECT_EQ(HandleStageWindowEvent(nullptr), kStageWindowEventNotHandled);
  // Clears the process-wide flag, so the next pane starts without the focus.
  pane.DeactivateStage();
  // Nothing was loaded into this pane, so its stage was never made.
  VimblePane empty(&window, Maker(log));
  EXPECT_FALSE(empty.HandleEditCommand(kStageCopy)) << "no stage";
}

TEST(MoviePanes, WebPagesGoToTheHarness) {
  std::string log;
  FakeWindow window;
  HTMLPane pane(&window, Maker(log), "/res");
  EXPECT_FALSE(pane.SetScaleOnResize(true)) << "no player yet";
  EXPECT_TRUE(pane.SetURL("http://127.0.0.1:8080/a.html"));
  // The harness is loaded from the resource folder first, since the calls need a player; the page
  // comes next and the scaling after it.
  EXPECT_EQ(log,
            "hide;component /res/HTMLHarness;"
            "<invoke name='setURL' returntype='xml'><arguments><string>http://127.0.0.1:8080/a.html"
            "</string></arguments></invoke>;"
            "<invoke name='setScaleOnResize' returntype='xml'><arguments><true/></arguments></invoke>;");
  log.clear();
  EXPECT_TRUE(pane.SetURL("/srv/page.html"));
  EXPECT_NE(log.find("<string>file:///srv/page.html</string>"), std::string::npos) << log;
  // https, an upper-case scheme and a relative path are all refused by an exception, not by a
  // false result.
  for (const char* text : {"https://x", "HTTP://x", "page.html"})
    EXPECT_THROW(pane.SetURL(text), KelvraCore::URL::InvalidPath) << text;

  HTMLPane unplaced(nullptr, Maker(log), "/res");
  // The address is valid, so the false comes from the missing window.
  EXPECT_FALSE(unplaced.SetURL("http://x/"));
}

} // namespace
} // namespace KelvraUI
