//===- application/dialogs/FileTaskProgress.h - File tasks with dialogs ---===//
//
// The runner of the content pane's duplicate, move, copy and delete tasks:
// the operator's progress dialog (the copy dialog, or the delete dialog for
// a delete) is made with the operator's progress message and bound to the
// window's document, takes the task's settings (a duplicate resolves its
// conflicts itself, a copy as it was asked, a move and a delete show their
// folder at the end), becomes the operator's listener, and follows the
// operator once it has started, or restarted backwards for an undo.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_FILETASKPROGRESS_H
#define APPLICATION_DIALOGS_FILETASKPROGRESS_H

namespace KelvraUI {

class FileTaskServices;
struct FileTaskRun;

/// True when the run was taken: a dialog was made (without one nothing
/// else happens).
bool RunFileTaskWithProgress(const FileTaskRun& run);
/// The file tasks' runs through RunFileTaskWithProgress; one for the
/// program, which its entry hands to the application object.
FileTaskServices& GetFileTaskServices();

} // namespace KelvraUI

#endif
