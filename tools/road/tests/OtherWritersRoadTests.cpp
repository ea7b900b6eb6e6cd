// OtherWritersRoadTests.cpp - Kelvra beside the user's other programs, which
// save the photos it shows: what the window shows follows what they wrote,
// and a rating, label or turn given in Kelvra afterwards keeps it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/road/RoadTest.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

class OtherWritersRoad : public RoadTest {
protected:
  // Kelvra on FOLDER, its cells large enough to show a rating as stars.
  void Start(const std::string& folder, const std::vector<Photo>& shown) {
    GiveTo(ProgramUser(), folder);
    SkipFirstStartQuestion(*home_);
    kelvra_ = StartKelvra(folder);
    kelvra_->Resize(1400, 900);
    std::string missing;
    ASSERT_TRUE(kelvra_->WaitThumbnails(shown, kLongWait, &missing)) << "no thumbnail for " << missing;
    kelvra_->Settle();
    const Rect b = kelvra_->Browser().frame;
    desk_->Click(b.x + b.width / 2, b.y + b.height - 60);
    kelvra_->Settle(250ms);
    for (int i = 0; i < 3; ++i) desk_->Key("ctrl+shift+plus");
    kelvra_->Settle();
    ASSERT_TRUE(kelvra_->WaitThumbnails(shown, kLongWait, &missing)) << "no thumbnail for " << missing;
    ASSERT_TRUE(kelvra_->WaitRested(kLongWait)) << "kelvra still busy with the folder";
  }
  void TearDown() override {
    if (HasFailure()) Picture("before-quitting");
    if (kelvra_ && kelvra_->Prog().Running()) {
      const Ending end = kelvra_->Quit();
      EXPECT_TRUE(end.Clean()) << "kelvra " << end.Describe();
    } else if (kelvra_) {
      ADD_FAILURE() << "kelvra ended before the test did: "
                    << kelvra_->Prog().Proc().Ended().value_or(Ending{}).Describe();
    }
    if (kelvra_) ExpectQuiet(kelvra_->Prog(), "kelvra");
    RoadTest::TearDown();
  }
  // Clicks a photo's cell, selecting it alone.
  bool Select(const Photo& p) {
    const auto at = kelvra_->CellOf(p);
    if (!at) return false;
    desk_->Click(at->x, at->y);
    kelvra_->Settle(250ms);
    return true;
  }
  int Stars(const Photo& p) { return StarsUnder(kelvra_->Shot(), p); }
  bool WaitStars(const Photo& p, int stars) {
    return WaitUntil([&] { return Stars(p) == stars; }, kShortWait, 300ms);
  }

  std::unique_ptr<Kelvra> kelvra_;
};

// Runs ARGV as the user Kelvra runs as, as that user's other programs do.
void AsOwner(const std::vector<std::string>& argv) {
  const Output out = road::Run(AsUser(argv, ProgramUser()));
  if (!out.Ok()) throw std::runtime_error("road: " + argv[0] + " failed: " + out.err);
}

// Saves a new picture of COLOUR under PATH's name as editors do: written
// beside it under another name, then renamed over it.
void SaveOver(const std::string& path, Rgb colour, int seed) {
  const fs::path at(path);
  const std::string saving = (at.parent_path() / (".saving-" + at.filename().string())).string();
  MakePhoto(saving, colour, 640, 480, seed);
  GiveTo(ProgramUser(), saving);
  fs::rename(saving, path);
}

// exiftool's findings on the file, one line each ("Warning : ...").
std::string Validation(const std::string& path) {
  return road::Run({"exiftool", "-validate", "-warning", "-error", "-a", path}).out;
}

bool WaitTag(const std::string& path, const std::string& tag, const std::string& value) {
  return WaitUntil([&] { return ExifTag(path, tag) == value; }, kShortWait, 500ms);
}

