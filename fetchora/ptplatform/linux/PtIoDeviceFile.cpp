//===- fetchora/ptplatform/linux/PtIoDeviceFile.cpp -----------------------===//
//
// Files served by the pool of I/O threads.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/linux/PtPath.h"
#include "fetchora/ptplatform/public/includes/PtException.h"
#include "fetchora/ptplatform/public/includes/PtIoDevice.h"
#include "fetchora/ptplatform/public/includes/PtSemaphore.h"
#include "fetchora/ptplatform/public/includes/PtTempFolder.h"
#include "fetchora/ptplatform/public/includes/PtThread.h"
#include "fetchora/ptplatform/public/includes/PtUcs.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Serves file reads and writes on a small pool of threads. issueRead_ and issueWrite_ put the
// device and its request into two queues and post a semaphore; a worker in PtIoThread::start takes
// the pair, runs pread or pwrite and reports through completeRequest_. PtIoFileInit starts the
// workers, and PtIoFileUninit lets them empty the queues before it joins them. The device class
// itself opens or creates the file, records its size and closes it when destroyed.
const int MaxFileWorkers = 8;
const int MaxFileRequestsInFlight = 512;

// The I/O thread; the word given to it is not used by the file pool.
class PtIoThread : public PtThread {
public:
  // The thread is created as not detached, since PtIoFileUninit has to join it.
  explicit PtIoThread(int word) : PtThread(false), word_(word) {}
  int start() override;

private:
  int word_;
};

} // namespace

// Pool state, built before main. Devices and requests are queued in step.
static PtMutex FileMutex_;
// Gets one post for each queued request and, at shutdown, one more for each worker.
static PtSemaphore FileSema_(0);
// The front entries of both queues belong together, so both are changed under one hold of
// FileMutex_.
static std::deque<PtIoDevice*> FileDeviceQueue;
static std::deque<PtIoRequest*> FileRequestQueue;
static PtIoThread* FileWorkers[MaxFileWorkers];
// Slots below this count hold begun workers. It is changed without FileMutex_, so PtIoFileInit and
// PtIoFileUninit must not overlap.
static int FileWorkerCount_ = 0;
static bool FileWorkerShutdown_ = false;

namespace {

void enqueue(PtIoDevice* device, PtIoRequest* request) {
  {
    PtMutexLocker lock(FileMutex_);
    FileDeviceQueue.push_back(device);
    // If the second push runs out of memory, the device is taken off again; otherwise later
    // requests would be paired with the wrong device.
    try {
      FileRequestQueue.push_back(request);
    } catch (...) {
      FileDeviceQueue.pop_back();
      throw;
    }
  }
  // Posted only after both entries are in place, so the worker this wakes does not find the queue
  // still lacking them.
  FileSema_.post();
}

int PtIoThread::start() {
  (void)word_;
  for (;;) {
    FileSema_.wait();
    PtIoDevice* device;
    PtIoRequest* request;
    {
      PtMutexLocker lock(FileMutex_);
      // Shutdown is looked at only when the queue is empty, so waiting requests are still served.
      // With 3 requests queued and 2 workers there are 5 posts: 3 serve requests and 2 end the
      // workers.
      if (FileRequestQueue.empty()) {
        if (FileWorkerShutdown_)
          return 0;
        continue;
      }
      device = FileDeviceQueue.front();
      FileDeviceQueue.pop_front();
      request = FileRequestQueue.front();
      FileRequestQueue.pop_front();
    }
    ssize_t result;
    // Each call carries its own offset, so several workers can use one handle without disturbing a
    // shared file position. A call interrupted before it moved data is repeated.
    do {
      if (request->isRead)
        result = ::pread(device->getHandle(), request->data, request->length, request->offset);
      else
        result = ::pwrite(device->getHandle(), request->data, request->length, request->offset);
    } while (result == -1 && errno == EINTR);
    // errno is saved before the completion runs, as that code may change it. On failure the
    // completion gets this error with a result of -1; a short transfer is passed on as its byte
    // count.
    const int error = result == -1 ? errno : 0;
    device->completeRequest_(request, error, static_cast<int>(result));
  }
}

} // namespace

//===-- PtIoDeviceFile -----------------------------------------------------===//

PtIoDeviceFile::PtIoDeviceFile()
    : PtIoDevice(MaxFileRequestsInFlight, MaxFileRequestsInFlight), size(-1), path{},
      flags(ReadOnly) {}

PtIoDeviceFile::~PtIoDeviceFile() {
  if (handle == -1)
    return;
  const int closed = ::close(handle);
  const int closeError = errno;
  handle = -1;
  // Linux has already released the descriptor when close reports EINTR, so that counts as closed,
  // and a second close could hit a descriptor reused by another thread.
  int error = closed == -1 && closeError != EINTR ? closeError : 0;
  // The unlink stands before the test of error, so the file is removed even when close failed,
  // while the first error is the one kept.
  if (flags == Temporary && ptucsunlink(path) == -1 && error == 0)
    error = errno;
  // A destructor must not throw, so the error goes to the posting queue if there is one.
  if (error != 0 && AppGlobalEx_)
    PtException::Post(PtExSystem(error, PT_WHERE, nullptr));
}

