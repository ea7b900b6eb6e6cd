//===- platform/fs/PlatFS.h - File references, catalogue, forks, volumes --===//
//
// The file-system calls the framework makes, answered on Linux with the
// File Manager's result codes (0 success, -43 missing item, -48 exists, ...).
// Nothing here throws; every call answers a code.
//
// Substitutes, where Linux has no notion of what the caller asks:
//
//   Ref            a canonical path plus the device and inode it had when
//                  the reference was made. Two references are equal when
//                  device and inode match. A reference whose path now names
//                  another object (or nothing) answers -43, like a
//                  reference to a deleted item. An empty Ref names nothing.
//   names          the Unicode name of an item is its POSIX leaf with ":"
//                  read as "/" (and "/" in a given name stored as ":"), as
//                  the system did on its own volumes. Names "", "." and
//                  ".." and names holding NUL are rejected (-37).
//   node ids       the inode, cut to 32 bits; a volume root has node id 2
//                  and parent id 1, and no other item answers 0, 1 or 2.
//   volume root    a mount point (or "/").
//   dates          UTC since 1 January 1904 in 1/65536 s. Creation is the
//                  birth time where the file system records one, else the
//                  modification time. Linux cannot set a birth time, so a
//                  creation date given to SetCatalogInfo (a file replaced
//                  by a rewritten copy keeps its old one that way) lives in
//                  the extended attribute "user.kelvra.creationDate" (8
//                  bytes, big-endian), which reads prefer. Backup dates
//                  are 0.
//   Finder info    32 bytes (Finder information then extended Finder
//                  information) in the extended attribute
//                  "user.com.apple.FinderInfo"; zeros when absent.
//   resource fork  the extended attribute "user.com.apple.ResourceFork";
//                  every file has one (empty when absent), as on the
//                  original volumes. Where the file system takes no user
//                  extended attributes, both live in an AppleDouble file
//                  "._<name>" beside the item.
//   listing        "._" files are never listed.
//   volumes        every mount of /proc/self/mountinfo has a reference
//                  number (-100, -101, ... in order of first sight); the
//                  mounted-volume index counts "/" first, then the mounts a
//                  person would call a disk: block devices, network and
//                  FUSE file systems, and anything under /media, /mnt or
//                  /run/media. Removable: the block device or its disk is
//                  marked removable or hangs off a USB bus. Remote: network
//                  file-system types. External: every file system that is
//                  not a Linux disk format (FAT, NTFS, optical, HFS, remote
//                  ...). Busy (files open) is never reported. A read-only
//                  mount sets the software-lock bit 0x8000.
//   standard       see FindFolder below; every folder the system would make
//   folders        is made 0700.
//   positions      positioning past the end of a fork answers -40; a read
//                  that runs past the end moves what it could and answers
//                  -39; a write moves every byte or fails.
//
// Thread-safe: the fork table and the volume table have their own locks.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_FS_PLATFS_H
#define PLATFORM_FS_PLATFS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct stat;

namespace plat::fs {

// Result codes ---------------------------------------------------------------

enum : int16_t {
  kNoErr = 0,
  kDirFulErr = -33,
  kDskFulErr = -34,
  kNsvErr = -35,
  kIoErr = -36,
  kBdNamErr = -37,
  kFnOpnErr = -38,
  kEofErr = -39,
  kPosErr = -40,
  kTmfoErr = -42,
  kFnfErr = -43,
  kWPrErr = -44,
  kFLckdErr = -45,
  kFBsyErr = -47,
  kDupFNErr = -48,
  kParamErr = -50,
  kPermErr = -54,
  kWrPermErr = -61,
  kDirNFErr = -120,
  kNotAFileErr = -1302,
  kDiffVolErr = -1303,
  kErrFSNotAFolder = -1407,
  kErrFSNameTooLong = -1410,
  kErrFSNoMoreItems = -1417,
  kErrFSQuotaExceeded = -1425,
};

/// The File Manager code for an errno value (-36 for anything unlisted).
int16_t ErrnoToResult(int err);

// Whole small files ----------------------------------------------------------

/// Reads a regular file of at most cap bytes, without following a symbolic
/// link in its last component. False when it is missing, not a regular
/// file, larger than cap or unreadable.
bool ReadSmallFile(const std::string& path, std::string& out, uint64_t cap);

/// Replaces the file called leaf in folder with exactly size bytes: writes
/// a temporary file beside it, flushes it to the disk and renames it over
/// the old one, so a failure never leaves a partial file. The new file
/// keeps everything of the old one but its bytes: its permissions and
/// every extended attribute (Finder information and resource fork among
/// them; an AppleDouble companion stays, as it goes by the name); with no
/// old file it gets newMode. A locked old file is refused with -54, as a
/// read-write open refuses it. leaf must be one path component (no "/",
/// not "", "." or ".."): -37 otherwise. On failure the old file is left as
/// it was.
int16_t ReplaceFileContents(const std::string& folder, const std::string& leaf, const void* data,
                            std::size_t size, unsigned newMode = 0600);

// References -------------------------------------------------------------------

struct Ref {
  std::string path; // absolute, canonical; empty: names nothing
  uint64_t device = 0;
  uint64_t inode = 0;

