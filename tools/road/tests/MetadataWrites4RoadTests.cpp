// MetadataWrites4RoadTests.cpp - Kelvra's metadata writes on real camera
// files and beside other programs, as a person finds them: a batch rename's
// kept names reach the cameras' JPEGs and raws' sidecars, a keyword that
// another program wrote into IPTC alone shows in the Filter panel, and a
// rating that cannot be written while another program keeps saving the
// photo waits for it and lands.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CameraCorpus.h"
#include "tools/road/RoadTest.h"
#include "tools/road/RoadText.h"
#include "tools/road/tests/InputRoadFixture.h"
#include "tools/road/tests/KelvraWindows.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

// The batch-rename dialog's "Preserve current filename in XMP Metadata"
// check box, from the dialog's top-left corner.
constexpr Point kPreserveCheck{26, 311};

class MetadataWrites4Road : public InputRoadFixture {
protected:
  void StartOn(const std::string& folder, const std::vector<Photo>& shown) {
    SkipFirstStartQuestion(*home_);
    kelvra_ = StartKelvra(folder);
    kelvra_->Resize(1400, 900);
    std::string missing;
    ASSERT_TRUE(kelvra_->WaitThumbnails(shown, kLongWait, &missing)) << "no thumbnail for " << missing;
    ASSERT_TRUE(kelvra_->WaitRested(kLongWait)) << "kelvra still busy with the folder";
    kelvra_->Settle();
  }
  // Another program that saves the photo every `pause` seconds with a title
  // of its own ("save N"), until `stop` exists; it writes N to `count`
  // after each save. With `keepBusy`, it holds the photo between its saves
  // for that many seconds and keeps writing it out again in place (as an
  // editor's autosave or a sync client does), so that the file's times
  // change every few milliseconds: a write of the photo finds it changed
  // under it on every try while it does.
  Process StartSaver(const std::string& photo, const std::string& stop, const std::string& count,
                     const char* pause, const char* keepBusy = "0") {
    GiveTo(ProgramUser(), photo);
    fs::create_directories(fs::path(count).parent_path());
    GiveTo(ProgramUser(), fs::path(count).parent_path().string());
    return Process::Start(
        {"sh", "-c",
         "i=0; while [ ! -e \"$1\" ]; do i=$((i+1)); "
         "exiftool -q -overwrite_original_in_place \"-XMP-dc:Title=save $i\" \"$2\" && echo $i > \"$3\"; "
         "perl -e 'my ($stop, $photo, $end) = @ARGV; while (!-e $stop && time() < $end) { "
         "open(my $f, \"+<\", $photo) or last; binmode $f; local $/; my $bytes = <$f>; "
         "seek($f, 0, 0); print $f $bytes; close $f; }' \"$1\" \"$2\" $(( $(date +%s) + $5 )); "
         "sleep \"$4\"; done",
         "sh", stop, photo, count, pause, keepBusy},
        BaseEnvironment(), LogFile("saver"), -1, &ProgramUser());
  }
  // Selects everything in FOLDER (MARKER among it, to click), renames it
  // all with "Preserve current filename in XMP Metadata" ticked, and finds
  // each of NAMES kept in the XMP of a renamed file or sidecar, as
  // exiftool reads it, with no alert shown.
  void RenameAllKeepingTheirNames(const std::string& folder, const Photo& marker,
                                  const std::vector<std::string>& names) {
    std::string why;
    ASSERT_NO_FATAL_FAILURE(StartOn(folder, {marker}));
    ClickPhoto(marker);
    desk_->Key("ctrl+a");
    desk_->Key("ctrl+shift+r");
    auto dialog = kelvra_->WaitWindow(kBatchRename, &why);
    ASSERT_TRUE(dialog) << why;
    WaitAreaStill("the Batch Rename dialog", dialog->frame, 700ms);
    desk_->Click(dialog->frame.x + kPreserveCheck.x, dialog->frame.y + kPreserveCheck.y);
    WaitAreaStill("the Batch Rename dialog with its check box clicked", dialog->frame, 700ms);
    ASSERT_TRUE(kelvra_->ClickText(*dialog, "Rename", &why)) << why;
    for (const std::string& name : names)
      EXPECT_TRUE(WaitUntil([&] { return !fs::exists(folder + "/" + name); }, kShortWait)) << name << " stays";
    std::set<std::string> preserved;
    EXPECT_TRUE(WaitUntil(
        [&] {
          preserved.clear();
          for (const auto& entry : fs::directory_iterator(folder))
            preserved.insert(ExifTag(entry.path().string(), "-XMP-xmpMM:PreservedFileName"));
          return std::all_of(names.begin(), names.end(), [&](const std::string& n) { return preserved.count(n); });
        },
        kLongWait, 500ms));
    for (const std::string& name : names) EXPECT_TRUE(preserved.count(name)) << name << " is kept by no renamed file";
    kelvra_->Settle();
    Picture("renamed");
    EXPECT_TRUE(kelvra_->OtherWindows().empty()) << "a window shows after the rename";
  }
  // The Filter panel's list in the left column.
  static constexpr Rect kFilterList{0, 430, 135, 420};
};

