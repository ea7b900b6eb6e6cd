//===- tools/road/RoadInput.cpp - Windows, the mouse and the keys ---------===//

#include "tools/road/RoadInput.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <xcb/xcb.h>

namespace road {

struct XConnection {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = 0;
  xcb_atom_t pid = 0, netName = 0, utf8 = 0;
  ~XConnection() {
    if (c) xcb_disconnect(c);
  }
};

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> Take(T* reply) {
  return Reply<T>(reply, &std::free);
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  auto r = Take(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
  return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The bytes of a window's property, "" when it has none.
std::string Property(XConnection& x, xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
  auto r = Take(xcb_get_property_reply(x.c, xcb_get_property(x.c, 0, w, name, type, 0, 4096), nullptr));
  if (!r || r->format != 8) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                     size_t(xcb_get_property_value_length(r.get())));
}

// A window's name as the window manager reads it: its UTF-8 name, else its
// older one.
std::string NameOf(XConnection& x, xcb_window_t w) {
  std::string name = Property(x, w, x.netName, x.utf8);
  return name.empty() ? Property(x, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY) : name;
}

// The process that says it shows window W (0 when none says).
uint32_t PidOfWindow(XConnection& x, xcb_window_t w) {
  auto r = Take(xcb_get_property_reply(x.c, xcb_get_property(x.c, 0, w, x.pid, XCB_ATOM_CARDINAL, 0, 1), nullptr));
  if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4) return 0;
  return *static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
}

bool Viewable(XConnection& x, xcb_window_t w) {
  auto r = Take(xcb_get_window_attributes_reply(x.c, xcb_get_window_attributes(x.c, w), nullptr));
  return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool OfPid(XConnection& x, unsigned long w, const void* pid) {
  return PidOfWindow(x, xcb_window_t(w)) == *static_cast<const uint32_t*>(pid);
}

bool Named(XConnection& x, unsigned long w, const void*) { return !NameOf(x, xcb_window_t(w)).empty(); }

}  // namespace

Desk::Desk(const Display& display)
    : display_(display), env_(display.With(BaseEnvironment())), x_(std::make_unique<XConnection>()) {
  int screen = 0;
  x_->c = xcb_connect(display.Name().c_str(), &screen);
  if (xcb_connection_has_error(x_->c)) throw std::runtime_error("road: cannot reach " + display.Name());
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x_->c));
  for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
  x_->root = it.data->root;
  x_->pid = Atom(x_->c, "_NET_WM_PID");
  x_->netName = Atom(x_->c, "_NET_WM_NAME");
  x_->utf8 = Atom(x_->c, "UTF8_STRING");
}

Desk::~Desk() = default;

void Desk::Xdo(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  Output o = Run(argv, env_, std::chrono::seconds(30));
  if (!o.Ok()) throw std::runtime_error("road: xdotool " + args.front() + " failed: " + o.err);
}

unsigned long Desk::FocusWindow() const {
  auto f = Take(xcb_get_input_focus_reply(x_->c, xcb_get_input_focus(x_->c), nullptr));
  return f ? f->focus : 0;
}

