//===- platform/dnd/tests/PlatDirectSaveXTests.cpp - Direct save over X ---===//
//
// A drag that offers a file to save, run through Qt's own drag on a
// private X server (the test runs under xvfb-run) with the pointer moved
// by XTEST (xdotool). The receivers: a second X client in this process
// that answers as a file manager does (it names a place, asks, reads the
// answer and finishes the drop), and, where it is installed, Thunar under
// openbox.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <spawn.h>
#include <string>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWindow>

#include "platform/dnd/PlatDnd.h"
#include "platform/loop/PlatLoop.h"
#include "platform/rgn/PlatRgn.h"

extern char** environ;

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

/// Polls until the condition holds or the time is up; says which.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() >= end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

/// Starts a program with this process's environment; its pid, or -1.
pid_t Spawn(const std::vector<std::string>& args, const std::string& log = "/dev/null") {
  std::vector<char*> argv;
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

/// Runs a tool to its end; whether it succeeded.
bool Tool(const std::vector<std::string>& args) {
  const pid_t pid = Spawn(args);
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Stop(pid_t pid) {
  if (pid <= 0)
    return;
  ::kill(-pid, SIGTERM);
  int status = 0;
  if (!WaitFor([&]() { return ::waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(5))) {
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
  const xcb_atom_t atom = r != nullptr ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  free(r);
  return atom;
}

std::string PropertyText(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, bool remove,
                         std::string* type = nullptr) {
  std::string out;
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, remove, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
  if (r != nullptr && r->format == 8) {
    out.assign(static_cast<const char*>(xcb_get_property_value(r)),
               static_cast<size_t>(xcb_get_property_value_length(r)));
    if (type != nullptr) {
      xcb_get_atom_name_reply_t* n = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, r->type), nullptr);
      if (n != nullptr)
        type->assign(xcb_get_atom_name_name(n), static_cast<size_t>(xcb_get_atom_name_name_length(n)));
      free(n);
    }
  }
  free(r);
  return out;
}

/// A path as a file URI names it: bytes other than letters, digits,
/// "-._~" and "/" percent-encoded.
std::string FileUri(const std::string& path) {
  std::string out = "file://";
  for (unsigned char ch : path) {
    if (std::isalnum(ch) || std::strchr("-._~/", ch) != nullptr) {
      out.push_back(static_cast<char>(ch));
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", ch);
      out += escaped;
    }
  }
  return out;
}

/// A second X client that takes drops as a file manager does: it accepts
/// them as copies, and on a drop that offers a direct save reads the
/// proposed name, writes back where to save (a file URI in its folder, or
/// a web address when told to), asks, reads the answer and finishes.
class FakeFileManager {
public:
  enum Mode { kSaveInFolder, kNameAWebPage };
  FakeFileManager(std::string folder, Mode mode) : fFolder(std::move(folder)), fMode(mode) {
    fC = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(fC) != 0)
      return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(fC)).data;
    fWindow = xcb_generate_id(fC);
    const uint32_t values[] = {screen->white_pixel, 1};
    xcb_create_window(fC, XCB_COPY_FROM_PARENT, fWindow, screen->root, kLeft, kTop, kSize, kSize, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    const uint32_t version = 5;
    xcb_change_property(fC, XCB_PROP_MODE_REPLACE, fWindow, Atom(fC, "XdndAware"), XCB_ATOM_ATOM, 32, 1, &version);
    for (const char* name : {"XdndEnter", "XdndPosition", "XdndStatus", "XdndDrop", "XdndFinished",
                             "XdndSelection", "XdndActionCopy", "XdndDirectSave0", "text/plain"})
      fAtoms.push_back(Atom(fC, name));
    xcb_map_window(fC, fWindow);
    xcb_flush(fC);
    fThread = std::thread([this]() { Serve(); });
  }
  ~FakeFileManager() {
    fStop = true;
    if (fThread.joinable())
      fThread.join();
    if (fC != nullptr) {
      if (fWindow != 0)
        xcb_destroy_window(fC, fWindow);
      xcb_flush(fC);
      xcb_disconnect(fC);
    }
  }
  bool Ready() const { return fThread.joinable(); }
  static constexpr int kLeft = 400, kTop = 100, kSize = 300;

  // What it saw.
  std::atomic<bool> entered{false}, finished{false};
  std::mutex mutex;
  std::string name, nameType, uri;
  char answer = 0;

private:
  xcb_atom_t A(size_t i) const { return fAtoms[i]; }
  void Send(xcb_window_t to, xcb_atom_t type, std::initializer_list<uint32_t> data) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = to;
    e.type = type;
    size_t i = 0;
    for (uint32_t d : data)
      e.data.data32[i++] = d;
    xcb_send_event(fC, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(fC);
  }
  void Serve() {
    xcb_window_t source = 0;
    while (!fStop) {
      xcb_generic_event_t* event = xcb_poll_for_event(fC);
      if (event == nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      const uint8_t kind = event->response_type & 0x7F;
      if (kind == XCB_CLIENT_MESSAGE) {
        const auto* m = reinterpret_cast<xcb_client_message_event_t*>(event);
        if (m->type == A(0)) { // enter
          source = m->data.data32[0];
          entered = true;
        } else if (m->type == A(1)) { // position: accept as a copy
          Send(m->data.data32[0], A(2), {fWindow, 1 | 2, 0, 0, A(6)});
        } else if (m->type == A(3)) { // drop
          source = m->data.data32[0];
          const uint32_t time = m->data.data32[2];
          std::lock_guard hold(mutex);
          name = PropertyText(fC, source, A(7), false, &nameType);
          uri = fMode == kSaveInFolder ? FileUri(fFolder + "/" + name) : "http://example.com/" + name;
          xcb_change_property(fC, XCB_PROP_MODE_REPLACE, source, A(7), A(8), 8, static_cast<uint32_t>(uri.size()),
                              uri.data());
          xcb_convert_selection(fC, fWindow, A(5), A(7), A(7), time);
          xcb_flush(fC);
        }
      } else if (kind == XCB_SELECTION_NOTIFY) {
        const auto* n = reinterpret_cast<xcb_selection_notify_event_t*>(event);
        const std::string reply =
            n->property != XCB_ATOM_NONE ? PropertyText(fC, fWindow, n->property, true) : std::string();
        {
          std::lock_guard hold(mutex);
          answer = reply.size() == 1 ? reply[0] : '?';
        }
        Send(source, A(4), {fWindow, 1, A(6)});
        finished = true;
      }
      free(event);
    }
  }

  std::string fFolder;
  Mode fMode;
  xcb_connection_t* fC = nullptr;
  xcb_window_t fWindow = 0;
  std::vector<xcb_atom_t> fAtoms;
  std::atomic<bool> fStop{false};
  std::thread fThread;
};

/// The file a drag writes when asked, and what it was asked.
struct SavedFile {
  std::string bytes = "the photo's bytes";
  plat::OSStatus status = 0;
  std::vector<std::string> paths;
  static plat::OSStatus Save(uint32_t, const char* path, void* refCon, plat::DragRef) {
    auto* self = static_cast<SavedFile*>(refCon);
    self->paths.emplace_back(path);
    if (self->status == 0)
      std::ofstream(path) << self->bytes;
    return self->status;
  }
};

/// Whether some client holds the drag selection (Qt's drag has started).
bool DragRuns() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  bool owned = false;
  if (xcb_connection_has_error(c) == 0) {
    xcb_get_selection_owner_reply_t* r =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, Atom(c, "XdndSelection")), nullptr);
    owned = r != nullptr && r->owner != XCB_WINDOW_NONE;
    free(r);
  }
  xcb_disconnect(c);
  return owned;
}

