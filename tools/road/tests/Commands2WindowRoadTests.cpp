// Commands2WindowRoadTests.cpp - The browser window's place and size as a
// person finds them: it stays where it is when a workspace is saved with
// its location and when Compact Mode is left, its compact form lies on the
// screen, and a newcomer's first window and its panels fit the screen.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/KelvraWindows.h"

using namespace road;
using namespace std::chrono_literals;

namespace {

std::string Describe(const Rect& r) {
  std::ostringstream out;
  out << r.width << "x" << r.height << " at " << r.x << "," << r.y;
  return out.str();
}

// The window manager's frame around window ID on DISPLAY: the window's own
// rectangle grown by the edges the manager says it gave it
// (_NET_FRAME_EXTENTS: left, right, top, bottom); the window's rectangle
// without a manager.
Rect OuterFrame(const std::string& display, const Window& w) {
  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c(xcb_connect(display.c_str(), nullptr),
                                                                 &xcb_disconnect);
  Rect r = w.frame;
  if (xcb_connection_has_error(c.get())) return r;
  static const char kName[] = "_NET_FRAME_EXTENTS";
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(c.get(), xcb_intern_atom(c.get(), 0, sizeof kName - 1, kName), nullptr), &std::free);
  if (!atom) return r;
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> got(
      xcb_get_property_reply(c.get(),
                             xcb_get_property(c.get(), 0, xcb_window_t(w.id), atom->atom, XCB_ATOM_CARDINAL, 0, 4),
                             nullptr),
      &std::free);
  if (!got || got->format != 32 || xcb_get_property_value_length(got.get()) != 16) return r;
  const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(got.get()));
  return {r.x - int(e[0]), r.y - int(e[2]), r.width + int(e[0] + e[1]), r.height + int(e[2] + e[3])};
}

// The frames openbox gives: its own theme's; a theme's with a taller title,
// wider borders and a handle at the foot; or none but a border (every
// window undecorated), so that edges guessed rather than read would show.
enum class Frame { Own, Thick, BorderOnly };

struct Desktop {
  WindowManager manager;
  Frame frame;
};