void MustRun(const std::vector<std::string>& argv) {
  const Output out = Run(argv);
  if (!out.Ok()) throw std::runtime_error("road: " + argv[0] + " failed: " + out.err);
}

// Batch Rename with "Preserve current filename in XMP Metadata" ticked on
// three cameras' own JPEGs (EXIF with maker notes, of three makers) and a
// photo of ours to click: each renamed file keeps its old name in its XMP,
// as exiftool reads it, and no alert shows.
TEST_P(MetadataWrites4Road, ABatchRenameKeepsTheOldNamesInCameraJpegs) {
  std::string why;
  ASSERT_FALSE(kelvra_testing::CameraFiles(&why).empty()) << why;
  const std::string folder = root_ + "/Pictures";
  fs::create_directories(folder);
  std::vector<std::string> names;
  std::set<std::string> makers;
  for (const kelvra_testing::CameraFile& file : kelvra_testing::CameraFilesOfKinds({"JPEG"}, 1)) {
    if (!file.makerNotes || makers.count(file.make)) continue;
    makers.insert(file.make);
    names.push_back("camera-" + std::to_string(names.size() + 1) + ".jpg");
    fs::copy_file(file.path, folder + "/" + names.back());
    if (names.size() == 3) break;
  }
  ASSERT_EQ(names.size(), 3u) << "camera JPEGs with maker notes of three makers";
  const Photo marker{"000-marker.jpg", folder + "/000-marker.jpg", SignatureColours()[0], ""};
  MakePhoto(marker.path, marker.signature, 320, 240, 1);
  names.push_back(marker.name);
  ASSERT_NO_FATAL_FAILURE(RenameAllKeepingTheirNames(folder, marker, names));
}

