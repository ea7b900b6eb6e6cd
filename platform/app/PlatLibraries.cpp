//===- platform/app/PlatLibraries.cpp -------------------------------------===//
#include "platform/app/PlatLibraries.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::app {
namespace {

constexpr char kSuffix[] = ".so";

bool EndsWithSuffix(const std::string& s) {
  const std::size_t n = sizeof kSuffix - 1;
  return s.size() > n && s.compare(s.size() - n, n, kSuffix) == 0;
}

bool SafeOwnerAndMode(const struct stat& st) {
  const uid_t me = ::geteuid();
  return (st.st_uid == me || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

bool IsAcceptableLibrary(const std::string& path, std::string* realPath) {
  if (path.empty() || path[0] != '/' || !EndsWithSuffix(path))
    return false;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr)
    return false;
  const std::string real(resolved);
  if (!EndsWithSuffix(real))
    return false;
  struct stat file;
  if (::stat(real.c_str(), &file) != 0 || !S_ISREG(file.st_mode) || !SafeOwnerAndMode(file))
    return false;
  const std::size_t slash = real.rfind('/');
  const std::string folder = slash == 0 ? std::string("/") : real.substr(0, slash);
  struct stat dir;
  if (::stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode) || !SafeOwnerAndMode(dir))
    return false;
  if (realPath)
    *realPath = real;
  return true;
}

void* OpenLibrary(const std::string& path) {
  std::string real;
  if (!IsAcceptableLibrary(path, &real))
    return nullptr;
  return ::dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* LibraryFunction(void* library, const char* name) {
  if (library == nullptr || name == nullptr || *name == 0)
    return nullptr;
  return ::dlsym(library, name);
}

void CloseLibrary(void* library) {
  if (library)
    ::dlclose(library);
}

} // namespace plat::app
