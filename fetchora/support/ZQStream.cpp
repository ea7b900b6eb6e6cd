// Support layer: buffered byte streams.
#include "fetchora/support/ZQStream.h"

#include <climits>
#include <cstring>

#include "fetchora/support/ZQDiagnostics.h"
#include "fetchora/support/ZQMemory.h"

namespace {

constexpr uint32_t kStreamTag = 0x11891310;

struct StreamPrefix {
  uint32_t tag;
  _t_ZQZoneRec* zone;
};

// Every stream is one zone block: prefix, record, then the kind's fields.
struct StreamBlock {
  StreamPrefix prefix;
  _t_ZQStmRec rec;
};

StreamBlock* BlockOf(_t_ZQStmRec* stm) {
  return reinterpret_cast<StreamBlock*>(reinterpret_cast<uint8_t*>(stm) - offsetof(StreamBlock, rec));
}

struct CharVecStm {
  _t_ZQStmRec rec;
  int32_t size;
};

struct ClientProcStm {
  _t_ZQStmRec rec;
  ZQClientStmProc proc;
  void* clientData;
  int64_t total;  // bytes passed to or from the client so far
};

CharVecStm* AsCharVec(_t_ZQStmRec* stm) { return reinterpret_cast<CharVecStm*>(stm); }
ClientProcStm* AsClient(_t_ZQStmRec* stm) { return reinterpret_cast<ClientProcStm*>(stm); }

bool AtEnd(const _t_ZQStmRec* stm) { return (stm->flags & kZQStmEOF) != 0; }

int32_t ClampCount(long n) { return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n); }

// Character-vector procedures -------------------------------------------------

int CharVecFlsBuf(int, _t_ZQStmRec* stm) {
  // The array is full: writing stops here.
  stm->flags |= kZQStmEOF;
  stm->cnt = 0;
  return -1;
}

// Client-procedure procedures ----------------------------------------------------

long CallClient(_t_ZQStmRec* stm, long used, unsigned int atEnd) {
  ClientProcStm* cs = AsClient(stm);
  char* buffer = reinterpret_cast<char*>(stm->base);
  long result = cs->proc(&buffer, used, atEnd, cs->clientData);
  stm->base = reinterpret_cast<uint8_t*>(buffer);
  return result;
}

long Used(const _t_ZQStmRec* stm) { return stm->base != nullptr ? static_cast<long>(stm->ptr - stm->base) : 0; }

int ClientProcStmFilBuf(_t_ZQStmRec* stm) {
  if (AtEnd(stm)) return -1;
  long result = CallClient(stm, Used(stm), 0);
  stm->ptr = stm->base;
  if (result <= 0 || stm->base == nullptr) {
    if (result < 0 || stm->base == nullptr) stm->flags |= kZQStmError;
    stm->flags |= kZQStmEOF;
    stm->cnt = 0;
    return -1;
  }
  stm->cnt = ClampCount(result);
  AsClient(stm)->total += stm->cnt;
  --stm->cnt;
  return *stm->ptr++;
}

int ClientProcStmFlush(_t_ZQStmRec* stm) {
  if (stm->flags & kZQStmWritable) {
    if (AtEnd(stm)) return (stm->flags & kZQStmError) ? -1 : 0;
    long filled = Used(stm);
    long result = CallClient(stm, filled, 0);
    stm->ptr = stm->base;
    if (result > 0 && stm->base != nullptr) {
      stm->cnt = ClampCount(result);
      AsClient(stm)->total += filled;
      return 0;
    }
    stm->cnt = 0;
    stm->flags |= kZQStmEOF;
    if (result < 0 || (result > 0 && stm->base == nullptr)) {
      stm->flags |= kZQStmError;
      return -1;
    }
    return 0;
  }
  // Reading: drop everything up to the end of the data.
  for (;;) {
    if (stm->cnt > 0) stm->ptr += stm->cnt;
    stm->cnt = 0;
    if (ClientProcStmFilBuf(stm) == -1) break;
    stm->flags &= static_cast<uint8_t>(~kZQStmError);
  }
  stm->cnt = 0;
  return 0;
}

