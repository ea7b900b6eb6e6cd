//===- platform/fs/PlatCopy.cpp - Copies, moves, renames, tree deletion ---===//
#include "platform/fs/PlatCopy.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <signal.h>
#include <thread>
#include <vector>

#include <zlib.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/fs/PlatCopyTesting.h"
#include "platform/fs/PlatFSInternal.h"
#include "platform/fs/PlatItems.h"

namespace plat::fs {

// The faults the tests arm (PlatCopyTesting.cpp), taken by the copies.
std::mutex gCopyFaultLock;
CopyFault gCopyFault;

namespace {

using namespace internal;

constexpr std::size_t kChunk = 4u * 1024 * 1024;
constexpr int16_t kNotAMatch = -1302;

double Now() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A name in folder that nothing uses yet, for work in progress. The leaf
// keeps a short, recognisable prefix of the final name.
std::string TempPath(const std::string& folder, const std::string& leaf, const char* tag) {
  static std::atomic<unsigned> counter{0};
  std::string stem = leaf.substr(0, 128);
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".%s-%d-%u-%lx", tag, int(::getpid()), counter.fetch_add(1),
                static_cast<unsigned long>(Now() * 1e6) & 0xFFFFFF);
  return JoinPath(folder, "." + stem + suffix);
}

// Partial copies of killed processes --------------------------------------------------

/// The process that made the work-in-progress item leaf (a name TempPath
/// made with tag), or 0 when leaf is no such name.
pid_t TempOwner(const std::string& leaf, const char* tag) {
  // "." + stem + "." + tag + "-" + pid + "-" + counter + "-" + hex digits.
  const std::string mark = std::string(".") + tag + "-";
  if (leaf.size() < 2 || leaf[0] != '.')
    return 0;
  const std::size_t at = leaf.rfind(mark);
  if (at == std::string::npos || at < 2)
    return 0;
  std::size_t pos = at + mark.size();
  auto digits = [&](bool hex, unsigned long long& value) {
    const std::size_t start = pos;
    value = 0;
    while (pos < leaf.size() && pos - start < 16) {
      const char c = leaf[pos];
      int d = -1;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (hex && c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      if (d < 0)
        break;
      value = value * (hex ? 16 : 10) + unsigned(d);
      ++pos;
    }
    return pos > start;
  };
  unsigned long long pid = 0, counter = 0, stamp = 0;
  if (!digits(false, pid) || pos >= leaf.size() || leaf[pos++] != '-' || !digits(false, counter) ||
      pos >= leaf.size() || leaf[pos++] != '-' || !digits(true, stamp) || pos != leaf.size())
    return 0;
  if (pid == 0 || pid > 0x7FFFFFFFull)
    return 0;
  return pid_t(pid);
}

bool ProcessIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

std::mutex gSweptLock;
std::set<std::string>& SweptCopyFolders() {
  static auto* folders = new std::set<std::string>;
  return *folders;
}

// rename that never replaces; file systems without the kernel's flag get
// a test before the rename.
int16_t RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return kNoErr;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
    return ErrnoToResult(errno);
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0)
    return kDupFNErr;
  if (::rename(from.c_str(), to.c_str()) != 0)
    return ErrnoToResult(errno);
  return kNoErr;
}

