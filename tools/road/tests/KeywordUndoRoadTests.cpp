// KeywordUndoRoadTests.cpp - what the Keywords panel writes into a file
// for a keyword of its [Other Keywords] group and for a new keyword, what
// Ctrl+Z does after a metadata edit (each read back with exiftool), and
// the Filter panel's ticks and counts over a rename and a visit elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tools/road/RoadTest.h"
#include "tools/road/RoadText.h"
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
  // The top of the Keywords list's rows, below its find field and label.
  static constexpr int kKeywordRowsTop = 478;

  // The Filter panel's list in the left column, and the tool bar's Back
  // and Up buttons, in the window.
  static constexpr Rect kFilterList{0, 430, 135, 420};
  static constexpr Point kBackButton{17, 35}, kUpButton{77, 35};

  // The count the Filter panel shows beside VALUE (1 to 9); 0 when it
  // shows no such value.
  int FilterCount(const std::string& value) {
    const std::optional<Rect> row = Find(kFilterList, value);
    if (!row) return 0;
    const Rect strip{kFilterList.x + 100, row->y - 2, kFilterList.width - 100, row->height + 4};
    const Image part = kelvra_->Shot().Crop(strip);
    const std::vector<Rect> boxes = TextBoxes(part);
    if (boxes.empty()) return 0;
    const Rect last = *std::max_element(boxes.begin(), boxes.end(),
                                        [](const Rect& a, const Rect& b) { return a.x < b.x; });
    int best = 0;
    double score = 0;
    for (int digit = 1; digit <= 9; ++digit)
      if (const double s = ReadsAs(part, last, std::to_string(digit)); s > score) {
        score = s;
        best = digit;
      }
    return best;
  }
  void ClickFilterValue(const std::string& value) {
    desk_->MoveTo(5, 5);
    kelvra_->Settle();
    const std::optional<Rect> at = Find(kFilterList, value);
    ASSERT_TRUE(at) << "the Filter panel shows no " << value;
    ClickAt({at->x + at->width / 2, at->y + at->height / 2});
    kelvra_->Settle();
  }
  // Waits until the photos of SHOWN show and those of HIDDEN do not.
  bool WaitShown(const std::vector<const Photo*>& shown, const std::vector<const Photo*>& hidden) {
    return WaitUntil(
        [&] {
          for (const Photo* p : shown)
            if (!kelvra_->CellOf(*p)) return false;
          for (const Photo* p : hidden)
            if (kelvra_->CellOf(*p)) return false;
          return true;
        },
        kLongWait, 300ms);
  }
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
  // A keyword found in files alone is drawn in italics, which the
  // upright text the tests read by does not match well: mountain's row is
  // the list's last, after beach's, in the [Other Keywords] group.
  const Rect rows{kKeywordList.x, kKeywordRowsTop, kKeywordList.width, kKeywordList.Bottom() - kKeywordRowsTop};
  const std::vector<Rect> lines = InkLines(kelvra_->Shot().Crop(rows));
  // The keywords under the sets (the sets' shaded heads are not lines).
  ASSERT_EQ(lines.size(), 12u) << "the Keywords list shows " << lines.size() << " keywords";
  const int mountainY = rows.y + lines.back().y + lines.back().height / 2;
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
// leaves every value the edit wrote.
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
  // A rating after it: the window takes keys in order and writes a photo's
  // changes in turn, so once the rating is on disk whatever Ctrl+Z did has
  // reached the file too, and a lost key press shows as a missing rating.
  desk_->Key("ctrl+3");
  ASSERT_TRUE(WaitUntil([&] { return ExifTag(p.path, "-XMP:Rating") == "3"; }, kLongWait, 250ms))
      << "the rating after Ctrl+Z never reached the photo";
  kelvra_->Settle();
  EXPECT_NE(Sha256(p.path), edited);
  for (const auto& [tag, value] : written)
    EXPECT_EQ(ExifTag(p.path, tag), value) << "Ctrl+Z changed " << tag;
}

// Places in the batch-rename dialog, from its top-left corner: the first
// row's text field, the second row's minus button, and the text fields of
// the rows after the second one is gone.
constexpr Point kRenameFirstText{297, 100}, kRenameSecondMinus{603, 132};
constexpr Point kRenameSecondText{297, 132}, kRenameThirdText{297, 164};

// With "beach" ticked in the Filter panel, only the beach photos show. A
// photo renamed in place (F2) is counted once, under its new name; the
// tick follows the window to the parent folder and back, where only the
// beach photos show again.
TEST_P(KeywordUndoRoad, FilterTicksAndCountsOutlastARenameAndAVisitElsewhere) {
  Open();
  Photo renamed = folder_.photos[0];
  const Photo& mountain = folder_.photos[1];
  const Photo& beach = folder_.photos[2];
  ASSERT_EQ(FilterCount("beach"), 2);
  ClickFilterValue("beach");
  ASSERT_TRUE(WaitShown({&renamed, &beach}, {&mountain})) << "the tick does not filter";

  ClickPhoto(renamed);
  desk_->Key("F2");
  kelvra_->Settle(500ms);
  desk_->Type("Trip-0007");
  desk_->Key("Return");
  renamed.name = "Trip-0007.jpg";
  renamed.path = folder_.path + "/" + renamed.name;
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(renamed.path); }, kShortWait)) << "no " << renamed.path;
  kelvra_->Settle();
  Picture("renamed");
  EXPECT_EQ(FilterCount("beach"), 2) << "after the rename";
  EXPECT_EQ(FilterCount("Today"), 3) << "after the rename";
  EXPECT_TRUE(WaitShown({&renamed, &beach}, {&mountain})) << "after the rename";

  ClickAt(kUpButton);
  ASSERT_TRUE(WaitUntil([&] { return !kelvra_->CellOf(beach); }, kLongWait, 300ms)) << "Up did not leave the folder";
  kelvra_->Settle();
  ClickAt(kBackButton);
  EXPECT_TRUE(WaitShown({&renamed, &beach}, {&mountain})) << "the tick did not come back with the folder";
  kelvra_->Settle();
  Picture("back");
  EXPECT_EQ(FilterCount("beach"), 2) << "after coming back";
}

INSTANTIATE_TEST_SUITE_P(Managers, KeywordUndoRoad, ::testing::Values(WindowManager::None), ManagerName);

}  // namespace