/// The receiver's answers to the drag's positions as Qt's drag in this
/// process reads them (XdndStatus, seen on the main thread before Qt
/// handles it): how many came, and whether the last took the drop.
class StatusWatch : public QAbstractNativeEventFilter {
public:
  StatusWatch() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) == 0)
      fStatus = Atom(c, "XdndStatus");
    xcb_disconnect(c);
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~StatusWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || fStatus == XCB_ATOM_NONE)
      return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
      return false;
    const auto* m = static_cast<const xcb_client_message_event_t*>(message);
    if (m->type == fStatus) {
      accepted = (m->data.data32[1] & 1) != 0;
      ++answers;
    }
    return false;
  }
  std::atomic<int> answers{0};
  std::atomic<bool> accepted{false};

private:
  xcb_atom_t fStatus = XCB_ATOM_NONE;
};

/// Presses at (fromX, fromY) on a window of this program, as a drag out of
/// it starts, runs the drag, and, once it has started, moves the pointer
/// in steps to (toX, toY) and lets go there once the receiver has answered
/// a position there taking the drop (a receiver still laying its window
/// out may refuse it at first: the pointer then moves a pixel aside and
/// back, for Qt to ask again). The drag's answer.
plat::OSStatus DragTo(plat::DragRef drag, int fromX, int fromY, int toX, int toY) {
  QWindow source;
  source.setFlags(Qt::BypassWindowManagerHint | Qt::FramelessWindowHint);
  source.setGeometry(fromX - 20, fromY - 20, 40, 40);
  source.show();
  const bool exposed = WaitFor(
      [&]() {
        QCoreApplication::processEvents();
        return source.isExposed();
      },
      std::chrono::seconds(30));
  EXPECT_TRUE(exposed) << "the window the drag starts from never showed";
  Tool({"xdotool", "mousemove", std::to_string(fromX), std::to_string(fromY)});
  Tool({"xdotool", "mousedown", "1"});
  std::atomic<bool> started{false}, taken{false};
  StatusWatch answers;
  std::thread hand([&]() {
    started = WaitFor(DragRuns, std::chrono::seconds(30));
    const auto moveTo = [](int x, int y) { Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}); };
    for (int i = 1; i < 10; ++i) {
      const int before = answers.answers;
      moveTo(fromX + (toX - fromX) * i / 10, fromY + (toY - fromY) * i / 10);
      // A step over a receiver waits for its answer (outside one none
      // comes, and the step goes on after a moment).
      WaitFor([&]() { return answers.answers > before; }, std::chrono::milliseconds(200));
    }
    // The last step, then a pixel aside and back, until an answer to a
    // position there takes the drop.
    const auto until = Clock::now() + std::chrono::seconds(30);
    for (int aside = 0; Clock::now() < until; ++aside) {
      const int before = answers.answers;
      moveTo(toX + aside % 2, toY);
      if (WaitFor([&]() { return answers.answers > before; }, std::chrono::seconds(2)) && answers.accepted) {
        taken = true;
        break;
      }
    }
    Tool({"xdotool", "mouseup", "1"});
  });
  plat::RgnHandle outline = plat::NewRgn();
  plat::SetRectRgn(outline, static_cast<int16_t>(fromX - 16), static_cast<int16_t>(fromY - 16),
                   static_cast<int16_t>(fromX + 16), static_cast<int16_t>(fromY + 16));
  const plat::OSStatus status =
      plat::TrackDrag(drag, plat::Point{static_cast<int16_t>(fromY), static_cast<int16_t>(fromX)}, 0, outline);
  hand.join();
  plat::DisposeRgn(outline);
  EXPECT_TRUE(started) << "Qt's drag never took the drag selection";
  EXPECT_TRUE(taken) << "the receiver never answered a position at the drop's place taking the drop";
  return status;
}

