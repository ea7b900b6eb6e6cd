// SidePanelsRoadTests.cpp - The side panels of a browser window made
// larger: maximised, a newcomer's window gives its side panels their shares
// of the screen's width, so that what they say is drawn whole.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/road/RoadTest.h"

using namespace road;
using namespace std::chrono_literals;

namespace {

std::string Describe(const Rect& r) {
  std::ostringstream out;
  out << r.width << "x" << r.height << " at " << r.x << "," << r.y;
  return out.str();
}

// Asks the window manager on DISPLAY to maximise window ID, as its title
// bar's button does (_NET_WM_STATE, both directions).
void Maximise(const std::string& display, unsigned long id) {
  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c(xcb_connect(display.c_str(), nullptr),
                                                                 &xcb_disconnect);
  ASSERT_FALSE(xcb_connection_has_error(c.get())) << "cannot reach " << display;
  const auto atom = [&](const std::string& name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> a(
        xcb_intern_atom_reply(c.get(), xcb_intern_atom(c.get(), 0, uint16_t(name.size()), name.c_str()), nullptr),
        &std::free);
    return a ? a->atom : xcb_atom_t(XCB_ATOM_NONE);
  };
  xcb_client_message_event_t ask{};
  ask.response_type = XCB_CLIENT_MESSAGE;
  ask.format = 32;
  ask.window = xcb_window_t(id);
  ask.type = atom("_NET_WM_STATE");
  ask.data.data32[0] = 1;  // add
  ask.data.data32[1] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
  ask.data.data32[2] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
  ask.data.data32[3] = 1;  // asked by a program as a person's tool
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data->root;
  xcb_send_event(c.get(), 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&ask));
  xcb_flush(c.get());
}

class SidePanelsRoad : public RoadTest {
protected:
  WindowManager Manager() const override { return WindowManager::Openbox; }

  void TearDown() override {
    if (HasFailure()) Picture("at-the-end");
    if (kelvra_ && kelvra_->Prog().Running()) {
      const Ending end = kelvra_->Quit();
      EXPECT_TRUE(end.Clean()) << "kelvra " << end.Describe();
      ExpectQuiet(kelvra_->Prog(), "kelvra");
    }
    RoadTest::TearDown();
  }

  // Maximises the browser window, asking again while the manager has not
  // done it (a request it took in while still placing the window may go
  // unanswered), by turns as a program asks and as a person does, with a
  // double click on the title bar.
  void MaximiseBrowser() {
    int asked = 0;
    ASSERT_TRUE(WaitUntil([&] {
      const Rect f = kelvra_->Browser().frame;
      if (f.width >= display_->Width() - 20) return true;
      if (asked % 20 == 0) Maximise(display_->Name(), kelvra_->Browser().id);
      if (asked % 20 == 10) desk_->DoubleClick(f.x + f.width / 2, f.y - 10);
      ++asked;
      return false;
    }, kShortWait, 200ms)) << "not maximised: " << Describe(kelvra_->Browser().frame);
    kelvra_->Settle();
  }

  std::unique_ptr<Kelvra> kelvra_;
};

