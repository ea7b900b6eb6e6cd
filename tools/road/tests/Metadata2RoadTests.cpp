// Metadata2RoadTests.cpp - The Metadata panel at the window's first layout,
// its Cancel and Apply buttons through a resize, and keywords ticked in the
// Keywords panel as other programs read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "tools/road/RoadTest.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

class Metadata2Road : public RoadTest {
protected:
  void TearDown() override {
    if (HasFailure()) Picture("before-quitting");
    if (kelvra_ && kelvra_->Prog().Running()) {
      const Ending end = kelvra_->Quit();
      EXPECT_TRUE(end.Clean()) << "kelvra " << end.Describe();
    }
    if (kelvra_) ExpectQuiet(kelvra_->Prog(), "kelvra");
    RoadTest::TearDown();
  }
  /// Kelvra started past its first-start question on a folder of one photo,
  /// a.jpg in Pictures; the photo.
  Photo StartOnOnePhoto() {
    const std::string folder = root_ + "/Pictures";
    fs::create_directories(folder);
    const Photo photo{"a.jpg", folder + "/a.jpg", SignatureColours()[0], ""};
    MakePhoto(photo.path, photo.signature);
    SkipFirstStartQuestion(*home_);
    kelvra_ = StartKelvra(folder);
    return photo;
  }
  std::unique_ptr<Kelvra> kelvra_;
};

// The lines of AREA (a part of SHOT) as runs of ink, in SHOT's coordinates.
std::vector<std::vector<Rect>> LinesOfRuns(const Image& shot, const Rect& area) {
  std::vector<std::vector<Rect>> lines;
  const Image part = shot.Crop(area);
  for (const Rect& line : InkLines(part)) {
    std::vector<Rect> runs;
    for (const Rect& r : InkRuns(part.Crop(line), 6))
      runs.push_back({area.x + line.x + r.x, area.y + line.y, r.width, line.height});
    lines.push_back(runs);
  }
  return lines;
}

// AREA without the dark rows at its bottom (the frame below a panel's list),
// which would join the list's last line of text.
Rect WithoutDarkBottom(const Image& shot, Rect area) {
  while (area.height > 0) {
    const Rgb m = Mean(shot.Crop({area.x, area.Bottom() - 1, area.width, 1}));
    if (int(m.r) + m.g + m.b >= 3 * 110) break;
    --area.height;
  }
  return area;
}

// Whether a line of AREA holds VALUE with a label's ink left of it (the
// bold labels read poorly against the desktop font; the value is what a
// narrow panel used to lose).
bool ShowsValueBesideLabel(const Image& shot, const Rect& area, const std::string& value) {
  for (const std::vector<Rect>& runs : LinesOfRuns(shot, WithoutDarkBottom(shot, area))) {
    const int at = BestReading(shot, runs, value);
    if (at <= 0) continue;
    for (int i = 0; i < at; ++i)
      if (runs[size_t(i)].width >= 20) return true;
  }
  return false;
}

// At the window's first size and layout, the Metadata panel (in the right
// column, under the preview) shows the selected photo's values beside their
// labels, not only the labels.
TEST_F(Metadata2Road, TheMetadataPanelShowsValuesAtTheFirstLayout) {
  const Photo photo = StartOnOnePhoto();
  ASSERT_TRUE(kelvra_->WaitThumbnails({photo}, kLongWait));
  auto at = kelvra_->CellOf(photo);
  ASSERT_TRUE(at);
  desk_->Click(at->x, at->y);
  // The right column: the last fifth of the window, below its top half,
  // inside the panel's edge and short of the list's scroll bar.
  const Rect window = kelvra_->Browser().frame;
  const Rect column{int(window.width * 0.8) + 8, window.height / 2, window.width - int(window.width * 0.8) - 26,
                    window.height / 2 - 26};
  // The pointer away from the texts to read.
  desk_->MoveTo(window.x + window.width / 2, window.y + window.height - 60);
  bool shown = false;
  for (int turn = 0; turn < 6 && !shown; ++turn) {
    shown = WaitUntil([&] { return ShowsValueBesideLabel(kelvra_->Shot(), column, "a.jpg"); }, turn == 0 ? kShortWait : 3s);
    if (!shown) {
      // Below the placard the list may start scrolled; a person turns the wheel.
      desk_->Wheel(window.x + column.x + column.width / 2, window.y + column.Bottom() - 20, -2);
      desk_->MoveTo(window.x + window.width / 2, window.y + window.height - 60);
    }
  }
  Keep("metadata-column", kelvra_->Shot().Crop(column));
  EXPECT_TRUE(shown) << "the Filename row shows no value beside its label";
}

int Luma(Rgb c) { return (int(c.r) + c.g + c.b) / 3; }

