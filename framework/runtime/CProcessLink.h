//===- framework/runtime/CProcessLink.h -----------------------------------===//
//
// What the runtime asks of the process.
//
// The three things messengers and executables need of the running process,
// kept apart from CProcess so that they need not include it. CProcess
// derives from CProcessLink (one per program, registered while it exists)
// and answers them; tests install a small loop of their own the same way.
//
//   ProcessMessenger  the process as a messenger: the bullseye of last
//                     resort and where a retiring focus goes
//   VoidMessenger     a messenger is going away: queued deliveries forget it
//   Execute           one step of the event loop (nested loops repeat it)
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CPROCESSLINK_H
#define FRAMEWORK_RUNTIME_CPROCESSLINK_H

#include "framework/runtime/CFlags.h"

namespace Tarvo {

class CMessenger;

class CProcessLink {
public:
  CProcessLink(const CProcessLink&) = delete;
  CProcessLink& operator=(const CProcessLink&) = delete;

  /// The running process; null when none exists.
  static CProcessLink* Get() { return gProcess; }

  virtual CMessenger* ProcessMessenger() = 0;
  virtual void VoidMessenger(CMessenger* m) = 0;
  /// One loop step with the given flags; true when something was handled.
  virtual bool Execute(CFlags<unsigned long> flags) = 0;

protected:
  /// Registers this as the running process.
  CProcessLink() { gProcess = this; }
  virtual ~CProcessLink() {
    if (gProcess == this)
      gProcess = nullptr;
  }

private:
  static inline CProcessLink* gProcess = nullptr;
};

} // namespace Tarvo

#endif
