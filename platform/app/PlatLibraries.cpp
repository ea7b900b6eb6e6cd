//===- platform/app/PlatLibraries.cpp -------------------------------------===//
#include "platform/app/PlatLibraries.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <map>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::app {
namespace {

constexpr char kSuffix[] = ".so";

bool EndsWithSuffix(const std::string& s) {
  const std::size_t n = sizeof kSuffix - 1;
  return s.size() > n && s.compare(s.size() - n, n, kSuffix) == 0;
}

bool SafeOwner(const struct stat& st) {
  return st.st_uid == ::geteuid() || st.st_uid == 0;
}

bool SafeOwnerAndMode(const struct stat& st) {
  return SafeOwner(st) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

/// Every folder from the one holding real (a real path: no links, no "..")
/// up to "/" is owned by this user or root, and no one else may change its
/// entries: neither group nor others may write it, unless it is a sticky
/// folder of root's (as /tmp), where only an entry's owner may move it.
bool SafeFolders(const std::string& real) {
  std::string folder = real;
  while (true) {
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos)
      return false;
    folder = slash == 0 ? std::string("/") : folder.substr(0, slash);
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !SafeOwner(st))
      return false;
    const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (othersWrite && !((st.st_mode & S_ISVTX) && st.st_uid == 0))
      return false;
    if (folder == "/")
      return true;
  }
}

std::string DescriptorPath(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  return link;
}

/// Opens path and checks what was opened: an ".so" regular file owned by
/// this user or root that neither group nor others may write, whose real
/// path lies in safe folders and still names the opened file. The
/// descriptor, or -1.
int OpenChecked(const std::string& path, std::string& real) {
  if (path.empty() || path[0] != '/' || !EndsWithSuffix(path))
    return -1;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return -1;
  struct stat file;
  char resolved[PATH_MAX];
  const std::string link = DescriptorPath(fd);
  const ssize_t n = ::readlink(link.c_str(), resolved, sizeof resolved - 1);
  bool ok = n > 0 && ::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && SafeOwnerAndMode(file);
  if (ok) {
    resolved[n] = 0;
    real = resolved;
    struct stat named;
    ok = real[0] == '/' && EndsWithSuffix(real) && SafeFolders(real) &&
         ::lstat(real.c_str(), &named) == 0 && named.st_dev == file.st_dev && named.st_ino == file.st_ino;
  }
  if (!ok) {
    ::close(fd);
    return -1;
  }
  return fd;
}

} // namespace

bool IsAcceptableLibrary(const std::string& path, std::string* realPath) {
  std::string real;
  const int fd = OpenChecked(path, real);
  if (fd < 0)
    return false;
  ::close(fd);
  if (realPath)
    *realPath = real;
  return true;
}

namespace {

/// The descriptor each library was loaded through, held open while it is
/// loaded, so that no other library is loaded under the same name (the
/// loader takes a name it already knows for the object it names), and how
/// many opens it answered.
struct Loaded {
  int fd;
  int opens;
};
std::mutex gLoadedLock;
std::map<void*, Loaded> gLoaded;

/// Whether the loader already knows an object by the name itself (one
/// loaded through a descriptor of that number that is gone), rather than
/// the same file under another name.
bool NameTaken(const std::string& name) {
  void* known = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
  if (known == nullptr)
    return false;
  struct link_map* map = nullptr;
  const bool taken = ::dlinfo(known, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr ||
                     map->l_name == nullptr || name == map->l_name;
  ::dlclose(known);
  return taken;
}

} // namespace

void* OpenLibrary(const std::string& path) {
  std::string real;
  int fd = OpenChecked(path, real);
  if (fd < 0)
    return nullptr;
  std::lock_guard<std::mutex> hold(gLoadedLock);
  // Through the descriptor: the file loaded is the file checked, whatever
  // happens to its name meanwhile.
  for (int tries = 0; NameTaken(DescriptorPath(fd)); ++tries) {
    const int other = tries < 16 ? ::fcntl(fd, F_DUPFD_CLOEXEC, fd + 1) : -1;
    ::close(fd);
    if (other < 0)
      return nullptr;
    fd = other;
  }
  void* library = ::dlopen(DescriptorPath(fd).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    ::close(fd);
    return nullptr;
  }
  auto [at, added] = gLoaded.try_emplace(library, Loaded{fd, 0});
  if (!added)
    ::close(fd); // the same file, loaded before
  ++at->second.opens;
  return library;
}

void* LibraryFunction(void* library, const char* name) {
  if (library == nullptr || name == nullptr || *name == 0)
    return nullptr;
  return ::dlsym(library, name);
}

void CloseLibrary(void* library) {
  if (!library)
    return;
  std::lock_guard<std::mutex> hold(gLoadedLock);
  ::dlclose(library);
  auto at = gLoaded.find(library);
  if (at != gLoaded.end() && --at->second.opens == 0) {
    ::close(at->second.fd);
    gLoaded.erase(at);
  }
}

} // namespace plat::app
