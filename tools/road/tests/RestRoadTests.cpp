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

// The voluntary context switches of every thread of PID: one each time a
// thread slept and was woken (preemptions say how busy the machine is).
uint64_t SwitchesOf(pid_t pid) {
  uint64_t switches = 0;
  const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  for (const fs::directory_entry& task : fs::directory_iterator(tasks, ec)) {
    std::ifstream status(task.path() / "status");
    std::string key;
    uint64_t value = 0;
    for (std::string line; std::getline(status, line);) {
      std::istringstream in(line);
      if (in >> key >> value && key == "voluntary_ctxt_switches:")
        switches += value;
    }
  }
  return switches;
}

class RestRoad : public RoadTest {
protected:
  void TearDown() override {
    if (HasFailure()) Picture("at-rest");
    if (kelvra_) {
      EXPECT_TRUE(kelvra_->Prog().Running())
          << "kelvra ended: " << kelvra_->Prog().Proc().Ended().value_or(road::Ending{}).Describe();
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
  ASSERT_TRUE(kelvra_->WaitRested(kLongWait)) << "kelvra kept working for " << kLongWait.count() << " s";

  // A window of six seconds under the limit, within a bound: on a loaded
  // machine a program starved of the processor reads as rested while its
  // work still goes on, but one that ticks on without work never has a
  // quiet window.
  const pid_t pid = kelvra_->Prog().Pid();
  constexpr int kSeconds = 6;
  double perSecond = 0;
  const auto end = std::chrono::steady_clock::now() + kLongWait;
  do {
    const uint64_t before = SwitchesOf(pid);
    std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
    const uint64_t after = SwitchesOf(pid);
    ASSERT_GT(after, 0u) << "no threads of kelvra were read";
    perSecond = static_cast<double>(after - before) / kSeconds;
  } while (perSecond >= 20.0 && std::chrono::steady_clock::now() < end);
  EXPECT_LT(perSecond, 20.0) << "wake-ups a second at rest, in the last of the windows of " << kSeconds
                             << " s measured for " << kLongWait.count() << " s";
}

} // namespace