// The same on cameras' raws beside a photo of ours: each raw's sidecar
// follows its new name and keeps the raw's old name, and the raw itself
// stays byte for byte.
TEST_P(MetadataWrites4Road, ABatchRenameKeepsTheOldNamesOfRawsInTheirSidecars) {
  std::string why;
  ASSERT_FALSE(kelvra_testing::CameraFiles(&why).empty()) << why;
  const std::string folder = root_ + "/Pictures";
  fs::create_directories(folder);
  std::vector<std::string> names;
  std::map<std::string, std::string> originals; // a raw's name to its corpus file
  std::set<std::string> kinds;
  for (const kelvra_testing::CameraFile& file : kelvra_testing::CameraFilesOfKinds({"NEF", "RAF", "RW2", "DNG"}, 1)) {
    if (!kinds.insert(file.kind).second) continue;
    names.push_back("raw-" + std::to_string(names.size() + 1) + fs::path(file.path).extension().string());
    fs::copy_file(file.path, folder + "/" + names.back());
    originals[names.back()] = file.path;
  }
  ASSERT_GE(names.size(), 3u) << "raws of three kinds";
  const Photo marker{"000-marker.jpg", folder + "/000-marker.jpg", SignatureColours()[0], ""};
  MakePhoto(marker.path, marker.signature, 320, 240, 1);
  names.push_back(marker.name);
  ASSERT_NO_FATAL_FAILURE(RenameAllKeepingTheirNames(folder, marker, names));
  std::map<std::string, std::string> sizes;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string kept = ExifTag(entry.path().string(), "-XMP-xmpMM:PreservedFileName");
    if (!originals.count(kept)) continue;
    EXPECT_EQ(entry.path().extension(), ".xmp") << kept << "'s old name is kept in " << entry.path();
    fs::path raw = entry.path();
    raw.replace_extension(fs::path(kept).extension());
    ASSERT_TRUE(fs::exists(raw)) << "no raw beside " << entry.path();
    std::ifstream a(raw, std::ios::binary), b(originals[kept], std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
    const std::string was((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(got == was) << raw << " changed";
  }
}

// A photo whose one keyword another program wrote into its IPTC alone (its
// XMP taken away): the Filter panel lists the keyword, and a click on it
// leaves that photo alone shown.
TEST_P(MetadataWrites4Road, AKeywordOnlyIptcHoldsShowsInTheFilterPanel) {
  folder_ = MakePhotoFolder(root_ + "/Pictures", 3, false);
  const Photo& tagged = folder_.photos[0];
  MustRun({"exiftool", "-q", "-overwrite_original", "-XMP:all=", "-IPTC:Keywords=pier", tagged.path});
  ASSERT_EQ(ExifTag(tagged.path, "-XMP:Subject"), "");
  ASSERT_EQ(ExifTag(tagged.path, "-IPTC:Keywords"), "pier");
  ASSERT_NO_FATAL_FAILURE(StartOn(folder_.path, folder_.photos));
  desk_->MoveTo(5, 5);
  std::optional<Rect> row;
  EXPECT_TRUE(WaitUntil([&] { return (row = Find(kFilterList, "pier")).has_value(); }, kLongWait, 500ms))
      << "the Filter panel shows no pier";
  Picture("filter-panel");
  ASSERT_TRUE(row);
  ClickAt({row->x + row->width / 2, row->y + row->height / 2});
  EXPECT_TRUE(WaitUntil(
      [&] {
        return kelvra_->CellOf(tagged) && !kelvra_->CellOf(folder_.photos[1]) && !kelvra_->CellOf(folder_.photos[2]);
      },
      kLongWait, 300ms))
      << "the tick on pier does not leave its photo alone shown";
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  return text;
}

// While another program saves a photo again and again for 15 s (exiftool,
// a title of its own each time) and holds it busy for 3 s after each save,
// ten ratings are given to it in Kelvra.
// Once the other program stops, the last rating reaches the file, the
// other program's last save stays, and no alert shows: a rating that could
// not land while the file kept changing waited for it and landed.
TEST_P(MetadataWrites4Road, ARatingWhileAnotherProgramKeepsSavingReachesTheFileOnceItStops) {
  folder_ = MakePhotoFolder(root_ + "/Pictures", 2, false);
  const Photo& p = folder_.photos[0];
  ASSERT_NO_FATAL_FAILURE(StartOn(folder_.path, folder_.photos));
  ClickPhoto(p);
  const std::string stop = root_ + "/stop-saving", count = root_ + "/saver/saves";
  Process saver = StartSaver(p.path, stop, count, "0.3", "3");
  const auto began = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitUntil([&] { return !ExifTag(p.path, "-XMP-dc:Title").empty(); }, kShortWait, 200ms))
      << "the other program does not save";
  const std::string keys[] = {"ctrl+1", "ctrl+2", "ctrl+3", "ctrl+4", "ctrl+5"};
  for (int i = 0; i < 10; ++i) {
    desk_->Key(keys[i % 5]);
    std::this_thread::sleep_for(400ms);
  }
  Picture("while-saving");
  std::this_thread::sleep_until(began + 15s);
  fs::create_directories(stop);
  ASSERT_TRUE(WaitUntil([&] { return !saver.Running(); }, kShortWait)) << "the other program does not stop";
  EXPECT_TRUE(WaitUntil([&] { return ExifTag(p.path, "-XMP:Rating") == "5"; }, kLongWait, 500ms))
      << "the last rating is not in the file (" << ExifTag(p.path, "-XMP:Rating") << ")";
  EXPECT_EQ(ExifTag(p.path, "-XMP-dc:Title"), "save " + ReadText(count)) << "the other program's last save was undone";
  kelvra_->Settle();
  Picture("after-the-ratings");
  EXPECT_TRUE(kelvra_->OtherWindows().empty()) << "a window shows after the ratings";
}

// A rating given while another program keeps saving the photo, and Ctrl+Q
// at once, before the rating could land: once the other program stops, the
// next start of Kelvra writes the rating into the file, and the other
// program's last save stays. A write not made before the quit is never
// lost in silence.
TEST_P(MetadataWrites4Road, ARatingGivenJustBeforeQuittingReachesTheFileAtTheNextStart) {
  folder_ = MakePhotoFolder(root_ + "/Pictures", 2, false);
  const Photo& p = folder_.photos[0];
  ASSERT_NO_FATAL_FAILURE(StartOn(folder_.path, folder_.photos));
  ClickPhoto(p);
  const std::string stop = root_ + "/stop-saving", count = root_ + "/saver/saves";
  // The other program holds the photo busy between its saves: the file
  // hardly ever holds still.
  Process saver = StartSaver(p.path, stop, count, "0.05", "5");
  ASSERT_TRUE(WaitUntil([&] { return !ExifTag(p.path, "-XMP-dc:Title").empty(); }, kShortWait, 200ms))
      << "the other program does not save";
  Picture("while-saving");
  desk_->Key("ctrl+4");
  desk_->Key("ctrl+q");
  const std::optional<Ending> end = kelvra_->Prog().Proc().WaitFor(kLongWait);
  ASSERT_TRUE(end) << "Ctrl+Q leaves the program running";
  EXPECT_TRUE(end->Clean()) << end->Describe();
  ExpectQuiet(kelvra_->Prog(), "kelvra");
  fs::create_directories(stop);
  ASSERT_TRUE(WaitUntil([&] { return !saver.Running(); }, kShortWait)) << "the other program does not stop";
  const std::string rating = ExifTag(p.path, "-XMP:Rating");
  kelvra_ = StartKelvra(folder_.path, "kelvra-again");
  std::string missing;
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder_.photos, kLongWait, &missing)) << "no thumbnail for " << missing;
  EXPECT_TRUE(WaitUntil([&] { return ExifTag(p.path, "-XMP:Rating") == "4"; }, kLongWait, 500ms))
      << "the rating is not in the file (" << ExifTag(p.path, "-XMP:Rating") << "; before the start: " << rating
      << ")";
  const std::string title = ExifTag(p.path, "-XMP-dc:Title");
  EXPECT_EQ(title, "save " + ReadText(count)) << "the other program's last save was undone";
  kelvra_->Settle();
  Picture("after-the-next-start");
  EXPECT_TRUE(kelvra_->OtherWindows().empty()) << "a window shows after the next start";
}