// The grey boxes of icon buttons in AREA of SHOT (a top and a bottom edge
// of mid grey, 18 to 32 pixels wide, 16 to 28 apart), left to right, in
// SHOT's coordinates.
std::vector<Rect> ButtonBoxes(const Image& shot, const Rect& area) {
  const auto edge = [&](int x, int y) {
    const Rgb c = shot.At(x, y);
    return Luma(c) >= 0x70 && Luma(c) <= 0xA8 && std::abs(int(c.r) - c.b) < 8;
  };
  std::vector<Rect> boxes;
  const Rect a = area.Intersect(shot.Bounds());
  for (int y = a.y; y < a.Bottom(); ++y)
    for (int x = a.x; x < a.Right();) {
      int end = x;
      while (end < a.Right() && edge(end, y)) ++end;
      const int width = end - x;
      if (width >= 18 && width <= 32) {
        for (int h = 16; h <= 28 && y + h < a.Bottom(); ++h) {
          bool bottom = true;
          for (int i = x; i < end && bottom; ++i) bottom = edge(i, y + h);
          bool sides = true;
          for (int j = y; j <= y + h && sides; ++j) sides = edge(x, j) && edge(end - 1, j);
          if (bottom && sides) {
            const Rect box{x, y, width, h + 1};
            bool known = false;
            for (const Rect& b : boxes) known = known || !b.Intersect(box).Empty();
            if (!known) boxes.push_back(box);
            break;
          }
        }
      }
      x = end > x ? end : x + 1;
    }
  std::sort(boxes.begin(), boxes.end(), [](const Rect& l, const Rect& r) { return l.x < r.x; });
  return boxes;
}

// The pixels inside BOX, within its edge, clearly darker than its face:
// the ink of the icon drawn on it.
int InkInside(const Image& shot, const Rect& box) {
  const Image inside = shot.Crop(box.Inset(2));
  int ink = 0;
  for (int y = 0; y < inside.Height(); ++y)
    for (int x = 0; x < inside.Width(); ++x) ink += Luma(inside.At(x, y)) < 0xD0;
  return ink;
}

// Where the panel around BOX ends on the right: the first dark column right
// of it on its middle row (the panel's frame, or the desk beyond the window).
int PanelRightOf(const Image& shot, const Rect& box) {
  const int y = box.y + box.height / 2;
  int x = box.Right();
  while (x < shot.Width() && Luma(shot.At(x, y)) >= 0x70) ++x;
  return x;
}

// The Metadata panel's Cancel and Apply buttons show their ring and tick at
// the foot of the panel, the Apply button at the panel's right edge, as the
// Filter panel's clear button shows its glyph at that panel's edge; after
// the window narrows so far that the panels give way, Cancel and Apply
// keep their place and lie wholly inside the panel.
TEST_F(Metadata2Road, ThePanelButtonsShowTheirImagesAndKeepToThePanelsRightEdges) {
  const Photo photo = StartOnOnePhoto();
  kelvra_->Resize(1400, 900);
  ASSERT_TRUE(kelvra_->WaitThumbnails({photo}, kLongWait));
  // The pointer away from the buttons, whose rollover would change them.
  desk_->MoveTo(kelvra_->Browser().frame.x + 400, kelvra_->Browser().frame.y + 300);
  struct Foot {
    Rect cancel, apply;
    int right = 0;
  };
  // The two rightmost button boxes in the right column's foot, above the
  // status bar.
  const auto foot = [&](const Image& shot, Foot* out) {
    const Rect band{shot.Width() * 3 / 5, shot.Height() - 90, shot.Width() - shot.Width() * 3 / 5, 66};
    const std::vector<Rect> boxes = ButtonBoxes(shot, band);
    if (boxes.size() < 2) return false;
    out->cancel = boxes[boxes.size() - 2];
    out->apply = boxes.back();
    out->right = PanelRightOf(shot, out->apply);
    return InkInside(shot, out->cancel) >= 20 && InkInside(shot, out->apply) >= 20;
  };
  Foot wide;
  Image shot;
  const bool drawn = WaitUntil([&] { return foot(shot = kelvra_->Shot(), &wide); }, kShortWait);
  Keep("metadata-foot-wide", shot.Crop({shot.Width() * 3 / 5, shot.Height() - 90, shot.Width() * 2 / 5, 90}));
  ASSERT_TRUE(drawn) << "no Cancel and Apply buttons with their images at the Metadata panel's foot (Apply at "
                     << wide.apply.Describe() << ", ink " << InkInside(shot, wide.apply) << ")";
  const int gap = wide.right - wide.apply.Right();
  EXPECT_GE(gap, 0);
  EXPECT_LE(gap, 8) << "the Apply button stands " << gap << " pixels short of the panel's right edge";
  // The Filter panel's clear button, the last box of the left column's
  // foot, shows its glyph at that panel's right edge.
  const std::vector<Rect> left =
      ButtonBoxes(shot, {0, shot.Height() - 90, shot.Width() * 2 / 5, 66});
  ASSERT_FALSE(left.empty()) << "no button at the Filter panel's foot";
  EXPECT_GE(InkInside(shot, left.back()), 10) << "the Filter panel's clear button (" << left.back().Describe()
                                              << ") shows no glyph";
  const int clearGap = PanelRightOf(shot, left.back()) - left.back().Right();
  EXPECT_GE(clearGap, 0);
  EXPECT_LE(clearGap, 8) << "the clear button stands " << clearGap << " pixels short of the Filter panel's edge";

  // Narrow enough that the middle column would fall below its least width:
  // both side columns give way.
  kelvra_->Resize(620, 700);
  desk_->MoveTo(kelvra_->Browser().frame.x + 300, kelvra_->Browser().frame.y + 200);
  Foot narrow;
  const bool kept = WaitUntil([&] { return foot(shot = kelvra_->Shot(), &narrow) &&
                                           narrow.right - narrow.apply.Right() == gap; }, kShortWait);
  Keep("metadata-foot-narrow", shot.Crop({shot.Width() * 3 / 5, shot.Height() - 90, shot.Width() * 2 / 5, 90}));
  EXPECT_TRUE(kept) << "after narrowing, the Apply button (" << narrow.apply.Describe()
                    << ") is not " << gap << " pixels left of the panel's right edge (" << narrow.right << ")";
  EXPECT_LT(narrow.apply.Right(), shot.Width()) << "the Apply button is cut off by the window's edge";
}

