//===- framework/tests/BlockTests.cpp -------------------------------------===//
//
// Tests of blocks, arrays, lists and services.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/runtime/CService.h"
#include "framework/support/CArray.h"
#include "framework/support/CBlock.h"
#include "framework/support/CException.h"

namespace Tarvo {
namespace {

// Object-heap storage that counts its reallocations.
class CountingBlock : public CObjectBlock {
public:
  using CObjectBlock::CObjectBlock;
  // Counts calls that grow and calls that shrink alike. A call made while the base class is being
  // constructed would not reach this override and so would not be counted.
  int allocations = 0;
  unsigned long lastCapacity = 0;

protected:
  void* BlockAlloc(unsigned long newCapacity, unsigned long oldCapacity, bool keep) override {
    ++allocations;
    lastCapacity = newCapacity;
    return CObjectBlock::BlockAlloc(newCapacity, oldCapacity, keep);
  }
};

// Takes the length from Size, so zero bytes inside the block are kept and no terminator is needed.
std::string Text(const CBlock& b) {
  return std::string(static_cast<const char*>(b.Data()), b.Size());
}

TEST(Block, GrowsByItsGranularity) {
  // Starts with size 0 and a granularity of 16. Capacities are multiples of 16: sizes 1 to 16 need
  // 16 bytes, so only the first of the sixteen calls allocates.
  CountingBlock b(0, 16);
  for (unsigned long n = 1; n <= 16; ++n)
    b.BaseAlloc(n, true);
  EXPECT_EQ(b.allocations, 1);
  EXPECT_EQ(b.Capacity(), 16u);
  b.BaseAlloc(17, true);
  EXPECT_EQ(b.allocations, 2);
  // Size 17 rounds up to two units of 16.
  EXPECT_EQ(b.lastCapacity, 32u);
  // Going back to 16 bytes gives up the second unit, so a smaller size can reallocate too.
  // Pointers into the block do not survive that any more than they survive growth.
  b.BaseAlloc(16, true);
  EXPECT_EQ(b.allocations, 3);
  EXPECT_EQ(b.lastCapacity, 16u);
  b.BaseAlloc(16, true);
  EXPECT_EQ(b.allocations, 3);
  CObjectBlock zero(0, 0); // a granularity of 0 is taken as 1
  EXPECT_EQ(zero.Granularity(), 1u);
}

TEST(Block, ShrinkPastTheStartEmptiesAndFrees) {
  CObjectBlock b(4);
  // Taking 10 bytes from 4 stops at 0 instead of wrapping around as an unsigned subtraction would,
  // and an empty block holds no storage.
  b.Shrink(10);
  EXPECT_EQ(b.Size(), 0u);
  EXPECT_EQ(b.Data(), nullptr);
}

TEST(Block, EditsBytesInPlace) {
  // The arguments are the source, the offset in it, the number of bytes and the granularity.
  CObjectBlock b("hello world", 0, 11, 4);
  CObjectBlock ins("big ", 0, 4, 1);
  b.Insert(6, ins, 0, 4);
  EXPECT_EQ(Text(b), "hello big world");
  b.Remove(0, 6);
  EXPECT_EQ(Text(b), "big world");
  CMemoryBlock out;
  // Extract moves bytes out: the six from offset 3 land in out, whose storage is of another kind,
  // and b keeps only the first three.
  b.Extract(3, 6, out);
  EXPECT_EQ(Text(out), " world");
  EXPECT_EQ(Text(b), "big");
  b.Fill(1, 2, 'x');
  EXPECT_EQ(Text(b), "bxx");
  // Sets the size and overwrites the old contents with the fill byte; nothing of "bxx" is kept.
  b.Allocate(3, 'z');
  EXPECT_EQ(Text(b), "zzz");
  b.Assign(nullptr, 0, 2); // nothing copied from null, size set
  EXPECT_EQ(b.Size(), 2u);
}

TEST(Block, SourcesInsideTheBlockSurviveReallocation) {
  // With a granularity of 1, six more bytes cannot fit into the present capacity, so the insertion
  // has to move the storage that its own source lies in.
  CObjectBlock b("abcdef", 0, 6, 1);
  b.Insert(3, b, 0, 6);
  EXPECT_EQ(Text(b), "abcabcdefdef");
  // The source is a raw pointer into the block itself. Bytes 3 to 8 of "abcabcdefdef" are
  // "abcdef", and they have to be read before the old storage is given up.
  b.Assign(b.Data(), 3, 6);
  EXPECT_EQ(Text(b), "abcdef");
  b.Assign(b, 2, 2);
  EXPECT_EQ(Text(b), "cd");
}

TEST(Block, CopiesKeepContentsAndGranularity) {
  CObjectBlock a("abc", 0, 3, 8);
  CObjectBlock b(a);
  EXPECT_EQ(Text(b), "abc");
  EXPECT_EQ(b.Granularity(), 8u);
  CMemoryBlock m(5, 2);
  std::memcpy(m.Data(), "12345", 5);
  CMemoryBlock n(m);
  EXPECT_EQ(Text(n), "12345");
  CPointerBlock p;
  // Assignment works between different kinds of storage, because the bytes are copied and not the
  // handle to them.
  p = m;
  EXPECT_EQ(Text(p), "12345");
  // Self-assignment must not release the storage before reading from it.
  p = p;
  EXPECT_EQ(Text(p), "12345");
  a = a;
  EXPECT_EQ(Text(a), "abc");
}

TEST(Array, InsertsRemovesAndSearches) {
  CArray<int> a;
  for (int i = 0; i < 5; ++i)
    a += i;
  a.Insert(0, 9);
  a.Insert(3, a[0]); // the value lives in the array being grown
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{9, 0, 1, 9, 2, 3, 4}));
  EXPECT_EQ(a.Extract(3), 9);
  // Extract has already taken the 9 at index 3, so the items are 9, 0, 1, 2, 3, 4 and Pop takes
  // the 4 at the end.
  EXPECT_EQ(a.Pop(), 4);
  a.Remove(0);
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(a.Last(), 3);
  a.Shrink(10);
  EXPECT_EQ(a.Count(), 0u);

