//===- platform/fs/PlatFS.cpp - File references, catalogue, forks, volumes ===//
#include "platform/fs/PlatFS.h"
#include "platform/fs/PlatPrivateFolder.h"

#include "platform/fs/PlatFSInternal.h"
#include "platform/fs/PlatMounts.h"
#include "platform/sys/FourCC.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <string>
#include <vector>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <functional>
#include <string_view>
#include <unordered_map>

extern char** environ;

namespace plat::fs {
namespace {

using namespace internal;

constexpr int64_t kUnixTo1904 = 2082844800; // seconds from 1904 to 1970
constexpr std::size_t kFinderInfoSize = 32;

// Set by tests only (SetAppleDoubleOnly), before the calls they make.
std::atomic<bool> gAppleDoubleOnly{false};

uint32_t NodeIDFromInode(uint64_t inode) {
  uint32_t id = static_cast<uint32_t>(inode);
  // 0, 1 and 2 belong to "none", the root's parent and roots.
  return id <= kRootFolderID ? id | 0x80000000u : id;
}

// Kept statuses ---------------------------------------------------------------

} // namespace

// The types a batch read ahead carries (FolderIterator::Ahead, which has
// linkage) are named outside the file's unnamed namespace.
namespace detail {

/// One item's status as read once: its statx (no link followed) and, once
/// first asked for, the names of its extended attributes and its write
/// access.
struct KeptStatus {
  int err = 0; // errno of the read; 0 when stx holds the status
  struct statx stx {};
  int namesErr = -1; // -1 not read yet; 0 names holds them; else errno
  std::string names; // NUL-separated, as llistxattr gives them
  int accessErr = -1; // -1 not read yet; else faccessat's errno for writing (0: allowed)
  int programHead = -1; // -1 not read yet; else whether its first bytes start a program
};

} // namespace detail

namespace {

using detail::KeptStatus;

/// Bumped by every forgetting on any thread: a batch read ahead on another
/// thread before a change made here is read again when handed out.
std::atomic<uint64_t> gForgetGeneration{0};

/// The names of path's extended attributes into status (namesErr, names).
void ReadAttributeNames(const char* path, KeptStatus& status) {
  status.namesErr = ListAttributeNames(path, status.names);
}

/// What one thread keeps: the last few statuses of its StatusReuseScope,
/// its latest folder-iterator batch, and per scope whether the mount table
/// was looked at and one folder's ".hidden" list.
struct ThreadStatuses {
  static constexpr std::size_t kKept = 8;
  int scopes = 0;
  std::string keptPath[kKept];
  KeptStatus kept[kKept];
  std::size_t keptCount = 0, nextSlot = 0;
  // Owners are an iterator's passes (numbered at each Open), so that a new
  // iterator made where a closed one was never takes the closed one's.
  uint64_t batchOwner = 0;
  // The owner's latest batch and the one before it, whose entries its
  // caller may still be working through.
  // Looked up by a path's bytes as they stand, without a string made of them.
  struct PathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view path) const {
      return std::hash<std::string_view>()(path);
    }
  };
  std::unordered_map<std::string, KeptStatus, PathHash, std::equal_to<>> batch, previousBatch;
  // The same of the iterator whose pass goes on around another one's on
  // this thread (a listing that lists one of its entries, to learn whether
  // it holds folders), so that the inner pass does not cost the outer one
  // its statuses; one level.
  uint64_t outerOwner = 0;
  std::unordered_map<std::string, KeptStatus, PathHash, std::equal_to<>> outerBatch,
      outerPreviousBatch;
  bool mountsChecked = false;
  // A device where reading a user attribute was seen to work (rather than
  // be unsupported, which sends the reader to the AppleDouble companion).
  bool attributesDeviceKnown = false;
  uint64_t attributesDevice = 0;
  bool hiddenKept = false;
  std::string hiddenFolder;
  int16_t hiddenErr = 0;
  std::vector<std::string> hiddenLeaves;
  // The statuses found last and the one before: one item is asked about
  // many times in a row, between questions about its folder.
  std::string lastPath, priorPath;
  KeptStatus* last = nullptr;
  KeptStatus* prior = nullptr;

  void ForgetFound() { last = prior = nullptr; }

  KeptStatus* Find(const std::string& path) {
    if (last != nullptr && path == lastPath)
      return last;
    if (prior != nullptr && path == priorPath) {
      std::swap(last, prior);
      lastPath.swap(priorPath);
      return last;
    }
    KeptStatus* found = nullptr;
    if (scopes > 0)
      for (std::size_t i = 0; i < keptCount && found == nullptr; ++i)
        if (keptPath[i] == path)
          found = &kept[i];
    if (found == nullptr)
      found = FindInBatch(path);
    if (found != nullptr) {
      std::swap(last, prior);
      lastPath.swap(priorPath);
      lastPath = path;
      last = found;
    }
    return found;
  }
  KeptStatus* FindInBatch(std::string_view path) {
    if (batchOwner == 0)
      return nullptr;
    auto it = batch.find(path);
    if (it != batch.end())
      return &it->second;
    it = previousBatch.find(path);
    if (it != previousBatch.end())
      return &it->second;
    if (outerOwner == 0)
      return nullptr;
    it = outerBatch.find(path);
    if (it != outerBatch.end())
      return &it->second;
    it = outerPreviousBatch.find(path);
    return it != outerPreviousBatch.end() ? &it->second : nullptr;
  }
  KeptStatus* Keep(const std::string& path, int err, const struct statx& stx) {
    ForgetFound();
    const std::size_t slot = nextSlot;
    nextSlot = (nextSlot + 1) % kKept;
    if (keptCount < kKept)
      ++keptCount;
    keptPath[slot] = path;
    kept[slot] = KeptStatus();
    kept[slot].err = err;
    kept[slot].stx = stx;
    return &kept[slot];
  }
  void ForgetScope() {
    ForgetFound();
    for (std::size_t i = 0; i < keptCount; ++i)
      keptPath[i].clear();
    keptCount = nextSlot = 0;
    mountsChecked = false;
    attributesDeviceKnown = false;
    hiddenKept = false;
    hiddenFolder.clear();
    hiddenLeaves.clear();
  }
  void ForgetBatch() {
    ForgetCurrent();
    ForgetOuter();
  }
  /// The current owner's batches.
  void ForgetCurrent() {
    ForgetFound();
    batch.clear();
    previousBatch.clear();
    batchOwner = 0;
  }
  void ForgetOuter() {
    ForgetFound();
    outerBatch.clear();
    outerPreviousBatch.clear();
    outerOwner = 0;
  }
  /// The owner's batches and the outer ones trade places.
  void SwapWithOuter() {
    ForgetFound();
    std::swap(batchOwner, outerOwner);
    batch.swap(outerBatch);
    previousBatch.swap(outerPreviousBatch);
  }
  /// The batches of owner, whose Next is being handed out, become current.
  void BeginBatch(uint64_t owner) {
    ForgetFound();
    if (batchOwner != owner) {
      if (outerOwner == owner) {
        // The outer pass goes on: the inner one's go aside.
        SwapWithOuter();
      } else {
        // A pass inside the current one, or one after it: the current
        // one's go aside, any older ones aside are forgotten.
        ForgetOuter();
        if (batchOwner != 0)
          SwapWithOuter();
        ForgetCurrent();
        batchOwner = owner;
        return;
      }
    }
    previousBatch.swap(batch);
    batch.clear();
  }
  /// owner closed: its batches are forgotten, and an outer pass's answer
  /// again.
  void EndBatches(uint64_t owner) {
    if (owner == 0)
      return;
    if (outerOwner == owner) {
      ForgetOuter();
    } else if (batchOwner == owner) {
      ForgetCurrent();
      if (outerOwner != 0)
        SwapWithOuter();
    }
  }
};

ThreadStatuses& Statuses() {
  thread_local ThreadStatuses statuses;
  return statuses;
}

constexpr unsigned kStatusMask = STATX_BASIC_STATS | STATX_BTIME;

/// statx of path, no link followed: 0 or the errno. Kept statuses answer
/// first; inside a scope a new read is kept.
int StatusOf(const std::string& path, struct statx& out) {
  ThreadStatuses& t = Statuses();
  if (KeptStatus* kept = t.Find(path)) {
    out = kept->stx;
    return kept->err;
  }
  struct statx stx {};
  const int err =
      ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, kStatusMask, &stx) == 0 ? 0 : errno;
  if (t.scopes > 0)
    t.Keep(path, err, stx);
  out = stx;
  return err;
}

void StatFromStatx(const struct statx& x, struct stat& st) {
  st = {};
  st.st_dev = makedev(x.stx_dev_major, x.stx_dev_minor);
  st.st_ino = x.stx_ino;
  st.st_mode = x.stx_mode;
  st.st_nlink = x.stx_nlink;
  st.st_uid = x.stx_uid;
  st.st_gid = x.stx_gid;
  st.st_rdev = makedev(x.stx_rdev_major, x.stx_rdev_minor);
  st.st_size = static_cast<off_t>(x.stx_size);
  st.st_blksize = static_cast<blksize_t>(x.stx_blksize);
  st.st_blocks = static_cast<blkcnt_t>(x.stx_blocks);
  st.st_atim = {static_cast<time_t>(x.stx_atime.tv_sec), static_cast<long>(x.stx_atime.tv_nsec)};
  st.st_mtim = {static_cast<time_t>(x.stx_mtime.tv_sec), static_cast<long>(x.stx_mtime.tv_nsec)};
  st.st_ctim = {static_cast<time_t>(x.stx_ctime.tv_sec), static_cast<long>(x.stx_ctime.tv_nsec)};
}

uint64_t DeviceOf(const struct statx& x) { return makedev(x.stx_dev_major, x.stx_dev_minor); }

/// Inside a StatusReuseScope, notes that reading a user attribute of the
/// kept item at path answered (data or "no data"): its device keeps them.
void NoteAttributesWork(const std::string& path) {
  const int saved = errno;
  ThreadStatuses& t = Statuses();
  if (t.scopes == 0)
    return;
  if (KeptStatus* kept = t.Find(path); kept != nullptr && kept->err == 0) {
    t.attributesDevice = DeviceOf(kept->stx);
    t.attributesDeviceKnown = true;
  }
  errno = saved;
}

