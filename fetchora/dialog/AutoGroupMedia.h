// AutoGroupMedia.h - splitting the device's items into groups of shots taken close together, at
// every slider level.
#ifndef FETCHORA_DIALOG_AUTOGROUPMEDIA_H
#define FETCHORA_DIALOG_AUTOGROUPMEDIA_H

#include "fetchora/shellbase/PtModelMediaIdList.h"

#include <cstdint>
#include <vector>

// The time before an item: the item, its media date-time and the gap since
// the item before it (in the units of the media date-time).
struct Gap {
  unsigned int mMediaId = 0;
  int64_t mDateTime = 0;
  int64_t mGap = 0;
};

// Largest gap first.
struct GapSortPredicate {
  bool operator()(const Gap& a, const Gap& b) const { return a.mGap > b.mGap; }
};
// Oldest first.
struct TimeSortPredicate {
  bool operator()(const Gap& a, const Gap& b) const { return a.mDateTime < b.mDateTime; }
};

// Groups the items of the preview model (model 1 of the application's
// controller) by shooting time at a range of granularities at once: level 1
// is the coarsest, each further level cuts at more of the largest gaps.
// Every level is computed in one calculation; the dialog's groups slider
// only looks them up (slider value 1 is one group of everything, value v
// of 2 or more is level v - 1).
//
// Runs on the GUI thread while the worker may add items: each item read
// takes the model and item locks for that read only, and the id list is
// sorted under its own lock (lock order: id list, model, item).
class AutoGroupMedia {
public:
  static constexpr int kInitialThreshold = 18; // per cent of the whole span
  static constexpr int kThresholdIncrement = 3;
  static constexpr int kIdealThreshold = 90;
  static constexpr int kFinalThreshold = 98;

  AutoGroupMedia() = default;

  // Replaces every result with those for ids; returns the number of levels.
  // Ids that are not in the preview model are left out.
  int calculateAutoGroups(const PtModelMediaIdList& ids);
  // The clustering over mMediaIdList; returns mLevelCount.
  int doOp();
  // Sorts mMediaIdList by media date-time, oldest first (equal times in any
  // order), leaving out ids the model does not hold.
  void prepareForClustering();
  // Groups at the finest level, 0 without levels.
  int getMaxSubGroups() const;
  // Running totals of level (1 to mLevelCount): for each group the number of
  // items in it and all before it. Empty for a level out of range.
  std::vector<unsigned int> getGroupCounts(int level) const;
  // The groups of level, each a list of ids in time order.
  std::vector<PtModelMediaIdList> getGroups(int level) const;
  void reset();

  // Before a and both in the model, by media date-time.
  static bool fDateTimeSortPredicate(const unsigned long& a, const unsigned long& b);

  // Read by the dialog.
  int mLevelCount = 0;
  PtModelMediaIdList mMediaIdList;
  std::vector<Gap> mSelectedGaps;
  std::vector<int> mLevelBreakIndexes;
  std::vector<std::vector<PtModelMediaIdList>> mLevelGroups;
  std::vector<std::vector<unsigned int>> mLevelGroupCounts;
  int mIdealLevel = 1;

private:
  void addLevelIfMore(int& previousSize);
  // The date-times of mMediaIdList, in its order.
  std::vector<int64_t> mDateTimes;
};

#endif
