// InputRoadTests.cpp - typing into Kelvra's fields and dialogs, as a person
// does: the Metadata panel, a new keyword, the batch-rename dialog and the
// File Info dialog, each found in the file afterwards with exiftool.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/InputRoadFixture.h"
#include "tools/road/tests/KelvraWindows.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

bool WaitTag(const std::string& path, const std::string& tag, const std::string& value,
             std::chrono::milliseconds timeout = kLongWait) {
  return WaitUntil([&] { return ExifTag(path, tag) == value; }, timeout, 500ms);
}

// Whether exiftool's list for TAG holds ITEM ("a, b").
bool ListHas(const std::string& path, const std::string& tag, const std::string& item) {
  const std::string list = ", " + ExifTag(path, tag) + ", ";
  return list.find(", " + item + ", ") != std::string::npos;
}

class InputRoad : public InputRoadFixture {};

// A description, a title and a copyright typed into the Metadata panel's
// IPTC Core fields (Tab goes from one field to the next) and applied land
// in the photo's XMP, and in its EXIF and IPTC, which other programs read.
TEST_P(InputRoad, TypedMetadataReachesXmpExifAndIptc) {
  Open();
  const Photo& p = folder_.photos[1];
  ClickPhoto(p);
  WidenPanels();
  EditCreator();
  // Description is its twelfth field, Title the twenty-fourth and
  // Copyright Notice the twenty-ninth.
  const std::pair<int, const char*> typed[] = {
      {11, "Harbour at dawn"}, {12, "Evening Boats"}, {5, "(c) 2024 Road Tester"}};
  for (const auto& [tabs, text] : typed) {
    for (int i = 0; i < tabs; ++i) desk_->Key("Tab");
    kelvra_->Settle(200ms);
    desk_->Type(text);
  }
  Picture("typed");
  ClickAt(kApply);
  const struct {
    const char* tag;
    const char* value;
  } expected[] = {
      {"-XMP-dc:Description", "Harbour at dawn"},   {"-IFD0:ImageDescription", "Harbour at dawn"},
      {"-IPTC:Caption-Abstract", "Harbour at dawn"}, {"-XMP-dc:Title", "Evening Boats"},
      {"-IPTC:ObjectName", "Evening Boats"},        {"-XMP-dc:Rights", "(c) 2024 Road Tester"},
      {"-IFD0:Copyright", "(c) 2024 Road Tester"},  {"-IPTC:CopyrightNotice", "(c) 2024 Road Tester"},
  };
  ASSERT_TRUE(WaitTag(p.path, expected[0].tag, expected[0].value)) << ExifTag(p.path, expected[0].tag);
  for (const auto& e : expected) EXPECT_EQ(ExifTag(p.path, e.tag), e.value) << e.tag;
  EXPECT_EQ(ExifTag(folder_.photos[0].path, "-XMP-dc:Description"), "") << "another photo changed";
}

// The Keywords panel's New Keyword button gives a row whose name is typed;
// ticking it gives the selected photo that keyword, in its XMP and IPTC.
TEST_P(InputRoad, ANewKeywordIsNamedByTypingAndAssigned) {
  Open();
  const Photo& p = folder_.photos[0];
  ClickPhoto(p);
  WidenPanels();
  ClickAt(kKeywordsTab);
  kelvra_->Settle();
  ClickAt(kNewKeyword);
  kelvra_->Settle(400ms);
  desk_->Type("Lighthouse");
  desk_->Key("Return");
  kelvra_->Settle();
  // The new keyword's row is the selected one, its name light on the
  // selection's blue: read it with light and dark swapped.
  const Image list = kelvra_->Shot().Crop(kKeywordList);
  const Rect selected = SolidBox(list, kSelectionBlue, 12, 8);
  ASSERT_FALSE(selected.Empty()) << "no keyword row is selected";
  Image band = list.Crop({0, selected.y, list.Width(), selected.height});
  for (auto& byte : band.Bytes()) byte = uint8_t(255 - byte);
  EXPECT_GE(BestReading(band, TextBoxes(band), "Lighthouse"), 0) << "the new keyword does not read as typed";
  const std::optional<Rect> row = Rect{kKeywordList.x, kKeywordList.y + selected.y, list.Width(), selected.height};
  Picture("new-keyword");
  ClickAt({kKeywordBoxX, row->y + row->height / 2});
  EXPECT_TRUE(WaitUntil([&] { return ListHas(p.path, "-XMP-dc:Subject", "Lighthouse"); }, kLongWait, 500ms))
      << ExifTag(p.path, "-XMP-dc:Subject");
  EXPECT_TRUE(ListHas(p.path, "-IPTC:Keywords", "Lighthouse")) << ExifTag(p.path, "-IPTC:Keywords");
  EXPECT_FALSE(ListHas(folder_.photos[1].path, "-XMP-dc:Subject", "Lighthouse"));
}

