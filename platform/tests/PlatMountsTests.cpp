//===- platform/tests/PlatMountsTests.cpp ---------------------------------===//
//
// Tests of the mountinfo line reader, the volume-list diff and starting
// and stopping the mount monitor. Mount events themselves are seen end to
// end by the computer model's tests, in a mount namespace of their own.
//
//===----------------------------------------------------------------------===//
#include "platform/fs/PlatMounts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plat::fs::MountInfoLine;
using plat::fs::ParseMountInfoLine;

TEST(PlatMounts, ReadsTheKernelsLines) {
  MountInfoLine m;
  ASSERT_TRUE(ParseMountInfoLine("36 35 98:0 /mnt1 /mnt/parent\\040dir rw,noatime master:1 - "
                                 "ext3 /dev/root rw,errors=continue",
                                 m));
  EXPECT_EQ(m.id, 36);
  EXPECT_EQ(m.parentId, 35);
  EXPECT_EQ(m.major, 98u);
  EXPECT_EQ(m.minor, 0u);
  EXPECT_EQ(m.root, "/mnt1");
  EXPECT_EQ(m.mountPoint, "/mnt/parent dir");
  EXPECT_EQ(m.options, "rw,noatime");
  EXPECT_FALSE(m.readOnly);
  EXPECT_EQ(m.fsType, "ext3");
  EXPECT_EQ(m.source, "/dev/root");
  EXPECT_EQ(m.superOptions, "rw,errors=continue");

  // No optional fields, a read-only mount, a backslash and a tab escaped.
  ASSERT_TRUE(ParseMountInfoLine(
      "22 1 0:21 / /run/media/me/A\\134B\\011C ro,nosuid - vfat /dev/sdb1 rw", m));
  EXPECT_EQ(m.mountPoint, "/run/media/me/A\\B\tC");
  EXPECT_TRUE(m.readOnly);
  EXPECT_EQ(m.fsType, "vfat");
  // Without super options.
  ASSERT_TRUE(ParseMountInfoLine("1 0 8:1 / / rw - ext4 /dev/sda1", m));
  EXPECT_EQ(m.superOptions, "");
  // Several optional fields.
  ASSERT_TRUE(ParseMountInfoLine("5 1 0:5 / /a rw shared:1 master:2 propagate_from:3 - tmpfs "
                                 "none rw",
                                 m));
  EXPECT_EQ(m.fsType, "tmpfs");
  EXPECT_EQ(m.source, "none");
}

TEST(PlatMounts, RefusesWhatIsNoMountRecord) {
  const char* const bad[] = {
      "",
      "36 35 98:0 /mnt1 /mnt rw",                    // no separator
      "36 35 98:0 /mnt1 /mnt rw -",                  // nothing after it
      "36 35 98:0 /mnt1 /mnt rw - ext3",             // no source
      "x 35 98:0 / /mnt rw - ext3 /dev/root rw",     // id
      "36 35 98 / /mnt rw - ext3 /dev/root rw",      // device without colon
      "36 35 98:x / /mnt rw - ext3 /dev/root rw",    // minor
      "36 35 99999999999:0 / /mnt rw - ext3 a rw",   // major too large
      "36 35 98:0 / mnt rw - ext3 /dev/root rw",     // relative mount point
      "36 35 98:0 / /mnt rw -  /dev/root rw",        // empty type
      "36  35 98:0 / /mnt rw - ext3 /dev/root rw",   // doubled blank
  };
  for (const char* line : bad) {
    MountInfoLine m;
    EXPECT_FALSE(ParseMountInfoLine(line, m)) << line;
  }
}

TEST(PlatMounts, UnescapesOnlyOctalTriples) {
  EXPECT_EQ(plat::fs::UnescapeMountField("a\\040b"), "a b");
  EXPECT_EQ(plat::fs::UnescapeMountField("a\\04"), "a\\04");   // cut short
  EXPECT_EQ(plat::fs::UnescapeMountField("a\\089"), "a\\089"); // not octal
  EXPECT_EQ(plat::fs::UnescapeMountField("a\\477"), "a\\477"); // above one byte
  EXPECT_EQ(plat::fs::UnescapeMountField("\\134\\134"), "\\\\");
}

TEST(PlatMounts, DiffGivesUnmountsThenMounts) {
  using Events = std::vector<std::pair<uint32_t, int16_t>>;
  EXPECT_EQ(plat::fs::DiffVolumeLists({-100, -101, -102}, {-100, -102, -104, -103}),
            (Events{{2, -101}, {1, -104}, {1, -103}}));
  EXPECT_TRUE(plat::fs::DiffVolumeLists({-100, -101}, {-101, -100}).empty());
}

TEST(PlatMounts, MonitorStartsOnceAndStops) {
  ASSERT_FALSE(plat::fs::ListVolumeRefNums().empty()); // "/" at least
  ASSERT_TRUE(plat::fs::StartMountMonitor());
  EXPECT_TRUE(plat::fs::StartMountMonitor());
  EXPECT_TRUE(plat::fs::IsMountMonitorRunning());
  plat::fs::StopMountMonitor();
  EXPECT_FALSE(plat::fs::IsMountMonitorRunning());
  plat::fs::StopMountMonitor();
  ASSERT_TRUE(plat::fs::StartMountMonitor());
  plat::fs::StopMountMonitor();
}

} // namespace