// While Kelvra shows a folder, another program rates, labels and gives a
// keyword to one photo by writing a new file renamed over it and to another
// in place, saves a new picture over a third (renamed over it) and turns a
// fourth in its EXIF. The cells show each of these; then a rating, a label
// and a turn given in Kelvra keep what the other program wrote, and leave
// the files as whole as they were.
TEST_F(OtherWritersRoad, WhatAnotherProgramSavedShowsAndStaysWhenKelvraWrites) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 4, false);
  const auto& p = folder.photos;
  ASSERT_NO_FATAL_FAILURE(Start(folder.path, p));
  const std::vector<std::string> marks = {"-XMP:Rating=4", "-XMP:Label=Red", "-XMP:Subject+=Outside"};
  for (const char* how : {"-overwrite_original", "-overwrite_original_in_place"}) {
    std::vector<std::string> argv = {"exiftool", "-q", how};
    argv.insert(argv.end(), marks.begin(), marks.end());
    argv.push_back(how == std::string("-overwrite_original") ? p[0].path : p[1].path);
    AsOwner(argv);
  }
  const Photo repainted{p[2].name, p[2].path, SignatureColours()[10], ""};
  SaveOver(p[2].path, repainted.signature, 77);
  AsOwner({"exiftool", "-q", "-overwrite_original", "-n", "-IFD0:Orientation=6", p[3].path});

  EXPECT_TRUE(WaitStars(p[0], 4)) << "the photo written by rename shows " << Stars(p[0]) << " stars";
  EXPECT_TRUE(WaitStars(p[1], 4)) << "the photo written in place shows " << Stars(p[1]) << " stars";
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->CellOf(repainted) && !kelvra_->CellOf(p[2]); }, kShortWait, 300ms))
      << "the cell shows the old picture of " << p[2].name;
  EXPECT_TRUE(WaitUntil(
      [&] {
        const Rect box = SolidBox(kelvra_->Shot(), p[3].signature);
        return box.width > box.height;
      },
      kShortWait, 300ms))
      << p[3].name << " is not shown turned";
  Picture("saved-by-another-program");

  std::vector<std::string> findings;
  for (const Photo& photo : p) findings.push_back(Validation(photo.path));
  ASSERT_TRUE(Select(p[0]));
  desk_->Key("ctrl+2");
  EXPECT_TRUE(WaitTag(p[0].path, "-XMP:Rating", "2")) << ExifTag(p[0].path, "-XMP:Rating");
  EXPECT_EQ(ExifTag(p[0].path, "-XMP:Label"), "Red");
  EXPECT_EQ(ExifTag(p[0].path, "-XMP:Subject"), p[0].keyword + ", Outside");
  ASSERT_TRUE(Select(p[1]));
  desk_->Key("ctrl+6");
  EXPECT_TRUE(WaitTag(p[1].path, "-XMP:Label", "Select")) << ExifTag(p[1].path, "-XMP:Label");
  EXPECT_EQ(ExifTag(p[1].path, "-XMP:Rating"), "4");
  EXPECT_EQ(ExifTag(p[1].path, "-XMP:Subject"), p[1].keyword + ", Outside");
  ASSERT_TRUE(Select(repainted));
  desk_->Key("ctrl+3");
  EXPECT_TRUE(WaitTag(p[2].path, "-XMP:Rating", "3")) << "the new picture was not rated";
  ASSERT_TRUE(Select(p[3]));
  desk_->Key("ctrl+bracketright");
  EXPECT_TRUE(WaitTag(p[3].path, "-IFD0:Orientation", "3")) << ExifTag(p[3].path, "-IFD0:Orientation");
  kelvra_->Settle();
  Picture("written-by-kelvra");
  for (size_t i = 0; i < p.size(); ++i) {
    EXPECT_EQ(Validation(p[i].path), findings[i]) << p[i].name;
    EXPECT_TRUE(road::Run({"djpeg", "-outfile", "/dev/null", p[i].path}).Ok()) << p[i].name << " does not decode";
  }
  EXPECT_TRUE(kelvra_->CellOf(repainted)) << "the rated new picture of " << p[2].name << " is not shown";
  for (const auto& entry : fs::directory_iterator(folder.path))
    EXPECT_EQ(entry.path().extension(), ".jpg") << "left in the folder: " << entry.path().filename();
}

// A raw's sidecar that another program writes while Kelvra shows the raw,
// and then changes in place: the cell shows each rating it gives, and a
// rating given in Kelvra keeps the keyword the other program wrote there.
TEST_F(OtherWritersRoad, ARawsSidecarWrittenByAnotherProgramShowsAndStaysWhenKelvraRates) {
  const std::string folder = root_ + "/Raws";
  const std::vector<Photo> raws = MakeCameraRaws(folder);
  const Photo& dng = raws.back();
  const std::string sidecar = fs::path(dng.path).replace_extension(".xmp").string();
  ASSERT_FALSE(fs::exists(sidecar));
  ASSERT_NO_FATAL_FAILURE(Start(folder, raws));
  ASSERT_EQ(Stars(dng), 0) << dng.name << " is rated before any sidecar";

  AsOwner({"exiftool", "-q", "-XMP-xmp:Rating=4", "-XMP-dc:Subject=Harbour", sidecar});
  EXPECT_TRUE(WaitStars(dng, 4)) << "a new sidecar's rating: " << dng.name << " shows " << Stars(dng) << " stars";
  AsOwner({"exiftool", "-q", "-overwrite_original_in_place", "-XMP-xmp:Rating=5", sidecar});
  EXPECT_TRUE(WaitStars(dng, 5)) << "a changed sidecar's rating: " << dng.name << " shows " << Stars(dng) << " stars";
  Picture("sidecar-by-another-program");

  ASSERT_TRUE(Select(dng));
  desk_->Key("ctrl+2");
  EXPECT_TRUE(WaitTag(sidecar, "-XMP:Rating", "2")) << ExifTag(sidecar, "-XMP:Rating");
  EXPECT_EQ(ExifTag(sidecar, "-XMP:Subject"), "Harbour") << "the other program's keyword";
  // Stars are counted on a cell that is not selected.
  const Rect b = kelvra_->Browser().frame;
  desk_->Click(b.x + b.width / 2, b.y + b.height - 60);
  EXPECT_TRUE(WaitStars(dng, 2)) << dng.name << " shows " << Stars(dng) << " stars";
}

