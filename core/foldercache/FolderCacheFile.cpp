//===- core/foldercache/FolderCacheFile.cpp - One cache file -------===//

#include "core/foldercache/FolderCacheFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/foldercache/FolderCacheFileTesting.h"
#include "framework/support/CException.h"

namespace KelvraCore {

// The faults the tests arm (FolderCacheFileTesting.cpp).
std::atomic<FolderCacheFile::FaultHook> gFolderCacheFaultHook{nullptr};

namespace {

// Turns an errno into the codes callers act on. Over quota and too large a file count as no space,
// like a full disk; a link refused by O_NOFOLLOW falls to -36 with the rest.
[[noreturn]] void ThrowErrno(int error) {
  switch (error) {
  case ENOENT: throw Tarvo::CSystemError(-43);
  case ENOSPC:
  case EDQUOT:
  case EFBIG: throw Tarvo::CSystemError(-34);
  default: throw Tarvo::CSystemError(-36);
  }
}

void CheckFault(const std::string& path) {
  if (FolderCacheFile::FaultHook hook = gFolderCacheFaultHook.load())
    if (int32_t code = hook(path))
      throw Tarvo::CSystemError(code);
}

// Loops because pwrite may take fewer bytes than asked or be interrupted by a signal. A return of
// 0 counts as an error, or the loop would never end.
void WriteAll(int fd, uint64_t position, const void* data, size_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (count > 0) {
    const ssize_t n = pwrite(fd, p, count, off_t(position));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      ThrowErrno(errno);
    }
    if (n == 0)
      ThrowErrno(EIO);
    p += n;
    position += uint64_t(n);
    count -= size_t(n);
  }
}

} // namespace

// Adopts the descriptor only after the checks have passed, so a failed open leaves the object
// closed, even if it held another file before. create has no effect without write.
void FolderCacheFile::Open(const std::string& path, bool write, bool create) {
  Close();
  // A cache file lies in a folder the user may share: a link planted
  // under its name is never followed.
  int flags = O_CLOEXEC | O_NOFOLLOW | (write ? O_RDWR : O_RDONLY);
  if (write && create)
    flags |= O_CREAT;
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0)
    ThrowErrno(errno);
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw Tarvo::CSystemError(-36);
  }
  fFd = fd;
  fPath = path;
}

void FolderCacheFile::Close() {
  if (fFd >= 0)
    ::close(fFd);
  fFd = -1;
}

uint64_t FolderCacheFile::Length() const {
  struct stat info {};
  if (fFd < 0 || fstat(fFd, &info) != 0)
    throw Tarvo::CSystemError(-36);
  return uint64_t(info.st_size);
}

void FolderCacheFile::ReadAt(uint64_t position, void* data, size_t count) const {
  if (fFd < 0)
    throw Tarvo::CSystemError(-36);
  uint8_t* p = static_cast<uint8_t*>(data);
  while (count > 0) {
    const ssize_t n = pread(fFd, p, count, off_t(position));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      ThrowErrno(errno);
    }
    // pread answers 0 at the end of the file; the bytes read so far are already in data when this
    // throws.
    if (n == 0)
      throw Tarvo::CSystemError(-39);
    p += n;
    position += uint64_t(n);
    count -= size_t(n);
  }
}

void FolderCacheFile::WriteAt(uint64_t position, const void* data, size_t count) {
  if (fFd < 0)
    throw Tarvo::CSystemError(-36);
  CheckFault(fPath);
  WriteAll(fFd, position, data, count);
}

void FolderCacheFile::SetLength(uint64_t length) {
  if (fFd < 0)
    throw Tarvo::CSystemError(-36);
  CheckFault(fPath);
  while (ftruncate(fFd, off_t(length)) != 0)
    if (errno != EINTR)
      ThrowErrno(errno);
}

// Never shortens. Going from 1000 to 5000 bytes reserves 4000 bytes at position 1000.
bool FolderCacheFile::Extend(uint64_t length) {
  if (fFd < 0)
    throw Tarvo::CSystemError(-36);
  const uint64_t old = Length();
  if (length <= old)
    return true;
  if (FaultHook hook = gFolderCacheFaultHook.load())
    if (int32_t code = hook(fPath)) {
      if (code == -34)
        return false;
      throw Tarvo::CSystemError(code);
    }
  // posix_fallocate returns its error code and does not set errno, hence the tests on result.
  const int result = posix_fallocate(fFd, off_t(old), off_t(length - old));
  if (result == 0)
    return true;
  if (result == ENOSPC || result == EDQUOT || result == EFBIG) {
    // Some systems leave part of the range; the file goes back.
    while (ftruncate(fFd, off_t(old)) != 0 && errno == EINTR) {
    }
    return false;
  }
  // No reservation on this file system: a plain lengthening.
  SetLength(length);
  return true;
}

// The rename swaps the name in one step, so path names either the old file or the whole new one. A
// FolderCacheFile already open on path keeps the old file until it is opened again.
void ReplaceFile(const std::string& path, const void* data, size_t count) {
  CheckFault(path);
  const size_t slash = path.rfind('/');
  // The temporary file shares path's folder because rename cannot cross file systems.
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  std::string temp = folder + "/.kelvra-cache-XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0)
    ThrowErrno(errno);
  try {
    WriteAll(fd, 0, data, count);
    // Flushed before the rename, so that a crash does not leave path naming a file whose bytes
    // never reached the disk.
    if (fsync(fd) != 0)
      ThrowErrno(errno);
    // mkostemp makes the file with mode 0600; this gives it the mode Open uses for new files.
    fchmod(fd, 0644);
  } catch (...) {
    ::close(fd);
    unlink(temp.c_str());
    throw;
  }
  ::close(fd);
  if (rename(temp.c_str(), path.c_str()) != 0) {
    // Kept first, since unlink may change errno.
    const int error = errno;
    unlink(temp.c_str());
    ThrowErrno(error);
  }
}

} // namespace KelvraCore