/// Whether the extended attribute name is surely absent from the kept item
/// at path, so that reading it would answer "no data". Only inside a
/// StatusReuseScope, on a device where a read of a user attribute was seen
/// to answer (a file system without them lists none, yet its items keep
/// theirs in AppleDouble companions), where the names were listed and
/// reading could not be refused: a symbolic link or other non-file (always
/// "no data"), or a file or folder everyone may read and without an access
/// list.
bool KnownAbsentAttribute(const std::string& path, const char* name) {
  ThreadStatuses& t = Statuses();
  if (t.scopes == 0 || !t.attributesDeviceKnown)
    return false;
  KeptStatus* kept = t.Find(path);
  if (kept == nullptr || kept->err != 0 || DeviceOf(kept->stx) != t.attributesDevice)
    return false;
  if (kept->namesErr < 0)
    ReadAttributeNames(path.c_str(), *kept);
  if (kept->namesErr != 0)
    return false;
  const std::string_view names(kept->names);
  auto listed = [&](std::string_view wanted) {
    for (std::size_t p = 0; p < names.size();) {
      std::size_t end = names.find('\0', p);
      if (end == std::string_view::npos)
        end = names.size();
      if (names.substr(p, end - p) == wanted)
        return true;
      p = end + 1;
    }
    return false;
  };
  if (listed(name))
    return false;
  const mode_t mode = kept->stx.stx_mode;
  if (!S_ISREG(mode) && !S_ISDIR(mode))
    return true;
  return (mode & 0444) == 0444 && !listed("system.posix_acl_access");
}

// Mount table -----------------------------------------------------------------

struct Mount {
  int id = 0;
  int16_t refNum = 0;
  uint64_t device = 0;
  std::string mountPoint;
  std::string source;
  std::string fsType;
  bool readOnly = false;
  bool visible = false;
  bool bound = false; // a folder of a file system, not its root, mounted here
};

bool IsPseudoFS(const std::string& type) {
  static const char* const kPseudo[] = {
      "proc",      "sysfs",       "cgroup",     "cgroup2", "devpts",   "mqueue",   "debugfs",
      "tracefs",   "securityfs",  "pstore",     "bpf",     "autofs",   "configfs", "fusectl",
      "hugetlbfs", "binfmt_misc", "rpc_pipefs", "nsfs",    "efivarfs", "devtmpfs", "selinuxfs"};
  for (const char* p : kPseudo)
    if (type == p)
      return true;
  return false;
}

bool IsRemoteFS(const std::string& type) {
  static const char* const kRemote[] = {
      "nfs",        "nfs4",           "cifs",        "smb3",     "smbfs", "9p",
      "afs",        "ceph",           "glusterfs",   "davfs",    "ncpfs", "lustre",
      "fuse.sshfs", "fuse.glusterfs", "fuse.rclone", "fuse.s3fs", "fuse.curlftpfs"};
  for (const char* p : kRemote)
    if (type == p)
      return true;
  return false;
}

bool IsNativeFS(const std::string& type) {
  static const char* const kNative[] = {"ext2",  "ext3",    "ext4",     "xfs",      "btrfs",
                                        "f2fs",  "jfs",     "reiserfs", "zfs",      "tmpfs",
                                        "ramfs", "overlay", "squashfs", "bcachefs", "nilfs2"};
  for (const char* p : kNative)
    if (type == p)
      return true;
  return false;
}

bool StartsWithPath(const std::string& path, const char* prefix) {
  std::size_t n = std::strlen(prefix);
  return path.compare(0, n, prefix) == 0 && (path.size() == n || path[n] == '/');
}

bool IsRemovableDevice(uint64_t device);

class MountTable {
public:
  /// Never destroyed: threads still running while the process exits (a
  /// folder's listing making its children's nodes) go on asking it.
  static MountTable& Get() {
    static MountTable* const table = new MountTable;
    return *table;
  }

  // A snapshot, re-read when the kernel reports a change.
  std::vector<Mount> Snapshot() {
    std::lock_guard<std::mutex> guard(fLock);
    Refresh();
    return fMounts;
  }

  // The mount of the volume refNum, without copying the table.
  bool FindVolume(int16_t refNum, Mount& out) {
    std::lock_guard<std::mutex> guard(fLock);
    Refresh();
    for (const Mount& m : fMounts) {
      if (m.refNum == refNum) {
        out = m;
        return true;
      }
    }
    return false;
  }

  // Whether the device is removable: asked of the system once per device
  // until the table changes. The probe reads sysfs outside the lock; an
  // answer found under a table that changed meanwhile is not kept.
  bool IsRemovable(uint64_t device) {
    uint64_t generation;
    {
      std::lock_guard<std::mutex> guard(fLock);
      Refresh();
      if (auto known = fRemovable.find(device); known != fRemovable.end())
        return known->second;
      generation = fGeneration;
    }
    const bool removable = IsRemovableDevice(device);
    std::lock_guard<std::mutex> guard(fLock);
    ++fRemovableProbes;
    if (generation == fGeneration)
      fRemovable[device] = removable;
    return removable;
  }

  uint64_t RemovableProbes() {
    std::lock_guard<std::mutex> guard(fLock);
    return fRemovableProbes;
  }

  // The mount whose point is the longest prefix of path (a later mount on
  // the same point wins), without copying the table.
  bool Find(const std::string& path, Mount& out) {
    std::lock_guard<std::mutex> guard(fLock);
    const Mount* best = BestLocked(path);
    if (best != nullptr)
      out = *best;
    return best != nullptr;
  }

  /// Whether the mount Find gives for path is mounted at path itself; the
  /// mount is not copied.
  bool IsMountPoint(const std::string& path) {
    std::lock_guard<std::mutex> guard(fLock);
    Refresh();
    // No prefix of a path is longer than the path: a mount there is the one
    // Find gives, and the table's points are only compared with it.
    for (const Mount& m : fMounts)
      if (m.mountPoint == path)
        return true;
    return false;
  }

  /// The mount points below folder, any depth (none, for most folders),
  /// under one hold of the table.
  void PointsBelow(const std::string& folder, std::vector<std::string>& out) {
    out.clear();
    std::lock_guard<std::mutex> guard(fLock);
    Refresh();
    for (const Mount& m : fMounts)
      if (m.mountPoint.size() > folder.size() &&
          (folder == "/" || StartsWithPath(m.mountPoint, folder.c_str())))
        out.push_back(m.mountPoint);
  }

private:
  MountTable() { fFd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC); }

  const Mount* BestLocked(const std::string& path) {
    Refresh();
    const Mount* best = nullptr;
    for (const Mount& m : fMounts)
      if ((m.mountPoint == "/" || StartsWithPath(path, m.mountPoint.c_str())) &&
          (best == nullptr || m.mountPoint.size() >= best->mountPoint.size()))
        best = &m;
    return best;
  }

  void Refresh() {
    bool changed = !fRead;
    // Inside a StatusReuseScope the kernel is asked once.
    ThreadStatuses& t = Statuses();
    const bool checked = t.scopes > 0 && t.mountsChecked;
    if (t.scopes > 0)
      t.mountsChecked = true;
    if (fFd >= 0 && fRead && !checked) {
      pollfd p{fFd, POLLPRI, 0};
      if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR)))
        changed = true;
    }
    if (!changed)
      return;
    fRead = true;
    std::string text;
    if (fFd >= 0) {
      ::lseek(fFd, 0, SEEK_SET);
      char buffer[8192];
      ssize_t n;
      while ((n = ::read(fFd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    }
    Parse(text);
  }

  void Parse(const std::string& text) {
    std::vector<Mount> mounts;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos)
        end = text.size();
      MountInfoLine line;
      const bool parsed =
          ParseMountInfoLine(std::string_view(text).substr(start, end - start), line);
      start = end + 1;
      if (!parsed)
        continue;
      Mount m;
      m.id = line.id;
      m.device = makedev(line.major, line.minor);
      m.mountPoint = line.mountPoint;
      m.readOnly = line.readOnly || ("," + line.superOptions + ",").find(",ro,") != std::string::npos;
      m.fsType = line.fsType;
      m.source = line.source;
      m.bound = line.root != "/";
      if (IsPseudoFS(m.fsType) && m.mountPoint != "/")
        continue;
      auto known = fRefNums.find(m.id);
      if (known == fRefNums.end())
        known = fRefNums.emplace(m.id, static_cast<int16_t>(-100 - fRefNums.size() % 32000)).first;
      m.refNum = known->second;
      m.visible = m.mountPoint == "/" || m.source.compare(0, 5, "/dev/") == 0 ||
                  IsRemoteFS(m.fsType) || m.fsType.compare(0, 5, "fuse.") == 0 ||
                  StartsWithPath(m.mountPoint, "/media") || StartsWithPath(m.mountPoint, "/mnt") ||
                  StartsWithPath(m.mountPoint, "/run/media");
      // A later mount on the same point hides the earlier one.
      mounts.erase(std::remove_if(mounts.begin(), mounts.end(),
                                  [&](const Mount& o) { return o.mountPoint == m.mountPoint; }),
                   mounts.end());
      mounts.push_back(std::move(m));
    }
    std::stable_partition(mounts.begin(), mounts.end(),
                          [](const Mount& m) { return m.mountPoint == "/"; });
    fMounts = std::move(mounts);
    // A device may now be another disk under the same number.
    fRemovable.clear();
    ++fGeneration;
  }

  std::mutex fLock;
  int fFd = -1;
  bool fRead = false;
  std::vector<Mount> fMounts;
  std::map<int, int16_t> fRefNums;
  std::map<uint64_t, bool> fRemovable; // by device
  uint64_t fGeneration = 0;            // tables read
  uint64_t fRemovableProbes = 0;
};

bool MountOf(const std::string& path, Mount& out) { return MountTable::Get().Find(path, out); }

} // namespace

uint64_t internal::RemovableDeviceProbes() { return MountTable::Get().RemovableProbes(); }

namespace {

/// A mount point: on another device than its folder, or named as one in
/// the mount table (a bind mount on the same device).
/// ParentPath(path) written into text, whose room is kept for the next.
const std::string& ParentPathInto(std::string& text, const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0)
    text.assign(1, '/');
  else
    text.assign(path, 0, slash);
  return text;
}

bool IsVolumeRootOnDevice(const std::string& path, uint64_t device) {
  if (path == "/")
    return true;
  // Every item of a folder asks about its folder: the folder's path is
  // written where the last one was rather than made anew.
  thread_local std::string folder;
  struct statx parent;
  if (StatusOf(ParentPathInto(folder, path), parent) != 0)
    return false;
  if (DeviceOf(parent) != device)
    return true;
  return MountTable::Get().IsMountPoint(path);
}

bool IsVolumeRoot(const std::string& path, const struct stat& st) {
  return IsVolumeRootOnDevice(path, st.st_dev);
}

// Finder information and resource forks ----------------------------------------

enum class Meta { kFinderInfo, kResourceFork };

constexpr uint32_t kAppleDoubleMagic = 0x00051607;
constexpr uint32_t kAppleDoubleVersion = 0x00020000;
constexpr uint32_t kEntryResourceFork = 2;
constexpr uint32_t kEntryFinderInfo = 9;
constexpr std::size_t kAppleDoubleHeader = 26;

uint32_t Get32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
void Put32(std::string& out, uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

} // namespace

