//===- fetchora/ptplatform/source/PtPlatform.cpp --------------------------===//
//
// Platform start-up and shut-down, and the platform globals.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/public/includes/PtPlatform.h"
#include "fetchora/ptplatform/public/includes/PtException.h"
#include "fetchora/ptplatform/public/includes/PtIoDevice.h"
#include "fetchora/ptplatform/public/includes/PtSignal.h"
#include "fetchora/ptplatform/public/includes/PtThread.h"
#include "fetchora/ptplatform/public/includes/PtUcs.h"

#include <cstring>

// Holds the settings of the platform as globals and starts and stops its services under a
// reference count. The first PtPlatformInit copies the configuration and starts exceptions,
// threads and signals in that order; the PtPlatformUninit that brings the count to 0 stops them in
// reverse. Later start-ups leave the settings as they are, except that one asking for asynchronous
// file I/O can still start the pool. Lock_ covers each whole call, so a second caller waits until
// the first has finished.
unsigned short SysLogTag[256];
unsigned short PlatformMsgFile[256];
int FileCompletionThreads = 0;
int SocketCompletionThreads = 0;
int SocketAcceptRequests = 0;
bool UseDebugAbort = false;
std::atomic<bool> UseAsyncFileIo{false};
std::atomic<bool> UseEventLogging{false};
bool UseAsyncNetworkIo = false;
bool IsDetachedProcess = false;
std::atomic<bool> UseTerminationHandler{false};

static PtMutex Lock_;
static int RefCount_ = 0;
// Whether this start-up began the I/O pool (it may have no threads).
static bool IoPoolStarted_ = false;

namespace {

// The converter knows no limit for dst, so the text must fit in 255 units and its terminator.
void setText(unsigned short (&dst)[256], const char* utf8) {
  UTF8ToUTF16HostEndian(reinterpret_cast<const unsigned char*>(utf8),
                        static_cast<unsigned int>(std::strlen(utf8)), dst);
}

} // namespace

PtConfig::PtConfig()
    : fileCompletionThreads(2 * PtProcessorCount()),
      socketCompletionThreads(2 * PtProcessorCount()), socketAcceptRequests(1), useDebugAbort(true),
      useAsyncFileIo(false), useEventLogging(false), useAsyncNetworkIo(false),
      isDetachedProcess(false), useTerminationHandler(false) {
  setText(sysLogTag, "Tovik");
  setText(platformMsgFile, "PtPlatformMsg.dll");
}

PtConfig::~PtConfig() = default;

int PtOSType() { return 4; }

int PtProcessorCount() { return 1; }

void PtPlatformInit(const PtConfig& config) {
  PtMutexLocker lock(Lock_);
  ++RefCount_;
  bool exceptions = false, threads = false, signals = false, io = false;
  try {
    if (RefCount_ == 1) {
      ptucscpy(SysLogTag, config.sysLogTag);
      ptucscpy(PlatformMsgFile, config.platformMsgFile);
      FileCompletionThreads = config.fileCompletionThreads;
      SocketCompletionThreads = config.socketCompletionThreads;
      SocketAcceptRequests = config.socketAcceptRequests;
      UseDebugAbort = config.useDebugAbort;
      UseAsyncFileIo = config.useAsyncFileIo;
      UseEventLogging = config.useEventLogging;
      UseAsyncNetworkIo = config.useAsyncNetworkIo;
      IsDetachedProcess = config.isDetachedProcess;
      UseTerminationHandler = config.useTerminationHandler;
      // The posting queue comes first and goes last, so it exists while threads and signals start
      // and stop.
      PtExceptionInit();
      exceptions = true;
      PtThreadInit();
      threads = true;
      PtSignalInit();
      signals = true;
    }
    // Outside the first-call block on purpose of a later caller's request; the thread count is
    // still the one stored by the first.
    if (config.useAsyncFileIo && !IoPoolStarted_) {
      PtIoFileInit(FileCompletionThreads);
      IoPoolStarted_ = true;
      io = true;
      UseAsyncFileIo = true;
    }
  } catch (...) {
    // Each flag is set only after its service started, so this undoes exactly what this call did
    // and leaves an earlier caller's services running.
    if (io) {
      PtIoFileUninit();
      IoPoolStarted_ = false;
    }
    if (signals)
      PtSignalUninit();
    if (threads)
      PtThreadUninit();
    if (exceptions)
      PtExceptionUninit();
    if (RefCount_ == 1)
      UseAsyncFileIo = false;
    --RefCount_;
    throw;
  }
}

void PtPlatformUninit() {
  PtMutexLocker lock(Lock_);
  // A surplus call does nothing and cannot drive the count below 0.
  if (RefCount_ <= 0)
    return;
  if (--RefCount_ > 0)
    return;
  if (IoPoolStarted_) {
    PtIoFileUninit();
    IoPoolStarted_ = false;
  }
  UseAsyncFileIo = false;
  PtSignalUninit();
  PtThreadUninit();
  PtExceptionUninit();
}
