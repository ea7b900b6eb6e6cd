//===- platform/fs/PlatItems.cpp - Locks, hidden items, links, name rules -===//
#include "platform/fs/PlatItems.h"

#include "platform/fs/PlatFSInternal.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::fs {
namespace {

using namespace internal;

constexpr uint32_t kCaseFoldFlag = 0x40000000; // FS_CASEFOLD_FL

// The flags sit big-endian in bytes 8 and 9 of the Finder information, whatever the host's byte
// order: bytes 0x40 and 0x00 give 0x4000, the invisible bit.
uint16_t FinderFlags(const CatalogInfo& info) {
  return static_cast<uint16_t>((info.finderInfo[8] << 8) | info.finderInfo[9]);
}

// Reads the whole Finder information, changes the one bit and writes all of it back, so the other
// flags and fields keep their values.
int16_t SetFinderInvisible(const Ref& ref, bool invisible) {
  const StatusChange change;
  CatalogInfo info;
  if (int16_t err = GetCatalogInfo(ref, kCatInfoFinderInfo, &info, nullptr, nullptr))
    return err;
  uint16_t flags = FinderFlags(info);
  // A bit that already has the wanted value costs no write.
  if (((flags & kFinderInvisible) != 0) == invisible)
    return kNoErr;
  flags = invisible ? (flags | kFinderInvisible) : (flags & ~kFinderInvisible);
  info.finderInfo[8] = static_cast<uint8_t>(flags >> 8);
  info.finderInfo[9] = static_cast<uint8_t>(flags);
  return SetCatalogInfo(ref, kCatInfoFinderInfo, info);
}

} // namespace

// Locks ----------------------------------------------------------------------------

int16_t GetLocked(const Ref& ref, bool& locked) {
  locked = false;
  struct stat st;
  if (int16_t err = StatRef(ref, st))
    return err;
  locked = IsLockedMode(st.st_mode);
  return kNoErr;
}

int16_t SetLocked(const Ref& ref, bool locked) {
  const StatusChange change;
  struct stat st;
  if (int16_t err = StatRef(ref, st))
    return err;
  // chmod follows links, so going on here would change the mode of the link's target.
  if (S_ISLNK(st.st_mode))
    return kNoErr;
  if (IsLockedMode(st.st_mode) == locked)
    return kNoErr;
  // Locking 0775 gives 0555; unlocking that gives 0755, since the group's write bit is not
  // remembered. The mask 07777 keeps the set-id and sticky bits and drops the file type.
  const mode_t mode = locked ? (st.st_mode & 07777 & ~0222) : ((st.st_mode & 07777) | 0200);
  if (::chmod(ref.path.c_str(), mode) != 0)
    return ErrnoToResult(errno);
  return kNoErr;
}

int16_t SetMode(const Ref& ref, uint16_t mode) {
  const StatusChange change;
  struct stat st;
  if (int16_t err = StatRef(ref, st))
    return err;
  // Unlike SetLocked, which answers 0 for a link, a mode asked for a link is an error, as chmod
  // would reach the target.
  if (S_ISLNK(st.st_mode))
    return kParamErr;
  // The mask lets a caller pass a full st_mode: 0100644 sets 0644.
  if (::chmod(ref.path.c_str(), mode & 07777) != 0)
    return ErrnoToResult(errno);
  return kNoErr;
}

// Hidden items --------------------------------------------------------------------------

namespace {

/// The names of the folder's ".hidden" file as they are now.
int16_t ReadHiddenListNow(const std::string& folderPath, std::vector<std::string>& leaves) {
  std::string bytes;
  const std::string path = JoinPath(folderPath, ".hidden");
  struct stat st;
  // A folder without the file simply lists nothing; other failures are reported.
  if (const int err = LStatErrno(path, st))
    return err == ENOENT ? int16_t(kNoErr) : ErrnoToResult(err);
  if (!ReadSmallFile(path, bytes, kMaxHiddenListBytes))
    return kIoErr;
  std::size_t start = 0;
  // Blank lines are skipped, a carriage return before the newline is dropped, and the last line
  // needs no newline: "a\r\n\nb" gives "a" and "b".
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos)
      end = bytes.size();
    std::string leaf = bytes.substr(start, end - start);
    if (!leaf.empty() && leaf.back() == '\r')
      leaf.pop_back();
    if (!leaf.empty())
      leaves.push_back(std::move(leaf));
    start = end + 1;
  }
  return kNoErr;
}

} // namespace

int16_t ReadHiddenList(const std::string& folderPath, std::vector<std::string>& leaves) {
  int16_t kept = kNoErr;
  if (KeptHiddenList(folderPath, leaves, kept))
    return kept;
  // Read into a vector of its own, because leaves may already hold names from the caller and only
  // this folder's names may be kept. The result code is kept with them.
  std::vector<std::string> read;
  const int16_t err = ReadHiddenListNow(folderPath, read);
  KeepHiddenList(folderPath, read, err);
  leaves.insert(leaves.end(), read.begin(), read.end());
  return err;
}

