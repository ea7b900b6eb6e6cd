//===- application/browser/BrowserDocument.cpp ----------------------------===//
#include "application/browser/BrowserDocument.h"

#include <cmath>
#include <exception>

#include <boost/make_shared.hpp>

#include "application/browser/BrowserController.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/BrowserWindowBroadcasts.h"
#include "application/browser/BrowserWorkspace.h"
#include "application/browser/MenuElements.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/browser/XmlWorkspace.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/RecentItems.h"
#include "application/shell/ScriptServices.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/SortCriteria.h"
#include "application/shell/SynchronizedWindows.h"
#include "application/shell/UsageLogging.h"
#include "core/extensions/ExtensionModel.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/Callback.h"
#include "core/nodes/InfosetValue.h"
#include "core/cache/KelvraNode.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/windows/CDesktop.h"
#include "scriptruntime/nbcore/LiveObject.h"
#include "application/browser/WindowWorkspaceState.h"
#include "application/browser/WindowCompactMode.h"

namespace KelvraUI {
namespace {

using KelvraCore::KelvraNode;
using Tarvo::CString;

// Counts up and is not lowered when a document goes, so a number is not used again while the
// program runs. The first document gets 1.
int32_t gDocumentCounter = 0;

CString DocumentText(const char* key) {
  CString text(key);
  text.ConvertZString();
  return text;
}

bool DisplayModeIs(const KelvraCore::KelvraNodeRef& node, const char* mode) {
  return node && node->GetDisplayMode().CompareASCII(mode, false) == 0;
}

constexpr const char kFolderGone[] =
    "$$$/Kelvra/AlertText/FolderRenamedMovedOrDeleted=The item could not be displayed. It may "
    "have been moved or renamed.";

// The leaf's own criteria win. If it has none, or there is no leaf, the general criteria are
// taken, with a separate set for assortments.
std::vector<SortCriterion> CriteriaOf(const KelvraCore::KelvraNodeRef& leaf) {
  std::vector<SortCriterion> criteria;
  if (leaf)
    criteria = leaf->GetSortCriteria();
  if (criteria.empty())
    criteria = GetSortCriteria(leaf && leaf->IsAssortment());
  return criteria;
}

/// The nearest ancestor of a node that may be gone with its parents. The
/// node layer makes no node for a vanished item, and the model of a
/// vanished item may not know its parent, so past the first gone parent
/// the walk goes up the URI, one segment at a time, to the first item
/// that has a node.
KelvraCore::KelvraNodeRef ParentOfGone(const KelvraCore::KelvraNodeRef& node) {
  if (!node)
    return KelvraCore::KelvraNodeRef();
  if (KelvraCore::KelvraNodeRef up = node->GetParent())
    return up;
  std::string uri = node->GetURI().UTF8String();
  const size_t scheme = uri.find(":///");
  if (scheme == std::string::npos)
    return KelvraCore::KelvraNodeRef();
  const size_t root = scheme + 3; // the slash of the path's root
  while (uri.size() > root + 1) {
    const size_t slash = uri.find_last_of('/');
    uri.erase(slash == root ? root + 1 : slash);
    if (KelvraCore::KelvraNodeRef up = KelvraNode::MakeNode(CString::FromUTF8(uri), CString()))
      return up;
  }
  return KelvraCore::KelvraNodeRef();
}

/// The path without its gone leaf; empty when nothing is above it.
KelvraCore::NodeList WithoutLeaf(const KelvraCore::NodeList& path) {
  // A longer path already names its ancestors, so the node layer is not asked. A null node above
  // the leaf counts as nothing above.
  if (path.size() > 1) {
    KelvraCore::NodeList up = path;
    up.pop_back();
    return up.back() ? up : KelvraCore::NodeList();
  }
  KelvraCore::KelvraNodeRef parent = path.empty() ? KelvraCore::KelvraNodeRef() : ParentOfGone(path.back());
  // A node that is its own parent would keep the loop in SetPath running for ever, so it counts as
  // having none.
  if (!parent || parent == path.back())
    return KelvraCore::NodeList();
  return KelvraCore::NodeList{parent};
}

/// The node callback's function: registering it only keeps the core
/// watching the leaf.
void NoNotice(int32_t, int32_t, const KelvraCore::NoticeRef&, const KelvraCore::UserDataRef&) {}

} // namespace

namespace DocumentNotes {
// These identifiers name the document's broadcasts. SwitchPath sends Target after a move to
// another container or a forced one.
Tarvo::CObjID Target() { static const Tarvo::CObjID id("Note/Target"); return id; }
Tarvo::CObjID Sort() { static const Tarvo::CObjID id("Note/Sort"); return id; }
Tarvo::CObjID Filter() { static const Tarvo::CObjID id("Note/Filter"); return id; }
Tarvo::CObjID ViewType() { static const Tarvo::CObjID id("Note/ViewType"); return id; }
Tarvo::CObjID CurrentWorkspace() { static const Tarvo::CObjID id("Note/CurrentWorkspace"); return id; }
} // namespace DocumentNotes

void SaveDocumentTarget(BrowserDocument* document) {
  if (PPreferences* prefs = GetPreferences())
    prefs->SetTargetPath(document->GetPath());
}

// Two paths are the same when they end in the same node, whatever chain leads there: A, C equals
// B, C. Two empty paths are equal, and an empty one differs from any other. AddToHistory uses this
// to avoid a repeated entry.
bool IsSamePath(const KelvraCore::NodeList& a, const KelvraCore::NodeList& b) {
  if (a.empty() || b.empty())
    return a.empty() && b.empty();
  return a.back() == b.back();
}

// Drops the last node of a chain, or asks a single node for its parent. Unlike WithoutLeaf it does
// not search upwards through the URI, so the result can be empty or name a folder that is gone.
KelvraCore::NodeList GetParentPath(const KelvraCore::NodeList& path) {
  KelvraCore::NodeList parent;
  if (path.size() > 1) {
    parent = path;
    parent.pop_back();
  } else if (!path.empty() && path.back()) {
    if (KelvraCore::KelvraNodeRef up = path.back()->GetParent())
      parent.push_back(up);
  }
  return parent;
}

// Construction ---------------------------------------------------------------------------

Tarvo::CObjID BrowserDocument::DocumentID() {
  static const Tarvo::CObjID id("Kelvra/Document/Browser");
  return id;
}

const ApplicationServices& ServicesOf(ShellDocument* document) {
  BrowserDocument* browser = AsBrowserDocument(document);
  return browser != nullptr ? browser->GetServices() : UnsetServices();
}

// Walks up the owner chain and takes the services of the nearest browser window, browser document
// or application. A null owner, or a chain without any of these, gives the unset services.
const ApplicationServices& ServicesOfOwner(const Tarvo::CExecutable* owner) {
  for (const Tarvo::CExecutable* each = owner; each != nullptr; each = each->Owner()) {
    if (const auto* window = dynamic_cast<const BrowserWindow*>(each))
      return window->GetServices();
    if (const auto* document = dynamic_cast<const BrowserDocument*>(each))
      return document->GetServices();
    if (const auto* app = dynamic_cast<const PApplication*>(each))
      return app->Services();
  }
  return UnsetServices();
}

BrowserDocument::BrowserDocument(const ApplicationServices& services, const NodeList& path,
                                 int32_t displayMode)
    : Tarvo::CDocument(Tarvo::CApplication::Get(), DocumentID(), false), fServices(services),
      fPath(path), fDisplayMode(displayMode) {
  // The path is set in the initialiser list, so GetLeaf already answers here. The path has not yet
  // been checked or shown; DoOpen does that.
  fSortCriteria = CriteriaOf(GetLeaf());
  InitCommon();
}

BrowserDocument::BrowserDocument(const ApplicationServices& services, const NodeList& path,
                                 BrowserDocument* current)
    : Tarvo::CDocument(Tarvo::CApplication::Get(), DocumentID(), false), fServices(services),
      fSourceDocument(current), fPath(path) {
  // With a current document the new one takes over its sort criteria and display mode but shows
  // the path it was given. The source pointer is kept until DoOpen has copied the layout and
  // position.
  if (current != nullptr) {
    fSortCriteria = current->fSortCriteria;
    fDisplayMode = current->fDisplayMode;
  } else {
    fSortCriteria = CriteriaOf(GetLeaf());
  }
  InitCommon();
}

BrowserDocument::BrowserDocument(const ApplicationServices& services, BrowserDocument* source,
                                 SynchronizedWindowGroup* group)
    : Tarvo::CDocument(Tarvo::CApplication::Get(), DocumentID(), false), fServices(services),
      fSourceDocument(source), fWindowGroup(group) {
  // Here the path comes from the source as well. Without a source it stays empty, and DoOpen goes
  // to the home node.
  if (source != nullptr) {
    fPath = source->fPath;
    fSortCriteria = source->fSortCriteria;
    fDisplayMode = source->fDisplayMode;
  }
  InitCommon();
}

void BrowserDocument::InitCommon() {
  fDocumentID = ++gDocumentCounter;
  // The first document to be made becomes the current one; later ones leave that choice alone.
  if (Tarvo::CApplication* app = Tarvo::CApplication::Get())
    if (app->GetCurrentDocument() == nullptr)
      app->SetCurrentDocument(this);
}

BrowserDocument::~BrowserDocument() {
  if (PApplication* app = fServices.Application())
    app->ForgetBrowserDocument(this);
  // The path is saved while it is still complete, before the window and controller are taken down.
  SaveDocumentTarget(this);
  // The callbacks hang on the leaf and not on the document, so they are taken off here. fListening
  // says whether the present leaf has them.
  if (fListening && fNodeCallback)
    if (NodeRef leaf = GetLeaf()) {
      leaf->RemoveInfosetCallback(fNodeCallback);
      leaf->RemoveChildrenCallback(fNodeCallback);
    }
  ReleaseNavbars();
  delete fTabHub;
  fTabHub = nullptr;
  // The field is cleared before the delete, so that code running during the window's destruction
  // finds no window. After DoClose these pointers are already null and the deletes do nothing.
  BrowserWindow* window = fWindow;
  fWindow = nullptr;
  delete window;
  delete fController;
  fController = nullptr;
}

// Framework operations ---------------------------------------------------------------------

Tarvo::CWindow* BrowserDocument::GetDocumentWindow() const { return fWindow; }

// The group is read from the window, because fWindowGroup only carries it from the constructor to
// DoOpen and is cleared there.
SynchronizedWindowGroup* BrowserDocument::GetWindowGroup() const {
  return fWindow != nullptr ? fWindow->GetWindowGroup() : nullptr;
}

void BrowserDocument::DoOpen() {
  try {
    Tarvo::CDocument::DoOpen();
    // The group is set aside and the window taken out of it while layout, sort order and path are
    // set up. It joins near the end, when its content is ready.
    SynchronizedWindowGroup* group = fWindowGroup;
    MakeBrowserWindow(this, fDisplayMode, group);
    fWindow->SetWindowGroup(nullptr);
    // The controller has to exist before SetPath below, because SwitchPath calls its OnPathChanged
    // and skips that step when there is none.
    fController = new BrowserController(this, fWindow);

    CString sortKey;
    bool reversed = false;
    if (fSourceDocument != nullptr && fSourceDocument->fWindow != nullptr) {
      Tarvo::CRectL bounds;
      fSourceDocument->fWindow->GetDesktopBounds(bounds);
      // The new window opens 22 units right of and below its source, so that it does not cover it
      // exactly; then it is brought onto the screen if the shift took it off.
      bounds.Offset(22, 22);
      fWindow->Position(bounds);
      fWindow->ConfirmOnScreen(true);
      if (fDisplayMode == kDisplayFull) {
        ApplySourceLayout();
      } else {
        fWindow->CompactMode().RestoreCompactState();
        fWindow->GetDesktopBounds(bounds);
        fWindow->Position(bounds);
        fWindow->ConfirmOnScreen(true);
      }
      BrowserNodeAdapter* source = fSourceDocument->fWindow->GetNodeAdapter();
      sortKey = source->GetSortCriterion().key;
      reversed = source->IsSortReversed();
    } else {
      if (fDisplayMode == kDisplayFull)
        ApplyLastWorkspace();
      else
        fWindow->CompactMode().RestoreCompactState();
      if (PPreferences* prefs = GetPreferences()) {
        prefs->GetBool(CString("BrowserPaneSortReversed"), reversed);
        prefs->GetString(CString("BrowserPaneSortBy"), sortKey);
      }
    }
    if (BrowserNodeAdapter* adapter = fWindow->GetNodeAdapter()) {
      adapter->InvalidateMenus();
      adapter->SetSortCriterionByKey(sortKey, reversed, false);
    }

    // fPath already holds this path, so without force SetPath would take the leaf as shown and do
    // nothing. If the path is empty or cannot be shown, the home node is tried.
    if (fPath.empty() || !SetPath(fPath, true)) {
      NodeList home;
      if (NodeRef node = KelvraNode::GetHomeNode())
        home.push_back(node);
      SetPath(home, true);
    }

    fWindow->OpenDisplay();
    fWindow->ActivateAndFocus();
    fWindow->UpdateMenuBar(false, true);

    if (group != nullptr && fSourceDocument != nullptr && fSourceDocument->fWindow != nullptr)
      fWindow->GetNodeAdapter()->RevealNewNodes(
          fSourceDocument->fWindow->GetNodeAdapter()->GetSelection(true));
    if (group != nullptr) {
      fWindow->SetWindowGroup(group);
      group->Add(fWindow);
      fController->UpdateWindowTitle();
    }
    // Both pointers serve the opening alone. The source document may close at any time afterwards,
    // so its pointer must not be kept.
    fSourceDocument = nullptr;
    fWindowGroup = nullptr;
  } catch (...) {
    // A failure part of the way leaves a window or controller behind; DoClose takes down whatever
    // was made before the exception goes on to the caller.
    DoClose();
    throw;
  }
}

// Captures the layout of the source and applies one window's record to this document. The caller
// has made sure that the source and its window exist.
void BrowserDocument::ApplySourceLayout() {
  BrowserWindow* source = fSourceDocument->fWindow;
  BrowserWorkspace captured;
  captured.Capture(fSourceDocument);
  std::vector<WorkspaceSettings>& records = captured.Records();
  if (records.empty())
    return;
  // A capture can hold a record for each window of a group. If the source is the second window, at
  // index 1, record 1 is used; outside a group, or when the index does not fit, it is record 0.
  size_t index = 0;
  if (SynchronizedWindowGroup* group = source->GetWindowGroup()) {
    const int32_t at = group->IndexOf(source);
    if (at >= 0 && static_cast<size_t>(at) < records.size())
      index = static_cast<size_t>(at);
  }
  // The record is copied first, because assign replaces the elements of the very list it comes
  // from. That list belongs to the captured workspace, so Apply then sees just this one record.
  WorkspaceSettings kept = records[index];
  kept.name = source->WorkspaceState().GetCurrentWorkspace().GetName();
  records.assign(1, kept);
  captured.Apply(this, true, false);
}

void BrowserDocument::ApplyLastWorkspace() {
  PPreferences* prefs = GetPreferences();
  // Button 0 stands for a workspace chosen from the menu, and 2 and 3 have records of their own.
  // Any other value, or missing preferences, means the first button.
  const int32_t button = prefs != nullptr ? prefs->GetLastButtonUsed() : 1;
  if (button == 0) {
    fWindow->WorkspaceState().ApplyLastMenuWorkspace(true);
    return;
  }
  const char* record = button == 2 ? "!!LastButtonTwo" : button == 3 ? "!!LastButtonThree"
                                                                      : "!!LastButtonOne";
  // When the stored record cannot be applied, a default workspace takes its place, so the window
  // still gets a layout.
  if (!XmlWorkspace(CString(record)).Apply(this, true, true))
    BrowserWorkspace().Apply(this, true, true);
}

void BrowserDocument::DoClose() {
  // The fields are emptied before anything is closed or deleted, because closing the window can
  // call back into this document. Such calls then find null, which the methods test for, and the
  // destructor does not delete the objects twice.
  ReleaseNavbars();
  PBrowserTabHub* hub = fTabHub;
  fTabHub = nullptr;
  BrowserWindow* window = fWindow;
  fWindow = nullptr;
  BrowserController* controller = fController;
  fController = nullptr;
  if (window != nullptr)
    window->Close();
  delete hub;
  delete window;
  delete controller;
  Tarvo::CDocument::DoClose();
}

bool BrowserDocument::HandleCommand(const Tarvo::CCommandMessage& msg) {
  static const Tarvo::CObjID toggle("ToggleCompactMode");
  if (msg.ID() == toggle) {
    ToggleCompactMode();
    LogCommandEvent(msg, "BrowserDocument::HandleCommand");
    return true;
  }
  if (msg.ID() == Tarvo::kCmnd_Close.ID() || msg.ID() == Tarvo::kID_CloseBox.ID()) {
    if (fWindow != nullptr) {
      PApplication* app = fServices.Application();
      // With other documents open, a grouped window is taken out of the group's workspaces.
      // Otherwise the workspace is saved, and the argument tells whether this is the last browser
      // document. Without an application the count is taken as 1.
      const size_t open = app != nullptr ? app->CountBrowserDocuments() : 1;
      if (SynchronizedWindowGroup* group = fWindow->GetWindowGroup(); group != nullptr && open > 1)
        group->RemoveFromWorkspaces(fWindow);
      else
        fWindow->WorkspaceState().SaveLastWorkspace(open <= 1);
      // The document is marked as closing only when the window agrees to begin the operation. The
      // command counts as handled either way.
      if (fWindow->BeginOperation())
        SetClosing(true);
    }
    LogCommandEvent(msg, "BrowserDocument::HandleCommand");
    return true;
  }
  if (DispatchMenuElementSelect(msg))
    return true;
  return Tarvo::CDocument::HandleCommand(msg);
}

bool BrowserDocument::HandleMenu(const Tarvo::CMenuMessage& msg) {
  static const Tarvo::CObjID toggle("ToggleCompactMode");
  if (msg.ID() == Tarvo::kCmnd_Close.ID()) {
    Tarvo::CProcess* process = Tarvo::CProcess::Get();
    Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(false);
    msg.SetEnabled(
        process != nullptr && process->IsFrontProcess() &&
        (desktop == nullptr || !desktop->InModalState()));
    return true;
  }
  if (msg.ID() == toggle) {
    // Compact mode is not offered for web content, in keeping with SetPath, which leaves that mode
    // when such a leaf is shown.
    msg.SetEnabled(!fPath.empty() && !DisplayModeIs(GetLeaf(), "web"));
    return true;
  }
  if (UpdateMenuElementItem(fServices, msg))
    return true;
  return Tarvo::CDocument::HandleMenu(msg);
}

// Navigation -----------------------------------------------------------------------------

KelvraCore::KelvraNodeRef BrowserDocument::GetLeaf() const {
  return fPath.empty() ? NodeRef() : fPath.back();
}

bool BrowserDocument::NavigateTo(const NodeRef& node, bool force) {
  NodeList path;
  if (node)
    path.push_back(node);
  return SetPath(path, force);
}

// Checks the path, finds a replacement if it cannot be shown, and hands the result to SwitchPath.
// The return value is false only when the switch itself failed; going to an ancestor or the home
// node after the alert still counts as success.
bool BrowserDocument::SetPath(const NodeList& given, bool force) {
  NodeList path = given;
  const NodeRef newLeaf = path.empty() ? NodeRef() : path.back();
  const NodeRef oldLeaf = GetLeaf();
  const NodeList oldPath = fPath;

  // The same leaf without force: only a deeper chain to it is taken.
  if (oldLeaf && oldLeaf == newLeaf && !force) {
    // With A, B stored, a given path of just B changes nothing, so the known ancestor is kept; a
    // given C, A, B is stored. The window already shows this leaf, so the controller is not told.
    if (path.size() > 1)
      fPath = path;
    return true;
  }

  NodeRef select;
  bool accepted = false;
  if (newLeaf && newLeaf->Exists()) {
    // A plain file cannot be shown as a folder, so its parent is shown and the file selected
    // there: Pictures, a.jpg becomes Pictures with a.jpg selected. Nodes that are not in the file
    // system are shown themselves even when they are no containers.
    if (newLeaf->IsContainer() || !DisplayModeIs(newLeaf, "filesystem")) {
      accepted = true;
    } else {
      select = newLeaf;
      path = GetParentPath(path);
      accepted = !path.empty() && path.back() && path.back()->Exists();
    }
  }
  if (!accepted) {
    ShowAlert(fWindow, DocumentText(kFolderGone), CString());
    // The file to select belonged to a folder that cannot be shown, so the selection is dropped
    // with it.
    select.reset();
    // The gone node goes, then every ancestor that is gone too.
    do
      path = WithoutLeaf(path);
    while (!path.empty() && !path.back()->Exists());
    // From A, B, C with B and C gone, the loop ends at A. If nothing is left, the home node is
    // used; without one the path stays empty, and SwitchPath accepts that as having no leaf.
    if (path.empty())
      if (NodeRef home = KelvraNode::GetHomeNode())
        path.push_back(home);
  }

  // The old content's open stack closes as the window leaves it.
  if (fWindow != nullptr)
    if (BrowserNodeAdapter* adapter = fWindow->GetNodeAdapter())
      adapter->CollapseOpenStack();
  // One callback is made and kept, because the same reference is needed to take it off a leaf
  // again.
  if (!fNodeCallback)
    fNodeCallback = KelvraCore::MakeCallback(&NoNotice, KelvraCore::UserDataRef());
  if (!SwitchPath(path, oldPath, select, force))
    return false;

  if (fWindow != nullptr && fWindow->GetDisplayMode() == kDisplayCompact && DisplayModeIs(GetLeaf(), "web"))
    ToggleCompactMode();
  return true;
}

// Makes the change as a whole: if any step throws, the catch block restores path, sort criteria,
// user order and callbacks and returns false. The exception does not reach the caller.
bool BrowserDocument::SwitchPath(const NodeList& path, const NodeList& oldPath,
                                 const NodeRef& select, bool force) {
  const NodeRef oldLeaf = oldPath.empty() ? NodeRef() : oldPath.back();
  const NodeRef newLeaf = path.empty() ? NodeRef() : path.back();
  const bool moved = oldLeaf != newLeaf;
  const std::vector<SortCriterion> oldCriteria = fSortCriteria;
  const CString oldOrder = fUserSortOrder;
  try {
    // A forced reload of the same leaf keeps its callbacks, which would otherwise be taken off and
    // added again for nothing.
    if (moved) {
      if (oldLeaf) {
        oldLeaf->RemoveInfosetCallback(fNodeCallback);
        oldLeaf->RemoveChildrenCallback(fNodeCallback);
      }
      fListening = false;
      if (newLeaf) {
        newLeaf->AddInfosetCallback(fNodeCallback);
        newLeaf->AddChildrenCallback(fNodeCallback);
        fListening = true;
      }
    }
    // The path is stored before the controller is called, because OnPathChanged reads it back
    // through GetPath and GetLeaf.
    fPath = path;
    fUserSortOrder.Clear();
    if (newLeaf)
      newLeaf->GetUserSortOrder(fUserSortOrder);
    // These settings belong to the content shown before and start afresh here, also on a forced
    // reload of the same folder.
    fAllowDrag = true;
    if (PPreferences* prefs = GetPreferences())
      fShowNames = prefs->GetShowName();
    fNoItemsMessage.Clear();
    fExtraLines.reset();

    if (fController != nullptr)
      fController->OnPathChanged();

    // The sort criteria are loaded again for a container when the switch is forced, when there was
    // no leaf before, or when the URI differs. Two node objects with the same URI count as the
    // same place.
    if (newLeaf && newLeaf->IsContainer() &&
        (force || !oldLeaf || newLeaf->GetURI().NotEquals(oldLeaf->GetURI()))) {
      fSortCriteria = CriteriaOf(newLeaf);
      if (fWindow != nullptr)
        fWindow->GetNodeAdapter()->InvalidateMenus();
      SendBroadcast(Tarvo::CBroadcast(DocumentNotes::Target()));
    }
    // The file is selected after the controller has given the window its new folder; before that
    // the pane would still show the old one.
    if (select)
      SelectNode(select, false);
    if (newLeaf && fWindow != nullptr) {
      fWindow->SetProxyPath(newLeaf->GetFilePath());
      fWindow->SetModified(false);
    }
  } catch (...) {
    fPath = oldPath;
    fSortCriteria = oldCriteria;
    fUserSortOrder = oldOrder;
    // Undoes the callback change in reverse, so that the old leaf is watched again and fListening
    // matches it for the destructor and the next switch.
    if (moved) {
      if (newLeaf) {
        newLeaf->RemoveInfosetCallback(fNodeCallback);
        newLeaf->RemoveChildrenCallback(fNodeCallback);
      }
      fListening = false;
      if (oldLeaf) {
        oldLeaf->AddInfosetCallback(fNodeCallback);
        oldLeaf->AddChildrenCallback(fNodeCallback);
        fListening = true;
      }
    }
    return false;
  }
  return true;
}

bool BrowserDocument::SelectNode(const NodeRef& node, bool bringToFront) {
  return fWindow != nullptr && fWindow->SelectInPane(node, bringToFront);
}

// History --------------------------------------------------------------------------------

void BrowserDocument::AddToHistory(const NodeList& path) {
  if (path.empty())
    return;
  // With A, B, C and index 1, adding D moves the index to 2, cuts off C and stores D there. Adding
  // B instead cuts off C, finds B already last and puts the index back to 1.
  ++fHistoryIndex;
  if (fHistoryIndex < static_cast<int32_t>(fHistory.size()))
    fHistory.erase(fHistory.begin() + fHistoryIndex, fHistory.end());
  if (!fHistory.empty() && IsSamePath(fHistory.back(), path)) {
    --fHistoryIndex;
    return;
  }
  fHistory.push_back(path);
  fHistoryIndex = static_cast<int32_t>(fHistory.size()) - 1;
}

void BrowserDocument::RemoveFromHistory(const NodeList& path) {
  if (path.empty() || !path.back())
    return;
  // Entries are compared by URI and not by node, so an entry that holds another node object for
  // the same place is found too. One entry goes per call, and the index is left to
  // GoToHistoryEntry, which picks the next one.
  const CString uri = path.back()->GetURI();
  for (auto it = fHistory.begin(); it != fHistory.end(); ++it)
    if (!it->empty() && it->back() && it->back()->GetURI() == uri) {
      fHistory.erase(it);
      return;
    }
}

// Recent folders ---------------------------------------------------------------------------

void BrowserDocument::RememberRecentFolder(const NodeList& path) {
  if (path.empty() || !path.back())
    return;
  if (PApplication* app = fServices.Application())
    app->AddRecentFolder(*path.back());
  fLastRecentFolder = path.back();
}

void BrowserDocument::RemoveFromRecentFolders(const NodeList& path) {
  if (!path.empty() && path.back())
    RemoveRecentFolder(fServices.Application(), path.back()->GetURI());
}

void RemoveRecentFolder(PApplication* app, const CString& uri) {
  if (app == nullptr)
    return;
  // The search works on a copy of the list, which is written back only when an entry was removed.
  std::vector<RecentFolderEntry> list = app->GetRecentFolders();
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->uri == uri) {
      list.erase(it);
      app->SetRecentFolders(std::move(list));
      return;
    }
}

