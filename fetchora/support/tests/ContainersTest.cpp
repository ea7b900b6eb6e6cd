#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "SupportFixture.h"
#include "fetchora/support/ZQList.h"
#include "fetchora/support/ZQPool.h"
#include "fetchora/support/ZQRecLst.h"

namespace {

TEST(ZQPool, ChunksAreAllocatedOnDemandAndReleasedElementsComeBackFirst) {
  ZQPoolRec* pool = _os_newZQPool(12, 32, -1, 0, 0);
  EXPECT_EQ(pool->chunkCount, 0);
  std::vector<void*> elements;
  for (int i = 0; i < 32; ++i) elements.push_back(_os_newZQElement(pool));
  EXPECT_EQ(pool->chunkCount, 1);
  elements.push_back(_os_newZQElement(pool));
  EXPECT_EQ(pool->chunkCount, 2);
  EXPECT_EQ(std::set<void*>(elements.begin(), elements.end()).size(), elements.size());

  os_freeZQElement(pool, elements[5]);
  os_freeZQElement(pool, elements[32]);
  EXPECT_EQ(_os_newZQElement(pool), elements[32]);
  void* again = _os_newZQElement(pool);
  EXPECT_EQ(again, elements[5]);
  uint32_t firstWord;
  std::memcpy(&firstWord, again, sizeof firstWord);
  EXPECT_EQ(firstWord, 0u);
  EXPECT_EQ(pool->chunkCount, 2);
  _os_freeZQPool(pool, __FILE__, __LINE__);
}

TEST(ZQPool, GuaranteedElementsComeFirstAndTheLimitHolds) {
  // 4 guaranteed, then chunks of 2, at most 8 elements: two chunks.
  ZQPoolRec* pool = _os_newZQPool(8, 2, 8, 4, 0);
  for (int i = 0; i < 4; ++i) _os_newZQElement(pool);
  EXPECT_EQ(pool->chunkCount, 0);
  for (int i = 0; i < 4; ++i) _os_newZQElement(pool);
  EXPECT_EQ(pool->chunkCount, 2);
  EXPECT_EQ(RaisedBy([&] { _os_newZQElement(pool); }), kZQErrPoolExhausted);
  _os_freeZQPool(pool, __FILE__, __LINE__);
}

TEST(ZQPool, BadParametersRaise) {
  struct {
    int32_t eltSize, perChunk, maxElts, guaranteed, minElts;
  } bad[] = {{8, -2, 0, 0, 0}, {8, 0, -2, 0, 0}, {8, 0, 0, -1, 0}, {8, 0, 0, 0, -1}, {0, 0, 0, 0, 0}};
  for (const auto& b : bad)
    EXPECT_EQ(RaisedBy([&] { _os_newZQPool(b.eltSize, b.perChunk, b.maxElts, b.guaranteed, b.minElts); }),
              kZQErrBadParameter);
  ZQPoolRec* pool = _os_newZQPool(100, -1, 0, 0, 0);
  EXPECT_EQ(pool->eltsPerChunk, 2172 / 104);
  _os_freeZQPool(pool, __FILE__, __LINE__);
}

TEST(ZQPoolDeathTest, ReleasingTwiceOrAForeignElementIsAnAssertionFailure) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ZQPoolRec* pool = _os_newZQPool(16, 4, 0, 0, 0);
        void* e = _os_newZQElement(pool);
        os_freeZQElement(pool, e);
        os_freeZQElement(pool, e);
      },
      "released twice");
  EXPECT_DEATH(
      {
        ZQPoolRec* pool = _os_newZQPool(16, 4, 0, 0, 0);
        _os_newZQElement(pool);
        uint64_t foreign[4] = {};
        os_freeZQElement(pool, foreign);
      },
      "belongs to its pool");
}

