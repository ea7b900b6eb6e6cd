//===- formats/pluginruntime/QZBundle.cpp - Plug-in bundles ----------------===//
#include "formats/pluginruntime/QZBundle.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/app/PlatLibraries.h"
#include "platform/res/PlatElf.h"

// Implements counted handles for shared objects, identified by the device and inode recorded at
// creation. BundleCreate stores the checked real path, and BundleFunction maps the code from it at
// the first lookup. Resources are read from the file by path, so they need no mapped code. The
// last BundleRelease deletes only the handle.
struct QZBundle {
  int32_t count;
  std::string path;
  dev_t device;
  ino_t inode;
  bool isMain;
  void* code; // dlopen handle, never closed
};

namespace Velmira::qz {
namespace {

std::string ProgramPath() {
  char buffer[PATH_MAX];
  if (::realpath("/proc/self/exe", buffer) == nullptr)
    return {};
  return buffer;
}

} // namespace

bool IsAcceptableBundle(const std::string& path, std::string* realPath) {
  return plat::app::IsAcceptableLibrary(path, realPath);
}

QZBundleRef BundleCreate(const std::string& path) {
  std::string real;
  if (!IsAcceptableBundle(path, &real))
    return nullptr;
  struct stat st;
  if (::stat(real.c_str(), &st) != 0)
    return nullptr;
  auto* b = new (std::nothrow) QZBundle{1, real, st.st_dev, st.st_ino, false, nullptr};
  return b;
}

QZBundleRef BundleMain() {
  // Built once, at the first call. That call returns with a count of 2, so a matching release
  // leaves 1 and never deletes the object.
  static QZBundle* main = [] {
    const std::string path = ProgramPath();
    struct stat st = {};
    ::stat(path.c_str(), &st);
    // One count that is never given back: the main bundle lives for the process.
    return new QZBundle{1, path, st.st_dev, st.st_ino, true, nullptr};
  }();
  BundleRetain(main);
  return main;
}

void BundleRetain(QZBundleRef bundle) {
  if (bundle)
    ++bundle->count;
}

void BundleRelease(QZBundleRef bundle) {
  if (bundle && --bundle->count == 0)
    delete bundle; // its code, when mapped, stays mapped
}

bool BundleEqual(QZBundleRef a, QZBundleRef b) {
  return a && b && a->device == b->device && a->inode == b->inode;
}

const std::string& BundlePath(QZBundleRef bundle) { return bundle->path; }

// Built from the same two values BundleEqual compares: device 5 and inode 77 give "bundle:5:77".
std::string BundleKey(QZBundleRef bundle) {
  return "bundle:" + std::to_string(bundle->device) + ":" + std::to_string(bundle->inode);
}

int32_t BundleRetainCount(QZBundleRef bundle) { return bundle ? bundle->count : 0; }

void* BundleFunction(QZBundleRef bundle, const char* name) {
  if (bundle == nullptr || name == nullptr || *name == 0)
    return nullptr;
  if (bundle->code == nullptr) {
    if (bundle->isMain) {
      // A null name asks dlopen for the running program itself, so no file check applies.
      bundle->code = ::dlopen(nullptr, RTLD_NOW);
    } else {
      // Judge the file again at the moment it is mapped.
      std::string real;
      // The stored path was already resolved, so a different result means it now leads to another
      // file.
      if (!IsAcceptableBundle(bundle->path, &real) || real != bundle->path)
        return nullptr;
      bundle->code = ::dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    // The handle stays null after a failure, so the next lookup tries again.
    if (bundle->code == nullptr)
      return nullptr;
  }
  return ::dlsym(bundle->code, name);
}

int BundleReadResources(QZBundleRef bundle, std::string& bytes) {
  bytes.clear();
  if (bundle == nullptr)
    return plat::res::kElfDamaged;
  return plat::res::ReadElfSection(bundle->path, kResourceSection, bytes);
}

} // namespace Velmira::qz
