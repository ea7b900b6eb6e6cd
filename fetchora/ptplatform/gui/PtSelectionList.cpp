//===- fetchora/ptplatform/gui/PtSelectionList.cpp ------------------------===//
//
// Range arithmetic and copy-on-write of grid selections.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/gui/PtSelectionList.h"

#include <vector>

PtSelectionList::PtSelectionList() : mData(new PtSelectionRangeListData) { mData->incRefCount(); }

PtSelectionList::PtSelectionList(const PtSelectionList& other) : mData(other.mData) {
  mData->incRefCount();
}

PtSelectionList& PtSelectionList::operator=(const PtSelectionList& other) {
  if (other.mData != mData) {
    other.mData->incRefCount();
    mData->decRefCount();
    mData = other.mData;
  }
  return *this;
}

PtSelectionList::~PtSelectionList() { mData->decRefCount(); }

void PtSelectionList::detachSelectionRangeListData() {
  auto* fresh = new PtSelectionRangeListData;
  fresh->mRanges = mData->mRanges;
  fresh->incRefCount();
  mData->decRefCount();
  mData = fresh;
}

void PtSelectionList::detachIfShared() {
  if (mData->getRefCount() > 1)
    detachSelectionRangeListData();
}

bool PtSelectionList::isSelected(unsigned long index) const {
  for (const auto& [key, range] : mData->mRanges) {
    if (range.mFirst > index)
      break;
    if (index <= range.mLast)
      return true;
  }
  return false;
}

int PtSelectionList::getSelectionCount() const {
  unsigned long mark = 0;
  unsigned long count = 0;
  for (const auto& [key, range] : mData->mRanges) {
    if (range.mLast <= mark)
      continue;
    count += range.mFirst > mark ? range.mLast - range.mFirst + 1 : range.mLast - mark;
    mark = range.mLast;
  }
  return static_cast<int>(count);
}

void PtSelectionList::selectRange(unsigned long first, unsigned long last) {
  detachIfShared();
  auto& ranges = mData->mRanges;

  // A range that starts at first only ever grows.
  if (auto it = ranges.find(first); it != ranges.end()) {
    if (it->second.mLast < last)
      it->second.mLast = last;
    return;
  }

  // The first range that reaches first - 1 joins when it ends there.
  auto it = ranges.begin();
  while (it != ranges.end() && !(first == 0 || it->second.mLast >= first - 1))
    ++it;
  if (it != ranges.end() && first > 0 && it->second.mLast == first - 1) {
    it->second.mLast = last;
    return;
  }

  // Otherwise the range that starts right after last joins.
  while (it != ranges.end() && it->second.mFirst <= last)
    ++it;
  if (it != ranges.end() && it->second.mFirst - 1 == last) {
    const unsigned long end = it->second.mLast;
    ranges.erase(it);
    ranges.emplace(first, PtSelectionRange(first, end));
    return;
  }

  ranges.emplace(first, PtSelectionRange(first, last));
}

void PtSelectionList::deselectRange(unsigned long first, unsigned long last) {
  detachIfShared();
  auto& ranges = mData->mRanges;

  // The cut ranges come out first; what is left of them goes back in
  // afterwards, unless another range already starts at its first index.
  std::vector<PtSelectionRange> replacements;
  for (auto it = ranges.begin(); it != ranges.end() && it->second.mFirst <= last;) {
    const unsigned long f = it->second.mFirst;
    const unsigned long l = it->second.mLast;
    if (l < first) {
      ++it;
      continue;
    }
    if (f < first)
      replacements.emplace_back(f, first - 1);
    if (last < l)
      replacements.emplace_back(last + 1, l);
    it = ranges.erase(it);
  }
  for (const PtSelectionRange& r : replacements)
    ranges.emplace(r.mFirst, r);
}

void PtSelectionList::deselectAll() {
  if (mData->getRefCount() > 1) {
    auto* fresh = new PtSelectionRangeListData;
    fresh->incRefCount();
    mData->decRefCount();
    mData = fresh;
  } else {
    mData->mRanges.clear();
  }
}
