// Support layer: record lists.
//
// A `RecLst` is a growable array of fixed-size records with room in its header
// for up to kRecLstMaxHdrSize bytes of the owner's own fields. Headers come
// from a shared pool (created with the first record list, freed with the
// last); the record array is zeroed heap memory owned by the list.
#pragma once

#include <cstdint>

constexpr int32_t kRecLstMaxHdrSize = 44;

struct RecLst {
  int32_t recordSize;  // bytes per record
  int32_t count;       // records in use
  int32_t capacity;    // records allocated
  int32_t growBy;      // records added when full
  uint8_t* data;
  uint8_t body[kRecLstMaxHdrSize];  // the owner's fields
};

// `capacity` <= 0 selects 4 and `growBy` <= 0 selects 32; `bodyBytes` above
// kRecLstMaxHdrSize is an assertion failure. Raises kZQErrOutOfMemory.
RecLst* _NewSizedRecLst(int32_t recordSize, int32_t bodyBytes, int32_t capacity, int32_t growBy, const char* file,
                        int line);
// Appends a copy of one record (zeros when `record` is null); returns its index.
int32_t _RecLstAdd(RecLst* list, const void* record, const char* file, int line);
// Grows the capacity by growBy; kZQErrOverflow when it would pass 32 bits.
void _RecLstMoreSlots(RecLst* list, const char* file, int line);
// Null does nothing.
void _RecLstDispose(RecLst* list, const char* file, int line);

inline uint8_t* RecLstRecord(RecLst* list, int32_t index) {
  return list->data + static_cast<int64_t>(index) * list->recordSize;
}

#define NewSizedRecLst(recordSize, bodyBytes, capacity, growBy) \
  _NewSizedRecLst((recordSize), (bodyBytes), (capacity), (growBy), __FILE__, __LINE__)
#define RecLstAdd(list, record) _RecLstAdd((list), (record), __FILE__, __LINE__)
#define RecLstDispose(list) _RecLstDispose((list), __FILE__, __LINE__)
