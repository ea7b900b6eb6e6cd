// Tests of the per-thread scratch memory and its scoped buffers.
#include <gtest/gtest.h>

#include <thread>

#include "formats/handlers/ScratchMem.h"
#include "framework/runtime/CError.h"

using namespace Velmira;

namespace {

// Runs body on a thread of its own, so that its scratch area is fresh.
template <typename F> void OnFreshThread(F body) { std::thread(body).join(); }

} // namespace

TEST(ScratchMem, BuffersStackIn16ByteStepsAndReleaseInReverse) {
  OnFreshThread([] {
    uint8_t* base = nullptr;
    {
      // 10 bytes take 16 and 20 take 32, so b starts at 16 and the top stands at 48.
      StScratchBuffer a(10);
      StScratchBuffer b(20);
      base = GetScratchMem().Base();
      EXPECT_EQ(a.Bytes(), base);
      EXPECT_EQ(b.Bytes(), base + 16);
      EXPECT_FALSE(a.OnHeap());
      EXPECT_EQ(GetScratchMem().Top(), base + 48);
    }
    // b is destroyed before a, as C++ prescribes, and the top is back at the base for the next
    // buffer.
    StScratchBuffer c(1);
    EXPECT_EQ(c.Bytes(), base);
  });
}

TEST(ScratchMem, TheWholeAreaFitsAndOneMoreByteGoesToTheHeap) {
  OnFreshThread([] {
    StScratchBuffer all(2097152);
    EXPECT_FALSE(all.OnHeap());
    EXPECT_EQ(all.Bytes(), GetScratchMem().Base());
    // The area is full, so even one byte comes from the heap, without an error.
    StScratchBuffer more(1);
    EXPECT_TRUE(more.OnHeap());
    ASSERT_NE(more.Get(), nullptr);
    more.Bytes()[0] = 7; // writable heap memory
  });
}

TEST(ScratchMem, ZeroBytesAndDirectOverrequest) {
  OnFreshThread([] {
    // A request for nothing gives a null pointer and does not count as a heap buffer.
    StScratchBuffer none(0);
    EXPECT_EQ(none.Get(), nullptr);
    EXPECT_FALSE(none.OnHeap());
    StScratchBuffer most(2097152 - 8); // leaves 8 bytes, 0 after rounding
    EXPECT_EQ(GetScratchMem().FreeSpace(), 0u);
    // Only the scoped buffer falls back to the heap; asking the area directly throws.
    EXPECT_THROW(GetScratchMem().AllocStackBlockPtr(1), Tarvo::CError);
  });
}

TEST(ScratchMem, ThreadsNeverShareAnArea) {
  uint8_t* first = nullptr;
  uint8_t* second = nullptr;
  std::thread t1([&] {
    StScratchBuffer b(64);
    first = b.Bytes();
    std::thread t2([&] {
      StScratchBuffer c(64);
      second = c.Bytes();
    });
    // t2 runs and ends while b still exists. Run one after the other, two threads could get the
    // same address for separate areas.
    t2.join();
  });
  t1.join();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
}
