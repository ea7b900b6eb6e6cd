//===- tools/road/RoadDisplay.cpp - A private X display for one road test -===//

#include "tools/road/RoadDisplay.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

namespace road {

const char* Name(WindowManager wm) { return wm == WindowManager::Openbox ? "openbox" : "none"; }

Display::Display(const std::string& folder, int width, int height, WindowManager wm)
    : folder_(folder), width_(width), height_(height), wm_(wm) {
  mkdir(folder_.c_str(), 0700);
  const std::string fbdir = folder_ + "/fb";
  mkdir(fbdir.c_str(), 0700);
  frameBuffer_ = fbdir + "/Xvfb_screen0";

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("road: no pipe for Xvfb");
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  xvfb_ = Process::Start({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-fbdir", fbdir, "-nolisten", "tcp",
                          "-noreset"},
                         BaseEnvironment(), folder_ + "/xvfb.log", fds[1]);
  close(fds[1]);
  // The server writes its display number once it listens.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  for (int waited = 0; waited < 30000;) {
    const int r = poll(&p, 1, 200);
    waited += 200;
    if (r > 0) {
      char buf[32];
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<size_t>(n));
      if (number.find('\n') != std::string::npos) break;
    }
    if (!xvfb_.Running()) break;
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  if (number.empty())
    throw std::runtime_error("road: Xvfb did not start: " + ReadFile(folder_ + "/xvfb.log"));
  name_ = ":" + number;

  if (wm_ == WindowManager::Openbox) {
    Environment env = With(BaseEnvironment());
    env["HOME"] = folder_;
    manager_ = Process::Start({"openbox", "--sm-disable"}, env, folder_ + "/openbox.log");
    // It has claimed the screen once it names its check window.
    const bool up = WaitUntil(
        [&] {
          Output o = Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, env, std::chrono::seconds(10));
          return o.Ok() && o.out.find("window id") != std::string::npos;
        },
        std::chrono::seconds(30));
    if (!up) throw std::runtime_error("road: openbox did not start: " + ReadFile(folder_ + "/openbox.log"));
    WaitManagerAnswering();
  }
}

namespace {

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

xcb_atom_t AtomOf(xcb_connection_t* c, const std::string& name) {
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.c_str()), nullptr), &std::free);
  return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Whether the window manager lists WINDOW among the windows it frames.
bool Lists(xcb_connection_t* c, xcb_window_t root, xcb_atom_t clientList, xcb_window_t window) {
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> list(
      xcb_get_property_reply(c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr),
      &std::free);
  if (!list || list->format != 32) return false;
  const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
  const int n = xcb_get_property_value_length(list.get()) / 4;
  return std::find(ids, ids + n, window) != ids + n;
}

}  // namespace

void Display::WaitManagerAnswering() {
  // openbox names its check window early in its start, and sets up its
  // theme, menus and the windows already shown after that. Events that
  // come meanwhile it may take into a queue of its own, which its event
  // loop then leaves alone until the next event wakes it: held
  // (HoldManager) in that time, it keeps a program's requests to map and
  // place a window unanswered. It has started once it has framed a window
  // of ours and let it go again; each look changes a property of the root
  // window, so that it never sleeps on what it took in.
  Connection c(xcb_connect(name_.c_str(), nullptr), &xcb_disconnect);
  if (!c || xcb_connection_has_error(c.get())) throw std::runtime_error("road: cannot reach " + name_);
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data;
  const xcb_atom_t clientList = AtomOf(c.get(), "_NET_CLIENT_LIST");
  const xcb_atom_t wake = AtomOf(c.get(), "_ROAD_WAKE_MANAGER");
  if (!screen || clientList == XCB_ATOM_NONE || wake == XCB_ATOM_NONE)
    throw std::runtime_error("road: no screen or atoms on " + name_);
  const xcb_window_t probe = xcb_generate_id(c.get());
  xcb_create_window(c.get(), XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 16, 16, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  xcb_map_window(c.get(), probe);
  uint32_t looks = 0;
  const auto listed = [&] {
    ++looks;
    xcb_change_property(c.get(), XCB_PROP_MODE_REPLACE, screen->root, wake, XCB_ATOM_CARDINAL, 32, 1, &looks);
    return Lists(c.get(), screen->root, clientList, probe);
  };
  const bool framed = WaitUntil(listed, std::chrono::seconds(30), std::chrono::milliseconds(50));
  xcb_destroy_window(c.get(), probe);
  const bool letGo = framed && WaitUntil([&] { return !listed(); }, std::chrono::seconds(30),
                                         std::chrono::milliseconds(50));
  std::free(xcb_request_check(c.get(), xcb_delete_property_checked(c.get(), screen->root, wake)));
  if (!framed || !letGo)
    throw std::runtime_error(std::string("road: openbox did not ") + (framed ? "let go of" : "frame") +
                             " a window of the harness within 30 s: " + ReadFile(folder_ + "/openbox.log"));
}

Display::~Display() {
  if (manager_.Started()) manager_.Stop(std::chrono::milliseconds(1000));
  xvfb_.Stop(std::chrono::milliseconds(2000));
}

namespace {

// Whether the process PID has stopped (on SIGSTOP).
bool Stopped(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
}

// Whether the server answers a round trip on C within TIMEOUT.
bool Answers(xcb_connection_t* c, std::chrono::milliseconds timeout) {
  const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(c);
  xcb_flush(c);
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (xcb_poll_for_reply(c, cookie.sequence, &reply, &error)) {
      std::free(reply);
      std::free(error);
      return true;
    }
    if (xcb_connection_has_error(c)) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      // Read out of the way later: the connection goes with the caller.
      xcb_discard_reply(c, cookie.sequence);
      return false;
    }
    pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
    poll(&p, 1, int(left.count()));
  }
}

}  // namespace

