//===- application/dialogs/RotateTask.h - The undoable rotation -----------===//
//
// RotateTask turns a list of nodes by an angle (degrees, clockwise: the
// commands pass 90, -90 or 180) and, undone, turns them back by
// (360 - angle) mod 360. Each do and undo asks the first node for a new
// rotate operator over the whole list; the task keeps none. A synchronous
// task runs the operator itself and waits in 10 ms steps, skipping every
// conflict; otherwise StartOperator runs it with the runners the task is
// made with, as its type says (2, a modal run with a progress dialog,
// unless the creator sets another).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_ROTATETASK_H
#define APPLICATION_DIALOGS_ROTATETASK_H

#include <cstdint>

#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "framework/runtime/CTask.h"

namespace KelvraUI {

class OperatorRunners;

class RotateTask : public Tarvo::CTask {
public:
  /// runners (not owned) must outlive the task.
  RotateTask(OperatorRunners& runners, const KelvraCore::NodeList& nodes, int32_t angle,
             bool synchronous);

  /// "Rotate".
  bool TaskString(Tarvo::CString& name) const override;
  void DoUndo() override;
  void DoRedo() override;

  /// The operator type of the next runs.
  void SetOperatorType(int32_t type) { fOperatorType = type; }
  int32_t GetAngle() const { return fAngle; }
  int32_t GetUndoAngle() const { return fUndoAngle; }

private:
  void Rotate(int32_t angle);

  OperatorRunners& fRunners;
  KelvraCore::NodeList fNodes;
  int32_t fAngle;
  int32_t fUndoAngle;
  bool fSynchronous;
  int32_t fOperatorType;
};

} // namespace KelvraUI

#endif
