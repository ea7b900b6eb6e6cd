// Commands2RoadTests.cpp - Commands of the menus that once were disabled,
// did nothing or showed what they should not, chosen as a person does and
// checked by what the screen shows and the files on disk hold: the raw
// converter's develop settings on raws with sidecars (read by exiftool),
// opening a raw in the converter where it has no window of its own, and
// the converter's preferences.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/KelvraWindows.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

class Commands2Road : public RoadTest {
protected:
  void TearDown() override {
    if (HasFailure()) Picture("at-the-end");
    if (kelvra_ && kelvra_->Prog().Running()) {
      const Ending end = kelvra_->Quit();
      EXPECT_TRUE(end.Clean()) << "kelvra " << end.Describe();
    }
    RoadTest::TearDown();
  }
  void Start(const std::string& folder) {
    SkipFirstStartQuestion(*home_);
    kelvra_ = StartKelvra(folder);
    kelvra_->Resize(1400, 900);
    kelvra_->Settle();
  }
  // Clicks PHOTO's cell and waits for the window to settle.
  void Select(const Photo& photo) {
    const auto at = kelvra_->CellOf(photo);
    ASSERT_TRUE(at) << photo.name << " shows in no cell";
    desk_->Click(at->x, at->y);
    kelvra_->Settle();
  }
  // Waits for an alert of Kelvra's, then answers it with its OK button.
  void AnswerAlert(const std::string& what) {
    std::string why;
    const auto alert = kelvra_->WaitWindow(Alert(what), &why);
    ASSERT_TRUE(alert) << why;
    kelvra_->Settle();
    Picture("alert");
    ASSERT_TRUE(kelvra_->ClickText(*alert, "OK", &why)) << why;
    ASSERT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << what << " stays";
  }

  // Right-clicks PHOTO's cell and chooses ITEM of its menu's submenu SUB.
  void ChooseInThumbnailMenu(const Photo& photo, const std::string& sub, const std::string& item) {
    const auto at = kelvra_->CellOf(photo);
    ASSERT_TRUE(at) << photo.name << " shows in no cell";
    desk_->Click(at->x, at->y, 3);
    std::optional<Window> menu;
    WaitUntil(
        [&] {
          const auto others = kelvra_->OtherWindows();
          if (!others.empty()) menu = others.front();
          return bool(menu);
        },
        kShortWait);
    ASSERT_TRUE(menu) << "a right click on " << photo.name << " opened no menu";
    kelvra_->Settle(400ms);
    std::string why;
    ASSERT_TRUE(kelvra_->ClickText(*menu, sub, &why)) << why;
    const auto submenu = kelvra_->WaitWindowShowing(item, *menu);
    ASSERT_TRUE(submenu) << "the thumbnail menu's " << sub << " lists no " << item;
    kelvra_->Settle(400ms);
    ASSERT_TRUE(kelvra_->ClickText(*submenu, item, &why)) << why;
  }

  std::unique_ptr<Kelvra> kelvra_;
};

// A sidecar as a raw converter writes one: its settings beside a rating.
void WriteSidecar(const std::string& path, const std::string& settings, int rating) {
  std::ofstream(path) << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                         "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                         "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
                         "xmlns:crs=\"http://ns.adobe.com/camera-raw-settings/1.0/\" xmp:Rating=\""
                      << rating << "\" " << settings << "/></rdf:RDF></x:xmpmeta>\n";
}