// Gives a recent folder its real name once that is known. The loading text is refused, since it
// would otherwise be fixed as the name.
void BrowserDocument::UpdateRecentFolderName(const NodeRef& node) {
  if (!node)
    return;
  const CString name = node->GetName();
  if (name == DocumentText("$$$/Kelvra/OperaPane/Loading=Loading..."))
    return;
  PApplication* app = fServices.Application();
  if (app == nullptr)
    return;
  const CString uri = node->GetURI();
  std::vector<RecentFolderEntry> list = app->GetRecentFolders();
  for (RecentFolderEntry& entry : list) {
    // An entry whose name was set here is marked read-only and skipped from then on, so its name
    // is changed once. An equal name ends the search without writing the list.
    if (entry.uri != uri || entry.readOnly)
      continue;
    if (entry.name == name)
      return;
    entry.name = name;
    entry.readOnly = true;
    app->SetRecentFolders(std::move(list));
    return;
  }
}

// Sort ---------------------------------------------------------------------------------------

bool BrowserDocument::GetUserSortOrder(CString& out) {
  // The order is fetched from the leaf when none is held, and then kept until the next path change
  // clears it. When the leaf has none either, out is left as it was.
  if (fUserSortOrder.IsEmpty())
    if (NodeRef leaf = GetLeaf())
      leaf->GetUserSortOrder(fUserSortOrder);
  if (fUserSortOrder.IsEmpty())
    return false;
  out = fUserSortOrder;
  return true;
}