bool ReadSmallFile(const std::string& path, std::string& out, uint64_t cap) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return false;
  struct stat st;
  bool ok =
      ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= cap;
  out.clear();
  char buffer[65536];
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0)
      break;
    if (n < 0) {
      if (errno == EINTR)
        continue;
      ok = false;
      break;
    }
    out.append(buffer, static_cast<std::size_t>(n));
    ok = out.size() <= cap;
  }
  ::close(fd);
  return ok;
}

namespace {

// Every extended attribute of the file at path, set on fd. Attributes that
// only privileged callers may set (outside "user.") are left to the system
// when it refuses them; any other failure is answered.
int CopyAttributesTo(const std::string& path, int fd) {
  std::string names;
  if (const int err = ListAttributeNames(path.c_str(), names))
    return err == ENOTSUP || err == EOPNOTSUPP ? 0 : err;
  std::string value;
  for (std::size_t p = 0; p < names.size();) {
    const std::string name = names.c_str() + p;
    p += name.size() + 1;
    if (name.empty())
      continue;
    ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0)
      return errno;
    if (static_cast<uint64_t>(size) > kMaxResourceFork)
      return EFBIG;
    value.resize(static_cast<std::size_t>(size));
    size = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (size < 0)
      return errno;
    if (::fsetxattr(fd, name.c_str(), value.data(), static_cast<std::size_t>(size), 0) != 0) {
      const bool privileged = name.compare(0, 5, "user.") != 0;
      if (!(privileged && (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP)))
        return errno;
    }
  }
  return 0;
}

} // namespace

int16_t ReplaceFileContents(const std::string& folder, const std::string& leaf, const void* data,
                            std::size_t size, unsigned newMode) {
  const StatusChange change;
  if (leaf.empty() || leaf == "." || leaf == ".." || leaf.find('/') != std::string::npos ||
      leaf.find('\0') != std::string::npos)
    return kBdNamErr;
  if (folder.empty() || (size != 0 && data == nullptr))
    return kParamErr;
  const std::string base = folder.back() == '/' ? folder : folder + "/";
  const std::string target = base + leaf;
  struct stat old;
  const bool exists = ::lstat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT)
    return ErrnoToResult(errno);
  const bool oldFile = exists && S_ISREG(old.st_mode);
  // A read-write open refuses a locked file; so does its replacement.
  if (oldFile && IsLockedMode(old.st_mode))
    return kPermErr;
  mode_t mode = static_cast<mode_t>(newMode & 07777);
  struct stat linked;
  if (oldFile)
    mode = old.st_mode & 07777;
  else if (exists && S_ISLNK(old.st_mode) && ::stat(target.c_str(), &linked) == 0 &&
           S_ISREG(linked.st_mode))
    mode = linked.st_mode & 07777;

  std::string temp = base + "." + leaf + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0)
    return ErrnoToResult(errno);
  // The attributes (Finder information, resource fork, the user's own and
  // any access list) first, then the mode, which an access list would
  // otherwise change. On a volume without extended attributes the
  // AppleDouble companion is named after the leaf, so it stays with the
  // new file as it is.
  int err = oldFile ? CopyAttributesTo(target, fd) : 0;
  if (err == 0 && ::fchmod(fd, mode) != 0)
    err = errno;
  const char* p = static_cast<const char*>(data);
  std::size_t left = size;
  while (left > 0 && err == 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno != EINTR)
        err = errno;
    } else {
      p += n;
      left -= static_cast<std::size_t>(n);
    }
  }
  if (err == 0 && ::fsync(fd) != 0)
    err = errno;
  if (::close(fd) != 0 && err == 0)
    err = errno;
  if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0)
    err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return ErrnoToResult(err);
  }
  return kNoErr;
}

// Every offset and length is checked against the bytes present.
bool ParseAppleDouble(const std::string& bytes, std::string* finderInfo, std::string* resource) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  if (size < kAppleDoubleHeader || Get32(p) != kAppleDoubleMagic ||
      Get32(p + 4) != kAppleDoubleVersion)
    return false;
  const std::size_t count = (std::size_t(p[24]) << 8) | p[25];
  if (count > (size - kAppleDoubleHeader) / 12)
    return false;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* e = p + kAppleDoubleHeader + 12 * i;
    uint32_t id = Get32(e);
    uint64_t offset = Get32(e + 4), length = Get32(e + 8);
    if (offset > size || length > size - offset)
      return false;
    if (id == kEntryFinderInfo && finderInfo)
      finderInfo->assign(bytes, offset, std::min<uint64_t>(length, kFinderInfoSize));
    else if (id == kEntryResourceFork && resource)
      resource->assign(bytes, offset, length);
  }
  return true;
}

std::string BuildAppleDouble(const std::string& finderInfo, const std::string& resource) {
  std::string out;
  Put32(out, kAppleDoubleMagic);
  Put32(out, kAppleDoubleVersion);
  out.append("Mac OS X        ", 16);
  out += '\0';
  out += '\2';
  const uint32_t first = kAppleDoubleHeader + 2 * 12;
  std::string info = finderInfo;
  info.resize(kFinderInfoSize, '\0');
  Put32(out, kEntryFinderInfo);
  Put32(out, first);
  Put32(out, kFinderInfoSize);
  Put32(out, kEntryResourceFork);
  Put32(out, first + kFinderInfoSize);
  Put32(out, static_cast<uint32_t>(resource.size()));
  out += info;
  out += resource;
  return out;
}

namespace {

bool IsNotSupported(int err) { return err == ENOTSUP || err == EOPNOTSUPP; }

int16_t ReadAppleDoubleMeta(const std::string& path, Meta which, std::string& out) {
  std::string bytes, info, rsrc;
  out.clear();
  if (!ReadSmallFile(AppleDoublePath(path), bytes, kMaxResourceFork + 4096))
    return kNoErr; // no companion: nothing stored
  if (!ParseAppleDouble(bytes, &info, &rsrc))
    return kNoErr;
  out = which == Meta::kFinderInfo ? info : rsrc;
  return kNoErr;
}

// Reads the stored bytes (empty when nothing is stored).
int16_t ReadMeta(const std::string& path, Meta which, std::string& out) {
  const char* name = which == Meta::kFinderInfo ? kFinderInfoAttr : kResourceForkAttr;
  out.clear();
  if (gAppleDoubleOnly.load())
    return ReadAppleDoubleMeta(path, which, out);
  if (KnownAbsentAttribute(path, name))
    return kNoErr;
  for (;;) {
    ssize_t size = ::lgetxattr(path.c_str(), name, nullptr, 0);
    if (size >= 0 || errno == ENODATA)
      NoteAttributesWork(path);
    if (size < 0) {
      if (errno == ENODATA)
        return kNoErr;
      if (IsNotSupported(errno) || errno == EPERM)
        return ReadAppleDoubleMeta(path, which, out);
      return ErrnoToResult(errno);
    }
    if (static_cast<uint64_t>(size) > kMaxResourceFork)
      return kIoErr;
    out.resize(static_cast<std::size_t>(size));
    ssize_t got = ::lgetxattr(path.c_str(), name, out.data(), out.size());
    if (got >= 0) {
      out.resize(static_cast<std::size_t>(got));
      return kNoErr;
    }
    if (errno != ERANGE) // grew meanwhile: ask again
      return ErrnoToResult(errno);
  }
}

int16_t WriteAppleDoubleMeta(const std::string& path, Meta which, const std::string& bytes) {
  std::string info, rsrc, current;
  const std::string companion = AppleDoublePath(path);
  if (ReadSmallFile(companion, current, kMaxResourceFork + 4096))
    ParseAppleDouble(current, &info, &rsrc);
  (which == Meta::kFinderInfo ? info : rsrc) = bytes;
  const bool emptyInfo = std::all_of(info.begin(), info.end(), [](char c) { return c == 0; });
  if (emptyInfo && rsrc.empty()) {
    if (::unlink(companion.c_str()) != 0 && errno != ENOENT)
      return ErrnoToResult(errno);
    return kNoErr;
  }
  const std::string data = BuildAppleDouble(info, rsrc);
  return ReplaceFileContents(ParentPath(path), "._" + LeafOf(path), data.data(), data.size());
}

int16_t WriteMeta(const std::string& path, Meta which, const std::string& bytes) {
  const StatusChange change;
  const char* name = which == Meta::kFinderInfo ? kFinderInfoAttr : kResourceForkAttr;
  const bool empty = which == Meta::kFinderInfo
                         ? std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; })
                         : bytes.empty();
  if (gAppleDoubleOnly.load())
    return WriteAppleDoubleMeta(path, which, bytes);
  int rc = empty ? ::lremovexattr(path.c_str(), name)
                 : ::lsetxattr(path.c_str(), name, bytes.data(), bytes.size(), 0);
  if (rc == 0 || (empty && errno == ENODATA))
    return kNoErr;
  if (IsNotSupported(errno))
    return WriteAppleDoubleMeta(path, which, bytes);
  return ErrnoToResult(errno);
}

bool Stat(const std::string& path, struct statx& stx) {
  const int err = StatusOf(path, stx);
  errno = err;
  return err == 0;
}

uint64_t DateOf(const statx_timestamp& t) { return DateFromUnix(t.tv_sec, t.tv_nsec); }

// Forks ---------------------------------------------------------------------------

struct Fork {
  std::mutex lock;
  Ref ref;
  bool resource = false;
  bool writable = false;
  int fd = -1;
  uint64_t mark = 0;
  std::string bytes; // resource fork contents
};

class ForkTable {
public:
  static ForkTable& Get() {
    static ForkTable table;
    return table;
  }
  int16_t Add(std::shared_ptr<Fork> fork, int16_t& number) {
    std::lock_guard<std::mutex> guard(fLock);
    for (std::size_t i = 0; i < fForks.size(); ++i) {
      if (!fForks[i]) {
        fForks[i] = std::move(fork);
        number = static_cast<int16_t>(i);
        return kNoErr;
      }
    }
    if (fForks.size() >= 32767)
      return kTmfoErr;
    fForks.push_back(std::move(fork));
    number = static_cast<int16_t>(fForks.size() - 1);
    return kNoErr;
  }
  std::shared_ptr<Fork> Find(int16_t number) {
    std::lock_guard<std::mutex> guard(fLock);
    if (number < 0 || static_cast<std::size_t>(number) >= fForks.size())
      return nullptr;
    return fForks[static_cast<std::size_t>(number)];
  }
  std::shared_ptr<Fork> Remove(int16_t number) {
    std::lock_guard<std::mutex> guard(fLock);
    if (number < 0 || static_cast<std::size_t>(number) >= fForks.size())
      return nullptr;
    return std::move(fForks[static_cast<std::size_t>(number)]);
  }

private:
  std::mutex fLock;
  std::vector<std::shared_ptr<Fork>> fForks;
};

