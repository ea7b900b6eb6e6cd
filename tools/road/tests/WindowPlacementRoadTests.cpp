// WindowPlacementRoadTests.cpp - The browser window comes back where it was left.
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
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
            const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE && m->type == question_) {
              asked = true;
              asking_ = m->window;
            }
            std::free(e);
          }
          return asked;
        },
        timeout, std::chrono::milliseconds(10));
  }
  // The window the question was about, once it came.
  xcb_window_t Asking() const { return asking_; }

private:
  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c_;
  xcb_atom_t question_ = XCB_ATOM_NONE;
  xcb_window_t asking_ = XCB_WINDOW_NONE;
};

// Lets a held window manager go on a moment at a time, as a desktop too busy
// to do more, and watches what it does to one window meanwhile (the window's
// structure events).
class ManagerSteps {
public:
  ManagerSteps(Display& display, xcb_window_t window)
      : display_(display), window_(window), c_(xcb_connect(display.Name().c_str(), nullptr), &xcb_disconnect) {
    if (xcb_connection_has_error(c_.get())) return;
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    std::free(xcb_request_check(
        c_.get(), xcb_change_window_attributes_checked(c_.get(), window_, XCB_CW_EVENT_MASK, &mask)));
    Probe();
  }
  // The process of this test's that made the window (_NET_WM_PID, a child
  // of the test's own process); 0 when there is none.
  pid_t Owner() {
    static const char kName[] = "_NET_WM_PID";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c_.get(), xcb_intern_atom(c_.get(), 0, sizeof kName - 1, kName), nullptr), &std::free);
    if (!atom) return 0;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> got(
        xcb_get_property_reply(c_.get(), xcb_get_property(c_.get(), 0, window_, atom->atom, XCB_ATOM_CARDINAL, 0, 1),
                               nullptr),
        &std::free);
    if (!got || got->format != 32 || xcb_get_property_value_length(got.get()) != 4) return 0;
    const auto pid = pid_t(*static_cast<const uint32_t*>(xcb_get_property_value(got.get())));
    // The parent's pid is the fourth field of the process's stat, after its
    // name in parentheses.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t name = line.rfind(')');
    if (name == std::string::npos) return 0;
    std::istringstream rest(line.substr(name + 1));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent == getpid() ? pid : 0;
  }
  // Lets the manager go on a moment at a time until DONE, which looks at
  // what it has done to the window so far; whether DONE came within a long
  // wait.
  template <typename F>
  bool Until(F&& done) {
    return WaitUntil([&] {
      Take();
      if (done()) return true;
      display_.HoldManager(false);
      std::this_thread::sleep_for(std::chrono::microseconds(20));
      display_.HoldManager(true);
      Probe();
      return false;
    }, kLongWait, std::chrono::milliseconds(5));
  }
  // How often the window was placed (configure notices), and whether the
  // manager has framed it (taken it into a window of its own).
  int Placements() const { return placements_; }
  bool Framed() const { return framed_; }
  // Whether the display has answered since the manager was last held: it
  // holds no grab of the server.
  bool Answers() {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (!answered_ && xcb_poll_for_reply(c_.get(), probe_, &reply, &error)) answered_ = true;
    std::free(reply);
    std::free(error);
    return answered_;
  }

private:
  // Asks the display something it answers at once unless grabbed; the
  // question before, if unanswered, is dropped.
  void Probe() {
    if (probe_ != 0 && !answered_) xcb_discard_reply(c_.get(), probe_);
    probe_ = xcb_get_input_focus(c_.get()).sequence;
    answered_ = false;
    xcb_flush(c_.get());
  }

  void Take() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_.get())) {
      switch (e->response_type & 0x7f) {
        case XCB_CONFIGURE_NOTIFY:
          if (reinterpret_cast<xcb_configure_notify_event_t*>(e)->window == window_) ++placements_;
          break;
        case XCB_REPARENT_NOTIFY:
          if (reinterpret_cast<xcb_reparent_notify_event_t*>(e)->window == window_) framed_ = true;
          break;
        default: break;
      }
      std::free(e);
    }
  }

  Display& display_;
  xcb_window_t window_;
  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c_;
  unsigned probe_ = 0;
  bool answered_ = false;
  int placements_ = 0;
  bool framed_ = false;
};

