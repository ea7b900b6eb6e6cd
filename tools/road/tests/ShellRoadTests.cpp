// ShellRoadTests.cpp - The application's own commands: help and about.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/KelvraWindows.h"

namespace fs = std::filesystem;
using namespace road;

namespace {

class ShellRoad : public RoadTest {
protected:
  // Kelvra on a folder of two photos, with a stand-in for the desktop's
  // opener on PATH that notes what it is asked to open, and a browser.
  void Start() {
    folder_ = MakePhotoFolder(root_ + "/Pictures", 2, false);
    marks_ = root_ + "/marks";
    fs::create_directories(marks_);
    const std::string stub = root_ + "/bin";
    fs::create_directories(stub);
    std::ofstream(stub + "/xdg-open") << "#!/bin/sh\necho \"$@\" >> " << marks_ << "/opened\n";
    chmod((stub + "/xdg-open").c_str(), 0755);
    // A web browser for the opener to hand pages to.
    std::ofstream(stub + "/x-www-browser") << "#!/bin/sh\nexit 0\n";
    chmod((stub + "/x-www-browser").c_str(), 0755);
    const char* path = std::getenv("PATH");
    kelvra_ = StartKelvra(folder_.path, "kelvra", {"env", "PATH=" + stub + ":" + (path ? path : "/usr/bin:/bin")});
    kelvra_->Resize(1400, 900);
    ASSERT_TRUE(kelvra_->WaitThumbnails(folder_.photos, kLongWait));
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
  // Waits for the opener's next line; "" when none comes.
  std::string NextOpened(size_t lines) {
    std::string log;
    WaitUntil(
        [&] {
          log = ReadFile(marks_ + "/opened");
          return static_cast<size_t>(std::count(log.begin(), log.end(), '\n')) > lines;
        },
        kShortWait);
    std::istringstream in(log);
    std::string line;
    for (size_t i = 0; i <= lines && std::getline(in, line);) ++i;
    return static_cast<size_t>(std::count(log.begin(), log.end(), '\n')) > lines ? line : "";
  }

  PhotoFolder folder_;
  std::string marks_;
  std::unique_ptr<Kelvra> kelvra_;
};

// Help > Tovik Kelvra Help... opens the program's help page in the desktop's
// browser, and the Support Center its resources page; each page exists.
TEST_F(ShellRoad, HelpOpensTheHelpPagesInTheBrowser) {
  Start();
  std::string why;
  // The reader parts the item's words at a wider gap than the others: its
  // last word names it in this menu.
  ASSERT_TRUE(kelvra_->Choose({"Help", "Help..."}, &why)) << why;
  const std::string home = NextOpened(0);
  EXPECT_TRUE(home.ends_with("/share/kelvra/Help/Kelvra_4.0/en_US/HV_HOME.html")) << home;
  EXPECT_NE(ReadFile(home).find("<title>Kelvra Help</title>"), std::string::npos) << home;
  ASSERT_TRUE(kelvra_->Choose({"Help", "Tovik Kelvra Support Center..."}, &why)) << why;
  const std::string resources = NextOpened(1);
  EXPECT_TRUE(resources.ends_with("/share/kelvra/Help/Kelvra_4.0/en_US/HV_RESOURCES.html")) << resources;
  EXPECT_TRUE(fs::is_regular_file(resources)) << resources;
}

// The about box's text window in its picture WHOLE: the light columns,
// and the rows where its left margin, which no text reaches, is light (a
// row through a dense line of text holds more ink than ground).
Rect TextArea(const Image& whole) {
  const Rgb ground{247, 247, 245};
  const Rect columns = SolidBox(whole, ground, 10, 100);
  if (columns.width <= 300) return {};
  const auto margin = [&](int y) { return CountNear(whole.Crop(Rect{columns.x, y, 3, 1}), ground, 10) == 3; };
  int top = columns.y, bottom = columns.y;
  while (top > 0 && margin(top - 1)) --top;
  while (bottom < whole.Height() && margin(bottom)) ++bottom;
  return {columns.x, top, columns.width, bottom - top};
}

// The about box's text and its buttons lie in windows of their own over the
// picture; a window manager keeps them there.
class AboutRoad : public ShellRoad, public ::testing::WithParamInterface<WindowManager> {
protected:
  WindowManager Manager() const override { return GetParam(); }
};

// Kelvra > About Kelvra... shows the box with its text over the picture and
// the strip's Legal Notices and Credits buttons; the text's first line is
// the version, the program's name below it; Escape closes it.
TEST_P(AboutRoad, AboutBoxShowsItsTextOverThePicture) {
  Start();
  std::string why;
  ASSERT_TRUE(kelvra_->Choose({"Kelvra", "About Kelvra..."}, &why)) << why;
  auto box = kelvra_->WaitWindow(kAboutBox, &why);
  ASSERT_TRUE(box) << why;
  kelvra_->Settle();
  // Over the picture lies the text window with its lines: the version,
  // the credits and the legal notices, not the artwork alone; under it the
  // strip's grey holds the two buttons.
  Image whole, buttons;
  Rect light, strip, faces;
  std::vector<Rect> lines;
  const auto look = [&] {
    whole = desk_->Grab().Crop(box->frame);
    light = TextArea(whole);
    lines = light.width > 300 ? InkLines(whole.Crop(light)) : std::vector<Rect>();
    const Rect below{0, light.Bottom(), whole.Width(), whole.Height() - light.Bottom()};
    strip = SolidBox(whole.Crop(below), Rgb{77, 77, 77}, 6, 20);
    const Image stripImage = whole.Crop(Rect{strip.x, below.y + strip.y, whole.Width() - strip.x, strip.height});
    faces = strip.width > 100 ? BoxOfColour(stripImage, Rgb{248, 248, 248}, 8) : Rect{};
    buttons = stripImage.Crop(faces);
    return lines.size() >= 3 && faces.width > 100;
  };
  WaitUntil(look, kShortWait);  // the text and the buttons drawn
  Keep("about", whole);
  // The text stands still at its start for a few seconds, then scrolls by
  // and comes back: a person who looked too late waits for it.
  Image text;
  std::optional<Rect> version, name;
  const auto readTop = [&] {
    const Image now = desk_->Grab().Crop(box->frame);
    const Rect area = TextArea(now);
    if (area.width <= 300) return false;
    text = now.Crop(area);
    const std::vector<Rect> shown = TextBoxes(text);
    const int v = BestReading(text, shown, "4.0.5.11"), n = BestReading(text, shown, "Kelvra");
    version = v >= 0 ? std::optional<Rect>(shown[size_t(v)]) : std::nullopt;
    name = n >= 0 ? std::optional<Rect>(shown[size_t(n)]) : std::nullopt;
    return version && name && version->y < 30 && name->y > version->Bottom();
  };
  const bool top = WaitUntil(readTop, kLongWait, std::chrono::milliseconds(250));
  Keep("about-text", text);
  EXPECT_TRUE(top) << "the text never starts with the version and the program's name: version "
                   << (version ? "at " + std::to_string(version->y) : std::string("not read")) << ", name "
                   << (name ? "at " + std::to_string(name->y) : std::string("not read"));
  ASSERT_GT(light.width, 300) << "no text window over the picture";
  EXPECT_GE(lines.size(), 3u) << "the text window shows no text";
  ASSERT_GT(strip.width, 100) << "no button strip under the text";
  ASSERT_GT(faces.width, 100) << "the strip shows no buttons";
  const std::vector<Rect> boxes = TextBoxes(buttons);
  EXPECT_GE(BestReading(buttons, boxes, "Legal Notices"), 0) << "no Legal Notices button";
  EXPECT_GE(BestReading(buttons, boxes, "Credits"), 0) << "no Credits button";
  desk_->Key("Escape");
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the box stays";
}

INSTANTIATE_TEST_SUITE_P(Managers, AboutRoad, ::testing::Values(WindowManager::None, WindowManager::Openbox),
                         ManagerName);

}  // namespace
