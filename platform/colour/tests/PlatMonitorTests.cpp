// Tests of the monitors and their profiles, headless and under Xvfb.
#include "platform/colour/PlatColour.h"
#include "platform/colour/PlatMonitors.h"
#include "platform/colour/PlatMonitorsTesting.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace plat::colour;

namespace {

// Looks up a profile of its own for the code and releases it before returning, so the caller still
// has to release p. The array type accepts just a four-character literal with its terminator.
bool SameAs(YCX_Profile p, const char (&code)[5]) {
  YCX_Profile q = nullptr;
  YCX_ProfileFromCodeProc2(uint32_t(YCXCode(code)), &q);
  bool equal = false;
  YCX_ProfilesEqualProc2(p, q, &equal);
  YCX_UnReferenceProfileProc2(q);
  return equal;
}

/// A private X server for one test; DISPLAY points at it while it runs.
class Xvfb {
public:
  Xvfb() {
    if (access("/usr/bin/Xvfb", X_OK) != 0)
      return;
    // With -displayfd the server picks a free display number itself and writes it to the pipe, so
    // no number is fixed here that another server might hold.
    int fds[2];
    if (pipe(fds) != 0)
      return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset",
            static_cast<char*>(nullptr));
      // The child is a copy of the test process: exit would run the parent's exit handlers and
      // flush its buffered output a second time.
      _exit(127);
    }
    // While the parent held this end open, the read below would not see the end of the pipe if the
    // server died without writing.
    close(fds[1]);
    char buffer[32] = {};
    ssize_t n = 0, got;
    // The number can arrive in pieces, so reading goes on to the newline. "99\n" gives n = 3, and
    // dropping the newline makes DISPLAY ":99".
    while (n < 31 && (got = read(fds[0], buffer + n, size_t(31 - n))) > 0) {
      n += got;
      if (buffer[n - 1] == '\n')
        break;
    }
    close(fds[0]);
    if (n > 0) {
      const char* old = std::getenv("DISPLAY");
      oldDisplay_ = old ? old : "";
      hadDisplay_ = old != nullptr;
      setenv("DISPLAY", (":" + std::string(buffer, size_t(n - 1))).c_str(), 1);
      running_ = true;
    }
  }
  ~Xvfb() {
    // Tested apart from running_, as a child that started but reported no number must still be
    // ended and reaped.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (running_) {
      if (hadDisplay_)
        setenv("DISPLAY", oldDisplay_.c_str(), 1);
      else
        unsetenv("DISPLAY");
    }
  }
  bool Running() const { return running_; }

  void SetRootProperty(const std::string& name, const std::vector<uint8_t>& bytes) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.c_str()), nullptr);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom->atom, XCB_ATOM_CARDINAL, 8,
                        uint32_t(bytes.size()), bytes.data());
    free(atom);
    xcb_aux_sync_free(c);
  }

private:
  // Waiting for a reply makes sure the server has handled the earlier property change before the
  // connection closes.
  static void xcb_aux_sync_free(xcb_connection_t* c) {
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
  }
  pid_t pid_ = -1;
  bool running_ = false;
  // Tells a DISPLAY that was unset from one that was empty, which oldDisplay_ alone cannot.
  bool hadDisplay_ = false;
  std::string oldDisplay_;
};

} // namespace

TEST(PlatMonitors, WithoutADisplayTheMainMonitorStandsAloneAndShowsSRGB) {
  const char* old = std::getenv("DISPLAY");
  // Copied because the pointer from getenv need not outlive the unsetenv below.
  const std::string saved = old ? old : "";
  unsetenv("DISPLAY");
  const std::vector<MonitorInfo> monitors = Monitors();
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_EQ(monitors[0].left, 0);
  EXPECT_GT(monitors[0].right, 0);
  YCX_Profile p = nullptr;
  ASSERT_EQ(YCX_MonitorProfileProc2(1, &p), 0);
  EXPECT_TRUE(SameAs(p, "sRGB"));
  YCX_UnReferenceProfileProc2(p);
  if (old)
    setenv("DISPLAY", saved.c_str(), 1);

  SetMonitorsForTesting(std::vector<MonitorInfo>{{0, 0, 100, 100, 0}, {100, 0, 200, 100, 1}});
  EXPECT_EQ(Monitors().size(), 2u);
  SetMonitorsForTesting(std::nullopt);
}

TEST(PlatMonitors, TheRootPropertyOfADisplayGivesItsProfile) {
  Xvfb server;
  if (!server.Running())
    GTEST_SKIP() << "no Xvfb";
  const std::vector<MonitorInfo> monitors = Monitors();
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_EQ(monitors[0].right, 640);
  EXPECT_EQ(monitors[0].bottom, 480);

  YCX_Profile zq = nullptr;
  YCX_ProfileFromCodeProc2(uint32_t(YCXCode("ZQ98")), &zq);
  uint32_t size = 0;
  YCX_ProfileSizeProc2(zq, &size);
  std::vector<uint8_t> bytes(size);
  YCX_ProfileDataProc2(zq, bytes.data(), size);
  YCX_UnReferenceProfileProc2(zq);
  server.SetRootProperty("_ICC_PROFILE_1", bytes);
  server.SetRootProperty("_ICC_PROFILE_2", std::vector<uint8_t>(500, 0x41)); // refused bytes

  YCX_Profile p = nullptr;
  ASSERT_EQ(YCX_MonitorProfileProc2(1, &p), 0);
  EXPECT_TRUE(SameAs(p, "ZQ98"));
  YCX_UnReferenceProfileProc2(p);
  // Id 2 has a property whose bytes are no profile, and 0 and 3 were given none; sRGB is expected
  // for all three.
  for (uint32_t id : {0u, 2u, 3u}) {
    ASSERT_EQ(YCX_MonitorProfileProc2(id, &p), 0);
    EXPECT_TRUE(SameAs(p, "sRGB")) << id;
    YCX_UnReferenceProfileProc2(p);
  }
}
