//===- application/browser/WindowCommandServices.h - Command services -----===//
//
// What the browser window's commands hand to the parts of the program that
// lie above the browser, as one interface. The program's entry implements
// it once and hands it to the application object
// (ApplicationServices::SetWindowCommands); a window's WindowCommands()
// answers the ones of the services its document was made with. Its parts:
//
//   dialogs            the layout resource a command runs as a modal
//                      dialog, among them Find's and the fix-collection
//                      dialog.
//   rotate             the dialogs' undoable rotate task.
//   favourites         the Favorites model's toggle, and whether the model
//                      holds a node as an enabled place.
//   details table      the dialogs' table dialog with a title and one
//                      column of paths (the Missing Files dialog).
//   keyword edit       the Keywords panel's list finishes the rename in
//                      progress in the pane.
//   metadata templates the Metadata panel's append, replace and edit
//                      commands of a stored template.
//   full-screen preview the presentations' show of the items from the start
//                      item.
//   folders rows       the Folders panel's list refreshes its open
//                      top-level rows or resets its closed, unselected
//                      rows.
//   preview player     the Preview panel's player pauses when it plays
//                      and plays when it does not; the panel is fed the
//                      selection.
//   collection lists   the window's Favorites list is redrawn after an
//                      add to a collection.
//   calling program    the scripting host's last sender: the program whose
//                      request came last.
//   image editor       the dialogs' hand-over of nodes to the image editor.
//   raw converter      the dialogs' settings run of the raw converter on
//                      the nodes to open there, with the open target's
//                      settings.
//   export panel       the web panels' Export panel takes the publishable
//                      selection.
//   smart collections  the find dialog edits the smart collection of the
//                      file; the window's search is saved as a new smart
//                      collection by an undoable task on the application's
//                      stack.
//
// Every operation is the program's to give, but paste and the Cmd+D
// question, whose bodies are the window's own (PasteInto,
// AskCommandDOperation). When the services were given
// none, WindowCommands() answers commands that run no dialog and change
// nothing: they answer false, zero or empty.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_WINDOWCOMMANDSERVICES_H
#define APPLICATION_BROWSER_WINDOWCOMMANDSERVICES_H

#include <cstdint>
#include <vector>

#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "framework/text/CString.h"

namespace Tarvo {
class CCommandMessage;
class CPane;
} // namespace Tarvo

namespace KelvraUI {

class ApplicationServices;
class BrowserWindow;
struct OpenTarget;

class WindowCommandServices {
public:
  virtual ~WindowCommandServices() = default;

