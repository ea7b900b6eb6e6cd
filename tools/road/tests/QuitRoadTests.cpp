// QuitRoadTests.cpp - Kelvra ends when a person quits it, also on a busy desktop.
#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <sstream>
#include <thread>

#include "tools/road/RoadTest.h"

using namespace road;

namespace {

class QuitRoad : public RoadTest {
protected:
  WindowManager Manager() const override { return WindowManager::Openbox; }
  // Whether a window inside the browser window (mapped or not) holds a part
  // of Kelvra's own larger than a point: a panel's page, laid out.
  bool PageLaidOut() {
    const Output tree = road::Run({"xwininfo", "-root", "-tree"}, display_->With(BaseEnvironment()));
    std::istringstream lines(tree.out);
    std::string line;
    size_t browserIndent = std::string::npos;
    static const std::regex part("^ *0x[0-9a-f]+ \"kelvra\": \\(\"kelvra\" \"kelvra\"\\)  (\\d+)x(\\d+)");
    while (std::getline(lines, line)) {
      const size_t indent = line.find_first_not_of(' ');
      if (line.find(" - Tovik Kelvra\"") != std::string::npos) {
        browserIndent = indent;
        continue;
      }
      if (browserIndent == std::string::npos) continue;
      if (indent <= browserIndent) {
        browserIndent = std::string::npos;
        continue;
      }
      std::smatch m;
      if (std::regex_search(line, m, part) && std::stoi(m[1]) > 1 && std::stoi(m[2]) > 1) return true;
    }
    return false;
  }
  // The windows the window manager frames, as it lists them.
  std::vector<unsigned long> Framed() {
    const Output list = road::Run({"xprop", "-root", "_NET_CLIENT_LIST"}, display_->With(BaseEnvironment()));
    std::vector<unsigned long> out;
    static const std::regex id("0x[0-9a-f]+");
    for (std::sregex_iterator i(list.out.begin(), list.out.end(), id), end; i != end; ++i)
      out.push_back(std::stoul(i->str(), nullptr, 16));
    return out;
  }
};

// The window manager is slow to answer while Kelvra starts and lays out the
// web page of its Export panel: the page stays inside the browser window,
// shows no window of its own, and Ctrl+Q quits.
TEST_F(QuitRoad, APageMadeWhileTheDesktopIsBusyLeavesCtrlQToTheWindow) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 1, false);
  SkipFirstStartQuestion(*home_);
  display_->HoldManager(true);
  // The window manager goes on once the page is laid out (or the program
  // has gone on without it for long).
  std::atomic<bool> started{false}, laidOut{false};
  std::thread release([&] {
    WaitUntil([&] { return started || (laidOut = PageLaidOut()); }, kShortWait, std::chrono::milliseconds(50));
    display_->HoldManager(false);
  });
  struct Join {
    std::atomic<bool>& started;
    std::thread& thread;
    ~Join() {
      started = true;
      thread.join();
    }
  } join{started, release};
  Kelvra kelvra(*desk_, *home_, folder.path, LogFile("kelvra"));
  EXPECT_TRUE(laidOut) << "no page was laid out inside the browser window";
  ASSERT_TRUE(kelvra.WaitThumbnails(folder.photos, kLongWait));
  kelvra.Settle();
  EXPECT_EQ(Framed(), std::vector<unsigned long>{kelvra.Browser().id}) << "the window manager frames more windows";
  const Ending end = kelvra.Quit();
  EXPECT_TRUE(end.Clean()) << end.Describe();
}

}  // namespace