std::string DesktopName(const ::testing::TestParamInfo<Desktop>& info) {
  static const char* const kFrames[] = {"", "_thick_frame", "_border_only"};
  return std::string(Name(info.param.manager)) + kFrames[int(info.param.frame)];
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

// The root window's text property NAME on DISPLAY, "" when it has none.
std::string RootText(const std::string& display, const char* name) {
  const Output o = Run({"xprop", "-root", name}, {{"PATH", BaseEnvironment()["PATH"]}, {"DISPLAY", display}}, 10s);
  const size_t quote = o.out.find('"');
  if (!o.Ok() || quote == std::string::npos) return "";
  return o.out.substr(quote + 1, o.out.rfind('"') - quote - 1);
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

class Commands2WindowRoad : public RoadTest, public ::testing::WithParamInterface<Desktop> {
protected:
  WindowManager Manager() const override { return GetParam().manager; }

  void SetUp() override {
    RoadTest::SetUp();
    if (GetParam().frame == Frame::Own || HasFatalFailure()) return;
    // openbox runs with the display's folder as its home: its theme and its
    // configuration naming it are read from there when it reconfigures.
    const std::string home = root_ + "/x";
    for (const char* dir : {"/.themes", "/.themes/RoadThick", "/.themes/RoadThick/openbox-3", "/.config",
                            "/.config/openbox"})
      mkdir((home + dir).c_str(), 0700);
    ASSERT_NO_FATAL_FAILURE(WriteFile(home + "/.themes/RoadThick/openbox-3/themerc",
                                      "border.width: 5\n"
                                      "padding.width: 4\n"
                                      "padding.height: 9\n"
                                      "window.handle.width: 8\n"
                                      "window.client.padding.width: 2\n"
                                      "window.client.padding.height: 3\n"));
    std::string rc = ReadFile("/etc/xdg/openbox/rc.xml");
    const size_t name = rc.find("<name>", rc.find("<theme>"));
    ASSERT_NE(name, std::string::npos) << "openbox's own configuration names no theme";
    rc.replace(name, rc.find("</name>", name) + 7 - name, "<name>RoadThick</name>");
    if (GetParam().frame == Frame::BorderOnly) {
      const size_t apps = rc.find("<applications>");
      ASSERT_NE(apps, std::string::npos) << "openbox's own configuration has no application rules";
      rc.insert(apps + 14, "<application class=\"*\"><decor>no</decor></application>");
    }
    ASSERT_NO_FATAL_FAILURE(WriteFile(home + "/.config/openbox/rc.xml", rc));
    Environment env = display_->With(BaseEnvironment());
    env["HOME"] = home;
    ASSERT_TRUE(road::Run({"openbox", "--reconfigure"}, env, 10s).Ok());
    ASSERT_TRUE(WaitUntil([&] { return RootText(display_->Name(), "_OB_THEME") == "RoadThick"; }, kShortWait))
        << "openbox did not take up the theme: " << RootText(display_->Name(), "_OB_THEME");
  }

  void TearDown() override {
    if (HasFailure()) Picture("at-the-end");
    if (kelvra_ && kelvra_->Prog().Running()) {
      const Ending end = kelvra_->Quit();
      EXPECT_TRUE(end.Clean()) << "kelvra " << end.Describe();
      ExpectQuiet(kelvra_->Prog(), "kelvra");
    }
    RoadTest::TearDown();
  }

  // Starts Kelvra on a folder of photos, its window 1000 x 700 at 130, 90.
  void StartPlaced() {
    const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 2, false);
    SkipFirstStartQuestion(*home_);
    kelvra_ = StartKelvra(folder.path);
    kelvra_->Resize(1000, 700);
    const Rect before = kelvra_->Browser().frame;
    desk_->Move(kelvra_->Browser(), 130, 90);
    ASSERT_TRUE(WaitUntil([&] {
      const Rect now = kelvra_->Browser().frame;
      return now.x != before.x || now.y != before.y;
    }, kShortWait)) << "the window did not move from " << Describe(before);
    kelvra_->Settle();
    if (GetParam().frame != Frame::Own) {
      // The theme's frame, not the 1-pixel edges and 22-pixel title bar of
      // a frame as the program would guess it.
      const Rect w = kelvra_->Browser().frame, outer = OuterFrame(display_->Name(), kelvra_->Browser());
      const int left = w.x - outer.x, top = w.y - outer.y;
      const int right = outer.Right() - w.Right(), bottom = outer.Bottom() - w.Bottom();
      EXPECT_TRUE(left != 1 && top != 22 && right != 1)
          << "the theme's frame edges are " << left << ", " << top << ", " << right << ", " << bottom;
    }
  }

  // The browser window's rectangle once it is WANT, or as it stands after
  // a bounded wait (the program's placement is a request the window manager
  // carries out in its own time).
  Rect BrowserOnceAt(const Rect& want) {
    Rect now = kelvra_->Browser().frame;
    WaitUntil([&] { return Describe(now = kelvra_->Browser().frame) == Describe(want); }, kShortWait, 100ms);
    return now;
  }

  std::unique_ptr<Kelvra> kelvra_;
};

// Saved five times as a workspace with its window location (each save
// applies the workspace it saved), the browser window stays where it was
// to the pixel: it creeps by neither the frame's edge nor its title bar.
TEST_P(Commands2WindowRoad, SavingAWorkspaceWithItsLocationLeavesTheWindowWhereItIs) {
  StartPlaced();
  ASSERT_FALSE(HasFailure());
  const Rect placed = kelvra_->Browser().frame;
  for (int save = 1; save <= 5; ++save) {
    SCOPED_TRACE("save " + std::to_string(save));
    std::string why;
    ASSERT_TRUE(kelvra_->Choose({"Window", "Workspace", "New Workspace..."}, &why)) << why;
    const auto dialog = kelvra_->WaitWindow(WithKeys(kNewWorkspace), &why);
    ASSERT_TRUE(dialog) << why;
    desk_->Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait))
        << "the New Workspace dialog stays";
    kelvra_->Settle();
    EXPECT_EQ(Describe(BrowserOnceAt(placed)), Describe(placed)) << "the window moved";
  }
}