// Asks a program whether it has read every event the X server sent it
// before now, as a window manager asks whether a program still answers
// (_NET_WM_PING, which the program answers from its event loop, in turn
// with the events before it): the answer comes once the program's main
// loop has taken in what came before the question.
class Ping {
public:
  explicit Ping(const std::string& display)
      : c_(xcb_connect(display.c_str(), nullptr), &xcb_disconnect) {
    if (xcb_connection_has_error(c_.get())) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_.get())).data->root;
    protocols_ = Intern("WM_PROTOCOLS");
    ping_ = Intern("_NET_WM_PING");
    // The answer is sent to the root window for the listeners to its
    // structure (or, by other toolkits, its substructure).
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    std::free(xcb_request_check(
        c_.get(), xcb_change_window_attributes_checked(c_.get(), root_, XCB_CW_EVENT_MASK, &mask)));
  }
  // Whether the program that made WINDOW answered within TIMEOUT.
  bool Answered(xcb_window_t window, std::chrono::milliseconds timeout) {
    if (protocols_ == XCB_ATOM_NONE || ping_ == XCB_ATOM_NONE) return false;
    const uint32_t serial = ++serial_;
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = protocols_;
    e.data.data32[0] = ping_;
    e.data.data32[1] = serial;
    e.data.data32[2] = window;
    xcb_send_event(c_.get(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(c_.get());
    return WaitUntil(
        [&] {
          bool answered = false;
          while (xcb_generic_event_t* got = xcb_poll_for_event(c_.get())) {
            const auto* m = reinterpret_cast<xcb_client_message_event_t*>(got);
            if ((got->response_type & 0x7f) == XCB_CLIENT_MESSAGE && m->type == protocols_ &&
                m->window == root_ && m->data.data32[0] == ping_ && m->data.data32[1] == serial &&
                m->data.data32[2] == window)
              answered = true;
            std::free(got);
          }
          return answered;
        },
        timeout, std::chrono::milliseconds(5));
  }

private:
  xcb_atom_t Intern(const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c_.get(), xcb_intern_atom(c_.get(), 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
  }

  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  xcb_atom_t protocols_ = XCB_ATOM_NONE, ping_ = XCB_ATOM_NONE;
  uint32_t serial_ = 0;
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

  // Starts the program again with the window manager held from before the
  // start until a while after the program asked it about the frame it will
  // give its window (the program waits a second for the answer, then maps
  // its window unanswered), and MEANWHILE, run then on another thread with
  // the manager held, has returned what it found amiss ("" for nothing).
  std::unique_ptr<Kelvra> StartWithTheManagerHeld(const std::function<std::string(xcb_window_t)>& meanwhile) {
    FrameQuestionWatch watch(display_->Name());
    display_->HoldManager(true);
    bool asked = false;
    std::string amiss;
    std::thread letGo([&] {
      asked = watch.Wait(kLongWait);
      if (asked) {
        // The program, waiting in vain for the answer, reads no event
        // until it gives up and maps its window unanswered: its answer to
        // a ping says it has.
        Ping ping(display_->Name());
        if (!ping.Answered(watch.Asking(), kLongWait))
          amiss = "the program never went on after its unanswered question";
        else
          amiss = meanwhile(watch.Asking());
      }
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
    EXPECT_EQ(amiss, "");
    return kelvra;
  }

  // The browser window comes back at LEFT, and the program quits cleanly.
  void ExpectBackAt(Kelvra& kelvra, const Rect& left) {
    kelvra.Settle();
    const Rect now = FrameOnceAt(kelvra, left);
    EXPECT_EQ(Describe(now), Describe(left)) << "the window came back elsewhere or at another size";
    if (HasFailure()) Picture("late-answer");
    const Ending end = kelvra.Quit();
    ASSERT_TRUE(end.Clean()) << end.Describe();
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
  auto kelvra = StartWithTheManagerHeld([](xcb_window_t) { return std::string(); });
  ExpectBackAt(*kelvra, left);
}

// As above, the manager then framing the window a moment at a time while the
// program is as busy: the manager carries out the first of the program's
// placements of its hidden window and the program takes in the report; the
// program held, the manager carries out the rest and frames the window; let
// go, the program reads the manager's reports of all that at once, the last
// of them of the window inside a frame not placed yet. The browser window
// still comes back at the size and place it was left.
TEST_P(WindowPlacementRoad, ComesBackWhereItWasLeftWhenTheManagerFramesItWhileTheProgramIsHeld) {
  if (GetParam() == WindowManager::None) GTEST_SKIP() << "no window manager to frame the window";
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 2, false);
  SkipFirstStartQuestion(*home_);
  const Rect left = LeaveSizedAndMoved(folder);
  ASSERT_FALSE(HasFailure());
  auto kelvra = StartWithTheManagerHeld([&](xcb_window_t window) -> std::string {
    ManagerSteps steps(*display_, window);
    const pid_t program = steps.Owner();
    if (program == 0) return "the window is not one of a program this test started";
    if (!steps.Until([&] { return steps.Placements() > 0; }))
      return "the manager did not carry out the program's placement of its window";
    Ping ping(display_->Name());
    if (!ping.Answered(window, kLongWait)) return "the program did not take in the manager's report";
    {
      const Held held(program);
      if (!steps.Until([&] { return steps.Framed(); })) return "the manager did not frame the window";
      if (!steps.Until([&] { return steps.Answers(); })) return "the manager kept the display to itself";
    }
    if (!ping.Answered(window, kLongWait)) return "the program did not read what the manager did";
    return "";
  });
  ExpectBackAt(*kelvra, left);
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