int16_t GetHidden(const Ref& ref, bool& hidden) {
  hidden = false;
  if (int16_t err = CheckRef(ref))
    return err;
  const std::string leaf = LeafOf(ref.path);
  // The tests run from the cheapest up: the leaf itself, then the folder's list, then the Finder
  // flags.
  if (!leaf.empty() && leaf[0] == '.' && ref.path != "/") {
    hidden = true;
    return kNoErr;
  }
  // The folder's list as read before in this scope is looked at in place
  // (each of a folder's items is asked about in turn).
  const std::size_t slash = ref.path.rfind('/');
  // The same folder ParentPath gives, but as a view into ref.path without a copy: "/a/b" gives
  // "/a", and "/a" gives "/".
  const std::string_view folder = slash == std::string::npos || slash == 0
                                      ? std::string_view("/")
                                      : std::string_view(ref.path).substr(0, slash);
  bool listedHere = false;
  if (!KeptHiddenListHolds(folder, leaf, listedHere)) {
    std::vector<std::string> listed;
    // The result code is dropped on purpose of the answer: a list that cannot be read counts as
    // holding no names, and the Finder flag decides.
    ReadHiddenList(ParentPath(ref.path), listed);
    listedHere = std::find(listed.begin(), listed.end(), leaf) != listed.end();
  }
  if (listedHere) {
    hidden = true;
    return kNoErr;
  }
  CatalogInfo info;
  // Finder information that cannot be read leaves the item visible and the call still answers 0.
  if (GetCatalogInfo(ref, kCatInfoFinderInfo, &info, nullptr, nullptr) == kNoErr)
    hidden = (FinderFlags(info) & kFinderInvisible) != 0;
  return kNoErr;
}

int16_t SetHidden(const Ref& ref, bool hidden) {
  const StatusChange change;
  if (int16_t err = CheckRef(ref))
    return err;
  const std::string folder = ParentPath(ref.path);
  const std::string leaf = LeafOf(ref.path);
  std::vector<std::string> listed;
  // Stopping here matters: the list is rewritten whole below, so going on without its names would
  // lose them.
  if (int16_t err = ReadHiddenList(folder, listed))
    return err;
  const bool isListed = std::find(listed.begin(), listed.end(), leaf) != listed.end();
  const bool dotted = !leaf.empty() && leaf[0] == '.';
  // A dotted leaf is hidden already and needs no entry, yet one that is listed is still dropped
  // when shown.
  const bool add = hidden && !isListed && !dotted;
  const bool drop = !hidden && isListed;
  if (add)
    listed.push_back(leaf);
  // Removes every occurrence, as a list edited elsewhere may name the leaf twice.
  if (drop)
    listed.erase(std::remove(listed.begin(), listed.end(), leaf), listed.end());
  if (add || drop) {
    const std::string path = JoinPath(folder, ".hidden");
    // An emptied list removes the file; one that is already gone is just as good.
    if (listed.empty()) {
      if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return ErrnoToResult(errno);
    } else {
      std::string bytes;
      for (const std::string& l : listed)
        bytes += l + "\n";
      if (int16_t err = ReplaceFileContents(folder, ".hidden", bytes.data(), bytes.size(), 0644))
        return err;
    }
  }
  // A symbolic link cannot carry Finder information; the list suffices.
  if (!IsSymbolicLink(ref)) {
    int16_t err = SetFinderInvisible(ref, hidden);
    // Hiding succeeds without the Finder bit, since the dot or the list already hides the item.
    // Showing must report the failure, because a bit left set would make GetHidden answer true
    // again.
    if (err != kNoErr && !hidden)
      return err;
  }
  return kNoErr;
}

// Symbolic links -------------------------------------------------------------------------

bool IsSymbolicLink(const Ref& ref) {
  struct stat st;
  // StatRef does not follow the link, so the link itself is seen; a reference that fails the check
  // answers false.
  return StatRef(ref, st) == kNoErr && S_ISLNK(st.st_mode);
}

int16_t ResolveLink(const Ref& link, Ref& target, bool* isFolder) {
  if (int16_t err = CheckRef(link))
    return err;
  return MakeRef(link.path.c_str(), target, isFolder);
}

int16_t MakeSymbolicLink(const Ref& folder, const std::string& name, const std::string& targetPath,
                         Ref* out) {
  const StatusChange change;
  std::string leaf;
  // An embedded NUL would silently cut the target short in c_str(). The target need not exist.
  if (!LeafFromName(name, leaf) || targetPath.empty() || targetPath.find('\0') != std::string::npos)
    return kBdNamErr;
  // NAME_MAX counts bytes, not characters: 128 two-byte letters make 256 bytes, over Linux's limit
  // of 255.
  if (leaf.size() > NAME_MAX)
    return kErrFSNameTooLong;
  if (int16_t err = CheckRef(folder))
    return err;
  const std::string path = JoinPath(folder.path, leaf);
  // symlink never replaces: an existing item answers EEXIST untouched.
  if (::symlink(targetPath.c_str(), path.c_str()) != 0)
    return ErrnoToResult(errno);
  // RefAtPath does not follow the leaf, so out refers to the new link and not to its target.
  return out ? RefAtPath(path, *out) : int16_t(kNoErr);
}

// Letter case ----------------------------------------------------------------------------

bool IsCaseInsensitiveFolder(const Ref& folder) {
  int16_t volume = 0;
  VolumeInfo info;
  if (GetVolumeOf(folder, volume) == kNoErr && GetVolumeDescription(volume, info) == kNoErr) {
    static const char* const kFolding[] = {"vfat", "msdos", "exfat", "hfs",       "hfsplus",
                                           "cifs", "smb3",  "smbfs", "fuse.exfat"};
    for (const char* type : kFolding)
      if (info.fsType == type)
        return true;
  }
  // Reached when the type is not in the table or could not be found out: the folder's own flag
  // then decides, and a folder that cannot be opened counts as case-sensitive.
  int fd = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return false;
  unsigned int flags = 0;
  // A file system that does not support this ioctl fails it, which also means no folding.
  const bool folding = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & kCaseFoldFlag) != 0;
  ::close(fd);
  return folding;
}

} // namespace plat::fs
