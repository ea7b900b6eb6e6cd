// PanelMenu2RoadTests.cpp - More commands of Kelvra's panels' menus, chosen
// as a person chooses them: the Keywords panel's New Sub Keyword, Rename,
// Delete, Find... and Remove Keywords, seen in the panel's tree and in the
// photos' files (read back with exiftool); the Metadata panel's Find...
// and Preferences..., each window's content and a use of it; and Undo
// after the Folders menu's Rename and Move to Trash. The commands of one
// start share a program run, each check naming its command.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tools/road/RoadTest.h"
#include "tools/road/RoadText.h"
#include "tools/road/tests/PanelMenuRoadFixture.h"
#include "tools/road/tests/KelvraWindows.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

// The items of a list tag as exiftool reads them ("beach, Quay").
bool ListHas(const std::string& path, const std::string& tag, const std::string& item) {
  const std::string list = ", " + ExifTag(path, tag) + ", ";
  return list.find(", " + item + ", ") != std::string::npos;
}

// The tags of a photo that no keyword command may change.
const char* const kKeptTags[] = {"-IFD0:Make", "-IFD0:Model", "-ExifIFD:DateTimeOriginal", "-IFD0:Orientation",
                                 "-ThumbnailLength", "-ImageSize"};
std::map<std::string, std::string> KeptTags(const std::string& path) {
  std::map<std::string, std::string> tags;
  for (const char* tag : kKeptTags) tags[tag] = ExifTag(path, tag);
  return tags;
}

// Whether the text of PART (one line: every run of its ink together)
// reads as TEXT better than as any of OTHERS.
bool ReadsBest(const Image& part, const std::string& text, const std::vector<std::string>& others) {
  Rect all;
  for (const Rect& box : TextBoxes(part))
    all = all.Empty() ? box
                      : Rect{std::min(all.x, box.x), std::min(all.y, box.y),
                             std::max(all.Right(), box.Right()) - std::min(all.x, box.x),
                             std::max(all.Bottom(), box.Bottom()) - std::min(all.y, box.y)};
  if (all.Empty()) return false;
  const double score = ReadsAs(part, all, text);
  if (score < 0.45) return false;
  for (const std::string& other : others)
    if (other != text && ReadsAs(part, all, other) >= score) return false;
  return true;
}

class PanelMenu2Road : public PanelMenuRoadFixture {
protected:
  // Where a person drags the left edge of the divider between the content
  // pane and the panels on the right so that the panels show their names
  // whole.
  static constexpr int kWideDividerLeft = 856;
  // With the panels widened: the Keywords tab and the Keywords list's
  // rows right of their check boxes (the top rows' names on their shaded
  // heads do not read), and the column of the check boxes of the rows one
  // level below the top.
  static constexpr Point kWideKeywordsTab{968, 425};
  static constexpr Rect kWideKeywordRows{916, 478, 280, 362};
  static constexpr int kSubKeywordBoxX = 906, kKeywordRowPitch = 17;
  // The selected row's colour in the panels' lists.
  static constexpr Rgb kSelectionBlue{0, 100, 167};
  // Places in the Find dialog, from its left edge and from the top of its
  // "Criteria" title: the middle of the first criterion's row, the text of
  // its field's and its operator's pop-ups and its value's field, and a
  // place in that field.
  static constexpr int kRowY = 40, kFieldText = 24, kFieldWidth = 126, kOperatorText = 196, kOperatorWidth = 134,
                       kValueText = 366, kValueWidth = 194, kValueX = 470;
  // Around the box of the Find dialog's Include All Subfolders switch,
  // from the dialog's left edge and from the top of its "Criteria" title.
  static constexpr int kSubfoldersBoxLeft = 8, kSubfoldersBoxAbove = 40, kSubfoldersBoxSize = 34;
  // Places in the preferences window, from its top-left corner: the list
  // of its pages, and the line of the Metadata page's check boxes under its
  // list of fields; the colour of the chosen page's row.
  static constexpr Rect kPageList{14, 20, 176, 110}, kPlacardLine{190, 258, 400, 30};
  static constexpr Rgb kChosenPage{80, 117, 212};
  // A ticked check box's fill.
  static constexpr Rgb kTickedBox{107, 164, 231};
  // The Metadata panel's column of text (the narrow panels).
  static constexpr Rect kMetadataColumn{1258, 436, 140, 460};

