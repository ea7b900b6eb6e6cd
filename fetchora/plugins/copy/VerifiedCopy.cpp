// VerifiedCopy.cpp - copies a file into a folder so that only a whole, verified copy ever gets a name there.
#include "fetchora/plugins/copy/VerifiedCopy.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace VerifiedCopy {

// When set, it gets the full path of each candidate name just before the rename. A file created
// there at that moment makes the rename report EEXIST, and the next number is tried.
void (*gBeforeRename)(const std::string& path) = nullptr;

namespace {

// Used for copying and for reading back; a block's length also has to fit zlib's uInt.
constexpr std::size_t kBlock = 1 << 20;
// Tries the plain name, then -1 to -9999.
constexpr unsigned kMaxNumber = 10000;

// Owns a file descriptor.
class Fd {
public:
  explicit Fd(int fd) : mFd(fd) {}
  ~Fd()
  {
    if (mFd != -1)
      ::close(mFd);
  }
  // Two owners would close the same number twice, and the second close could hit a file opened in
  // between.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return mFd; }
  // After this the destructor closes nothing, so the caller can close the descriptor itself and
  // look at the result.
  int release()
  {
    const int fd = mFd;
    mFd = -1;
    return fd;
  }

private:
  int mFd;
};

// A quota or a file size limit counts as a full disk too.
bool IsFullDisk(int error) { return error == ENOSPC || error == EFBIG || error == EDQUOT; }

Result WriteFailure(int error) { return IsFullDisk(error) ? Result::DiskFull : Result::WriteError; }

// write may take less than it was given, so the loop goes on with the rest; error is set only on
// failure.
bool WriteAll(int fd, const unsigned char* data, std::size_t size, int& error)
{
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      error = errno;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

} // namespace

// Syncing the folder makes a new name in it last through a crash. Failures are not reported, as
// the file already has its name by then.
void SyncFolder(const std::string& folder)
{
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() != -1)
    ::fsync(dir.get());
}

// RENAME_NOREPLACE, or link and unlink on a file system without it.
int RenameNoReplace(const std::string& from, const std::string& to)
{
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  // EINVAL and ENOSYS mean that the flag or the call is not supported; other errors, EEXIST among
  // them, are the answer.
  if (errno != EINVAL && errno != ENOSYS)
    return errno;
  // link also fails with EEXIST when the name is taken, so the fallback does not overwrite either.
  if (::link(from.c_str(), to.c_str()) != 0)
    return errno;
  ::unlink(from.c_str());
  return 0;
}

ssize_t FdReader::read(void* buffer, std::size_t size)
{
  for (;;) {
    const ssize_t n = ::read(mFd, buffer, size);
    if (n >= 0 || errno != EINTR)
      return n;
  }
}

