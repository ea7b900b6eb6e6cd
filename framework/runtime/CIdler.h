//===- framework/runtime/CIdler.h - Idle-time tasks of the main loop ------===//
//
// A CIdler gets a turn whenever the event loop finds nothing else to do.
// Running idlers form one list ordered by priority, highest first; the
// first one is the next to run, and before it works it moves behind the
// idlers of its own priority, so equals take turns and a lower priority
// runs only while no higher one runs. DoProcess answering false stops the
// idler; one that throws is reported and keeps running.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CIDLER_H
#define FRAMEWORK_RUNTIME_CIDLER_H

#include <cstdint>

#include "framework/runtime/CLinkList.h"

namespace Tarvo {

class CIdler : public CLink<CIdler> {
public:
  /// Not running, priority 0.
  CIdler() = default;
  /// Leaves the list without calling DoStopRunning.
  virtual ~CIdler();

  /// Enters at the front or the back of its priority group.
  void StartRunning(bool atFront = false);
  void StopRunning();
  bool IsRunning() const { return fState & kRunning; }
  short Priority() const { return fPriority; }
  void SetPriority(short priority, bool atFront = false);
  void MoveToFront();
  void MoveToBack();

  /// One turn: to the back of the group, then DoProcess (reported on
  /// failure); false from it stops the idler.
  void Process();

  /// Gives the first idler its turn; whether any idler runs afterwards.
  static bool ProcessNext();
  /// Whether any idler runs.
  static bool NeedsTime();
  /// The next to run; null when none.
  static CIdler* First();

protected:
  // Virtual operations, in slot order
  virtual void DoStartRunning() {}
  virtual void DoStopRunning() {}
  /// True: keep running.
  virtual bool DoProcess() { return true; }

private:
  static constexpr uint32_t kRunning = 1;

  void InsertAtBack();
  void InsertAtFront();

  uint32_t fState = 0;
  short fPriority = 0;
};

} // namespace Tarvo

#endif
