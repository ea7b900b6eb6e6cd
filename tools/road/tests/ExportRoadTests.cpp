// ExportRoadTests.cpp - Photos exported to a folder through the Export panel,
// found on disk at the size, under the names and with the metadata chosen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "tools/road/RoadProgram.h"
#include "tools/road/tests/ExportPanelRoad.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

// The width and height ImageMagick reads, as "W H".
std::string SizeOf(const std::string& path) {
  const Output out = Run({"identify", "-format", "%w %h", path});
  return out.Ok() ? out.out : "";
}

class ExportRoad : public ExportPanelRoad {};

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
  ClickSaveIn();
  desk_->Key("shift+Tab");
  ClearFiles();
  if (HasFatalFailure()) return;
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

// A person clicks the Export panel's Save In field and at once presses
// Shift+Tab to reach Clear and Return to press it, while Kelvra is too busy
// to take the click yet (held still meanwhile): the keys go to the panel
// the click was in, which clears its files. They must not reach the browser
// under it, where Shift+Tab hides the panels and Return opens the selected
// photos in another program.
TEST_P(ExportRoad, KeysPressedRightAfterAClickInThePanelGoToIt) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 3, false);
  const std::string out = root_ + "/Out";
  fs::create_directories(out);
  StartOn(folder);
  if (HasFatalFailure()) return;
  ExportToLastLine(2);
  if (HasFatalFailure()) return;
  ShowPanel();
  if (HasFatalFailure()) return;
  // The keys are the panel's already: a folder typed into Save In.
  TypeFolder(out);
  if (HasFatalFailure()) return;
  kelvra_->Settle();
  {
    Held busy(kelvra_->Prog().Proc().Pid());
    ClickSaveIn();
    desk_->Key("shift+Tab");
    // The click and the key reach the program's queue before it goes on.
    EXPECT_TRUE(desk_->WaitInputPassedOn(kShortWait)) << "the click or the key was kept from the program";
  }
  ClearFiles();
  if (HasFatalFailure()) return;
  desk_->Click(window_.x + window_.width / 2, window_.y + window_.height - 80);
}

// A person types into the Export panel's Save In field while another
// client takes the keyboard for a moment (a desktop's key binding, a
// screenshot tool): once it is given back, Shift+Tab and Return still go to
// the panel and clear its files. They went to the browser window, which
// the program asked to activate when it found itself active again.
TEST_P(ExportRoad, KeysGoToThePanelAgainOnceAnotherClientGivesTheKeyboardBack) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 3, false);
  const std::string out = root_ + "/Out";
  fs::create_directories(out);
  // The program says in its log when it finds itself inactive and active.
  home_->extra["KELVRA_ACTIVATION_TRACE"] = "1";
  StartOn(folder);
  if (HasFatalFailure()) return;
  ExportToLastLine(2);
  if (HasFatalFailure()) return;
  ShowPanel();
  if (HasFatalFailure()) return;
  TypeFolder(out);
  if (HasFatalFailure()) return;
  kelvra_->Settle();
  const auto traced = [&](const std::string& what, size_t after) {
    return kelvra_->Prog().Log().find("activation: program " + what, after);
  };
  const size_t before = kelvra_->Prog().Log().size();
  ASSERT_TRUE(desk_->HoldKeyboard(true)) << "the keyboard cannot be taken";
  const bool left = WaitUntil([&] { return traced("inactive", before) != std::string::npos; }, kShortWait);
  ASSERT_TRUE(desk_->HoldKeyboard(false)) << "the keyboard cannot be given back";
  ASSERT_TRUE(left) << "the program did not find the keyboard gone";
  ASSERT_TRUE(WaitUntil([&] { return traced("active", traced("inactive", before) + 1) != std::string::npos; },
                        kShortWait))
      << "the program did not find the keyboard back";
  kelvra_->Settle();
  desk_->Key("shift+Tab");
  ClearFiles();
  if (HasFatalFailure()) return;
  desk_->Click(window_.x + window_.width / 2, window_.y + window_.height - 80);
}

INSTANTIATE_TEST_SUITE_P(Managers, ExportRoad, ::testing::Values(WindowManager::None, WindowManager::Openbox),
                         ManagerName);

}  // namespace