// Compact Mode five times in and out: each time out the browser window is
// back where it was to the pixel, and each time in the compact window's
// frame lies whole on the screen.
TEST_P(Commands2WindowRoad, CompactModeInAndOutLeavesTheWindowWhereItIs) {
  StartPlaced();
  ASSERT_FALSE(HasFailure());
  const Rect placed = kelvra_->Browser().frame;
  for (int round = 1; round <= 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    desk_->Key("ctrl+Return");
    ASSERT_TRUE(WaitUntil([&] { return kelvra_->Browser().frame.width < 600; }, kShortWait))
        << "Ctrl+Return made no compact window: " << Describe(kelvra_->Browser().frame);
    kelvra_->Settle();
    const Rect compact = OuterFrame(display_->Name(), kelvra_->Browser());
    EXPECT_GE(compact.x, 0) << Describe(compact);
    EXPECT_GE(compact.y, 0) << Describe(compact);
    EXPECT_LE(compact.x + compact.width, display_->Width()) << Describe(compact);
    EXPECT_LE(compact.y + compact.height, display_->Height()) << Describe(compact);
    if (HasFailure()) Picture("compact-" + std::to_string(round));
    desk_->Key("ctrl+Return");
    ASSERT_TRUE(WaitUntil([&] { return kelvra_->Browser().frame.width > 600; }, kShortWait))
        << "Ctrl+Return did not leave Compact Mode: " << Describe(kelvra_->Browser().frame);
    kelvra_->Settle();
    EXPECT_EQ(Describe(BrowserOnceAt(placed)), Describe(placed)) << "the window came back elsewhere";
  }
}

// The panels of a newcomer's window, as maximised on the 1600 x 1000
// screen: the side panels take their shares of the window's width, so that
// the Metadata panel's labels (Document Type, Date Created) and the Filter
// panel's (No Rating, Landscape) are drawn whole: the program notes no text
// it shortened to fit.
class Commands2PanelsRoad : public Commands2WindowRoad {};

TEST_P(Commands2PanelsRoad, MaximisedThePanelsTakeTheirSharesAndTheirTextsAreWhole) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 2, false);
  SkipFirstStartQuestion(*home_);
  kelvra_ = StartKelvra(folder.path);
  std::string missing;
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait, &missing)) << "no thumbnail for " << missing;
  const Rect first = kelvra_->Browser().frame;
  // Asked again while the manager has not done it (a request it took in
  // while still placing the window may go unanswered).
  int asked = 0;
  ASSERT_TRUE(WaitUntil([&] {
    if (kelvra_->Browser().frame.width >= display_->Width() - 20) return true;
    if (asked++ % 10 == 0) Maximise(display_->Name(), kelvra_->Browser().id);
    return false;
  }, kShortWait, 200ms)) << "not maximised: " << Describe(kelvra_->Browser().frame);
  kelvra_->Settle();
  // Texts drawn shortened before now (in the first, small window) do not count.
  std::filesystem::remove(home_->elidedTexts);
  const auto cell = kelvra_->CellOf(folder.photos[0]);
  ASSERT_TRUE(cell);
  desk_->Click(cell->x, cell->y);
  kelvra_->Settle();
  // Redrawn whole now that it is selected: the panels show its labels.
  EXPECT_TRUE(kelvra_->FindText(kelvra_->Browser(), "Document Type")) << "the Metadata panel shows no Document Type";
  for (const auto& [whole, shown] : home_->ElidedTexts())
    ADD_FAILURE() << "\"" << whole << "\" drawn as \"" << shown << "\" in the window maximised from "
                  << Describe(first);
}

INSTANTIATE_TEST_SUITE_P(Desktops, Commands2PanelsRoad,
                         ::testing::Values(Desktop{WindowManager::Openbox, Frame::Own}), DesktopName);

INSTANTIATE_TEST_SUITE_P(Desktops, Commands2WindowRoad,
                         ::testing::Values(Desktop{WindowManager::None, Frame::Own},
                                           Desktop{WindowManager::Openbox, Frame::Own},
                                           Desktop{WindowManager::Openbox, Frame::Thick},
                                           Desktop{WindowManager::Openbox, Frame::BorderOnly}),
                         DesktopName);

}  // namespace
