//===- platform/mem/PlatSwap.cpp - Private swap files ----------------------===//
#include "platform/mem/PlatSwap.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/fs/PlatFS.h"

namespace plat {
namespace {

// Keeps scratch data in files without a name: a per-user folder is made or accepted on a volume, a
// file is created in it and unlinked at once, and from then on only the descriptor serves for
// sizing, reading, writing and closing. Nothing is remembered between calls, so the caller holds
// the folder path and the descriptor.
int16_t Err() { return fs::ErrnoToResult(errno); }

} // namespace

int16_t CheckPrivateFolder(const std::string& folder) {
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0)
    return Err();
  // lstat does not follow a symbolic link, so a link fails S_ISDIR. Mode 0700 passes; 0750 leaves
  // 050 under the mask and is refused.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
    return fs::ErrnoToResult(EACCES);
  return 0;
}

int16_t MakeSwapFolder(const std::string& mountPoint, std::string& folder) {
  std::string path = mountPoint;
  if (path.empty() || path.back() != '/')
    path += '/';
  path += ".kelvra-swap-" + std::to_string(::getuid());
  // A folder left by an earlier run is accepted here, subject to the check below.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    return Err();
  int16_t err = CheckPrivateFolder(path);
  if (err == 0)
    folder = path;
  return err;
}

int16_t OpenSwapFile(const std::string& folder, const std::string& name, int& fd) {
  fd = -1;
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
    return fs::ErrnoToResult(EINVAL);
  const std::string path = folder + "/" + name;
  int f = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (f < 0)
    return Err();
  // The open descriptor keeps the file alive; its space is freed once the last descriptor closes,
  // even if the process dies.
  if (::unlink(path.c_str()) != 0) {
    // Read errno before close can overwrite it.
    int16_t err = Err();
    ::close(f);
    return err;
  }
  fd = f;
  return 0;
}

int16_t SwapSetLength(int fd, uint64_t length) {
  // Beyond this, the cast to a signed off_t would turn negative.
  if (length > static_cast<uint64_t>(INT64_MAX))
    return fs::ErrnoToResult(EFBIG);
  return ::ftruncate(fd, static_cast<off_t>(length)) == 0 ? 0 : Err();
}

int16_t SwapRead(int fd, uint64_t offset, uint64_t count, void* buffer) {
  auto* p = static_cast<char*>(buffer);
  while (count > 0) {
    // May return less than asked: with 60 of 100 bytes read, the next pass asks for 40 at offset +
    // 60.
    ssize_t n = ::pread(fd, p, count, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return Err();
    }
    if (n == 0)
      return -39; // end of file
    p += n;
    offset += static_cast<uint64_t>(n);
    count -= static_cast<uint64_t>(n);
  }
  return 0;
}

int16_t SwapWrite(int fd, uint64_t offset, uint64_t count, const void* buffer) {
  const auto* p = static_cast<const char*>(buffer);
  while (count > 0) {
    ssize_t n = ::pwrite(fd, p, count, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return Err();
    }
    p += n;
    offset += static_cast<uint64_t>(n);
    count -= static_cast<uint64_t>(n);
  }
  return 0;
}

void SwapClose(int fd) {
  if (fd >= 0)
    ::close(fd);
}

uint64_t FreeSpaceOf(const std::string& path) {
  struct statvfs sv;
  // A failed query looks the same as a full volume.
  if (::statvfs(path.c_str(), &sv) != 0)
    return 0;
  return static_cast<uint64_t>(sv.f_bavail) * sv.f_frsize;
}

} // namespace plat
