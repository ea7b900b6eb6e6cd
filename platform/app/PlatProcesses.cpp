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

} // namespace

bool ProcessExists(int pid) {
  if (pid <= 0)
    return false;
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

int ActivateProcessWindows(int pid) {
  if (pid <= 0 || std::getenv("DISPLAY") == nullptr)
    return 0;
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (c == nullptr || xcb_connection_has_error(c)) {
    if (c)
      xcb_disconnect(c);
    return 0;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && it.rem; ++i)
    xcb_screen_next(&it);
  int asked = 0;
  const xcb_atom_t clientList = Atom(c, "_NET_CLIENT_LIST");
  const xcb_atom_t wmPid = Atom(c, "_NET_WM_PID");
  const xcb_atom_t active = Atom(c, "_NET_ACTIVE_WINDOW");
  if (it.rem && clientList != XCB_ATOM_NONE && wmPid != XCB_ATOM_NONE && active != XCB_ATOM_NONE) {
    const xcb_window_t root = it.data->root;
    Reply<xcb_get_property_reply_t> list(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr),
        &std::free);
    if (list && list->format == 32) {
      const int n = xcb_get_property_value_length(list.get()) / 4;
      const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
      for (int w = 0; w < n; ++w) {
        Reply<xcb_get_property_reply_t> owner(
            xcb_get_property_reply(c, xcb_get_property(c, 0, windows[w], wmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr),
            &std::free);
        if (!owner || owner->format != 32 || xcb_get_property_value_length(owner.get()) != 4 ||
            *static_cast<const uint32_t*>(xcb_get_property_value(owner.get())) != uint32_t(pid))
          continue;
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = windows[w];
        event.type = active;
        event.data.data32[0] = 2; // source: a pager, which window managers obey
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        ++asked;
      }
    }
  }
  xcb_flush(c);
  xcb_disconnect(c);
  return asked;
}

} // namespace plat::app
