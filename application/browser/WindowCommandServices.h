//===- application/browser/WindowCommandServices.h - Command hooks --------===//
//
// What the browser window's commands hand to parts of the program that
// lie above the browser: one table of hooks that the program installs at
// start. A hook left empty records its call (one line in
// TakeWindowCommandRecords, for tests and tools without those parts):
//
//   dialogs            "dialog NAME" for the layout resource a command runs
//                      as a modal dialog.
//   rotate             the dialogs' undoable rotate task; "rotate ANGLE N".
//   favourites         the Favorites model's toggle; "favorite URI"; and
//                      whether the model holds a node as an enabled place
//                      (empty: it holds none).
//   details table      the dialogs' table dialog with a title and one
//                      column of paths (the Missing Files dialog);
//                      "details TITLE N".
//   keyword edit       the Keywords panel's list finishes the rename in
//                      progress in the pane; "finish keyword edit".
//   metadata templates the Metadata panel's append, replace and edit
//                      commands of a stored template; left empty it takes
//                      no command and records nothing.
//   full-screen preview the presentations' show of the items from the start
//                      item; "fullscreen N" for the items, answering true.
//   folders rows       the Folders panel's list refreshes its open
//                      top-level rows ("refresh folders" or "refresh
//                      folders force") or resets its closed, unselected
//                      rows ("reset folders").
//   preview player     the Preview panel's player pauses when it plays
//                      and plays when it does not ("toggle player";
//                      answers false).
//   collection lists   the window's Favorites list is redrawn after an
//                      add to a collection ("redraw collection lists").
//   calling program    the scripting host's last sender: the program whose
//                      request came last (empty when none).
//   image editor       the dialogs' hand-over of nodes to the image editor;
//                      "editor N".
//   raw converter      the dialogs' settings run of the raw converter on
//                      the nodes to open there, with the open target's
//                      settings ("raw converter N"; asks to delete none).
//   export panel       the web panels' Export panel takes the publishable
//                      selection; "publish PRESET SERVICE TYPE N".
//   smart collections  the find dialog edits the smart collection of the
//                      file ("edit collection PATH", answering false); the
//                      window's search is saved as a new smart collection
//                      by an undoable task on the application's stack
//                      ("save smart collection"). The find component
//                      installs both and the Find dialog's runner.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_WINDOWCOMMANDSERVICES_H
#define APPLICATION_BROWSER_WINDOWCOMMANDSERVICES_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "framework/text/CString.h"

namespace Tarvo {
class CCommandMessage;
class CMenuMessage;
class CPane;
} // namespace Tarvo