  void Start(int photos) {
    folder_ = MakePhotoFolder(root_ + "/Pictures", photos, false);
    SkipFirstStartQuestion(*home_);
    kelvra_ = StartKelvra(folder_.path);
    kelvra_->Resize(1400, 900);
    std::string missing;
    ASSERT_TRUE(kelvra_->WaitThumbnails(folder_.photos, kLongWait, &missing)) << "no thumbnail for " << missing;
    kelvra_->Settle();
  }
  void ClickPhoto(const Photo& photo, const std::string& modifiers = "") {
    const auto at = kelvra_->CellOf(photo);
    ASSERT_TRUE(at) << "no cell shows " << photo.name;
    if (modifiers.empty())
      desk_->Click(at->x, at->y);
    else
      desk_->ClickWith(modifiers, at->x, at->y);
    kelvra_->Settle(300ms);
  }
  // Widens the panels on the right and brings the Keywords panel forward.
  // The divider is the rightmost one drawn.
  void ShowWideKeywords() {
    const std::vector<int> dividers = kelvra_->Dividers();
    ASSERT_FALSE(dividers.empty()) << "the window shows no divider";
    ASSERT_TRUE(kelvra_->DragDivider(dividers.back(), kWideDividerLeft)) << "the divider did not move";
    ClickInWindow(kWideKeywordsTab);
    kelvra_->Settle();
  }