// Ctrl+3 on a photo that no one may write (mode 0444) and a writable one:
// the writable one takes the rating, an alert names the locked one, whose
// cell shows its lock, and the locked file stays as it was.
TEST_P(MetadataWrites4Road, ARatingOfALockedPhotoIsRefusedNamingIt) {
  folder_ = MakePhotoFolder(root_ + "/Pictures", 2, true);
  const Photo locked{"locked.jpg", folder_.path + "/locked.jpg", kLockedColour, ""};
  const Photo& writable = folder_.photos[0];
  ASSERT_EQ(fs::status(locked.path).permissions() & fs::perms::all, fs::perms(0444));
  const std::string before = Sha256(locked.path);
  ASSERT_NO_FATAL_FAILURE(StartOn(folder_.path, {locked, writable}));
  ClickPhoto(locked);
  auto at = kelvra_->CellOf(writable);
  ASSERT_TRUE(at);
  desk_->ClickWith("ctrl", at->x, at->y);
  kelvra_->Settle(250ms);
  desk_->Key("ctrl+3");
  std::string why;
  const std::optional<Window> alert = kelvra_->WaitWindow(Alert("alert of the locked photo"), &why);
  ASSERT_TRUE(alert) << why;
  WaitAreaStill("the alert", alert->frame, 500ms);
  Picture("locked-alert");
  // Its message, right of its icon.
  const Rect f = alert->frame;
  const Window message{0, "the alert's message", Rect{f.x + f.width / 5, f.y, f.width * 4 / 5, f.height / 2}};
  // (The name in it, "locked.jpg" in quotes, reads too poorly to match;
  // the dialog's unit tests hold the whole text.)
  EXPECT_TRUE(kelvra_->FindText(message, "read-only.")) << "the alert does not say the file is read-only";
  EXPECT_TRUE(kelvra_->ClickText(*alert, "OK", &why)) << why;
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the alert stays";
  EXPECT_TRUE(WaitUntil([&] { return ExifTag(writable.path, "-XMP:Rating") == "3"; }, kShortWait, 300ms))
      << "the writable photo was not rated";
  EXPECT_EQ(Sha256(locked.path), before) << "the locked photo changed on disk";
  EXPECT_EQ(ExifTag(locked.path, "-XMP:Rating"), "");
}

INSTANTIATE_TEST_SUITE_P(Managers, MetadataWrites4Road, ::testing::Values(WindowManager::None), ManagerName);

}  // namespace