void Display::HoldManager(bool held) {
  if (!manager_.Started()) return;
  if (!held) {
    kill(manager_.Pid(), SIGCONT);
    return;
  }
  // Openbox grabs the server for a moment while it takes a window in or
  // lets it go. Stopped inside such a grab, it would hold every other
  // client still as well, the program under test and the test's own looks
  // at the screen, not only leave the program's requests unanswered. It is
  // stopped again until the server answers another client while it is
  // stopped: then it holds no grab, and cannot take one until it goes on.
  Connection c(xcb_connect(name_.c_str(), nullptr), &xcb_disconnect);
  if (!c || xcb_connection_has_error(c.get())) throw std::runtime_error("road: cannot reach " + name_);
  for (int attempt = 0; attempt < 50; ++attempt) {
    kill(manager_.Pid(), SIGSTOP);
    if (!WaitUntil([&] { return Stopped(manager_.Pid()); }, std::chrono::seconds(30), std::chrono::milliseconds(1)))
      throw std::runtime_error("road: the window manager does not stop");
    if (Answers(c.get(), std::chrono::seconds(2))) return;
    kill(manager_.Pid(), SIGCONT);
    // Its grab ends once it goes on; the next try starts after that.
    Connection again(xcb_connect(name_.c_str(), nullptr), &xcb_disconnect);
    c.swap(again);
    if (!c || xcb_connection_has_error(c.get()) || !Answers(c.get(), std::chrono::seconds(30)))
      throw std::runtime_error("road: " + name_ + " does not answer once the window manager goes on");
  }
  throw std::runtime_error("road: the window manager was inside a grab of the server each time it was stopped");
}

void Display::SetRootProperty(const std::string& name, const std::vector<uint8_t>& bytes) const {
  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c(xcb_connect(name_.c_str(), nullptr), &xcb_disconnect);
  if (!c || xcb_connection_has_error(c.get())) throw std::runtime_error("road: cannot reach " + name_);
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data;
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(c.get(), xcb_intern_atom(c.get(), 0, uint16_t(name.size()), name.c_str()), nullptr),
      &std::free);
  if (!screen || !atom) throw std::runtime_error("road: no atom " + name);
  xcb_void_cookie_t set = xcb_change_property_checked(c.get(), XCB_PROP_MODE_REPLACE, screen->root, atom->atom,
                                                      XCB_ATOM_CARDINAL, 8, uint32_t(bytes.size()), bytes.data());
  if (xcb_generic_error_t* error = xcb_request_check(c.get(), set)) {
    std::free(error);
    throw std::runtime_error("road: the server refused " + name);
  }
}

Environment Display::With(Environment base) const {
  base["DISPLAY"] = name_;
  return base;
}

}  // namespace road