void MoveCompanion(const std::string& from, const std::string& to) {
  const std::string a = AppleDoublePath(from);
  struct stat st;
  if (::lstat(a.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    ::rename(a.c_str(), AppleDoublePath(to).c_str());
}

// Deleting ------------------------------------------------------------------------

int16_t DeleteAt(int dirfd, const char* name) {
  struct stat st;
  if (::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
    return ErrnoToResult(errno);
  if (!S_ISDIR(st.st_mode)) {
    if (::unlinkat(dirfd, name, 0) != 0)
      return ErrnoToResult(errno);
    return kNoErr;
  }
  // A locked folder is opened up so that its items can go.
  if ((st.st_mode & 0700) != 0700)
    ::fchmodat(dirfd, name, (st.st_mode & 07777) | 0700, 0);
  int fd = ::openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return ErrnoToResult(errno);
  int listfd = ::dup(fd);
  DIR* dir = listfd < 0 ? nullptr : ::fdopendir(listfd);
  if (dir == nullptr) {
    if (listfd >= 0)
      ::close(listfd);
    ::close(fd);
    return ErrnoToResult(errno);
  }
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  int16_t result = kNoErr;
  for (const std::string& child : names) {
    result = DeleteAt(fd, child.c_str());
    if (result != kNoErr)
      break;
  }
  ::close(fd);
  if (result == kNoErr && ::unlinkat(dirfd, name, AT_REMOVEDIR) != 0)
    result = ErrnoToResult(errno);
  return result;
}

int16_t DeletePath(const std::string& path) {
  int parent = ::open(ParentPath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0)
    return ErrnoToResult(errno);
  int16_t result = DeleteAt(parent, LeafOf(path).c_str());
  ::close(parent);
  return result;
}

// Puts the complete item at temp in target's place. Files replace files in
// one rename; a folder on either side is swapped through a name aside.
int16_t PlaceOver(const std::string& temp, const std::string& target) {
  struct stat ts, ns;
  if (::lstat(target.c_str(), &ts) != 0)
    return errno == ENOENT ? RenameNoReplace(temp, target) : ErrnoToResult(errno);
  if (::lstat(temp.c_str(), &ns) != 0)
    return ErrnoToResult(errno);
  if (!S_ISDIR(ts.st_mode) && !S_ISDIR(ns.st_mode)) {
    if (::rename(temp.c_str(), target.c_str()) != 0)
      return ErrnoToResult(errno);
    return kNoErr;
  }
  const std::string aside = TempPath(ParentPath(target), LeafOf(target), "old");
  if (int16_t err = RenameNoReplace(target, aside))
    return err;
  if (int16_t err = RenameNoReplace(temp, target)) {
    ::rename(aside.c_str(), target.c_str());
    return err;
  }
  DeletePath(aside);
  return kNoErr;
}

// Copying ---------------------------------------------------------------------------

// Test faults ------------------------------------------------------------------------

// Takes this copy's share of the armed faults.
CopyFault TakeCopyFault() {
  std::lock_guard<std::mutex> hold(gCopyFaultLock);
  CopyFault taken;
  if ((!gCopyFault.afterBytes && !gCopyFault.atRename && gCopyFault.flushFile == 0 &&
       gCopyFault.readBackFile == 0) ||
      gCopyFault.count == 0)
    return taken;
  taken = gCopyFault;
  taken.crossDevice = false;
  if (gCopyFault.count > 0 && --gCopyFault.count == 0) {
    gCopyFault.afterBytes = false;
    gCopyFault.atRename = false;
    gCopyFault.flushFile = 0;
    gCopyFault.readBackFile = 0;
  }
  return taken;
}

bool TakeCrossDeviceFault() {
  std::lock_guard<std::mutex> hold(gCopyFaultLock);
  return gCopyFault.crossDevice;
}

// The errno this move is to fail with, or 0.
int TakeMoveFault() {
  std::lock_guard<std::mutex> hold(gCopyFaultLock);
  if (gCopyFault.moveErrno == 0 || gCopyFault.moveCount == 0)
    return 0;
  const int error = gCopyFault.moveErrno;
  if (gCopyFault.moveCount > 0 && --gCopyFault.moveCount == 0)
    gCopyFault.moveErrno = 0;
  return error;
}

// CRC-32 -------------------------------------------------------------------------------

#if defined(__x86_64__)
__attribute__((target("pclmul,sse4.1"))) inline __m128i Load16(const unsigned char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// x's two halves multiplied by k's, added to next.
__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold16(__m128i x, __m128i k,
                                                                __m128i next) {
  return _mm_xor_si128(
      _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// The CRC-32 of data folded 64 bytes at a time with carry-less
// multiplication; size is a multiple of 16 and at least 64. state is the
// register (the complement of a CRC so far), as it is returned.
__attribute__((target("pclmul,sse4.1"))) uint32_t FoldCrc32(uint32_t state,
                                                           const unsigned char* data,
                                                           std::size_t size) {
  // x^n mod P for the distances folded over (bit-reflected, shifted by one),
  // the reduction's x^64 mod P, and Barrett's P and x^64 / P.
  const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
  const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
  const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124);
  const __m128i poly = _mm_set_epi64x(0x1f7011641, 0x1db710641);
  const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
  __m128i x0 = _mm_xor_si128(Load16(data), _mm_cvtsi32_si128(int(state)));
  __m128i x1 = Load16(data + 16), x2 = Load16(data + 32), x3 = Load16(data + 48);
  data += 64;
  size -= 64;
  for (; size >= 64; data += 64, size -= 64) {
    x0 = Fold16(x0, k1k2, Load16(data));
    x1 = Fold16(x1, k1k2, Load16(data + 16));
    x2 = Fold16(x2, k1k2, Load16(data + 32));
    x3 = Fold16(x3, k1k2, Load16(data + 48));
  }
  x0 = Fold16(x0, k3k4, x1);
  x0 = Fold16(x0, k3k4, x2);
  x0 = Fold16(x0, k3k4, x3);
  for (; size >= 16; data += 16, size -= 16)
    x0 = Fold16(x0, k3k4, Load16(data));
  // 128 bits to 64, 64 to 32, then Barrett's reduction to the remainder.
  x0 = _mm_xor_si128(_mm_clmulepi64_si128(x0, k3k4, 0x10), _mm_srli_si128(x0, 8));
  x0 = _mm_xor_si128(_mm_srli_si128(x0, 4),
                     _mm_clmulepi64_si128(_mm_and_si128(x0, mask32), k5, 0x00));
  __m128i t = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x0, mask32), poly, 0x10), mask32);
  x0 = _mm_xor_si128(x0, _mm_clmulepi64_si128(t, poly, 0x00));
  return static_cast<uint32_t>(_mm_extract_epi32(x0, 1));
}

bool CanFoldCrc32() {
  static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return can;
}
#endif

} // namespace

uint32_t Crc32(uint32_t crc, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
#if defined(__x86_64__)
  if (size >= 64 && CanFoldCrc32()) {
    const std::size_t folded = size & ~std::size_t(15);
    crc = ~FoldCrc32(~crc, bytes, folded);
    bytes += folded;
    size -= folded;
  }
#endif
  // zlib takes at most 4 GB at once.
  for (std::size_t step; size > 0; bytes += step, size -= step) {
    step = std::min<std::size_t>(size, 1u << 30);
    crc = static_cast<uint32_t>(::crc32(crc, bytes, static_cast<uInt>(step)));
  }
  return crc;
}

namespace {

// The CRC-32 and length of the data of the open file fd, read from its
// start.
int16_t FdCrc(int fd, std::vector<unsigned char>& buffer, uint32_t& crc, uint64_t& length) {
  uint32_t sum = 0;
  length = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), off_t(length));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return ErrnoToResult(errno);
    }
    if (n == 0)
      break;
    sum = Crc32(sum, buffer.data(), static_cast<std::size_t>(n));
    length += static_cast<uint64_t>(n);
  }
  crc = static_cast<uint32_t>(sum);
  return kNoErr;
}

