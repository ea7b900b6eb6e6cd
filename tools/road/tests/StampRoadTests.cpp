// StampRoadTests.cpp - Photos that Fetchora stamps on download and that
// Kelvra rates, as other photo programs read them: their IPTC in the
// image-resource segment exiftool knows, with its keywords and a current
// digest, and the keywords exiftool wrote kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/road/RoadTest.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

class StampRoad : public RoadTest {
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

// Expects that exiftool, checking the file, finds nothing wrong with its
// image-resource segment or its IPTC, and reads each of KEYWORDS in its
// IPTC Keywords and its XMP dc:subject.
void ExpectIptcOthersRead(const std::string& path, const std::vector<std::string>& keywords) {
  const Output check = Run({"exiftool", "-validate", "-warning", "-IPTC:all", "-a", "-G1", path});
  EXPECT_EQ(check.out.find("APP13"), std::string::npos) << path << ":\n" << check.out;
  EXPECT_EQ(check.out.find("IPTCDigest"), std::string::npos) << path << ":\n" << check.out;
  EXPECT_NE(check.out.find("[IPTC]"), std::string::npos) << path << " has no IPTC:\n" << check.out;
  for (const std::string tag : {"-IPTC:Keywords", "-XMP-dc:Subject"}) {
    const std::string read = ExifTag(path, tag);
    for (const std::string& keyword : keywords)
      EXPECT_NE(read.find(keyword), std::string::npos) << path << " " << tag << ": " << read;
  }
  // The writer gave the block a digest (exiftool writes none), and it names
  // the block as it now is.
  const std::string digest = ExifTag(path, "-IPTCDigest");
  EXPECT_FALSE(digest.empty()) << path << " has no IPTC digest";
  EXPECT_EQ(digest, ExifTag(path, "-CurrentIPTCDigest")) << path;
}

// The download dialog's template list, from its top-left corner.
constexpr Point kTemplateList{720, 343};

// A template with keywords and a copyright, chosen in the download
// dialog, is stamped on each photo downloaded: in IPTC that exiftool
// reads without a warning, beside the keyword that exiftool had written
// into the IPTC of one of the card's photos.
TEST_F(StampRoad, FetchoraStampsIptcThatExiftoolReads) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::string card = root_ + "/card";
  const std::vector<std::string> originals = MakeCard(card, 2);
  ASSERT_TRUE(road::Run({"exiftool", "-q", "-overwrite_original", "-IPTC:Keywords=Harbour", originals[0]}).Ok());
  const std::string templates = home_->data + "/fetchora/Metadata Templates";
  fs::create_directories(templates);
  std::ofstream(templates + "/Pier.xmp")
      << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
         "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
         "<dc:subject><rdf:Bag><rdf:li>Gulls</rdf:li></rdf:Bag></dc:subject>"
         "<dc:rights><rdf:Alt><rdf:li xml:lang=\"x-default\">(c) 2025 Pier Studio</rdf:li></rdf:Alt></dc:rights>"
         "</rdf:Description></rdf:RDF></x:xmpmeta>\n";

  Program fetchora(*display_, *home_, {"fetchora"}, LogFile("fetchora"), OnCard(card));
  auto dialog = desk_->WaitWindowNamed("Fetchora$", kLongWait);
  ASSERT_TRUE(dialog) << "the download program showed no window";
  ASSERT_TRUE(WaitUntil(
      [&] {
        const Image shot = desk_->Grab().Crop(dialog->frame);
        return SolidBox(shot, SignatureColours()[0]).width * SolidBox(shot, SignatureColours()[1]).width > 0;
      },
      kLongWait))
      << "the card's thumbnails are not shown";
  // The card's search shows its progress over the dialog until it ends.
  const pid_t pid = desk_->PidOf(*dialog);
  EXPECT_TRUE(WaitUntil([&] { return desk_->WindowsOf(pid).size() == 1; }, kLongWait)) << "the search does not end";
  WaitScreenStill(1000ms);
  dialog = desk_->Refresh(*dialog);
  ASSERT_TRUE(dialog);
  const auto before = desk_->WindowsOf(pid);
  desk_->Click(dialog->frame.x + kTemplateList.x, dialog->frame.y + kTemplateList.y);
  std::optional<Window> popup;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (const Window& w : desk_->WindowsOf(pid))
          if (std::none_of(before.begin(), before.end(), [&](const Window& b) { return b.id == w.id; })) popup = w;
        return popup.has_value();
      },
      kShortWait))
      << "the template list does not open";
  WaitAreaStill("the template list", popup->frame, 500ms);
  Picture("template-list");
  std::string why;
  ASSERT_TRUE(ClickWindowText(*desk_, *popup, "Pier", &why)) << why;
  WaitAreaStill("the download dialog with the template chosen", dialog->frame, 500ms);
  Picture("template-chosen");
  ASSERT_TRUE(ClickWindowText(*desk_, *dialog, "Get Photos", &why)) << why;
  for (size_t i = 0; i < originals.size(); ++i) {
    const std::string copy = home_->home + "/Pictures/" + fs::path(originals[i]).filename().string();
    ASSERT_TRUE(WaitUntil([&] { return ExifTag(copy, "-XMP-dc:Rights") == "(c) 2025 Pier Studio"; }, kLongWait, 500ms))
        << copy << " is not stamped: " << ExifTag(copy, "-XMP-dc:Rights");
    SCOPED_TRACE(copy);
    ExpectIptcOthersRead(copy, i == 0 ? std::vector<std::string>{"Gulls", "Harbour"} : std::vector<std::string>{"Gulls"});
    EXPECT_EQ(ExifTag(copy, "-IPTC:CopyrightNotice"), "(c) 2025 Pier Studio");
  }
  fetchora.End(kLongWait);
  ExpectQuiet(fetchora, "fetchora");
}

// A rating given in Kelvra to a photo whose IPTC exiftool wrote leaves
// that IPTC as it was: read without a warning, its keyword kept.
TEST_F(StampRoad, KelvraRatingLeavesIptcThatExiftoolReads) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 2, false);
  const Photo& photo = folder.photos[0];
  SkipFirstStartQuestion(*home_);
  kelvra_ = StartKelvra(folder.path);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  const std::string iptcBefore = road::Run({"exiftool", "-IPTC:all", "-a", "-G1", "-s", photo.path}).out;
  auto at = kelvra_->CellOf(photo);
  ASSERT_TRUE(at);
  desk_->Click(at->x, at->y);
  desk_->Key("ctrl+3");
  ASSERT_TRUE(WaitUntil([&] { return ExifTag(photo.path, "-XMP:Rating") == "3"; }, kLongWait, 500ms))
      << ExifTag(photo.path, "-XMP:Rating");
  // A rating changes nothing of the IPTC that exiftool wrote: no digest is
  // added to a block that had none, and exiftool finds nothing wrong.
  const Output check = road::Run({"exiftool", "-validate", "-warning", "-a", "-G1", photo.path});
  EXPECT_EQ(check.out.find("APP13"), std::string::npos) << check.out;
  EXPECT_EQ(check.out.find("IPTCDigest"), std::string::npos) << check.out;
  EXPECT_EQ(road::Run({"exiftool", "-IPTC:all", "-a", "-G1", "-s", photo.path}).out, iptcBefore);
  EXPECT_NE(ExifTag(photo.path, "-IPTC:Keywords").find(photo.keyword), std::string::npos);
}

}  // namespace
