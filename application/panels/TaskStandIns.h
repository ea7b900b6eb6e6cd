//===- application/panels/TaskStandIns.h - Undoable file tasks -----------===//
//
// STAND-IN for the content pane's undoable tasks (CopyTask, MoveTask,
// DeleteTask, RenameTask, RenameFolderTask, CollectionAddTask) and the
// application's task stack they are pushed on; the content pane replaces
// this file when it lands them. Until then a pushed task starts its
// operator at once (a rename, also a folder's, renames through the node) and is recorded,
// with the node the window shows afterwards, for whoever wants to look.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_TASKSTANDINS_H
#define APPLICATION_PANELS_TASKSTANDINS_H

#include <string>
#include <vector>

#include "core/extensions/ExtensionTypes.h"
#include "framework/text/CString.h"

namespace KelvraUI {

class BrowserNodeAdapter;
class BrowserWindow;

/// One pushed task.
struct PushedTask {
  std::string kind; ///< "Copy", "Move", "Delete", "Rename", "RenameFolder", "CollectionAdd"
  BrowserWindow* window = nullptr;
  KelvraCore::OperatorRef op;
  int32_t flag = 0;
  KelvraCore::KelvraNodeRef node;       ///< renamed node
  Tarvo::CString name;                  ///< new name
  KelvraCore::KelvraNodeRef showAfter;  ///< the node the window shows afterwards
};

/// Pushes a task; the operator (or rename) runs at once.
void PushFileTask(const PushedTask& task);
/// The tasks pushed so far, oldest first; cleared by TakePushedTasks.
std::vector<PushedTask> TakePushedTasks();

} // namespace KelvraUI

#endif
