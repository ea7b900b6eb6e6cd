//===- application/panels/TaskStandIns.cpp --------------------------------===//
#include "application/panels/TaskStandIns.h"

#include "core/nodes/cache/KelvraNode.h"
#include "core/operators/Operator.h"

namespace KelvraUI {
namespace {
std::vector<PushedTask> gPushed;
} // namespace

void PushFileTask(const PushedTask& task) {
  gPushed.push_back(task);
  if (task.kind == "Rename" || task.kind == "RenameFolder") {
    // Renamed through the node, whose errors (a duplicate name among them)
    // reach the caller as the task's would.
    if (task.node)
      task.node->Rename(task.name, KelvraCore::CallbackRef());
    return;
  }
  if (task.op)
    task.op->Start();
}

std::vector<PushedTask> TakePushedTasks() {
  std::vector<PushedTask> out;
  out.swap(gPushed);
  return out;
}

} // namespace KelvraUI