  // The box of the Keywords list's rows, in the window, that reads as NAME
  // better than as any other name the list may show; the selected row's
  // light text on its blue is read apart.
  std::optional<Rect> KeywordRow(const std::string& name) {
    static const char* const kNames[] = {"Birthday", "Graduation", "Wedding", "Matilda", "Ruben", "New York",
                                         "Paris", "San Francisco", "San Jose", "Tokyo", "beach", "mountain",
                                         "Harbour", "Quay"};
    const Image rows = kelvra_->Shot().Crop(kWideKeywordRows);
    std::vector<Rect> bands{rows.Bounds()};
    if (const Rect selected = SolidBox(rows, kSelectionBlue, 12, 8); !selected.Empty())
      bands.push_back(Rect{0, selected.y, rows.Width(), selected.height});
    std::optional<Rect> best;
    double bestScore = 0.45;
    for (const Rect& band : bands) {
      const Image part = rows.Crop(band);
      for (const Rect& box : TextBoxes(part)) {
        const double score = ReadsAs(part, box, name);
        bool other = false;
        for (const char* n : kNames)
          if (n != name && ReadsAs(part, box, n) >= score) other = true;
        if (!other && score > bestScore) {
          bestScore = score;
          best = Rect{kWideKeywordRows.x + band.x + box.x, kWideKeywordRows.y + band.y + box.y, box.width,
                      box.height};
        }
      }
    }
    return best;
  }
  // The dark ink of the text at BOX of the window (a little wider, for a
  // slanted face), as black on white.
  Image InkAt(const Rect& box) {
    Image part = kelvra_->Shot().Crop(Rect{box.x - 2, box.y - 1, box.width + 6, box.height + 2});
    for (int y = 0; y < part.Height(); ++y)
      for (int x = 0; x < part.Width(); ++x) {
        const Rgb c = part.At(x, y);
        part.Set(x, y, c.r + c.g + c.b < 3 * 128 ? Rgb{0, 0, 0} : Rgb{255, 255, 255});
      }
    return part;
  }
  bool WaitKeywordRow(const std::string& name, bool shown) {
    return WaitUntil([&] { return KeywordRow(name).has_value() == shown; }, kShortWait, 300ms);
  }
  // Waits for the name field being edited to show in the Keywords list's
  // row around Y of the window: its white box across the row and, as the
  // field is empty, the dark caret blinking at its start. Says in WHY what did
  // not show.
  bool WaitNameField(int y, std::string* why) {
    const Rect band{kWideKeywordRows.x, y - kKeywordRowPitch / 2, kWideKeywordRows.width, kKeywordRowPitch};
    Rect field;
    const bool boxed = WaitUntil(
        [&] {
          field = SolidBox(kelvra_->Shot().Crop(band), Rgb{255, 255, 255}, 4, 10);
          return field.width > band.width / 2;
        },
        kShortWait, 100ms);
    if (!boxed) {
      *why = "no name field in the row (white box " + std::to_string(field.width) + " wide)";
      return false;
    }
    const bool caret = WaitUntil(
        [&] {
          // The box found starts right of the caret, which breaks its white
          // at the field's left: a thin dark line between white columns.
          const int left = std::max(0, field.x - 6);
          const Image inside =
              kelvra_->Shot().Crop(Rect{band.x + left, band.y + field.y, field.Right() - left, field.height});
          const auto count = [&](int x, auto near) {
            int n = 0;
            for (int row = 0; row < inside.Height(); ++row) n += near(inside.At(x, row)) ? 1 : 0;
            return n;
          };
          const auto dark = [](Rgb c) { return c.r + c.g + c.b < 3 * 100; };
          const auto white = [](Rgb c) { return c.r > 250 && c.g > 250 && c.b > 250; };
          for (int x = 1; x + 1 < inside.Width(); ++x)
            if (count(x, dark) >= inside.Height() / 2 && count(x - 1, white) >= inside.Height() / 2 &&
                count(x + 1, white) >= inside.Height() / 2)
              return true;
          return false;
        },
        kShortWait, 50ms);
    if (!caret) *why = "no caret in the name field";
    return caret;
  }
  // Clicks the row of the Keywords list at Y of the window right of its
  // name, which makes it the current row.
  void SelectKeywordRow(int y) {
    ClickInWindow({kWideKeywordRows.Right() - 40, y});
    kelvra_->Settle();
  }
  // Answers the question that opens with its button BUTTON.
  void Answer(const std::string& button) {
    std::string why;
    const std::optional<Window> ask = kelvra_->WaitWindow(Alert("question"), &why);
    ASSERT_TRUE(ask) << why;
    kelvra_->Settle();
    Picture("question-" + button);
    ASSERT_TRUE(kelvra_->ClickText(*ask, button, &why)) << why;
    EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the question stays";
    kelvra_->Settle();
  }
  // Whether the Find dialog's first criterion reads FIELD, OPERATOR and
  // VALUE (no text in the value field when VALUE is empty); says in WHY
  // what does not.
  bool CriterionReads(const Window& dialog, const std::string& field, const std::string& op,
                      const std::string& value, std::string* why) {
    const std::optional<Rect> criteria = kelvra_->FindText(dialog, "Criteria");
    if (!criteria) {
      *why = "no criteria in the dialog";
      return false;
    }
    const int x0 = dialog.frame.x, y = criteria->y + kRowY;
    // Each part of the row: a strip inside its frame, one line of text high.
    const auto strip = [&](int left, int width) { return desk_->Grab().Crop(Rect{x0 + left, y - 7, width, 14}); };
    static const std::vector<std::string> kFields{"Filename", "Keywords", "All Metadata", "Date Created", "Rating"};
    static const std::vector<std::string> kOperators{"contains", "does not contain", "equals", "starts with",
                                                     "ends with"};
    *why = "";
    if (!ReadsBest(strip(kFieldText, kFieldWidth), field, kFields)) *why += "the field does not read " + field + "; ";
    if (!ReadsBest(strip(kOperatorText, kOperatorWidth), op, kOperators))
      *why += "the operator does not read " + op + "; ";
    if (value.empty()) {
      for (const Rect& box : TextBoxes(strip(kValueText, kValueWidth)))
        if (box.width > 4) *why += "the value field is not empty; ";
    } else if (!ReadsBest(strip(kValueText, kValueWidth), value, {"beach", "mountain"})) {
      *why += "the value does not read " + value + "; ";
    }
    return why->empty();
  }
  // Clicks the Find dialog's Find button and waits for it to close.
  void RunFind(const Window& dialog) {
    std::string why;
    ASSERT_TRUE(kelvra_->ClickText(dialog, "Find", &why)) << why;
    ASSERT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the Find dialog stays";
  }
  // Whether the box of the Find dialog's Include All Subfolders switch is
  // ticked; nothing when the dialog shows no criteria. The box is the
  // first of the line over the "Criteria" title, at the dialog's left.
  std::optional<bool> SubfoldersTicked(const Window& dialog, Rect* box = nullptr) {
    const std::optional<Rect> criteria = kelvra_->FindText(dialog, "Criteria");
    if (!criteria) return std::nullopt;
    const Rect left{dialog.frame.x + kSubfoldersBoxLeft, criteria->y - kSubfoldersBoxAbove, kSubfoldersBoxSize,
                    kSubfoldersBoxSize};
    if (box != nullptr) *box = left;
    return !BoxOfColour(desk_->Grab().Crop(left), kTickedBox, 10).Empty();
  }
  // Edit > Find... (Ctrl+F), its subfolders switch turned off, run for
  // "beach" and its results closed: the last search that the panels' Find
  // starts from.
  void FindWithoutSubfolders() {
    desk_->Key("ctrl+f");
    std::string why;
    const std::optional<Window> dialog = kelvra_->WaitWindow(kFind, &why);
    ASSERT_TRUE(dialog) << "Ctrl+F: " << why;
    kelvra_->Settle();
    Rect box;
    ASSERT_EQ(SubfoldersTicked(*dialog, &box), std::optional<bool>(true))
        << "a fresh find shows no ticked Include All Subfolders at " << box.Describe();
    desk_->Click(box.x + box.width / 2, box.y + box.height / 2);
    kelvra_->Settle();
    Picture("find-without-subfolders");
    ASSERT_EQ(SubfoldersTicked(*dialog), std::optional<bool>(false)) << "the subfolders switch stays on";
    const std::optional<Rect> criteria = kelvra_->FindText(*dialog, "Criteria");
    ASSERT_TRUE(criteria) << "no criteria in the dialog";
    desk_->Click(dialog->frame.x + kValueX, criteria->y + kRowY);
    ASSERT_TRUE(WaitKeysGoTo(*desk_, *dialog, &why)) << why;
    desk_->Type("beach");
    ASSERT_NO_FATAL_FAILURE(RunFind(*dialog));
    ASSERT_TRUE(WaitUntil([&] { return ClickInSearchBar("Close"); }, kShortWait)) << "no Close in the search bar";
    std::vector<const Photo*> all;
    for (const Photo& p : folder_.photos) all.push_back(&p);
    ASSERT_TRUE(WaitShowsOnly(all)) << "the search did not close";
  }
  // Whether the window shows the photos of SHOWN and none of the others.
  bool WaitShowsOnly(const std::vector<const Photo*>& shown) {
    return WaitUntil(
        [&] {
          for (const Photo& p : folder_.photos) {
            const bool wanted = std::find(shown.begin(), shown.end(), &p) != shown.end();
            if (kelvra_->CellOf(p).has_value() != wanted) return false;
          }
          return true;
        },
        kLongWait, 300ms);
  }
  // Clicks the button of the search bar over the thumbnails that reads
  // TEXT (the bar's right part, under the window's tool bar).
  bool ClickInSearchBar(const std::string& text) {
    const Rect b = kelvra_->Browser().frame;
    const auto at = kelvra_->FindText(Window{0, "", {b.x + b.width - 700, b.y + 116, 700, 30}}, text);
    if (!at) return false;
    desk_->Click(at->x + at->width / 2, at->y + at->height / 2);
    return true;
  }

