//===- platform/fs/PlatTrash.cpp - The freedesktop Trash ------------------===//
#include "platform/fs/PlatTrash.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs/PlatCopy.h"
#include "platform/fs/PlatFSInternal.h"
#include "platform/fs/PlatItems.h"

namespace plat::fs {
namespace {

using namespace internal;

// DefaultNamer accepts attempts 0 to 10000, so the last name it offers ends in 10001.
constexpr unsigned kMaxAttempts = 10001;

// A relative XDG_DATA_HOME is ignored. Without an absolute HOME the result is the bare
// "/.local/share", which FindTrashFolder recognises and refuses.
std::string DataHome() {
  const char* v = std::getenv("XDG_DATA_HOME");
  if (v != nullptr && v[0] == '/')
    return v;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr && home[0] == '/' ? home : "") + "/.local/share";
}

// lstat examines the path itself, so a symbolic link to a folder answers false.
bool IsOwnPrivateFolder(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// Makes path (and its parents) 0700 where missing; true when it is a
// folder of ours afterwards.
bool MakePrivateFolder(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0)
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
  std::size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !MakePrivateFolder(path.substr(0, slash)))
    return false;
  // EEXIST is accepted because another program may make the folder between the lstat above and
  // this call. What then stands there is unknown, hence the second check of kind and owner below.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    return false;
  return IsOwnPrivateFolder(path);
}

// The slash counts as unreserved so that the separators of a path stay as they are in the Path
// entry.
bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == '~' || c == '/';
}

// Works on bytes, so a UTF-8 character becomes several escapes. Byte 0xC3 gives index 12 and index
// 3, "%C3". The loop variable must be unsigned: a negative char would index outside kHex.
std::string Escape(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (IsUnreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string InfoText(const std::string& originalPath) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  return "[Trash Info]\nPath=" + Escape(originalPath) + "\nDeletionDate=" + date + "\n";
}

// The number goes before the last extension: "photo.jpg" at attempt 1 becomes "photo 2.jpg", and
// "archive.tar.gz" becomes "archive.tar 2.gz". A name whose only dot comes first, such as
// ".profile", counts as having no extension and becomes ".profile 2".
bool DefaultNamer(const std::string& name, unsigned attempt, std::string& out, void*) {
  if (attempt == 0) {
    out = name;
    return true;
  }
  if (attempt >= kMaxAttempts)
    return false;
  std::size_t dot = name.rfind('.');
  if (dot == 0 || dot == std::string::npos)
    dot = name.size();
  out = name.substr(0, dot) + " " + std::to_string(attempt + 1) + name.substr(dot);
  return true;
}

// Reserves leaf in the trash by making its info file exclusively; -48 when
// the name is taken there.
int16_t Reserve(const TrashFolder& trash, const std::string& leaf, const std::string& original,
                std::string& infoPath) {
  // An item can lie in the files folder without an info file, so the exclusive open below would
  // not notice that its name is taken.
  struct stat st;
  if (::lstat(JoinPath(trash.files, leaf).c_str(), &st) == 0)
    return kDupFNErr;
  infoPath = JoinPath(trash.info, leaf + ".trashinfo");
  // O_EXCL lets just one of several programs racing for the same leaf create the info file; the
  // winner holds the name until it removes that file.
  int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return ErrnoToResult(errno);
  const std::string text = InfoText(original);
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // close stands first so that the descriptor is released even after a failed or short write. Its
  // own failure counts too, since some file systems report write errors there.
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    ::unlink(infoPath.c_str());
    return kIoErr;
  }
  return kNoErr;
}

int16_t PutInTrash(const Ref& item, const TrashFolder& trash, bool copy, TrashNamer namer,
                   void* data, std::string& trashedPath) {
  const StatusChange change;
  Ref files;
  if (int16_t err = MakeRef(trash.files.c_str(), files, nullptr))
    return err;
  std::string name;
  if (int16_t err = GetCatalogInfo(item, 0, nullptr, &name, nullptr))
    return err;
  // The info file names the item relative to the volume's root in a
  // volume trash, by its full path in the home trash.
  std::string original = item.path;
  // The comparison includes the slash after topDir, so "/media/usb" does not match
  // "/media/usb2/a". For "/media/usb/docs/a.txt" it leaves "docs/a.txt".
  if (!trash.topDir.empty() && trash.topDir != "/" &&
      original.compare(0, trash.topDir.size() + 1, trash.topDir + "/") == 0)
    original = original.substr(trash.topDir.size() + 1);
  for (unsigned attempt = 0;; ++attempt) {
    std::string candidate, leaf;
    if (!namer(name, attempt, candidate, data))
      return kIoErr;
    // The 10 is the length of ".trashinfo", which must fit in the same file name. With a NAME_MAX
    // of 255, a leaf of 245 bytes passes and one of 246 moves on to the next attempt.
    if (!LeafFromName(candidate, leaf) || leaf.size() + 10 > NAME_MAX)
      continue;
    std::string infoPath;
    int16_t err = Reserve(trash, leaf, original, infoPath);
    if (err == kDupFNErr)
      continue;
    if (err != kNoErr)
      return err;
    err = copy ? CopyObject(item, files, candidate, false, nullptr, nullptr)
               : MoveObject(item, files, candidate, false, nullptr);
    // The name was taken in the files folder after Reserve looked. The reservation is given up
    // before the next name is tried, or an info file without an item would remain.
    if (err == kDupFNErr) {
      ::unlink(infoPath.c_str());
      continue;
    }
    if (err == kNoErr && copy) {
      err = DeleteTree(item);
      if (err != kNoErr) {
        // The original stays; its copy must not linger in the trash.
        Ref copied;
        if (MakeChildRef(files, candidate, copied) == kNoErr)
          DeleteTree(copied);
      }
    }
    if (err != kNoErr) {
      ::unlink(infoPath.c_str());
      return err;
    }
    trashedPath = JoinPath(trash.files, leaf);
    return kNoErr;
  }
}

} // namespace