int16_t ForkSize(Fork& f, uint64_t& size) {
  if (f.resource) {
    size = f.bytes.size();
    return kNoErr;
  }
  struct stat st;
  if (::fstat(f.fd, &st) != 0)
    return ErrnoToResult(errno);
  size = static_cast<uint64_t>(st.st_size);
  return kNoErr;
}

// The absolute position named by mode and offset; -40 when negative.
int16_t Resolve(Fork& f, uint16_t mode, int64_t offset, uint64_t& position) {
  uint64_t base = 0;
  switch (mode & 3) {
  case kFSAtMark: position = f.mark; return kNoErr;
  case kFSFromStart: base = 0; break;
  case kFSFromLEOF: {
    int16_t err = ForkSize(f, base);
    if (err != kNoErr)
      return err;
    break;
  }
  default: base = f.mark; break;
  }
  if (offset < 0 ? static_cast<uint64_t>(-(offset + 1)) + 1 > base
                 : base > UINT64_MAX - static_cast<uint64_t>(offset))
    return kPosErr;
  position = offset < 0 ? base - (static_cast<uint64_t>(-(offset + 1)) + 1)
                        : base + static_cast<uint64_t>(offset);
  if (position > static_cast<uint64_t>(INT64_MAX))
    return kPosErr;
  return kNoErr;
}

// A fork found by its number and locked for as long as the caller holds
// this.
struct HeldFork {
  std::shared_ptr<Fork> fork;
  std::unique_lock<std::mutex> lock;
};

// The common start of the calls that move through a fork: find it (-38
// when the number is not open), lock it, refuse a write to a fork opened
// for reading (-61) and resolve mode and offset to a position.
int16_t HoldFork(int16_t number, bool forWriting, uint16_t mode, int64_t offset, HeldFork& held,
                 uint64_t& position) {
  held.fork = ForkTable::Get().Find(number);
  if (!held.fork)
    return kFnOpnErr;
  held.lock = std::unique_lock<std::mutex>(held.fork->lock);
  if (forWriting && !held.fork->writable)
    return kWrPermErr;
  return Resolve(*held.fork, mode, offset, position);
}

int16_t FlushResource(Fork& f, const std::string& bytes) {
  if (CheckRef(f.ref) != kNoErr)
    return kFnfErr;
  return WriteMeta(f.ref.path, Meta::kResourceFork, bytes);
}

} // namespace

// Result codes ---------------------------------------------------------------------

int16_t ErrnoToResult(int err) {
  switch (err) {
  case 0: return kNoErr;
  case ENOENT:
  case ELOOP: return kFnfErr;
  case ENOTDIR: return kDirNFErr;
  case EEXIST: return kDupFNErr;
  case EACCES: return kPermErr;
  case EPERM: return kFLckdErr;
  case EROFS: return kWPrErr;
  case ENOSPC: return kDskFulErr;
  case EDQUOT: return kErrFSQuotaExceeded;
  case EMFILE:
  case ENFILE: return kTmfoErr;
  case ENAMETOOLONG: return kErrFSNameTooLong;
  case EINVAL: return kParamErr;
  case EBUSY:
  case ETXTBSY:
  case ENOTEMPTY: return kFBsyErr;
  case EISDIR: return kNotAFileErr;
  case EXDEV: return kDiffVolErr;
  case EBADF: return kFnOpnErr;
  case EFBIG: return kDskFulErr;
  default: return kIoErr;
  }
}

// Names and references ----------------------------------------------------------------

bool LeafFromName(const std::string& name, std::string& leaf) {
  if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
    return false;
  leaf = name;
  std::replace(leaf.begin(), leaf.end(), '/', ':');
  return true;
}

std::string NameFromLeaf(const std::string& leaf) {
  std::string name = leaf;
  std::replace(name.begin(), name.end(), ':', '/');
  return name;
}

int16_t MakeRef(const char* path, Ref& out, bool* isFolder) {
  if (path == nullptr || *path == 0)
    return kParamErr;
  char resolved[PATH_MAX];
  if (::realpath(path, resolved) == nullptr)
    return ErrnoToResult(errno);
  struct stat st;
  if (::lstat(resolved, &st) != 0)
    return ErrnoToResult(errno);
  out.path = resolved;
  out.device = st.st_dev;
  out.inode = st.st_ino;
  if (isFolder)
    *isFolder = S_ISDIR(st.st_mode);
  return kNoErr;
}

int16_t MakeChildRef(const Ref& parent, const std::string& name, Ref& out) {
  std::string leaf;
  if (!LeafFromName(name, leaf))
    return kBdNamErr;
  if (leaf.size() > NAME_MAX)
    return kErrFSNameTooLong;
  if (int16_t err = CheckRef(parent))
    return err;
  return RefAtPath(JoinPath(parent.path, leaf), out);
}

int16_t internal::RefAtPath(const std::string& path, Ref& out) {
  struct stat st;
  if (int16_t err = LStat(path, st))
    return err;
  out.path = path;
  out.device = st.st_dev;
  out.inode = st.st_ino;
  return kNoErr;
}

int internal::LStatErrno(const std::string& path, struct stat& st) {
  struct statx stx;
  const int err = StatusOf(path, stx);
  if (err == 0)
    StatFromStatx(stx, st);
  errno = err;
  return err;
}

int16_t internal::LStat(const std::string& path, struct stat& st) {
  const int err = LStatErrno(path, st);
  return err == 0 ? int16_t(kNoErr) : ErrnoToResult(err);
}

int LStatus(const std::string& path, struct ::stat& out) { return LStatErrno(path, out); }

int internal::ListAttributeNames(const char* path, std::string& names) {
  for (;;) {
    const ssize_t size = ::llistxattr(path, nullptr, 0);
    if (size < 0)
      break;
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = size == 0 ? 0 : ::llistxattr(path, names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      return 0;
    }
    if (errno != ERANGE) // anything but "grew meanwhile: ask again"
      break;
  }
  const int err = errno;
  names.clear();
  return err;
}

namespace {

#if defined(__x86_64__)
// listxattrat(2), Linux 6.13 and later; the C library has no wrapper yet.
constexpr long kListAttributesAtCall = 465;
#endif
// Set once the system answered that it has no such call.
std::atomic<bool> gNoListAttributesAt{false};

/// ListAttributeNames of the entry leaf of the open folder (path names the
/// same item), looked up from the folder rather than along the whole path
/// where the system can, and in one call when the names are few.
int ListAttributeNamesAt(int folder, const char* leaf, const char* path, std::string& names) {
#if defined(__x86_64__)
  if (!gNoListAttributesAt.load(std::memory_order_relaxed)) {
    auto list = [&](char* into, std::size_t size) {
      return ::syscall(kListAttributesAtCall, folder, leaf, AT_SYMLINK_NOFOLLOW, into, size);
    };
    char few[256];
    long got = list(few, sizeof few);
    if (got >= 0) {
      names.assign(few, static_cast<std::size_t>(got));
      return 0;
    }
    // Longer than the room here: sized first, as the path's call is.
    while (errno == ERANGE) {
      const long size = list(nullptr, 0);
      if (size < 0)
        break;
      names.resize(static_cast<std::size_t>(size));
      got = size == 0 ? 0 : list(names.data(), names.size());
      if (got >= 0) {
        names.resize(static_cast<std::size_t>(got));
        return 0;
      }
    }
    const int err = errno;
    if (err != ENOSYS && err != EPERM) {
      names.clear();
      return err;
    }
    // No such call, or one a filter refuses (as the path's call is not):
    // the path answers instead, from now on.
    const int byPath = ListAttributeNames(path, names);
    if (err == ENOSYS || byPath != EPERM)
      gNoListAttributesAt.store(true, std::memory_order_relaxed);
    return byPath;
  }
#else
  (void)folder;
  (void)leaf;
#endif
  return ListAttributeNames(path, names);
}

} // namespace

bool internal::KeptWriteAccess(const char* path, int& err) {
  ThreadStatuses& t = Statuses();
  if (path == nullptr)
    return false;
  KeptStatus* kept = t.FindInBatch(path);
  if (kept == nullptr || kept->err != 0)
    return false;
  if (kept->accessErr < 0)
    kept->accessErr = ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0 ? 0 : errno;
  err = kept->accessErr;
  return true;
}

int internal::KeptProgramHead(const std::string& path) {
  KeptStatus* kept = Statuses().Find(path);
  return kept != nullptr && kept->err == 0 ? kept->programHead : -1;
}

void internal::KeepProgramHead(const std::string& path, bool starts) {
  if (KeptStatus* kept = Statuses().Find(path); kept != nullptr && kept->err == 0)
    kept->programHead = starts ? 1 : 0;
}

void internal::ForgetStatuses() {
  gForgetGeneration.fetch_add(1, std::memory_order_acq_rel);
  ThreadStatuses& t = Statuses();
  t.ForgetScope();
  t.ForgetBatch();
}

bool internal::KeptHiddenList(const std::string& folder, std::vector<std::string>& leaves,
                              int16_t& err) {
  ThreadStatuses& t = Statuses();
  if (t.scopes == 0 || !t.hiddenKept || t.hiddenFolder != folder)
    return false;
  leaves.insert(leaves.end(), t.hiddenLeaves.begin(), t.hiddenLeaves.end());
  err = t.hiddenErr;
  return true;
}

bool internal::KeptHiddenListHolds(std::string_view folder, std::string_view leaf, bool& listed) {
  ThreadStatuses& t = Statuses();
  if (t.scopes == 0 || !t.hiddenKept || t.hiddenFolder != folder)
    return false;
  listed = std::find(t.hiddenLeaves.begin(), t.hiddenLeaves.end(), leaf) != t.hiddenLeaves.end();
  return true;
}

void internal::KeepHiddenList(const std::string& folder, const std::vector<std::string>& leaves,
                              int16_t err) {
  ThreadStatuses& t = Statuses();
  if (t.scopes == 0)
    return;
  t.hiddenKept = true;
  t.hiddenFolder = folder;
  t.hiddenLeaves = leaves;
  t.hiddenErr = err;
}

StatusReuseScope::StatusReuseScope() { ++Statuses().scopes; }

StatusReuseScope::~StatusReuseScope() {
  ThreadStatuses& t = Statuses();
  if (--t.scopes == 0)
    t.ForgetScope();
}

int16_t internal::StatRef(const Ref& ref, struct stat& st) {
  if (ref.IsNull())
    return kFnfErr;
  if (int16_t err = LStat(ref.path, st))
    return err;
  if (st.st_dev != ref.device || st.st_ino != ref.inode)
    return kFnfErr;
  return kNoErr;
}

int16_t CheckRef(const Ref& ref) {
  struct stat st;
  return StatRef(ref, st);
}