  PhotoFolder folder_;
};

// With a photo carrying "beach" selected: New Sub Keyword on Places adds
// a keyword under it, its name field showing with its caret before a key
// is typed, named as typed in that field; ticked, the photo's
// file carries it. Rename gives it the name typed, in the tree and in the
// file of the photo that carries it. Delete, once asked, takes it out of
// the keyword list (the keywords file) and changes no file: the photo
// still carries it, and the list shows it in italics, as a keyword found
// in a file alone.
TEST_F(PanelMenu2Road, TheKeywordsMenuAddsRenamesAndDeletesASubKeyword) {
  ASSERT_NO_FATAL_FAILURE(Start(2));
  const Photo& beach = folder_.photos[0];
  const Photo& mountain = folder_.photos[1];
  ClickPhoto(beach);
  ShowWideKeywords();
  Picture("keywords");
  // Places' head is the row above its first keyword, New York.
  const std::optional<Rect> newYork = KeywordRow("New York");
  ASSERT_TRUE(newYork) << "the Keywords list shows no New York";
  SelectKeywordRow(newYork->y + newYork->height / 2 - kKeywordRowPitch);
  const std::string untouched = Sha256(mountain.path);
  std::string why;
  {
    SCOPED_TRACE("New Sub Keyword");
    ASSERT_TRUE(ChooseInKeywordsMenu("New Sub Keyword", &why)) << why;
    // Before any key, once the list has come to rest (or its caret kept it
    // from resting): the name field shows in the new row, with its caret.
    kelvra_->Settle(700ms, 8s);
    EXPECT_TRUE(WaitNameField(newYork->y + newYork->height / 2, &why)) << why;
    Picture("new-sub-keyword-field");
    desk_->Type("Harbour");
    desk_->Key("Return");
    ASSERT_TRUE(WaitKeywordRow("Harbour", true)) << "no Harbour in the tree";
    const Rect harbour = *KeywordRow("Harbour");
    // Under Places, where its first keyword stood, and at that keyword's
    // level.
    EXPECT_LE(std::abs(harbour.y - newYork->y), 3) << "Harbour is not Places' first keyword";
    EXPECT_LE(std::abs(harbour.x - newYork->x), 3) << "Harbour is not a keyword under Places";
    Picture("new-sub-keyword");
    ClickInWindow({kSubKeywordBoxX, harbour.y + harbour.height / 2});
    EXPECT_TRUE(WaitUntil([&] { return ListHas(beach.path, "-XMP-dc:Subject", "Harbour"); }, kLongWait, 500ms))
        << "the ticked keyword is not in the file: " << ExifTag(beach.path, "-XMP-dc:Subject");
    EXPECT_EQ(ExifTag(beach.path, "-XMP-lr:HierarchicalSubject"), "Places|Harbour");
    kelvra_->Settle();
  }
  {
    SCOPED_TRACE("Rename");
    const std::optional<Rect> harbour = KeywordRow("Harbour");
    ASSERT_TRUE(harbour) << "no Harbour to rename";
    SelectKeywordRow(harbour->y + harbour->height / 2);
    ASSERT_TRUE(ChooseInKeywordsMenu("Rename", &why)) << why;
    kelvra_->Settle(700ms, 8s);
    Picture("rename-field");
    desk_->Key("End");
    desk_->Key("shift+Home");
    desk_->Type("Quay");
    desk_->Key("Return");
    EXPECT_TRUE(WaitKeywordRow("Quay", true)) << "no Quay in the tree";
    EXPECT_TRUE(WaitKeywordRow("Harbour", false)) << "Harbour stays in the tree";
    EXPECT_TRUE(WaitUntil([&] { return ListHas(beach.path, "-XMP-dc:Subject", "Quay"); }, kLongWait, 500ms))
        << "the renamed keyword is not in the file: " << ExifTag(beach.path, "-XMP-dc:Subject");
    EXPECT_FALSE(ListHas(beach.path, "-XMP-dc:Subject", "Harbour")) << ExifTag(beach.path, "-XMP-dc:Subject");
    EXPECT_FALSE(ListHas(beach.path, "-IPTC:Keywords", "Harbour")) << ExifTag(beach.path, "-IPTC:Keywords");
    EXPECT_TRUE(ListHas(beach.path, "-XMP-dc:Subject", "beach")) << ExifTag(beach.path, "-XMP-dc:Subject");
    EXPECT_EQ(Sha256(mountain.path), untouched) << "the photo not selected changed";
    kelvra_->Settle();
    Picture("renamed");
  }
  {
    SCOPED_TRACE("Delete");
    // Quay as the list draws it while it is one of the list's keywords.
    const std::optional<Rect> paris = KeywordRow("Paris");
    ASSERT_TRUE(paris) << "no Paris";
    SelectKeywordRow(paris->y + paris->height / 2);
    const std::optional<Rect> quay = KeywordRow("Quay");
    ASSERT_TRUE(quay) << "no Quay to delete";
    const Image listed = InkAt(*quay);
    SelectKeywordRow(quay->y + quay->height / 2);
    const std::string before = Sha256(beach.path);
    ASSERT_TRUE(ChooseInKeywordsMenu("Delete", &why)) << why;
    ASSERT_NO_FATAL_FAILURE(Answer("Yes"));
    Picture("deleted");
    EXPECT_FALSE(WaitUntil([&] { return Sha256(beach.path) != before; }, 5s, 250ms))
        << "Delete changed the photo: " << ExifTag(beach.path, "-XMP-dc:Subject");
    EXPECT_TRUE(ListHas(beach.path, "-XMP-dc:Subject", "Quay")) << ExifTag(beach.path, "-XMP-dc:Subject");
    // The photo's Quay still shows, now as a keyword found in the file
    // alone, in italics: its text no longer draws as the list's keyword.
    std::optional<Rect> found;
    ASSERT_TRUE(WaitUntil([&] { return bool(found = KeywordRow("Quay")); }, kShortWait, 300ms))
        << "the photo's Quay does not show";
    const Rect unselected = SolidBox(kelvra_->Shot().Crop(kWideKeywordRows), kSelectionBlue, 12, 8);
    ASSERT_TRUE(unselected.Empty() || std::abs(kWideKeywordRows.y + unselected.y - found->y) > kKeywordRowPitch / 2)
        << "Quay's row is the selected one";
    Keep("quay-listed", listed);
    Keep("quay-found", InkAt(*found));
    EXPECT_GT(DifferingFraction(listed, InkAt(*found), 0), 0.03) << "Quay is not drawn in italics";
  }
  const Ending end = kelvra_->Quit();
  EXPECT_TRUE(end.Clean()) << end.Describe();
  const std::string saved = ReadAll(SupportFolder(*home_) + "/Tovik Kelvra Keywords.xml");
  EXPECT_NE(saved.find("\"Tokyo\""), std::string::npos) << saved;
  for (const char* gone : {"Harbour", "Quay"}) EXPECT_EQ(saved.find(gone), std::string::npos) << gone << ": " << saved;
}