/// A drag of one item that promises its node URI and offers the file.
plat::DragRef PromiseDrag(SavedFile& file, const std::string& name) {
  plat::DragRef drag = nullptr;
  EXPECT_EQ(plat::NewDrag(&drag), 0);
  EXPECT_EQ(plat::AddDragItemFlavor(drag, 1, plat::kDragFlavorTypeNodeURI, nullptr, 0, 0), 0);
  EXPECT_EQ(plat::SetDragItemDirectSave(drag, 1, name, &SavedFile::Save, &file), 0);
  return drag;
}

class DirectSaveOverX : public ::testing::Test {
protected:
  void SetUp() override {
    char templ[] = "/tmp/direct-save-XXXXXX";
    ASSERT_TRUE(::mkdtemp(templ));
    root = templ;
    folder = root + "/Pictures";
    stdfs::create_directories(folder);
  }
  void TearDown() override { stdfs::remove_all(root); }
  std::string root, folder;
};

TEST_F(DirectSaveOverX, AFileManagerThatNamesAPlaceInItsFolderGetsTheFileAndTheAnswerS) {
  FakeFileManager manager(folder, FakeFileManager::kSaveInFolder);
  ASSERT_TRUE(manager.Ready());
  SavedFile file;
  plat::DragRef drag = PromiseDrag(file, "IMG 0001.JPG");
  const int x = FakeFileManager::kLeft + 150, y = FakeFileManager::kTop + 150;
  EXPECT_EQ(DragTo(drag, 100, 500, x, y), 0) << "the receiver took the drop";
  EXPECT_TRUE(manager.entered);
  ASSERT_TRUE(WaitFor([&]() { return manager.finished.load(); }, std::chrono::seconds(30)))
      << "the fake file manager never had its answer";
  {
    std::lock_guard hold(manager.mutex);
    EXPECT_EQ(manager.name, "IMG 0001.JPG") << "the proposed name on the drag's source window";
    EXPECT_EQ(manager.nameType, "text/plain");
    EXPECT_EQ(manager.answer, 'S');
  }
  EXPECT_EQ(file.paths, std::vector<std::string>{folder + "/IMG 0001.JPG"});
  std::ifstream saved(folder + "/IMG 0001.JPG");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), file.bytes);
  EXPECT_EQ(plat::GetDragItemSaveResult(drag, 1), plat::kDragSaveDone)
      << "known when the drag returns";
  plat::DisposeDrag(drag);
}

