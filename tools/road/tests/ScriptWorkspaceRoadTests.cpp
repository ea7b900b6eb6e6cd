// ScriptWorkspaceRoadTests.cpp - A start-up script puts a document and a
// tab into Kelvra's workspace: both show in the workspace window under
// their titles, and the calls that cannot be made answer their errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "tools/road/RoadTest.h"

using namespace road;
using namespace std::chrono_literals;

namespace {

class ScriptWorkspaceRoad : public RoadTest {};

// The script adds a document with a line of text and a tab, shows both,
// then tries the calls that fail and names the answers in the title of a
// palette of its own (a script cannot write files).
TEST_F(ScriptWorkspaceRoad, AScriptsDocumentAndTabShowInTheWorkspaceWindow) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 1, false);
  SkipFirstStartQuestion(*home_);
  const std::string scripts = SupportFolder(*home_) + "/Startup Scripts";
  std::filesystem::create_directories(scripts);
  std::ofstream(scripts + "/Workspace.jsx")
      << "#target kelvra\n"
      << "function answer(f) { try { f(); return 'none'; } catch (e) { return String(e.number); } }\n"
      << "var space = Wendlin.workspace;\n"
      << "var notes = space.add('document', 'Logbook');\n"
      << "notes.add('statictext', [10, 10, 380, 30], 'Harbour survey at dawn');\n"
      << "notes.show();\n"
      << "var swatches = space.add('tab', 'Swatches');\n"
      << "swatches.show();\n"
      << "var answers = ['add ' + answer(function () { space.add(); }),\n"
      << "               'menu ' + answer(function () { swatches.menu = notes; }),\n"
      << "               'proxy ' + answer(function () { notes.proxy = new File('" << scripts << "/Workspace.jsx'); }),\n"
      << "               'hide ' + answer(function () { notes.hide(); }),\n"
      << "               'visible ' + notes.visible + ' ' + swatches.visible];\n"
      << "var report = new Window('palette', 'answers: ' + answers.join(', '), [900, 650, 1000, 690]);\n"
      << "report.show();\n";
  auto kelvra = StartKelvra(folder.path);
  ASSERT_TRUE(kelvra->WaitThumbnails(folder.photos, kLongWait));

  const std::optional<Window> report =
      desk_->WaitWindowOf(kelvra->Prog().Pid(), "^answers: ", kShortWait);
  ASSERT_TRUE(report) << "the script's palette of answers did not show (did the script stop early?)";
  // No argument: 20; a menu that is no menu: 47; a proxy file the system
  // has no reference for: 48; a method a document lacks: 24.
  EXPECT_EQ(report->name, "answers: add 20, menu 47, proxy 48, hide 24, visible true true");

  const std::optional<Window> workspace = desk_->WaitWindowOf(kelvra->Prog().Pid(), "^Workspace$", kShortWait);
  ASSERT_TRUE(workspace) << "no workspace window showed";
  // The browser window came up over it; without a window manager the test
  // raises it, as a person's click would.
  road::Run({"xdotool", "windowraise", std::to_string(workspace->id)}, display_->With(BaseEnvironment()));
  // A window raised over another shows what lay there until the program
  // paints it again, which under load comes after the screen has been still
  // for a while: it is read again until its texts show.
  std::optional<Rect> title, line, tab;
  WaitUntil(
      [&] {
        title = kelvra->FindText(*workspace, "Logbook");
        line = kelvra->FindText(*workspace, "Harbour survey at dawn");
        tab = kelvra->FindText(*workspace, "Swatches");
        return title && line && tab;
      },
      kShortWait, 200ms);
  Keep("workspace", desk_->Grab().Crop(workspace->frame));
  ASSERT_TRUE(title) << "the document's title does not show";
  ASSERT_TRUE(line) << "the document's text does not show";
  ASSERT_TRUE(tab) << "the tab's title does not show";
  EXPECT_LT(title->y, line->y) << "the title stands above the document";
  EXPECT_GT(tab->x, line->x + line->width) << "the tab stands right of the document";

  const Ending end = kelvra->Quit();
  EXPECT_TRUE(end.Clean()) << "kelvra " << end.Describe();
  ExpectQuiet(kelvra->Prog(), "kelvra");
}

// A document a script titles with a right-to-left override ("Huge"
// U+202E "evil") shows the override as its mark, in stored order, as a
// file's name does: never reversed to read "Hugelive".
TEST_F(ScriptWorkspaceRoad, ADocumentsTitleShowsItsBidiControlsAsMarks) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 1, false);
  SkipFirstStartQuestion(*home_);
  const std::string scripts = SupportFolder(*home_) + "/Startup Scripts";
  std::filesystem::create_directories(scripts);
  std::ofstream(scripts + "/Workspace.jsx")
      << "#target kelvra\n"
      << "var notes = Wendlin.workspace.add('document', 'Huge\\u202Eevil');\n"
      << "notes.add('statictext', [10, 10, 380, 30], 'Harbour survey at dawn');\n"
      << "notes.show();\n";
  auto kelvra = StartKelvra(folder.path);
  ASSERT_TRUE(kelvra->WaitThumbnails(folder.photos, kLongWait));
  const std::optional<Window> workspace = desk_->WaitWindowOf(kelvra->Prog().Pid(), "^Workspace$", kShortWait);
  ASSERT_TRUE(workspace) << "no workspace window showed";
  road::Run({"xdotool", "windowraise", std::to_string(workspace->id)}, display_->With(BaseEnvironment()));
  std::optional<Rect> line;
  WaitUntil([&] { return bool(line = kelvra->FindText(*workspace, "Harbour survey at dawn")); }, kShortWait, 200ms);
  ASSERT_TRUE(line) << "the document does not show";
  Keep("workspace", desk_->Grab().Crop(workspace->frame));
  EXPECT_TRUE(kelvra->FindText(*workspace, "Huge<U+202E>evil")) << "the title does not read with its mark";
  EXPECT_TRUE(kelvra->Quit().Clean());
}

}  // namespace
