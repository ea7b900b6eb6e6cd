// Support layer: buffered byte streams.
//
// A stream is a record (`_t_ZQStmRec`) and a table of procedures. Reading and
// writing go through the record's `cnt` and `ptr` and reach the table only
// when the buffer runs empty or full. The layer provides streams over a
// caller's byte array (character-vector streams) and streams whose buffers
// come from a client procedure; other kinds (the DCT codec's filters) supply
// tables of the same shape. A stream never raises: procedures report failure
// by -1, 0 items or null. A stream belongs to one thread at a time.
//
// Buffer conventions for a table's first two entries: `filBuf` is called with
// the read buffer empty; it sets `cnt` and `ptr` afresh and returns the next
// byte, already consumed. `flsBuf` is called with the write buffer full; it
// empties it and stores `c`, consuming room for it.
#pragma once

#include <cstddef>
#include <cstdint>

struct _t_ZQStmRec;
struct _t_ZQZoneRec;

enum : uint8_t {
  kZQStmReadable = 0x01,
  kZQStmWritable = 0x02,
  kZQStmUpdate = 0x04,
  kZQStmEOF = 0x08,
  kZQStmError = 0x10,
  kZQStmKeepBuffer = 0x20,   // client-procedure streams: keep the buffer after put-end
  kZQStmPositionable = 0x40,  // set by character-vector streams
};

struct ZQStmProcs {
  int (*filBuf)(_t_ZQStmRec* stm);
  int (*flsBuf)(int c, _t_ZQStmRec* stm);
  size_t (*fRead)(void* buffer, size_t size, size_t count, _t_ZQStmRec* stm);
  size_t (*fWrite)(const void* buffer, size_t size, size_t count, _t_ZQStmRec* stm);
  int (*unGetc)(int c, _t_ZQStmRec* stm);
  int (*fFlush)(_t_ZQStmRec* stm);
  int (*fClose)(_t_ZQStmRec* stm);
  long (*fAvail)(_t_ZQStmRec* stm);
  int (*fReset)(_t_ZQStmRec* stm);
  int (*fPutEOF)(_t_ZQStmRec* stm);
  int (*fSeek)(_t_ZQStmRec* stm, long offset, int origin);  // origin 0 start, 1 current, 2 end
  long (*fTell)(_t_ZQStmRec* stm);
  char* (*fMMap)(_t_ZQStmRec* stm, long offset, long length);
  const char* typeName;
};

struct _t_ZQStmRec {
  int32_t cnt;      // bytes left to read in the buffer, or room left to write
  uint8_t* ptr;     // current position in the buffer
  uint8_t* base;    // buffer start
  uint8_t flags;    // kZQStm... bits
  uint8_t flags2;   // bit 0 set by character-vector streams
  const ZQStmProcs* procs;
  void* clientData;  // zero at creation; free for the stream kind
  void* reserved;
};

// Creation and destruction -------------------------------------------------

// Zero-filled allocation from `zone` of the record plus `extra` bytes for the
// stream kind (which follow the record); null when the zone has no memory.
_t_ZQStmRec* ZQStmCreateInZone(const ZQStmProcs* procs, _t_ZQZoneRec* zone, size_t extra);
// Null does nothing; a record not made by ZQStmCreateInZone is an assertion failure.
void ZQStmDestroy(_t_ZQStmRec* stm);

extern const ZQStmProcs ZQStmClosedProcs;

// Byte access ----------------------------------------------------------------

inline int ZQfgetc(_t_ZQStmRec* stm) {
  if (--stm->cnt >= 0) return *stm->ptr++;
  return stm->procs->filBuf(stm);
}

inline int ZQfputc(int c, _t_ZQStmRec* stm) {
  if (--stm->cnt >= 0) return *stm->ptr++ = static_cast<uint8_t>(c);
  return stm->procs->flsBuf(c, stm);
}

// Generic procedures -----------------------------------------------------------

int ZQStmErr(_t_ZQStmRec* stm);        // -1
long ZQStmErrLong(_t_ZQStmRec* stm);   // -1
int ZQStmFlsBufErr(int c, _t_ZQStmRec* stm);  // -1
int ZQStmFSeekErr(_t_ZQStmRec* stm, long offset, int origin);  // -1
size_t ZQStmFReadWriteErr(void* buffer, size_t size, size_t count, _t_ZQStmRec* stm);        // 0 items
size_t ZQStmFReadWriteErr(const void* buffer, size_t size, size_t count, _t_ZQStmRec* stm);  // 0 items
char* ZQStmNullStr(_t_ZQStmRec* stm, long offset, long length);  // null

size_t ZQStmFRead(void* buffer, size_t size, size_t count, _t_ZQStmRec* stm);
size_t ZQStmFWrite(const void* buffer, size_t size, size_t count, _t_ZQStmRec* stm);
int ZQStmUnGetc(int c, _t_ZQStmRec* stm);
int ZQStmFFlush(_t_ZQStmRec* stm);
int ZQStmFClose(_t_ZQStmRec* stm);
long ZQStmFAvail(_t_ZQStmRec* stm);
int ZQStmSetError(_t_ZQStmRec* stm);  // sets the error flag and cnt 0; -1
int ZQStmSetEOF(_t_ZQStmRec* stm);    // sets the end flag, ptr = base, cnt 0; -1

// Character-vector streams -------------------------------------------------------

// A stream over the caller's array, which it never frees or grows; readable
// when `forReading`, else writable. Null when `length` is negative or does not
// fit 32 bits, or when the layer's zone has no memory.
_t_ZQStmRec* CharVecZQStmOpen(void* bytes, long length, bool forReading);
int CharVecSetPos(_t_ZQStmRec* stm, long offset, int origin);
long CharVecGetPos(_t_ZQStmRec* stm);
char* CharVecFMMap(_t_ZQStmRec* stm, long offset, long length);

// Client-procedure streams -------------------------------------------------------

// Called as (where the buffer is and where the next one goes, bytes used of
// the previous buffer, 1 at the end, client data); returns the size of the
// next buffer, 0 at the end of data, negative on failure.
typedef long (*ZQClientStmProc)(char** buffer, long count, unsigned int atEnd, void* clientData);

_t_ZQStmRec* ZQClientProcStmOpen(ZQClientStmProc proc, bool forWriting, void* clientData);
