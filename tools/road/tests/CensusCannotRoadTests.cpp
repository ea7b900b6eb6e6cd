//===- tools/road/tests/CensusCannotRoadTests.cpp - Eject on a card ---------===//
//
// Kelvra browses where the desktop mounts removable media, in a mount
// namespace of its own that the program may unmount in (a user namespace),
// with a card folder mounted there; Eject, chosen on the card's folder by
// each of its menus, unmounts the card: the program's mount table no
// longer holds it.
//
//===----------------------------------------------------------------------===//

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/road/RoadProcess.h"
#include "tools/road/RoadTest.h"

using namespace road;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Inside the namespace the program is its root: the card is the desktop's
// mount of a removable medium for that user.
constexpr const char* kCard = "/media/root/ROADCARD";

// A wrapper that mounts CARD at kCard in a user and mount namespace of the
// program's own. Run by root for another user, it first becomes that user
// (the namespace must be the user's for the program to unmount in it) and
// drops the harness's change of user, which follows it, as the user is
// already the namespace's root.
std::vector<std::string> OnOwnCard(const std::string& card) {
  const std::string mount =
      "mount -t tmpfs tmpfs /media && mkdir -p /media/root/ROADCARD && "
      "mount --bind \"$0\" /media/root/ROADCARD && ";
  const User& user = ProgramUser();
  if (IsOtherUser(user))
    return {"setpriv", "--reuid=" + std::to_string(user.uid), "--regid=" + std::to_string(user.gid),
            "--clear-groups", "unshare", "-Urm", "sh", "-c", mount + "shift 6 && exec \"$@\"", card};
  return {"unshare", "-Urm", "sh", "-c", mount + "exec \"$@\"", card};
}

bool Mounted(pid_t pid, const std::string& point) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, where;
    fields >> id >> parent >> device >> root >> where;
    if (where == point) return true;
  }
  return false;
}

struct EjectRoute {
  const char* name;
  const char* how;  // "bar", "thumbnail", "folders"
};

class EjectRoad : public RoadTest, public ::testing::WithParamInterface<EjectRoute> {
protected:
  void TearDown() override {
    if (HasFailure()) Picture("before-quitting");
    if (kelvra_) {
      if (kelvra_->Prog().Running()) {
        desk_->Key("Escape");
        EXPECT_TRUE(kelvra_->Quit().Clean());
      }
      ExpectQuiet(kelvra_->Prog(), "kelvra");
    }
    kelvra_.reset();
    RoadTest::TearDown();
  }
  // Where NAME shows in the browser window's area R (window coordinates).
  std::optional<Rect> TextIn(const Rect& r, const std::string& name) {
    const Rect f = kelvra_->Browser().frame;
    return kelvra_->FindText(Window{kelvra_->Browser().id, "the browser", Rect{f.x + r.x, f.y + r.y, r.width, r.height}},
                             name);
  }
  std::unique_ptr<Kelvra> kelvra_;
};