// The run of AREA in SHOT that reads best as TEXT; empty when none does.
Rect FindText(const Image& shot, const Rect& area, const std::string& text) {
  std::vector<Rect> runs;
  for (const std::vector<Rect>& line : LinesOfRuns(shot, area)) runs.insert(runs.end(), line.begin(), line.end());
  const int at = BestReading(shot, runs, text);
  return at < 0 ? Rect{} : runs[size_t(at)];
}

// Two keywords ticked in the Keywords panel for a photo land in its IPTC
// Keywords, which older programs read, as in its XMP dc:subject.
TEST_F(Metadata2Road, TickedKeywordsReachIptcAndXmp) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 2, false);
  const Photo& photo = folder.photos[0];
  SkipFirstStartQuestion(*home_);
  kelvra_ = StartKelvra(folder.path);
  kelvra_->Resize(1400, 900);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  auto at = kelvra_->CellOf(photo);
  ASSERT_TRUE(at);
  desk_->Click(at->x, at->y);
  // The Keywords workspace brings the Keywords panel to the front.
  std::string why;
  ASSERT_TRUE(kelvra_->Choose({"Window", "Workspace", "Keywords"}, &why)) << why;
  desk_->MoveTo(kelvra_->Browser().frame.x + 400, kelvra_->Browser().frame.y + 600);
  kelvra_->Settle();
  // The workspace's left column, below the Favorites panel.
  const Rect window = kelvra_->Browser().frame;
  const Rect column{30, int(window.height * 0.45), window.width / 4 - 60, int(window.height * 0.35)};
  // The panel ignores clicks while it counts the selection's keywords: at
  // first, and again once the file is written. Its count is done when the
  // program rests; only then does a person's click on a box take.
  const auto waitCounted = [&] {
    EXPECT_TRUE(kelvra_->WaitRested(kLongWait)) << "kelvra never rested for the Keywords panel to count";
  };
  for (const std::string keyword : {"Birthday", "Paris"}) {
    waitCounted();
    Rect name;
    ASSERT_TRUE(WaitUntil([&] { return !(name = FindText(kelvra_->Shot(), column, keyword)).Empty(); }, kShortWait))
        << "the Keywords panel does not list " << keyword;
    // The row's check box stands left of its name.
    desk_->Click(window.x + name.x - 11, window.y + name.y + name.height / 2);
    EXPECT_TRUE(WaitUntil([&] { return ExifTag(photo.path, "-XMP-dc:Subject").find(keyword) != std::string::npos; },
                          kLongWait, 500ms))
        << keyword << " is not in dc:subject: " << ExifTag(photo.path, "-XMP-dc:Subject");
  }
  waitCounted();
  Picture("keywords-ticked");
  for (const std::string tag : {"-IPTC:Keywords", "-XMP-dc:Subject"}) {
    const std::string read = ExifTag(photo.path, tag);
    EXPECT_NE(read.find("Birthday"), std::string::npos) << tag << ": " << read;
    EXPECT_NE(read.find("Paris"), std::string::npos) << tag << ": " << read;
    EXPECT_NE(read.find(photo.keyword), std::string::npos) << tag << " lost the photo's own keyword: " << read;
  }
  EXPECT_EQ(ExifTag(folder.photos[1].path, "-IPTC:Keywords"), folder.photos[1].keyword);
}

}  // namespace
