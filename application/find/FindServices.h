//===- application/find/FindServices.h - What the program asks of Find ----===//
//
// Installs what the browser, the shell and review mode reach of the find
// dialog and of collections: the Find dialog for the "PSearchDialog.yvo"
// command, the find action of a window and the Keywords panel's Find (a
// search for its keyword), the Collections panel, editing a smart collection,
// saving a window's search as a new smart collection, and review mode's
// collection of the items left (a new hand-made collection the review's
// window then shows).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_FIND_FINDSERVICES_H
#define APPLICATION_FIND_FINDSERVICES_H

#include "application/preview/CinemaBrowser.h"
#include "framework/text/CString.h"

namespace KelvraUI {

class BrowserDocument;
struct WindowCommandCalls;

/// Fills the window commands' Find and smart collection entries of the
/// table; its runDialog of other resources stays as it was.
void AddFindCommands(WindowCommandCalls& calls);
/// Installs the other hooks above.
void InstallFind();

/// Makes the hand-made collection name (or "name N") of the nodes, an
/// undoable add, and shows it in the document's window; false when it
/// could not be made.
bool MakeCollectionForDocument(BrowserDocument* document, const CinemaNodeList& nodes,
                               const Tarvo::CString& name);

} // namespace KelvraUI

#endif
