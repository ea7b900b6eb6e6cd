// PtPlatform.cpp - platform start-up and shut-down, and the platform globals.
#include "fetchora/ptplatform/public/includes/PtPlatform.h"
#include "fetchora/ptplatform/public/includes/PtUcs.h"

#include <cstring>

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

namespace {

void setText(unsigned short (&dst)[256], const char* utf8)
{
    UTF8ToUTF16HostEndian(reinterpret_cast<const unsigned char*>(utf8), static_cast<unsigned int>(std::strlen(utf8)), dst);
}

} // namespace

PtConfig::PtConfig()
    : fileCompletionThreads(2 * PtProcessorCount()),
      socketCompletionThreads(2 * PtProcessorCount()),
      socketAcceptRequests(1),
      useDebugAbort(true),
      useAsyncFileIo(false),
      useEventLogging(false),
      useAsyncNetworkIo(false),
      isDetachedProcess(false),
      useTerminationHandler(false)
{
    setText(sysLogTag, "Tovik");
    setText(platformMsgFile, "PtPlatformMsg.dll");
}

PtConfig::~PtConfig() = default;

int PtOSType()
{
    return 4;
}

int PtProcessorCount()
{
    return 1;
}
