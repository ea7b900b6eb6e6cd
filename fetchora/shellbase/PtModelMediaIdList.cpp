// PtModelMediaIdList.cpp - copy-on-write media-id lists under the process-wide list lock.
#include "fetchora/shellbase/PtModelMediaIdList.h"

#include "fetchora/ptplatform/gui/PtSelectionList.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

// Implements media-id lists that share a reference-counted block of ids until one of them changes.
// Each list holds one count on its block. Reading goes straight to the block, while a change first
// makes sure that this list is its only holder, either by copying it or by building a new block
// and swapping it in through replaceData. Lists that share a block may live on different threads,
// so a single mutex covers the blocks and counts of all lists. Public operations take it, and the
// private helpers rely on it being held.
PtMutex PtModelMediaIdList::msPtModelMediaIdListMutex_;

namespace {

typedef PtModelMediaIdList::PtModelMediaIdListData Data;

// Counts the new list as a holder at once, as replaceData does for later blocks, so that the
// decRefCount in replaceData or in the destructor balances it.
Data* NewHeldData()
{
  auto* data = new Data;
  data->incRefCount();
  return data;
}

} // namespace

//===-- Iterator ------------------------------------------------------------===//

PtModelMediaIdListIterator::PtModelMediaIdListIterator(const PtModelMediaIdListIterator& other)
{
  PtMutexLocker lock(PtModelMediaIdList::msPtModelMediaIdListMutex_);
  mList = other.mList;
  mPos = other.mPos;
}

PtModelMediaIdListIterator& PtModelMediaIdListIterator::operator=(const PtModelMediaIdListIterator& other)
{
  PtMutexLocker lock(PtModelMediaIdList::msPtModelMediaIdListMutex_);
  mList = other.mList;
  mPos = other.mPos;
  return *this;
}

// Compares the list objects, not their blocks: position 0 of a list and position 0 of its copy are
// unequal although both read the same ids.
bool PtModelMediaIdListIterator::operator==(const PtModelMediaIdListIterator& other) const
{
  PtMutexLocker lock(PtModelMediaIdList::msPtModelMediaIdListMutex_);
  return mList == other.mList && mPos == other.mPos;
}

// Looks the block up through the list at each call, so it reads whatever block the list holds by
// then. The position is not checked, and a default-made iterator, whose list is null, must not be
// read.
unsigned int PtModelMediaIdListIterator::operator*() const
{
  PtMutexLocker lock(PtModelMediaIdList::msPtModelMediaIdListMutex_);
  return mList->mData->mIds[mPos];
}

PtModelMediaIdListIterator& PtModelMediaIdListIterator::operator++()
{
  PtMutexLocker lock(PtModelMediaIdList::msPtModelMediaIdListMutex_);
  ++mPos;
  return *this;
}

PtModelMediaIdListIterator PtModelMediaIdListIterator::operator++(int)
{
  unsigned int before;
  {
    PtMutexLocker lock(PtModelMediaIdList::msPtModelMediaIdListMutex_);
    before = mPos++;
  }
  // Made after the lock is released: a copy would take it again.
  return PtModelMediaIdListIterator(mList, before);
}

//===-- List: life ----------------------------------------------------------===//

PtModelMediaIdList::PtModelMediaIdList() : mData(NewHeldData()) {}

PtModelMediaIdList::PtModelMediaIdList(const PtModelMediaIdList& other)
{
  // The lock spans both reading other's block and counting it; otherwise other could give the
  // block up between the two steps.
  PtMutexLocker lock(msPtModelMediaIdListMutex_);
  mData = other.mData;
  mData->incRefCount();
}

PtModelMediaIdList& PtModelMediaIdList::operator=(const PtModelMediaIdList& other)
{
  PtMutexLocker lock(msPtModelMediaIdListMutex_);
  // With the same block on both sides, self-assignment included, the count is already right and
  // stays as it is.
  if (other.mData != mData) {
    other.mData->incRefCount();
    mData->decRefCount();
    mData = other.mData;
  }
  return *this;
}