  bool IsNull() const { return path.empty(); }
  /// Same device and inode (an empty reference equals nothing).
  bool SameObject(const Ref& other) const {
    return !IsNull() && !other.IsNull() && device == other.device && inode == other.inode;
  }
};

/// Resolves a path (every symbolic link followed). isFolder may be null.
int16_t MakeRef(const char* path, Ref& out, bool* isFolder);
/// The child called name (UTF-8, Unicode-name form) in parent; must exist.
/// The leaf is not followed when it is a symbolic link.
int16_t MakeChildRef(const Ref& parent, const std::string& name, Ref& out);
/// 0 when the reference still names the object it was made for.
int16_t CheckRef(const Ref& ref);
/// 0 when both name the same object; -43 when either names nothing.
int16_t CompareRefs(const Ref& a, const Ref& b);

/// The POSIX leaf for a Unicode name ("/" becomes ":"); false for names
/// that cannot be a leaf.
bool LeafFromName(const std::string& name, std::string& leaf);
/// The Unicode name of a POSIX leaf (":" becomes "/").
std::string NameFromLeaf(const std::string& leaf);

// Catalogue information ------------------------------------------------------

enum CatalogMask : uint32_t {
  kCatInfoTextEncoding = 0x0001,
  kCatInfoNodeFlags = 0x0002,
  kCatInfoVolume = 0x0004,
  kCatInfoParentDirID = 0x0008,
  kCatInfoNodeID = 0x0010,
  kCatInfoCreateDate = 0x0020,
  kCatInfoContentMod = 0x0040,
  kCatInfoAttrMod = 0x0080,
  kCatInfoAccessDate = 0x0100,
  kCatInfoBackupDate = 0x0200,
  kCatInfoPermissions = 0x0400,
  kCatInfoFinderInfo = 0x0800,
  kCatInfoFinderXInfo = 0x1000,
  kCatInfoValence = 0x2000,
  kCatInfoDataSizes = 0x4000,
  kCatInfoRsrcSizes = 0x8000,
};

enum NodeFlags : uint16_t {
  kNodeLocked = 0x0001,
  kNodeIsDirectory = 0x0010,
};

constexpr uint32_t kRootParentID = 1;
constexpr uint32_t kRootFolderID = 2;

struct CatalogInfo {
  uint16_t nodeFlags = 0;
  int16_t volume = 0;
  uint32_t parentDirID = 0;
  uint32_t nodeID = 0;
  uint64_t createDate = 0; // 1904-based, 1/65536 s
  uint64_t contentModDate = 0;
  uint64_t attributeModDate = 0;
  uint64_t accessDate = 0;
  uint64_t backupDate = 0;
  uint32_t userID = 0;
  uint32_t groupID = 0;
  uint16_t mode = 0;
  uint8_t finderInfo[16] = {};
  uint8_t extFinderInfo[16] = {};
  uint32_t valence = 0; // items in a folder
  uint64_t dataLogicalSize = 0;
  uint64_t dataPhysicalSize = 0;
  uint64_t rsrcLogicalSize = 0;
  uint64_t rsrcPhysicalSize = 0;
};

/// Fills the fields of mask. name (Unicode form) and parent may be null.
int16_t GetCatalogInfo(const Ref& ref, uint32_t mask, CatalogInfo* info, std::string* name,
                       Ref* parent);
/// Writes the fields of mask that Linux can keep: the creation date (see
/// dates above), permissions (the mode; owner and group where the process
/// may give them), Finder information, content modification and access
/// dates. Others are ignored.
int16_t SetCatalogInfo(const Ref& ref, uint32_t mask, const CatalogInfo& info);

/// Times since 1904 in 1/65536 s.
uint64_t DateFromUnix(int64_t seconds, long nanoseconds);
void DateToUnix(uint64_t date, int64_t& seconds, long& nanoseconds);
/// The current time in the same form.
uint64_t CurrentDate();

// Making, deleting, listing ------------------------------------------------------

/// Makes a folder (0777 less the umask) or an empty file (0666 less the
/// umask) called name in parent; -48 when the name is taken.
int16_t CreateFolder(const Ref& parent, const std::string& name, Ref* out);
int16_t CreateFile(const Ref& parent, const std::string& name, Ref* out);
/// Deletes a file or an empty folder (-47 when not empty), and its
/// AppleDouble companion.
int16_t DeleteObject(const Ref& ref);

struct DirEntry {
  Ref ref;
  std::string name; // Unicode form
  bool isFolder = false;
  bool isLink = false; // a symbolic link (its status read without following it)
  /// Its type and permission bits, from the same status.
  uint32_t mode = 0;
  /// Whether it is a volume's root (on another device than its folder, or
  /// a mount point on the same one): 1 or 0 in a pass opened with
  /// kReadAhead, -1 (not asked) in any other.
  int8_t volumeRoot = -1;
};

/// Lists a folder in batches. Next answers -1417 once nothing is left.
///
/// The status of every entry (read without following a link, to give its
/// reference and folder bit) is kept on the calling thread until the
/// iterator's Next after next (so a caller may still be working through a
/// batch when it reads the next one) or its Close: the calls here made on
/// that thread meanwhile
/// about one of those entries (its type, dates, size, mode, whether it is
/// a link, its extended attribute names, its write access; the last two
/// read when first asked) answer from it instead of reading it again. A
/// call here that changes an item forgets it. Another iterator's pass on
/// that thread meanwhile (a listing that lists one of its entries) keeps
/// its own beside them: the outer pass's statuses still answer during it
/// and after its Close.
///
/// Opened with kReadAhead (a pass that reads every entry's attributes, such
/// as a folder listing), once a batch came back full the next one is read
/// on a reader thread while the caller works on this one; with
/// kReadAttributes too (a caller that asks them of every entry), each
/// entry's attribute names and write access are read with its status.
/// A change made here meanwhile, on any thread, has that batch's statuses
/// read again when it is handed out.
class FolderIterator {
public:
  enum Option : unsigned { kReadAhead = 1, kReadAttributes = 2 };