// The panels of a newcomer's window, maximised on the 1600 x 1000 screen:
// the side panels take their shares of the window's width, so that the
// Metadata panel's labels (Document Type, Date Created) and the Filter
// panel's (No Rating, Landscape) are drawn whole: the program notes no text
// it shortened to fit.
TEST_F(SidePanelsRoad, MaximisedThePanelsTakeTheirSharesAndTheirTextsAreWhole) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 2, false);
  SkipFirstStartQuestion(*home_);
  kelvra_ = StartKelvra(folder.path);
  std::string missing;
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait, &missing)) << "no thumbnail for " << missing;
  const Rect first = kelvra_->Browser().frame;
  const std::vector<int> small = kelvra_->Dividers();
  ASSERT_EQ(small.size(), 2u) << "the first window shows " << small.size() << " dividers, not the two sides'";
  ASSERT_NO_FATAL_FAILURE(MaximiseBrowser());
  // Each side as large a part of the window as before, to a few pixels (the
  // dividers' own width, rounding).
  const int wide = kelvra_->Browser().frame.width;
  const std::vector<int> large = kelvra_->Dividers();
  ASSERT_EQ(large.size(), 2u) << "maximised, the window shows " << large.size() << " dividers";
  const auto share = [&](int side) { return double(side) * wide / first.width; };
  EXPECT_NEAR(large[0], share(small[0]), 6) << "the left side, " << small[0] << " of " << first.width;
  EXPECT_NEAR(wide - large[1], share(first.width - small[1]), 6)
      << "the right side, " << first.width - small[1] << " of " << first.width;
  // Texts drawn shortened before now (in the first, small window) do not count.
  std::filesystem::remove(home_->elidedTexts);
  const auto cell = kelvra_->CellOf(folder.photos[0]);
  ASSERT_TRUE(cell);
  desk_->Click(cell->x, cell->y);
  kelvra_->Settle();
  // Redrawn whole now that it is selected: the panels show its labels.
  // Each read in its own side: the Metadata panel's at the right, the
  // Filter panel's in the left's lower dock.
  Window right = kelvra_->Browser(), filter = right;
  right.frame = {right.frame.x + large[1], right.frame.y, right.frame.width - large[1], right.frame.height};
  // The rows' names, right of their check boxes and left of their counts.
  filter.frame = {filter.frame.x + 30, filter.frame.y + filter.frame.height * 2 / 5, large[0] - 70,
                  filter.frame.height * 3 / 5};
  for (const char* label : {"Document Type", "Date Created"})
    EXPECT_TRUE(kelvra_->FindText(right, label)) << "the Metadata panel shows no " << label;
  for (const char* row : {"No Rating", "Landscape"})
    EXPECT_TRUE(kelvra_->FindText(filter, row)) << "the Filter panel shows no " << row;
  for (const auto& [whole, shown] : home_->ElidedTexts())
    ADD_FAILURE() << "\"" << whole << "\" drawn as \"" << shown << "\" in the window maximised from "
                  << Describe(first);
}

// At twice the scale (an 800 x 500 screen of points), each tab is as wide
// as its name drawn at that scale: maximised, and with its sides given room
// for all their tabs, no tab's name is drawn shortened (a tab measured in
// other pixels than it is drawn in would cut its name).
TEST_F(SidePanelsRoad, AtTwiceTheScaleTheTabsAreAsWideAsTheirNames) {
  constexpr int kScale = 2;
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 2, false);
  SkipFirstStartQuestion(*home_);
  home_->extra["QT_SCALE_FACTOR"] = std::to_string(kScale);
  kelvra_ = StartKelvra(folder.path);
  std::string missing;
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait, &missing)) << "no thumbnail for " << missing;
  ASSERT_NO_FATAL_FAILURE(MaximiseBrowser());
  const int wide = kelvra_->Browser().frame.width;
  const std::vector<int> dividers = kelvra_->Dividers(kScale);
  ASSERT_EQ(dividers.size(), 2u) << "the window shows " << dividers.size() << " dividers";
  // Each side 260 points wide: room for Filter, Collections and Export.
  constexpr int kSide = 260 * kScale;
  ASSERT_TRUE(kelvra_->DragDivider(dividers[1], wide - kSide, kScale)) << "the right divider did not move";
  ASSERT_TRUE(kelvra_->DragDivider(dividers[0], kSide, kScale)) << "the left divider did not move";
  Picture("sides-with-room");
  const std::set<std::string> tabs = {"FAVORITES", "FOLDERS", "FILTER", "COLLECTIONS",
                                      "EXPORT",    "PREVIEW", "METADATA", "KEYWORDS"};
  for (const auto& [whole, shown] : home_->ElidedTexts()) {
    std::string upper = whole;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (tabs.count(upper))
      ADD_FAILURE() << "the tab \"" << whole << "\" drawn as \"" << shown << "\" at twice the scale";
  }
}

}  // namespace