namespace KelvraUI {

class BrowserWindow;
struct OpenTarget;

struct WindowCommandCalls {
  /// Runs the layout resource as a modal dialog owned by the window (or
  /// application-modal); false when it could not be built.
  std::function<bool(BrowserWindow&, const char* resource, bool applicationModal)> runDialog;
  /// The undoable rotation of the nodes by the angle.
  std::function<void(BrowserWindow&, const KelvraCore::NodeList&, int32_t angle)> rotate;
  /// Paste and Copy To or Move To in place of the window's own (tests).
  std::function<bool(BrowserWindow&, const KelvraCore::KelvraNodeRef& target)> pasteInto;
  std::function<bool(BrowserWindow&, const Tarvo::CString& path)> copyOrMoveToPath;
  /// Hands the nodes to the window's Export panel.
  std::function<void(BrowserWindow&, const Tarvo::CString& preset, const Tarvo::CString& service,
                     const Tarvo::CString& type, const KelvraCore::NodeList&)>
      publish;
  /// Answers the Cmd+D association question in place of the window's
  /// alert: 1 duplicate, 2 deselect all, 3 go to the desktop, 0 cancelled.
  std::function<int32_t(BrowserWindow&)> askCommandDOperation;
  /// The metadata templates' append, replace and edit commands.
  std::function<bool(BrowserWindow&, const Tarvo::CCommandMessage&)> templateCommand;
  /// Opens the full-screen preview on the items from the start item.
  std::function<bool(BrowserWindow&, const KelvraCore::NodeList& items,
                     const KelvraCore::KelvraNodeRef& start, bool singleItem, const bool options[5])>
      fullScreenPreview;
  /// Adds, disables or removes the node as a favourite.
  std::function<void(BrowserWindow&, const KelvraCore::KelvraNodeRef&)> toggleFavorite;
  /// Whether the Favorites model holds the node's URI as a place that is
  /// not a disabled standard place.
  std::function<bool(const KelvraCore::KelvraNodeRef&)> isFavorite;
  /// Runs a modal dialog owned by the window that lists the rows.
  std::function<void(BrowserWindow&, const Tarvo::CString& title,
                     const std::vector<Tarvo::CString>& rows)>
      showDetails;
  /// Has the Keywords panel's list in the pane finish an edit in progress.
  std::function<void(BrowserWindow&, Tarvo::CPane& keywordsPane)> finishKeywordEdit;
  /// The window's Folders list refreshes its open top-level rows.
  std::function<void(BrowserWindow&, bool force)> refreshFolderRows;
  /// The window's Folders list resets its closed rows that are not
  /// selected.
  std::function<void(BrowserWindow&)> resetClosedFolderRows;
  /// The window's Preview panel's player pauses when it plays and plays
  /// when it does not; false without a player.
  std::function<bool(BrowserWindow&)> togglePreviewPlayer;
  /// The window's Preview panel shows the selection now when its browser
  /// is shown, or force is set; true when the browser exists and is shown
  /// or forced. late: the selection is still moving.
  std::function<bool(BrowserWindow&, bool late, bool force)> feedPreviewPanel;
  /// Redraws the window's lists that show collections' member counts.
  std::function<void(BrowserWindow&)> redrawCollectionLists;
  /// The raw converter's session on the nodes with the open target's
  /// settings; appends to deletions the nodes the session asks to delete.
  std::function<void(BrowserWindow&, const KelvraCore::NodeList& nodes, const OpenTarget& target,
                     KelvraCore::NodeList& deletions)>
      rawConverterSession;
  /// The specifier of the program whose request came last.
  std::function<Tarvo::CString()> callingApplication;
  /// Hands the nodes to the image editor to open.
  std::function<void(const KelvraCore::NodeList&)> imageEditor;
  /// Builds the find dialog under the application-modal owner and, when it
  /// loads the smart collection of the file, runs it modally; false when
  /// it could not load it.
  std::function<bool(BrowserWindow&, const Tarvo::CString& path)> editSmartCollection;
  /// Pushes the task that saves the window's search as a new smart
  /// collection onto the application's task stack.
  std::function<void(BrowserWindow&)> saveSearchAsSmartCollection;
};

/// The table installed; answers the old one.
WindowCommandCalls SetWindowCommandCalls(const WindowCommandCalls& calls);
const WindowCommandCalls& GetWindowCommandCalls();

/// What the empty entries were asked, oldest first; emptied by the
/// reader.
std::vector<std::string> TakeWindowCommandRecords();

// The calls, through the installed hook or its record.
bool RunWindowDialog(BrowserWindow& window, const char* resource, bool applicationModal);
void RotateNodes(BrowserWindow& window, const KelvraCore::NodeList& nodes, int32_t angle);
bool PasteInto(BrowserWindow& window, const KelvraCore::KelvraNodeRef& target);
bool CopyOrMoveToPath(BrowserWindow& window, const Tarvo::CString& path);
void PublishNodes(BrowserWindow& window, const Tarvo::CString& preset, const Tarvo::CString& service,
                  const Tarvo::CString& type, const KelvraCore::NodeList& nodes);
int32_t AskCommandDOperation(BrowserWindow& window);
bool HandleTemplateCommand(BrowserWindow& window, const Tarvo::CCommandMessage& msg);
bool OpenFullScreenPreview(BrowserWindow& window, const KelvraCore::NodeList& items,
                           const KelvraCore::KelvraNodeRef& start, bool singleItem,
                           const bool options[5]);
void ToggleFavorite(BrowserWindow& window, const KelvraCore::KelvraNodeRef& node);
bool IsFavorite(const KelvraCore::KelvraNodeRef& node);
void ShowDetailsTable(BrowserWindow& window, const Tarvo::CString& title,
                      const std::vector<Tarvo::CString>& rows);
void FinishKeywordEdit(BrowserWindow& window, Tarvo::CPane& keywordsPane);
void RefreshFolderRows(BrowserWindow& window, bool force);
void ResetClosedFolderRows(BrowserWindow& window);
bool TogglePreviewPlayer(BrowserWindow& window);
bool FeedPreviewPanel(BrowserWindow& window, bool late, bool force);
void RedrawCollectionLists(BrowserWindow& window);
/// The specifier of the program whose request came last; empty when none.
Tarvo::CString GetCallingApplication();
void SendNodesToImageEditor(const KelvraCore::NodeList& nodes);
bool EditSmartCollection(BrowserWindow& window, const Tarvo::CString& path);
void SaveSearchAsSmartCollection(BrowserWindow& window);
void RunRawConverterSession(BrowserWindow& window, const KelvraCore::NodeList& nodes,
                            const OpenTarget& target, KelvraCore::NodeList& deletions);

} // namespace KelvraUI

#endif
