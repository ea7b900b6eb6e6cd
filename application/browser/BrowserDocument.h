//===- application/browser/BrowserDocument.h - The model of one window ----===//
//
// A BrowserDocument is the model behind one browser window. It owns the
// window, the window's controller and its panel hub, and holds the node
// path the window shows, the navigation history, the sort criteria and
// manual order of the shown container, and the per-window settings that
// scripts may change. Every navigation ends in SetPath, which checks that
// the new leaf still exists (a file shows its folder with the file
// selected; a vanished item falls back to its nearest existing ancestor,
// or the home folder, after an alert), keeps the core watching the shown
// leaf, and broadcasts "Note/Target" when the shown container changes.
//
// The application creates, opens and closes documents; the first one made
// while the application has no current document becomes the current one.
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_BROWSERDOCUMENT_H
#define APPLICATION_BROWSER_BROWSERDOCUMENT_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/extensions/ExtensionTypes.h"
#include "application/shell/ShellDocument.h"
#include "application/shell/SortCriteria.h"
#include "core/nodes/InfosetValue.h"
#include "framework/runtime/CApplication.h"
#include "framework/runtime/CBroadcaster.h"
#include "framework/text/CString.h"

namespace NbCore {
class LiveObject;
} // namespace NbCore

namespace KelvraUI {

class ApplicationServices;
class BrowserController;
class BrowserPane;
class BrowserWindow;
class PApplication;
class SynchronizedWindowGroup;
class PBrowserTabHub;

/// One element of a script's extra-lines array: undefined, a number or a
/// text.
struct ExtraLineValue {
  enum Kind { kUndefined, kNumber, kText } kind = kUndefined;
  double number = 0;
  Tarvo::CString text;
};

/// The broadcast identifiers of the document family.
namespace DocumentNotes {
Tarvo::CObjID Target();
Tarvo::CObjID Sort();
Tarvo::CObjID Filter();
Tarvo::CObjID ViewType();
Tarvo::CObjID CurrentWorkspace();
} // namespace DocumentNotes

class BrowserDocument : public Tarvo::CDocument, public Tarvo::CBroadcaster, public ShellDocument {
public:
  ShellDocumentKind GetShellKind() const override { return ShellDocumentKind::kBrowser; }
  using NodeRef = KelvraCore::KelvraNodeRef;
  using NodeList = KelvraCore::NodeList;

  // Construction -------------------------------------------------------------------------
  // Each is handed the application's services (not owned; they outlive
  // the document), which its window and panels ask.
  /// A first window: the leaf's sort criteria (else the default list).
  BrowserDocument(const ApplicationServices& services, const NodeList& path, int32_t displayMode);
  /// While another document is current: its sort criteria and display
  /// mode, and it becomes the source document.
  BrowserDocument(const ApplicationServices& services, const NodeList& path,
                  BrowserDocument* current);
  /// An extra window of a window group: path, criteria and mode of the
  /// source.
  BrowserDocument(const ApplicationServices& services, BrowserDocument* source,
                  SynchronizedWindowGroup* group);
  /// Stores the path as the preference "target"; deletes what DoClose left.
  ~BrowserDocument() override;

  /// "Kelvra/Document/Browser", shared by every browser document.
  static Tarvo::CObjID DocumentID();

  /// The services the document was made with.
  const ApplicationServices& GetServices() const { return fServices; }

  // Framework operations --------------------------------------------------------------------
  void DoOpen() override;
  void DoClose() override;
  Tarvo::CWindow* GetDocumentWindow() const override;
  bool HandleMenu(const Tarvo::CMenuMessage& msg) override;
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;

  // Navigation ------------------------------------------------------------------------------
  /// False when the window could not show the path (the previous state is
  /// back).
  bool SetPath(const NodeList& path, bool force);
  bool NavigateTo(const NodeRef& node, bool force);
  void NavigateToNode(const NodeRef& node) { NavigateTo(node, false); }
  const NodeList& GetPath() const { return fPath; }
  /// The last node of the path; null for an empty path.
  NodeRef GetLeaf() const;
  /// The window's SelectInPane with the node; bringToFront the flag.
  bool SelectNode(const NodeRef& node, bool bringToFront);

