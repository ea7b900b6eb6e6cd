// Metadata library: the buffered stream over a C `FILE`, and the file cache of parsed files.
//
// The stub stream is a support-layer stream (`_t_ZQStmRec`) over a standard
// `FILE`, opened by path or borrowed from the caller, with a 4096-byte
// buffer. The file cache sits on a reading stream and loads the file in
// 4096-aligned chunks, so that parsed items point at their bytes without
// copying them; pointers stay valid until the cache is destroyed.
//
// The cache serves a request from any chunk that covers it and holds at most
// twice the file's size (at least 1 MiB, at most 1 GiB) in all; a request
// beyond that fails with -2, so a crafted file cannot make it hold gigabytes.
#pragma once

#include <cstdint>
#include <cstdio>

struct _t_ZQStmRec;
struct _t_ZQZoneRec;

constexpr int kZQStubStmBufferSize = 4096;

// The stub stream's fields after the support layer's common head.
struct ZQStubStm {
  _t_ZQZoneRec* zone;
  FILE* file;
  int16_t unbuffered; // the FILE reports no position: bytes go through getc/putc
  int16_t borrowed;   // the FILE was passed in: closing leaves it open
  uint8_t buffer[kZQStubStmBufferSize];
};

// Opens a stream on `path` with the `fopen` mode; an empty or null path
// borrows `fallback`. Null when there is no zone, memory or FILE.
_t_ZQStmRec* ZQStubStmFOpen(const char* path, FILE* fallback, const char* mode, _t_ZQZoneRec* zone);
ZQStubStm* ZQStubStmFields(_t_ZQStmRec* stm);

// 0, -7 (no stream; an empty path is refused) or -8. `word` is always 0.
int MDOpenStreamFromFilePath(const char* path, int32_t* word, _t_ZQStmRec** stream);
int MDOpenStreamToFilePath(const char* path, int32_t* word, _t_ZQStmRec** stream);
int MDCloseStream(int32_t word, _t_ZQStmRec* stream);

FILE* MDFileOpen(const char* path, const char* mode);
int MDFileRename(const char* from, const char* to);
int MDFileRemove(const char* path);

// File cache ----------------------------------------------------------------------------

struct MDFileChunk {
  MDFileChunk* next;
  int32_t offset;
  int32_t length; // bytes actually read
  uint8_t* bytes;
};

struct MDFileCache {
  _t_ZQStmRec* stream; // not owned
  int32_t size;
  int32_t loadedEnd;   // the largest chunk end ever requested
  MDFileChunk* chunks; // newest first
  MDFileChunk* current;
  int32_t currentStart;
  int32_t currentLength;
  int64_t heldBytes; // sum of the chunks' sizes
};

MDFileCache* CreateFileCache(_t_ZQStmRec* stream, int32_t size);
void DestroyFileCache(MDFileCache* cache);
// 0, -2 (chunk too large, no memory or the cache is full), -3 (outside the
// file) or -4 (seek or read failure).
int LoadFileCache(MDFileCache* cache, int64_t offset, int64_t length);
uint8_t* PointerToFileCache(MDFileCache* cache, int64_t offset, int64_t length);
