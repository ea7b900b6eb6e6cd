// SecurityRoadTests.cpp - What a browsed folder cannot make Kelvra do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/KelvraWindows.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

class BrowsedFolderRoad : public RoadTest {
protected:
  // A folder another user could have filled: a desktop entry dressed as a
  // photo, an executable script named like a movie, and two photos.
  void Plant() {
    folder_ = MakePhotoFolder(root_ + "/Shared", 2, false);
    marks_ = root_ + "/marks";
    fs::create_directories(marks_);
    std::ofstream(folder_.path + "/Holiday.jpg.desktop")
        << "[Desktop Entry]\nType=Application\nName=Holiday.jpg\nExec=sh -c \"touch " << marks_ << "/ran-desktop\"\n";
    std::ofstream(folder_.path + "/Clip.jpg") << "#!/bin/sh\ntouch " << marks_ << "/ran-clip\n";
    chmod((folder_.path + "/Clip.jpg").c_str(), 0755);
    // The desktop's opener, standing in for the file's default program:
    // it notes each file it is asked to open.
    stub_ = root_ + "/bin";
    fs::create_directories(stub_);
    std::ofstream(stub_ + "/xdg-open") << "#!/bin/sh\necho \"$@\" >> " << marks_ << "/opened\n";
    chmod((stub_ + "/xdg-open").c_str(), 0755);
    // ... and the user's default program for photos, as the desktop's
    // associations name it.
    fs::create_directories(home_->data + "/applications");
    std::ofstream(home_->data + "/applications/road-opener.desktop")
        << "[Desktop Entry]\nType=Application\nName=Road Opener\nExec=" << stub_ << "/xdg-open %f\n"
        << "MimeType=image/jpeg;\n";
    // Links dressed as photos that lead to installed programs: one in a
    // folder of $PATH, one an installed desktop entry.
    std::ofstream(stub_ + "/beach-viewer") << "#!/bin/sh\ntouch " << marks_ << "/ran-beach\n";
    chmod((stub_ + "/beach-viewer").c_str(), 0755);
    std::ofstream(home_->data + "/applications/notes-editor.desktop")
        << "[Desktop Entry]\nType=Application\nName=Notes Editor\nExec=sh -c \"touch " << marks_
        << "/ran-notes\"\n";
    fs::create_symlink(stub_ + "/beach-viewer", folder_.path + "/Beach.jpg");
    fs::create_symlink(home_->data + "/applications/notes-editor.desktop", folder_.path + "/Notes.jpg");
    std::ofstream(home_->config + "/mimeapps.list") << "[Default Applications]\nimage/jpeg=road-opener.desktop\n";
    SkipFirstStartQuestion(*home_);
    const char* path = std::getenv("PATH");
    kelvra_ = StartKelvra(folder_.path, "kelvra", {"env", "PATH=" + stub_ + ":" + (path ? path : "/usr/bin:/bin")});
    kelvra_->Resize(1400, 900);
    ASSERT_TRUE(kelvra_->WaitThumbnails(folder_.photos, kLongWait));
    // Cells in name order: Beach.jpg, Clip.jpg, Holiday.jpg.desktop,
    // Notes.jpg, photo-01, photo-02, all on one row.
    const auto a = kelvra_->CellOf(folder_.photos[0]), b = kelvra_->CellOf(folder_.photos[1]);
    ASSERT_TRUE(a && b);
    const int pitch = b->x - a->x;
    ASSERT_GT(pitch, 20);
    ASSERT_GT(a->x - 4 * pitch, kelvra_->Browser().frame.x) << "the cells do not fit one row";
    beach_ = {a->x - 4 * pitch, a->y};
    clip_ = {a->x - 3 * pitch, a->y};
    entry_ = {a->x - 2 * pitch, a->y};
    notes_ = {a->x - pitch, a->y};
  }
  void TearDown() override {
    if (HasFailure()) Picture("before-quitting");
    if (kelvra_) {
      EXPECT_TRUE(kelvra_->Prog().Running())
          << "kelvra ended: " << kelvra_->Prog().Proc().Ended().value_or(road::Ending{}).Describe();
      if (kelvra_->Prog().Running()) {
        EXPECT_TRUE(kelvra_->Quit().Clean());
      }
      ExpectQuiet(kelvra_->Prog(), "kelvra");
    }
    RoadTest::TearDown();
  }
  // Double-clicks at P and expects exactly one question; Escape answers it.
  void OpenAndRefuse(Point p, const std::string& what) {
    desk_->DoubleClick(p.x, p.y);
    std::string why;
    auto ask = kelvra_->WaitWindow(WithKeys(Alert("question")), &why);
    ASSERT_TRUE(ask) << "opening " << what << ": " << why;
    WaitScreenStill(1000ms);
    EXPECT_EQ(kelvra_->OtherWindows().size(), 1u) << "opening " << what << " asked more than once";
    Picture("question-" + what);
    desk_->Key("Escape");
    EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the question stays";
  }

