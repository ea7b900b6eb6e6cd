// Heap room made ahead: free heap whose pages are present, taken by the
// allocations that follow.
#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "wendlin/support/HeapRoom.h"

// The sanitizer's allocator keeps its own heap: the C library's figures
// say nothing of it.
#if !defined(__SANITIZE_ADDRESS__)

namespace {

/// Resident bytes of the process.
std::size_t Resident() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
      resident = 0;
    }
    std::fclose(f);
  }
  return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

} // namespace

TEST(HeapRoom, TheRoomIsFreeHeapWithItsPagesPresentThatLaterAllocationsTake) {
  constexpr std::size_t kRoom = 16 << 20;
  const struct mallinfo2 before = mallinfo2();
  const std::size_t residentBefore = Resident();
  Wendlin::MakeHeapRoom(kRoom);
  const struct mallinfo2 made = mallinfo2();
  // Given back to the heap, not to the system, and already present.
  EXPECT_GE(made.fordblks, before.fordblks + kRoom * 7 / 8);
  EXPECT_GE(Resident(), residentBefore + kRoom * 3 / 4);
  // Small objects of about that much take the room: the heap grows no more.
  std::vector<void*> objects;
  for (std::size_t taken = 0; taken < kRoom * 3 / 4; taken += 600) {
    objects.push_back(std::malloc(600));
  }
  EXPECT_LE(mallinfo2().arena, made.arena);
  for (void* p : objects) {
    std::free(p);
  }
  // Asked again, the few bytes the first call kept go; a call for nothing
  // takes nothing.
  Wendlin::MakeHeapRoom(0);
  Wendlin::MakeHeapRoom(1);
}

#endif
