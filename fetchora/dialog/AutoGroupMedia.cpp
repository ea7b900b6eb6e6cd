// AutoGroupMedia.cpp - time groups from the largest gaps between shots, one level per threshold
// that cuts more.
#include "fetchora/dialog/AutoGroupMedia.h"

#include "fetchora/dialog/FetchoraAppHook.h"
#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/engine/PtPreviewModel.h"

#include <algorithm>
#include <utility>

namespace {

// The item's media date-time; false when the model does not hold the id.
bool ReadDateTime(PtPreviewModel* model, unsigned long id, int64_t& out) {
  if (!model)
    return false;
  IPtModelMediaInfo* info = model->getModelMediaInfoPtr(id);
  auto* item = dynamic_cast<PtPreviewMediaInfo*>(info);
  const bool found = item && item->getMediaId() != 0;
  if (found)
    out = item->getMediaDateTime();
  if (info)
    info->DecrRefCount();
  return found;
}

} // namespace

bool AutoGroupMedia::fDateTimeSortPredicate(const unsigned long& a, const unsigned long& b) {
  PtPreviewModel* model = Fetchora::previewModel();
  int64_t ta = 0, tb = 0;
  return ReadDateTime(model, a, ta) && ReadDateTime(model, b, tb) && ta < tb;
}

int AutoGroupMedia::calculateAutoGroups(const PtModelMediaIdList& ids) {
  reset();
  mMediaIdList = ids;
  return doOp();
}

void AutoGroupMedia::reset() {
  mMediaIdList.clear();
  mSelectedGaps.clear();
  mLevelBreakIndexes.clear();
  mLevelGroups.clear();
  mLevelGroupCounts.clear();
  mDateTimes.clear();
  mLevelCount = 0;
  mIdealLevel = 1;
}

void AutoGroupMedia::prepareForClustering() {
  // Each date is read once and the list sorted on the copies: a comparison
  // that looked items up would see the worker's changes mid-sort and could
  // break the sort's ordering rules, and one that called missing items
  // equal to everything would break them outright.
  PtModelMediaIdList sorted;
  {
    PtPreviewModel* model = Fetchora::previewModel();
    std::vector<std::pair<int64_t, unsigned int>> keyed;
    keyed.reserve(mMediaIdList.size());
    for (unsigned int id : mMediaIdList) {
      int64_t t = 0;
      if (ReadDateTime(model, id, t))
        keyed.emplace_back(t, id);
    }
    std::sort(keyed.begin(), keyed.end(),
              [](const std::pair<int64_t, unsigned int>& x,
                 const std::pair<int64_t, unsigned int>& y) { return x.first < y.first; });
    mDateTimes.clear();
    for (const auto& k : keyed) {
      sorted.push_back(k.second);
      mDateTimes.push_back(k.first);
    }
  }
  mMediaIdList = sorted;
}

void AutoGroupMedia::addLevelIfMore(int& previousSize) {
  const int size = static_cast<int>(mSelectedGaps.size());
  if (size > previousSize) {
    mLevelBreakIndexes.push_back(size - 1);
    previousSize = size;
    ++mLevelCount;
  }
}

int AutoGroupMedia::doOp() {
  mLevelCount = 0;
  mSelectedGaps.clear();
  mLevelBreakIndexes.clear();
  mLevelGroups.clear();
  mLevelGroupCounts.clear();
  if (mMediaIdList.empty())
    return 0;
  prepareForClustering();
  const unsigned int n = mMediaIdList.size();
  if (n == 0)
    return 0;
  std::vector<unsigned int> ids(n);
  for (unsigned int i = 0; i < n; ++i)
    ids[i] = mMediaIdList[i];

  std::vector<Gap> gaps;
  for (unsigned int i = 1; i < n; ++i)
    gaps.push_back(Gap{ids[i], mDateTimes[i], mDateTimes[i] - mDateTimes[i - 1]});
  std::sort(gaps.begin(), gaps.end(), GapSortPredicate());
  const int64_t span = mDateTimes[n - 1] - mDateTimes[0];

  int previousSize = -1;
  if (span == 0) {
    // Every item at one time: one level of one group, since items of equal
    // times are never separated.
    addLevelIfMore(previousSize);
  } else {
    for (int t = kInitialThreshold; t <= kFinalThreshold; t += kThresholdIncrement) {
      if (t >= kIdealThreshold && t <= kIdealThreshold + kThresholdIncrement)
        mIdealLevel = mLevelCount;
      mSelectedGaps.clear();
      int64_t sum = 0;
      for (std::size_t i = 0; i < gaps.size(); ++i) {
        sum += gaps[i].mGap;
        mSelectedGaps.push_back(gaps[i]);
        const int share =
            static_cast<int>(static_cast<double>(sum) / static_cast<double>(span) * 100.0);
        if (share > t) {
          for (std::size_t j = i + 1; j < gaps.size() && gaps[j].mGap == gaps[i].mGap; ++j)
            mSelectedGaps.push_back(gaps[j]);
          break;
        }
      }
      addLevelIfMore(previousSize);
    }
    // Finer levels from the gaps left, never cutting at a zero gap.
    std::size_t next = mSelectedGaps.size();
    while (next < gaps.size() && gaps[next].mGap != 0) {
      const int64_t size = gaps[next].mGap;
      while (next < gaps.size() && gaps[next].mGap == size)
        mSelectedGaps.push_back(gaps[next++]);
      addLevelIfMore(previousSize);
    }
  }

  for (int b : mLevelBreakIndexes) {
    std::vector<Gap> breaks(mSelectedGaps.begin(), mSelectedGaps.begin() + (b + 1));
    std::sort(breaks.begin(), breaks.end(), TimeSortPredicate());
    std::vector<PtModelMediaIdList> groups;
    std::vector<unsigned int> counts;
    unsigned int pos = 0;
    for (const Gap& g : breaks) {
      PtModelMediaIdList group;
      while (pos < n && ids[pos] != g.mMediaId)
        group.push_back(ids[pos++]);
      counts.push_back(pos);
      groups.push_back(group);
    }
    PtModelMediaIdList last;
    while (pos < n)
      last.push_back(ids[pos++]);
    if (!last.empty()) {
      counts.push_back(pos);
      groups.push_back(last);
    }
    mLevelGroups.push_back(std::move(groups));
    mLevelGroupCounts.push_back(std::move(counts));
  }
  return mLevelCount;
}

int AutoGroupMedia::getMaxSubGroups() const {
  return mLevelGroupCounts.empty() ? 0 : static_cast<int>(mLevelGroupCounts.back().size());
}

std::vector<unsigned int> AutoGroupMedia::getGroupCounts(int level) const {
  if (level < 1 || level > static_cast<int>(mLevelGroupCounts.size()))
    return {};
  return mLevelGroupCounts[level - 1];
}

std::vector<PtModelMediaIdList> AutoGroupMedia::getGroups(int level) const {
  if (level < 1 || level > static_cast<int>(mLevelGroups.size()))
    return {};
  return mLevelGroups[level - 1];
}