  PhotoFolder folder_;
  std::string marks_, stub_;
  Point beach_, clip_, entry_, notes_;
  std::unique_ptr<Kelvra> kelvra_;
};

// A planted desktop entry and an executable file show under their real
// names, and opening them asks first; answered no, nothing runs.
TEST_F(BrowsedFolderRoad, PlantedProgramsAskBeforeTheyRun) {
  Plant();
  const Image shot = kelvra_->Shot();
  const Rect names{entry_.x - kelvra_->Browser().frame.x - 70, entry_.y - kelvra_->Browser().frame.y + 40, 140, 40};
  Keep("entry-name", shot.Crop(names));
  OpenAndRefuse(entry_, "the desktop entry");
  OpenAndRefuse(clip_, "the executable");
  // Links from the browsed folder to installed programs ask the same.
  OpenAndRefuse(beach_, "the link to a program");
  OpenAndRefuse(notes_, "the link to a desktop entry");
  WaitScreenStill(2000ms);
  EXPECT_FALSE(fs::exists(marks_ + "/ran-desktop")) << "the desktop entry ran";
  EXPECT_FALSE(fs::exists(marks_ + "/ran-clip")) << "the executable ran";
  EXPECT_FALSE(fs::exists(marks_ + "/ran-beach")) << "the link to a program ran it";
  EXPECT_FALSE(fs::exists(marks_ + "/ran-notes")) << "the link to a desktop entry ran it";
  EXPECT_FALSE(fs::exists(marks_ + "/opened")) << "a planted program was handed to the desktop's opener";
}

// A link dressed as a photo that leads to a program shows its real kind,
// "Alias", in the Metadata panel and among the Filter panel's file types,
// never the kind its name claims.
TEST_F(BrowsedFolderRoad, APlantedLinksKindIsAlias) {
  Plant();
  desk_->Click(beach_.x, beach_.y);
  std::string why;
  ASSERT_TRUE(kelvra_->Choose({"Window", "Workspace", "Metadata"}, &why)) << why;
  const Rect window = kelvra_->Browser().frame;
  desk_->MoveTo(window.x + window.width / 2, window.y + window.height - 40);
  kelvra_->Settle();
  const Window left{kelvra_->Browser().id, "the left column",
                    Rect{window.x, window.y, int(window.width * 0.3), window.height}};
  EXPECT_TRUE(WaitUntil([&] { return bool(kelvra_->FindText(left, "Alias")); }, kShortWait, 500ms))
      << "the Metadata panel does not call the link an Alias";
  Keep("metadata-of-the-link", kelvra_->Shot());
  ASSERT_TRUE(kelvra_->Choose({"Window", "Workspace", "Essentials"}, &why)) << why;
  kelvra_->Settle();
  // The Filter panel: the left column's lower half.
  const Window filter{kelvra_->Browser().id, "the Filter panel",
                      Rect{window.x, window.y + window.height / 2, int(window.width * 0.12), window.height / 2}};
  EXPECT_TRUE(WaitUntil([&] { return bool(kelvra_->FindText(filter, "Alias")); }, kShortWait, 500ms))
      << "the Filter panel's file types hold no Alias";
  Keep("filter-with-the-link", kelvra_->Shot());
}

