// MetadataWriteRoadTests.cpp - What a rating written in Kelvra does to a
// camera's JPEG, as other programs read it: the XMP takes the rating, and
// every EXIF, maker note and IPTC tag stays as the camera and the other
// programs left it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/KelvraWindows.h"
#include "tools/testing/CameraCorpus.h"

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
// XMP's, one "[group] name: value" line each. The pictures a multi-picture
// index names stand for their offsets from the file's start, which an XMP
// segment made longer moves along with them.
std::set<std::string> NativeTags(const std::string& path) {
  const Output out = Run({"exiftool", "-a", "-G1", "-s", "-e", "-n", "--File:all", "--XMP:all", "--XMP-x:all", path});
  std::set<std::string> lines;
  std::istringstream in(out.out);
  bool pictures = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("[System]", 0) == 0 || line.rfind("[ExifTool]", 0) == 0) continue;
    if (line.find(" MPImageStart ") != std::string::npos) {
      pictures = true;
      continue;
    }
    lines.insert(line);
  }
  if (pictures)
    for (const char* tag : {"-MPImage2:PreviewImage", "-MPImage3:PreviewImage"}) {
      const Output picture = Run({"exiftool", "-b", "-m", tag, path});
      lines.insert(std::string("[MPF] ") + (tag + 1) + " digest: " + std::to_string(std::hash<std::string>{}(picture.out)) +
                   ", " + std::to_string(picture.out.size()) + " bytes");
    }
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