int16_t CompareRefs(const Ref& a, const Ref& b) {
  if (a.IsNull() || b.IsNull())
    return kFnfErr;
  return a.SameObject(b) ? kNoErr : kDiffVolErr;
}

// Dates -------------------------------------------------------------------------------

uint64_t DateFromUnix(int64_t seconds, long nanoseconds) {
  if (seconds < -kUnixTo1904)
    return 0;
  uint64_t s = static_cast<uint64_t>(seconds + kUnixTo1904);
  if (s >> 48)
    return UINT64_MAX;
  uint64_t fraction = (static_cast<uint64_t>(nanoseconds) << 16) / 1000000000u;
  return (s << 16) | (fraction & 0xFFFF);
}

void DateToUnix(uint64_t date, int64_t& seconds, long& nanoseconds) {
  seconds = static_cast<int64_t>(date >> 16) - kUnixTo1904;
  nanoseconds = static_cast<long>(((date & 0xFFFF) * 1000000000u) >> 16);
}

uint64_t CurrentDate() {
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
    return 0;
  return DateFromUnix(now.tv_sec, now.tv_nsec);
}

// Catalogue information ------------------------------------------------------------------

namespace {

/// The creation date a replaced file keeps: 8 bytes, big-endian, since
/// 1904 in 1/65536 s.
constexpr const char* kCreationDateAttr = "user.kelvra.creationDate";

bool ReadCreationDate(const std::string& path, uint64_t& date) {
  if (KnownAbsentAttribute(path, kCreationDateAttr))
    return false;
  unsigned char bytes[8];
  const ssize_t got = ::lgetxattr(path.c_str(), kCreationDateAttr, bytes, sizeof bytes);
  if (got >= 0 || errno == ENODATA)
    NoteAttributesWork(path);
  if (got != ssize_t(sizeof bytes))
    return false;
  date = 0;
  for (unsigned char byte : bytes)
    date = date << 8 | byte;
  return true;
}

std::string CreationDateBytes(uint64_t date) {
  std::string bytes(8, '\0');
  for (int i = 7; i >= 0; --i, date >>= 8)
    bytes[std::size_t(i)] = static_cast<char>(date & 0xFF);
  return bytes;
}

/// The item's creation date: the one kept for it, else its birth time,
/// else its modification time.
uint64_t CreationDateOf(const std::string& path, const struct statx& stx) {
  uint64_t kept = 0;
  if (ReadCreationDate(path, kept))
    return kept;
  return DateOf((stx.stx_mask & STATX_BTIME) ? stx.stx_btime : stx.stx_mtime);
}

} // namespace

int16_t GetCatalogInfo(const Ref& ref, uint32_t mask, CatalogInfo* info, std::string* name,
                       Ref* parent) {
  if (ref.IsNull())
    return kFnfErr;
  struct statx stx;
  if (int err = StatusOf(ref.path, stx))
    return ErrnoToResult(err);
  if (DeviceOf(stx) != ref.device || stx.stx_ino != ref.inode)
    return kFnfErr;
  // Whether it is a volume's root costs its folder's status: only asked
  // when the name, the parent or the ids are.
  const bool needsRoot =
      name || parent || (info && (mask & (kCatInfoParentDirID | kCatInfoNodeID)));
  const bool root = needsRoot && IsVolumeRootOnDevice(ref.path, DeviceOf(stx));
  const bool folder = S_ISDIR(stx.stx_mode);
  if (name) {
    if (root) {
      Mount m;
      // A mount the volume list leaves out (a pseudo file system) is
      // named by its place; only the system's root is "/".
      *name = MountOf(ref.path, m) && m.mountPoint != "/" ? NameFromLeaf(LeafOf(m.mountPoint))
              : ref.path == "/"                           ? std::string("/")
                                                          : NameFromLeaf(LeafOf(ref.path));
    } else {
      *name = NameFromLeaf(LeafOf(ref.path));
    }
  }
  if (parent) {
    *parent = Ref();
    if (!root) {
      if (int16_t err = RefAtPath(ParentPath(ref.path), *parent))
        return err;
    }
  }
  if (!info)
    return kNoErr;
  CatalogInfo& ci = *info;
  if (mask & kCatInfoNodeFlags)
    ci.nodeFlags = folder ? kNodeIsDirectory : 0;
  if (mask & kCatInfoVolume) {
    Mount m;
    ci.volume = MountOf(ref.path, m) ? m.refNum : 0;
  }
  if (mask & kCatInfoParentDirID) {
    if (root) {
      ci.parentDirID = kRootParentID;
    } else {
      struct statx ps;
      // Its own room: IsVolumeRootOnDevice writes the grandparent in its.
      thread_local std::string folder;
      const std::string& pp = ParentPathInto(folder, ref.path);
      if (int err = StatusOf(pp, ps))
        return ErrnoToResult(err);
      ci.parentDirID =
          IsVolumeRootOnDevice(pp, DeviceOf(ps)) ? kRootFolderID : NodeIDFromInode(ps.stx_ino);
    }
  }
  if (mask & kCatInfoNodeID)
    ci.nodeID = root ? kRootFolderID : NodeIDFromInode(stx.stx_ino);
  if (mask & kCatInfoCreateDate)
    ci.createDate = CreationDateOf(ref.path, stx);
  if (mask & kCatInfoContentMod)
    ci.contentModDate = DateOf(stx.stx_mtime);
  if (mask & kCatInfoAttrMod)
    ci.attributeModDate = DateOf(stx.stx_ctime);
  if (mask & kCatInfoAccessDate)
    ci.accessDate = DateOf(stx.stx_atime);
  if (mask & kCatInfoBackupDate)
    ci.backupDate = 0;
  if (mask & kCatInfoPermissions) {
    ci.userID = stx.stx_uid;
    ci.groupID = stx.stx_gid;
    ci.mode = stx.stx_mode;
  }
  if (mask & (kCatInfoFinderInfo | kCatInfoFinderXInfo)) {
    std::string bytes;
    // An item whose attributes the caller may not read (mode 000) still
    // has what its status gave: it reads as having no Finder information.
    if (int16_t err = ReadMeta(ref.path, Meta::kFinderInfo, bytes); err && err != kPermErr)
      return err;
    // What was read, cut or filled with zeros to the record's size, in
    // place (most items have none).
    unsigned char record[kFinderInfoSize] = {};
    std::memcpy(record, bytes.data(), std::min(bytes.size(), kFinderInfoSize));
    if (mask & kCatInfoFinderInfo)
      std::memcpy(ci.finderInfo, record, 16);
    if (mask & kCatInfoFinderXInfo)
      std::memcpy(ci.extFinderInfo, record + 16, 16);
  }
  if ((mask & kCatInfoValence) && folder) {
    FolderIterator it;
    std::vector<DirEntry> entries;
    ci.valence = 0;
    if (it.Open(ref) == kNoErr) {
      while (it.Next(256, entries) == kNoErr) {
        ci.valence += static_cast<uint32_t>(entries.size());
        entries.clear();
      }
    }
  }
  if (mask & kCatInfoDataSizes) {
    ci.dataLogicalSize = folder ? 0 : stx.stx_size;
    ci.dataPhysicalSize = folder ? 0 : stx.stx_blocks * 512;
  }
  if (mask & kCatInfoRsrcSizes) {
    ci.rsrcLogicalSize = ci.rsrcPhysicalSize = 0;
    if (!folder) {
      std::string bytes;
      if (ReadMeta(ref.path, Meta::kResourceFork, bytes) == kNoErr)
        ci.rsrcLogicalSize = ci.rsrcPhysicalSize = bytes.size();
    }
  }
  return kNoErr;
}

