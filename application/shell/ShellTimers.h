//===- application/shell/ShellTimers.h - The application's schedulers -----===//
//
// Three small schedulers keep work off the start-up path:
//
//   IdleTimeLoader   runs three deferred start-up stages from the event
//                    loop's idle time, one per turn, the first no earlier
//                    than 6 s after its creation and each further one at
//                    least 1 s after the previous (waiting on a timer, not
//                    as an idler that keeps the loop awake): the file-type
//                    associations, the File Info library, the raw
//                    converter's preset menus. Then it asks for no more
//                    time.
//   job status       every 0.25 s, the breakdown of the core's pending
//                    background jobs ("2 thumbnail extractions, 1 cache
//                    export") in the status area of every browser window;
//                    emptied once when the queues drain. The timer rests
//                    while nothing is pending and starts again when the
//                    core queues work. "JobStatusLevel" 0 stops the timer
//                    for the run.
//   automatic export two seconds after a change, the cache of the folder
//                    the user looks at, when "AutoExportCaches" is on;
//                    never the desktop folder or an assortment.
//
// RunStart makes the loader and the job-status timer; Exit deletes them.
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_SHELLTIMERS_H
#define APPLICATION_SHELL_SHELLTIMERS_H

#include <cstdint>

#include "framework/runtime/CIdler.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/CTimer.h"
#include "framework/text/CString.h"

namespace Tarvo {
class CTimer;
} // namespace Tarvo

namespace KelvraUI {

class ApplicationServices;
class SystemServices;

class IdleTimeLoader : public Tarvo::CIdler {
public:
  /// Priority 0x8000, running, published; the first stage waits 6 s. The
  /// stages ask the services given (the application's, which outlive the
  /// loader).
  explicit IdleTimeLoader(const ApplicationServices& services);
  ~IdleTimeLoader() override;
  IdleTimeLoader(const IdleTimeLoader&) = delete;
  IdleTimeLoader& operator=(const IdleTimeLoader&) = delete;

  /// The one loader; null before RunStart and after Exit.
  static IdleTimeLoader* Get() { return gLoader; }
  /// The next stage to run (3: done).
  uint32_t Stage() const { return fStage; }

protected:
  bool DoProcess() override;

private:
  static void OnWake(Tarvo::CTimer& timer, const Tarvo::CSystemTime& now, const Tarvo::CSystemTime& last,
                     void* loader);

  const ApplicationServices& fServices;
  uint32_t fStage = 0;
  Tarvo::CSystemTime fLastRun;
  /// Starts the loader again when its next stage is due: until then it
  /// leaves the idlers, so that the loop sleeps meanwhile.
  Tarvo::CTimer fWake;

  static inline IdleTimeLoader* gLoader = nullptr;
};

/// The job breakdown's text for the counts the core has pending now (empty
/// when none of the six shown kinds has any).
Tarvo::CString MakeJobStatusText(SystemServices& core);

/// The job-status timer's callback; data is the application.
void OnJobStatusTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime& now,
                      const Tarvo::CSystemTime& last, void* application);
/// The core queued work (any thread): the job-status timer, resting while
/// nothing was pending, ticks again from the main thread.
void JobsQueued();
/// The automatic-export timer's callback (one shot); data is the
/// application.
void OnAutoExportTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime& now,
                       const Tarvo::CSystemTime& last, void* application);

} // namespace KelvraUI

#endif
