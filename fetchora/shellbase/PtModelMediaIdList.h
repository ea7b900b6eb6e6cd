// PtModelMediaIdList.h - copy-on-write lists of media ids, shared by models, views and the download worker.
#ifndef FETCHORA_SHELLBASE_PTMODELMEDIAIDLIST_H
#define FETCHORA_SHELLBASE_PTMODELMEDIAIDLIST_H

#include "fetchora/ptplatform/gui/PtModelSharedMemoryBase.h"
#include "fetchora/ptplatform/public/includes/PtMutex.h"

#include <vector>

class PtModelMediaIdList;
class PtSelectionList;

// A position in a list's current id array. Valid until the list changes.
class PtModelMediaIdListIterator {
public:
  PtModelMediaIdListIterator() = default;
  PtModelMediaIdListIterator(const PtModelMediaIdList* list, unsigned int pos) : mList(list), mPos(pos) {}
  PtModelMediaIdListIterator(const PtModelMediaIdListIterator& other);
  PtModelMediaIdListIterator& operator=(const PtModelMediaIdListIterator& other);

  bool operator==(const PtModelMediaIdListIterator& other) const;
  bool operator!=(const PtModelMediaIdListIterator& other) const { return !(*this == other); }
  unsigned int operator*() const;
  PtModelMediaIdListIterator& operator++();
  PtModelMediaIdListIterator operator++(int);

  unsigned int position() const { return mPos; }

private:
  const PtModelMediaIdList* mList = nullptr;
  unsigned int mPos = 0;
};

// A list of media ids (unsigned 32-bit). Copies share one data block until
// one of them changes; a change works on a block only this list holds, so
// holders of other copies never see it. Passing a list by value costs one
// atomic increment.
//
// Threads: every operation, the read-only ones and the iterator's included,
// holds the one process-wide msPtModelMediaIdListMutex_ while it runs (the
// operations never call each other under it), so lists and their copies may
// be used from the main thread, the download worker and the thumbnail
// threads. One list object is still not to be assigned on two threads at once.
class PtModelMediaIdList {
public:
  class PtModelMediaIdListData : public PtModelSharedMemoryBase {
  public:
    explicit PtModelMediaIdListData(unsigned int n = 0) : mIds(n, 0) {}
    std::vector<unsigned int> mIds;
  };

  typedef PtModelMediaIdListIterator iterator;
  typedef PtModelMediaIdListIterator const_iterator;

  PtModelMediaIdList();
  PtModelMediaIdList(const PtModelMediaIdList& other);
  PtModelMediaIdList& operator=(const PtModelMediaIdList& other);
  virtual ~PtModelMediaIdList();

  //===-- Reading -------------------------------------------------------------===//

  unsigned int size() const;
  bool empty() const { return size() == 0; }
  // No bounds check.
  unsigned int operator[](unsigned int i) const;
  // Throws std::out_of_range for i >= size().
  unsigned int at(unsigned int i) const;
  iterator begin() const;
  iterator end() const;
  // The first position in [first, last) holding id, or last.
  iterator find(iterator first, iterator last, const unsigned long& id) const;

  //===-- Changing ------------------------------------------------------------===//

  void push_back(const unsigned long& id);
  void clear();
  // Sorts [first, last) with less; a shared block is copied first and the
  // positions keep their meaning in the copy.
  void sort(iterator first, iterator last, bool (*less)(const unsigned long&, const unsigned long&));
  // Keeps, in order, the ids that do not occur in other (in a new block).
  void removeList(const PtModelMediaIdList& other);
  // The same; selection (1-based positions) then marks the new positions of
  // the kept ids that were selected.
  void removeList(const PtModelMediaIdList& other, PtSelectionList& selection);
  // Gathers the selected ids (1-based positions; positions outside 1..size
  // are ignored) into one block that starts where position falls once they
  // are taken out (position limited to size); both groups keep their order.
  // The selection becomes exactly the block.
  void moveSelected(PtSelectionList& selection, unsigned int position);
  void detachModelMediaIdListData();

  // The shared block, for tests of sharing.
  const PtModelMediaIdListData* data() const { return mData; }

  static PtMutex msPtModelMediaIdListMutex_;

private:
  friend class PtModelMediaIdListIterator;

  // Callers hold the mutex.
  bool isShared() const { return mData->getRefCount() > 1; }
  void replaceData(PtModelMediaIdListData* fresh);
  void detachLocked();

  PtModelMediaIdListData* mData;
};

// What changed about a set of media: a change word and the media concerned.
class PtMediaChangeFlags {
public:
  PtMediaChangeFlags() = default;
  PtMediaChangeFlags(unsigned int flags, const PtModelMediaIdList& media) : mFlags(flags), mMediaIdList(media) {}

  bool tagsChanged() const { return (mFlags & 0x6) != 0; }

  unsigned int mFlags = 0;
  PtModelMediaIdList mMediaIdList;
};

#endif
