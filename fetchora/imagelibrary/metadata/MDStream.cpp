// Metadata library: the stub stream over a C `FILE`, the file cache and file-system calls.
#include "fetchora/imagelibrary/metadata/MDStream.h"

#include <cstring>

#include "fetchora/imagelibrary/metadata/MDLibrary.h"
#include "fetchora/support/ZQExceptions.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQStream.h"

namespace {

// Implements buffered reading and writing over a C `FILE`, and on top of it a cache that keeps
// loaded parts of a file in memory. The stream procedures share `base`, `ptr` and `cnt`: on
// reading, `cnt` is the number of unread bytes; on writing, it is the free room after `ptr`. Block
// transfers go straight to the `FILE` once the buffer is drained or written out, so the two
// positions have to be kept in step. The cache reaches its stream through the procedure table,
// seeking before each read, and links what it loads into a list that lives until
// `DestroyFileCache`.
constexpr int64_t kMaxChunk = 0x10000000;
// A small file gets a full 1 MiB allowance, because chunks may overlap and the same bytes then
// count more than once.
constexpr int64_t kMinCacheCap = 1 << 20;
constexpr int64_t kMaxCacheCap = int64_t{1} << 30;

// The stub's fields lie in the same block, right behind the common head, so this holds only for
// streams created with `sizeof(ZQStubStm)` extra bytes, as `ZQStubStmFOpen` does.
ZQStubStm* F(_t_ZQStmRec* stm) { return reinterpret_cast<ZQStubStm*>(stm + 1); }

void ResetBuffer(_t_ZQStmRec* stm) {
  stm->cnt = 0;
  stm->ptr = stm->base = F(stm)->buffer;
}

// Meaningful while writing; on a reading stream the same difference counts the bytes already
// consumed.
int Pending(_t_ZQStmRec* stm) { return static_cast<int>(stm->ptr - stm->base); }

// Writes the bytes between base and ptr; false after a short write.
bool WritePending(_t_ZQStmRec* stm) {
  const int pending = Pending(stm);
  if (pending > 0 &&
      std::fwrite(stm->base, 1, pending, F(stm)->file) != static_cast<size_t>(pending)) {
    // `ptr` stays where it was, so the bytes still count as pending after a failure.
    stm->flags |= kZQStmError;
    stm->cnt = 0;
    return false;
  }
  // `cnt` is left alone here; each caller sets it, or sets the buffer up again, to suit what it
  // does next.
  stm->ptr = stm->base;
  return true;
}

// Refills the empty buffer and returns its first byte, so a read of 10 bytes leaves `cnt` at 9 and
// `ptr` one past `base`. An unbuffered stream takes a single byte from the `FILE` and leaves the
// buffer empty.
int ZQStubStmFilBuf(_t_ZQStmRec* stm) {
  ResetBuffer(stm);
  if (!(stm->flags & kZQStmReadable)) {
    stm->flags |= kZQStmError;
    return -1;
  }
  FILE* file = F(stm)->file;
  if (F(stm)->unbuffered)
    return std::getc(file);
  const size_t got = std::fread(stm->base, 1, kZQStubStmBufferSize, file);
  if (got == 0) {
    if (std::feof(file))
      stm->flags |= kZQStmEOF;
    if (std::ferror(file))
      stm->flags |= kZQStmError;
    return -1;
  }
  stm->cnt = static_cast<int32_t>(got) - 1;
  return *stm->ptr++;
}

// Makes room by writing out the full buffer, then stores `c` as the first byte of the new one,
// which leaves room for 4095 more. The buffered path returns 0 on success, the unbuffered one what
// `putc` returns.
int ZQStubStmFlsBuf(int c, _t_ZQStmRec* stm) {
  if (F(stm)->unbuffered)
    return std::putc(c, F(stm)->file);
  if (!(stm->flags & kZQStmWritable)) {
    stm->flags |= kZQStmError;
    return -1;
  }
  if (!WritePending(stm))
    return -1;
  stm->base = stm->ptr = F(stm)->buffer;
  stm->cnt = kZQStubStmBufferSize - 1;
  *stm->ptr++ = static_cast<uint8_t>(c);
  return 0;
}

size_t ZQStubStmFRead(void* buffer, size_t size, size_t count, _t_ZQStmRec* stm) {
  if (!(stm->flags & kZQStmReadable)) {
    stm->flags |= kZQStmError;
    return 0;
  }
  size_t want = size * count;
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  // Buffered bytes come first: the `FILE` already stands behind them, so the direct read below
  // continues exactly where they end.
  if (stm->cnt > 0 && want > 0) {
    const size_t take = want < static_cast<size_t>(stm->cnt) ? want : static_cast<size_t>(stm->cnt);
    std::memcpy(out, stm->ptr, take);
    stm->ptr += take;
    stm->cnt -= static_cast<int32_t>(take);
    done = take;
  }
  if (done < want) {
    FILE* file = F(stm)->file;
    const size_t got = std::fread(out + done, 1, want - done, file);
    done += got;
    if (done < want) {
      if (std::feof(file))
        stm->flags |= kZQStmEOF;
      if (std::ferror(file))
        stm->flags |= kZQStmError;
    }
  }
  // Counts whole elements: 10 bytes obtained for elements of 4 give 2. A size of 0 would divide by
  // zero.
  return size == 0 ? 0 : done / size;
}

size_t ZQStubStmFWrite(const void* buffer, size_t size, size_t count, _t_ZQStmRec* stm) {
  if (!(stm->flags & kZQStmWritable)) {
    stm->flags |= kZQStmError;
    return 0;
  }
  // Earlier single bytes have to reach the `FILE` before this block, or the output would be out of
  // order.
  if (Pending(stm) > 0 && !WritePending(stm))
    return 0;
  stm->ptr = stm->base = F(stm)->buffer;
  stm->cnt = 0;
  return std::fwrite(buffer, size, count, F(stm)->file);
}

int ZQStubStmUnGetc(int c, _t_ZQStmRec* stm) {
  if (!(stm->flags & kZQStmReadable)) {
    stm->flags |= kZQStmError;
    return -1;
  }
  // Stepping back needs a consumed byte to overwrite. With nothing left unread, the byte goes to
  // the `FILE` instead, where the next refill finds it first.
  if (stm->cnt > 0 && stm->ptr > stm->base) {
    *--stm->ptr = static_cast<uint8_t>(c);
    ++stm->cnt;
    return c;
  }
  return std::ungetc(c, F(stm)->file);
}

int ZQStubStmFlush(_t_ZQStmRec* stm) {
  if (!(stm->flags & kZQStmWritable)) {
    stm->flags |= kZQStmError;
    return -1;
  }
  if (!F(stm)->unbuffered && !WritePending(stm))
    return -1;
  std::fflush(F(stm)->file);
  stm->base = stm->ptr = F(stm)->buffer;
  // The whole buffer is free again, unlike after `ZQStubStmFlsBuf`, which has already stored one
  // byte.
  stm->cnt = kZQStubStmBufferSize;
  return 0;
}

int ZQStubStmFClose(_t_ZQStmRec* stm) {
  int result = 0;
  // Flushing a stream not opened for writing counts as an error, so only writers are flushed, and
  // before the `FILE` is closed.
  if (stm->flags & kZQStmWritable)
    result = ZQStubStmFlush(stm);
  if (!F(stm)->borrowed)
    result |= std::fclose(F(stm)->file);
  // Comes last, since the `FILE` pointer and the borrowed mark are part of the destroyed block.
  ZQStmDestroy(stm);
  return result;
}

// Reports only what the buffer holds; -1 stands for an empty buffer as well as for a writing
// stream.
long ZQStubStmFAvail(_t_ZQStmRec* stm) {
  return (stm->flags & kZQStmReadable) && stm->cnt > 0 ? stm->cnt : -1;
}

int ZQStubStmFReset(_t_ZQStmRec*) { return -1; }

int ZQStubStmFPutEOF(_t_ZQStmRec*) { return -1; }

int ZQStubStmFSeek(_t_ZQStmRec* stm, long offset, int origin) {
  if (!(stm->flags & kZQStmPositionable))
    return -1;
  // Pending bytes belong at the old position, so they are written before the `FILE` moves.
  if ((stm->flags & kZQStmWritable) && Pending(stm) > 0 && !WritePending(stm))
    return -1;
  ResetBuffer(stm);
  // After a move there may be bytes to read again, so the end mark must not survive it.
  stm->flags &= ~kZQStmEOF;
  return std::fseek(F(stm)->file, offset,
                    origin == 2   ? SEEK_END
                    : origin == 1 ? SEEK_CUR
                                  : SEEK_SET);
}

// Corrects the `FILE`'s position by what the buffer holds. After a refill of 4096 bytes with 100
// consumed, reading gives 4096 - 3996 = 100; with 10 bytes pending behind position 4096, writing
// gives 4106.
long ZQStubStmFTell(_t_ZQStmRec* stm) {
  long position = std::ftell(F(stm)->file);
  if (position == -1)
    return -1;
  if (stm->flags & kZQStmReadable)
    return position - (stm->cnt > 0 ? stm->cnt : 0);
  return position + Pending(stm);
}

char* ZQStubStmFMMap(_t_ZQStmRec*, long, long) { return nullptr; }

// Filled by position, so the order has to match the members of `ZQStmProcs`.
const ZQStmProcs zqStubStmProcs = {ZQStubStmFilBuf, ZQStubStmFlsBuf, ZQStubStmFRead,  ZQStubStmFWrite, ZQStubStmUnGetc,
                                   ZQStubStmFlush,  ZQStubStmFClose, ZQStubStmFAvail, ZQStubStmFReset, ZQStubStmFPutEOF,
                                   ZQStubStmFSeek,  ZQStubStmFTell,  ZQStubStmFMMap,  "ZQStubStm"};

} // namespace

