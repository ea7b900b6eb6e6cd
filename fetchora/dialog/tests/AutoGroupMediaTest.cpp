// AutoGroupMediaTest.cpp - time groups at every slider level from the preview model's date-times.
#include "fetchora/dialog/AutoGroupMedia.h"
#include "fetchora/dialog/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

namespace {

// Checks how AutoGroupMedia splits media into groups by the time gaps between them, with more and
// smaller groups at each higher level. Items get their times from a PreviewModelEnvironment, and
// the grouping is given only their ids. Some tests compare exact results, while others use
// CheckLevels to test rules that must hold for whatever times are chosen.
typedef std::vector<unsigned int> Counts;

PtModelMediaIdList Ids(const std::vector<unsigned int>& ids) {
  PtModelMediaIdList list;
  for (unsigned int id : ids)
    list.push_back(id);
  return list;
}

// Every level: running totals rise strictly and end at the item count, and
// no two items of equal time fall into different groups.
void CheckLevels(const AutoGroupMedia& g, const std::map<unsigned int, long long>& times) {
  const unsigned int n = g.mMediaIdList.size();
  for (int level = 1; level <= g.mLevelCount; ++level) {
    // Counts are running totals: {1, 3, 5} stands for groups of 1, 2 and 2 items.
    const Counts counts = g.getGroupCounts(level);
    ASSERT_FALSE(counts.empty());
    for (std::size_t i = 1; i < counts.size(); ++i)
      EXPECT_LT(counts[i - 1], counts[i]) << "level " << level;
    EXPECT_EQ(counts.back(), n);
    // Collects the groups in which each time occurs; more than one means that equal times were
    // split.
    std::map<long long, std::set<std::size_t>> groupsOfTime;
    const auto groups = g.getGroups(level);
    for (std::size_t gi = 0; gi < groups.size(); ++gi)
      for (unsigned int id : groups[gi])
        groupsOfTime[times.at(id)].insert(gi);
    for (const auto& entry : groupsOfTime)
      EXPECT_EQ(entry.second.size(), 1u) << "time " << entry.first << " split at level " << level;
  }
}

} // namespace

TEST(AutoGroupMediaTest, WorkedExampleGivesItsLevelsAndCounts) {
  PreviewModelEnvironment env;
  // Added out of time order, so the sort matters.
  const unsigned int c = env.add(11), e = env.add(41), a = env.add(0), d = env.add(40),
                     b = env.add(10);
  AutoGroupMedia g;
  // Sorted, the times are 0, 10, 11, 40, 41 with gaps 10, 1, 29, 1. Level 1 cuts at 29, level 2
  // also at 10, and level 3 at both gaps of 1.
  EXPECT_EQ(g.calculateAutoGroups(Ids({a, b, c, d, e})), 3);
  EXPECT_EQ(g.mLevelCount, 3);
  EXPECT_EQ(g.mIdealLevel, 2);
  EXPECT_EQ(g.getGroupCounts(1), (Counts{3, 5}));
  EXPECT_EQ(g.getGroupCounts(2), (Counts{1, 3, 5}));
  EXPECT_EQ(g.getGroupCounts(3), (Counts{1, 2, 3, 4, 5}));
  // The finest level has the most groups, here one per item.
  EXPECT_EQ(g.getMaxSubGroups(), 5);
  EXPECT_EQ(g.mMediaIdList.size(), 5u);
  EXPECT_EQ(g.mMediaIdList[0], a);
  EXPECT_EQ(g.mMediaIdList[4], e);
  const auto groups = g.getGroups(2);
  ASSERT_EQ(groups.size(), 3u);
  // Group 1 covers the sorted items from total 1 up to total 3, which are b and c.
  EXPECT_EQ(groups[1][0], b);
  EXPECT_EQ(groups[1][1], c);
  // Levels count from 1, so 0 and 4 lie outside and give an empty list.
  EXPECT_TRUE(g.getGroupCounts(0).empty());
  EXPECT_TRUE(g.getGroupCounts(4).empty());
}