int16_t SetCatalogInfo(const Ref& ref, uint32_t mask, const CatalogInfo& info) {
  const StatusChange change;
  if (int16_t err = CheckRef(ref))
    return err;
  if (mask & kCatInfoCreateDate) {
    // Linux keeps no settable birth time: a date other than the item's own
    // is kept in an attribute, which reads prefer.
    struct statx stx;
    if (!Stat(ref.path, stx))
      return ErrnoToResult(errno);
    uint64_t kept = 0;
    const bool hasKept = ReadCreationDate(ref.path, kept);
    const uint64_t own = DateOf((stx.stx_mask & STATX_BTIME) ? stx.stx_btime : stx.stx_mtime);
    if (info.createDate == own && hasKept) {
      if (::lremovexattr(ref.path.c_str(), kCreationDateAttr) != 0 && errno != ENODATA)
        return ErrnoToResult(errno);
    } else if (info.createDate != own && (!hasKept || kept != info.createDate)) {
      // A volume without user attributes cannot keep it; the rest of the
      // information is still given back.
      const std::string bytes = CreationDateBytes(info.createDate);
      if (::lsetxattr(ref.path.c_str(), kCreationDateAttr, bytes.data(), bytes.size(), 0) != 0 &&
          !IsNotSupported(errno))
        return ErrnoToResult(errno);
    }
  }
  if (mask & kCatInfoPermissions) {
    // Owner and group where this process may give them; the mode always
    // (a symbolic link has none of its own).
    struct stat st;
    if (::lstat(ref.path.c_str(), &st) != 0)
      return ErrnoToResult(errno);
    if ((st.st_uid != info.userID || st.st_gid != info.groupID) &&
        ::lchown(ref.path.c_str(), info.userID, info.groupID) != 0)
      ::lchown(ref.path.c_str(), static_cast<uid_t>(-1), info.groupID);
    if (!S_ISLNK(st.st_mode) && (st.st_mode & 07777) != (info.mode & 07777) &&
        ::chmod(ref.path.c_str(), info.mode & 07777) != 0)
      return ErrnoToResult(errno);
  }
  if (mask & (kCatInfoFinderInfo | kCatInfoFinderXInfo)) {
    std::string bytes;
    // An item whose attributes the caller may not read (mode 000) still
    // has what its status gave: it reads as having no Finder information.
    if (int16_t err = ReadMeta(ref.path, Meta::kFinderInfo, bytes); err && err != kPermErr)
      return err;
    bytes.resize(kFinderInfoSize, '\0');
    if (mask & kCatInfoFinderInfo)
      std::memcpy(bytes.data(), info.finderInfo, 16);
    if (mask & kCatInfoFinderXInfo)
      std::memcpy(bytes.data() + 16, info.extFinderInfo, 16);
    if (int16_t err = WriteMeta(ref.path, Meta::kFinderInfo, bytes))
      return err;
  }
  if (mask & (kCatInfoContentMod | kCatInfoAccessDate)) {
    timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
    int64_t s;
    long ns;
    if (mask & kCatInfoAccessDate) {
      DateToUnix(info.accessDate, s, ns);
      times[0] = {static_cast<time_t>(s), ns};
    }
    if (mask & kCatInfoContentMod) {
      DateToUnix(info.contentModDate, s, ns);
      times[1] = {static_cast<time_t>(s), ns};
    }
    if (::utimensat(AT_FDCWD, ref.path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
      return ErrnoToResult(errno);
  }
  return kNoErr;
}

// Making and deleting ---------------------------------------------------------------------

namespace {
int16_t CreateChild(const Ref& parent, const std::string& name, bool folder, Ref* out) {
  const StatusChange change;
  std::string leaf;
  if (!LeafFromName(name, leaf))
    return kBdNamErr;
  if (leaf.size() > NAME_MAX)
    return kErrFSNameTooLong;
  if (int16_t err = CheckRef(parent))
    return err;
  const std::string path = JoinPath(parent.path, leaf);
  if (folder) {
    if (::mkdir(path.c_str(), 0777) != 0)
      return ErrnoToResult(errno);
  } else {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
      return ErrnoToResult(errno);
    ::close(fd);
  }
  return out ? RefAtPath(path, *out) : int16_t(kNoErr);
}
} // namespace

int16_t CreateFolder(const Ref& parent, const std::string& name, Ref* out) {
  return CreateChild(parent, name, true, out);
}

int16_t CreateFile(const Ref& parent, const std::string& name, Ref* out) {
  return CreateChild(parent, name, false, out);
}

int16_t DeleteObject(const Ref& ref) {
  const StatusChange change;
  struct stat st;
  if (int16_t err = StatRef(ref, st))
    return err;
  if (IsVolumeRoot(ref.path, st))
    return kFBsyErr;
  if ((S_ISDIR(st.st_mode) ? ::rmdir(ref.path.c_str()) : ::unlink(ref.path.c_str())) != 0)
    return ErrnoToResult(errno);
  ::unlink(AppleDoublePath(ref.path).c_str());
  return kNoErr;
}

// Listing -----------------------------------------------------------------------------------

namespace detail {

/// One entry as read from its folder.
struct ReadEntry {
  std::string leaf;
  std::string path;
  KeptStatus status;
};

} // namespace detail

namespace {

using detail::ReadEntry;

/// The status of entry.path, with its attribute names and write access
/// when attributes (else they are read when first asked for); false when
/// it is gone. With folder, the descriptor of the open folder that holds
/// it, its status and access are looked up by leaf from there instead of
/// walking the whole path again.
bool ReadEntryStatus(ReadEntry& entry, bool attributes, int folder = AT_FDCWD) {
  entry.status = KeptStatus();
  const char* path = entry.path.c_str();
  const char* at = folder == AT_FDCWD ? path : entry.leaf.c_str();
  if (::statx(folder, at, AT_SYMLINK_NOFOLLOW, kStatusMask, &entry.status.stx) != 0)
    return false; // gone meanwhile
  if (attributes) {
    if (folder == AT_FDCWD)
      ReadAttributeNames(path, entry.status);
    else
      entry.status.namesErr = ListAttributeNamesAt(folder, at, path, entry.status.names);
    entry.status.accessErr = ::faccessat(folder, at, W_OK, AT_EACCESS) == 0 ? 0 : errno;
  }
  return true;
}

/// Reads at most maxCount entries of dir (no ".", "..", "._" companions or
/// entries gone meanwhile) into out: 0, or readdir's errno. atEnd tells
/// that the folder has no more.
int ReadEntries(DIR* dir, const std::string& folder, std::size_t maxCount, bool attributes,
                std::vector<ReadEntry>& out, bool& atEnd, const std::atomic<bool>* cancel) {
  atEnd = false;
  while (out.size() < maxCount) {
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed))
      return 0;
    errno = 0;
    dirent* e = ::readdir(dir);
    if (e == nullptr) {
      if (errno != 0)
        return errno;
      atEnd = true;
      return 0;
    }
    const char* leaf = e->d_name;
    if (std::strcmp(leaf, ".") == 0 || std::strcmp(leaf, "..") == 0 ||
        std::strncmp(leaf, "._", 2) == 0)
      continue;
    ReadEntry entry;
    entry.leaf = leaf;
    entry.path = JoinPath(folder, entry.leaf);
    if (ReadEntryStatus(entry, attributes, ::dirfd(dir)))
      out.push_back(std::move(entry));
  }
  return 0;
}

} // namespace

/// A batch read on the reader thread, handed to the iterator's next Next.
struct FolderIterator::Ahead {
  // Set before the read is queued; the reader alone uses dir until done.
  DIR* dir = nullptr;
  std::string folder;
  std::size_t count = 0;
  bool attributes = false;
  uint64_t generation = 0; // of forgetting, when the read began
  std::atomic<bool> cancel{false};

  std::mutex lock;
  std::condition_variable finished;
  bool done = false;
  int err = 0;
  bool atEnd = false;
  std::vector<ReadEntry> entries;

  void Read() {
    // The buffer the maker handed over (the one its thread used last), so
    // that a batch's room is not made and freed on two threads each time.
    std::vector<ReadEntry> read = std::move(entries);
    read.clear();
    read.reserve(count);
    bool end = false;
    const int e = ReadEntries(dir, folder, count, attributes, read, end, &cancel);
    std::lock_guard<std::mutex> hold(lock);
    entries = std::move(read);
    err = e;
    atEnd = end;
    done = true;
    finished.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> hold(lock);
    finished.wait(hold, [this] { return done; });
  }
};

namespace {

/// The thread that reads batches ahead for every iterator, one at a time
/// in the order asked. Made on first use and kept for the process (it
/// holds no resource of its own and waits on its queue).
class FolderReader {
public:
  static FolderReader& Get() {
    static FolderReader* reader = new FolderReader();
    return *reader;
  }
  void Queue(const std::shared_ptr<FolderIterator::Ahead>& ahead) {
    std::lock_guard<std::mutex> hold(fLock);
    if (!fStarted) {
      std::thread(&FolderReader::Run, this).detach();
      fStarted = true;
    }
    fQueue.push_back(ahead);
    fWake.notify_one();
  }

private:
  void Run() {
    for (;;) {
      std::shared_ptr<FolderIterator::Ahead> ahead;
      {
        std::unique_lock<std::mutex> hold(fLock);
        fWake.wait(hold, [this] { return !fQueue.empty(); });
        ahead = std::move(fQueue.front());
        fQueue.pop_front();
      }
      ahead->Read();
    }
  }

  std::mutex fLock;
  std::condition_variable fWake;
  std::deque<std::shared_ptr<FolderIterator::Ahead>> fQueue;
  bool fStarted = false;
};

} // namespace

FolderIterator::~FolderIterator() { Close(); }

int16_t FolderIterator::Open(const Ref& folder, unsigned options) {
  Close();
  if (int16_t err = CheckRef(folder))
    return err;
  DIR* dir = ::opendir(folder.path.c_str());
  if (dir == nullptr)
    return ErrnoToResult(errno);
  static std::atomic<uint64_t> passes{0};
  fDir = dir;
  fFolder = folder;
  fOptions = options;
  fPass = passes.fetch_add(1, std::memory_order_relaxed) + 1;
  return kNoErr;
}

int16_t FolderIterator::Next(std::size_t maxCount, std::vector<DirEntry>& out) {
  if (fDir == nullptr)
    return kFnOpnErr;
  const bool full = (fOptions & kReadAhead) != 0;
  const bool attributes = (fOptions & kReadAttributes) != 0;
  // A batch's buffer, kept on this thread from one batch to the next and
  // lent to the reader for the batch it reads ahead.
  thread_local std::vector<ReadEntry> spare;
  std::vector<ReadEntry> read;
  int err = 0;
  bool atEnd = false;
  // A full batch with more to come: the next one is read meanwhile.
  auto readNextAhead = [&] {
    if (!full || fAhead || atEnd || err != 0 || read.size() != maxCount || maxCount == 0)
      return;
    auto ahead = std::make_shared<Ahead>();
    ahead->entries.swap(spare);
    ahead->dir = static_cast<DIR*>(fDir);
    ahead->folder = fFolder.path;
    ahead->count = maxCount;
    ahead->attributes = attributes;
    ahead->generation = gForgetGeneration.load(std::memory_order_acquire);
    fAhead = ahead;
    FolderReader::Get().Queue(ahead);
  };
  if (fAhead) {
    // The batch read ahead; its statuses again when something changed
    // since it began.
    fAhead->Wait();
    read = std::move(fAhead->entries);
    err = fAhead->err;
    atEnd = fAhead->atEnd;
    const bool stale = fAhead->generation != gForgetGeneration.load(std::memory_order_acquire);
    fAhead.reset();
    if (stale)
      read.erase(std::remove_if(read.begin(), read.end(),
                                [attributes](ReadEntry& e) { return !ReadEntryStatus(e, attributes); }),
                 read.end());
    if (read.size() > maxCount) {
      // A smaller batch than the one read: the rest waits for the next call.
      auto ahead = std::make_shared<Ahead>();
      ahead->entries.assign(std::make_move_iterator(read.begin() + maxCount),
                            std::make_move_iterator(read.end()));
      ahead->err = err;
      ahead->atEnd = atEnd;
      ahead->done = true;
      ahead->generation = gForgetGeneration.load(std::memory_order_acquire);
      read.resize(maxCount);
      err = 0;
      atEnd = false;
      fAhead = std::move(ahead);
    }
    // The reader goes on with the next batch while this one is handed out.
    readNextAhead();
  }
  if (read.size() < maxCount && !atEnd && err == 0 && !fAhead)
    err = ReadEntries(static_cast<DIR*>(fDir), fFolder.path, maxCount, attributes, read, atEnd,
                      nullptr);
  // This batch's statuses replace this iterator's batch before the last;
  // another iterator's on this thread go aside (see ThreadStatuses).
  ThreadStatuses& statuses = Statuses();
  statuses.BeginBatch(fPass);
  // A listing's entries are each asked whether they are a volume's root:
  // the answer is what the question would find from the statuses kept
  // here (another device than the folder's, or a mount point), with the
  // mount table read once for the batch.
  thread_local std::vector<std::string> points;
  if (full && !read.empty())
    MountTable::Get().PointsBelow(fFolder.path, points);
  for (ReadEntry& entry : read) {
    DirEntry item;
    item.ref.device = DeviceOf(entry.status.stx);
    item.ref.inode = entry.status.stx.stx_ino;
    item.mode = entry.status.stx.stx_mode;
    item.isFolder = S_ISDIR(entry.status.stx.stx_mode);
    item.isLink = S_ISLNK(entry.status.stx.stx_mode);
    if (full)
      item.volumeRoot = item.ref.device != fFolder.device ||
                                std::find(points.begin(), points.end(), entry.path) != points.end()
                            ? 1
                            : 0;
    item.name = NameFromLeaf(entry.leaf);
    item.ref.path = entry.path;
    statuses.batch.insert_or_assign(std::move(entry.path), std::move(entry.status));
    out.push_back(std::move(item));
  }
  readNextAhead(); // after a batch read here
  const bool none = read.empty();
  read.clear();
  if (read.capacity() > spare.capacity())
    spare.swap(read);
  if (err != 0)
    return ErrnoToResult(err); // with the entries read before the failure
  return none ? kErrFSNoMoreItems : kNoErr;
}