  // Three items of value 7, with a granularity of 4.
  CArray<int, CMemoryBlock> filled(3, 7, 4);
  EXPECT_EQ(std::vector<int>(filled.begin(), filled.end()), (std::vector<int>{7, 7, 7}));
  const int data[] = {1, 2, 3, 4};
  // Copies three items starting at index 1, giving 2, 3, 4. The next array has the same items but
  // another storage kind and granularity, neither of which counts for Equals.
  CArray<int> copied(data, 1, 3, 2);
  CArray<int, CPointerBlock> same(data, 1, 3, 1);
  EXPECT_TRUE(copied.Equals(same));
  same[2] = 0;
  EXPECT_FALSE(copied.Equals(same));
  copied = copied;
  EXPECT_EQ(copied.Count(), 3u);
  CArray<int> copy(copied);
  EXPECT_TRUE(copy.Equals(copied));

  int x = 1, y = 2;
  CArray<int*> ptrs;
  ptrs.Append(&x);
  ptrs.Append(&y);
  ptrs.Append(&x);
  unsigned long index = 99;
  // The search starts at index 1, so it passes over the match at index 0 and finds the one at 2.
  EXPECT_TRUE(ptrs.Find(&x, 1, index));
  EXPECT_EQ(index, 2u);
  // Only the first match goes. The second &x stays behind &y, which moves up to index 0.
  EXPECT_TRUE(ptrs.RemoveItem(&x));
  EXPECT_EQ(ptrs[0], &y);
  EXPECT_FALSE(ptrs.RemoveItem(nullptr));
}

// Writes its id into the log when destroyed, so the log shows which objects were deleted and in
// what order. It holds the log by reference, so the log has to outlive it.
struct Tracked {
  explicit Tracked(std::vector<int>& log, int id) : log(log), id(id) {}
  ~Tracked() { log.push_back(id); }
  std::vector<int>& log;
  int id;
};

// Storage whose growth can be made to fail.
class FailingBlock : public CObjectBlock {
public:
  // One switch for all FailingBlock objects, so a test that sets it has to clear it again before
  // another list grows.
  static inline bool fail = false;

protected:
  void* BlockAlloc(unsigned long n, unsigned long o, bool keep) override {
    if (fail)
      throw CSystemError(kMemFullErr);
    return CObjectBlock::BlockAlloc(n, o, keep);
  }
};

