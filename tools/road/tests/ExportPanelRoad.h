// ExportPanelRoad.h - A person at Kelvra's Export panel: the photos of a
// folder chosen, sent to the panel through File > Export to, the panel shown
// in the left column and its Save In field typed into.
#ifndef TOOLS_ROAD_TESTS_EXPORTPANELROAD_H
#define TOOLS_ROAD_TESTS_EXPORTPANELROAD_H

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/road/RoadTest.h"

namespace road {

using namespace std::chrono_literals;

// Where the content pane's grey begins on ROW of SHOT (the browser window's
// picture), left of which its splitter with the left column lies; -1 when
// no long run of it shows in the window's left half.
inline int ContentLeft(const Image& shot, int row) {
  const auto grey = [&](int x) {
    const Rgb c = shot.At(x, row);
    return std::abs(int(c.r) - 0x82) < 8 && c.r == c.g && c.g == c.b;
  };
  for (int x = 0; x + 200 < shot.Width() / 2; ++x) {
    int run = 0;
    while (run < 200 && grey(x + run)) ++run;
    if (run == 200) return x;
  }
  return -1;
}

// The run of ink (wider than a line) right of the one that reads best as
// TEXT on its line,
// within AREA of SHOT; none when nothing reads so.
inline std::optional<Rect> RunAfter(const Image& shot, const Rect& area, const std::string& text) {
  const Image part = shot.Crop(area);
  double best = 0;
  std::optional<Rect> after;
  for (const Rect& line : InkLines(part)) {
    std::vector<Rect> runs;
    for (const Rect& r : InkRuns(part.Crop(line), 6))
      if (r.width > 4) // not the lines between tabs
        runs.push_back({area.x + line.x + r.x, area.y + line.y, r.width, line.height});
    double score = 0;
    const int at = BestReading(shot, runs, text, &score);
    if (at >= 0 && size_t(at) + 1 < runs.size() && score > best) {
      best = score;
      after = runs[size_t(at) + 1];
    }
  }
  return after;
}

// LINES as a failure message shows them: each line's top and height.
inline std::string LinesDescribed(const std::vector<Rect>& lines) {
  std::string text = " (lines at";
  for (const Rect& line : lines) text += " " + std::to_string(line.y) + "+" + std::to_string(line.height);
  return text + ")";
}

class ExportPanelRoad : public RoadTestWithManagers {
protected:
  void TearDown() override {
    if (HasFailure()) Picture("before-quitting");
    if (kelvra_ && HasFailure()) kelvra_->Prog().Proc().Stop();
    if (kelvra_ && kelvra_->Prog().Running()) {
      const Ending end = kelvra_->Quit();
      EXPECT_TRUE(end.Clean()) << "kelvra " << end.Describe();
    }
    if (kelvra_) ExpectQuiet(kelvra_->Prog(), "kelvra");
    RoadTest::TearDown();
  }
  // Starts Kelvra on the folder's photos and chooses them all.
  void StartOn(const PhotoFolder& folder, const std::string& log = "kelvra") {
    SkipFirstStartQuestion(*home_);
    kelvra_ = StartKelvra(folder.path, log);
    kelvra_->Resize(1400, 900);
    ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
    auto at = kelvra_->CellOf(folder.photos[0]);
    ASSERT_TRUE(at);
    desk_->Click(at->x, at->y);
    desk_->Key("ctrl+a");
  }
  // File > Export to, then the last line of its submenu once LINES show
  // (too small a text to read here): the header "Services" and Hard Drive,
  // the one service, then the header "Presets" and the presets.
  void ExportToLastLine(size_t count) {
    std::string why;
    auto menu = kelvra_->OpenMenu("File", &why);
    ASSERT_TRUE(menu) << why;
    ASSERT_TRUE(kelvra_->ClickText(*menu, "Export to", &why)) << why;
    std::optional<Window> services;
    ASSERT_TRUE(WaitUntil(
        [&] {
          for (const Window& w : kelvra_->OtherWindows())
            if (w.id != menu->id && InkLines(desk_->Grab().Crop(w.frame)).size() >= count) services = w;
          return services.has_value();
        },
        kShortWait))
        << "File > Export to lists fewer than " << count << " lines";
    const Rect last = InkLines(desk_->Grab().Crop(services->frame)).back();
    desk_->Click(services->frame.x + services->frame.width / 2, services->frame.y + last.y + last.height / 2);
    // A press while the menus are still up goes to them, not to the
    // window: the next step waits until both have gone.
    ASSERT_TRUE(WaitUntil(
        [&] {
          for (const Window& w : kelvra_->OtherWindows())
            if (w.id == menu->id || w.id == services->id) return false;
          return true;
        },
        kShortWait))
        << "the File menu stays open after its Export to line was clicked";
  }
  // Widens the left column and shows its Export tab, whose panel lists the
  // files and then the fields in the order Save In, Long Edge, Quality,
  // Keep, Template, Keywords, Rename, then Export and the presets' Preset
  // and Save As (its small text does not read here, so the keys go from
  // field to field).
  void ShowPanel() {
    window_ = kelvra_->Browser().frame;
    const int row = window_.height / 2;
    // The pointer, left where the last menu line was, would break the
    // content's grey on that row: it goes to the window's top corner first.
    desk_->MoveTo(window_.x + window_.width - 4, window_.y + 4);
    kelvra_->Settle();
    const int splitter = ContentLeft(kelvra_->Shot(), row) - 3;
    ASSERT_GT(splitter, 0) << "no content pane in the middle row";
    desk_->Drag(window_.x + splitter, window_.y + row, window_.x + splitter + 260, window_.y + row);
    // Under load the program can take the drag after the screen has been
    // still for a settle: the column is read until it shows wider (the
    // content's grey no longer begins where it did, or not in the window's
    // left half).
    ASSERT_TRUE(WaitUntil(
        [&] {
          const int left = ContentLeft(kelvra_->Shot(), row);
          return left < 0 || left - 3 > splitter + 20;
        },
        kShortWait))
        << "the left column does not widen from " << splitter << " px";
    kelvra_->Settle();
    Picture("widened");
    // The lower group's tabs read FILTER, COLLECTIONS, EXPORT. Under load
    // the column's new width can be drawn after the settle, the tabs laid
    // out again on the way: they are read until a picture shows them.
    std::optional<Rect> tab;
    ASSERT_TRUE(WaitUntil(
        [&] {
          tab = RunAfter(kelvra_->Shot(), {0, 0, splitter + 260, window_.height}, "COLLECTIONS");
          return tab.has_value();
        },
        kShortWait))
        << "no Export tab beside Collections";
    desk_->Click(window_.x + tab->x + tab->width / 2, window_.y + tab->y + tab->height / 2);
    panel_ = {0, tab->Bottom() + 2, splitter + 250, window_.height - tab->Bottom() - 40};
    // The page lays itself out anew after each change of the panel's size,
    // and may show a while in a smaller frame with a scroll bar, whose ink
    // joins its lines into one band: the lines count once two pictures in
    // a row show the same lines of text, the title, the three files and
    // the Export button (the pointer, left on the tab, reads as the first).
    std::vector<Rect> lines, last;
    const auto same = [](const std::vector<Rect>& a, const std::vector<Rect>& b) {
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i)
        if (a[i].y != b[i].y || a[i].height != b[i].height) return false;
      return true;
    };
    ASSERT_TRUE(WaitUntil(
        [&] {
          last = std::exchange(lines, InkLines(kelvra_->Shot().Crop(panel_)));
          bool text = lines.size() >= 7;
          for (const Rect& line : lines) text = text && line.height <= 24;
          return text && same(lines, last);
        },
        kShortWait))
        << "the Export panel shows no files and fields at its full size" << LinesDescribed(lines);
    Picture("panel");
    shown_ = lines;
    // Save In is the field below the last file's name.
    const Rect file = lines[5];
    files_ = {panel_.x, panel_.y + lines[2].Bottom(), panel_.width, file.Bottom() - lines[2].Bottom()};
    saveIn_ = {panel_.x + 110, panel_.y + file.Bottom() + 6, 150, 14};
  }
  // Presses the button with the keys, Clear, and waits for the files to go
  // from the panel: no line of text left amid the rows of their names (the
  // ring of a button may reach into them), with the pointer away from the
  // panel. Save In moves up below "No files".
  void ClearFiles() {
    desk_->Key("Return");
    desk_->MoveTo(window_.x + window_.width / 2, window_.y + window_.height - 80);
    std::vector<Rect> lines;
    const auto gone = [&] {
      lines = InkLines(kelvra_->Shot().Crop(panel_));
      if (lines.size() < 3) return false;
      for (const Rect& line : lines)
        if (const int middle = panel_.y + line.y + line.height / 2; middle > files_.y && middle < files_.Bottom())
          return false;
      return true;
    };
    ASSERT_TRUE(WaitUntil(gone, kShortWait))
        << "the files stay in the panel: lines before Clear" << LinesDescribed(shown_) << ", after"
        << LinesDescribed(lines) << ", the files' rows " << files_.Describe();
    saveIn_ = {panel_.x + 110, panel_.y + lines[1].Bottom() + 6, 150, 14};
  }
  void ClickSaveIn() {
    desk_->Click(window_.x + saveIn_.x + saveIn_.width / 2, window_.y + saveIn_.y + saveIn_.height / 2);
    // The pointer away from the field, whose ink is the typing's alone.
    desk_->MoveTo(window_.x + saveIn_.x + saveIn_.width / 2, window_.y + saveIn_.y - 40);
  }
  // Types TEXT into Save In, which shows it once the keys go to the panel:
  // dark ink where its grey hint was.
  void TypeFolder(const std::string& text) {
    const auto typed = [&] {
      const Image shot = kelvra_->Shot().Crop(saveIn_);
      for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x)
          if (const Rgb c = shot.At(x, y); int(c.r) + c.g + c.b < 3 * 60) return true;
      return false;
    };
    for (int attempt = 0; attempt < 5 && !typed(); ++attempt) {
      ClickSaveIn();
      desk_->Type(text);
      WaitUntil(typed, 2s);
    }
    ASSERT_TRUE(typed()) << "the typing does not reach the Export panel";
  }

  std::unique_ptr<Kelvra> kelvra_;
  Rect window_{};
  Rect panel_{};
  Rect saveIn_{};
  Rect files_{};             // the rows of the files' names
  std::vector<Rect> shown_;  // the panel's lines as first shown
};

}  // namespace road

#endif
