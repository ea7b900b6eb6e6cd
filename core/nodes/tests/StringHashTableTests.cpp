//===- core/nodes/tests/StringHashTableTests.cpp --------------------------===//
//
// Tests of the fixed-bucket text-keyed hash table.
//
//===----------------------------------------------------------------------===//
#include "core/nodes/StringHashTable.h"

#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include <algorithm>
#include <string>
#include <vector>

using KelvraCore::StringHashTable;
using Tarvo::CString;

namespace {

TEST(StringHashTableTest, KeysAreExactBytes) {
  StringHashTable<int> table(2039);
  // The two keys differ only in the case of their last letter, so a comparison that folded case
  // would refuse the second insert and leave the count at 1.
  EXPECT_TRUE(table.Insert(CString("kelvra:fs:file:///A"), 1, false));
  EXPECT_TRUE(table.Insert(CString("kelvra:fs:file:///a"), 2, false));
  EXPECT_EQ(table.Count(), 2);
  // An ASSERT, because the next line dereferences the entry; a null here ends the test instead of
  // crashing it.
  ASSERT_NE(table.Find(CString("kelvra:fs:file:///A")), nullptr);
  EXPECT_EQ(table.Find(CString("kelvra:fs:file:///A"))->value, 1);
  EXPECT_EQ(table.Find(CString("kelvra:fs:file:///a"))->value, 2);
  // The common prefix of both stored keys is no key itself.
  EXPECT_EQ(table.Find(CString("kelvra:fs:file:///")), nullptr);

  // Texts that agree up to a NUL byte are still different keys.
  CString withNul1, withNul2;
  // The length 3 is passed because the text holds a NUL: the bytes are 'a', NUL, 'b', and a length
  // found by searching for the terminator would be 1 for both keys.
  withNul1.AssignUTF8(reinterpret_cast<const unsigned char*>("a\0b"), 3);
  withNul2.AssignUTF8(reinterpret_cast<const unsigned char*>("a\0c"), 3);
  EXPECT_TRUE(table.Insert(withNul1, 3, false));
  EXPECT_TRUE(table.Insert(withNul2, 4, false));
  EXPECT_EQ(table.Find(withNul2)->value, 4);
}

// A key asked for by a copy of the stored string matches; a copy changed
// since, or an equal text in a record of its own, is judged by its bytes.
TEST(StringHashTableTest, CopiesOfAKeyMatchAndChangedCopiesDoNot) {
  StringHashTable<int> table(1); // one chain: every key is compared
  const CString stored("kelvra:fs:file:///photos/IMG_1.jpg");
  const CString empty;
  table.Insert(stored, 1, false);
  table.Insert(empty, 2, false);
  // This is the text that the changed copy below grows into, so that copy has an entry of its own
  // to find.
  table.Insert(CString("kelvra:fs:file:///photos/IMG_1.jpgx"), 3, false);

  CString changed = stored;
  // The copy now reads as the third key and must find 3. A match that still took it for the string
  // it was copied from would answer 1.
  changed.Append(CString("x"));
  struct Case {
    const char* what;
    CString key;
    int value; // 0: absent
  };
  const Case cases[] = {
      {"a copy of the stored key", stored, 1},
      {"the same text in another record", CString("kelvra:fs:file:///photos/IMG_1.jpg"), 1},
      {"a copy changed after it was made", changed, 3},
      {"an empty string", CString(), 2},
      {"another text", CString("kelvra:fs:file:///photos/IMG_2.jpg"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto* entry = table.Find(c.key);
    // No entry here stores 0, so 0 can stand for a key that must not be found.
    if (c.value == 0) {
      EXPECT_EQ(entry, nullptr);
    } else {
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->value, c.value);
    }
  }
  // The stored key was not changed with its copy.
  EXPECT_TRUE(stored.EqualsASCII("kelvra:fs:file:///photos/IMG_1.jpg"));
  // A second copy grows into a text that was not inserted, so its origin being in the table must
  // not make it match.
  CString other = stored;
  other.Append(CString("y"));
  EXPECT_EQ(table.Find(other), nullptr);
  EXPECT_EQ(table.Find(stored)->value, 1);
}

TEST(StringHashTableTest, InsertKeepsOrReplacesInPlace) {
  StringHashTable<int> table(1); // one chain shows the entry order
  table.Insert(CString("first"), 1, false);
  table.Insert(CString("second"), 2, false);
  table.Insert(CString("third"), 3, false);
  // With false as the last argument an existing key keeps its value and Insert returns false; with
  // true, as below, the value is replaced and Insert returns true. Neither adds an entry, so the
  // count stays 3.
  EXPECT_FALSE(table.Insert(CString("second"), 20, false));
  EXPECT_EQ(table.Find(CString("second"))->value, 2);
  EXPECT_TRUE(table.Insert(CString("second"), 22, true));
  EXPECT_EQ(table.Count(), 3);

  std::vector<std::pair<std::string, int>> seen;
  // The function captures nothing and gets its vector through the untyped pointer, so the cast
  // inside must name exactly the type of seen.
  table.ForEach(
      [](const CString& key, int& value, void* out) {
        static_cast<std::vector<std::pair<std::string, int>>*>(out)->emplace_back(
            std::string(reinterpret_cast<const char*>(key.UTF8Bytes()), key.Bytes()), value);
        return true;
      },
      &seen);
  // Newest at the head; the replaced entry kept its place.
  EXPECT_EQ(seen,
            (std::vector<std::pair<std::string, int>>{{"third", 3}, {"second", 22}, {"first", 1}}));

  // A table of one bucket has no bucket 99, so reading 0 afterwards proves that Find wrote the
  // number.
  uint32_t bucket = 99;
  StringHashTable<int>::Entry* previous = nullptr;
  // The chain is third, second, first. Find also hands back the entry before the match, which for
  // the tail "first" is "second" with its replaced value 22.
  ASSERT_NE(table.Find(CString("first"), &bucket, &previous), nullptr);
  EXPECT_EQ(bucket, 0u);
  ASSERT_NE(previous, nullptr);
  EXPECT_EQ(previous->value, 22);
}

TEST(StringHashTableTest, TakeRemovesFromAnyPlaceInTheChain) {
  StringHashTable<int> table(1);
  // Each new key goes to the head, so the chain reads 3, 2, 1, 0.
  for (int i = 0; i < 4; ++i)
    table.Insert(CString(std::to_string(i).c_str()), i, false);

  // No entry holds -7, so the value still being there shows that a failed Take leaves its output
  // alone.
  int out = -7;
  EXPECT_FALSE(table.Take(CString("absent"), out));
  EXPECT_EQ(out, -7);
  EXPECT_EQ(table.Count(), 4);

  // From 3, 2, 1, 0, taking 2 leaves 3, 1, 0; taking 3 leaves 1, 0; taking 0 leaves 1, which is
  // then head and tail at once.
  for (const char* key : {"2", "3", "0", "1"}) { // middle, head, tail, last
    SCOPED_TRACE(key);
    ASSERT_TRUE(table.Take(CString(key), out));
    EXPECT_EQ(std::to_string(out), key);
    EXPECT_EQ(table.Find(CString(key)), nullptr);
  }
  EXPECT_EQ(table.Count(), 0);
  // The form without an output returns a value-initialized value for an absent key, which is 0 for
  // int; the entry taken above held 1.
  EXPECT_EQ(table.Take(CString("1")), 0);
}

TEST(StringHashTableTest, LongChainsKeepTheirOrderThroughRemovalsAndReuse) {
  using Table = StringHashTable<boost::shared_ptr<int>>;
  // All entries share this one value, so its use count tells how many entries still hold it.
  auto value = boost::shared_ptr<int>(new int(0));
  Table table(1); // one chain, grown well past its first size
  std::vector<std::string> expected; // newest first
  for (int i = 0; i < 40; ++i) {
    table.Insert(CString(std::to_string(i).c_str()), value, false);
    expected.insert(expected.begin(), std::to_string(i));
  }
  // This takes 0, 3, 6 up to 39: 14 of the 40 keys, with 39 at the head and 0 at the tail, leaving
  // 26.
  for (int i = 0; i < 40; i += 3) { // every third, head, middle and tail alike
    ASSERT_TRUE(table.Take(CString(std::to_string(i).c_str())));
    expected.erase(std::find(expected.begin(), expected.end(), std::to_string(i)));
  }
  // 20 is not a multiple of 3, so it is still in the chain. Detach is given the hash along with
  // the key.
  Table::DetachedEntry moved = table.Detach(CString("20"), CString("20").HashCode32());
  expected.erase(std::find(expected.begin(), expected.end(), "20"));
  table.Adopt(std::move(moved)); // back at the head
  expected.insert(expected.begin(), "20");

  auto keys = [](Table& t) {
    std::vector<std::string> seen;
    t.ForEach(
        [](const CString& key, boost::shared_ptr<int>&, void* out) {
          static_cast<std::vector<std::string>*>(out)->emplace_back(
              reinterpret_cast<const char*>(key.UTF8Bytes()), key.Bytes());
          return true;
        },
        &seen);
    return seen;
  };
  EXPECT_EQ(keys(table), expected);
  EXPECT_EQ(table.Count(), static_cast<int32_t>(expected.size()));
  for (const std::string& key : expected)
    EXPECT_NE(table.Find(CString(key.c_str())), nullptr) << key;

  // Emptied with its storage kept, the table releases every value and
  // takes entries again as a new one.
  table.RemoveAllKeepingStorage();
  EXPECT_EQ(table.Count(), 0);
  // The one use left is the local pointer, so neither the kept storage nor the moved-from handle
  // holds on to a value.
  EXPECT_EQ(value.use_count(), 1);
  EXPECT_EQ(table.Find(CString("1")), nullptr);
  EXPECT_TRUE(keys(table).empty());
  table.Insert(CString("a"), value, false);
  table.Insert(CString("b"), value, false);
  EXPECT_EQ(keys(table), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(value.use_count(), 3);
}

// A table whose entries are few, in its first and its last buckets, is
// walked and emptied whole, and an empty one is walked to no entry.
TEST(StringHashTableTest, FewEntriesAreWalkedAndEmptiedUpToTheLastBucket) {
  using Table = StringHashTable<boost::shared_ptr<int>>;
  auto value = boost::shared_ptr<int>(new int(0));
  Table table(2039);
  std::string first, last;
  uint32_t lowest = ~0u, highest = 0;
  for (int i = 0; i < 20000 && (lowest != 0 || highest != 2038); ++i) {
    const std::string key = "kelvra:fs:file:///photos/IMG_" + std::to_string(i) + ".jpg";
    uint32_t bucket = 0;
    // The table is still empty, but Find reports the bucket a key belongs to even when it finds
    // nothing, so keys can be picked without inserting them.
    table.Find(CString(key.c_str()), &bucket, nullptr);
    if (bucket < lowest) {
      lowest = bucket;
      first = key;
    }
    // With >= the very first key sets last even if it falls in bucket 0, the starting value of
    // highest.
    if (bucket >= highest) {
      highest = bucket;
      last = key;
    }
  }
  // The rest needs a key in each end bucket, 0 and 2038 of 2039; if the search ran out before
  // finding both, the test ends here.
  ASSERT_EQ(lowest, 0u);
  ASSERT_EQ(highest, 2038u);
  const auto keys = [](Table& t) {
    std::vector<std::string> seen;
    t.ForEach(
        [](const CString& key, boost::shared_ptr<int>&, void* out) {
          static_cast<std::vector<std::string>*>(out)->emplace_back(
              reinterpret_cast<const char*>(key.UTF8Bytes()), key.Bytes());
          return true;
        },
        &seen);
    return seen;
  };
  EXPECT_TRUE(keys(table).empty());
  // The second round fills the storage that the first one emptied, so anything left behind in an
  // end bucket would show.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // The key of the last bucket goes in first, yet the walk must give it second: across buckets
    // the order is by bucket number, not by age.
    table.Insert(CString(last.c_str()), value, false);
    table.Insert(CString(first.c_str()), value, false);
    EXPECT_EQ(keys(table), (std::vector<std::string>{first, last}));
    table.RemoveAllKeepingStorage();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(value.use_count(), 1);
    EXPECT_TRUE(keys(table).empty());
    EXPECT_EQ(table.Find(CString(last.c_str())), nullptr);
  }
}

TEST(StringHashTableTest, ForEachStopsWhenAsked) {
  StringHashTable<int> table(4093);
  for (int i = 0; i < 100; ++i)
    table.Insert(CString(std::to_string(i).c_str()), i, false);
  int visits = 0;
  // The first call raises the count to 1 and returns false, since 1 is not above 100. A walk that
  // ignored the answer would make 100 visits.
  table.ForEach([](const CString&, int&, void* n) { return ++*static_cast<int*>(n) > 100; },
                &visits);
  EXPECT_EQ(visits, 1);

  // The function may change values.
  table.ForEach(
      [](const CString&, int& value, void*) {
        value = -value;
        return true;
      },
      nullptr);
  EXPECT_EQ(table.Find(CString("42"))->value, -42);
}

TEST(StringHashTableTest, ReleasesValuesWithTheirEntries) {
  auto value = boost::shared_ptr<int>(new int(1));
  {
    StringHashTable<boost::shared_ptr<int>> table(8191);
    table.Insert(CString("a"), value, false);
    table.Insert(CString("b"), value, false);
    // The local pointer and the two entries make 3. Once "a" is taken and dropped, the local
    // pointer and "b" make 2.
    EXPECT_EQ(value.use_count(), 3);
    boost::shared_ptr<int> taken = table.Take(CString("a"));
    EXPECT_EQ(taken, value);
    taken.reset();
    EXPECT_EQ(value.use_count(), 2);
    EXPECT_FALSE(table.Take(CString("absent")));
  }
  // The table was destroyed with "b" still in it, and that released the last entry's hold.
  EXPECT_EQ(value.use_count(), 1);
}

TEST(StringHashTableTest, DetachedEntriesMoveBetweenTablesAsInserts) {
  using Table = StringHashTable<boost::shared_ptr<int>>;
  auto one = boost::shared_ptr<int>(new int(1));
  auto two = boost::shared_ptr<int>(new int(2));
  Table from(1), to(1);
  from.Insert(CString("a"), one, false);
  from.Insert(CString("b"), two, false);
  to.Insert(CString("x"), two, false);

  EXPECT_FALSE(from.Detach(CString("absent"), CString("absent").HashCode32()));
  Table::DetachedEntry a = from.Detach(CString("a"), CString("a").HashCode32());
  ASSERT_TRUE(a);
  EXPECT_EQ(from.Count(), 1);
  EXPECT_EQ(from.Find(CString("a")), nullptr);
  to.Adopt(std::move(a));
  EXPECT_EQ(to.Count(), 2);
  // The uses are the local pointer and the entry now in to.
  EXPECT_EQ(one.use_count(), 2); // moved, not copied

  // Adopted at the head of its chain, as Insert puts a new key.
  std::vector<std::string> order;
  to.ForEach(
      [](const CString& key, boost::shared_ptr<int>&, void* out) {
        static_cast<std::vector<std::string>*>(out)->emplace_back(
            reinterpret_cast<const char*>(key.UTF8Bytes()), key.Bytes());
        return true;
      },
      &order);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "x"}));

  // A key already there takes the value in place; the entry goes.
  from.Insert(CString("x"), one, false);
  to.Adopt(from.Detach(CString("x"), CString("x").HashCode32()));
  EXPECT_EQ(to.Count(), 2);
  EXPECT_EQ(to.Find(CString("x"))->value, one);
  // The local pointer and the entries "a" and "x" in to make 3; the detached entry, had it
  // survived, would make 4.
  EXPECT_EQ(one.use_count(), 3);
  EXPECT_EQ(two.use_count(), 2); // "b" in from only

  // An entry left detached releases its value.
  Table::DetachedEntry b = from.Detach(CString("b"), CString("b").HashCode32());
  b.reset();
  EXPECT_EQ(two.use_count(), 1);
  EXPECT_EQ(from.Count(), 0);
}

} // namespace
