//===- application/browser/BrowserWindowBroadcasts.cpp --------------------===//
#include "application/browser/BrowserWindowBroadcasts.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserDocuments.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/XmlWorkspace.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/filter/FilterSet.h"
#include "application/browser/BrowserController.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/RemotePanelServices.h"
#include "core/nodes/Infoset.h"
#include "core/cache/KelvraNode.h"
#include "core/services/CoreSettings.h"
#include "core/services/KelvraController.h"
#include "core/query/SearchSpecification.h"

namespace KelvraUI {

namespace {
/// TestCapability's answer for a capability the node grants.
constexpr uint8_t kCapabilityGranted = 1;
constexpr int32_t kCapabilityLabelOrRate = 0x20000;
constexpr int32_t kCapabilityReadOnly = 0x200;
// Passed to TestDescriptor, not TestCapability like the two above, though its answer is compared
// with the same granted value.
constexpr int32_t kDescriptorHasIngredients = 0x1000000;

/// Every level of the pixel caches: thumbnails, previews, full size.
constexpr uint32_t kAllPixelsCaches = 1 | 2 | 4;

/// The folder, the items of it the cache holds and the items the window
/// shows (none without a window) drop every infoset: their stored rows and
/// cached pictures go and are read anew on demand.
void ResetFolderInfosets(const KelvraCore::KelvraNodeRef& folder, BrowserWindow* window) {
  KelvraCore::NodeList children, shown;
  bool complete = false;
  // Only what GetChildren delivers here is reset; the complete flag is received but not consulted,
  // so a partial list is accepted.
  folder->GetChildren(&children, &complete, KelvraCore::CallbackRef(), 0, 0);
  if (window != nullptr)
    window->GetNodeAdapter()->GetAllNodes(shown);
  // Splicing moves the shown nodes to the end of children and leaves shown empty, so one loop
  // covers both sources.
  children.splice(children.end(), shown);
  // A node that is both cached and shown appears twice in children; the set lets only its first
  // occurrence reload. Raw pointers suffice as keys because children outlives the loop.
  std::set<const KelvraCore::KelvraNode*> done;
  const Tarvo::CString all("all");
  for (const KelvraCore::KelvraNodeRef& child : children)
    if (child && done.insert(child.get()).second)
      child->ReloadInfoset(KelvraCore::kCustomInfoset, all, Tarvo::CString());
  folder->ReloadInfoset(KelvraCore::kCustomInfoset, all, Tarvo::CString());
}

/// A folder that exists and lists a search's results or a file's
/// ingredients.
bool IsResultFolder(const KelvraCore::KelvraNodeRef& folder) {
  if (!folder || !folder->Exists() || !folder->IsAssortment())
    return false;
  KelvraCore::SearchSpecification search;
  Tarvo::CString target;
  // The search details are discarded; only the success of the call counts. The ingredients
  // descriptor is asked only when the folder has no search.
  return folder->GetSearchDetails(search, target) ||
         folder->TestDescriptor(kDescriptorHasIngredients, KelvraCore::CallbackRef()) ==
             kCapabilityGranted;
}
} // namespace

void CollectWindowsShowing(std::vector<BrowserWindow*>& windows,
                           const KelvraCore::KelvraNodeRef& node, const BrowserWindow* except) {
  for (BrowserWindow* window : OpenBrowserWindows()) {
    if (window == except)
      continue;
    BrowserDocument* document = window->GetDocument();
    // Matches are appended, so entries already in windows stay. With an empty node even a window
    // without a document matches; with a real node such a window is passed over.
    if (!node || (document != nullptr && document->GetLeaf() == node))
      windows.push_back(window);
  }
}

bool CheckNodeCapabilities(const KelvraCore::KelvraNodeRef& node,
                           const KelvraCore::CallbackRef& context) {
  // A null node yields false before any call is made on it. Any answer to the read-only query
  // other than granted counts as writable.
  return node && node->TestCapability(kCapabilityLabelOrRate, context) == kCapabilityGranted &&
         node->TestCapability(kCapabilityReadOnly, context) != kCapabilityGranted;
}

void RemoveNodesFromFilters(const KelvraCore::NodeList& nodes) {
  if (nodes.empty())
    return;
  for (BrowserWindow* window : OpenBrowserWindows()) {
    BrowserDocument* document = window->GetDocument();
    if (document == nullptr || !IsResultFolder(document->GetLeaf()))
      continue;
    if (FilterSet* filter = window->GetNodeAdapter()->GetFilter())
      for (const KelvraCore::KelvraNodeRef& node : nodes)
        filter->RemoveNode(node);
  }
}

void RevalidateBrowserWindows(bool force) {
  for (BrowserWindow* window : OpenBrowserWindows()) {
    BrowserDocument* document = window->GetDocument();
    const KelvraCore::KelvraNodeRef folder = document != nullptr ? document->GetLeaf() : nullptr;
    if (!folder)
      continue;
    // This must be tested before IsResultFolder, which also answers false for a missing folder and
    // would leave the window unhandled.
    if (!folder->Exists()) {
      if (BrowserController* controller = document->GetController())
        controller->HandleMissingFolder();
    } else if (IsResultFolder(folder)) {
      window->Refresh(force);
    }
  }
}

bool RemoveWorkspaceEntry(int32_t index, size_t count) {
  // Nothing to remove counts as success. The sign test comes first because a negative index would
  // turn into a huge size_t. With count 3, indexes 0 to 2 go on and 3 returns here.
  if (index < 0 || count <= 1 || static_cast<size_t>(index) >= count)
    return true;
  const std::string folder = GetWorkspaceFolderPath(0);
  if (folder.empty())
    return true;
  std::vector<std::string> names;
  std::error_code error;
  // The error_code overloads keep a missing or unreadable folder from throwing: the loop ends and
  // the names gathered so far are still processed.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    // A separate code for the type query, so one entry that can't be examined is skipped without
    // ending the listing through error.
    std::error_code kind;
    const std::string name = it->path().filename().string();
    if (it->is_regular_file(kind) && it->path().extension() == ".workspace" && name[0] != '.')
      names.push_back(name);
  }
  // Directory order is unspecified, so sorting fixes the order of the saves. Gathering names first
  // also keeps files from being rewritten during the iteration.
  std::sort(names.begin(), names.end());
  bool saved = true;
  for (const std::string& name : names) {
    XmlWorkspace workspace(Tarvo::CString::FromUTF8(name));
    // A file that fails to load is skipped without making the result false. The size match also
    // makes the erase valid, since index is below count: with index 1 and count 3, a three-record
    // file loses its second record and a two-record file stays as it is.
    if (!workspace.Load(0) || workspace.Records().size() != count)
      continue;
    workspace.Records().erase(workspace.Records().begin() + index);
    // Save stands left of the && so that it still runs after an earlier file has failed; swapped,
    // the first failure would stop all later saves.
    saved = workspace.Save() && saved;
  }
  return saved;
}