// A buffer for reads that bypass the page cache (O_DIRECT): aligned to
// the largest logical block a disk has.
class AlignedBuffer {
public:
  AlignedBuffer() = default;
  ~AlignedBuffer() { std::free(fData); }
  AlignedBuffer(const AlignedBuffer&) = delete;
  AlignedBuffer& operator=(const AlignedBuffer&) = delete;
  unsigned char* Get() {
    void* data = nullptr;
    if (fData == nullptr && ::posix_memalign(&data, kAlign, kSize) == 0)
      fData = static_cast<unsigned char*>(data);
    return fData;
  }
  static constexpr std::size_t kAlign = 4096;
  static constexpr std::size_t kSize = 1u << 20;

private:
  unsigned char* fData = nullptr;
};

// The CRC-32 and length of the data of fd read from its start through the
// aligned buffer (direct: fd is open for reads past the page cache). 0 or
// the errno.
int FdCrcAligned(int fd, bool direct, unsigned char* buffer, uint32_t& crc, uint64_t& length) {
  uint32_t sum = 0;
  length = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, AlignedBuffer::kSize, off_t(length));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return errno;
    }
    if (n == 0)
      break;
    sum = Crc32(sum, buffer, static_cast<std::size_t>(n));
    length += static_cast<uint64_t>(n);
    // A direct read may not start where one short of a block ended: that
    // is the end of the file (the length check finds anything else).
    if (direct && static_cast<std::size_t>(n) % AlignedBuffer::kAlign != 0)
      break;
  }
  crc = static_cast<uint32_t>(sum);
  return 0;
}

// The copied files of a synced copy, flushed (and, with reading back, read
// back from the disk and checked) on threads of their own while the next
// files are copied. Each file's writing is started when it is handed over;
// a few files are flushed and read back at once, so that the disk's
// flushes and reads overlap one another and the copying; at most
// kFilesInFlight files and kBytesInFlight of data wait, so that a slow
// disk holds the copy back instead of filling memory with unwritten pages.
class FileChecks {
public:
  explicit FileChecks(bool readBack) : fReadBack(readBack) {}
  ~FileChecks() { Finish(true); }
  FileChecks(const FileChecks&) = delete;
  FileChecks& operator=(const FileChecks&) = delete;

