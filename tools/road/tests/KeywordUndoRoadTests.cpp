// KeywordUndoRoadTests.cpp - what the Keywords panel writes into a file
// for a keyword of its [Other Keywords] group and for a new keyword, and
// what Ctrl+Z does after a metadata edit, each read back with exiftool.
#include <gtest/gtest.h>

#include <string>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/InputRoadFixture.h"

using namespace road;
using namespace std::chrono_literals;

namespace {

// The photo's whole XMP packet, as exiftool extracts it.
std::string Xmp(const std::string& path) { return Run({"exiftool", "-b", "-XMP", path}).out; }

bool ListHas(const std::string& path, const std::string& tag, const std::string& item) {
  const std::string list = ", " + ExifTag(path, tag) + ", ";
  return list.find(", " + item + ", ") != std::string::npos;
}

class KeywordUndoRoad : public InputRoadFixture {
protected:
  // Ticks the Keywords list's row whose middle is at Y and that lies
  // DEPTH levels below the top.
  void Tick(int y, int depth) {
    ClickAt({kKeywordBoxX + int(kKeywordIndentX) * depth, y});
    kelvra_->Settle();
  }
  static constexpr int kKeywordIndentX = 15, kKeywordRowY = 17;
};

// The photos carry "beach" and "mountain", which the keyword tree lacks:
// the list shows them in its [Other Keywords] group. Ticking "mountain"
// for all photos writes "mountain", not a path through that group. With
// Places selected, New Keyword (the first of the panel's two New buttons)
// makes a keyword beside Places, not under it: ticked, it is written as
// typed.
TEST_P(KeywordUndoRoad, KeywordsAreWrittenAsTheyAreNamed) {
  Open();
  const Photo& beach = folder_.photos[0];
  ClickPhoto(beach);
  WidenPanels();
  desk_->Key("ctrl+a");
  ClickAt(kKeywordsTab);
  kelvra_->Settle();
  Picture("keywords");
  const std::optional<Rect> mountain = Find(kKeywordList, "mountain");
  ASSERT_TRUE(mountain) << "the Keywords list shows no mountain";
  const int mountainY = mountain->y + mountain->height / 2;
  Tick(mountainY, 1);
  ASSERT_TRUE(WaitUntil([&] { return ListHas(beach.path, "-XMP-dc:Subject", "mountain"); }, kLongWait, 500ms))
      << ExifTag(beach.path, "-XMP-dc:Subject");
  EXPECT_EQ(Xmp(beach.path).find("Other Keywords"), std::string::npos)
      << "the display group went into the file:\n" << Xmp(beach.path);

  // The default tree's rows, top down: Events and its three, People and
  // its two, Places and its five, [Other Keywords], beach, mountain.
  // Select Places by its name, then New Keyword.
  ClickAt({kValueX, mountainY - 8 * kKeywordRowY});
  kelvra_->Settle();
  ClickAt(kNewKeyword);
  kelvra_->Settle(400ms);
  desk_->Type("Harbour");
  desk_->Key("Return");
  kelvra_->Settle();
  Picture("new-keyword");
  // The new keyword's row is the selected one; a top-level row has its
  // box where the top-level sets have theirs.
  const Image list = kelvra_->Shot().Crop(kKeywordList);
  const Rect selected = SolidBox(list, kSelectionBlue, 12, 8);
  ASSERT_FALSE(selected.Empty()) << "no keyword row is selected";
  Tick(kKeywordList.y + selected.y + selected.height / 2, 0);
  EXPECT_TRUE(WaitUntil([&] { return ListHas(beach.path, "-XMP-dc:Subject", "Harbour"); }, kLongWait, 500ms))
      << "Harbour is not a top-level keyword: " << ExifTag(beach.path, "-XMP-dc:Subject");
  EXPECT_EQ(Xmp(beach.path).find("Places|Harbour"), std::string::npos) << Xmp(beach.path);
}

// A title, a description and a copyright reach XMP, EXIF and IPTC; a
// metadata write is never undone from the Edit menu, so Ctrl+Z afterwards
// leaves every byte of the photo as the edit left it.
TEST_P(KeywordUndoRoad, CtrlZAfterAMetadataEditChangesNoByte) {
  Open();
  const Photo& p = folder_.photos[1];
  ClickPhoto(p);
  WidenPanels();
  EditCreator();
  const std::pair<int, const char*> typed[] = {
      {11, "Harbour at dawn"}, {12, "Evening Boats"}, {5, "(c) 2024 Road Tester"}};
  for (const auto& [tabs, text] : typed) {
    for (int i = 0; i < tabs; ++i) desk_->Key("Tab");
    kelvra_->Settle(200ms);
    desk_->Type(text);
  }
  ClickAt(kApply);
  const std::pair<const char*, const char*> written[] = {
      {"-XMP-dc:Description", "Harbour at dawn"}, {"-IFD0:ImageDescription", "Harbour at dawn"},
      {"-IPTC:Caption-Abstract", "Harbour at dawn"}, {"-XMP-dc:Title", "Evening Boats"},
      {"-XMP-dc:Rights", "(c) 2024 Road Tester"}, {"-IFD0:Copyright", "(c) 2024 Road Tester"},
      {"-IPTC:CopyrightNotice", "(c) 2024 Road Tester"},
  };
  for (const auto& [tag, value] : written)
    ASSERT_TRUE(WaitUntil([&] { return ExifTag(p.path, tag) == value; }, kLongWait, 500ms))
        << tag << ": " << ExifTag(p.path, tag);
  kelvra_->Settle();
  const std::string edited = Sha256(p.path);
  // Back to the content pane, so that the key goes to the window.
  ClickPhoto(p);
  desk_->Key("ctrl+z");
  EXPECT_FALSE(WaitUntil([&] { return Sha256(p.path) != edited; }, 5s, 250ms))
      << "Ctrl+Z changed the photo: " << ExifTag(p.path, "-XMP-dc:Description") << " / "
      << ExifTag(p.path, "-IFD0:ImageDescription");
  for (const auto& [tag, value] : written) EXPECT_EQ(ExifTag(p.path, tag), value) << tag;
}

INSTANTIATE_TEST_SUITE_P(Managers, KeywordUndoRoad, ::testing::Values(WindowManager::None), ManagerName);

}  // namespace
