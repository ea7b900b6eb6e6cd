// WindowPlacementRoadTests.cpp - The browser window comes back where it was left.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "tools/road/RoadTest.h"

using namespace road;
using namespace std::chrono_literals;

namespace {

std::string Describe(const Rect& r) {
  std::ostringstream out;
  out << r.width << "x" << r.height << " at " << r.x << "," << r.y;
  return out.str();
}

// Watches a display for a program's question to the window manager about the
// frame it will give a window before the window maps
// (_NET_REQUEST_FRAME_EXTENTS, sent to the root window).
class FrameQuestionWatch {
public:
  explicit FrameQuestionWatch(const std::string& display)
      : c_(xcb_connect(display.c_str(), nullptr), &xcb_disconnect) {
    if (xcb_connection_has_error(c_.get())) return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_.get())).data->root;
    static const char kName[] = "_NET_REQUEST_FRAME_EXTENTS";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c_.get(), xcb_intern_atom(c_.get(), 0, sizeof kName - 1, kName), nullptr), &std::free);
    if (atom) question_ = atom->atom;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    std::free(xcb_request_check(
        c_.get(), xcb_change_window_attributes_checked(c_.get(), root, XCB_CW_EVENT_MASK, &mask)));
  }
  // Whether the question came within TIMEOUT.
  bool Wait(std::chrono::milliseconds timeout) {
    if (question_ == XCB_ATOM_NONE) return false;
    return WaitUntil(
        [&] {
          bool asked = false;
          while (xcb_generic_event_t* e = xcb_poll_for_event(c_.get())) {
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
                reinterpret_cast<xcb_client_message_event_t*>(e)->type == question_)
              asked = true;
            std::free(e);
          }
          return asked;
        },
        timeout, std::chrono::milliseconds(10));
  }

private:
  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c_;
  xcb_atom_t question_ = XCB_ATOM_NONE;
};

class WindowPlacementRoad : public RoadTestWithManagers {
protected:
  // At a first start, the browser window sized to 1200 x 760 and moved, then
  // the program quit: where the window was left.
  Rect LeaveSizedAndMoved(const PhotoFolder& folder) {
    auto kelvra = StartKelvra(folder.path, "kelvra-1");
    kelvra->Resize(1200, 760);
    // The window follows the move (a manager may place its frame there
    // rather than the window itself), then stays.
    const Rect before = kelvra->Browser().frame;
    desk_->Move(kelvra->Browser(), 130, 90);
    EXPECT_TRUE(WaitUntil([&] {
      const Rect now = kelvra->Browser().frame;
      return now.x != before.x || now.y != before.y;
    }, kShortWait)) << "the window did not move from " << Describe(before);
    kelvra->Settle();
    const Rect left = kelvra->Browser().frame;
    EXPECT_EQ(left.width, 1200) << Describe(left);
    EXPECT_EQ(left.height, 760) << Describe(left);
    const Ending end = kelvra->Quit();
    EXPECT_TRUE(end.Clean()) << end.Describe();
    return left;
  }

  // The browser window's frame once it is WANT, or as it stands after a
  // bounded wait: the program's own fit is a request the window manager
  // carries out when it runs, which under load can be after the screen has
  // been still for a while.
  static Rect FrameOnceAt(Kelvra& kelvra, const Rect& want) {
    Rect now = kelvra.Browser().frame;
    WaitUntil([&] { return Describe(now = kelvra.Browser().frame) == Describe(want); }, kShortWait, 200ms);
    return now;
  }

  // The window resized to 1400 x 900 keeps that size once the program has
  // drawn it there (its status bar along the new bottom), and quits cleanly.
  void ExpectKeeps1400x900(Kelvra& kelvra) {
    double spread = 0;
    EXPECT_TRUE(WaitUntil([&] {
      spread = LumaSpread(kelvra.Shot().Crop({0, 900 - 24, 1400, 24}));
      return spread > 2;
    }, kLongWait)) << "the status bar is not along the window's bottom (luma spread " << spread << ")";
    kelvra.Settle();
    const Rect now = kelvra.Browser().frame;
    EXPECT_EQ(Describe(now), Describe({now.x, now.y, 1400, 900})) << "the window went back to another size";
    if (HasFailure()) Picture("after-resize");
    const Ending end = kelvra.Quit();
    ASSERT_TRUE(end.Clean()) << end.Describe();
  }
};

// Sized and moved before the first quit, the browser window comes back at
// that size and place at each of the next two starts: it neither shrinks by
// the frame's edges nor creeps by the title bar's height.
TEST_P(WindowPlacementRoad, ComesBackAtTheSizeAndPlaceItWasLeft) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 2, false);
  SkipFirstStartQuestion(*home_);
  const Rect left = LeaveSizedAndMoved(folder);
  ASSERT_FALSE(HasFailure());
  for (int start = 2; start <= 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    auto kelvra = StartKelvra("", "kelvra-" + std::to_string(start));
    kelvra->Settle();
    const Rect now = FrameOnceAt(*kelvra, left);
    EXPECT_EQ(Describe(now), Describe(left)) << "the window came back elsewhere or at another size";
    if (HasFailure()) Picture("start-" + std::to_string(start));
    const Ending end = kelvra->Quit();
    ASSERT_TRUE(end.Clean()) << end.Describe();
    ExpectQuiet(kelvra->Prog(), "kelvra");
  }
}