  // Opening paths (BrowserDocumentOpening.cpp) -----------------------------------------
  /// Opens what is not a folder to browse: scripts after the user allowed
  /// them, applications, collections as searches and documents with their
  /// applications, one call per application. False when a document had
  /// no application (it went to the file manager) or a collection met a
  /// document without a controller.
  bool OpenPaths(const std::vector<Tarvo::CString>& paths, bool activateApplications);
  bool OpenPath(const Tarvo::CString& path);

  // History ----------------------------------------------------------------------------
  void AddToHistory(const NodeList& path);
  void RemoveFromHistory(const NodeList& path);
  const std::vector<NodeList>& GetHistory() const { return fHistory; }
  int32_t GetHistoryIndex() const { return fHistoryIndex; }
  void SetHistoryIndex(int32_t index) { fHistoryIndex = index; }

  // Recent folders --------------------------------------------------------------------------
  /// Adds the path's leaf to the recent folders; it becomes the last
  /// recent folder of the document's window.
  void RememberRecentFolder(const NodeList& path);
  void RemoveFromRecentFolders(const NodeList& path);
  const NodeRef& GetLastRecentFolder() const { return fLastRecentFolder; }
  void SetLastRecentFolder(const NodeRef& node) { fLastRecentFolder = node; }
  /// For a web page: the entry of its URI takes its name once.
  void UpdateRecentFolderName(const NodeRef& node);

  // Sort ----------------------------------------------------------------------------------------
  const std::vector<SortCriterion>& GetSortCriteria() const { return fSortCriteria; }
  bool GetUserSortOrder(Tarvo::CString& out);
  void SetUserSortOrder(const Tarvo::CString& order, bool fromOtherWindow);

  // Extra metadata lines (1 to 4) ---------------------------------------------------------
  bool IsExtraLineShown(int line);
  Tarvo::CString GetExtraLineKey(int line);
  static Tarvo::CString ExtraLineKeyFromValue(const ExtraLineValue& value);
  /// Empty: the preferences decide.
  void SetExtraLines(const std::optional<std::vector<ExtraLineValue>>& lines) { fExtraLines = lines; }

  // Workspace, view and display -----------------------------------------------------------
  Tarvo::CString GetWorkspaceID() const;
  static Tarvo::CString WorkspaceIDFromName(const Tarvo::CString& name);
  int32_t GetViewMode() const;
  void SetViewMode(int32_t mode);
  void ToggleCompactMode();
  int32_t GetDisplayMode() const { return fDisplayMode; }

  // Parts ---------------------------------------------------------------------------------------
  BrowserWindow* GetWindow() const { return fWindow; }
  BrowserController* GetController() const { return fController; }
  SynchronizedWindowGroup* GetWindowGroup() const;
  BrowserPane* GetContentPane() const { return fContentPane; }
  void SetContentPane(BrowserPane* pane) { fContentPane = pane; }
  /// The script object of the navigation bar at position 1 (top) or 2
  /// (bottom), made on first request by the services' scripts and held
  /// until the window closes; null while they make none or without a
  /// window (no reference for the caller).
  NbCore::LiveObject* GetNavbar(int32_t position);

  // Per-window settings ------------------------------------------------------------------------
  bool GetShowNames() const { return fShowNames; }
  void SetShowNames(bool on) { fShowNames = on; }
  const Tarvo::CString& GetNoItemsMessage() const { return fNoItemsMessage; }
  void SetNoItemsMessage(const Tarvo::CString& text) { fNoItemsMessage = text; }
  const Tarvo::CString& GetOwner() const { return fOwner; }
  void SetOwner(const Tarvo::CString& owner) { fOwner = owner; }
  bool GetAllowDrag() const { return fAllowDrag; }
  void SetAllowDrag(bool on) { fAllowDrag = on; }
  int32_t GetDocumentNumber() const { return fDocumentID; }
  /// Whether the node callback is registered on the current leaf.
  bool IsListening() const { return fListening; }

private:
  friend PBrowserTabHub* GetOrCreateTabHub(BrowserDocument* document);
  friend BrowserWindow* MakeBrowserWindow(BrowserDocument* document, int32_t displayMode,
                                          SynchronizedWindowGroup* group);

