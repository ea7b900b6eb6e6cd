//===- platform/win/tests/PlatWinFrameXTests.cpp - Frames told before a map ===//
//
// Windows placed by their frames while hidden, shown on a private X server
// (the test runs under xvfb-run) where a second X client in this process
// stands in for a window manager: it says one runs, that it tells the frame
// it will give a window before the window maps (_NET_REQUEST_FRAME_EXTENTS),
// counts those requests and answers them, or not, by setting the window's
// _NET_FRAME_EXTENTS. It frames nothing.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <xcb/xcb.h>

#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWin.h"

using namespace plat;

namespace {

// The frame told: left, right, top and bottom, as _NET_FRAME_EXTENTS orders
// them; unlike the one guessed before any window shows.
constexpr int kLeft = 4, kRight = 6, kTop = 30, kBottom = 8;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = r != nullptr ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(r);
  return atom;
}

class FrameTeller {
public:
  FrameTeller() {
    listen_ = xcb_connect(nullptr, nullptr);
    poke_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(listen_) || xcb_connection_has_error(poke_))
      return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(listen_)).data->root;
    request_ = Atom(listen_, "_NET_REQUEST_FRAME_EXTENTS");
    extents_ = Atom(listen_, "_NET_FRAME_EXTENTS");
    mark_ = Atom(listen_, "_TEST_FRAME_TELLER_MARK");
    const xcb_atom_t check = Atom(listen_, "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t supported = Atom(listen_, "_NET_SUPPORTED");
    const xcb_window_t own = xcb_generate_id(listen_);
    xcb_create_window(listen_, XCB_COPY_FROM_PARENT, own, root_, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_change_property(listen_, XCB_PROP_MODE_REPLACE, root_, check, XCB_ATOM_WINDOW, 32, 1, &own);
    xcb_change_property(listen_, XCB_PROP_MODE_REPLACE, own, check, XCB_ATOM_WINDOW, 32, 1, &own);
    const xcb_atom_t list[] = {check, request_, extents_};
    xcb_change_property(listen_, XCB_PROP_MODE_REPLACE, root_, supported, XCB_ATOM_ATOM, 32, 3,
                        list);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(listen_, root_, XCB_CW_EVENT_MASK, &mask);
    std::free(xcb_get_input_focus_reply(listen_, xcb_get_input_focus(listen_),
                                        nullptr)); // all of it done
    thread_ = std::thread([this] { Run(); });
  }
  ~FrameTeller() {
    if (thread_.joinable()) {
      Send(0);
      thread_.join();
    }
    xcb_disconnect(listen_);
    xcb_disconnect(poke_);
  }
  bool Ready() const { return thread_.joinable(); }
  void Answer(bool answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answer_ = answer;
  }
  // The requests for a frame made so far: all those made before the call,
  // as a mark sent now reaches the teller after them.
  int Requests() {
    std::unique_lock<std::mutex> lock(mutex_);
    const uint32_t mark = ++marksSent_;
    lock.unlock();
    Send(mark);
    lock.lock();
    if (!seen_.wait_for(lock, std::chrono::seconds(30), [&] { return marksSeen_ >= mark; }))
      ADD_FAILURE() << "the stand-in window manager never saw mark " << mark;
    return requests_;
  }

private:
  void Send(uint32_t mark) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = root_;
    e.type = mark_;
    e.data.data32[0] = mark;
    xcb_send_event(poke_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(poke_);
  }
  void Run() {
    while (xcb_generic_event_t* e = xcb_wait_for_event(listen_)) {
      bool stop = false;
      if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
        std::lock_guard<std::mutex> lock(mutex_);
        if (m->type == request_) {
          ++requests_;
          if (answer_) {
            const uint32_t frame[] = {uint32_t{kLeft}, uint32_t{kRight}, uint32_t{kTop},
                                      uint32_t{kBottom}};
            xcb_change_property(listen_, XCB_PROP_MODE_REPLACE, m->window, extents_,
                                XCB_ATOM_CARDINAL, 32, 4, frame);
            xcb_flush(listen_);
          }
        } else if (m->type == mark_) {
          stop = m->data.data32[0] == 0;
          marksSeen_ = m->data.data32[0];
          seen_.notify_all();
        }
      }
      std::free(e);
      if (stop)
        break;
    }
  }

  xcb_connection_t* listen_ = nullptr; // the teller's, read by its thread
  xcb_connection_t* poke_ = nullptr;   // the test's, for the marks
  xcb_window_t root_ = 0;
  xcb_atom_t request_ = XCB_ATOM_NONE, extents_ = XCB_ATOM_NONE, mark_ = XCB_ATOM_NONE;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable seen_;
  bool answer_ = true;
  int requests_ = 0;
  uint32_t marksSent_ = 0, marksSeen_ = 0;
};