void FolderIterator::Close() {
  if (fAhead) {
    // The reader may be using the folder: it stops at its next entry.
    fAhead->cancel.store(true);
    fAhead->Wait();
    fAhead.reset();
  }
  Statuses().EndBatches(fPass);
  fPass = 0;
  if (fDir != nullptr)
    ::closedir(static_cast<DIR*>(fDir));
  fDir = nullptr;
  fOptions = 0;
}

void internal::SetAppleDoubleOnly(bool on) { gAppleDoubleOnly = on; }

// Forks ---------------------------------------------------------------------------------------

int16_t OpenFork(const Ref& file, bool resource, int8_t permission, int16_t& number) {
  number = -1;
  if (permission & 2)
    ForgetStatuses();
  struct stat st;
  if (int16_t err = StatRef(file, st))
    return err;
  auto fork = std::make_shared<Fork>();
  fork->ref = file;
  fork->resource = resource;
  fork->writable = (permission & 2) != 0;
  if (S_ISDIR(st.st_mode))
    return kNotAFileErr;
  // Locked by its mode even for a caller the kernel would let write.
  if (fork->writable && IsLockedMode(st.st_mode))
    return kPermErr;
  if (resource) {
    if (fork->writable && ::access(file.path.c_str(), W_OK) != 0)
      return ErrnoToResult(errno);
    if (int16_t err = ReadMeta(file.path, Meta::kResourceFork, fork->bytes))
      return err;
  } else {
    int fd =
        ::open(file.path.c_str(), (fork->writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
      return ErrnoToResult(errno);
    struct stat fst;
    if (::fstat(fd, &fst) != 0 || fst.st_dev != file.device || fst.st_ino != file.inode) {
      ::close(fd);
      return kFnfErr;
    }
    fork->fd = fd;
  }
  int16_t err = ForkTable::Get().Add(fork, number);
  if (err != kNoErr && fork->fd >= 0)
    ::close(fork->fd);
  return err;
}

int16_t CloseFork(int16_t number) {
  std::shared_ptr<Fork> fork = ForkTable::Get().Remove(number);
  if (!fork)
    return kFnOpnErr;
  std::lock_guard<std::mutex> guard(fork->lock);
  int16_t result = kNoErr;
  if (fork->fd >= 0 && ::close(fork->fd) != 0)
    result = ErrnoToResult(errno);
  fork->fd = -1;
  return result;
}

int16_t GetForkSize(int16_t number, uint64_t& size) {
  std::shared_ptr<Fork> fork = ForkTable::Get().Find(number);
  if (!fork)
    return kFnOpnErr;
  std::lock_guard<std::mutex> guard(fork->lock);
  return ForkSize(*fork, size);
}

int16_t SetForkSize(int16_t number, uint16_t mode, int64_t offset) {
  const StatusChange change;
  HeldFork held;
  uint64_t size;
  if (int16_t err = HoldFork(number, true, mode, offset, held, size))
    return err;
  Fork* fork = held.fork.get();
  if (fork->resource) {
    if (size > kMaxResourceFork)
      return kDskFulErr;
    std::string bytes = fork->bytes;
    bytes.resize(static_cast<std::size_t>(size), '\0');
    if (int16_t err = FlushResource(*fork, bytes))
      return err;
    fork->bytes.swap(bytes);
  } else if (::ftruncate(fork->fd, static_cast<off_t>(size)) != 0) {
    return ErrnoToResult(errno);
  }
  fork->mark = std::min(fork->mark, size);
  return kNoErr;
}

int16_t GetForkPosition(int16_t number, uint64_t& position) {
  std::shared_ptr<Fork> fork = ForkTable::Get().Find(number);
  if (!fork)
    return kFnOpnErr;
  std::lock_guard<std::mutex> guard(fork->lock);
  position = fork->mark;
  return kNoErr;
}

int16_t SetForkPosition(int16_t number, uint16_t mode, int64_t offset) {
  HeldFork held;
  uint64_t position, size;
  if (int16_t err = HoldFork(number, false, mode, offset, held, position))
    return err;
  Fork* fork = held.fork.get();
  if (int16_t err = ForkSize(*fork, size))
    return err;
  if (position > size)
    return kPosErr;
  fork->mark = position;
  return kNoErr;
}

int16_t ReadFork(int16_t number, uint16_t mode, int64_t offset, uint64_t count, void* buffer,
                 uint64_t* actual) {
  if (actual)
    *actual = 0;
  HeldFork held;
  uint64_t position;
  if (int16_t err = HoldFork(number, false, mode, offset, held, position))
    return err;
  Fork* fork = held.fork.get();
  uint64_t done = 0;
  int16_t result = kNoErr;
  if (fork->resource) {
    const uint64_t size = fork->bytes.size();
    done = position >= size ? 0 : std::min(count, size - position);
    if (done)
      std::memcpy(buffer, fork->bytes.data() + position, static_cast<std::size_t>(done));
  } else {
    if (mode & kNoCache)
      ::posix_fadvise(fork->fd, static_cast<off_t>(position), static_cast<off_t>(count),
                      POSIX_FADV_NOREUSE);
    while (done < count) {
      std::size_t chunk = static_cast<std::size_t>(std::min<uint64_t>(count - done, 1u << 30));
      ssize_t n = ::pread(fork->fd, static_cast<char*>(buffer) + done, chunk,
                          static_cast<off_t>(position + done));
      if (n < 0) {
        if (errno == EINTR)
          continue;
        result = ErrnoToResult(errno);
        break;
      }
      if (n == 0)
        break;
      done += static_cast<uint64_t>(n);
    }
  }
  fork->mark = position + done;
  if (actual)
    *actual = done;
  if (result == kNoErr && done < count)
    result = kEofErr;
  return result;
}

int16_t WriteFork(int16_t number, uint16_t mode, int64_t offset, uint64_t count, const void* buffer,
                  uint64_t* actual) {
  const StatusChange change;
  if (actual)
    *actual = 0;
  HeldFork held;
  uint64_t position;
  if (int16_t err = HoldFork(number, true, mode, offset, held, position))
    return err;
  Fork* fork = held.fork.get();
  if (count == 0) {
    fork->mark = position;
    return kNoErr;
  }
  if (fork->resource) {
    if (position > kMaxResourceFork || count > kMaxResourceFork - position)
      return kDskFulErr;
    std::string bytes = fork->bytes;
    if (bytes.size() < position + count)
      bytes.resize(static_cast<std::size_t>(position + count), '\0');
    std::memcpy(bytes.data() + position, buffer, static_cast<std::size_t>(count));
    if (int16_t err = FlushResource(*fork, bytes))
      return err;
    fork->bytes.swap(bytes);
    fork->mark = position + count;
    if (actual)
      *actual = count;
    return kNoErr;
  }
  // A write the system completes only in part goes on with the rest; it
  // ends with every byte written or with an error.
  uint64_t done = 0;
  int16_t result = kNoErr;
  while (done < count) {
    std::size_t chunk = static_cast<std::size_t>(std::min<uint64_t>(count - done, 1u << 30));
    ssize_t n = ::pwrite(fork->fd, static_cast<const char*>(buffer) + done, chunk,
                         static_cast<off_t>(position + done));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      result = ErrnoToResult(errno);
      break;
    }
    if (n == 0) {
      result = kDskFulErr;
      break;
    }
    done += static_cast<uint64_t>(n);
  }
  if (result == kNoErr && (mode & kNoCache))
    ::posix_fadvise(fork->fd, static_cast<off_t>(position), static_cast<off_t>(count),
                    POSIX_FADV_DONTNEED);
  fork->mark = position + done;
  if (actual)
    *actual = done;
  return result;
}

// Volumes ----------------------------------------------------------------------------------------

namespace {

bool ReadSysFlag(const std::string& path) {
  std::string text;
  return ReadSmallFile(path, text, 64) && !text.empty() && text[0] == '1';
}

bool IsRemovableDevice(uint64_t device) {
  if (device == 0)
    return false;
  char link[64];
  std::snprintf(link, sizeof link, "/sys/dev/block/%u:%u", major(device), minor(device));
  char resolved[PATH_MAX];
  if (::realpath(link, resolved) == nullptr)
    return false;
  std::string sys = resolved;
  if (sys.find("/usb") != std::string::npos)
    return true;
  // A partition's flag lives on its disk, one level up.
  return ReadSysFlag(sys + "/removable") || ReadSysFlag(ParentPath(sys) + "/removable");
}

// The name of the process's user, read into storage of the caller's: the
// volumes are described on the main thread and the listing workers at once,
// and getpwuid's one static record would change under a reader.
std::string UserName() {
  std::vector<char> buffer(16384);
  for (;;) {
    passwd record{};
    passwd* found = nullptr;
    const int rc = ::getpwuid_r(::geteuid(), &record, buffer.data(), buffer.size(), &found);
    if (rc == ERANGE && buffer.size() < (size_t(1) << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    return rc == 0 && found != nullptr && found->pw_name != nullptr ? std::string(found->pw_name)
                                                                    : std::string();
  }
}

// Whether the mount point lies where the desktop mounts the user's removable
// media: below /media/$USER or /run/media/$USER.
bool IsUserMediaMount(const std::string& mountPoint) {
  const std::string user = UserName();
  if (user.empty())
    return false;
  for (const char* base : {"/media/", "/run/media/"}) {
    const std::string folder = std::string(base) + user;
    if (mountPoint.size() > folder.size() + 1 && StartsWithPath(mountPoint, folder.c_str()))
      return true;
  }
  return false;
}

// What the mount table and the device tell of a volume, without asking its
// file system.
void DescribeVolume(const Mount& m, VolumeInfo& info) {
  info.refNum = m.refNum;
  info.mountPoint = m.mountPoint;
  info.name = m.mountPoint == "/" ? "/" : NameFromLeaf(LeafOf(m.mountPoint));
  info.source = m.source;
  info.fsType = m.fsType;
  info.device = m.device;
  info.remote = IsRemoteFS(m.fsType);
  info.removable = !info.remote && ((m.source.compare(0, 5, "/dev/") == 0 &&
                                     MountTable::Get().IsRemovable(m.device)) ||
                                    IsUserMediaMount(m.mountPoint));
  info.bound = m.bound;
  info.fsID = IsNativeFS(m.fsType) ? 0 : 1;
  info.driveNumber = 1;
  info.flags = m.readOnly ? uint16_t(kVolSoftwareLock) : uint16_t(0);
  info.totalBytes = 0;
  info.freeBytes = 0;
}

// The sizes the file system reports.
void AddVolumeSpace(const Mount& m, VolumeInfo& info) {
  struct statvfs vfs;
  if (::statvfs(m.mountPoint.c_str(), &vfs) == 0) {
    info.totalBytes = uint64_t(vfs.f_blocks) * vfs.f_frsize;
    info.freeBytes = uint64_t(vfs.f_bavail) * vfs.f_frsize;
    if (vfs.f_flag & ST_RDONLY)
      info.flags |= kVolSoftwareLock;
  }
}

} // namespace

int16_t GetVolumeInfoByIndex(unsigned long index, VolumeInfo& info) {
  if (index == 0)
    return kNsvErr;
  unsigned long n = 0;
  for (const Mount& m : MountTable::Get().Snapshot()) {
    if (m.visible && ++n == index) {
      DescribeVolume(m, info);
      AddVolumeSpace(m, info);
      return kNoErr;
    }
  }
  return kNsvErr;
}

int16_t GetVolumeInfo(int16_t refNum, VolumeInfo& info) {
  Mount m;
  if (!MountTable::Get().FindVolume(refNum, m))
    return kNsvErr;
  DescribeVolume(m, info);
  AddVolumeSpace(m, info);
  return kNoErr;
}

int16_t GetVolumeDescription(int16_t refNum, VolumeInfo& info) {
  Mount m;
  if (!MountTable::Get().FindVolume(refNum, m))
    return kNsvErr;
  DescribeVolume(m, info);
  return kNoErr;
}

int16_t GetVolumeSpace(int16_t refNum, uint64_t& totalBytes, uint64_t& freeBytes) {
  Mount m;
  if (!MountTable::Get().FindVolume(refNum, m))
    return kNsvErr;
  VolumeInfo info;
  AddVolumeSpace(m, info);
  totalBytes = info.totalBytes;
  freeBytes = info.freeBytes;
  return kNoErr;
}

int16_t GetVolumeOf(const Ref& ref, int16_t& refNum) {
  if (int16_t err = CheckRef(ref))
    return err;
  Mount m;
  if (!MountOf(ref.path, m))
    return kNsvErr;
  refNum = m.refNum;
  return kNoErr;
}

int16_t GetVolumeRoot(int16_t refNum, Ref& root) {
  for (const Mount& m : MountTable::Get().Snapshot())
    if (m.refNum == refNum)
      return MakeRef(m.mountPoint.c_str(), root, nullptr);
  return kNsvErr;
}

int16_t GetDefaultFolder(int16_t& refNum, Ref& folder) {
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr)
    return ErrnoToResult(errno);
  if (int16_t err = MakeRef(cwd, folder, nullptr))
    return err;
  return GetVolumeOf(folder, refNum);
}

// Standard folders
// ----------------------------------------------------------------------------------

std::string ResolveAliasPath(const std::string& path) {
  if (path.empty() || path.size() > 1024)
    return path;
  std::string current = path;
  for (int hop = 0; hop < 40; ++hop) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(current.c_str(), target, sizeof target - 1);
    if (n < 0) {
      if (hop == 0)
        return path;
      struct stat st;
      return ::lstat(current.c_str(), &st) == 0 ? current : path;
    }
    std::string next(target, static_cast<std::size_t>(n));
    if (next.empty())
      return path;
    if (next[0] != '/') {
      const std::size_t slash = current.rfind('/');
      next = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + next;
    }
    current = next;
  }
  return path;
}

bool IsPrivateFolder(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

namespace {

std::string EnvPath(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && v[0] == '/' ? std::string(v) : std::string();
}

std::string Home() {
  std::string home = EnvPath("HOME");
  return home.empty() ? "/" : home;
}

std::string XdgPath(const char* name, const char* fallback) {
  std::string v = EnvPath(name);
  return v.empty() ? Home() + fallback : v;
}

std::string PrivateTempFolder() {
  static std::mutex lock;
  static std::string folder;
  std::lock_guard<std::mutex> guard(lock);
  if (!folder.empty() && IsPrivateFolder(folder))
    return folder;
  folder.clear();
  std::string runtime = EnvPath("XDG_RUNTIME_DIR");
  if (!runtime.empty() && IsPrivateFolder(runtime)) {
    std::string mine = runtime + "/kelvra";
    if ((::mkdir(mine.c_str(), 0700) == 0 || errno == EEXIST) && IsPrivateFolder(mine))
      folder = mine;
  }
  if (folder.empty()) {
    std::string base = EnvPath("TMPDIR");
    std::string templ = (base.empty() ? std::string("/tmp") : base) + "/kelvra-XXXXXX";
    if (::mkdtemp(templ.data()) != nullptr)
      folder = templ;
  }
  return folder;
}

int16_t MakeFolders(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0)
    return S_ISDIR(st.st_mode) ? kNoErr : kErrFSNotAFolder;
  if (path == "/" || path.empty())
    return kFnfErr;
  if (int16_t err = MakeFolders(ParentPath(path)))
    return err;
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    return ErrnoToResult(errno);
  return kNoErr;
}

/// One user folder of $XDG_CONFIG_HOME/user-dirs.dirs (a line such as
/// XDG_PICTURES_DIR="$HOME/Pictures"); empty when the file or the line is
/// missing or the value is neither "$HOME/..." nor an absolute path.
std::string UserDirFromConfig(const std::string& key) {
  std::string text;
  if (!ReadSmallFile(XdgPath("XDG_CONFIG_HOME", "/.config") + "/user-dirs.dirs", text, 64 * 1024))
    return std::string();
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
      continue;
    std::size_t eq = start + key.size();
    if (eq >= line.size() || line[eq] != '=' || eq + 1 >= line.size() || line[eq + 1] != '"')
      continue;
    std::string value;
    bool closed = false;
    for (std::size_t i = eq + 2; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        value += line[++i];
      } else if (line[i] == '"') {
        closed = true;
        break;
      } else {
        value += line[i];
      }
    }
    if (!closed || value.find('\0') != std::string::npos)
      continue;
    if (value == "$HOME" || value.compare(0, 6, "$HOME/") == 0)
      value = Home() + value.substr(5);
    if (value.empty() || value[0] != '/')
      continue;
    while (value.size() > 1 && value.back() == '/')
      value.pop_back();
    return value;
  }
  return std::string();
}