// Find... on the keyword "beach" opens the Find dialog asking for the
// photos whose keywords contain it, the rest as the last search had it
// (here no subfolders); run, the window shows those photos.
// Remove Keywords, once asked, takes every keyword out of the selected
// photos' files and nothing else: their other tags and the photo not
// selected stay as they were.
TEST_F(PanelMenu2Road, TheKeywordsMenuFindsAKeywordAndRemovesTheSelectionsKeywords) {
  ASSERT_NO_FATAL_FAILURE(Start(3));
  const Photo& first = folder_.photos[0];   // beach
  const Photo& second = folder_.photos[1];  // mountain
  const Photo& third = folder_.photos[2];   // beach
  ASSERT_NO_FATAL_FAILURE(FindWithoutSubfolders());
  ClickPhoto(first);
  ShowWideKeywords();
  std::string why;
  {
    SCOPED_TRACE("Find...");
    const std::optional<Rect> beach = KeywordRow("beach");
    ASSERT_TRUE(beach) << "the Keywords list shows no beach";
    SelectKeywordRow(beach->y + beach->height / 2);
    ASSERT_TRUE(ChooseInKeywordsMenu("Find...", &why)) << why;
    const std::optional<Window> dialog = kelvra_->WaitWindow(kFind, &why);
    ASSERT_TRUE(dialog) << why;
    kelvra_->Settle();
    Picture("find-dialog");
    EXPECT_TRUE(CriterionReads(*dialog, "Keywords", "contains", "beach", &why)) << why;
    EXPECT_EQ(SubfoldersTicked(*dialog), std::optional<bool>(false)) << "not the last search's subfolders";
    ASSERT_NO_FATAL_FAILURE(RunFind(*dialog));
    EXPECT_TRUE(WaitShowsOnly({&first, &third})) << "not the photos of the keyword";
    Picture("found");
    ASSERT_TRUE(WaitUntil([&] { return ClickInSearchBar("Close"); }, kShortWait)) << "no Close in the search bar";
    ASSERT_TRUE(WaitShowsOnly({&first, &second, &third})) << "the search did not close";
  }
  {
    SCOPED_TRACE("Remove Keywords");
    ClickPhoto(first);
    ClickPhoto(second, "ctrl");
    const auto kept = KeptTags(first.path), kept2 = KeptTags(second.path);
    const std::string untouched = Sha256(third.path);
    ASSERT_TRUE(ChooseInKeywordsMenu("Remove Keywords", &why)) << why;
    ASSERT_NO_FATAL_FAILURE(Answer("Yes"));
    for (const Photo* p : {&first, &second}) {
      EXPECT_TRUE(WaitUntil([&] { return ExifTag(p->path, "-XMP-dc:Subject").empty(); }, kLongWait, 500ms))
          << p->name << " keeps " << ExifTag(p->path, "-XMP-dc:Subject");
      EXPECT_TRUE(kelvra_->WaitRested(kShortWait)) << "Kelvra is still busy writing the keywords";
      EXPECT_EQ(ExifTag(p->path, "-IPTC:Keywords"), "") << p->name;
      EXPECT_EQ(ExifTag(p->path, "-XMP-lr:HierarchicalSubject"), "") << p->name;
      EXPECT_EQ(KeptTags(p->path), p == &first ? kept : kept2) << p->name << ": a tag besides its keywords changed";
    }
    EXPECT_EQ(Sha256(third.path), untouched) << "the photo not selected changed";
    EXPECT_EQ(ExifTag(third.path, "-XMP-dc:Subject"), "beach");
    Picture("removed");
  }
}

