//===- platform/fs/PlatFSInternal.h - Shared helpers of the file modules --===//
//
// What the file modules of the platform layer (PlatFS, PlatItems, PlatCopy,
// PlatTrash) share and nothing outside platform/ may use: path arithmetic
// on the canonical absolute paths that references carry, the names of the
// two extended attributes that hold Finder information and resource forks,
// the lock rule, and a switch for tests.
//
// Paths are plain strings: "/" is the root, no trailing slash elsewhere.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_FS_PLATFSINTERNAL_H
#define PLATFORM_FS_PLATFSINTERNAL_H

#include <cerrno>
#include <cstdint>
#include <string>
#include <sys/stat.h>

#include "platform/fs/PlatFS.h"

namespace plat::fs::internal {

constexpr const char* kFinderInfoAttr = "user.com.apple.FinderInfo";
constexpr const char* kResourceForkAttr = "user.com.apple.ResourceFork";
/// Resource forks and attribute values live in memory; larger ones are
/// refused.
constexpr uint64_t kMaxResourceFork = 16u * 1024 * 1024;

/// The folder holding path ("/" for the root and for items in it).
inline std::string ParentPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

/// The last component of path.
inline std::string LeafOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// folder + "/" + leaf, without doubling the root's slash.
inline std::string JoinPath(const std::string& folder, const std::string& leaf) {
  return folder == "/" ? "/" + leaf : folder + "/" + leaf;
}

/// The AppleDouble companion "._<leaf>" beside path.
inline std::string AppleDoublePath(const std::string& path) {
  return JoinPath(ParentPath(path), "._" + LeafOf(path));
}

/// Locked: no write bit at all (see PlatItems.h). A symbolic link never is.
inline bool IsLockedMode(mode_t mode) { return !S_ISLNK(mode) && (mode & 0222) == 0; }

/// lstat of path into st; the result code of the failure, else 0.
inline int16_t LStat(const std::string& path, struct stat& st) {
  return ::lstat(path.c_str(), &st) == 0 ? int16_t(kNoErr) : ErrnoToResult(errno);
}

/// CheckRef and the item's lstat in one: 0 with st filled when ref still
/// names the object it was made for.
int16_t StatRef(const Ref& ref, struct stat& st);

/// The reference to what path names now (its leaf not followed).
int16_t RefAtPath(const std::string& path, Ref& out);

/// Makes Finder information and resource forks go to AppleDouble
/// companions, as on a volume without user extended attributes. For tests
/// of that road; off by default.
void SetAppleDoubleOnly(bool on);

} // namespace plat::fs::internal

#endif
