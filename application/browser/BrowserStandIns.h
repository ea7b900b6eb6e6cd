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

class BrowserWindow;

// Node cache ----------------------------------------------------------------------------

bool IsCacheVolumeLow();
void SetCacheVolumeLow(bool low);

// Messaging -------------------------------------------------------------------------

/// The display name of the application a target specifier names; empty.
Tarvo::CString GetTargetDisplayName(const Tarvo::CString& specifier);

} // namespace KelvraUI

#endif
