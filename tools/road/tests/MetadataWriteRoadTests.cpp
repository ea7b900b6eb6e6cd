// MetadataWriteRoadTests.cpp - What a rating written in Kelvra does to a
// camera's JPEG, as other programs read it: the XMP takes the rating, and
// every EXIF, maker note and IPTC tag stays as the camera and the other
// programs left it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "tools/road/RoadTest.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

class MetadataWriteRoad : public RoadTest {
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
  std::unique_ptr<Kelvra> kelvra_;
};

void MustRun(const std::vector<std::string>& argv) {
  const Output out = Run(argv);
  if (!out.Ok()) throw std::runtime_error("road: " + argv[0] + " failed: " + out.err);
}

// Every tag exiftool reads from the file but the file system's and the
// XMP's, one "[group] name: value" line each.
std::set<std::string> NativeTags(const std::string& path) {
  const Output out = Run({"exiftool", "-a", "-G1", "-s", "-e", "-n", "--File:all", "--XMP:all", "--XMP-x:all", path});
  std::set<std::string> lines;
  std::istringstream in(out.out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("[System]", 0) != 0 && line.rfind("[ExifTool]", 0) != 0) lines.insert(line);
  return lines;
}

std::string Difference(const std::set<std::string>& before, const std::set<std::string>& after) {
  std::string out;
  for (const std::string& line : before)
    if (!after.count(line)) out += "\n  - " + line;
  for (const std::string& line : after)
    if (!before.count(line)) out += "\n  + " + line;
  return out;
}

// Ctrl+3 on camera JPEGs of two makers (their EXIF directories, maker
// notes, thumbnails and IPTC as the cameras and other programs wrote them,
// with XMP of their own: a date taken in UTC beside the EXIF's local time,
// a description the EXIF does not have) writes the rating into the XMP and
// changes no other tag.
TEST_F(MetadataWriteRoad, ARatingChangesNoTagButItsOwn) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 4, false);
  const std::string cameras = ROAD_CAMERA_DATA;
  struct Camera {
    const char* source;
    std::vector<std::string> xmp;
  } const made[] = {
      {"short-ascii-MM.jpg", {"-XMP-exif:DateTimeOriginal=2003:12:14 16:01:44Z"}},
      {"test1.jpg", {"-XMP-dc:Description=Harbour at dawn", "-XMP-dc:Creator=Ana Lima"}},
      {"evil1.jpg", {"-XMP-exif:DateTimeOriginal=2003:05:24 14:40:33Z", "-XMP-dc:Title=Quay"}},
      {"test1.jpg", {}},
  };
  std::vector<std::set<std::string>> before;
  for (size_t i = 0; i < folder.photos.size(); ++i) {
    const std::string& path = folder.photos[i].path;
    std::vector<std::string> argv = {"exiftool", "-q", "-overwrite_original", "-TagsFromFile", cameras + "/" + made[i].source,
                                     "-EXIF:all", "-MakerNotes", "-Orientation#=1"};
    argv.insert(argv.end(), made[i].xmp.begin(), made[i].xmp.end());
    argv.push_back(path);
    MustRun(argv);
    before.push_back(NativeTags(path));
  }
  ASSERT_FALSE(ExifTag(folder.photos[0].path, "-MakerNotes:all").empty()) << "the fixture has no maker notes";
  ASSERT_EQ(ExifTag(folder.photos[1].path, "-IFD0:ImageDescription"), "");

  SkipFirstStartQuestion(*home_);
  kelvra_ = StartKelvra(folder.path);
  kelvra_->Resize(1400, 900);
  std::string missing;
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait, &missing)) << "no thumbnail for " << missing;
  for (const Photo& photo : folder.photos) {
    auto at = kelvra_->CellOf(photo);
    ASSERT_TRUE(at) << photo.name;
    desk_->Click(at->x, at->y);
    kelvra_->Settle(250ms);
    desk_->Key("ctrl+3");
    EXPECT_TRUE(WaitUntil([&] { return ExifTag(photo.path, "-XMP:Rating") == "3"; }, kLongWait, 500ms))
        << photo.name << " rated " << ExifTag(photo.path, "-XMP:Rating");
  }
  Picture("rated");
  for (size_t i = 0; i < folder.photos.size(); ++i) {
    const std::set<std::string> after = NativeTags(folder.photos[i].path);
    EXPECT_TRUE(after == before[i]) << folder.photos[i].name << " (from " << made[i].source
                                    << ") changed:" << Difference(before[i], after);
  }
  EXPECT_EQ(ExifTag(folder.photos[0].path, "-ExifIFD:DateTimeOriginal"), "2003:12:14 12:01:44");
}