void PtIoDeviceFile::open(const unsigned short* name, Flags how) {
  // The longest accepted name has 255 units, which puts its terminating zero at index 255.
  const unsigned int units = ptucslen(name);
  if (units > 255)
    throw PtExSystem(ENAMETOOLONG, PT_WHERE, nullptr);
  ptucsncpy(path, name, units);
  path[units] = 0;
  // Setting Temporary before the open does no harm to a file that already exists: if the open
  // fails, handle stays -1 and the destructor returns before its unlink.
  flags = how;
  int openFlags;
  switch (how) {
  case OpenOrCreate: openFlags = O_RDWR | O_CREAT; break;
  case ReadOnly: openFlags = O_RDONLY; break;
  case ReadWrite: openFlags = O_RDWR; break;
  case CreateTruncate: openFlags = O_RDWR | O_CREAT | O_TRUNC; break;
  // O_EXCL makes this and CreateNew fail on an existing name; they differ in that the destructor
  // deletes a Temporary file.
  case Temporary: openFlags = O_RDWR | O_CREAT | O_EXCL; break;
  case CreateNew: openFlags = O_RDWR | O_CREAT | O_EXCL; break;
  default:
    openFlags = O_RDONLY;
    flags = ReadOnly;
    break;
  }
  const int fd = ptucsopen(path, openFlags, 0666);
  if (fd == -1)
    throw PtExSystem(PtErrorCode(), PT_WHERE, nullptr);
  // Stored before anything else can throw, so that the destructor closes the descriptor if the
  // seek fails.
  handle = fd;
  // The offset of the end is the size. The position may stay there, because the workers pass
  // explicit offsets.
  const off_t end = ::lseek(fd, 0, SEEK_END);
  if (end == -1)
    throw PtExSystem(PtErrorCode(), PT_WHERE, nullptr);
  size = end;
}

PtSmartPointer<PtIoDeviceFile> PtIoDeviceFile::Create(const unsigned short* path, Flags flags) {
  if (!path)
    throw PtExSystem(EFAULT, PT_WHERE, nullptr);
  // Held from the start so that a failed open closes what it opened.
  PtSmartPointer<PtIoDeviceFile> device(new PtIoDeviceFile);
  device->open(path, flags);
  return device;
}

PtSmartPointer<PtIoDeviceFile> PtIoDeviceFile::CreateTemporary(const unsigned short* folder) {
  std::string base;
  if (folder) {
    if (!PtPathToUtf8(folder, base))
      throw PtExSystem(PtErrorCode(), PT_WHERE, nullptr);
  } else {
    base = PtPrivateTempFolder();
  }
  std::string templ = base + "/fetchora-XXXXXX";
  unsigned short name[256];
  const unsigned int needed =
      UTF8ToUTF16HostEndian(reinterpret_cast<const unsigned char*>(templ.data()),
                            static_cast<unsigned int>(templ.size()), nullptr);
  if (needed / 2 > 256)
    throw PtExSystem(ENAMETOOLONG, PT_WHERE, nullptr);
  // mkostemp creates the file exclusively and overwrites the six X characters in place. The length
  // does not change, so the measurement above still holds.
  const int fd = ::mkostemp(templ.data(), O_CLOEXEC);
  if (fd == -1)
    throw PtExSystem(PtErrorCode(), PT_WHERE, nullptr);
  // Converted only now, because the final name is not known before the file exists.
  UTF8ToUTF16HostEndian(reinterpret_cast<const unsigned char*>(templ.data()),
                        static_cast<unsigned int>(templ.size()), name);
  PtSmartPointer<PtIoDeviceFile> device(new PtIoDeviceFile);
  ptucscpy(device->path, name);
  // Makes the destructor delete the file by the path stored above.
  device->flags = Temporary;
  device->handle = fd;
  device->size = 0;
  return device;
}

void PtIoDeviceFile::issueRead_(PtIoRequest* request) { enqueue(this, request); }

void PtIoDeviceFile::issueWrite_(PtIoRequest* request) { enqueue(this, request); }

//===-- The pool -----------------------------------------------------------===//

int PtIoFileInit(int threads) {
  // Clamps to 0 through 8: -3 gives 0 and 20 gives 8.
  const int wanted = threads < 0 ? 0 : (threads > MaxFileWorkers ? MaxFileWorkers : threads);
  {
    PtMutexLocker lock(FileMutex_);
    // Cleared for a start after an earlier PtIoFileUninit; left set, new workers would end at
    // their first wake-up with an empty queue.
    FileWorkerShutdown_ = false;
  }
  try {
    // The pool only grows here: with 4 running, a wish for 6 adds 2, and a wish for 2 adds none
    // and returns 4.
    while (FileWorkerCount_ < wanted) {
      PtIoThread* worker = new PtIoThread(0);
      try {
        worker->begin();
      } catch (...) {
        delete worker;
        throw;
      }
      FileWorkers[FileWorkerCount_++] = worker;
    }
  } catch (...) {
    // The worker that failed to begin is already deleted and was not counted, so this joins only
    // running threads.
    PtIoFileUninit();
    throw;
  }
  return FileWorkerCount_;
}

void PtIoFileUninit() {
  {
    PtMutexLocker lock(FileMutex_);
    FileWorkerShutdown_ = true;
  }
  // All posts come before the first join, because any worker may take any post and the one joined
  // first could otherwise wait forever.
  for (int i = 0; i < FileWorkerCount_; ++i)
    FileSema_.post();
  for (int i = 0; i < FileWorkerCount_; ++i) {
    FileWorkers[i]->join();
    delete FileWorkers[i];
    FileWorkers[i] = nullptr;
  }
  FileWorkerCount_ = 0;
}

int PtIoFileThreadCount() { return FileWorkerCount_; }