std::string UserDir(const char* key, const char* fallbackLeaf) {
  std::string path = UserDirFromConfig(key);
  return path.empty() ? Home() + "/" + fallbackLeaf : path;
}

/// The current user's home folder from the password database.
std::string PasswordHome() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
         buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/')
    return std::string();
  return found->pw_dir;
}

std::string FirstDataDir() {
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  if (dirs != nullptr && dirs[0] == '/') {
    std::string all = dirs;
    return all.substr(0, all.find(':'));
  }
  return "/usr/local/share";
}

} // namespace

int16_t FindFolder(int16_t domainOrVolume, uint32_t type, bool create, Ref& out) {
  std::string path;
  const bool onVolume = domainOrVolume != kOnAppropriateDisk && domainOrVolume != kLocalDomain &&
                        domainOrVolume != kUserDomain;
  if (type == FourCC("macs")) {
    path = "/";
  } else if (type == FourCC("temp") || type == FourCC("utmp") || type == FourCC("flnt")) {
    path = PrivateTempFolder();
    if (path.empty())
      return kIoErr;
    if (type == FourCC("flnt"))
      path += "/Cleanup At Startup";
  } else if (type == FourCC("trsh")) {
    path = XdgPath("XDG_DATA_HOME", "/.local/share") + "/Trash/files";
  } else if (onVolume) {
    return kFnfErr;
  } else if (type == FourCC("pref")) {
    path = XdgPath("XDG_CONFIG_HOME", "/.config");
  } else if (type == FourCC("cach")) {
    path = XdgPath("XDG_CACHE_HOME", "/.cache");
  } else if (type == FourCC("asup")) {
    path =
        domainOrVolume == kLocalDomain ? FirstDataDir() : XdgPath("XDG_DATA_HOME", "/.local/share");
  } else if (type == FourCC("font")) {
    path = XdgPath("XDG_DATA_HOME", "/.local/share") + "/fonts";
  } else if (type == FourCC("desk")) {
    path = UserDir("XDG_DESKTOP_DIR", "Desktop");
  } else if (type == FourCC("docs")) {
    path = UserDir("XDG_DOCUMENTS_DIR", "Documents");
  } else if (type == FourCC("pdoc")) {
    path = UserDir("XDG_PICTURES_DIR", "Pictures");
  } else if (type == FourCC("cusr")) {
    path = PasswordHome();
    if (path.empty())
      return kFnfErr;
  } else if (type == FourCC("apps")) {
    path = "/usr/share/applications";
  } else {
    // Folder kinds that Linux has no place for share the private folder.
    path = PrivateTempFolder();
    if (path.empty())
      return kIoErr;
  }
  if (create) {
    if (int16_t err = MakeFolders(path))
      return err;
  }
  bool isFolder = false;
  if (int16_t err = MakeRef(path.c_str(), out, &isFolder))
    return err;
  if (!isFolder)
    return kErrFSNotAFolder;
  if (onVolume) {
    int16_t volume = 0;
    if (GetVolumeOf(out, volume) != kNoErr || volume != domainOrVolume) {
      out = Ref();
      return kNsvErr;
    }
  }
  return kNoErr;
}

// URLs
// ------------------------------------------------------------------------------------------------

namespace {

int16_t StartDesktopOpener(const std::string& url, void*) {
  std::string copy = url;
  char program[] = "xdg-open";
  char* argv[] = {program, copy.data(), nullptr};
  pid_t pid;
  int rc = ::posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
  if (rc != 0)
    return ErrnoToResult(rc);
  std::thread([pid] {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return kNoErr;
}

std::mutex gLauncherLock; // guards the two below
URLLauncher gLauncher = StartDesktopOpener;
void* gLauncherData = nullptr;

} // namespace

void SetURLLauncher(URLLauncher launcher, void* data) {
  std::lock_guard<std::mutex> guard(gLauncherLock);
  gLauncher = launcher != nullptr ? launcher : StartDesktopOpener;
  gLauncherData = launcher != nullptr ? data : nullptr;
}

int16_t OpenURL(const std::string& url) {
  std::string scheme;
  std::size_t colon = url.find(':');
  if (colon == std::string::npos)
    return kParamErr;
  for (std::size_t i = 0; i < colon; ++i)
    scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
  if (scheme != "http" && scheme != "https" && scheme != "mailto")
    return kParamErr;
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7F)
      return kParamErr;
  URLLauncher launcher;
  void* data;
  {
    std::lock_guard<std::mutex> guard(gLauncherLock);
    launcher = gLauncher;
    data = gLauncherData;
  }
  return launcher(url, data);
}

} // namespace plat::fs