ZQStubStm* ZQStubStmFields(_t_ZQStmRec* stm) { return F(stm); }

_t_ZQStmRec* ZQStubStmFOpen(const char* path, FILE* fallback, const char* mode,
                            _t_ZQZoneRec* zone) {
  if (zone == nullptr)
    return nullptr;
  _t_ZQStmRec* stm = ZQStmCreateInZone(&zqStubStmProcs, zone, sizeof(ZQStubStm));
  if (stm == nullptr)
    return nullptr;
  FILE* file;
  bool borrowed = false;
  if (path != nullptr && *path != '\0') {
    file = std::fopen(path, mode);
  } else {
    file = fallback;
    borrowed = true;
  }
  if (file == nullptr) {
    ZQStmDestroy(stm);
    return nullptr;
  }
  ZQStubStm* f = F(stm);
  f->zone = zone;
  f->file = file;
  f->borrowed = borrowed ? 1 : 0;
  // A `FILE` that can't tell its position, such as a pipe, can't be sought either; it is served
  // byte by byte.
  if (std::ftell(file) != -1)
    stm->flags |= kZQStmPositionable;
  else
    f->unbuffered = 1;
  // Other letters are ignored: "rb" sets just the readable flag, "r+" the readable and update
  // flags.
  for (const char* m = mode; m != nullptr && *m != '\0'; ++m) {
    if (*m == 'r')
      stm->flags |= kZQStmReadable;
    if (*m == 'w')
      stm->flags |= kZQStmWritable;
    if (*m == '+')
      stm->flags |= kZQStmUpdate;
  }
  ResetBuffer(stm);
  return stm;
}