TEST(ZQList, GrowsByDoublingAndShrinksByHalving) {
  const int32_t before = gNLists;
  ZQList* list = ZQListNew(0);
  EXPECT_EQ(gNLists, before + 1);
  int items[5];
  std::vector<int32_t> capacities;
  for (int i = 0; i < 5; ++i) {
    ZQListInsert(list, ZQListCount(list), &items[i]);
    capacities.push_back(list->slots);
  }
  EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 4, 4, 8}));
  for (int i = 0; i < 4; ++i) ZQListRemove(list, 0);
  EXPECT_EQ(list->slots, 2);
  EXPECT_EQ(ZQListGetNth(list, 0), &items[4]);
  ZQListRemove(list, 0);
  EXPECT_EQ(list->slots, 0);
  EXPECT_EQ(list->items, nullptr);
  EXPECT_EQ(ZQListDestroy(list), before);
  EXPECT_EQ(ZQListDestroy(nullptr), before);
}

TEST(ZQList, InsertClampsAndLookupsStayInRange) {
  ZQList* list = ZQListNew(-3);
  EXPECT_EQ(list->slots, 0);
  int a, b, c;
  ZQListInsert(list, 5, &a);   // past the end: appends
  ZQListInsert(list, -1, &b);  // before the start: first
  ZQListInsert(list, 1, &c);
  EXPECT_EQ(ZQListGetNth(list, 0), &b);
  EXPECT_EQ(ZQListGetNth(list, 1), &c);
  EXPECT_EQ(ZQListGetNth(list, 2), &a);
  EXPECT_EQ(ZQListGetNth(list, 3), nullptr);
  EXPECT_EQ(ZQListGetNth(list, -1), nullptr);
  EXPECT_EQ(ZQListIndexOf(list, &c), 1);
  EXPECT_EQ(ZQListIndexOf(list, nullptr), -1);
  ZQListRemove(list, 3);
  ZQListRemove(list, -1);
  EXPECT_EQ(ZQListCount(list), 3);
  ZQListDestroy(list);
}

TEST(ZQList, SharedHeaderPoolLivesWhileListsDo) {
  ASSERT_EQ(gNLists, 0);
  std::vector<ZQList*> lists;
  for (int i = 0; i < 40; ++i) lists.push_back(ZQListNew(2));  // more than one chunk of headers
  EXPECT_EQ(gNLists, 40);
  for (ZQList* l : lists) ZQListDestroy(l);
  EXPECT_EQ(gNLists, 0);
  ZQList* fresh = ZQListNew(1);
  EXPECT_EQ(ZQListDestroy(fresh), 0);
}

TEST(RecLst, DefaultsGrowthAndZeroedRecords) {
  RecLst* list = NewSizedRecLst(6, 44, 0, 0);
  EXPECT_EQ(list->capacity, 4);
  EXPECT_EQ(list->growBy, 32);
  const char record[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(RecLstAdd(list, record), i);
  EXPECT_EQ(RecLstAdd(list, nullptr), 4);
  EXPECT_EQ(list->capacity, 36);
  EXPECT_EQ(std::memcmp(RecLstRecord(list, 3), record, 6), 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(RecLstRecord(list, 4)[i], 0);
  EXPECT_EQ(RecLstRecord(list, 35)[5], 0);  // grown part is zeroed
  std::memset(list->body, 0xEE, sizeof list->body);  // the owner's header bytes are usable
  RecLstDispose(list);
  RecLstDispose(nullptr);
}

TEST(RecLst, CapacityBeyondThirtyTwoBitsRaisesOverflow) {
  RecLst* list = NewSizedRecLst(1, 0, 0, 0x20);
  list->capacity = INT32_MAX - 0x10;  // as if grown that far; the check comes before any allocation
  EXPECT_EQ(RaisedBy([&] { _RecLstMoreSlots(list, __FILE__, __LINE__); }), kZQErrOverflow);
  EXPECT_EQ(list->capacity, INT32_MAX - 0x10);
  RecLstDispose(list);
}

TEST(RecLstDeathTest, HeaderBodyIsLimited) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(NewSizedRecLst(4, 45, 0, 0), "bodyBytes <= MaxHdrSize");
}

}  // namespace