  FolderIterator() = default;
  ~FolderIterator();
  FolderIterator(const FolderIterator&) = delete;
  FolderIterator& operator=(const FolderIterator&) = delete;

  int16_t Open(const Ref& folder, unsigned options = 0);
  /// Appends at most maxCount entries.
  int16_t Next(std::size_t maxCount, std::vector<DirEntry>& out);
  void Close();

  struct Ahead;

private:
  void* fDir = nullptr;
  Ref fFolder;
  unsigned fOptions = 0;
  std::shared_ptr<Ahead> fAhead;
  uint64_t fPass = 0; // this opening's number, 0 when closed
};

// Reading statuses once --------------------------------------------------------

/// While one lives on a thread, the calls here made on that thread read an
/// item's status (lstat), its extended attribute names, the mount table and
/// a folder's ".hidden" list at most once for the last few items asked
/// about, and answer later questions from what they read. For a pass over
/// a folder's entries that only reads: a call here that changes an item
/// forgets everything kept. Scopes nest; what is kept goes when the
/// outermost ends.
class StatusReuseScope {
public:
  StatusReuseScope();
  ~StatusReuseScope();
  StatusReuseScope(const StatusReuseScope&) = delete;
  StatusReuseScope& operator=(const StatusReuseScope&) = delete;
};

/// lstat of path: 0 with out filled, else the errno of the failure. Kept
/// statuses answer it as above.
int LStatus(const std::string& path, struct ::stat& out);

// Forks ---------------------------------------------------------------------

enum PositionMode : uint16_t {
  kFSAtMark = 0,
  kFSFromStart = 1,
  kFSFromLEOF = 2,
  kFSFromMark = 3,
};
enum CacheMode : uint16_t {
  kPleaseCache = 0x10,
  kNoCache = 0x20,
};

enum ForkPermission : int8_t {
  kRdPerm = 1,
  kRdWrPerm = 3,
};

/// Opens the data fork (resource false) or the resource fork of a file;
/// fork receives a number (0 or more) used by the other calls.
int16_t OpenFork(const Ref& file, bool resource, int8_t permission, int16_t& fork);
int16_t CloseFork(int16_t fork);
int16_t GetForkSize(int16_t fork, uint64_t& size);
/// Shortens or extends (with zero bytes); the mark follows a shortening.
int16_t SetForkSize(int16_t fork, uint16_t mode, int64_t offset);
int16_t GetForkPosition(int16_t fork, uint64_t& position);
int16_t SetForkPosition(int16_t fork, uint16_t mode, int64_t offset);
/// Moves the mark by the bytes moved. actual may be null.
int16_t ReadFork(int16_t fork, uint16_t mode, int64_t offset, uint64_t count, void* buffer,
                 uint64_t* actual);
int16_t WriteFork(int16_t fork, uint16_t mode, int64_t offset, uint64_t count, const void* buffer,
                  uint64_t* actual);

// Volumes ---------------------------------------------------------------------

enum VolumeAttributes : uint16_t {
  kVolFilesOpen = 0x0040,
  kVolHardwareLock = 0x0080,
  kVolSoftwareLock = 0x8000,
};

struct VolumeInfo {
  int16_t refNum = 0;
  std::string name;       // last segment of the mount point ("/" for the root)
  std::string mountPoint; // path of the root folder
  std::string source;     // what is mounted (device, server share ...)
  std::string fsType;
  uint64_t device = 0;
  uint16_t flags = 0;
  uint32_t driveNumber = 0; // not 0 while mounted
  uint32_t fsID = 0;        // 0 for Linux disk formats
  bool removable = false; // a removable device, or mounted below /media/$USER
  bool remote = false;
  bool bound = false; // a folder of a file system mounted here, not its root
  uint64_t totalBytes = 0;
  uint64_t freeBytes = 0;
};

/// The index-th (1-based) mounted volume; -35 past the last.
int16_t GetVolumeInfoByIndex(unsigned long index, VolumeInfo& info);
int16_t GetVolumeInfo(int16_t refNum, VolumeInfo& info);
/// GetVolumeInfo without asking the volume's file system, for questions
/// asked of every folder of a listing: the byte counts are 0 and the lock
/// flag comes from the mount table ("ro" among the mount's or the file
/// system's options). Whether the device is removable is asked of the
/// system once per device until the mount table changes.
int16_t GetVolumeDescription(int16_t refNum, VolumeInfo& info);
/// The byte counts of the volume alone (total and free, as GetVolumeInfo
/// gives them), for a check repeated while files are written: nothing else
/// of the volume is described.
int16_t GetVolumeSpace(int16_t refNum, uint64_t& totalBytes, uint64_t& freeBytes);
/// The volume holding the item.
int16_t GetVolumeOf(const Ref& ref, int16_t& refNum);
int16_t GetVolumeRoot(int16_t refNum, Ref& root);
/// The current folder of the process and its volume.
int16_t GetDefaultFolder(int16_t& refNum, Ref& folder);

// AppleDouble files ------------------------------------------------------------

/// Reads the Finder information (at most 32 bytes) and the resource fork
/// of an AppleDouble file's bytes; false when they are not one. Either
/// pointer may be null.
bool ParseAppleDouble(const std::string& bytes, std::string* finderInfo, std::string* resource);
/// An AppleDouble file holding both (Finder information padded to 32).
std::string BuildAppleDouble(const std::string& finderInfo, const std::string& resource);

// Standard folders -------------------------------------------------------------

enum Domain : int16_t {
  kOnAppropriateDisk = -32767,
  kLocalDomain = -32765,
  kUserDomain = -32763,
};

/// The folder of a type on a domain or volume:
///   'macs' /   'apps' /usr/share/applications   'font' $XDG_DATA_HOME/fonts
///   'pref' $XDG_CONFIG_HOME   'cach' $XDG_CACHE_HOME
///   'desk', 'docs', 'pdoc' the desktop, documents and pictures folders of
///   the user's XDG folder list ($XDG_CONFIG_HOME/user-dirs.dirs, keys
///   XDG_DESKTOP_DIR, XDG_DOCUMENTS_DIR, XDG_PICTURES_DIR), else ~/Desktop,
///   ~/Documents, ~/Pictures   'cusr' the user's home folder from the
///   password database
///   'trsh' $XDG_DATA_HOME/Trash/files   'asup' (user) $XDG_DATA_HOME,
///   (local) the first of $XDG_DATA_DIRS
///   'temp', 'utmp', 'flnt' and the rest: the user's private temporary
///   folder ($XDG_RUNTIME_DIR/kelvra when that is private, else a fresh
///   0700 folder under $TMPDIR or /tmp), 'flnt' its "Cleanup At Startup".
/// Given a volume reference number, only 'macs', 'temp', 'utmp', 'flnt'
/// and 'trsh' are found, and only on the volume that holds them (-35
/// otherwise). create makes a missing folder (and its parents).
int16_t FindFolder(int16_t domainOrVolume, uint32_t folderType, bool create, Ref& out);

// URLs ------------------------------------------------------------------------------

/// Hands an http, https or mailto URL to the launcher (by default the
/// desktop's opener, xdg-open, in a child process, no shell). Other
/// schemes and URLs holding control characters answer -50 and reach no
/// launcher.
int16_t OpenURL(const std::string& url);

/// What OpenURL hands an accepted URL to; answers a result code.
using URLLauncher = int16_t (*)(const std::string& url, void* data);
/// Replaces the launcher; null restores the desktop's opener. Lets a test
/// see which URLs would be opened without starting anything.
void SetURLLauncher(URLLauncher launcher, void* data);

} // namespace plat::fs

#endif
