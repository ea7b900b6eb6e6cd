//===- application/browser/BrowserWindowBroadcasts.h - All windows at once -===//
//
// Calls that act on every open browser window at once, walking the
// application's browser documents in their order: which windows show a
// node, whether a node may be labelled or rated, forgetting nodes in the
// filters of the windows that show a search or linked-files result,
// dropping one window of a synchronized group from the stored workspaces
// of the group's size, and the purges of cached thumbnails and infosets:
// one folder's, or the whole cache's, with the windows refreshed.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_BROWSERWINDOWBROADCASTS_H
#define APPLICATION_BROWSER_BROWSERWINDOWBROADCASTS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/Callback.h"
#include "core/nodes/InfosetValue.h"

namespace KelvraUI {

class BrowserWindow;
class RemotePanelServices;

/// The windows whose current folder is node (every window for an empty
/// node), except the one given; in document order.
void CollectWindowsShowing(std::vector<BrowserWindow*>& windows,
                           const KelvraCore::KelvraNodeRef& node, const BrowserWindow* except);

/// Whether the node may be labelled or rated (0x20000) and is not
/// read-only for that (0x200), both asked with the context.
bool CheckNodeCapabilities(const KelvraCore::KelvraNodeRef& node,
                           const KelvraCore::CallbackRef& context);

/// For every window whose folder exists and is a search result or a
/// linked-files set: forgets each of nodes in its adapter's filter. An
/// empty list does nothing.
void RemoveNodesFromFilters(const KelvraCore::NodeList& nodes);

/// After an operation that may have moved or removed folders: every
/// window whose folder is gone handles it through its controller; every
/// window whose folder is a search result or a linked-files set is
/// refreshed (Refresh with force); the others are left alone.
void RevalidateBrowserWindows(bool force);

/// For every ".workspace" file in the user's Workspaces folder that holds
/// count windows: drops window index and saves the file. A workspace is
/// never left without a window, so a group of one changes nothing. True
/// when every save succeeded.
bool RemoveWorkspaceEntry(int32_t index, size_t count);

/// With the worker threads halted: every window lets go of its folder's
/// children and empties its pane; the pixel caches are emptied at every
/// level; with all, the whole node cache is purged (every node gets a
/// fresh element, the stored rows and cached images go), otherwise the
/// first window's folder, its cached items and the items its pane shows
/// drop every infoset; then each window reads its folder anew.
void RefreshWindows(const std::vector<BrowserWindow*>& windows, bool all);

/// When no window shows node, node (and the items of it the cache holds)
/// drops every infoset; otherwise RefreshWindows of the windows showing it.
void RefreshWindowsShowing(const KelvraCore::KelvraNodeRef& node);

/// RefreshWindows of every window with all, the remote panels paused
/// around it: told of the purge after it, resumed when it threw.
void RefreshAllWindows(RemotePanelServices& remotePanels);

/// The cache of one folder: its items' thumbnails and infosets are read
/// anew (RefreshWindowsShowing). Nothing for an empty node.
void PurgeNodeCache(const KelvraCore::KelvraNodeRef& folder);

/// The cache of every folder (RefreshAllWindows).
void PurgeAllCaches(RemotePanelServices& remotePanels);

} // namespace KelvraUI

#endif