bool IsSafeLeafName(const std::string& name)
{
  // An embedded zero would cut the name short once it is passed on as a C string.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::string NumberedName(const std::string& name, unsigned number)
{
  // The number goes before the last extension: "a.tar.gz" with 2 gives "a.tar-2.gz". A leading dot
  // starts no extension, so ".profile" gives ".profile-2".
  const std::size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : std::string();
  return stem + "-" + std::to_string(number) + extension;
}

Result MoveNoReplace(const std::string& fromPath, const std::string& folder, const std::string& name,
                     std::string& finalName, int* error)
{
  if (!IsSafeLeafName(name))
    return Result::BadName;
  // Only EEXIST moves on to the next number. On failure the source file stays where it was, for
  // the caller to remove.
  for (unsigned number = 0; number < kMaxNumber; ++number) {
    const std::string candidate = number == 0 ? name : NumberedName(name, number);
    const std::string to = folder + "/" + candidate;
    if (gBeforeRename)
      gBeforeRename(to);
    const int e = RenameNoReplace(fromPath, to);
    if (e == 0) {
      finalName = candidate;
      SyncFolder(folder);
      return Result::Ok;
    }
    if (e != EEXIST) {
      if (error)
        *error = e;
      return WriteFailure(e);
    }
  }
  if (error)
    *error = EEXIST;
  return Result::WriteError;
}

Outcome Copy(Reader& from, const Request& request)
{
  Outcome out;
  if (!IsSafeLeafName(request.name)) {
    out.result = Result::BadName;
    return out;
  }
  // A rename cannot cross file systems, so a separate temporary folder has to be on the target's.
  const std::string tempFolder = request.tempFolder.empty() ? request.folder : request.tempFolder;
  std::string temporary = tempFolder + "/.qxfcopy-XXXXXX";
  // mkostemp creates the file with O_EXCL and mode 0600.
  Fd to(::mkostemp(temporary.data(), O_CLOEXEC));
  if (to.get() == -1) {
    out.error = errno;
    out.result = WriteFailure(out.error);
    return out;
  }
  // The error arrives by value, read before close and unlink can change errno.
  auto fail = [&](Result result, int error) {
    out.result = result;
    out.error = error;
    ::close(to.release());
    ::unlink(temporary.c_str());
    return out;
  };

  std::vector<unsigned char> buffer(kBlock);
  uLong crc = crc32(0L, Z_NULL, 0);
  uint64_t written = 0;
  for (;;) {
    const ssize_t n = from.read(buffer.data(), buffer.size());
    if (n < 0)
      return fail(Result::ReadError, errno);
    if (n == 0)
      break;
    int error = 0;
    if (!WriteAll(to.get(), buffer.data(), static_cast<std::size_t>(n), error))
      return fail(WriteFailure(error), error);
    crc = crc32(crc, buffer.data(), static_cast<uInt>(n));
    written += static_cast<uint64_t>(n);
    if (request.progress && !request.progress(written))
      return fail(Result::Cancelled, 0);
  }
  // UINT64_MAX stands for an unknown size and skips the check.
  if (request.expectedSize != UINT64_MAX && written != request.expectedSize)
    return fail(Result::ReadError, EIO); // the source changed or ended early
  // Brings out delayed write errors and puts the data on disk before the file gets its name.
  if (::fsync(to.get()) != 0)
    return fail(WriteFailure(errno), errno);

  // Read back what landed on the disk and compare.
  uLong check = crc32(0L, Z_NULL, 0);
  uint64_t readBack = 0;
  for (;;) {
    // pread takes its own offset, since the descriptor stands at the end after writing.
    const ssize_t n = ::pread(to.get(), buffer.data(), buffer.size(), static_cast<off_t>(readBack));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return fail(Result::WriteError, errno);
    }
    if (n == 0)
      break;
    check = crc32(check, buffer.data(), static_cast<uInt>(n));
    readBack += static_cast<uint64_t>(n);
  }
  if (readBack != written || check != crc)
    return fail(Result::Mismatch, EIO);

  // Set after the last write, which would change the time again. The access time is left alone,
  // and a negative value skips the step.
  if (request.modified >= 0) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(request.modified);
    times[1].tv_nsec = 0;
    ::futimens(to.get(), times);
  }
  // close can still report a failed write, so it is checked before the file gets its name.
  if (::close(to.release()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    out.result = WriteFailure(error);
    out.error = error;
    return out;
  }
  int error = 0;
  const Result moved = MoveNoReplace(temporary, request.folder, request.name, out.finalName, &error);
  if (moved != Result::Ok) {
    ::unlink(temporary.c_str());
    out.result = moved;
    out.error = error;
    return out;
  }
  out.result = Result::Ok;
  out.size = written;
  out.crc = static_cast<uint32_t>(crc);
  return out;
}

Outcome CopyFile(const std::string& sourcePath, Request request)
{
  Outcome out;
  // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
  Fd from(::open(sourcePath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (from.get() == -1 || ::fstat(from.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    out.error = from.get() == -1 ? errno : EINVAL;
    out.result = Result::ReadError;
    return out;
  }
  // Size and time come from the open descriptor, so they belong to the file being read. The size
  // replaces the caller's, and a file that grows or shrinks meanwhile ends as ReadError.
  request.expectedSize = static_cast<uint64_t>(st.st_size);
  if (request.modified < 0)
    request.modified = st.st_mtim.tv_sec;
  FdReader reader(from.get());
  return Copy(reader, request);
}

} // namespace VerifiedCopy
