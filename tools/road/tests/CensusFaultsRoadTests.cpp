// CensusFaultsRoadTests.cpp - Menu commands that once did nothing, chosen
// as a person does and checked by their effect: Tools > Cache > Build and
// Export Cache... writes the folder's exported cache pair with each photo's
// thumbnail in it, View > Sort >
// Manually brings back the order a drag gave the photos after another
// sort, the Window menu ticks the panels that show, and Window > Bring
// All To Front raises every window of the program above another
// program's window. One program run, with a window manager for the
// stacking order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/KelvraWindows.h"
#include "tools/road/RoadText.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The exported cache pair as a reader of the format takes it apart: the
// index's records (name, the data block of the renditions) and, in each
// block, the images by slot (0 the thumbnail, 2 the preview), as JPEG bytes.
struct CachedItem {
  std::string name;
  // Filled only from records that pass the checks in ReadCachePair, so an absent slot means no
  // readable image, not an empty one.
  std::map<int, std::string> jpegBySlot;
  std::map<int, std::pair<uint32_t, uint32_t>> sizeBySlot;  // as the image record says
};

// The low byte comes first: 68 63 61 63 reads as 0x63616368. Each byte goes through uint8_t
// because a plain char of 0x80 or more may be negative and would smear ones over the higher bits.
// Nothing checks the range here; the caller makes sure that at + 4 bytes exist.
uint32_t Le32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
// The data file's blocks store the high byte first, unlike the index: 00 00 01 00 is 256. The
// caller checks the range, as for Le32.
uint32_t Be32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
         uint32_t(uint8_t(b[at + 3]));
}
uint16_t Be16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) << 8 | uint8_t(b[at + 1])); }

// The items of the pair INDEX and DATA; says in WHY what does not read.
std::vector<CachedItem> ReadCachePair(const std::string& index, const std::string& data, std::string* why) {
  const std::string in = road::ReadFile(index), blocks = road::ReadFile(data);
  // The size test stands first so that the reads behind it stay inside the 18-byte header. The
  // comma expression sets the reason and returns the empty list in one statement.
  if (in.size() < 18 || Le32(in, 0) != 0x63616368 || in[8] != 0) return *why = "the index has no cache header", std::vector<CachedItem>{};
  if (blocks.size() < 8 || blocks.compare(0, 4, "lnbt") != 0) return *why = "the data file has no header", std::vector<CachedItem>{};
  const uint32_t count = Le32(in, 10), size = Le32(in, 14);
  // The fields read below reach byte 339 of a record, hence at least 340 bytes. The product is
  // taken in 64 bits so that a huge count cannot wrap round and pass: 3 records of 340 bytes need
  // 18 + 1020 = 1038 bytes.
  if (size < 340 || 18 + uint64_t(count) * size > in.size()) return *why = "the index's records overrun it", std::vector<CachedItem>{};
  std::vector<CachedItem> items;
  for (uint32_t i = 0; i < count; ++i) {
    // Records follow the header back to back, by the size the header states: with 340 bytes each,
    // record 2 starts at 18 + 680 = 698.
    const size_t r = 18 + size_t(i) * size;
    CachedItem item;
    if (in[r + 324] == 0) continue;  // a free record
    // Byte 339 tells how the name is kept. Zero means one length byte and then the characters, so
    // a 12 is followed by the 12 bytes of "photo-01.jpg".
    if (in[r + 339] == 0) {
      item.name = in.substr(r + 1, uint8_t(in[r]));
    } else {  // UTF-16 units, here only ASCII names
      // The unit count takes 4 bytes and each unit 2, so 126 units end at 4 + 252 = 256, just
      // where the block's offset field begins. The cap keeps a wrong count from reading on into
      // the other fields.
      for (uint32_t k = 0, n = std::min<uint32_t>(Le32(in, r), 126); k < n; ++k)
        item.name += char(uint8_t(in[r + 4 + 2 * k]));
    }
    const uint32_t at = Le32(in, r + 256), length = Le32(in, r + 264);
    // A block needs 6 bytes for its mark and record count, and the sum is taken in 64 bits so that
    // it cannot wrap. A record whose block fails this keeps its name but gets no images, which the
    // test tells apart from a missing record.
    if (length >= 6 && uint64_t(at) + length <= blocks.size() && blocks.compare(at, 4, "thmb") == 0) {
      const std::string block = blocks.substr(at, length);
      size_t p = 6;
      // Each image record opens with a 2-byte slot and a 4-byte length; the loop ends at the
      // stated count or when those 6 bytes no longer fit.
      for (uint16_t k = 0, n = Be16(block, 4); k < n && p + 6 <= block.size(); ++k) {
        const int slot = Be16(block, p);
        const uint32_t recordLength = Be32(block, p + 2);
        p += 6;
        // The subtraction cannot go below zero, since the loop's condition left room for the 6
        // bytes just passed. A length under 28 could not hold the fixed fields read next; the
        // images found so far are kept.
        if (recordLength > block.size() - p || recordLength < 28) break;
        // kind 2, n, 1, width, height, JPEG length, 0, the JPEG
        const uint32_t jpeg = Be32(block, p + 20);
        if (Be32(block, p) == 2 && 28 + uint64_t(jpeg) <= recordLength) {
          item.jpegBySlot[slot] = block.substr(p + 28, jpeg);
          item.sizeBySlot[slot] = {Be32(block, p + 12), Be32(block, p + 16)};
        }
        // Steps by the record's own length, not the JPEG's, so records of other kinds and bytes
        // after the picture are passed over.
        p += recordLength;
      }
    }
    items.push_back(item);
  }
  return items;
}