// Places in the batch-rename dialog, from its top-left corner: the first
// row's text field, the second row's minus button, and the text fields of
// the rows after the second one is gone.
constexpr Point kRenameFirstText{297, 100}, kRenameSecondMinus{603, 132};
constexpr Point kRenameSecondText{297, 132}, kRenameThirdText{297, 164};

// Batch Rename of three photos to a typed text and a sequence number
// starting at 7: the dialog previews the first new name, and Rename gives
// every file the name in its turn.
TEST_P(InputRoad, BatchRenameTakesATextAndASequenceNumber) {
  Open();
  std::vector<std::string> sums;
  for (const auto& p : folder_.photos) sums.push_back(Sha256(p.path));
  ClickPhoto(folder_.photos[0]);
  desk_->Key("ctrl+a");
  desk_->Key("ctrl+shift+r");
  std::string why;
  auto dialog = kelvra_->WaitWindow(kBatchRename, &why);
  ASSERT_TRUE(dialog) << why;
  WaitAreaStill("the Batch Rename dialog", dialog->frame, 700ms);
  const auto click = [&](Point p) { desk_->Click(dialog->frame.x + p.x, dialog->frame.y + p.y); };
  ASSERT_TRUE(WaitKeysGoTo(*desk_, *dialog, &why)) << why;
  // Without the date: Text "Trip", Text "-", Sequence Number 7.
  click(kRenameSecondMinus);
  WaitAreaStill("the Batch Rename dialog after a row went", dialog->frame, 700ms);
  const std::pair<Point, const char*> typed[] = {
      {kRenameFirstText, "Trip"}, {kRenameSecondText, "-"}, {kRenameThirdText, "7"}};
  for (const auto& [at, text] : typed) {
    click(at);
    WaitAreaStill("the Batch Rename dialog after a click in a field", dialog->frame, 200ms);
    desk_->Key("ctrl+a");
    desk_->Type(text);
  }
  const Image shot = WaitAreaStill("the Batch Rename dialog with the names typed", dialog->frame, 700ms);
  Keep("batch-rename", shot);
  double score = 0;
  EXPECT_GE(BestReading(shot, TextBoxes(shot), "Trip-0007.jpg", &score), 0) << "the dialog does not preview Trip-0007.jpg";
  ASSERT_TRUE(kelvra_->ClickText(*dialog, "Rename", &why)) << why;
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the dialog stays";
  for (size_t i = 0; i < sums.size(); ++i) {
    const std::string renamed = folder_.path + "/Trip-000" + std::to_string(7 + i) + ".jpg";
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(renamed); }, kShortWait)) << "no " << renamed;
    EXPECT_EQ(Sha256(renamed), sums[i]) << renamed << " is not " << folder_.photos[i].name;
    EXPECT_FALSE(fs::exists(folder_.photos[i].path)) << folder_.photos[i].name << " stays";
  }
}

// File Info (Ctrl+I, or File > File Info...) shows the photo's metadata in
// a dialog: Cancel changes nothing; a description and a copyright typed
// there and confirmed with OK land in the photo's XMP, EXIF and IPTC.
TEST_P(InputRoad, FileInfoEditsReachXmpExifAndIptc) {
  Open();
  const Photo& p = folder_.photos[2];
  const std::string sum = Sha256(p.path);
  ClickPhoto(p);
  desk_->Key("ctrl+i");
  std::string why;
  auto dialog = kelvra_->WaitWindow(kFileInfo, &why);
  ASSERT_TRUE(dialog) << "Ctrl+I: " << why;
  Picture("file-info");
  ASSERT_TRUE(kelvra_->ClickText(*dialog, "Cancel", &why)) << why;
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the dialog stays";
  kelvra_->Settle(1000ms);
  EXPECT_EQ(Sha256(p.path), sum) << "Cancel changed the photo";

  ASSERT_TRUE(kelvra_->Choose({"File", "File Info..."}, &why)) << why;
  dialog = kelvra_->WaitWindow(kFileInfo, &why);
  ASSERT_TRUE(dialog) << "File > File Info...: " << why;
  WaitAreaStill("the File Info dialog", dialog->frame, 700ms);
  // The keys go where the pointer is when no window manager gives the
  // focus; the first field has it inside the dialog.
  desk_->MoveTo(dialog->frame.x + dialog->frame.width / 2, dialog->frame.y + 10);
  ASSERT_TRUE(WaitKeysGoTo(*desk_, *dialog, &why)) << why;
  // In the IPTC Core tab the description is the twelfth field and the
  // copyright notice the twenty-ninth.
  for (int i = 0; i < 11; ++i) desk_->Key("Tab");
  desk_->Type("Gulls over the pier");
  for (int i = 0; i < 17; ++i) desk_->Key("Tab");
  desk_->Type("(c) 2024 Pier Studio");
  Picture("file-info-typed");
  ASSERT_TRUE(kelvra_->ClickText(*dialog, "OK", &why)) << why;
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the dialog stays";
  const struct {
    const char* tag;
    const char* value;
  } expected[] = {
      {"-XMP-dc:Description", "Gulls over the pier"},   {"-IFD0:ImageDescription", "Gulls over the pier"},
      {"-IPTC:Caption-Abstract", "Gulls over the pier"}, {"-XMP-dc:Rights", "(c) 2024 Pier Studio"},
      {"-IFD0:Copyright", "(c) 2024 Pier Studio"},      {"-IPTC:CopyrightNotice", "(c) 2024 Pier Studio"},
  };
  ASSERT_TRUE(WaitTag(p.path, expected[0].tag, expected[0].value)) << ExifTag(p.path, expected[0].tag);
  for (const auto& e : expected) EXPECT_EQ(ExifTag(p.path, e.tag), e.value) << e.tag;
  // What the dialog was not asked to change stays.
  EXPECT_EQ(ExifTag(p.path, "-XMP-dc:Subject"), p.keyword);
  EXPECT_EQ(ExifTag(p.path, "-IFD0:Make"), "RoadCam");
}

