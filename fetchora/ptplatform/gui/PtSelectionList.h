//===- fetchora/ptplatform/gui/PtSelectionList.h --------------------------===//
//
// Copy-on-write sets of selected 1-based grid positions, kept as ranges.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_GUI_PTSELECTIONLIST_H
#define FETCHORA_PTPLATFORM_GUI_PTSELECTIONLIST_H

#include "fetchora/ptplatform/gui/PtModelSharedMemoryBase.h"

#include <map>

// Which items of a thumbnail grid are selected, as inclusive ranges of
// 1-based indexes keyed by their first index. Copies share one range table;
// a change first makes a private copy. Ranges may overlap or touch (adding
// joins at most one neighbour); every query copes with that. One list object
// is used by one thread at a time; copies may live on other threads.
class PtSelectionList {
public:
  class PtSelectionRange {
  public:
    PtSelectionRange(unsigned long first = 0, unsigned long last = 0)
        : mFirst(first), mLast(last) {}
    virtual ~PtSelectionRange() = default;
    unsigned long mFirst;
    unsigned long mLast;
  };

  class PtSelectionRangeListData : public PtModelSharedMemoryBase {
  public:
    std::map<unsigned long, PtSelectionRange> mRanges;
  };

  PtSelectionList();
  PtSelectionList(const PtSelectionList& other);
  PtSelectionList& operator=(const PtSelectionList& other);
  virtual ~PtSelectionList();

  bool isEmpty() const { return mData->mRanges.empty(); }
  bool isSelected(unsigned long index) const;
  // Distinct selected indexes; index 0 is never counted.
  int getSelectionCount() const;
  // The first index of the lowest range, 0 when nothing is selected.
  unsigned long getFirstSelected() const {
    return isEmpty() ? 0 : mData->mRanges.begin()->second.mFirst;
  }

  // Callers keep first <= last.
  void selectRange(unsigned long first, unsigned long last);
  void deselectRange(unsigned long first, unsigned long last);
  void deselectAll();

  void detachSelectionRangeListData();

  // The shared table, for tests of sharing.
  const PtSelectionRangeListData* data() const { return mData; }

private:
  void detachIfShared();

  PtSelectionRangeListData* mData;
};

#endif
