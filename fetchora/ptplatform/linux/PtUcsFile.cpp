//===- fetchora/ptplatform/linux/PtUcsFile.cpp ----------------------------===//
//
// Open, access and unlink on UTF-16 paths.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/linux/PtPath.h"
#include "fetchora/ptplatform/public/includes/PtNameBytes.h"
#include "fetchora/ptplatform/public/includes/PtUcs.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// Turns UTF-16 paths into bytes and passes them to open, access and unlink. Each wrapper converts
// first, and on a bad path it returns its failure value without a system call, leaving errno as
// the conversion set it.
bool PtPathToUtf8(const unsigned short* path, std::string& out) {
  out.clear();
  if (!path) {
    errno = EFAULT;
    return false;
  }
  const std::u16string_view units(reinterpret_cast<const char16_t*>(path), ptucslen(path));
  if (!PtNameBytes::ToBytes(units, out)) {
    errno = EILSEQ;
    return false;
  }
  return true;
}

int ptucsopen(const unsigned short* path, int flags, int mode) {
  std::string p;
  if (!PtPathToUtf8(path, p))
    return -1;
  int fd;
  // An open interrupted by a signal is repeated. O_CLOEXEC is added for every caller, so programs
  // started by exec do not inherit the descriptor.
  do {
    fd = ::open(p.c_str(), flags | O_CLOEXEC, mode);
  } while (fd == -1 && errno == EINTR);
  return fd;
}

int ptucsaccess(const unsigned short* path, int mode) {
  std::string p;
  if (!PtPathToUtf8(path, p))
    return 1;
  // Failure is 1 here, not the -1 of the other two wrappers.
  return ::access(p.c_str(), mode) == 0 ? 0 : 1;
}

int ptucsunlink(const unsigned short* path) {
  std::string p;
  if (!PtPathToUtf8(path, p))
    return -1;
  return ::unlink(p.c_str());
}