class CensusFaultRoad : public road::RoadTest {
protected:
  // Stacking reads a root window property that a window manager maintains; without one there would
  // be no order to compare.
  road::WindowManager Manager() const override { return road::WindowManager::Openbox; }
  // The picture comes first, while the windows are still up. The other program stops before kelvra
  // is asked to quit, and the base class clears up last. kelvra_ is null when the test failed
  // before starting it.
  void TearDown() override {
    if (HasFailure()) Picture("before-quitting");
    if (other_.Started()) other_.Stop();
    if (kelvra_) {
      EXPECT_TRUE(kelvra_->Prog().Running())
          << "kelvra ended: " << kelvra_->Prog().Proc().Ended().value_or(road::Ending{}).Describe();
      if (kelvra_->Prog().Running()) EXPECT_TRUE(kelvra_->Quit().Clean());
      ExpectQuiet(kelvra_->Prog(), "kelvra");
    }
    road::RoadTest::TearDown();
  }
  // The windows the window manager frames, bottom first.
  std::vector<unsigned long> Stacking() {
    const road::Output list =
        road::Run({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}, display_->With(road::BaseEnvironment()));
    std::vector<unsigned long> out;
    // Takes each window id from xprop's line: "0x1400003, 0x1600007" gives two ids, the second
    // nearer the front. No match leaves the list empty.
    static const std::regex id("0x[0-9a-f]+");
    for (std::sregex_iterator i(list.out.begin(), list.out.end(), id), end; i != end; ++i)
      out.push_back(std::stoul(i->str(), nullptr, 16));
    return out;
  }
  // Counts from the bottom, so a larger place is nearer the front. An id that is not in the list
  // gets the list's size, which compares as above every real place; a caller that needs the window
  // to be there must test for that.
  static size_t Place(const std::vector<unsigned long>& stacking, unsigned long id) {
    return size_t(std::find(stacking.begin(), stacking.end(), id) - stacking.begin());
  }
  // The program's browser windows: its windows as large as one.
  std::vector<road::Window> Browsers() {
    std::vector<road::Window> out;
    for (const road::Window& w : desk_->WindowsOf(kelvra_->Prog().Pid()))
      if (w.frame.width >= 600 && w.frame.height >= 400) out.push_back(w);
    return out;
  }
  // Chooses ITEM of the menu TITLE in the menu bar of browser window W.
  bool ChooseIn(const road::Window& w, const std::string& title, const std::string& item, std::string* why) {
    const int barHeight = 22;
    const road::Image bar = desk_->Grab().Crop({w.frame.x, w.frame.y, w.frame.width, barHeight});
    const std::vector<road::Rect> runs = road::InkRuns(bar, 8);
    const int best = road::BestReading(bar, runs, title);
    if (best < 0) {
      *why = "no menu title of the window reads \"" + title + "\"";
      return false;
    }
    // The menu is recognised as a window that was not there before the click, so the ids have to
    // be taken first.
    std::set<unsigned long> before;
    for (const road::Window& each : desk_->WindowsOf(kelvra_->Prog().Pid())) before.insert(each.id);
    const road::Rect& r = runs[size_t(best)];
    // The run's x counts from the crop's left edge, so the window's own x is added: a window at
    // 100 with a title at 40, 30 wide, is clicked at 155.
    desk_->Click(w.frame.x + r.x + r.width / 2, w.frame.y + barHeight / 2);
    std::optional<road::Window> menu;
    road::WaitUntil(
        [&] {
          for (const road::Window& each : desk_->WindowsOf(kelvra_->Prog().Pid()))
            if (!before.count(each.id)) menu = each;
          return bool(menu);
        },
        road::kShortWait, 100ms);
    if (!menu) {
      *why = "the menu \"" + title + "\" did not open";
      return false;
    }
    kelvra_->Settle(400ms);
    if (kelvra_->ClickText(*menu, item, why)) return true;
    // Closes the menu when the item was not found, so that it does not stay open over the steps
    // that follow.
    desk_->Key("Escape");
    return false;
  }
  static bool Exists(const std::string& path) {
    // The error_code overloads return instead of throwing when the file is absent or goes between
    // the two calls. A failed file_size gives the largest value, which is above zero, so the error
    // is tested as well. A file created but still empty does not count.
    std::error_code error;
    return fs::is_regular_file(path, error) && fs::file_size(path, error) > 0 && !error;
  }

