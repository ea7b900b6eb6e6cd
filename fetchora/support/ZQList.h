// Support layer: pointer lists.
//
// A `ZQList` is a growable array of pointers whose header comes from a shared
// element pool (created with the first list, freed with the last). The list
// does not own the items it points to. The shared pool and the count of live
// lists are locked; one list is used by one thread at a time.
#pragma once

#include <cstdint>

struct ZQList {
  int32_t count;
  int32_t slots;  // capacity of items
  void** items;   // null while slots is 0
};

extern int32_t gNLists;

// `slots` below 0 counts as 0. Raises kZQErrOutOfMemory (or the pool's error)
// after freeing what it built.
ZQList* _ZQListNew(int32_t slots, const char* file, int line);
// Frees the item array and the header; null does nothing. Returns the number
// of lists left.
int32_t ZQListDestroy(ZQList* list);

inline int32_t ZQListCount(const ZQList* list) { return list != nullptr ? list->count : 0; }
// Null outside 0 .. count - 1.
void* ZQListGetNth(const ZQList* list, int32_t index);
// First index of `item`, or -1.
int32_t ZQListIndexOf(const ZQList* list, const void* item);

// Inserts before `index`, clamped to 0 .. count. Doubles the capacity when
// full; raises kZQErrOutOfMemory when the heap cannot provide it.
void _ZQListInsert(ZQList* list, int32_t index, void* item, const char* file, int line);
// Removes the item at `index`; outside 0 .. count - 1 does nothing. Halves the
// capacity when fewer than half the slots stay in use.
void _ZQListRemove(ZQList* list, int32_t index, const char* file, int line);

#define ZQListNew(slots) _ZQListNew((slots), __FILE__, __LINE__)
#define ZQListInsert(list, index, item) _ZQListInsert((list), (index), (item), __FILE__, __LINE__)
#define ZQListRemove(list, index) _ZQListRemove((list), (index), __FILE__, __LINE__)