// Placed again at its saved frame at the next start while the window
// manager is too busy to answer the program's question about the frame it
// will give the window before the window maps (the manager held from before
// the start until a while after the question), the browser window still
// comes back at the size and place it was left: fitted once framed, by the
// frame the manager gave it.
TEST_P(WindowPlacementRoad, ComesBackWhereItWasLeftWhenTheManagerAnswersLate) {
  if (GetParam() == WindowManager::None) GTEST_SKIP() << "no window manager to answer";
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 2, false);
  SkipFirstStartQuestion(*home_);
  const Rect left = LeaveSizedAndMoved(folder);
  ASSERT_FALSE(HasFailure());
  FrameQuestionWatch watch(display_->Name());
  display_->HoldManager(true);
  bool asked = false;
  // The program waits a second for the answer, then maps its window
  // unanswered; the manager goes on well after that.
  std::thread letGo([&] {
    asked = watch.Wait(kLongWait);
    if (asked) std::this_thread::sleep_for(3s);
    display_->HoldManager(false);
  });
  std::unique_ptr<Kelvra> kelvra;
  try {
    kelvra = StartKelvra("", "kelvra-2");
  } catch (...) {
    letGo.join();
    throw;
  }
  letGo.join();
  EXPECT_TRUE(asked) << "the program did not ask the manager for the frame of its window";
  kelvra->Settle();
  const Rect now = FrameOnceAt(*kelvra, left);
  EXPECT_EQ(Describe(now), Describe(left)) << "the window came back elsewhere or at another size";
  if (HasFailure()) Picture("late-answer");
  const Ending end = kelvra->Quit();
  ASSERT_TRUE(end.Clean()) << end.Describe();
}

// Resized while the program is too busy to take in that its window showed
// (it has not read the window's first exposure yet), the browser window
// keeps the new size once the program goes on, and its contents follow it.
TEST_P(WindowPlacementRoad, KeepsASizeGivenBeforeTheProgramSawItShow) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 2, false);
  SkipFirstStartQuestion(*home_);
  auto kelvra = StartKelvra(folder.path);
  const pid_t pid = kelvra->Prog().Pid();
  {
    // Held as soon as its window maps, the program reads nothing; the
    // resize is the window manager's (or the server's) alone.
    const Held held(pid);
    desk_->Resize(kelvra->Browser(), 1400, 900);
    ASSERT_TRUE(WaitUntil([&] {
      const Rect now = kelvra->Browser().frame;
      return now.width == 1400 && now.height == 900;
    }, kShortWait)) << "the held window did not take the size 1400x900: " << Describe(kelvra->Browser().frame);
  }
  // Let go, the program may take a while to draw the window it never drew
  // (a window not drawn yet is black, and as still as a drawn one): wait
  // for the status bar along the new bottom.
  ExpectKeeps1400x900(*kelvra);
}

// Resized through the window manager before the program has drawn its
// window, the resize being answered only after the program went on to draw
// it (the manager held meanwhile), the browser window keeps the new size:
// the program sends no placement of its own after the window maps that the
// manager would answer after the resize.
TEST_P(WindowPlacementRoad, KeepsASizeTheManagerAnswersAfterTheFirstDrawing) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 2, false);
  SkipFirstStartQuestion(*home_);
  auto kelvra = StartKelvra(folder.path);
  const pid_t pid = kelvra->Prog().Pid();
  struct ManagerHeld {
    Display& display;
    explicit ManagerHeld(Display& d) : display(d) { display.HoldManager(true); }
    ~ManagerHeld() { display.HoldManager(false); }
  };
  {
    std::optional<ManagerHeld> manager;
    {
      // Held as soon as its window maps, the program has read nothing when
      // the request reaches the manager.
      const Held held(pid);
      manager.emplace(*display_);
      desk_->Resize(kelvra->Browser(), 1400, 900);
    }
    // The program draws its window at the size it has (the status bar
    // along its bottom) before the manager answers anything.
    const Rect first = kelvra->Browser().frame;
    double spread = 0;
    ASSERT_TRUE(WaitUntil([&] {
      spread = LumaSpread(kelvra->Shot().Crop({0, first.height - 24, first.width, 24}));
      return spread > 2;
    }, kLongWait)) << "the program drew no status bar along the bottom of its window at "
                   << Describe(first) << " (luma spread " << spread << ")";
  }
  // Let go, the manager answers what it was asked, in order.
  ASSERT_TRUE(WaitUntil([&] {
    const Rect now = kelvra->Browser().frame;
    return now.width == 1400 && now.height == 900;
  }, kShortWait)) << "the window did not take the size 1400x900: " << Describe(kelvra->Browser().frame);
  ExpectKeeps1400x900(*kelvra);
}

INSTANTIATE_TEST_SUITE_P(Managers, WindowPlacementRoad,
                         ::testing::Values(WindowManager::None, WindowManager::Openbox), ManagerName);

}  // namespace
