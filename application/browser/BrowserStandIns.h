//===- application/browser/BrowserStandIns.h - Services not built yet -----===//
//
// STAND-IN: the least the browser needs of subsystems that do not exist
// yet. Each entry names its owner and goes when that owner lands.
//
//   application shell  the window-group record of multi-window workspaces
//                      and its title.
//   node cache         the cache volume's low-disk flag, which the core
//                      sets when it checks the volume (nothing sets it
//                      here but tests).
//   scripting host     document and thumbnail events answer "not handled"
//                      and the navigation bars are null.
//   messaging          the display name of an inter-application target
//                      specifier: empty (no owner text) until messaging
//                      lands.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_BROWSERSTANDINS_H
#define APPLICATION_BROWSER_BROWSERSTANDINS_H

#include <cstdint>
#include <vector>

#include "application/shell/SortCriteria.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "framework/text/CString.h"

namespace KelvraUI {

class BrowserWindow;

// Window groups -----------------------------------------------------------------------

/// The windows a multi-window workspace opened together, in order.
class BrowserWindowGroup {
public:
  /// Adds the window and re-titles the group's windows.
  void AddWindow(BrowserWindow* window);
  /// True when the group is empty afterwards.
  bool RemoveWindow(BrowserWindow* window);
  /// -1 when absent.
  int32_t IndexOf(const BrowserWindow* window) const;
  size_t Count() const { return fWindows.size(); }
  const std::vector<BrowserWindow*>& Windows() const { return fWindows; }

private:
  std::vector<BrowserWindow*> fWindows;
};

/// "^0 - ^1:^2" (title, 1-based position, count) in a group of more than
/// one window that holds the window; otherwise the title.
Tarvo::CString GetWindowGroupTitle(const BrowserWindowGroup* group, const BrowserWindow* window,
                                   const Tarvo::CString& title);

// Node cache ----------------------------------------------------------------------------

bool IsCacheVolumeLow();
void SetCacheVolumeLow(bool low);

// Messaging -------------------------------------------------------------------------

/// The display name of the application a target specifier names; empty.
Tarvo::CString GetTargetDisplayName(const Tarvo::CString& specifier);

} // namespace KelvraUI

#endif
