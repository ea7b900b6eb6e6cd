//===- application/dialogs/tests/VideoMemoryCheckTests.cpp ----------------===//
//
// The video-memory check of the accelerated views over given renderer
// answers and monitor counts, and the presentations' view choice asking it.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/dialogs/VideoMemoryCheck.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PreviewViewChoice.h"

namespace KelvraUI {
namespace {

std::optional<uint32_t> gMegabytes;
unsigned long gMonitors = 1;
int gQueries = 0;
std::vector<std::string> gLog;

std::optional<uint32_t> Query() {
  ++gQueries;
  return gMegabytes;
}
unsigned long Monitors() { return gMonitors; }
void Log(const char* line) { gLog.emplace_back(line); }

TEST(VideoMemory, SixtyFourMegabytesPerMonitorAllowOpenGLAndLessForcesSoftwareOnce) {
  // 128 MB on two monitors is exactly 64 each and passes, 127 falls just short. A size that cannot
  // be read still allows OpenGL but leaves a line in the log.
  const struct {
    std::optional<uint32_t> megabytes;
    unsigned long monitors;
    bool allowed;
    const char* log;
  } cases[] = {
      {128, 2, true, nullptr},
      {127, 2, false, "OpenGL detected less than 64 MB of VRAM per monitor, forcing software rendering"},
      {63, 0, false, "OpenGL detected less than 64 MB of VRAM per monitor, forcing software rendering"},
      {64, 0, true, nullptr}, // no monitor counts as one
      {std::nullopt, 1, true,
       "OpenGL video memory could not be read, leaving the choice of rendering to the preferences"},
  };
  for (const auto& c : cases) {
    gMegabytes = c.megabytes;
    gMonitors = c.monitors;
    // Counter and log are emptied before the check is made, so queries made by its constructor
    // would count as well.
    gQueries = 0;
    gLog.clear();
    OpenGLCheck check(&Query, &Monitors, &Log);
    EXPECT_EQ(check.IsAllowed(), c.allowed) << c.megabytes.value_or(0) << "/" << c.monitors;
    EXPECT_EQ(check.IsAllowed(), c.allowed) << "the same answer again";
    EXPECT_EQ(gQueries, 1) << "measured once";
    // Asserted, since the comparison below reads gLog[0], which must exist.
    ASSERT_EQ(gLog.size(), c.log != nullptr ? 1u : 0u) << c.megabytes.value_or(0) << "/" << c.monitors;
    if (c.log != nullptr)
      EXPECT_EQ(gLog[0], c.log);
  }
}

TEST(VideoMemory, ThePresentationsViewChoiceAsksTheProgramsCheck) {
  EXPECT_EQ(GetPreviewViewChoice().PassesGraphicsCheck(), IsOpenGLAllowed());
}

} // namespace
} // namespace KelvraUI
