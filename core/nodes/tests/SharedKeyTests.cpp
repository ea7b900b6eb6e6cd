//===- core/nodes/tests/SharedKeyTests.cpp --------------------------------===//
//
// Tests of the immutable byte key shared by count.
//
//===----------------------------------------------------------------------===//
#include "core/nodes/SharedKey.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using KelvraCore::SharedKey;

namespace {

// Checks that a SharedKey owns a fixed copy of its bytes, which copies share and the last holder
// frees. A null key and an empty key both have no bytes, and only the bool test tells them apart.
TEST(SharedKeyTest, KeepsItsBytesAndTellsNullFromEmpty) {
  SharedKey none;
  EXPECT_FALSE(none);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.View(), "");

  SharedKey empty{std::string_view()};
  EXPECT_TRUE(empty) << "an empty key is a key";
  EXPECT_TRUE(empty.empty());

  // The length is given because a plain literal would stop at the inner zero: three escaped bytes,
  // a space and three letters make 7, and the literal's own terminator is the eighth.
  const std::string bytes("\x01\x00\xff key", 8);
  std::string source = bytes;
  SharedKey key(source);
  source[0] = 'x';
  EXPECT_EQ(key.View(), bytes) << "a copy of the bytes, zeros and high bytes kept";
  EXPECT_EQ(key.size(), 8u);

  SharedKey copy = key;
  EXPECT_TRUE(copy.SharesWith(key));
  SharedKey moved = std::move(copy);
  // Moving hands over the reference and leaves the source null.
  EXPECT_FALSE(copy);
  EXPECT_TRUE(moved.SharesWith(key));
  key.reset();
  EXPECT_FALSE(key);
  EXPECT_EQ(moved.View(), bytes) << "the last holder keeps the block";
  moved = moved;
  EXPECT_EQ(moved.View(), bytes) << "assigned to itself";
  moved = none;
  EXPECT_FALSE(moved);
}

TEST(SharedKeyTest, CopiesTakenAndDroppedOnManyThreadsLeaveTheKeyWhole) {
  const SharedKey key(std::string(40, 'k'));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&key] {
      for (int i = 0; i < 20000; ++i) {
        SharedKey copy = key;
        // Each round takes and drops two references to the one block, which all four threads
        // share.
        SharedKey other(copy);
        ASSERT_EQ(other.size(), 40u);
      }
    });
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(key.View(), std::string(40, 'k'));
}

} // namespace