// A CRW, a CR2 and a DNG, each with a sidecar of settings of its own: the
// converter's commands are offered for each, Open in Gloam changes no byte
// of any sidecar and says why nothing opens, Copy then Paste carries one
// raw's settings to another, Clear, Defaults and Previous Conversion do
// what they say, and Gloam Preferences answers.
TEST_F(Commands2Road, DevelopSettingsOnRawsWithSidecars) {
  const std::vector<Photo> raws = MakeCameraRaws(root_ + "/Raws");
  const Photo &crw = raws[0], &cr2 = raws[1], &dng = raws[2];
  const auto sidecar = [](const Photo& p) { return p.path.substr(0, p.path.rfind('.')) + ".xmp"; };
  WriteSidecar(sidecar(crw), "crs:HasSettings=\"True\" crs:Exposure2012=\"+1.50\" crs:Contrast2012=\"+25\"", 4);
  WriteSidecar(sidecar(cr2), "crs:HasSettings=\"True\" crs:Exposure2012=\"+0.30\"", 2);
  WriteSidecar(sidecar(dng), "crs:HasSettings=\"True\" crs:Exposure2012=\"-0.70\" crs:Saturation=\"-10\"", 3);
  const auto value = [&](const Photo& p, const std::string& tag) { return ExifTag(sidecar(p), "-XMP-crs:" + tag); };
  Start(root_ + "/Raws");
  std::string missing, why;
  ASSERT_TRUE(kelvra_->WaitThumbnails(raws, kLongWait, &missing)) << "no thumbnail for " << missing;
  ASSERT_TRUE(kelvra_->WaitRested(kLongWait));

  {
    SCOPED_TRACE("File > Open in Gloam... on each raw");
    std::map<std::string, std::string> before;
    for (const Photo& p : raws) before[p.name] = Sha256(sidecar(p));
    for (const Photo& p : raws) {
      Select(p);
      // The menu's picture holds "Open in Gloam..." as two words apart.
      EXPECT_TRUE(kelvra_->WaitOffers("File", "in Gloam...", &why)) << p.name << ": " << why;
      EXPECT_TRUE(kelvra_->Offers("Edit", "Develop Settings", &why)) << p.name << ": " << why;
    }
    Select(crw);
    desk_->Key("ctrl+r");
    AnswerAlert("the alert that no raw editor window opens");
    ASSERT_TRUE(kelvra_->WaitRested(kLongWait));
    for (const Photo& p : raws) EXPECT_EQ(Sha256(sidecar(p)), before[p.name]) << p.name << "'s sidecar changed";
    EXPECT_EQ(value(crw, "Exposure2012"), "+1.50");
  }
  {
    SCOPED_TRACE("Copy Settings from the CRW, Paste Settings... to the DNG");
    Select(crw);
    ASSERT_TRUE(kelvra_->Choose({"Edit", "Develop Settings", "Copy Settings"}, &why)) << why;
    kelvra_->Settle();
    Select(dng);
    ASSERT_TRUE(kelvra_->WaitOffers("Edit", "Develop Settings", &why)) << why;
    ASSERT_TRUE(kelvra_->Choose({"Edit", "Develop Settings", "Paste Settings..."}, &why)) << why;
    EXPECT_TRUE(WaitUntil([&] { return value(dng, "Exposure2012") == "+1.50"; }, kLongWait, 300ms))
        << "the DNG's exposure reads " << value(dng, "Exposure2012");
    EXPECT_EQ(value(dng, "Contrast2012"), "+25");
    EXPECT_EQ(ExifTag(sidecar(dng), "-XMP-xmp:Rating"), "3") << "the DNG's rating was lost";
    EXPECT_EQ(value(crw, "Exposure2012"), "+1.50") << "copying changed the CRW";
    ASSERT_TRUE(kelvra_->WaitRested(kLongWait));
  }
  {
    SCOPED_TRACE("Clear Settings on the DNG, from the thumbnail's menu");
    ChooseInThumbnailMenu(dng, "Develop Settings", "Clear Settings");
    EXPECT_TRUE(WaitUntil([&] { return value(dng, "Exposure2012").empty(); }, kLongWait, 300ms))
        << "the DNG's exposure still reads " << value(dng, "Exposure2012");
    EXPECT_EQ(value(dng, "Saturation"), "");
    EXPECT_EQ(ExifTag(sidecar(dng), "-XMP-xmp:Rating"), "3") << "clearing lost the DNG's rating";
    ASSERT_TRUE(kelvra_->WaitRested(kLongWait));
  }
  {
    SCOPED_TRACE("Gloam Defaults on the CR2, then Previous Conversion");
    Select(cr2);
    ASSERT_TRUE(kelvra_->Choose({"Edit", "Develop Settings", "Defaults"}, &why)) << why;
    EXPECT_TRUE(WaitUntil([&] { return value(cr2, "Exposure2012").empty(); }, kLongWait, 300ms))
        << "the CR2's exposure still reads " << value(cr2, "Exposure2012");
    EXPECT_EQ(value(cr2, "HasSettings"), "True");
    EXPECT_EQ(ExifTag(sidecar(cr2), "-XMP-xmp:Rating"), "2");
    ASSERT_TRUE(kelvra_->WaitRested(kLongWait));
    // The settings the converter applied last, pasted to the DNG.
    ChooseInThumbnailMenu(cr2, "Develop Settings", "Previous Conversion");
    EXPECT_TRUE(WaitUntil([&] { return value(cr2, "Exposure2012") == "+1.50"; }, kLongWait, 300ms))
        << "the CR2's exposure reads " << value(cr2, "Exposure2012");
    EXPECT_EQ(ExifTag(sidecar(cr2), "-XMP-xmp:Rating"), "2");
    ASSERT_TRUE(kelvra_->WaitRested(kLongWait));
  }
  {
    SCOPED_TRACE("Kelvra > Gloam Preferences...");
    // Its picture may hold the title as two words apart.
    ASSERT_TRUE(kelvra_->Choose({"Kelvra", "Gloam Preferences..."}, &why) ||
                kelvra_->Choose({"Kelvra", "Gloam"}, &why))
        << why;
    AnswerAlert("the converter's preferences");
  }
}

