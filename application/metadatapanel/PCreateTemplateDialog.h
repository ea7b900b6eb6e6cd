//===- application/metadatapanel/PCreateTemplateDialog.h - The metadata template dialog ===//
//
// The modal dialog in which the user creates a metadata template or edits
// a stored one.
//
// Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_METADATAPANEL_PCREATETEMPLATEDIALOG_H
#define APPLICATION_METADATAPANEL_PCREATETEMPLATEDIALOG_H

#include "framework/text/CString.h"

namespace KelvraUI {

class BrowserWindow;

/// Runs the dialog owned by the window: a new template, or the stored one
/// named editName for editing.
void RunMetadataTemplateDialog(BrowserWindow* window, const Tarvo::CString* editName);

} // namespace KelvraUI

#endif