void RefreshWindows(const std::vector<BrowserWindow*>& windows, bool all) {
  // Held until the function returns, so the workers stay halted through the clearing, the purge
  // and the rebuilding of the cells.
  KelvraCore::CHaltWorkerThreads halt(true);
  // All panes are emptied before any cache is touched, and each search is stopped before its
  // window's content goes.
  for (BrowserWindow* window : windows) {
    window->StopSearch();
    window->GetNodeAdapter()->ClearContent();
  }
  KelvraCore::ClearPixelsCaches(kAllPixelsCaches);
  if (all) {
    KelvraCore::KelvraNode::ReconnectAllNodes();
  } else if (!windows.empty()) {
    // Only the front window's folder is reset, which is enough when the windows share one folder,
    // as those from RefreshWindowsShowing do.
    if (const KelvraCore::KelvraNodeRef folder = windows.front()->GetWatchedNode())
      ResetFolderInfosets(folder, windows.front());
  }
  // Each pane makes its cells anew, which reads its folder again.
  for (BrowserWindow* window : windows)
    window->GetNodeAdapter()->RebuildCells(false);
}

void RefreshWindowsShowing(const KelvraCore::KelvraNodeRef& node) {
  if (!node)
    return;
  std::vector<BrowserWindow*> showing;
  // Compares the watched node, the same one RefreshWindows resets, and not the document's leaf
  // used by CollectWindowsShowing.
  for (BrowserWindow* window : OpenBrowserWindows())
    if (window->GetWatchedNode() == node)
      showing.push_back(window);
  if (showing.empty()) {
    // RefreshWindows halts the workers itself; this path bypasses it and so needs its own halt.
    KelvraCore::CHaltWorkerThreads halt(true);
    ResetFolderInfosets(node, nullptr);
    return;
  }
  RefreshWindows(showing, false);
}

void RefreshAllWindows(RemotePanelServices& remotePanels) {
  remotePanels.PauseAll();
  try {
    RefreshWindows(OpenBrowserWindows(), true);
  } catch (...) {
    // ResumeAll is called only on failure, before the exception goes on to the caller; after a
    // successful refresh the panels get NotifyPurgeAll in its place.
    remotePanels.ResumeAll();
    throw;
  }
  remotePanels.NotifyPurgeAll();
}

void PurgeNodeCache(const KelvraCore::KelvraNodeRef& folder) { RefreshWindowsShowing(folder); }

void PurgeAllCaches(RemotePanelServices& remotePanels) { RefreshAllWindows(remotePanels); }

} // namespace KelvraUI