int ClientProcStmFlsBuf(int c, _t_ZQStmRec* stm) {
  if (ClientProcStmFlush(stm) == 0 && stm->cnt > 0) {
    --stm->cnt;
    *stm->ptr++ = static_cast<uint8_t>(c);
    return c & 0xFF;
  }
  stm->cnt = 0;
  stm->flags |= kZQStmError;
  return -1;
}

int ClientProcStmPutEOF(_t_ZQStmRec* stm) {
  if (AtEnd(stm)) return -1;
  long filled = Used(stm);
  long result = CallClient(stm, filled, 1);
  stm->ptr = stm->base;
  stm->cnt = 0;
  if (!(stm->flags & kZQStmKeepBuffer)) stm->flags |= kZQStmEOF;
  else if (result > 0 && stm->base != nullptr) stm->cnt = ClampCount(result);
  if (result > 0) AsClient(stm)->total += filled;
  if (result < 0) {
    // The client could not take the last bytes: the close must not report success.
    stm->flags |= kZQStmError;
    return -1;
  }
  return 0;
}

void FreeClientStream(_t_ZQStmRec* stm) {
  const ZQStmProcs* table = stm->procs;
  _t_ZQZoneRec* zone = BlockOf(stm)->prefix.zone;
  ZQStmDestroy(stm);
  zone->procs->free(zone, const_cast<ZQStmProcs*>(table));
}

int ClientProcStmWClose(_t_ZQStmRec* stm) {
  stm->procs->fPutEOF(stm);
  int result = (stm->flags & kZQStmError) ? -1 : 0;
  FreeClientStream(stm);
  return result;
}

int ClientProcStmRClose(_t_ZQStmRec* stm) {
  if (!AtEnd(stm)) CallClient(stm, Used(stm), 1);
  FreeClientStream(stm);
  return 0;
}

long ClientProcStmFTell(_t_ZQStmRec* stm) {
  ClientProcStm* cs = AsClient(stm);
  if (stm->flags & kZQStmWritable) return static_cast<long>(cs->total + Used(stm));
  // Reading: the bytes the client handed over minus those still in the buffer.
  return static_cast<long>(cs->total - (stm->cnt > 0 ? stm->cnt : 0));
}

const ZQStmProcs kReadFromCharVec = {
    ZQStmSetEOF,  ZQStmFlsBufErr, ZQStmFRead, ZQStmFReadWriteErr, ZQStmUnGetc,    ZQStmFFlush,    ZQStmFClose,
    ZQStmFAvail,  ZQStmErr,       ZQStmErr,   CharVecSetPos,      CharVecGetPos, CharVecFMMap, "ReadFromCharVec",
};

const ZQStmProcs kWriteToCharVec = {
    ZQStmErr,     CharVecFlsBuf, ZQStmFReadWriteErr, ZQStmFWrite,   ZQStmFlsBufErr, ZQStmErr,     ZQStmFClose,
    ZQStmErrLong, ZQStmErr,      ZQStmErr,           CharVecSetPos, CharVecGetPos,  CharVecFMMap, "WriteToCharVec",
};

const ZQStmProcs kClientProcReadProcs = {
    ClientProcStmFilBuf, ZQStmFlsBufErr, ZQStmFRead,    ZQStmFReadWriteErr, ZQStmUnGetc,
    ClientProcStmFlush,  ClientProcStmRClose, ZQStmFAvail, ZQStmErr,       ZQStmErr,
    ZQStmFSeekErr,       ClientProcStmFTell,  ZQStmNullStr, "ClientProcStm",
};

const ZQStmProcs kClientProcWriteProcs = {
    ZQStmErr,           ClientProcStmFlsBuf, ZQStmFReadWriteErr, ZQStmFWrite,        ZQStmFlsBufErr,
    ClientProcStmFlush, ClientProcStmWClose, ZQStmFAvail,        ZQStmErr,           ClientProcStmPutEOF,
    ZQStmFSeekErr,      ClientProcStmFTell,  ZQStmNullStr,       "ClientProcStm",
};

}  // namespace

const ZQStmProcs ZQStmClosedProcs = {
    ZQStmErr,     ZQStmFlsBufErr, ZQStmFReadWriteErr, ZQStmFReadWriteErr, ZQStmFlsBufErr, ZQStmErr,     ZQStmErr,
    ZQStmErrLong, ZQStmErr,       ZQStmErr,           ZQStmFSeekErr,      ZQStmErrLong,   ZQStmNullStr, "Closed",
};

