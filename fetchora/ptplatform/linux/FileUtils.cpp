//===- fetchora/ptplatform/linux/FileUtils.cpp ----------------------------===//
//
// Free names, folders along a path, tree removal and no-replace copies.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/public/includes/FileUtils.h"
#include "fetchora/ptplatform/linux/PtPath.h"
#include "fetchora/ptplatform/public/includes/PtException.h"
#include "fetchora/ptplatform/public/includes/PtTempFolder.h"
#include "fetchora/ptplatform/public/includes/PtUcs.h"

#include <QDateTime>
#include <QDir>
#include <QString>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

// Bounds the search, so that a folder full of taken names ends in false instead of an endless
// loop.
const int MaxNameAttempts = 10000;
// Counts the UTF-16 units of a whole numbered name, extension included, not its bytes. The
// unnumbered first candidate is not held to it.
const int MaxNumberedName = 253;
const int MaxPlacementAttempts = 100;

// The pointer borrows the string's own buffer: it is good only while that string lives and is not
// changed.
const unsigned short* units(const QString& s) {
  return reinterpret_cast<const unsigned short*>(s.utf16());
}

bool toSystem(const QString& s, std::string& out) { return PtPathToUtf8(units(s), out); }

// Owns one descriptor, with -1 for none. Copying is forbidden because two owners would close the
// same number twice, and the second close could hit a descriptor opened since.
class Fd {
public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ != -1)
      ::close(fd_);
    fd_ = fd;
  }

private:
  int fd_;
};

bool isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir that accepts a folder that appeared meanwhile.
bool makeFolder(const std::string& path) {
  // errno is read only after mkdir has failed. An existing name is accepted only if it is a
  // folder; a plain file there is still a failure.
  return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && isDirectory(path));
}

// The name gets appended to a folder path, so it must be a single component: a slash or ".." would
// lead to another folder, and a NUL would cut the path short in system calls.
bool isSafeLeafName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// Removes the contents of the open folder dirFd, then reports whether every
// entry went. Hidden entries, links and special files stay.
bool removeContents(int dirFd) {
  // On success the stream owns dirFd and closedir closes it; on failure it is closed by hand.
  // Either way the caller has given the descriptor away and must not close it again.
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) {
    ::close(dirFd);
    return false;
  }
  // Names are gathered first and removed after the scan, because deleting entries while readdir
  // runs leaves it open what the scan still returns.
  std::vector<std::string> files, folders;
  bool complete = true;
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // "." and ".." are just skipped, but any other hidden entry marks the folder as not emptied.
    if (name[0] == '.') {
      if (name != "." && name != "..")
        complete = false;
      continue;
    }
    struct stat st;
    // Looks at a link itself rather than its target, so a link to a folder lands in neither list
    // and what it points to is not touched.
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      complete = false;
      continue;
    }
    if (S_ISREG(st.st_mode))
      files.push_back(name);
    else if (S_ISDIR(st.st_mode))
      folders.push_back(name);
    else
      complete = false;
  }
  for (const std::string& name : files) {
    if (::unlinkat(dirFd, name.c_str(), 0) != 0)
      complete = false;
  }
  for (const std::string& name : folders) {
    // O_NOFOLLOW: a folder swapped for a link since the listing is not entered.
    const int child =
        ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A folder must be empty before it can be removed, so its contents go first. One remaining
    // entry keeps the whole chain above it: with a/b/.x and a/c.jpg, c.jpg is deleted while a/b
    // and a stay.
    if (child == -1 || !removeContents(child) || ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0)
      complete = false;
  }
  ::closedir(dir);
  return complete;
}

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // A write may take fewer bytes than offered, so the loop moves on by what was really written;
    // an interrupted call is simply repeated.
    const ssize_t n = ::write(fd, data, size);
    if (n == -1) {
      if (errno == EINTR)
        continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The size limits the kernel copy only. Null offsets make that copy advance both file positions,
// so the read loop continues exactly where it stopped and runs until the source ends.
bool copyData(int from, int to, off_t size) {
  off_t copied = 0;
  // Kernel copy first; plain reads and writes where it is not offered.
  while (copied < size) {
    const ssize_t n =
        ::copy_file_range(from, nullptr, to, nullptr, static_cast<std::size_t>(size - copied), 0);
    if (n > 0) {
      copied += n;
      continue;
    }
    // Zero is not taken as proof of the end; the read loop below finds out whether more data can
    // be read.
    if (n == 0)
      break;
    if (errno == EINTR)
      continue;
    if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)
      break;
    return false;
  }
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n == 0)
      return true;
    if (n == -1) {
      if (errno == EINTR)
        continue;
      return false;
    }
    if (!writeAll(to, buffer.data(), static_cast<std::size_t>(n)))
      return false;
  }
}

