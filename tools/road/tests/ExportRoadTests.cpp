// ExportRoadTests.cpp - Photos exported to a folder through the Export panel,
// found on disk at the size, under the names and with the metadata chosen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/road/RoadTest.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

// The width and height ImageMagick reads, as "W H".
std::string SizeOf(const std::string& path) {
  const Output out = Run({"identify", "-format", "%w %h", path});
  return out.Ok() ? out.out : "";
}

// Where the content pane's grey begins on ROW of SHOT (the browser window's
// picture), left of which its splitter with the left column lies; -1 when
// no long run of it shows in the window's left half.
int ContentLeft(const Image& shot, int row) {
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
std::optional<Rect> RunAfter(const Image& shot, const Rect& area, const std::string& text) {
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

class ExportRoad : public RoadTestWithManagers {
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
  }
  // Widens the left column and shows its Export tab, whose panel lists the
  // files and then the fields in the order Save In, Long Edge, Quality,
  // Keep, Template, Keywords, Rename, then Export and the presets' Preset
  // and Save As (its small text does not read here, so the keys go from
  // field to field).
  void ShowPanel() {
    window_ = kelvra_->Browser().frame;
    const int row = window_.height / 2;
    const int splitter = ContentLeft(kelvra_->Shot(), row) - 3;
    ASSERT_GT(splitter, 0) << "no content pane in the middle row";
    desk_->Drag(window_.x + splitter, window_.y + row, window_.x + splitter + 260, window_.y + row);
    kelvra_->Settle();
    Picture("widened");
    // The lower group's tabs read FILTER, COLLECTIONS, EXPORT.
    const std::optional<Rect> tab =
        RunAfter(kelvra_->Shot(), {0, 0, splitter + 260, window_.height}, "COLLECTIONS");
    ASSERT_TRUE(tab) << "no Export tab beside Collections";
    desk_->Click(window_.x + tab->x + tab->width / 2, window_.y + tab->y + tab->height / 2);
    panel_ = {0, tab->Bottom() + 2, splitter + 250, window_.height - tab->Bottom() - 40};
    std::vector<Rect> lines;
    ASSERT_TRUE(
        WaitUntil([&] { return (lines = InkLines(kelvra_->Shot().Crop(panel_))).size() >= 6; }, kShortWait))
        << "the Export panel shows no files and fields";
    Picture("panel");
    // Save In is the field below the last file's name.
    const Rect file = lines[5];
    saveIn_ = {panel_.x + 110, panel_.y + file.Bottom() + 6, 150, 14};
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
};

// A batch-rename preset the user saved: "web_" and a one-digit number.
void SaveRenamePreset(const Home& home, const std::string& name) {
  const std::string folder = SupportFolder(home) + "/Batch Rename Settings";
  fs::create_directories(folder);
  std::ofstream(folder + "/" + name + ".setting")
      << "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<setting>\n"
         "<element type='Text' value='web_' enumerated='false' priority='normal'>\n</element>\n"
         "<element type='SequenceNumber' format='OneDigit' value='1' enumerated='false' priority='normal'>\n"
         "</element>\n"
         "<element type='AutoExtension' value='' enumerated='false' priority='post'>\n</element>\n"
         "</setting>\n";
}

// A metadata template the user saved, with a copyright notice.
void SaveTemplate(const Home& home, const std::string& name, const std::string& rights) {
  const std::string folder = home.data + "/Tovik/XMP/Metadata Templates";
  fs::create_directories(folder);
  std::ofstream(folder + "/" + name + ".xmp")
      << "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
         "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:rights><rdf:Alt>"
         "<rdf:li xml:lang='x-default'>"
      << rights << "</rdf:li></rdf:Alt></dc:rights></rdf:Description></rdf:RDF></x:xmpmeta>\n";
}

// Three photos chosen in the browser go to the Export panel through File >
// Export to > Hard Drive; in the panel a person types the folder and the long
// edge, picks the rename preset and the template, and exports. The folder
// then holds the three photos at 320 pixels on their long edge, named by the
// preset, with the template's copyright.
TEST_P(ExportRoad, ThreePhotosExportToAFolderAtASizeRenamedWithTheTemplate) {
  if (!OnPath("identify") || !OnPath("exiftool")) GTEST_SKIP() << "needs ImageMagick and exiftool";
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 3, false);
  const std::string out = root_ + "/Exported";
  fs::create_directories(out);
  SaveRenamePreset(*home_, "Web");
  SaveTemplate(*home_, "Studio", "Road Studio");
  StartOn(folder);
  if (HasFatalFailure()) return;
  ExportToLastLine(2);
  if (HasFatalFailure()) return;
  ShowPanel();
  if (HasFatalFailure()) return;
  TypeFolder(out);
  if (HasFatalFailure()) return;
  desk_->Key("Tab");
  desk_->Type("320");
  desk_->Key("Tab");  // Quality
  desk_->Key("Tab");  // Keep
  desk_->Key("Tab");  // Template
  desk_->Type("S");
  desk_->Key("Tab");  // Keywords
  desk_->Key("Tab");  // Rename
  desk_->Type("W");
  Picture("filled");
  desk_->Key("Tab");  // Edit...
  desk_->Key("Tab");  // Export
  desk_->Key("Return");
  // The three photos land in the folder under the preset's names.
  const std::vector<std::string> names{"web_1.jpg", "web_2.jpg", "web_3.jpg"};
  EXPECT_TRUE(WaitUntil(
      [&] {
        for (const std::string& name : names)
          if (!fs::exists(out + "/" + name)) return false;
        return true;
      },
      kLongWait, 250ms))
      << "the folder holds no renamed photos";
  Picture("exported");
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    ++count;
    const std::string path = entry.path().string();
    EXPECT_EQ(SizeOf(path), "320 240") << path;
    EXPECT_EQ(ExifTag(path, "-XMP-dc:Rights"), "Road Studio") << path;
  }
  EXPECT_EQ(count, 3u) << "the folder holds the three photos only";
  // A click back in the browser: the keys are its own again.
  desk_->Click(window_.x + window_.width / 2, window_.y + window_.height - 80);
}