void BrowserDocument::SetUserSortOrder(const CString& order, bool fromOtherWindow) {
  fUserSortOrder = order;
  // The call came from another window's document, which has already stored the order in the leaf
  // and is going through the windows itself. Going on would send the change round again.
  if (fromOtherWindow)
    return;
  NodeRef leaf = GetLeaf();
  if (!leaf)
    return;
  leaf->SetUserSortOrder(order);
  std::vector<BrowserWindow*> others;
  CollectWindowsShowing(others, leaf, fWindow);
  for (BrowserWindow* window : others) {
    BrowserDocument* other = window->GetDocument();
    if (other == nullptr || other == this)
      continue;
    other->SetUserSortOrder(order, true);
    // Storing the order does not move anything on screen, so the cells of the other window are
    // rebuilt.
    window->GetNodeAdapter()->RebuildCells(false);
  }
}

// Extra lines ------------------------------------------------------------------------------

bool BrowserDocument::IsExtraLineShown(int line) {
  if (fExtraLines) {
    const size_t i = static_cast<size_t>(line - 1);
    return line >= 1 && i < fExtraLines->size() &&
           (*fExtraLines)[i].kind != ExtraLineValue::kUndefined;
  }
  PPreferences* prefs = GetPreferences();
  return prefs != nullptr && prefs->GetShowExtraMetadataLine(line);
}