// Extended attributes carry what other systems keep in forks and file
// information; one that cannot be copied is left behind, not fatal.
void copyAttributes(int from, int to) {
  // The first call only asks for the size. The list may change before the second, so that call's
  // result is the length used from there on.
  ssize_t size = ::flistxattr(from, nullptr, 0);
  if (size <= 0)
    return;
  std::vector<char> names(static_cast<std::size_t>(size));
  size = ::flistxattr(from, names.data(), names.size());
  if (size <= 0)
    return;
  std::vector<char> value;
  // The names lie back to back, each ended by a NUL: "user.a" and "user.b" fill 14 bytes, and i
  // goes 0, 7, 14.
  for (ssize_t i = 0; i < size;
       i += static_cast<ssize_t>(std::char_traits<char>::length(&names[i])) + 1) {
    const char* name = &names[i];
    const ssize_t length = ::fgetxattr(from, name, nullptr, 0);
    // Skips attributes that cannot be read and those above 64 MiB, which would need a buffer of
    // that size.
    if (length < 0 || length > (64 << 20))
      continue;
    value.resize(static_cast<std::size_t>(length));
    const ssize_t got = ::fgetxattr(from, name, value.data(), value.size());
    if (got >= 0)
      ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(got), 0);
  }
}

// A taken name is kept apart from other failures because the caller can answer it with a new name,
// while Failed ends the attempt.
enum class Placement { Placed, NameTaken, Failed };

// Gives the finished temporary file its final name unless something exists
// there; never replaces.
Placement place(const std::string& temporary, const std::string& final) {
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, final.c_str(), RENAME_NOREPLACE) == 0)
    return Placement::Placed;
  if (errno == EEXIST)
    return Placement::NameTaken;
  // Only errors that can mean the flag is not supported lead on to the hard link; any other one is
  // final.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
    return Placement::Failed;
  // File systems without the no-replace rename: a hard link never replaces.
  if (::link(temporary.c_str(), final.c_str()) != 0)
    return errno == EEXIST ? Placement::NameTaken : Placement::Failed;
  ::unlink(temporary.c_str());
  return Placement::Placed;
}

} // namespace

bool FileUtils::isFolderWritable(const QString& path) {
  return ptucsaccess(units(path), W_OK) == 0;
}

// Makes only folders that are followed by a separator: "/a/b/c" creates /a and /a/b, and "/a/b/c/"
// creates c as well. Callers that want the last part made must end the path with a slash.
bool FileUtils::createSubDirectories(const QString& path) {
  const int start = path.startsWith(QLatin1String("\\\\")) ? 1 : 0;
  for (int i = start; i < path.size(); ++i) {
    if (path[i] != QLatin1Char('/') && path[i] != QLatin1Char('\\'))
      continue;
    std::string prefix;
    if (!toSystem(path.left(i + 1), prefix))
      return false;
    struct stat st;
    if (::stat(prefix.c_str(), &st) == 0)
      continue;
    if (!makeFolder(prefix))
      return false;
  }
  return true;
}

bool FileUtils::mkdirFromAbsPath(const QString& path) {
  if (QDir(path).exists())
    return true;
  const QString absolute = QDir(path).absolutePath();
  const int slash = absolute.lastIndexOf(QLatin1Char('/'));
  if (slash < 0)
    return true;
  // mkdir makes one level at a time, so parents come first: /data/x/y goes down to /data, then
  // makes /data/x, then itself. The descent ends early at a folder that already exists.
  if (slash > 2 && !mkdirFromAbsPath(absolute.left(slash)))
    return false;
  std::string folder;
  return toSystem(absolute, folder) && makeFolder(folder);
}

void FileUtils::removeDir(const QString& path) {
  std::string folder;
  if (path.isEmpty() || !toSystem(path, folder))
    return;
  // O_NOFOLLOW makes the open fail if the path itself names a link, and then nothing is removed.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd == -1)
    return;
  // removeContents has closed fd by the time it returns, so the folder goes by name, and only if
  // nothing was left inside.
  if (removeContents(fd))
    ::rmdir(folder.c_str());
}

// Only builds the path and creates nothing. The time stamp becomes a subfolder, such as
// 2009-03-05-1407-09 for seven past two in the afternoon.
QDir FileUtils::buildDirectoryName(QString path, bool withTimeStamp) {
  if (withTimeStamp)
    path += QLatin1Char('/') +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hhmm-ss"));
  return QDir(path);
}