  struct File {
    int out = -1;      // the copy, open for reading and writing
    int in = -1;       // its source when the bytes did not pass through here
    uint32_t crc = 0;  // else the CRC-32 of the bytes that did
    uint64_t length = 0;
    int failFlush = 0; // test faults: the flush's errno
    bool failCheck = false;
  };
  /// Takes the file's descriptors.
  void Add(const File& file) {
    ::sync_file_range(file.out, 0, 0, SYNC_FILE_RANGE_WRITE);
    std::unique_lock<std::mutex> hold(fLock);
    if (fWorkers.size() < kCheckers && fWorkers.size() <= fActive + fFiles.size() && !fInline) {
      try {
        fWorkers.emplace_back([this] { Run(); });
      } catch (...) {
        // No further thread to be had: those running do the work, or
        // without any each file is settled here.
        fInline = fWorkers.empty();
      }
    }
    if (fInline) {
      hold.unlock();
      File settled = file;
      AlignedBuffer buffer;
      Settle(settled, false, buffer);
      return;
    }
    fChanged.wait(hold, [&] {
      return fActive + fFiles.size() < kFilesInFlight && fBytes < kBytesInFlight;
    });
    fFiles.push_back(file);
    fBytes += file.length;
    fChanged.notify_all();
  }
  /// Waits for every file (abandon: those not begun are closed unflushed).
  /// flushed gets the first error of a flush or close; checked the first
  /// of a read-back.
  void Finish(bool abandon, int16_t* flushed = nullptr, int16_t* checked = nullptr) {
    {
      std::lock_guard<std::mutex> hold(fLock);
      fClosing = true;
      fAbandon = abandon;
      fChanged.notify_all();
    }
    for (std::thread& worker : fWorkers)
      if (worker.joinable())
        worker.join();
    if (flushed)
      *flushed = fFlushed;
    if (checked)
      *checked = fChecked;
  }

private:
  static constexpr std::size_t kCheckers = 4;
  static constexpr std::size_t kFilesInFlight = 32;
  static constexpr uint64_t kBytesInFlight = 128u << 20;

  void Run() {
    AlignedBuffer buffer;
    for (;;) {
      File file;
      bool abandon;
      {
        std::unique_lock<std::mutex> hold(fLock);
        fChanged.wait(hold, [&] { return !fFiles.empty() || fClosing; });
        if (fFiles.empty())
          return;
        file = fFiles.front();
        fFiles.pop_front();
        ++fActive;
        abandon = fAbandon;
      }
      Settle(file, abandon, buffer);
      std::lock_guard<std::mutex> hold(fLock);
      --fActive;
      fBytes -= file.length;
      fChanged.notify_all();
    }
  }

  // Flushes and checks the file unless abandoned, and closes it.
  void Settle(File& file, bool abandon, AlignedBuffer& buffer) {
    if (!abandon)
      Check(file, buffer);
    if (::close(file.out) != 0 && !abandon)
      Keep(fFlushed, ErrnoToResult(errno));
    if (file.in >= 0)
      ::close(file.in);
  }

  void Check(File& file, AlignedBuffer& aligned) {
    if (file.failFlush != 0 || ::fdatasync(file.out) != 0) {
      Keep(fFlushed, ErrnoToResult(file.failFlush != 0 ? file.failFlush : errno));
      return;
    }
    if (!fReadBack)
      return;
    unsigned char* buffer = aligned.Get();
    if (buffer == nullptr) {
      Keep(fChecked, ErrnoToResult(ENOMEM));
      return;
    }
    // What the page cache holds of a new copy is not what the disk holds:
    // the copy is read past the cache where its file system allows, and
    // its written pages are dropped first so that a buffered read, where
    // it does not, goes to the disk too.
    ::posix_fadvise(file.out, 0, 0, POSIX_FADV_DONTNEED);
    const int flags = ::fcntl(file.out, F_GETFL);
    const bool direct = flags >= 0 && ::fcntl(file.out, F_SETFL, flags | O_DIRECT) == 0;
    uint32_t crc = 0;
    uint64_t length = 0;
    int error = FdCrcAligned(file.out, direct, buffer, crc, length);
    if (error == EINVAL && direct) {
      // A file system may refuse a direct read only when it is made.
      ::fcntl(file.out, F_SETFL, flags);
      error = FdCrcAligned(file.out, false, buffer, crc, length);
    }
    uint64_t sourceLength = file.length;
    if (error == 0 && file.in >= 0)
      error = FdCrcAligned(file.in, false, buffer, file.crc, sourceLength);
    int16_t result = error == 0 ? int16_t(kNoErr) : ErrnoToResult(error);
    if (result == kNoErr &&
        (crc != file.crc || length != file.length || sourceLength != length || file.failCheck))
      result = kNotAMatch;
    Keep(fChecked, result);
  }

  void Keep(int16_t& first, int16_t result) {
    std::lock_guard<std::mutex> hold(fLock);
    if (first == kNoErr)
      first = result;
  }

  const bool fReadBack;
  std::mutex fLock;
  std::condition_variable fChanged;
  std::deque<File> fFiles; // not begun
  std::size_t fActive = 0; // being settled
  uint64_t fBytes = 0;     // of both
  bool fClosing = false;
  bool fAbandon = false;
  bool fInline = false;
  int16_t fFlushed = kNoErr;
  int16_t fChecked = kNoErr;
  std::vector<std::thread> fWorkers;
};

