//===- formats/pluginhost/FileBackedZIBStream.cpp - Temporary-file streams ===//
#include "formats/pluginhost/FileBackedZIBStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace Velmira {

struct FileBackedZIBStreamFailsafe {
  std::mutex mutex;
  std::vector<FileBackedZIBStream*> streams;
  bool alive = true;

  ~FileBackedZIBStreamFailsafe() {
    alive = false;
    FreeStreams();
  }
  void FreeStreams() {
    std::lock_guard hold(mutex);
    for (FileBackedZIBStream* s : streams)
      s->CloseFile();
    streams.clear();
  }
  void Add(FileBackedZIBStream* s) {
    std::lock_guard hold(mutex);
    if (alive)
      streams.push_back(s);
  }
  void RemoveStream(FileBackedZIBStream* s) {
    std::lock_guard hold(mutex);
    auto it = std::find(streams.begin(), streams.end(), s);
    if (it != streams.end())
      streams.erase(it);
  }
};

namespace {

[[noreturn]] void Fail(int code) {
  throw ZIB_T_MT::CZIBError(code == -1 ? "unusable stream" : std::strerror(-code), "FileBackedZIBStream", code);
}

FileBackedZIBStreamFailsafe sFailsafe;
std::atomic<uint32_t> sStreamCounter{0};

/// A read view with its own position over a stream.
class IndependentlyPositionableStream : public ZIB_T_MT::ZIBClientPositionableStream {
public:
  explicit IndependentlyPositionableStream(FileBackedZIBStream* stream) : fStream(stream) {}
  uint32_t Read(void* buffer, uint32_t count) override {
    const uint64_t mark = fStream->Mark();
    fStream->Seek(int64_t(fPosition), 0);
    const uint32_t n = fStream->Read(buffer, count);
    fPosition += n;
    fStream->Seek(int64_t(mark), 0);
    return n;
  }
  void Write(const void*, uint32_t) override {}
  ZIBClientPositionableStream* CreateIndependentlyPositionableStream() override {
    return fStream->CreateIndependentlyPositionableStream();
  }
  void Seek(int64_t offset, int32_t origin) override {
    if (origin == 0)
      fPosition = uint64_t(offset);
    else if (origin == 1)
      fPosition += uint64_t(offset);
    else if (origin == 2)
      fPosition = fStream->Size() + uint64_t(offset);
  }
  uint64_t Mark() override { return fPosition; }

private:
  uint64_t fPosition = 0;
  FileBackedZIBStream* fStream;
};

} // namespace

std::string FileBackedZIBStream::TemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && *tmp ? tmp : "/tmp";
  std::string folder = base + "/kelvra-" + std::to_string(getuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    Fail(-errno);
  struct stat st;
  // Only a folder of ours that nobody else can enter will do.
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
      (st.st_mode & 077) != 0)
    Fail(-1);
  return folder;
}

FileBackedZIBStream::FileBackedZIBStream() {
  const uint32_t n = sStreamCounter.fetch_add(1);
  std::string path =
      TemporaryFolder() + "/" + std::to_string(getpid()) + "-" + std::to_string(n) + "-zibXXXXXX";
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  fFile = mkstemp(name.data());
  if (fFile < 0)
    Fail(-errno);
  unlink(name.data());
  sFailsafe.Add(this);
}

FileBackedZIBStream::~FileBackedZIBStream() {
  CloseFile();
  sFailsafe.RemoveStream(this);
}

void FileBackedZIBStream::CloseFile() {
  if (fFile >= 0)
    close(fFile);
  fFile = -1;
}

uint32_t FileBackedZIBStream::Read(void* buffer, uint32_t count) {
  if (fFile < 0 || fPosition >= fSize)
    return 0;
  const uint64_t n = std::min<uint64_t>(count, fSize - fPosition);
  uint64_t done = 0;
  while (done < n) {
    const ssize_t got =
        pread(fFile, static_cast<char*>(buffer) + done, n - done, off_t(fPosition + done));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    done += uint64_t(got);
  }
  fPosition += done;
  return uint32_t(done);
}

void FileBackedZIBStream::Write(const void* buffer, uint32_t count) {
  if (count == 0)
    return;
  if (fFile < 0)
    Fail(-1);
  uint64_t done = 0;
  while (done < count) {
    const ssize_t put = pwrite(fFile, static_cast<const char*>(buffer) + done, count - done,
                               off_t(fPosition + done));
    if (put < 0 && errno == EINTR)
      continue;
    if (put <= 0)
      Fail(-errno);
    done += uint64_t(put);
  }
  fPosition += count;
  fSize = std::max(fSize, fPosition);
}

ZIB_T_MT::ZIBClientPositionableStream*
FileBackedZIBStream::CreateIndependentlyPositionableStream() {
  auto* s = new (std::nothrow) IndependentlyPositionableStream(this);
  if (!s)
    throw std::bad_alloc();
  return s;
}

void FileBackedZIBStream::Seek(int64_t offset, int32_t origin) {
  if (origin == 0)
    fPosition = uint64_t(offset);
  else if (origin == 1)
    fPosition += uint64_t(offset);
  else if (origin == 2)
    fPosition = fSize + uint64_t(offset);
}

uint64_t FileBackedZIBStream::Mark() { return fFile < 0 ? 0 : fPosition; }

void FileBackedZIBStream::FreeStreamsJustInCase() {
  if (sFailsafe.alive)
    sFailsafe.FreeStreams();
}

std::size_t FileBackedZIBStream::OpenStreamCount() {
  std::lock_guard hold(sFailsafe.mutex);
  std::size_t n = 0;
  for (auto* s : sFailsafe.streams)
    n += s->fFile >= 0;
  return n;
}

} // namespace Velmira
