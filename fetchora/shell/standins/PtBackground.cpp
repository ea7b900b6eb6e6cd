// PtBackground.cpp - STAND-IN start and stop of the background thumbnail pool, or of the installed one.
#include "fetchora/shell/standins/PtBackground.h"

#include "fetchora/ptplatform/public/includes/PtPlatform.h"
#include "fetchora/shell/PtEngineStatics.h"

#include <algorithm>

namespace {

// Hands start and stop to the installed pool, or brings the platform layer up and down when there
// is none, and records the worker count and mode. The recorded count doubles as the started mark:
// stopping returns at once while it is 0 and clears it before the pool is stopped.
int gThreads = 0;
int gMode = 0;
void (*gStartup)(int, int) = nullptr;
void (*gShutdown)() = nullptr;

} // namespace

inline namespace PtShellStandIns {

void PtBackground::installPool(void (*startup)(int, int), void (*shutdown)())
{
  gStartup = startup;
  gShutdown = shutdown;
}

void PtBackground::Startup(const PtBackgroundConfig& config)
{
  if (gStartup) {
    gStartup(config.threadCount, config.mode);
  } else {
    PtConfig platform;
    platform.useAsyncFileIo = true;
    PtPlatformInit(platform);
  }
  const int count = config.threadCount > 0 ? config.threadCount : PtBackgroundPool::ThreadCount;
  // A configured count of 12 is recorded as 8; a count of 0 or less takes the default first and is
  // then limited the same way.
  gThreads = std::min(count, 8);
  gMode = config.mode == 0 || config.mode == 2 ? config.mode : 1;
}

void PtBackground::Shutdown()
{
  if (gThreads == 0)
    return;
  gThreads = 0;
  gMode = 0;
  if (gShutdown)
    gShutdown();
  else
    PtPlatformUninit();
}

int PtBackground::RunningThreadCount()
{
  return gThreads;
}

int PtBackground::RunningMode()
{
  return gMode;
}

} // namespace PtShellStandIns
