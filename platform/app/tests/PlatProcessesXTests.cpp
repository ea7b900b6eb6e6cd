//===- platform/app/tests/PlatProcessesXTests.cpp - Another process's windows =//
//
// Another program's windows brought to the front on a private X server (the
// test runs under xvfb-run, with no window manager): found by their
// _NET_WM_PID in their stacking order, raised and given the keys where no
// manager runs, even one that has gone and left its name on the root
// window; asked of a manager, whose stand-in is a second client of the
// test, where one runs.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

#include "platform/app/PlatProcesses.h"

using plat::app::ActivateProcessWindows;
using plat::app::ActivateWindow;
using plat::app::ProcessWindows;

namespace {

constexpr uint32_t kPid = 4242, kOtherPid = 777;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = r != nullptr ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(r);
  return atom;
}

void RoundTrip(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

class ProcessWindowsX : public ::testing::Test {
protected:
  void SetUp() override {
    c_ = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c_)) << "no X display";
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
  }
  void TearDown() override {
    for (const char* name : {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_CLIENT_LIST_STACKING"})
      xcb_delete_property(c_, root_, Atom(c_, name));
    for (xcb_window_t w : made_) xcb_destroy_window(c_, w);
    RoundTrip(c_);
    xcb_disconnect(c_);
  }
  // A top-level window of process PID, shown unless told, above those made before.
  xcb_window_t Make(uint32_t pid, bool shown = true, bool popup = false) {
    const xcb_window_t w = xcb_generate_id(c_);
    const uint32_t values[] = {popup ? 1u : 0u};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, 10, 10, 50, 50, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, Atom(c_, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    if (shown) xcb_map_window(c_, w);
    RoundTrip(c_);
    made_.push_back(w);
    return w;
  }
  // The root's children, the rearmost first.
  std::vector<xcb_window_t> Stacking() {
    std::vector<xcb_window_t> order;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
    if (tree != nullptr) {
      const xcb_window_t* children = xcb_query_tree_children(tree);
      order.assign(children, children + xcb_query_tree_children_length(tree));
    }
    std::free(tree);
    return order;
  }
  xcb_window_t Top() { return Stacking().empty() ? 0 : Stacking().back(); }
  xcb_window_t Focus() {
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
    const xcb_window_t focus = reply != nullptr ? reply->focus : 0;
    std::free(reply);
    return focus;
  }
  // Names WINDOW as the manager's check window and lists _NET_ACTIVE_WINDOW
  // as supported, on connection C.
  void NameManager(xcb_connection_t* c, xcb_window_t window) {
    const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK"), active = Atom(c, "_NET_ACTIVE_WINDOW");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root_, check, XCB_ATOM_WINDOW, 32, 1, &window);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, check, XCB_ATOM_WINDOW, 32, 1, &window);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root_, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 1, &active);
    RoundTrip(c);
  }

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  std::vector<xcb_window_t> made_;
};

// Without a manager: a process's shown windows, not its hidden ones, its
// popups or another's, in their stacking order; each raised in turn, the
// front one last, which has the keys.
TEST_F(ProcessWindowsX, WithoutAManagerTheWindowsAreRaisedAndTheFrontOneFocused) {
  const xcb_window_t rear = Make(kPid);
  const xcb_window_t other = Make(kOtherPid);
  const xcb_window_t front = Make(kPid);
  Make(kPid, false);
  Make(kPid, true, true);
  const xcb_window_t above = Make(kOtherPid);
  EXPECT_EQ(ProcessWindows(c_, int(kPid)), (std::vector<unsigned long>{rear, front}));
  EXPECT_TRUE(ProcessWindows(c_, 31337).empty());

  EXPECT_EQ(ActivateProcessWindows(int(kPid)), static_cast<unsigned long>(front));
  const std::vector<xcb_window_t> order = Stacking();
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[order.size() - 1], front);
  EXPECT_EQ(order[order.size() - 2], rear) << "the process's windows keep their own order";
  EXPECT_EQ(Focus(), front);

  ActivateWindow(c_, rear);
  RoundTrip(c_);
  EXPECT_EQ(Top(), rear);
  EXPECT_EQ(Focus(), rear);
  (void)other, (void)above;
}

// A manager that has gone leaves its name on the root window: nobody
// answers a request, so the window is raised and focused all the same.
TEST_F(ProcessWindowsX, AManagerGoneIsNoManager) {
  const xcb_window_t window = Make(kPid);
  Make(kOtherPid);
  const xcb_window_t gone = xcb_generate_id(c_);
  xcb_create_window(c_, XCB_COPY_FROM_PARENT, gone, root_, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  NameManager(c_, gone);
  xcb_destroy_window(c_, gone);
  RoundTrip(c_);
  ActivateWindow(c_, window);
  RoundTrip(c_);
  EXPECT_EQ(Top(), window);
  EXPECT_EQ(Focus(), window);
}

// With a manager: the windows are those of its stacking list, in its
// order, and each is asked of it as a pager asks, neither raised nor
// focused behind its back.
TEST_F(ProcessWindowsX, AManagerIsAskedForTheWindowsOfItsList) {
  const xcb_window_t first = Make(kPid);
  const xcb_window_t second = Make(kPid);
  const xcb_window_t other = Make(kOtherPid);
  xcb_connection_t* manager = xcb_connect(nullptr, nullptr);
  ASSERT_FALSE(xcb_connection_has_error(manager));
  const xcb_window_t own = xcb_generate_id(manager);
  xcb_create_window(manager, XCB_COPY_FROM_PARENT, own, root_, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
  xcb_change_window_attributes(manager, root_, XCB_CW_EVENT_MASK, &redirect);
  NameManager(manager, own);
  const xcb_window_t stacking[] = {second, other, first};
  xcb_change_property(manager, XCB_PROP_MODE_REPLACE, root_, Atom(manager, "_NET_CLIENT_LIST_STACKING"),
                      XCB_ATOM_WINDOW, 32, 3, stacking);
  RoundTrip(manager);
  EXPECT_EQ(ProcessWindows(c_, int(kPid)), (std::vector<unsigned long>{second, first}));

  const xcb_window_t focusBefore = Focus();
  ActivateWindow(c_, second);
  RoundTrip(c_);
  RoundTrip(manager);
  std::vector<xcb_client_message_event_t> asked;
  while (xcb_generic_event_t* e = xcb_poll_for_queued_event(manager)) {
    if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE)
      asked.push_back(*reinterpret_cast<xcb_client_message_event_t*>(e));
    std::free(e);
  }
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].type, Atom(c_, "_NET_ACTIVE_WINDOW"));
  EXPECT_EQ(asked[0].window, second);
  EXPECT_EQ(asked[0].data.data32[0], 2u) << "asked as a pager, for the user";
  const std::vector<xcb_window_t> order = Stacking();
  EXPECT_LT(std::find(order.begin(), order.end(), second), std::find(order.begin(), order.end(), other))
      << "left to the manager to raise";
  EXPECT_EQ(Focus(), focusBefore) << "left to the manager to focus";
  xcb_disconnect(manager);
}

}  // namespace
