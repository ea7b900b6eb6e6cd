// PtBackground.h - STAND-IN for the download engine's background thumbnail pool: start and stop only.
//
// STAND-IN until the download engine lands: Startup starts the platform layer
// a second time with asynchronous file I/O and records the worker count it
// would run; no worker threads exist yet and no request is served.
#ifndef FETCHORA_SHELL_STANDINS_PTBACKGROUND_H
#define FETCHORA_SHELL_STANDINS_PTBACKGROUND_H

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
};

#endif
