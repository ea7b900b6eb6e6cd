//===- platform/fs/PlatWriteAccess.cpp - Whether the user may write -------===//
//
// plat::sys::EffectiveWriteAccess lives with the file modules: for an entry
// of a folder listing it answers what the listing already read.
//
//===----------------------------------------------------------------------===//
#include "platform/sys/PlatSys.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/fs/PlatFSInternal.h"

namespace plat::sys {

int32_t EffectiveWriteAccess(const char* path, bool& allowed) {
  allowed = false;
  if (path == nullptr || *path == 0)
    return -37;
  int err = 0;
  if (!plat::fs::internal::KeptWriteAccess(path, err))
    err = ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0 ? 0 : errno;
  if (err == 0) {
    allowed = true;
    return 0;
  }
  switch (err) {
  case EACCES:
  case EPERM:
  case EROFS:
  case ETXTBSY: return 0; // the system could tell: no write access
  case ENOENT:
  case ENOTDIR: return -43;
  case ENAMETOOLONG: return -37;
  default: return -36;
  }
}

} // namespace plat::sys
