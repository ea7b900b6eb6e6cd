// Support layer: pointer lists.
#include "fetchora/support/ZQList.h"

#include <cstring>
#include <mutex>

#include "fetchora/support/ZQDiagnostics.h"
#include "fetchora/support/ZQExceptions.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQPool.h"

int32_t gNLists = 0;

namespace {

ZQPoolRec* ZQListPool = nullptr;
std::mutex listPoolLock;

constexpr int32_t kListEltsPerChunk = 32;

ZQList* NewHeader() {
  std::lock_guard<std::mutex> lock(listPoolLock);
  if (ZQListPool == nullptr) ZQListPool = _os_newZQPool(sizeof(ZQList), kListEltsPerChunk, -1, 0, 0);
  return static_cast<ZQList*>(_os_newZQElement(ZQListPool));
}

// Frees a header; the pool goes with the last list when `counted`.
int32_t FreeHeader(ZQList* list, bool counted) {
  std::lock_guard<std::mutex> lock(listPoolLock);
  os_freeZQElement(ZQListPool, list);
  if (counted) --gNLists;
  if (gNLists == 0) {
    _os_freeZQPool(ZQListPool, __FILE__, __LINE__);
    ZQListPool = nullptr;
  }
  return gNLists;
}

}  // namespace

ZQList* _ZQListNew(int32_t slots, const char* file, int line) {
  if (slots < 0) slots = 0;
  ZQList* list = nullptr;
  ZQGuard(
      [&] {
        list = NewHeader();
        list->count = 0;
        list->slots = 0;
        list->items = nullptr;
        if (slots > 0) {
          list->items = static_cast<void**>(_os_sureMalloc(sizeof(void*) * static_cast<size_t>(slots), file, line));
          list->slots = slots;
        }
      },
      [&](int32_t code, const char* message) {
        if (list != nullptr) FreeHeader(list, false);
        ZQRaiseException(code, message);
      });
  std::lock_guard<std::mutex> lock(listPoolLock);
  ++gNLists;
  return list;
}

int32_t ZQListDestroy(ZQList* list) {
  if (list == nullptr) {
    std::lock_guard<std::mutex> lock(listPoolLock);
    return gNLists;
  }
  _os_free(list->items);
  list->items = nullptr;
  return FreeHeader(list, true);
}

void* ZQListGetNth(const ZQList* list, int32_t index) {
  if (list == nullptr || index < 0 || index >= list->count) return nullptr;
  return list->items[index];
}

int32_t ZQListIndexOf(const ZQList* list, const void* item) {
  if (list == nullptr) return -1;
  for (int32_t i = 0; i < list->count; ++i)
    if (list->items[i] == item) return i;
  return -1;
}

void _ZQListInsert(ZQList* list, int32_t index, void* item, const char*, int) {
  ZQAssert(list != nullptr, "list != NULL");
  if (index < 0) index = 0;
  if (index > list->count) index = list->count;
  if (list->count == list->slots) {
    if (list->slots >= INT32_MAX / 2) ZQRaise(kZQErrOutOfMemory);
    int32_t wanted = list->slots == 0 ? 1 : list->slots * 2;
    void** grown = nullptr;
    // When the heap refuses, ask for less until the request stops growing the list.
    while (wanted > list->slots) {
      grown = static_cast<void**>(_os_realloc(list->items, sizeof(void*) * static_cast<size_t>(wanted)));
      if (grown != nullptr) break;
      int32_t smaller = (list->slots + list->count) / 2;
      wanted = smaller <= 3 ? 1 : smaller;
    }
    if (grown == nullptr) ZQRaise(kZQErrOutOfMemory);
    list->items = grown;
    list->slots = wanted;
  }
  std::memmove(list->items + index + 1, list->items + index, sizeof(void*) * static_cast<size_t>(list->count - index));
  list->items[index] = item;
  ++list->count;
}

void _ZQListRemove(ZQList* list, int32_t index, const char*, int) {
  if (list == nullptr || index < 0 || index >= list->count) return;
  std::memmove(list->items + index, list->items + index + 1,
               sizeof(void*) * static_cast<size_t>(list->count - index - 1));
  --list->count;
  if (list->count == 0) {
    _os_free(list->items);
    list->items = nullptr;
    list->slots = 0;
  } else if (static_cast<int64_t>(list->count) * 2 < list->slots) {
    int32_t slots = list->slots / 2;
    void** shrunk = static_cast<void**>(_os_realloc(list->items, sizeof(void*) * static_cast<size_t>(slots)));
    ZQAssert(shrunk != nullptr, "list->items != NULL");
    list->items = shrunk;
    list->slots = slots;
  }
}
