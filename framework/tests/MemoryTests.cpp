//===- framework/tests/MemoryTests.cpp ------------------------------------===//
//
// Tests of the allocation families, the object heap and MoveData.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <thread>
#include <vector>

#include "framework/pixmaps/CVirtualHeap.h"
#include "framework/runtime/CObjectHeap.h"
#include "framework/runtime/CService.h"
#include "framework/runtime/HeapRoom.h"
#include "framework/support/CException.h"
#include "framework/support/Memory.h"

// Requests that cannot be served must come back null under the sanitizers
// too, so the memory-full paths can be tested.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace Tarvo {
namespace {

constexpr unsigned long kHuge = 1UL << 62;

int32_t CodeOf(void (*f)()) {
  try {
    f();
  } catch (const CSystemError& e) {
    return e.Code();
  }
  return 0;
}

TEST(Memory, FailedRequestsRaiseTheMemoryFullError) {
  EXPECT_EQ(CodeOf([] { RawAlloc(kHuge, false); }), -108);
  EXPECT_EQ(CodeOf([] { MemAlloc(kHuge, true); }), -108);
  EXPECT_EQ(CodeOf([] { PtrAlloc(kHuge, false); }), -108);
  EXPECT_EQ(CodeOf([] { HandleAlloc(kHuge); }), -108);
  EXPECT_EQ(CodeOf([] { ObjAlloc(kHuge); }), -108);
  EXPECT_EQ(CodeOf([] { ObjAlloc(~0UL); }), -108); // would wrap when rounded
}

TEST(Memory, FailedResizeKeepsTheBlock) {
  auto* p = static_cast<char*>(MemAlloc(16, false));
  std::strcpy(p, "kept");
  EXPECT_THROW(MemResize(p, kHuge), CSystemError);
  EXPECT_STREQ(p, "kept");
  MemFree(p);
}

TEST(Memory, ZeroSizeIsNotAnError) {
  EXPECT_NO_THROW(RawFree(OSMemAlloc(0, false)));
  EXPECT_NO_THROW(RawFree(OSRawAlloc(0, true)));
  MemFree(nullptr);
  PtrFree(nullptr);
  HandleFree(nullptr);
  EXPECT_EQ(HandleSize(nullptr), 0u);
}

TEST(Memory, RetriesOnceThroughTheVirtualHeap) {
  ASSERT_EQ(CVirtualHeap::Get(false), nullptr);
  CVirtualHeap::SetFactory([]() -> CVirtualHeap* {
    return new CVirtualHeap(uint64_t{1} << 30, {}, ::testing::TempDir());
  });
  CVirtualHeap* heap = CVirtualHeap::Get(true);
  // One cached tile block that a failed allocation gives back.
  CVirtualTile* tile = heap->AcquireTile(0, 0, 1);
  CVirtualBlock* block = nullptr;
  tile->CheckOut(block, true);
  tile->CheckIn(block, false, false);
  EXPECT_EQ(heap->BlockBytes(), 256u);
  void* p = MemAlloc(64, true); // a request that succeeds asks for nothing
  EXPECT_EQ(heap->BlockBytes(), 256u);
  MemFree(p);
  EXPECT_THROW(RawAlloc(kHuge, false), CSystemError);
  EXPECT_EQ(heap->BlockBytes(), 0u);
  heap->ReleaseTile(tile);
  CService::DisposeAll();
  CVirtualHeap::SetFactory(nullptr);
  EXPECT_EQ(CVirtualHeap::Get(false), nullptr);
}

TEST(Memory, VirtualHeapMarginFollowsTheRequestSize) {
  struct Case {
    unsigned long size, amount;
  } cases[] = {{1, 4097},
               {1000, 5096},
               {65535, 65535 + 4096},
               {65536, 65536 + 4096},
               {200000, 212500},
               {1048591, 1048591 + 65536},
               {1048592, 1048592 + 65536},
               {4000000, 4065536},
               {160000, 170000}};
  for (const Case& c : cases)
    EXPECT_EQ(CVirtualHeap::MemoryNeededAmount(c.size), c.amount) << c.size;
}

TEST(Memory, PtrResizeOfTheSameSizeAnswersTheBlock) {
  void* p = PtrAlloc(40, false);
  unsigned long size = PtrSize(p);
  EXPECT_GE(size, 40u);
  EXPECT_EQ(PtrResize(p, size), p);
  p = PtrResize(p, 4000);
  EXPECT_GE(PtrSize(p), 4000u);
  p = PtrResize(p, 8);
  PtrFree(p);
  void* q = PtrResize(nullptr, 12);
  EXPECT_NE(q, nullptr);
  PtrFree(q);
}

TEST(Memory, HandlesKeepTheirSize) {
  plat::Handle h = HandleAlloc(33);
  EXPECT_EQ(HandleSize(h), 33u);
  HandleFree(h);
}

TEST(ObjectHeap, RoundsRequestsToTheChunkSize) {
  struct Case {
    unsigned long n, chunk;
  } cases[] = {{0, 8}, {1, 8}, {8, 8}, {9, 12}, {12, 12}, {13, 16}, {1001, 1004}};
  for (const Case& c : cases)
    EXPECT_EQ(CObjectHeap::ChunkSize(c.n), c.chunk) << c.n;
}

TEST(ObjectHeap, ReallocateKeepsSameChunkAndDropsContentsOtherwise) {
  void* p = ObjAlloc(5);
  EXPECT_EQ(ObjReallocate(p, 5, 7), p);
  EXPECT_EQ(ObjResize(p, 5, 8), p);
  std::memcpy(p, "abcdefgh", 8);
  void* q = ObjResize(p, 8, 12);
  EXPECT_EQ(std::memcmp(q, "abcdefgh", 8), 0);
  void* r = ObjReallocate(q, 12, 100); // a new block; q is freed
  EXPECT_NE(r, nullptr);
  ObjFree(r, 100);
  ObjFree(nullptr, 4);
}

TEST(ObjectHeap, OpenAndCloseOnlyMarkTheHeap) {
  void* p = ObjAlloc(16);
  ObjOpen();
  EXPECT_TRUE(ObjectHeap().IsOpen());
  ObjectHeap().Close();
  EXPECT_FALSE(ObjectHeap().IsOpen());
  std::memset(p, 1, 16); // still valid
  ObjFree(p, 16);
}

TEST(MoveData, CopiesOverlappingRangesInEitherDirection) {
  for (unsigned long length = 1; length <= 12; ++length) {
    for (int shift : {-1, 1}) {
      unsigned char buf[16], expected[16];
      std::iota(buf, buf + 16, 0);
      std::memcpy(expected, buf, 16);
      std::memmove(expected + 2 + shift, expected + 2, length);
      MoveData(buf + 2, buf + 2 + shift, length);
      EXPECT_EQ(std::memcmp(buf, expected, 16), 0) << "length " << length << " shift " << shift;
    }
  }
  unsigned char one = 7;
  MoveData(nullptr, &one, 0);
  EXPECT_EQ(one, 7);
}

TEST(Memory, PhysicalRAMIsAFullWidthByteCount) {
  uint64_t ram = GetPhysicalRAM();
  EXPECT_GT(ram, 0u);
  EXPECT_EQ(ram % 4096, 0u);
}

// The sanitizers' allocators keep no heap room of the C library's.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The room a thread makes stays in its heap and serves its next small
// allocations: the system is asked for little more while they are made,
// where without the room it would give all of it a page at a time.
TEST(HeapRoom, TheRoomMadeServesTheThreadsNextAllocations) {
  constexpr size_t kRoom = 16u << 20;
  size_t useGrowth = 0, freeAfterRoom = 0;
  std::thread([&] {
    std::vector<void*> warm(64);
    for (void*& p : warm)
      p = std::malloc(64);
    MakeHeapRoom(kRoom);
    const struct mallinfo2 made = mallinfo2();
    std::vector<void*> small;
    for (size_t used = 0; used + 200 <= kRoom * 3 / 4; used += 200)
      small.push_back(std::malloc(200));
    const struct mallinfo2 used = mallinfo2();
    freeAfterRoom = made.fordblks;
    useGrowth = used.arena - made.arena;
    for (void* p : small)
      std::free(p);
    for (void* p : warm)
      std::free(p);
  }).join();
  EXPECT_GE(freeAfterRoom, kRoom - (1u << 20));
  EXPECT_LT(useGrowth, 2u << 20);
}

// Whether the kernel makes pages present when asked (Linux 5.14 and later).
bool KernelPopulatesPages() {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  void* probe = ::mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (probe == MAP_FAILED)
    return false;
  const bool supported = ::madvise(probe, page, 23 /* MADV_POPULATE_WRITE */) == 0 || errno != EINVAL;
  ::munmap(probe, page);
  return supported;
}

// Room made with its pages present is resident before anything is made in
// it; the objects made next take it, and the heap grows no more.
TEST(HeapRoom, RoomMadePresentIsResidentBeforeTheAllocationsThatTakeIt) {
  if (!KernelPopulatesPages())
    GTEST_SKIP() << "the kernel cannot populate pages ahead";
  constexpr size_t kRoom = 16u << 20;
  auto resident = [] {
    long pages = 0, inMemory = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%ld %ld", &pages, &inMemory) != 2)
        inMemory = 0;
      std::fclose(f);
    }
    return static_cast<size_t>(inMemory) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
  };
  const struct mallinfo2 before = mallinfo2();
  const size_t residentBefore = resident();
  MakeHeapRoom(kRoom, HeapPages::Present);
  const struct mallinfo2 made = mallinfo2();
  // Given back to the heap, not to the system, and already present.
  EXPECT_GE(made.fordblks, before.fordblks + kRoom * 7 / 8);
  EXPECT_GE(resident(), residentBefore + kRoom * 3 / 4);
  std::vector<void*> objects;
  for (size_t taken = 0; taken < kRoom * 3 / 4; taken += 600)
    objects.push_back(std::malloc(600));
  EXPECT_LE(mallinfo2().arena, made.arena);
  for (void* p : objects)
    std::free(p);
  // Asked again, the few bytes the first call kept go; a call for nothing
  // takes nothing.
  MakeHeapRoom(0, HeapPages::Present);
  MakeHeapRoom(1);
}

