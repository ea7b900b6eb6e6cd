//===- application/browser/BrowserStandIns.h - Services not built yet -----===//
//
// STAND-IN: the least the browser needs of subsystems that do not exist
// yet. Each entry names its owner and goes when that owner lands.
//
//   messaging          the display name of an inter-application target
//                      specifier: empty (no owner text) until messaging
//                      lands. No target is known or installed (so the
//                      image editor "tessaline" is not), nobody calls, and
//                      bringing a target to the front, launching it and
//                      handing nodes to the image editor only record the
//                      call (tests read the records).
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

// Messaging -------------------------------------------------------------------------

/// The display name of the application a target specifier names; empty.
Tarvo::CString GetTargetDisplayName(const Tarvo::CString& specifier);
/// Whether an installed messaging target's name holds "tessaline".
bool IsTessalineInstalled();
/// The names of the messaging layer's known target applications.
std::vector<Tarvo::CString> GetKnownTargetNames();
/// The specifier of the application whose request came last; empty.
Tarvo::CString GetCallingApplication();
bool IsTargetRunning(const Tarvo::CString& name);
void BringTargetToFront(const Tarvo::CString& name);
void LaunchTarget(const Tarvo::CString& name, const Tarvo::CString& arguments);
/// Hands the nodes to the image editor.
void SendNodesToImageEditor(const KelvraCore::NodeList& nodes);
/// What the messaging stand-ins were asked, one line each ("front NAME",
/// "launch NAME", "editor N"); the list is emptied by the reader.
std::vector<std::string> TakeMessagingRecords();

// Workspace list ------------------------------------------------------------------------

std::vector<Tarvo::CString> OrderedWorkspaceNames();

} // namespace KelvraUI

#endif