struct CopyState {
  const CopyControl* control = nullptr;
  uint64_t total = 0;
  uint64_t done = 0;
  double lastReport = 0;
  bool sync = false;
  FileChecks* checks = nullptr; // with sync
  bool readBack = false;
  int files = 0;
  // Test faults: the data write that reaches failAfter bytes fails; the
  // flush of the flushFile-th file fails, the read-back of the
  // readBackFile-th file differs.
  uint64_t failAfter = UINT64_MAX;
  int failError = 0;
  int flushFile = 0;
  int readBackFile = 0;

  bool Cancelled() const {
    return control && control->cancel && __atomic_load_n(control->cancel, __ATOMIC_ACQUIRE);
  }
  void Report(bool final) {
    if (!control || !control->progress || total == 0 || done == 0)
      return;
    const double now = Now();
    if (!final && now - lastReport < control->interval)
      return;
    lastReport = now;
    control->progress(total, done, control->data);
  }
};

uint64_t TreeBytes(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0)
    return 0;
  if (S_ISREG(st.st_mode))
    return static_cast<uint64_t>(st.st_size);
  if (!S_ISDIR(st.st_mode))
    return 0;
  uint64_t sum = 0;
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr)
    return 0;
  while (dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      sum += TreeBytes(JoinPath(path, e->d_name));
  }
  ::closedir(dir);
  return sum;
}

// The user attributes other than the two PlatFS keeps, copied as they are;
// a target that takes none loses them.
void CopyPlainAttributes(const std::string& from, const std::string& to) {
  std::string names;
  if (internal::ListAttributeNames(from.c_str(), names) != 0)
    return;
  for (std::size_t p = 0; p < names.size();) {
    const std::string name = names.c_str() + p;
    p += name.size() + 1;
    if (name.compare(0, 5, "user.") != 0 || name == kFinderInfoAttr || name == kResourceForkAttr)
      continue;
    ssize_t n = ::lgetxattr(from.c_str(), name.c_str(), nullptr, 0);
    if (n < 0 || static_cast<uint64_t>(n) > kMaxResourceFork)
      continue;
    std::string value(static_cast<std::size_t>(n), '\0');
    n = ::lgetxattr(from.c_str(), name.c_str(), value.data(), value.size());
    if (n >= 0)
      ::lsetxattr(to.c_str(), name.c_str(), value.data(), static_cast<std::size_t>(n), 0);
  }
}

// Finder information and resource fork, through the calls that know where
// each volume keeps them.
int16_t CopyFinderData(const std::string& from, const std::string& to, bool isFile) {
  Ref src, dst;
  if (int16_t err = MakeRef(from.c_str(), src, nullptr))
    return err;
  if (int16_t err = MakeRef(to.c_str(), dst, nullptr))
    return err;
  CatalogInfo info;
  if (int16_t err =
          GetCatalogInfo(src, kCatInfoFinderInfo | kCatInfoFinderXInfo, &info, nullptr, nullptr))
    return err;
  bool any = false;
  for (uint8_t b : info.finderInfo)
    any |= b != 0;
  for (uint8_t b : info.extFinderInfo)
    any |= b != 0;
  if (any) {
    if (int16_t err = SetCatalogInfo(dst, kCatInfoFinderInfo | kCatInfoFinderXInfo, info))
      return err;
  }
  if (!isFile)
    return kNoErr;
  int16_t in;
  if (OpenFork(src, true, kRdPerm, in) != kNoErr)
    return kNoErr;
  uint64_t size = 0;
  int16_t result = GetForkSize(in, size);
  if (result == kNoErr && size > 0) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    result = ReadFork(in, kFSFromStart, 0, size, bytes.data(), nullptr);
    int16_t out;
    if (result == kNoErr && (result = OpenFork(dst, true, kRdWrPerm, out)) == kNoErr) {
      result = WriteFork(out, kFSFromStart, 0, size, bytes.data(), nullptr);
      CloseFork(out);
    }
  }
  CloseFork(in);
  return result;
}

void CopyDates(const struct stat& st, const std::string& to) {
  timespec times[2] = {st.st_atim, st.st_mtim};
  ::utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// passed (may be null) gets the CRC-32 of the bytes that pass through
// this process and their count; the kernel's own copies pass none.
int16_t CopyData(int in, int out, CopyState& state, FileChecks::File* passed) {
  // The kernel copies between two files of one file system, and through
  // its own pipe between two others; read and write do the rest.
  bool plain = false, piped = false;
  std::vector<char> buffer;
  for (;;) {
    if (state.Cancelled())
      return kUserCanceledErr;
    if (state.done >= state.failAfter)
      return ErrnoToResult(state.failError);
    const std::size_t chunk =
        static_cast<std::size_t>(std::min<uint64_t>(kChunk, state.failAfter - state.done));
    ssize_t n;
    if (!piped && !plain) {
      n = ::copy_file_range(in, nullptr, out, nullptr, chunk, 0);
      if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                    errno == EBADF || errno == EPERM)) {
        piped = true;
        continue;
      }
    } else if (!plain) {
      n = ::sendfile(out, in, nullptr, chunk);
      if (n < 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        plain = true;
        continue;
      }
    } else {
      if (buffer.empty())
        buffer.resize(1u << 20);
      n = ::read(in, buffer.data(), std::min(buffer.size(), chunk));
      if (n > 0) {
        if (passed) {
          passed->crc = Crc32(passed->crc, buffer.data(), static_cast<std::size_t>(n));
          passed->length += static_cast<uint64_t>(n);
        }
        ssize_t written = 0;
        while (written < n) {
          ssize_t w = ::write(out, buffer.data() + written, static_cast<std::size_t>(n - written));
          if (w < 0) {
            if (errno == EINTR)
              continue;
            return ErrnoToResult(errno);
          }
          written += w;
        }
      }
    }
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return ErrnoToResult(errno);
    }
    if (n == 0)
      return kNoErr;
    state.done += static_cast<uint64_t>(n);
    state.Report(false);
  }
}