bool FindTrashFolder(const std::string& topDir, bool create, TrashFolder& out) {
  out = TrashFolder();
  std::string base;
  if (topDir.empty()) {
    base = DataHome() + "/Trash";
    // This exact path means that neither variable gave an absolute folder, so there is no home
    // trash.
    if (base[0] != '/' || base == "/.local/share/Trash")
      return false;
  } else {
    const std::string uid = std::to_string(::geteuid());
    const std::string shared = JoinPath(topDir, ".Trash");
    struct stat st;
    // An administrator's .Trash counts only as a real, sticky folder.
    if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) &&
        (IsOwnPrivateFolder(JoinPath(shared, uid)) ||
         (create && MakePrivateFolder(JoinPath(shared, uid))))) {
      base = JoinPath(shared, uid);
    } else {
      base = JoinPath(topDir, ".Trash-" + uid);
    }
    // A filled topDir later tells PutInTrash to record paths relative to the volume; for the home
    // trash it stays empty.
    out.topDir = topDir;
  }
  const std::string files = base + "/files", info = base + "/info";
  // Both folders are required, because trashing an item puts an entry in each. On failure
  // out.files and out.info stay empty.
  const bool ready = create ? MakePrivateFolder(files) && MakePrivateFolder(info)
                            : IsOwnPrivateFolder(files) && IsOwnPrivateFolder(info);
  if (!ready)
    return false;
  out.files = files;
  out.info = info;
  return true;
}

// Tries the home trash, then the volume's own trash, and copies into the home trash as a last
// resort. The first two must be on the item's device, since a plain rename can't cross devices.
// The namer and its data pass unchanged to whichever is used.
int16_t MoveToTrash(const Ref& item, TrashNamer namer, void* data, std::string& trashedPath) {
  const StatusChange change;
  if (int16_t err = CheckRef(item))
    return err;
  if (namer == nullptr)
    namer = DefaultNamer;
  int16_t volume = 0;
  VolumeInfo vol;
  if (int16_t err = GetVolumeOf(item, volume))
    return err;
  if (int16_t err = GetVolumeInfo(volume, vol))
    return err;
  if (vol.mountPoint == item.path)
    return kFBsyErr; // a volume's root is ejected, not trashed

  TrashFolder home;
  const bool haveHome = FindTrashFolder("", true, home);
  struct stat hs;
  if (haveHome && ::stat(home.files.c_str(), &hs) == 0 && hs.st_dev == item.device)
    return PutInTrash(item, home, false, namer, data, trashedPath);

  TrashFolder own;
  if (FindTrashFolder(vol.mountPoint, true, own)) {
    struct stat os;
    // The device is compared again because a folder found under the mount point may itself lie on
    // another file system.
    if (::stat(own.files.c_str(), &os) == 0 && os.st_dev == item.device)
      return PutInTrash(item, own, false, namer, data, trashedPath);
  }
  if (vol.remote || !haveHome)
    return kNoTrashErr;
  return PutInTrash(item, home, true, namer, data, trashedPath);
}

int16_t PutBack(const std::string& trashedPath, const std::string& formerPath) {
  const StatusChange change;
  const std::string files = ParentPath(trashedPath);
  const std::string leaf = LeafOf(trashedPath);
  if (leaf.empty() || LeafOf(files) != "files")
    return kParamErr;
  // The info file is found from the trashed path alone: ".../Trash/files/a.txt" leads to
  // ".../Trash/info/a.txt.trashinfo". That is why the parent folder had to be called "files".
  const std::string info = JoinPath(JoinPath(ParentPath(files), "info"), leaf + ".trashinfo");
  const std::string formerFolder = ParentPath(formerPath);
  const std::string formerLeaf = LeafOf(formerPath);
  if (formerLeaf.empty() || formerLeaf == "." || formerLeaf == "..")
    return kParamErr;
  Ref item, folder;
  if (int16_t err = MakeRef(trashedPath.c_str(), item, nullptr))
    return err;
  bool isFolder = false;
  if (int16_t err = MakeRef(formerFolder.c_str(), folder, &isFolder))
    return err;
  // The former folder must still exist; it is not made again here.
  if (!isFolder)
    return kDirNFErr;
  const std::string name = NameFromLeaf(formerLeaf);
  int16_t err = MoveObject(item, folder, name, false, nullptr);
  if (err == kDiffVolErr) {
    // Copied here from a volume without a trash of its own: the copy goes
    // back complete under its name before the trash lets go of it.
    CopyControl control;
    control.sync = true;
    err = CopyObject(item, folder, name, false, &control, nullptr);
    if (err == kNoErr)
      err = DeleteTree(item);
  }
  // An error returns before the info file is removed, so an item still in the trash keeps the
  // record of its former path.
  if (err != kNoErr)
    return err;
  ::unlink(info.c_str());
  return kNoErr;
}

} // namespace plat::fs
