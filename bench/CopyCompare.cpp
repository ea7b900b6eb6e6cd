// CopyCompare.cpp - a tree moved across two file systems by the move
// operator beside `cp -a`, `sync` and `rm -r`.
//
// A tree of about 2 GB (1,000 files of 1 to 8 MB, most of them small as
// photos are, in 20 folders, random bytes) is made afresh in a tmpfs
// folder before each side, then moved into a folder of another file
// system:
//   ours  the move operator carries the tree as one item: each file is
//         copied under a temporary name, flushed to the disk, the copy is
//         read back from the disk and checked against its source (sizes
//         and CRC-32), a few files at once while the next ones are copied;
//         then the source's stamps are checked, and only then is the source
//         deleted;
//   cp    `cp -a SOURCE TARGET && sync && rm -r SOURCE` on the same tree:
//         the same bytes reach the disk, nothing is read back;
//   plain a plain verified copy doing the same work as ours, one file
//         after the other: each file is copied under the tree's
//         temporary name (CRC-32 of the bytes as they pass), flushed, its
//         pages dropped, read back from the disk and checked, given the
//         source's mode and dates; then the source is stat'ed again and
//         checked against its sizes and dates, the tree renamed into
//         place, its folder flushed, and the source deleted.
// The target's copy is deleted (and the disk synced) between the sides,
// outside the timing. Prints the three times and ours over each.
//
// Usage: copy-compare [TMPFS-FOLDER] [DISK-FOLDER] [MEGABYTES]
//   (default: /dev/shm, the build tree's bench folder, 2048)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <dirent.h>
#include <zlib.h>

#include "common/ZFileSpec.h"
#include "core/fs/FileSystemExtension.h"
#include "core/cache/KelvraNode.h"
#include "core/fileops/MoveCopyOperator.h"
#include "core/services/URL.h"

namespace {

using namespace KelvraCore;
namespace fs = std::filesystem;

constexpr int kFiles = 1000, kFolders = 20;
constexpr uint64_t kMiB = 1 << 20;

/// The sizes of the tree's files: 1 to 8 MB, skewed to the small end,
/// scaled so that they add up to about megabytes.
std::vector<uint64_t> Sizes(uint64_t megabytes) {
  std::vector<double> shape(kFiles);
  uint64_t state = 0x9E3779B97F4A7C15ull;
  double sum = 0;
  for (double& s : shape) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const double u = double(state >> 11) / double(1ull << 53);
    s = 1.0 + 7.0 * u * u * u * u * u;
    sum += s;
  }
  std::vector<uint64_t> sizes;
  const double scale = double(megabytes) / sum;
  for (double s : shape)
    sizes.push_back(uint64_t(std::clamp(s * scale, 1.0, 8.0) * double(kMiB)) + 4096 * (sizes.size() % 7));
  return sizes;
}

bool WriteRandom(const std::string& path, uint64_t size, uint64_t seed) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    return false;
  std::vector<uint64_t> block(1 << 16);
  uint64_t state = seed * 0x2545F4914F6CDD1Dull + 1;
  for (uint64_t left = size; left > 0;) {
    for (uint64_t& v : block) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      v = state;
    }
    const std::size_t n = std::size_t(std::min<uint64_t>(left, block.size() * 8));
    if (::write(fd, block.data(), n) != ssize_t(n)) {
      ::close(fd);
      return false;
    }
    left -= n;
  }
  return ::close(fd) == 0;
}

/// Makes the tree at top (20 folders of 50 files); its size in bytes, 0 on
/// failure.
uint64_t MakeTree(const std::string& top, const std::vector<uint64_t>& sizes) {
  uint64_t total = 0;
  for (int f = 0; f < kFolders; ++f) {
    char folder[64];
    std::snprintf(folder, sizeof folder, "/Shoot %02d", f);
    fs::create_directories(top + folder);
    for (int n = f; n < kFiles; n += kFolders) {
      char name[64];
      std::snprintf(name, sizeof name, "/IMG_%04d.CR2", n);
      if (!WriteRandom(top + folder + name, sizes[std::size_t(n)], uint64_t(n) + 1))
        return 0;
      total += sizes[std::size_t(n)];
    }
  }
  return total;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool SameVolume(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

/// The number of files below folder.
int CountFiles(const std::string& folder) {
  int files = 0;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error))
    files += entry.is_regular_file() ? 1 : 0;
  return files;
}

