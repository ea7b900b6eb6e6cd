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
    // Ready once it has claimed the screen.
    const bool up = WaitUntil(
        [&] {
          Output o = Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, env, std::chrono::seconds(10));
          return o.Ok() && o.out.find("window id") != std::string::npos;
        },
        std::chrono::seconds(30));
    if (!up) throw std::runtime_error("road: openbox did not start: " + ReadFile(folder_ + "/openbox.log"));
  }
}

Display::~Display() {
  if (manager_.Started()) manager_.Stop(std::chrono::milliseconds(1000));
  xvfb_.Stop(std::chrono::milliseconds(2000));
}

void Display::HoldManager(bool held) {
  if (manager_.Started()) kill(manager_.Pid(), held ? SIGSTOP : SIGCONT);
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
