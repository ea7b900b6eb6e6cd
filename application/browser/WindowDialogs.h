//===- application/browser/WindowDialogs.h - Dialogs by layout name ------===//
//
// The browser window's commands name the dialogs they open by their layout
// resource ("PSearchDialog.yvo" ...), and scripts may ask for them the same
// way. The dialogs live in the components above this folder: each one
// registers the runners of its own dialogs by name when it is installed,
// and the program's window commands run them through RunWindowDialog.
//
//   resource                       registered by
//   BuildCacheOptionsDialog.yvo    dialogs/OperationDialogs (InstallDialogs)
//   PPreferencesDialog.yvo         dialogs/OperationDialogs (InstallDialogs)
//   SaveWorkspaceDialog.yvo        dialogs/OperationDialogs (InstallDialogs)
//   DeleteWorkspaceDialog.yvo      dialogs/OperationDialogs (InstallDialogs)
//   PSearchDialog.yvo              find/FindServices (InstallFind)
//   FixCollectionDialog.yvo        find/FindServices (InstallFind)
//   PCreateTemplateDialog.yvo      metadatapanel/PCreateTemplateDialog
//   PBatchRenameDialog.yvo         rename/BatchRenameDialog (InstallBatchRename)
//
// One runner per name: a second runner for a registered name is refused.
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_WINDOWDIALOGS_H
#define APPLICATION_BROWSER_WINDOWDIALOGS_H

#include <string_view>

namespace KelvraUI {

class BrowserWindow;

/// Runs the dialog modally over the window; the dialog's own answer (false
/// when it could not be built or was cancelled, where the dialog tells).
using WindowDialogRunner = bool (*)(BrowserWindow& window);

/// Registers the runner of the dialog built from the layout resource.
/// False, and nothing changes, for an empty name, a null runner or a name
/// that has another runner; true when the runner is the name's.
bool RegisterWindowDialog(std::string_view resource, WindowDialogRunner run);

/// Runs the dialog registered for the resource; false for a name that has
/// none, else the runner's answer.
bool RunWindowDialog(BrowserWindow& window, std::string_view resource);

/// Whether a dialog is registered for the resource.
bool HasWindowDialog(std::string_view resource);

/// Forgets every registered dialog (tests).
void ForgetWindowDialogs();

} // namespace KelvraUI

#endif