// Each dialog is named by its title, never by the program's file name, and
// closes with Escape; an alert with only OK closes with Escape too.
TEST_F(Commands2Road, DialogsAreNamedByTheirTitlesAndAlertsCloseWithEscape) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures/Camera", 2, false);
  Start(folder.path);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  desk_->Key("ctrl+a");
  kelvra_->Settle();
  struct Case {
    std::vector<std::string> menu;  // empty: KEY
    std::string key;
    Awaited dialog;
    std::string title;
  };
  const Case cases[] = {
      {{"Tools", "Cache", "Build and Export Cache..."}, "", kBuildCache, "Tovik Kelvra"},
      {{"Tools", "Create Metadata Template..."}, "", kNewTemplate, "Create Metadata Template"},
      {{"Window", "Workspace", "New Workspace..."}, "", kNewWorkspace, "Save Workspace"},
      {{"Kelvra", "Preferences..."}, "", kPreferences, "Preferences"},
      {{}, "ctrl+f", kFind, "Find"},
      {{}, "ctrl+shift+k", kColorSettings, "Zandria Color Settings"},
      {{"View", "Slideshow Options..."}, "", kSlideshowOptions, "Slideshow Options"},
      {{}, "ctrl+shift+r", kBatchRename, "Batch Rename"},
  };
  std::string why;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    if (c.menu.empty())
      desk_->Key(c.key);
    else
      ASSERT_TRUE(kelvra_->Choose(c.menu, &why)) << why;
    const auto dialog = kelvra_->WaitWindow(WithKeys(c.dialog), &why);
    ASSERT_TRUE(dialog) << why;
    kelvra_->Settle();
    EXPECT_EQ(dialog->name, c.title) << "the " << c.dialog.what << "'s name";
    desk_->Key("Escape");
    ASSERT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait))
        << "Escape leaves the " << c.dialog.what << " up";
    kelvra_->Settle();
  }
  {
    SCOPED_TRACE("Help, where no help can be shown: an alert with only OK");
    desk_->Key("ctrl+slash");
    const auto alert = kelvra_->WaitWindow(WithKeys(Alert("the help alert")), &why);
    ASSERT_TRUE(alert) << why;
    kelvra_->Settle();
    Picture("help-alert");
    desk_->Key("Escape");
    EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait))
        << "Escape leaves the alert up";
  }
}

