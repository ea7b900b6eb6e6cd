// PtBackgroundLink.cpp - start and stop of the installed background thumbnail pool.
#include "fetchora/shell/PtBackgroundLink.h"

#include <atomic>

namespace {

// Forwards start and stop to a pair of installed function pointers. Until they are installed,
// starting reports false and stopping does nothing.
std::atomic<void (*)(int, int)> gStartup{nullptr};
std::atomic<void (*)()> gShutdown{nullptr};

} // namespace

namespace PtBackgroundLink {

void installPool(void (*startup)(int, int), void (*shutdown)())
{
  gStartup.store(startup);
  gShutdown.store(shutdown);
}

bool startup(int threadCount, int priorityClass)
{
  // Loaded once into a local, so the pointer that is tested is also the one that is called.
  void (*start)(int, int) = gStartup.load();
  if (!start)
    return false;
  start(threadCount, priorityClass == 0 || priorityClass == 2 ? priorityClass : 1);
  return true;
}

void shutdown()
{
  if (void (*stop)() = gShutdown.load())
    stop();
}

} // namespace PtBackgroundLink
