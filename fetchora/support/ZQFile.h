// Support layer: file systems, the default POSIX file system and file descriptors.
//
// The layer reaches files through a file system described by a table of
// procedures. The default one works on POSIX paths (zero-terminated, allocated
// in the layer's zone) and POSIX descriptors; it is named "Unix" and its path
// kind "Cstring". Its procedures return 0 or an error code and never raise.
// The file layer is used from one thread; its lists are not locked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fetchora/support/ZQAtom.h"

struct ZQFileSysRec;
struct ZQList;

typedef char* ZQPathName;
typedef intptr_t ZQFileSysFile;  // a POSIX descriptor for the default file system

struct ZQFileSysRec {
  uint32_t size;  // sizeof(ZQFileSysRec)
  int32_t (*open)(ZQPathName path, int32_t mode, ZQFileSysFile* fileOut);
  int32_t (*close)(ZQFileSysFile file);
  int32_t (*flush)(ZQFileSysFile file);
  int32_t (*setpos)(ZQFileSysFile file, int64_t position);
  int32_t (*getpos)(ZQFileSysFile file, int64_t* positionOut);
  int32_t (*seteof)(ZQFileSysFile file, int64_t length);
  int32_t (*geteof)(ZQFileSysFile file, int64_t* lengthOut);
  size_t (*read)(void* buffer, size_t size, size_t count, ZQFileSysFile file, int32_t* errorOut);
  size_t (*write)(const void* buffer, size_t size, size_t count, ZQFileSysFile file, int32_t* errorOut);
  int32_t (*remove)(ZQPathName path);
  int32_t (*rename)(ZQFileSysRec* fileSys, ZQPathName from, ZQPathName to);
  int32_t (*isSameFile)(ZQFileSysRec* fileSys, ZQPathName path1, ZQPathName path2);
  int32_t (*getName)(ZQPathName path, char* buffer, int32_t length);
  ZQPathName (*getTempPathName)(ZQPathName path);
  ZQPathName (*copyPathName)(ZQPathName path);
  ZQPathName (*diPathFromPath)(ZQPathName path, ZQPathName relativeTo);
  ZQPathName (*pathFromDIPath)(const char* portablePath, ZQPathName relativeTo);
  void (*disposePathName)(ZQPathName path);
  ZQAtom (*getFileSysName)();
  int64_t (*getStorageFreeSpace)();
  void* reserved1[4];
  void (*stopIO)(ZQFileSysFile file);  // the 26th word; unset in the default table
  void* reserved2[3];
  ZQPathName (*createPathName)(ZQAtom kind, const void* source);
  void* reserved3[2];
};

// Open modes of the default file system.
enum : int32_t {
  kZQFileOpenRead = 1,
  kZQFileOpenReadWrite = 2,
  kZQFileOpenCreate = 4,
};

// The default file system ---------------------------------------------------

ZQFileSysRec* ZQGetDefaultFileSys();
void ZQDefaultFileSysInitialize();

int32_t pdmtFile_open(ZQPathName path, int32_t mode, ZQFileSysFile* fileOut);
int32_t pdmtFile_close(ZQFileSysFile file);
int32_t pdmtFile_flush(ZQFileSysFile file);
int32_t pdmtFile_setpos(ZQFileSysFile file, int64_t position);
int32_t pdmtFile_getpos(ZQFileSysFile file, int64_t* positionOut);
int32_t pdmtFile_seteof(ZQFileSysFile file, int64_t length);
int32_t pdmtFile_geteof(ZQFileSysFile file, int64_t* lengthOut);
size_t pdmtFile_read(void* buffer, size_t size, size_t count, ZQFileSysFile file, int32_t* errorOut);
size_t pdmtFile_write(const void* buffer, size_t size, size_t count, ZQFileSysFile file, int32_t* errorOut);
int32_t pdmtFile_remove(ZQPathName path);
int32_t pdmtFile_rename(ZQFileSysRec* fileSys, ZQPathName from, ZQPathName to);
int32_t pdmtFile_isSameFile(ZQFileSysRec* fileSys, ZQPathName path1, ZQPathName path2);
int32_t pdmtFile_getName(ZQPathName path, char* buffer, int32_t length);
// A new, unique, already created empty file: in the folder of `path`, or,
// for a null path, in a private folder (mode 0700) under $TMPDIR (or /tmp)
// made for this process. Null when none can be made.
ZQPathName pdmtFile_getTempPathName(ZQPathName path);
ZQPathName pdmtFile_copyPathName(ZQPathName path);
ZQPathName pdmtFile_diPathFromPath(ZQPathName path, ZQPathName relativeTo);
ZQPathName pdmtFile_pathFromDIPath(const char* portablePath, ZQPathName relativeTo);
void pdmtFile_disposePathName(ZQPathName path);
ZQAtom pdmtFile_getFileSysName();
int64_t pdmtFile_getStorageFreeSpace();
ZQPathName pdmtFile_createPathName(ZQAtom kind, const void* source);

// File descriptors ----------------------------------------------------------

struct ZQFileDesc {
  ZQPathName pathName;
  ZQFileSysRec* fileSys;
  ZQFileSysFile file;
  void* byteCache;  // no operation here creates one
  ZQList* ranges;   // byte ranges; may be null
  int32_t isYielding;
};

struct ZQIORequest {
  int32_t done;
  ZQIORequest* next;
};

extern ZQList* gFileDescs;         // open ZQFileDesc records
extern ZQIORequest* gIORequestList;
extern int32_t debugCosFileErr;    // the last result of a close or remove
extern ZQFileSysRec* gFileSys;     // the default file system recorded at start-up

// A null file system means the default one.
ZQPathName ZQFileSysCopyPathName(ZQFileSysRec* fileSys, ZQPathName path);
void ZQFileSysReleasePathName(ZQFileSysRec* fileSys, ZQPathName path);
int32_t ZQFileSysRemove(ZQFileSysRec* fileSys, ZQPathName path);

ZQFileSysRec* ZQFileGetFileSys(ZQFileDesc* descriptor);
ZQPathName ZQFileAcquirePathName(ZQFileDesc* descriptor);
void ZQFileStopIO(ZQFileDesc* descriptor);
int32_t ZQFileClose(ZQFileDesc* descriptor);
int32_t ZQFileCloseRemove(ZQFileDesc* descriptor);

void ZQFileInitialize();
void ZQFileShutdown();