PtModelMediaIdList::~PtModelMediaIdList()
{
  PtMutexLocker lock(msPtModelMediaIdListMutex_);
  mData->decRefCount();
}

// Moves this list's count from the old block to fresh; other holders keep the old one. References
// into the old mIds must not be used afterwards, since this list may have been its last holder.
void PtModelMediaIdList::replaceData(PtModelMediaIdListData* fresh)
{
  fresh->incRefCount();
  mData->decRefCount();
  mData = fresh;
}

// Copies without asking whether the block is shared. Callers that want to spare a needless copy
// test isShared first, under the same lock, so that the answer still holds here.
void PtModelMediaIdList::detachLocked()
{
  auto* copy = new PtModelMediaIdListData;
  copy->mIds = mData->mIds;
  replaceData(copy);
}

void PtModelMediaIdList::detachModelMediaIdListData()
{
  PtMutexLocker lock(msPtModelMediaIdListMutex_);
  detachLocked();
}

//===-- List: reading -------------------------------------------------------===//

unsigned int PtModelMediaIdList::size() const
{
  PtMutexLocker lock(msPtModelMediaIdListMutex_);
  return static_cast<unsigned int>(mData->mIds.size());
}

unsigned int PtModelMediaIdList::operator[](unsigned int i) const
{
  PtMutexLocker lock(msPtModelMediaIdListMutex_);
  return mData->mIds[i];
}

unsigned int PtModelMediaIdList::at(unsigned int i) const
{
  PtMutexLocker lock(msPtModelMediaIdListMutex_);
  // Test and read happen under one lock, so the list cannot shrink in between. Calling size() here
  // would take the mutex again.
  if (i >= mData->mIds.size())
    throw std::out_of_range("PtModelMediaIdList::at");
  return mData->mIds[i];
}

PtModelMediaIdList::iterator PtModelMediaIdList::begin() const
{
  return iterator(this, 0);
}

// The position is the size at this moment: for a list of 3 ids it is 3, and after a push_back that
// same iterator names the new id.
PtModelMediaIdList::iterator PtModelMediaIdList::end() const
{
  PtMutexLocker lock(msPtModelMediaIdListMutex_);
  return iterator(this, static_cast<unsigned int>(mData->mIds.size()));
}

PtModelMediaIdList::iterator PtModelMediaIdList::find(iterator first, iterator last, const unsigned long& id) const
{
  // Iterator copies take the lock themselves: none is made while it is held.
  unsigned int found = last.position();
  {
    PtMutexLocker lock(msPtModelMediaIdListMutex_);
    const std::vector<unsigned int>& ids = mData->mIds;
    // Limits the search to ids that exist now. A miss still answers last itself, even where last
    // lies beyond the size.
    const unsigned int stop = std::min<unsigned int>(last.position(), static_cast<unsigned int>(ids.size()));
    for (unsigned int i = first.position(); i < stop; ++i) {
      if (ids[i] == id) {
        found = i;
        break;
      }
    }
  }
  return found == last.position() ? last : iterator(this, found);
}

//===-- List: changing ------------------------------------------------------===//

void PtModelMediaIdList::push_back(const unsigned long& id)
{
  PtMutexLocker lock(msPtModelMediaIdListMutex_);
  if (isShared())
    detachLocked();
  mData->mIds.push_back(static_cast<unsigned int>(id));
}

void PtModelMediaIdList::clear()
{
  PtMutexLocker lock(msPtModelMediaIdListMutex_);
  // A shared block is exchanged for an empty one, which spares copying ids only to drop them.
  if (isShared())
    replaceData(new PtModelMediaIdListData);
  else
    mData->mIds.clear();
}

