//===- application/dialogs/OperationDialogs.h - The application's progress windows ===//
//
// The application's lists of operation dialogs (every progress window of
// an operator) and of build-cache status windows, which own them. No such
// window deletes itself: when its operation is over it posts one deletion
// request to the application object at priority -50, and the application
// takes it off its list and deletes it on the main thread, as it deletes a
// background runner whose thread has ended. Windows left at exit are
// deleted with the lists.
//
// InstallDialogs hands the shell these deletions, StartOperator's runners
// and progress dialog, and the operation dialogs' document bookkeeping.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_OPERATIONDIALOGS_H
#define APPLICATION_DIALOGS_OPERATIONDIALOGS_H

#include <cstddef>
#include <cstdint>

namespace Tarvo {
class CExecutable;
class CProgressDialog;
class CString;
class CWindow;
} // namespace Tarvo

namespace KelvraUI {

class DialogServices;
class OperationWindowHost;
class PreviewItemActions;

class BrowserDocument;
class BrowserNodeAdapter;
class BrowserWindow;
class CinemaBrowser;

/// Takes ownership of an operation dialog.
void AddOperationDialog(Tarvo::CProgressDialog* dialog);
/// Takes ownership of a build-cache status window.
void AddBuildCacheDialog(Tarvo::CWindow* window);
size_t CountOperationDialogs();
size_t CountBuildCacheDialogs();
/// Null past the last.
Tarvo::CWindow* BuildCacheDialogAt(size_t index);
bool IsOperationDialog(const Tarvo::CProgressDialog* dialog);

/// The deletion request of a progress dialog, or of another window, to the
/// application (priority -50).
void PostDialogDeletion(Tarvo::CProgressDialog* dialog);
void PostWindowDeletion(Tarvo::CWindow* window);
/// The application's answer to a deletion request: the window leaves its
/// list, a progress dialog is ended first, and it is deleted. A window on
/// neither list is left alone.
void DeleteFinishedDialog(Tarvo::CProgressDialog* dialog, Tarvo::CWindow* window);
/// Deletes every window of both lists (exit, tests).
void DeleteAllOperationDialogs();

/// The application's dialog display mode: 0 all, 1 errors only, 2 none;
/// 0 without an application object.
int32_t GetDialogDisplayMode();
/// The application object as the owner of the dialogs; null without one.
Tarvo::CExecutable* GetApplicationOwner();
/// The current browser document, or null.
BrowserDocument* CurrentBrowserDocument();
/// document when it is still open, else null.
BrowserDocument* LiveDocument(BrowserDocument* document);

/// The browser of the Preview panel of a document still open; null when
/// its window shows none.
CinemaBrowser* PreviewBrowserOf(BrowserDocument* document);
/// The preview shows the busy item of a path anew, so that it lets the
/// file go; false without a preview browser or a node for the path.
bool ReloadPreviewOf(BrowserDocument* document, const Tarvo::CString& path);

/// The window, and its node adapter, of a document still open; null
/// otherwise.
BrowserWindow* LiveWindowOf(BrowserDocument* document);
BrowserNodeAdapter* LiveAdapterOf(BrowserDocument* document);
/// After a confirmed deletion: the document's content pane takes the
/// keyboard focus back.
void RestoreFocusAfterOperation(BrowserDocument* document);

/// Posts kBrowser_TaskFailure, sent by the content pane, to the window of
/// a document still open (priority -50); false when there was none.
bool PostTaskFailure(BrowserDocument* document);

/// What the preview browser does to its items (ApplicationServices.h): the
/// undoable rating, label and rotate tasks on the one item, on the
/// application's undo stack, and opening the items (in the raw converter
/// or their applications) through the browser window the user worked in
/// last. One for the program, handed to the application object likewise.
PreviewItemActions& GetPreviewItemActions();
/// The deletions above as the application asks for them (DocumentHost.h);
/// one for the program, which its entry hands to the application object.
OperationWindowHost& GetOperationWindowHost();
/// The file-type associations loaded and applied, and the wait callback
/// with the core's start and stop (ApplicationServices.h); one for the
/// program, handed to the application object likewise.
DialogServices& GetDialogServices();
/// Installs the dialogs' part of the shell: the runners and
/// progress dialog of StartOperator, the builders of the dialogs made from
/// layouts (the workflow task frame's refine drop-down among them), the
/// write of the queued metadata edits at exit and the Folders panel's
/// folder-rename task.
void InstallDialogs();

} // namespace KelvraUI

#endif