// Creation and destruction -------------------------------------------------------

_t_ZQStmRec* ZQStmCreateInZone(const ZQStmProcs* procs, _t_ZQZoneRec* zone, size_t extra) {
  if (zone == nullptr) return nullptr;
  auto* block = static_cast<StreamBlock*>(zone->procs->allocateZeroed(zone, 1, sizeof(StreamBlock) + extra));
  if (block == nullptr) return nullptr;
  block->prefix.tag = kStreamTag;
  block->prefix.zone = zone;
  block->rec.procs = procs;
  return &block->rec;
}

void ZQStmDestroy(_t_ZQStmRec* stm) {
  if (stm == nullptr) return;
  StreamBlock* block = BlockOf(stm);
  ZQAssert(block->prefix.tag == kStreamTag, "stream tag == 0x11891310");
  _t_ZQZoneRec* zone = block->prefix.zone;
  ZQAssert(zone != nullptr, "stream zone != NULL");
  std::memset(block, 0, sizeof *block);
  block->rec.procs = &ZQStmClosedProcs;
  zone->procs->free(zone, block);
}

// Generic procedures --------------------------------------------------------------

int ZQStmErr(_t_ZQStmRec*) { return -1; }
long ZQStmErrLong(_t_ZQStmRec*) { return -1; }
int ZQStmFlsBufErr(int, _t_ZQStmRec*) { return -1; }
int ZQStmFSeekErr(_t_ZQStmRec*, long, int) { return -1; }
size_t ZQStmFReadWriteErr(void*, size_t, size_t, _t_ZQStmRec*) { return 0; }
size_t ZQStmFReadWriteErr(const void*, size_t, size_t, _t_ZQStmRec*) { return 0; }
char* ZQStmNullStr(_t_ZQStmRec*, long, long) { return nullptr; }

size_t ZQStmFRead(void* buffer, size_t size, size_t count, _t_ZQStmRec* stm) {
  if (size == 0 || count == 0) return 0;
  if (count > SIZE_MAX / size) count = SIZE_MAX / size;
  auto* dst = static_cast<uint8_t*>(buffer);
  const size_t total = size * count;
  size_t done = 0;
  while (done < total) {
    if (stm->cnt > 0) {
      size_t n = static_cast<size_t>(stm->cnt);
      if (n > total - done) n = total - done;
      std::memmove(dst + done, stm->ptr, n);
      stm->ptr += n;
      stm->cnt -= static_cast<int32_t>(n);
      done += n;
    } else {
      int c = stm->procs->filBuf(stm);
      if (c == -1) break;
      dst[done++] = static_cast<uint8_t>(c);
    }
  }
  return done / size;
}

size_t ZQStmFWrite(const void* buffer, size_t size, size_t count, _t_ZQStmRec* stm) {
  if (size == 0 || count == 0) return 0;
  if (count > SIZE_MAX / size) count = SIZE_MAX / size;
  const auto* src = static_cast<const uint8_t*>(buffer);
  const size_t total = size * count;
  size_t done = 0;
  while (done < total) {
    if (stm->cnt > 0) {
      size_t n = static_cast<size_t>(stm->cnt);
      if (n > total - done) n = total - done;
      std::memmove(stm->ptr, src + done, n);
      stm->ptr += n;
      stm->cnt -= static_cast<int32_t>(n);
      done += n;
    } else {
      if (stm->procs->flsBuf(src[done], stm) == -1) break;
      ++done;
    }
  }
  return done / size;
}

int ZQStmUnGetc(int c, _t_ZQStmRec* stm) {
  if (c == -1 || AtEnd(stm) || !(stm->flags & kZQStmReadable) || stm->ptr == nullptr || stm->ptr <= stm->base)
    return -1;
  --stm->ptr;
  if (*stm->ptr != static_cast<uint8_t>(c)) *stm->ptr = static_cast<uint8_t>(c);
  ++stm->cnt;
  return c;
}

int ZQStmFFlush(_t_ZQStmRec* stm) {
  if (stm->flags & kZQStmWritable) {
    if (stm->procs->flsBuf(0, stm) == -1) return -1;
    // Take the stored 0 back: only the buffered bytes were to be flushed.
    ++stm->cnt;
    --stm->ptr;
    return 0;
  }
  if (stm->flags & kZQStmReadable) {
    for (;;) {
      if (stm->cnt > 0) stm->ptr += stm->cnt;
      stm->cnt = 0;
      if (stm->procs->filBuf(stm) == -1) break;
    }
    return (stm->flags & kZQStmError) ? -1 : 0;
  }
  return -1;
}