// Writes the content of FROM (a file outside the shown folder) into PATH
// where it is, as the user's programs that write no temporary file do:
// the file is emptied, and only a moment later filled and closed.
void WriteWhereItIs(const std::string& path, const std::string& from) {
  GiveTo(ProgramUser(), from);
  AsOwner({"sh", "-c", "exec 3>\"$1\" && sleep 1 && cat \"$2\" >&3", "sh", path, from});
}

// Another program that writes files where they are, with no temporary
// file beside them, leaves the folder's entries as they were: a raw's new
// sidecar written so, then a photo written over so, still show what they
// hold.
TEST_F(OtherWritersRoad, FilesWrittenWhereTheyAreShowWhatWasWritten) {
  const std::string folder = root_ + "/Raws";
  const std::vector<Photo> raws = MakeCameraRaws(folder);
  const Photo& dng = raws.back();
  const Photo photo{"photo.jpg", folder + "/photo.jpg", SignatureColours()[1], ""};
  MakePhoto(photo.path, photo.signature, 640, 480, 5);
  std::vector<Photo> shown = raws;
  shown.push_back(photo);
  ASSERT_NO_FATAL_FAILURE(Start(folder, shown));
  ASSERT_EQ(Stars(dng), 0) << dng.name << " is rated before any sidecar";

  const std::string made = root_ + "/made.xmp";
  AsOwner({"exiftool", "-q", "-XMP-xmp:Rating=3", made});
  WriteWhereItIs(fs::path(dng.path).replace_extension(".xmp").string(), made);
  EXPECT_TRUE(WaitStars(dng, 3)) << "a sidecar written where it is: " << dng.name << " shows " << Stars(dng)
                                 << " stars";

  const Photo repainted{photo.name, photo.path, SignatureColours()[4], ""};
  const std::string picture = root_ + "/repainted.jpg";
  MakePhoto(picture, repainted.signature, 640, 480, 77);
  WriteWhereItIs(photo.path, picture);
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->CellOf(repainted) && !kelvra_->CellOf(photo); }, kShortWait, 300ms))
      << "the cell shows the old picture of " << photo.name;
  Picture("written-where-they-are");
}

// The Preview panel, at the top of the window's right column, shows COLOUR
// (a photo's plain half) over an area as large as a preview's.
bool PreviewShows(Kelvra& kelvra, Rgb colour) {
  const Image shot = kelvra.Shot();
  const Image column = shot.Crop({shot.Width() * 9 / 10, 0, shot.Width() / 10, shot.Height() / 2});
  return CountNear(column, colour, 18) >= 1500;
}

// A new picture that another program saves over the photo the Preview panel
// shows replaces it there, as it does in the photo's cell.
TEST_F(OtherWritersRoad, APictureSavedOverTheShownPhotoShowsInThePreviewPanel) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 3, false);
  const auto& p = folder.photos;
  ASSERT_NO_FATAL_FAILURE(Start(folder.path, p));
  ASSERT_TRUE(Select(p[1]));
  ASSERT_TRUE(WaitUntil([&] { return PreviewShows(*kelvra_, p[1].signature); }, kShortWait, 300ms))
      << "the Preview panel does not show " << p[1].name;
  const Photo repainted{p[1].name, p[1].path, SignatureColours()[10], ""};
  SaveOver(p[1].path, repainted.signature, 77);
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->CellOf(repainted).has_value(); }, kShortWait, 300ms))
      << "the cell shows the old picture";
  EXPECT_TRUE(WaitUntil([&] { return PreviewShows(*kelvra_, repainted.signature); }, kShortWait, 300ms))
      << "the Preview panel shows the old picture";
  EXPECT_FALSE(PreviewShows(*kelvra_, p[1].signature)) << "the Preview panel still shows the old picture";
  Picture("saved-over-the-shown-photo");
}

}  // namespace
