// Support layer: record lists.
#include "fetchora/support/ZQRecLst.h"

#include <cstring>
#include <mutex>

#include "fetchora/support/ZQDiagnostics.h"
#include "fetchora/support/ZQExceptions.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQPool.h"

namespace {

constexpr int32_t kHeaderPoolGuaranteed = 200;
constexpr int32_t kDefaultCapacity = 4;
constexpr int32_t kDefaultGrowBy = 32;

ZQPoolRec* headerPool = nullptr;
int32_t liveRecLsts = 0;
std::mutex headerPoolLock;

RecLst* ZQRecLstNewHeader() {
  std::lock_guard<std::mutex> lock(headerPoolLock);
  if (headerPool == nullptr) headerPool = _os_newZQPool(sizeof(RecLst), 0, -1, kHeaderPoolGuaranteed, 0);
  auto* list = static_cast<RecLst*>(_os_newZQElement(headerPool));
  ++liveRecLsts;
  return list;
}

void ZQRecLstFreeHeader(RecLst* list) {
  std::lock_guard<std::mutex> lock(headerPoolLock);
  os_freeZQElement(headerPool, list);
  if (--liveRecLsts == 0) {
    _os_freeZQPool(headerPool, __FILE__, __LINE__);
    headerPool = nullptr;
  }
}

}  // namespace

RecLst* _NewSizedRecLst(int32_t recordSize, int32_t bodyBytes, int32_t capacity, int32_t growBy, const char* file,
                        int line) {
  ZQAssert(bodyBytes <= kRecLstMaxHdrSize, "bodyBytes <= MaxHdrSize");
  if (recordSize <= 0) ZQRaise(kZQErrBadParameter);
  if (capacity <= 0) capacity = kDefaultCapacity;
  if (growBy <= 0) growBy = kDefaultGrowBy;
  RecLst* list = ZQRecLstNewHeader();
  std::memset(list, 0, sizeof *list);
  list->recordSize = recordSize;
  list->capacity = capacity;
  list->growBy = growBy;
  ZQGuard([&] { list->data = static_cast<uint8_t*>(_os_sureCalloc(static_cast<size_t>(capacity), recordSize, file, line)); },
          [&](int32_t code, const char* message) {
            ZQRecLstFreeHeader(list);
            ZQRaiseException(code, message);
          });
  return list;
}

void _RecLstMoreSlots(RecLst* list, const char* file, int line) {
  int64_t capacity = static_cast<int64_t>(list->capacity) + list->growBy;
  if (capacity > INT32_MAX) ZQRaise(kZQErrOverflow);
  size_t oldBytes = static_cast<size_t>(list->capacity) * static_cast<size_t>(list->recordSize);
  size_t newBytes = static_cast<size_t>(capacity) * static_cast<size_t>(list->recordSize);
  list->data = static_cast<uint8_t*>(_os_sureRealloc(list->data, newBytes, file, line));
  std::memset(list->data + oldBytes, 0, newBytes - oldBytes);
  list->capacity = static_cast<int32_t>(capacity);
}

int32_t _RecLstAdd(RecLst* list, const void* record, const char* file, int line) {
  if (list->count >= list->capacity) _RecLstMoreSlots(list, file, line);
  uint8_t* slot = RecLstRecord(list, list->count);
  if (record != nullptr)
    std::memcpy(slot, record, static_cast<size_t>(list->recordSize));
  else
    std::memset(slot, 0, static_cast<size_t>(list->recordSize));
  return list->count++;
}

void _RecLstDispose(RecLst* list, const char*, int) {
  if (list == nullptr) return;
  _os_free(list->data);
  list->data = nullptr;
  ZQRecLstFreeHeader(list);
}
