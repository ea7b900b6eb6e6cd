#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "SupportFixture.h"
#include "fetchora/support/ZQAtom.h"
#include "fetchora/support/ZQRecLst.h"

namespace {

using ZQAtomTest = SupportLayerTest;

TEST_F(ZQAtomTest, SeededNamesKeepTheirAtomsAndNewNamesContinueAfterThem) {
  ASSERT_EQ(kZQAtomSeedCount, 963);
  EXPECT_EQ(std::set<std::string>(kZQAtomSeedNames, kZQAtomSeedNames + kZQAtomSeedCount).size(), 963u);
  EXPECT_EQ(ZQAtomFromString(""), 0);
  EXPECT_EQ(ZQAtomFromString("startxref"), 1);
  EXPECT_EQ(ZQAtomFromString("Length"), 18);
  EXPECT_EQ(ZQAtomFromString("Euro"), 962);
  EXPECT_EQ(ZQAtomFromString("Length"), 18);
  EXPECT_EQ(ZQAtomFromString("NotAPdfName"), 963);
  EXPECT_EQ(ZQAtomFromString("NotAPdfName"), 963);
  EXPECT_EQ(ZQAtomFromString("Another"), 964);
}

TEST_F(ZQAtomTest, NumberingIsTheSameAfterARestart) {
  ZQAtom trapped = ZQAtomFromString("Trapped");
  ZQAtomFromString("Extra");
  ZQAtomShutdown();
  ZQAtomInitialize();
  EXPECT_EQ(ZQAtomFromString("Trapped"), trapped);
  EXPECT_EQ(ZQAtomFromString("Other"), 963);
}

TEST(HashTab, NamesSharingABucketChainAndAreAllFound) {
  HashTab* table = HashTabNew(1, 0, 0, 0);
  const char* names[] = {"alpha", "beta", "gamma"};
  for (int i = 0; i < 3; ++i) {
    uint16_t bucket = 99;
    EXPECT_EQ(HashTabFind(table, names[i], &bucket), kZQNoAtom);
    EXPECT_EQ(bucket, 0);
    EXPECT_EQ(HashTabAdd(table, names[i], bucket), i);
  }
  const uint32_t headHits = gHashTabHeadHits, chainHits = gHashTabChainHits;
  uint16_t bucket;
  EXPECT_EQ(HashTabFind(table, "alpha", &bucket), 0);
  EXPECT_EQ(HashTabFind(table, "gamma", &bucket), 2);
  EXPECT_EQ(HashTabFind(table, "delta", &bucket), kZQNoAtom);
  EXPECT_EQ(gHashTabHeadHits, headHits + 1);
  EXPECT_EQ(gHashTabChainHits, chainHits + 1);
  HashTabDispose(table);
  HashTabDispose(nullptr);
}

TEST(HashTab, LongNameGetsAPoolOfItsOwnSize) {
  HashTab* table = HashTabNew(7, 0, 64, 4096);
  std::string longName(5000, 'q');
  uint16_t bucket;
  HashTabFind(table, "short", &bucket);
  HashTabAdd(table, "short", bucket);
  HashTabFind(table, longName.c_str(), &bucket);
  ZQAtom atom = HashTabAdd(table, longName.c_str(), bucket);
  EXPECT_EQ(table->currentPool, 1);
  EXPECT_EQ(table->pools[1].size, 5001);
  EXPECT_EQ(HashTabName(table, atom), longName);
  // The next name needs a pool of the standard size again.
  HashTabFind(table, "next", &bucket);
  HashTabAdd(table, "next", bucket);
  EXPECT_EQ(table->pools[2].size, 4096);
  EXPECT_EQ(HashTabFind(table, "short", &bucket), 0);
  HashTabDispose(table);
}

TEST(HashTab, BadBucketCountRaises) {
  EXPECT_EQ(RaisedBy([] { HashTabNew(0, 0, 0, 0); }), kZQErrBadParameter);
  EXPECT_EQ(RaisedBy([] { HashTabNew(70000, 0, 0, 0); }), kZQErrBadParameter);
}

TEST_F(ZQAtomTest, FullTableFindsEveryNameAndRefusesOneMore) {
  for (int32_t i = kZQAtomSeedCount; i < kZQMaxAtoms; ++i)
    ASSERT_EQ(ZQAtomFromString(("n" + std::to_string(i)).c_str()), i);
  for (int32_t i = kZQAtomSeedCount; i < kZQMaxAtoms; i += 97)
    ASSERT_EQ(ZQAtomFromString(("n" + std::to_string(i)).c_str()), i);
  EXPECT_EQ(ZQAtomFromString(("n" + std::to_string(kZQMaxAtoms - 1)).c_str()), kZQMaxAtoms - 1);
  EXPECT_EQ(RaisedBy([] { ZQAtomFromString("one too many"); }), kZQErrOutOfMemory);
}

TEST(HashTab, ChainsStayLinkedPastEntry0xFFFF) {
  // Many buckets and the most names: collision entries go beyond index 0xFFFF.
  HashTab* table = HashTabNew(0xFFFF, 0, 0, 0);
  for (int32_t i = 0; i < kZQMaxAtoms; ++i) {
    std::string name = "n" + std::to_string(i);
    uint16_t bucket;
    ASSERT_EQ(HashTabFind(table, name.c_str(), &bucket), kZQNoAtom);
    HashTabAdd(table, name.c_str(), bucket);
  }
  ASSERT_GT(table->entries->count, 0x10000);
  for (int32_t i = 0; i < kZQMaxAtoms; ++i) {
    uint16_t bucket;
    ASSERT_EQ(HashTabFind(table, ("n" + std::to_string(i)).c_str(), &bucket), i);
  }
  HashTabDispose(table);
}

TEST(ZQAtomDeathTest, UseBeforeInitialiseIsAnAssertionFailure) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(ZQAtomFromString("x"), "atomTable != NULL");
}

}  // namespace