  /// Runs the layout resource as a modal dialog owned by the window (or
  /// application-modal); false when it could not be built.
  virtual bool RunDialog(BrowserWindow& window, const char* resource, bool applicationModal) = 0;
  /// The undoable rotation of the nodes by the angle.
  virtual void RotateNodes(BrowserWindow& window, const KelvraCore::NodeList& nodes, int32_t angle) = 0;
  /// Paste, Copy To and Move To into the folder; this body is the
  /// window's own.
  virtual bool PasteInto(BrowserWindow& window, const KelvraCore::KelvraNodeRef& target);
  /// Hands the nodes to the window's Export panel.
  virtual void PublishNodes(BrowserWindow& window, const Tarvo::CString& preset,
                            const Tarvo::CString& service, const Tarvo::CString& type,
                            const KelvraCore::NodeList& nodes) = 0;
  /// Answers the Cmd+D association question: 1 duplicate, 2 deselect all,
  /// 3 go to the desktop, 0 cancelled. This body asks with the window's
  /// alert.
  virtual int32_t AskCommandDOperation(BrowserWindow& window);
  /// The metadata templates' append, replace and edit commands; false for
  /// any other.
  virtual bool HandleTemplateCommand(BrowserWindow& window, const Tarvo::CCommandMessage& msg) = 0;
  /// Opens the full-screen preview on the items from the start item;
  /// false when it did not open.
  virtual bool OpenFullScreenPreview(BrowserWindow& window, const KelvraCore::NodeList& items,
                                     const KelvraCore::KelvraNodeRef& start, bool singleItem,
                                     const bool options[5]) = 0;
  /// Adds, disables or removes the node as a favourite.
  virtual void ToggleFavorite(BrowserWindow& window, const KelvraCore::KelvraNodeRef& node) = 0;
  /// Whether the Favorites model holds the node's URI as a place that is
  /// not a disabled standard place.
  virtual bool IsFavorite(const KelvraCore::KelvraNodeRef& node) = 0;
  /// Runs a modal dialog owned by the window that lists the rows.
  virtual void ShowDetailsTable(BrowserWindow& window, const Tarvo::CString& title,
                                const std::vector<Tarvo::CString>& rows) = 0;
  /// Has the Keywords panel's list in the pane finish an edit in progress.
  virtual void FinishKeywordEdit(BrowserWindow& window, Tarvo::CPane& keywordsPane) = 0;
  /// The window's Folders list refreshes its open top-level rows.
  virtual void RefreshFolderRows(BrowserWindow& window, bool force) = 0;
  /// The window's Folders list resets its closed rows that are not
  /// selected.
  virtual void ResetClosedFolderRows(BrowserWindow& window) = 0;
  /// The window's Preview panel's player pauses when it plays and plays
  /// when it does not; false without a player.
  virtual bool TogglePreviewPlayer(BrowserWindow& window) = 0;
  /// The window's Preview panel shows the selection now when its browser
  /// is shown, or force is set; true when the browser exists and is shown
  /// or forced. late: the selection is still moving.
  virtual bool FeedPreviewPanel(BrowserWindow& window, bool late, bool force) = 0;
  /// Redraws the window's lists that show collections' member counts.
  virtual void RedrawCollectionLists(BrowserWindow& window) = 0;
  /// The raw converter's session on the nodes with the open target's
  /// settings; appends to deletions the nodes the session asks to delete.
  virtual void RunRawConverterSession(BrowserWindow& window, const KelvraCore::NodeList& nodes,
                                      const OpenTarget& target, KelvraCore::NodeList& deletions) = 0;
  /// The specifier of the program whose request came last; empty when
  /// none.
  virtual Tarvo::CString CallingApplication() = 0;
  /// Hands the nodes to the image editor to open.
  virtual void SendNodesToImageEditor(const KelvraCore::NodeList& nodes) = 0;
  /// Builds the find dialog under the application-modal owner and, when it
  /// loads the smart collection of the file, runs it modally; false when
  /// it could not load it.
  virtual bool EditSmartCollection(BrowserWindow& window, const Tarvo::CString& path) = 0;
  /// Pushes the task that saves the window's search as a new smart
  /// collection onto the application's task stack.
  virtual void SaveSearchAsSmartCollection(BrowserWindow& window) = 0;
  /// The Keywords panel's Find: the window's find dialog with a row for
  /// the keyword, the rest as the last search had it.
  virtual void OpenKeywordSearch(BrowserWindow& window, const Tarvo::CString& keyword) = 0;
  /// The Metadata panel's Find: the window's find dialog with a row that
  /// looks for a text in any metadata, the text left to the user.
  virtual void OpenMetadataSearch(BrowserWindow& window) = 0;
  /// A new hand-made collection named name holding the nodes (the add an
  /// undoable task), which the window then shows; unless the window shows
  /// its Collections panel the user confirms or changes the name first.
  /// False when none was made (cancelled included).
  virtual bool MakeCollection(BrowserWindow& window, const KelvraCore::NodeList& nodes,
                              const Tarvo::CString& name) = 0;
};

/// The commands of an application given none: no dialog runs and nothing
/// changes; each answers false, zero or empty. A caller that gives a few
/// commands of its own derives from it.
class NoWindowCommands : public WindowCommandServices {
public:
  bool RunDialog(BrowserWindow&, const char*, bool) override { return false; }
  void RotateNodes(BrowserWindow&, const KelvraCore::NodeList&, int32_t) override {}
  void PublishNodes(BrowserWindow&, const Tarvo::CString&, const Tarvo::CString&, const Tarvo::CString&,
                    const KelvraCore::NodeList&) override {}
  bool HandleTemplateCommand(BrowserWindow&, const Tarvo::CCommandMessage&) override { return false; }
  bool OpenFullScreenPreview(BrowserWindow&, const KelvraCore::NodeList&, const KelvraCore::KelvraNodeRef&, bool,
                             const bool[5]) override {
    return false;
  }
  void ToggleFavorite(BrowserWindow&, const KelvraCore::KelvraNodeRef&) override {}
  bool IsFavorite(const KelvraCore::KelvraNodeRef&) override { return false; }
  void ShowDetailsTable(BrowserWindow&, const Tarvo::CString&, const std::vector<Tarvo::CString>&) override {}
  void FinishKeywordEdit(BrowserWindow&, Tarvo::CPane&) override {}
  void RefreshFolderRows(BrowserWindow&, bool) override {}
  void ResetClosedFolderRows(BrowserWindow&) override {}
  bool TogglePreviewPlayer(BrowserWindow&) override { return false; }
  bool FeedPreviewPanel(BrowserWindow&, bool, bool) override { return false; }
  void RedrawCollectionLists(BrowserWindow&) override {}
  void RunRawConverterSession(BrowserWindow&, const KelvraCore::NodeList&, const OpenTarget&,
                              KelvraCore::NodeList&) override {}
  Tarvo::CString CallingApplication() override { return Tarvo::CString(); }
  void SendNodesToImageEditor(const KelvraCore::NodeList&) override {}
  bool EditSmartCollection(BrowserWindow&, const Tarvo::CString&) override { return false; }
  void SaveSearchAsSmartCollection(BrowserWindow&) override {}
  void OpenKeywordSearch(BrowserWindow&, const Tarvo::CString&) override {}
  void OpenMetadataSearch(BrowserWindow&) override {}
  bool MakeCollection(BrowserWindow&, const KelvraCore::NodeList&, const Tarvo::CString&) override {
    return false;
  }
};
/// The services' window commands; when they were given none,
/// NoWindowCommands' bodies (BrowserWindow::WindowCommands answers its
/// own services').
WindowCommandServices& WindowCommands(const ApplicationServices& services);

} // namespace KelvraUI

#endif