TEST_P(EjectRoad, EjectUnmountsTheCardOfTheSelectedFolder) {
  if (!road::Run({"unshare", "-Urm", "true"}).Ok() ||
      (IsOtherUser(ProgramUser()) &&
       !road::Run(AsUser({"unshare", "-Urm", "true"}, ProgramUser())).Ok()))
    GTEST_SKIP() << "this machine gives the program's user no mount namespace of its own (unshare -Urm)";
  const std::string card = home_->home + "/card";
  MakeCard(card, 2);
  SkipFirstStartQuestion(*home_);
  kelvra_ = StartKelvra("/media/root", "kelvra", OnOwnCard(card));
  kelvra_->Resize(1400, 900);
  kelvra_->Settle();
  const pid_t pid = kelvra_->Prog().Pid();
  ASSERT_TRUE(WaitUntil([&] { return Mounted(pid, kCard); }, kShortWait, 200ms)) << "the card was never mounted";
  const Rect w = kelvra_->Browser().frame;
  // The card's folder, a cell of the Content panel (right of the left panels).
  const Rect content{165, 100, w.width - 400, w.height - 160};
  std::optional<Rect> name;
  ASSERT_TRUE(WaitUntil([&] { return (name = TextIn(content, "ROADCARD")).has_value(); }, kLongWait, 300ms))
      << "the Content panel shows no ROADCARD";
  const Point icon{name->x + name->width / 2, name->y - 40};
  desk_->Click(icon.x, icon.y);
  kelvra_->Settle();
  std::string why;
  const std::string how = GetParam().how;
  if (how == "bar") {
    ASSERT_TRUE(kelvra_->Choose({"File", "Eject"}, &why)) << why;
  } else {
    Point at = icon;
    if (how == "folders") {
      desk_->Click(w.x + 92, w.y + 105);  // the Folders tab
      kelvra_->Settle();
      const Rect panels{0, 100, 160, w.height - 160};
      std::optional<Rect> row;
      ASSERT_TRUE(WaitUntil([&] { return (row = TextIn(panels, "ROADCARD")).has_value(); }, kShortWait, 300ms))
          << "the Folders panel shows no ROADCARD";
      at = Point{row->x + row->width / 2, row->y + row->height / 2};
    }
    const size_t open = kelvra_->OtherWindows().size();
    desk_->Click(at.x, at.y, 3);
    std::optional<Window> menu;
    ASSERT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().size() > open; }, kShortWait, 100ms))
        << "a right click opened no menu";
    menu = kelvra_->WaitOtherWindow();
    ASSERT_TRUE(menu.has_value());
    kelvra_->Settle(300ms);
    ASSERT_TRUE(kelvra_->ClickText(*menu, "Eject", &why)) << why;
  }
  EXPECT_TRUE(WaitUntil([&] { return !Mounted(pid, kCard); }, kLongWait, 300ms))
      << "Eject left the card mounted";
  EXPECT_TRUE(fs::exists(card + "/DCIM/100ROAD")) << "the card's files went with the mount";
}

INSTANTIATE_TEST_SUITE_P(Menus, EjectRoad,
                         ::testing::Values(EjectRoute{"FileMenu", "bar"}, EjectRoute{"ThumbnailMenu", "thumbnail"}),
                         [](const ::testing::TestParamInfo<EjectRoute>& info) { return std::string(info.param.name); });

// Help > Tovik Lanternix... is enabled (the program is in front and no
// modal dialog runs), and without the usage-reporting library it says so
// in an alert rather than doing nothing: the alert's message and its
// detail read as drawn; Return closes it and nothing else opened.
class CannotHereRoad : public EjectRoad {};

TEST_F(CannotHereRoad, LanternixSaysWhyItCannotShowItsDialog) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 1, false);
  SkipFirstStartQuestion(*home_);
  kelvra_ = StartKelvra(folder.path, "kelvra");
  kelvra_->Resize(1400, 900);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  std::string why;
  ASSERT_TRUE(kelvra_->Choose({"Help", "Tovik Lanternix..."}, &why)) << why;
  const std::optional<Window> alert = kelvra_->WaitDialog();
  ASSERT_TRUE(alert) << "choosing it showed nothing";
  kelvra_->Settle();
  Picture("alert");
  EXPECT_TRUE(kelvra_->FindParagraph(*alert, "Usage reporting cannot be shown because its library is not installed."))
      << "the alert does not say why";
  EXPECT_TRUE(kelvra_->FindParagraph(*alert, "Kelvra reports no usage on this computer."))
      << "the alert does not say what follows";
  EXPECT_FALSE(kelvra_->FindParagraph(*alert, "Usage reporting is shown here because its library was found."))
      << "the reading takes any text for the message";
  EXPECT_EQ(kelvra_->OtherWindows().size(), 1u) << "more than the alert opened";
  desk_->Key("Return");
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait)) << "the alert stays";
}