TEST(List, OwnsItsObjectsWhereItSaysSo) {
  std::vector<int> log;
  CList<Tracked> list;
  for (int i = 0; i < 4; ++i)
    list.AppendOrDelete(new Tracked(log, i));
  // Deletes object 1 and closes its slot, leaving 0, 2, 3.
  list.DeleteAndRemove(1);
  EXPECT_EQ(log, (std::vector<int>{1}));
  // Delete destroys the objects but keeps their slots, set to null. The count stays 3 until Clear,
  // which then has no objects left to lose.
  list.Delete(0, list.Count());
  EXPECT_EQ(log, (std::vector<int>{1, 3, 2, 0})); // last first
  ASSERT_EQ(list.Count(), 3u);
  for (Tracked* t : list)
    EXPECT_EQ(t, nullptr);
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  list.AppendOrDelete(new Tracked(log, 7));
  list.DeleteAndRemoveAll();
  EXPECT_EQ(log.back(), 7);
  EXPECT_EQ(list.Count(), 0u);
}

TEST(List, FailedInsertionDeletesTheItem) {
  std::vector<int> log;
  CList<Tracked, FailingBlock> list;
  FailingBlock::fail = true;
  // The object is created before the call, and the list's first growth then throws. The caller has
  // no pointer left to it, so the list must delete it before the exception goes on.
  EXPECT_THROW(list.InsertOrDelete(0, new Tracked(log, 5)), CSystemError);
  // Cleared right after the call. EXPECT_THROW does not leave the test on failure, so this line is
  // reached either way.
  FailingBlock::fail = false;
  EXPECT_EQ(log, (std::vector<int>{5}));
  EXPECT_EQ(list.Count(), 0u);
}

std::vector<std::string> gDisposed;

// Each N makes a type of its own with its own holder, so two services can be told apart in
// gDisposed by number.
template <int N> struct Probe {
  ~Probe() { gDisposed.push_back("S" + std::to_string(N)); }
  static Probe* Get(bool create) {
    // Created by the first call to Get and then kept for the rest of the program, across tests.
    // That is why the tests start by disposing of whatever is on the stack.
    static CServiceT<Probe> holder;
    return holder.Get(create);
  }
};

TEST(Service, DisposesNewestFirstAndCanBeMadeAgain) {
  CService::DisposeAll();
  gDisposed.clear();
  // Without create, asking does not make an instance.
  EXPECT_EQ(Probe<1>::Get(false), nullptr);
  Probe<1>* a = Probe<1>::Get(true);
  Probe<2>::Get(true);
  EXPECT_EQ(Probe<1>::Get(true), a);
  CService::DisposeAll();
  // Service 2 was made last and goes first, so a service can still use an older one while it is
  // being destroyed.
  EXPECT_EQ(gDisposed, (std::vector<std::string>{"S2", "S1"}));
  EXPECT_EQ(CService::Top(), nullptr);
  EXPECT_EQ(Probe<1>::Get(false), nullptr);
  // Disposal empties the holder without using it up: the next request with create makes a new
  // instance.
  EXPECT_NE(Probe<1>::Get(true), nullptr);
  CService::DisposeAll();
}

TEST(Service, ResetKeepsThePlaceOnTheStack) {
  CService::DisposeAll();
  gDisposed.clear();
  CServiceT<Probe<3>> holder;
  holder.Reset(); // nothing to reset
  EXPECT_EQ(holder.Instance(), nullptr);
  holder.Get(true);
  Probe<4>::Get(true);
  holder.Reset();
  EXPECT_EQ(gDisposed, (std::vector<std::string>{"S3"}));
  CService::DisposeAll();
  // Reset destroyed the first S3 and put a new instance in its place. The new one is younger than
  // S4, yet S4 is disposed of first, because the order follows the holder's place on the stack and
  // not the age of the instance.
  EXPECT_EQ(gDisposed, (std::vector<std::string>{"S3", "S4", "S3"}));
}

TEST(Service, AHolderDestroyedEarlyLeavesTheStack) {
  CService::DisposeAll();
  {
    // A local holder, destroyed while still on the stack. It has to unlink itself, or Top and
    // DisposeAll would reach an object that no longer exists.
    CServiceT<Probe<5>> holder;
    holder.Get(true);
    EXPECT_EQ(CService::Top(), &holder);
  }
  EXPECT_EQ(CService::Top(), nullptr);
  CService::DisposeAll();
}

} // namespace
} // namespace Tarvo
