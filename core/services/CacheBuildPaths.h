//===- core/services/CacheBuildPaths.h - Folders of a cache build ---------===//
//
// What a cache build of a folder tree decides about its folders apart from
// the nodes: the progress label of a folder, the subfolders it must not
// descend into (the roots of other mounts: /proc, /sys, /dev, /run, media
// and network volumes below the tree), and the folders already built (by
// device and inode, so a link cycle or a folder reached twice is built
// once).
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_CACHEBUILDPATHS_H
#define CORE_SERVICES_CACHEBUILDPATHS_H

#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "framework/text/CString.h"

namespace KelvraCore {

/// The label of the folder being built: the root's own name for the root;
/// the folder's file path when the root is a volume; otherwise the
/// folder's path below the folder that holds the root ("Trip/Day 1" for
/// Day 1 in Trip in Pictures), or its name when it is that folder itself.
Tarvo::CString BuildFolderLabel(bool currentIsRoot, const Tarvo::CString& rootName,
                                bool rootIsVolume, const Tarvo::CString& rootParentPath,
                                const Tarvo::CString& currentName,
                                const Tarvo::CString& currentPath);

/// The mount points of the system when it was made.
class MountRoots {
public:
  MountRoots();
  /// True when path (absolute, no trailing "/") is the root of a mount
  /// other than the one of root (the folder the build started at), or
  /// lies on another device than its parent folder.
  bool IsOtherMountRoot(const std::string& path, const std::string& root) const;

private:
  std::set<std::string> fMountPoints;
};

/// The folders a build has taken, by device and inode.
class VisitedFolders {
public:
  /// True the first time the folder at path is seen; false again, and
  /// false when it cannot be read.
  bool FirstVisit(const std::string& path);

private:
  std::set<std::pair<uint64_t, uint64_t>> fSeen;
};

} // namespace KelvraCore

#endif
