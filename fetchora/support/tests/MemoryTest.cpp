/*
 * Checks the raising and plain allocators, the heap zone's procedure table, the null-tolerant
 * string and memory helpers, and the refusal of a second zone. An impossible size forces each
 * failure, and RaisedBy turns a raise into a value to compare. The refusal ends the process, so it
 * runs as a death test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "SupportFixture.h"
#include "fetchora/support/ZQMemory.h"

// Impossible sizes must come back as null from malloc under the address sanitizer too.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// Times 2 this still fits in size_t, at SIZE_MAX - 1; times 4 the product overflows.
constexpr size_t kImpossible = SIZE_MAX / 2;

TEST(ZQMemory, SureAllocationsRaiseOutOfMemoryInsteadOfReturningNull) {
  EXPECT_EQ(RaisedBy([] { _os_sureMalloc(kImpossible, __FILE__, __LINE__); }), kZQErrOutOfMemory);
  EXPECT_EQ(RaisedBy([] { _os_sureCalloc(kImpossible, 4, __FILE__, __LINE__); }), kZQErrOutOfMemory);
  void* block = _os_malloc(16);
  EXPECT_EQ(RaisedBy([&] { _os_sureRealloc(block, kImpossible, __FILE__, __LINE__); }), kZQErrOutOfMemory);
  // The failed reallocation left the old block allocated, so it still has to be freed here.
  _os_free(block);
  EXPECT_EQ(_os_malloc(kImpossible), nullptr);
}

TEST(ZQMemory, HeapZoneSureFormsBehaveLikePlainOnesAndAlignedFormsFail) {
  _t_ZQZoneRec* zone = PtZQHeapZone();
  const ZQZoneProcs* p = zone->procs;
  EXPECT_EQ(p->sureAllocate(zone, kImpossible), nullptr);
  EXPECT_EQ(p->sureAllocateZeroed(zone, kImpossible, 2), nullptr);
  EXPECT_EQ(p->alignedAllocate(zone, 16, 64), nullptr);
  EXPECT_EQ(p->sureAlignedAllocate(zone, 16, 64), nullptr);
  auto* zeroed = static_cast<uint8_t*>(p->allocateZeroed(zone, 4, 8));
  ASSERT_NE(zeroed, nullptr);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(zeroed[i], 0);
  zeroed = static_cast<uint8_t*>(p->sureReallocate(zone, zeroed, 64));
  ASSERT_NE(zeroed, nullptr);
  p->free(zone, zeroed);
}

TEST(ZQMemory, NullSafeStringsAndMemory) {
  EXPECT_EQ(ZQstrlen(nullptr), 0u);
  EXPECT_EQ(ZQstrlen("abc"), 3u);
  // Zero does not prove equality: a null first argument yields 0 against any of these, while a
  // null second one does not.
  EXPECT_EQ(ZQstrcmp(nullptr, "x"), 0);
  EXPECT_EQ(ZQstrcmp(nullptr, nullptr), 0);
  EXPECT_NE(ZQstrcmp("x", nullptr), 0);
  EXPECT_LT(ZQstrcmp("a", "b"), 0);
  EXPECT_EQ(ZQstrcmp("a", "a"), 0);

  char dst[4] = "xyz";
  EXPECT_EQ(ZQstrcpy(dst, nullptr), dst);
  EXPECT_STREQ(dst, "xyz");
  EXPECT_EQ(ZQstrcpy(nullptr, "a"), nullptr);

  uint8_t bytes[4] = {1, 2, 3, 4};
  EXPECT_EQ(ZQmemcpy(bytes, nullptr, 3), bytes);
  // A null source clears the three bytes instead of leaving them.
  EXPECT_EQ(bytes[0] + bytes[1] + bytes[2], 0);
  EXPECT_EQ(bytes[3], 4);
  EXPECT_EQ(ZQmemmove(nullptr, bytes, 4), nullptr);
  const uint8_t src[4] = {9, 8, 7, 6};
  ZQmemmove(bytes, src, 4);
  EXPECT_EQ(std::memcmp(bytes, src, 4), 0);
  ZQmemmove(bytes + 1, bytes, 3);  // overlapping
  // {9,8,7,6} becomes {9,9,8,7}; a plain forward byte copy would leave 9 here.
  EXPECT_EQ(bytes[3], 7);
  ZQmemclear(nullptr, 4);
  ZQmemclear(bytes, 2);
  EXPECT_EQ(bytes[0] + bytes[1], 0);
}

TEST(ZQMemoryDeathTest, SecondDifferentZoneIsRefused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ZQZoneInitialize(PtZQHeapZone());
  ZQZoneInitialize(PtZQHeapZone());  // the same zone again is fine
  // It shares the heap zone's procs and is still refused, so equal procedures do not make it the
  // same zone.
  static _t_ZQZoneRec other = {PtZQHeapZone()->procs};
  EXPECT_DEATH(ZQZoneInitialize(&other), "sysZQZone == NULL");
}

}  // namespace