// How well the item of the menu picture MENU in the line of text through Y
// reads as TEXT, its shortcut and arrow at the right left out.
double ItemReads(const Image& menu, int y, const std::string& text) {
  for (const Rect& line : InkLines(menu)) {
    if (y < line.y || y >= line.Bottom()) continue;
    const Image strip = menu.Crop({0, line.y, menu.Width(), line.height});
    std::optional<Rect> item;
    for (const Rect& run : InkRuns(strip, 8)) {
      if (run.x < 18 || run.x > menu.Width() * 3 / 5) continue;
      if (!item) {
        item = run;
      } else {
        const int right = std::max(item->Right(), run.Right());
        item->x = std::min(item->x, run.x);
        item->width = right - item->x;
      }
    }
    return item ? ReadsAs(strip, {item->x, 0, item->width, line.height}, text) : 0;
  }
  return 0;
}

// Items read as what they do: a submenu's item keeps its own text once its
// submenu has shown, Return to... names no placeholder without a calling
// application, and two windows on one folder are two entries of the
// Window menu told apart.
TEST_F(Commands2Road, MenuItemsReadAsWhatTheyName) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures/Camera", 2, false);
  Start(folder.path);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  Select(folder.photos[0]);
  std::string why;
  {
    SCOPED_TRACE("File > Export to, once its submenu has shown; Return to...");
    const auto menu = kelvra_->OpenMenu("File", &why);
    ASSERT_TRUE(menu) << why;
    kelvra_->Settle(400ms);
    const auto exportTo = kelvra_->FindText(*menu, "Export to");
    const auto info = kelvra_->FindText(*menu, "File Info...");
    // Return to... is the line above Reveal in File Manager (grey, as no
    // application called this one).
    const auto reveal = kelvra_->FindText(*menu, "File Manager");
    ASSERT_TRUE(exportTo && info && reveal) << "the File menu lists no Export to, File Info... or Reveal";
    desk_->MoveTo(exportTo->x + exportTo->width / 2, exportTo->y + exportTo->height / 2);
    kelvra_->Settle(700ms);
    desk_->MoveTo(info->x + info->width / 2, info->y + info->height / 2);
    kelvra_->Settle(700ms);
    const Image shot = desk_->Grab(menu->frame);
    Keep("file-menu", shot);
    const int exportY = exportTo->y + exportTo->height / 2 - menu->frame.y;
    int returnY = -1;
    const std::vector<Rect> lines = InkLines(shot);
    for (size_t i = 1; i < lines.size(); ++i)
      if (reveal->y + reveal->height / 2 - menu->frame.y < lines[i].Bottom()) {
        returnY = lines[i - 1].y + lines[i - 1].height / 2;
        break;
      }
    EXPECT_GT(ItemReads(shot, exportY, "Export to"), ItemReads(shot, exportY, "Publish To"))
        << "the item reads as its submenu's title";
    EXPECT_GT(ItemReads(shot, returnY, "Return to..."), ItemReads(shot, returnY, "Return to <application>"))
        << "Return to names its placeholder";
    desk_->Key("Escape");
    desk_->Key("Escape");
    ASSERT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the menu stays";
  }
  {
    SCOPED_TRACE("Window menu with two windows on one folder");
    desk_->Key("ctrl+n");
    ASSERT_TRUE(WaitUntil(
        [&] {
          int browsers = 0;
          for (const Window& w : desk_->WindowsOf(kelvra_->Prog().Pid()))
            browsers += w.frame.width >= 600 && w.frame.height >= 400;
          return browsers == 2;
        },
        kShortWait, 200ms))
        << "File > New Window opened no second window";
    kelvra_->Settle();
    const auto menu = kelvra_->OpenMenu("Window", &why);
    ASSERT_TRUE(menu) << why;
    kelvra_->Settle(400ms);
    const Image shot = desk_->Grab(menu->frame);
    Keep("window-menu", shot);
    const std::vector<Rect> lines = InkLines(shot);
    ASSERT_GE(lines.size(), 2u);
    const int first = lines[lines.size() - 2].y + lines[lines.size() - 2].height / 2;
    const int last = lines.back().y + lines.back().height / 2;
    EXPECT_GT(ItemReads(shot, first, "Camera"), ItemReads(shot, first, "Camera 2"));
    EXPECT_GT(ItemReads(shot, last, "Camera 2"), ItemReads(shot, last, "Camera"))
        << "the second window's entry reads as the first's";
    desk_->Key("Escape");
  }
}

