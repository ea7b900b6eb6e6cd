// ZoomRoadTests.cpp - A browser window kept maximised opens maximised by the window manager.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tools/road/RoadTest.h"

using namespace road;

namespace {

class ZoomRoad : public RoadTest {
protected:
  WindowManager Manager() const override { return WindowManager::Openbox; }

  /// The words of property NAME of window ID (the root window for 0), as
  /// xprop prints them after "=".
  std::string Property(unsigned long id, const std::string& name) {
    std::vector<std::string> argv{"xprop"};
    if (id == 0) {
      argv.push_back("-root");
    } else {
      argv.push_back("-id");
      argv.push_back(std::to_string(id));
    }
    argv.push_back(name);
    const Output out = road::Run(argv, display_->With(BaseEnvironment()));
    const size_t equals = out.out.find('=');
    return equals == std::string::npos ? std::string() : out.out.substr(equals + 1);
  }
  static std::vector<int> Numbers(const std::string& text) {
    std::vector<int> out;
    static const std::regex number("-?[0-9]+");
    for (std::sregex_iterator i(text.begin(), text.end(), number), end; i != end; ++i)
      out.push_back(std::stoi(i->str()));
    return out;
  }
};

// Kelvra keeps a browser window that was maximised as maximised; on the next
// start it asks the window manager to maximise the window, and the manager
// gives the window's frame the whole work area.
TEST_F(ZoomRoad, ABrowserWindowKeptMaximisedOpensFillingTheWorkArea) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 1, false);
  SkipFirstStartQuestion(*home_);
  std::filesystem::create_directories(home_->config);
  std::ofstream(home_->config + "/com.tovik.Kelvra.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
         "\t<key>maximized</key>\n\t<true/>\n"
         "</dict>\n</plist>\n";
  auto kelvra = StartKelvra(folder.path);
  const unsigned long id = kelvra->Browser().id;

  std::string state;
  std::vector<int> work, frame;
  Rect client;
  const bool filled = WaitUntil(
      [&] {
        state = Property(id, "_NET_WM_STATE");
        work = Numbers(Property(0, "_NET_WORKAREA"));
        const std::vector<int> extents = Numbers(Property(id, "_NET_FRAME_EXTENTS"));
        const auto now = desk_->Refresh(kelvra->Browser());
        if (work.size() < 4 || extents.size() != 4 || !now) return false;
        client = now->frame;
        // left, right, top, bottom
        frame = {client.x - extents[0], client.y - extents[2], client.width + extents[0] + extents[1],
                 client.height + extents[2] + extents[3]};
        return state.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
               state.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos &&
               std::vector<int>(work.begin(), work.begin() + 4) == frame;
      },
      kShortWait);
  std::ostringstream seen;
  for (int v : frame) seen << v << ' ';
  seen << "in work area ";
  for (size_t i = 0; i < work.size() && i < 4; ++i) seen << work[i] << ' ';
  EXPECT_TRUE(filled) << "the window's frame is " << seen.str() << "with state " << state;
  Picture("maximised");
  const Ending end = kelvra->Quit();
  EXPECT_TRUE(end.Clean()) << end.Describe();
}

}  // namespace