// One double-click on a photo opens it once in the desktop's program for it.
TEST_F(BrowsedFolderRoad, ADoubleClickOpensOnce) {
  Plant();
  const auto at = kelvra_->CellOf(folder_.photos[0]);
  ASSERT_TRUE(at);
  desk_->DoubleClick(at->x, at->y);
  // The opener's shell makes the file before it writes the line: the wait
  // is for the whole line.
  EXPECT_TRUE(WaitUntil(
      [&] {
        const std::string log = ReadFile(marks_ + "/opened");
        return !log.empty() && log.back() == '\n';
      },
      kShortWait))
      << "the photo was not opened (no whole line in " << marks_ << "/opened)";
  WaitScreenStill(3000ms);
  const std::string log = ReadFile(marks_ + "/opened");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "opened as:\n" << log;
  EXPECT_NE(log.find("photo-01.jpg"), std::string::npos) << log;
}

// A folder of names that could pass for others and a script without a
// target line; the program is quit at the end.
class OwnFolderRoad : public RoadTest {
protected:
  void Start() {
    folder_ = MakePhotoFolder(root_ + "/Names", 2, false);
    // Sorted after the photos, in this order.
    std::ofstream(folder_.path + "/photoexe.jpg") << "";
    std::ofstream(folder_.path + "/photo\u202Egpj.exe") << "MZ";
    std::ofstream(folder_.path + "/Untargeted.jsx") << "var answer = 42;\n";
    SkipFirstStartQuestion(*home_);
    kelvra_ = StartKelvra(folder_.path, "kelvra");
    kelvra_->Resize(1400, 900);
    ASSERT_TRUE(kelvra_->WaitThumbnails(folder_.photos, kLongWait));
    kelvra_->Settle();
    const auto a = kelvra_->CellOf(folder_.photos[0]), b = kelvra_->CellOf(folder_.photos[1]);
    ASSERT_TRUE(a && b);
    pitch_ = b->x - a->x;
    ASSERT_GT(pitch_, 20);
    last_ = *b;
  }
  void TearDown() override {
    if (HasFailure()) Picture("before-quitting");
    if (kelvra_ && kelvra_->Prog().Running()) {
      EXPECT_TRUE(kelvra_->Quit(kShortWait).Clean());
    }
    RoadTest::TearDown();
  }
  /// The centre of the cell N places after the last photo.
  Point After(int n) const { return {last_.x + n * pitch_, last_.y}; }

  PhotoFolder folder_;
  Point last_;
  int pitch_ = 0;
  std::unique_ptr<Kelvra> kelvra_;
};

// A name with a right-to-left override does not pass for another: the grid
// shows the control, so "photo" U+202E "gpj.exe" does not read as
// "photoexe.jpg" beside a file of that name. A script without a target
// line, answered yes, is reported as not run, and the window goes on
// answering keys: Ctrl+Q ends the program.
TEST_F(OwnFolderRoad, NamesShowTheirMarksAndTheWindowAnswersAfterYesToAScript) {
  Start();
  const Window& browser = kelvra_->Browser();
  const Image shot = kelvra_->Shot();
  const auto name = [&](Point p) {
    return shot.Crop(Rect{p.x - browser.frame.x - pitch_ / 2 + 2, p.y - browser.frame.y + 40, pitch_ - 4, 40});
  };
  Keep("names", shot.Crop(Rect{After(1).x - browser.frame.x - pitch_ / 2, After(1).y - browser.frame.y + 40,
                               2 * pitch_, 40}));
  // Drawn alike but for the text's placement by a pixel or so, they
  // differ in about 1% of the area; the mark is text of its own.
  EXPECT_GT(DifferingFraction(name(After(1)), name(After(2))), 0.06) << "the disguised name reads as the other";

  desk_->DoubleClick(After(3).x, After(3).y);
  std::string why;
  const auto question = kelvra_->WaitWindow(WithKeys(Alert("question")), &why);
  ASSERT_TRUE(question) << "opening the script: " << why;
  WaitScreenStill(1000ms);
  Picture("question");
  desk_->Key("Return"); // Yes, the default
  // No program runs scripts without a target: the program says so.
  ASSERT_TRUE(kelvra_->WaitWindowShowing("OK", *question, kShortWait)) << "the script's end was not reported";
  WaitScreenStill(1000ms);
  Picture("report");
  desk_->Key("Return"); // OK
  ASSERT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the report stays";
  WaitScreenStill(1000ms);
  const Ending ending = kelvra_->Quit(kShortWait);
  EXPECT_TRUE(ending.Clean()) << "the window took no Ctrl+Q after the script";
  kelvra_.reset();
}

}  // namespace