TEST(AutoGroupMediaTest, EmptySingleAndIdenticalTimes) {
  PreviewModelEnvironment env;
  AutoGroupMedia g;
  EXPECT_EQ(g.calculateAutoGroups(PtModelMediaIdList()), 0);
  EXPECT_EQ(g.getMaxSubGroups(), 0);
  // The ideal level stays at 1 even when there are no levels at all.
  EXPECT_EQ(g.mIdealLevel, 1);

  const unsigned int only = env.add(500);
  EXPECT_EQ(g.calculateAutoGroups(Ids({only})), 1);
  EXPECT_EQ(g.mIdealLevel, 1);
  EXPECT_EQ(g.getGroupCounts(1), (Counts{1}));

  // Every item at one time: one group, never split.
  const unsigned int x = env.add(500), y = env.add(500);
  // The same object is used again, so each calculation must replace the results of the last.
  EXPECT_EQ(g.calculateAutoGroups(Ids({only, x, y})), 1);
  EXPECT_EQ(g.getGroupCounts(1), (Counts{3}));

  // Ids the model does not hold are left out.
  EXPECT_EQ(g.calculateAutoGroups(Ids({only, 999, x})), 1);
  EXPECT_EQ(g.mMediaIdList.size(), 2u);
  EXPECT_EQ(g.getGroupCounts(1), (Counts{2}));
}

TEST(AutoGroupMediaTest, EqualGapsAreTakenTogetherAndIdenticalTimesStayTogether) {
  PreviewModelEnvironment env;
  // Bursts 100 apart with equal inner gaps and repeated times.
  std::map<unsigned int, long long> times;
  std::vector<unsigned int> ids;
  // In order, these times have one gap of 95, two of 90, five of 5 and three of zero.
  for (long long t : {0, 5, 5, 10, 100, 105, 105, 110, 200, 205, 300, 300}) {
    const unsigned int id = env.add(t);
    times[id] = t;
    ids.push_back(id);
  }
  AutoGroupMedia g;
  ASSERT_GT(g.calculateAutoGroups(Ids(ids)), 0);
  CheckLevels(g, times);
  // At every level, the cut set holds all or none of the gaps of one size.
  for (int b : g.mLevelBreakIndexes) {
    std::map<long long, int> taken;
    for (int i = 0; i <= b; ++i)
      ++taken[g.mSelectedGaps[i].mGap];
    std::map<long long, int> all;
    for (unsigned int i = 1; i < g.mMediaIdList.size(); ++i) {
      const long long gap = times[g.mMediaIdList[i]] - times[g.mMediaIdList[i - 1]];
      // Zero gaps lie between equal times and are never cut, so they are not expected.
      if (gap != 0)
        ++all[gap];
    }
    for (const auto& entry : taken)
      EXPECT_EQ(entry.second, all[entry.first]) << "gap " << entry.first;
  }
}

TEST(AutoGroupMediaTest, RandomTimesKeepEveryLevelsRules) {
  PreviewModelEnvironment env;
  // The fixed seed lets a failure be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    env.model()->clearAll();
    std::map<unsigned int, long long> times;
    std::vector<unsigned int> ids;
    const int count = 2 + static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
      // Few distinct values make repeated times likely, and the factor of 1000 mixes wide gaps
      // with narrow ones.
      const long long t = static_cast<long long>(random() % 50) * (random() % 3 == 0 ? 1000 : 1);
      const unsigned int id = env.add(t);
      times[id] = t;
      ids.push_back(id);
    }
    AutoGroupMedia g;
    const int levels = g.calculateAutoGroups(Ids(ids));
    // Even if all the times are equal there is one level.
    ASSERT_GE(levels, 1);
    EXPECT_GE(g.mIdealLevel, 1);
    EXPECT_LE(g.mIdealLevel, levels);
    CheckLevels(g, times);
  }
}

TEST(AutoGroupMediaTest, WithoutAnApplicationNothingIsGrouped) {
  // No environment is set up here, so there is no model to ask for times; the result must be empty
  // and not a crash.
  Fetchora::setPtApplication(nullptr);
  AutoGroupMedia g;
  EXPECT_EQ(g.calculateAutoGroups(Ids({1, 2, 3})), 0);
  EXPECT_TRUE(g.mMediaIdList.empty());
  EXPECT_EQ(g.getMaxSubGroups(), 0);
}