CString BrowserDocument::GetExtraLineKey(int line) {
  if (fExtraLines) {
    const size_t i = static_cast<size_t>(line - 1);
    if (line < 1 || i >= fExtraLines->size())
      return CString();
    return ExtraLineKeyFromValue((*fExtraLines)[i]);
  }
  PPreferences* prefs = GetPreferences();
  return prefs != nullptr ? prefs->GetExtraMetadataLineType(line) : CString();
}

CString BrowserDocument::ExtraLineKeyFromValue(const ExtraLineValue& value) {
  // Number n stands for the entry at n - 1, so 1 is "date-created" and 22 is "stock-sequence".
  // Numbers 5 and 6 share one key. The order is part of the meaning: a key moved or inserted
  // changes what the numbers after it select.
  static const char* const kKeys[] = {
      "date-created",         "date-modified",       "file-size",         "dimensions",
      "dimensions-in-inches", "dimensions-in-inches", "color-profile",     "color-mode",
      "bit-depth",            "label",               "author",            "keywords",
      "description",          "copyright",           "headline",          "document-kind",
      "document-creator",     "opening-application", "exposure",          "focal-length",
      "stock-media-title",    "stock-sequence"};
  switch (value.kind) {
  case ExtraLineValue::kUndefined:
    return CString();
  case ExtraLineValue::kText:
    return value.text;
  case ExtraLineValue::kNumber:
    break;
  }
  const double n = value.number;
  // Whole numbers from 1 to 22 pick a key; 0 and anything whole above 22 give an empty key. Other
  // numbers are returned as text, so 2.5 becomes "2.5" and -3 becomes "-3".
  if (std::floor(n) == n) {
    if (n >= 1 && n <= 22)
      return CString(kKeys[static_cast<int>(n) - 1]);
    if (n == 0 || n > 22)
      return CString();
  }
  char text[40];
  std::snprintf(text, sizeof text, "%g", n);
  return CString(text);
}