  void InitCommon();
  void ReleaseNavbars();
  /// A new full window takes its source window's place in its workspace.
  void ApplySourceLayout();
  /// A new full window without a source: the workspace of the last button
  /// or menu choice, else the default one.
  void ApplyLastWorkspace();
  /// Steps 3 to 6 of SetPath; false when a step threw (rolled back).
  bool SwitchPath(const NodeList& path, const NodeList& oldPath, const NodeRef& select, bool force);

  const ApplicationServices& fServices;
  BrowserDocument* fSourceDocument = nullptr;
  SynchronizedWindowGroup* fWindowGroup = nullptr;
  BrowserWindow* fWindow = nullptr;
  BrowserPane* fContentPane = nullptr;
  BrowserController* fController = nullptr;
  NbCore::LiveObject* fNavbars[2] = {nullptr, nullptr};
  PBrowserTabHub* fTabHub = nullptr;
  NodeList fPath;
  NodeRef fLastRecentFolder;
  KelvraCore::CallbackRef fNodeCallback;
  bool fListening = false;
  bool fShowNames = true;
  std::optional<std::vector<ExtraLineValue>> fExtraLines;
  Tarvo::CString fNoItemsMessage;
  Tarvo::CString fOwner;
  bool fAllowDrag = true;
  int32_t fDocumentID = 0;
  std::vector<SortCriterion> fSortCriteria;
  Tarvo::CString fUserSortOrder;
  std::vector<NodeList> fHistory;
  int32_t fHistoryIndex = 0;
  int32_t fDisplayMode = 0;
};

/// The browser document the shell's handle stands for; null for none and
/// for the other documents the shell hands round (a slideshow, a review).
inline BrowserDocument* AsBrowserDocument(ShellDocument* document) {
  return document != nullptr && document->IsBrowser() ? static_cast<BrowserDocument*>(document) : nullptr;
}

/// The services of the browser document behind the handle (the one a
/// presentation started from); every part unset for none.
const ApplicationServices& ServicesOf(ShellDocument* document);
/// The services of what owns a window or view built by name: the first
/// browser window, browser document or application object up its chain
/// of owners; every part unset when there is none.
const ApplicationServices& ServicesOfOwner(const Tarvo::CExecutable* owner);

/// OpenPaths for a document or none: without one no script event runs,
/// no script runs and no collection opens. The services bring the
/// applications that opened documents to the front.
bool OpenPaths(const ApplicationServices& services, BrowserDocument* document,
               const std::vector<Tarvo::CString>& paths, bool activateApplications);

/// The text's bytes for a JavaScript string literal in either quotes:
/// backslashes, both quotes, line breaks and the line and paragraph
/// separators escaped, so the text can never end the literal.
std::string EscapeJavaScriptString(const std::string& text);
/// The messaging script that brings the named application to the front.
Tarvo::CString MakeBringToFrontScript(const Tarvo::CString& applicationName);

/// Stores the document's path as the preference "target", so that the
/// next window opens where this one was. Nothing without preferences.
void SaveDocumentTarget(BrowserDocument* document);

/// The recent-folder entry of the URI goes from the application's list
/// (null: nothing); the list is stored when one matched.
void RemoveRecentFolder(PApplication* application, const Tarvo::CString& uri);

/// Both empty, or the same leaf node object.
bool IsSamePath(const KelvraCore::NodeList& a, const KelvraCore::NodeList& b);
/// The path without its last node.
KelvraCore::NodeList GetParentPath(const KelvraCore::NodeList& path);

} // namespace KelvraUI

#endif