void PtModelMediaIdList::sort(iterator first, iterator last, bool (*less)(const unsigned long&, const unsigned long&))
{
  PtMutexLocker lock(msPtModelMediaIdListMutex_);
  // Detaching comes before the reference below is taken, because it exchanges mData.
  if (isShared())
    detachLocked();
  std::vector<unsigned int>& ids = mData->mIds;
  const unsigned int end = std::min<unsigned int>(last.position(), static_cast<unsigned int>(ids.size()));
  // A reversed range sorts nothing: first 4 and last 2 in a list of 5 give start = end = 2.
  const unsigned int start = std::min(first.position(), end);
  // less must be a strict ordering. It runs with the mutex held, so it must not use a media-id
  // list itself. Ids that it ranks equal may change places.
  std::sort(ids.begin() + start, ids.begin() + end, [less](unsigned int a, unsigned int b) {
    const unsigned long x = a, y = b;
    return less(x, y);
  });
}

void PtModelMediaIdList::removeList(const PtModelMediaIdList& other)
{
  PtMutexLocker lock(msPtModelMediaIdListMutex_);
  // The ids are copied out first, so other may be this very list; the result is then empty.
  const std::unordered_set<unsigned int> gone(other.mData->mIds.begin(), other.mData->mIds.end());
  auto* fresh = new PtModelMediaIdListData;
  for (unsigned int id : mData->mIds) {
    if (!gone.count(id))
      fresh->mIds.push_back(id);
  }
  replaceData(fresh);
}

void PtModelMediaIdList::removeList(const PtModelMediaIdList& other, PtSelectionList& selection)
{
  PtMutexLocker lock(msPtModelMediaIdListMutex_);
  const std::unordered_set<unsigned int> gone(other.mData->mIds.begin(), other.mData->mIds.end());
  auto* fresh = new PtModelMediaIdListData;
  PtSelectionList kept;
  const std::vector<unsigned int>& ids = mData->mIds;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (gone.count(ids[i]))
      continue;
    fresh->mIds.push_back(ids[i]);
    // Loop indexes start at 0, selection positions at 1. With ids 5 6 7 8, other holding 6 and
    // position 3 selected, id 7 is the second one kept, so position 2 is marked.
    if (selection.isSelected(i + 1)) {
      const unsigned long at = fresh->mIds.size();
      kept.selectRange(at, at);
    }
  }
  replaceData(fresh);
  selection = kept;
}

void PtModelMediaIdList::moveSelected(PtSelectionList& selection, unsigned int position)
{
  PtMutexLocker lock(msPtModelMediaIdListMutex_);
  const std::vector<unsigned int>& ids = mData->mIds;
  const unsigned int n = static_cast<unsigned int>(ids.size());
  position = std::min(position, n);

  // Selected positions outside 1..n name no id and are ignored, so the
  // block never runs past the new array.
  std::vector<unsigned int> selected, unselected;
  unsigned int before = 0;
  for (unsigned int i = 0; i < n; ++i) {
    if (selection.isSelected(i + 1)) {
      selected.push_back(ids[i]);
      if (i < position)
        ++before;
    } else {
      unselected.push_back(ids[i]);
    }
  }
  // Turns position, which counts all ids, into a count of unselected ones. With ids 10 20 30 40
  // 50, positions 2 and 4 selected and position 3, one selected id (20) lies before it, so start
  // is 2: the result is 10 30 20 40 50 with positions 3 to 4 selected.
  const unsigned int start = position - before;
  auto* fresh = new PtModelMediaIdListData;
  fresh->mIds.reserve(n);
  fresh->mIds.insert(fresh->mIds.end(), unselected.begin(), unselected.begin() + start);
  fresh->mIds.insert(fresh->mIds.end(), selected.begin(), selected.end());
  fresh->mIds.insert(fresh->mIds.end(), unselected.begin() + start, unselected.end());
  replaceData(fresh);

  selection.deselectAll();
  if (!selected.empty())
    selection.selectRange(start + 1, start + static_cast<unsigned long>(selected.size()));
}