// Where ITEM of the open menu MENU is drawn disabled: its pale ink,
// deepened, reads as ITEM, and none of it is the dark ink of an enabled
// item. Why not, in WHY.
bool ShownDisabled(const Desk& desk, const Window& menu, const std::string& item, std::string* why) {
  // Right of the tick column, as the harness reads a menu.
  const Rect area{menu.frame.x + 22, menu.frame.y, menu.frame.width - 22, menu.frame.height};
  const Image shown = desk.Grab(area);
  Image deep(shown.Width(), shown.Height());
  // The menu's ground: its commonest grey.
  int counts[256] = {};
  const auto grey = [](Rgb c) { return (c.r * 299 + c.g * 587 + c.b * 114) / 1000; };
  for (int y = 0; y < shown.Height(); ++y)
    for (int x = 0; x < shown.Width(); ++x) ++counts[grey(shown.At(x, y))];
  const int ground = int(std::max_element(counts, counts + 256) - counts);
  for (int y = 0; y < shown.Height(); ++y)
    for (int x = 0; x < shown.Width(); ++x) {
      const uint8_t v = uint8_t(std::clamp(ground - (ground - grey(shown.At(x, y))) * 4, 0, 255));
      deep.Set(x, y, {v, v, v});
    }
  const std::vector<Rect> boxes = TextBoxes(deep);
  const int best = BestReading(deep, boxes, item);
  if (best < 0) return *why = "the menu lists no \"" + item + "\"", false;
  if (CountNear(shown.Crop(boxes[size_t(best)]), Rgb{0, 0, 0}, 80) >= 8) return *why = "\"" + item + "\" is enabled", false;
  return true;
}

// What this computer cannot do is shown disabled, as its rule says: Help >
// Manage Extensions... without the extension manager and Updates...
// without the update service; View > Show Linked Files for a photo that
// holds no linked files (no file here does), which the photo's own menu
// leaves out. Each menu closes with no window opened.
TEST_F(CannotHereRoad, WhatCannotWorkHereIsShownDisabled) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 1, false);
  SkipFirstStartQuestion(*home_);
  kelvra_ = StartKelvra(folder.path, "kelvra");
  kelvra_->Resize(1400, 900);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  const std::optional<Point> cell = kelvra_->CellOf(folder.photos[0]);
  ASSERT_TRUE(cell);
  desk_->Click(cell->x, cell->y);
  kelvra_->Settle();
  for (const auto& [title, item] : std::vector<std::pair<std::string, std::string>>{
           {"Help", "Manage Extensions..."}, {"Help", "Updates..."}, {"View", "Show Linked Files"}}) {
    SCOPED_TRACE(title + " > " + item);
    std::string why;
    const std::optional<Window> menu = kelvra_->OpenMenu(title, &why);
    ASSERT_TRUE(menu) << why;
    kelvra_->Settle(300ms);
    EXPECT_TRUE(ShownDisabled(*desk_, *menu, item, &why)) << why;
    desk_->Key("Escape");
    kelvra_->Settle();
    EXPECT_TRUE(kelvra_->OtherWindows().empty()) << "a window stays open";
  }
  // The photo's own menu leaves it out.
  const size_t open = kelvra_->OtherWindows().size();
  desk_->Click(cell->x, cell->y, 3);
  ASSERT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().size() > open; }, kShortWait, 100ms))
      << "a right click opened no menu";
  const std::optional<Window> menu = kelvra_->WaitOtherWindow();
  ASSERT_TRUE(menu);
  kelvra_->Settle(300ms);
  const Window right{menu->id, menu->name, Rect{menu->frame.x + 22, menu->frame.y, menu->frame.width - 22,
                                                menu->frame.height}};
  EXPECT_TRUE(kelvra_->FindText(right, "Purge Cache for Selection")) << "the photo's menu is not read";
  std::string why;
  EXPECT_FALSE(ShownDisabled(*desk_, *menu, "Show Linked Files", &why) || kelvra_->FindText(right, "Show Linked Files"))
      << "the photo's menu lists Show Linked Files";
  desk_->Key("Escape");
}

}  // namespace
