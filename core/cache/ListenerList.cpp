//===- core/cache/ListenerList.cpp - Callbacks in the order they came ===//

#include "core/cache/ListenerList.h"

#include <algorithm>

namespace KelvraCore {

// The overflow vector is cloned, so adding to or removing from one list leaves the other
// unchanged.
ListenerList::ListenerList(const ListenerList& other) : fFirst(other.fFirst) {
  if (other.fMore)
    fMore = std::make_unique<std::vector<CallbackRef>>(*other.fMore);
}

ListenerList& ListenerList::operator=(const ListenerList& other) {
  if (this != &other)
    *this = ListenerList(other);
  return *this;
}

bool ListenerList::Contains(const CallbackRef& callback) const {
  if (!callback)
    return false;
  if (fFirst == callback)
    return true;
  return fMore && std::find(fMore->begin(), fMore->end(), callback) != fMore->end();
}

// Duplicates are kept, so a callback added twice needs two Remove calls or one RemoveAll. Null is
// ignored because an empty fFirst means an empty list.
void ListenerList::Add(const CallbackRef& callback) {
  if (!callback)
    return;
  if (!fFirst) {
    fFirst = callback;
    return;
  }
  if (!fMore)
    fMore = std::make_unique<std::vector<CallbackRef>>();
  fMore->push_back(callback);
}

// Moves the oldest overflow entry into fFirst, keeping arrival order. An emptied vector is freed,
// so a non-null fMore holds at least one entry.
void ListenerList::TakeFirst() {
  if (fMore && !fMore->empty()) {
    fFirst = std::move(fMore->front());
    fMore->erase(fMore->begin());
  } else {
    fFirst.reset();
  }
  if (fMore && fMore->empty())
    fMore.reset();
}

// Drops the earliest match only: removing A from A, B, A leaves B, A.
void ListenerList::Remove(const CallbackRef& callback) {
  if (!callback || !fFirst)
    return;
  if (fFirst == callback) {
    TakeFirst();
    return;
  }
  if (fMore) {
    auto found = std::find(fMore->begin(), fMore->end(), callback);
    if (found != fMore->end())
      fMore->erase(found);
    if (fMore->empty())
      fMore.reset();
  }
}

void ListenerList::RemoveAll(const CallbackRef& callback) {
  if (!callback || !fFirst)
    return;
  // The overflow goes first so that TakeFirst can only promote a survivor. With A, A, B, taking
  // fFirst first would move the second A into fFirst, where this erase misses it.
  if (fMore) {
    std::erase(*fMore, callback);
    if (fMore->empty())
      fMore.reset();
  }
  if (fFirst == callback)
    TakeFirst();
}

void ListenerList::Clear() {
  fFirst.reset();
  fMore.reset();
}

std::vector<CallbackRef> ListenerList::ToVector() const {
  std::vector<CallbackRef> out;
  out.reserve(Size());
  ForEach([&out](const CallbackRef& callback) { out.push_back(callback); });
  return out;
}

} // namespace KelvraCore