  road::PhotoFolder folder_;
  std::unique_ptr<road::Kelvra> kelvra_;
  // Started only in the test's last part, which is why TearDown asks Started first.
  road::Process other_;
};

// The four parts share one run and build on each other's end state: the sorting part needs the
// photos in name order, and the last one a single browser window to start from. ASSERT guards what
// later steps rest on; EXPECT lets the run go on.
TEST_F(CensusFaultRoad, BuildCacheManualOrderAndBringAllToFront) {
  folder_ = road::MakePhotoFolder(root_ + "/Pictures/Harbour", 3, false);
  kelvra_ = StartKelvra(folder_.path);
  kelvra_->Resize(1200, 800);
  const auto& p = folder_.photos;
  ASSERT_TRUE(kelvra_->WaitThumbnails(p, road::kLongWait));
  std::string why;
  {
    SCOPED_TRACE("Tools > Cache > Build and Export Cache...");
    ASSERT_TRUE(kelvra_->Choose({"Tools", "Cache", "Build and Export Cache..."}, &why)) << why;
    auto dialog = kelvra_->WaitWindow(road::kBuildCache, &why);
    ASSERT_TRUE(dialog) << why;
    kelvra_->Settle();
    Picture("build-cache-dialog");
    ASSERT_TRUE(kelvra_->ClickText(*dialog, "OK", &why)) << why;
    const std::string index = folder_.path + "/.KelvraCache", data = folder_.path + "/.KelvraCacheT";
    EXPECT_TRUE(road::WaitUntil([&] { return Exists(index) && Exists(data); }, road::kLongWait, 300ms))
        << "no exported cache pair .KelvraCache and .KelvraCacheT in " << folder_.path;
    // Both files can exist before the build is over, so the pair is read only once the program
    // rests.
    EXPECT_TRUE(kelvra_->WaitRested(road::kLongWait)) << "still building";
    // The status dialog closes by itself once the build is over.
    EXPECT_TRUE(road::WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, road::kShortWait, 200ms))
        << "the status dialog stays after the build";
    kelvra_->Settle();
    // Each photo's thumbnail is in the pair: a 4:3 picture of at most 256
    // pixels a side, the photo scaled down (its signature colour on its
    // left half).
    std::vector<CachedItem> items = ReadCachePair(index, data, &why);
    ASSERT_FALSE(items.empty()) << why;
    for (const road::Photo& photo : p) {
      SCOPED_TRACE(photo.name);
      const auto item = std::find_if(items.begin(), items.end(), [&](const CachedItem& c) { return c.name == photo.name; });
      ASSERT_NE(item, items.end()) << "the exported cache has no record of it, only of" << [&] {
        std::string names;
        for (const CachedItem& c : items) names += " \"" + c.name + "\"";
        return names;
      }();
      // Must hold before the lookups with [0] below, which would otherwise add an empty entry to
      // the map.
      ASSERT_TRUE(item->jpegBySlot.count(0)) << "its record holds no thumbnail";
      const std::string file = root_ + "/cached-" + photo.name;
      // The temporary stream closes at the end of this statement, so the file is complete when it
      // is loaded next.
      std::ofstream(file, std::ios::binary) << item->jpegBySlot[0];
      const road::Image thumbnail = road::Load(file);
      ASSERT_FALSE(thumbnail.Empty()) << "its cached thumbnail is no JPEG";
      Keep("cached-" + photo.name, thumbnail);
      EXPECT_EQ(uint32_t(thumbnail.Width()), item->sizeBySlot[0].first);
      EXPECT_EQ(uint32_t(thumbnail.Height()), item->sizeBySlot[0].second);
      EXPECT_LE(std::max(thumbnail.Width(), thumbnail.Height()), 256);
      EXPECT_GE(thumbnail.Width(), 64) << "the thumbnail is a speck";
      // 640 / 480 is 1.333: a 256 by 192 thumbnail matches exactly, 256 by 190 (1.347) still
      // passes, and 256 by 186 (1.376) does not.
      EXPECT_NEAR(double(thumbnail.Width()) / thumbnail.Height(), 640.0 / 480.0, 0.03) << "not the photo's shape";
      const int w = thumbnail.Width(), h = thumbnail.Height();
      // Stays clear of the edges and of the middle, where the colours meet: at 256 by 192 it is 96
      // by 144 pixels from (16, 24), ending at column 112 of the left half's 128.
      const road::Image left = thumbnail.Crop({w / 16, h / 8, w * 6 / 16, h * 6 / 8});
      // A tenth of the pixels may differ, and each may be a little off, as lossy compression
      // shifts colours.
      EXPECT_GT(road::CountNear(left, photo.signature, 24), left.Width() * left.Height() * 9 / 10)
          << "its left half is not the photo's colour";
      const road::Image photoPicture = road::Load(photo.path);
      ASSERT_FALSE(photoPicture.Empty());
      EXPECT_GT(road::Correlation(thumbnail, photoPicture.Scaled(w, h)), 0.9) << "it is not the photo's picture";
    }
  }
  {
    SCOPED_TRACE("View > Sort > Manually after a drag and another sort");
    ASSERT_TRUE(kelvra_->InReadingOrder({p[0], p[1], p[2]})) << "the photos do not start in name order";
    const auto from = kelvra_->CellOf(p[0]), to = kelvra_->CellOf(p[2]);
    ASSERT_TRUE(from && to) << "a photo shows in no cell";
    // Dropped on the right half of the last cell: the first photo goes last.
    desk_->Click(from->x, from->y);
    kelvra_->Settle();
    desk_->Drag(from->x, from->y, to->x + 70, to->y);
    kelvra_->Settle();
    Picture("dragged");
    ASSERT_TRUE(road::WaitUntil([&] { return kelvra_->InReadingOrder({p[1], p[2], p[0]}); }, road::kShortWait, 300ms))
        << "the drag did not put the first photo last";
    EXPECT_TRUE(road::WaitUntil([&] { return Exists(folder_.path + "/.KelvraSort"); }, road::kShortWait, 300ms))
        << "the dragged order is not stored in the folder";
    EXPECT_TRUE(kelvra_->WaitRested(road::kLongWait)) << "still working after the drag";
    // Another order has to show first; otherwise the check after Manually would pass even if the
    // command did nothing.
    ASSERT_TRUE(kelvra_->Choose({"View", "Sort", "By Filename"}, &why)) << why;
    ASSERT_TRUE(road::WaitUntil([&] { return kelvra_->InReadingOrder({p[0], p[1], p[2]}); }, road::kShortWait, 300ms))
        << "sorting by filename does not put the photos in name order";
    EXPECT_TRUE(kelvra_->WaitRested(road::kLongWait)) << "still working after the sort";
    ASSERT_TRUE(kelvra_->Choose({"View", "Sort", "Manually"}, &why)) << why;
    EXPECT_TRUE(road::WaitUntil([&] { return kelvra_->InReadingOrder({p[1], p[2], p[0]}); }, road::kShortWait, 300ms))
        << "Manually does not bring back the dragged order";
    kelvra_->Settle();
    Picture("manually");
  }
  {
    SCOPED_TRACE("Window > <panel> Panel ticked while the panel shows");
    auto menu = kelvra_->OpenMenu("Window", &why);
    ASSERT_TRUE(menu) << why;
    kelvra_->Settle(400ms);
    // Leaves out the menu's first 22 columns, so that a tick is not read as part of the title
    // beside it.
    const road::Window right{menu->id, menu->name,
                             road::Rect{menu->frame.x + 22, menu->frame.y, menu->frame.width - 22, menu->frame.height}};
    // Ink in the tick column, left of the item's title.
    const auto ticked = [&](const std::string& item) -> std::optional<bool> {
      // No value means the item was not found, which is kept apart from false, an item without a
      // tick.
      const auto title = kelvra_->FindText(right, item);
      if (!title) return std::nullopt;
      const road::Image column = desk_->Grab().Crop(road::Rect{menu->frame.x + 2, title->y, 18, title->height});
      return !road::InkRuns(column, 2).empty();
    };
    // Minimize is the counter-check: if the menu's border or background counted as ink, it would
    // seem ticked too. Both are read while the menu is open and judged after it has closed, so a
    // failure leaves no menu behind.
    const auto preview = ticked("Preview Panel"), minimize = ticked("Minimize");
    Picture("window-menu");
    desk_->Key("Escape");
    kelvra_->Settle(300ms);
    ASSERT_TRUE(preview && minimize) << "the Window menu lists no Preview Panel or Minimize";
    EXPECT_TRUE(*preview) << "no tick beside Preview Panel, which shows";
    EXPECT_FALSE(*minimize) << "a tick beside Minimize";
  }
  {
    SCOPED_TRACE("Window > Bring All To Front");
    // With a single browser window, raising all of them could not be told from raising one.
    desk_->Key("ctrl+n");
    ASSERT_TRUE(road::WaitUntil([&] { return Browsers().size() == 2; }, road::kShortWait, 200ms))
        << Browsers().size() << " browser windows after File > New Window";
    kelvra_->Settle();
    const std::vector<unsigned long> before = Stacking();
    other_ = road::Process::Start({"xmessage", "-geometry", "+0+300", "another program"},
                                  display_->With(road::BaseEnvironment()), LogFile("xmessage"));
    unsigned long other = 0;
    ASSERT_TRUE(road::WaitUntil(
        [&] {
          for (unsigned long id : Stacking())
            if (std::find(before.begin(), before.end(), id) == before.end()) other = id;
          return other != 0;
        },
        road::kShortWait, 200ms))
        << "the other program's window did not show";
    // The result is not tested here: this only gives the new window time to reach the top, and the
    // loop below asserts the order.
    road::WaitUntil([&] { return Place(Stacking(), other) + 1 == Stacking().size(); }, road::kShortWait, 200ms);
    // One snapshot serves all the comparisons up to the menu choice, so they speak of the same
    // moment.
    const std::vector<unsigned long> covered = Stacking();
    for (const road::Window& w : Browsers())
      ASSERT_LT(Place(covered, w.id), Place(covered, other)) << "a browser window is above the other program's";
    // In the menu bar of the browser window nearest the front.
    std::optional<road::Window> front;
    // Keeps the browser window with the highest place, whose menu bar is used next.
    for (const road::Window& w : Browsers())
      if (!front || Place(covered, w.id) > Place(covered, front->id)) front = w;
    ASSERT_TRUE(front);
    ASSERT_TRUE(ChooseIn(*front, "Window", "Bring All To Front", &why)) << why;
    std::string below;
    EXPECT_TRUE(road::WaitUntil(
        [&] {
          const std::vector<unsigned long> now = Stacking();
          // Emptied on each try, so the failure message names only the windows still below at the
          // last look.
          below.clear();
          // The first test counts a window missing from the list as below; its place, the list's
          // size, would otherwise pass as above the other program's.
          for (const road::Window& w : Browsers())
            if (Place(now, w.id) >= now.size() || Place(now, w.id) < Place(now, other)) below += w.name + "; ";
          return below.empty();
        },
        road::kShortWait, 200ms))
        << "still below the other program's window: " << below;
    Picture("brought-to-front");
  }
}

} // namespace