static int OpenStream(const char* path, const char* mode, int32_t* word, _t_ZQStmRec** stream) {
  *word = 0;
  *stream = nullptr;
  // An empty path would read standard input or write standard output.
  if (path == nullptr || *path == '\0')
    return kMDNotFound;
  // A file that can't be opened and a stream that can't be created both give `kMDNotFound`; a
  // raised error becomes `kMDRaised` and does not leave this function.
  return ZQGuard(
      [&] {
        *stream =
            ZQStubStmFOpen(path, nullptr, mode, sysZQZone != nullptr ? sysZQZone : PtZQHeapZone());
        return *stream != nullptr ? static_cast<int>(kMDNoErr) : static_cast<int>(kMDNotFound);
      },
      [](int32_t, const char*) { return static_cast<int>(kMDRaised); });
}

int MDOpenStreamFromFilePath(const char* path, int32_t* word, _t_ZQStmRec** stream) {
  return OpenStream(path, "rb", word, stream);
}

int MDOpenStreamToFilePath(const char* path, int32_t* word, _t_ZQStmRec** stream) {
  return OpenStream(path, "wb", word, stream);
}

int MDCloseStream(int32_t, _t_ZQStmRec* stream) {
  // Goes through the stream's own table, so it closes other kinds of support-layer streams too.
  if (stream != nullptr)
    stream->procs->fClose(stream);
  return 0;
}

FILE* MDFileOpen(const char* path, const char* mode) { return std::fopen(path, mode); }
int MDFileRename(const char* from, const char* to) { return std::rename(from, to); }
int MDFileRemove(const char* path) { return std::remove(path); }

// File cache ----------------------------------------------------------------------------

MDFileCache* CreateFileCache(_t_ZQStmRec* stream, int32_t size) {
  auto* cache = static_cast<MDFileCache*>(MDBasicMalloc(sizeof(MDFileCache)));
  if (cache == nullptr)
    return nullptr;
  // Zeroing makes the chunk list empty and `current` null, which the lookups rely on.
  std::memset(cache, 0, sizeof *cache);
  cache->stream = stream;
  cache->size = size;
  return cache;
}

