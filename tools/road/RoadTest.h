//===- tools/road/RoadTest.h - The frame of every road test ---------------===//
//
// Each road test gets a folder of its own, an X display of its own (with or
// without a window manager), a desk to act on it and a user's private
// folders. The programs it starts run as ProgramUser(), who owns that
// folder once a program starts. When a test fails, the screen as it was and every log of the
// test are kept in the build tree's road-artefacts/<suite>.<test>/ folder
// for a person to look at.
//
//===----------------------------------------------------------------------===//
#ifndef TOOLS_ROAD_ROADTEST_H
#define TOOLS_ROAD_ROADTEST_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tools/road/RoadDisplay.h"
#include "tools/road/RoadFixtures.h"
#include "tools/road/RoadInput.h"
#include "tools/road/RoadKelvra.h"
#include "tools/road/RoadProgram.h"
#include "tools/road/RoadText.h"

namespace road {

class RoadTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  /// The window manager of this test's display (none unless a test says).
  virtual WindowManager Manager() const { return WindowManager::None; }

  /// A log file of the test's folder, kept with the artefacts on failure.
  /// A log named "fetchora..." is Fetchora's output: at the end of the test
  /// it is read as ExpectQuiet reads a program's, unless the test read it so.
  std::string LogFile(const std::string& name);
  /// Saves the screen now as NAME.png among the artefacts (kept on failure).
  void Picture(const std::string& name);
  /// Keeps IMAGE as NAME.png among the artefacts (kept on failure).
  void Keep(const std::string& name, const Image& image) { pictures_.emplace_back(name, image); }
  /// Waits until nothing on the screen changes for QUIET (a wait for what
  /// does not follow a step: a second question, a second opening). A
  /// screen that does not settle within the short wait fails the test,
  /// saying so; the answer says whether it settled.
  bool WaitScreenStill(std::chrono::milliseconds quiet);
  /// Waits until the screen's area R, which shows WHAT ("the Batch Rename
  /// dialog"), stops changing for QUIET, as a step does before it reads or
  /// clicks what the area shows. An area still moving after the short wait
  /// fails the test, naming WHAT; the area's last picture either way.
  Image WaitAreaStill(const std::string& what, const Rect& r, std::chrono::milliseconds quiet);
  /// Fails the test for each complaint in PROGRAM's log.
  void ExpectQuiet(const Program& program, const std::string& what);
  /// Starts Kelvra on FOLDER with this test's user.
  std::unique_ptr<Kelvra> StartKelvra(const std::string& folder, const std::string& log = "kelvra",
                                      std::vector<std::string> wrapper = {});

  std::string root_;
  std::unique_ptr<Display> display_;
  std::unique_ptr<Desk> desk_;
  std::unique_ptr<Home> home_;

private:
  bool removeRoot_ = false;  // root_ lies outside the private test folder
  std::vector<std::string> logs_;
  std::vector<std::string> quietRead_;  // the logs ExpectQuiet has read
  std::vector<std::pair<std::string, Image>> pictures_;
};

/// A test run once without a window manager and once with openbox.
class RoadTestWithManagers : public RoadTest, public ::testing::WithParamInterface<WindowManager> {
protected:
  WindowManager Manager() const override { return GetParam(); }
};

/// "none", "openbox": names of the parameters above.
std::string ManagerName(const ::testing::TestParamInfo<WindowManager>& info);

}  // namespace road

#endif