std::string FileSystemType(const std::string& path) {
  std::string command = "findmnt -no FSTYPE -T '" + path + "'";
  std::string type;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char line[128];
    if (std::fgets(line, sizeof line, pipe))
      type = line;
    ::pclose(pipe);
  }
  while (!type.empty() && type.back() == '\n')
    type.pop_back();
  return type;
}

/// The plain verified copy of one file: 0, or the errno (or -1 when the
/// read-back differs).
int CopyVerified(const std::string& from, const std::string& to, const struct stat& st) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0)
    return errno;
  const int out = ::open(to.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    ::close(in);
    return errno;
  }
  std::vector<unsigned char> buffer(1u << 20);
  uLong written = ::crc32(0L, Z_NULL, 0), read = written;
  int error = 0;
  for (ssize_t n; error == 0 && (n = ::read(in, buffer.data(), buffer.size())) != 0;) {
    if (n < 0 || ::write(out, buffer.data(), std::size_t(n)) != n)
      error = errno ? errno : EIO;
    else
      written = ::crc32(written, buffer.data(), uInt(n));
  }
  if (error == 0 && ::fdatasync(out) != 0)
    error = errno;
  ::posix_fadvise(out, 0, 0, POSIX_FADV_DONTNEED);
  off_t at = 0;
  for (ssize_t n; error == 0 && (n = ::pread(out, buffer.data(), buffer.size(), at)) != 0; at += n) {
    if (n < 0)
      error = errno;
    else
      read = ::crc32(read, buffer.data(), uInt(n));
  }
  ::close(in);
  if (::close(out) != 0 && error == 0)
    error = errno;
  if (error == 0 && (read != written || at != st.st_size))
    error = -1;
  const timespec times[2] = {st.st_atim, st.st_mtim};
  if (error == 0 && (::chmod(to.c_str(), st.st_mode & 07777) != 0 ||
                     ::utimensat(AT_FDCWD, to.c_str(), times, 0) != 0))
    error = errno;
  return error;
}

/// The sorted names in folder.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(dir))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
        names.emplace_back(e->d_name);
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

/// Copies the tree at from to to, each file verified; stamps gets each
/// file's size and modification time. 0 or an error.
int CopyTreeVerified(const std::string& from, const std::string& to,
                     std::vector<std::pair<std::string, struct stat>>& stamps) {
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0)
    return errno;
  if (!S_ISDIR(st.st_mode)) {
    stamps.emplace_back(from, st);
    return CopyVerified(from, to, st);
  }
  if (::mkdir(to.c_str(), 0700) != 0)
    return errno;
  for (const std::string& name : Names(from))
    if (int error = CopyTreeVerified(from + "/" + name, to + "/" + name, stamps))
      return error;
  const timespec times[2] = {st.st_atim, st.st_mtim};
  return ::chmod(to.c_str(), st.st_mode & 07777) == 0 && ::utimensat(AT_FDCWD, to.c_str(), times, 0) == 0
             ? 0
             : errno;
}

/// The plain verified move of the tree at from into the folder into.
int MoveVerified(const std::string& from, const std::string& into) {
  const std::string leaf = from.substr(from.rfind('/') + 1);
  const std::string temp = into + "/." + leaf + ".copying", place = into + "/" + leaf;
  std::vector<std::pair<std::string, struct stat>> stamps;
  if (int error = CopyTreeVerified(from, temp, stamps))
    return error;
  for (const auto& [path, before] : stamps) {
    struct stat now;
    if (::lstat(path.c_str(), &now) != 0 || now.st_size != before.st_size ||
        now.st_mtim.tv_sec != before.st_mtim.tv_sec || now.st_mtim.tv_nsec != before.st_mtim.tv_nsec ||
        now.st_ino != before.st_ino)
      return -1;
  }
  if (::rename(temp.c_str(), place.c_str()) != 0)
    return errno;
  const int folder = ::open(into.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0 || ::fsync(folder) != 0)
    return errno;
  ::close(folder);
  std::error_code error;
  fs::remove_all(from, error);
  return error.value();
}

} // namespace

