// VerifiedCopy.cpp - copies a file into a folder so that only a whole, verified copy ever gets a name there.
#include "fetchora/engine/copy/VerifiedCopy.h"

#include "fetchora/engine/copy/Crc32.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace VerifiedCopy {

namespace {

constexpr std::size_t kBlock = 1 << 20;
constexpr uint64_t kWriteBackStep = 8 << 20;
constexpr std::size_t kKernelStep = 4 << 20;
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
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return mFd; }
  int release()
  {
    const int fd = mFd;
    mFd = -1;
    return fd;
  }

private:
  int mFd;
};

bool IsFullDisk(int error) { return error == ENOSPC || error == EFBIG || error == EDQUOT; }

Result WriteFailure(int error) { return IsFullDisk(error) ? Result::DiskFull : Result::WriteError; }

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

// Reads back a copy while it is being written, behind the writer, and
// checksums what it read, so the two checksums are made at the same time;
// it also starts the write-back of what it has read. Given the source's
// file (a copy the kernel made), it reads the source's bytes beside the
// copy's, compares the two and checksums the source's, so the writer only
// copies, as cp does.
class ReadBack {
public:
  ReadBack(int fd, int sourceFd) : mFd(fd), mSourceFd(sourceFd), mThread([this] { run(); }) {}
  ~ReadBack() { finish(true); }
  ReadBack(const ReadBack&) = delete;
  ReadBack& operator=(const ReadBack&) = delete;

  // The writer has written this many bytes.
  void written(uint64_t bytes)
  {
    std::lock_guard<std::mutex> lock(mLock);
    mAvailable = bytes;
    mWake.notify_one();
  }
  // Waits until the reader is done; abort stops it early.
  void finish(bool abort)
  {
    {
      std::lock_guard<std::mutex> lock(mLock);
      mDone = true;
      mAbort = mAbort || abort;
      mWake.notify_one();
    }
    if (mThread.joinable())
      mThread.join();
  }
  // The copy's checksum, or with a source the source's.
  uint32_t crc() const { return mCrc; }
  uint64_t bytes() const { return mRead; }
  int error() const { return mError; }             // reading the copy failed
  int sourceError() const { return mSourceError; } // reading the source failed
  bool differs() const { return mDiffers; }        // the copy is not the source's bytes

private:
  // Reads size bytes at offset (fewer only at the end): the count, or -1
  // with errno set.
  static ssize_t readAt(int fd, unsigned char* buffer, std::size_t size, uint64_t offset)
  {
    std::size_t got = 0;
    while (got < size) {
      const ssize_t n = ::pread(fd, buffer + got, size - got, static_cast<off_t>(offset + got));
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0)
        return -1;
      if (n == 0)
        break;
      got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
  }

  void run()
  {
    std::vector<unsigned char> buffer(kBlock);
    std::vector<unsigned char> source(mSourceFd != -1 ? kBlock : 0);
    for (;;) {
      uint64_t available;
      {
        std::unique_lock<std::mutex> lock(mLock);
        mWake.wait(lock, [this] { return mAbort || mDone || mAvailable > mRead; });
        if (mAbort)
          return;
        if (mDone && mAvailable == mRead) {
          if (mRead > mStarted)
            startWriteBack();
          return;
        }
        available = mAvailable;
      }
      const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(buffer.size(), available - mRead));
      const ssize_t n = readAt(mFd, buffer.data(), want, mRead);
      if (n <= 0) {
        mError = n < 0 ? errno : EIO;
        return;
      }
      if (mSourceFd != -1) {
        const ssize_t s = readAt(mSourceFd, source.data(), static_cast<std::size_t>(n), mRead);
        if (s < 0) {
          mSourceError = errno;
          return;
        }
        if (s != n || std::memcmp(source.data(), buffer.data(), static_cast<std::size_t>(n)) != 0) {
          mDiffers = true;
          return;
        }
      }
      mCrc = Crc32(mCrc, buffer.data(), static_cast<std::size_t>(n));
      mRead += static_cast<uint64_t>(n);
      // Write-back starts behind the reader, so the writer never waits
      // for the disk's queue.
      if (mRead - mStarted >= kWriteBackStep)
        startWriteBack();
    }
  }
  void startWriteBack()
  {
    ::sync_file_range(mFd, static_cast<off_t>(mStarted), static_cast<off_t>(mRead - mStarted),
                      SYNC_FILE_RANGE_WRITE);
    mStarted = mRead;
  }

  int mFd;
  int mSourceFd;
  std::mutex mLock;
  std::condition_variable mWake;
  uint64_t mAvailable = 0;
  bool mDone = false;
  bool mAbort = false;
  // Written only by the reader until it is joined.
  uint32_t mCrc = 0;
  uint64_t mRead = 0;
  uint64_t mStarted = 0; // bytes whose write-back was started
  int mError = 0;
  int mSourceError = 0;
  bool mDiffers = false;
  std::thread mThread;
};

} // namespace