// A Creator typed into File Info for a TIFF (an editor's or a scanner's,
// with its EXIF and IPTC) reaches its XMP, its IFD0 Artist and its IPTC
// By-line, as it does for a JPEG; what was not typed stays.
TEST_F(MetadataWriteRoad, AFileInfoCreatorOfATiffReachesArtistAndByLine) {
  const std::string folder = root_ + "/Scans";
  fs::create_directories(folder);
  const Photo scan{"scan.tif", folder + "/scan.tif", SignatureColours()[2], "Harbour"};
  MakePhoto(folder + "/scan.jpg", scan.signature, 400, 300, 7);
  MustRun({"convert", folder + "/scan.jpg", "-compress", "lzw", scan.path});
  fs::remove(folder + "/scan.jpg");
  MustRun({"exiftool", "-q", "-overwrite_original", "-IFD0:Make=RoadScan", "-ExifIFD:DateTimeOriginal=2019:05:04 10:11:12",
           "-IPTC:Keywords=" + scan.keyword, "-IPTC:City=Porto", scan.path});
  const std::set<std::string> before = NativeTags(scan.path);

  SkipFirstStartQuestion(*home_);
  kelvra_ = StartKelvra(folder);
  kelvra_->Resize(1400, 900);
  std::string missing;
  ASSERT_TRUE(kelvra_->WaitThumbnails({scan}, kLongWait, &missing)) << "no thumbnail for " << missing;
  auto at = kelvra_->CellOf(scan);
  ASSERT_TRUE(at);
  desk_->Click(at->x, at->y);
  kelvra_->Settle(250ms);
  desk_->Key("ctrl+i");
  auto dialog = kelvra_->WaitOtherWindow(kShortWait);
  ASSERT_TRUE(dialog) << "Ctrl+I showed no File Info dialog";
  WaitStill(display_->FrameBuffer(), dialog->frame, 700ms, kShortWait);
  // The keys go where the pointer is; the first field of the IPTC Core tab,
  // the Creator, has the focus.
  desk_->MoveTo(dialog->frame.x + dialog->frame.width / 2, dialog->frame.y + 10);
  desk_->Type("Ana Lima");
  Picture("file-info-creator");
  std::string why;
  ASSERT_TRUE(kelvra_->ClickText(*dialog, "OK", &why)) << why;
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the dialog stays";
  ASSERT_TRUE(WaitUntil([&] { return ExifTag(scan.path, "-XMP-dc:Creator") == "Ana Lima"; }, kLongWait, 500ms))
      << "dc:creator: " << ExifTag(scan.path, "-XMP-dc:Creator");
  EXPECT_EQ(ExifTag(scan.path, "-IFD0:Artist"), "Ana Lima");
  EXPECT_EQ(ExifTag(scan.path, "-IPTC:By-line"), "Ana Lima");
  const std::set<std::string> but = {"Artist", "By-line"};
  std::set<std::string> after = NativeTags(scan.path);
  auto without = [&](std::set<std::string> lines) {
    std::erase_if(lines, [&](const std::string& line) {
      std::istringstream words(line);
      std::string group, tag;
      words >> group >> tag;
      return but.count(tag) != 0;
    });
    return lines;
  };
  EXPECT_TRUE(without(after) == without(before)) << "scan.tif changed:" << Difference(before, after);
}

// The batch-rename dialog's "Preserve current filename in XMP Metadata"
// check box, from the dialog's top-left corner.
constexpr Point kPreserveCheck{26, 311};

// Batch Rename with "Preserve current filename in XMP Metadata" ticked: the
// renamed photos keep their old names in their XMP (xmpMM:PreservedFileName),
// and keep the metadata they had.
TEST_F(MetadataWriteRoad, ABatchRenameKeepsTheOldNamesInTheRenamedPhotos) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 3, false);
  SkipFirstStartQuestion(*home_);
  kelvra_ = StartKelvra(folder.path);
  kelvra_->Resize(1400, 900);
  std::string missing;
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait, &missing)) << "no thumbnail for " << missing;
  kelvra_->Settle();
  auto at = kelvra_->CellOf(folder.photos[0]);
  ASSERT_TRUE(at);
  desk_->Click(at->x, at->y);
  kelvra_->Settle(250ms);
  desk_->Key("ctrl+a");
  desk_->Key("ctrl+shift+r");
  auto dialog = kelvra_->WaitOtherWindow(kShortWait);
  ASSERT_TRUE(dialog) << "no Batch Rename dialog";
  WaitStill(display_->FrameBuffer(), dialog->frame, 700ms, kShortWait);
  // The check box left of "Preserve current filename in XMP Metadata"; the
  // rows keep the default names (a text, the date, a sequence number).
  desk_->Click(dialog->frame.x + kPreserveCheck.x, dialog->frame.y + kPreserveCheck.y);
  WaitStill(display_->FrameBuffer(), dialog->frame, 700ms, kShortWait);
  Picture("batch-rename-preserve");
  std::string why;
  ASSERT_TRUE(kelvra_->ClickText(*dialog, "Rename", &why)) << why;
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the dialog stays";
  // Each old name leaves the folder; the files under new names carry it.
  for (const Photo& p : folder.photos)
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(p.path); }, kShortWait)) << p.name << " stays";
  std::set<std::string> preserved;
  ASSERT_TRUE(WaitUntil(
      [&] {
        preserved.clear();
        for (const auto& entry : fs::directory_iterator(folder.path))
          if (entry.path().extension() == ".jpg")
            preserved.insert(ExifTag(entry.path().string(), "-XMP-xmpMM:PreservedFileName"));
        return preserved.size() == folder.photos.size() && !preserved.count("");
      },
      kLongWait, 500ms))
      << "the renamed photos do not all keep their old names";
  for (const Photo& p : folder.photos) EXPECT_TRUE(preserved.count(p.name)) << p.name << " is kept by none";
  for (const auto& entry : fs::directory_iterator(folder.path)) {
    const std::string old = ExifTag(entry.path().string(), "-XMP-xmpMM:PreservedFileName");
    for (const Photo& p : folder.photos)
      if (p.name == old) EXPECT_EQ(ExifTag(entry.path().string(), "-XMP-dc:Subject"), p.keyword) << entry.path();
  }
}

}  // namespace
