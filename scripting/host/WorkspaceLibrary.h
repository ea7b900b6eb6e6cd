//===- scripting/host/WorkspaceLibrary.h - The program's tab library ------===//
//
// The tab and workspace library that the program lends the platform
// Wendlin object (host callback words 6 and 7), so that scripts can put
// tabs (palettes) and documents into a workspace. It keeps one workspace
// window, made when the workspace first needs it: documents stand in a
// column on its left, tabs in a column on its right, each under a strip
// that shows its title, in the order they were made; hidden ones take no
// room; a document has a status bar under it. Tabs and documents are
// always docked (never floating). A close request that the widget lets
// through closes the tab or document, which hides it; the window manager's
// close button hides the window until a tab or document is shown again.
//
// The workspace the Wendlin object makes at start ("default") is replaced
// by one whose window is that window, and the element types "tab" and
// "document" are registered for workspace windows, so that a script's
//   var d = Wendlin.workspace.add("document", "Notes");
// makes a document.
//
// A call with a view the library does not know, or without a place for its
// answer, answers -50. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_WORKSPACELIBRARY_H
#define SCRIPTING_HOST_WORKSPACELIBRARY_H

#include <string>

#include "platform/ctl/PlatCtl.h"
#include "platform/win/PlatWin.h"

namespace Wendlin {
class OSWendlin;
}

namespace KelvraScripting {

/// The library's table (the callback of word 6); never null.
const void* LendWorkspaceTable(void* context);
/// Word 7: the table stays the library's.
void TakeBackWorkspaceTable(const void* table, void* context);

/// Puts the program's workspace in place of the started Wendlin object's
/// "default" one (also as its current workspace) and registers the
/// workspace's element types.
void InstallWorkspaceLibrary(Wendlin::OSWendlin& wendlin);
/// Disposes of the workspace window and forgets every view; call after the
/// Wendlin object terminated.
void CloseWorkspaceLibrary();

/// The workspace window; null until made.
plat::WindowRef WorkspaceWindow();
/// The strip that shows the title of a tab's or document's view; null for
/// an unknown view.
plat::ControlRef WorkspaceTitleStrip(plat::ControlRef view);

} // namespace KelvraScripting

#endif