int16_t CopyTree(const std::string& from, const std::string& to, CopyState& state) {
  if (state.Cancelled())
    return kUserCanceledErr;
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0)
    return ErrnoToResult(errno);
  if (S_ISLNK(st.st_mode)) {
    std::vector<char> target(PATH_MAX + 1);
    ssize_t n = ::readlink(from.c_str(), target.data(), PATH_MAX);
    if (n < 0)
      return ErrnoToResult(errno);
    target[static_cast<std::size_t>(n)] = 0;
    if (::symlink(target.data(), to.c_str()) != 0)
      return ErrnoToResult(errno);
    return kNoErr;
  }
  if (S_ISDIR(st.st_mode)) {
    if (::mkdir(to.c_str(), 0700) != 0)
      return ErrnoToResult(errno);
    DIR* dir = ::opendir(from.c_str());
    if (dir == nullptr)
      return ErrnoToResult(errno);
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
      // AppleDouble companions travel with their items (CopyFinderData).
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0 &&
          std::strncmp(e->d_name, "._", 2) != 0)
        names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    for (const std::string& name : names) {
      if (int16_t err = CopyTree(JoinPath(from, name), JoinPath(to, name), state))
        return err;
    }
    CopyPlainAttributes(from, to);
    if (int16_t err = CopyFinderData(from, to, false))
      return err;
    if (::chmod(to.c_str(), st.st_mode & 07777) != 0)
      return ErrnoToResult(errno);
    CopyDates(st, to);
    return kNoErr;
  }
  if (!S_ISREG(st.st_mode))
    return kParamErr; // devices, pipes and sockets are not copied
  int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0)
    return ErrnoToResult(errno);
  int out = ::open(to.c_str(), (state.checks ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_NOFOLLOW |
                                  O_CLOEXEC,
                   0600);
  if (out < 0) {
    ::close(in);
    return ErrnoToResult(errno);
  }
  ++state.files;
  FileChecks::File file;
  file.crc = 0;
  int16_t result = CopyData(in, out, state, state.readBack ? &file : nullptr);
  struct stat copied;
  if (result == kNoErr && state.checks && ::fstat(out, &copied) != 0)
    result = ErrnoToResult(errno);
  if (result == kNoErr && state.checks) {
    // Flushed, and read back, while the next file is copied. A source
    // whose bytes the kernel copied is read for its CRC-32.
    file.out = out;
    if (state.readBack && file.length != static_cast<uint64_t>(copied.st_size))
      file.in = in;
    else
      ::close(in);
    file.length = static_cast<uint64_t>(copied.st_size);
    file.failFlush = state.files == state.flushFile ? state.failError : 0;
    file.failCheck = state.files == state.readBackFile;
    state.checks->Add(file);
  } else {
    ::close(in);
    if (::close(out) != 0 && result == kNoErr)
      result = ErrnoToResult(errno);
  }
  if (result != kNoErr)
    return result;
  CopyPlainAttributes(from, to);
  if (int16_t err = CopyFinderData(from, to, true))
    return err;
  if (::chmod(to.c_str(), st.st_mode & 07777) != 0)
    return ErrnoToResult(errno);
  CopyDates(st, to);
  return kNoErr;
}

bool TargetLeaf(const Ref& source, const std::string& name, std::string& leaf) {
  if (name.empty()) {
    leaf = LeafOf(source.path);
    return !leaf.empty() && leaf != "/";
  }
  return LeafFromName(name, leaf) && leaf.size() <= NAME_MAX;
}

bool IsInside(const std::string& path, const std::string& folder) {
  return path == folder ||
         (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
          (folder == "/" || path[folder.size()] == '/'));
}

int16_t RefAt(const std::string& path, Ref* out) {
  return out ? RefAtPath(path, *out) : int16_t(kNoErr);
}

// Stamps and verification -------------------------------------------------------------

