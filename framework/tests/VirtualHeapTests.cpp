// The virtual heap: its memory limit, swap files on volumes, tiles and
// eviction, and its lock.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "framework/pixmaps/CVirtualHeap.h"
#include "framework/runtime/CError.h"
#include "framework/runtime/CService.h"

using namespace Tarvo;

namespace {

// A 64-bit value, so that products such as 8 * kGB do not wrap at 32 bits.
constexpr uint64_t kGB = uint64_t{1} << 30;

// A private folder for one test's swap files, removed when it ends.
class Scratch {
public:
  // The process id keeps test runs going on at the same time apart; within one process each test
  // has to pass a name of its own.
  explicit Scratch(const char* name)
      : fPath(::testing::TempDir() + "heap-" + name + "-" + std::to_string(::getpid())) {
    ::mkdir(fPath.c_str(), 0700);
  }
  // Tests declare the folder before their heaps, so it is removed only after the heaps are gone.
  ~Scratch() { std::filesystem::remove_all(fPath); }
  operator const std::string&() const { return fPath; }
  // Needed beside the conversion above: the standard operator+ for strings is a template, and
  // template deduction does not look through conversions.
  std::string operator+(const char* s) const { return fPath + s; }

private:
  std::string fPath;
};

// Leaves out the two entries that every folder has. A folder that cannot be opened also counts as
// 0.
int Entries(const std::string& folder) {
  int n = 0;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        ++n;
    ::closedir(d);
  }
  return n;
}

} // namespace

TEST(VirtualHeap, LimitIsHalfThePhysicalMemoryIn64Bits) {
  EXPECT_EQ(CVirtualHeap::LimitFor(512ull << 20), 268435456u);
  // Half of 24 MiB would be 12 MiB, which is raised to the floor of 16 MiB; a physical size of 0
  // ends up there too.
  EXPECT_EQ(CVirtualHeap::LimitFor(24ull << 20), 16777216u);
  EXPECT_EQ(CVirtualHeap::LimitFor(0), 16777216u);
  // 8 GiB does not wrap to 0: it clamps to the largest 32-bit budget.
  EXPECT_EQ(CVirtualHeap::LimitFor(8 * kGB), 4294967295u);
  EXPECT_EQ(CVirtualHeap::LimitFor(6 * kGB), 3221225472u);
}

TEST(VirtualHeap, SwapFilesGoToTheVolumesWithMostSpaceFirst) {
  const Scratch folder("volumes");
  std::vector<CVirtualHeap::SwapVolume> volumes = {
      {folder, 100 * kGB, [] { return uint64_t{1} << 40; }},
      {folder, 40 * kGB, [] { return uint64_t{1} << 40; }},
      {folder, 200 * kGB, [] { return uint64_t{1} << 40; }}};
  CVirtualHeap heap(512ull << 20, volumes, folder);
  EXPECT_EQ(heap.Limit(), 268435456u);
  // One number per swap file, an index into the list above. Volume 2, with the largest figure,
  // takes three files before volume 0 gets its first, and volume 1, with the smallest, comes last.
  EXPECT_EQ(heap.SwapVolumes(), (std::vector<int>{2, 2, 2, 0, 2, 0, 1}));
  // Each swap file is unlinked once open: the folder stays empty.
  EXPECT_EQ(Entries(folder), 0);
  // A missing folder skips its volume.
  volumes.push_back({folder + "/missing", 300 * kGB, nullptr});
  CVirtualHeap skipping(512ull << 20, volumes, folder);
  // The skipped volume has the largest figure of all, yet the others keep both their order and
  // their indexes.
  EXPECT_EQ(skipping.SwapVolumes(), (std::vector<int>{2, 2, 2, 0, 2, 0, 1}));
  // Sixteen files at most.
  std::vector<CVirtualHeap::SwapVolume> huge = {{folder, 5000 * kGB, nullptr}};
  CVirtualHeap capped(512ull << 20, huge, folder);
  EXPECT_EQ(capped.SwapCount(), 16u);
}

