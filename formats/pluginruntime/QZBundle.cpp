//===- formats/pluginruntime/QZBundle.cpp - Plug-in bundles ----------------===//
#include "formats/pluginruntime/QZBundle.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/res/PlatElf.h"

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

constexpr char kSuffix[] = ".so";

bool EndsWithSuffix(const std::string& s) {
  const std::size_t n = sizeof kSuffix - 1;
  return s.size() > n && s.compare(s.size() - n, n, kSuffix) == 0;
}

bool SafeOwnerAndMode(const struct stat& st) {
  const uid_t me = ::geteuid();
  return (st.st_uid == me || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string ProgramPath() {
  char buffer[PATH_MAX];
  if (::realpath("/proc/self/exe", buffer) == nullptr)
    return {};
  return buffer;
}

} // namespace

bool IsAcceptableBundle(const std::string& path, std::string* realPath) {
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

std::string BundleKey(QZBundleRef bundle) {
  return "bundle:" + std::to_string(bundle->device) + ":" + std::to_string(bundle->inode);
}

int32_t BundleRetainCount(QZBundleRef bundle) { return bundle ? bundle->count : 0; }

void* BundleFunction(QZBundleRef bundle, const char* name) {
  if (bundle == nullptr || name == nullptr || *name == 0)
    return nullptr;
  if (bundle->code == nullptr) {
    if (bundle->isMain) {
      bundle->code = ::dlopen(nullptr, RTLD_NOW);
    } else {
      // Judge the file again at the moment it is mapped.
      std::string real;
      if (!IsAcceptableBundle(bundle->path, &real) || real != bundle->path)
        return nullptr;
      bundle->code = ::dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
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
