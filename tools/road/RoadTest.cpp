//===- tools/road/RoadTest.cpp - The frame of every road test -------------===//

#include "tools/road/RoadTest.h"

#include "tools/road/RoadCensus.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace road {
namespace {

std::string ArtefactFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
#ifdef KELVRA_ROAD_ARTEFACTS
  const std::string base = KELVRA_ROAD_ARTEFACTS;
#else
  const std::string base = "road-artefacts";
#endif
  return base + "/" + name;
}

}  // namespace

std::string ManagerName(const ::testing::TestParamInfo<WindowManager>& info) { return Name(info.param); }

void RoadTest::SetUp() {
  // The user's umask as most desktops set it, so that modes on disk can be
  // checked.
  umask(022);
  const char* test_root = std::getenv("KELVRA_TEST_ROOT");
  // One folder per test, also when one process runs several.
  std::string name = ArtefactFolder();
  name = name.substr(name.rfind('/') + 1);
  if (IsOtherUser(ProgramUser())) {
    // The programs' user cannot pass through the test process's private
    // folder: the test's own lies in /tmp, and goes with the test.
    std::string made = "/tmp/road-" + name + ".XXXXXX";
    if (!mkdtemp(made.data())) throw std::runtime_error("road: cannot make a folder in /tmp for " + name);
    root_ = made;
    removeRoot_ = true;
  } else {
    root_ = std::string(test_root ? test_root : "/tmp") + "/road-" + name;
  }
  fs::create_directories(root_);
  display_ = std::make_unique<Display>(root_ + "/x", 1600, 1000, Manager());
  desk_ = std::make_unique<Desk>(*display_);
  // The programs' user owns the test's folder, as a person owns the
  // folders they browse.
  home_ = std::make_unique<Home>(root_ + "/user", root_);
}

void RoadTest::TearDown() {
  // Fetchora's output says nothing went wrong, as Kelvra's is read by the
  // tests that start it; the same rule, for every Fetchora a test started.
  for (const std::string& log : logs_)
    if (fs::path(log).filename().string().rfind("fetchora", 0) == 0 &&
        std::find(quietRead_.begin(), quietRead_.end(), log) == quietRead_.end())
      for (const auto& line : ComplaintsIn(ReadFile(log)))
        ADD_FAILURE() << fs::path(log).stem().string() << " complained: " << line;
  // Every text a program drew or put in a menu reads as finished.
  if (home_)
    for (const auto& line : home_->ShownTextFaults()) ADD_FAILURE() << "shown unfinished, " << line;
  // Each command the census says this test chooses, it chose, by the
  // census's path (a test that failed already is not told so again).
  if (home_ && !HasFailure() && !IsSkipped()) {
#ifdef KELVRA_ROAD_CENSUS
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string test = std::string(info->test_suite_name()) + "." + info->name();
    for (const auto& line : UnchosenRows(ReadCensus(KELVRA_ROAD_CENSUS), test, ReadFile(home_->chosenCommands)))
      ADD_FAILURE() << line;
#endif
  }
#ifdef KELVRA_ROAD_CHOSEN
  // What each test chose, kept in the build tree for whoever points a
  // census row at a test.
  if (home_ && !IsSkipped()) {
    std::string name = ArtefactFolder();
    name = name.substr(name.rfind('/') + 1);
    std::error_code ec;
    const std::string kept = std::string(KELVRA_ROAD_CHOSEN) + "/" + name + ".log";
    fs::create_directories(KELVRA_ROAD_CHOSEN, ec);
    fs::remove(kept, ec);
    fs::copy_file(home_->chosenCommands, kept, ec);
  }
#endif
  if (home_ && HasFailure()) {
    logs_.push_back(home_->shownTexts);
    logs_.push_back(home_->elidedTexts);
    logs_.push_back(home_->chosenCommands);
  }
  if (HasFailure() && display_) {
    const std::string keep = ArtefactFolder();
    std::error_code ec;
    fs::remove_all(keep, ec);
    fs::create_directories(keep, ec);
    desk_->Grab().SavePng(keep + "/screen-at-end.png");
    for (const auto& [name, pic] : pictures_) pic.SavePng(keep + "/" + name + ".png");
    for (const auto& log : logs_) fs::copy_file(log, keep + "/" + fs::path(log).filename().string(),
                                                fs::copy_options::overwrite_existing, ec);
    std::cerr << "road: the screen and the logs are kept in " << keep << "\n";
  }
  desk_.reset();
  display_.reset();
  if (removeRoot_) {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
}

std::string RoadTest::LogFile(const std::string& name) {
  const std::string path = root_ + "/" + name + ".log";
  logs_.push_back(path);
  return path;
}

void RoadTest::Picture(const std::string& name) { pictures_.emplace_back(name, desk_->Grab()); }

bool RoadTest::WaitScreenStill(std::chrono::milliseconds quiet) {
  bool settled = false;
  WaitStill(display_->FrameBuffer(), {0, 0, display_->Width(), display_->Height()}, quiet, kShortWait, &settled);
  if (!settled) {
    ADD_FAILURE() << "the screen did not stay still for " << quiet.count() << " ms within "
                  << std::chrono::duration_cast<std::chrono::seconds>(kShortWait).count() << " s";
    Picture("not-still");
  }
  return settled;
}

Image RoadTest::WaitAreaStill(const std::string& what, const Rect& r, std::chrono::milliseconds quiet) {
  bool settled = false;
  Image last = WaitStill(display_->FrameBuffer(), r, quiet, kShortWait, &settled);
  if (!settled) {
    ADD_FAILURE() << what << " (" << r.Describe() << ") was not still for " << quiet.count() << " ms within "
                  << std::chrono::duration_cast<std::chrono::seconds>(kShortWait).count() << " s";
    Picture("not-still");
  }
  return last;
}

void RoadTest::ExpectQuiet(const Program& program, const std::string& what) {
  quietRead_.push_back(program.LogPath());
  for (const auto& line : program.Complaints()) ADD_FAILURE() << what << " complained: " << line;
}

std::unique_ptr<Kelvra> RoadTest::StartKelvra(const std::string& folder, const std::string& log,
                                              std::vector<std::string> wrapper) {
  return std::make_unique<Kelvra>(*desk_, *home_, folder, LogFile(log), std::move(wrapper));
}

}  // namespace road