int ZQStmFClose(_t_ZQStmRec* stm) {
  int result = 0;
  if (stm->flags & kZQStmWritable) {
    if (stm->procs->fFlush(stm) == -1) result = -1;
    if (stm->procs->fPutEOF(stm) == -1) result = -1;
  }
  ZQStmDestroy(stm);
  return result;
}

long ZQStmFAvail(_t_ZQStmRec* stm) { return stm->cnt > 0 ? stm->cnt : -1; }

int ZQStmSetError(_t_ZQStmRec* stm) {
  stm->flags |= kZQStmError;
  stm->cnt = 0;
  return -1;
}

int ZQStmSetEOF(_t_ZQStmRec* stm) {
  stm->flags |= kZQStmEOF;
  stm->ptr = stm->base;
  stm->cnt = 0;
  return -1;
}

// Character-vector streams ----------------------------------------------------------

_t_ZQStmRec* CharVecZQStmOpen(void* bytes, long length, bool forReading) {
  if (length < 0 || length > INT32_MAX || (bytes == nullptr && length > 0)) return nullptr;
  // The heap zone until the layer has a current zone, as the file streams do.
  _t_ZQStmRec* stm = ZQStmCreateInZone(forReading ? &kReadFromCharVec : &kWriteToCharVec,
                                       sysZQZone != nullptr ? sysZQZone : PtZQHeapZone(),
                                       sizeof(CharVecStm) - sizeof(_t_ZQStmRec));
  if (stm == nullptr) return nullptr;
  stm->base = stm->ptr = static_cast<uint8_t*>(bytes);
  stm->cnt = static_cast<int32_t>(length);
  AsCharVec(stm)->size = static_cast<int32_t>(length);
  stm->flags = static_cast<uint8_t>((forReading ? kZQStmReadable : kZQStmWritable) | kZQStmPositionable);
  stm->flags2 |= 0x01;
  return stm;
}

int CharVecSetPos(_t_ZQStmRec* stm, long offset, int origin) {
  const int64_t size = AsCharVec(stm)->size;
  int64_t position = offset;
  if (origin == 1)
    position += size - stm->cnt;
  else if (origin == 2)
    position += size;
  else
    ZQAssert(origin == 0, "base == 0");
  if (position < 0 || position > size) return -1;
  stm->ptr = stm->base + position;
  stm->cnt = static_cast<int32_t>(size - position);
  stm->flags &= static_cast<uint8_t>(~kZQStmEOF);
  return 0;
}

long CharVecGetPos(_t_ZQStmRec* stm) { return AsCharVec(stm)->size - stm->cnt; }

char* CharVecFMMap(_t_ZQStmRec* stm, long offset, long length) {
  const int64_t size = AsCharVec(stm)->size;
  if (offset < 0 || static_cast<int64_t>(offset) + length > size) return nullptr;
  return reinterpret_cast<char*>(stm->base + offset);
}

// Client-procedure streams ----------------------------------------------------------

_t_ZQStmRec* ZQClientProcStmOpen(ZQClientStmProc proc, bool forWriting, void* clientData) {
  _t_ZQZoneRec* zone = sysZQZone;
  if (zone == nullptr || proc == nullptr) return nullptr;
  auto* table = static_cast<ZQStmProcs*>(zone->procs->allocate(zone, sizeof(ZQStmProcs)));
  if (table == nullptr) return nullptr;
  *table = forWriting ? kClientProcWriteProcs : kClientProcReadProcs;
  _t_ZQStmRec* stm = ZQStmCreateInZone(table, zone, sizeof(ClientProcStm) - sizeof(_t_ZQStmRec));
  if (stm == nullptr) {
    zone->procs->free(zone, table);
    return nullptr;
  }
  stm->flags = forWriting ? kZQStmWritable : kZQStmReadable;
  ClientProcStm* cs = AsClient(stm);
  cs->proc = proc;
  cs->clientData = clientData;
  cs->total = 0;
  return stm;
}