FrameTeller* gTeller = nullptr;

Rect Content(WindowRef w) {
  Rect r{};
  GetWindowBounds(w, kWindowContentRgn, &r);
  return r;
}

// Two windows of a class placed by their frames before either shows (as a
// program restores the windows it had): the first to show asks the window
// manager for its frame, the second is fitted by the answer without asking.
// A manager that does not answer is asked once: the windows after it keep
// the guessed frame until they show framed.
TEST(WinFrameX, AClassFrameIsAskedForOnceAndAnUnansweredAskIsNotRepeated) {
  ASSERT_TRUE(HaveWindows());
  gTeller->Answer(true);
  WindowRef a = nullptr, b = nullptr;
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, Rect{100, 100, 400, 500}, &a), noErr);
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, Rect{100, 100, 400, 500}, &b), noErr);
  const Rect frameA{40, 60, 540, 760}, frameB{90, 300, 590, 1000}; // top, left, bottom, right
  ASSERT_EQ(SetWindowBounds(a, kWindowStructureRgn, frameA), noErr);
  ASSERT_EQ(SetWindowBounds(b, kWindowStructureRgn, frameB), noErr);
  ShowWindow(a);
  EXPECT_EQ(gTeller->Requests(), 1) << "the first window did not ask for its frame";
  ShowWindow(b);
  EXPECT_EQ(gTeller->Requests(), 1) << "the second window asked again for a frame already told";
  for (const auto& [w, frame, name] :
       {std::tuple{a, frameA, "first"}, std::tuple{b, frameB, "second"}}) {
    const Rect c = Content(w);
    EXPECT_EQ(c.left, frame.left + kLeft) << name;
    EXPECT_EQ(c.right, frame.right - kRight) << name;
    EXPECT_EQ(c.bottom, frame.bottom - kBottom) << name;
  }
  EXPECT_EQ(Content(a).top - frameA.top, Content(b).top - frameB.top);

  gTeller->Answer(false);
  WindowRef c = nullptr, d = nullptr;
  ASSERT_EQ(CreateNewWindow(kMovableModalWindowClass, 0, Rect{100, 100, 300, 400}, &c), noErr);
  ASSERT_EQ(CreateNewWindow(kMovableModalWindowClass, 0, Rect{100, 100, 300, 400}, &d), noErr);
  ASSERT_EQ(SetWindowBounds(c, kWindowStructureRgn, Rect{50, 80, 350, 480}), noErr);
  ASSERT_EQ(SetWindowBounds(d, kWindowStructureRgn, Rect{70, 120, 370, 520}), noErr);
  const Rect guessedC = Content(c), guessedD = Content(d);
  ShowWindow(c);
  EXPECT_EQ(gTeller->Requests(), 2) << "a window of another class did not ask for its frame";
  ShowWindow(d);
  EXPECT_EQ(gTeller->Requests(), 2) << "a manager that did not answer was asked again";
  for (const auto& [w, guessed, name] :
       {std::tuple{c, guessedC, "first"}, std::tuple{d, guessedD, "second"}}) {
    const Rect now = Content(w);
    EXPECT_EQ(now.top, guessed.top) << name << " unanswered window";
    EXPECT_EQ(now.left, guessed.left) << name << " unanswered window";
    EXPECT_EQ(now.bottom, guessed.bottom) << name << " unanswered window";
    EXPECT_EQ(now.right, guessed.right) << name << " unanswered window";
  }
  for (WindowRef w : {a, b, c, d})
    DisposeWindow(w);
  FlushEventQueue(GetMainEventQueue());
}

} // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "These tests need an X display (run them under xvfb-run).\n");
    return 1;
  }
  // The stand-in manager is there before the program's connection.
  FrameTeller teller;
  if (!teller.Ready()) {
    std::fprintf(stderr, "The stand-in window manager could not reach the display.\n");
    return 1;
  }
  gTeller = &teller;
  plat::InitEventLoop(0, nullptr, true);
  return RUN_ALL_TESTS();
}
