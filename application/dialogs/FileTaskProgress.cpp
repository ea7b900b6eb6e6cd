//===- application/dialogs/FileTaskProgress.cpp - File tasks with dialogs -===//
#include "application/dialogs/FileTaskProgress.h"

#include "application/browser/BrowserWindow.h"
#include "application/content/FileTasks.h"
#include "application/dialogs/DeleteItemProgressDialog.h"
#include "application/dialogs/PCopyProgressDialog.h"
#include "application/shell/ShellAlerts.h"
#include "core/services/Operator.h"

namespace KelvraUI {

// Runs one file operator under a progress dialog, forwards or as an undo. A null window gives a
// null document, and a missing operator or dialog ends the run before anything starts. The
// dialog's settings and callback are in place before Start or Restart, so the operator's first
// reports already have a listener; the dialog gets the operator itself only afterwards. Undo runs
// skip the conflict and folder settings altogether.
bool RunFileTaskWithProgress(const FileTaskRun& run) {
  if (!run.op)
    return true;
  BrowserDocument* document = run.window != nullptr ? run.window->GetDocument() : nullptr;
  Tarvo::CString title = run.op->GetProgressMessage();
  title.ConvertZString();
  PCopyProgressDialog* dialog = run.kind == FileTaskRun::kDelete
                                    ? MakeDeleteProgressDialog(title, document)
                                    : MakeCopyProgressDialog(title, document);
  if (dialog == nullptr)
    return true;
  if (!run.backwards) {
    if (run.kind == FileTaskRun::kDuplicate)
      dialog->SetAutoResolveAll(true);
    else if (run.kind == FileTaskRun::kCopy)
      dialog->SetAutoResolveAll(run.autoResolve);
    else if (run.folderToShow)
      dialog->SetNavigationNode(run.folderToShow);
  }
  run.op->SetCallback(dialog->GetCallback());
  if (run.backwards)
    run.op->Restart();
  else
    run.op->Start();
  dialog->SetOperator(run.op);
  return true;
}

FileTaskServices& GetFileTaskServices() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for whoever stores it.
  static struct WithProgress final : FileTaskServices {
    bool RunFileTask(const FileTaskRun& run) override { return RunFileTaskWithProgress(run); }
    void ShowTaskAlert(Tarvo::CWindow* window, const Tarvo::CString& message) override {
      ShowAlert(window, message, Tarvo::CString());
    }
  } runs;
  return runs;
}

} // namespace KelvraUI
