//===- application/webpanels/tests/engine/WebPanelsEngineTests.cpp --------===//
//
// The movie panes on the real web engine, under Xvfb: the Export panel's
// and the progress window's program sides answer a test movie
// (tests/engine/PublishPanel, a component making every call of their
// tables), and the web pane shows a page through the HTMLHarness.
//
// Run as root (CI), the engine refuses to start with its sandbox on: this
// program alone turns it off then (QTWEBENGINE_DISABLE_SANDBOX=1) and says
// so. Waits have no time limit of their own: ctest's timeout ends a test
// that never gets its answer.
//
//===----------------------------------------------------------------------===//
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PrivateTestFolder.h"
#include "application/webpanels/MoviePaneViews.h"
#include "application/webpanels/PublishPanes.h"
#include "application/webpanels/WebStage.h"
#include "core/services/URL.h"
#include "framework/tests/WindowTestSupport.h"
#include "platform/loop/PlatLoop.h"

namespace KelvraUI {
namespace {

using Tarvo::CRectL;

// Given to the panes as their resources folder, so that they load the test movie below it and not
// the program's own page.
const std::string kEngineFolder = KELVRA_WEBPANELS_ENGINE_TESTS;

// A real window on the screen for the panes. The tests create their views with new, pass the
// window in as their parent and don't delete them; the destructor takes the window apart.
class HostWindow : public Tarvo::CWindow {
public:
  HostWindow()
      : Tarvo::CWindow(nullptr, Tarvo::kWin_Document, Tarvo::CFlags<unsigned long>(Tarvo::kWin_CanMove),
                       Tarvo::CWindowState(Tarvo::kWinState_Normal, CRectL(100, 100, 600, 500)), Tarvo::CObjID(),
                       false) {
    BuildWindow();
    Open();
    Show();
  }
  ~HostWindow() override { DestructWindow(); }
};

// Runs the event loop in slices of 0.02 until done holds. The page's calls and answers arrive
// through that loop, so a plain sleep would wait for ever. done is asked before the first slice
// and again after each one, so it has to bear being repeated.
template <class F> void WaitUntil(F done) {
  while (!done())
    plat::RunCurrentEventLoop(0.02);
}

// Needs a movie that has loaded and plays on a WebStage; the tests assert that there is a player
// before they call this.
plat::Stage& StageOf(VimblePaneView& view) {
  auto* stage = dynamic_cast<WebStage*>(view.GetMovie().GetPlayer());
  EXPECT_NE(stage, nullptr);
  return stage->GetStage();
}

/// The calls the movie received, in order.
std::vector<std::string> Received(plat::Stage& stage) {
  // The calls are XML text, in which the character U+0001 may not occur, so it parts them without
  // escaping. An evaluation without a result counts as no calls.
  const std::string joined = stage.Evaluate("window.received.join('\\u0001')").value_or("");
  std::vector<std::string> calls;
  size_t start = 0;
  // "a", the mark and "b" give "a" at 0, then start 2 finds no further mark, takes "b" and stops.
  // The test for an empty string keeps "no calls" from turning into one empty call.
  while (!joined.empty() && start <= joined.size()) {
    const size_t end = joined.find('\x01', start);
    calls.push_back(joined.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return calls;
}

// The closing quote is part of the prefix, so a name doesn't also count the longer names that
// begin with it.
size_t CountNamed(const std::vector<std::string>& calls, const std::string& name) {
  size_t n = 0;
  for (const std::string& call : calls)
    n += call.rfind("<invoke name='" + name + "'", 0) == 0 ? 1 : 0;
  return n;
}

void WaitFor(plat::Stage& stage, const std::string& flag) {
  // The page sets the flag when a run of its calls is through. A flag not yet set compares as
  // false, and an evaluation without a result isn't "true" either, so both just wait on.
  WaitUntil([&] { return stage.Evaluate("String(window.done['" + flag + "'] === true)") == "true"; });
}

/// The program's calls into the page and its answers to the page's calls
/// travel apart: the calls come in order, but may come after the answers.
void WaitForCalls(plat::Stage& stage, const std::string& name, size_t count) {
  // At least and not exactly: further calls may come in between two looks, and a wait for equality
  // could then miss its moment.
  WaitUntil([&] { return CountNamed(Received(stage), name) >= count; });
}

using WebPanelsEngine = Tarvo::testing::WindowTest;

TEST_F(WebPanelsEngine, TheExportPanelAnswersItsMovieOnTheEngine) {
  HostWindow window;
  auto* view = new VimblePaneView(window, CRectL(10, 10, 410, 310), Tarvo::kView_Bullseye, Tarvo::kBind_Sizeable,
                                  Tarvo::CObjID());
  view->InitializeHierarchy();
  // The services below write into these by reference, so they stand before the program, which is
  // destroyed first.
  std::vector<std::string> reveals, jobs, questions;
  int renameDialogs = 0;
  PublishPanelServices services;
  services.initInputs = [] { return PublishInitInputs(); };
  services.resourcesFolder = [] { return kEngineFolder; };
  services.batchRenamePresetNames = [] { return std::vector<std::string>{"Web", "Print"}; };
  // The second name is empty on purpose, to go through the list together with a usual one.
  services.metadataTemplateNames = [] { return std::optional<std::vector<std::string>>({"Studio", ""}); };
  services.revealFile = [&](const std::string& path) {
    reveals.push_back(path);
    return true;
  };
  services.runBatchRenameDialog = [&] { ++renameDialogs; };
  // Answers no: the movie must hear "false" through handleDeletePreset, as the end of this test
  // checks.
  services.askDeletePreset = [&](const std::string& question) {
    questions.push_back(question);
    return false;
  };
  services.sendJobToProgressWindow = [&](const std::string& job) { jobs.push_back(job); };
  PublishVimblePane program(*view, services);
  // The way in for the page's calls: the movie hands each request to the program, whose return
  // value is the answer. Set before the event loop runs, so no call from the starting page is
  // missed.
  view->GetMovie().SetHostCallback(
      [&](intptr_t context, const std::string& request) { return program.HandleExternalCall(context, request); });

  // Files added while the movie starts: the second addition replaces the
  // first, and goes once the movie is ready.
  program.AddFilesToPublish("Disk", "svc", "preset", {"/a.jpg", "/b.jpg"});
  program.AddFilesToPublish("Disk", "svc", "preset", {"/c.jpg"});
  ASSERT_NE(view->GetMovie().GetPlayer(), nullptr) << "the test movie loaded as a component";
  plat::Stage& stage = StageOf(*view);
  WaitFor(stage, "start");
  EXPECT_TRUE(program.IsMovieReady());
  // The start flag alone isn't enough, as the files travel apart from the answers and may arrive
  // after it.
  WaitForCalls(stage, "addFilesToPublish", 1);

  std::vector<std::string> calls = Received(stage);
  ASSERT_EQ(CountNamed(calls, "setApplicationInitValues"), 1u);
  // Property 0 tells the page which of the two it serves: "panel" here, "window" in the progress
  // test.
  EXPECT_NE(calls[0].find("<property id='0'><string>panel</string></property>"), std::string::npos) << calls[0];
  EXPECT_NE(calls[0].find("<property id='5'><string>14079702</string></property>"), std::string::npos);
  EXPECT_NE(calls[0].find("<property id='7'><string>1</string></property>"), std::string::npos);
  ASSERT_EQ(CountNamed(calls, "addFilesToPublish"), 1u);
  // One call with /c.jpg alone: the first addition with /a.jpg and /b.jpg was replaced, not
  // joined.
  EXPECT_EQ(calls[1], "<invoke name='addFilesToPublish' returntype='xml'><arguments><array>"
                      "<property id='0'><string>Disk</string></property>"
                      "<property id='1'><string>svc</string></property>"
                      "<property id='2'><string>preset</string></property>"
                      "<property id='3'><string>/c.jpg</string></property></array></arguments></invoke>");

  // Every call of the Export table.
  stage.Evaluate("runCalls('panel')");
  WaitFor(stage, "panel");
  // Waits for the last call of the run, since calls arrive in order: once it is here, so are those
  // before it.
  WaitForCalls(stage, "handleDeletePreset", 1);
  calls = Received(stage);
  // Exact lists and not just their first items, so that a call that should be ignored shows up as
  // an extra entry.
  EXPECT_EQ(reveals, std::vector<std::string>{"/x/y.jpg"}) << "two paths reveal nothing";
  EXPECT_EQ(jobs, std::vector<std::string>{"job-1"}) << "a job without its text is ignored";
  EXPECT_EQ(questions, std::vector<std::string>{"Delete the preset?"});
  EXPECT_EQ(renameDialogs, 1);
  EXPECT_EQ(CountNamed(calls, "setMetadataTemplateList"), 1u);
  EXPECT_EQ(CountNamed(calls, "setBatchRenamePresetList"), 1u);
  EXPECT_EQ(calls.back(), "<invoke name='handleDeletePreset' returntype='xml'><arguments>"
                          "<string>false</string></arguments></invoke>");
  EXPECT_FALSE(program.HasPendingJobs()) << "the lower-case name is ignored; the last call clears the flag";
}

TEST_F(WebPanelsEngine, TheProgressWindowRunsItsMovieOnTheEngine) {
  HostWindow window;
  auto* view = new VimblePaneView(window, CRectL(0, 0, 400, 300), Tarvo::kView_Bullseye, Tarvo::kBind_Sizeable,
                                  Tarvo::CObjID());
  view->InitializeHierarchy();
  // Relies on TMPDIR being set, since a path can't be made from a null pointer.
  const std::string temp = std::filesystem::path(std::getenv("TMPDIR")) / "renditions";
  std::filesystem::create_directories(temp);
  std::vector<std::string> looked, events, revealed;
  std::vector<std::vector<std::string>> started;
  PublishProgressServices services;
  services.initInputs = [] { return PublishInitInputs(); };
  services.resourcesFolder = [] { return kEngineFolder; };
  // Knows just one of the two files the movie asks about. The other gets an empty path and has to
  // drop out of the job, which is why one file is started below.
  services.lookupLiveFile = [&](const std::string& url) {
    looked.push_back(url);
    return url == "file:///b.jpg" ? std::string("/b.jpg") : std::string();
  };
  // The checks in here see the options as read from the movie's call; a failure is reported
  // although it happens inside a callback.
  services.startPublish = [&](const std::vector<std::string>& files, const KelvraCore::PublishOptions& options) {
    started.push_back(files);
    EXPECT_TRUE(options.applyBatchRenamePreset);
    EXPECT_EQ(options.imageQuality, 8);
    return true;
  };
  services.broadcastJobEvent = [&](const std::string& event) { events.push_back(event); };
  services.revealPath = [&](const std::string& path) { revealed.push_back(path); };
  PublishProgressVimblePane program(*view, services);
  view->GetMovie().SetHostCallback(
      [&](intptr_t context, const std::string& request) { return program.HandleExternalCall(context, request); });

  // Queued before the movie is ready: sent at once and again after.
  program.AddPublishJobToQueue("job-1");
  ASSERT_NE(view->GetMovie().GetPlayer(), nullptr);
  plat::Stage& stage = StageOf(*view);
  WaitFor(stage, "start");
  // Two deliveries of the same job are expected: the one sent at once and the repeat when the
  // movie becomes ready.
  WaitForCalls(stage, "addPublishJobToQueue", 2);
  std::vector<std::string> calls = Received(stage);
  ASSERT_EQ(CountNamed(calls, "addPublishJobToQueue"), 2u);
  ASSERT_EQ(CountNamed(calls, "setApplicationInitValues"), 1u);
  // The movie may ask for its values before or after the first job.
  for (const std::string& call : calls)
    if (CountNamed({call}, "setApplicationInitValues") == 1)
      EXPECT_NE(call.find("<property id='0'><string>window</string></property>"), std::string::npos) << call;
  // The job's repeat comes last, whatever the order of the calls before it.
  EXPECT_EQ(calls.back(), "<invoke name='addPublishJobToQueue' returntype='xml'><arguments>"
                          "<string>job-1</string></arguments></invoke>");
  EXPECT_TRUE(program.IsMovieReady());

  // Every call of the progress table.
  stage.Evaluate("runCalls('window', " + std::string("'") + temp + "')");
  WaitFor(stage, "window");
  // Both URLs are looked up, in the order the movie gave them and with their slashes untouched.
  EXPECT_EQ(looked, (std::vector<std::string>{"file://///srv/a.jpg", "file:///b.jpg"}));
  EXPECT_EQ(started, std::vector<std::vector<std::string>>{{"/b.jpg"}}) << "one job: the call without files is ignored";
  EXPECT_EQ(events, (std::vector<std::string>{"start-1", "update-1", "finish-1"}));
  EXPECT_EQ(revealed, std::vector<std::string>{"/tmp/out"});
  EXPECT_FALSE(program.HasPendingJobs());

  // The operator's renditions go back escaped, and the list as the call's
  // text, escaped once more.
  program.OnOperatorFinished(kPublishOperatorCompleted, {{"/s/a<b&c.jpg", "/t/a<b&c.jpg"}});
  // Two rounds of escaping are at work: "a<b" becomes "a&lt;b" inside the asset list, and the list
  // as a string argument turns that into "a&amp;lt;b". The page undoes one round when it reads the
  // argument, and its XML parser the other.
  WaitUntil([&] { return CountNamed(Received(stage), "filePrepComplete") == 1; });
  EXPECT_EQ(Received(stage).back(),
            "<invoke name='filePrepComplete' returntype='xml'><arguments><string>"
            + EscapeXmlText("<publish><asset><source>/s/a&lt;b&amp;c.jpg</source><rendition>/t/a&lt;b&amp;c.jpg"
                            "</rendition></asset></publish>")
            + "</string></arguments></invoke>");
}

// A file that isn't there reads as "", so this can be asked again and again while a test waits for
// the page to have it written.
std::string FileText(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The program's own Export page: a preset chosen in the File menu brings
// its values, one saved in the page becomes a preset file, one deleted
// after the question goes, and a module turned off in Manage Modules is
// written where the service list reads it and exports nothing more.
TEST_F(WebPanelsEngine, TheExportPageKeepsPresetsAndTurnsModulesOff) {
  HostWindow window;
  auto* view = new VimblePaneView(window, CRectL(10, 10, 410, 460), Tarvo::kView_Bullseye, Tarvo::kBind_Sizeable,
                                  Tarvo::CObjID());
  view->InitializeHierarchy();
  const std::string root = std::filesystem::path(std::getenv("TMPDIR")) / "export-page";
  const std::string presets = root + "/Export Presets";
  const std::string prefs = root + "/Preferences";
  std::filesystem::create_directories(presets);
  // The unnamed stream closes at the end of the statement, so the file is complete before the page
  // asks for its presets. The file name joins the preset and its service with "[&]", and the call
  // to AddFilesToPublish below names the same two.
  std::ofstream(presets + "/Small[&]Computer.preset") << "{\"folder\":\"/tmp/small\",\"longEdge\":\"200\"}";
  std::vector<std::string> questions;
  PublishPanelServices services;
  services.initInputs = [] { return PublishInitInputs(); };
  // The program's own source folder, so this test runs the real Export page instead of the test
  // movie.
  services.resourcesFolder = [] { return std::string(KELVRA_WEBPANELS_SOURCE); };
  services.batchRenamePresetNames = [] { return std::vector<std::string>(); };
  services.askDeletePreset = [&](const std::string& question) {
    // Answers yes, so that the deletion goes through and the file must vanish.
    questions.push_back(question);
    return true;
  };
  services.presetsFolder = [&] { return presets; };
  services.modulesFolder = [&] { return prefs; };
  PublishVimblePane program(*view, services);
  view->GetMovie().SetHostCallback(
      [&](intptr_t context, const std::string& request) { return program.HandleExternalCall(context, request); });
  program.AddFilesToPublish("Small", "Computer", "preset", {"/a.jpg"});
  ASSERT_NE(view->GetMovie().GetPlayer(), nullptr) << "the Export page loaded";
  plat::Stage& stage = StageOf(*view);
  // Gives "" while the evaluation has no result, as before the page is ready, so the waits can use
  // it from the start.
  const auto value = [&](const std::string& id) {
    return stage.Evaluate("document.getElementById('" + id + "').value").value_or("");
  };
  const auto text = [&](const std::string& id) {
    return stage.Evaluate("document.getElementById('" + id + "').textContent").value_or("");
  };
  // The field takes the preset file's value once the preset is loaded; the checks below rely on
  // that having happened.
  WaitUntil([&] { return value("field-longEdge") == "200"; });
  EXPECT_EQ(value("field-folder"), "/tmp/small");
  EXPECT_EQ(text("destination"), "Small (Hard Drive)");
  EXPECT_EQ(value("preset-list"), "Small");

  // Setting a value from script fires no input or change event, so the page has to read the fields
  // when the save button is clicked.
  stage.Evaluate("document.getElementById('field-longEdge').value = '900';"
                 "document.getElementById('preset-name').value = 'Big';"
                 "document.getElementById('save-preset').click()");
  const std::string big = presets + "/Big[&]Computer.preset";
  // Waits for both sides: the file is written by the program, and the list is brought up to date
  // in the page, maybe later.
  WaitUntil([&] { return std::filesystem::exists(big) && value("preset-list") == "Big"; });
  EXPECT_NE(FileText(big).find("\"longEdge\":\"900\""), std::string::npos) << FileText(big);
  stage.Evaluate("document.getElementById('delete-preset').click()");
  WaitUntil([&] { return !std::filesystem::exists(big); });
  EXPECT_EQ(questions, std::vector<std::string>{"Delete the export preset \u201cBig\u201d?"});
  // Deleting the chosen preset leaves the other file alone.
  EXPECT_TRUE(std::filesystem::exists(presets + "/Small[&]Computer.preset"));

  program.RunPreferences();
  WaitUntil([&] { return stage.Evaluate("String(document.getElementById('modules').hidden)") == "false"; });
  // Clicks the first module's box as a user would, which turns it off, then closes the list.
  stage.Evaluate("document.querySelector('#module-list input').click();"
                 "document.getElementById('modules-done').click()");
  // The name appears in the file once the choice is written. The page's button follows separately,
  // so it gets a wait of its own.
  WaitUntil([&] { return FileText(prefs + "/Export Panel.xml").find("Computer_Upload") != std::string::npos; });
  WaitUntil([&] { return stage.Evaluate("String(document.getElementById('export').disabled)") == "true"; });
  // Files for the module just turned off: the page must say so and keep the export button
  // disabled.
  program.AddFilesToPublish("Computer", "Computer", "service", {"/b.jpg"});
  WaitUntil([&] { return text("panel-status").find("turned off") != std::string::npos; });
  EXPECT_EQ(stage.Evaluate("String(document.getElementById('export').disabled)"), "true");
}

TEST_F(WebPanelsEngine, TheWebPaneShowsAPageThroughItsHarness) {
  HostWindow window;
  auto* view = new VimblePaneView(window, CRectL(0, 0, 400, 300), Tarvo::kView_NoOptions, Tarvo::kBind_Sizeable,
                                  Tarvo::CObjID());
  view->InitializeHierarchy();
  // Stands before the pane, which is given its address, and is therefore destroyed after it.
  FrameworkStageWindow host(*view);
  HTMLPane pane(&host, WebStageMaker([&] { return window.GetOSWindow(); }), KELVRA_WEBPANELS_SOURCE);

  const std::string page = std::filesystem::path(std::getenv("TMPDIR")) / "page.html";
  // Closed at the end of the statement, so the file is whole before it loads. The script notes the
  // type of qt while the page loads, which shows whether a channel object was there for it.
  std::ofstream(page) << "<!DOCTYPE html><html><head><title>a page</title></head>"
                         "<body><script>window.seen = typeof qt;</script></body></html>";
  ASSERT_TRUE(pane.SetURL(page));
  // A cast to a reference throws when the player is something else, so a wrong player fails the
  // test here.
  auto& stage = dynamic_cast<WebStage&>(*pane.GetPlayer()).GetStage();
  WaitUntil([&] { return stage.Evaluate("document.title") == "a page"; });
  EXPECT_EQ(stage.Evaluate("window.seen"), "undefined") << "a page gets no channel";
  EXPECT_TRUE(pane.SetScaleOnResize(true));
  EXPECT_TRUE(stage.GetScaleOnResize());
  // The pane takes paths to local pages; an address on the web is refused with an exception and
  // not with false.
  EXPECT_THROW(pane.SetURL("https://x"), KelvraCore::URL::InvalidPath);

  // A movie file is tried as a movie, which cannot play here; a folder
  // loads as a component.
  VimblePane movie(&host, WebStageMaker([&] { return window.GetOSWindow(); }));
  EXPECT_FALSE(movie.LoadMovie(kEngineFolder + "/movie.VMF"));
  EXPECT_TRUE(movie.LoadMovie(kEngineFolder + "/PublishPanel"));
}

} // namespace
} // namespace KelvraUI

// The order counts: the private folder comes first because the tests write files, and the
// environment and the stage module are set before the first test can start an engine. Without a
// private folder nothing runs and the program fails.
int main(int argc, char** argv) {
  if (kelvra_testing::EnterPrivateTestFolder().empty())
    return 1;
  // The last argument 0 keeps flags the caller has already set.
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
  plat::SetStageModulePath(KELVRA_STAGE_MODULE);
  if (geteuid() == 0) {
    // Here the 1 overrides whatever the environment says, since as root the engine wouldn't start
    // otherwise. Under other users the variable isn't touched.
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    std::printf("Running as root: the web engine's sandbox is off for this test (QTWEBENGINE_DISABLE_SANDBOX=1).\n");
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
