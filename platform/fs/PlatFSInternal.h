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
#include <vector>

#include <string_view>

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

/// lstat of path into st; the result code of the failure, else 0. Inside
/// a StatusReuseScope, or for an entry of the thread's latest folder
/// iterator batch, the status already read (see PlatFS.h).
int16_t LStat(const std::string& path, struct stat& st);

/// The same as errno: 0 with st filled, else the errno of the failure
/// (errno is set to it as well).
int LStatErrno(const std::string& path, struct stat& st);

/// Forgets every status this thread keeps (a StatusReuseScope's and the
/// latest iterator batch's). Every call here that changes an item does so
/// before and after (StatusChange), so a status read before the change is
/// never answered after it.
void ForgetStatuses();

/// How many times the system was asked whether a device is removable
/// (tests).
uint64_t RemovableDeviceProbes();

/// The names of path's extended attributes (not following a link), NUL
/// separated as the system lists them: 0, or the errno of the failure
/// (names then empty).
int ListAttributeNames(const char* path, std::string& names);

/// For an entry of the thread's latest batch of a folder iterator: whether
/// the effective user may write it, read once when first asked: true with
/// err set to faccessat's errno (0: allowed).
bool KeptWriteAccess(const char* path, int& err);

/// Whether the first bytes of the file at path start a program, as read
/// before for its kept status (a folder iterator batch's, or one of a
/// StatusReuseScope): 1 or 0, or -1 when not read or not kept.
int KeptProgramHead(const std::string& path);
/// Keeps that answer with path's kept status, when it has one.
void KeepProgramHead(const std::string& path, bool starts);

/// Inside a StatusReuseScope: the ".hidden" names of folder read before in
/// it, appended to leaves, and the read's code. False when none are kept.
bool KeptHiddenList(const std::string& folder, std::vector<std::string>& leaves, int16_t& err);
/// Inside a StatusReuseScope, when folder's ".hidden" names were read
/// before in it: whether leaf is among them (listed), without a copy of
/// them. False when none are kept.
bool KeptHiddenListHolds(std::string_view folder, std::string_view leaf, bool& listed);
/// Keeps folder's ".hidden" names for the rest of the scope (none outside).
void KeepHiddenList(const std::string& folder, const std::vector<std::string>& leaves, int16_t err);

/// Forgets the thread's statuses when made and again when it ends: the
/// first thing in a call that changes an item, which may read it (and so
/// keep its status) on the way.
struct StatusChange {
  StatusChange() { ForgetStatuses(); }
  ~StatusChange() { ForgetStatuses(); }
  StatusChange(const StatusChange&) = delete;
  StatusChange& operator=(const StatusChange&) = delete;
};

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
