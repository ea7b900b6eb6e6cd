// PtBackground.h - STAND-IN for the download engine's background thumbnail pool: start and stop only.
//
// STAND-IN for the layers below the download engine, which cannot name the
// engine's pool: Startup and Shutdown go to the pool that the program
// installs before main (installPool); without one, Startup starts the
// platform layer a second time with asynchronous file I/O and records the
// worker count it would run, and no request is served. It lives in an inline
// namespace of its own so that the engine's PtBackground is never linked in
// its place.
#ifndef FETCHORA_SHELL_STANDINS_PTBACKGROUND_H
#define FETCHORA_SHELL_STANDINS_PTBACKGROUND_H

inline namespace PtShellStandIns {

struct PtBackgroundConfig {
  int threadCount = 0; // 0: the pool's default count
  int mode = 0;        // 0, 1 or 2; any other non-zero value counts as 1
};

class PtBackground {
public:
  static void Startup(const PtBackgroundConfig& config);
  static void Shutdown();

  // While started: the number of workers (the default count, or the
  // configured one, limited to 8) and the mode; 0 and 0 otherwise.
  static int RunningThreadCount();
  static int RunningMode();

  // The real pool's start (thread count, priority class) and stop; set once
  // before main.
  static void installPool(void (*startup)(int threadCount, int priorityClass), void (*shutdown)());
};

} // namespace PtShellStandIns

#endif