// A collection deleted while its window shows it leaves the window: no
// path bar names it and no Remove From Collection bar stays over the grid.
TEST_F(Commands2Road, ADeletedCollectionLeavesTheWindow) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 1, false);
  const std::string collections = SupportFolder(*home_) + "/Collections";
  fs::create_directories(collections);
  std::ofstream(collections + "/Iceland.filelist")
      << "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<arbitrary_collection version='1'>\n"
         "\t<file uri='kelvra:fs:file://"
      << folder.photos[0].path << "'/>\n</arbitrary_collection>";
  Start(folder.path);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  const Rect b = kelvra_->Browser().frame;
  // The Collections tab, beside the Filter tab of the lower left panels.
  const int tabY = b.y + b.height * 2 / 5 + 65;
  // The top of the content pane, where a collection's bar shows.
  const Window bar{kelvra_->Browser().id, "", Rect{b.x + 150, b.y + 112, b.width - 160, 40}};
  desk_->Click(b.x + 76, tabY);
  kelvra_->Settle();
  Picture("collections-panel");
  std::string why;
  // The list's one row, "Iceland (1)", just below the tabs.
  const std::optional<Rect> row = Rect{b.x + 20, tabY + 12, 80, 14};
  desk_->Click(row->x + row->width / 2, row->y + row->height / 2);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait)) << "the collection shows no photo";
  ASSERT_TRUE(WaitUntil([&] { return bool(kelvra_->FindText(bar, "Remove From Collection")); },
                        kShortWait, 300ms))
      << "the collection shows no Remove From Collection bar";
  Picture("collection-open");
  desk_->Click(row->x + row->width / 2, row->y + row->height / 2, 3);
  const auto menu = kelvra_->WaitOtherWindow();
  ASSERT_TRUE(menu) << "a right click on the collection opened no menu";
  kelvra_->Settle(400ms);
  ASSERT_TRUE(kelvra_->ClickText(*menu, "Delete", &why)) << why;
  ASSERT_TRUE(WaitUntil([&] { return !fs::exists(collections + "/Iceland.filelist"); }, kShortWait, 300ms))
      << "the collection's file stays";
  kelvra_->Settle();
  EXPECT_TRUE(WaitUntil([&] { return !kelvra_->FindText(bar, "Remove From Collection"); },
                        kShortWait, 300ms))
      << "the deleted collection's Remove From Collection bar stays";
  const Image pathBar = kelvra_->Shot().Crop({0, 52, b.width, 22});
  EXPECT_LT(BestReading(pathBar, TextBoxes(pathBar), "Iceland"), 0) << "the path bar still names the collection";
  Picture("collection-deleted");
}