TEST(VirtualHeap, TilesTakeSlotsAtTheEndOfTheFirstFileWithRoom) {
  const Scratch folder("slots");
  // The first volume's function captures this by reference, so it must outlive the heap.
  uint64_t free0 = 8388608; // at the reserve: no room
  std::vector<CVirtualHeap::SwapVolume> volumes = {
      {folder, 50 * kGB, [&] { return free0; }},
      {folder, 10 * kGB, [] { return uint64_t{1} << 40; }}};
  CVirtualHeap heap(1 * kGB, volumes, folder);
  ASSERT_EQ(heap.SwapCount(), 2u);
  CVirtualTile* tile = heap.AcquireTile(0, 0, 1);
  // The first file is passed over without growing. The second grows by 65536 bytes for a single
  // tile, which leaves 255 of 256 free until the release.
  EXPECT_EQ(heap.Swap(0)->Length(), 0u);
  EXPECT_EQ(heap.Swap(1)->Length(), 65536u);
  EXPECT_EQ(heap.FreeTiles(0), 255u);
  // The bits from 28 upwards hold the number of the swap file, here the second one.
  EXPECT_EQ(tile->SwapAddress() >> 28, 1u);
  EXPECT_EQ(tile->Flags(), CVirtualTile::kInUse);
  heap.ReleaseTile(tile);
  EXPECT_EQ(heap.FreeTiles(0), 256u);
  // A slot smaller than its block is never written.
  CVirtualTile* unbacked = heap.AcquireTile(2, 0, 1);
  EXPECT_NE(unbacked->Flags() & CVirtualTile::kUnbacked, 0);
  heap.ReleaseTile(unbacked);

  std::vector<CVirtualHeap::SwapVolume> full = {
      {folder, 50 * kGB, [] { return uint64_t{8388608}; }}};
  CVirtualHeap none(1 * kGB, full, folder);
  // With no room in any file the heap throws and does not hand out a null tile.
  EXPECT_THROW(none.AcquireTile(0, 0, 1), CError);
}

TEST(VirtualHeap, EvictsLeastRecentUncheckedBlocksAndReadsThemBack) {
  const Scratch folder("evict");
  std::vector<CVirtualHeap::SwapVolume> volumes = {{folder, 10 * kGB, nullptr}};
  CVirtualHeap heap(0, volumes, folder); // a limit of 16 MB: two 8 MB blocks
  ASSERT_EQ(heap.Limit(), 16777216u);
  CVirtualTile* held = heap.AcquireTile(15, 15, 1);
  CVirtualTile* cached = heap.AcquireTile(15, 15, 1);
  CVirtualTile* third = heap.AcquireTile(15, 15, 1);
  CVirtualBlock* hb = nullptr;
  CVirtualBlock* cb = nullptr;
  held->CheckOut(hb, true);
  cached->CheckOut(cb, true);
  // Fills the whole 8 MiB block, so that checking its first and last byte later shows that all of
  // it came back from the swap file.
  std::memset(cb->data, 0x5A, 8 << 20);
  cached->CheckIn(cb, true, true);
  // The held block is older than the cached one, yet only the cached one
  // can go.
  CVirtualBlock* tb = nullptr;
  // Two blocks already fill the limit, so a third has to push one out. A checked-out block must
  // stay because its caller still holds a pointer into it; the changed one that was checked in is
  // stored first, and the total remains 16 MiB.
  third->CheckOut(tb, true);
  EXPECT_NE(held->Block(), nullptr);
  EXPECT_EQ(cached->Block(), nullptr);
  EXPECT_NE(cached->Flags() & CVirtualTile::kStored, 0);
  EXPECT_EQ(heap.BlockBytes(), 16u << 20);
  // Beyond the limit when everything is checked out.
  cached->CheckOut(cb, true);
  EXPECT_EQ(heap.BlockBytes(), 24u << 20);
  EXPECT_EQ(cb->data[0], 0x5A);
  EXPECT_EQ(cb->data[(8 << 20) - 1], 0x5A);
  cached->CheckIn(cb, false, false);
  third->CheckIn(tb, false, false);
  held->CheckIn(hb, false, false);
  // Memory is given up in whole blocks, so a request for 1000 bytes yields 8 MiB.
  EXPECT_EQ(heap.MemoryNeeded(1000), 8u << 20);
  heap.ReleaseTile(held);
  heap.ReleaseTile(cached);
  heap.ReleaseTile(third);
}

TEST(VirtualHeap, MemoryNeededFromOtherThreadsIsSerialised) {
  const Scratch folder("threads");
  std::vector<CVirtualHeap::SwapVolume> volumes = {{folder, 10 * kGB, nullptr}};
  CVirtualHeap heap(1 * kGB, volumes, folder);
  std::vector<CVirtualTile*> tiles;
  for (int i = 0; i < 64; ++i)
    tiles.push_back(heap.AcquireTile(2, 2, 1));
  std::atomic<bool> stop{false};
  // Keeps asking for memory while the main thread works, so a block may be evicted at any moment
  // between its check-in and its next check-out.
  std::thread other([&] {
    while (!stop.load())
      heap.MemoryNeeded(4096);
  });
  for (int round = 0; round < 200; ++round)
    for (CVirtualTile* t : tiles) {
      CVirtualBlock* b = nullptr;
      t->CheckOut(b, true);
      b->data[0] = static_cast<uint8_t>(round);
      t->CheckIn(b, true, true);
    }
  stop = true;
  // The thread uses the flag and the heap by reference, so it must end before either goes away.
  // Destroying a thread that has not been joined would also terminate the program.
  other.join();
  for (CVirtualTile* t : tiles) {
    CVirtualBlock* b = nullptr;
    t->CheckOut(b, false);
    // The last round wrote 199, which fits in a byte. Any other value would mean that a block lost
    // its latest change on the way to the swap file or back.
    EXPECT_EQ(b->data[0], 199);
    t->CheckIn(b, false, false);
    heap.ReleaseTile(t);
  }
}
