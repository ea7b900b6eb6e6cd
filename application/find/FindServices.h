//===- application/find/FindServices.h - What the program asks of Find ----===//
//
// Installs what the browser, the shell and review mode reach of the find
// dialog and of collections: the find action of a window and the Keywords
// panel's Find (a search for its keyword), the Collections panel and
// review mode's collection of the items left (a new hand-made collection
// the review's window then shows). The browser window's commands reach the
// Find dialog, editing a smart collection and saving a window's search as
// a new one through the program's window commands.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_FIND_FINDSERVICES_H
#define APPLICATION_FIND_FINDSERVICES_H

#include "application/find/CollectionTasks.h"
#include "application/preview/CinemaBrowser.h"
#include "framework/text/CString.h"

namespace KelvraUI {

class BrowserDocument;
class BrowserWindow;

/// Pushes the undoable task that saves the window's search as a new smart
/// collection, asking its name. The Find dialog and editing a smart
/// collection run from PSearchDialog.h, the fix-collection dialog from
/// FixCollectionDialog.h.
void SaveWindowSearchAsSmartCollection(BrowserWindow& window);
/// The Keywords panel's Find: the window's find dialog with a row for the
/// keyword, the rest as the last search had it.
void OpenKeywordSearch(BrowserWindow& window, const Tarvo::CString& keyword);
/// The Metadata panel's Find: the window's find dialog with a row that
/// looks for a text in any metadata, the text still to be typed, the rest
/// as the last search had it.
void OpenMetadataSearch(BrowserWindow& window);
/// Installs the other hooks above.
void InstallFind();

/// Makes the hand-made collection name (or "name N") of the nodes, one
/// undoable step (CollectionNewArbitraryTask), and shows it in the
/// document's window; false when it was not made. With confirmName the
/// user confirms or changes the name unless the window shows its
/// Collections panel, and cancelling makes nothing.
bool MakeCollectionForDocument(BrowserDocument* document, const CinemaNodeList& nodes,
                               const Tarvo::CString& name, bool confirmName = false,
                               CollectionNamePrompt prompt = nullptr);

} // namespace KelvraUI

#endif
