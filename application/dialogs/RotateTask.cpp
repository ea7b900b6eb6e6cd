//===- application/dialogs/RotateTask.cpp ---------------------------------===//
#include "application/dialogs/RotateTask.h"

#include "application/shell/SynchronizedWindows.h"
#include "core/cache/KelvraNode.h"
#include "core/services/Operator.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/CThread.h"
#include "framework/text/CString.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

// Rotates nodes through a fresh operator for each do and undo, differing only in the angle. Rotate
// then either polls the operator to its end or hands it to the runners and returns at once.
constexpr double kRotateWaitSeconds = 0.01;

} // namespace

// Unsigned arithmetic keeps the undo angle from going negative: 90 gives 270, -90 gives 450 % 360
// = 90, and 0 gives 360 % 360 = 0.
RotateTask::RotateTask(OperatorRunners& runners, const KelvraCore::NodeList& nodes, int32_t angle,
                       bool synchronous)
    : Tarvo::CTask(false), fRunners(runners), fNodes(nodes), fAngle(angle),
      fUndoAngle(static_cast<int32_t>((360u - static_cast<uint32_t>(angle)) % 360u)),
      fSynchronous(synchronous), fOperatorType(KelvraCore::kOperatorTypeProgress) {}

bool RotateTask::TaskString(CString& name) const {
  name = CString("$$$/Kelvra/RotateTask/Rotate=Rotate");
  name.ConvertZString();
  return true;
}

void RotateTask::DoUndo() { Rotate(fUndoAngle); }

void RotateTask::DoRedo() { Rotate(fAngle); }

void RotateTask::Rotate(int32_t angle) {
  if (fNodes.empty() || !fNodes.front())
    return;
  const KelvraCore::OperatorRef op =
      fNodes.front()->Rotate(fNodes, KelvraCore::CallbackRef(), angle, 0, true, CString());
  if (!op)
    return;
  // A message the operator brings along is kept.
  if (op->GetProgressMessage().IsEmpty()) {
    CString text("$$$/Kelvra/RotateProgressDialog/RotateText=Rotating files...");
    op->SetProgressMessage(text.ConvertZString());
  }
  op->SetType(fOperatorType);
  if (!fSynchronous) {
    StartOperator(fRunners, op, nullptr);
    return;
  }
  op->Start();
  // Blocks the calling thread until the operator is completed or invalid. The status is tested
  // before the wait, so a finished operator costs no delay.
  for (;;) {
    const int32_t processing = op->GetProcessingStatus();
    if (processing == KelvraCore::kProcessingCompleted || processing == KelvraCore::kProcessingInvalid)
      break;
    Tarvo::Wait(Tarvo::CSystemTime(kRotateWaitSeconds));
    // No dialog answers conflicts on this path, so each pass answers whichever type is current.
    op->ResolveConflict(op->GetConflictInfo().conflictType, KelvraCore::kResolutionNoOverride,
                        KelvraCore::kScopeApplyToAllConflicts);
  }
}

} // namespace KelvraUI
