//===- core/cachedb/StoreFolders.cpp - The store's data folder on disk ----===//

#include "core/cachedb/StoreFolders.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/runtime/KelvraLog.h"

namespace KelvraCore::StoreFolders {

// IsOurs looks for this name before Reinstall moves a folder. Renaming it would make existing data
// folders count as foreign, and Reinstall would then refuse their location.
const char kMarkerName[] = ".kelvra-node-store";
const char kCacheDirTagName[] = "CACHEDIR.TAG";
// The cache directory tagging convention fixes this text, and it must be the very start of the tag
// file for backup tools to recognise the folder as a cache.
const char kCacheDirTagSignature[] = "Signature: 8a477f597d28d172789f06886806bc55";

namespace {

bool WriteNewFile(const std::string& path, const std::string& text) {
  // An existing file is emptied and rewritten, but a symbolic link at this path makes the open
  // fail, so nothing is written through it.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0)
    return false;
  const char* p = text.data();
  size_t left = text.size();
  // write may take only part of the data, so the loop carries on from where it stopped; a signal
  // merely repeats the call.
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // A delayed write error can surface at close, so its result counts too.
  return ::close(fd) == 0;
}

// The flag lies beside the data folder, as in /c/data.reset for /c/data, so it stays in place when
// the folder is moved aside.
std::string ResetFlagPath(const std::string& dataFolder) { return dataFolder + ".reset"; }

} // namespace

std::string JoinPath(const std::string& folder, const char* leaf) {
  if (!folder.empty() && folder.back() == '/')
    return folder + leaf;
  return folder + "/" + leaf;
}

bool FolderExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat does not follow links, so an entry of whatever type counts, even a folder or a dangling
// link. Reinstall depends on this to notice anything that occupies the location.
bool FileExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool MakeFolders(const std::string& path, bool* created) {
  if (created)
    *created = false;
  if (path.empty())
    return false;
  size_t pos = 0;
  while (pos != std::string::npos) {
    // Searching from pos + 1 skips a leading slash. For /a/b the levels are /a and then /a/b; the
    // last search finds no slash, so substr takes the whole path and the loop ends.
    pos = path.find('/', pos + 1);
    std::string level = path.substr(0, pos);
    if (level.empty() || FolderExists(level))
      continue;
    // EEXIST is tolerated because another process may have made the level in the meantime. The
    // check that follows makes sure that what is there is a folder and not a file.
    if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
      return false;
    if (!FolderExists(level))
      return false;
    if (created)
      *created = true;
  }
  return true;
}

// MakeFresh creates "mysql" as its last step, so its presence shows that the earlier steps were
// finished.
bool IsComplete(const std::string& dataFolder) {
  return FolderExists(dataFolder) && FolderExists(JoinPath(dataFolder, "mysql"));
}

bool IsOurs(const std::string& dataFolder) {
  struct stat st;
  return ::lstat(JoinPath(dataFolder, kMarkerName).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The parent folder must exist and the data folder must not, since mkdir fails on an existing
// name. After a failure the pieces made so far stay behind for a later Reinstall to deal with.
bool MakeFresh(const std::string& dataFolder) {
  // The marker comes first and "mysql" last: a run that dies on the way
  // leaves a folder that is ours and not complete, which the next start
  // replaces, or an empty one.
  if (::mkdir(dataFolder.c_str(), 0700) != 0)
    return false;
  if (!WriteNewFile(JoinPath(dataFolder, kMarkerName), "Kelvra node store\n"))
    return false;
  std::string tag = std::string(kCacheDirTagSignature) +
                    "\n# This file is a cache directory tag created by Kelvra.\n"
                    "# For information about cache directory tags see https://bford.info/cachedir/\n";
  if (!WriteNewFile(JoinPath(dataFolder, kCacheDirTagName), tag))
    return false;
  return ::mkdir(JoinPath(dataFolder, "mysql").c_str(), 0700) == 0;
}

bool MoveAside(const std::string& dataFolder, std::string* movedTo) {
  std::time_t now = std::time(nullptr);
  struct tm parts;
  localtime_r(&now, &parts);
  char stamp[32];
  std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &parts);
  std::string base = dataFolder;
  // Without this, /c/data/ would give a target inside the folder itself. With it, the result is a
  // sibling such as /c/data-20240305-140709.
  while (base.size() > 1 && base.back() == '/')
    base.pop_back();
  base += "-";
  base += stamp;
  // Two moves within one second would get the same stamp, so -1 to -99 are tried after the bare
  // name. Only a name already taken leads to the next try; other errors end the search at once.
  for (int n = 0; n < 100; ++n) {
    std::string target = n == 0 ? base : base + "-" + std::to_string(n);
    // Never over an existing name: renameat2 without replace.
    if (::renameat2(AT_FDCWD, dataFolder.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      if (movedTo)
        *movedTo = target;
      return true;
    }
    if (errno != EEXIST)
      return false;
  }
  return false;
}

namespace {

/// The names in a folder but "." and ".."; false when it cannot be read.
bool Entries(const std::string& folder, std::vector<std::string>& names) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir)
    return false;
  while (const dirent* entry = ::readdir(dir))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.push_back(entry->d_name);
  ::closedir(dir);
  return true;
}

/// Removes a data folder that holds nothing, or nothing but an empty
/// "mysql" folder: what a run that died while it made a fresh one leaves
/// (before the marker was written). True when it was removed.
bool RemoveUnfinished(const std::string& dataFolder) {
  std::vector<std::string> names;
  if (!Entries(dataFolder, names) || names.size() > 1 || (names.size() == 1 && names[0] != "mysql"))
    return false;
  if (!names.empty()) {
    std::vector<std::string> inner;
    const std::string mysql = JoinPath(dataFolder, "mysql");
    struct stat st;
    // lstat makes sure that "mysql" is a real folder and not a link to one elsewhere. rmdir
    // removes only empty folders, so a file that appears after the check is not lost.
    if (::lstat(mysql.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !Entries(mysql, inner) || !inner.empty() ||
        ::rmdir(mysql.c_str()) != 0)
      return false;
  }
  return ::rmdir(dataFolder.c_str()) == 0;
}

} // namespace

bool Reinstall(const std::string& dataFolder) {
  // This must run before the ownership test below, which would refuse a folder that has no marker
  // yet. If the removal succeeds, the next check finds nothing and control goes straight to
  // MakeFresh.
  if (FileExists(dataFolder) && !IsOurs(dataFolder) && RemoveUnfinished(dataFolder))
    KelvraCommon::LogString("The unfinished cache data folder %s was removed; a new one replaces it",
                            dataFolder.c_str());
  if (FileExists(dataFolder)) {
    if (!IsOurs(dataFolder)) {
      KelvraCommon::LogString("The folder %s is not a Kelvra cache; it is left alone and the location is refused",
                              dataFolder.c_str());
      return false;
    }
    std::string movedTo;
    if (!MoveAside(dataFolder, &movedTo)) {
      KelvraCommon::LogString("Cannot move the cache data folder %s aside: %s", dataFolder.c_str(),
                              std::strerror(errno));
      return false;
    }
    KelvraCommon::LogString("The cache data folder was moved aside to %s; a new one replaces it", movedTo.c_str());
  }
  if (!MakeFresh(dataFolder)) {
    KelvraCommon::LogString("Cannot make the cache data folder %s: %s", dataFolder.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

TableMark ReadTableMark(const std::string& indexFile) {
  const int fd = ::open(indexFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  // Only a file that is absent counts as missing; a refused permission or a symbolic link is
  // reported as unreadable.
  if (fd < 0)
    return errno == ENOENT ? TableMark::kMissing : TableMark::kUnreadable;
  // The file's magic, the rest of its 24-byte header, then the state: the
  // count of writers that have the table open (high byte first; a proper
  // close brings it back to 0) and the state's flags.
  unsigned char head[27];
  ssize_t got;
  do
    got = ::pread(fd, head, sizeof head, 0);
  while (got < 0 && errno == EINTR);
  ::close(fd);
  static const unsigned char kMagic[4] = {0xfe, 0xfe, 0x07, 0x01};
  // A file shorter than 27 bytes ends here too, so the bytes read below are always filled.
  if (got != static_cast<ssize_t>(sizeof head) || std::memcmp(head, kMagic, sizeof kMagic) != 0)
    return TableMark::kUnreadable;
  // Bytes 0x01 and 0x00 make 256, and 0x00 and 0x02 make 2. The crash flags are tested before the
  // count is used, so a table both crashed and left open is reported as crashed.
  const unsigned openCount = (unsigned(head[24]) << 8) | head[25];
  const unsigned kCrashedFlags = 2 | 4; // crashed; crashed on repair
  if (head[26] & kCrashedFlags)
    return TableMark::kCrashed;
  return openCount != 0 ? TableMark::kLeftOpen : TableMark::kClosed;
}

// The table is given as a path without extension: for /c/mysql/t, a missing t.MYD is taken from
// t.TMD. An existing file is never replaced. The pairs are handled independently, and true means
// that at least one file was put back.
bool RestoreReplacedFiles(const std::string& table) {
  static const char* const kReplaced[][2] = {{".MYD", ".TMD"}, {".MYI", ".TMM"}};
  bool restored = false;
  for (const auto& [own, temporary] : kReplaced) {
    const std::string file = table + own, replacement = table + temporary;
    if (FileExists(file) || !FileExists(replacement))
      continue;
    if (::rename(replacement.c_str(), file.c_str()) == 0) {
      restored = true;
      KelvraCommon::LogString("The cache table file %s was put back from %s, where a repair cut short left it",
                              file.c_str(), replacement.c_str());
    } else {
      KelvraCommon::LogString("Cannot put back the cache table file %s from %s: %s", file.c_str(),
                              replacement.c_str(), std::strerror(errno));
    }
  }
  return restored;
}

bool LockCacheFolder(const std::string& cacheFolder) {
  // Held for the life of the process; flock belongs to the open file, so
  // the descriptor stays open.
  static std::mutex lock;
  static std::map<std::string, int>* held = new std::map<std::string, int>;
  std::lock_guard<std::mutex> guard(lock);
  // flock treats a second open of the same file as a rival even within one process, so a repeated
  // call would be refused by our own lock. The lookup compares the text of the path, so callers
  // must spell the folder the same way each time.
  if (held->count(cacheFolder))
    return true;
  std::string path = JoinPath(cacheFolder, "data.lock");
  // O_CLOEXEC keeps the descriptor out of programs started from here; an inherited copy would hold
  // the lock after this process has ended.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    KelvraCommon::LogString("Cannot open the cache lock %s: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  // LOCK_NB makes the call fail at once where it would otherwise wait for the other process to
  // end.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    KelvraCommon::LogString("The cache folder %s is in use by another Kelvra process", cacheFolder.c_str());
    ::close(fd);
    return false;
  }
  (*held)[cacheFolder] = fd;
  return true;
}

// The request is a file, so it outlives this process and stands until ClearResetRequest removes
// it. Only its existence is tested, not its content.
void RequestReset(const std::string& dataFolder) {
  if (!WriteNewFile(ResetFlagPath(dataFolder), "reset\n"))
    KelvraCommon::LogString("Cannot ask for a new cache data folder at %s", ResetFlagPath(dataFolder).c_str());
}

bool IsResetRequested(const std::string& dataFolder) { return FileExists(ResetFlagPath(dataFolder)); }

// The result of unlink is ignored, so clearing a request that was never made does no harm.
void ClearResetRequest(const std::string& dataFolder) { ::unlink(ResetFlagPath(dataFolder).c_str()); }

} // namespace KelvraCore::StoreFolders
