//===- tools/road/RoadInput.cpp - Windows, the mouse and the keys ---------===//

#include "tools/road/RoadInput.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace road {

Desk::Desk(const Display& display) : display_(display), env_(display.With(BaseEnvironment())) {}

void Desk::Xdo(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  Output o = Run(argv, env_, std::chrono::seconds(30));
  if (!o.Ok()) throw std::runtime_error("road: xdotool " + args.front() + " failed: " + o.err);
}

std::optional<Window> Desk::Refresh(const Window& w) const {
  // xwininfo gives the window's own place on the screen; xdotool gives a
  // window that a manager has framed the place of its frame, title bar
  // included.
  Output g = Run({"xwininfo", "-id", std::to_string(w.id)}, env_, std::chrono::seconds(10));
  if (!g.Ok()) return std::nullopt;
  Window out = w;
  std::istringstream lines(g.out);
  std::string line;
  auto value = [&](const char* key, int& into) {
    const auto at = line.find(key);
    if (at != std::string::npos) into = std::atoi(line.c_str() + at + std::strlen(key));
  };
  while (std::getline(lines, line)) {
    value("Absolute upper-left X:", out.frame.x);
    value("Absolute upper-left Y:", out.frame.y);
    if (line.find("Width:") != std::string::npos && line.find("Border") == std::string::npos) value("Width:", out.frame.width);
    if (line.find("Height:") != std::string::npos) value("Height:", out.frame.height);
  }
  Output n = Run({"xdotool", "getwindowname", std::to_string(w.id)}, env_, std::chrono::seconds(10));
  if (n.Ok()) {
    out.name = n.out;
    while (!out.name.empty() && out.name.back() == '\n') out.name.pop_back();
  }
  return out;
}

std::vector<Window> Desk::Search(const std::vector<std::string>& criteria) const {
  std::vector<std::string> argv{"xdotool", "search", "--onlyvisible"};
  argv.insert(argv.end(), criteria.begin(), criteria.end());
  Output o = Run(argv, env_, std::chrono::seconds(10));
  std::vector<Window> out;
  std::istringstream ids(o.out);
  unsigned long id = 0;
  while (ids >> id) {
    if (auto w = Refresh(Window{id, {}, {}}); w && !w->frame.Empty()) out.push_back(*w);
  }
  std::stable_sort(out.begin(), out.end(), [](const Window& a, const Window& b) {
    return int64_t(a.frame.width) * a.frame.height > int64_t(b.frame.width) * b.frame.height;
  });
  return out;
}

std::vector<Window> Desk::WindowsOf(pid_t pid) const { return Search({"--pid", std::to_string(pid)}); }

std::vector<Window> Desk::WindowsNamed(const std::string& pattern) const {
  std::vector<Window> all = Search({"--name", "."});
  const std::regex re(pattern);
  std::vector<Window> out;
  for (auto& w : all)
    if (std::regex_search(w.name, re)) out.push_back(w);
  return out;
}

std::optional<Window> Desk::WaitWindowOf(pid_t pid, const std::string& pattern,
                                         std::chrono::milliseconds timeout) const {
  const std::regex re(pattern);
  std::optional<Window> found;
  WaitUntil(
      [&] {
        for (auto& w : WindowsOf(pid))
          if (std::regex_search(w.name, re)) {
            found = w;
            return true;
          }
        return false;
      },
      timeout, std::chrono::milliseconds(200));
  return found;
}

std::optional<Window> Desk::WaitWindowNamed(const std::string& pattern, std::chrono::milliseconds timeout) const {
  std::optional<Window> found;
  WaitUntil(
      [&] {
        auto ws = WindowsNamed(pattern);
        if (ws.empty()) return false;
        found = ws.front();
        return true;
      },
      timeout, std::chrono::milliseconds(200));
  return found;
}

bool Desk::WaitGone(pid_t pid, const std::string& pattern, std::chrono::milliseconds timeout) const {
  const std::regex re(pattern);
  return WaitUntil(
      [&] {
        for (auto& w : WindowsOf(pid))
          if (std::regex_search(w.name, re)) return false;
        return true;
      },
      timeout, std::chrono::milliseconds(200));
}

pid_t Desk::PidOf(const Window& w) const {
  Output o = Run({"xdotool", "getwindowpid", std::to_string(w.id)}, env_, std::chrono::seconds(10));
  return o.Ok() ? pid_t(std::atoi(o.out.c_str())) : 0;
}

void Desk::Resize(const Window& w, int width, int height) const {
  Xdo({"windowsize", std::to_string(w.id), std::to_string(width), std::to_string(height)});
}

void Desk::Move(const Window& w, int x, int y) const {
  Xdo({"windowmove", std::to_string(w.id), std::to_string(x), std::to_string(y)});
}

void Desk::MoveTo(int x, int y) const { Xdo({"mousemove", "--sync", std::to_string(x), std::to_string(y)}); }

void Desk::Click(int x, int y, int button) const {
  MoveTo(x, y);
  Pause(60);
  Xdo({"click", std::to_string(button)});
}

void Desk::DoubleClick(int x, int y) const {
  MoveTo(x, y);
  Pause(60);
  Xdo({"click", "--repeat", "2", "--delay", "80", "1"});
}

void Desk::ClickWith(const std::string& modifiers, int x, int y) const {
  MoveTo(x, y);
  Pause(60);
  Xdo({"keydown", modifiers});
  Pause(100);
  Xdo({"click", "1"});
  Pause(100);
  Xdo({"keyup", modifiers});
}

void Desk::Drag(int fromX, int fromY, int toX, int toY) const {
  MoveTo(fromX, fromY);
  Pause(60);
  Xdo({"mousedown", "1"});
  const int steps = 10;
  for (int i = 1; i <= steps; ++i) {
    Pause(30);
    MoveTo(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
  }
  Pause(60);
  Xdo({"mouseup", "1"});
}

void Desk::Wheel(int x, int y, int notches) const {
  MoveTo(x, y);
  Pause(60);
  const int button = notches > 0 ? 5 : 4;
  for (int i = 0; i < std::abs(notches); ++i) {
    Xdo({"click", std::to_string(button)});
    Pause(40);
  }
}

void Desk::Key(const std::string& combination) const { Xdo({"key", "--delay", "60", combination}); }

void Desk::Type(const std::string& text) const { Xdo({"type", "--delay", "60", text}); }

}  // namespace road