// Workspace, view, display -------------------------------------------------------------------

CString BrowserDocument::WorkspaceIDFromName(const CString& name) {
  if (name.IsZString()) {
    // "$$$" and the key's last path segment, without its "=" part.
    std::string key = name.UTF8String();
    // The part from "=" on goes first, because the display text may contain a slash.
    // "$$$/W/Out=In/Out" gives "$$$Out"; a search in the whole string would stop at the slash in
    // the text. A key without a slash just loses its "$$$" before that is put back.
    const size_t equals = key.find('=');
    if (equals != std::string::npos)
      key.erase(equals);
    const size_t slash = key.find_last_of('/');
    return CString::FromUTF8("$$$" + key.substr(slash == std::string::npos ? 3 : slash + 1));
  }
  // This test comes before the one for "!!", which would match as well. "!!-Mine" gives "Mine",
  // while "!!LastButtonOne" gives an empty ID.
  if (name.StartsWithASCII("!!-", true))
    return CString::FromUTF8(name.UTF8String().substr(3));
  if (name.StartsWithASCII("!!", true))
    return CString();
  return name;
}

CString BrowserDocument::GetWorkspaceID() const {
  return fWindow != nullptr ? WorkspaceIDFromName(fWindow->WorkspaceState().GetWorkspaceName()) : CString();
}