// A person saves the folder and the long edge of an export as the preset
// "Small". When Kelvra runs again, File > Export to lists it under Presets,
// and choosing it brings those values back: Export then writes the photos
// into that folder at that size.
TEST_P(ExportRoad, APresetSavedInThePanelIsOfferedAgainInTheNextRun) {
  if (!OnPath("identify")) GTEST_SKIP() << "needs ImageMagick";
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 3, false);
  const std::string out = root_ + "/Small";
  fs::create_directories(out);
  StartOn(folder);
  if (HasFatalFailure()) return;
  ExportToLastLine(2);
  if (HasFatalFailure()) return;
  ShowPanel();
  if (HasFatalFailure()) return;
  TypeFolder(out);
  if (HasFatalFailure()) return;
  desk_->Key("Tab");
  desk_->Type("200");
  for (int i = 0; i < 9; ++i) desk_->Key("Tab");  // Quality to Export, then Preset and Save As
  desk_->Type("Small");
  desk_->Key("Tab");  // Save Preset
  desk_->Key("Return");
  const std::string preset = SupportFolder(*home_) + "/Export Presets/Small[&]Computer.preset";
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(preset); }, kShortWait)) << "no preset file";
  Picture("saved");
  EXPECT_NE(ReadFile(preset).find("\"200\""), std::string::npos) << ReadFile(preset);
  // Clear, the stop before Save In, empties the queue, so that quitting
  // asks nothing: the file names go from the panel.
  const size_t shown = InkLines(kelvra_->Shot().Crop(panel_)).size();
  ClickSaveIn();
  desk_->Key("shift+Tab");
  desk_->Key("Return");
  ASSERT_TRUE(WaitUntil([&] { return InkLines(kelvra_->Shot().Crop(panel_)).size() < shown; }, kShortWait))
      << "the files stay in the panel";
  // A click back in the browser: the keys are its own again.
  desk_->Click(window_.x + window_.width / 2, window_.y + window_.height - 80);
  const Ending first = kelvra_->Quit();
  EXPECT_TRUE(first.Clean()) << "kelvra " << first.Describe();
  ExpectQuiet(kelvra_->Prog(), "kelvra");

  StartOn(folder, "kelvra-again");
  if (HasFatalFailure()) return;
  ExportToLastLine(4);
  if (HasFatalFailure()) return;
  ShowPanel();
  if (HasFatalFailure()) return;
  // Export is the eighth stop after Save In; nothing is typed.
  const auto exported = [&] {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(out)) count += entry.path().extension() == ".jpg";
    return count == 3;
  };
  for (int attempt = 0; attempt < 3 && !exported(); ++attempt) {
    ClickSaveIn();
    for (int i = 0; i < 8; ++i) desk_->Key("Tab");
    desk_->Key("Return");
    WaitUntil(exported, attempt < 2 ? 10s : kLongWait, 250ms);
  }
  Picture("exported");
  ASSERT_TRUE(exported()) << "the preset's folder holds no photos";
  for (const std::string& name : {"photo-01.jpg", "photo-02.jpg", "photo-03.jpg"})
    EXPECT_EQ(SizeOf(out + "/" + name), "200 150") << name;
  desk_->Click(window_.x + window_.width / 2, window_.y + window_.height - 80);
}

INSTANTIATE_TEST_SUITE_P(Managers, ExportRoad, ::testing::Values(WindowManager::None, WindowManager::Openbox),
                         ManagerName);

}  // namespace