// The room's pages are made for the thread by another: blocks taken from
// it, whose inner pages this thread never writes, come to be resident.
// Only blocks past the room an earlier thread's heap may have left behind
// (the C library gives a new thread an ended one's heap) are looked at.
TEST(HeapRoom, TheRoomsPagesAreMadeWithoutTheThreadWritingThem) {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  if (!KernelPopulatesPages())
    GTEST_SKIP() << "the kernel cannot populate pages ahead";
  constexpr size_t kRoom = 48u << 20, kBlock = 64u << 10, kLookedFrom = 24u << 20;
  size_t inner = 0, resident = 0;
  std::thread([&] {
    MakeHeapRoom(kRoom);
    std::vector<void*> blocks;
    std::vector<void*> before;
    for (size_t used = 0; used + kBlock <= kRoom * 3 / 4; used += kBlock)
      (used < kLookedFrom ? before : blocks).push_back(std::malloc(kBlock));
    // Each block's first and last pages hold the C library's headers.
    std::vector<unsigned char> in(kBlock / page + 2);
    const auto count = [&] {
      size_t n = 0, all = 0;
      for (void* block : blocks) {
        const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + 2 * page - 1) & ~(page - 1);
        const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + kBlock - page) & ~(page - 1);
        if (end <= begin || ::mincore(reinterpret_cast<void*>(begin), end - begin, in.data()) != 0)
          continue;
        for (size_t i = 0; i < (end - begin) / page; ++i, ++all)
          n += in[i] & 1;
      }
      inner = all;
      return n;
    };
    // The other thread makes them in its own time: wait for all of them.
    while ((resident = count()) < inner)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (void* block : blocks)
      std::free(block);
    for (void* block : before)
      std::free(block);
  }).join();
  EXPECT_GT(inner, 0u);
  EXPECT_EQ(resident, inner);
}
#endif

} // namespace
} // namespace Tarvo