bool FileUtils::generateUniqueFileName(const QString& folder, const QString& name, QString& outName,
                                       unsigned int firstNumber, bool alwaysNumber) {
  // outName is input as well as output: if it is not empty, it replaces name as the base. It is
  // written only on success.
  const QString base = outName.isEmpty() ? name : outName;
  if (!isSafeLeafName(base))
    return false;
  // The number goes before the last dot: "a.tar.gz" becomes "a.tar-1.gz", and a name without a dot
  // gets it at the end.
  const int dot = base.lastIndexOf(QLatin1Char('.'));
  const QString stem = dot < 0 ? base : base.left(dot);
  const QString extension = dot < 0 ? QString() : base.mid(dot);
  const QString prefix = folder.trimmed() + QLatin1Char('/');

  unsigned int number = firstNumber;
  for (int attempt = 0; attempt < MaxNameAttempts; ++attempt) {
    QString candidate;
    if (attempt == 0 && !alwaysNumber) {
      candidate = base;
    } else {
      const QString digits = QString::number(number++);
      QString s = stem;
      // Only the stem is shortened, so number and extension survive. A stem of 250 units with
      // number 7 and ".jpg" makes 256, an excess of 3, so 247 units stay and the name has 253.
      const int excess = int(s.size() + 1 + digits.size() + extension.size()) - MaxNumberedName;
      if (excess > 0) {
        int keep = s.size() > excess ? int(s.size()) - excess : 0;
        // Never keep half of a surrogate pair: it would name another file.
        if (keep > 0 && s[keep - 1].isHighSurrogate())
          --keep;
        s.truncate(keep);
      }
      candidate = s + QLatin1Char('-') + digits + extension;
    }
    const QString path = prefix + candidate;
    std::string system;
    if (!toSystem(path, system))
      return false;
    struct stat st;
    // lstat also sees a link whose target is gone, so such a name counts as taken. If the check
    // fails for another reason, the probe decides.
    if (::lstat(system.c_str(), &st) == 0)
      continue;
    // The probe is opened directly rather than through a file device,
    // whose 255-unit path buffer would refuse most numbered names.
    Fd probe(ptucsopen(units(path), O_RDWR | O_CREAT | O_EXCL, 0666));
    if (probe.get() == -1) {
      // The name was taken between the check and the open, so the next number is tried; any other
      // error, such as a folder without write permission, would hit every candidate.
      if (errno == EEXIST)
        continue;
      return false;
    }
    // Delete the probe only while the name still holds the file made here.
    struct stat made, now;
    if (::fstat(probe.get(), &made) == 0 && ::lstat(system.c_str(), &now) == 0 &&
        made.st_dev == now.st_dev && made.st_ino == now.st_ino)
      ::unlink(system.c_str());
    // Nothing holds the name once the probe is gone. A caller must still create its file in a way
    // that does not replace an existing one.
    outName = candidate;
    return true;
  }
  return false;
}

bool FileUtils::copyFileIntoTargetFolder(const QString& sourceFolder, const QString& name,
                                         const QString& targetFolder, QString& outName) {
  // Keeps the caller's wish, because the first search overwrites outName and a retry has to start
  // from the same base.
  const QString wanted = outName;
  if (!isSafeLeafName(name) || !generateUniqueFileName(targetFolder, name, outName, 1, false))
    return false;
  std::string source, folder;
  if (!toSystem(sourceFolder.trimmed() + QLatin1Char('/') + name, source) ||
      !toSystem(targetFolder.trimmed(), folder))
    return false;
  createSubDirectories(targetFolder + QLatin1Char('/'));

  Fd from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  // The check is made on the open descriptor, so the file examined is the very file that gets
  // copied.
  if (from.get() == -1 || ::fstat(from.get(), &st) != 0 || !S_ISREG(st.st_mode))
    return false;
  // The temporary file lies in the target folder because neither a rename nor a hard link can
  // cross file systems. mkostemp fills in the X's in place, so the string then holds the real
  // name.
  std::string temporary = folder + "/.fetchora-copy-XXXXXX";
  Fd to(::mkostemp(temporary.data(), O_CLOEXEC));
  if (to.get() == -1)
    return false;
  bool ok = copyData(from.get(), to.get(), st.st_size);
  if (ok) {
    copyAttributes(from.get(), to.get());
    // Set after the data is copied, since each write would move the modification time again.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(to.get(), times);
    // The data is flushed before the file gets its final name, so that name does not appear ahead
    // of the contents after a crash.
    ok = ::fchmod(to.get(), 0600) == 0 && ::fsync(to.get()) == 0;
  }
  to.reset();
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }

  for (int attempt = 0; attempt < MaxPlacementAttempts; ++attempt) {
    std::string final;
    if (!toSystem(QString(targetFolder.trimmed() + QLatin1Char('/') + outName), final))
      break;
    const Placement placed = place(temporary, final);
    if (placed == Placement::Placed) {
      // Flushing the folder puts the new name itself on disk. The file is already in place, so the
      // outcome no longer changes the result.
      Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (dir.get() != -1)
        ::fsync(dir.get());
      return true;
    }
    if (placed == Placement::Failed)
      break;
    // Taken since the probe: the next free name.
    outName = wanted;
    if (!generateUniqueFileName(targetFolder, name, outName, 1, false))
      break;
  }
  ::unlink(temporary.c_str());
  return false;
}

bool FileUtils::createTemporaryFolder(const QString& parentFolder, QString& outPath) {
  std::string parent;
  try {
    // An empty parent selects the private temporary folder; an exception from getting it is turned
    // into false for the caller.
    if (parentFolder.isEmpty())
      parent = PtPrivateTempFolder();
    else if (!toSystem(parentFolder, parent))
      return false;
  } catch (const PtException&) {
    return false;
  }
  std::string templ = parent + "/fetchora-XXXXXX";
  // mkdtemp replaces the X's in templ and creates the folder in one step, so no other process can
  // take the name in between; outPath is set only after that.
  if (!::mkdtemp(templ.data()))
    return false;
  outPath = QString::fromStdString(templ);
  return true;
}