int main(int argc, char** argv) {
  const std::string tmpfsBase = argc > 1 ? argv[1] : "/dev/shm";
  const std::string diskBase = argc > 2 ? argv[2] : std::string(KELVRA_BENCH_DIR);
  const uint64_t megabytes = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 2048;
  const std::string work = tmpfsBase + "/kelvra-copy-compare-" + std::to_string(::getpid());
  const std::string source = work + "/source", tree = source + "/Card";
  const std::string target = diskBase + "/copy-target";
  std::error_code ignored;
  fs::remove_all(target, ignored);
  fs::create_directories(source);
  fs::create_directories(target);
  if (SameVolume(source, target)) {
    std::fprintf(stderr, "%s and %s are on one file system\n", tmpfsBase.c_str(), diskBase.c_str());
    fs::remove_all(work, ignored);
    return 1;
  }
  // Trash, labels and other per-user files of the run stay in its folder.
  const std::string home = work + "/home";
  fs::create_directories(home + "/.local/share");
  ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  RegisterFileSystemExtension();

  const std::vector<uint64_t> sizes = Sizes(megabytes);
  double ours = 0, reference = 0, plain = 0;
  uint64_t bytes = 0;
  bool failed = false;
  for (const char* side : {"ours", "reference", "plain"}) {
    bytes = MakeTree(tree, sizes);
    if (bytes == 0) {
      std::fprintf(stderr, "cannot make the tree in %s\n", tree.c_str());
      failed = true;
      break;
    }
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    if (side[0] == 'o') {
      auto op = MoveCopyOperator::Create(ZFileSpec(Tarvo::CString::FromUTF8(target)),
                                         {KelvraNode::GetNode(MakeFileSystemUri(Tarvo::CString::FromUTF8(tree)))},
                                         CallbackRef(), 0, true, Tarvo::CString(), {}, kPurposeMove);
      op->Start();
      while (op->GetProcessingStatus() != kProcessingCompleted)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      ours = Seconds(start);
      if (op->GetOperationStatus() != kOperationSucceeded) {
        std::fprintf(stderr, "the move ended with status %d\n", int(op->GetOperationStatus()));
        failed = true;
      }
    } else if (side[0] == 'p') {
      if (const int error = MoveVerified(tree, target)) {
        std::fprintf(stderr, "the plain verified move failed: %d\n", error);
        failed = true;
      }
      plain = Seconds(start);
    } else {
      const std::string command = "cp -a '" + tree + "' '" + target + "/' && sync && rm -r '" + tree + "'";
      if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        failed = true;
      }
      reference = Seconds(start);
    }
    const int arrived = CountFiles(target + "/Card");
    if (!failed && (arrived != kFiles || fs::exists(tree))) {
      std::fprintf(stderr, "%s: %d files arrived, the source %s\n", side, arrived,
                   fs::exists(tree) ? "is still there" : "is gone");
      failed = true;
    }
    fs::remove_all(target + "/Card", ignored);
    fs::remove_all(tree, ignored);
    ::sync();
    if (failed)
      break;
  }
  fs::remove_all(work, ignored);
  fs::remove_all(target, ignored);
  if (failed)
    return 1;
  std::printf("Move/%d files/%.0f MB/%s to %s: ours %.2f s, cp -a + sync + rm -r %.2f s, ratio %.3f; "
              "plain verified copy %.2f s, ratio %.3f\n",
              kFiles, double(bytes) / 1e6, FileSystemType(tmpfsBase).c_str(),
              FileSystemType(diskBase).c_str(), ours, reference, ours / reference, plain, ours / plain);
  return 0;
}