int16_t StampAt(const std::string& path, const std::string& relative, TreeStamp& out) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0)
    return ErrnoToResult(errno);
  TreeStamp::Entry entry;
  entry.relative = relative;
  entry.inode = static_cast<uint64_t>(st.st_ino);
  entry.modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  if (S_ISLNK(st.st_mode)) {
    entry.kind = 'l';
    out.entries.push_back(entry);
    return kNoErr;
  }
  if (!S_ISDIR(st.st_mode)) {
    entry.size = static_cast<uint64_t>(st.st_size);
    out.entries.push_back(entry);
    return kNoErr;
  }
  entry.kind = 'd';
  entry.modified = 0; // a folder's own date changes as the copy reads it
  out.entries.push_back(entry);
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr)
    return ErrnoToResult(errno);
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0 &&
        std::strncmp(e->d_name, "._", 2) != 0)
      names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (int16_t err = StampAt(JoinPath(path, name), relative.empty() ? name : relative + "/" + name,
                              out))
      return err;
  }
  return kNoErr;
}

// The CRC-32 and length of a file's data, read from disk.
int16_t FileCrc(const std::string& path, bool fromDisk, std::vector<unsigned char>& buffer,
                uint32_t& crc, uint64_t& length) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return ErrnoToResult(errno);
  // As FileChecks: the read of a new copy goes to the disk.
  if (fromDisk)
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  const int16_t result = FdCrc(fd, buffer, crc, length);
  ::close(fd);
  return result;
}

} // namespace

int16_t StampTree(const Ref& ref, TreeStamp& out) {
  out.entries.clear();
  if (int16_t err = CheckRef(ref))
    return err;
  return StampAt(ref.path, std::string(), out);
}

int16_t VerifyCopy(const Ref& source, const TreeStamp& before, const Ref& copy,
                   bool dataChecked) {
  TreeStamp now;
  if (int16_t err = StampTree(source, now))
    return err;
  if (now.entries.size() != before.entries.size())
    return kNotAMatch;
  for (std::size_t i = 0; i < now.entries.size(); ++i) {
    const TreeStamp::Entry& a = now.entries[i];
    const TreeStamp::Entry& b = before.entries[i];
    if (a.relative != b.relative || a.kind != b.kind || a.size != b.size ||
        a.modified != b.modified || a.inode != b.inode)
      return kNotAMatch;
  }
  TreeStamp copied;
  if (int16_t err = StampTree(copy, copied))
    return err;
  if (copied.entries.size() != now.entries.size())
    return kNotAMatch;
  std::vector<unsigned char> buffer(dataChecked ? 0 : 1u << 20);
  for (std::size_t i = 0; i < now.entries.size(); ++i) {
    const TreeStamp::Entry& a = now.entries[i];
    const TreeStamp::Entry& b = copied.entries[i];
    if (a.relative != b.relative || a.kind != b.kind || a.size != b.size)
      return kNotAMatch;
    if (a.kind != 'f' || dataChecked)
      continue;
    const std::string from = a.relative.empty() ? source.path : JoinPath(source.path, a.relative);
    const std::string to = b.relative.empty() ? copy.path : JoinPath(copy.path, b.relative);
    uint32_t crcFrom = 0, crcTo = 0;
    uint64_t lengthFrom = 0, lengthTo = 0;
    if (int16_t err = FileCrc(from, false, buffer, crcFrom, lengthFrom))
      return err;
    if (int16_t err = FileCrc(to, true, buffer, crcTo, lengthTo))
      return err;
    if (crcFrom != crcTo || lengthFrom != lengthTo || lengthFrom != a.size)
      return kNotAMatch;
  }
  return kNoErr;
}

int RemoveStaleCopies(const std::string& folder, bool onceARun) {
  if (onceARun) {
    std::lock_guard<std::mutex> hold(gSweptLock);
    if (!SweptCopyFolders().insert(folder).second)
      return 0;
  }
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr)
    return 0;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string leaf = entry->d_name;
    const pid_t owner = TempOwner(leaf, "copy");
    if (owner != 0 && owner != ::getpid() && ProcessIsGone(owner))
      stale.push_back(leaf);
  }
  ::closedir(listing);
  int removed = 0;
  for (const std::string& leaf : stale) {
    const std::string path = JoinPath(folder, leaf);
    struct stat st;
    // Only this user's own: a partial copy is made by the user who copies.
    if (::lstat(path.c_str(), &st) != 0 || st.st_uid != ::geteuid() ||
        !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)))
      continue;
    if (DeletePath(path) == kNoErr) {
      ::unlink(AppleDoublePath(path).c_str());
      ++removed;
    }
  }
  return removed;
}

