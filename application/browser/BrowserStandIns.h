//===- application/browser/BrowserStandIns.h - Services not built yet -----===//
//
// STAND-IN: the least the browser needs of subsystems that do not exist
// yet. Each entry names its owner and goes when that owner lands.
//
//   workspace list     the names of the visible workspaces in the
//                      switcher's order, computed at each call (the list
//                      object with its change counter is the switcher's):
//                      the user's and the extensions' first, then the
//                      built-ins by their keys, unless the preference
//                      "orderedWorkspaceNames" holds an order; then the
//                      names it does not hold come first and its own
//                      follow in its order.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_BROWSERSTANDINS_H
#define APPLICATION_BROWSER_BROWSERSTANDINS_H

#include <cstdint>
#include <string>
#include <vector>

#include "application/shell/SortCriteria.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "framework/text/CString.h"

namespace KelvraUI {

class BrowserDocument;
class BrowserWindow;

// Workspace list ------------------------------------------------------------------------

std::vector<Tarvo::CString> OrderedWorkspaceNames();

} // namespace KelvraUI

#endif