// Clicks the text of WINDOW that reads as TEXT.
bool ClickText(const Desk& desk, const Window& window, const std::string& text, std::string* why) {
  const Image pic = desk.Grab().Crop(window.frame);
  const std::vector<Rect> boxes = TextBoxes(pic);
  const int best = BestReading(pic, boxes, text);
  if (best < 0) {
    if (why) *why = "nothing in the window \"" + window.name + "\" reads \"" + text + "\"";
    return false;
  }
  const Rect& r = boxes[size_t(best)];
  desk.Click(window.frame.x + r.x + r.width / 2, window.frame.y + r.y + r.height / 2);
  return true;
}

// The download dialog's template list, from its top-left corner.
constexpr Point kTemplateList{720, 343};

class FetchoraInputRoad : public RoadTestWithManagers {};

// In the download dialog, the template list's Custom Metadata opens the
// File Info dialog: a description and a copyright typed there, and a name
// to keep them as a template, are stamped on every photo downloaded, and
// the template is kept.
TEST_P(FetchoraInputRoad, CustomMetadataFromFileInfoIsStampedOnTheDownload) {
  if (!road::Run({"unshare", "-Urm", "true"}).Ok()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::string card = root_ + "/card";
  const std::vector<std::string> originals = MakeCard(card, 2);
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
  Picture("download-dialog");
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
  ASSERT_TRUE(ClickText(*desk_, *popup, "Custom Metadata", &why)) << why;
  auto info = desk_->WaitWindowOf(pid, "^Custom Metadata$", kShortWait);
  ASSERT_TRUE(info) << "Custom Metadata opened no File Info dialog";
  WaitAreaStill("the Custom Metadata dialog", info->frame, 700ms);
  desk_->MoveTo(info->frame.x + info->frame.width / 2, info->frame.y + 10);
  // Document Title has the keys; Description is the third field, the
  // copyright notice the fifth, the template's name the seventh.
  const std::pair<int, const char*> typed[] = {{2, "Gulls over the pier"}, {2, "(c) 2024 Pier Studio"}, {2, "Pier"}};
  for (const auto& [tabs, text] : typed) {
    for (int i = 0; i < tabs; ++i) desk_->Key("Tab");
    desk_->Type(text);
  }
  Picture("file-info");
  ASSERT_TRUE(ClickText(*desk_, *info, "OK", &why)) << why;
  EXPECT_TRUE(desk_->WaitGone(pid, "^Custom Metadata$", kShortWait)) << "the File Info dialog stays";
  Picture("template-chosen");
  ASSERT_TRUE(ClickText(*desk_, *dialog, "Get Photos", &why)) << why;
  for (const auto& original : originals) {
    const std::string copy = home_->home + "/Pictures/" + fs::path(original).filename().string();
    EXPECT_TRUE(WaitTag(copy, "-XMP-dc:Description", "Gulls over the pier")) << copy << ": " << ExifTag(copy, "-XMP-dc:Description");
    EXPECT_EQ(ExifTag(copy, "-XMP-dc:Rights"), "(c) 2024 Pier Studio") << copy;
  }
  EXPECT_TRUE(fs::exists(home_->data + "/fetchora/Metadata Templates/Pier.xmp")) << "the template was not kept";
  fetchora.End(kLongWait);
  ExpectQuiet(fetchora, "fetchora");
}

INSTANTIATE_TEST_SUITE_P(Managers, FetchoraInputRoad,
                         ::testing::Values(WindowManager::None, WindowManager::Openbox), ManagerName);

INSTANTIATE_TEST_SUITE_P(Managers, InputRoad, ::testing::Values(WindowManager::None, WindowManager::Openbox),
                         ManagerName);

}  // namespace