void DestroyFileCache(MDFileCache* cache) {
  if (cache == nullptr)
    return;
  for (MDFileChunk* c = cache->chunks; c != nullptr;) {
    MDFileChunk* next = c->next;
    MDBasicFree(c->bytes);
    MDBasicFree(c);
    c = next;
  }
  // The record itself is not freed and keeps its size. With the stream cleared, a later request
  // inside the file fails as a read error instead of touching freed chunks.
  const int32_t size = cache->size;
  std::memset(cache, 0, sizeof *cache);
  cache->size = size;
}

// Tests the half-open range from `offset` to `end`: a chunk at 8192 with 1808 bytes covers
// requests that end at 10000 or before. The sum is made in 64 bits so that it can't overflow.
static bool Covers(const MDFileChunk* c, int64_t offset, int64_t end) {
  return c != nullptr && offset >= c->offset && end <= int64_t{c->offset} + c->length;
}

static void MakeCurrent(MDFileCache* cache, MDFileChunk* c) {
  cache->current = c;
  cache->currentStart = c->offset;
  cache->currentLength = c->length;
}

int LoadFileCache(MDFileCache* cache, int64_t offset, int64_t length) {
  if (length > kMaxChunk)
    return kMDNoMemory;
  const int64_t size = cache->size;
  const int64_t end = offset + length;
  // Offsets and lengths may come straight from file contents, so the whole range is checked before
  // anything is allocated or read.
  if (offset < 0 || length < 0 || offset > size || length > size || end > size)
    return kMDBadArgument;
  if (Covers(cache->current, offset, end))
    return kMDNoErr;
  for (MDFileChunk* c = cache->chunks; c != nullptr; c = c->next) {
    if (Covers(c, offset, end)) {
      MakeCurrent(cache, c);
      return kMDNoErr;
    }
  }
  // In a file of 10000 bytes, a request for 500 bytes at 9000 starts at 8192; its end, 9500,
  // rounds up to 12288 and is cut to the file's end, so 1808 bytes are read.
  const int64_t start = offset & ~int64_t{4095};
  const int64_t roundedEnd = (end + 4095) & ~int64_t{4095};
  // Only the bytes the file holds are kept; the read asks for no more.
  const int64_t want = (roundedEnd < size ? roundedEnd : size) - start;
  int64_t cap = 2 * size;
  if (cap < kMinCacheCap)
    cap = kMinCacheCap;
  if (cap > kMaxCacheCap)
    cap = kMaxCacheCap;
  // Chunks are not evicted to make room, since parsed items may point into them.
  if (cache->heldBytes + want > cap)
    return kMDNoMemory;
  auto* chunk = static_cast<MDFileChunk*>(MDBasicMalloc(sizeof(MDFileChunk)));
  auto* bytes = static_cast<uint8_t*>(MDBasicMalloc(static_cast<size_t>(want)));
  if (chunk == nullptr || bytes == nullptr) {
    MDBasicFree(chunk);
    MDBasicFree(bytes);
    return kMDNoMemory;
  }
  _t_ZQStmRec* stm = cache->stream;
  size_t got = 0;
  // A cache whose stream was closed after the parse serves what it holds.
  if (stm == nullptr || stm->procs->fSeek(stm, static_cast<long>(start), 0) == -1 ||
      (got = stm->procs->fRead(bytes, 1, static_cast<size_t>(want), stm)) == 0) {
    MDBasicFree(chunk);
    MDBasicFree(bytes);
    return kMDReadError;
  }
  chunk->offset = static_cast<int32_t>(start);
  // A short read is kept with its real length, while `heldBytes` counts the full block that was
  // allocated.
  chunk->length = static_cast<int32_t>(got);
  chunk->bytes = bytes;
  chunk->next = cache->chunks;
  cache->chunks = chunk;
  cache->heldBytes += want;
  if (roundedEnd > cache->loadedEnd)
    cache->loadedEnd = static_cast<int32_t>(roundedEnd);
  MakeCurrent(cache, chunk);
  return kMDNoErr;
}

uint8_t* PointerToFileCache(MDFileCache* cache, int64_t offset, int64_t length) {
  if (cache == nullptr || LoadFileCache(cache, offset, length) != kMDNoErr)
    return nullptr;
  const int64_t end = offset + length;
  MDFileChunk* c = cache->current;
  // Loading succeeds even after a short read, so coverage is tested again; if no chunk holds the
  // whole range the result is null, not a pointer to missing bytes.
  if (!Covers(c, offset, end)) {
    for (c = cache->chunks; c != nullptr && !Covers(c, offset, end); c = c->next) {
    }
    if (c == nullptr)
      return nullptr;
  }
  return c->bytes + (offset - c->offset);
}
