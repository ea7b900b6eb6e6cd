//===- fetchora/ptplatform/linux/PtUcsFile.cpp ----------------------------===//
//
// Open, access and unlink on UTF-16 paths.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/linux/PtPath.h"
#include "fetchora/ptplatform/public/includes/PtUcs.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool PtPathToUtf8(const unsigned short* path, std::string& out) {
  out.clear();
  if (!path) {
    errno = EFAULT;
    return false;
  }
  const unsigned int units = ptucslen(path);
  for (unsigned int i = 0; i < units; ++i) {
    const unsigned short u = path[i];
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < units && path[i + 1] >= 0xDC00 && path[i + 1] <= 0xDFFF) {
        ++i;
        continue;
      }
      errno = EILSEQ;
      return false;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) {
      errno = EILSEQ;
      return false;
    }
  }
  const unsigned int bytes = units * 2 + 2;
  const unsigned int needed = UTF16HostEndianToUTF8(path, bytes, nullptr);
  out.resize(needed);
  UTF16HostEndianToUTF8(path, bytes, reinterpret_cast<unsigned char*>(out.data()));
  out.resize(needed - 1);
  return true;
}

int ptucsopen(const unsigned short* path, int flags, int mode) {
  std::string p;
  if (!PtPathToUtf8(path, p))
    return -1;
  int fd;
  do {
    fd = ::open(p.c_str(), flags | O_CLOEXEC, mode);
  } while (fd == -1 && errno == EINTR);
  return fd;
}

int ptucsaccess(const unsigned short* path, int mode) {
  std::string p;
  if (!PtPathToUtf8(path, p))
    return 1;
  return ::access(p.c_str(), mode) == 0 ? 0 : 1;
}

int ptucsunlink(const unsigned short* path) {
  std::string p;
  if (!PtPathToUtf8(path, p))
    return -1;
  return ::unlink(p.c_str());
}
