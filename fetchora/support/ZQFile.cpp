// Support layer: file systems, the default POSIX file system and file descriptors.
#include "fetchora/support/ZQFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "fetchora/support/ZQDiagnostics.h"
#include "fetchora/support/ZQExceptions.h"
#include "fetchora/support/ZQList.h"
#include "fetchora/support/ZQMemory.h"

ZQList* gFileDescs = nullptr;
ZQIORequest* gIORequestList = nullptr;
int32_t debugCosFileErr = 0;
ZQFileSysRec* gFileSys = nullptr;

namespace {

constexpr int64_t kStorageFreeSpace = 0x3000000;
constexpr char kTempTemplate[] = "FtmpXXXXXX";

int32_t ErrnoCode() { return kZQErrFileSystemBase + errno; }

int Fd(ZQFileSysFile file) { return static_cast<int>(file); }

ZQPathName NewPath(const char* text, size_t length) {
  _t_ZQZoneRec* zone = sysZQZone;
  if (zone == nullptr) return nullptr;
  auto* path = static_cast<char*>(zone->procs->allocate(zone, length + 1));
  if (path == nullptr) return nullptr;
  std::memcpy(path, text, length);
  path[length] = '\0';
  return path;
}

const char* LastComponent(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

// The process's private folder for temporary files, made on first use.
std::mutex privateTempLock;
std::string privateTempFolder;

std::string PrivateTempFolder() {
  std::lock_guard<std::mutex> lock(privateTempLock);
  if (privateTempFolder.empty()) {
    const char* base = std::getenv("TMPDIR");
    std::string folder = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/fetchora-XXXXXX";
    if (mkdtemp(folder.data()) != nullptr) privateTempFolder = folder;
  }
  return privateTempFolder;
}

void RemovePrivateTempFolder() {
  std::lock_guard<std::mutex> lock(privateTempLock);
  // Left in place when it still holds files that someone may want.
  if (!privateTempFolder.empty()) rmdir(privateTempFolder.c_str());
  privateTempFolder.clear();
}

ZQFileSysRec MakeDefaultTable() {
  ZQFileSysRec table = {};
  table.size = sizeof(ZQFileSysRec);
  table.open = pdmtFile_open;
  table.close = pdmtFile_close;
  table.flush = pdmtFile_flush;
  table.setpos = pdmtFile_setpos;
  table.getpos = pdmtFile_getpos;
  table.seteof = pdmtFile_seteof;
  table.geteof = pdmtFile_geteof;
  table.read = pdmtFile_read;
  table.write = pdmtFile_write;
  table.remove = pdmtFile_remove;
  table.rename = pdmtFile_rename;
  table.isSameFile = pdmtFile_isSameFile;
  table.getName = pdmtFile_getName;
  table.getTempPathName = pdmtFile_getTempPathName;
  table.copyPathName = pdmtFile_copyPathName;
  table.diPathFromPath = pdmtFile_diPathFromPath;
  table.pathFromDIPath = pdmtFile_pathFromDIPath;
  table.disposePathName = pdmtFile_disposePathName;
  table.getFileSysName = pdmtFile_getFileSysName;
  table.getStorageFreeSpace = pdmtFile_getStorageFreeSpace;
  table.createPathName = pdmtFile_createPathName;
  return table;
}

ZQFileSysRec defaultFileSys = MakeDefaultTable();

ZQFileSysRec* OrDefault(ZQFileSysRec* fileSys) { return fileSys != nullptr ? fileSys : &defaultFileSys; }

}  // namespace

// The default file system ---------------------------------------------------------

ZQFileSysRec* ZQGetDefaultFileSys() { return &defaultFileSys; }

void ZQDefaultFileSysInitialize() {}

int32_t pdmtFile_open(ZQPathName path, int32_t mode, ZQFileSysFile* fileOut) {
  int flags;
  if (mode & kZQFileOpenCreate)
    flags = O_RDWR | O_CREAT | O_TRUNC;
  else if (mode & kZQFileOpenReadWrite)
    flags = O_RDWR;
  else if (mode == kZQFileOpenRead)
    flags = O_RDONLY;
  else
    return kZQErrFileBadParameter;
  if (path == nullptr || fileOut == nullptr) return kZQErrFileBadParameter;
  int fd = ::open(path, flags | O_CLOEXEC, 0666);
  if (fd < 0) return ErrnoCode();
  *fileOut = fd;
  return 0;
}

int32_t pdmtFile_close(ZQFileSysFile file) { return ::close(Fd(file)) == 0 ? 0 : ErrnoCode(); }

int32_t pdmtFile_flush(ZQFileSysFile file) {
  fsync(Fd(file));
  return 0;
}

int32_t pdmtFile_setpos(ZQFileSysFile file, int64_t position) {
  return lseek(Fd(file), position, SEEK_SET) < 0 ? ErrnoCode() : 0;
}

int32_t pdmtFile_getpos(ZQFileSysFile file, int64_t* positionOut) {
  off_t position = lseek(Fd(file), 0, SEEK_CUR);
  if (position < 0) return ErrnoCode();
  *positionOut = position;
  return 0;
}

int32_t pdmtFile_seteof(ZQFileSysFile file, int64_t length) {
  return ftruncate(Fd(file), length) == 0 ? 0 : ErrnoCode();
}

int32_t pdmtFile_geteof(ZQFileSysFile file, int64_t* lengthOut) {
  off_t here = lseek(Fd(file), 0, SEEK_CUR);
  if (here < 0) return ErrnoCode();
  off_t end = lseek(Fd(file), 0, SEEK_END);
  if (end < 0) return ErrnoCode();
  if (lseek(Fd(file), here, SEEK_SET) < 0) return ErrnoCode();
  *lengthOut = end;
  return 0;
}

size_t pdmtFile_read(void* buffer, size_t size, size_t count, ZQFileSysFile file, int32_t* errorOut) {
  if (size != 0 && count > SIZE_MAX / size) count = SIZE_MAX / size;
  const size_t total = size * count;
  size_t done = 0;
  while (done < total) {
    ssize_t n = ::read(Fd(file), static_cast<char*>(buffer) + done, total - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errorOut != nullptr) *errorOut = ErrnoCode();
      return 0;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

size_t pdmtFile_write(const void* buffer, size_t size, size_t count, ZQFileSysFile file, int32_t* errorOut) {
  if (size != 0 && count > SIZE_MAX / size) count = SIZE_MAX / size;
  const size_t total = size * count;
  size_t done = 0;
  while (done < total) {
    ssize_t n = ::write(Fd(file), static_cast<const char*>(buffer) + done, total - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errorOut != nullptr) *errorOut = ErrnoCode();
      return 0;
    }
    done += static_cast<size_t>(n);
  }
  return done;
}

int32_t pdmtFile_remove(ZQPathName path) { return unlink(path); }

int32_t pdmtFile_rename(ZQFileSysRec*, ZQPathName from, ZQPathName to) { return ::rename(from, to); }

int32_t pdmtFile_isSameFile(ZQFileSysRec*, ZQPathName path1, ZQPathName path2) {
  if (path1 == nullptr || path2 == nullptr) return 0;
  if (std::strcmp(LastComponent(path1), LastComponent(path2)) != 0) return 0;
  struct stat s1, s2;
  if (stat(path1, &s1) != 0 || stat(path2, &s2) != 0) return 0;
  return s1.st_dev == s2.st_dev && s1.st_ino == s2.st_ino ? 1 : 0;
}

int32_t pdmtFile_getName(ZQPathName path, char* buffer, int32_t length) {
  if (path == nullptr || buffer == nullptr) return kZQErrFileBadParameter;
  const char* name = LastComponent(path);
  const size_t n = std::strlen(name);
  if (length <= 0 || n >= static_cast<size_t>(length)) return kZQErrFileBadParameter;
  std::memcpy(buffer, name, n + 1);
  return 0;
}

ZQPathName pdmtFile_getTempPathName(ZQPathName path) {
  std::string candidate;
  if (path == nullptr) {
    candidate = PrivateTempFolder();
    if (candidate.empty()) return nullptr;
  } else {
    const char* slash = std::strrchr(path, '/');
    candidate = slash != nullptr ? std::string(path, static_cast<size_t>(slash - path)) : std::string(".");
  }
  candidate += '/';
  candidate += kTempTemplate;
  // mkstemp creates the file exclusively, so no other process can claim the name.
  int fd = mkstemp(candidate.data());
  if (fd < 0) return nullptr;
  ::close(fd);
  ZQPathName result = NewPath(candidate.data(), candidate.size());
  if (result == nullptr) unlink(candidate.c_str());
  return result;
}

ZQPathName pdmtFile_copyPathName(ZQPathName path) {
  return path != nullptr ? NewPath(path, std::strlen(path)) : nullptr;
}

ZQPathName pdmtFile_pathFromDIPath(const char* portablePath, ZQPathName relativeTo) {
  ZQAssert(portablePath != nullptr, "portablePath != NULL");
  if (relativeTo != nullptr && portablePath[0] != '/') {
    const char* slash = std::strrchr(relativeTo, '/');
    if (slash != nullptr) {
      std::string joined(relativeTo, static_cast<size_t>(slash - relativeTo) + 1);
      joined += portablePath;
      return NewPath(joined.data(), joined.size());
    }
  }
  return NewPath(portablePath, std::strlen(portablePath));
}

ZQPathName pdmtFile_diPathFromPath(ZQPathName path, ZQPathName relativeTo) {
  return pdmtFile_pathFromDIPath(path, relativeTo);
}

void pdmtFile_disposePathName(ZQPathName path) {
  if (path != nullptr && sysZQZone != nullptr) sysZQZone->procs->free(sysZQZone, path);
}

ZQAtom pdmtFile_getFileSysName() { return ZQAtomFromString("Unix"); }

int64_t pdmtFile_getStorageFreeSpace() { return kStorageFreeSpace; }

ZQPathName pdmtFile_createPathName(ZQAtom kind, const void* source) {
  if (source == nullptr || kind != ZQAtomFromString("Cstring")) return nullptr;
  const auto* text = static_cast<const char*>(source);
  return NewPath(text, std::strlen(text));
}

// File descriptors ----------------------------------------------------------------

ZQPathName ZQFileSysCopyPathName(ZQFileSysRec* fileSys, ZQPathName path) {
  return OrDefault(fileSys)->copyPathName(path);
}

void ZQFileSysReleasePathName(ZQFileSysRec* fileSys, ZQPathName path) { OrDefault(fileSys)->disposePathName(path); }

int32_t ZQFileSysRemove(ZQFileSysRec* fileSys, ZQPathName path) {
  debugCosFileErr = OrDefault(fileSys)->remove(path);
  return debugCosFileErr;
}

ZQFileSysRec* ZQFileGetFileSys(ZQFileDesc* descriptor) { return descriptor->fileSys; }

ZQPathName ZQFileAcquirePathName(ZQFileDesc* descriptor) {
  return ZQFileSysCopyPathName(descriptor->fileSys, descriptor->pathName);
}

void ZQFileStopIO(ZQFileDesc* descriptor) {
  ZQFileSysRec* fileSys = descriptor->fileSys;
  if (fileSys != nullptr && fileSys->size > offsetof(ZQFileSysRec, stopIO) && fileSys->stopIO != nullptr)
    fileSys->stopIO(descriptor->file);
}

int32_t ZQFileClose(ZQFileDesc* fdP) {
  ZQAssert(fdP != nullptr, "fdP != NULL");
  ZQAssert(fdP->fileSys != nullptr, "fdP->fileSys != NULL");
  ZQAssert(fdP->isYielding == 0, "fdP->isYielding == 0");
  debugCosFileErr = fdP->fileSys->close(fdP->file);
  const int32_t result = debugCosFileErr;
  fdP->fileSys->disposePathName(fdP->pathName);
  ZQListDestroy(fdP->ranges);
  std::memset(fdP, 0, sizeof *fdP);
  ZQListRemove(gFileDescs, ZQListIndexOf(gFileDescs, fdP));
  _os_free(fdP);
  return result;
}

int32_t ZQFileCloseRemove(ZQFileDesc* descriptor) {
  ZQFileSysRec* fileSys = descriptor != nullptr ? descriptor->fileSys : nullptr;
  ZQPathName copy = nullptr;
  return ZQGuard(
      [&] {
        copy = ZQFileAcquirePathName(descriptor);
        int32_t result = ZQFileClose(descriptor);
        if (result == 0) result = ZQFileSysRemove(fileSys, copy);
        ZQFileSysReleasePathName(fileSys, copy);
        return result;
      },
      [&](int32_t, const char*) {
        ZQFileSysReleasePathName(fileSys, copy);
        return static_cast<int32_t>(kZQErrFileCloseRemove);
      });
}

void ZQFileInitialize() {
  if (gFileDescs == nullptr) gFileDescs = ZQListNew(0);
  while (ZQListCount(gFileDescs) > 0) ZQListRemove(gFileDescs, 0);
}

void ZQFileShutdown() {
  while (ZQListCount(gFileDescs) > 0) {
    auto* descriptor = static_cast<ZQFileDesc*>(ZQListGetNth(gFileDescs, ZQListCount(gFileDescs) - 1));
    ZQFileStopIO(descriptor);
    ZQFileClose(descriptor);
  }
  while (gIORequestList != nullptr) {
    ZQIORequest* request = gIORequestList;
    ZQAssert(request->done, "request->done");
    gIORequestList = request->next;
    _os_free(request);
  }
  ZQListDestroy(gFileDescs);
  gFileDescs = nullptr;
  RemovePrivateTempFolder();
}
