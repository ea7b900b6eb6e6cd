// QuickViewerEntry.cpp - makes the download dialog the one the download module opens.
//
// Compiled into the program itself (not the dialog library), so the
// registration runs before main whenever the dialog is linked.
#include "fetchora/dialog/quickviewer/DoDidirIrazav.h"
#include "fetchora/engine/PtDownloadDialogFactory.h"

namespace {
const bool gRegistered = (PtSetDownloadDialogFactory(&DoDidirIrazav::create), true);
}
