//===- application/browser/BrowserStandIns.h - Services not built yet -----===//
//
// STAND-IN: the least the browser needs of subsystems that do not exist
// yet. Each entry names its owner and goes when that owner lands.
//
//   node cache         the cache volume's low-disk flag, which the core
//                      sets when it checks the volume (nothing sets it
//                      here but tests).
//   scripting host     document and thumbnail events answer "not handled"
//                      and the navigation bars are null.
//   messaging          the display name of an inter-application target
//                      specifier: empty (no owner text) until messaging
//                      lands.
//   content pane       the list view's column header, which workspaces set
//                      and capture: its field keys and widths are the
//                      preferences "ListViewHeaderFields" and
//                      "ListViewFieldWidths" (the content pane has no header
//                      view yet); every document has one.
//   search bar         what the search, linked-files and list-view bars
//                      show is not made yet: refreshing them does nothing;
//                      a search is the flat view of its target when it
//                      asks what the target's own flat-view criteria ask.
//   refresh            refreshing a window re-reads the shown folder's
//                      children; the nearest existing folder is not looked
//                      for yet. Refreshes are counted (tests).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_BROWSERSTANDINS_H
#define APPLICATION_BROWSER_BROWSERSTANDINS_H

#include <cstdint>
#include <vector>

#include "application/shell/SortCriteria.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "framework/text/CString.h"

namespace KelvraUI {

class BrowserDocument;
class BrowserWindow;

// Node cache ----------------------------------------------------------------------------

bool IsCacheVolumeLow();
void SetCacheVolumeLow(bool low);

// Messaging -------------------------------------------------------------------------

/// The display name of the application a target specifier names; empty.
Tarvo::CString GetTargetDisplayName(const Tarvo::CString& specifier);

// Content pane ---------------------------------------------------------------------

/// The document's list-view header columns: false when it has none.
bool GetListViewHeaderColumns(BrowserDocument* document, std::vector<Tarvo::CString>& fields,
                              std::vector<Tarvo::CString>& widths);
/// Sets them and rebuilds the header's cells; nothing when it has none.
void SetListViewHeaderColumns(BrowserDocument* document, const std::vector<Tarvo::CString>& fields,
                              const std::vector<Tarvo::CString>& widths);

// Search bar --------------------------------------------------------------------------

void UpdateSearchHanger(BrowserWindow& window);
void UpdateLinkedFilesHanger(BrowserWindow& window);
void UpdateListViewHeader(BrowserWindow& window);
bool IsFlatViewSearch(const KelvraCore::SearchSpecification& search,
                      const KelvraCore::KelvraNodeRef& target);

// Refresh -------------------------------------------------------------------------------

void RefreshWindow(BrowserWindow& window, bool force);
/// How many refreshes ran since the program started.
uint32_t CountWindowRefreshes();

} // namespace KelvraUI

#endif