TEST_F(DirectSaveOverX, APlaceThatIsNoLocalFileAnswersFAndAFailedSaveAnswersE) {
  struct Case {
    FakeFileManager::Mode mode;
    plat::OSStatus saveStatus;
    char answer;
    plat::EDragSave result;
  };
  for (const Case& c : {Case{FakeFileManager::kNameAWebPage, 0, 'F', plat::kDragSaveRefused},
                        Case{FakeFileManager::kSaveInFolder, -36, 'E', plat::kDragSaveFailed}}) {
    SCOPED_TRACE(std::string(1, c.answer));
    FakeFileManager manager(folder, c.mode);
    ASSERT_TRUE(manager.Ready());
    SavedFile file;
    file.status = c.saveStatus;
    plat::DragRef drag = PromiseDrag(file, "IMG_0002.JPG");
    EXPECT_EQ(DragTo(drag, 100, 500, FakeFileManager::kLeft + 150, FakeFileManager::kTop + 150), 0);
    ASSERT_TRUE(WaitFor([&]() { return manager.finished.load(); }, std::chrono::seconds(30)))
        << "the fake file manager never had its answer";
    std::lock_guard hold(manager.mutex);
    EXPECT_EQ(manager.answer, c.answer);
    EXPECT_EQ(plat::GetDragItemSaveResult(drag, 1), c.result);
    EXPECT_EQ(file.paths.size(), c.mode == FakeFileManager::kSaveInFolder ? 1u : 0u);
    plat::DisposeDrag(drag);
  }
}

/// Thunar's window, found by its title.
xcb_window_t FindWindowNamed(const std::string& part, int* x, int* y, int* w, int* h) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  xcb_window_t found = 0;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  std::vector<xcb_window_t> pending{screen->root};
  const xcb_atom_t netName = Atom(c, "_NET_WM_NAME");
  while (!pending.empty() && found == 0) {
    const xcb_window_t w0 = pending.back();
    pending.pop_back();
    const std::string title = PropertyText(c, w0, netName, false);
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w0), nullptr);
    const bool viewable = a != nullptr && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    if (viewable && title.find(part) != std::string::npos) {
      xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w0), nullptr);
      xcb_translate_coordinates_reply_t* t =
          xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w0, screen->root, 0, 0), nullptr);
      if (g != nullptr && t != nullptr) {
        *x = t->dst_x;
        *y = t->dst_y;
        *w = g->width;
        *h = g->height;
        found = w0;
      }
      free(g);
      free(t);
    }
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w0), nullptr);
    if (tree != nullptr) {
      const xcb_window_t* children = xcb_query_tree_children(tree);
      pending.insert(pending.end(), children, children + xcb_query_tree_children_length(tree));
    }
    free(tree);
  }
  xcb_disconnect(c);
  return found;
}

TEST_F(DirectSaveOverX, ThunarSavesTheOfferedFileIntoTheFolderItShows) {
  if (!Tool({"sh", "-c", "command -v thunar && command -v openbox && command -v dbus-run-session"}))
    GTEST_SKIP() << "thunar, openbox or dbus-run-session is not installed";
  const std::string home = root + "/home", runtime = root + "/runtime";
  stdfs::create_directories(home);
  stdfs::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const pid_t wm = Spawn({"openbox"}, root + "/openbox.log");
  const pid_t thunar = Spawn({"dbus-run-session", "--", "thunar", folder}, root + "/thunar.log");
  int x = 0, y = 0, w = 0, h = 0;
  const bool shown = WaitFor([&]() { return FindWindowNamed("Pictures", &x, &y, &w, &h) != 0; },
                             std::chrono::seconds(60));
  if (shown) {
    // Thunar may refuse the drop until it has laid its view out: the drag
    // lets go once it takes it.
    SavedFile file;
    plat::DragRef drag = PromiseDrag(file, "IMG_0003.JPG");
    // Press outside the window, let go in the middle of its file view.
    const int fromX = x + w + 20 < 1000 ? x + w + 20 : 5, fromY = y + h / 2;
    EXPECT_EQ(DragTo(drag, fromX, fromY, x + w / 2, y + h / 2 + 20), 0) << "Thunar took the drop";
    EXPECT_EQ(plat::GetDragItemSaveResult(drag, 1), plat::kDragSaveDone);
    EXPECT_TRUE(WaitFor([&]() { return stdfs::exists(folder + "/IMG_0003.JPG"); }, std::chrono::seconds(30)))
        << "no file in the folder Thunar shows";
    std::ifstream saved(folder + "/IMG_0003.JPG");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), file.bytes);
    plat::DisposeDrag(drag);
  }
  Stop(thunar);
  Stop(wm);
  ASSERT_TRUE(shown) << "Thunar's window never showed (see " << root << "/thunar.log)";
}

} // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "These tests need an X display (run them under xvfb-run).\n");
    return 1;
  }
  plat::InitEventLoop(0, nullptr, true);
  return RUN_ALL_TESTS();
}
