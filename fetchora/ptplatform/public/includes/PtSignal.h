//===- fetchora/ptplatform/public/includes/PtSignal.h ---------------------===//
//
// The signal thread that turns platform signals into an orderly exit.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_PTSIGNAL_H
#define FETCHORA_PTPLATFORM_PTSIGNAL_H

#include "fetchora/ptplatform/public/includes/PtThread.h"

#include <signal.h>

enum PtEventType { PtEventTerminate = 0, PtEventQuit = 1 };

// Waits for the signals of its set (blocked in every other thread of the
// platform) and delivers the termination events. Ends with exit value 1 when
// the platform stops.
class PtSignalThread : public PtThread {
public:
  explicit PtSignalThread(const sigset_t* set);
  int start() override;

private:
  sigset_t set_;
};

// Blocks the waited set (SIGHUP and SIGUSR1, plus SIGINT, SIGQUIT, SIGABRT and
// SIGTERM when the termination handler is on) and SIGPIPE in the calling
// thread and starts the signal thread. Called by platform start-up only.
void PtSignalInit();
// Waits for a delivery in progress, stops the signal thread and unblocks the
// waited set again (SIGPIPE stays blocked). Returns the signal thread's exit
// value, or -1 when it was not running. Called by platform shut-down only.
int PtSignalUninit();

// Events 0 and 1 go to the default handler; any other aborts.
void PtSignalDeliver(int event);
// Ends the process: exit(0) for event 0, abort() otherwise.
void PtSignalDefaultHandler(PtEventType event);

#endif
