// RestRoadTests.cpp - The program at rest: once a folder is shown and its
// work is done, nobody touching it, it sleeps.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "tools/road/RoadTest.h"

namespace fs = std::filesystem;
using namespace road;

namespace {

// The voluntary context switches of every thread of PID (one each time a
// thread slept and was woken; preemptions say how busy the machine is), and
// its CPU time in clock ticks.
struct Activity {
  uint64_t switches = 0;
  uint64_t ticks = 0;
};

Activity ActivityOf(pid_t pid) {
  Activity a;
  const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  for (const fs::directory_entry& task : fs::directory_iterator(tasks, ec)) {
    std::ifstream status(task.path() / "status");
    std::string key;
    uint64_t value = 0;
    for (std::string line; std::getline(status, line);) {
      std::istringstream in(line);
      if (in >> key >> value && key == "voluntary_ctxt_switches:")
        a.switches += value;
    }
  }
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command's closing parenthesis; utime and stime
  // are the 14th and 15th of the line.
  std::istringstream rest(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 15 && rest >> field; ++i)
    if (i >= 14)
      a.ticks += std::stoull(field);
  return a;
}

class RestRoad : public RoadTest {
protected:
  void TearDown() override {
    if (HasFailure()) Picture("at-rest");
    if (kelvra_) {
      EXPECT_TRUE(kelvra_->Prog().Running()) << "kelvra ended";
      if (kelvra_->Prog().Running()) {
        EXPECT_TRUE(kelvra_->Quit().Clean());
      }
      ExpectQuiet(kelvra_->Prog(), "kelvra");
    }
    RoadTest::TearDown();
  }

  std::unique_ptr<Kelvra> kelvra_;
};

// A folder of more photos than the thumbnails kept in memory: once the
// thumbnails are made and the pane has kept what it can of them, the
// program wakes a few times a second at most. A regression guard with a
// generous limit, not a measure of speed: a timer or a thread that ticks on
// without work wakes it fifty times a second or more.
TEST_F(RestRoad, AShownFolderWhoseWorkIsDoneSleeps) {
  const std::string folder = root_ + "/Pictures";
  fs::create_directories(folder);
  const std::string seed = root_ + "/seed.jpg";
  MakePhoto(seed, Rgb{128, 128, 128}, 96, 64);
  for (int i = 0; i < 400; ++i) fs::copy_file(seed, folder + "/view-" + std::to_string(10000 + i) + ".jpg");
  const std::vector<Rgb>& colours = SignatureColours();
  std::vector<Photo> first;
  for (int i = 0; i < 2; ++i) {
    const std::string name = "beach-" + std::to_string(i + 1) + ".jpg";
    MakePhoto(folder + "/" + name, colours[i], 320, 240, i + 1);
    first.push_back(Photo{name, folder + "/" + name, colours[i], ""});
  }

  kelvra_ = StartKelvra(folder, "kelvra");
  kelvra_->Resize(1200, 760);
  std::string missing;
  ASSERT_TRUE(kelvra_->WaitThumbnails(first, kLongWait, &missing)) << missing;

  // Its work is done when it spends under 40 ms of CPU in 2 s.
  const pid_t pid = kelvra_->Prog().Pid();
  const long tick = sysconf(_SC_CLK_TCK);
  bool rested = false;
  for (auto until = std::chrono::steady_clock::now() + kLongWait; !rested && std::chrono::steady_clock::now() < until;) {
    const Activity a = ActivityOf(pid);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    rested = (ActivityOf(pid).ticks - a.ticks) * 1000 / static_cast<uint64_t>(tick) < 40;
  }
  ASSERT_TRUE(rested) << "kelvra kept working for " << kLongWait.count() << " s";

  constexpr int kSeconds = 6;
  const Activity a = ActivityOf(pid);
  std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
  const Activity b = ActivityOf(pid);
  ASSERT_GT(b.switches, 0u) << "no threads of kelvra were read";
  const double perSecond = static_cast<double>(b.switches - a.switches) / kSeconds;
  EXPECT_LT(perSecond, 20.0) << "wake-ups a second at rest";
}

} // namespace