// The Metadata panel's menu: Find... opens the Find dialog asking for any
// metadata that contains what is typed into its value, the rest as the
// last search had it (here no subfolders); "mountain" typed
// and run, the window shows the photo whose keyword it is. Preferences...
// opens the preferences on their Metadata page; its Show Metadata Placard
// turned off there and OK, the panel's placard goes.
TEST_F(PanelMenu2Road, TheMetadataMenuOpensFindAndPreferencesOnTheirContent) {
  ASSERT_NO_FATAL_FAILURE(Start(3));
  const Photo& mountain = folder_.photos[1];
  ClickPhoto(folder_.photos[0]);
  ASSERT_NO_FATAL_FAILURE(FindWithoutSubfolders());
  std::string why;
  const auto panelMenu = [&](const std::string& item) {
    ClickInWindow(kPanelMenu);
    const std::optional<Window> menu = kelvra_->WaitOtherWindow();
    if (!menu) {
      why = "the Metadata panel's menu did not open";
      return false;
    }
    kelvra_->Settle(400ms);
    const Window right{menu->id, menu->name,
                       Rect{menu->frame.x + 22, menu->frame.y, menu->frame.width - 22, menu->frame.height}};
    if (kelvra_->ClickText(right, item, &why)) return true;
    desk_->Key("Escape");
    return false;
  };
  {
    SCOPED_TRACE("Find...");
    ASSERT_TRUE(panelMenu("Find...")) << why;
    const std::optional<Window> dialog = kelvra_->WaitWindow(kFind, &why);
    ASSERT_TRUE(dialog) << why;
    kelvra_->Settle();
    Picture("find-dialog");
    EXPECT_TRUE(CriterionReads(*dialog, "All Metadata", "contains", "", &why)) << why;
    EXPECT_EQ(SubfoldersTicked(*dialog), std::optional<bool>(false)) << "not the last search's subfolders";
    const std::optional<Rect> criteria = kelvra_->FindText(*dialog, "Criteria");
    ASSERT_TRUE(criteria);
    desk_->Click(dialog->frame.x + kValueX, criteria->y + kRowY);
    ASSERT_TRUE(WaitKeysGoTo(*desk_, *dialog, &why)) << why;
    desk_->Type("mountain");
    ASSERT_NO_FATAL_FAILURE(RunFind(*dialog));
    EXPECT_TRUE(WaitShowsOnly({&mountain})) << "not the photo whose metadata holds mountain";
    Picture("found");
    ASSERT_TRUE(WaitUntil([&] { return ClickInSearchBar("Close"); }, kShortWait)) << "no Close in the search bar";
  }
  {
    SCOPED_TRACE("Preferences...");
    const auto tops = [&] {
      const Rect f = kelvra_->Browser().frame;
      std::vector<int> out;
      for (const Rect& r : InkLines(desk_->Grab().Crop(Rect{f.x + kMetadataColumn.x, f.y + kMetadataColumn.y,
                                                            kMetadataColumn.width, kMetadataColumn.height})))
        out.push_back(r.y);
      return out;
    };
    ClickPhoto(folder_.photos[0]);
    const std::vector<int> placard = tops();
    ASSERT_TRUE(panelMenu("Preferences...")) << why;
    const std::optional<Window> prefs = kelvra_->WaitWindow(kPreferences, &why);
    ASSERT_TRUE(prefs) << why;
    kelvra_->Settle();
    Picture("preferences");
    // The page chosen in the list of pages on the left: its row is the
    // highlighted one.
    const Rect f = prefs->frame;
    const Image pages = desk_->Grab().Crop(Rect{f.x + kPageList.x, f.y + kPageList.y, kPageList.width, kPageList.height});
    const Rect chosen = BoxOfColour(pages, kChosenPage, 12);
    ASSERT_FALSE(chosen.Empty()) << "no page is chosen in the preferences at " << f.Describe();

    EXPECT_TRUE(ReadsBest(pages.Crop(chosen.Inset(1)), "Metadata",
                          {"General", "Labels", "File Type Associations", "Startup Scripts", "Advanced"}))
        << "the preferences are not on their Metadata page";
    // Its check boxes of Hide Empty Fields and Show Metadata Placard,
    // both ticked: the placard's is the right one.
    const Rect line{f.x + kPlacardLine.x, f.y + kPlacardLine.y, kPlacardLine.width, kPlacardLine.height};
    const Rect ticks = BoxOfColour(desk_->Grab().Crop(line), kTickedBox, 10);
    ASSERT_FALSE(ticks.Empty()) << "no ticked box at " << line.Describe();
    desk_->Click(line.x + ticks.Right() - 6, line.y + ticks.y + ticks.height / 2);
    kelvra_->Settle();
    Picture("placard-unticked");
    ASSERT_TRUE(kelvra_->ClickText(*prefs, "OK", &why)) << why;
    ASSERT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the preferences stay";
    EXPECT_TRUE(WaitUntil([&] { return tops() != placard; }, kShortWait, 300ms)) << "the placard did not go";
    Picture("no-placard");
  }
}