bool Desk::WaitInputPassedOn(std::chrono::milliseconds timeout) const {
  // A grab of this connection's own succeeds only once no other holds one;
  // its reply comes after the server has taken the presses sent before.
  return WaitUntil(
      [&] {
        auto pointer = Take(xcb_grab_pointer_reply(
            x_->c,
            xcb_grab_pointer(x_->c, 0, x_->root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                             XCB_CURRENT_TIME),
            nullptr));
        if (!pointer || pointer->status != XCB_GRAB_STATUS_SUCCESS) return false;
        xcb_ungrab_pointer(x_->c, XCB_CURRENT_TIME);
        auto keys = Take(xcb_grab_keyboard_reply(
            x_->c, xcb_grab_keyboard(x_->c, 0, x_->root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr));
        if (!keys || keys->status != XCB_GRAB_STATUS_SUCCESS) return false;
        // The grab took the keyboard from the program that had it: the
        // server gives it back before this returns, so that a program let
        // go on next reads both changes at once and keeps its focus.
        return HoldKeyboard(false);
      },
      timeout, std::chrono::milliseconds(10));
}

bool Desk::HoldKeyboard(bool held) const {
  if (held) {
    auto keys = Take(xcb_grab_keyboard_reply(
        x_->c, xcb_grab_keyboard(x_->c, 0, x_->root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr));
    return keys && keys->status == XCB_GRAB_STATUS_SUCCESS;
  }
  xcb_ungrab_keyboard(x_->c, XCB_CURRENT_TIME);
  // A request's reply comes after the server has done what was asked before.
  return Take(xcb_get_input_focus_reply(x_->c, xcb_get_input_focus(x_->c), nullptr)) != nullptr;
}

bool Desk::KeysGoTo(const Window& w) const {
  auto f = Take(xcb_get_input_focus_reply(x_->c, xcb_get_input_focus(x_->c), nullptr));
  if (!f || f->focus == XCB_NONE) return false;
  xcb_window_t at = f->focus;
  if (at == XCB_INPUT_FOCUS_POINTER_ROOT) {
    // The keys go to the deepest window under the pointer.
    at = x_->root;
    for (int depth = 0; depth < 64; ++depth) {
      auto p = Take(xcb_query_pointer_reply(x_->c, xcb_query_pointer(x_->c, at), nullptr));
      if (!p || !p->same_screen || p->child == XCB_NONE) break;
      at = p->child;
    }
  }
  // W itself or one of the windows around the one that takes them.
  for (int depth = 0; at != XCB_NONE && at != x_->root && depth < 64; ++depth) {
    if (at == xcb_window_t(w.id)) return true;
    auto tree = Take(xcb_query_tree_reply(x_->c, xcb_query_tree(x_->c, at), nullptr));
    if (!tree) return false;
    at = tree->parent;
  }
  return false;
}

bool Desk::Popup(const Window& w) const {
  auto r = Take(xcb_get_window_attributes_reply(x_->c, xcb_get_window_attributes(x_->c, xcb_window_t(w.id)), nullptr));
  return r && r->override_redirect;
}

std::optional<Window> Desk::Refresh(const Window& w) const {
  // The window's own place on the screen, its border's outer corner (a
  // window that a manager has framed is placed inside its frame, below the
  // title bar).
  const auto id = xcb_window_t(w.id);
  auto g = Take(xcb_get_geometry_reply(x_->c, xcb_get_geometry(x_->c, id), nullptr));
  if (!g) return std::nullopt;
  const int16_t border = int16_t(g->border_width);
  auto at = Take(xcb_translate_coordinates_reply(
      x_->c, xcb_translate_coordinates(x_->c, id, x_->root, int16_t(-border), int16_t(-border)), nullptr));
  if (!at) return std::nullopt;
  Window out = w;
  out.frame = {at->dst_x, at->dst_y, g->width, g->height};
  out.name = NameOf(*x_, id);
  return out;
}

std::vector<Window> Desk::Search(bool (*matches)(XConnection&, unsigned long, const void*), const void* with) const {
  std::vector<Window> out;
  // Each window's children are looked at before their own children.
  auto visit = [&](auto& self, xcb_window_t parent) -> void {
    auto tree = Take(xcb_query_tree_reply(x_->c, xcb_query_tree(x_->c, parent), nullptr));
    if (!tree) return;
    const xcb_window_t* kids = xcb_query_tree_children(tree.get());
    const int n = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < n; ++i)
      if (Viewable(*x_, kids[i]) && matches(*x_, kids[i], with))
        if (auto w = Refresh(Window{kids[i], {}, {}}); w && !w->frame.Empty()) out.push_back(*w);
    for (int i = 0; i < n; ++i) self(self, kids[i]);
  };
  visit(visit, x_->root);
  std::stable_sort(out.begin(), out.end(), [](const Window& a, const Window& b) {
    return int64_t(a.frame.width) * a.frame.height > int64_t(b.frame.width) * b.frame.height;
  });
  return out;
}

std::vector<Window> Desk::WindowsOf(pid_t pid) const {
  const auto p = uint32_t(pid);
  return Search(OfPid, &p);
}

std::vector<Window> Desk::WindowsNamed(const std::string& pattern) const {
  std::vector<Window> all = Search(Named, nullptr);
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
      // Often enough that a start's time to its window is told within a
      // frame or two.
      timeout, std::chrono::milliseconds(20));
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

pid_t Desk::PidOf(const Window& w) const { return pid_t(PidOfWindow(*x_, xcb_window_t(w.id))); }

void Desk::Resize(const Window& w, int width, int height) const {
  Xdo({"windowsize", std::to_string(w.id), std::to_string(width), std::to_string(height)});
}

void Desk::Move(const Window& w, int x, int y) const {
  Xdo({"windowmove", std::to_string(w.id), std::to_string(x), std::to_string(y)});
}

std::vector<std::string> Desk::MoveArgs(int x, int y) const {
  // xdotool's --sync waits for the pointer to move; with the pointer
  // already at the place (a second click on the same cell, after the
  // program had answered the first) it waited about 15 s before it gave up,
  // and the click's button went down that late.
  auto at = Take(xcb_query_pointer_reply(x_->c, xcb_query_pointer(x_->c, x_->root), nullptr));
  if (at && at->same_screen && at->root_x == x && at->root_y == y) return {};
  return {"mousemove", "--sync", std::to_string(x), std::to_string(y)};
}

void Desk::MoveTo(int x, int y) const {
  if (auto move = MoveArgs(x, y); !move.empty()) Xdo(move);
}

// The steps of a gesture go to one xdotool as a chain of its commands, its
// own "sleep" keeping the pauses between them: a start of the tool for each
// step cost more than the pause itself on a loaded machine.
void Desk::Click(int x, int y, int button) const {
  std::vector<std::string> chain = MoveArgs(x, y);
  chain.insert(chain.end(), {"sleep", "0.06", "click", std::to_string(button)});
  Xdo(chain);
}

void Desk::DoubleClick(int x, int y) const {
  std::vector<std::string> chain = MoveArgs(x, y);
  chain.insert(chain.end(), {"sleep", "0.06", "click", "--repeat", "2", "--delay", "80", "1"});
  Xdo(chain);
}

void Desk::ClickWith(const std::string& modifiers, int x, int y) const {
  std::vector<std::string> chain = MoveArgs(x, y);
  chain.insert(chain.end(), {"sleep", "0.06", "keydown", modifiers, "sleep", "0.1", "click", "1", "sleep", "0.1",
                             "keyup", modifiers});
  Xdo(chain);
}

void Desk::Drag(int fromX, int fromY, int toX, int toY) const {
  std::vector<std::string> chain = MoveArgs(fromX, fromY);
  chain.insert(chain.end(), {"sleep", "0.06", "mousedown", "1"});
  const int steps = 10;
  int atX = fromX, atY = fromY;
  for (int i = 1; i <= steps; ++i) {
    chain.insert(chain.end(), {"sleep", "0.03"});
    const int x = fromX + (toX - fromX) * i / steps, y = fromY + (toY - fromY) * i / steps;
    // A step to where the pointer is already would wait for a move that
    // never comes.
    if (x == atX && y == atY) continue;
    chain.insert(chain.end(), {"mousemove", "--sync", std::to_string(x), std::to_string(y)});
    atX = x, atY = y;
  }
  chain.insert(chain.end(), {"sleep", "0.06", "mouseup", "1"});
  Xdo(chain);
}

void Desk::Wheel(int x, int y, int notches) const {
  std::vector<std::string> chain = MoveArgs(x, y);
  chain.insert(chain.end(), {"sleep", "0.06"});
  const std::string button = notches > 0 ? "5" : "4";
  for (int i = 0; i < std::abs(notches); ++i) chain.insert(chain.end(), {"click", button, "sleep", "0.04"});
  Xdo(chain);
}

void Desk::Key(const std::string& combination) const { Xdo({"key", "--delay", "60", combination}); }

void Desk::Type(const std::string& text) const { Xdo({"type", "--delay", "60", text}); }

}  // namespace road
