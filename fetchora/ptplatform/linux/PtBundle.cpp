//===- fetchora/ptplatform/linux/PtBundle.cpp -----------------------------===//
//
// Plug-in modules as shared objects loaded with dlopen.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/public/includes/PtBundle.h"
#include "fetchora/ptplatform/linux/PtPath.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Maps plug-in shared objects into the process after checking where they lie on disk.
// checkedModulePath turns the UTF-16 path into a resolved one and tests the file and its folder;
// PtCreateBundle wraps the result, and both PtLoadLibrary and PtGetModuleHandle build on it before
// they call dlopen. A non-null handle stands for one reference on the module, and loadedHere
// decides whether PtReleaseModuleRef gives that reference back.
struct PtBundle {
  std::string path; // the resolved path of the module
  void* handle = nullptr;
  bool loadedHere = false; // loaded by PtLoadLibrary: stays loaded until PtUnloadLibrary
};

namespace {

const char PluginSuffix[] = ".so";

bool notWritableByOthers(const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0; }

// The resolved path of an acceptable module, or empty.
std::string checkedModulePath(const unsigned short* path) {
  std::string utf8;
  if (!PtPathToUtf8(path, utf8) || utf8.empty())
    return {};
  // A bare name such as "x.so" becomes "<application folder>/x.so"; "plugins/x.so" holds a slash,
  // is left as it is and fails the test for an absolute path below.
  if (utf8.find('/') == std::string::npos) {
    const std::string folder = PtApplicationFolder();
    if (folder.empty())
      return {};
    utf8 = folder + "/" + utf8;
  }
  if (utf8[0] != '/')
    return {};
  // The array's size counts the terminating zero, so ".so" gives 4 - 1 = 3.
  const std::size_t suffix = sizeof PluginSuffix - 1;
  // The length test must come first: for "/a" the position 2 - 3 would wrap and compare would
  // throw.
  if (utf8.size() <= suffix || utf8.compare(utf8.size() - suffix, suffix, PluginSuffix) != 0)
    return {};
  // Judge the file that would really be mapped, not a link to it.
  char resolved[PATH_MAX];
  if (!::realpath(utf8.c_str(), resolved))
    return {};
  const std::string real(resolved);
  // The suffix is tested again because a link named "x.so" may resolve to a file with another
  // ending.
  if (real.size() <= suffix || real.compare(real.size() - suffix, suffix, PluginSuffix) != 0)
    return {};
  struct stat file;
  if (::stat(real.c_str(), &file) != 0 || !S_ISREG(file.st_mode) || !notWritableByOthers(file))
    return {};
  // "/opt/a/x.so" gives "/opt/a"; for "/x.so" the only slash is at 0, and one character is kept so
  // that the folder is "/" and not empty.
  const std::string folder = real.substr(0, real.rfind('/') == 0 ? 1 : real.rfind('/'));
  struct stat dir;
  if (::stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode) || !notWritableByOthers(dir))
    return {};
  return real;
}

} // namespace

PtBundle* PtCreateBundle(const unsigned short* path) {
  std::string real = checkedModulePath(path);
  if (real.empty())
    return nullptr;
  PtBundle* bundle = new PtBundle;
  bundle->path = std::move(real);
  return bundle;
}

PtBundle* PtLoadLibrary(const unsigned short* path) {
  PtBundle* bundle = PtCreateBundle(path);
  if (bundle) {
    // RTLD_NOW makes a module with unresolved functions fail here instead of at a later call, and
    // RTLD_LOCAL keeps its symbols from being used to resolve modules loaded afterwards.
    bundle->handle = ::dlopen(bundle->path.c_str(), RTLD_NOW | RTLD_LOCAL);
    bundle->loadedHere = bundle->handle != nullptr;
  }
  return bundle;
}

bool PtUnloadLibrary(PtBundle* bundle) {
  if (bundle) {
    // dlclose gives back one reference; the module can stay mapped while other bundles hold
    // theirs.
    if (bundle->handle)
      ::dlclose(bundle->handle);
    delete bundle;
  }
  return true;
}

void PtReleaseModuleRef(PtBundle* bundle) {
  if (!bundle)
    return;
  // A reference borrowed by PtGetModuleHandle is returned; a module this
  // layer loaded stays loaded, so functions taken from it stay valid.
  if (bundle->handle && !bundle->loadedHere)
    ::dlclose(bundle->handle);
  delete bundle;
}

void* PtGetProcAddress(PtBundle* bundle, const unsigned short* name) {
  if (!bundle || !bundle->handle)
    return nullptr;
  std::string symbol;
  if (!PtPathToUtf8(name, symbol) || symbol.empty())
    return nullptr;
  return ::dlsym(bundle->handle, symbol.c_str());
}

PtBundle* PtGetModuleHandle(const unsigned short* path) {
  PtBundle* bundle = PtCreateBundle(path);
  if (!bundle)
    return nullptr;
  // RTLD_NOLOAD maps nothing new, but on success it still adds a reference, which
  // PtReleaseModuleRef returns because loadedHere stays false.
  bundle->handle = ::dlopen(bundle->path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (!bundle->handle) {
    delete bundle;
    return nullptr;
  }
  return bundle;
}

std::string PtApplicationFolder() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink writes no terminating zero and cuts a long path silently, so a completely filled
  // buffer is treated as a failure.
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer)
    return {};
  std::string exe(buffer, static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  if (slash == std::string::npos)
    return {};
  return slash == 0 ? std::string("/") : exe.substr(0, slash);
}