// The Folders panel's menu on folders of the Desktop, Undo after each:
// Rename renames the folder as typed and Edit > Undo gives it back its old
// name; Move to Trash moves the folder into the Trash and Ctrl+Z takes it
// back out, whole, to where it was. The tree shows each change.
TEST_F(PanelMenu2Road, UndoTakesBackTheFoldersMenusRenameAndMoveToTrash) {
  const std::string desktop = home_->home + "/Desktop";
  const PhotoFolder harbour = MakePhotoFolder(desktop + "/Harbour", 2, false);
  for (const char* name : {"Nets", "Old", "Quay"}) fs::create_directories(desktop + "/" + name);
  std::ofstream(desktop + "/Nets/list.txt") << "nets\n";
  std::ofstream(desktop + "/Quay/list.txt") << "quay\n";
  SkipFirstStartQuestion(*home_);
  kelvra_ = StartKelvra(harbour.path);
  kelvra_->Resize(1400, 900);
  ASSERT_TRUE(kelvra_->WaitThumbnails(harbour.photos, kLongWait));
  kelvra_->Settle();
  ClickInWindow(kFoldersTab);
  kelvra_->Settle();
  // The Desktop's row opens on the folder shown, Harbour, one row above
  // Nets: Harbour, Nets, Old, Quay.
  ASSERT_TRUE(WaitRow("Nets")) << "the Desktop's folders do not show";
  ASSERT_TRUE(WaitRow("Old")) << "the Desktop's folders do not show";
  const Rect nets = *Row("Nets"), old = *Row("Old");
  pitch_ = old.y - nets.y;
  first_ = Rect{nets.x, nets.y - pitch_, nets.width, nets.height};
  Picture("folders");
  std::string why;
  {
    SCOPED_TRACE("Rename, then Edit > Undo");
    ASSERT_TRUE(ChooseOnRow(4, "Rename", &why)) << why;
    kelvra_->Settle();
    const Rect b = kelvra_->Browser().frame, row = RowAt(4);
    TypeName({row.x + 10 - b.x, row.y + row.height / 2 - b.y}, "Wharf");
    ASSERT_TRUE(WaitUntil([&] { return fs::is_directory(desktop + "/Wharf") && !fs::exists(desktop + "/Quay"); },
                          kShortWait, 300ms))
        << "Quay was not renamed: " << Names(desktop);
    kelvra_->Settle();
    // Undo, the Edit menu's first item, reads "Undo" and what it undoes.
    const std::optional<Window> edit = kelvra_->OpenMenu("Edit", &why);
    ASSERT_TRUE(edit) << why;
    kelvra_->Settle(300ms);
    Picture("edit-menu");
    const std::vector<Rect> items = InkLines(desk_->Grab().Crop(edit->frame));
    ASSERT_FALSE(items.empty()) << "the Edit menu shows nothing";
    desk_->Click(edit->frame.x + 40, edit->frame.y + items[0].y + items[0].height / 2);
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(desktop + "/Quay/list.txt") && !fs::exists(desktop + "/Wharf"); },
                          kShortWait, 300ms))
        << "Undo did not give Quay its name back: " << Names(desktop);
    EXPECT_TRUE(WaitRow("Quay")) << "the tree does not show Quay again";
    Picture("rename-undone");
  }
  {
    SCOPED_TRACE("Move to Trash, then Ctrl+Z");
    const std::string trashed = home_->data + "/Trash/files/Nets";
    ASSERT_TRUE(ChooseOnRow(2, "Move to Trash", &why)) << why;
    kelvra_->Settle();
    if (auto ask = kelvra_->WaitWindow(Alert("question"), nullptr, 3s)) {
      Picture("trash-question");
      kelvra_->ClickText(*ask, "OK", &why);
    }
    ASSERT_TRUE(WaitUntil([&] { return !fs::exists(desktop + "/Nets") && fs::exists(trashed + "/list.txt"); },
                          kShortWait, 300ms))
        << "Nets did not go to the Trash: " << Names(desktop) << " / " << Names(home_->data + "/Trash/files");
    EXPECT_TRUE(WaitUntil([&] { return !Row("Nets"); }, kShortWait, 300ms)) << "the tree still shows Nets";
    kelvra_->Settle();
    desk_->Key("ctrl+z");
    EXPECT_TRUE(WaitUntil([&] { return ReadAll(desktop + "/Nets/list.txt") == "nets\n" && !fs::exists(trashed); },
                          kShortWait, 300ms))
        << "Ctrl+Z did not take Nets back out of the Trash: " << Names(desktop) << " / "
        << Names(home_->data + "/Trash/files");
    EXPECT_TRUE(WaitRow("Nets")) << "the tree does not show Nets again";
    Picture("trash-undone");
  }
}

}  // namespace
