//===- platform/app/PlatProcesses.cpp -------------------------------------===//
#include "platform/app/PlatProcesses.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <signal.h>
#include <xcb/xcb.h>

namespace plat::app {
namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

/// The 32-bit values of property ATOM of window W (none when it has none).
std::vector<uint32_t> Values(xcb_connection_t* c, xcb_window_t w, xcb_atom_t atom, xcb_atom_t type) {
  std::vector<uint32_t> values;
  if (atom == XCB_ATOM_NONE)
    return values;
  Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom, type, 0, 1 << 16), nullptr), &std::free);
  if (reply && reply->format == 32 && reply->type == type) {
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    values.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
  }
  return values;
}

xcb_window_t FirstRoot(xcb_connection_t* c) {
  const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  return it.rem ? it.data->root : 0;
}

/// Whether a window manager runs on ROOT's screen and takes activation
/// requests: its check window names itself, and it lists _NET_ACTIVE_WINDOW.
bool ManagerActivates(xcb_connection_t* c, xcb_window_t root) {
  const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
  const std::vector<uint32_t> named = Values(c, root, check, XCB_ATOM_WINDOW);
  if (named.size() != 1 || Values(c, named[0], check, XCB_ATOM_WINDOW) != named)
    return false; // none, or one that has gone and left its name behind
  const xcb_atom_t active = Atom(c, "_NET_ACTIVE_WINDOW");
  for (uint32_t atom : Values(c, root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM))
    if (atom == active && active != XCB_ATOM_NONE)
      return true;
  return false;
}

bool OfProcess(xcb_connection_t* c, xcb_window_t w, xcb_atom_t wmPid, int pid) {
  const std::vector<uint32_t> owner = Values(c, w, wmPid, XCB_ATOM_CARDINAL);
  return owner.size() == 1 && owner[0] == uint32_t(pid);
}

} // namespace

bool ProcessExists(int pid) {
  if (pid <= 0)
    return false;
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

std::vector<unsigned long> ProcessWindows(xcb_connection_t* c, int pid) {
  std::vector<unsigned long> windows;
  const xcb_window_t root = c != nullptr && pid > 0 ? FirstRoot(c) : 0;
  const xcb_atom_t wmPid = root != 0 ? Atom(c, "_NET_WM_PID") : xcb_atom_t(XCB_ATOM_NONE);
  if (wmPid == XCB_ATOM_NONE)
    return windows;
  if (ManagerActivates(c, root)) {
    // The manager's lists hold the programs' own windows, not its frames.
    std::vector<uint32_t> clients = Values(c, root, Atom(c, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    if (clients.empty())
      clients = Values(c, root, Atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    for (uint32_t w : clients)
      if (OfProcess(c, w, wmPid, pid))
        windows.push_back(w);
    return windows;
  }
  // Without a manager the root's children are the programs' windows, the
  // rearmost first; only those shown, and no menu or tooltip.
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
  if (!tree)
    return windows;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr), &std::free);
    if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect &&
        OfProcess(c, children[i], wmPid, pid))
      windows.push_back(children[i]);
  }
  return windows;
}

void ActivateWindow(xcb_connection_t* c, unsigned long xid) {
  if (c == nullptr || xid == 0)
    return;
  const auto w = static_cast<xcb_window_t>(xid);
  Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr), &std::free);
  if (!geometry)
    return; // gone
  const xcb_window_t root = geometry->root;
  if (ManagerActivates(c, root)) {
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = w;
    event.type = Atom(c, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2; // source: a pager, which acts for the user
    event.data.data32[1] = XCB_CURRENT_TIME;
    event.data.data32[2] = 0; // no window of the asker's stays active
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
  } else {
    // Nobody else would: raised over every other window, and given the keys.
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &std::free);
    if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
      xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
  }
  xcb_flush(c);
}

unsigned long ActivateProcessWindows(int pid) {
  if (pid <= 0 || std::getenv("DISPLAY") == nullptr)
    return 0;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (c == nullptr || xcb_connection_has_error(c)) {
    if (c)
      xcb_disconnect(c);
    return 0;
  }
  unsigned long front = 0;
  for (unsigned long w : ProcessWindows(c, pid)) {
    ActivateWindow(c, w);
    front = w;
  }
  // The requests reach the server before the connection goes.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  xcb_disconnect(c);
  return front;
}

} // namespace plat::app