void SyncFolder(const std::string& folder)
{
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() != -1)
    ::fsync(dir.get());
}

int FsyncFile(const std::string& path)
{
  Fd file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (file.get() == -1)
    return errno;
  return ::fsync(file.get()) == 0 ? 0 : errno;
}

int (*gSyncFile)(const std::string& path) = &FsyncFile;

int SyncFile(const std::string& path) { return gSyncFile(path); }

// RENAME_NOREPLACE, or link and unlink on a file system without it.
int RenameNoReplace(const std::string& from, const std::string& to)
{
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS)
    return errno;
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

mode_t NewFileMode()
{
  // The mask is read where the kernel shows it, so no other thread ever
  // sees it changed; umask(2) set and put back is the fallback.
  mode_t mask = 022;
  bool found = false;
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
      unsigned int value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value);
        found = true;
        break;
      }
    }
    std::fclose(status);
  }
  if (!found) {
    mask = ::umask(022);
    ::umask(mask);
  }
  return static_cast<mode_t>(0666 & ~mask);
}

bool IsSafeLeafName(const std::string& name)
{
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::string NumberedName(const std::string& name, unsigned number)
{
  const std::size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : std::string();
  return stem + "-" + std::to_string(number) + extension;
}

Result MoveNoReplace(const std::string& fromPath, const std::string& folder, const std::string& name,
                     std::string& finalName, int* error, bool flush,
                     const std::function<void(const std::string& path)>& beforeRename)
{
  if (!IsSafeLeafName(name))
    return Result::BadName;
  for (unsigned number = 0; number < kMaxNumber; ++number) {
    const std::string candidate = number == 0 ? name : NumberedName(name, number);
    const std::string to = folder + "/" + candidate;
    if (beforeRename)
      beforeRename(to);
    const int e = RenameNoReplace(fromPath, to);
    if (e == 0) {
      finalName = candidate;
      if (flush)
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

namespace {

// Copies from into request.folder; sourceFd, when not -1, is the file from
// reads, at its start, and may be copied by the kernel.
Outcome CopyFrom(Reader& from, int sourceFd, const Request& request)
{
  Outcome out;
  if (!IsSafeLeafName(request.name)) {
    out.result = Result::BadName;
    return out;
  }
  const std::string tempFolder = request.tempFolder.empty() ? request.folder : request.tempFolder;
  std::string temporary = tempFolder + "/.qxfcopy-XXXXXX";
  // mkostemp creates the file with O_EXCL and mode 0600.
  Fd to(::mkostemp(temporary.data(), O_CLOEXEC));
  if (to.get() == -1) {
    out.error = errno;
    out.result = WriteFailure(out.error);
    return out;
  }
  auto fail = [&](Result result, int error) {
    out.result = result;
    out.error = error;
    ::close(to.release());
    ::unlink(temporary.c_str());
    return out;
  };

  std::vector<unsigned char> buffer(kBlock);
  uint32_t crc = 0; // of the bytes written, when they pass through here
  uint64_t written = 0;
  // A source file is read again beside the copy by the read-back, which
  // checks the copy against it and checksums it; the bytes of any other
  // reader are checksummed here as they are written.
  ReadBack back(to.get(), sourceFd);
  auto failed = [&](Result result, int error) {
    back.finish(true);
    return fail(result, error);
  };
  // A source file on the copy's file system is copied by the kernel, page
  // cache to page cache. Any failure of a step is repeated through read(2)
  // and write(2), so a read error and a write error stay apart.
  bool kernelCopy = sourceFd != -1;
  for (;;) {
    if (kernelCopy) {
      loff_t in = static_cast<loff_t>(written), out = static_cast<loff_t>(written);
      const ssize_t n = ::copy_file_range(sourceFd, &in, to.get(), &out, kKernelStep, 0);
      if (n > 0) {
        written += static_cast<uint64_t>(n);
        back.written(written);
        if (request.progress && !request.progress(written))
          return failed(Result::Cancelled, 0);
        continue;
      }
      if (n == 0)
        break;
      if (errno == EINTR)
        continue;
      // Not possible here (another file system, no support) or a failure
      // to tell apart: the rest goes through the plain loop from here.
      kernelCopy = false;
      if (::lseek(sourceFd, static_cast<off_t>(written), SEEK_SET) < 0 ||
          ::lseek(to.get(), static_cast<off_t>(written), SEEK_SET) < 0)
        return failed(Result::ReadError, errno);
    }
    const ssize_t n = from.read(buffer.data(), buffer.size());
    if (n < 0)
      return failed(Result::ReadError, errno);
    if (n == 0)
      break;
    int error = 0;
    if (!WriteAll(to.get(), buffer.data(), static_cast<std::size_t>(n), error))
      return failed(WriteFailure(error), error);
    written += static_cast<uint64_t>(n);
    back.written(written);
    if (sourceFd == -1)
      crc = Crc32(crc, buffer.data(), static_cast<std::size_t>(n));
    if (request.progress && !request.progress(written))
      return failed(Result::Cancelled, 0);
  }
  if (request.expectedSize != UINT64_MAX && written != request.expectedSize)
    return failed(Result::ReadError, EIO); // the source changed or ended early
  // The read-back of what was written, and nothing beyond it.
  back.finish(false);
  struct stat st;
  if (back.sourceError() != 0)
    return fail(Result::ReadError, back.sourceError());
  if (back.error() != 0 || ::fstat(to.get(), &st) != 0)
    return fail(Result::WriteError, back.error() != 0 ? back.error() : errno);
  const uint32_t check = back.crc();
  if (sourceFd != -1)
    crc = check; // the source's, which the copy matched byte for byte
  const uint64_t readBack = back.bytes();
  // Made private while it is written; named, it is any new file of the user.
  if (::fchmod(to.get(), NewFileMode()) != 0)
    return fail(Result::WriteError, errno);
  if (request.modified >= 0) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(request.modified);
    times[1].tv_nsec = 0;
    ::futimens(to.get(), times);
  }
  if (request.flushFile && ::fsync(to.get()) != 0)
    return fail(WriteFailure(errno), errno);
  if (back.differs() || readBack != written || static_cast<uint64_t>(st.st_size) != written || check != crc)
    return fail(Result::Mismatch, EIO);

  if (::close(to.release()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    out.result = WriteFailure(error);
    out.error = error;
    return out;
  }
  int error = 0;
  const Result moved =
      MoveNoReplace(temporary, request.folder, request.name, out.finalName, &error, request.flushFolder,
                    request.beforeRename);
  if (moved != Result::Ok) {
    ::unlink(temporary.c_str());
    out.result = moved;
    out.error = error;
    return out;
  }
  out.result = Result::Ok;
  out.size = written;
  out.crc = crc;
  return out;
}

} // namespace

Outcome Copy(Reader& from, const Request& request) { return CopyFrom(from, -1, request); }

Outcome CopyFile(const std::string& sourcePath, Request request)
{
  Outcome out;
  Fd from(::open(sourcePath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (from.get() == -1 || ::fstat(from.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    out.error = from.get() == -1 ? errno : EINVAL;
    out.result = Result::ReadError;
    return out;
  }
  request.expectedSize = static_cast<uint64_t>(st.st_size);
  if (request.modified < 0)
    request.modified = st.st_mtim.tv_sec;
  FdReader reader(from.get());
  return CopyFrom(reader, from.get(), request);
}

} // namespace VerifiedCopy
