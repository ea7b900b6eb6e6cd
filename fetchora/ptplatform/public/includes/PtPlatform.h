//===- fetchora/ptplatform/public/includes/PtPlatform.h -------------------===//
//
// Starting and stopping the download program's platform layer.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_PTPLATFORM_H
#define FETCHORA_PTPLATFORM_PTPLATFORM_H

#include <atomic>

// The configuration of a platform start; the constructor sets the defaults.
// Settings not described below are recorded at the first start and not
// consulted by the platform layer.
class PtConfig {
public:
  PtConfig();
  ~PtConfig();

  unsigned short sysLogTag[256];       // "Tovik"
  unsigned short platformMsgFile[256]; // "PtPlatformMsg.dll"
  int fileCompletionThreads; // I/O threads when asynchronous file I/O starts (at most 8 run)
  int socketCompletionThreads;
  int socketAcceptRequests;
  bool useDebugAbort;
  bool useAsyncFileIo;  // start the I/O thread pool
  bool useEventLogging; // events to the system log instead of standard error
  bool useAsyncNetworkIo;
  bool isDetachedProcess;
  bool useTerminationHandler; // the signal thread also ends the process on SIGINT, SIGQUIT,
                              // SIGABRT, SIGTERM
};

// Starts the platform; each start is matched by a PtPlatformUninit. The first
// start records the configuration and starts exceptions, threads, the signal
// thread and, when asked, the I/O pool; a later start can add the I/O pool.
// A failing start is undone and its PtExSystem rethrown. Not to be called on
// the signal thread or an I/O thread.
void PtPlatformInit(const PtConfig& config);
// The last stop tears the platform down in reverse order.
void PtPlatformUninit();

// 4 on this platform (callers test for 5, another platform).
int PtOSType();
// 1: the count is not queried from the system, and the pools sized from it
// depend on that.
int PtProcessorCount();

// Platform globals, set at the first start.
extern unsigned short SysLogTag[256];
extern unsigned short PlatformMsgFile[256];
extern int FileCompletionThreads;
extern int SocketCompletionThreads;
extern int SocketAcceptRequests;
extern bool UseDebugAbort;
extern std::atomic<bool> UseAsyncFileIo;
extern std::atomic<bool> UseEventLogging;
extern bool UseAsyncNetworkIo;
extern bool IsDetachedProcess;
extern std::atomic<bool> UseTerminationHandler;

#endif
