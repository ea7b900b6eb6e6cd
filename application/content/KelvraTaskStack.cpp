//===- application/content/KelvraTaskStack.cpp - The browser's undo stack -===//

#include "application/content/KelvraTaskStack.h"

#include "application/content/FileTasks.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/BrowserServices.h"
#include "core/cache/KelvraNode.h"
#include "core/services/Operator.h"
#include "framework/runtime/CProcess.h"

namespace KelvraUI {

using Tarvo::CString;

// Answers the Edit menu's Undo and Redo from the framework's stack and from the front window, and
// lets a task's own state decide whether it changes lists. The window rule comes first and bars
// both items alike; the newest task's operator and type then narrow the answer. With no browser,
// no current document or no folder node, the window rule lets the undo pass.
bool KelvraTaskStack::FrontWindowAllowsUndo() const {
  if (fBrowser == nullptr)
    return true;
  BrowserServices& browser = *fBrowser;
  ShellDocument* document =
      browser.CurrentBrowserDocument(fDocuments != nullptr ? *fDocuments : UnsetServices().Documents());
  if (document == nullptr)
    return true;
  const KelvraCore::KelvraNodeRef leaf = browser.FolderNodeOf(document);
  if (!leaf)
    return true;
  const CString name = leaf->GetExtensionName();
  return name == CString("fileSystem") || name == CString("collection") ||
         name == CString("recentFile");
}

bool KelvraTaskStack::CanMenuUndo(CString& text) const {
  bool enabled = CanUndo() && FrontWindowAllowsUndo();
  if (!enabled) {
    text = "$$$/Tarvo/Tasks/CannotUndo=Cannot Undo";
    text.ConvertZString();
    return false;
  }
  const Tarvo::CTask* task = LastUndo();
  // The pointer tells whether the task is a file task, the reference behind it whether an operator
  // is set. An empty reference or an operation that has not succeeded disables the item, which
  // still gets the task's own wording below.
  if (const KelvraCore::OperatorRef* op = GetFileTaskOperator(task))
    enabled = *op && (*op)->GetOperationStatus() == KelvraCore::kOperationSucceeded;
  if (dynamic_cast<const MenuUndoBarred*>(task) != nullptr)
    enabled = false;
  if (!task->UndoString(text))
    text = "$$$/Tarvo/Tasks/Undo=Undo";
  text.ConvertZString();
  return enabled;
}

bool KelvraTaskStack::CanMenuRedo(CString& text) const {
  bool enabled = CanRedo() && FrontWindowAllowsUndo();
  if (!enabled) {
    text = "$$$/Tarvo/Tasks/CannotRedo=Cannot Redo";
    text.ConvertZString();
    return false;
  }
  const Tarvo::CTask* task = LastRedo();
  // No status is asked here: being a file task is enough to disable the item, though its text
  // still names the task.
  if (GetFileTaskOperator(task) != nullptr)
    enabled = false;
  if (!task->RedoString(text))
    text = "$$$/Tarvo/Tasks/Redo=Redo";
  text.ConvertZString();
  return enabled;
}

// The framework's stack moves a task whatever its undo did; this one
// first lets the task try, and moves it only when it changed state. The
// framework's own call then finds the task in its new state and leaves it
// be, so the task's work runs once.
void KelvraTaskStack::Undo() {
  Tarvo::CTask* task = LastUndo();
  if (task == nullptr)
    return;
  task->Undo();
  if (task->NotDone())
    Tarvo::CTaskStack::Undo();
}

void KelvraTaskStack::Redo() {
  Tarvo::CTask* task = LastRedo();
  if (task == nullptr)
    return;
  task->Redo();
  if (task->IsDone())
    Tarvo::CTaskStack::Redo();
}

Tarvo::CTaskStack* MakeKelvraTaskStack(BrowserServices& browser, const DocumentHost& documents) {
  return new KelvraTaskStack(&browser, &documents);
}

Tarvo::CTaskStack& GetUndoStack() {
  if (Tarvo::CProcess* process = Tarvo::CProcess::Get())
    if (Tarvo::CTaskStack* stack = process->GetTaskStack())
      return *stack;
  // Reached when there is no process or the process has no stack. It is built on the first such
  // call and has no browser, so FrontWindowAllowsUndo answers true for it.
  static KelvraTaskStack own;
  return own;
}

} // namespace KelvraUI