int32_t BrowserDocument::GetViewMode() const {
  return fWindow != nullptr ? fWindow->GetViewMode() : 0;
}

void BrowserDocument::SetViewMode(int32_t mode) {
  if (fWindow != nullptr)
    fWindow->SetViewMode(mode, true);
}

void BrowserDocument::ToggleCompactMode() {
  if (fWindow == nullptr)
    return;
  fWindow->ToggleDisplayMode();
  // The mode is read back from the window, so the document holds what the window really shows
  // after the toggle.
  fDisplayMode = fWindow->GetDisplayMode();
}

NbCore::LiveObject* BrowserDocument::GetNavbar(int32_t position) {
  if (position != 1 && position != 2)
    return nullptr;
  // A reference to the slot, so that the bar made below is stored and the next call returns the
  // same one. Without a window nothing is made, and a later call tries again.
  NbCore::LiveObject*& bar = fNavbars[position - 1];
  if (bar == nullptr && fWindow != nullptr)
    bar = fServices.Scripts().MakeNavbar(*this, position);
  return bar;
}

void BrowserDocument::ReleaseNavbars() {
  for (NbCore::LiveObject*& bar : fNavbars)
    if (NbCore::LiveObject* held = bar) {
      // The slot is emptied before the release, so that code run by the release does not find an
      // object that is going away, and a second call, from the destructor after DoClose, does not
      // release it again.
      bar = nullptr;
      held->release();
    }
}

} // namespace KelvraUI