// Run as a user starts it (as root too, without the test's own setting of
// the web engine), File > Export to > Hard Drive brings the Export panel
// forward, and the panel shows its page, not a plain grey.
TEST_F(Commands2Road, ExportToHardDriveShowsTheExportPanel) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 2, false);
  SkipFirstStartQuestion(*home_);
  kelvra_ = StartKelvra(folder.path, "kelvra", {"env", "-u", "QTWEBENGINE_DISABLE_SANDBOX"});
  kelvra_->Resize(1400, 900);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  Select(folder.photos[0]);
  const Rect b = kelvra_->Browser().frame;
  // The lower left panels, the Filter panel in front.
  const Rect panels{4, b.height / 2 + 20, 120, b.height / 2 - 100};
  const Image before = kelvra_->Shot().Crop(panels);
  std::string why;
  // File > Export to, its submenu opened by the pointer resting on it.
  const auto menu = kelvra_->OpenMenu("File", &why);
  ASSERT_TRUE(menu) << why;
  kelvra_->Settle(400ms);
  const auto exportTo = kelvra_->FindText(*menu, "Export to");
  ASSERT_TRUE(exportTo) << "the File menu lists no Export to";
  desk_->MoveTo(exportTo->x + exportTo->width / 2, exportTo->y + exportTo->height / 2);
  std::optional<Window> services;
  WaitUntil(
      [&] {
        for (const Window& w : kelvra_->OtherWindows())
          if (w.id != menu->id) services = w;
        return bool(services);
      },
      kShortWait, 100ms);
  ASSERT_TRUE(services) << "Export to opened no submenu";
  kelvra_->Settle(700ms);
  Picture("export-to");
  // Its picture may hold the item as two words apart.
  ASSERT_TRUE(kelvra_->ClickText(*services, "Hard Drive", &why) || kelvra_->ClickText(*services, "Drive", &why))
      << why;
  EXPECT_TRUE(WaitUntil(
      [&] {
        const Image now = kelvra_->Shot().Crop(panels);
        return DifferingFraction(before, now) > 0.2 && LumaSpread(now) > 8;
      },
      kLongWait, 500ms))
      << "the Export panel did not come forward with its page";
  Picture("export-panel");
  // The file waits for its export; cleared, the program quits without asking.
  const Window panel{kelvra_->Browser().id, "", Rect{b.x + 4, b.y + b.height / 2, 140, 80}};
  ASSERT_TRUE(kelvra_->ClickText(panel, "Clear", &why)) << why;
  kelvra_->Settle();
}

// View > Grid Lock fills the gaps between the cells 0.2 darker than the
// backdrop: #4F4F4F stripes on the default grey.
TEST_F(Commands2Road, GridLockDrawsItsStripes) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 3, false);
  Start(folder.path);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  const auto first = kelvra_->CellOf(folder.photos[0]);
  ASSERT_TRUE(first);
  const Rect b = kelvra_->Browser().frame;
  // The content pane, right of the first cell's top left to the Preview panel.
  const Rect content{first->x - b.x - 40, first->y - b.y - 40, 800, 500};
  // The longest column of #4F4F4F pixels: a stripe runs down the pane.
  const auto longestStripe = [&] {
    const Image shot = kelvra_->Shot().Crop(content);
    int longest = 0;
    for (int x = 0; x < shot.Width(); ++x) {
      int run = 0;
      for (int y = 0; y < shot.Height(); ++y) {
        const Rgb c = shot.At(x, y);
        run = std::abs(c.r - 0x4F) <= 6 && std::abs(c.g - 0x4F) <= 6 && std::abs(c.b - 0x4F) <= 6 ? run + 1 : 0;
        longest = std::max(longest, run);
      }
    }
    return longest;
  };
  ASSERT_LT(longestStripe(), 100) << "a stripe before Grid Lock";
  std::string why;
  // Its picture may hold the item as two words apart.
  ASSERT_TRUE(kelvra_->Choose({"View", "Grid Lock"}, &why) || kelvra_->Choose({"View", "Lock"}, &why)) << why;
  EXPECT_TRUE(WaitUntil([&] { return longestStripe() > 300; }, kShortWait, 300ms))
      << "no #4F4F4F stripes in the gaps of the locked grid";
  Picture("grid-lock");
}

}  // namespace
