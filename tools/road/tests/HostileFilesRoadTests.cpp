// HostileFilesRoadTests.cpp - What pictures of a few bytes in a browsed
// folder cannot make Kelvra take.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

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

/// A PNG of 57 bytes: a one-pixel picture's signature and header, then a
/// chunk of TYPE that declares 1.86 GB and holds 16 bytes.
std::string ChunkBomb(const char* type) {
  const std::string head = std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR", 16) +
                           std::string("\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00\x00\x00\x90\x77\x53\xde", 17);
  return head + BigEndian(1862271013u) + type + std::string("Comment\0abcdefgh", 16);
}

constexpr const char* kChunkTypes[] = {"tEXt", "zTXt", "iTXt", "sPLT"};

/// Waits until PID spends under 40 ms of CPU in 2 s; false after TIMEOUT.
bool WaitRested(pid_t pid, std::chrono::milliseconds timeout) {
  const uint64_t perSecond = static_cast<uint64_t>(sysconf(_SC_CLK_TCK));
  for (auto until = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < until;) {
    const uint64_t before = road::CpuTicksOf(pid);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    if ((road::CpuTicksOf(pid) - before) * 1000 / perSecond < 40)
      return true;
  }
  return false;
}

/// Expects PID's peak of address space to be within LIMIT MB of its size now.
void ExpectNoPeak(pid_t pid, const std::string& what, long limit) {
  const long peak = StatusMB(pid, "VmPeak"), size = StatusMB(pid, "VmSize");
  ASSERT_GT(peak, 0) << what;
  ASSERT_GT(size, 0) << what;
  EXPECT_LT(peak - size, limit) << what << "'s address space rose to " << peak << " MB and is " << size << " MB now";
}

} // namespace

class HostileFilesRoad : public RoadTest {};

// PNGs of 57 bytes whose text or palette chunk declares 1.86 GB, and JPEGs
// of 883 bytes whose frames claim 65535 x 65535 and 30000 x 30000, lie
// beside two photos. Kelvra shows the photos, makes what it can of the rest
// and rests; it never took the address space the files declare (the
// allocation need not be touched to count: its peak shows it).
TEST_F(HostileFilesRoad, PicturesOfAFewBytesClaimingGigabytesTakeNoMemory) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Shared", 2, false);
  for (const char* type : kChunkTypes)
    std::ofstream(folder.path + "/chunk-" + type + ".png", std::ios::binary) << ChunkBomb(type);
  const std::string data = std::string(KELVRA_ROAD_SOURCE_DIR) + "/formats/handlers/tests/data/";
  for (const char* name : {"frame-65535x65535.jpg", "frame-30000x30000.jpg"})
    fs::copy_file(data + name, folder.path + "/" + name);

  SkipFirstStartQuestion(*home_);
  std::unique_ptr<Kelvra> kelvra = StartKelvra(folder.path);
  kelvra->Resize(1400, 900);
  ASSERT_TRUE(kelvra->WaitThumbnails(folder.photos, kLongWait));
  ASSERT_TRUE(kelvra->WaitRested(kLongWait)) << "kelvra is still working";
  ASSERT_TRUE(kelvra->Prog().Running())
      << "kelvra ended: " << kelvra->Prog().Proc().Ended().value_or(road::Ending{}).Describe();
  ExpectNoPeak(kelvra->Prog().Pid(), "kelvra", 200);
  EXPECT_TRUE(kelvra->Quit().Clean());
  ExpectQuiet(kelvra->Prog(), "kelvra");
}

// The same PNGs on a card, beside two photos: Fetchora shows the photos'
// thumbnails, rests, and never took what the PNGs declare (1.86 GB each).
TEST_F(HostileFilesRoad, FetchoraShowsACardWithPngsClaimingGigabytes) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::string card = root_ + "/card";
  const std::vector<std::string> photos = MakeCard(card, 2);
  int number = 9001;
  for (const char* type : kChunkTypes)
    std::ofstream(card + "/DCIM/100ROAD/IMG_" + std::to_string(number++) + ".PNG", std::ios::binary)
        << ChunkBomb(type);

  Program fetchora(*display_, *home_, {"fetchora"}, LogFile("fetchora"), OnCard(card));
  auto dialog = desk_->WaitWindowNamed("Fetchora$", kLongWait);
  ASSERT_TRUE(dialog) << "the download program showed no window";
  EXPECT_TRUE(WaitUntil([&] { return ShowsCardThumbnails(desk_->Grab().Crop(dialog->frame), photos.size()); },
                        kLongWait))
      << "the photos of the card show no thumbnails";
  ASSERT_TRUE(WaitRested(fetchora.Pid(), kLongWait)) << "fetchora is still working";
  ASSERT_TRUE(fetchora.Running()) << "fetchora ended";
  // Its thumbnail threads come and go with the load of the machine, and
  // their stacks and heaps with them: some hundreds of megabytes of its
  // address space are passing (408 MB seen under a full test run). One of
  // the chunks the PNGs declare takes 1,776 MB.
  ExpectNoPeak(fetchora.Pid(), "fetchora", 1024);
  Picture("card-with-chunk-bombs");
  ExpectQuiet(fetchora, "fetchora");
}