int16_t CopyObject(const Ref& source, const Ref& destFolder, const std::string& name, bool replace,
                   const CopyControl* control, Ref* out) {
  const StatusChange change;
  if (int16_t err = CheckRef(source))
    return err;
  if (int16_t err = CheckRef(destFolder))
    return err;
  std::string leaf;
  if (!TargetLeaf(source, name, leaf))
    return kBdNamErr;
  if (IsInside(destFolder.path, source.path))
    return kParamErr;
  const std::string target = JoinPath(destFolder.path, leaf);
  struct stat st;
  const bool exists = ::lstat(target.c_str(), &st) == 0;
  if (exists && !replace)
    return kDupFNErr;
  RemoveStaleCopies(destFolder.path, true);
  const CopyFault fault = TakeCopyFault();
  CopyState state;
  state.control = control;
  state.sync = exists || (control && control->sync);
  state.total = control && control->progress ? TreeBytes(source.path) : 0;
  if (fault.afterBytes)
    state.failAfter = fault.bytes;
  state.failError = fault.error;
  state.flushFile = fault.flushFile;
  state.readBackFile = fault.readBackFile;
  state.readBack = state.sync && control && control->dataCheck;
  FileChecks checks(state.readBack);
  if (state.sync)
    state.checks = &checks;
  const std::string temp = TempPath(destFolder.path, leaf, "copy");
  int16_t result = CopyTree(source.path, temp, state);
  int16_t flushed = kNoErr, checked = kNoErr;
  checks.Finish(result != kNoErr, &flushed, &checked);
  if (result == kNoErr)
    result = flushed;
  if (result == kNoErr && fault.atRename)
    result = ErrnoToResult(fault.error);
  if (result == kNoErr)
    result = replace ? PlaceOver(temp, target) : RenameNoReplace(temp, target);
  if (result == kNoErr && state.sync) {
    // The new name itself is durable only once its folder is.
    int folder = ::open(destFolder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      if (::fsync(folder) != 0 && errno != EINVAL)
        result = ErrnoToResult(errno);
      ::close(folder);
    }
    if (result != kNoErr) {
      // The copy stands under its name; only its durability is in doubt.
      MoveCompanion(temp, target);
      return result;
    }
  }
  if (result != kNoErr) {
    DeletePath(temp);
    ::unlink(AppleDoublePath(temp).c_str());
    return result;
  }
  MoveCompanion(temp, target);
  if (state.readBack)
    *control->dataCheck = checked;
  state.Report(true);
  return RefAt(target, out);
}

int16_t MoveObject(const Ref& source, const Ref& destFolder, const std::string& name, bool replace,
                   Ref* out) {
  const StatusChange change;
  if (int16_t err = CheckRef(source))
    return err;
  if (int16_t err = CheckRef(destFolder))
    return err;
  bool locked = false;
  if (int16_t err = GetLocked(source, locked))
    return err;
  if (locked)
    return kFLckdErr;
  if (source.device != destFolder.device || TakeCrossDeviceFault())
    return kDiffVolErr;
  if (const int error = TakeMoveFault())
    return ErrnoToResult(error);
  std::string leaf;
  if (!TargetLeaf(source, name, leaf))
    return kBdNamErr;
  if (IsInside(destFolder.path, source.path))
    return kParamErr;
  const std::string target = JoinPath(destFolder.path, leaf);
  if (target == source.path)
    return RefAt(target, out);
  struct stat st;
  const bool sameObject =
      ::lstat(target.c_str(), &st) == 0 && st.st_dev == source.device && st.st_ino == source.inode;
  int16_t result;
  if (sameObject)
    result =
        ::rename(source.path.c_str(), target.c_str()) == 0 ? int16_t(kNoErr) : ErrnoToResult(errno);
  else
    result = replace ? PlaceOver(source.path, target) : RenameNoReplace(source.path, target);
  if (result != kNoErr)
    return result;
  MoveCompanion(source.path, target);
  return RefAt(target, out);
}

int16_t RenameObject(const Ref& ref, const std::string& name, Ref* out) {
  const StatusChange change;
  if (int16_t err = CheckRef(ref))
    return err;
  Ref parent;
  CatalogInfo info;
  if (int16_t err = GetCatalogInfo(ref, kCatInfoParentDirID, &info, nullptr, &parent))
    return err;
  if (info.parentDirID == kRootParentID)
    return kParamErr; // volume roots keep their mount point's name
  return MoveObject(ref, parent, name, false, out);
}

int16_t DeleteTree(const Ref& ref) {
  const StatusChange change;
  if (int16_t err = CheckRef(ref))
    return err;
  CatalogInfo info;
  if (int16_t err = GetCatalogInfo(ref, kCatInfoParentDirID, &info, nullptr, nullptr))
    return err;
  if (info.parentDirID == kRootParentID)
    return kFBsyErr;
  int16_t result = DeletePath(ref.path);
  if (result == kNoErr)
    ::unlink(AppleDoublePath(ref.path).c_str());
  return result;
}

} // namespace plat::fs
