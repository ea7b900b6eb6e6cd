//===- core/services/CacheBuildPaths.cpp - Folders of a cache build -------===//

#include "core/services/CacheBuildPaths.h"

#include <sys/stat.h>

#include "platform/fs/PlatFS.h"

namespace KelvraCore {

namespace {

std::string TrimSlashes(std::string s) {
  while (!s.empty() && s.front() == '/')
    s.erase(s.begin());
  while (!s.empty() && s.back() == '/')
    s.pop_back();
  return s;
}

std::string Parent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

} // namespace

Tarvo::CString BuildFolderLabel(bool currentIsRoot, const Tarvo::CString& rootName,
                                bool rootIsVolume, const Tarvo::CString& rootParentPath,
                                const Tarvo::CString& currentName,
                                const Tarvo::CString& currentPath) {
  if (currentIsRoot)
    return rootName;
  if (rootIsVolume)
    return currentPath;
  const std::string current = currentPath.UTF8String();
  const std::string parent = rootParentPath.UTF8String();
  if (TrimSlashes(current) == TrimSlashes(parent))
    return currentName;
  if (current.compare(0, parent.size(), parent) != 0)
    return currentPath;
  return Tarvo::CString::FromUTF8(TrimSlashes(current.substr(parent.size())));
}

MountRoots::MountRoots() {
  plat::fs::VolumeInfo info;
  for (unsigned long i = 1; plat::fs::GetVolumeInfoByIndex(i, info) == 0; ++i)
    fMountPoints.insert(info.mountPoint);
}

bool MountRoots::IsOtherMountRoot(const std::string& path, const std::string& root) const {
  if (path == root)
    return false;
  if (fMountPoints.count(path) != 0)
    return true;
  struct stat self, parent;
  if (::stat(path.c_str(), &self) != 0 || ::stat(Parent(path).c_str(), &parent) != 0)
    return false;
  return self.st_dev != parent.st_dev;
}

bool VisitedFolders::FirstVisit(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    return false;
  return fSeen.insert({static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}).second;
}

} // namespace KelvraCore
