// HostileFilesRoadTests.cpp - What pictures of a few bytes in a browsed
// folder cannot make Kelvra take.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/road/RoadTest.h"

namespace fs = std::filesystem;
using namespace road;

namespace {

/// A line of /proc/PID/status ("VmPeak", "VmSize") in megabytes; -1 unread.
long StatusMB(pid_t pid, const char* key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(in, line))
    if (line.compare(0, prefix.size(), prefix) == 0)
      return std::stol(line.substr(prefix.size())) / 1024;
  return -1;
}

std::string BigEndian(uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

} // namespace

class HostileFilesRoad : public RoadTest {};

// PNGs of 57 bytes whose text or palette chunk declares 1.86 GB, and JPEGs
// of 883 bytes whose frames claim 65535 x 65535 and 30000 x 30000, lie
// beside two photos. Kelvra shows the photos, makes what it can of the rest
// and rests; it never took the address space the files declare (the
// allocation need not be touched to count: its peak shows it).
TEST_F(HostileFilesRoad, PicturesOfAFewBytesClaimingGigabytesTakeNoMemory) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Shared", 2, false);
  // Signature, and the header of a one-pixel RGB picture with its CRC.
  const std::string head = std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR", 16) +
                           std::string("\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00\x00\x00\x90\x77\x53\xde", 17);
  for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT"})
    std::ofstream(folder.path + "/chunk-" + type + ".png", std::ios::binary)
        << head << BigEndian(1862271013u) << type << std::string("Comment\0abcdefgh", 16);
  const std::string data = std::string(KELVRA_ROAD_SOURCE_DIR) + "/formats/handlers/tests/data/";
  for (const char* name : {"frame-65535x65535.jpg", "frame-30000x30000.jpg"})
    fs::copy_file(data + name, folder.path + "/" + name);

  SkipFirstStartQuestion(*home_);
  std::unique_ptr<Kelvra> kelvra = StartKelvra(folder.path);
  kelvra->Resize(1400, 900);
  ASSERT_TRUE(kelvra->WaitThumbnails(folder.photos, kLongWait));
  ASSERT_TRUE(kelvra->WaitRested(kLongWait)) << "kelvra is still working";
  ASSERT_TRUE(kelvra->Prog().Running()) << "kelvra ended";
  const pid_t pid = kelvra->Prog().Pid();
  const long peak = StatusMB(pid, "VmPeak"), size = StatusMB(pid, "VmSize");
  ASSERT_GT(peak, 0);
  ASSERT_GT(size, 0);
  EXPECT_LT(peak - size, 200) << "kelvra's address space rose to " << peak << " MB and is " << size << " MB now";
  EXPECT_TRUE(kelvra->Quit().Clean());
  ExpectQuiet(kelvra->Prog(), "kelvra");
}