// Whether the JPEG's segments reach a scan (its picture), not only APPn
// blocks (whose thumbnails hold scans of their own).
bool HasScan(const std::string& bytes) {
  auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
  if (bytes.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return false;
  for (size_t at = 2; at + 4 <= bytes.size();) {
    if (byte(at) != 0xFF) return false;
    if (byte(at + 1) == 0xFF) {
      ++at;
      continue;
    }
    if (byte(at + 1) == 0xDA) return true;
    at += 2 + (size_t(byte(at + 2)) << 8 | byte(at + 3));
  }
  return false;
}

// Ctrl+3 on 40 camera JPEGs at once, Select All in one run of the program:
// one JPEG photo of each of 40 camera and phone models of the set of real
// camera files,
// as each wrote it (its EXIF, maker notes, IPTC, previews and other APP
// segments, of many makers). Some carry XMP of their own (a date taken in
// UTC beside the EXIF's local time, a description and a creator the EXIF
// does not have). The rating reaches every XMP and no other tag changes.
TEST_F(MetadataWriteRoad, ARatingChangesNoTagButItsOwn) {
  constexpr size_t kCameraFiles = 40;
  const std::string folder = root_ + "/Pictures";
  fs::create_directories(folder);
  std::string error;
  ASSERT_FALSE(kelvra_testing::CameraFiles(&error).empty()) << error;
  // One photo of each model: a JPEG with a picture (a scan), as a camera
  // writes it; the set also holds EXIF blocks wrapped as JPEGs, with none.
  std::vector<kelvra_testing::CameraFile> cameras;
  std::set<std::pair<std::string, std::string>> models;
  for (const kelvra_testing::CameraFile& file : kelvra_testing::CameraFilesOfKinds({"JPEG"}))
    if (!models.count({file.make, file.model}) && HasScan(ReadFile(file.path))) {
      models.insert({file.make, file.model});
      cameras.push_back(file);
    }
  ASSERT_GE(cameras.size(), kCameraFiles) << "camera models with a JPEG photo in the set";
  const std::vector<std::vector<std::string>> ownXmp = {
      {"-XMP-exif:DateTimeOriginal=2003:12:14 16:01:44Z"},
      {"-XMP-dc:Description=Harbour at dawn", "-XMP-dc:Creator=Ana Lima"},
      {"-XMP-exif:DateTimeOriginal=2003:05:24 14:40:33Z", "-XMP-dc:Title=Quay"},
  };
  // Another photo, plainly of the first signature colour, to find the grid by.
  const Photo marker{"000-marker.jpg", folder + "/000-marker.jpg", SignatureColours()[0], ""};
  MakePhoto(marker.path, marker.signature, 320, 240, 1);
  struct Rated {
    std::string path, source;
  };
  std::vector<Rated> rated;
  size_t withNotes = 0;
  for (size_t i = 0; i < kCameraFiles; ++i) {
    const kelvra_testing::CameraFile& camera = cameras[i];
    const std::string leaf = fs::path(camera.path).filename().string();
    char name[160];
    std::snprintf(name, sizeof name, "%02zu-%s", i + 1, leaf.c_str());
    Rated r{folder + "/" + name, camera.make + " " + camera.model + " (" + camera.package + ")"};
    fs::copy_file(camera.path, r.path);
    fs::permissions(r.path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    if (i < ownXmp.size()) {
      std::vector<std::string> argv = {"exiftool", "-q", "-m", "-overwrite_original"};
      argv.insert(argv.end(), ownXmp[i].begin(), ownXmp[i].end());
      argv.push_back(r.path);
      MustRun(argv);
    }
    withNotes += camera.makerNotes;
    rated.push_back(r);
  }
  std::vector<std::set<std::string>> before;
  std::set<std::string> makers;
  for (const Rated& r : rated) {
    before.push_back(NativeTags(r.path));
    makers.insert(ExifTag(r.path, "-IFD0:Make"));
  }
  EXPECT_GE(makers.size(), 5u) << "camera makers";
  EXPECT_GE(withNotes, 10u) << "files with maker notes";
  std::vector<std::string> ratingArgv = {"exiftool", "-q", "-m", "-T", "-XMP:Rating"};
  for (const Rated& r : rated) ratingArgv.push_back(r.path);
  auto ratedThree = [&] {
    const Output out = road::Run(ratingArgv);
    size_t n = 0;
    std::istringstream in(out.out);
    for (std::string line; std::getline(in, line);) n += line == "3";
    return n;
  };

  SkipFirstStartQuestion(*home_);
  kelvra_ = StartKelvra(folder);
  kelvra_->Resize(1400, 900);
  std::string missing;
  ASSERT_TRUE(kelvra_->WaitThumbnails({marker}, kLongWait, &missing)) << "no thumbnail for " << missing;
  ASSERT_TRUE(kelvra_->WaitRested(kLongWait)) << "kelvra still busy listing the folder";
  auto at = kelvra_->CellOf(marker);
  ASSERT_TRUE(at);
  desk_->Click(at->x, at->y);
  kelvra_->Settle(250ms);
  desk_->Key("ctrl+a");
  kelvra_->Settle(250ms);
  desk_->Key("ctrl+3");
  const auto unrated = [&] {
    std::string out;
    for (const Rated& r : rated)
      if (ExifTag(r.path, "-XMP:Rating") != "3")
        out += "\n  " + fs::path(r.path).filename().string() + " (" + r.source + "): \"" +
               ExifTag(r.path, "-XMP:Rating") + "\"";
    return out;
  };
  EXPECT_TRUE(WaitUntil([&] { return ratedThree() == rated.size(); }, kLongWait, 1s))
      << ratedThree() << " of " << rated.size() << " camera files rated 3; not:" << unrated();
  EXPECT_TRUE(WaitUntil([&] { return ExifTag(marker.path, "-XMP:Rating") == "3"; }, kShortWait)) << "marker not rated";
  Picture("rated");
  for (size_t i = 0; i < rated.size(); ++i) {
    const std::set<std::string> after = NativeTags(rated[i].path);
    EXPECT_TRUE(after == before[i]) << fs::path(rated[i].path).filename().string() << " (" << rated[i].source
                                    << ") changed:" << Difference(before[i], after);
  }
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
  std::string why;
  auto dialog = kelvra_->WaitWindow(kFileInfo, &why);
  ASSERT_TRUE(dialog) << "Ctrl+I: " << why;
  WaitAreaStill("the File Info dialog", dialog->frame, 700ms);
  // The keys go where the pointer is; the first field of the IPTC Core tab,
  // the Creator, has the focus.
  desk_->MoveTo(dialog->frame.x + dialog->frame.width / 2, dialog->frame.y + 10);
  ASSERT_TRUE(WaitKeysGoTo(*desk_, *dialog, &why)) << why;
  desk_->Type("Ana Lima");
  Picture("file-info-creator");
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
  std::string why;
  auto dialog = kelvra_->WaitWindow(kBatchRename, &why);
  ASSERT_TRUE(dialog) << why;
  WaitAreaStill("the Batch Rename dialog", dialog->frame, 700ms);
  // The check box left of "Preserve current filename in XMP Metadata"; the
  // rows keep the default names (a text, the date, a sequence number).
  desk_->Click(dialog->frame.x + kPreserveCheck.x, dialog->frame.y + kPreserveCheck.y);
  WaitAreaStill("the Batch Rename dialog with its check box clicked", dialog->frame, 700ms);
  Picture("batch-rename-preserve");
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
