//===- application/panels/KeywordEdits.h - Keywords queued for files -----===//
//
// The Keywords panel queues its edits through the KeywordEditServices
// of its window's services (application/shell/ApplicationServices.h),
// which the program hands the application; the queue lives with the dialogs and the
// write check with the Metadata panel.
//
// Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_KEYWORDEDITS_H
#define APPLICATION_PANELS_KEYWORDEDITS_H

#include "application/shell/ApplicationServices.h"

namespace KelvraUI {

class BrowserWindow;

/// The queue of keyword edits of the window's services; every part unset
/// without a window.
KeywordEditServices& KeywordEdits(const BrowserWindow* window);

/// The write check for the window's selection: the application's; without
/// one (tools and tests that hand none), 1 when some selected node of the
/// window can take XMP, without alerts.
int CheckMetadataWriteAbility(BrowserWindow* window);

} // namespace KelvraUI

#endif
